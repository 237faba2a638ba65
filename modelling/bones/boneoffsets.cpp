// Bone offsets and grounds: the selected bone's pose carried through its keys.
#include "modelling/bones/boneoffsets.h"

#include <math.h>  // Required for: fabsf

#include <vector>

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

const int kOffsetsLast = NODE_KEYS - 1;

bool OffsetsValidKey(int k) { return k >= 0 && k < NODE_KEYS; }

CNode* OffsetsSelected(CTree* tree, int selected) {
  if (!tree || !tree->Root || selected < 0) return nullptr;
  CNode* out = nullptr;
  tree->GetNodeById(tree->Root, &out, selected);
  return out;
}

// Every bone once, by id.
std::vector<CNode*> OffsetsBones(CTree* tree) {
  std::vector<CNode*> table(TREE_MAX_IDS, nullptr);
  const int n = tree->Bones(table.data());
  std::vector<CNode*> bones;
  for (int i = 0; i < n && i < TREE_MAX_IDS; i++)
    if (table[i]) bones.push_back(table[i]);
  return bones;
}

float& OffsetsComponent(CVector& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

bool OffsetsValidAxis(int axis) { return axis >= 0 && axis <= 2; }

// R(e, q): the rotation the bone carries.
CMatrix OffsetsRotation(const CVector& e, const CQuaternion& q) {
  CMatrix m;
  m.Id();
  m.RotationDegre(e);
  m.Mq(q);
  return m;
}

// Q(e, q) = E(e)·q.
CQuaternion OffsetsQuat(const CVector& e, const CQuaternion& q) {
  CQuaternion qe;
  qe.Id();
  qe.SetEuler(e.x, e.y, e.z);
  return HamiltonProduct(qe, q);
}

void OffsetsNormalise(CQuaternion& q) {
  if (q.Norme() > 0.0f) q.Normalise(); else q.Id();
}

// Keys first..last of n take the matrix offset from key `from` to the pose.
void OffsetsDifferences(CNode* n, int from, int first, int last, bool shift) {
  const CMatrix M = OffsetsRotation(n->Euler, n->Quaternion);
  const CMatrix M0 = OffsetsRotation(n->KeyEuler[from], n->KeyQuaternion[from]);
  const CMatrix D = M0.Inverse4x4() * M;
  const CVector dT{n->Translate.x - n->KeyTranslate[from].x, n->Translate.y - n->KeyTranslate[from].y,
                   n->Translate.z - n->KeyTranslate[from].z};
  for (int k = first; k <= last; k++) {
    const CMatrix Mk = OffsetsRotation(n->KeyEuler[k], n->KeyQuaternion[k]) * D;
    float a, b, c;
    Mk.EulersDegrees(&a, &b, &c);
    n->KeyEuler[k].Init(0, 0, 0);
    CQuaternion q;
    q.Id();
    q.SetEuler(a, b, c);
    OffsetsNormalise(q);
    n->KeyQuaternion[k] = q;
    if (shift) {
      n->KeyTranslate[k].x += dT.x;
      n->KeyTranslate[k].y += dT.y;
      n->KeyTranslate[k].z += dT.z;
    }
  }
}

void OffsetsSubtract(CVector& v, const CVector& t) {
  v.x -= t.x;
  v.y -= t.y;
  v.z -= t.z;
}

}  // namespace

int FixActualNode(CTree* tree, int selected, int K) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K)) return 0;
  for (int k = K; k <= kOffsetsLast; k++) {
    n->KeyEuler[k] = n->Euler;
    n->KeyQuaternion[k] = n->Quaternion;
    n->KeyTranslate[k] = n->Translate;
  }
  return 1;
}

int ActualNodeAxis(CTree* tree, int selected, int K, int axis) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K) || !OffsetsValidAxis(axis)) return 0;
  for (int k = K; k <= kOffsetsLast; k++) {
    n->KeyEuler[k] = n->Euler;
    n->KeyQuaternion[k] = n->Quaternion;
    OffsetsComponent(n->KeyTranslate[k], axis) = OffsetsComponent(n->Translate, axis);
  }
  return 1;
}

int TransNodeAxis(CTree* tree, int selected, int K, int axis) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K) || !OffsetsValidAxis(axis)) return 0;
  for (int k = K; k <= kOffsetsLast; k++)
    OffsetsComponent(n->KeyTranslate[k], axis) = OffsetsComponent(n->Translate, axis);
  return 1;
}

int AdaptNode(CTree* tree, int selected, int K) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K)) return 0;
  const CQuaternion cur = OffsetsQuat(n->Euler, n->Quaternion);
  const CQuaternion key = OffsetsQuat(n->KeyEuler[K], n->KeyQuaternion[K]);
  const CQuaternion D = HamiltonProduct(key.Inverse(), cur);
  for (int k = K; k <= kOffsetsLast; k++) {
    tree->ReadKey(k);
    CQuaternion q = HamiltonProduct(OffsetsQuat(n->Euler, n->Quaternion), D);
    OffsetsNormalise(q);
    n->Euler.Init(0, 0, 0);
    n->KeyEuler[k].Init(0, 0, 0);
    n->Quaternion = q;
    n->KeyQuaternion[k] = q;
  }
  tree->ReadKey(K);
  return 1;
}

int NodePoseDifferences(CTree* tree, int selected, int K, bool shift) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K)) return 0;
  OffsetsDifferences(n, K, K, kOffsetsLast, shift);
  return 1;
}

int DifferencesStartEnd(CTree* tree, int selected, int S, int E, bool shift) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(S) || S >= E) return 0;
  const int last = E - 1 < kOffsetsLast ? E - 1 : kOffsetsLast;
  OffsetsDifferences(n, S, S, last, shift);
  return 1;
}

int AdaptGround(CTree* tree, int selected, int K) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K)) return 0;
  const CVector T = n->Translate;
  for (int k = K; k <= kOffsetsLast; k++) OffsetsSubtract(n->KeyTranslate[k], T);
  tree->ReadKey(K);
  return 1;
}

int FixAndAdaptGround(CTree* tree, int selected, int K) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K)) return 0;
  const CVector T = n->Translate;
  for (int k = K; k <= kOffsetsLast; k++) {
    CVector& t = n->KeyTranslate[k];
    OffsetsSubtract(t, T);
    if (fabsf(t.x) > fabsf(t.z)) t.x = 0.0f; else t.z = 0.0f;
  }
  tree->ReadKey(K);
  return 1;
}

int ApplyGround(CTree* tree, int selected, int K) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K)) return 0;
  const std::vector<CNode*> bones = OffsetsBones(tree);
  float h = -10000.0f;
  for (CNode* b : bones)
    if (b->Pivot.y > h) h = b->Pivot.y;
  for (int k = K; k <= kOffsetsLast; k++) {
    tree->ReadKey(k);
    tree->MatrixPalette();
    float m = -100000.0f;
    for (CNode* b : bones) {
      if (b->Id < 0 || b->Id >= tree->MatrixCount || !tree->Matrices) continue;
      const CVector p = b->Pivot * tree->Matrices[b->Id];
      if (p.y > m) m = p.y;
    }
    n->KeyTranslate[k].y = h - m;
  }
  tree->ReadKey(K);
  return 1;
}

int RecenterTree(CObject3D* obj, CTree* tree, int selected, int K) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!obj || !n || !OffsetsValidKey(K)) return OFFSETS_NONE;
  if (obj->nVertices < 0 || (obj->nVertices > 0 && !obj->Vertices) || !AllFaceCornersValid(*obj))
    return OFFSETS_REFUSED;
  const CVector P = n->Pivot;
  for (CNode* b : OffsetsBones(tree)) OffsetsSubtract(b->Pivot, P);
  for (int i = 0; i < obj->nVertices; i++) OffsetsSubtract(obj->Vertices[i].Stok, P);
  obj->Modified = 1;
  tree->ReadKey(K);
  return OFFSETS_DONE;
}

int AdaptTranslate(CTree* tree, int selected, int K) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K)) return 0;
  const CVector T = n->Translate;
  n->Translate.Init(0, 0, 0);
  for (int k = K; k <= kOffsetsLast; k++) OffsetsSubtract(n->KeyTranslate[k], T);
  return 1;
}

int AddTranslate(CTree* tree, int selected, int K) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K) || K >= kOffsetsLast) return 0;
  const CVector T = n->Translate;
  for (int k = K + 1; k <= kOffsetsLast; k++) {
    n->KeyTranslate[k].x += T.x;
    n->KeyTranslate[k].y += T.y;
    n->KeyTranslate[k].z += T.z;
  }
  return 1;
}

int ResetTranslate(CTree* tree, int selected, int K, bool control) {
  CNode* n = OffsetsSelected(tree, selected);
  if (!n || !OffsetsValidKey(K)) return 0;
  n->Translate.Init(0, 0, 0);
  if (control)
    for (int k = K + 1; k <= kOffsetsLast; k++) n->KeyTranslate[k].Init(0, 0, 0);
  return 1;
}
