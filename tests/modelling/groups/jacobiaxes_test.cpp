// Principal axes of whole objects: the longest axis in B, the order of the
// extent tests on ties, turned boxes, cleared tags and refusals.
#include "modelling/groups/jacobiaxes.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/matrix.h"
#include "mesh_helpers.h"

namespace jacobiaxes_test {

// A box of half sizes h about the origin, each side split on the diagonal that
// joins even corners, so that the corner scatter has the box's own axes.
void JaBox(CObject3D& o, CVector h, const CMatrix& R) {
  std::vector<CVector> pts;
  std::vector<Tri> tris;
  for (int i = 0; i < 8; ++i) {
    const CVector q{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    pts.push_back(q * R);
  }
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  auto even = [](int v) { return (((v & 1) + (v >> 1 & 1) + (v >> 2 & 1)) & 1) == 0; };
  for (const auto& q : quads) {
    if (even(q[0])) {
      tris.push_back({q[0], q[2], q[1]});
      tris.push_back({q[0], q[3], q[2]});
    } else {
      tris.push_back({q[0], q[3], q[1]});
      tris.push_back({q[1], q[3], q[2]});
    }
  }
  Build(o, pts, tris);
}

// got is want up to its sign.
void ExpectAxis(const CVector& got, const CVector& want, const char* what) {
  const float s = got.dot(want) < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(got.x, s * want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, s * want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, s * want.z, 1e-4f) << what;
}

TEST(CalcJacobiAxes, LongestAxisInBAndTheOrderOfTheTests) {
  struct Case {
    const char* name;
    CVector half;
    CVector a, b, c;  // expected, up to sign
  } cases[] = {
      {"4 x 2 x 1: B along the 4", {2, 1, 0.5f}, {0, 0, 0.5f}, {2, 0, 0}, {0, 1, 0}},
      {"longest along y", {0.5f, 2, 1}, {0.5f, 0, 0}, {0, 2, 0}, {0, 0, 1}},
      {"longest along z", {1, 0.5f, 2}, {0, 0.5f, 0}, {0, 0, 2}, {1, 0, 0}},
      {"x and y tie: the second test stands", {2, 2, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}},
      {"all equal: the third test stands", {1, 1, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
  };
  CMatrix I;
  I.Id();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    JaBox(o, c.half, I);
    for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = 3;
    CVector A, B, C;
    CalcJacobiAxes(&o, A, B, C);
    ExpectAxis(A, c.a, "A");
    ExpectAxis(B, c.b, "B");
    ExpectAxis(C, c.c, "C");
    for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, 0);
  }
}

TEST(CalcJacobiAxes, ATurnedBoxGivesItsOwnAxes) {
  CMatrix R;
  R.Id();
  R.RotationDegre(30, 40, 50);
  Obj o;
  JaBox(o, CVector{2, 1, 0.5f}, R);
  CVector A, B, C;
  CalcJacobiAxes(&o, A, B, C);
  ExpectAxis(B, CVector{2, 0, 0} * R, "B");
  ExpectAxis(C, CVector{0, 1, 0} * R, "C");
  ExpectAxis(A, CVector{0, 0, 0.5f} * R, "A");
}

TEST(CalcJacobiAxes, RefusedObjectsGiveZeroAxes) {
  CVector A{1, 1, 1}, B{1, 1, 1}, C{1, 1, 1};
  CalcJacobiAxes(nullptr, A, B, C);
  ExpectEq(B, {0, 0, 0}, "null");
  CMatrix I;
  I.Id();
  Obj o;
  JaBox(o, CVector{2, 1, 0.5f}, I);
  o.Faces[3].v1 = 40;
  A = B = C = CVector{1, 1, 1};
  CalcJacobiAxes(&o, A, B, C);
  ExpectEq(A, {0, 0, 0}, "bad corner A");
  ExpectEq(B, {0, 0, 0}, "bad corner B");
  ExpectEq(C, {0, 0, 0}, "bad corner C");
}

}  // namespace jacobiaxes_test
