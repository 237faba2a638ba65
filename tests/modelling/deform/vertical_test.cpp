// The vertical probes, the settling of a lower layer onto the upper one, the
// split of fully selected faces and the float helpers.
#include "modelling/deform/vertical.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>  // Required for: strdup()

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/mapping/precalc.h"

namespace vertical_test {

// A flat side x side grid of the given step at height y, appended to p and t.
void Sheet(int side, float step, float y, float shift, std::vector<CVector>& p, std::vector<Tri>& t) {
  const size_t first = p.size();
  GridMesh(side, p, t, step);
  for (size_t i = first; i < p.size(); ++i) {
    p[i].x += shift;
    p[i].z += shift;
    p[i].y = y;
  }
}

// An object made by the code under test, released at the end of the test.
struct Owned {
  CObject3D* o;
  ~Owned() {
    if (o) DeleteObject(o);
  }
  CObject3D* operator->() { return o; }
};

// Keeps the margin as the other tests of the binary expect it.
struct MarginGuard {
  float saved = RAYON_MINIMAL_COLLIDE_REMODEL;
  ~MarginGuard() { RAYON_MINIMAL_COLLIDE_REMODEL = saved; }
};

TEST(FlattenVerticalPoseTest, AFlatGridKeepsEveryHeight) {
  MarginGuard guard;
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  Sheet(4, 1, 2.5f, 0, p, t);
  Build(o, p, t);
  FlattenVerticalPose(&o);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_FLOAT_EQ(o.Vertices[i].Stok.y, 2.5f) << i;
  EXPECT_EQ(o.Modified, 1);
  EXPECT_EQ(RAYON_MINIMAL_COLLIDE_REMODEL, 0.0f);
}

// A lower sheet 0.05 r below an upper one that covers it: the lower vertices
// under the upper faces rise onto them, the rest and the upper sheet stay.
TEST(FlattenVerticalPoseTest, TheLowerOfTwoSheetsRisesOntoTheUpper) {
  MarginGuard guard;
  RAYON_MINIMAL_COLLIDE_REMODEL = 5.0f;
  std::vector<CVector> p;
  std::vector<Tri> t;
  Sheet(4, 1, 0, 0.5f, p, t);  // upper sheet over x, z 0.5 .. 4.5
  const int upper = (int)p.size();
  Sheet(6, 1, 0, 0, p, t);  // lower sheet over 0 .. 6
  Obj probe;
  Build(probe, p, t);
  const float r = probe.CalculateRadius();
  const float gap = 0.05f * r, top = 0.05f * r;
  Obj o;
  for (int i = upper; i < (int)p.size(); ++i) p[i].y = top - gap;
  for (int i = 0; i < upper; ++i) p[i].y = top;
  Build(o, p, t);
  o.nKeys = 1;  // a key frame 3 higher follows the lift
  o.Keys[0] = new CShortVertex[p.size()]();
  for (size_t i = 0; i < p.size(); ++i) o.Keys[0][i].Stok = p[i] + CVector{0, 3, 0};
  ASSERT_NEAR(o.CalculateRadius(), r, r * 1e-3f);
  FlattenVerticalPose(&o);
  EXPECT_EQ(RAYON_MINIMAL_COLLIDE_REMODEL, 0.0f);
  for (int i = 0; i < upper; ++i) EXPECT_FLOAT_EQ(o.Vertices[i].Stok.y, top) << i;
  int risen = 0;
  for (int i = upper; i < o.nVertices; ++i) {
    const CVector q = p[i];
    const bool covered = q.x >= 0.5f && q.x <= 4.5f && q.z >= 0.5f && q.z <= 4.5f;
    EXPECT_NEAR(o.Vertices[i].Stok.y, covered ? top : top - gap, 1e-5f) << i;
    EXPECT_NEAR(o.Keys[0][i].Stok.y, o.Vertices[i].Stok.y + 3, 1e-5f) << i;
    risen += covered;
  }
  EXPECT_EQ(risen, 16);
}

TEST(FlattenVerticalPoseTest, NoFacesOrBadCornersMoveNothing) {
  MarginGuard guard;
  Obj points;
  Build(points, {{0, 0, 0}, {1, 5, 0}}, {});
  FlattenVerticalPose(&points);
  EXPECT_EQ(points.Vertices[1].Stok.y, 5);
  EXPECT_EQ(points.Modified, 1);

  Obj bad;
  Build(bad, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0.2f, -0.01f, 0.2f}}, {{0, 2, 1}, {0, 2, 1}});
  bad.Faces[0].v1 = 40;
  FlattenVerticalPose(&bad);
  EXPECT_NEAR(bad.Vertices[3].Stok.y, 0.0f, 1e-6f);  // lifted by the sound face only
  FlattenVerticalPose(nullptr);
}

TEST(YDownTest, TheHighestCrossingWithTheStoredCentresAndTheMargin) {
  MarginGuard guard;
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  Sheet(1, 2, 0, 0, p, t);
  Sheet(1, 2, 0.5f, 0, p, t);
  Build(o, p, t);
  o.Calculate();
  PrecalcDistFaces(&o);
  CVector at{1.2f, 0.3f, 0.7f};
  EXPECT_FLOAT_EQ(yDown(&o, at, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(yDown(&o, at, 0.25f), 0.5f);
  EXPECT_FLOAT_EQ(yDown(&o, at, 0.1f), -10000.0f);  // 0.2 .. 0.4 meets neither sheet
  RAYON_MINIMAL_COLLIDE_REMODEL = 0;
  CVector far{30, 0.3f, 30};
  EXPECT_FLOAT_EQ(yDown(&o, far, 100.0f), -10000.0f);
  Obj empty;
  EXPECT_FLOAT_EQ(yDown(&empty, at, 1.0f), -10000.0f);
}

// The face (0,0,0) (1,0,0) (0,0,1): its winding normal is +y.
struct ApproxCase {
  const char* name;
  CVector a, b;
  bool hit;
};

TEST(IntersectFaceApproxTest, SidesOfThePlaneAndTheEdges) {
  Obj o;
  Build(o, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 2, 1}});
  ASSERT_FLOAT_EQ(o.Faces[0].Norm.y, 1.0f);
  const ApproxCase cases[] = {
      {"crosses inside", {0.2f, 1, 0.2f}, {0.2f, -1, 0.2f}, true},
      {"ends on the plane", {0.2f, 1, 0.2f}, {0.2f, 0, 0.2f}, false},
      {"starts on the plane", {0.2f, 0, 0.2f}, {0.2f, -1, 0.2f}, false},
      {"one side", {0.2f, 1, 0.2f}, {0.2f, 0.5f, 0.2f}, false},
      {"outside an edge", {0.7f, 1, 0.7f}, {0.7f, -1, 0.7f}, false},
      {"just past an edge", {-0.0005f, 1, 0.5f}, {-0.0005f, -1, 0.5f}, true},
      {"past an edge", {-0.01f, 1, 0.5f}, {-0.01f, -1, 0.5f}, false},
  };
  for (const ApproxCase& c : cases) {
    CVector a = c.a, b = c.b;
    upperY = 99;
    EXPECT_EQ(IntersectFaceApprox(&o, a, b, &o.Faces[0]), c.hit) << c.name;
    if (c.hit) {
      EXPECT_NEAR(upperY, 0.0f, 1e-6f) << c.name;
    }
  }
  CVector a{0.2f, 1, 0.2f}, b{0.2f, -3, 0.2f};
  o.Faces[0].v2 = 3;
  EXPECT_FALSE(IntersectFaceApprox(&o, a, b, &o.Faces[0]));
  EXPECT_FALSE(IntersectFaceApprox(&o, a, b, nullptr));
}

// Two large triangles stacked at y 1 and 3 over (0..20, 0..20): radius about
// 14.9, a probe 5 from the centre inside both.
TEST(GetUpperObjectTest, TheLowestCrossingComparesLengthsWithLengths) {
  MarginGuard guard;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0;
  Obj o;
  Build(o, {{0, 3, 0}, {0, 3, 20}, {20, 3, 0}, {0, 1, 0}, {0, 1, 20}, {20, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
  o.Radius = o.CalculateRadius();
  PrecalcDistFaces(&o);
  const CVector c = o.Faces[0].Center;
  const float x = c.x - 5.0f, z = c.z - 0.5f;  // 5 away: 25 is above the radius
  ASSERT_GT(o.Faces[0].coef, 5.1f);
  ASSERT_LT(o.Faces[0].coef, 25.0f);
  EXPECT_FLOAT_EQ(GetUpperObject(&o, x, z, -1), 1.0f);
  EXPECT_FLOAT_EQ(GetUpperObject(&o, x, z, 1), 3.0f);
  EXPECT_FLOAT_EQ(GetUpperObject(&o, 30, 30, -1), 1000000.0f);
  Obj empty;
  EXPECT_FLOAT_EQ(GetUpperObject(&empty, x, z, -1), 1000000.0f);
  EXPECT_FLOAT_EQ(GetUpperObject(nullptr, x, z, -1), 1000000.0f);
}

// A 2 x 2 grid (9 vertices, 8 faces) with the three vertices of face 0
// selected: face 0 alone is fully selected; it shares vertices 1 and 3.
TEST(DoubleVerticesSelectedTest, AFullySelectedFaceGetsVerticesOfItsOwn) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(2, p, t);
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(p[i].x / 2, p[i].z / 2);
  o.Coo.Init(4, 5, 6);
  o.Status = 1;
  o.Faces[3].flags = 7;
  for (int v : {0, 3, 1}) o.Vertices[v].tag2 = 1;
  // One key frame: every vertex 10 higher, with a normal naming it.
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[9]();
  for (int i = 0; i < 9; ++i) {
    o.Keys[0][i].Stok = p[i] + CVector{0, 10, 0};
    o.Keys[0][i].Norm.Init((float)i, 0, 0);
  }
  o.AnimString = strdup("SHADOW\n");
  Owned r{DoubleVerticesSelected(&o)};
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r->nVertices, 9 + 2);
  ASSERT_EQ(r->nFaces, 8);
  for (int i = 0; i < 8; ++i) {
    const CFace& f = r->Faces[i];
    for (int c : {f.v0, f.v1, f.v2}) ASSERT_TRUE(c >= 0 && c < r->nVertices) << i;
    EXPECT_EQ(r->Faces[i].tag, i == 7 ? 1 : 0) << i;
    EXPECT_EQ(r->Faces[i].tag2, i == 7 ? 1 : 0) << i;
    EXPECT_EQ(r->Faces[i].flags, 0) << i;
  }
  const CFace& last = r->Faces[7];
  int marked = 0;
  for (int i = 0; i < r->nVertices; ++i) {
    const CVertex& v = r->Vertices[i];
    const bool own = i == last.v0 || i == last.v1 || i == last.v2;
    EXPECT_EQ(v.tag2, own ? 1 : 0) << i;
    EXPECT_EQ(v.tag, own ? 1 : 0) << i;
    marked += own;
    EXPECT_EQ(v.Stok0.x, v.Map.x) << i;
    EXPECT_EQ(v.Stok0.y, v.Map.y) << i;
    for (int f = 0; f < 7; ++f) {
      const CFace& g = r->Faces[f];
      if (own) {
        EXPECT_TRUE(g.v0 != i && g.v1 != i && g.v2 != i) << "vertex " << i << " shared with face " << f;
      }
    }
  }
  EXPECT_EQ(marked, 3);
  ASSERT_EQ(r->nKeys, 1);
  for (int i = 0; i < r->nVertices; ++i) {
    const CShortVertex& k = r->Keys[0][i];
    const int source = (int)k.Norm.x;
    EXPECT_EQ(r->Vertices[i].Stok.x, p[source].x) << i;
    EXPECT_EQ(r->Vertices[i].Stok.z, p[source].z) << i;
    EXPECT_EQ(k.Stok.y, 10) << i;
  }
  ASSERT_NE(r->AnimString, nullptr);
  EXPECT_STREQ(r->AnimString, "SHADOW\n");
  EXPECT_EQ(r->Coo.x, 4);
  EXPECT_EQ(r->Status, 1);
  EXPECT_EQ(r->Modified, 1);
  EXPECT_EQ(o.nVertices, 9);  // the source keeps its geometry
  EXPECT_EQ(o.Faces[0].tag, 1);
  EXPECT_EQ(o.Faces[1].tag, 0);
}

TEST(DoubleVerticesSelectedTest, NoSplitGivesAPlainCopyAndBadCornersNone) {
  for (int selected : {0, 1}) {
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    GridMesh(1, p, t);
    Build(o, p, t);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = selected;
    Owned r{DoubleVerticesSelected(&o)};
    ASSERT_NE(r.o, nullptr) << selected;
    EXPECT_EQ(r->nVertices, 4) << selected;
    EXPECT_EQ(r->nFaces, 2) << selected;
  }
  Obj bad;
  Build(bad, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  bad.Faces[0].v0 = -1;
  EXPECT_EQ(DoubleVerticesSelected(&bad), nullptr);
  EXPECT_EQ(DoubleVerticesSelected(nullptr), nullptr);
}

TEST(FloatHelpersTest, AbsoluteValueAndTheNaNTest) {
  EXPECT_EQ(fnvoc(-2.5f), 2.5f);
  EXPECT_EQ(fnvoc(3.0f), 3.0f);
  EXPECT_TRUE(__nanish(NAN));
  EXPECT_TRUE(__nanish(-NAN));
  EXPECT_FALSE(__nanish(INFINITY));
}

}  // namespace vertical_test
