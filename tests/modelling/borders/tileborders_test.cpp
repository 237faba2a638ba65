// Tileable terrain tiles: the band that repeats the opposite sides, the tiles
// it refuses, its list helpers, and the fitting of a border onto the rectangle.
#include "modelling/borders/tileborders.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"

namespace tileborders_test {

const char* const kGridMessage = "Cannot make raccordable other sort of grid mesh.";

float Height(float x, float z) { return 0.3f * x + 0.1f * z * z + 0.05f * x * z; }
float Flat(float, float) { return 0; }

// A welded sheet from triangles given by their corners, each wound to face up
// (+y by the winding rule); heights are set afterwards from (x, z).
struct Sheet {
  std::vector<CVector> p;
  std::vector<Tri> t;
  std::map<PosKey, int> at;

  int Vertex(const CVector& v) {
    const auto it = at.find(Key(v));
    if (it != at.end()) return it->second;
    p.push_back(v);
    return at[Key(v)] = (int)p.size() - 1;
  }
  void Triangle(CVector a, CVector b, CVector c) {
    CVector n;
    n.cross(c - a, b - a);
    if (n.y < 0) std::swap(b, c);
    t.push_back({Vertex(a), Vertex(b), Vertex(c)});
  }
  void Quad(CVector a, CVector b, CVector c, CVector d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // Cells of the grid x0 + i dx, z0 + j dz, i < nx, j < nz, except those for
  // which skip(i, j) holds.
  void Grid(float x0, float z0, float dx, float dz, int nx, int nz, bool (*skip)(int, int) = nullptr) {
    for (int j = 0; j < nz; ++j)
      for (int i = 0; i < nx; ++i) {
        if (skip && skip(i, j)) continue;
        const float xa = x0 + i * dx, xb = xa + dx, za = z0 + j * dz, zb = za + dz;
        Quad({xa, 0, za}, {xb, 0, za}, {xb, 0, zb}, {xa, 0, zb});
      }
  }
  void Make(CObject3D& o, float (*height)(float, float)) {
    for (CVector& v : p) v.y = height(v.x, v.z);
    Build(o, p, t);
  }
};

void RegularGrid(CObject3D& o) {
  Sheet s;
  s.Grid(0, 0, 1, 1, 4, 4);
  s.Make(o, Height);
}

// Four rows of unit cells; the top row's cells have a midpoint on the far side,
// so the far z side has 9 vertices and the near one 5.
void DenseFarSide(CObject3D& o) {
  Sheet s;
  s.Grid(0, 0, 1, 1, 4, 3);
  for (int i = 0; i < 4; ++i) {
    const float x0 = (float)i, x1 = x0 + 1, xm = x0 + 0.5f;
    s.Triangle({x0, 0, 3}, {x1, 0, 3}, {xm, 0, 4});
    s.Triangle({x0, 0, 3}, {xm, 0, 4}, {x0, 0, 4});
    s.Triangle({x1, 0, 3}, {x1, 0, 4}, {xm, 0, 4});
  }
  s.Make(o, Height);
}

std::vector<CVector> Positions(const CObject3D& o) {
  std::vector<CVector> p;
  for (int i = 0; i < o.nVertices; ++i) p.push_back(o.Vertices[i].Stok);
  return p;
}

// A point on a line by its position along it and its height, to 1/1000.
typedef std::pair<long, long> LineKey;
LineKey OnLine(float along, float height) { return {lroundf(along * 1000), lroundf(height * 1000)}; }

// Band vertices (from first) on the outer line of a pair.
std::set<LineKey> OuterLine(const CObject3D& o, int first, bool zPair, float out) {
  std::set<LineKey> keys;
  for (int i = first; i < o.nVertices; ++i) {
    const CVector& v = o.Vertices[i].Stok;
    if (fabsf((zPair ? v.z : v.x) - out) < 1e-4f) keys.insert(OnLine(zPair ? v.x : v.z, v.y));
  }
  return keys;
}

// The (along, height) keys of the tile's vertices on one side, and the corner's.
std::set<LineKey> Repeated(const CObject3D& tile, bool zPair, float side, float cornerAlong, float cornerHeight) {
  std::set<LineKey> keys;
  for (int i = 0; i < tile.nVertices; ++i) {
    const CVector& v = tile.Vertices[i].Stok;
    if (fabsf((zPair ? v.z : v.x) - side) < 1e-4f) keys.insert(OnLine(zPair ? v.x : v.z, v.y));
  }
  keys.insert(OnLine(cornerAlong, cornerHeight));
  return keys;
}

float ProjectedArea(const CObject3D& o, const CFace& f) { return 0.5f * Winding(o, f).y; }

// The mean length of the border edges of a tile over [0, 4] x [0, 4]: the
// polylines of its four sides.
float MeanBorderEdge(const CObject3D& tile) {
  double length = 0;
  int edges = 0;
  for (int side = 0; side < 4; ++side) {
    std::map<float, CVector> line;  // by the coordinate along the side
    for (int i = 0; i < tile.nVertices; ++i) {
      const CVector& v = tile.Vertices[i].Stok;
      const float across = side < 2 ? v.z : v.x;
      if (across == (side % 2 ? 4.0f : 0.0f)) line[side < 2 ? v.x : v.z] = v;
    }
    for (auto it = line.begin(), next = std::next(it); next != line.end(); ++it, ++next) {
      length += (next->second - it->second).Norme();
      ++edges;
    }
  }
  return (float)(length / edges);
}

struct BandCase {
  const char* name;
  void (*build)(CObject3D&);
  int invert;
  bool zFar, xFar;  // the bands lie beyond the far sides
  int bandFaces;
};

TEST(FlattenEdgesRaccordable, BandsRepeatTheOppositeSides) {
  const BandCase cases[] = {
      {"n x n grid: both bands beyond the near sides", RegularGrid, 0, false, false, 8 + 8 + 2},
      {"turned over", RegularGrid, 1, false, false, 8 + 8 + 2},
      {"denser far z side: the z band beyond it", DenseFarSide, 0, true, false, 12 + 8 + 2},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o, tile;
    c.build(o);
    c.build(tile);
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = 3, o.Faces[i].tag2 = 1;
    const int nv = o.nVertices, nf = o.nFaces;
    const float E = MeanBorderEdge(tile);
    const float zOut = c.zFar ? 4 + E : -E, xOut = c.xFar ? 4 + E : -E;
    // The sides repeated, and the existing corner diagonally opposite the new one.
    const float zRepeat = c.zFar ? 0 : 4, xRepeat = c.xFar ? 0 : 4;
    ModellingMessageText[0] = 0;
    FlattenEdgesRaccordable(&o, c.invert, 0);
    EXPECT_STREQ(ModellingMessageText, "");
    EXPECT_EQ(o.Modified, 1);
    ASSERT_EQ(o.nFaces, nf + c.bandFaces);
    ASSERT_EQ(o.nVertices, nv + 3 * c.bandFaces);

    // The tile's own vertices stay (its sides are straight already).
    for (int i = 0; i < nv; ++i) {
      EXPECT_EQ(Key(o.Vertices[i].Stok).x, Key(tile.Vertices[i].Stok).x) << i;
      EXPECT_EQ(Key(o.Vertices[i].Stok).y, Key(tile.Vertices[i].Stok).y) << i;
      EXPECT_EQ(Key(o.Vertices[i].Stok).z, Key(tile.Vertices[i].Stok).z) << i;
    }
    // The outer lines repeat the opposite sides, positions along them and
    // heights, and the new corner the height of the corner diagonally opposite.
    const float h = Height(xRepeat, zRepeat);
    EXPECT_EQ(OuterLine(o, nv, true, zOut), Repeated(tile, true, zRepeat, xOut, h));
    EXPECT_EQ(OuterLine(o, nv, false, xOut), Repeated(tile, false, xRepeat, zOut, h));
    // Every other band vertex is a vertex of the tile's border.
    std::set<PosKey> tileKeys;
    for (int i = 0; i < nv; ++i) tileKeys.insert(Key(o.Vertices[i].Stok));
    for (int i = nv; i < o.nVertices; ++i) {
      const CVector& v = o.Vertices[i].Stok;
      if (fabsf(v.z - zOut) < 1e-4f || fabsf(v.x - xOut) < 1e-4f) continue;
      EXPECT_TRUE(tileKeys.count(Key(v))) << "band vertex " << i;
    }
    // The two strips face one way and cover their width without overlap; the
    // corner patch fills the square between them.
    float strips = 0, corner = 0;
    for (int f = nf; f < o.nFaces; ++f) {
      const CFace& t = o.Faces[f];
      EXPECT_EQ(t.nT, 3);
      EXPECT_EQ(t.tag2, 0);
      EXPECT_EQ(t.ref, 0);
      const float a = ProjectedArea(o, t);
      // Strips and corner patch alike face the tile's way.
      EXPECT_GT(c.invert ? -a : a, 1e-3f) << "face " << f;
      (f >= o.nFaces - 2 ? corner : strips) += fabsf(a);
    }
    EXPECT_NEAR(strips, 2 * 4 * E, 1e-4f);
    EXPECT_NEAR(corner, E * E, 1e-4f);
  }
}

TEST(FlattenEdgesRaccordable, SideBitsOfARegularGrid) {
  Obj o;
  RegularGrid(o);
  FlattenEdgesRaccordable(&o, 0, 1);
  std::map<PosKey, int> bits;
  for (int i = 0; i < 25; ++i) bits[Key({o.Vertices[i].Stok.x, 0, o.Vertices[i].Stok.z})] = o.Vertices[i].tag;
  EXPECT_EQ((bits[Key({0, 0, 0})]), 1 | 8);
  EXPECT_EQ((bits[Key({4, 0, 0})]), 1 | 4);
  EXPECT_EQ((bits[Key({0, 0, 4})]), 2 | 8);
  EXPECT_EQ((bits[Key({4, 0, 4})]), 2 | 4);
  EXPECT_EQ((bits[Key({2, 0, 0})]), 1);
  EXPECT_EQ((bits[Key({2, 0, 4})]), 2);
  EXPECT_EQ((bits[Key({4, 0, 2})]), 4);
  EXPECT_EQ((bits[Key({0, 0, 2})]), 8);
  EXPECT_EQ((bits[Key({2, 0, 2})]), 0);
}

TEST(FlattenEdgesRaccordable, SidesAreSnappedOntoTheirMeanLines) {
  // One near-z vertex of the grid pushed in by 0.25 and one far-x vertex by
  // 0.5: those sides go to z = 0.05 and x = 3.9, the interior stays.
  auto pushed = [](CObject3D& g) {
    RegularGrid(g);
    for (int i = 0; i < g.nVertices; ++i) {
      CVector& p = g.Vertices[i].Stok;
      if (p.x == 2 && p.z == 0) p.z = 0.25f;
      if (p.x == 4 && p.z == 2) p.x = 3.5f;
    }
  };
  Obj o, tile;
  pushed(o);
  pushed(tile);
  ModellingMessageText[0] = 0;
  FlattenEdgesRaccordable(&o, 0, 0);
  EXPECT_STREQ(ModellingMessageText, "");
  for (int i = 0; i < tile.nVertices; ++i) {
    const CVector t = tile.Vertices[i].Stok, v = o.Vertices[i].Stok;
    SCOPED_TRACE(testing::Message() << "vertex at " << t.x << ", " << t.z);
    const bool nearZ = t.z < 0.5f, farX = t.x > 3.4f;
    EXPECT_FLOAT_EQ(v.z, nearZ ? 0.05f : t.z);
    EXPECT_FLOAT_EQ(v.x, farX ? 3.9f : t.x);
    EXPECT_EQ(v.y, t.y);
  }
}

bool Hole(int i, int j) { return i >= 3 && i <= 5 && j >= 3 && j <= 5; }

TEST(FlattenEdgesRaccordable, HoleEdgesAreClassifiedLikeOuterOnes) {
  // A 9 x 9 grid with a 3 x 3 hole in the middle; the centre is (4.5, 4.5).
  Obj o;
  Sheet s;
  s.Grid(0, 0, 1, 1, 9, 9, Hole);
  s.Make(o, Flat);
  const int nv = o.nVertices;
  const std::vector<CVector> before = Positions(o);
  ModellingMessageText[0] = 0;
  FlattenEdgesRaccordable(&o, 0, 0);
  EXPECT_STREQ(ModellingMessageText, "");
  ASSERT_GT(o.nFaces, 162 - 18);
  struct Expect {
    float x, z;
    int bit;
  };
  // The middle edges of each side of the hole, by direction and side of the centre.
  const Expect rows[] = {{4, 3, 1}, {5, 3, 1}, {4, 6, 2}, {5, 6, 2}, {6, 4, 4}, {6, 5, 4}, {3, 4, 8}, {3, 5, 8}};
  float nearLine = 0;
  for (int i = 0; i < nv; ++i)
    if (before[i].z == 0 && before[i].x == 4) nearLine = o.Vertices[i].Stok.z;
  EXPECT_GT(nearLine, 0.0f) << "the near line is the mean of the outer and the hole vertices";
  for (const Expect& r : rows)
    for (int i = 0; i < nv; ++i) {
      if (before[i].x != r.x || before[i].z != r.z) continue;
      SCOPED_TRACE(testing::Message() << "hole vertex " << r.x << ", " << r.z);
      EXPECT_EQ(o.Vertices[i].tag, r.bit);
      if (r.bit == 1) {
        EXPECT_EQ(o.Vertices[i].Stok.z, nearLine);
      }
    }
}

bool LQuarter(int i, int j) { return i >= 3 && j >= 3; }

void LShape(CObject3D& o) {
  Sheet s;
  s.Grid(0, 0, 1, 1, 6, 6, LQuarter);
  s.Make(o, Height);
}

void Wall(CObject3D& o) {
  Build(o, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, {{0, 2, 1}, {0, 3, 2}});
}

void NoFaces(CObject3D& o) { Build(o, {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}, {}); }

// A tile whose near x side is a saw of 45-degree edges: no open edge runs
// along z there, so that side has no vertices. The far x side is jagged.
void SawSide(CObject3D& o) {
  Sheet s;
  auto Z = [](int i) { return CVector{i % 2 ? 0.0625f : 0.0f, 0, i * 0.0625f}; };
  auto C = [](int j) { return CVector{0.25f, 0, j * 0.125f}; };
  for (int j = 0; j < 8; ++j) {
    s.Triangle(Z(2 * j), C(j), Z(2 * j + 1));
    s.Triangle(Z(2 * j + 1), C(j), C(j + 1));
    s.Triangle(Z(2 * j + 1), C(j + 1), Z(2 * j + 2));
  }
  s.Grid(0.25f, 0, 0.25f, 0.125f, 3, 8);
  for (CVector& v : s.p)
    if (v.x == 1 && lroundf(v.z * 8) % 2) v.x = 1.015625f;
  s.Make(o, Height);
}

// A wide tile whose far z side has only its two corners: the middle of the
// jagged near side finds no far vertex within 10000.
void FarApart(CObject3D& o) {
  Sheet s;
  const float nearZ[5] = {0, 40, -40, 40, 0};
  CVector P[5], Q[5];
  for (int i = 0; i < 5; ++i) P[i] = {7500.0f * i, 0, nearZ[i]}, Q[i] = {7500.0f * i, 0, 7500};
  for (int i = 0; i < 4; ++i) s.Quad(P[i], P[i + 1], Q[i + 1], Q[i]);
  const CVector T0{0, 0, 15000}, T1{30000, 0, 15000};
  s.Triangle(Q[0], Q[1], T0);
  s.Triangle(Q[1], Q[2], T0);
  s.Triangle(Q[2], T1, T0);
  s.Triangle(Q[2], Q[3], T1);
  s.Triangle(Q[3], Q[4], T1);
  s.Make(o, Flat);
}

// A square of two triangles with a small closed cube on each corner: every
// edge of the square runs back along a cube edge, so none is a true border.
void FoldedSquare(CObject3D& o) {
  std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  std::vector<Tri> t = {{0, 3, 1}, {1, 3, 2}};
  const float s = 0.015625f;
  for (int k = 0; k < 4; ++k) {
    const CVector c = p[k];
    const float dx = c.x == 0 ? -s : s, dz = c.z == 0 ? -s : s;
    const int first = (int)p.size();
    for (int i = 0; i < 8; ++i) p.push_back({c.x + (i & 1 ? dx : 0), i & 2 ? s : 0, c.z + (i & 4 ? dz : 0)});
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    const CVector mid = c + CVector{dx / 2, s / 2, dz / 2};
    for (const auto& q : quads) {
      int a = first + q[0], b = first + q[1], cc = first + q[2], d = first + q[3];
      const CVector centre = (p[a] + p[b] + p[cc] + p[d]) * 0.25f;
      CVector n;
      n.cross(p[b] - p[a], p[cc] - p[a]);  // the winding of (a, cc, b)
      if (n.dot(centre - mid) < 0) std::swap(b, d);
      t.push_back({a, cc, b});
      t.push_back({a, d, cc});
    }
  }
  Build(o, p, t);
}

struct RefusedCase {
  const char* name;
  void (*build)(CObject3D&);
  int check;
  const char* message;
};

TEST(FlattenEdgesRaccordable, RefusedTilesKeepTheirGeometry) {
  const RefusedCase cases[] = {
      {"an L shape fails the probes", LShape, 0, kGridMessage},
      {"a wall fails the probes", Wall, 0, kGridMessage},
      {"no faces", NoFaces, 0, kGridMessage},
      {"a side without vertices", SawSide, 0, kGridMessage},
      {"a sparse side farther than 10000", FarApart, 0, kGridMessage},
      {"with check, folded edges are no border in the first pass", FoldedSquare, 1, "nb==0"},
      {"without, only the second pass drops them", FoldedSquare, 0, "nd==0"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    c.build(o);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag = 7;
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].f01 = o.Faces[i].f12 = o.Faces[i].f20 = 5;
    const bool refusedAsGrid = strcmp(c.message, kGridMessage) == 0;
    const int nv = o.nVertices, nf = o.nFaces;
    const std::vector<CVector> before = Positions(o);
    o.Modified = 0;
    ModellingMessageText[0] = 0;
    FlattenEdgesRaccordable(&o, 0, c.check);
    EXPECT_STREQ(ModellingMessageText, c.message);
    ASSERT_EQ(o.nVertices, nv);
    EXPECT_EQ(o.nFaces, nf);
    for (int i = 0; i < nv; ++i) {
      EXPECT_EQ(o.Vertices[i].Stok.x, before[i].x) << i;
      EXPECT_EQ(o.Vertices[i].Stok.y, before[i].y) << i;
      EXPECT_EQ(o.Vertices[i].Stok.z, before[i].z) << i;
      if (refusedAsGrid) {
        EXPECT_EQ(o.Vertices[i].tag, 7) << i;
      }
    }
    if (refusedAsGrid) {
      EXPECT_EQ(o.Modified, 0);
      for (int i = 0; i < nf; ++i) EXPECT_EQ(o.Faces[i].f01, 5) << i;
    }
  }
}

TEST(FlattenEdgesRaccordable, FacesOutsideTheVertexArrayAreLeft) {
  Obj o;
  RegularGrid(o);
  o.Faces[3].v2 = o.nVertices;
  const int nf = o.nFaces;
  ModellingMessageText[0] = 0;
  FlattenEdgesRaccordable(&o, 0, 0);
  EXPECT_EQ(o.nFaces, nf);
  EXPECT_STREQ(ModellingMessageText, "");
  FlattenEdgesRaccordable(nullptr, 0, 0);
}

TEST(TileListHelpers, ClosestEntryWithinTenThousand) {
  CVector table[] = {{0, 0, 0}, {5, 1, 5}, {5, 2, 5}, {20000, 3, 20000}};
  struct Row {
    float at;
    int count, expect;
  };
  const Row rows[] = {{5, 4, 1}, {4, 4, 1}, {12000, 4, 3}, {-10000, 4, -1}, {-9999, 4, 0}, {12000, 3, -1}, {5, 0, -1}};
  for (const Row& r : rows) {
    CVector p{r.at, 0, r.at};
    EXPECT_EQ(FER_closestX(table, r.count, p), r.expect) << r.at;
    EXPECT_EQ(FER_closestZ(table, r.count, p), r.expect) << r.at;
  }
  CVector p{0, 0, 0};
  EXPECT_EQ(FER_closestX(nullptr, 3, p), -1);
}

TEST(TileListHelpers, ExchangeSort) {
  // Equal keys may change places: the first entry is swapped with each later smaller one.
  CVector xs[] = {{2, 0, 0}, {2, 1, 0}, {1, 2, 0}};
  sortVX(xs, 3);
  const float order[] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(xs[i].y, order[i]) << i;
  CVector zs[] = {{0, 0, 3}, {0, 1, -1}, {0, 2, 2}};
  sortVZ(zs, 3);
  EXPECT_EQ(zs[0].z, -1);
  EXPECT_EQ(zs[1].z, 2);
  EXPECT_EQ(zs[2].z, 3);
  sortVX(nullptr, 3);
}

TEST(TileListHelpers, IntersectObjectApproxTakesTheFirstFaceInOrder) {
  for (int upperFirst = 0; upperFirst < 2; ++upperFirst) {
    Obj o;
    const float first = upperFirst ? 2.0f : 1.0f, second = upperFirst ? 1.0f : 2.0f;
    Build(o, {{0, first, 0}, {4, first, 0}, {0, first, 4}, {0, second, 0}, {4, second, 0}, {0, second, 4}},
          {{0, 2, 1}, {3, 5, 4}});
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok;
    CVector a{1, -5, 1}, b{1, 5, 1};
    ASSERT_TRUE(IntersectObjectApprox(&o, a, b));
    EXPECT_FLOAT_EQ(o.HitPoint.y, first);
    CVector c{3.5f, -5, 3.5f}, d{3.5f, 5, 3.5f};
    EXPECT_FALSE(IntersectObjectApprox(&o, c, d));
  }
}

// ---- Border fitting onto the rectangle

// A welded 4 x 4 grid over [0, 4] with the given height.
void FitGrid(CObject3D& o, float (*height)(float, float)) {
  Sheet s;
  s.Grid(0, 0, 1, 1, 4, 4);
  s.Make(o, height);
}

int Find(const CObject3D& o, float x, float z) {
  for (int i = 0; i < o.nVertices; ++i)
    if (o.Vertices[i].Stok.x == x && o.Vertices[i].Stok.z == z) return i;
  return -1;
}

struct FitCase {
  const char* name;
  void (*run)(CObject3D*);
};

TEST(BordersDetect, FlatGridTakesTheOppositeHeights) {
  const FitCase cases[] = {
      {"one pass", [](CObject3D* o) { BordersDetectLow(o, 1, 0); }},
      {"one pass, sign -1", [](CObject3D* o) { BordersDetectLow(o, -1, 0); }},
      {"one pass keeping edges", [](CObject3D* o) { BordersDetectLow(o, 1, 1); }},
      {"eight passes", [](CObject3D* o) { BordersDetect(o, 1, 0); }},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o, tile;
    FitGrid(o, Height);
    FitGrid(tile, Height);
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag2 = 1;
    c.run(&o);
    EXPECT_EQ(o.Modified, 1);
    for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag2, 0);
    // The corners take the mean of their heights, and only in the corner step:
    // the later match on the opposite side would give them another.
    const float mean = (Height(0, 0) + Height(4, 0) + Height(0, 4) + Height(4, 4)) / 4;
    for (int i = 0; i < o.nVertices; ++i) {
      const CVector v = o.Vertices[i].Stok, t = tile.Vertices[i].Stok;
      SCOPED_TRACE(testing::Message() << "vertex at " << t.x << ", " << t.z);
      EXPECT_EQ(v.x, t.x);
      EXPECT_EQ(v.z, t.z);
      const bool cornerX = t.x == 0 || t.x == 4, cornerZ = t.z == 0 || t.z == 4;
      const bool side = cornerX || cornerZ;
      if (cornerX && cornerZ) {
        EXPECT_FLOAT_EQ(v.y, mean);
        EXPECT_EQ(o.Vertices[i].tag2, 0);
        continue;
      }
      EXPECT_EQ(o.Vertices[i].tag2, side ? 1 : 0);
      if (t.x == 0) {
        EXPECT_EQ(v.y, Height(4, t.z));
      } else if (t.z == 0) {
        EXPECT_EQ(v.y, Height(t.x, 4));
      } else {
        EXPECT_EQ(v.y, t.y);
      }
    }
  }
}

// The grid with its border pushed in and out; the interior as it was.
void JaggedGrid(CObject3D& o) {
  FitGrid(o, Height);
  const float moves[][4] = {{1, 0, 1, 0.1f},  {2, 0, 1, -0.1f}, {3, 0, 1, 0.05f},  {4, 1, 0, 0.1f},
                            {4, 2, 0, -0.1f}, {2, 4, 1, 0.05f}, {0, 3, 0, -0.05f}};
  for (const auto& m : moves) {
    CVector& p = o.Vertices[Find(o, m[0], m[1])].Stok;
    (m[2] ? p.z : p.x) += m[3];
  }
}

TEST(BordersDetect, JaggedBorderEndsOnTheSidesUnlessKept) {
  Obj tile;
  JaggedGrid(tile);
  std::vector<int> border, interior;
  for (int i = 0; i < tile.nVertices; ++i) {
    const CVector& p = tile.Vertices[i].Stok;
    (p.x > 0.5f && p.x < 3.5f && p.z > 0.5f && p.z < 3.5f ? interior : border).push_back(i);
  }
  ASSERT_EQ(border.size(), 16u);
  CVector tmn, tmx;
  Box(&tile, tmn, tmx);
  for (int keep = 0; keep < 2; ++keep) {
    SCOPED_TRACE(keep ? "keeping edges" : "pushing edges");
    Obj o;
    JaggedGrid(o);
    BordersDetect(&o, 1, keep);
    CVector mn, mx;
    Box(&o, mn, mx);
    for (int i : interior) {
      EXPECT_EQ(o.Vertices[i].Stok.x, tile.Vertices[i].Stok.x);
      EXPECT_EQ(o.Vertices[i].Stok.z, tile.Vertices[i].Stok.z);
    }
    for (int i : border) {
      const CVector v = o.Vertices[i].Stok, t = tile.Vertices[i].Stok;
      const bool onSide = v.x == mn.x || v.x == mx.x || v.z == mn.z || v.z == mx.z;
      if (!keep) {
        EXPECT_TRUE(onSide) << "border vertex " << i;
        continue;
      }
      // Kept: a border vertex stays where it was unless it goes to a corner or
      // lies on a minimum side (those take the opposite side's heights).
      const bool corner = (t.x < 0.5f || t.x > 3.5f) && (t.z < 0.5f || t.z > 3.5f);
      if (corner || t.x == tmn.x || t.z == tmn.z) continue;
      EXPECT_EQ(v.x, t.x) << i;
      EXPECT_EQ(v.y, t.y) << i;
      EXPECT_EQ(v.z, t.z) << i;
    }
  }
}

TEST(BordersDetect, SignHasNoEffect) {
  Obj a, b;
  JaggedGrid(a);
  JaggedGrid(b);
  BordersDetect(&a, -1, 0);
  BordersDetect(&b, 1, 0);
  ASSERT_EQ(a.nVertices, b.nVertices);
  for (int i = 0; i < a.nVertices; ++i) {
    EXPECT_EQ(a.Vertices[i].Stok.x, b.Vertices[i].Stok.x);
    EXPECT_EQ(a.Vertices[i].Stok.y, b.Vertices[i].Stok.y);
    EXPECT_EQ(a.Vertices[i].Stok.z, b.Vertices[i].Stok.z);
    EXPECT_EQ(a.Vertices[i].tag2, b.Vertices[i].tag2);
  }
}

TEST(BordersDetect, HalfWayBetweenTwoOppositeVerticesTakesTheLaterOne) {
  // A fan round (2, 2): the right side has vertices at z = 0, 1.25, 2, 2.75
  // and 4, the left one only at 0, 1.625 and 4.
  Obj o;
  const std::vector<CVector> ring = {{0, 0, 0}, {4, 0, 0}, {4, 0, 1.25f}, {4, 0, 2}, {4, 0, 2.75f},
                                     {4, 0, 4}, {0, 0, 4}, {0, 0, 1.625f}};
  std::vector<CVector> p = ring;
  p.push_back({2, 0, 2});
  for (size_t i = 0; i < p.size(); ++i) p[i].y = 0.25f * (float)i;
  std::vector<Tri> t;
  for (int i = 0; i < 8; ++i) t.push_back({8, (i + 1) % 8, i});
  Build(o, p, t);
  BordersDetectLow(&o, 1, 0);
  EXPECT_EQ(o.Vertices[7].Stok.x, 0);
  EXPECT_EQ(o.Vertices[7].Stok.z, 2);
  EXPECT_EQ(o.Vertices[7].Stok.y, p[3].y);
  // The right side's vertices next to the corners are no corner vertices.
  EXPECT_EQ(o.Vertices[2].Stok.y, p[2].y);
  EXPECT_EQ(o.Vertices[4].Stok.y, p[4].y);
  EXPECT_FLOAT_EQ(o.Vertices[0].Stok.y, (p[0].y + p[1].y + p[6].y + p[5].y) / 4);
}

TEST(BordersDetect, UnusableObjectsAreLeft) {
  Obj o;
  FitGrid(o, Height);
  o.Faces[2].v1 = -1;
  const std::vector<CVector> before = Positions(o);
  o.Modified = 0;
  BordersDetect(&o, 1, 0);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].Stok.y, before[i].y);
  EXPECT_EQ(o.Modified, 0);
  BordersDetect(nullptr, 1, 0);
  Obj empty;
  BordersDetect(&empty, 1, 1);
}

}  // namespace tileborders_test
