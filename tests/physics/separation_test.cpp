// Pushing overlapping bodies apart, and the checks of a displacement larger
// than the shape. Shares and overlaps are worked by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "physics/physic.h"
#include "physics_bodies.h"

namespace separation_tests {
namespace {

using physics_bodies::V;

enum SepShape { kSepSphere, kSepCube, kSepCylinder, kSepBoxTree };

// A body of unit size at x on the x axis: a sphere of radius 1, a cube or a
// leaf box of half size 1, or a cylinder of radius 1 and length 2 along x.
void SepMake(CPhysicObject& b, SepShape shape, float x) {
  const CVector at = V(x, 0, 0);
  switch (shape) {
    case kSepSphere:
      physics_bodies::MakeSphere(b, at, 1);
      break;
    case kSepCube:
      physics_bodies::MakeCube(b, at, V(1, 1, 1));
      break;
    case kSepCylinder:
      b.IsACylinder();
      b.InitCylinder(1, 2, V(1, 0, 0));
      physics_bodies::Place(b, at, physics_bodies::NoTurn());
      break;
    case kSepBoxTree:
      physics_bodies::MakePobBody(b, physics_bodies::NewLeaf(V(1, 1, 1)), at);
      b.radius = std::sqrt(3.0f);
      break;
  }
}

TEST(PhysicSeparation, OverlappingBodiesMoveApartByTheirShare) {
  const float tolBall = 0.00333f;                // 0.00333 times the smaller radius, 1
  const float tolBoxes = 0.00333f * std::sqrt(3.0f);
  struct Case {
    const char* what;
    SepShape s1, s2;
    float x2;    // body 1 at the origin
    float move;  // body 1 goes -move along x, body 2 +move
  };
  // Off the centre line the box's overlap axis and the centre line differ.
  const float off = (0.5f - tolBall) / 256;
  const CVector line = V(0.9486833f, 0.3162278f, 0);  // from the origin to (1.5, 0.5, 0)
  struct OffCase {
    const char* what;
    SepShape s1, s2;
    CVector move1, move2;
  };
  const OffCase offCases[] = {
      {"box tree and sphere off the axis", kSepBoxTree, kSepSphere, V(-off, 0, 0), off * line},
      {"sphere and box tree off the axis", kSepSphere, kSepBoxTree, -off * line, V(off, 0, 0)},
  };
  for (const OffCase& k : offCases) {
    CPhysicObject b1, b2;
    SepMake(b1, k.s1, 0);
    SepMake(b2, k.s2, 1.5f);
    physics_bodies::Place(b2, V(1.5f, 0.5f, 0), physics_bodies::NoTurn());
    std::unique_ptr<CPhysic> env(new CPhysic);
    physics_bodies::Hold(*env, {&b1, &b2});
    env->ApproximateTimeCollision(0, 1);
    const CVector d1 = b1.position, d2 = b2.position - V(1.5f, 0.5f, 0);
    EXPECT_NEAR(d1.x, k.move1.x, 2e-7f) << k.what;
    EXPECT_NEAR(d1.y, k.move1.y, 2e-7f) << k.what;
    EXPECT_NEAR(d2.x, k.move2.x, 2e-7f) << k.what;
    EXPECT_NEAR(d2.y, k.move2.y, 2e-7f) << k.what;
  }
  const Case cases[] = {
      {"spheres 1.5 apart", kSepSphere, kSepSphere, 1.5f, 0.5f / 256},
      {"spheres 1.97 apart", kSepSphere, kSepSphere, 1.97f, 0.03f / 256},
      {"spheres 1.99 apart, above 0.99 of the radii", kSepSphere, kSepSphere, 1.99f, 0},
      {"cubes 1.5 apart", kSepCube, kSepCube, 1.5f, 0.5f / 64},
      {"cubes on one centre", kSepCube, kSepCube, 0, 0},
      {"cubes 3 apart", kSepCube, kSepCube, 3, 0},
      {"cube and sphere", kSepCube, kSepSphere, 1.5f, 0.5f / 128},
      {"sphere and cube", kSepSphere, kSepCube, 1.5f, 0.5f / 128},
      {"coaxial cylinders", kSepCylinder, kSepCylinder, 1, 1.0f / 64},
      {"cylinders end to end apart", kSepCylinder, kSepCylinder, 2.5f, 0},
      {"box tree and sphere", kSepBoxTree, kSepSphere, 1.5f, (0.5f - tolBall) / 256},
      {"sphere and box tree", kSepSphere, kSepBoxTree, 1.5f, (0.5f - tolBall) / 256},
      {"box tree and cube", kSepBoxTree, kSepCube, 1.5f, (0.5f - tolBoxes) / 64},
      {"cube and box tree", kSepCube, kSepBoxTree, 1.5f, (0.5f - tolBoxes) / 64},
      {"box trees: the box test leaves no depth", kSepBoxTree, kSepBoxTree, 1.5f, 0},
      {"cylinder and box tree: no tree of its own", kSepCylinder, kSepBoxTree, 1.5f, 0},
      {"box tree and cylinder", kSepBoxTree, kSepCylinder, 1.5f, 0},
  };
  for (const Case& k : cases) {
    CPhysicObject b1, b2;
    SepMake(b1, k.s1, 0);
    SepMake(b2, k.s2, k.x2);
    std::unique_ptr<CPhysic> env(new CPhysic);
    physics_bodies::Hold(*env, {&b1, &b2});
    env->overlapDepth[0] = 7;  // left by an earlier test
    env->ApproximateTimeCollision(0, 1);
    EXPECT_NEAR(b1.position.x, -k.move, 2e-7f) << k.what;
    EXPECT_NEAR(b2.position.x, k.x2 + k.move, 2e-7f) << k.what;
    EXPECT_EQ(b1.position.y, 0.0f) << k.what;
    EXPECT_EQ(b2.position.y, 0.0f) << k.what;
    EXPECT_EQ(env->contacts[0].Count(), 0) << k.what;
  }
}

// A mesh body of triangles given in world space.
struct SepSoup : CObject3D {
  SepSoup(const std::vector<CVector>& corners, const std::vector<std::array<int, 3>>& tris) {
    Init(static_cast<int>(corners.size()), static_cast<int>(tris.size()));
    for (size_t i = 0; i < corners.size(); ++i) Vertices[i].Stok = corners[i];
    for (size_t i = 0; i < tris.size(); ++i) {
      CFace& f = Faces[i];
      f.Init(tris[i][0], tris[i][1], tris[i][2]);
      CVector n;
      n.cross(corners[f.v2] - corners[f.v0], corners[f.v1] - corners[f.v0]);
      n.Normalise();
      f.Norm = n;
    }
    SetFaces();
    CalculateSphereFaceOnCoef1();
  }
  ~SepSoup() { Free(); }
};

TEST(PhysicSeparation, InterpenetratingMeshBodiesAreNeverMoved) {
  SepSoup floor({{-10, 0, -10}, {0, 0, 10}, {10, 0, -10}}, {{0, 1, 2}});
  SepSoup fin({{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}});
  for (unsigned char resting : {0, 1}) {
    CPhysicObject a, b;
    a.type = b.type = PHYSIC_MESH;
    a.mesh = &floor;
    b.mesh = &fin;
    a.radius = b.radius = 30;
    a.position = V(0.25f, 0, 0);
    b.position = V(-0.25f, 0.1f, 0);
    a.resting = b.resting = resting;
    std::unique_ptr<CPhysic> env(new CPhysic);
    physics_bodies::Hold(*env, {&a, &b});
    ASSERT_EQ(env->IsObject1CollidingObject2(0, 1, 0, 0), 1);
    env->overlapDepth[0] = 5;
    env->overlapAxis[0] = V(1, 0, 0);
    env->ApproximateTimeCollision(0, 1);
    EXPECT_EQ(a.position.x, 0.25f);
    EXPECT_EQ(b.position.x, -0.25f);
    EXPECT_EQ(b.position.y, 0.1f);
    a.mesh = b.mesh = nullptr;
  }
}

TEST(PhysicSeparation, BadIndicesChangeNothing) {
  CPhysicObject b1, b2;
  SepMake(b1, kSepSphere, 0);
  SepMake(b2, kSepSphere, 1);
  std::unique_ptr<CPhysic> env(new CPhysic);
  physics_bodies::Hold(*env, {&b1, &b2});
  for (int other : {-1, 2, static_cast<int>(PHYSIC_BODIES)}) {
    env->ApproximateTimeCollision(0, other);
    env->ApproximateTimeCollision(other, 1);
  }
  EXPECT_EQ(b1.position.x, 0.0f);
  EXPECT_EQ(b2.position.x, 1.0f);
}

TEST(PhysicStepDisplacement, ChecksCompareTheStepWithTheShape) {
  std::unique_ptr<CPhysic> env(new CPhysic);
  CPhysicObject ball, boxes;
  physics_bodies::MakeSphere(ball, V(0, 0, 0), 1);
  // A tree: a node over a chain of two boxes and a leaf; a multi head leads
  // to a chain of its own.
  CPOB* root = physics_bodies::NewLeaf(V(5, 5, 5));
  root->kind = 1;
  CPOB* chain = physics_bodies::NewLeaf(V(2, 2, 2));
  chain->kind = 3;
  chain->first = physics_bodies::NewLeaf(V(2, 0.5f, 2));  // the small box ends the chain
  root->first = chain;
  root->second = physics_bodies::NewLeaf(V(2, 2, 2));
  CPOB* head = physics_bodies::NewLeaf(V(0.1f, 0.1f, 0.1f));
  head->kind = 4;
  head->first = physics_bodies::NewLeaf(V(3, 3, 3));
  physics_bodies::MakePobBody(boxes, root, V(0, 0, 0));
  physics_bodies::Hold(*env, {&ball, &boxes});
  const CVector v = V(0, 10, 0), unused = V(99, 99, 99);
  const float dt = 0.1f;  // a step of length 1

  struct Case {
    const char* what;
    float radius;
    bool high;
  };
  const Case radii[] = {{"radius 1: 1 is not above it", 1, false}, {"radius 0.99", 0.99f, true}};
  for (const Case& k : radii) {
    ball.radius = k.radius;
    EXPECT_EQ(env->IsObjVelocityTooHigh(0, dt, v, unused), k.high) << k.what;
    EXPECT_EQ(env->IsBallVelocityTooHigh(V(0, 0, 0), k.radius, dt, v, unused), k.high) << k.what;
  }
  EXPECT_FALSE(env->IsObjVelocityTooHigh(2, dt, v, unused));

  EXPECT_TRUE(env->IsPOBClosingVelocityTooHigh(1, chain->first, dt, v, unused));  // one half size 0.5
  EXPECT_FALSE(env->IsPOBClosingVelocityTooHigh(1, chain, dt, v, unused));
  EXPECT_FALSE(env->IsPOBClosingVelocityTooHigh(1, nullptr, dt, v, unused));
  EXPECT_TRUE(env->IsPOBVelocityTooHigh(1, root, dt, v, unused));  // the end of the chain
  EXPECT_FALSE(env->IsPOBVelocityTooHigh(1, root->second, dt, v, unused));
  EXPECT_FALSE(env->IsPOBVelocityTooHigh(1, head, dt, v, unused));  // the head's own box is not a box of it
  head->first->extentMax[1] = 0.5f;
  EXPECT_TRUE(env->IsPOBVelocityTooHigh(1, head, dt, v, unused));
  boxes.FreePob(head);

  // A sphere tree: a root over two leaves, and a link that does not point
  // back down the tree.
  CPhysicObject tree;
  tree.IsASphereTree();
  CSphereTree* t = tree.sphereTree;
  t->count = 4;
  t->nodes = static_cast<CSphereNode*>(calloc(4, sizeof(CSphereNode)));
  t->nodes[0] = CSphereNode{{0, 0, 0}, 2, {-1, -1, -1}, 0};
  t->nodes[1] = CSphereNode{{0, 0, 0}, 3, {-1, -1, -1}, 1};  // level 1 is a leaf too
  t->nodes[2] = CSphereNode{{0, 0, 0}, 5, {0, 1, 3}, 2};
  t->nodes[3] = CSphereNode{{0, 0, 0}, 0.5f, {-1, -1, -1}, 0};
  const int s = env->NewObject(&tree);
  EXPECT_FALSE(env->IsSphereTreeVelocityTooHigh(s, 2, dt, v, unused));  // node 3 is no child of node 2
  t->nodes[1].radius = 0.9f;
  EXPECT_TRUE(env->IsSphereTreeVelocityTooHigh(s, 2, dt, v, unused));
  EXPECT_TRUE(env->IsSphereTreeVelocityTooHigh(s, 3, dt, v, unused));
  EXPECT_FALSE(env->IsSphereTreeVelocityTooHigh(s, 4, dt, v, unused));
  EXPECT_FALSE(env->IsSphereTreeVelocityTooHigh(0, 0, dt, v, unused));  // no tree
}

}  // namespace
}  // namespace separation_tests
