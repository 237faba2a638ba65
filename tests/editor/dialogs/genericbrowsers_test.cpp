// The plain load and save browsers through their actions: what the waiting
// caller gets in finish_loadsave, filename_load and filename_save, the folder
// Cancel puts back, the expected extension of a save, and the overwrite
// confirmation before saving onto an existing path.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "browser_helpers.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/genericbrowsers.h"
#include "editor/dialogs/insidedialog.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/startup.h"
#include "platform/kit/drive.h"
#include "platform/kit/window.h"
#include "scene/insideqel.h"
#include "scene/qel.h"

namespace {

class GenericBrowserTest : public DialogTest {
 protected:
  AppLoad* Load() const { return (AppLoad*)Controller("appload"); }
  AppSave* Save() const { return (AppSave*)Controller("appsave"); }
  kit::Browser* BrowserOf(const char* outlet) const { return Get<kit::Browser>(outlet, "_browser"); }
  kit::TextField* NameOf(const char* outlet) const { return Get<kit::TextField>(outlet, "FileName"); }
};

// The outlets of each window and the actions its controller answers.
TEST_F(GenericBrowserTest, WindowsHoldTheNamedControlsAndAnswerTheirActions) {
  struct Case {
    const char* outlet;
    const char* cls;
    std::vector<const char*> controls;
    std::vector<const char*> actions;
  } cases[] = {
      {"appload", "AppLoad", {"_browser", "FilePath", "FileName", "doLoad", "doForget"},
       {"reload", "_browserDoubleClick:", "_pathControlDoubleClick:", "doLoad:", "doForget:"}},
      {"appsave", "AppSave", {"_browser", "FilePath", "FileName", "doSave", "doForget"},
       {"reload", "_browserDoubleClickS:", "_pathControlDoubleClickS:", "doSave:", "doForget:"}},
      {"inside", "AppInsideQEL", {"_browser", "FilePath", "FileName", "table", "ok", "forget", "dump", "update", "add", "sub"},
       {"reload", "_browserDoubleClick:", "_pathControlDoubleClick:", "doAdd:", "doSub:", "doDump:", "doUpdate:",
        "doOk:", "doForget:"}},
      {"import", "AppImport", {"_browser", "FilePath", "FileName", "table", "doAll", "doParam1", "doParam2", "doParam3", "doParam4",
                  "doParam5", "doLoad", "doForget"},
       {"reload", "_browserDoubleClick:", "doAll:", "doParam1:", "doParam5:", "doLoad:", "doForget:"}},
      {"importbank", "AppImportBank", {"_browser", "FilePath", "FileName", "table", "doAll", "doLoad", "doForget"},
       {"reload", "_browserDoubleClick:", "doAll:", "doLoad:", "doForget:"}},
      {"objs", "AppImportObjs", {"_browser", "FilePath", "FileName", "ok", "forget"},
       {"reload", "_browserDoubleClick:", "doOk:", "doForget:"}},
      {"export0", "AppExport", {"_browser", "FilePath", "FileName", "doParam1", "doParam2", "doSave", "doForget"},
       {"reload", "_browserDoubleClickS:", "doParam1:", "doParam2:", "doSave:", "doForget:"}},
      {"export1", "AppExport1", {"_browser", "FilePath", "FileName", "doParam1", "doSave", "doForget"},
       {"reload", "_browserDoubleClickS:", "doParam1:", "doSave:", "doForget:"}},
      {"export2", "AppExport2", {"_browser", "FilePath", "FileName", "doSave", "doForget"},
       {"reload", "_browserDoubleClickS:", "doSave:", "doForget:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outlet);
    ASSERT_NE(Controller(c.outlet), nullptr);
    kit::DialogWindow* w = Window(c.outlet);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->defaultButton, nullptr);
    EXPECT_NE(w->cancelButton, nullptr);
    for (const char* control : c.controls) {
      kit::Control* k = Control(c.outlet, control);
      ASSERT_NE(k, nullptr) << control;
      // Every button and switch reaches its controller.
      if (k->kind == kit::KIND_BUTTON || k->kind == kit::KIND_CHECK_BOX) EXPECT_TRUE(k->targetSet) << control;
    }
    const kit::ControllerClass* cls = kit::FindControllerClass(c.cls);
    ASSERT_TRUE(cls && cls->action);
    for (const char* action : c.actions) EXPECT_NE(cls->action(action), nullptr) << action;
  }
}

TEST_F(GenericBrowserTest, LoadHandsOverTheDoubleClickedFile) {
  const std::string dir = Folder("shaders");
  MakeFiles(dir, {"sub/", "water.shd", "notes.txt"});
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  finish_loadsave = 7;
  LoadSHADERSC();
  EXPECT_EQ(finish_loadsave, 0);
  EXPECT_TRUE(Window("appload")->visible);
  kit::Browser* b = BrowserOf("appload");
  EXPECT_EQ(ColumnNames(b, 0), (std::vector<std::string>{"sub", "water.shd"}));
  ASSERT_TRUE(DoubleClick(b, 0, "water.shd"));
  EXPECT_EQ(finish_loadsave, 0);  // a double click only chooses
  EXPECT_TRUE(Window("appload")->visible);
  const int focus = ViewFocusCalls;
  ASSERT_TRUE(kit::SendControllerMessage(file, "appload", "doLoad:"));
  EXPECT_EQ(finish_loadsave, 1);
  EXPECT_STREQ(filename_load, (dir + "/water.shd").c_str());
  EXPECT_FALSE(Window("appload")->visible);
  EXPECT_EQ(ViewFocusCalls, focus + 1);
}

TEST_F(GenericBrowserTest, LoadAgainWithoutADoubleClickReturnsThePreviousFile) {
  const std::string dir = Folder("anims");
  MakeFiles(dir, {"sub/", "walk.anim"});
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  OpenBrowser(file, "appload", {"anim"}, dir);
  ASSERT_TRUE(DoubleClick(BrowserOf("appload"), 0, "walk.anim"));
  Load()->doLoad();
  ASSERT_EQ(finish_loadsave, 1);

  // Second opening: a folder double-clicked, then Load.
  finish_loadsave = 0;
  OpenBrowser(file, "appload", {"anim"}, dir);
  ASSERT_TRUE(DoubleClick(BrowserOf("appload"), 0, "sub"));
  Load()->doLoad();
  EXPECT_EQ(finish_loadsave, 1);
  EXPECT_STREQ(filename_load, (dir + "/walk.anim").c_str());

  // Third opening, nothing clicked.
  finish_loadsave = 0;
  OpenBrowser(file, "appload", {"anim"}, dir);
  Load()->doLoad();
  EXPECT_EQ(finish_loadsave, 1);
  EXPECT_STREQ(filename_load, (dir + "/walk.anim").c_str());
}

TEST_F(GenericBrowserTest, LoadWithOnlyAFolderEverDoubleClickedIsACancel) {
  const std::string dir = Folder("trees");
  MakeFiles(dir, {"sub/"});
  filename_load[0] = 0;
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  OpenBrowser(file, "appload", {"xml"}, dir);
  ASSERT_TRUE(DoubleClick(BrowserOf("appload"), 0, "sub"));
  Load()->doLoad();
  EXPECT_EQ(finish_loadsave, -1);
  EXPECT_FALSE(Window("appload")->visible);
}

TEST_F(GenericBrowserTest, CancelRestoresTheFolderAfterFolderDoubleClicks) {
  const std::string dir = Folder("cancel");
  MakeFiles(dir, {"a/b/"});
  struct Case {
    const char* outlet;
    const char* cancel;
  } cases[] = {{"appload", "doForget:"}, {"appsave", "doForget:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outlet);
    snprintf(current_path, sizeof current_path, "%s", dir.c_str());
    OpenBrowser(file, c.outlet, {"anim"}, dir);
    kit::Browser* b = BrowserOf(c.outlet);
    ASSERT_TRUE(DoubleClick(b, 0, "a"));
    ASSERT_TRUE(DoubleClick(b, 1, "b"));
    if (!strcmp(c.outlet, "appsave")) EXPECT_STREQ(current_path, (dir + "/a/b").c_str());
    finish_loadsave = 0;
    const int focus = ViewFocusCalls;
    ASSERT_TRUE(kit::SendControllerMessage(file, c.outlet, c.cancel));
    EXPECT_STREQ(current_path, dir.c_str());
    EXPECT_EQ(finish_loadsave, -1);
    EXPECT_FALSE(Window(c.outlet)->visible);
    EXPECT_EQ(ViewFocusCalls, focus + 1);
  }
}

// Escape, the close box and the Cancel button all press the window's cancel
// button: the folder comes back and a waiting caller gets -1.
TEST_F(GenericBrowserTest, EveryWindowsCancelButtonRestoresTheFolder) {
  const std::string dir = Folder("escape");
  for (const char* outlet :
       {"appload", "appsave", "inside", "import", "importbank", "objs", "export0", "export1", "export2"}) {
    SCOPED_TRACE(outlet);
    snprintf(current_path, sizeof current_path, "%s", dir.c_str());
    ASSERT_TRUE(OpenBrowser(file, outlet, {"obj"}, dir));
    snprintf(current_path, sizeof current_path, "/moved");
    finish_loadsave = 0;
    const int focus = ViewFocusCalls;
    ASSERT_TRUE(kit::DriverPressCancel(Window(outlet)));
    Pump();
    EXPECT_FALSE(Window(outlet)->visible);
    EXPECT_STREQ(current_path, dir.c_str());
    EXPECT_EQ(ViewFocusCalls, focus + 1);
    if (!strcmp(outlet, "appload") || !strcmp(outlet, "appsave")) EXPECT_EQ(finish_loadsave, -1);
  }
}

TEST_F(GenericBrowserTest, SaveDoubleClickFillsTheNameOnlyForTheExpectedExtension) {
  const std::string dir = Folder("bones");
  MakeFiles(dir, {"tree.XML", "walk.anim", "sub/"});
  struct Case {
    const char* expected;
    const char* clicked;
    bool fills;
  } cases[] = {
      {"xml", "tree.XML", true},    // letter case ignored
      {"xml", "walk.anim", false},  // another type keeps the typed name
      {"anim", "walk.anim", true},
      {"anim", "tree.XML", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expected) + " " + c.clicked);
    snprintf(current_path, sizeof current_path, "%s", "/nowhere");
    snprintf(str_extension_save, sizeof str_extension_save, "%s", c.expected);
    OpenBrowser(file, "appsave", {"xml", "anim"}, dir);
    NameOf("appsave")->SetString("typed");
    ASSERT_TRUE(DoubleClick(BrowserOf("appsave"), 0, c.clicked));
    EXPECT_STREQ(NameOf("appsave")->value, c.fills ? (dir + "/" + c.clicked).c_str() : "typed");
    EXPECT_STREQ(current_path, dir.c_str());
  }
}

TEST_F(GenericBrowserTest, BoneTreeSaveTakesTreeXmlAndMovesTheFolder) {
  const std::string dir = Folder("bonetree");
  MakeFiles(dir, {"tree.XML", "walk.dataanim"});
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  SaveTREEC();
  ASSERT_TRUE(Window("appsave")->visible);
  EXPECT_STREQ(str_extension_save, "xml");
  EXPECT_EQ(ColumnNames(BrowserOf("appsave"), 0), (std::vector<std::string>{"tree.XML"}));
  snprintf(current_path, sizeof current_path, "/elsewhere");
  ASSERT_TRUE(DoubleClick(BrowserOf("appsave"), 0, "tree.XML"));
  EXPECT_STREQ(NameOf("appsave")->value, (dir + "/tree.XML").c_str());
  EXPECT_STREQ(current_path, dir.c_str());
}

// A drive's queued answer acts on the window the bridge opens, through the
// same clicks a user makes; the caller's wait ends with the answer.
TEST_F(GenericBrowserTest, QueuedAnswerChoosesThroughTheWindow) {
  const std::string dir = Folder("answers");
  MakeFiles(dir, {"sub/walk.anim"});
  const std::string walk = dir + "/sub/walk.anim", fresh = dir + "/run.anim";
  struct Case {
    const char* name;
    void (*bridge)();
    std::string answer;  // empty: cancel
    int finish;
    const char* chosen;  // filename_load or filename_save
  } cases[] = {
      {"load a file two columns down", LoadANIMC, walk, 1, filename_load},
      {"save to a new name", SaveANIMC, fresh, 1, filename_save},
      {"load cancelled", LoadANIMC, "", -1, nullptr},
      {"save cancelled", SaveANIMC, "", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    snprintf(current_path, sizeof current_path, "%s", dir.c_str());
    filename_load[0] = filename_save[0] = 0;
    DialogAnswersClear();
    ASSERT_TRUE(c.answer.empty() ? DialogAnswerCancel() : DialogAnswerPath(c.answer.c_str()));
    c.bridge();
    for (int pass = 0; pass < 200 && finish_loadsave == 0; pass++) Pump(1);
    EXPECT_EQ(finish_loadsave, c.finish);
    if (c.chosen) EXPECT_STREQ(c.chosen, c.answer.c_str());
    EXPECT_FALSE(Window("appload")->visible);
    EXPECT_FALSE(Window("appsave")->visible);
    EXPECT_STREQ(current_path, dir.c_str());
  }
}

TEST_F(GenericBrowserTest, SaveToANewPathAnswersAtOnce) {
  const std::string dir = Folder("save");
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  snprintf(str_extension_save, sizeof str_extension_save, "anim");
  OpenBrowser(file, "appsave", {"anim"}, dir);
  EXPECT_STREQ(NameOf("appsave")->value, dir.c_str());  // reload shows the folder
  const std::string target = dir + "/walk";
  NameOf("appsave")->SetString(target.c_str());
  ASSERT_TRUE(kit::SendControllerMessage(file, "appsave", "doSave:"));
  EXPECT_EQ(finish_loadsave, 1);
  EXPECT_STREQ(filename_save, target.c_str());
  EXPECT_FALSE(Window("appsave")->visible);
  EXPECT_FALSE(Window("overwritesave") && Window("overwritesave")->visible);
}

TEST_F(GenericBrowserTest, SaveRefusesAnEmptyOrTooLongName) {
  const std::string dir = Folder("refuse");
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  const std::string longName = dir + "/" + std::string(1100, 'n');
  struct Case {
    std::string name;
    const char* message;
  } cases[] = {{"", ""}, {longName, "Problem accessing file."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    OpenBrowser(file, "appsave", {"anim"}, dir);
    finish_loadsave = 0;
    filename_save[0] = 0;
    POK_INFO_Text[0] = 0;
    NameOf("appsave")->SetString(c.name.c_str());
    Save()->doSave();
    EXPECT_EQ(finish_loadsave, 0);
    EXPECT_STREQ(filename_save, "");
    EXPECT_STREQ(POK_INFO_Text, c.message);
    EXPECT_TRUE(Window("appsave")->visible);
  }
}

TEST_F(GenericBrowserTest, SaveOntoAnExistingPathAsksFirst) {
  const std::string dir = Folder("overwrite");
  MakeFiles(dir, {"walk.anim"});
  enum Answer { CONFIRM, DECLINE, QUIT };
  struct Case {
    const char* name;
    std::string target;  // empty: the folder path reload shows
    Answer answer;
    int finish;
  } cases[] = {
      {"file, confirmed", dir + "/walk.anim", CONFIRM, 1},
      {"file, declined", dir + "/walk.anim", DECLINE, -1},
      {"folder path, confirmed", "", CONFIRM, 1},
      {"quit while asking", dir + "/walk.anim", QUIT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    snprintf(current_path, sizeof current_path, "%s", dir.c_str());
    snprintf(str_extension_save, sizeof str_extension_save, "anim");
    finish_loadsave = 0;
    OpenBrowser(file, "appsave", {"anim"}, dir);
    if (!c.target.empty()) NameOf("appsave")->SetString(c.target.c_str());
    DialogAnswersClear();
    if (c.answer == CONFIRM) ASSERT_TRUE(DialogAnswerValue(1));
    if (c.answer == DECLINE) ASSERT_TRUE(DialogAnswerCancel());
    ShellQuitRequested = c.answer == QUIT;  // no answer comes: only the quit ends the wait
    Save()->doSave();
    ShellQuitRequested = 0;
    // Asked first; an answer closed the question, a quit leaves it.
    EXPECT_EQ(Window("overwritesave")->visible, c.answer == QUIT);
    kit::CloseWindow(Window("overwritesave"));
    EXPECT_EQ(finish_loadsave, c.finish);
    EXPECT_STREQ(filename_save, c.target.empty() ? dir.c_str() : c.target.c_str());
    EXPECT_FALSE(Window("appsave")->visible);
  }
  DialogAnswersClear();
}

class InsideDialogTest : public GenericBrowserTest {
 protected:
  void SetUp() override {
    GenericBrowserTest::SetUp();
    FreeInsideFiles(&Scene.InsideFiles);
    FilesIQEL.Free();
  }
  void TearDown() override {
    FreeInsideFiles(&Scene.InsideFiles);
    FilesIQEL.Free();
    GenericBrowserTest::TearDown();
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    kit::TableView* t = Get<kit::TableView>("inside", "table");
    for (int r = 0, n = t->NumberOfRows(); r < n; r++) rows.push_back(t->rowText(t->dataSource, t, r));
    return rows;
  }
};

TEST_F(InsideDialogTest, AddsTheSelectedFilesRemovesTheSelectedRowsAndCloses) {
  const std::string dir = Folder("inside");
  MakeFiles(dir, {"a.txt", "b.txt", "c.png", "d.wav", "sub/"});
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  ASSERT_EQ(AddFILE((dir + "/b.txt").c_str()), 1);
  OpenBrowser(file, "inside", {"video", "movie", "shd", "ogg", "wav", "mod", "xm", "s3m", "zik", "dat", "txt",
                               "erl", "gif", "qel", "png", "jp2", "j2k", "qelvr", "h"},
              dir);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b.txt"}));

  // Three files of which one is stored already, and a folder without a dot.
  kit::Browser* b = BrowserOf("inside");
  ASSERT_TRUE(Click(b, 0, "a.txt"));
  ASSERT_TRUE(Click(b, 0, "b.txt", true));
  ASSERT_TRUE(Click(b, 0, "c.png", true));
  ASSERT_TRUE(Click(b, 0, "sub", true));
  std::vector<std::string> shown;
  static std::vector<std::string>* seen;
  seen = &shown;
  InfoFunction previous = POK_INFOHook;
  POK_INFOHook = [](const char* m) { seen->push_back(m); };
  ASSERT_TRUE(kit::SendControllerMessage(file, "inside", "doAdd:"));
  POK_INFOHook = previous;
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b.txt", "a.txt", "c.png"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"Some files are already in the list."}));

  ASSERT_TRUE(Click(b, 0, "d.wav"));
  ASSERT_TRUE(kit::SendControllerMessage(file, "inside", "doAdd:"));
  kit::TableView* t = Get<kit::TableView>("inside", "table");
  ASSERT_TRUE(t->SelectRow(0));
  ASSERT_TRUE(t->ExtendSelection(2, false));
  ASSERT_TRUE(kit::SendControllerMessage(file, "inside", "doSub:"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.txt", "d.wav"}));
  EXPECT_EQ(Scene.InsideFiles.Count(), 2);

  snprintf(current_path, sizeof current_path, "/moved");
  const int focus = ViewFocusCalls;
  ASSERT_TRUE(kit::SendControllerMessage(file, "inside", "doOk:"));
  EXPECT_STREQ(current_path, dir.c_str());
  EXPECT_FALSE(Window("inside")->visible);
  EXPECT_EQ(ViewFocusCalls, focus + 1);
}

TEST_F(InsideDialogTest, ReloadShowsTheStoredFilesAndADoubleClickedFileReloadsTheTable) {
  const std::string dir = Folder("insidereload");
  MakeFiles(dir, {"x.txt", "y.txt"});
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  OpenBrowser(file, "inside", {"txt"}, dir);
  EXPECT_TRUE(Rows().empty());
  AddFILE((dir + "/x.txt").c_str());
  AddFILE((dir + "/y.txt").c_str());
  ASSERT_TRUE(kit::SendControllerMessage(file, "inside", "reload"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"x.txt", "y.txt"}));
  EXPECT_EQ(nbfileqel, 2);
  kit::TableView* t = Get<kit::TableView>("inside", "table");
  const int reloads = t->reloads;
  ASSERT_TRUE(DoubleClick(BrowserOf("inside"), 0, "y.txt"));
  EXPECT_GT(t->reloads, reloads);
  EXPECT_STREQ(NameOf("inside")->value, (dir + "/y.txt").c_str());
}

}  // namespace
