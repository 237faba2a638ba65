// The file table and the file built-ins: handles that stay bound to their
// records, the lowest free slot reused once nfs passed the table, refusals of
// empty slots and of stored images written to, the text readers' line rules and
// cuts, the include loader's dollar signs, and a scene script in each executor
// reading and writing files of its scene folder and its games folder.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "temp_dir.h"
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/runtime.h"      // Required for: ScriptFilesStartHook, ScriptFilesStopHook
#include "foundation/scriptfiles.h"
#include "scene/qel.h"               // Required for: Scene, ActualScene
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "textbuffer.h"
#include "scriptapi/data/files.h"

namespace data_files {

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
std::string ErrorFn() { return SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : ""; }

void ClearError() {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

Variable Int(int value) {
  Variable v;
  v.type = VAR_INT;
  v.ival = value;
  return v;
}

// A literal text record.
inline Variable Text(const char* text) { return data_test::LiteralText(text); }

class DataFiles : public ::testing::Test {
 protected:
  TempDir dir;
  std::string scene, user, saved_scene, saved_user;
  void SetUp() override {
    play::Open();  // it sets the runs' user data folder once
    saved_scene = str_directory_qel;
    saved_user = parentdir;
    scene = dir.File("scene");
    user = dir.File("user");
    ASSERT_EQ(mkdir(scene.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((scene + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", user.c_str());
    const char* names[] = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
    for (int k = 0; k < 5; ++k) WriteBytes(scene + "/" + names[k], std::vector<unsigned char>(size_t(k + 1), 'q'));
    Put("data.txt", "disk copy at the top");
    Put("sub/data.txt", "disk copy");
    Put("lines.txt", "a\r\n\r\nb");
    Put("sub/xy.txt", "xy");
    Put("words.txt", "one two\tthree\n");
    Put("names.txt", "maps.old/model\nmodel.3d\na/b/c.txt\n");
    ScriptFilesStartHook = ScriptFilesPlayStart;
    ScriptFilesStopHook = ScriptFilesPlayStop;
    ActualScene = &Scene;
    Scene.DeleteAllInsideFiles();
    ClearError();
    ASSERT_TRUE(ScriptFilesOpen(scene.c_str(), user.c_str()));
  }
  void TearDown() override {
    ScriptFilesPlayStop();
    ScriptFilesStartHook = ScriptFilesStopHook = nullptr;
    Scene.DeleteAllInsideFiles();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", saved_scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", saved_user.c_str());
    ClearError();
  }
  void Put(const std::string& name, const std::string& text) {
    WriteBytes(scene + "/" + name, std::vector<unsigned char>(text.begin(), text.end()));
  }
  static std::string Real(const std::string& path) {
    char real[4096];
    return realpath(path.c_str(), real) ? real : "";
  }
  int Open(const char* name, int rw = SCRIPT_FILE_READ) {
    Variable args[2] = {Text(name), Int(rw)};
    return script_file_open(args);
  }
  int Size(int h) {
    Variable args[1] = {Int(h)};
    return script_file_size(args);
  }
  int Close(int h) {
    Variable args[1] = {Int(h)};
    return script_file_close(args);
  }
};

TEST_F(DataFiles, HandlesStayBoundToTheirRecords) {
  // Five opened, the last closed: the next open still gets 5.
  for (int k = 0; k < 5; ++k) ASSERT_EQ(Open(std::string(1, char('a' + k)).append(".txt").c_str()), k);
  EXPECT_EQ(Close(4), 0);
  EXPECT_EQ(Open("e.txt"), 5);
  // A, B, C and A closed: B's handle reads B (the records are not shifted).
  EXPECT_EQ(Close(0), 0);
  EXPECT_EQ(Size(1), 2);
  EXPECT_EQ(Size(2), 3);
  EXPECT_EQ(Size(5), 5);
  // Past the sixteenth handle the lowest free slots are reused; all 16 in use refuse.
  for (int k = 6; k < SCRIPT_FILE_SLOTS; ++k) ASSERT_EQ(Open("a.txt"), k);
  EXPECT_EQ(nfs, SCRIPT_FILE_SLOTS);
  EXPECT_EQ(Open("d.txt"), 0);
  EXPECT_EQ(Open("d.txt"), 4);
  EXPECT_EQ(Size(4), 4);
  ClearError();
  EXPECT_EQ(Open("b.txt"), -1);
  EXPECT_EQ(Error(), "Problem accessing file.");
  EXPECT_EQ(ErrorFn(), "fileOpen");
  ClearError();
  EXPECT_EQ(Close(7), 0);
  EXPECT_EQ(Open("c.txt"), 7);
  EXPECT_EQ(Size(7), 3);
  ScriptFilesPlayStop();
  EXPECT_EQ(nfs, 0);
  for (WARPFILE* f : fs) EXPECT_EQ(f, nullptr);
}

TEST_F(DataFiles, EveryTabKeepsItsWholeTable) {
  long long first[1] = {0}, second[1] = {0};
  for (int k = 0; k < 10; ++k) ASSERT_EQ(Open("a.txt"), k);
  ASSERT_EQ(Open("e.txt"), 10);
  SaveScriptFilesTab(first);
  LoadScriptFilesTab(second, 0);  // a fresh tab: no files
  EXPECT_EQ(nfs, 0);
  for (WARPFILE* f : fs) EXPECT_EQ(f, nullptr);
  EXPECT_EQ(Open("b.txt"), 0);
  SaveScriptFilesTab(second);
  LoadScriptFilesTab(first, 1);
  EXPECT_EQ(nfs, 11);
  EXPECT_EQ(Size(10), 5) << "a handle above the eighth comes back with its tab";
  EXPECT_EQ(Size(0), 1);
  LoadScriptFilesTab(second, 1);
  EXPECT_EQ(nfs, 1);
  EXPECT_EQ(Size(0), 2);
  ReleaseScriptFilesTab(first);
  ReleaseScriptFilesTab(second);
  EXPECT_EQ(nfs, 0) << "the current tab released";
}

TEST_F(DataFiles, EmptySlotsAndStoredImagesRefuseTheSameWay) {
  ASSERT_EQ(Scene.SavingInsideFile("data.txt", "stored copy", 11), 1);
  const int stored = Open("data.txt");
  ASSERT_EQ(stored, 0);
  EXPECT_EQ(Size(stored), 11);
  struct Row {
    const char* name;
    int (*call)(Variable*);
    int handle;
  };
  const Row rows[] = {
      {"fileClose", script_file_close, 3},        {"fileSize", script_file_size, -1},
      {"fileSeek", script_file_seek, 16},         {"fileGetS", script_file_gets, INT_MIN},
      {"fileScan", script_file_scan, INT_MAX},    {"filePutS", script_file_puts, 5},
      {"fileRead", script_file_read, 15},         {"fileWrite", script_file_write, 1},
      {"blockRead", script_file_block_read, 2},   {"blockWrite", script_file_block_write, 9},
      {"filePutS", script_file_puts, stored},     {"fileWrite", script_file_write, stored},
      {"blockWrite", script_file_block_write, stored},
  };
  for (const Row& r : rows) {
    ClearError();
    Variable args[3] = {Int(r.handle), Text("v"), Int(1)};
    EXPECT_EQ(r.call(args), -1) << r.name << " " << r.handle;
    EXPECT_EQ(Error(), "Problem accessing file.") << r.name << " " << r.handle;
    EXPECT_EQ(ErrorFn(), r.name) << r.handle;
  }
  ClearError();
  Variable seek[2] = {Int(stored), Int(-1)};
  EXPECT_EQ(script_file_seek(seek), -1) << "a negative seek";
  EXPECT_NE(Error(), "");
  EXPECT_EQ(WARPftell(fs[stored]), 0) << "nothing moved";
  // Reads past the end of a stored image copy what remains.
  ASSERT_EQ(WARPfseek(fs[stored], 8), 0);
  char bytes[8] = {};
  EXPECT_EQ(WARPfread(bytes, 2, 3, fs[stored]), 3);
  EXPECT_STREQ(bytes, "opy");
  EXPECT_EQ(WARPfread(bytes, 1, 4, fs[stored]), 0);
  ASSERT_EQ(WARPfseek(fs[stored], 40), 0);
  EXPECT_EQ(WARPfread(bytes, 1, 4, fs[stored]), 0);
  EXPECT_EQ(WARPfeof(fs[stored]), 1);
}

TEST_F(DataFiles, ReadersFollowTheLineRulesAndCutLongTexts) {
  struct Row {
    const char* what;
    std::string bytes;
    bool stored, words;
    std::vector<std::string> texts;
  };
  const std::string longLine = std::string(600, 'x');
  const std::vector<Row> rows = {
      {"line breaks in a run", "a\r\n\r\nb", false, false, {"a", "b", ""}},
      {"the same stored", "a\r\n\r\nb", true, false, {"a", "", ""}},
      {"a stored file without a break", "xy", true, false, {"x", ""}},
      {"the same on disk", "xy", false, false, {"xy", ""}},
      {"words", " one two\tthree\n", false, true, {"", "one", "two", "three", ""}},
      {"a long line cut, the rest skipped", longLine + "\ny", false, false, {std::string(511, 'x'), "y"}},
      {"a long stored line", longLine + "\nyz", true, false, {std::string(511, 'x'), "y"}},
  };
  for (const Row& r : rows) {
    Scene.DeleteAllInsideFiles();
    if (r.stored)
      ASSERT_EQ(Scene.SavingInsideFile("row.txt", r.bytes.data(), int(r.bytes.size())), 1);
    else
      Put("row.txt", r.bytes);
    const int h = Open("row.txt");
    ASSERT_GE(h, 0) << r.what;
    for (const std::string& want : r.texts) {
      char* got = r.words ? readstrlnspace(fs[h]) : readstrln(fs[h]);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got, want) << r.what;
      free(got);
    }
    Close(h);
  }
  // Zero-terminated texts: cut at 65,535, the rest skipped to the zero.
  std::string z = "ab";
  z += '\0';
  z += std::string(70000, 'z');
  z += '\0';
  z += "c";
  Put("z.bin", z);
  const int h = Open("z.bin");
  ASSERT_GE(h, 0);
  char* a = readstrz(fs[h]);
  char* b = readstrz(fs[h]);
  char* c = readstrz(fs[h]);
  EXPECT_STREQ(a, "ab");
  EXPECT_EQ(strlen(b), 65535u);
  EXPECT_STREQ(c, "c");
  free(a);
  free(b);
  free(c);
}

// A read that finds no byte ends the text: a stream opened for writing gives
// empty lines and words (its reads fail without reaching an end of file).
TEST_F(DataFiles, AFileOpenedForWritingReadsEmptyTexts) {
  const int h = Open("out.txt", SCRIPT_FILE_WRITE);
  ASSERT_GE(h, 0);
  ASSERT_NE(fs[h]->file, nullptr);
  for (bool words : {false, true}) {
    char* got = words ? readstrlnspace(fs[h]) : readstrln(fs[h]);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, "") << (words ? "word" : "line");
    free(got);
  }
  EXPECT_EQ(Close(h), 0);
}

TEST_F(DataFiles, IncludesTurnDollarsIntoQuotesOutsideQuotes) {
  struct Row {
    const char* text;
    const char* want;
  };
  const Row rows[] = {
      {"$hello$", "\"hello\""},
      {"x = '$' + \"$\";", "x = '$' + \"$\";"},
      {"'it\\'s $' $a$", "'it\\'s $' \"a\""},
      {"\"q\\\"$\" $b$", "\"q\\\"$\" \"b\""},
      {"", ""},
  };
  for (const Row& r : rows) {
    Put("inc.txt", r.text);
    int length = -1;
    char* got = ScriptIncludeLoader("inc.txt", &length);
    ASSERT_NE(got, nullptr) << r.text;
    EXPECT_EQ(std::string(got), std::string("\r\n") + r.want) << r.text;
    EXPECT_EQ(length, int(strlen(r.want)) + 2);
    free(got);
  }
  ASSERT_EQ(Scene.SavingInsideFile("inc.txt", "$stored$", 8), 1);
  char* stored = ScriptIncludeLoader("inc.txt", nullptr);
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored, "\r\n\"stored\"") << "the stored file first";
  free(stored);
  EXPECT_EQ(ScriptIncludeLoader("../inc.txt", nullptr), nullptr);
  EXPECT_EQ(ScriptIncludeLoader("none.txt", nullptr), nullptr);
  symlink((scene + "/sub/xy.txt").c_str(), (scene + "/link.txt").c_str());
  EXPECT_EQ(ScriptIncludeLoader("link.txt", nullptr), nullptr);
}

TEST_F(DataFiles, NamesOutsideTheScriptFoldersAreMissingFiles) {
  for (const char* name : {"/etc/passwd", "../scene/a.txt", "sub/../a.txt", "sub\\..\\a.txt"}) {
    ClearError();
    Variable args[2] = {Text(name), Int(SCRIPT_FILE_READ)};
    EXPECT_EQ(script_file_open_path(args), -1) << name;
    EXPECT_EQ(ErrorFn(), "fileOpenPath") << name;
    EXPECT_NE(Error().find("does not exist."), std::string::npos) << name;
    Variable exists[1] = {Text(name)};
    EXPECT_EQ(script_file_exist_full(exists), -1) << name;
    EXPECT_EQ(script_file_exist(exists), -1) << name;
    Variable write[2] = {Text(name), Int(SCRIPT_FILE_WRITE)};
    EXPECT_EQ(script_file_open(write), -1) << name;
  }
  ClearError();
  const std::string absolute = Real(scene) + "/a.txt";
  Variable args[1] = {Text(absolute.c_str())};
  EXPECT_EQ(script_file_exist_full(args), 1) << "an absolute name under the scene folder's text";
  Variable temp[1] = {Text("../x")};
  EXPECT_EQ(script_file_temp(temp), 0);
  Variable open[2] = {Text("save.dat"), Int(SCRIPT_FILE_WRITE)};
  EXPECT_GE(script_file_open_temp(open), 0) << "a refused game folder leaves none set";
  EXPECT_EQ(ReadBytes(user + "/games/save.dat").size(), 0u);
  EXPECT_TRUE(access((user + "/games/save.dat").c_str(), F_OK) == 0);
  Variable bad[2] = {Text("a.txt"), Int(3)};
  EXPECT_EQ(script_file_open(bad), -1) << "neither READ nor WRITE";
  EXPECT_EQ(Error(), "");
}

TEST_F(DataFiles, AScenePlaysItsFiles) {
  ScriptFilesClose();
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::FixtureScript("scriptapi/data/files.qes"),
      [] {
        Scene.SavingInsideFile("data.txt", "stored copy\n", 12);
        Scene.SavingInsideFile("xy.txt", "xy", 2);
      },
      1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  const std::string games = Real(user) + "/games";
  const std::vector<std::string> expected = {
      "0", "0", "1", "2", "3", "5", "1", "4", "5",
      "stored copy", "disk copy", "a", "b", "", "b", "x", "xy", "one", "two", "three",
      "0", "5", "5", "12", "-1",
      "24", "7", "~2.5", "299", "abc", "abree",
      "maps.old/model.obj", "model.3d", "c.txt", "5", "0", Real(user), games + "/temporary/x.tmp", "-1", "disk copy",
      // LOOP, CLOSE
      "1", "-1"};
  const std::vector<std::string> got = play::EmittedTexts(run);
  EXPECT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size() && k < expected.size(); ++k) EXPECT_EQ(got[k], expected[k]) << k;
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Error file \"" + Real(scene) + "/none.txt\"does not exist.");
  EXPECT_EQ(ReadBytes(scene + "/out.txt"), (std::vector<unsigned char>{'a', 'b', 'c', 13, 10}));
  EXPECT_EQ(ReadBytes(games + "/game/save.dat"), (std::vector<unsigned char>{'a', 'b', 'c', 13, 10}));
  EXPECT_EQ(access((games + "/gamesave.dat").c_str(), F_OK), 0) << "the game folder's text without a slash";
  EXPECT_EQ(nfs, 0) << "the play's stop emptied the table";
  for (WARPFILE* f : fs) EXPECT_EQ(f, nullptr);
}

TEST_F(DataFiles, AScriptGivesAnEmptySlotTheFilesRefusal) {
  ScriptFilesClose();
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::Script("t = fileOpen(\"a.txt\", READ);\nemit(t);\nemit(fileClose(t));\nemit(fileSeek(t, 0));",
                   "emit(fileOpenPath(\"/etc/passwd\", READ));", "", "int t;"),
      nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "0", "-1", "-1"}));
  EXPECT_EQ(run.phases[0].error, "Problem accessing file.");
  EXPECT_EQ(run.phases[0].error_fn, "fileSeek");
  EXPECT_EQ(run.phases[1].error, "Error file \"/etc/passwd\"does not exist.");
  EXPECT_EQ(run.phases[1].error_fn, "fileOpenPath");
}

}  // namespace data_files
