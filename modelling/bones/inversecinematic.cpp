// Bone chains and inverse kinematics: chain matrices in two forms and the
// cyclic coordinate descent over the quaternions of the bones above a bone.
#include "modelling/bones/inversecinematic.h"

#include <math.h>  // Required for: acosf(), fabsf()

#include "foundation/quaternion.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/rotations.h"  // RotationsHamilton

CChainMatrices::CChainMatrices() {
  for (int k = 0; k < IK_CHAIN_CAPACITY; ++k) m[k].Id();
}

thread_local CNode* listnode[IK_CHAIN_CAPACITY];
thread_local int nlist = 0;
thread_local CChainMatrices Ms;
thread_local CVector positions[IK_CHAIN_CAPACITY];
thread_local float lengths[IK_CHAIN_CAPACITY];

int BuildBoneChain(CNode* bone, CNode* root) {
  nlist = 0;
  int count = 0;
  for (CNode* n = bone; n; n = n->Prev) {
    if (count >= IK_CHAIN_CAPACITY - 1) return nlist = 0;
    listnode[count++] = n;
    if (n == root) break;
  }
  return nlist = count;
}

// The local matrix of a bone: -pivot, scale, Euler, alteration, quaternion,
// +pivot, translation; `reduced` leaves out the scale and the alteration.
static CMatrix IkLocal(const CNode* n, bool reduced) {
  CMatrix local;
  local.Id();
  local.Translation(-n->Pivot.x, -n->Pivot.y, -n->Pivot.z);
  if (!reduced) local.Scaling(n->Scale);
  local.RotationDegre(n->Euler);
  if (!reduced) local.RotationDegre(n->Alteration);
  local.Mq(n->Quaternion);
  local.Translation(n->Pivot);
  local.Translation(n->Translate);
  return local;
}

static void IkChain(bool reduced) {
  const int count = nlist;
  if (count < 1 || count >= IK_CHAIN_CAPACITY) return;
  Ms[count].Id();
  int k = count - 1;
  if (reduced) Ms[k--].Id();
  for (; k >= 0; --k) Ms[k] = IkLocal(listnode[k], reduced) * Ms[k + 1];
  for (k = 0; k < count; ++k) positions[k] = listnode[k]->Pivot * Ms[k];
  for (k = 0; k + 1 < count; ++k) lengths[k] = (positions[k + 1] - positions[k]).Norme();
}

void CalcMatricesAndLengths() { IkChain(false); }

void CalcMatricesAndLengthsIC() { IkChain(true); }

// Unit v, or false when v has no length to divide by.
static bool IkUnit(CVector* v) {
  const float len = v->Norme();
  if (!(len > 0.0f)) return false;
  const float inv = 1.0f / len;
  if (!isfinite(inv)) return false;
  *v *= inv;
  return true;
}

static void IkSolve(CTree* tree, int id, const CVector& offset, bool scaled) {
  if (!tree || !tree->Root) return;
  CNode* bone = nullptr;
  tree->GetNodeById(tree->Root, &bone, id);
  if (!bone || BuildBoneChain(bone, tree->Root) == 0) return;
  CalcMatricesAndLengthsIC();
  if (nlist < 3) return;
  const CVector target = scaled ? positions[0] + 8.0f * offset : positions[0] - offset;
  // Entries 1 to nlist - 2 turn; the root's only child stays as well.
  int last = nlist - 2;
  if (listnode[nlist - 1]->NbChilds == 1) --last;
  for (int sweep = 0; sweep < 10; ++sweep) {
    for (int j = 1; j <= last; ++j) {
      const CVector end = positions[0];
      if ((target - end).Norme() <= 0.001f) continue;
      const CVector joint = positions[j];
      CVector a = target - joint;
      CVector b = end - joint;
      CVector axis;
      axis.cross(a, b);
      // Target, joint and bone in line (or a zero arm): no turn defined.
      if (!IkUnit(&axis) || !IkUnit(&a) || !IkUnit(&b)) continue;
      float c = a.dot(b);
      if (c > 1.0f) c = 1.0f;
      if (c < -1.0f) c = -1.0f;
      const float angle = -acosf(c);
      if (fabsf(angle) <= 0.001f) continue;
      const CVector w = angle * axis;
      CQuaternion& q = listnode[j]->Quaternion;
      CQuaternion pure;
      pure.Init(0.0f, w.x, w.y, w.z);
      const CQuaternion d = RotationsHamilton(pure, q);
      q.Init(q.s + 0.5f * d.s, q.x + 0.5f * d.x, q.y + 0.5f * d.y, q.z + 0.5f * d.z);
      q.Normalise();
      CalcMatricesAndLengthsIC();
    }
  }
}

void DoInverseCinematic(CTree* tree, int id, float dx, float dy, float dz) {
  CVector d;
  d.Init(dx, dy, dz);
  IkSolve(tree, id, d, true);
}

void DoInverseCinematicNoScale(CTree* tree, int id, float dx, float dy, float dz) {
  CVector d;
  d.Init(dx, dy, dz);
  IkSolve(tree, id, d, false);
}

int sign(int v) { return v <= 0 ? -1 : 1; }

float sign(float v) { return v > 0.0f ? 1.0f : -1.0f; }
