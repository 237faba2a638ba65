// Splitting objects into two closed pieces by a plane, and the joins and merge
// the splits use.
#include "modelling/cut/planesplit.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "closed_soup.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/weld/compare.h"

namespace planesplit_test {

struct Pieces {
  CObject3D* a = nullptr;
  CObject3D* b = nullptr;
  ~Pieces() {
    if (a) DeleteObject(a);
    if (b) DeleteObject(b);
  }
};

CVector Mean(const CObject3D& o) {
  CVector m{0, 0, 0};
  for (int i = 0; i < o.nVertices; ++i) m = m + o.Vertices[i].Stok;
  return o.nVertices ? m * (1.0f / o.nVertices) : m;
}

// Volume of a piece in the input's space (its vertices plus Coo).
double PlacedVolume(CObject3D& o) { return Volume(o); }

float LowestY(const CObject3D& o) {
  float y = 1e30f;
  for (int i = 0; i < o.nVertices; ++i) y = fminf(y, o.Vertices[i].Stok.y + o.Coo.y);
  return y;
}

TEST(PlaneSplit, ACubeSplitOnAFaceGivesTwoClosedHalves) {
  HeapObj cube;
  BuildCubeOutward(*cube.o, -1, 1);
  cube->Coo = CVector{10, 0, 0};
  cube->Rot = CVector{0, 30, 0};
  cube->Env = 3;
  Pieces p;
  SplitObject(cube.o, 0, 1, 0, 0, 0, &p.a, &p.b);
  ASSERT_TRUE(p.a);
  ASSERT_TRUE(p.b);
  double total = 0;
  for (CObject3D* h : {p.a, p.b}) {
    ExpectClosedByPosition(*h);
    const CVector m = Mean(*h);
    EXPECT_NEAR(m.Norme(), 0, 1e-4f);  // the vertices are about their mean, held in Coo
    EXPECT_EQ(h->Rot.y, 30);
    EXPECT_EQ(h->Env, 3);
    const double v = PlacedVolume(*h);
    EXPECT_GT(v, 0.5);
    total += v;
  }
  EXPECT_NEAR(total, 8.0, 1e-3);
  // Both pieces lie about the input's placed position.
  EXPECT_NEAR((p.a->Coo + p.b->Coo).x * 0.5f, 10, 1.5f);
}

TEST(PlaneSplit, PointAndNormalFormsCutWhereAsked) {
  HeapObj cube;
  BuildCubeOutward(*cube.o, 0, 2);
  strcpy(cube->Name, "BLOCK");
  Pieces p;
  SplitObjectPN(cube.o, CVector{1, 0.5f, 1}, CVector{0, 1, 0}, 1, &p.a, &p.b);
  ASSERT_TRUE(p.a);
  ASSERT_TRUE(p.b);
  EXPECT_STREQ(p.a->Name, "BLOCK");
  // Behind the plane (away from the normal) comes first: y from 0 to 0.5.
  EXPECT_NEAR(PlacedVolume(*p.a), 4 * 0.5, 1e-3);
  EXPECT_NEAR(PlacedVolume(*p.b), 4 * 1.5, 1e-3);
  EXPECT_NEAR(LowestY(*p.a), 0, 1e-4f);
  EXPECT_NEAR(LowestY(*p.b), 0.5f, 1e-4f);

  Pieces t;
  EXPECT_TRUE(SplitObjectPNTest(cube.o, CVector{1, 0.5f, 1}, CVector{0, 1, 0}, 1, &t.a, &t.b));
  ASSERT_TRUE(t.a);
  ASSERT_TRUE(t.b);
  EXPECT_EQ(t.a->Coo.x, 0);  // left in place
  EXPECT_NEAR(LowestY(*t.b), 0.5f, 1e-4f);
}

// A cut across the ring leaves two loops on each side, capped from their own
// edges; one through the hole leaves a loop inside another, where the
// triangle's cap stands in. Both give closed halves.
TEST(PlaneSplit, CutsAcrossATorusAndThroughItsHoleGiveClosedHalves) {
  const struct {
    const char* name;
    CVector N;
  } rows[] = {{"across the ring", {1, 0, 0}}, {"through the hole", {0, 1, 0}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HeapObj torus;
    torus->Tore(1.0f, 0.35f, 24);
    const double whole = Volume(*torus.o);
    Pieces p;
    SplitObjectPN(torus.o, CVector{0, 0.01f, 0.01f}, row.N, 1, &p.a, &p.b);
    ASSERT_TRUE(p.a);
    ASSERT_TRUE(p.b);
    double total = 0;
    for (CObject3D* h : {p.a, p.b}) {
      ClosedSoup s;
      s.Add(h);
      EXPECT_EQ(OpenSoupEdges(s, SMALLF), 0);
      EXPECT_EQ(RimSoupEdges(s, SMALLF), 0);
      EXPECT_GT(fabs(s.Volume()), 0.4 * fabs(whole));
      total += s.Volume();
    }
    EXPECT_NEAR(total, whole, 1e-4 * fabs(whole));
  }
}

// An object large enough that its two sides merge and take their caps on two
// threads gives the pieces one worker gives.
TEST(PlaneSplit, ThreadsCapBothSidesAsOneWorkerDoes) {
  HeapObj torus;
  torus->Tore(1.0f, 0.35f, 72);
  ASSERT_GE(torus->nFaces, 8192);
  const int workers = BooleanWorkers();
  Pieces one, many;
  SetBooleanWorkers(1);
  SplitObjectPN(torus.o, CVector{0, 0.01f, 0.01f}, CVector{1, 0.2f, 0}, 1, &one.a, &one.b);
  SetBooleanWorkers(4);
  SplitObjectPN(torus.o, CVector{0, 0.01f, 0.01f}, CVector{1, 0.2f, 0}, 1, &many.a, &many.b);
  SetBooleanWorkers(workers);
  ASSERT_TRUE(one.a && one.b && many.a && many.b);
  EXPECT_TRUE(OBJ_Compare(one.a, many.a));
  EXPECT_TRUE(OBJ_Compare(one.b, many.b));
}

// A plane between two parts of an object meets none of its faces: each part
// goes to its side whole.
TEST(PlaneSplit, APlaneBetweenPartsGivesEachPartWhole) {
  CObject3D a, b;
  BuildCubeOutward(a, 0, 1);
  BuildCubeOutward(b, 0, 1);
  std::vector<CVector> points;
  std::vector<Tri> tris;
  for (CObject3D* o : {&a, &b}) {
    const int base = int(points.size());
    for (int i = 0; i < o->nVertices; ++i) points.push_back(o->Vertices[i].Stok + CVector{o == &b ? 3.0f : 0, 0, 0});
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      tris.push_back({base + f.v0, base + f.v1, base + f.v2});
    }
  }
  a.Free();
  b.Free();
  HeapObj two;
  Build(*two.o, points, tris);
  for (bool test : {false, true}) {
    SCOPED_TRACE(test ? "the test cut" : "the point and normal cut");
    Pieces p;
    if (test) SplitObjectPNTest(two.o, CVector{2, 0.5f, 0.5f}, CVector{1, 0, 0}, 1, &p.a, &p.b);
    else SplitObjectPN(two.o, CVector{2, 0.5f, 0.5f}, CVector{1, 0, 0}, 1, &p.a, &p.b);
    ASSERT_TRUE(p.a);
    ASSERT_TRUE(p.b);
    for (CObject3D* h : {p.a, p.b}) {
      EXPECT_EQ(h->nFaces, 12);
      EXPECT_NEAR(PlacedVolume(*h), 1.0, 1e-4);
    }
    // Behind the plane first: the cube at x from 0 to 1.
    p.a->Calculate();
    p.b->Calculate();
    EXPECT_LT(p.a->Vertices[0].Calc.x, 1.5f);
    EXPECT_GT(p.b->Vertices[0].Calc.x, 2.5f);
  }
}

TEST(PlaneSplit, MissesAndUndefinedPlanesGiveACopy) {
  HeapObj cube;
  BuildCubeOutward(*cube.o, 0, 1);
  cube->Coo = CVector{1, 2, 3};
  struct Case {
    const char* what;
    CVector P, N;
    float s;
  } cases[] = {{"outside, facing away", {0.5f, 5, 0.5f}, {0, 1, 0}, 1},
               {"no normal", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 1},
               {"sign 0", {0.5f, 0.5f, 0.5f}, {0, 1, 0}, 0},
               {"point too far for a plate", {1e30f, 0.5f, 0.5f}, {1, 1, 0}, 1},
               {"point not a number", {NAN, 0.5f, 0.5f}, {1, 0, 0}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool test : {false, true}) {
      Pieces p;
      if (test) EXPECT_TRUE(SplitObjectPNTest(cube.o, c.P, c.N, c.s, &p.a, &p.b));
      else SplitObjectPN(cube.o, c.P, c.N, c.s, &p.a, &p.b);
      ASSERT_TRUE(p.a);
      EXPECT_EQ(p.b, nullptr);
      EXPECT_EQ(p.a->nFaces, 12);
      EXPECT_EQ(p.a->Coo.y, 2);  // the input's own placement
    }
  }
  Pieces z;
  SplitObject(cube.o, 0, 0, 0, 0, 0, &z.a, &z.b);
  ASSERT_TRUE(z.a);
  EXPECT_EQ(z.b, nullptr);
}

TEST(PlaneSplit, BadFaceIndexOrEmptyObjectGivesNothing) {
  HeapObj cube;
  BuildCubeOutward(*cube.o, 0, 1);
  HeapObj empty;
  struct Case {
    CObject3D* o;
    int face;
  } cases[] = {{cube.o, 12}, {cube.o, -1}, {empty.o, 0}};
  for (const Case& c : cases) {
    CObject3D* a = cube.o;
    CObject3D* b = cube.o;
    SplitObject(c.o, c.face, 1, 0, 0, 0, &a, &b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
  }
}

TEST(PlaneSplit, AFaceCornerOutsideTheVerticesGivesNothing) {
  HeapObj cube, tri;
  BuildCubeOutward(*cube.o, 0, 1);
  Build(*tri.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  for (int corner : {-1, 8, 1000}) {
    SCOPED_TRACE(corner);
    cube->Faces[5].v1 = corner;
    for (int form = 0; form < 3; ++form) {
      CObject3D* a = tri.o;
      CObject3D* b = tri.o;
      const CVector p{0.5f, 0.5f, 0.5f}, n{1, 0, 0};
      if (form == 0) SplitObject(cube.o, 0, 1, 0, 0, 0, &a, &b);
      if (form == 1) SplitObjectPN(cube.o, p, n, 1, &a, &b);
      if (form == 2) {
        EXPECT_TRUE(SplitObjectPNTest(cube.o, p, n, 1, &a, &b));
      }
      EXPECT_EQ(a, nullptr) << form;
      EXPECT_EQ(b, nullptr) << form;
    }
    EXPECT_EQ(AddObjs(cube.o, tri.o), nullptr);
    EXPECT_EQ(AddObjsI(tri.o, cube.o), nullptr);
  }
}

TEST(PlaneSplit, SplitObjectDownRaisesThePieces) {
  HeapObj box;
  BuildCubeOutward(*box.o, 0, 2);
  SplitObjectDown = 1;
  Pieces p;
  SplitObject(box.o, 0, 1, 0, 0, 0, &p.a, &p.b);
  SplitObjectDown = 0;
  ASSERT_TRUE(p.a);
  ASSERT_TRUE(p.b);
  // y grows downward: the pieces sit 0.2 x the height (2) further along y.
  EXPECT_NEAR(fminf(LowestY(*p.a), LowestY(*p.b)), 0.4f, 1e-3f);
}

TEST(PlaneSplit, AFlatObjectIsOnlyMovedAlongItsThinAxis) {
  // A closed box without height is refused by no division: its cut keeps
  // finite positions.
  HeapObj flat;
  BuildCubeOutward(*flat.o, 0, 1);
  for (int i = 0; i < flat->nVertices; ++i) flat->Vertices[i].Stok.y = 0.5f;
  Pieces p;
  SplitObjectPN(flat.o, CVector{0.5f, 0.5f, 0.5f}, CVector{1, 0, 0}, 1, &p.a, &p.b);
  for (CObject3D* h : {p.a, p.b}) {
    if (!h) continue;
    for (int i = 0; i < h->nVertices; ++i) EXPECT_TRUE(isfinite(h->Vertices[i].Stok.y + h->Coo.y));
  }
}

TEST(PlaneSplit, TheTestCutSaysWhenTheTriangleFallsShort) {
  // A bar 20 long; in its unit box the point lies so far out that a corner of
  // the cutting triangle about it falls inside the bar: the cut did not reach
  // across.
  HeapObj bar;
  BuildCubeOutward(*bar.o, 0, 1);
  for (int i = 0; i < bar->nVertices; ++i) bar->Vertices[i].Stok.x *= 20;
  CObject3D triangle;
  triangle.EquiTriangle(3.464f);
  CMatrix frame;
  frame.Id();
  frame.Orientation_y(CVector{0, 0, 0}, CVector{0, 1, 0});
  const CVector corner = triangle.Vertices[1].Stok * frame;
  triangle.Free();
  // The point in the unit box is minus that corner (plus a little inwards);
  // back in the bar's space: x times 20 about 10, z about 0.5.
  const CVector unit = corner * -0.95f;
  const CVector P{unit.x * 20 + 10, 0.5f, unit.z + 0.5f};
  Pieces p;
  EXPECT_FALSE(SplitObjectPNTest(bar.o, P, CVector{0, 1, 0}, 1, &p.a, &p.b));
  Pieces q;
  EXPECT_TRUE(SplitObjectPNTest(bar.o, CVector{19.5f, 0.5f, 0.5f}, CVector{1, 0, 0}, 1, &q.a, &q.b));
  EXPECT_TRUE(q.a && q.b);
}

TEST(PlaneSplit, JoinsKeepOrTurnTheFirstObject) {
  HeapObj a, b;
  Build(*a.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  a->Faces[0].nT = 4;
  Build(*b.o, {{5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {{0, 1, 2}});
  for (bool turned : {false, true}) {
    CObject3D* j = turned ? AddObjsI(a.o, b.o) : AddObjs(a.o, b.o);
    ASSERT_EQ(j->nVertices, 6);
    ASSERT_EQ(j->nFaces, 2);
    if (turned) ExpectFace(j->Faces[0], 0, 2, 1);
    else ExpectFace(j->Faces[0], 0, 1, 2);
    ExpectFace(j->Faces[1], 3, 4, 5);
    EXPECT_EQ(j->Faces[0].Norm.y, turned ? -a->Faces[0].Norm.y : a->Faces[0].Norm.y);
    EXPECT_EQ(j->Faces[0].nT, 4);
    EXPECT_EQ(j->Faces[0].v[0], &j->Vertices[0]);
    DeleteObject(j);
  }
}

TEST(PlaneSplit, OptimizeCPXKeepsAnIrreducibleObject) {
  HeapObj cube;
  BuildCubeOutward(*cube.o, 0, 1);
  cube->Layer = 5;
  CObject3D* r = OptimizeCPX(cube.o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nFaces, 12);
  EXPECT_EQ(r->Layer, 5);
  DeleteObject(r);
}

}  // namespace planesplit_test
