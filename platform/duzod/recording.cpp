// The recording back end: the MTL family kept in memory. Buffers are interleaved
// as the GPU would receive them, effects keep their constant blocks, textures
// their pixels, and every call goes into a log that tests read.
#include "platform/duzod/recording.h"

#include <limits.h>  // INT_MAX
#include <stdlib.h>  // malloc, calloc, realloc, free
#include <string.h>  // memcpy, memcmp, strlen, strnlen

#include <algorithm>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/backend.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"

namespace {

constexpr int kBufferSlots = 16384;
constexpr int kTextureSlots = 16384;
constexpr int kEffectSlots = 1024;
constexpr int kStreamSlots = 1024;  // entries of CVertexBuffer::stream_slots
constexpr int kSurfaces = 32;
constexpr int kTargetSurfaces = 24;
constexpr int kFirstTargetCode = 50038;
constexpr int kStages = 16;
constexpr int kNoTexture = -666;
constexpr int kMaxTextureSide = 16384;
constexpr int kConstantRegisters = 2048;
constexpr int kMaxPixelVectors = 4096;
constexpr long long kMaxBlockFloats = 1 << 24;

// Compare codes of the rendering interface.
enum { LESS = 256, GREATER, ALWAYS, LESSEQUAL, GREATEREQUAL, EQUAL, NOTEQUAL };

// Interleaved strides in bytes by layout code (8 has a stride but is not packed).
constexpr int kStrides[11] = {36, 20, 28, 36, 44, 32, 44, 52, 56, 72, 60};

struct GpuBuffer {
  unsigned char* block;  // owned; kept between uploads and grown when needed
  unsigned char* data;   // the contents, kSlotLead bytes into the block
  size_t size;
  size_t capacity;
};

struct Texture {
  unsigned char* pixels;  // null: free slot
  int width, height;
  bool mipmapped;
};

struct Surface {
  bool exists;  // has its colour and depth-stencil textures
  int width, height;  // of the textures
  int recorded_width, recorded_height;  // -1 after a clean
  unsigned char colour[4];  // last clear colour
};

// A declared constant of an effect: its place in the vertex block.
struct Constant {
  std::string name;
  int offset;  // floats
  int floats;  // room: 0 for kinds that take none
};

struct Effect {
  CVertexProgram* program;
  std::vector<Constant> constants;  // declared parameters in register order
  std::vector<std::string> pixel_vectors;
  std::vector<float> vertex;
  std::vector<float> fragment;
};

struct StagingBlock {
  size_t bytes;
  const CVertexBuffer* owner;
};

struct Recorder {
  std::vector<DuzodCall> log;
  DuzodState state;
  GpuBuffer buffers[kBufferSlots];
  unsigned char buffer_taken[kBufferSlots];
  int cursor;
  Texture textures[kTextureSlots];
  Effect* effects[kEffectSlots];
  Surface surfaces[kSurfaces];
  unsigned char window_colour[4];
  // Staging blocks this back end allocated, with their size and buffer: only
  // these are ever written or freed, and only for that buffer.
  std::unordered_map<void*, StagingBlock> staging;
};

// Never destroyed: buffers and textures held by other static objects (the interface's
// batches, the built-in effects) are released through this back end at exit, in an
// order that no file controls.
Recorder& rec = *new Recorder();  // () zero-fills the plain members, as a global would be

// ---- Log ----

int Log(const char* name) {
  DuzodCall c = {};
  c.name = name;
  c.applied = true;
  rec.log.push_back(c);
  return (int)rec.log.size() - 1;
}
void PutInt(int i, int v) {
  DuzodCall& c = rec.log[i];
  if (c.int_count < 8) c.ints[c.int_count++] = v;
}
void PutFloat(int i, float v) {
  DuzodCall& c = rec.log[i];
  if (c.float_count < 4) c.floats[c.float_count++] = v;
}
void PutInts(int i, std::initializer_list<int> values) {
  for (int v : values) PutInt(i, v);
}

void PutFloats(int i, std::initializer_list<float> values) {
  for (float v : values) PutFloat(i, v);
}

void PutPointer(int i, const void* p) {
  DuzodCall& c = rec.log[i];
  if (c.pointer_count < 2) c.pointers[c.pointer_count++] = p;
}
void Ignored(int i) { rec.log[i].applied = false; }
void Result(int i, int v) { rec.log[i].result = v; }

// ---- Render states ----

void ResetTextureCache() {
  for (int i = 0; i < kStages; ++i) rec.state.fragment_textures[i] = kNoTexture;
}

// A new render pass: texture bindings and the stencil reference start again;
// at frame begin, target switches and read-backs the depth mode becomes unknown.
void OpenPass(bool depth_unknown) {
  ResetTextureCache();
  rec.state.passes_opened++;
  rec.state.stencil_reference = 0;
  if (depth_unknown) rec.state.depth_mode = -1;
}

// Stencil settings by kind-12 value. kZts: Replace when the interface's flag
// C3DAPIBASE_ZBUFFER_TEST_STENCIL is set at the time of the call, else Keep.
constexpr int kZts = -1;
constexpr unsigned kAll = 0xffffffffu;
struct StencilRow {
  int value, reference, compare;
  unsigned mask;
  int front[3], back[3];
};
constexpr int K = DUZOD_KEEP, R = DUZOD_REPLACE;
const StencilRow kStencilRows[] = {
    {22, 1, ALWAYS, kAll, {K, kZts, DUZOD_INCREMENT_WRAP}, {K, K, K}},
    {23, 1, ALWAYS, kAll, {K, kZts, DUZOD_DECREMENT_WRAP}, {K, K, K}},
    {24, 1, ALWAYS, 1, {K, K, R}, {K, K, K}},
    {25, 0, EQUAL, kAll, {K, K, K}, {K, K, K}},
    {26, 1, EQUAL, kAll, {K, K, K}, {K, K, K}},
    {28, 1, NOTEQUAL, kAll, {K, K, K}, {K, K, K}},
    {29, 0, NOTEQUAL, kAll, {K, K, K}, {K, K, K}},
    {30, 1, LESSEQUAL, kAll, {K, K, K}, {K, K, K}},
    {31, 1, GREATEREQUAL, kAll, {K, K, K}, {K, K, K}},
    {32, 1, ALWAYS, kAll, {K, kZts, DUZOD_INCREMENT_CLAMP}, {K, K, K}},
    {33, 1, ALWAYS, kAll, {K, kZts, DUZOD_DECREMENT_CLAMP}, {K, K, K}},
    {78, 1, ALWAYS, 1, {K, kZts, R}, {K, K, K}},
    {90, 0, NOTEQUAL, kAll, {K, K, R}, {K, K, K}},
    {91, 0, EQUAL, kAll, {K, K, R}, {K, K, K}},
    {107, 1, ALWAYS, 255, {K, kZts, DUZOD_INCREMENT_WRAP}, {K, kZts, DUZOD_DECREMENT_WRAP}},
    {108, 1, ALWAYS, 255, {K, DUZOD_INCREMENT_WRAP, kZts}, {K, DUZOD_DECREMENT_WRAP, kZts}},
    {258, 1, ALWAYS, kAll, {K, K, K}, {K, K, K}},
    {265, 0, ALWAYS, kAll, {K, K, K}, {K, K, K}},
};

// Kind 1 depth modes and compares, kind 12 stencil modes; every kind ends by
// writing the depth part of the description. True when the value was honoured.
bool ApplyDepthStencil(int kind, int value) {
  DuzodState& s = rec.state;
  bool honoured = false;
  if (kind == 1) {
    honoured = true;
    if (value == 0) s.depth_mode = 0;
    else if (value == 1) s.depth_mode = 3;
    else if (value == 17) {
      if (s.depth_mode == 3) s.depth_mode = 1;
    } else if (value >= LESS && value <= GREATEREQUAL) s.depth_compare = value;
    else honoured = false;
  } else if (kind == 12) {
    for (const StencilRow& row : kStencilRows) {
      if (row.value != value) continue;
      const int zts = C3DAPIBASE_ZBUFFER_TEST_STENCIL ? DUZOD_REPLACE : DUZOD_KEEP;
      s.stencil_mode = value;
      s.stencil_compare = row.compare;
      s.stencil_read_mask = row.mask;
      for (int k = 0; k < 3; ++k) {
        s.stencil_front[k] = row.front[k] == kZts ? zts : row.front[k];
        s.stencil_back[k] = row.back[k] == kZts ? zts : row.back[k];
      }
      if (s.frame_open) s.stencil_reference = row.reference;
      if (value == 107) s.cull = 0;
      honoured = true;
      break;
    }
  }
  s.depth_compare_written = s.depth_mode == 0 ? ALWAYS : s.depth_compare;
  s.depth_write_written = (s.depth_mode & 2) != 0;
  return honoured;
}

void StartState() {
  DuzodState& s = rec.state;
  s = DuzodState{};
  s.target = -1;
  s.depth_mode = -1;
  s.depth_compare = LESS;
  s.blend_on = false;
  s.blend_source = 2;
  s.blend_destination = 1;
  s.write_color = true;
  s.cull = 0;
  s.fill_mode = 334;
  s.retina = 1.0f;
  ResetTextureCache();
  ApplyDepthStencil(1, 1);
  ApplyDepthStencil(12, 265);
}

void ColourBytes(float r, float g, float b, float a, unsigned char* out) {
  const float c[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i) {
    float v = c[i] != c[i] ? 0.0f : std::min(1.0f, std::max(0.0f, c[i]));
    out[i] = (unsigned char)(v * 255.0f + 0.5f);
  }
}

// ---- Frame and targets ----

int RecBegin() {
  const int i = Log("MTLBegin");
  Result(i, 1);
  if (rec.state.frame_open) {
    Ignored(i);
    return 1;
  }
  OpenPass(true);
  rec.state.frame_open = true;
  rec.state.target = -1;
  return 1;
}

void RecEnd() {
  const int i = Log("MTLEnd");
  if (!rec.state.frame_open) Ignored(i);
  rec.state.frame_open = false;
}

void RecFlipDoubleBuffer() {
  Log("MTLFlipDoubleBuffer");
  rec.state.frame_open = false;
  ResetTextureCache();
  rec.state.frames_presented++;
}

void RecFinish() {
  Log("MTLFinish");
  rec.state.frame_open = false;
  ResetTextureCache();
}

void RecFlush() { Log("MTLFlush"); }

void RecSetRenderTarget(int code) {
  const int i = Log("MTLSetRenderTarget");
  PutInt(i, code);
  DuzodState& s = rec.state;
  if (!s.frame_open) return Ignored(i);
  const bool surface = code >= kFirstTargetCode && code < kFirstTargetCode + kTargetSurfaces;
  const int target = surface ? code - kFirstTargetCode : -1;
  if (target != s.target) OpenPass(true);
  else ResetTextureCache();  // same target: the encoder stays, the bindings are forgotten
  s.target = target;
}

void RecSetupRenderToTexture(int surface, int width, int height) {
  const int i = Log("MTLSetupRenderToTexture");
  PutInts(i, {surface, width, height});
  if (surface < 0 || surface >= kSurfaces || width <= 0 || height <= 0 || width > kMaxTextureSide ||
      height > kMaxTextureSide)
    return Ignored(i);
  Surface& f = rec.surfaces[surface];
  f.recorded_width = width;
  f.recorded_height = height;
  if (!f.exists) {  // existing textures keep their size until a clean
    f.exists = true;
    f.width = width;
    f.height = height;
    memset(f.colour, 0, sizeof f.colour);
  }
}

void RecCleanRenderToTexture(int surface) {
  const int i = Log("MTLCleanRenderToTexture");
  PutInt(i, surface);
  if (surface < 0 || surface >= kSurfaces) return Ignored(i);
  Surface& f = rec.surfaces[surface];
  f.exists = false;
  f.width = f.height = 0;
  f.recorded_width = f.recorded_height = -1;
}

void RecSetViewport(float x1, float y1, float x2, float y2) {
  const int i = Log("MTLSetViewport");
  PutFloats(i, {x1, y1, x2, y2});
  if (!rec.state.frame_open) return Ignored(i);
  const float r[4] = {x1, y1, x2, y2};
  memcpy(rec.state.viewport, r, sizeof r);
  memcpy(rec.state.scissor, r, sizeof r);
}

void RecSetScissor(float x1, float y1, float x2, float y2) {
  const int i = Log("MTLSetScissor");
  PutFloats(i, {x1, y1, x2, y2});
  if (!rec.state.frame_open) return Ignored(i);
  const float r[4] = {x1, y1, x2, y2};
  memcpy(rec.state.scissor, r, sizeof r);
}

void RecActiveRetina(float factor) {
  PutFloat(Log("MTLActiveRetina"), factor);
  rec.state.retina = factor;
}

int RecGetScreenX() {
  const int i = Log("MTLGetScreenX");
  Result(i, rec.state.window_width);
  return rec.state.window_width;
}

int RecGetScreenY() {
  const int i = Log("MTLGetScreenY");
  Result(i, rec.state.window_height);
  return rec.state.window_height;
}

// ---- Clears: the colour globals are set at any time, the clear only in a frame ----

void RecClearVideoAndZbuffer(float r, float g, float b, float a) {
  const int i = Log("MTLClearVideoAndZbuffer");
  PutFloats(i, {r, g, b, a});
  MTLClear_Color_R = r;
  MTLClear_Color_G = g;
  MTLClear_Color_B = b;
  MTLClear_Color_A = a;
  if (!rec.state.frame_open) return Ignored(i);
  const int t = rec.state.target;
  if (t < 0) ColourBytes(r, g, b, a, rec.window_colour);
  else if (rec.surfaces[t].exists) ColourBytes(r, g, b, a, rec.surfaces[t].colour);
  OpenPass(false);
}

void RecClearZBuffer() {
  const int i = Log("MTLClearZBuffer");
  MTLClear_Color_R = MTLClear_Color_G = MTLClear_Color_B = MTLClear_Color_A = 0.0f;
  if (!rec.state.frame_open) return Ignored(i);
  OpenPass(false);
}

void RecClearStencil() {
  const int i = Log("MTLClearStencil");
  if (!rec.state.frame_open) return Ignored(i);
  OpenPass(false);
}

// ---- States ----

void RecSetZBufferStencil(int kind, int value) {
  const int i = Log("MTLSetZBufferStencil");
  PutInt(i, kind);
  PutInt(i, value);
  if (!ApplyDepthStencil(kind, value)) Ignored(i);
}

void RecSetAlphaBlending(bool on, int source, int destination) {
  const int i = Log("MTLSetAlphaBlending");
  PutInts(i, {on, source, destination});
  DuzodState& s = rec.state;
  if (!on) {
    s.blend_on = false;  // the factor codes stay
    return;
  }
  // The factor table has entries 0 to 11.
  if (source < 0 || source > 11 || destination < 0 || destination > 11) return Ignored(i);
  s.blend_on = true;
  s.blend_source = source;
  s.blend_destination = destination;
}

void RecColorMask(bool red, bool green, bool blue, bool alpha) {
  const int i = Log("MTLColorMask");
  PutInts(i, {red, green, blue, alpha});
  rec.state.write_color = red;
}

void RecSetCull(int mode) {
  const int i = Log("MTLSetCull");
  PutInt(i, mode);
  if (mode == 0) rec.state.cull = 0;
  else if (mode == 4) rec.state.cull = 1;
  else if (mode == 5) rec.state.cull = 2;
  else Ignored(i);
}

void RecZBias(int level) {
  const int i = Log("MTLZBias");
  PutInt(i, level);
  if (!rec.state.frame_open) return Ignored(i);
  rec.state.zbias = level;
}

void RecFillMode(int mode) {
  const int i = Log("MTLFillMode");
  PutInt(i, mode);
  if (!rec.state.frame_open || (mode != 333 && mode != 334)) return Ignored(i);
  rec.state.fill_mode = mode;
}

void RecSetAlgo(int algorithm) {
  PutInt(Log("MTLSetAlgo"), algorithm);
  rec.state.stencil_variant = algorithm;
}

// ---- GPU-buffer slots ----

// The first free slot at or above the cursor (every slot below it is taken);
// -1 when the table is full.
int TakeSlot() {
  for (int s = rec.cursor; s < kBufferSlots; ++s) {
    if (!rec.buffer_taken[s]) {
      rec.buffer_taken[s] = 1;
      rec.cursor = s + 1;
      return s;
    }
  }
  return -1;
}

bool SlotTaken(int slot) { return slot >= 0 && slot < kBufferSlots && rec.buffer_taken[slot]; }

void FreeSlot(int slot) {
  if (!SlotTaken(slot)) return;
  GpuBuffer& b = rec.buffers[slot];
  free(b.block);
  b = GpuBuffer{};
  rec.buffer_taken[slot] = 0;
  if (slot < rec.cursor) rec.cursor = slot;
}

// A slot's contents start this far into their block, so that they never lie a
// whole number of pages away from a staging block of the same size: copies between
// two such blocks run several times slower (4 KiB aliasing).
constexpr size_t kSlotLead = 2048 + 64;

// Makes the slot's buffer `size` bytes long and returns it (null when memory runs
// out). The contents are not kept when the buffer grows: every caller overwrites them.
unsigned char* SlotBytes(int slot, size_t size) {
  GpuBuffer& b = rec.buffers[slot];
  if (size > b.capacity) {
    unsigned char* p = (unsigned char*)malloc(size + kSlotLead);
    if (!p) return nullptr;
    free(b.block);
    b.block = p;
    b.data = p + kSlotLead;
    b.capacity = size;
  }
  b.size = size;
  return b.data;
}

// The buffer's staging block when this back end made it for that buffer.
StagingBlock* KnownStaging(const CVertexBuffer* vb) {
  auto it = rec.staging.find(vb->staging);
  return it != rec.staging.end() && it->second.owner == vb ? &it->second : nullptr;
}

void FreeStaging(CVertexBuffer* vb) {
  auto it = rec.staging.find(vb->staging);
  if (it != rec.staging.end() && it->second.owner == vb) {
    free(it->first);
    rec.staging.erase(it);
  }
  vb->staging = nullptr;
  vb->staging_size = 0;
}

// Layout code with the 32 offset folded away; -1 for a code without a layout.
int Layout(const CVertexBuffer* vb) {
  int layout = vb->vertex_layout;
  if (layout >= 32) layout -= 32;
  return layout >= 0 && layout <= 10 ? layout : -1;
}

bool Skinned(const CVertexBuffer* vb) { return (vb->format & VB_SKINNING) != 0; }

int Stride(const CVertexBuffer* vb, int layout) { return kStrides[layout] + (Skinned(vb) ? 16 : 0); }

// ---- Interleaving ----

// One attribute: its array, or null for the default of a missing array.
struct Source {
  const float* array;
  const float* fallback;  // kChunk vertices of the default
};

// Vertices are interleaved in chunks so that a default can stand in for a
// missing array with the same step as a real one.
constexpr int kChunk = 256;
struct Defaults {
  float zeros[kChunk * 4];
  float white[kChunk * 4];
  Defaults() {
    for (int k = 0; k < kChunk * 4; ++k) zeros[k] = 0.0f, white[k] = 1.0f;
  }
};
const Defaults defaults;

Source Attribute(const float* array, bool white = false) {
  return Source{array, white ? defaults.white : defaults.zeros};
}

// Copies vertex i of every field (widths W...) one after the other.
template <int W, int... Rest>
inline void CopyVertex(float* out, const float* const* in, int i) {
  memcpy(out, in[0] + (size_t)i * W, sizeof(float) * W);
  if constexpr (sizeof...(Rest) > 0) CopyVertex<Rest...>(out + W, in + 1, i);
}

// Writes n vertices of the attributes of widths W... one after the other.
template <int... W>
void Interleave(float* out, const Source* src, int n) {
  constexpr int widths[] = {W...};
  constexpr int count = (int)sizeof...(W);
  constexpr int stride = (W + ...);
  for (int start = 0; start < n; start += kChunk) {
    const int m = std::min(kChunk, n - start);
    const float* in[count];
    for (int f = 0; f < count; ++f)
      in[f] = src[f].array ? src[f].array + (size_t)start * (size_t)widths[f] : src[f].fallback;
    float* o = out + (size_t)start * stride;
    for (int i = 0; i < m; ++i, o += stride) CopyVertex<W...>(o, in, i);
  }
}

// Packs n vertices of vb into out by the layout. A missing array gives its
// default: colours white (as Init fills them), every other attribute zeros.
// Layout 8 and the skinned forms of layouts other than 5 are not packed.
void Pack(const CVertexBuffer* vb, int layout, float* out, int n) {
  const Source P = Attribute(vb->positions);
  const Source C = Attribute(vb->colours, true);
  const Source N = Attribute(vb->normals);
  const Source T0 = Attribute(vb->texcoords0);
  const Source T1 = Attribute(vb->texcoords1);
  const Source T2 = Attribute(vb->texcoords2);
  const Source T3 = Attribute(vb->texcoords3);
  if (Skinned(vb)) {
    if (layout == 5) {
      const Source s[] = {P, Attribute(vb->skin), N, T0};
      Interleave<3, 4, 3, 2>(out, s, n);
    }
    return;
  }
  switch (layout) {
    case 0:
    case 3: {
      const Source s[] = {P, C, T0};
      Interleave<3, 4, 2>(out, s, n);
      break;
    }
    case 1: {
      const Source s[] = {P, T0};
      Interleave<3, 2>(out, s, n);
      break;
    }
    case 2: {
      const Source s[] = {P, C};
      Interleave<3, 4>(out, s, n);
      break;
    }
    case 4:
    case 6: {
      const Source s[] = {P, C, T0, T1};
      Interleave<3, 4, 2, 2>(out, s, n);
      break;
    }
    case 5: {
      const Source s[] = {P, N, T0};
      Interleave<3, 3, 2>(out, s, n);
      break;
    }
    case 7: {
      const Source s[] = {P, C, T0, T1, T2};
      Interleave<3, 4, 2, 2, 2>(out, s, n);
      break;
    }
    case 9: {
      const Source s[] = {P, C, N, T0, T1, T2, T3};
      Interleave<3, 4, 3, 2, 2, 2, 2>(out, s, n);
      break;
    }
    case 10: {
      const Source s[] = {P, C, T0, T1, T2, T3};
      Interleave<3, 4, 2, 2, 2, 2>(out, s, n);
      break;
    }
    default:
      break;
  }
}

// ---- Buffers ----

void RecCreateBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLCreateBuffer");
  PutPointer(i, vb);
  if (!vb) return Ignored(i);
  FreeStaging(vb);  // a second Init: the earlier block would otherwise be lost
  const int layout = Layout(vb);
  vb->vertex_slot = TakeSlot();
  vb->index_slot = TakeSlot();
  if (layout == 5)
    for (int k = 0; k < std::min(vb->stream_count, kStreamSlots); ++k) vb->stream_slots[k] = TakeSlot();
  if (vb->vertex_slot < 0 || vb->index_slot < 0) Ignored(i);
  if (layout < 0 || vb->vertex_capacity <= 0) return;
  const long long bytes = (long long)Stride(vb, layout) * vb->vertex_capacity;
  if (bytes > INT_MAX) return Ignored(i);
  // Zeroed, so that the layouts that are not packed upload zeros.
  void* block = calloc((size_t)bytes, 1);
  if (!block) return Ignored(i);
  rec.staging[block] = StagingBlock{(size_t)bytes, vb};
  vb->staging = block;
  vb->staging_size = (int)bytes;
}

void RecUpdateVertexBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLUpdateVertexBuffer");
  PutPointer(i, vb);
  if (!vb) return Ignored(i);
  PutInt(i, vb->vertex_count);
  const int layout = Layout(vb);
  const StagingBlock* block = KnownStaging(vb);
  if (vb->vertex_count <= 0 || layout < 0 || !block || !SlotTaken(vb->vertex_slot)) return Ignored(i);
  const int stride = Stride(vb, layout);
  // Never more vertices than the arrays hold or the staging block takes.
  const int room = (int)std::min<size_t>(block->bytes / (size_t)stride, (size_t)INT_MAX);
  const int n = std::min({Skinned(vb) ? vb->vertex_capacity : vb->vertex_count, vb->vertex_capacity, room});
  if (n <= 0) return Ignored(i);
  vb->staging_size = (int)std::min<long long>((long long)stride * vb->vertex_count, INT_MAX);
  Pack(vb, layout, (float*)vb->staging, n);
  const size_t bytes = (size_t)stride * (size_t)n;
  unsigned char* gpu = SlotBytes(vb->vertex_slot, bytes);
  if (!gpu) return Ignored(i);
  memcpy(gpu, vb->staging, bytes);
}

void RecUpdateStreamVertexBuffer(CVertexBuffer* vb, int stream) {
  const int i = Log("MTLUpdateStreamVertexBuffer");
  PutPointer(i, vb);
  PutInt(i, stream);
  // Only layout 5 (unfolded) has streams.
  if (!vb || vb->vertex_layout != 5 || stream < 0 || stream >= std::min(vb->stream_count, kStreamSlots) ||
      vb->vertex_capacity <= 0 || !SlotTaken(vb->stream_slots[stream]))
    return Ignored(i);
  const Source s[] = {
      Attribute(vb->stream_positions ? vb->stream_positions[stream] : nullptr),
      Attribute(vb->stream_normals ? vb->stream_normals[stream] : nullptr),
      Attribute(vb->texcoords0),
  };
  unsigned char* gpu = SlotBytes(vb->stream_slots[stream], (size_t)32 * (size_t)vb->vertex_capacity);
  if (!gpu) return Ignored(i);
  Interleave<3, 3, 2>((float*)gpu, s, vb->vertex_capacity);
}

void RecUpdateIndexBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLUpdateIndexBuffer");
  PutPointer(i, vb);
  if (!vb) return Ignored(i);
  PutInt(i, vb->index_capacity);
  if (!vb->indices || vb->index_capacity <= 0 || !SlotTaken(vb->index_slot)) return Ignored(i);
  const size_t bytes = sizeof(int) * (size_t)vb->index_capacity;
  unsigned char* gpu = SlotBytes(vb->index_slot, bytes);
  if (!gpu) return Ignored(i);
  memcpy(gpu, vb->indices, bytes);
}

void ReleaseEffect(int slot) {
  if (slot < 0 || slot >= kEffectSlots) return;
  delete rec.effects[slot];
  rec.effects[slot] = nullptr;
}

void RecFreeBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLFreeBuffer");
  PutPointer(i, vb);
  if (!vb) return Ignored(i);
  FreeSlot(vb->index_slot);
  FreeSlot(vb->vertex_slot);
  if (Layout(vb) == 5) {
    for (int k = 0; k < std::min(vb->stream_count, kStreamSlots); ++k) {
      FreeSlot(vb->stream_slots[k]);
      vb->stream_slots[k] = -1;
    }
  }
  vb->vertex_slot = vb->index_slot = -1;
  FreeStaging(vb);
  if (vb->effect_slot >= 0 && !vb->effect_borrowed) {
    ReleaseEffect(vb->effect_slot);
    vb->effect_slot = -1;  // a stale id could later release another buffer's effect
  }
}

// ---- Effects ----

int RecSetProgramVertexBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLSetProgramVertexBuffer");
  PutPointer(i, vb);
  Result(i, -1);
  if (!vb || !vb->effect) {
    Ignored(i);
    return -1;
  }
  int slot = 0;
  while (slot < kEffectSlots && rec.effects[slot]) ++slot;
  if (slot == kEffectSlots) {
    Ignored(i);
    return -1;
  }
  const ShaderProgramFunctions* sh = Shader();
  CVertexProgram* program = vb->effect;
  Effect* e = new Effect;
  e->program = program;
  const int count = sh->ConstantCount ? std::min(sh->ConstantCount(program), kConstantRegisters) : 0;
  long long offset = 0;
  for (int r = 0; r < count; ++r) {
    const char* name = sh->ConstantName ? sh->ConstantName(program, r) : nullptr;
    if (!name) continue;  // unused register
    if (sh->ConstantText && sh->ConstantText(program, r)) continue;  // fixed value: no room
    const unsigned word = sh->ConstantKind ? (unsigned)sh->ConstantKind(program, r) : 0u;
    const unsigned kind = word & 0xffffu, length = word >> 16;
    const long long elements = length ? length : 1;
    const long long floats = kind == 1 ? 16 * elements : (kind == 2 || kind == 3) ? 4 * elements : 0;
    e->constants.push_back(Constant{name, (int)offset, (int)floats});
    offset += floats;
    if (offset > kMaxBlockFloats) {
      delete e;
      Ignored(i);
      return -1;
    }
  }
  const int pixels = sh->PixelVectorCount ? std::min(sh->PixelVectorCount(program), kMaxPixelVectors) : 0;
  for (int k = 0; k < pixels; ++k) {
    const char* name = sh->PixelVectorName ? sh->PixelVectorName(program, k) : nullptr;
    e->pixel_vectors.push_back(name ? name : "");
  }
  e->vertex.assign((size_t)offset, 0.0f);  // zeroed: parameters never set read as 0
  e->fragment.assign((size_t)std::max(pixels, 0) * 4, 0.0f);
  rec.effects[slot] = e;
  Result(i, slot);
  return slot;
}

void RecFreeProgramVertexBuffer(CVertexBuffer* vb) {
  const int i = Log("MTLFreeProgramVertexBuffer");
  PutPointer(i, vb);
  if (!vb) return Ignored(i);
  const int slot = vb->effect_slot;
  if (slot >= 0 && slot < kEffectSlots && rec.effects[slot] && !vb->effect_borrowed) ReleaseEffect(slot);
  else Ignored(i);
  vb->effect_slot = -1;
}

// ---- Parameter upload ----

bool NameIs(const char (&name)[24], const std::string& other) {
  const size_t n = strnlen(name, sizeof name);
  return other.size() == n && memcmp(name, other.data(), n) == 0;
}

// Room in floats of the declared parameter at the record's vertex offset,
// resolving the offset by name when it is not known (or does not start a
// parameter of this effect); -1 when the effect does not declare the name.
int VertexRoom(const Effect& e, Env* env) {
  if (env->vertex_offset >= 0) {
    auto it = std::lower_bound(e.constants.begin(), e.constants.end(), env->vertex_offset,
                               [](const Constant& c, int off) { return c.offset < off; });
    for (; it != e.constants.end() && it->offset == env->vertex_offset; ++it)
      if (it->floats > 0 && NameIs(env->name, it->name)) return it->floats;
    env->vertex_offset = -1;
  }
  for (const Constant& c : e.constants) {
    if (!NameIs(env->name, c.name)) continue;
    if (c.floats <= 0) return -1;
    env->vertex_offset = c.offset;
    return c.floats;
  }
  return -1;
}

// Copies count floats, within the room, to the record's vertex offset.
void ToVertexBlock(Effect& e, Env* env, const float* src, long long count) {
  const int room = VertexRoom(e, env);
  if (room <= 0) return;
  const size_t n = (size_t)std::min<long long>(std::max(count, 0LL), room);
  if ((size_t)env->vertex_offset + n <= e.vertex.size()) memcpy(&e.vertex[(size_t)env->vertex_offset], src, n * 4);
}

void VectorToBlocks(Effect& e, Env* env) {
  if (env->vertex_offset < 0 && env->fragment_offset >= 0) {
    const size_t off = (size_t)env->fragment_offset;
    if (off % 4 == 0 && off + 4 <= e.fragment.size()) memcpy(&e.fragment[off], env->value_vector, 16);
    return;
  }
  if (VertexRoom(e, env) > 0) return ToVertexBlock(e, env, env->value_vector, 4);
  for (size_t k = 0; k < e.pixel_vectors.size(); ++k) {
    if (!NameIs(env->name, e.pixel_vectors[k])) continue;
    env->fragment_offset = (int)(4 * k);
    memcpy(&e.fragment[4 * k], env->value_vector, 16);
    return;
  }
}

long long Elements(const Env* env) { return std::min(std::max(env->highest_element + 1, 0), 256); }

void Upload(Effect& e, Env* env) {
  switch (env->kind) {
    case 0: VectorToBlocks(e, env); break;
    case 1: ToVertexBlock(e, env, env->value_matrix, 16); break;
    case 2: ToVertexBlock(e, env, env->matrix_array, 16 * Elements(env)); break;
    case 3: ToVertexBlock(e, env, env->vector_array, 4 * Elements(env)); break;
    default: break;
  }
}

void Bind(int stage, int id) {
  const int i = Log("TextureBind");
  PutInts(i, {stage, id, id < 0 ? ~id : -1});
  rec.state.fragment_textures[stage] = id;
  const bool exists = id >= 0 ? (id < kTextureSlots && rec.textures[id].pixels) : (~id < kSurfaces && rec.surfaces[~id].exists);
  if (!exists) Ignored(i);
}

enum DrawKind { TRIANGLES, RANGE, STRIP, LINES };

// What every draw does before the GPU would draw: the effect holder's parameters
// reach the effect's blocks when they changed, and its fragment textures are
// bound where the stage holds another id (the line draw binds all of them, and
// only when the parameters changed). False when nothing can be drawn.
bool Prepare(CVertexBuffer* geometry, CVertexBuffer* holder, DrawKind kind) {
  if (!rec.state.frame_open || !geometry || !holder) return false;
  const int slot = holder->effect_slot;
  if (slot < 0 || slot >= kEffectSlots || !rec.effects[slot]) return false;
  Effect& e = *rec.effects[slot];
  const ShaderProgramFunctions* sh = Shader();
  CList<Env>* list = sh->Parameters ? sh->Parameters(e.program) : nullptr;
  const bool changed = holder->parameters_changed != 0;
  for (CElement<Env>* n = list ? list->First : nullptr; n; n = n->next) {
    Env* env = &n->data;
    if (changed) Upload(e, env);
    if (env->kind != 4 || env->stage < 0 || env->stage >= kStages) continue;
    if (kind == LINES) {
      if (changed) Bind(env->stage, env->texture);
    } else if (rec.state.fragment_textures[env->stage] != env->texture) {
      Bind(env->stage, env->texture);
    }
  }
  holder->parameters_changed = 0;
  return true;
}

void RecDrawPrimitives(CVertexBuffer* geometry, CVertexBuffer* effect) {
  const int i = Log("MTLDrawPrimitives");
  PutPointer(i, geometry);
  PutPointer(i, effect);
  PutInt(i, geometry ? geometry->index_count : 0);
  if (!Prepare(geometry, effect, TRIANGLES)) Ignored(i);
}

void RecDrawPrimitivesLines(CVertexBuffer* geometry, CVertexBuffer* effect) {
  const int i = Log("MTLDrawPrimitivesLines");
  PutPointer(i, geometry);
  PutPointer(i, effect);
  PutInt(i, geometry ? geometry->vertex_count : 0);
  if (!Prepare(geometry, effect, LINES)) Ignored(i);
}

void RangeDraw(const char* name, DrawKind kind, int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax,
               int start, int end, CVertexBuffer* effect) {
  const int i = Log(name);
  PutPointer(i, geometry);
  PutPointer(i, effect);
  PutInts(i, {pass, vertexMin, vertexMax, start, end, (int)std::min<long long>((long long)end - start, INT_MAX)});
  // Passes 0 to 15 and a non-empty range from index 0 on; anything else draws nothing.
  if (pass < 0 || pass >= 16 || start < 0 || end <= start) return Ignored(i);
  if (!Prepare(geometry, effect, kind)) Ignored(i);
}

void RecDrawPrimitivesRangePass(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start, int end,
                                CVertexBuffer* effect) {
  RangeDraw("MTLDrawPrimitivesRangePass", RANGE, pass, geometry, vertexMin, vertexMax, start, end, effect);
}

void RecDrawPrimitivesRangePassStrip(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start,
                                     int end, CVertexBuffer* effect) {
  RangeDraw("MTLDrawPrimitivesRangePassStrip", STRIP, pass, geometry, vertexMin, vertexMax, start, end, effect);
}

// ---- Textures and read-back ----

int NewTexture(int i, const void* rgba, int width, int height, bool mipmapped) {
  Result(i, -1);
  if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
    Ignored(i);
    return -1;
  }
  int id = 0;
  while (id < kTextureSlots && rec.textures[id].pixels) ++id;
  const size_t bytes = (size_t)width * (size_t)height * 4;
  unsigned char* pixels = id < kTextureSlots ? (unsigned char*)malloc(bytes) : nullptr;
  if (!pixels) {
    Ignored(i);
    return -1;
  }
  if (rgba) memcpy(pixels, rgba, bytes);
  else memset(pixels, 0, bytes);
  rec.textures[id] = Texture{pixels, width, height, mipmapped};
  Result(i, id);
  return id;
}

int RecAddTexture(void* rgba, int width, int height) {
  const int i = Log("MTLAddTexture");
  PutPointer(i, rgba);
  PutInt(i, width);
  PutInt(i, height);
  return NewTexture(i, rgba, width, height, false);
}

int RecAddTextureMipMap(void* rgba, int width, int height, int levels) {
  const int i = Log("MTLAddTextureMipMap");
  PutPointer(i, rgba);
  PutInts(i, {width, height, levels});
  return NewTexture(i, rgba, width, height, true);
}

// Kept as RGBA like the others; the channel count and edge mode are only logged.
int RecAddTextureFormat(void* rgba, int width, int height, int levels, int alpha, int clamp) {
  const int i = Log("MTLAddTextureFormat");
  PutPointer(i, rgba);
  PutInts(i, {width, height, levels, alpha, clamp});
  return NewTexture(i, rgba, width, height, levels > 0);
}

// Calls of fixed-function back ends: logged only.
void RecSetWriteMode(int mode, int stencil) { PutInts(Log("MTLSetWriteMode"), {mode, stencil}); }
void RecSetTextureUnitMode(int unit, int value) { PutInts(Log("MTLSetTextureUnitMode"), {unit, value}); }
int RecSurfaceIncomplete(int surface) {
  PutInt(Log("MTLSurfaceIncomplete"), surface);
  return 0;
}

Texture* LiveTexture(int id) {
  return id >= 0 && id < kTextureSlots && rec.textures[id].pixels ? &rec.textures[id] : nullptr;
}

// The rectangle is clipped to the texture; source rows stay width x 4 bytes.
void RecUpdateTexture(int id, int x, int y, int width, int height, char* rgba) {
  const int i = Log("MTLUpdateTexture");
  PutInts(i, {id, x, y, width, height});
  PutPointer(i, rgba);
  Texture* t = LiveTexture(id);
  if (!t || !rgba || width <= 0 || height <= 0) return Ignored(i);
  const long long x0 = std::max<long long>(x, 0), x1 = std::min<long long>((long long)x + width, t->width);
  const long long y0 = std::max<long long>(y, 0), y1 = std::min<long long>((long long)y + height, t->height);
  if (x0 >= x1 || y0 >= y1) return Ignored(i);
  for (long long row = y0; row < y1; ++row) {
    const unsigned char* src = (const unsigned char*)rgba + ((row - y) * width + (x0 - x)) * 4;
    memcpy(t->pixels + (row * t->width + x0) * 4, src, (size_t)(x1 - x0) * 4);
  }
}

void RecFreeTexture(int id) {
  const int i = Log("MTLFreeTexture");
  PutInt(i, id);
  Texture* t = LiveTexture(id);
  if (!t) return Ignored(i);
  free(t->pixels);
  *t = Texture{};
}

void RecSetTexture(int stage, int id) {
  const int i = Log("MTLSetTexture");
  PutInt(i, stage);
  PutInt(i, id);
  if (!rec.state.frame_open || stage < 0 || stage >= kStages) return Ignored(i);
  Bind(stage, id);
}

unsigned char* Filled(int width, int height, const unsigned char* colour) {
  const size_t n = (size_t)width * (size_t)height;
  unsigned char* p = (unsigned char*)malloc(n * 4);
  if (!p) return nullptr;
  for (size_t k = 0; k < n; ++k) memcpy(p + 4 * k, colour, 4);
  return p;
}

unsigned char* RecGetRawScreen() {
  const int i = Log("MTLGetRawScreen");
  const int w = rec.state.window_width, h = rec.state.window_height;
  MTL_primary_x = w;
  MTL_primary_y = h;
  PutInt(i, w);
  PutInt(i, h);
  unsigned char* p = w > 0 && h > 0 ? Filled(w, h, rec.window_colour) : nullptr;
  if (!p) Ignored(i);
  return p;
}

// A read-back ends the current pass and opens a new one; the target stays.
unsigned char* RecGetRawSecondary(int surface) {
  const int i = Log("MTLGetRawSecondary");
  PutInt(i, surface);
  if (surface < 0 || surface >= kSurfaces || !rec.surfaces[surface].exists) {
    Ignored(i);
    return nullptr;
  }
  const Surface& f = rec.surfaces[surface];
  unsigned char* p = Filled(f.width, f.height, f.colour);
  if (!p) Ignored(i);
  if (rec.state.frame_open) OpenPass(true);
  return p;
}

MTLFunctions Table() {
  MTLFunctions t = {};
  t.Begin = RecBegin;
  t.End = RecEnd;
  t.FlipDoubleBuffer = RecFlipDoubleBuffer;
  t.Finish = RecFinish;
  t.Flush = RecFlush;
  t.SetRenderTarget = RecSetRenderTarget;
  t.SetupRenderToTexture = RecSetupRenderToTexture;
  t.CleanRenderToTexture = RecCleanRenderToTexture;
  t.SetViewport = RecSetViewport;
  t.SetScissor = RecSetScissor;
  t.ActiveRetina = RecActiveRetina;
  t.GetScreenX = RecGetScreenX;
  t.GetScreenY = RecGetScreenY;
  t.ClearVideoAndZbuffer = RecClearVideoAndZbuffer;
  t.ClearZBuffer = RecClearZBuffer;
  t.ClearStencil = RecClearStencil;
  t.SetZBufferStencil = RecSetZBufferStencil;
  t.SetAlphaBlending = RecSetAlphaBlending;
  t.ColorMask = RecColorMask;
  t.SetCull = RecSetCull;
  t.ZBias = RecZBias;
  t.FillMode = RecFillMode;
  t.SetAlgo = RecSetAlgo;
  t.CreateBuffer = RecCreateBuffer;
  t.UpdateVertexBuffer = RecUpdateVertexBuffer;
  t.UpdateStreamVertexBuffer = RecUpdateStreamVertexBuffer;
  t.UpdateIndexBuffer = RecUpdateIndexBuffer;
  t.FreeBuffer = RecFreeBuffer;
  t.SetProgramVertexBuffer = RecSetProgramVertexBuffer;
  t.FreeProgramVertexBuffer = RecFreeProgramVertexBuffer;
  t.DrawPrimitives = RecDrawPrimitives;
  t.DrawPrimitivesLines = RecDrawPrimitivesLines;
  t.DrawPrimitivesRangePass = RecDrawPrimitivesRangePass;
  t.DrawPrimitivesRangePassStrip = RecDrawPrimitivesRangePassStrip;
  t.AddTexture = RecAddTexture;
  t.AddTextureMipMap = RecAddTextureMipMap;
  t.UpdateTexture = RecUpdateTexture;
  t.FreeTexture = RecFreeTexture;
  t.SetTexture = RecSetTexture;
  t.GetRawScreen = RecGetRawScreen;
  t.GetRawSecondary = RecGetRawSecondary;
  t.SetWriteMode = RecSetWriteMode;
  t.SetTextureUnitMode = RecSetTextureUnitMode;
  t.SurfaceIncomplete = RecSurfaceIncomplete;
  t.AddTextureFormat = RecAddTextureFormat;
  return t;
}

}  // namespace

void DuzodResetRecording() {
  rec.log.clear();
  for (int s = 0; s < kBufferSlots; ++s) {
    free(rec.buffers[s].block);
    rec.buffers[s] = GpuBuffer{};
    rec.buffer_taken[s] = 0;
  }
  rec.cursor = 0;
  for (Texture& t : rec.textures) {
    free(t.pixels);
    t = Texture{};
  }
  for (int e = 0; e < kEffectSlots; ++e) ReleaseEffect(e);
  for (Surface& f : rec.surfaces) f = Surface{false, 0, 0, -1, -1, {0, 0, 0, 0}};
  memset(rec.window_colour, 0, sizeof rec.window_colour);
  for (auto& block : rec.staging) free(block.first);
  rec.staging.clear();
  StartState();
  MTLClear_Color_R = MTLClear_Color_G = MTLClear_Color_B = MTLClear_Color_A = 0.0f;
  MTL_primary_x = MTL_primary_y = 0;
}

void DuzodInstallRecording() {
  DuzodResetRecording();
  const MTLFunctions table = Table();
  MTLInstall(&table);
}

void DuzodUninstallRecording() {
  MTLInstall(nullptr);
  DuzodResetRecording();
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

const DuzodState* DuzodGetState() { return &rec.state; }

void DuzodSetWindowSize(int width, int height) {
  rec.state.window_width = std::max(width, 0);
  rec.state.window_height = std::max(height, 0);
}

const unsigned char* DuzodBufferBytes(int slot, int* size) {
  const GpuBuffer* b = SlotTaken(slot) && rec.buffers[slot].size ? &rec.buffers[slot] : nullptr;
  if (size) *size = b ? (int)std::min<size_t>(b->size, INT_MAX) : 0;
  return b ? b->data : nullptr;
}

bool DuzodBufferTaken(int slot) { return SlotTaken(slot); }

const float* DuzodEffectVertexBlock(int slot, int* floats) {
  const Effect* e = slot >= 0 && slot < kEffectSlots ? rec.effects[slot] : nullptr;
  const bool some = e && !e->vertex.empty();
  if (floats) *floats = some ? (int)e->vertex.size() : 0;
  return some ? e->vertex.data() : nullptr;
}

const float* DuzodEffectFragmentBlock(int slot, int* floats) {
  const Effect* e = slot >= 0 && slot < kEffectSlots ? rec.effects[slot] : nullptr;
  const bool some = e && !e->fragment.empty();
  if (floats) *floats = some ? (int)e->fragment.size() : 0;
  return some ? e->fragment.data() : nullptr;
}

int DuzodEffectsTaken() {
  int n = 0;
  for (const Effect* e : rec.effects) n += e != nullptr;
  return n;
}

const unsigned char* DuzodTexturePixels(int id, int* width, int* height, bool* mipmapped) {
  const Texture* t = LiveTexture(id);
  if (width) *width = t ? t->width : 0;
  if (height) *height = t ? t->height : 0;
  if (mipmapped) *mipmapped = t && t->mipmapped;
  return t ? t->pixels : nullptr;
}

bool DuzodSurfaceSize(int surface, int* width, int* height) {
  const Surface* f = surface >= 0 && surface < kSurfaces && rec.surfaces[surface].exists ? &rec.surfaces[surface]
                                                                                           : nullptr;
  if (width) *width = f ? f->width : 0;
  if (height) *height = f ? f->height : 0;
  return f != nullptr;
}
