// The object fits over meshes: a copy fitted onto its original, a moved patch
// brought back, densified copies, samples from face vertices only, the empty
// selection, the held direction, the vertex and vector fits, the normals, and a
// fit that cannot be made leaving A where it was.
#include "modelling/pointcloud/objectfits.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scan_patch.h"

namespace {

void ExpectClose(const CVector& a, const CVector& b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(PointCloudObjectFits, ACopyTakesThePlacementOfItsOriginal) {
  Obj a, b;
  ScanPatch(a, 12, 0.5f);
  ScanPatch(b, 12, 0.5f);
  a.Coo.Init(3, 1, 2);
  a.Rot.Init(10, 20, 30);
  b.Coo.Init(1, 2, 3);
  b.Rot.Init(0, 30, 0);
  ASSERT_TRUE(ICP_FIT(&a, &b));
  ExpectClose(a.Coo, b.Coo, 1e-3f, "position");
  float x, y, z;
  PlacementOf(&b).EulersDegrees(&x, &y, &z);
  ExpectClose(a.Rot, CVector{x, y, z}, 0.05f, "angles");
}

TEST(PointCloudObjectFits, EachFitBringsAMovedPatchBack) {
  struct Case {
    const char* name;
    bool rigid, selected;
    CVector rot, shift;
  };
  const Case cases[] = {
      {"ICP_FIT", true, false, {0, 4, 0}, {0.12f, 0.05f, -0.08f}},
      {"ICP_FIT_SEL", true, true, {2, 0, 0}, {0.1f, 0, 0.1f}},
      {"ICP_FIT2", false, false, {0, 0, 0}, {0.15f, -0.05f, 0.1f}},
      {"ICP_FIT2_SEL", false, true, {0, 0, 0}, {-0.1f, 0.05f, 0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj a, b;
    const CMatrix moved = Move(c.rot, c.shift);
    ScanPatch(a, 16, 0.4f, &moved);
    ScanPatch(b, 16, 0.4f);
    b.Coo.Init(2, 0, 1);
    for (int f = 0; f < a.nFaces; ++f) a.Faces[f].tag2 = b.Faces[f].tag2 = f % 3 != 0;
    ASSERT_GT(WorstGap(a, b), 0.1f);
    const bool ok = c.rigid ? (c.selected ? ICP_FIT_SEL(&a, &b) : ICP_FIT(&a, &b))
                            : (c.selected ? ICP_FIT2_SEL(&a, &b, 0, 0, 0) : ICP_FIT2(&a, &b, 0, 0, 0));
    ASSERT_TRUE(ok);
    EXPECT_LT(WorstGap(a, b), 0.02f);
    if (!c.rigid) ExpectClose(a.Rot, CVector{0, 0, 0}, 0, "a translation keeps the rotation");
  }
}

TEST(PointCloudObjectFits, SmallObjectsAreSubdividedFirst) {
  struct Case {
    int own, other, level;
  };
  const Case cases[] = {{100, 1000, 2}, {124, 1000, 2}, {125, 1000, 1}, {200, 1000, 1}, {250, 1000, 0}, {300, 1000, 0}};
  for (const Case& c : cases) EXPECT_EQ(DensifyLevel(c.own, c.other), c.level) << c.own;
}

TEST(PointCloudObjectFits, OnlyFaceVerticesAreSampled) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {9, 9, 9}, {1, 0, 1}}, {{0, 2, 1}, {1, 2, 4}});
  o.Faces[1].tag2 = 1;
  float out[15];
  MarkFaceVertices(&o, false);
  EXPECT_EQ(SampleMarked(&o, out, false), 4);
  for (int i = 0; i < 4; ++i) EXPECT_NE(out[3 * i], 9.0f);
  MarkFaceVertices(&o, true);
  EXPECT_EQ(SampleMarked(&o, out, false), 3);
}

TEST(PointCloudObjectFits, AnEmptySelectionTakesBsPlacement) {
  Obj a, b;
  ScanPatch(a, 8, 0.5f);
  ScanPatch(b, 8, 0.5f);
  a.Coo.Init(5, 5, 5);
  b.Coo.Init(1, 2, 3);
  b.Rot.Init(0, 90, 0);
  ASSERT_TRUE(ICP_FIT_SEL(&a, &b));
  ExpectClose(a.Coo, b.Coo, 1e-4f, "position");
  float x, y, z;
  PlacementOf(&b).EulersDegrees(&x, &y, &z);
  ExpectClose(a.Rot, CVector{x, y, z}, 1e-3f, "angles");
}

TEST(PointCloudObjectFits, TheTranslationStaysNearTheDirection) {
  Obj a, b;
  const CMatrix moved = Move({0, 0, 0}, {0.3f, 0.1f, 0});
  ScanPatch(a, 16, 0.4f, &moved);
  ScanPatch(b, 16, 0.4f);
  ASSERT_TRUE(ICP_FIT2(&a, &b, 0, 1, 0));
  const float len = a.Coo.Norme();
  ASSERT_GT(len, 1e-3f);
  EXPECT_GE(fabsf(a.Coo.y) / len, 0.88f);
}

TEST(PointCloudObjectFits, TheVertexFitNeedsBothSelections) {
  Obj a, b;
  ScanPatch(a, 6, 0.5f);
  ScanPatch(b, 6, 0.5f);
  a.Calculate();
  b.Calculate();
  for (int i = 0; i < a.nVertices; ++i) a.Vertices[i].tag2 = 1, b.Vertices[i].tag2 = 0;
  const CMatrix F = ICP_FIT_VERTICESSEL(&a, &b);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(F.m[i], i % 5 == 0 ? 1.0f : 0.0f);
  // Both selected, b placed 0.1 along x: the fit is that move.
  b.Coo.Init(0.1f, 0, 0);
  b.Calculate();
  for (int i = 0; i < b.nVertices; ++i) b.Vertices[i].tag2 = 1;
  const CMatrix G = ICP_FIT_VERTICESSEL(&a, &b);
  ExpectClose(G.getTranslation(), CVector{0.1f, 0, 0}, 1e-4f, "translation");
}

TEST(PointCloudObjectFits, VectorFits) {
  std::vector<CVector> a, b;
  const CMatrix turn = Move({0, 0, 10}, {0.2f, -0.1f, 0.05f});
  for (int i = 0; i < 40; ++i) {
    const CVector p{(float)(i % 7), (float)(i % 5) * 0.7f, (float)(i % 3) * 1.3f};
    a.push_back(p);
    b.push_back(p * turn);
  }
  const CMatrix full = ICP_FIT_VECTORS(a.data(), 40, b.data(), 40, -1);
  for (int i = 0; i < 40; ++i) ExpectClose(a[i] * full, b[i], 1e-3f, "rigid");
  const CMatrix shift = ICP_FIT_VECTORS(a.data(), 40, b.data(), 40, 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(shift.m[i], i % 5 == 0 ? 1.0f : 0.0f);
  EXPECT_EQ(ICP_FIT_VECTORS(a.data(), 0, b.data(), 40, -1).m[12], 0.0f);
  // In the image plane of an identity view: the step (0.2, 0.1, 0) scaled by 0.1.
  std::vector<CVector> c;
  for (const CVector& p : a) c.push_back(p + CVector{0.2f, 0.1f, 0});
  CMatrix view;
  view.Id();
  const CMatrix step = ICP_FIT_VECTORS_VIEW(a.data(), 40, c.data(), 40, 0.1f, view);
  ExpectClose(step.getTranslation(), CVector{0.02f, 0.01f, 0}, 1e-4f, "view step");
}

TEST(PointCloudObjectFits, NormalsGoWhereAsked) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(6, p, t);
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Norm.Init(7, 7, 7), o.Vertices[i].NormCalc.Init(7, 7, 7);
  ICP_COMPUTE_NORMALS(&o, 1);
  for (int i = 0; i < o.nVertices; ++i) {
    EXPECT_NEAR(fabsf(o.Vertices[i].NormCalc.y), 1.0f, 1e-5f);
    EXPECT_EQ(o.Vertices[i].Norm.x, 7.0f);
  }
  ICP_COMPUTE_NORMALS(&o, 0);
  EXPECT_NEAR(fabsf(o.Vertices[0].Norm.y), 1.0f, 1e-5f);
  Calc(&o);
  EXPECT_EQ(o.Vertices[3].tag, 0);
  EXPECT_EQ(o.Vertices[3].tag2, 1);
}

TEST(PointCloudObjectFits, AFitThatCannotBeMadeLeavesAWhereItWas) {
  // A's points lie so far from B's that no squared distance is a float: no
  // nearest point, a failed fit.
  Obj a, b;
  const CMatrix far = Move({0, 0, 0}, {3e19f, 0, 0});
  ScanPatch(a, 6, 0.5f, &far);
  ScanPatch(b, 6, 0.5f);
  a.Coo.Init(4, 5, 6);
  a.Rot.Init(1, 2, 3);
  EXPECT_FALSE(ICP_FIT(&a, &b));
  EXPECT_FALSE(ICP_FIT2(&a, &b, 0, 0, 0));
  ExpectClose(a.Coo, CVector{4, 5, 6}, 0, "position");
  ExpectClose(a.Rot, CVector{1, 2, 3}, 0, "rotation");
  ExpectClose(ICP_FIT_TRANSLATE(&a, &b), CVector{4, 5, 6}, 0, "the translation fit reports where A is");
}

}  // namespace
