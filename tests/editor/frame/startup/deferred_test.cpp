// The deferred actions: each code's command, the codes that only clear the
// queue, the file-name rules, the bone-tree actions without a tree, the scene
// load of a bare name, save and new scene through the drive lines, and the
// browsers closed without a choice.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "editor/dialogs/bridges.h"
#include "editor/frame/deferred.h"
#include "editor/state/capture.h"
#include "editor/state/extra_undo.h"
#include "editor/state/modes.h"
#include "editor/tabs/loadqel.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"
#include "mesh/volumes/scene/metaballobjects.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/keyedit.h"
#include "platform/kit/log.h"
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "startup_fixture.h"

namespace {

const char kNothing[] = "There is nothing to do with your selection.";

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Extension rules, checked on their own: the extension is the text after the
// last '.', compared in upper case; a missing one is appended.
TEST(DeferredNames, ExtensionsAreComparedInUpperCase) {
  const struct {
    const char *name, *extension, *result;
  } cases[] = {{"clip", "movie", "clip.movie"},         {"clip.MoViE", "movie", "clip.MoViE"},
               {"a.movie.bak", "movie", "a.movie.bak.movie"}, {"tree.Xml", "xml", "tree.Xml"},
               {"tree", "xml", "tree.xml"},              {"walk", "anim", "walk.anim"},
               {"/a.b/walk", "anim", "/a.b/walk.anim"},  {"x.dataanim", "dataanim", "x.dataanim"}};
  for (const auto& c : cases) {
    char out[64];
    ASSERT_TRUE(WithExtension(c.name, c.extension, out, sizeof out)) << c.name;
    EXPECT_STREQ(out, c.result) << c.name;
  }
  char small[8];
  EXPECT_FALSE(WithExtension("clip", "movie", small, sizeof small));
  EXPECT_STREQ(small, "");
  char ext[16];
  FileExtensionUpper("tree", ext, sizeof ext);
  EXPECT_STREQ(ext, "TREE");
  FileExtensionUpper("a/b.DataAnim", ext, sizeof ext);
  EXPECT_STREQ(ext, "DATAANIM");
  char folder[32];
  FolderOf("scene.qel", folder, sizeof folder);
  EXPECT_STREQ(folder, "");
  FolderOf("/x/y\\scene.qel", folder, sizeof folder);
  EXPECT_STREQ(folder, "/x/y");
}

std::vector<std::tuple<int, int, int, int>> sent;
void Record(int target, int message, int id, int value) { sent.emplace_back(target, message, id, value); }

class Deferred : public EditorRun {
 protected:
  void SetUp() override {
    EditorRun::SetUp();
    ASSERT_TRUE(Start());
    sent.clear();
    SendMessageHook = Record;
    DialogCallsClear();
    DialogAnswersClear();
    thumbnailoption = 0;  // saves do not depend on a view capture
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    DialogAnswersClear();
    EditorRun::TearDown();
  }
  // Runs code as the frame step does: queued, then one step.
  void Act(int code, const char* path = nullptr) {
    if (path) snprintf(command_str, sizeof command_str, "%s", path);
    command_act = code;
    Frames(1);
    EXPECT_EQ(command_act, -1);
  }
  // A world object with a bone tree of one bone, made current.
  void TreeObject() {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    Scene.World[Scene.nbWorld] = o;
    CTree* t = new CTree;
    t->Root = new CNode;
    Scene.WorldTrees[Scene.nbWorld] = t;
    Scene.Focus = Scene.nbWorld++;
  }
};

TEST_F(Deferred, CodesRunTheirCommands) {
  const struct {
    int code, command;
  } cases[] = {{0, 40172}, {3, 40175}, {4, 40116}, {5, 346},   {11, 40089}, {20, 40119}, {21, 324},
               {30, 57011}, {34, 15729}, {38, 608}, {43, 629}, {49, 15642}};
  for (const auto& c : cases) {
    sent.clear();
    Act(c.code);
    ASSERT_EQ(sent.size(), 1u) << c.code;
    EXPECT_EQ(sent[0], std::make_tuple(0, 666, c.command, 0)) << c.code;
    EXPECT_EQ(DeferredCommand(c.code), c.command);
  }
}

TEST_F(Deferred, SomeCodesOnlyClearTheQueue) {
  for (int code : {35, 37, 44}) {
    kit::ClearLog();
    Act(code);
    EXPECT_TRUE(sent.empty()) << code;
    EXPECT_EQ(kit::LogCount(), 0) << code;
    EXPECT_EQ(DialogCallCount(), 0) << code;
  }
  Act(36);
  EXPECT_EQ(LastInfo(), kNothing);
}

// Without a current world object, or with one without a tree, the bone-tree
// actions show the nothing-to-do message and open no browser.
TEST_F(Deferred, BoneTreeActionsNeedATree) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  for (int code : {8, 9, 50, 51}) {
    kit::ClearLog();
    Scene.Focus = -1;
    Act(code);
    EXPECT_EQ(InfoCount(kNothing), 1) << code;
  }
  Scene.World[0] = o;
  Scene.nbWorld = 1;
  Scene.Focus = 0;
  for (int code : {8, 9, 50, 51}) {
    kit::ClearLog();
    Act(code);
    EXPECT_EQ(InfoCount(kNothing), 1) << code;
  }
  EXPECT_EQ(DialogCallCount(), 0);
}

// Restoring the backed-up animation: the current tree takes the backup's keys
// and reads the current key; without a tree nothing happens.
TEST_F(Deferred, RestoreBringsBackTheBackedUpKeys) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  Scene.World[0] = o;
  Scene.nbWorld = 1;
  Scene.Focus = 0;
  o->Modified = 0;
  Act(6);
  EXPECT_EQ(o->Modified, 0);
  EXPECT_TRUE(sent.empty());

  TreeObject();
  CTree* tree = Scene.WorldTrees[Scene.Focus];
  tree->Root->KeyEuler[3].Init(10, 20, 30);
  ASSERT_TRUE(BackupAnimation(tree));
  tree->Root->KeyEuler[3].Init(0, 0, 0);
  tree->Root->Euler.Init(0, 0, 0);
  KEYFRAMER_KEYNUM = 3;
  Act(6);
  EXPECT_FLOAT_EQ(tree->Root->KeyEuler[3].y, 20);
  EXPECT_FLOAT_EQ(tree->Root->Euler.z, 30);
  KEYFRAMER_KEYNUM = 0;
  FreeBackupAnim();
}

// A bone animation is read only from a DATAANIM file; the reader is reached
// (and reports its failure) for one, not for another extension.
TEST_F(Deferred, BoneAnimationNeedsTheDataAnimExtension) {
  TreeObject();
  DialogAnswerPath("/tmp/walk.anim");
  Act(51);
  EXPECT_EQ(DialogCallCount(), 1);
  EXPECT_EQ(InfoCount("Problem accessing file."), 0);
  DialogAnswerPath("/tmp/walk.DataAnim");
  Act(51);
  EXPECT_EQ(InfoCount("Problem accessing file."), 1);
  // A tree file that holds no tree keeps the old tree.
  CTree* tree = Scene.WorldTrees[Scene.Focus];
  DialogAnswerPath("/tmp/none.xml");
  Act(9);
  EXPECT_EQ(LastInfo(), "This file does not contains valid information to build a bone tree.");
  EXPECT_EQ(Scene.WorldTrees[Scene.Focus], tree);
}

// Export to the movie format: the name rules, a bare name in the current
// folder, backslashes turned into slashes, and the capture requested.
TEST_F(Deferred, MovieExportRequestsTheCapture) {
  export_file_format = EXPORT_FORMAT_MOVIE;
  export_as_sequence = 0;
  // Run on their own: the frame step would start the capture at once.
  snprintf(current_path, sizeof current_path, "/work");
  const struct {
    const char *path, *target;
  } cases[] = {{"clip", "/work/clip.movie"},
               {"/o/clip.MoViE", "/o/clip.MoViE"},
               {"/o/a.movie.bak", "/o/a.movie.bak.movie"},
               {"/o\\sub\\c", "/o/sub/c.movie"}};
  for (const auto& c : cases) {
    SAVE_ANIM_DIRECTX_RENDERING = 0;
    snprintf(command_str, sizeof command_str, "%s", c.path);
    RunDeferredAction(47);
    EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, -1) << c.path;
    EXPECT_STREQ(SAVE_ANIM_DIRECTX_RENDERING_str, c.target) << c.path;
  }
  export_as_sequence = 1;
  snprintf(command_str, sizeof command_str, "/o/frames");
  RunDeferredAction(47);
  EXPECT_STREQ(SAVE_ANIM_DIRECTX_RENDERING_str, "/o/frames");
  SAVE_ANIM_DIRECTX_RENDERING = 0;
  export_as_sequence = 0;
  // Other formats go to the exporter, which adds its own extension.
  export_file_format = 0;
  Act(47, (h.base() + "/model.3ds").c_str());
  EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, 0);
  EXPECT_TRUE(IsFile(h.base() + "/model.3ds.3d"));
  export_file_format = 0;
}

// An animation saved under a bare name gets ".anim" in the current folder; a
// browser closed without a choice saves nothing.
TEST_F(Deferred, AnimationSaveFollowsTheNameRules) {
  snprintf(current_path, sizeof current_path, "%s", h.base().c_str());
  DialogAnswerCancel();
  Act(40);
  EXPECT_FALSE(IsFile(h.base() + "/walk.anim"));
  DialogAnswerPath("walk");
  Act(40);
  EXPECT_TRUE(IsFile(h.base() + "/walk.anim"));
  EXPECT_STREQ(DialogCallAt(1)->bridge, "SaveANIMC");
}

TEST_F(Deferred, SelectByNameMarksTheMatchingObjects) {
  const char* names[] = {"SEARCH1", "other", "MYSEARCH"};
  for (const char* n : names) {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    snprintf(o->Name, sizeof o->Name, "%s", n);
    Scene.World[Scene.nbWorld++] = o;
  }
  WorldObjectSelected[1] = 1;
  Act(7);
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[1], 0);
  EXPECT_EQ(WorldObjectSelected[2], 1);
  EXPECT_EQ(Scene.World[1]->Modified, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], std::make_tuple(1, 12, 40179, 3));
  TOGGLE_SELECTION = 0;
  for (int& w : WorldObjectSelected) w = 0;
}

std::vector<std::pair<int, int>> metaballUndo;

// Approximating with metaballs (action 10) in the selection mode: the selected
// box becomes a positive ball in the current scene tab, one undo step, and the
// preview asked for in the same frame is built from it. (The frame's name rule
// turns the "+" of "BALL +" into "WORLD"; the status marks the ball.)
TEST_F(Deferred, MetaballsFromTheSelectedObject) {
  CObject3D* o = new CObject3D;
  o->Cube(2, 2, 2);
  o->Coo = CVector{1, 2, 3};
  Scene.World[0] = o;
  Scene.nbWorld = 1;
  Scene.CurrentGroup = 2;
  WorldObjectSelected[0] = 1;
  TOGGLE_SELECTION = 1;
  CALC_METABALLS = 0;
  METABALLS.nBalls = 0;
  metaballUndo.clear();
  MetaballUndoHook = [](int id, int value) { metaballUndo.emplace_back(id, value); };
  Act(10);
  MetaballUndoHook = nullptr;
  TOGGLE_SELECTION = 0;
  WorldObjectSelected[0] = 0;
  Scene.CurrentGroup = 0;
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[1]->Status, 666);
  EXPECT_EQ(Scene.World[1]->Layer, 2);
  EXPECT_NEAR((Scene.World[1]->Coo - CVector{1, 2, 3}).Norme(), 0, 1e-4f);
  EXPECT_EQ(metaballUndo, (std::vector<std::pair<int, int>>{{345, 0}}));
  EXPECT_EQ(METABALLS.nBalls, 1);
  EXPECT_EQ(CALC_METABALLS, 0) << "the request is taken by the preview";
}

// Through the drive lines: save a scene of one cube, read it back with the
// scene reader, start a new scene and save again (an empty scene), then load
// the first file by its bare name from the working folder.
TEST_F(Deferred, DriveLinesSaveNewAndLoad) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  snprintf(o->Name, sizeof o->Name, "cube");
  Scene.World[Scene.nbWorld++] = o;
  const std::string one = UserFolder() + "/one.qel", empty = UserFolder() + "/empty.qel";
  const std::string lines = "frame 1 act 46 " + one + "\nframe 2 act 42\nframe 3 act 46 " + empty +
                            "\nframe 4 command 40210\nframe 5 answer cancel\n";
  h.Drive(lines.c_str());
  Frames(5);
  EXPECT_EQ(Scene.nbWorld, 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<2>(sent[0]), 40210);
  EXPECT_EQ(DialogAnswersPending(), 1);
  {
    QEL* q = new QEL;
    ASSERT_TRUE(IsFile(one));
    q->Load(one.c_str());
    EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(q->nbWorld, 1);
    if (q->nbWorld == 1) EXPECT_STREQ(q->World[0]->Name, "cube");
    q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
    q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
    q->Clean();
    delete q;
  }
  {
    QEL* q = new QEL;
    ASSERT_TRUE(IsFile(empty));
    q->Load(empty.c_str());
    EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(q->nbWorld, 0);
    EXPECT_EQ(q->nbAdded, 0);
    q->Clean();
    delete q;
  }
  // The working folder is the user data folder: the bare name opens there, and
  // the folders become "" and "/".
  Act(41, "one.qel");
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_STREQ(current_path, "");
  EXPECT_STREQ(script_base_folder, "/");
  // A path that cannot be opened changes nothing.
  Act(41, "/nowhere/x.qel");
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_STREQ(current_path, "");
}

// A drive line's relative path with a folder part is taken from the folder the
// file was read in, not from the user data folder the editor works in
// afterwards; a bare name still goes to the current folder.
TEST_F(Deferred, ADriveLinesRelativePathIsTheReadingFolders) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  Scene.World[Scene.nbWorld++] = o;
  char start[] = "/tmp/deferred_start_XXXXXX", current[] = "/tmp/deferred_current_XXXXXX";
  ASSERT_NE(mkdtemp(start), nullptr);
  ASSERT_NE(mkdtemp(current), nullptr);
  const std::string sub = std::string(start) + "/sub";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  char working[4096], kept[sizeof current_path];
  ASSERT_NE(getcwd(working, sizeof working), nullptr);
  snprintf(kept, sizeof kept, "%s", current_path);
  ASSERT_EQ(chdir(start), 0);
  h.Drive("frame 1 act 46 bare.qel\nframe 2 act 46 sub/relative.qel\n");
  ASSERT_EQ(chdir(working), 0);
  snprintf(current_path, sizeof current_path, "%s", current);
  Frames(2);
  snprintf(current_path, sizeof current_path, "%s", kept);
  EXPECT_FALSE(IsFile(std::string(start) + "/bare.qel"));
  EXPECT_TRUE(IsFile(sub + "/relative.qel"));
  EXPECT_FALSE(IsFile(std::string(working) + "/sub/relative.qel"));
  EXPECT_TRUE(IsFile(std::string(current) + "/bare.qel"));
  for (const std::string& f : {sub + "/relative.qel", std::string(current) + "/bare.qel"}) remove(f.c_str());
  rmdir(sub.c_str());
  rmdir(start);
  rmdir(current);
}

}  // namespace
