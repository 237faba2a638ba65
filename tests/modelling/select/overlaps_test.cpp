// The plane test between faces of two objects, alone and with the offset
// index of large pairs checked against every pair in order.
#include "modelling/select/overlaps.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace overlaps_cases {

struct FaceRow {
  CVector first, second, third;  // corners in order
  CVector normal;                // given, not from the winding
};

// An object of separate faces with the given normals, placed at Coo with its
// world values calculated; Radius r.
CObject3D* Faces(const std::vector<FaceRow>& faces, CVector coo = {0, 0, 0}, float r = 100) {
  CObject3D* o = new CObject3D;
  o->Init(3 * (int)faces.size(), (int)faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    o->Vertices[3 * i].Stok = faces[i].first;
    o->Vertices[3 * i + 1].Stok = faces[i].second;
    o->Vertices[3 * i + 2].Stok = faces[i].third;
    o->Faces[i].Init(3 * (int)i, 3 * (int)i + 1, 3 * (int)i + 2);
    o->Faces[i].Norm = faces[i].normal;
  }
  o->SetFaces();
  o->Coo = coo;
  o->Calculate();
  o->Radius = r;
  return o;
}

// Released with everything it owns when the test ends.
struct Owned {
  CObject3D* o;
  ~Owned() { DeleteObject(o); }
  CObject3D* operator->() { return o; }
};

FaceRow Up(CVector at) { return {at, at + CVector{1, 0, 0}, at + CVector{0, 0, 1}, {0, 1, 0}}; }

CVector Tilted(float degrees) {
  const float a = degrees * 3.14159265f / 180;
  return {0, cosf(a), sinf(a)};
}

TEST(CoplanarConflictObjects, PlaneTestOfTheFirstCorner) {
  struct Case {
    const char* name;
    FaceRow face;  // of the second object, against a face up through the origin
    bool conflict;
  } cases[] = {
      {"same plane far away", Up({50, 0, -30}), true},
      {"just above", Up({0, 0.029f, 0}), true},
      {"just below", Up({0, -0.029f, 0}), true},
      {"beyond a third of the step", Up({0, 0.03f, 0}), false},
      {"opposite normal", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}}, false},
      {"tilted 15 degrees", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, Tilted(15)}, false},
      {"tilted 13 degrees", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, Tilted(13)}, true},
      {"first corner off the plane", {{0, 0.5f, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, false},
      {"only the first corner on it", {{0, 0, 0}, {1, 5, 0}, {0, 5, 1}, {0, 1, 0}}, true},
  };
  for (const Case& c : cases) {
    Owned a{Faces({Up({0, 0, 0})})};
    Owned b{Faces({c.face})};
    EXPECT_EQ(CoplanarConflictObjects(a.o, b.o), c.conflict) << c.name;
    // The same test through a point and a normal.
    CVector point{3, 0, 7}, normal{0, 1, 0};
    EXPECT_EQ(CoplanarConflict(b.o, point, normal), c.conflict) << c.name;
  }
}

TEST(CoplanarConflictObjects, SpheresThatOnlyTouchAreNotTested) {
  struct Case {
    float x;  // of the second object, radii 1 and 1
    bool conflict;
  } cases[] = {{2.0f, false}, {1.999f, true}, {-2.0f, false}, {0.0f, true}};
  for (const Case& c : cases) {
    Owned a{Faces({Up({0, 0, 0})}, {0, 0, 0}, 1)};
    Owned b{Faces({Up({0, 0, 0})}, {c.x, 0, 0}, 1)};
    EXPECT_EQ(CoplanarConflictObjects(a.o, b.o), c.conflict) << c.x;
  }
}

TEST(CoplanarConflictObjects, NormalOfTheFirstConflictingFaceOfTheFirstObject) {
  const CVector later{0, 0.9999f, 0.0141f};
  const FaceRow alongX{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  Owned a{Faces({alongX, Up({0, 0, 0}), {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, later}})};
  Owned b{Faces({{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, Up({4, 0, 4})})};
  NCCO = CVector{9, 9, 9};
  ASSERT_TRUE(CoplanarConflictObjects(a.o, b.o));
  // Face 0 (normal x) matches the second object's face 0: it comes first.
  ExpectEq(NCCO, {1, 0, 0}, "NCCO");
  a->Faces[0].NormCalc = CVector{-1, 0, 0};
  ASSERT_TRUE(CoplanarConflictObjects(a.o, b.o));
  ExpectEq(NCCO, {0, 1, 0}, "NCCO");
  // No conflict leaves NCCO as it was.
  b->Coo = CVector{1000, 0, 0};
  EXPECT_FALSE(CoplanarConflictObjects(a.o, b.o));
  ExpectEq(NCCO, {0, 1, 0}, "NCCO");
}

TEST(CoplanarConflictObjects, RefusesMissingObjectsAndBadCorners) {
  Owned a{Faces({Up({0, 0, 0})})};
  Owned b{Faces({Up({0, 0, 0})})};
  EXPECT_FALSE(CoplanarConflictObjects(a.o, nullptr));
  EXPECT_FALSE(CoplanarConflictObjects(nullptr, b.o));
  CVector p{0, 0, 0}, n{0, 1, 0};
  EXPECT_FALSE(CoplanarConflict(nullptr, p, n));
  b->Faces[0].v0 = 3;
  EXPECT_FALSE(CoplanarConflictObjects(a.o, b.o));
  EXPECT_FALSE(CoplanarConflict(b.o, p, n));
}

// Every pair in order, as the plain test reads.
bool EveryPair(const CObject3D* a, const CObject3D* b, CVector* normal) {
  const float tol = CONST_REPLACEMENT_CONFLICT_COPLANAR / 3;
  for (int i = 0; i < a->nFaces; ++i) {
    const CVector N = a->Faces[i].NormCalc, P = a->Vertices[a->Faces[i].v0].Calc;
    for (int j = 0; j < b->nFaces; ++j) {
      const CVector M = b->Faces[j].NormCalc, Q = b->Vertices[b->Faces[j].v0].Calc;
      if (N.dot(M) > 0.97f && fabsf(N.dot(Q) - N.dot(P)) < tol) {
        *normal = N;
        return true;
      }
    }
  }
  return false;
}

// Faces along a few directions, jittered, at plane offsets spread over 300
// units, some with normals far from unit length or not finite; far from the
// origin when far is set.
std::vector<FaceRow> RandomFaces(std::mt19937& g, int n, bool far) {
  std::uniform_real_distribution<float> u(-1, 1);
  const CVector dirs[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0.6f, 0.8f, 0}, {0, 0.96f, 0.28f}};
  const CVector base = far ? CVector{1500, -700, 2300} : CVector{0, 0, 0};
  std::vector<FaceRow> faces;
  for (int i = 0; i < n; ++i) {
    CVector d = dirs[g() % 5];
    const int kind = g() % 20;
    if (kind < 6) d = d + CVector{u(g), u(g), u(g)} * 0.05f;
    if (kind < 6) d.Normalise();
    if (kind == 6) d = d * 0.5f;
    if (kind == 7) d = d * 3.0f;
    if (kind == 8) d.x = INFINITY;
    CVector tangent = fabsf(d.y) < 0.9f ? CVector{0, 1, 0} : CVector{1, 0, 0};
    CVector t1;
    t1.cross(d, tangent);
    const CVector lateral = t1 * (40 * u(g));
    CVector p = base + lateral + d * (150 + 150 * u(g));
    if (kind == 9) p.y = NAN;
    faces.push_back({p, p + CVector{1, 0, 0}, p + CVector{0, 0, 1}, d});
  }
  return faces;
}

TEST(CoplanarConflictObjects, OffsetIndexFindsTheFirstConflictOfEveryPair) {
  std::mt19937 g(68);
  int conflicts = 0, laterFaces = 0;
  for (int round = 0; round < 300; ++round) {
    const bool far = round % 3 == 0;
    const int na = 30 + (int)(g() % 150), nb = 100 + (int)(g() % 200);
    std::vector<FaceRow> fa = RandomFaces(g, na, far), fb = RandomFaces(g, nb, far);
    // Half of the rounds get a face on the plane of a face of the first, moved
    // within it and a little off it.
    if (g() % 2) {
      const FaceRow& s = fa[g() % na];
      CVector tangent = fabsf(s.normal.y) < 0.9f ? CVector{0, 1, 0} : CVector{1, 0, 0};
      CVector t1;
      t1.cross(s.normal, tangent);
      const CVector p = s.first + t1 * 7.0f + s.normal * 0.02f;
      fb[g() % nb] = {p, p + CVector{0, 1, 0}, p + CVector{1, 0, 0}, s.normal};
    }
    Owned a{Faces(fa, {0, 0, 0}, 1e6f)};
    Owned b{Faces(fb, {0, 0, 0}, 1e6f)};
    CVector want{7, 7, 7};
    const bool expected = EveryPair(a.o, b.o, &want);
    NCCO = CVector{7, 7, 7};
    ASSERT_EQ(CoplanarConflictObjects(a.o, b.o), expected) << round;
    EXPECT_EQ(memcmp(&NCCO, &want, sizeof want), 0) << round;
    conflicts += expected;
    laterFaces += expected && !(NCCO.x == a->Faces[0].NormCalc.x && NCCO.y == a->Faces[0].NormCalc.y);
  }
  // The rounds cover both answers, and conflicts found past the first face.
  EXPECT_GT(conflicts, 30);
  EXPECT_LT(conflicts, 270);
  EXPECT_GT(laterFaces, 10);
}

}  // namespace overlaps_cases
