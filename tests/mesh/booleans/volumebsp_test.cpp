// The volume BSP tree: its shape for simple meshes, inside queries on closed
// primitives, face exclusion, the triangle cutter's near-corner rules and the
// plane list.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "mesh/booleans/volumebsp.h"
#include "boolean_inputs.h"
#include "fixture.h"
#include "mesh/object/object3d.h"

namespace {

// One triangle in the plane z = 0, normal +z.
void OneTriangle(CObject3D* o) {
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(1, 0, 0);
  o->Vertices[2].Stok.Init(0, 1, 0);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].InitNorm(0, 0, 1);
  o->SetFaces();
}

int CountNodes(const CBSPNode* n, int kind) {
  if (!n) return 0;
  return (n->Kind == kind) + CountNodes(n->Front, kind) + CountNodes(n->Back, kind);
}

TEST(VolumeBSP, OneTriangleGivesOneSplitWithSolidLeaves) {
  CObject3D o;
  OneTriangle(&o);
  CBSPVolumic bsp;
  bsp.Build(&o, 1.0f, 1.0f);
  ASSERT_NE(bsp.Root, nullptr);
  EXPECT_EQ(bsp.Root->Kind, BSP_SPLIT);
  EXPECT_FLOAT_EQ(bsp.Root->c, 1.0f);
  ASSERT_NE(bsp.Root->Front, nullptr);
  EXPECT_EQ(bsp.Root->Front->Kind, BSP_OUTSIDE);
  EXPECT_EQ(bsp.Root->Back->Kind, BSP_INSIDE);
  EXPECT_TRUE(bsp.Inside(CVector{5, 5, -0.01f}));
  EXPECT_FALSE(bsp.Inside(CVector{0, 0, 0}));  // on the plane: in front
  EXPECT_TRUE(bsp.Outside(CVector{0, 0, 0.5f}));
  EXPECT_EQ(o.Faces[0].tag, 1);
  bsp.Free();
  EXPECT_EQ(bsp.Root, nullptr);
  o.Free();
}

TEST(VolumeBSP, CubeInsideFollowsOrientation) {
  CObject3D o;
  o.Cube(2, 2, 2);
  struct Case {
    CVector p;
    bool inside;  // with orientation +1
  } cases[] = {{{0, 0, 0}, true},       {{0.9f, -0.9f, 0.5f}, true}, {{3, 0, 0}, false},
               {{0, -1.5f, 0}, false},  {{1.01f, 0, 0}, false}};
  for (float orientation : {1.0f, -1.0f}) {
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
    CBSPVolumic bsp;
    bsp.Build(&o, orientation, 1.0f);
    ASSERT_NE(bsp.Root, nullptr);
    for (const Case& c : cases) {
      EXPECT_EQ(bsp.Inside(c.p), orientation > 0 ? c.inside : !c.inside) << c.p.x << " " << c.p.y << " " << orientation;
      EXPECT_EQ(bsp.Outside(c.p), !bsp.Inside(c.p));
    }
    // A face centre lies on its plane: in front, so not inside.
    EXPECT_FALSE(bsp.Inside(CVector{1, 0, 0}));
    bsp.Free();
  }
  o.Free();
}

TEST(VolumeBSP, ExcludedFacesAndEmptyObjects) {
  CObject3D o;
  o.Cube(2, 2, 2);
  o.Faces[0].tag = 7;               // tagged on entry: left out
  o.Faces[1].Norm = CVector{0.3f, 0, 0};  // short normal: left out
  CBSPVolumic bsp;
  bsp.Build(&o, 1.0f, 1.0f);
  EXPECT_EQ(o.Faces[0].tag, 7);
  EXPECT_EQ(o.Faces[1].tag, -1);
  int next = 1;
  for (int i = 2; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, next++) << i;
  EXPECT_EQ(CountNodes(bsp.Root, BSP_SPLIT) > 0, true);
  bsp.Free();
  o.Free();

  CObject3D empty;
  CBSPVolumic none;
  none.Build(&empty, 1.0f, 1.0f);
  EXPECT_EQ(none.Root, nullptr);
  EXPECT_FALSE(none.Inside(CVector{0, 0, 0}));
  EXPECT_FALSE(none.Outside(CVector{0, 0, 0}));
  EXPECT_FALSE(none.ShortFaceInside(none.Root, nullptr));
  // Only degenerate triangles: nothing enters the tree.
  CObject3D flat;
  OneTriangle(&flat);
  flat.Vertices[2].Stok.Init(2, 0, 0);  // collinear corners
  none.Build(&flat, 1.0f, 1.0f);
  EXPECT_EQ(none.Root, nullptr);
  flat.Free();
}

TEST(VolumeBSP, FaceInsideUsesTheBiasedThreshold) {
  CObject3D box, probe;
  box.Cube(2, 2, 2);
  CBSPVolumic bsp;
  bsp.Build(&box, 1.0f, 1.0f);
  // A face lying in the box's top plane: behind it with bias +1, in front with -1.
  probe.Init(3, 1);
  probe.Vertices[0].Stok.Init(-0.5f, 1, -0.5f);
  probe.Vertices[1].Stok.Init(0.5f, 1, -0.5f);
  probe.Vertices[2].Stok.Init(0, 1, 0.5f);
  probe.Faces[0].Init(0, 1, 2);
  probe.Faces[0].InitNorm(0, 1, 0);
  probe.SetFaces();
  probe.Calculate();
  EXPECT_TRUE(bsp.FaceInside(bsp.Root, &probe.Faces[0], 1.0f));
  EXPECT_FALSE(bsp.FaceInside(bsp.Root, &probe.Faces[0], -1.0f));
  bsp.Free();
  box.Free();
  probe.Free();
}

// Triangle A (lone, in front at z = 1), B and C behind at z = -h: the crossings
// lie at t = 1 / (1 + h) along A->B and A->C.
TEST(VolumeBSP, CutterNearCornerRules) {
  struct Case {
    float zB, zC;
    int front, back;
  } cases[] = {
      {-1.0f, -1.0f, 1, 2},      // plain split: A's piece in front, two behind
      {-2000.0f, -2000.0f, 0, 1},  // both crossings within SMALLF2 of A: whole to B and C's side
      {-2000.0f, -1e-7f, 0, 1},  // one near A, the other near C: whole to B and C's side
      {-1e-7f, -1e-7f, 1, 0},    // both near the far ends: whole to A's side
      {1.0f, 1.0f, 1, 0},        // all in front
  };
  for (const Case& c : cases) {
    CTriangle t{{{0, 0, 1}, {1, 0, c.zB}, {0, 1, c.zC}}};
    CList<CTriangle> front, back;
    DecoupeTRIANGLE(1.0f, &t, 0, 0, 1, 0, &front, &back);
    EXPECT_EQ(front.Count(), c.front) << c.zB << " " << c.zC;
    EXPECT_EQ(back.Count(), c.back) << c.zB << " " << c.zC;
  }
  // The pieces of a split cover the triangle and keep its winding.
  CTriangle t{{{0, 0, 1}, {2, 0, -1}, {0, 2, -1}}};
  CList<CTriangle> front, back;
  DecoupeTRIANGLE(1.0f, &t, 0, 0, 1, 0, &front, &back);
  auto area = [](const CTriangle& tr) {
    CVector n;
    n.cross(tr.p[1] - tr.p[0], tr.p[2] - tr.p[0]);
    return n;
  };
  CVector total = area(t), sum{0, 0, 0};
  for (CElement<CTriangle>* e = front.First; e; e = e->next) sum += area(e->data);
  for (CElement<CTriangle>* e = back.First; e; e = e->next) sum += area(e->data);
  EXPECT_NEAR(sum.x, total.x, 1e-5);
  EXPECT_NEAR(sum.y, total.y, 1e-5);
  EXPECT_NEAR(sum.z, total.z, 1e-5);
  EXPECT_FLOAT_EQ(front.First->data.p[1].z, 0.0f);  // M1 on the plane
}

TEST(VolumeBSP, PlaneListStoresOppositePlanesOnce) {
  // Root z = 0, its back child the same plane facing the other way, then a second plane.
  CBSPNode* leaf[4];
  for (CBSPNode*& l : leaf) l = new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, BSP_OUTSIDE};
  CBSPNode* other = new CBSPNode{leaf[2], leaf[3], 1, 0, 0, -2, BSP_SPLIT};
  CBSPNode* flipped = new CBSPNode{other, leaf[1], 0, 0, -1, 0, BSP_SPLIT};
  CBSPNode* root = new CBSPNode{leaf[0], flipped, 0, 0, 2, 0, BSP_SPLIT};  // normalised when stored
  CBSPVolumic bsp;
  bsp.Root = root;
  bsp.ListePlans(bsp.Root);
  ASSERT_EQ(bsp.Plans.Count(), 2);  // pre-order, front first: the root's plane, then the other
  EXPECT_FLOAT_EQ(bsp.Plans[0]->c, 1.0f);
  EXPECT_FLOAT_EQ(bsp.Plans[1]->a, 1.0f);
  EXPECT_FLOAT_EQ(bsp.Plans[1]->d, -2.0f);
  bsp.Free();
  EXPECT_EQ(bsp.Plans.Count(), 0);
  EXPECT_EQ(bsp.Root, nullptr);
}

}  // namespace

// Inside answers against CGAL's Side_of_triangle_mesh on the same seeded
// inputs (tests/fixtures/booleans, made by velmora_boolean_fixtures).
namespace {

TEST(VolumeBSP, InsideAgreesWithCgalReference) {
  struct Case {
    const char* file;
    void (*make)(CObject3D*);
    uint32_t seed;
    float orientation;  // the torus' normals point into the tube
  } cases[] = {{"booleans/torus_side.txt", BooleanTorus, 101, -1.0f},
               {"booleans/noisy_sphere_side.txt", BooleanNoisySphere, 202, 1.0f}};
  for (const Case& c : cases) {
    SideTable side;
    ASSERT_TRUE(ReadSideTable(c.file, &side)) << c.file;
    const std::string& answers = side.answers;
    const unsigned checksum = side.checksum;
    const size_t count = answers.size();

    CObject3D o;
    c.make(&o);
    std::vector<CVector> points = BooleanPoints(c.seed, int(count), CVector{-1.6f, -1.6f, -1.6f}, CVector{1.6f, 1.6f, 1.6f});
    ASSERT_EQ(BooleanChecksum(&o, points), checksum) << c.file << ": the inputs changed since the table was made";
    CBSPVolumic bsp;
    bsp.Build(&o, c.orientation, 1.0f);
    int compared = 0, wrong = 0;
    for (size_t i = 0; i < count; ++i) {
      if (answers[i] == 'b') continue;
      compared++;
      if (bsp.Inside(points[i]) != (answers[i] == 'i')) wrong++;
    }
    EXPECT_EQ(wrong, 0) << c.file;
    EXPECT_GT(compared, 9900);
    bsp.Free();
    o.Free();
  }
}

}  // namespace
