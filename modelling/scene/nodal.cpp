// The world-object forms of the nodal generators: pick the object, run the
// kernel, replace the object's temporary nodes.
#include "modelling/scene/nodal.h"

#include "mesh/object/object3d.h"    // Required for: CObject3D, DeleteObject()
#include "modelling/bones/attach.h"  // Required for: AddObjectToNoding()
#include "modelling/bones/nodal.h"   // Required for: NodalTreeFromFaces(), NodalStoreNodes()
#include "modelling/bones/spikes.h"  // Required for: NodalSpikeFromFaces()
#include "modelling/hooks.h"         // Required for: ModellingMessage()
#include "scene/qel.h"               // Required for: QEL, Scene, QELFREENODEARRAY()

static CObject3D* NodalSceneObject(QEL* scene, int index) {
  if (!scene || index < 0 || index >= scene->nbWorld || index >= SCENE_OBJECTS) return nullptr;
  return scene->World[index];
}

static void NodalSceneRun(QEL* scene, int index, int depth, bool spikes, const char* refusal) {
  CObject3D* o = NodalSceneObject(scene, index);
  if (!o || !AllFaceCornersValid(*o)) return;
  if (!NodalHasBase(o)) {
    ModellingMessage(refusal);
    return;
  }
  const int n = spikes ? NodalSpikeFromFaces(o, depth) : NodalTreeFromFaces(o, depth);
  if (n <= 0) return;
  QELFREENODEARRAY(scene->WorldNodes[index], scene->WorldNodesCount[index]);
  NodalStoreNodes(scene->WorldNodes[index], scene->WorldNodesCount[index]);
  o->Modified = 1;
}

void NodalFromSelectedFaces(int index, QEL* scene, int depth) {
  NodalSceneRun(scene, index, depth, false, "You must select the nodal base faces.");
}

void NodalForSpike(int index, QEL* scene, int depth) {
  NodalSceneRun(scene, index, depth, true, "You must select nodal ball center base faces.");
}

void AddObjectToBones(int index, CObject3D* x) {
  CObject3D* o = NodalSceneObject(&Scene, index);
  if (!o) {
    if (x) DeleteObject(x);
    return;
  }
  AddObjectToNoding(o, Scene.WorldNodes[index], Scene.WorldNodesCount[index], x);
  o->Modified = 1;
}
