// The settings file: written equal to the python formatter's files, read back
// by position, each line's edge values, the ranges values are held to, short and
// bracketless files, the atomic write and its failure, the recent files and the
// bare-name helpers.
#include "editor/core/interface/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/state/capture.h"
#include "editor/state/folders.h"
#include "editor/state/interface.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "fixture.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/startup.h"
#include "platform/kit/screen.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "temp_dir.h"

namespace {

std::string Text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The 35 lines of a settings text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

kit::ScreenInfo Screen1920() {
  kit::ScreenInfo s;
  s.present = true;
  s.frame = kit::Frame{0, 0, 1920, 1080};
  s.deviceWidth = 1920;
  s.deviceHeight = 1080;
  return s;
}
kit::ScreenInfo NoScreen() { return kit::ScreenInfo(); }

// Every global the settings read or write, kept and given back.
class Saved {
 public:
  template <class T>
  void Keep(T& v) {
    std::vector<unsigned char> bytes(sizeof v);
    memcpy(bytes.data(), &v, sizeof v);
    kept.push_back({&v, bytes});
  }
  ~Saved() {
    for (auto& k : kept) memcpy(k.first, k.second.data(), k.second.size());
  }

 private:
  std::vector<std::pair<void*, std::vector<unsigned char>>> kept;
};

// A data folder <tmp>/Library/Application Support/Velmora (its default folder
// is /tmp), a 1920 x 1080 screen, the state file's values in memory.
class SettingsTest : public ::testing::Test {
 protected:
  TempDir tmp;
  std::string folder;
  Saved saved;

  void SetUp() override {
    saved.Keep(TEXTURES_DIRECTORY), saved.Keep(OBJECTS_DIRECTORY), saved.Keep(current_path);
    saved.Keep(current_path_textures), saved.Keep(parentdir), saved.Keep(NameOfBackGroundImage);
    saved.Keep(DefaultNameOfBackGroundImage), saved.Keep(recent_file_1), saved.Keep(recent_file_2);
    saved.Keep(recent_file_3), saved.Keep(recent_file_4), saved.Keep(recent_file_5), saved.Keep(recent_file_6);
    saved.Keep(recent_file_7), saved.Keep(recent_file_8), saved.Keep(recent_file_9), saved.Keep(recent_file_10);
    saved.Keep(CONGRUENCE_VERTICES_MODIF_COUNTER), saved.Keep(MODE_ECONOMIC), saved.Keep(LEVELEDIT_MORE_ADVISES);
    saved.Keep(VALUE_CENTERPIXEL_TEXTURE), saved.Keep(MAXIMIZED_VELMORA), saved.Keep(dayofthemonth);
    saved.Keep(FIRST_INIT), saved.Keep(COLOR_PANELS_R), saved.Keep(COLOR_PANELS_G), saved.Keep(COLOR_PANELS_B);
    saved.Keep(TRI_screen_x), saved.Keep(TRI_screen_y), saved.Keep(SIZE_MAINWINDOW_X);
    saved.Keep(SIZE_MAINWINDOW_Y), saved.Keep(WX), saved.Keep(WY), saved.Keep(params_icons_family);
    saved.Keep(FONT_SCALING), saved.Keep(TextEditor.zoom), saved.Keep(DISABLE_WEBUPDATE_VELMORA);
    saved.Keep(VELMORA_FULL_ON_RETINA), saved.Keep(delay_www), saved.Keep(Scene.HighPrecision);
    saved.Keep(Scene.ShadowsInLightmaps), saved.Keep(Scene.VegetalFullShadowMaps), saved.Keep(Scene.shadowsMethod);
    saved.Keep(urlstart), saved.Keep(RECENTFILES);
    folder = tmp.path + "/Library/Application Support/Velmora";
    mkdir((tmp.path + "/Library").c_str(), 0700);
    mkdir((tmp.path + "/Library/Application Support").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    snprintf(parentdir, sizeof parentdir, "%s", folder.c_str());
    snprintf(DefaultNameOfBackGroundImage, sizeof DefaultNameOfBackGroundImage, "/bundle/Gfx/background.jp2");
    kit::SetScreenInfoFunction(Screen1920);
    State();
  }
  void TearDown() override {
    kit::SetScreenInfoFunction(nullptr);
    std::string inner = folder + "/3d_velmora.cfg";
    struct stat st;
    if (stat(inner.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      unlink((inner + "/kept").c_str());
      rmdir(inner.c_str());
    }
    for (const char* name : {"/3d_velmora.cfg", "/objects_log.txt"}) unlink((folder + name).c_str());
    rmdir(folder.c_str());
    rmdir((tmp.path + "/Library/Application Support").c_str());
    rmdir((tmp.path + "/Library").c_str());
  }

  // The values of tests/fixtures/settings/state.cfg.
  void State() {
    snprintf(TEXTURES_DIRECTORY, sizeof TEXTURES_DIRECTORY, "/data/My Textures");
    snprintf(OBJECTS_DIRECTORY, sizeof OBJECTS_DIRECTORY, "/data/models");
    Scene.HighPrecision = 1;
    CONGRUENCE_VERTICES_MODIF_COUNTER = 48;
    MODE_ECONOMIC = 1;
    COLOR_PANELS_R = 12, COLOR_PANELS_G = 200, COLOR_PANELS_B = 255;
    char* recent[10] = {recent_file_1, recent_file_2, recent_file_3, recent_file_4, recent_file_5,
                        recent_file_6, recent_file_7, recent_file_8, recent_file_9, recent_file_10};
    for (char* r : recent) r[0] = 0;
    snprintf(recent_file_1, VELMORA_PATH_SIZE, "/scenes/a.qel");
    snprintf(recent_file_2, VELMORA_PATH_SIZE, "/scenes/b b.qel");
    snprintf(recent_file_3, VELMORA_PATH_SIZE, "/scenes/[c].qel");
    Scene.ShadowsInLightmaps = 1;
    Scene.VegetalFullShadowMaps = 0;
    TRI_screen_x = 640, TRI_screen_y = 360;
    WX = 1600, WY = 900;
    LEVELEDIT_MORE_ADVISES = -1;
    params_icons_family = 2;
    VALUE_CENTERPIXEL_TEXTURE = 0;
    snprintf(NameOfBackGroundImage, sizeof NameOfBackGroundImage, "/pictures/sky [1].jp2");
    MAXIMIZED_VELMORA = 0;
    FONT_SCALING = 1.5f;
    TextEditor.zoom = 1.25f;
    DISABLE_WEBUPDATE_VELMORA = 1;
    dayofthemonth = 17;
    VELMORA_FULL_ON_RETINA = 1;
    delay_www = 7;
  }
  std::string Path() const { return folder + "/3d_velmora.cfg"; }
  std::string File() const { return ReadText(Path()); }
  void Write(const std::string& text) { WriteBytes(Path(), std::vector<unsigned char>(text.begin(), text.end())); }
  // The state file with line n (from 1) replaced.
  void WriteStateWith(int n, const std::string& line) {
    std::vector<std::string> lines = Lines(Text(ReadFixture("settings/state.cfg")));
    ASSERT_EQ(lines.size(), 35u);
    lines[n - 1] = line;
    Write(Joined(lines));
  }
  std::string Line(int n) const {
    const std::vector<std::string> lines = Lines(File());
    return n - 1 < (int)lines.size() ? lines[n - 1] : "";
  }
};

TEST_F(SettingsTest, WrittenFileEqualsTheFormatters) {
  ASSERT_TRUE(EditorSaveLEVELEDITConfig());
  const std::string expected = Text(ReadFixture("settings/state.cfg"));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(File(), expected);
  EXPECT_EQ(SettingsText(), expected);
  EXPECT_EQ(SIZE_MAINWINDOW_X, 1600);
  EXPECT_EQ(SIZE_MAINWINDOW_Y, 900);
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Only the file itself is left: the temporary name was renamed.
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  EXPECT_EQ(names, std::vector<std::string>{"3d_velmora.cfg"});
}

// A first run: the file of defaults (with the folder four components up), the
// folders of this run inside the data folder, the window size left automatic.
TEST_F(SettingsTest, MissingFileIsMadeWithTheDefaults) {
  TRI_screen_x = 320, TRI_screen_y = 200;
  FIRST_INIT = 0;
  Scene.shadowsMethod = 3;
  COLOR_PANELS_R = 7;
  LoadLEVELEDITConfig();
  EXPECT_EQ(File(), Text(ReadFixture("settings/defaults.cfg")));
  EXPECT_EQ(FIRST_INIT, 1);
  EXPECT_EQ(COLOR_PANELS_R, 100);
  EXPECT_EQ(Scene.shadowsMethod, 1);
  EXPECT_EQ(SIZE_MAINWINDOW_X, -1);
  EXPECT_EQ(SIZE_MAINWINDOW_Y, -1);
  EXPECT_EQ(std::string(TEXTURES_DIRECTORY), folder + "/textures");
  EXPECT_EQ(std::string(OBJECTS_DIRECTORY), folder + "/modelisation");
  EXPECT_STREQ(current_path, OBJECTS_DIRECTORY);
  EXPECT_STREQ(current_path_textures, TEXTURES_DIRECTORY);
  EXPECT_EQ(recent_file_1[0], 0);
  // The second load of the start-up reads what the first one made.
  FIRST_INIT = 0;
  LoadLEVELEDITConfig();
  EXPECT_EQ(FIRST_INIT, 0);
  EXPECT_STREQ(TEXTURES_DIRECTORY, "/tmp");
  EXPECT_EQ(SIZE_MAINWINDOW_X, 1240);
  EXPECT_EQ(SIZE_MAINWINDOW_Y, 950);
}

// The formatter's file read back gives the state it was made from, and saving
// that state writes the same bytes again.
TEST_F(SettingsTest, StateFileReadsBackToItsValues) {
  const std::vector<unsigned char> bytes = ReadFixture("settings/state.cfg");
  WriteBytes(Path(), bytes);
  memset(recent_file_4, 'x', 8);
  Scene.HighPrecision = 0;
  CONGRUENCE_VERTICES_MODIF_COUNTER = MODE_ECONOMIC = COLOR_PANELS_R = COLOR_PANELS_G = COLOR_PANELS_B = 0;
  Scene.ShadowsInLightmaps = 0, Scene.VegetalFullShadowMaps = 1;
  TRI_screen_x = TRI_screen_y = 1, LEVELEDIT_MORE_ADVISES = 3, params_icons_family = 0;
  NameOfBackGroundImage[0] = 0;
  MAXIMIZED_VELMORA = 1, FONT_SCALING = 1, TextEditor.zoom = 1, DISABLE_WEBUPDATE_VELMORA = 0;
  dayofthemonth = 0, VELMORA_FULL_ON_RETINA = 0, delay_www = 0;
  LoadLEVELEDITConfig();
  EXPECT_STREQ(TEXTURES_DIRECTORY, "/data/My Textures");
  EXPECT_STREQ(OBJECTS_DIRECTORY, "/data/models");
  EXPECT_STREQ(current_path, "/data/models");
  EXPECT_STREQ(current_path_textures, "/data/My Textures");
  EXPECT_EQ(Scene.HighPrecision, 0);  // the line is read, the scene's switch stays
  EXPECT_EQ(CONGRUENCE_VERTICES_MODIF_COUNTER, 48);
  EXPECT_EQ(MODE_ECONOMIC, 1);
  EXPECT_EQ(COLOR_PANELS_R, 12);
  EXPECT_EQ(COLOR_PANELS_G, 200);
  EXPECT_EQ(COLOR_PANELS_B, 255);
  EXPECT_STREQ(recent_file_2, "/scenes/b b.qel");
  EXPECT_STREQ(recent_file_3, "/scenes/[c].qel");
  EXPECT_STREQ(recent_file_4, "");
  EXPECT_EQ(Scene.ShadowsInLightmaps, 1);
  EXPECT_EQ(Scene.VegetalFullShadowMaps, 0);
  EXPECT_EQ(TRI_screen_x, 640);
  EXPECT_EQ(TRI_screen_y, 360);
  EXPECT_EQ(SIZE_MAINWINDOW_X, 1600);
  EXPECT_EQ(SIZE_MAINWINDOW_Y, 900);
  EXPECT_EQ(LEVELEDIT_MORE_ADVISES, -1);
  EXPECT_EQ(params_icons_family, 2);
  EXPECT_STREQ(NameOfBackGroundImage, "/pictures/sky [1].jp2");
  EXPECT_EQ(MAXIMIZED_VELMORA, 0);
  EXPECT_FLOAT_EQ(FONT_SCALING, 1.5f);
  EXPECT_FLOAT_EQ(TextEditor.zoom, 1.25f);
  EXPECT_EQ(DISABLE_WEBUPDATE_VELMORA, 1);
  EXPECT_EQ(dayofthemonth, 17);
  EXPECT_EQ(VELMORA_FULL_ON_RETINA, 1);
  EXPECT_EQ(delay_www, 7);
  EXPECT_EQ(Scene.shadowsMethod, 1);
  Scene.HighPrecision = 1;
  WX = 1600, WY = 900;
  ASSERT_TRUE(EditorSaveLEVELEDITConfig());
  EXPECT_EQ(File(), Text(bytes));
}

// One line of the state file changed: what it loads as, and what is saved again.
TEST_F(SettingsTest, LineEdgeCases) {
  const struct {
    const char* name;
    int line;
    const char* text;
    std::function<void()> before;
    std::function<void()> check;
    const char* saved;  // the line written back, null: not checked
  } rows[] = {
      {"misspelt keys load by position", 4, "bakups_frekuency = [20]", nullptr,
       [] { EXPECT_EQ(CONGRUENCE_VERTICES_MODIF_COUNTER, 20); }, "backups_frequency = [20]"},
      {"advises 5 loads as 0", 25, "advises = [5]", nullptr, [] { EXPECT_EQ(LEVELEDIT_MORE_ADVISES, 0); },
       "advises = [0]"},
      {"advises off loads as -1", 25, "advises = [off]", nullptr, [] { EXPECT_EQ(LEVELEDIT_MORE_ADVISES, -1); },
       "advises = [off]"},
      {"rightmenu 50 gives 1.0", 30, "rightmenu = [50]", nullptr, [] { EXPECT_FLOAT_EQ(FONT_SCALING, 1.0f); },
       "rightmenu = [100]"},
      {"rightmenu 250 gives 2.0", 30, "rightmenu = [250]", nullptr, [] { EXPECT_FLOAT_EQ(FONT_SCALING, 2.0f); },
       "rightmenu = [200]"},
      {"an editor value that is no number gives 1.0", 31, "editor = [large]", nullptr,
       [] { EXPECT_FLOAT_EQ(TextEditor.zoom, 1.0f); }, "editor = [100]"},
      {"backups 0 gives 16", 4, "backups_frequency = [0]", nullptr,
       [] { EXPECT_EQ(CONGRUENCE_VERTICES_MODIF_COUNTER, 16); }, "backups_frequency = [16]"},
      {"backups -3 gives 16", 4, "backups_frequency = [-3]", nullptr,
       [] { EXPECT_EQ(CONGRUENCE_VERTICES_MODIF_COUNTER, 16); }, nullptr},
      {"alternate_pixel_center is written 0", 27, "alternate_pixel_center = [1]", [] { VALUE_CENTERPIXEL_TEXTURE = 1; },
       [] { EXPECT_EQ(VALUE_CENTERPIXEL_TEXTURE, 0); }, "alternate_pixel_center = [0]"},
      {"the high-precision line follows the scene", 3, "high_precision = [on]", [] { Scene.HighPrecision = 0; },
       [] { EXPECT_EQ(Scene.HighPrecision, 0); }, "high_precision = [off]"},
      {"a known day stays", 33, "dayofthemonth = [3]", [] { dayofthemonth = 9; }, [] { EXPECT_EQ(dayofthemonth, 9); },
       "dayofthemonth = [9]"},
      {"an unknown day is read", 33, "dayofthemonth = [3]", [] { dayofthemonth = 0; },
       [] { EXPECT_EQ(dayofthemonth, 3); }, "dayofthemonth = [3]"},
      {"a switch is on only for on", 5, "economic_mode = [On]", nullptr, [] { EXPECT_EQ(MODE_ECONOMIC, 0); },
       "economic_mode = [off]"},
      {"the default wallpaper keeps the picture", 28, "wallpaper = [default]",
       [] { snprintf(NameOfBackGroundImage, sizeof NameOfBackGroundImage, "%s", DefaultNameOfBackGroundImage); },
       [] { EXPECT_STREQ(NameOfBackGroundImage, DefaultNameOfBackGroundImage); }, "wallpaper = [default]"},
      {"backslashes become slashes", 9, "recent_file_1 = [C:\\scenes\\a.qel]", nullptr,
       [] { EXPECT_STREQ(recent_file_1, "C:/scenes/a.qel"); }, "recent_file_1 = [C:/scenes/a.qel]"},
      {"the value ends at its own bracket", 28, "wallpaper = [a[b]c] trailing]", nullptr,
       [] { EXPECT_STREQ(NameOfBackGroundImage, "a[b]c"); }, nullptr},
      {"a lone bracket runs to the line's last", 11, "recent_file_3 = [/scenes/[draft.qel]", nullptr,
       [] { EXPECT_STREQ(recent_file_3, "/scenes/[draft.qel"); }, "recent_file_3 = [/scenes/[draft.qel]"},
      {"a bracket that never closes gives the default", 11, "recent_file_3 = [/scenes/[draft.qel", nullptr,
       [] { EXPECT_STREQ(recent_file_3, ""); }, "recent_file_3 = []"},
      {"an empty value", 1, "texture_directory = []", nullptr, [] { EXPECT_STREQ(TEXTURES_DIRECTORY, ""); },
       "texture_directory = []"},
      {"disablewebupdate is read and written", 32, "disablewebupdate = [off]", nullptr,
       [] { EXPECT_EQ(DISABLE_WEBUPDATE_VELMORA, 0); }, "disablewebupdate = [off]"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    State();
    WriteStateWith(r.line, r.text);
    if (r.before) r.before();
    LoadLEVELEDITConfig();
    r.check();
    if (!r.saved) continue;
    Scene.HighPrecision = r.line == 3 ? 0 : 1;
    ASSERT_TRUE(EditorSaveLEVELEDITConfig());
    EXPECT_EQ(Line(r.line), r.saved);
  }
}

// Every whole percentage of the two text scales survives a load and a save.
TEST_F(SettingsTest, ScalesRoundTripAtEveryPercent) {
  for (int v = 100; v <= 200; v++) {
    WriteStateWith(30, "rightmenu = [" + std::to_string(v) + "]");
    LoadLEVELEDITConfig();
    ASSERT_TRUE(EditorSaveLEVELEDITConfig());
    EXPECT_EQ(Line(30), "rightmenu = [" + std::to_string(v) + "]");
    WriteStateWith(31, "editor = [" + std::to_string(v) + "]");
    LoadLEVELEDITConfig();
    ASSERT_TRUE(EditorSaveLEVELEDITConfig());
    EXPECT_EQ(Line(31), "editor = [" + std::to_string(v) + "]");
  }
}

// Values outside their ranges are held to them.
TEST_F(SettingsTest, ValuesAreHeldToTheirRanges) {
  const struct {
    const char* name;
    int line;
    const char* value;
    bool screen;
    std::function<void()> check;
  } rows[] = {
      {"a narrow window", 23, "10", true, [] { EXPECT_EQ(SIZE_MAINWINDOW_X, 320); }},
      {"a low window", 24, "-5", true, [] { EXPECT_EQ(SIZE_MAINWINDOW_Y, 240); }},
      {"a window wider than the screen", 23, "99999", true, [] { EXPECT_EQ(SIZE_MAINWINDOW_X, 1920); }},
      {"a window higher than the screen", 24, "5000", true, [] { EXPECT_EQ(SIZE_MAINWINDOW_Y, 1080); }},
      {"no screen", 23, "99999", false, [] { EXPECT_EQ(SIZE_MAINWINDOW_X, 16384); }},
      {"a number past the int range", 23, "99999999999999999999", true, [] { EXPECT_EQ(SIZE_MAINWINDOW_X, 1920); }},
      {"an icon family past the last", 26, "9", true, [] { EXPECT_EQ(params_icons_family, 3); }},
      {"a negative icon family", 26, "-2", true, [] { EXPECT_EQ(params_icons_family, 0); }},
      {"a panel colour above 255", 6, "300", true, [] { EXPECT_EQ(COLOR_PANELS_R, 255); }},
      {"a negative panel colour", 8, "-5", true, [] { EXPECT_EQ(COLOR_PANELS_B, 0); }},
      {"a capture size of 0", 21, "0", true, [] { EXPECT_EQ(TRI_screen_x, 1); }},
      {"a huge capture size", 22, "100000", true, [] { EXPECT_EQ(TRI_screen_y, 16384); }},
      {"a negative delay", 35, "-40", true, [] { EXPECT_EQ(delay_www, 0); }},
      {"a long delay", 35, "50000", true, [] { EXPECT_EQ(delay_www, 1000); }},
      {"a day past the month", 33, "45", true, [] { EXPECT_EQ(dayofthemonth, 31); }},
  };
  const std::vector<std::string> lines = Lines(Text(ReadFixture("settings/state.cfg")));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    State();
    dayofthemonth = 0;
    kit::SetScreenInfoFunction(r.screen ? Screen1920 : NoScreen);
    const std::string key = lines[r.line - 1].substr(0, lines[r.line - 1].find(" = ["));
    WriteStateWith(r.line, key + " = [" + r.value + "]");
    LoadLEVELEDITConfig();
    r.check();
  }
}

// Short, empty, bracketless and overlong files: every line that gives no value
// takes its default.
TEST_F(SettingsTest, MissingAndBracketlessLinesTakeTheirDefaults) {
  // Three lines only.
  Write("texture_directory = [/t]\nobjects_directory = [/o]\nhigh_precision = [on]");
  LoadLEVELEDITConfig();
  EXPECT_STREQ(TEXTURES_DIRECTORY, "/t");
  EXPECT_STREQ(OBJECTS_DIRECTORY, "/o");
  EXPECT_EQ(CONGRUENCE_VERTICES_MODIF_COUNTER, 32);
  EXPECT_EQ(COLOR_PANELS_G, 100);
  EXPECT_EQ(Scene.VegetalFullShadowMaps, 1);
  EXPECT_EQ(SIZE_MAINWINDOW_X, 1240);
  EXPECT_EQ(SIZE_MAINWINDOW_Y, 950);
  EXPECT_EQ(params_icons_family, 1);
  EXPECT_EQ(MAXIMIZED_VELMORA, 1);
  EXPECT_EQ(TRI_screen_x, 640);  // the capture size keeps its current value
  EXPECT_EQ(delay_www, 0);
  EXPECT_EQ(FIRST_INIT, 0);

  // An empty file, and one of bracketless lines.
  for (const std::string& text : {std::string(), std::string(40, '\n'), std::string("[\n[[\n]\nno value\n")}) {
    State();
    Write(text);
    LoadLEVELEDITConfig();
    EXPECT_STREQ(TEXTURES_DIRECTORY, "/tmp");
    EXPECT_EQ(COLOR_PANELS_R, 100);
    EXPECT_EQ(LEVELEDIT_MORE_ADVISES, 0);
    EXPECT_FLOAT_EQ(FONT_SCALING, 1.0f);
    EXPECT_EQ(recent_file_1[0], 0);
  }

  // A line cut at 4,095 bytes loses its closing bracket; the next line is still line 2.
  State();
  std::vector<std::string> lines = Lines(Text(ReadFixture("settings/state.cfg")));
  lines[0] = "texture_directory = [/" + std::string(5000, 'x') + "]";
  Write(Joined(lines));
  LoadLEVELEDITConfig();
  EXPECT_STREQ(TEXTURES_DIRECTORY, "/tmp");
  EXPECT_STREQ(OBJECTS_DIRECTORY, "/data/models");
  EXPECT_EQ(delay_www, 7);

  // A value longer than its 1,024-byte buffer is cut there.
  lines[0] = "texture_directory = [/" + std::string(3000, 'y') + "]";
  Write(Joined(lines));
  LoadLEVELEDITConfig();
  EXPECT_EQ(strlen(TEXTURES_DIRECTORY), 1023u);

  // The longest path a buffer holds is written and read back whole.
  ASSERT_TRUE(EditorSaveLEVELEDITConfig());
  TEXTURES_DIRECTORY[0] = 0;
  LoadLEVELEDITConfig();
  EXPECT_EQ(std::string(TEXTURES_DIRECTORY), "/" + std::string(1022, 'y'));

  // Line 35 is optional: a file of 34 lines leaves the delay at 0.
  lines.pop_back();
  Write(Joined(lines));
  delay_www = 5;
  LoadLEVELEDITConfig();
  EXPECT_EQ(delay_www, 0);
  EXPECT_EQ(VELMORA_FULL_ON_RETINA, 1);
}

// A file that cannot be written leaves a line in the engine log, the old file
// and no temporary file; the settings in memory stay.
TEST_F(SettingsTest, UnwritableFileIsReportedAndLeavesTheSettings) {
  const std::string inner = Path();
  ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
  WriteBytes(inner + "/kept", {1, 2, 3});
  testing::internal::CaptureStdout();
  EXPECT_FALSE(EditorSaveLEVELEDITConfig());
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Settings not saved to " + inner), std::string::npos) << log;
  EXPECT_EQ(ReadBytes(inner + "/kept"), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_STREQ(TEXTURES_DIRECTORY, "/data/My Textures");
  EXPECT_EQ(CONGRUENCE_VERTICES_MODIF_COUNTER, 48);
  int entries = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
  }
  EXPECT_EQ(entries, 1);

  // No data folder: nothing is read or written.
  parentdir[0] = 0;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(EditorSaveLEVELEDITConfig());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Settings not saved"), std::string::npos);
}

TEST_F(SettingsTest, RecentFiles) {
  const char* const kList[10] = {"/s/1.qel", "/s/2.qel", "/s/3.qel", "/s/4.qel", "/s/5.qel",
                                 "/s/6.qel", "/s/7.qel", "/s/8.qel", "/s/9.qel", "/s/10.qel"};
  char* recent[10] = {recent_file_1, recent_file_2, recent_file_3, recent_file_4, recent_file_5,
                      recent_file_6, recent_file_7, recent_file_8, recent_file_9, recent_file_10};
  auto entries = [&] {
    std::vector<std::string> v;
    for (char* r : recent) v.push_back(r);
    return v;
  };
  for (char* r : recent) r[0] = 0;
  for (int i = 9; i >= 0; i--) EditorAddRecentFiles(kList[i]);
  EXPECT_EQ(entries(), std::vector<std::string>(kList, kList + 10));
  // An eleventh drops the oldest.
  EditorAddRecentFiles("/s/11.qel");
  EXPECT_EQ(entries()[0], "/s/11.qel");
  EXPECT_EQ(entries()[9], "/s/9.qel");
  // A file at entry k moves to the head; the head stays.
  EditorAddRecentFiles("/s/5.qel");
  EXPECT_EQ(entries(), (std::vector<std::string>{"/s/5.qel", "/s/11.qel", "/s/1.qel", "/s/2.qel", "/s/3.qel",
                                                 "/s/4.qel", "/s/6.qel", "/s/7.qel", "/s/8.qel", "/s/9.qel"}));
  EditorAddRecentFiles("/s/5.qel");
  EXPECT_EQ(entries()[0], "/s/5.qel");
  EXPECT_EQ(entries()[1], "/s/11.qel");
  // Backslashes and slashes name the same file.
  EditorAddRecentFiles("\\s\\3.qel");
  EXPECT_EQ(entries(), (std::vector<std::string>{"/s/3.qel", "/s/5.qel", "/s/11.qel", "/s/1.qel", "/s/2.qel",
                                                 "/s/4.qel", "/s/6.qel", "/s/7.qel", "/s/8.qel", "/s/9.qel"}));
  // Saved, and handed to the main menu and the browsers' folder.
  EXPECT_EQ(Line(9), "recent_file_1 = [/s/3.qel]");
  EXPECT_STREQ(RECENTFILES[0], "/s/3.qel");
  EXPECT_STREQ(RECENTFILES[9], "/s/9.qel");
  EXPECT_STREQ(urlstart, current_path);
  // Nothing for a null or empty name.
  EditorAddRecentFiles(nullptr);
  EditorAddRecentFiles("");
  EXPECT_EQ(entries()[0], "/s/3.qel");
  // A name with a line feed keeps the file at 35 lines.
  EditorAddRecentFiles("/s/new\nline.qel");
  EXPECT_EQ(Lines(File()).size(), 35u);
  EXPECT_EQ(Line(9), "recent_file_1 = [/s/new]");
  // The hook the scene saver calls.
  AddRecentFilesHook = EditorAddRecentFiles;
  AddRecentFiles("/s/12.qel");
  AddRecentFilesHook = nullptr;
  EXPECT_EQ(entries()[0], "/s/12.qel");
  EXPECT_EQ(entries()[2], "/s/3.qel");
}

TEST_F(SettingsTest, BareNamesGoToTheBrowsersFolders) {
  snprintf(current_path, sizeof current_path, "/models");
  snprintf(current_path_textures, sizeof current_path_textures, "/textures");
  const struct {
    const char* name;
    const char* expected;
    bool image;
  } rows[] = {
      {"a.qel", "/models/a.qel", false},
      {"/a.qel", "/models//a.qel", false},  // only a leading separator: bare too
      {"\\a.qel", "/models/\\a.qel", false},
      {"d/a.qel", "d/a.qel", false},
      {"d\\a.qel", "d\\a.qel", false},
      {"/d/a.qel", "/d/a.qel", false},
      {"", "", false},
      {"t.png", "/textures/t.png", true},
  };
  for (const auto& r : rows) {
    char name[VELMORA_PATH_SIZE];
    snprintf(name, sizeof name, "%s", r.name);
    EXPECT_TRUE(r.image ? format_file_directory_image(name, sizeof name) : format_file_directory(name, sizeof name));
    EXPECT_STREQ(name, r.expected) << r.name;
  }
  // A result that does not fit leaves the name.
  char small[12] = "abcdefghij";
  EXPECT_FALSE(format_file_directory(small, sizeof small));
  EXPECT_STREQ(small, "abcdefghij");

  char path[] = "a\\b\\c";
  EXPECT_EQ(cnvpathfile(path), 5);
  EXPECT_STREQ(path, "a/b/c");
  EXPECT_EQ(cnvpathfile(nullptr), 0);
  char empty[] = "";
  EXPECT_EQ(cnvpathfile(empty), 0);
}

TEST_F(SettingsTest, DefaultFolderIsFourComponentsUp) {
  const char* home = getenv("HOME");
  const std::string kept = home ? home : "";
  setenv("HOME", "/home/someone", 1);
  const struct {
    const char* data;
    const char* expected;
  } rows[] = {
      {"/home/u/.local/share/RQT/Velmora", "/home/u"},
      {"/Users/u/Library/Application Support/RQT/Velmora", "/Users/u"},
      {"/a/b/c/d/e/", "/a"},
      {"/a//b/c/d/e", "/a"},
      {"/a/b/c/d", "/"},
      {"/a/b/c", "/home/someone"},  // fewer than four: $HOME
      {"", "/home/someone"},
  };
  for (const auto& r : rows) {
    snprintf(parentdir, sizeof parentdir, "%s", r.data);
    EXPECT_EQ(DefaultSettingsFolder(), r.expected) << r.data;
  }
  unsetenv("HOME");
  snprintf(parentdir, sizeof parentdir, "/a/b/c");
  EXPECT_EQ(DefaultSettingsFolder(), "/a/b/c");  // and without $HOME, the data folder itself
  if (home) setenv("HOME", kept.c_str(), 1);
}

// The delay line takes the first row of id 18 of the "Options Viewer" panel once
// the panels exist.
TEST_F(SettingsTest, DelayComesFromTheViewerPanel) {
  EXPECT_NE(SettingsText().find("delay = [7]\n"), std::string::npos);
  WPanel* viewer = new WPanel;
  viewer->title = "Options Viewer";
  viewer->add("Grid", 7);
  viewer->add("MS", 18, 23, 0, 0, 0);
  viewer->add("Later", 18, 99, 0, 0, 0);
  viewer->items[1].command = viewer->items[2].command = 18;
  Panels.Add(*viewer);
  delete viewer;
  const std::string text = SettingsText();
  Panels.Free();
  EXPECT_NE(text.find("delay = [23]\n"), std::string::npos);
}

}  // namespace
