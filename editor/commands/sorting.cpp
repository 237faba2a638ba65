// The face sorting, unseen faces, inner objects and metric fits: faces
// reordered from the selection, hidden faces removed from chosen views, the
// objects inside an object scaled and turned, a scan's patches aligned by their
// colour edges, and texture quarters saved.
#include <stdlib.h>  // Required for: rand()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/dialogs/bridges.h"         // Required for: choice_value
#include "editor/dialogs/commandbridges.h"  // Required for: ScaleC()
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "editor/textcommands/facesorting.h"  // Required for: SortTaggedFaces()
#include "mesh/object/object3d.h"
#include "modelling/groups/innergroups.h"   // Required for: HorizontalInsideGroups()
#include "modelling/raster/hidden.h"
#include "modelling/scene/innergroups.h"
#include "modelling/scene/pointchains.h"  // Required for: ApplyFitPointCloud(), ApplyFitPointCloudTranslate()
#include "modelling/scene/remodelize.h"   // Required for: RepositionneQIB()
#include "modelling/scene/texturetune.h"  // Required for: ExtractImageImpostors()
#include "modelling/select/sorting.h"
#include "platform/duzod/bridge.h"  // Required for: SetWaitMouseCursorC(), InitProgressBar()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kLeftShift = 329;

bool Added() { return TOGGLE_ADDED != 0; }
bool Shift() { return TabKeys[kLeftShift] == 1; }

// 1 for added objects and plain world objects, -1 for inverted world objects.
float OrientationSign(const CObject3D* o) { return !Added() && o->Status != 0 ? -1.0f : 1.0f; }

// ---- Face sorting ----

int SortFaces(int id) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  const char* word = id == 16246 ? "ALEA" : id == 16247 ? "RECURS" : "";
  if (!SortTaggedFaces(o, FaceSortOf(word))) return InformationMessage("You must select Faces before...");
  if (*word)
    ADDSCRIPT("SORTING", word);
  else
    ADDSCRIPT("SORTING");
  return CommandTooltip(id == 16245 ? "SORTING FACES" : id == 16246 ? "SORTING FACES ALEA" : "SORTING FACES RECURS");
}

// ---- Delete Unseen ----

struct Unseen {
  int id;
  const char* tooltip;
  float a, b, c;  // the view's turn for the axis entries
};
const Unseen kUnseen[] = {
    {16069, "VERTICAL UPPER UNSEEN", 0, 0, 0}, {16077, "UNSEEN INTERIOR", 0, 0, 0},
    {16078, "UNSEEN EXTERIOR", 0, 0, 0},       {16070, "UNSEEN X NEG", 0, 0, -90},
    {16071, "UNSEEN X POS", 0, 0, 90},         {16072, "UNSEEN Y NEG", 0, 0, 0},
    {16073, "UNSEEN Y POS", 180, 0, 0},        {16074, "UNSEEN Z NEG", 90, 0, 0},
    {16075, "UNSEEN Z POS", -90, 0, 0},        {16215, "VIEW UPPER UNSEEN", 0, 0, 0},
    {16216, "ORIENTATION UPPER UNSEEN", 0, 0, 0}, {16244, "AROUND UPPER UNSEEN", 0, 0, 0},
};

int DeleteUnseen(int id) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  const Unseen* u = nullptr;
  for (const Unseen& k : kUnseen)
    if (k.id == id) u = &k;
  if (!u) return COMMON_END;
  const float s = OrientationSign(o);
  SetWaitMouseCursorC();
  switch (id) {
    case 16069:
      OptimizeVerticalUpper(o, s);
      break;
    case 16077:
    case 16078:
      InitProgressBar("...");
      SetValueProgressBar(0);
      OptimizeVerticalUpper360(o, s, id == 16078 ? 1 : 0);
      EndProgressBar();
      break;
    case 16215:
      OptimizeVerticalUpperView(o, s, Scene.Target - Scene.Camera);
      break;
    case 16216:
      OptimizeVerticalUpperOrientation(o, s);
      break;
    case 16244:
      OptimizeVerticalUpperAround(o, s);
      break;
    default:
      OptimizeUnseenProj(o, u->a, u->b, u->c, s);
      break;
  }
  return CommandTooltip(u->tooltip);
}

// ---- Inside Faces ----

struct Inside {
  int id;
  bool (*op)(float, int);
  int mode;
};
const Inside kInside[] = {
    {15683, BasicScaleInsideObjects, 0},
    {16081, BasicScaleInsideObjects, 1},
    {16431, BasicScaleInsideObjects, 2},
    {16445, BasicScaleInsideObjects, 3},
    {16377, BasicScaleInsideObjectsVertical, 0},
    {16378, BasicScaleInsideObjectsVertical, 1},
    {15720, BasicScaleInsideObjectsRandom, 0},
    {16082, BasicScaleInsideObjectsRandom, 1},
    {16432, BasicScaleInsideObjectsRandom, 2},
    {16444, BasicScaleInsideObjectsRandom, 3},
    {16379, BasicScaleInsideObjectsRandomVertical, 0},
    {16380, BasicScaleInsideObjectsRandomVertical, 1},
};

int ScaleInside(int id) {
  for (const Inside& k : kInside) {
    if (k.id != id) continue;
    if (!ChoiceDialog("Choose Scale !", ScaleC)) return COMMON_END;
    SetWaitMouseCursorC();
    k.op(choice_value, k.mode);
    CommandTooltip("SCALE INSIDE");
  }
  return COMMON_END;
}

int RotationInside(int) {
  if (Shift()) {
    SetWaitMouseCursorC();
    BasicRotationInsideObjectsRandom(0, 1);
  } else {
    if (!ChoiceDialog("Choose Rotation !", ScaleC)) return COMMON_END;
    SetWaitMouseCursorC();
    BasicRotationInsideObjectsRandom(choice_value, 0);
  }
  return CommandTooltip("ROTATION INSIDE");
}

int RotationRandom(int) {
  if (!TOGGLE_SELECTION) return NothingToDo();
  if (!ChoiceDialog("Choose Rotation !", ScaleC)) return COMMON_END;
  const float v = choice_value;
  SetWaitMouseCursorC();
  for (int i = 0; i < ActiveSize(); ++i) {
    if (!WorldObjectSelected[i] || !ActiveAt(i)) continue;
    const int r = rand() % 1000;
    ActiveAt(i)->Rot.y += 0.5f * v * (1.0f + r * 0.001f);
  }
  return CommandTooltip("ROTATION RANDOM");
}

int HorizontalInside(int) {
  if (TOGGLE_SELECTION == 1) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  SetWaitMouseCursorC();
  HorizontalInsideGroups(o, Shift() ? 1 : 0);
  return COMMON_END;
}

// ---- Redu Zarir ----

// The patches of the current scan fitted onto each other by their colour edges.
int Fitness(int) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  SetWaitMouseCursorC();
  RepositionneQIB(o);
  return COMMON_END;
}

// The selected world scans fitted as a chain: 16294 the damped cycle with its
// trimming and welding, 16293 and 16481 the translation chains (by overlap or
// colour) under the progress window.
int PointCloudFit(int id) {
  if (TOGGLE_ADDED || !TOGGLE_SELECTION) return NothingToDo();
  SetWaitMouseCursorC();
  if (id == 16294) {
    ApplyFitPointCloud();
    return COMMON_END;
  }
  InitProgressBar("FIT...");
  SetValueProgressBar(0);
  if (id == 16293)
    ApplyFitPointCloudTranslate();
  else
    ApplyFitPointCloudTranslateColor();
  EndProgressBar();
  return COMMON_END;
}

int ExtractImpostors(int) {
  ExtractImageImpostors();
  return COMMON_END;
}

}  // namespace

void RegisterSortingCommands() {
  AddCommands(16245, 16247, SortFaces);
  for (const Unseen& u : kUnseen) AddCommand(u.id, DeleteUnseen);
  for (const Inside& k : kInside) AddCommand(k.id, ScaleInside);
  AddCommand(15837, RotationInside);
  AddCommand(15838, RotationRandom);
  AddCommand(16424, HorizontalInside);
  AddCommand(15851, Fitness);
  AddCommand(15860, ExtractImpostors);
  for (int id : {16293, 16294, 16481}) AddCommand(id, PointCloudFit);
}
