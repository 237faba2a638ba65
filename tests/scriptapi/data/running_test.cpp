// Running secondary scenes: OPEN, LOOP and CLOSE refused and run with the
// slot acting and everything put back (the compile waits are the loads
// test's), the per-frame methods of objects and clones, the navigation meshes found at
// opening, the texture lists, class scenes, and the same calls from a scene
// script in each executor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/globals.h"  // Required for: ANIM_DT
#include "script/registryvars.h"  // Required for: VAR_NB_WORLD, VAR_NB_ADDED
#include "scriptapi/data/running.h"
#include "scriptapi/script_methods.h"
#include "slots_fixture.h"

namespace running_test {

using slots::Args;
using slots::ClearError;
using slots::Error;
using slots::ErrorFn;
using slots::SceneFile;
using slots::SlotsTest;
using slots::TakeDefaults;
using slots::Text;
using slots::readFlags;

// A slot script counting its entries and noting the last method argument.
const char kCounting[] =
    "int opened;\nint looped;\nint closed;\nint last;\nint count;\n"
    "void OPEN()\n{\nopened = opened + 1;\n}\n"
    "void LOOP()\n{\nlooped = looped + 1;\n}\n"
    "void CLOSE()\n{\nclosed = closed + 1;\n}\n"
    "void method(int n)\n{\nlast = n;\ncount = count + 1;\n}\n";

int Global(const Program* p, const char* name) {
  const int k = p ? p->FindGlobal(name) : -1;
  return k >= 0 ? p->globals[k].ival : -12345;
}

Fonction* Function(const Program* p, const char* name) {
  for (Fonction* f = p ? p->functions : nullptr; f; f = f->next)
    if (f->name && strcmp(f->name, name) == 0) return f;
  return nullptr;
}

CObject3D* Cube(const char* name) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

class DataRunning : public SlotsTest {
 protected:
  void TearDown() override {
    SlotsTest::TearDown();
    for (int i = 0; i < SCENE_OBJECTS; ++i)
      for (CObject3D** o : {&Scene.World[i], &Scene.Added[i]})
        if (*o) {
          (*o)->Free();
          delete *o;
          *o = nullptr;
        }
    Scene.nbWorld = Scene.nbAdded = 0;
    ResetAddedMethods(&Scene);
    Scene.resetClones();
    Scene.nbClones = 0;
    memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
    memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
  }
  // A slot over the acting scene's objects running kCounting.
  SecondaryScene* Counting(int slot) {
    EXPECT_EQ(script_snd_scene_duplicate_from_script2(Args().I(slot).S(kCounting)), 0) << Error();
    return SCENES[slot];
  }
};

TEST_F(DataRunning, RefusedCallsSwitchNothing) {
  Counting(0);
  struct Case {
    int (*fn)(Variable*);
    int slot;
    const char* name;
    int depth;
    const char* message;
  };
  const Case cases[] = {
      {script_snd_scene_open, -1, "secondarySceneOPEN", 0, "Parameters not initialized."},
      {script_snd_scene_open, 8192, "secondarySceneOPEN", 0, "Parameters not initialized."},
      {script_snd_scene_loop, 5, "secondarySceneLOOP", 0, "Parameters not initialized."},
      {script_snd_scene_loop_not, -1, "secondarySceneLOOPNoCamera", 0, "Parameters not initialized."},
      {script_snd_scene_loop_not_not, 8192, "secondarySceneLOOPNoCameraNoAnim", 0, "Parameters not initialized."},
      {script_snd_scene_close, 5, "secondarySceneCLOSE", 0, "Parameters not initialized."},
      {script_snd_scene_unloadclass, -1, "secondarySceneUnloadClass", 0, "Parameters not initialized."},
      {script_snd_scene_loop, 0, "secondarySceneLOOP", 8, ") 8 of [0..8]"},
      {script_snd_scene_open, 0, "secondarySceneOPEN", 8, ") 8 of [0..8]"},
  };
  for (const Case& c : cases) {
    ClearError();
    nstackSecondaries = c.depth;
    for (int k = 0; k < c.depth; ++k) stackSecondaries[k] = 100 + k;
    EXPECT_EQ(c.fn(Args().I(c.slot)), -1) << c.name;
    EXPECT_NE(Error().find(c.message), std::string::npos) << c.name << ": " << Error();
    EXPECT_EQ(ErrorFn(), c.name);
    EXPECT_EQ(ActualScene, &Scene);
    EXPECT_EQ(nstackSecondaries, c.depth);
    nstackSecondaries = 0;
  }
  EXPECT_EQ(Global(SCENES[0]->program, "opened"), 0);
  EXPECT_EQ(Global(SCENES[0]->program, "looped"), 0);
}

TEST_F(DataRunning, TheSlotActsWhileItsFunctionsRunAndEverythingComesBack) {
  Scene.World[0] = Cube("W");
  Scene.nbWorld = 1;
  SecondaryScene* s = Counting(3);
  TOGGLE_ADDED = 0;
  VAR_NB_WORLD = 5;
  VAR_NB_ADDED = 6;
  ANIM_DT = 0.25f;
  CTextureAPIContainer* textures = Render.textureContainer;
  struct Step {
    int (*fn)(Variable*);
    int result;
    int opened, looped, closed;
  };
  const Step steps[] = {{script_snd_scene_open, 0, 1, 0, 0},
                        {script_snd_scene_loop, 0, 1, 1, 0},
                        {script_snd_scene_loop_not, 0, 1, 2, 0},
                        {script_snd_scene_loop_not_not, 0, 1, 3, 0},
                        {script_snd_scene_close, 0, 1, 3, 1}};
  for (const Step& st : steps) {
    EXPECT_EQ(st.fn(Args().I(3)), st.result) << Error();
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Global(s->program, "opened"), st.opened);
    EXPECT_EQ(Global(s->program, "looped"), st.looped);
    EXPECT_EQ(Global(s->program, "closed"), st.closed);
    EXPECT_EQ(ActualScene, &Scene);
    EXPECT_EQ(TOGGLE_ADDED, 0);
    EXPECT_EQ(VAR_NB_WORLD, 5);
    EXPECT_EQ(VAR_NB_ADDED, 6);
    EXPECT_FLOAT_EQ(ANIM_DT, 0.25f);
    EXPECT_EQ(Render.textureContainer, textures);
    EXPECT_EQ(nstackSecondaries, 0);
  }
  EXPECT_EQ(script_snd_scene_actual_getid(Args()), -1);
  EXPECT_EQ(script_snd_scene_index(Args()), -1);
  ActualScene = s->scene;
  EXPECT_EQ(script_snd_scene_actual_getid(Args()), 3);
  EXPECT_EQ(script_snd_scene_index(Args()), 3);
  ActualScene = &Scene;
}

TEST_F(DataRunning, MethodsOfObjectsAndClones) {
  const Program* p = Counting(0)->program;
  Fonction* m = Function(p, "method");
  ASSERT_NE(m, nullptr);
  Scene.World[0] = Cube("W");
  Scene.Added[0] = Cube("A");
  Scene.nbWorld = Scene.nbAdded = 1;
  struct Case {
    const char* what;
    int switchIndex;  // MethodsOn index; 4: CloneMethodsOn
    int value;
    bool hidden;
    int cloneKind, cloneSource;  // -1: no clone
    bool runs;
    int tag, index;
  };
  const Case cases[] = {
      {"added", 0, 1, false, -1, 0, true, 1, 0},
      {"hidden added", 0, 1, true, -1, 0, false, 0, 0},
      {"hidden added at 258", 0, 258, true, -1, 0, true, 1, 0},
      {"hidden world", 1, 1, true, -1, 0, false, 0, 0},
      {"hidden world at 258", 1, 258, true, -1, 0, true, -1, 0},
      {"own clone method", 4, 1, false, 2, 0, true, 666, 2},
      {"world clone", 3, 1, false, 0, 0, true, -2, 2},
      {"added clone", 2, 1, false, 2, 0, true, 2, 2},
      {"added clone of a world switch", 3, 1, false, 2, 0, false, 0, 0},
      {"free clone", 2, 1, false, 2, -1, false, 0, 0},
      {"clone of an object past the table", 2, 1, false, 2, 5, false, 0, 0},
  };
  for (const Case& c : cases) {
    ResetAddedMethods(&Scene);
    Scene.resetClones();
    Scene.AddedVisible[0] = Scene.WorldVisible[0] = c.hidden ? 0 : 1;
    Scene.AddedMethods[0] = Scene.WorldMethods[0] = m;
    if (c.cloneKind >= 0) {
      Scene.nbClones = 3;
      Scene.Clones[2].Source = short(c.cloneSource);
      Scene.Clones[2].CloneKind = (unsigned char)c.cloneKind;
      Scene.Clones[2].Method = m;
      Scene.AddedMethods[0] = Scene.WorldMethods[0] = c.switchIndex == 4 ? nullptr : m;
    }
    if (c.switchIndex == 4)
      Scene.CloneMethodsOn = c.value;
    else
      Scene.MethodsOn[c.switchIndex] = c.value;
    const int before = Global(p, "count");
    tag_clone_or_added = 0;
    ProcessAddedMethods(&Scene);
    EXPECT_EQ(Global(p, "count") - before, c.runs ? 1 : 0) << c.what;
    if (!c.runs) continue;
    EXPECT_EQ(tag_clone_or_added, c.tag) << c.what;
    EXPECT_EQ(Global(p, "last"), c.index) << c.what;
  }
}

TEST_F(DataRunning, OpeningFindsNavigationMeshesAndHidesThem) {
  for (int i = 0; i < 4; ++i) Scene.World[i] = Cube("W");
  Scene.Added[0] = Cube("BOX");
  Scene.Added[1] = Cube("NAV3");
  Scene.Added[2] = Cube("TAG");
  Scene.nbWorld = 4;
  Scene.nbAdded = 3;
  SecondaryScene* s = Counting(0);
  ASSERT_EQ(script_snd_scene_open(Args().I(0)), 0);
  EXPECT_EQ(Scene.World[3]->NavLink, 1);
  EXPECT_EQ(Scene.World[2]->NavLink, -1);
  EXPECT_EQ(s->scene->AddedVisible[0], 1);
  EXPECT_EQ(s->scene->AddedVisible[1], 0);
  EXPECT_EQ(s->scene->AddedVisible[2], 0);
}

TEST_F(DataRunning, TextureListsKeepMarkedSlotsInOrder) {
  CObject3D* o = Cube("A");
  const short textures[] = {5, 3, 3, 7, -1, 300, 447};
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = textures[f % 7];
  Scene.Added[0] = o;
  Scene.nbAdded = 1;
  for (int t : {3, 7, 300}) Scene.Textures[t].Details = 1;
  Scene.Textures[5].Details = 2;
  ResetNbTexsScene(&Scene);
  ASSERT_EQ(o->nTexList, 3);
  EXPECT_EQ(o->TexList[0], 3);
  EXPECT_EQ(o->TexList[1], 7);
  EXPECT_EQ(o->TexList[2], 300);
  for (int t : {3, 5, 7, 300}) Scene.Textures[t].Details = 0;
}

TEST_F(DataRunning, ClassScenesOpenAndRegister) {
  SceneFile(dir.File("counting.qel"), 1, kCounting);
  ASSERT_EQ(script_snd_scene_load_class(Args().I(1).S("counting.qel")), 0) << Error();
  SecondaryScene* s = SCENES[1];
  EXPECT_EQ(Global(s->program, "opened"), 1);
  ASSERT_EQ(Scene.SecondaryScenes.Count(), 1);
  EXPECT_EQ(Scene.SecondaryScenes.First->data, s);
  EXPECT_EQ(script_snd_scene_load_class(Args().I(1).S("counting.qel")), -1);  // occupied
  EXPECT_EQ(script_snd_scene_load_class(Args().I(-1).S("counting.qel")), -1);
  EXPECT_EQ(Error(), "Invalid parameter.");
  ClearError();
  EXPECT_EQ(script_snd_scene_unloadclass(Args().I(1)), 0);
  EXPECT_EQ(Global(s->program, "closed"), 1);
  EXPECT_EQ(Scene.SecondaryScenes.Count(), 0);
  // Over the acting scene's objects; a filled record gets a new scene.
  Scene.ScriptTexts[2] = Text(kCounting);
  ASSERT_EQ(script_snd_scene_class_from_script(Args().I(2).I(2)), 0) << Error();
  QEL* first = SCENES[2]->scene;
  EXPECT_EQ(Global(SCENES[2]->program, "opened"), 1);
  ASSERT_EQ(script_snd_scene_class_from_script2(Args().I(2).S(kCounting)), 0) << Error();
  EXPECT_NE(SCENES[2]->scene, nullptr);
  EXPECT_EQ(Global(SCENES[2]->program, "opened"), 1);
  EXPECT_EQ(Scene.SecondaryScenes.Count(), 1);  // the freed one left the list
  (void)first;
  EXPECT_EQ(script_snd_scene_actual_textures(Args().I(0)), 0);
  EXPECT_EQ(Render.textureContainer, DefaultTextureContainer());
}

TEST_F(DataRunning, AScriptRunsItsSlots) {
  SceneFile(dir.File("runner.qel"), 1,
            "void OPEN()\n{\nemit(100);\n}\nvoid LOOP()\n{\nemit(secondaryGetSceneIndex());\n"
            "emit(secondarySceneActual());\n}\nvoid CLOSE()\n{\nemit(300);\n}\n");
  std::string differences;
  std::vector<char*> texts;
  const auto build = [this, &texts] {
    TakeDefaults();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
    texts.push_back(Text("void OPEN()\n{\nemit(7);\n}\nvoid LOOP()\n{\n}\n"));
    Scene.ScriptTexts[2] = texts.back();
  };
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/running.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Parameters not initialized.");
  EXPECT_EQ(run.phases[1].error_fn, "secondarySceneOPEN");
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "100", "0",                             // load, OPEN
                                      "-1", "4", "4", "0", "4", "4", "0", "4", "4", "0",  // the LOOP forms
                                      "300", "0", "100", "0", "300", "0", "7", "0", "0",  // CLOSE, classes
                                      "0", "0", "-1", "0", "0", "0", "0", "0", "0", "0", "-1"}));
  for (char* t : texts) {
    if (Scene.ScriptTexts[2] == t) Scene.ScriptTexts[2] = nullptr;
    free(t);
  }
}

}  // namespace running_test
