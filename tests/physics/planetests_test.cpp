// Bodies against planes: each shape kind, the margin of mode 1, box-tree and
// sphere-tree walks, and the measure of a box under a plane.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "physics/physic.h"
#include "tests/support/small_stack.h"

namespace {

// An environment with the floor y = 0 (normal up, against gravity) as plane 1
// behind an unrelated plane 0, and one body.
struct PlaneFloorScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  CPhysicObject body;
  int id = -1;

  PlaneFloorScene() {
    env->AddPlan(1, 0, 0, 100, 0.3f, 0.3f);
    env->AddPlan(0, -1, 0, 0, 0.3f, 0.3f);
    env->ctx.enveloppe = 0;
    id = env->NewObject(&body);
  }
  // The step's matrices for the current position and orientation.
  void Place(CVector at) {
    body.position = at;
    body.worldMatrix = body.ActualMatrix();
    body.orientationMatrix = body.ActualOrientationMatrix();
  }
  CContactList& List(int slot = 0) { return env->contacts[slot]; }
};

CPOB* PlaneBox(unsigned char kind, CVector centre, CVector half) {
  CPOB* b = new CPOB{};
  b->InitCube(2 * half.x, 2 * half.y, 2 * half.z);
  b->centre = centre;
  b->kind = kind;
  return b;
}

void PlaneExpectPoint(const CContact& c, CVector p, float depth, const char* what) {
  EXPECT_NEAR(c.point.x, p.x, 1e-5f) << what;
  EXPECT_NEAR(c.point.y, p.y, 1e-5f) << what;
  EXPECT_NEAR(c.point.z, p.z, 1e-5f) << what;
  EXPECT_NEAR(c.depth, depth, 1e-5f) << what;
  EXPECT_EQ(c.kind, CONTACT_PLANE) << what;
  EXPECT_EQ(c.other, 1) << what;
  EXPECT_FLOAT_EQ(c.normal.y, -1.0f) << what;
}

TEST(PhysicPlanes, SphereMeetsTheFloorWithinTheMarginOfModeOne) {
  struct Case {
    float height;  // of the centre above the floor; radius 1, margin 0.1
    int mode;
    int hit;
    float depth;
  } cases[] = {
      {1.05f, 1, 1, -0.05f},  // r + half the margin
      {1.05f, 0, 0, 0},
      {1.0f, 1, 1, 0},
      {1.0f, 0, 0, 0},  // touching is no collision without a margin
      {0.9f, 0, 1, 0},
      {0.9f, 1, 1, 0.1f},
      {1.2f, 1, 0, 0},
  };
  for (const Case& k : cases) {
    PlaneFloorScene s;
    s.env->ctx.enveloppe = 0.1f;
    s.body.IsASphere();
    s.body.radius = 1;
    s.Place({0.5f, -k.height, 2});
    EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, k.mode, 0), k.hit) << k.height << " mode " << k.mode;
    ASSERT_EQ(s.List().Count(), k.mode && k.hit ? 1 : 0) << k.height;
    if (s.List().Count()) PlaneExpectPoint(s.List()[0], {0.5f, 1 - k.height, 2}, k.depth, "sphere");
  }
}

TEST(PhysicPlanes, CubeSunkGivesItsFourLowerCorners) {
  PlaneFloorScene s;
  s.body.IsACube();
  s.body.InitCube_x(1, {1, 0, 0});
  s.body.InitCube_y(1, {0, 1, 0});
  s.body.InitCube_z(1, {0, 0, 1});
  s.body.radius = sqrtf(3.0f);
  s.Place({0, -0.99f, 0});
  EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 0, 0), 1);
  EXPECT_EQ(s.List().Count(), 0);
  EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 0), 1);
  ASSERT_EQ(s.List().Count(), 4);
  const CVector corners[4] = {{-1, 0.01f, 1}, {1, 0.01f, 1}, {-1, 0.01f, -1}, {1, 0.01f, -1}};
  for (int i = 0; i < 4; ++i) PlaneExpectPoint(s.List()[i], corners[i], 0.01f, "cube corner");
  // Farther than its bounding radius: the corners are not looked at.
  s.body.radius = 0.5f;
  EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 0), 0);
  EXPECT_EQ(s.List().Count(), 4);
}

TEST(PhysicPlanes, BoxOnTheFloorTouchesOnlyWithAMarginInModeOne) {
  struct Case {
    float margin;
    int mode;
    int hit;
  } cases[] = {{0, 0, 0}, {0, 1, 0}, {0.1f, 0, 0}, {0.1f, 1, 1}};
  for (const Case& k : cases) {
    PlaneFloorScene s;
    s.env->ctx.enveloppe = k.margin;
    s.body.IsAPob();
    s.body.pob = PlaneBox(2, {0, 0, 0}, {1, 1, 1});
    s.body.radius = sqrtf(3.0f);
    s.Place({0, -1, 0});
    EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, k.mode, 0), k.hit) << k.margin << " mode " << k.mode;
    ASSERT_EQ(s.List().Count(), k.hit && k.mode ? 4 : 0);
    for (const CContact& c : s.List()) EXPECT_EQ(c.depth, 0.0f);
  }
}

TEST(PhysicPlanes, BoxTreeWalkPrunesAtBoundsAndVisitsBothSubtrees) {
  // Two leaves side by side under a root node; each leaf is sunk or not.
  struct Case {
    const char* what;
    float rootHalfY;
    float leftDrop, rightDrop;  // y offsets of the leaves (down is +y)
    int hit;
    int contacts;
  } cases[] = {
      {"left leaf only", 1.5f, 0.5f, -0.5f, 1, 4},
      {"both leaves, left first", 1.5f, 0.5f, 0.5f, 1, 8},
      {"root misses: leaves never tested", 0.5f, 0.5f, 0.5f, 0, 0},
      {"root reaches, leaves above", 1.5f, -0.5f, -0.5f, 0, 0},
  };
  for (const Case& k : cases) {
    PlaneFloorScene s;
    CPOB* root = PlaneBox(1, {0, 0, 0}, {3, k.rootHalfY, 1});
    root->first = PlaneBox(2, {-2, k.leftDrop, 0}, {1, 1, 1});
    root->second = PlaneBox(2, {2, k.rightDrop, 0}, {1, 1, 1});
    s.body.IsAPob();
    s.body.pob = root;
    s.body.radius = 4;
    s.Place({0, -1.2f, 0});
    EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 0, 0), k.hit) << k.what;
    EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 0), k.hit) << k.what;
    ASSERT_EQ(s.List().Count(), k.contacts) << k.what;
    for (int i = 0; i < k.contacts; ++i) {
      const CContact& c = s.List()[i];
      EXPECT_EQ(c.point.x < 0, i < 4) << k.what;
      EXPECT_NEAR(c.depth, 0.3f, 1e-5f) << k.what;
      EXPECT_NEAR(c.point.y, 0, 1e-5f) << k.what;  // projected onto the floor
    }
  }
}

TEST(PhysicPlanes, ChainsRecordEveryTouchingBoxBehindAPassingHead) {
  // head (4) -> chain box (3) -> chain box (3) -> last (2); one drop per box.
  struct Case {
    const char* what;
    float drops[4];
    bool cut;  // the third box links to nothing
    int hit;
    int contacts;
  } cases[] = {
      {"second chain box", {0.5f, -1, 0.5f, -1}, false, 1, 4},
      {"every chain box", {0.5f, 0.5f, 0.5f, 0.5f}, false, 1, 12},
      {"head misses", {-1, 0.5f, 0.5f, 0.5f}, false, 0, 0},
      {"null link ends the chain", {0.5f, -1, -1, 0.5f}, true, 0, 0},
  };
  for (const Case& k : cases) {
    PlaneFloorScene s;
    CPOB* boxes[4];
    const unsigned char kinds[4] = {4, 3, 3, 2};
    for (int i = 0; i < 4; ++i) boxes[i] = PlaneBox(kinds[i], {0, k.drops[i], 0}, {1, 1, 1});
    for (int i = 0; i < 3; ++i) boxes[i]->first = boxes[i + 1];
    CPOB* cut = nullptr;
    if (k.cut) {
      cut = boxes[3];
      boxes[2]->first = nullptr;
    }
    s.body.IsAPob();
    s.body.pob = boxes[0];
    s.body.radius = 4;
    s.Place({0, -1.2f, 0});
    EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 0), k.hit) << k.what;
    EXPECT_EQ(s.List().Count(), k.contacts) << k.what;
    delete cut;
  }
}

struct PlaneLongChain {
  CPhysic* env;
  int id;
  int hit0, hit1, contacts;
  CPhysicObject* body;
};

void* PlaneWalkLongChain(void* arg) {
  PlaneLongChain& w = *static_cast<PlaneLongChain*>(arg);
  w.hit0 = w.env->IsObjCollidingPlane(w.id, 1, 0, 0);
  w.hit1 = w.env->IsObjCollidingPlane(w.id, 1, 1, 0);
  w.contacts = w.env->contacts[0].Count();
  w.body->FreePob(w.body->pob);
  w.body->pob = nullptr;
  return nullptr;
}

TEST(PhysicPlanes, LongChainIsWalkedAndReleasedOnASmallStack) {
  PlaneFloorScene s;
  const int n = 100000;
  CPOB* head = PlaneBox(3, {0, -1, 0}, {1, 1, 1});
  CPOB* at = head;
  for (int i = 1; i < n; ++i) {
    // Only the last box reaches the floor.
    at->first = PlaneBox(i + 1 < n ? 3 : 2, {0, i + 1 < n ? -1.0f : 0.5f, 0}, {1, 1, 1});
    at = at->first;
  }
  s.body.IsAPob();
  s.body.pob = head;
  s.body.radius = 4;
  s.Place({0, -1.2f, 0});
  PlaneLongChain w{s.env.get(), s.id, -1, -1, -1, &s.body};
  ASSERT_TRUE(RunOnSmallStack(PlaneWalkLongChain, &w, 64 * 1024));
  EXPECT_EQ(w.hit0, 1);
  EXPECT_EQ(w.hit1, 1);
  EXPECT_EQ(w.contacts, 4);
  EXPECT_EQ(s.body.pob, nullptr);
}

// A sphere tree of two leaves of radius 0.5 at x = -1 and 1 under a root of
// radius 1.5 (nodes on the C heap, as the tree owns them).
void PlaneTwoLeafTree(CPhysicObject& b) {
  b.IsASphereTree();
  CSphereTree* t = b.sphereTree;
  t->count = 3;
  t->levels = 2;
  t->nodes = static_cast<CSphereNode*>(calloc(3, sizeof(CSphereNode)));
  const CSphereNode nodes[3] = {
      {{-1, 0, 0}, 0.5f, {-1, -1, -1}, 0},
      {{1, 0, 0}, 0.5f, {-1, -1, -1}, 0},
      {{0, 0, 0}, 1.5f, {0, 1, -1}, 2},
  };
  for (int i = 0; i < 3; ++i) t->nodes[i] = nodes[i];
  b.radius = 1.5f;
}

TEST(PhysicPlanes, SphereTreeTestsItsLeavesOnly) {
  struct Case {
    float height;
    int hit;
  } cases[] = {{0.8f, 0}, {0.4f, 1}, {1.6f, 0}};
  for (const Case& k : cases) {
    PlaneFloorScene s;
    PlaneTwoLeafTree(s.body);
    s.Place({0, -k.height, 0});
    EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 0, 0), k.hit) << k.height;
    EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 0), k.hit) << k.height;
    ASSERT_EQ(s.List().Count(), 2 * k.hit) << k.height;
    if (k.hit) {
      PlaneExpectPoint(s.List()[0], {-1, 0.5f - k.height, 0}, 0.5f - k.height, "first leaf");
      PlaneExpectPoint(s.List()[1], {1, 0.5f - k.height, 0}, 0.5f - k.height, "second leaf");
    }
  }
  // A child that does not stand below its parent is no child.
  PlaneFloorScene s;
  PlaneTwoLeafTree(s.body);
  s.body.sphereTree->nodes[2].children[0] = 2;
  s.Place({0, -0.4f, 0});
  EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 0), 1);
  EXPECT_EQ(s.List().Count(), 1);
}

TEST(PhysicPlanes, CylinderLyingStandingAndTilted) {
  struct Case {
    const char* what;
    CVector axis;  // body space
    float eulerZ;
    float length, radius;
    CVector at;
    int hit;
    std::vector<CVector> points;
    float depth;
  };
  const Case cases[] = {
      // Sunk by 0.02 along its length: both ends of the deepest generatrix.
      {"lying", {1, 0, 0}, 0, 4, 0.5f, {0, -0.48f, 0}, 1, {{2, 0.02f, 0}, {-2, 0.02f, 0}}, 0},
      {"lying above", {1, 0, 0}, 0, 4, 0.5f, {0, -0.52f, 0}, 0, {}, 0},
      // u = (0.8, 0.6, 0): deepest ends (0.5, 0.5, 0) and (-1.1, -0.7, 0).
      {"tilted", {0.8f, 0.6f, 0}, 0, 2, 0.5f, {0, -0.5f, 0}, 1, {{-1.0f / 6, 0, 0}}, 0.5f},
      // Turned upright by the orientation: the axis itself crosses the floor.
      {"standing", {1, 0, 0}, 90, 2, 0.5f, {0, -0.9f, 0}, 1, {{0, 0, 0}}, 0.1f},
      // One end on the floor, the other under it: lying under, both ends.
      {"end on the floor", {0, -1, 0}, 0, 2, 0.5f, {0, 1, 0}, 1, {{0, 0, 0}, {0, 2, 0}}, 0},
      {"zero axis", {0, 0, 0}, 0, 4, 0.5f, {0, 0, 0}, 0, {}, 0},
  };
  for (const Case& k : cases) {
    PlaneFloorScene s;
    s.body.IsACylinder();
    s.body.cylinderAxis = k.axis;
    s.body.length = k.length;
    s.body.radius = k.radius;
    s.body.SetEulerOrientation(0, 0, k.eulerZ);
    s.Place(k.at);
    EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 0, 0), k.hit) << k.what;
    EXPECT_EQ(s.List().Count(), 0) << k.what;
    EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 0), k.hit) << k.what;
    ASSERT_EQ(s.List().Count(), (int)k.points.size()) << k.what;
    for (size_t i = 0; i < k.points.size(); ++i) PlaneExpectPoint(s.List()[(int)i], k.points[i], k.depth, k.what);
  }
}

TEST(PhysicPlanes, MeshBodyCountsOnlyEdgesThatCrossTheFloor) {
  struct Case {
    const char* what;
    float lift;  // added to every vertex y and to the centre
    bool tree;
    int hit;
  } cases[] = {
      {"crossing", 0, true, 1},
      {"wholly under", 3, true, 0},
      {"no closing box", 0, false, 0},
  };
  for (const Case& k : cases) {
    CObject3D o;
    o.Init(3, 0);
    const CVector v[3] = {{0, -1, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int i = 0; i < 3; ++i) o.Vertices[i].Calc = v[i] + CVector{0, k.lift, 0};
    o.EdgesD = new EdgeListD;
    o.EdgesD->Init(3);
    o.EdgesD->AddEdge0(0, 1, 0);
    o.EdgesD->AddEdge0(1, 2, 0);  // under the floor
    o.EdgesD->AddEdge0(2, 0, 0);
    {
      PlaneFloorScene s;
      s.body.IsAMesh();
      s.body.mesh = &o;
      if (k.tree) s.body.pob = PlaneBox(2, {0, 0, 0}, {1, 1, 1});
      s.body.radius = 2;
      s.Place({0, k.lift, 0});
      EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 0, 0), k.hit) << k.what;
      EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 0), k.hit) << k.what;
      ASSERT_EQ(s.List().Count(), 2 * k.hit) << k.what;
      if (k.hit) {
        PlaneExpectPoint(s.List()[0], {0, 0, 0}, 1, "first edge");
        PlaneExpectPoint(s.List()[1], {0.5f, 0, 0}, 1, "third edge");
      }
      s.body.mesh = nullptr;
    }
    o.Free();
  }
}

TEST(PhysicPlanes, BadIndicesAndZeroNormalsMeetNothing) {
  struct Case {
    const char* what;
    int body, plane, slot;
  } cases[] = {
      {"body -1", -1, 1, 0}, {"body past the table", 1, 1, 0}, {"plane -1", 0, -1, 0},
      {"plane past the table", 0, 2, 0}, {"slot -1", 0, 1, -1}, {"slot 32", 0, 1, 32},
  };
  PlaneFloorScene s;
  s.body.IsASphere();
  s.body.radius = 1;
  s.Place({0, 0, 0});
  for (const Case& k : cases) {
    EXPECT_EQ(s.env->IsObjCollidingPlane(k.body, k.plane, 1, k.slot), 0) << k.what;
    EXPECT_EQ(s.env->VolumObjUnderPlane(k.body, k.plane), 0.0f) << k.what;
  }
  for (const CContactList& l : s.env->contacts) EXPECT_TRUE(l.Count() == 0);
  // The last slot takes its own contacts.
  EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 31), 1);
  EXPECT_EQ(s.List(31).Count(), 1);
  EXPECT_EQ(s.List(0).Count(), 0);
  s.env->planes[1].Init(0, 0, 0, -1);  // everything is "under" a zero normal
  EXPECT_EQ(s.env->IsObjCollidingPlane(s.id, 1, 1, 0), 0);
  EXPECT_EQ(s.env->IsBallCollidingPlane({0, 0, 0}, 1, 1, 1, 0), 0);
  EXPECT_EQ(s.List(0).Count(), 0);
}

TEST(PhysicPlanes, VolumeUnderAPlaneIsTheSpreadOfTheSunkCorners) {
  struct Case {
    const char* what;
    float eulerZ;
    float y;
    CVector half;
    bool tree;
    float expected;
  } cases[] = {
      {"half under, level", 0, 0, {1, 1, 1}, true, 0},
      // Corners at heights +-0.366 and +-1.366: those under spread by 1.
      {"half under, tilted", 30, 0, {1, 1, 1}, true, 0.5f},
      {"no corner under", 0, 5, {1, 1, 1}, true, 0},
      {"flat box", 30, 0, {1, 0, 1}, true, 0},
      {"no tree", 30, 0, {1, 1, 1}, false, 0},
  };
  for (const Case& k : cases) {
    PlaneFloorScene s;
    s.env->planes[1].Init(0, 1, 0, 0);
    if (k.tree) s.body.pob = PlaneBox(2, {0, 0, 0}, k.half);
    s.body.IsAPob();
    s.body.SetEulerOrientation(0, 0, k.eulerZ);
    s.Place({0, k.y, 0});
    EXPECT_NEAR(s.env->VolumObjUnderPlane(s.id, 1), k.expected, 1e-5f) << k.what;
  }
}

}  // namespace
