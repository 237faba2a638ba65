// Face tagging flood fills: coplanar and smooth regions, texture-aware fills,
// connected pieces, mapping seams, plane-wide marks, and fills over regions far
// too large for one call level per face.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/topology/tagging.h"
#include "mesh_helpers.h"

namespace {

void SetNormals(CObject3D& o) {
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].Norm = WindingNormal(o, o.Faces[i]);
}

// Appends a triangle, turned so that its normal points along 'outwards'.
void AddOriented(std::vector<Tri>& tris, const std::vector<CVector>& p, int a, int b, int c, CVector outwards) {
  CVector n;
  n.cross(p[c] - p[a], p[b] - p[a]);
  if (n.dot(outwards) >= 0)
    tris.push_back({a, b, c});
  else
    tris.push_back({a, c, b});
}

// nx by nz quads in the plane y = 0, vertex (i, j) at index j (nx + 1) + i,
// quad (i, j) made of faces 2 (j nx + i) = (a, b, c) and the next = (a, c, d).
// Every normal is (0, 1, 0); texture coordinates (x / nx, z / nz).
void BuildGrid(CObject3D& o, int nx, int nz, int extraVertices = 0) {
  const int nv = (nx + 1) * (nz + 1);
  o.Init(nv + extraVertices, 2 * nx * nz);
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      CVertex& v = o.Vertices[j * (nx + 1) + i];
      v.Stok = CVector{(float)i, 0, (float)j};
      v.Map.Init((float)i / nx, (float)j / nz);
    }
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
      const int f = 2 * (j * nx + i);
      o.Faces[f].Init(a, b, c);
      o.Faces[f + 1].Init(a, c, d);
      o.Faces[f].Norm = o.Faces[f + 1].Norm = CVector{0, 1, 0};
    }
  o.SetFaces();
}

// The unit box (corners x + 2y + 4z, shifted by 'at'), two faces per side, sides in order.
void AddBox(std::vector<CVector>& p, std::vector<Tri>& tris, CVector at) {
  const int base = (int)p.size();
  for (int i = 0; i < 8; ++i) p.push_back(at + CVector{(float)(i & 1), (float)((i >> 1) & 1), (float)((i >> 2) & 1)});
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  const CVector centre = at + CVector{0.5f, 0.5f, 0.5f};
  for (const auto& q : quads) {
    const CVector out = (p[base + q[0]] + p[base + q[2]]) * 0.5f - centre;
    AddOriented(tris, p, base + q[0], base + q[1], base + q[2], out);
    AddOriented(tris, p, base + q[0], base + q[2], base + q[3], out);
  }
}

// A closed cylinder of radius 1 and height 1 with n sides: side quad i is faces
// 2i and 2i + 1, the bottom cap faces 2n .. 3n - 1, the top cap 3n .. 4n - 1.
void BuildCylinder(CObject3D& o, int n) {
  std::vector<CVector> p;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < n; ++i) {
      const double t = 2 * M_PI * i / n;
      p.push_back(CVector{(float)cos(t), (float)k, (float)sin(t)});
    }
  p.push_back(CVector{0, 0, 0});
  p.push_back(CVector{0, 1, 0});
  std::vector<Tri> tris;
  for (int i = 0; i < n; ++i) {
    const int b0 = i, b1 = (i + 1) % n, t0 = n + i, t1 = n + (i + 1) % n;
    CVector out = (p[b0] + p[b1]) * 0.5f;
    AddOriented(tris, p, b0, b1, t1, out);
    AddOriented(tris, p, b0, t1, t0, out);
  }
  for (int i = 0; i < n; ++i) AddOriented(tris, p, 2 * n, i, (i + 1) % n, CVector{0, -1, 0});
  for (int i = 0; i < n; ++i) AddOriented(tris, p, 2 * n + 1, n + i, n + (i + 1) % n, CVector{0, 1, 0});
  Build(o, p, tris);
}

void ClearMarks(CObject3D& o) {
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = o.Faces[i].tag2 = 0;
}

std::vector<int> Marked(const CObject3D& o, bool tag2) {
  std::vector<int> out;
  for (int i = 0; i < o.nFaces; ++i)
    if (tag2 ? o.Faces[i].tag2 != 0 : o.Faces[i].tag != 0) out.push_back(i);
  return out;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> out;
  for (int i = from; i < to; ++i) out.push_back(i);
  return out;
}

typedef std::function<void(CObject3D&)> Call;

// The fills, each from face 0 with reference 0 and value 1.
struct Variant {
  const char* name;
  Call fill;
  bool tag2;
};

const std::vector<Variant>& Variants() {
  static const std::vector<Variant> v = {
      {"TagCoplanarFaces", [](CObject3D& o) { o.TagCoplanarFaces(0, 0, 1); }, false},
      {"TagHCoplanarFaces", [](CObject3D& o) { o.TagHCoplanarFaces(0, 0, 1); }, false},
      {"TagCoplanarFacesSet", [](CObject3D& o) { o.SetF012(); o.TagCoplanarFacesSet(0, 0, 1); }, false},
      {"TagCoplanarFacesCool", [](CObject3D& o) { o.TagCoplanarFacesCool(0, 0, 1); }, false},
      {"TagCoplanarFacesCool2", [](CObject3D& o) { o.SetF012(); o.TagCoplanarFacesCool2(0, 0, 1); }, false},
      {"TagCoplanarFaces_nT", [](CObject3D& o) { o.TagCoplanarFaces_nT(0, 0, 1); }, false},
      {"TagCoplanarFaces_nTnLTag3", [](CObject3D& o) { o.TagCoplanarFaces_nTnLTag3(0, 0, 1); }, false},
      {"TagCoplanarFaces2", [](CObject3D& o) { o.TagCoplanarFaces2(0, 0, 1); }, true},
      {"TagNearToNearFaces", [](CObject3D& o) { o.TagNearToNearFaces(0, 0, 1); }, true},
      {"TagObjetCoplanarFacesTag",
       [](CObject3D& o) { o.SetWF012(); o.TagMin = o.TagMax = 0; o.TagObjetCoplanarFacesTag(0, 0, 1, 0); }, true},
      {"TagGroupFaces", [](CObject3D& o) { o.TagGroupFaces(0, 0, 1); }, true},
  };
  return v;
}

TEST(MeshTagging, EveryCoplanarFillOnABoxMarksOneSide) {
  std::vector<CVector> p;
  std::vector<Tri> tris;
  AddBox(p, tris, CVector{0, 0, 0});
  for (const Variant& v : Variants()) {
    CObject3D o;
    Build(o, p, tris);
    v.fill(o);
    EXPECT_EQ(Marked(o, v.tag2), (std::vector<int>{0, 1})) << v.name;
    EXPECT_EQ(Marked(o, !v.tag2), std::vector<int>()) << v.name << " wrote the other mark";
    o.Free();
  }
}

// A strip of four quads: faces 2q, 2q + 1 for quad q, linked in the chain
// 1-0-3-2-5-4-7-6 (face 2q meets face 2q + 3 across the shared side).
TEST(MeshTagging, ShortNormalsAndMarkedFacesOnAStrip) {
  struct Row {
    const char* name;
    std::vector<int> shortNormal;  // face 3 without a usable normal
    std::vector<int> blocked;      // face 4 marked 9 beforehand
  };
  const std::vector<int> all = Range(0, 8), firstQuad = {0, 1}, beforeFour = {0, 1, 2, 3, 5};
  const Row rows[] = {
      {"TagCoplanarFaces", all, beforeFour},           {"TagHCoplanarFaces", all, beforeFour},
      {"TagCoplanarFacesSet", all, beforeFour},        {"TagCoplanarFacesCool", all, beforeFour},
      // Reached from the short face 3, face 2 is compared with 3's zero normal.
      {"TagCoplanarFacesCool2", {0, 1, 3}, beforeFour}, {"TagCoplanarFaces_nT", firstQuad, beforeFour},
      {"TagCoplanarFaces_nTnLTag3", firstQuad, beforeFour}, {"TagCoplanarFaces2", firstQuad, beforeFour},
      {"TagNearToNearFaces", firstQuad, beforeFour},   {"TagObjetCoplanarFacesTag", all, beforeFour},
      {"TagGroupFaces", firstQuad, beforeFour},
  };
  const std::vector<Variant>& variants = Variants();
  ASSERT_EQ(variants.size(), sizeof rows / sizeof rows[0]);
  for (size_t k = 0; k < variants.size(); ++k) {
    const Variant& v = variants[k];
    ASSERT_STREQ(v.name, rows[k].name);
    CObject3D o;
    BuildGrid(o, 4, 1);
    o.Faces[3].Norm = CVector{0, 0, 0};
    v.fill(o);
    EXPECT_EQ(Marked(o, v.tag2), rows[k].shortNormal) << v.name << ", short normal";
    ClearMarks(o);
    o.Faces[3].Norm = CVector{0, 1, 0};
    o.Faces[4].tag = o.Faces[4].tag2 = 9;
    v.fill(o);
    EXPECT_EQ(Marked(o, v.tag2), (std::vector<int>{0, 1, 2, 3, 4, 5})) << v.name << ", blocked";
    EXPECT_EQ(v.tag2 ? o.Faces[4].tag2 : o.Faces[4].tag, 9) << v.name;
    for (int f : rows[k].blocked) EXPECT_EQ(v.tag2 ? o.Faces[f].tag2 : o.Faces[f].tag, 1) << v.name << " face " << f;
    // A marked start face stops the fill at once.
    ClearMarks(o);
    o.Faces[0].tag = o.Faces[0].tag2 = 2;
    if (k + 1 != variants.size()) {  // TagGroupFaces only skips marking the start face
      v.fill(o);
      EXPECT_EQ(Marked(o, v.tag2), (std::vector<int>{0})) << v.name << ", start marked";
    }
    o.Free();
  }
}

TEST(MeshTagging, TextureLightAndTiltTests) {
  const float tilt = acosf(0.9995f);  // between the 0.999 and 0.9999 thresholds
  const CVector tilted{0, cosf(tilt), sinf(tilt)};
  struct Row {
    const char* name;
    std::function<void(CObject3D&)> setup;
    Call fill;
    std::vector<int> expected;
  } rows[] = {
      {"nT stops at another texture", [](CObject3D& o) { o.Faces[5].nT = 2; },
       [](CObject3D& o) { o.TagCoplanarFaces_nT(0, 0, 1); }, {0, 1, 2, 3}},
      {"nT compares 16 bits", [](CObject3D& o) { for (int i = 0; i < 8; ++i) o.Faces[i].nT = (short)70000; },
       [](CObject3D& o) { o.TagCoplanarFaces_nT(0, 0, 1); }, Range(0, 8)},
      {"nTnLTag3 stops at another light map", [](CObject3D& o) { o.Faces[2].nL = 1; },
       [](CObject3D& o) { o.TagCoplanarFaces_nTnLTag3(0, 0, 1); }, {0, 1, 3}},
      {"nTnLTag3 stops at another tag3", [](CObject3D& o) { o.Faces[3].tag3 = 4; },
       [](CObject3D& o) { o.TagCoplanarFaces_nTnLTag3(0, 0, 1); }, {0, 1}},
      {"nTnLTag3 ignores nLV", [](CObject3D& o) { o.Faces[3].nLV = 4; },
       [](CObject3D& o) { o.TagCoplanarFaces_nTnLTag3(0, 0, 1); }, Range(0, 8)},
      {"tilt 0.9995 passes nT", [&](CObject3D& o) { o.Faces[1].Norm = tilted; },
       [](CObject3D& o) { o.TagCoplanarFaces_nT(0, 0, 1); }, Range(0, 8)},
      {"tilt 0.9995 fails nTnLTag3", [&](CObject3D& o) { o.Faces[1].Norm = tilted; },
       [](CObject3D& o) { o.TagCoplanarFaces_nTnLTag3(0, 0, 1); }, {0, 2, 3, 4, 5, 6, 7}},
      {"tilt 0.9995 passes TagCoplanarFaces", [&](CObject3D& o) { o.Faces[1].Norm = tilted; },
       [](CObject3D& o) { o.TagCoplanarFaces(0, 0, 1); }, Range(0, 8)},
      {"tilt 0.9995 fails TagHCoplanarFaces", [&](CObject3D& o) { o.Faces[1].Norm = tilted; },
       [](CObject3D& o) { o.TagHCoplanarFaces(0, 0, 1); }, {0, 2, 3, 4, 5, 6, 7}},
      {"the reference, not the start face, is compared", [&](CObject3D& o) { o.Faces[0].Norm = tilted; },
       [](CObject3D& o) { o.TagHCoplanarFaces(0, 2, 1); }, {}},
  };
  for (const Row& r : rows) {
    CObject3D o;
    BuildGrid(o, 4, 1);
    r.setup(o);
    r.fill(o);
    EXPECT_EQ(Marked(o, false), r.expected) << r.name;
    o.Free();
  }
}

TEST(MeshTagging, LowestNumberedNeighbourTakesTheEdgeOnShortAndLongRegions) {
  // A strip of 40 quads numbered from 1, and face 0, a fin standing on the side
  // between quads k - 1 and k and running along it like the strip face of quad k.
  // The linear rule gives the fin (the lowest number) as the neighbour of quad
  // k - 1 across that side, so a fill from the left stops there, while one from
  // the right crosses.
  for (int k : {3, 21}) {
    CObject3D g;
    BuildGrid(g, 40, 1, 1);
    CObject3D o;
    o.Init(g.nVertices, g.nFaces + 1);
    for (int i = 0; i < g.nVertices; ++i) o.Vertices[i] = g.Vertices[i];
    for (int i = 0; i < g.nFaces; ++i) o.Faces[i + 1] = g.Faces[i];
    const int bottom = k, top = 41 + k, apex = g.nVertices - 1;
    o.Vertices[apex].Stok = CVector{(float)k, 1, 0.5f};
    o.Faces[0].Init(top, bottom, apex);
    o.Faces[0].Norm = CVector{1, 0, 0};
    o.SetFaces();
    o.TagCoplanarFaces(1, 1, 1);
    EXPECT_EQ(Marked(o, false), Range(1, 2 * k + 1)) << "from the left, side " << k;
    ClearMarks(o);
    o.TagCoplanarFaces(80, 80, 1);
    EXPECT_EQ(Marked(o, false), Range(1, 81)) << "from the right, side " << k;
    g.Free();
    o.Free();
  }
}

TEST(MeshTagging, ObjectTagFillKeepsToItsGroupAndWidensTheRange) {
  CObject3D o;
  BuildGrid(o, 4, 1);
  o.SetWF012();
  for (int f : {0, 1, 2, 3, 5}) o.Faces[f].tag = 5;
  o.Faces[6].tag = 5;  // in the group but cut off behind face 4
  o.TagMin = o.TagMax = 3;
  o.TagObjetCoplanarFacesTag(3, 3, 2, 5);
  EXPECT_EQ(Marked(o, true), (std::vector<int>{0, 1, 2, 3, 5}));
  EXPECT_EQ(o.TagMin, 0);
  EXPECT_EQ(o.TagMax, 5);
  // The short-normal test reads coef: a tilted face with coef below 0.01 joins.
  ClearMarks(o);
  for (int i = 0; i < 8; ++i) o.Faces[i].tag = 1;
  o.Faces[3].Norm = CVector{1, 0, 0};
  o.Faces[3].coef = 0.005f;
  o.TagMin = o.TagMax = 0;
  o.TagObjetCoplanarFacesTag(0, 0, 1, 1);
  EXPECT_EQ(Marked(o, true), Range(0, 8));
  EXPECT_EQ(o.TagMax, 7);
  // The faces reached come out as marked, after what the list held; faces
  // marked before the fill are not reached again.
  ClearMarks(o);
  for (int f : {0, 1, 2, 3, 5, 6}) o.Faces[f].tag = 5;
  o.Faces[3].Norm = o.Faces[0].Norm;
  o.Faces[1].tag2 = 9;
  std::vector<int> reached{-7};
  TagObjectGroupFaces(o, 3, 3, 2, 5, &reached);
  ASSERT_FALSE(reached.empty());
  EXPECT_EQ(reached[0], -7);
  std::vector<int> sorted(reached.begin() + 1, reached.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> marked;
  for (int i = 0; i < o.nFaces; ++i)
    if (o.Faces[i].tag2 == 2) marked.push_back(i);
  EXPECT_EQ(sorted, marked);
  EXPECT_EQ(marked, (std::vector<int>{0, 2, 3, 5}));  // face 1 was marked before
  o.Free();
}

TEST(MeshTagging, GroupFillMarksTheStartFaceWithoutATest) {
  CObject3D o;
  BuildGrid(o, 4, 1);
  o.Faces[0].Norm = CVector{1, 0, 0};
  o.Faces[1].Norm = CVector{1, 0, 0};
  o.TagGroupFaces(0, 2, 3);
  EXPECT_EQ(Marked(o, true), (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(o.Faces[0].tag2, 3);
  // An already marked start face keeps its mark; the neighbours are filled all the same.
  ClearMarks(o);
  o.Faces[0].tag2 = 8;
  o.TagGroupFaces(0, 2, 3);
  EXPECT_EQ(o.Faces[0].tag2, 8);
  EXPECT_EQ(o.Faces[3].tag2, 3);
  o.Free();
}

TEST(MeshTagging, SmoothFillsOnACylinder) {
  const int n = 36;  // 10 degrees between neighbouring sides
  CObject3D o;
  BuildCylinder(o, n);
  o.SetF012();
  o.TagCoplanarFacesCool2(0, 0, 1);
  EXPECT_EQ(Marked(o, false), Range(0, 2 * n)) << "every side face, no cap";
  ClearMarks(o);
  o.TagCoplanarFacesCool(0, 0, 1);
  // Within about 37 degrees of the start face: sides -3 .. 3.
  EXPECT_EQ(Marked(o, false), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 66, 67, 68, 69, 70, 71}));
  ClearMarks(o);
  o.TagCoplanarFaces(0, 0, 1);
  EXPECT_EQ(Marked(o, false), (std::vector<int>{0, 1}));
  ClearMarks(o);
  o.TagCoplanarFaces(2 * n, 2 * n, 1);
  EXPECT_EQ(Marked(o, false), Range(2 * n, 3 * n)) << "the bottom cap";
  o.Free();
}

TEST(MeshTagging, MappingFillStopsAtSeams) {
  for (bool cut : {false, true}) {
    // A strip whose faces right of x = 2 use their own copies of the two seam
    // vertices, linked across the seam as a position-welded link would be.
    CObject3D o;
    BuildGrid(o, 4, 1, 2);
    o.SetF012();
    const int bottom = 2, top = 7, copyBottom = 10, copyTop = 11;
    o.Vertices[copyBottom] = o.Vertices[bottom];
    o.Vertices[copyTop] = o.Vertices[top];
    if (cut) {
      o.Vertices[copyBottom].Map.x += 0.3f;
      o.Vertices[copyTop].Map.x += 0.3f;
    }
    for (int f = 4; f < 8; ++f) {
      CFace& face = o.Faces[f];
      for (int* v : {&face.v0, &face.v1, &face.v2}) {
        if (*v == bottom) *v = copyBottom;
        if (*v == top) *v = copyTop;
      }
    }
    o.SetFaces();
    o.TagMappingCoordiantesFaces(0, 0, 1);
    EXPECT_EQ(Marked(o, false), cut ? Range(0, 4) : Range(0, 8)) << (cut ? "cut" : "no cut");
    ClearMarks(o);
    o.TagMappingCoordiantesFaces(7, 0, 1);
    EXPECT_EQ(Marked(o, false), cut ? Range(4, 8) : Range(0, 8)) << (cut ? "cut, from the right" : "no cut");
    o.Free();
  }
}

TEST(MeshTagging, ChecFaceMapCoordFindsTheReversedEdge) {
  CObject3D o;
  BuildGrid(o, 1, 1);  // face 0 = (0, 1, 3): maps (0, 0), (1, 0), (1, 1)
  const float e = 0.000005f;
  const struct {
    const char* name;
    CVector2 a, b;
    bool expected;
  } rows[] = {
      // True when the face runs from the corner mapped at b to the one mapped at a.
      {"corners 0->1", {{1}, {0}}, {{0}, {0}}, true},
      {"the same edge the other way", {{0}, {0}}, {{1}, {0}}, false},
      {"corners 1->2", {{1}, {1}}, {{1}, {0}}, true},
      {"corners 2->0", {{0}, {0}}, {{1}, {1}}, true},
      {"within the tolerance", {{1 + e}, {0}}, {{0}, {e}}, true},
      {"beyond the tolerance", {{1.0001f}, {0}}, {{0}, {0}}, false},
      {"no such edge", {{0.5f}, {0}}, {{1}, {1}}, false},
  };
  for (const auto& r : rows) {
    CVector2 a = r.a, b = r.b;
    EXPECT_EQ(o.ChecFaceMapCoord(0, a, b), r.expected) << r.name;
  }
  CVector2 a{{0}, {0}}, b{{1}, {0}};
  EXPECT_FALSE(o.ChecFaceMapCoord(-1, a, b));
  EXPECT_FALSE(o.ChecFaceMapCoord(2, a, b));
  o.Free();
}

TEST(MeshTagging, ConnectedPieces) {
  // Three separate boxes A, B, C with their faces interleaved B, C, A, B, C, A...
  std::vector<CVector> p;
  std::vector<Tri> boxes[3];
  for (int k = 0; k < 3; ++k) AddBox(p, boxes[k], CVector{3.0f * k, 0, 0});
  std::vector<Tri> tris;
  std::vector<int> boxOf;
  for (int i = 0; i < 12; ++i)
    for (int k : {1, 2, 0}) {
      tris.push_back(boxes[k][i]);
      boxOf.push_back(k);
    }
  CObject3D o;
  Build(o, p, tris);
  o.SetF012();
  EXPECT_EQ(o.TagGroupCloseToClose(), 4);
  const int expected[3] = {3, 1, 2};  // A is reached last, B first
  for (int i = 0; i < o.nFaces; ++i) ASSERT_EQ(o.Faces[i].tag, expected[boxOf[i]]) << "face " << i;

  // TagCloseToCloseFaces builds the links itself (here they are stale zeros) and
  // spreads from every face already holding the value.
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].f01 = o.Faces[i].f12 = o.Faces[i].f20 = 0;
  ClearMarks(o);
  o.Faces[1].tag = 1;  // a face of C
  o.TagCloseToCloseFaces(2);  // a face of A
  for (int i = 0; i < o.nFaces; ++i) ASSERT_EQ(o.Faces[i].tag, boxOf[i] == 1 ? 0 : 1) << "face " << i;
  EXPECT_EQ(o.F012, 1);
  ClearMarks(o);
  o.TagCloseToCloseFaces(0, 123, 6);
  EXPECT_EQ(Marked(o, false).size(), 12u);
  EXPECT_EQ(o.Faces[3].tag, 6);
  // A connectivity fill stops at marks of any value.
  ClearMarks(o);
  o.Faces[3].tag = 9;
  o.TagCloseToCloseFaces2(0, 0, 4);
  EXPECT_EQ(o.Faces[3].tag, 9);
  EXPECT_EQ(o.Faces[0].tag, 4);
  o.Free();

  CObject3D empty;
  empty.Init(0, 0);
  EXPECT_EQ(empty.TagGroupCloseToClose(), 1);
  empty.Free();
}

TEST(MeshTagging, PlaneWideMarks) {
  // Face 0, 1: a square in y = 0; faces 2, 3 another square in y = 0 meeting the
  // first only at the corner (1, 0, 1). Then single faces:
  // 4 parallel at y = 0.5; 5 vertical; 6 without a normal, lying in y = 0;
  // 7 at y = 0.0005 (within 0.001, not within 0.00001); 8 flipped normal in y = 0.
  std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}};
  std::vector<Tri> tris = {{0, 1, 2}, {0, 2, 3}, {2, 4, 5}, {2, 5, 6}};
  auto add = [&](CVector a, CVector b, CVector c) {
    const int base = (int)p.size();
    p.push_back(a);
    p.push_back(b);
    p.push_back(c);
    tris.push_back({base, base + 1, base + 2});
  };
  add({5, 0.5f, 5}, {6, 0.5f, 5}, {6, 0.5f, 6});
  add({5, 0, 5}, {6, 0, 5}, {6, 1, 5});
  add({7, 0, 7}, {8, 0, 7}, {8, 0, 8});
  add({9, 0.0005f, 9}, {10, 0.0005f, 9}, {10, 0.0005f, 10});
  add({11, 0, 11}, {11, 0, 12}, {12, 0, 12});
  CObject3D o;
  Build(o, p, tris);
  ASSERT_NEAR(o.Faces[0].Norm.y, 1.0f, 1e-6f);
  ASSERT_NEAR(o.Faces[8].Norm.y, -1.0f, 1e-6f);
  o.Faces[6].Norm = CVector{0, 0, 0};

  o.TagCoplanarFaces(0, 0, 1);
  EXPECT_EQ(Marked(o, false), (std::vector<int>{0, 1})) << "a fill does not cross a corner";
  ClearMarks(o);
  o.TagCoplanarOnlyFaces(0, 1);
  EXPECT_EQ(Marked(o, false), (std::vector<int>{0, 1, 2, 3, 6, 7}));
  o.Tag2CoplanarOnlyFaces(0, 1);
  EXPECT_EQ(Marked(o, true), (std::vector<int>{0, 1, 2, 3}));
  // Marked faces are skipped and keep their value; the given face is marked anyway.
  ClearMarks(o);
  o.Faces[2].tag = 5;
  o.Faces[0].tag = 6;
  o.TagCoplanarOnlyFaces(0, 1);
  EXPECT_EQ(o.Faces[2].tag, 5);
  EXPECT_EQ(o.Faces[0].tag, 1);
  EXPECT_EQ(o.Faces[3].tag, 1);
  o.Free();
}

// The recursive scheme, written out for comparison on small meshes.
void RecursiveCool2(CObject3D& o, int c, int r, int v) {
  for (;;) {
    CFace& f = o.Faces[c];
    if (f.tag != 0) return;
    if (!(o.Faces[r].Norm.dot(f.Norm) > 0.75f || f.Norm.Norme2() < 0.01f)) return;
    f.tag = v;
    if (f.f01 >= 0) RecursiveCool2(o, f.f01, c, v);
    if (f.f12 >= 0) RecursiveCool2(o, f.f12, c, v);
    if (f.f20 < 0) return;
    r = c;
    c = f.f20;
  }
}

void RecursiveObjectTag(CObject3D& o, int c, int r, int v, int group) {
  for (;;) {
    CFace& f = o.Faces[c];
    if (f.tag2 != 0) return;
    if (f.tag != group) return;
    if (!(o.Faces[r].Norm.dot(f.Norm) > 1.0f - COEF_MUL_OPTIMIZEFROM * SMALLF || f.coef < 0.01f)) return;
    f.tag2 = (short)v;
    if (c < o.TagMin) o.TagMin = c;
    if (c > o.TagMax) o.TagMax = c;
    if (f.f01 >= 0) RecursiveObjectTag(o, f.f01, r, v, group);
    if (f.f12 >= 0) RecursiveObjectTag(o, f.f12, r, v, group);
    if (f.f20 < 0) return;
    c = f.f20;
  }
}

TEST(MeshTagging, SameMarksAsTheRecursiveScheme) {
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 16) & 1023);
  };
  // A bumpy grid: normals vary, so that smooth regions have ragged borders.
  CObject3D o;
  BuildGrid(o, 20, 20);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Stok.y = next() / 1023.0f * 1.2f;
  SetNormals(o);
  o.SetF012();
  for (int start : {0, 17, 399, 500, 799}) {
    std::vector<int> ours, theirs;
    ClearMarks(o);
    o.TagCoplanarFacesCool2(start, start, 1);
    for (int i = 0; i < o.nFaces; ++i) ours.push_back(o.Faces[i].tag);
    ClearMarks(o);
    RecursiveCool2(o, start, start, 1);
    for (int i = 0; i < o.nFaces; ++i) theirs.push_back(o.Faces[i].tag);
    EXPECT_EQ(ours, theirs) << "start " << start;
    EXPECT_GT(Marked(o, false).size(), 3u) << "start " << start;
    EXPECT_LT(Marked(o, false).size(), 790u) << "start " << start;
  }
  o.Free();

  // A flat grid split into two groups at random: the object-tag fill follows its group.
  CObject3D g;
  BuildGrid(g, 20, 20);
  g.SetWF012();
  for (int i = 0; i < g.nFaces; ++i) g.Faces[i].tag = 1 + (next() < 300);
  for (int start : {0, 17, 399, 500, 799}) {
    const int group = g.Faces[start].tag;
    for (int i = 0; i < g.nFaces; ++i) g.Faces[i].tag2 = 0;
    g.TagMin = g.TagMax = start;
    g.TagObjetCoplanarFacesTag(start, 3, 1, group);
    const std::vector<int> ours = Marked(g, true);
    const int min = g.TagMin, max = g.TagMax;
    for (int i = 0; i < g.nFaces; ++i) g.Faces[i].tag2 = 0;
    g.TagMin = g.TagMax = start;
    RecursiveObjectTag(g, start, 3, 1, group);
    EXPECT_EQ(ours, Marked(g, true)) << "start " << start;
    EXPECT_EQ(min, g.TagMin) << "start " << start;
    EXPECT_EQ(max, g.TagMax) << "start " << start;
    EXPECT_GT(ours.size(), 1u) << "start " << start;
  }
  g.Free();
}

TEST(MeshTagging, FlatRegionOfTwoHundredThousandFaces) {
  const int side = 317;  // 2 x 317 x 317 = 200,978 faces
  CObject3D o;
  BuildGrid(o, side, side);
  const int n = o.nFaces;
  ASSERT_GE(n, 200000);
  o.SetWF012();
  const int mid = n / 2 + 1;
  const Variant fills[] = {
      {"TagCoplanarFacesSet", [mid](CObject3D& g) { g.TagCoplanarFacesSet(mid, mid, 1); }, false},
      {"TagCoplanarFacesCool2", [mid](CObject3D& g) { g.TagCoplanarFacesCool2(mid, mid, 1); }, false},
      {"TagCloseToCloseFaces2", [](CObject3D& g) { g.TagCloseToCloseFaces2(0, 0, 1); }, false},
      {"TagMappingCoordiantesFaces", [mid](CObject3D& g) { g.TagMappingCoordiantesFaces(mid, 0, 1); }, false},
      {"TagObjetCoplanarFacesTag",
       [mid](CObject3D& g) { g.TagMin = g.TagMax = mid; g.TagObjetCoplanarFacesTag(mid, 0, 1, 0); }, true},
      {"TagCoplanarFaces", [mid](CObject3D& g) { g.TagCoplanarFaces(mid, mid, 1); }, false},
      {"TagNearToNearFaces", [](CObject3D& g) { g.TagNearToNearFaces(0, 0, 1); }, true},
  };
  for (const Variant& v : fills) {
    ClearMarks(o);
    v.fill(o);
    int marked = 0;
    for (int i = 0; i < n; ++i) marked += v.tag2 ? o.Faces[i].tag2 == 1 : o.Faces[i].tag == 1;
    EXPECT_EQ(marked, n) << v.name;
  }
  EXPECT_EQ(o.TagMin, 0);
  EXPECT_EQ(o.TagMax, n - 1);
  EXPECT_EQ(o.TagGroupCloseToClose(), 2);
  ClearMarks(o);
  o.TagCloseToCloseFaces(n - 1);
  EXPECT_EQ((int)Marked(o, false).size(), n);
  o.Free();
}

TEST(MeshTagging, BadArgumentsAreRefused) {
  CObject3D o;
  BuildGrid(o, 4, 1);
  o.SetF012();
  const Call calls[] = {
      [](CObject3D& g) { g.TagCoplanarFaces(-1, 0, 1); },
      [](CObject3D& g) { g.TagCoplanarFaces(8, 0, 1); },
      [](CObject3D& g) { g.TagCoplanarFaces(0, -1, 1); },
      [](CObject3D& g) { g.TagCoplanarFaces(0, 1 << 30, 1); },
      [](CObject3D& g) { g.TagCoplanarFaces(0, 0, 0); },  // would mark nothing and never end
      [](CObject3D& g) { g.TagCoplanarFacesSet(0, 99, 1); },
      [](CObject3D& g) { g.TagCoplanarFacesCool2(-5, 0, 1); },
      [](CObject3D& g) { g.TagCoplanarFaces2(0, 0, 65536); },  // 0 in 16 bits
      [](CObject3D& g) { g.TagNearToNearFaces(0, 0, 0); },
      [](CObject3D& g) { g.TagObjetCoplanarFacesTag(0, 8, 1, 0); },
      [](CObject3D& g) { g.TagObjetCoplanarFacesTag(0, 0, 0, 0); },
      [](CObject3D& g) { g.TagCloseToCloseFaces2(12, 0, 1); },
      [](CObject3D& g) { g.TagCloseToCloseFaces2(0, 0, 0); },
      [](CObject3D& g) { g.TagMappingCoordiantesFaces(8, 0, 1); },
      [](CObject3D& g) { g.TagGroupFaces(8, 0, 1); },
      [](CObject3D& g) { g.TagGroupFaces(0, -1, 1); },
      [](CObject3D& g) { g.TagGroupFaces(0, 0, 0); },
      [](CObject3D& g) { g.TagCloseToCloseFaces(-1); },
      [](CObject3D& g) { g.TagCloseToCloseFaces(0, 0, 0); },
      [](CObject3D& g) { g.TagCoplanarOnlyFaces(8, 1); },
      [](CObject3D& g) { g.Tag2CoplanarOnlyFaces(-1, 1); },
  };
  int k = 0;
  for (const Call& call : calls) {
    call(o);
    EXPECT_TRUE(Marked(o, false).empty() && Marked(o, true).empty()) << "call " << k;
    ClearMarks(o);
    ++k;
  }
  // Neighbour fields that name no face are taken as no neighbour.
  o.Faces[0].f12 = 12345;
  o.Faces[0].f20 = -7;
  o.TagCloseToCloseFaces2(0, 0, 1);
  EXPECT_EQ(Marked(o, false), (std::vector<int>{0}));
  // A ref outside the object does not matter to a fill that does not read it.
  ClearMarks(o);
  o.SetF012();
  o.TagCloseToCloseFaces2(0, -40, 1);
  EXPECT_EQ(Marked(o, false), Range(0, 8));
  o.Free();
}

}  // namespace
