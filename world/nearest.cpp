// The nearest object of a table to a point, other than a given one.
#include "world/nearest.h"

#include "mesh/object/object3d.h"

int WorldObjectNearest(CObject3D* const* table, int count, int index, CVector p) {
  if (!table) return -1;
  int found = -1;
  // The search starts from 10,000,000 (squared): nothing that far is chosen.
  float best = 1e14f;
  for (int i = 0; i < count; ++i) {
    const CObject3D* o = table[i];
    if (i == index || !o) continue;
    const float dx = o->Coo.x - p.x, dy = o->Coo.y - p.y, dz = o->Coo.z - p.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (d < best) found = i, best = d;  // a position that is not a number never is
  }
  return found;
}
