// Smooth regions, their widening and the contour vertices.
#include "modelling/select/contours.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace contours_cases {

std::vector<int> Tags(const CObject3D& o) {
  std::vector<int> t;
  for (int i = 0; i < o.nFaces; ++i) t.push_back(o.Faces[i].tag);
  return t;
}

int SelectedFaces(const CObject3D& o) {
  int n = 0;
  for (int i = 0; i < o.nFaces; ++i) n += o.Faces[i].tag2 != 0;
  return n;
}

// A zigzag strip of eight triangles folded by 90 degrees after the fourth:
// four horizontal, then four in a vertical plane through the fold edge. By
// index the chain runs 0 1 2 3 7 6 5 4 (the vertical ones numbered from the
// far end), so widening from the horizontal part stops after two faces.
void FoldedStrip(CObject3D& o) {
  std::vector<CVector> p;
  for (int j = 0; j < 6; ++j) p.push_back({0.5f * j, 0, (float)(j & 1)});
  for (int j = 6; j < 10; ++j) p.push_back({2.0f + 0.5f * (j & 1), (float)((j - 4) / 2), (float)(j & 1)});
  std::vector<Tri> chain;
  for (int k = 0; k < 8; ++k) chain.push_back(k & 1 ? Tri{k, k + 1, k + 2} : Tri{k, k + 2, k + 1});
  const int place[8] = {0, 1, 2, 3, 7, 6, 5, 4};
  std::vector<Tri> t(8);
  for (int k = 0; k < 8; ++k) t[place[k]] = chain[k];
  Build(o, p, t);
  o.SetF012();
}

TEST(TagFacesNormals, WideningCascadesUpTheIndices) {
  HeapObj o;
  FoldedStrip(*o.o);
  for (int i = 0; i < 8; ++i) o->Faces[i].tag = 0;
  TagFacesNormals(o.o, 0, 1);
  // Grown over the flat part, then widened onto 7 (visited later, so it widens
  // on to 6) but not past 6, met before its tag came.
  EXPECT_EQ(Tags(*o.o), (std::vector<int>{1, 1, 1, 1, 0, 0, 1, 1}));

  // A seed already tagged grows nothing: the faces holding the label widen.
  for (int i = 0; i < 8; ++i) o->Faces[i].tag = 0;
  o->Faces[4].tag = 3;
  TagFacesNormals(o.o, 4, 3);
  EXPECT_EQ(Tags(*o.o), (std::vector<int>{0, 0, 0, 3, 3, 3, 3, 3}));
  // Label 0 grows nothing; its widening clears the neighbours of untagged faces.
  TagFacesNormals(o.o, 0, 0);
  EXPECT_EQ(Tags(*o.o), (std::vector<int>{0, 0, 0, 0, 3, 3, 0, 0}));
  TagFacesNormals(o.o, 8, 5);
  TagFacesNormals(o.o, -1, 5);
  TagFacesNormals(nullptr, 0, 5);
}

TEST(TagWithNormals, TheLastWideningTakesTheBorder) {
  HeapObj o;
  FoldedStrip(*o.o);
  for (int i = 0; i < 8; ++i) o->Faces[i].tag2 = 1;
  TagWithNormals(o.o);
  // Region 2 grows from face 4 over 5 and widens 5, 6, 7 and the border face 3.
  EXPECT_EQ(Tags(*o.o), (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 2}));
  // Sizes 5 and 3: no cut, nothing selected.
  EXPECT_EQ(SelectedFaces(*o.o), 0);
}

// A 14 x 16 grid (255 vertices, so the weld keeps the order) with a bump: the
// vertex at (7, 8) raised by 1 and its eight neighbours by 0.5. Flat faces come
// first in grid order, then the bump's faces breadth first from the first face
// at the top, so that the sheet's widening stops short of the top and the
// bump's own widening covers it.
void SheetWithBump(CObject3D& o) {
  const int nx = 14, nz = 16;
  std::vector<CVector> p;
  for (int z = 0; z <= nz; ++z)
    for (int x = 0; x <= nx; ++x) {
      const int d = std::max(abs(x - 7), abs(z - 8));
      p.push_back({(float)x, d == 0 ? 1.0f : d == 1 ? 0.5f : 0.0f, (float)z});
    }
  std::vector<Tri> grid;
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      const int a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
      grid.push_back({a, c, b});
      grid.push_back({b, c, d});
    }
  auto flat = [&](const Tri& t) { return p[t.a].y == 0 && p[t.b].y == 0 && p[t.c].y == 0; };
  auto shareEdge = [](const Tri& s, const Tri& t) {
    int n = 0;
    for (int x : {s.a, s.b, s.c})
      for (int y : {t.a, t.b, t.c}) n += x == y;
    return n == 2;
  };
  std::vector<Tri> ordered, bump;
  for (const Tri& t : grid) (flat(t) ? ordered : bump).push_back(t);
  std::vector<bool> done(bump.size(), false);
  std::vector<int> queue;
  for (size_t i = 0; i < bump.size() && queue.empty(); ++i)
    if (p[bump[i].a].y == 1 || p[bump[i].b].y == 1 || p[bump[i].c].y == 1) queue.push_back((int)i), done[i] = true;
  for (size_t q = 0; q < queue.size(); ++q)
    for (size_t j = 0; j < bump.size(); ++j)
      if (!done[j] && shareEdge(bump[queue[q]], bump[j])) queue.push_back((int)j), done[j] = true;
  ASSERT_EQ(queue.size(), bump.size());
  for (int i : queue) ordered.push_back(bump[i]);
  Build(o, p, ordered);
}

TEST(TagWithNormals, SheetWithBumpCutsAtTwo) {
  HeapObj o;
  SheetWithBump(*o.o);
  o->SetF012();
  TagWithNormals(o.o);
  int labels = 0;
  for (int t : Tags(*o.o)) labels = std::max(labels, t);
  EXPECT_EQ(labels, 2);
  int selected = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const bool flat = o->Vertices[f.v0].Stok.y == 0 && o->Vertices[f.v1].Stok.y == 0 && o->Vertices[f.v2].Stok.y == 0;
    if (f.tag2) {
      EXPECT_TRUE(flat) << "face " << i;
      EXPECT_EQ(f.tag, 1) << "face " << i;
    }
    selected += f.tag2 != 0;
  }
  EXPECT_GT(selected, o->nFaces * 3 / 4);
}

TEST(SelectVerticesOnContours, OneSheetMakesEveryVertexAContour) {
  HeapObj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(4, p, t);
  Build(*o.o, p, t);
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].coef = 2.5f;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].flags = 1, o->Faces[i].shadow = 7;
  SelectVerticesOnContours(o.o);
  // Paint marks and face flags are no work space.
  for (int i = 0; i < o->nFaces; ++i) {
    EXPECT_EQ(o->Faces[i].flags, 1);
    EXPECT_EQ(o->Faces[i].shadow, 7);
  }
  for (int v = 0; v < o->nVertices; ++v) {
    EXPECT_EQ(o->Vertices[v].tag2, 1) << "vertex " << v;
    EXPECT_EQ(o->Vertices[v].coef, 0.0f) << "vertex " << v;
  }
  // The faces of the object keep their selection: the regions are the copy's.
  EXPECT_EQ(SelectedFaces(*o.o), 0);
}

TEST(SelectVerticesOnContours, BumpVerticesAreContours) {
  HeapObj o;
  SheetWithBump(*o.o);
  SelectVerticesOnContours(o.o);
  for (int v = 0; v < o->nVertices; ++v) {
    const CVector& s = o->Vertices[v].Stok;
    if (s.y > 0) {
      EXPECT_EQ(o->Vertices[v].tag2, 1) << "raised vertex " << v;
    }
    if (s.x <= 2 || s.x >= 12 || s.z <= 2 || s.z >= 14) {
      EXPECT_EQ(o->Vertices[v].tag2, 0) << "far vertex " << v;
    }
  }
}

TEST(SelectVerticesOnContours, OnlyTheSourceOfAWeldedVertexIsSelected) {
  // Two halves of a flat sheet meeting on a seam of duplicated vertices.
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(2, p, t);
  const int half = (int)p.size();
  std::vector<CVector> q;
  std::vector<Tri> u;
  GridMesh(2, q, u);
  for (CVector& v : q) v.x += 2.0f;
  for (const CVector& v : q) p.push_back(v);
  for (const Tri& x : u) t.push_back({x.a + half, x.b + half, x.c + half});
  HeapObj o;
  Build(*o.o, p, t);
  SelectVerticesOnContours(o.o);
  int pairs = 0;
  for (int a = 0; a < o->nVertices; ++a)
    for (int b = a + 1; b < o->nVertices; ++b) {
      if ((o->Vertices[a].Stok - o->Vertices[b].Stok).Norme2() > 1e-6f) continue;
      ++pairs;
      EXPECT_EQ(o->Vertices[a].tag2, 1) << a;
      EXPECT_EQ(o->Vertices[b].tag2, 0) << b;
    }
  EXPECT_EQ(pairs, 3);
  int selected = 0;
  for (int v = 0; v < o->nVertices; ++v) selected += o->Vertices[v].tag2;
  EXPECT_EQ(selected, o->nVertices - 3);
}

TEST(SelectVerticesOnContours, NoFacesOrBadCorners) {
  HeapObj none;
  none->Init(3, 0);
  for (int v = 0; v < 3; ++v) none->Vertices[v].tag2 = 1;
  SelectVerticesOnContours(none.o);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(none->Vertices[v].tag2, 0);
  TagWithNormals(none.o);

  HeapObj bad;
  Build(*bad.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  bad->Faces[0].v1 = 7;
  bad->Vertices[0].tag2 = 4;
  SelectVerticesOnContours(bad.o);
  EXPECT_EQ(bad->Vertices[0].tag2, 4);
  SelectVerticesOnContours(nullptr);
  TagWithNormals(nullptr);
}

}  // namespace contours_cases
