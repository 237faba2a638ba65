// World-object forms of the tree separation and the prop objects.
#include "modelling/scene/treeseparate.h"

#include <string.h>

#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB
#include "modelling/bones/treeseparate.h"
#include "modelling/scene/boneeditor.h"  // Required for: BoneEditor (TOGGLE_ADDED)
#include "scene/qel.h"

namespace {

bool SeparateWorldIndex(int i) { return i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS && Scene.World[i]; }

bool SeparateTableRoom() { return Scene.nbWorld >= 0 && Scene.nbWorld < SCENE_OBJECTS; }

}  // namespace

void RecursNodingTag(int i, int id) {
  if (!SeparateWorldIndex(i)) return;
  RecursNodingTag(Scene.World[i], Scene.WorldNodes[i], Scene.WorldNodesCount[i], id);
}

int SeparateTree(int i, int id) {
  if (!SeparateTableRoom() || !SeparateWorldIndex(i)) return 0;
  if (id < 0 || id >= Scene.WorldNodesCount[i] || id >= SCENE_NODES) return 0;
  NodingSeparation out;
  CObject3D* O = Scene.World[i];
  if (SeparateNodingTree(O, Scene.WorldNodes[i], Scene.WorldNodesCount[i], id, &out) != 1) return 0;
  DeleteObject(O);
  Scene.World[i] = out.A;
  const int n = Scene.nbWorld;
  strncpy(out.B->Name, "SEPARATE", OBJECT_NAME_SIZE - 1);
  out.B->Name[OBJECT_NAME_SIZE - 1] = 0;
  Scene.World[n] = out.B;
  Scene.WorldTrees[n] = nullptr;
  for (int s = 0; s < SCENE_NODES; ++s) Scene.WorldNodes[n][s] = s < out.count ? out.nodes[s] : nullptr;
  Scene.WorldNodesCount[n] = out.count;
  Scene.nbWorld = n + 1;
  return 1;
}

int AddCube(CPOB* box) {
  if (!box || !SeparateTableRoom()) return -1;
  CObject3D* o = new CObject3D;
  o->Cube2i(box->extentMax[0], box->extentMax[1], box->extentMax[2]);
  o->SetRefTexture();
  o->Coo = box->centre;
  o->Status = 0;
  CMatrix M;
  M.Id();
  M.XYZ(box->axis[0], box->axis[1], box->axis[2]);
  ConvertMatrixToEulers(M.Transpose(), o);
  const int n = Scene.nbWorld;
  BoneEditorSet(BoneEditor.addedMode, 0);
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = n;
  o->Layer = Scene.CurrentType;
  strcpy(o->Name, "POB");
  Scene.World[n] = o;
  Scene.nbWorld = n + 1;
  return n;
}

int AddSphereWO(CVector centre, float radius) {
  if (!SeparateTableRoom()) return -1;
  CObject3D* o = new CObject3D;
  o->OpenSphere(radius, 8);
  o->SetRefTexture();
  o->Rot.Init(0, 0, 0);
  o->Coo = centre;
  o->Status = 1;
  o->Layer = Scene.CurrentType;
  strcpy(o->Name, "BONES");
  const int n = Scene.nbWorld;
  Scene.World[n] = o;
  Scene.nbWorld = n + 1;
  return n;
}
