// Scene modules and the data folders: the module names and flags read from
// the files' header and text, the run rule in the calculated-lighting view, the
// table and list caps, the element and mesh-script lists, the mirroring of a
// data folder, and the small helpers.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/time.h>

#include <set>
#include <string>

#include "editor/core/core.h"
#include "editor/frame/modules.h"
#include "editor/state/extra_startup.h"
#include "editor/state/interface.h"
#include "editor/state/queues.h"
#include "editor/tabs/modules.h"  // Required for: StopQELModule()
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"
#include "scene/qel.h"
#include "startup_fixture.h"
#include "temp_dir.h"

namespace {

const char kRefused[] = "This module can not be loaded in this rendering mode.";
const char kNothing[] = "There is nothing to do with your selection.";

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// A module file: the 360-byte header (byte 336 announces the text), then the text.
std::string ModuleBytes(bool announced, const std::string& text) {
  std::string header(360, '\0');
  memcpy(&header[0], "QEL", 4);
  header[336] = announced ? 1 : 0;
  return header + text;
}

class ModuleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    snprintf(savedPath, sizeof savedPath, "%s", ExecutablePath);
    snprintf(savedResources, sizeof savedResources, "%s", resourcedir);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
    snprintf(resourcedir, sizeof resourcedir, "%s/resources", dir.path.c_str());
    mkdir((dir.path + "/Modules").c_str(), 0700);
    mkdir((dir.path + "/resources").c_str(), 0700);
    mkdir(Elements().c_str(), 0700);
    mkdir(Scripts().c_str(), 0700);
  }
  void TearDown() override {
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", savedPath);
    snprintf(resourcedir, sizeof resourcedir, "%s", savedResources);
    InitModules();
  }
  std::string Modules() const { return dir.path + "/Modules"; }
  std::string Elements() const { return dir.path + "/resources/Elements"; }
  std::string Scripts() const { return dir.path + "/resources/Scripts"; }
  const ModuleAppRecord* Named(const char* name) const { return GetModuleApp(name); }

  TempDir dir;  // removed with everything the tests make in it
  char savedPath[VELMORA_PATH_SIZE], savedResources[VELMORA_PATH_SIZE];
};

TEST_F(ModuleFolder, NamesAndFlagsComeFromTheText) {
  const struct {
    const char* file;
    bool announced;
    const char* text;
    const char* name;
    int superRendu, shared;
  } cases[] = {
      {"water.qel", true, "\"Water\" SUPERRENDU", "Water", 1, 0},
      {"rain.qel", true, "x \"Rain\" SHAREDTEXTURES", "Rain", 0, 1},
      {"silent.qel", false, "\"Loud\" SUPERRENDU SHAREDTEXTURES", "null", 0, 0},
      {"terrain.qel.bak", true, "\"Terrain\"", "Terrain", 0, 0},
      {"plain.qel", true, "no quote here", "plain", 0, 0},
      {"open.qel", true, "\"unended", "open", 0, 0},
      {"short.qel", true, "", "short", 0, 0},
  };
  for (const auto& c : cases) ASSERT_TRUE(WriteBytes(Modules() + "/" + c.file, ModuleBytes(c.announced, c.text)));
  ASSERT_TRUE(WriteBytes(Modules() + "/cut.qel", std::string(100, 'x')));  // no whole header: no text
  ASSERT_TRUE(WriteBytes(Modules() + "/notes.txt", ModuleBytes(true, "\"Notes\"")));
  mkdir((Modules() + "/folder.qel").c_str(), 0700);
  InitModules();
  EXPECT_EQ(nModulesApp, (int)(sizeof cases / sizeof cases[0]) + 1);
  for (const auto& c : cases) {
    const ModuleAppRecord* m = nullptr;
    for (int i = 0; i < nModulesApp; i++)
      if (std::string(ModulesApp[i].path) == Modules() + "/" + c.file) m = &ModulesApp[i];
    ASSERT_NE(m, nullptr) << c.file;
    EXPECT_STREQ(m->name, c.name) << c.file;
    EXPECT_STREQ(m->title, c.name) << c.file;
    EXPECT_EQ(m->superRendu, c.superRendu) << c.file;
    EXPECT_EQ(m->sharedTextures, c.shared) << c.file;
  }
  EXPECT_NE(Named("null"), nullptr);
  EXPECT_EQ(Named("Notes"), nullptr);
  EXPECT_EQ(Named("wat"), nullptr);
  EXPECT_EQ(Named(nullptr), nullptr);
}

TEST_F(ModuleFolder, TableHoldsAtMost128Modules) {
  for (int i = 0; i < MODULES_APP + 2; i++)
    ASSERT_TRUE(WriteBytes(Modules() + "/m" + std::to_string(i) + ".qel",
                           ModuleBytes(true, "\"M" + std::to_string(i) + "\"")));
  testing::internal::CaptureStdout();
  InitModules();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(nModulesApp, MODULES_APP);
  EXPECT_NE(log.find("2 modules of"), std::string::npos) << log;
  std::set<std::string> names;
  for (int i = 0; i < nModulesApp; i++) names.insert(ModulesApp[i].name);
  EXPECT_EQ(names.size(), (size_t)MODULES_APP);
}

// The element list: names containing ".3d", cut at their last '.'; at most
// 1,024 of them. The mesh scripts: names containing ".mesh", whole.
TEST_F(ModuleFolder, ElementAndScriptLists) {
  for (const char* f : {"car.3ds", "tree.3d", "note.txt"}) ASSERT_TRUE(WriteBytes(Elements() + "/" + f, "x"));
  for (const char* f : {"basic.mesh", "stairs.mesh", "readme"}) ASSERT_TRUE(WriteBytes(Scripts() + "/" + f, "x"));
  LoadElementsFolder();
  LoadMeshScriptsFolder();
  std::set<std::string> elements, scripts;
  for (int i = 0; i < n_array_elements; i++) elements.insert(array_elements[i]);
  for (int i = 0; i < n_array_mesh_scripts; i++) scripts.insert(array_mesh_scripts[i]);
  EXPECT_EQ(elements, (std::set<std::string>{"car", "tree"}));
  EXPECT_EQ(scripts, (std::set<std::string>{"basic.mesh", "stairs.mesh"}));

  for (int i = 0; i < FOLDER_NAMES + 6; i++) ASSERT_TRUE(WriteBytes(Elements() + "/e" + std::to_string(i) + ".3d", ""));
  testing::internal::CaptureStdout();
  LoadElementsFolder();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(n_array_elements, FOLDER_NAMES);
  EXPECT_NE(log.find("8 entries of"), std::string::npos) << log;
  // A missing folder gives an empty list.
  rmdir(Scripts().c_str());
  for (const char* f : {"basic.mesh", "stairs.mesh", "readme"}) remove((Scripts() + "/" + f).c_str());
  rmdir(Scripts().c_str());
  LoadMeshScriptsFolder();
  EXPECT_EQ(n_array_mesh_scripts, 0);
}

void SetTime(const std::string& path, time_t t) {
  struct timeval tv[2] = {{t, 0}, {t, 0}};
  utimes(path.c_str(), tv);
}

// A target of the same size and a later time stays; one of another size is
// replaced; a missing one is made.
TEST(DataMirror, CopiesWhatChanged) {
  TempDir dir;  // removed with everything the tests make in it
  const std::string from = dir.path + "/from", to = dir.path + "/to";
  mkdir(from.c_str(), 0700);
  mkdir((from + "/Fonts").c_str(), 0700);
  mkdir(to.c_str(), 0700);
  mkdir((to + "/Fonts").c_str(), 0700);
  ASSERT_TRUE(WriteBytes(from + "/Fonts/same.txt", "source"));
  ASSERT_TRUE(WriteBytes(to + "/Fonts/same.txt", "target"));
  SetTime(from + "/Fonts/same.txt", 1000000);
  SetTime(to + "/Fonts/same.txt", 2000000);
  ASSERT_TRUE(WriteBytes(from + "/Fonts/size.txt", "source"));
  ASSERT_TRUE(WriteBytes(to + "/Fonts/size.txt", "longer target"));
  SetTime(to + "/Fonts/size.txt", 2000000);
  ASSERT_TRUE(WriteBytes(from + "/Fonts/new.txt", "new"));
  EXPECT_EQ(CopyDirectoryIfChanged(from.c_str(), to.c_str(), "Fonts"), 2);
  FILE* f = fopen((to + "/Fonts/same.txt").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char b[32] = {};
  fread(b, 1, sizeof b - 1, f);
  fclose(f);
  EXPECT_STREQ(b, "target");
  f = fopen((to + "/Fonts/size.txt").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  memset(b, 0, sizeof b);
  fread(b, 1, sizeof b - 1, f);
  fclose(f);
  EXPECT_STREQ(b, "source");
  EXPECT_TRUE(isfile((to + "/Fonts/new.txt").c_str()));
}

TEST(ModuleHelpers, SmallFunctions) {
  TempDir dir;  // removed with everything the tests make in it
  const std::string file = dir.path + "/a.txt";
  ASSERT_TRUE(WriteBytes(file, "x"));
  SetTime(file, 1234567);
  EXPECT_TRUE(isfile(file.c_str()));
  EXPECT_FALSE(isfile(dir.path.c_str()));
  EXPECT_FALSE(isfile(nullptr));
  EXPECT_EQ(filetime(file.c_str()), 1234567);
  EXPECT_EQ(filetime((dir.path + "/none").c_str()), 0);
  const struct {
    const char *in, *out;
    int length;
  } texts[] = {{"name\r\nrest", "name", 4}, {"line\nx", "line", 4}, {"whole", "whole", 5}, {"\n", "", 0}};
  for (const auto& t : texts) {
    char s[32];
    snprintf(s, sizeof s, "%s", t.in);
    EXPECT_EQ(str_cleanstuff(s), t.length);
    EXPECT_STREQ(s, t.out);
  }
  EXPECT_EQ(str_cleanstuff(nullptr), 0);

  CObject3D o;
  o.Cube(1, 1, 1);
  ASSERT_GT(o.nFaces, 0);
  for (int i = 0; i < o.nFaces; i++) o.Faces[i].tag = 7, o.Faces[i].tag2 = 3, o.Faces[i].tag3 = 2;
  CleanTags(&o);
  for (int i = 0; i < o.nFaces; i++) {
    EXPECT_EQ(o.Faces[i].tag, 0);
    EXPECT_EQ(o.Faces[i].tag2, 0);
    EXPECT_EQ(o.Faces[i].tag3, 0);
  }
  CleanTags(nullptr);
  o.Free();
}

// The harness's two modules: "Water" declares SUPERRENDU, "Terrain" does not.
// In the calculated-lighting view only Water runs; the module menu's queue runs
// its module at the next step.
TEST_F(EditorRun, ModulesRunByTheRenderingMode) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(nModulesApp, 2);
  const ModuleAppRecord* water = GetModuleApp("Water");
  const ModuleAppRecord* terrain = GetModuleApp("Terrain");
  ASSERT_NE(water, nullptr);
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(water->superRendu, 1);
  EXPECT_EQ(terrain->superRendu, 0);
  const int t = (int)(terrain - ModulesApp);
  const struct {
    int superRendu;
    const ModuleAppRecord* module;
    const char* message;
  } cases[] = {{1, water, ""}, {1, terrain, kRefused}, {0, terrain, ""}, {0, water, ""}};
  for (const auto& c : cases) {
    kit::ClearLog();
    Scene.SuperRendu = c.superRendu;
    ExecuteModule(c.module, nullptr);
    EXPECT_EQ(LastInfo(), c.message) << c.module->name << " " << c.superRendu;
    // A module that ran is loaded until it stops.
    EXPECT_EQ(SCENEMODULE != nullptr, c.message[0] == 0) << c.module->name << " " << c.superRendu;
    StopQELModule();
    EXPECT_EQ(SCENEMODULE, nullptr);
  }
  kit::ClearLog();
  Scene.SuperRendu = 1;
  do_EXEC = t;
  Frames(1);
  EXPECT_EQ(do_EXEC, -1);
  EXPECT_EQ(LastInfo(), kRefused);
  Scene.SuperRendu = 0;
  // Out of the table: nothing.
  kit::ClearLog();
  ModuleExec(-1);
  ModuleExec(nModulesApp);
  EXPECT_EQ(LastInfo(), "");
  // No "Bump Mapping" module: the buttons do nothing.
  RELOAD_TEXTUREWINDOW = 0;
  DoBumpMap();
  DoLeaves();
  DoBumpMapContext();
  EXPECT_EQ(RELOAD_TEXTUREWINDOW, 0);
  EXPECT_EQ(LastInfo(), "");
}

// A "Bump Mapping" module takes the texture modifier window's texture and has
// the window open again when it stops.
TEST_F(ModuleFolder, NamedModulesTakeTheWindowsTexture) {
  ASSERT_TRUE(WriteBytes(Modules() + "/bump.qel", ModuleBytes(true, "\"Bump Mapping\"")));
  InitModules();
  ASSERT_NE(GetModuleApp("Bump Mapping"), nullptr);
  TEXMODIFIER_NT = 17;
  SELECTED_TEXTURE = -1;
  RELOAD_TEXTUREWINDOW = 0;
  Scene.SuperRendu = 0;
  DoBumpMapContext();
  EXPECT_EQ(SELECTED_TEXTURE, -1);
  EXPECT_EQ(RELOAD_TEXTUREWINDOW, 0);
  DoBumpMap();
  EXPECT_EQ(SELECTED_TEXTURE, 17);
  EXPECT_EQ(RELOAD_TEXTUREWINDOW, -1);
  SELECTED_TEXTURE = -1;
  RELOAD_TEXTUREWINDOW = 0;
  TEXMODIFIER_NT = 0;
}

}  // namespace
