// Fuzzes the right-hand panels over a loaded scene: the live-text routines of
// one editor frame (names, bone trees with their node names and temporary
// nodes, animation texts and texture slots come from the file), then the
// column drawn and run with every panel open and the mouse over it, a view at
// a time down to its end, on the recording back end. Every live text must end
// within its buffer.
// Input: byte 0 the modes (bit 0 added objects current, bit 1 play, bits 2-3
// the current object, bits 4-5 the previous one, bit 6 the calculated scene,
// bit 7 painting); byte 1 the mouse height over the column; then the file.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "editor/menus/column.h"
#include "editor/menus/menus.h"
#include "editor/menus/panels_anim.h"
#include "editor/menus/paneltexts.h"
#include "editor/state/extra_drawing.h"  // Required for: pos_right_window
#include "editor/state/interface.h"      // Required for: SIZE_RIGHT_WINDOW, TOGGLE_SHOWRIGHTWINDOW
#include "editor/state/modes.h"
#include "editor/text/editinput.h"       // Required for: xMouse, yMouse, RENDERX, RENDERY, Bouton
#include "editor/toolkit/builtin_images.h"  // Required for: LoadPanelFont()
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "platform/duzod/recording.h"
#include "platform/duzod/startup.h"  // Required for: retina
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: SceneKeyCap, SceneLoadCap
#include "scene_fuzz.h"
#include "shader/vertexprogram.h"

namespace {

const int kWidth = 640, kHeight = 480;

// The device, the panel font and the panels, once for the process.
void Prepare() {
  static const bool ready = [] {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    TheClass3DAPI = nullptr;
    if (Render.InitVideoWindowed(kWidth, kHeight, 0) != 1) __builtin_trap();
    font.SetAPI(&Render);
    if (LoadPanelFont(&font, 2003) != 1) __builtin_trap();
    InitUserOptions();
    return true;
  }();
  (void)ready;
}

void Bounded(const char* text, size_t size) {
  if (strnlen(text, size) >= size) __builtin_trap();
}

void CheckTexts() {
  const char* const texts[] = {
      PANEL1_nbwo,  PANEL1_nbtex,  PANEL1_selected, PANEL1_posbound, PANEL1_nbfacesselected, PANEL1_obj,
      PANEL1_twice, PANEL1_wo,     PANEL1_wof,      PANEL1_woadd,    PANEL1_woaddf,          PANEL1_txt1,
      PANEL1_txt2,  PANEL1_txt3,   PANEL1_txt31,    PANEL1_txtSC,    PANEL1_txt55,           PANEL1_macro,
      PANEL1_txt617, PANEL1_txt5,  PANEL1_txt5b,    PANEL1_txt4,     PANEL1_nblm,            PANEL1_position,
      PANEL1_bounds, PANEL1_inforenderer, PANEL1_sels, PANEL1_txt616, PANEL1_nodetree,       PANEL2_infodecalage,
      PANEL2_infoacidulae, PANEL4_info, PANEL4_info2, PANEL4_info3,  PANEL4_info4,           PANEL4_info5,
      PANEL4_info5X, PANEL4_info6, PANEL4_info7,    PANEL4_info8,    PANEL4_info9,           PANEL4_info10,
      PANEL4_info11};
  for (const char* t : texts) Bounded(t, PANEL_TEXT_SIZE);
  for (const char* line : PANEL3_infos) Bounded(line, PANEL_TEXT_SIZE);
  Bounded(sbook, SBOOK_SIZE);
  if (strlen(sbook) > SBOOK_LIMIT + 4) __builtin_trap();  // cut with "\n..." past its limit
  Bounded(str_secondary_scene, SECONDARY_SCENE_TEXT_SIZE);
  Bounded(str_size_wh, COUNT_TEXT_SIZE);
  for (const char* t : {PANEL_KeyNumber, PANEL_VitesseAnim, PANEL_Frames}) Bounded(t, PANEL_ANIM_TEXT);
  Bounded(strcomp_str, STRCOMP_SIZE);
  Bounded(temp_trunc_str56, TRUNC56_SIZE);
}

// The rows point at texts that end (literals or the live buffers).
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
  Prepare();
  DuzodClearLog();
  const uint8_t modes = data[0];
  std::vector<char> image;
  FuzzLoadEditorScene(image, data + 2, size - 2, &Render);

  TOGGLE_ADDED = modes & 1;
  ANIM = (modes >> 1) & 1;
  Scene.Focus = (modes >> 2) & 3;
  Scene.FocusOld = (modes >> 4) & 3;
  Scene.SuperRendu = (modes >> 6) & 1;
  SPRAY_MANIA = modes >> 7;
  retina = 1;
  FONT_SCALING = data[1] & 1 ? 2 : 1;
  RESIZERMENU();

  // The live texts of one frame, in the frame's order.
  ManagePanelAnim();
  ManagePanelPatch();
  ManagePanelScriptOptions();
  ManagePanel1();
  ManagePanel2();
  ManagePanel3();
  ManagePanel4();
  ManagePanelAttribs();
  CheckTexts();

  // The column with every panel open, the mouse over it and no press.
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) {
    e->data.open = true;
    e->data.foldProgress = -666;
  }
  // The column scrolled a view at a time until its last panel is drawn.
  TOGGLE_SHOWRIGHTWINDOW = 1;
  RENDERX = kWidth - (int)SIZE_RIGHT_WINDOW;
  RENDERY = kHeight;
  xMouse = kWidth - 100;
  yMouse = data[1] * kHeight / 256;
  Bouton[0] = Bouton[1] = 0;
  WPanel& last = Panels.Last->data;
  last.top = 1e9f;
  for (int view = 0; view < 64 && last.top == 1e9f; view++) {
    pos_right_window = 20.0f - view * kHeight;
    if (!Render.BEGIN()) __builtin_trap();
    RenderRightMenus();
    Render.END();
    if (command_panel || res_command_panel != -1) __builtin_trap();
  }
  if (last.top == 1e9f) __builtin_trap();
  CheckTexts();
  CheckRows();
  if (DuzodValidationFailures() != 0) {
    fprintf(stderr, "%s", DuzodValidationMessages().c_str());
    __builtin_trap();
  }
  DuzodClearLog();
  FONT_SCALING = 1;
  RESIZERMENU();
  ANIM = 0;
  SPRAY_MANIA = 0;
  Scene.SuperRendu = 0;
  TOGGLE_ADDED = 0;
  return 0;
}
