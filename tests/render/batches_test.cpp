// Batched 2D quads and lines: where the adders put their vertices, the batch
// capacities and when they draw, clipping, and the one-quad two-texture draw.
#include <gtest/gtest.h>
#include <string.h>

#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/builtin_effects.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "shader/vertexprogram.h"
#include "interface_fixture.h"

namespace {


void ExpectPosition(const Vertex& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-3f);
  EXPECT_NEAR(v.y, y, 1e-3f);
  EXPECT_FLOAT_EQ(v.z, z);
}

void ExpectColour(const Vertex& v, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(v.r, r);
  EXPECT_FLOAT_EQ(v.g, g);
  EXPECT_FLOAT_EQ(v.b, b);
  EXPECT_FLOAT_EQ(v.a, a);
}

// A video-ready interface on an 800 x 600 window, viewport over the whole window.
class BatchTest : public InterfaceTest {
 protected:
  void SetUp() override { MakeWithVideo(); }

  void AddQuad() { api->Quad(10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1); }
  void AddLine() { api->Line(1, 2, 3, 4, 1, 1, 1); }
};

// ---------------------------------------------------------------------------
// Capacities.

TEST_F(BatchTest, The513thQuadDrawsTheFull512First) {
  for (int i = 0; i < 512; ++i) AddQuad();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
  EXPECT_EQ(api->quadCount, 512);
  AddQuad();
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->pointers[0], &api->quads);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->ints[0], 3072);
  EXPECT_EQ(DuzodFindCall("MTLUpdateVertexBuffer", 0)->ints[0], 2048);
  EXPECT_EQ(api->quadCount, 1);
}

TEST_F(BatchTest, The256thLineDrawsTheBatch) {
  for (int i = 0; i < 255; ++i) AddLine();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 0);
  EXPECT_EQ(api->lines2DCount, 510);
  AddLine();
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 1);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitivesLines", 0)->ints[0], 512);
  EXPECT_EQ(api->lines2DCount, 0);

  for (int i = 0; i < 256; ++i) api->Line(CVector{0, 0, 0}, CVector{1, 1, 1}, 1, 1, 1);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 2);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitivesLines", 1)->pointers[0], &api->lines3D);
  EXPECT_EQ(api->lines3DCount, 0);
}

TEST_F(BatchTest, FullBatchesThatCannotDrawNowDropWhatComesNext) {
  api->drawingBatch = 1;  // as inside a batch draw: no flush can run
  for (int i = 0; i < 600; ++i) {
    AddQuad();
    api->QuadRot(50, 50, 5, 5, 30, 0, 0, 1, 1, 1, 1, 1, 1);
  }
  EXPECT_EQ(api->quadCount, 512);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
  api->drawingBatch = 0;

  api->drawingLines = 1;  // as inside a line draw
  for (int i = 0; i < 300; ++i) AddLine();
  EXPECT_EQ(api->lines2DCount, 512);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 0);
  api->drawingLines = 0;

  api->Flush();
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->ints[0], 3072);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitivesLines", 0)->ints[0], 512);
}

TEST_F(BatchTest, NothingIsAddedWhileDrawingIsOff) {
  api->drawOn = 0;
  AddLine();
  api->Line(1, 2, 3, 4, 1, 1, 1, 1, 1, 1);
  api->Line(CVector{0, 0, 0}, CVector{1, 1, 1}, 1, 1, 1);
  api->Line2(CVector{0, 0, 0}, CVector{1, 1, 1}, 1, 1, 1);
  AddQuad();
  api->QuadRot(50, 50, 5, 5, 30, 0, 0, 1, 1, 1, 1, 1, 1);
  api->Quad2(0, 0, 8, 8, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1);
  api->drawOn = 1;
  EXPECT_EQ(api->lines2DCount, 0);
  EXPECT_EQ(api->lines3DCount, 0);
  EXPECT_EQ(api->quadCount, 0);
  EXPECT_EQ(DuzodLogCount(), 0);
  api->UpdateLines();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 0);
}

// ---------------------------------------------------------------------------
// Quads.

TEST_F(BatchTest, QuadsOutsideTheClippingRectangleAreDropped) {
  struct {
    const char* name;
    float x, y, w, h;
    bool kept;
  } const rows[] = {
      {"inside", 10, 10, 20, 20, true},
      {"left", -50, 10, 40, 10, false},
      {"touching the left edge", -40, 10, 40, 10, true},
      {"above", 10, -30, 10, 20, false},
      {"right", 801, 10, 5, 5, false},
      {"on the right edge", 800, 10, 5, 5, true},
      {"below", 10, 601, 5, 5, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    api->quadCount = 0;
    api->Quad(row.x, row.y, row.w, row.h, 0, 0, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(api->quadCount, row.kept ? 1 : 0);
    api->quadCount = 0;
    api->QuadGradient(row.x, row.y, row.w, row.h, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(api->quadCount, row.kept ? 1 : 0);
  }
  // The tapered quad compares its right end with the left edge moved by the shift;
  // the turned quad is never clipped.
  api->quadCount = 0;
  api->QuadTaper(-10, 10, 20, 15, 10, 0, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(api->quadCount, 0);
  api->QuadTaper(-10, 10, 20, 30, 10, 0, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(api->quadCount, 1);
  api->QuadRot(-5000, -5000, 5, 5, 0, 0, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(api->quadCount, 2);
  api->quadCount = 0;
}

TEST_F(BatchTest, QuadCornersAreStoredFromTheViewportCentre) {
  // Pixel (15, 15) of an 800 x 600 window is clip-space (-0.9625, 0.95).
  api->SetQuadDecals(5, -5);
  api->Quad(10, 20, 30, 40, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f);
  ASSERT_EQ(api->quadCount, 1);
  const Vertex v[4] = {At(api->quads, 0), At(api->quads, 1), At(api->quads, 2), At(api->quads, 3)};
  ExpectPosition(v[0], -385, -285, 1);
  ExpectPosition(v[1], -355, -285, 1);
  ExpectPosition(v[2], -355, -245, 1);
  ExpectPosition(v[3], -385, -245, 1);
  EXPECT_FLOAT_EQ(v[0].x * api->proj2D.m[0], -0.9625f);
  EXPECT_FLOAT_EQ(v[0].y * api->proj2D.m[5], 0.95f);
  const float uv[4][2] = {{0.1f, 0.2f}, {0.3f, 0.2f}, {0.3f, 0.4f}, {0.1f, 0.4f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(v[k].u, uv[k][0]);
    EXPECT_FLOAT_EQ(v[k].v, uv[k][1]);
    ExpectColour(v[k], 0.5f, 0.6f, 0.7f, 0.8f);
  }

  // Without alpha the quad is opaque; a viewport at (100, 50) moves the centre.
  api->SetQuadDecals(0, 0);
  api->SetViewport(100, 50, 500, 350);
  api->Quad(100, 50, 10, 10, 0, 0, 1, 1, 1, 1, 1);
  const Vertex w = At(api->quads, 4);
  ExpectPosition(w, -200, -150, 1);
  ExpectColour(w, 1, 1, 1, 1);
}

TEST_F(BatchTest, TurnedQuadAtAngleZeroCoversTheSameAreaAsAQuad) {
  api->Quad(90, 45, 20, 10, 0, 0, 1, 1, 1, 1, 1, 1);
  api->QuadRot(100, 50, 10, 5, 0, 0, 0, 1, 1, 1, 1, 1, 1);
  for (int k = 0; k < 4; ++k) {
    const Vertex a = At(api->quads, k), b = At(api->quads, 4 + k);
    EXPECT_FLOAT_EQ(a.x, b.x) << k;
    EXPECT_FLOAT_EQ(a.y, b.y) << k;
    EXPECT_FLOAT_EQ(a.u, b.u) << k;
    EXPECT_FLOAT_EQ(a.v, b.v) << k;
  }
  // A quarter turn: the half width now runs along y.
  api->QuadRot(400, 300, 10, 5, 90, 0, 0, 1, 1, 1, 1, 1, 1);
  ExpectPosition(At(api->quads, 8), -5, 10, 1);
  ExpectPosition(At(api->quads, 9), -5, -10, 1);
  ExpectPosition(At(api->quads, 10), 5, -10, 1);
  ExpectPosition(At(api->quads, 11), 5, 10, 1);
}

TEST_F(BatchTest, GradientAndTaperedQuads) {
  // Top to bottom, then left to right.
  api->QuadGradient(0, 0, 10, 10, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0.5f, 0);
  api->QuadGradient(0, 0, 10, 10, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0.5f, 1);
  const bool firstColour[2][4] = {{true, true, false, false}, {true, false, false, true}};
  for (int q = 0; q < 2; ++q)
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(q * 4 + k);
      const Vertex v = At(api->quads, 4 * q + k);
      if (firstColour[q][k]) ExpectColour(v, 1, 0, 0, 1);
      else ExpectColour(v, 0, 0, 1, 0.5f);
    }

  api->QuadTaper(100, 100, 7, 20, 10, 0, 0, 1, 1, 1, 1, 1, 1);
  ExpectPosition(At(api->quads, 8), -293, -200, 0.5f);
  ExpectPosition(At(api->quads, 9), -273, -200, 0.5f);
  ExpectPosition(At(api->quads, 10), -280, -190, 0.5f);
  ExpectPosition(At(api->quads, 11), -300, -190, 0.5f);
}

TEST_F(BatchTest, AddingFlushesTheSecondBatchAndQuadsThatKeepDepth) {
  api->quadCount2 = 2;  // no override effect: dropped
  AddQuad();
  EXPECT_EQ(api->quadCount2, 0);
  EXPECT_EQ(api->quadCount, 1);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);

  api->quadsDepth = 1;
  AddQuad();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(api->quadCount, 1);
  EXPECT_EQ(api->quadsDepth, 0);

  // Quad draws the pending lines before it adds; the turned quad does not.
  AddLine();
  api->QuadRot(50, 50, 5, 5, 0, 0, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(api->lines2DCount, 2);
  AddQuad();
  EXPECT_EQ(api->lines2DCount, 0);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 1);
}

TEST_F(BatchTest, QuadWithTwoTexturesDrawsAtOnce) {
  AddQuad();
  api->textures[0] = -2;
  api->textures[1] = -4;
  DuzodClearLog();
  api->Quad2(10, 20, 30, 40, 0, 0, 1, 1, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1, 1);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  const DuzodCall* d = DuzodFindCall("MTLDrawPrimitives", 0);
  EXPECT_EQ(d->pointers[0], &api->quad2);
  EXPECT_EQ(d->pointers[1], &effect_hll_quad2);
  EXPECT_EQ(api->quadCount, 1);  // the pending quad still waits
  EXPECT_EQ(api->drawingBatch, 0);
  EXPECT_EQ(api->effect, nullptr);
  ExpectPosition(At(api->quad2, 0), -390, -280, 0.5f);
  ExpectPosition(At(api->quad2, 2), -360, -240, 0.5f);
  EXPECT_FLOAT_EQ(api->quad2.texcoords1[2 * 2], 0.75f);
  EXPECT_FLOAT_EQ(api->quad2.texcoords1[2 * 2 + 1], 1.0f);
  EXPECT_FLOAT_EQ(api->quad2.texcoords1[2 * 3], 0.25f);
}

// ---------------------------------------------------------------------------
// Lines.

TEST_F(BatchTest, LineFormsStoreTheirDepthsDecalsAndColours) {
  api->lineDecal[0] = 3;
  api->lineDecal[1] = 4;
  api->Line(10, 20, 30, 40, 0.1f, 0.2f, 0.3f);                        // one colour, decal
  api->Line(10, 20, 30, 40, 0.1f, 0.2f, 0.3f, 0.4f);                  // with alpha
  api->Line(10, 20, 30, 40, 1, 0, 0, 0, 1, 0);                        // two colours, no decal
  api->Line(10, 20, 0.7f, 9, 30, 40, 0.2f, 9, 0, 0, 1);               // own depths
  const CVertexBuffer& b = api->lines2D;
  ASSERT_EQ(api->lines2DCount, 8);
  ExpectPosition(At(b, 0), -387, -276, 0.1f);
  ExpectPosition(At(b, 1), -367, -256, 0.1f);
  ExpectColour(At(b, 1), 0.1f, 0.2f, 0.3f, 1);
  ExpectColour(At(b, 3), 0.1f, 0.2f, 0.3f, 0.4f);
  ExpectPosition(At(b, 4), -390, -280, 0.5f);
  ExpectColour(At(b, 4), 1, 0, 0, 1);
  ExpectColour(At(b, 5), 0, 1, 0, 1);
  ExpectPosition(At(b, 6), -390, -280, 0.7f);
  ExpectPosition(At(b, 7), -370, -260, 0.2f);
}

TEST_F(BatchTest, ProjectedAndWorldLines) {
  // With identity world, view and projection a point lands where the viewport
  // matrix puts it: (0.5, 0.5) -> pixel (600, 450).
  api->world.Id();
  api->view.Id();
  api->proj.Id();
  api->Line2(CVector{0.5f, 0.5f, 0.5f}, CVector{0, 0, 0.5f}, 0.2f, 0.4f, 0.6f);
  ASSERT_EQ(api->lines2DCount, 2);
  ExpectPosition(At(api->lines2D, 0), 200, 150, 0.5f);
  ExpectPosition(At(api->lines2D, 1), 0, 0, 0.5f);
  ExpectColour(At(api->lines2D, 1), 0.2f, 0.4f, 0.6f, 1);

  api->Line(CVector{1, 2, 3}, CVector{4, 5, 6}, 1, 0, 0, 0, 0, 1);
  ASSERT_EQ(api->lines3DCount, 2);
  ExpectPosition(At(api->lines3D, 0), 1, 2, 3);
  ExpectPosition(At(api->lines3D, 1), 4, 5, 6);
  ExpectColour(At(api->lines3D, 0), 1, 0, 0, 1);
  ExpectColour(At(api->lines3D, 1), 0, 0, 1, 1);
}

}  // namespace
