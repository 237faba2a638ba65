// Scene data for scripts: the backup restored twice and released at the play
// stop, flat normals, the skinned buffer released once, the added object made
// from an equation (appended, replacing, refused past the count), the added
// objects' flags, and the environment picture from a stored file, the scene's
// folder, a script image (grey widened) or the start-up picture again.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/debuglog.h"
#include "mesh_helpers.h"
#include "platform/duzod/recording.h"  // Required for: DuzodTexturePixels()
#include "render/texture.h"
#include "scene/envimages.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "script/refuse.h"
#include "scriptapi/script_images.h"
#include "scriptapi/world/scenedata.h"
#include "temp_dir.h"
#include "world_fixture.h"

namespace {

using world::Args;

// A 4 x 4 PNG of (255, 128, 16, 0) pixels, written by python's zlib and struct.
const unsigned char kSkyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00,
    0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xdf, 0x20, 0xc0, 0x80, 0x8c, 0x19, 0x48, 0x17, 0x00,
    0x00, 0x6b, 0xb9, 0x18, 0xf1, 0x10, 0x0b, 0xb8, 0x58, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae,
    0x42, 0x60, 0x82};

// A texture slot of the renderer: its size and first pixel, empty when none.
std::vector<int> Slot(int slot) {
  const CTextureAPI* t = Render.textureContainer ? Render.textureContainer->get(slot) : nullptr;
  if (!t) return {};
  int w = 0, h = 0;
  bool mip = false;
  const unsigned char* p = DuzodTexturePixels(t->getApiID(), &w, &h, &mip);
  if (!p) return {};
  return {w, h, p[0], p[1], p[2], p[3]};
}

class SceneData : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    snprintf(folder, sizeof folder, "%s", str_directory_qel);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
    lightCount = Render.lightCount;
    Render.FreeTexture(ENV_TEXTURE);
    Render.FreeTexture(ENV_TEXTURE_GLOW);
  }
  void TearDown() override {
    ScriptCleanSceneData();
    ScriptFreeImages();
    Render.FreeTexture(ENV_TEXTURE);
    Render.FreeTexture(ENV_TEXTURE_GLOW);
    script_restore_env(Args().S(""));
    Render.lightCount = lightCount;
    TIME_MACHINE = 0;
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", folder);
    WorldTest::TearDown();
  }
  static CObject3D* Box(const char* name, CVector at) {
    return PlacedBox(name, at - CVector{1, 1, 1}, at + CVector{1, 1, 1}, 0, 0);
  }
  TempDir dir;
  char folder[1024] = {};
  int lightCount = 0;
};

TEST_F(SceneData, TheBackupRestoredTwiceAndReleasedAtTheStop) {
  AddWorld(Box("w", {1, 2, 3}));
  AddAdded(Box("a", {4, 5, 6}));
  Render.lightCount = 2;
  Render.lights[0].pos[0] = 7;
  Render.lights[1].range = 9;
  std::vector<unsigned char> lights(sizeof(CLight3D) * 2);
  memcpy(lights.data(), Render.lights, lights.size());
  EXPECT_EQ(script_save_scene(Args()), 0);
  EXPECT_EQ(savedscene, 1);
  for (int k = 0; k < 2; ++k) {
    Scene.World[0]->Coo = CVector{0, 0, 0};
    Render.lightCount = 0;
    Render.lights[0].pos[0] = 0;
    EXPECT_EQ(script_load_scene(Args()), 0);
    ASSERT_EQ(Scene.nbWorld, 1);
    ASSERT_EQ(Scene.nbAdded, 1);
    world::ExpectVector(Scene.World[0]->Coo, {1, 2, 3}, "restored world object");
    world::ExpectVector(Scene.Added[0]->Coo, {4, 5, 6}, "restored added object");
    EXPECT_EQ(Scene.World[0]->Modified, 1);  // rebuilt by the next frame
    EXPECT_NE(Scene.World[0], savedWorldObjects[0]);  // a copy of its own
    ASSERT_EQ(Render.lightCount, 2);
    EXPECT_EQ(memcmp(Render.lights, lights.data(), lights.size()), 0);
  }
  // Cleaned, then restored: an empty scene without lights (kept).
  script_clean_save(Args());
  EXPECT_EQ(savedscene, 0);
  script_load_scene(Args());
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(Render.lightCount, 0);
  // A light count past the table is clamped.
  Render.lightCount = RENDER_LIGHTS + 500;
  script_save_scene(Args());
  EXPECT_EQ(savednbLights, RENDER_LIGHTS);
  script_load_scene(Args());
  EXPECT_EQ(Render.lightCount, RENDER_LIGHTS);
  Render.lightCount = 0;
}

TEST_F(SceneData, AScriptsBackupDoesNotOutliveThePlay) {
  std::string differences;
  const play::Run run = play::RunAllModes(play::Script("backupSceneData();", ""), [] { AddWorld(Box("w", {0, 0, 0})); },
                                          1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(savedscene, 0);
  EXPECT_EQ(savednbWorldObjects, 0);
  EXPECT_EQ(savedWorldObjects[0], nullptr);
}

TEST_F(SceneData, FlatNormalsAndTheSkinnedBuffer) {
  CObject3D* o = new CObject3D;
  Build(*o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 3, 1}});
  const CVector first = o->Faces[0].Norm, second = o->Faces[1].Norm;
  const int n = AddAdded(o);
  for (int bad : {-1, 1}) {
    script_create_vb_facenormals(Args().I(bad));
    EXPECT_EQ(Scene.AddedVB[n], nullptr);
  }
  o->Vertices[0].Norm = CVector{9, 9, 9};
  EXPECT_EQ(script_create_vb_facenormals(Args().I(n)), 0);
  world::ExpectVector(o->Vertices[0].Norm, second, "shared vertex: the last face's normal");
  world::ExpectVector(o->Vertices[2].Norm, first, "vertex of the first face alone");
  EXPECT_NE(Scene.AddedVB[n], nullptr);
  EXPECT_EQ(Error(), "");
  // One buffer in both entries of a world object's skinned buffer: released once.
  CObject3D* w = new CObject3D;
  Build(*w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 3, 1}});
  const int wo = AddWorld(w);
  CVertexBuffer* shared = new CVertexBuffer;
  shared->Init(3, 3);
  Scene.BonesBuffer[wo] = Scene.BonesBufferB[wo] = shared;
  EXPECT_EQ(script_create_vbwo_facenormals(Args().I(wo)), 0);
  world::ExpectVector(w->Vertices[0].Norm, w->Faces[1].Norm, "world object's shared vertex");
  script_create_vbwo_facenormals(Args().I(wo + 1));
  script_create_vb(Args().I(n));
  EXPECT_EQ(Error(), "");
}

TEST_F(SceneData, AddedObjectsFromAnEquation) {
  EXPECT_FLOAT_EQ(SurfaceScale(-10), 0.5f);
  EXPECT_FLOAT_EQ(SurfaceScale(10), 10 * 0.074999996f + 0.5f);
  EXPECT_NEAR(SurfaceScale(10), 1.25f, 1e-6f);
  Scene.SceneID = 6;
  const int existing = AddAdded(Box("old", {0, 0, 0}));
  const char* sphere = "x*x+y*y+z*z-4";
  EXPECT_EQ(script_create_surface(Args().I(1).I(10).I(0).I(3).I(0).S(sphere).S("")), 0);
  ASSERT_EQ(Scene.nbAdded, 2);
  CObject3D* s = Scene.Added[1];
  ASSERT_GT(s->nVertices, 20);
  for (int k = 0; k < s->nVertices; ++k) ASSERT_NEAR(s->Vertices[k].Stok.Norme(), 2.0f, 0.01f) << k;
  EXPECT_EQ(s->Status2, 2);
  EXPECT_EQ(s->Status, 0);
  EXPECT_EQ(s->Layer, 6);
  EXPECT_EQ(s->Env, 0);
  EXPECT_EQ(s->Faces[0].nT, 3);
  EXPECT_NE(Scene.AddedVB[1], nullptr);
  // A smaller number replaces that object and keeps the count.
  script_create_surface(Args().I(existing).I(10).I(0).I(1).I(2).S(sphere).S(""));
  EXPECT_EQ(Scene.nbAdded, 2);
  EXPECT_STRNE(Scene.Added[0]->Name, "old");
  EXPECT_EQ(Scene.Added[0]->Env, 1);
  EXPECT_EQ(Scene.Added[0]->Faces[0].nT2, 2);
  EXPECT_EQ(Error(), "");
  for (int bad : {3, -1}) {
    Clear();
    script_create_surface(Args().I(bad).I(10).I(0).I(1).I(2).S(sphere).S(""));
    EXPECT_EQ(Error(), kScriptAddedOverpassed) << bad;
    EXPECT_EQ(Scene.nbAdded, 2);
  }
  // A formula that does not compile gives an empty object (kept).
  Clear();
  script_create_surface(Args().I(2).I(10).I(0).I(1).I(2).S("x*(").S(""));
  ASSERT_EQ(Scene.nbAdded, 3);
  EXPECT_EQ(Scene.Added[2]->nFaces, 0);
  // The equation's own run leaves a message already pending as it was.
  static const char kPending[] = "pending", kPendingFn[] = "before";
  SCRIPT_RUNTIME_ERROR = kPending;
  SCRIPT_RUNTIME_ERROR_FN = kPendingFn;
  script_create_surface(Args().I(3).I(10).I(0).I(1).I(2).S(sphere).S(""));
  EXPECT_EQ(Scene.nbAdded, 4);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, kPending);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_FN, kPendingFn);
  Clear();
}

TEST_F(SceneData, TheFlagsOfAddedObjects) {
  CObject3D* a = Box("a", {0, 0, 0});
  AddAdded(a);
  CObject3D* w = Box("w", {0, 0, 0});
  AddWorld(w);
  script_set_added_glass(Args().I(0));
  EXPECT_EQ(a->Status & 4, 4);
  EXPECT_EQ(a->Env, 0);
  script_set_added_env(Args().I(0));
  EXPECT_EQ(a->Status & 4, 0);
  EXPECT_EQ(a->Env, 1);
  script_set_added_glass(Args().I(0));
  script_set_added_basic(Args().I(0));
  EXPECT_EQ(a->Status & 4, 0);
  EXPECT_EQ(a->Env, 0);
  script_set_added_2(Args().I(0).I(10));
  EXPECT_EQ(a->Status2, 10);
  script_set_added_shadow(Args().I(0).I(0));
  EXPECT_EQ(a->Shading & 8, 8);
  script_set_added_shadow(Args().I(0).I(1));
  EXPECT_EQ(a->Shading & 8, 0);
  script_set_world_shadowed(Args().I(0).I(0));
  EXPECT_EQ(w->Shading & 8, 8);
  script_set_envtex(Args().I(0).I(0x10005));
  for (int f = 0; f < a->nFaces; ++f) ASSERT_EQ(a->Faces[f].nT2, 5);
  script_set_self_shadows(Args().I(3));
  EXPECT_EQ(Scene.SelfShadowedClones, 3);
  script_set_time_machine(Args().I(1));
  EXPECT_EQ(TIME_MACHINE, 1);
  EXPECT_EQ(Error(), "");
  const struct {
    int (*call)(Variable*);
    const char* name;
    const char* message;
  } rows[] = {{script_set_added_glass, "setAddedGlass", kScriptAddedOverpassed},
              {script_set_added_env, "setAddedEnvMapping", kScriptAddedOverpassed},
              {script_set_added_basic, "setAddedBasic", kScriptAddedOverpassed},
              {script_set_added_2, "setAddedSecondary", kScriptAddedOverpassed},
              {script_set_added_shadow, "setAddedShadow", kScriptAddedOverpassed},
              {script_set_envtex, "setAddedEnvTexture", kScriptAddedOverpassed},
              {script_set_world_shadowed, "setWorldShadowed", kScriptWorldOverpassed}};
  for (const auto& r : rows)
    for (int n : {1, -1}) {
      Clear();
      EXPECT_EQ(r.call(Args().I(n).I(1)), 0);
      EXPECT_EQ(Error(), r.message) << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
    }
}

TEST_F(SceneData, EnvironmentFromStoredFilesAndTheScenesFolder) {
  EXPECT_EQ(EnvironmentGlow(255), 253);
  EXPECT_EQ(EnvironmentGlow(128), 32);
  EXPECT_EQ(EnvironmentGlow(16), 0);
  EXPECT_EQ(EnvironmentGlow(200), 122);
  Scene.SavingInsideFile("sky.png", reinterpret_cast<const char*>(kSkyPng), int(sizeof kSkyPng));
  EXPECT_EQ(script_load_env(Args().S("sky.png")), 0);
  EXPECT_EQ(Slot(ENV_TEXTURE), (std::vector<int>{4, 4, 255, 128, 16, Slot(ENV_TEXTURE)[5]}));
  EXPECT_EQ(Slot(ENV_TEXTURE_GLOW), (std::vector<int>{4, 4, 253, 32, 0, 255}));
  EXPECT_EQ(probe.width, 4);
  ASSERT_NE(probe.data, nullptr);
  EXPECT_EQ(probe.data[1], 128);  // the kept picture, still there
  // The scene's folder: a plain file read; missing, hostile or undecodable names refused.
  WriteBytes(dir.File("disk.png"), std::vector<unsigned char>(kSkyPng, kSkyPng + sizeof kSkyPng));
  EXPECT_EQ(script_load_env(Args().S("disk.png")), 0);
  EXPECT_EQ(Error(), "");
  WriteBytes(dir.File("bad.png"), {1, 2, 3, 4});
  ASSERT_EQ(symlink(dir.File("disk.png").c_str(), dir.File("link.png").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("fifo.png").c_str(), 0600), 0);
  FILE* big = fopen(dir.File("big.png").c_str(), "wb");
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(ftruncate(fileno(big), (64 << 20) + 1), 0);
  fclose(big);
  Render.FreeTexture(ENV_TEXTURE);
  script_set_time_machine(Args().I(0));
  ImageFree(&images[0]);
  images[0] = IMAGE_DATAS{static_cast<unsigned char*>(calloc(16, 4)), 2, 2, 0, 1, 0};
  script_set_env(Args().I(0));  // textures of (0, 0, 0) to compare with
  const std::vector<int> before = Slot(ENV_TEXTURE), beforeGlow = Slot(ENV_TEXTURE_GLOW);
  const unsigned char* kept = probe.data;
  for (const char* name : {"nosuch.png", "bad.png", "link.png", "fifo.png", "big.png", "../disk.png", "/etc/passwd"}) {
    Clear();
    EXPECT_EQ(script_load_env(Args().S(name)), -1) << name;
    EXPECT_EQ(Error(), "Error file " + dir.path + "/" + name + " not found.") << name;
    EXPECT_EQ(ErrorFn(), "loadEnvironment");
    EXPECT_EQ(Slot(ENV_TEXTURE), before) << name;
    EXPECT_EQ(Slot(ENV_TEXTURE_GLOW), beforeGlow) << name;
    EXPECT_EQ(probe.data, kept) << name;
  }
}

TEST_F(SceneData, EnvironmentFromAScriptImage) {
  const int rgba[4] = {200, 0, 0, 255};
  images[5] = IMAGE_DATAS{static_cast<unsigned char*>(malloc(64)), 4, 4, 0, 1, 0};
  for (int k = 0; k < 64; ++k) images[5].data[k] = static_cast<unsigned char>(rgba[k % 4]);
  EXPECT_EQ(script_set_env(Args().I(5)), 0);
  EXPECT_EQ(Slot(ENV_TEXTURE), (std::vector<int>{4, 4, 200, 0, 0, 255}));
  EXPECT_EQ(Slot(ENV_TEXTURE_GLOW), (std::vector<int>{4, 4, 122, 0, 0, 255}));
  EXPECT_EQ(Render.GetTextureGroup(), nullptr);
  // A grey slot is widened to (g, g, g, 255) before the upload.
  images[6] = IMAGE_DATAS{static_cast<unsigned char*>(malloc(6)), 3, 2, 0, 0, 1};
  memset(images[6].data, 200, 6);
  EXPECT_EQ(script_set_env(Args().I(6)), 0);
  EXPECT_EQ(Slot(ENV_TEXTURE), (std::vector<int>{3, 2, 200, 200, 200, 255}));
  EXPECT_EQ(Slot(ENV_TEXTURE_GLOW), (std::vector<int>{3, 2, 122, 122, 122, 255}));
  EXPECT_EQ(Error(), "");
  const struct {
    int img;
    bool overbounds;
  } rows[] = {{64, true}, {-1, true}, {7, false}};
  for (const auto& r : rows) {
    Clear();
    EXPECT_EQ(script_set_env(Args().I(r.img)), -1);
    EXPECT_EQ(ErrorFn(), "setEnvironmentImage");
    if (r.overbounds)
      EXPECT_NE(Error().find("Overbounds"), std::string::npos);
    else
      EXPECT_EQ(Error(), kScriptNotInitialized);
  }
  EXPECT_EQ(Slot(ENV_TEXTURE)[0], 3);
}

TEST_F(SceneData, TheStartupPictureAgain) {
  // Never decoded: nothing is freed or made.
  Scene.SavingInsideFile("sky.png", reinterpret_cast<const char*>(kSkyPng), int(sizeof kSkyPng));
  script_load_env(Args().S("sky.png"));
  script_restore_env(Args().S(""));
  EXPECT_EQ(Slot(ENV_TEXTURE)[0], 4);
  EXPECT_EQ(probe.width, 4);
  // Decoded (2048 x 2048): made at that size, and `probe` borrows its glow copy again.
  JP2ENVBLOCK block = {&ptr_enviro, &ptr_enviro_glow};
  JP2ENV_thread(&block);
  ASSERT_NE(ptr_enviro, nullptr);
  script_restore_env(Args().S("unused"));
  EXPECT_EQ(Slot(ENV_TEXTURE)[0], 2048);
  EXPECT_EQ(Slot(ENV_TEXTURE_GLOW)[1], 2048);
  EXPECT_EQ(probe.data, ptr_enviro_glow);
  ENVRelease();
  Render.FreeTexture(ENV_TEXTURE);
  Render.FreeTexture(ENV_TEXTURE_GLOW);
}

// The family's play script on a cube at the origin (world 0), an added cube and
// the stored sky.png.
TEST_F(SceneData, TheFamilyScript) {
  const play::Run run = play::PlayFixture("scriptapi/world/scenedata.qes", [] {
    AddWorld(Box("w", {0, 0, 0}));
    AddAdded(Box("a", {0, 0, 0}));
    Scene.SavingInsideFile("sky.png", reinterpret_cast<const char*>(kSkyPng), int(sizeof kSkyPng));
  });
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(play::EmittedTexts(run), {"~-1,~-1,~-1", "0", "0", "0"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, kScriptNotInitialized);
  EXPECT_EQ(run.phases[2].error_fn, "setEnvironmentImage");
}

}  // namespace
