// Shapes along a path appended to the scene's added table.
#include "modelling/scene/pathshapes.h"

#include <string.h>  // Required for: memset()

#include <vector>

#include "foundation/list.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "modelling/generate/pathshapes.h"
#include "modelling/objecttags.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

std::vector<CVector> PathPoints(CList<CVector>* path) {
  std::vector<CVector> points;
  points.reserve((size_t)(path->Length > 0 ? path->Length : 0));
  for (CElement<CVector>* e = path->First; e; e = e->next) points.push_back(e->data);
  return points;
}

// Appends o to the added table as the editor stamps a new object; its index.
int AppendStamped(QEL* scene, CObject3D* o) {
  o->Layer = scene->CurrentType;
  resetobjecttags(o);
  o->Status = 2;
  o->Status2 = 2;
  o->Modified = 1;
  const int at = scene->nbAdded++;
  scene->Added[at] = o;
  WorldObjectSelected[at] = 1;
  return at;
}

}  // namespace

int CreateShapedObjectSampled(QEL* scene, CList<CVector>* path, CObject3D* model) {
  if (!scene || !path || !model || !AllFaceCornersValid(*model)) return 0;
  const std::vector<CVector> P = PathPoints(path);
  const int m = (int)P.size();
  if (m < 2) return 0;
  const int c = scene->nbAdded;
  if (c < 0 || c > SCENE_OBJECTS - (m - 1)) return 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  const bool reversed = !(TOGGLE_ADDED == 1 || model->Status == 0);
  int made = 0;
  for (int i = 0; i + 1 < m; ++i) {
    CObject3D* copy = ShapedSampleCopy(model, reversed, P[i], P[i + 1], c);
    if (!copy) break;
    AppendStamped(scene, copy);
    ++made;
  }
  if (made > 0) TOGGLE_SELECTION = 1;
  return made;
}

int GenerateShapedObjectFromFig(QEL* scene, CList<CVector>* path, const CVector* section, int n) {
  if (!scene || !path || !section) return -1;
  if (scene->nbAdded < 0 || scene->nbAdded >= SCENE_OBJECTS) return -1;
  const std::vector<CVector> P = PathPoints(path);
  CObject3D* swept = ShapedObjectFromFig(P.data(), (int)P.size(), section, n);
  if (!swept) return -1;
  return AppendStamped(scene, swept);
}
