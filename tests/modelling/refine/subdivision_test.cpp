// Smooth subdivision: the counts of both levels, fixed borders and moved
// interiors, dropped short faces, partial selections, mapping seams, long
// neighbour lists and the helper functions.
#include "modelling/refine/subdivision.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace subdivision_test {

typedef CObject3D* (*Level)(CObject3D*);

struct Named {
  const char* name;
  Level f;
  bool fine;
};

const Named kLevels[] = {
    {"levelnurbs", levelnurbs, true},
    {"levelnurbslow", levelnurbslow, false},
    {"nurbs", nurbs, true},
    {"nurbslow", nurbslow, false},
};

// The positions, rounded to 1/1000, in order.
std::multiset<std::tuple<long, long, long>> Positions(const std::vector<CVector>& points) {
  std::multiset<std::tuple<long, long, long>> s;
  for (const CVector& p : points) s.insert({lroundf(p.x * 1000), lroundf(p.y * 1000), lroundf(p.z * 1000)});
  return s;
}

std::multiset<std::tuple<long, long, long>> Positions(const CObject3D& o) {
  std::vector<CVector> p;
  for (int i = 0; i < o.nVertices; ++i) p.push_back(o.Vertices[i].Stok);
  return Positions(p);
}

void ExpectNoRepeatedCorner(const CObject3D& o) {
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    EXPECT_TRUE(f.v0 != f.v1 && f.v1 != f.v2 && f.v2 != f.v0) << "face " << i;
  }
}

void ExpectEveryVertexUsed(const CObject3D& o) {
  std::vector<int> used(o.nVertices, 0);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    ASSERT_TRUE(FaceCornersValid(o, f)) << "face " << i;
    used[f.v0] = used[f.v1] = used[f.v2] = 1;
  }
  for (int i = 0; i < o.nVertices; ++i) EXPECT_TRUE(used[i]) << "vertex " << i;
}

// The triangle (0,0,0), (3,0,0), (0,0,3).
void Triangle(CObject3D& o) { Build(o, {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}}, {{0, 2, 1}}); }

TEST(Subdivision, OneTriangleSplitsAndNothingMoves) {
  for (const Named& l : kLevels) {
    SCOPED_TRACE(l.name);
    HeapObj o;
    Triangle(*o.o);
    CObject3D* r = l.f(o.o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nVertices, l.fine ? 10 : 6);
    EXPECT_EQ(r->nFaces, l.fine ? 9 : 4);
    const std::vector<CVector> thirds = {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}, {1, 0, 0}, {2, 0, 0},
                                         {2, 0, 1}, {1, 0, 2}, {0, 0, 2}, {0, 0, 1}, {1, 0, 1}};
    const std::vector<CVector> halves = {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}, {1.5f, 0, 0}, {1.5f, 0, 1.5f}, {0, 0, 1.5f}};
    EXPECT_EQ(Positions(*r), Positions(l.fine ? thirds : halves));
    ExpectNoRepeatedCorner(*r);
    // CleanNaN, which ends the front ends, marks the faces it keeps.
    ExpectFacesWellFormed(*r, l.f == nurbs || l.f == nurbslow ? 1 : 0);
    DeleteObject(r);
  }
}

TEST(Subdivision, ClosedCubeStaysClosedAndCornersMoveIn) {
  for (const Named& l : kLevels) {
    SCOPED_TRACE(l.name);
    HeapObj o;
    BuildCube02(*o.o);
    const double before = Volume(*o.o);
    CObject3D* r = l.f(o.o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nFaces, l.fine ? 108 : 48);
    EXPECT_EQ(r->nVertices, l.fine ? 8 + 36 + 12 : 26);
    ExpectClosedByPosition(*r);
    ExpectNoRepeatedCorner(*r);
    ExpectEveryVertexUsed(*r);
    // Every vertex is interior: nothing is left on the cube's corners.
    const float corner = sqrtf(3.0f);
    for (int i = 0; i < r->nVertices; ++i) {
      const CVector d = r->Vertices[i].Stok - CVector{1, 1, 1};
      EXPECT_LT(sqrtf(d.x * d.x + d.y * d.y + d.z * d.z), corner - 0.1f) << i;
    }
    const double after = Volume(*r);
    EXPECT_GT(after, 0);
    EXPECT_LT(after, before);
    DeleteObject(r);
  }
}

TEST(Subdivision, ClosedTorusStaysClosed) {
  for (const Named& l : kLevels) {
    SCOPED_TRACE(l.name);
    HeapObj o;
    o->Tore(2, 0.5f, 8);
    ASSERT_GT(o->nFaces, 0);
    const int faces = o->nFaces;
    CObject3D* r = l.f(o.o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nFaces, (l.fine ? 9 : 4) * faces);
    ExpectClosedByPosition(*r);
    ExpectNoRepeatedCorner(*r);
    ExpectEveryVertexUsed(*r);
    DeleteObject(r);
  }
}

TEST(Subdivision, FaceWithAShortEdgeIsLeftOut) {
  // Face 1 has an edge of squared length SMALLF / 4.
  const float e = sqrtf(SMALLF) / 2;
  for (const Named& l : kLevels) {
    SCOPED_TRACE(l.name);
    HeapObj o;
    Build(*o.o, {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}, {5, 0, 0}, {5 + e, 0, 0}, {5, 0, 1}}, {{0, 2, 1}, {3, 5, 4}});
    CObject3D* r = l.f(o.o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nFaces, l.fine ? 9 : 4);
    EXPECT_EQ(r->nVertices, l.fine ? 10 : 6);
    for (int i = 0; i < r->nVertices; ++i) EXPECT_LE(r->Vertices[i].Stok.x, 3.0f) << i;
    DeleteObject(r);
  }
}

TEST(Subdivision, NothingToSplitGivesNullOrAnUnchangedCopy) {
  struct Case {
    const char* name;
    bool faces;
  } cases[] = {{"every face too small", true}, {"no face", false}};
  for (const Case& c : cases) {
    for (const Named& l : kLevels) {
      SCOPED_TRACE(std::string(c.name) + " " + l.name);
      HeapObj o;
      if (c.faces) {
        Build(*o.o, {{0, 0, 0}, {1e-3f, 0, 0}, {0, 0, 1e-3f}, {7, 7, 7}}, {{0, 2, 1}});
      } else {
        Build(*o.o, {{0, 0, 0}, {1, 0, 0}}, {});
      }
      strcpy(o->Name, "small");
      CObject3D* r = l.f(o.o);
      if (l.f == levelnurbs || l.f == levelnurbslow) {
        EXPECT_EQ(r, nullptr);
        continue;
      }
      ASSERT_TRUE(r);
      EXPECT_STREQ(r->Name, "small");
      EXPECT_EQ(r->nFaces, c.faces ? 1 : 0);
      // The vertex no face uses is dropped.
      EXPECT_EQ(r->nVertices, c.faces ? 3 : 2);
      if (c.faces) ExpectEveryVertexUsed(*r);
      DeleteObject(r);
    }
  }
}

TEST(Subdivision, VerticesNoFaceUsesAreDropped) {
  for (const Named& l : kLevels) {
    SCOPED_TRACE(l.name);
    HeapObj o;
    Build(*o.o, {{0, 0, 0}, {3, 0, 0}, {9, 9, 9}, {0, 0, 3}}, {{0, 3, 1}});
    CObject3D* r = l.f(o.o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nVertices, l.fine ? 10 : 6);
    ExpectEveryVertexUsed(*r);
    DeleteObject(r);
  }
}

TEST(Subdivision, CornersOutsideTheVerticesAreRefused) {
  for (const Named& l : kLevels) {
    SCOPED_TRACE(l.name);
    HeapObj o;
    Triangle(*o.o);
    o->Faces[0].v2 = 3;
    EXPECT_EQ(l.f(o.o), nullptr);
    EXPECT_EQ(o->Faces[0].v2, 3);
  }
  EXPECT_EQ(nurbs(nullptr), nullptr);
  EXPECT_EQ(levelnurbslow(nullptr), nullptr);
}

TEST(Subdivision, PartialSelectionComesBackUnweldedToTheRest) {
  for (const Named& l : {kLevels[2], kLevels[3]}) {
    SCOPED_TRACE(l.name);
    HeapObj o;
    // A quad of two triangles sharing vertices 1 and 2; only face 1 selected.
    Build(*o.o, {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}, {3, 0, 3}}, {{0, 2, 1}, {1, 2, 3}});
    o->Faces[1].tag2 = 1;
    CObject3D* r = l.f(o.o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nFaces, 1 + (l.fine ? 9 : 4));
    EXPECT_EQ(r->nVertices, 3 + (l.fine ? 10 : 6));
    // The unselected face comes first, unchanged, and no other face uses its vertices.
    const CFace& f = r->Faces[0];
    ExpectEq(r->Vertices[f.v0].Stok, {0, 0, 0}, "v0");
    ExpectEq(r->Vertices[f.v1].Stok, {0, 0, 3}, "v1");
    ExpectEq(r->Vertices[f.v2].Stok, {3, 0, 0}, "v2");
    for (int i = 1; i < r->nFaces; ++i) {
      const CFace& g = r->Faces[i];
      for (int c : {g.v0, g.v1, g.v2}) EXPECT_TRUE(c != f.v0 && c != f.v1 && c != f.v2) << "face " << i;
    }
    for (int i = 0; i < r->nFaces; ++i) EXPECT_EQ(r->Faces[i].tag2, 0) << i;
    DeleteObject(r);
  }
}

TEST(Subdivision, FacesDisagreeingOnMappingKeepTheirOwn) {
  for (const Named& l : kLevels) {
    SCOPED_TRACE(l.name);
    HeapObj o;
    // Two triangles meeting along x = 3 with vertices of their own: the left one
    // maps the seam to u = 1, the right one to u = 0.
    Build(*o.o, {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {3, 0, 0}, {6, 0, 0}, {3, 0, 3}}, {{0, 2, 1}, {3, 5, 4}});
    o->Vertices[0].Map = {{0}, {0}};
    o->Vertices[1].Map = {{1}, {0}};
    o->Vertices[2].Map = {{1}, {1}};
    o->Vertices[3].Map = {{0}, {0}};
    o->Vertices[4].Map = {{1}, {0}};
    o->Vertices[5].Map = {{0}, {1}};
    CObject3D* r = l.f(o.o);
    ASSERT_TRUE(r);
    // Each face's corners agree with their vertices; on the seam the left faces
    // read u = 1 and the right ones u = 0.
    int seamCorners = 0;
    for (int i = 0; i < r->nFaces; ++i) {
      const CFace& f = r->Faces[i];
      const CVector centre = (r->Vertices[f.v0].Stok + r->Vertices[f.v1].Stok + r->Vertices[f.v2].Stok) / 3;
      const float want = centre.x < 3 ? 1.0f : 0.0f;
      const int c[3] = {f.v0, f.v1, f.v2};
      const CVector2 m[3] = {f.mp0, f.mp1, f.mp2};
      for (int k = 0; k < 3; ++k) {
        const CVertex& v = r->Vertices[c[k]];
        EXPECT_NEAR(v.Map.x, m[k].x, 1e-5f);
        EXPECT_NEAR(v.Map.y, m[k].y, 1e-5f);
        if (fabsf(v.Stok.x - 3) < 1e-4f) {
          EXPECT_NEAR(v.Map.x, want, 1e-5f) << "face " << i;
          ++seamCorners;
        }
      }
    }
    EXPECT_GT(seamCorners, 0);
    DeleteObject(r);
  }
}

TEST(Subdivision, NeighbourListsGrowPastTheirOldCap) {
  // A cone of 200 sides closed by a flat cap: the apex is used by 200 faces
  // (400 list entries) and its mean over all of them lies on the axis.
  const int n = 200;
  std::vector<CVector> p = {{0, 1, 0}, {0, 0, 0}};
  std::vector<Tri> t;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * i / n;
    p.push_back({cosf(a), 0, sinf(a)});
  }
  for (int i = 0; i < n; ++i) {
    const int a = 2 + i, b = 2 + (i + 1) % n;
    t.push_back({0, b, a});
    t.push_back({1, a, b});
  }
  HeapObj o;
  Build(*o.o, p, t);
  NeighbourLists lists;
  ASSERT_TRUE(BuildNeighbourLists(lists, o.o));
  EXPECT_EQ(lists.first[1] - lists.first[0], 400u);
  CVector apex;
  medium2(lists, o.o, 0, apex);
  EXPECT_NEAR(apex.x, 0, 1e-5f);
  EXPECT_NEAR(apex.z, 0, 1e-5f);
  EXPECT_NEAR(apex.y, 0, 1e-5f);

  CObject3D* r = levelnurbslow(o.o);
  ASSERT_TRUE(r);
  ExpectClosedByPosition(*r);
  ExpectNoRepeatedCorner(*r);
  ExpectEveryVertexUsed(*r);
  DeleteObject(r);
}

TEST(Subdivision, ResultTakesTheSourceValuesButNotItsKeys) {
  HeapObj o;
  Triangle(*o.o);
  strcpy(o->Name, "tri");
  o->Coo = {1, 2, 3};
  o->Rot = {10, 20, 30};
  o->Layer = 4;
  o->Status = 7;
  o->NurbsLevel = 2;
  o->Env = 3;
  o->nKeys = 1;
  o->Keys[0] = new CShortVertex[3]();
  CObject3D* r = levelnurbs(o.o);
  ASSERT_TRUE(r);
  EXPECT_STREQ(r->Name, "tri");
  ExpectEq(r->Coo, {1, 2, 3}, "Coo");
  ExpectEq(r->Rot, {10, 20, 30}, "Rot");
  EXPECT_EQ(r->Layer, 4);
  EXPECT_EQ(r->Status, 7);
  EXPECT_EQ(r->Env, 3);
  EXPECT_EQ(r->NurbsLevel, 0);
  EXPECT_EQ(r->nKeys, 0);
  // The source face is marked as split.
  EXPECT_EQ(o->Faces[0].tag, 1);
  DeleteObject(r);
}

TEST(Subdivision, EdgeListHoldsDirectedPairsOnce) {
  HeapObj o;
  Triangle(*o.o);
  NurbsEdges e;
  EDGELIST_Init(e, o.o, 3);
  EDGELIST_AddEdge(e, 0, 1);
  EDGELIST_AddEdge(e, 1, 0);
  EDGELIST_AddEdge(e, 0, 1);
  EDGELIST_AddEdge(e, 1, 2);
  EDGELIST_AddEdge(e, 2, 3);   // outside the object
  EDGELIST_AddEdge(e, -1, 0);  // outside the object
  ASSERT_EQ(e.List.size(), 3u);
  EXPECT_EQ(EDGELIST_WitchEdge(e, 0, 1), 0);
  EXPECT_EQ(EDGELIST_WitchEdge(e, 1, 0), 1);
  EXPECT_EQ(EDGELIST_WitchEdge(e, 1, 2), 2);
  EXPECT_EQ(EDGELIST_WitchEdge(e, 2, 1), -1);
  EXPECT_EQ(EDGELIST_WitchEdge(e, 7, 1), -1);
  EXPECT_EQ(e.List[2].key, 3);
  EXPECT_EQ(e.List[2].mark, 0);
  EXPECT_EQ(e.obj, o.o);
  EDGELIST_Free(e);
  EXPECT_TRUE(e.List.empty());
  EXPECT_EQ(EDGELIST_WitchEdge(e, 0, 1), -1);
}

TEST(Subdivision, MediumIsTheMeanOfTheVerticesSharingAFace) {
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}, {9, 9, 9}}, {{0, 2, 1}, {1, 2, 3}});
  const CVector m = medium(o.o, 1);
  ExpectEq(m, {2.0f / 3, 0, 4.0f / 3}, "vertex 1");
  EXPECT_EQ(o->Vertices[4].tag, 0);
  EXPECT_EQ(o->Vertices[0].tag, 1);
  ExpectEq(medium(o.o, 4), {9, 9, 9}, "unused vertex");
  ExpectEq(medium(o.o, 5), {0, 0, 0}, "outside");
}

TEST(Subdivision, ClosyNeedsTheLinkPositionAndMapping) {
  struct Case {
    const char* name;
    CVector offset;
    float du;
    int link;
    bool want;
  } cases[] = {
      {"same", {0, 0, 0}, 0, 0, true},
      {"near", {0.001f, 0, 0}, 0.001f, 0, true},
      {"far", {0.01f, 0, 0}, 0, 0, false},
      {"mapping apart", {0, 0, 0}, 0.01f, 0, false},
      {"other link", {0, 0, 0}, 0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapObj o;
    Build(*o.o, {{1, 1, 1}, CVector{1, 1, 1} + c.offset}, {});
    o->Vertices[1].Map.x = c.du;
    memcpy(&o->Vertices[1].coef, &c.link, 4);
    EXPECT_EQ(closy(o.o, 0, 1), c.want);
  }
  HeapObj o;
  Build(*o.o, {{0, 0, 0}}, {});
  EXPECT_FALSE(closy(o.o, 0, 1));
}

}  // namespace subdivision_test
