// Tests of the MTL family over the recording back end: frame rules, states,
// buffer interleaving, effect constant blocks, texture binds and read-back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/duzod/recording.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"


namespace {

// ---- A compiled effect: the back end reads the program itself ----

struct RealProgram {
  CVertexProgram* p = new CVertexProgram;
  explicit RealProgram(const char* defines) {
    const std::string text =
        std::string("[DEFINES]\n") + defines + "[TECHNIQUE]\n[PASS0]\n[SHADER]\nOut = vec4(0,0,0,1);\n";
    ok = p->read_shader(text.c_str(), 0x1043800) != 0;
  }
  ~RealProgram() { delete p; }
  Env* Add(const char* name, int kind) {
    Env* e = p->parameters.InsertLast();
    strncpy(e->name, name, sizeof e->name - 1);
    e->kind = kind;
    return e;
  }
  CVertexProgram* program() { return p; }
  bool ok = false;
};

// ---- A buffer built by hand: fields and arrays set directly ----

struct HandBuffer {
  CVertexBuffer* vb = new CVertexBuffer;

  HandBuffer(int format, int layout, int vertices, int indices = 0, int streams = 0) {
    vb->format = format;
    vb->vertex_layout = layout;
    vb->vertex_capacity = vb->vertex_count = vertices;
    vb->index_capacity = vb->index_count = indices;
    vb->stream_count = streams;
    for (int k = 0; k < streams; ++k) vb->stream_slots[k] = -1;
  }
  // Values first, first + 1, ... over the whole array.
  static float* Array(int floats, float first) {
    float* a = (float*)malloc(sizeof(float) * (size_t)floats);
    for (int k = 0; k < floats; ++k) a[k] = first + (float)k;
    return a;
  }
  // The arrays the format asks for, with distinct values: positions from 1,
  // colours 10, normals 20, sets 0 to 3 from 30, 40, 50, 60, skin 70.
  void Fill() {
    const int f = vb->format, n = vb->vertex_capacity;
    if (f & (VB_POSITIONS | VB_ALL_ATTRIBUTES)) vb->positions = Array(3 * n, 1);
    if (f & (VB_COLOURS | VB_COLOURS_TEX1 | VB_ALL_ATTRIBUTES)) vb->colours = Array(4 * n, 10);
    if (f & VB_NORMALS) vb->normals = Array(3 * n, 20);
    if (f & (VB_TEX0 | VB_ALL_ATTRIBUTES)) vb->texcoords0 = Array(2 * n, 30);
    if (f & (VB_TEX1 | VB_TEX1_LAYOUT6 | VB_COLOURS_TEX1 | VB_ALL_ATTRIBUTES)) vb->texcoords1 = Array(2 * n, 40);
    if (f & (VB_TEX2 | VB_ALL_ATTRIBUTES)) vb->texcoords2 = Array(2 * n, 50);
    if (f & (VB_TEX3 | VB_ALL_ATTRIBUTES)) vb->texcoords3 = Array(2 * n, 60);
    if (f & VB_SKINNING) vb->skin = Array(4 * n, 70);
    if (vb->index_capacity > 0) {
      vb->indices = (int*)malloc(sizeof(int) * (size_t)vb->index_capacity);
      for (int k = 0; k < vb->index_capacity; ++k) vb->indices[k] = 1000 + k;
    }
    if (vb->stream_count > 0) {
      vb->stream_positions = (float**)calloc((size_t)vb->stream_count, sizeof(float*));
      vb->stream_normals = (float**)calloc((size_t)vb->stream_count, sizeof(float*));
      for (int s = 0; s < vb->stream_count; ++s) {
        vb->stream_positions[s] = Array(3 * n, 100.0f * (float)(s + 1));
        vb->stream_normals[s] = Array(3 * n, 100.0f * (float)(s + 1) + 50);
      }
    }
  }
  ~HandBuffer() {
    MTLFreeBuffer(vb);
    vb->staging = nullptr;
    float** arrays[] = {&vb->positions, &vb->colours, &vb->normals, &vb->texcoords0, &vb->texcoords1,
                        &vb->texcoords2, &vb->texcoords3, &vb->skin};
    for (float** a : arrays) {
      free(*a);
      *a = nullptr;
    }
    free(vb->indices);
    vb->indices = nullptr;
    for (int s = 0; vb->stream_positions && s < vb->stream_count; ++s) {
      free(vb->stream_positions[s]);
      free(vb->stream_normals[s]);
    }
    free(vb->stream_positions);
    free(vb->stream_normals);
    vb->stream_positions = vb->stream_normals = nullptr;
    vb->stream_count = 0;
    vb->effect = nullptr;
    vb->format = 0;
    delete vb;
  }
};

std::vector<float> Floats(const unsigned char* bytes, int size) {
  std::vector<float> v((size_t)size / 4);
  if (size > 0) memcpy(v.data(), bytes, v.size() * 4);
  return v;
}

std::vector<float> SlotFloats(int slot) {
  int size = 0;
  const unsigned char* b = DuzodBufferBytes(slot, &size);
  return Floats(b, size);
}

int SlotSize(int slot) {
  int size = 0;
  DuzodBufferBytes(slot, &size);
  return size;
}

class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    DuzodInstallRecording();
    ShaderInstallCompiler();
  }
  void TearDown() override {
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }
  const DuzodState& S() { return *DuzodGetState(); }
  bool LastApplied(const char* name) {
    const DuzodCall* c = DuzodFindCall(name, DuzodCountCalls(name) - 1);
    return c && c->applied;
  }
};

// ---- Before anything is installed ----

TEST(RecordingDefaults, EveryFunctionDoesNothingAndGivesZero) {
  MTLInstall(nullptr);
  EXPECT_EQ(MTLBegin(), 0);
  EXPECT_EQ(MTLGetScreenX(), 0);
  EXPECT_EQ(MTLGetScreenY(), 0);
  EXPECT_EQ(MTLSetProgramVertexBuffer(nullptr), 0);
  unsigned char px[4] = {1, 2, 3, 4};
  EXPECT_EQ(MTLAddTexture(px, 1, 1), 0);
  EXPECT_EQ(MTLAddTextureMipMap(px, 1, 1, 1), 0);
  EXPECT_EQ(MTLGetRawScreen(), nullptr);
  EXPECT_EQ(MTLGetRawSecondary(0), nullptr);
  // The void members with hostile arguments: nothing happens, nothing is read.
  MTLEnd();
  MTLFlipDoubleBuffer();
  MTLFinish();
  MTLFlush();
  MTLSetRenderTarget(50040);
  MTLSetupRenderToTexture(1, 8, 8);
  MTLCleanRenderToTexture(1);
  MTLSetViewport(0, 0, 1, 1);
  MTLSetScissor(0, 0, 1, 1);
  MTLActiveRetina(2);
  MTLClearVideoAndZbuffer(1, 1, 1);
  MTLClearVideoAndZbuffer(1, 1, 1, 1);
  MTLClearZBuffer();
  MTLClearStencil();
  MTLSetZBufferStencil(1, 0);
  MTLSetAlphaBlending(true, 3, 4);
  MTLColorMask(false, true, true, true);
  MTLSetCull(4);
  MTLZBias(3);
  MTLFillMode(333);
  MTLSetAlgo(1);
  MTLCreateBuffer(nullptr);
  MTLUpdateVertexBuffer(nullptr);
  MTLUpdateStreamVertexBuffer(nullptr, 0);
  MTLUpdateIndexBuffer(nullptr);
  MTLFreeBuffer(nullptr);
  MTLFreeProgramVertexBuffer(nullptr);
  MTLDrawPrimitives(nullptr, nullptr);
  MTLDrawPrimitivesLines(nullptr, nullptr);
  MTLDrawPrimitivesRangePass(0, nullptr, 0, 0, 0, 3, nullptr);
  MTLDrawPrimitivesRangePassStrip(0, nullptr, 0, 0, 0, 3, nullptr);
  MTLUpdateTexture(0, 0, 0, 1, 1, nullptr);
  MTLFreeTexture(0);
  MTLSetTexture(0, 0);
  EXPECT_EQ(MTLClear_Color_R + MTLClear_Color_A, 0.0f);
  EXPECT_EQ(DuzodLogCount(), 0);
}

TEST(RecordingDefaults, UninstallGoesBackToNothing) {
  DuzodInstallRecording();
  EXPECT_EQ(MTLBegin(), 1);
  DuzodUninstallRecording();
  EXPECT_EQ(MTLBegin(), 0);
  EXPECT_EQ(DuzodLogCount(), 0);
}

// ---- Frame, targets and states ----

TEST_F(Recording, RenderTargetCodes) {
  struct Row {
    int code, target;
  } rows[] = {{50038, 0}, {50061, 23}, {50040, 2}, {50062, -1}, {13, -1}, {50037, -1}, {-2147483647 - 1, -1}};
  MTLBegin();
  for (const Row& r : rows) {
    MTLSetRenderTarget(50045);
    MTLSetRenderTarget(r.code);
    EXPECT_EQ(S().target, r.target) << r.code;
  }
  // Outside a frame the call changes nothing.
  MTLSetRenderTarget(50041);
  MTLEnd();
  MTLSetRenderTarget(50038);
  EXPECT_EQ(S().target, 3);
  EXPECT_FALSE(LastApplied("MTLSetRenderTarget"));
}

TEST_F(Recording, CullCodes) {
  struct Row {
    int mode, cull;
    bool applied;
  } rows[] = {{4, 1, true}, {1, 1, false}, {2, 1, false}, {5, 2, true}, {3, 2, false}, {0, 0, true}, {1, 0, false}};
  for (const Row& r : rows) {
    MTLSetCull(r.mode);
    EXPECT_EQ(S().cull, r.cull) << r.mode;
    EXPECT_EQ(LastApplied("MTLSetCull"), r.applied) << r.mode;
  }
}

TEST_F(Recording, DepthModesInOrder) {
  // Start: test and write, compare LESS, stencil DISABLE.
  EXPECT_EQ(S().depth_mode, 3);
  EXPECT_EQ(S().depth_compare, 256);
  EXPECT_EQ(S().stencil_mode, 265);
  struct Row {
    int kind, value, mode, compare, compare_written;
    bool write_written, applied;
  } rows[] = {
      {1, 259, 3, 259, 259, true, true},    // LESSEQUAL
      {1, 261, 3, 259, 259, true, false},   // EQUAL is not honoured
      {1, 17, 1, 259, 259, false, true},    // WRITEOFF from test and write
      {1, 17, 1, 259, 259, false, true},
      {1, 0, 0, 259, 258, false, true},     // off: compare always
      {1, 17, 0, 259, 258, false, true},    // WRITEOFF keeps off
      {5, 0, 0, 259, 258, false, false},    // other kinds change nothing
      {1, 257, 0, 257, 258, false, true},
      {1, 1, 3, 257, 257, true, true},
      {12, 9999, 3, 257, 257, true, false},
  };
  for (const Row& r : rows) {
    MTLSetZBufferStencil(r.kind, r.value);
    SCOPED_TRACE(testing::Message() << r.kind << "/" << r.value);
    EXPECT_EQ(S().depth_mode, r.mode);
    EXPECT_EQ(S().depth_compare, r.compare);
    EXPECT_EQ(S().depth_compare_written, r.compare_written);
    EXPECT_EQ(S().depth_write_written, r.write_written);
    EXPECT_EQ(LastApplied("MTLSetZBufferStencil"), r.applied);
    EXPECT_EQ(S().stencil_mode, 265);
  }
  // A frame begins with the mode unknown; the next call writes depth writes on.
  MTLSetZBufferStencil(1, 0);
  MTLBegin();
  EXPECT_EQ(S().depth_mode, -1);
  MTLSetZBufferStencil(1, 259);
  EXPECT_EQ(S().depth_compare_written, 259);
  EXPECT_TRUE(S().depth_write_written);
}

TEST_F(Recording, StencilModes) {
  MTLSetZBufferStencil(12, 22);  // INCREMENT, flag off
  EXPECT_EQ(S().stencil_mode, 22);
  EXPECT_EQ(S().stencil_compare, 258);
  EXPECT_EQ(S().stencil_front[0], DUZOD_KEEP);
  EXPECT_EQ(S().stencil_front[1], DUZOD_KEEP);
  EXPECT_EQ(S().stencil_front[2], DUZOD_INCREMENT_WRAP);
  EXPECT_EQ(S().stencil_reference, 0);  // outside a frame the pass keeps its reference
  C3DAPIBASE_ZBUFFER_TEST_STENCIL = 1;
  MTLBegin();
  MTLSetZBufferStencil(12, 78);  // SET_ZERO: reference 1, Replace on depth fail and pass
  EXPECT_EQ(S().stencil_reference, 1);
  EXPECT_EQ(S().stencil_read_mask, 1u);
  EXPECT_EQ(S().stencil_front[1], DUZOD_REPLACE);
  EXPECT_EQ(S().stencil_front[2], DUZOD_REPLACE);
  C3DAPIBASE_ZBUFFER_TEST_STENCIL = 0;
  MTLSetZBufferStencil(12, 264);  // ENABLE: no stencil setting
  EXPECT_EQ(S().stencil_mode, 78);
  MTLSetZBufferStencil(5, 22);
  EXPECT_EQ(S().stencil_mode, 78);
  MTLSetCull(4);
  MTLSetZBufferStencil(12, 108);  // keeps culling
  EXPECT_EQ(S().cull, 1);
  EXPECT_EQ(S().stencil_back[1], DUZOD_DECREMENT_WRAP);
  MTLSetZBufferStencil(12, 107);  // no culling
  EXPECT_EQ(S().cull, 0);
  EXPECT_EQ(S().stencil_read_mask, 255u);
  MTLClearStencil();  // a new pass keeps the stencil mode's reference
  EXPECT_EQ(S().stencil_reference, 1);
}

TEST_F(Recording, FrameOnlyCallsAreIgnoredOutsideAFrame) {
  struct Row {
    const char* name;
    void (*call)();
  } rows[] = {
      {"MTLSetViewport", [] { MTLSetViewport(1, 2, 3, 4); }},
      {"MTLSetScissor", [] { MTLSetScissor(1, 2, 3, 4); }},
      {"MTLZBias", [] { MTLZBias(2); }},
      {"MTLFillMode", [] { MTLFillMode(333); }},
      {"MTLClearVideoAndZbuffer", [] { MTLClearVideoAndZbuffer(1, 0, 0); }},
      {"MTLClearZBuffer", [] { MTLClearZBuffer(); }},
      {"MTLClearStencil", [] { MTLClearStencil(); }},
      {"MTLSetTexture", [] { MTLSetTexture(0, 1); }},
  };
  for (const Row& r : rows) {
    r.call();
    EXPECT_FALSE(LastApplied(r.name)) << r.name;
  }
  EXPECT_EQ(S().zbias, 0);
  EXPECT_EQ(S().fill_mode, 334);
  EXPECT_EQ(S().viewport[2], 0.0f);
  EXPECT_EQ(S().passes_opened, 0);
  MTLBegin();
  for (const Row& r : rows) {
    r.call();
    EXPECT_TRUE(LastApplied(r.name)) << r.name;
  }
  // The viewport also sets the scissor; a second begin changes nothing.
  MTLSetViewport(5, 6, 7, 8);
  EXPECT_EQ(S().scissor[0], 5.0f);
  EXPECT_EQ(S().scissor[3], 8.0f);
  EXPECT_EQ(S().zbias, 2);
  EXPECT_EQ(MTLBegin(), 1);
  EXPECT_FALSE(LastApplied("MTLBegin"));
  MTLEnd();
  MTLFlipDoubleBuffer();
  EXPECT_FALSE(S().frame_open);
  EXPECT_EQ(S().frames_presented, 1);
}

TEST_F(Recording, BlendingAndColourMask) {
  MTLSetAlphaBlending(true, 3, 4);
  EXPECT_TRUE(S().blend_on);
  EXPECT_EQ(S().blend_source, 3);
  EXPECT_EQ(S().blend_destination, 4);
  MTLSetAlphaBlending(false, 9, 9);  // off keeps the codes
  EXPECT_FALSE(S().blend_on);
  EXPECT_EQ(S().blend_source, 3);
  MTLSetAlphaBlending(true, 12, 1);  // past the factor table
  EXPECT_FALSE(S().blend_on);
  EXPECT_FALSE(LastApplied("MTLSetAlphaBlending"));
  MTLColorMask(false, true, true, true);  // red alone decides
  EXPECT_FALSE(S().write_color);
  MTLColorMask(true, false, false, false);
  EXPECT_TRUE(S().write_color);
}

TEST_F(Recording, ClearsAndWindowReadBack) {
  DuzodSetWindowSize(3, 2);
  MTLBegin();
  MTLClearVideoAndZbuffer(1.0f, 0.5f, 0.0f, 1.0f);
  unsigned char* p = MTLGetRawScreen();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MTL_primary_x, 3);
  EXPECT_EQ(MTL_primary_y, 2);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(p[4 * k], 255);
    EXPECT_EQ(p[4 * k + 1], 128);
    EXPECT_EQ(p[4 * k + 2], 0);
    EXPECT_EQ(p[4 * k + 3], 255);
  }
  free(p);
  // The three-argument clear gives alpha 0.
  MTLClearVideoAndZbuffer(0.2f, 0.4f, 0.6f);
  EXPECT_EQ(MTLClear_Color_A, 0.0f);
  EXPECT_EQ(MTLClear_Color_G, 0.4f);
  EXPECT_EQ(DuzodFindCall("MTLClearVideoAndZbuffer", 1)->floats[3], 0.0f);
  p = MTLGetRawScreen();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[3], 0);
  EXPECT_EQ(p[2], 153);
  free(p);
  // A depth clear sets the clear colour to zero and keeps the colour buffer.
  MTLClearZBuffer();
  EXPECT_EQ(MTLClear_Color_B, 0.0f);
  p = MTLGetRawScreen();
  EXPECT_EQ(p[2], 153);
  free(p);
}

TEST_F(Recording, SurfacesAndTheirReadBack) {
  MTLSetupRenderToTexture(1, 4, 2);
  MTLSetupRenderToTexture(1, 8, 8);  // existing textures keep their size
  int w = 0, h = 0;
  ASSERT_TRUE(DuzodSurfaceSize(1, &w, &h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  MTLBegin();
  MTLSetRenderTarget(50039);
  MTLClearVideoAndZbuffer(0, 1, 0, 1);
  MTLSetRenderTarget(0);
  unsigned char* p = MTLGetRawSecondary(1);
  ASSERT_NE(p, nullptr);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(p[4 * k + 1], 255);
  EXPECT_EQ(p[0], 0);
  free(p);
  // The window was not cleared.
  DuzodSetWindowSize(1, 1);
  p = MTLGetRawScreen();
  EXPECT_EQ(p[1], 0);
  free(p);
  MTLCleanRenderToTexture(1);
  EXPECT_FALSE(DuzodSurfaceSize(1, nullptr, nullptr));
  EXPECT_EQ(MTLGetRawSecondary(1), nullptr);
  EXPECT_EQ(MTLGetRawSecondary(32), nullptr);
  EXPECT_EQ(MTLGetRawSecondary(-1), nullptr);
}

// ---- Buffers ----

struct LayoutRow {
  const char* name;
  int format, layout;
  std::vector<float> expected;  // both vertices, from the layout table
};

TEST_F(Recording, InterleavingKnownAnswers) {
  const std::vector<float> zeros28(28, 0.0f);
  const LayoutRow rows[] = {
      {"0 positions only: white, no set 0", VB_POSITIONS, 0,
       {1, 2, 3, 1, 1, 1, 1, 0, 0, 4, 5, 6, 1, 1, 1, 1, 0, 0}},
      {"0 with every array", VB_POSITIONS | VB_COLOURS | VB_TEX0, 0,
       {1, 2, 3, 10, 11, 12, 13, 30, 31, 4, 5, 6, 14, 15, 16, 17, 32, 33}},
      {"1", VB_POSITIONS | VB_TEX0, 1, {1, 2, 3, 30, 31, 4, 5, 6, 32, 33}},
      {"2", VB_POSITIONS | VB_COLOURS, 2, {1, 2, 3, 10, 11, 12, 13, 4, 5, 6, 14, 15, 16, 17}},
      {"3", VB_POSITIONS | VB_COLOURS | VB_TEX0, 3,
       {1, 2, 3, 10, 11, 12, 13, 30, 31, 4, 5, 6, 14, 15, 16, 17, 32, 33}},
      {"35 folds to 3", VB_POSITIONS | VB_COLOURS | VB_TEX0, 35,
       {1, 2, 3, 10, 11, 12, 13, 30, 31, 4, 5, 6, 14, 15, 16, 17, 32, 33}},
      {"4", VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_TEX1, 4,
       {1, 2, 3, 10, 11, 12, 13, 30, 31, 40, 41, 4, 5, 6, 14, 15, 16, 17, 32, 33, 42, 43}},
      {"5", VB_POSITIONS | VB_TEX0 | VB_NORMALS, 5, {1, 2, 3, 20, 21, 22, 30, 31, 4, 5, 6, 23, 24, 25, 32, 33}},
      {"6", VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_TEX1_LAYOUT6, 6,
       {1, 2, 3, 10, 11, 12, 13, 30, 31, 40, 41, 4, 5, 6, 14, 15, 16, 17, 32, 33, 42, 43}},
      {"7", VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_TEX1 | VB_TEX2, 7,
       {1, 2, 3, 10, 11, 12, 13, 30, 31, 40, 41, 50, 51, 4, 5, 6, 14, 15, 16, 17, 32, 33, 42, 43, 52, 53}},
      {"8 is not packed", VB_POSITIONS | VB_COLOURS, 8, zeros28},
      {"9 in the vertex header's order: normal before colour",
       VB_POSITIONS | VB_COLOURS | VB_NORMALS | VB_TEX0 | VB_TEX1 | VB_TEX2 | VB_TEX3, 9,
       {1, 2, 3, 20, 21, 22, 10, 11, 12, 13, 30, 31, 40, 41, 50, 51, 60, 61,
        4, 5, 6, 23, 24, 25, 14, 15, 16, 17, 32, 33, 42, 43, 52, 53, 62, 63}},
      {"10", VB_ALL_ATTRIBUTES, 10,
       {1, 2, 3, 10, 11, 12, 13, 30, 31, 40, 41, 50, 51, 60, 61,
        4, 5, 6, 14, 15, 16, 17, 32, 33, 42, 43, 52, 53, 62, 63}},
      {"5 skinned", VB_POSITIONS | VB_TEX0 | VB_NORMALS | VB_SKINNING, 5,
       {1, 2, 3, 70, 71, 72, 73, 20, 21, 22, 30, 31, 4, 5, 6, 74, 75, 76, 77, 23, 24, 25, 32, 33}},
      {"3 skinned is not packed", VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_SKINNING, 3,
       std::vector<float>(26, 0.0f)},
  };
  for (const LayoutRow& r : rows) {
    SCOPED_TRACE(r.name);
    HandBuffer b(r.format, r.layout, 2);
    b.Fill();
    MTLCreateBuffer(b.vb);
    ASSERT_NE(b.vb->staging, nullptr);
    EXPECT_EQ(b.vb->staging_size, (int)r.expected.size() * 4);
    MTLUpdateVertexBuffer(b.vb);
    EXPECT_EQ(SlotFloats(b.vb->vertex_slot), r.expected);
    EXPECT_EQ(memcmp(b.vb->staging, r.expected.data(), r.expected.size() * 4), 0);
  }
}

TEST_F(Recording, UploadSizes) {
  {  // skinned: the whole capacity; plain: the count
    HandBuffer skinned(VB_POSITIONS | VB_NORMALS | VB_TEX0 | VB_SKINNING, 5, 100);
    skinned.Fill();
    skinned.vb->vertex_count = 40;
    MTLCreateBuffer(skinned.vb);
    MTLUpdateVertexBuffer(skinned.vb);
    EXPECT_EQ(SlotSize(skinned.vb->vertex_slot), 4800);
    HandBuffer plain(VB_POSITIONS | VB_NORMALS | VB_TEX0, 5, 100);
    plain.Fill();
    plain.vb->vertex_count = 40;
    MTLCreateBuffer(plain.vb);
    MTLUpdateVertexBuffer(plain.vb);
    EXPECT_EQ(SlotSize(plain.vb->vertex_slot), 1280);
  }
  {  // nothing for a count of 0; never more than the capacity
    HandBuffer b(VB_POSITIONS | VB_COLOURS, 2, 3);
    b.Fill();
    MTLCreateBuffer(b.vb);
    b.vb->vertex_count = 0;
    MTLUpdateVertexBuffer(b.vb);
    EXPECT_FALSE(LastApplied("MTLUpdateVertexBuffer"));
    EXPECT_EQ(SlotSize(b.vb->vertex_slot), 0);
    b.vb->vertex_count = 50;
    MTLUpdateVertexBuffer(b.vb);
    EXPECT_EQ(SlotSize(b.vb->vertex_slot), 3 * 28);
  }
  {  // a layout code without a table entry: no staging, no upload
    HandBuffer b(VB_POSITIONS, 11, 2);
    b.Fill();
    MTLCreateBuffer(b.vb);
    EXPECT_EQ(b.vb->staging, nullptr);
    MTLUpdateVertexBuffer(b.vb);
    EXPECT_EQ(SlotSize(b.vb->vertex_slot), 0);
  }
}

TEST_F(Recording, IndicesAndStreams) {
  HandBuffer b(VB_POSITIONS | VB_NORMALS | VB_TEX0 | VB_MORPH, 5, 2, 6, 2);
  b.Fill();
  MTLCreateBuffer(b.vb);
  EXPECT_EQ(b.vb->vertex_slot, 0);
  EXPECT_EQ(b.vb->index_slot, 1);
  EXPECT_EQ(b.vb->stream_slots[0], 2);
  EXPECT_EQ(b.vb->stream_slots[1], 3);
  MTLUpdateIndexBuffer(b.vb);
  int size = 0;
  const int* idx = (const int*)DuzodBufferBytes(b.vb->index_slot, &size);
  ASSERT_EQ(size, 24);
  EXPECT_EQ(idx[0], 1000);
  EXPECT_EQ(idx[5], 1005);
  // Stream 1: its positions from 200, normals from 250, the base set 0.
  MTLUpdateStreamVertexBuffer(b.vb, 1);
  EXPECT_EQ(SlotFloats(3),
            (std::vector<float>{200, 201, 202, 250, 251, 252, 30, 31, 203, 204, 205, 253, 254, 255, 32, 33}));
  EXPECT_EQ(SlotSize(2), 0);
  MTLUpdateStreamVertexBuffer(b.vb, 2);
  MTLUpdateStreamVertexBuffer(b.vb, -1);
  EXPECT_EQ(DuzodCountApplied("MTLUpdateStreamVertexBuffer"), 1);

  // Streams of another layout take no slots and are not uploaded.
  HandBuffer c(VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_MORPH, 3, 2, 3, 1);
  c.Fill();
  MTLCreateBuffer(c.vb);
  EXPECT_EQ(c.vb->index_slot, 5);
  EXPECT_EQ(c.vb->stream_slots[0], -1);
  MTLUpdateStreamVertexBuffer(c.vb, 0);
  EXPECT_FALSE(LastApplied("MTLUpdateStreamVertexBuffer"));
}

TEST_F(Recording, SlotsAreReusedLowestFirst) {
  std::vector<HandBuffer*> bufs;
  for (int k = 0; k < 6; ++k) {
    bufs.push_back(new HandBuffer(VB_POSITIONS, 0, 1));
    MTLCreateBuffer(bufs.back()->vb);
  }
  EXPECT_EQ(bufs[5]->vb->index_slot, 11);
  MTLFreeBuffer(bufs[2]->vb);  // slots 4, 5
  MTLFreeBuffer(bufs[4]->vb);  // slots 8, 9
  EXPECT_EQ(bufs[2]->vb->vertex_slot, -1);
  EXPECT_EQ(bufs[2]->vb->staging, nullptr);
  EXPECT_FALSE(DuzodBufferTaken(4));
  HandBuffer a(VB_POSITIONS, 0, 1), b(VB_POSITIONS, 0, 1), c(VB_POSITIONS, 0, 1);
  MTLCreateBuffer(a.vb);
  MTLCreateBuffer(b.vb);
  MTLCreateBuffer(c.vb);
  EXPECT_EQ(a.vb->vertex_slot, 4);
  EXPECT_EQ(a.vb->index_slot, 5);
  EXPECT_EQ(b.vb->vertex_slot, 8);
  EXPECT_EQ(c.vb->vertex_slot, 12);
  for (HandBuffer* h : bufs) delete h;
}

// ---- Effects and parameter upload ----

// M matrix, A vector array of 3, F fixed, B vector, Bones matrix array of 2:
// offsets 0, 16, -, 28, 32; 64 floats. Pixel vectors Fog, Tint, Glow: Glow at
// floats 8 to 11. The holder has 96 indices, uploaded with its vertices.
struct EffectFixture {
  RealProgram program{"MATRIX M;\nVECTOR A[3];\nCONST F=1.0,2.0,3.0,4.0;\nVECTOR B;\nMATRIX Bones[2];\n"
                      "PSVECTOR Fog;\nPSVECTOR Tint;\nPSVECTOR Glow;\n"};
  HandBuffer holder{VB_POSITIONS | VB_EFFECT, 0, 3, 96};
  Env *m, *a, *f, *b, *bones, *glow, *missing, *tex;

  EffectFixture() {
    EXPECT_TRUE(program.ok);
    m = program.Add("M", 1);
    a = program.Add("A", 3);
    f = program.Add("F", 0);
    b = program.Add("B", 0);
    bones = program.Add("Bones", 2);
    glow = program.Add("Glow", 0);
    missing = program.Add("Missing", 1);
    tex = program.Add("Diffuse", 4);
    for (int k = 0; k < 16; ++k) m->value_matrix[k] = 100.0f + (float)k;
    for (int k = 0; k < 24; ++k) a->vector_array[k] = 200.0f + (float)k;
    a->highest_element = 2;
    for (int k = 0; k < 4; ++k) {
      b->value_vector[k] = 1.0f + (float)k;
      f->value_vector[k] = 9.0f;
      glow->value_vector[k] = 5.0f + (float)k;
    }
    for (int k = 0; k < 96; ++k) bones->matrix_array[k] = 300.0f + (float)k;
    bones->highest_element = 1;
    tex->stage = 2;
    tex->texture = 7;
    holder.Fill();
    holder.vb->effect = program.program();
    MTLCreateBuffer(holder.vb);
    MTLUpdateVertexBuffer(holder.vb);
    MTLUpdateIndexBuffer(holder.vb);
    holder.vb->effect_slot = MTLSetProgramVertexBuffer(holder.vb);
  }
};

TEST_F(Recording, ParameterUploadOffsetsAndValues) {
  EffectFixture fx;
  CVertexBuffer* vb = fx.holder.vb;
  ASSERT_EQ(vb->effect_slot, 0);
  int vn = 0, fn = 0;
  const float* vblock = DuzodEffectVertexBlock(0, &vn);
  const float* fblock = DuzodEffectFragmentBlock(0, &fn);
  ASSERT_EQ(vn, 64);
  ASSERT_EQ(fn, 12);
  MTLBegin();
  vb->parameters_changed = 1;
  MTLDrawPrimitives(vb, vb);
  EXPECT_TRUE(LastApplied("MTLDrawPrimitives"));
  EXPECT_EQ(vb->parameters_changed, 0);
  struct Row {
    const Env* env;
    int vertex_offset, fragment_offset;
  } rows[] = {{fx.m, 0, -1},     {fx.a, 16, -1},     {fx.f, -1, -1},       {fx.b, 28, -1},
              {fx.bones, 32, -1}, {fx.glow, -1, 8}, {fx.missing, -1, -1}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.env->vertex_offset, r.vertex_offset) << r.env->name;
    EXPECT_EQ(r.env->fragment_offset, r.fragment_offset) << r.env->name;
  }
  std::vector<float> expected;
  for (int k = 0; k < 16; ++k) expected.push_back(100.0f + (float)k);
  for (int k = 0; k < 12; ++k) expected.push_back(200.0f + (float)k);
  for (int k = 0; k < 4; ++k) expected.push_back(1.0f + (float)k);
  for (int k = 0; k < 32; ++k) expected.push_back(300.0f + (float)k);
  EXPECT_EQ(std::vector<float>(vblock, vblock + vn), expected);
  EXPECT_EQ(std::vector<float>(fblock, fblock + fn), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8}));

  // Values reach the block only at a draw with the flag set.
  fx.b->value_vector[0] = 42.0f;
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(vblock[28], 1.0f);
  // Arrays set past their declared length stay within their own room (Bones
  // is the last parameter: more would run past the block).
  fx.a->highest_element = 5;
  fx.bones->highest_element = 5;
  fx.bones->matrix_array[0] = 999.0f;
  vb->parameters_changed = 1;
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(vblock[28], 42.0f);
  EXPECT_EQ(vblock[27], 211.0f);
  EXPECT_EQ(vblock[32], 999.0f);
  EXPECT_EQ(vblock[63], 331.0f);
  // A draw without an effect draws nothing and keeps the flag.
  HandBuffer bare(VB_POSITIONS, 0, 3, 3);
  bare.vb->parameters_changed = 1;
  MTLDrawPrimitives(bare.vb, bare.vb);
  EXPECT_FALSE(LastApplied("MTLDrawPrimitives"));
  EXPECT_EQ(bare.vb->parameters_changed, 1);
  // Outside a frame nothing is uploaded either.
  MTLEnd();
  fx.b->value_vector[0] = 43.0f;
  vb->parameters_changed = 1;
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(vblock[28], 42.0f);
  EXPECT_EQ(vb->parameters_changed, 1);
}

TEST_F(Recording, ParameterOfAnotherKindStaysInItsRoom) {
  RealProgram program("VECTOR V;\nVECTOR W;\n");
  Env* v = program.Add("V", 1);  // a matrix record for a vector register
  Env* w = program.Add("W", 0);
  Env* fog = program.Add("Fog", 0);
  for (int k = 0; k < 16; ++k) v->value_matrix[k] = 1.0f;
  for (int k = 0; k < 4; ++k) w->value_vector[k] = 2.0f;
  HandBuffer h(VB_POSITIONS | VB_EFFECT, 0, 3, 3);
  h.Fill();  // a draw needs its geometry uploaded
  MTLCreateBuffer(h.vb);
  MTLUpdateVertexBuffer(h.vb);
  MTLUpdateIndexBuffer(h.vb);
  h.vb->effect = program.program();
  h.vb->effect_slot = MTLSetProgramVertexBuffer(h.vb);
  EXPECT_EQ(DuzodEffectFragmentBlock(h.vb->effect_slot, nullptr), nullptr);  // no pixel vectors
  MTLBegin();
  h.vb->parameters_changed = 1;
  MTLDrawPrimitives(h.vb, h.vb);
  int n = 0;
  const float* block = DuzodEffectVertexBlock(h.vb->effect_slot, &n);
  EXPECT_EQ(std::vector<float>(block, block + n), (std::vector<float>{1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(fog->fragment_offset, -1);
}

TEST_F(Recording, TextureBindsOnlyOnChange) {
  EffectFixture fx;
  CVertexBuffer* vb = fx.holder.vb;
  MTLBegin();
  vb->parameters_changed = 1;
  MTLDrawPrimitives(vb, vb);
  ASSERT_EQ(DuzodCountCalls("TextureBind"), 1);
  const DuzodCall* bind = DuzodFindCall("TextureBind", 0);
  EXPECT_EQ(bind->ints[0], 2);
  EXPECT_EQ(bind->ints[1], 7);
  EXPECT_EQ(bind->ints[2], -1);
  MTLDrawPrimitivesRangePass(0, vb, 0, 2, 0, 3, vb);
  EXPECT_EQ(DuzodCountCalls("TextureBind"), 1);
  fx.tex->texture = 8;  // no parameter flag needed for textures
  MTLDrawPrimitives(vb, vb);
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(DuzodCountCalls("TextureBind"), 2);
  MTLClearZBuffer();  // a new pass forgets the bindings
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(DuzodCountCalls("TextureBind"), 3);
  // The line draw binds all when the parameters changed, without the cache.
  vb->parameters_changed = 1;
  MTLDrawPrimitivesLines(vb, vb);
  EXPECT_EQ(DuzodCountCalls("TextureBind"), 4);
  MTLDrawPrimitivesLines(vb, vb);
  EXPECT_EQ(DuzodCountCalls("TextureBind"), 4);
  // Id -3 is the colour texture of surface 2.
  fx.tex->texture = -3;
  MTLDrawPrimitives(vb, vb);
  bind = DuzodFindCall("TextureBind", 4);
  ASSERT_NE(bind, nullptr);
  EXPECT_EQ(bind->ints[1], -3);
  EXPECT_EQ(bind->ints[2], 2);
  MTLSetTexture(0, -3);
  EXPECT_EQ(DuzodFindCall("TextureBind", 5)->ints[2], 2);
  EXPECT_EQ(S().fragment_textures[0], -3);
}

TEST_F(Recording, DrawsCarryTheirArguments) {
  EffectFixture fx;
  CVertexBuffer* vb = fx.holder.vb;
  MTLBegin();
  MTLDrawPrimitivesRangePass(0, vb, 4, 9, 30, 90, vb);
  MTLDrawPrimitivesRangePassStrip(0, vb, 0, 5, 3, 12, vb);
  MTLDrawPrimitivesRangePass(0, vb, 0, 5, 12, 12, vb);  // empty range: nothing drawn
  MTLDrawPrimitivesRangePass(1, vb, 4, 9, 30, 90, vb);  // a one-pass effect has no pass 1
  const DuzodCall* r = DuzodFindCall("MTLDrawPrimitivesRangePass", 0);
  EXPECT_EQ(std::vector<int>(r->ints, r->ints + r->int_count), (std::vector<int>{0, 4, 9, 30, 90, 60}));
  EXPECT_EQ(r->pointers[0], vb);
  EXPECT_TRUE(r->applied);
  const DuzodCall* s = DuzodFindCall("MTLDrawPrimitivesRangePassStrip", 0);
  EXPECT_EQ(s->ints[3], 3);
  EXPECT_EQ(s->ints[5], 9);
  EXPECT_TRUE(s->applied);
  EXPECT_FALSE(DuzodFindCall("MTLDrawPrimitivesRangePass", 1)->applied);
  EXPECT_FALSE(DuzodFindCall("MTLDrawPrimitivesRangePass", 2)->applied);
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->ints[0], 96);
}

TEST_F(Recording, EffectSlotsRunOut) {
  RealProgram program("MATRIX M;\n");
  HandBuffer h(VB_POSITIONS | VB_EFFECT, 0, 1);
  EXPECT_EQ(MTLSetProgramVertexBuffer(h.vb), -1);  // no effect attached
  h.vb->effect = program.program();
  for (int k = 0; k < 1024; ++k) ASSERT_EQ(MTLSetProgramVertexBuffer(h.vb), k);
  EXPECT_EQ(MTLSetProgramVertexBuffer(h.vb), -1);
  EXPECT_EQ(DuzodEffectsTaken(), 1024);
  // A borrowed effect is not released; the id is forgotten all the same.
  h.vb->effect_slot = 17;
  h.vb->effect_borrowed = 1;
  MTLFreeProgramVertexBuffer(h.vb);
  EXPECT_EQ(h.vb->effect_slot, -1);
  EXPECT_EQ(DuzodEffectsTaken(), 1024);
  h.vb->effect_slot = 17;
  h.vb->effect_borrowed = 0;
  MTLFreeProgramVertexBuffer(h.vb);
  EXPECT_EQ(DuzodEffectsTaken(), 1023);
  EXPECT_EQ(MTLSetProgramVertexBuffer(h.vb), 17);
  // Freeing the buffer releases its own effect once and forgets the id.
  h.vb->effect_slot = 17;
  MTLFreeBuffer(h.vb);
  EXPECT_EQ(h.vb->effect_slot, -1);
  EXPECT_EQ(DuzodEffectsTaken(), 1023);
  MTLFreeBuffer(h.vb);
  EXPECT_EQ(DuzodEffectsTaken(), 1023);
}

// ---- Textures ----

TEST_F(Recording, TextureIdsAndUpdateClipping) {
  unsigned char px[4 * 4 * 3] = {};
  for (int k = 0; k < 6; ++k) ASSERT_EQ(MTLAddTexture(px, 2, 2), k);
  MTLFreeTexture(3);
  EXPECT_EQ(MTLAddTextureMipMap(px, 4, 3, 5), 3);
  EXPECT_EQ(MTLAddTexture(px, 0, 2), -1);
  // A 3 x 3 rectangle at (2, 1) of a 4 x 3 texture: columns 2-3, rows 1-2 land.
  char src[3 * 3 * 4];
  for (int k = 0; k < 9; ++k) memset(src + 4 * k, 'a' + k, 4);
  MTLUpdateTexture(3, 2, 1, 3, 3, src);
  // One pixel at (-1, -1) of 2 x 2: only the source's (1, 1) lands at (0, 0).
  MTLUpdateTexture(3, -1, -1, 2, 2, src);
  MTLUpdateTexture(3, 4, 0, 1, 1, src);  // wholly outside
  EXPECT_FALSE(LastApplied("MTLUpdateTexture"));
  MTLUpdateTexture(9, 0, 0, 1, 1, src);  // no such texture
  EXPECT_FALSE(LastApplied("MTLUpdateTexture"));
  int w = 0, h = 0;
  bool mip = false;
  const unsigned char* t = DuzodTexturePixels(3, &w, &h, &mip);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  EXPECT_TRUE(mip);
  const char expected[3][5] = {"d...", "..ab", "..de"};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const char e = expected[y][x] == '.' ? 0 : expected[y][x];
      EXPECT_EQ((char)t[(y * 4 + x) * 4], e) << x << "," << y;
      EXPECT_EQ((char)t[(y * 4 + x) * 4 + 3], e) << x << "," << y;
    }
  MTLFreeTexture(3);
  EXPECT_EQ(DuzodTexturePixels(3, nullptr, nullptr, nullptr), nullptr);
  MTLFreeTexture(-1);
  EXPECT_FALSE(LastApplied("MTLFreeTexture"));
}

}  // namespace
