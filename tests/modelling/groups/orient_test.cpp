// Piece orientation (longest axis laid flat, vertical and flat pieces left,
// only selected pieces, keys) and the deeper selection (regions leading away
// from the origin, level regions, closed selections).
#include "modelling/groups/orient.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/matrix.h"
#include "mesh_helpers.h"

namespace orient_test {

// Appends a closed box of half sizes h about the origin, turned by R (row
// vectors) and moved to c; returns its first vertex.
int AddTurnedBox(std::vector<CVector>& p, std::vector<Tri>& t, CVector h, const CMatrix& R, CVector c) {
  const int b = (int)p.size();
  for (int i = 0; i < 8; ++i) {
    const CVector q{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
    p.push_back(q * R + c);
  }
  // Every side is split on the diagonal that joins its even corners, so the
  // corner scatter of the faces has the box's own axes.
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  auto even = [](int v) { return (((v & 1) + (v >> 1 & 1) + (v >> 2 & 1)) & 1) == 0; };
  for (const auto& q : quads) {
    if (even(q[0])) {
      t.push_back({b + q[0], b + q[2], b + q[1]});
      t.push_back({b + q[0], b + q[3], b + q[2]});
    } else {
      t.push_back({b + q[0], b + q[3], b + q[1]});
      t.push_back({b + q[1], b + q[3], b + q[2]});
    }
  }
  return b;
}

// The corners of that box as they stand once it is laid flat: unturned.
std::vector<CVector> FlatCorners(CVector h, CVector c) {
  std::vector<CVector> v;
  for (int i = 0; i < 8; ++i) v.push_back(CVector{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z} + c);
  return v;
}

CMatrix TurnZ(float radians) {
  CMatrix R;
  R.Id();
  R.RotationAngleVecteur(CVector{0, 0, 1}, radians);
  return R;
}

void ExpectNear(const CVector& got, const CVector& want, float tol, int i) {
  EXPECT_NEAR(got.x, want.x, tol) << "vertex " << i;
  EXPECT_NEAR(got.y, want.y, tol) << "vertex " << i;
  EXPECT_NEAR(got.z, want.z, tol) << "vertex " << i;
}

// A strip of n unit cells along x from x0 at y = 0, z from 0 to 1, two
// triangles a cell (cell k holds faces 2k and 2k + 1), and after it the
// extra triangles given by their three corners (vertices of their own).
void Strip(CObject3D& o, float x0, int n, const std::vector<std::vector<CVector>>& extra = {}) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i <= n; ++i) {
    p.push_back(CVector{x0 + i, 0, 0});
    p.push_back(CVector{x0 + i, 0, 1});
  }
  for (int i = 0; i < n; ++i) {
    const int a = 2 * i, b = a + 2, c = a + 1, d = a + 3;
    t.push_back({a, c, b});
    t.push_back({b, c, d});
  }
  for (const auto& e : extra) {
    const int b = (int)p.size();
    for (const CVector& q : e) p.push_back(q);
    t.push_back({b, b + 1, b + 2});
  }
  Build(o, p, t);
}

void SelectCells(CObject3D& o, int from, int to) {
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag2 = f >= 2 * from && f < 2 * to ? 1 : 0;
}

std::vector<int> Selected(const CObject3D& o) {
  std::vector<int> s;
  for (int f = 0; f < o.nFaces; ++f)
    if (o.Faces[f].tag2) s.push_back(f);
  return s;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> s;
  for (int f = from; f < to; ++f) s.push_back(f);
  return s;
}


TEST(OrientationVertical, LaysTheLongestAxisFlatOrLeavesThePiece) {
  struct Case {
    const char* name;
    CVector half;
    float turn;  // about z, radians
    bool flat;   // ends unturned (else as built)
  } cases[] = {
      {"40 degrees up", {3, 0.5f, 0.25f}, 0.6981317f, true},
      {"30 degrees down", {3, 0.5f, 0.25f}, -0.5235988f, true},
      {"0.002 from vertical is still turned", {3, 0.5f, 0.25f}, 1.5707964f - 0.002f, true},
      {"vertical stays", {0.5f, 3, 0.25f}, 0, false},
      {"within 0.001 of vertical stays", {3, 0.5f, 0.25f}, 1.5707964f - 0.0005f, false},
      {"horizontal stays", {3, 0.5f, 0.25f}, 0, false},
      {"a square plate (x and z tie) stays", {2, 0.25f, 2}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    const CVector at{5, 4, -2};
    AddTurnedBox(p, t, c.half, TurnZ(c.turn), at);
    Build(o, p, t);
    const std::vector<CVector> want = c.flat ? FlatCorners(c.half, at) : p;
    o.Modified = 0;
    OrientationVertical(&o);
    for (int i = 0; i < 8; ++i) ExpectNear(o.Vertices[i].Stok, want[i], 2e-3f, i);
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(OrientationVertical, NoSelectionTurnsEveryPieceAndLeavesAllSelected) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  const CVector h{3, 0.5f, 0.25f};
  AddTurnedBox(p, t, h, TurnZ(0.6f), CVector{0, 0, 0});
  AddTurnedBox(p, t, h, TurnZ(-1.0f), CVector{10, 2, 0});
  Build(o, p, t);
  OrientationVertical(&o);
  const std::vector<CVector> a = FlatCorners(h, {0, 0, 0}), b = FlatCorners(h, {10, 2, 0});
  for (int i = 0; i < 8; ++i) ExpectNear(o.Vertices[i].Stok, a[i], 2e-3f, i);
  for (int i = 0; i < 8; ++i) ExpectNear(o.Vertices[8 + i].Stok, b[i], 2e-3f, 8 + i);
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag2, 1);
}

TEST(OrientationVertical, OnlyPiecesWithASelectedFaceTurn) {
  HeapObj h;
  std::vector<CVector> p;
  std::vector<Tri> t;
  const CVector half{3, 0.5f, 0.25f};
  AddTurnedBox(p, t, half, TurnZ(0.6f), CVector{0, 0, 0});
  AddTurnedBox(p, t, half, TurnZ(0.6f), CVector{10, 0, 0});
  Build(*h.o, p, t);
  CObject3D* o = h.o;
  o->Faces[15].tag2 = 1;  // one face of the second box
  // A key frame one unit above the rest pose turns with it.
  o->Keys[0] = new CShortVertex[o->nVertices]();
  o->nKeys = 1;
  for (int i = 0; i < o->nVertices; ++i) o->Keys[0][i].Stok = o->Vertices[i].Stok + CVector{0, 1, 0};
  OrientationVertical(o);
  for (int i = 0; i < 8; ++i) ExpectEq(o->Vertices[i].Stok, V3{p[i].x, p[i].y, p[i].z}, "unselected piece");
  const std::vector<CVector> b = FlatCorners(half, {10, 0, 0});
  for (int i = 0; i < 8; ++i) ExpectNear(o->Vertices[8 + i].Stok, b[i], 2e-3f, 8 + i);
  // The key turns about the rest centre: (0, 1, 0) turned by -0.6 about z.
  const CVector up{sinf(0.6f), cosf(0.6f), 0};
  for (int i = 8; i < 16; ++i) ExpectNear(o->Keys[0][i].Stok, o->Vertices[i].Stok + up, 2e-3f, i);
  EXPECT_EQ((int)Selected(*o).size(), 1);
}

TEST(OrientationVertical, RefusesWhatItCannotRead) {
  OrientationVertical(nullptr);
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  AddTurnedBox(p, t, CVector{3, 0.5f, 0.25f}, TurnZ(0.6f), CVector{0, 0, 0});
  Build(o, p, t);
  o.Faces[2].v1 = -1;
  o.Modified = 0;
  OrientationVertical(&o);
  EXPECT_EQ(o.Modified, 0);
  for (int i = 0; i < 8; ++i) ExpectEq(o.Vertices[i].Stok, V3{p[i].x, p[i].y, p[i].z}, "kept");
  Obj empty;
  OrientationVertical(&empty);
  EXPECT_EQ(empty.Modified, 1);
}

TEST(SelectDeeper, SelectsTheRegionsLeadingAwayFromTheOrigin) {
  // Cells 4 and 5 of ten selected: the far region (from the origin) joins, the
  // near one does not; a triangle on the selection's side is level with its
  // border (d = 0) and never joins.
  struct Case {
    const char* name;
    float x0;
    std::vector<int> want;
  } cases[] = {
      {"strip at 0..10: the right part", 0, Range(8, 20)},
      {"strip at -10..0: the left part", -10, Range(0, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    const float x = c.x0 + 4;
    Strip(o, c.x0, 10, {{{x, 0, 1}, {x + 0.5f, 0, 1.5f}, {x + 1, 0, 1}}});
    SelectCells(o, 4, 6);
    o.Modified = 0;
    SelectDeeper(&o);
    EXPECT_EQ(Selected(o), c.want);
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(SelectDeeper, ClosedOrMissingSelectionsDeepenNothing) {
  struct Case {
    const char* name;
    int pieces;  // cubes
    std::vector<int> selected;
  } cases[] = {
      {"the whole object", 1, Range(0, 12)},
      {"one closed piece of two", 2, Range(12, 24)},
      {"nothing selected", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    CMatrix I;
    I.Id();
    for (int k = 0; k < c.pieces; ++k) AddTurnedBox(p, t, CVector{1, 1, 1}, I, CVector{4.0f * k + 3, 1, 2});
    Build(o, p, t);
    for (int f : c.selected) o.Faces[f].tag2 = 1;
    o.Modified = 0;
    SelectDeeper(&o);
    EXPECT_EQ(Selected(o), c.selected);
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(SelectDeeper, RefusesWhatItCannotRead) {
  SelectDeeper(nullptr);
  Obj o;
  Strip(o, 0, 10);
  SelectCells(o, 4, 6);
  o.Faces[0].v0 = o.nVertices;
  o.Modified = 0;
  SelectDeeper(&o);
  EXPECT_EQ(o.Modified, 0);
  EXPECT_EQ(Selected(o), Range(8, 12));
}

}  // namespace orient_test
