// The image export, import and generated-content commands through the command
// entry: the export formats and their browser titles, the import guard, the
// player package check, the population from a bank object, the highlight and
// impostor commands and the one-pass selection of linked impostors.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "animation_fixture.h"
#include "editor/dialogs/bridges.h"
#include "editor/state/extra_files.h"  // Required for: export_file_format
#include "editor/state/messages.h"     // Required for: str_Attention
#include "foundation/globals.h"        // Required for: ExecutablePath
#include "foundation/random.h"         // Required for: pos_RAND
#include "modelling/generate/highlight.h"  // Required for: CHOOSE_LIGHT_FOR_HIGHLIGHT

namespace {

using ImageCommands = AnimationTest;

TEST_F(ImageCommands, EachPictureExportChoosesItsFormatAndTitle) {
  const struct {
    int id, format;
    const char* title;
  } rows[] = {
      {565, 10, "Colors Export"},       {574, 11, "ZBuffer Export"},      {575, 12, "Normals Export"},
      {578, 13, "Mapping Export"},      {579, 14, "Render Export"},       {633, 20, "Color Stereo Export"},
      {634, 21, "Color Stereo Export"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    Reset();
    Run(r.id);  // no object at all
    EXPECT_EQ(Message(), kNothing);
    EXPECT_TRUE(Dialogs().empty());
    AddAdded(Box("a"));
    export_file_format = -1;
    Run(r.id);
    EXPECT_EQ(export_file_format, r.format);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Export2C"});
    setExtensionExport();
    EXPECT_STREQ(title_export_window, r.title);
  }
  Run(612);
  EXPECT_EQ(export_file_format, 17);
  EXPECT_EQ(Dialogs().back(), "SaveVideoC");
}

TEST_F(ImageCommands, ImportsRefuseInTheCalculatedView) {
  const struct {
    int id;
    const char* dialog;
  } rows[] = {{40121, "ImporterC"}, {16325, "ImporterObjsC"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    Reset();
    Scene.SuperRendu = 1;
    Run(r.id);
    EXPECT_EQ(Message(), "You can not import meshes in this render mode.");
    EXPECT_TRUE(Dialogs().empty());
    Scene.SuperRendu = 0;
    Run(r.id);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{r.dialog});
  }
}

TEST_F(ImageCommands, ThePackageDialogOpensOnlyOverAZipSignature) {
  TempDir data;
  char kept[VELMORA_PATH_SIZE];
  memcpy(kept, ExecutablePath, sizeof kept);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", data.path.c_str());
  const std::string folder = data.File("GenerateAPK");
  const std::string apk = folder + "/QELPlayerBuild-fat-release.apk";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const struct {
    const char* name;
    const char* bytes;  // null: no file
    size_t size;
    bool opens;
  } rows[] = {
      {"no package", nullptr, 0, false},
      {"one byte", "P", 1, false},
      {"other bytes", "PZ\3\4", 4, false},
      {"a zip file", "PK\3\4\24\0", 6, true},
      {"the signature alone", "PK", 2, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    unlink(apk.c_str());
    if (r.bytes) WriteBytes(apk, std::vector<unsigned char>(r.bytes, r.bytes + r.size));
    Run(57110);
    EXPECT_EQ(Message(), r.opens ? "" : "You must install Build APK for Android compilation.");
    EXPECT_EQ(Dialogs(), r.opens ? std::vector<std::string>{"GenerateAPKC"} : std::vector<std::string>{});
  }
  unlink(apk.c_str());
  rmdir(folder.c_str());
  memcpy(ExecutablePath, kept, sizeof kept);
}

TEST_F(ImageCommands, PopulationFromABankObject) {
  const auto plane = [] {
    CObject3D* o = new CObject3D;
    o->Grid(4, 4, 4);
    snprintf(o->Name, OBJECT_NAME_SIZE, "%s", "ground");
    Scene.Focus = AddWorld(o);
  };
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    bool populated;
  };
  const Case cases[] = {
      {"an empty bank", 15724, plane, false},
      {"a multiple selection", 15723, [&] { plane(), Select({0}); }, false},
      {"no current object", 15723, [&] { plane(), Scene.Focus = 1; }, false},
      {"bank 1 over the current world object", 15723, plane, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Bank_Object[0] = Box("model", 0.25f);
    c.state();
    Run(c.id);
    EXPECT_EQ(Message(), c.populated ? "" : kNothing);
    ASSERT_EQ(Scene.nbAdded, c.populated ? 1 : 0);
    if (c.populated) {
      EXPECT_STREQ(Scene.Added[0]->Name, "POPULATED");
    }
    EXPECT_STREQ(Bank_Object[0]->Name, "model");  // the bank keeps its own object
    DeleteObject(Bank_Object[0]);
    Bank_Object[0] = nullptr;
  }
}

TEST_F(ImageCommands, HighlightsChooseTheLightThenNeedACurrentAddedObject) {
  const struct {
    int id, light;
  } lights[] = {{15630, 666}, {15631, 0}, {15632, 1}};
  for (const auto& l : lights) {
    SCOPED_TRACE(l.id);
    Reset();
    CHOOSE_LIGHT_FOR_HIGHLIGHT = -5;
    Run(l.id);
    EXPECT_EQ(CHOOSE_LIGHT_FOR_HIGHLIGHT, l.light);
    EXPECT_EQ(Message(), kNothing);
    TOGGLE_ADDED = 1;
    str_Attention[0] = 0;
    Run(l.id);  // no added object: silently nothing
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(Dialogs().empty());
    AddAdded(Box("a"));
    Run(l.id);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"GenHighlightC"});
  }
}

TEST_F(ImageCommands, ImpostorCommandsRefuseOutsideTheirMode) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    const char* message;
    const char* tooltip;
  };
  const auto added = [] { AddAdded(Box("a")), AddAdded(Box("b")), TOGGLE_ADDED = 1; };
  const Case cases[] = {
      {"grouping with world objects active", 57213, [] { AddWorld(Box("w")); }, kNothing, ""},
      {"grouping on a selection", 57213, [&] { added(), TOGGLE_SELECTION = 1; }, kNothing, ""},
      {"grouping in the calculated view", 57213, [&] { added(), Scene.SuperRendu = 1; }, kNothing, ""},
      {"grouping", 57213, added, "", "GROUPING FOR IMPOSTORS"},
      {"select similars with world objects active", 15657, [] {}, kNothing, ""},
      {"select similars", 15657, added, "", "SELECTION"},
      {"grouping all in the calculated view", 15722, [&] { added(), Scene.SuperRendu = 1; }, kNothing, ""},
      {"grouping all", 15722, added, "", "GROUPING ALL IMPOSTORS"},
      {"restore in the calculated view", 57003, [&] { added(), Scene.SuperRendu = 1; }, kNothing,
       "RESTORE ALL IMPOSTORS"},
      {"to the ground", 15721, added, "", "SET TO GROUND"},
      {"linked with world objects active", 15005, [] {}, kNothing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.state();
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Last("tooltip"), c.tooltip);
  }
}

TEST_F(ImageCommands, SelectLinkedImpostorsTakesOnePassInIndexOrder) {
  // 1 stands for 0 and 3 for 0; 2 stands for 3, which is selected only after 2 is passed.
  const int links[5] = {-1, 0, 3, 0, -1};
  for (int i = 0; i < 5; ++i) {
    CObject3D* o = Box("i");
    o->Impostor = links[i];
    AddAdded(o);
  }
  TOGGLE_ADDED = 1;
  Run(15005);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  const int expected[5] = {1, 1, 0, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(WorldObjectSelected[i], expected[i]) << i;
  // Without links only the current object is selected.
  Reset();
  for (int i = 0; i < 3; ++i) AddAdded(Box("i"));
  TOGGLE_ADDED = 1;
  Scene.Focus = 2;
  Run(15005);
  EXPECT_EQ(WorldObjectSelected[0] + WorldObjectSelected[1], 0);
  EXPECT_EQ(WorldObjectSelected[2], 1);
}

TEST_F(ImageCommands, NavigationMeshCommands) {
  AddWorld(Box("w"));
  Run(57005);
  EXPECT_EQ(Message(), "Navigation meshes are not built by this editor yet: they come with the world generation.");
  EXPECT_EQ(Scene.nbAdded, 0);
  Run(57006);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"NavMeshTextureC"});
  Run(57208);
  EXPECT_EQ(Dialogs().back(), "GenerateMovieC");
}

}  // namespace

namespace {

TEST_F(ImageCommands, PopulationUndoGivesBackTheSavedScene) {
  CObject3D* o = new CObject3D;
  o->Grid(4, 4, 4);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", "ground");
  o->Status = 1;
  Scene.Focus = AddWorld(o);
  AddAdded(Box("crate", 0.5f));
  Bank_Object[1] = Box("model", 0.25f);
  const std::vector<unsigned char> before = Save("before.qel");
  const int cursor = pos_RAND;  // the placements' random numbers
  Run(15724);
  const std::vector<unsigned char> after = Save("after.qel");
  EXPECT_NE(after, before);
  UndoStep();
  EXPECT_EQ(Save("undone.qel"), before);
  pos_RAND = cursor;
  Run(15724);
  EXPECT_EQ(Save("again.qel"), after);
  DeleteObject(Bank_Object[1]);
  Bank_Object[1] = nullptr;
}

}  // namespace
