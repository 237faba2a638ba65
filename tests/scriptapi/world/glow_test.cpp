// Glow images and object effects on the recording render: the glow settings,
// the states of a function's glow and of a surface's, the three shapes and
// their effects, the height map's view and draws, and the family's script in
// the three executors.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/globals.h"  // Required for: STENCILSHADOW_MANIA
#include "scriptapi/world/glow.h"
#include "world_fixture.h"

namespace {

std::vector<std::pair<int, int>>* glowStates = nullptr;
void KeepGlowState(int kind, int value) {
  if (glowStates) glowStates->push_back({kind, value});
}

// Whether want appears in got in order (other states may come between).
bool InOrder(const std::vector<std::pair<int, int>>& got, const std::vector<std::pair<int, int>>& want) {
  size_t k = 0;
  for (const auto& s : got)
    if (k < want.size() && s == want[k]) ++k;
  return k == want.size();
}

class Glow : public world::WorldTest {
 protected:
  std::vector<std::pair<int, int>> states;
  void SetUp() override {
    WorldTest::SetUp();
    Defaults();
    world::ThreeSurfaces();
    glowStates = &states;
    Render.paramsObserver = KeepGlowState;
    Render.SetParams(9, 13);
    states.clear();
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    glowStates = nullptr;
    Defaults();
    WorldTest::TearDown();
  }
  static void Defaults() {
    GLOW_PARAM_VALUE_MISC = 0.1f;
    GLOW_PARAM_VALUE_MISC_K = 48;
    MEGA_GLOW = MEGA_GLOW_FOCUS = -1;
    SHADOWS_GLOW_ACTIVATED = 0;
    TEXTURESHIFT = 0;
    Render.SetTextureTranslate(0);
    Scene.decalTextureBase = 0;
  }
  // A drawing buffer of three vertices for added object a.
  static void Buffer(int a) {
    CVertexBuffer* vb = new CVertexBuffer;
    vb->format = VB_POSITIONS;
    vb->Init(3, 3);
    Scene.AddedVB[a] = vb;
  }
  static void FreeBuffers() {
    for (int a = 0; a < Scene.nbAdded; ++a) ReleaseVertexBuffer(Scene.AddedVB[a]);
  }
  // Vertex k of a buffer.
  static CVector At(const CVertexBuffer* vb, int k) {
    return CVector{vb->positions[3 * k], vb->positions[3 * k + 1], vb->positions[3 * k + 2]};
  }
};

TEST_F(Glow, SettingsFollowTheirArguments) {
  using world::Args;
  struct Row {
    int onoff;
    int shadows, shift;
  };
  // Only 1 turns the switches on.
  for (const Row& r : {Row{1, 1, 2048}, Row{2, 0, 0}, Row{0, 0, 0}, Row{-1, 0, 0}}) {
    TEXTURESHIFT = 7;
    EXPECT_EQ(script_set_glow_shd(Args().I(r.onoff)), 0);
    EXPECT_EQ(script_set_glow_texture_shift(Args().I(r.onoff)), 0);
    EXPECT_EQ(SHADOWS_GLOW_ACTIVATED, r.shadows) << r.onoff;
    EXPECT_EQ(TEXTURESHIFT, r.shift) << r.onoff;
  }
  EXPECT_EQ(script_set_glow_misc(Args().F(0.25f).F(12)), 0);
  EXPECT_EQ(script_set_glow(Args().I(4).I(-1)), 0);
  EXPECT_EQ(GLOW_PARAM_VALUE_MISC, 0.25f);
  EXPECT_EQ(GLOW_PARAM_VALUE_MISC_K, 12.0f);
  EXPECT_EQ(MEGA_GLOW, 4);
  EXPECT_EQ(MEGA_GLOW_FOCUS, -1);
  EXPECT_EQ(script_set_glow_texture_shift_reload(Args().I(0)), 0);
  EXPECT_EQ(TEXTURESHIFT, 0);
}

TEST_F(Glow, AFunctionNotInTheProgramChangesNothing) {
  Scene.aggressiveOcclusion = 0;
  secondary_rendertarget = 50041;
  EXPECT_EQ(script_draw_glow(world::Args().I(2).I(3).S("missing")), 0);
  EXPECT_EQ(script_draw_glow_pow2(world::Args().I(2).I(3).S("missing")), 0);
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(Scene.aggressiveOcclusion, 0);
  EXPECT_EQ(secondary_rendertarget, 50041);
  EXPECT_EQ(Error(), "");
}

TEST_F(Glow, ASurfaceGlowFiltersIntoTheThirdSurfaceAndComesBack) {
  struct Row {
    int surf;
    int drawing;  // the surface drawn before
    bool pow2;
  };
  for (const Row& r : {Row{50038, 13, false}, Row{50046, 50039, true}, Row{50047, 13, false}, Row{13, 13, true}}) {
    Render.SetParams(9, r.drawing);
    states.clear();
    world::Args args;
    args.I(2).I(3).I(r.surf);
    EXPECT_EQ(r.pow2 ? script_draw_glow_surface_pow2(args) : script_draw_glow_surface(args), 50040);
    EXPECT_TRUE(InOrder(states, {{1, 1}, {8, 37}, {9, 50040}, {6, 0}, {21, 265}, {4, 1}, {4, 5}, {1, 0},
                                 {6, 0}, {1, 0}, {9, r.drawing}}))
        << r.surf;
    EXPECT_EQ(secondary_rendertarget, r.drawing) << r.surf;
    EXPECT_EQ(scale_rendertarget, r.drawing != 13 ? 1 : 0) << r.surf;
    EXPECT_EQ(Render.getState(74), r.drawing) << r.surf;
  }
}

TEST_F(Glow, TheShapesAreTheStripTheRingAndTheReversedSphere) {
  using world::Args;
  Camera = CVector{0, 0, -10};
  script_draw_fumee(Args().V(0, 0, 0).V(1, 1, 1).V(0, 1, 0).V(0, 0, 0).V(1, 1, 1).F(1).I(1023));
  script_draw_wave(Args().V(0, 0, 0).V(1, 1, 1).V(0, 0, 0).V(0, 0, 0).V(1, 1, 1).F(1).I(1023));
  script_draw_bubble(Args().V(0, 0, 0).F(2).V(0, 1, 0).V(0, 0, 0).V(1, 1, 1).F(1).I(1023));
  ASSERT_NE(vb_smoke, nullptr);
  ASSERT_NE(vb_wave, nullptr);
  ASSERT_NE(vb_bubble, nullptr);
  EXPECT_EQ(vb_smoke->vertex_count, 64);
  EXPECT_EQ(vb_smoke->index_count, 96);
  EXPECT_EQ(vb_wave->vertex_count, 64);
  EXPECT_EQ(vb_wave->index_count, 96);
  // Quad 0 of the strip from y -1 to -0.9375, 0.26 wide.
  world::ExpectVector(At(vb_smoke, 0), {-0.13f, -1, 0}, "smoke 0");
  world::ExpectVector(At(vb_smoke, 2), {0.13f, -0.9375f, 0}, "smoke 2");
  EXPECT_NEAR(vb_smoke->texcoords0[2 * 2 + 1], 0.0625f, 1e-6f);
  // Segment 0 of the ring: radii 1 and 2 from angle 0 to pi / 8.
  world::ExpectVector(At(vb_wave, 0), {1, 0, 0}, "wave 0");
  world::ExpectVector(At(vb_wave, 1), {2, 0, 0}, "wave 1");
  world::ExpectVector(At(vb_wave, 2), {2 * cosf(0.3926991f), 0, 2 * sinf(0.3926991f)}, "wave 2");
  // Every triangle of the sphere faces its centre; every vertex at radius 1.
  ASSERT_GT(vb_bubble->index_count, 0);
  for (int t = 0; t + 2 < vb_bubble->index_count; t += 3) {
    const CVector a = At(vb_bubble, vb_bubble->indices[t]), b = At(vb_bubble, vb_bubble->indices[t + 1]),
                  c = At(vb_bubble, vb_bubble->indices[t + 2]);
    CVector n;
    n.cross(b - a, c - a);
    const CVector centre = (a + b + c) * (1.0f / 3);
    EXPECT_LT(n.dot(centre), 0) << "triangle " << t / 3;
  }
  for (int k = 0; k < vb_bubble->vertex_count; ++k) EXPECT_NEAR(At(vb_bubble, k).Norme(), 1.0f, 1e-5f);
}

TEST_F(Glow, ObjectEffectsTakeTheirParameters) {
  using world::Args;
  Camera = CVector{0, 0, -10};
  struct Row {
    const char* name;
    int (*draw)(Variable*);
    CVertexBuffer** fx;
    CVector scale;  // the vector given, or (2, 2, 2) from the float
  };
  const Row rows[] = {{"bubble", script_draw_bubble, &vb_bubble_fx, {2, 2, 2}},
                      {"bubble xyz", script_draw_bubble_xyz, &vb_bubble_fx, {1, 2, 3}},
                      {"smoke", script_draw_fumee, &vb_smoke_fx, {1, 2, 3}},
                      {"wave", script_draw_wave, &vb_wave_fx, {1, 2, 3}}};
  for (const Row& r : rows) {
    const bool uniform = r.draw == script_draw_bubble;
    Args args;
    args.V(1, 2, 3);
    if (uniform)
      args.F(2);
    else
      args.V(1, 2, 3);
    args.V(0, 90, 0).V(0.2f, 0.4f, 0.6f).V(1, 0.5f, 0.25f).F(0.75f).I(1023);
    const int draws = Render.statDraws;
    states.clear();
    EXPECT_EQ(r.draw(args), 0) << r.name;
    ASSERT_NE(*r.fx, nullptr) << r.name;
    EXPECT_EQ(Render.statDraws, draws + 1) << r.name;
    EXPECT_TRUE(InOrder(states, {{11, 0}, {4, 5}})) << r.name;
    const Env* color = world::Parameter(*r.fx, "Color");
    const Env* ambient = world::Parameter(*r.fx, "Ambient");
    const Env* scale = world::Parameter(*r.fx, "Scale");
    ASSERT_TRUE(color && ambient && scale) << r.name;
    EXPECT_EQ(std::vector<float>(color->value_vector, color->value_vector + 4),
              (std::vector<float>{1, 0.5f, 0.25f, 0.75f}))
        << r.name;
    world::ExpectVector({ambient->value_vector[0], ambient->value_vector[1], ambient->value_vector[2]},
                        {0.2f, 0.4f, 0.6f}, r.name);
    world::ExpectVector({scale->value_vector[0], scale->value_vector[1], scale->value_vector[2]}, r.scale, r.name);
    // Each stands at pos.
    world::ExpectVector(Render.world.Translation(), {1, 2, 3}, r.name);
  }
  // The ring turned by rot (0, 90, 0), then moved to pos.
  CMatrix turned;
  turned.Id();
  turned.RotationDegre(0, 90, 0);
  turned.Translation(1, 2, 3);
  world::ExpectMatrix(Render.world, turned, "ring");
}

TEST_F(Glow, TheHeightMapDrawsTheShownAddedObjectsAndTheirClones) {
  using world::Args;
  for (int k = 0; k < 4; ++k) Added({0, 5, 0});
  Buffer(0), Buffer(1), Buffer(3);  // added 2 has no buffer
  Scene.AddedVisible[0] = Scene.AddedVisible[2] = Scene.AddedVisible[3] = 1;
  Scene.AddedVisible[1] = 0;
  // Clones of added 0 and 3, of a world object, of no object and of added 2 (no buffer).
  const struct {
    int kind, source;
  } clones[] = {{2, 0}, {2, 3}, {0, 0}, {2, -1}, {2, 2}};
  Scene.nbClones = 5;
  for (int c = 0; c < 5; ++c) {
    Scene.Clones[c].CloneKind = (unsigned char)clones[c].kind;
    Scene.Clones[c].Source = (short)clones[c].source;
    Scene.Clones[c].WorldMatrix.Id();
  }
  struct Row {
    int drawclones, draws;
  };
  for (const Row& r : {Row{0, 2}, Row{1, 4}}) {
    const int draws = Render.statDraws;
    EXPECT_EQ(script_render_scene_heightmap(Args().F(100).F(50).V(1, 2, 3).F(-1).F(10).I(r.drawclones)), 0);
    EXPECT_EQ(Render.statDraws - draws, r.draws) << r.drawclones;
  }
  const Env* h = world::Parameter(effheight, "H");
  ASSERT_NE(h, nullptr);
  world::ExpectVector({h->value_vector[0], h->value_vector[1], h->value_vector[2]}, {-1, 10, 0}, "H");
  // The eye 1000 below the centre looks straight up (+y): the centre is 1000 ahead.
  world::ExpectVector(CVector{1, 2, 3} * Render.view, {0, 0, 1000}, "view", 1e-3f);
  Scene.nbClones = 0;
  FreeBuffers();
}

TEST_F(Glow, AHeightMapWithoutAreaIsRefused) {
  using world::Args;
  Added({0, 5, 0});
  Buffer(0);
  Scene.AddedVisible[0] = 1;
  for (float sx : {0.0f, -1.0f, NAN}) {
    for (int axis = 0; axis < 2; ++axis) {
      Clear();
      const int draws = Render.statDraws;
      Args args;
      args.F(axis == 0 ? sx : 10).F(axis == 1 ? sx : 10).V(0, 0, 0).F(0).F(1).I(0);
      EXPECT_EQ(script_render_scene_heightmap(args), 0);
      EXPECT_EQ(Render.statDraws, draws) << sx << " axis " << axis;
      EXPECT_EQ(Error(), "Error size of the height map.") << sx << " axis " << axis;
      EXPECT_EQ(ErrorFn(), "heightmapSceneDraw");
    }
  }
  FreeBuffers();
}

TEST_F(Glow, TheEffectTextsCompile) {
  for (const char* text : {script_eff_bubble, script_eff_smoke, script_eff_wave, script_eff_relief}) {
    CVertexBuffer fx;
    fx.SetAPI(&Render);
    fx.BasicEffect();
    const char* message = fx.SetVertexProgram(const_cast<char*>(text));
    EXPECT_EQ(message, nullptr) << (message ? message : "") << "\n" << text;
    FreeShaderMessage(message);
    EXPECT_NE(fx.effect, nullptr);
    fx.Release();
  }
}

// What the script's glowed function emits (7) comes inside each glow of it,
// before the glow's own result.
TEST(GlowPlay, TheFamilyScript) {
  play::Open();
  std::string differences;
  const int stencil = STENCILSHADOW_MANIA;
  std::vector<std::pair<int, int>> states;
  glowStates = &states;
  Render.paramsObserver = KeepGlowState;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/world/glow.qes"), [] {
    world::ThreeSurfaces();
    CObject3D* o = new CObject3D;
    o->Coo = CVector{0, 5, 0};
    AddAdded(o);
  }, 1, &differences);
  Render.paramsObserver = nullptr;
  glowStates = nullptr;
  EXPECT_EQ(differences, "");
  // The glow of a function: its surface, the filter into the third one and back to the window.
  EXPECT_TRUE(InOrder(states, {{9, 50039}, {8, 36}, {1, 1}, {4, 1}, {4, 5}, {1, 1}, {8, 37}, {9, 50040}, {6, 0},
                               {21, 265}, {4, 1}, {4, 5}, {1, 0}, {6, 0}, {1, 0}, {9, 13}}));
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "0", "0", "0", "0", "7", "50040", "7", "50040",
                                                                "0", "50040", "50040", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Error size of the height map.");
  EXPECT_EQ(run.phases[2].error_fn, "heightmapSceneDraw");
  EXPECT_EQ(STENCILSHADOW_MANIA, stencil);
  GLOW_PARAM_VALUE_MISC = 0.1f;
  GLOW_PARAM_VALUE_MISC_K = 48;
  MEGA_GLOW = MEGA_GLOW_FOCUS = -1;
  SHADOWS_GLOW_ACTIVATED = 0;
  TEXTURESHIFT = 0;
}

}  // namespace

namespace {

// A glow requested in the operation that raised an error draws nothing and
// runs neither the named function nor LOOP: the run reports the error as it
// does without the glow.
TEST(GlowPlay, AGlowAskedWithAnErrorPendingRunsNoFunction) {
  play::Open();
  auto script = [](const std::string& call) {
    return play::Script("int r;\r\nr = setCloneWO(0, 0) + " + call + ";\r\n", "emit(8);\r\n", "",
                        "void glowed()\r\n{\r\nemit(7);\r\n}\r\n");
  };
  const play::Run plain = play::RunScript(script("1"), [] { world::ThreeSurfaces(); }, SCRIPT_COMPILE_TREE);
  ASSERT_TRUE(plain.compiled) << plain.messages;
  ASSERT_GE(plain.phases.size(), 2u);
  ASSERT_EQ(plain.phases[0].error, "Number of -World Objects- is overpassed.");
  for (const char* fn : {"glowed", "LOOP"}) {
    std::vector<std::pair<int, int>> states;
    glowStates = &states;
    Render.paramsObserver = KeepGlowState;
    std::string differences;
    const play::Run run = play::RunAllModes(script(std::string("renderDrawGlow(2, 3, \"") + fn + "\")"),
                                            [] { world::ThreeSurfaces(); }, 1, &differences);
    Render.paramsObserver = nullptr;
    glowStates = nullptr;
    EXPECT_EQ(differences, "") << fn;
    ASSERT_TRUE(run.compiled) << run.messages;
    ASSERT_EQ(run.phases.size(), plain.phases.size()) << fn;
    const play::Phase &got = run.phases[0], &want = plain.phases[0];
    EXPECT_EQ(got.error, want.error) << fn;
    EXPECT_EQ(got.error_fn, want.error_fn) << fn;
    EXPECT_EQ(got.printed, want.printed) << fn;
    EXPECT_EQ(got.error_op, want.error_op) << fn;
    EXPECT_TRUE(got.emitted.empty()) << fn;
    EXPECT_FALSE(InOrder(states, {{9, 50039}, {8, 36}})) << fn;
  }
}

}  // namespace
