// Alignment lines: the previous world object moved so that one side of its box
// meets the same side of the current one, and the morph keys of the current
// world object pinned to key 0 at its highest vertex.
#include "editor/textcommands/lines.h"
#include "editor/textcommands/morphkeys.h"  // Required for: AlignKeysToGround()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

// Always the world table, whatever table is active.
CObject3D* WorldObject(QEL* scene, int i) {
  const int n = scene->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbWorld;
  return i >= 0 && i < n ? scene->World[i] : nullptr;
}

float& Axis(CVector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// The smallest or largest local coordinate a of o's vertices plus o's position
// on that axis; false for an object without vertices, which has no side.
bool Side(CObject3D* o, int a, bool largest, float* e) {
  if (!o->Vertices || o->nVertices <= 0) return false;
  float m = Axis(o->Vertices[0].Stok, a);
  for (int i = 1; i < o->nVertices; ++i) {
    const float v = Axis(o->Vertices[i].Stok, a);
    if (largest ? v > m : v < m) m = v;
  }
  *e = m + Axis(o->Coo, a);
  return true;
}

int AlignSides(const LineWords& w, QEL* scene) {
  static const char* const kWords[] = {"ALIGNX", "ALIGNY", "ALIGNZ", "ALIGNMX", "ALIGNMY", "ALIGNMZ"};
  int k = 0;
  while (k < 6 && !w.Is(0, kWords[k])) ++k;
  if (k == 6) return LINE_GOES_ON;
  if (TOGGLE_SELECTION) return 1;
  CObject3D* a = WorldObject(scene, scene->Focus);
  CObject3D* b = WorldObject(scene, scene->FocusOld);
  if (!a || !b) return 1;
  a->Modified = b->Modified = 1;
  const int axis = k % 3;
  const bool largest = k >= 3;
  float ea = 0, eb = 0;
  if (!Side(a, axis, largest, &ea) || !Side(b, axis, largest, &eb)) return 1;
  const float d = ea - eb;
  for (int i = 0; i < b->nVertices; ++i) Axis(b->Vertices[i].Stok, axis) += d;
  return 1;
}

int AlignGround(const LineWords&, QEL* scene) {
  AlignKeysToGround(WorldObject(scene, scene->Focus));
  return 1;
}

}  // namespace

const CommandRow kAlignRows[] = {
    {"ALIGNX", nullptr, AlignSides},  {"ALIGNY", nullptr, AlignSides},  {"ALIGNZ", nullptr, AlignSides},
    {"ALIGNMX", nullptr, AlignSides}, {"ALIGNMY", nullptr, AlignSides}, {"ALIGNMZ", nullptr, AlignSides},
    {"ALIGNGROUND", nullptr, AlignGround},
    {nullptr, nullptr, nullptr},
};
