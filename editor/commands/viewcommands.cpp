// The view and snapshot commands: the height and impostor filters, the camera
// fits, solid or wireframe drawing, the detail overlay, the framing of the next
// object snapshot and the topology repairs done before a shot.
#include "editor/commands/commands.h"
#include "editor/state/extra_files.h"     // Required for: TAG_DONTDRAW, TAG_DONTDRAW_Y, TAG_DONTDRAW_TYP, SHOW_DETAILS
#include "editor/state/extra_viewport.h"  // Required for: TAG_DONTDRAWIMP
#include "editor/state/queues.h"          // Required for: TAG_SNAPSHOT_OBJECT
#include "foundation/globals.h"           // Required for: Target, TAG_VIEW_WIREFRAME
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

// The object at the current index of the active table, null when none.
CObject3D* Current() {
  const int k = Scene.Focus;
  if (TOGGLE_ADDED) return k >= 0 && k < Count(Scene.nbAdded) ? Scene.Added[k] : nullptr;
  return k >= 0 && k < Count(Scene.nbWorld) ? Scene.World[k] : nullptr;
}

void MarkAll() {
  for (int i = 0; i < Count(Scene.nbWorld); i++)
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  for (int i = 0; i < Count(Scene.nbAdded); i++)
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
}

// 569 hides what lies below the current object, 570 what lies above it.
int HeightFilter(int id) {
  if (!Current()) return NothingToDo();
  Scene.Boxes(-1);
  const CObject3D* o = Current();
  const int k = Scene.Focus;
  TAG_DONTDRAW = id == 569 ? ~k : k + 1;
  TAG_DONTDRAW_Y = id == 569 ? o->Bounds[2] : o->Bounds[3];
  TAG_DONTDRAW_TYP = TOGGLE_ADDED;
  return COMMON_END;
}

int DrawAll(int) {
  TAG_DONTDRAW = 0;
  TAG_DONTDRAWIMP = 0;
  return COMMON_END;
}

int HideImpostors(int) {
  TAG_DONTDRAWIMP = 1;
  return COMMON_END;
}

int FitObject(int) {
  CObject3D* o = Current();
  if (!o) return NothingToDo();
  Scene.CamZoom = o->CalculateRadius();
  return COMMON_END;
}

void Grow(CVector& lo, CVector& hi, const CVector& p) {
  if (p.x > hi.x) hi.x = p.x;
  if (p.y > hi.y) hi.y = p.y;
  if (p.z > hi.z) hi.z = p.z;
  if (p.x < lo.x) lo.x = p.x;
  if (p.y < lo.y) lo.y = p.y;
  if (p.z < lo.z) lo.z = p.z;
}

// Each object adds its centre and the six points one radius away along the axes.
void GrowByObject(CVector& lo, CVector& hi, CObject3D* o) {
  const float r = o->CalculateRadius();
  o->Radius = r;
  const CVector p = o->Coo;
  const CVector points[7] = {p,
                             p + CVector{r, 0, 0},
                             p - CVector{r, 0, 0},
                             p + CVector{0, r, 0},
                             p - CVector{0, r, 0},
                             p + CVector{0, 0, r},
                             p - CVector{0, 0, r}};
  for (const CVector& q : points) Grow(lo, hi, q);
}

int FitScene(int) {
  const int nw = Count(Scene.nbWorld), na = Count(Scene.nbAdded);
  if (nw == 0 && na == 0) return NothingToDo();
  CVector lo{1e7f, 1e7f, 1e7f}, hi{-1e7f, -1e7f, -1e7f};
  for (int i = 0; i < nw; i++)
    if (Scene.World[i]) GrowByObject(lo, hi, Scene.World[i]);
  for (int i = 0; i < na; i++)
    if (Scene.Added[i]) GrowByObject(lo, hi, Scene.Added[i]);
  const float far = (hi - Target).Norme(), near = (lo - Target).Norme();
  Scene.CamZoom = far < near ? far : near;
  return COMMON_END;
}

int Solid(int) {
  TAG_VIEW_WIREFRAME = 0;
  MarkAll();
  return COMMON_END;
}

int Wireframe(int) {
  TAG_VIEW_WIREFRAME = 1;
  MarkAll();
  return COMMON_END;
}

int Details(int) {
  if (Scene.SuperRendu) SHOW_DETAILS = (SHOW_DETAILS & 1) == 0 ? 1 : 0;
  return COMMON_END;
}

int SnapshotFraming(int id) {
  switch (id) {
    case 16033: TAG_SNAPSHOT_OBJECT = 1; break;
    case 16034: TAG_SNAPSHOT_OBJECT = 3; break;
    case 16079: TAG_SNAPSHOT_OBJECT = 11; break;
    case 16080: TAG_SNAPSHOT_OBJECT = 33; break;
    default: break;
  }
  return COMMON_END;
}

// Closing the hole at the selected vertices (16039) and removing degenerate
// faces (16043) need the mesh repairs, not available yet: with a current
// object they refuse.
int TopologyRepair(int) {
  if (TOGGLE_SELECTION == 1) return NothingToDo();
  if (!Current()) return COMMON_END;
  return NothingToDo();
}

}  // namespace

void RegisterViewCommands() {
  AddCommand(569, HeightFilter);
  AddCommand(570, HeightFilter);
  AddCommand(571, DrawAll);
  AddCommand(15002, HideImpostors);
  AddCommand(587, FitObject);
  AddCommand(615, FitScene);
  AddCommand(603, Solid);
  AddCommand(604, Wireframe);
  AddCommand(57017, Details);
  for (int id : {16033, 16034, 16079, 16080}) AddCommand(id, SnapshotFraming);
  AddCommand(16039, TopologyRepair);
  AddCommand(16043, TopologyRepair);
}
