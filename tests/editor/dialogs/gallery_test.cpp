// The dialogs as drawn: each browsing, calculation and movie window, the
// texture table, the clouds and every parameter dialog opened once over the
// editor's frame in an OpenGL window under Xvfb, captured into
// <build>/artifacts/dialogs and probed where its controls lie.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/bridges.h"
#include "editor/dialogs/browsing.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/texparams.h"  // Required for: the clouds globals, MakeCloudsMap(), CloudBand()
#include "editor/frame/framestep.h"
#include "editor/frame/startup.h"
#include "editor/state/folders.h"  // Required for: current_path, current_path_textures
#include "image/imagedata.h"
#include "image/png.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/delegate.h"
#include "platform/duzod/startup.h"
#include "platform/kit/drive.h"
#include "platform/kit/layout.h"
#include "platform/kit/screen.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"
#include "scene_files.h"

namespace {

// The window as shown, top row first.
struct Picture {
  unsigned char* rgba = nullptr;
  int w = 0, h = 0;
  ~Picture() { free(rgba); }
  // A pixel of the view, x from the left, y from the view's bottom edge.
  const unsigned char* View(double x, double y) const {
    double vw = 0, vh = 0;
    kit::ViewSize(&vw, &vh);
    const int top = h - (int)vh;
    int px = (int)x, py = top + (int)(vh - y);
    px = px < 0 ? 0 : px >= w ? w - 1 : px;
    py = py < 0 ? 0 : py >= h ? h - 1 : py;
    return rgba + ((size_t)py * w + px) * 4;
  }
};

bool Near(const unsigned char* p, int r, int g, int b, int tolerance) {
  return abs(p[0] - r) <= tolerance && abs(p[1] - g) <= tolerance && abs(p[2] - b) <= tolerance;
}

std::string Rgb(const unsigned char* p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba) {
  IMAGE_DATAS im = {};
  im.data = const_cast<unsigned char*>(rgba.data());
  im.width = w;
  im.height = h;
  im.alpha = 1;
  SAVE_PNG(path.c_str(), &im, 0);
  FILE* f = fopen(path.c_str(), "rb");
  if (f) fclose(f);
  return f != nullptr;
}

class Gallery : public ::testing::Test {
 protected:
  static bool up;
  static kit::InterfaceFile* file;
  static AppMacDelegate delegate;
  static std::string home;
  static std::string dir, artifacts;

  static void SetUpTestSuite() {
    if (!getenv("DISPLAY")) return;
    char base[] = "/tmp/velmora_gallery_XXXXXX";
    if (!mkdtemp(base)) return;
    home = base;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("VELMORA_GPU");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    RegisterDialogControllers();
    kit::ControllerClass probe;
    probe.name = "GalleryDelegate";
    probe.create = []() -> void* { return new int(0); };
    probe.destroy = [](void* p) { delete (int*)p; };
    kit::RegisterControllerClass(probe);
    std::ifstream in(VELMORA_UI);
    std::stringstream text;
    text << in.rdbuf();
    std::string ui = text.str();
    const size_t at = ui.find("delegate AppMacDelegate");
    if (at == std::string::npos) return;
    ui.replace(at, strlen("delegate AppMacDelegate"), "delegate GalleryDelegate");
    char error[512];
    file = kit::LoadInterfaceText(ui.c_str(), (int)ui.size(), error, sizeof error);
    if (!file) return;
    for (int i = 0; i < APP_DELEGATE_OUTLET_COUNT; i++) {
      const char* name = AppMacDelegate::OutletName(i);
      if (void* c = kit::InterfaceController(file, name)) delegate.SetOutlet(name, c);
    }
    AppDelegate = &delegate;
    // The browsers' pictures, as the launch reads them.
    static const char* const kIcons[ICON_COUNT] = {"folder.png",    "bitmap1.png",   "bmp_3d.png",    "bmp_bank.png",
                                                   "bmp_qel.png",   "bmp_qelvr.png", "bmp_other.png", "bmp_pic.png",
                                                   "bmp_shd.png",   "bmp_sound.png", "video.png",     "fichiers.png"};
    for (int i = 0; i < ICON_COUNT; i++) {
      IMAGE_DATAS im = {};
      READ_PNG((std::string(VELMORA_BUNDLE) + "/browser_icons/" + kIcons[i]).c_str(), &im, 0);
      BrowserIcons[i].pixels = im.data;
      BrowserIcons[i].width = im.width;
      BrowserIcons[i].height = im.height;
    }
    kit::SetSleepFunction([](int) {});
    VELMORA_FULL_ON_RETINA = 0;
    int w = 900, h = 700;
    up = OpenWindowC(0, 0, &w, &h, false);
    if (!up) return;
    WX = w;
    WY = h;
    GAMES_PROGRAMME_PRINCIPAL_INIT();
    up = MainFrame == 1 && MakeFixtures();
    MainFrame = 1;
  }
  static void TearDownTestSuite() {
    AppDelegate = nullptr;
    kit::ForgetWindows();
    if (file) kit::FreeInterfaceFile(file);
    file = nullptr;
    if (!home.empty() && system(("rm -rf '" + home + "'").c_str()) != 0) ADD_FAILURE() << "cannot remove " << home;
  }
  // The folder of the browsing dialogs: two scenes (one with a red thumbnail),
  // two pictures (img9 clear, img10 opaque), a folder and a hidden file. Rows
  // come in natural order of their names, folders among the files.
  static bool MakeFixtures() {
    dir = home + "/fixture";
    artifacts = VELMORA_ARTIFACTS "/dialogs";
    const unsigned char red[3] = {200, 40, 40};
    std::vector<unsigned char> clear(64 * 64 * 4, 0), opaque(64 * 48 * 4, 255);
    return system(("mkdir -p '" + dir + "/sub' '" + artifacts + "' && touch '" + dir + "/.hidden'").c_str()) == 0 &&
           WriteThumbnailScene(dir + "/a.qel", 256, 256, red) && WriteThumbnailScene(dir + "/b.qel", 0, 0, nullptr) &&
           WritePng(dir + "/img9.png", 64, 64, clear) && WritePng(dir + "/img10.png", 64, 48, opaque);
  }
  void SetUp() override {
    if (!up) GTEST_SKIP() << "no display or no OpenGL 3.3 core context (run under xvfb-run)";
    kit::ForgetWindows();
    MainFrame = 1;
  }
  // One editor frame with the windows over it, kept as a PNG of the gallery.
  static void Capture(const char* name, Picture* p) {
    MainFrame = 1;
    GAMES_PROGRAMME_PRINCIPAL_PLAY();
    p->rgba = kit::CaptureWindow(&p->w, &p->h);
    ASSERT_NE(p->rgba, nullptr);
    char written[4200];
    EXPECT_TRUE(kit::SaveCapture(artifacts.c_str(), name, p->rgba, p->w, p->h, written, sizeof written));
  }
  static kit::Control* Control(const char* outlet, const char* control) {
    return kit::InterfaceControl(file, outlet, control);
  }
  static kit::Browser* BrowserOf(const char* outlet) { return static_cast<kit::Browser*>(Control(outlet, "_browser")); }
  static std::vector<std::string> Names(kit::Browser* b, int column) {
    std::vector<std::string> names;
    for (int i = 0; i < b->RowCount(column); i++) names.push_back(b->delegate.name(b->context, b->ItemAt(column, i)));
    return names;
  }
  static int RowOf(kit::Browser* b, int column, const char* name) {
    for (int i = 0; i < b->RowCount(column); i++)
      if (!strcmp(b->delegate.name(b->context, b->ItemAt(column, i)), name)) return i;
    return -1;
  }
  // The mean colour of a row's icon as captured, against its picture laid over
  // the row's own background.
  static void ExpectIcon(const Picture& p, const char* outlet, int row, FileIcon icon, const char* what) {
    kit::Browser* b = BrowserOf(outlet);
    const kit::Rect r = kit::ControlRectInView(kit::InterfaceWindow(file, outlet), b);
    const kit::Rect rr = kit::BrowserRowRect(*b, r, 0, row);
    const double x0 = rr.x + 4, y0 = rr.y + (int)(rr.h / 2 - 8);
    const unsigned char* picture = BrowserIconPicture(icon);
    ASSERT_NE(picture, nullptr) << what;
    const unsigned char* back = p.View(rr.x + rr.w / 2, rr.y + 2);
    double seen[3] = {}, want[3] = {};
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        const unsigned char* s = p.View(x0 + x + 0.5, y0 + 16 - y - 0.5);
        const unsigned char* q = picture + (y * 16 + x) * 4;
        for (int k = 0; k < 3; k++) {
          seen[k] += s[k];
          want[k] += (q[k] * q[3] + back[k] * (255 - q[3])) / 255.0;
        }
      }
    for (int k = 0; k < 3; k++) EXPECT_NEAR(seen[k] / 256, want[k] / 256, 12) << what << " channel " << k;
  }
};
bool Gallery::up = false;
kit::InterfaceFile* Gallery::file = nullptr;
AppMacDelegate Gallery::delegate;
std::string Gallery::home, Gallery::dir, Gallery::artifacts;

TEST_F(Gallery, SceneLoadDialogListsIconsAndPreview) {
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  LoadC();
  kit::Browser* b = BrowserOf("loadqel");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Names(b, 0), (std::vector<std::string>{"a.qel", "b.qel", "sub"}));
  Picture list;
  Capture("scene_load", &list);
  ExpectIcon(list, "loadqel", RowOf(b, 0, "sub"), FILE_ICON_DIR, "folder");
  ExpectIcon(list, "loadqel", RowOf(b, 0, "a.qel"), FILE_ICON_QEL, "scene");

  ASSERT_TRUE(b->DoubleClickRow(0, RowOf(b, 0, "a.qel")));
  Picture preview;
  Capture("scene_load_preview", &preview);
  kit::Control* image = Control("loadqel", "Image");
  const kit::Rect r = kit::ControlRectInView(kit::InterfaceWindow(file, "loadqel"), image);
  const unsigned char* c = preview.View(r.x + r.w / 2, r.y + r.h / 2);
  EXPECT_TRUE(Near(c, 200, 40, 40, 3)) << Rgb(c);
}

TEST_F(Gallery, TextureDialogShowsTheCheckerboardUnderClearPixels) {
  snprintf(current_path_textures, sizeof current_path_textures, "%s", dir.c_str());
  LoadTEXC();
  kit::Browser* b = BrowserOf("loadtex");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Names(b, 0), (std::vector<std::string>{"img9.png", "img10.png", "sub"}));
  ASSERT_TRUE(b->DoubleClickRow(0, RowOf(b, 0, "img9.png")));
  Picture p;
  Capture("texture_load", &p);
  const kit::Rect r = kit::ControlRectInView(kit::InterfaceWindow(file, "loadtex"), Control("loadtex", "Image"));
  int dark = 0, light = 0, other = 0;
  for (double y = r.y + 4; y < r.y + r.h - 4; y += 3)
    for (double x = r.x + 4; x < r.x + r.w - 4; x += 3) {
      const unsigned char* s = p.View(x, y);
      if (Near(s, 100, 100, 100, 3))
        dark++;
      else if (Near(s, 170, 170, 170, 3))
        light++;
      else
        other++;
    }
  EXPECT_GT(dark, 100);
  EXPECT_GT(light, 100);
  EXPECT_LT(other, dark + light);  // the view's scaling blends the squares' edges
}

TEST_F(Gallery, CalculationWindowBarsAndTheChosenMethod) {
  CalculateC();
  SetProgressBar1C(0);
  SetProgressBar2C(0.5f);
  SetProgressBar3C(1);
  static_cast<kit::Button*>(Control("progresscalculate", "shdmap"))->PerformClick();
  Picture p;
  Capture("calculation", &p);
  kit::DialogWindow* w = kit::InterfaceWindow(file, "progresscalculate");
  const struct {
    const char* bar;
    double fraction;
  } kBars[] = {{"progressBar1", 0}, {"progressBar2", 0.5}, {"progressBar3", 1}};
  // The track's colour at a bar at 0, the fill's at a bar at 1.
  const kit::Rect empty = kit::ControlRectInView(w, Control("progresscalculate", "progressBar1"));
  const kit::Rect full = kit::ControlRectInView(w, Control("progresscalculate", "progressBar3"));
  const unsigned char* track = p.View(empty.x + empty.w / 2, empty.y + empty.h / 2);
  const unsigned char* fill = p.View(full.x + full.w / 2, full.y + full.h / 2);
  ASSERT_GT(abs(track[0] - fill[0]) + abs(track[1] - fill[1]) + abs(track[2] - fill[2]), 40);
  for (const auto& bar : kBars) {
    const kit::Rect r = kit::ControlRectInView(w, Control("progresscalculate", bar.bar));
    const double y = r.y + r.h / 2;
    int filled = 0;
    for (int x = (int)r.x + 1; x < (int)(r.x + r.w) - 1; x++) {
      const unsigned char* s = p.View(x + 0.5, y);
      filled += abs(s[0] - fill[0]) + abs(s[1] - fill[1]) + abs(s[2] - fill[2]) <
                abs(s[0] - track[0]) + abs(s[1] - track[1]) + abs(s[2] - track[2]);
    }
    EXPECT_NEAR(filled, bar.fraction * (r.w - 2), 2 + 2) << bar.bar;
  }
  // The dot of the chosen radio button, none in the others.
  const kit::Rect on = kit::ControlRectInView(w, Control("progresscalculate", "shdmap"));
  const kit::Rect off = kit::ControlRectInView(w, Control("progresscalculate", "shdedges"));
  const unsigned char* dot = p.View(on.x + 7, on.y + on.h / 2);
  const unsigned char* none = p.View(off.x + 7, off.y + off.h / 2);
  EXPECT_TRUE(Near(none, 255, 255, 255, 10)) << Rgb(none);
  EXPECT_FALSE(Near(dot, 255, 255, 255, 60)) << Rgb(dot);
  static_cast<kit::Button*>(Control("progresscalculate", "doForget"))->PerformClick();
}

TEST_F(Gallery, MovieDialogListsItsPictures) {
  snprintf(current_path, sizeof current_path, "%s", dir.c_str());
  GenerateMovieC();
  kit::Browser* b = BrowserOf("movie");
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->ClickRow(0, RowOf(b, 0, "img9.png")));
  ASSERT_TRUE(b->ClickRow(0, RowOf(b, 0, "img10.png"), true));
  static_cast<kit::Button*>(Control("movie", "doAdd"))->PerformClick();
  auto* table = static_cast<kit::TableView*>(Control("movie", "table"));
  ASSERT_EQ(table->NumberOfRows(), 2);
  Picture p;
  Capture("movie", &p);
  // Each row holds its name's glyphs: dark pixels on the row's light ground.
  const kit::Rect r = kit::ControlRectInView(kit::InterfaceWindow(file, "movie"), table);
  for (int row = 0; row < 2; row++) {
    const kit::Rect rr = kit::TableRowRect(*table, r, row);
    int ink = 0;
    for (double y = rr.y + 2; y < rr.y + rr.h - 2; y++)
      for (double x = rr.x + 2; x < rr.x + rr.w - 2; x++) {
        const unsigned char* s = p.View(x + 0.5, y + 0.5);
        ink += s[0] + s[1] + s[2] < 3 * 120;
      }
    EXPECT_GT(ink, 20) << "row " << row;
  }
}

TEST_F(Gallery, AddedObjectAttributesShowOneButtonOfEachRadioGroup) {
  AttributesC(1, 0);
  for (const char* b : {"swb4", "swb2", "prop3", "prop5"})
    static_cast<kit::Button*>(Control("attradd", b))->PerformClick();
  Picture p;
  Capture("attributes", &p);
  kit::DialogWindow* w = kit::InterfaceWindow(file, "attradd");
  const struct {
    std::vector<const char*> buttons;
    const char* on;
  } kGroups[] = {{{"swb1", "swb2", "swb3", "swb4"}, "swb2"},
                 {{"prop1", "prop2", "prop3", "prop4", "prop5", "prop6", "prop7"}, "prop5"}};
  for (const auto& g : kGroups) {
    int dots = 0;
    for (const char* b : g.buttons) {
      const kit::Rect r = kit::ControlRectInView(w, Control("attradd", b));
      const unsigned char* s = p.View(r.x + 7, r.y + r.h / 2);
      const bool dot = !Near(s, 255, 255, 255, 60);
      dots += dot;
      EXPECT_EQ(dot, !strcmp(b, g.on)) << b << " " << Rgb(s);
    }
    EXPECT_EQ(dots, 1) << g.on;
  }
  static_cast<kit::Button*>(Control("attradd", "doForget"))->PerformClick();
}

// Every parameter dialog shown once, centred over the frame: its ground fills
// most of it, its labels and fields stand out from the ground, and the default
// button is drawn where the interface file puts it.
TEST_F(Gallery, EveryParameterDialogIsDrawn) {
  static const char* const kOutlets[] = {
      "str",         "poke",       "comment",   "texmod",         "attrwo",   "attradd", "props",    "dyn",
      "light",       "color",      "coorot",    "quickset",       "settings", "grid",    "populated", "fractal",
      "shaped",      "warp",       "imp",       "impbank",        "impbankS", "generated", "land",   "meta",
      "green",       "fur",        "spray",     "pmeshes",        "tessbump", "dumpbump3d", "procs", "reflect",
      "clouds",      "equation",   "scalingmapping", "displace",  "scalingxyz", "dim",   "cut",      "flatten",
      "tessround",   "scale",      "llen",      "high",           "sc",       "factor",  "falloff",  "gen",
      "walk",        "scriptedit", "invert"};
  static_assert(sizeof kOutlets / sizeof *kOutlets == 51, "the parameter dialogs");
  auto differs = [](const unsigned char* a, const unsigned char* b) {
    return abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]) > 60;
  };
  for (const char* outlet : kOutlets) {
    SCOPED_TRACE(outlet);
    kit::DialogWindow* w = kit::InterfaceWindow(file, outlet);
    ASSERT_NE(w, nullptr);
    kit::CenterInView(w);
    kit::OrderFront(w);
    Picture p;
    Capture((std::string("parameters_") + outlet).c_str(), &p);
    const kit::Rect r = kit::WindowRectInView(w);
    const unsigned char* ground = p.View(r.x + 6, r.y + 6);
    int same = 0, marked = 0, n = 0;
    for (double y = r.y + 2; y < r.y + r.h - 2; y += 2)
      for (double x = r.x + 2; x < r.x + r.w - 2; x += 2) {
        const unsigned char* s = p.View(x + 0.5, y + 0.5);
        n++;
        same += !differs(s, ground);
        marked += differs(s, ground);
      }
    EXPECT_GT(same, n / 3);
    EXPECT_GT(marked, 40);
    ASSERT_NE(w->defaultButton, nullptr);
    const kit::Rect b = kit::ControlRectInView(w, w->defaultButton);
    int edge = 0;
    for (double x = b.x + 1; x < b.x + b.w - 1; x++) edge += differs(p.View(x + 0.5, b.y + b.h / 2), ground);
    EXPECT_GT(edge, 2);
    kit::OrderOut(w);
  }
}

// The texture table over a half-transparent texture: the preview blends it
// over the checkerboard's two greys, the chosen row is highlighted and the
// description is written.
TEST_F(Gallery, TextureTablePreviewsAHalfTransparentTexture) {
  std::vector<unsigned char> pixels(64 * 64 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 200;
    pixels[i + 1] = pixels[i + 2] = 40;
    pixels[i + 3] = 128;
  }
  Scene.InitTexture(0, (char*)pixels.data(), 64, 64);
  TEXModifierC(0);
  auto* table = static_cast<kit::TableView*>(Control("texmod", "table"));
  ASSERT_NE(table, nullptr);
  ASSERT_GE(table->NumberOfRows(), 1);
  ASSERT_TRUE(table->SelectRow(0));
  Picture p;
  Capture("texture_table", &p);
  kit::DialogWindow* w = kit::InterfaceWindow(file, "texmod");
  // (200, 40, 40) at alpha 128 over grey 100 and over grey 170.
  const kit::Rect image = kit::ControlRectInView(w, Control("texmod", "image"));
  int dark = 0, light = 0, n = 0;
  for (double y = image.y + 4; y < image.y + image.h - 4; y += 3)
    for (double x = image.x + 4; x < image.x + image.w - 4; x += 3, n++) {
      const unsigned char* s = p.View(x, y);
      dark += Near(s, 150, 69, 69, 4);
      light += Near(s, 185, 104, 104, 4);
    }
  EXPECT_GT(dark, n / 5);
  EXPECT_GT(light, n / 5);
  const kit::Rect rows = kit::ControlRectInView(w, table);
  const kit::Rect row = kit::TableRowRect(*table, rows, 0);
  const unsigned char* highlight = p.View(row.x + row.w - 4, row.y + row.h / 2);
  EXPECT_TRUE(Near(highlight, 178, 204, 255, 6)) << Rgb(highlight);
  const kit::Rect desc = kit::ControlRectInView(w, Control("texmod", "desc"));
  int ink = 0;
  for (double y = desc.y + 2; y < desc.y + desc.h - 2; y++)
    for (double x = desc.x + 2; x < desc.x + desc.w - 2; x++) {
      const unsigned char* s = p.View(x + 0.5, y + 0.5);
      ink += s[0] + s[1] + s[2] < 3 * 120;
    }
  EXPECT_GT(ink, 40);
  static_cast<kit::Button*>(Control("texmod", "doForget"))->PerformClick();
  Scene.FreeTexture(0);
}

// The clouds picture after Generate with the defaults: at three cells, one
// outside the band, one near its middle and one between, the drawn grey is
// the band of the map the generator makes for seed 666, as the picture's
// linear filtering takes it at the probed pixel.
TEST_F(Gallery, CloudsPictureIsTheBandOfTheGeneratedMap) {
  CloudsC();
  static_cast<kit::Button*>(Control("clouds", "doGen"))->PerformClick();
  ASSERT_EQ(GC_Seed, 666);
  ASSERT_EQ(GC_frame, 1);
  const int W = GC_W, H = GC_H;
  std::vector<unsigned char> map((size_t)W * H);
  ASSERT_TRUE(MakeCloudsMap(map.data(), W, H, GC_Seed, GC_repeat));
  auto band = [&](int x, int y) { return (int)CloudBand(map[(size_t)y * W + x], GC_Min, GC_Max); };
  struct Probe {
    int x = -1, y = -1;
  } outside, middle, between;
  for (int y = 1; y < H - 1; y++)
    for (int x = 1; x < W - 1; x++) {
      const int v = band(x, y);
      Probe* p = v == 0 ? &outside : v > 200 ? &middle : v > 60 && v < 190 ? &between : nullptr;
      if (p && p->x < 0) *p = Probe{x, y};
    }
  Picture p;
  Capture("clouds", &p);
  const kit::Rect r = kit::ControlRectInView(kit::InterfaceWindow(file, "clouds"), Control("clouds", "image"));
  double vw = 0, vh = 0;
  kit::ViewSize(&vw, &vh);
  for (const Probe& q : {outside, middle, between}) {
    ASSERT_GE(q.x, 0) << "no cell of that band";
    const double x = r.x + (q.x + 0.5) * r.w / W, y = r.y + r.h - (q.y + 0.5) * r.h / H;
    // The centre of the pixel View reads, in texels from the picture's top left.
    const double cx = (int)x + 0.5, cy = vh - (int)(vh - y) - 0.5;
    const double s = (cx - r.x) / r.w * W - 0.5, t = (r.y + r.h - cy) / r.h * H - 0.5;
    const int x0 = (int)floor(s), y0 = (int)floor(t);
    const double fx = s - x0, fy = t - y0;
    auto at = [&](int i, int j) { return (double)band(i < W ? i : W - 1, j < H ? j : H - 1); };
    const double want = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                        (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    const int v = (int)lround(want);
    EXPECT_TRUE(Near(p.View(x, y), v, v, v, 4)) << q.x << "," << q.y << " " << Rgb(p.View(x, y)) << " want " << v;
  }
  static_cast<kit::Button*>(Control("clouds", "doForget"))->PerformClick();
}

}  // namespace
