// The remodelling by Delaunay, reduction and voxel methods.
#include "editor/commands/commands.h"
#include "editor/selection/objecttables.h"  // Required for: DeleteWorldbyNum(), DeleteAddedbyNum()
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "editor/textcommands/lines.h"      // Required for: SelectedObject(), ActiveObject(), ReplaceActive()
#include "mesh/object/object3d.h"
#include "modelling/mapping/negative.h"       // Required for: NegativeMesh()
#include "modelling/scene/normalmaps.h"       // Required for: SetBumpOption()
#include "modelling/scene/regroup.h"          // Required for: RemodelizeTex()
#include "modelling/scene/remodelize.h"
#include "modelling/weld/unused.h"            // Required for: CleanVertices()
#include "platform/duzod/bridge.h"            // Required for: SetWaitMouseCursorC()
#include "platform/duzod/input.h"             // Required for: KEY_LEFT_SHIFT
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

bool ShiftHeld() { return TabKeys[KEY_LEFT_SHIFT] != 0; }

enum Method { DELAUNAY, REDUCE, VOXELS, SURFACE };

// One family of menu entries: its ids in menu order, the level each passes
// (Shift: the reduce table's second row), the mode and the tooltip.
const struct Family {
  Method method;
  int mode;
  int ids[6];
  int levels[6];
  int shifted[6];
  const char* tooltip;
} kFamilies[] = {
    {DELAUNAY, 0, {16300, 16301, 16302, 16303, 16397, 16398}, {10, 20, 30, 50, 60, 80}, {}, "RE-MODELIZE DELAUNAY"},
    {DELAUNAY, 1, {16308, 16309, 16310, 16311, 16403, 16404}, {10, 20, 30, 40, 50, 60}, {}, "RE-MODELIZE DELAUNAY"},
    {DELAUNAY, 2, {16304, 16305, 16306, 16307, 16401, 16402}, {10, 20, 30, 40, 50, 60}, {}, "RE-MODELIZE DELAUNAY"},
    {DELAUNAY, 3, {16312, 16313, 16314, 16315, 16399, 16400}, {10, 20, 30, 40, 50, 60}, {}, "RE-MODELIZE DELAUNAY"},
    {REDUCE, 0, {16452, 16453, 16454, 16455, 16456, 16457}, {5, 15, 35, 55, 75, 95}, {5, 15, 25, 35, 45, 55},
     "RE-MODELIZE REDUCE"},
    {REDUCE, 1, {16458, 16459, 16460, 16461, 16462, 16463}, {5, 15, 35, 55, 75, 95}, {5, 15, 25, 35, 45, 55},
     "RE-MODELIZE REDUCE"},
    {VOXELS, 0, {16235, 16236, 16237, 16238}, {0, 1, 2, 3}, {}, "RE-MODELIZE"},
    {SURFACE, 0, {16287, 16288, 16289, 16290}, {0, 1, 2, 3}, {}, "RE-MODELIZE TEXTURE"},
    {SURFACE, 1, {16316, 16317, 16318, 16319}, {0, 1, 2, 3}, {}, "RE-MODELIZE TEXTURE"},
};

int Count() { return ActiveCount(&Scene); }

// The remodel commands work on the current object of a non-empty table, never
// on a multiple selection.
bool Refused() { return (TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld) <= 0 || TOGGLE_SELECTION; }

// The current object replaced by made; no object made: nothing to do with it.
int Replaced(CObject3D* made, const char* tooltip) {
  if (!made) return NothingToDo();
  ReplaceActive(&Scene, Scene.Focus, made);
  return CommandTooltip(tooltip);
}

int Remodel(int id) {
  const bool shift = ShiftHeld();  // read once, when the body starts
  for (const Family& f : kFamilies)
    for (int k = 0; k < 6; ++k) {
      if (f.ids[k] != id || id == 0) continue;
      if (Refused()) return NothingToDo();
      SetBumpOption(1, shift);
      CObject3D* o = SelectedObject(&Scene);
      if (!o) return COMMON_END;
      SetWaitMouseCursorC();
      const int level = f.method == REDUCE && shift ? f.shifted[k] : f.levels[k];
      CObject3D* made = nullptr;
      switch (f.method) {
        case DELAUNAY: made = ReModelizeObjectTriangulate(o, level, f.mode, 0); break;
        case REDUCE: made = ReModelizeObjectReduce(o, level, f.mode); break;
        case VOXELS: made = ReModelizeObject(o, level); break;
        case SURFACE: made = ReModelizeObjectSurface(o, level, f.mode); break;
      }
      return Replaced(made, f.tooltip);
    }
  return COMMON_END;
}

int FromPrevious(int) {
  if (Refused()) return NothingToDo();
  SetBumpOption(1, ShiftHeld());
  CObject3D* o = SelectedObject(&Scene);
  CObject3D* previous = ActiveObject(&Scene, Scene.FocusOld);
  if (!o || !previous || Scene.Focus == Scene.FocusOld) return COMMON_END;
  SetWaitMouseCursorC();
  return Replaced(ReModelizeObjectPrev(o, previous), "RE-MODELIZE");
}

// The unit and negative remeshings; a remeshing that makes nothing keeps the object.
int Remesh(int id) {
  if (TOGGLE_SELECTION) return COMMON_END;
  CObject3D* o = SelectedObject(&Scene);
  if (!o) return COMMON_END;
  ADDSCRIPT(id == 57286 ? "NORMALIZE" : "NORMALIZE NEGATIVE");
  ReplaceActive(&Scene, Scene.Focus, id == 57286 ? o->Normalize2() : NegativeMesh(o));
  return COMMON_END;
}

int AmongTextures(int) {
  if (!TOGGLE_SELECTION) {
    RemodelizeTex(Scene.Focus, TOGGLE_ADDED);
    return COMMON_END;
  }
  for (int i = 0; i < Count(); ++i)
    if (WorldObjectSelected[i]) RemodelizeTex(i, TOGGLE_ADDED);
  return COMMON_END;
}

int SuppressUnused(int) {
  if (Scene.nbWorld <= 0 && Scene.nbAdded <= 0) return NothingToDo();
  if (TOGGLE_SELECTION)
    return InformationMessage("You can not apply this without overpassing face and vertex limitation.");
  if (CObject3D* o = SelectedObject(&Scene)) CleanVertices(o);
  return COMMON_END;
}

// ---- PACK pre-Processing ------------------------------------------------------

// Every position snapped to the 65536 steps of its box widened by 0.5 % on each
// side; an axis without extent keeps its coordinates.
template <typename Vertex>
void Quantise(Vertex* v, int n) {
  if (!v || n <= 0) return;
  CVector min{1000000, 1000000, 1000000}, max{-1000000, -1000000, -1000000};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) {
      const float p = (&v[i].Stok.x)[a];
      if (p < (&min.x)[a]) (&min.x)[a] = p;
      if (p > (&max.x)[a]) (&max.x)[a] = p;
    }
  for (int a = 0; a < 3; ++a) {
    float& lo = (&min.x)[a];
    float& hi = (&max.x)[a];
    const float extent = hi - lo;
    lo -= 0.005f * extent;
    hi += 0.005f * extent;
    const float range = hi - lo;
    if (!(range > 0)) continue;
    for (int i = 0; i < n; ++i) {
      float& p = (&v[i].Stok.x)[a];
      const int q = (int)((p - lo) * 65535 / range);
      p = lo + range * (float)q * (1.0f / 65535.0f);
    }
  }
}

int Pack(int) {
  SetWaitMouseCursorC();
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS;) {
    if (Scene.World[i] && Scene.World[i]->nFaces == 0)
      DeleteWorldbyNum(i);  // the last object comes into slot i
    else
      ++i;
  }
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS;) {
    if (Scene.Added[i] && Scene.Added[i]->nFaces == 0)
      DeleteAddedbyNum(i);
    else
      ++i;
  }
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i)
    if (CObject3D* o = Scene.World[i]) Quantise(o->Vertices, o->nVertices);
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o) continue;
    const int keys = KeyCount(o);
    if (keys == 0) Quantise(o->Vertices, o->nVertices);
    for (int k = 0; k < keys; ++k) Quantise(o->Keys[k], o->nVertices);
  }
  return COMMON_END;
}

}  // namespace

void RegisterRemodelCommands() {
  for (const Family& f : kFamilies)
    for (int id : f.ids)
      if (id) AddCommand(id, Remodel);
  AddCommand(16490, FromPrevious);
  AddCommand(57286, Remesh);
  AddCommand(16094, Remesh);
  AddCommand(15659, AmongTextures);
  AddCommand(15775, SuppressUnused);
  AddCommand(614, Pack);
}
