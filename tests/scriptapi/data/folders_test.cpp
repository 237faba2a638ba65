// The folder built-ins and play control: the scripts' current folder moved as
// the path check allows, imports and copies that write only what they read,
// listings by extension against python's os.listdir, memory images read in
// place, the frame timer and the stop request, and a scene script in each
// executor.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "temp_dir.h"
#include "editor/text/editinput.h"   // Required for: LEVELEDIT_TIME_DT
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/runtime.h"      // Required for: load_another_qel, ScriptFilesStartHook
#include "foundation/scriptfiles.h"
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "textbuffer.h"
#include "scriptapi/data/files.h"
#include "scriptapi/data/folders.h"

namespace data_folders {

// A literal text record.
inline Variable Text(const char* text) { return data_test::LiteralText(text); }

class DataFolders : public ::testing::Test {
 protected:
  TempDir dir;
  std::string scene, user, saved_scene, saved_user;
  void SetUp() override {
    play::Open();
    saved_scene = str_directory_qel;
    saved_user = parentdir;
    scene = dir.File("scene");
    user = dir.File("user");
    for (const std::string& d :
         {scene, scene + "/a", scene + "/a/b", scene + "/c", scene + "/d", scene + "/c.png", user})
      ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    WriteBytes(scene + "/a.png", {1, 2, 3});
    WriteBytes(scene + "/B.PNG", {4});
    WriteBytes(scene + "/README", {5});
    WriteBytes(scene + "/d/x.png", {6, 7});
    ASSERT_EQ(symlink((scene + "/a.png").c_str(), (scene + "/link.png").c_str()), 0);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", user.c_str());
    ScriptFilesStartHook = ScriptFilesPlayStart;
    ScriptFilesStopHook = ScriptFilesPlayStop;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    load_another_qel = 0;
  }
  void TearDown() override {
    ScriptFilesPlayStop();
    ScriptFilesStartHook = ScriptFilesStopHook = nullptr;
    ScriptResetFrameTimerHook = nullptr;
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", saved_scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", saved_user.c_str());
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    load_another_qel = 0;
  }
  static std::string Real(const std::string& path) {
    char real[4096];
    return realpath(path.c_str(), real) ? real : "";
  }
  // Files of folder whose extension is ext, by python: regular files only, the
  // text after the last dot (the whole name without one) in upper case.
  static int PythonCount(const std::string& folder, const std::string& ext) {
    const std::string command =
        "/usr/bin/python3 -c \"import os,sys; d=sys.argv[1]; print(sum(1 for n in os.listdir(d) "
        "if os.path.isfile(os.path.join(d,n)) and not os.path.islink(os.path.join(d,n)) and "
        "n.rsplit('.',1)[-1].upper()==sys.argv[2]))\" '" + folder + "' '" + ext + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    int n = -1;
    if (fscanf(p, "%d", &n) != 1) n = -1;
    pclose(p);
    return n;
  }
};

TEST_F(DataFolders, CopiesAndImportsWriteOnlyWhatTheyRead) {
  ASSERT_TRUE(ScriptFilesOpen(scene.c_str(), user.c_str()));
  Variable import[1] = {Text("d\\x.png")};
  EXPECT_EQ(script_import_file(import), 0);
  EXPECT_EQ(ReadBytes(scene + "/x.png"), (std::vector<unsigned char>{6, 7}));
  const std::string inUser = Real(user) + "/copy5";
  struct Row {
    const char* what;
    std::string src, dest, landing;  // where a copy would land
    bool made;
  };
  const Row rows[] = {
      {"a missing source", "none.png", "copy1", scene + "/copy1", false},
      {"a source outside", "/etc/passwd", "copy2", scene + "/copy2", false},
      {"a source through a link", "link.png", "copy3", scene + "/copy3", false},
      {"a destination above", "a.png", "../copy4", dir.File("copy4"), false},
      {"a destination in the user data folder", "a.png", inUser, user + "/copy5", false},
      {"a plain copy", "a.png", "d/copy6", scene + "/d/copy6", true},
  };
  for (const Row& r : rows) {
    Variable args[2] = {Text(r.src.c_str()), Text(r.dest.c_str())};
    EXPECT_EQ(script_copy_file(args), 0) << r.what;
    EXPECT_EQ(access(r.landing.c_str(), F_OK) == 0, r.made) << r.what;
  }
  EXPECT_EQ(ReadBytes(scene + "/d/copy6"), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << "no message is set";
}

TEST_F(DataFolders, MemoryImagesAreReadInPlaceAndLeftToTheirOwner) {
  unsigned char image[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  WARPFILE* f = WARPfopenMem(image, "ignored", 10);
  ASSERT_NE(f, nullptr);
  unsigned char out[8] = {};
  EXPECT_EQ(WARPfread(out, 3, 2, f), 6);
  EXPECT_EQ(WARPftell(f), 6);
  EXPECT_EQ(out[5], 5);
  EXPECT_EQ(WARPfread(out, 3, 2, f), 4) << "past the end: what remains";
  WARPfclose(f);
  EXPECT_EQ(image[9], 9);
  EXPECT_EQ(WARPfopenMem(nullptr, "", 4), nullptr);
  EXPECT_EQ(WARPfopenMem(image, "", -1), nullptr);
}

int timer_restarts = 0;

TEST_F(DataFolders, TheTimerRestartsAndTheStopIsRequested) {
  timer_restarts = 0;
  ScriptResetFrameTimerHook = [] { ++timer_restarts; };
  LEVELEDIT_TIME_DT = 0.25f;
  EXPECT_EQ(script_timeinit(nullptr), 0);
  EXPECT_EQ(LEVELEDIT_TIME_DT, 1.0f);
  EXPECT_EQ(timer_restarts, 1);
  EXPECT_EQ(script_stop_anim(nullptr), 0);
  EXPECT_EQ(load_another_qel, 666);
}

TEST_F(DataFolders, AScenePlaysItsFolders) {
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/folders.qes"), nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  const std::string s = Real(scene);
  const int png = PythonCount(scene, "PNG");
  EXPECT_EQ(png, 3) << "a.png, B.PNG and the imported x.png";
  const std::vector<std::string> expected = {
      "0", s + "/a/b", "0", s + "/a", "0", "-1", s, "0", s + "/c", "-1", "0",
      "0", "0", "0", "0", std::to_string(png), "1", "README", "0", "0", "0", s + "/made", "0",
      // CLOSE
      "0", "0"};
  EXPECT_EQ(play::EmittedTexts(run), expected);
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
  EXPECT_EQ(access((scene + "/copy.png").c_str(), F_OK), -1) << "a missing source makes nothing";
  EXPECT_EQ(ReadBytes(scene + "/copy.bin"), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(PythonCount(scene, "README"), 1);
}

TEST_F(DataFolders, ListingsKeepWithinTheirTable) {
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::Script(
          "emit(listdirString(\"PNG\", \"small\", 2));\nemits(small);\nemit(listdirString(\"PNG\", \"none\", 32));",
          "emit(listdirString(\"PNG\", \"small\", 64));", "", "char small[6];"),
      nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(run.phases[0].error, "Error in scan format variables.");
  EXPECT_EQ(run.phases[0].error_fn, "listdirString");
  EXPECT_EQ(run.phases[1].error, "Overbounds (listdirString in LOOP) 64 of [0..6]");
  const std::vector<std::string> texts = play::EmittedTexts(run);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "2") << "a.png and B.PNG, not the link or the folder";
  EXPECT_EQ(texts[1].size(), 1u) << "each name cut to its cell";
  EXPECT_EQ(texts[2], "-1");
  EXPECT_EQ(texts[3], "0");
}

TEST_F(DataFolders, AListingStopsAtItsLastCell) {
  ASSERT_TRUE(ScriptFilesOpen(scene.c_str(), user.c_str()));
  WriteBytes(scene + "/e.png", {1});
  const play::Run run = play::RunAllModes(
      play::Script("emit(listdirString(\"PNG\", \"small\", 3));", "", "", "char small[6];"), nullptr);
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"2"})) << "three files, two cells";
  EXPECT_EQ(run.phases[0].error, "");
}

}  // namespace data_folders
