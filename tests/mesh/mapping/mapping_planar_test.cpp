// Tests of the planar mappings: box projections with their axis choices, group
// projections with hand-worked frames, the selection scope and degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "mesh/mapping/mapping.h"
#include "mesh_helpers.h"

namespace {

constexpr float kTol = 1e-5f;
const CVector2 kOld{{0.3f}, {0.2f}};

void ExpectMap(const CObject3D& o, int i, float u, float v, const char* what) {
  EXPECT_NEAR(o.Vertices[i].Map.u, u, kTol) << what << ", vertex " << i;
  EXPECT_NEAR(o.Vertices[i].Map.v, v, kTol) << what << ", vertex " << i;
}

void SetAllMaps(CObject3D& o, CVector2 m) {
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map = m;
}

void ExpectFinite(const CObject3D& o, const char* what) {
  for (int i = 0; i < o.nVertices; ++i) {
    EXPECT_TRUE(std::isfinite(o.Vertices[i].Map.u) && std::isfinite(o.Vertices[i].Map.v)) << what << ", vertex " << i;
  }
}

// One face over a box corner lo, the opposite corner hi and a probe point (vertex 2).
void Probe(CObject3D& o, CVector hi, CVector probe) {
  Build(o, {{0, 0, 0}, hi, probe}, {{0, 1, 2}});
  for (int i = 0; i < 3; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok;
}

// Box (0,0,0)-(2,4,8); the probe sits at x 0.75, y 0.25, z 0.5 of it.
const CVector kHi{2, 4, 8};
const CVector kProbe{1.5f, 1, 4};

TEST(MappingPlanar, BoundsFixedModesPickTheirAxisPair) {
  struct Row {
    int mode;
    float u, v;
    const char* name;
  } rows[] = {
      {0, 0.75f, 0.5f, "mode 0: x, z"},
      {1, 0.25f, 0.5f, "mode 1: y, z"},
      {2, 0.75f, 0.25f, "mode 2: x, y"},
      {3, kOld.u, kOld.v, "mode 3 changes nothing"},
      {-1, kOld.u, kOld.v, "negative mode changes nothing"},
  };
  for (const Row& r : rows) {
    Obj o;
    Probe(o, kHi, kProbe);
    SetAllMaps(o, kOld);
    o.MappingBoundsFixed(r.mode);
    ExpectMap(o, 2, r.u, r.v, r.name);
  }
}

TEST(MappingPlanar, BoundPicksThePairByTheDominantNormalAxis) {
  struct Row {
    CVector n;
    float u, v;
    const char* name;
  } rows[] = {
      {{1, 0, 0}, 0.5f, 0.25f, "x: z, y"},
      {{0, -1, 0}, 0.5f, 0.75f, "y: z, x"},
      {{0, 0, 1}, 0.75f, 0.25f, "z: x, y"},
      {{0.7f, -0.7f, 0}, 0.5f, 0.25f, "x = y tie goes to x"},
      {{0, 0.7f, 0.7f}, 0.5f, 0.75f, "y = z tie goes to y"},
      {{0, 0, 0}, 0.5f, 0.25f, "zero normal goes to x"},
  };
  for (const Row& r : rows) {
    Obj o;
    Probe(o, kHi, kProbe);
    for (int i = 0; i < 3; ++i) o.Vertices[i].Norm = r.n;
    o.PlanarMappingBound();
    ExpectMap(o, 2, r.u, r.v, r.name);
    EXPECT_EQ(o.Vertices[2].tag, 0) << r.name;
  }
}

TEST(MappingPlanar, Bound2DropsTheThinnestAxisAndSplitsByFacing) {
  struct Row {
    CVector hi, normal, probe;
    float u, v;
    const char* name;
  } rows[] = {
      {{4, 2, 1}, {0, 0, 1}, {1, 1, 0.5f}, 0.125f, 0.5f, "z thinnest, facing +z: left half"},
      {{4, 2, 1}, {0, 0, -1}, {1, 1, 0.5f}, 0.625f, 0.5f, "z thinnest, facing -z: right half"},
      {{1, 2, 4}, {1, 0, 0}, {0.5f, 1, 1}, 0.125f, 0.5f, "x thinnest: z, y"},
      {{2, 1, 4}, {0, 1, 0}, {0.5f, 0.5f, 1}, 0.125f, 0.25f, "y thinnest: z, x"},
      {{2, 2, 4}, {1, 0, 0}, {0.5f, 1, 1}, 0.125f, 0.5f, "x = y tie drops x"},
      {{4, 2, 2}, {0, 1, 0}, {1, 0.5f, 0.5f}, 0.125f, 0.25f, "y = z tie drops y"},
      {{2, 2, 2}, {1, 0, 0}, {0.5f, 1, 1.5f}, 0.375f, 0.5f, "all equal drops x"},
      {{0, 0, 4}, {1, 0, 0}, {0, 0, 1}, 0.125f, 0.0f, "no extent on y gives 0"},
  };
  for (const Row& r : rows) {
    Obj o;
    Probe(o, r.hi, r.probe);
    o.Faces[0].Norm = r.normal;
    o.Faces[0].tag2 = 1;
    o.PlanarMappingBound2();
    ExpectMap(o, 2, r.u, r.v, r.name);
    EXPECT_EQ(o.Faces[0].tag2, 0) << r.name << ": selection dropped";
  }
}

TEST(MappingPlanar, BoundXYZProjectsCalcInTheGivenBox) {
  // Calc (1, 0.5, 1) inside the box from the origin to hi.
  struct Row {
    CVector hi;
    bool swapped;
    float u, v;
    const char* name;
  } rows[] = {
      {{1, 2, 4}, false, 0.25f, 0.25f, "x thinnest: z, y"},
      {{4, 2, 1}, false, 0.25f, 0.25f, "z thinnest: x, y"},
      {{4, 1, 2}, false, 0.25f, 0.5f, "y thinnest: x, 1 - z"},
      {{2, 2, 4}, false, 0.5f, 0.25f, "tie: x, z"},
      {{4, 2, 1}, true, 0.75f, 0.75f, "swapped box mirrors"},
      {{0, 0, 4}, false, 0.0f, 0.25f, "no extent on x gives 0"},
  };
  for (const Row& r : rows) {
    Obj o;
    Probe(o, {5, 5, 5}, {9, 9, 9});
    o.Vertices[2].Calc = {1, 0.5f, 1};
    o.Faces[0].tag2 = 3;
    const CVector lo{0, 0, 0};
    if (r.swapped)
      o.PlanarMappingBoundXYZ(r.hi, lo);
    else
      o.PlanarMappingBoundXYZ(lo, r.hi);
    ExpectMap(o, 2, r.u, r.v, r.name);
    EXPECT_EQ(o.Faces[0].tag2, 0) << r.name << ": selection dropped";
  }
}

// Two triangles over a flat quad (vertices 0 ... 3), normal by the winding rule.
void Quad(CObject3D& o, CVector a, CVector b, CVector c, CVector d) {
  Build(o, {a, b, c, d}, {{0, 1, 2}, {0, 2, 3}});
}

TEST(MappingPlanar, GroupFramesOfAFlatQuad) {
  // Frame along the first outline edge 0->1: U = P0 - P1, V = N x U, origin at the
  // corner of the bounding rectangle. The radial forms turn V away from the y axis.
  struct Row {
    void (CObject3D::*op)();
    CVector p[4];
    float map[4][2];
    const char* name;
  } rows[] = {
      {&CObject3D::PlanarMapping, {{0, 0, 2}, {2, 0, 2}, {2, 0, 3}, {0, 0, 3}},
       {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, "floor, plain: v inverted at the end"},
      {&CObject3D::PlanarMappingRadial, {{0, 0, 2}, {2, 0, 2}, {2, 0, 3}, {0, 0, 3}},
       {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, "floor, radial: not inverted"},
      {&CObject3D::PlanarMappingRadial, {{0, 0, -3}, {2, 0, -3}, {2, 0, -2}, {0, 0, -2}},
       {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, "floor behind the axis: V turned round"},
      {&CObject3D::PlanarMappingRadial, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}},
       {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, "wall across the group direction: quarter turn"},
      {&CObject3D::PlanarMappingClose, {{0, 0, 2}, {2, 0, 2}, {2, 0, 3}, {0, 0, 3}},
       {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, "floor, connected: as plain"},
  };
  for (const Row& r : rows) {
    Obj o;
    Quad(o, r.p[0], r.p[1], r.p[2], r.p[3]);
    (o.*r.op)();
    for (int i = 0; i < 4; ++i) ExpectMap(o, i, r.map[i][0], r.map[i][1], r.name);
  }
}

// The Map of the four vertices of one cube side, as a set of rounded pairs.
std::set<std::pair<int, int>> SideCorners(const CObject3D& o, int side) {
  std::set<std::pair<int, int>> s;
  for (int i = 4 * side; i < 4 * side + 4; ++i)
    s.insert({(int)lroundf(o.Vertices[i].Map.u * 1000), (int)lroundf(o.Vertices[i].Map.v * 1000)});
  return s;
}

TEST(MappingPlanar, CubeSidesEachFillTheUnitSquare) {
  const std::set<std::pair<int, int>> unit{{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}};
  Obj plain, close;
  plain.Cube2(2, 3, 4);
  close.Cube2(2, 3, 4);
  SetAllMaps(plain, kOld);
  SetAllMaps(close, kOld);
  plain.PlanarMapping();
  close.PlanarMappingClose();
  for (int s = 0; s < 6; ++s) EXPECT_EQ(SideCorners(plain, s), unit) << "side " << s;
  for (int i = 0; i < plain.nVertices; ++i)
    ExpectMap(close, i, plain.Vertices[i].Map.u, plain.Vertices[i].Map.v, "separate sides: close as plain");
}

TEST(MappingPlanar, ClosedSharedCubeHasNoOutlineAndKeepsItsMapping) {
  Obj o;
  o.Cube(2, 2, 2);
  SetAllMaps(o, kOld);
  o.PlanarMappingClose();
  // Only the closing InvertYMap acts.
  for (int i = 0; i < o.nVertices; ++i) ExpectMap(o, i, kOld.u, 1 - kOld.v, "closed cube");
}

TEST(MappingPlanar, GroupSelectionMapsOnlySelectedFacesAndKeepsTheSelection) {
  Obj o;
  o.Cube2(2, 2, 2);
  SetAllMaps(o, kOld);
  o.Faces[4].tag2 = 5;
  o.Faces[5].tag2 = 5;
  o.PlanarMappingRadial();
  for (int i = 0; i < o.nVertices; ++i) {
    if (i >= 8 && i < 12) continue;  // the selected side
    ExpectMap(o, i, kOld.u, kOld.v, "unselected");
  }
  EXPECT_EQ(SideCorners(o, 2), (std::set<std::pair<int, int>>{{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}}));
  for (int f = 0; f < o.nFaces; ++f) {
    EXPECT_EQ(o.Faces[f].tag2, f == 4 || f == 5 ? 1 : 0) << "face " << f;
    EXPECT_EQ(o.Faces[f].tag, 0) << "face " << f;
  }
}

TEST(MappingPlanar, BoxSelectionUsesTheBoxOfTheSelectedVerticesOnly) {
  // Face 0 spans x 0 ... 1; face 1 reaches x = 10 but is not selected.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {10, 0, 0}, {10, 0, 1}}, {{0, 2, 1}, {1, 2, 4}, {1, 4, 3}});
  SetAllMaps(o, kOld);
  o.Faces[0].tag2 = 1;
  o.MappingBoundsFixed(0);
  ExpectMap(o, 1, 1, 0, "selected corner at the box edge");
  ExpectMap(o, 3, kOld.u, kOld.v, "unselected vertex");
  ExpectMap(o, 4, kOld.u, kOld.v, "unselected vertex");
  EXPECT_EQ(o.Faces[0].tag2, 1);
}

TEST(MappingPlanar, DegenerateGroupsKeepTheirMapping) {
  struct Row {
    std::vector<CVector> p;
    const char* name;
  } rows[] = {
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "collinear triangle"},
      {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, "triangle in one point"},
  };
  for (const Row& r : rows) {
    Obj o;
    Build(o, r.p, {{0, 1, 2}});
    SetAllMaps(o, kOld);
    o.PlanarMappingRadial();
    for (int i = 0; i < 3; ++i) ExpectMap(o, i, kOld.u, kOld.v, r.name);
  }
}

TEST(MappingPlanar, FlatObjectGivesZeroAlongTheMissingAxis) {
  Obj o;
  Quad(o, {0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2});
  o.MappingBoundsFixed(2);  // x, y: no extent in y
  ExpectMap(o, 2, 1, 0, "mode 2 on a floor");
  o.MappingBoundsFixed(0);
  ExpectMap(o, 2, 1, 1, "mode 0 on a floor");
}

// The oriented box of two faces with one corner on each half axis (half sizes
// 3, 2, 1 along x, y, z, no turn): u runs along x, v along y (the second axis
// points further down y than the third). A face outside the selection neither
// shapes the box nor changes its mapping; every tag ends at 0, the selection
// stays.
TEST(MappingPlanar, BoundOrthoProjectsOnTheOrientedBox) {
  struct Row {
    bool extraFace;
    const char* name;
  } rows[] = {{false, "whole object"}, {true, "selected faces only"}};
  const float want[6][2] = {{1, 0.5f}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}};
  for (const Row& r : rows) {
    Obj o;
    std::vector<CVector> p{{3, 0, 0}, {0, 2, 0}, {0, 0, 1}, {-3, 0, 0}, {0, -2, 0}, {0, 0, -1}};
    std::vector<Tri> t{{0, 1, 2}, {3, 4, 5}};
    if (r.extraFace) {
      p.insert(p.end(), {{40, 0, 0}, {40, 9, 0}, {40, 0, 9}});
      t.push_back({6, 7, 8});
    }
    Build(o, p, t);
    SetAllMaps(o, kOld);
    if (r.extraFace) o.Faces[0].tag2 = o.Faces[1].tag2 = 1;
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag = 5;
    o.PlanarMappingBoundOrtho();
    for (int i = 0; i < 6; ++i) ExpectMap(o, i, want[i][0], want[i][1], r.name);
    if (r.extraFace) ExpectMap(o, 7, kOld.u, kOld.v, r.name);
    for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, 0) << r.name;
    for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, 0) << r.name;
    EXPECT_EQ(o.Faces[0].tag2, r.extraFace ? 1 : 0) << r.name;
  }
}

TEST(MappingPlanar, FacesWithCornersOutsideTheArrayAreLeftOut) {
  void (CObject3D::*ops[])() = {&CObject3D::PlanarMappingBound, &CObject3D::PlanarMappingBound2,
                                &CObject3D::PlanarMapping,      &CObject3D::PlanarMappingRadial,
                                &CObject3D::PlanarMappingClose, &CObject3D::PlanarMappingCloseRadial,
                                &CObject3D::PlanarMappingBoundOrtho};
  for (auto op : ops) {
    Obj o;
    Quad(o, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0});
    o.Faces[1].Init(0, 2, 40000);
    o.SetFaces();
    (o.*op)();
    o.MappingBoundsFixed(1);
    o.PlanarMappingBoundXYZ({0, 0, 0}, {1, 1, 1});
    ExpectFinite(o, "bad corner");
  }
}

}  // namespace
