// Scanned and completed thickness: the push direction, the fixed border, the
// axis-only and border modes, the selection left behind, closed objects, the
// depth that never falls below 0, the smoothing switch and refused input.
#include "modelling/thickness/scanned.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"

namespace scanned_test {

// A grid of side x side quads at y = height(x, z), normals along +y.
void HeightGrid(CObject3D& o, int side, float (*height)(float, float)) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  for (CVector& q : p) q.y = height(q.x, q.z);
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Norm.Init(0, 1, 0);
}

float Flat(float, float) { return 0; }
// Highest in the middle of a 4 x 4 grid, or lowest.
float Dome(float x, float z) { return 4 - (x - 2) * (x - 2) * 0.5f - (z - 2) * (z - 2) * 0.5f; }
float Bowl(float x, float z) { return -Dome(x, z); }

bool OnBorder(const CVector& p, int side) { return p.x == 0 || p.z == 0 || p.x == side || p.z == side; }

}  // namespace scanned_test

using namespace scanned_test;

TEST(ScannedThickness, GridFacingUpIsPushedDownBehindAFixedBorder) {
  for (int mode : {0, 2}) {
    HeapObj o;
    HeightGrid(*o.o, 4, Flat);
    const int nv = o->nVertices, nf = o->nFaces;
    o->Faces[0].tag2 = 1;
    MakeThicknessScan(o.o, 1, mode);
    ASSERT_EQ(o->nVertices, 2 * nv);
    ASSERT_EQ(o->nFaces, 2 * nf);
    EXPECT_EQ(o->Modified, 1);
    for (int k = 0; k < o->nFaces; ++k) EXPECT_EQ(o->Faces[k].tag2, k >= nf ? 1 : 0) << k;
    for (int i = nv; i < o->nVertices; ++i) {
      const CVertex& v = o->Vertices[i];
      if (OnBorder(v.Stok, 4)) {
        EXPECT_EQ(v.Stok.y, 0.0f) << i;
        EXPECT_EQ(v.tag2, 0) << i;
      } else {
        EXPECT_LT(v.Stok.y, 0.0f) << i;
        EXPECT_EQ(v.tag2, 1) << i;
      }
    }
  }
}

TEST(ScannedThickness, AxisOnlyModeStepsByTheAxisDifferenceOnly) {
  // Across the axis every ring's step is the first offset's size: the inner ring
  // ends at offset x (1 + 0.8), the centre, one ring later, at offset x (1 + 0.72).
  HeapObj o;
  HeightGrid(*o.o, 4, Flat);
  const int nv = o->nVertices;
  MakeThicknessScan(o.o, 1, 1);
  const float centre = o->Vertices[nv + 12].Stok.y;
  EXPECT_LT(centre, 0.0f);
  for (int i = nv; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    if (OnBorder(v.Stok, 4) || i == nv + 12) continue;
    EXPECT_NEAR(v.Stok.y / centre, 1.8f / 1.72f, 1e-5f) << i;
  }
}

TEST(ScannedThickness, MoveLevelStepsByMode) {
  // Vertex 0 marked as its own origin; partners 1 (distance 1) and 2 (distance 2).
  struct Case {
    int mode, axis;
    float move1, move2;
  } cases[] = {{0, 1, 1.0f, 2.0f}, {2, 1, 1.0f, 1.6f}, {1, 0, 1.0f, 0.0f}, {3, 0, 0.8f, 0.0f}, {1, 5, 0, 0}};
  for (const Case& c : cases) {
    HeapObj o;
    Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}, {{0, 2, 1}});
    o->Vertices[0].tag = 1;
    EXPECT_EQ(MoveLevel(o.o, c.axis, 1.0f, c.mode), 1) << c.mode;
    const float base1[3] = {1, 0, 0}, base2[3] = {0, 0, 2};
    const float* got1 = &o->Vertices[1].Stok.x;
    const float* got2 = &o->Vertices[2].Stok.x;
    for (int a = 0; a < 3; ++a) {
      EXPECT_FLOAT_EQ(got1[a], base1[a] + (a == c.axis ? c.move1 : 0)) << c.mode << " " << a;
      EXPECT_FLOAT_EQ(got2[a], base2[a] + (a == c.axis ? c.move2 : 0)) << c.mode << " " << a;
    }
    EXPECT_EQ(o->Vertices[0].Stok.x, 0.0f);
  }
}

TEST(ScannedThickness, MarksAndRingsFollowPositions) {
  // Two triangles sharing an edge by position only (split copies).
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {3, 4, 5}});
  o->SetF012();
  SelectEdges(o.o);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o->Vertices[i].tag, i + 1);
  SelectEdgesOne(o.o);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o->Vertices[i].tag, 1);
  for (int i = 0; i < 6; ++i) o->Vertices[i].tag = 0;
  o->Vertices[0].tag = 7;
  SelectClose(o.o);
  EXPECT_EQ(o->Vertices[1].tag, 7);
  EXPECT_EQ(o->Vertices[2].tag, 7);
  EXPECT_EQ(o->Vertices[5].tag, 0);
  SelectClose(o.o);  // 1 and 2 touch the second face through 3 and 4
  EXPECT_EQ(o->Vertices[5].tag, 7);
  SelectInvert(o.o);
  EXPECT_EQ(o->Vertices[0].tag, -6);
  o->Vertices[0].tag = 0;
  MoveSelected(o.o, 2, 1.0f);
  EXPECT_EQ(o->Vertices[0].Stok.z, 0.0f);
  EXPECT_EQ(o->Vertices[1].Stok.z, 1.0f);
  MoveSelected(o.o, 3, 1.0f);
  EXPECT_EQ(o->Vertices[1].Stok.z, 1.0f);
}

TEST(ScannedThickness, ClosedObjectSkipsTheFirstOffset) {
  HeapObj o;
  BuildCubeOutward(*o.o, 0, 2);
  o->CalculateNormals(-1);
  MakeThicknessScan(o.o, 1, 0);
  ASSERT_EQ(o->nVertices, 16);
  for (int i = 0; i < 8; ++i) {
    const CVector d = o->Vertices[8 + i].Stok - o->Vertices[i].Stok;
    EXPECT_EQ(d.Norme2(), 0.0f) << i;
  }
}

TEST(ScannedThickness, RefusedInputChangesNothing) {
  MakeThicknessScan(nullptr, 1, 0);
  MakeThicknessScanLess(nullptr, 1);
  EXPECT_EQ(CompleteThickness(nullptr, 1), 0);
  EXPECT_EQ(MoveLevel(nullptr, 1, 1, 0), 0);
  EXPECT_EQ(SelectCloseTag(nullptr, 1), 0);
  HeapObj o;
  HeightGrid(*o.o, 2, Flat);
  o->Faces[3].v1 = 99;
  const int nv = o->nVertices, nf = o->nFaces;
  MakeThicknessScan(o.o, 1, 0);
  MakeThicknessScanLess(o.o, 1);
  EXPECT_EQ(CompleteThickness(o.o, 1), 0);
  EXPECT_EQ(o->nVertices, nv);
  EXPECT_EQ(o->nFaces, nf);
}

TEST(CompletedThickness, LevelsRunFromTheBorder) {
  HeapObj o;
  HeightGrid(*o.o, 4, Flat);
  o->SetF012();
  SelectEdgesOne(o.o);
  EXPECT_EQ(SelectCloseTag(o.o, 1), 8);  // the ring of 3 x 3 inner vertices but the centre
  EXPECT_EQ(SelectCloseTag(o.o, 2), 1);
  EXPECT_EQ(SelectCloseTag(o.o, 3), 0);
  EXPECT_EQ(o->Vertices[12].tag, 3);
}

TEST(CompletedThickness, DepthFollowsTheSurfaceAndNeverFallsBelowZero) {
  struct Case {
    float (*height)(float, float);
    bool deeper;
  } cases[] = {{Dome, true}, {Bowl, false}, {Flat, false}};
  for (const Case& c : cases) {
    HeapObj o;
    HeightGrid(*o.o, 4, c.height);
    const int nv = o->nVertices;
    MakeThicknessScanLess(o.o, 1);
    ASSERT_EQ(o->nVertices, 2 * nv);
    bool moved = false;
    for (int i = 0; i < nv; ++i) {
      const CVector src = o->Vertices[i].Stok, copy = o->Vertices[nv + i].Stok;
      EXPECT_EQ(copy.x, src.x);
      EXPECT_EQ(copy.z, src.z);
      EXPECT_LE(copy.y, src.y) << i;  // pushed towards -y only
      if (OnBorder(src, 4)) {
        EXPECT_EQ(copy.y, src.y) << i;
      }
      if (copy.y < src.y) moved = true;
    }
    EXPECT_EQ(moved, c.deeper);
  }
}

TEST(CompletedThickness, SmoothsOnlyWhenAsked) {
  HeapObj plain, dialog, shift, keyword;
  for (CObject3D* o : {plain.o, dialog.o, shift.o, keyword.o}) {
    HeightGrid(*o, 4, Dome);
    strcpy(o->Name, "SCAN");
    o->Coo.Init(3, 4, 5);
  }
  ASSERT_EQ(CompleteThickness(plain.o, 1, false), 1);
  ASSERT_EQ(CompleteThicknessDlg(dialog.o, 1, false), 1);
  EXPECT_EQ(ModellingProgressValue, 1.0f);
  ASSERT_EQ(CompleteThicknessDlg(shift.o, 1, true), 1);
  ASSERT_EQ(CompleteThickness(keyword.o, 1), 1);
  EXPECT_EQ(plain->nFaces, 64);
  EXPECT_EQ(dialog->nFaces, plain->nFaces);
  EXPECT_EQ(dialog->nVertices, plain->nVertices);
  EXPECT_GT(shift->nFaces, plain->nFaces);
  EXPECT_EQ(keyword->nFaces, shift->nFaces);
  EXPECT_STREQ(plain->Name, "SCAN");
  EXPECT_EQ(plain->Coo.z, 5.0f);
  EXPECT_EQ(plain->Modified, 1);
  ExpectFacesWellFormed(*plain.o, 1);
}

TEST(CompletedThickness, WeldLeavingNothingKeepsTheObject) {
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {0.000001f, 0, 0}, {0, 0, 0.000001f}}, {{0, 2, 1}});
  EXPECT_EQ(CompleteThickness(o.o, 1), 0);
  EXPECT_EQ(o->nFaces, 1);
  EXPECT_EQ(o->nVertices, 3);
}
