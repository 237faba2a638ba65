// Fuzzes the animation and attribute panels over a loaded scene: their frame
// routines, every button of their handlers and the three key exports, with the
// object counts, names, attributes, morph frames and key frames of the file.
// Input: byte 0 the modes (bit 0 added objects current, bit 1 multiple
// selection, bit 2 play, bits 3-4 the current object, bit 5 "Following Keys",
// bit 6 the play switch, bit 7 the frame-count slider at 3); then the file.
// Every live text stays within its buffer and every export ends where its
// length says.
#include <stdint.h>
#include <stdlib.h>  // Required for: free()
#include <string.h>

#include <vector>

#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"
#include "editor/menus/panels_anim.h"
#include "editor/state/queues.h"     // Required for: FLAG_NEWOBJECT
#include "editor/text/editinput.h"   // Required for: Bouton
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"   // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"     // Required for: SceneKeyCap, SceneLoadCap
#include "scene/selection.h"   // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "scene_fuzz.h"

namespace {

WPanel* render = nullptr;
WPanel* attribs = nullptr;

void BuildPanels() {
  static const bool ready = [] {
    render = newPanel();
    BuildPanel(render, RenderParametersPanel());
    attribs = newPanel();
    BuildPanel(attribs, EventsAnimationsAttribsPanel());
    WPanel* scripts = newPanel();
    BuildPanel(scripts, AnimationScriptOptionsPanel());
    return true;
  }();
  (void)ready;
}

void Within(const char* text, size_t size) {
  if (!memchr(text, 0, size)) __builtin_trap();
}

// The codes of every button of the two panels.
const unsigned int RENDER_CODES[] = {1537, 1538, 1539, 1793, 1794, 1795, 3073, 3074, 3075, 3329, 3330, 3585,
                                     3586, 7169, 7170, 7425, 7426, 7427, 7681, 7682, 8192, 9217, 9218, 9473,
                                     9474, 9728, 9984, 10496, 11009, 11010, 11011};
const unsigned int ATTRIB_CODES[] = {257,  258,  513,  514,  1025, 1026, 1281, 1282, 1793, 1794, 2049, 2050,
                                     2561, 2562, 2563, 3073, 3074, 3075, 3329, 3330, 3585, 3586, 3587, 3840};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kFuzzSceneBytes) return 0;
  BuildPanels();
  const uint8_t modes = data[0];
  std::vector<char> image;
  FuzzLoadEditorScene(image, data + 1, size - 1, nullptr);

  TOGGLE_ADDED = modes & 1;
  TOGGLE_SELECTION = (modes >> 1) & 1;
  for (int i = 0; i < 8192; i++) WorldObjectSelected[i] = i & 1;
  ANIM = (modes >> 2) & 1;
  Scene.Focus = (modes >> 3) & 3;
  GetPanelItem(render, 26)->value = (modes >> 5) & 1;
  GetPanelItem(render, 15)->value = (modes >> 6) & 1;
  GetPanelItem(render, 10)->value = modes & 0x80 ? 3 : Anim.nbFrames;
  GetPanelItem(render, 3)->value = Anim.key;

  ManagePanelAnim();
  ManagePanelAttribs();
  ManagePanelScriptOptions();
  for (unsigned int code : RENDER_CODES) {
    Bouton[0] = 1;
    command_render_params(code);
  }
  for (unsigned int code : ATTRIB_CODES) {
    Bouton[0] = 1;
    command_ev_att_etc(code);
  }
  for (int kind = EXPORT_OBJECT; kind <= EXPORT_CAMERA; kind++)
    if (char* text = AnimKeyExport(kind)) {
      const size_t n = strlen(text);
      if (n == 0 || text[n - 1] != '\n') __builtin_trap();
      free(text);
    }
  ManagePanelAnim();
  Within(PANEL_KeyNumber, sizeof PANEL_KeyNumber);
  Within(PANEL_VitesseAnim, sizeof PANEL_VitesseAnim);
  Within(PANEL_Frames, sizeof PANEL_Frames);
  if (const CObject3D* o = TOGGLE_ADDED ? (Scene.nbAdded > 0 ? Scene.Added[0] : nullptr)
                                        : (Scene.nbWorld > 0 ? Scene.World[0] : nullptr)) {
    char name[sizeof o->Name + 1];
    memcpy(name, o->Name, sizeof o->Name);
    name[sizeof o->Name] = 0;
    Within(TRUNK56(name), sizeof temp_trunc_str56);
  }
  // The next input starts stopped, with no animation taken over.
  ANIM = 0;
  Bouton[0] = 0;
  FLAG_NEWOBJECT = 0;
  command_act = 0;
  return 0;
}
