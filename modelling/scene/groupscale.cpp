// Spreading or gathering the selected objects' positions about their mean.
#include "modelling/scene/groupscale.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: WorldObjectSelected

namespace {

void ScaleCoo(CObject3D* const* table, int count, float f) {
  if (count < 0) count = 0;
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  CVector mean = {0, 0, 0};
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (table[i] && WorldObjectSelected[i]) mean += table[i]->Coo, ++n;
  if (n == 0) return;
  mean = mean * (1.0f / (float)n);
  for (int i = 0; i < count; ++i)
    if (table[i] && WorldObjectSelected[i]) table[i]->Coo = (table[i]->Coo - mean) * f + mean;
}

}  // namespace

void ScaleWorldCoo(QEL* scene, float f) {
  if (scene) ScaleCoo(scene->World, scene->nbWorld, f);
}

void ScaleAddedCoo(QEL* scene, float f) {
  if (scene) ScaleCoo(scene->Added, scene->nbAdded, f);
}
