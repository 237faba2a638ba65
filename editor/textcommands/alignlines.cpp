// Alignment lines: the previous world object moved so that one side of its box
// meets the same side of the current one, and the morph keys of the current
// world object pinned to key 0 at its highest vertex.
#include "editor/textcommands/lines.h"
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
  CObject3D* o = WorldObject(scene, scene->Focus);
  if (!o || o->nKeys <= 0 || o->nVertices <= 0) return 1;
  const int keys = o->nKeys > MAX_KEYS ? MAX_KEYS : o->nKeys;
  for (int k = 0; k < keys; ++k)
    if (!o->Keys[k]) return 1;
  // The first vertex of key 0 with the greatest height; none above -10^7
  // leaves everything as it was.
  const CShortVertex* k0 = o->Keys[0];
  int r = -1;
  float top = -10000000.0f;
  for (int i = 0; i < o->nVertices; ++i)
    if (k0[i].Stok.y > top) top = k0[i].Stok.y, r = i;
  if (r < 0) return 1;
  for (int k = 1; k < keys; ++k) {
    CShortVertex* key = o->Keys[k];
    const CVector d = k0[r].Stok - key[r].Stok;
    for (int i = 0; i < o->nVertices; ++i) key[i].Stok = key[i].Stok + d;
  }
  if (o->Vertices && o->CurrentKey >= 0 && o->CurrentKey < keys) {
    const CShortVertex* shown = o->Keys[o->CurrentKey];
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = shown[i].Stok;
  }
  o->Modified = 1;
  return 1;
}

}  // namespace

const CommandRow kAlignRows[] = {
    {"ALIGNX", nullptr, AlignSides},  {"ALIGNY", nullptr, AlignSides},  {"ALIGNZ", nullptr, AlignSides},
    {"ALIGNMX", nullptr, AlignSides}, {"ALIGNMY", nullptr, AlignSides}, {"ALIGNMZ", nullptr, AlignSides},
    {"ALIGNGROUND", nullptr, AlignGround},
    {nullptr, nullptr, nullptr},
};
