// The settings file: its reader (bounded lines, values held to their ranges,
// defaults for what is missing), its writer (a temporary file renamed over the
// old one), the recent files and the bare-name helpers.
#include "editor/core/interface/settings.h"

#include <errno.h>     // Required for: errno
#include <limits.h>    // Required for: INT_MIN, INT_MAX
#include <stdio.h>     // Required for: fopen(), getc(), snprintf(), rename()
#include <stdlib.h>    // Required for: getenv(), strtoll(), mkstemp()
#include <string.h>    // Required for: strcmp(), strlen(), strerror()
#include <sys/stat.h>  // Required for: fchmod()
#include <unistd.h>    // Required for: write(), close(), fsync(), unlink()

#include "editor/state/capture.h"    // Required for: TRI_screen_x, TRI_screen_y
#include "editor/state/folders.h"    // Required for: OBJECTS_DIRECTORY, TEXTURES_DIRECTORY
#include "editor/state/interface.h"  // Required for: delay_www
#include "editor/text/edit.h"        // Required for: TextEditor
#include "editor/text/editinput.h"   // Required for: params_icons_family
#include "editor/toolkit/panel.h"    // Required for: Panels, FONT_SCALING, COLOR_PANELS_*
#include "foundation/globals.h"      // Required for: parentdir, current_path, recent_file_*
#include "platform/duzod/bridge.h"   // Required for: UpdateMainMenuC(), UpdateDirectoryC()
#include "platform/duzod/startup.h"  // Required for: the shell's settings, WX, WY
#include "platform/kit/screen.h"     // Required for: kit::MainScreenInfo()
#include "render/api.h"              // Required for: LIB3DLog()
#include "scene/qel.h"               // Required for: Scene

int CONGRUENCE_VERTICES_MODIF_COUNTER = 32;
int MODE_ECONOMIC = 0;
int LEVELEDIT_MORE_ADVISES = 0;
int VALUE_CENTERPIXEL_TEXTURE = 0;
int MAXIMIZED_VELMORA = 1;
int FIRST_INIT = 0;

namespace {

// clang-format off
const char* const kKeys[SETTINGS_LINES] = {
    "texture_directory", "objects_directory", "high_precision", "backups_frequency", "economic_mode",
    "panels_color_r", "panels_color_g", "panels_color_b", "recent_file_1", "recent_file_2",
    "recent_file_3", "recent_file_4", "recent_file_5", "recent_file_6", "recent_file_7",
    "recent_file_8", "recent_file_9", "recent_file_10", "shadows_in_lightmap", "tree_shadows",
    "anim_tri_screen_x", "anim_tri_screen_y", "size_window_x", "size_window_y", "advises",
    "icons", "alternate_pixel_center", "wallpaper", "maximized", "rightmenu",
    "editor", "disablewebupdate", "dayofthemonth", "retina", "delay"};

// Line numbers (from 0) of the table.
enum {
  L_TEXTURES, L_OBJECTS, L_PRECISION, L_BACKUPS, L_ECONOMIC, L_RED, L_GREEN, L_BLUE, L_RECENT,
  L_LIGHTMAP_SHADOWS = L_RECENT + RECENT_FILES, L_TREE_SHADOWS, L_TRI_X, L_TRI_Y, L_WINDOW_X, L_WINDOW_Y,
  L_ADVISES, L_ICONS, L_PIXEL_CENTER, L_WALLPAPER, L_MAXIMIZED, L_RIGHTMENU, L_EDITOR, L_WEBUPDATE,
  L_DAY, L_RETINA, L_DELAY
};
// clang-format on
static_assert(L_DELAY == SETTINGS_LINES - 1, "35 lines");

// Ranges the values are held to.
enum { ICON_FAMILIES = 4, MIN_WINDOW_X = 320, MIN_WINDOW_Y = 240, LARGEST_SIDE = 16384, LARGEST_DELAY = 1000 };

char* const kRecent[RECENT_FILES] = {recent_file_1, recent_file_2, recent_file_3, recent_file_4, recent_file_5,
                                     recent_file_6, recent_file_7, recent_file_8, recent_file_9, recent_file_10};

int Clamp(long long v, long long low, long long high) { return (int)(v < low ? low : v > high ? high : v); }

// The ordinary decimal reading of the text's start (0 when it is no number),
// held to the int range.
int LeadingInt(const std::string& text) {
  const long long v = strtoll(text.c_str(), nullptr, 10);
  return Clamp(v, INT_MIN, INT_MAX);
}

bool Switch(const std::string& text) { return text == "on"; }

// A scale as a whole percentage, truncated. The scale was read as v x 0.01, whose
// float lies just under v for many v: the small allowance keeps a load and a save
// from lowering it by one each time.
int Percent(float scale) {
  const float p = scale * 100.0f + 0.001f;
  return p >= 1e6f ? 1000000 : p > -1e6f ? (int)p : -1000000;
}
const char* OnOff(int v) { return v ? "on" : "off"; }

void Copy(char* to, size_t size, const std::string& text) { snprintf(to, size, "%s", text.c_str()); }

// The text between the line's first "[" and the "]" that closes it, brackets
// inside counted. A value whose "[" never closes (a path with a lone "[") runs to
// the line's last "]", so every value the reader keeps is written back as it
// reads. False when the line holds no "[" with a "]" after it.
bool BracketValue(const std::string& line, std::string* value) {
  const size_t open = line.find('[');
  if (open == std::string::npos) return false;
  int depth = 0;
  for (size_t i = open; i < line.size(); i++) {
    if (line[i] == '[') depth++;
    if (line[i] == ']' && --depth == 0) {
      *value = line.substr(open + 1, i - open - 1);
      return true;
    }
  }
  const size_t close = line.rfind(']');
  if (close == std::string::npos || close < open) return false;
  *value = line.substr(open + 1, close - open - 1);
  return true;
}

// Up to SETTINGS_LINES lines of at most SETTINGS_LINE_SIZE - 1 bytes each; the
// rest of a longer line is skipped.
int ReadLines(FILE* f, std::string* lines) {
  int n = 0;
  while (n < SETTINGS_LINES) {
    std::string& line = lines[n];
    int c;
    while ((c = getc(f)) != EOF && c != '\n')
      if (line.size() < SETTINGS_LINE_SIZE - 1) line += (char)c;
    if (c == EOF && line.empty()) break;
    n++;
    if (c == EOF) break;
  }
  return n;
}

// The main screen's size in points; 0 for a side it does not give.
void ScreenSize(int* width, int* height) {
  const kit::ScreenInfo s = kit::MainScreenInfo();
  *width = s.present && s.frame.w >= 1 ? Clamp((long long)s.frame.w, 1, LARGEST_SIDE) : 0;
  *height = s.present && s.frame.h >= 1 ? Clamp((long long)s.frame.h, 1, LARGEST_SIDE) : 0;
}

int WindowSide(int v, int smallest, int screen) {
  const int largest = screen >= smallest ? screen : screen > 0 ? smallest : LARGEST_SIDE;
  return Clamp(v, smallest, largest);
}

// The value of the "MS" slider (id 18) of the "Options Viewer" panel; delay_www
// while the panel does not exist.
int DelayValue() {
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) {
    const WPanel& p = e->data;
    if (!p.title || strcmp(p.title, "Options Viewer") != 0) continue;
    for (int i = 0; i < p.itemCount && i < PANEL_MAX_ITEMS; i++)
      if (p.items[i].command == 18) return p.items[i].value;
  }
  return delay_www;
}

// The 35 values as written.
struct SettingsValues {
  std::string v[SETTINGS_LINES];
};

// A value stops at a line feed of its own (a file name may hold one), so the file
// keeps its 35 lines.
std::string Format(const SettingsValues& values) {
  std::string out;
  for (int i = 0; i < SETTINGS_LINES; i++)
    out += std::string(kKeys[i]) + " = [" + values.v[i].substr(0, values.v[i].find('\n')) + "]\n";
  return out;
}

SettingsValues DefaultValues() {
  SettingsValues d;
  const std::string folder = DefaultSettingsFolder();
  d.v[L_TEXTURES] = d.v[L_OBJECTS] = folder;
  d.v[L_PRECISION] = "off";
  d.v[L_BACKUPS] = "32";
  d.v[L_ECONOMIC] = "off";
  d.v[L_RED] = d.v[L_GREEN] = d.v[L_BLUE] = "100";
  d.v[L_LIGHTMAP_SHADOWS] = "off";
  d.v[L_TREE_SHADOWS] = "on";
  d.v[L_TRI_X] = std::to_string(TRI_screen_x);
  d.v[L_TRI_Y] = std::to_string(TRI_screen_y);
  d.v[L_WINDOW_X] = "1240";
  d.v[L_WINDOW_Y] = "950";
  d.v[L_ADVISES] = "0";
  d.v[L_ICONS] = "1";
  d.v[L_PIXEL_CENTER] = "0";
  d.v[L_WALLPAPER] = "default";
  d.v[L_MAXIMIZED] = "on";
  d.v[L_RIGHTMENU] = d.v[L_EDITOR] = "100";
  d.v[L_WEBUPDATE] = "off";
  d.v[L_DAY] = "0";
  d.v[L_RETINA] = "off";
  d.v[L_DELAY] = "0";
  return d;
}

SettingsValues CurrentValues() {
  SettingsValues c;
  c.v[L_TEXTURES] = TEXTURES_DIRECTORY;
  c.v[L_OBJECTS] = OBJECTS_DIRECTORY;
  c.v[L_PRECISION] = OnOff(Scene.HighPrecision);
  c.v[L_BACKUPS] = std::to_string(CONGRUENCE_VERTICES_MODIF_COUNTER);
  c.v[L_ECONOMIC] = OnOff(MODE_ECONOMIC);
  c.v[L_RED] = std::to_string(COLOR_PANELS_R);
  c.v[L_GREEN] = std::to_string(COLOR_PANELS_G);
  c.v[L_BLUE] = std::to_string(COLOR_PANELS_B);
  for (int i = 0; i < RECENT_FILES; i++) c.v[L_RECENT + i] = kRecent[i];
  c.v[L_LIGHTMAP_SHADOWS] = OnOff(Scene.ShadowsInLightmaps);
  c.v[L_TREE_SHADOWS] = OnOff(Scene.VegetalFullShadowMaps);
  c.v[L_TRI_X] = std::to_string(TRI_screen_x);
  c.v[L_TRI_Y] = std::to_string(TRI_screen_y);
  c.v[L_WINDOW_X] = std::to_string(WX);
  c.v[L_WINDOW_Y] = std::to_string(WY);
  c.v[L_ADVISES] = LEVELEDIT_MORE_ADVISES < 0 ? "off" : std::to_string(LEVELEDIT_MORE_ADVISES);
  c.v[L_ICONS] = std::to_string(params_icons_family);
  c.v[L_PIXEL_CENTER] = std::to_string(VALUE_CENTERPIXEL_TEXTURE);
  c.v[L_WALLPAPER] =
      strcmp(NameOfBackGroundImage, DefaultNameOfBackGroundImage) == 0 ? "default" : NameOfBackGroundImage;
  c.v[L_MAXIMIZED] = OnOff(MAXIMIZED_VELMORA);
  c.v[L_RIGHTMENU] = std::to_string(Percent(FONT_SCALING));
  c.v[L_EDITOR] = std::to_string(Percent(TextEditor.zoom));
  c.v[L_WEBUPDATE] = OnOff(DISABLE_WEBUPDATE_VELMORA);
  c.v[L_DAY] = std::to_string(dayofthemonth);
  c.v[L_RETINA] = OnOff(VELMORA_FULL_ON_RETINA);
  c.v[L_DELAY] = std::to_string(DelayValue());
  return c;
}

bool WriteSettings(const std::string& text) {
  const std::string path = SettingsPath();
  if (path.empty()) {
    LIB3DLog("Settings not saved: no user data folder.");
    return false;
  }
  int error = 0;
  if (ReplaceFileWithText(path, text, &error)) return true;
  LIB3DLog(("Settings not saved to " + path + ": " + strerror(error)).c_str());
  return false;
}

// A line's value as the reader applies it: the bracketed text, or the line's
// default when the line is missing or holds no bracketed value.
struct LineReader {
  const std::string* lines;
  int count;
  const SettingsValues& defaults;
  std::string operator()(int n) const {
    std::string value;
    if (n < count && BracketValue(lines[n], &value)) return value;
    return defaults.v[n];
  }
  bool Present(int n) const {
    std::string value;
    return n < count && BracketValue(lines[n], &value);
  }
};

void ApplyLines(const std::string* lines, int count) {
  const SettingsValues defaults = DefaultValues();
  const LineReader at{lines, count, defaults};
  Copy(TEXTURES_DIRECTORY, sizeof TEXTURES_DIRECTORY, at(L_TEXTURES));
  Copy(OBJECTS_DIRECTORY, sizeof OBJECTS_DIRECTORY, at(L_OBJECTS));
  // The high-precision line is read and its value left: the scene decides.
  const int backups = LeadingInt(at(L_BACKUPS));
  CONGRUENCE_VERTICES_MODIF_COUNTER = backups <= 0 ? 16 : backups;
  MODE_ECONOMIC = Switch(at(L_ECONOMIC)) ? 1 : 0;
  COLOR_PANELS_R = Clamp(LeadingInt(at(L_RED)), 0, 255);
  COLOR_PANELS_G = Clamp(LeadingInt(at(L_GREEN)), 0, 255);
  COLOR_PANELS_B = Clamp(LeadingInt(at(L_BLUE)), 0, 255);
  for (int i = 0; i < RECENT_FILES; i++) Copy(kRecent[i], VELMORA_PATH_SIZE, at(L_RECENT + i));
  for (char* recent : kRecent) cnvpathfile(recent);
  Scene.ShadowsInLightmaps = Switch(at(L_LIGHTMAP_SHADOWS)) ? 1 : 0;
  Scene.VegetalFullShadowMaps = Switch(at(L_TREE_SHADOWS)) ? 1 : 0;
  TRI_screen_x = Clamp(LeadingInt(at(L_TRI_X)), 1, LARGEST_SIDE);
  TRI_screen_y = Clamp(LeadingInt(at(L_TRI_Y)), 1, LARGEST_SIDE);
  int screenWidth, screenHeight;
  ScreenSize(&screenWidth, &screenHeight);
  SIZE_MAINWINDOW_X = WindowSide(LeadingInt(at(L_WINDOW_X)), MIN_WINDOW_X, screenWidth);
  SIZE_MAINWINDOW_Y = WindowSide(LeadingInt(at(L_WINDOW_Y)), MIN_WINDOW_Y, screenHeight);
  LEVELEDIT_MORE_ADVISES = at(L_ADVISES) == "off" ? -1 : 0;
  params_icons_family = Clamp(LeadingInt(at(L_ICONS)), 0, ICON_FAMILIES - 1);
  const std::string wallpaper = at(L_WALLPAPER);
  if (wallpaper != "default") Copy(NameOfBackGroundImage, sizeof NameOfBackGroundImage, wallpaper);
  MAXIMIZED_VELMORA = Switch(at(L_MAXIMIZED)) ? 1 : 0;
  FONT_SCALING = Clamp(LeadingInt(at(L_RIGHTMENU)), 100, 200) * 0.01f;
  TextEditor.zoom = Clamp(LeadingInt(at(L_EDITOR)), 100, 200) * 0.01f;
  DISABLE_WEBUPDATE_VELMORA = Switch(at(L_WEBUPDATE)) ? 1 : 0;
  if (dayofthemonth == 0 && at.Present(L_DAY)) dayofthemonth = Clamp(LeadingInt(at(L_DAY)), 0, 31);
  VELMORA_FULL_ON_RETINA = Switch(at(L_RETINA)) ? 1 : 0;
  delay_www = 0;
  if (at.Present(L_DELAY)) delay_www = Clamp(LeadingInt(at(L_DELAY)), 0, LARGEST_DELAY);
}

}  // namespace

bool ReplaceFileWithText(const std::string& path, const std::string& text, int* error) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(&temp[0]);
  bool ok = fd >= 0;
  int why = ok ? 0 : errno;
  if (ok && fchmod(fd, 0600) != 0) ok = false, why = errno;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t w = write(fd, text.data() + done, text.size() - done);
    if (w <= 0) {
      ok = false;
      why = w < 0 ? errno : EIO;
    } else {
      done += (size_t)w;
    }
  }
  if (ok && fsync(fd) != 0) ok = false, why = errno;
  if (fd >= 0 && close(fd) != 0 && ok) ok = false, why = errno;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false, why = errno;
  if (!ok && fd >= 0) unlink(temp.c_str());
  if (error) *error = why;
  return ok;
}

std::string SettingsPath() {
  if (parentdir[0] != '/') return std::string();
  const size_t n = strlen(parentdir);
  return std::string(parentdir, n && parentdir[n - 1] == '/' ? n - 1 : n) + "/3d_velmora.cfg";
}

std::string DefaultSettingsFolder() {
  const std::string folder = parentdir;
  size_t end = folder.size();
  auto separators = [&] {
    while (end > 0 && folder[end - 1] == '/') end--;
  };
  separators();
  int cut = 0;
  for (; cut < 4 && end > 0; cut++) {
    const size_t slash = folder.rfind('/', end - 1);
    end = slash == std::string::npos ? 0 : slash;
    separators();
  }
  if (cut < 4 || folder[0] != '/') {
    const char* home = getenv("HOME");
    return home && home[0] ? std::string(home) : folder;
  }
  return end == 0 ? std::string("/") : folder.substr(0, end);
}

std::string SettingsText() { return Format(CurrentValues()); }

void LoadLEVELEDITConfig() {
  for (char* recent : kRecent) recent[0] = 0;
  const std::string path = SettingsPath();
  FILE* f = path.empty() ? nullptr : fopen(path.c_str(), "rb");
  if (f) {
    std::string lines[SETTINGS_LINES];
    const int count = ReadLines(f, lines);
    fclose(f);
    ApplyLines(lines, count);
  } else {
    FIRST_INIT = 1;
    COLOR_PANELS_R = COLOR_PANELS_G = COLOR_PANELS_B = 100;
    Scene.shadowsMethod = 1;
    WriteSettings(Format(DefaultValues()));
    SIZE_MAINWINDOW_X = SIZE_MAINWINDOW_Y = -1;
    Copy(TEXTURES_DIRECTORY, sizeof TEXTURES_DIRECTORY, std::string(parentdir) + "/textures");
    Copy(OBJECTS_DIRECTORY, sizeof OBJECTS_DIRECTORY, std::string(parentdir) + "/modelisation");
  }
  Scene.shadowsMethod = 1;
  VALUE_CENTERPIXEL_TEXTURE = 0;
  snprintf(current_path, sizeof current_path, "%s", OBJECTS_DIRECTORY);
  snprintf(current_path_textures, sizeof current_path_textures, "%s", TEXTURES_DIRECTORY);
  // The web host of the lobby and the update check, from its own file.
  ReadWebConfig(parentdir);
}

bool EditorSaveLEVELEDITConfig() {
  SIZE_MAINWINDOW_X = WX;
  SIZE_MAINWINDOW_Y = WY;
  return WriteSettings(SettingsText());
}

void EditorAddRecentFiles(const char* path) {
  if (!path || !path[0]) return;
  char copy[VELMORA_PATH_SIZE];
  snprintf(copy, sizeof copy, "%s", path);
  cnvpathfile(copy);
  int found = RECENT_FILES - 1;  // not found: entry 10 is dropped
  for (int i = 0; i < RECENT_FILES; i++)
    if (strcmp(copy, kRecent[i]) == 0) {
      found = i;
      break;
    }
  for (int i = found; i > 0; i--) memcpy(kRecent[i], kRecent[i - 1], VELMORA_PATH_SIZE);
  memcpy(kRecent[0], copy, VELMORA_PATH_SIZE);
  EditorSaveLEVELEDITConfig();
  UpdateMainMenuC();
  UpdateDirectoryC();
}

int cnvpathfile(char* text) {
  if (!text) return 0;
  int n = 0;
  for (; text[n]; n++)
    if (text[n] == '\\') text[n] = '/';
  return n;
}

namespace {

bool PlaceInFolder(char* name, size_t size, const char* folder) {
  if (!name || !name[0]) return true;
  for (const char* c = name + 1; *c; c++)
    if (*c == '/' || *c == '\\') return true;
  const std::string placed = std::string(folder) + "/" + name;
  if (placed.size() + 1 > size) return false;
  memcpy(name, placed.c_str(), placed.size() + 1);
  return true;
}

}  // namespace

bool format_file_directory(char* name, size_t size) { return PlaceInFolder(name, size, current_path); }

bool format_file_directory_image(char* name, size_t size) { return PlaceInFolder(name, size, current_path_textures); }
