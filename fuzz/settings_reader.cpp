// Fuzzes the settings file reader: arbitrary bytes as "3d_velmora.cfg" of a
// temporary user data folder, loaded; every value must lie in its range, every
// text buffer stay terminated, and the state read must write a file that reads
// back to the same state.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "editor/core/interface/settings.h"
#include "editor/state/capture.h"
#include "editor/state/folders.h"
#include "editor/state/interface.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "harness_limits.h"
#include "menu_titles.h"
#include "platform/duzod/startup.h"
#include "platform/kit/screen.h"
#include "scene/qel.h"
#include "scratch_folder.h"

namespace {

kit::ScreenInfo Screen() {
  kit::ScreenInfo s;
  s.present = true;
  s.frame = kit::Frame{0, 0, 1920, 1080};
  return s;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool In(int v, int low, int high) { return v >= low && v <= high; }
bool In(float v, float low, float high) { return v >= low && v <= high; }
template <size_t N>
bool Terminated(const char (&text)[N]) {
  return memchr(text, 0, N) != nullptr;
}

void CheckRanges() {
  Check(In(SIZE_MAINWINDOW_X, 320, 1920) && In(SIZE_MAINWINDOW_Y, 240, 1080));
  Check(In(params_icons_family, 0, 3));
  Check(In(COLOR_PANELS_R, 0, 255) && In(COLOR_PANELS_G, 0, 255) && In(COLOR_PANELS_B, 0, 255));
  Check(CONGRUENCE_VERTICES_MODIF_COUNTER >= 1);
  Check(In(FONT_SCALING, 1.0f, 2.0f) && In(TextEditor.zoom, 1.0f, 2.0f));
  Check(In(TRI_screen_x, 1, 16384) && In(TRI_screen_y, 1, 16384));
  Check(In(delay_www, 0, 1000) && In(dayofthemonth, 0, 31));
  Check(LEVELEDIT_MORE_ADVISES == -1 || LEVELEDIT_MORE_ADVISES == 0);
  Check(VALUE_CENTERPIXEL_TEXTURE == 0);
  for (int v : {MODE_ECONOMIC, MAXIMIZED_VELMORA, DISABLE_WEBUPDATE_VELMORA, VELMORA_FULL_ON_RETINA,
                Scene.ShadowsInLightmaps, Scene.VegetalFullShadowMaps})
    Check(v == 0 || v == 1);
  Check(Scene.shadowsMethod == 1);
  Check(Terminated(TEXTURES_DIRECTORY) && Terminated(OBJECTS_DIRECTORY) && Terminated(NameOfBackGroundImage));
  for (const char* r : {recent_file_1, recent_file_2, recent_file_3, recent_file_4, recent_file_5, recent_file_6,
                        recent_file_7, recent_file_8, recent_file_9, recent_file_10})
    Check(memchr(r, 0, VELMORA_PATH_SIZE) != nullptr && !strchr(r, '\\'));
  Check(!strcmp(current_path, OBJECTS_DIRECTORY) && !strcmp(current_path_textures, TEXTURES_DIRECTORY));
}

// The state a load leaves from a file, with the values a load keeps reset first.
void Load(const std::string& path, const uint8_t* data, size_t size) {
  if (!WriteFile(path.c_str(), data, size)) __builtin_trap();
  dayofthemonth = 0;
  snprintf(NameOfBackGroundImage, sizeof NameOfBackGroundImage, "%s", DefaultNameOfBackGroundImage);
  LoadLEVELEDITConfig();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string made = scratch::MakeFolder("velmora_settings_fuzz_");
    snprintf(DefaultNameOfBackGroundImage, sizeof DefaultNameOfBackGroundImage, "/bundle/Gfx/background.jp2");
    kit::SetScreenInfoFunction(Screen);
    return std::string(made);
  }();
  snprintf(parentdir, sizeof parentdir, "%s", folder.c_str());
  const std::string path = SettingsPath();
  Load(path, data, size);
  CheckRanges();

  // What was read writes a file of 35 lines that reads back to the same state.
  WX = SIZE_MAINWINDOW_X;
  WY = SIZE_MAINWINDOW_Y;
  const std::string first = SettingsText();
  int lines = 0;
  for (char c : first) lines += c == '\n';
  Check(lines == SETTINGS_LINES);
  Load(path, (const uint8_t*)first.data(), first.size());
  CheckRanges();
  Check(SettingsText() == first);
  // Recent paths become the bar's titles.
  menu_titles::CheckMainMenuRebuild();
  unlink(path.c_str());
  return 0;
}
