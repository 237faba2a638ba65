// The fitted plane's square appended to the world table.
#include "modelling/scene/planefit.h"

#include "mesh/object/object3d.h"
#include "modelling/deform/planefit.h"  // Required for: FittedPlaneQuad()
#include "scene/editorhooks.h"          // Required for: UndoRecord()
#include "scene/qel.h"

int OrientationPlaneGrid(CObject3D* obj) {
  if (!obj) return -1;
  if (Scene.nbWorld < 0 || Scene.nbWorld >= SCENE_OBJECTS) return -1;
  CObject3D* quad = FittedPlaneQuad(obj);
  if (!quad) return -1;
  UndoRecord(345, 0);
  quad->Layer = Scene.CurrentType;
  const int index = Scene.nbWorld++;
  Scene.World[index] = quad;
  return index;
}
