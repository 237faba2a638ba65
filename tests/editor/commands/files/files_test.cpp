// The file commands: the export browsers and their formats, the recent files,
// the texture wait of load and save, the settings dialog, and a new scene,
// save and load through their commands, then the context menus' undo.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands_fixture.h"
#include "editor/core/interface/settings.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/frame/deferred.h"
#include "editor/state/extra_files.h"
#include "editor/state/modes.h"
#include "editor/tabs/scriptanim.h"
#include "editor/tabs/scriptedit.h"
#include "fixture.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/texturepool.h"

namespace {

const char kNothing[] = "There is nothing to do with your selection.";

std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

class FileCommands : public CommandTest {
 protected:
  // Texture slot s holds a 300 x 200 PNG (made by PIL), not decoded yet.
  static void PackedTexture(int s) {
    const std::vector<unsigned char> png = ReadFixture("scene/slots_rgb_300x200.png");
    ASSERT_FALSE(png.empty());
    TextureSlot& t = Scene.Textures[s];
    free(t.Packed);
    t.Present = 1;
    t.Opacity = 100;
    t.Packed = static_cast<unsigned char*>(malloc(png.size()));
    memcpy(t.Packed, png.data(), png.size());
    t.PackedSize = static_cast<int>(png.size());
  }
};

// Each export command picks its format and browser; a scene of added objects
// alone is enough, an empty scene refuses.
TEST_F(FileCommands, ExportsOpenTheirBrowserWithTheirFormat) {
  const struct {
    int id, format;
    const char* browser;
  } rows[] = {{40161, 0, "Export0C"}, {236, 1, "Export0C"},    {238, 2, "Export1C"},    {494, 3, "Export0C"},
              {502, 4, "Export2C"},   {508, 5, "Export2C"},    {510, 6, "Export2C"},    {532, 9, "Export2C"},
              {588, 16, "Export2C"},  {649, 22, "Export1C"},   {673, 23, "Export1C"},   {689, 24, "Export0C"},
              {57008, 25, "Export2C"}, {15565, 26, "Export2C"}, {524, 27, "Export2C"},  {15770, 28, "Export2C"},
              {15858, 29, "Export2C"}, {16408, 32, "Export2C"}, {16409, 33, "Export2C"}};
  export_file_format = -1;
  Run(40161);
  EXPECT_EQ(LastInfo(), kNothing);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(export_file_format, -1);
  Added();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    DialogCallsClear();
    Run(r.id);
    EXPECT_EQ(export_file_format, r.format);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{r.browser});
    EXPECT_EQ(command_act, -1);  // closed without a choice
  }
  EXPECT_EQ(Infos(), 1);
  // With a path answer the browser queues the export itself.
  ASSERT_TRUE(DialogAnswerPath("/tmp/out.obj"));
  Run(524);
  EXPECT_EQ(command_act, 47);
  EXPECT_STREQ(command_str, "/tmp/out.obj");
  EXPECT_EQ(export_file_format, 27);
}

// The point-cloud export from its menu line: the browser's answer writes the
// current object's copy tessellated ten times (a triangle: 1025 x 1026 / 2
// points of 27 bytes) after the header of the format.
TEST_F(FileCommands, PointCloudExportWritesTheTessellatedCurrentObject) {
  EmptyTables();
  CObject3D* tri = Mesh("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  AddWorld(tri);
  Scene.Focus = 0;
  TOGGLE_ADDED = 0;
  char folder[] = "/tmp/velmora_cloudXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/tri.ply";
  ASSERT_TRUE(DialogAnswerPath(path.c_str()));
  Run(16409);
  EXPECT_EQ(export_file_format, 33);
  Frames(1);
  const std::string file = Bytes(path);
  const std::string header =
      "ply\nformat binary_little_endian 1.0\ncomment Velmora\nelement vertex 525825\nproperty float x\n"
      "property float y\nproperty float z\nproperty float nx\nproperty float ny\nproperty float nz\n"
      "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 0\nend_header\n";
  EXPECT_EQ(file.substr(0, header.size()), header);
  EXPECT_EQ(file.size(), header.size() + 27u * 525825u);
  remove(path.c_str());
  rmdir(folder);
}

// A recent file replaces the scene even when the last load added to it and
// skipped its textures.
TEST_F(FileCommands, RecentFileLoadsAsAFullReplacement) {
  snprintf(World()->Name, OBJECT_NAME_SIZE, "kept");
  const std::string path = UserFolder() + "/recent.qel";
  ASSERT_TRUE(DialogAnswerPath(path.c_str()));
  Run(40004);
  Frames(1);
  ASSERT_TRUE(IsFile(path));
  snprintf(World()->Name, OBJECT_NAME_SIZE, "other");
  Added();
  snprintf(recent_file_4, sizeof recent_file_4, "%s", path.c_str());
  add_objects_to_the_scene = 1;
  dont_load_textures = 1;
  Run(1467);
  EXPECT_EQ(command_act, 41);
  EXPECT_STREQ(command_str, path.c_str());
  EXPECT_EQ(add_objects_to_the_scene, 0);
  EXPECT_EQ(dont_load_textures, 0);
  Frames(1);
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_STREQ(Scene.World[0]->Name, "kept");
  EXPECT_EQ(Scene.nbAdded, 0);
}

TEST_F(FileCommands, RecentEntryShorterThanTwoCharactersDoesNothing) {
  const struct {
    int id;
    char* entry;
    const char* text;
  } rows[] = {{1464, recent_file_1, ""}, {1464, recent_file_1, "x"}, {1473, recent_file_10, "/"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    snprintf(r.entry, VELMORA_PATH_SIZE, "%s", r.text);
    snprintf(command_str, sizeof command_str, "before");
    add_objects_to_the_scene = 1;
    Run(r.id);
    EXPECT_EQ(command_act, -1);
    EXPECT_STREQ(command_str, "before");
    EXPECT_EQ(add_objects_to_the_scene, 1);
  }
  add_objects_to_the_scene = 0;
}

// Load and save open their browser only once every deferred texture is decoded.
TEST_F(FileCommands, LoadAndSaveWaitForDeferredTextures) {
  const struct {
    int id;
    const char* browser;
  } rows[] = {{40003, "LoadC"}, {40004, "SaveC"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    for (int s : {2, 3}) PackedTexture(s);
    Scene.StartDeferredTextures(LOAD_DEFERRED);
    ASSERT_EQ(Scene.DeferredPending, 1);
    DialogCallsClear();
    Run(r.id);
    EXPECT_EQ(Scene.DeferredPending, 0);
    for (int s : {2, 3}) EXPECT_EQ(Scene.Textures[s].Width, 300) << s;
    EXPECT_EQ(Dialogs(), std::vector<std::string>{r.browser});
    EXPECT_EQ(command_act, -1);  // closed without a choice
  }
}

// The settings command returns once the dialog closed, and writes the settings
// file even though nothing was changed; the background is rebuilt.
TEST_F(FileCommands, SettingsWaitForTheDialogThenWriteTheFile) {
  const std::string path = SettingsPath();
  remove(path.c_str());
  ASSERT_FALSE(IsFile(path));
  BACKsx = BACKsy = 512;
  Run(296);
  EXPECT_NE(exit_settings, 0);
  const std::vector<std::string> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0], "SettingsC");
  EXPECT_EQ(dialogs[1], "UpdateDataC");
  EXPECT_TRUE(IsFile(path));
  EXPECT_EQ(Bytes(path), SettingsText());
  EXPECT_EQ(BACKsx, 0);
  EXPECT_EQ(BACKsy, 0);
}

// Through the commands and the frame's deferred actions: save a scene, start a
// new one, load the file back, and save it again byte for byte.
TEST_F(FileCommands, NewSaveAndLoadRoundTrip) {
  PackedTexture(0);  // the texture of the cubes' faces, decoded by the save's wait
  Scene.StartDeferredTextures(LOAD_DEFERRED);
  CObject3D* w = World(1, 2, 3);
  snprintf(w->Name, OBJECT_NAME_SIZE, "box");
  snprintf(Added(0, 5, 0)->Name, OBJECT_NAME_SIZE, "prop");
  const std::string first = UserFolder() + "/first.qel", second = UserFolder() + "/second.qel";
  ASSERT_TRUE(DialogAnswerPath(first.c_str()));
  Run(40004);
  EXPECT_EQ(command_act, 46);
  Frames(1);
  EXPECT_EQ(command_act, -1);
  ASSERT_TRUE(IsFile(first));

  snprintf(current_path, sizeof current_path, "%s", UserFolder().c_str());
  ASSERT_TRUE(DialogAnswerPath((UserFolder() + "/new.qel").c_str()));
  Run(40084);
  EXPECT_STREQ(backup_current_path, UserFolder().c_str());
  EXPECT_EQ(command_act, 42);
  Frames(1);
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(Scene.nbAdded, 0);

  ASSERT_TRUE(DialogAnswerPath(first.c_str()));
  Run(40003);
  EXPECT_EQ(command_act, 41);
  Frames(1);
  ASSERT_EQ(Scene.nbWorld, 1);
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_STREQ(Scene.World[0]->Name, "box");
  EXPECT_FLOAT_EQ(Scene.World[0]->Coo.y, 2);
  EXPECT_STREQ(Scene.Added[0]->Name, "prop");
  EXPECT_STREQ(recent_file_1, first.c_str());

  ASSERT_TRUE(DialogAnswerPath(second.c_str()));
  Run(40004);
  Frames(1);
  ASSERT_TRUE(IsFile(second));
  EXPECT_TRUE(Bytes(first) == Bytes(second));
  EXPECT_EQ(Infos(), 0) << LastInfo();
}

// The windows that need no scene, and the colour presets.
TEST_F(FileCommands, WindowsAndPresets) {
  const struct {
    int id;
    const char* dialog;  // null: none
  } rows[] = {{686, "AboutC"}, {57202, "InsideQELC"}, {16104, nullptr}, {16107, nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    DialogCallsClear();
    Run(r.id);
    EXPECT_EQ(Dialogs(), r.dialog ? std::vector<std::string>{r.dialog} : std::vector<std::string>{});
    EXPECT_EQ(command_act, -1);
  }
  EXPECT_EQ(Infos(), 0);
}

// The scene script's quoted files that exist in the scene's folder are stored
// inside the scene; clearing empties the list.
TEST_F(FileCommands, DataFilesFromTheScriptThenCleared) {
  snprintf(current_path, sizeof current_path, "%s", UserFolder().c_str());
  FILE* f = fopen((UserFolder() + "/data.txt").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("twelve bytes", f);
  fclose(f);
  snprintf(Text_script_anim, sizeof Text_script_anim, "OPEN()\n{\n  s = \"data.txt\";\n  t = \"none.txt\";\n}\n");
  Run(16015);
  ASSERT_EQ(Scene.InsideFiles.Length, 1);
  EXPECT_STREQ(Scene.InsideFiles.First->data.name, "data.txt");
  EXPECT_EQ(Scene.InsideFiles.First->data.size, 12);
  EXPECT_EQ(LastInfo(), "1 Files Included in QEL File.");
  Run(16014);
  EXPECT_EQ(Scene.InsideFiles.Length, 0);
}

// Undo from the context menu gives the object back its rotation, removes the
// undone command's line and leaves the bend mode with its buttons released.
TEST_F(FileCommands, UndoRestoresAndLeavesTheBendMode) {
  CObject3D* o = World();
  const int lines = nScriptEdit_Log;
  backup_undo(40024, 0);  // the snapshot and line of "ROT X 90", then its effect by hand
  o->Rot.x = 90;
  ASSERT_EQ(nScriptEdit_Log, lines + 1);
  GEOMETRY_BLENDING = 1;
  BIDULE_SELECTED = 1;
  Run(40086);
  EXPECT_FLOAT_EQ(Scene.World[0]->Rot.x, 0);
  EXPECT_EQ(nScriptEdit_Log, lines);
  EXPECT_EQ(GEOMETRY_BLENDING, 0);
  EXPECT_EQ(BIDULE_SELECTED, 0);
  for (int id : {40234, 40236, 40239}) EXPECT_EQ(ButtonState(id) & 2, 0) << id;
}

}  // namespace
