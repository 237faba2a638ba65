// Secondary-scene loads: slots and names refused, files of the scene's folder
// and stored inside the main scene, the load flags, the occupied slot
// recompiled, the slot over the acting scene's objects, the general textures,
// the memory ceiling, refused files that leave nothing behind, the compile thread joined, and the same calls from a
// scene script in each executor.
#include <gtest/gtest.h>
#include <unistd.h>  // Required for: symlink

#include <string>
#include <vector>

#include "slots_fixture.h"
#include "scriptapi/data/calls.h"  // Required for: script_scene_set_containers()
#include "scriptapi/data/running.h"
#include "scriptapi/data/scenes.h"
#include "scriptapi/sceneobjects.h"  // Required for: ScriptReleaseObject
#include "thread_count.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define LOADS_LSAN 1
#endif

namespace loads_test {

using slots::Args;
using slots::ClearError;
using slots::Error;
using slots::ErrorFn;
using slots::SceneFile;
using slots::SlotsTest;
using slots::TakeDefaults;
using slots::Text;
using slots::readFlags;

class DataLoads : public SlotsTest {};
// The compile threads (ThreadSanitizer runs the suites named so).
class SecondaryCompileThreads : public SlotsTest {};

const char kOpening[] = "int opened;\nint looped;\nvoid OPEN()\n{\nopened = opened + 1;\n}\n"
                        "void LOOP()\n{\nlooped = looped + 1;\n}\n";

int Global(const Program* p, const char* name) {
  const int k = p ? p->FindGlobal(name) : -1;
  return k >= 0 ? p->globals[k].ival : -12345;
}

TEST_F(DataLoads, RefusedSlotsAndNamesLeaveTheSlotEmpty) {
  ASSERT_EQ(symlink(dir.File("tower.qel").c_str(), dir.File("link.qel").c_str()), 0);
  struct Case {
    int slot;
    std::string name, message;
  };
  const std::string folder = dir.path;
  const Case cases[] = {
      {-1, "tower.qel", "Invalid parameter."},
      {8192, "tower.qel", "Invalid parameter."},
      {3, "missing.qel", "Error file " + folder + "/missing.qel not found."},
      {3, "../tower.qel", "Error file " + folder + "/../tower.qel not found."},
      {3, "link.qel", "Error file " + folder + "/link.qel not found."},
      {3, "/etc/hostname", "Error file " + folder + "//etc/hostname not found."},
      {3, ".", "Error file " + folder + "/. not found."},
  };
  for (const Case& c : cases) {
    ClearError();
    EXPECT_EQ(script_snd_scene_load(Args().I(c.slot).S(c.name)), -1) << c.name;
    EXPECT_EQ(Error(), c.message) << c.name;
    EXPECT_EQ(ErrorFn(), "secondarySceneLoad") << c.name;
    EXPECT_EQ(SCENES[3], nullptr) << c.name;
    EXPECT_EQ(Render.textureContainer, DefaultTextureContainer()) << c.name;
  }
  EXPECT_NE(Log().find("secondarySceneLoad: refused or missing scene file ../tower.qel"), std::string::npos) << Log();
  ClearError();
  EXPECT_EQ(script_snd_scene_load(Args().I(8191).S("tower.qel")), 0) << Error();
  ASSERT_NE(SCENES[8191], nullptr);
  EXPECT_EQ(SCENES[8191]->scene->nbWorld, 1);
  EXPECT_STREQ(SCENES[8191]->scene->World[0]->Name, "BOX0");
  // The scene folder's own absolute name reaches the same file.
  EXPECT_EQ(script_snd_scene_load(Args().I(5).S(folder + "/tower.qel")), 0) << Error();
  EXPECT_NE(SCENES[5], nullptr);
}

TEST_F(DataLoads, AStoredFileLoadsWithoutOneOnDisk) {
  const std::vector<unsigned char> bytes = ReadBytes(dir.File("tower.qel"));
  ASSERT_GT(Scene.SavingInsideFile("stored.qel", bytes.data(), int(bytes.size())), 0);
  EXPECT_EQ(script_snd_scene_load(Args().I(4).S("stored.qel")), 0) << Error();
  ASSERT_NE(SCENES[4], nullptr);
  EXPECT_STREQ(SCENES[4]->scene->World[0]->Name, "BOX0");
  EXPECT_EQ(MyFILEBuffer, nullptr);  // no image is left for a later load
}

// The scene rebuilt its light maps after the defaults were taken (a play's
// start does): a load gives back the list the scene holds now, not the freed one.
TEST_F(DataLoads, ALoadGivesBackTheSceneLightmapListOfNow) {
  CList<CLightmap>* now = new CList<CLightmap>;
  Render.ReleaseLightmaps();
  Render.lightmaps = now;
  EXPECT_EQ(script_snd_scene_load(Args().I(2).S("tower.qel")), 0) << Error();
  EXPECT_EQ(Render.lightmaps, now);
  EXPECT_EQ(Render.lightmapContainer, DefaultLightmapContainer());
  freeSecondaryScene(2);
  EXPECT_EQ(Render.lightmaps, now);
}

// The same while a slot's containers act (a script rebuilt the slot's light maps
// there): the slot keeps the list made then, and frees it with itself.
TEST_F(DataLoads, TheSlotKeepsTheLightmapListRebuiltWhileItActs) {
  ASSERT_EQ(script_snd_scene_load(Args().I(2).S("tower.qel")), 0) << Error();
  CList<CLightmap>* const main = Render.lightmaps;
  EXPECT_EQ(script_scene_set_containers(Args().I(2)), 0);
  CList<CLightmap>* now = new CList<CLightmap>;
  Render.ReleaseLightmaps();
  Render.lightmaps = now;
  EXPECT_EQ(script_scene_set_containers(Args().I(-1)), 0);
  EXPECT_EQ(SCENES[2]->lightmapList, now);
  EXPECT_EQ(Render.lightmaps, main);
  freeSecondaryScene(2);
  EXPECT_EQ(Render.lightmaps, main);
}

TEST_F(DataLoads, LoadFlagsFollowTheSettings) {
  struct Case {
    int (*load)(Variable*);
    int deferred, shadows;
    unsigned flags;
  };
  const Case cases[] = {
      {script_snd_scene_load, 1, 0, 0x82404}, {script_snd_scene_load, 1, 1, 0x86404},
      {script_snd_scene_load, 0, 0, 0x2404},  {script_snd_scene_load_shared, 1, 0, 0x2404},
      {script_snd_scene_load_shared, 1, 1, 0x6404},
  };
  for (const Case& c : cases) {
    readFlags.clear();
    SceneDeferredActive = c.deferred;
    Scene.shadowsMethod = c.shadows;
    EXPECT_EQ(c.load(Args().I(0).S("tower.qel")), 0) << Error();
    EXPECT_EQ(readFlags, std::vector<unsigned>{c.flags}) << c.flags;
    freeSecondaryScene(0);
  }
}

TEST_F(DataLoads, TheSwitchesOfLaterLoads) {
  struct Case {
    unsigned mainFlags;
    int prm;
    unsigned before, after;
  };
  const Case cases[] = {
      {256, 2, 7, 7},       {256, 3, 7, 256},    {256, 4, 7, 4096},    {0, 1, 7, 0x40000},
      {2048, 1, 7, 7},      {2048, 2, 7, 2048},  {4096, 3, 7, 7},      {256, 0, 7, 256},
      {0, 5, 7, 7},         {0, -1, 7, 7},
  };
  for (const Case& c : cases) {
    Scene.loadOptions = c.mainFlags;
    DEFAULTFLAGSLOADQEL = c.before;
    EXPECT_EQ(script_setup_load_qel(Args().I(c.prm)), 0);
    EXPECT_EQ(DEFAULTFLAGSLOADQEL, c.after) << c.mainFlags << " " << c.prm;
  }
  for (int v : {2, -1, 0, 1}) {
    const int deferred = SceneDeferredActive, threads = MultiThreadCompileScript;
    EXPECT_EQ(script_scene_deferred_active(Args().I(v)), 0);
    EXPECT_EQ(script_multi_thread_script(Args().I(v)), 0);
    EXPECT_EQ(SceneDeferredActive, v == 0 || v == 1 ? v : deferred);
    EXPECT_EQ(MultiThreadCompileScript, v == 0 || v == 1 ? v : threads);
  }
  EXPECT_EQ(script_snd_scene_load_basic_dup_textures(Args().I(0)), 0);
  EXPECT_EQ(DupBasicGeneralTexture, 0);
}

TEST_F(DataLoads, AnOccupiedSlotRecompilesAndKeepsItsScene) {
  ASSERT_EQ(script_snd_scene_load(Args().I(2).S("tower.qel")), 0) << Error();
  QEL* scene = SCENES[2]->scene;
  Program* first = SCENES[2]->program;
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->open, nullptr);
  // A duplicate keeps the program it shares; the reloaded slot gets its own.
  ASSERT_EQ(script_snd_scene_dup(Args().I(5).I(2)), 0);
  EXPECT_EQ(script_snd_scene_load(Args().I(2).S("empty.qel")), -1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(SCENES[2]->scene, scene);
  EXPECT_EQ(SCENES[2]->scene->nbWorld, 1);
  EXPECT_NE(SCENES[2]->program, first);
  EXPECT_NE(SCENES[2]->program->open, nullptr);
  EXPECT_EQ(SCENES[5]->program, first);
  EXPECT_NE(first->open, nullptr);
  // While the slot runs it is not touched.
  stackSecondaries[0] = 2;
  nstackSecondaries = 1;
  Program* second = SCENES[2]->program;
  EXPECT_EQ(script_snd_scene_load(Args().I(2).S("tower.qel")), -1);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  EXPECT_EQ(SCENES[2]->program, second);
  nstackSecondaries = 0;
}

TEST_F(DataLoads, ScriptsFromTheActingSceneOrAText) {
  // A program needs a LOOP; OPEN and CLOSE tell the texts apart.
  const char* texts[4] = {"void OPEN()\n{\n}\nvoid LOOP()\n{\n}\n", "void LOOP()\n{\n}\n",
                          "void CLOSE()\n{\n}\nvoid LOOP()\n{\n}\n",
                          "void OPEN()\n{\n}\nvoid CLOSE()\n{\n}\nvoid LOOP()\n{\n}\n"};
  for (int k = 0; k < 4; ++k) Scene.ScriptTexts[k] = Text(texts[k]);
  struct Case {
    int text;
    bool open, close;
  };
  const Case cases[] = {{3, true, true}, {7, true, false}, {1, false, false}, {2, false, true}, {0, true, false}};
  for (const Case& c : cases) {
    ASSERT_EQ(script_snd_scene_duplicate_from_script(Args().I(6).I(c.text)), 0) << Error();
    const Program* p = SCENES[6]->program;
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->loop, nullptr) << c.text;
    EXPECT_EQ(p->open != nullptr, c.open) << c.text;
    EXPECT_EQ(p->close != nullptr, c.close) << c.text;
    EXPECT_EQ(SCENES[6]->scriptElsewhere, 1);
    freeSecondaryScene(6);
  }
  ASSERT_EQ(script_snd_scene_load_from_script2(Args().I(7).S("tower.qel").S(texts[2])), 0);
  EXPECT_NE(SCENES[7]->program->close, nullptr);
  EXPECT_EQ(SCENES[7]->program->open, nullptr);
  ASSERT_EQ(script_snd_scene_load_shared_script(Args().I(8).S("tower.qel").I(1)), 0);
  EXPECT_NE(SCENES[8]->program->loop, nullptr);
  EXPECT_EQ(SCENES[8]->sharedTextures, 1);
  EXPECT_EQ(SCENES[8]->textures, DefaultTextureContainer());
}

TEST_F(DataLoads, BorrowedObjectsAndTheirRefusal) {
  CObject3D* lender = new CObject3D;
  lender->Cube(1, 1, 1);
  snprintf(lender->Name, OBJECT_NAME_SIZE, "LENDER");
  Scene.World[0] = lender;
  Scene.nbWorld = 1;
  EXPECT_EQ(script_snd_scene_load_shared_and_obj(Args().I(1).S("tower.qel")), -1);
  EXPECT_EQ(Error(), "Shared Load Scene Objects can not be Warped.");
  ASSERT_NE(SCENES[1], nullptr);  // kept until freed
  EXPECT_STREQ(SCENES[1]->scene->World[0]->Name, "BOX0");
  ClearError();
  ASSERT_EQ(script_snd_scene_load_shared_and_obj(Args().I(2).S("empty.qel")), 0) << Error();
  EXPECT_EQ(SCENES[2]->borrowedObjects, 1);
  EXPECT_EQ(SCENES[2]->scene->World[0], lender);
  EXPECT_EQ(SCENES[2]->scene->nbWorld, 1);
  ASSERT_EQ(script_snd_scene_duplicate_from_script2(Args().I(3).S("void LOOP()\n{\n}\n")), 0);
  EXPECT_EQ(SCENES[3]->scene->World[0], lender);
  EXPECT_EQ(script_snd_scene_duplicate_from_script2(Args().I(3).S("")), -1);  // refilled, kept
  EXPECT_EQ(script_snd_scene_duplicate_from_script2(Args().I(1).S("")), -1);  // not a borrowing slot
  freeSecondaryScene(2);
  freeSecondaryScene(3);
  EXPECT_STREQ(Scene.World[0]->Name, "LENDER");
  lender->Free();
  delete lender;
  Scene.World[0] = nullptr;
  Scene.nbWorld = 0;
}

// An object released by the lender leaves no pointer to it in the scenes that
// borrow its objects, and one released by a borrower none in the lender.
TEST_F(DataLoads, AReleasedObjectLeavesNoBorrowerPointingAtIt) {
  CObject3D* lent[3];
  for (CObject3D*& o : lent) {
    o = new CObject3D;
    o->Cube(1, 1, 1);
  }
  Scene.Added[0] = lent[0];
  Scene.Added[1] = lent[1];
  Scene.World[0] = lent[2];
  Scene.nbAdded = 2;
  Scene.nbWorld = 1;
  ASSERT_EQ(script_snd_scene_load_shared_and_obj(Args().I(2).S("empty.qel")), 0) << Error();
  ASSERT_EQ(script_snd_scene_duplicate_from_script2(Args().I(3).S("void LOOP()\n{\n}\n")), 0) << Error();
  QEL* borrowers[] = {SCENES[2]->scene, SCENES[3]->scene};
  for (QEL* q : borrowers) ASSERT_EQ(q->Added[1], lent[1]);
  // The lender releases added object 1.
  ScriptReleaseObject(&Scene, SCRIPT_ADDED_TABLE, 1, lent[1]);
  Scene.Added[1] = nullptr;
  Scene.nbAdded = 1;
  for (QEL* q : borrowers) {
    EXPECT_EQ(q->Added[1], nullptr);
    EXPECT_EQ(q->Added[0], lent[0]);  // the others stay lent
    EXPECT_EQ(q->World[0], lent[2]);
  }
  // A borrower releases world object 0.
  ScriptReleaseObject(borrowers[0], SCRIPT_WORLD_TABLE, 0, lent[2]);
  borrowers[0]->World[0] = nullptr;
  EXPECT_EQ(Scene.World[0], nullptr);
  EXPECT_EQ(borrowers[1]->World[0], nullptr);
  EXPECT_EQ(Scene.Added[0], lent[0]);
  freeSecondaryScene(2);
  freeSecondaryScene(3);
  ScriptReleaseObject(&Scene, SCRIPT_ADDED_TABLE, 0, lent[0]);
  Scene.Added[0] = nullptr;
  Scene.nbAdded = Scene.nbWorld = 0;
}

TEST_F(DataLoads, GeneralTexturesOfOwnContainers) {
  const unsigned char* spot = SecondarySpotPixels();
  struct Pixel {
    int x, y;
    unsigned char rgba[4];
  };
  const Pixel pixels[] = {{64, 64, {255, 255, 255, 255}}, {64, 32, {127, 127, 127, 63}},
                          {96, 64, {127, 127, 127, 63}},  {0, 0, {0, 0, 0, 0}},
                          {64, 0, {0, 0, 0, 0}}};
  for (const Pixel& p : pixels)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(spot[4 * (128 * p.y + p.x) + c], p.rgba[c]) << p.x << "," << p.y;
  ASSERT_EQ(script_snd_scene_load(Args().I(0).S("tower.qel")), 0) << Error();
  for (int t : {999, 1022, 1023, 1024}) EXPECT_TRUE(SCENES[0]->textures->is(t)) << t;
  EXPECT_EQ(Render.textureContainer, DefaultTextureContainer());
  DupBasicGeneralTexture = 0;
  ASSERT_EQ(script_snd_scene_load(Args().I(1).S("tower.qel")), 0) << Error();
  EXPECT_FALSE(SCENES[1]->textures->is(1022));
  EXPECT_TRUE(SCENES[1]->textures->is(1023));
}

TEST_F(DataLoads, TheSlotsStayUnderTheirCeiling) {
  SecondaryScenesCeiling = SecondarySceneRecordBytes() * 3 / 2;
  EXPECT_EQ(script_snd_scene_load(Args().I(0).S("tower.qel")), 0) << Error();
  EXPECT_EQ(script_snd_scene_load(Args().I(1).S("tower.qel")), -1);
  EXPECT_EQ(script_snd_scene_duplicate_from_script(Args().I(2).I(0)), -1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(SCENES[1], nullptr);
  EXPECT_EQ(SCENES[2], nullptr);
  EXPECT_NE(Log().find("memory ceiling"), std::string::npos) << Log();
  freeSecondaryScene(0);
  EXPECT_EQ(script_snd_scene_load(Args().I(1).S("tower.qel")), 0) << Error();
}

// A file refused after the slot's set-up (damaged, or past the ceiling) takes
// with it the light-map list the set-up made while the slot's containers were
// current.
TEST_F(DataLoads, ARefusedFileLeavesNothingBehind) {
  const std::vector<unsigned char> tower = ReadBytes(dir.File("tower.qel"));
  const std::vector<unsigned char> cut(tower.begin(), tower.begin() + long(tower.size() / 2));
  ASSERT_GT(Scene.SavingInsideFile("cut.qel", cut.data(), int(cut.size())), 0);
  CList<CLightmap>* const lightmaps = Render.lightmaps;
  EXPECT_EQ(script_snd_scene_load(Args().I(2).S("cut.qel")), -1);
  SecondaryScenesCeiling = 1;
  EXPECT_EQ(script_snd_scene_load(Args().I(3).S("tower.qel")), -1);
  EXPECT_EQ(SCENES[2], nullptr);
  EXPECT_EQ(SCENES[3], nullptr);
  EXPECT_EQ(Render.lightmaps, lightmaps);
#ifdef LOADS_LSAN
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST_F(SecondaryCompileThreads, ThreadedCompilesAreJoined) {
  StartSanitizerThread();
  const int threads = ThreadCount();
  MultiThreadCompileScript = 1;
  for (int slot = 0; slot < 4; ++slot) ASSERT_EQ(script_snd_scene_load(Args().I(slot).S("tower.qel")), 0);
  JoinSecondaryCompile(SCENES[0]->program);
  EXPECT_EQ(SCENES[0]->program->compile_state.load(), -1);
  EXPECT_NE(SCENES[0]->program->open, nullptr);
  EXPECT_EQ(script_snd_scene_load(Args().I(1).S("tower.qel")), -1);  // a recompile joins first
  freeSecondaryScene(2);                                              // and so does a free
  ClearSecondaryScenes();
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(SCENES[slot], nullptr);
  EXPECT_EQ(ThreadCount(), threads);
}

TEST_F(SecondaryCompileThreads, OpenAndLoopWaitForTheCompile) {
  MultiThreadCompileScript = 1;
  ASSERT_EQ(script_snd_scene_duplicate_from_script2(Args().I(1).S(kOpening)), 0);
  SecondaryScene* s = SCENES[1];
  EXPECT_EQ(script_snd_scene_open(Args().I(1)), 0);
  EXPECT_EQ(s->program->compile_state.load(), -1);
  EXPECT_EQ(Global(s->program, "opened"), 1);
  // LOOP on a slot never opened joins its compile too.
  ASSERT_EQ(script_snd_scene_duplicate_from_script2(Args().I(2).S(kOpening)), 0);
  EXPECT_EQ(script_snd_scene_loop_not_not(Args().I(2)), 0);
  EXPECT_EQ(Global(SCENES[2]->program, "looped"), 1);
}

TEST_F(DataLoads, AScriptThreadLoadsNothing) {
  ScriptMarkScriptThread(true);
  EXPECT_EQ(script_snd_scene_load(Args().I(0).S("tower.qel")), -1);
  EXPECT_EQ(Error(), "Not allowed on a script thread.");
  EXPECT_EQ(script_snd_scene_duplicate_from_script(Args().I(1).I(0)), -1);
  ScriptMarkScriptThread(false);
  EXPECT_EQ(SCENES[0], nullptr);
  EXPECT_EQ(SCENES[1], nullptr);
}

TEST_F(DataLoads, AScriptLoadsScenes) {
  std::string differences;
  const std::string folder = dir.path;
  // The emptied scene forgets its texts without freeing them: the test keeps them.
  std::vector<char*> texts;
  const auto build = [this, &texts] {
    TakeDefaults();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
    texts.push_back(Text("void LOOP()\n{\n}\n"));
    Scene.ScriptTexts[2] = texts.back();
    const std::vector<unsigned char> bytes = ReadBytes(dir.File("tower.qel"));
    Scene.SavingInsideFile("stored.qel", bytes.data(), int(bytes.size()));
  };
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/loads.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "Invalid parameter.");
  EXPECT_EQ(run.phases[0].error_fn, "secondarySceneLoad");
  EXPECT_EQ(run.phases[1].error, "Error file " + folder + "/../tower.qel not found.");
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "-1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                      "0", "0", "0", "-1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-1"}));
  for (int k = 0; k < SECONDARY_SCENES; ++k) EXPECT_EQ(SCENES[k], nullptr) << k;
  for (char* t : texts) {
    if (Scene.ScriptTexts[2] == t) Scene.ScriptTexts[2] = nullptr;
    free(t);
  }
}

}  // namespace loads_test
