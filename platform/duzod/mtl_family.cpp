// The back-end function family over the one Duzod renderer: each MTL function
// forwards to kernelDUZODRender and does nothing (or gives 0) before it exists.
#include "platform/duzod/mtl_family.h"

#include "platform/duzod/renderer.h"
#include "render/backend.h"
#include "render/vertexbuffer.h"

namespace {

constexpr int kFirstTargetCode = 50038;
constexpr int kTargetSurfaces = 24;

DUZODRenderer* R() { return kernelDUZODRender; }

int Begin() { return R() && R()->begin() ? 1 : 0; }
void End() {
  if (R()) R()->end();
}
void FlipDoubleBuffer() {
  if (R()) R()->flipdoublebuffer();
}
void Finish() {
  if (R()) R()->finish();
}
void Flush() {}
void SetRenderTarget(int code) {
  if (!R()) return;
  if (code >= kFirstTargetCode && code < kFirstTargetCode + kTargetSurfaces) R()->setSecondary(code - kFirstTargetCode);
  else R()->setPrimary();
}
void SetupRenderToTexture(int surface, int width, int height) {
  if (!R() || surface < 0 || surface >= DUZOD_SURFACES || width < 1 || height < 1 || width > DUZOD_MAX_SIDE ||
      height > DUZOD_MAX_SIDE)
    return;
  R()->setupRenderPassDescriptorForSecondary(surface, width, height);
  R()->setupRenderPassDescriptorForSecondaryClear(surface);
}
void CleanRenderToTexture(int surface) {
  if (R()) R()->cleanRenderPassDescriptorForSecondary(surface);
}
void SetViewport(float x1, float y1, float x2, float y2) {
  if (!R()) return;
  R()->setViewport(x1, y1, x2, y2);
  R()->setScissor(x1, y1, x2, y2);
}
void SetScissor(float x1, float y1, float x2, float y2) {
  if (R()) R()->setScissor(x1, y1, x2, y2);
}
void ActiveRetina(float factor) {
  if (!R()) return;
  R()->retina = factor;
  if (R()->_view) R()->_view->retinaStuff();
}
int GetScreenX() { return R() && R()->_view ? (int)R()->_view->currentDrawable().texture().width() : 0; }
int GetScreenY() { return R() && R()->_view ? (int)R()->_view->currentDrawable().texture().height() : 0; }
void ClearVideoAndZbuffer(float r, float g, float b, float a) {
  if (!R()) return;
  MTLClear_Color_R = r;
  MTLClear_Color_G = g;
  MTLClear_Color_B = b;
  MTLClear_Color_A = a;
  R()->clearVideoAndZbuffer();
}
void ClearZBuffer() {
  if (!R()) return;
  MTLClear_Color_R = MTLClear_Color_G = MTLClear_Color_B = MTLClear_Color_A = 0.0f;
  R()->clearZBuffer();
}
void ClearStencil() {
  if (R()) R()->clearStencil();
}
void SetZBufferStencil(int kind, int value) {
  if (R()) R()->setZBufferStencil(kind, value);
}
void SetAlphaBlending(bool on, int source, int destination) {
  if (R()) R()->setAlphaBlending(on, source, destination);
}
void ColorMask(bool red, bool green, bool blue, bool alpha) {
  if (R()) R()->setColorMask(red, green, blue, alpha);
}
void SetCull(int mode) {
  if (!R()) return;
  if (mode == 0) R()->setCullMode(0);
  else if (mode == 4) R()->setCullMode(1);
  else if (mode == 5) R()->setCullMode(2);
}
void ZBias(int level) {
  if (R()) R()->setZBias(level);
}
void FillMode(int mode) {
  if (R()) R()->setFillMode(mode);
}
void SetAlphaTest(int on, float reference) {
  if (R()) R()->setAlphaTest(on != 0, reference);
}
void SetAlgo(int algorithm) {
  if (R()) R()->stencilshd = algorithm;
}
void CreateBuffer(CVertexBuffer* vb) {
  if (R()) R()->bufferInit(vb);
}
void UpdateVertexBuffer(CVertexBuffer* vb) {
  if (R()) R()->bufferVBUpdate(vb);
}
void UpdateStreamVertexBuffer(CVertexBuffer* vb, int stream) {
  if (R()) R()->bufferVBStreamUpdate(vb, stream);
}
void UpdateIndexBuffer(CVertexBuffer* vb) {
  if (R()) R()->bufferIBUpdate(vb);
}
void FreeProgramVertexBuffer(CVertexBuffer* vb) {
  if (!R() || !vb) return;
  if (vb->effect_slot >= 0 && !vb->effect_borrowed) R()->releaseEffect(vb->effect_slot);
  vb->effect_slot = -1;
}
void FreeBuffer(CVertexBuffer* vb) {
  if (!R() || !vb) return;
  R()->bufferKill(vb);
  // The released id is forgotten too: kept, it could later release a slot that
  // another buffer's effect has taken since.
  FreeProgramVertexBuffer(vb);
}
int SetProgramVertexBuffer(CVertexBuffer* vb) {
  if (!R()) return 0;
  return vb && vb->effect ? R()->createEffect(vb->effect) : -1;
}
void DrawPrimitives(CVertexBuffer* geometry, CVertexBuffer* effect) {
  if (R()) R()->primitiveTrianglesList(R()->_view, geometry, effect);
}
void DrawPrimitivesLines(CVertexBuffer* geometry, CVertexBuffer* effect) {
  if (R()) R()->primitiveLinesList(R()->_view, geometry, effect);
}
void DrawPrimitivesRangePass(int pass, CVertexBuffer* geometry, int, int, int start, int end, CVertexBuffer* effect) {
  if (R()) R()->primitiveTrianglesListMulti(R()->_view, geometry, effect, start, end, pass);
}
void DrawPrimitivesRangePassStrip(int pass, CVertexBuffer* geometry, int, int, int start, int end,
                                  CVertexBuffer* effect) {
  if (R()) R()->primitiveTrianglesListMultiStrip(R()->_view, geometry, effect, start, end, pass);
}
int AddTexture(void* rgba, int width, int height) { return R() ? R()->newTexture(rgba, width, height) : 0; }
int AddTextureMipMap(void* rgba, int width, int height, int levels) {
  return R() ? R()->newTextureMipMap(rgba, width, height, levels) : 0;
}
void UpdateTexture(int id, int x, int y, int width, int height, char* rgba) {
  if (R()) R()->modifyTexture(id, rgba, x, y, width, height);
}
void FreeTexture(int id) {
  if (R()) R()->deleteTexture(id);
}
void SetTexture(int stage, int id) {
  if (!R() || !R()->STARTED || stage < 0 || stage >= DUZOD_STAGES) return;
  R()->renderEncoder.setFragmentTexture(R()->textureOf(id), (duzod::UInteger)stage);
  R()->textures_id[stage] = id;
  if (R()->bindHook) R()->bindHook(stage, id);
}
unsigned char* GetRawScreen() { return R() ? R()->getRAWScreen() : nullptr; }
unsigned char* GetRawSecondary(int surface) { return R() ? R()->getRAWSecondary(surface) : nullptr; }

}  // namespace

MTLFunctions DuzodFamily() {
  MTLFunctions table = {};
  MTL_SHARED_ENTRIES(MTL_SET_ENTRY)
  table.End = End;
  table.Flush = Flush;
  table.ActiveRetina = ActiveRetina;
  table.SetAlgo = SetAlgo;
  table.SetAlphaTest = SetAlphaTest;
  table.DrawPrimitivesRangePassStrip = DrawPrimitivesRangePassStrip;
  // The fixed-function entries stay null: the draws do that work here.
  return table;
}

void DuzodInstallFamily() {
  const MTLFunctions family = DuzodFamily();
  MTLInstall(&family);
}
