// Strict tree reduction over REC_NODES. Each listed bone's parent, length and
// subtree size sit in arrays rebuilt with the list, and the vertex box and
// vertex list of every 16-bit bone id follow the vertices as they move, so a
// step costs one pass over the list.
#include "modelling/bones/reducestrict.h"

#include <algorithm>      // Required for: std::sort(), std::lower_bound()
#include <unordered_set>  // Required for: the link check
#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/skinnodes.h"

namespace {

const int kReduceIds = 65536;
const float kReduceFar = 10000000.0f;  // the box sentinels of SizeIndex

struct ReduceBox {
  CVector lo, hi;
};

struct ReduceState {
  CObject3D* obj;
  CNode* root;
  int count;
  std::vector<std::pair<const CNode*, int>> at;  // list position by bone, sorted
  std::vector<int> parent;                   // list position of the parent, -1 none
  std::vector<float> length;                 // distance from the parent's pivot, 0 without one
  std::vector<int> subtree;                  // bones of the subtree, the bone included
  std::vector<ReduceBox> box;                // per id: box of the vertices naming it
  std::vector<std::vector<int>> named;       // per id: vertices naming it (repeats allowed)
};

// The links form a tree of at most REC_NODES_MAX bones: no bone reached twice,
// no null child, child counts within the slots.
bool ReduceLinksFormTree(CNode* root) {
  std::unordered_set<const CNode*> seen{root};
  std::vector<CNode*> stack{root};
  while (!stack.empty()) {
    CNode* n = stack.back();
    stack.pop_back();
    if (n->NbChilds < 0 || n->NbChilds > NODE_CHILD_SLOTS) return false;
    for (int k = 0; k < n->NbChilds; ++k) {
      CNode* c = n->Childs[k];
      if (!c || !seen.insert(c).second) return false;
      if ((int)seen.size() > REC_NODES_MAX) return false;
      stack.push_back(c);
    }
  }
  return true;
}

float ReduceDistance(const CVector& a, const CVector& b) {
  CVector d{b.x - a.x, b.y - a.y, b.z - a.z};
  return d.Norme();
}

CVector ReduceUnit(const CVector& from, const CVector& to) {
  CVector d{to.x - from.x, to.y - from.y, to.z - from.z};
  d.Normalise();
  return d;
}

int ReducePosition(const ReduceState& s, const CNode* node) {
  auto it = std::lower_bound(s.at.begin(), s.at.end(), std::make_pair(node, -1));
  return it != s.at.end() && it->first == node ? it->second : -1;
}

void ReduceRebuild(ReduceState& s) {
  REC_NB_NODES = 0;
  nodingSkinNode(s.root);
  const int n = REC_NB_NODES;
  s.count = n;
  s.at.clear();
  for (int i = 0; i < n; ++i) s.at.push_back({REC_NODES[i], i});
  std::sort(s.at.begin(), s.at.end());
  s.parent.assign(n, -1);
  for (int i = 0; i < n; ++i) {
    const CNode* node = REC_NODES[i];
    for (int k = 0; k < node->NbChilds; ++k) {
      const int c = ReducePosition(s, node->Childs[k]);
      if (c >= 0) s.parent[c] = i;  // the last listed parent wins
    }
  }
  s.length.assign(n, 0.0f);
  for (int i = 0; i < n; ++i)
    if (s.parent[i] >= 0) s.length[i] = ReduceDistance(REC_NODES[s.parent[i]]->Pivot, REC_NODES[i]->Pivot);
  s.subtree.assign(n, 1);
  for (int i = n - 1; i > 0; --i)
    if (s.parent[i] >= 0 && s.parent[i] < i) s.subtree[s.parent[i]] += s.subtree[i];
}

void ReduceBindingTables(ReduceState& s) {
  s.box.assign(kReduceIds, ReduceBox{{kReduceFar, kReduceFar, kReduceFar}, {-kReduceFar, -kReduceFar, -kReduceFar}});
  s.named.assign(kReduceIds, std::vector<int>());
  for (int i = 0; i < s.obj->nVertices; ++i) {
    const CVertex& v = s.obj->Vertices[i];
    unsigned short ids[4];
    GetBoneIndices(v, ids);
    for (int k = 0; k < 4; ++k) {
      bool again = false;
      for (int j = 0; j < k; ++j) again = again || ids[j] == ids[k];
      if (again) continue;
      s.named[ids[k]].push_back(i);
      ReduceBox& b = s.box[ids[k]];
      if (v.Stok.x < b.lo.x) b.lo.x = v.Stok.x;
      if (v.Stok.y < b.lo.y) b.lo.y = v.Stok.y;
      if (v.Stok.z < b.lo.z) b.lo.z = v.Stok.z;
      if (v.Stok.x > b.hi.x) b.hi.x = v.Stok.x;
      if (v.Stok.y > b.hi.y) b.hi.y = v.Stok.y;
      if (v.Stok.z > b.hi.z) b.hi.z = v.Stok.z;
    }
  }
}

// SizeIndex of the id, from its box.
float ReduceSize(const ReduceState& s, int id) {
  const ReduceBox& b = s.box[(unsigned short)id];
  float side = b.hi.x - b.lo.x;
  if (b.hi.y - b.lo.y > side) side = b.hi.y - b.lo.y;
  if (b.hi.z - b.lo.z > side) side = b.hi.z - b.lo.z;
  return side;
}

// Every slot naming `from` names `to`; the box and list of `to` take those of `from`.
void ReduceMoveVertices(ReduceState& s, int from, int to) {
  const unsigned short f = (unsigned short)from, t = (unsigned short)to;
  if (f == t) return;
  std::vector<int>& src = s.named[f];
  for (int i : src)
    for (int k = 0; k < 4; ++k)
      if (BoneIndex(s.obj->Vertices[i], k) == f) SetBoneIndex(s.obj->Vertices[i], k, t);
  std::vector<int>& dst = s.named[t];
  dst.insert(dst.end(), src.begin(), src.end());
  std::vector<int>().swap(src);
  ReduceBox& a = s.box[t];
  ReduceBox& b = s.box[f];
  if (b.lo.x < a.lo.x) a.lo.x = b.lo.x;
  if (b.lo.y < a.lo.y) a.lo.y = b.lo.y;
  if (b.lo.z < a.lo.z) a.lo.z = b.lo.z;
  if (b.hi.x > a.hi.x) a.hi.x = b.hi.x;
  if (b.hi.y > a.hi.y) a.hi.y = b.hi.y;
  if (b.hi.z > a.hi.z) a.hi.z = b.hi.z;
  b = ReduceBox{{kReduceFar, kReduceFar, kReduceFar}, {-kReduceFar, -kReduceFar, -kReduceFar}};
}

// o leaves p's children; `by` takes its slot (o's vertices are moved first).
void ReduceReplaceChild(CNode* p, CNode* o, CNode* by) {
  const int slot = p->IndexNode(o);
  if (slot < 0) return;
  p->Childs[slot] = by;
  by->Prev = p;
}

// Side leaves at forks: one step; false when no leaf qualifies.
bool ReduceSideLeaves(ReduceState& s) {
  for (int i = 0; i < s.count; ++i) {
    if (REC_NODES[i]->NbChilds != 0 || s.parent[i] < 0) continue;
    CNode* p = REC_NODES[s.parent[i]];
    if (p->NbChilds < 2) continue;
    int chains = 0, leaves = 0, forks = 0;
    CNode* chain = nullptr;
    for (int k = 0; k < p->NbChilds; ++k) {
      const int c = p->Childs[k]->NbChilds;
      if (c == 1) ++chains, chain = p->Childs[k];
      else if (c == 0) ++leaves;
      else ++forks;
    }
    if (chains != 1 || leaves < 1 || forks > 0) continue;
    for (int k = 0; k < p->NbChilds; ++k) {
      CNode* c = p->Childs[k];
      p->Childs[k] = nullptr;
      if (c == chain) continue;  // every other child is a leaf
      ReduceMoveVertices(s, c->Id, p->Id);
      delete c;
    }
    p->Childs[0] = chain;
    p->NbChilds = 1;
    chain->Prev = p;
    return true;
  }
  return false;
}

// Straight short bones: one merge; false without a candidate.
bool ReduceShortBone(ReduceState& s, float limit) {
  float best = 10000.0f;
  int pick = -1;
  for (int i = 0; i < s.count; ++i) {
    if (s.parent[i] < 0) continue;
    const CNode* o = REC_NODES[i];
    const CNode* p = REC_NODES[s.parent[i]];
    if (p->NbChilds != 1 || o->NbChilds != 1) continue;
    const CNode* c = o->Childs[0];
    if (c->NbChilds > 1) continue;
    const float d = s.length[i];
    if (!(d < best && d < limit)) continue;
    if (!(ReduceUnit(p->Pivot, o->Pivot).dot(ReduceUnit(o->Pivot, c->Pivot)) > 0.8f)) continue;
    if (c->NbChilds == 0 && !(ReduceSize(s, o->Id) + ReduceSize(s, c->Id) > d)) continue;
    pick = i;
    best = d;
  }
  if (pick < 0) return false;
  CNode* o = REC_NODES[pick];
  CNode* p = REC_NODES[s.parent[pick]];
  ReduceMoveVertices(s, o->Id, p->Id);
  ReduceReplaceChild(p, o, o->Childs[0]);
  delete o;
  return true;
}

// Coincident joints: one merge; false without a candidate. The merged bone's
// other children join its parent's children after the existing ones (a bone
// whose parent has no room for them is not merged).
bool ReduceCoincidentJoint(ReduceState& s, float threshold) {
  float best = 10000.0f;
  int pick = -1;
  for (int i = 0; i < s.count; ++i) {
    if (s.parent[i] < 0) continue;
    const CNode* o = REC_NODES[i];
    const CNode* p = REC_NODES[s.parent[i]];
    if (o->NbChilds < 1) continue;
    if (o->NbChilds > 1 && p->NbChilds - 1 + o->NbChilds > NODE_MAX_CHILDS) continue;
    const float d = s.length[i];
    if (d < best && d < threshold) pick = i, best = d;
  }
  if (pick < 0) return false;
  CNode* o = REC_NODES[pick];
  CNode* p = REC_NODES[s.parent[pick]];
  ReduceMoveVertices(s, o->Id, p->Id);
  ReduceReplaceChild(p, o, o->Childs[0]);
  for (int k = 1; k < o->NbChilds; ++k) {
    p->Childs[p->NbChilds++] = o->Childs[k];
    o->Childs[k]->Prev = p;
  }
  delete o;
  return true;
}

enum ReduceRemoval { kReduceNone, kReduceChain, kReduceLeaf, kReduceEnd };

// Cheapest bone first: one removal; false without a candidate.
bool ReduceCheapest(ReduceState& s) {
  float shortest = 1000000.0f;
  for (int i = 0; i < s.count; ++i)
    if (s.parent[i] >= 0 && s.length[i] < shortest) shortest = s.length[i];
  bool rules = false;
  for (int i = 0; i < s.count; ++i) {
    REC_NODES[i]->Mark = 0;
    if (s.parent[i] >= 0 && s.length[i] < 2.0f * shortest) rules = true;
  }
  float best = 1000000.0f;
  ReduceRemoval kind = kReduceNone;
  int pick = -1;
  for (int i = 0; rules && i < s.count; ++i) {
    if (s.parent[i] < 0) continue;
    const CNode* o = REC_NODES[i];
    const CNode* p = REC_NODES[s.parent[i]];
    const float len = s.length[i];
    if (o->NbChilds == 1) {
      const CNode* ch = o->Childs[0];
      const float w = p->NbChilds == 1 && ch->NbChilds == 1 ? 0.5f : 1.0f;
      const float score = ReduceDistance(o->Pivot, ch->Pivot) * w;
      bool aligned = false;
      if (score < best && ReduceUnit(o->Pivot, ch->Pivot).dot(ReduceUnit(p->Pivot, o->Pivot)) > 0.9f) {
        pick = i, kind = kReduceChain, best = score;
        aligned = true;
      }
      if (!aligned && len < best && s.subtree[ReducePosition(s, ch)] < 3) pick = i, kind = kReduceChain, best = len;
    } else if (o->NbChilds == 0 && len < best) {
      pick = i, kind = kReduceLeaf, best = len;
    }
  }
  for (int i = 0; i < s.count; ++i) {
    const CNode* q = REC_NODES[i];
    if (q->NbChilds != 1 || q->Childs[0]->NbChilds != 0) continue;
    const float score = 2.0f * ReduceSize(s, q->Childs[0]->Id);
    if (score < best) pick = i, kind = kReduceEnd, best = score;
  }
  if (kind == kReduceNone) return false;
  CNode* o = REC_NODES[pick];
  if (kind == kReduceEnd) {
    CNode* c = o->Childs[0];
    ReduceMoveVertices(s, c->Id, o->Id);
    o->NbChilds = 0;
    o->Childs[0] = nullptr;
    delete c;
    return true;
  }
  CNode* p = REC_NODES[s.parent[pick]];
  ReduceMoveVertices(s, o->Id, p->Id);
  if (kind == kReduceChain) {
    ReduceReplaceChild(p, o, o->Childs[0]);
  } else {
    const int slot = p->IndexNode(o);
    p->Childs[slot] = p->Childs[p->NbChilds - 1];
    p->Childs[--p->NbChilds] = nullptr;
  }
  delete o;
  return true;
}

// Ids become list positions; slots name the new ids, or the root for a value
// naming no surviving bone below 1024 (65535 and 6666 stay).
void ReduceRenumber(ReduceState& s) {
  ReduceRebuild(s);
  std::vector<unsigned short> to(kReduceIds, 0);
  to[65535] = 65535;
  to[6666] = 6666;
  std::vector<char> taken(REC_NODES_MAX, 0);
  for (int i = 0; i < s.count; ++i) {
    const int id = REC_NODES[i]->Id;
    if (id >= 0 && id < REC_NODES_MAX && !taken[id]) to[id] = (unsigned short)i, taken[id] = 1;
  }
  for (int i = 0; i < s.count; ++i) {
    REC_NODES[i]->Id = i;
    REC_NODES[i]->Mark = 0;
  }
  for (int v = 0; v < s.obj->nVertices; ++v) {
    unsigned short ids[4];
    GetBoneIndices(s.obj->Vertices[v], ids);
    for (unsigned short& id : ids) id = to[id];
    SetBoneIndices(s.obj->Vertices[v], ids);
  }
}

}  // namespace

int ReduceTreeStrict(CObject3D* obj, CNode* root, int target) {
  if (!root) {
    REC_NB_NODES = 0;
    return 0;
  }
  if (!obj || !AllFaceCornersValid(*obj) || !ReduceLinksFormTree(root)) return -1;
  ReduceState s;
  s.obj = obj;
  s.root = root;
  ReduceRebuild(s);
  if (root->NbChilds == 0) return 1;
  if (target < 0) target = s.count;
  ReduceBindingTables(s);

  CVector lo = root->Pivot, hi = root->Pivot;
  float longest = 0.0f;
  for (int i = 0; i < s.count; ++i) {
    const CVector& p = REC_NODES[i]->Pivot;
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
    if (s.length[i] > longest) longest = s.length[i];
  }
  float half = 0.5f * (hi.x - lo.x);
  if (0.5f * (hi.y - lo.y) > half) half = 0.5f * (hi.y - lo.y);
  if (0.5f * (hi.z - lo.z) > half) half = 0.5f * (hi.z - lo.z);
  const float limit = half * 0.14285715f;
  const float threshold = 0.001f * longest;

  while (ReduceSideLeaves(s)) ReduceRebuild(s);
  while (s.count >= target && ReduceShortBone(s, limit)) ReduceRebuild(s);
  while (s.count >= target && ReduceCoincidentJoint(s, threshold)) ReduceRebuild(s);
  while (s.count >= target && ReduceCheapest(s)) ReduceRebuild(s);
  ReduceRenumber(s);
  return s.count;
}
