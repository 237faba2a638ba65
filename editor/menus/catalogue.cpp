// The column's panels in their order, built at start-up from the row tables,
// the lookups over them and the state mask that decides which rows are active.
#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"

#include <math.h>    // Required for: isfinite()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), memset()

#include <initializer_list>

#include "editor/menus/paneltexts.h"   // Required for: aTree_elbow_L ...
#include "editor/state/extra_cat.h"    // Required for: str_comment_velmora
#include "editor/state/extra_input.h"  // Required for: TOGGLE_INFOS_USER_FRIENDLY
#include "editor/state/extra_meta.h"   // Required for: METABALLS_ITER
#include "editor/state/extra_undo.h"   // Required for: NB_SELECTED_VERTICES
#include "editor/state/extra_viewport.h"  // Required for: TAG_BUMP_TEXTURE
#include "editor/state/modes.h"        // Required for: KEYFRAMER_KEYNUM, SPRAY_MANIA, TOGGLE_POZADDED
#include "editor/toolkit/fonte.h"      // Required for: font, fontz, fontzg, Rfont, Rfont2
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"        // Required for: ANIM, SCENEMODULE
#include "mesh/object/object3d.h"      // Required for: CObject3D, CFace
#include "render/api.h"                // Required for: Render
#include "scene/anim.h"                // Required for: Anim
#include "scene/qel.h"                 // Required for: Scene
#include "scene/savestate.h"           // Required for: TOGGLE_ADDED, METABALLS_PERCENT
#include "script/registryvars.h"       // Required for: LEVEL_HIGHLIGHT

namespace {

// The built-in panels in the column's order; the panel scripts go between the
// first twelve and the last two.
PanelTable (*const BEFORE_SCRIPTS[])() = {
    InformationsPanel,  AnimationScriptOptionsPanel, OptionsViewerPanel,  CreateObjectsPanel,
    ModesPanel,         ObjectFunctionsPanel,        MapperPaintingPanel, BonesEditPanel,
    BonesAndPropsPanel, EventsAnimationsAttribsPanel, MetaballsGenerationPanel, RenderParametersPanel,
};
PanelTable (*const AFTER_SCRIPTS[])() = {KeyboardShortcutsPanel, ContextualInformationsPanel};
const int N_BEFORE = sizeof BEFORE_SCRIPTS / sizeof *BEFORE_SCRIPTS;
const int N_AFTER = sizeof AFTER_SCRIPTS / sizeof *AFTER_SCRIPTS;
const int N_BUILT = N_BEFORE + N_AFTER;

// The panels InitUserOptions built, in order; null until then.
WPanel* built[N_BUILT];

// Still a built-in panel of the list (tests and the program's end free the list).
bool StillBuilt(const WPanel* p) {
  if (!p) return false;
  for (CElement<WPanel>* e = Panels.First; e; e = e->next)
    if (&e->data == p) return !p->scriptPanel;
  return false;
}

void Drop(WPanel* p) {
  for (CElement<WPanel>* e = Panels.First; e; e = e->next)
    if (&e->data == p) {
      Panels.DelEl(e);
      Panels.CachedIndex = -1;
      return;
    }
}

// A float truncated toward zero into an int; not a number gives 0.
int Trunc(float v) {
  if (!isfinite(v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return (int)v;
}

void SetValue(WPanel* p, int id, int value) {
  if (WItem* it = GetPanelItem(p, id)) it->value = value;
}

// The rows whose start comes from the current settings.
void CopySettings(WPanel* p) {
  const char* title = p->title ? p->title : "";
  if (!strcmp(title, "Options Viewer")) {
    SetValue(p, 15, Scene.NotBumpFromHeight);
    SetValue(p, 16, Scene.TextureRawDataOption);
    SetValue(p, 30, TOGGLE_INFOS_USER_FRIENDLY);
  } else if (!strcmp(title, "Modes")) {
    SetValue(p, 2, 0);
  } else if (!strcmp(title, "Bones Edit") || !strcmp(title, "Bones and Props")) {
    SetValue(p, 32, KEYFRAMER_KEYNUM);
  } else if (!strcmp(title, "Metaballs Generation")) {
    SetValue(p, 6, METABALLS_PERCENT);
    SetValue(p, 7, METABALLS_POTENTIEL);
    SetValue(p, 11, METABALLS_ITER);
  } else if (!strcmp(title, "Render Parameters / Animations")) {
    SetValue(p, 1, Trunc(Render.focal));
    SetValue(p, 3, Anim.key);
    SetValue(p, 4, Anim.prev);
    SetValue(p, 8, Anim.speed);
    SetValue(p, 10, Anim.nbFrames);
    // The glow and highlight sliders start at 0, and so do their settings.
    Scene.GlowLevel = 0;
    LEVEL_HIGHLIGHT = 0;
  }
}

void Build(int place, PanelTable (*table)(), bool fresh) {
  if (fresh) built[place] = newPanel();
  BuildPanel(built[place], table());
  CopySettings(built[place]);
}

// The current object of the edited table, or null.
CObject3D* CurrentObject() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < Scene.nbAdded && i < SCENE_OBJECTS ? Scene.Added[i] : nullptr;
  return i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS ? Scene.World[i] : nullptr;
}

bool FacesSelected(const CObject3D* o) {
  if (!o || !o->Faces) return false;
  for (int f = 0; f < o->nFaces; f++)
    if (o->Faces[f].tag2) return true;
  return false;
}

// The mask's part that depends on the selected object.
unsigned int SelectionBits() {
  if (Scene.SuperRendu) return PANEL_OBJNULL;
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return CurrentObject() ? PANEL_OBJ | PANEL_ADDED : PANEL_OBJNULL;
  if (!CurrentObject()) return PANEL_OBJNULL;
  unsigned int mask = Scene.WorldTrees[i] ? PANEL_BONES : PANEL_NOTBONES;
  if (Scene.WorldNodesCount[i] > 0) mask |= PANEL_NODING;
  mask |= PANEL_WORLD | PANEL_OBJ;
  const int previous = Scene.FocusOld;
  if (previous >= 0 && previous < Scene.nbWorld && previous < SCENE_OBJECTS && Scene.World[previous] && previous != i)
    mask |= PANEL_SELPREV;
  return mask;
}

}  // namespace

void InitUserOptions() {
  memset(aTree_elbow_L, 0, sizeof aTree_elbow_L);
  memset(aTree_elbow_R, 0, sizeof aTree_elbow_R);
  memset(aTree_knee_L, 0, sizeof aTree_knee_L);
  memset(aTree_knee_R, 0, sizeof aTree_knee_R);
  snprintf(str_comment_velmora, sizeof str_comment_velmora, "...");
  for (Fonte* f : {&font, &fontz, &fontzg, &Rfont, &Rfont2}) f->SetAPI(&Render);
  for (Fonte* f : {&font, &fontz, &fontzg}) f->SetAlpha(1);

  // A second call (a test, a reset) builds the same panels again in place;
  // when any of them has gone, the column is built anew at the list's end.
  bool inPlace = true;
  for (WPanel* p : built) inPlace = inPlace && StillBuilt(p);
  if (!inPlace)
    for (WPanel*& p : built) {
      if (StillBuilt(p)) Drop(p);
      p = nullptr;
    }
  for (int i = 0; i < N_BEFORE; i++) Build(i, BEFORE_SCRIPTS[i], !inPlace);
  if (!inPlace && nPANELprog == 0) InitGenericPanels();
  for (int i = 0; i < N_AFTER; i++) Build(N_BEFORE + i, AFTER_SCRIPTS[i], !inPlace);
}

WPanel* GetPanelByName(const char* title) {
  if (!title) return nullptr;
  WPanel* found = nullptr;
  for (CElement<WPanel>* e = Panels.First; e; e = e->next)
    if (!e->data.scriptPanel && e->data.title && !strcmp(e->data.title, title)) found = &e->data;
  return found;
}

WItem* GetPanelItem(WPanel* panel, int id) {
  if (!panel) return nullptr;
  const int n = panel->itemCount < PANEL_MAX_ITEMS ? panel->itemCount : PANEL_MAX_ITEMS;
  for (int i = 0; i < n; i++)
    if (panel->items[i].command == id) return &panel->items[i];
  return nullptr;
}

unsigned int PanelStateMask() {
  if (SCENEMODULE || ANIM == 1) return PANEL_EDITOR;
  unsigned int mask = SelectionBits();
  if (TOGGLE_POZADDED) mask |= PANEL_POSEADDED;
  if (Render.lightCount > 0) mask |= PANEL_LIGHTS;
  if (FacesSelected(CurrentObject())) mask |= PANEL_SELECTFACES;
  if (NB_SELECTED_VERTICES) mask |= PANEL_SELECTVERTEX;
  if (ANIM == 0) mask |= PANEL_STOPPED;
  if (MAPPEREDIT_MANIA) mask |= PANEL_MAPPEREDIT;
  if (SPRAY_MANIA) mask |= TAG_BUMP_TEXTURE ? PANEL_SPRAY | PANEL_SPRAYBUMP : PANEL_SPRAY;
  return mask | PANEL_EDITOR;
}
