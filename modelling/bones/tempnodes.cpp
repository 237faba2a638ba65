// The slot-level primitives of the temporary nodes.
#include "modelling/bones/tempnodes.h"

#include <unordered_set>
#include <vector>

#include "mesh/object/object3d.h"

namespace {

int ChildCount(const CNode* n) {
  if (n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

void LinkParents(CNode* node, std::unordered_set<const CNode*>& seen, std::unordered_set<const CNode*>& path) {
  seen.insert(node);
  path.insert(node);
  for (int k = 0; k < ChildCount(node); ++k) {
    CNode* c = node->Childs[k];
    if (!c || path.count(c)) continue;
    c->Prev = node;
    if (!seen.count(c)) LinkParents(c, seen, path);
  }
  path.erase(node);
}

// node and every node below it, each once, node first.
std::vector<CNode*> Subtree(CNode* node) {
  std::vector<CNode*> out;
  std::unordered_set<const CNode*> seen;
  std::vector<CNode*> stack{node};
  while (!stack.empty()) {
    CNode* n = stack.back();
    stack.pop_back();
    if (!n || !seen.insert(n).second) continue;
    out.push_back(n);
    for (int k = ChildCount(n) - 1; k >= 0; --k) stack.push_back(n->Childs[k]);
  }
  return out;
}

void RemoveFromChilds(CNode** nodes, int count, CNode* node) {
  for (int i = 0; i < count; ++i) {
    CNode* p = nodes[i];
    if (!p) continue;
    for (int guard = 0; guard < NODE_CHILD_SLOTS && p->IndexNode(node) >= 0; ++guard) p->Del(node);
  }
}

}  // namespace

void SetPrev(CNode* node) {
  if (!node) return;
  std::unordered_set<const CNode*> seen, path;
  LinkParents(node, seen, path);
}

void recursPivotsTag(CNode* node) {
  if (!node) return;
  for (CNode* n : Subtree(node)) n->Tag = 1;
}

int deleteNode(CObject3D* obj, CNode** nodes, short& count, CNode* node) {
  const int n = count;
  if (!nodes || !node || n <= 0 || n > TEMP_NODES_MAX) return 0;
  int p = -1;
  for (int i = 0; i < n; ++i)
    if (nodes[i] == node) p = i;
  if (p < 0) return 0;
  RemoveFromChilds(nodes, n, node);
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
  const std::vector<CNode*> below = Subtree(node);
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
