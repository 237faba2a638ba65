// The bridges over real windows: each sets its globals, pauses the frames,
// sends its preparation message by name and shows its controller's window;
// queued answers act on that window; a missing controller keeps the least
// form; waits end when the application quits.
#include <SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "editor/dialogs/bridges.h"
#include "editor/dialogs/browsing.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/frame/deferred.h"  // Required for: WaitForBrowser()
#include "editor/state/extra_files.h"
#include "editor/state/folders.h"
#include "editor/state/queues.h"
#include "editor/toolkit/toolkit.h"
#include "editor_harness.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/bridge.h"  // Required for: CreateDialogC()
#include "platform/duzod/input.h"
#include "platform/duzod/startup.h"
#include "platform/kit/app.h"
#include "platform/kit/controls.h"
#include "platform/kit/drive.h"
#include "platform/kit/screen.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"

namespace {

// A controller that logs the messages it gets, with the bridge's argument for
// those that carry one, and closes on doOk: and doForget:.
struct TestDialog {
  kit::DialogWindow* window = nullptr;
  std::string outlet;
};

std::vector<std::string> messages;

const char* const kTree[] = {"/r", "/r/sub", "/r/sub/a.qel"};
// The browser's items: "/r" holds "/r/sub", which holds the scene "/r/sub/a.qel".
kit::BrowserDelegate TreeDelegate() {
  kit::BrowserDelegate d;
  d.rootItem = [](void*) -> void* { return (void*)kTree[0]; };
  d.childCount = [](void*, void* item) { return item == kTree[2] ? 0 : 1; };
  d.child = [](void*, void* item, int) -> void* { return (void*)(item == kTree[0] ? kTree[1] : kTree[2]); };
  d.isLeaf = [](void*, void* item) { return item == kTree[2]; };
  d.name = [](void*, void* item) { return strrchr((const char*)item, '/') + 1; };
  d.path = [](void*, void* item) { return (const char*)item; };
  return d;
}

const char* const kSelectors[] = {"reset", "setthumb", "reload",      "set",        "set:",     "set2:",
                                  "setParam:", "setText:", "run", "reloadInfos", "selectnull", "checkInit"};
template <int I>
void Log(void*, kit::Control*) {
  std::string m = kSelectors[I];
  if (m.back() == ':') m += std::to_string(BridgeMessageArgument().number) + "/" + BridgeMessageArgument().text;
  messages.push_back(m);
}
template <int... I>
kit::ActionFunction Find(const char* name, std::integer_sequence<int, I...>) {
  kit::ActionFunction f = nullptr;
  ((f = !f && !strcmp(name, kSelectors[I]) ? Log<I> : f), ...);
  return f;
}

void Closing(void* t, kit::Control*, const char* what) {
  TestDialog* d = (TestDialog*)t;
  messages.push_back(what);
  kit::CloseWindow(d->window);
  ViewFocusC();
}

kit::ActionFunction TestAction(const char* name) {
  if (!strcmp(name, "doOk:")) return [](void* t, kit::Control* c) { Closing(t, c, "doOk:"); };
  if (!strcmp(name, "doForget:")) return [](void* t, kit::Control* c) { Closing(t, c, "doForget:"); };
  if (!strcmp(name, "double:"))
    return [](void*, kit::Control* c) {
      kit::Browser* b = static_cast<kit::Browser*>(c);
      const void* item = b->ItemAt(b->clickedColumn, b->clickedRow);
      messages.push_back(std::string("double:") + (item ? (const char*)item : "?"));
    };
  return Find(name, std::make_integer_sequence<int, sizeof kSelectors / sizeof *kSelectors>());
}

// Every outlet a bridge of these tests opens, each with a field, a browser, a
// file-name field and OK and Cancel.
const char* const kOutlets[] = {"loadqel", "saveqel", "loadtex", "loadraw", "video",    "import",  "importbank",
                                "objs",    "appload", "appsave", "export0", "export1",  "export2", "genapk",
                                "inside",  "movie",   "loadimg", "str",     "light",    "attrwo",  "attradd",
                                "dyn",     "color",   "texmod",  "debug",   "overwrite", "settings", "falloff",
                                "reflect", "newqel",  "comment"};

std::string TestInterface() {
  std::string ui = "delegate BridgeTestDelegate\n";
  for (const char* o : kOutlets) {
    ui += std::string("controller BridgeTestDialog ") + o + "\n";
    ui += "window \"Test\" 0 0 400 300\n";
    ui += "control field first 20 250 200 24 \"\" -\n";
    ui += "control browser _browser 20 90 360 150 \"\" double:\n";
    ui += "control field FileName 20 55 200 24 \"\" -\n";
    ui += "control button doForget 190 15 90 28 \"Cancel\" doForget:\n";
    ui += "control button doOk 290 15 90 28 \"OK\" doOk:\n";
    ui += "default doOk\ncancel doForget\n";
  }
  return ui;
}

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.Open()) << h.error();
    kit::ControllerClass d;
    d.name = "BridgeTestDelegate";
    d.create = []() -> void* { return new int(0); };
    d.destroy = [](void* p) { delete (int*)p; };
    kit::RegisterControllerClass(d);
    kit::ControllerClass c;
    c.name = "BridgeTestDialog";
    c.create = []() -> void* { return new TestDialog(); };
    c.destroy = [](void* p) { delete (TestDialog*)p; };
    c.setOutlet = [](void* p, const char* outlet, void* object) {
      if (strcmp(outlet, "window")) return false;
      ((TestDialog*)p)->window = (kit::DialogWindow*)object;
      return true;
    };
    c.action = TestAction;
    kit::RegisterControllerClass(c);
    Load(TestInterface());
    ViewFocusCHook = ShellViewFocus;
    snprintf(current_path, sizeof current_path, "/models");
    snprintf(current_path_textures, sizeof current_path_textures, "/pictures");
    Clear();
  }
  void TearDown() override {
    ViewFocusCHook = nullptr;
    kit::ForgetWindows();
    kit::FreeInterfaceFile(file);
    DialogAnswersClear();
    h.Close();
  }
  void Load(const std::string& text) {
    if (file) kit::FreeInterfaceFile(file);
    char error[256] = "";
    file = kit::LoadInterfaceText(text.c_str(), (int)text.size(), error, sizeof error);
    ASSERT_NE(file, nullptr) << error;
    for (const char* o : kOutlets) {
      kit::Control* b = kit::InterfaceControl(file, o, "_browser");
      if (!b) continue;
      kit::Browser* browser = static_cast<kit::Browser*>(b);
      browser->delegate = TreeDelegate();
      browser->delegateSet = true;
      browser->ReloadColumn(0);
    }
  }
  void Clear() {
    messages.clear();
    DialogAnswersClear();
    DialogCallsClear();
    for (int i = kit::WindowCount() - 1; i >= 0; i--) kit::CloseWindow(kit::WindowAt(i));
    MainFrame = 1;
    command_act = -1;
    command_str[0] = 0;
  }
  kit::TextField* Field(const char* outlet, const char* name) const {
    return static_cast<kit::TextField*>(kit::InterfaceControl(file, outlet, name));
  }
  static std::string Log() {
    std::string s;
    for (const std::string& m : messages) s += (s.empty() ? "" : ",") + m;
    return s;
  }
  void Pump(int n = 3) {
    for (int i = 0; i < n; i++) ReadEvents();
  }

  EditorHarness h;
  kit::InterfaceFile* file = nullptr;
};

const std::string kMixamo = "<mixamo>";

}  // namespace

TEST_F(BridgeTest, FileBrowsersSetTheirFilterAndFoldersThenShowAndReload) {
  struct Row {
    const char* name;
    void (*bridge)();
    const char* outlet;
    int count;
    const char* first;
    const char* last;
    std::string start, back;
    const char* log;
  } rows[] = {
      {"LoadC", LoadC, "loadqel", 3, "qel", "bank", "/models", "/models", "reset,reload"},
      {"SaveC", SaveC, "saveqel", 3, "qel", "bank", "/models", "/models", "setthumb,reload"},
      {"LoadTEXC", LoadTEXC, "loadtex", 12, "png", "jpeg", "/pictures", "/pictures", "reload"},
      {"LoadRAWC", LoadRAWC, "loadraw", 12, "png", "jpeg", "/pictures", "/pictures", "reload"},
      {"SaveVideoC", SaveVideoC, "video", 1, "movie", "movie", "/pictures", "/pictures", ""},
      {"ImporterC", ImporterC, "import", 18, "3ds", "ply", "/models", "/models", "reload"},
      {"ImporterBankC", ImporterBankC, "importbank", 18, "3ds", "ply", "/models", "/models", "reload"},
      {"ImporterObjsC", ImporterObjsC, "objs", 1, "obj", "obj", "/models", "/models", "reload"},
      {"LoadSHADERSC", LoadSHADERSC, "appload", 1, "shd", "shd", "/models", "/models", "reload"},
      {"LoadANIMC", LoadANIMC, "appload", 1, "anim", "anim", "/models", "/models", "reload"},
      {"SaveANIMC", SaveANIMC, "appsave", 1, "anim", "anim", "/models", "/models", "reload"},
      {"LoadTREEDAC", LoadTREEDAC, "appload", 1, "dataanim", "dataanim", kMixamo, "/models", "reload"},
      {"SaveTREEDAC", SaveTREEDAC, "appsave", 1, "dataanim", "dataanim", kMixamo, "/models", "reload"},
      {"LoadTREEC", LoadTREEC, "appload", 2, "xml", "xanm", "/models", "/models", "reload"},
      {"SaveTREEC", SaveTREEC, "appsave", 1, "xml", "xml", "/models", "/models", "reload"},
      {"GenerateAPKC", GenerateAPKC, "genapk", 13, "qel", "gif", "/models", "/models", "reload"},
      {"InsideQELC", InsideQELC, "inside", 19, "video", "h", "/models", "/models", "reload"},
      {"GenerateMovieC", GenerateMovieC, "movie", 12, "png", "gif", "/models", "/models", "reload"},
      {"LoadIMGC", LoadIMGC, "loadimg", 2, "png", "jp2", "/pictures", "/pictures", "reload"},
      {"LoadIMGC2", LoadIMGC2, "loadimg", 11, "png", "dds", "/pictures", "/pictures", "reload"},
  };
  const std::string mixamo = std::string(parentdir) + "/Mixamo";
  for (const Row& r : rows) {
    Clear();
    finish_loadsave = 7;
    RAW_LOAD = 0;
    r.bridge();
    kit::DialogWindow* w = kit::InterfaceWindow(file, r.outlet);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(MainFrame, 0) << r.name;
    EXPECT_TRUE(w->visible) << r.name;
    EXPECT_EQ(kit::KeyWindow(), w) << r.name;
    EXPECT_EQ(w->level, kit::WINDOW_LEVEL_FLOATING) << r.name;
    EXPECT_EQ(Log(), r.log) << r.name;
    EXPECT_EQ(nExtBrowser, r.count) << r.name;
    EXPECT_STREQ(ExtBrowser[0], r.first) << r.name;
    EXPECT_STREQ(ExtBrowser[r.count - 1], r.last) << r.name;
    EXPECT_EQ(urlstart, r.start == kMixamo ? mixamo : r.start) << r.name;
    EXPECT_EQ(tmp_current_path, r.back) << r.name;
    const bool generic = !strcmp(r.outlet, "appload") || !strcmp(r.outlet, "appsave");
    EXPECT_EQ(finish_loadsave, generic ? 0 : 7) << r.name;
    const DialogCall* call = DialogCallAt(DialogCallsKept() - 1);
    ASSERT_NE(call, nullptr);
    EXPECT_STREQ(call->bridge, r.name);
    EXPECT_TRUE(call->shown);
  }
  EXPECT_EQ(RAW_LOAD, 0);
  Clear();
  LoadRAWC();
  EXPECT_EQ(RAW_LOAD, 1) << "the raw browser's waiting caller loops while it is 1";
  Clear();
  SaveTREEDAC();
  EXPECT_STREQ(str_extension_save, "dataanim");
  SaveTREEC();
  EXPECT_STREQ(str_extension_save, "xml");
}

TEST_F(BridgeTest, BoneAnimationBrowserStartsInMixamoButCancelRestoresTheModelFolder) {
  FileBrowsing browsing;
  browsing.window = kit::InterfaceWindow(file, "appload");
  browsing.folder = current_path;
  LoadTREEDAC();
  EXPECT_EQ(std::string(urlstart), std::string(parentdir) + "/Mixamo");
  snprintf(current_path, sizeof current_path, "/models/walks");  // a folder double-clicked meanwhile
  browsing.Cancel();
  EXPECT_STREQ(current_path, "/models");
  EXPECT_FALSE(browsing.window->visible);
  EXPECT_EQ(MainFrame, 1);
}

TEST_F(BridgeTest, PreparationMessagesCarryTheirArgument) {
  struct Row {
    const char* name;
    std::function<void()> bridge;
    const char* outlet;
    const char* log;
  } rows[] = {
      {"SelectNamesC", SelectNamesC, "str", "setParam:1/"},
      {"addSelectNamesStrictC", addSelectNamesStrictC, "str", "setParam:16/"},
      {"ChangeIndexC", ChangeIndexC, "str", "setParam:18/"},
      {"SetPivotNameC", SetPivotNameC, "str", "setParam:19/"},
      {"LightParamC", [] { LightParamC(4); }, "light", "set:4/"},
      {"DynLightParam1C", [] { DynLightParam1C(2); }, "dyn", "set:2/"},
      {"DynLightParam2C", [] { DynLightParam2C(3); }, "dyn", "set2:3/"},
      {"SetColorC", [] { SetColorC(5); }, "color", "setParam:5/"},
      {"AttributesC added", [] { AttributesC(1, 7); }, "attradd", "set:7/"},
      {"AttributesC world", [] { AttributesC(0, 6); }, "attrwo", "set:6/"},
      {"TEXModifierC", [] { TEXModifierC(1); }, "texmod", "reloadInfos"},
      {"CommentC", [] { CommentC("a note"); }, "comment", "set:0/a note"},
      {"DebugTextC", [] { DebugTextC("trace"); }, "debug", "setText:0/trace"},
      {"SettingsC", SettingsC, "settings", "set"},
      {"ParamsValueDLC", ParamsValueDLC, "falloff", "run"},
      {"ReflectC", ReflectC, "reflect", "set"},
      {"NewC", NewC, "newqel", ""},
      {"OverwriteC", OverwriteC, "overwrite", ""},
  };
  for (const Row& r : rows) {
    Clear();
    UpdateStuffs = 0;
    r.bridge();
    kit::DialogWindow* w = kit::InterfaceWindow(file, r.outlet);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible) << r.name;
    EXPECT_EQ(w->level, kit::WINDOW_LEVEL_FLOATING) << r.name;
    EXPECT_EQ(MainFrame, 0) << r.name;
    EXPECT_EQ(Log(), r.log) << r.name;
    EXPECT_EQ(UpdateStuffs, !strcmp(r.outlet, "attradd") ? 1 : 0) << r.name;
  }
  Clear();
  settexturefrommodifier = 0;
  TEXModifierC(1);
  EXPECT_EQ(settexturefrommodifier, 1);
  EXPECT_STREQ(tmp_current_path, "/pictures");
  OverwriteExportC();
  EXPECT_EQ(overwrite_param, 47);
  OverwriteC();
  EXPECT_EQ(overwrite_param, 46);
}

TEST_F(BridgeTest, ExportTableSetsTitleAndExtension) {
  struct Row {
    int format;
    const char* title;
    const char* filter;
    const char* extension;  // GetExtensionExport
  } rows[] = {
      {27, ".OBJ Export", "obj", "obj"},
      {8, ".OBJ Export", "obj", ""},
      {0, ".3D Export", "3d", "3d"},
      {19, ".3D Export", "3d", ""},
      {13, "Mapping Export", "", "png"},
      {14, "Render Export", "png", "png"},
      {15, ".MOVIE Export", "movie", "movie"},
      {17, ".MOVIE Export", "movie", "movie"},
      {21, "Color Stereo Export", "png", "png"},
      {30, "Color Stereo Export", "png", ""},
      {31, "Color Stereo Export", "png", ""},
      {33, ".PLY Point Cloud Export", "ply", "ply"},
      {34, ".PLY Point Cloud Export", "ply", ""},
      {-1, ".PLY Point Cloud Export", "ply", ""},
      {25, ".STL Export", "stl", "stl"},
  };
  for (const Row& r : rows) {
    export_file_format = r.format;
    nExtBrowser = 5;
    setExtensionExport();
    EXPECT_EQ(nExtBrowser, 1) << r.format;
    EXPECT_STREQ(title_export_window, r.title) << r.format;
    EXPECT_STREQ(ExtBrowser[0], r.filter) << r.format;
    EXPECT_STREQ(GetExtensionExport(), r.extension) << r.format;
  }
}

TEST_F(BridgeTest, SaveShowsTheSceneNameAndExportsAnEmptyOne) {
  snprintf(QEL_FILENAME, sizeof QEL_FILENAME, "/models/scene.qel");
  Field("saveqel", "FileName")->SetString("old");
  SaveC();
  EXPECT_STREQ(Field("saveqel", "FileName")->value, "/models/scene.qel");
  struct Row {
    void (*bridge)();
    const char* outlet;
  } rows[] = {{Export0C, "export0"}, {Export1C, "export1"}, {Export2C, "export2"}};
  for (const Row& r : rows) {
    Clear();
    export_file_format = 27;
    Field(r.outlet, "FileName")->SetString("old.obj");
    r.bridge();
    EXPECT_STREQ(Field(r.outlet, "FileName")->value, "") << r.outlet;
    EXPECT_STREQ(kit::InterfaceWindow(file, r.outlet)->title, ".OBJ Export") << r.outlet;
    EXPECT_STREQ(ExtBrowser[0], "obj");
    EXPECT_EQ(Log(), "reload") << r.outlet;
  }
  QEL_FILENAME[0] = 0;
}

TEST_F(BridgeTest, ABridgeCalledTwiceShowsTheSameWindowAgain) {
  LoadC();
  kit::DialogWindow* w = kit::InterfaceWindow(file, "loadqel");
  const int shown = kit::WindowCount();
  double vw = 0, vh = 0;
  kit::ViewSize(&vw, &vh);
  const kit::Rect r = kit::WindowRectInView(w);
  EXPECT_NEAR(r.x + r.w / 2, vw / 2, 1) << "centred at the first showing";
  w->content.x += 13;  // moved by the user
  const kit::Rect moved = w->content;
  LoadC();
  EXPECT_EQ(kit::WindowCount(), shown);
  EXPECT_EQ(kit::KeyWindow(), w);
  EXPECT_EQ(w->content.x, moved.x) << "only the first showing centres the window";
  EXPECT_EQ(Log(), "reset,reload,reset,reload");
  kit::CloseWindow(w);
  LoadC();
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(kit::WindowCount(), shown);
}

TEST_F(BridgeTest, MissingControllerKeepsTheLeastForm) {
  Load("delegate BridgeTestDelegate\n");
  struct Row {
    const char* name;
    void (*bridge)();
    int* flag;
    int before, after;
  } rows[] = {
      {"LoadRAWC", LoadRAWC, &RAW_LOAD, 1, 0},
      {"LoadIMGC", LoadIMGC, &LOADIMGLINK, 1, 0},
      {"LoadSHADERSC", LoadSHADERSC, &finish_loadsave, 0, -1},
      {"LoadANIMC", LoadANIMC, &finish_loadsave, 0, -1},
      {"OverwriteSaveC", OverwriteSaveC, &overwrite_result, 0, -1},
      {"TessBumpC", TessBumpC, &TessBumpDialog, 1, 0},
      {"TessRoundC", TessRoundC, &TessRoundDialog, 1, 0},
      {"ParamsValueDLC", ParamsValueDLC, &ParamsValueDialog, 1, 0},
      {"LandC", LandC, &LandDialog, 1, 0},
      {"ReflectC", ReflectC, &endappreflect, 0, 1},
      {"SettingsC", SettingsC, &exit_settings, 0, 1},
      {"ScaleC", ScaleC, &RETURNOFTHEREVENANT, 0, 2},
      {"GenHighlightC", GenHighlightC, &RETURNOFTHEREVENANT, 0, 2},
      {"AboutC", AboutC, nullptr, 0, 0},
      {"CalculateC", CalculateC, nullptr, 0, 0},
  };
  for (const Row& r : rows) {
    Clear();
    if (r.flag) *r.flag = r.before;
    r.bridge();
    EXPECT_EQ(MainFrame, 1) << r.name;
    EXPECT_EQ(kit::WindowCount(), 0) << r.name;
    if (r.flag) {
      EXPECT_EQ(*r.flag, r.after) << r.name;
    }
    const DialogCall* call = DialogCallAt(DialogCallsKept() - 1);
    ASSERT_NE(call, nullptr) << r.name;
    EXPECT_STREQ(call->bridge, r.name);
    EXPECT_FALSE(call->shown);
  }
  Clear();
  DialogAnswerPath("/models/a.qel");
  LoadC();
  EXPECT_EQ(command_act, 41);
  EXPECT_STREQ(command_str, "/models/a.qel");
  EXPECT_EQ(MainFrame, 1);
}

TEST_F(BridgeTest, QueuedAnswersActOnTheWindowThroughEvents) {
  struct Row {
    const char* name;
    void (*bridge)();
    const char* answer;
    const char* outlet;
    const char* field;  // the field the answer goes into, null none
    const char* typed;
    const char* log;
  } rows[] = {
      {"save path", SaveANIMC, "/models/walk.anim", "appsave", "FileName", "/models/walk.anim", "reload,doOk:"},
      {"load path", LoadANIMC, "/r/sub/a.qel", "appload", nullptr, nullptr, "reload,double:/r/sub/a.qel,doOk:"},
      {"value", SettingsC, "2.5", "settings", "first", "2.5", "set,doOk:"},
      {"cancel", LoadC, "cancel", "loadqel", nullptr, nullptr, "reset,reload,doForget:"},
  };
  for (const Row& r : rows) {
    Clear();
    ASSERT_TRUE(DialogAnswerText(r.answer));
    r.bridge();
    EXPECT_EQ(DialogAnswersPending(), 0) << r.name;
    if (r.field) {
      EXPECT_STREQ(Field(r.outlet, r.field)->value, r.typed) << r.name;
    }
    EXPECT_EQ(MainFrame, 0) << r.name << ": the press waits for the pump";
    Pump();
    EXPECT_EQ(Log(), r.log) << r.name;
    EXPECT_FALSE(kit::InterfaceWindow(file, r.outlet)->visible) << r.name;
    EXPECT_EQ(MainFrame, 1) << r.name << ": frames run again once it closed";
  }
}

TEST_F(BridgeTest, DriveFileAnswerActsOnTheNextWindow) {
  RegisterEditorDriveKinds();  // false when an earlier test registered them: the kinds stay
  kit::LoadDriveText("frame 1 answer /models/out.anim\nframe 1 answer cancel\n", "test");
  kit::DriveBeforePump(1, kit::MainWindow());
  EXPECT_EQ(DialogAnswersPending(), 2);
  SaveANIMC();
  Pump();
  LoadC();
  Pump();
  EXPECT_STREQ(Field("appsave", "FileName")->value, "/models/out.anim");
  EXPECT_EQ(Log(), "reload,doOk:,reset,reload,doForget:");
  EXPECT_EQ(MainFrame, 1);
  kit::ClearDrive();
}

// A caller waiting on a dialog runs the drive file's passes: the tree line
// sees the window, the press line answers it.
TEST_F(BridgeTest, WaitingCallerTakesTheDriveFilesLines) {
  char folder[] = "/tmp/bridges_wait_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  kit::SetCaptureFolder(folder);
  kit::ClearDrive();
  kit::LoadDriveText("frame 1 tree waiting\nframe 3 press settings doOk\n", "test");
  SettingsC();
  kit::DialogWindow* w = kit::InterfaceWindow(file, "settings");
  ASSERT_TRUE(w->visible);
  int passes = 0;
  while (w->visible && passes < 20 && DialogWaitPass()) passes++;
  EXPECT_FALSE(w->visible) << "the drive file's press did not reach the window";
  EXPECT_EQ(Log(), "set,doOk:");
  EXPECT_EQ(MainFrame, 1);
  const std::string tree = std::string(folder) + "/waiting.txt";
  std::string text;
  if (FILE* f = fopen(tree.c_str(), "rb")) {
    char b[4096];
    for (size_t n; (n = fread(b, 1, sizeof b, f)) > 0;) text.append(b, n);
    fclose(f);
  }
  EXPECT_NE(text.find("window settings"), std::string::npos) << "the tree line did not run while waiting";
  remove(tree.c_str());
  rmdir(folder);
  kit::SetCaptureFolder("");
  kit::ClearDrive();
}

TEST_F(BridgeTest, WaitsEndWhenTheApplicationIsAskedToQuit) {
  static int exits = 0;
  exits = 0;
  kit::SetExitFunction([](int) { exits++; });
  LoadANIMC();
  ASSERT_EQ(finish_loadsave, 0);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(WaitForBrowser());
  EXPECT_EQ(finish_loadsave, -1);
  EXPECT_EQ(ShellQuitRequested, 1);
  EXPECT_FALSE(DialogWaitPass());
  EXPECT_EQ(exits, 1);
  ShellQuitRequested = 0;
  kit::SetExitFunction(nullptr);
  EXPECT_TRUE(DialogWaitPass());
}

TEST(FieldReaders, TakeTheLeadingNumberOrLeaveTheVariable) {
  struct Row {
    const char* text;
    bool isInt;
    int i;
    bool isFloat;
    float f;
  } rows[] = {{"12", true, 12, true, 12.0f},     {"  7.5xyz", true, 7, true, 7.5f}, {"-3", true, -3, true, -3.0f},
              {"abc", false, 99, false, 99.0f},  {"", false, 99, false, 99.0f},     {".25", false, 99, true, 0.25f},
              {"1e2", true, 1, true, 100.0f}};
  for (const Row& r : rows) {
    kit::TextField field;
    field.SetString(r.text);
    int i = 99;
    float f = 99.0f;
    EXPECT_EQ(getIntFromTextField(&field, &i), r.isInt) << r.text;
    EXPECT_EQ(i, r.i) << r.text;
    EXPECT_EQ(getFloatFromTextField(&field, &f), r.isFloat) << r.text;
    EXPECT_EQ(f, r.f) << r.text;
  }
  int i = 5;
  EXPECT_FALSE(getIntFromTextField(nullptr, &i));
  EXPECT_EQ(i, 5);
}

// A scene module's message box is a native window carrying the outlets drive
// files name: its wait runs the drive's passes, "press scriptbox ok" reaches
// its button (the box's event runs), and closing the main window while it is
// open ends the wait, the box closed as freeDialog would.
bool guardRan = false;
int boxExits = 0;
TEST_F(BridgeTest, AModulesMessageBoxIsPressedByItsOutletsAndACloseEndsItsWait) {
  boxExits = 0;
  kit::SetExitFunction([](int) { boxExits++; });
  kit::ClearDriveKinds();
  guardRan = false;
  ASSERT_TRUE(kit::RegisterDriveKind(
      "endwait", [](const char*, kit::DriveStep*) { return true; },
      [](const kit::DriveStep*) {
        guardRan = true;
        ShellQuitRequested = 1;
      }));
  bwDialog* d = new bwDialog("Note", 10, 10, 200, 120);
  ASSERT_EQ(DialogAddStaticText(d, "Saved.", 20, 10, 160, 20), 0);
  ASSERT_EQ(DialogAddButton(d, 6666667, "Ok", 25, 60, 150, 20), 1);
  windowing_dialogs[7] = d;
  d->native_slot = 7;
  SCRIPT_BOX_SLOT = 7;
  killDialogVar = nullptr;
  nevents = 0;
  ASSERT_EQ(EventAppend(events, &nevents, 7, 6666667, nullptr), 0);
  EVENT_ID = 0;
  ShellQuitRequested = 0;
  char folder[] = "/tmp/bridges_box_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  kit::SetCaptureFolder(folder);
  kit::LoadDriveText("frame 2 tree box\nframe 3 press scriptbox ok\nframe 6 close\nframe 40 endwait\n", "test");
  CreateDialogC(d);
  EXPECT_EQ(EVENT_ID, 6666667) << "the press did not reach the box's button";
  EXPECT_FALSE(guardRan) << "the close did not end the wait";
  EXPECT_EQ(ShellQuitRequested, 1);
  EXPECT_EQ(windowing_dialogs[7], nullptr);
  EXPECT_EQ(nevents, 0);
  std::string text;
  const std::string tree = std::string(folder) + "/box.txt";
  if (FILE* f = fopen(tree.c_str(), "rb")) {
    char b[4096];
    for (size_t n; (n = fread(b, 1, sizeof b, f)) > 0;) text.append(b, n);
    fclose(f);
  }
  EXPECT_NE(text.find("window scriptbox \"Note\""), std::string::npos) << text;
  EXPECT_NE(text.find("button ok \"Ok\""), std::string::npos) << text;
  EXPECT_NE(text.find("item0 \"Saved.\""), std::string::npos) << text;
  remove(tree.c_str());
  rmdir(folder);
  kit::SetCaptureFolder("");
  kit::ClearDrive();
  kit::ClearDriveKinds();
  RegisterEditorDriveKinds();
  SCRIPT_BOX_SLOT = -1;
  ShellQuitRequested = 0;
  EVENT_ID = 0;
  kit::SetExitFunction(nullptr);
}
