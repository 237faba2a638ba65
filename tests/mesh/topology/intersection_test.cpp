// Segment tests against faces and objects, the inside tests of a point, the
// ray tracer's edge vectors and the mapping at a point of a face.
#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

// Transformed positions and normals equal to the object-space ones.
void Place(CObject3D& o) {
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok;
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].NormCalc = o.Faces[i].Norm;
}

// The triangle (0, 0, z), (1, 0, z), (0, 1, z), wound either way.
void Square(CObject3D& o, float z, bool reversed) {
  Build(o, {{0, 0, z}, {1, 0, z}, {0, 1, z}}, {reversed ? Tri{0, 2, 1} : Tri{0, 1, 2}});
  Place(o);
}

void ExpectVec(const CVector& v, float x, float y, float z, float tol = 1e-6f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

struct SegmentCase {
  const char* name;
  CVector a, b;
  bool exact, approx;  // hit by IntersectFace, by IntersectFaceApprox
  float ratio;         // when hit
};

TEST(IntersectionTest, SegmentAgainstOneFace) {
  // The face lies in z = 1 over the triangle x, y >= 0, x + y <= 1.
  const SegmentCase cases[] = {
      {"crosses the middle", {0.25f, 0.25f, 0}, {0.25f, 0.25f, 2}, true, true, 0.5f},
      {"crosses backwards", {0.25f, 0.25f, 2}, {0.25f, 0.25f, 0}, true, true, 0.5f},
      {"ends on the face", {0.25f, 0.25f, 0}, {0.25f, 0.25f, 1}, true, true, 1.0f},
      {"starts on the face", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 3}, true, true, 0.0f},
      {"stops 0.000005 short", {0.25f, 0.25f, 0}, {0.25f, 0.25f, 0.999995f}, false, true, 1.000005f},
      {"stops 0.0001 short", {0.25f, 0.25f, 0}, {0.25f, 0.25f, 0.9999f}, false, false, 0},
      {"grazes the edge x = 0", {0, 0.5f, 0}, {0, 0.5f, 2}, true, true, 0.5f},
      {"grazes the long edge", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 2}, true, true, 0.5f},
      {"passes a corner", {0, 0, 0}, {0, 0, 2}, true, true, 0.5f},
      {"passes outside", {0.6f, 0.6f, 0}, {0.6f, 0.6f, 2}, false, false, 0},
      {"runs in the plane", {-1, 0.25f, 1}, {2, 0.25f, 1}, false, false, 0},
      {"has zero length on the face", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 1}, false, false, 0},
  };
  for (bool reversed : {false, true}) {
    Obj o;
    Square(o, 1, reversed);
    for (const SegmentCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? ", reversed winding" : ""));
      CVector a = c.a, b = c.b;
      o.HitPoint.Init(-7, -7, -7);
      EXPECT_EQ(o.IntersectFace(a, b, &o.Faces[0]), c.exact);
      if (c.exact) {
        ExpectVec(o.HitPoint, c.a.x, c.a.y, 1);
        EXPECT_FLOAT_EQ(o.HitRatio, c.ratio);
        EXPECT_NEAR(o.KeyRatio, c.ratio * (b - a).Norme(), 1e-6f);
        ExpectVec(o.HitNormal, 0, 0, reversed ? 1.0f : -1.0f);
      } else {
        ExpectVec(o.HitPoint, -7, -7, -7, 0);  // a miss leaves the hit alone
      }
      EXPECT_EQ(o.IntersectFaceApprox(a, b, &o.Faces[0]), c.approx);
      if (c.approx) {
        ExpectVec(o.HitPoint, c.a.x, c.a.y, 1, 2e-5f);
        EXPECT_NEAR(o.HitRatio, c.ratio, 1e-6f);
      }
    }
  }
}

TEST(IntersectionTest, ShortSegmentAtHighPrecisionMissesBothTests) {
  Obj o;
  Square(o, 1, false);
  const float saved = SMALLF;
  SMALLF = 0.000001f;
  CVector a{0.25f, 0.25f, 0}, b{0.25f, 0.25f, 0.999995f};
  EXPECT_FALSE(o.IntersectFaceApprox(a, b, &o.Faces[0]));
  SMALLF = saved;
}

TEST(IntersectionTest, MatrixTestUsesTheSecondPlacement) {
  Obj o;
  Square(o, 1, false);
  for (int i = 0; i < 3; ++i) o.Vertices[i].Stok0 = o.Vertices[i].Calc + CVector{0, 0, 2};  // placed at z = 3
  CVector n{0, 1, 0};
  CVector a{0.25f, 0.25f, 0}, b{0.25f, 0.25f, 2};
  EXPECT_FALSE(o.IntersectFaceMatrix(a, b, &o.Faces[0], n));
  EXPECT_TRUE(o.IntersectFace(a, b, &o.Faces[0]));
  CVector c{0.25f, 0.25f, 2}, d{0.25f, 0.25f, 4};
  EXPECT_TRUE(o.IntersectFaceMatrix(c, d, &o.Faces[0], n));
  ExpectVec(o.HitPoint, 0.25f, 0.25f, 3);
  EXPECT_FLOAT_EQ(o.HitRatio, 0.5f);
  ExpectVec(o.HitNormal, 0, 1, 0);
}

TEST(IntersectionTest, FaceWithoutCornerPointersMisses) {
  Obj o;
  Square(o, 1, false);
  o.Faces[0].v[1] = nullptr;
  CVector a{0.25f, 0.25f, 0}, b{0.25f, 0.25f, 2}, p{0.2f, 0.2f, 1}, n{0, 0, 1};
  EXPECT_FALSE(o.IntersectFace(a, b, &o.Faces[0]));
  EXPECT_FALSE(o.IntersectFaceApprox(a, b, &o.Faces[0]));
  EXPECT_FALSE(o.IntersectFaceMatrix(a, b, &o.Faces[0], n));
  EXPECT_FALSE(o.FaceApprox(p, &o.Faces[0]));
  EXPECT_FALSE(o.Faces[0].Inside(p));
}

// Faces at z = 0, 1.5 and 1 in this order, after one face whose corner is
// outside the vertex array (it would be hit first).
void Stack(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> t = {{0, 1, 99}};
  for (float z : {0.0f, 1.5f, 1.0f}) {
    const int k = (int)p.size();
    p.insert(p.end(), {{0, 0, z}, {1, 0, z}, {0, 1, z}});
    t.push_back({k, k + 1, k + 2});
  }
  o.Init((int)p.size(), (int)t.size());
  for (size_t i = 0; i < p.size(); ++i) o.Vertices[i].Calc = p[i];
  for (size_t i = 0; i < t.size(); ++i) {
    o.Faces[i].Init(t[i].a, t[i].b, t[i].c);
    o.Faces[i].NormCalc.Init(0, 0, -1);
  }
}

TEST(IntersectionTest, ObjectSearchTakesFirstFaceBeyondC) {
  struct Case {
    const char* name;
    float cz;  // C on the segment at this height
    bool approx;
    bool hit;
    int face;  // HitFace after the call
    float hitZ;
  };
  const Case cases[] = {
      {"C = A skips the start on face 1, takes face 2 before the nearer face 3", 0, false, true, 2, 1.5f},
      {"the same, tolerant", 0, true, true, 2, 1.5f},
      {"C just before face 3", 0.9f, false, true, 2, 1.5f},
      {"C beyond every face", 1.6f, false, false, -5, 1.0f},
      {"tolerant: HitFace keeps the last face that passed", 1.6f, true, false, 3, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Stack(o);
    o.HitFace = -5;
    CVector a{0.25f, 0.25f, 0}, b{0.25f, 0.25f, 2}, cc{0.25f, 0.25f, c.cz};
    EXPECT_EQ(c.approx ? o.IntersectObjetApprox(a, b, cc) : o.IntersectObjet(a, b, cc), c.hit);
    EXPECT_EQ(o.HitFace, c.face);
    EXPECT_NEAR(o.HitPoint.z, c.hitZ, 1e-6f);
  }
  Obj empty;
  CVector a{0, 0, 0}, b{0, 0, 1};
  EXPECT_FALSE(empty.IntersectObjet(a, b, a));
  EXPECT_FALSE(empty.IntersectObjetApprox(a, b, a));
}

TEST(IntersectionTest, SidesAndInsideTests) {
  // Edge 0-1 has length 2; the winding normal is (0, 0, -1).
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
  Place(o);
  o.Faces[0].mp0.Init(5, 5);
  o.Faces[0].mp1.Init(5, 5);
  o.Faces[0].mp2.Init(5, 5);
  o.PrecomputeSides();
  const CFace& f = o.Faces[0];
  ExpectVec(f.Side01(), 0, -2, 0);
  ExpectVec(f.Side12(), 2, 2, 0);
  ExpectVec(f.Side20(), -2, 0, 0);
  EXPECT_NE(f.mp0.x, 5.0f);  // the corner mapping is gone

  struct Case {
    const char* name;
    CVector p;
    bool inside, approx;
  };
  const Case cases[] = {
      {"interior", {0.5f, 0.5f, 0}, true, true},
      {"on edge 0-1", {1, 0, 0}, false, true},
      {"on the long edge", {1, 1, 0}, false, true},
      {"at a corner", {0, 0, 0}, false, true},
      {"0.0004 outside edge 0-1 (0.0008 after its length)", {1, -0.0004f, 0}, false, true},
      {"0.0006 outside edge 0-1 (0.0012 after its length)", {1, -0.0006f, 0}, false, false},
      {"far outside", {3, 3, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVector p = c.p;
    EXPECT_EQ(o.Faces[0].Inside(p), c.inside);
    EXPECT_EQ(o.FaceApprox(p, &o.Faces[0]), c.approx);
  }
}

TEST(IntersectionTest, PrecomputeSidesSkipsBadCorners) {
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
  Place(o);
  o.Faces[0].v2 = 3;
  o.Faces[0].mp0.Init(5, 6);
  o.PrecomputeSides();
  EXPECT_EQ(o.Faces[0].mp0.x, 5.0f);
  EXPECT_EQ(o.Faces[0].mp0.y, 6.0f);
}

// One face with the mappings (0.1, 0.2), (0.9, 0.3), (0.4, 0.8) at its corners.
void Mapped(CObject3D& o, const std::vector<CVector>& corners) {
  Build(o, corners, {{0, 1, 2}});
  Place(o);
  o.Vertices[0].Map.Init(0.1f, 0.2f);
  o.Vertices[1].Map.Init(0.9f, 0.3f);
  o.Vertices[2].Map.Init(0.4f, 0.8f);
}

TEST(IntersectionTest, MappingAtAPoint) {
  const float mu = (0.1f + 0.9f + 0.4f) / 3, mv = (0.2f + 0.3f + 0.8f) / 3;
  struct Case {
    const char* name;
    std::vector<CVector> corners;
    CVector p;
    float u, v;
  };
  const Case cases[] = {
      {"corner 0", {{1, 0, 2}, {3, 1, 2}, {1, 4, 2}}, {1, 0, 2}, 0.1f, 0.2f},
      {"corner 1", {{1, 0, 2}, {3, 1, 2}, {1, 4, 2}}, {3, 1, 2}, 0.9f, 0.3f},
      {"corner 2", {{1, 0, 2}, {3, 1, 2}, {1, 4, 2}}, {1, 4, 2}, 0.4f, 0.8f},
      {"centroid", {{1, 0, 2}, {3, 1, 2}, {1, 4, 2}}, {5.0f / 3, 5.0f / 3, 2}, mu, mv},
      // Twice the centroid: the line from the origin meets the plane at the centroid.
      {"projected through the origin", {{1, 0, 2}, {3, 1, 2}, {1, 4, 2}}, {10.0f / 3, 10.0f / 3, 4}, mu, mv},
      // Planes through the origin: no inverse; the in-plane weights answer.
      {"plane through the origin, corner 1", {{1, 0, 0}, {0, 1, 0}, {-1, -1, 0}}, {0, 1, 0}, 0.9f, 0.3f},
      {"plane through the origin, centroid", {{1, 0, 0}, {0, 1, 0}, {-1, -1, 0}}, {0, 0, 0}, mu, mv},
      {"plane through the origin, above the centroid", {{1, 0, 0}, {0, 1, 0}, {-1, -1, 0}}, {0, 0, 5}, mu, mv},
      {"corner at the origin", {{0, 0, 0}, {2, 0, 1}, {0, 2, 1}}, {2, 0, 1}, 0.9f, 0.3f},
      {"corner at the origin, mid edge 1-2", {{0, 0, 0}, {2, 0, 1}, {0, 2, 1}}, {1, 1, 1}, 0.65f, 0.55f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Mapped(o, c.corners);
    CVector p = c.p;
    const CVector2 m = o.CalculateMappingFromPointAndFace(0, p);
    EXPECT_NEAR(m.u, c.u, 1e-5f);
    EXPECT_NEAR(m.v, c.v, 1e-5f);
  }
}

TEST(IntersectionTest, MappingOfABadFaceIsZero) {
  Obj o;
  Mapped(o, {{1, 0, 2}, {3, 1, 2}, {1, 4, 2}});
  CVector p{1, 0, 2};
  for (int nf : {-1, 1, 1 << 30}) {
    const CVector2 m = o.CalculateMappingFromPointAndFace(nf, p);
    EXPECT_EQ(m.u, 0.0f);
    EXPECT_EQ(m.v, 0.0f);
  }
  o.Faces[0].v1 = -3;
  const CVector2 m = o.CalculateMappingFromPointAndFace(0, p);
  EXPECT_EQ(m.u, 0.0f);
  EXPECT_EQ(m.v, 0.0f);
}

}  // namespace
