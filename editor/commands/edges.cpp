// The edge and border commands.
#include <stdio.h>  // Required for: snprintf()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/state/editlog.h"   // Required for: ADDSCRIPT()
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "foundation/vector.h"      // Required for: SMALLF, SMALLF2, SMALLF3
#include "mesh/object/object3d.h"
#include "modelling/borders/fitting.h"      // Required for: BorderFit(), minDistanceVerticesFaces()
#include "modelling/borders/flatten.h"      // Required for: FlattenEdges()...
#include "modelling/borders/tileborders.h"  // Required for: FlattenEdgesRaccordable(), BordersDetect()
#include "modelling/decimate/decimate.h"    // Required for: ReduceSimplyfierAgressiveSelect()
#include "modelling/deform/fitting.h"       // Required for: StretchUp(), StretchDown()
#include "modelling/objecttags.h"           // Required for: resetobjecttags()
#include "modelling/raster/heights.h"       // Required for: MergeBordersFromObject()
#include "modelling/weld/artefacts.h"       // Required for: DeleteDoubleEdgesVoid()
#include "modelling/weld/weld.h"            // Required for: ConvertLinear(), ConvertLinearSel()
#include "platform/duzod/bridge.h"  // Required for: SetWaitMouseCursorC(), BridgeInitProgressBarC()...
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kLeftShift = 329, kLeftCommand = 338;

bool Held(int key) { return TabKeys[key] == 1; }
int Shift() { return Held(kLeftShift) ? 1 : 0; }
bool Added() { return TOGGLE_ADDED != 0; }

// The orientation sign: -1 for a world object of a non-zero attribute value.
int Sign(const CObject3D* o) { return !Added() && o->Status != 0 ? -1 : 1; }

// ---- Levels of detail ----

// The level of detail of o made anew at p % of its faces.
void DepthDetail(CObject3D* o, int p) {
  DeleteObject(o->child);
  o->child = nullptr;
  if (o->Impostor >= 0) return;
  CObject3D* l = ReduceSimplyfierAgressiveSelect(o, p, Scene.FacesMode != 0);
  CObject3D* w = l ? ConvertLinear(l, SMALLF, SMALLF3) : nullptr;
  o->child = w ? ConvertLinear(w, SMALLF, SMALLF3) : nullptr;
  DeleteObject(l);
  DeleteObject(w);
}

// The level of detail of o (or o itself without one) halved; a decimation that
// gives nothing leaves the old one.
void HalveDetail(CObject3D* o) {
  if (o->Impostor >= 0) return;
  CObject3D* source = o->child ? o->child : o;
  CObject3D* l = ReduceSimplyfierAgressiveSelect(source, 50, Scene.FacesMode != 0);
  CObject3D* w = l ? ConvertLinear(l, SMALLF, SMALLF2) : nullptr;
  CObject3D* made = w ? ConvertLinear(w, SMALLF, SMALLF2) : nullptr;
  DeleteObject(l);
  DeleteObject(w);
  if (!made) return;
  DeleteObject(o->child);
  o->child = made;
}

struct Depth {
  int id, percent;
  const char* tooltip;
};
const Depth kDepths[] = {{16089, 50, "CREATE LOD HALF"},
                         {16406, 35, "CREATE LOD THIRD"},
                         {16090, 20, "CREATE LOD FOURTH"},
                         {16091, 10, "CREATE LOD SIXTH"},
                         {16092, 0, "CREATE REDUCE HALF"}};

int LevelOfDetail(int id) {
  if (!Added()) return NothingToDo();
  const Depth* d = nullptr;
  for (const Depth& k : kDepths)
    if (k.id == id) d = &k;
  auto make = [d](CObject3D* o) {
    if (o->nKeys > 0) return;
    if (d->percent)
      DepthDetail(o, d->percent);
    else
      HalveDetail(o);
    o->Modified = 1;
  };
  if (TOGGLE_SELECTION) {
    const int count = ActiveSize();
    BridgeInitProgressBarC();
    BridgeSetProgressBarC("LOD...", 0);
    for (int i = 0; i < count; ++i) {
      if (!WorldObjectSelected[i] || !ActiveAt(i)) continue;
      BridgeSetProgressBarC("LOD...", (float)i / count);
      make(ActiveAt(i));
    }
    BridgeCloseProgressBarC();
  } else if (CObject3D* o = CurrentObject()) {
    make(o);
  }
  return CommandTooltip(d->tooltip);
}

// ---- Borders ----

struct Border {
  int id;
  const char* tooltip;
  bool wait, selects;  // the wait cursor; the border left as the vertex tags
  void (*run)(CObject3D*);
  const char* line;  // the edit-log line that does the same, null when none
};
const Border kBorders[] = {
    {15843, "APPLY FLATTEN", true, true, [](CObject3D* o) { FlattenEdges(o, Shift()); }},
    {16485, "APPLY FLATTEN HALF", true, true, [](CObject3D* o) { FlattenEdgesT(o, 1.0f, Shift(), 0.5f); }},
    {16486, "APPLY FLATTEN QUART", true, true, [](CObject3D* o) { FlattenEdgesT(o, 1.0f, Shift(), 0.25f); }},
    {16009, "APPLY FLATTEN", true, true, [](CObject3D* o) { FlattenEdgesAverage(o, Shift(), 0); }},
    {15844, "APPLY FLATTEN ORIENTATION", true, true, [](CObject3D* o) { FlattenEdgesPob(o, Shift()); }},
    {16016, "ON EDGES RACCORDABLE", true, false,
     [](CObject3D* o) { FlattenEdgesRaccordable(o, Sign(o) == 1 ? 1 : 0, Shift()); }},
    {16064, "BORDER FIT", false, false, BorderFit, "BORDER FIT"},
    {16327, "BORDER FIT", false, false, [](CObject3D* o) { MergeBordersFromObject(o, (float)Sign(o)); },
     "BORDER SMOOTH"},
    {16328, "BORDER FIT", false, true, [](CObject3D* o) { BordersDetect(o, (float)Sign(o), 0); }},
    {16329, "BORDER FIT", false, true, [](CObject3D* o) { BordersDetect(o, (float)Sign(o), 1); }, "BORDERING"},
    {16041, "DELETE DOUBLE EDGES", false, false, DeleteDoubleEdgesVoid},
    {16042, "DELETE DOUBLE EDGES FULL", false, false,
     [](CObject3D* o) {
       for (int before = o->nFaces + 1; o->nFaces != before;) {
         before = o->nFaces;
         DeleteDoubleEdgesVoid(o);
       }
     }},
};

int BorderCommand(int id) {
  if (TOGGLE_SELECTION) return NothingToDo();
  for (const Border& b : kBorders) {
    if (b.id != id) continue;
    if (b.wait) SetWaitMouseCursorC();
    CObject3D* o = CurrentObject();
    if (!o) return COMMON_END;
    CommandTooltip(b.tooltip);
    b.run(o);
    if (b.selects) SelectionFromOperation(o);
    o->Modified = 1;
    if (b.line) ADDSCRIPT(b.line);
  }
  return COMMON_END;
}

// ---- Linearize, stretch ----

// The welded form of slot i takes its place with its tags reset; a weld that
// gives nothing leaves the object.
void Welded(int i, CObject3D* made) {
  CObject3D* o = ActiveAt(i);
  if (!o || !made || made == o) return;
  resetobjecttags(made);
  ActiveTable().replace(i, made);
}

// The line carries the two tolerances the weld takes, exactly.
void LinearizeLine(float t1, float t2) {
  char line[64];
  snprintf(line, sizeof line, "LINEARIZE %.9g %.9g", (double)t1, (double)t2);
  ADDSCRIPT(line);
}

int Linearize(int id) {
  const float t = (id == 16298 ? 2 : 1) * SMALLF3;
  float t2 = 4 * t;
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) {
    LinearizeLine(SMALLF, t2);
    CommandTooltip("LINEAR");
    for (int i = 0; i < ActiveSize(); ++i)
      if (WorldObjectSelected[i] && ActiveAt(i) && ActiveAt(i)->nKeys <= 0)
        Welded(i, ConvertLinear(ActiveAt(i), SMALLF, t2));
  } else if (CObject3D* o = CurrentObject(); o && o->nKeys <= 0) {
    CommandTooltip("LINEAR APPROX");
    if (Scene.FacesMode) {
      LinearizeLine(SMALLF, t2);
      Welded(Scene.Focus, ConvertLinearSel(o, SMALLF, t2));
    } else {
      if (Held(kLeftCommand)) t2 = 40 * t;
      const float t1 = Held(kLeftShift) ? 0.99f * minDistanceVerticesFaces(o) : SMALLF;
      LinearizeLine(t1, t2);
      Welded(Scene.Focus, ConvertLinear(o, t1, t2));
    }
  } else {
    LinearizeLine(SMALLF, t2);
  }
  SetArrowMouseCursorC();
  return COMMON_END;
}

int Stretch(int id) {
  SetWaitMouseCursorC();
  if (!Scene.VertexTagsMode) return InformationMessage("You must select a volum of vertices");
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  CommandTooltip("APPLY STRETCH");
  SelectionToOperation(o);
  if (id == 16010)
    StretchUp(o);
  else
    StretchDown(o);
  SelectionFromOperation(o);
  o->Modified = 1;
  return COMMON_END;
}

}  // namespace

void RegisterEdgeCommands() {
  for (const Depth& d : kDepths) AddCommand(d.id, LevelOfDetail);
  for (const Border& b : kBorders) AddCommand(b.id, BorderCommand);
  AddCommands(16297, 16298, Linearize);
  AddCommands(16010, 16011, Stretch);
}
