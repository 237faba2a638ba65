// Screen effects: the glow parameters and quad, the queued and the drawn blur with
// its coordinate sets, and the surface scales of the bump and specular passes.
#include <gtest/gtest.h>
#include <string.h>

#include "interface_fixture.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/builtin_effects.h"
#include "render/shaderhooks.h"

namespace {

const Env* Param(CVertexBuffer* fx, const char* name) {
  CList<Env>* list = fx->effect && Shader()->Parameters ? Shader()->Parameters(fx->effect) : nullptr;
  for (CElement<Env>* e = list ? list->First : nullptr; e; e = e->next)
    if (strcmp(e->data.name, name) == 0) return &e->data;
  return nullptr;
}

// Coordinate set `set` (0 to 3) of vertex k of a buffer.
const float* Coords(const CVertexBuffer& vb, int set, int k) {
  const float* sets[4] = {vb.texcoords0, vb.texcoords1, vb.texcoords2, vb.texcoords3};
  return sets[set] + 2 * k;
}

// The effects of the draws in the log, in order.
int Draws() { return DuzodCountApplied("MTLDrawPrimitives") + DuzodCountApplied("MTLDrawPrimitivesRangePass"); }

class ScreenEffectTest : public InterfaceTest {
 protected:
  void SetUp() override {
    MakeWithVideo();
    api->BEGIN();
    DuzodClearLog();
  }
  void TearDown() override {
    if (api && api->videoReady) api->END();
    Drop();
  }
  // The effect drawn by the n-th triangle draw, null when none.
  const void* DrawnEffect(int n) {
    const DuzodCall* c = DuzodFindCall("MTLDrawPrimitives", n);
    return c ? c->pointers[1] : nullptr;
  }
  const void* DrawnGeometry(int n) {
    const DuzodCall* c = DuzodFindCall("MTLDrawPrimitives", n);
    return c ? c->pointers[0] : nullptr;
  }
};

// ---------------------------------------------------------------------------
// Glow.

TEST_F(ScreenEffectTest, GlowSetsRingsAndDrawsOneQuadWithItsEffect) {
  api->Quad(0, 0, 10, 10, 0, 0, 1, 1, 1, 1, 1, 1);  // pending: drawn first, as it was
  DuzodClearLog();
  api->Glow(10, 20, 100, 50, 0.002f, 4, 0.5f, 0.75f);
  const Env* p = Param(&effect_hll_quadglow, "PARAM");
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->value_vector[0], 0.002f);
  EXPECT_FLOAT_EQ(p->value_vector[1], 0.25f);
  EXPECT_FLOAT_EQ(p->value_vector[2], 0.5f);
  EXPECT_FLOAT_EQ(p->value_vector[3], 0.75f);
  ASSERT_EQ(DuzodCountApplied("MTLDrawPrimitives"), 2);
  EXPECT_NE(DrawnEffect(0), &effect_hll_quadglow);
  EXPECT_EQ(DrawnEffect(1), &effect_hll_quadglow);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 1)->ints[0], 6);  // one quad
  EXPECT_EQ(api->quadEffect, nullptr);
  EXPECT_EQ(api->quadCount, 0);
  // The quad covers the rectangle with the whole texture in white.
  EXPECT_FLOAT_EQ(api->quads.positions[3], 110 - api->screen.m[12]);
  EXPECT_FLOAT_EQ(api->quads.texcoords0[4], 1.0f);
  EXPECT_FLOAT_EQ(api->quads.colours[3], 1.0f);
}

TEST_F(ScreenEffectTest, GlowPow2UsesTheSquaringEffectAndKeepsTheQuadEffect) {
  CVertexBuffer* own = &effect_hll_quads_blend;
  api->quadEffect = own;
  api->GlowPow2(0, 0, 64, 64, 0.01f, 8, 1, 0);
  const Env* p = Param(&effect_hll_quadglow2, "PARAM");
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->value_vector[1], 0.125f);
  EXPECT_EQ(DrawnEffect(0), &effect_hll_quadglow2);
  EXPECT_EQ(api->quadEffect, own);
  api->quadEffect = nullptr;
}

// ---------------------------------------------------------------------------
// Blur.

TEST_F(ScreenEffectTest, BlurTmpQueuesFourShiftedQuads) {
  api->BlurTmp(0, 0, 32, 32, 0.1f, 0.2f, 1, 0.5f, 0.25f, 0.5f);
  EXPECT_EQ(api->quadCount, 4);
  EXPECT_EQ(Draws(), 0);
  // Texture rectangle of each quad: its first and third corners.
  const float expected[4][4] = {{0.1f, 0.2f, 1, 1}, {0, 0.2f, 0.9f, 1}, {0.1f, 0, 1, 0.8f}, {0, 0, 0.9f, 0.8f}};
  for (int q = 0; q < 4; ++q) {
    const float* t = api->quads.texcoords0 + 8 * q;
    EXPECT_FLOAT_EQ(t[0], expected[q][0]) << q;
    EXPECT_FLOAT_EQ(t[1], expected[q][1]) << q;
    EXPECT_FLOAT_EQ(t[4], expected[q][2]) << q;
    EXPECT_FLOAT_EQ(t[5], expected[q][3]) << q;
  }
  EXPECT_FLOAT_EQ(api->quads.colours[1], 0.5f);
}

TEST_F(ScreenEffectTest, BlurShiftsFourCoordinateSets) {
  api->SetTexture(0);
  api->Blur(100, 50, 200, 100, 0.01f, 1, 1, 1, 0.5f);
  const CVertexBuffer& vb = api->effectQuad;
  EXPECT_FLOAT_EQ(Coords(vb, 0, 0)[0], 0.01f);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 0)[1], 0.01f);
  // Table of the sets: corner 2 of each.
  const float corner2[4][2] = {{1, 1}, {0.99f, 1}, {1, 0.99f}, {0.99f, 0.99f}};
  for (int set = 0; set < 4; ++set) {
    EXPECT_FLOAT_EQ(Coords(vb, set, 2)[0], corner2[set][0]) << set;
    EXPECT_FLOAT_EQ(Coords(vb, set, 2)[1], corner2[set][1]) << set;
  }
  // Corners relative to the viewport offset, at depth 0.5, in the given colour.
  EXPECT_FLOAT_EQ(vb.positions[0], 100 - api->screen.m[12]);
  EXPECT_FLOAT_EQ(vb.positions[1], 50 - api->screen.m[13]);
  EXPECT_FLOAT_EQ(vb.positions[2], 0.5f);
  EXPECT_FLOAT_EQ(vb.positions[6], 300 - api->screen.m[12]);
  EXPECT_FLOAT_EQ(vb.positions[7], 150 - api->screen.m[13]);
  EXPECT_FLOAT_EQ(vb.colours[3], 0.5f);

  ASSERT_EQ(Draws(), 1);
  EXPECT_EQ(DrawnEffect(0), &effect_hll_quadblur);
  EXPECT_EQ(DrawnGeometry(0), &api->effectQuad);
  EXPECT_EQ(api->vertexBuffer, nullptr);
  EXPECT_EQ(api->effect, nullptr);
  EXPECT_EQ(api->drawingBatch, 0);
}

TEST_F(ScreenEffectTest, BlurOverASurfaceMirrorsV) {
  api->SetTexture(-3);
  api->Blur(0, 0, 64, 64, 0.01f, 0.02f, 1, 1, 1, 1);
  const CVertexBuffer& vb = api->effectQuad;
  EXPECT_FLOAT_EQ(Coords(vb, 0, 0)[0], 0.01f);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 0)[1], 0.98f);
  EXPECT_NEAR(Coords(vb, 3, 2)[1], 0.02f, 1e-6f);
  const Env* t = Param(&effect_hll_quadblur, "Tex");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->texture, ~2);  // surface 2

  // The nine-value form shifts both ways by d.
  api->Blur(0, 0, 64, 64, 0.01f, 1, 1, 1, 1);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 0)[0], 0.01f);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 0)[1], 0.99f);
}

TEST_F(ScreenEffectTest, BlurDrawsTheLevelOfDetailTwinWhileItIsOn) {
  CVertexBuffer twin;
  twin.format = 0x6000000;
  twin.Init(4, 6);
  twin.LockIndices();
  twin.SetIndices(0, 0, 1, 2);
  twin.SetIndices(1, 0, 2, 3);
  twin.UnlockIndices();
  api->effectQuad.lod_buffer = &twin;
  api->lod = 1;
  api->Blur(0, 0, 8, 8, 0.1f, 1, 1, 1, 1);
  EXPECT_EQ(DrawnGeometry(0), &twin);
  api->lod = 0;
  api->effectQuad.lod_buffer = nullptr;
  twin.Release();
}

// ---------------------------------------------------------------------------
// Bump and specular.

class ScreenScaleTest : public ScreenEffectTest {
 protected:
  void SetUp() override {
    Make();
    api->SetTileSecondary(2, 512);  // surface 2, code 50040, slot -3
    ASSERT_EQ(api->InitVideoWindowed(1024, 768, 0), 1);
    api->SetViewport(0, 0, 1024, 768);
    api->BEGIN();
    DuzodClearLog();
  }
};

TEST_F(ScreenScaleTest, BumpScalesSurfaceCoordinatesWhileTheStateIsOn) {
  api->DoBump(0, 0, 1024, 768, 0, -3, 0, 0, 1, 1, 1, 1);
  const CVertexBuffer& vb = api->effectQuad;
  EXPECT_FLOAT_EQ(Coords(vb, 0, 2)[0], 1.0f);  // state 73 at 0 after Stating
  EXPECT_FLOAT_EQ(Coords(vb, 0, 2)[1], 1.0f);

  api->SetParams(33, 92);
  api->DoBump(0, 0, 1024, 768, 0, -3, 0, 0, 1, 1, 1, 1);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 2)[0], 2.0f);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 2)[1], 1.5f);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 1)[0], 2.0f);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 1)[1], 0.0f);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 3)[1], 1.5f);
  for (int set = 1; set < 4; ++set) EXPECT_FLOAT_EQ(Coords(vb, set, 2)[0], 1.0f) << set;  // textures

  // Sets 2, 3 and 4 follow bump, vectors and tex.
  api->DoBump(0, 0, 8, 8, -3, 0, -3, -3, 1, 1, 1, 1);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 2)[0], 1.0f);
  for (int set = 1; set < 4; ++set) EXPECT_FLOAT_EQ(Coords(vb, set, 2)[1], 1.5f) << set;

  // A surface without a size keeps the unit square.
  api->DoBump(0, 0, 8, 8, 0, -10, 0, 0, 1, 1, 1, 1);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 2)[0], 1.0f);

  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 4);
  EXPECT_EQ(DrawnEffect(0), &effect_hll_quadbump);
  const Env* colors = Param(&effect_hll_quadbump, "Colors");
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(colors->texture, ~9);
}

TEST_F(ScreenScaleTest, SpecularScalesItsTwoSets) {
  api->SetParams(33, 92);
  api->DoSpecular(0, 0, 100, 100, -3, 0, 1, 1, 1, 0.5f);
  const CVertexBuffer& vb = api->quad2;
  EXPECT_FLOAT_EQ(Coords(vb, 0, 2)[0], 2.0f);
  EXPECT_FLOAT_EQ(Coords(vb, 0, 2)[1], 1.5f);
  EXPECT_FLOAT_EQ(Coords(vb, 1, 2)[0], 1.0f);
  EXPECT_FLOAT_EQ(vb.positions[2], 0.5f);
  EXPECT_FLOAT_EQ(vb.colours[3], 0.5f);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(DrawnEffect(0), &effect_hll_quadspec);
  EXPECT_EQ(DrawnGeometry(0), &api->quad2);
}

}  // namespace
