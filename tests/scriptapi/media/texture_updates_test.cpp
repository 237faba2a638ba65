// The frame step's texture updates on the recording back end: the pool's
// results first, the pending table operation before any upload, every
// secondary scene and the running module with their own containers, the
// defaults back, then the main scene; pending normal maps and packed copies.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "foundation/globals.h"  // Required for: SCENEMODULE
#include "platform/duzod/recording.h"
#include "play_harness.h"
#include "render/api.h"
#include "render/texture.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scriptapi/media/pool.h"
#include "scriptapi/script_scenes.h"
#include "scriptapi/script_textures.h"
#include "scene_tables.h"

namespace {

// A present w x h slot of one byte value, owned by the slot, its flag raised.
void FlagTexture(QEL* q, int s, int w, int h, unsigned char value) {
  SolidTexture(q, s, w, h, value);
  q->TextureUpdates[s].TextureChanged = 1;
}

// A present bump slot with heights, both packed copies and a pending normal map.
void FlagBump(QEL* q, int s, int w, int h, unsigned char normal) {
  TextureSlot& b = q->BumpMaps[s];
  b.Present = 1;
  b.Width = w;
  b.Height = h;
  b.Pixels = static_cast<unsigned char*>(calloc(static_cast<size_t>(w) * h, 1));
  b.Packed = static_cast<unsigned char*>(malloc(4));
  b.PackedSize = 4;
  b.PackedJ2K = static_cast<unsigned char*>(malloc(4));
  b.PackedJ2KSize = 4;
  b.NormalMap = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 4));
  memset(b.NormalMap, normal, static_cast<size_t>(w) * h * 4);
  q->TextureUpdates[s].BumpChanged = 1;
}

// The first RGBA byte of a container's slot, -1 when the slot holds nothing.
int FirstByte(CTextureAPIContainer* c, int slot) {
  const CTextureAPI* t = c ? c->get(slot) : nullptr;
  if (!t) return -1;
  int w = 0, h = 0;
  bool m = false;
  const unsigned char* p = DuzodTexturePixels(t->getApiID(), &w, &h, &m);
  return p ? p[0] : -1;
}

// Makes the two containers current, the renderer's light-map list kept.
void Current(CTextureAPIContainer* textures, CTextureAPIContainer* lightmaps) {
  Render.SetTextureContainer(textures);
  Render.SetLightmapContainer(lightmaps);
}

class TextureUpdates : public ::testing::Test {
 protected:
  void SetUp() override {
    play::Open();
    MediaPoolShutdown();
    MediaFinishedJobsHook = nullptr;
    PendingTextureOperationHook = nullptr;
    SCENEMODULE = nullptr;
    RenderDefaultTextureContainer = RenderDefaultLightmapContainer = nullptr;
    if (!Render.lightmaps) Render.BeginLightmaps();  // a list the renderer holds, as a scene's load leaves
    kept_list = Render.lightmaps;
    for (SecondaryScene*& s : SCENES) s = nullptr;
    Scene.Renderer = &Render;
    Scene.BumpMapsOn = 1;
    Current(Render.ownTextures, Render.ownLightmaps);
    Render.ownTextures->delAll();
  }
  void TearDown() override {
    MediaPoolShutdown();
    MediaFinishedJobsHook = nullptr;
    PendingTextureOperationHook = nullptr;
    SCENEMODULE = nullptr;
    for (SecondaryScene*& s : SCENES) s = nullptr;
    for (SecondaryScene* s : made) {
      s->scene->FreeTextureSlots();
      delete s->scene;
      delete s->textures;
      delete s->lightmaps;
      delete s;
    }
    Scene.FreeTextureSlots();
    for (TextureUpdate& u : Scene.TextureUpdates) u = TextureUpdate{};
    Current(Render.ownTextures, Render.ownLightmaps);
    Render.ownTextures->delAll();
    Render.lightmaps = kept_list;
    RenderDefaultLightmaps = nullptr;
  }
  // A secondary record with its own scene and containers (in SCENES when slot >= 0).
  SecondaryScene* Secondary(int slot) {
    SecondaryScene* s = new SecondaryScene;
    s->index = slot;
    s->scene = new QEL;
    s->scene->Renderer = &Render;
    s->scene->BumpMapsOn = 1;
    s->textures = new CTextureAPIContainer;
    s->lightmaps = new CTextureAPIContainer;
    if (slot >= 0) SCENES[slot] = s;
    made.push_back(s);
    return s;
  }
  std::vector<SecondaryScene*> made;
  CList<CLightmap>* kept_list = nullptr;
};

TEST_F(TextureUpdates, EachSceneUploadsWithItsOwnContainersThenTheDefaultsComeBack) {
  SecondaryScene* a = Secondary(3);
  SecondaryScene* b = Secondary(8191);
  SecondaryScene* module = Secondary(-1);
  SCENEMODULE = module;
  FlagTexture(a->scene, 5, 2, 2, 50);
  FlagTexture(b->scene, 5, 2, 2, 60);
  FlagTexture(module->scene, 5, 2, 2, 70);
  FlagTexture(&Scene, 5, 2, 2, 80);
  UPDATEMEGAZOB();
  EXPECT_EQ(FirstByte(a->textures, 5), 50);
  EXPECT_EQ(FirstByte(b->textures, 5), 60);
  EXPECT_EQ(FirstByte(module->textures, 5), 70);
  EXPECT_EQ(FirstByte(Render.ownTextures, 5), 80);
  EXPECT_EQ(Render.textureContainer, Render.ownTextures);
  EXPECT_EQ(Render.lightmapContainer, Render.ownLightmaps);
  ASSERT_NE(kept_list, nullptr);
  EXPECT_EQ(Render.lightmaps, kept_list);  // the renderer's light-map list is not dropped
  for (QEL* q : {a->scene, b->scene, module->scene, &Scene}) EXPECT_EQ(q->TextureUpdates[5].TextureChanged, 0);
  // Nothing raised: nothing made again.
  DuzodClearLog();
  UPDATEMEGAZOB();
  EXPECT_EQ(DuzodCountCalls("MTLAddTexture") + DuzodCountCalls("MTLAddTextureMipMap"), 0);
}

TEST_F(TextureUpdates, TheEditorsDefaultContainersAreTheOnesPutBack) {
  CTextureAPIContainer tab_textures, tab_lightmaps;
  RenderDefaultTextureContainer = &tab_textures;
  RenderDefaultLightmapContainer = &tab_lightmaps;
  Current(&tab_textures, &tab_lightmaps);
  SecondaryScene* a = Secondary(0);
  FlagTexture(a->scene, 1, 1, 1, 9);
  FlagTexture(&Scene, 1, 1, 1, 10);
  UPDATEMEGAZOB();
  EXPECT_EQ(Render.textureContainer, &tab_textures);
  EXPECT_EQ(Render.lightmapContainer, &tab_lightmaps);
  EXPECT_EQ(FirstByte(&tab_textures, 1), 10);
  EXPECT_EQ(FirstByte(a->textures, 1), 9);
  Scene.FreeTextureSlots();
  tab_textures.delAll();
  RenderDefaultTextureContainer = RenderDefaultLightmapContainer = nullptr;
  Current(Render.ownTextures, Render.ownLightmaps);
}

TEST_F(TextureUpdates, ThePendingTableOperationRunsBeforeAnyUpload) {
  static int uploads_before = -1;
  uploads_before = -1;
  FlagTexture(&Scene, 2, 2, 2, 1);
  FlagTexture(Secondary(4)->scene, 2, 2, 2, 1);
  DuzodClearLog();
  PendingTextureOperationHook = [] { uploads_before = DuzodLogCount(); };
  UPDATEMEGAZOB();
  EXPECT_EQ(uploads_before, 0);
  EXPECT_GT(DuzodCountCalls("MTLAddTexture") + DuzodCountCalls("MTLAddTextureMipMap"), 0);
}

TEST_F(TextureUpdates, APendingNormalMapIsTakenAndOnlyTheModuleKeepsItsPackedCopies) {
  SecondaryScene* a = Secondary(2);
  SecondaryScene* module = Secondary(-1);
  SCENEMODULE = module;
  struct Case {
    QEL* q;
    CTextureAPIContainer* c;
    bool keeps;
  } cases[] = {
      {&Scene, Render.ownTextures, false}, {a->scene, a->textures, false}, {module->scene, module->textures, true}};
  unsigned char normal = 30;
  for (const Case& k : cases) FlagBump(k.q, 7, 4, 4, normal++);
  UPDATEMEGAZOB();
  normal = 30;
  for (const Case& k : cases) {
    const TextureSlot& b = k.q->BumpMaps[7];
    EXPECT_EQ(b.NormalMap, nullptr);
    // The normal map uploaded is the pending one, not one made from the zero heights.
    EXPECT_EQ(FirstByte(k.c, 7 + RENDER_NORMAL_OFFSET), normal++);
    EXPECT_EQ(k.q->TextureUpdates[7].BumpChanged, 0);
    EXPECT_EQ(b.Packed != nullptr, k.keeps);
    EXPECT_EQ(b.PackedJ2K != nullptr, k.keeps);
    EXPECT_EQ(b.PackedSize, k.keeps ? 4 : 0);
    EXPECT_EQ(b.PackedJ2KSize, k.keeps ? 4 : 0);
  }
}

TEST_F(TextureUpdates, APoolResultIsUploadedInTheFrameThatAppliesIt) {
  MediaPoolInstall();
  TextureSlot& t = Scene.Textures[9];
  t.Present = 1;
  t.Width = t.Height = 2;
  t.Pixels = static_cast<unsigned char*>(calloc(16, 1));
  auto job = std::make_unique<MediaJob>();
  job->scene = &Scene;
  job->slot = 9;
  job->decode = [](MediaJob& j) { j.output.assign(16, 123); };
  job->apply = [](MediaJob& j) {
    QEL* q = const_cast<QEL*>(static_cast<const QEL*>(j.scene));
    memcpy(q->Textures[j.slot].Pixels, j.output.data(), 16);
    q->TextureUpdates[j.slot].TextureChanged = 1;
  };
  ASSERT_TRUE(MediaPoolSubmit(std::move(job)));
  MediaPoolWaitBelow(nullptr, 0);
  UPDATEMEGAZOB();
  EXPECT_EQ(FirstByte(Render.ownTextures, 9), 123);
  EXPECT_EQ(Scene.TextureUpdates[9].TextureChanged, 0);
}

}  // namespace
