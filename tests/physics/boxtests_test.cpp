// Box pair tests: cube against cube and sphere, and the closing box of a
// volume-tree node against a cube, a sphere, a ball and another node's box.
// Points and normals are worked by hand or, for turned bodies, with numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "physics/physic.h"
#include "physics_bodies.h"

// Named, so that the using-directive stays out of the other sources of a batch.
namespace boxes_tests {
namespace {

using namespace physics_bodies;

struct BoxesHit {
  CVector point, normal;
};

// The contacts of `list` from `from` on are `want` (in order, or in any order),
// each a body contact with `other`.
void BoxesExpectHits(const CContactList& list, int from, const std::vector<BoxesHit>& want, int other, bool ordered,
                     const std::string& what) {
  ASSERT_EQ(list.Count() - from, static_cast<int>(want.size())) << what;
  const auto near = [](const CVector& a, const CVector& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
  };
  std::vector<bool> used(want.size(), false);
  for (int i = from; i < list.Count(); ++i) {
    const CContact& c = list[i];
    EXPECT_EQ(c.kind, CONTACT_BODY) << what;
    EXPECT_EQ(c.other, other) << what;
    size_t match = want.size();
    if (ordered) {
      const BoxesHit& w = want[static_cast<size_t>(i - from)];
      if (near(c.point, w.point) && near(c.normal, w.normal)) match = static_cast<size_t>(i - from);
    } else {
      for (size_t k = 0; k < want.size() && match == want.size(); ++k)
        if (!used[k] && near(c.point, want[k].point) && near(c.normal, want[k].normal)) match = k;
    }
    if (match == want.size()) {
      ADD_FAILURE() << what << ": contact " << i - from << " at (" << c.point.x << ", " << c.point.y << ", "
                    << c.point.z << ") normal (" << c.normal.x << ", " << c.normal.y << ", " << c.normal.z
                    << ") not expected";
    } else {
      used[match] = true;
    }
  }
}

std::vector<BoxesHit> BoxesNegated(std::vector<BoxesHit> hits) {
  for (BoxesHit& h : hits) h.normal = -h.normal;
  return hits;
}

CQuaternion BoxesQ(float s, float x, float y, float z) {
  CQuaternion q;
  q.Init(s, x, y, z);
  return q;
}

const CVector kBoxesUp = V(0, -1, 0);  // gravity is +y

TEST(PhysicBoxTests, CubeAgainstCube) {
  const float r2 = std::sqrt(2.0f);
  struct Case {
    const char* what;
    CVector h1, p1;
    CQuaternion q1;
    CVector h2, p2;
    CQuaternion q2;
    float radius;  // both bounding radii when positive
    int mode0;
    bool ordered;
    std::vector<BoxesHit> hits;  // mode 1 answers 1 exactly when there are some
  };
  const Case cases[] = {
      {"centres exactly radius1 + radius2 apart", V(1, 1, 1), V(0, 0, 0), NoTurn(), V(1, 1, 1), V(1, 0, 0),
       NoTurn(), 0.5f, 0, true, {}},
      {"apart only across two edges", V(1, 1, 1), V(0, 0, 0), Turn(V(0, 0, 1), 45), V(1, 1, 1),
       V(2 * r2 + 0.1f, 0, 0), Turn(V(0, 1, 0), 45), 0, 1, true, {}},
      {"small cube resting sunk on a large one", V(0.5f, 0.5f, 0.5f), V(0, -2.375f, 0), NoTurn(), V(2, 2, 2),
       V(0, 0, 0), NoTurn(), 0, 1, true,
       {{V(0.5f, -2, 0.5f), kBoxesUp},
        {V(-0.5f, -2, 0.5f), kBoxesUp},
        {V(0.5f, -2, -0.5f), kBoxesUp},
        {V(-0.5f, -2, -0.5f), kBoxesUp},
        {V(0, -2, 0), kBoxesUp},
        {V(0, -1.875f, 0), kBoxesUp}}},
      {"small cube sunk into the -z face", V(0.5f, 0.5f, 0.5f), V(0, 0, -2.375f), NoTurn(), V(2, 2, 2), V(0, 0, 0),
       NoTurn(), 0, 1, true,
       {{V(0.5f, -0.5f, -2), V(0, 0, -1)},
        {V(0.5f, 0.5f, -2), V(0, 0, -1)},
        {V(-0.5f, 0.5f, -2), V(0, 0, -1)},
        {V(-0.5f, -0.5f, -2), V(0, 0, -1)},
        {V(0, 0, -2), V(0, 0, -1)},
        {V(0, 0, -1.875f), V(0, 0, -1)}}},
      {"resting exactly on the face: segment ends on the plane", V(0.5f, 0.5f, 0.5f), V(0, -2.5f, 0), NoTurn(),
       V(2, 2, 2), V(0, 0, 0), NoTurn(), 0, 1, true, {}},
      {"crossings on the border of the face are refused", V(0.5f, 0.5f, 0.5f), V(1.5f, -2.25f, 0), NoTurn(),
       V(2, 2, 2), V(0, 0, 0), NoTurn(), 0, 1, true,
       {{V(1, -2, 0.5f), kBoxesUp}, {V(1, -2, -0.5f), kBoxesUp}, {V(1.5f, -2, 0), kBoxesUp}}},
      {"small cube centred in a large one", V(0.5f, 0.5f, 0.5f), V(0, 0, 0), NoTurn(), V(2, 2, 2), V(0, 0, 0),
       NoTurn(), 0, 1, true,
       {{V(0, 0, 0.5f), V(0, 0, -1)},
        {V(0, -0.5f, 0), V(0, 1, 0)},
        {V(-0.5f, 0, 0), V(1, 0, 0)},
        {V(0, 0.5f, 0), V(0, -1, 0)},
        {V(0.5f, 0, 0), V(-1, 0, 0)},
        {V(0, 0, -0.5f), V(0, 0, 1)}}},
      {"inside and clear of the centre lines", V(0.5f, 0.5f, 0.5f), V(2, 2, 2), NoTurn(), V(4, 4, 4), V(0, 0, 0),
       NoTurn(), 0, 1, true, {}},
      // numpy: the three edges at the dipping corner meet the plane y = -2.
      {"turned cube dipping a corner", V(0.5f, 0.5f, 0.5f), V(0.3f, -2.7556024f, -0.2f),
       BoxesQ(0.8813672f, 0.3004661f, 0.10015536f, 0.35054377f), V(2, 2, 2), V(0, 0, 0), NoTurn(), 0, 1, false,
       {{V(0.08635411f, -2, -0.28773597f), kBoxesUp},
        {V(0.29184315f, -2, -0.38727012f), kBoxesUp},
        {V(0.27890283f, -2, -0.10871074f), kBoxesUp}}},
  };
  for (const Case& k : cases) {
    auto env = std::make_unique<CPhysic>();
    CPhysicObject a, b;
    MakeCube(a, k.p1, k.h1, k.q1);
    MakeCube(b, k.p2, k.h2, k.q2);
    if (k.radius > 0) a.radius = b.radius = k.radius;
    Hold(*env, {&a, &b});
    EXPECT_EQ(env->IsCube1CollidingCube2(0, 1, 0, 5), k.mode0) << k.what;
    EXPECT_EQ(env->contacts[5].Count(), 0) << k.what;
    EXPECT_EQ(env->IsCube1CollidingCube2(0, 1, 1, 5), k.hits.empty() ? 0 : 1) << k.what;
    BoxesExpectHits(env->contacts[5], 0, k.hits, 1, k.ordered, k.what);
    EXPECT_EQ(env->IsObj1CollidingObj2(0, 1, 0, 6), k.mode0) << k.what << " (dispatched)";
  }
}

TEST(PhysicBoxTests, CubeAndSphereInBothOrders) {
  const float s3 = std::sqrt(3.0f);
  struct Case {
    const char* what;
    CVector h, p;
    CQuaternion q;
    float cubeRadius;  // bounding radius, |h| when 0
    CVector c;
    float r;
    int mode0;
    bool ordered;
    std::vector<BoxesHit> hits;  // cube first: normals toward the cube
  };
  const Case cases[] = {
      {"exactly at the bounding distance", V(1, 1, 1), V(0, 0, 0), NoTurn(), 1, V(1.25f, 0, 0), 0.25f, 0, true, {}},
      {"beside an edge, cut off by the edge diagonal", V(1, 1, 1), V(0, 0, 0), NoTurn(), s3, V(1.4f, 1.4f, 0), 0.5f,
       0, true, {}},
      {"over the middle of a face: face and centre line", V(1, 1, 1), V(0, 0, 0), NoTurn(), 0, V(0, -1.25f, 0),
       0.5f, 1, true, {{V(0, -0.75f, 0), V(0, 1, 0)}, {V(0, -0.75f, 0), V(0, 1, 0)}}},
      {"centre on the face plane: edges only", V(1, 1, 1), V(0, 0, 0), NoTurn(), 0, V(0, -1, 0), 0.5f, 1, true,
       {{V(0, -0.5f, 0), V(0, 1, 0)}}},
      {"tangent to an edge: two equal contacts", V(1, 1, 1), V(0, 0, 0), NoTurn(), 0, V(0, 1.5f, 1), 0.5f, 1, true,
       {{V(0, 1, 1), V(0, -1, 0)}, {V(0, 1, 1), V(0, -1, 0)}}},
      {"cutting an edge twice: the larger root first", V(1, 1, 1), V(0, 0, 0), NoTurn(), 0, V(0, 1.25f, 1.25f),
       0.5f, 1, true,
       {{V(0.35355339f, 1, 1), V(0.70710678f, -0.5f, -0.5f)}, {V(-0.35355339f, 1, 1), V(-0.70710678f, -0.5f, -0.5f)}}},
      {"small cube inside a large sphere", V(0.5f, 0.5f, 0.5f), V(0, 0, 0), NoTurn(), 0, V(0, 0, 0), 5, 1, true,
       {}},
      // The x centre line of a flat cube is a point: no contact from it.
      {"flat cube touched at its centre", V(0, 1, 1), V(0, 0, 0), NoTurn(), 0, V(0.5f, 0, 0), 0.5f, 1, true,
       {{V(0, 0, 0), V(-1, 0, 0)},
        {V(0, 0, 0), V(-1, 0, 0)},
        {V(0, 0, 0), V(-1, 0, 0)},
        {V(0, 0, 0), V(-1, 0, 0)}}},
      // numpy: the ball beyond a corner cuts its three edges once each.
      {"turned cube, ball beyond a corner", V(0.5f, 0.75f, 1), V(1, -0.5f, 2),
       BoxesQ(0.7219949f, -0.20628425f, 0.51571065f, 0.4125685f), 0, V(2.4627228f, 0.060817856f, 1.7345859f),
       0.4f, 1, false,
       {{V(2.2191925f, -0.09242241f, 2.0124536f), V(-0.6088256f, -0.3831007f, 0.6946691f)},
        {V(2.0832548f, 0.09873998f, 1.8552755f), V(-0.94866985f, 0.094805315f, 0.30172417f)},
        {V(2.1299834f, -0.16039124f, 1.7533222f), V(-0.8318484f, -0.55302274f, 0.046841f)}}},
  };
  for (const Case& k : cases) {
    auto env = std::make_unique<CPhysic>();
    CPhysicObject cube, ball;
    MakeCube(cube, k.p, k.h, k.q);
    if (k.cubeRadius > 0) cube.radius = k.cubeRadius;
    MakeSphere(ball, k.c, k.r);
    Hold(*env, {&cube, &ball});
    EXPECT_EQ(env->IsCube1CollidingSphere2(0, 1, 0, 2), k.mode0) << k.what;
    EXPECT_EQ(env->IsSphere1CollidingCube2(1, 0, 0, 2), k.mode0) << k.what;
    EXPECT_EQ(env->contacts[2].Count(), 0) << k.what;
    const int some = k.hits.empty() ? 0 : 1;
    EXPECT_EQ(env->IsCube1CollidingSphere2(0, 1, 1, 2), some) << k.what;
    BoxesExpectHits(env->contacts[2], 0, k.hits, 1, k.ordered, k.what);
    const int half = env->contacts[2].Count();
    EXPECT_EQ(env->IsSphere1CollidingCube2(1, 0, 1, 2), some) << k.what;
    BoxesExpectHits(env->contacts[2], half, BoxesNegated(k.hits), 0, k.ordered, std::string(k.what) + " (mirrored)");
  }
}

TEST(PhysicBoxTests, ClosingBoxAgainstCube) {
  const float unchanged = 7.0f;
  struct Case {
    const char* what;
    CVector nodeHalf;
    CVector h, p;  // the cube
    float e;
    int mode0;
    float depth;  // `unchanged` when the scratch must stay
    CVector axis;  // up to sign; zero: not checked
    std::vector<BoxesHit> hits;
  };
  const Case cases[] = {
      {"apart along an axis", V(1, 1, 1), V(1, 1, 1), V(2.5f, 0, 0), 0, 0, unchanged, V(0, 0, 0), {}},
      {"concentric boxes", V(1, 1, 1), V(0.5f, 0.5f, 0.5f), V(0, 0, 0), 0, 1, 0, V(0, 0, 0),
       {{V(0, 0, 0.5f), V(0, 0, 1)},
        {V(0, -0.5f, 0), V(0, -1, 0)},
        {V(-0.5f, 0, 0), V(-1, 0, 0)},
        {V(0, 0.5f, 0), V(0, 1, 0)},
        {V(0.5f, 0, 0), V(1, 0, 0)},
        {V(0, 0, -0.5f), V(0, 0, -1)}}},
      {"face-on penetration", V(1, 1, 1), V(0.5f, 0.5f, 0.5f), V(0, 1.25f, 0), 0, 1, 0.25f, V(0, 1, 0),
       {{V(0, 0.75f, 0), kBoxesUp},
        {V(0.5f, 1, 0.5f), kBoxesUp},
        {V(-0.5f, 1, 0.5f), kBoxesUp},
        {V(0.5f, 1, -0.5f), kBoxesUp},
        {V(-0.5f, 1, -0.5f), kBoxesUp},
        {V(0, 1, 0), kBoxesUp}}},
      // Enlarged points, plain bounds: only the centre lines cross.
      {"apart by less than twice the margin", V(1, 1, 1), V(1, 1, 1), V(2.125f, 0, 0), 0.125f, 1, 0.125f,
       V(1, 0, 0), {{V(1, 0, 0), V(-1, 0, 0)}, {V(1.125f, 0, 0), V(-1, 0, 0)}}},
      {"cube inside, clear of the centre lines", V(4, 4, 4), V(0.5f, 0.5f, 0.5f), V(2, 2, 2), 0, 1, 2.5f,
       V(1, 0, 0), {}},
  };
  for (const Case& k : cases) {
    auto env = std::make_unique<CPhysic>();
    CPhysicObject box, cube;
    MakePobBody(box, NewLeaf(k.nodeHalf), V(0, 0, 0));
    MakeCube(cube, k.p, k.h);
    Hold(*env, {&box, &cube}, k.e);
    env->overlapDepth[4] = unchanged;
    env->overlapAxis[4] = V(unchanged, 0, 0);
    EXPECT_EQ(env->IsPobClosing1CollidingCube2(0, 1, box.pob, 0, 4), k.mode0) << k.what;
    EXPECT_EQ(env->contacts[4].Count(), 0) << k.what;
    EXPECT_NEAR(env->overlapDepth[4], k.depth, 1e-6f) << k.what;
    if (k.depth == unchanged) {
      EXPECT_EQ(env->overlapAxis[4].x, unchanged) << k.what;
    }
    if (k.axis.x != 0 || k.axis.y != 0 || k.axis.z != 0) {
      EXPECT_NEAR(std::fabs(env->overlapAxis[4].dot(k.axis)), 1.0f, 1e-6f) << k.what;
    }
    EXPECT_EQ(env->IsPobClosing1CollidingCube2(0, 1, box.pob, 1, 4), k.hits.empty() ? 0 : 1) << k.what;
    BoxesExpectHits(env->contacts[4], 0, k.hits, 1, true, k.what);
  }
}

TEST(PhysicBoxTests, ClosingBoxAgainstSphereAndBall) {
  struct Case {
    const char* what;
    CVector nodeHalf, nodeCentre, position;
    CQuaternion q;
    CVector c;
    float r, e;
    bool sphere;  // the sphere test, else the ball test with the same centre and radius
    int mode0;
    std::vector<BoxesHit> hits;
  };
  const Case cases[] = {
      {"ball over the middle of a face", V(1, 1, 1), V(0, 0, 0), V(0, 0, 0), NoTurn(), V(0, -1.25f, 0), 0.5f, 0,
       false, 1, {{V(0, -1, 0), V(0, 1, 0)}}},
      {"over a face and reaching its edges", V(0.25f, 1, 0.25f), V(0, 0, 0), V(0, 0, 0), NoTurn(), V(0, -1.25f, 0),
       0.5f, 0, false, 1, {{V(0, -1, 0), V(0, 1, 0)}}},
      {"sphere farther than r but within r + e", V(1, 1, 1), V(0, 0, 0), V(0, 0, 0), NoTurn(), V(0, -1.875f, 0),
       0.5f, 0.25f, true, 1, {{V(0, -1.25f, 0), V(0, 1, 0)}}},
      {"ball farther than r, margin not its own", V(1, 1, 1), V(0, 0, 0), V(0, 0, 0), NoTurn(), V(0, -1.875f, 0),
       0.5f, 0.25f, false, 0, {}},
      {"centre inside the box: edges only", V(1, 1, 1), V(0, 0, 0), V(0, 0, 0), NoTurn(), V(0, 0.75f, 0), 0.5f, 0,
       false, 1, {{V(0, 0.25f, 0), V(0, -1, 0)}}},
      // numpy: the foot of the centre on the node's +axis 1 face.
      {"turned body, ball over an off-centre node", V(1, 0.5f, 0.75f), V(0.2f, 0, -0.1f), V(-1, 0.5f, 3),
       BoxesQ(0.9233805f, 0.10259783f, -0.3077935f, 0.20519567f), V(-1.1557895f, 1.3105264f, 3.0936842f), 0.5f, 0,
       false, 1, {{V(-1.0231578f, 1.0421053f, 3.0747368f), V(0.44210526f, -0.8947368f, -0.06315789f)}}},
  };
  for (const Case& k : cases) {
    auto env = std::make_unique<CPhysic>();
    CPhysicObject box, ball;
    MakePobBody(box, NewLeaf(k.nodeHalf, k.nodeCentre), k.position, k.q);
    MakeSphere(ball, k.c, k.r);
    Hold(*env, {&box, &ball}, k.e);
    const auto run = [&](int mode) {
      return k.sphere ? env->IsPobClosing1CollidingSphere2(0, 1, box.pob, mode, 9)
                      : env->IsPobClosing1CollidingBall2(0, 1, box.pob, k.c, k.r, mode, 9);
    };
    EXPECT_EQ(run(0), k.mode0) << k.what;
    EXPECT_EQ(env->contacts[9].Count(), 0) << k.what;
    EXPECT_EQ(run(1), k.hits.empty() ? 0 : 1) << k.what;
    BoxesExpectHits(env->contacts[9], 0, k.hits, 1, true, k.what);
  }
}

// Only leaf and chain boxes leave their overlap, and only in the caller's slot.
TEST(PhysicBoxTests, OverlapScratchBelongsToLeafBoxesAndToTheSlot) {
  struct Case {
    unsigned char kind;
    bool written;
  };
  const Case cases[] = {{1, false}, {2, true}, {3, true}, {4, false}};
  for (const Case& k : cases) {
    auto env = std::make_unique<CPhysic>();
    CPhysicObject box, cube, ball;
    MakePobBody(box, NewLeaf(V(1, 1, 1)), V(0, 0, 0));
    box.pob->kind = k.kind;
    MakeCube(cube, V(0, 1.25f, 0), V(0.5f, 0.5f, 0.5f));
    MakeSphere(ball, V(0, 1.25f, 0), 0.5f);
    Hold(*env, {&box, &cube, &ball});
    for (int s = 0; s < PHYSIC_SLOTS; ++s) env->overlapDepth[s] = 9;
    EXPECT_EQ(env->IsPobClosing1CollidingCube2(0, 1, box.pob, 0, 3), 1);
    EXPECT_EQ(env->IsPobClosing1CollidingSphere2(0, 2, box.pob, 0, 7), 1);
    EXPECT_EQ(env->IsPobClosing1CollidingBall2(0, 2, box.pob, ball.position, 0.5f, 0, 8), 1);
    for (int s = 0; s < PHYSIC_SLOTS; ++s) {
      const bool mine = k.written && (s == 3 || s == 7 || s == 8);
      EXPECT_FLOAT_EQ(env->overlapDepth[s], mine ? 0.25f : 9.0f) << "kind " << int(k.kind) << " slot " << s;
    }
  }
}

TEST(PhysicBoxTests, ClosingBoxAgainstClosingBox) {
  struct Case {
    const char* what;
    CVector h1, p1;
    CQuaternion q1;
    CVector h2, p2;
    bool leftHanded2;  // box 2's third axis turned over
    float e;
    int answer;  // both modes
    bool checkHits;  // else only: some contacts when the answer is 1
    bool ordered;
    std::vector<BoxesHit> hits;
  };
  const CVector up = kBoxesUp;
  const std::vector<BoxesHit> rod = {
      {V(0.75f, -2, 0.25f), up},  {V(1.25f, -2, 0.25f), up},   {V(1.25f, -2, -0.25f), up},
      {V(0.75f, -2, -0.25f), up}, {V(1.25f, -2, -0.125f), up}, {V(0.75f, -2, 0.125f), up},
      {V(1.125f, -2, -0.25f), up}, {V(0.875f, -2, 0.25f), up}, {V(1.25f, -2, 0.125f), up},
      {V(0.75f, -2, -0.125f), up}, {V(0.875f, -2, -0.25f), up}, {V(1.125f, -2, 0.25f), up}};
  const Case cases[] = {
      {"apart past a face plane", V(1, 1, 1), V(0, 0, 0), NoTurn(), V(1, 1, 1), V(2.5f, 0, 0), false, 0, 0, true, true, {}},
      {"one box wholly inside the other", V(0.5f, 0.5f, 0.5f), V(1, 1, 1), NoTurn(), V(4, 4, 4), V(0, 0, 0), false,
       0, 0, true, true, {}},
      {"an edge through a face corner", V(1, 1, 1), V(2, 1, 2), NoTurn(), V(1, 1, 1), V(0, 0, 0), false, 0, 1, true, true,
       {{V(1, 1, 1), V(0, 1, 0)}, {V(1, 0, 1), V(0, 1, 0)}}},
      {"a rod through a face: edges, then face diagonals", V(0.25f, 1, 0.25f), V(1, -2.5f, 0), NoTurn(), V(2, 2, 2),
       V(0, 0, 0), false, 0, 1, true, true, rod},
      {"the same face of a left-handed box", V(0.25f, 1, 0.25f), V(1, -2.5f, 0), NoTurn(), V(2, 2, 2), V(0, 0, 0),
       true, 0, 0, true, true, {}},
      {"apart by less than twice the margin", V(1, 1, 1), V(0, 0, 0), NoTurn(), V(1, 1, 1), V(2.125f, 0, 0), false,
       0.125f, 1, false, true, {}},
      {"the same without the margin", V(1, 1, 1), V(0, 0, 0), NoTurn(), V(1, 1, 1), V(2.125f, 0, 0), false, 0, 0,
       true, true, {}},
      {"a turned box through a box", V(1, 1, 1), V(0.3f, 0.2f, 0.1f), BoxesQ(0.8f, 0.36f, 0.48f, 0.0f), V(1, 1, 1),
       V(0, 0, 0), false, 0, 1, false, true, {}},
      // numpy: where the turned rod's edges and face diagonals meet the plane y = -2.
      {"a turned rod through a face", V(0.25f, 1, 0.25f), V(1, -2.5f, 0),
       BoxesQ(0.99368346f, 0.08029766f, 0.05018603f, -0.06022324f), V(2, 2, 2), V(0, 0, 0), false, 0, 1, true, false,
       {{V(0.7867057f, -2, -0.1506786f), up},  {V(0.8286634f, -2, 0.2280998f), up},
        {V(1.15798f, -2, -0.1847285f), up},    {V(0.8017165f, -2, -0.01516721f), up},
        {V(0.8425355f, -2, 0.3533313f), up},   {V(1.235607f, -2, 0.3172823f), up},
        {V(0.923248f, -2, -0.163201f), up},    {V(0.9584875f, -2, 0.3426972f), up},
        {V(1.287837f, -2, -0.1966379f), up},   {V(1.331455f, -2, 0.1971283f), up},
        {V(1.301322f, -2, -0.07489889f), up},  {V(1.343666f, -2, 0.307372f), up}}},
  };
  for (const Case& k : cases) {
    auto env = std::make_unique<CPhysic>();
    CPhysicObject a, b;
    MakePobBody(a, NewLeaf(k.h1), k.p1, k.q1);
    MakePobBody(b, NewLeaf(k.h2), k.p2);
    if (k.leftHanded2) b.pob->axis[2] = V(0, 0, -1);
    Hold(*env, {&a, &b}, k.e);
    env->overlapDepth[11] = 5;
    env->overlapDepth[12] = 5;
    EXPECT_EQ(env->IsPobClosing1CollidingPobClosing2(0, 1, a.pob, b.pob, 0, 11), k.answer) << k.what;
    EXPECT_EQ(env->contacts[11].Count(), 0) << k.what;
    EXPECT_EQ(env->overlapDepth[11], 0.0f) << k.what;
    EXPECT_EQ(env->IsPobClosing1CollidingPobClosing2(0, 1, a.pob, b.pob, 1, 11), k.answer) << k.what;
    EXPECT_EQ(env->overlapDepth[12], 5.0f) << k.what;
    const CContactList& list = env->contacts[11];
    if (k.checkHits) {
      BoxesExpectHits(list, 0, k.hits, 1, k.ordered, k.what);
    } else {
      EXPECT_EQ(list.Count() > 0, k.answer == 1) << k.what;
      EXPECT_LE(list.Count(), 288) << k.what;
    }
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i].depth, 0.0f) << k.what;
  }
}

// A rod pierces each face of a large box in turn, away from its diagonals:
// four edges and eight face diagonals cross it, from either argument order.
TEST(PhysicBoxTests, ClosingBoxEveryFacePierced) {
  for (int k = 0; k < 3; ++k)
    for (float s : {-1.0f, 1.0f})
      for (bool rodFirst : {true, false}) {
        const std::string what =
            "axis " + std::to_string(k) + (s > 0 ? " +" : " -") + (rodFirst ? " rod first" : " rod second");
        float half[3] = {0.25f, 0.25f, 0.25f}, at[3] = {0, 0, 0};
        half[k] = 1;
        at[k] = 2.5f * s;
        at[(k + 1) % 3] = 1;
        CVector n = V(0, 0, 0);
        (&n.x)[k] = rodFirst ? s : -s;
        auto env = std::make_unique<CPhysic>();
        CPhysicObject rod, big;
        MakePobBody(rod, NewLeaf(V(half[0], half[1], half[2])), V(at[0], at[1], at[2]));
        MakePobBody(big, NewLeaf(V(2, 2, 2)), V(0, 0, 0));
        Hold(*env, {rodFirst ? &rod : &big, rodFirst ? &big : &rod});
        EXPECT_EQ(env->IsPobClosing1CollidingPobClosing2(0, 1, env->objects[0]->pob, env->objects[1]->pob, 1, 0), 1)
            << what;
        const CContactList& list = env->contacts[0];
        EXPECT_EQ(list.Count(), 12) << what;
        for (int i = 0; i < list.Count(); ++i) {
          EXPECT_EQ(list[i].normal.dot(n), 1.0f) << what;
          EXPECT_EQ((&list[i].point.x)[k], 2 * s) << what;
        }
      }
}

// Crossings on a face's border count: a rod of the big box's cross-section
// standing on it crosses the big box's top face, and the big box's segments
// cross the rod's bottom face, only along the two faces' borders.
TEST(PhysicBoxTests, ClosingBoxPiercedOnFaceBorders) {
  auto env = std::make_unique<CPhysic>();
  CPhysicObject rod, big;
  MakePobBody(rod, NewLeaf(V(1, 1, 2)), V(0, 0, 2.5f));
  MakePobBody(big, NewLeaf(V(1, 1, 1)), V(0, 0, 0));
  Hold(*env, {&rod, &big});
  EXPECT_EQ(env->IsPobClosing1CollidingPobClosing2(0, 1, env->objects[0]->pob, env->objects[1]->pob, 1, 0), 1);
  const CContactList& list = env->contacts[0];
  EXPECT_EQ(list.Count(), 24);
  int top = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const CVector& p = list[i].point;
    EXPECT_TRUE(fabsf(p.x) == 1.0f || fabsf(p.y) == 1.0f) << i;
    EXPECT_TRUE(p.z == 1.0f || p.z == 0.5f) << i;
    top += p.z == 1.0f;
  }
  EXPECT_EQ(top, 12);
}

TEST(PhysicBoxTests, BadArgumentsAnswerZero) {
  auto env = std::make_unique<CPhysic>();
  CPhysicObject a, b, ball;
  MakePobBody(a, NewLeaf(V(1, 1, 1)), V(0, 0, 0));
  a.sizeX = a.sizeY = a.sizeZ = 1;  // also read as a cube
  a.radius = 2;
  MakePobBody(b, NewLeaf(V(1, 1, 1)), V(0, 0.5f, 0));
  b.sizeX = b.sizeY = b.sizeZ = 1;
  b.radius = 2;
  MakeSphere(ball, V(0, 0.5f, 0), 1);
  Hold(*env, {&a, &b, &ball});
  struct Case {
    const char* what;
    int b1, b2, slot;
    bool nullNode;
  };
  const Case cases[] = {
      {"sound call", 0, 1, 0, false},      {"negative body", -1, 1, 0, false}, {"body past the table", 0, 3, 0, false},
      {"negative slot", 0, 1, -1, false},  {"slot past the last", 0, 1, 32, false}, {"null node", 0, 1, 0, true},
  };
  for (const Case& k : cases) {
    const int want = std::string(k.what) == "sound call" ? 1 : 0;
    CPOB* n1 = k.nullNode ? nullptr : a.pob;
    CPOB* n2 = k.nullNode ? nullptr : b.pob;
    const CVector c = ball.position;
    const int ballBody = k.b2 == 1 ? 2 : k.b2;
    EXPECT_EQ(env->IsPobClosing1CollidingPobClosing2(k.b1, k.b2, n1, n2, 1, k.slot), want) << k.what;
    EXPECT_EQ(env->IsPobClosing1CollidingCube2(k.b1, k.b2, n1, 1, k.slot), want) << k.what;
    EXPECT_EQ(env->IsPobClosing1CollidingSphere2(k.b1, ballBody, n1, 0, k.slot), want) << k.what;
    EXPECT_EQ(env->IsPobClosing1CollidingBall2(k.b1, ballBody, n1, c, 1, 0, k.slot), want) << k.what;
    if (k.nullNode) continue;
    EXPECT_EQ(env->IsCube1CollidingCube2(k.b1, k.b2, 0, k.slot), want) << k.what;
    EXPECT_EQ(env->IsCube1CollidingSphere2(k.b1, ballBody, 0, k.slot), want) << k.what;
    EXPECT_EQ(env->IsSphere1CollidingCube2(ballBody, k.b1, 0, k.slot), want) << k.what;
  }
}

// Every worker slot gets its own contacts and overlap scratch: the same calls
// from 32 threads at once give each slot what one thread alone gives.
TEST(PhysicsThreadsBoxTests, SlotsKeepTheirOwnContactsAndOverlap) {
  auto env = std::make_unique<CPhysic>();
  CPhysicObject small, large, box, ball;
  MakeCube(small, V(0, -2.375f, 0), V(0.5f, 0.5f, 0.5f));
  MakeCube(large, V(0, 0, 0), V(2, 2, 2));
  MakePobBody(box, NewLeaf(V(0.5f, 0.5f, 0.5f)), V(0.25f, -2.25f, 0.125f), Turn(V(1, 2, 3), 20));
  MakeSphere(ball, V(0.5f, -2.5f, 0), 0.75f);
  Hold(*env, {&small, &large, &box, &ball});
  struct Outcome {
    std::vector<float> numbers;  // answers, contacts and overlap, in call order
  };
  const auto run = [&](int slot) {
    Outcome o;
    CContactList& list = env->contacts[slot];
    env->overlapDepth[slot] = 0;
    env->overlapAxis[slot] = V(0, 0, 0);
    const auto keep = [&](int answer) {
      o.numbers.push_back(static_cast<float>(answer));
      for (int i = 0; i < list.Count(); ++i) {
        const CContact& c = list[i];
        o.numbers.insert(o.numbers.end(), {c.point.x, c.point.y, c.point.z, c.normal.x, c.normal.y, c.normal.z});
      }
      o.numbers.insert(o.numbers.end(), {env->overlapDepth[slot], env->overlapAxis[slot].x});
      list.Empty();
    };
    keep(env->IsCube1CollidingCube2(0, 1, 1, slot));
    keep(env->IsSphere1CollidingCube2(3, 1, 1, slot));
    keep(env->IsPobClosing1CollidingCube2(2, 1, box.pob, 1, slot));
    keep(env->IsPobClosing1CollidingCube2(2, 0, box.pob, 1, slot));
    keep(env->IsPobClosing1CollidingSphere2(2, 3, box.pob, 1, slot));
    keep(env->IsPobClosing1CollidingBall2(2, 3, box.pob, ball.position, 0.5f, 1, slot));
    keep(env->IsPobClosing1CollidingPobClosing2(2, 2, box.pob, box.pob, 1, slot));
    return o;
  };
  const Outcome alone = run(0);
  std::vector<Outcome> got(PHYSIC_SLOTS);
  std::vector<std::thread> threads;
  for (int s = 0; s < PHYSIC_SLOTS; ++s)
    threads.emplace_back([&, s] {
      for (int rep = 0; rep < 20; ++rep) got[static_cast<size_t>(s)] = run(s);
    });
  for (std::thread& t : threads) t.join();
  for (int s = 0; s < PHYSIC_SLOTS; ++s) EXPECT_EQ(got[static_cast<size_t>(s)].numbers, alone.numbers) << "slot " << s;
}

}  // namespace
}  // namespace boxes_tests
