// The object's rotation folded into its mesh and bones, and bone moves.
#include "modelling/bones/transforms.h"

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/skinnodes.h"  // Required for: recursSkinNode(), REC_NODES
#include "modelling/bones/tempnodes.h"  // Required for: TEMP_NODES_MAX

namespace {

std::vector<CNode*> TransformTreeBones(CTree* tree) {
  std::vector<CNode*> bones;
  if (!tree || !tree->Root) return bones;
  REC_NB_NODES = 0;
  recursSkinNode(tree, tree->Root);
  bones.assign(REC_NODES, REC_NODES + REC_NB_NODES);
  return bones;
}

std::vector<CNode*> TransformTableBones(CNode** nodes, short count) {
  std::vector<CNode*> bones;
  const int n = count < 0 ? 0 : count > (int)TEMP_NODES_MAX ? (int)TEMP_NODES_MAX : (int)count;
  for (int i = 0; nodes && i < n; ++i)
    if (nodes[i]) bones.push_back(nodes[i]);
  return bones;
}

void TransformReadPose(CNode* b, int k) {
  b->Quaternion = b->KeyQuaternion[k];
  b->Euler = b->KeyEuler[k];
  b->Translate = b->KeyTranslate[k];
}

bool TransformFold(CObject3D* obj, const std::vector<CNode*>& bones, int key) {
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  CMatrix R;
  R.Id();
  R.RotationDegre(obj->Rot);
  const CMatrix Rt = R.Transpose();
  for (int k = 0; k < NODE_KEYS; ++k) {
    for (CNode* b : bones) TransformReadPose(b, k);
    for (CNode* b : bones) {
      CMatrix M = Rt;
      M.RotationDegre(b->Euler);
      M.Mq(b->Quaternion);
      M.Mul(R);
      b->KeyQuaternion[k].From(M);
      b->KeyEuler[k].Init(0, 0, 0);
      b->KeyTranslate[k] = b->KeyTranslate[k] * R;
    }
  }
  for (CNode* b : bones) b->Pivot = b->Pivot * R;
  if (key >= 0 && key < NODE_KEYS)
    for (CNode* b : bones) TransformReadPose(b, key);
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok = obj->Vertices[i].Stok * R;
  obj->CalculateNormals(-1);
  obj->Rot.Init(0, 0, 0);
  obj->Modified = 1;
  return true;
}

}  // namespace

void ApplyTranslationTree(CObject3D*, CTree* tree, CVector v) {
  for (CNode* b : TransformTreeBones(tree)) b->Pivot = b->Pivot + v;
}

void ApplyTranslationNoding(CNode** nodes, short count, CVector v) {
  for (CNode* b : TransformTableBones(nodes, count)) b->Pivot = b->Pivot + v;
}

bool ApplyTransformTree(CObject3D* obj, CTree* tree, int key) {
  return TransformFold(obj, TransformTreeBones(tree), key);
}

bool ApplyTransformNoding(CObject3D* obj, CNode** nodes, short count, int key) {
  return TransformFold(obj, TransformTableBones(nodes, count), key);
}
