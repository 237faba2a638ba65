// Machine-state files: the writers' files against python's struct and zlib
// (tests/fixtures/scriptapi/data/machinestate.py), read back into programs with
// the same, fewer or smaller globals, the except list, damaged files that stop
// the reader with -1, and the clipboard text of the numeric globals. Every
// script runs in the three executors.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "temp_dir.h"
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/runtime.h"      // Required for: ScriptFilesStartHook
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/files.h"
#include "scriptapi/data/machinestate.h"

namespace data_machinestate {

class DataMachineState : public ::testing::Test {
 protected:
  TempDir dir;
  std::string scene, user, saved_scene, saved_user;
  void SetUp() override {
    play::Open();
    saved_scene = str_directory_qel;
    saved_user = parentdir;
    scene = dir.File("scene");
    user = dir.File("user");
    ASSERT_EQ(mkdir(scene.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", user.c_str());
    ScriptFilesStartHook = ScriptFilesPlayStart;
    ScriptFilesStopHook = ScriptFilesPlayStop;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  void TearDown() override {
    ScriptFilesPlayStop();
    ScriptFilesStartHook = ScriptFilesStopHook = nullptr;
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", saved_scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", saved_user.c_str());
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  // OPEN's emitted texts (and its error in *error) in the three executors.
  std::vector<std::string> Play(const std::string& globals, const std::string& open, std::string* error = nullptr) {
    std::string differences;
    const play::Run run = play::RunAllModes(play::Script(open, "", "", globals), nullptr, 1, &differences);
    EXPECT_EQ(differences, "") << open;
    EXPECT_TRUE(run.compiled) << run.messages;
    if (error) *error = run.phases.empty() ? "?" : run.phases[0].error + " in " + run.phases[0].error_fn;
    return play::EmittedTexts(run);
  }
  // The python reader's lines for a file of the scene folder.
  std::vector<std::string> Python(const char* form, const std::string& name) {
    const std::string command = "/usr/bin/python3 " + std::string(VELMORA_FIXTURES) +
                                "/scriptapi/data/machinestate.py " + form + " '" + scene + "/" + name + "' 2>&1";
    std::vector<std::string> lines;
    if (FILE* p = popen(command.c_str(), "r")) {
      char line[1024];
      while (fgets(line, sizeof line, p)) lines.push_back(std::string(line, strcspn(line, "\n")));
      pclose(p);
    }
    return lines;
  }
  void Put(const std::string& name, const std::vector<unsigned char>& bytes) { WriteBytes(scene + "/" + name, bytes); }
};

using Bytes = std::vector<unsigned char>;

void Int(Bytes* b, int32_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&n);
  b->insert(b->end(), p, p + 4);
}

void Name(Bytes* b, const char* name) {
  Bytes field(MACHINE_STATE_NAME, 0);
  memcpy(field.data(), name, strlen(name));
  b->insert(b->end(), field.begin(), field.end());
}

TEST_F(DataMachineState, APlainFileHoldsEveryGlobalAsTheFormatSays) {
  const std::string globals = "int a;\nfloat b;\nint c[3];";
  EXPECT_EQ(Play(globals, "a = 7;\nb = 2.5;\nc[0] = 1;\nc[1] = 2;\nc[2] = 3;\n"
                          "emit(fileWriteMachineState(fileOpen(\"ms.bin\", WRITE)));\nfileClose(0);"),
            (std::vector<std::string>{"432"}));
  EXPECT_EQ(ReadBytes(scene + "/ms.bin").size(), 432u);
  EXPECT_EQ(Python("plain", "ms.bin"), (std::vector<std::string>{"N 3", "a 1 4 7", "b 2 4 2.5",
                                                                 "c 4 12 010000000200000003000000", "left 0"}));
  EXPECT_EQ(Play(globals, "emit(fileReadMachineState(fileOpen(\"ms.bin\", READ)));\nfileClose(0);\n"
                          "emit(a);\nemitf(b);\nemit(c[0] + 10 * c[1] + 100 * c[2]);"),
            (std::vector<std::string>{"0", "7", "~2.5", "321"}));
}

TEST_F(DataMachineState, ReadersRestoreWhatFitsAndReportTheRest) {
  EXPECT_EQ(Play("int c[5];", "c[0] = 1;\nc[1] = 2;\nc[2] = 3;\nc[3] = 4;\nc[4] = 5;\n"
                              "emit(fileWriteMachineState(fileOpen(\"ms5.bin\", WRITE)));\nfileClose(0);"),
            (std::vector<std::string>{"160"}));
  EXPECT_EQ(Play("int c[3];\nint d;", "d = 9;\nemit(fileReadMachineState(fileOpen(\"ms5.bin\", READ)));\n"
                                      "fileClose(0);\nemit(c[0] + 10 * c[1] + 100 * c[2]);\nemit(d);"),
            (std::vector<std::string>{"-1", "321", "9"}));
  EXPECT_EQ(Play("int a;\nint gone;\nint b;",
                 "a = 1;\ngone = 2;\nb = 3;\n"
                 "emit(fileWriteMachineState(fileOpen(\"ms3.bin\", WRITE)));\nfileClose(0);"),
            (std::vector<std::string>{"424"}));
  EXPECT_EQ(Play("int a;\nint b;", "emit(fileReadMachineState(fileOpen(\"ms3.bin\", READ)));\nfileClose(0);\n"
                                   "emit(a);\nemit(b);"),
            (std::vector<std::string>{"666", "1", "3"}));
}

TEST_F(DataMachineState, AZlibFileRestoresAShortStringExactly) {
  Put("ab.txt", {'a', 'b', '\n'});
  EXPECT_EQ(Play("char s[4];", "fileGetS(fileOpen(\"ab.txt\", READ), \"s\");\nfileClose(0);\n"
                               "emit(fileWriteMachineStateZlib(fileOpen(\"z.bin\", WRITE)));\nfileClose(1);"),
            (std::vector<std::string>{"144"}));
  EXPECT_EQ(Python("zlib", "z.bin"), (std::vector<std::string>{"N 1", "s 3 4 61620000", "left 0"}));
  EXPECT_EQ(Play("char s[4];", "emit(fileReadMachineStateZlib(fileOpen(\"z.bin\", READ)));\nfileClose(0);\nemits(s);"),
            (std::vector<std::string>{"0", "ab"}));
  // A longer text through zlib, against python's reading of the same file.
  Put("long.txt", Bytes(200, 'q'));
  EXPECT_EQ(Play("int n;\nchar t[300];\nfloat w;",
                 "n = -5;\nw = 0.5;\nfileGetS(fileOpen(\"long.txt\", READ), \"t\");\nfileClose(0);\n"
                 "emit(fileWriteMachineStateZlib(fileOpen(\"z2.bin\", WRITE)));\nfileClose(1);"),
            (std::vector<std::string>{std::to_string(4 + 140 + 128 + 8 + 300 + 140)}));
  const std::vector<std::string> lines = Python("zlib", "z2.bin");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "n 1 4 -5");
  EXPECT_EQ(lines[2].substr(0, 10), "t 3 300 71");
  EXPECT_EQ(lines[3], "w 2 4 0.5");
  EXPECT_EQ(Play("int n;\nchar t[300];\nfloat w;",
                 "emit(fileReadMachineStateZlib(fileOpen(\"z2.bin\", READ)));\nfileClose(0);\nemit(n);\nemitf(w);\n"
                 "emits(t);"),
            (std::vector<std::string>{"0", "-5", "~0.5", std::string(200, 'q')}));
}

TEST_F(DataMachineState, TheExceptFormsLeaveTheListedGlobals) {
  Bytes list(64, 0);
  list[0] = 'a';
  list[32] = 'c';
  Put("list.bin", list);
  const std::string globals = "int a;\nint b;\nint c;\nchar list[64];";
  EXPECT_EQ(Play(globals, "a = 1;\nb = 2;\nc = 3;\nblockRead(fileOpen(\"list.bin\", READ), \"list\", 64);\n"
                          "fileClose(0);\n"
                          "emit(fileWriteMachineStateExcept(fileOpen(\"ex.bin\", WRITE), list, 32, 2));\n"
                          "fileClose(1);"),
            (std::vector<std::string>{"608"}));
  const std::vector<std::string> lines = Python("plain", "ex.bin");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "a -1");
  EXPECT_EQ(lines[2], "b 1 4 2");
  EXPECT_EQ(lines[3], "c -1");
  EXPECT_EQ(Play(globals, "a = 9;\nb = 9;\nc = 9;\nemit(fileReadMachineState(fileOpen(\"ex.bin\", READ)));\n"
                          "fileClose(0);\nemit(a);\nemit(b);\nemit(c);"),
            (std::vector<std::string>{"0", "9", "2", "9"}));
  // The except reader skips a listed record that the file holds.
  EXPECT_EQ(Play(globals, "emit(fileWriteMachineState(fileOpen(\"all.bin\", WRITE)));\nfileClose(0);\n"),
            (std::vector<std::string>{std::to_string(4 + 3 * 140 + 128 + 8 + 64)}));
  EXPECT_EQ(Play(globals, "a = 9;\nb = 5;\nc = 9;\nblockRead(fileOpen(\"list.bin\", READ), \"list\", 64);\n"
                          "fileClose(0);\nemit(fileReadMachineStateExcept(fileOpen(\"all.bin\", READ), list, 32, 2));\n"
                          "fileClose(1);\nemit(a);\nemit(b);\nemit(c);"),
            (std::vector<std::string>{"0", "9", "0", "9"}));
  std::string error;
  EXPECT_EQ(Play(globals, "emit(fileWriteMachineStateExcept(fileOpen(\"x.bin\", WRITE), list, 32, 3));", &error),
            (std::vector<std::string>{"-1"}));
  EXPECT_EQ(error, "Overbounds (fileWriteMachineStateExcept in OPEN) 96 of [0..64] in fileWriteMachineStateExcept");
  EXPECT_EQ(exceptionstr("ab", "ab\0\0cd\0\0", 4, 2), 1);
  EXPECT_EQ(exceptionstr("cd", "ab\0\0cd\0\0", 4, 2), 1);
  EXPECT_EQ(exceptionstr("c", "ab\0\0cd\0\0", 4, 2), 0);
  EXPECT_EQ(exceptionstr("ab", "ab", 4, 0), 0);
}

TEST_F(DataMachineState, DamagedFilesStopTheReaderWithMinusOne) {
  const std::string globals = "int a;\nint b;\nchar s[8];";
  Bytes good;
  Name(&good, "a");
  Int(&good, 1);
  Int(&good, 4);
  Int(&good, 41);
  struct Row {
    const char* what;
    Bytes bytes;
    bool zlib;
    std::vector<std::string> want;  // result, a, b, s
  };
  std::vector<Row> rows;
  {
    Bytes b;
    Int(&b, 0x7fffffff);
    b.insert(b.end(), good.begin(), good.end());
    rows.push_back({"a count beyond the file", b, false, {"-1", "41", "7", "seven"}});
  }
  {
    Bytes b;
    Int(&b, 2);
    b.insert(b.end(), good.begin(), good.end());
    Name(&b, "s");
    Int(&b, 3);
    Int(&b, 100000);
    b.insert(b.end(), 10, 'x');
    rows.push_back({"a size beyond the bytes left", b, false, {"-1", "41", "7", "seven"}});
  }
  {
    Bytes b;
    Int(&b, 2);
    b.insert(b.end(), good.begin(), good.end());
    b.insert(b.end(), 60, 0);
    rows.push_back({"a record cut in its name", b, false, {"-1", "41", "7", "seven"}});
  }
  {
    Bytes b;
    Int(&b, 3);
    Name(&b, "s");
    Int(&b, 3);
    Int(&b, 8);
    uLongf packed = compressBound(3);
    Bytes z(packed);
    compress2(z.data(), &packed, reinterpret_cast<const Bytef*>("abc"), 3, 1);
    Int(&b, int32_t(packed));
    b.insert(b.end(), z.begin(), z.begin() + long(packed));
    Name(&b, "b");
    Int(&b, 1);
    Int(&b, 4);
    Int(&b, 22);
    b.insert(b.end(), good.begin(), good.end());
    rows.push_back({"a zlib record shorter than its size, then two good ones", b, true, {"-1", "41", "22", "seven"}});
  }
  {
    Bytes b;
    Int(&b, 1);
    Name(&b, "s");
    Int(&b, 3);
    Int(&b, 8);
    Int(&b, 100000);
    b.insert(b.end(), 10, 'x');
    rows.push_back({"a packed length beyond the bytes left", b, true, {"-1", "0", "7", "seven"}});
  }
  {
    Bytes b;
    Int(&b, 1);
    Name(&b, "s");
    Int(&b, 3);
    Int(&b, 3);
    b.insert(b.end(), {'x', 'y', 'z'});
    rows.push_back({"a string without its zero", b, false, {"-1", "0", "7", "xy"}});
  }
  Put("seven.txt", {'s', 'e', 'v', 'e', 'n', '\n'});
  for (const Row& r : rows) {
    Put("bad.bin", r.bytes);
    const std::string read = r.zlib ? "fileReadMachineStateZlib" : "fileReadMachineState";
    EXPECT_EQ(Play(globals, "b = 7;\nfileGetS(fileOpen(\"seven.txt\", READ), \"s\");\nfileClose(0);\nemit(" +
                                read + "(fileOpen(\"bad.bin\", READ)));\nfileClose(1);\nemit(a);\nemit(b);\nemits(s);"),
              r.want)
        << r.what;
  }
}

TEST_F(DataMachineState, AScenePlaysItsMachineStates) {
  Put("list.txt", {'a', '\n'});
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/machinestate.qes"), nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"584", "584", "576", "0", "7", "~2.5", "2", "0", "7",
                                                                "2", "0", "5", "0", "5", "0", "0"}));
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
  const std::vector<std::string> zlib = Python("zlib", "zlib.bin");
  ASSERT_EQ(zlib.size(), 6u);
  EXPECT_EQ(zlib[3], "c 4 12 010000000200000003000000");
  EXPECT_EQ(zlib[4].substr(0, 13), "list 3 16 610");
  EXPECT_EQ(Python("plain", "except.bin")[1], "a -1");
}

TEST_F(DataMachineState, AnEmptySlotIsRefused) {
  const char* names[] = {"fileWriteMachineState", "fileReadMachineState", "fileWriteMachineStateZlib",
                         "fileReadMachineStateZlib"};
  for (const char* name : names) {
    std::string error;
    EXPECT_EQ(Play("int a;", "emit(" + std::string(name) + "(3));", &error), (std::vector<std::string>{"-1"}));
    EXPECT_EQ(error, std::string("Problem accessing file. in ") + name);
  }
  std::string error;
  EXPECT_EQ(Play("char l[8];", "emit(fileReadMachineStateExcept(-1, l, 4, 2));", &error),
            (std::vector<std::string>{"-1"}));
  EXPECT_EQ(error, "Problem accessing file. in fileReadMachineStateExcept");
  EXPECT_EQ(Play("int a;", "emit(logScript(1));\nemit(logMachineState());"), (std::vector<std::string>{"0", "0"}));
}

TEST_F(DataMachineState, TheLogHoldsWholeLinesOfTheNumericGlobals) {
  Variable globals[3];
  char a[] = "a", b[] = "b", s[] = "s";
  globals[0].type = VAR_INT;
  globals[0].name = a;
  globals[0].ival = -3;
  globals[1].type = VAR_STRING;
  globals[1].name = s;
  globals[2].type = VAR_FLOAT;
  globals[2].name = b;
  globals[2].fval = 0.5f;
  Fonction f;
  f.globals = globals;
  f.nglobals = 3;
  char out[64];
  const int n = MachineStateLog(&f, out, sizeof out);
  EXPECT_EQ(n, int(strlen(out)));
  EXPECT_STREQ(out, "\ta=-3;\r\n\tb=0.5000000000;\r\n");
  EXPECT_EQ(MachineStateLog(&f, out, 20), 8) << "only whole lines";
  EXPECT_STREQ(out, "\ta=-3;\r\n");
  f.globals = nullptr;
  f.nglobals = 0;
  for (Variable& v : globals) v.name = nullptr;
}

}  // namespace data_machinestate
