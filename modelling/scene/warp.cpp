// The warp commands on the scene's current world object.
#include "modelling/scene/warp.h"

#include <vector>

#include "foundation/list.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "modelling/deform/warp.h"
#include "scene/qel.h"

namespace {

void WarpCurrent(QEL* scene, CList<CVector>* path, int axis) {
  if (!scene || !path) return;
  const int focus = scene->Focus;
  if (focus < 0 || focus >= scene->nbWorld || focus >= SCENE_OBJECTS) return;
  CObject3D* obj = scene->World[focus];
  if (!obj) return;
  std::vector<CVector> points;
  points.reserve((size_t)(path->Length > 0 ? path->Length : 0));
  for (CElement<CVector>* e = path->First; e; e = e->next) points.push_back(e->data);
  TransformWarpObject(obj, points.data(), (int)points.size(), axis);
}

}  // namespace

void TransformWarpObjectX(QEL* scene, CList<CVector>* path) { WarpCurrent(scene, path, 0); }
void TransformWarpObjectY(QEL* scene, CList<CVector>* path) { WarpCurrent(scene, path, 1); }
void TransformWarpObjectZ(QEL* scene, CList<CVector>* path) { WarpCurrent(scene, path, 2); }
