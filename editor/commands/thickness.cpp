// The thickness, ribbons, alteration, warps and metaballs: surfaces given a
// thickness, ribbons along an object's edges, random perturbations through
// the command language, cylindrical bends and metaball marks.
#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/state/editlog.h"        // Required for: ADDSCRIPT()
#include "editor/state/extra_drawing.h"  // Required for: SHAPING
#include "editor/state/extra_undo.h"     // Required for: CALC_METABALLS
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "editor/textcommands/lines.h"   // Required for: ReplaceActive(), AddedRoom()
#include "editor/textcommands/textcommands.h"  // Required for: script_command()
#include "editor/tools/shaping.h"        // Required for: ResetShapping()
#include "mesh/object/object3d.h"
#include "modelling/generate/ribbon.h"      // Required for: MakeRibbon(), MakeRibbonShape()
#include "modelling/groups/replicas.h"      // Required for: ApplyCylindrical()
#include "modelling/objecttags.h"           // Required for: resetobjecttags()
#include "modelling/thickness/scanned.h"    // Required for: MakeThicknessScan(), CompleteThicknessDlg()
#include "modelling/thickness/thickness.h"  // Required for: MakeThickNess(), MakeThickNessRaw()
#include "platform/duzod/bridge.h"          // Required for: SetWaitMouseCursorC()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kLeftShift = 329;

bool Added() { return TOGGLE_ADDED != 0; }
int Shift() { return TabKeys[kLeftShift] == 1 ? 1 : 0; }

// ---- Volum Thickness ----

struct Scan {
  int id;
  int axis;
  int border;  // 2: the border form; -1: the complete thickness
  const char* tooltip;
};
const Scan kScans[] = {
    {16255, 0, 0, "THICKNESS /X"},           {16256, 1, 0, "THICKNESS /Y"},
    {16257, 2, 0, "THICKNESS /Z"},           {16258, 0, 2, "THICKNESS /X"},
    {16259, 1, 2, "THICKNESS /Y"},           {16260, 2, 2, "THICKNESS /Z"},
    {16261, 0, -1, "COMPLETE THICKNESS /X"}, {16262, 1, -1, "COMPLETE THICKNESS /Y"},
    {16263, 2, -1, "COMPLETE THICKNESS /Z"},
};

int ThicknessScan(int id) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  for (const Scan& s : kScans) {
    if (s.id != id) continue;
    SetWaitMouseCursorC();
    if (s.border < 0) {
      // Smoothed while Shift is held; only that form has a line.
      CompleteThicknessDlg(o, s.axis, Shift() == 1);
      static const char* const kLines[3] = {"COMPLETE X", "COMPLETE Y", "COMPLETE Z"};
      if (Shift()) CommandLine(kLines[s.axis]);
    } else
      MakeThicknessScan(o, s.axis, Shift() + s.border);
    CommandTooltip(s.tooltip);
  }
  return COMMON_END;
}

// ---- Object thickness ----

float ThicknessFactor(int id) { return id == 15884 ? 0.5f : id == 15885 ? 0.25f : id == 15886 ? 1.0f : 2.0f; }

int ObjectThickness(int id) {
  if (TOGGLE_SELECTION == 1) NothingToDo();  // and goes on with the current object
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  // The thickening turns and reorders its source: it works on a copy, so that
  // a failure leaves the object as it was.
  CObject3D* work = o->Duplicate2();
  if (!work) return COMMON_END;
  CObject3D* r = Added() ? MakeThickNessRaw(work, ThicknessFactor(id)) : MakeThickNess(work, ThicknessFactor(id));
  DeleteObject(work);
  if (!r) return COMMON_END;
  r->Layer = Scene.CurrentGroup;
  r->Status = 2;
  ReplaceActive(&Scene, Scene.Focus, r);
  return COMMON_END;
}

// ---- Ribbons ----

float RibbonWidth(int id) { return id == 15865 ? 0.25f : id == 15866 ? 0.5f : 1.0f; }

int Ribbon(int id) {
  if (TOGGLE_SELECTION) NothingToDo();  // and goes on with the current object
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  // Always into the added table, which must have room.
  if (!AddedRoom(&Scene)) return COMMON_END;
  CObject3D* r = MakeRibbon(o, RibbonWidth(id));
  if (!r) return COMMON_END;
  r->Layer = Scene.CurrentGroup;
  resetobjecttags(r);
  r->Status = 2;
  r->Modified = 1;
  Scene.Added[Scene.nbAdded++] = r;
  return COMMON_END;
}

int RibbonShape(int) {
  if (TOGGLE_SELECTION == 1) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  int n = 0;
  CVector* points = MakeRibbonShape(o, &n);
  if (points && n > 0) {
    SHAPING.Free();
    for (int i = 0; i < n; ++i) SHAPING.Add(points[i]);
    ResetShapping();
  }
  delete[] points;
  return COMMON_END;
}

// ---- Alteration ----

struct Alteration {
  int id;
  const char* line;
};
const Alteration kAlterations[] = {
    {16270, "ALTER XYZ OBJECT"},   {16271, "ALTER XYZ DIV"},    {16272, "ALTER XYZ MUL"},
    {16273, "ALTER Y OBJECT"},     {16274, "ALTER Y DIV"},      {16275, "ALTER Y MUL"},
    {16276, "ALTER SCALE OBJECT"}, {16277, "ALTER SCALE DIV"},  {16278, "ALTER SCALE MUL"},
    {16279, "ALTER SCALEY OBJECT"}, {16280, "ALTER SCALEY DIV"}, {16281, "ALTER SCALEY MUL"},
};

int Alter(int id) {
  for (const Alteration& a : kAlterations)
    if (a.id == id) {
      ADDSCRIPT(a.line);
      script_command(a.line, &Scene);
    }
  return COMMON_END;
}

// ---- Cylindrical warp ----

int Cylindrical(int id) {
  if (TOGGLE_SELECTION == 1) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  ApplyCylindrical(o, id == 16381 ? 90.0f : id == 16382 ? 180.0f : 360.0f, Shift() ? -1 : 1);
  return COMMON_END;
}

// ---- Metaballs ----

void Mark(int id, CObject3D* o) {
  if (id == 16333) {
    if (o->Status >= 666) o->Status = 2;
  } else {
    o->Status = id == 16331 ? 666 : 667;
  }
}

int Metaballs(int id) {
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < ActiveSize(); ++i)
      if (WorldObjectSelected[i] && ActiveAt(i)) Mark(id, ActiveAt(i));
  } else if (CObject3D* o = CurrentObject()) {
    Mark(id, o);
  }
  CALC_METABALLS = 1;
  return CommandTooltip(id == 16333 ? "CONVERT FROM METABALLS" : "CONVERT TO METABALLS");
}

}  // namespace

void RegisterThicknessCommands() {
  for (const Scan& s : kScans) AddCommand(s.id, ThicknessScan);
  AddCommands(15884, 15887, ObjectThickness);
  AddCommands(15865, 15867, Ribbon);
  AddCommand(15868, RibbonShape);
  for (const Alteration& a : kAlterations) AddCommand(a.id, Alter);
  AddCommands(16381, 16383, Cylindrical);
  AddCommands(16331, 16333, Metaballs);
}
