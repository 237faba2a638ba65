// The scene load, save and new-scene dialogs, and the blur of the scene
// thumbnail that the load window shows.
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "scene_files.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/imagedialogs.h"
#include "editor/dialogs/preview.h"
#include "editor/dialogs/scenedialogs.h"
#include "editor/state/extra_files.h"   // Required for: dont_load_textures, add_objects_to_the_scene
#include "editor/state/extra_vframe.h"  // Required for: MINIPLAY
#include "editor/state/folders.h"       // Required for: current_path_textures
#include "editor/state/modes.h"         // Required for: BRUSH_MANIA
#include "editor/toolkit/filesystemnode.h"
#include "foundation/globals.h"      // Required for: command_act, command_str, current_path
#include "foundation/hostwindows.h"  // Required for: urlstart, tmp_current_path, ViewFocusCalls, POK_INFO_Text
#include "image/png.h"
#include "platform/duzod/startup.h"  // Required for: MainFrame
#include "platform/kit/drive.h"
#include "platform/kit/window.h"
#include "scene/qel.h"
#include "scene/savefront.h"  // Required for: im_thumb
#include "scene/savestate.h"

namespace {

std::vector<unsigned char> Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  std::vector<unsigned char> p((size_t)w * (size_t)h * 4);
  for (size_t i = 0; i < p.size(); i += 4) p[i] = r, p[i + 1] = g, p[i + 2] = b, p[i + 3] = 255;
  return p;
}

}  // namespace

// A uniform thumbnail blurs to a uniform picture of its colour, whatever the
// sizes (the 121 weights sum to one, less a truncation), down to 1-pixel and
// 2-pixel sources whose samples all lie at the edges.
TEST(CalcFlou, UniformSourceGivesItsColour) {
  struct Case {
    int sw, sh, W, H;
  } cases[] = {{350, 196, 512, 512}, {256, 256, 512, 512}, {1, 1, 512, 512}, {2, 1, 64, 64},
               {1, 2, 64, 64},       {2, 2, 7, 3},         {16, 16, 1, 1},    {3000, 2, 40, 40}};
  for (const Case& c : cases) {
    const std::vector<unsigned char> src = Solid(c.sw, c.sh, 200, 40, 40);
    std::vector<unsigned char> out((size_t)c.W * (size_t)c.H * 4, 7);
    CalcFlou(src.data(), c.sw, c.sh, out.data(), c.W, c.H);
    for (size_t i = 0; i < out.size(); i += 4) {
      SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.W << "x" << c.H << " at " << i / 4);
      ASSERT_NEAR(out[i], 200, 1);
      ASSERT_NEAR(out[i + 1], 40, 1);
      ASSERT_NEAR(out[i + 2], 40, 1);
      ASSERT_EQ(out[i + 3], 255);
      ASSERT_EQ(out[i], out[0]);
    }
  }
}

// The last target rows sample rows past the source's bottom: those take the
// last row. With only the last row of a 256-row source lit, the bottom target
// row gets, per column, 126 and 253 (the blends of rows 254 and 255) and twice
// 255 (past the edge): 889 over 11 columns, 80. In the last column the two
// columns past the right edge take the ends of row 254 (black) instead: 74.
// Rows far above stay black.
TEST(CalcFlou, RowsPastTheBottomTakeTheLastRow) {
  std::vector<unsigned char> src = Solid(256, 256, 0, 0, 0);
  for (int x = 0; x < 256; x++) src[((size_t)255 * 256 + (size_t)x) * 4] = 255;
  std::vector<unsigned char> out(512 * 512 * 4);
  CalcFlou(src.data(), 256, 256, out.data(), 512, 512);
  for (int x = 5; x < 510; x++) EXPECT_EQ(out[((size_t)511 * 512 + (size_t)x) * 4], 80) << x;
  EXPECT_EQ(out[((size_t)511 * 512 + 511) * 4], 74);
  for (int x = 0; x < 512; x++) EXPECT_EQ(out[((size_t)400 * 512 + (size_t)x) * 4], 0) << x;
}

// Rows just above the top blend the first two rows outward (the row is cut
// toward zero), so with row 0 black and the rest red, the top target row's
// samples run 0 (three rows), -253.0, -126.5, 0, 126.5, 253.0, then 255 (three
// rows); the running sum, cut after each addition, ends at 8436: 69.
TEST(CalcFlou, TopRowsBlendTheFirstTwoOutward) {
  std::vector<unsigned char> src = Solid(64, 256, 255, 0, 0);
  for (int x = 0; x < 64; x++) src[(size_t)x * 4] = 0;
  std::vector<unsigned char> out(512 * 512 * 4);
  CalcFlou(src.data(), 64, 256, out.data(), 512, 512);
  for (int x = 0; x < 512; x++) EXPECT_EQ(out[(size_t)x * 4], 69) << x;
}

// Sizes outside 1..2048 and missing buffers leave the target as it was.
TEST(CalcFlou, RefusedSizesLeaveTheTarget) {
  const std::vector<unsigned char> src = Solid(4, 4, 9, 9, 9);
  struct Case {
    const char* name;
    int sw, sh, W, H;
    bool source;
  } cases[] = {{"target width 0", 4, 4, 0, 4, true},   {"target height 2049", 4, 4, 4, 2049, true},
               {"negative width", 4, 4, -3, 4, true},  {"source width 0", 0, 4, 4, 4, true},
               {"source height -1", 4, -1, 4, 4, true}, {"no source", 4, 4, 4, 4, false}};
  for (const Case& c : cases) {
    std::vector<unsigned char> out(64 * 4, 7);
    CalcFlou(c.source ? src.data() : nullptr, c.sw, c.sh, out.data(), c.W, c.H);
    for (unsigned char v : out) ASSERT_EQ(v, 7) << c.name;
  }
}

// ---- The dialogs ----

namespace {

bool WriteFile(const std::string& path, const char* bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return (bool)out;
}

const char* Name(kit::Browser* b, int column, int row) {
  return b->delegate.name(b->context, b->ItemAt(column, row));
}

class SceneDialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    dir = Folder("scenes");
    ASSERT_FALSE(dir.empty());
    const unsigned char red[3] = {200, 40, 40};
    ASSERT_TRUE(WriteThumbnailScene(dir + "/a.qel", 350, 196, red));
    ASSERT_TRUE(WriteThumbnailScene(dir + "/b.qel", 0, 0, nullptr));
    ASSERT_TRUE(WriteFile(dir + "/img9.png", "x"));
    ASSERT_TRUE(WriteFile(dir + "/img10.png", "x"));
    ASSERT_TRUE(WriteFile(dir + "/.hidden", "x"));
    ASSERT_EQ(system(("mkdir '" + dir + "/sub'").c_str()), 0);
    ASSERT_TRUE(WriteFile(dir + "/sub/broken.qel", "not a scene"));
    kit::CopyText(current_path, sizeof current_path, dir.c_str());
    command_act = 0;
    command_str[0] = 0;
  }
  bool Browse(const char* outlet, const std::string& path) {
    return kit::DriverBrowse(Window(outlet), Get<kit::Browser>(outlet, "_browser"), path.c_str());
  }
  AppLoadQEL* load() const { return static_cast<AppLoadQEL*>(Controller("loadqel")); }
  AppSaveQEL* save() const { return static_cast<AppSaveQEL*>(Controller("saveqel")); }
  std::string dir;
};

// Every control and action the dialogs are known by exists: the drives and
// the bridges reach them by these names.
TEST_F(SceneDialogs, WindowsHoldTheirControlsAndAnswerTheirSelectors) {
  struct Case {
    const char* outlet;
    const char* cls;
    std::vector<const char*> controls;
    std::vector<const char*> selectors;
  } cases[] = {
      {"loadqel",
       "AppLoadQEL",
       {"_browser", "FilePath", "FileName", "Desc", "Image", "loadopt1", "loadopt2", "texturesdown", "doLoad",
        "doForget"},
       {"reset", "reload", "_browserDoubleClick:", "_pathControlDoubleClick:", "doParam1:", "doParam2:",
        "doParamdown:", "doLoad:", "doForget:"}},
      {"saveqel",
       "AppSaveQEL",
       {"_browser", "FilePath", "FileName", "light", "splash", "search", "thumb", "doSave", "doSaveWithFiles",
        "doForget"},
       {"setthumb", "reload", "_browserDoubleClickS:", "_pathControlDoubleClickS:", "doParam1:", "doParam5:",
        "doParam9:", "doThumb:", "doSplash:", "doSave:", "doSaveWithFiles:", "doForget:"}},
      {"newqel",
       "AppNewQEL",
       {"doParam1", "doParam7", "doOk", "doForget"},
       {"doParam1:", "doParam4:", "doParam7:", "doOk:", "doForget:"}},
  };
  for (const Case& c : cases) {
    kit::DialogWindow* w = Window(c.outlet);
    ASSERT_NE(w, nullptr) << c.outlet;
    EXPECT_NE(w->defaultButton, nullptr) << c.outlet;
    EXPECT_EQ(w->cancelButton, Control(c.outlet, "doForget")) << c.outlet;
    for (const char* control : c.controls) EXPECT_NE(Control(c.outlet, control), nullptr) << c.outlet << " " << control;
    const kit::ControllerClass* cls = kit::FindControllerClass(c.cls);
    ASSERT_NE(cls, nullptr) << c.cls;
    for (const char* selector : c.selectors) EXPECT_NE(cls->action(selector), nullptr) << c.cls << " " << selector;
  }
}

// The first column shows the folder and the scenes only: pictures and hidden
// entries are left out; the scenes in natural order (where the folder goes
// is the browser's order of names).
TEST_F(SceneDialogs, LoadListsTheFolderAndTheScenes) {
  LoadC();
  kit::Browser* b = Get<kit::Browser>("loadqel", "_browser");
  std::vector<std::string> rows;
  for (int r = 0; r < b->RowCount(0); r++) rows.push_back(Name(b, 0, r));
  std::vector<std::string> files;
  for (const std::string& r : rows)
    if (r != "sub") files.push_back(r);
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(files, (std::vector<std::string>{"a.qel", "b.qel"}));
  EXPECT_STREQ(Get<kit::TextField>("loadqel", "FileName")->value, dir.c_str());
}

// A double-clicked scene shows its thumbnail rounded up to multiples of 128
// and its description; without a thumbnail, or unreadable, the flat grey
// 128 x 128 picture.
TEST_F(SceneDialogs, PreviewOfADoubleClickedScene) {
  struct Case {
    const char* file;
    int width, height;
    unsigned char rgb[3];
  } cases[] = {{"a.qel", 384, 256, {200, 40, 40}}, {"b.qel", 128, 128, {64, 64, 64}},
               {"sub/broken.qel", 128, 128, {64, 64, 64}}};
  for (const Case& c : cases) {
    LoadC();
    const std::string path = dir + "/" + c.file;
    ASSERT_TRUE(Browse("loadqel", path)) << c.file;
    kit::ImageView* image = Get<kit::ImageView>("loadqel", "Image");
    ASSERT_EQ(image->width, c.width) << c.file;
    ASSERT_EQ(image->height, c.height) << c.file;
    for (int i = 0; i < c.width * c.height; i += 97) {
      ASSERT_NEAR(image->pixels[4 * i], c.rgb[0], 3) << c.file;
      ASSERT_NEAR(image->pixels[4 * i + 1], c.rgb[1], 3) << c.file;
      ASSERT_NEAR(image->pixels[4 * i + 2], c.rgb[2], 3) << c.file;
      ASSERT_EQ(image->pixels[4 * i + 3], 255) << c.file;
    }
    EXPECT_NE(strstr(Get<kit::TextField>("loadqel", "Desc")->value, path.c_str()), nullptr) << c.file;
    EXPECT_EQ(im_thumb.data, nullptr) << "the preview's pixels are freed";
  }
}

// Load hands the double-clicked scene to the next frame; the choice survives
// reopening, and Load with nothing ever chosen only closes.
TEST_F(SceneDialogs, LoadEmitsTheChosenScene) {
  LoadC();
  const int focus = ViewFocusCalls;
  load()->doLoad();
  EXPECT_EQ(command_act, 0) << "nothing chosen yet";
  EXPECT_FALSE(Window("loadqel")->visible);
  EXPECT_EQ(ViewFocusCalls, focus + 1);

  LoadC();
  ASSERT_TRUE(Browse("loadqel", dir + "/a.qel"));
  ASSERT_TRUE(Press("loadqel", "doLoad"));
  EXPECT_EQ(command_act, 41);
  EXPECT_EQ(std::string(command_str), dir + "/a.qel");
  EXPECT_FALSE(Window("loadqel")->visible);

  command_act = 0;
  command_str[0] = 0;
  LoadC();
  ASSERT_TRUE(Press("loadqel", "doLoad"));
  EXPECT_EQ(command_act, 41) << "the earlier choice loads again";
  EXPECT_EQ(std::string(command_str), dir + "/a.qel");
}

// A path that does not fit command_str is refused with the message.
TEST_F(SceneDialogs, LoadRefusesAPathLongerThanCommandStr) {
  LoadC();
  load()->browsing.FileDoubleClicked = "/" + std::string(1100, 'a') + ".qel";
  load()->doLoad();
  EXPECT_EQ(command_act, 0);
  EXPECT_STREQ(POK_INFO_Text, "Problem accessing file.");
  EXPECT_FALSE(Window("loadqel")->visible);
}

// A double-clicked folder is browsed into, never loaded.
TEST_F(SceneDialogs, LoadAfterAFolderDoubleClickLoadsNothing) {
  LoadC();
  load()->browsing.FileDoubleClicked = dir + "/sub";
  load()->doLoad();
  EXPECT_EQ(command_act, 0);
  EXPECT_FALSE(Window("loadqel")->visible);
}

// The load options: each switch turns its global over and shows it; reset
// clears both; the textures-down switch is a bit of the scene's load flags.
TEST_F(SceneDialogs, LoadOptions) {
  dont_load_textures = add_objects_to_the_scene = 1;
  LoadC();
  EXPECT_EQ(dont_load_textures, 0);
  EXPECT_EQ(add_objects_to_the_scene, 0);
  struct Case {
    const char* control;
    int* global;
  } cases[] = {{"loadopt1", &dont_load_textures}, {"loadopt2", &add_objects_to_the_scene}};
  for (const Case& c : cases) {
    kit::Button* box = Get<kit::Button>("loadqel", c.control);
    ASSERT_TRUE(Press("loadqel", c.control));
    EXPECT_EQ(*c.global, 1) << c.control;
    EXPECT_EQ(box->state, 1) << c.control;
    ASSERT_TRUE(Press("loadqel", c.control));
    EXPECT_EQ(*c.global, 0) << c.control;
    EXPECT_EQ(box->state, 0) << c.control;
  }
  const unsigned before = Scene.loadOptions;
  ASSERT_TRUE(Press("loadqel", "texturesdown"));
  EXPECT_EQ(Scene.loadOptions, before ^ 0x40000u);
  EXPECT_EQ(Get<kit::Button>("loadqel", "texturesdown")->state, (Scene.loadOptions & 0x40000u) ? 1 : 0);
  ASSERT_TRUE(Press("loadqel", "texturesdown"));
  EXPECT_EQ(Scene.loadOptions, before);
  ASSERT_TRUE(Press("loadqel", "loadopt1"));
  load()->reset();
  EXPECT_EQ(dont_load_textures, 0);
  EXPECT_EQ(Get<kit::Button>("loadqel", "loadopt1")->state, 0);
}

// Cancel puts the folder taken at the opening back, for both browsers, also
// after the save browser moved it with folder double clicks; the close box
// cancels too.
TEST_F(SceneDialogs, CancelPutsTheFolderBack) {
  SaveC();
  ASSERT_TRUE(Browse("saveqel", dir + "/sub"));
  EXPECT_EQ(std::string(current_path), dir + "/sub");
  ASSERT_TRUE(Press("saveqel", "doForget"));
  EXPECT_EQ(std::string(current_path), dir);
  EXPECT_FALSE(Window("saveqel")->visible);
  EXPECT_EQ(command_act, 0);

  LoadC();
  kit::CopyText(current_path, sizeof current_path, "/elsewhere");
  ASSERT_TRUE(kit::DriverPressCancel(Window("loadqel")));
  Pump();
  EXPECT_EQ(std::string(current_path), dir);
  EXPECT_FALSE(Window("loadqel")->visible);
}

// Save: a new name is saved by the next frame; an existing file asks for the
// overwrite first; a name that does not fit is refused and the dialog stays.
TEST_F(SceneDialogs, SaveEmitsTheTargetOrAsksFirst) {
  struct Case {
    const char* name;
    std::string target;
    int act;           // command_act after Save
    bool overwrite;    // the overwrite confirmation was asked
    bool stays;        // the dialog is still shown
  } cases[] = {
      {"new file", dir + "/new.qel", 46, false, false},
      {"existing file", dir + "/a.qel", 0, true, false},
      {"too long", dir + "/" + std::string(1100, 'n') + ".qel", 0, false, true},
  };
  for (const Case& c : cases) {
    command_act = 0;
    overwrite_param = 0;
    SaveC();
    kit::TextField* name = Get<kit::TextField>("saveqel", "FileName");
    name->SetString(c.target.c_str());
    Get<kit::TextField>("saveqel", "splash")->SetString("/pictures/thumb.png");
    save()->doSave();
    EXPECT_EQ(command_act, c.act) << c.name;
    EXPECT_EQ(overwrite_param == 46, c.overwrite) << c.name;
    EXPECT_EQ(Window("overwrite")->visible, c.overwrite) << c.name;
    kit::CloseWindow(Window("overwrite"));
    EXPECT_EQ(Window("saveqel")->visible, c.stays) << c.name;
    if (!c.stays) {
      EXPECT_EQ(std::string(command_str), c.target) << c.name;
      EXPECT_STREQ(thumbnails_filename, "/pictures/thumb.png") << c.name;
    }
    kit::CloseWindow(Window("saveqel"));
  }
}

// Save with files points the stored-files reader at the target's folder,
// with its last "/".
TEST_F(SceneDialogs, SaveWithFilesReadsTheTargetsFolder) {
  SaveC();
  Get<kit::TextField>("saveqel", "FileName")->SetString((dir + "/sub/out.qel").c_str());
  ASSERT_TRUE(Press("saveqel", "doSaveWithFiles"));
  EXPECT_EQ(std::string(directory_getall), dir + "/sub/");
  EXPECT_EQ(command_act, 46);
}

// The save browser's double clicks: a scene of any of the three kinds, in any
// case, fills FileName and moves current_path; another file only moves the
// folder and leaves the typed name.
TEST_F(SceneDialogs, SaveDoubleClickFillsTheNameForScenesOnly) {
  ASSERT_TRUE(WriteFile(dir + "/sub/scene.QELVR", "x"));
  ASSERT_TRUE(WriteFile(dir + "/sub/pack.bank", "x"));
  struct Case {
    const char* file;
    bool fills;
  } cases[] = {{"sub/scene.QELVR", true}, {"sub/pack.bank", true}, {"a.qel", true}};
  for (const Case& c : cases) {
    kit::CopyText(current_path, sizeof current_path, dir.c_str());
    SaveC();
    kit::TextField* name = Get<kit::TextField>("saveqel", "FileName");
    name->SetString("typed.qel");
    const std::string path = dir + "/" + c.file;
    ASSERT_TRUE(Browse("saveqel", path)) << c.file;
    EXPECT_EQ(std::string(name->value), c.fills ? path : std::string("typed.qel")) << c.file;
    EXPECT_EQ(std::string(current_path), path.substr(0, path.rfind('/'))) << c.file;
  }
}

// reload forces the lighting switch on for a calculated scene, even after
// the user turned it off; otherwise it shows the option.
TEST_F(SceneDialogs, ReloadForcesLightingForACalculatedScene) {
  const int calculated = Scene.SuperRendu;
  saveqel_savelightingandshadows = 0;
  Scene.SuperRendu = 0;
  SaveC();
  kit::Button* light = Get<kit::Button>("saveqel", "light");
  EXPECT_EQ(light->state, 0);
  ASSERT_TRUE(Press("saveqel", "light"));
  EXPECT_EQ(saveqel_savelightingandshadows, 1);
  ASSERT_TRUE(Press("saveqel", "light"));
  EXPECT_EQ(saveqel_savelightingandshadows, 0);
  kit::CloseWindow(Window("saveqel"));
  Scene.SuperRendu = 1;
  SaveC();
  EXPECT_EQ(saveqel_savelightingandshadows, 1);
  EXPECT_EQ(light->state, 1);
  Scene.SuperRendu = calculated;
  saveqel_savelightingandshadows = 0;
}

// The save options turn over in their order; the thumbnail switch starts off
// at each opening and shows "no thumbnail".
TEST_F(SceneDialogs, SaveOptionsAndThumbnailSwitch) {
  int* options[9] = {&saveqel_savelightingandshadows, &saveqel_compresswithjpeg2000, &saveqel_texturebank,
                     &saveqel_objectsonly,            &saveqel_sethighcompression,   &saveqel_dontsavelightmaps,
                     &saveqel_packindex16,            &saveqel_packindex32,          &saveqel_rawtexture};
  SaveC();
  for (int k = 1; k <= 9; k++) {
    for (int* o : options) *o = 0;
    const std::string selector = "doParam" + std::to_string(k) + ":";
    ASSERT_TRUE(kit::SendControllerMessage(file, "saveqel", selector.c_str()));
    for (int i = 0; i < 9; i++) EXPECT_EQ(*options[i], i == k - 1 ? 1 : 0) << selector;
  }
  for (int* o : options) *o = 0;
  kit::Button* thumb = Get<kit::Button>("saveqel", "thumb");
  EXPECT_EQ(thumb->state, 0);
  EXPECT_EQ(thumbnailoption, 1);
  ASSERT_TRUE(Press("saveqel", "thumb"));
  EXPECT_EQ(thumbnailoption, 0);
  EXPECT_EQ(thumb->state, 1) << "on: no thumbnail";
  kit::CloseWindow(Window("saveqel"));
  SaveC();
  EXPECT_EQ(thumbnailoption, 1);
  EXPECT_EQ(thumb->state, 0);
}

// The thumbnail choice waits for the picture picker, answered here through
// the queue (the picker's window browses to the picture and presses Load, or
// presses Cancel): a chosen picture goes into splash; either way the filter
// becomes qel and bank, so folders listed afterwards show no qelvr files, and
// current_path and urlstart come back.
TEST_F(SceneDialogs, ThumbnailChoiceWaitsForThePicker) {
  ASSERT_TRUE(WriteFile(dir + "/sub/c.qelvr", "x"));
  ASSERT_TRUE(WriteFile(dir + "/sub/d.qel", "x"));
  const std::string pictures = Folder("pictures");
  ASSERT_TRUE(WriteFile(pictures + "/thumb.png", "x"));
  struct Case {
    const char* name;
    bool chosen;
  } cases[] = {{"chosen", true}, {"cancelled", false}};
  for (const Case& c : cases) {
    kit::CopyText(current_path, sizeof current_path, dir.c_str());
    kit::CopyText(current_path_textures, sizeof current_path_textures, pictures.c_str());
    SaveC();
    ASSERT_TRUE(c.chosen ? DialogAnswerPath((pictures + "/thumb.png").c_str()) : DialogAnswerCancel()) << c.name;
    ASSERT_TRUE(Press("saveqel", "search")) << c.name;
    EXPECT_FALSE(Window("loadimg")->visible) << c.name;
    EXPECT_TRUE(Window("saveqel")->visible) << c.name;
    EXPECT_EQ(std::string(Get<kit::TextField>("saveqel", "splash")->value),
              c.chosen ? pictures + "/thumb.png" : std::string())
        << c.name;
    EXPECT_EQ(nExtBrowser, 2);
    EXPECT_STREQ(ExtBrowser[0], "qel");
    EXPECT_STREQ(ExtBrowser[1], "bank");
    EXPECT_EQ(std::string(current_path), dir);
    EXPECT_EQ(std::string(urlstart), dir);
    // The save browser stays as it was; its sub-folder, listed now, shows d.qel only.
    ASSERT_TRUE(Browse("saveqel", dir + "/sub"));
    kit::Browser* b = Get<kit::Browser>("saveqel", "_browser");
    ASSERT_EQ(b->RowCount(1), 2) << c.name;
    EXPECT_STREQ(Name(b, 1, 0), "broken.qel");
    EXPECT_STREQ(Name(b, 1, 1), "d.qel");
    kit::CloseWindow(Window("saveqel"));
  }
}

// The new scene's keep options turn over, survive the next opening, and OK
// hands the new scene to the next frame, leaving brush painting and the
// mini play; Cancel changes nothing.
TEST_F(SceneDialogs, NewSceneKeepOptions) {
  int* keep[7] = {&tag_preserve1, &tag_preserve2, &tag_preserve3, &tag_preserve4,
                  &tag_preserve5, &tag_preserve6, &tag_preserve7};
  for (int* k : keep) EXPECT_EQ(*k, 0) << "cleared when the controller is made";
  NewC();
  ASSERT_TRUE(Press("newqel", "doParam2"));
  ASSERT_TRUE(Press("newqel", "doParam7"));
  ASSERT_TRUE(Press("newqel", "doForget"));
  EXPECT_EQ(command_act, 0);
  NewC();
  for (int i = 0; i < 7; i++) EXPECT_EQ(*keep[i], i == 1 || i == 6 ? 1 : 0) << i;
  EXPECT_EQ(Get<kit::Button>("newqel", "doParam2")->state, 1);
  BRUSH_MANIA = MINIPLAY = 1;
  ASSERT_TRUE(Press("newqel", "doOk"));
  EXPECT_EQ(command_act, 42);
  EXPECT_EQ(BRUSH_MANIA, 0);
  EXPECT_EQ(MINIPLAY, 0);
  EXPECT_FALSE(Window("newqel")->visible);
  for (int* k : keep) *k = 0;
}

}  // namespace
