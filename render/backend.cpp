// The back-end function family: each MTL function forwards to the installed
// back end; with nothing installed (or a null entry) it does nothing and gives 0.
#include "render/backend.h"

float MTLClear_Color_R = 0.0f, MTLClear_Color_G = 0.0f, MTLClear_Color_B = 0.0f, MTLClear_Color_A = 0.0f;
int MTL_primary_x = 0, MTL_primary_y = 0;
int C3DAPIBASE_ZBUFFER_TEST_STENCIL = 0;
int RenderFlavour = RENDER_FLAVOUR_DUZOD;

namespace {
MTLFunctions installed = {};
}  // namespace

void MTLInstall(const MTLFunctions* functions) { installed = functions ? *functions : MTLFunctions{}; }
MTLFunctions MTLInstalled() { return installed; }

int MTLBegin() { return installed.Begin ? installed.Begin() : 0; }
void MTLEnd() {
  if (installed.End) installed.End();
}
void MTLFlipDoubleBuffer() {
  if (installed.FlipDoubleBuffer) installed.FlipDoubleBuffer();
}
void MTLFinish() {
  if (installed.Finish) installed.Finish();
}
void MTLFlush() {
  if (installed.Flush) installed.Flush();
}
void MTLSetRenderTarget(int code) {
  if (installed.SetRenderTarget) installed.SetRenderTarget(code);
}
void MTLSetupRenderToTexture(int surface, int width, int height) {
  if (installed.SetupRenderToTexture) installed.SetupRenderToTexture(surface, width, height);
}
void MTLCleanRenderToTexture(int surface) {
  if (installed.CleanRenderToTexture) installed.CleanRenderToTexture(surface);
}
void MTLSetViewport(float x1, float y1, float x2, float y2) {
  if (installed.SetViewport) installed.SetViewport(x1, y1, x2, y2);
}
void MTLSetScissor(float x1, float y1, float x2, float y2) {
  if (installed.SetScissor) installed.SetScissor(x1, y1, x2, y2);
}
void MTLActiveRetina(float factor) {
  if (installed.ActiveRetina) installed.ActiveRetina(factor);
}
int MTLGetScreenX() { return installed.GetScreenX ? installed.GetScreenX() : 0; }
int MTLGetScreenY() { return installed.GetScreenY ? installed.GetScreenY() : 0; }

// The three-argument clear is the four-argument one with alpha 0.
void MTLClearVideoAndZbuffer(float r, float g, float b) {
  if (installed.ClearVideoAndZbuffer) installed.ClearVideoAndZbuffer(r, g, b, 0.0f);
}
void MTLClearVideoAndZbuffer(float r, float g, float b, float a) {
  if (installed.ClearVideoAndZbuffer) installed.ClearVideoAndZbuffer(r, g, b, a);
}
void MTLClearZBuffer() {
  if (installed.ClearZBuffer) installed.ClearZBuffer();
}
void MTLClearStencil() {
  if (installed.ClearStencil) installed.ClearStencil();
}

void MTLSetZBufferStencil(int kind, int value) {
  if (installed.SetZBufferStencil) installed.SetZBufferStencil(kind, value);
}
void MTLSetAlphaBlending(bool on, int source, int destination) {
  if (installed.SetAlphaBlending) installed.SetAlphaBlending(on, source, destination);
}
void MTLColorMask(bool red, bool green, bool blue, bool alpha) {
  if (installed.ColorMask) installed.ColorMask(red, green, blue, alpha);
}
void MTLSetCull(int mode) {
  if (installed.SetCull) installed.SetCull(mode);
}
void MTLZBias(int level) {
  if (installed.ZBias) installed.ZBias(level);
}
void MTLFillMode(int mode) {
  if (installed.FillMode) installed.FillMode(mode);
}
void MTLSetAlgo(int algorithm) {
  if (installed.SetAlgo) installed.SetAlgo(algorithm);
}

void MTLCreateBuffer(CVertexBuffer* vb) {
  if (installed.CreateBuffer) installed.CreateBuffer(vb);
}
void MTLUpdateVertexBuffer(CVertexBuffer* vb) {
  if (installed.UpdateVertexBuffer) installed.UpdateVertexBuffer(vb);
}
void MTLUpdateStreamVertexBuffer(CVertexBuffer* vb, int stream) {
  if (installed.UpdateStreamVertexBuffer) installed.UpdateStreamVertexBuffer(vb, stream);
}
void MTLUpdateIndexBuffer(CVertexBuffer* vb) {
  if (installed.UpdateIndexBuffer) installed.UpdateIndexBuffer(vb);
}
void MTLFreeBuffer(CVertexBuffer* vb) {
  if (installed.FreeBuffer) installed.FreeBuffer(vb);
}
int MTLSetProgramVertexBuffer(CVertexBuffer* vb) {
  return installed.SetProgramVertexBuffer ? installed.SetProgramVertexBuffer(vb) : 0;
}
void MTLFreeProgramVertexBuffer(CVertexBuffer* vb) {
  if (installed.FreeProgramVertexBuffer) installed.FreeProgramVertexBuffer(vb);
}
void MTLDrawPrimitives(CVertexBuffer* geometry, CVertexBuffer* effect) {
  if (installed.DrawPrimitives) installed.DrawPrimitives(geometry, effect);
}
void MTLDrawPrimitivesLines(CVertexBuffer* geometry, CVertexBuffer* effect) {
  if (installed.DrawPrimitivesLines) installed.DrawPrimitivesLines(geometry, effect);
}
void MTLDrawPrimitivesRangePass(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start, int end,
                                CVertexBuffer* effect) {
  if (installed.DrawPrimitivesRangePass)
    installed.DrawPrimitivesRangePass(pass, geometry, vertexMin, vertexMax, start, end, effect);
}
void MTLDrawPrimitivesRangePassStrip(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start,
                                     int end, CVertexBuffer* effect) {
  if (installed.DrawPrimitivesRangePassStrip)
    installed.DrawPrimitivesRangePassStrip(pass, geometry, vertexMin, vertexMax, start, end, effect);
}

int MTLAddTexture(void* rgba, int width, int height) {
  return installed.AddTexture ? installed.AddTexture(rgba, width, height) : 0;
}
int MTLAddTextureMipMap(void* rgba, int width, int height, int levels) {
  return installed.AddTextureMipMap ? installed.AddTextureMipMap(rgba, width, height, levels) : 0;
}
void MTLUpdateTexture(int id, int x, int y, int width, int height, char* rgba) {
  if (installed.UpdateTexture) installed.UpdateTexture(id, x, y, width, height, rgba);
}
void MTLFreeTexture(int id) {
  if (installed.FreeTexture) installed.FreeTexture(id);
}
void MTLSetTexture(int stage, int id) {
  if (installed.SetTexture) installed.SetTexture(stage, id);
}
unsigned char* MTLGetRawScreen() { return installed.GetRawScreen ? installed.GetRawScreen() : nullptr; }
unsigned char* MTLGetRawSecondary(int surface) {
  return installed.GetRawSecondary ? installed.GetRawSecondary(surface) : nullptr;
}
void MTLSetWriteMode(int mode, int stencil) {
  if (installed.SetWriteMode) installed.SetWriteMode(mode, stencil);
}
void MTLSetTextureUnitMode(int unit, int value) {
  if (installed.SetTextureUnitMode) installed.SetTextureUnitMode(unit, value);
}
int MTLSurfaceIncomplete(int surface) { return installed.SurfaceIncomplete ? installed.SurfaceIncomplete(surface) : 0; }
int MTLAddTextureFormat(void* rgba, int width, int height, int levels, int alpha, int clamp) {
  return installed.AddTextureFormat ? installed.AddTextureFormat(rgba, width, height, levels, alpha, clamp) : 0;
}
char* MTLTakeProgramMessage() { return installed.TakeProgramMessage ? installed.TakeProgramMessage() : nullptr; }
void MTLSelectPass(int pass) {
  if (installed.SelectPass) installed.SelectPass(pass);
}
void MTLSetAlphaTest(int on, float reference) {
  if (installed.SetAlphaTest) installed.SetAlphaTest(on, reference);
}
