// The model import and export dialogs through their actions: the parts
// chosen from the table, the bank import's merge, the several-file OBJ
// import, the export's target path as the deferred action 47, and the
// export options. A test fills the import list where a reader would, and
// counts the imports in their slots.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "browser_helpers.h"
#include "dialogs_fixture.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/exportdialogs.h"
#include "editor/dialogs/importdialogs.h"
#include "editor/state/extra_files.h"  // export_file_format
#include "editor/state/hooks_modelio.h"
#include "formats/export.h"
#include "formats/import.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/startup.h"

namespace {

const std::initializer_list<const char*> kModels = {"3ds", "xml", "md2", "md3", "3d",   "pcb", "x",
                                                   "mesh", "erl", "obj", "fbx", "dae",  "blend", "gltf",
                                                   "asc", "qel", "xyzuv", "ply"};

int ImportSubClassFileCalls = 0, ImportBankSubClassFileCalls = 0;
void CountImport(const char*) { ImportSubClassFileCalls++; }
void CountBankImport(const char*) { ImportBankSubClassFileCalls++; }

int isSubSelected(int i) { return i >= 0 && getIndexSubSelected(i - 1) == i; }

class ImportExportTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ImportSubClassFileHook = CountImport;
    ImportBankSubClassFileHook = CountBankImport;
    initLisBox();
    filename_import[0] = 0;
    command_act = 0;
    command_str[0] = 0;
  }
  kit::Browser* BrowserOf(const char* outlet) const { return Get<kit::Browser>(outlet, "_browser"); }
  kit::TableView* TableOf(const char* outlet) const { return Get<kit::TableView>(outlet, "table"); }
  kit::TextField* NameOf(const char* outlet) const { return Get<kit::TextField>(outlet, "FileName"); }
  // What a reader would have listed for the file just double-clicked.
  static void ListParts(int n) {
    initLisBox();
    for (int i = 0; i < n; i++) listbox_addstring(("part" + std::to_string(i)).c_str());
  }
};

TEST_F(ImportExportTest, ImportListIsBoundedAndReadingReplacesIt) {
  const std::string longName(100, 'n');
  ASSERT_EQ(listbox_addstring("hull"), 1);
  ASSERT_EQ(listbox_addstring(longName.c_str()), 2);
  EXPECT_EQ(getNumberSub(), 2);
  EXPECT_EQ(std::string(getSubStringAt(1)), longName.substr(0, IMPORT_PART_NAME - 1));
  struct Case {
    int index;
    const char* name;
  } cases[] = {{-1, ""}, {0, "hull"}, {2, ""}, {1 << 30, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_STREQ(getSubStringAt(c.index), c.name);
    selectSub(c.index, 1);  // out of range: nothing
    EXPECT_EQ(isSubSelected(c.index), c.index == 0 ? 1 : 0);
  }
  EXPECT_EQ(isSubSelected(1), 0);
  initLisBox();
  EXPECT_EQ(getNumberSub(), 0);
  for (int i = 0; i < IMPORT_PARTS_MAX; i++) ASSERT_GT(listbox_addstring("p"), 0);
  EXPECT_EQ(listbox_addstring("one too many"), -1);
  EXPECT_EQ(getNumberSub(), IMPORT_PARTS_MAX);
}

TEST_F(ImportExportTest, DoubleClickedModelIsReadAndItsPartsListed) {
  const std::string dir = Folder("models");
  MakeFiles(dir, {"ship.obj", "sub/"});
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  for (const char* outlet : {"import", "importbank"}) {
    SCOPED_TRACE(outlet);
    OpenBrowser(file, outlet, kModels, dir);
    const int reloads = TableOf(outlet)->reloads;
    filename_import[0] = 0;
    ASSERT_TRUE(DoubleClick(BrowserOf(outlet), 0, "sub"));
    EXPECT_STREQ(filename_import, "");  // a folder is not read
    ASSERT_TRUE(DoubleClick(BrowserOf(outlet), 0, "ship.obj"));
    EXPECT_STREQ(filename_import, (dir + "/ship.obj").c_str());
    // An empty file lists nothing: an empty table, shown again.
    EXPECT_EQ(TableOf(outlet)->NumberOfRows(), 0);
    EXPECT_GT(TableOf(outlet)->reloads, reloads);
    ListParts(3);
    EXPECT_EQ(TableOf(outlet)->NumberOfRows(), 3);
    EXPECT_STREQ(TableOf(outlet)->rowText(TableOf(outlet)->dataSource, TableOf(outlet), 2), "part2");
  }
}

// Both model import dialogs say which forms the import reads, glTF's binary
// form and ASCII PLY among those it does not.
TEST_F(ImportExportTest, ImportDialogsSayWhichFormsTheyRead) {
  const std::string dir = Folder("forms");
  for (const char* outlet : {"import", "importbank"}) {
    SCOPED_TRACE(outlet);
    OpenBrowser(file, outlet, kModels, dir);
    const kit::TextField* forms = Get<kit::TextField>(outlet, "forms");
    ASSERT_NE(forms, nullptr);
    EXPECT_STREQ(forms->value, kImportForms);
    for (const char* form : {".gltf", ".ply (binary little-endian)", "not .glb"})
      EXPECT_NE(std::string(forms->value).find(form), std::string::npos) << form;
  }
}

TEST_F(ImportExportTest, ImportChoosesExactlyTheSelectedRows) {
  const std::string dir = Folder("choose");
  MakeFiles(dir, {"ship.3ds"});
  struct Case {
    const char* name;
    std::vector<int> rows;  // selected, -1: Select All
    std::vector<int> chosen;
  } cases[] = {
      {"none selected: every part unchosen", {}, {0, 0, 0, 0}},
      {"one row", {2}, {0, 0, 1, 0}},
      {"two rows", {0, 3}, {1, 0, 0, 1}},
      {"select all", {-1}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    snprintf(current_path, sizeof current_path, "%s", dir.c_str());
    ImporterC();
    ASSERT_TRUE(Window("import")->visible);
    snprintf(current_path, sizeof current_path, "/elsewhere");
    ASSERT_TRUE(DoubleClick(BrowserOf("import"), 0, "ship.3ds"));
    ListParts(4);
    for (int i = 0; i < 4; i++) selectSub(i, 1);  // stale choices of an earlier import
    kit::TableView* t = TableOf("import");
    t->SelectRow(-1);
    for (int r : c.rows) {
      if (r < 0)
        ASSERT_TRUE(kit::SendControllerMessage(file, "import", "doAll:"));
      else
        ASSERT_TRUE(t->ExtendSelection(r, false));
    }
    const int imports = ImportSubClassFileCalls, focus = ViewFocusCalls;
    ASSERT_TRUE(kit::SendControllerMessage(file, "import", "doLoad:"));
    EXPECT_EQ(ImportSubClassFileCalls, imports + 1);
    for (int i = 0; i < 4; i++) EXPECT_EQ(isSubSelected(i), c.chosen[(size_t)i]) << "part " << i;
    EXPECT_STREQ(current_path, dir.c_str());  // the model's folder
    EXPECT_FALSE(Window("import")->visible);
    EXPECT_EQ(ViewFocusCalls, focus + 1);
  }
}

TEST_F(ImportExportTest, ImportWithNothingDoubleClickedOnlyCloses) {
  snprintf(current_path, sizeof current_path, "/start");
  const std::string dir = Folder("nothing");
  for (const char* outlet : {"import", "importbank"}) {
    SCOPED_TRACE(outlet);
    OpenBrowser(file, outlet, kModels, dir);
    const int a = ImportSubClassFileCalls, b = ImportBankSubClassFileCalls;
    ASSERT_TRUE(kit::SendControllerMessage(file, outlet, "doLoad:"));
    EXPECT_EQ(ImportSubClassFileCalls, a);
    EXPECT_EQ(ImportBankSubClassFileCalls, b);
    EXPECT_STREQ(current_path, "/start");
    EXPECT_FALSE(Window(outlet)->visible);
  }
}

TEST_F(ImportExportTest, BankImportAlwaysMergesAndTheFlagStays) {
  const std::string dir = Folder("bank");
  MakeFiles(dir, {"rock.obj"});
  snprintf(current_path, sizeof current_path, "/start");
  IMPORT_MERGEALL = 0;
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  ImporterBankC();
  snprintf(current_path, sizeof current_path, "/start");
  ASSERT_TRUE(DoubleClick(BrowserOf("importbank"), 0, "rock.obj"));
  ListParts(2);
  ASSERT_TRUE(TableOf("importbank")->SelectRow(1));
  const int imports = ImportBankSubClassFileCalls;
  ASSERT_TRUE(kit::SendControllerMessage(file, "importbank", "doLoad:"));
  EXPECT_EQ(ImportBankSubClassFileCalls, imports + 1);
  EXPECT_EQ(isSubSelected(0), 0);
  EXPECT_EQ(isSubSelected(1), 1);
  EXPECT_EQ(IMPORT_MERGEALL, 1);
  EXPECT_STREQ(current_path, "/start");  // the bank import leaves the folder
  EXPECT_FALSE(Window("importbank")->visible);
  // The scene import's option is the same global: it starts on now.
  ASSERT_TRUE(kit::SendControllerMessage(file, "import", "doParam3:"));
  EXPECT_EQ(IMPORT_MERGEALL, 0);
}

TEST_F(ImportExportTest, ImportOptionsToggleTheirGlobals) {
  int* ints[] = {&PRESERVE_TEXTURE_INDEX, &IMPORT_TEXTURES, &IMPORT_MERGEALL, &IMPORT_TO_ADDED};
  const char* actions[] = {"doParam1:", "doParam2:", "doParam3:", "doParam4:", "doParam5:"};
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(actions[i]);
    for (int* g : ints) *g = 0;
    TRANSLATE_OBJ = 0;
    ASSERT_TRUE(kit::SendControllerMessage(file, "import", actions[i]));
    for (int k = 0; k < 4; k++) EXPECT_EQ(*ints[k], k == i ? 1 : 0) << k;
    EXPECT_EQ(TRANSLATE_OBJ, i == 4 ? 1 : 0);
    ASSERT_TRUE(kit::SendControllerMessage(file, "import", actions[i]));
    EXPECT_EQ(i < 4 ? *ints[i] : TRANSLATE_OBJ, 0);
  }
  EXPECT_FALSE(kit::SendControllerMessage(file, "importbank", "doParam1:"));
}

TEST_F(ImportExportTest, SeveralObjFilesImportOneAfterAnother) {
  const std::string dir = Folder("objs");
  MakeFiles(dir, {"a.obj", "b.obj", "c.obj", "sub/"});
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  ImporterObjsC();
  ASSERT_TRUE(Window("objs")->visible);
  kit::Browser* b = BrowserOf("objs");
  ASSERT_EQ(b->RowCount(0), 4);
  ASSERT_TRUE(Click(b, 0, "a.obj"));
  ASSERT_TRUE(Click(b, 0, "b.obj", true));
  ASSERT_TRUE(Click(b, 0, "c.obj", true));
  ASSERT_TRUE(Click(b, 0, "sub", true));  // a folder without a dot is skipped
  snprintf(current_path, sizeof current_path, "/moved");
  IMPORT_TEXTURES = 0;
  static std::vector<std::string> shown;
  shown.clear();
  ImportSubClassFileHook = [](const char* path) { shown.push_back(path); };
  const int focus = ViewFocusCalls;
  ASSERT_TRUE(kit::SendControllerMessage(file, "objs", "doOk:"));
  // Each file read, then imported, in row order.
  const std::string a = dir + "/a.obj", bb = dir + "/b.obj", c = dir + "/c.obj";
  EXPECT_EQ(shown, (std::vector<std::string>{a, bb, c}));
  EXPECT_EQ(IMPORT_TEXTURES, 1);
  EXPECT_STREQ(current_path, dir.c_str());
  EXPECT_FALSE(Window("objs")->visible);
  EXPECT_EQ(ViewFocusCalls, focus + 1);
}

TEST_F(ImportExportTest, ImportCancelRestoresTheFolder) {
  const std::string dir = Folder("cancelimport");
  for (const char* outlet : {"import", "importbank", "objs"}) {
    SCOPED_TRACE(outlet);
    snprintf(current_path, sizeof current_path, "%s", dir.c_str());
    OpenBrowser(file, outlet, kModels, dir);
    snprintf(current_path, sizeof current_path, "/moved");
    ASSERT_TRUE(kit::SendControllerMessage(file, outlet, "doForget:"));
    EXPECT_STREQ(current_path, dir.c_str());
    EXPECT_FALSE(Window(outlet)->visible);
  }
}

TEST_F(ImportExportTest, ExportHandsTheTypedPathToTheNextFrame) {
  const std::string dir = Folder("export");
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  const char* outlets[] = {"export0", "export1", "export2"};
  for (const char* outlet : outlets) {
    SCOPED_TRACE(outlet);
    command_act = 0;
    export_file_format = 27;
    if (!strcmp(outlet, "export0")) Export0C();
    if (!strcmp(outlet, "export1")) Export1C();
    if (!strcmp(outlet, "export2")) Export2C();
    ASSERT_TRUE(Window(outlet)->visible);
    const std::string target = dir + "/scene";
    NameOf(outlet)->SetString(target.c_str());
    const int focus = ViewFocusCalls;
    ASSERT_TRUE(kit::SendControllerMessage(file, outlet, "doSave:"));
    EXPECT_EQ(command_act, 47);
    EXPECT_STREQ(command_str, target.c_str());
    EXPECT_FALSE(Window(outlet)->visible);
    EXPECT_EQ(ViewFocusCalls, focus + 1);
  }
}

// The formats that hold one object say so in the dialog, at each opening; the
// others say nothing.
TEST_F(ImportExportTest, SingleObjectFormatsSayOnlyTheSelectedObjectIsWritten) {
  const std::string dir = Folder("exportscope");
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  const struct {
    int format;
    const char* says;
  } cases[] = {
      {25, "only the selected object is written"}, {28, "only the selected object is written"},
      {32, "only the selected object is written"}, {33, "only the selected object is written"},
      {27, nullptr},                               {29, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    export_file_format = c.format;
    Export2C();
    ASSERT_TRUE(Window("export2")->visible);
    const kit::TextField* scope = Get<kit::TextField>("export2", "scope");
    ASSERT_NE(scope, nullptr);
    if (c.says)
      EXPECT_NE(std::string(scope->value).find(c.says), std::string::npos) << scope->value;
    else
      EXPECT_STREQ(scope->value, "");
    ASSERT_TRUE(kit::SendControllerMessage(file, "export2", "doForget:"));
  }
}

TEST_F(ImportExportTest, ExportDoubleClickFillsTheNameForTheFormatsExtension) {
  const std::string dir = Folder("exportclick");
  MakeFiles(dir, {"model.OBJ", "ship.3ds", "sub/"});
  struct Case {
    int format;
    const char* clicked;
    bool fills;
  } cases[] = {
      {27, "model.OBJ", true},  // letter case ignored
      {27, "ship.3ds", false},
      {2, "ship.3ds", true},
      {2, "model.OBJ", false},
      {8, "model.OBJ", false},  // a format without an extension takes no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + c.clicked);
    export_file_format = c.format;
    snprintf(current_path, sizeof current_path, "/nowhere");
    OpenBrowser(file, "export2", {"obj", "3ds"}, dir);
    NameOf("export2")->SetString("typed");
    ASSERT_TRUE(DoubleClick(BrowserOf("export2"), 0, c.clicked));
    EXPECT_STREQ(NameOf("export2")->value, c.fills ? (dir + "/" + c.clicked).c_str() : "typed");
    EXPECT_STREQ(current_path, dir.c_str());
  }
}

TEST_F(ImportExportTest, ExportOntoAnExistingFileGoesThroughTheConfirmation) {
  const std::string dir = Folder("exportexists");
  MakeFiles(dir, {"scene.obj"});
  export_file_format = 27;
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  const std::string target = dir + "/scene.obj";
  struct Case {
    const char* answer;
    int act;
  } cases[] = {{"doForget", 0}, {"doOk", 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    command_act = 0;
    Export2C();
    ASSERT_TRUE(Window("export2")->visible);
    NameOf("export2")->SetString(target.c_str());
    const int focus = ViewFocusCalls;
    ASSERT_TRUE(kit::SendControllerMessage(file, "export2", "doSave:"));
    // The confirmation decides: nothing is exported before it.
    EXPECT_EQ(command_act, 0);
    EXPECT_STREQ(command_str, target.c_str());
    EXPECT_FALSE(Window("export2")->visible);
    EXPECT_GE(ViewFocusCalls, focus + 1);
    ASSERT_TRUE(Window("overwrite")->visible);
    ASSERT_TRUE(Press("overwrite", c.answer));
    EXPECT_EQ(command_act, c.act);
    EXPECT_FALSE(Window("overwrite")->visible);
  }
}

TEST_F(ImportExportTest, ExportRefusesAnEmptyOrTooLongName) {
  const std::string dir = Folder("exportrefuse");
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  const std::string longName = dir + "/" + std::string(1100, 'n');
  struct Case {
    std::string name;
    const char* message;
  } cases[] = {{"", ""}, {longName, "Problem accessing file."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    OpenBrowser(file, "export2", {"obj"}, dir);
    snprintf(command_str, sizeof command_str, "before");
    POK_INFO_Text[0] = 0;
    NameOf("export2")->SetString(c.name.c_str());
    ASSERT_TRUE(kit::SendControllerMessage(file, "export2", "doSave:"));
    EXPECT_EQ(command_act, 0);
    EXPECT_STREQ(command_str, "before");
    EXPECT_STREQ(POK_INFO_Text, c.message);
    EXPECT_TRUE(Window("export2")->visible);
  }
}

TEST_F(ImportExportTest, TextureNameOptionIsSharedAndOnlyWhereOffered) {
  EXPORT_TEXTURES_NAMES = 0;
  EXPORT_DO_NOT_MACHIN = 0;
  ASSERT_TRUE(kit::SendControllerMessage(file, "export1", "doParam1:"));
  EXPECT_EQ(EXPORT_TEXTURES_NAMES, 1);
  ASSERT_TRUE(kit::SendControllerMessage(file, "export0", "doParam1:"));
  EXPECT_EQ(EXPORT_TEXTURES_NAMES, 0);
  ASSERT_TRUE(kit::SendControllerMessage(file, "export0", "doParam2:"));
  EXPECT_EQ(EXPORT_DO_NOT_MACHIN, 1);
  EXPECT_EQ(EXPORT_TEXTURES_NAMES, 0);
  EXPECT_FALSE(kit::SendControllerMessage(file, "export1", "doParam2:"));
  EXPECT_FALSE(kit::SendControllerMessage(file, "export2", "doParam1:"));
}

}  // namespace
