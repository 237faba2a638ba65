// Clones and bump maps of secondary scenes: refusals that change nothing, the
// object forms and the count they raise, the stored fields' widths, shaders of
// the calling script, the saved clone set kept between calls, the flattened
// bump maps, and the same calls from a scene script in each executor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/vertexbuffer.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "scriptapi/data/clones.h"
#include "scriptapi/data/running.h"
#include "scriptapi/data/scenes.h"
#include "slots_fixture.h"

namespace clones_test {

using slots::Args;
using slots::ClearError;
using slots::Error;
using slots::ErrorFn;
using slots::SlotsTest;
using slots::TakeDefaults;

// Arguments with vectors held in the record itself.
struct CloneArgs {
  CloneArgs() = default;
  CloneArgs(const CloneArgs& o) : n(o.n) {
    memcpy(static_cast<void*>(v), static_cast<const void*>(o.v), sizeof v);
    memcpy(data, o.data, sizeof data);
    for (int k = 0; k < n; ++k)
      if (v[k].type == VAR_STRUCT) v[k].fdata = data[k];
  }
  Variable v[6] = {};
  float data[6][4] = {};
  int n = 0;
  CloneArgs& I(int i) {
    v[n++].ival = i;
    return *this;
  }
  CloneArgs& F(float f) {
    v[n++].fval = f;
    return *this;
  }
  CloneArgs& V(float x, float y, float z) {
    data[n][0] = x, data[n][1] = y, data[n][2] = z;
    v[n].type = VAR_STRUCT;
    v[n].fdata = data[n];
    v[n].size = 16;
    v[n].init_len = 1;
    ++n;
    return *this;
  }
  operator Variable*() { return v; }
};

class DataClones : public SlotsTest {
 protected:
  QEL* q = nullptr;
  void SetUp() override {
    SlotsTest::SetUp();
    ASSERT_EQ(script_snd_scene_load(Args().I(1).S("tower.qel")), 0) << Error();
    q = SCENES[1]->scene;
    ASSERT_EQ(q->nbWorld, 1);
    for (int k = 0; k < 5; ++k) ASSERT_EQ(script_set_snd_wo_clone(Args().I(1).I(k).I(0)), 0) << Error();
  }
};

TEST_F(DataClones, RefusalsChangeNoClone) {
  struct Case {
    const char* name;
    int (*fn)(Variable*);
    CloneArgs args;
    const char* message;
  };
  const Case cases[] = {
      {"setSecondaryClonePosition", script_set_snd_clone_position, CloneArgs().I(-1).I(0).V(1, 2, 3),
       "Parameters not initialized."},
      {"setSecondaryCloneScale", script_set_snd_clone_scale, CloneArgs().I(1).I(5).V(1, 2, 3), ") 5 of [0..5]"},
      {"setSecondaryCloneRotationValues", script_set_snd_clone_rotation_xyz, CloneArgs().I(1).I(-1).F(1).F(1).F(1),
       ") -1 of [0..5]"},
      {"setSecondaryCloneAnim", script_set_snd_clone_anim, CloneArgs().I(8192).I(0).I(1).I(1).F(0),
       "Parameters not initialized."},
      {"getSecondaryClonePosition", script_get_snd_clone_position, CloneArgs().I(1).I(9).V(0, 0, 0),
       ") 9 of [0..5]"},
      {"getSecondaryCloneKey1", script_get_snd_clone_anim_get_key1, CloneArgs().I(3).I(0),
       "Parameters not initialized."},
      {"setSecondaryCloneWO", script_set_snd_wo_clone, CloneArgs().I(1).I(16384).I(0), ") 16384 of [0..16384]"},
      {"setSecondaryCloneWOAsAdditionnal", script_set_snd_wo_clone_as_added, CloneArgs().I(1).I(-1).I(0),
       ") -1 of [0..16384]"},
      {"setSecondaryCloneShader", script_set_snd_clone_shader, CloneArgs().I(1).I(7).I(0).I(0), ") 7 of [0..5]"},
      {"getSecondaryNumClones", script_snd_get_nb_clones, CloneArgs().I(-1), "Parameters not initialized."},
      {"resetSecondaryClones", script_snd_reset_clones, CloneArgs().I(8191), "Parameters not initialized."},
  };
  std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(q->Clones),
                                    reinterpret_cast<unsigned char*>(q->Clones + 8));
  for (const Case& c : cases) {
    ClearError();
    CloneArgs args = c.args;
    EXPECT_EQ(c.fn(args), -1) << c.name;
    EXPECT_NE(Error().find(c.message), std::string::npos) << c.name << ": " << Error();
    EXPECT_EQ(ErrorFn(), c.name);
    EXPECT_EQ(q->nbClones, 5) << c.name;
    EXPECT_EQ(memcmp(before.data(), q->Clones, before.size()), 0) << c.name;
  }
  ClearError();
  EXPECT_FLOAT_EQ(script_get_snd_clone_anim_get_t(Args().I(1).I(5)), -1.0f);
  ClearError();
  EXPECT_EQ(script_set_snd_clone_shader(Args().I(1).I(0).I(64).S("x")), -1);  // ns past 63: no message
  EXPECT_EQ(Error(), "");
}

TEST_F(DataClones, ObjectsRaiseTheCountAndKeyedOnesNeedTheMorphForm) {
  EXPECT_EQ(script_set_snd_wo_clone(Args().I(1).I(20).I(0)), 0);
  EXPECT_EQ(q->nbClones, 21);
  EXPECT_EQ(script_snd_get_nb_clones(Args().I(1)), 21);
  for (int k = 5; k < 20; ++k) EXPECT_EQ(q->Clones[k].Source, -1) << k;
  EXPECT_EQ(q->Clones[20].Source, 0);
  EXPECT_EQ(q->Clones[20].CloneKind, 0);
  EXPECT_EQ(q->Clones[20].CastShadow, 1);
  EXPECT_EQ(q->Clones[20].ShaderIndex, -1);
  EXPECT_FLOAT_EQ(q->Clones[20].Height, q->World[0]->Radius);
  // A keyed world object: the plain form leaves the clone, the morph form takes it.
  q->World[0]->nKeys = 2;
  q->Clones[3].Source = -1;
  EXPECT_EQ(script_set_snd_wo_clone(Args().I(1).I(3).I(0)), 0);
  EXPECT_EQ(q->Clones[3].Source, -1);
  EXPECT_EQ(script_set_snd_wo_clone_as_morph(Args().I(1).I(3).I(0)), 0);
  EXPECT_EQ(q->Clones[3].Source, 0);
  EXPECT_EQ(q->Clones[3].CloneKind, 1);
  q->World[0]->nKeys = 0;
  EXPECT_EQ(script_set_snd_wo_clone_as_morph(Args().I(1).I(2).I(0)), 0);  // no keys: unchanged
  EXPECT_EQ(q->Clones[2].CloneKind, 0);
  EXPECT_EQ(script_set_snd_wo_clone_as_added(Args().I(1).I(2).I(0)), 0);  // no added object
  EXPECT_EQ(q->Clones[2].CloneKind, 0);
  EXPECT_EQ(script_set_snd_woadd_clone_as_morph(Args().I(1).I(2).I(0)), 0);
  EXPECT_EQ(q->Clones[2].CloneKind, 0);
}

TEST_F(DataClones, StoredWidths) {
  EXPECT_EQ(script_set_snd_clone_anim(CloneArgs().I(1).I(2).I(65537).I(-1).F(0.25f)), 0);
  EXPECT_EQ(script_get_snd_clone_anim_get_key1(Args().I(1).I(2)), 1);
  EXPECT_EQ(script_get_snd_clone_anim_get_key2(Args().I(1).I(2)), -1);
  EXPECT_FLOAT_EQ(script_get_snd_clone_anim_get_t(Args().I(1).I(2)), 0.25f);
  EXPECT_EQ(script_set_snd_clone_shadow(Args().I(1).I(2).I(256)), 0);
  EXPECT_EQ(q->Clones[2].CastShadow, 0);
  EXPECT_EQ(script_set_snd_clone_enviro(Args().I(1).I(2).I(256)), 0);
  EXPECT_EQ(q->Clones[2].DrawEnviro, 1);
  EXPECT_EQ(Error(), "");
}

TEST_F(DataClones, ShadersTakeTheCallersFunction) {
  ASSERT_EQ(script_snd_scene_duplicate_from_script2(
                Args().I(4).S("void LOOP()\n{\n}\nvoid shade(int n)\n{\n}\n")), 0);
  Fonction* caller = SCENES[4]->program->functions;
  while (caller && (!caller->name || strcmp(caller->name, "shade") != 0)) caller = caller->next;
  ASSERT_NE(caller, nullptr);
  Fonction* saved = function_in_execution;
  function_in_execution = caller;
  EXPECT_EQ(script_set_snd_clone_shader(Args().I(1).I(2).I(3).S("shade")), 0);  // an empty shader slot
  EXPECT_EQ(q->Clones[2].ShaderFunction, nullptr);
  q->ScriptShaders[3] = new CVertexBuffer;
  EXPECT_EQ(script_set_snd_clone_shader(Args().I(1).I(2).I(3).S("nothing")), 0);
  EXPECT_EQ(q->Clones[2].ShaderFunction, nullptr);
  EXPECT_EQ(script_set_snd_clone_shader(Args().I(1).I(2).I(3).S("shade")), 0);
  EXPECT_EQ(q->Clones[2].ShaderFunction, caller);
  EXPECT_EQ(q->Clones[2].ShaderIndex, 1027);
  EXPECT_EQ(script_set_snd_clone_shader_shadowed(Args().I(1).I(2).I(3).S("shade")), 0);
  EXPECT_EQ(q->Clones[2].ShadowShaderFunction, caller);
  EXPECT_EQ(q->Clones[2].ShadowShaderIndex, 1027);
  function_in_execution = saved;
  ReleaseVertexBuffer(q->ScriptShaders[3]);
  q->resetClones();
  freeSecondaryScene(4);
}

TEST_F(DataClones, AnEditSurvivesTheNextCallWithClonesOfItsOwn) {
  ASSERT_EQ(script_snd_scene_dup(Args().I(2).I(1)), 0);  // both keep clone sets of their own
  EXPECT_EQ(script_set_snd_clone_position(CloneArgs().I(1).I(4).V(7, 8, 9)), 0);
  q->Clones[4].Position.Init(0, 0, 0);  // the scene object used by the duplicate meanwhile
  CloneArgs read = CloneArgs().I(1).I(4).V(0, 0, 0);
  EXPECT_EQ(script_get_snd_clone_position(read), 0);
  EXPECT_FLOAT_EQ(read.data[2][0], 7);
  EXPECT_FLOAT_EQ(read.data[2][2], 9);
  EXPECT_EQ(script_snd_reset_clones(Args().I(1)), 0);
  EXPECT_EQ(script_snd_get_nb_clones(Args().I(1)), 0);
  EXPECT_EQ(script_reset_all_clones(Args()), 0);
  EXPECT_EQ(script_get_nb_clones(Args()), Scene.nbClones);
}

TEST_F(DataClones, BumpMapsFlattenInTheScenesAsked) {
  struct Bump {
    QEL* scene;
    int slot;
  };
  const Bump bumps[] = {{&Scene, 3}, {q, 3}, {q, 7}};
  for (const Bump& b : bumps) {
    TextureSlot& t = b.scene->BumpMaps[b.slot];
    t.Present = 1;
    t.Width = t.Height = 4;
    t.Pixels = static_cast<unsigned char*>(calloc(64, 1));
  }
  const auto flat = [](const TextureSlot& t) {
    if (t.Width != 16 || t.Height != 16 || !t.Pixels) return false;
    for (int k = 0; k < 1024; ++k)
      if (t.Pixels[k] != 127) return false;
    return true;
  };
  EXPECT_EQ(script_delete_bumpmaps(Args().I(-1)), 0);
  EXPECT_TRUE(flat(Scene.BumpMaps[3]));
  EXPECT_FALSE(flat(q->BumpMaps[3]));
  EXPECT_EQ(script_delete_bumpmaps(Args().I(5)), 0);  // an empty slot
  EXPECT_FALSE(flat(q->BumpMaps[7]));
  EXPECT_EQ(script_delete_all_bumpmaps(Args()), 0);
  EXPECT_TRUE(flat(q->BumpMaps[3]));
  EXPECT_TRUE(flat(q->BumpMaps[7]));
  EXPECT_FALSE(q->BumpMaps[4].Present);
  TextureSlot& t = Scene.BumpMaps[3];
  free(t.Pixels);
  t = TextureSlot{};
}

TEST_F(DataClones, AScriptEditsTheClonesOfItsSlots) {
  std::string differences;
  const auto build = [this] {
    TakeDefaults();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
  };
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/clones.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Overbounds (setSecondaryClonePosition in LOOP) 20 of [0..5]");
  const std::vector<std::string> expected = {
      "0", "0", "0", "0", "0", "0", "5",                        // load, five clones
      "0", "0", "0", "0", "0", "0", "0", "0", "0",              // the setters
      "0", "~1,~2,~3", "0", "~2,~2,~2", "0", "~0,~90,~0",       // the vector getters
      "1", "2", "~0.5",                                         // keys and interpolation
      "0", "0", "0", "0", "0", "0", "0", "0",                   // objects, shaders, all clones reset, counts
      "0", "0", "0", "0", "0", "-1",                            // LOOP: resets, bump maps, the count 5 again
  };
  EXPECT_EQ(play::EmittedTexts(run), expected);
}

}  // namespace clones_test
