// Script dialog controls: item numbers in creation order, the bitmap's
// resampling from images, bump maps, files and char arrays, the secondary
// surfaces, check states, the pointer over a bitmap, text controls and lists
// written within the variables, file controls, and the refusals of items,
// kinds, full dialogs and lists, short arrays and outside slots that change
// nothing; the family's play script in the three executors.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/runtime.h"  // Required for: ActualTextureScene
#include "media_fixture.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scriptapi/media/controls.h"
#include "scriptapi/media/windowing.h"

namespace {

using media::Args;

class Controls : public media::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    snprintf(folder_, sizeof folder_, "%s", str_directory_qel);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s/scriptapi/media/", VELMORA_FIXTURES);
    ActualTextureScene = &Scene;
    d_ = script_newdialog(Args().S("c").I(0).I(0).I(400).I(300));
  }
  void TearDown() override {
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", folder_);
    for (TextureSlot* s : {&Scene.Textures[3], &Scene.BumpMaps[3]}) {
      free(s->Pixels);
      s->Pixels = nullptr;
      s->Present = 0;
      s->Width = s->Height = 0;
    }
    MediaTest::TearDown();
  }
  int Bitmap(int w, int h) { return script_newbitmap(Args().I(d_).I(200).I(10).I(w).I(h)); }
  int List() { return script_newlistbox(Args().I(d_).I(11).I(0).I(0).I(0).I(100).I(100)); }
  int Text(const char* text) { return script_newedit(Args().I(d_).I(7).S(text).I(0).I(0).I(0).I(100).I(20)); }
  bwBitmapButton* B(int item) { return static_cast<bwBitmapButton*>(windowing_dialogs[d_]->item_list->children[item]); }
  const unsigned char* Px(int item, int x, int y) {
    const bwBitmapImage* im = B(item)->image;
    return im->pixels + ((size_t)y * im->size.w + x) * 4;
  }
  static void Slot(TextureSlot* s, int w, int h, int bytes, unsigned char value) {
    s->Pixels = (unsigned char*)malloc((size_t)w * h * bytes);
    memset(s->Pixels, value, (size_t)w * h * bytes);
    s->Width = w, s->Height = h, s->Present = 1;
  }
  int d_ = -1;
  char folder_[1024] = {};
};

TEST_F(Controls, ItemsAreNumberedInCreationOrder) {
  EXPECT_EQ(script_newbutton(Args().I(d_).I(5).S("b").I(0).I(0).I(10).I(10)), 0);
  EXPECT_EQ(Bitmap(4, 4), 1);
  EXPECT_EQ(script_newgauge(Args().I(d_).I(9).I(200).I(0).I(0).I(10).I(10)), 2);
  EXPECT_EQ(script_newcheck(Args().I(d_).I(6).S("c").I(0).I(0).I(10).I(10)), 3);
  EXPECT_EQ(windowing_dialogs[d_]->item_list->children[2]->kind, DLG_GAUGE);
  EXPECT_EQ(B(1)->texture, 1800);
  EXPECT_EQ(BITMAP_VIEWER_TEXTURE_NT[1800], 1);
  EXPECT_EQ(script_freedialog(Args().I(d_)), 0);
  EXPECT_EQ(BITMAP_VIEWER_TEXTURE_NT[1800], 0);
}

TEST_F(Controls, AFullDialogTakesNoControl) {
  for (int i = 0; i < DIALOG_MAX_ITEMS; ++i)
    ASSERT_EQ(script_newstatictext(Args().I(d_).S("t").I(0).I(0).I(1).I(1)), i);
  using Fn = int (*)(Variable*);
  for (Fn fn : {script_newstatictext, script_newstaticbox, script_newbutton, script_newedit, script_newcheck,
                script_newbitmap, script_newslider, script_newgauge, script_newfilectrl, script_newlistbox}) {
    ClearError();
    EXPECT_EQ(fn(Args().I(d_).I(1).I(1).I(1).I(1).I(1).I(1).I(1).I(1)), -1);
    EXPECT_NE(Error().find(" 128 of [0..128]"), std::string::npos) << Error();
  }
  EXPECT_EQ(BITMAP_VIEWER_TEXTURE_NT[1800], 0);
  EXPECT_EQ(windowing_dialogs[d_]->item_list->child_count, DIALOG_MAX_ITEMS);
  ClearError();
  EXPECT_EQ(script_newbutton(Args().I(d_ + 1).I(5).S("b").I(0).I(0).I(10).I(10)), -1);  // an empty slot
  EXPECT_EQ(Error(), "");
}

TEST_F(Controls, BitmapsResampleTheirSources) {
  const int b = Bitmap(100, 50);
  // A 200 x 100 image of distinct pixels in a char array: column 2j, row 2i.
  std::vector<unsigned char> image(200 * 100 * 4);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      unsigned char* p = &image[((size_t)y * 200 + x) * 4];
      p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = 7, p[3] = 9;
    }
  UpdateBitmap(B(b), image.data(), 200, 100);
  for (const int* c : {(const int[]){0, 0}, (const int[]){99, 49}, (const int[]){37, 21}}) {
    EXPECT_EQ(Px(b, c[0], c[1])[0], 2 * c[0]);
    EXPECT_EQ(Px(b, c[0], c[1])[1], 2 * c[1]);
  }
  Slot(&Scene.BumpMaps[3], 10, 10, 1, 128);
  EXPECT_EQ(script_setbitmapbump(Args().I(d_).I(b).I(3)), 0);
  EXPECT_EQ(std::vector<int>(Px(b, 50, 20), Px(b, 50, 20) + 4), (std::vector<int>{128, 128, 128, 255}));
  Slot(&Scene.Textures[3], 4, 4, 4, 60);
  EXPECT_EQ(script_setbitmaptex(Args().I(d_).I(b).I(3)), 0);
  EXPECT_EQ(Px(b, 99, 49)[3], 60);
  // The stored strip of tiles 32 wide: column 50 takes source column 128, the fifth tile.
  EXPECT_EQ(script_setbitmapfile(Args().I(d_).I(b).S("tools.png")), 0);
  EXPECT_EQ(std::vector<int>(Px(b, 50, 0), Px(b, 50, 0) + 4), (std::vector<int>{148, 108, 40, 255}));
  EXPECT_EQ(std::vector<int>(Px(b, 0, 49), Px(b, 0, 49) + 4), (std::vector<int>{0, 0, 40, 255}));
  EXPECT_TRUE(B(b)->changed);
}

TEST_F(Controls, BitmapSourcesThatCannotBeTakenLeaveIt) {
  const int b = Bitmap(8, 8);
  memset(B(b)->image->pixels, 33, 8 * 8 * 4);
  const struct {
    int (*fn)(Variable*);
    int nt;
    const char* file;
    int want;
    const char* message;
  } cases[] = {{script_setbitmaptex, 448, "", -1, "Overbounds (setBitmapTexture in ) 448 of [0..448]"},
               {script_setbitmapbump, -1, "", -1, "Overbounds (setBitmapBump in ) -1 of [0..448]"},
               {script_setbitmaptex, 3, "", 0, ""},  // an empty slot
               {script_setbitmapbump, 3, "", 0, ""},
               {script_setbitmapfile, 0, "missing.png", -1, ""},
               {script_setbitmapfile, 0, "broken.png", -1, ""},
               {script_setbitmapfile, 0, "../media/tools.png", -1, ""},
               {script_setbitmapfile, 0, "/etc/hostname", -1, ""}};
  for (const auto& c : cases) {
    ClearError();
    Args a;
    a.I(d_).I(b);
    if (c.fn == script_setbitmapfile)
      a.S(c.file);
    else
      a.I(c.nt);
    EXPECT_EQ(c.fn(a), c.want) << c.nt << c.file;
    EXPECT_EQ(Error(), c.message);
    EXPECT_EQ(Px(b, 7, 7)[0], 33);
  }
}

TEST_F(Controls, TheSecondarySurfacesAndTheChecks) {
  const int b = Bitmap(4, 4);
  const struct {
    int nt, texture;
  } surfaces[] = {{50040, -3}, {50038, -1}, {50058, -21}, {50059, 50059}, {50037, 50037}, {12, 12}};
  for (const auto& s : surfaces) {
    EXPECT_EQ(script_setbitmapsecondary(Args().I(d_).I(b).I(s.nt)), 0);
    EXPECT_EQ(B(b)->texture, s.texture) << s.nt;
  }
  const int c = script_newcheck(Args().I(d_).I(6).S("c").I(0).I(0).I(10).I(10));
  const struct {
    int value, state;
  } checks[] = {{1, 1}, {2, 0}, {1, 1}, {-1, 0}, {0, 0}};
  for (const auto& k : checks) {
    EXPECT_EQ(script_setcheck(Args().I(d_).I(c).I(k.value)), 0);
    EXPECT_EQ(script_getcheck(Args().I(d_).I(c)), k.state) << k.value;
  }
}

TEST_F(Controls, ThePointerOverABitmap) {
  script_setdlgxy(Args().I(d_).I(30).I(40));
  const int b = Bitmap(100, 50);  // at (200, 10)
  const struct {
    int x, y;
    int rx, ry;
    float fx, fy;
  } cases[] = {{230, 50, 0, 0, 0, 0}, {330, 100, 100, 50, 1, 1}, {280, 75, 50, 25, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    xMouse = c.x, yMouse = c.y;
    EXPECT_EQ(script_getbitmapx(Args().I(d_).I(b)), c.rx);
    EXPECT_EQ(script_getbitmapy(Args().I(d_).I(b)), c.ry);
    EXPECT_FLOAT_EQ(script_getbitmapfx(Args().I(d_).I(b)), c.fx);
    EXPECT_FLOAT_EQ(script_getbitmapfy(Args().I(d_).I(b)), c.fy);
  }
  script_setitemwh(Args().I(d_).I(b).I(0).I(0));
  EXPECT_FLOAT_EQ(script_getbitmapfx(Args().I(d_).I(b)), 0.0f);
  EXPECT_FLOAT_EQ(script_getbitmapfy(Args().I(d_).I(b)), 0.0f);
  EXPECT_FLOAT_EQ(script_getbitmapfx(Args().I(d_ + 1).I(b)), -1.0f);
  EXPECT_EQ(Error(), "");
  EXPECT_FLOAT_EQ(script_getbitmapfx(Args().I(d_).I(9)), -1.0f);
  EXPECT_EQ(Error(), "Overbounds (getBitmapRelativeFloatX in ) 9 of [0..1]");
}

TEST_F(Controls, TextControlsAreWrittenWithinTheVariables) {
  const int t = Text("abc");
  const struct {
    int (*fn)(Variable*);
    const char* text;
    int capacity;
    std::string read;
  } steps[] = {{nullptr, "", 16, "abc"},          {script_settextctrl, "xy", 16, "xy"},
               {script_addtextctrl, "z", 4, "xyz"}, {script_addtextctrl, "w", 4, "xyz"},
               {nullptr, "", 16, "xyzw"},          {nullptr, "", 1, ""},
               {script_settextctrl, "a\rb", 16, "ab"}};
  for (const auto& s : steps) {
    if (s.fn) EXPECT_EQ(s.fn(Args().I(d_).I(t).S(s.text)), 0);
    Args a;
    a.I(d_).I(t).S("old text", s.capacity);
    EXPECT_EQ(script_gettextctrl(a), 0);
    EXPECT_EQ(a.Text(2), s.read);
  }
  EXPECT_EQ(script_resettextctrl(Args().I(d_).I(t)), 0);
  Args a;
  a.I(d_).I(t).S("old");
  script_gettextctrl(a);
  EXPECT_EQ(a.Text(2), "");
  // Texts past the control's buffer are cut.
  const std::string big(5000, 'k');
  EXPECT_EQ(script_settextctrl(Args().I(d_).I(t).S(big.c_str())), 0);
  EXPECT_EQ(strlen(static_cast<bwTextCtrl*>(windowing_dialogs[d_]->item_list->children[t])->buffer),
            (size_t)TEXTCTRL_MAX_TEXT);
}

TEST_F(Controls, ItemsOfAnotherKindAreSilentAndOutsideItemsRefused) {
  const int button = script_newbutton(Args().I(d_).I(5).S("b").I(0).I(0).I(10).I(10));
  using Fn = int (*)(Variable*);
  for (Fn fn : {script_gettextctrl, script_settextctrl, script_getcheck, script_setslider, script_getslider,
                script_getgauge, script_getgaugerange, script_setbitmaptex, script_setwildcard, script_getdirectory,
                script_getfilenumber, script_clearlist, script_getlistitemnb, script_getsel}) {
    ClearError();
    EXPECT_EQ(fn(Args().I(d_).I(button).S("x").I(0)), -1);
    EXPECT_EQ(Error(), "");
  }
  for (Fn fn : {script_setlabel, script_getslider, script_getlistitem, script_setsel}) {
    ClearError();
    EXPECT_EQ(fn(Args().I(d_).I(1).S("x").I(0)), -1);
    EXPECT_NE(Error().find(" 1 of [0..1]"), std::string::npos) << Error();
    ClearError();
    EXPECT_EQ(fn(Args().I(512).I(0).S("x").I(0)), -1);
    EXPECT_NE(Error().find(" 512 of [0..512]"), std::string::npos) << Error();
  }
  EXPECT_STREQ(windowing_dialogs[d_]->item_list->children[button]->text, "b");
}

TEST_F(Controls, ListLinesAndSelections) {
  const int l = List();
  for (const char* line : {"one", "two", "three"}) EXPECT_EQ(script_setlistitem(Args().I(d_).I(l).S(line)), 0);
  EXPECT_EQ(script_getlistitemnb(Args().I(d_).I(l)), 3);
  const struct {
    int selected;
    int capacity;
    std::string read;
  } sel[] = {{-1, 16, ""}, {2, 16, "three"}, {2, 3, "th"}, {7, 16, ""}};
  for (const auto& s : sel) {
    EXPECT_EQ(script_setsel(Args().I(d_).I(l).I(s.selected)), 0);
    EXPECT_EQ(script_getsel(Args().I(d_).I(l)), s.selected);
    Args a;
    a.I(d_).I(l).S("old", s.capacity);
    EXPECT_EQ(script_getlistitemsel(a), 0);
    EXPECT_EQ(a.Text(2), s.read);
  }
  EXPECT_EQ(script_setlistsel(Args().I(d_).I(l).I(1).I(0x1FF)), 0);
  EXPECT_EQ(script_getlistsel(Args().I(d_).I(l).I(1)), 255);
  // Lines outside the list: refused, the text and the bytes left.
  const struct {
    int (*fn)(Variable*);
    int n;
  } outside[] = {{script_getlistitem, 3}, {script_getlistitem, -1}, {script_getlistsel, 3}, {script_setlistsel, 5}};
  for (const auto& o : outside) {
    ClearError();
    Args a;
    a.I(d_).I(l).I(o.n).S("old");
    EXPECT_EQ(o.fn(a), -1);
    EXPECT_NE(Error().find(" of [0..3]"), std::string::npos) << Error();
    if (o.fn == script_getlistitem) EXPECT_EQ(a.Text(3), "old");
  }
  EXPECT_EQ(script_clearlist(Args().I(d_).I(l)), 0);
  EXPECT_EQ(script_getlistitemnb(Args().I(d_).I(l)), 0);
  for (int i = 0; i < LISTBOX_MAX_ENTRIES; ++i) ASSERT_EQ(script_setlistitem(Args().I(d_).I(l).S("x")), 0);
  ClearError();
  EXPECT_EQ(script_setlistitem(Args().I(d_).I(l).S("y")), -1);
  EXPECT_EQ(Error(), "Overbounds (setListItem in ) 16384 of [0..16384]");
}

// A char array of 16 bytes holds a 2 x 2 picture, not a 3 x 2 one.
TEST_F(Controls, ShortCharArraysAreRefused) {
  const auto build = [] { Reset(); };
  const std::string open =
      "d = newDialog(\"c\", 0, 0, 100, 100);\r\nnewBitmap(d, 0, 0, 4, 4);\r\nraw[0] = 200;\r\n"
      "emit(setBitmapImage(d, 0, \"count\", 1, 1));\r\nemit(setBitmapImage(d, 0, \"raw\", 2, 2));\r\n"
      "emit(setBitmapImage(d, 0, \"raw\", 0, 2));\r\nemit(setBitmapImage(d, 0, \"raw\", 3, 2));";
  std::string differences;
  const std::string globals = "int d;\r\nint count;\r\nchar raw[16];\r\n";
  const play::Run run = play::RunAllModes(play::Script(open, "", "", globals), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "0", "0", "-1"}));
  EXPECT_EQ(run.phases.front().error, "Overbounds (setBitmapImage in OPEN) 24 of [0..16]");
}

TEST_F(Controls, FileControlsListTheScenesFolders) {
  const int f = script_newfilectrl(Args().I(d_).I(10).I(0x101).I(0).I(0).I(150).I(100));
  bwFileCtrl* c = static_cast<bwFileCtrl*>(windowing_dialogs[d_]->item_list->children[f]);
  EXPECT_TRUE(c->multi_select);
  EXPECT_EQ(script_setwildcard(Args().I(d_).I(f).S("Pictures|*.png")), 0);
  EXPECT_EQ(script_setdirectory(Args().I(d_).I(f).S("files")), 0);
  EXPECT_EQ(std::string(c->directory), std::string(str_directory_qel) + "files/");
  ASSERT_EQ(c->file_count, 1);
  EXPECT_STREQ(c->files[0], "two.png");
  EXPECT_EQ(script_getfilenumber(Args().I(d_).I(f)), 0);
  for (const char* bad : {"../media", "/tmp", "files/../files", "tools.png", "nosuch", ""}) {
    EXPECT_EQ(script_setdirectory(Args().I(d_).I(f).S(bad)), -1) << bad;
    EXPECT_EQ(c->file_count, 1);
  }
  c->file_selected[0] = 1;
  EXPECT_EQ(script_getfilenumber(Args().I(d_).I(f)), 1);
  Args a;
  a.I(d_).I(f).I(0).S("", 512);
  EXPECT_EQ(script_getfileitem(a), 0);
  EXPECT_EQ(a.Text(3), std::string(str_directory_qel) + "files//two.png");
  ClearError();
  Args b;
  b.I(d_).I(f).I(1).S("kept");
  EXPECT_EQ(script_getfileitem(b), -1);
  EXPECT_EQ(Error(), "Overbounds (getFileCtrlItem in ) 1 of [0..1]");
  EXPECT_EQ(b.Text(3), "kept");
  Args n;
  n.I(d_).I(f).S("", 6);
  EXPECT_EQ(script_getdirectory(n), 0);
  EXPECT_EQ(n.Text(2), std::string(str_directory_qel).substr(0, 5));
  // Without the editor's hook the texture browsers' folder is no folder.
  SCRIPT_MEDIA_HOOKS = {nullptr};
  EXPECT_EQ(script_setdirectorytextures(Args().I(d_).I(f)), 0);
  EXPECT_EQ(c->file_count, 1);
  EXPECT_EQ(script_setdirectoryqel(Args().I(d_).I(f)), 0);
  EXPECT_EQ(std::string(c->directory), std::string(str_directory_qel));
  EXPECT_EQ(c->file_count, 2);  // tools.png and broken.png
}

TEST_F(Controls, ThePlayScript) {
  const auto build = [] {
    Reset();
    ActualTextureScene = &Scene;
    xMouse = 250, yMouse = 35;
  };
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/media/controls.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> want = {
      "0",   "1",   "2",   "3",   "4",    "5",    "6",    "7",    "8",   "9",   "0",  "0",  "abc", "0",  "0",
      "0",   "xyz", "0",   "0",   "xyzw", "0",    "xyz",  "0",    "0",   "",    "0",  "0",  "0",   "1",  "-1",
      "0",   "0",   "0",   "0",   "0",    "0",    "0",    "-1",   "50",  "25",  "~0.5", "~0.5", "0", "150", "0",
      "20",  "200", "0",   "0",   "-1",   "0",    "0",    "0",    "0",   "0",   "0",  "0",  "0",   "0",  "3",
      "0",   "two", "0",   "",    "0",    "2",    "0",    "three", "0",  "1",   "0",  "0",  "-1"};
  const std::vector<std::string> got = play::EmittedTexts(run);
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    if (want[k][0] == '~')
      EXPECT_NEAR(std::stod(got[k].substr(got[k][0] == '~' ? 1 : 0)), std::stod(want[k].substr(1)), 1e-6) << k;
    else
      EXPECT_EQ(got[k], want[k]) << k;
  }
  EXPECT_EQ(run.phases.back().error, "Overbounds (getFileCtrlItem in CLOSE) 0 of [0..0]");
}

}  // namespace
