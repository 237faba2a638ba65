// Frame cycle: BEGIN, END and presentation, the drawing of the quad and line
// batches with their effects and depth handling, viewports, clears and surfaces.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/builtin_effects.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "shader/vertexprogram.h"
#include "interface_fixture.h"

namespace {

// Position in the log of the n-th call with that name, -1 when there is none.
int Where(const char* name, int n = 0) {
  for (int i = 0; i < DuzodLogCount(); ++i)
    if (strcmp(DuzodLogAt(i)->name, name) == 0 && n-- == 0) return i;
  return -1;
}

int Where(const char* name, int a, int b) {
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (strcmp(c->name, name) == 0 && c->int_count >= 2 && c->ints[0] == a && c->ints[1] == b) return i;
  }
  return -1;
}

// A named parameter of a compiled effect, null when it has none.
const Env* Param(CVertexBuffer* fx, const char* name) {
  CList<Env>* list = fx->effect && Shader()->Parameters ? Shader()->Parameters(fx->effect) : nullptr;
  for (CElement<Env>* e = list ? list->First : nullptr; e; e = e->next)
    if (strcmp(e->data.name, name) == 0) return &e->data;
  return nullptr;
}

const char kQuadEffect[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX PROJ;\nVECTOR ALPHA;\n"
    "[TECHNIQUE]\n[PASS0]\n[SHADER]\nOut = vec4(1,1,1,1);\n[END]\n";

// A video-ready interface on an 800 x 600 window over the recording back end.
class FrameTest : public InterfaceTest {
 protected:
  CVertexBuffer own;  // an override quad effect

  void SetUp() override {
    MakeWithVideo();
    char text[sizeof kQuadEffect];
    memcpy(text, kQuadEffect, sizeof text);
    ASSERT_EQ(own.SetVertexProgram(text), nullptr);
    DuzodClearLog();
  }
  void TearDown() override {
    own.Release();
    Drop();
  }

  void AddQuad() { api->Quad(10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1); }
};

// ---------------------------------------------------------------------------
// Flush.

TEST_F(FrameTest, FlushWithNothingPendingOnlyCallsTheBackEndFlush) {
  api->Flush();
  EXPECT_EQ(Calls(), "Flush");
  api->UpdateLines();
  EXPECT_EQ(Calls(), "Flush");
}

TEST_F(FrameTest, FlushInsideABatchDrawReturns) {
  AddQuad();
  DuzodClearLog();
  api->drawingBatch = 1;
  api->Flush();
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(api->quadCount, 1);
  api->drawingBatch = 0;
  api->Flush();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(api->quadCount, 0);
}

TEST_F(FrameTest, PlainQuadsDrawWithoutDepthAndLeaveItOn) {
  api->SetParams(1, 259);
  AddQuad();
  AddQuad();
  DuzodClearLog();
  api->Flush();

  const int off = Where("MTLSetZBufferStencil", 1, 0), draw = Where("MTLDrawPrimitives");
  const int on = Where("MTLSetZBufferStencil", 1, 1), flush = Where("MTLFlush");
  ASSERT_GE(off, 0);
  ASSERT_GE(draw, 0);
  EXPECT_LT(off, draw);
  EXPECT_LT(draw, on);
  EXPECT_LT(on, flush);
  EXPECT_EQ(flush, DuzodLogCount() - 1);
  EXPECT_EQ(api->getState(81), 1);

  const DuzodCall* d = DuzodLogAt(draw);
  EXPECT_EQ(d->pointers[0], &api->quads);
  EXPECT_EQ(d->ints[0], 12);  // two quads, six indices each
  EXPECT_EQ(DuzodFindCall("MTLUpdateVertexBuffer", 0)->ints[0], 8);
  EXPECT_EQ(api->quadCount, 0);
  EXPECT_EQ(api->vertexBuffer, nullptr);
  EXPECT_EQ(api->effect, nullptr);
  EXPECT_EQ(api->drawingBatch, 0);
}

// A culled side left by an earlier draw must not hide the 2D quads: outside
// facing mode 1 they draw with culling off, and the culling comes back after.
TEST_F(FrameTest, QuadsDrawUnculledOutsideFacingModeOne) {
  // Culling on (facing unknown), facing mode 0, facing mode 1.
  for (int cull : {1, 4, 5}) {
    api->SetParams(4, cull);
    AddQuad();
    DuzodClearLog();
    api->Flush();
    const int draw = Where("MTLDrawPrimitives");
    ASSERT_GE(draw, 0) << cull;
    int off = -1, after = -1;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      if (strcmp(DuzodLogAt(i)->name, "MTLSetCull") != 0) continue;
      if (i < draw && DuzodLogAt(i)->ints[0] == 0) off = i;
      if (i > draw) after = i;
    }
    if (cull == 5) {
      EXPECT_EQ(off, -1);
    } else {
      EXPECT_GE(off, 0) << cull;
      EXPECT_GT(after, draw) << cull;  // the draw's own restore
    }
  }
}

TEST_F(FrameTest, QuadsThatKeepTheDepthTestOrUseAnOverrideEffectLeaveDepthAlone) {
  AddQuad();
  api->quadsDepth = 1;
  DuzodClearLog();
  api->Flush();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(DuzodCountCalls("MTLSetZBufferStencil"), 0);
  EXPECT_EQ(api->quadsDepth, 0);

  api->quadEffect = &own;
  api->SetParams(21, 128);
  AddQuad();
  DuzodClearLog();
  api->Flush();
  EXPECT_EQ(DuzodCountCalls("MTLSetZBufferStencil"), 0);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->pointers[1], &own);
  const Env* alpha = Param(&own, "ALPHA");
  ASSERT_NE(alpha, nullptr);
  EXPECT_FLOAT_EQ(alpha->value_vector[0], 128.0f / 255);
  api->quadEffect = nullptr;
}

TEST_F(FrameTest, TheQuadEffectFollowsAlphaTestSurfaceTextureAndBlendSwitch) {
  struct {
    const char* name;
    void (*set)(C3DAPI*);
    CVertexBuffer* expected;
  } const rows[] = {
      {"plain", [](C3DAPI*) {}, &effect_hll_quads},
      {"blending switch", [](C3DAPI* a) { a->SetParams(6, 106); }, &effect_hll_quads_blend},
      {"switch inactive", [](C3DAPI* a) { a->states[105].active = 0; }, &effect_hll_quads_blend},
      {"alpha test", [](C3DAPI* a) { a->SetParams(21, 264); }, &effect_hll_quads_alphatest},
      {"alpha test before a surface texture",
       [](C3DAPI* a) {
         a->SetParams(21, 264);
         a->textures[0] = -3;
       },
       &effect_hll_quads_alphatest},
      {"no texture is negative too", [](C3DAPI* a) { a->textures[0] = RENDER_NO_TEXTURE; }, &effect_hll_quads_snd},
      {"surface texture", [](C3DAPI* a) { a->textures[0] = -3; }, &effect_hll_quads_snd},
  };
  api->textures[0] = 0;  // a texture slot; no texture at all (-555) counts as negative too
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.set(api);
    AddQuad();
    DuzodClearLog();
    api->Flush();
    ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
    EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->pointers[1], row.expected);
    const Env* proj = Param(row.expected, "PROJ");
    ASSERT_NE(proj, nullptr);
    EXPECT_EQ(memcmp(proj->value_matrix, api->proj2D.m, sizeof proj->value_matrix), 0);
    api->SetParams(21, 265);
    api->textures[0] = 0;
    api->states[105].active = 1;
    api->states[105].value = 0;
  }
  const Env* tex = Param(&effect_hll_quads_snd, "Tex");
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->texture, -3);  // surface 2, passed as it is
}

TEST_F(FrameTest, TheSecondBatchDrawsOnlyThroughAnOverrideEffect) {
  api->quadCount2 = 3;
  api->Flush();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
  EXPECT_EQ(api->quadCount2, 0);

  // Pending lines drawn inside the second batch's draw leave the flush guarded:
  // the draw's own state restoring must not start the same flush again.
  api->quadEffect = &own;
  api->quadCount2 = 3;
  api->Line(0, 0, 10, 10, 1, 1, 1);
  DuzodClearLog();
  api->Flush();
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->pointers[0], &api->quads2);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->ints[0], 18);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 1);
  EXPECT_EQ(api->quadCount2, 0);
  EXPECT_EQ(api->drawingBatch, 0);
  api->quadEffect = nullptr;
}

TEST_F(FrameTest, UpdateLinesDrawsBothBatchesWithTheColourEffect) {
  CVertexBuffer* keptBuffer = &own;
  api->vertexBuffer = keptBuffer;
  api->Line(0, 0, 10, 10, 1, 0, 0);
  api->Line(CVector{0, 0, 0}, CVector{1, 1, 1}, 0, 1, 0);
  api->Line(CVector{0, 0, 0}, CVector{2, 2, 2}, 0, 1, 0);
  DuzodClearLog();
  api->UpdateLines();

  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 2);
  const DuzodCall* first = DuzodFindCall("MTLDrawPrimitivesLines", 0);
  const DuzodCall* second = DuzodFindCall("MTLDrawPrimitivesLines", 1);
  EXPECT_EQ(first->pointers[0], &api->lines2D);
  EXPECT_EQ(first->pointers[1], &effect_hll_diffuse_nomap);
  EXPECT_EQ(first->ints[0], 2);
  EXPECT_EQ(second->pointers[0], &api->lines3D);
  EXPECT_EQ(second->ints[0], 4);
  EXPECT_EQ(api->lines2DCount, 0);
  EXPECT_EQ(api->lines3DCount, 0);
  EXPECT_EQ(api->vertexBuffer, keptBuffer);
  EXPECT_EQ(api->effect, nullptr);
  EXPECT_EQ(api->drawingLines, 0);
  EXPECT_EQ(api->drawingBatch, 0);
  api->vertexBuffer = nullptr;
}

// ---------------------------------------------------------------------------
// Frame cycle.

TEST_F(FrameTest, BeginZeroesTheStatisticsAndSetsLessOrEqualDepth) {
  api->statVertices = api->statTriangles = api->statIndexTriangles = api->statDraws = 9;
  EXPECT_TRUE(api->BEGIN());
  EXPECT_EQ(Calls(), "Flush; SetZBufferStencil 1 259; Begin");
  EXPECT_EQ(api->getState(81), 259);
  EXPECT_EQ(api->statVertices + api->statTriangles + api->statIndexTriangles + api->statDraws, 0);
  EXPECT_TRUE(DuzodGetState()->frame_open);
}

TEST_F(InterfaceTest, BeginIsFalseWhenTheBackEndOpensNoFrame) {
  const MTLFunctions none = {};  // a back end that never opens a frame
  MTLInstall(&none);
  EXPECT_FALSE(api->BEGIN());
  api->END();
}

TEST_F(FrameTest, EndOnASurfaceKeepsItsViewport) {
  api->setupRenderTexture(2, 256, 128);
  api->BEGIN();
  api->SetParams(9, 50040);
  float viewport[6];
  memcpy(viewport, api->viewport, sizeof viewport);
  const CMatrix proj2D = api->proj2D;
  DuzodClearLog();

  api->END();
  EXPECT_EQ(Calls(), "Flush; End");
  EXPECT_EQ(api->surface, -1);
  EXPECT_TRUE(api->IsPrimarySurface());
  EXPECT_FLOAT_EQ(api->screen.m[0], 400);
  EXPECT_FLOAT_EQ(api->screen.m[12], 400);
  EXPECT_FLOAT_EQ(api->screen.m[5], 300);
  EXPECT_FLOAT_EQ(api->screen.m[13], 300);
  EXPECT_FLOAT_EQ(api->screen.m[10], 1);
  EXPECT_EQ(memcmp(api->viewport, viewport, sizeof viewport), 0);
  EXPECT_EQ(memcmp(api->proj2D.m, proj2D.m, sizeof proj2D.m), 0);
  const float* v = DuzodGetState()->viewport;
  EXPECT_EQ(v[2], 256);  // the back end still has the surface's viewport
  EXPECT_EQ(v[3], 128);
}

TEST_F(FrameTest, FlipPresentsAndMeasuresTheFrame) {
  lib3d_prevdt = getLIB3DTime() - 0.02;
  const double before = lib3d_prevdt;
  api->FlipDoubleBuffer();
  EXPECT_EQ(Calls(), "FlipDoubleBuffer");
  EXPECT_GT(api->fps, 0);
  EXPECT_LE(api->fps, 50.0f);  // at least 20 ms went by
  EXPECT_GE(lib3d_prevdt, before + 0.02);
}

// ---------------------------------------------------------------------------
// Viewport, scissor, clears and surfaces.

TEST_F(FrameTest, ViewportOfTheWindowGrowsByTheMargin) {
  api->primaryMargin = 10;
  api->SetViewport(0, 0, 800, 600);
  EXPECT_EQ(Calls(), "SetViewport -10 0 810 600; SetScissor 0 0 810 600");
  const float viewport[6] = {-10, 0, 820, 600, 0, 1};
  EXPECT_EQ(memcmp(api->viewport, viewport, sizeof viewport), 0);
  const int clip[4] = {-10, 0, 810, 600};
  EXPECT_EQ(memcmp(api->clipRect, clip, sizeof clip), 0);
  EXPECT_FLOAT_EQ(api->screen.m[0], 410);
  EXPECT_FLOAT_EQ(api->screen.m[12], 400);
  EXPECT_FLOAT_EQ(api->proj2D.m[0], 2.0f / 820);
  EXPECT_FLOAT_EQ(api->proj2D.m[5], -2.0f / 600);

  // On a surface the margin does not apply.
  api->setupRenderTexture(1, 256, 256);
  api->SetParams(9, 50039);
  DuzodClearLog();
  api->SetViewport(10, 20, 110, 70);
  EXPECT_EQ(Calls(), "SetViewport 10 20 110 70; SetScissor 10 20 110 70");
  EXPECT_FLOAT_EQ(api->screen.m[12], 60);
  EXPECT_FLOAT_EQ(api->screen.m[13], 45);

  DuzodClearLog();
  api->SetScissor(1, 2, 3, 4);
  EXPECT_EQ(Calls(), "SetScissor 1 2 3 4");
}

TEST_F(FrameTest, Clears) {
  struct {
    const char* name;
    void (*clear)(C3DAPI*);
    const char* calls;
    int cleared;
  } const rows[] = {
      {"black", [](C3DAPI* a) { a->ClearVideoAndZBuffer(); }, "ClearVideoAndZbuffer 0 0 0 0", 1},
      {"colour", [](C3DAPI* a) { a->ClearVideoAndZBuffer(0.5f, 0.25f, 1); }, "ClearVideoAndZbuffer 0.5 0.25 1 0", 1},
      {"colour and alpha", [](C3DAPI* a) { a->ClearVideoAndZBuffer(0.5f, 0.25f, 1, 0.75f); },
       "ClearVideoAndZbuffer 0.5 0.25 1 0.75", 1},
      {"depth", [](C3DAPI* a) { a->ClearZBuffer(); }, "ClearZBuffer", 0},
      {"depth, rectangle unused", [](C3DAPI* a) { a->ClearZBuffer(1, 2, 3, 4); }, "ClearZBuffer", 0},
      {"stencil before a sized projection",
       [](C3DAPI* a) {
         a->cleared = 1;
         a->ClearStencilBuffer();
       },
       "ClearStencil; SetViewport 0 0 800 600; SetScissor 0 0 800 600", 0},
      {"stencil after a sized projection",
       [](C3DAPI* a) {
         a->projSize[0] = 640;
         a->projSize[1] = 480;
         a->ClearStencilBuffer();
       },
       "ClearStencil; SetViewport 0 0 640 480; SetScissor 0 0 640 480", 0},
      {"stencil without stencil",
       [](C3DAPI* a) {
         a->cleared = 1;
         a->stencilOn = 0;
         a->ClearStencilBuffer();
       },
       "", 0},
      {"stencil on a surface",
       [](C3DAPI* a) {
         a->SetParams(9, 50040);
         DuzodClearLog();
         a->ClearStencilBuffer();
       },
       "ClearStencil", 0},
      {"colour blend does nothing", [](C3DAPI* a) { a->SetColorBlend(1, 1, 1, 1); }, "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    api->cleared = 0;
    api->stencilOn = 1;
    DuzodClearLog();
    row.clear(api);
    EXPECT_EQ(Calls(), row.calls);
    EXPECT_EQ(api->cleared, row.cleared);
  }
}

TEST_F(FrameTest, SurfacePassesAndOutOfRangeNumbers) {
  api->setupRenderTexture(3, 64, 32);
  EXPECT_EQ(Calls(), "SetupRenderToTexture 3 64 32");
  EXPECT_EQ(api->secondaryWidth[3], 64);
  EXPECT_EQ(api->secondaryHeight[3], 32);
  const float viewport[6] = {0, 0, 64, 32, 0, 1};
  EXPECT_EQ(memcmp(api->secondaryViewports[3], viewport, sizeof viewport), 0);

  DuzodClearLog();
  api->setupRenderTexture(24, 64, 64);
  api->setupRenderTexture(-1, 64, 64);
  EXPECT_EQ(Calls(), "");

  api->cleanRenderTexture(3);
  EXPECT_EQ(Calls(), "CleanRenderToTexture 3");

  api->SetParams(9, 50041);
  EXPECT_FALSE(api->IsPrimarySurface());
  api->SetParams(9, 13);
  EXPECT_TRUE(api->IsPrimarySurface());
}

}  // namespace
