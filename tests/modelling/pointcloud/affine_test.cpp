// The affine alignment: a pure translation, the vertical flag, a vertex left
// without a partner, no pair at all, and the overlap-weighted variant.
#include "modelling/pointcloud/affine.h"

#include <gtest/gtest.h>
#include <math.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scan_patch.h"

namespace {

void ExpectTranslation(const CMatrix& X, CVector t, float tol) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(X.m[4 * r + c], r == c ? 1.0f : 0.0f, 1e-5f);
  EXPECT_NEAR(X.m[12], t.x, tol);
  EXPECT_NEAR(X.m[13], t.y, tol);
  EXPECT_NEAR(X.m[14], t.z, tol);
}

TEST(PointCloudAffine, AShiftedCopyGivesItsOffset) {
  struct Case {
    int vertical;
    CVector expected;
  };
  const Case cases[] = {{0, {0.1f, 0.15f, 0.05f}}, {1, {0.1f, 0, 0.05f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertical);
    Obj a, b;
    ScanPatch(a, 8, 0.5f);
    ScanPatch(b, 8, 0.5f);
    b.Coo.Init(0.1f, 0.15f, 0.05f);
    CMatrix X;
    AffineTransformPointCloudBasic(X, &a, &b, c.vertical);
    ExpectTranslation(X, c.expected, 1e-5f);
  }
}

TEST(PointCloudAffine, UnpairedVerticesWeighNothing) {
  Obj a, b;
  a.Init(3, 0);
  b.Init(2, 0);
  for (int i = 0; i < 3; ++i) a.Vertices[i].Stok.Init((float)i, 0, 0);
  for (int i = 0; i < 2; ++i) b.Vertices[i].Stok.Init((float)i + 0.25f, 0, 0);
  CMatrix X;
  AffineTransformPointCloudBasic(X, &a, &b, 0);
  EXPECT_EQ(a.Vertices[2].coef, 0.0f);  // both candidates taken
  EXPECT_EQ(a.Vertices[2].Stok0.x, 0.0f);
  ExpectTranslation(X, {0.25f, 0, 0}, 1e-5f);
  // No partner at all: the identity.
  Obj none;
  none.Init(0, 0);
  AffineTransformPointCloudBasic(X, &a, &none, 0);
  ExpectTranslation(X, {0, 0, 0}, 0);
}

TEST(PointCloudAffine, PlacementAndVertexMoves) {
  Obj a, b;
  ScanPatch(a, 8, 0.5f);
  ScanPatch(b, 10, 0.5f);
  b.Coo.Init(0.1f, 0, 0.1f);
  const CVector p = MakeAffineTransformFit(&a, &b);
  EXPECT_TRUE(isfinite(p.x) && isfinite(p.y) && isfinite(p.z));
  EXPECT_EQ(p.x, a.Coo.x);
  Obj c, d;
  ScanPatch(c, 8, 0.5f);
  ScanPatch(d, 10, 0.5f);
  const CMatrix X = AffineTransformPointCloud(&c, &d, 1);
  for (float e : X.m) EXPECT_TRUE(isfinite(e));
  for (int f = 0; f < c.nFaces; ++f) EXPECT_TRUE(c.Faces[f].flags == 0 || c.Faces[f].flags == 1);
  MakeAffineTransformFitRotateUp(&c, &d);
  for (int i = 0; i < c.nVertices; ++i) EXPECT_TRUE(isfinite(c.Vertices[i].Stok.x));
}

}  // namespace
