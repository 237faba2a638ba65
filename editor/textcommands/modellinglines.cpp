// Single-object modelling lines: the target checks of each operation and the
// smoothing of normals; the operations of the later modelling libraries answer
// that they are not available.
#include "editor/state/banks.h"  // Required for: ReplicateAdded
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

// The current object, only outside multiple selection.
CObject3D* Single(QEL* scene) { return TOGGLE_SELECTION == 1 ? nullptr : SelectedObject(scene); }

// The current and the previous object of the active table, outside multiple
// selection.
bool Pair(QEL* scene) {
  return Single(scene) && scene->Focus != scene->FocusOld && ActiveObject(scene, scene->FocusOld);
}

int Complete(const LineWords& w, QEL* scene) {
  if (!(w.Is(1, "X") || w.Is(1, "Y") || w.Is(1, "Z")) || !Single(scene)) return 1;
  return NotAvailable("COMPLETE");
}

// A one-object operation that has not landed: not available when it would run.
int SingleWaiting(const LineWords& w, QEL* scene) { return Single(scene) ? NotAvailable(w[0]) : 1; }

int PairWaiting(const LineWords& w, QEL* scene) { return Pair(scene) ? NotAvailable(w[0]) : 1; }

int SmoothNormals(const LineWords&, QEL* scene) {
  if (TOGGLE_SELECTION == 1) {
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i])
        if (CObject3D* o = ActiveObject(scene, i)) {
          o->CalculateNormals2(-1);
          o->Modified = 1;
        }
  } else if (CObject3D* o = SelectedObject(scene)) {
    o->CalculateNormals2(-1);
  }
  return 1;
}

int Replicate(const LineWords& w, QEL* scene) {
  return Single(scene) && ReplicateAdded ? NotAvailable(w[0]) : 1;
}

// Only the first character of word 1 names the axis; the line goes on.
int Warp(const LineWords& w, QEL*) {
  const char axis = w[1][0];
  if (axis == 'X' || axis == 'Y' || axis == 'Z') return NotAvailable("WARP");
  return LINE_GOES_ON;
}

bool Plane(const LineWords& w, const QEL*) { return w.Is(1, "PLANE"); }
bool Unseen(const LineWords& w, const QEL*) { return w.Is(1, "UNSEEN"); }
bool Local(const LineWords& w, const QEL*) { return w.Is(1, "LOCAL"); }
bool Affine(const LineWords& w, const QEL*) { return w.Is(1, "AFFINE"); }
bool Approx(const LineWords& w, const QEL*) { return w.Is(1, "APPROX"); }
bool BorderWord(const LineWords& w, const QEL*) { return w.Is(1, "FIT") || w.Is(1, "SMOOTH"); }
bool ReplicateWord(const LineWords& w, const QEL*) { return w.Is(1, "REPLICATE"); }

}  // namespace

const CommandRow kModellingRows[] = {
    {"COMPLETE", nullptr, Complete},
    {"TOPOLOGIZE", nullptr, SingleWaiting},
    {"SMOOTHNORMALS", nullptr, SmoothNormals},
    {"ORIENTATION", Plane, SingleWaiting},
    {"QUICK", Unseen, SingleWaiting},
    {"CUT", Local, PairWaiting},
    {"FIT", Affine, PairWaiting},
    {"PLANE", Approx, SingleWaiting},
    {"BORDER", BorderWord, SingleWaiting},
    {"INSIDE", ReplicateWord, Replicate},
    {"WARP", nullptr, Warp},
    {nullptr, nullptr, nullptr},
};
