// The Duzod renderer's buffer and texture tables and its effects, traced on the
// recording device.
#include <stdlib.h>
#include <string.h>

#include "duzod_fixture.h"

using namespace duzod;

namespace {

// A buffer with every array filled: vertex i holds position (1, 2, 3), colour
// (4..7), normal (8..10), sets 0 to 3 (11..18) and bone data (19..22), each plus 100 i.
CVertexBuffer* HandMade(int flags, int layout, int capacity, int count) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = flags;
  vb->vertex_layout = layout;
  vb->vertex_capacity = capacity;
  vb->vertex_count = count;
  auto fill = [capacity](int width, float first) {
    float* a = (float*)malloc(sizeof(float) * (size_t)width * (size_t)capacity);
    for (int i = 0; i < capacity; ++i)
      for (int k = 0; k < width; ++k) a[i * width + k] = first + (float)k + 100.0f * (float)i;
    return a;
  };
  vb->positions = fill(3, 1);
  vb->colours = fill(4, 4);
  vb->normals = fill(3, 8);
  vb->texcoords0 = fill(2, 11);
  vb->texcoords1 = fill(2, 13);
  vb->texcoords2 = fill(2, 15);
  vb->texcoords3 = fill(2, 17);
  vb->skin = fill(4, 19);
  return vb;
}

TEST_F(DuzodBackend, VertexLayoutsPackInTheirOrder) {
  struct Row {
    int flags, layout, stride;
    std::vector<float> first;  // vertex 0
  };
  const std::vector<Row> rows = {
      {0, 0, 36, {1, 2, 3, 4, 5, 6, 7, 11, 12}},
      {0, 1, 20, {1, 2, 3, 11, 12}},
      {0, 2, 28, {1, 2, 3, 4, 5, 6, 7}},
      {0, 3, 36, {1, 2, 3, 4, 5, 6, 7, 11, 12}},
      {0, 35, 36, {1, 2, 3, 4, 5, 6, 7, 11, 12}},  // folded to 3
      {0, 4, 44, {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14}},
      {0, 5, 32, {1, 2, 3, 8, 9, 10, 11, 12}},
      {0, 6, 44, {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14}},
      {0, 7, 52, {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16}},
      {0, 8, 56, std::vector<float>(14, 0.0f)},  // not packed: zeros
      {0, 9, 72, {1, 2, 3, 8, 9, 10, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18}},
      {0, 10, 60, {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18}},
      {VB_SKINNING, 5, 48, {1, 2, 3, 19, 20, 21, 22, 8, 9, 10, 11, 12}},
      {VB_SKINNING, 3, 52, std::vector<float>(13, 0.0f)},  // skinned, not packed
  };
  for (const Row& row : rows) {
    CVertexBuffer* vb = HandMade(row.flags, row.layout, 4, 2);
    buffers.push_back(vb);
    MTLCreateBuffer(vb);
    MTLUpdateVertexBuffer(vb);
    const std::vector<float> bytes = SlotFloats(vb->vertex_slot);
    // Skinned buffers upload the whole capacity, others the current count.
    const size_t vertices = row.flags ? 4 : 2;
    ASSERT_EQ(bytes.size() * 4, vertices * (size_t)row.stride) << "layout " << row.layout;
    const std::vector<float> first(bytes.begin(), bytes.begin() + (long)row.first.size());
    EXPECT_EQ(first, row.first) << "layout " << row.layout;
    if (row.layout != 8 && !(row.flags && row.layout != 5)) {
      EXPECT_EQ(bytes[(size_t)row.stride / 4], 101.0f) << "layout " << row.layout << ": vertex 1 starts a stride on";
    }
  }
}

TEST_F(DuzodBackend, UploadSizesDefaultsAndCapacity) {
  // Skinned format 5: capacity 100, 40 vertices upload 4,800 bytes; plain: 1,280.
  CVertexBuffer* skinned = HandMade(VB_SKINNING, 5, 100, 40);
  CVertexBuffer* plain = HandMade(0, 5, 100, 40);
  buffers.push_back(skinned);
  buffers.push_back(plain);
  for (CVertexBuffer* vb : {skinned, plain}) {
    MTLCreateBuffer(vb);
    MTLUpdateVertexBuffer(vb);
  }
  EXPECT_EQ(renderer->MTL_Buffers[(size_t)skinned->vertex_slot].length(), 4800u);
  EXPECT_EQ(renderer->MTL_Buffers[(size_t)plain->vertex_slot].length(), 1280u);
  // A count above the capacity packs the capacity; missing arrays give white
  // colours and zeros.
  CVertexBuffer* over = HandMade(0, 0, 3, 7);
  buffers.push_back(over);
  free(over->colours);
  free(over->texcoords0);
  over->colours = over->texcoords0 = nullptr;
  MTLCreateBuffer(over);
  MTLUpdateVertexBuffer(over);
  const std::vector<float> bytes = SlotFloats(over->vertex_slot);
  ASSERT_EQ(bytes.size(), 27u);
  const std::vector<float> first(bytes.begin(), bytes.begin() + 9);
  EXPECT_EQ(first, (std::vector<float>{1, 2, 3, 1, 1, 1, 1, 0, 0}));
  // Indices: the index capacity of 32-bit values.
  CVertexBuffer* vb = Buffer(VB_POSITIONS, 3, 6);
  for (int i = 0; i < 6; ++i) vb->indices[i] = 5 - i;
  MTLUpdateIndexBuffer(vb);
  const unsigned* idx = (const unsigned*)renderer->MTL_Buffers[(size_t)vb->index_slot].contents();
  ASSERT_NE(idx, nullptr);
  EXPECT_EQ(idx[0], 5u);
  EXPECT_EQ(idx[5], 0u);
}

TEST_F(DuzodBackend, MorphStreamsPackAsFormatFive) {
  CVertexBuffer* vb = HandMade(0, 5, 2, 2);
  buffers.push_back(vb);
  vb->stream_count = 2;
  vb->stream_positions = (float**)calloc(2, sizeof(float*));
  vb->stream_normals = (float**)calloc(2, sizeof(float*));
  for (int s = 0; s < 2; ++s) {
    vb->stream_positions[s] = (float*)calloc(6, sizeof(float));
    vb->stream_normals[s] = (float*)calloc(6, sizeof(float));
    vb->stream_positions[s][0] = 50.0f + (float)s;
    vb->stream_normals[s][0] = 60.0f + (float)s;
  }
  MTLCreateBuffer(vb);
  ASSERT_GE(vb->stream_slots[1], 0);
  MTLUpdateStreamVertexBuffer(vb, 1);
  const std::vector<float> bytes = SlotFloats(vb->stream_slots[1]);
  ASSERT_EQ(bytes.size(), 16u);  // capacity x 32 bytes
  EXPECT_EQ(bytes[0], 51.0f);
  EXPECT_EQ(bytes[3], 61.0f);
  EXPECT_EQ(bytes[6], 11.0f);
  // A code of 32 or more has no streams.
  vb->vertex_layout = 37;
  MTLUpdateStreamVertexBuffer(vb, 0);
  EXPECT_EQ(renderer->MTL_Buffers[(size_t)vb->stream_slots[0]].length(), 0u);
  vb->vertex_layout = 5;
}

TEST_F(DuzodBackend, SlotsReuseTheLowestFreedAndStopAtTheEnd) {
  for (int s = 0; s < 12; ++s) EXPECT_EQ(renderer->takeSlot(), s);
  renderer->freeSlot(5);
  renderer->freeSlot(9);
  EXPECT_EQ(renderer->takeSlot(), 5);
  EXPECT_EQ(renderer->takeSlot(), 9);
  EXPECT_EQ(renderer->takeSlot(), 12);
  while (renderer->takeSlot() >= 0) {
  }
  EXPECT_EQ(renderer->takeSlot(), -1);  // full: no slot, nothing overrun
  renderer->bufferCreate("abcd", 4, -1);  // ignored
  renderer->freeSlot(DUZOD_BUFFER_SLOTS);  // ignored
  renderer->freeSlot(100);
  EXPECT_EQ(renderer->takeSlot(), 100);
}

TEST_F(DuzodBackend, ABufferReplacedInAFrameIsReleasedAfterTheCommit) {
  CVertexBuffer* vb = Buffer(VB_POSITIONS, 3, 3);
  const unsigned long first = renderer->MTL_Buffers[(size_t)vb->vertex_slot].serial();
  ASSERT_NE(first, 0u);
  MTLBegin();
  vb->SetVertex(0, 1, 2, 3);
  vb->UnlockVertices();  // replaces the buffer inside the frame
  EXPECT_EQ(record::CallIndex("releaseBuffer"), -1);
  MTLEnd();
  MTLFlipDoubleBuffer();
  const int commit = record::CallIndex("commit");
  int release = -1;
  for (size_t i = 0; i < record::Calls().size(); ++i)
    if (record::Calls()[i].name == "releaseBuffer" && record::Calls()[i].object == first) release = (int)i;
  EXPECT_GT(release, commit);
  EXPECT_GE(commit, 0);
  // A frame ended without a present drops its kept buffers at the next begin.
  MTLBegin();
  vb->UnlockVertices();
  MTLEnd();
  record::ClearLog();
  MTLBegin();
  EXPECT_EQ(CountCalls("releaseBuffer"), 1);
  MTLEnd();
  MTLFlipDoubleBuffer();
  // Outside a frame the old buffer goes at once.
  record::ClearLog();
  const unsigned long second = renderer->MTL_Buffers[(size_t)vb->vertex_slot].serial();
  vb->UnlockVertices();
  ASSERT_NE(record::FindCall("releaseBuffer"), nullptr);
  EXPECT_EQ(record::FindCall("releaseBuffer")->object, second);
}

TEST_F(DuzodBackend, TextureTable) {
  const unsigned char red[4] = {255, 0, 0, 255};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(MTLAddTexture((void*)red, 1, 1), i);
  MTLFreeTexture(3);
  EXPECT_EQ(MTLAddTexture((void*)red, 1, 1), 3);
  // Refused sizes, and ids outside the table or free, change nothing.
  EXPECT_EQ(MTLAddTexture((void*)red, 0, 1), -1);
  EXPECT_EQ(MTLAddTexture((void*)red, 16385, 1), -1);
  MTLFreeTexture(-4);
  MTLFreeTexture(DUZOD_TEXTURE_SLOTS);
  MTLFreeTexture(40);
  MTLUpdateTexture(40, 0, 0, 1, 1, (char*)red);
  // Null pixels: black.
  const int black = MTLAddTexture(nullptr, 2, 2);
  unsigned char px[4] = {1, 1, 1, 1};
  renderer->textures[(size_t)black]->texture().getBytes(px, 8, RegionMake2D(1, 1, 1, 1), 0);
  EXPECT_EQ(px[0] + px[1] + px[2], 0);
  // finalize on a texture that exists keeps it.
  DUZODTexture* t = renderer->textures[0];
  const unsigned long serial = t->texture().serial();
  EXPECT_TRUE(t->finalize(device, red, 4, 4));
  EXPECT_EQ(t->texture().serial(), serial);
  EXPECT_EQ(t->width(), 1u);
  EXPECT_EQ(t->format(), 80u);
  EXPECT_EQ(t->depth(), 1u);
  EXPECT_EQ(t->target(), 2u);
}

TEST_F(DuzodBackend, TextureUpdatesAreClippedAndMipmapsAveraged) {
  std::vector<unsigned char> pixels(4 * 4 * 4, 0);
  for (int i = 0; i < 16; ++i) pixels[(size_t)i * 4] = (unsigned char)(i * 10);  // red 0..150 in rows
  const int id = MTLAddTextureMipMap(pixels.data(), 4, 4, 1);
  const Texture& tex = renderer->textures[(size_t)id]->texture();
  unsigned char level1[2 * 2 * 4];
  tex.getBytes(level1, 8, RegionMake2D(0, 0, 2, 2), 1);
  // (0 + 10 + 40 + 50) / 4 = 25; (20 + 30 + 60 + 70) / 4 = 45; (80 + 90 + 120 + 130) / 4 = 105.
  EXPECT_EQ(level1[0], 25);
  EXPECT_EQ(level1[4], 45);
  EXPECT_EQ(level1[8], 105);
  // Width 0 changes nothing; a rectangle past the edge writes only its inside part.
  const std::vector<unsigned char> white(3 * 2 * 4, 255);
  MTLUpdateTexture(id, 0, 0, 0, 2, (char*)white.data());
  MTLUpdateTexture(id, 2, 3, 3, 2, (char*)white.data());
  unsigned char all[4 * 4 * 4];
  tex.getBytes(all, 16, RegionMake2D(0, 0, 4, 4), 0);
  EXPECT_EQ(all[0], 0);
  EXPECT_EQ(all[(3 * 4 + 2) * 4], 255);
  EXPECT_EQ(all[(3 * 4 + 3) * 4], 255);
  EXPECT_EQ(all[(2 * 4 + 2) * 4], 100);
  // The mipmaps follow the update: level 1's lower-right red from 100, 110, 255, 255.
  tex.getBytes(level1, 8, RegionMake2D(0, 0, 2, 2), 1);
  EXPECT_EQ(level1[12], (100 + 110 + 255 + 255 + 2) / 4);
}

// ---- Effects ----

TEST_F(DuzodBackend, EffectBlocksFollowTheConstantTable) {
  CVertexBuffer* vb = Buffer(VB_POSITIONS, 3, 3);
  ASSERT_EQ(Attach(vb, Effect("MATRIX M;\nVECTOR A[3];\nCONST k=1.0,2.0,3.0,4.0;\nVECTOR B;\nPSVECTOR P0;\nPSVECTOR P1;\n"
                              "PSVECTOR Tint;\n")),
            "");
  ASSERT_GE(vb->effect_slot, 0);
  MTLEffect* fx = renderer->effectsstack[vb->effect_slot];
  EXPECT_EQ(fx->sizeVertexParameters, 128u);  // M 16, A 12, B 4 floats; k takes no room
  EXPECT_EQ(fx->sizeFragmentParameters, 48u);
  EXPECT_EQ(fx->NumberPass(), 1);
  EXPECT_TRUE(fx->Vertex(0));
  EXPECT_TRUE(fx->Fragment(0));
  vb->setVector4("B", CVector4{1, 2, 3, 4});
  vb->setVector4ArrayElement("A", 2, CVector4{5, 6, 7, 8});
  vb->setVector4("Tint", CVector4{9, 10, 11, 12});
  vb->setVector4("k", CVector4{13, 14, 15, 16});  // fixed in the text: not written
  for (CElement<Env>* n = vb->effect->parameters.First; n; n = n->next) {
    Env* p = &n->data;
    if (p->kind == 0) fx->setVector(p);
    if (p->kind == 3) fx->setVectorList(p);
  }
  EXPECT_EQ(std::vector<float>(fx->_vertexOffset.begin() + 28, fx->_vertexOffset.end()),
            (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(fx->_vertexOffset[16 + 8], 5.0f);  // A[2]: 3 vectors copied
  EXPECT_EQ(fx->_vertexOffset[16], 0.0f);      // A[0] never set: 0
  EXPECT_EQ(std::vector<float>(fx->_fragmentOffset.begin() + 8, fx->_fragmentOffset.end()),
            (std::vector<float>{9, 10, 11, 12}));
  // An array whose highest index passes its length copies only its room.
  for (CElement<Env>* n = vb->effect->parameters.First; n; n = n->next)
    if (n->data.kind == 3) n->data.highest_element = 200;
  for (CElement<Env>* n = vb->effect->parameters.First; n; n = n->next)
    if (n->data.kind == 3) fx->setVectorList(&n->data);
  EXPECT_EQ(fx->_vertexOffset[28], 1.0f);  // B untouched
}

TEST_F(DuzodBackend, ATwoPassEffectIsOneLibrary) {
  CVertexBuffer* vb = Buffer(VB_POSITIONS, 3, 3);
  ASSERT_EQ(Attach(vb, Effect("MATRIX M;\n", "[PASS0]\n[SHADER]\nOut = vec4(0,0,0,1);\n[PASS1]\n[SHADER]\n"
                                              "Out = vec4(1,1,1,1);\n")),
            "");
  MTLEffect* fx = renderer->effectsstack[vb->effect_slot];
  EXPECT_EQ(CountCalls("newLibraryWithSource"), 1);
  EXPECT_EQ(fx->NumberPass(), 2);
  EXPECT_EQ(fx->Vertex(1).name(), "RenderPassVS1");
  EXPECT_EQ(fx->Fragment(1).name(), "RenderPassPS1");
  EXPECT_FALSE(fx->Vertex(2));
  EXPECT_TRUE(fx->_fragmentOffset.empty());  // no fragment constants, no block
  Env* fog = new Env();
  strcpy(fog->name, "Fog");
  fx->setVector(fog);  // a name of no block: written nowhere
  EXPECT_EQ(fog->vertex_offset, -1);
  EXPECT_EQ(fog->fragment_offset, -1);
  delete fog;
}

bool Refuse(const std::string&, LibraryEntries*, Error* error) {
  error->description = "line 7: unknown shape";
  return false;
}

TEST_F(DuzodBackend, AFailedEffectLogsItsSourceAndFreesItsSlot) {
  CVertexBuffer* vb = Buffer(VB_POSITIONS, 3, 3);
  SetLibraryTranslator(Refuse);
  testing::internal::CaptureStderr();
  const std::string message = Attach(vb, Effect("MATRIX M;\n"));
  const std::string logged = testing::internal::GetCapturedStderr();
  SetLibraryTranslator(nullptr);
  EXPECT_EQ(message, "ERROR SHADER");
  EXPECT_EQ(vb->effect_slot, -1);
  EXPECT_EQ(logged.find("Error lib\nline 7: unknown shape\n"), 0u) << logged;
  EXPECT_NE(logged.find("RenderPassVS0"), std::string::npos);  // the whole source follows
  for (int i = 0; i < DUZOD_EFFECT_SLOTS; ++i) EXPECT_EQ(renderer->tab_effectsstack[i], 0) << i;
  ASSERT_EQ(Attach(vb, Effect("MATRIX M;\n")), "");
  EXPECT_EQ(vb->effect_slot, 0);
}

}  // namespace
