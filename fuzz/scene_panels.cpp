// Fuzzes one frame of the right-hand panels over a loaded scene: the scene file
// read into the editor's scene on the recording back end (names, trees and
// their node names, animation texts and texture slots come from the file),
// then the panels' live texts rewritten (information, options, bones, help and
// attributes, each with its full update due) and the column drawn and run
// with the mouse over it, a view at a time down to its end. Every live text
// must end within its buffer, and the device must refuse nothing.
// Input: byte 0 the modes (bit 0 added objects current, bit 1 play, bits 2-3
// the current object, bits 4-5 the previous one, bit 6 every panel open, bit
// 7 the text scale 2); byte 1 the mouse's row over the column (in 4 pixels);
// then the file.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "editor/menus/menus.h"
#include "editor/state/extra_drawing.h"  // Required for: pos_right_window
#include "editor/state/interface.h"      // Required for: SIZE_RIGHT_WINDOW, TOGGLE_SHOWRIGHTWINDOW
#include "editor/text/editinput.h"       // Required for: xMouse, yMouse, Bouton, RENDERX, RENDERY
#include "editor/toolkit/builtin_images.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"  // Required for: ANIM, FONT_SCALING_TEMP
#include "platform/duzod/recording.h"
#include "platform/duzod/startup.h"  // Required for: retina
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: SceneKeyCap, SceneLoadCap
#include "scene_fuzz.h"
#include "shader/vertexprogram.h"

// The live texts are checked once the panels that own them are built.
#if __has_include("editor/menus/paneltexts.h")
#include "editor/menus/paneltexts.h"
#define HAVE_PANEL_TEXTS 1
#endif
#if __has_include("editor/menus/panels_anim.h")
#include "editor/menus/panels_anim.h"
#define HAVE_ANIM_TEXTS 1
#endif

namespace {

const int kWidth = 1024, kHeight = 768;

void Device() {
  static const bool ready = [] {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    TheClass3DAPI = nullptr;
    if (Render.InitVideoWindowed(kWidth, kHeight, 0) != 1) __builtin_trap();
    font.SetAPI(&Render);
    if (LoadPanelFont(&font, 2003) != 1) __builtin_trap();
    return true;
  }();
  (void)ready;
}

// A live text ends within its buffer.
[[maybe_unused]] void Ends(const char* text, size_t size) {
  if (!memchr(text, 0, size)) __builtin_trap();
}
#define ENDS(buffer) Ends(buffer, sizeof buffer)

void CheckLiveTexts() {
#ifdef HAVE_PANEL_TEXTS
  for (const char* t : {PANEL1_nbwo, PANEL1_nbtex, PANEL1_selected, PANEL1_posbound, PANEL1_nbfacesselected,
                        PANEL1_obj, PANEL1_twice, PANEL1_wo, PANEL1_wof, PANEL1_woadd, PANEL1_woaddf, PANEL1_txt1,
                        PANEL1_txt2, PANEL1_txt3, PANEL1_txt31, PANEL1_txtSC, PANEL1_txt55, PANEL1_macro,
                        PANEL1_txt617, PANEL1_txt5, PANEL1_txt5b, PANEL1_txt4, PANEL1_nblm, PANEL1_position,
                        PANEL1_bounds, PANEL1_inforenderer, PANEL1_sels, PANEL1_txt616, PANEL1_nodetree,
                        PANEL2_infodecalage, PANEL2_infoacidulae, PANEL4_info, PANEL4_info2, PANEL4_info3,
                        PANEL4_info4, PANEL4_info5, PANEL4_info5X, PANEL4_info6, PANEL4_info7, PANEL4_info8,
                        PANEL4_info9, PANEL4_info10, PANEL4_info11})
    Ends(t, PANEL_TEXT_SIZE);
  for (int i = 0; i < PANEL3_LINES; i++) Ends(PANEL3_infos[i], PANEL_TEXT_SIZE);
  ENDS(sbook);
  if (strlen(sbook) > SBOOK_LIMIT + 4) __builtin_trap();  // cut with "\n..." past the limit
  ENDS(str_secondary_scene);
  ENDS(str_size_wh);
#endif
#ifdef HAVE_ANIM_TEXTS
  ENDS(PANEL_KeyNumber);
  ENDS(PANEL_VitesseAnim);
  ENDS(PANEL_Frames);
  ENDS(strcomp_str);
  ENDS(temp_trunc_str56);
#endif
}

// The panels' rows point at texts that end (literals or the live buffers).
void CheckRows() {
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) {
    const WPanel& p = e->data;
    if (p.itemCount < 0 || p.itemCount > PANEL_MAX_ITEMS) __builtin_trap();
    for (int i = 0; i < p.itemCount; i++)
      if (p.items[i].text && strnlen(p.items[i].text, 1 << 17) == 1 << 17) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kFuzzSceneBytes) return 0;
  Device();
  DuzodClearLog();
  Scene.Renderer = &Render;
  Scene.anim = &Anim;
  Scene.ImportFlag = 0;
  SceneKeyCap = 16;
  SceneLoadCap = 256ll << 20;
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();

  const uint8_t modes = data[0];
  memset(&Scene.Header, 0, sizeof Scene.Header);
  std::vector<char> image;
  FuzzSceneImage(image, data + 2, size - 2);
  Scene.Load("fuzz.qel", 0x400 | 0x10000);
  MyFILEBuffer = nullptr;

  // The panels once for the process, as the editor builds them at start.
  static const bool built = [] {
    InitUserOptions();
    return true;
  }();
  (void)built;

  TOGGLE_ADDED = modes & 1;
  ANIM = (modes >> 1) & 1;
  Scene.Focus = (modes >> 2) & 3;
  Scene.FocusOld = (modes >> 4) & 3;
  Scene.SuperRendu = 0;
  retina = 1;
  FONT_SCALING = modes & 0x80 ? 2 : 1;
  RESIZERMENU();
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) {
    e->data.open = (modes & 0x40) != 0 || e == Panels.First;
    e->data.foldProgress = -666;
  }
  TOGGLE_SHOWRIGHTWINDOW = 1;
  pos_right_window = 20;
  RENDERX = kWidth - (int)SIZE_RIGHT_WINDOW;
  RENDERY = kHeight;
  xMouse = kWidth - 100;
  yMouse = 4 * data[1];
  Bouton[0] = Bouton[1] = 0;
  WHEEL = 0;
  LEVELEDIT_TIME_DT = 1;
#ifdef HAVE_PANEL_TEXTS
  // The next call of each does its full update.
  compteur_panel1 = 4;
  count_sbook = 7;
#endif

  Render.SetViewport(0, 0, kWidth, kHeight);
  Render.SetProjection();
  Render.LoadWorldMatrixId();
  if (!Render.BEGIN()) __builtin_trap();
  ManagePanel1();
  ManagePanel2();
  ManagePanel3();
  ManagePanel4();
  ManagePanelAttribs();
  // The column a view at a time, down to its last panel.
  float column = 0;
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) column += e->data.height(0.994f * SIZE_RIGHT_WINDOW);
  for (float top = 20; top > 20 - column - kHeight; top -= kHeight) {
    pos_right_window = top;
    RenderRightMenus();
  }
  Render.END();
  CheckLiveTexts();
  CheckRows();
  if (DuzodValidationFailures() != 0) {
    fprintf(stderr, "%s", DuzodValidationMessages().c_str());
    __builtin_trap();
  }
  ANIM = 0;
  TOGGLE_ADDED = 0;
  FONT_SCALING = 1;
  DuzodClearLog();
  return 0;
}
