// Placement of mesh objects: world copies, baking into geometry and key frames,
// vertex mean, visibility sphere, in-place scaling and rotation, the box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

void ExpectNear(const CVector& got, V3 want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// One triangle per three points; every vertex and face normal (0, 0, 1).
void Fill(CObject3D* o, const std::vector<V3>& points, int keys = 0) {
  const int n = (int)points.size();
  o->Init(n, n / 3);
  for (int i = 0; i < n; ++i) {
    o->Vertices[i].Stok.Init(points[i].x, points[i].y, points[i].z);
    o->Vertices[i].Norm.Init(0, 0, 1);
  }
  for (int f = 0; f < n / 3; ++f) {
    o->Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
    o->Faces[f].InitNorm(0, 0, 1);
  }
  o->SetFaces();
  o->nKeys = keys;
  for (int k = 0; k < keys; ++k) {
    o->Keys[k] = new CShortVertex[n];
    for (int i = 0; i < n; ++i) {
      o->Keys[k][i].Stok = o->Vertices[i].Stok + CVector{(float)k, 0, 0};
      o->Keys[k][i].Norm.Init(0, 0, 1);
    }
  }
}

TEST(MeshPlacement, CalculateRotatesFirstThenMoves) {
  const struct {
    V3 coo, rot, p, calc;
    const char* name;
  } cases[] = {
      {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}, {5, 7, 9}, "move only"},
      {{0, 0, 0}, {90, 0, 0}, {1, 2, 3}, {1, 3, -2}, "about x"},
      {{0, 0, 0}, {0, 90, 0}, {1, 2, 3}, {-3, 2, 1}, "about y"},
      {{0, 0, 0}, {0, 0, 90}, {1, 2, 3}, {2, -1, 3}, "about z"},
      {{0, 0, 0}, {90, 90, 0}, {1, 2, 3}, {2, 3, 1}, "x acts before y"},
      {{1, 2, 3}, {90, 0, 0}, {-1, 2, 3}, {0, 5, 1}, "rotation before translation"},
  };
  for (const auto& c : cases) {
    HeapObj o;
    Fill(o.o, {c.p, {0, 0, 0}, {0, 1, 0}});
    o->Vertices[0].Norm.Init(c.p.x, c.p.y, c.p.z);
    o->Faces[0].InitNorm(c.p.x, c.p.y, c.p.z);
    o->Coo.Init(c.coo.x, c.coo.y, c.coo.z);
    o->Rot.Init(c.rot.x, c.rot.y, c.rot.z);
    o->Modified = 0;
    o->Calculate();
    ExpectNear(o->Vertices[0].Calc, c.calc, 1e-5f, c.name);
    // Normals turn with the rotation but do not move.
    const V3 turned = {c.calc.x - c.coo.x, c.calc.y - c.coo.y, c.calc.z - c.coo.z};
    ExpectNear(o->Vertices[0].NormCalc, turned, 1e-5f, c.name);
    ExpectNear(o->Faces[0].NormCalc, turned, 1e-5f, c.name);
    // The local geometry, the flag and the object matrix stay as they were.
    ExpectEq(o->Vertices[0].Stok, c.p, c.name);
    ExpectEq(o->Vertices[0].Norm, c.p, c.name);
    EXPECT_EQ(o->Modified, 0) << c.name;
    EXPECT_EQ(o->M.m[12], 0.0f) << c.name;
  }
}

TEST(MeshPlacement, CalculateWithMatricesIgnoresNormalTranslation) {
  HeapObj o;
  Fill(o.o, {{1, 2, 3}, {0, 0, 0}, {0, 1, 0}});
  CMatrix M, R;
  M.Id();
  M.Scaling(2, 2, 2);
  M.Translation(10, 0, 0);
  R.Id();
  R.RotationDegre(0, 0, 90);
  R.Translation(100, 100, 100);
  o->Calculate(&M, &R);
  ExpectEq(o->Vertices[0].Calc, {12, 4, 6}, "position by M");
  ExpectNear(o->Vertices[0].NormCalc, {0, 0, 1}, 1e-6f, "vertex normal by R alone");
  o->Faces[0].InitNorm(1, 0, 0);
  o->Calculate(&M, &R);
  ExpectNear(o->Faces[0].NormCalc, {0, -1, 0}, 1e-6f, "face normal by R alone");
  o->Calculate(nullptr, &R);  // refused, nothing read
}

TEST(MeshPlacement, ApplyBakesIntoVerticesKeysAndFaces) {
  HeapObj o;
  Fill(o.o, {{1, 2, 3}, {0, 0, 0}, {0, 1, 0}}, 2);
  o->Vertices[0].Calc.Init(7, 7, 7);
  o->Coo.Init(5, 5, 5);
  o->Modified = 0;
  CMatrix M, R;
  M.Id();
  M.Scaling(2, 2, 2);
  M.Translation(1, 0, 0);
  R.Id();
  R.Scaling(2, 2, 2);
  o->Apply(M, R);
  ExpectEq(o->Vertices[0].Stok, {3, 4, 6}, "vertex");
  ExpectEq(o->Keys[0][0].Stok, {3, 4, 6}, "key 0");
  ExpectEq(o->Keys[1][0].Stok, {5, 4, 6}, "key 1");
  // A scaling matrix doubles every normal it transforms: no renormalising.
  ExpectEq(o->Vertices[2].Norm, {0, 0, 2}, "vertex normal");
  ExpectEq(o->Keys[1][2].Norm, {0, 0, 2}, "key normal");
  ExpectEq(o->Faces[0].Norm, {0, 0, 2}, "face normal");
  ExpectEq(o->Vertices[0].Calc, {7, 7, 7}, "world copy untouched");
  ExpectEq(o->Coo, {5, 5, 5}, "placement untouched");
  EXPECT_EQ(o->Modified, 1);
}

TEST(MeshPlacement, SetBakesOwnPlacementEachTime) {
  HeapObj o;
  Fill(o.o, {{-1, 2, 3}, {0, 0, 0}, {0, 1, 0}}, 1);
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(90, 0, 0);
  o->Set();
  ExpectNear(o->Vertices[0].Stok, {0, 5, 1}, 1e-5f, "vertex");
  ExpectNear(o->Keys[0][0].Stok, {0, 5, 1}, 1e-5f, "key");
  // Normals turn but do not move.
  ExpectNear(o->Vertices[0].Norm, {0, 1, 0}, 1e-6f, "vertex normal");
  ExpectNear(o->Keys[0][0].Norm, {0, 1, 0}, 1e-6f, "key normal");
  ExpectNear(o->Faces[0].Norm, {0, 1, 0}, 1e-6f, "face normal");
  ExpectEq(o->Coo, {1, 2, 3}, "position kept");
  ExpectEq(o->Rot, {90, 0, 0}, "rotation kept");
  o->Set();  // applied again
  ExpectNear(o->Vertices[0].Stok, {1, 3, -2}, 1e-5f, "second bake");
}

TEST(MeshPlacement, SetStopsOnlyOnNanPosition) {
  HeapObj o;
  Fill(o.o, {{1, 2, 3}, {0, 0, 0}, {0, 1, 0}}, 1);
  o->Coo.Init(0, std::nanf(""), 0);
  o->Rot.Init(0, 90, 0);
  o->Modified = 0;
  o->Set();
  EXPECT_EQ(o->Modified, 1);
  ExpectEq(o->Vertices[0].Stok, {1, 2, 3}, "vertex");
  ExpectEq(o->Keys[0][0].Stok, {1, 2, 3}, "key");
  ExpectEq(o->Faces[0].Norm, {0, 0, 1}, "face normal");

  const float inf = std::numeric_limits<float>::infinity();
  o->Coo.Init(inf, 0, 0);
  o->Rot.Init(0, 0, 0);
  o->Set();
  EXPECT_EQ(o->Vertices[0].Stok.x, inf);
  EXPECT_EQ(o->Vertices[0].Stok.y, 2.0f);
}

TEST(MeshPlacement, EmptyObjectGivesDefinedResults) {
  HeapObj o;
  o->Init(0, 0);
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(10, 20, 30);
  o->Calculate();
  CMatrix M;
  M.Id();
  o->Modified = 0;
  o->Apply(M, M);
  EXPECT_EQ(o->Modified, 1);
  o->Modified = 0;
  o->Set();
  EXPECT_EQ(o->Modified, 1);
  o->Scaling(2);
  o->Rotation(0, 90, 0);
  // The mean of no vertices is the origin, not a division by zero.
  ExpectEq(o->Center(), {0, 0, 0}, "centre");
  o->OptimizedOcc();
  ExpectEq(o->OccCenter, {0, 0, 0}, "visibility centre");
  EXPECT_EQ(o->OccRadius, 0.0f);
}

TEST(MeshPlacement, CenterAndVisibilitySphere) {
  HeapObj o;
  Fill(o.o, {{0, 0, 0}, {4, 0, 0}, {0, 0, 8}, {4, 6, 8}, {0, 6, 8}, {4, 6, 0}});
  ExpectNear(o->Center(), {2, 3, 4}, 1e-6f, "mean");
  o->OptimizedOcc();
  ExpectNear(o->OccCenter, {2, 3, 4}, 1e-6f, "sphere centre");
  EXPECT_NEAR(o->OccRadius, std::sqrt(29.0f), 1e-5f);

  // Every vertex at the centre: a radius of 0, not a tiny root.
  HeapObj p;
  Fill(p.o, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  p->OptimizedOcc();
  EXPECT_EQ(p->OccRadius, 0.0f);
}

TEST(MeshPlacement, ScalingAndRotationEditPositionsOnly) {
  HeapObj o;
  Fill(o.o, {{1, 2, 3}, {0, 0, 0}, {0, 1, 0}}, 1);
  o->Modified = 0;
  o->Scaling(-1, 2, 0.5f);
  ExpectEq(o->Vertices[0].Stok, {-1, 4, 1.5f}, "per-axis scaling");
  o->Scaling(2);
  ExpectEq(o->Vertices[0].Stok, {-2, 8, 3}, "uniform scaling");
  // Mirroring keeps winding and normals, and no edit touches keys or the flag.
  EXPECT_EQ(o->Faces[0].v1, 1);
  ExpectEq(o->Faces[0].Norm, {0, 0, 1}, "face normal");
  ExpectEq(o->Keys[0][0].Stok, {1, 2, 3}, "key");
  EXPECT_EQ(o->Modified, 0);

  HeapObj r;
  Fill(r.o, {{1, 2, 3}, {0, 0, 0}, {0, 1, 0}});
  r->Rotation(0, 0, 0);
  ExpectEq(r->Vertices[0].Stok, {1, 2, 3}, "no angle");
  r->Rotation(90, 90, 0);
  ExpectNear(r->Vertices[0].Stok, {2, 3, 1}, 1e-5f, "same order as the placement");
  ExpectEq(r->Vertices[0].Norm, {0, 0, 1}, "normal not turned");
  r->Rotation(0, 33, 0);
  r->Rotation(0, -33, 0);
  ExpectNear(r->Vertices[0].Stok, {2, 3, 1}, 1e-5f, "turned there and back");
}

TEST(MeshPlacement, BoxOfStoredPositions) {
  float big = 10000000.0f;
  CVector mn, mx;
  HeapObj e;
  e->Init(0, 0);
  Box(e.o, mn, mx);
  ExpectEq(mn, {big, big, big}, "empty minimum");
  ExpectEq(mx, {-big, -big, -big}, "empty maximum");
  Box(nullptr, mn, mx);
  ExpectEq(mn, {big, big, big}, "no object");

  HeapObj one;
  Fill(one.o, {{1, -2, 3}});
  Box(one.o, mn, mx);
  ExpectEq(mn, {1, -2, 3}, "single minimum");
  ExpectEq(mx, {1, -2, 3}, "single maximum");

  HeapObj o;
  Fill(o.o, {{1, -2, 3}, {-4, 5, 0}, {2, 0, -6}});
  o->Coo.Init(100, 100, 100);
  o->Calculate();
  Box(o.o, mn, mx);
  ExpectEq(mn, {-4, -2, -6}, "minimum of local positions");
  ExpectEq(mx, {2, 5, 3}, "maximum of local positions");
}

TEST(MeshPlacement, EulersReproduceTheRotation) {
  const V3 angles[] = {{30, -20, 45}, {0, 0, 0}, {-120, 10, 170}};
  for (const V3& a : angles) {
    CMatrix m;
    m.Id();
    m.RotationDegre(a.x, a.y, a.z);
    m.Translation(9, 9, 9);
    HeapObj o;
    Fill(o.o, {{1, 2, 3}, {0, 0, 0}, {0, 1, 0}});
    ConvertMatrixToEulers(m, o.o);
    ExpectEq(o->Coo, {0, 0, 0}, "position not changed");
    o->Calculate();
    const CVector want = CVector{1, 2, 3} * m.Transform();
    ExpectNear(o->Vertices[0].Calc, {want.x, want.y, want.z}, 1e-4f, "same rotation");
  }
  CMatrix m;
  m.Id();
  ConvertMatrixToEulers(m, nullptr);
}

}  // namespace
