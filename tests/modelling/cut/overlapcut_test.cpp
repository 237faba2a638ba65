// Trimming one object by the faces of another.
#include "modelling/cut/overlapcut.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace overlapcut_test {

struct Result {
  CObject3D* o = nullptr;
  ~Result() {
    if (o) DeleteObject(o);
  }
};

// A closed cube over [0, 2], wound outwards, or turned inside out.
void Box(CObject3D& o, bool inward) {
  BuildCubeOutward(o, 0.0f, 2.0f);
  if (!inward) return;
  for (int i = 0; i < o.nFaces; ++i) {
    ReverseCorners(o.Faces[i]);
    o.Faces[i].Norm = -o.Faces[i].Norm;
  }
  o.SetFaces();
}

// One triangle standing across the cube's top (y = 2), over one of its two
// top faces only.
void Standing(CObject3D& o, float low, float high) {
  Build(o, {{0.6f, low, 0.5f}, {1.4f, low, 0.5f}, {1.0f, high, 0.5f}}, {{0, 1, 2}});
}

// Every corner inside the vertex array, the cached pointers matching.
void ExpectCornersSet(const CObject3D& o) {
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int i = 0; i < 3; ++i) {
      ASSERT_GE(c[i], 0);
      ASSERT_LT(c[i], o.nVertices);
      EXPECT_EQ(t.v[i], o.Vertices + c[i]);
    }
  }
}

double Area(const CObject3D& o) {
  double a = 0;
  for (int i = 0; i < o.nFaces; ++i) {
    CVector n = Winding(o, o.Faces[i]);
    a += 0.5 * sqrt((double)n.dot(n));
  }
  return a;
}

float Lowest(const CObject3D& o) {
  float y = 1e30f;
  for (int i = 0; i < o.nVertices; ++i) y = fminf(y, o.Vertices[i].Stok.y);
  return y;
}

float Highest(const CObject3D& o) {
  float y = -1e30f;
  for (int i = 0; i < o.nVertices; ++i) y = fmaxf(y, o.Vertices[i].Stok.y);
  return y;
}

TEST(OverlapCut, BoxesAndCounts) {
  Obj a;
  Build(a, {{0, 0, 0}, {1, 2, 0}, {0, 1, 3}}, {{0, 1, 2}});
  a.Calculate();
  CVector mn, mx;
  TBoxObj(&a.Faces[0], &mn, &mx);
  EXPECT_EQ(mn.x, 0.0f);
  EXPECT_EQ(mx.y, 2.0f);
  EXPECT_EQ(mx.z, 3.0f);
  CVector p{1, 2, 3}, q{1, 3, 4};
  EXPECT_TRUE(TBoxBox(mn, mx, p, q));  // touching
  CVector r{1.01f, 0, 0}, s{2, 1, 1};
  EXPECT_FALSE(TBoxBox(mn, mx, r, s));
  a.Faces[0].tag = 4;
  EXPECT_EQ(NbCountFacesTag(&a, 4), 1);
  EXPECT_EQ(NbCountFacesTag(&a, 0), 0);
  EXPECT_EQ(NbCountFacesTag(nullptr, 0), 0);
}

// A piece cut off a triangle: three new faces and two new vertices whose
// unset fields are zero, face attributes from the cut face.
TEST(OverlapCut, CutAppendsThreeFacesWithDefinedFields) {
  HeapObj w;
  Build(*w.o, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
  w->Faces[0].nT = 7;
  w->Faces[0].tag = 1;
  w->Faces[0].tag2 = 1;
  w->Faces[0].f01 = 5;
  for (int i = 0; i < 3; ++i) w->Vertices[i].Map = CVector2{(float)i, 1.0f};
  w->Calculate();
  Obj plane;  // x = 1, normal +x
  Build(plane, {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}, {{0, 2, 1}});
  plane.Calculate();
  ASSERT_GT(plane.Faces[0].NormCalc.x, 0.99f);

  EXPECT_TRUE(InOutFaceObject(w.o, 0, &plane, 0, -1.0f) == false);
  CutFaceObject(w.o, 0, &plane, 0, -1.0f);
  ASSERT_EQ(w->nVertices, 5);
  ASSERT_EQ(w->nFaces, 4);
  EXPECT_EQ(w->Faces[0].tag, 0);
  for (int i = 1; i < 4; ++i) {
    const CFace& f = w->Faces[i];
    EXPECT_EQ(f.tag, 1);
    EXPECT_EQ(f.nT, 7);
    EXPECT_EQ(f.tag2, 0);
    EXPECT_EQ(f.f01, -1);
    EXPECT_EQ(f.v[0], &w->Vertices[f.v0]);
    EXPECT_GT(Winding(*w.o, f).z * Winding(*w.o, w->Faces[0]).z, 0.0f) << "winding kept";
  }
  // Corner 1 alone in front: its piece and the new vertices on x = 1.
  ExpectFace(w->Faces[1], 1, 3, 4);
  EXPECT_TRUE(InOutFaceObject(w.o, 1, &plane, 0, -1.0f));
  EXPECT_FALSE(InOutFaceObject(w.o, 2, &plane, 0, -1.0f));
  for (int v = 3; v < 5; ++v) {
    EXPECT_FLOAT_EQ(w->Vertices[v].Stok.x, 1.0f);
    EXPECT_EQ(w->Vertices[v].tag, 0);
    EXPECT_EQ(w->Vertices[v].Norm.x, 0.0f);
    EXPECT_EQ(w->Vertices[v].Diffuse.r, 0.0f);
  }
  EXPECT_FLOAT_EQ(w->Vertices[3].Map.x, 1.5f);  // halfway from corner 1 to 2
  EXPECT_FLOAT_EQ(w->Vertices[3].Map.y, 1.0f);
  EXPECT_FLOAT_EQ(w->Vertices[0].coef, -1.0f);  // signed distances kept
  EXPECT_FLOAT_EQ(w->Vertices[1].coef, 1.0f);

  // Face indices outside either object: no change.
  CutFaceObject(w.o, 9, &plane, 0, -1.0f);
  CutFaceObject(w.o, 1, &plane, 3, -1.0f);
  EXPECT_EQ(w->nFaces, 4);
  EXPECT_FALSE(InOutFaceObject(w.o, -1, &plane, 0, -1.0f));
}

TEST(OverlapCut, CollidingWithNothingGivesACopy) {
  Obj a, b;
  Standing(a, 5.0f, 6.0f);
  a.Coo = CVector{0, 0, 0};
  a.Status = 2;
  a.Layer = 3;
  Box(b, false);
  Result r{TreatmentFacesOverlap(&a, &b)};
  ASSERT_TRUE(r.o);
  EXPECT_EQ(r.o->nFaces, 1);
  EXPECT_EQ(r.o->Status, 2);
  EXPECT_EQ(r.o->Layer, 3);
  EXPECT_EQ(r.o->Modified, 1);
}

// Across the top of a closed cube: the part outside stays when the cube faces
// outwards; turned inside out, the part inside stays (the outer piece is
// behind every face it collides with and goes).
TEST(OverlapCut, TrimsAcrossAClosedBox) {
  struct Case {
    bool inward;
    float low, high;  // of the kept part
  };
  const Case cases[] = {{false, 2.0f, 3.0f}, {true, 1.0f, 2.0f}};
  for (const Case& c : cases) {
    Obj a, b;
    Standing(a, 1.0f, 3.0f);
    a.Coo = CVector{0.5f, 0, 0};
    b.Coo = CVector{0.5f, 0, 0};
    Box(b, c.inward);
    Result r{TreatmentFacesOverlap(&a, &b)};
    ASSERT_TRUE(r.o) << c.inward;
    EXPECT_NEAR(Lowest(*r.o), c.low, 1e-4) << c.inward;
    EXPECT_NEAR(Highest(*r.o), c.high, 1e-4) << c.inward;
    // Kept area: above y = 2 a quarter of the triangle's 0.8, below the rest.
    EXPECT_NEAR(Area(*r.o), c.inward ? 0.6 : 0.2, 1e-4) << c.inward;
    EXPECT_FLOAT_EQ(r.o->Coo.x, 0.5f);
    ExpectCornersSet(*r.o);
  }
}

// A corner on the plane counts as in front: the face touching the top with
// one corner leaves only the sliver at that corner.
TEST(OverlapCut, ACornerOnThePlaneCountsAsInFront) {
  Obj a, b;
  Standing(a, 1.0f, 2.0f);
  Box(b, false);
  Result r{TreatmentFacesOverlap(&a, &b)};
  ASSERT_TRUE(r.o);
  ASSERT_GE(r.o->nFaces, 1);
  EXPECT_NEAR(Lowest(*r.o), 2.0f, 1e-6);
  EXPECT_NEAR(Area(*r.o), 0.0, 1e-9);
}

// Faces on the second object's open border never cut: an open sheet across
// the triangle leaves it whole.
TEST(OverlapCut, OpenBorderFacesNeverCut) {
  Obj a, b;
  Standing(a, 1.0f, 3.0f);
  Build(b, {{0, 2, 0}, {2, 2, 0}, {0, 2, 2}, {2, 2, 2}}, {{0, 2, 1}, {1, 2, 3}});
  Result r{TreatmentFacesOverlap(&a, &b)};
  ASSERT_TRUE(r.o);
  EXPECT_EQ(r.o->nFaces, 1);
  EXPECT_NEAR(Area(*r.o), 0.8, 1e-5);
}

// A face cut by many colliding faces: every kept piece lies outside.
TEST(OverlapCut, ManyCuttersLeaveOnlyOuterPieces) {
  Obj a, b;
  Build(a, {{-0.3f, -2, 0.31f}, {0.3f, -2, 0.31f}, {0.01f, 2, 0.33f}}, {{0, 1, 2}});
  b.Sphere(1.0f, 24);
  b.CalculateNormals(-1);
  b.SetF012();
  int open = 0;
  for (int i = 0; i < b.nFaces; ++i) open += b.Faces[i].f01 < 0 || b.Faces[i].f12 < 0 || b.Faces[i].f20 < 0;
  ASSERT_EQ(open, 0);
  Result r{TreatmentFacesOverlap(&a, &b)};
  ASSERT_TRUE(r.o);
  EXPECT_GT(r.o->nFaces, 3);
  ExpectCornersSet(*r.o);
  for (int i = 0; i < r.o->nVertices; ++i) {
    const CVector& p = r.o->Vertices[i].Stok;
    EXPECT_GT(p.Norme(), 0.97f) << "a piece inside the sphere";
  }
}

TEST(OverlapCut, BadInputGivesNull) {
  Obj a, b;
  Standing(a, 1.0f, 3.0f);
  Box(b, false);
  EXPECT_EQ(TreatmentFacesOverlap(nullptr, &b), nullptr);
  EXPECT_EQ(TreatmentFacesOverlap(&a, nullptr), nullptr);
  b.Faces[3].v2 = 99;
  EXPECT_EQ(TreatmentFacesOverlap(&a, &b), nullptr);
  b.Faces[3].v2 = 1;
  a.Faces[0].v0 = -1;
  EXPECT_EQ(TreatmentFacesOverlap(&a, &b), nullptr);
}

}  // namespace overlapcut_test
