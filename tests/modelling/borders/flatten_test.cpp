// Border flattening: where the rim goes, how far the falloff reaches, which
// open edges count as border, and the objects it leaves alone.
#include "modelling/borders/flatten.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace flatten_test {

const float kRim = 0.5f;  // height of every sheet vertex but the dip and the bump

// n x n cells over [0, 10] in x and z at height 0.5, with a dip to 0 and a
// bump to 2 in the middle, so the box is 10 x 2 x 10; faces point up or down.
void Sheet(CObject3D& o, int n, bool down) {
  std::vector<CVector> p;
  const float step = 10.0f / n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) p.push_back({i * step, kRim, j * step});
  p[(n / 2) * (n + 1) + n / 2].y = 0;
  p[(n / 2 + 1) * (n + 1) + n / 2].y = 2;
  std::vector<Tri> t;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      if (down) {
        t.push_back({a, c, b});
        t.push_back({b, c, d});
      } else {
        t.push_back({a, b, c});
        t.push_back({b, d, c});
      }
    }
  Build(o, p, t);
}

bool OnRim(const CVector& p) { return p.x < 1e-4f || p.x > 10 - 1e-4f || p.z < 1e-4f || p.z > 10 - 1e-4f; }

// Distance in x and z to the nearest rim vertex of a sheet point.
float RimDistance(const CVector& p) {
  float d = p.x;
  for (float e : {10 - p.x, p.z, 10 - p.z})
    if (e < d) d = e;
  return d;
}

struct SheetCase {
  const char* name;
  void (*run)(CObject3D*);
  bool down;
  float rimY;    // where the rim ends
  float reach;   // falloff radius factor of the box diagonal
};

TEST(FlattenEdges, SheetRimAndFalloff) {
  const SheetCase cases[] = {
      {"normals up: rim at min", [](CObject3D* o) { FlattenEdges(o, 0); }, false, 0.0f, 0.075f},
      {"normals down: rim at max", [](CObject3D* o) { FlattenEdges(o, 0); }, true, 2.0f, 0.075f},
      {"factor 2 reaches twice as far", [](CObject3D* o) { FlattenEdges(o, 2.0f, 0); }, false, 0.0f, 0.15f},
      {"short", [](CObject3D* o) { FlattenEdgesShort(o, 0); }, false, 0.0f, 0.015f},
      {"half-way", [](CObject3D* o) { FlattenEdgesT(o, 1.0f, 0, 0.5f); }, false, 0.25f, 0.075f},
      {"average", [](CObject3D* o) { FlattenEdgesAverage(o, 0, 0); }, false, 1.0f, 0.075f},
      {"average soft", [](CObject3D* o) { FlattenEdgesAverage(o, 1, 0); }, true, (2 * kRim + 1) * 0.33333334f, 0.075f},
      {"zero, every vertex red", [](CObject3D* o) { FlattenEdgesZero(o, 0); }, false, 0.0f, 0.075f},
      {"short zero", [](CObject3D* o) { FlattenEdgesShortZero(o, 0); }, false, 0.0f, 0.015f},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Sheet(o, 100, c.down);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Diffuse.r = 1;
    const float radius = c.reach * CVector{10, 2, 10}.Norme();
    c.run(&o);
    ASSERT_EQ(o.nVertices, 101 * 101);
    ASSERT_EQ(o.nFaces, 2 * 100 * 100);
    EXPECT_EQ(o.Modified, 1);
    ExpectFacesWellFormed(o, 1);
    int moved = 0;
    for (int i = 0; i < o.nVertices; ++i) {
      const CVertex& v = o.Vertices[i];
      if (OnRim(v.Stok)) {
        EXPECT_FLOAT_EQ(v.Stok.y, c.rimY) << v.Stok.x << " " << v.Stok.z;
        EXPECT_EQ(v.tag2, 1);
        EXPECT_EQ(v.tag, 1);
        continue;
      }
      EXPECT_EQ(v.tag2, 0);
      EXPECT_EQ(v.tag, 0);
      if (v.Stok.y != kRim && fabsf(v.Stok.x - 5) < 0.01f) continue;  // the dip and the bump
      const float d = RimDistance(v.Stok);
      const float want = d < radius ? kRim + (c.rimY - kRim) * (1 - d / radius) : kRim;
      EXPECT_NEAR(v.Stok.y, want, 1e-4f) << v.Stok.x << " " << v.Stok.z;
      if (want != kRim) ++moved;
    }
    EXPECT_GT(moved, 0);
  }
}

TEST(FlattenEdges, OnlyRedFacesMakeBorderInTheZeroForms) {
  for (auto run : {FlattenEdgesZero, FlattenEdgesShortZero}) {
    Obj o;
    Sheet(o, 10, false);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Diffuse.r = o.Vertices[i].Stok.x <= 5 ? 1.0f : 0.9f;
    run(&o, 0);
    for (int i = 0; i < o.nVertices; ++i) {
      const CVector& p = o.Vertices[i].Stok;
      const bool border = OnRim(p) && p.x <= 5;
      EXPECT_EQ(o.Vertices[i].tag2, border ? 1 : 0) << p.x << " " << p.z;
      if (border) {
        EXPECT_EQ(p.y, 0.0f);
      }
    }
  }
}

// The falloff follows the nearest border vertex, found through a grid: the
// result matches a search of every border vertex, on a jittered sheet whose
// border heights differ.
TEST(FlattenEdges, FalloffFollowsTheNearestBorderVertex) {
  for (float c : {0.2f, 1.0f, 3.0f, 20.0f}) {
    SCOPED_TRACE(c);
    Obj o;
    Sheet(o, 60, false);
    unsigned seed = 12345;
    auto rnd = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return (float)((seed >> 8) & 0xffff) / 65536.0f;
    };
    for (int i = 0; i < o.nVertices; ++i) {
      CVector& p = o.Vertices[i].Stok;
      if (!OnRim(p)) p.x += (rnd() - 0.5f) * 0.1f, p.z += (rnd() - 0.5f) * 0.1f;
      p.y = 0.2f + rnd();
      o.Vertices[i].Diffuse.g = p.y;  // remembers where the vertex started
    }
    CVector mn, mx;
    Box(&o, mn, mx);
    const float R = c * 0.075f * (mx - mn).Norme(), R2 = R * R;
    FlattenEdgesT(&o, c, 0, 0.5f);
    ASSERT_EQ(o.nVertices, 61 * 61);
    std::vector<int> border;
    for (int i = 0; i < o.nVertices; ++i)
      if (o.Vertices[i].tag2) border.push_back(i);
    ASSERT_EQ(border.size(), 240u);
    int followed = 0;
    for (int i = 0; i < o.nVertices; ++i) {
      const CVertex& v = o.Vertices[i];
      if (v.tag2) {
        EXPECT_FLOAT_EQ(v.Stok.y, v.Diffuse.g + (mn.y - v.Diffuse.g) * 0.5f);
        continue;
      }
      int best = -1;
      float bestD2 = 0;
      for (int k : border) {
        const float a = v.Stok.x - o.Vertices[k].Stok.x, b = v.Stok.z - o.Vertices[k].Stok.z;
        const float s = a * a + b * b;
        if (s < R2 && (best < 0 || s < bestD2)) best = k, bestD2 = s;
      }
      float want = v.Diffuse.g;
      if (best >= 0) {
        const float w = fminf(sqrtf(bestD2) / R, 1.0f);
        want = want + (o.Vertices[best].Stok.y - want) * (1 - w);
        ++followed;
      }
      EXPECT_NEAR(v.Stok.y, want, 1e-6f) << i;
    }
    EXPECT_GT(followed, 0);
  }
}

TEST(FlattenEdges, TieGoesToTheFirstBorderVertex) {
  // A fan round an interior vertex at the origin; its four rim vertices lie
  // exactly 1 away at different heights, so each takes its own height.
  Obj o;
  Build(o, {{0, 0.15f, 0}, {1, 0, 0}, {0, 0.1f, 1}, {-1, 0.2f, 0}, {0, 0.3f, -1}},
        {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
  FlattenEdgesT(&o, 10.0f, 0, 0.5f);
  ASSERT_EQ(o.nVertices, 5);
  int centre = -1, first = -1;
  for (int i = 0; i < 5; ++i) {
    if (o.Vertices[i].tag2 == 0) centre = i;
    else if (first < 0) first = i;
  }
  ASSERT_GE(centre, 0);
  ASSERT_GE(first, 0);
  const float R = 10.0f * 0.075f * CVector{2, 0.3f, 2}.Norme();
  const float rim = o.Vertices[first].Stok.y;
  EXPECT_NEAR(o.Vertices[centre].Stok.y, 0.15f + (rim - 0.15f) * (1 - 1 / R), 1e-6f);
}

// A strip of two triangles [0, 1] x [0, 2] beside two quads [1, 2] x [0, 1]
// and [1, 2] x [1, 2]: the edge x = 1 holds a T-junction at (1, 0, 1), whose
// edges are open by index; the far corner lifts the box to a thin y.
void TJunction(CObject3D& o) {
  Build(o,
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1}, {2, 0.5f, 2}},
        {{0, 2, 1}, {1, 2, 3}, {1, 4, 5}, {5, 4, 6}, {4, 3, 6}, {6, 3, 7}});
}

TEST(FlattenEdges, CheckDropsSeamsThatAreNoBorder) {
  struct Case {
    const char* name;
    int check;
    int junction;  // the selection of the T-junction vertex
  } cases[] = {{"without check every open edge", 0, 1}, {"with check a reversed overlap is no border", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    TJunction(o);
    FlattenEdges(&o, c.check);
    for (int i = 0; i < o.nVertices; ++i) {
      const CVector& p = o.Vertices[i].Stok;
      const bool junction = p.x == 1 && p.z == 1;
      EXPECT_EQ(o.Vertices[i].tag2, junction ? c.junction : 1) << p.x << " " << p.z;
    }
  }
}

TEST(FlattenEdges, MappingSeamIsWeldedAndComesBack) {
  // Two halves of a sheet, the seam column x = 5 doubled with its own mapping.
  Obj o;
  Sheet(o, 10, false);
  const int n = 10, nv = o.nVertices;
  std::vector<CVector> p;
  for (int i = 0; i < nv; ++i) p.push_back(o.Vertices[i].Stok);
  std::vector<Tri> t;
  std::vector<int> copy(nv, -1);
  for (int i = 0; i < nv; ++i)
    if (i % (n + 1) == n / 2) copy[i] = (int)p.size(), p.push_back(p[i]);
  for (int f = 0; f < o.nFaces; ++f) {
    CFace& s = o.Faces[f];
    int c[3] = {s.v0, s.v1, s.v2};
    const bool right = p[c[0]].x + p[c[1]].x + p[c[2]].x > 15;
    for (int& k : c)
      if (right && copy[k] >= 0) k = copy[k];
    t.push_back({c[0], c[1], c[2]});
  }
  Obj seam;
  Build(seam, p, t);
  for (int i = nv; i < seam.nVertices; ++i) seam.Vertices[i].Map = {1, 0};
  FlattenEdges(&seam, 0);
  for (int i = 0; i < seam.nVertices; ++i) {
    const CVertex& v = seam.Vertices[i];
    EXPECT_EQ(v.tag2, OnRim(v.Stok) ? 1 : 0) << v.Stok.x << " " << v.Stok.z;
    // Beside the seam nothing is pulled (but for the dip and the bump on it).
    const bool near = v.Stok.x > 3.5f && v.Stok.x < 6.5f && v.Stok.z > 2 && v.Stok.z < 8;
    if (near && v.Stok.y != 0 && v.Stok.y != 2) {
      EXPECT_EQ(v.Stok.y, kRim);
    }
  }
  // The mapping split puts the seam back: the right side's corners on it read 1.
  for (int f = 0; f < seam.nFaces; ++f) {
    const CFace& s = seam.Faces[f];
    const int c[3] = {s.v0, s.v1, s.v2};
    const bool right = seam.Vertices[c[0]].Stok.x + seam.Vertices[c[1]].Stok.x + seam.Vertices[c[2]].Stok.x > 15;
    for (int k : c)
      if (seam.Vertices[k].Stok.x == 5) {
        EXPECT_EQ(seam.Vertices[k].Map.x, right ? 1 : 0);
      }
  }
}

TEST(FlattenEdges, ClosedMeshOnlyLosesItsSelection) {
  Obj o;
  BuildCubeOutward(o, 0, 10);
  for (int i = 0; i < o.nVertices; ++i) {
    o.Vertices[i].Stok.y *= 0.1f;
    o.Vertices[i].tag2 = 1;
  }
  FlattenEdges(&o, 0);
  ASSERT_EQ(o.nVertices, 8);
  for (int i = 0; i < 8; ++i) {
    const CVector& p = o.Vertices[i].Stok;
    EXPECT_EQ(o.Vertices[i].tag2, 0);
    EXPECT_TRUE(p.y == 0 || p.y == 1) << p.y;
  }
}

TEST(FlattenEdges, OpenCubeMovesNothingAndSelectsItsRim) {
  // Equal extents: no thin axis. The top (y = 2) is left open.
  Obj cube;
  BuildCube02(cube);
  std::vector<CVector> p;
  for (int i = 0; i < cube.nVertices; ++i) p.push_back(cube.Vertices[i].Stok);
  std::vector<Tri> t;
  for (int f = 0; f < cube.nFaces; ++f) {
    const CFace& s = cube.Faces[f];
    if (p[s.v0].y == 2 && p[s.v1].y == 2 && p[s.v2].y == 2) continue;
    t.push_back({s.v0, s.v1, s.v2});
  }
  Obj o;
  Build(o, p, t);
  FlattenEdges(&o, 0);
  ASSERT_EQ(o.nVertices, 8);
  for (int i = 0; i < 8; ++i) {
    const CVector& q = o.Vertices[i].Stok;
    EXPECT_TRUE((q.x == 0 || q.x == 2) && (q.y == 0 || q.y == 2) && (q.z == 0 || q.z == 2));
    EXPECT_EQ(o.Vertices[i].tag2, q.y == 2 ? 1 : 0);
  }
}

TEST(FlattenEdges, ObjectsTheWeldEmptiesOrRefusesStayAsTheyWere) {
  struct Case {
    const char* name;
    std::vector<CVector> points;
    std::vector<Tri> tris;
  } cases[] = {
      {"collapsed triangles", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0, 1, 2}, {2, 3, 0}}},
      {"no faces", {{0, 0, 0}, {1, 0, 0}}, {}},
      {"corner outside the vertex array", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto run : {+[](CObject3D* o) { FlattenEdges(o, 1); }, +[](CObject3D* o) { FlattenEdgesAverage(o, 1, 0); }}) {
      Obj o;
      o.Init((int)c.points.size(), (int)c.tris.size());
      for (size_t i = 0; i < c.points.size(); ++i) o.Vertices[i].Stok = c.points[i], o.Vertices[i].tag2 = 7;
      for (size_t i = 0; i < c.tris.size(); ++i) o.Faces[i].Init(c.tris[i].a, c.tris[i].b, c.tris[i].c);
      std::vector<CVertex> before(o.Vertices, o.Vertices + o.nVertices);
      o.Modified = 0;
      run(&o);
      ASSERT_EQ(o.nVertices, (int)before.size());
      EXPECT_EQ(o.nFaces, (int)c.tris.size());
      EXPECT_EQ(o.Modified, 0);
      for (int i = 0; i < o.nVertices; ++i) {
        ExpectEq(o.Vertices[i].Stok, {before[i].Stok.x, before[i].Stok.y, before[i].Stok.z}, "position");
        EXPECT_EQ(o.Vertices[i].tag2, 7);
      }
    }
  }
  FlattenEdges(nullptr, 0);
  FlattenEdgesShortZero(nullptr, 1);
}

TEST(FlattenEdges, KeyFramesFollowTheWeldedVertices) {
  // Two triangles sharing an edge by position only, one key frame: after the
  // weld the key frame has a record for each of the four vertices.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0.1f, 1}}, {{0, 2, 1}, {3, 4, 5}});
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[6]();
  for (int i = 0; i < 6; ++i) o.Keys[0][i].Stok = o.Vertices[i].Stok * 2;
  FlattenEdges(&o, 0);
  ASSERT_EQ(o.nVertices, 4);
  ASSERT_EQ(o.nKeys, 1);
  ASSERT_NE(o.Keys[0], nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(o.Keys[0][i].Stok.x, o.Vertices[i].Stok.x * 2);
    EXPECT_EQ(o.Keys[0][i].Stok.z, o.Vertices[i].Stok.z * 2);
  }
}

TEST(FlattenEdges, InFrameFlattensAlongTheBoxAxes) {
  // The sheet turned by a rotation whose rows are the frame's axes comes back
  // as the turned result of the plain flattening.
  CMatrix Rm;
  Rm.Id();
  Rm.RotationDegre(30, 20, 10);
  const CVector axis[3] = {Rm.row(0), Rm.row(1), Rm.row(2)};
  Obj plain, turned;
  Sheet(plain, 10, false);
  Sheet(turned, 10, false);
  for (int i = 0; i < turned.nVertices; ++i) turned.Vertices[i].Stok = turned.Vertices[i].Stok * Rm;
  FlattenEdges(&plain, 0);
  FlattenEdgesInFrame(&turned, CVector{0, 0, 0}, axis, 0);
  ASSERT_EQ(turned.nVertices, plain.nVertices);
  ASSERT_EQ(turned.Modified, 1);
  // The two welds may order the vertices differently: compare by selection and
  // by the multiset of heights in the frame.
  std::vector<float> a, b;
  for (int i = 0; i < plain.nVertices; ++i) {
    a.push_back(plain.Vertices[i].Stok.y);
    b.push_back(turned.Vertices[i].Stok.dot(axis[1]));
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-4f);

  // Axes that do not span space leave the object alone.
  const CVector flat[3] = {axis[0], axis[0], axis[2]};
  const CVector before = turned.Vertices[3].Stok;
  turned.Modified = 0;
  FlattenEdgesInFrame(&turned, CVector{1, 2, 3}, flat, 0);
  EXPECT_EQ(turned.Modified, 0);
  ExpectEq(turned.Vertices[3].Stok, {before.x, before.y, before.z}, "unchanged");
}

TEST(FlattenEdges, OrientedFormFlattensInTheObjectsOwnBox) {
  // A symmetric sheet (one dip in the middle) turned in space: its box lies
  // along it, so its border comes to one level across the sheet's own plane.
  CMatrix Rm;
  Rm.Id();
  Rm.RotationDegre(30, 20, 10);
  Obj turned;
  Sheet(turned, 10, false);
  turned.Vertices[6 * 11 + 5].Stok.y = kRim;
  for (int i = 0; i < turned.nVertices; ++i) turned.Vertices[i].Stok = turned.Vertices[i].Stok * Rm;
  turned.CalculateNormals(-1);
  FlattenEdgesPob(&turned, 0);
  EXPECT_EQ(turned.Modified, 1);
  float lo = 1e30f, hi = -1e30f;
  int border = 0;
  for (int i = 0; i < turned.nVertices; ++i) {
    if (!turned.Vertices[i].tag2) continue;
    const float h = turned.Vertices[i].Stok.dot(Rm.row(1));
    lo = fminf(lo, h), hi = fmaxf(hi, h);
    ++border;
  }
  EXPECT_EQ(border, 40);
  EXPECT_LT(hi - lo, 1e-3f);
  EXPECT_GT(fabsf(lo - kRim), 0.1f);  // the border moved
  Obj none;
  none.Modified = 0;
  FlattenEdgesPob(&none, 0);
  EXPECT_EQ(none.Modified, 0);
}

TEST(CheckFaceEdge, ReversedTouchingEdgeOfAnotherFaceIsNoBorder) {
  // Face 0 holds the edge under test, (0, 0, 0) -> (2, 0, 0); face 1 is
  // another face near it.
  struct Case {
    const char* name;
    CVector p, q, r;  // the other face's corners
    int skip;         // the face index passed
    unsigned char want;
  } cases[] = {
      {"reversed along it from an end", {1, 0, 0}, {0, 0, 0}, {0, 0, -1}, 0, 0},
      {"same direction", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, 0, 1},
      {"across it", {0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, 0, 1},
      {"not touching", {1.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {1, 0, 1}, 0, 1},
      {"the reversed face is the one skipped", {1, 0, 0}, {0, 0, 0}, {0, 0, -1}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, c.p, c.q, c.r}, {{0, 1, 2}, {3, 4, 5}});
    CVector a = o.Vertices[0].Stok, b = o.Vertices[1].Stok;
    EXPECT_EQ(CheckFaceEdge(&o, a, b, c.skip), c.want);
  }
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {1, 0, 0}, {0, 0, 0}, {0, 0, -1}}, {{0, 1, 2}, {3, 4, 5}});
  CVector a{0, 0, 0}, b{2, 0, 0};
  EXPECT_EQ(CheckFaceEdge(&o, a, b, 7), 0);  // a face index outside skips nothing
  EXPECT_EQ(CheckFaceEdge(&o, a, a, 0), 1);  // an edge without length
  EXPECT_EQ(CheckFaceEdge(nullptr, a, b, 0), 1);
}

}  // namespace flatten_test
