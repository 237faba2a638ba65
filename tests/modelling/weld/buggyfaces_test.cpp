// Erasing faces that repeat a directed edge, the degenerate-face rebuild and
// the two small face queries.
#include "modelling/weld/buggyfaces.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/weld/weld.h"

namespace buggyfaces_cases {

// Five points off one plane, so that no two of the faces below are merged.
std::vector<CVector> FivePoints() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}; }

bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

struct FacesCase {
  const char* name;
  std::vector<Tri> faces;
  std::vector<int> kept;  // source faces in the result, in order
  int vertices;           // vertices the result keeps
};

TEST(EraseBuggyFacesObject, FacesRepeatingAnEarlierDirectedEdgeGo) {
  const FacesCase cases[] = {
      {"exact copy", {{0, 1, 2}, {0, 1, 2}}, {0}, 3},
      {"rotated copy", {{0, 1, 2}, {1, 2, 0}}, {0}, 3},
      {"reversed copy stays", {{0, 1, 2}, {0, 2, 1}}, {0, 1}, 3},
      {"fold over a shared edge", {{0, 1, 2}, {0, 1, 3}}, {0}, 3},
      {"proper neighbour stays", {{0, 1, 2}, {1, 0, 3}}, {0, 1}, 4},
      // The second face goes for 0 -> 1, and the third for 3 -> 0, an edge only
      // the erased face held.
      {"erased faces still count", {{0, 1, 2}, {0, 1, 3}, {3, 0, 4}}, {0}, 3},
      {"a face holding one edge three times stays", {{2, 2, 2}, {0, 1, 2}}, {0, 1}, 3},
      {"and its edge is met later", {{2, 2, 2}, {2, 2, 3}, {0, 1, 4}}, {0, 2}, 4},
  };
  for (const FacesCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeapObj o;
    Build(*o.o, FivePoints(), c.faces);
    for (int i = 0; i < o->nFaces; ++i) {
      o->Faces[i].nT = (short)(10 + i);
      o->Faces[i].tag2 = 1;
    }
    CObject3D* r = EraseBuggyFacesObject(o.o);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->nFaces, (int)c.kept.size());
    EXPECT_EQ(r->nVertices, c.vertices);
    for (int i = 0; i < r->nFaces; ++i) {
      const CFace& f = r->Faces[i];
      EXPECT_EQ(f.nT, 10 + c.kept[i]);
      EXPECT_EQ(f.tag, 0);
      EXPECT_EQ(f.tag2, 0);
      // Same corners by position.
      const Tri& s = c.faces[c.kept[i]];
      EXPECT_TRUE(Same(r->Vertices[f.v0].Stok, o->Vertices[s.a].Stok));
      EXPECT_TRUE(Same(r->Vertices[f.v1].Stok, o->Vertices[s.b].Stok));
      EXPECT_TRUE(Same(r->Vertices[f.v2].Stok, o->Vertices[s.c].Stok));
    }
    // The source's faces are marked kept (1) or erased (0).
    for (int i = 0, k = 0; i < o->nFaces; ++i) {
      const bool kept = k < (int)c.kept.size() && c.kept[k] == i;
      EXPECT_EQ(o->Faces[i].tag, kept ? 1 : 0) << "face " << i;
      k += kept;
    }
    DeleteObject(r);
  }
}

TEST(EraseBuggyFacesObject, ClosedMeshKeepsEveryFace) {
  HeapObj o;
  o->Sphere(1, 16);
  CObject3D* r = EraseBuggyFacesObject(o.o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nFaces, o->nFaces);
  EXPECT_EQ(r->nVertices, o->nVertices);
  DeleteObject(r);
}

TEST(EraseBuggyFacesObject, NeverEmptyAndRefusesBadInput) {
  EXPECT_EQ(EraseBuggyFacesObject(nullptr), nullptr);
  {
    // No face to keep: an unchanged copy.
    HeapObj o;
    o->Init(3, 0);
    CObject3D* r = EraseBuggyFacesObject(o.o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nVertices, 3);
    EXPECT_EQ(r->nFaces, 0);
    DeleteObject(r);
  }
  const Tri bad[] = {{0, 1, 5}, {-1, 1, 2}};
  for (const Tri& t : bad) {
    HeapObj o;
    Build(*o.o, FivePoints(), {{0, 1, 2}});
    o->Faces[0].Init(t.a, t.b, t.c);
    EXPECT_EQ(EraseBuggyFacesObject(o.o), nullptr);
  }
}

// An octahedron of radius 2 wound outwards: corners +x, -x, +y, -y, +z, -z.
// Neighbouring faces meet at an open angle, so none counts as folded.
void Octahedron(std::vector<CVector>& p, std::vector<Tri>& t) {
  p = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
  t.clear();
  for (int x : {0, 1})
    for (int y : {2, 3})
      for (int z : {4, 5}) {
        Tri f{x, y, z};
        CVector n;
        n.cross(p[z] - p[x], p[y] - p[x]);
        if (n.dot(p[x] + p[y] + p[z]) < 0) f = {x, z, y};
        t.push_back(f);
      }
}

int CountCollinear(const CObject3D& o) {
  int n = 0;
  for (int i = 0; i < o.nFaces; ++i)
    if (Winding(o, o.Faces[i]).Norme() < 1e-4f) ++n;
  return n;
}

TEST(DEGEN, SliversGoTheRestIsKept) {
  struct Case {
    const char* name;
    std::vector<CVector> extra;  // appended points, from index 6
    std::vector<Tri> faces;      // appended faces
  } cases[] = {
      {"nothing to drop", {}, {}},
      // Its middle corner on the segment from +x to +y.
      {"sliver along an edge", {{1, 1, 0}}, {{0, 6, 2}}},
      {"sliver the other way round", {{1, 1, 0}}, {{2, 6, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CVector> p;
    std::vector<Tri> t;
    Octahedron(p, t);
    p.insert(p.end(), c.extra.begin(), c.extra.end());
    t.insert(t.end(), c.faces.begin(), c.faces.end());
    HeapObj o;
    Build(*o.o, p, t);
    o->CalculateNormals(-1);
    const double volume = Volume(*o.o);
    o->Status = 3;
    o->Layer = 5;
    CObject3D* r = DEGEN(o.o);
    ASSERT_TRUE(r);
    ExpectClosedByPosition(*r);
    EXPECT_NEAR(Volume(*r), volume, 1e-4);
    EXPECT_EQ(CountCollinear(*r), 0);
    EXPECT_EQ(MarkDegenerateFaces(r, SMALLF, SMALLF2, SMALLF3), 0);
    EXPECT_EQ(r->Status, 3);
    EXPECT_EQ(r->Layer, 5);
    for (int i = 0; i < r->nFaces; ++i) EXPECT_EQ(r->Faces[i].tag | r->Faces[i].tag2, 0);
    for (int i = 0; i < r->nVertices; ++i) EXPECT_EQ(r->Vertices[i].tag, 0);
    DeleteObject(r);
  }
}

TEST(DEGEN, CollapsedFacesGoAndBadInputIsRefused) {
  // An octahedron and, away from it, a triangle smaller than SMALLF3 a side.
  std::vector<CVector> p;
  std::vector<Tri> t;
  Octahedron(p, t);
  p.insert(p.end(), {{5, 5, 5}, {5.004f, 5, 5}, {5, 5.004f, 5}});
  t.push_back({6, 7, 8});
  HeapObj o;
  Build(*o.o, p, t);
  o->CalculateNormals(-1);
  CObject3D* r = DEGEN(o.o);
  ASSERT_TRUE(r);
  for (int i = 0; i < r->nVertices; ++i) EXPECT_LT(r->Vertices[i].Stok.x, 4.0f);
  ExpectClosedByPosition(*r);
  DeleteObject(r);

  EXPECT_EQ(DEGEN(nullptr), nullptr);
  HeapObj bad;
  Build(*bad.o, p, t);
  bad->Faces[2].v1 = 40;
  EXPECT_EQ(DEGEN(bad.o), nullptr);
}

TEST(MarkDegenerateFaces, CollapseToleranceMarksOnlyFacesSmallOnEverySide) {
  struct Case {
    float b, c;  // second corner on x, third on y
    bool marked;
  } cases[] = {{0.004f, 0.004f, true}, {0.004f, 0.5f, false}, {0.5f, 0.5f, false}};
  for (const Case& c : cases) {
    HeapObj o;
    Build(*o.o, {{0, 0, 0}, {c.b, 0, 0}, {0, c.c, 0}}, {{0, 2, 1}});
    o->Faces[0].Norm.Init(0, 0, 1);
    EXPECT_EQ(MarkDegenerateFaces(o.o, SMALLF, SMALLF2, SMALLF3), c.marked ? 1 : 0) << c.b << " " << c.c;
    EXPECT_EQ(o->Faces[0].tag, c.marked ? 1 : 0);
    // Without the collapse tolerance none of them is degenerate.
    o->Faces[0].tag = 0;
    EXPECT_EQ(MarkDegenerateFaces(o.o, SMALLF, SMALLF2), 0);
    EXPECT_EQ(o->Faces[0].tag, 0);
  }
}

TEST(Connected, AnotherFaceOnTheFirstCorner) {
  HeapObj o;
  Build(*o.o, FivePoints(), {{0, 1, 2}, {3, 2, 4}, {4, 3, 1}});
  struct Case {
    int skip, face;
    bool want;
  } cases[] = {
      {0, 0, false},  // vertex 0 is on face 0 only
      {-1, 0, true},  // face 0 itself counts when it is not skipped
      {1, 1, true},   // vertex 3: face 2
      {2, 1, true},   // vertex 3: face 1 itself
      {1, 2, true},   // vertex 4: face 2 itself
      {0, 3, false},  // outside the object
      {0, -1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(connected(o.o, c.skip, c.face), c.want) << c.skip << " " << c.face;
  HeapObj empty;
  empty->Init(3, 0);
  EXPECT_FALSE(connected(empty.o, -1, 0));
  EXPECT_FALSE(connected(nullptr, -1, 0));
}

TEST(Absf, MagnitudeOfTheValue) {
  const float cases[][2] = {{-2.5f, 2.5f}, {2.5f, 2.5f}, {0.0f, 0.0f}, {-0.0f, 0.0f}, {-INFINITY, INFINITY}};
  for (const auto& c : cases) {
    EXPECT_EQ(absf(c[0]), c[1]);
    EXPECT_FALSE(signbit(absf(c[0])));
  }
}

// A flap on an edge of the octahedron folded back over the face beside it:
// its normal is the reverse of that face's, so it goes.
TEST(DEGEN, AFaceFoldedBackOverItsNeighbourGoes) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  Octahedron(p, t);
  const Tri f = t[0];
  p.push_back((p[f.a] + p[f.b] + p[f.c]) * (1.01f / 3));
  t.push_back({f.b, f.a, int(p.size()) - 1});
  HeapObj o;
  Build(*o.o, p, t);
  EXPECT_LT(o->Faces[8].Norm.dot(o->Faces[0].Norm), 0.0f);
  HeapObj octahedron;
  Octahedron(p, t);
  Build(*octahedron.o, p, t);
  CObject3D* r = DEGEN(o.o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nFaces, 8);
  ExpectClosedByPosition(*r);
  EXPECT_NEAR(Volume(*r), Volume(*octahedron.o), 1e-4);
  DeleteObject(r);
}

}  // namespace buggyfaces_cases
