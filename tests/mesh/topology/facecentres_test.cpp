// Face centres, the collision pre-pass, sphere partitions, regions of continuous
// mapping and the re-meshings by mapping region, by texture and per face.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "mesh_helpers.h"

namespace {

// Releases an object returned by a re-meshing.
struct Owned {
  CObject3D* o;
  explicit Owned(CObject3D* p) : o(p) {}
  ~Owned() { DeleteObject(o); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
};

// Unit normal by the winding rule: along (C - A) x (B - A).
void SetNormals(CObject3D& o) {
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& f = o.Faces[i];
    const CVector p0 = o.Vertices[f.v0].Stok, p1 = o.Vertices[f.v1].Stok, p2 = o.Vertices[f.v2].Stok;
    f.Norm.cross(p2 - p0, p1 - p0);
    f.Norm.Normalise();
  }
}

// Vertices at the points with the given texture coordinates (none: (0, 0)),
// faces as listed, pointers and face normals set.
void BuildMapped(CObject3D& o, const std::vector<CVector>& points, const std::vector<Tri>& tris,
                 const std::vector<CVector2>& maps = {}) {
  o.Init((int)points.size(), (int)tris.size());
  for (size_t i = 0; i < points.size(); ++i) {
    o.Vertices[i].Stok = points[i];
    if (i < maps.size()) o.Vertices[i].Map = maps[i];
  }
  for (size_t i = 0; i < tris.size(); ++i) o.Faces[i].Init(tris[i].a, tris[i].b, tris[i].c);
  o.SetFaces();
  SetNormals(o);
}

// The unit square at height z (corners 0..3 counter-clockwise from the origin
// corner) as faces (0, 1, 2) and (0, 2, 3), mapped u = x, v = y; corner 3's
// mapping is moved by 'shift' along u.
void BuildQuad(CObject3D& o, float z, float shift) {
  BuildMapped(o, {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}, {{0, 1, 2}, {0, 2, 3}},
        {{0, 0}, {1, 0}, {1, 1}, {0 + shift, 1}});
}

void ExpectVector(const CVector& v, float x, float y, float z, const std::string& what) {
  EXPECT_NEAR(v.x, x, 1e-5f) << what;
  EXPECT_NEAR(v.y, y, 1e-5f) << what;
  EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// ---------------------------------------------------------------------------
// Face centres

TEST(MeshFaceCentres, CentresAreTheMeanOfTheCornersFromStokOrCalc) {
  const struct {
    const char* name;
    CVector a, b, c;
    CVector centre;
  } rows[] = {
      {"right triangle", {0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {1, 1, 0}},
      {"general triangle", {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {4, 5, 6}},
      {"negative side", {-3, -3, -3}, {0, -6, 0}, {-6, 0, 3}, {-3, -3, 0}},
  };
  for (const auto& row : rows) {
    for (bool calc : {false, true}) {
      Obj o;
      BuildMapped(o, {row.a, row.b, row.c}, {{0, 1, 2}});
      o.Faces[0].tag = 77;
      for (int i = 0; i < 3; ++i) {
        // The other position is far off, so that reading the wrong one shows.
        CVertex& v = o.Vertices[i];
        if (calc) {
          v.Calc = v.Stok;
          v.Stok = CVector{100, 100, 100};
        } else {
          v.Calc = CVector{100, 100, 100};
        }
      }
      if (calc)
        o.CalculateFaceCenterCalc();
      else
        o.CalculateFaceCenter();
      const std::string what = std::string(row.name) + (calc ? " (Calc)" : " (Stok)");
      ExpectVector(o.Faces[0].Center, row.centre.x, row.centre.y, row.centre.z, what);
      EXPECT_EQ(o.Faces[0].tag, 77) << what;  // the centre has its own field here
    }
  }
}

TEST(MeshFaceCentres, CentresSkipFacesWithCornersOutsideTheArray) {
  Obj o;
  BuildMapped(o, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}, {0, 1, 2}});
  o.Faces[1].v2 = 3;
  o.Faces[1].Center = CVector{-7, -7, -7};
  o.CalculateFaceCenter();
  ExpectVector(o.Faces[0].Center, 1, 1, 0, "valid face");
  ExpectVector(o.Faces[1].Center, -7, -7, -7, "face naming vertex 3 of 3");
}

// ---------------------------------------------------------------------------
// Collision pre-pass

TEST(MeshFaceCentres, PrePassRadiusWorldCentreAndHalfSizes) {
  Obj o;
  BuildMapped(o, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
  o.Coo = CVector{10, 0, 0};
  o.CalculateSphereFaceOnCoef1();
  const CFace& f = o.Faces[0];
  // Mean (1, 1, 0); the far corners lie sqrt(5) away.
  EXPECT_NEAR(f.coef, std::sqrt(5.0f), 1e-5f);
  ExpectVector(o.Vertices[1].Calc, 13, 0, 0, "Calc brought up to date");
  // World centre in mp0.x, mp0.y, mp1.x; half-sizes in mp1.y, mp2.x, mp2.y.
  ExpectVector(CVector{f.mp0.x, f.mp0.y, f.mp1.x}, 11, 1, 0, "world centre");
  ExpectVector(CVector{f.mp1.y, f.mp2.x, f.mp2.y}, 2, 2, 0, "half-sizes");

  Obj point;  // all corners at one place: radius 0, no NaN
  BuildMapped(point, {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {{0, 1, 2}});
  point.CalculateSphereFaceOnCoef1();
  EXPECT_EQ(point.Faces[0].coef, 0.0f);
}

TEST(MeshFaceCentres, PrePassGivesEachSharedEdgeToTheFirstFace) {
  // Quad 0-1-2-3 split along 0-2. A second copy of corners 0 and 2 (vertices
  // 4 and 5) at an offset d lets the second face reach the shared edge through
  // welding: squared offsets below SMALLF (1e-5) weld, others do not.
  struct Row {
    const char* name;
    float d;
    bool copies;
    int flags1[3];
    std::vector<std::pair<int, int>> open;
  };
  const Row rows[] = {
      {"shared indices", 0, false, {0, 1, 1}, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}}},
      {"coincident copies", 0, true, {0, 1, 1}, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}}},
      {"copies 0.003 away", 0.003f, true, {0, 1, 1}, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}}},
      {"copies 0.004 away", 0.004f, true, {1, 1, 1}, {{0, 1}, {1, 2}, {2, 0}, {4, 5}, {5, 3}, {3, 4}}},
  };
  for (const Row& row : rows) {
    Obj o;
    std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Tri> t = {{0, 1, 2}, {0, 2, 3}};
    if (row.copies) {
      p.push_back(CVector{row.d, 0, 0});
      p.push_back(CVector{1 + row.d, 1, 0});
      t[1] = {4, 5, 3};
    }
    BuildMapped(o, p, t);
    o.Faces[0].f01 = o.Faces[1].f01 = 99;  // neighbour fields are overwritten
    o.CalculateSphereFaceOnCoef1();
    EXPECT_EQ(o.Faces[0].f01, 1) << row.name;
    EXPECT_EQ(o.Faces[0].f12, 1) << row.name;
    EXPECT_EQ(o.Faces[0].f20, 1) << row.name;
    EXPECT_EQ(o.Faces[1].f01, row.flags1[0]) << row.name;
    EXPECT_EQ(o.Faces[1].f12, row.flags1[1]) << row.name;
    EXPECT_EQ(o.Faces[1].f20, row.flags1[2]) << row.name;
    ASSERT_NE(o.EdgesD, nullptr);
    ASSERT_EQ(o.EdgesD->nOpen, (int)row.open.size()) << row.name;
    for (size_t i = 0; i < row.open.size(); ++i) {
      EXPECT_EQ(o.EdgesD->Open[i].a, row.open[i].first) << row.name << " edge " << i;
      EXPECT_EQ(o.EdgesD->Open[i].b, row.open[i].second) << row.name << " edge " << i;
    }
    EXPECT_EQ(o.EdgesD->nInner, 0) << row.name;
  }
}

TEST(MeshFaceCentres, PrePassWeldsToTheLastRepresentativeInReach) {
  // Vertex 2 is within reach of both 0 and 1, which are too far apart to weld:
  // the later one, 1, takes it. Vertex 3 welds to 0 only.
  Obj o;
  BuildMapped(o, {{0, 0, 0}, {0.004f, 0, 0}, {0.002f, 0, 0}, {-0.001f, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{2, 4, 5}, {3, 5, 4}});
  o.CalculateSphereFaceOnCoef1();
  ASSERT_EQ(o.EdgesD->nOpen, 5);
  const int expected[5][2] = {{1, 4}, {4, 5}, {5, 1}, {0, 5}, {4, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(o.EdgesD->Open[i].a, expected[i][0]) << i;
    EXPECT_EQ(o.EdgesD->Open[i].b, expected[i][1]) << i;
  }
  // Face 1 = (0, 5, 4) after welding: 5-4 was listed as 4-5 by face 0.
  EXPECT_EQ(o.Faces[1].f01, 1);
  EXPECT_EQ(o.Faces[1].f12, 0);
  EXPECT_EQ(o.Faces[1].f20, 1);
}

// The edge list and flags by the plain method: every vertex against every
// earlier representative, AddEdge3 and exact-direction searches of the list.
void ReferencePrePass(const CObject3D& o, EdgeListD& list, std::vector<int>& flags) {
  std::vector<int> w(o.nVertices);
  for (int j = 0; j < o.nVertices; ++j) {
    w[j] = j;
    for (int k = 0; k < j; ++k)
      if (w[k] == k && (o.Vertices[k].Stok - o.Vertices[j].Stok).Norme2() < SMALLF) w[j] = k;
  }
  list.Init(3 * o.nFaces);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    list.AddEdge3(w[f.v0], w[f.v1]);
    list.AddEdge3(w[f.v1], w[f.v2]);
    list.AddEdge3(w[f.v2], w[f.v0]);
  }
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    flags.push_back(list.QuelEdge0(w[f.v0], w[f.v1]) >= 0);
    flags.push_back(list.QuelEdge0(w[f.v1], w[f.v2]) >= 0);
    flags.push_back(list.QuelEdge0(w[f.v2], w[f.v0]) >= 0);
  }
}

TEST(MeshFaceCentres, PrePassMatchesThePlainMethodOnClusteredPoints) {
  // Points in tight clusters around lattice sites, some within and some beyond
  // the welding distance of each other, with faces over random triples.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> site(0, 5);
  std::uniform_real_distribution<float> jitter(-0.003f, 0.003f);
  Obj o;
  std::vector<CVector> p;
  for (int i = 0; i < 1500; ++i)
    p.push_back(CVector{site(rng) * 0.01f + jitter(rng), site(rng) * 0.01f + jitter(rng), (float)site(rng) * 0.01f});
  std::uniform_int_distribution<int> pick(0, (int)p.size() - 1);
  std::vector<Tri> t;
  for (int i = 0; i < 1000; ++i) t.push_back({pick(rng), pick(rng), pick(rng)});
  BuildMapped(o, p, t);
  o.CalculateSphereFaceOnCoef1();

  EdgeListD list;
  std::vector<int> flags;
  ReferencePrePass(o, list, flags);
  ASSERT_EQ(o.EdgesD->nOpen, list.nOpen);
  for (int i = 0; i < list.nOpen; ++i) {
    ASSERT_EQ(o.EdgesD->Open[i].a, list.Open[i].a) << i;
    ASSERT_EQ(o.EdgesD->Open[i].b, list.Open[i].b) << i;
  }
  for (int i = 0; i < o.nFaces; ++i) {
    EXPECT_EQ(o.Faces[i].f01, flags[3 * i]) << i;
    EXPECT_EQ(o.Faces[i].f12, flags[3 * i + 1]) << i;
    EXPECT_EQ(o.Faces[i].f20, flags[3 * i + 2]) << i;
  }
  // A second pass replaces the list with an equal one (the sanitizer sees the
  // first one go).
  o.CalculateSphereFaceOnCoef1();
  EXPECT_EQ(o.EdgesD->nOpen, list.nOpen);
  list.Free();
}

// ---------------------------------------------------------------------------
// Sphere partition

int Code(int x, int y, int z) { return x | (y << 2) | (z << 4); }

TEST(MeshFaceCentres, PartitionCellsOfBoxes) {
  struct Row {
    const char* name;
    std::function<void(CObject3D&)> make;
    int c;
    int n[3];
    float radius;
  };
  const Row rows[] = {
      {"cube, 3", [](CObject3D& o) { o.Cube(1, 1, 1); }, 3, {3, 3, 3}, 2.0f / 3},
      {"cube, 4", [](CObject3D& o) { o.Cube(1, 1, 1); }, 4, {4, 4, 4}, 0.5f},
      {"cube, 1", [](CObject3D& o) { o.Cube(1, 1, 1); }, 1, {1, 1, 1}, 2},
      {"cube, 0", [](CObject3D& o) { o.Cube(1, 1, 1); }, 0, {1, 1, 1}, 2},
      {"cube, -3", [](CObject3D& o) { o.Cube(1, 1, 1); }, -3, {1, 1, 1}, 2},
      {"cube, 1000", [](CObject3D& o) { o.Cube(1, 1, 1); }, 1000, {4, 4, 4}, 0.5f},
      {"cube, INT_MAX", [](CObject3D& o) { o.Cube(1, 1, 1); }, INT_MAX, {4, 4, 4}, 0.5f},
      {"1 x 1 x 4, 4", [](CObject3D& o) { o.Cube(1, 1, 4); }, 4, {1, 1, 4}, 2},
      {"2 x 4 x 1, 4", [](CObject3D& o) { o.Cube(2, 4, 1); }, 4, {2, 4, 1}, 2},
      {"flat grid, 4", [](CObject3D& o) { o.Grid(2, 2, 2); }, 4, {4, 1, 4}, 1},
      {"one point, 4",
       [](CObject3D& o) { BuildMapped(o, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {{0, 1, 2}}); }, 4, {1, 1, 1}, 0},
  };
  for (const Row& row : rows) {
    Obj o;
    row.make(o);
    CVector lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (int i = 0; i < o.nVertices; ++i) {
      const CVector& p = o.Vertices[i].Stok;
      lo = CVector{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = CVector{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    CSpherePartition* part = o.CreateSpherePartition(row.c);
    ASSERT_NE(part, nullptr) << row.name;
    o.Physic.partition = part;  // the body releases it
    EXPECT_EQ(part->nx, row.n[0]) << row.name;
    EXPECT_EQ(part->ny, row.n[1]) << row.name;
    EXPECT_EQ(part->nz, row.n[2]) << row.name;
    const float size[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    const float low[3] = {lo.x, lo.y, lo.z};
    int used = 0;
    for (int z = 0; z < 4; ++z)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          const CSpherePartitionCell& cell = part->Cells[x + 4 * y + 16 * z];
          const bool in = x < row.n[0] && y < row.n[1] && z < row.n[2];
          EXPECT_EQ(cell.Used, in ? 1 : 0) << row.name << " cell " << x << y << z;
          if (!in) continue;
          ++used;
          const int at[3] = {x, y, z};
          float c[3];
          for (int a = 0; a < 3; ++a) c[a] = low[a] + (at[a] + 0.5f) * size[a] / row.n[a];
          ExpectVector(cell.Center, c[0], c[1], c[2], std::string(row.name) + " centre");
          EXPECT_NEAR(cell.Radius, row.radius, 1e-6f) << row.name;
        }
    EXPECT_EQ(used, row.n[0] * row.n[1] * row.n[2]) << row.name;
    // Codes: the integer part of offset (n - 1) / size on each axis.
    for (int i = 0; i < o.nVertices; ++i) {
      const CVector& p = o.Vertices[i].Stok;
      const float at[3] = {p.x - lo.x, p.y - lo.y, p.z - lo.z};
      int k[3];
      for (int a = 0; a < 3; ++a)
        k[a] = size[a] > 0 ? (int)std::floor(at[a] * (row.n[a] - 1) / size[a] + 1e-6f) : 0;
      EXPECT_EQ(o.Vertices[i].flags, Code(k[0], k[1], k[2])) << row.name << " vertex " << i;
    }
  }
}

TEST(MeshFaceCentres, PartitionFaceCellFollowsTheCornersThatAgree) {
  // A 3 x 3 x 3 box at 4 divisions: the integer coordinates 0 to 3 are their
  // own cell indices along each axis.
  struct Row {
    const char* name;
    int x[3];  // x of corners 0, 1, 2 (y = z = 0)
    int cell;
  };
  const Row rows[] = {
      {"all three differ: corner 0", {1, 2, 3}, Code(1, 0, 0)},
      {"2 agrees with 0", {1, 2, 1}, Code(1, 0, 0)},
      {"2 agrees with 1", {1, 2, 2}, Code(2, 0, 0)},
      {"only 0 and 1 agree", {2, 2, 3}, Code(2, 0, 0)},
      {"all agree", {3, 3, 3}, Code(3, 0, 0)},
  };
  for (const Row& row : rows) {
    Obj o;
    BuildMapped(o, {{0, 0, 0}, {3, 3, 3}, {(float)row.x[0], 0, 0}, {(float)row.x[1], 0, 0}, {(float)row.x[2], 0, 0}},
          {{2, 3, 4}});
    delete o.CreateSpherePartition(4);
    EXPECT_EQ(o.Vertices[1].flags, Code(3, 3, 3)) << row.name;
    EXPECT_EQ(o.Faces[0].Cell, row.cell) << row.name;
  }
}

TEST(MeshFaceCentres, PartitionOfNothingIsNull) {
  Obj empty;
  EXPECT_EQ(empty.CreateSpherePartition(4), nullptr);
}

// ---------------------------------------------------------------------------
// Regions of continuous mapping

std::vector<int> Tags(const CObject3D& o) {
  std::vector<int> t;
  for (int i = 0; i < o.nFaces; ++i) t.push_back(o.Faces[i].tag);
  return t;
}

TEST(MeshFaceCentres, RegionsFollowContinuousMapping) {
  struct Row {
    const char* name;
    float z;      // height of the quad (0: its plane passes through the origin)
    float shift;  // mapping error of the far corner of face 1
    std::vector<int> regions;
    int vertices;  // vertices of the re-meshed quad
  };
  const Row rows[] = {
      {"continuous, above the origin", 1, 0, {1, 1}, 4},
      {"continuous, through the origin", 0, 0, {1, 1}, 4},
      {"within SMALLF3", 1, 0.005f, {1, 1}, 4},
      {"0.1 off, above the origin", 1, 0.1f, {1, 2}, 6},
      {"0.1 off, through the origin", 0, 0.1f, {1, 2}, 6},
      {"0.02 off", 2, 0.02f, {1, 2}, 6},
  };
  for (const Row& row : rows) {
    Obj o;
    BuildQuad(o, row.z, row.shift);
    Owned r(o.ReMeshByMapping());
    ASSERT_NE(r.o, nullptr) << row.name;
    EXPECT_EQ(Tags(o), row.regions) << row.name;
    EXPECT_EQ(r.o->nVertices, row.vertices) << row.name;
    EXPECT_EQ(r.o->nFaces, 2) << row.name;
  }
}

TEST(MeshFaceCentres, RegionFillRefusesBadArgumentsAndKeepsToItsRules) {
  Obj o;
  BuildQuad(o, 1, 0);
  for (int bad : {-1, 2, INT_MAX, INT_MIN}) {
    o.TagCoplanarFacesMC(bad, 0, 5);
    o.TagCoplanarFacesMC(0, bad, 5);
    EXPECT_EQ(Tags(o), (std::vector<int>{0, 0})) << bad;
  }
  o.TagCoplanarFacesMC(0, 0, 0);  // region 0 would never end
  EXPECT_EQ(Tags(o), (std::vector<int>{0, 0}));

  o.Faces[1].tag = 3;  // a tagged face stops the fill
  o.TagCoplanarFacesMC(0, 0, 5);
  EXPECT_EQ(Tags(o), (std::vector<int>{5, 3}));

  // A tilted neighbour stays out unless its normal is (nearly) zero.
  o.Faces[0].tag = o.Faces[1].tag = 0;
  o.Faces[1].Norm = CVector{0, 0.1f, -0.995f};  // face 0 has (0, 0, -1)
  o.TagCoplanarFacesMC(0, 0, 5);
  EXPECT_EQ(Tags(o), (std::vector<int>{5, 0}));
  o.Faces[0].tag = 0;
  o.Faces[1].Norm = CVector{0.05f, 0, 0};
  o.TagCoplanarFacesMC(0, 0, 5);
  EXPECT_EQ(Tags(o), (std::vector<int>{5, 5}));
}

TEST(MeshFaceCentres, RegionEntersAFaceOnlyWhenItsOwnSearchLeadsBack) {
  // Faces 0 and 1 both hold the edge 0->1; face 2 holds 1->0. Face 2's search
  // across that edge finds face 0 (the lowest), so it is entered from face 0
  // but not from face 1. All flat with continuous mapping.
  Obj o;
  BuildMapped(o, {{0, 0, 1}, {1, 0, 1}, {0.5f, 1, 1}, {0.5f, -1, 1}, {0.5f, 2, 1}},
        {{0, 1, 2}, {0, 1, 4}, {1, 0, 3}},
        {{0, 0}, {1, 0}, {0.5f, 1}, {0.5f, -1}, {0.5f, 2}});
  o.TagCoplanarFacesMC(1, 1, 4);
  EXPECT_EQ(Tags(o), (std::vector<int>{0, 4, 0}));
  o.TagCoplanarFacesMC(0, 0, 6);
  EXPECT_EQ(Tags(o), (std::vector<int>{6, 4, 6}));
}

TEST(MeshFaceCentres, RegionFillCrossesAFlatGridOfTwoHundredThousandFaces) {
  // One call level per face would need the stack room of 204,800 levels.
  Obj o;
  o.Grid(10, 10, 320);
  ASSERT_EQ(o.nFaces, 204800);
  SetNormals(o);
  o.TagCoplanarFacesMC(0, 0, 7);
  int outside = 0;
  for (int i = 0; i < o.nFaces; ++i) outside += o.Faces[i].tag != 7;
  EXPECT_EQ(outside, 0);

  Owned r(o.ReMeshByMapping());
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r.o->nVertices, 321 * 321);
  EXPECT_EQ(r.o->nFaces, 204800);
  EXPECT_EQ(o.Faces[o.nFaces - 1].tag, 1);
}

TEST(MeshFaceCentres, ReMeshCopiesRegionsInOrderWithTheirProperties) {
  // Regions: faces {0, 2} share a mapping, face 1 does not (its far corner is
  // off), so region 1 = faces 0 and 2, region 2 = face 1.
  Obj o;
  BuildMapped(o, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {2, 0, 1}},
        {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}},
        {{0, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {2, 0}});
  strcpy(o.Name, "source");
  o.Coo = CVector{1, 2, 3};
  o.Rot = CVector{10, 20, 30};
  o.Properties[3] = 42;
  o.Status = 5;
  o.Status2 = 16;
  o.Layer = 2;
  o.Impostor = 9;
  o.Params[7] = 1.5f;
  o.nPlanes = 2;
  for (int i = 0; i < 5; ++i) o.Vertices[i].Diffuse.r = (float)i;
  o.Faces[2].nT = 8;

  Owned r(o.ReMeshByMapping());
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(Tags(o), (std::vector<int>{1, 2, 1}));
  // Region 1 uses 0, 1, 2, 4; region 2 uses 0, 2, 3.
  ASSERT_EQ(r.o->nVertices, 7);
  const int source[7] = {0, 1, 2, 4, 0, 2, 3};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r.o->Vertices[i].Diffuse.r, (float)source[i]) << i;
  ASSERT_EQ(r.o->nFaces, 3);
  const int faces[3][3] = {{0, 1, 2}, {1, 3, 2}, {4, 5, 6}};
  for (int i = 0; i < 3; ++i) {
    const CFace& f = r.o->Faces[i];
    EXPECT_EQ(f.v0, faces[i][0]) << i;
    EXPECT_EQ(f.v1, faces[i][1]) << i;
    EXPECT_EQ(f.v2, faces[i][2]) << i;
    EXPECT_EQ(f.v[0], r.o->Vertices + f.v0) << i;
  }
  EXPECT_EQ(r.o->Faces[1].nT, 8);  // whole records: source face 2 is result face 1
  EXPECT_EQ(r.o->Name[0], 0);
  ExpectVector(r.o->Coo, 1, 2, 3, "Coo");
  ExpectVector(r.o->Rot, 10, 20, 30, "Rot");
  EXPECT_EQ(r.o->Properties[3], 42);
  EXPECT_EQ(r.o->Status, 5);
  EXPECT_EQ(r.o->Status2, 16);
  EXPECT_EQ(r.o->Layer, 2);
  EXPECT_EQ(r.o->Impostor, 9);
  EXPECT_EQ(r.o->Params[7], 1.5f);
  EXPECT_EQ(r.o->nPlanes, 2);
  EXPECT_EQ(r.o->nKeys, 0);

  o.Faces[0].v1 = 5;  // a corner outside the array
  EXPECT_EQ(o.ReMeshByMapping(), nullptr);
}

// ---------------------------------------------------------------------------
// ReArr and Extend

TEST(MeshFaceCentres, ReArrOrdersVerticesByTextureGroup) {
  // Groups by first appearance: nT 5 -> 0, 2 -> 1, 9 -> 2. Last face wins:
  // v0 0, v1 2, v2 1, v3 2, v4 0, v5 2; v6 is unused and keeps its tag.
  struct Row {
    const char* name;
    int unusedTag;
    std::vector<int> order;
  };
  const Row rows[] = {
      {"unused tag 1", 1, {0, 4, 2, 6, 1, 3, 5}},
      {"unused tag 0", 0, {0, 4, 6, 2, 1, 3, 5}},
      {"unused tag -1 sorts last", -1, {0, 4, 2, 1, 3, 5, 6}},
  };
  for (const Row& row : rows) {
    Obj o;
    std::vector<CVector> p;
    for (int i = 0; i < 7; ++i) p.push_back(CVector{(float)i, (float)(i * i), 1});
    BuildMapped(o, p, {{0, 1, 2}, {2, 3, 4}, {4, 5, 0}, {1, 3, 5}});
    const short nT[4] = {5, 2, 5, 9};
    for (int i = 0; i < 4; ++i) o.Faces[i].nT = nT[i];
    o.Vertices[6].tag = row.unusedTag;
    o.Coo = CVector{4, 4, 4};
    Owned r(o.ReArr());
    ASSERT_NE(r.o, nullptr) << row.name;
    ASSERT_EQ(r.o->nVertices, 7) << row.name;
    ASSERT_EQ(r.o->nFaces, 4) << row.name;
    for (int k = 0; k < 7; ++k) EXPECT_EQ(r.o->Vertices[k].Stok.x, (float)row.order[k]) << row.name << " " << k;
    for (int i = 0; i < 4; ++i) {
      const CFace& a = o.Faces[i];
      const CFace& b = r.o->Faces[i];
      EXPECT_EQ(r.o->Vertices[b.v0].Stok.x, o.Vertices[a.v0].Stok.x) << row.name << " face " << i;
      EXPECT_EQ(r.o->Vertices[b.v1].Stok.x, o.Vertices[a.v1].Stok.x) << row.name << " face " << i;
      EXPECT_EQ(r.o->Vertices[b.v2].Stok.x, o.Vertices[a.v2].Stok.x) << row.name << " face " << i;
      EXPECT_EQ(b.nT, a.nT) << row.name;
      EXPECT_EQ(b.v[1], r.o->Vertices + b.v1) << row.name;
    }
    ExpectVector(r.o->Coo, 0, 0, 0, "nothing else copied");
  }
}

TEST(MeshFaceCentres, ReArrHandlesManyTexturesAndRefusesBadCorners) {
  // 300 separate triangles with 300 textures; face i uses the vertices of
  // block 299 - i, so the blocks come out in reverse.
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < 900; ++i) p.push_back(CVector{(float)i, 0, 0});
  for (int i = 0; i < 300; ++i) t.push_back({3 * (299 - i), 3 * (299 - i) + 1, 3 * (299 - i) + 2});
  BuildMapped(o, p, t);
  for (int i = 0; i < 300; ++i) o.Faces[i].nT = (short)(1000 - 3 * i);
  Owned r(o.ReArr());
  ASSERT_NE(r.o, nullptr);
  for (int k = 0; k < 900; ++k) ASSERT_EQ(r.o->Vertices[k].Stok.x, (float)(3 * (299 - k / 3) + k % 3)) << k;
  EXPECT_EQ(r.o->Faces[0].v0, 0);

  o.Faces[5].v2 = -1;
  EXPECT_EQ(o.ReArr(), nullptr);
}

TEST(MeshFaceCentres, ExtendGivesEveryFaceItsOwnVertices) {
  Obj o;
  o.Cube(1, 1, 1);
  ASSERT_EQ(o.nVertices, 8);
  ASSERT_EQ(o.nFaces, 12);
  for (int i = 0; i < 8; ++i) o.Vertices[i].Map.Init((float)i, 0);
  o.nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o.Keys[k] = new CShortVertex[8]();
    for (int i = 0; i < 8; ++i) o.Keys[k][i].Stok = CVector{(float)(10 * k + i), 0, 0};
  }
  o.CalculateSphereFaceOnCoef1();  // an edge table on the old numbering
  std::vector<Tri> before;
  for (int i = 0; i < 12; ++i) before.push_back({o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2});

  o.Extend();
  ASSERT_EQ(o.nVertices, 36);
  ASSERT_EQ(o.nFaces, 12);
  EXPECT_EQ(o.EdgesD, nullptr);
  for (int i = 0; i < 12; ++i) {
    const CFace& f = o.Faces[i];
    const int old[3] = {before[i].a, before[i].b, before[i].c};
    const int now[3] = {f.v0, f.v1, f.v2};
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(now[c], 3 * i + c) << i;
      EXPECT_EQ(f.v[c], o.Vertices + 3 * i + c) << i;
      EXPECT_EQ(o.Vertices[3 * i + c].Map.x, (float)old[c]) << i;
      for (int k = 0; k < 2; ++k) EXPECT_EQ(o.Keys[k][3 * i + c].Stok.x, (float)(10 * k + old[c])) << i;
    }
  }

  Obj bad;
  bad.Cube(1, 1, 1);
  bad.Faces[3].v0 = 8;
  bad.Extend();
  EXPECT_EQ(bad.nVertices, 8);
  EXPECT_EQ(bad.Faces[0].v0, 0);
}

// ---------------------------------------------------------------------------
// search_value_in_tab

TEST(MeshFaceCentres, SearchValueInTab) {
  int table[] = {4, 7, 7, -2, 0};
  const struct {
    const char* name;
    int* t;
    int count, value, expected;
  } rows[] = {
      {"first entry", table, 5, 4, 0},
      {"first of two equal", table, 5, 7, 1},
      {"negative value", table, 5, -2, 3},
      {"last entry", table, 5, 0, 4},
      {"absent", table, 5, 9, -1},
      {"beyond the count", table, 3, -2, -1},
      {"count 0", table, 0, 4, -1},
      {"negative count", table, -5, 4, -1},
      {"no table", nullptr, 5, 4, -1},
  };
  for (const auto& row : rows) EXPECT_EQ(search_value_in_tab(row.t, row.count, row.value), row.expected) << row.name;
}

}  // namespace
