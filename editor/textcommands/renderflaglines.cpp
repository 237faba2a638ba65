// Object render flag and option lines: environment mapping, shadow casting and
// glass of added objects, the kind word and environment flag of the current
// object, and the two switches of the booleans.
#include <string.h>  // Required for: strcmp()

#include "editor/state/extra_scripts.h"  // Required for: GHOST_MANIA, FULLBOOL_MANIA
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

struct AddedFlag {
  const char* word;
  bool skipsMarkers;  // markers ("TAG") keep their settings
  void (*apply)(CObject3D* o);
};

void EnvOn(CObject3D* o) { o->Env = 1, o->Modified = 1; }
void EnvOff(CObject3D* o) { o->Env = 0, o->Modified = 1; }
void CastShadow(CObject3D* o) { o->Status2 &= 3, o->Modified = 1; }
void NoCastShadow(CObject3D* o) { o->Status2 = (o->Status2 & 3) | 8, o->Modified = 1; }
void Glass(CObject3D* o) { o->Status = 4, o->Env = 0; }
void NonGlass(CObject3D* o) { o->Status = 0, o->Env = 0; }

const AddedFlag kFlags[] = {
    {"SETENVMAPPING", true, EnvOn},
    {"SETNONENVMAPPING", true, EnvOff},
    {"SETCASTSHADOW", false, CastShadow},
    {"SETDONOTCASTSHADOW", false, NoCastShadow},
    {"SETGLASS", true, Glass},
    {"SETNONGLASS", true, NonGlass},
};

// Only the added table has these settings; in world mode nothing happens.
int AddedFlagLine(const LineWords& w, QEL* scene) {
  const AddedFlag* flag = nullptr;
  for (const AddedFlag& f : kFlags)
    if (w.Is(0, f.word)) flag = &f;
  if (!flag || !TOGGLE_ADDED) return 1;
  auto apply = [flag](CObject3D* o) {
    if (!(flag->skipsMarkers && strcmp(o->Name, "TAG") == 0)) flag->apply(o);
  };
  ForEachTarget(scene, [&apply](CObject3D* o, int) { apply(o); });
  return 1;
}

// ---- Tail commands ----

enum { GHOST_LINE = 82, FULLBOOL_LINE = 83, ATTR_LINE = 89 };

int Ghost(int, const LineWords&, QEL*, const TailModifiers&) {
  GHOST_MANIA = (GHOST_MANIA & 1) ? 0 : 1;
  return 1;
}

int FullBool(int, const LineWords&, QEL*, const TailModifiers&) {
  FULLBOOL_MANIA = (FULLBOOL_MANIA & 1) ? 0 : 1;
  return 1;
}

// The kind word of the current object; without a number in word 1 nothing.
int Attr(int, const LineWords& w, QEL* scene, const TailModifiers&) {
  int n = 0;
  if (!ReadInt(w[1], &n)) return 1;
  if (CObject3D* o = SelectedObject(scene)) o->Status = n;
  return 1;
}

// The environment-mapping flag of the current object: 1 for any non-zero number.
int Env(const LineWords& w, QEL* scene) {
  int n = 0;
  if (!ReadInt(w[1], &n)) return 1;
  if (CObject3D* o = SelectedObject(scene)) {
    o->Env = n ? 1 : 0;
    o->Modified = 1;
  }
  return 1;
}

}  // namespace

const CommandRow kRenderFlagRows[] = {
    {"ENV", nullptr, Env},
    {"SETENVMAPPING", nullptr, AddedFlagLine},
    {"SETNONENVMAPPING", nullptr, AddedFlagLine},
    {"SETCASTSHADOW", nullptr, AddedFlagLine},
    {"SETDONOTCASTSHADOW", nullptr, AddedFlagLine},
    {"SETGLASS", nullptr, AddedFlagLine},
    {"SETNONGLASS", nullptr, AddedFlagLine},
    {nullptr, nullptr, nullptr},
};

const TailRow kRenderFlagTailRows[] = {
    {GHOST_LINE, Ghost},
    {FULLBOOL_LINE, FullBool},
    {ATTR_LINE, Attr},
    {0, nullptr},
};
