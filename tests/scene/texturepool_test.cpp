// Decoding of packed slots: pool and deferred thread counts, the pool over PNG
// slots made by PIL, bump-map size rules, single-slot unpacking, the deferred
// order, uploads with and without reduction and glow, and clean-up while
// deferred threads run.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "fixture.h"
#include "foundation/inflate.h"
#include "render/texture.h"
#include "scene/texturepool.h"
#include "scene_fixture.h"

namespace {

int processors = 4;
int InjectedProcessors() { return processors; }

class TexturePoolThreads : public RenderedSceneTest {
 protected:
  std::vector<unsigned char> png;  // 300 x 200, four flat quarters (PIL)
  void SetUp() override {
    RenderedSceneTest::SetUp();
    png = ReadFixture("scene/slots_rgb_300x200.png");
    ASSERT_FALSE(png.empty());
    TextureProcessorCount = InjectedProcessors;
    processors = 4;
    memset(q->TextureUnpacked, 0, sizeof q->TextureUnpacked);  // as the reader starts a scene
  }
  void TearDown() override {
    TextureProcessorCount = getNumCores;
    q->GlowTextures = 0;
    q->AlphaOverride = 0;
    RenderedSceneTest::TearDown();
  }
  // A present texture slot holding a copy of the PNG (opacity 100).
  void PackedSlot(int s, const std::vector<unsigned char>& bytes) {
    TextureSlot& t = q->Textures[s];
    t.Present = 1;
    t.Opacity = 100;
    t.Packed = static_cast<unsigned char*>(malloc(bytes.size()));
    memcpy(t.Packed, bytes.data(), bytes.size());
    t.PackedSize = static_cast<int>(bytes.size());
  }
  // A decoded slot of w x h pixels without an alpha of its own.
  void RawSlot(int s, int w, int h, unsigned char value) {
    TextureSlot& t = q->Textures[s];
    t.Present = 1;
    t.HasAlpha = 0;
    t.Opacity = 100;
    t.Width = w;
    t.Height = h;
    t.Pixels = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 4));
    memset(t.Pixels, value, static_cast<size_t>(w) * h * 4);
  }
  // A bump slot of w x h heights stored as a packed type-2 block.
  void PackedBump(int s, int w, int h) {
    std::vector<unsigned char> heights(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<unsigned char>(i * 5);
    Inflate* block = InflateSub(heights.data(), static_cast<unsigned>(heights.size()));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->blockType, 2u);
    TextureSlot& b = q->BumpMaps[s];
    b.Present = 1;
    b.Width = w;
    b.Height = h;
    b.Packed = static_cast<unsigned char*>(malloc(block->packedLength));
    memcpy(b.Packed, block->payload, block->packedLength);
    b.PackedSize = static_cast<int>(block->packedLength);
    FreeInflate(block);
  }
  // Empties the scene and binds the renderer again.
  void Reset() {
    EmptyScene(q);
    q->Renderer = api;
  }
  // Steps the deferred decoding until it reports done (bounded).
  void RunDeferred() {
    for (int i = 0; i < 100000 && q->ProcessDeferredTextures(); ++i) usleep(1000);
    EXPECT_EQ(q->DeferredPending, 0);
  }
};

TEST(TexturePoolSizes, WorkerAndDeferredThreadCounts) {
  const int workers[][2] = {{1, 2}, {2, 2}, {4, 2}, {5, 2}, {6, 3}, {8, 4}, {64, 32}, {96, 32}};
  for (const auto& r : workers) EXPECT_EQ(TexturePoolWorkers(r[0]), r[1]) << r[0] << " processors";
  const int deferred[][2] = {{1, 1}, {2, 1}, {3, 2}, {8, 7}};
  for (const auto& r : deferred) EXPECT_EQ(DeferredThreadLimit(r[0]), r[1]) << r[0] << " processors";
}

TEST_F(TexturePoolThreads, PoolDecodesEveryPresentSlotFromTheFirstOn) {
  for (int n : {4, 96}) {
    SCOPED_TRACE(n);
    processors = n;
    for (int s = 0; s < 20; ++s) PackedSlot(s, png);
    q->TextureStatus[7] = 1;
    ASSERT_TRUE(TexturePoolPass(q, 2, 0, LOADTEXTURE_ThreadObj));
    q->TextureStatus[7] = 0;
    EXPECT_EQ(LOADTEXTURE_NBTH, TexturePoolWorkers(n));
    for (int s = 0; s < 20; ++s) {
      const TextureSlot& t = q->Textures[s];
      if (s < 2) {
        EXPECT_EQ(t.Pixels, nullptr) << s;
        continue;
      }
      ASSERT_NE(t.Pixels, nullptr) << s;
      EXPECT_EQ(t.Width, 300);
      EXPECT_EQ(t.Height, 200);
      const unsigned char* last = t.Pixels + 4 * (300 * 200 - 1);
      EXPECT_EQ(std::vector<unsigned char>(last, last + 4), (std::vector<unsigned char>{120, 130, 250, 255}));
      EXPECT_EQ(t.Status, s == 7 ? 1 : 0);
    }
    Reset();
  }
}

TEST_F(TexturePoolThreads, PoolReductionAndGlowFollowTheFlags) {
  FillPrecalcColors();
  q->GlowTextures = 1;
  PackedSlot(1, png);
  q->Textures[1].GlowMode = 2;
  PackedSlot(2, png);
  q->Textures[2].GlowMode = 2;
  ASSERT_TRUE(TexturePoolPass(q, 0, 0x40000, LOADTEXTURE_ThreadObj));
  EXPECT_EQ(q->Textures[1].Width, 300);  // 200 is below 257: not halved
  ASSERT_NE(q->Textures[1].Glow, nullptr);
  // (120, 130, 250) through the mode-2 curve v * v / 256.
  const unsigned char* last = q->Textures[1].Glow + 4 * (300 * 200 - 1);
  EXPECT_EQ(std::vector<unsigned char>(last, last + 3), (std::vector<unsigned char>{56, 66, 244}));
  Reset();
  q->GlowTextures = 1;
  PackedSlot(1, png);
  q->Textures[1].GlowMode = 2;
  ASSERT_TRUE(TexturePoolPass(q, 0, 0x8000, LOADTEXTURE_ThreadObj));
  EXPECT_EQ(q->Textures[1].Glow, nullptr);
}

TEST_F(TexturePoolThreads, BumpMapsBySize) {
  struct Row {
    int w, h;
    bool kept;
  } rows[] = {{32, 20, false}, {33, 20, true}, {20, 33, true}, {32, 32, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.w << " x " << r.h);
    PackedBump(3, r.w, r.h);
    ProcessBump(q, &q->BumpMaps[3], 0);
    const TextureSlot& b = q->BumpMaps[3];
    EXPECT_EQ(b.Present, r.kept ? 1 : 0);
    if (r.kept) {
      ASSERT_NE(b.Pixels, nullptr);
      EXPECT_EQ(b.Pixels[7], 35);
      EXPECT_NE(b.NormalMap, nullptr);
      EXPECT_NE(b.Packed, nullptr);  // the packed block stays
    } else {
      EXPECT_EQ(b.Pixels, nullptr);
      EXPECT_EQ(b.Packed, nullptr);
    }
    Reset();
  }
  // A packed block that cannot hold its stated size keeps no heights.
  PackedBump(4, 40, 40);
  q->BumpMaps[4].Width = 4000;
  ProcessBump(q, &q->BumpMaps[4], 0);
  EXPECT_EQ(q->BumpMaps[4].Pixels, nullptr);
}

TEST_F(TexturePoolThreads, UnpackTextureDecodesOnce) {
  PackedSlot(5, png);
  q->Textures[5].Opacity = 50;
  PackedBump(5, 40, 40);
  EXPECT_EQ(q->UnpackTexture(5), 1);
  ASSERT_NE(q->Textures[5].Pixels, nullptr);
  EXPECT_EQ(q->Textures[5].Pixels[3], 127);
  EXPECT_NE(q->BumpMaps[5].NormalMap, nullptr);
  unsigned char* pixels = q->Textures[5].Pixels;
  EXPECT_EQ(q->UnpackTexture(5), 0);
  EXPECT_EQ(q->Textures[5].Pixels, pixels);
  EXPECT_EQ(q->UnpackTexture(6), 0);  // absent
  EXPECT_EQ(q->UnpackTexture(448), 0);
}

TEST_F(TexturePoolThreads, UploadReducesOnlyAbove1024OnBothSides) {
  struct Row {
    int w, h;
    bool reduced;
  } rows[] = {{2048, 1000, false}, {1025, 1025, true}, {1024, 2048, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.w << " x " << r.h);
    RawSlot(9, r.w, r.h, 77);
    q->TextureStatus[9] = 1;
    UploadDecodedSlot(q, 9, 0);
    const TextureSlot& t = q->Textures[9];
    EXPECT_EQ(t.Status & 1, r.reduced ? 1 : 0);
    EXPECT_EQ(t.FullOnRenderer, r.reduced ? 0 : 1);
    EXPECT_EQ(t.Reduced != nullptr, r.reduced);
    if (r.reduced) {
      EXPECT_EQ(q->ReducedTextureSource[9], t.Pixels);
    }
    EXPECT_NE(api->textureContainer->get(9), nullptr);
    EXPECT_EQ(t.Pixels[3], 255);  // no alpha of its own: the opacity
    q->ReducedTextureSource[9] = nullptr;
    q->TextureStatus[9] = 0;
    Reset();
  }
}

TEST_F(TexturePoolThreads, DeferredJobsStartBiggestFirstThenInSlotOrder) {
  processors = 2;  // one deferred thread at a time
  std::vector<unsigned char> bigger = png;
  bigger.resize(png.size() + 100);  // trailing bytes after the PNG's end
  for (int s : {3, 5, 9}) PackedSlot(s, png);
  PackedSlot(11, bigger);
  q->StartDeferredTextures(LOAD_DEFERRED);
  EXPECT_EQ(q->DeferredMaxThreads, 1);
  EXPECT_EQ(q->DeferredPending, 1);
  EXPECT_NE(q->DeferredJobs[11].State.load(), 0);
  for (int s : {3, 5, 9}) EXPECT_EQ(q->DeferredJobs[s].State.load(), 0) << s;
  EXPECT_EQ(q->Textures[3].Width, 16);  // placeholder until decoded
  // Wait for the running job, then the next step starts slot 3.
  q->WaitDeferredTextures();
  q->ProcessDeferredTextures();
  EXPECT_NE(q->DeferredJobs[3].State.load(), 0);
  EXPECT_EQ(q->DeferredJobs[5].State.load(), 0);
  EXPECT_EQ(q->DeferredJobs[9].State.load(), 0);
  RunDeferred();
  for (int s : {3, 5, 9, 11}) {
    EXPECT_EQ(q->DeferredJobs[s].State.load(), -1) << s;
    EXPECT_EQ(q->Textures[s].Width, 300) << s;
    EXPECT_EQ(q->TextureUnpacked[s], 1) << s;
    EXPECT_NE(api->textureContainer->get(s), nullptr) << s;
  }
  EXPECT_EQ(q->ProcessDeferredTextures(), 0);
}

TEST_F(TexturePoolThreads, DeferredUploadGlowCopies) {
  FillPrecalcColors();
  q->GlowTextures = 1;
  struct Row {
    int flags;
    bool glow;
  } rows[] = {{LOAD_DEFERRED, true}, {LOAD_DEFERRED | LOAD_NO_GLOW, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    PackedSlot(4, png);
    q->Textures[4].GlowMode = 2;
    q->StartDeferredTextures(r.flags);
    RunDeferred();
    EXPECT_EQ(api->textureContainer->get(4 + 2048) != nullptr, r.glow);
    EXPECT_EQ(q->Textures[4].Glow, nullptr);
    Reset();
    q->GlowTextures = 1;
  }
  // Not deferred: nothing queued.
  PackedSlot(4, png);
  q->StartDeferredTextures(LOAD_DEFERRED | LOAD_NOT_DEFERRED);
  EXPECT_EQ(q->DeferredPending, 0);
  EXPECT_EQ(q->ProcessDeferredTextures(), 0);
}

TEST_F(TexturePoolThreads, CleanUpWhileDeferredThreadsRun) {
  processors = 8;
  for (int s = 0; s < 40; ++s) PackedSlot(s, png);
  q->StartDeferredTextures(LOAD_DEFERRED);
  EXPECT_EQ(q->DeferredPending, 1);
  Reset();  // frees the slots: must wait for the threads first
  EXPECT_EQ(q->DeferredPending, 0);
  for (int s = 0; s < 40; ++s) {
    EXPECT_EQ(q->DeferredJobs[s].State.load(), -1);
    EXPECT_EQ(q->Textures[s].Pixels, nullptr);
  }
  EXPECT_EQ(q->ProcessDeferredTextures(), 0);
}

}  // namespace
