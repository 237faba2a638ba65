// The ALTER lines (random moves and stretches of the pieces of one object, or
// of the selected objects along one axis, by an amount that follows their size)
// and FLATTEN, which drops the vertices of one world object onto another.
#include "editor/state/messages.h"  // Required for: TooltipMessage()
#include "editor/core/interface/dialogedits.h"  // Required for: FlattenOnto()
#include "editor/textcommands/lines.h"
#include "foundation/matrix.h"
#include "foundation/random.h"  // Required for: initrandom(), staticrandom()
#include "mesh/object/object3d.h"
#include "modelling/groups/alter.h"     // Required for: AlterByWords()
#include "modelling/select/exterior.h"  // Required for: BoxCalc()
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { AXIS_AUTOMATIC = -1 };

struct AlterForm {
  int axis;  // 0, 1, 2 or AXIS_AUTOMATIC
  bool scale;
};

AlterForm FormOf(const char* word) {
  static const struct {
    const char* word;
    AlterForm form;
  } kForms[] = {{"X", {0, false}},      {"Y", {1, false}},      {"Z", {2, false}},
                {"SCALEX", {0, true}},  {"SCALEY", {1, true}},  {"SCALEZ", {2, true}},
                {"SCALE", {AXIS_AUTOMATIC, true}}};
  for (const auto& f : kForms)
    if (strcmp(word, f.word) == 0) return f.form;
  return AlterForm{AXIS_AUTOMATIC, false};
}

// The amount of word 2 in multiple selection.
float GroupAmount(const char* word) {
  if (strcmp(word, "OBJECT") == 0) return 0.025f;
  if (strcmp(word, "DIV") == 0) return 0.01f;
  if (strcmp(word, "MUL") == 0) return 0.05f;
  float q = 1.0f;
  ReadFloat(word, &q);
  return q;
}

float& Along(CVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

int Alter(const LineWords& w, QEL* scene) {
  const AlterForm form = FormOf(w[1]);
  // The draws start from the table's beginning, so that a replayed line
  // alters as the edit did.
  initrandom();
  if (TOGGLE_SELECTION != 1) {
    // One object: its pieces moved or stretched, one draw each.
    CObject3D* o = SelectedObject(scene);
    return o && AlterByWords(o, w[1], w[2]) ? 1 : LINE_GOES_ON;
  }
  const float q = GroupAmount(w[2]);
  int axis = form.axis;
  bool acted = false;
  for (int i = 0; i < ActiveCount(scene); ++i) {
    CObject3D* o = WorldObjectSelected[i] ? ActiveObject(scene, i) : nullptr;
    if (!o) continue;
    const int r = staticrandom();
    if (o->nVertices <= 0 || !o->Vertices) continue;
    CVector lo, hi;
    if (form.scale)
      Box(o, lo, hi);
    else
      BoxCalc(o, lo, hi);
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    // The first object fixes the automatic axis for all that follow.
    if (axis == AXIS_AUTOMATIC) {
      axis = dy < dx ? 1 : 0;
      if (dz < (dx < dy ? dx : dy)) axis = 2;
    }
    float m = dx < dy ? dx : dy;
    if (dz < m) m = dz;
    if (form.scale) {
      CVector f{1, 1, 1};
      Along(f, axis) = m * 0.1f * q + 1;
      CMatrix S, I;
      S.Id();
      S.Scaling(f.x, f.y, f.z);
      I.Id();
      o->Apply(S, I);
    } else {
      Along(o->Coo, axis) += (float)((r % 20) - 10) * m * q;
    }
    o->Modified = 1;
    acted = true;
  }
  return acted ? 1 : LINE_GOES_ON;
}

CObject3D* WorldAt(QEL* scene, int i) {
  return i >= 0 && i < scene->nbWorld && i < SCENE_OBJECTS ? scene->World[i] : nullptr;
}

int Flatten(const LineWords& w, QEL* scene) {
  int depth = 0;
  ReadInt(w[1], &depth);
  CObject3D* t = WorldAt(scene, scene->Focus);
  CObject3D* g = WorldAt(scene, scene->FocusOld);
  if (!t || !g || !t->Vertices || !g->Vertices) return 1;
  TooltipMessage("FLATTEN");
  FlattenOnto(t, g, (float)depth * 0.001f);
  return 1;
}

}  // namespace

const CommandRow kAlterRows[] = {
    {"ALTER", nullptr, Alter},
    {"FLATTEN", nullptr, Flatten},
    {nullptr, nullptr, nullptr},
};
