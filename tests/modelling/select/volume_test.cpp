// Volume selections against a cube, and the viewing pyramid of an object.
#include "modelling/select/volume.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "tests/support/mesh_helpers.h"

namespace volume_test {

// A flat grid at y = 0.2 from -1.9 to 1.6 in x and z (steps of 0.5): inside
// the cube [-1, 1] for corners from -0.9 to 0.6, across its sides between
// -1.4 and -0.9 or 0.6 and 1.1, outside beyond.
void Sheet(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(7, p, t, 0.5f);
  for (CVector& q : p) q = CVector{q.x - 1.9f, 0.2f, q.z - 1.9f};
  Build(o, p, t);
}

bool In(const CVector& p) { return fabsf(p.x) < 1 && fabsf(p.y) < 1 && fabsf(p.z) < 1; }

// Corners of face f inside the cube.
int CornersInside(const CObject3D& o, const CFace& f) {
  return In(o.Vertices[f.v0].Stok) + In(o.Vertices[f.v1].Stok) + In(o.Vertices[f.v2].Stok);
}

}  // namespace volume_test

using namespace volume_test;

TEST(VolumeSelect, FacesAcrossTheSurfaceAreSelectedByNeitherCommand) {
  struct Case {
    const char* name;
    bool inverted;  // the cube wound inwards, with the sign -1
    int exterior;
  };
  const Case cases[] = {{"interior", false, 0}, {"exterior", false, 1}, {"interior turned", true, 0},
                        {"exterior turned", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj cube, sheet;
    BuildCubeOutward(cube, -1, 1);
    if (c.inverted) cube.InverseOrientation();
    Sheet(sheet);
    // A face across the surface selected before stays selected.
    int across = -1;
    for (int i = 0; i < sheet.nFaces && across < 0; ++i) {
      const int k = CornersInside(sheet, sheet.Faces[i]);
      if (k == 1 || k == 2) across = i;
    }
    ASSERT_GE(across, 0);
    sheet.Faces[across].tag2 = 1;
    SelectFacesVolum(&sheet, &cube, c.inverted ? -1 : 1, c.exterior);
    int selected = 0;
    for (int i = 0; i < sheet.nFaces; ++i) {
      const int k = CornersInside(sheet, sheet.Faces[i]);
      const bool expected = i == across || (c.exterior ? k == 0 : k == 3);
      EXPECT_EQ(sheet.Faces[i].tag2 != 0, expected) << i;
      selected += sheet.Faces[i].tag2 != 0;
    }
    EXPECT_GT(selected, 1);
    // A second run adds nothing.
    SelectFacesVolum(&sheet, &cube, c.inverted ? -1 : 1, c.exterior);
    int again = 0;
    for (int i = 0; i < sheet.nFaces; ++i) again += sheet.Faces[i].tag2 != 0;
    EXPECT_EQ(again, selected);
  }
}

TEST(VolumeSelect, VerticesInsideOrOutsideKeepTheMarksBefore) {
  for (int exterior : {0, 1}) {
    SCOPED_TRACE(exterior);
    Obj cube, sheet;
    BuildCubeOutward(cube, -1, 1);
    Sheet(sheet);
    // Marks set before: one inside, one outside, one of a value past 1.
    sheet.Vertices[0].tag2 = 3;
    sheet.Vertices[20].tag2 = 1;
    SelectVerticesVolum(&sheet, &cube, 1, exterior);
    for (int i = 0; i < sheet.nVertices; ++i) {
      const int expected = i == 0 ? 3 : i == 20 || In(sheet.Vertices[i].Stok) != (exterior != 0) ? 1 : 0;
      EXPECT_EQ(sheet.Vertices[i].tag2, expected) << i;
    }
  }
}

TEST(VolumeSelect, MissingObjectsChangeNothing) {
  Obj sheet, empty;
  Sheet(sheet);
  SelectFacesVolum(&sheet, nullptr, 1, 0);
  SelectFacesVolum(nullptr, &sheet, 1, 0);
  SelectVerticesVolum(&sheet, &empty, 1, 1);
  SelectFacesVolum(&sheet, &empty, 1, 1);
  for (int i = 0; i < sheet.nFaces; ++i) EXPECT_EQ(sheet.Faces[i].tag2, 0);
  for (int i = 0; i < sheet.nVertices; ++i) EXPECT_EQ(sheet.Vertices[i].tag2, 0);
}

TEST(Frustum, APyramidAboveASquareAcceptsFacesCrossingASide) {
  // A square of side 2 at y = 0 facing +y: the eye above its centre.
  Obj square;
  Build(square, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {{0, 2, 1}, {0, 3, 2}});
  for (int i = 0; i < 4; ++i) square.Vertices[i].Norm = CVector{0, 1, 0};
  CVector P[5];
  FrustumOfInterest(&square, P, 1.0f);
  const float R = sqrtf(2.0f);
  EXPECT_NEAR(P[0].x, 0, 1e-5);
  EXPECT_NEAR(P[0].y, R, 1e-5);
  EXPECT_NEAR(P[0].z, 0, 1e-5);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NEAR(P[k].y, -0.3f * R, 1e-4) << k;
    EXPECT_NEAR(fabsf(P[k].x), 1, 1e-4) << k;
    EXPECT_NEAR(fabsf(P[k].z), 1, 1e-4) << k;
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(square.Vertices[i].tag, 1);
  // Faces by their corners: the square's own, one crossing a side plane, one
  // wholly beyond a side, one behind the eye but within the sides.
  struct Case {
    const char* name;
    CVector a, b, c;
    bool inside;
  };
  const Case cases[] = {
      {"own", {-1, 0, -1}, {1, 0, 1}, {1, 0, -1}, true},
      {"crossing", {0, 0, 0}, {5, 0, 0}, {5, 0, 1}, true},
      {"beyond", {5, 0, 0}, {6, 0, 0}, {6, 0, 1}, false},
      {"beyond -z", {0, 0, -5}, {1, 0, -6}, {0, 0, -6}, false},
      {"above the eye", {0, 10, 0}, {0.5f, 10, 0}, {0, 10, 0.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj f;
    Build(f, {c.a, c.b, c.c}, {{0, 1, 2}});
    f.Calculate();
    EXPECT_EQ(InsideFrustum(&f.Faces[0], P), c.inside);
  }
  EXPECT_FALSE(InsideFrustum(nullptr, P));
  // Tags against the square's pyramid.
  Obj probe;
  Build(probe, {{0, 0, 0}, {5, 0, 0}, {5, 0, 1}, {6, 0, 0}, {6, 0, 1}}, {{0, 1, 2}, {1, 3, 4}, {0, 2, 1}});
  probe.Faces[2].v1 = 9;  // a corner outside the vertex array
  TagFacesObjectInside(&probe, &square);
  EXPECT_EQ(probe.Faces[0].tag, 1);
  EXPECT_EQ(probe.Faces[1].tag, 0);
  EXPECT_EQ(probe.Faces[2].tag, 0);
}

TEST(Frustum, AnObjectWithoutFacesPutsEveryPointAtItsPosition) {
  Obj points;
  Build(points, {{1, 2, 3}, {4, 5, 6}}, {});
  points.Coo = CVector{7, 8, 9};
  CVector P[5];
  FrustumOfInterest(&points, P, 2.0f);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(P[k].x, 7) << k;
    EXPECT_EQ(P[k].y, 8) << k;
    EXPECT_EQ(P[k].z, 9) << k;
  }
  for (int i = 0; i < 2; ++i) EXPECT_EQ(points.Vertices[i].tag, 0);
}
