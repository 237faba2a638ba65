// Per-group mapping dispatch: which groups shift and by how much, the draws
// they take, the one-direction form, the pull towards the group mean, the
// selection of small groups and the one-time vertex push.
#include "modelling/mapping/dispatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/random.h"
#include "foundation/vector.h"
#include "mesh_helpers.h"

namespace dispatch_test {

// n separate triangles along x, mapped inside 0..1 (u by triangle, v by
// corner); triangle i is selected when selected[i].
void DsTriangles(CObject3D& o, const std::vector<bool>& selected) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (size_t i = 0; i < selected.size(); ++i) {
    const int b = (int)p.size();
    const float x = 3.0f * i;
    p.insert(p.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
    t.push_back({b, b + 2, b + 1});
  }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.01f * (i / 3), 0.3f * (i % 3));
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag2 = selected[i] ? 1 : 0;
}

// The shift of every corner of result face f against source face g.
CVector2 DsShift(const CObject3D& r, int f, const CObject3D& s, int g, int corner) {
  const int a[3] = {r.Faces[f].v0, r.Faces[f].v1, r.Faces[f].v2};
  const int b[3] = {s.Faces[g].v0, s.Faces[g].v1, s.Faces[g].v2};
  return r.Vertices[a[corner]].Map - s.Vertices[b[corner]].Map;
}

// The result faces in source order: the unselected ones first, then the selected.
std::vector<int> DsOrder(const std::vector<bool>& selected) {
  std::vector<int> order;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < selected.size(); ++i)
      if (selected[i] == (pass == 1)) order.push_back((int)i);
  return order;
}

}  // namespace dispatch_test

using namespace dispatch_test;

TEST(MappingDispatch, SelectedGroupsShiftByTheirDraws) {
  const std::vector<bool> sel = {true, false, true, true, false, true, true, true};
  for (int c : {0, 500, 999}) {
    Obj o;
    DsTriangles(o, sel);
    initrandom();
    CObject3D* r = DispatchMapCoord(&o, c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pos_RAND, 2 * 6) << "two draws a group";
    ASSERT_EQ(r->nFaces, o.nFaces);
    const std::vector<int> order = DsOrder(sel);
    int group = 0;
    for (int f = 0; f < r->nFaces; ++f) {
      const int g = order[f];
      float su = 0, sv = 0;
      if (sel[g]) {
        su = c < FILE_RAND[2 * group] % 1000 ? 1.0f : 0.0f;
        sv = c < FILE_RAND[2 * group + 1] % 1000 ? 1.0f : 0.0f;
        ++group;
      }
      for (int k = 0; k < 3; ++k) {
        const CVector2 d = DsShift(*r, f, o, g, k);
        EXPECT_FLOAT_EQ(d.u, su) << "c " << c << " face " << g;
        EXPECT_FLOAT_EQ(d.v, sv) << "c " << c << " face " << g;
      }
      EXPECT_EQ(r->Faces[f].tag2, 0);
      EXPECT_EQ(r->Faces[f].tag, 0);
    }
    for (int i = 0; i < r->nVertices; ++i) EXPECT_EQ(r->Vertices[i].tag2, 0);
    EXPECT_EQ(r->Modified, 1);
    for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag2, sel[i] ? 1 : 0) << "source selection kept";
    DeleteObject(r);
  }
}

TEST(MappingDispatch, ADrawWithRemainderZeroDoesNotShift) {
  int k = 0;
  while (FILE_RAND[k] % 1000 != 0 || FILE_RAND[k + 1] % 1000 == 0) ++k;
  Obj o;
  DsTriangles(o, {true});
  pos_RAND = k;
  CObject3D* r = DispatchMapCoord(&o, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(DsShift(*r, 0, o, 0, 0).u, 0);
  EXPECT_FLOAT_EQ(DsShift(*r, 0, o, 0, 0).v, 1);
  DeleteObject(r);
}

TEST(MappingDispatch, FacesSharingAVertexShiftTogetherOnce) {
  Obj o;
  // A quad of two triangles (one group) and a separate triangle.
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
        {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}});
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag2 = 1;
  initrandom();
  CObject3D* r = DispatchMapCoord(&o, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(pos_RAND, 4);
  ASSERT_EQ(r->nVertices, 7);
  const float su = 0 < FILE_RAND[0] % 1000 ? 1.0f : 0.0f;
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r->Vertices[i].Map.u - o.Vertices[i].Map.u, su) << i;
  DeleteObject(r);
}

TEST(MappingDispatch, OneWayFormFollowsTheLargestU) {
  const std::vector<bool> sel(12, true);
  for (bool wide : {false, true}) {
    Obj o;
    DsTriangles(o, sel);
    if (wide) o.Vertices[4].Map.u = 1.1f;
    initrandom();
    CObject3D* r = DispatchMapCoord1(&o, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pos_RAND, 24) << "both draws are made";
    int shifted = 0;
    for (int i = 0; i < r->nVertices; ++i) {
      const CVector2 d = r->Vertices[i].Map - o.Vertices[i].Map;
      EXPECT_FLOAT_EQ(wide ? d.u : d.v, 0) << i;
      shifted += (wide ? d.v : d.u) == 1;
    }
    EXPECT_GT(shifted, 0);
    DeleteObject(r);
  }
}

TEST(MappingDispatch, NoSelectionGivesACopy) {
  Obj o;
  DsTriangles(o, {false, false});
  initrandom();
  CObject3D* r = DispatchMapCoord(&o, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, &o);
  EXPECT_EQ(pos_RAND, 0);
  ASSERT_EQ(r->nVertices, o.nVertices);
  for (int i = 0; i < r->nVertices; ++i) EXPECT_EQ(r->Vertices[i].Map.u, o.Vertices[i].Map.u);
  DeleteObject(r);
}

TEST(MappingDispatch, BadObjectsGiveNull) {
  EXPECT_EQ(DispatchMapCoord(nullptr, 0), nullptr);
  Obj o;
  DsTriangles(o, {true});
  o.Faces[0].v2 = -1;
  EXPECT_EQ(DispatchMapCoord(&o, 0), nullptr);
  EXPECT_EQ(DispatchMapCoord1(&o, 0), nullptr);
  EXPECT_FALSE(AdaptToClamp2(&o));
  EXPECT_FALSE(Isolated(&o, 4));
}

TEST(MappingDispatch, AdaptToClamp2PullsTowardsTheGroupMean) {
  Obj o;
  // A quad mapped over 0..1 (mean 0.5), a selected triangle elsewhere and an unused vertex.
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {9, 9, 9}},
        {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}});
  for (int i = 0; i < 4; ++i) o.Vertices[i].Map.Init(o.Vertices[i].Stok.x, o.Vertices[i].Stok.y);
  for (int i = 4; i < 8; ++i) o.Vertices[i].Map.Init(3, 3);
  o.Vertices[7].Map.Init(7, 7);
  ASSERT_TRUE(AdaptToClamp2(&o));
  EXPECT_NEAR(o.Vertices[0].Map.u, 0.0005f, 1e-7f);
  EXPECT_NEAR(o.Vertices[3].Map.u, 0.9995f, 1e-7f);
  EXPECT_NEAR(o.Vertices[3].Map.v, 0.9995f, 1e-7f);
  EXPECT_FLOAT_EQ(o.Vertices[7].Map.u, 7) << "used by no face";

  // With a selection, the unselected faces keep their mapping.
  o.Faces[2].tag2 = 1;
  o.Vertices[4].Map.Init(2, 2);
  ASSERT_TRUE(AdaptToClamp2(&o));
  EXPECT_NEAR(o.Vertices[0].Map.u, 0.0005f, 1e-7f);
  EXPECT_NEAR(o.Vertices[4].Map.u, 2 + (2 - 8.0f / 3) * -SMALLF2, 1e-6f);
}

TEST(MappingDispatch, IsolatedSelectsSmallGroups) {
  // Groups of 1, 2 and 4 faces, apart; the quads' corners coincide but are not shared.
  std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::vector<Tri> t = {{0, 2, 1}};
  for (int q = 0; q < 3; ++q) {
    const float x = q < 1 ? 5.0f : 10.0f + (q - 1);
    const int b = (int)p.size();
    p.insert(p.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}});
    t.push_back({b, b + 2, b + 1});
    t.push_back({b + 1, b + 2, b + 3});
  }
  const struct {
    int maxFaces;
    std::vector<int> preselected, expected;
  } rows[] = {
      {2, {}, {1, 1, 1, 0, 0, 0, 0}},
      {4, {}, {1, 1, 1, 1, 1, 1, 1}},
      {0, {0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0, 0}},
      // Selected faces 0 and 3 group alone; the five others are group 0.
      {1, {0, 3}, {1, 0, 0, 1, 0, 0, 0}},
      {5, {0, 3}, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const auto& row : rows) {
    Obj o;
    Build(o, p, t);
    for (int f : row.preselected) o.Faces[f].tag2 = 1;
    ASSERT_TRUE(Isolated(&o, row.maxFaces));
    for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag2, row.expected[f]) << row.maxFaces << " face " << f;
  }
}

TEST(MappingDispatch, DecalouzeMovesMarkedVerticesAtThePointOnce) {
  Obj o;
  const CVector at{1, 2, 3};
  Build(o, {at, at, {1, 2, 3.1f}, at, {1.001f, 2, 3}}, {});
  const int marks[5] = {4, 5, 4, 4, 4};
  for (int i = 0; i < 5; ++i) o.Vertices[i].tag2 = marks[i];
  o.Vertices[3].tag = 1;
  Decalouze(&o, at, CVector{0, 1, 0}, 2, 4);
  Decalouze(&o, at, CVector{0, 1, 0}, 2, 4);
  const float y[5] = {4, 2, 2, 2, 4};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(o.Vertices[i].Stok.y, y[i]) << i;
  EXPECT_EQ(o.Vertices[0].tag, 1);
  Decalouze(nullptr, at, at, 1, 0);
}
