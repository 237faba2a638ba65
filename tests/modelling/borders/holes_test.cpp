// Hole closing through the selected border vertices and the loop walk over
// open edges: square holes in a flat grid, lifted and split borders, two
// holes, missing selections, refusals and a cube closed again.
#include "modelling/borders/holes.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "closed_soup.h"
#include "mesh/object/object3d.h"
#include "mesh/polygons/figure.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"

namespace holes_test {

// A flat grid of side x side unit quads at y = 0 without the quads listed (by
// row z and column x); the listed holes' corners are selected.
void HoledGrid(CObject3D& o, int side, const std::vector<std::pair<int, int>>& holes) {
  std::vector<CVector> p;
  std::vector<Tri> all, t;
  GridMesh(side, p, all);
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      bool cut = false;
      for (auto& h : holes) cut |= h.first == z && h.second == x;
      if (cut) continue;
      const int q = 2 * (z * side + x);
      t.push_back(all[(size_t)q]);
      t.push_back(all[(size_t)q + 1]);
    }
  Build(o, p, t);
  for (auto& h : holes) {
    const int a = h.first * (side + 1) + h.second;
    for (int v : {a, a + 1, a + side + 1, a + side + 2}) o.Vertices[v].tag2 = 1;
  }
}

struct Snapshot {
  std::vector<CVector> pos;
  std::vector<Tri> faces;
};

Snapshot Take(const CObject3D& o) {
  Snapshot s;
  for (int i = 0; i < o.nVertices; ++i) s.pos.push_back(o.Vertices[i].Stok);
  for (int i = 0; i < o.nFaces; ++i) s.faces.push_back({o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2});
  return s;
}

// The old vertices and faces are where they were.
void ExpectKept(const CObject3D& o, const Snapshot& s) {
  ASSERT_GE(o.nVertices, (int)s.pos.size());
  ASSERT_GE(o.nFaces, (int)s.faces.size());
  for (size_t i = 0; i < s.pos.size(); ++i) ExpectEq(o.Vertices[i].Stok, {s.pos[i].x, s.pos[i].y, s.pos[i].z}, "kept");
  for (size_t i = 0; i < s.faces.size(); ++i) ExpectFace(o.Faces[i], s.faces[i].a, s.faces[i].b, s.faces[i].c);
}

float Dist(const CVector& a, const CVector& b) { return (a - b).Norme(); }

// The patch vertex nearest to p, by distance.
float NearestPatch(const CObject3D& o, int firstNew, const CVector& p) {
  float best = 1e30f;
  for (int i = firstNew; i < o.nVertices; ++i) best = fminf(best, Dist(o.Vertices[i].Stok, p));
  return best;
}

TEST(CloseObjectSelectedVertex, SquareHoleClosesWithNewSelectedFaces) {
  Obj o;
  HoledGrid(o, 3, {{1, 1}});
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map = {o.Vertices[i].Stok.x / 3, o.Vertices[i].Stok.z / 3};
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nL = 4;
  const Snapshot before = Take(o);
  ASSERT_EQ(CloseObjectSelectedVertex(&o, 1.0f, false), 0);
  ExpectKept(o, before);
  const int nv = (int)before.pos.size(), nf = (int)before.faces.size();
  for (int i = 0; i < nf; ++i) EXPECT_EQ(o.Faces[i].nL, 4) << "light-map index kept";
  EXPECT_EQ(o.nFaces, nf + 2);
  EXPECT_EQ(o.nVertices, nv + 4);
  for (int i = nf; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    EXPECT_EQ(f.tag2, 1);
    for (int c : {f.v0, f.v1, f.v2}) EXPECT_GE(c, nv) << "a patch corner shares a border vertex";
    // The corner mapping follows the vertices.
    EXPECT_FLOAT_EQ(f.mp0.x, o.Vertices[f.v0].Map.x);
    EXPECT_FLOAT_EQ(f.mp1.y, o.Vertices[f.v1].Map.y);
    EXPECT_FLOAT_EQ(f.mp2.x, o.Vertices[f.v2].Map.x);
  }
  for (int v : {5, 6, 9, 10}) EXPECT_LT(NearestPatch(o, nv, o.Vertices[v].Stok), 1e-5f) << v;
  for (int i = nv; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag2, 1);
  EXPECT_EQ(o.Modified, 1);
}

// A flat ring of n quads at y = 0 between radius 1 (vertices 0 to n-1,
// selected) and radius 2: the hole is the inner n-gon.
void Annulus(CObject3D& o, int n) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (float r : {1.0f, 2.0f})
    for (int k = 0; k < n; ++k) p.push_back({r * cosf(6.2831853f * k / n), 0, r * sinf(6.2831853f * k / n)});
  for (int k = 0; k < n; ++k) {
    const int a = k, b = (k + 1) % n, c = a + n, d = b + n;
    t.push_back({a, b, c});
    t.push_back({b, d, c});
  }
  Build(o, p, t);
  for (int k = 0; k < n; ++k) o.Vertices[k].tag2 = 1;
}

// Twice the area vector of face f by its winding.
CVector AreaVector(const CObject3D& o, const CFace& f) { return Winding(o, f); }

// The triangulator sees the loop along the normal: with direction 1 the patch
// follows the ring's winding; with -1 its fan is turned against the normal it
// was given, which it reports (result 1), and the patch is appended as made.
TEST(CloseObjectSelectedVertex, DirectionTurnsTheTriangulatorsNormal) {
  const struct {
    float direction;
    int result;
  } cases[] = {{1.0f, 0}, {-1.0f, 1}};
  for (const auto& c : cases) {
    Obj o;
    Annulus(o, 8);
    const int nf = o.nFaces;
    EXPECT_EQ(CloseObjectSelectedVertex(&o, c.direction, false), c.result) << c.direction;
    ASSERT_EQ(o.nFaces, nf + 6);
    for (int i = nf; i < o.nFaces; ++i) EXPECT_GT(AreaVector(o, o.Faces[i]).dot(AreaVector(o, o.Faces[0])), 0.0f);
  }
}

TEST(CloseObjectSelectedVertex, KeepFlatLeavesTheBorderOnThePlane) {
  for (bool keepFlat : {false, true}) {
    Obj o;
    HoledGrid(o, 3, {{1, 1}});
    o.Vertices[5].Stok.y = 0.2f;
    o.Vertices[10].Stok.y = 0.2f;
    const Snapshot before = Take(o);
    const int nv = o.nVertices;
    ASSERT_EQ(CloseObjectSelectedVertex(&o, 1.0f, keepFlat), 0) << keepFlat;
    const CVector p5 = o.Vertices[5].Stok, p6 = o.Vertices[6].Stok, p9 = o.Vertices[9].Stok,
                  p10 = o.Vertices[10].Stok;
    CVector n;
    n.cross(p6 - p5, p9 - p5);
    const float volume = n.dot(p10 - p5);
    if (keepFlat) {
      EXPECT_NEAR(volume, 0.0f, 1e-5f);
      EXPECT_GT(fabsf(p5.y - before.pos[5].y), 1e-3f);
    } else {
      EXPECT_GT(fabsf(volume), 1e-2f);
      for (int v : {5, 6, 9, 10}) ExpectEq(o.Vertices[v].Stok, {before.pos[v].x, before.pos[v].y, before.pos[v].z}, "back");
    }
    for (int v : {5, 6, 9, 10}) EXPECT_LT(NearestPatch(o, nv, o.Vertices[v].Stok), 1e-5f) << keepFlat << " " << v;
  }
}

TEST(CloseObjectSelectedVertex, TwoHolesOnlyTheFirst) {
  Obj o;
  HoledGrid(o, 5, {{1, 1}, {3, 3}});
  const int nv = o.nVertices, nf = o.nFaces;
  ASSERT_EQ(CloseObjectSelectedVertex(&o, 1.0f, false), 0);
  EXPECT_EQ(o.nFaces, nf + 2);
  for (int i = nv; i < o.nVertices; ++i) {
    EXPECT_LE(o.Vertices[i].Stok.x, 2.0f);
    EXPECT_LE(o.Vertices[i].Stok.z, 2.0f);
  }
}

TEST(CloseObjectSelectedVertex, UnweldedBorderStillLoops) {
  Obj o;
  HoledGrid(o, 3, {{1, 1}});
  // Faces of the first row use a copy of vertex 5 at the same place.
  Obj split;
  std::vector<CVector> p;
  for (int i = 0; i < o.nVertices; ++i) p.push_back(o.Vertices[i].Stok);
  p.push_back(o.Vertices[5].Stok);
  std::vector<Tri> t;
  for (int i = 0; i < o.nFaces; ++i) {
    Tri f{o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2};
    if (i < 6) {
      if (f.a == 5) f.a = 16;
      if (f.b == 5) f.b = 16;
      if (f.c == 5) f.c = 16;
    }
    t.push_back(f);
  }
  Build(split, p, t);
  for (int v : {5, 6, 9, 10, 16}) split.Vertices[v].tag2 = 1;
  const int nf = split.nFaces;
  EXPECT_EQ(CloseObjectSelectedVertex(&split, 1.0f, false), 0);
  EXPECT_EQ(split.nFaces, nf + 2);
}

TEST(CloseObjectSelectedVertex, UnselectedBorderVerticesFindNoLoop) {
  for (bool keepFlat : {false, true}) {
    Obj o;
    HoledGrid(o, 3, {{1, 1}});
    // Only the edge 9-5 of the hole joins selected vertices; 0 is selected
    // away from it.
    o.Vertices[10].tag2 = o.Vertices[6].tag2 = 0;
    o.Vertices[0].tag2 = 1;
    o.Vertices[5].Stok.y = 0.3f;
    const Snapshot before = Take(o);
    ModellingMessageText[0] = 0;
    EXPECT_EQ(CloseObjectSelectedVertex(&o, 1.0f, keepFlat), 1);
    EXPECT_STREQ(ModellingMessageText, "Can not found a closed edges.");
    EXPECT_EQ(o.nFaces, (int)before.faces.size());
    EXPECT_EQ(o.nVertices, (int)before.pos.size());
    if (keepFlat)
      EXPECT_LT(o.Vertices[5].Stok.y, 0.3f - 1e-3f);
    else
      ExpectKept(o, before);
  }
}

TEST(CloseObjectSelectedVertex, RefusalsLeaveTheObject) {
  struct Case {
    const char* name;
    void (*prepare)(CObject3D&);
  };
  const Case cases[] = {
      {"two selected", [](CObject3D& o) { o.Vertices[10].tag2 = o.Vertices[9].tag2 = 0; }},
      {"no open edge between selected",
       [](CObject3D& o) {
         // Three vertices joined only by inner edges of the first quad.
         for (int v : {5, 6, 9, 10}) o.Vertices[v].tag2 = 0;
         for (int v : {1, 4, 5}) o.Vertices[v].tag2 = 1;
       }},
      {"corner outside", [](CObject3D& o) { o.Faces[3].v1 = o.nVertices + 4; }},
  };
  for (const Case& c : cases) {
    Obj o;
    HoledGrid(o, 3, {{1, 1}});
    c.prepare(o);
    const Snapshot before = Take(o);
    EXPECT_EQ(CloseObjectSelectedVertex(&o, 1.0f, false), 1) << c.name;
    EXPECT_EQ(o.nFaces, (int)before.faces.size()) << c.name;
    EXPECT_EQ(o.nVertices, (int)before.pos.size()) << c.name;
  }
  EXPECT_EQ(CloseObjectSelectedVertex(nullptr, 1.0f, false), 1);
}

TEST(CloseObjectSelectedVertex, CubeWithOneHoleIsClosedAfterThePatch) {
  Obj o;
  BuildCube02(o);
  // Drop the two triangles of one side and select its corners.
  std::vector<CVector> p;
  for (int i = 0; i < o.nVertices; ++i) p.push_back(o.Vertices[i].Stok);
  std::vector<Tri> t;
  for (int i = 2; i < o.nFaces; ++i) t.push_back({o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2});
  const CFace f0 = o.Faces[0], f1 = o.Faces[1];
  Obj holed;
  Build(holed, p, t);
  for (int v : {f0.v0, f0.v1, f0.v2, f1.v0, f1.v1, f1.v2}) holed.Vertices[v].tag2 = 1;
  {
    ClosedSoup s;
    s.Add(&holed);
    ASSERT_GT(OpenSoupEdges(s, SMALLF), 0);
  }
  const float dirs[2] = {1.0f, -1.0f};
  int closed = 0;
  for (float dir : dirs) {
    Obj c;
    Build(c, p, t);
    for (int v : {f0.v0, f0.v1, f0.v2, f1.v0, f1.v1, f1.v2}) c.Vertices[v].tag2 = 1;
    c.Status = 2;
    ASSERT_EQ(CloseObjectSelectedVertex(&c, dir, false), 0);
    ClosedSoup s;
    s.Add(&c);
    if (OpenSoupEdges(s, SMALLF) == 0) ++closed;
    ExpectClosedByPosition(c);
  }
  EXPECT_GE(closed, 1);
}

TEST(CalculateFigureClosingEdges, WalksTheFirstLoopAndKeepsTags) {
  Obj o;
  HoledGrid(o, 3, {{1, 1}});
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 7, o.Faces[i].nL = 3;
  CFigure loop;
  loop.Add(99);
  ASSERT_TRUE(CalculateFigureClosingEdges(&o, loop));
  // The outer border comes first in face order: its twelve vertices.
  EXPECT_EQ(loop.Count(), 12);
  for (CElement<int>* e = loop.First; e; e = e->next) EXPECT_TRUE(e->data != 5 && e->data != 6 && e->data != 9 && e->data != 10);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, 7);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].nL, 3);

  Obj cube;
  BuildCube02(cube);
  EXPECT_FALSE(CalculateFigureClosingEdges(&cube, loop));
  EXPECT_EQ(loop.Count(), 0);
  EXPECT_FALSE(CalculateFigureClosingEdges(nullptr, loop));
}

}  // namespace holes_test
