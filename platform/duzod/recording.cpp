// The recording back end: the editor's back-end function family over a Duzod
// renderer on the recording device, with a log of every call in front of it.
// State and queries read the renderer and the device.
#include <limits.h>  // Required for: INT_MAX
#include <string.h>  // Required for: strcmp

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/duzod/mtl_family.h"
#include "platform/duzod/recording.h"
#include "platform/duzod/renderer.h"
#include "platform/duzodkit/duzod_record.h"
#include "platform/duzodkit/duzod_to_glsl.h"
#include "platform/kit/view.h"
#include "render/backend.h"
#include "render/vertexbuffer.h"

using namespace duzod;

namespace {

constexpr int kFirstTargetCode = 50038;
constexpr int kTargetSurfaces = 24;

struct Recorder {
  std::vector<DuzodCall> log;
  DuzodState state;  // the parts the log keeps; the rest is read from the renderer
  kit::View view;
  AppDUZODView* app = nullptr;
  MTLFunctions family = {};
  std::vector<unsigned char> pixels;  // the last texture read for DuzodTexturePixels
};
// Never destroyed: buffers and textures held by static objects are released
// through this back end at exit, in an order that no file controls.
Recorder& rec = *new Recorder();

DUZODRenderer* R() { return kernelDUZODRender; }

// ---- Log ----

int Log(const char* name) {
  DuzodCall c = {};
  c.name = name;
  c.applied = true;
  rec.log.push_back(c);
  return (int)rec.log.size() - 1;
}
void PutInts(int i, std::initializer_list<int> values) {
  DuzodCall& c = rec.log[(size_t)i];
  for (int v : values)
    if (c.int_count < 8) c.ints[c.int_count++] = v;
}
void PutFloats(int i, std::initializer_list<float> values) {
  DuzodCall& c = rec.log[(size_t)i];
  for (float v : values)
    if (c.float_count < 4) c.floats[c.float_count++] = v;
}
void PutPointer(int i, const void* p) {
  DuzodCall& c = rec.log[(size_t)i];
  if (c.pointer_count < 2) c.pointers[c.pointer_count++] = p;
}
void Ignored(int i) { rec.log[(size_t)i].applied = false; }
void Result(int i, int v) { rec.log[(size_t)i].result = v; }

bool Open() { return R() && R()->STARTED; }

// A texture bound by a draw or by MTLSetTexture.
void Bound(int stage, int id) {
  const int i = Log("TextureBind");
  PutInts(i, {stage, id, id < 0 ? ~id : -1});
  if (!R()->textureOf(id)) Ignored(i);
}

// ---- Frame and targets ----

int Begin() {
  const int i = Log("MTLBegin");
  Result(i, 1);
  if (Open()) Ignored(i);
  return rec.family.Begin();
}
void End() {
  const int i = Log("MTLEnd");
  if (!Open()) Ignored(i);
  rec.family.End();
}
void FlipDoubleBuffer() {
  Log("MTLFlipDoubleBuffer");
  rec.family.FlipDoubleBuffer();
  rec.state.frames_presented++;
}
void Finish() {
  Log("MTLFinish");
  rec.family.Finish();
}
void Flush() { Log("MTLFlush"); }
void SetRenderTarget(int code) {
  const int i = Log("MTLSetRenderTarget");
  PutInts(i, {code});
  if (!Open()) Ignored(i);
  rec.family.SetRenderTarget(code);
}
void SetupRenderToTexture(int surface, int width, int height) {
  const int i = Log("MTLSetupRenderToTexture");
  PutInts(i, {surface, width, height});
  if (surface < 0 || surface >= DUZOD_SURFACES || width < 1 || height < 1 || width > DUZOD_MAX_SIDE ||
      height > DUZOD_MAX_SIDE)
    Ignored(i);
  rec.family.SetupRenderToTexture(surface, width, height);
}
void CleanRenderToTexture(int surface) {
  const int i = Log("MTLCleanRenderToTexture");
  PutInts(i, {surface});
  if (surface < 0 || surface >= DUZOD_SURFACES) Ignored(i);
  rec.family.CleanRenderToTexture(surface);
}
void SetViewport(float x1, float y1, float x2, float y2) {
  const int i = Log("MTLSetViewport");
  PutFloats(i, {x1, y1, x2, y2});
  if (!Open()) return Ignored(i);
  const float r[4] = {x1, y1, x2, y2};
  std::copy(r, r + 4, rec.state.viewport);
  std::copy(r, r + 4, rec.state.scissor);
  rec.family.SetViewport(x1, y1, x2, y2);
}
void SetScissor(float x1, float y1, float x2, float y2) {
  const int i = Log("MTLSetScissor");
  PutFloats(i, {x1, y1, x2, y2});
  if (!Open()) return Ignored(i);
  const float r[4] = {x1, y1, x2, y2};
  std::copy(r, r + 4, rec.state.scissor);
  rec.family.SetScissor(x1, y1, x2, y2);
}
void ActiveRetina(float factor) {
  PutFloats(Log("MTLActiveRetina"), {factor});
  rec.family.ActiveRetina(factor);
}
int GetScreenX() {
  const int i = Log("MTLGetScreenX");
  Result(i, rec.state.window_width);
  return rec.state.window_width;
}
int GetScreenY() {
  const int i = Log("MTLGetScreenY");
  Result(i, rec.state.window_height);
  return rec.state.window_height;
}

// ---- Clears ----

void ClearVideoAndZbuffer(float r, float g, float b, float a) {
  const int i = Log("MTLClearVideoAndZbuffer");
  PutFloats(i, {r, g, b, a});
  if (!Open()) Ignored(i);
  rec.family.ClearVideoAndZbuffer(r, g, b, a);
}
void ClearZBuffer() {
  const int i = Log("MTLClearZBuffer");
  if (!Open()) Ignored(i);
  rec.family.ClearZBuffer();
}
void ClearStencil() {
  const int i = Log("MTLClearStencil");
  if (!Open()) Ignored(i);
  rec.family.ClearStencil();
}

// ---- States ----

bool StencilValue(int v) {
  static const int values[] = {22, 23, 24, 25, 26, 28, 29, 30, 31, 32, 33, 78, 90, 91, 107, 108, 258, 265};
  return std::find(std::begin(values), std::end(values), v) != std::end(values);
}

void SetZBufferStencil(int kind, int value) {
  const int i = Log("MTLSetZBufferStencil");
  PutInts(i, {kind, value});
  bool honoured = false;
  if (kind == 1) honoured = value == 0 || value == 1 || value == 17 || (value >= 256 && value <= 260);
  if (kind == 12 && StencilValue(value)) {
    honoured = true;
    rec.state.stencil_mode = value;
  }
  if (!honoured) Ignored(i);
  rec.family.SetZBufferStencil(kind, value);
}
void SetAlphaBlending(bool on, int source, int destination) {
  const int i = Log("MTLSetAlphaBlending");
  PutInts(i, {on, source, destination});
  if (on && (source < 0 || source > 11 || destination < 0 || destination > 11)) Ignored(i);
  rec.family.SetAlphaBlending(on, source, destination);
}
void ColorMask(bool red, bool green, bool blue, bool alpha) {
  PutInts(Log("MTLColorMask"), {red, green, blue, alpha});
  rec.family.ColorMask(red, green, blue, alpha);
}
void SetCull(int mode) {
  const int i = Log("MTLSetCull");
  PutInts(i, {mode});
  if (mode != 0 && mode != 4 && mode != 5) Ignored(i);
  rec.family.SetCull(mode);
}
void ZBias(int level) {
  const int i = Log("MTLZBias");
  PutInts(i, {level});
  if (!Open()) return Ignored(i);
  rec.state.zbias = level;
  rec.family.ZBias(level);
}
void FillMode(int mode) {
  const int i = Log("MTLFillMode");
  PutInts(i, {mode});
  if (!Open() || (mode != 333 && mode != 334)) return Ignored(i);
  rec.state.fill_mode = mode;
  rec.family.FillMode(mode);
}
// Passed on unlogged: the interface sends it with every alpha-test change.
void SetAlphaTest(int on, float reference) {
  if (rec.family.SetAlphaTest) rec.family.SetAlphaTest(on, reference);
}
void SetAlgo(int algorithm) {
  PutInts(Log("MTLSetAlgo"), {algorithm});
  rec.family.SetAlgo(algorithm);
}

// ---- Buffers and effects ----

unsigned long SlotSerial(int slot) {
  return slot >= 0 && slot < DUZOD_BUFFER_SLOTS ? R()->MTL_Buffers[(size_t)slot].serial() : 0;
}

void CreateBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLCreateBuffer");
  PutPointer(i, vb);
  if (!vb) return Ignored(i);
  rec.family.CreateBuffer(vb);
  if (vb->vertex_slot < 0 || vb->index_slot < 0) Ignored(i);
}
void UpdateVertexBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLUpdateVertexBuffer");
  PutPointer(i, vb);
  if (!vb) return Ignored(i);
  PutInts(i, {vb->vertex_count});
  const unsigned long before = SlotSerial(vb->vertex_slot);
  rec.family.UpdateVertexBuffer(vb);
  if (SlotSerial(vb->vertex_slot) == before) Ignored(i);
}
void UpdateStreamVertexBuffer(CVertexBuffer* vb, int stream) {
  const int i = Log("MTLUpdateStreamVertexBuffer");
  PutPointer(i, vb);
  PutInts(i, {stream});
  if (!vb || stream < 0 || stream >= std::min(vb->stream_count, 1024)) return Ignored(i);
  const unsigned long before = SlotSerial(vb->stream_slots[stream]);
  rec.family.UpdateStreamVertexBuffer(vb, stream);
  if (SlotSerial(vb->stream_slots[stream]) == before) Ignored(i);
}
void UpdateIndexBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLUpdateIndexBuffer");
  PutPointer(i, vb);
  if (!vb) return Ignored(i);
  PutInts(i, {vb->index_capacity});
  const unsigned long before = SlotSerial(vb->index_slot);
  rec.family.UpdateIndexBuffer(vb);
  if (SlotSerial(vb->index_slot) == before) Ignored(i);
}
void FreeBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLFreeBuffer");
  PutPointer(i, vb);
  if (!vb) return Ignored(i);
  rec.family.FreeBuffer(vb);
}
int SetProgramVertexBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLSetProgramVertexBuffer");
  PutPointer(i, vb);
  const int id = rec.family.SetProgramVertexBuffer(vb);
  Result(i, id);
  if (id < 0) Ignored(i);
  return id;
}
void FreeProgramVertexBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLFreeProgramVertexBuffer");
  PutPointer(i, vb);
  const int slot = vb ? vb->effect_slot : -1;
  if (!vb || slot < 0 || slot >= DUZOD_EFFECT_SLOTS || !R()->tab_effectsstack[slot] || vb->effect_borrowed) Ignored(i);
  rec.family.FreeProgramVertexBuffer(vb);
}

// A draw is applied when the device issued it.
template <class F>
void Draw(int i, F draw) {
  if (!R()) return Ignored(i);
  const unsigned long before = record::DrawsIssued();
  draw();
  if (record::DrawsIssued() == before) Ignored(i);
}

void DrawPrimitives(CVertexBuffer* geometry, CVertexBuffer* effect) {
  const int i = Log("MTLDrawPrimitives");
  PutPointer(i, geometry);
  PutPointer(i, effect);
  PutInts(i, {geometry ? geometry->index_count : 0});
  Draw(i, [&] { rec.family.DrawPrimitives(geometry, effect); });
}
void DrawPrimitivesLines(CVertexBuffer* geometry, CVertexBuffer* effect) {
  const int i = Log("MTLDrawPrimitivesLines");
  PutPointer(i, geometry);
  PutPointer(i, effect);
  PutInts(i, {geometry ? geometry->vertex_count : 0});
  Draw(i, [&] { rec.family.DrawPrimitivesLines(geometry, effect); });
}
int RangeLog(const char* name, int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start, int end,
             CVertexBuffer* effect) {
  const int i = Log(name);
  PutPointer(i, geometry);
  PutPointer(i, effect);
  PutInts(i, {pass, vertexMin, vertexMax, start, end, (int)std::min<long long>((long long)end - start, INT_MAX)});
  return i;
}
void DrawPrimitivesRangePass(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start, int end,
                             CVertexBuffer* effect) {
  const int i = RangeLog("MTLDrawPrimitivesRangePass", pass, geometry, vertexMin, vertexMax, start, end, effect);
  Draw(i, [&] { rec.family.DrawPrimitivesRangePass(pass, geometry, vertexMin, vertexMax, start, end, effect); });
}
void DrawPrimitivesRangePassStrip(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start,
                                  int end, CVertexBuffer* effect) {
  const int i = RangeLog("MTLDrawPrimitivesRangePassStrip", pass, geometry, vertexMin, vertexMax, start, end, effect);
  Draw(i, [&] { rec.family.DrawPrimitivesRangePassStrip(pass, geometry, vertexMin, vertexMax, start, end, effect); });
}

// ---- Textures and read-back ----

int AddTexture(void* rgba, int width, int height) {
  const int i = Log("MTLAddTexture");
  PutPointer(i, rgba);
  PutInts(i, {width, height});
  const int id = rec.family.AddTexture(rgba, width, height);
  Result(i, id);
  if (id < 0) Ignored(i);
  return id;
}
int AddTextureMipMap(void* rgba, int width, int height, int levels) {
  const int i = Log("MTLAddTextureMipMap");
  PutPointer(i, rgba);
  PutInts(i, {width, height, levels});
  const int id = rec.family.AddTextureMipMap(rgba, width, height, levels);
  Result(i, id);
  if (id < 0) Ignored(i);
  return id;
}
bool LiveTexture(int id) { return R() && id >= 0 && id < DUZOD_TEXTURE_SLOTS && R()->textures[(size_t)id]; }
void UpdateTexture(int id, int x, int y, int width, int height, char* rgba) {
  const int i = Log("MTLUpdateTexture");
  PutInts(i, {id, x, y, width, height});
  PutPointer(i, rgba);
  if (!LiveTexture(id) || !rgba || width <= 0 || height <= 0) Ignored(i);
  else {
    const DUZODTexture* t = R()->textures[(size_t)id];
    const long long x0 = std::max(x, 0), x1 = std::min<long long>((long long)x + width, t->width());
    const long long y0 = std::max(y, 0), y1 = std::min<long long>((long long)y + height, t->height());
    if (x0 >= x1 || y0 >= y1) Ignored(i);
  }
  rec.family.UpdateTexture(id, x, y, width, height, rgba);
}
void FreeTexture(int id) {
  const int i = Log("MTLFreeTexture");
  PutInts(i, {id});
  if (!LiveTexture(id)) Ignored(i);
  rec.family.FreeTexture(id);
}
void SetTexture(int stage, int id) {
  const int i = Log("MTLSetTexture");
  PutInts(i, {stage, id});
  if (!Open() || stage < 0 || stage >= DUZOD_STAGES) return Ignored(i);
  rec.family.SetTexture(stage, id);
}
unsigned char* GetRawScreen() {
  const int i = Log("MTLGetRawScreen");
  unsigned char* p = rec.state.window_width > 0 && rec.state.window_height > 0 ? rec.family.GetRawScreen() : nullptr;
  if (!p) MTL_primary_x = MTL_primary_y = 0;
  PutInts(i, {MTL_primary_x, MTL_primary_y});
  if (!p) Ignored(i);
  return p;
}
unsigned char* GetRawSecondary(int surface) {
  const int i = Log("MTLGetRawSecondary");
  PutInts(i, {surface});
  unsigned char* p = rec.family.GetRawSecondary(surface);
  if (!p) Ignored(i);
  return p;
}

// The viewer's entries, for render tests in the viewer's flavour: its textures
// are kept as RGBA like the others (channels and edge mode only logged), the
// rest is logged only.
int AddTextureFormat(void* rgba, int width, int height, int levels, int alpha, int clamp) {
  const int i = Log("MTLAddTextureFormat");
  PutPointer(i, rgba);
  PutInts(i, {width, height, levels, alpha, clamp});
  const int id = !R() ? -1
                 : levels > 0 ? R()->newTextureMipMap(rgba, width, height, levels)
                              : R()->newTexture(rgba, width, height);
  Result(i, id);
  if (id < 0) Ignored(i);
  return id;
}
void SetWriteMode(int mode, int stencil) { PutInts(Log("MTLSetWriteMode"), {mode, stencil}); }
void SetTextureUnitMode(int unit, int value) { PutInts(Log("MTLSetTextureUnitMode"), {unit, value}); }
int SurfaceIncomplete(int surface) {
  PutInts(Log("MTLSurfaceIncomplete"), {surface});
  return 0;
}

MTLFunctions Table() {
  MTLFunctions table = {};
  MTL_SHARED_ENTRIES(MTL_SET_ENTRY)
  table.End = End;
  table.Flush = Flush;
  table.ActiveRetina = ActiveRetina;
  table.SetAlgo = SetAlgo;
  table.SetAlphaTest = SetAlphaTest;
  table.DrawPrimitivesRangePassStrip = DrawPrimitivesRangePassStrip;
  table.SetWriteMode = SetWriteMode;
  table.SetTextureUnitMode = SetTextureUnitMode;
  table.SurfaceIncomplete = SurfaceIncomplete;
  table.AddTextureFormat = AddTextureFormat;
  return table;
}

// The layer keeps a drawable of at least 1 x 1, so that frames open while the
// window's reported size is 0.
void SizeView() {
  if (!rec.app) return;
  rec.app->setFrameSize(std::max(rec.state.window_width, 1), std::max(rec.state.window_height, 1));
}

// Interface codes of the Duzod compare functions and stencil operations.
int CompareCode(UInteger f) {
  switch (f) {
    case CompareFunctionLess: return 256;
    case CompareFunctionGreater: return 257;
    case CompareFunctionAlways: return 258;
    case CompareFunctionLessEqual: return 259;
    case CompareFunctionGreaterEqual: return 260;
    case CompareFunctionEqual: return 261;
    case CompareFunctionNotEqual: return 262;
    default: return 263;
  }
}
int OpCode(UInteger op) {
  switch (op) {
    case StencilOperationZero: return DUZOD_ZERO;
    case StencilOperationKeep: return DUZOD_KEEP;
    case StencilOperationReplace: return DUZOD_REPLACE;
    case StencilOperationInvert: return DUZOD_INVERT;
    case StencilOperationIncrementClamp: return DUZOD_INCREMENT_CLAMP;
    case StencilOperationDecrementClamp: return DUZOD_DECREMENT_CLAMP;
    case StencilOperationIncrementWrap: return DUZOD_INCREMENT_WRAP;
    default: return DUZOD_DECREMENT_WRAP;
  }
}

}  // namespace

void DuzodResetRecording() {
  rec.log.clear();
  MTLFunctions installed_family = DuzodFamily();
  rec.family = installed_family;
  DuzodDestroyRenderer();
  delete rec.app;
  rec.app = nullptr;
  record::SetLogging(false);
  record::ClearLog();
  rec.state = DuzodState{};
  rec.state.stencil_mode = 265;
  rec.state.fill_mode = 334;
  rec.view = kit::View{};
  rec.app = new AppDUZODView(&rec.view, NewRecordingDevice());
  SizeView();
  DuzodCreateRenderer(rec.app)->bindHook = Bound;
  MTLClear_Color_R = MTLClear_Color_G = MTLClear_Color_B = MTLClear_Color_A = 0.0f;
  MTL_primary_x = MTL_primary_y = 0;
}

namespace {

// The viewer's flavour writes GLSL, which only the viewer's own back end
// compiles: here its effects are taken as libraries without functions, so that
// their calls are still recorded. The editor's flavour goes through the GLSL
// translator as on the device.
bool TranslateForFlavour(const std::string& source, LibraryEntries* entries, Error* error) {
  if (RenderOpenGL()) return true;
  return TranslateLibraryEntries(source, entries, error);
}

}  // namespace

void DuzodInstallRecording() {
  DuzodResetRecording();
  SetLibraryTranslator(TranslateForFlavour);
  const MTLFunctions table = Table();
  MTLInstall(&table);
}

void DuzodUninstallRecording() {
  SetLibraryTranslator(nullptr);
  MTLInstall(nullptr);
  DuzodResetRecording();
  record::SetLogging(true);
}

int DuzodLogCount() { return (int)rec.log.size(); }
const DuzodCall* DuzodLogAt(int i) { return i >= 0 && i < (int)rec.log.size() ? &rec.log[(size_t)i] : nullptr; }
int DuzodCountCalls(const char* name) {
  int n = 0;
  for (const DuzodCall& c : rec.log) n += name && strcmp(c.name, name) == 0;
  return n;
}
int DuzodCountApplied(const char* name) {
  int n = 0;
  for (const DuzodCall& c : rec.log) n += name && c.applied && strcmp(c.name, name) == 0;
  return n;
}
const DuzodCall* DuzodFindCall(const char* name, int n) {
  if (!name || n < 0) return nullptr;
  for (const DuzodCall& c : rec.log)
    if (strcmp(c.name, name) == 0 && n-- == 0) return &c;
  return nullptr;
}
void DuzodClearLog() { rec.log.clear(); }

int DuzodValidationFailures() { return record::Failures(); }
std::string DuzodValidationMessages() {
  std::string s;
  for (const std::string& m : record::Messages()) s += m + "\n";
  return s;
}

const DuzodState* DuzodGetState() {
  DuzodState& s = rec.state;
  const DUZODRenderer* r = R();
  if (!r) return &s;
  s.frame_open = r->STARTED;
  s.passes_opened = r->passesOpened;
  s.target = r->_rendertarget;
  s.depth_mode = r->zbufferstate;
  s.depth_compare = CompareCode(r->tmpcomparefn);
  s.depth_compare_written = CompareCode(r->depthStateDesc.depthCompareFunction);
  s.depth_write_written = r->depthStateDesc.depthWriteEnabled;
  s.stencil_reference = r->STARTED ? (int)r->stencilref : 0;
  const StencilDescriptor& f = r->depthStateDesc.front;
  const StencilDescriptor& b = r->depthStateDesc.back;
  s.stencil_compare = CompareCode(f.stencilCompareFunction);
  s.stencil_read_mask = f.readMask;
  const UInteger front[3] = {f.stencilFailureOperation, f.depthFailureOperation, f.depthStencilPassOperation};
  const UInteger back[3] = {b.stencilFailureOperation, b.depthFailureOperation, b.depthStencilPassOperation};
  for (int k = 0; k < 3; ++k) s.stencil_front[k] = OpCode(front[k]), s.stencil_back[k] = OpCode(back[k]);
  s.stencil_variant = r->stencilshd;
  s.blend_on = r->BlendEnable;
  s.blend_source = r->SrcBlend;
  s.blend_destination = r->DstBlend;
  s.write_color = r->writeColor;
  s.cull = r->cull;
  s.retina = r->retina;
  std::copy(r->textures_id, r->textures_id + DUZOD_STAGES, s.fragment_textures);
  return &s;
}

void DuzodSetWindowSize(int width, int height) {
  rec.state.window_width = std::max(width, 0);
  rec.state.window_height = std::max(height, 0);
  SizeView();
}

const unsigned char* DuzodBufferBytes(int slot, int* size) {
  const Buffer* b = R() && slot >= 0 && slot < DUZOD_BUFFER_SLOTS && R()->MTL_tabBuffers[(size_t)slot] &&
                            R()->MTL_Buffers[(size_t)slot]
                        ? &R()->MTL_Buffers[(size_t)slot]
                        : nullptr;
  if (size) *size = b ? (int)std::min<UInteger>(b->length(), INT_MAX) : 0;
  return b ? (const unsigned char*)b->contents() : nullptr;
}

bool DuzodBufferTaken(int slot) {
  return R() && slot >= 0 && slot < DUZOD_BUFFER_SLOTS && R()->MTL_tabBuffers[(size_t)slot];
}

namespace {
const MTLEffect* EffectAt(int slot) {
  return R() && slot >= 0 && slot < DUZOD_EFFECT_SLOTS && R()->tab_effectsstack[slot] ? R()->effectsstack[slot]
                                                                                       : nullptr;
}
}  // namespace

const float* DuzodEffectVertexBlock(int slot, int* floats) {
  const MTLEffect* e = EffectAt(slot);
  const bool some = e && !e->_vertexOffset.empty();
  if (floats) *floats = some ? (int)e->_vertexOffset.size() : 0;
  return some ? e->_vertexOffset.data() : nullptr;
}

const float* DuzodEffectFragmentBlock(int slot, int* floats) {
  const MTLEffect* e = EffectAt(slot);
  const bool some = e && !e->_fragmentOffset.empty();
  if (floats) *floats = some ? (int)e->_fragmentOffset.size() : 0;
  return some ? e->_fragmentOffset.data() : nullptr;
}

int DuzodEffectsTaken() {
  int n = 0;
  for (int k = 0; R() && k < DUZOD_EFFECT_SLOTS; ++k) n += R()->tab_effectsstack[k] != 0;
  return n;
}

const unsigned char* DuzodTexturePixels(int id, int* width, int* height, bool* mipmapped) {
  const DUZODTexture* t = LiveTexture(id) ? R()->textures[(size_t)id] : nullptr;
  if (width) *width = t ? (int)t->width() : 0;
  if (height) *height = t ? (int)t->height() : 0;
  if (mipmapped) *mipmapped = t && t->mipmap();
  if (!t) return nullptr;
  rec.pixels.assign((size_t)t->width() * t->height() * 4, 0);
  t->texture().getBytes(rec.pixels.data(), (UInteger)t->width() * 4, RegionMake2D(0, 0, t->width(), t->height()), 0);
  return rec.pixels.data();
}

bool DuzodSurfaceSize(int surface, int* width, int* height) {
  const Texture t = R() && surface >= 0 && surface < DUZOD_SURFACES ? R()->_renderSecondary[surface] : Texture();
  if (width) *width = (int)t.width();
  if (height) *height = (int)t.height();
  return (bool)t;
}
