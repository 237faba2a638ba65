// Exterior faces, world boxes of all or of the selected vertices, the lift of
// selected vertices and the depth-limited neighbour walk.
#include "modelling/select/exterior.h"

#include <gtest/gtest.h>
#include <math.h>

#include <initializer_list>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/select/ground.h"

namespace exterior_cases {

// An object of the given vertices (no faces).
CObject3D* PointsOnly(std::initializer_list<CVector> points) {
  CObject3D* o = new CObject3D;
  o->Init((int)points.size(), 0);
  int i = 0;
  for (const CVector& p : points) o->Vertices[i++].Stok = p;
  return o;
}

TEST(BoxCalc, WorldCornersOfThePlacedVerticesFromTheirStartValues) {
  // Turned half a turn about y, then moved by (10, 0, 0): (x, y, z) lands on
  // (10 - x, y, -z) whichever way the turn goes.
  CObject3D* o = PointsOnly({CVector{1, 2, 3}, CVector{-2, 0.5f, 1}});
  o->Rot.Init(0, 180, 0);
  o->Coo.Init(10, 0, 0);
  CVector lo{5, 5, 5}, hi{-5, -5, -5};  // overwritten, not grown
  BoxCalc(o, lo, hi);
  const float want[2][3] = {{9, 0.5f, -3}, {12, 2, -1}};
  const CVector got[2] = {lo, hi};
  for (int c = 0; c < 2; ++c) {
    EXPECT_NEAR(got[c].x, want[c][0], 1e-5) << c;
    EXPECT_NEAR(got[c].y, want[c][1], 1e-5) << c;
    EXPECT_NEAR(got[c].z, want[c][2], 1e-5) << c;
  }
  DeleteObject(o);

  CObject3D empty;
  BoxCalc(&empty, lo, hi);
  EXPECT_EQ(lo.x, 1e7f);
  EXPECT_EQ(hi.z, -1e7f);
  CVector a{1, 2, 3}, b{4, 5, 6};
  BoxCalc(nullptr, a, b);
  EXPECT_EQ(a.x, 1);
  EXPECT_EQ(b.z, 6);
}

TEST(BoxCalc, WakesASleepingObject) {
  HeapObj o;
  BuildCubeOutward(*o.o, -1, 2);
  o->Coo.Init(0, 10, 0);
  o->sleep();
  ASSERT_EQ(o->Asleep, 1);
  CVector lo, hi;
  BoxCalc(o.o, lo, hi);
  EXPECT_EQ(o->Asleep, 0);
  ExpectEq(lo, {-1, 9, -1}, "min");
  ExpectEq(hi, {2, 12, 2}, "max");
}

TEST(BoxCalcSel, SelectedVerticesOnlyOrTheStartValues) {
  HeapObj o;
  BuildCubeOutward(*o.o, -1, 1);
  o->Coo.Init(5, 0, 0);
  CVector lo{3, 3, 3}, hi{4, 4, 4};
  BoxCalcSel(o.o, lo, hi);
  ExpectEq(lo, {1e7f, 1e7f, 1e7f}, "nothing selected: min");
  ExpectEq(hi, {-1e7f, -1e7f, -1e7f}, "nothing selected: max");
  // Corners 1 (x high) and 2 (y high), placed.
  o->Vertices[1].tag2 = o->Vertices[2].tag2 = 1;
  BoxCalcSel(o.o, lo, hi);
  ExpectEq(lo, {4, -1, -1}, "min");
  ExpectEq(hi, {6, 1, -1}, "max");
  CVector a{1, 2, 3}, b{4, 5, 6};
  BoxCalcSel(nullptr, a, b);
  ExpectEq(a, {1, 2, 3}, "null object");
}

TEST(SetToUpper, SelectedVerticesComeDownToTheLowestLevel) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    float shift;
    std::vector<float> ys;  // afterwards
  } cases[] = {
      {"nothing selected", {}, -2 - 1e7f, {-2, 4, 6, 5}},
      {"two selected", {2, 3}, -7, {-2, 4, -1, -2}},
      {"the lowest selected", {0, 1}, 0, {-2, 4, 6, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = PointsOnly({CVector{0, -2, 0}, CVector{1, 4, 0}, CVector{2, 6, 0}, CVector{3, 5, 0}});
    for (int i : c.selected) o->Vertices[i].tag2 = 1;
    EXPECT_EQ(SetToUpper(o), c.shift);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o->Vertices[i].Stok.y, c.ys[i]) << i;
    DeleteObject(o);
  }
  EXPECT_EQ(SetToUpper(nullptr), 0.0f);
}

// Each triangle of a cube with vertices of its own (neighbours by position).
void CubeSoup(CObject3D& o, float lo, float hi) {
  Obj shared;
  BuildCubeOutward(shared, lo, hi);
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < shared.nFaces; ++i) {
    const CFace& f = shared.Faces[i];
    for (int v : {f.v0, f.v1, f.v2}) p.push_back(shared.Vertices[v].Stok);
    t.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  Build(o, p, t);
}

void Flip(CObject3D& o, int face) {
  ReverseCorners(o.Faces[face]);
  o.SetFaces();
  o.Faces[face].Norm = WindingNormal(o, o.Faces[face]);
}

void FlipAll(CObject3D& o) {
  for (int i = 0; i < o.nFaces; ++i) Flip(o, i);
}

// A 20 x 20 floor in y = 0 looking up (faces 0, 1) and a 1 x 1 tile at y = 1
// looking down at it (faces 2, 3).
void FloorAndTile(CObject3D& o) {
  Build(o,
        {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
        {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}});
}

int Selected(const CObject3D& o) {
  int n = 0;
  for (int i = 0; i < o.nFaces; ++i) n += o.Faces[i].tag2 == 1;
  return n;
}

TEST(SelectExterior, ClosedCubesBySignOfTheirFaces) {
  struct Case {
    const char* name;
    bool outward;
    int status;
    bool added;
    int selected;
  } cases[] = {
      {"outward, interior object", true, 0, false, 12},
      {"inward, interior object", false, 0, false, 0},
      {"inward, exterior object", false, 1, false, 12},
      {"outward, exterior object", true, 1, false, 0},
      {"outward, added objects", true, 1, true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapObj o;
    BuildCubeOutward(*o.o, -1, 1);
    if (!c.outward) FlipAll(*o.o);
    o->Status = c.status;
    o->Coo.Init(30, 5, -7);
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 7;
    SelectExterior(o.o, c.added);
    EXPECT_EQ(Selected(*o.o), c.selected);
    for (int i = 0; i < o->nFaces; ++i) {
      EXPECT_TRUE(o->Faces[i].tag2 == 0 || o->Faces[i].tag2 == 1) << i;
      // Centres in world space.
      const CVector want = (o->Vertices[o->Faces[i].v0].Calc + o->Vertices[o->Faces[i].v1].Calc +
                            o->Vertices[o->Faces[i].v2].Calc) *
                           (1.0f / 3);
      EXPECT_NEAR((o->Faces[i].Center - want).Norme(), 0, 1e-5) << i;
    }
  }
}

TEST(SelectExterior, GrowthAndTheFinalShrink) {
  struct Case {
    const char* name;
    void (*make)(CObject3D&);
    std::vector<int> selected;
  } cases[] = {
      // Seen from above, but alone: the last pass drops it.
      {"lone triangle", [](CObject3D& o) { Build(o, {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}}, {{0, 1, 2}}); }, {}},
      {"two triangles", [](CObject3D& o) { Build(o, {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 3, 1}}); },
       {0, 1}},
      // The tile sees only the floor, but its open edges bring it in.
      {"tile over a floor", FloorAndTile, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapObj o;
    c.make(*o.o);
    SelectExterior(o.o, false);
    std::vector<int> got;
    for (int i = 0; i < o->nFaces; ++i)
      if (o->Faces[i].tag2 == 1) got.push_back(i);
    EXPECT_EQ(got, c.selected);
  }
}

TEST(SelectExterior, CoplanarFacesJoinASelectedNeighbourPlane) {
  // A small closed box inside the cube, standing on its bottom plane: hidden,
  // but its bottom lies in the plane of the cube's selected bottom, within 1.
  HeapObj o;
  BuildCubeOutward(*o.o, -1, 1);
  Obj inner;
  BuildCubeOutward(inner, 0, 0.2f);
  for (int i = 0; i < inner.nVertices; ++i) inner.Vertices[i].Stok = inner.Vertices[i].Stok + CVector{0.3f, -1, -0.5f};
  o->Add(&inner);
  o->SetFaces();
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].Norm = WindingNormal(*o.o, o->Faces[i]);
  SelectExterior(o.o, false);
  for (int i = 0; i < o->nFaces; ++i) {
    const bool innerBottom = i >= 12 && o->Faces[i].Norm.y < -0.99f;
    EXPECT_EQ(o->Faces[i].tag2, i < 12 || innerBottom ? 1 : 0) << i;
  }
}

TEST(SelectExterior, NeighboursAreThoseOfTheOrderedEdgeSearch) {
  // Separate vertices per face, a turned face and a tile apart: the neighbour
  // fields equal Face_01QZ, Face_12QZ and Face_20QZ over the whole object.
  HeapObj o;
  CubeSoup(*o.o, -1, 1);
  Flip(*o.o, 5);
  Obj tile;
  FloorAndTile(tile);
  o->Add(&tile);
  o->SetFaces();
  SelectExterior(o.o, false);
  for (int i = 0; i < o->nFaces; ++i) {
    EXPECT_EQ(o->Faces[i].f01, o->Face_01QZ(i, 0, o->nFaces)) << i;
    EXPECT_EQ(o->Faces[i].f12, o->Face_12QZ(i, 0, o->nFaces)) << i;
    EXPECT_EQ(o->Faces[i].f20, o->Face_20QZ(i, 0, o->nFaces)) << i;
  }
  EXPECT_EQ(o->Faces[5].f01, -1);
}

TEST(SelectExterior, BadObjectsAreLeftAlone) {
  SelectExterior(nullptr, false);
  HeapObj empty;
  SelectExterior(empty.o, false);
  HeapObj o;
  BuildCubeOutward(*o.o, -1, 1);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 7;
  o->Faces[4].v1 = 8;
  SelectExterior(o.o, false);
  for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].tag2, 7) << i;
}

TEST(RecursTagExt, MarksUpToTheLevelAndReadsTheSelectionBeyond) {
  // A chain of four faces 0 - 1 - 2 - 3 through f01 and f12; face 2 selected.
  struct Case {
    int level, face;
    bool answer;
    std::vector<int> tags;
  } cases[] = {
      {1, 2, true, {0, 0, 0, 0}},     // past the start level: the face's own selection
      {0, 0, false, {1, 0, 0, 0}},    // reads face 1
      {0, 1, true, {0, 1, 0, 0}},     // reads faces 0 and 2
      {-1, 0, true, {1, 1, 0, 0}},    // marks 0 and 1, reads 2 and meets 0 again
      {-3, 0, true, {1, 1, 1, 1}},    // marks all
      {0, 4, false, {0, 0, 0, 0}},    // outside the object
      {0, -1, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 10 + c.face);
    Obj o;
    o.Init(3, 4);
    for (int i = 0; i < 4; ++i) {
      CFace& f = o.Faces[i];
      f.f01 = i > 0 ? i - 1 : -1;
      f.f12 = i < 3 ? i + 1 : -1;
      f.f20 = -1;
    }
    o.Faces[2].tag2 = 1;
    EXPECT_EQ(RecursTagExt(c.level, &o, c.face), c.answer);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o.Faces[i].tag, c.tags[i]) << i;
  }
  // An already marked face answers with its selection.
  Obj o;
  o.Init(3, 1);
  o.Faces[0].tag = 1;
  o.Faces[0].tag2 = 1;
  o.Faces[0].f01 = o.Faces[0].f12 = o.Faces[0].f20 = -1;
  EXPECT_TRUE(RecursTagExt(-5, &o, 0));
}

TEST(GroundFaces, SameHitsAsAScanOfEveryFace) {
  // A bumpy placed terrain of 24 x 24 cells; drops at scattered points, some
  // outside it, against IntersectFace over every face in order.
  HeapObj t;
  const int n = 24;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  unsigned seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xffff; };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) p.push_back({(float)i - n / 2, (float)(next() % 100) * 0.02f, (float)j - n / 2});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i;
      tris.push_back({a, a + n + 2, a + 1});
      tris.push_back({a, a + n + 1, a + n + 2});
    }
  Build(*t.o, p, tris);
  t->Coo.Init(0.25f, 3, -0.5f);
  t->Rot.Init(0, 20, 0);
  CGroundFaces ground;
  ground.Build(t.o);
  int hits = 0;
  for (int k = 0; k < 200; ++k) {
    const float x = (float)(next() % 3000) * 0.01f - 15, z = (float)(next() % 3000) * 0.01f - 15;
    const CVector a{x, 1, z};
    CVector b{x, 1000, z}, want = b;
    bool any = false;
    for (int f = 0; f < t->nFaces; ++f)
      if (t->IntersectFace(const_cast<CVector&>(a), want, &t->Faces[f])) want.y = t->HitPoint.y, any = true;
    EXPECT_EQ(ground.Lower(a, b), any) << k;
    EXPECT_EQ(b.y, want.y) << k;
    hits += any;
  }
  EXPECT_GT(hits, 100);
  EXPECT_LT(hits, 200);
  // No object, or a bad one: nothing to hit.
  CGroundFaces none;
  none.Build(nullptr);
  CVector b{0, 1000, 0};
  EXPECT_FALSE(none.Lower(CVector{0, 0, 0}, b));
  t->Faces[3].v2 = -4;
  none.Build(t.o);
  EXPECT_FALSE(none.Lower(CVector{0, 0, 0}, b));
  EXPECT_EQ(b.y, 1000);
}

}  // namespace exterior_cases
