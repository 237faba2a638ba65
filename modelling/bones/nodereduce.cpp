// The reduction and refinement tools of the temporary nodes and their
// renumbering. Each tool works on REC_NODES, rebuilt from the root; a bone the
// tool deletes leaves every listed child list and the table at once, so the
// renumbering never meets it again.
#include "modelling/bones/nodereduce.h"

#include <math.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/skinnodes.h"
#include "modelling/bones/tempnodes.h"

namespace {

int NodeReduceChilds(const CNode* n) {
  if (n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

bool NodeReduceTable(CNode** nodes, short count) { return nodes && count > 0 && count <= TEMP_NODES_MAX; }

float NodeReduceDistance(const CNode* a, const CNode* b) {
  const CVector d = a->Pivot - b->Pivot;
  return sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

// REC_NODES rebuilt from root, returned as a copy.
std::vector<CNode*> NodeReduceList(CNode* root) {
  REC_NB_NODES = 0;
  if (root) nodingSkinNode(root);
  return std::vector<CNode*>(REC_NODES, REC_NODES + REC_NB_NODES);
}

// Takes the entry at k out of x's children: the later ones move down, or the
// last one takes its place.
void NodeReduceTakeOut(CNode* x, int k, bool lastTakesSlot) {
  const int n = NodeReduceChilds(x);
  if (k < 0 || k >= n) return;
  if (lastTakesSlot) {
    x->Childs[k] = x->Childs[n - 1];
  } else {
    for (int j = k; j + 1 < n; ++j) x->Childs[j] = x->Childs[j + 1];
  }
  x->Childs[n - 1] = nullptr;
  x->NbChilds = n - 1;
}

// Deletes c: its entry in x (first occurrence) goes as the rule says, any
// other entry naming it in the list's bones closes up, and its table slot is
// emptied until the renumbering refills the table.
void NodeReduceDrop(std::vector<CNode*>& list, CNode** nodes, CNode* x, CNode* c, bool lastTakesSlot) {
  for (int k = 0; k < NodeReduceChilds(x); ++k)
    if (x->Childs[k] == c) {
      NodeReduceTakeOut(x, k, lastTakesSlot);
      break;
    }
  for (CNode* b : list) {
    if (b == c) continue;
    for (int k = NodeReduceChilds(b) - 1; k >= 0; --k)
      if (b->Childs[k] == c) NodeReduceTakeOut(b, k, false);
  }
  for (int i = 0; i < TEMP_NODES_MAX; ++i)
    if (nodes[i] == c) nodes[i] = nullptr;
  for (auto& b : list)
    if (b == c) b = nullptr;
  delete c;
}

// c's children appended to x's (x itself skipped, within the child slots).
void NodeReduceAppendChilds(CNode* x, const CNode* c) {
  for (int k = 0; k < NodeReduceChilds(c); ++k) {
    CNode* ch = c->Childs[k];
    if (!ch || ch == x || x->NbChilds >= NODE_CHILD_SLOTS) continue;
    x->Childs[x->NbChilds++] = ch;
  }
}

// A child the tools may merge or delete: not the bone itself, not the root.
bool NodeReduceCandidate(const CNode* x, const CNode* c, const CNode* root) { return c && c != x && c != root; }

bool NodeReduceLeaf(const CNode* c) { return NodeReduceChilds(c) == 0; }

// Pass 1: a child on its parent.
bool NodeReduceChildOnParent(CObject3D* obj, CNode** nodes, std::vector<CNode*>& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    CNode* x = list[i];
    for (int k = 0; k < NodeReduceChilds(x); ++k) {
      CNode* c = x->Childs[k];
      if (!NodeReduceCandidate(x, c, list[0]) || !(NodeReduceDistance(c, x) < SMALLF2)) continue;
      ReplaceIndexC(obj, c->Id, x->Id);
      NodeReduceAppendChilds(x, c);
      NodeReduceDrop(list, nodes, x, c, false);
      return true;
    }
  }
  return false;
}

// Pass 2: two coincident siblings.
bool NodeReduceCoincidentSiblings(CObject3D* obj, CNode** nodes, std::vector<CNode*>& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    CNode* x = list[i];
    CNode *cj = nullptr, *ck = nullptr;
    for (int j = 0; j < NodeReduceChilds(x); ++j) {
      CNode* a = x->Childs[j];
      if (!NodeReduceCandidate(x, a, list[0])) continue;
      for (int k = 0; k < NodeReduceChilds(x); ++k) {
        CNode* b = x->Childs[k];
        if (k == j || b == a || !NodeReduceCandidate(x, b, list[0]) || !(NodeReduceDistance(a, b) < SMALLF2)) continue;
        cj = a, ck = b;
        break;
      }
    }
    if (!cj) continue;
    ReplaceIndexC(obj, ck->Id, cj->Id);
    NodeReduceAppendChilds(cj, ck);
    NodeReduceDrop(list, nodes, x, ck, false);
    return true;
  }
  return false;
}

// Pass 3: a leaf on a sibling.
bool NodeReduceLeafOnSibling(CObject3D* obj, CNode** nodes, std::vector<CNode*>& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    CNode* x = list[i];
    CNode *cj = nullptr, *ck = nullptr;
    for (int j = 0; j < NodeReduceChilds(x); ++j) {
      CNode* a = x->Childs[j];
      if (!NodeReduceCandidate(x, a, list[0]) || !NodeReduceLeaf(a)) continue;
      for (int k = 0; k < NodeReduceChilds(x); ++k) {
        CNode* b = x->Childs[k];
        if (k == j || b == a || !b || !(NodeReduceDistance(a, b) < SMALLF2)) continue;
        cj = a, ck = b;
        break;
      }
    }
    if (!cj) continue;
    ReplaceIndexC(obj, cj->Id, ck->Id);
    NodeReduceDrop(list, nodes, x, cj, false);
    return true;
  }
  return false;
}

// The root's leaf children leave it one by one; a root then left with one child
// gives way to it. The new root.
CNode* NodeReduceDropRoot(CNode* root) {
  for (bool found = true; found;) {
    found = false;
    for (int k = 0; k < NodeReduceChilds(root); ++k) {
      CNode* c = root->Childs[k];
      if (c && c != root && NodeReduceLeaf(c)) {
        NodeReduceTakeOut(root, k, false);
        found = true;
        break;
      }
    }
  }
  if (NodeReduceChilds(root) == 1 && root->Childs[0] && root->Childs[0] != root) return root->Childs[0];
  return root;
}

void NodeReduceCopyKeys(CNode* dst, const CNode* src) {
  for (int k = 0; k < NODE_KEYS; ++k) {
    dst->KeyQuaternion[k] = src->KeyQuaternion[k];
    dst->KeyEuler[k] = src->KeyEuler[k];
    dst->KeyTranslate[k] = src->KeyTranslate[k];
    dst->KeyScale[k] = src->KeyScale[k];
  }
}

// The ends eaten while the list (rebuilt by `build`) has more than target
// bones; only bones X with `eligible` (X) are examined.
template <typename Build, typename Eligible>
void NodeReduceEat(CObject3D* obj, CNode** nodes, int keepKeys, int target, Build build, Eligible eligible) {
  for (bool first = true;; first = false) {
    std::vector<CNode*> list = build();
    if (first)
      for (CNode* b : list) b->Tag = 0;
    const int n = static_cast<int>(list.size());
    if (target >= n || n < 2) return;
    CNode *x = nullptr, *c = nullptr;
    for (int i = 1; i < n && !x; ++i) {
      CNode* b = list[i];
      if (!eligible(b)) continue;
      float best = 10000.0f;
      for (int k = 0; k < NodeReduceChilds(b); ++k) {
        CNode* ch = b->Childs[k];
        if (!NodeReduceCandidate(b, ch, list[0]) || !NodeReduceLeaf(ch) || ch->Tag != 0) continue;
        const float d = NodeReduceDistance(ch, b);
        if (d < best) best = d, c = ch, x = b;
      }
    }
    if (!x) return;
    ReplaceIndexC(obj, c->Id, x->Id);
    if (keepKeys) NodeReduceCopyKeys(x, c);
    NodeReduceDrop(list, nodes, x, c, true);
    x->Tag = 1;
  }
}

// A preorder walk from bone, each bone once: visit (bone, flag, reached from).
template <typename Visit>
void NodeReduceSelWalk(CNode* bone, int selected, int flag, Visit visit) {
  if (!bone) return;
  struct Step {
    CNode* bone;
    int flag;
    CNode* from;
  };
  std::unordered_set<const CNode*> seen;
  std::vector<Step> stack{{bone, flag, nullptr}};
  while (!stack.empty()) {
    const Step s = stack.back();
    stack.pop_back();
    if (!s.bone || !seen.insert(s.bone).second) continue;
    if (REC_NB_NODES >= REC_NODES_MAX) return;
    REC_NODES[REC_NB_NODES++] = s.bone;
    visit(s.bone, s.flag, s.from);
    const int below = s.bone->Id == selected ? 1 : s.flag;
    for (int k = NodeReduceChilds(s.bone) - 1; k >= 0; --k) stack.push_back({s.bone->Childs[k], below, s.bone});
  }
}

int NodeReduceOptimize(CObject3D* obj, CNode** nodes, short& count, float factor) {
  if (!NodeReduceTable(nodes, count) || !nodes[0] || !TempNodesMeshUsable(obj)) return 0;
  const float limit = obj ? obj->CalculateRadius() * factor : 0.0f;
  for (int i = 0; i < count; ++i)
    if (nodes[i]) nodes[i]->Prev = nullptr;
  SetPrev(nodes[0]);
  float best = -1000.0f;
  CNode *parent = nullptr, *child = nullptr;
  for (int i = 0; i < count; ++i) {
    CNode* b = nodes[i];
    if (!b || !b->Prev || NodeReduceChilds(b) != 1 || !b->Childs[0]) continue;
    const int cid = b->Childs[0]->Id;
    if (cid < 0 || cid >= count || !nodes[cid]) continue;
    CVector u = b->Pivot - b->Prev->Pivot, v = nodes[cid]->Pivot - b->Pivot;
    const float lu = u.Norme(), lv = v.Norme();
    if (!(lu > 0) || !(lv > 0)) continue;
    const float dot = (u.x * v.x + u.y * v.y + u.z * v.z) / (lu * lv);
    if (dot > 0.8f && lv < limit && dot > best) best = dot, parent = b->Prev, child = nodes[cid];
  }
  return parent ? OptimizeNode(obj, nodes, count, parent, child) : 0;
}

}  // namespace

void nodingSkinNodeSel(CNode* bone, int selected, int flag) {
  if (REC_NB_NODES < 0) return;
  NodeReduceSelWalk(bone, selected, flag, [](CNode* b, int f, CNode*) { b->Flag = f; });
}

void nodingSkinNodeSelP(CNode* bone, int selected, int flag) {
  if (REC_NB_NODES < 0) return;
  NodeReduceSelWalk(bone, selected, flag, [](CNode* b, int f, CNode* from) {
    b->Flag = f;
    b->Prev = from;
  });
}

void RenumberNoding(CObject3D* obj, CNode** nodes, short& count, CNode* root, bool changed) {
  if (!nodes) return;
  const int old = count < 0 ? 0 : count > TEMP_NODES_MAX ? static_cast<int>(TEMP_NODES_MAX) : count;
  std::vector<CNode*> list = NodeReduceList(root);
  if (list.size() > TEMP_NODES_MAX) list.resize(TEMP_NODES_MAX);
  std::unordered_map<const CNode*, int> position;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) position[list[i]] = i;
  // The new position of every old slot; a node no longer reached goes to the root.
  std::vector<unsigned short> moved(old, 0);
  std::unordered_set<CNode*> gone;
  for (int s = 0; s < old; ++s) {
    auto it = position.find(nodes[s]);
    if (it != position.end()) {
      moved[s] = static_cast<unsigned short>(it->second);
    } else if (nodes[s]) {
      gone.insert(nodes[s]);
    }
  }
  for (int i = 0; obj && obj->Vertices && i < obj->nVertices; ++i)
    for (int k = 0; k < 4; ++k) {
      const int b = BoneIndex(obj->Vertices[i], k);
      if (b < old) SetBoneIndex(obj->Vertices[i], k, moved[b]);
    }
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    list[i]->Id = i;
    list[i]->Mark = 0;
  }
  for (CNode* g : gone) delete g;
  for (int i = 0; i < TEMP_NODES_MAX; ++i) nodes[i] = i < static_cast<int>(list.size()) ? list[i] : nullptr;
  count = static_cast<short>(list.size());
  if (changed && obj) obj->Modified = 1;
}

void ReduceTreeStrictClose(CObject3D* obj, CNode** nodes, short& count) {
  if (!NodeReduceTable(nodes, count) || !nodes[0] || !TempNodesMeshUsable(obj)) return;
  for (auto pass : {NodeReduceChildOnParent, NodeReduceCoincidentSiblings, NodeReduceLeafOnSibling})
    for (;;) {
      std::vector<CNode*> list = NodeReduceList(nodes[0]);
      if (list.size() < 2 || !pass(obj, nodes, list)) break;
    }
  CNode* root = nodes[0];
  CVector lo, hi;
  Box(obj, lo, hi);
  if (root->Pivot.y > (hi.y - lo.y) * 1.02f + lo.y) root = NodeReduceDropRoot(root);
  RenumberNoding(obj, nodes, count, root, true);
}

void ReduceTreeEnding(CObject3D* obj, CNode** nodes, short& count, int keepKeys, int target) {
  if (!NodeReduceTable(nodes, count) || !nodes[0] || !TempNodesMeshUsable(obj)) return;
  NodeReduceEat(obj, nodes, keepKeys, target, [&] { return NodeReduceList(nodes[0]); }, [](CNode*) { return true; });
  RenumberNoding(obj, nodes, count, nodes[0], true);
}

void ReduceTreeEndingFromSelected(CObject3D* obj, CNode** nodes, short& count, int keepKeys, int target,
                                  int selected) {
  if (!NodeReduceTable(nodes, count) || !nodes[0] || !TempNodesMeshUsable(obj)) return;
  auto build = [&] {
    REC_NB_NODES = 0;
    nodingSkinNodeSel(nodes[0], selected, 0);
    return std::vector<CNode*>(REC_NODES, REC_NODES + REC_NB_NODES);
  };
  NodeReduceEat(obj, nodes, keepKeys, target, build, [](CNode* b) { return b->Flag != 0; });
  RenumberNoding(obj, nodes, count, nodes[0], true);
}

void ReduceTreeEndingFromSelectedLast(CObject3D* obj, CNode** nodes, short& count, int, int, int selected) {
  if (!NodeReduceTable(nodes, count) || !nodes[0] || !TempNodesMeshUsable(obj)) return;
  REC_NB_NODES = 0;
  nodingSkinNodeSelP(nodes[0], selected, 0);
  const std::vector<CNode*> list(REC_NODES, REC_NODES + REC_NB_NODES);
  for (CNode* l : list) {
    CNode* p = l->Prev;
    if (!l->Flag || !NodeReduceLeaf(l) || !p || NodeReduceChilds(p) != 1) continue;
    ReplaceIndexC(obj, l->Id, p->Id);
    p->Childs[0] = nullptr;
    p->NbChilds = 0;
  }
  RenumberNoding(obj, nodes, count, nodes[0], true);
}

void ReduceTreeSons(CObject3D* obj, CNode** nodes, short& count) {
  if (!NodeReduceTable(nodes, count) || !nodes[0] || !TempNodesMeshUsable(obj)) return;
  for (bool full = false; !full;) {
    std::vector<CNode*> list = NodeReduceList(nodes[0]);
    CNode* x = nullptr;
    for (CNode* b : list)
      if (NodeReduceChilds(b) > TREE_RECORD_MAX_CHILDS) {
        x = b;
        break;
      }
    if (!x) break;
    std::vector<CNode*> groups;
    while (static_cast<int>(groups.size()) + NodeReduceChilds(x) > TREE_RECORD_MAX_CHILDS) {
      if (list.size() >= TEMP_NODES_MAX) {
        full = true;
        break;
      }
      CNode* g = new CNode(x, static_cast<int>(list.size()));
      g->Pivot = x->Pivot;
      g->Flag = 0;
      // The last group may take fewer than 16 children (47 give 16, 16 and 15).
      const int have = NodeReduceChilds(x);
      const int take = have < TREE_RECORD_MAX_CHILDS ? have : TREE_RECORD_MAX_CHILDS;
      for (int k = 0; k < take; ++k) g->Childs[k] = x->Childs[k];
      g->NbChilds = take;
      const int left = have - take;
      for (int k = 0; k < left; ++k) x->Childs[k] = x->Childs[k + take];
      for (int k = left; k < have; ++k) x->Childs[k] = nullptr;
      x->NbChilds = left;
      list.push_back(g);
      groups.push_back(g);
    }
    for (CNode* g : groups) x->Childs[x->NbChilds++] = g;
  }
  RenumberNoding(obj, nodes, count, nodes[0], true);
}

void DeleteFirstNode(CObject3D* obj, CNode** nodes, short& count) {
  if (!NodeReduceTable(nodes, count) || !nodes[0] || !TempNodesMeshUsable(obj)) return;
  if (obj) obj->Modified = 1;
  RenumberNoding(obj, nodes, count, NodeReduceDropRoot(nodes[0]), true);
}

void MergeNode(CObject3D* obj, CNode** nodes, short& count, CNode* parent, CNode* child) {
  if (!NodeReduceTable(nodes, count) || !nodes[0] || !TempNodesMeshUsable(obj)) return;
  std::vector<CNode*> list = NodeReduceList(nodes[0]);
  bool listed = false;
  for (CNode* b : list) listed = listed || b == parent;
  int at = -1;
  for (int k = 0; listed && k < NodeReduceChilds(parent); ++k)
    if (parent->Childs[k] == child) at = k;
  if (at >= 0 && NodeReduceCandidate(parent, child, list[0])) {
    ReplaceIndexC(obj, child->Id, parent->Id);
    NodeReduceAppendChilds(parent, child);
    child->NbChilds = 0;
    NodeReduceTakeOut(parent, at, false);
    NodeReduceDrop(list, nodes, parent, child, false);
  }
  RenumberNoding(obj, nodes, count, nodes[0], false);
}

int OPTIMIZEBONES(CObject3D* obj, CNode** nodes, short& count) { return NodeReduceOptimize(obj, nodes, count, 0.1f); }

int OPTIMIZEBONESMORE(CObject3D* obj, CNode** nodes, short& count) {
  return NodeReduceOptimize(obj, nodes, count, 0.25f);
}

int SUBDIVISEBONES(CObject3D* obj, CNode** nodes, short& count) {
  if (!NodeReduceTable(nodes, count) || !TempNodesMeshUsable(obj)) return 0;
  const int start = count;
  int added = 0;
  for (int i = 0; i < start && count < TEMP_NODES_MAX; ++i) {
    CNode* n = nodes[i];
    if (!n || NodeReduceChilds(n) != 1 || !n->Childs[0]) continue;
    const int cid = n->Childs[0]->Id;
    if (cid < 0 || cid >= count || !nodes[cid] || NodeReduceChilds(nodes[cid]) != 1 || !nodes[cid]->Childs[0]) continue;
    CNode* c = nodes[cid];
    const int gid = c->Childs[0]->Id;
    if (gid < 0 || gid >= count || !nodes[gid]) continue;
    CNode* g = nodes[gid];
    CNode* m = new CNode(nullptr, count);
    m->Flag = 0;
    m->Childs[0] = c;
    m->NbChilds = 1;
    m->Pivot = (n->Pivot + c->Pivot * 2.0f) * 0.33333334f;
    c->Pivot = (g->Pivot + c->Pivot * 2.0f) * 0.33333334f;
    n->Childs[0] = m;
    nodes[count] = m;
    count = static_cast<short>(count + 1);
    ++added;
  }
  return added;
}
