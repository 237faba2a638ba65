// Secondary-scene slots: the duplicate and the free against their refusals,
// owners handing their scene to duplicates, lent and borrowed objects left to
// their owners, slots in use kept, and the same calls from a scene script in
// each executor.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "render/texture.h"  // Required for: CTextureAPIContainer
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/scenes.h"
#include "scriptapi/script_scenes.h"

namespace {

CObject3D* NamedCube(const char* name) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

// A slot owning a scene with one world object, a program and two containers.
SecondaryScene* OwnSlot(int slot) {
  SecondaryScene* s = new SecondaryScene;
  s->index = slot;
  s->scene = new QEL;
  s->scene->World[0] = NamedCube("OWN");
  s->scene->nbWorld = 1;
  s->program = new Program(16);
  s->textures = new CTextureAPIContainer;
  s->lightmaps = new CTextureAPIContainer;
  SCENES[slot] = s;
  return s;
}

void ClearError() {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }

int Call(int (*fn)(Variable*), std::vector<int> values) {
  Variable args[2] = {};
  for (size_t k = 0; k < values.size(); ++k) args[k].ival = values[k];
  return fn(args);
}

std::vector<SecondaryScene*> Table() { return std::vector<SecondaryScene*>(SCENES, SCENES + SECONDARY_SCENES); }

class DataScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int k = 0; k < SECONDARY_SCENES; ++k) freeSecondaryScene(k);
    ActualScene = &Scene;
    nstackSecondaries = 0;
    ClearError();
  }
  void TearDown() override {
    ActualScene = &Scene;
    nstackSecondaries = 0;
    for (int k = 0; k < SECONDARY_SCENES; ++k) freeSecondaryScene(k);
    ClearError();
  }
};

TEST_F(DataScenes, RefusedCallsChangeNoSlot) {
  struct Case {
    const char* what;
    int (*fn)(Variable*);
    std::vector<int> args;
    int result;
    const char* message;  // a part of the pending message; "" for none
  };
  const Case cases[] = {
      {"free below the table", script_snd_scene_free, {-1}, -1, "Parameters not initialized."},
      {"free past the table", script_snd_scene_free, {8192}, -1, "Parameters not initialized."},
      {"free an empty slot", script_snd_scene_free, {5}, 0, ""},
      {"duplicate into slot 8192", script_snd_scene_dup, {8192, 0}, -1, ") 8192 of [0..8192]"},
      {"duplicate from slot -1", script_snd_scene_dup, {3, -1}, -1, ") -1 of [0..8192]"},
      {"duplicate an empty slot", script_snd_scene_dup, {2, 5}, -1, "Parameters not initialized."},
      {"duplicate into itself", script_snd_scene_dup, {0, 0}, -1, "Invalid parameter."},
      {"duplicate into an occupied slot", script_snd_scene_dup, {8191, 0}, -1, "Invalid parameter."},
  };
  for (const Case& c : cases) {
    OwnSlot(0);
    OwnSlot(8191);
    const std::vector<SecondaryScene*> before = Table();
    ClearError();
    EXPECT_EQ(Call(c.fn, c.args), c.result) << c.what;
    if (*c.message)
      EXPECT_NE(Error().find(c.message), std::string::npos) << c.what << ": " << Error();
    else
      EXPECT_EQ(Error(), "") << c.what;
    EXPECT_TRUE(Table() == before) << c.what;
    EXPECT_EQ(SCENES[0]->duplicateClones, 0) << c.what;
    freeSecondaryScene(0);
    freeSecondaryScene(8191);
  }
}

TEST_F(DataScenes, TheOwnerHandsItsSceneToItsDuplicates) {
  SecondaryScene* own = OwnSlot(3);
  ASSERT_EQ(Call(script_snd_scene_dup, {4, 3}), 0);
  ASSERT_EQ(Call(script_snd_scene_dup, {9, 3}), 0);
  SecondaryScene* first = SCENES[4];
  SecondaryScene* second = SCENES[9];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->index, 4);
  EXPECT_EQ(first->sourceSlot, 3);
  EXPECT_EQ(first->scene, own->scene);
  EXPECT_EQ(first->program, own->program);
  EXPECT_EQ(first->textures, own->textures);
  EXPECT_EQ(first->lightmaps, own->lightmaps);
  EXPECT_EQ(own->duplicateClones, 1);
  EXPECT_EQ(first->duplicateClones, 1);

  EXPECT_EQ(Call(script_snd_scene_free, {3}), 0);
  EXPECT_EQ(SCENES[3], nullptr);
  EXPECT_EQ(first->sourceSlot, -1);  // the new owner
  EXPECT_EQ(second->sourceSlot, 4);
  ASSERT_EQ(first->scene->nbWorld, 1);
  EXPECT_STREQ(first->scene->World[0]->Name, "OWN");  // a freed scene is caught here

  EXPECT_EQ(Call(script_snd_scene_free, {4}), 0);
  EXPECT_EQ(second->sourceSlot, -1);
  EXPECT_STREQ(second->scene->World[0]->Name, "OWN");
  EXPECT_EQ(Call(script_snd_scene_free, {9}), 0);  // the last record frees all (the leak checker sees the rest)
  EXPECT_EQ(SCENES[9], nullptr);
}

TEST_F(DataScenes, LentAndBorrowedObjectsStayWithTheirOwners) {
  // A tab's scene lent to slot 6 and duplicated into slot 7: neither free touches it.
  QEL* tabScene = new QEL;
  tabScene->World[0] = NamedCube("TAB");
  tabScene->nbWorld = 1;
  SecondaryScene* lent = new SecondaryScene;
  lent->index = 6;
  lent->lentByTab = 1;
  lent->scene = tabScene;
  SCENES[6] = lent;
  ASSERT_EQ(Call(script_snd_scene_dup, {7, 6}), 0);
  EXPECT_EQ(Call(script_snd_scene_free, {6}), 0);
  EXPECT_EQ(Call(script_snd_scene_free, {7}), 0);
  ASSERT_EQ(tabScene->nbWorld, 1);
  EXPECT_STREQ(tabScene->World[0]->Name, "TAB");
  tabScene->World[0]->Free();
  delete tabScene->World[0];
  tabScene->World[0] = nullptr;
  tabScene->nbWorld = 0;
  delete tabScene;

  // A slot over the acting scene's objects: freeing it frees its own scene only.
  Scene.World[0] = NamedCube("LENDER");
  Scene.Added[0] = NamedCube("LENT");
  Scene.nbWorld = Scene.nbAdded = 1;
  SecondaryScene* borrowing = OwnSlot(12);
  borrowing->scene->World[0]->Free();
  delete borrowing->scene->World[0];
  borrowing->borrowedObjects = 1;
  borrowing->scene->World[0] = Scene.World[0];
  borrowing->scene->Added[0] = Scene.Added[0];
  borrowing->scene->nbAdded = 1;
  EXPECT_EQ(Call(script_snd_scene_free, {12}), 0);
  EXPECT_EQ(SCENES[12], nullptr);
  EXPECT_STREQ(Scene.World[0]->Name, "LENDER");
  EXPECT_STREQ(Scene.Added[0]->Name, "LENT");
  for (CObject3D** o : {&Scene.World[0], &Scene.Added[0]}) {
    (*o)->Free();
    delete *o;
    *o = nullptr;
  }
  Scene.nbWorld = Scene.nbAdded = 0;
}

TEST_F(DataScenes, SlotsInUseAreKept) {
  // On the stack of entered slots, acting, or still compiling.
  OwnSlot(1);
  OwnSlot(2);
  OwnSlot(3);
  OwnSlot(4);
  stackSecondaries[0] = 8;
  stackSecondaries[1] = 1;
  nstackSecondaries = 2;
  ActualScene = SCENES[2]->scene;
  SCENES[3]->program->compile_state = 0;
  for (int slot : {1, 2, 3}) {
    ClearError();
    EXPECT_EQ(Call(script_snd_scene_free, {slot}), -1) << slot;
    EXPECT_EQ(Error(), "Parameters not initialized.") << slot;
    EXPECT_NE(SCENES[slot], nullptr) << slot;
  }
  ClearSecondaryScenes();
  EXPECT_NE(SCENES[1], nullptr);
  EXPECT_NE(SCENES[2], nullptr);
  EXPECT_NE(SCENES[3], nullptr);
  EXPECT_EQ(SCENES[4], nullptr);

  nstackSecondaries = 0;
  ActualScene = &Scene;
  SCENES[3]->program->compile_state = 1;
  ClearSecondaryScenes();
  for (int slot : {1, 2, 3}) EXPECT_EQ(SCENES[slot], nullptr) << slot;
  ClearSecondaryScenes();  // an empty table: nothing
  EXPECT_TRUE(Table() == std::vector<SecondaryScene*>(SECONDARY_SCENES, nullptr));
}

TEST_F(DataScenes, AScriptDuplicatesAndFreesSlots) {
  const auto build = [] {
    freeSecondaryScene(0);
    freeSecondaryScene(1);
    OwnSlot(0);
  };
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/scenes.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "Invalid parameter.");
  EXPECT_EQ(run.phases[1].error, "Parameters not initialized.");
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "-1", "0", "0", "0", "-1"}));
  EXPECT_TRUE(Table() == std::vector<SecondaryScene*>(SECONDARY_SCENES, nullptr));
}

}  // namespace
