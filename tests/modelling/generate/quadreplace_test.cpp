// Quad replacement: fitted and unscaled copies, tile offsets, the corner
// patterns, pieces that are no quad, skipped quads, winding, keys, refusals.
#include "modelling/generate/quadreplace.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh_helpers.h"

namespace quadreplace_test {

struct Corner {
  CVector p;
  float u, v;
};

// The square 0..2 in x and z at y = 0 mapped over the unit tile, corners in
// the winding of its first face.
const Corner kSquare[4] = {{{0, 0, 0}, 0, 0}, {{2, 0, 0}, 1, 0}, {{2, 0, 2}, 1, 1}, {{0, 0, 2}, 0, 1}};

// A quad of faces (0, 1, 2) and (0, 2, 3), both selected, then the extra
// triangles (unselected, vertices of their own).
void QuadObject(CObject3D& o, const Corner q[4], const std::vector<std::vector<CVector>>& extra = {}) {
  std::vector<CVector> p;
  std::vector<Tri> t = {{0, 1, 2}, {0, 2, 3}};
  for (int i = 0; i < 4; ++i) p.push_back(q[i].p);
  for (const auto& e : extra) {
    const int b = (int)p.size();
    for (const CVector& x : e) p.push_back(x);
    t.push_back({b, b + 1, b + 2});
  }
  Build(o, p, t);
  for (int i = 0; i < 4; ++i) o.Vertices[i].Map.Init(q[i].u, q[i].v);
  o.Faces[0].tag2 = o.Faces[1].tag2 = 1;
}

// Two selected quads: q on vertices 0..3 (faces 0, 1), r on 4..7 (faces 2, 3).
void TwoQuads(CObject3D& o, const Corner q[4], const Corner r[4]) {
  std::vector<CVector> p;
  for (int i = 0; i < 4; ++i) p.push_back(q[i].p);
  for (int i = 0; i < 4; ++i) p.push_back(r[i].p);
  Build(o, p, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}});
  for (int i = 0; i < 4; ++i) o.Vertices[i].Map.Init(q[i].u, q[i].v), o.Vertices[4 + i].Map.Init(r[i].u, r[i].v);
  for (int f = 0; f < 4; ++f) o.Faces[f].tag2 = 1;
}

// The source: four vertices in the box 0..1 x 0..2 x 0..1, two faces, its own
// mapping.
void Source(CObject3D& s) {
  Build(s, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0.5f, 2, 0.25f}}, {{0, 1, 3}, {0, 3, 2}});
  for (int i = 0; i < 4; ++i) s.Vertices[i].Map.Init(0.1f * i, 0.2f + 0.1f * i);
}

void ExpectNear(const CVector& got, const CVector& want, int i) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << "vertex " << i;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << "vertex " << i;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << "vertex " << i;
}

std::vector<CVector> Positions(const CObject3D& o) {
  std::vector<CVector> v;
  for (int i = 0; i < o.nVertices; ++i) v.push_back(o.Vertices[i].Stok);
  return v;
}

void ExpectPositions(const CObject3D& o, const std::vector<CVector>& want) {
  ASSERT_EQ(o.nVertices, (int)want.size());
  for (int i = 0; i < o.nVertices; ++i) ExpectNear(o.Vertices[i].Stok, want[i], i);
}

// The face corners as triples.
std::vector<std::vector<int>> Corners(const CObject3D& o) {
  std::vector<std::vector<int>> c;
  for (int f = 0; f < o.nFaces; ++f) c.push_back({o.Faces[f].v0, o.Faces[f].v1, o.Faces[f].v2});
  return c;
}


TEST(ReplaceQuadsByMeshOriented, FittedCopiesFollowTheQuadAndItsTile) {
  // On kSquare the source's x runs to 2x, its z to 2 - 2z (from the D-C side
  // at z = 2 to the A-B side at z = 0) and its y along the normal +y.
  struct Case {
    const char* name;
    float du, dv;    // tile of the quad's mapping
    int scaleDepth;  // height times sqrt(max(4, 8) / |s|^2) = sqrt(8 / 6)
  } cases[] = {
      {"unit tile", 0, 0, 0},
      {"u tile 1..2 shifts the copy's u", 1, 0, 0},
      {"v tile 1..2 shifts the copy's v", 0, 1, 0},
      {"both", 1, 1, 0},
      {"scaled height", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Corner q[4];
    for (int i = 0; i < 4; ++i) q[i] = kSquare[i], q[i].u += c.du, q[i].v += c.dv;
    Obj o, s;
    QuadObject(o, q);
    Source(s);
    const std::vector<CVector> source = Positions(s);
    o.Modified = 0;
    ASSERT_TRUE(ReplaceQuadsByMeshOriented(&o, &s, c.scaleDepth, -1, 0));
    const float k = c.scaleDepth ? sqrtf(8.0f / 6.0f) : 1.0f;
    std::vector<CVector> want;
    for (const CVector& p : source) want.push_back(CVector{2 * p.x, p.y * k, 2 - 2 * p.z});
    ExpectPositions(o, want);
    EXPECT_EQ(Corners(o), Corners(s));
    for (int i = 0; i < o.nVertices; ++i) {
      EXPECT_NEAR(o.Vertices[i].Map.u, s.Vertices[i].Map.u + c.du, 1e-6f);
      EXPECT_NEAR(o.Vertices[i].Map.v, s.Vertices[i].Map.v + c.dv, 1e-6f);
    }
    for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag2, 0);
    EXPECT_EQ(o.Modified, 1);
    ExpectPositions(s, source);
  }
}

TEST(ReplaceQuadsByMeshOriented, ShiftSeatsUnscaledCopiesOnTheCentreAtTheHighestCorner) {
  Corner q[4] = {{{0, 0, 0}, 0, 0}, {{2, 1, 0}, 1, 0}, {{2, 3, 2}, 1, 1}, {{0, 0.5f, 2}, 0, 1}};
  Obj o, s;
  QuadObject(o, q, {{{5, 0, 5}, {6, 0, 5}, {5, 0, 6}}});
  Source(s);
  ASSERT_TRUE(ReplaceQuadsByMeshOriented(&o, &s, 1, -1, 1));
  // The unselected triangle first (its vertices kept in order), then the copy.
  std::vector<CVector> want = {{5, 0, 5}, {6, 0, 5}, {5, 0, 6}};
  for (int i = 0; i < s.nVertices; ++i) want.push_back(s.Vertices[i].Stok + CVector{1, 3, 1});
  ExpectPositions(o, want);
  for (int i = 0; i < s.nVertices; ++i) {
    EXPECT_EQ(o.Vertices[3 + i].Map.u, s.Vertices[i].Map.u);
    EXPECT_EQ(o.Vertices[3 + i].Map.v, s.Vertices[i].Map.v);
  }
  EXPECT_EQ(o.nFaces, 3);
}

TEST(ReplaceQuadsByMeshOriented, TheTurnedWindingForAddedAndEmptyStatusObjects) {
  // orient 1 reads the corners in the turned winding (the copy mirrored in x
  // and y here) and turns everything back after: the copies end up turned
  // against the source, the rest of the object as it was.
  struct Case {
    const char* name;
    int orient;
  } cases[] = {{"world object, Status not 0", -1}, {"added or Status 0", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o, s;
    QuadObject(o, kSquare, {{{5, 0, 5}, {6, 0, 5}, {5, 0, 6}}});
    Source(s);
    ASSERT_TRUE(ReplaceQuadsByMeshOriented(&o, &s, 0, c.orient, 0));
    ASSERT_EQ(o.nFaces, 3);
    EXPECT_EQ(Corners(o)[0], (std::vector<int>{0, 1, 2}));
    for (int f = 0; f < s.nFaces; ++f) {
      const CFace& a = s.Faces[f];
      const std::vector<int> want = c.orient >= 1 ? std::vector<int>{a.v0 + 3, a.v2 + 3, a.v1 + 3}
                                                  : std::vector<int>{a.v0 + 3, a.v1 + 3, a.v2 + 3};
      EXPECT_EQ(Corners(o)[1 + f], want);
    }
    for (int i = 0; i < s.nVertices; ++i) {
      const CVector p = s.Vertices[i].Stok;
      const CVector want = c.orient >= 1 ? CVector{2 - 2 * p.x, -p.y, 2 - 2 * p.z} : CVector{2 * p.x, p.y, 2 - 2 * p.z};
      ExpectNear(o.Vertices[3 + i].Stok, want, 3 + i);
    }
  }
}

TEST(ReplaceQuadsByMeshOriented, PiecesThatAreNoQuadStay) {
  Obj s;
  Source(s);
  {
    SCOPED_TRACE("two selected triangles beside unselected faces");
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
          {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}});
    const float uv[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (int i = 0; i < 6; ++i) o.Vertices[i].Map.Init(uv[i][0], uv[i][1]);
    o.Faces[0].tag2 = o.Faces[1].tag2 = 1;
    const std::vector<CVector> before = Positions(o);
    const auto corners = Corners(o);
    o.Modified = 0;
    ASSERT_TRUE(ReplaceQuadsByMeshOriented(&o, &s, 0, -1, 0));
    ExpectPositions(o, before);
    EXPECT_EQ(Corners(o), corners);
    EXPECT_EQ(o.Modified, 1);
  }
  {
    SCOPED_TRACE("a lone selected triangle: the arrays are rebuilt all the same");
    Obj o;
    Build(o, {{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 0, 1}}, {{0, 3, 2}});
    o.Faces[0].tag2 = 1;
    o.Modified = 0;
    ASSERT_TRUE(ReplaceQuadsByMeshOriented(&o, &s, 0, -1, 0));
    ExpectPositions(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    EXPECT_EQ(Corners(o), (std::vector<std::vector<int>>{{0, 2, 1}}));
    EXPECT_EQ(o.Modified, 1);
  }
  {
    SCOPED_TRACE("nothing selected: nothing changes");
    Obj o;
    QuadObject(o, kSquare);
    o.Faces[0].tag2 = o.Faces[1].tag2 = 0;
    o.Modified = 0;
    ASSERT_TRUE(ReplaceQuadsByMeshOriented(&o, &s, 0, 1, 0));
    EXPECT_EQ(o.nFaces, 2);
    EXPECT_EQ(Corners(o), (std::vector<std::vector<int>>{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(o.Modified, 0);
  }
}

TEST(ReplaceQuadsByMeshOriented, QuadsWhoseCornersCannotBeReadAreSkipped) {
  struct Case {
    const char* name;
    Corner q[4];
    int shift;
  } cases[] = {
      {"mapping fits no pattern", {{{0, 0, 0}, 0, 0}, {{2, 0, 0}, 1, 0}, {{2, 0, 2}, 1, 0}, {{0, 0, 2}, 0, 0}}, 0},
      {"a v of exactly 0.5", {{{0, 0, 0}, 0, 0}, {{2, 0, 0}, 1, 0}, {{2, 0, 2}, 1, 0.5f}, {{0, 0, 2}, 0, 1}}, 1},
      {"degenerate, fitted", {{{0, 0, 0}, 0, 0}, {{1, 0, 0}, 1, 0}, {{2, 0, 0}, 1, 1}, {{3, 0, 0}, 0, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o, s;
    // A second, sound quad beside it is still replaced.
    Corner r[4];
    for (int i = 0; i < 4; ++i) r[i] = kSquare[i], r[i].p += CVector{10, 0, 0};
    TwoQuads(o, c.q, r);
    Source(s);
    ASSERT_TRUE(ReplaceQuadsByMeshOriented(&o, &s, 0, -1, c.shift));
    ASSERT_EQ(o.nFaces, 2 + s.nFaces);
    EXPECT_EQ(Corners(o)[0], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Corners(o)[1], (std::vector<int>{0, 2, 3}));
    for (int i = 0; i < 4; ++i) ExpectNear(o.Vertices[i].Stok, c.q[i].p, i);
    ASSERT_EQ(o.nVertices, 4 + s.nVertices);
    for (int i = 0; i < s.nVertices; ++i) {
      const CVector p = s.Vertices[i].Stok;
      ExpectNear(o.Vertices[4 + i].Stok, c.shift ? p + CVector{11, 0, 1} : CVector{10 + 2 * p.x, p.y, 2 - 2 * p.z}, 4 + i);
    }
  }
}

TEST(ReplaceQuadsByMeshOriented, KeyFramesFollowTheKeptVertices) {
  HeapObj h;
  Obj s;
  QuadObject(*h.o, kSquare, {{{5, 0, 5}, {6, 0, 5}, {5, 0, 6}}});
  CObject3D* o = h.o;
  o->Keys[0] = new CShortVertex[o->nVertices]();
  o->nKeys = 1;
  for (int i = 0; i < o->nVertices; ++i) o->Keys[0][i].Stok = CVector{(float)i, 100, 0};
  Source(s);
  ASSERT_TRUE(ReplaceQuadsByMeshOriented(o, &s, 0, -1, 0));
  ASSERT_EQ(o->nKeys, 1);
  for (int i = 0; i < 3; ++i) ExpectEq(o->Keys[0][i].Stok, V3{(float)(4 + i), 100, 0}, "kept vertex");
  for (int i = 3; i < o->nVertices; ++i) ExpectNear(o->Keys[0][i].Stok, o->Vertices[i].Stok, i);
}

TEST(ReplaceQuadsByMeshOriented, NothingKeptLeavesTheQuadsAndTheChangedFlag) {
  // A source of vertices only: the quad goes, no face would be kept.
  Obj o, s;
  QuadObject(o, kSquare);
  Build(s, {{0, 0, 0}, {1, 0, 1}}, {});
  o.Modified = 0;
  ASSERT_TRUE(ReplaceQuadsByMeshOriented(&o, &s, 0, -1, 0));
  EXPECT_EQ(Corners(o), (std::vector<std::vector<int>>{{0, 1, 2}, {0, 2, 3}}));
  EXPECT_EQ(o.Modified, 0);
}

TEST(ReplaceQuadsByMeshOriented, RefusesWhatItCannotUse) {
  Obj s, flat;
  Source(s);
  Build(flat, {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}, {{0, 1, 2}});  // no x extent
  {
    Obj o;
    QuadObject(o, kSquare);
    o.Modified = 0;
    EXPECT_FALSE(ReplaceQuadsByMeshOriented(nullptr, &s, 0, -1, 0));
    EXPECT_FALSE(ReplaceQuadsByMeshOriented(&o, nullptr, 0, -1, 0));
    EXPECT_FALSE(ReplaceQuadsByMeshOriented(&o, &o, 0, -1, 0));
    EXPECT_FALSE(ReplaceQuadsByMeshOriented(&o, &flat, 0, 1, 0));
    EXPECT_EQ(Corners(o), (std::vector<std::vector<int>>{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(o.Modified, 0);
    EXPECT_TRUE(ReplaceQuadsByMeshOriented(&o, &flat, 0, -1, 1)) << "unscaled copies need no extent";
    EXPECT_EQ(o.nFaces, 1);
  }
  {
    Obj o, bad;
    QuadObject(o, kSquare);
    Source(bad);
    bad.Faces[1].v2 = 4;
    EXPECT_FALSE(ReplaceQuadsByMeshOriented(&o, &bad, 0, -1, 0));
    o.Faces[0].v1 = -3;
    EXPECT_FALSE(ReplaceQuadsByMeshOriented(&o, &s, 0, -1, 0));
    EXPECT_EQ(o.nFaces, 2);
  }
}

TEST(QuadFromSelectedTag, CornerPatternsAndTheFreeCorner) {
  // The v values of K0..K3 decide where A starts.
  struct Case {
    const char* name;
    float v[4];
    int a;  // index of A among K0..K3, -1 for none
  } cases[] = {
      {"K0 K1 low", {0.1f, 0.2f, 0.9f, 0.8f}, 0}, {"K1 K2 low", {0.9f, 0.1f, 0.2f, 0.8f}, 1},
      {"K2 K3 low", {0.9f, 0.8f, 0.1f, 0.2f}, 2}, {"K3 K0 low", {0.1f, 0.8f, 0.9f, 0.2f}, 3},
      {"diagonal", {0.1f, 0.9f, 0.1f, 0.9f}, -1}, {"0.5 fits none", {0.1f, 0.2f, 0.5f, 0.8f}, -1},
      {"v tile 1..2", {1.1f, 1.2f, 1.9f, 1.8f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Corner q[4];
    for (int i = 0; i < 4; ++i) q[i] = kSquare[i], q[i].v = c.v[i];
    Obj o;
    QuadObject(o, q);
    o.SetF012();
    o.Faces[0].tag = o.Faces[1].tag = 7;
    const CVector unset{-1, -1, -1};
    CVector A = unset, B = unset, C = unset, D = unset;
    CVector2 off{{5}, {5}};
    EXPECT_EQ(QuadFromSelectedTag(&o, 7, &A, &B, &C, &D, &off), c.a >= 0);
    EXPECT_EQ(off.v, c.v[0] > 1 ? 1.0f : 0.0f);
    EXPECT_EQ(off.u, 0.0f);
    if (c.a < 0) {
      ExpectEq(A, V3{-1, -1, -1}, "A not written");
      continue;
    }
    ExpectEq(A, V3{q[c.a].p.x, q[c.a].p.y, q[c.a].p.z}, "A");
    ExpectEq(B, V3{q[(c.a + 1) % 4].p.x, q[(c.a + 1) % 4].p.y, q[(c.a + 1) % 4].p.z}, "B");
    ExpectEq(C, V3{q[(c.a + 2) % 4].p.x, q[(c.a + 2) % 4].p.y, q[(c.a + 2) % 4].p.z}, "C");
    ExpectEq(D, V3{q[(c.a + 3) % 4].p.x, q[(c.a + 3) % 4].p.y, q[(c.a + 3) % 4].p.z}, "D");
  }
}

TEST(QuadFromSelectedTag, TheSharedEdgeSetsWhereTheFreeCornerGoes) {
  // The square moved to 1..3, mapped as kSquare: the first face starting at
  // another corner, or sharing another of its edges, gives the same A to D;
  // a second face running the shared edge the same way brings in the origin.
  struct Case {
    const char* name;
    Tri f1, f2;
    bool written;
    V3 a, b, c, d;
  } cases[] = {
      {"shared edge 2-0", {0, 1, 2}, {0, 2, 3}, true, {1, 0, 1}, {3, 0, 1}, {3, 0, 3}, {1, 0, 3}},
      {"shared edge 0-1", {2, 0, 1}, {2, 3, 0}, true, {1, 0, 1}, {3, 0, 1}, {3, 0, 3}, {1, 0, 3}},
      {"shared edge 1-2", {1, 2, 0}, {0, 2, 3}, true, {1, 0, 1}, {3, 0, 1}, {3, 0, 3}, {1, 0, 3}},
      {"same direction: the free corner is the origin", {0, 2, 3}, {3, 0, 1}, true, {0, 0, 0}, {1, 0, 1},
       {3, 0, 3}, {1, 0, 3}},
      {"no shared edge", {0, 1, 2}, {0, 3, 3}, false, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    std::vector<CVector> p;
    for (int i = 0; i < 4; ++i) p.push_back(kSquare[i].p + CVector{1, 0, 1});
    Build(o, p, {c.f1, c.f2});
    for (int i = 0; i < 4; ++i) o.Vertices[i].Map.Init(kSquare[i].u, kSquare[i].v);
    o.SetF012();
    o.Faces[0].tag = o.Faces[1].tag = 2;
    CVector A{-1, -1, -1}, B = A, C = A, D = A;
    CVector2 off;
    EXPECT_EQ(QuadFromSelectedTag(&o, 2, &A, &B, &C, &D, &off), c.written);
    ExpectEq(A, c.a, "A");
    ExpectEq(B, c.b, "B");
    ExpectEq(C, c.c, "C");
    ExpectEq(D, c.d, "D");
  }
  Obj one;
  QuadObject(one, kSquare);
  one.SetF012();
  one.Faces[0].tag = 4;
  CVector A, B, C, D;
  CVector2 off;
  EXPECT_FALSE(QuadFromSelectedTag(&one, 4, &A, &B, &C, &D, &off)) << "one face with the tag";
  EXPECT_FALSE(QuadFromSelectedTag(&one, 0, &A, nullptr, &C, &D, &off));
  EXPECT_FALSE(QuadFromSelectedTag(nullptr, 1, &A, &B, &C, &D, &off));
}

TEST(FaceCompletion, TheThirdCornerOfAnEdgeInWindingOrder) {
  Obj o;
  Build(o, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}});
  for (int i = 0; i < 3; ++i) o.Vertices[i].Map.Init((float)i, (float)(10 + i));
  struct Case {
    const char* name;
    int face, b, a;
    V3 want;
    float u, v;
  } cases[] = {
      {"0 -> 1 gives 2", 0, 1, 0, {7, 8, 9}, 2, 12}, {"1 -> 2 gives 0", 0, 2, 1, {1, 2, 3}, 0, 10},
      {"2 -> 0 gives 1", 0, 0, 2, {4, 5, 6}, 1, 11},  {"1 -> 0 runs against the face", 0, 0, 1, {0, 0, 0}, 0, 0},
      {"a face outside the object", 1, 1, 0, {0, 0, 0}, 0, 0}, {"a negative face", -1, 1, 0, {0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectEq(FaceCompletion(&o, c.face, c.b, c.a), c.want, "position");
    const CVector2 m = FaceCompletionMap(&o, c.face, c.b, c.a);
    EXPECT_EQ(m.u, c.u);
    EXPECT_EQ(m.v, c.v);
  }
  ExpectEq(FaceCompletion(nullptr, 0, 1, 0), V3{0, 0, 0}, "null object");
}

}  // namespace quadreplace_test
