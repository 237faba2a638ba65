// Deleting temporary nodes and the chain queries.
#include "modelling/bones/nodedelete.h"

#include <math.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/tempnodes.h"
#include "modelling/hooks.h"  // Required for: ModellingMessage()

namespace {

int NodeDeleteChilds(const CNode* n) {
  if (n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

bool NodeDeleteTable(CNode** nodes, short count) { return nodes && count > 0 && count <= TEMP_NODES_MAX; }

// Parents from node 0 only: a node it does not reach has none.
void NodeDeleteParents(CNode** nodes, int count) {
  for (int i = 0; i < count; ++i)
    if (nodes[i]) nodes[i]->Prev = nullptr;
  if (count > 0) SetPrev(nodes[0]);
}

// The chain's next bone, or null at a leaf, a fork or a bone met before.
CNode* NodeDeleteNext(CNode* bone, std::unordered_set<const CNode*>& seen) {
  if (NodeDeleteChilds(bone) != 1 || !bone->Childs[0]) return nullptr;
  CNode* next = bone->Childs[0];
  return seen.insert(next).second ? next : nullptr;
}

void NodeDeleteDistance(CNode* bone, float* m, CVector from, float a, std::unordered_set<const CNode*>& seen) {
  for (int k = 0; k < NodeDeleteChilds(bone); ++k) {
    CNode* ch = bone->Childs[k];
    if (!ch || !seen.insert(ch).second) continue;
    const CVector d = ch->Pivot - from;
    const float dist = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    if (*m < dist + a) *m = dist + a;
    NodeDeleteDistance(ch, m, ch->Pivot, *m, seen);
  }
}

}  // namespace

int IsNode(const CObject3D* obj, int id) {
  if (!obj || !obj->Vertices || id < 0 || id > 65535) return 0;
  const unsigned short b = static_cast<unsigned short>(id);
  for (int i = 0; i < obj->nVertices; ++i)
    if (BoneIndex(obj->Vertices[i], 0) == b || BoneIndex(obj->Vertices[i], 1) == b) return 1;
  return 0;
}

int DeleteNode(CObject3D* obj, CNode** nodes, short& count, int id) {
  if (!NodeDeleteTable(nodes, count) || id < 0 || id >= count || !nodes[id]) return 0;
  if (!TempNodesMeshUsable(obj)) return 0;
  NodeDeleteParents(nodes, count);
  CNode* n = nodes[id];
  CNode* p = n->Prev;
  if (!p && id != 0) {
    deleteNode(obj, nodes, count, n);
    return 0;
  }
  if (NodeDeleteChilds(n) > 0) return 1;
  if (p) RecursReplaceNodingNode(obj, p->Id, n);
  n->NbChilds = 0;
  for (int i = 0; i < count;) {
    if (nodes[i] && nodes[i]->Id < 0 && nodes[i] != n && deleteNode(obj, nodes, count, nodes[i])) continue;
    ++i;
  }
  for (int i = 0; i < count; ++i)
    if (nodes[i]) nodes[i]->Prev = nullptr;
  if (count > 1) SetPrev(nodes[0]);
  for (int i = 1; i < count;) {
    if (nodes[i] && nodes[i] != n && !nodes[i]->Prev && deleteNode(obj, nodes, count, nodes[i])) continue;
    ++i;
  }
  deleteNode(obj, nodes, count, n);
  return 0;
}

void SanitizerAndCleaning(CObject3D* obj, CNode** nodes, short& count) {
  if (!NodeDeleteTable(nodes, count) || !TempNodesMeshUsable(obj)) return;
  for (int id = 0; id < count;) {
    if (IsNode(obj, id)) {
      ++id;
      continue;
    }
    const short before = count;
    const int refused = DeleteNode(obj, nodes, count, id);
    // A slot left in place without a deletion is passed.
    id += refused || count == before ? 1 : 0;
  }
  if (obj) obj->Modified = 1;
}

void DeleteWOPivotsAfter(CObject3D* obj, CNode** nodes, short& count, int id) {
  if (!NodeDeleteTable(nodes, count) || id < 0 || id >= count || !nodes[id]) return;
  if (!TempNodesMeshUsable(obj)) return;
  for (int i = 0; i < count; ++i)
    if (nodes[i]) nodes[i]->Tag = 0;
  recursPivotsTag(nodes[id]);
  nodes[id]->Tag = 0;
  for (int i = 0; obj && obj->Vertices && i < obj->nVertices; ++i)
    for (int k = 0; k < 2; ++k) {
      const int b = BoneIndex(obj->Vertices[i], k);
      if (b < count && nodes[b] && nodes[b]->Tag) SetBoneIndex(obj->Vertices[i], k, static_cast<unsigned short>(id));
    }
  for (int i = 0; i < count;) {
    if (nodes[i] && nodes[i]->Tag && deleteNode(obj, nodes, count, nodes[i])) continue;
    ++i;
  }
}

int DeletePivotAndReplace(CObject3D* obj, CNode** nodes, short& count, int k) {
  const int n = count;
  if (!NodeDeleteTable(nodes, count) || k < 0 || k >= n || !nodes[k]) return 0;
  if (!TempNodesMeshUsable(obj)) return 0;
  CNode* node = nodes[k];
  std::unordered_map<const CNode*, int> slot;
  for (int i = 0; i < n; ++i)
    if (nodes[i]) slot[nodes[i]] = i;
  int parent = -1;
  for (int i = 0; i < n; ++i)
    for (int c = 0; nodes[i] && nodes[i] != node && c < NodeDeleteChilds(nodes[i]); ++c)
      if (nodes[i]->Childs[c] == node) parent = i;
  if (parent < 0) return 0;
  std::vector<int> moved(n);
  for (int i = 0; i < n; ++i) moved[i] = i < k ? i : i - 1;
  moved[k] = moved[parent];
  std::vector<CNode*> order;
  for (int i = 0; i < n; ++i)
    if (i != k) order.push_back(nodes[i]);
  for (CNode* r : order) {
    if (!r) continue;
    for (int c = 0; c < NodeDeleteChilds(r); ++c) {
      auto it = slot.find(r->Childs[c]);
      if (it != slot.end()) r->Childs[c] = order[moved[it->second]];
    }
  }
  for (int i = 0; i < static_cast<int>(order.size()); ++i)
    if (order[i]) order[i]->Id = i;
  delete node;
  for (int i = 0; i < n; ++i) nodes[i] = i < n - 1 ? order[i] : nullptr;
  count = static_cast<short>(n - 1);
  for (int i = 0; obj && obj->Vertices && i < obj->nVertices; ++i)
    for (int s = 0; s < 4; ++s) {
      const int b = BoneIndex(obj->Vertices[i], s);
      if (b < n) SetBoneIndex(obj->Vertices[i], s, static_cast<unsigned short>(moved[b]));
    }
  return 1;
}

int MergePrevNext(CObject3D* obj, CNode** nodes, short& count, int s) {
  if (!NodeDeleteTable(nodes, count) || s < 0 || s >= count || !nodes[s] || !TempNodesMeshUsable(obj)) return 0;
  CNode* node = nodes[s];
  CNode* parent = nullptr;
  for (int i = 0; i < count; ++i)
    for (int c = 0; nodes[i] && nodes[i] != node && c < NodeDeleteChilds(nodes[i]); ++c)
      if (nodes[i]->Childs[c] == node) parent = nodes[i];
  CNode* child = NodeDeleteChilds(node) == 1 ? node->Childs[0] : nullptr;
  if (!parent || !child || child == node) {
    ModellingMessage("Not attached to a Node.");
    return 0;
  }
  std::vector<int> places;
  for (int c = 0; c < NodeDeleteChilds(parent); ++c)
    if (parent->Childs[c] == node) places.push_back(c);
  if (!DeletePivotAndReplace(obj, nodes, count, s)) return 0;
  for (int c : places) parent->Childs[c] = child;
  child->Prev = parent;
  if (obj) obj->Modified = 1;
  return 1;
}

int CountNextNode(CNode* bone) {
  if (!bone) return 0;
  std::unordered_set<const CNode*> seen{bone};
  int steps = 0;
  for (CNode* b = NodeDeleteNext(bone, seen); b; b = NodeDeleteNext(b, seen)) ++steps;
  return steps;
}

float HauteurNextNode(CNode* bone) {
  if (!bone) return 0;
  std::unordered_set<const CNode*> seen{bone};
  CNode* last = bone;
  for (CNode* b = NodeDeleteNext(bone, seen); b; b = NodeDeleteNext(b, seen)) last = b;
  return last->Pivot.y;
}

void DistanceNextNodeP(CNode* bone, float* m, CVector from, float a) {
  if (!bone || !m) return;
  std::unordered_set<const CNode*> seen{bone};
  NodeDeleteDistance(bone, m, from, a, seen);
}

float DistanceNextNode(CNode* bone) {
  float m = 0;
  if (bone) DistanceNextNodeP(bone, &m, bone->Pivot, 0);
  return m;
}
