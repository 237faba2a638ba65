// Face groups by mapping and connection, hanging faces and face box tests.
#include "modelling/select/facetags.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace facetags_test {

// A 2 x 2 grid of quads in y = 0 mapped by (x / 2, z / 2). With seam the right
// half has its own copies of the middle column (x = 1), mapped 0.25 higher in u.
void MappedGrid(CObject3D& o, bool seam) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(2, p, t);
  if (seam) {
    for (int z = 0; z <= 2; ++z) p.push_back({1, 0, (float)z});
    for (Tri& f : t) {
      const bool right = p[f.a].x + p[f.b].x + p[f.c].x > 3.0f;
      for (int* x : {&f.a, &f.b, &f.c})
        if (right && *x % 3 == 1) *x = 9 + *x / 3;
    }
  }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector& q = o.Vertices[i].Stok;
    o.Vertices[i].Map = {q.x / 2 + (i >= 9 ? 0.25f : 0.0f), q.z / 2};
  }
}

bool Left(const CObject3D& o, int face) {
  const CFace& f = o.Faces[face];
  return o.Vertices[f.v0].Stok.x + o.Vertices[f.v1].Stok.x + o.Vertices[f.v2].Stok.x < 3.0f;
}

TEST(MappingCoordClosed, SelectionGrowsUpToAMappingSeam) {
  for (const bool seam : {false, true}) {
    Obj o;
    MappedGrid(o, seam);
    o.Faces[0].tag2 = 1;  // a left face
    ASSERT_TRUE(Left(o, 0));
    o.Modified = 0;
    MappingCoordClosed(&o);
    for (int i = 0; i < o.nFaces; ++i)
      EXPECT_EQ(o.Faces[i].tag2, !seam || Left(o, i) ? 1 : 0) << "seam " << seam << " face " << i;
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(MappingCoordClosed, NothingSelectedStaysSoAndBadInputChangesNothing) {
  Obj o;
  MappedGrid(o, false);
  MappingCoordClosed(&o);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag2, 0);
  o.Faces[3].tag2 = 1;
  o.Faces[1].v2 = 50;
  MappingCoordClosed(&o);
  EXPECT_EQ(o.Faces[0].tag2, 0);
  MappingCoordClosed(nullptr);
}

// Two separate cubes on their own shared corners; with a lone triangle first,
// or the first cube open (its last side missing), when asked.
void TwoCubes(CObject3D& o, bool triangleFirst, bool secondLarger) {
  Obj a, b;
  BuildCubeOutward(a, 0, 1);
  BuildCubeOutward(b, 5, 6);
  std::vector<CVector> p;
  std::vector<Tri> t;
  if (triangleFirst) {
    p.insert(p.end(), {{10, 0, 0}, {11, 0, 0}, {10, 0, 1}});
    t.push_back({0, 1, 2});
  }
  for (CObject3D* c : {(CObject3D*)&a, (CObject3D*)&b}) {
    const int base = (int)p.size();
    for (int i = 0; i < c->nVertices; ++i) p.push_back(c->Vertices[i].Stok);
    const int n = secondLarger && c == &a ? c->nFaces - 2 : c->nFaces;
    for (int i = 0; i < n; ++i) t.push_back({base + c->Faces[i].v0, base + c->Faces[i].v1, base + c->Faces[i].v2});
  }
  Build(o, p, t);
}

TEST(TagWithNeartoNear, LargestGroupWinsTheEarliestOnTies) {
  struct Case {
    const char* name;
    bool triangleFirst, secondLarger;
    int result;
    float markedBelow;  // the marked vertices are those with x below this
    float markedAbove;  // ... and above this
  };
  const Case cases[] = {
      {"two equal cubes", false, false, 1, 2, 100},
      {"the second cube larger", false, true, 2, -1, 4},
      {"a triangle first", true, false, 2, 2, 100},
  };
  for (const Case& c : cases) {
    Obj o;
    TwoCubes(o, c.triangleFirst, c.secondLarger);
    EXPECT_EQ(TagWithNeartoNear(&o), c.result) << c.name;
    for (int v = 0; v < o.nVertices; ++v) {
      const float x = o.Vertices[v].Stok.x;
      EXPECT_EQ(o.Vertices[v].tag, x < c.markedBelow || (x > c.markedAbove && x < 9) ? 1 : 0) << c.name << " " << v;
    }
    for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].flags, o.Faces[i].tag) << c.name;
  }
  Obj empty;
  EXPECT_EQ(TagWithNeartoNear(&empty), -1);
  EXPECT_EQ(TagWithNeartoNear(nullptr), -1);
}

TEST(Cleaner, DropsFacesHangingByOneEdgeOrNone) {
  struct Case {
    const char* name;
    std::vector<CVector> extra;
    int faces;
  };
  const Case cases[] = {
      {"closed cube: whole copy", {}, 12},
      {"cube and a lone triangle", {{5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, 12},
  };
  for (const Case& c : cases) {
    Obj o;
    BuildCubeOutward(o, 0, 1);
    std::vector<CVector> p;
    std::vector<Tri> t;
    for (int i = 0; i < o.nVertices; ++i) p.push_back(o.Vertices[i].Stok);
    for (int i = 0; i < o.nFaces; ++i) t.push_back({o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2});
    if (!c.extra.empty()) {
      p.insert(p.end(), c.extra.begin(), c.extra.end());
      t.push_back({8, 9, 10});
    }
    Obj s;
    Build(s, p, t);
    HeapObj r;
    DeleteObject(r.o);
    r.o = Cleaner(&s);
    ASSERT_NE(r.o, nullptr) << c.name;
    EXPECT_EQ(r->nFaces, c.faces) << c.name;
    EXPECT_EQ(r->nVertices, 8) << c.name;
    EXPECT_EQ(s.nFaces, (int)t.size()) << c.name << ": the source keeps its faces";
  }
  Obj one;
  Build(one, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  HeapObj r;
  DeleteObject(r.o);
  r.o = Cleaner(&one);
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r->nFaces, 1) << "one triangle: whole copy";
  one.Faces[0].v1 = 3;
  EXPECT_EQ(Cleaner(&one), nullptr);
  EXPECT_EQ(Cleaner(nullptr), nullptr);
}

// Two vertical triangles, each h high in y, a gap of one unit between them,
// overlapping in x and z.
void Stacked(CObject3D& o, float h) {
  Build(o, {{0, 0, 0}, {1, h, 0}, {0, h, 1}, {0, h + 1, 0}, {1, 2 * h + 1, 0}, {0, 2 * h + 1, 1}}, {{0, 1, 2}, {3, 4, 5}});
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok;
}

TEST(CalcFacesCollisionK, ScaledAndWidenedBoxes) {
  struct Case {
    float h, scale, k;
    bool collide;
  };
  const Case cases[] = {
      {2.0f, 1.5f, 0, true},   // each grows by h / 4 on both sides: exactly touching
      {1.9f, 1.5f, 0, false},  // short of the gap
      {3.0f, 1.5f, 0, true},
      {1.0f, 1.0f, 0.25f, false},
      {1.0f, 1.0f, 0.5f, true},  // margins meet in the middle of the gap
      {1.0f, 1.0f, 0, false},
  };
  for (const Case& c : cases) {
    Obj o;
    Stacked(o, c.h);
    K_CFCK = c.k;
    EXPECT_EQ(CalcFacesCollisionK(&o.Faces[0], &o.Faces[1], c.scale), c.collide)
        << "h " << c.h << " scale " << c.scale << " k " << c.k;
    EXPECT_EQ(CalcFacesCollisionK(&o.Faces[1], &o.Faces[0], c.scale), c.collide);
  }
  K_CFCK = 0;
  Obj o;
  Stacked(o, 1);
  o.Faces[1].v[2] = nullptr;
  EXPECT_FALSE(CalcFacesCollisionK(&o.Faces[0], &o.Faces[1], 10));
  EXPECT_FALSE(CalcFacesCollisionK(nullptr, &o.Faces[0], 10));
}

TEST(BoxBoxK, ClosedBoxOverlap) {
  struct Case {
    const char* name;
    CVector min2, max2;
    bool overlap;
  };
  // Against the box [0, 1]^3.
  const Case cases[] = {
      {"sharing a face", {1, 0, 0}, {2, 1, 1}, true},
      {"sharing a corner", {1, 1, 1}, {2, 2, 2}, true},
      {"inside", {0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}, true},
      {"around", {-1, -1, -1}, {2, 2, 2}, true},
      {"apart on x", {1.5f, 0, 0}, {2, 1, 1}, false},
      {"apart below on z", {0, 0, -2}, {1, 1, -0.5f}, false},
  };
  for (const Case& c : cases) {
    CVector min1{0, 0, 0}, max1{1, 1, 1}, min2 = c.min2, max2 = c.max2;
    EXPECT_EQ(_BoxBoxK(min1, max1, min2, max2), c.overlap) << c.name;
    EXPECT_EQ(_BoxBoxK(min2, max2, min1, max1), c.overlap) << c.name << " (swapped)";
  }
}

}  // namespace facetags_test
