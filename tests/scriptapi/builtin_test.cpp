// The base every built-in family stands on: argument records refused when a
// vector, matrix or text cannot be read or written, texts written within
// their capacity, the script's column order of matrices, variables by name
// and type, objects appended to a full table and released with their drops,
// the files of scripts under one root, and the play compile mode.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/regularfile.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "script/expression.h"
#include "script/playmode.h"
#include "scriptapi/builtin.h"
#include "scriptapi/sceneobjects.h"
#include "scriptapi/scriptfiles.h"
#include "temp_dir.h"

namespace {

class Base : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  static std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
};

TEST_F(Base, StructureRecordsWithoutDataShortOrLiteralAreRefused) {
  float data[16] = {};
  struct Case {
    const char* what;
    float* fdata;
    int size;
    int literal;
    int bytes;
    bool read;
  } cases[] = {
      {"vector", data, 12, 0, SCRIPT_VECTOR_BYTES, true},
      {"detached vector", nullptr, 12, 0, SCRIPT_VECTOR_BYTES, false},
      {"short vector", data, 8, 0, SCRIPT_VECTOR_BYTES, false},
      {"matrix", data, 64, 0, SCRIPT_MATRIX_BYTES, true},
      {"vector as a matrix", data, 12, 0, SCRIPT_MATRIX_BYTES, false},
      {"pixel", data, 8, 0, SCRIPT_PIXEL_BYTES, true},
      {"short pixel", data, 4, 0, SCRIPT_PIXEL_BYTES, false},
      {"literal", data, 64, 1, SCRIPT_VECTOR_BYTES, false},
  };
  for (const Case& c : cases) {
    Clear();
    Variable args[1];
    args[0].fdata = c.fdata;
    args[0].size = c.size;
    args[0].literal = uint8_t(c.literal);
    args[0].owns = 0;
    float* got = ArgData(args, 0, c.bytes, "getWorldXYZ");
    EXPECT_EQ(got != nullptr, c.read) << c.what;
    EXPECT_EQ(Error(), c.read ? "" : "Pointer is invalid.") << c.what;
    if (!c.read) {
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "getWorldXYZ") << c.what;
    }
  }
}

TEST_F(Base, TextsAreWrittenWithinTheirCapacityAndNeverIntoALiteral) {
  char small[4] = "xyz";
  char literal[] = "KEEP";
  Variable args[3];
  args[0].text = small;
  args[0].size = 4;
  args[1].text = literal;
  args[1].size = 5;
  args[1].literal = 1;
  for (Variable& a : args) a.owns = 0;
  EXPECT_TRUE(ArgWriteText(args, 0, "CONDITION", "getStringsActionCondition"));
  EXPECT_STREQ(small, "CON");
  EXPECT_FALSE(ArgWriteText(args, 1, "OPEN", "getStringsActionCondition"));
  EXPECT_STREQ(literal, "KEEP");
  EXPECT_EQ(Error(), "Pointer is invalid.");
  Clear();
  EXPECT_FALSE(ArgWriteText(args, 2, "OPEN", "getStringsActionCondition"));  // no text at all
  EXPECT_EQ(Error(), "Pointer is invalid.");
  EXPECT_STREQ(ArgText(args, 2), "");
}

TEST_F(Base, ScriptMatricesAreTheTransposeOfCMatrix) {
  CMatrix m;
  for (int k = 0; k < 16; k++) m.m[k] = float(k);
  float script[16];
  ScriptMatrixFromCMatrix(script, m);
  // a41, a42, a43 (script elements 3, 7, 11) are the translation.
  const float want[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  for (int k = 0; k < 16; k++) EXPECT_EQ(script[k], want[k]) << k;
  CMatrix back;
  CMatrixFromScriptMatrix(&back, script);
  for (int k = 0; k < 16; k++) EXPECT_EQ(back.m[k], m.m[k]) << k;
}

TEST_F(Base, VariablesAreFoundByNameAndType) {
  Fonction f;
  Variable vars[3];
  char a[] = "keys", b[] = "name", c[] = "grid";
  int32_t ints[6] = {};
  vars[0].name = a;
  vars[0].type = VAR_FLOAT_ARRAY;
  vars[0].fdata = reinterpret_cast<float*>(ints);
  vars[0].size = 6;
  vars[1].name = b;
  vars[1].type = VAR_STRING;
  vars[2].name = c;
  vars[2].type = VAR_INT_ARRAY;
  vars[2].idata = ints;
  vars[2].size = 2;
  vars[2].dim2 = 3;
  for (Variable& v : vars) v.owns = 0;
  f.vars = vars;
  f.nvars = 3;
  EXPECT_EQ(ScriptVariableByName(&f, "keys", VAR_FLOAT_ARRAY), &vars[0]);
  EXPECT_EQ(ScriptVariableByName(&f, "keys", VAR_INT_ARRAY), nullptr);
  EXPECT_EQ(ScriptVariableByName(&f, "name", VAR_STRING), &vars[1]);
  EXPECT_EQ(ScriptVariableByName(&f, "none", VAR_STRING), nullptr);
  EXPECT_EQ(ScriptVariableElements(&vars[0]), 6);
  EXPECT_EQ(ScriptVariableElements(&vars[2]), 6);  // size x dim2
  EXPECT_EQ(ScriptVariableElements(&vars[1]), 0);
  f.vars = nullptr;
  f.nvars = 0;
  for (Variable& v : vars) v.name = nullptr;
}

std::vector<std::string> dropped;
void RecordDrop(const QEL*, int table, int index, const CObject3D*) {
  dropped.push_back(std::to_string(table) + ":" + std::to_string(index));
}

TEST_F(Base, AFullTableRefusesTheObjectAndReleaseCallsTheDrops) {
  QEL* scene = new QEL;
  scene->nbWorld = 0;
  scene->nbAdded = SCENE_OBJECTS;
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  o->Modified = 0;
  EXPECT_EQ(ScriptAppendObject(scene, SCRIPT_ADDED_TABLE, o, "uploadAddedToScene"), -1);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(scene->nbAdded, SCENE_OBJECTS);
  EXPECT_EQ(o->Modified, 0);
  Clear();
  EXPECT_EQ(ScriptAppendObject(scene, SCRIPT_WORLD_TABLE, o, "downloadWorldToScene"), 0);
  EXPECT_EQ(scene->nbWorld, 1);
  EXPECT_EQ(scene->World[0], o);
  EXPECT_EQ(o->Modified, 1);
  EXPECT_EQ(Error(), "");
  EXPECT_TRUE(ScriptAddObjectDrop(RecordDrop));
  EXPECT_FALSE(ScriptAddObjectDrop(RecordDrop));
  EXPECT_FALSE(ScriptAddObjectDrop(nullptr));
  dropped.clear();
  ScriptReleaseObject(scene, SCRIPT_WORLD_TABLE, 0, o);
  scene->World[0] = nullptr;
  scene->nbWorld = 0;
  scene->nbAdded = 0;
  EXPECT_EQ(dropped, std::vector<std::string>{"0:0"});
  delete scene;
}

class ScriptFiles : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
    mkdir((dir.path + "/maps").c_str(), 0700);
    Write(dir.path + "/maps/level.txt", "level");
    Write(dir.path + "/top.txt", "top");
    Write(dir.path + "/run.sh", "echo");
    chmod((dir.path + "/run.sh").c_str(), 0700);
    Write(dir.path + "/one.txt", "one");
    link((dir.path + "/one.txt").c_str(), (dir.path + "/two.txt").c_str());
    symlink("maps", (dir.path + "/link").c_str());
    symlink("top.txt", (dir.path + "/alias.txt").c_str());
    mkdir((dir.path + "/.hidden").c_str(), 0700);
  }
  void TearDown() override {
    str_directory_qel[0] = 0;
    Base::TearDown();
  }
  static void Write(const std::string& path, const char* text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
  }
  TempDir dir;
};

TEST_F(ScriptFiles, ReadingTakesRelativeRegularFilesWithoutLinks) {
  struct Case {
    const char* name;
    bool opens;
  } cases[] = {{"maps/level.txt", true}, {"top.txt", true},       {"/etc/passwd", false},
               {"../x.txt", false},      {"maps/../top.txt", false}, {"link/level.txt", false},
               {"alias.txt", false},     {"maps", false},          {"", false}};
  for (const Case& c : cases) {
    long long size = -1;
    FILE* f = ScriptOpenFile("fileRead", SCRIPT_ROOT_SCENE, c.name, &size);
    EXPECT_EQ(f != nullptr, c.opens) << c.name;
    if (f) {
      EXPECT_GT(size, 0) << c.name;
      fclose(f);
    } else {
      EXPECT_EQ(size, 0) << c.name;
    }
  }
}

TEST_F(ScriptFiles, ReadingGoesThroughThePathCheck) {
  char real[4096];
  ASSERT_NE(realpath(dir.path.c_str(), real), nullptr);
  const std::string absolute = std::string(real) + "/maps/level.txt", sibling = std::string(real) + "x/top.txt";
  for (const char* name : {absolute.c_str(), "maps\\level.txt"}) {
    long long size = -1;
    FILE* f = ScriptOpenFile("fileRead", SCRIPT_ROOT_SCENE, name, &size);
    EXPECT_NE(f, nullptr) << name;
    EXPECT_EQ(size, 5) << name;
    if (f) fclose(f);
  }
  EXPECT_EQ(ScriptOpenFile("fileRead", SCRIPT_ROOT_SCENE, sibling.c_str(), nullptr), nullptr);
  EXPECT_EQ(ScriptOpenFile("fileRead", SCRIPT_ROOT_SCENE, "maps\\..\\..\\x", nullptr), nullptr);
}

TEST_F(ScriptFiles, WritingRefusesDotPartsLinksAndExecutableOrLinkedFiles) {
  struct Case {
    const char* name;
    bool writes;
  } cases[] = {{"maps/new.txt", true}, {"top.txt", true},        {".hidden/x.txt", false}, {"maps/.x", false},
               {"../x.txt", false},    {"/tmp/x.txt", false},    {"link/x.txt", false},    {"alias.txt", false},
               {"run.sh", false},      {"one.txt", false},       {"maps", false},          {"", false}};
  for (const Case& c : cases) {
    CFileReplace out;
    const bool begun = ScriptReplaceFile("fileWrite", SCRIPT_ROOT_SCENE, c.name, &out);
    EXPECT_EQ(begun, c.writes) << c.name;
    if (begun) {
      fputs("new", out.File());
      EXPECT_TRUE(out.Commit()) << c.name;
    }
  }
  long long size = 0;
  FILE* f = OpenUnderFolder(dir.path.c_str(), "maps/new.txt", &size);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(size, 3);
  fclose(f);
  // The target of the refused link is untouched.
  f = OpenUnderFolder(dir.path.c_str(), "maps/level.txt", &size);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(size, 5);
  fclose(f);
}

TEST(PlayMode, TheSwitchChoosesByteCodeOrNativeUnlessOverridden) {
  const int saved = SCRIPT_PLAY_MODE_OVERRIDE;
  SCRIPT_PLAY_MODE_OVERRIDE = -1;
  EXPECT_EQ(ScriptPlayCompileMode(1), SCRIPT_COMPILE_BYTECODE);
  EXPECT_EQ(ScriptPlayCompileMode(0), SCRIPT_COMPILE_NATIVE);
  SCRIPT_PLAY_MODE_OVERRIDE = ScriptModeFromName("tree");
  EXPECT_EQ(ScriptPlayCompileMode(1), SCRIPT_COMPILE_TREE);
  EXPECT_EQ(ScriptPlayCompileMode(0), SCRIPT_COMPILE_TREE);
  EXPECT_EQ(ScriptModeFromName("bytecode"), SCRIPT_COMPILE_BYTECODE);
  EXPECT_EQ(ScriptModeFromName("native"), SCRIPT_COMPILE_NATIVE);
  EXPECT_EQ(ScriptModeFromName("fast"), -1);
  EXPECT_EQ(ScriptModeFromName(nullptr), -1);
  SCRIPT_PLAY_MODE_OVERRIDE = saved;
}

}  // namespace
