// One common origin for the selected objects of a table, and their horizontal
// bounding centres.
#include "modelling/scene/grouporigin.h"

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/groups/placement.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected

namespace {

enum PivotKind { kMean, kBox, kGround, kUpper };

struct Table {
  CObject3D** objects;
  int count;
  bool added;
};

Table ActiveTable(QEL* scene) {
  const bool added = TOGGLE_ADDED == 1;
  int count = added ? scene->nbAdded : scene->nbWorld;
  if (count < 0) count = 0;
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  return Table{added ? scene->Added : scene->World, count, added};
}

bool Selected(const Table& t, int k) { return t.objects[k] && WorldObjectSelected[k]; }

void MoveTree(CTree* tree, const CVector& by) {
  if (!tree) return;
  std::vector<CNode*> bones(TREE_MAX_IDS, nullptr);
  const int n = tree->Bones(bones.data());
  for (int id = 0; id < n && id < TREE_MAX_IDS; ++id)
    if (bones[id]) bones[id]->Pivot += by;
}

bool GroupOrigin(QEL* scene, PivotKind kind, bool shift) {
  if (!scene) return false;
  const Table t = ActiveTable(scene);
  if (t.count == 0) return false;
  double sx = 0, sy = 0, sz = 0;
  long long n = 0;
  CVector mn{10000000.0f, 10000000.0f, 10000000.0f}, mx{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int k = 0; k < t.count; ++k) {
    if (!Selected(t, k)) continue;
    CObject3D* o = t.objects[k];
    o->awake();
    if (o->nVertices <= 0 || !o->Vertices) continue;
    o->Calculate();
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& w = o->Vertices[i].Calc;
      sx += w.x, sy += w.y, sz += w.z;
      GrowBox(&mn, &mx, w);
      ++n;
    }
  }
  if (n == 0) return false;

  CVector p;
  switch (kind) {
    case kMean:
      if (shift) {
        const int focus = scene->Focus;
        if (focus < 0 || focus >= t.count || !t.objects[focus]) return false;
        p = t.objects[focus]->Coo;
      } else {
        p.Init((float)(sx / (double)n), (float)(sy / (double)n), (float)(sz / (double)n));
      }
      break;
    case kBox:
      p = (mn + mx) * 0.5f;
      break;
    case kGround:
      p.Init((mn.x + mx.x) * 0.5f, mx.y, (mn.z + mx.z) * 0.5f);
      break;
    case kUpper:
      p.Init((mn.x + mx.x) * 0.5f, mn.y, (mn.z + mx.z) * 0.5f);
      break;
  }

  for (int k = 0; k < t.count; ++k) {
    if (!Selected(t, k)) continue;
    CObject3D* o = t.objects[k];
    const CVector old = o->Coo;
    SetWorldOrigin(o, p);
    if (kind == kMean && !t.added) MoveTree(scene->WorldTrees[k], old - p);
  }
  return true;
}

}  // namespace

bool CenterGroupObjects(QEL* scene, bool shift) { return GroupOrigin(scene, kMean, shift); }
bool BoundCenterGroupObjects(QEL* scene) { return GroupOrigin(scene, kBox, false); }
bool GroundGroupObjects(QEL* scene) { return GroupOrigin(scene, kGround, false); }
bool UpperGroupObjects(QEL* scene) { return GroupOrigin(scene, kUpper, false); }

int BoundHorizontalGroupObjects(QEL* scene) {
  if (!scene) return 0;
  const Table t = ActiveTable(scene);
  int changed = 0;
  for (int k = 0; k < t.count; ++k) {
    if (!Selected(t, k)) continue;
    t.objects[k]->awake();
    BoundHorizontal(t.objects[k]);
    ++changed;
  }
  return changed;
}
