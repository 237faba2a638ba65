// The editor's object attribute commands: the interior kind, the physics
// mode, shape and glass of added objects, environment mapping, shadows, full
// normals, the object group, the display subdivision, the smooth flag and the
// flat-drawing line.
#include <string.h>

#include "editor/commands/commands.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/drawflat.h"  // Required for: ToggleDrawFlat()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }
bool Added() { return TOGGLE_ADDED != 0; }
CObject3D* const* Table() { return Added() ? Scene.Added : Scene.World; }
int TableCount() { return Count(Added() ? Scene.nbAdded : Scene.nbWorld); }
bool Inside(int n) { return n >= 0 && n < TableCount() && Table()[n]; }

// Runs `each` on every selected object of the active table (multiple
// selection) or on the current one; each gets the object and its index.
template <class F>
void OnSelection(F each) {
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < TableCount(); ++i)
      if (Table()[i] && WorldObjectSelected[i]) each(Table()[i], i);
    return;
  }
  if (Inside(Scene.Focus)) each(Table()[Scene.Focus], Scene.Focus);
}

void ShowTooltip(const char* text) { CommandTooltip(text); }

bool TagMarker(const CObject3D* o) { return strcmp(o->Name, "TAG") == 0; }

// ---- Interior kind ----

void SetKind(CObject3D* o, int value) {
  const bool inverted = value == 0 ? o->Status != 0 : o->Status == 0;
  if (inverted) {
    o->InverseOrientation();
    o->Modified = 1;
  }
  o->Status = value;
}

int InteriorKind(int id) {
  static const char* const kTexts[3] = {"SET EMPTY", "SET PLAIN", "SET EXTERIOR"};
  const int value = id - 557;
  if (Added()) {
    ShowTooltip(kTexts[value]);
    OnSelection([&](CObject3D* o, int) { o->Status2 = (o->Status2 & 8) | value; });
    return COMMON_END;
  }
  if (!TOGGLE_SELECTION && !Inside(Scene.Focus)) return COMMON_END;
  ShowTooltip(kTexts[value]);
  OnSelection([&](CObject3D* o, int) { SetKind(o, value); });
  return COMMON_END;
}

// ---- Added objects only ----

struct AddedRow {
  int id;
  const char* tooltip;
  bool tagSkip;
  void (*apply)(CObject3D* o, int index);
};

void Dynamic(CObject3D* o, int) { o->Status = 0; }
void Unbreakable(CObject3D* o, int) { o->Status = 1; }
void Fixed(CObject3D* o, int) { o->Status = 2; }
void Glass(CObject3D* o, int) {
  o->Status = 4;
  o->Modified = 1;
  o->Env = 0;
}
void NonGlass(CObject3D* o, int) {
  if (o->Status & 4) o->Status -= 4;
  o->Modified = 1;
}
void EnvOn(CObject3D* o, int) {
  o->Env = 1;
  o->Modified = 1;
}
void EnvOff(CObject3D* o, int) {
  o->Env = 0;
  o->Modified = 1;
}
void ShapeMesh(CObject3D*, int i) { Scene.AddedProps[i] = 5; }
void ShapeBox(CObject3D*, int i) { Scene.AddedProps[i] = 0; }
void ShapeFullMesh(CObject3D*, int i) { Scene.AddedProps[i] = 6; }
void ShapeSphere(CObject3D*, int i) { Scene.AddedProps[i] = 4; }
void CastShadow(CObject3D* o, int) {
  o->Status2 &= 3;
  o->Modified = 1;
}
void NoCastShadow(CObject3D* o, int) {
  o->Status2 = (o->Status2 & 3) | 8;
  o->Modified = 1;
}
void FullNormalsOn(CObject3D* o, int) {
  o->Status2 |= 16;
  o->Modified = 1;
  if (TOGGLE_SELECTION) o->Env = 0;
}
void FullNormalsOff(CObject3D* o, int) {
  if (o->Status2 & 16) o->Status2 -= 16;
  o->Modified = 1;
  if (TOGGLE_SELECTION) o->Env = 0;
}

const AddedRow kAddedRows[] = {
    {46000, "SET EMPTY", true, Dynamic},
    {46001, "SET PLAIN", true, Unbreakable},
    {46002, "SET EXTERIOR", true, Fixed},
    {57019, "SET GLASS", true, Glass},
    {57216, "SET NON GLASS", true, NonGlass},
    {46004, "SET TO ENV MAPPING", true, EnvOn},
    {46005, "SET TO NON ENV MAPPING", true, EnvOff},
    {46006, "SET TO MESH", true, ShapeMesh},
    {46007, "SET TO BOX", true, ShapeBox},
    {46008, "SET TO FULLMESH", true, ShapeFullMesh},
    {46009, "SET TO SPHERE", true, ShapeSphere},
    {46020, "SET CAST SHADOWS", false, CastShadow},
    {46021, "SET NO CAST SHADOWS", false, NoCastShadow},
    {57218, "SET TO FULL NORMALS", true, FullNormalsOn},
    {57219, "SET OFF FULL NORMALS", true, FullNormalsOff},
};

int AddedOnly(int id) {
  const AddedRow* row = nullptr;
  for (const AddedRow& r : kAddedRows)
    if (r.id == id) row = &r;
  if (!row) return COMMON_END;
  if (Count(Scene.nbAdded) == 0 || !Added()) return NothingToDo();
  ShowTooltip(row->tooltip);
  OnSelection([&](CObject3D* o, int i) {
    if (!(row->tagSkip && TagMarker(o))) row->apply(o, i);
  });
  return COMMON_END;
}

// ---- Group, subdivision, smooth, flat drawing ----

int SetToScene(int) {
  ShowTooltip("SET TO SCENE");
  OnSelection([](CObject3D* o, int) { o->Layer = Scene.CurrentGroup; });
  return COMMON_END;
}

int Nurbs(int id) {
  const int mode = id == 57108 ? 1 : 2;
  if (TOGGLE_SELECTION || Added() || !Inside(Scene.Focus)) return COMMON_END;
  CObject3D* o = Scene.World[Scene.Focus];
  o->Modified = 1;
  o->NurbsLevel = o->NurbsLevel == mode ? 0 : mode;
  return COMMON_END;
}

int Smooth(int id) {
  if (Added()) return COMMON_END;
  const unsigned char flag = id == 665 ? 1 : 0;
  OnSelection([&](CObject3D*, int i) { Scene.WorldAttribute[i] = flag; });
  return COMMON_END;
}

int DrawFlat(int) {
  if (!TOGGLE_SELECTION && !Inside(Scene.Focus)) return COMMON_END;
  ShowTooltip("TOGGLE DRAW FLAT");
  OnSelection([](CObject3D* o, int) { ToggleDrawFlat(o); });
  return COMMON_END;
}

}  // namespace

void RegisterAttributeCommands() {
  AddCommands(557, 559, InteriorKind);
  for (const AddedRow& r : kAddedRows) AddCommand(r.id, AddedOnly);
  AddCommand(57018, SetToScene);
  AddCommands(57108, 57109, Nurbs);
  AddCommands(665, 666, Smooth);
  AddCommand(16299, DrawFlat);
}
