// Face tests: segments crossing a triangle, mesh bodies against each other,
// and box trees, balls, sphere trees and cylinders against one face.
#include <gtest/gtest.h>
#include <math.h>  // Required for: fabsf()
#include <stdlib.h>  // Required for: calloc()
#include <string.h>  // Required for: memcmp()

#include <array>
#include <thread>
#include <vector>

#include "mesh/collision/collisionmesh.h"
#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"
#include "physics/facetests.h"
#include "physics/physic.h"
#include "tests/support/physics_bodies.h"
#include "tests/support/small_stack.h"

namespace {

// Triangles given by world corners (the object sits at the origin, so local
// and world positions agree); face normals by the winding rule, edge flags,
// centres and radii from the collision pre-pass.
struct FtSoup : CObject3D {
  FtSoup(const std::vector<CVector>& corners, const std::vector<std::array<int, 3>>& tris, int tag = 0) {
    Init(static_cast<int>(corners.size()), static_cast<int>(tris.size()));
    for (size_t i = 0; i < corners.size(); ++i) Vertices[i].Stok = corners[i];
    for (size_t i = 0; i < tris.size(); ++i) {
      CFace& f = Faces[i];
      f.Init(tris[i][0], tris[i][1], tris[i][2]);
      const CVector a = corners[f.v0], b = corners[f.v1], c = corners[f.v2];
      CVector n;
      n.cross(c - a, b - a);
      n.Normalise();
      f.Norm = n;
    }
    SetFaces();
    CalculateSphereFaceOnCoef1();
    for (int i = 0; i < nFaces; ++i) Faces[i].tag = tag;
  }
  ~FtSoup() { Free(); }
};

// A floor at y = 0 facing up (normal -y; gravity is +y), spanning +-10.
std::vector<CVector> FtFloorCorners() { return {{-10, 0, -10}, {0, 0, 10}, {10, 0, -10}}; }
// A small floor triangle (0,0,0) (0,0,1) (1,0,0), also facing -y.
std::vector<CVector> FtSmallCorners() { return {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}; }

bool FtNear(const CVector& a, const CVector& b, float tol = 1e-5f) {
  return fabsf(a.x - b.x) <= tol && fabsf(a.y - b.y) <= tol && fabsf(a.z - b.z) <= tol;
}

// A body placed at p, its matrices rebuilt as the step would.
void FtPlace(CPhysicObject& b, CVector p) {
  b.position = p;
  b.worldMatrix = b.ActualMatrix();
  b.orientationMatrix = b.ActualOrientationMatrix();
}

TEST(PhysicFaceCrossing, SegmentsAgainstATriangle) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}}, 7);
  struct Case {
    const char* what;
    CVector a, b;
    int hit;
    CVector point;
    float depth;
  };
  const Case cases[] = {
      {"straight through the middle", {0, -1, 0}, {0, 3, 0}, 1, {0, 0, 0}, 3},
      {"from below", {1, 2, 1}, {1, -2, 1}, 1, {1, 0, 1}, 2},
      {"on one side", {0, -1, 0}, {0, -3, 0}, 0, {}, 0},
      {"an end on the plane", {0, -1, 0}, {0, 0, 0}, 0, {}, 0},
      {"exactly on an edge", {0, -1, -10}, {0, 1, -10}, 1, {0, 0, -10}, 1},
      {"just outside that edge", {0, -1, -10.001f}, {0, 1, -10.001f}, 0, {}, 0},
      {"in the plane", {-1, 0, 0}, {1, 0, 0}, 0, {}, 0},
      {"of zero length", {0, -1, 0}, {0, -1, 0}, 0, {}, 0},
  };
  CPhysic* env = new CPhysic;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    env->contacts[3].Empty();
    EXPECT_EQ(env->SegmentCollisionFace(nullptr, k.a, k.b, &floor.Faces[0], 3, 7, 0, 3), k.hit);
    EXPECT_EQ(env->contacts[3].Count(), 0);
    EXPECT_EQ(env->SegmentCollisionFace(nullptr, k.a, k.b, &floor.Faces[0], 5, 9, 1, 3), k.hit);
    ASSERT_EQ(env->contacts[3].Count(), k.hit);
    if (!k.hit) continue;
    const CContact& c = env->contacts[3][0];
    EXPECT_TRUE(FtNear(c.point, k.point));
    EXPECT_NEAR(c.depth, k.depth, 1e-5f);
    EXPECT_TRUE(FtNear(c.normal, CVector{0, -1, 0}));
    EXPECT_EQ(c.kind, 5);
    EXPECT_EQ(c.other, 9);
  }
  delete env;
}

TEST(PhysicFaceCrossing, EdgesOfAMeshTakeWorldPositions) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  FtSoup stick({{2, -1, 1}, {2, 1, 1}, {50, 50, 50}}, {{0, 1, 2}});
  CPhysic* env = new CPhysic;
  EXPECT_EQ(env->EdgeCollisionFace(&stick, 0, 1, &floor.Faces[0], 3, 4, 1, 0), 1);
  ASSERT_EQ(env->contacts[0].Count(), 1);
  EXPECT_TRUE(FtNear(env->contacts[0][0].point, CVector{2, 0, 1}));
  EXPECT_NEAR(env->contacts[0][0].depth, 1, 1e-6f);
  // Vertex indices outside the mesh, and a missing mesh, meet nothing.
  EXPECT_EQ(env->EdgeCollisionFace(&stick, 0, 3, &floor.Faces[0], 3, 4, 1, 0), 0);
  EXPECT_EQ(env->EdgeCollisionFace(&stick, -1, 1, &floor.Faces[0], 3, 4, 1, 0), 0);
  EXPECT_EQ(env->EdgeCollisionFace(nullptr, 0, 1, &floor.Faces[0], 3, 4, 1, 0), 0);
  EXPECT_EQ(env->contacts[0].Count(), 1);
  delete env;
}

TEST(PhysicFaceCrossing, FacePairsCrossOnTheirOwnedEdges) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}}, 11);
  // A small upright triangle piercing the floor with two edges at x = +-0.5.
  FtSoup fin({{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}}, 22);
  CFace* F = &floor.Faces[0];
  CFace* G = &fin.Faces[0];
  const CVector up{0, -1, 0};
  CPhysic* env = new CPhysic;
  env->overlapDepth[2] = 5;
  CContactList& list = env->contacts[2];

  EXPECT_EQ(env->ObjectFacesCollisionIntermediate(G, F, 40, 0, 2), 1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(env->overlapDepth[2], 0.0f);
  EXPECT_EQ(env->ObjectFacesCollisionIntermediate(G, F, 40, 1, 2), 1);
  EXPECT_EQ(env->ObjectFacesCollisionIntermediate2(G, F, 41, 1, 2), 1);
  ASSERT_EQ(list.Count(), 4);
  const CVector points[4] = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(FtNear(list[i].point, points[i])) << i;
    EXPECT_TRUE(FtNear(list[i].normal, i < 2 ? up : up * -1.0f)) << i;
    EXPECT_EQ(list[i].depth, 0.0f);
    EXPECT_EQ(list[i].kind, CONTACT_BODY);
    EXPECT_EQ(list[i].other, i < 2 ? 40 : 41);
  }

  // The same pair through the general member: kind 3, the depth of the end
  // below, the normal and tag of the face chosen.
  list.Empty();
  EXPECT_EQ(env->IsFaceCollidingFace(G, F, 1, 2), 1);
  EXPECT_EQ(env->FacesCollisionIntermediate(G, F, false, 1, 2), 1);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_NEAR(list[0].depth, 1, 1e-6f);
  EXPECT_EQ(list[0].kind, CONTACT_FACE);
  EXPECT_EQ(list[0].other, 11);
  EXPECT_TRUE(FtNear(list[0].normal, up));
  EXPECT_EQ(list[2].other, 22);
  EXPECT_TRUE(FtNear(list[2].normal, G->NormCalc));

  // An edge the face does not own is not tested from it.
  list.Empty();
  G->f01 = 0;
  EXPECT_EQ(env->ObjectFacesCollisionIntermediate(G, F, 40, 1, 2), 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(FtNear(list[0].point, CVector{-0.5f, 0, 0}));
  G->f20 = 0;
  EXPECT_EQ(env->ObjectFacesCollisionIntermediate(G, F, 40, 1, 2), 0);

  // Wholly above the floor, or touching it at a vertex only.
  list.Empty();
  FtSoup above({{0, -1, 0}, {1, -3, 0}, {-1, -3, 0}}, {{0, 1, 2}});
  FtSoup touching({{0, 0, 0}, {1, -3, 0}, {-1, -3, 0}}, {{0, 1, 2}});
  EXPECT_EQ(env->ObjectFacesCollisionIntermediate(&above.Faces[0], F, 40, 1, 2), 0);
  EXPECT_EQ(env->ObjectFacesCollisionIntermediate(&touching.Faces[0], F, 40, 1, 2), 0);
  EXPECT_EQ(list.Count(), 0);
  delete env;
}

TEST(PhysicFaceCrossing, SweptBallEntersFromTheFront) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}}, 3);
  struct Case {
    const char* what;
    CVector from, to;
    int hit;
  };
  const Case cases[] = {
      {"through the floor", {0, -2, 0}, {0, 1, 0}, 1},
      {"stops within a radius of it", {0, -2, 0}, {0, 0.3f, 0}, 1},
      {"does not move", {0, -0.2f, 0}, {0, -0.2f, 0}, 0},
      {"comes from behind", {0, 2, 0}, {0, -1, 0}, 0},
      {"beside the face", {20, -2, 0}, {20, 1, 0}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CPhysic* env = new CPhysic;
    CPhysicObject ball;
    ball.radius = 0.5f;
    ball.previousPosition = k.from;
    ball.predicted = k.to;
    ball.position = CVector{7, 7, 7};
    env->NewObject(&ball);
    EXPECT_EQ(env->PropGenEdgeCollisionFace(0, &floor.Faces[0], 3, 99, 0, 1), k.hit);
    EXPECT_EQ(env->contacts[1].Count(), 0);
    EXPECT_EQ(ball.position.x, 7.0f);
    EXPECT_EQ(env->PropGenEdgeCollisionFace(0, &floor.Faces[0], 3, 99, 1, 1), k.hit);
    ASSERT_EQ(env->contacts[1].Count(), k.hit);
    if (k.hit) {
      const CContact& c = env->contacts[1][0];
      // The lengthened path ends one radius past the predicted position.
      EXPECT_NEAR(c.depth, k.to.y + 0.5f, 1e-5f);
      EXPECT_TRUE(FtNear(c.point, CVector{0, 0, 0}));
      EXPECT_EQ(c.other, 99);
      EXPECT_TRUE(FtNear(ball.position, CVector{0, -0.5f, 0}));
    } else {
      EXPECT_EQ(ball.position.x, 7.0f);
    }
    delete env;
  }
}

// Two bodies of one triangle each, placed so that their faces cross.
struct FtPair {
  FtSoup* a;
  FtSoup* b;
  CPhysicObject body1, body2;
  CPhysic* env = new CPhysic;
  FtPair(FtSoup* m1, FtSoup* m2) : a(m1), b(m2) {
    body1.mesh = m1;
    body2.mesh = m2;
    body1.radius = body2.radius = 30;
    env->NewObject(&body1);
    env->NewObject(&body2);
  }
  ~FtPair() {
    body1.partition = body2.partition = nullptr;
    delete env;
  }
};

TEST(PhysicFaceCrossing, MeshBodiesCrossInBothDirections) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  // A wide upright triangle that floor edges pierce at (-5, 0, 0) and (5, 0, 0).
  FtSoup wall({{0, -1, 0}, {40, 3, 0}, {-40, 3, 0}}, {{0, 1, 2}});
  // A small one whose edges pierce the floor at x = +-0.5.
  FtSoup fin({{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}});
  struct Case {
    const char* what;
    FtSoup* second;
    std::vector<CVector> points;
    bool minusFirstNormal;  // normals from the first body's face
  };
  const Case cases[] = {
      {"first body's edges through the second", &wall, {{-5, 0, 0}, {5, 0, 0}}, false},
      {"second body's edges through the first", &fin, {{0.5f, 0, 0}, {-0.5f, 0, 0}}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FtPair pair(&floor, k.second);
    const CVector n = k.minusFirstNormal ? floor.Faces[0].NormCalc * -1.0f : k.second->Faces[0].NormCalc;
    pair.env->overlapAxis[5] = CVector{1, 2, 3};
    EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 0, 5), 1);
    EXPECT_EQ(pair.env->contacts[5].Count(), 0);
    EXPECT_EQ(pair.env->overlapAxis[5].x, 0.0f);
    EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 1, 5), 1);
    const CContactList& list = pair.env->contacts[5];
    ASSERT_EQ(list.Count(), static_cast<int>(k.points.size()));
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_TRUE(FtNear(list[i].point, k.points[i])) << i;
      EXPECT_TRUE(FtNear(list[i].normal, n)) << i;
      EXPECT_EQ(list[i].depth, 0.0f);
      EXPECT_EQ(list[i].kind, CONTACT_BODY);
      EXPECT_EQ(list[i].other, 1);
    }
  }
}

TEST(PhysicFaceCrossing, SharedEdgesCountOnce) {
  // An upright square of two triangles whose shared diagonal, like its two
  // sides, pierces the floor: the diagonal is tested from its owner only.
  FtSoup square({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  ASSERT_EQ(square.Faces[0].f20 + square.Faces[1].f01, 1);
  FtPair pair(&square, &floor);
  EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 1, 0), 1);
  const CContactList& list = pair.env->contacts[0];
  ASSERT_EQ(list.Count(), 3);
  const float xs[3] = {1, 0, -1};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(FtNear(list[i].point, CVector{xs[i], 0, 0})) << i;
}

TEST(PhysicFaceCrossing, MeshBodiesMarkOnlyNearFaces) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  FtSoup fin({{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}});
  FtPair pair(&floor, &fin);
  // The fin's face is farther from the floor body than their radii allow.
  pair.body1.position = CVector{100, 0, 0};
  pair.body1.radius = 1;
  EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 1, 0), 0);
  // A body without a mesh, an index or slot out of range.
  pair.body1.position = CVector{0, 0, 0};
  pair.body1.radius = 30;
  EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 0, 0), 1);
  EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 2, 0, 0), 0);
  EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 0, 32), 0);
  EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 0, -1), 0);
  pair.body2.mesh = nullptr;
  EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 0, 0), 0);
  EXPECT_EQ(pair.env->contacts[0].Count(), 0);
}

TEST(PhysicFaceCrossing, PartitionsPickTheCellsThatMeet) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  FtSoup fin({{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}});
  CSpherePartition* p1 = floor.CreateSpherePartition(1);
  CSpherePartition* p2 = fin.CreateSpherePartition(2);
  ASSERT_TRUE(p1 && p2);
  for (CSpherePartition* p : {p1, p2})
    for (CSpherePartitionCell& c : p->Cells) c.CenterCalc = c.Center;
  struct Case {
    const char* what;
    CSpherePartition *first, *second;
    int hit;
  };
  // The floor's single cell reaches every cell of the fin.
  const Case cases[] = {
      {"both", p1, p2, 1},
      {"first only", p1, nullptr, 1},
      {"second only", nullptr, p2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FtPair pair(&floor, &fin);
    pair.body1.partition = k.first;
    pair.body2.partition = k.second;
    EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 1, 9), k.hit);
    EXPECT_EQ(pair.env->contacts[9].Count(), 2 * k.hit);
  }
  // Cells moved far apart mark nothing, so no face is a candidate.
  for (CSpherePartitionCell& c : p2->Cells) c.CenterCalc = c.Center + CVector{0, 0, 500};
  FtPair pair(&floor, &fin);
  pair.body1.partition = p1;
  pair.body2.partition = p2;
  EXPECT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 1, 9), 0);
  delete p1;
  delete p2;
}

TEST(PhysicsThreadsFacePairs, EveryWorkerSlotHasItsOwnMarks) {
  // 32 workers test the same partitioned pair at once, each in its own slot,
  // and each gets what a lone test in slot 0 gets.
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  FtSoup fin({{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}});
  CSpherePartition* p1 = floor.CreateSpherePartition(1);
  CSpherePartition* p2 = fin.CreateSpherePartition(4);
  ASSERT_TRUE(p1 && p2);
  for (CSpherePartition* p : {p1, p2})
    for (CSpherePartitionCell& c : p->Cells) c.CenterCalc = c.Center;
  FtPair pair(&floor, &fin);
  pair.body1.partition = p1;
  pair.body2.partition = p2;
  ASSERT_EQ(pair.env->IsObject1CollidingObject2(0, 1, 1, 0), 1);
  const int expected = pair.env->contacts[0].Count();
  ASSERT_EQ(expected, 2);
  pair.env->contacts[0].Empty();
  int results[PHYSIC_SLOTS] = {};
  std::vector<std::thread> workers;
  for (int s = 0; s < PHYSIC_SLOTS; ++s)
    workers.emplace_back([&, s] {
      for (int rep = 0; rep < 20; ++rep) results[s] += pair.env->IsObject1CollidingObject2(0, 1, rep == 0, s);
    });
  for (std::thread& t : workers) t.join();
  for (int s = 0; s < PHYSIC_SLOTS; ++s) {
    EXPECT_EQ(results[s], 20) << s;
    ASSERT_EQ(pair.env->contacts[s].Count(), expected) << s;
    EXPECT_TRUE(FtNear(pair.env->contacts[s][0].point, CVector{0.5f, 0, 0})) << s;
  }
  delete p1;
  delete p2;
}

TEST(PhysicFaceCrossing, BodiesByPointerMustBeInTheTable) {
  CPhysic* env = new CPhysic;
  CPhysicObject in, out;
  env->NewObject(&in);
  in.position = CVector{1, 2, 3};
  out.worldMatrix.m[12] = 55;
  in.worldMatrix.m[12] = 55;
  EXPECT_EQ(env->IsThereCollision(&in, &out), 0);
  EXPECT_EQ(in.worldMatrix.m[12], 55.0f);  // nothing changed
  EXPECT_EQ(out.worldMatrix.m[12], 55.0f);
  EXPECT_EQ(env->IsThereCollision(&in, nullptr), 0);
  // Both in the table: their matrices are rebuilt from position and orientation.
  env->NewObject(&out);
  env->IsThereCollision(&in, &out);
  EXPECT_EQ(in.worldMatrix.m[12], 1.0f);
  EXPECT_EQ(in.worldMatrix.m[14], 3.0f);
  EXPECT_EQ(out.worldMatrix.m[12], 0.0f);
  delete env;
}

TEST(PhysicFaceCrossing, PerCallIntersectionAgreesWithTheObjects) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  struct Case {
    CVector a, b;
  };
  const Case cases[] = {
      {{0, -1, 0}, {0, 1, 0}},           {{0, 1, 0}, {0, -1, 0}},        {{3, -2, -4}, {-1, 5, 2}},
      {{0, -1, 0}, {0, 0, 0}},           {{0, -1, 0}, {0, -0.000005f, 0}}, {{0, -1, 0}, {0, -0.5f, 0}},
      {{-1, 0, 0}, {1, 0, 0}},           {{30, -1, 0}, {30, 1, 0}},      {{0, -1, -10}, {0, 1, -10}},
      {{0, 0, 0}, {0, 0, 0}},            {{9.9f, -1, -9.9f}, {9.9f, 1, -9.9f}},
  };
  for (const Case& k : cases) {
    CVector a = k.a, b = k.b;
    floor.HitPoint = floor.HitNormal = CVector{-7, -7, -7};
    const bool mine = floor.IntersectFaceApprox(a, b, &floor.Faces[0]);
    CVector point{-7, -7, -7}, normal{-7, -7, -7};
    EXPECT_EQ(PhysicIntersectFace(&floor, 0, k.a, k.b, &point, &normal), mine);
    EXPECT_EQ(memcmp(&point, &floor.HitPoint, sizeof point), 0);
    EXPECT_EQ(memcmp(&normal, &floor.HitNormal, sizeof normal), 0);
  }
  CVector point, normal;
  EXPECT_FALSE(PhysicIntersectFace(&floor, 1, {0, -1, 0}, {0, 1, 0}, &point, &normal));
  EXPECT_FALSE(PhysicIntersectFace(&floor, -1, {0, -1, 0}, {0, 1, 0}, &point, &normal));
  EXPECT_FALSE(PhysicIntersectFace(nullptr, 0, {0, -1, 0}, {0, 1, 0}, &point, &normal));
}

// ---------------------------------------------------------------------------
// Shapes against one face

TEST(PhysicShapesOnFaces, BallsMeetTheFaceUnderTheirCentreOrItsRim) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}}, 77);
  struct Case {
    const char* what;
    CVector centre;
    float radius;
    int hit;
    float depth;
    CVector point, normal;
  };
  // Past the edge z = -10 by 0.2 and 0.3 in front: the edge point (0, 0, -10)
  // is 0.36056 away, along (0, -0.3, -0.2) / 0.36056.
  const float rim = sqrtf(0.13f);
  const Case cases[] = {
      {"0.3 in front of the middle", {0, -0.3f, 0}, 0.5f, 1, 0.2f, {0, 0, 0}, {0, -1, 0}},
      {"centre on the plane", {1, 0, 1}, 0.5f, 1, 0.5f, {1, 0, 1}, {0, -1, 0}},
      {"radius 0 on the plane", {1, 0, 1}, 0, 0, 0, {}, {}},
      {"farther than its radius", {0, -0.6f, 0}, 0.5f, 0, 0, {}, {}},
      {"foot outside, over an edge", {0, -0.3f, -10.2f}, 0.5f, 1, 0.5f - rim, {0, 0, -10},
       {0, -0.3f / rim, -0.2f / rim}},
      {"foot outside, out of the edge's reach", {0, -0.3f, -10.5f}, 0.5f, 0, 0, {}, {}},
      {"over a corner", {10.1f, -0.2f, -10.2f}, 0.5f, 1, 0.5f - 0.3f, {10, 0, -10},
       {0.1f / 0.3f, -0.2f / 0.3f, -0.2f / 0.3f}},
      {"behind the face, under an edge", {0, 0.3f, -10.2f}, 0.5f, 0, 0, {}, {}},
  };
  CPhysic* env = new CPhysic;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    env->contacts[0].Empty();
    EXPECT_EQ(env->IsBallCollidingFace(k.centre, k.radius, &floor.Faces[0], 0, 0), k.hit);
    EXPECT_EQ(env->contacts[0].Count(), 0);
    EXPECT_EQ(env->IsBallCollidingFace(k.centre, k.radius, &floor.Faces[0], 1, 0), k.hit);
    ASSERT_EQ(env->contacts[0].Count(), k.hit);
    if (!k.hit) continue;
    const CContact& c = env->contacts[0][0];
    EXPECT_NEAR(c.depth, k.depth, 1e-5f);
    EXPECT_TRUE(FtNear(c.point, k.point));
    EXPECT_TRUE(FtNear(c.normal, k.normal));
    EXPECT_EQ(c.kind, CONTACT_FACE);
    EXPECT_EQ(c.other, 77);
  }
  // Against the explicit plane y = -0.1 (0 x + 1 y + 0 z + 0.1 = 0): strict
  // inside test on the face's triangle.
  env->contacts[0].Empty();
  EXPECT_EQ(env->IsBallCollidingFace({0, -0.3f, 0}, 0.5f, &floor.Faces[0], 1, 0, 0, 1, 0, 0.1f), 1);
  ASSERT_EQ(env->contacts[0].Count(), 1);
  EXPECT_NEAR(env->contacts[0][0].depth, 0.3f, 1e-5f);
  EXPECT_TRUE(FtNear(env->contacts[0][0].point, CVector{0, -0.1f, 0}));
  EXPECT_EQ(env->IsBallCollidingFace({0, -0.3f, 0}, 0.1f, &floor.Faces[0], 1, 0, 0, 1, 0, 0.1f), 0);
  // A plane the normal runs along, and a point on an edge (strictly outside).
  EXPECT_EQ(env->IsBallCollidingFace({0, -0.3f, 0}, 0.5f, &floor.Faces[0], 1, 0, 1, 0, 0, 0), 0);
  EXPECT_EQ(env->IsBallCollidingFace({0, -0.3f, -10}, 0.5f, &floor.Faces[0], 1, 0, 0, 1, 0, 0.1f), 0);
  delete env;
}

// A body with an axis-aligned box tree at the origin of its frame.
struct FtBoxBody {
  CPhysic* env = new CPhysic;
  CPhysicObject body;
  explicit FtBoxBody(CVector p) {
    body.pob = new CPOB{};
    body.pob->InitCube(1, 1, 1);
    FtPlace(body, p);
    env->ctx.enveloppe = 0;
    env->NewObject(&body);
  }
  ~FtBoxBody() { delete env; }
};

TEST(PhysicShapesOnFaces, BoxEdgesThroughTheFace) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}}, 5);
  struct Case {
    const char* what;
    CVector centre;
    int hits;
  };
  const Case cases[] = {
      {"sunk 0.1", {0, -0.4f, 0}, 4},
      {"wholly in front", {0, -0.6f, 0}, 0},
      {"wholly behind", {0, 0.6f, 0}, 0},
      {"beside the triangle", {30, -0.4f, 0}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FtBoxBody b(k.centre);
    EXPECT_EQ(b.env->TrivialTestPobFace(0, b.body.pob, &floor.Faces[0]), k.centre.y == -0.4f);
    EXPECT_EQ(b.env->IsPobClosingCollidingFace(0, b.body.pob, &floor.Faces[0], 0, 4), k.hits > 0);
    EXPECT_EQ(b.env->IsPobClosingCollidingFace(0, b.body.pob, &floor.Faces[0], 1, 4), k.hits > 0);
    const CContactList& list = b.env->contacts[4];
    ASSERT_EQ(list.Count(), k.hits);
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_NEAR(list[i].depth, 0.1f, 1e-5f);
      EXPECT_NEAR(list[i].point.y, 0, 1e-6f);
      EXPECT_NEAR(fabsf(list[i].point.x), 0.5f, 1e-6f);
      EXPECT_EQ(list[i].other, 5);
    }
  }
  // The envelope grows every half size.
  FtBoxBody grown({0, -0.55f, 0});
  EXPECT_EQ(grown.env->IsPobClosingCollidingFace(0, grown.body.pob, &floor.Faces[0], 0, 0), 0);
  grown.env->ctx.enveloppe = 0.1f;
  EXPECT_EQ(grown.env->IsPobClosingCollidingFace(0, grown.body.pob, &floor.Faces[0], 1, 0), 1);
  EXPECT_NEAR(grown.env->contacts[0][0].depth, 0.05f, 1e-5f);
}

TEST(PhysicShapesOnFaces, TurnedBoxesCrossThroughTheirWorldMatrix) {
  // A unit cube turned 45 degrees about z, centre 0.6 above the floor: its
  // lowest edge is 0.7071068 - 0.6 below, and the four edges that leave it
  // cross the plane at x = +-0.1071068, z = +-0.5.
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  FtBoxBody b({0, -0.6f, 0});
  physics_bodies::Place(b.body, {0, -0.6f, 0}, physics_bodies::Turn({0, 0, 1}, 45));
  EXPECT_EQ(b.env->IsPobClosingCollidingFace(0, b.body.pob, &floor.Faces[0], 1, 0), 1);
  const CContactList& list = b.env->contacts[0];
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(fabsf(list[i].point.x), 0.1071068f, 1e-5f) << i;
    EXPECT_NEAR(fabsf(list[i].point.z), 0.5f, 1e-5f) << i;
    EXPECT_NEAR(list[i].depth, 0.1071068f, 1e-5f) << i;
  }
}

TEST(PhysicShapesOnFaces, BoxEdgesJustOutsideAnEdgeStillHit) {
  // Box columns at z = -offset, just outside the triangle's edge z = 0; the
  // edge value is -offset there, within SMALLF for 5e-6, not for 5e-5.
  FtSoup small(FtSmallCorners(), {{0, 1, 2}});
  struct Case {
    float offset;
    int hits;
  };
  for (const Case k : {Case{5e-6f, 2}, Case{5e-5f, 0}}) {
    SCOPED_TRACE(k.offset);
    CPhysic* env = new CPhysic;
    env->ctx.enveloppe = 0;
    CPhysicObject body;
    body.pob = new CPOB{};
    body.pob->InitCube(0.2f, 0.2f, 0.2f);
    FtPlace(body, {0.3f, -0.05f, -0.1f - k.offset});
    env->NewObject(&body);
    EXPECT_EQ(env->IsPobClosingCollidingFace(0, body.pob, &small.Faces[0], 1, 0), k.hits > 0);
    EXPECT_EQ(env->contacts[0].Count(), k.hits);
    delete env;
  }
}

// A box node of kind k over the leaf box of edge s at local centre c.
CPOB* FtBox(unsigned char kind, CVector c, float s) {
  CPOB* b = new CPOB{};
  b->InitCube(s, s, s);
  b->centre = c;
  b->kind = kind;
  return b;
}

TEST(PhysicShapesOnFaces, BoxTreesWalkTheirBoxes) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  struct Case {
    const char* what;
    unsigned char headKind;
    float headY;  // of the enclosing box; its children are sunk either way
    int hit;
    int contacts;
  };
  const Case cases[] = {
      {"node over two leaves", 1, 0, 1, 8},
      {"node whose box misses", 1, -5, 0, 0},
      {"multi head over two leaves", 4, 0, 1, 4},
      {"multi head whose box misses", 4, -5, 0, 0},
      {"chain box, then the rest", 3, -5, 1, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CPhysic* env = new CPhysic;
    env->ctx.enveloppe = 0;
    CPhysicObject body;
    FtPlace(body, {0, 0, 0});
    body.pob = FtBox(k.headKind, {0, k.headY, 0}, 4);
    // A multi head continues with first only; a node with both.
    body.pob->first = FtBox(2, {-1, -0.4f, 0}, 1);
    body.pob->second = FtBox(2, {1, -0.4f, 0}, 1);
    if (k.headKind == 3) {
      body.pob->first->kind = 3;
      body.pob->first->first = body.pob->second;
      body.pob->second = nullptr;
    }
    env->NewObject(&body);
    EXPECT_EQ(env->IsPOBCollidingFace(0, body.pob, &floor.Faces[0], 0, 6), k.hit);
    EXPECT_EQ(env->contacts[6].Count(), 0);
    EXPECT_EQ(env->IsPOBCollidingFace(0, body.pob, &floor.Faces[0], 1, 6), k.hit);
    EXPECT_EQ(env->contacts[6].Count(), k.contacts);
    // The first leaf's contacts come first.
    if (k.contacts) {
      EXPECT_LT(env->contacts[6][0].point.x, 0);
    }
    delete env;
  }
}

struct FtChainRun {
  CPhysic* env;
  CFace* face;
  int result = -1;
  int contacts = 0;
};

void* FtWalkChain(void* arg) {
  FtChainRun* run = static_cast<FtChainRun*>(arg);
  CPhysicObject body;
  FtPlace(body, {0, 0, 0});
  CPOB* head = nullptr;
  for (int i = 0; i < 100000; ++i) {
    CPOB* b = FtBox(3, {0, i == 0 ? -0.4f : -3.0f, 0}, 1);
    b->first = head;
    head = b;
  }
  body.pob = head;
  run->env->NewObject(&body);
  run->result = run->env->IsPOBCollidingFace(0, head, run->face, 1, 0);
  run->contacts = run->env->contacts[0].Count();
  run->env->Reset();
  return nullptr;  // the body releases its chain as it goes
}

TEST(PhysicShapesOnFaces, LongChainsOnASmallStack) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  FtChainRun run{new CPhysic, &floor.Faces[0]};
  run.env->ctx.enveloppe = 0;
  ASSERT_TRUE(RunOnSmallStack(FtWalkChain, &run, 64 * 1024));
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.contacts, 4);  // the last box of the chain is the sunk one
  delete run.env;
}

TEST(PhysicShapesOnFaces, SphereTreesDescendWhereTheyTouch) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}}, 8);
  struct Case {
    const char* what;
    float rootRadius;
    float leafY;
    int contacts;
  };
  const Case cases[] = {
      {"root and both leaves touch", 3, -0.3f, 2},
      {"root misses", 0.5f, -0.3f, 0},
      {"leaves miss", 3, -0.6f, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CPhysic* env = new CPhysic;
    CPhysicObject body;
    FtPlace(body, {0, -1, 0});
    body.sphereTree = new CSphereTree{};
    CSphereTree& t = *body.sphereTree;
    t.count = 3;
    t.nodes = static_cast<CSphereNode*>(calloc(3, sizeof(CSphereNode)));
    // Local centres; the body sits 1 above the floor.
    t.nodes[0] = CSphereNode{{-1, k.leafY + 1, 0}, 0.5f, {-1, -1, -1}, 1};
    t.nodes[1] = CSphereNode{{1, k.leafY + 1, 0}, 0.5f, {-1, -1, -1}, 1};
    t.nodes[2] = CSphereNode{{0, 0, 0}, k.rootRadius, {0, 1, -1}, 2};
    env->NewObject(&body);
    EXPECT_EQ(env->IsSphereTreeCollidingFace(0, 2, &floor.Faces[0], 0, 0), k.contacts > 0);
    EXPECT_EQ(env->IsSphereTreeCollidingFace(0, 2, &floor.Faces[0], 1, 0), k.contacts > 0);
    ASSERT_EQ(env->contacts[0].Count(), k.contacts);
    if (k.contacts) {
      EXPECT_TRUE(FtNear(env->contacts[0][0].point, CVector{-1, 0, 0}));
      EXPECT_NEAR(env->contacts[0][1].depth, 0.2f, 1e-5f);
    }
    // A child that does not lie below its parent is no child.
    t.nodes[2].children[0] = 2;
    t.nodes[2].children[1] = 7;
    EXPECT_EQ(env->IsSphereTreeCollidingFace(0, 2, &floor.Faces[0], 0, 0), 0);
    EXPECT_EQ(env->IsSphereTreeCollidingFace(0, 3, &floor.Faces[0], 0, 0), 0);
    delete env;
  }
}

TEST(PhysicShapesOnFaces, SphereTreeNodesAreWalkedOnce) {
  // A malformed tree whose root reaches leaf 0 directly and through node 1.
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}});
  CPhysic* env = new CPhysic;
  CPhysicObject body;
  FtPlace(body, {0, -0.3f, 0});
  body.sphereTree = new CSphereTree{};
  CSphereTree& t = *body.sphereTree;
  t.count = 3;
  t.nodes = static_cast<CSphereNode*>(calloc(3, sizeof(CSphereNode)));
  t.nodes[0] = CSphereNode{{0, 0, 0}, 0.5f, {-1, -1, -1}, 1};
  t.nodes[1] = CSphereNode{{0, 0, 0}, 1, {0, -1, -1}, 2};
  t.nodes[2] = CSphereNode{{0, 0, 0}, 2, {1, 0, -1}, 3};
  env->NewObject(&body);
  EXPECT_EQ(env->IsSphereTreeCollidingFace(0, 2, &floor.Faces[0], 1, 0), 1);
  EXPECT_EQ(env->contacts[0].Count(), 1);
  delete env;
}

TEST(PhysicShapesOnFaces, CylindersLyingAndStanding) {
  FtSoup floor(FtFloorCorners(), {{0, 1, 2}}, 4);
  struct Case {
    const char* what;
    CVector axis;
    CVector centre;
    float radius, length;
    int hit;
    CVector point;
    float depth;
  };
  const Case cases[] = {
      // Radius 0.5 along x, its lowest line 0.1 below the floor.
      {"lying flat", {1, 0, 0}, {1, -0.4f, 2}, 0.5f, 2, 1, {1, 0, 2}, 0.1f},
      // Length 2 along y, lower cap centre 0.05 below: twice that.
      {"standing on its cap", {0, 1, 0}, {1, -0.95f, 2}, 0.5f, 2, 1, {1, 0, 2}, 0.1f},
      {"standing clear of the floor", {0, 1, 0}, {1, -1.05f, 2}, 0.5f, 2, 0, {}, 0},
      {"centre behind the plane", {1, 0, 0}, {1, 0.2f, 2}, 0.5f, 2, 0, {}, 0},
      {"no axis", {0, 0, 0}, {1, -0.4f, 2}, 0.5f, 2, 0, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CPhysic* env = new CPhysic;
    CPhysicObject body;
    body.cylinderAxis = k.axis;
    body.radius = k.radius;
    body.length = k.length;
    FtPlace(body, k.centre);
    env->NewObject(&body);
    EXPECT_EQ(env->IsCylinderCollidingFace(0, &floor.Faces[0], 0, 2), k.hit);
    EXPECT_EQ(env->contacts[2].Count(), 0);
    EXPECT_EQ(env->IsCylinderCollidingFace(0, &floor.Faces[0], 1, 2), k.hit);
    ASSERT_EQ(env->contacts[2].Count(), k.hit);
    if (k.hit) {
      EXPECT_TRUE(FtNear(env->contacts[2][0].point, k.point));
      EXPECT_NEAR(env->contacts[2][0].depth, k.depth, 1e-5f);
      EXPECT_EQ(env->contacts[2][0].other, 4);
    }
    delete env;
  }
}

TEST(PhysicShapesOnFaces, CylinderCapsCutTheFaceEdges) {
  // A cylinder along z (radius 0.45, caps at z = 0.2 and -0.4) sunk 0.15 into
  // the plane beside a small face: neither generatrix lands inside it, but the
  // cap at z = 0.2 cuts the edge (0,0,1)-(1,0,0) at (0.8, 0, 0.2), 0.424 from
  // its centre; the edge (0,0,0)-(0,0,1) is cut 0.583 away, outside the disk.
  FtSoup small(FtSmallCorners(), {{0, 1, 2}}, 6);
  CPhysic* env = new CPhysic;
  CPhysicObject body;
  body.cylinderAxis = CVector{0, 0, 1};
  body.radius = 0.45f;
  body.length = 0.6f;
  FtPlace(body, {0.5f, -0.3f, -0.1f});
  env->NewObject(&body);
  EXPECT_EQ(env->IsCylinderCollidingFace(0, &small.Faces[0], 0, 0), 1);
  EXPECT_EQ(env->IsCylinderCollidingFace(0, &small.Faces[0], 1, 0), 1);
  ASSERT_EQ(env->contacts[0].Count(), 1);
  EXPECT_TRUE(FtNear(env->contacts[0][0].point, CVector{0.8f, 0, 0.2f}));
  EXPECT_EQ(env->contacts[0][0].depth, 0.0f);
  // A smaller disk reaches no edge.
  body.radius = 0.4f;
  EXPECT_EQ(env->IsCylinderCollidingFace(0, &small.Faces[0], 1, 0), 0);
  delete env;
}

}  // namespace
