// Bone chains and inverse kinematics: chain matrices in two forms and the
// cyclic coordinate descent over the quaternions of the bones above a bone.
#include "modelling/bones/inversecinematic.h"

#include <math.h>  // Required for: acosf(), fabsf()

#include "foundation/quaternion.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/rotations.h"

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

// A x B and p x M, the products of CMatrix written out here so that the
// chain loops inline them (the same operations in the same order).
static inline void IkProduct(const CMatrix& A, const CMatrix& B, CMatrix* R) {
  const float* a = A.m;
  const float* b = B.m;
  for (int i = 0; i < 4; i++) {
    const float* ar = a + 4 * i;
    for (int j = 0; j < 4; j++)
      R->m[4 * i + j] = ar[0] * b[j] + ar[1] * b[4 + j] + ar[2] * b[8 + j] + ar[3] * b[12 + j];
  }
}

static inline CVector IkPoint(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  return CVector{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                 p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

static void IkLengths(int top) {
  for (int k = 0; k <= top && k + 1 < nlist; ++k) lengths[k] = (positions[k + 1] - positions[k]).Norme();
}

// Entries `top` down to 0 of Ms from the local matrices, then their positions;
// the entries above keep what they hold.
static void IkChainBelow(const CMatrix* locals, int top) {
  CMatrix* ms = Ms.m;
  CVector* pos = positions;
  for (int k = top; k >= 0; --k) IkProduct(locals[k], ms[k + 1], &ms[k]);
  for (int k = 0; k <= top; ++k) pos[k] = IkPoint(listnode[k]->Pivot, ms[k]);
}

static void IkChain(bool reduced) {
  const int count = nlist;
  if (count < 1 || count >= IK_CHAIN_CAPACITY) return;
  CMatrix locals[IK_CHAIN_CAPACITY];
  Ms[count].Id();
  int top = count - 1;
  if (reduced) {
    Ms[top].Id();
    positions[top] = listnode[top]->Pivot * Ms[top];
    --top;
  }
  for (int k = 0; k <= top; ++k) locals[k] = IkLocal(listnode[k], reduced);
  IkChainBelow(locals, top);
  IkLengths(count - 1);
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

// The solver's chain: the reduced local matrices with the part before the
// quaternion (-pivot, Euler) kept, since only quaternions turn. A turned joint
// recomputes its own local matrix and the chain entries below it: the same
// values as the whole reduced chain, with the entries above left as they are.
// The solver reads no lengths: they are taken once its positions are final.
struct IkSolverChain {
  CMatrix prefix[IK_CHAIN_CAPACITY];
  CMatrix locals[IK_CHAIN_CAPACITY];

  // prefix x Mq(quaternion), then +pivot and the translation.
  void Local(int k) {
    const CNode* n = listnode[k];
    const CMatrix q = QuaternionMatrix(n->Quaternion);
    CMatrix& m = locals[k];
    IkProduct(prefix[k], q, &m);
    m.Translation(n->Pivot);
    m.Translation(n->Translate);
  }
  // The whole reduced chain (as CalcMatricesAndLengthsIC).
  void Start() {
    const int top = nlist - 1;
    for (int k = 0; k < top; ++k) {
      const CNode* n = listnode[k];
      prefix[k].Id();
      prefix[k].Translation(-n->Pivot.x, -n->Pivot.y, -n->Pivot.z);
      prefix[k].RotationDegre(n->Euler);
      Local(k);
    }
    Ms[nlist].Id();
    Ms[top].Id();
    positions[top] = listnode[top]->Pivot * Ms[top];
    IkChainBelow(locals, top - 1);
  }
  void Turned(int j) {
    Local(j);
    IkChainBelow(locals, j);
  }
};

// The bone that CTree::GetNodeById finds from Root (the first one reached
// with that id, each id entered once, Root never entered again as a child),
// with the walk's marks in a bit set of its own instead of the tree's table,
// and the walk ended at the find.
struct IkFind {
  CNode* root;
  int id;
  CNode* found = nullptr;
  unsigned char seen[TREE_MAX_IDS / 8] = {};

  void Walk(CNode* n) {
    if (!n || n->Id < 0 || n->Id >= TREE_MAX_IDS) return;
    unsigned char& bit = seen[n->Id >> 3];
    const unsigned char mask = static_cast<unsigned char>(1u << (n->Id & 7));
    if (bit & mask) return;
    bit |= mask;
    if (n->Id == id) {
      found = n;
      return;
    }
    const int count = n->NbChilds < 0 ? 0 : (n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS);
    for (int k = 0; k < count && !found; ++k)
      if (n->Childs[k] != root) Walk(n->Childs[k]);
  }
};

static void IkSolve(CTree* tree, int id, const CVector& offset, bool scaled) {
  if (!tree || !tree->Root) return;
  IkFind find{tree->Root, id};
  find.Walk(tree->Root);
  CNode* bone = find.found;
  if (!bone || BuildBoneChain(bone, tree->Root) == 0) return;
  if (nlist < 3) {
    CalcMatricesAndLengthsIC();
    return;
  }
  IkSolverChain chain;  // entries past nlist stay unwritten
  chain.Start();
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
      const CQuaternion d = HamiltonProduct(pure, q);
      q.Init(q.s + 0.5f * d.s, q.x + 0.5f * d.x, q.y + 0.5f * d.y, q.z + 0.5f * d.z);
      q.Normalise();
      chain.Turned(j);
    }
  }
  IkLengths(nlist - 1);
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
