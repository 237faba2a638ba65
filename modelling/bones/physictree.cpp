#include "modelling/bones/physictree.h"

#include <memory>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/matrix_mxn.h"
#include "modelling/bones/bonetree.h"

bool CalculatePhysicBonesTreeRoot = true;

namespace {

void Set3(CMatrix_MxN& b, int at, const CVector& v) {
  b.m[at] = v.x;
  b.m[at + 1] = v.y;
  b.m[at + 2] = v.z;
}

// J at (row, col) and its transpose at (col, row).
void PatchBoth(CMatrix_MxN& A, int row, int col, const CMatrix_MxN& J) {
  A.Patch(row, col, &J);
  std::unique_ptr<CMatrix_MxN> t(J.Transpose());
  if (t) A.Patch(col, row, t.get());
}

CQuaternion Integrated(const CQuaternion& q, const CVector& w, float h) {
  CQuaternion r;
  r.s = q.s - h * (q.x * w.x + q.y * w.y + q.z * w.z);
  r.x = q.x + h * (q.s * w.x + w.y * q.z - w.z * q.y);
  r.y = q.y + h * (q.s * w.y + w.z * q.x - w.x * q.z);
  r.z = q.z + h * (q.s * w.z + w.x * q.y - w.y * q.x);
  r.Normalise();
  return r;
}

}  // namespace

int AssemblePhysicTree(CTree* tree, int key, int vit, const CVector& move, int base, float momentum, float velocity,
                       const CVector& gravity, PhysicTreeSystem* out) {
  out->nodes.clear();
  out->A.Free();
  out->b.Free();
  if (key < 0 || key >= NODE_KEYS || vit < 0 || vit >= NODE_KEYS) return PHYSIC_TREE_BAD_KEY;
  if (!tree || !tree->Root) return PHYSIC_TREE_DONE;
  int n = 0;
  tree->GetNbEntries(tree->Root, &n);
  if (n > PHYSIC_TREE_NODES) return PHYSIC_TREE_TOO_LARGE;
  std::vector<CNode*>& nodes = out->nodes;
  nodes.assign(static_cast<size_t>(n), nullptr);
  int links = 0;
  for (int i = 0; i < n; ++i) {
    tree->GetNodeById(tree->Root, &nodes[size_t(i)], i);
    if (!nodes[size_t(i)]) {
      nodes.clear();
      return PHYSIC_TREE_GAP;
    }
    links += nodes[size_t(i)]->NbChilds;
  }
  const int u = 6 * n + 4 * links;
  CMatrix_MxN &A = out->A, &b = out->b;
  if (!A.Init(u, u) || !b.Init(u, 1)) {
    A.Free();
    b.Free();
    return PHYSIC_TREE_DONE;
  }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 6; ++k) A.m[size_t(6 * i + k) * size_t(u) + size_t(6 * i + k)] = k < 3 ? momentum : velocity;
  Set3(b, 0, move);
  Set3(b, 3, gravity);
  for (int i = 1; i < n; ++i) {
    Set3(b, 6 * i, nodes[size_t(i)]->KeyEuler[vit]);
    Set3(b, 6 * i + 3, nodes[size_t(i)]->KeyTranslate[vit] + gravity);
  }
  int row = 6 * n;
  CMatrix_MxN J1, J2;
  for (int i = 0; i < n; ++i) {
    const CNode* node = nodes[size_t(i)];
    CMatrix R;
    R.Id();
    R.Mq(node->KeyQuaternion[vit]);
    for (int c = 0; c < node->NbChilds; ++c, row += 4) {
      const CNode* child = node->Childs[c];
      if (!child) continue;
      const CVector bone = child->Pivot - node->Pivot;
      const CVector r = (base != 0 && i == 0) ? CVector{0, bone.Norme(), 0} * R : bone * R;
      J1.Jacobian(r, 1.0f);
      J2.Jacobian(CVector{0, 0, 0}, -1.0f);
      PatchBoth(A, row, 6 * i, J1);
      PatchBoth(A, row, 6 * child->Id, J2);
    }
  }
  return PHYSIC_TREE_DONE;
}

void ApplyPhysicTree(const CTree* tree, const PhysicTreeSystem& system, const float* x, int key, int vit, float dt,
                     int base) {
  const float h = dt * 0.5f;
  for (size_t i = 0; i < system.nodes.size(); ++i) {
    CNode* node = system.nodes[i];
    if (node->NbChilds > 1) continue;
    const float* s = x + 6 * i;
    const CVector w = {s[0], s[1], s[2]}, v = {s[3], s[4], s[5]};
    const CQuaternion q = Integrated(node->KeyQuaternion[key], w, h);
    const bool root = node == tree->Root || !node->Prev;
    if (!root || CalculatePhysicBonesTreeRoot) {
      if (base >= 2 && root)
        node->KeyQuaternion[key].Id();
      else
        node->KeyQuaternion[key] = q;
      node->KeyEuler[key] = CVector{0, 0, 0};
    }
    node->KeyQuaternion[vit] = q;
    node->KeyEuler[vit] = w;
    node->KeyTranslate[vit] = v;
  }
}

int CalculatePhysicBonesTree(CTree* tree, int key, int vit, const CVector& move, float dt, int base, float momentum,
                             float velocity, const CVector& gravity) {
  PhysicTreeSystem system;
  const int r = AssemblePhysicTree(tree, key, vit, move, base, momentum, velocity, gravity, &system);
  if (r != PHYSIC_TREE_DONE || !system.A.m) return r;
  std::unique_ptr<CMatrix_MxN> x(system.A.ResolveAXBInPlace(&system.b));
  if (x) ApplyPhysicTree(tree, system, x->m, key, vit, dt, base);
  return PHYSIC_TREE_DONE;
}
