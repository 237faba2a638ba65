// Vertex buffers: defaults, layouts and arrays chosen by the format word, stream and
// skin writes, the upload calls, Purge, Release and a second Init, the live list and
// the per-group parameter hooks.
#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "backend_double.h"
#include "mesh/object/object3d.h"  // FreeVB

// ---------------------------------------------------------------------------
// The double.

BackendCalls Calls;

namespace {

void DoubleCreate(CVertexBuffer* vb) {
  ++Calls.create;
  vb->vertex_slot = ++Calls.next_slot;
  vb->index_slot = ++Calls.next_slot;
}
void DoubleUpdate(CVertexBuffer*) { ++Calls.update_vertices; }
void DoubleUpdateStream(CVertexBuffer*, int stream) {
  ++Calls.update_stream;
  Calls.last_stream = stream;
}
void DoubleUpdateIndices(CVertexBuffer*) { ++Calls.update_indices; }
void DoubleFree(CVertexBuffer* vb) {
  ++Calls.free_buffer;
  vb->vertex_slot = vb->index_slot = -1;
}
int DoubleSetProgram(CVertexBuffer*) {
  ++Calls.set_program;
  return Calls.refuse_effects ? -1 : ++Calls.next_slot;
}
void DoubleFreeProgram(CVertexBuffer* vb) {
  ++Calls.free_program;
  vb->effect_slot = -1;
}

}  // namespace

void InstallBackendDouble() {
  Calls = BackendCalls{};
  MTLFunctions f = {};
  f.CreateBuffer = DoubleCreate;
  f.UpdateVertexBuffer = DoubleUpdate;
  f.UpdateStreamVertexBuffer = DoubleUpdateStream;
  f.UpdateIndexBuffer = DoubleUpdateIndices;
  f.FreeBuffer = DoubleFree;
  f.SetProgramVertexBuffer = DoubleSetProgram;
  f.FreeProgramVertexBuffer = DoubleFreeProgram;
  MTLInstall(&f);
}

void RemoveBackendDouble() { MTLInstall(nullptr); }

namespace {

class VertexBufferTest : public RenderTest {};

int LiveEntries(CVertexBuffer* vb) {
  int n = 0;
  for (CElement<VBElement>* e = VertexBufferContainer.First; e; e = e->next) n += e->data.vb == vb;
  return n;
}

TEST_F(VertexBufferTest, NewBufferHoldsItsDefaults) {
  CVertexBuffer vb;
  EXPECT_EQ(vb.light_index, -1);
  EXPECT_EQ(vb.locked_stream, -1);
  EXPECT_EQ(vb.stream_a, -1);
  EXPECT_EQ(vb.stream_b, 0);
  EXPECT_EQ(vb.blended_groups, 1);
  EXPECT_EQ(vb.textures_changed, 1);
  EXPECT_EQ(vb.effect_slot, -1);
  EXPECT_EQ(vb.vertex_slot, -1);
  EXPECT_EQ(vb.index_slot, -1);
  EXPECT_EQ(vb.stream_slots[0], -1);
  EXPECT_EQ(vb.stream_slots[1023], -1);
  EXPECT_EQ(vb.initialised, 0);
  EXPECT_EQ(vb.groups.CachedIndex, -1);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(vb.matrix.m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST_F(VertexBufferTest, InitChoosesTheLayoutByTheFormatRules) {
  struct Case {
    int format, layout;
    const char* name;
  } cases[] = {
      {0x1, 0, "positions only"},
      {0x5, 1, "set 0 without colours"},
      {0x3, 2, "colours without set 0"},
      {135, 3, "colours and set 0"},
      {0x47, 4, "set 1"},
      {0x4D, 5, "normals win over set 1"},
      {0x24F, 6, "0x200 wins over normals"},
      {0x407, 7, "set 2"},
      {0x40407, 7, "set 3 without normals stays 7"},
      {0x4040F, 9, "sets 2, 3 and normals"},
      {0x2000001, 10, "every attribute"},
      {0x800D, 5, "skinning keeps layout 5"},
      {4109, 5, "edge buffer"},
  };
  for (const Case& c : cases) {
    CVertexBuffer vb;
    vb.format = c.format;
    vb.Init(3, 3);
    EXPECT_EQ(vb.vertex_layout, c.layout) << c.name;
    vb.Release();
  }
}

TEST_F(VertexBufferTest, InitAllocatesTheArraysOfTheFormat) {
  enum { P = 1, C = 2, N = 4, T0 = 8, T1 = 16, T2 = 32, T3 = 64, S = 128 };
  struct Case {
    int format, arrays;
    const char* name;
  } cases[] = {
      {3, P | C, "format 3"},
      {135, P | C | T0, "format 135"},
      {4109, P | N | T0, "edge buffer"},
      {0x201, P | T1, "set 1 of layout 6"},
      {0x801, P | C | T1, "colours and set 1"},
      {0x40401, P | T2 | T3, "sets 2 and 3"},
      {0x2000000, P | C | T0 | T1 | T2 | T3, "every attribute"},
      {0x800D, P | N | T0 | S, "skinned"},
  };
  for (const Case& c : cases) {
    CVertexBuffer vb;
    vb.format = c.format;
    vb.Init(4, 6);
    int got = (vb.positions ? P : 0) | (vb.colours ? C : 0) | (vb.normals ? N : 0) | (vb.texcoords0 ? T0 : 0) |
              (vb.texcoords1 ? T1 : 0) | (vb.texcoords2 ? T2 : 0) | (vb.texcoords3 ? T3 : 0) |
              (vb.weights && vb.skin && vb.bone_indices ? S : 0);
    EXPECT_EQ(got, c.arrays) << c.name;
    EXPECT_NE(vb.indices, nullptr) << c.name;
    vb.Release();
  }
}

TEST_F(VertexBufferTest, InitRegistersUploadsAndStartsWhite) {
  int before = api3d_number_vertexbuffers;
  CVertexBuffer vb;
  vb.format = 135;
  vb.Init(5, 9);
  EXPECT_EQ(api3d_number_vertexbuffers, before + 1);
  EXPECT_EQ(vb.initialised, 1);
  EXPECT_EQ(vb.vertex_count, 5);
  EXPECT_EQ(vb.index_count, 9);
  EXPECT_EQ(vb.stream_a, 0);
  EXPECT_EQ(LiveEntries(&vb), 1);
  EXPECT_EQ(Calls.create, 1);
  EXPECT_EQ(Calls.update_vertices, 1);
  EXPECT_NE(vb.vertex_slot, -1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(vb.colours[i], 1.0f);
  vb.Release();
}

TEST_F(VertexBufferTest, LockedStreamTakesPositionsAndNormalsOnly) {
  CVertexBuffer vb;
  vb.format = VB_MORPH | 0xF;  // positions, colours, set 0, normals
  vb.Init(4, 6, 3);
  ASSERT_EQ(vb.stream_count, 3);
  EXPECT_EQ(vb.stream_slots[2], -1);

  vb.LockStream(1);
  vb.SetVertex(2, 1, 2, 3);
  vb.SetNormal(2, CVector{0, 1, 0});
  vb.SetTexCoo(2, 0.5f, 0.25f);
  vb.SetColor(2, 0.1f, 0.2f, 0.3f);
  vb.UnlockStream();

  EXPECT_EQ(vb.stream_positions[1][6], 1.0f);
  EXPECT_EQ(vb.stream_positions[1][8], 3.0f);
  EXPECT_EQ(vb.stream_normals[1][7], 1.0f);
  EXPECT_EQ(vb.positions[6], 0.0f) << "base positions untouched";
  EXPECT_EQ(vb.texcoords0[4], 0.0f) << "SetTexCoo does nothing while a stream is locked";
  EXPECT_FLOAT_EQ(vb.colours[9], 0.2f) << "SetColor writes the base array whatever is locked";
  EXPECT_EQ(vb.colours[11], 1.0f);
  EXPECT_EQ(Calls.update_stream, 1);
  EXPECT_EQ(Calls.last_stream, 1);
  EXPECT_EQ(vb.locked_stream, -1);

  vb.SetTexCoo(2, 0.5f, 0.25f);
  EXPECT_EQ(vb.texcoords0[4], 0.5f);

  // A stream that does not exist takes nothing, and uploads nothing.
  vb.LockStream(7);
  vb.SetVertex(0, 9, 9, 9);
  vb.UnlockStream();
  EXPECT_EQ(vb.positions[0], 0.0f);
  EXPECT_EQ(Calls.update_stream, 1);
  vb.Release();
}

TEST_F(VertexBufferTest, StreamsNeedTheMorphBit) {
  CVertexBuffer vb;
  vb.format = 0xD;
  vb.Init(4, 6, 2);
  EXPECT_EQ(vb.stream_count, 0);
  EXPECT_EQ(vb.stream_positions, nullptr);
  vb.Release();
}

TEST_F(VertexBufferTest, SkinPacksBoneAndWeightWhicheverComesLast) {
  CVertexBuffer vb;
  vb.format = 0x800D;
  vb.Init(2, 3);
  vb.SetWeights(1, 2, 0.25f);
  vb.SetMatrixIndex(1, 2, 3);
  EXPECT_FLOAT_EQ(vb.skin[6], 6.25f);
  vb.SetMatrixIndex(0, 1, 3);
  vb.SetWeights(0, 1, 0.25f);
  EXPECT_FLOAT_EQ(vb.skin[1], 6.25f);
  EXPECT_EQ(vb.bone_indices[1], 3);
  vb.SetMatrixIndex(0, 0, 258);  // kept as a byte
  EXPECT_EQ(vb.bone_indices[0], 2);
  vb.InitWeights(1, 2);
  EXPECT_EQ(vb.weights[6], 0.0f);
  EXPECT_EQ(vb.skin[6], 0.0f);
  vb.InitMatrixIndex(0, 1);
  EXPECT_EQ(vb.bone_indices[1], 0);
  EXPECT_EQ(vb.skin[1], 0.0f);
  vb.Release();
}

TEST_F(VertexBufferTest, WritesOutsideTheCapacitiesAreDropped) {
  CVertexBuffer vb;
  vb.format = 0x800F;
  vb.Init(2, 3);
  vb.SetVertex(2, 1, 1, 1);
  vb.SetVertex(-1, 1, 1, 1);
  vb.SetColor(2, 0, 0, 0, 0);
  vb.SetNormal(-5, 1, 1, 1);
  vb.SetTexCoo(2, 1, 1);
  vb.SetTexCoo2(0, 1, 1);  // no set 1 in this format
  vb.SetIndices(1, 7, 7, 7);
  vb.SetIndice(3, 7);
  vb.SetIndice(-1, 7);
  vb.SetWeights(0, 4, 1);
  vb.SetMatrixIndex(2, 0, 1);
  vb.SetIndices(0, 4, 5, 6);
  EXPECT_EQ(vb.indices[2], 6);
  EXPECT_EQ(vb.positions[5], 0.0f);
  vb.Release();
}

TEST_F(VertexBufferTest, UnlocksUploadThroughTheBackEnd) {
  CVertexBuffer vb;
  vb.format = 135;
  vb.Init(3, 3);
  vb.LockVertices();
  vb.SetVertex(0, CVector{1, 2, 3});
  vb.UnlockVertices();
  vb.LockIndices();
  vb.SetIndices(0, 0, 1, 2);
  vb.UnlockIndices();
  EXPECT_EQ(Calls.update_vertices, 2);  // Init's first upload, then the unlock
  EXPECT_EQ(Calls.update_indices, 1);
  vb.Release();
}

TEST_F(VertexBufferTest, PurgedBufferKeepsItsBackEndBuffers) {
  CVertexBuffer vb;
  vb.format = 135;
  vb.Init(3, 3);
  int slot = vb.vertex_slot;
  vb.Purge();
  EXPECT_EQ(vb.positions, nullptr);
  EXPECT_EQ(vb.colours, nullptr);
  EXPECT_EQ(vb.texcoords0, nullptr);
  EXPECT_EQ(vb.indices, nullptr);
  EXPECT_EQ(vb.vertex_slot, slot) << "still drawable with its last upload";
  EXPECT_EQ(Calls.free_buffer, 0);
  vb.SetVertex(0, 1, 1, 1);
  vb.SetColor(0, 1, 1, 1);
  vb.SetIndices(0, 0, 0, 0);
  vb.UnlockVertices();
  vb.UnlockIndices();
  EXPECT_EQ(Calls.update_vertices, 1) << "nothing left to upload";
  EXPECT_EQ(Calls.update_indices, 0);
  vb.Release();
}

TEST_F(VertexBufferTest, ReleaseFreesEverythingTheBufferOwns) {
  // The cap buffer is the buffer's own and goes with it (LeakSanitizer would
  // report it otherwise); the level-of-detail buffer is only released.
  CVertexBuffer* cap = new CVertexBuffer;
  CVertexBuffer lod;
  cap->format = lod.format = 3;
  cap->Init(3, 3);
  lod.Init(3, 3);
  CVertexBuffer vb;
  vb.format = VB_MORPH | 0xD;
  vb.Init(4, 6, 2);
  vb.cap_buffer = cap;
  vb.lod_buffer = &lod;
  vb.groups.InsertLast();
  vb.source_vertex = static_cast<int*>(malloc(4 * sizeof(int)));
  vb.source_face = static_cast<int*>(malloc(4 * sizeof(int)));
  vb.setTextureAssociation("Tex", CVertexBuffer::TEXTURE_NT);

  vb.Release();
  EXPECT_EQ(vb.format, 0);
  EXPECT_EQ(vb.positions, nullptr);
  EXPECT_EQ(vb.stream_positions, nullptr);
  EXPECT_EQ(vb.groups.Count(), 0);
  EXPECT_EQ(vb.source_vertex, nullptr);
  EXPECT_EQ(vb.role_names[CVertexBuffer::TEXTURE_NT], nullptr);
  EXPECT_EQ(vb.vertex_slot, -1);
  EXPECT_EQ(vb.cap_buffer, nullptr);
  EXPECT_EQ(vb.lod_buffer, nullptr);
  EXPECT_EQ(lod.positions, nullptr) << "the level-of-detail buffer's contents are released";
  EXPECT_EQ(LiveEntries(&vb), 0);
  EXPECT_EQ(LiveEntries(cap), 0) << "the deleted cap buffer left the live list";
  EXPECT_EQ(Calls.free_buffer, 3);
  vb.Release();
  EXPECT_EQ(Calls.free_buffer, 4) << "a second release reaches the buffer alone";

  // A level-of-detail buffer the buffer owns goes with it, on release or delete
  // (even when it is all the buffer holds).
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "released");
    CVertexBuffer* owner = new CVertexBuffer;
    CVertexBuffer* own = new CVertexBuffer;
    own->format = 3;
    own->Init(3, 3);
    owner->lod_buffer = own;
    owner->lod_owned = 1;
    if (!deleted) owner->Release();
    EXPECT_EQ(LiveEntries(own), deleted ? 1 : 0);
    delete owner;
    EXPECT_EQ(LiveEntries(own), 0);
  }
}

TEST_F(VertexBufferTest, SecondInitReplacesTheFirstAndKeepsTheEffect) {
  CVertexBuffer vb;
  vb.format = 135;
  vb.Init(3, 3);
  char text[] = "[DEFINES]\nMATRIX MODEL;\n[TECHNIQUE]\n[PASS0]\n";
  ASSERT_EQ(vb.SetVertexProgram(text), nullptr);
  CVertexProgram* effect = vb.effect;
  int effect_slot = vb.effect_slot;
  vb.Init(8, 12);
  EXPECT_EQ(LiveEntries(&vb), 1);
  EXPECT_EQ(Calls.free_buffer, 1) << "the first back-end buffers are released";
  EXPECT_EQ(Calls.free_program, 0);
  EXPECT_EQ(vb.effect, effect);
  EXPECT_EQ(vb.effect_slot, effect_slot);
  EXPECT_EQ(vb.vertex_capacity, 8);
  vb.SetVertex(7, 1, 1, 1);
  vb.Release();
  EXPECT_EQ(Calls.free_program, 1);
}

// Growing keeps what the buffer holds, leaves the new room as Init would (white,
// zero) and makes the back end's buffers again; a buffer with streams is refused.
TEST_F(VertexBufferTest, GrowKeepsTheContentsAndRemakesTheBackEndBuffers) {
  CVertexBuffer vb;
  vb.format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
  vb.Init(2, 3);
  vb.SetVertex(1, 1, 2, 3);
  vb.SetColor(1, 0.5f, 0.25f, 0, 1);
  vb.SetTexCoo(1, 7, 8);
  vb.SetIndices(0, 1, 0, 1);
  vb.effect_slot = 42;
  const int creates = Calls.create, frees = Calls.free_buffer;
  ASSERT_TRUE(GrowVertexBuffer(&vb, 5, 9));
  EXPECT_EQ(vb.vertex_capacity, 5);
  EXPECT_EQ(vb.index_capacity, 9);
  EXPECT_EQ(Calls.free_buffer, frees + 1);
  EXPECT_EQ(Calls.create, creates + 1);
  EXPECT_EQ(vb.effect_slot, 42) << "the back end's buffers go, not the effect";
  const float position[3] = {1, 2, 3}, colour[4] = {0.5f, 0.25f, 0, 1}, mapping[2] = {7, 8};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(vb.positions[3 + k], position[k]);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(vb.colours[4 + k], colour[k]);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(vb.texcoords0[2 + k], mapping[k]);
  EXPECT_EQ(vb.indices[0], 1);
  EXPECT_EQ(vb.indices[2], 1);
  for (int i = 2 * 4; i < 5 * 4; ++i) EXPECT_EQ(vb.colours[i], 1.0f) << i;
  for (int i = 2 * 3; i < 5 * 3; ++i) EXPECT_EQ(vb.positions[i], 0.0f) << i;
  for (int i = 3; i < 9; ++i) EXPECT_EQ(vb.indices[i], 0) << i;
  vb.SetVertex(4, 9, 9, 9);
  EXPECT_EQ(vb.positions[12], 9.0f);
  EXPECT_EQ(LiveEntries(&vb), 1);

  // Enough room already: nothing is made again.
  EXPECT_TRUE(GrowVertexBuffer(&vb, 3, 9));
  EXPECT_EQ(Calls.create, creates + 1);
  EXPECT_FALSE(GrowVertexBuffer(&vb, INT_MAX, 9));
  EXPECT_EQ(vb.vertex_capacity, 5);
  vb.effect_slot = -1;
  vb.Release();

  CVertexBuffer morph;
  morph.format = VB_POSITIONS | VB_MORPH;
  morph.Init(2, 3, 1);
  EXPECT_FALSE(GrowVertexBuffer(&morph, 5, 9));
  EXPECT_EQ(morph.vertex_capacity, 2);
  morph.Release();
  CVertexBuffer fresh;
  EXPECT_FALSE(GrowVertexBuffer(&fresh, 5, 9)) << "never initialised";
}

TEST_F(VertexBufferTest, DeletingANullBufferDoesNothing) {
  DELETEVERTEXBUFFER(nullptr);
  FreeVB(nullptr);
  SUCCEED();
}

TEST_F(VertexBufferTest, FreeVBReleasesAndDeletes) {
  CVertexBuffer* vb = new CVertexBuffer();
  vb->format = 135;
  vb->Init(3, 3);
  FreeVB(vb);
  EXPECT_EQ(VertexBufferContainer.Count(), 0);
  EXPECT_EQ(Calls.free_buffer, 1);
}

TEST_F(VertexBufferTest, DeletingAnUnreleasedBufferLeavesTheLiveList) {
  CVertexBuffer* vb = new CVertexBuffer();
  vb->format = 3;
  vb->Init(3, 3);
  delete vb;
  EXPECT_EQ(VertexBufferContainer.Count(), 0);
}

TEST_F(VertexBufferTest, LiveListRemovesTheFirstMatchOnly) {
  VBContainer list;
  CVertexBuffer a, b;
  list.New(&a);
  list.New(&b);
  list.New(&a);
  list.Del(&a);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.First->data.vb, &b);
  EXPECT_EQ(list.Last->data.vb, &a);
  list.Del(nullptr);
  EXPECT_EQ(list.Count(), 2);
  list.Release();
  list.Restore();
  list.Free();
  EXPECT_EQ(list.Count(), 0);
}

// ---------------------------------------------------------------------------
// Per-group parameter hooks.

std::vector<std::string> HookLog;
void LogTexture(CVertexBuffer*, char* name, int v) { HookLog.push_back(std::string("t:") + name + std::to_string(v)); }
void LogTexture2(CVertexBuffer*, char* name, int v) { HookLog.push_back(std::string("T:") + name + std::to_string(v)); }
void LogVector(CVertexBuffer*, char* name, int v) { HookLog.push_back(std::string("v:") + name + std::to_string(v)); }
void LogVector2(CVertexBuffer*, char* name, int v) { HookLog.push_back(std::string("V:") + name + std::to_string(v)); }
bool RefuseOdd(CVertexBuffer*, int a, int, int c) { return ((a + c) & 1) == 0; }

TEST(ContextEffectParameters, UpdateWithoutCallbacksDrawsTheGroup) {
  CContextEffectParameters ctx;
  ctx.reset();
  EXPECT_EQ(ctx.word, ~0ULL);
  EXPECT_TRUE(ctx.update(nullptr, 1, 2, 3));
}

TEST(ContextEffectParameters, UpdateCallsEachHookPerNameInOrder) {
  char a[] = "A", b[] = "B";
  CContextEffectParameters ctx;
  ctx.reset();
  EXPECT_EQ(ctx.registerName(a), 0);
  EXPECT_EQ(ctx.registerName(b), 1);
  EXPECT_EQ(ctx.names[0], a) << "the caller's pointer is kept";
  ctx.setTextureFunction(LogTexture);
  ctx.setTextureFunction2(LogTexture2);
  ctx.setVectorFunction(LogVector);
  ctx.setVectorFunction2(LogVector2);
  ctx.setContextFunction(RefuseOdd);
  HookLog.clear();
  EXPECT_FALSE(ctx.update(nullptr, 4, 5, 1));
  std::vector<std::string> want = {"t:A4", "T:A5", "v:A4", "V:A5", "t:B4", "T:B5", "v:B4", "V:B5"};
  EXPECT_EQ(HookLog, want);
  EXPECT_TRUE(ctx.update(nullptr, 4, 5, 2));
  ctx.reset();
  EXPECT_EQ(ctx.name_count, 0);
  EXPECT_EQ(ctx.texture_callback, nullptr);
  EXPECT_EQ(ctx.names[1], nullptr);
}

TEST(ContextEffectParameters, RegisterNameStopsAt128) {
  static char name[] = "N";
  CContextEffectParameters ctx;
  ctx.reset();
  for (int i = 0; i < 128; ++i) ASSERT_EQ(ctx.registerName(name), i);
  EXPECT_EQ(ctx.registerName(name), -1);
  EXPECT_EQ(ctx.name_count, 128);
  EXPECT_EQ(ctx.registerName(nullptr), -1);
  EXPECT_TRUE(ctx.update(nullptr, 0, 0, 0));
}

}  // namespace
