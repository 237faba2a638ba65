// Bump displacement: the texel a mapping reads, the reach of a full grey, the
// passes, kept borders, the sign for world objects and the faces left alone.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "world/scene/bump.h"

namespace {

// Bump slot s: a w x h map of the given grey per column.
void BumpSlot(int s, int w, int h, int (*grey)(int x)) {
  TextureSlot& b = Scene.BumpMaps[s];
  free(b.Pixels);
  b = TextureSlot{};
  b.Present = 1;
  b.Width = w, b.Height = h;
  b.Pixels = (unsigned char*)malloc((size_t)w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Pixels[y * w + x] = (unsigned char)grey(x);
}
void FreeBumpSlot(int s) {
  free(Scene.BumpMaps[s].Pixels);
  Scene.BumpMaps[s] = TextureSlot{};
}

// A flat triangle in y = 0 seen from +y (normals (0, 1, 0) or so), on slot s,
// its corners mapped at u0, u1, u2.
CObject3D* Triangle(int s, float u0, float u1, float u2) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(0, 0, 1);
  o->Vertices[2].Stok.Init(1, 0, 0);
  const float u[3] = {u0, u1, u2};
  for (int i = 0; i < 3; ++i) o->Vertices[i].Map.Init(u[i], 0);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].nT = (short)s;
  o->Faces[0].tag = 1;
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

class BumpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int s = 0; s < 4; ++s) FreeBumpSlot(s);
  }
};

// On a 64-texel map u = 1.25 reads column 16, u = -0.02 (trunc -1) column 63,
// u = -0.01 (trunc 0) column 0: each column's grey is its number.
TEST_F(BumpTest, MappingWrapsAfterTruncation) {
  BumpSlot(1, 64, 1, [](int x) { return x; });
  CObject3D* o = Triangle(1, 1.25f, -0.02f, -0.01f);
  const float r = o->CalculateRadius();
  CObject3D* b = TextureBump(1, -1, o, 0);
  ASSERT_NE(b, nullptr);
  const int columns[3] = {16, 63, 0};
  for (int i = 0; i < 3; ++i) {
    const CVector d = b->Vertices[i].Stok - o->Vertices[i].Stok;
    EXPECT_NEAR(d.Norme(), 0.2f * r * columns[i] / 255.0f, 1e-6f) << i;
  }
  DeleteObject(b);
  DeleteObject(o);
}

TEST_F(BumpTest, FullGreyMovesAFifthOfTheRadiusAlongTheNormal) {
  BumpSlot(2, 4, 4, [](int) { return 255; });
  CObject3D* o = Triangle(2, 0.1f, 0.5f, 0.9f);
  const float r = o->CalculateRadius();
  const CVector n = o->Vertices[0].Norm;
  // Scale 100 in the added table (and a world object of kind 0): -1; a world
  // object of another kind the other way.
  for (const bool plain : {false, true}) {
    o->Status = plain ? 1 : 0;
    CObject3D* b = TextureBumpObject(o, true, 1, 100, 0, false);
    ASSERT_NE(b, nullptr);
    const CVector d = b->Vertices[0].Stok - o->Vertices[0].Stok;
    const float along = d.x * n.x + d.y * n.y + d.z * n.z;
    EXPECT_NEAR(along, (plain ? -0.2f : 0.2f) * r, 1e-5f) << plain;
    EXPECT_EQ(b->nVertices, 3);  // one pass: nothing subdivided
    DeleteObject(b);
  }
  // Passes 2: the tagged faces split once.
  CObject3D* b = TextureBump(2, -1, o, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->nFaces, 4);
  DeleteObject(b);
  // An empty slot, or one without pixels, moves nothing.
  FreeBumpSlot(2);
  b = TextureBump(1, -1, o, 0);
  EXPECT_EQ(b->Vertices[0].Stok.y, o->Vertices[0].Stok.y);
  DeleteObject(b);
  DeleteObject(o);
}

// A grid of 4 x 4 cells: with borders kept its rim stays exactly in place and
// the inside moves; an untagged face's own vertices stay whatever slot 0 holds
// (every vertex once started at slot 0 with borders kept).
TEST_F(BumpTest, BordersStayAndUntaggedFacesAreLeftAlone) {
  BumpSlot(0, 2, 2, [](int) { return 200; });
  BumpSlot(3, 2, 2, [](int) { return 100; });
  CObject3D* o = new CObject3D;
  o->Grid(4, 4, 4);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 3, o->Faces[f].tag = 1;
  CObject3D* b = TextureBump(1, -1, o, 1);
  ASSERT_NE(b, nullptr);
  int moved = 0, rim = 0;
  for (int i = 0; i < b->nVertices; ++i) {
    const CVector& p = b->Vertices[i].Stok;
    const bool edge = fabsf(fabsf(p.x) - 2) < 1e-4f || fabsf(fabsf(p.z) - 2) < 1e-4f;
    if (edge) {
      ++rim;
      EXPECT_EQ(p.y, 0.0f) << i;
    } else if (fabsf(p.y) > 1e-4f) {
      ++moved;
    }
  }
  EXPECT_GT(rim, 0);
  EXPECT_EQ(moved, b->nVertices - rim);
  DeleteObject(b);
  // No face tagged: nothing moves, borders kept or not.
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 0;
  for (int borders : {0, 1}) {
    b = TextureBump(1, -1, o, borders);
    for (int i = 0; i < b->nVertices; ++i) EXPECT_EQ(b->Vertices[i].Stok.y, 0.0f) << borders << " " << i;
    DeleteObject(b);
  }
  DeleteObject(o);
}

// Passes that would take the mesh past 2,000,000 faces give no object, however
// many the line asks for; one pass less still subdivides.
TEST_F(BumpTest, PassesStopShortOfTheFaceCap) {
  BumpSlot(0, 2, 2, [](int) { return 200; });
  CObject3D* o = new CObject3D;
  o->Grid(4, 4, 4);  // 32 faces: 8 passes make 32 x 4^7 = 524,288, 9 make 2,097,152
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0, o->Faces[f].tag = 1;
  for (int passes : {9, 1000000, 2147483647}) EXPECT_EQ(TextureBump(passes, -1, o, 0), nullptr) << passes;
  CObject3D* b = TextureBump(3, -1, o, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->nFaces, 32 * 16);
  DeleteObject(b);
  DeleteObject(o);
}

}  // namespace
