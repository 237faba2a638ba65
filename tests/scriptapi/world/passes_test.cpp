// Render passes and targets of script-drawn frames on the recording back end:
// texture stages, the targets' clears and projections, surface sizes and their
// requests, the frame's bracket, a secondary scene drawn with its own lights
// and the renderer's put back whole, nested scene drawing, the drawing
// switches and the super-render switch.
#include <string.h>

#include <memory>
#include <string>

#include "platform/duzod/recording.h"
#include "render/vertexbuffer.h"
#include "scene/scenehooks.h"      // Required for: SceneRunFunctionHook
#include "scene/secondaryscene.h"  // Required for: SCENES
#include "scriptapi/view.h"
#include "scriptapi/world/camera.h"
#include "scriptapi/world/passes.h"
#include "scriptapi/world/shaders.h"
#include "bone_objects.h"
#include "temp_dir.h"
#include "world_fixture.h"

namespace {

using world::Args;
using world::ExpectMatrix;

int Calls(const char* name) {
  int n = 0;
  for (int i = 0; i < DuzodLogCount(); ++i)
    if (!strcmp(DuzodLogAt(i)->name, name)) ++n;
  return n;
}

class Passes102 : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world::ThreeSurfaces();
    Render.BEGIN();
    DuzodClearLog();
  }
  // A scene that draws something: a cube, its lighting calculated.
  static void Drawable(QEL* q) {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    q->World[q->nbWorld++] = o;
    q->SuperRendu = 1;
  }
  static void Release(QEL* q) {
    q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
    q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
    q->Clean();
  }
  void TearDown() override {
    Render.SetParams(9, 13);
    Render.END();
    Render.SetViewport(0, 0, 640, 480);
    Render.SetProjection(640, 480);
    for (int s = 0; s < 8; ++s) Render.SetTexture(s, 0);
    WorldTest::TearDown();
  }
  // The projection SetProjection gives for w x h, the renderer's kept.
  static CMatrix ProjectionOf(int w, int h) {
    const CMatrix kept = Render.proj;
    const int size[2] = {Render.projSize[0], Render.projSize[1]};
    Render.SetProjection(w, h);
    const CMatrix p = Render.proj;
    Render.proj = kept;
    Render.projSize[0] = size[0], Render.projSize[1] = size[1];
    return p;
  }
};

TEST_F(Passes102, TextureStagesTakeSurfacesAsTheirNumbers) {
  script_set_texture(Args().I(0).I(50040));
  EXPECT_EQ(Render.textures[0], -3);
  script_set_texture(Args().I(7).I(50058));
  EXPECT_EQ(Render.textures[7], -21);
  script_set_texture(Args().I(3).I(5));
  EXPECT_EQ(Render.textures[3], 5);
  int before[8];
  memcpy(before, Render.textures, sizeof before);
  script_set_texture(Args().I(8).I(5));
  script_set_texture(Args().I(-1).I(5));
  EXPECT_EQ(memcmp(before, Render.textures, sizeof before), 0);
  EXPECT_EQ(ScriptSurfaceTexture(13), 13);
  EXPECT_EQ(ScriptSurfaceTexture(50059), 50059);
}

TEST_F(Passes102, TargetsClearAndProjectAtTheirSize) {
  ASSERT_GT(Render.secondaryCount, 0);
  const int w1 = Render.secondaryWidth[0], h1 = Render.secondaryHeight[0];
  const struct {
    int (*call)(Variable*);
    int target, scale, clears, surface;
    int pw, ph;
  } rows[] = {
      {script_rendertarget, 13, 0, 0, -1, RENDERX, RENDERY},
      {script_rendertarget, 50038, 0, 1, 0, w1, h1},
      {script_rendertarget, 50038, 2, 1, 0, RENDERX, RENDERY},
      {script_rendertarget2, 50038, 0, 0, 0, w1, h1},
      {script_rendertarget2, 13, 1, 0, -1, RENDERX, RENDERY},
  };
  FRONT = 0.5f;
  BACK = 900;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.target) + " " + std::to_string(r.scale));
    DuzodClearLog();
    MVIEW.Id();
    MVIEW.Translation(1, 2, 3);
    Render.zNear = 0.1f;
    r.call(Args().I(r.target).I(r.scale));
    EXPECT_EQ(Calls("MTLClearVideoAndZbuffer"), r.clears);
    EXPECT_EQ(Render.surface, r.surface);
    EXPECT_EQ(secondary_rendertarget, r.target);
    EXPECT_EQ(scale_rendertarget, r.scale > 0);
    EXPECT_FLOAT_EQ(Render.zNear, 0.5f);
    EXPECT_FLOAT_EQ(Render.zFar, 900);
    ExpectMatrix(Render.proj, ProjectionOf(r.pw, r.ph), "projection");
    ExpectMatrix(Render.view, MVIEW, "view loaded");
  }
  script_rendertarget_dynamic(Args());
  EXPECT_EQ(Render.surface, -1);  // back on the window
  FRONT = 0.01f;
  BACK = 6666;
  Render.zNear = 0.1f;
  Render.zFar = 3000;
}

TEST_F(Passes102, SurfaceSizesAndTheirRequests) {
  const int k = 50055 - 50038;
  EXPECT_EQ(script_get_sndsurf_size(Args().I(50055)), 0);
  EXPECT_EQ(script_getSSWidth(Args().I(50055)), Render.secondaryWidth[k]);
  EXPECT_EQ(script_getSSHeight(Args().I(50055)), Render.secondaryHeight[k]);
  EXPECT_EQ(script_get_sndsurf_size(Args().I(50038)), Render.secondaryRequested[0]);
  EXPECT_EQ(script_get_sndsurf_size(Args().I(50037)), 0);
  script_setSSDim(Args().I(50061).I(64).I(32));
  EXPECT_EQ(ResizeWidthHeightSecondarySurface[23][0], 64);
  EXPECT_EQ(ResizeWidthHeightSecondarySurface[23][1], 32);
  ResizeWidthHeightSecondarySurface[23][0] = ResizeWidthHeightSecondarySurface[23][1] = -1;
  // Surfaces outside the 24 and sizes the back end cannot make are refused.
  const struct {
    int (*call)(Variable*);
    int nt, w, h;
    const char* message;
  } refused[] = {
      {script_getSSWidth, 50037, 0, 0, "Overbounds (getSecondarySurfaceWidth in ) -1 of [0..23]"},
      {script_getSSHeight, 50062, 0, 0, "Overbounds (getSecondarySurfaceHeight in ) 24 of [0..23]"},
      {script_setSSDim, 13, 8, 8, "Overbounds (setupSecondarySurface in ) -50025 of [0..23]"},
      {script_setSSDim, 50038, 0, 8, "Overbounds (setupSecondarySurface in ) 0 of [0..8192]"},
      {script_setSSDim, 50038, 8, 8193, "Overbounds (setupSecondarySurface in ) 8193 of [0..8192]"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    Clear();
    EXPECT_EQ(r.call(Args().I(r.nt).I(r.w).I(r.h)), 0);
    EXPECT_EQ(Error(), r.message);
    EXPECT_EQ(ResizeWidthHeightSecondarySurface[0][0], -1);
  }
  Clear();
  // The surfaces whose size changed are asked back to their start sizes.
  ResizeWidthHeightSecondarySurfaceBase[1][0] += 2;
  script_restoreSSDim(Args());
  EXPECT_EQ(ResizeWidthHeightSecondarySurface[0][0], -1);
  EXPECT_EQ(ResizeWidthHeightSecondarySurface[1][0], Render.secondaryWidth[1] + 2);
  world::ThreeSurfaces();
}

TEST_F(Passes102, TheFrameBracketAndTheClears) {
  Render.END();
  RenderingClosed = 1;
  TEXTURESHIFT = 3;
  Render.proj.m[8] = 0.25f;
  MVIEW.Id();
  MVIEW.Translation(0, 0, 4);
  Render.SetParams(9, 50038);
  DuzodClearLog();
  script_render_begin(Args());
  EXPECT_EQ(RenderingClosed, 0);
  EXPECT_TRUE(DuzodGetState()->frame_open);
  EXPECT_EQ(Render.surface, -1);
  EXPECT_EQ(Render.textureTranslate, 3);
  EXPECT_EQ(Scene.decalTextureBase, 3);
  EXPECT_FLOAT_EQ(Render.proj.m[8], 0);
  ExpectMatrix(Render.proj, ProjectionOf(RENDERX, RENDERY), "projection");
  ExpectMatrix(Render.view, MVIEW, "view");
  TEXTURESHIFT = 0;
  Render.SetTextureTranslate(0);
  Scene.decalTextureBase = 0;
  script_draw_added_clearrender_rgba(Args().F(0.2f).F(0.4f).F(0.6f).F(1));
  script_draw_added_clearrender(Args());
  script_draw_added_clearzbuffer(Args());
  script_draw_added_clearstencil(Args());
  EXPECT_EQ(Calls("MTLClearVideoAndZbuffer"), 2);
  EXPECT_EQ(Calls("MTLClearZBuffer"), 1);
  EXPECT_EQ(Calls("MTLClearStencil"), 1);
  const int presented = DuzodGetState()->frames_presented;
  script_render_end(Args());
  EXPECT_EQ(RenderingClosed, 1);
  EXPECT_EQ(DuzodGetState()->frames_presented, presented + 1);
  script_render_begin(Args());
}

TEST_F(Passes102, StencilMasksBiasAndScaledParticles) {
  static std::vector<std::pair<int, int>> seen;
  seen.clear();
  Render.paramsObserver = [](int kind, int value) { seen.push_back({kind, value}); };
  script_draw_added_bothstencil(Args());
  script_draw_added_render(Args());
  script_draw_added_zbias(Args().I(7));
  script_set_textureoff(Args());
  Render.paramsObserver = nullptr;
  const std::vector<std::pair<int, int>> want = {{9, 21}, {12, 29}, {11, 4}, {12, 258}, {9, 20}, {11, 0},
                                                 {11, 7}, {5, 0}};
  EXPECT_EQ(seen, want);
  Render.SetParams(11, 0);
  Render.SetParams(5, 1);
  script_scaleparticles2(Args().F(0.25f));
  EXPECT_FLOAT_EQ(SCALING_PARTICLES_OFFSCREEN, 0.25f);
  Render.SetParams(9, 50038);
  script_scaleparticles(Args().I(1));
  EXPECT_FLOAT_EQ(SCALING_PARTICLES_OFFSCREEN, float(Render.secondaryWidth[0]) / float(RENDERX));
  script_scaleparticles(Args().I(0));
  EXPECT_FLOAT_EQ(SCALING_PARTICLES_OFFSCREEN, 1);
}

// A secondary scene draws with its own lights; the renderer's whole table is
// put back as it was, also for a scene whose light count is damaged.
TEST_F(Passes102, ASecondarySceneLeavesTheRenderersLightsAsTheyWere) {
  std::unique_ptr<QEL> other(new QEL);
  other->Renderer = &Render;
  Drawable(other.get());
  for (int i = 0; i < 3; ++i) {
    other->LightCopies[i].Position = CVector{float(i), 1, 2};
    other->LightCopies[i].Color[0] = 1;
    other->LightCopies[i].Attenuation = 0.5f;
    other->LightCopies[i].Range = 20;
  }
  for (int i = 0; i < 5; ++i) {
    Render.SetLightPoint(i, CVector{9, float(i), 9}, 0.5f, 0.5f, 0.5f, 1, 30);
    Render.EnableLight(i);
  }
  Render.lightCount = 5;
  std::unique_ptr<CLight3D[]> before(new CLight3D[RENDER_LIGHTS]);
  memcpy(before.get(), Render.lights, sizeof(CLight3D) * RENDER_LIGHTS);
  static int lightsDuringDraw;
  lightsDuringDraw = -1;
  for (int count : {3, 5000, -7}) {
    SCOPED_TRACE(count);
    other->nbLights = count;
    ActualScene = other.get();
    SceneRunFunctionHook = [](void*) { lightsDuringDraw = Render.lightCount; };
    function_before_draw = reinterpret_cast<void*>(1);
    script_renderscene(Args().I(1));
    function_before_draw = nullptr;
    SceneRunFunctionHook = nullptr;
    ActualScene = &Scene;
    EXPECT_EQ(lightsDuringDraw, count == 3 ? 3 : count < 0 ? 0 : RENDER_LIGHTS);
    EXPECT_EQ(Render.lightCount, 5);
    EXPECT_EQ(memcmp(before.get(), Render.lights, sizeof(CLight3D) * RENDER_LIGHTS), 0);
  }
  Render.lightCount = 0;
  memset(Render.lights, 0, sizeof(CLight3D) * RENDER_LIGHTS);
  Release(other.get());
}

// The scene calls the script back while it draws; a callback that draws the
// scene again does nothing and says so once, instead of recursing.
TEST_F(Passes102, ANestedSceneDrawDoesNothing) {
  TempDir dir;
  char saved[sizeof ExecutablePath];
  memcpy(saved, ExecutablePath, sizeof saved);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  static int depth, deepest;
  depth = deepest = 0;
  SceneRunFunctionHook = [](void*) {
    ++depth;
    if (depth > deepest) deepest = depth;
    if (depth < 50) {
      script_renderscene(Args().I(1));
      script_renderscene_shadows(Args().I(1).I(0));
      script_rendertotexture(Args());
    }
    --depth;
  };
  Drawable(&Scene);
  function_before_draw = reinterpret_cast<void*>(1);
  EXPECT_EQ(script_renderscene(Args().I(1)), 0);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(script_renderscene_shadows(Args().I(1).I(2)), 0);
  EXPECT_EQ(deepest, 1);
  function_before_draw = nullptr;
  SceneRunFunctionHook = nullptr;
  const std::string log = ReadText(dir.File("log.txt"));
  for (const char* name : {"renderDrawScene:", "renderDrawSceneShadows:", "renderToTexture:"})
    EXPECT_NE(log.find(name), std::string::npos) << name << "\n" << log;
  memcpy(ExecutablePath, saved, sizeof saved);
  // Unnested, each draws again.
  EXPECT_TRUE(ScriptSceneDrawEnter("test"));
  ScriptSceneDrawLeave();
}

TEST_F(Passes102, DrawingSwitchesAndSecondaryScenes) {
  const struct {
    int (*call)(Variable*);
    int on;
    int (*read)();
  } rows[] = {
      {script_skiprenderscene, 1, [] { return SKIP_RENDERSCENE; }},
      {script_renderscene_activedaylight, 2, [] { return int(Scene.activeDaylight); }},
      {script_renderscene_activelights, 1, [] { return int(Scene.activeLights); }},
      {script_drawclones, 2, [] { return int(Scene.DrawClones[0]); }},
      {script_drawclonesshad, 3, [] { return int(Scene.DrawClones[1]); }},
      {script_drawclonesshadfourty, 4, [] { return int(Scene.DrawClones[2]); }},
  };
  for (const auto& r : rows) {
    r.call(Args().I(r.on));
    EXPECT_EQ(r.read(), r.on == 1 || r.call == script_drawclones || r.call == script_drawclonesshad ||
                            r.call == script_drawclonesshadfourty);
    r.call(Args().I(0));
    EXPECT_EQ(r.read(), 0);
    r.call(Args().I(1));
  }
  SKIP_RENDERSCENE = 0;
  script_forcescale(Args().I(1));
  EXPECT_EQ(Scene.waterEffectScaling, 1);
  Scene.waterEffectScaling = 0;
  script_method_staticlights(Args().I(2));
  script_method_dynamiclights(Args().I(3));
  EXPECT_EQ(Scene.drawMethodStatic, 2);
  EXPECT_EQ(Scene.dynamicShadowMethodOverride, 3);
  Scene.drawMethodStatic = Scene.dynamicShadowMethodOverride = -1;
  EXPECT_EQ(script_is_refl(Args()), 0);
  Scene.mirrorObject = 0;
  EXPECT_EQ(script_is_refl(Args()), 1);
  Scene.mirrorObject = -1;
  for (int scn : {-1, int(SECONDARY_SCENES), 5}) {
    Clear();
    EXPECT_EQ(script_snd_scene_draw_clones(Args().I(scn).I(1)), -1) << scn;
    EXPECT_EQ(Error(), "Parameters not initialized.");
    EXPECT_EQ(ErrorFn(), "secondarySceneDrawClones");
  }
  Clear();
  std::unique_ptr<QEL> other(new QEL);
  SecondaryScene slot;
  slot.scene = other.get();
  SCENES[5] = &slot;
  other->DrawClones[0] = 1;
  EXPECT_EQ(script_snd_scene_draw_clones(Args().I(5).I(0)), 0);
  EXPECT_EQ(other->DrawClones[0], 0);
  SCENES[5] = nullptr;
}

TEST_F(Passes102, AssociationsOfScriptShaders) {
  Variable* a = nullptr;
  for (int n : {-1, 64}) {
    Clear();
    Args args;
    a = args.I(n).S("Tex").I(1);
    EXPECT_EQ(script_set_shaders_association(a), -1);
    EXPECT_EQ(Error(), "Error not a shader.");
    EXPECT_EQ(ErrorFn(), "setAssociation");
    EXPECT_EQ(script_set_shaders_reset(Args().I(n)), -1);
  }
  Clear();
  EXPECT_EQ(script_set_shaders_association(Args().I(4).S("Tex").I(1)), -1);
  EXPECT_EQ(Error(), "Error shader not loaded.");
  Clear();
  EXPECT_EQ(script_set_shaders_reset(Args().I(4)), 0);  // an empty slot too
  EXPECT_EQ(Error(), "");
  CVertexBuffer* fx = new CVertexBuffer;
  Scene.ScriptShaders[4] = fx;
  EXPECT_EQ(script_set_shaders_association(Args().I(4).S("Tex").I(3)), 0);
  ASSERT_NE(fx->role_names[3], nullptr);
  EXPECT_STREQ(fx->role_names[3], "Tex");
  EXPECT_EQ(script_set_shaders_reset(Args().I(4)), 0);
  EXPECT_EQ(fx->role_names[3], nullptr);
  script_free_all_shaders(Args());
}

TEST_F(Passes102, TheSuperRenderSwitch) {
  Scene.SuperRendu = 0;
  Scene.shadowsMethod = 2;
  Scene.interiorShadowsMethod = Scene.dynamicShadowsMethod = 0;
  World({0, 0, 0});
  Scene.World[0]->Cube(1, 1, 1);
  EXPECT_EQ(script_toggle_superrendu(Args().I(1)), 1);
  EXPECT_EQ(Scene.SuperRendu, 1);
  EXPECT_EQ(Scene.interiorShadowsMethod + Scene.dynamicShadowsMethod, 4);
  Scene.interiorShadowsMethod = 7;
  EXPECT_EQ(script_toggle_superrendu(Args().I(1)), -1);  // already so: nothing changes
  EXPECT_EQ(Scene.interiorShadowsMethod, 7);
  EXPECT_EQ(script_toggle_superrendu(Args().I(0)), 1);
  EXPECT_EQ(Scene.SuperRendu, 0);
  EXPECT_EQ(Scene.interiorShadowsMethod, 2);
}

// Entering the mode builds the skinned buffer of a world object on a bone tree,
// which the scene's drawing of the mode draws it from; a plain object gets none.
TEST_F(Passes102, TheSuperRenderSwitchBuildsTheSkinnedBuffers) {
  Scene.SuperRendu = 0;
  for (int i = 0; i < 2; ++i) Scene.World[World({2.0f * i, 0, 0})]->Cube(1, 1, 1);
  Scene.WorldTrees[0] = world::ArmTree();
  Scene.WorldTrees[0]->Applied = 1;
  ASSERT_EQ(Scene.WorldVB[0], nullptr);
  EXPECT_EQ(script_toggle_superrendu(Args().I(1)), 1);
  ASSERT_NE(Scene.WorldVB[0], nullptr);
  EXPECT_NE(Scene.WorldVB[0]->format & VB_SKINNING, 0u);
  EXPECT_TRUE(Scene.WorldVB[1] == nullptr || !(Scene.WorldVB[1]->format & VB_SKINNING));
  EXPECT_EQ(script_toggle_superrendu(Args().I(0)), 1);
}

}  // namespace
