// Selection growth by levels, by connected groups and by proximity.
#include "modelling/select/levels.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace levels_cases {

std::vector<int> Selected(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nFaces; ++i)
    if (o.Faces[i].tag2) s.push_back(i);
  return s;
}

std::vector<int> SelectedVertices(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nVertices; ++i)
    if (o.Vertices[i].tag2) s.push_back(i);
  return s;
}

// A zigzag strip of n triangles along x: triangle k uses vertices k, k+1, k+2,
// so its neighbours are k - 1 and k + 1. One vertex more at the end, unused.
void Strip(CObject3D& o, int n) {
  std::vector<CVector> p;
  for (int j = 0; j < n + 2; ++j) p.push_back({0.5f * j, 0, (float)(j & 1)});
  p.push_back({100, 0, 0});
  std::vector<Tri> t;
  for (int k = 0; k < n; ++k) t.push_back(k & 1 ? Tri{k, k + 1, k + 2} : Tri{k, k + 2, k + 1});
  Build(o, p, t);
}

// Two cubes with shared corners, the second 10 along x; corners unshared when
// soup is set (every face on vertices of its own).
void TwoCubes(CObject3D& o, bool soup) {
  Obj a;
  BuildCube02(a);
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int c = 0; c < 2; ++c) {
    const int base = (int)p.size();
    for (int i = 0; i < a.nVertices; ++i) p.push_back(a.Vertices[i].Stok + CVector{10.0f * c, 0, 0});
    for (int i = 0; i < a.nFaces; ++i) {
      const CFace& f = a.Faces[i];
      t.push_back({base + f.v0, base + f.v1, base + f.v2});
    }
  }
  if (soup) {
    std::vector<CVector> q;
    for (Tri& x : t) {
      const int n = (int)q.size();
      q.push_back(p[x.a]), q.push_back(p[x.b]), q.push_back(p[x.c]);
      x = {n, n + 1, n + 2};
    }
    p = q;
  }
  Build(o, p, t);
}

TEST(DepthLinearMappingY, StripRisesOneStepPerLevel) {
  HeapObj o;
  Strip(*o.o, 6);
  o->Faces[0].tag2 = 1;
  o->Vertices[8].tag = 7;  // the unused vertex
  DepthLinearMappingY(o.o);
  // Levels 1 ... 6 along the strip: last level 6, step 1/7; vertex j takes the
  // level of face min(j, 5); the unused vertex keeps its tag.
  const float step = 1.0f / 7.0f;
  const float want[9] = {1, 2, 3, 4, 5, 6, 6, 6, 7};
  for (int j = 0; j < 9; ++j) EXPECT_FLOAT_EQ(o->Vertices[j].Map.y, want[j] * step) << "vertex " << j;
  EXPECT_TRUE(Selected(*o.o).empty());
  EXPECT_EQ(o->Modified, 1);
}

TEST(DepthLinearMappingY, NothingSelectedOrNoFaces) {
  HeapObj o;
  Strip(*o.o, 4);
  for (int j = 0; j < o->nVertices; ++j) o->Vertices[j].Map.y = 0.5f;
  DepthLinearMappingY(o.o);
  for (int j = 0; j < o->nVertices; ++j) EXPECT_EQ(o->Vertices[j].Map.y, 0.0f);

  HeapObj none;
  none->Init(2, 0);
  none->Vertices[0].tag = 3;
  none->Vertices[1].Map.y = 0.75f;
  DepthLinearMappingY(none.o);
  EXPECT_EQ(none->Vertices[0].Map.y, 1.5f);  // tag / 2
  EXPECT_EQ(none->Vertices[1].Map.y, 0.0f);
}

TEST(DepthLinearTag, ReturnsLastLevelPlusOne) {
  HeapObj o;
  Strip(*o.o, 5);
  o->SetF012();
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  o->Faces[2].tag = 1;
  EXPECT_EQ(DepthLinearTag(o.o), 4);  // levels 3 2 1 2 3: last 3
  const int want[5] = {3, 2, 1, 2, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(o->Faces[i].tag, want[i]);

  // A face holding level 3 before the walk carries it on from pass 3.
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  o->Faces[0].tag = 1;
  o->Faces[4].tag = 3;
  EXPECT_EQ(DepthLinearTag(o.o), 5);  // 1 2 3 4 3: pass 3 tags face 3, pass 4 nothing
  EXPECT_EQ(o->Faces[3].tag, 4);

  HeapObj none;
  none->Init(3, 0);
  EXPECT_EQ(DepthLinearTag(none.o), 2);
  EXPECT_EQ(DepthLinearTag(nullptr), 2);
}

TEST(TagDepthSelectFaces, LevelOverLastPlusTwo) {
  HeapObj o;
  Strip(*o.o, 4);
  o->Faces[0].tag2 = 1;
  TagDepthSelectFaces(o.o);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(o->Faces[i].coef, (i + 1) / 6.0f) << "face " << i;

  for (int i = 0; i < 4; ++i) o->Faces[i].tag2 = 0;
  TagDepthSelectFaces(o.o);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o->Faces[i].coef, 0.0f);
}

TEST(SelectFacesTagDepth, GrowsTowardsHigherStoredValues) {
  struct Case {
    const char* name;
    std::vector<float> value;
    std::vector<int> start, want;
  } cases[] = {
      {"rising values: the whole strip", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {0}, {0, 1, 2, 3, 4}},
      {"stops at a lower value", {0.1f, 0.2f, 0.3f, 0.2f, 0.5f}, {1}, {1, 2}},
      {"equal values never grow", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {2}, {2}},
      {"both ways from a valley", {0.3f, 0.2f, 0.1f, 0.2f, 0.3f}, {2}, {0, 1, 2, 3, 4}},
      {"no selection", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {}, {}},
  };
  for (const Case& c : cases) {
    HeapObj o;
    Strip(*o.o, 5);
    o->SetF012();
    for (int i = 0; i < 5; ++i) o->Faces[i].coef = c.value[i];
    for (int i : c.start) o->Faces[i].tag2 = 1;
    SelectFacesTagDepth(o.o);
    EXPECT_EQ(Selected(*o.o), c.want) << c.name;
    for (int i = 0; i < 5; ++i) EXPECT_LE(o->Faces[i].tag2, 1) << c.name;
  }
}

TEST(SelectFacesTagDepth, AfterThePrecalculationMovesOutward) {
  HeapObj o;
  Strip(*o.o, 6);
  o->Faces[0].tag2 = 1;
  TagDepthSelectFaces(o.o);
  for (int i = 0; i < 6; ++i) o->Faces[i].tag2 = i == 3;
  SelectFacesTagDepth(o.o);
  EXPECT_EQ(Selected(*o.o), (std::vector<int>{3, 4, 5}));
}

TEST(CloseFaceGroups, SelectsTheTouchedPieceOnly) {
  struct Case {
    const char* name;
    bool soup;
    int near;
    int wantCount;
  } cases[] = {
      {"shared corners", false, 0, 12},
      {"shared corners, near", false, 1, 12},
      {"unshared corners: the face alone", true, 0, 1},
      {"unshared corners, near: the piece", true, 1, 12},
  };
  for (const Case& c : cases) {
    HeapObj o;
    TwoCubes(*o.o, c.soup);
    o->Faces[3].tag2 = 1;
    CloseFaceGroups(o.o, c.near);
    const std::vector<int> s = Selected(*o.o);
    EXPECT_EQ((int)s.size(), c.wantCount) << c.name;
    for (int i : s) EXPECT_LT(i, 12) << c.name;
    EXPECT_EQ(o->Modified, 1) << c.name;
  }
  HeapObj none;
  TwoCubes(*none.o, false);
  none->Modified = 0;
  CloseFaceGroups(none.o, 0);
  EXPECT_TRUE(Selected(*none.o).empty());
  EXPECT_EQ(none->Modified, 0);
}

TEST(TagGroupCloseToCloseObjectTag, LabelsStoredNeighbourGroups) {
  HeapObj o;
  TwoCubes(*o.o, false);
  o->SetF012();
  EXPECT_EQ(TagGroupCloseToCloseObjectTag(o.o), 3);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(o->Faces[i].tag, i < 12 ? 1 : 2);
  HeapObj none;
  EXPECT_EQ(TagGroupCloseToCloseObjectTag(none.o), 1);
}

TEST(VerticesCloseToFaces, CornersOfNearUnselectedFaces) {
  // Two triangles sharing an edge, and a third far away.
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {50, 0, 0}, {51, 0, 0}, {50, 0, 1}},
        {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}});
  struct Case {
    const char* name;
    std::vector<int> selected;
    float factor;
    std::vector<int> want;
  } cases[] = {
      // The shared corners come through the unselected neighbour as well.
      {"neighbour selected", {1}, 2.0f, {0, 1, 2}},
      {"both selected: no test of their own", {0, 1}, 2.0f, {}},
      {"far face selected alone", {2}, 2.0f, {}},
      {"factor 0", {1}, 0.0f, {}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) o->Faces[i].tag2 = 0;
    for (int i : c.selected) o->Faces[i].tag2 = 1;
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag2 = 1;
    VerticesCloseToFaces(o.o, c.factor);
    EXPECT_EQ(SelectedVertices(*o.o), c.want) << c.name;
    for (int v = 0; v < o->nVertices; ++v) {
      bool corner = false;
      for (int i : c.selected) {
        const CFace& f = o->Faces[i];
        corner = corner || f.v0 == v || f.v1 == v || f.v2 == v;
      }
      EXPECT_EQ(o->Vertices[v].tag, corner ? 1 : 0) << c.name << " vertex " << v;
    }
  }
}

TEST(VerticesCloseToFaces, RefusesCornersOutsideTheArray) {
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  o->Faces[0].v2 = 9;
  o->Vertices[0].tag2 = 5;
  VerticesCloseToFaces(o.o, 2.0f);
  EXPECT_EQ(o->Vertices[0].tag2, 5);
  VerticesCloseToFaces(nullptr, 2.0f);
}

TEST(SelectDoublonsSel, SelectsTheWeldedPieceOfASelectedFace) {
  HeapObj none;
  TwoCubes(*none.o, true);
  EXPECT_FALSE(SelectDoublonsSel(none.o, 1.0f));
  EXPECT_TRUE(Selected(*none.o).empty());

  // Unshared corners join through the weld of the selected face's corners
  // only when the piece was welded already: a whole welded cube is one group.
  HeapObj o;
  TwoCubes(*o.o, false);
  o->Faces[15].tag2 = 1;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nLV = 100 + i;
  EXPECT_TRUE(SelectDoublonsSel(o.o, -1.0f));
  const std::vector<int> s = Selected(*o.o);
  ASSERT_EQ(s.size(), 12u);
  for (int i : s) EXPECT_GE(o->Vertices[o->Faces[i].v0].Stok.x, 9.0f);
  for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].nLV, 100 + i);
}

TEST(SelectDoublonsSel, FollowsTheFacesThroughTheReorder) {
  // Two spheres along x, large enough for the weld to reorder the faces: the
  // selection lands on the faces of the sphere holding the selected face.
  HeapObj s;
  s->Sphere(1, 32);
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (float dx : {6.0f, 0.0f}) {
    const int base = (int)p.size();
    for (int i = 0; i < s->nVertices; ++i) p.push_back(s->Vertices[i].Stok + CVector{dx, 0, 0});
    for (int i = 0; i < s->nFaces; ++i) t.push_back({base + s->Faces[i].v0, base + s->Faces[i].v1, base + s->Faces[i].v2});
  }
  ASSERT_GE(p.size(), 256u);
  HeapObj o;
  Build(*o.o, p, t);
  o->Faces[5].tag2 = 1;  // on the sphere at x = 6
  ASSERT_TRUE(SelectDoublonsSel(o.o, 1.0f));
  int count = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const bool far = o->Vertices[o->Faces[i].v0].Stok.x > 3.0f;
    EXPECT_EQ(o->Faces[i].tag2 != 0, far) << "face " << i;
    count += far;
  }
  EXPECT_EQ(count, s->nFaces);
}

}  // namespace levels_cases
