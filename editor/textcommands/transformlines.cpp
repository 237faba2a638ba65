// The replay of the rotate, mirror, scale, axis-scale, boolean and
// normal-inversion lines that the editor's menu commands log.
#include "editor/textcommands/lines.h"
#include "editor/textcommands/selectiontransforms.h"
#include "modelling/scene/booleans.h"  // Required for: BooleanAdd, BooleanSub, WazaBool
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { BOOLEAN_ADD = 20, BOOLEAN_SUB = 21, ROT_X = 40, ROT_Y = 41, ROT_Z = 42, SCALE_MUL = 43 };

void InvertNormals(QEL* scene) {
  if (TOGGLE_SELECTION == 0) {
    InvSelectedWOaa(scene);
    return;
  }
  for (int i = 0; i < ActiveCount(scene); ++i)
    if (WorldObjectSelected[i])
      if (CObject3D* o = ActiveObject(scene, i)) {
        o->InverseOrientation();
        o->Modified = 1;
      }
}

// FLIP a SIDE, as the editor's flip leaves it: the current object mirrored
// across the side of its box that FlipSidePivot names; nothing in vertex mode,
// in multiple selection or for another axis.
void FlipSide(QEL* scene, int a) {
  CObject3D* o = SelectedObject(scene);
  if (a < 0 || !o || scene->VertexTagsMode || TOGGLE_SELECTION) return;
  const float p = FlipSidePivot(o, a);
  ShiftVertices(o, a, -p);
  script_ScaleSelectedWOraw(scene, a == 0 ? -1 : 1, a == 1 ? -1 : 1, a == 2 ? -1 : 1);
  ShiftVertices(o, a, p);
}

}  // namespace

namespace {

int TransformLine(const LineWords& w, QEL* scene) {
  if (w.Is(0, "ROT")) {
    int n = 0;  // the angle's integer part
    ReadInt(w[2], &n);
    const int index = TwoWordIndex(w);
    if (index == ROT_X) script_RotSelectedWO(scene, n, 0, 0);
    if (index == ROT_Y) script_RotSelectedWO(scene, 0, n, 0);
    if (index == ROT_Z) script_RotSelectedWO(scene, 0, 0, n);
    return 1;
  }
  if (w.Is(0, "FLIP")) {
    // Only the first letter counts: FLIP XZ mirrors along x alone.
    const char axis = w[1][0];
    if (w.Is(2, "SIDE")) {
      FlipSide(scene, axis == 'X' ? 0 : axis == 'Y' ? 1 : axis == 'Z' ? 2 : -1);
      return 1;
    }
    if (axis == 'X') script_ScaleSelectedWOraw(scene, -1, 1, 1);
    if (axis == 'Y') script_ScaleSelectedWOraw(scene, 1, -1, 1);
    if (axis == 'Z') script_ScaleSelectedWOraw(scene, 1, 1, -1);
    return 1;
  }
  if (w.Is(0, "SCALE")) {
    float f = 1;
    if (TwoWordIndex(w) == SCALE_MUL && ReadFloat(w[2], &f)) script_ScaleSelectedWOa(scene, f, f, f);
    return 1;
  }
  if (w.Is(0, "BOOLEAN")) {
    const int index = TwoWordIndex(w);
    if (TOGGLE_SELECTION == 0 && index == BOOLEAN_ADD) BooleanAdd(scene);
    if (TOGGLE_SELECTION == 0 && index == BOOLEAN_SUB) BooleanSub(scene);
    return 1;
  }
  if (w.Is(0, "WAZABOOL")) {
    if (TOGGLE_SELECTION == 0) WazaBool(scene);
    return 1;
  }
  if (w.Is(0, "INVNORMALS")) {
    InvertNormals(scene);
    return 1;
  }
  return LINE_GOES_ON;
}

// The axis-scale steps: SPOSX 5, SNEGX 4, SPOSY 3, SNEGY 2, SPOSZ 1, SNEGZ 0.
int AxisScaleLine(const LineWords& w, QEL* scene) {
  static const char* const kWords[6] = {"SNEGZ", "SPOSZ", "SNEGY", "SPOSY", "SNEGX", "SPOSX"};
  for (int code = 0; code < 6; ++code) {
    if (!w.Is(0, kWords[code])) continue;
    // A trailing CTRL changes nothing beyond what SPACE gives.
    const int space = w.Is(1, "SPACE") || w.Is(1, "++");
    const int keep = w.Is(1, "RETURN") || w.Is(2, "RETURN") || w.Is(1, "++");
    SPOSNEGXYZ(scene, code, space, keep);
    return 1;
  }
  return LINE_GOES_ON;
}

}  // namespace

const CommandRow kTransformRows[] = {
    {"ROT", nullptr, TransformLine},
    {"FLIP", nullptr, TransformLine},
    {"SCALE", nullptr, TransformLine},
    {"BOOLEAN", nullptr, TransformLine},
    {"WAZABOOL", nullptr, TransformLine},
    {"INVNORMALS", nullptr, TransformLine},
    {"SPOSX", nullptr, AxisScaleLine},
    {"SNEGX", nullptr, AxisScaleLine},
    {"SPOSY", nullptr, AxisScaleLine},
    {"SNEGY", nullptr, AxisScaleLine},
    {"SPOSZ", nullptr, AxisScaleLine},
    {"SNEGZ", nullptr, AxisScaleLine},
    {nullptr, nullptr, nullptr},
};
