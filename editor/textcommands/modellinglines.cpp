// Single-object modelling lines: smoothed normals, thickness completion,
// re-triangulation, plane orientation and fits, unseen faces, local cuts,
// border fits and smoothing, replicas in the tagged groups and warps along the
// shaping path, each on the selected object (and the previous one) as the
// operations of the modelling libraries run them.
#include "editor/dialogs/shaped.h"       // Required for: WarpAlongPath()
#include "editor/state/banks.h"          // Required for: ReplicateAdded
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "modelling/borders/fitting.h"      // Required for: BorderFit()
#include "modelling/deform/planefit.h"      // Required for: OrientationPlane()
#include "modelling/groups/replicas.h"      // Required for: ReplaceLeavesByReplicate()
#include "modelling/pointcloud/objectfits.h"  // Required for: ICP_FIT()
#include "modelling/raster/heights.h"       // Required for: MergeBordersFromObject()
#include "modelling/raster/hidden.h"        // Required for: OptimizeVerticalUpperView2()
#include "modelling/scene/cluster.h"        // Required for: Delaunay()
#include "modelling/scene/cutlocal.h"       // Required for: CutLocal()
#include "modelling/scene/planefit.h"       // Required for: OrientationPlaneGrid()
#include "modelling/thickness/scanned.h"    // Required for: CompleteThickness()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

// The selected object outside multiple selection.
CObject3D* Single(QEL* scene) { return TOGGLE_SELECTION != 1 ? SelectedObject(scene) : nullptr; }

// 1 for added objects and empty world objects, -1 for the others, whose faces
// point outward.
float KindSign(const CObject3D* o) { return !TOGGLE_ADDED && o->Status != 0 ? -1.0f : 1.0f; }

int SmoothNormals(const LineWords&, QEL* scene) {
  ForEachTarget(scene, [](CObject3D* o, int) {
    o->CalculateNormals2(-1);
    o->Modified = 1;
  });
  return 1;
}

int Complete(const LineWords& w, QEL* scene) {
  const int axis = w.Is(1, "X") ? 0 : w.Is(1, "Y") ? 1 : w.Is(1, "Z") ? 2 : -1;
  CObject3D* o = Single(scene);
  if (o && axis >= 0) CompleteThickness(o, axis);
  return 1;
}

// One operation on the selected object, outside multiple selection.
template <void (*op)(CObject3D*)>
int OnSingle(const LineWords&, QEL* scene) {
  if (CObject3D* o = Single(scene)) op(o);
  return 1;
}

void Plane(CObject3D* o) { OrientationPlane(o); }
// The single view along the editor's line of sight.
void Unseen(CObject3D* o) { OptimizeVerticalUpperView2(o, KindSign(o), Scene.Target - Scene.Camera); }
void BorderSmooth(CObject3D* o) { MergeBordersFromObject(o, KindSign(o)); }
// A fitted square appended to the editor's world table.
void PlaneApprox(CObject3D* o) { OrientationPlaneGrid(o); }

// CUT LOCAL [TWICE]: the selected object trimmed where it passes through the
// previous one (and that one by it); the editor's own scene only.
int Cut(const LineWords& w, QEL* scene) {
  if (scene == &Scene && Single(scene)) CutLocal(scene->FocusOld, w.Is(2, "TWICE") ? 1 : 0);
  return 1;
}

// FIT AFFINE: the current object fitted onto the previous one of the active
// table; nothing in multiple selection or without both.
int FitAffine(const LineWords&, QEL* scene) {
  CObject3D* a = Single(scene);
  CObject3D* b = a ? ActiveObject(scene, scene->FocusOld) : nullptr;
  if (a && b) ICP_FIT(a, b);
  return 1;
}

int InsideReplicate(const LineWords& w, QEL* scene) {
  CObject3D* o = Single(scene);
  if (o && ReplicateAdded) ReplaceLeavesByReplicate(o, ReplicateAdded, w.Is(2, "ORIENTED") ? 0 : 1);
  return 1;
}

int Border(const LineWords& w, QEL* scene) {
  CObject3D* o = Single(scene);
  if (!o) return 1;
  if (w.Is(1, "FIT"))
    BorderFit(o);
  else
    BorderSmooth(o);
  return 1;
}

// Only the first character of word 1 names the axis: the current world object
// warped along the editor's shaping path; the line goes on.
int Warp(const LineWords& w, QEL* scene) {
  WarpAlongPath(scene, w[1][0]);
  return LINE_GOES_ON;
}

bool PlaneWord(const LineWords& w, const QEL*) { return w.Is(1, "PLANE"); }
bool UnseenWord(const LineWords& w, const QEL*) { return w.Is(1, "UNSEEN"); }
bool Local(const LineWords& w, const QEL*) { return w.Is(1, "LOCAL"); }
bool Affine(const LineWords& w, const QEL*) { return w.Is(1, "AFFINE"); }
bool Approx(const LineWords& w, const QEL*) { return w.Is(1, "APPROX"); }
bool BorderWord(const LineWords& w, const QEL*) { return w.Is(1, "FIT") || w.Is(1, "SMOOTH"); }
bool ReplicateWord(const LineWords& w, const QEL*) { return w.Is(1, "REPLICATE"); }

}  // namespace

const CommandRow kModellingRows[] = {
    {"COMPLETE", nullptr, Complete},
    {"TOPOLOGIZE", nullptr, OnSingle<Delaunay>},
    {"SMOOTHNORMALS", nullptr, SmoothNormals},
    {"ORIENTATION", PlaneWord, OnSingle<Plane>},
    {"QUICK", UnseenWord, OnSingle<Unseen>},
    {"CUT", Local, Cut},
    {"FIT", Affine, FitAffine},
    {"PLANE", Approx, OnSingle<PlaneApprox>},
    {"BORDER", BorderWord, Border},
    {"INSIDE", ReplicateWord, InsideReplicate},
    {"WARP", nullptr, Warp},
    {nullptr, nullptr, nullptr},
};
