// Open-edge and close-vertex selections: border vertices by index and by
// position, the ring round a selection, the face and table look-ups and the
// selection-carrying weld.
#include "modelling/borders/openedges.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace openedges_test {

std::vector<int> Selected(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nVertices; ++i)
    if (o.Vertices[i].tag2) s.push_back(i);
  return s;
}

void SelectAll(CObject3D& o) {
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = 1;
}

// A 3 x 3 patch as a fan of eight triangles round its centre, each triangle
// with three vertices of its own: vertex 3k is the centre copy of triangle k.
void SeparateFan(CObject3D& o) {
  const CVector ring[8] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}, {0, 0, 2}, {0, 0, 1}};
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int k = 0; k < 8; ++k) {
    p.push_back({1, 0, 1});
    p.push_back(ring[(k + 1) % 8]);
    p.push_back(ring[k]);
    t.push_back({3 * k, 3 * k + 1, 3 * k + 2});
  }
  Build(o, p, t);
}

// The strip and quads of the flattening tests: the edge x = 1 holds a
// T-junction at vertex 4, whose edges are open by index and by position.
void TJunction(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1}, {2, 0, 2}},
        {{0, 2, 1}, {1, 2, 3}, {1, 4, 5}, {5, 4, 6}, {4, 3, 6}, {6, 3, 7}});
}

TEST(OpenEdges, SelectOnEdges) {
  struct Case {
    const char* name;
    void (*build)(CObject3D&);
    int mode, onlySelected;
    int selectedFace;  // the only face with tag2 set; -1 every face
    std::vector<int> want;
  } cases[] = {
      {"closed cube: no open edge", [](CObject3D& o) { BuildCube02(o); }, 1, 1, -1, {}},
      {"one triangle", [](CObject3D& o) { Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}}); }, 1, 0, -1, {0, 1, 2}},
      {"coincident copies are shared edges", SeparateFan, 1, 0, -1,
       {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23}},
      {"every open edge", TJunction, 1, 0, -1, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"checked: the T-junction is no border", TJunction, 0, 0, -1, {0, 1, 2, 3, 5, 6, 7}},
      {"another mode marks nothing", TJunction, 2, 0, -1, {}},
      {"only the selected face", TJunction, 1, 1, 0, {0, 1, 2}},
      {"a face selection other than 1 visits every face", TJunction, 1, 2, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    c.build(o);
    SelectAll(o);
    for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag2 = c.selectedFace < 0 || f == c.selectedFace;
    FlattenEdgesSelect(&o, c.mode, c.onlySelected);
    EXPECT_EQ(Selected(o), c.want);
  }
}

TEST(OpenEdges, UnselectNonEdgesByIndexAndByPosition) {
  struct Case {
    const char* name;
    void (*build)(CObject3D&);
    bool near;
    std::vector<int> want;
  } cases[] = {
      {"one triangle keeps its three", [](CObject3D& o) { Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}}); },
       false, {0, 1, 2}},
      {"separate triangles: every edge open by index", SeparateFan, false,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
      {"by position the centre copies go", SeparateFan, true,
       {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23}},
      {"closed cube keeps nothing", [](CObject3D& o) { BuildCube02(o); }, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    c.build(o);
    SelectAll(o);
    if (c.near) UnselectNonEdgesNear(&o);
    else UnselectNonEdges(&o);
    EXPECT_EQ(Selected(o), c.want);
  }
  // An open edge counts only when both ends are selected.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  o.Vertices[0].tag2 = o.Vertices[1].tag2 = 5;
  UnselectNonEdges(&o);
  EXPECT_EQ(Selected(o), (std::vector<int>{0, 1}));
  EXPECT_EQ(o.Vertices[0].tag2, 1);
}

TEST(OpenEdges, CloseRingOfOneVertex) {
  // One centre copy selected: every face reaches it by position, so the ring
  // is the sixteen outer corners; the other centre copies are not taken.
  const std::vector<int> ring = {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23};
  for (bool only : {false, true}) {
    SCOPED_TRACE(only);
    Obj o;
    SeparateFan(o);
    o.Vertices[6].tag2 = 1;
    if (only) JustOnlyCloseEdgesSelect(&o);
    else JustCloseEdgesSelect(&o);
    std::vector<int> want = ring;
    if (!only) want.insert(want.begin() + 4, 6);
    EXPECT_EQ(Selected(o), want);
  }
}

TEST(OpenEdges, CornerPriorityPicksThePair) {
  // One face; vertex 3, selected, lies within the coincidence distance of
  // none, one or two of its corners.
  struct Case {
    const char* name;
    bool at[3];  // which corners sit at vertex 3's position
    std::vector<int> want;
  } cases[] = {
      {"on v0", {true, false, false}, {1, 2}},
      {"on v1", {false, true, false}, {0, 2}},
      {"on v1 and v2: the pair (v0, v1)", {false, true, true}, {0, 1}},
      {"on v0 and v1", {true, true, false}, {0, 2}},
      {"on no corner", {false, false, false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CVector P{5, 5, 5};
    const CVector free[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    std::vector<CVector> p;
    for (int k = 0; k < 3; ++k) p.push_back(c.at[k] ? P : free[k]);
    p.push_back(P + CVector{0.002f, 0, 0});  // 4e-6 squared: coincides
    Obj o;
    Build(o, p, {{0, 1, 2}});
    o.Vertices[3].tag2 = 1;
    JustOnlyCloseEdgesSelect(&o);
    EXPECT_EQ(Selected(o), c.want);
  }
}

// The ring through the position grid equals the one found by comparing every
// selected vertex with every corner, on a cloud of near and coinciding points.
TEST(OpenEdges, CloseRingMatchesTheFullComparison) {
  unsigned seed = 99;
  auto rnd = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)n);
  };
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // Points on a lattice of 0.003 (coinciding with axis neighbours, not with
    // diagonal ones), shifted by up to 0.0008.
    std::vector<CVector> p;
    for (int i = 0; i < 600; ++i)
      p.push_back({rnd(8) * 0.003f + rnd(9) * 0.0001f, rnd(8) * 0.003f - 0.01f, rnd(4) * 0.003f + 1000.0f * (round == 3)});
    std::vector<Tri> t;
    for (int i = 0; i < 400; ++i) t.push_back({rnd(600), rnd(600), rnd(600)});
    for (bool only : {false, true}) {
      Obj o;
      Build(o, p, t);
      for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = rnd(5) == 0;
      std::vector<int> tag(o.nVertices, 0);
      auto at = [&](int a, int b) { return (o.Vertices[a].Stok - o.Vertices[b].Stok).Norme2() < SMALLF; };
      for (int P = 0; P < o.nVertices; ++P) {
        if (!o.Vertices[P].tag2) continue;
        for (const Tri& f : t) {
          if (at(P, f.c)) tag[f.a] = tag[f.b] = 1;
          else if (at(P, f.b)) tag[f.a] = tag[f.c] = 1;
          else if (at(P, f.a)) tag[f.b] = tag[f.c] = 1;
        }
      }
      std::vector<int> want;
      for (int i = 0; i < o.nVertices; ++i)
        if (only ? tag[i] && !o.Vertices[i].tag2 : tag[i] || o.Vertices[i].tag2) want.push_back(i);
      if (only) JustOnlyCloseEdgesSelect(&o);
      else JustCloseEdgesSelect(&o);
      EXPECT_EQ(Selected(o), want);
      EXPECT_GT(want.size(), 20u);
    }
  }
}

TEST(OpenEdges, RefusedObjectsKeepTheirSelection) {
  for (int op = 0; op < 5; ++op) {
    SCOPED_TRACE(op);
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 1}});
    o.Faces[1].v2 = 9;  // outside the vertex array
    for (int i = 0; i < 3; ++i) o.Vertices[i].tag2 = i == 1 ? 3 : 0, o.Vertices[i].tag = 7;
    switch (op) {
      case 0: FlattenEdgesSelect(&o, 1, 0); break;
      case 1: JustCloseEdgesSelect(&o); break;
      case 2: JustOnlyCloseEdgesSelect(&o); break;
      case 3: UnselectNonEdges(&o); break;
      case 4: UnselectNonEdgesNear(&o); break;
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(o.Vertices[i].tag2, i == 1 ? 3 : 0);
      EXPECT_EQ(o.Vertices[i].tag, 7);
    }
  }
  Obj empty;
  empty.Init(3, 0);
  empty.Vertices[0].tag2 = 1;
  FlattenEdgesSelect(&empty, 1, 0);
  JustOnlyCloseEdgesSelect(&empty);
  UnselectNonEdges(&empty);
  EXPECT_EQ(empty.Vertices[0].tag2, 1);
  FlattenEdgesSelect(nullptr, 1, 0);
  JustCloseEdgesSelect(nullptr);
  UnselectNonEdgesNear(nullptr);
}

TEST(OpenEdges, FaceAndLinkLookups) {
  // Two triangles apart; vertex 6 coincides with vertex 0, vertex 7 lies on
  // no face.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}, {0.001f, 0, 0}, {9, 9, 9}},
        {{0, 2, 1}, {3, 5, 4}});
  struct Case {
    int face, vertex;
    bool in;
  } in[] = {{0, 0, true}, {0, 6, true}, {0, 3, false}, {1, 4, true}, {1, 7, false}, {2, 0, false}, {-1, 0, false},
            {0, 8, false}, {0, -1, false}};
  for (const Case& c : in) EXPECT_EQ(IsInFace(&o, c.face, c.vertex), c.in) << c.face << " " << c.vertex;
  struct Link {
    int a, b;
    bool none;
  } links[] = {{0, 1, false}, {6, 2, false}, {0, 6, false}, {0, 3, true}, {7, 7, true}, {2, 4, true},
               {0, 8, false}, {-1, 0, false}};
  for (const Link& c : links) EXPECT_EQ(NonLinkNonEdgesMergeSingle(&o, c.a, c.b), c.none) << c.a << " " << c.b;
  Obj bare;
  bare.Init(2, 0);
  EXPECT_TRUE(NonLinkNonEdgesMergeSingle(&bare, 0, 1));
  EXPECT_FALSE(IsInFace(nullptr, 0, 0));
  EXPECT_FALSE(NonLinkNonEdgesMergeSingle(nullptr, 0, 0));
}

TEST(OpenEdges, NearestTableEntryOnOneAxis) {
  CVector table[4] = {{5, 0, -3}, {2, 0, 7}, {8, 0, 7}, {2, 0, 1}};
  struct Case {
    CVector point;
    bool z;
    int count, want;
  } cases[] = {
      {{3, 0, 0}, false, 4, 1},   // x 2 twice: the first
      {{7, 0, 0}, false, 4, 2},
      {{0, 0, 6}, true, 4, 1},    // z 7 twice: the first
      {{0, 0, -2}, true, 4, 0},
      {{0, 0, 0}, false, 0, -1},
      {{1002, 0, 0}, false, 4, 2},  // 994 away still counts
      {{1008, 0, 0}, false, 4, -1},  // exactly 1000 does not
      {{-1000, 0, 1008}, true, 4, -1},
  };
  for (const Case& c : cases) {
    CVector p = c.point;
    EXPECT_EQ(c.z ? indexTabSupZ(p, table, c.count) : indexTabSupX(p, table, c.count), c.want)
        << p.x << " " << p.z;
  }
  CVector p{0, 0, 0};
  EXPECT_EQ(indexTabSupX(p, nullptr, 3), -1);
}

TEST(OpenEdges, WeldCarriesTheSelection) {
  // Two triangles sharing an edge by position (3 on 1, 4 on 2) and a third
  // that collapses: two faces come back.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {4, 0, 4}, {4, 0, 4}},
        {{0, 2, 1}, {3, 4, 5}, {6, 7, 5}});
  const int sel[8] = {0, 0x10005, 0, 7, 9, 0x1FFFF, 0, 0};
  for (int i = 0; i < 8; ++i) o.Vertices[i].tag2 = sel[i];
  for (int f = 0; f < 3; ++f) o.Faces[f].tag2 = 1;
  CObject3D* r = ConvertLinearTag2(&o);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nFaces, 2);
  ASSERT_EQ(r->nVertices, 5);  // 0, 1, 2, 5, 6 kept
  const int want[5] = {0, 5, 0, -1, 0};  // low 16 bits, sign-extended; a merged vertex takes its target's
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r->Vertices[i].tag2, want[i]) << i;
  EXPECT_EQ(o.Faces[0].tag2, 0);
  EXPECT_EQ(o.Faces[1].tag2, 0);
  EXPECT_EQ(o.Faces[2].tag2, 1);
  DeleteObject(r);

  Obj flat;
  Build(flat, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
  flat.Faces[0].tag2 = 1;
  EXPECT_EQ(ConvertLinearTag2(&flat), nullptr);
  EXPECT_EQ(flat.Faces[0].tag2, 1);
  EXPECT_EQ(ConvertLinearTag2(nullptr), nullptr);
}

}  // namespace openedges_test
