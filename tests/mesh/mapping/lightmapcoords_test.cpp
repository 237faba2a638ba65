// Tests of the light-map coordinates: flat groups, their rectangles and the Map2
// values written across them, with hand-worked answers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mesh_helpers.h"

namespace {

constexpr float kTol = 1e-5f;
const CVector2 kUntouched{{-5.0f}, {-7.0f}};
constexpr int kVertexTag = 9;


// Vertices at pts, faces as given; Map2 and vertex tags hold marks that the calls
// must overwrite or keep.
void BuildMarked(CObject3D& o, const std::vector<CVector>& pts, const std::vector<Tri>& faces) {
  o.Init((int)pts.size(), (int)faces.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    o.Vertices[i].Stok = pts[i];
    o.Vertices[i].Map2 = kUntouched;
    o.Vertices[i].tag = kVertexTag;
  }
  for (size_t i = 0; i < faces.size(); ++i) o.Faces[i].Init(faces[i].a, faces[i].b, faces[i].c);
}

void ExpectVec(const CVector& got, float x, float y, float z, const char* what) {
  EXPECT_NEAR(got.x, x, kTol) << what;
  EXPECT_NEAR(got.y, y, kTol) << what;
  EXPECT_NEAR(got.z, z, kTol) << what;
}

void ExpectMap2(const CObject3D& o, int i, float u, float v) {
  EXPECT_NEAR(o.Vertices[i].Map2.x, u, kTol) << "vertex " << i;
  EXPECT_NEAR(o.Vertices[i].Map2.y, v, kTol) << "vertex " << i;
}

void ExpectZeroRecord(const CVector* rec, int entries, const char* what) {
  for (int e = 0; e < entries; ++e) ExpectVec(rec[e], 0, 0, 0, what);
}

int MaxFaceTag(const CObject3D& o) {
  int m = 0;
  for (int i = 0; i < o.nFaces; ++i) m = o.Faces[i].tag > m ? o.Faces[i].tag : m;
  return m;
}

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

// (0,0,0), (4,0,0), (0,3,0): normal -z. Scores 7, 9, 8: the base edge is 1->2 and
// vertex 0 follows it, so U = (0.8, -0.6, 0), W = (-0.6, -0.8, 0), O = P2, eU = 5,
// eW = 2.4.
void LoneTriangle(CObject3D& o) {
  BuildMarked(o, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
  o.Vertices[0].Map.Init(0.1f, 0.2f);
  o.Vertices[1].Map.Init(0.5f, 0.7f);
  o.Vertices[2].Map.Init(0.9f, 0.3f);
}

TEST(LightmapCoordinates, LoneTriangleSpansTheUnitSquare) {
  Obj o;
  LoneTriangle(o);
  CVector* f = o.CalculateLightmapCoordinates(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(o.Faces[0].tag, 1);
  ExpectZeroRecord(f, 6, "record 0");
  const CVector* r = f + 6;
  ExpectVec(r[0], 0, 3, 0, "origin");
  ExpectVec(r[1], 4, 0, 0, "far corner along U");
  ExpectVec(r[2], -1.44f, 1.08f, 0, "far corner along W");
  ExpectVec(r[3], 0, 0, -1, "normal");
  ExpectVec(r[4], -0.4f, 0.4f, 0, "Map(a) - Map(b)");
  ExpectVec(r[5], -0.8f, -0.1f, 0, "Map(v) - Map(b)");
  ExpectZeroRecord(f + 12, 6, "record G + 1");
  ExpectMap2(o, 0, 0.36f, 1);
  ExpectMap2(o, 1, 1, 0);
  ExpectMap2(o, 2, 0, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o.Vertices[i].tag, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o.Faces[0].v[i], o.Vertices + (&o.Faces[0].v0)[i]);
  delete[] f;
}

// Four-entry form: k = (S - 1) / S and h = 0.5 / S applied to the coordinates above.
// A size below 1 is taken as a one-texel map (every coordinate at its centre).
TEST(LightmapCoordinates, FourEntryFormKeepsTheHalfTexelBorder) {
  struct Row {
    int size;
    float u0, v0, u1, v1, u2, v2;
    const char* name;
  } rows[] = {
      {16, 0.36875f, 31.0f / 32, 31.0f / 32, 1.0f / 32, 1.0f / 32, 1.0f / 32, "16 texels: 1/32 to 31/32"},
      {2, 0.43f, 0.75f, 0.75f, 0.25f, 0.25f, 0.25f, "2 texels: 1/4 to 3/4"},
      {0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, "no texels: no division by zero"},
  };
  const int saved = SIZE_LIGHTMAPS;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetLightMapSize(row.size);
    Obj o;
    LoneTriangle(o);
    CVector* f = o.CalculateLightmapCoordinates();
    ASSERT_NE(f, nullptr);
    ExpectVec(f[4], 0, 3, 0, "origin of record 1");
    ExpectVec(f[7], 0, 0, -1, "normal of record 1");
    ExpectZeroRecord(f + 8, 4, "record G + 1");
    ExpectMap2(o, 0, row.u0, row.v0);
    ExpectMap2(o, 1, row.u1, row.v1);
    ExpectMap2(o, 2, row.u2, row.v2);
    delete[] f;
  }
  SetLightMapSize(saved);
}

// Two triangles of a square, normal +z. Every boundary edge scores 2 + 2*sqrt(2):
// the first listed, 0->1, is the base edge, and the rectangle is the square itself.
TEST(LightmapCoordinates, SquareOfTwoTrianglesMapsOntoItself) {
  for (int avg = 0; avg < 2; ++avg) {
    SCOPED_TRACE(avg ? "averaged" : "plain");
    Obj o;
    BuildMarked(o, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 2, 3}});
    CVector* f = avg ? o.CalculateLightmapCoordinatesAvg(1) : o.CalculateLightmapCoordinates(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(o.Faces[0].tag, 1);
    EXPECT_EQ(o.Faces[1].tag, 1);
    // U = (0, -1, 0) and W = (1, 0, 0) both from the base edge and from the normal.
    ExpectVec(f[6], 0, 2, 0, "origin");
    ExpectVec(f[7], 0, 0, 0, "far corner along U");
    ExpectVec(f[8], 2, 2, 0, "far corner along W");
    ExpectVec(f[9], 0, 0, 1, "normal");
    ExpectMap2(o, 0, 1, 0);
    ExpectMap2(o, 1, 0, 0);
    ExpectMap2(o, 2, 0, 1);
    ExpectMap2(o, 3, 1, 1);
    delete[] f;
  }
}

// An L: the inner edges 3->4 (score 21.7) and 4->5 (18.1) have boundary vertices
// outside their lines, so the best candidate is the bottom edge 6->7 (score 16).
TEST(LightmapCoordinates, EdgeWithVerticesOutsideItsLineIsNoBase) {
  Obj o;
  BuildMarked(o, {{0, 0, 0}, {0, 5, 0}, {0, 10, 0}, {1, 10, 0}, {1, 1, 0}, {10, 1, 0}, {10, 0, 0}, {4, 0, 0}},
        {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 5, 6}, {4, 6, 7}, {4, 7, 0}});
  CVector* f = o.CalculateLightmapCoordinates(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(MaxFaceTag(o), 1);
  ExpectVec(f[6], 0, 0, 0, "origin");
  ExpectVec(f[7], 10, 0, 0, "far corner along U");
  ExpectVec(f[8], 0, 10, 0, "far corner along W");
  ExpectVec(f[9], 0, 0, 1, "normal");
  for (int i = 0; i < o.nVertices; ++i) ExpectMap2(o, i, o.Vertices[i].Stok.x / 10, o.Vertices[i].Stok.y / 10);
  delete[] f;
}

// Two faces at a right angle sharing the edge 0-1: two groups; the shared vertices
// keep the coordinates of group 2, vertex 2 those of group 1.
TEST(LightmapCoordinates, SharedVertexTakesTheLaterGroup) {
  Obj o;
  BuildMarked(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}});
  CVector* f = o.CalculateLightmapCoordinates(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(o.Faces[0].tag, 1);
  EXPECT_EQ(o.Faces[1].tag, 2);
  const float s = std::sqrt(2.0f);
  ExpectVec(f[6], 0, 1, 0, "group 1 origin");
  ExpectVec(f[7], 1, 0, 0, "group 1 far corner along U");
  ExpectVec(f[8], -0.5f, 0.5f, 0, "group 1 far corner along W");
  ExpectVec(f[9], 0, 0, -1, "group 1 normal");
  EXPECT_NEAR((f[7] - f[6]).Norme(), s, kTol);
  ExpectVec(f[12], 0, 0, 0, "group 2 origin");
  ExpectVec(f[13], 1, 0, 0, "group 2 far corner along U");
  ExpectVec(f[14], 0, 0, 1, "group 2 far corner along W");
  ExpectVec(f[15], 0, -1, 0, "group 2 normal");
  ExpectMap2(o, 0, 0, 0);  // (0.5, 1) in group 1
  ExpectMap2(o, 1, 1, 0);
  ExpectMap2(o, 2, 0, 0);
  ExpectMap2(o, 3, 0, 1);
  const int tags[4] = {1, 1, 0, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o.Vertices[i].tag, tags[i]) << "vertex " << i;
  delete[] f;
}

// Groups that give no rectangle: no record, no coordinates, vertex tags untouched.
TEST(LightmapCoordinates, GroupWithoutRectangleKeepsItsCoordinates) {
  struct Row {
    std::vector<CVector> pts;
    std::vector<Tri> faces;
    int groups;
    const char* name;
  } rows[] = {
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}, 1, "points on one line: zero extent across it"},
      {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}}, 1, "one point: every score 0"},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 2, 1}}, 1, "front and back: no boundary"},
  };
  for (const Row& row : rows) {
    for (int avg = 0; avg < 2; ++avg) {
      SCOPED_TRACE(row.name);
      SCOPED_TRACE(avg ? "averaged" : "plain");
      Obj o;
      BuildMarked(o, row.pts, row.faces);
      CVector* f = avg ? o.CalculateLightmapCoordinatesAvg(1) : o.CalculateLightmapCoordinates(1);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(MaxFaceTag(o), row.groups);
      ExpectZeroRecord(f, 6 * (row.groups + 2), "all records");
      for (int i = 0; i < o.nVertices; ++i) {
        ExpectMap2(o, i, kUntouched.x, kUntouched.y);
        EXPECT_EQ(o.Vertices[i].tag, kVertexTag);
      }
      delete[] f;
    }
  }
}

TEST(LightmapCoordinates, EmptyAndBrokenObjects) {
  Obj empty;
  CVector* f = empty.CalculateLightmapCoordinates(1);
  ASSERT_NE(f, nullptr);
  ExpectZeroRecord(f, 12, "two records");
  delete[] f;

  // A face index outside the vertex array: refused, nothing changed.
  Obj o;
  BuildMarked(o, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, {{0, 1, 2}, {0, 2, 3}});
  o.Faces[0].tag = 5;
  EXPECT_EQ(o.CalculateLightmapCoordinates(1), nullptr);
  EXPECT_EQ(o.CalculateLightmapCoordinatesAvg(0), nullptr);
  EXPECT_EQ(o.Faces[0].tag, 5);
  for (int i = 0; i < 3; ++i) ExpectMap2(o, i, kUntouched.x, kUntouched.y);
}

// A cube of 8 shared corners: six groups of two faces, each a 2 x 2 rectangle in
// its side's plane; every corner ends at 0 or 1 on both axes.
TEST(LightmapCoordinates, CubeGivesOneRectanglePerSide) {
  Obj o;
  o.Cube(2, 2, 2);
  ASSERT_EQ(o.nFaces, 12);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map2 = kUntouched;
  CVector* f = o.CalculateLightmapCoordinates(1);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(MaxFaceTag(o), 6);
  for (int g = 1; g <= 6; ++g) {
    SCOPED_TRACE(g);
    int faces = 0;
    for (int i = 0; i < o.nFaces; ++i) faces += o.Faces[i].tag == g;
    EXPECT_EQ(faces, 2);
    const CVector* r = f + 6 * g;
    const CVector n = r[3], eu = r[1] - r[0], ew = r[2] - r[0];
    EXPECT_NEAR(n.Norme(), 1, kTol);
    EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1, kTol);  // an axis
    EXPECT_NEAR(eu.Norme(), 2, kTol);
    EXPECT_NEAR(ew.Norme(), 2, kTol);
    EXPECT_NEAR(eu.dot(ew), 0, kTol);
    EXPECT_NEAR(eu.dot(n), 0, kTol);
    int first = 0;
    while (o.Faces[first].tag != g) ++first;
    EXPECT_NEAR(n.dot(r[0]), n.dot(o.Vertices[o.Faces[first].v0].Stok), kTol);
  }
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector2 m = o.Vertices[i].Map2;
    EXPECT_TRUE(std::fabs(m.x) < kTol || std::fabs(m.x - 1) < kTol) << "vertex " << i << " u " << m.x;
    EXPECT_TRUE(std::fabs(m.y) < kTol || std::fabs(m.y - 1) < kTol) << "vertex " << i << " v " << m.y;
  }
  delete[] f;
}

// Interior vertices of a flat group lie inside its rectangle and follow the same
// affine map as the boundary.
TEST(LightmapCoordinates, InteriorVerticesFollowTheRectangle) {
  Obj o;
  o.Grid(4, 4, 3);
  ASSERT_EQ(o.nVertices, 16);
  CVector* f = o.CalculateLightmapCoordinates(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(MaxFaceTag(o), 1);
  const CVector* r = f + 6;
  const CVector eu = r[1] - r[0], ew = r[2] - r[0];
  EXPECT_NEAR(eu.Norme(), 4, kTol);
  EXPECT_NEAR(ew.Norme(), 4, kTol);
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector d = o.Vertices[i].Stok - r[0];
    ExpectMap2(o, i, d.dot(eu) / 16, d.dot(ew) / 16);
    EXPECT_GE(o.Vertices[i].Map2.x, -kTol);
    EXPECT_LE(o.Vertices[i].Map2.x, 1 + kTol);
  }
  delete[] f;
}

// The averaged variant orients by the normal alone: for +z, U = (0, -1, 0) and
// W = (1, 0, 0) for a triangle and a square alike (the plain variant turns the
// triangle's rectangle along its base edge 1->2).
TEST(LightmapCoordinatesAvg, SameNormalGivesSameAxes) {
  Obj o;
  BuildMarked(o, {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {10, 0, 0}, {10, 2, 0}, {12, 2, 0}, {12, 0, 0}},
        {{0, 1, 2}, {3, 4, 5}, {3, 5, 6}});
  CVector* f = o.CalculateLightmapCoordinatesAvg(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(o.Faces[0].tag, 1);
  EXPECT_EQ(o.Faces[2].tag, 2);
  ExpectVec(f[6], 0, 2, 0, "triangle origin");
  ExpectVec(f[7], 0, 0, 0, "triangle far corner along U");
  ExpectVec(f[8], 2, 2, 0, "triangle far corner along W");
  ExpectVec(f[12], 10, 2, 0, "square origin");
  ExpectVec(f[13], 10, 0, 0, "square far corner along U");
  ExpectVec(f[14], 12, 2, 0, "square far corner along W");
  ExpectMap2(o, 0, 1, 0);
  ExpectMap2(o, 1, 0, 0);
  ExpectMap2(o, 2, 1, 1);
  ExpectMap2(o, 5, 0, 1);
  delete[] f;

  Obj p;
  Build(p, {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}, {{0, 1, 2}});
  f = p.CalculateLightmapCoordinates(1);
  ASSERT_NE(f, nullptr);
  const CVector u = Unit(f[7] - f[6]);
  ExpectVec(u, -std::sqrt(0.5f), std::sqrt(0.5f), 0, "plain U along the base edge");
  delete[] f;
}

// Two faces bent by 30 degrees: two groups when flat is required, one group with
// the averaged normal when each step may turn a little.
TEST(LightmapCoordinatesAvg, GentleBendIsOneGroup) {
  const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
  const float h = std::sqrt(0.5f);
  // Across the edge 1-2 of the first face, out along (1, 1, 0)/sqrt(2) and up.
  const CVector p3{1 + 2 * c * h, 1 + 2 * c * h, 2 * s};
  for (int avg = 0; avg < 2; ++avg) {
    SCOPED_TRACE(avg ? "averaged" : "plain");
    Obj o;
    BuildMarked(o, {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, p3}, {{0, 1, 2}, {2, 1, 3}});
    CVector* f = avg ? o.CalculateLightmapCoordinatesAvg(1) : o.CalculateLightmapCoordinates(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(o.Faces[1].tag, avg ? 1 : 2);
    const CVector n = avg ? Unit(o.Faces[0].Norm + o.Faces[1].Norm) : o.Faces[0].Norm;
    ExpectVec(f[9], n.x, n.y, n.z, "group 1 normal");
    for (int i = 0; i < o.nVertices; ++i) {
      EXPECT_GE(o.Vertices[i].Map2.x, -kTol);
      EXPECT_LE(o.Vertices[i].Map2.x, 1 + kTol);
      EXPECT_GE(o.Vertices[i].Map2.y, -kTol);
      EXPECT_LE(o.Vertices[i].Map2.y, 1 + kTol);
    }
    delete[] f;
  }
}

// The groups as the seed loop forms them with the object's own fills (each
// neighbour by the search over all faces): the reference for the tags.
std::vector<int> ReferenceGroups(const CObject3D& in, bool avg) {
  Obj o;
  o.Init(in.nVertices, in.nFaces);
  for (int i = 0; i < in.nVertices; ++i) o.Vertices[i].Stok = in.Vertices[i].Stok;
  for (int i = 0; i < in.nFaces; ++i) o.Faces[i].Init(in.Faces[i].v0, in.Faces[i].v1, in.Faces[i].v2);
  o.SetFaces();
  o.CalculateNormals(-1);
  if (avg) o.SetF012();
  int g = 0;
  for (int seed = 0; seed < o.nFaces; ++seed) {
    if (o.Faces[seed].tag != 0) continue;
    ++g;
    if (avg)
      o.TagCoplanarFacesCool2(seed, seed, g);
    else
      o.TagCoplanarFaces(seed, seed, g);
    o.Faces[seed].tag = g;
  }
  std::vector<int> tags;
  for (int i = 0; i < o.nFaces; ++i) tags.push_back(o.Faces[i].tag);
  return tags;
}

std::vector<int> FaceTags(const CObject3D& o) {
  std::vector<int> tags;
  for (int i = 0; i < o.nFaces; ++i) tags.push_back(o.Faces[i].tag);
  return tags;
}

// A grid of side x side quads in y = 0 whose vertex (x, z) is raised by
// height(x, z): flat patches, creases and lone tilted faces.
void HeightGrid(CObject3D& o, int side, float (*height)(int, int)) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  for (CVector& v : p) v.y = height((int)v.x, (int)v.z);
  Build(o, p, t);
}

float Flat(int, int) { return 0.0f; }
float Terraces(int x, int z) { return (float)((x / 5 + z / 7) % 3); }
float Rough(int x, int z) { return (float)(((x * 7 + z * 13) % 5) * 0.25f); }

// Faces (0, 1, 2) and (2, 1, 3) share 1-2 in z = 0; (2, 1, 4), also in z = 0,
// holds the same edge 2->1 as face 1, so face 0 reaches only the lower-numbered
// face 1 across it; (5, 6, 7) stands apart with open edges; (1, 8, 3) and
// (3, 1, 8), one triangle twice with one winding, stand up on 1-3 and hold no
// edge of each other reversed.
void SharedAndOpenEdges(CObject3D& o) {
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {3, 3, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}, {3, 1, 2}},
        {{0, 1, 2}, {2, 1, 3}, {2, 1, 4}, {5, 6, 7}, {1, 8, 3}, {3, 1, 8}});
}

struct GroupRow {
  const char* name;
  void (*build)(CObject3D&);
  std::vector<int> plainTags;  // worked by hand; empty where only the reference is compared
};

const GroupRow kGroupRows[] = {
    {"shared and open edges", SharedAndOpenEdges, {1, 1, 2, 3, 4, 5}},
    {"cube: six sides of two faces", [](CObject3D& o) { o.Cube(2, 2, 2); }, {}},
    {"flat grid of 60 x 60 quads", [](CObject3D& o) { HeightGrid(o, 60, Flat); }, {}},
    {"terraced grid of 60 x 60 quads", [](CObject3D& o) { HeightGrid(o, 60, Terraces); }, {}},
    {"rough grid of 40 x 40 quads", [](CObject3D& o) { HeightGrid(o, 40, Rough); }, {}},
    {"sphere of 24 segments", [](CObject3D& o) { o.Sphere(3, 24); }, {}},
};

// The groups come out as the seed loop forms them with the search over all
// faces, in both variants, and as worked by hand on the small mesh.
TEST(LightmapCoordinates, GroupsMatchTheFillsOverAllFaces) {
  for (const GroupRow& row : kGroupRows) {
    for (int avg = 0; avg < 2; ++avg) {
      SCOPED_TRACE(std::string(row.name) + (avg ? ", averaged" : ", plain"));
      Obj o;
      row.build(o);
      ASSERT_GT(o.nFaces, 0);
      const std::vector<int> want = ReferenceGroups(o, avg != 0);
      CVector* f = avg ? o.CalculateLightmapCoordinatesAvg(1) : o.CalculateLightmapCoordinates(1);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(FaceTags(o), want);
      if (!avg && !row.plainTags.empty()) EXPECT_EQ(FaceTags(o), row.plainTags);
      delete[] f;
    }
  }
}

// A flat group among others: its vertices hold tag 1 and the Map2 of its
// rectangle when it is the last one mapped, the other vertices tag 0.
TEST(LightmapCoordinates, LastMappedGroupHoldsTheVertexTags) {
  Obj o;
  BuildMarked(o, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 5}, {4, 0, 5}, {0, 3, 5}, {9, 9, 9}},
              {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}});
  CVector* f = o.CalculateLightmapCoordinates(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FaceTags(o), (std::vector<int>{1, 1, 2}));
  const int tags[] = {0, 0, 0, 0, 1, 1, 1, 0};
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, tags[i]) << "vertex " << i;
  ExpectMap2(o, 0, 1, 0);  // the square as in SquareOfTwoTrianglesMapsOntoItself
  ExpectMap2(o, 2, 0, 1);
  ExpectMap2(o, 4, 0.36f, 1);  // the lone triangle, raised to z = 5
  ExpectMap2(o, 6, 0, 0);
  ExpectMap2(o, 7, kUntouched.x, kUntouched.y);
  delete[] f;
}

// 2^16 faces on one triangle, each its own group (no face holds a reversed edge).
TEST(LightmapCoordinates, ManyLoneGroupsOfOneTriangle) {
  const int n = 1 << 16;
  Obj o;
  o.Init(3, n);
  o.Vertices[0].Stok = {0, 0, 0};
  o.Vertices[1].Stok = {4, 0, 0};
  o.Vertices[2].Stok = {0, 3, 0};
  for (int i = 0; i < n; ++i) o.Faces[i].Init(0, 1, 2);
  CVector* f = o.CalculateLightmapCoordinates(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(o.Faces[0].tag, 1);
  EXPECT_EQ(o.Faces[n - 1].tag, n);
  ExpectVec(f[6 * n], 0, 3, 0, "origin of the last group");
  ExpectMap2(o, 0, 0.36f, 1);
  delete[] f;
}

}  // namespace
