// The frame cycle of the interface: BEGIN, END and presentation, drawing the batched
// quads and lines, viewports, scissors, clears and the off-screen surfaces' passes.
#include <string.h>  // Required for: memset()

#include "render/api.h"
#include "render/builtin_effects.h"
#include "render/backend.h"
#include "render/intrange.h"

// Quads a batch buffer can hold: its vertices and indices as Init made them.
int QuadRoom(const CVertexBuffer& vb) {
  if (!vb.positions || !vb.indices) return 0;
  int n = RENDER_QUADS;
  if (vb.vertex_capacity / 4 < n) n = vb.vertex_capacity / 4;
  if (vb.index_capacity / 6 < n) n = vb.index_capacity / 6;
  return n;
}

namespace {

// The buffer drawn for a batch: its level-of-detail twin while that is switched on.
CVertexBuffer* Drawn(const C3DAPIBASE& api, CVertexBuffer& vb) {
  return api.lod && vb.lod_buffer ? vb.lod_buffer : &vb;
}

// "Tex" of a quad effect: the light-map page in use, else the stage 0 texture.
void QuadTexture(const C3DAPIBASE& api, CVertexBuffer* fx) {
  if (api.quadLightmap >= 0) fx->setLightmap("Tex", api.quadLightmap);
  else fx->setTexture("Tex", api.textures[0]);
}

void DepthMode(C3DAPIBASE* api, int mode) {
  api->add(81);
  api->set(81, mode);
  MTLSetZBufferStencil(1, mode);
}

}  // namespace

void C3DAPIBASE::BuildScreen(float x, float y, float w, float h, float minZ, float maxZ) {
  memset(screen.m, 0, sizeof screen.m);
  screen.m[0] = w / 2;
  screen.m[12] = w / 2 + x;
  screen.m[5] = h / 2;
  screen.m[13] = h / 2 + y;
  screen.m[10] = maxZ - minZ;
  screen.m[14] = minZ;
  screen.m[15] = 1;
}

void C3DAPIBASE::BuildProj2D(float w, float h) {
  memset(proj2D.m, 0, sizeof proj2D.m);
  proj2D.m[0] = w != 0 ? 2 / w : 0;
  proj2D.m[5] = h != 0 ? -2 / h : 0;
  proj2D.m[10] = 1;
  proj2D.m[15] = 1;
  if (RenderOpenGL()) {
    // Clip depth runs from -1 to 1, and surfaces are stored bottom row first.
    const bool onSurface = surface >= 0 && surface < RENDER_SURFACES && getState(74) != RENDER_TARGET_WINDOW;
    if (onSurface) proj2D.m[5] = -proj2D.m[5];
    proj2D.m[10] = 2;
    proj2D.m[14] = -1;
  }
}

// ---------------------------------------------------------------------------
// Frame cycle.

// False when the back end opened no frame (none installed, or no drawable).
bool C3DAPIBASE::BEGIN() {
  statVertices = statTriangles = statIndexTriangles = statDraws = 0;
  if (!drawingLines) UpdateLines();
  Flush();
  DepthMode(this, 259);
  return MTLBegin() != 0;
}

void C3DAPIBASE::END() {
  Flush();
  if (surface != -1) {
    // Back to the window's viewport matrix; the viewport itself stays as it is.
    surface = -1;
    BuildScreen(0, 0, (float)width, (float)height, 0, 1);
  }
  MTLEnd();
}

void C3DAPIBASE::FlipDoubleBuffer() {
  MTLFlipDoubleBuffer();
  const double now = getLIB3DTime();
  const float ms = (float)((now - lib3d_prevdt) * 1000.0);
  lib3d_prevdt = now;
  if (ms > 0) fps = 1000.0f / ms;
}

// ---------------------------------------------------------------------------
// Batches.

void C3DAPIBASE::Flush() {
  if (drawingBatch) return;

  // The second batch is drawn only through an override quad effect, else dropped.
  if (quadCount2 > 0 && quadCount <= 0) {
    int n = QuadRoom(quads2);
    if (quadCount2 < n) n = quadCount2;
    quads2.vertex_count = 4 * n;
    quads2.index_count = 6 * n;
    quads2.UnlockVertices();
    drawingBatch = 1;
    CVertexBuffer* keptBuffer = vertexBuffer;
    CVertexBuffer* keptEffect = effect;
    if (quadEffect) {
      QuadTexture(*this, quadEffect);
      quadEffect->setFloat("ALPHA", alphaRef);
      quadEffect->setMatrix("PROJ", proj2D);
      effect = quadEffect;
      UpdateLines();
      vertexBuffer = Drawn(*this, quads2);
      if (n > 0) DrawVertexBuffer();
    }
    vertexBuffer = keptBuffer;
    effect = keptEffect;
    quads2.LockVertices();
    quadCount2 = 0;
    drawingBatch = 0;
  }

  UpdateLines();

  if (quadCount > 0) {
    int n = QuadRoom(quads);
    if (quadCount < n) n = quadCount;
    quads.vertex_count = 4 * n;
    quads.index_count = 6 * n;
    quads.UnlockVertices();
    drawingBatch = 1;
    CVertexBuffer* keptBuffer = vertexBuffer;
    CVertexBuffer* keptEffect = effect;

    CVertexBuffer* fx;
    if (quadEffect) {
      fx = quadEffect;
      QuadTexture(*this, fx);
      fx->setFloat("ALPHA", alphaRef);
    } else if (alphaTest) {
      fx = &effect_hll_quads_alphatest;
      QuadTexture(*this, fx);
      fx->setFloat("ALPHA", alphaRef);
    } else if (textures[0] < 0) {
      // An off-screen surface used as texture.
      fx = &effect_hll_quads_snd;
      fx->setTexture("Tex", textures[0]);
    } else {
      fx = states[105].active && states[105].value == 0 ? &effect_hll_quads : &effect_hll_quads_blend;
      QuadTexture(*this, fx);
    }
    fx->setMatrix("PROJ", proj2D);
    effect = fx;

    // The 2D quads draw over everything unless they asked for the depth test;
    // the depth mode comes back on, not to what it was.
    const bool depthOff = !quadEffect && quadsDepth == 0;
    UpdateLines();
    if (depthOff) DepthMode(this, 0);
    vertexBuffer = Drawn(*this, quads);
    // 2D quads face the viewer only with facing mode 1: in any other culling
    // they are drawn with culling off (the draw sets the culling back after).
    if (n > 0 && !keepStates && getState(80) != 1) MTLSetCull(0);
    if (n > 0) DrawVertexBuffer();
    if (depthOff) DepthMode(this, 1);

    vertexBuffer = keptBuffer;
    effect = keptEffect;
    quads.LockVertices();
    quadCount = 0;
    quadsDepth = 0;
    drawingBatch = 0;
  }

  MTLFlush();
}

namespace {

// Draws one line batch with the colour-only effect and empties it.
void DrawLines(C3DAPIBASE* api, CVertexBuffer& batch, int& count, bool world) {
  int n = count;
  if (n > batch.vertex_capacity) n = batch.vertex_capacity;
  batch.vertex_count = n;
  batch.UnlockVertices();
  // Kept, not cleared: a flush that draws pending lines is itself still drawing.
  const unsigned char keptBatch = api->drawingBatch;
  api->drawingBatch = 1;
  CVertexBuffer* keptBuffer = api->vertexBuffer;
  CVertexBuffer* keptEffect = api->effect;
  if (world) effect_hll_diffuse_nomap.setMatrixWorldViewProj("MODEL");
  else effect_hll_diffuse_nomap.setMatrix("MODEL", api->proj2D);
  api->effect = &effect_hll_diffuse_nomap;
  api->drawingLines = 1;
  api->vertexBuffer = &batch;
  if (n > 0) api->DrawVertexBuffer();
  api->drawingLines = 0;
  api->drawingBatch = keptBatch;
  api->vertexBuffer = keptBuffer;
  api->effect = keptEffect;
  batch.LockVertices();
  count = 0;
}

}  // namespace

void C3DAPIBASE::UpdateLines() {
  if (drawingLines) return;
  if (lines2DCount > 0) DrawLines(this, lines2D, lines2DCount, false);
  if (lines3DCount > 0) DrawLines(this, lines3D, lines3DCount, true);
}

// ---------------------------------------------------------------------------
// Viewport, scissor and clears.

void C3DAPIBASE::SetViewport(int x1, int y1, int x2, int y2) {
  UpdateLines();
  const bool window = getState(74) == RENDER_TARGET_WINDOW;
  const int sx1 = x1, sx2 = x2;
  // Corners stay in the int range and sizes are taken wide: any corners give a
  // viewport, the farthest ones a very large one.
  if (window) {
    const int m = TruncatedInt(primaryMargin);
    x1 = HeldInt((long long)x1 - m);
    x2 = HeldInt((long long)x2 + m);
  }
  clipRect[0] = x1;
  clipRect[1] = y1;
  clipRect[2] = x2;
  clipRect[3] = y2;
  const float v[6] = {(float)x1, (float)y1, (float)((long long)x2 - x1), (float)((long long)y2 - y1), 0, 1};
  memcpy(viewport, v, sizeof viewport);
  MTLSetViewport((float)x1, (float)y1, (float)x2, (float)y2);
  BuildScreen(v[0], v[1], v[2], v[3], v[4], v[5]);
  BuildProj2D(v[2], v[3]);
  const int scissorX2 = window ? TruncatedInt((float)sx2 + primaryMargin) : sx2;
  MTLSetScissor((float)sx1, (float)y1, (float)scissorX2, (float)y2);
}

void C3DAPIBASE::SetScissor(int x1, int y1, int x2, int y2) {
  MTLSetScissor((float)x1, (float)y1, (float)x2, (float)y2);
}

void C3DAPIBASE::ClearVideoAndZBuffer() {
  cleared = 1;
  MTLClearVideoAndZbuffer(0.0f, 0.0f, 0.0f);
}

void C3DAPIBASE::ClearVideoAndZBuffer(float r, float g, float b) {
  cleared = 1;
  MTLClearVideoAndZbuffer(r, g, b);
}

void C3DAPIBASE::ClearVideoAndZBuffer(float r, float g, float b, float a) {
  cleared = 1;
  MTLClearVideoAndZbuffer(r, g, b, a);
}

void C3DAPIBASE::ClearZBuffer() { MTLClearZBuffer(); }

void C3DAPIBASE::ClearZBuffer(int, int, int, int) { MTLClearZBuffer(); }

void C3DAPIBASE::ClearStencilBuffer() {
  cleared = 0;
  if (!stencilOn) return;
  MTLClearStencil();
  if (getState(74) == RENDER_TARGET_WINDOW) {
    // Before any sized projection the window's own size stands in for it.
    if (projSize[0] > 0 && projSize[1] > 0) SetViewport(0, 0, projSize[0], projSize[1]);
    else SetViewport(0, 0, width, height);
  }
}

void C3DAPIBASE::SetColorBlend(float, float, float, float) {}

// ---------------------------------------------------------------------------
// Off-screen surfaces.

void C3DAPIBASE::setupRenderTexture(int n, int w, int h) {
  if (n < 0 || n >= RENDER_SURFACES) return;
  secondaryWidth[n] = w;
  secondaryHeight[n] = h;
  MTLSetupRenderToTexture(n, w, h);
  const float v[6] = {0, 0, (float)w, (float)h, 0, 1};
  memcpy(secondaryViewports[n], v, sizeof v);
}

void C3DAPIBASE::cleanRenderTexture(int n) { MTLCleanRenderToTexture(n); }

bool C3DAPIBASE::IsPrimarySurface() { return surface == -1; }
