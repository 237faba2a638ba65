// Bounds of mesh objects: the vertex box, centring with key frames, edge and
// radius measures, and the face-across-an-edge searches by position and range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

// Vertices at the points, faces by index triples, keys offset by (k + 1, 0, 0).
void Fill(CObject3D* o, const std::vector<V3>& points, const std::vector<std::vector<int>>& faces, int keys = 0) {
  const int n = (int)points.size();
  o->Init(n, (int)faces.size());
  for (int i = 0; i < n; ++i) o->Vertices[i].Stok.Init(points[i].x, points[i].y, points[i].z);
  for (size_t f = 0; f < faces.size(); ++f) o->Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
  o->SetFaces();
  o->nKeys = keys;
  for (int k = 0; k < keys; ++k) {
    o->Keys[k] = new CShortVertex[n];
    for (int i = 0; i < n; ++i) o->Keys[k][i].Stok = o->Vertices[i].Stok + CVector{(float)(k + 1), 0, 0};
  }
}

// The corners of the unit cube, 12 faces.
void UnitCube(CObject3D* o, int keys = 0) {
  Fill(o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
       {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
        {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}},
       keys);
}

TEST(MeshBounds, EmptyObjectGivesDefinedResults) {
  HeapObj o;
  o->Init(0, 0);
  const float big = 10000000.0f;
  ExpectEq(o->BoundingCenter(), {0, 0, 0}, "box centre");
  EXPECT_EQ(o->Bounding(0), -20000000.0f);
  EXPECT_FLOAT_EQ(o->CalculateVolum(), -8e21f);
  EXPECT_EQ(o->Yup(), 1000000.0f);
  EXPECT_EQ(o->Ydown(), -1000000.0f);
  EXPECT_EQ(o->CalculatePlanarRadius(), 0.0f);
  EXPECT_EQ(o->CalculateAverageFaceLength(), 0.0f);
  EXPECT_FLOAT_EQ(o->CalculateShortestFaceLength(), 3162.2776f);
  EXPECT_EQ(o->CalculateLargestFaceLength(), 0.0f);
  EXPECT_EQ(o->CalculateMinimalRadius(), 16777216.0f);
  // The mean of no vertices is the origin, not 0/0.
  ExpectEq(o->CenterCalc(), {0, 0, 0}, "mean");
  // No box: no size, the inverted box is still stored for callers that test it.
  EXPECT_EQ(o->CalculateOptimalRadius(), 0.0f);
  ExpectEq(o->Mini, {big, big, big}, "Mini");
  ExpectEq(o->Maxi, {-big, -big, -big}, "Maxi");
  ExpectEq(o->BoxCenter, {0, 0, 0}, "BoxCenter");
  using Edit = CVector (*)(CObject3D*);
  const struct {
    Edit edit;
    const char* name;
  } edits[] = {
      {[](CObject3D* p) { return p->Centered(); }, "Centered"},
      {[](CObject3D* p) { return p->CenteredVertical(true); }, "CenteredVertical floor"},
      {[](CObject3D* p) { return p->CenteredVertical(false); }, "CenteredVertical top"},
      {[](CObject3D* p) { return p->BoundingCentered(); }, "BoundingCentered"},
  };
  for (const auto& e : edits) {
    o->Modified = 0;
    ExpectEq(e.edit(o.o), {0, 0, 0}, e.name);
    EXPECT_EQ(o->Modified, 1) << e.name;
  }
}

TEST(MeshBounds, UnitCubeMeasures) {
  HeapObj o;
  UnitCube(o.o);
  ExpectEq(o->BoundingCenter(), {0.5f, 0.5f, 0.5f}, "box centre");
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(o->Bounding(axis), 1.0f) << axis;
  EXPECT_EQ(o->Bounding(3), -1.0f);
  EXPECT_EQ(o->Bounding(-1), -1.0f);
  EXPECT_NEAR(o->CalculateOptimalRadius(), 0.8660254f, 1e-6f);
  ExpectEq(o->BoxCenter, {0.5f, 0.5f, 0.5f}, "BoxCenter");
  ExpectEq(o->Mini, {0, 0, 0}, "Mini");
  ExpectEq(o->Maxi, {1, 1, 1}, "Maxi");
  EXPECT_EQ(o->CalculateVolum(), 1.0f);
  EXPECT_EQ(o->Yup(), 0.0f);
  EXPECT_EQ(o->Ydown(), 1.0f);
  EXPECT_NEAR(o->CalculatePlanarRadius(), std::sqrt(2.0f), 1e-6f);
  EXPECT_EQ(o->CalculateShortestFaceLength(), 1.0f);
  EXPECT_NEAR(o->CalculateLargestFaceLength(), std::sqrt(2.0f), 1e-6f);
  // Each face: two unit sides and one diagonal.
  EXPECT_NEAR(o->CalculateAverageFaceLength(), (2.0f + std::sqrt(2.0f)) / 3.0f, 1e-6f);
  ExpectEq(o->CenterCalc(), {0.5f, 0.5f, 0.5f}, "mean");
}

TEST(MeshBounds, TriangleMeshMeasures) {
  // A 3-4-5 triangle in the plane z = 2 and a 1-1-sqrt2 triangle in the plane x = -0.5.
  HeapObj o;
  Fill(o.o, {{0, 0, 2}, {3, 0, 2}, {0, 4, 2}, {-0.5f, 0, 0}, {-0.5f, 0, 1}, {-0.5f, 1, 0}},
       {{0, 1, 2}, {3, 4, 5}});
  o->Faces[0].InitNorm(0, 0, 1);
  o->Faces[1].InitNorm(-1, 0, 0);
  EXPECT_EQ(o->CalculateShortestFaceLength(), 1.0f);
  EXPECT_EQ(o->CalculateLargestFaceLength(), 5.0f);
  EXPECT_NEAR(o->CalculateAverageFaceLength(), (12.0f + 2.0f + std::sqrt(2.0f)) / 6.0f, 1e-6f);
  EXPECT_EQ(o->CalculateMinimalRadius(), 0.5f);
  EXPECT_NEAR(o->CalculatePlanarRadius(), std::sqrt(13.0f), 1e-6f);
  EXPECT_EQ(o->Yup(), 0.0f);
  EXPECT_EQ(o->Ydown(), 4.0f);
}

TEST(MeshBounds, CappedMeasures) {
  HeapObj o;
  Fill(o.o, {{0, 0, 0}, {5000, 0, 0}, {0, 5000, 0}}, {{0, 1, 2}});
  o->Faces[0].InitNorm(0, 0, 1);
  o->Vertices[0].Stok.z = 3e7f;  // every plane is far from the origin
  o->Vertices[1].Stok.z = 3e7f;
  o->Vertices[2].Stok.z = 3e7f;
  EXPECT_FLOAT_EQ(o->CalculateShortestFaceLength(), 3162.2776f);
  EXPECT_EQ(o->CalculateMinimalRadius(), 16777216.0f);
  HeapObj high;
  Fill(high.o, {{0, 2e6f, 0}, {0, 3e6f, 0}, {1, 2e6f, 0}}, {{0, 1, 2}});
  EXPECT_EQ(high->Yup(), 1000000.0f);
  HeapObj low;
  Fill(low.o, {{0, -2e6f, 0}}, {});
  EXPECT_EQ(low->Ydown(), -1000000.0f);
}

TEST(MeshBounds, CentringMovesVerticesAndKeys) {
  const struct {
    int edit;
    V3 removed;
    const char* name;
  } cases[] = {
      {0, {0.5f, 0.5f, 0.5f}, "BoundingCentered"},
      {1, {0.5f, 0.5f, 0.5f}, "BoundingCenteredCoo"},
      {2, {0.5f, 0.5f, 0.5f}, "Centered"},
      {3, {0.5f, 0.0f, 0.5f}, "CenteredVertical floor"},
      {4, {0.5f, 1.0f, 0.5f}, "CenteredVertical top"},
  };
  for (const auto& c : cases) {
    HeapObj o;
    UnitCube(o.o, 2);
    o->Modified = 0;
    CVector got{};
    switch (c.edit) {
      case 0: got = o->BoundingCentered(); break;
      case 1: o->BoundingCenteredCoo(); got = o->Coo; break;
      case 2: got = o->Centered(); break;
      case 3: got = o->CenteredVertical(true); break;
      case 4: got = o->CenteredVertical(false); break;
    }
    ExpectEq(got, c.removed, c.name);
    EXPECT_EQ(o->Modified, 1) << c.name;
    // Vertex 6 was (1, 1, 1); key k held it at (k + 2, 1, 1).
    ExpectEq(o->Vertices[6].Stok, {1 - c.removed.x, 1 - c.removed.y, 1 - c.removed.z}, c.name);
    ExpectEq(o->Keys[0][6].Stok, {2 - c.removed.x, 1 - c.removed.y, 1 - c.removed.z}, c.name);
    ExpectEq(o->Keys[1][6].Stok, {3 - c.removed.x, 1 - c.removed.y, 1 - c.removed.z}, c.name);
  }
}

TEST(MeshBounds, NotANumberCentreMovesNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  // Infinite extremes make the box centre inf - inf.
  HeapObj o;
  Fill(o.o, {{-inf, 0, 0}, {inf, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 1);
  o->Coo.Init(7, 7, 7);
  ExpectEq(o->BoundingCentered(), {0, 0, 0}, "box centre");
  o->BoundingCenteredCoo();
  ExpectEq(o->Coo, {7, 7, 7}, "position not set to NaN");
  ExpectEq(o->Vertices[2].Stok, {0, 1, 0}, "vertex");
  ExpectEq(o->Keys[0][2].Stok, {1, 1, 0}, "key");
  // A NaN vertex makes the mean NaN.
  o->Vertices[0].Stok.x = std::nanf("");
  ExpectEq(o->Centered(), {0, 0, 0}, "mean");
  ExpectEq(o->CenteredVertical(true), {0, 0, 0}, "vertical");
  ExpectEq(o->Vertices[2].Stok, {0, 1, 0}, "vertex after mean");
}

TEST(MeshBounds, FacesWithBadIndicesAreLeftOut) {
  HeapObj o;
  Fill(o.o, {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, {{0, 1, 2}, {0, 1, 99}, {-1, 0, 1}});
  o->Faces[0].InitNorm(0, 0, 1);
  o->Faces[1].InitNorm(1, 0, 0);
  o->Faces[2].InitNorm(1, 0, 0);
  o->Vertices[0].Stok.z = 2;
  EXPECT_NEAR(o->CalculateAverageFaceLength(), (std::sqrt(13.0f) + 5.0f + std::sqrt(20.0f)) / 3.0f, 1e-5f);
  EXPECT_EQ(o->CalculateMinimalRadius(), 2.0f);
  EXPECT_EQ(o->FaceClose_01(1), -1);
  EXPECT_EQ(o->Face_20QZ(2, 0, 3), -1);
}

// Unwelded: a centre triangle A B C (face 0) and a flap across each of its edges
// (faces 1 to 3), every face with vertices of its own.
void Flaps(CObject3D* o) {
  const V3 A{0, 0, 0}, B{1, 0, 0}, C{0, 1, 0}, P{1, -1, 0}, Q{1, 1, 0}, R{-1, 1, 0};
  Fill(o, {A, B, C, B, A, P, C, B, Q, A, C, R},
       {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}});
}

TEST(MeshBounds, NeighboursByPositionAcrossUnweldedVertices) {
  HeapObj o;
  Flaps(o.o);
  const struct {
    int (CObject3D::*search)(int);
    int face, expected;
    const char* name;
  } cases[] = {
      {&CObject3D::FaceClose_01, 0, 1, "centre edge 01"},
      {&CObject3D::FaceClose_12, 0, 2, "centre edge 12"},
      {&CObject3D::FaceClose_20, 0, 3, "centre edge 20"},
      {&CObject3D::FaceClose_01, 1, 0, "flap back to centre"},
      {&CObject3D::FaceClose_01, 2, 0, "second flap back"},
      {&CObject3D::FaceClose_12, 1, -1, "open edge"},
      {&CObject3D::FaceClose_01, 4, -1, "face out of range"},
      {&CObject3D::FaceClose_01, -1, -1, "negative face"},
  };
  for (const auto& c : cases) EXPECT_EQ((o.o->*c.search)(c.face), c.expected) << c.name;

  const struct {
    int (CObject3D::*search)(int, int, int);
    int face, expected;
    const char* name;
  } ranged[] = {
      {&CObject3D::Face_01QZ, 0, 1, "centre edge 01"},
      {&CObject3D::Face_12QZ, 0, 2, "centre edge 12"},
      {&CObject3D::Face_20QZ, 0, 3, "centre edge 20"},
      {&CObject3D::Face_01QZ, 3, 0, "flap back to centre"},
      {&CObject3D::Face_20QZ, 3, -1, "open edge"},
  };
  for (const auto& c : ranged) EXPECT_EQ((o.o->*c.search)(c.face, 0, 4), c.expected) << c.name;
}

TEST(MeshBounds, TrianglePairAndTolerances) {
  // Two triangles sharing edge (0,0,0)-(1,0,0) with six separate vertices; one
  // shared corner of the second face is nudged along z.
  const struct {
    float nudge;
    int close, ranged;
  } cases[] = {
      {0.0f, 1, 1}, {0.0009f, 1, 1}, {0.0011f, -1, 1}, {0.002f, -1, 1}, {0.004f, -1, -1},
  };
  for (const auto& c : cases) {
    HeapObj o;
    Fill(o.o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, c.nudge}, {0, -1, 0}}, {{0, 1, 2}, {3, 4, 5}});
    EXPECT_EQ(o->FaceClose_01(0), c.close) << c.nudge;
    EXPECT_EQ(o->Face_01QZ(0, 0, 2), c.ranged) << c.nudge;
    CVector a{0, 0, 0}, b{0, 0, c.nudge};
    EXPECT_EQ(ABClose(a, b), c.close == 1) << c.nudge;
  }
}

TEST(MeshBounds, RangeSearchOrderAndBounds) {
  // Face 2 is the centre; faces 0, 1 and 3 all hold its edge 01 reversed.
  HeapObj o;
  Fill(o.o,
       {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 0}, {1, -1, 0},
        {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0.5f, -1, 0}},
       {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}});
  const struct {
    int first, end, expected;
    const char* name;
  } cases[] = {
      {0, 4, 1, "nearest face before first"},
      {2, 4, 3, "first at the face: forwards only"},
      {0, 3, 1, "end at face + 1: backwards only"},
      {2, 3, -1, "both ranges empty"},
      {-5, 100, 1, "range clamped to the faces"},
      {3, 4, 3, "forward scan starts after the face"},
  };
  for (const auto& c : cases) EXPECT_EQ(o->Face_01QZ(2, c.first, c.end), c.expected) << c.name;
  EXPECT_EQ(o->FaceClose_01(2), 0);
  EXPECT_EQ(o->Face_01QZ(4, 0, 4), -1);
}

TEST(MeshBounds, RangeSearchMatchesByIndexFirst) {
  // Welded pair: with the position tolerance at zero only equal indices can match,
  // while the all-faces search (positions only) still finds the face.
  HeapObj o;
  Fill(o.o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{0, 1, 2}, {1, 0, 3}});
  const float saved = SMALLF;
  SMALLF = 0.0f;
  EXPECT_EQ(o->Face_01QZ(0, 0, 2), 1);
  EXPECT_EQ(o->Face_01QZ(1, 0, 2), 0);
  EXPECT_EQ(o->Face_12QZ(0, 0, 2), -1);
  SMALLF = saved;
  EXPECT_EQ(o->FaceClose_01(0), 1);
}

TEST(MeshBounds, FaceNeverMatchesItself) {
  // Edge 01 runs P to Q and edge 12 runs Q to P: the face holds its own edge reversed.
  HeapObj o;
  Fill(o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{0, 1, 2}});
  EXPECT_EQ(o->FaceClose_01(0), -1);
  EXPECT_EQ(o->Face_01QZ(0, 0, 1), -1);
  HeapObj e;
  e->Init(0, 0);
  EXPECT_EQ(e->FaceClose_01(0), -1);
  EXPECT_EQ(e->Face_12QZ(0, 0, 0), -1);
}

}  // namespace
