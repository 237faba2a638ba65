// Plane fitting through chosen vertices, levelling on the fitted plane, the
// square laid on it, and the Jacobi iteration's pass counts.
#include "modelling/deform/planefit.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "foundation/jacobi.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace planefit_test {

// A side x side grid in local x-y (x, y from x0, y0 by step) lifted onto
// z = a·x + b·y + e.
void TiltedGrid(CObject3D& o, int side, float a, float b, float e, float x0 = 0, float y0 = 0, float step = 1) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t, step);
  for (CVector& q : p) {
    const float x = x0 + q.x, y = y0 + q.z;
    q = CVector{x, y, a * x + b * y + e};
  }
  Build(o, p, t);
}

// The world direction of a local one under the object's rotation.
CVector Turned(const CObject3D& o, const CVector& v) {
  CMatrix R;
  R.Id();
  R.RotationDegre(o.Rot);
  return v * R;
}

void ExpectNear(const CVector& got, const CVector& want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}


// The coefficients come back, and the levelled object's vertices all sit at one
// world height: n is carried onto the y axis.
TEST(PlaneFit, FitsAndLevels) {
  struct Case {
    const char* name;
    float a, b, e, x0, y0;
  } cases[] = {
      {"grid in local x-y", 0, 0, 0, 0, 0},
      {"tilted", 0.5f, -0.25f, 3, 0, 0},
      {"steep", 4, 2, -1, -2, -2},
      {"far from the origin", 0.3f, 0.1f, 2, 1000, -500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    TiltedGrid(o, 4, c.a, c.b, c.e, c.x0, c.y0);
    FittedPlane fit;
    ASSERT_TRUE(FitObjectPlane(&o, &fit));
    EXPECT_NEAR(fit.a, c.a, 1e-4f);
    EXPECT_NEAR(fit.b, c.b, 1e-4f);
    EXPECT_NEAR(fit.e, c.e, 1e-5f * (1 + fabsf(c.x0) + fabsf(c.y0)) * 1e3f);
    CVector n{c.a, c.b, -1};
    n.Normalise();
    ExpectNear(fit.n, n, 1e-5f, "normal");

    ASSERT_TRUE(OrientationPlane(&o));
    EXPECT_EQ(o.Modified, 1);
    ExpectNear(Turned(o, fit.n), CVector{0, 1, 0}, 1e-5f, "n goes up");
    o.Calculate();
    const float h = o.Vertices[0].Calc.y;
    for (int i = 1; i < o.nVertices; ++i) EXPECT_NEAR(o.Vertices[i].Calc.y, h, 2e-3f) << "vertex " << i;
  }
}

TEST(PlaneFit, GridInLocalXYGivesMinusZ) {
  Obj o;
  TiltedGrid(o, 3, 0, 0, 0);
  FittedPlane fit;
  ASSERT_TRUE(FitObjectPlane(&o, &fit));
  EXPECT_EQ(fit.a, 0.0f);
  EXPECT_EQ(fit.b, 0.0f);
  ExpectEq(fit.n, {0, 0, -1}, "n");
}

// The rotation is set, not added to: a previous one is overwritten, and a
// second run gives the same angles; vertices keep their local positions.
TEST(PlaneFit, OverwritesTheRotation) {
  Obj o;
  TiltedGrid(o, 3, 0.5f, 0.2f, 1);
  std::vector<CVector> before;
  for (int i = 0; i < o.nVertices; ++i) before.push_back(o.Vertices[i].Stok);
  ASSERT_TRUE(OrientationPlane(&o));
  const CVector first = o.Rot;
  ASSERT_TRUE(OrientationPlane(&o));
  ExpectEq(o.Rot, {first.x, first.y, first.z}, "second run");
  o.Rot = CVector{10, 20, 30};
  ASSERT_TRUE(OrientationPlane(&o));
  ExpectEq(o.Rot, {first.x, first.y, first.z}, "over another rotation");
  ASSERT_EQ(o.nVertices, (int)before.size());
  for (int i = 0; i < o.nVertices; ++i)
    ExpectEq(o.Vertices[i].Stok, {before[i].x, before[i].y, before[i].z}, "local position");
}

// Vertices 0..8 lie on z = 0 over x, y in 0..2; vertices 9..11 far off it,
// joined to the grid by face 8 (9, 10, 11) and face 9 (0, 1, 9).
void SelectionObject(CObject3D& o) {
  std::vector<CVector> p;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) p.push_back({(float)x, (float)y, 0});
  p.push_back({0, 0, 5});
  p.push_back({3, 1, 9});
  p.push_back({1, 3, -7});
  std::vector<Tri> t = {{0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}, {3, 4, 6}, {4, 7, 6}, {4, 5, 7}, {5, 8, 7},
                        {9, 10, 11}, {0, 1, 9}};
  Build(o, p, t);
}

// Which vertices take part: a vertex selection beats a face selection; with
// neither the whole object is fitted and every face gets tag 1.
TEST(PlaneFit, SelectionDecidesTheVertices) {
  struct Case {
    const char* name;
    std::vector<int> vertices, faces;  // selected
    std::vector<int> fitted;           // vertices with a tag afterwards
    std::vector<int> taggedFaces;
  } cases[] = {
      {"vertex selection", {0, 2, 6, 8}, {}, {0, 2, 6, 8}, {0, 2, 3, 4, 5, 7, 9}},
      {"vertex beats face", {0, 2, 6, 8}, {8}, {0, 2, 6, 8}, {0, 2, 3, 4, 5, 7, 9}},
      {"face selection", {}, {0, 1, 6, 7}, {0, 1, 3, 4, 5, 7, 8}, {0, 1, 6, 7}},
      {"neither", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    SelectionObject(o);
    for (int v : c.vertices) o.Vertices[v].tag2 = 1;
    for (int f : c.faces) o.Faces[f].tag2 = 1;
    FittedPlane fit;
    const bool solved = FitObjectPlane(&o, &fit);
    for (int i = 0; i < o.nVertices; ++i) {
      bool want = false;
      for (int v : c.fitted) want |= v == i;
      EXPECT_EQ(o.Vertices[i].tag != 0, want) << "vertex " << i;
    }
    for (int i = 0; i < o.nFaces; ++i) {
      bool want = false;
      for (int f : c.taggedFaces) want |= f == i;
      EXPECT_EQ(o.Faces[i].tag, want ? 1 : 0) << "face " << i;
    }
    ASSERT_TRUE(solved);
    if (c.fitted.size() < 12) {  // only grid vertices: the plane z = 0
      EXPECT_NEAR(fit.a, 0, 1e-5f);
      EXPECT_NEAR(fit.b, 0, 1e-5f);
      EXPECT_NEAR(fit.e, 0, 1e-5f);
    } else {
      EXPECT_GT(fabsf(fit.a) + fabsf(fit.b) + fabsf(fit.e), 0.1f);
    }
  }
}

// No solution: no rotation change and no square.
TEST(PlaneFit, SingularFitsChangeNothing) {
  struct Case {
    const char* name;
    std::vector<CVector> points;
    std::vector<int> selected;  // none: the whole object
  } cases[] = {
      {"two vertices", {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}}, {0, 1}},
      {"collinear", {{0, 1, 0}, {1, 3, 1}, {2, 5, 7}, {3, 7, 2}, {9, 9, 9}}, {0, 1, 2, 3}},
      {"collinear off the axes", {{0.1f, 0.3f, 0}, {1.7f, 1.1f, 1}, {2.5f, 1.5f, 7}, {-3.9f, -1.7f, 2}}, {}},
      {"one y: a grid in x-z", {{0, 2, 0}, {1, 2, 0}, {0, 2, 1}, {1, 2, 1}, {3, 2, 5}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    std::vector<Tri> t;
    for (int i = 0; i + 2 < (int)c.points.size(); ++i) t.push_back({i, i + 1, i + 2});
    Build(o, c.points, t);
    for (int v : c.selected) o.Vertices[v].tag2 = 1;
    o.Rot = CVector{1, 2, 3};
    FittedPlane fit{7, 8, 9, {1, 1, 1}};
    EXPECT_FALSE(FitObjectPlane(&o, &fit));
    EXPECT_EQ(fit.a, 7.0f);
    EXPECT_FALSE(OrientationPlane(&o));
    ExpectEq(o.Rot, {1, 2, 3}, "rotation");
    EXPECT_EQ(FittedPlaneQuad(&o), nullptr);
  }
  Obj empty;
  EXPECT_FALSE(OrientationPlane(&empty));
  EXPECT_FALSE(OrientationPlane(nullptr));
  EXPECT_EQ(FittedPlaneQuad(nullptr), nullptr);
}

TEST(PlaneFit, BadCornersAreRefused) {
  Obj o;
  TiltedGrid(o, 2, 0.5f, 0, 0);
  o.Faces[3].v1 = o.nVertices;
  o.Rot = CVector{1, 2, 3};
  EXPECT_FALSE(OrientationPlane(&o));
  ExpectEq(o.Rot, {1, 2, 3}, "rotation");
  EXPECT_EQ(FittedPlaneQuad(&o), nullptr);
}

// A vertex whose position is not a number is cleaned away before the fit.
TEST(PlaneFit, NonNumbersAreCleanedFirst) {
  Obj o;
  TiltedGrid(o, 3, 0.5f, 0.25f, 1);
  o.Vertices[5].Stok.z = NAN;
  FittedPlane fit;
  ASSERT_TRUE(FitObjectPlane(&o, &fit));
  EXPECT_NEAR(fit.a, 0.5f, 1e-5f);
  EXPECT_NEAR(fit.b, 0.25f, 1e-5f);
  EXPECT_LT(o.nVertices, 16);
}

// The square lies on the plane above the box centre, side twice the radius,
// turned like the levelled object, at the object's position.
TEST(PlaneFit, SquareOnThePlane) {
  struct Case {
    const char* name;
    float a, b, e;
    CVector coo;
  } cases[] = {
      {"tilted", 0.5f, -0.25f, 3, {0, 0, 0}},
      {"moved object", 0.2f, 0.6f, -1, {10, -4, 2}},
      // b = 0: the plane holds the y direction; the box centre's height.
      {"b = 0", 0.7f, 0, 2, {0, 5, 0}},
      {"grid in local x-y", 0, 0, 2, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    TiltedGrid(o, 4, c.a, c.b, c.e, -1, 1);
    o.Coo = c.coo;
    o.Rot = CVector{5, 6, 7};
    CVector lo, hi;
    Box(&o, lo, hi);
    const float r = o.CalculateRadius();
    CObject3D* quad = FittedPlaneQuad(&o);
    ASSERT_NE(quad, nullptr);
    ExpectEq(o.Rot, {5, 6, 7}, "object rotation kept");
    EXPECT_STREQ(quad->Name, "PLANE");
    EXPECT_EQ(quad->Status, 2);
    ASSERT_EQ(quad->nVertices, 4);
    ASSERT_EQ(quad->nFaces, 2);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(fabsf(quad->Vertices[i].Stok.x), r, 1e-4f);
      EXPECT_EQ(quad->Vertices[i].Stok.y, 0.0f);
      EXPECT_NEAR(fabsf(quad->Vertices[i].Stok.z), r, 1e-4f);
      EXPECT_EQ(quad->Vertices[i].tag, 0);
      EXPECT_EQ(quad->Vertices[i].tag2, 0);
    }
    for (int i = 0; i < 2; ++i) {
      const CFace& f = quad->Faces[i];
      EXPECT_EQ(f.tag + f.tag2 + f.nT + f.nT2 + f.ref, 0);
    }
    const CVector p = quad->Coo - c.coo;  // in the object's local frame
    EXPECT_NEAR(p.x, 0.5f * (lo.x + hi.x), 1e-5f);
    EXPECT_NEAR(p.z, 0.5f * (lo.z + hi.z), 1e-5f);
    if (c.b != 0)
      EXPECT_NEAR(p.z, c.a * p.x + c.b * p.y + c.e, 1e-3f);
    else
      EXPECT_NEAR(p.y, 0.5f * (lo.y + hi.y), 1e-5f);
    EXPECT_TRUE(OrientationPlane(&o));
    ExpectEq(quad->Rot, {o.Rot.x, o.Rot.y, o.Rot.z}, "the levelling rotation");
    DeleteObject(quad);
  }
}

// Rows Base(n, 1), n, Base(n, 0): a turn (determinant 1) whose inverse carries
// n onto y.
TEST(PlaneFit, OrientationOfANormal) {
  const CVector normals[] = {{0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {0.6f, 0, -0.8f}, {0.48f, 0.6f, -0.64f}};
  for (const CVector& n : normals) {
    const CMatrix M = PlaneOrientation(n);
    EXPECT_NEAR(M.Determinant3x3(), 1.0f, 1e-5f);
    ExpectNear(n * M.Inverse4x4(), CVector{0, 1, 0}, 1e-5f, "n to y");
    ExpectEq(M.row(1), {n.x, n.y, n.z}, "row 1");
  }
}

TEST(PlaneFit, JacobiPasses) {
  CMatrix D;
  D.Id();
  D.m[0] = 3, D.m[5] = -1, D.m[10] = 7;
  int passes = 0;
  CMatrix V = Jacobi(D, &passes);
  EXPECT_EQ(passes, 1) << "a diagonal matrix";
  for (int k = 0; k < 16; ++k) EXPECT_EQ(V.m[k], k % 5 == 0 ? 1.0f : 0.0f);

  // Equal diagonal entries at the pivot: never rotated, the same pivot every
  // pass, until the 500th.
  CMatrix A;
  A.Id();
  A.m[0] = A.m[5] = 2;
  A.m[10] = 5;
  A.m[1] = A.m[4] = 0.5f;
  V = Jacobi(A, &passes);
  EXPECT_EQ(passes, 500);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(V.m[k], k % 5 == 0 ? 1.0f : 0.0f);

  // A general block settles well before.
  A.m[6] = A.m[9] = 0.25f;
  A.m[5] = 3;
  V = Jacobi(A, &passes);
  EXPECT_LT(passes, 50);
  const CMatrix B = V * A * V.Transpose();
  EXPECT_NEAR(B.m[1], 0, 1e-4f);
  EXPECT_NEAR(B.m[2], 0, 1e-4f);
  EXPECT_NEAR(B.m[6], 0, 1e-4f);
}

}  // namespace planefit_test
