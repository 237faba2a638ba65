// Secondary scenes: the record, freeing a slot, a loaded scene put at rest, and
// the editor's lending of an open tab to a running script and its giving back.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "editor/state/interface.h"
#include "editor/tabs/sceneonglet.h"
#include "editor/tabs/secondary.h"
#include "mesh/object/object3d.h"
#include "render/api.h"  // CLightmap
#include "render/texture.h"
#include "scene/anim.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/secondaryscene.h"
#include "script/program.h"
#include "scriptapi/script_scenes.h"

namespace {

bool IsIdentity(const CMatrix& m) {
  for (int i = 0; i < 16; ++i)
    if (m.m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
  return true;
}

bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

CObject3D* MakeCube(const char* name) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

void FreeObject(CObject3D* o) {
  if (!o) return;
  o->Free();
  delete o;
}

class SecondaryScenes : public ::testing::Test {
 protected:
  std::vector<CObject3D*> objects;  // the test's, put in the tabs' scenes

  void SetUp() override {
    memset(SCENES, 0, sizeof SCENES);
    snprintf(str_directory_qel, sizeof str_directory_qel, "/levels");
    NUMBER_OF_FILESBAR = 2;
    NUM_SCN_ONGLETS = 0;
    ONGLET_TEMP_SCRIPT = -1;
    for (int t = 0; t < 2; ++t) {
      InitSceneOnglet(t);
      SceneOnglet* o = SCN_ONGLETS[t];
      o->scene.SuperRendu = 1;
      o->nLinks = 0;
    }
    snprintf(SCN_ONGLETS[0]->QEL_FILENAME, sizeof SCN_ONGLETS[0]->QEL_FILENAME, "/levels/a.qel");
    snprintf(SCN_ONGLETS[1]->QEL_FILENAME, sizeof SCN_ONGLETS[1]->QEL_FILENAME, "/levels/sub/b.qel");
    // Tab 1: two world objects and three added ones at poses of their own.
    QEL& q = SCN_ONGLETS[1]->scene;
    for (int i = 0; i < 2; ++i) q.World[i] = Put(MakeCube("WORLD"), 1.0f + i);
    for (int j = 0; j < 3; ++j) q.Added[j] = Put(MakeCube("ADDED"), 10.0f + j);
    q.nbWorld = 2;
    q.nbAdded = 3;
  }

  void TearDown() override {
    for (SecondaryScene*& s : SCENES) {
      delete s;
      s = nullptr;
    }
    for (int t = 0; t < SCN_ONGLETS_SLOTS; ++t) {
      SceneOnglet* o = SCN_ONGLETS[t];
      if (!o) continue;
      memset(o->scene.World, 0, sizeof o->scene.World);
      memset(o->scene.Added, 0, sizeof o->scene.Added);
      o->scene.nbWorld = o->scene.nbAdded = 0;
      o->scene.anim = nullptr;
      if (t != 0) {  // the containers a tab past the first has of its own
        o->textures->clean();
        o->lightmaps->clean();
        delete o->textures;
        delete o->lightmaps;
        delete o->lightmapList;
      }
      delete o;
      SCN_ONGLETS[t] = nullptr;
    }
    for (CObject3D* o : objects) FreeObject(o);
    objects.clear();
    Scene.SecondaryScenes.Free();
    NUMBER_OF_FILESBAR = 1;
    str_directory_qel[0] = 0;
  }

  CObject3D* Put(CObject3D* o, float at) {
    objects.push_back(o);
    o->Coo.Init(at, 2 * at, -at);
    o->Rot.Init(at * 10, 0, 5);
    return o;
  }

  // Every object of tab 1 moved, as a playing script would.
  void MoveTab1() {
    QEL& q = SCN_ONGLETS[1]->scene;
    for (int i = 0; i < q.nbWorld; ++i) q.World[i]->Coo.Init(100, 100, 100), q.World[i]->Rot.Init(1, 2, 3);
    for (int j = 0; j < q.nbAdded; ++j) q.Added[j]->Coo.Init(-50, 0, 50), q.Added[j]->Rot.Init(90, 90, 90);
  }
};

TEST(SecondarySceneRecord, ANewRecordIsEmptyAndFreesWhatItOwns) {
  SecondaryScene* s = new SecondaryScene;
  EXPECT_EQ(s->index, -1);
  EXPECT_EQ(s->sourceSlot, -1);
  EXPECT_TRUE(Same(s->position, CVector{0, 0, 0}) && Same(s->rotation, CVector{0, 0, 0}));
  EXPECT_TRUE(IsIdentity(s->matrix));
  EXPECT_TRUE(Same(s->savedRotation, CVector{0, 0, 0}) && Same(s->savedTranslation, CVector{0, 0, 0}));
  EXPECT_TRUE(IsIdentity(s->savedMatrix));
  EXPECT_FALSE(s->scene || s->program || s->textures || s->lightmaps || s->anim || s->lightmapList);
  EXPECT_FALSE(s->savedClones);
  EXPECT_EQ(s->lentByTab + s->sharedObjects + s->duplicateClones + s->scriptLoaded, 0);
  ASSERT_TRUE(s->worldBlocks && s->addedBlocks);
  for (int j = 0; j < SCENE_OBJECTS; ++j) ASSERT_FALSE(s->worldBlocks[j] || s->addedBlocks[j]) << j;
  // Blocks at both ends of both tables and clone records: the leak checker
  // sees any the destructor forgets.
  for (int j : {0, (int)SCENE_OBJECTS - 1}) {
    s->worldBlocks[j] = new SecondaryObjectBlock;
    s->addedBlocks[j] = new SecondaryObjectBlock;
  }
  s->savedClones = new Clone*[SCENE_CLONES]();
  s->savedClones[0] = new Clone();
  s->savedClones[SCENE_CLONES - 1] = new Clone();
  QEL* scene = new QEL;
  s->scene = scene;
  delete s;
  EXPECT_EQ(scene->nbWorld, 0);  // the scene is not the record's
  delete scene;
}

// A record of a slot with a scene, program and containers of its own.
SecondaryScene* OwnRecord(int slot) {
  SecondaryScene* s = new SecondaryScene;
  s->index = slot;
  s->scene = new QEL;
  s->scene->World[0] = MakeCube("WORLD");
  s->scene->nbWorld = 1;
  s->program = new Program(16);
  s->textures = new CTextureAPIContainer;
  s->lightmaps = new CTextureAPIContainer;
  s->addedBlocks[3] = new SecondaryObjectBlock;
  SCENES[slot] = s;
  return s;
}

TEST_F(SecondaryScenes, FreeingASlotDestroysWhatOnlyItHolds) {
  // Its own scene, program, containers and blocks: all freed (the leak checker
  // sees any left), and the drawing lists forget the record.
  SecondaryScene* own = OwnRecord(4);
  Scene.registerSecondaryScene(own);
  Scene.registerSecondaryScene(own);
  freeSecondaryScene(4);
  EXPECT_EQ(SCENES[4], nullptr);
  EXPECT_EQ(Scene.SecondaryScenes.Length, 0);

  // A lent tab: the record alone goes, the tab's scene and program stay.
  SceneOnglet* tab = SCN_ONGLETS[1];
  Program* tabProgram = new Program(16);
  tab->AnimProg = tabProgram;
  SecondaryScene* lent = new SecondaryScene;
  lent->lentByTab = 1;
  lent->scene = &tab->scene;
  lent->program = tabProgram;
  lent->anim = tab->anim;
  SCENES[9] = lent;
  freeSecondaryScene(9);
  EXPECT_EQ(SCENES[9], nullptr);
  EXPECT_EQ(tab->scene.nbWorld, 2);
  EXPECT_STREQ(tab->scene.World[0]->Name, "WORLD");
  EXPECT_EQ(tabProgram->functions, nullptr);  // a freed program would be caught here
  tab->AnimProg = nullptr;
  delete tabProgram;

  // Two slots on one scene and program (the second sharing the first's
  // objects): freeing the second forgets its blocks and keeps the rest for the first.
  SecondaryScene* first = OwnRecord(20);
  SecondaryScene* second = new SecondaryScene;
  second->scene = first->scene;
  second->program = first->program;
  second->textures = first->textures;
  second->sourceSlot = 20;
  second->sharedObjects = 1;
  second->addedBlocks[3] = first->addedBlocks[3];
  SCENES[21] = second;
  freeSecondaryScene(21);
  EXPECT_EQ(SCENES[21], nullptr);
  ASSERT_EQ(SCENES[20], first);
  EXPECT_EQ(first->scene->nbWorld, 1);
  EXPECT_STREQ(first->scene->World[0]->Name, "WORLD");
  freeSecondaryScene(20);  // the block and the rest freed once, by their owner
  EXPECT_EQ(SCENES[20], nullptr);

  for (int slot : {-1, (int)SECONDARY_SCENES, 5}) freeSecondaryScene(slot);  // nothing there
}

TEST_F(SecondaryScenes, ALoadedSceneIsPutAtRest) {
  QEL* q = new QEL;
  anim_class* a = new anim_class();
  a->nbFrames = 2;
  q->anim = a;
  q->World[0] = Put(MakeCube("WORLD"), 3);
  q->Added[1] = Put(MakeCube("ADDED"), 4);
  q->nbWorld = 1;
  q->nbAdded = 2;  // slot 0 empty
  q->Added[1]->Flags = 512;
  q->Added[1]->M.Translation(7, 7, 7);
  q->WorldVisible[0] = q->AddedVisible[1] = q->AddedVisible[SCENE_OBJECTS - 1] = 0;
  q->DayLightSpot = 1;
  q->WaterEffect[0] = q->WaterEffect[1] = 1;
  LoadInitScene(q);
  EXPECT_TRUE(Same(a->startPosition[0], q->World[0]->Coo) && Same(a->startRotation[0], q->World[0]->Rot));
  EXPECT_TRUE(Same(a->startPositionAdded[1], q->Added[1]->Coo));
  EXPECT_TRUE(Same(a->startRotationAdded[1], q->Added[1]->Rot));
  EXPECT_EQ(q->WorldVisible[0] + q->AddedVisible[1] + q->AddedVisible[SCENE_OBJECTS - 1], 3);
  for (CObject3D* o : {q->World[0], q->Added[1]}) {
    CMatrix m;
    m.Id();
    m.RotationDegre(o->Rot);
    m.Translation(o->Coo);
    EXPECT_EQ(memcmp(&m, &o->M, sizeof m), 0) << o->Name;
  }
  EXPECT_EQ(q->Added[1]->Flags, 0);
  EXPECT_EQ(q->DayLightSpot + q->WaterEffect[0] + q->WaterEffect[1], 0);
  LoadInitScene(nullptr);
  q->World[0] = q->Added[1] = nullptr;
  delete q;
  delete a;
}

TEST_F(SecondaryScenes, LendingFindsTheTabOfTheFile) {
  struct Case {
    const char* why;
    const char* name;
    int slot;
    int result;
    int lentTab;  // -1: nothing lent
  } cases[] = {
      {"backslashes read as slashes", "sub\\b.qel", 12, 1, 1},
      {"a plain name in the folder", "a.qel", 12, 1, 0},
      {"a file no tab has", "c.qel", 12, 0, -1},
      {"names are compared exactly", "SUB/b.qel", 12, 0, -1},
      {"slot below the table", "a.qel", -1, 0, -1},
      {"slot past the table", "a.qel", SECONDARY_SCENES, 0, -1},
      {"no name", nullptr, 12, 0, -1},
  };
  for (const Case& c : cases) {
    SCN_ONGLETS[0]->nLinks = 0;
    const int result = SecondarySceneLoadInEditor(c.slot, c.name);
    EXPECT_EQ(result, c.result) << c.why;
    if (c.lentTab < 0) {
      EXPECT_EQ(ONGLET_TEMP_SCRIPT, -1) << c.why;
      EXPECT_EQ(SCN_ONGLETS[0]->nLinks, 0) << c.why;
      for (int s = 0; s < SECONDARY_SCENES; ++s) ASSERT_EQ(SCENES[s], nullptr) << c.why << " " << s;
      continue;
    }
    SceneOnglet* tab = SCN_ONGLETS[c.lentTab];
    EXPECT_EQ(ONGLET_TEMP_SCRIPT, c.lentTab) << c.why;
    ASSERT_EQ(SCN_ONGLETS[0]->nLinks, 1) << c.why;
    EXPECT_EQ(SCN_ONGLETS[0]->links[0][0], c.lentTab) << c.why;
    EXPECT_EQ(SCN_ONGLETS[0]->links[0][1], c.slot) << c.why;
    SecondaryScene* s = SCENES[c.slot];
    ASSERT_TRUE(s) << c.why;
    EXPECT_EQ(s->scene, &tab->scene) << c.why;
    delete s;
    SCENES[c.slot] = nullptr;
  }
}

TEST_F(SecondaryScenes, ALentTabIsASecondarySceneReadyToRun) {
  SceneOnglet* tab = SCN_ONGLETS[1];
  Program* program = new Program(16);
  tab->AnimProg = program;
  QEL& q = tab->scene;
  q.nbClones = 5;
  q.Clones[2].Source = 0;
  q.AddedVisible[1] = q.WorldVisible[0] = 0;
  q.AddedOnlyShadows[2] = 1;
  q.anim = nullptr;

  ASSERT_EQ(SecondarySceneLoadInEditor(300, "sub/b.qel"), 1);
  SecondaryScene* s = SCENES[300];
  ASSERT_TRUE(s);
  EXPECT_EQ(s->index, 300);
  EXPECT_EQ(s->lentByTab, 1);
  EXPECT_EQ(s->scene, &q);
  EXPECT_EQ(s->program, program);
  ASSERT_TRUE(tab->textures && tab->lightmaps && tab->lightmapList && tab->anim);
  EXPECT_EQ(s->textures, tab->textures);
  EXPECT_EQ(s->lightmaps, tab->lightmaps);
  EXPECT_EQ(s->lightmapList, tab->lightmapList);
  EXPECT_EQ(s->anim, tab->anim);
  EXPECT_EQ(q.anim, tab->anim);
  EXPECT_EQ(q.nbClones, 0);
  EXPECT_EQ(q.Clones[2].Source, -1);
  EXPECT_EQ(q.AddedVisible[1] + q.WorldVisible[0], 2);
  EXPECT_EQ(q.AddedOnlyShadows[2], 0);
  EXPECT_EQ(q.LoadedAsSecondary, 1);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(q.Added[j]->Impostor, -1) << j;  // property words applied

  // The script layer hands the program it compiled to that tab, once.
  Program* compiled = new Program(16);
  UpdateScriptPtrSecondarySceneLoadInEditor(compiled);
  EXPECT_EQ(tab->AnimProg, compiled);
  EXPECT_EQ(tab->AnimProgCheck[0], compiled);
  EXPECT_EQ(ONGLET_TEMP_SCRIPT, -1);
  UpdateScriptPtrSecondarySceneLoadInEditor(program);
  EXPECT_EQ(tab->AnimProg, compiled);
  tab->AnimProg = tab->AnimProgCheck[0] = nullptr;
  delete program;
  delete compiled;
}

// The current tab's own file lends the copy its record holds, not Scene.
TEST_F(SecondaryScenes, TheCurrentTabsOwnFileLendsItsSavedCopy) {
  NUM_SCN_ONGLETS = 1;
  ASSERT_EQ(SecondarySceneLoadInEditor(0, "sub/b.qel"), 1);
  ASSERT_TRUE(SCENES[0]);
  EXPECT_EQ(SCENES[0]->scene, &SCN_ONGLETS[1]->scene);
  EXPECT_NE(SCENES[0]->scene, &Scene);
  ASSERT_EQ(SCN_ONGLETS[1]->nLinks, 1);
  EXPECT_EQ(SCN_ONGLETS[1]->links[0][0], 1);
  EXPECT_EQ(SCN_ONGLETS[0]->nLinks, 0);
}

TEST_F(SecondaryScenes, ATabNotSetToBeRenderedIsNotLent) {
  SCN_ONGLETS[1]->scene.SuperRendu = 0;
  EXPECT_EQ(SecondarySceneLoadInEditor(3, "sub/b.qel"), 666);
  EXPECT_EQ(ONGLET_TEMP_SCRIPT, 1);
  EXPECT_EQ(SCENES[3], nullptr);
  EXPECT_EQ(SCN_ONGLETS[0]->nLinks, 0);
}

// A closed tab's record beyond the open count is not searched; of two tabs on
// one file the first is lent.
TEST_F(SecondaryScenes, OnlyOpenTabsAreSearchedFirstOneFirst) {
  snprintf(SCN_ONGLETS[0]->QEL_FILENAME, sizeof SCN_ONGLETS[0]->QEL_FILENAME, "/levels/sub/b.qel");
  ASSERT_EQ(SecondarySceneLoadInEditor(3, "sub/b.qel"), 1);
  EXPECT_EQ(SCENES[3]->scene, &SCN_ONGLETS[0]->scene);
  NUMBER_OF_FILESBAR = 1;
  EXPECT_EQ(SecondarySceneLoadInEditor(4, "c.qel"), 0);
  InitSceneOnglet(2);
  SCN_ONGLETS[2]->scene.SuperRendu = 1;
  snprintf(SCN_ONGLETS[2]->QEL_FILENAME, sizeof SCN_ONGLETS[2]->QEL_FILENAME, "/levels/c.qel");
  EXPECT_EQ(SecondarySceneLoadInEditor(4, "c.qel"), 0);
  EXPECT_EQ(SCENES[4], nullptr);
}

// A taken slot or a full link list records nothing: no link, no record, the
// poses not saved, the slot's scene untouched, and no program handed to the tab.
TEST_F(SecondaryScenes, ATakenSlotOrAFullLinkListRecordsNothing) {
  SceneOnglet* current = SCN_ONGLETS[0];
  SceneOnglet* tab = SCN_ONGLETS[1];
  SecondaryScene* other = new SecondaryScene;
  QEL* otherScene = new QEL;
  other->scene = otherScene;
  SCENES[7] = other;
  struct Case {
    const char* why;
    int slot;
    int linksBefore;
  } cases[] = {{"slot taken", 7, 0}, {"64 links held", 8, SCN_ONGLET_LINKS}};
  for (const Case& c : cases) {
    current->nLinks = c.linksBefore;
    for (int k = 0; k < SCN_ONGLET_LINKS; ++k) current->links[k][0] = current->links[k][1] = -1;
    for (CVector& v : tab->savedAddedCoo) v.Init(-1, -1, -1);
    EXPECT_EQ(SecondarySceneLoadInEditor(c.slot, "sub/b.qel"), 0) << c.why;
    EXPECT_EQ(current->nLinks, c.linksBefore) << c.why;
    EXPECT_EQ(current->links[0][0], -1) << c.why;
    EXPECT_TRUE(Same(tab->savedAddedCoo[0], CVector{-1, -1, -1})) << c.why;
    EXPECT_EQ(tab->scene.LoadedAsSecondary, 0) << c.why;
    EXPECT_EQ(ONGLET_TEMP_SCRIPT, -1) << c.why;
    Program* p = new Program(16);
    UpdateScriptPtrSecondarySceneLoadInEditor(p);
    EXPECT_EQ(tab->AnimProg, nullptr) << c.why;
    delete p;
  }
  EXPECT_EQ(SCENES[7], other);
  EXPECT_EQ(other->scene, otherScene);
  EXPECT_EQ(SCENES[8], nullptr);
  current->nLinks = 0;
  delete otherScene;
}

TEST_F(SecondaryScenes, TheSixtyFourthLinkIsTheLast) {
  for (int k = 0; k < SCN_ONGLET_LINKS; ++k) ASSERT_EQ(SecondarySceneLoadInEditor(100 + k, "sub/b.qel"), 1) << k;
  EXPECT_EQ(SCN_ONGLETS[0]->nLinks, SCN_ONGLET_LINKS);
  EXPECT_EQ(SCN_ONGLETS[0]->links[63][1], 163);
  EXPECT_EQ(SecondarySceneLoadInEditor(164, "sub/b.qel"), 0);
  EXPECT_EQ(SCENES[164], nullptr);
  EXPECT_EQ(SCN_ONGLETS[0]->nLinks, SCN_ONGLET_LINKS);
}

// After play the lent tab's objects are back at the poses of their first lending.
TEST_F(SecondaryScenes, GivingBackPutsTheLentObjectsBackAtTheSavedPoses) {
  SceneOnglet* current = SCN_ONGLETS[0];
  SceneOnglet* tab = SCN_ONGLETS[1];
  QEL& q = tab->scene;
  std::vector<CVector> coo, rot;
  for (int i = 0; i < 2; ++i) coo.push_back(q.World[i]->Coo), rot.push_back(q.World[i]->Rot);
  for (int j = 0; j < 3; ++j) coo.push_back(q.Added[j]->Coo), rot.push_back(q.Added[j]->Rot);

  ASSERT_EQ(SecondarySceneLoadInEditor(5, "sub/b.qel"), 1);
  Scene.registerSecondaryScene(SCENES[5]);
  MoveTab1();
  // Lent again in the same play: the first poses are kept.
  ASSERT_EQ(SecondarySceneLoadInEditor(6, "sub\\b.qel"), 1);
  MoveTab1();
  q.nbClones = 3;
  q.Clones[1].Source = 2;
  q.AddedVisible[2] = 0;
  q.placementTranslation.Init(4, 5, 6);
  q.placementRotation.Init(1, 1, 1);
  q.placementMatrix.Translation(4, 5, 6);

  ASSERT_EQ(current->nLinks, 2);
  for (int k = 0; k < current->nLinks; ++k) GiveBackLentTab(current->links[k][0], current->links[k][1]);
  EXPECT_EQ(SCENES[5], nullptr);
  EXPECT_EQ(SCENES[6], nullptr);
  EXPECT_EQ(Scene.SecondaryScenes.Length, 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Same(q.World[i]->Coo, coo[i]) && Same(q.World[i]->Rot, rot[i])) << "world " << i;
  }
  for (int j = 0; j < 3; ++j) {
    CObject3D* o = q.Added[j];
    EXPECT_TRUE(Same(o->Coo, coo[2 + j]) && Same(o->Rot, rot[2 + j])) << "added " << j;
    CMatrix m;
    m.Id();
    m.RotationDegre(rot[2 + j]);
    m.Translation(coo[2 + j]);
    EXPECT_EQ(memcmp(&m, &o->M, sizeof m), 0) << "added " << j;
  }
  EXPECT_EQ(q.nbClones, 0);
  EXPECT_EQ(q.Clones[1].Source, -1);
  EXPECT_EQ(q.AddedVisible[2], 1);
  EXPECT_TRUE(Same(q.placementTranslation, CVector{0, 0, 0}) && Same(q.placementRotation, CVector{0, 0, 0}));
  EXPECT_TRUE(IsIdentity(q.placementMatrix));
  EXPECT_EQ(q.LoadedAsSecondary, 0);  // the tab draws as a main scene again
  // The tab is the current one again afterwards: its scene lends anew.
  current->nLinks = 0;
  EXPECT_EQ(SecondarySceneLoadInEditor(5, "sub/b.qel"), 1);
}

// A link whose slot holds another scene's record leaves that record alone.
TEST_F(SecondaryScenes, GivingBackLeavesAnotherSlotsSceneAlone) {
  SecondaryScene* own = OwnRecord(40);
  GiveBackLentTab(1, 40);
  EXPECT_EQ(SCENES[40], own);
  EXPECT_EQ(own->scene->nbWorld, 1);
  freeSecondaryScene(40);
  GiveBackLentTab(-1, 40);  // neither a tab nor a record: nothing
  GiveBackLentTab(SCN_ONGLETS_SLOTS, -1);
}

TEST_F(SecondaryScenes, EffectSlotsReachEverySceneThatDrawsWithThem) {
  CVertexBuffer* fx = reinterpret_cast<CVertexBuffer*>(&Scene);
  const int k = 3;
  Scene.SceneEffects[k] = fx;
  Scene.SceneEffects[FX_SEL_WATER_1] = fx;
  QEL* secondary = new QEL;
  QEL* tabSecondary = new QEL;
  SecondaryScene* live = new SecondaryScene;
  live->scene = secondary;
  SCENES[2] = live;
  SecondaryScene* kept = new SecondaryScene;
  kept->scene = tabSecondary;
  SCN_ONGLETS[1]->SCENES[9] = kept;
  // The current tab's saved copy of the table is stale: a record freed since
  // is not read (the address checker sees it).
  SecondaryScene* freed = new SecondaryScene;
  SCN_ONGLETS[0]->SCENES[9] = freed;
  delete freed;
  UpdateSecondarySceneShaders();
  SCN_ONGLETS[0]->SCENES[9] = nullptr;
  for (QEL* q : {secondary, tabSecondary, &SCN_ONGLETS[0]->scene, &SCN_ONGLETS[1]->scene}) {
    EXPECT_EQ(q->SceneEffects[k], fx);
    EXPECT_EQ(q->SceneEffects[FX_SEL_WATER_1], nullptr);  // each scene's own
  }
  Scene.SceneEffects[k] = Scene.SceneEffects[FX_SEL_WATER_1] = nullptr;
  SCN_ONGLETS[1]->SCENES[9] = nullptr;
  delete kept;
  delete secondary;
  delete tabSecondary;
}

}  // namespace
