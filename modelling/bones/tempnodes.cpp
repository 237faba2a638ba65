// The slot-level primitives of the temporary nodes and the straightening of a
// single-child chain.
#include "modelling/bones/tempnodes.h"

#include <unordered_set>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/hooks.h"  // Required for: ModellingMessage()

namespace {

int TempNodesChildCount(const CNode* n) {
  if (n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

void TempNodesLinkParents(CNode* node, std::unordered_set<const CNode*>& seen,
                          std::unordered_set<const CNode*>& path) {
  seen.insert(node);
  path.insert(node);
  for (int k = 0; k < TempNodesChildCount(node); ++k) {
    CNode* c = node->Childs[k];
    if (!c || path.count(c)) continue;
    c->Prev = node;
    if (!seen.count(c)) TempNodesLinkParents(c, seen, path);
  }
  path.erase(node);
}

// node and every node below it, each once, node first.
std::vector<CNode*> TempNodesSubtree(CNode* node) {
  std::vector<CNode*> out;
  std::unordered_set<const CNode*> seen;
  std::vector<CNode*> stack{node};
  while (!stack.empty()) {
    CNode* n = stack.back();
    stack.pop_back();
    if (!n || !seen.insert(n).second) continue;
    out.push_back(n);
    for (int k = TempNodesChildCount(n) - 1; k >= 0; --k) stack.push_back(n->Childs[k]);
  }
  return out;
}

// Every entry naming node leaves every child list of the table (the last
// child takes its slot, as CNode::Del does).
void TempNodesUnlinkEverywhere(CNode** nodes, int count, CNode* node) {
  for (int i = 0; i < count; ++i) {
    CNode* p = nodes[i];
    if (!p) continue;
    for (int k = TempNodesChildCount(p) - 1; k >= 0; --k)
      if (p->Childs[k] == node) {
        const int last = TempNodesChildCount(p) - 1;
        p->Childs[k] = p->Childs[last];
        p->Childs[last] = nullptr;
        p->NbChilds = last;
      }
  }
}

int TempNodesSlotOf(CNode** nodes, int count, const CNode* node) {
  int p = -1;
  for (int i = 0; i < count; ++i)
    if (nodes[i] == node) p = i;
  return p;
}

}  // namespace

bool TempNodesMeshUsable(const CObject3D* obj) { return !obj || AllFaceCornersValid(*obj); }

void SetPrev(CNode* node) {
  if (!node) return;
  std::unordered_set<const CNode*> seen, path;
  TempNodesLinkParents(node, seen, path);
}

void recursPivotsTag(CNode* node) {
  if (!node) return;
  for (CNode* n : TempNodesSubtree(node)) n->Tag = 1;
}

int deleteNode(CObject3D* obj, CNode** nodes, short& count, CNode* node) {
  const int n = count;
  if (!nodes || !node || n <= 0 || n > TEMP_NODES_MAX) return 0;
  const int p = TempNodesSlotOf(nodes, n, node);
  if (p < 0) return 0;
  TempNodesUnlinkEverywhere(nodes, n, node);
  if (p != n - 1) {
    ReplaceNodingIndex(obj, n - 1, p);
    delete node;
    nodes[p] = nodes[n - 1];
    if (nodes[p]) nodes[p]->Id = p;
  } else {
    delete node;
  }
  nodes[n - 1] = nullptr;
  count = static_cast<short>(n - 1);
  return 1;
}

void RecursReplaceNodingNode(CObject3D* obj, int index, CNode* node) {
  if (!node) return;
  const std::vector<CNode*> below = TempNodesSubtree(node);
  std::unordered_set<int> ids;
  for (CNode* n : below) ids.insert(n->Id);
  const unsigned short to = static_cast<unsigned short>(index);
  for (int i = 0; obj && obj->Vertices && i < obj->nVertices; ++i)
    for (int k = 0; k < 2; ++k)
      if (ids.count(BoneIndex(obj->Vertices[i], k))) SetBoneIndex(obj->Vertices[i], k, to);
  for (CNode* n : below)
    if (n != node) n->Id = -1;
}

void ReplaceNodingIndex(CObject3D* obj, int from, int to) {
  if (!obj || !obj->Vertices) return;
  const unsigned short f = static_cast<unsigned short>(from), t = static_cast<unsigned short>(to);
  for (int i = 0; i < obj->nVertices; ++i)
    for (int k = 0; k < 2; ++k)
      if (BoneIndex(obj->Vertices[i], k) == f) SetBoneIndex(obj->Vertices[i], k, t);
}

void FormatIndicesAndWeights(CObject3D* obj) {
  if (!obj || !obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i)
    for (int k = 2; k < 4; ++k) {
      SetBoneIndex(obj->Vertices[i], k, 0);
      SetBoneWeight(obj->Vertices[i], k, 0.0f);
    }
}

void CopyDataNode(CNode* dst, const CNode* src) {
  if (!dst || !src || dst == src) return;
  dst->Pivot = src->Pivot;
  dst->Quaternion = src->Quaternion;
  dst->Euler = src->Euler;
  dst->Scale = src->Scale;
  dst->Translate = src->Translate;
  for (int k = 0; k < NODE_KEYS; ++k) {
    dst->KeyQuaternion[k] = src->KeyQuaternion[k];
    dst->KeyEuler[k] = src->KeyEuler[k];
    dst->KeyTranslate[k] = src->KeyTranslate[k];
    dst->KeyScale[k] = src->KeyScale[k];
  }
}

int OptimizeNode(CObject3D* obj, CNode** nodes, short& count, CNode* A, CNode* B) {
  const int n = count;
  if (!nodes || !A || !B || A == B || n <= 0 || n > TEMP_NODES_MAX) return 0;
  if (TempNodesSlotOf(nodes, n, A) < 0 || TempNodesSlotOf(nodes, n, B) < 0) return 0;
  if (!TempNodesMeshUsable(obj)) return 0;
  int listed = 0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; nodes[i] && k < TempNodesChildCount(nodes[i]); ++k)
      if (nodes[i]->Childs[k] == B) ++listed;
  if (listed > 1) {
    ModellingMessage("There is nothing to do with your selection.");
    return 0;
  }
  // Parents from node 0 only: a node it does not reach has none.
  for (int i = 0; i < n; ++i)
    if (nodes[i]) nodes[i]->Prev = nullptr;
  SetPrev(nodes[0]);
  CNode* r = B->Prev;
  if (!r) return 0;
  // The old path from B's parent up to the node below A.
  std::vector<CNode*> path;
  CNode* D = B;
  if (r != A) {
    CNode* cur = r;
    for (;;) {
      if (TempNodesChildCount(cur) != 1 || static_cast<int>(path.size()) >= n) return 0;
      path.push_back(cur);
      if (cur->Prev == A) break;
      if (!cur->Prev) return 0;
      cur = cur->Prev;
    }
    D = cur;
  }
  int slot = 0;
  for (int k = 0; k < TempNodesChildCount(A); ++k)
    if (A->Childs[k] == D) slot = k;
  A->Childs[slot] = B;
  if (A->NbChilds <= 0) A->NbChilds = 1;
  if (A->Id > 0)
    for (int k = 0; k < 256; ++k) {
      A->KeyQuaternion[k] = HamiltonProduct(A->KeyQuaternion[k], D->KeyQuaternion[k]);
      A->KeyTranslate[k] = A->KeyTranslate[k] + D->KeyTranslate[k];
    }
  FormatIndicesAndWeights(obj);
  for (CNode* x : path) {
    ReplaceNodingIndex(obj, x->Id, A->Id);
    deleteNode(obj, nodes, count, x);
  }
  return 1;
}
