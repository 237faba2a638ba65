#include "modelling/bones/keyroutines.h"

#include <vector>

#include "modelling/bones/bonetree.h"

namespace {

bool KeyOk(int k) { return k >= 0 && k < NODE_KEYS; }

// Calls visit on every bone of the tree by id.
template <class Visit>
void EveryBone(CTree* tree, Visit visit) {
  if (!tree || !tree->Root) return;
  std::vector<CNode*> bones(TREE_MAX_IDS, nullptr);
  const int n = tree->Bones(bones.data());
  for (int id = 0; id < n; ++id)
    if (bones[size_t(id)]) visit(bones[size_t(id)]);
}

CQuaternion OfEuler(const CVector& e) {
  CQuaternion q;
  q.Id();
  q.SetEuler(e.x, e.y, e.z);
  return q;
}

CQuaternion Folded(const CNode* b, int k) {
  CQuaternion q = HamiltonProduct(b->KeyQuaternion[k], OfEuler(b->KeyEuler[k]));
  q.Normalise();
  return q;
}

}  // namespace

bool ResetKey(CTree* tree, int k) {
  if (!KeyOk(k)) return false;
  EveryBone(tree, [k](CNode* b) {
    b->KeyQuaternion[k].Id();
    b->KeyEuler[k] = CVector{0, 0, 0};
    b->KeyTranslate[k] = CVector{0, 0, 0};
    b->KeyScale[k] = CVector{1, 1, 1};
  });
  return true;
}

bool AddKey(CTree* tree, int k, int from) {
  if (!KeyOk(k) || !KeyOk(from)) return false;
  EveryBone(tree, [k, from](CNode* b) {
    CQuaternion q = HamiltonProduct(b->KeyQuaternion[k], b->KeyQuaternion[from]);
    q.Normalise();
    b->KeyQuaternion[k] = q;
    b->KeyEuler[k] = b->KeyEuler[k] + b->KeyEuler[from];
    b->KeyTranslate[k] = b->KeyTranslate[k] + b->KeyTranslate[from];
  });
  return true;
}

bool QuatsKey(CTree* tree, int k) {
  if (!KeyOk(k)) return false;
  EveryBone(tree, [k](CNode* b) {
    b->KeyQuaternion[k] = Folded(b, k);
    b->KeyEuler[k] = CVector{0, 0, 0};
  });
  return true;
}

bool EulersKey(CTree* tree, int k) {
  if (!KeyOk(k)) return false;
  EveryBone(tree, [k](CNode* b) {
    // SetEuler(x, y, z) builds Qz(-z) Qy(-y) Qx(-x), whose angles GetEulersDeg
    // reads as (-x, -y, -z): negated, they are the ones SetEuler takes back to q.
    const CQuaternion q = Folded(b, k);
    CVector e;
    q.GetEulersDeg(e.x, e.y, e.z);
    b->KeyEuler[k] = CVector{-e.x, -e.y, -e.z};
    b->KeyQuaternion[k].Id();
  });
  return true;
}
