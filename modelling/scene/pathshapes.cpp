// Shapes along a path and ribbons of strips appended to the scene's added table.
#include "modelling/scene/pathshapes.h"

#include <string.h>  // Required for: memset()

#include <vector>

#include "foundation/list.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "modelling/generate/pathshapes.h"
#include "modelling/generate/ribbon.h"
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

// Appends o to the added table as the editor stamps a new object, selected in
// multiple-selection mode when select is set; its index.
int AppendStamped(QEL* scene, CObject3D* o, bool select) {
  o->Layer = scene->CurrentType;
  resetobjecttags(o);
  o->Status = 2;
  o->Status2 = 2;
  o->Modified = 1;
  const int at = scene->nbAdded++;
  scene->Added[at] = o;
  if (select) WorldObjectSelected[at] = 1;
  return at;
}

// The scene's selected object in the table TOGGLE_ADDED chooses, or null.
CObject3D* SelectedObject(QEL* scene) {
  const bool added = TOGGLE_ADDED == 1;
  const int count = added ? scene->nbAdded : scene->nbWorld;
  const int n = scene->Focus;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return nullptr;
  CObject3D* o = added ? scene->Added[n] : scene->World[n];
  if (o) o->awake();
  return o;
}

}  // namespace

int CreateShapedObjectSampled(QEL* scene, CList<CVector>* path, CObject3D* model) {
  if (!scene || !path || !model) return 0;
  const std::vector<CVector> P = PathPoints(path);
  const int m = (int)P.size();
  if (m < 2) return 0;
  const int c = scene->nbAdded;
  if (c < 0 || c > SCENE_OBJECTS - (m - 1)) return 0;
  model->awake();
  if (!AllFaceCornersValid(*model)) return 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  const bool reversed = !(TOGGLE_ADDED == 1 || model->Status == 0);
  int made = 0;
  for (int i = 0; i + 1 < m; ++i) {
    CObject3D* copy = ShapedSampleCopy(model, reversed, P[i], P[i + 1], c);
    if (!copy) break;
    AppendStamped(scene, copy, true);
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
  return AppendStamped(scene, swept, true);
}

int MakeRibbonAdded(QEL* scene, float factor) {
  if (!scene || scene->nbAdded < 0 || scene->nbAdded >= SCENE_OBJECTS) return -1;
  CObject3D* source = SelectedObject(scene);
  if (!source) return -1;
  CObject3D* ribbon = MakeRibbon(source, factor);
  if (!ribbon) return -1;
  return AppendStamped(scene, ribbon, false);
}

int MakeRibbonShapePath(QEL* scene, CList<CVector>* path) {
  if (!scene || !path) return 0;
  CObject3D* source = SelectedObject(scene);
  if (!source) return 0;
  int count = 0;
  CVector* points = MakeRibbonShape(source, &count);
  if (!points || count <= 0) {
    delete[] points;
    return 0;
  }
  path->Free();
  for (int i = 0; i < count; ++i) path->Add(points[i]);
  delete[] points;
  return count;
}
