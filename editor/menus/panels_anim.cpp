// The "Animation Script Options", "Events/Animations/Attribs" and "Render
// Parameters / Animations" panels: their rows, handlers and live texts, the
// key exports and the prototype texts of the in-view lists.
#include "editor/menus/panels_anim.h"

#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: vsnprintf(), snprintf()
#include <stdlib.h>  // Required for: malloc(), realloc(), free()
#include <string.h>  // Required for: strlen(), strncmp(), memset(), memcpy()

#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"
#include "editor/state/extra_anim.h"    // Required for: ANIM_PANEL_SLOTS
#include "editor/state/extra_drawing.h" // Required for: AddedDriver, ScenePlayMarker
#include "editor/state/extra_startup.h" // Required for: TempNodesCount
#include "editor/state/extra_tabs.h"    // Required for: TAG_ANIM_SHOWGRID
#include "editor/state/extra_vframe.h"  // Required for: TAG_ANIM_OBJINFOS
#include "editor/state/extra_vover.h"   // Required for: TAG_ANIM_SINGLE
#include "editor/state/messages.h"      // Required for: DEFER_INFOS()
#include "editor/state/modes.h"         // Required for: ANIM_DT, TAG_ANIM_EXECUTESCRIPT, TAG_ANIM_CAMERA
#include "editor/state/queues.h"        // Required for: FLAG_NEWOBJECT
#include "editor/text/edit.h"           // Required for: NAME_OF_THE_SCRIPT
#include "editor/text/editinput.h"      // Required for: Bouton, TabKeys, LEVELEDIT_TIME_DT
#include "editor/text/edittextfns.h"    // Required for: SetClip()
#include "editor/toolkit/panel.h"
#include "editor/viewport/overlaytexts.h"  // Required for: TAG_ANIM_SHOWINFOS
#include "formats/md2.h"                // Required for: MD2_GetPos()
#include "foundation/globals.h"         // Required for: ANIM, command_act, TAG_ANIM_LIGHTS, TAG_ANIM_DRAWENV
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"     // Required for: TimeInit()
#include "render/api.h"                 // Required for: Render
#include "scene/anim.h"                 // Required for: Anim
#include "scene/editorhooks.h"          // Required for: SendMessage()
#include "scene/qel.h"                  // Required for: Scene
#include "scene/savestate.h"            // Required for: TOGGLE_ADDED
#include "scene/selection.h"            // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "script/program.h"             // Required for: Program, Fonction, Variable
#include "script/registryvars.h"        // Required for: LEVEL_HIGHLIGHT
#include "scriptapi/script_render.h"    // Required for: DoMorphAdded()

char PANEL_KeyNumber[PANEL_ANIM_TEXT];
char PANEL_VitesseAnim[PANEL_ANIM_TEXT];
char PANEL_Frames[PANEL_ANIM_TEXT];
char strcomp_str[STRCOMP_SIZE];
char temp_trunc_str56[TRUNC56_SIZE];

namespace {

const char* const RENDER_PANEL = "Render Parameters / Animations";
const char* const SCRIPT_PANEL = "Animation Script Options";
const char* const ATTRIBS_PANEL = "Events/Animations/Attribs";
const int LEFT_SHIFT = 329;

// "Animation Script Options": 8 rows.
// Row 6 shows the compile status text, whose address the program gives at start-up.
PanelRow SCRIPT_OPTIONS_ROWS[] = {
    {PROP_CSTEXT, "Script Choice", {nullptr, nullptr, nullptr}, PANEL_ANCHOR, 0, 0, 0, 0, 512},
    {PROP_2BUTTONS_CHECK, "Main Script;Second Script", {"one.png", "two.png", nullptr}, PANEL_OBJNULL | PANEL_WORLD | PANEL_ADDED, 0, 0, 0, 0, 1},
    {PROP_2BUTTONS_CHECK, "Third Script;Fourth Script", {"three.png", "four.png", nullptr}, PANEL_OBJNULL | PANEL_WORLD | PANEL_ADDED, 0, 0, 0, 0, 2},
    {PROP_CSTEXT, "Name & Informations", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 515},
    {PROP_CTEXT, NAME_OF_THE_SCRIPT, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 516},
    {PROP_CTEXT, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 517},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 518},
    {PROP_BUTTON, "Get Global Variables Names", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 7},
};
// "Events/Animations/Attribs": 16 rows.
const PanelRow ATTRIBS_ROWS[] = {
    {PROP_CSTEXT, "Store Position", {nullptr, nullptr, nullptr}, PANEL_ANCHOR, 0, 0, 0, 0, 512},
    {PROP_2BUTTONS, "Position 1;Position 2", {"one.png", "two.png", nullptr}, PANEL_ADDED, 0, 0, 0, 0, 1},
    {PROP_2BUTTONS, "Position 3;Position 4", {"three.png", "four.png", nullptr}, PANEL_ADDED, 0, 0, 0, 0, 2},
    {PROP_CSTEXT, "Read Position", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 515},
    {PROP_2BUTTONS, "Position 1;Position 2", {"one.png", "two.png", nullptr}, PANEL_ADDED, 0, 0, 0, 0, 4},
    {PROP_2BUTTONS, "Position 3;Position 4", {"three.png", "four.png", nullptr}, PANEL_ADDED, 0, 0, 0, 0, 5},
    {PROP_CSTEXT, "Physic Links", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 518},
    {PROP_2BUTTONS, "Static;Dynamic", {nullptr, nullptr, nullptr}, PANEL_ADDED, 0, 0, 0, 0, 7},
    {PROP_2BUTTONS, "Deformable;Deformable Wind", {nullptr, nullptr, nullptr}, PANEL_ADDED, 0, 0, 0, 0, 8},
    {PROP_CSTEXT, "World Objects Attribs", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 521},
    {PROP_3BUTTONS_CHECK, "Empty;Plain;Exterior", {nullptr, nullptr, nullptr}, PANEL_WORLD, 0, 0, 0, 0, 10},
    {PROP_CSTEXT, "World Objects Additionnal Attribs", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 523},
    {PROP_3BUTTONS_CHECK, "Dynamic;Unbreakable;Fixed", {nullptr, nullptr, nullptr}, PANEL_ADDED, 0, 0, 0, 0, 12},
    {PROP_2BUTTONS_CHECK, "Glass;Anim", {nullptr, nullptr, nullptr}, PANEL_ADDED, 0, 0, 0, 0, 13},
    {PROP_3BUTTONS_CHECK, "Cube;Mesh;Full Mesh", {nullptr, nullptr, nullptr}, PANEL_ADDED, 0, 0, 0, 0, 14},
    {PROP_BUTTON, "Toggle Env Mapping", {nullptr, nullptr, nullptr}, PANEL_ADDED, 0, 0, 0, 0, 15},
};
// "Render Parameters / Animations": 44 rows.
const PanelRow RENDER_ROWS[] = {
    {PROP_SWITCH, "3D Grid and Informations;No Grid, no informations", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 0},
    {PROP_SLIDER, "Dist", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 100, 2000, 0, 1},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 514},
    {PROP_SLIDER, "Key", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 500, 0, 3},
    {PROP_SLIDER, "Prev", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 500, 0, 4},
    {PROP_TEXT, PANEL_KeyNumber, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 517},
    {PROP_3BUTTONS, "Interpole;Int. Camera;Keys/Morph", {"cube.png", "anim.png", "apply.png"}, PANEL_EDITING, 0, 0, 0, 0, 6},
    {PROP_3BUTTONS, "Reset;R. Camera;Start", {"cube.png", "anim.png", "apply.png"}, PANEL_EDITING, 0, 0, 0, 0, 7},
    {PROP_SLIDER, "Spd", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 10, 500, 0, 8},
    {PROP_TEXT, PANEL_VitesseAnim, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 521},
    {PROP_SLIDER, "Nb", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 500, 0, 10},
    {PROP_TEXT, PANEL_Frames, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 523},
    {PROP_3BUTTONS, "Store Obj;Key;Morph", {"cube.png", "apply.png", "apply.png"}, PANEL_EDITING, 0, 0, 0, 0, 12},
    {PROP_2BUTTONS, "Store Camera;Store Target", {"anim.png", "anim.png", nullptr}, PANEL_EDITING, 0, 0, 0, 0, 13},
    {PROP_2BUTTONS, "Reset this key;Reset all keys", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 14},
    {PROP_SWITCH, "Play Animation;Stop", {"cube.png", "anim.png", nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 15},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 528},
    {PROP_SWITCH, "Don't draw grid;Draw Grid", {nullptr, nullptr, nullptr}, PANEL_EDITOR, 1, 0, 0, 0, 17},
    {PROP_SWITCH, "Don't show Anim infos;Show Anim infos", {nullptr, nullptr, nullptr}, PANEL_EDITOR, 1, 0, 0, 0, 18},
    {PROP_SWITCH, "Don't execute script;Execute Script", {nullptr, nullptr, nullptr}, PANEL_STOPPED, 1, 0, 0, 0, 19},
    {PROP_SWITCH, "Loop Animation;Single Play", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 1, 0, 0, 0, 20},
    {PROP_SWITCH, "Don't show Lights;Show Lights", {nullptr, nullptr, nullptr}, PANEL_EDITOR, 1, 0, 0, 0, 21},
    {PROP_SWITCH, "Don't show Object Info;Show Object Info", {nullptr, nullptr, nullptr}, PANEL_EDITOR, 1, 0, 0, 0, 22},
    {PROP_SWITCH, "Don't show Environment;Show Environment", {nullptr, nullptr, nullptr}, PANEL_EDITOR, 1, 0, 0, 0, 23},
    {PROP_SWITCH, "No Camera Animation;Camera Animation", {nullptr, nullptr, nullptr}, PANEL_EDITOR, 0, 0, 0, 0, 24},
    {PROP_BUTTON, "Calculate Script Animation", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 25},
    {PROP_SWITCH, "Single Key;Following Keys", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 26},
    {PROP_2BUTTONS, "Load Anim;Save Anim", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 27},
    {PROP_2BUTTONS, "Shape Object;Object To Shape", {"apply.png", "anim.png", nullptr}, PANEL_EDITING, 0, 0, 0, 0, 28},
    {PROP_3BUTTONS, "Shape Object Axe X;Axe Y;Axe Z", {"anim.png", "anim.png", "anim.png"}, PANEL_EDITING, 0, 0, 0, 0, 29},
    {PROP_2BUTTONS, "Shape Camera;Shape Target", {"anim.png", "anim.png", nullptr}, PANEL_EDITING, 0, 0, 0, 0, 30},
    {PROP_SWITCH, "Interpolation of frames;Static frames", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 31},
    {PROP_BUTTON, "Set all frames to non static", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 32},
    {PROP_SLIDER, "Glow", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 20, 0, 33},
    {PROP_SLIDER, "HL", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 20, 0, 34},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 547},
    {PROP_2BUTTONS, "Key Morphing++;Key Morphing--", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 36},
    {PROP_2BUTTONS, "Smooth animation;Without Loop", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 37},
    {PROP_BUTTON, "Linearize animation", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 38},
    {PROP_BUTTON, "Looping Animation", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 39},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 552},
    {PROP_BUTTON, "Update Animation", {"anim.png", nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 41},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 554},
    {PROP_3BUTTONS, "Object Clipboard;with Quats;Camera", {nullptr, nullptr, nullptr}, PANEL_EDITING, 0, 0, 0, 0, 43},
};

const int SCRIPT_INFOS_ROW = 5;

AnimPanelSlots& S() { return ANIM_PANEL_SLOTS; }

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }
int WorldCount() { return Count(Scene.nbWorld); }
int AddedCount() { return Count(Scene.nbAdded); }

WItem* Item(WPanel* p, int id) { return GetPanelItem(p, id); }
int Value(WPanel* p, int id, int fallback) {
  const WItem* it = Item(p, id);
  return it ? it->value : fallback;
}
void SetValue(WPanel* p, int id, int value) {
  if (WItem* it = Item(p, id)) it->value = value;
}
// A key slider ranging 0..n, back at 0.
void KeySlider(WPanel* p, int id, int n) {
  if (WItem* it = Item(p, id)) {
    it->second = n;
    it->value = 0;
  }
}

// The selected object of the current mode, or null.
CObject3D* Selected() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < AddedCount() ? Scene.Added[i] : nullptr;
  return i >= 0 && i < WorldCount() ? Scene.World[i] : nullptr;
}

// Frame k of the key arrays exists (the arrays hold Anim.frame + 1 entries).
bool KeyInRange(int k) { return Anim.allocated && k >= 0 && k <= Anim.frame; }

int ScriptSlot() { return S().scriptCheck ? *S().scriptCheck : 0; }

// ---- New objects taken into the animation ----

int worldSeenHere = 0, addedSeenHere = 0;
int& WorldSeen() { return S().worldSeen ? *S().worldSeen : worldSeenHere; }
int& AddedSeen() { return S().addedSeen ? *S().addedSeen : addedSeenHere; }

void MarkNewObjects(int n) {
  if (FLAG_NEWOBJECT == 0 && n > 0) {
    FLAG_NEWOBJECT = 1;
    INDEX_FLAG_OBJECT = WorldSeen();
    INDEX_ADDED_FLAG_OBJECT = AddedSeen();
  }
}

void TakeNewObjects() {
  const int n = Anim.nbFrames;
  const int added = AddedCount();
  if (added != AddedSeen()) {
    MarkNewObjects(n);
    for (int j = Count(AddedSeen()); j < added; j++) {
      const CObject3D* o = Scene.Added[j];
      if (!o) continue;
      Anim.startPositionAdded[j] = o->Coo;
      Anim.startRotationAdded[j] = o->Rot;
      if (n <= 0) continue;
      for (int k = 0; k <= n && KeyInRange(k); k++) {
        if (Anim.positionAddedKeys[j]) Anim.positionAddedKeys[j][k] = o->Coo;
        if (Anim.rotationAddedKeys[j]) Anim.rotationAddedKeys[j][k] = o->Rot;
        if (Anim.quaternionKeys[j]) Anim.quaternionKeys[j][k].Init(1, 0, 0, 0);
        if (Anim.morphAddedKeys[j]) Anim.morphAddedKeys[j][k] = 0;
      }
    }
    AddedSeen() = added;
  }
  const int world = WorldCount();
  if (world != WorldSeen()) {
    MarkNewObjects(n);
    for (int i = Count(WorldSeen()); i < world; i++) {
      const CObject3D* o = Scene.World[i];
      if (!o) continue;
      Anim.startPosition[i] = o->Coo;
      Anim.startRotation[i] = o->Rot;
      if (n <= 0) continue;
      for (int k = 0; k <= n && KeyInRange(k); k++) {
        if (Anim.positionKeys[i]) Anim.positionKeys[i][k] = o->Coo;
        if (Anim.rotationKeys[i]) Anim.rotationKeys[i][k] = o->Rot;
        if (Anim.morphKeys[i]) Anim.morphKeys[i][k] = 0;
      }
    }
    WorldSeen() = world;
  }
}

// ---- Play and stop ----

bool TemporaryNodes() {
  for (int i = 0; i < WorldCount() && i < TEMP_NODE_OBJECTS; i++)
    if (TempNodesCount[i] > 0) return true;
  return false;
}

void StartPlay() {
  // The pose play starts from, which the stop gives back.
  if (S().Start) S().Start();
  for (int j = 0; j < AddedCount(); j++) {
    const CObject3D* o = Scene.Added[j];
    Scene.AddedAnimated[j] = o && !strncmp(o->Name, "TAG", sizeof o->Name) ? 0 : 1;
    Scene.AddedVisible[j] = 1;
  }
  for (int i = 0; i < WorldCount(); i++) Scene.WorldVisible[i] = 1;
  Scene.resetClones();
  ANIM_DT = 0;
  LEVELEDIT_TIME_DT = 1.0f;
  for (int& d : AddedDriver) d = -666;
  if (TAG_ANIM_EXECUTESCRIPT && S().StartScriptAnim) S().StartScriptAnim();
  TimeInit();
}

void StopPlay(WPanel* p) {
  Scene.resetClones();
  memset(Scene.AddedAnimated, 1, sizeof Scene.AddedAnimated);
  memset(Scene.WorldAnimated, 1, sizeof Scene.WorldAnimated);
  memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
  memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
  if (TAG_ANIM_EXECUTESCRIPT && S().StopScriptAnim) S().StopScriptAnim();
  ANIM_DT = 0;
  ANIM = 0;
  ScenePlayMarker = 0;
  SetValue(p, 3, 0);
  SetValue(p, 4, 0);
  Anim.key = 0;
  Anim.prev = 0;
  if (S().GetKey) S().GetKey(-1);
}

// ---- Handler helpers ----

// The key operation at the current key and, with "Following Keys", at every
// key after it up to n.
void AtKeys(WPanel* p, void (*op)(int)) {
  if (!op) return;
  op(Anim.key);
  if (Value(p, 26, 0) == 1)
    for (int k = Anim.key + 1; k <= Anim.nbFrames; k++) op(k);
}

void Run(void (*op)()) {
  if (op) op();
}

// After a rework of all keys: "Nb" shows n, both key sliders range to n at 0.
void SlidersAfterRework(WPanel* p) {
  SetValue(p, 10, Anim.nbFrames);
  KeySlider(p, 3, Anim.nbFrames);
  KeySlider(p, 4, Anim.nbFrames);
}

// "Spd" scaled by the integer quotient of the new and old frame counts.
void RescaleSpeed(WPanel* p, int oldFrames) {
  if (oldFrames <= 0) return;
  if (WItem* spd = Item(p, 8)) {
    const long long v = (long long)spd->value * (Anim.nbFrames / oldFrames);
    spd->value = v > 2147483647 ? 2147483647 : v < -2147483647 ? -2147483647 : (int)v;
  }
}

void MorphStep(bool up) {
  CObject3D* o = Selected();
  if (!o) return;
  const long long m = o->CurrentKey;
  long long r = up ? (m < 0 ? 0 : m + 1) : (m < 2 ? 0 : m - 1);
  if (r > (long long)o->nKeys - 1) r = (long long)o->nKeys - 1;
  if (r < 0) r = 0;
  o->CurrentKey = (int)r;
  if (S().sceneCalculated && *S().sceneCalculated && TOGGLE_ADDED)
    DoMorphAdded(Scene.Focus, o->CurrentKey, o->CurrentKey, 0.0f);
  else
    MD2_GetPos(o, o->CurrentKey);
}

void UpdateAnimation(WPanel* p) {
  Bouton[0] = 0;
  const int n = Anim.nbFrames;
  if (n > 0) {
    if (S().SetNbFrames) {
      S().SetNbFrames(0);
      S().SetNbFrames(n);
    }
    Anim.nbFrames = n;
    KeySlider(p, 3, n);
    KeySlider(p, 4, n);
  }
  Run(S().Start);
  FLAG_NEWOBJECT = 0;
}

// ---- Text built to its size ----

struct Text {
  char* s = nullptr;
  size_t len = 0, cap = 0;
  bool failed = false;

  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (failed) return;
    va_list a;
    va_start(a, format);
    const int need = vsnprintf(nullptr, 0, format, a);
    va_end(a);
    if (need < 0) {
      failed = true;
      return;
    }
    if (len + (size_t)need + 1 > cap) {
      size_t grown = cap ? cap * 2 : 4096;
      while (grown < len + (size_t)need + 1) grown *= 2;
      char* bigger = (char*)realloc(s, grown);
      if (!bigger) {
        failed = true;
        return;
      }
      s = bigger;
      cap = grown;
    }
    va_start(a, format);
    vsnprintf(s + len, cap - len, format, a);
    va_end(a);
    len += (size_t)need;
  }
  char* take() {
    if (failed || !s) {
      free(s);
      return nullptr;
    }
    char* t = s;
    s = nullptr;
    return t;
  }
  ~Text() { free(s); }
};

const char* LineEnd(int k, int n) { return k < n ? ",\n" : "\n"; }

// ---- Prototype texts ----

struct Bounded {
  char* out;
  size_t size, len;
  void put(const char* t) {
    for (; t && *t && len + 1 < size; t++) out[len++] = *t;
    out[len] = 0;
  }
};

const char* TypeName(const Variable& v) {
  switch (v.type) {
    case VAR_INT: return "int";
    case VAR_FLOAT: return "float";
    case VAR_STRING: return "char*";
    case VAR_STRUCT:
      switch (v.struct_type) {
        case STRUCT_VECTOR: return "vector";
        case STRUCT_MATRIX: return "matrix";
        case STRUCT_PIXEL: return "pixel";
        case STRUCT_QUATERNION: return "quaternion";
      }
      return "...";
  }
  return "...";
}

const char* ReturnName(int type) {
  switch (type) {
    case 0: return "void";
    case VAR_INT: return "int";
    case VAR_FLOAT: return "float";
    case VAR_STRING: return "char*";
  }
  return "...";
}

const char* Prototype(const Fonction* f, bool names) {
  Bounded b{strcomp_str, sizeof strcomp_str, 0};
  strcomp_str[0] = 0;
  if (!f) return strcomp_str;
  b.put(ReturnName(f->return_type));
  b.put(" ");
  b.put(f->name);
  b.put("(");
  const int n = f->nparams < 0 ? 0 : f->nparams > MAX_PARAMETERS ? MAX_PARAMETERS : f->nparams;
  for (int k = 0; k < n; k++) {
    if (k) b.put(",");
    b.put(TypeName(f->params[k]));
    if (names) {
      b.put(" ");
      b.put(f->params[k].name);
    }
  }
  b.put(")");
  return strcomp_str;
}

// ---- Script slots ----

void SwitchScript(int k) {
  if (S().PushTextEditor) S().PushTextEditor(ScriptSlot());
  if (S().PopTextEditor) S().PopTextEditor(k);
}

void ShowScriptChecks(WPanel* p) {
  const int slot = ScriptSlot();
  if (WItem* a = Item(p, 1)) {
    a->first = slot == 0 ? -10 : 0;
    a->second = slot == 1 ? -10 : 0;
  }
  if (WItem* b = Item(p, 2)) {
    b->first = slot == 2 ? -10 : 0;
    b->second = slot == 3 ? -10 : 0;
  }
}

// ---- Attributes ----

void CheckOnly(WItem* it, int button) {
  if (!it) return;
  it->first = button == 1 ? -10 : 0;
  it->second = button == 2 ? -10 : 0;
  it->third = button == 3 ? -10 : 0;
}

CObject3D* const* ModeTable() { return TOGGLE_ADDED ? Scene.Added : Scene.World; }
int ModeCount() { return TOGGLE_ADDED ? AddedCount() : WorldCount(); }

void SetAttribute(int value) {
  if (TOGGLE_SELECTION) {
    CObject3D* const* t = ModeTable();
    for (int i = 0; i < ModeCount(); i++)
      if (t[i] && WorldObjectSelected[i]) {
        t[i]->Status = value;
        t[i]->Modified = 1;
      }
    return;
  }
  if (Selected() && S().ModifySelectedWOAttributes) S().ModifySelectedWOAttributes(value);
}

// World group: item 10; added group: items 12 and 13 as one.
void WorldAttribute(WPanel* p, int button) {
  CheckOnly(Item(p, 10), button);
  SetAttribute(button - 1);
}
void AddedAttribute(WPanel* p, int item, int button, int value) {
  CheckOnly(Item(p, 12), item == 12 ? button : 0);
  CheckOnly(Item(p, 13), item == 13 ? button : 0);
  SetAttribute(value);
}
void AddedShape(WPanel* p, int button, int value) {
  CheckOnly(Item(p, 14), button);
  if (Selected()) Scene.AddedProps[Scene.Focus] = (unsigned char)value;
}
void ToggleEnv() {
  if (TOGGLE_SELECTION) {
    for (int j = 0; j < AddedCount(); j++)
      if (Scene.Added[j] && WorldObjectSelected[j]) {
        Scene.Added[j]->Env = !Scene.Added[j]->Env;
        Scene.Added[j]->Modified = 1;
      }
    return;
  }
  if (const CObject3D* o = Selected())
    if (S().ModifySelectedWOEnv) S().ModifySelectedWOEnv(!o->Env);
}

}  // namespace

PanelTable AnimationScriptOptionsPanel() {
  SCRIPT_OPTIONS_ROWS[SCRIPT_INFOS_ROW].text = S().scriptInfos;
  return PANEL_TABLE("Animation Script Options", SCRIPT_OPTIONS_ROWS);
}
PanelTable EventsAnimationsAttribsPanel() { return PANEL_TABLE("Events/Animations/Attribs", ATTRIBS_ROWS); }
PanelTable RenderParametersPanel() { return PANEL_TABLE("Render Parameters / Animations", RENDER_ROWS); }

void ManagePanelAnim() {
  WPanel* p = GetPanelByName(RENDER_PANEL);
  if (!p) return;
  TakeNewObjects();
  snprintf(PANEL_Frames, sizeof PANEL_Frames, "Number of Frames: %d", Anim.nbFrames);
  snprintf(PANEL_KeyNumber, sizeof PANEL_KeyNumber, "Key: %d   Prev: %d", Anim.key, Anim.prev);
  snprintf(PANEL_VitesseAnim, sizeof PANEL_VitesseAnim, "Anim Speed: %d", Anim.speed);

  TAG_ANIM_SHOWGRID = Value(p, 17, TAG_ANIM_SHOWGRID);
  TAG_ANIM_SHOWINFOS = Value(p, 18, TAG_ANIM_SHOWINFOS);
  TAG_ANIM_EXECUTESCRIPT = Value(p, 19, TAG_ANIM_EXECUTESCRIPT);
  TAG_ANIM_SINGLE = Value(p, 20, TAG_ANIM_SINGLE);
  TAG_ANIM_LIGHTS = Value(p, 21, TAG_ANIM_LIGHTS);
  TAG_ANIM_OBJINFOS = Value(p, 22, TAG_ANIM_OBJINFOS);
  TAG_ANIM_DRAWENV = Value(p, 23, TAG_ANIM_DRAWENV);
  TAG_ANIM_CAMERA = Value(p, 24, TAG_ANIM_CAMERA);

  int key = Value(p, 3, Anim.key);
  int prev = Value(p, 4, Anim.prev);
  const int nb = Value(p, 10, Anim.nbFrames);
  const int speed = Value(p, 8, Anim.speed);
  // The slider labelled "Glow" drives the highlight and "HL" the glow.
  LEVEL_HIGHLIGHT = Value(p, 33, LEVEL_HIGHLIGHT);
  if (!ANIM) {
    Scene.GlowLevel = Value(p, 34, Scene.GlowLevel);
    if (const WItem* dist = Item(p, 1)) Render.focal = (float)dist->value;
  }

  if (!ANIM) {
    if (nb != Anim.nbFrames && nb >= 0) {
      if (S().SetNbFrames) S().SetNbFrames(nb);
      Anim.nbFrames = nb;
      KeySlider(p, 3, nb);
      KeySlider(p, 4, nb);
      Run(S().Start);
      FLAG_NEWOBJECT = 0;
      key = prev = 0;
    }
    if (key >= 0) {
      WItem* frames = Item(p, 31);
      if (key == Anim.key) {
        if (frames && key < ANIM_SLOTS) Anim.tags[key] = (unsigned char)frames->value;
      } else {
        if (S().GetKey) S().GetKey(key);
        if (frames && key < ANIM_SLOTS) frames->value = Anim.tags[key];
        FLAG_NEWOBJECT = 0;
      }
    } else if (key != Anim.key) {
      if (S().GetKey) S().GetKey(key);
      FLAG_NEWOBJECT = 0;
    }
  }

  if (WItem* play = Item(p, 15))
    if (play->value != ANIM) {
      if (TemporaryNodes()) {
        play->value = 0;
        ANIM = 0;
        DEFER_INFOS("You cannot run animation with Temporary Nodes active.");
      } else {
        ANIM = play->value;
        if (ANIM) {
          StartPlay();
        } else {
          StopPlay(p);
          key = prev = 0;
        }
      }
    }

  Anim.key = key;
  Anim.prev = prev;
  Anim.speed = speed;
}

void ValidateAnim() {
  WPanel* p = GetPanelByName(RENDER_PANEL);
  const int n = Anim.nbFrames;
  KeySlider(p, 3, n);
  KeySlider(p, 4, n);
  SetValue(p, 10, n);
}

void command_render_params(unsigned int code) {
  if (!Bouton[0]) return;
  WPanel* p = GetPanelByName(RENDER_PANEL);
  AnimPanelSlots& s = S();
  const int oldFrames = Anim.nbFrames;
  bool clear = true, settle = true;
  switch (code) {
    case 1537: Run(s.Interpol); break;
    case 1538: Run(s.InterpolCamera); break;
    case 1539: Run(s.InterpolKeyMorph); break;
    case 1793: Run(s.ResetObject); break;
    case 1794: Run(s.ResetCamera); break;
    case 1795: Run(s.ResetObjectStart); break;
    case 3073: AtKeys(p, s.SetKey); break;
    case 3074: AtKeys(p, s.SetKeyKey); break;
    case 3075: AtKeys(p, s.SetMorphKey); break;
    case 3329: AtKeys(p, s.SetCameraKey); break;
    case 3330: AtKeys(p, s.SetTargetKey); break;
    case 3585:
      if (s.ResetThisKey) s.ResetThisKey(Anim.key);
      break;
    case 3586: Run(s.ResetAll); break;
    case 6400:
      command_act = 45;
      clear = settle = false;
      break;
    case 6913:
    case 6914:
      ANIM_FILE_SHIFT = TabKeys[LEFT_SHIFT] ? 1 : 0;
      command_act = code == 6913 ? 39 : 40;
      clear = settle = false;
      break;
    case 7169: Run(s.Shape); break;
    case 7170: Run(s.ToShape); break;
    case 7425:
    case 7426:
    case 7427:
      if (s.ShapeOr) s.ShapeOr((int)code - 7425);
      break;
    case 7681: Run(s.ShapeCamera); break;
    case 7682: Run(s.ShapeTarget); break;
    case 8192:
      memset(Anim.tags, 0, sizeof Anim.tags);
      clear = false;
      break;
    case 9217: MorphStep(true); break;
    case 9218: MorphStep(false); break;
    case 9473:
    case 9474:
      Run(code == 9473 ? s.SmoothAllLoop : s.SmoothAll);
      SlidersAfterRework(p);
      break;
    case 9728:
    case 9984:
      Run(code == 9728 ? s.LinearAll : s.Repeat);
      SlidersAfterRework(p);
      RescaleSpeed(p, oldFrames);
      break;
    case 10496: UpdateAnimation(p); break;
    case 11009:
    case 11010:
    case 11011:
      if (char* text = AnimKeyExport((int)code - 11009)) {
        if (s.UploadClipboard) s.UploadClipboard(text);
        free(text);
      }
      clear = settle = false;
      break;
    default: return;
  }
  if (settle) FLAG_NEWOBJECT = 0;
  if (clear) Bouton[0] = 0;
}

char* AnimKeyExport(int kind) {
  const int n = Anim.nbFrames;
  if (n < 0 || !KeyInRange(n)) return nullptr;
  Text t;
  if (kind == EXPORT_CAMERA) {
    if (!Anim.cameraKeys || !Anim.targetKeys || !Anim.zoomKeys) return nullptr;
    t.add("# camera  target  zoom  %d+1 frames\n", n);
    for (int k = 0; k <= n; k++) {
      const CVector& c = Anim.cameraKeys[k];
      const CVector& g = Anim.targetKeys[k];
      t.add("%3.5f,%3.5f,%3.5f,  %3.5f,%3.5f,%3.5f,  %3.5f%s", c.x, c.y, c.z, g.x, g.y, g.z, Anim.zoomKeys[k],
            LineEnd(k, n));
    }
    return t.take();
  }
  if (!Selected()) return nullptr;
  const int i = Scene.Focus;
  if (kind == EXPORT_OBJECT) {
    const CVector* rot = TOGGLE_ADDED ? Anim.rotationAddedKeys[i] : Anim.rotationKeys[i];
    const CVector* pos = TOGGLE_ADDED ? Anim.positionAddedKeys[i] : Anim.positionKeys[i];
    const CQuaternion* q = TOGGLE_ADDED ? Anim.quaternionKeys[i] : nullptr;
    if (!rot || !pos || (TOGGLE_ADDED && !q)) return nullptr;
    t.add("# rotation degrees  translation  %d+1 frames\n", n);
    for (int k = 0; k <= n; k++) {
      CMatrix m;
      m.Id();
      m.RotationDegre(rot[k]);
      if (q) m = m * q[k].Transform();
      float x = 0, y = 0, z = 0;
      m.EulersDegrees(&x, &y, &z);
      t.add("%3.5f,%3.5f,%3.5f,  %3.5f,%3.5f,%3.5f%s", x, y, z, pos[k].x, pos[k].y, pos[k].z, LineEnd(k, n));
    }
    return t.take();
  }
  if (kind == EXPORT_QUATERNIONS && TOGGLE_ADDED) {
    const CVector* rot = Anim.rotationAddedKeys[i];
    const CVector* pos = Anim.positionAddedKeys[i];
    const CQuaternion* q = Anim.quaternionKeys[i];
    if (!rot || !pos || !q) return nullptr;
    t.add("# rotation degrees  quaternion  translation  %d+1 frames\n", n);
    for (int k = 0; k <= n; k++)
      t.add("%3.5f,%3.5f,%3.5f,  %3.5f,%3.5f,%3.5f,%3.5f,  %3.5f,%3.5f,%3.5f%s", rot[k].x, rot[k].y, rot[k].z, q[k].s,
            q[k].x, q[k].y, q[k].z, pos[k].x, pos[k].y, pos[k].z, LineEnd(k, n));
    return t.take();
  }
  return nullptr;
}

void ManagePanelScriptOptions() {
  WPanel* p = GetPanelByName(SCRIPT_PANEL);
  if (!p) return;
  if (p->itemCount == 0) {
    if (ScriptSlot() != 0) SwitchScript(0);
    return;
  }
  const WItem* a = Item(p, 1);
  const WItem* b = Item(p, 2);
  const int slot = ScriptSlot();
  int want = -1;
  if (a && a->first < 0 && slot != 0)
    want = 0;
  else if (a && a->second < 0 && slot != 1)
    want = 1;
  else if (b && b->first < 0 && slot != 2)
    want = 2;
  else if (b && b->second < 0 && slot != 3)
    want = 3;
  if (want >= 0) SwitchScript(want);
  ShowScriptChecks(p);
}

void ChangePanelScriptOptions(int slot) {
  if (slot < 0 || slot > 3) return;
  if (slot != ScriptSlot()) SwitchScript(slot);
  ShowScriptChecks(GetPanelByName(SCRIPT_PANEL));
}

int GlobalDeclarations(const Variable* globals, int count, char* text, int size) {
  if (!text || size <= 0) return 0;
  text[0] = 0;
  if (!globals) return 0;
  int used = 0;
  for (int g = 0; g < count; g++) {
    const Variable& v = globals[g];
    const char* type = nullptr;
    switch (v.type) {
      case VAR_INT: type = "int"; break;
      case VAR_FLOAT: type = "float"; break;
      case VAR_STRING: type = "char*"; break;
      case VAR_INT_ARRAY: type = "int*"; break;
      case VAR_FLOAT_ARRAY: type = "float*"; break;
      case VAR_STRUCT: type = "struct"; break;
    }
    if (!type) continue;
    // A name is cut to 255 characters so that every line keeps its ";".
    char line[300];
    const int len = snprintf(line, sizeof line, "%s %.255s;\n", type, v.name ? v.name : "");
    if (len <= 0 || used + len >= size) break;
    memcpy(text + used, line, (size_t)len + 1);
    used += len;
  }
  return used;
}

void command_animscript(unsigned int code) {
  if (code != 1792) return;
  const Program* program = S().animProg ? *S().animProg : nullptr;
  if (!S().animProgCompiled || *S().animProgCompiled != 1 || !program) return;
  static char text[DECLARATIONS_SIZE];
  const int len = GlobalDeclarations(program->globals, program->nglobals, text, sizeof text);
  SetClip(text, len + 1);
}

void command_ev_att_etc(unsigned int code) {
  if (Scene.Focus < 0) return;
  WPanel* p = GetPanelByName(ATTRIBS_PANEL);
  static const struct {
    unsigned int code;
    int id;
  } SENT[] = {{257, 40184}, {258, 40185}, {513, 40186}, {514, 40187}, {1025, 40189}, {1026, 40190},
              {1281, 40191}, {1282, 40192}, {1793, 243}, {1794, 244}, {2049, 281}, {2050, 282}};
  for (const auto& row : SENT)
    if (row.code == code) {
      SendMessage(0, 666, row.id, 0);
      Bouton[0] = 0;
      return;
    }
  const bool added = TOGGLE_ADDED != 0;
  switch (code) {
    case 2561:
    case 2562:
    case 2563:
      if (added) return;
      WorldAttribute(p, (int)code - 2560);
      break;
    case 3073:
    case 3074:
    case 3075:
      if (!added) return;
      AddedAttribute(p, 12, (int)code - 3072, (int)code - 3073);
      break;
    case 3329:
    case 3330:
      if (!added) return;
      AddedAttribute(p, 13, (int)code - 3328, code == 3329 ? 4 : 5);
      break;
    case 3585: case 3586: case 3587: {
      if (!added) return;
      static const int SHAPES[3] = {0, 5, 6};
      AddedShape(p, (int)code - 3584, SHAPES[code - 3585]);
      break;
    }
    case 3840:
      if (!added) return;
      ToggleEnv();
      break;
    default: return;
  }
  Bouton[0] = 0;
}

void ManagePanelAttribs() {
  WPanel* p = GetPanelByName(ATTRIBS_PANEL);
  const CObject3D* o = Selected();
  if (!p || !o) return;
  if (!TOGGLE_ADDED) {
    if (o->Status >= 0 && o->Status <= 2) CheckOnly(Item(p, 10), o->Status + 1);
    return;
  }
  switch (o->Status) {
    case 0: case 1: case 2:
      CheckOnly(Item(p, 12), o->Status + 1);
      CheckOnly(Item(p, 13), 0);
      break;
    case 4: case 5:
      CheckOnly(Item(p, 12), 0);
      CheckOnly(Item(p, 13), o->Status - 3);
      break;
  }
  switch (Scene.AddedProps[Scene.Focus]) {
    case 0: CheckOnly(Item(p, 14), 1); break;
    case 5: CheckOnly(Item(p, 14), 2); break;
    case 6: CheckOnly(Item(p, 14), 3); break;
  }
}

const char* Comp(const Fonction* f) { return Prototype(f, false); }
const char* FullComp(const Fonction* f) { return Prototype(f, true); }

const char* TRUNK56(const char* path) {
  Bounded b{temp_trunc_str56, sizeof temp_trunc_str56, 0};
  temp_trunc_str56[0] = 0;
  if (!path) return temp_trunc_str56;
  const char* last = nullptr;
  for (const char* c = path; *c; c++)
    if (*c == '/' || *c == '\\') last = c;
  const char* start = path;
  if (last) {
    const char* earlier = nullptr;
    for (const char* c = path; c < last; c++)
      if (*c == '/' || *c == '\\') earlier = c;
    if (earlier) start = strlen(earlier + 1) <= 20 ? earlier + 1 : last + 1;
  }
  b.put(start);
  return temp_trunc_str56;
}
