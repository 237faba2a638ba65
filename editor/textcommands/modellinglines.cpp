// Single-object modelling lines: the smoothing of normals, the warp along the
// shaping path; the operations of the later modelling libraries answer that
// they are not available.
#include "editor/dialogs/shaped.h"  // Required for: WarpAlongPath()
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int Waiting(const LineWords& w, QEL*) { return NotAvailable(w[0]); }

int SmoothNormals(const LineWords&, QEL* scene) {
  ForEachTarget(scene, [](CObject3D* o, int) {
    o->CalculateNormals2(-1);
    o->Modified = 1;
  });
  return 1;
}

// Only the first character of word 1 names the axis; the line goes on.
int Warp(const LineWords& w, QEL* scene) {
  WarpAlongPath(scene, w[1][0]);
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
    {"COMPLETE", nullptr, Waiting},
    {"TOPOLOGIZE", nullptr, Waiting},
    {"SMOOTHNORMALS", nullptr, SmoothNormals},
    {"ORIENTATION", Plane, Waiting},
    {"QUICK", Unseen, Waiting},
    {"CUT", Local, Waiting},
    {"FIT", Affine, Waiting},
    {"PLANE", Approx, Waiting},
    {"BORDER", BorderWord, Waiting},
    {"INSIDE", ReplicateWord, Waiting},
    {"WARP", nullptr, Warp},
    {nullptr, nullptr, nullptr},
};
