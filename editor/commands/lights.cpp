// The light and lighting commands.
#include "editor/commands/lights.h"

#include <math.h>    // Required for: asinf(), atanf(), isfinite()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strdup()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/dialogs/bridges.h"         // Required for: ParamsValueDialog, DialogWaitPass()
#include "editor/dialogs/commandbridges.h"  // Required for: SetColorC(), ParamsValueDLC(), ChangeIndexC(), ...
#include "editor/dialogs/poses.h"           // Required for: REGARDSTOWINDMORPH
#include "editor/dialogs/texturetable.h"    // Required for: TEXTURE_NT
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/state/extra_tabs.h"        // Required for: LIGHTCOLOR
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "editor/text/publicvalues.h"       // Required for: LoadPreset(), LightingPreset
#include "editor/text/variant.h"            // Required for: EDIT_HOOKS
#include "foundation/globals.h"             // Required for: Camera, Target
#include "mesh/object/object3d.h"
#include "modelling/bones/poses.h"          // Required for: Unkeying()
#include "modelling/scene/texturetune.h"    // Required for: BackupColors(), RestoreColors()
#include "scene/order.h"                    // Required for: MoveAddedTo()
#include "scene/properties.h"               // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

CVector DAYLIGHTVECTORBACKUP = {0, 0, 0};

namespace {

int AddedCount() { return TableSize(Scene.nbAdded); }
CObject3D* AddedAt(int i) { return i >= 0 && i < AddedCount() ? Scene.Added[i] : nullptr; }

// ---- The daylight vector and the camera ----

int BackupVector(int) {
  DAYLIGHTVECTORBACKUP = Scene.DayLightVector;
  return COMMON_END;
}

int RestoreVector(int) {
  Scene.DayLightVector = DAYLIGHTVECTORBACKUP;
  ADDSCRIPTEXACT("DAYLIGHTVECTOR", Scene.DayLightVector);
  return COMMON_END;
}

// An angle of the camera in 4096ths of a turn, truncated; one that is not a
// number (a vertical vector's heading) keeps the camera's value.
void SetAngle(int* angle, float radians) {
  const float K = 4096.0f / (2.0f * 3.14159265358979f);
  const float units = radians * K;
  if (isfinite(units)) *angle = (int)units;
}

int CameraFromDaylight(int) {
  const CVector& v = Scene.DayLightVector;
  SetAngle(&Scene.CamYDep, asinf(-v.y));
  SetAngle(&Scene.CamXDep, atanf(v.x / v.z));
  return COMMON_END;
}

int DaylightFromCamera(int) {
  CVector v = Target - Camera;
  v.Normalise();
  Scene.DayLightVector = v;
  ADDSCRIPTEXACT("DAYLIGHTVECTOR", v);
  for (int i = 0; i < TableSize(Scene.nbWorld); ++i)
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  for (int i = 0; i < AddedCount(); ++i)
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
  return COMMON_END;
}

int DaylightFallOff(int) {
  ParamsValueDialog = 1;
  ParamsValueDLC();
  while (ParamsValueDialog && DialogWaitPass()) {
  }
  ParamsValueDialog = 0;
  return COMMON_END;
}

// ---- Colours and presets ----

struct ColourDialog {
  int id, mode;
};
const ColourDialog kColourDialogs[] = {{40207, 4}, {40171, 1}, {647, 2}, {40178, 3}};

int Colour(int id) {
  for (const ColourDialog& c : kColourDialogs)
    if (c.id == id) SetColorC(c.mode);
  return COMMON_END;
}

int SaveColours(int id) {
  if (id == 15811)
    BackupColors();
  else
    RestoreColors();
  return COMMON_END;
}

void ToRecord(const CRGBA& c, float* out) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }
void FromRecord(const float* in, CRGBA* c) { c->Init(in[0], in[1], in[2], in[3]); }

struct Preset {
  int id, n;
  const char* tooltip;
};
const Preset kPresets[] = {
    {16100, 0, "LOAD COLOR PRESET"}, {16101, 1, "LOAD COLOR PRESET"}, {16102, 2, "LOAD COLOR PRESET"},
    {16103, 3, "LOAD COLOR PRESET"}, {16375, -1, "COLOR DEFAULT"},    {16376, -666, "COLOR LOAD"},
};

// The preset goes through the lighting record the presets work on, which the
// scene's colours and daylight vector fill first and take back afterwards.
int ColourPreset(int id) {
  const Preset* p = nullptr;
  for (const Preset& q : kPresets)
    if (q.id == id) p = &q;
  if (!p) return COMMON_END;
  LightingPreset* record = EDIT_HOOKS.SceneLighting();
  ToRecord(Scene.Ambient, record->ambient);
  ToRecord(Scene.AmbientSecond, record->interior);
  ToRecord(Scene.DayLightColor, record->daylight);
  record->direction[0] = Scene.DayLightVector.x;
  record->direction[1] = Scene.DayLightVector.y;
  record->direction[2] = Scene.DayLightVector.z;
  LoadPreset(p->n);
  FromRecord(record->ambient, &Scene.Ambient);
  FromRecord(record->interior, &Scene.AmbientSecond);
  FromRecord(record->daylight, &Scene.DayLightColor);
  Scene.DayLightVector.Init(record->direction[0], record->direction[1], record->direction[2]);
  return CommandTooltip(p->tooltip);
}

// ---- Light property texts of added objects ----

const char* const kLightTexts[] = {
    "INIT : LIGHT TOP %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : LIGHT BOTTOM %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : LIGHT CENTER %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : SELFLIGHT TOP %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : SELFLIGHT BOTTOM %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : SELFLIGHT CENTER %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : LIGHT TOP %1.2f %1.2f %1.2f RANGE 16.0 LOWD PENUMBRA2",
    "INIT : LIGHT BOTTOM %1.2f %1.2f %1.2f RANGE 16.0 LOWD PENUMBRA2",
    "INIT : LIGHT CENTER %1.2f %1.2f %1.2f RANGE 16.0 LOWD PENUMBRA2",
    "INIT : SPOTLIGHT TOP %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : SPOTLIGHT BOTTOM %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : SPOTLIGHT TOP %1.2f %1.2f %1.2f RANGE 16.0 LOWD PENUMBRA2",
    "INIT : SPOTLIGHT BOTTOM %1.2f %1.2f %1.2f RANGE 16.0 LOWD PENUMBRA2",
    "INIT : SELFSPOTLIGHT TOP %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : SELFSPOTLIGHT BOTTOM %1.2f %1.2f %1.2f RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : SELFSPOTLIGHT TOP %1.2f %1.2f %1.2f RANGE 16.0 LOWD PENUMBRA2",
    "INIT : SELFSPOTLIGHT BOTTOM %1.2f %1.2f %1.2f RANGE 16.0 LOWD PENUMBRA2",
    "INIT : SPOTMAP %1.2f %1.2f %1.2f RAD 1.0 NT %d RANGE 16.0 MEDIUMD PENUMBRA2",
    "INIT : SPOTMAP %1.2f %1.2f %1.2f RAD 1.0 NT %d RANGE 16.0 LOWD PENUMBRA2",
};
const int kFirstLight = 15201, kLightCount = sizeof kLightTexts / sizeof kLightTexts[0];

void GiveText(CObject3D* o, const char* text) {
  char* copy = strdup(text);
  if (!copy) return;  // no memory: the old text stays
  free(o->AnimString);
  o->AnimString = copy;
}

int LightText(int id) {
  const int k = id - kFirstLight;
  if (k < 0 || k >= kLightCount) return COMMON_END;
  if (TOGGLE_ADDED == 0) return NothingToDo();
  if (!AddedAt(Scene.Focus)) return COMMON_END;
  char text[256];
  const double r = LIGHTCOLOR.r, g = LIGHTCOLOR.g, b = LIGHTCOLOR.b;
  if (k >= 17)
    snprintf(text, sizeof text, kLightTexts[k], r, g, b, TEXTURE_NT < 0 ? 0 : TEXTURE_NT);
  else
    snprintf(text, sizeof text, kLightTexts[k], r, g, b);
  if (TOGGLE_SELECTION == 0) {
    GiveText(Scene.Added[Scene.Focus], text);
  } else {
    for (int i = 0; i < AddedCount(); ++i)
      if (WorldObjectSelected[i] && Scene.Added[i]) GiveText(Scene.Added[i], text);
  }
  for (int i = 0; i < AddedCount(); ++i) FSM_Execute(&Scene, i);
  return COMMON_END;
}

// ---- Order of the added objects ----

bool IndexGuard() { return TOGGLE_ADDED == 1 && TOGGLE_SELECTION == 0; }

int MoveAdded(int id) {
  if (!IndexGuard()) return NothingToDo();
  if (id == 387) {
    ChangeIndexC();
    return COMMON_END;
  }
  const int from = Scene.Focus, to = id == 385 ? 0 : AddedCount() - 1;
  if (from < 0 || from >= AddedCount() || from == to) return COMMON_END;
  MoveAddedTo(from, to);
  return CommandTooltip("CHANGE ADDED OBJECT INDEX");
}

// ---- Morphs ----

int WindMorph(int id) {
  if (TOGGLE_ADDED == 0) return InformationMessage("Can not apply to World Object only Additionnals.");
  if (Scene.nbWorld <= 0 && Scene.nbAdded <= 0) return NothingToDo();
  REGARDSTOWINDMORPH = id == 15001 ? 1 : 2;
  GenerateHazardMorphC();
  return COMMON_END;
}

void Unkey(CObject3D* o) {
  Unkeying(o);
  o->Modified = 1;
}

int UnkeyMorphs(int) {
  if (AddedCount() == 0 || TOGGLE_ADDED == 0) return NothingToDo();
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < AddedCount(); ++i)
      if (WorldObjectSelected[i] && Scene.Added[i]) Unkey(Scene.Added[i]);
  } else if (CObject3D* o = AddedAt(Scene.Focus)) {
    Unkey(o);
  }
  return COMMON_END;
}

int SortByTexture(int) {
  TextureSortC();
  return COMMON_END;
}

}  // namespace

void RegisterLightCommands() {
  AddCommand(319, BackupVector);
  AddCommand(320, RestoreVector);
  AddCommand(322, CameraFromDaylight);
  AddCommand(40228, DaylightFromCamera);
  AddCommand(15587, DaylightFallOff);
  for (const ColourDialog& c : kColourDialogs) AddCommand(c.id, Colour);
  AddCommand(15811, SaveColours);
  AddCommand(15812, SaveColours);
  for (const Preset& p : kPresets) AddCommand(p.id, ColourPreset);
  AddCommands(kFirstLight, kFirstLight + kLightCount - 1, LightText);
  AddCommands(385, 387, MoveAdded);
  AddCommand(15001, WindMorph);
  AddCommand(15664, WindMorph);
  AddCommand(15006, UnkeyMorphs);
  AddCommand(46100, SortByTexture);
}
