// Posing the selected bone: current-pose moves, turns and twists, and the
// offsets, scales and twists over every key from the current one.
#include "modelling/bones/boneposing.h"

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"

namespace {

CNode* PosingFindBone(CTree* tree, int id) {
  if (!tree || !tree->Root || id < 0) return nullptr;
  CNode* bone = nullptr;
  tree->GetNodeById(tree->Root, &bone, id);
  return bone;
}

bool PosingValidAxis(int axis, int sign) { return axis >= 0 && axis <= 2 && (sign == 1 || sign == -1); }

void PosingAddOnAxis(CVector& v, int axis, float d) {
  if (axis == 0) v.x += d;
  else if (axis == 1) v.y += d;
  else v.z += d;
}

bool PosingValidKey(int key) { return key >= 0 && key < NODE_KEYS; }

// The twist of the bone and the back twist of its neighbours.
void PosingTwists(int axis, int sign, CQuaternion* q, CQuaternion* back) {
  float a[3] = {0.0f, 0.0f, 0.0f};
  a[axis] = 10.0f * static_cast<float>(sign);
  q->Id();
  q->SetEuler(a[0], a[1], a[2]);
  back->Id();
  back->SetEuler(-a[0], -a[1], -a[2]);
}

void PosingTimes(CQuaternion& target, const CQuaternion& q) {
  target = HamiltonProduct(target, q);
  target.Normalise();
}

int PosingChildCount(const CNode* bone) {
  const int n = bone->NbChilds;
  return n < 0 ? 0 : (n > NODE_MAX_CHILDS ? NODE_MAX_CHILDS : n);
}

}  // namespace

int BonePosingTranslate(CTree* tree, int selected, int previous, float radius, int axis, int sign,
                        const BonePosingKeys& keys) {
  if (!PosingValidAxis(axis, sign)) return 0;
  CNode* bone = PosingFindBone(tree, selected);
  if (!bone) return 0;
  const float step = static_cast<float>(sign) * radius * 0.01f / (keys.space ? 0.25f : 2.0f);
  if (selected == 0 || keys.leftControl) {
    PosingAddOnAxis(bone->Translate, axis, step);
    return 1;
  }
  CVector d{0.0f, 0.0f, 0.0f};
  PosingAddOnAxis(d, axis, step);
  DoInverseCinematic(tree, selected, d.x, d.y, d.z);
  if ((keys.leftShift || keys.rightShift) && PosingFindBone(tree, previous))
    DoInverseCinematic(tree, previous, d.x, d.y, d.z);
  return 1;
}

int BonePosingRotate(CTree* tree, int selected, int previous, int axis, int sign,
                     const BonePosingKeys& keys) {
  if (!PosingValidAxis(axis, sign)) return 0;
  CNode* bone = PosingFindBone(tree, selected);
  if (!bone) return 0;
  const float step = static_cast<float>(sign) * (keys.space ? 10.0f : 2.0f);
  PosingAddOnAxis(bone->Euler, axis, step);
  if (keys.leftShift || keys.rightShift) {
    CNode* other = PosingFindBone(tree, previous);
    if (other) PosingAddOnAxis(other->Euler, axis, keys.rightShift ? -step : step);
  }
  return 1;
}

int BonePosingLength(CTree* tree, int selected, int grow) {
  CNode* bone = PosingFindBone(tree, selected);
  if (!bone || bone->NbChilds != 1 || !bone->Childs[0] || (grow != 1 && grow != -1)) return 0;
  tree->AddLengthBonesAfterNode(bone, grow > 0 ? 0.05f : -0.05f);
  return 1;
}

int BonePosingAllFramesTranslate(CTree* tree, int selected, float radius, int key, int axis,
                                 int sign, const BonePosingKeys& keys) {
  if (selected != 0 || !PosingValidKey(key) || !PosingValidAxis(axis, sign)) return 0;
  CNode* root = PosingFindBone(tree, 0);
  if (!root) return 0;
  const float d = static_cast<float>(sign) * radius *
                  (keys.leftOption ? 0.2f : (keys.space ? 0.05f : 0.0025f));
  for (int k = key; k < NODE_KEYS; ++k) PosingAddOnAxis(root->KeyTranslate[k], axis, d);
  PosingAddOnAxis(root->Translate, axis, d);
  return 1;
}

int BonePosingAllFramesScale(CTree* tree, int selected, int key, int axis, int sign,
                             const BonePosingKeys& keys) {
  if (!PosingValidKey(key) || !PosingValidAxis(axis, sign)) return 0;
  CNode* bone = PosingFindBone(tree, selected);
  if (!bone) return 0;
  const float f = keys.leftOption ? 2.0f : (keys.space ? 1.1f : 1.5f);
  float s[3] = {1.0f, 1.0f, 1.0f};
  s[axis] = sign > 0 ? f : 1.0f / f;
  CMatrix m;
  m.Id();
  m.Scaling(s[0], s[1], s[2]);
  for (int k = key; k < NODE_KEYS; ++k) bone->KeyTranslate[k] = bone->KeyTranslate[k] * m;
  bone->Translate = bone->Translate * m;
  return 1;
}

int BonePosingTorsion(CTree* tree, int selected, int axis, int sign) {
  if (!PosingValidAxis(axis, sign)) return 0;
  CNode* bone = PosingFindBone(tree, selected);
  if (!bone) return 0;
  CQuaternion q, back;
  PosingTwists(axis, sign, &q, &back);
  PosingTimes(bone->Quaternion, q);
  const int n = PosingChildCount(bone);
  for (int c = 0; c < n; ++c)
    if (bone->Childs[c]) PosingTimes(bone->Childs[c]->Quaternion, back);
  if (bone->Prev) PosingTimes(bone->Prev->Quaternion, back);
  return 1;
}

int BonePosingAllFramesTorsion(CTree* tree, int selected, int key, int axis, int sign) {
  if (!PosingValidKey(key) || !PosingValidAxis(axis, sign)) return 0;
  CNode* bone = PosingFindBone(tree, selected);
  if (!bone) return 0;
  CQuaternion q, back;
  PosingTwists(axis, sign, &q, &back);
  const int n = PosingChildCount(bone);
  for (int k = key; k < NODE_KEYS; ++k) {
    PosingTimes(bone->KeyQuaternion[k], q);
    for (int c = 0; c < n; ++c)
      if (bone->Childs[c]) PosingTimes(bone->Childs[c]->KeyQuaternion[k], back);
    if (bone->Prev) PosingTimes(bone->Prev->KeyQuaternion[k], back);
  }
  return 1;
}
