// Tests of the mapping edits: quarter turns in the unit square and within the
// scope's bounds, free rotation, local mirrors, scaling and the selection scope.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh_helpers.h"

namespace {

constexpr float kTol = 1e-5f;

// Two triangles over vertices 0 ... 3 with the given mappings; a fifth vertex,
// used by no face, is out of every scope.
void Mapped(CObject3D& o, const std::vector<CVector2>& maps) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}, {0, 2, 3}});
  for (size_t i = 0; i < maps.size(); ++i) o.Vertices[i].Map = maps[i];
}

const std::vector<CVector2> kMaps{{{0.2f}, {0.1f}}, {{0.6f}, {0.1f}}, {{0.3f}, {0.25f}}, {{0.2f}, {0.3f}}, {{7}, {9}}};

void ExpectMaps(const CObject3D& o, const std::vector<CVector2>& m, const char* what) {
  for (size_t i = 0; i < m.size(); ++i) {
    EXPECT_NEAR(o.Vertices[i].Map.u, m[i].u, kTol) << what << ", vertex " << i;
    EXPECT_NEAR(o.Vertices[i].Map.v, m[i].v, kTol) << what << ", vertex " << i;
  }
}

TEST(MappingEdit, SingleEditsOnAKnownPoint) {
  // Vertex 2 at (0.3, 0.25) inside bounds u 0.2 ... 0.6, v 0.1 ... 0.3 (a = 0.25, b = 0.75).
  struct Row {
    void (*edit)(CObject3D&);
    float u, v;
    float loneU;  // u of the vertex of no face afterwards
    const char* name;
  } rows[] = {
      {[](CObject3D& o) { o.RotateLeftMap(); }, 0.25f, 0.7f, 7, "left: (v, 1 - u)"},
      {[](CObject3D& o) { o.RotateRightMap(); }, 0.75f, 0.3f, 7, "right: (1 - v, u)"},
      {[](CObject3D& o) { o.RotateLeftMapL(); }, 0.5f, 0.25f, 7, "local left: (b, 1 - a) in the bounds"},
      {[](CObject3D& o) { o.RotateRightMapL(); }, 0.3f, 0.15f, 7, "local right: (1 - b, a) in the bounds"},
      {[](CObject3D& o) { o.InvertXMapL(); }, 0.3f, 0.25f, 7, "local mirror x: 0.6 - u"},
      {[](CObject3D& o) { o.InvertYMapL(); }, 0.3f, 0.05f, 7, "local mirror y: 0.3 - v"},
      {[](CObject3D& o) { o.MappingScale(2, 0.5f); }, 0.6f, 0.125f, 7, "scale"},
      {[](CObject3D& o) { o.ScaleMappingCoordinate(2, 4); }, 0.6f, 1.0f, 14, "scale every vertex"},
  };
  for (const Row& r : rows) {
    Obj o;
    Mapped(o, kMaps);
    r.edit(o);
    EXPECT_NEAR(o.Vertices[2].Map.u, r.u, kTol) << r.name;
    EXPECT_NEAR(o.Vertices[2].Map.v, r.v, kTol) << r.name;
    EXPECT_NEAR(o.Vertices[4].Map.u, r.loneU, kTol) << r.name << ": vertex of no face";
  }
}

TEST(MappingEdit, TurnsComeBackToTheirStart) {
  struct Row {
    void (*edit)(CObject3D&);
    int times;
    const char* name;
  } rows[] = {
      {[](CObject3D& o) { o.RotateLeftMap(); }, 4, "left four times"},
      {[](CObject3D& o) {
         o.RotateLeftMap();
         o.RotateRightMap();
       },
       1, "left then right"},
      {[](CObject3D& o) { o.RotateLeftMapL(); }, 4, "local left four times, non-square bounds"},
      {[](CObject3D& o) {
         o.RotateLeftMapL();
         o.RotateRightMapL();
       },
       1, "local left then right"},
  };
  for (const Row& r : rows) {
    Obj o;
    Mapped(o, kMaps);
    for (int i = 0; i < r.times; ++i) r.edit(o);
    ExpectMaps(o, kMaps, r.name);
  }
}

TEST(MappingEdit, RotateBy45TakesUnitCornersToEdgeMidpoints) {
  Obj o;
  Mapped(o, {{{0}, {0}}, {{1}, {0}}, {{1}, {1}}, {{0}, {1}}});
  o.RotateMapL(45);
  ExpectMaps(o, {{{0}, {0.5f}}, {{0.5f}, {0}}, {{1}, {0.5f}}, {{0.5f}, {1}}}, "45 degrees");
}

TEST(MappingEdit, LocalMirrorMovesTheLargestValueToZero) {
  Obj o;
  Mapped(o, {{{0.2f}, {0}}, {{0.5f}, {0}}, {{0.3f}, {0}}, {{0.4f}, {0}}});
  o.InvertXMapL();
  ExpectMaps(o, {{{0.3f}, {0}}, {{0}, {0}}, {{0.2f}, {0}}, {{0.1f}, {0}}}, "span 0.2 ... 0.5");
}

TEST(MappingEdit, BoundsWithoutWidthOrHeightAreLeftAsTheyAre) {
  const std::vector<CVector2> line{{{0.4f}, {0.1f}}, {{0.4f}, {0.5f}}, {{0.4f}, {0.2f}}, {{0.4f}, {0.9f}}};
  void (CObject3D::*turns[])() = {&CObject3D::RotateLeftMapL, &CObject3D::RotateRightMapL};
  for (auto t : turns) {
    Obj o;
    Mapped(o, line);
    (o.*t)();
    ExpectMaps(o, line, "all u equal");
  }
  Obj o;
  Mapped(o, line);
  o.RotateMapL(45);
  ExpectMaps(o, line, "free rotation, all u equal");
}

TEST(MappingEdit, SelectionLimitsTheScopeToItsVertices) {
  Obj o;
  Mapped(o, kMaps);
  o.Faces[1].tag2 = 1;  // vertices 0, 2, 3; vertex 1 only in face 0
  o.MappingScale(10, 10);
  EXPECT_NEAR(o.Vertices[1].Map.u, 0.6f, kTol) << "unselected";
  EXPECT_NEAR(o.Vertices[0].Map.u, 2.0f, kTol) << "shared with the unselected face";
  EXPECT_NEAR(o.Vertices[3].Map.v, 3.0f, kTol);
  // The local bounds are those of the scope: u 0.2 ... 0.3.
  Obj p;
  Mapped(p, kMaps);
  p.Faces[1].tag2 = 1;
  p.InvertXMapL();
  EXPECT_NEAR(p.Vertices[2].Map.u, 0.0f, kTol);
  EXPECT_NEAR(p.Vertices[0].Map.u, 0.1f, kTol);
  EXPECT_NEAR(p.Vertices[1].Map.u, 0.6f, kTol);
}

TEST(MappingEdit, FacesWithCornersOutsideTheArrayAreLeftOut) {
  Obj o;
  Mapped(o, kMaps);
  o.Faces[0].v1 = 99;
  o.RotateLeftMapL();
  o.RotateMapL(30);
  o.InvertYMapL();
  EXPECT_NEAR(o.Vertices[1].Map.u, 0.6f, kTol) << "reached only through the bad face";
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(o.Vertices[i].Map.u) && std::isfinite(o.Vertices[i].Map.v));
}

}  // namespace
