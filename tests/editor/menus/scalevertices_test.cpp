// The stretch of the selected vertices along an axis about their mean, with the
// factor (R + amount) / R of the object's radius R.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "editor/textcommands/textcommands.h"
#include "foundation/hostwindows.h"
#include "mesh_helpers.h"

namespace {

const char* const NAN_MESSAGE = "Nan found in vertices, can not proceed. Clean the mesh.";

struct Tagged {
  int index;
  float x, y, z;  // expected position
};

// Expected positions computed with numpy in double precision:
//   f = (amount + R) / R, p' = p + a ((p - c) . a) (f - 1), c the mean of the
//   tagged positions. Cube [-0.5, 0.5]^3: R = sqrt(0.75); cube [0, 2]^3 with
//   vertices 1, 2, 3 tagged (index x + 2y + 4z): R = sqrt(12), c = (4/3, 4/3, 0).
struct Case {
  const char* name;
  float lo, hi;
  int tags[8];
  int ntags;
  CVector axis;
  float amount;
  float radius;
  Tagged moved[8];
  int nmoved;
};

const float D = 0.70710678f;  // 1 / sqrt(2)

const Case CASES[] = {
    {"whole cube along y",
     -0.5f, 0.5f, {0, 1, 2, 3, 4, 5, 6, 7}, 8, {0, 1, 0}, 0.2f, 0.8660254f,
     {{0, -0.5f, -0.61547005f, -0.5f}, {2, -0.5f, 0.61547005f, -0.5f}, {7, 0.5f, 0.61547005f, 0.5f}}, 3},
    {"three corners along x",
     0, 2, {1, 2, 3}, 3, {1, 0, 0}, 1, 3.4641016f,
     {{1, 2.19245009f, 0, 0}, {2, -0.38490018f, 2, 0}, {3, 2.19245009f, 2, 0}}, 3},
    {"three corners along the diagonal",
     0, 2, {1, 2, 3}, 3, {D, D, 0}, 0.5f, 3.4641016f,
     {{1, 1.95188748f, -0.04811252f, 0}, {2, -0.04811252f, 1.95188748f, 0}, {3, 2.09622504f, 2.09622504f, 0}}, 3},
    {"a shrink along z keeps the mean",
     -0.5f, 0.5f, {4, 5, 6, 7}, 4, {0, 0, 1}, -0.3f, 0.8660254f,
     {{4, -0.5f, -0.5f, 0.5f}, {7, 0.5f, 0.5f, 0.5f}}, 2},  // offsets along z are all 0
};

TEST(ScaleVertices, KnownAnswers) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    Obj o;
    BuildCubeOutward(o, c.lo, c.hi);
    CVector before[8];
    for (int i = 0; i < 8; i++) {
      before[i] = o.Vertices[i].Stok;
      o.Vertices[i].tag = 0;
    }
    for (int t = 0; t < c.ntags; t++) o.Vertices[c.tags[t]].tag = 1;
    o.Modified = 0;
    o.Radius = -1;
    script_ScaleVertices(&o, c.axis, c.amount);
    EXPECT_NEAR(o.Radius, c.radius, 1e-6);
    EXPECT_EQ(o.Modified, 1);
    for (int m = 0; m < c.nmoved; m++) {
      const CVector& p = o.Vertices[c.moved[m].index].Stok;
      EXPECT_NEAR(p.x, c.moved[m].x, 1e-5) << c.moved[m].index;
      EXPECT_NEAR(p.y, c.moved[m].y, 1e-5) << c.moved[m].index;
      EXPECT_NEAR(p.z, c.moved[m].z, 1e-5) << c.moved[m].index;
    }
    for (int i = 0; i < 8; i++)
      if (!o.Vertices[i].tag) {
        EXPECT_EQ(o.Vertices[i].Stok.x, before[i].x) << "untagged " << i;
        EXPECT_EQ(o.Vertices[i].Stok.y, before[i].y) << "untagged " << i;
        EXPECT_EQ(o.Vertices[i].Stok.z, before[i].z) << "untagged " << i;
      }
  }
}

// The normals follow the new shape: stretching a cube along y leaves every
// corner's normal of unit length, pointing away from the centre.
TEST(ScaleVertices, NormalsAreRecomputed) {
  Obj o;
  BuildCubeOutward(o, -0.5f, 0.5f);
  for (int i = 0; i < 8; i++) {
    o.Vertices[i].tag = 1;
    o.Vertices[i].Norm.Init(0, 0, 0);
  }
  script_ScaleVertices(&o, CVector{0, 1, 0}, 0.2f);
  for (int i = 0; i < 8; i++) {
    const CVector n = o.Vertices[i].Norm, p = o.Vertices[i].Stok;
    EXPECT_NEAR(sqrtf(n.dot(n)), 1, 1e-5) << i;
    EXPECT_GT(n.dot(p), 0) << i;
  }
}

TEST(ScaleVertices, ASelectedVertexThatIsNotANumberStopsEverything) {
  for (float bad : {NAN, INFINITY}) {
    Obj o;
    BuildCubeOutward(o, -0.5f, 0.5f);
    for (int i = 0; i < 8; i++) o.Vertices[i].tag = 1;
    o.Vertices[3].Stok.y = bad;
    const CVector n0 = o.Vertices[0].Norm;
    o.Modified = 0;
    POK_INFO_Text[0] = 0;
    script_ScaleVertices(&o, CVector{1, 0, 0}, 1);
    EXPECT_STREQ(POK_INFO_Text, NAN_MESSAGE);
    EXPECT_EQ(o.Modified, 0);
    EXPECT_EQ(o.Vertices[0].Stok.x, -0.5f);
    EXPECT_EQ(o.Vertices[0].Norm.x, n0.x);
  }
}

TEST(ScaleVertices, NothingSelectedOnlyRecomputesTheNormals) {
  Obj o;
  BuildCubeOutward(o, -0.5f, 0.5f);
  for (int i = 0; i < 8; i++) {
    o.Vertices[i].tag = 0;
    o.Vertices[i].Norm.Init(0, 0, 0);
  }
  POK_INFO_Text[0] = 0;
  script_ScaleVertices(&o, CVector{1, 0, 0}, 1);
  EXPECT_STREQ(POK_INFO_Text, "");
  EXPECT_EQ(o.Modified, 1);
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(fabsf(o.Vertices[i].Stok.x), 0.5f) << i;
    EXPECT_NEAR(o.Vertices[i].Norm.dot(o.Vertices[i].Norm), 1, 1e-5) << i;
  }
}

// All vertices at the origin: R is 0 and nothing is stretched, instead of a
// division by zero that would put NaN into every vertex.
TEST(ScaleVertices, AnObjectOfRadiusZeroIsNotStretched) {
  Obj o;
  BuildCubeOutward(o, 0, 0);
  for (int i = 0; i < 8; i++) o.Vertices[i].tag = 1;
  script_ScaleVertices(&o, CVector{0, 1, 0}, 2);
  EXPECT_EQ(o.Radius, 0);
  for (int i = 0; i < 8; i++) EXPECT_EQ(o.Vertices[i].Stok.y, 0) << i;
}

TEST(ScaleVertices, NoObjectOrNoVerticesIsNothing) {
  script_ScaleVertices(nullptr, CVector{1, 0, 0}, 1);
  Obj empty;
  empty.Init(0, 0);
  script_ScaleVertices(&empty, CVector{1, 0, 0}, 1);
  EXPECT_EQ(empty.nVertices, 0);
}

TEST(TextCommands, EveryLineAnswersZeroForNow) {
  for (const char* line : {"ADD CUBE 4.000 4.000 4.000", "UNDO", "", "SELECTED 12"})
    EXPECT_EQ(script_command(line, nullptr), 0) << line;
  EXPECT_EQ(script_command(nullptr, nullptr), 0);
}

}  // namespace
