// Linked-list arrays: a scene script in each executor against the known
// answers (the cached positional walk, dumps by name and by reference, the
// arrays gone at the next start), the file against python's struct, the index
// rule in and out of debug mode, and refused numbers and damaged files that
// change nothing.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "temp_dir.h"
#include "editor/text/editinput.h"   // Required for: SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/runtime.h"      // Required for: FreeAllLinkedListHook, ScriptFilesStartHook
#include "foundation/scriptfiles.h"
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/files.h"
#include "scriptapi/data/linkedlists.h"

namespace data_linkedlists {

Variable Int(int value) {
  Variable v;
  v.type = VAR_INT;
  v.ival = value;
  return v;
}

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }

class DataLinkedLists : public ::testing::Test {
 protected:
  TempDir dir;
  std::string scene, user, saved_scene, saved_user;
  int saved_debug = 0;
  void SetUp() override {
    play::Open();
    saved_scene = str_directory_qel;
    saved_user = parentdir;
    saved_debug = SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG;
    SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 0;
    scene = dir.File("scene");
    user = dir.File("user");
    ASSERT_EQ(mkdir(scene.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", user.c_str());
    ScriptFilesStartHook = ScriptFilesPlayStart;
    ScriptFilesStopHook = ScriptFilesPlayStop;
    ScriptInstallLinkedListHooks();
    FreeAllScriptLinkedLists();
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  void TearDown() override {
    ScriptFilesPlayStop();
    ScriptFilesStartHook = ScriptFilesStopHook = nullptr;
    FreeAllLinkedListHook = nullptr;
    FreeAllScriptLinkedLists();
    SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = saved_debug;
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", saved_scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", saved_user.c_str());
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  // The values of every list as python's struct reads the file.
  std::string Python(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); v=struct.unpack('<%di' % "
        "(len(d)//4), d); print(v[0], len(d)); at=1\nfor a in range(v[0]):\n n=v[at]; at+=1\n for l in range(n):\n"
        "  k=v[at]; at+=1; print(a, l, list(v[at:at+k])); at+=k\" '" + path + "'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char line[256];
      while (fgets(line, sizeof line, p)) out += line;
      pclose(p);
    }
    return out;
  }
};

TEST_F(DataLinkedLists, AScenePlaysItsLists) {
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/linkedlists.qes"), nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> expected = {
      "0", "0", "0", "0", "0", "0", "7", "9", "5", "2", "-1",
      "3", "11", "12", "5", "9", "3", "5", "3", "9", "0",
      "-1", "2", "-1", "9", "0", "0", "0", "0", "0",
      "536", "0", "0", "0", "2", "2", "2", "-1"};
  EXPECT_EQ(play::EmittedTexts(run), expected);
  EXPECT_EQ(run.phases[0].error, "Overbounds (dumpOffsetLinkedListArray in OPEN) 3 of [0..2]");
  EXPECT_EQ(Python(scene + "/lists.bin"), "128 536\n0 0 [1, 2]\n0 1 []\n3 0 []\n");
  for (const std::vector<ScriptLinkedList>& a : LinkedLists) EXPECT_TRUE(a.empty()) << "freed at the stop";
}

TEST_F(DataLinkedLists, TheIndexRuleReportsOnlyInDebugMode) {
  Variable alloc[2] = {Int(2), Int(3)};
  ASSERT_EQ(script_alloc_linked_list_array(alloc), 0);
  Variable len[2] = {Int(2), Int(3)};
  EXPECT_EQ(script_len_linked_list_array(len), 0);
  EXPECT_EQ(Error(), "");
  SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 1;
  EXPECT_EQ(script_len_linked_list_array(len), -1);
  EXPECT_EQ(Error(), "Error indices [3]");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "lengthLinkedListArray");
  SCRIPT_RUNTIME_ERROR = nullptr;
  Variable get[3] = {Int(2), Int(-1), Int(0)};
  EXPECT_EQ(script_get_linked_list_array(get), -1);
  EXPECT_EQ(Error(), "Error indices [-1]");
}

TEST_F(DataLinkedLists, RefusedNumbersChangeNothing) {
  Variable alloc[2] = {Int(7), Int(1)};
  ASSERT_EQ(script_alloc_linked_list_array(alloc), 0);
  Variable add[3] = {Int(7), Int(0), Int(42)};
  ASSERT_EQ(script_add_linked_list_array(add), 0);
  for (int list : {INT_MIN, -1, int(LINKED_LIST_ARRAYS), INT_MAX}) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    Variable a[3] = {Int(list), Int(0), Int(1)};
    EXPECT_EQ(script_add_linked_list_array(a), -1) << list;
    EXPECT_EQ(Error(), "Overbounds (addLinkedListArray in ) " + std::to_string(list) + " of [0..128]") << list;
    SCRIPT_RUNTIME_ERROR = nullptr;
    EXPECT_EQ(script_alloc_linked_list_array(a), -1) << list;
    EXPECT_EQ(script_free_linked_list_array(a), -1) << list;
  }
  for (int len : {INT_MIN, -1, int(LINKED_LIST_MOST) + 1, INT_MAX}) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    Variable a[2] = {Int(7), Int(len)};
    EXPECT_EQ(script_alloc_linked_list_array(a), -1) << len;
    EXPECT_NE(Error(), "") << len;
  }
  ASSERT_EQ(LinkedLists[7].size(), 1u);
  EXPECT_EQ(LinkedLists[7][0].values, (std::vector<int>{42}));
  Variable none[2] = {Int(7), Int(0)};
  SCRIPT_RUNTIME_ERROR = nullptr;
  Variable zero[2] = {Int(9), Int(0)};
  EXPECT_EQ(script_alloc_linked_list_array(zero), 0) << "no lists at all";
  EXPECT_EQ(script_len_linked_list_array(zero), 0);
  EXPECT_EQ(script_len_linked_list_array(none), 1);
}

TEST_F(DataLinkedLists, ADamagedFileChangesNothing) {
  ASSERT_TRUE(ScriptFilesOpen(scene.c_str(), user.c_str()));
  Variable alloc[2] = {Int(7), Int(1)};
  ASSERT_EQ(script_alloc_linked_list_array(alloc), 0);
  Variable add[3] = {Int(7), Int(0), Int(42)};
  ASSERT_EQ(script_add_linked_list_array(add), 0);
  auto file = [](std::initializer_list<int32_t> values) {
    std::vector<unsigned char> b;
    for (int32_t v : values) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
      b.insert(b.end(), p, p + 4);
    }
    return b;
  };
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  const Row rows[] = {
      {"129 arrays", file({129, 0})},
      {"a list count beyond the bytes left", file({1, 1000000, 1})},
      {"a length beyond the bytes left", file({1, 1, 500, 1, 2})},
      {"a negative length", file({1, 1, -2})},
      {"a file cut in its arrays", file({8, 0, 0, 0})},
  };
  for (const Row& r : rows) {
    WriteBytes(scene + "/bad.bin", r.bytes);
    char name[] = "bad.bin";
    Variable open[2];
    open[0].type = VAR_STRING;
    open[0].text = name;
    open[0].literal = 1;
    open[1] = Int(SCRIPT_FILE_READ);
    const int h = script_file_open(open);
    ASSERT_GE(h, 0) << r.what;
    Variable read[1] = {Int(h)};
    EXPECT_EQ(script_file_read_linked_list(read), -1) << r.what;
    Variable close[1] = {Int(h)};
    script_file_close(close);
    ASSERT_EQ(LinkedLists[7].size(), 1u) << r.what;
    EXPECT_EQ(LinkedLists[7][0].values, (std::vector<int>{42})) << r.what;
  }
  Variable empty[1] = {Int(15)};
  SCRIPT_RUNTIME_ERROR = nullptr;
  EXPECT_EQ(script_file_read_linked_list(empty), -1);
  EXPECT_EQ(Error(), "Problem accessing file.");
  SCRIPT_RUNTIME_ERROR = nullptr;
  EXPECT_EQ(script_file_write_linked_list(empty), -1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "fileWriteLinkedLists");
}

}  // namespace data_linkedlists
