// The shared node lists and the binding operations on them.
#include "modelling/bones/skinnodes.h"

#include <unordered_set>
#include <vector>

#include "mesh/object/object3d.h"

CNode* REC_NODES[REC_NODES_MAX];
int REC_NB_NODES = 0;
CNode* NODENEXTS[REC_NODES_MAX];
int N_NODENEXTS = 0;
int NODENEXTS_DEPTH = 0;
CNode* RNT_Nodes[RNT_NODES_MAX];
int nRNT_Nodes = 0;

namespace {

int UsedChildsOf(const CNode* n) {
  if (n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

// Preorder over node's subtree with each bone once: visit(bone, depth).
template <typename Visit>
void Preorder(CNode* node, int depth, Visit visit) {
  if (!node) return;
  std::unordered_set<const CNode*> seen;
  std::vector<std::pair<CNode*, int>> stack{{node, depth}};
  while (!stack.empty()) {
    const auto top = stack.back();
    stack.pop_back();
    if (!seen.insert(top.first).second) continue;
    if (!visit(top.first, top.second)) return;
    for (int k = UsedChildsOf(top.first) - 1; k >= 0; --k)
      if (top.first->Childs[k]) stack.push_back({top.first->Childs[k], top.second + 1});
  }
}

}  // namespace

void recursSkinNode(CTree* tree, CNode* node) {
  if (!tree || !node || REC_NB_NODES < 0) return;
  if (node == tree->Root) tree->ResetFlags();
  std::vector<CNode*> stack{node};
  while (!stack.empty() && REC_NB_NODES < REC_NODES_MAX) {
    CNode* n = stack.back();
    stack.pop_back();
    if (n->Id < 0 || n->Id >= TREE_MAX_IDS || tree->Visited[n->Id]) continue;
    tree->Visited[n->Id] = 1;
    REC_NODES[REC_NB_NODES++] = n;
    for (int k = UsedChildsOf(n) - 1; k >= 0; --k)
      if (n->Childs[k] && n->Childs[k] != tree->Root) stack.push_back(n->Childs[k]);
  }
}

void nodingSkinNode(CNode* node) {
  if (REC_NB_NODES < 0) return;
  Preorder(node, 0, [](CNode* n, int) {
    if (REC_NB_NODES >= REC_NODES_MAX) return false;
    REC_NODES[REC_NB_NODES++] = n;
    return true;
  });
}

void NEXTS(int depth, CNode* node) {
  if (N_NODENEXTS < 0) return;
  Preorder(node, depth, [](CNode* n, int d) {
    if (N_NODENEXTS >= REC_NODES_MAX) return false;
    NODENEXTS[N_NODENEXTS++] = n;
    if (d > NODENEXTS_DEPTH) NODENEXTS_DEPTH = d;
    return true;
  });
}

void ReplaceIndexC(CObject3D* obj, int from, int to) {
  if (!obj || !obj->Vertices) return;
  const unsigned short f = static_cast<unsigned short>(from), t = static_cast<unsigned short>(to);
  for (int i = 0; i < obj->nVertices; ++i)
    for (int k = 0; k < 4; ++k)
      if (BoneIndex(obj->Vertices[i], k) == f) SetBoneIndex(obj->Vertices[i], k, t);
}

float SizeIndex(CObject3D* obj, int id) {
  CVector lo{10000000.0f, 10000000.0f, 10000000.0f}, hi{-10000000.0f, -10000000.0f, -10000000.0f};
  const unsigned short b = static_cast<unsigned short>(id);
  for (int i = 0; obj && obj->Vertices && i < obj->nVertices; ++i) {
    const CVertex& v = obj->Vertices[i];
    if (BoneIndex(v, 0) != b && BoneIndex(v, 1) != b && BoneIndex(v, 2) != b && BoneIndex(v, 3) != b) continue;
    if (v.Stok.x < lo.x) lo.x = v.Stok.x;
    if (v.Stok.y < lo.y) lo.y = v.Stok.y;
    if (v.Stok.z < lo.z) lo.z = v.Stok.z;
    if (v.Stok.x > hi.x) hi.x = v.Stok.x;
    if (v.Stok.y > hi.y) hi.y = v.Stok.y;
    if (v.Stok.z > hi.z) hi.z = v.Stok.z;
  }
  float side = hi.x - lo.x;
  if (hi.y - lo.y > side) side = hi.y - lo.y;
  if (hi.z - lo.z > side) side = hi.z - lo.z;
  return side;
}

CNode* PREV_RECNODES(int k) {
  if (k < 0 || k >= REC_NB_NODES || k >= REC_NODES_MAX) return nullptr;
  const CNode* node = REC_NODES[k];
  CNode* parent = nullptr;
  for (int i = 0; i < REC_NB_NODES && i < REC_NODES_MAX; ++i) {
    CNode* p = REC_NODES[i];
    if (!p) continue;
    for (int c = 0; c < UsedChildsOf(p); ++c)
      if (p->Childs[c] == node) {
        parent = p;
        break;
      }
  }
  return parent;
}
