// Drawing secondary scenes: every draw leaves the light count and the
// containers as they were, the extra light's range, the spot-map radius per
// shadow-map level, empty slots and the toggles, and the draws from a scene
// script in each executor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"  // Required for: CVertexProgram
#include "scene/effectslots.h"  // Required for: FX_MORPH_EMPTY_SPM
#include "scriptapi/data/draws.h"
#include "slots_fixture.h"

namespace draws_test {

using slots::Args;
using slots::ClearError;
using slots::Error;
using slots::SlotsTest;
using slots::TakeDefaults;

const Env* Parameter(const CVertexBuffer* effect, const char* name) {
  if (!effect || !effect->effect) return nullptr;
  for (const CElement<Env>* e = effect->effect->parameters.First; e; e = e->next)
    if (strncmp(e->data.name, name, sizeof e->data.name) == 0) return &e->data;
  return nullptr;
}

// Vectors among the arguments of one draw.
struct DrawArgs {
  DrawArgs() = default;
  DrawArgs(const DrawArgs& o) : n(o.n) {
    memcpy(static_cast<void*>(v), static_cast<const void*>(o.v), sizeof v);
    memcpy(data, o.data, sizeof data);
    for (int k = 0; k < n; ++k)
      if (v[k].type == VAR_STRUCT) {  // the copy's own vectors
        v[k].fdata = data[k];
        v[k].idata = reinterpret_cast<int32_t*>(data[k]);
      }
  }
  Variable v[10] = {};
  float data[10][4] = {};
  int n = 0;
  DrawArgs& I(int i) {
    v[n++].ival = i;
    return *this;
  }
  DrawArgs& F(float f) {
    v[n++].fval = f;
    return *this;
  }
  DrawArgs& V(float x, float y, float z) {
    data[n][0] = x, data[n][1] = y, data[n][2] = z;
    Variable& a = v[n];
    a.type = VAR_STRUCT;
    a.fdata = data[n];
    a.idata = reinterpret_cast<int32_t*>(data[n]);
    a.size = 16;
    a.init_len = 1;
    ++n;
    return *this;
  }
  operator Variable*() { return v; }
};

class DataDraws : public SlotsTest {
 protected:
  void SetUp() override {
    SlotsTest::SetUp();
    ASSERT_EQ(script_snd_scene_load(Args().I(2).S("tower.qel")), 0) << Error();
    Render.BEGIN();
  }
  void TearDown() override {
    Render.END();
    SlotsTest::TearDown();
  }
};

// A world object the frame's view test once left out, or whose file stored it
// so, shows again at the next draw that sees it: each draw starts from visible.
TEST_F(DataDraws, AWorldObjectLeftOutOnceShowsAgain) {
  QEL* q = SCENES[2]->scene;
  ASSERT_EQ(q->nbWorld, 1);
  const CVector camera = Camera, target = Target;
  Camera = q->Camera = CVector{0, 0, -10};
  Target = q->Target = CVector{0, 0, 0};  // inside the cube: the view test keeps it
  EXPECT_TRUE(q->OcclusionWO(0, 1));
  q->World[0]->Status5 = 0;
  EXPECT_EQ(script_snd_scene_draw(Args().I(2)), 0);
  EXPECT_EQ(q->World[0]->Status5, 1);
  Camera = camera;
  Target = target;
}

TEST_F(DataDraws, EveryDrawPutsTheLightsAndContainersBack) {
  struct Case {
    const char* what;
    int (*fn)(Variable*);
    DrawArgs args;
    float range;  // of the extra light; 0: none
  };
  const Case cases[] = {
      {"plain", script_snd_scene_draw, DrawArgs().I(2), 0},
      {"point", script_snd_scene_draw_light, DrawArgs().I(2).V(0, 5, 0).V(1, 1, 1).F(1).I(0), 12},
      {"point range", script_snd_scene_draw_lightrange, DrawArgs().I(2).V(0, 5, 0).V(1, 1, 1).F(1).F(30).I(0), 30},
      {"spot", script_snd_scene_draw_spotlight, DrawArgs().I(2).V(0, 5, 0).V(1, 1, 1).V(0, -1, 0).F(1).I(1), 12},
      {"spot range", script_snd_scene_draw_spotlightrange,
       DrawArgs().I(2).V(0, 5, 0).V(1, 1, 1).V(0, -1, 0).F(1).F(20).I(0), 20},
      {"spot map", script_snd_scene_draw_spotmap, DrawArgs().I(2).V(0, 5, 0).V(1, 1, 1).V(0, -1, 0).F(1).I(1).I(0),
       12},
      {"spot map range", script_snd_scene_draw_spotmaprange,
       DrawArgs().I(2).V(0, 5, 0).V(1, 1, 1).V(0, -1, 0).F(1).F(8).I(1).I(0), 8},
  };
  for (const Case& c : cases) {
    Render.lightCount = 2;
    Render.lights[2].range = -1;
    CTextureAPIContainer* textures = Render.textureContainer;
    CTextureAPIContainer* lightmaps = Render.lightmapContainer;
    DrawArgs args = c.args;
    EXPECT_EQ(c.fn(args), 0) << c.what;
    EXPECT_EQ(Error(), "") << c.what;
    EXPECT_EQ(Render.lightCount, 2) << c.what;
    EXPECT_EQ(Render.textureContainer, textures) << c.what;
    EXPECT_EQ(Render.lightmapContainer, lightmaps) << c.what;
    if (c.range > 0) EXPECT_FLOAT_EQ(Render.lights[2].range, c.range) << c.what;
    // An empty slot draws nothing.
    Render.lights[2].range = -1;
    args.v[0].ival = 7;
    EXPECT_EQ(c.fn(args), 0) << c.what;
    EXPECT_FLOAT_EQ(Render.lights[2].range, -1) << c.what;
  }
}

TEST_F(DataDraws, TheSpotMapRadiusGoesToTheLevelsInUse) {
  QEL* q = SCENES[2]->scene;
  char text[] = "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nVECTOR Radius;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos;\n";
  CVertexBuffer* effects[27] = {};
  CVertexBuffer* saved[27] = {};
  for (int k = 0; k < 27; ++k) {
    effects[k] = new CVertexBuffer;
    ASSERT_EQ(effects[k]->SetVertexProgram(text), nullptr);
    saved[k] = q->SceneEffects[FX_MORPH_EMPTY_SPM + k];
    q->SceneEffects[FX_MORPH_EMPTY_SPM + k] = effects[k];
  }
  for (int setting : {1, 3}) {
    for (CVertexBuffer* fx : effects) const_cast<Env*>(Parameter(fx, "Radius"))->value_vector[0] = 0;
    q->dynamicShadowsMethod = setting;
    UpdateShaderSpot(q, 12);  // what the spot-map draws run first (their pass then sets its own)
    int set = 0;
    for (CVertexBuffer* fx : effects) {
      const Env* r = Parameter(fx, "Radius");
      if (r->value_vector[0] == 0) continue;
      ++set;
      EXPECT_FLOAT_EQ(r->value_vector[0], 1.0f / 12);
      EXPECT_FLOAT_EQ(r->value_vector[1], -1.0f / 12);
    }
    EXPECT_EQ(set, setting == 1 ? 5 : 15) << setting;
  }
  for (int k = 0; k < 27; ++k) {
    q->SceneEffects[FX_MORPH_EMPTY_SPM + k] = saved[k];
    ReleaseVertexBuffer(effects[k]);
  }
}

TEST_F(DataDraws, TheTogglesStoreOnOrOff) {
  SecondaryScene* s = SCENES[2];
  struct Case {
    int (*fn)(Variable*);
    unsigned char* field;
  };
  const Case cases[] = {{script_snd_scene_lights, &s->lightsOn},
                        {script_snd_scene_lights_fixed, &s->fixedLights},
                        {script_snd_scene_dyn_lights, &s->forceDynamicLights},
                        {script_snd_scene_virtualize, &s->scene->noParentLookup}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.fn(Args().I(2).I(5)), 0);
    EXPECT_EQ(*c.field, 1);
    EXPECT_EQ(c.fn(Args().I(2).I(0)), 0);
    EXPECT_EQ(*c.field, 0);
    EXPECT_EQ(c.fn(Args().I(8192).I(1)), 0);
    EXPECT_EQ(c.fn(Args().I(-1).I(1)), 0);
    EXPECT_EQ(*c.field, 0);
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(DataDraws, AScriptDrawsItsSlots) {
  std::string differences;
  const auto build = [this] {
    TakeDefaults();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
  };
  Render.END();
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/draws.qes"), build, 1, &differences);
  Render.BEGIN();
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), std::vector<std::string>(13, "0"));
  EXPECT_EQ(run.phases.back().error, "");
}

}  // namespace draws_test
