// The clean-up after booleans and cuts: the weld and merge loop, the weld
// inside face groups, the post-boolean chain and defective-face removal.
#include "modelling/weld/postbool.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/vector.h"
#include "boolean_inputs.h"
#include "closed_soup.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/weld/weld.h"

namespace postbool_test {

// Two triangles that meet along an edge by position: vertices 1 and 3, 2 and 4
// lie within gap of each other. Vertex 0 is at distance 1 from the origin, so
// the grid cells are 1/256 wide; the shared corners sit inside cells.
void TwoFaces(CObject3D& o, int tag0, int tag1, float gap) {
  Build(o,
        {{0, 0, 1},
         {0.5001f, 0.2001f, 0.3001f},
         {0.2001f, 0.5001f, 0.3001f},
         {0.5001f + gap, 0.2001f, 0.3001f},
         {0.2001f + gap, 0.5001f, 0.3001f},
         {0.6f, 0.6f, 0.3001f}},
        {{0, 1, 2}, {3, 5, 4}});
  o.Faces[0].tag = tag0;
  o.Faces[1].tag = tag1;
}

TEST(ConvertLinearTag, SameGroupMergesOtherGroupSnapsButStaysApart) {
  struct Case {
    const char* what;
    int tag1;
    float gap, map;  // offset of the second face's shared corners, and of their u
    int vertices;
    bool moved;  // the second face's corners end exactly on the first's
  } cases[] = {
      {"one group merges", 1, 3e-6f, 0, 4, true},
      {"two groups snap, stay apart", 2, 3e-6f, 0, 6, true},
      {"beyond the tolerance", 1, 3e-5f, 0, 6, false},
      {"mapping apart", 1, 3e-6f, 0.01f, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeapObj o;
    TwoFaces(*o.o, 1, c.tag1, c.gap);
    o->Vertices[3].Map.x = o->Vertices[4].Map.x = c.map;
    CObject3D* r = ConvertLinearTag(o.o, SMALLF, SMALLF2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nVertices, c.vertices);
    ASSERT_EQ(r->nFaces, 2);
    const CFace &a = r->Faces[0], &b = r->Faces[1];
    // Corner 1 of face 0 and corner 0 of face 1 were vertices 1 and 3.
    const CVector p = r->Vertices[a.v1].Stok, q = r->Vertices[b.v0].Stok;
    if (c.moved) {
      EXPECT_EQ(memcmp(&p, &q, sizeof p), 0);
    } else {
      EXPECT_NE(p.x, q.x);
    }
    EXPECT_EQ(a.v1 == b.v0, c.vertices == 4);
    // The source keeps its positions; its tag2 holds the result index.
    EXPECT_EQ(o->Vertices[3].Stok.x, 0.5001f + c.gap);
    EXPECT_EQ(o->Vertices[3].tag2, b.v0);
    DeleteObject(r);
  }
}

// Within the tolerance but on two sides of a cell boundary (x = 0 with the
// radius 1): no merge, no snap; the same pair inside one cell merges.
TEST(ConvertLinearTag, NoMergeAcrossGridCells) {
  struct Case {
    float x1, x3;
    int vertices;
  } cases[] = {{-1e-6f, 1e-6f, 6}, {0.0101f, 0.0101f + 2e-6f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    HeapObj o;
    Build(*o.o, {{0, 0, 1}, {c.x1, 0.25f, 0.25f}, {0.5f, 0.25f, 0.3f}, {c.x3, 0.25f, 0.25f}, {0.5f, 0.6f, 0.1f},
                 {0.1f, 0.7f, 0.2f}},
          {{0, 1, 2}, {3, 4, 5}});
    CObject3D* r = ConvertLinearTag(o.o, SMALLF, SMALLF2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nVertices, c.vertices);
    if (c.vertices == 6) {
      EXPECT_EQ(r->Vertices[r->Faces[0].v1].Stok.x, c.x1);
      EXPECT_EQ(r->Vertices[r->Faces[1].v0].Stok.x, c.x3);
    }
    DeleteObject(r);
  }
}

// Every vertex at the origin: no radius to scale the grid by (scale 1 then).
// The first group merges into vertex 0; the second's corners all snap to it
// first, which leaves none of them a target, so its face stays.
TEST(ConvertLinearTag, VerticesAtTheOriginShareOneCell) {
  HeapObj o;
  o->Init(6, 2);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(3, 4, 5);
  o->Faces[0].tag = 1;
  o->Faces[1].tag = 2;
  o->SetFaces();
  CObject3D* r = ConvertLinearTag(o.o, SMALLF, SMALLF2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nVertices, 4);
  ASSERT_EQ(r->nFaces, 1);
  ExpectFace(r->Faces[0], 1, 2, 3);
  for (int i = 0; i < r->nVertices; ++i) ExpectEq(r->Vertices[i].Stok, {0, 0, 0}, "at the origin");
  DeleteObject(r);
}

TEST(ConvertLinearTag, FacesKeepTheirAttributesTheResultTheObjectsValues) {
  HeapObj o;
  TwoFaces(*o.o, 4, 4, 0);
  CFace& f = o->Faces[1];
  f.nT = 12, f.nT2 = 13, f.ref = 14, f.shadow = 15, f.nL = 16, f.tag2 = 1;
  f.mp0.Init(0.5f, 0.5f);
  o->Vertices[5].Map.Init(0.25f, 0.75f);
  o->Vertices[5].Diffuse.Init(0.1f, 0.2f, 0.3f, 0.4f);
  strcpy(o->Name, "PIECE");
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(4, 5, 6);
  o->Layer = 7;
  o->Status = 2;
  o->Env = 1;
  o->Properties[3] = 99;
  o->AnimString = strdup("KEYS");
  CObject3D* r = ConvertLinearTag(o.o, SMALLF, SMALLF2);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->nFaces, 2);
  const CFace& g = r->Faces[1];
  EXPECT_EQ(g.tag, 4);
  EXPECT_EQ(g.nT, 12);
  EXPECT_EQ(g.nT2, 13);
  EXPECT_EQ(g.ref, 14);
  EXPECT_EQ(g.shadow, 15);
  EXPECT_EQ(g.nL, 16);
  EXPECT_EQ(g.tag2, 0);
  EXPECT_EQ(g.mp0.x, 0);
  EXPECT_EQ(g.mp0.y, 0);
  EXPECT_EQ(r->Vertices[g.v1].Map.y, 0.75f);
  EXPECT_EQ(r->Vertices[g.v1].Diffuse.a, 0.4f);
  EXPECT_NEAR(g.Norm.Norme(), 1, 1e-5);
  EXPECT_EQ(g.v[0], r->Vertices + g.v0);
  EXPECT_STREQ(r->Name, "PIECE");
  EXPECT_EQ(r->Coo.y, 2);
  EXPECT_EQ(r->Rot.z, 6);
  EXPECT_EQ(r->Layer, 7);
  EXPECT_EQ(r->Status, 2);
  EXPECT_EQ(r->Env, 1);
  EXPECT_EQ(r->Properties[3], 99);
  // The property text moves.
  ASSERT_TRUE(r->AnimString);
  EXPECT_STREQ(r->AnimString, "KEYS");
  EXPECT_EQ(o->AnimString, nullptr);
  DeleteObject(r);
}

TEST(ConvertLinearTag, RefusesBadInput) {
  EXPECT_EQ(ConvertLinearTag(nullptr, SMALLF, SMALLF2), nullptr);
  HeapObj o;
  TwoFaces(*o.o, 1, 1, 0);
  o->Faces[1].v2 = 6;
  EXPECT_EQ(ConvertLinearTag(o.o, SMALLF, SMALLF2), nullptr);
  o->Faces[1].v2 = -1;
  EXPECT_EQ(ConvertLinearTag(o.o, SMALLF, SMALLF2), nullptr);
}

// A flat n x n patch of 2 n^2 triangles, each with corners of its own.
void Patch(CObject3D& o, int n) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int b = (int)p.size();
      const float x = (float)i, z = (float)j;
      for (CVector c : {CVector{x, 0, z}, CVector{x + 1, 0, z}, CVector{x + 1, 0, z + 1}, CVector{x, 0, z + 1},
                        CVector{x, 0, z}, CVector{x + 1, 0, z + 1}})
        p.push_back(c);
      t.push_back({b, b + 2, b + 1});
      t.push_back({b + 3, b + 5, b + 4});
    }
  Build(o, p, t);
}

TEST(OptimizeCP, NeverRaisesTheFaceCount) {
  struct Case {
    const char* what;
    int shape;
    int most;  // faces at most afterwards
  } cases[] = {
      {"cube", 0, 12}, {"flat patch", 1, 2}, {"sphere", 2, 112}, {"cylinder", 3, 48}, {"torus", 4, 192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeapObj o;
    if (c.shape == 0) BuildCubeOutward(*o.o, -1, 1);
    if (c.shape == 1) Patch(*o.o, 4);
    if (c.shape == 2) o->Sphere(1, 8);
    if (c.shape == 3) o->Cylindre(2, 1, 12);
    if (c.shape == 4) o->Tore(2, 0.5f, 8);
    o->CalculateNormals(-1);
    o->Layer = 3;
    const int before = o->nFaces;
    const double volume = Volume(*o.o);
    CObject3D* r = OptimizeCP(o.o);
    ASSERT_TRUE(r);
    EXPECT_LE(r->nFaces, before);
    EXPECT_LE(r->nFaces, c.most);
    EXPECT_GT(r->nFaces, 0);
    EXPECT_NEAR(Volume(*r), volume, 1e-4 * fabs(volume) + 1e-6);
    EXPECT_EQ(r->Layer, 3);
    // The argument is a copy's source only.
    EXPECT_EQ(o->nFaces, before);
    DeleteObject(r);
  }
}

// The factor scales the weld distance only (the splitting's local merge):
// with it the second face's corners 5e-4 away weld onto the first's.
TEST(OptimizeCP, WeldFactorWidensTheWeld) {
  struct Case {
    float factor;
    bool welded;
  } cases[] = {{1, false}, {100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    HeapObj o;
    // Two faces in two planes, so the merge leaves them as they are.
    Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 5e-4f}, {0, 0, 1 + 5e-4f}, {0.5f, 1, 0.5f}},
          {{0, 2, 1}, {3, 4, 5}});
    CObject3D* r = OptimizeCP(o.o, c.factor);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->nFaces, 2);
    int onFirst = 0;
    for (int i = 0; i < r->nVertices; ++i) {
      const CVector& v = r->Vertices[i].Stok;
      onFirst += v.y == 0 && ((v.x == 1 && v.z == 0) || (v.x == 0 && v.z == 1));
    }
    EXPECT_EQ(onFirst, c.welded ? 4 : 2);
    DeleteObject(r);
  }
}

// A bumpy sphere of 49,612 faces, finely enough divided that the faces around
// its poles lie within the coplanar merge's angle, where merges of merged
// groups turned triangles over onto their neighbours: the merged surface stays
// closed at SMALLF, every edge used once each way, with no face folded.
TEST(OptimizeCP, AFineSphereStaysClosedWithNoFaceFolded) {
  HeapObj o;
  BooleanBumpySphere(o.o, 1.0f, 158, 0.08f, 0.0f, CVector{0, 0, 0});
  ASSERT_EQ(o->nFaces, 49612);
  CObject3D* r = OptimizeCP(o.o);
  ASSERT_TRUE(r);
  EXPECT_LT(r->nFaces, o->nFaces);  // groups were merged
  ClosedSoup soup;
  soup.Add(r);
  EXPECT_EQ(OpenSoupEdges(soup, SMALLF), 0);
  EXPECT_NEAR(Volume(*r), Volume(*o.o), 1e-4 * Volume(*o.o));
  DeleteObject(r);
}

TEST(OptimizeCP, NothingLeftOrBadCornersGiveNull) {
  HeapObj collapsed;
  Build(*collapsed.o, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
  EXPECT_EQ(OptimizeCP(collapsed.o), nullptr);
  HeapObj bad;
  BuildCubeOutward(*bad.o, -1, 1);
  bad->Faces[3].v0 = 100;
  EXPECT_EQ(OptimizeCP(bad.o), nullptr);
  EXPECT_EQ(OptimizeCP(nullptr), nullptr);
  EXPECT_EQ(PostBoolCP(bad.o), nullptr);
}

// A cube whose top (y = 1) is group 2 and the rest group 1, sharing corners
// by index: the result is closed by position, the top's corners are its own
// (a sharp edge), each group's corners are shared inside it.
TEST(PostBoolCP, GroupsStayApartAtTheirPositions) {
  HeapObj o;
  BuildCubeOutward(*o.o, -1, 1);
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.nL = f.Norm.y > 0.5f ? 2 : 1;
    f.tag = 9;
    f.tag2 = 1;
  }
  o->Layer = 5;
  CObject3D* r = PostBoolCP(o.o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Layer, 5);
  EXPECT_EQ(r->nFaces, 12);
  EXPECT_EQ(r->nVertices, 12);
  ExpectClosedByPosition(*r);
  EXPECT_NEAR(Volume(*r), 8, 1e-4);
  std::vector<int> group(r->nVertices, 0);
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    EXPECT_EQ(f.tag, f.nL);
    EXPECT_EQ(f.tag2, 0);
    EXPECT_EQ(f.nL, WindingNormal(*r, f).y > 0.5f ? 2 : 1);
    for (int v : {f.v0, f.v1, f.v2}) {
      EXPECT_TRUE(group[v] == 0 || group[v] == f.nL) << "vertex shared by two groups";
      group[v] = f.nL;
    }
  }
  DeleteObject(r);
}

// The chain on several threads at once, each on its own object, gives what
// one call alone gives.
TEST(PostBoolCP, ThreadsCleanDistinctObjectsAsOneCallAlone) {
  HeapObj model;
  model->Sphere(1, 12);
  model->CalculateNormals(-1);
  for (int i = 0; i < model->nFaces; ++i) model->Faces[i].nL = 1 + (model->Faces[i].Norm.y > 0);
  CObject3D* alone = PostBoolCP(model.o);
  ASSERT_TRUE(alone);
  const int n = 4;
  std::vector<CObject3D*> objects, results(n, nullptr);
  for (int i = 0; i < n; ++i) objects.push_back(model->Duplicate2());
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) threads.emplace_back([&, i] { results[i] = PostBoolCP(objects[i]); });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(results[i]);
    ASSERT_EQ(results[i]->nVertices, alone->nVertices);
    ASSERT_EQ(results[i]->nFaces, alone->nFaces);
    for (int v = 0; v < alone->nVertices; ++v)
      EXPECT_EQ(memcmp(&results[i]->Vertices[v].Stok, &alone->Vertices[v].Stok, sizeof(CVector)), 0);
    DeleteObject(results[i]);
    DeleteObject(objects[i]);
  }
  DeleteObject(alone);
}

// A unit square of two faces beside a sliver (its middle corner h off the
// line of the others) in a plane of its own: DEF_Function takes the corners
// on a line within SMALLF2, the degenerate-face removal of the weld kit
// within SMALLF only.
TEST(DEF_Function, DropsFacesWithCornersOnALine) {
  struct Case {
    float h;
    int def, degen;  // faces left
  } cases[] = {{0.02f, 2, 3}, {0.2f, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    HeapObj o;
    Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 5, 0}, {1, 5 + c.h, 0}, {2, 5, 0}},
          {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}});
    o->CalculateNormals(-1);
    o->Layer = 6;
    CObject3D* r = DEF_Function(o.o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nFaces, c.def);
    EXPECT_EQ(r->Layer, 6);
    for (int i = 0; i < r->nFaces; ++i) {
      EXPECT_EQ(r->Faces[i].tag, 0);
      EXPECT_EQ(r->Faces[i].tag2, 0);
    }
    for (int i = 0; i < r->nVertices; ++i) EXPECT_EQ(r->Vertices[i].tag, 0);
    CObject3D* d = Degen(o.o);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nFaces, c.degen);
    DeleteObject(d);
    DeleteObject(r);
  }
}

TEST(DEF_Function, NothingLeftGivesNull) {
  HeapObj collapsed;
  Build(*collapsed.o, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
  EXPECT_EQ(DEF_Function(collapsed.o), nullptr);
  EXPECT_EQ(DEF_Function(nullptr), nullptr);
}

// A unit cube whose top quad has vertices of its own, moved by d along x: a
// gap of d all round the lid.
void CubeWithLidApart(CObject3D& o, float d) {
  CObject3D cube;
  BuildCubeOutward(cube, 0, 1);
  std::vector<CVector> p;
  for (int i = 0; i < cube.nVertices; ++i) p.push_back(cube.Vertices[i].Stok);
  std::vector<Tri> t;
  for (int i = 0; i < cube.nFaces; ++i) t.push_back({cube.Faces[i].v0, cube.Faces[i].v1, cube.Faces[i].v2});
  int copy[8];
  for (int v : {2, 3, 6, 7}) copy[v] = int(p.size()), p.push_back(p[v] + CVector{d, 0, 0});
  for (int f : {6, 7}) t[f] = {copy[t[f].a], copy[t[f].b], copy[t[f].c]};
  Build(o, p, t);
  cube.Free();
}

// A unit cube whose x = 0 side is a fan round a point m of its top edge, m
// moved outwards by d: the top face's edge has m d away from it.
void CubeWithPointOffEdge(CObject3D& o, float d) {
  CObject3D cube;
  BuildCubeOutward(cube, 0, 1);
  std::vector<CVector> p;
  for (int i = 0; i < cube.nVertices; ++i) p.push_back(cube.Vertices[i].Stok);
  std::vector<Tri> t;
  for (int i = 0; i < cube.nFaces; ++i)
    if (i != 8 && i != 9) t.push_back({cube.Faces[i].v0, cube.Faces[i].v1, cube.Faces[i].v2});
  const int m = int(p.size());
  p.push_back(CVector{-d, 1, 0.5f});
  for (Tri f : std::vector<Tri>{{0, 2, m}, {0, m, 6}, {0, 6, 4}}) {
    CVector n;
    n.cross(p[f.c] - p[f.a], p[f.b] - p[f.a]);
    if (n.x > 0) std::swap(f.b, f.c);  // outwards is -x
    t.push_back(f);
  }
  Build(o, p, t);
  cube.Free();
}

// The clean-up settles edges to the strict form of closedness: every edge
// split at every corner lying within a weld of it.
int OpenEdges(CObject3D& o) {
  ClosedSoup s;
  s.Add(&o);
  return OpenSoupEdges(s, SMALLF, true);
}

int RimEdges(CObject3D& o) {
  ClosedSoup s;
  s.Add(&o);
  return RimSoupEdges(s, SMALLF, true);
}

TEST(CloseGaps, GapsWithinReachCloseOthersAreLeft) {
  const struct {
    const char* name;
    void (*build)(CObject3D&, float);
    float d;
    bool closes;
  } rows[] = {
      {"lid 3 welds apart", CubeWithLidApart, 3e-5f, true},
      {"lid 9 welds apart", CubeWithLidApart, 9e-5f, true},
      {"lid beyond the gap", CubeWithLidApart, 3e-4f, false},
      {"point off an edge", CubeWithPointOffEdge, 4e-5f, true},
      {"point beyond the gap", CubeWithPointOffEdge, 3e-4f, false},
      {"closed", CubeWithLidApart, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D o;
    row.build(o, row.d);
    o.Calculate();
    const int open = OpenEdges(o), faces = o.nFaces;
    std::vector<CVector> was;
    for (int i = 0; i < o.nVertices; ++i) was.push_back(o.Vertices[i].Stok);
    EXPECT_EQ(open > 0, row.d > 0);
    const int changed = CloseGaps(&o, SMALLF, 10 * SMALLF);
    o.Calculate();
    if (row.closes) {
      EXPECT_GT(changed, 0);
      EXPECT_EQ(OpenEdges(o), 0);
      EXPECT_NEAR(Volume(o), 1.0, 1e-3);
      EXPECT_EQ(o.nFaces, faces);
      ExpectFacesWellFormed(o, 0);
    } else {
      // Left exactly as it was.
      EXPECT_EQ(changed, 0);
      EXPECT_EQ(OpenEdges(o), open);
      ASSERT_EQ(o.nVertices, int(was.size()));
      for (int i = 0; i < o.nVertices; ++i) {
        EXPECT_EQ(o.Vertices[i].Stok.x, was[i].x);
        EXPECT_EQ(o.Vertices[i].Stok.y, was[i].y);
        EXPECT_EQ(o.Vertices[i].Stok.z, was[i].z);
      }
    }
    o.Free();
  }
}

// One face, and the axis and sign its normal points to.
struct OutwardFace {
  Tri t;
  int axis;
  float out;
};

// The faces, each turned to point its way.
void BuildOutward(CObject3D& o, const std::vector<CVector>& p, const std::vector<OutwardFace>& faces) {
  std::vector<Tri> t;
  for (const auto& f : faces) {
    Tri k = f.t;
    CVector n;
    n.cross(p[k.c] - p[k.a], p[k.b] - p[k.a]);
    if ((&n.x)[f.axis] * f.out < 0) std::swap(k.b, k.c);
    t.push_back(k);
  }
  Build(o, p, t);
}

// A unit cube whose top (y = 1) is a fan round its corner (0, 1, 0) that
// misses the thin triangle to the points z = 0.5 and 0.5 + w of its x = 1 edge:
// a slit about w / 2.2 across on average. Every face has texture 7.
void CubeWithSlit(CObject3D& o, float w) {
  const std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0},        {1, 1, 0},
                                  {1, 1, 1}, {0, 1, 1}, {1, 1, 0.5f},       {1, 1, 0.5f + w}};
  BuildOutward(o, p,
               {{{0, 1, 2}, 1, -1}, {{0, 2, 3}, 1, -1}, {{4, 5, 8}, 1, 1}, {{4, 9, 6}, 1, 1}, {{4, 6, 7}, 1, 1},
                {{0, 4, 7}, 0, -1}, {{0, 7, 3}, 0, -1}, {{1, 5, 8}, 0, 1}, {{1, 8, 9}, 0, 1}, {{1, 9, 6}, 0, 1},
                {{1, 6, 2}, 0, 1}, {{0, 1, 5}, 2, -1}, {{0, 5, 4}, 2, -1}, {{3, 2, 6}, 2, 1}, {{3, 6, 7}, 2, 1}});
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = 7;
}

TEST(FillSlits, SlitsOfAFewWeldsAreFilledOthersLeft) {
  const struct {
    const char* name;
    float w;
    bool fills;
  } rows[] = {
      {"four welds across", 1e-4f, true},
      {"nine welds across", 2e-4f, true},
      {"wider than a slit", 0.01f, false},
      {"a weld and a half across at its wide end", 1.5e-5f, true},
      {"closed", 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D o;
    CubeWithSlit(o, row.w > 0 ? row.w : 1e-4f);
    if (row.w == 0) {
      ASSERT_EQ(FillSlits(&o, SMALLF, 10 * SMALLF), 1);  // now closed
    }
    o.Calculate();
    const int open = OpenEdges(o), faces = o.nFaces;
    EXPECT_EQ(open > 0, row.w > 0);
    const int added = FillSlits(&o, SMALLF, 10 * SMALLF);
    o.Calculate();
    if (row.fills) {
      EXPECT_EQ(added, 1);
      EXPECT_EQ(OpenEdges(o), 0);
      EXPECT_NEAR(Volume(o), 1.0, 1e-6);
      ASSERT_EQ(o.nFaces, faces + 1);
      const CFace& f = o.Faces[faces];
      EXPECT_EQ(f.nT, 7) << "the rim face's attributes";
      EXPECT_NEAR(f.Norm.y, 1, 1e-3) << "facing out of the top";
      ExpectFacesWellFormed(o, 0);
    } else {
      EXPECT_EQ(added, 0);
      EXPECT_EQ(OpenEdges(o), open);
      EXPECT_EQ(o.nFaces, faces);
    }
    o.Free();
  }
}


// A cube whose top is split along its diagonal from (0, 1, 0) to (1, 1, 1):
// one side's triangle runs along it, the other side's faces meet it in a chain
// of points a and b welds off it, at a third and at two thirds of its length.
void CubeWithChain(CObject3D& o, float a, float b) {
  const float s = SMALLF / sqrtf(2.0f);
  const std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1},
                                  {1 / 3.0f - a * s, 1, 1 / 3.0f + a * s}, {2 / 3.0f - b * s, 1, 2 / 3.0f + b * s}};
  BuildOutward(o, p,
               {{{0, 1, 2}, 1, -1}, {{0, 2, 3}, 1, -1}, {{4, 5, 6}, 1, 1}, {{4, 8, 7}, 1, 1}, {{8, 9, 7}, 1, 1},
                {{9, 6, 7}, 1, 1}, {{0, 4, 7}, 0, -1}, {{0, 7, 3}, 0, -1}, {{1, 5, 6}, 0, 1}, {{1, 6, 2}, 0, 1},
                {{0, 1, 5}, 2, -1}, {{0, 5, 4}, 2, -1}, {{3, 2, 6}, 2, 1}, {{3, 6, 7}, 2, 1}});
}

TEST(FillSlits, SlitsNarrowerThanAWeldCloseOnTheirLongEdge) {
  const struct {
    const char* name;
    float a, b;  // the chain's offsets, in welds
    int moved, added;
  } rows[] = {
      {"one point within a weld, one beyond: laid on the edge", 0.5f, 1.1f, 1, 0},
      {"beyond a weld at its near end: laid too", 1.1f, 0.5f, 1, 0},
      {"both beyond a weld: filled", 1.5f, 3.0f, 0, 2},
      {"both within a weld: closed", 0.5f, 0.9f, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D o;
    CubeWithChain(o, row.a, row.b);
    std::vector<CVector> was;
    for (int i = 0; i < o.nVertices; ++i) was.push_back(o.Vertices[i].Stok);
    const int faces = o.nFaces;
    o.Calculate();
    EXPECT_EQ(OpenEdges(o) > 0, row.moved + row.added > 0);
    EXPECT_EQ(FillSlits(&o, SMALLF, 10 * SMALLF), row.moved + row.added);
    o.Calculate();
    EXPECT_EQ(OpenEdges(o), 0);
    EXPECT_NEAR(Volume(o), 1.0, 1e-5);
    EXPECT_EQ(o.nFaces, faces + row.added);
    int moved = 0;
    for (int i = 0; i < o.nVertices; ++i) {
      const float d = (o.Vertices[i].Stok - was[i]).Norme();
      EXPECT_LE(d, SMALLF) << "corner " << i;
      moved += d > 0;
    }
    EXPECT_EQ(moved, row.moved);
    o.Free();
  }
}

// A unit cube with its top (y = 1) as a fan round (0, 1, 0). kind 0: closed;
// 1: two faces laid back to back across the top's diagonal as well; 2: the
// top's far side has a point 3e-4 short of (1, 1, 1), which leaves a thin
// wedge, and the near side a point on the diagonal 0.05 from the fan's
// corner, within a weld of both of the wedge's long edges. Each top corner's
// mapping is its (x, z).
void CubeWithTip(CObject3D& o, int kind) {
  std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
  std::vector<OutwardFace> f = {{{0, 1, 2}, 1, -1}, {{0, 2, 3}, 1, -1}, {{0, 4, 7}, 0, -1}, {{0, 7, 3}, 0, -1},
                                {{1, 5, 6}, 0, 1},  {{1, 6, 2}, 0, 1},  {{0, 1, 5}, 2, -1}, {{0, 5, 4}, 2, -1},
                                {{3, 2, 6}, 2, 1},  {{3, 6, 7}, 2, 1}};
  if (kind == 2) {
    const float d = 0.05f / sqrtf(2.0f);
    p.push_back(CVector{1 - 3e-4f, 1, 1});  // 8: on the far side, short of the corner
    p.push_back(CVector{d, 1, d});          // 9: on the diagonal
    for (OutwardFace t : std::vector<OutwardFace>{
             {{4, 5, 9}, 1, 1}, {{9, 5, 6}, 1, 1}, {{4, 6, 8}, 1, 1}, {{4, 8, 7}, 1, 1}, {{3, 6, 8}, 2, 1}})
      f.push_back(t);
    f[9] = {{3, 8, 7}, 2, 1};
  } else {
    f.push_back({{4, 5, 6}, 1, 1});
    f.push_back({{4, 6, 7}, 1, 1});
    if (kind == 1) f.push_back({{4, 6, 1}, 0, 1}), f.push_back({{4, 6, 1}, 0, -1});
  }
  BuildOutward(o, p, f);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map = CVector2{{o.Vertices[i].Stok.x}, {o.Vertices[i].Stok.z}};
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& t = o.Faces[i];
    t.nT = 7;
    t.mp0 = o.Vertices[t.v0].Map, t.mp1 = o.Vertices[t.v1].Map, t.mp2 = o.Vertices[t.v2].Map;
  }
}

TEST(SettleEdges, MembranesAndTipsGoClosedSurfacesStay) {
  const struct {
    const char* name;
    int kind;
    int faces;  // after
  } rows[] = {
      {"closed", 0, 12},
      {"faces back to back", 1, 12},
      {"a tip narrower than a weld", 2, 16},  // the wedge and its neighbour take the point
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D o;
    CubeWithTip(o, row.kind);
    o.Calculate();
    const int open = OpenEdges(o);
    EXPECT_EQ(open > 0, row.kind > 0);
    EXPECT_EQ(RimEdges(o), 0);
    const int changed = SettleEdges(&o, SMALLF, 3 * SMALLF);
    EXPECT_EQ(changed > 0, row.kind > 0);
    o.Calculate();
    EXPECT_EQ(OpenEdges(o), 0);
    EXPECT_EQ(o.nFaces, row.faces);
    EXPECT_NEAR(Volume(o), 1.0, 1e-6);
    ExpectFacesWellFormed(o, 0);
    // Every corner keeps the mapping of its place, the faces their texture.
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& t = o.Faces[i];
      EXPECT_EQ(t.nT, 7);
      const int c[3] = {t.v0, t.v1, t.v2};
      const CVector2 mp[3] = {t.mp0, t.mp1, t.mp2};
      for (int k = 0; k < 3; ++k) {
        const CVector& at = o.Vertices[c[k]].Stok;
        EXPECT_NEAR(o.Vertices[c[k]].Map.x, at.x, 1e-5);
        EXPECT_NEAR(o.Vertices[c[k]].Map.y, at.z, 1e-5);
        EXPECT_NEAR(mp[k].x, at.x, 1e-5);
        EXPECT_NEAR(mp[k].y, at.z, 1e-5);
      }
    }
    o.Free();
  }
}

// The plate CapCut takes: a triangle of circumradius 4 about the y axis at
// height h, mapped (0.5 + x / 8, 0.5 + z / 8), with texture 5 and light map 3.
void Plate(CObject3D& t, float h) {
  t.EquiTriangle(4);
  for (int i = 0; i < t.nVertices; ++i) t.Vertices[i].Stok.y = h;
  t.Faces[0].nT = 5;
  t.Faces[0].nL = 3;
}

// The unit cube without its top (y = 1): each side wall a fan from a bottom
// corner, its top edge in k pieces whose inner points move across the edge,
// in the top's plane, by +-jitter in turn. With crack, the x = 1 wall's top
// midpoint is doubled 3 welds apart along z and the thin triangle between the
// two and the corner (1, 0, 0) left out: a crack up from that corner.
void OpenBox(CObject3D& o, int k, float jitter, bool crack = false) {
  std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
  std::vector<OutwardFace> faces = {{{0, 1, 2}, 1, -1}, {{0, 2, 3}, 1, -1}};
  const struct {
    int b0, b1, t0, t1, axis;
    float out;
  } walls[] = {{0, 1, 4, 5, 2, -1}, {1, 2, 5, 6, 0, 1}, {2, 3, 6, 7, 2, 1}, {3, 0, 7, 4, 0, -1}};
  for (const auto& w : walls) {
    std::vector<int> top = {w.t0};
    const CVector a = p[w.t0], ab = p[w.t1] - a;
    const CVector across = w.axis == 0 ? CVector{1, 0, 0} : CVector{0, 0, 1};
    for (int i = 1; i < k; ++i) {
      top.push_back(int(p.size()));
      p.push_back(a + ab * (float(i) / k) + across * (i % 2 ? jitter : -jitter));
    }
    top.push_back(w.t1);
    if (crack && w.axis == 0 && w.out > 0) {
      const int m1 = int(p.size()), m2 = m1 + 1;
      p.push_back({1, 1, 0.5f});
      p.push_back({1, 1, 0.5f + 3 * SMALLF});
      faces.push_back({{w.b0, w.t0, m1}, 0, 1});
      faces.push_back({{w.b0, m2, w.t1}, 0, 1});
      faces.push_back({{w.b0, w.t1, w.b1}, 0, 1});
      continue;
    }
    for (size_t i = 0; i + 1 < top.size(); ++i) faces.push_back({{w.b0, top[i], top[i + 1]}, w.axis, w.out});
    faces.push_back({{w.b0, w.t1, w.b1}, w.axis, w.out});
  }
  BuildOutward(o, p, faces);
}

// An open box with one of half its size turned inside out hanging in its top
// half (a well, its rim a hole in the top), or beside it when shifted along x.
void BoxWithWell(CObject3D& o, float shift) {
  CObject3D outer, inner;
  OpenBox(outer, 2, 0);
  OpenBox(inner, 2, 0);
  std::vector<CVector> p;
  std::vector<Tri> tris;
  for (int i = 0; i < outer.nVertices; ++i) p.push_back(outer.Vertices[i].Stok);
  for (int i = 0; i < outer.nFaces; ++i) tris.push_back({outer.Faces[i].v0, outer.Faces[i].v1, outer.Faces[i].v2});
  const int base = int(p.size());
  for (int i = 0; i < inner.nVertices; ++i) {
    const CVector& c = inner.Vertices[i].Stok;
    p.push_back({0.25f + 0.5f * c.x + shift, 0.5f + 0.5f * c.y, 0.25f + 0.5f * c.z});
  }
  for (int i = 0; i < inner.nFaces; ++i)
    tris.push_back({base + inner.Faces[i].v0, base + inner.Faces[i].v2, base + inner.Faces[i].v1});
  Build(o, p, tris);
  outer.Free();
  inner.Free();
}

TEST(CapCut, ClosesACutAgainstItsOwnRim) {
  const struct {
    const char* name;
    void (*build)(CObject3D&);
    double volume;
  } rows[] = {
      {"a square", [](CObject3D& o) { OpenBox(o, 1, 0); }, 1},
      {"points on the edges", [](CObject3D& o) { OpenBox(o, 8, 0); }, 1},
      {"points within a weld of the edges", [](CObject3D& o) { OpenBox(o, 40, 0.45f * SMALLF); }, 1},
      {"a hole", [](CObject3D& o) { BoxWithWell(o, 0); }, 0.875},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D o, plate;
    row.build(o);
    Plate(plate, 1);
    const int nv = o.nVertices, nf = o.nFaces;
    std::vector<CVector> was;
    for (int i = 0; i < nv; ++i) was.push_back(o.Vertices[i].Stok);
    EXPECT_GT(RimEdges(o), 0);
    int left = -1;
    const int added = CapCut(&o, &plate, SMALLF, 10 * SMALLF, &left);
    EXPECT_GT(added, 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(o.nFaces, nf + added);
    o.Calculate();
    EXPECT_EQ(OpenEdges(o), 0);  // once each way, also where points lie off the edges
    EXPECT_NEAR(Volume(o), row.volume, 1e-5);
    for (int i = 0; i < nv; ++i) EXPECT_EQ((o.Vertices[i].Stok - was[size_t(i)]).Norme(), 0.0f);
    for (int i = nf; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      EXPECT_EQ(f.nT, 5);
      EXPECT_EQ(f.nL, 3);
      EXPECT_GT(f.Norm.y, 0.999f);
      for (int v : {f.v0, f.v1, f.v2}) {
        EXPECT_GE(v, nv);  // corners of their own
        const CVertex& c = o.Vertices[v];
        EXPECT_NEAR(c.Map.x, 0.5f + c.Stok.x / 8, 1e-6f);
        EXPECT_NEAR(c.Map.y, 0.5f + c.Stok.z / 8, 1e-6f);
      }
    }
    o.Free();
    plate.Free();
  }
}

// A flat face folded over the rim uses a piece of it twice one way and once
// the other: the cut is open there once, the way the wall runs.
TEST(CapCut, TakesAFoldOverItsRimOnce) {
  CObject3D o, plate;
  OpenBox(o, 2, 0);
  Plate(plate, 1);
  // The wall face on the top edge from (0, 1, 0) to its midpoint, and the
  // way it runs there.
  int from = -1, to = -1;
  for (int i = 0; i < o.nFaces && from < 0; ++i) {
    const CFace& f = o.Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      const CVector &a = o.Vertices[c[k]].Stok, &b = o.Vertices[c[(k + 1) % 3]].Stok;
      if (a.y == 1 && b.y == 1 && a.z == 0 && b.z == 0 && (a.x == 0 || b.x == 0)) from = c[k], to = c[(k + 1) % 3];
    }
  }
  ASSERT_GE(from, 0);
  std::vector<CVector> p;
  std::vector<Tri> tris;
  for (int i = 0; i < o.nVertices; ++i) p.push_back(o.Vertices[i].Stok);
  for (int i = 0; i < o.nFaces; ++i) tris.push_back({o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2});
  p.push_back((p[size_t(from)] + p[size_t(to)]) * 0.5f);
  tris.push_back({from, to, int(p.size()) - 1});
  o.Free();
  Build(o, p, tris);
  EXPECT_GT(CapCut(&o, &plate, SMALLF, 10 * SMALLF), 0);
  o.Calculate();
  ClosedSoup s;
  s.Add(&o);
  EXPECT_EQ(RimSoupEdges(s, SMALLF, true), 0);  // every edge as often one way as the other
  EXPECT_NEAR(Volume(o), 1.0, 1e-5);
  o.Free();
  plate.Free();
}

TEST(CapCut, BridgesTheMouthOfACrack) {
  CObject3D o, plate;
  OpenBox(o, 1, 0, true);
  Plate(plate, 1);
  int left = 0;
  EXPECT_GT(CapCut(&o, &plate, SMALLF, 10 * SMALLF, &left), 0);
  EXPECT_EQ(left, 3);  // the crack's two sides and its bridged mouth
  o.Calculate();
  EXPECT_GT(RimEdges(o), 0);
  EXPECT_GT(FillSlits(&o, SMALLF, 10 * SMALLF), 0);
  o.Calculate();
  EXPECT_EQ(OpenEdges(o), 0);
  EXPECT_NEAR(Volume(o), 1.0, 1e-5);
  o.Free();
  plate.Free();
}

TEST(CapCut, LeavesWhatItCannotCapAsItWas) {
  const struct {
    const char* name;
    void (*build)(CObject3D& o, CObject3D& plate);
  } rows[] = {
      {"closed", [](CObject3D& o, CObject3D& t) { BuildCubeOutward(o, 0, 1), Plate(t, 1); }},
      {"no open edge in the plane", [](CObject3D& o, CObject3D& t) { OpenBox(o, 4, 0), Plate(t, 0.5f); }},
      {"a hole outside every outline", [](CObject3D& o, CObject3D& t) { BoxWithWell(o, 2.0f), Plate(t, 1); }},
      {"a rim that does not close", [](CObject3D& o, CObject3D& t) {
         OpenBox(o, 2, 0);
         o.nFaces -= 3;  // the last wall's faces go
         Plate(t, 1);
       }},
      {"a plate without area", [](CObject3D& o, CObject3D& t) {
         OpenBox(o, 2, 0);
         Plate(t, 1);
         for (int i = 0; i < t.nVertices; ++i) t.Vertices[i].Stok = CVector{0, 1, 0};
       }},
      {"a corner outside the vertex array", [](CObject3D& o, CObject3D& t) {
         OpenBox(o, 2, 0);
         o.Faces[0].v1 = o.nVertices;
         Plate(t, 1);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D o, plate;
    row.build(o, plate);
    const int nv = o.nVertices, nf = o.nFaces;
    std::vector<CVector> was;
    for (int i = 0; i < nv; ++i) was.push_back(o.Vertices[i].Stok);
    EXPECT_EQ(CapCut(&o, &plate, SMALLF, 10 * SMALLF), 0);
    EXPECT_EQ(o.nVertices, nv);
    EXPECT_EQ(o.nFaces, nf);
    for (int i = 0; i < nv; ++i) EXPECT_EQ((o.Vertices[i].Stok - was[size_t(i)]).Norme(), 0.0f);
    o.Free();
    plate.Free();
  }
  CObject3D plate;
  Plate(plate, 1);
  EXPECT_EQ(CapCut(nullptr, &plate, SMALLF, 10 * SMALLF), 0);
  plate.Free();
}

// A corner outside the vertex array, no object, or no reach: nothing done.
// Edges not used once each way by place (corners within 1e-7 as one).
int OpenByPlace(CObject3D* a, CObject3D* b = nullptr) {
  ClosedSoup s;
  s.Add(a);
  s.Add(b);
  return OpenWeldedEdges(s, 1e-7f);
}

// A unit cube closed within a weld but not edge for edge: one face cut at a
// point a fifth of a weld off the middle of an edge its neighbour keeps
// whole, and one corner of a face a third of a weld from its neighbours'
// (or in its place, when the seal only cuts a face, adding as many faces as
// corners: a change all the same).
TEST(SealSurface, ClosesACubeEdgeForEdge) {
  const float weld = 10 * SMALLF;
  for (const float off : {0.33f * weld, 0.0f}) {
    SCOPED_TRACE(off);
    HeapObj o;
    BuildCubeOutward(*o.o, 0, 1);
    const double volume = Volume(*o.o);
    // Face 0 (a, b, c) becomes (a, m, c) and (m, b, c) with m near the middle
    // of a-b; the last face's first corner moves off.
    std::vector<CVector> p;
    for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Stok);
    std::vector<Tri> t;
    for (int i = 0; i < o->nFaces; ++i) t.push_back({o->Faces[i].v0, o->Faces[i].v1, o->Faces[i].v2});
    const Tri f = t[0];
    p.push_back((p[f.a] + p[f.b]) * 0.5f + CVector{0.2f * weld, 0, 0});
    const int m = int(p.size()) - 1;
    t[0] = {f.a, m, f.c};
    t.push_back({m, f.b, f.c});
    p.push_back(p[t[11].a] + CVector{0, off, 0});
    t[11].a = int(p.size()) - 1;
    o->Free();
    Build(*o.o, p, t);
    ASSERT_GT(OpenByPlace(o.o), 0);
    ClosedSoup within;
    within.Add(o.o);
    ASSERT_EQ(OpenSoupEdges(within, weld), 0);
    EXPECT_GT(SealSurface(o.o, weld), 0);
    EXPECT_EQ(OpenByPlace(o.o), 0);
    EXPECT_NEAR(Volume(*o.o), volume, 1e-4);
    // Closed already: left as it is.
    EXPECT_EQ(SealSurface(o.o, weld), 0);
  }
}

// Directed edges by place (corners within 1e-7 as one) that faces use more
// than once: faces folded over one another.
int FoldedByPlace(CObject3D* o) {
  ClosedSoup s;
  s.Add(o);
  const std::vector<int> id = WeldedSoupCorners(s.p, 1e-7f);
  std::map<std::pair<int, int>, int> uses;
  int folded = 0;
  for (size_t f = 0; f + 2 < id.size(); f += 3)
    for (int k = 0; k < 3; ++k)
      if (++uses[{id[f + k], id[f + (k + 1) % 3]}] == 2) ++folded;
  return folded;
}

// Nineteen faces from a fracture piece of a 100k-face sphere, back in the
// world, at the seal's weld there: face 4 (5 3 7) meets the side fanned from
// corner 10 along its edge 7-5, whose open corners 14 and 15 also lie within
// the weld of its edge 3-7, 15 degrees from it at corner 7. Each goes onto
// the edge it lies nearer (7-5): on both, the face's fan from its middle would
// run between 15 and 7 both ways and fold over itself.
TEST(SealSurface, AnOpenPointNearTwoEdgesOfAFaceGoesOntoTheNearer) {
  HeapObj o;
  Build(*o.o,
        {{0.356040001f, 0.677039266f, -0.591629982f}, {0.355753303f, 0.675722241f, -0.591019392f},
         {0.382045925f, 0.691260278f, -0.57690227f},  {0.357014894f, 0.681517303f, -0.593706131f},
         {0.368432671f, 0.687826455f, -0.587283731f}, {0.363559425f, 0.686507404f, -0.590940118f},
         {0.357759714f, 0.684938371f, -0.59529233f},  {0.368337512f, 0.687776864f, -0.587339163f},
         {0.357759714f, 0.684938371f, -0.59529233f},  {0.363559425f, 0.686507404f, -0.590940118f},
         {0.358600914f, 0.694139659f, -0.587985992f}, {0.357915252f, 0.692812383f, -0.589349866f},
         {0.366222024f, 0.687203228f, -0.588925838f}, {0.366599113f, 0.687309206f, -0.588645458f},
         {0.368150473f, 0.68772018f, -0.587475538f},  {0.368243426f, 0.687741816f, -0.587403417f},
         {0.368337512f, 0.687776864f, -0.587339163f}, {0.368432671f, 0.687826455f, -0.587283731f},
         {0.357948124f, 0.694541276f, -0.588037133f}, {0.363248944f, 0.703136802f, -0.578401387f},
         {0.381794065f, 0.69120127f, -0.577097476f},  {0.382045925f, 0.691260278f, -0.57690227f},
         {0.386751741f, 0.699774742f, -0.567302585f}, {0.358119994f, 0.706296623f, -0.578794241f}},
        {{0, 1, 2},    {2, 3, 0},    {2, 4, 3},    {5, 6, 3},    {5, 3, 7},    {8, 9, 10},   {8, 10, 11},
         {10, 12, 13}, {12, 10, 9},  {13, 14, 10}, {10, 14, 15}, {10, 15, 16}, {16, 17, 10}, {11, 10, 18},
         {19, 10, 17}, {19, 17, 20}, {20, 21, 22}, {18, 10, 19}, {18, 19, 23}});
  const float weld = 2.0505e-5f;
  const int open = OpenByPlace(o.o);
  ASSERT_EQ(FoldedByPlace(o.o), 0);
  EXPECT_NE(SealSurface(o.o, weld), 0);
  EXPECT_EQ(FoldedByPlace(o.o), 0);
  EXPECT_LT(OpenByPlace(o.o), open);
}

// Five faces from a fracture piece of a 50k-face sphere, back in the world,
// at the seal's weld there: faces 1 (3 4 5) and 3 (8 9 10) share edge 4-5,
// and the open corner 1, a little more than the weld from corner 5, lies
// within the weld of their edges 5-3 and 8-9. Both fans from corner 4 then
// hold the sliver 5 1 4, once each way: such a pair goes, so that edge 1-4
// is used once each way.
TEST(SealSurface, FacesLaidBackToBackByTheCutGo) {
  HeapObj o;
  Build(*o.o,
        {{-0.165046558f, -0.855080962f, 0.451015413f}, {-0.162430972f, -0.848643243f, 0.446300805f},
         {-0.24885793f, -0.809499145f, 0.515939534f},  {-0.164959505f, -0.853186905f, 0.456095427f},
         {-0.162041023f, -0.847683489f, 0.445597917f}, {-0.162424475f, -0.84862721f, 0.446289062f},
         {-0.162430972f, -0.848643243f, 0.446300805f}, {-0.165046558f, -0.855080962f, 0.451015413f},
         {-0.261159569f, -0.802463472f, 0.525350809f}, {-0.162424475f, -0.84862721f, 0.446289062f},
         {-0.162041023f, -0.847683489f, 0.445597917f}, {-0.162430972f, -0.848643243f, 0.446300805f}},
        {{0, 1, 2}, {3, 4, 5}, {6, 7, 3}, {8, 9, 10}, {8, 2, 11}});
  const float weld = 2.0503e-5f;
  const int open = OpenByPlace(o.o);
  ASSERT_EQ(FoldedByPlace(o.o), 0);
  EXPECT_NE(SealSurface(o.o, weld), 0);
  EXPECT_EQ(FoldedByPlace(o.o), 0);
  EXPECT_LT(OpenByPlace(o.o), open);
}

// Two squares side by side in one plane, a strip's two parts meeting along
// x = 1: the second (placed 5 along x) cut at the seam's middle, which the
// first lacks, and its seam corner at y = 1 two welds off. The rims then
// meet point for point, and only the strip's outline stays open.
TEST(MeetRims, TheSeamsOfTwoPartsMeetPointForPoint) {
  HeapObj a, b;
  Build(*a.o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 2, 1}, {0, 3, 2}});
  const CVector shift{5, 0, 0};
  const float off = 2 * SMALLF;
  Build(*b.o, {CVector{1, 0, 0} - shift, CVector{2, 0, 0} - shift, CVector{2, 1, 0} - shift,
               CVector{1, 1 + off, 0} - shift, CVector{1, 0.5f, 0} - shift},
        {{0, 4, 1}, {4, 2, 1}, {4, 3, 2}});
  b->Coo = shift;
  EXPECT_EQ(OpenByPlace(a.o, b.o), 6 + 3);
  EXPECT_GT(MeetRims(a.o, b.o, 4 * SMALLF), 0);
  EXPECT_EQ(OpenByPlace(a.o, b.o), 6);
  b->Calculate();
  bool met = false;
  for (int i = 0; i < b->nVertices; ++i) met = met || b->Vertices[i].Calc.y == 1.0f;
  EXPECT_TRUE(met);
  // Seams apart by more than the reach are left as they are.
  HeapObj c;
  Build(*c.o, {{1.01f, 0, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 2, 1}});
  EXPECT_EQ(MeetRims(a.o, c.o, 4 * SMALLF), 0);
}

// The first part's square split along its diagonal, one half of it cut again
// at the diagonal's middle: a corner on an edge its neighbour keeps whole.
// The other part meets it edge for edge along x = 1. The rims meeting split
// that edge too, so that only the outline stays open.
TEST(MeetRims, APartsOwnOpenPointsSplitItsEdges) {
  HeapObj a, b;
  Build(*a.o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}}, {{0, 2, 1}, {0, 3, 4}, {4, 3, 2}});
  Build(*b.o, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{0, 2, 1}, {0, 3, 2}});
  EXPECT_EQ(OpenByPlace(a.o, b.o), 6 + 3);
  EXPECT_GT(MeetRims(a.o, b.o, 4 * SMALLF), 0);
  EXPECT_EQ(OpenByPlace(a.o, b.o), 6);
}

// The first part's seam cut two and a half welds from its end, the second's
// whole: the second's edge takes that point, though it lies within reach of
// the edge's corner, and the seams meet edge for edge.
TEST(MeetRims, ASeamPointNearACornerOfTheOtherPartIsTaken) {
  HeapObj a, b;
  const float r = 2.5f * SMALLF;
  Build(*a.o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, r, 0}}, {{0, 2, 4}, {0, 4, 1}, {0, 3, 2}});
  Build(*b.o, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{0, 2, 1}, {0, 3, 2}});
  EXPECT_EQ(OpenByPlace(a.o, b.o), 6 + 3);
  EXPECT_GT(MeetRims(a.o, b.o, 4 * SMALLF), 0);
  EXPECT_EQ(OpenByPlace(a.o, b.o), 6);
  // A place off the edge by more than a tenth of a weld there is left.
  HeapObj c, d;
  Build(*c.o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1 - 0.5f * SMALLF, r, 0}},
        {{0, 2, 4}, {0, 4, 1}, {0, 3, 2}});
  Build(*d.o, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{0, 2, 1}, {0, 3, 2}});
  MeetRims(c.o, d.o, 4 * SMALLF);
  EXPECT_EQ(d->nFaces, 2);
}

TEST(Repairs, RefuseBadInput) {
  const struct {
    const char* name;
    int (*repair)(CObject3D*, float, float);
    void (*build)(CObject3D&, float);
    float d;
  } rows[] = {{"CloseGaps", CloseGaps, CubeWithLidApart, 3e-5f},
              {"FillSlits", FillSlits, CubeWithSlit, 1e-4f},
              {"SettleEdges", SettleEdges, [](CObject3D& o, float) { CubeWithTip(o, 2); }, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D bad;
    row.build(bad, row.d);
    bad.Faces[0].v1 = bad.nVertices;
    EXPECT_EQ(row.repair(&bad, SMALLF, 10 * SMALLF), 0);
    EXPECT_EQ(row.repair(nullptr, SMALLF, 10 * SMALLF), 0);
    bad.Faces[0].v1 = 0;
    EXPECT_EQ(row.repair(&bad, SMALLF, 0), 0);
    EXPECT_EQ(row.repair(&bad, -1, 10 * SMALLF), 0);
    bad.Free();
  }
}

}  // namespace postbool_test
