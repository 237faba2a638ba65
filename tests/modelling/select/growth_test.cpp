// Face selection growth by normals and by one ring, and the patch fills.
#include "modelling/select/growth.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace growth_cases {

std::vector<int> Selected(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nFaces; ++i)
    if (o.Faces[i].tag2) s.push_back(i);
  return s;
}

std::vector<int> Tagged(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nFaces; ++i)
    if (o.Faces[i].tag) s.push_back(i);
  return s;
}

// Whether two faces share two corner indices.
bool ShareEdge(const CFace& a, const CFace& b) {
  int n = 0;
  for (int x : {a.v0, a.v1, a.v2})
    for (int y : {b.v0, b.v1, b.v2}) n += x == y;
  return n >= 2;
}

// A flat side x side grid at y = 0, normals up.
void Grid(CObject3D& o, int side) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  Build(o, p, t);
}

TEST(SelectContinuousSameNormals, CubeSideOnlySphereWhole) {
  {
    HeapObj o;
    BuildCubeOutward(*o.o, -1, 1);
    o->Faces[4].tag2 = 1;
    SelectContinuousSameNormals(o.o);
    std::vector<int> side;
    for (int i = 0; i < o->nFaces; ++i)
      if (o->Faces[i].Norm.dot(o->Faces[4].Norm) > 0.99f) side.push_back(i);
    EXPECT_EQ(side.size(), 2u);
    EXPECT_EQ(Selected(*o.o), side);
    EXPECT_EQ(Tagged(*o.o), side);
  }
  {
    // Every face on corners of its own: the neighbours are found through
    // coincident vertices, and the normals turn all the way round in steps
    // under 20 degrees.
    HeapObj sphere;
    sphere->Sphere(1, 32);
    std::vector<CVector> p;
    std::vector<Tri> t;
    for (int i = 0; i < sphere->nFaces; ++i) {
      const CFace& f = sphere->Faces[i];
      const int n = (int)p.size();
      for (int c : {f.v0, f.v1, f.v2}) p.push_back(sphere->Vertices[c].Stok);
      t.push_back({n, n + 1, n + 2});
    }
    HeapObj o;
    Build(*o.o, p, t);
    o->Faces[7].tag2 = 1;
    SelectContinuousSameNormals(o.o);
    EXPECT_EQ((int)Selected(*o.o).size(), o->nFaces);
  }
}

TEST(SelectContinuousSameNormals, SharpFoldStopsTheGrowthFromBothStarts) {
  // A grid bent along x = 4 by 30 degrees: one start grows over its own flat
  // part; with a start on each side both parts are selected.
  HeapObj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(8, p, t);
  for (CVector& q : p)
    if (q.x > 4) q = CVector{4 + (q.x - 4) * 0.8660254f, (q.x - 4) * 0.5f, q.z};
  Build(*o.o, p, t);
  int left = 0;
  for (int i = 0; i < o->nFaces; ++i) left += fabsf(o->Faces[i].Norm.y) > 0.99f;
  o->Faces[0].tag2 = 1;
  SelectContinuousSameNormals(o.o);
  EXPECT_EQ((int)Selected(*o.o).size(), left);
  o->Faces[o->nFaces - 1].tag2 = 1;
  SelectContinuousSameNormals(o.o);
  EXPECT_EQ((int)Selected(*o.o).size(), o->nFaces);
}

TEST(CloseSelectionWithSelectedFaces, OneRingOfEdgeNeighbours) {
  HeapObj o;
  Grid(*o.o, 5);
  const int start = 24;  // a middle face
  o->Faces[start].tag2 = 1;
  CloseSelectionWithSelectedFaces(o.o);
  std::vector<int> want;
  for (int i = 0; i < o->nFaces; ++i)
    if (i == start || ShareEdge(o->Faces[i], o->Faces[start])) want.push_back(i);
  EXPECT_EQ(want.size(), 4u);
  EXPECT_EQ(Selected(*o.o), want);
  EXPECT_EQ(Tagged(*o.o), std::vector<int>{start});  // the selection before the ring
  // A second call grows one more ring from the new selection.
  CloseSelectionWithSelectedFaces(o.o);
  EXPECT_GT(Selected(*o.o).size(), 4u);
  EXPECT_EQ(Tagged(*o.o), want);
}

TEST(CloseSelectionWithSelectedFaces, BadCornersLeaveTheObject) {
  HeapObj o;
  Grid(*o.o, 2);
  o->Faces[0].tag2 = 1;
  o->Faces[3].v2 = 99;
  CloseSelectionWithSelectedFaces(o.o);
  SelectContinuousSameNormals(o.o);
  EXPECT_EQ(Selected(*o.o), std::vector<int>{0});
  CloseSelectionWithSelectedFaces(nullptr);
  SelectContinuousSameNormals(nullptr);
}

TEST(TagCloseFaces, ConnectedPatchUpToTaggedFaces) {
  // Two grids side by side, not connected.
  HeapObj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(3, p, t);
  GridMesh(3, p, t);
  for (size_t i = 16; i < p.size(); ++i) p[i].x += 10;
  Build(*o.o, p, t);
  o->SetF012();
  TagCloseFaces(o.o, 20);
  std::vector<int> second;
  for (int i = 18; i < 36; ++i) second.push_back(i);
  EXPECT_EQ(Tagged(*o.o), second);

  // A tagged column of faces splits the first grid; the start is tagged even
  // when it already was.
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  for (int z = 0; z < 3; ++z) o->Faces[z * 6 + 2].tag = o->Faces[z * 6 + 3].tag = 1;  // the middle column
  TagCloseFaces(o.o, 0);
  for (int z = 0; z < 3; ++z)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(o->Faces[z * 6 + x].tag, x < 4 ? 1 : 0) << z << " " << x;

  TagCloseFaces(o.o, 36);
  TagCloseFaces(o.o, -1);
  TagCloseFaces(nullptr, 0);
}

TEST(TagCloseFacesZ, StartTestAndNeighbourChecks) {
  HeapObj o;
  Grid(*o.o, 3);
  o->SetF012();
  const CVector up = o->Faces[0].Norm;
  TagCloseFacesZ(o.o, up * -1.0f, 0);  // the start fails against N
  EXPECT_TRUE(Tagged(*o.o).empty());
  o->Faces[5].f12 = 1000;  // a neighbour field outside the object is none
  TagCloseFacesZ(o.o, up, 0);
  EXPECT_EQ((int)Tagged(*o.o).size(), o->nFaces);
  TagCloseFacesZ(o.o, up, o->nFaces);
}

TEST(TagCloseFaces, LargePatchesNeedNoDeepRecursion) {
  HeapObj o;
  Grid(*o.o, 400);
  o->SetF012();
  TagCloseFaces(o.o, 0);
  EXPECT_EQ((int)Tagged(*o.o).size(), o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  TagCloseFacesZ(o.o, o->Faces[0].Norm, 0);
  EXPECT_EQ((int)Tagged(*o.o).size(), o->nFaces);
}

}  // namespace growth_cases
