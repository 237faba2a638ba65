// The cleaning and world-object commands: the degenerated-face elimination and
// the object epuration, reflection resets, the scene recentring, the edit names
// on the clipboard, the navigation meshes and the dialogs of the menu.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcpy(), strnlen()

#include <string>

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/dialogs/bridges.h"         // Required for: endappreflect, DialogWaitPass()
#include "editor/dialogs/commandbridges.h"  // Required for: SetNamesC(), ReflectC(), WarpC() ...
#include "editor/dialogs/texparams.h"       // Required for: WATER
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/state/extra_files.h"       // Required for: SELECTBYNAME_search_name
#include "editor/text/edittextfns.h"        // Required for: SetClip()
#include "editor/textcommands/lines.h"      // Required for: ReplaceActive()
#include "mesh/object/object3d.h"
#include "modelling/scene/automapping.h"  // Required for: WorldMapper()
#include "modelling/scene/overlaps.h"     // Required for: EraseBuggyFaces()
#include "modelling/weld/buggyfaces.h"    // Required for: DEGEN()
#include "physics/navmesh.h"              // Required for: CreateNavMeshPOB()
#include "platform/duzod/bridge.h"        // Required for: SetWaitMouseCursorC()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/oef.h"        // Required for: OEF_Function()

namespace {

int WorldCount() { return TableSize(Scene.nbWorld); }
int AddedCount() { return TableSize(Scene.nbAdded); }

void MarkAllChanged() {
  for (int i = 0; i < WorldCount(); ++i)
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  for (int i = 0; i < AddedCount(); ++i)
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
}

// ---- Degenerated faces and epuration ----

// The object of slot i of the active table rebuilt without its degenerate
// faces; an object the rebuild refuses stays as it is.
void EliminateDegenerate(int i) {
  CObject3D* o = ActiveAt(i);
  if (!o) return;
  char name[OBJECT_NAME_SIZE];
  memcpy(name, o->Name, OBJECT_NAME_SIZE);
  CObject3D* e = DEGEN(o);
  if (!e) return;
  memcpy(e->Name, name, OBJECT_NAME_SIZE);
  CopyObjectValues(e, o);
  ReplaceActive(&Scene, i, e);
}

int Degenerate(int) {
  const bool several = WorldCount() > 0 && TOGGLE_SELECTION;
  SetWaitMouseCursorC();
  ADDSCRIPT("DEGEN");
  CommandTooltip("D.E.F.");
  if (several) {
    if (TOGGLE_ADDED) return NothingToDo();
    for (int i = 0; i < WorldCount(); ++i)
      if (WorldObjectSelected[i]) EliminateDegenerate(i);
    return COMMON_END;
  }
  EliminateDegenerate(Scene.Focus);
  return COMMON_END;
}

int Epuration(int id) {
  const int factor = id == 304 ? 7 : id == 315 ? 15 : 50;
  if (ActiveSize() == 0) return NothingToDo();
  SetWaitMouseCursorC();
  ADDSCRIPT("OEF", factor);
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < ActiveSize(); ++i)
      if (WorldObjectSelected[i] && ActiveAt(i)) ReplaceActive(&Scene, i, OEF_Function(ActiveAt(i), (float)factor));
    return COMMON_END;
  }
  if (CObject3D* o = CurrentObject()) {
    CommandTooltip("O.E.F.");
    ReplaceActive(&Scene, Scene.Focus, OEF_Function(o, (float)factor));
  }
  return COMMON_END;
}

int BuggyFaces(int) {
  SetWaitMouseCursorC();
  CommandTooltip("BUGGY FACES DEGEN");
  EraseBuggyFaces();
  return COMMON_END;
}

// ---- Names ----

int EditNames(int) {
  std::string text;
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < ActiveSize(); ++i)
      if (WorldObjectSelected[i] && ActiveAt(i)) {
        text += '\n';
        text.append(ActiveAt(i)->Name, strnlen(ActiveAt(i)->Name, OBJECT_NAME_SIZE));
      }
  } else if (CurrentObject() && ActiveAt(Scene.FocusOld)) {
    text.assign(CurrentObject()->Name, strnlen(CurrentObject()->Name, OBJECT_NAME_SIZE));
  }
  SetClip(text.c_str(), (int)text.size());
  return COMMON_END;
}

int SetNames(int) {
  if (WorldCount() == 0 || TOGGLE_ADDED) return NothingToDo();
  snprintf(SELECTBYNAME_search_name, sizeof SELECTBYNAME_search_name, "%s", "GLAK");
  SetNamesC();
  return COMMON_END;
}

// ---- Textures, mapping and reflections ----

CObject3D* CurrentWorld() {
  const int i = Scene.Focus;
  return i >= 0 && i < WorldCount() ? Scene.World[i] : nullptr;
}

int SetTexture(int) {
  if (TOGGLE_ADDED || !CurrentWorld()) return NothingToDo();
  WholeSceneTexture();
  return COMMON_END;
}

int AutomaticMapper(int) {
  if (WorldCount() == 0) return NothingToDo();
  WorldMapper(0.5f);
  return CommandTooltip("WORLD MAPPER");
}

int PlaneReflection(int) {
  if (WorldCount() == 0) return NothingToDo();
  if (!CurrentWorld()) return COMMON_END;
  WATER = 1;
  endappreflect = 0;
  const int calls = DialogCallCount();
  ReflectC();
  const DialogCall* call = DialogCallCount() > calls ? DialogCallAt(DialogCallsKept() - 1) : nullptr;
  if (call && call->shown)
    while (!endappreflect && DialogWaitPass()) {
    }
  // A dialog that can no longer answer counts as dismissed.
  if (!endappreflect) endappreflect = 1;
  WATER = 0;
  return COMMON_END;
}

void ClearReflection(CObject3D* o, bool planes) {
  if (!o) return;
  if (planes) o->nPlanes = 0;
  for (int f = 0; o->Faces && f < o->nFaces; ++f) o->Faces[f].ref = 0;
}

int ResetReflectionPlanes(int) {
  if (TOGGLE_SELECTION) {
    if (TOGGLE_ADDED) return NothingToDo();
    for (int i = 0; i < WorldCount(); ++i)
      if (WorldObjectSelected[i]) ClearReflection(Scene.World[i], true);
  } else {
    CObject3D* o = CurrentWorld();
    if (!o) return NothingToDo();
    ClearReflection(o, true);
  }
  MarkAllChanged();
  return COMMON_END;
}

int ResetReflectionFaces(int) {
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < ActiveSize(); ++i)
      if (WorldObjectSelected[i]) ClearReflection(ActiveAt(i), false);
  } else {
    CObject3D* o = CurrentObject();
    if (!o) return NothingToDo();
    ClearReflection(o, false);
  }
  MarkAllChanged();
  return COMMON_END;
}

// ---- Scene and dialogs ----

int RecenterScene(int) {
  const int world = WorldCount(), added = AddedCount();
  if (world + added == 0) return COMMON_END;
  CommandTooltip("RECENTER");
  CVector sum{0, 0, 0};
  for (int i = 0; i < world; ++i)
    if (Scene.World[i]) sum += Scene.World[i]->Coo;
  for (int i = 0; i < added; ++i)
    if (Scene.Added[i]) sum += Scene.Added[i]->Coo;
  const CVector c = sum / (float)(world + added);
  for (int i = 0; i < world; ++i)
    if (Scene.World[i]) Scene.World[i]->Coo -= c;
  for (int i = 0; i < added; ++i)
    if (Scene.Added[i]) Scene.Added[i]->Coo -= c;
  return COMMON_END;
}

int TextureTransparency(int) {
  TextureREFC();
  return COMMON_END;
}

int EquationSurfaces(int) {
  EquationC();
  return COMMON_END;
}

int WarpWithShaper(int) {
  if (TOGGLE_ADDED || !CurrentWorld()) return NothingToDo();
  WarpC();
  return COMMON_END;
}

int Cutting(int) {
  if (TOGGLE_ADDED || TOGGLE_SELECTION) return NothingToDo();
  Cutting3X3C();
  return COMMON_END;
}

int NavigationMesh(int id) {
  const int variant = id - 15819;
  if (Scene.VertexTagsMode) return NothingToDo();
  if (Scene.FacesMode || !TOGGLE_SELECTION) {
    CObject3D* o = CurrentObject();
    if (o && o->Impostor < 0) CreateNavMeshPOB(Scene.Focus, o, variant, TOGGLE_ADDED);
    return COMMON_END;
  }
  // The table grows behind the objects it was given: only the objects there
  // before the command are read.
  const int count = ActiveSize();
  for (int i = 0; i < count; ++i)
    if (WorldObjectSelected[i] && ActiveAt(i) && ActiveAt(i)->Impostor < 0)
      CreateNavMeshPOB(i, ActiveAt(i), variant, TOGGLE_ADDED);
  return COMMON_END;
}

}  // namespace

void RegisterCleaningCommands() {
  AddCommand(302, Degenerate);
  AddCommand(304, Epuration);
  AddCommands(315, 316, Epuration);
  AddCommand(57105, BuggyFaces);
  AddCommand(15003, EditNames);
  AddCommand(301, SetNames);
  AddCommand(441, SetTexture);
  AddCommand(40088, AutomaticMapper);
  AddCommand(543, PlaneReflection);
  AddCommand(40166, ResetReflectionPlanes);
  AddCommand(40156, ResetReflectionFaces);
  AddCommand(46012, TextureTransparency);
  AddCommand(57140, RecenterScene);
  AddCommand(700, EquationSurfaces);
  AddCommand(57132, WarpWithShaper);
  AddCommand(15400, Cutting);
  AddCommands(15819, 15821, NavigationMesh);
}
