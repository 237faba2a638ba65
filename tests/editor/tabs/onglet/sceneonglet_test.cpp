// The tab records: the scene's block snapshot, a tab's editor state saved and
// loaded back, fresh tabs, the texture strip rebuilt on load, and closing tabs.
#include <math.h>

#include <vector>

#include "onglet_fixture.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/state/folders.h"
#include "editor/state/extra_vguides.h"
#include "editor/tabs/animkeys.h"
#include "editor/state/interface.h"
#include "editor/text/publicvalues.h"
#include "editor/text/shaderhost.h"
#include "editor/toolkit/panel.h"
#include "editor/toolkit/toolkit.h"
#include "foundation/random.h"
#include "scene/particlebanks.h"
#include "scriptapi/script_anim.h"
#include "editor/state/modes.h"
#include "editor/state/sprayundo.h"
#include "editor/tabs/sceneonglet.h"
#include "foundation/globals.h"
#include "script/program.h"

namespace tabs_test {
namespace {

TEST_F(Onglet, TheSnapshotCopiesEveryFieldAndSharesThePointers) {
  CObject3D* cube = MakeCube("BOX", 1);
  AddWorld(cube);
  Scene.TextureCompressing[3].store(7);
  Scene.WaterLevel = 2.5f;
  static QEL copy;
  free(copy.ScaleBuffer);  // all it owns
  Scene.SnapshotTo(copy);
  EXPECT_EQ(copy.nbWorld, 1);
  EXPECT_EQ(copy.World[0], cube);  // shared, not duplicated
  EXPECT_EQ(copy.TextureCompressing[3].load(), 7);
  EXPECT_EQ(copy.WaterLevel, 2.5f);
  EXPECT_EQ(copy.ScaleBuffer, Scene.ScaleBuffer);
  Scene.TextureCompressing[3].store(0);
  // The copy owns nothing: it is forgotten, not released.
  memset(static_cast<void*>(&copy), 0, sizeof copy);
}

TEST_F(Onglet, SavingThenLoadingGivesBackEveryGlobalAsSaved) {
  CObject3D* cube = MakeCube("BOX", 1);
  AddWorld(cube);
  OpenUndoRecord(5);
  ScriptEditLogAdd("ROT X 90");
  const char* line = ScriptEdit_Log[0];
  TOGGLE_ADDED = 1;
  GEOMETRY_BLENDING = -2;
  Camera.Init(1, 2, 3);
  FOG_set = 1;
  snprintf(Text_script_anim_stack[2], 64, "void LOOP() {}");
  SCRIPT_CHECK = 2;
  TextEditor.setText("void LOOP() {}");
  snprintf(QEL_FILENAME, sizeof QEL_FILENAME, "/scenes/a.qel");
  ASSERT_EQ(SaveSceneOnglet(0), 1);

  // Changed after the save: the load puts the saved values back.
  TOGGLE_ADDED = 0;
  GEOMETRY_BLENDING = 3;
  Camera.Init(0, 0, 0);
  FOG_set = 0;
  QEL_FILENAME[0] = 0;
  ASSERT_EQ(LoadSceneOnglet(0, 1), 1);

  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0], cube);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(GEOMETRY_BLENDING, -2);
  EXPECT_EQ(Camera.y, 2);
  EXPECT_EQ(FOG_set, 1);
  EXPECT_STREQ(QEL_FILENAME, "/scenes/a.qel");
  EXPECT_EQ(SCRIPT_CHECK, 2);
  EXPECT_STREQ(Text_script_anim, "void LOOP() {}");
  EXPECT_STREQ(TextEditor.getText(), "void LOOP() {}");
  // The owning parts never left the globals.
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].kind, 5);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_EQ(ScriptEdit_Log[0], line);
}

TEST_F(Onglet, TheScenesScriptTextsTakeTheSlotsWhateverTheirSize) {
  // A scene file's texts are sized to what they hold.
  Scene.ScriptTexts[0] = static_cast<char*>(calloc(16, 1));
  const std::string longer(5000, 'x');
  const std::string huge(SCRIPT_TEXT_SIZE + 4096, 'y');  // past the slot's first size
  const struct {
    const char* name;
    std::string text;
  } cases[] = {{"longer than the scene's buffer", longer}, {"the same again", longer}, {"past the slot's size", huge},
               {"empty", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Text_script_anim_stack[0].Set(c.text.c_str()));
    SCRIPT_CHECK = 1;  // slot 0 is not the one being edited
    ASSERT_EQ(SaveSceneOnglet(0), 1);
    ASSERT_NE(Scene.ScriptTexts[0], nullptr);
    EXPECT_EQ(std::string(Scene.ScriptTexts[0]), c.text);
    EXPECT_EQ(SCN_ONGLETS[0]->scene.ScriptTexts[0], Scene.ScriptTexts[0]);  // the copy carries it
    EXPECT_EQ(std::string(SCN_ONGLETS[0]->scriptTexts[0]), c.text);
    // ... and the load gives the whole text back to the slot.
    Text_script_anim_stack[0].Set("");
    ASSERT_EQ(LoadSceneOnglet(0, 1), 1);
    EXPECT_EQ(std::string(Text_script_anim_stack[0]), c.text);
    SCRIPT_CHECK = 1;
  }
  SCRIPT_CHECK = 0;
}

TEST_F(Onglet, EveryGroupGivesItsGlobalsBack) {
  // One global of each group, given a byte pattern, saved, cleared and loaded.
  const struct {
    const char* name;
    void* address;
    size_t size;
  } globals[] = {
      {"FOG_zfar2", &FOG_zfar2, sizeof FOG_zfar2},
      {"particles_bank", &particles_bank, sizeof particles_bank},
      {"pos_RAND", &pos_RAND, sizeof pos_RAND},
      {"nevents", &nevents, sizeof nevents},
      {"SHADOW_LENGTH_VALUE", &SHADOW_LENGTH_VALUE, sizeof SHADOW_LENGTH_VALUE},
      {"CentreENV", &CentreENV, sizeof CentreENV},
      {"nscript_panel_commands", &nscript_panel_commands, sizeof nscript_panel_commands},
      {"DA_mat", &DA_mat, sizeof DA_mat},
      {"BACKGROUND", &BACKGROUND, sizeof BACKGROUND},
      {"ROLL", &ROLL, sizeof ROLL},
      {"SCULPT_MANIA", &SCULPT_MANIA, sizeof SCULPT_MANIA},
      {"TRENDER_POSX", &TRENDER_POSX, sizeof TRENDER_POSX},
      {"edscript", &edscript, sizeof edscript},
      {"DEFAULTCOLOR", &DEFAULTCOLOR, sizeof DEFAULTCOLOR},
      {"the renderer's light count", &Render.lightCount, sizeof Render.lightCount},
  };
  std::vector<std::vector<unsigned char>> kept;
  for (const auto& g : globals) {
    kept.emplace_back(static_cast<unsigned char*>(g.address), static_cast<unsigned char*>(g.address) + g.size);
    memset(g.address, 0x25, g.size);
  }
  ASSERT_EQ(SaveSceneOnglet(0), 1);
  for (const auto& g : globals) memset(g.address, 0, g.size);
  ASSERT_EQ(LoadSceneOnglet(0, 1), 1);
  for (size_t k = 0; k < sizeof globals / sizeof globals[0]; ++k) {
    const auto& g = globals[k];
    const std::vector<unsigned char> pattern(g.size, 0x25);
    EXPECT_EQ(memcmp(g.address, pattern.data(), g.size), 0) << g.name;
    memcpy(g.address, kept[k].data(), g.size);
  }
}

TEST_F(Onglet, AFreshTabStartsEmptyAndEachTabKeepsItsOwn) {
  CObject3D* a = MakeCube("A", 1);
  AddWorld(a);
  OpenUndoRecord(5);
  ScriptEditLogAdd("ROT X 90");
  const char* lineA = ScriptEdit_Log[0];
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  GEOMETRY_BLENDING = 2;
  Program* const programA = reinterpret_cast<Program*>(&lineA);  // never run, only compared
  AnimProg = programA;
  init_anim_prog = 1;

  SwitchTo(1, 0);
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(GEOMETRY_BLENDING, 0);
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_EQ(AnimProg, nullptr);
  EXPECT_EQ(init_anim_prog, 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(AnimProgCheck[k], nullptr);
  // The tab it left holds its objects, undo ring and edit log.
  EXPECT_EQ(SCN_ONGLETS[0]->scene.World[0], a);
  EXPECT_EQ(SCN_ONGLETS[0]->nb_Undo, 1);
  EXPECT_EQ(SCN_ONGLETS[0]->editLog.count, 1);

  CObject3D* b = MakeCube("B", 2);
  AddWorld(b);
  ScriptEditLogAdd("MOVE 1 0 0");
  ScriptEditLogAdd("MOVE 2 0 0");
  const char* lineB = ScriptEdit_Log[1];

  SwitchTo(0, 1);
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0], a);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(GEOMETRY_BLENDING, 2);
  EXPECT_EQ(AnimProg, programA);
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].kind, 5);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_EQ(ScriptEdit_Log[0], lineA);
  EXPECT_EQ(SCN_ONGLETS[1]->editLog.count, 2);

  SwitchTo(1, 1);
  EXPECT_EQ(Scene.World[0], b);
  EXPECT_EQ(nb_Undo, 0);
  ASSERT_EQ(nScriptEdit_Log, 2);
  EXPECT_EQ(ScriptEdit_Log[1], lineB);
  EXPECT_EQ(SCN_ONGLETS[0]->editLog.count, 1);

  // Tab 0's program is not one: it goes before the records are closed.
  SCN_ONGLETS[0]->AnimProg = nullptr;
}

// The spray's stores go with their tab: the tab left takes them (the live ones
// start empty), the tab coming back hands them back, and its undo rebuilds its
// own image.
TEST_F(Onglet, EachTabKeepsItsSprayStores) {
  const int slot = 2, side = 8;
  std::vector<unsigned char> image(side * side * 4, 9);
  undo_spray_mgr& live = undo_manager[slot][0];
  ASSERT_TRUE(live.start(slot, (const char*)image.data(), side, side, 4));
  image[0] = 200;  // painted after the snapshot below
  live.saveinstant(0, 0, 2, 2, (char*)image.data(), side, side, 4);
  const unsigned char* base = live.base;

  SwitchTo(1, 0);
  EXPECT_EQ(undo_manager[slot][0].slot, -1);
  EXPECT_EQ(undo_manager[slot][0].base, nullptr);
  EXPECT_EQ(SCN_ONGLETS[0]->sprayUndo[2 * slot].base, base);
  EXPECT_EQ(SCN_ONGLETS[0]->sprayUndo[2 * slot].count, 1);

  SwitchTo(0, 1);
  EXPECT_EQ(undo_manager[slot][0].base, base);
  EXPECT_EQ(undo_manager[slot][0].count, 1);
  EXPECT_EQ(SCN_ONGLETS[0]->sprayUndo[2 * slot].base, nullptr);
  // Undone on the tab's own image: the base comes back.
  TextureSlot& t = Scene.Textures[slot];
  t.Width = t.Height = side;
  t.Pixels = image.data();
  undo_manager[slot][0].undo(1);
  EXPECT_EQ(image[0], 9);
  t.Pixels = nullptr;
  t.Width = t.Height = 0;
  undo_manager[slot][0].release();
}

TEST_F(Onglet, TheTextureStripListsExactlyThePresentSlotsAfterALoad) {
  const struct {
    const char* name;
    std::vector<int> present;
  } cases[] = {
      {"none", {}},
      {"the first", {0}},
      {"scattered, the last included", {2, 5, 447}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int s : c.present) Scene.Textures[s].Present = 1;
    ASSERT_EQ(SaveSceneOnglet(0), 1);
    for (int& v : CORRESPONDACE_TEXTURE) v = 99;
    ASSERT_EQ(LoadSceneOnglet(0), 1);
    for (size_t k = 0; k < c.present.size(); ++k) EXPECT_EQ(CORRESPONDACE_TEXTURE[k], c.present[k]);
    for (size_t k = c.present.size(); k < STRIP_ENTRIES; ++k) ASSERT_NE(CORRESPONDACE_TEXTURE[k], 99);
    for (int s : c.present) Scene.Textures[s].Present = 0;
  }
}

TEST_F(Onglet, ALoadFindsTheGroundOfEveryAddedObjectAsTheSceneDoes) {
  // World boxes: interior (status 0) and exterior (status 2), apart and overlapping.
  const struct {
    float box[6];
    int status;
  } world[] = {
      {{0, 4, 0, 1, 0, 4}, 0},      {{0, 4, 0, 3, 0, 4}, 0},  // a floor and a higher one over it
      {{10, 14, 0, 2, 0, 4}, 2},    {{12, 16, 0, 2, 0, 4}, 2},  // two exteriors side by side
      {{20, 24, 0, 2, 0, 4}, 0},    {{19, 25, 0, 3, 1, 3}, 2},  // interior inside an exterior's reach
      {{40, 44, 0, 1, 40, 44}, 2},
      {{NAN, 4, 0, 9, 0, 4}, 0},    {{-200, 200, -1, 0.1f, -200, 200}, 0},  // a damaged box; a wide floor
  };
  for (const auto& w : world) {
    CObject3D* o = MakeCube("W", 1);
    memcpy(o->Bounds, w.box, sizeof w.box);
    o->Status = w.status;
    o->Coo.Init(0.5f * (w.box[0] + w.box[1]), 0.5f * (w.box[2] + w.box[3]), 0.5f * (w.box[4] + w.box[5]));
    AddWorld(o);
  }
  const CVector places[] = {{2, 0.5f, 2}, {2, 2.5f, 2}, {13, 1, 2}, {11, 5, 2}, {22, 1, 2},
                            {45, 10, 42}, {48, 10, 42}, {30, 1, 30}, {-3, 1, 2},
                            {150, 0.05f, -150}, {NAN, 0, 0}};
  for (const CVector& p : places) {
    CObject3D* o = MakeCube("A", 0.2f);
    o->Coo = p;
    AddAdded(o);
  }
  for (int& g : Scene.AddedGround) g = 99;
  ASSERT_EQ(SaveSceneOnglet(0), 1);
  ASSERT_EQ(LoadSceneOnglet(0, 1), 1);
  for (int a = 0; a < Scene.nbAdded; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(Scene.AddedGround[a], Scene.WO_w_added(Scene.Added[a]->Coo));
  }
  // The table covers every kind of answer.
  EXPECT_EQ(Scene.AddedGround[1], 1);   // the highest interior
  EXPECT_EQ(Scene.AddedGround[5], 6);   // an exterior reached only by the wide x and z ranges
  EXPECT_EQ(Scene.AddedGround[7], -1);  // nothing under it
}

TEST_F(Onglet, ClosingTheCurrentTabGivesTheOtherOneBackWhole) {
  CObject3D* a = MakeCube("A", 1);
  AddWorld(a);
  SwitchTo(1, 0);
  AddWorld(MakeCube("B", 1));
  OpenUndoRecord(3);
  ScriptEditLogAdd("ROT X 90");
  // The tab bar's close of the current tab: saved, freed, the other one loaded.
  SaveSceneOnglet(1);
  FreeSO(SCN_ONGLETS[1], 1);
  delete SCN_ONGLETS[1];
  SCN_ONGLETS[1] = nullptr;
  NUM_SCN_ONGLETS = 0;
  ASSERT_EQ(LoadSceneOnglet(0, 1), 1);
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0], a);
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_EQ(Render.textureContainer, Render.ownTextures);
}

TEST_F(Onglet, WhatNoTabWillTakeBackIsReleasedWhenAnotherTabComesIn) {
  InitSceneOnglet(1);
  // The current tab's record goes without being closed: its undo ring, edit
  // log and key arrays stay in the globals with no tab to hold them.
  AddWorld(MakeCube("LEFT", 1));
  OpenUndoRecord(6);
  Undo[0].copy = MakeCube("COPY", 1);
  ScriptEditLogAdd("ROT X 90");
  ANIM_SetNbFrames(4);
  delete SCN_ONGLETS[0];
  SCN_ONGLETS[0] = nullptr;
  NUM_SCN_ONGLETS = 1;
  ASSERT_EQ(LoadSceneOnglet(1, 0), 1);
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(Undo[0].copy, nullptr);
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_EQ(Anim.allocated, 0);
  // The sanitizers' leak check sees whether the copy, the lines, the keys and
  // what the scene held were freed.
  FreeSO(SCN_ONGLETS[1], 1);
  delete SCN_ONGLETS[1];
  SCN_ONGLETS[1] = nullptr;
  NUM_SCN_ONGLETS = 0;
}

TEST_F(Onglet, ANullSlotSavesAndLoadsNothing) {
  TOGGLE_ADDED = 1;
  for (int row : {-1, 1, 3, 7, 8, 1000}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(SaveSceneOnglet(row), 0);
    EXPECT_EQ(LoadSceneOnglet(row, 1), 0);
    EXPECT_EQ(LoadSceneOnglet(row, 0), 0);
    EXPECT_EQ(TOGGLE_ADDED, 1);
  }
}

TEST_F(Onglet, TheTabIsSavedEachFrameItsCompiledScriptsChangedUnlessPlaying) {
  static Program programs[2];
  const struct {
    int playing;
    bool saved;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.playing);
    SaveSceneOnglet(0);
    Program* const compiled = &programs[c.playing];
    AnimProgCheck[2] = compiled;
    ANIM = c.playing;
    BackupFilesBarContext();
    EXPECT_EQ(SCN_ONGLETS[0]->AnimProgCheck[2] == compiled, c.saved);
    EXPECT_EQ(RenderDefaultTextureContainer, SCN_ONGLETS[0]->textures);
    ANIM = 0;
    AnimProgCheck[2] = nullptr;
  }
  SaveSceneOnglet(0);
}

// Each tab's script programs hold their network session in the tab's slot.
TEST_F(Onglet, EachTabsProgramsTakeTheTabNumberAsTheirNetworkSlot) {
  InitSceneOnglet(1);
  Program scene, check, current;
  current.network_slot = 5;
  SCN_ONGLETS[1]->AnimProg = &scene;
  SCN_ONGLETS[1]->AnimProgCheck[3] = &check;
  AnimProgCheck[1] = &current;
  NUM_SCN_ONGLETS = 0;
  BackupFilesBarContext();
  EXPECT_EQ(scene.network_slot, 1);
  EXPECT_EQ(check.network_slot, 1);
  EXPECT_EQ(current.network_slot, 0);
  SCN_ONGLETS[1]->AnimProg = nullptr;
  SCN_ONGLETS[1]->AnimProgCheck[3] = nullptr;
  AnimProgCheck[1] = nullptr;
}

TEST_F(Onglet, TabsOtherThanTheFirstDrawWithContainersOfTheirOwn) {
  InitSceneOnglet(1);
  SceneOnglet* first = SCN_ONGLETS[0];
  SceneOnglet* second = SCN_ONGLETS[1];
  EXPECT_EQ(first->textures, Render.ownTextures);
  EXPECT_EQ(first->lightmaps, Render.ownLightmaps);
  ASSERT_NE(second->textures, nullptr);
  EXPECT_NE(second->textures, Render.ownTextures);
  EXPECT_NE(second->lightmaps, Render.ownLightmaps);
  ASSERT_NE(second->lightmapList, nullptr);
  EXPECT_EQ(second->lightmapList->Count(), 0);
  // A new record holds nothing of its own yet: every undo record empty, no links.
  for (const Modification& r : second->undo) {
    ASSERT_EQ(r.kind, -1);
    ASSERT_EQ(r.copy, nullptr);
    ASSERT_EQ(r.tree, nullptr);
  }
  EXPECT_EQ(second->nLinks, 0);
  EXPECT_EQ(second->links[63][1], -1);

  NUM_SCN_ONGLETS = 1;
  ContextFilesbarON();
  EXPECT_EQ(Render.textureContainer, second->textures);
  EXPECT_EQ(Render.lightmapContainer, second->lightmaps);
  ContextFilesbarOFF();
  EXPECT_EQ(Render.textureContainer, Render.ownTextures);
  EXPECT_EQ(Render.lightmapContainer, Render.ownLightmaps);
  NUM_SCN_ONGLETS = 0;
  BackupFilesBarContext();
  EXPECT_EQ(RenderDefaultTextureContainer, Render.ownTextures);
  EXPECT_EQ(RenderDefaultLightmapContainer, Render.ownLightmaps);
}

TEST_F(Onglet, ClosingATabReleasesItsSceneAndLeavesTheMainContainers) {
  SwitchTo(1, 0);
  AddWorld(MakeCube("B", 1));
  AddAdded(MakeCube("C", 1));
  OpenUndoRecord(3);
  ScriptEditLogAdd("ROT X 90");
  SwitchTo(0, 1);

  // A tab that is not current: everything it holds is released (the leak
  // check of the sanitizers sees what is not).
  FreeSO(SCN_ONGLETS[1], 1);
  CList<CLightmap>* const mainList = Render.lightmaps;
  FreeSO(SCN_ONGLETS[1], 1);  // a second time finds nothing left to free
  FreeSO(SCN_ONGLETS[1], 0);
  EXPECT_EQ(Render.lightmaps, mainList);
  delete SCN_ONGLETS[1];
  SCN_ONGLETS[1] = nullptr;
  EXPECT_EQ(Render.textureContainer, Render.ownTextures);
  ASSERT_NE(Render.ownTextures, nullptr);

  // The current tab 0, with the main containers: they stay.
  AddWorld(MakeCube("A", 1));
  OpenUndoRecord(4);
  SaveSceneOnglet(0);
  CTextureAPIContainer* main = Render.ownTextures;
  FreeSO(SCN_ONGLETS[0], 0);
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(Render.ownTextures, main);
  EXPECT_EQ(Render.textureContainer, main);
}

}  // namespace
}  // namespace tabs_test

namespace tabs_test {
namespace {

// A global of a library above the tabs, kept through a part.
int shaped = 0;
void SaveShaped(void* block) { memcpy(block, &shaped, sizeof shaped); }
void LoadShaped(const void* block, int flag) {
  if (flag)
    memcpy(&shaped, block, sizeof shaped);
  else
    shaped = -1;
}

class Parts : public TabsTest {};

TEST_F(Parts, ALibraryAboveKeepsItsStateWithEachTab) {
  ASSERT_EQ(SCN_ONGLETS[0], nullptr);
  const struct {
    const char* name;
    SceneOngletPart part;
  } refused[] = {
      {"no size", {0, SaveShaped, LoadShaped}},
      {"no save", {4, nullptr, LoadShaped}},
      {"no load", {4, SaveShaped, nullptr}},
  };
  for (const auto& r : refused) EXPECT_FALSE(AddSceneOngletPart(r.part)) << r.name;
  ASSERT_TRUE(AddSceneOngletPart({sizeof shaped, SaveShaped, LoadShaped}));

  InitSceneOnglet(0);
  EXPECT_FALSE(AddSceneOngletPart({sizeof shaped, SaveShaped, LoadShaped}));  // too late: a record exists
  shaped = 5;
  SaveSceneOnglet(0);
  InitSceneOnglet(1);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 0);
  EXPECT_EQ(shaped, -1);  // reset for the fresh tab
  shaped = 7;
  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  EXPECT_EQ(shaped, 5);
  SaveSceneOnglet(0);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 1);
  EXPECT_EQ(shaped, 7);

  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  FreeSO(SCN_ONGLETS[1], 1);
  delete SCN_ONGLETS[1];
  SCN_ONGLETS[1] = nullptr;
  delete SCN_ONGLETS[0];
  SCN_ONGLETS[0] = nullptr;
}

}  // namespace
}  // namespace tabs_test
