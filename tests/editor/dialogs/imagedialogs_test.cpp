// The texture, raw height map and picture browsers, and the picture preview
// they show.
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/imagedialogs.h"
#include "editor/dialogs/preview.h"
#include "editor/state/folders.h"    // Required for: current_path_textures
#include "editor/state/hooks_modelio.h"  // Required for: LoadTextureFromDialogHook, LoadRawHook
#include "foundation/globals.h"      // Required for: command_str
#include "foundation/hostwindows.h"  // Required for: urlstart, tmp_current_path, ViewFocusCalls, POK_INFO_Text
#include "image/png.h"
#include "platform/duzod/startup.h"  // Required for: DARK_MODE, MainFrame
#include "platform/kit/drive.h"
#include "platform/kit/window.h"

namespace {

// A picture record over a vector's bytes (four a pixel unless grey).
IMAGE_DATAS Record(std::vector<unsigned char>& bytes, int w, int h, int alpha, int grey) {
  IMAGE_DATAS im = {};
  im.data = bytes.data();
  im.width = w;
  im.height = h;
  im.alpha = alpha;
  im.grayscale = grey;
  return im;
}

const unsigned char* At(const unsigned char* p, int W, int x, int y) { return p + ((size_t)y * (size_t)W + (size_t)x) * 4; }

}  // namespace

// The longer side spans the preview and the other is centred: a 1024 x 512
// picture leaves background rows above and below (light grey, or the dark
// grey in dark mode); a 256 x 256 one is enlarged over the whole square; a
// 512 x 1024 one leaves background columns.
TEST(DrawImageVisionnage, FitsTheLongerSide) {
  struct Case {
    const char* name;
    int w, h, dark;
    int x, y;       // a probe
    bool picture;   // the probe shows the picture (else the background)
    int background; // its grey when it shows the background
  } cases[] = {
      {"wide, top row", 1024, 512, 0, 300, 0, false, 200},       {"wide, row above", 1024, 512, 0, 10, 127, false, 200},
      {"wide, first row", 1024, 512, 0, 10, 128, true, 0},       {"wide, last row", 1024, 512, 0, 500, 383, true, 0},
      {"wide, row below", 1024, 512, 0, 500, 384, false, 200},   {"wide, bottom row", 1024, 512, 0, 0, 511, false, 200},
      {"wide, dark", 1024, 512, 1, 300, 0, false, 31},           {"wide, dark, inside", 1024, 512, 1, 300, 256, true, 0},
      {"square, corner", 256, 256, 0, 0, 0, true, 0},            {"square, far corner", 256, 256, 0, 511, 511, true, 0},
      {"tall, left column", 512, 1024, 0, 0, 300, false, 200},   {"tall, middle", 512, 1024, 0, 256, 300, true, 0},
      {"tall, right column", 512, 1024, 0, 511, 300, false, 200}};
  for (const Case& c : cases) {
    std::vector<unsigned char> src((size_t)c.w * (size_t)c.h * 4, 9);
    IMAGE_DATAS im = Record(src, c.w, c.h, 0, 0);
    DARK_MODE = c.dark;
    unsigned char* out = DrawImageVisionnage(&im, 512, 512, 0xC8C8C8);
    DARK_MODE = 0;
    ASSERT_NE(out, nullptr) << c.name;
    const unsigned char* p = At(out, 512, c.x, c.y);
    const int want = c.picture ? 9 : c.background;
    EXPECT_EQ(p[0], want) << c.name;
    EXPECT_EQ(p[1], want) << c.name;
    EXPECT_EQ(p[2], want) << c.name;
    EXPECT_EQ(p[3], c.picture ? 9 : 255) << c.name;
    free(out);
  }
}

// The background colour's lowest byte is red.
TEST(DrawImageVisionnage, BackgroundBytesInOrder) {
  std::vector<unsigned char> src(4 * 2 * 4, 0);
  IMAGE_DATAS im = Record(src, 4, 2, 0, 0);
  unsigned char* out = DrawImageVisionnage(&im, 8, 8, 0x332211);
  ASSERT_NE(out, nullptr);
  const unsigned char* p = At(out, 8, 0, 7);  // rows 0 to 5 read rows 0 and 1
  EXPECT_EQ(p[0], 0x11);
  EXPECT_EQ(p[1], 0x22);
  EXPECT_EQ(p[2], 0x33);
  EXPECT_EQ(p[3], 255);
  free(out);
}

// Kinds of picture: grey bytes spread to three channels; a picture with
// alpha over the 8 x 8 checkerboard (100 on even squares, 170 on odd ones,
// the pixel's own alpha kept); any other copies its four bytes.
TEST(DrawImageVisionnage, PixelsByKind) {
  struct Case {
    const char* name;
    int alpha, grey;
    unsigned char pixel[4];  // every source pixel (grey: the first byte)
    int x, y;
    unsigned char want[4];
  } cases[] = {
      {"grey", 0, 1, {77, 0, 0, 0}, 20, 20, {77, 77, 77, 255}},
      {"transparent, even square", 1, 0, {255, 0, 0, 0}, 3, 3, {100, 100, 100, 0}},
      {"transparent, odd square", 1, 0, {255, 0, 0, 0}, 8, 0, {170, 170, 170, 0}},
      {"transparent, square (1, 1)", 1, 0, {255, 0, 0, 0}, 9, 15, {100, 100, 100, 0}},
      {"opaque", 1, 0, {10, 20, 30, 255}, 8, 0, {10, 20, 30, 255}},
      // (255 - 100) * (128 / 255) + 100 = 177.8; (0 - 100) * 0.502 + 100 = 49.8
      {"half", 1, 0, {255, 0, 100, 128}, 0, 0, {177, 49, 100, 128}},
      {"plain keeps its fourth byte", 0, 0, {1, 2, 3, 4}, 5, 5, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const int bpp = c.grey ? 1 : 4;
    std::vector<unsigned char> src((size_t)64 * 64 * (size_t)bpp);
    for (size_t i = 0; i < src.size(); i += (size_t)bpp) memcpy(&src[i], c.pixel, (size_t)bpp);
    IMAGE_DATAS im = Record(src, 64, 64, c.alpha, c.grey);
    unsigned char* out = DrawImageVisionnage(&im, 512, 512, 0xC8C8C8);
    ASSERT_NE(out, nullptr) << c.name;
    const unsigned char* p = At(out, 512, c.x, c.y);
    for (int k = 0; k < 4; k++) EXPECT_EQ(p[k], c.want[k]) << c.name << " byte " << k;
    free(out);
  }
}

// Tiny pictures are read within their bytes, enlarged to the whole side;
// sizes outside 1..2048 and missing pixels give no preview.
TEST(DrawImageVisionnage, TinyPicturesAndRefusals) {
  struct Size {
    int w, h, W, H;
  } good[] = {{1, 1, 512, 512}, {2, 1, 512, 512}, {1, 2, 512, 512}, {2, 2, 1, 1}, {3, 1, 2048, 7}};
  for (const Size& s : good) {
    std::vector<unsigned char> src((size_t)s.w * (size_t)s.h * 4, 50);
    IMAGE_DATAS im = Record(src, s.w, s.h, 1, 0);
    unsigned char* out = DrawImageVisionnage(&im, s.W, s.H, 0xC8C8C8);
    ASSERT_NE(out, nullptr) << s.w << "x" << s.h;
    free(out);
  }
  std::vector<unsigned char> src(16 * 4, 1);
  IMAGE_DATAS ok = Record(src, 4, 4, 0, 0);
  IMAGE_DATAS none = ok;
  none.data = nullptr;
  IMAGE_DATAS zero = ok;
  zero.width = 0;
  struct Refusal {
    const char* name;
    const IMAGE_DATAS* image;
    int W, H;
  } refused[] = {{"no record", nullptr, 8, 8}, {"no pixels", &none, 8, 8}, {"width 0", &zero, 8, 8},
                 {"target 0", &ok, 0, 8},      {"target 2049", &ok, 8, 2049}, {"negative target", &ok, -1, 8}};
  for (const Refusal& r : refused) EXPECT_EQ(DrawImageVisionnage(r.image, r.W, r.H, 0), nullptr) << r.name;
}

// The record keeps its own size and takes the 512 x 512 preview on light
// grey, no longer grey itself.
TEST(ALPHARESAMPLEIMG, ReplacesThePixels) {
  IMAGE_DATAS im = {};
  im.width = 100;
  im.height = 50;
  im.grayscale = 1;
  im.data = (unsigned char*)malloc(100 * 50);
  memset(im.data, 30, 100 * 50);
  ASSERT_TRUE(ALPHARESAMPLEIMG(&im));
  EXPECT_EQ(im.width, 100);
  EXPECT_EQ(im.height, 50);
  EXPECT_EQ(im.grayscale, 0);
  EXPECT_EQ(At(im.data, 512, 0, 0)[0], 200);
  EXPECT_EQ(At(im.data, 512, 256, 256)[0], 30);
  EXPECT_EQ(At(im.data, 512, 511, 511)[3], 255);
  free(im.data);
  IMAGE_DATAS empty = {};
  EXPECT_FALSE(ALPHARESAMPLEIMG(&empty));
}

// ---- The dialogs ----

namespace {

// A PNG file of w x h pixels of one colour (with alpha: RGBA as given).
bool WritePicture(const std::string& path, int w, int h, const unsigned char rgba[4], bool alpha) {
  std::vector<unsigned char> pixels((size_t)w * (size_t)h * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) memcpy(&pixels[i], rgba, 4);
  IMAGE_DATAS im = Record(pixels, w, h, alpha ? 1 : 0, 0);
  SAVE_PNG(path.c_str(), &im, 0);
  std::ifstream in(path, std::ios::binary);
  return (bool)in;
}

bool WriteFile(const std::string& path, const char* bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return (bool)out;
}

const unsigned char kGreyish[4] = {10, 20, 30, 255};
const unsigned char kRed[4] = {255, 0, 0, 255};
const unsigned char kClear[4] = {255, 0, 0, 0};

class ImageDialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    dir = Folder("pictures");
    more = Folder("more");
    ASSERT_FALSE(dir.empty() || more.empty());
    for (const char* name : {"a.qel", "b.qel", ".hidden"}) ASSERT_TRUE(WriteFile(dir + "/" + name, "x"));
    ASSERT_TRUE(WritePicture(dir + "/img9.png", 8, 8, kRed, false));
    ASSERT_TRUE(WritePicture(dir + "/img10.png", 8, 8, kRed, false));
    ASSERT_EQ(system(("mkdir '" + dir + "/sub'").c_str()), 0);
    ASSERT_TRUE(WritePicture(more + "/wide.png", 1024, 512, kGreyish, false));
    ASSERT_TRUE(WritePicture(more + "/square.png", 256, 256, kGreyish, false));
    ASSERT_TRUE(WritePicture(more + "/red.png", 64, 64, kRed, false));
    ASSERT_TRUE(WritePicture(more + "/clear.png", 64, 64, kClear, true));
    ASSERT_TRUE(WriteFile(more + "/broken.png", "not a picture"));
    ASSERT_TRUE(WriteFile(more + "/broken.jpg", "not a picture"));
    ASSERT_EQ(system(("mkdir '" + more + "/deeper'").c_str()), 0);
    ASSERT_TRUE(WritePicture(more + "/deeper/red.png", 64, 64, kRed, false));
    kit::CopyText(current_path_textures, sizeof current_path_textures, dir.c_str());
    bumpload = 0;
    RAW_LOAD = 0;
    texturemodifier = 0;
    DARK_MODE = 0;
  }
  void TearDown() override {
    bumpload = 0;
    RAW_LOAD = 0;
    texturemodifier = 0;
    DARK_MODE = 0;
    DialogTest::TearDown();
  }
  // The browser of an outlet opened through its bridge, from a start folder.
  void Open(const char* outlet, const std::string& start) {
    kit::CopyText(current_path_textures, sizeof current_path_textures, start.c_str());
    if (!strcmp(outlet, "loadtex")) LoadTEXC();
    if (!strcmp(outlet, "loadraw")) LoadRAWC();
    if (!strcmp(outlet, "loadimg")) LoadIMGC2();
  }
  bool Browse(const char* outlet, const std::string& path) {
    return kit::DriverBrowse(Window(outlet), Get<kit::Browser>(outlet, "_browser"), path.c_str());
  }
  ImagePreviewBrowser* browser(const char* outlet) const {
    return static_cast<ImagePreviewBrowser*>(Controller(outlet));
  }
  std::string dir, more;
};

// Every control and action the browsers are known by exists.
TEST_F(ImageDialogs, WindowsHoldTheirControlsAndAnswerTheirSelectors) {
  struct Case {
    const char* outlet;
    const char* cls;
    bool tex;
  } cases[] = {{"loadtex", "AppLoadTEX", true}, {"loadraw", "AppLoadRAW", false}, {"loadimg", "AppLoadImg", true}};
  for (const Case& c : cases) {
    kit::DialogWindow* w = Window(c.outlet);
    ASSERT_NE(w, nullptr) << c.outlet;
    EXPECT_EQ(w->defaultButton, Control(c.outlet, "doLoad")) << c.outlet;
    EXPECT_EQ(w->cancelButton, Control(c.outlet, "doForget")) << c.outlet;
    for (const char* control : {"_browser", "FilePath", "FileName", "Desc", "Image", "doLoad", "doForget"})
      EXPECT_NE(Control(c.outlet, control), nullptr) << c.outlet << " " << control;
    EXPECT_EQ(Control(c.outlet, "Tex") != nullptr, c.tex) << c.outlet;
    const kit::ControllerClass* cls = kit::FindControllerClass(c.cls);
    ASSERT_NE(cls, nullptr) << c.cls;
    for (const char* selector : {"reload", "_browserDoubleClick:", "_pathControlDoubleClick:", "doLoad:", "doForget:"})
      EXPECT_NE(cls->action(selector), nullptr) << c.cls << " " << selector;
    EXPECT_EQ(cls->action("set:") != nullptr, c.tex) << c.cls;
  }
}

// The texture browser lists the folder and the pictures, nothing else, the
// pictures in natural order.
TEST_F(ImageDialogs, TextureBrowserListsPicturesInNaturalOrder) {
  Open("loadtex", dir);
  kit::Browser* b = Get<kit::Browser>("loadtex", "_browser");
  std::vector<std::string> files;
  for (int r = 0; r < b->RowCount(0); r++) {
    const std::string name = b->delegate.name(b->context, b->ItemAt(0, r));
    if (name != "sub") files.push_back(name);
  }
  EXPECT_EQ(b->RowCount(0), 3);
  EXPECT_EQ(files, (std::vector<std::string>{"img9.png", "img10.png"}));
}

// The preview of a double-clicked picture in each browser: fitted into 512 x
// 512 on light grey (dark grey in dark mode), over the checkerboard where it
// is clear, grey for a bump map or the raw map (never in the picker); Desc
// gives the picture's own size.
TEST_F(ImageDialogs, PreviewOfADoubleClickedPicture) {
  struct Case {
    const char* name;
    const char* outlet;
    const char* file;
    int bump, raw, dark;
    int x, y;
    unsigned char rgb[3];
    const char* size;
  } cases[] = {
      {"wide: background above", "loadtex", "wide.png", 0, 0, 0, 300, 10, {200, 200, 200}, "Width:1024 Height:512"},
      {"wide: background below", "loadtex", "wide.png", 0, 0, 0, 300, 500, {200, 200, 200}, "Width:1024 Height:512"},
      {"wide: the picture", "loadtex", "wide.png", 0, 0, 0, 0, 256, {10, 20, 30}, "Width:1024 Height:512"},
      {"wide, dark mode", "loadimg", "wide.png", 0, 0, 1, 300, 10, {31, 31, 31}, "Width:1024 Height:512"},
      {"square fills: corner", "loadtex", "square.png", 0, 0, 0, 0, 0, {10, 20, 30}, "Width:256 Height:256"},
      {"square fills: far corner", "loadimg", "square.png", 0, 0, 0, 511, 511, {10, 20, 30}, "Width:256 Height:256"},
      {"clear: even square", "loadimg", "clear.png", 0, 0, 0, 3, 3, {100, 100, 100}, "Width:64 Height:64"},
      {"clear: odd square", "loadtex", "clear.png", 0, 0, 0, 8, 0, {170, 170, 170}, "Width:64 Height:64"},
      {"bump map: red is 76", "loadtex", "red.png", 1, 0, 0, 100, 100, {76, 76, 76}, "Width:64 Height:64"},
      {"raw map: red is 76", "loadraw", "red.png", 0, 1, 0, 100, 100, {76, 76, 76}, "Width:64 Height:64"},
      {"raw flag in the texture browser", "loadtex", "red.png", 0, 1, 0, 100, 100, {76, 76, 76}, "Width:64 Height:64"},
      {"the picker stays in colour", "loadimg", "red.png", 1, 1, 0, 100, 100, {255, 0, 0}, "Width:64 Height:64"},
  };
  for (const Case& c : cases) {
    DARK_MODE = c.dark;
    RAW_LOAD = 0;
    Open(c.outlet, more);
    EXPECT_EQ(RAW_LOAD, strcmp(c.outlet, "loadraw") ? 0 : 1) << c.name << ": the raw bridge awaits the raw map";
    bumpload = (unsigned char)c.bump;
    RAW_LOAD = c.raw;
    const std::string path = more + "/" + c.file;
    ASSERT_TRUE(Browse(c.outlet, path)) << c.name;
    kit::ImageView* image = Get<kit::ImageView>(c.outlet, "Image");
    ASSERT_EQ(image->width, 512) << c.name;
    ASSERT_EQ(image->height, 512) << c.name;
    const unsigned char* p = image->pixels + ((size_t)c.y * 512 + (size_t)c.x) * 4;
    EXPECT_EQ(p[0], c.rgb[0]) << c.name;
    EXPECT_EQ(p[1], c.rgb[1]) << c.name;
    EXPECT_EQ(p[2], c.rgb[2]) << c.name;
    EXPECT_EQ(p[3], 255) << c.name;
    EXPECT_EQ(std::string(Get<kit::TextField>(c.outlet, "Desc")->value), path + "\r\n" + c.size + "\r\n") << c.name;
    EXPECT_EQ(loadtexim.data, nullptr) << c.name << ": the preview's pixels are freed";
    kit::CloseWindow(Window(c.outlet));
  }
}

// A file that does not decode keeps the placeholder and shows its path
// without a size, also after a good preview.
TEST_F(ImageDialogs, UndecodablePictureKeepsThePlaceholder) {
  for (const char* file : {"broken.png", "broken.jpg"}) {
    Open("loadimg", more);
    ASSERT_TRUE(Browse("loadimg", more + "/red.png"));
    const std::string path = more + "/" + file;
    ASSERT_TRUE(Browse("loadimg", path)) << file;
    kit::ImageView* image = Get<kit::ImageView>("loadimg", "Image");
    ASSERT_EQ(image->width, 16) << file;
    ASSERT_EQ(image->height, 16) << file;
    for (int i = 0; i < 16 * 16 * 4; i++) ASSERT_EQ(image->pixels[i], 64) << file;
    EXPECT_EQ(std::string(Get<kit::TextField>("loadimg", "Desc")->value), path) << file;
  }
}

// The picker's answers: a chosen picture (-1, the path in command_str, its
// folder kept), Cancel (0, the folder taken at the opening back), and Load
// with no picture chosen, which answers 0 so that the waiting caller ends.
TEST_F(ImageDialogs, PickerAnswers) {
  struct Case {
    const char* name;
    std::string chosen;  // double-clicked first ("" none)
    const char* press;
    int link;
    std::string folder;  // current_path_textures afterwards
  } cases[] = {
      {"chosen", more + "/deeper/red.png", "doLoad", -1, more + "/deeper"},
      {"cancelled", more + "/deeper/red.png", "doForget", 0, more},
      {"nothing chosen", "", "doLoad", 0, "/elsewhere"},
  };
  for (const Case& c : cases) {
    browser("loadimg")->browsing.FileDoubleClicked.clear();
    command_str[0] = 0;
    LOADIMGLINK = 1;
    Open("loadimg", more);
    kit::CopyText(current_path_textures, sizeof current_path_textures, "/elsewhere");
    if (!c.chosen.empty()) ASSERT_TRUE(Browse("loadimg", c.chosen)) << c.name;
    const int focus = ViewFocusCalls;
    ASSERT_TRUE(Press("loadimg", c.press)) << c.name;
    EXPECT_EQ(LOADIMGLINK, c.link) << c.name;
    EXPECT_EQ(std::string(command_str), c.link < 0 ? c.chosen : std::string()) << c.name;
    EXPECT_EQ(std::string(current_path_textures), c.folder) << c.name;
    EXPECT_FALSE(Window("loadimg")->visible) << c.name;
    EXPECT_EQ(ViewFocusCalls, focus + 1) << c.name;
  }
}

// A picture at the root of the disk leaves current_path_textures empty.
TEST_F(ImageDialogs, PictureAtTheRootEmptiesTheFolder) {
  Open("loadimg", dir);
  browser("loadimg")->browsing.FileDoubleClicked = "/photo.png";
  static_cast<AppLoadImg*>(Controller("loadimg"))->doLoad();
  EXPECT_STREQ(current_path_textures, "");
  EXPECT_EQ(LOADIMGLINK, -1);
}

// The loads the texture and raw browsers ask for: "tex <slot> <path>" or "raw <path>".
std::vector<std::string>& ImageLoads() {
  static std::vector<std::string> loads;
  return loads;
}

// The texture and raw browsers: Load hands the chosen file to the texture
// loader with the slot typed in Tex (to the raw loader in raw mode; the raw
// browser always) and keeps the picture's folder, Cancel puts back the one
// taken at the opening; both end the raw wait and run frames again, and give
// the focus back only while the texture table is closed.
TEST_F(ImageDialogs, TextureAndRawBrowsersClosing) {
  const TextureLoadFunction textureHook = LoadTextureFromDialogHook;
  const ModelPathFunction rawHook = LoadRawHook;
  LoadTextureFromDialogHook = [](int slot, const char* path) {
    ImageLoads().push_back("tex " + std::to_string(slot) + " " + path);
  };
  LoadRawHook = [](const char* path) { ImageLoads().push_back(std::string("raw ") + path); };
  const std::string chosen = more + "/deeper/red.png";
  struct Case {
    const char* outlet;
    const char* press;
    int modifier;
    int raw;
    std::string load;
  } cases[] = {{"loadtex", "doLoad", 0, 0, "tex 37 " + chosen}, {"loadtex", "doLoad", 1, 1, "raw " + chosen},
               {"loadtex", "doForget", 1, 1, ""},               {"loadraw", "doLoad", 0, 1, "raw " + chosen},
               {"loadraw", "doLoad", 0, 0, "raw " + chosen},    {"loadraw", "doForget", 0, 1, ""}};
  for (const Case& c : cases) {
    const bool load = !strcmp(c.press, "doLoad");
    texturemodifier = c.modifier;
    POK_INFO_Text[0] = 0;
    ImageLoads().clear();
    Open(c.outlet, more);
    RAW_LOAD = c.raw;
    kit::CopyText(current_path_textures, sizeof current_path_textures, "/elsewhere");
    ASSERT_TRUE(Browse(c.outlet, chosen));
    if (!strcmp(c.outlet, "loadtex")) Get<kit::TextField>(c.outlet, "Tex")->SetString("37");
    const int focus = ViewFocusCalls;
    ASSERT_TRUE(Press(c.outlet, c.press)) << c.outlet << " " << c.press;
    EXPECT_EQ(RAW_LOAD, 0) << c.outlet;
    EXPECT_EQ(MainFrame, 1) << c.outlet;
    EXPECT_FALSE(Window(c.outlet)->visible) << c.outlet;
    EXPECT_EQ(ViewFocusCalls, focus + (c.modifier ? 0 : 1)) << c.outlet << " " << c.press;
    EXPECT_EQ(std::string(current_path_textures), load ? more + "/deeper" : more) << c.outlet << " " << c.press;
    EXPECT_EQ(ImageLoads(), c.load.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.load})
        << c.outlet << " " << c.press;
    EXPECT_EQ(std::string(POK_INFO_Text), "") << c.outlet << " " << c.press;
  }
  LoadTextureFromDialogHook = textureHook;
  LoadRawHook = rawHook;
}

// set: shows the slot number in Tex; the fields start at "0".
TEST_F(ImageDialogs, SlotNumberField) {
  EXPECT_STREQ(Get<kit::TextField>("loadtex", "Tex")->value, "0");
  EXPECT_STREQ(Get<kit::TextField>("loadimg", "Tex")->value, "0");
  browser("loadtex")->set(37);
  EXPECT_STREQ(Get<kit::TextField>("loadtex", "Tex")->value, "37");
}

}  // namespace
