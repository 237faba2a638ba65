// Literal forms of the strict tree reduction and of the full face flood, kept
// as oracles: the reduction finds every parent by a search of the whole list
// (PREV_RECNODES), every vertex box by a scan (SizeIndex), every subtree by
// NEXTS and moves vertices with ReplaceIndexC; the flood recurses and compares
// each reached face with every face of the mesh.
#pragma once

#include <unordered_set>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/skinnodes.h"

namespace reduce_literal {

inline bool LinksFormTree(CNode* root) {
  std::unordered_set<const CNode*> seen{root};
  std::vector<CNode*> stack{root};
  while (!stack.empty()) {
    CNode* n = stack.back();
    stack.pop_back();
    if (n->NbChilds < 0 || n->NbChilds > NODE_CHILD_SLOTS) return false;
    for (int k = 0; k < n->NbChilds; ++k) {
      CNode* c = n->Childs[k];
      if (!c || !seen.insert(c).second || (int)seen.size() > REC_NODES_MAX) return false;
      stack.push_back(c);
    }
  }
  return true;
}

inline void Rebuild(CNode* root) {
  REC_NB_NODES = 0;
  nodingSkinNode(root);
}

inline float Length(const CNode* p, const CNode* o) {
  CVector d{o->Pivot.x - p->Pivot.x, o->Pivot.y - p->Pivot.y, o->Pivot.z - p->Pivot.z};
  return d.Norme();
}

inline CVector Unit(const CVector& a, const CVector& b) {
  CVector d{b.x - a.x, b.y - a.y, b.z - a.z};
  d.Normalise();
  return d;
}

inline int SubtreeCount(CNode* n) {
  N_NODENEXTS = 0;
  NODENEXTS_DEPTH = 0;
  NEXTS(0, n);
  return N_NODENEXTS;
}

inline void PutInSlot(CNode* p, CNode* o, CNode* by) {
  for (int k = 0; k < p->NbChilds; ++k)
    if (p->Childs[k] == o) {
      p->Childs[k] = by;
      by->Prev = p;
      return;
    }
}

inline bool SideLeaves(CObject3D* obj) {
  for (int i = 0; i < REC_NB_NODES; ++i) {
    CNode* leaf = REC_NODES[i];
    CNode* p = PREV_RECNODES(i);
    if (leaf->NbChilds != 0 || !p || p->NbChilds < 2) continue;
    int chains = 0, leaves = 0, forks = 0;
    CNode* chain = nullptr;
    for (int k = 0; k < p->NbChilds; ++k) {
      if (p->Childs[k]->NbChilds == 1) ++chains, chain = p->Childs[k];
      else if (p->Childs[k]->NbChilds == 0) ++leaves;
      else ++forks;
    }
    if (chains != 1 || leaves < 1 || forks > 0) continue;
    for (int k = 0; k < p->NbChilds; ++k) {
      CNode* c = p->Childs[k];
      p->Childs[k] = nullptr;
      if (c == chain) continue;
      ReplaceIndexC(obj, c->Id, p->Id);
      delete c;
    }
    p->Childs[0] = chain;
    p->NbChilds = 1;
    chain->Prev = p;
    return true;
  }
  return false;
}

inline bool ShortBone(CObject3D* obj, float limit) {
  float best = 10000.0f;
  int pick = -1;
  for (int i = 0; i < REC_NB_NODES; ++i) {
    CNode* o = REC_NODES[i];
    CNode* p = PREV_RECNODES(i);
    if (!p || p->NbChilds != 1 || o->NbChilds != 1) continue;
    CNode* c = o->Childs[0];
    if (c->NbChilds > 1) continue;
    const float d = Length(p, o);
    if (!(d < best && d < limit)) continue;
    if (!(Unit(p->Pivot, o->Pivot).dot(Unit(o->Pivot, c->Pivot)) > 0.8f)) continue;
    if (c->NbChilds == 0 && !(SizeIndex(obj, o->Id) + SizeIndex(obj, c->Id) > d)) continue;
    pick = i;
    best = d;
  }
  if (pick < 0) return false;
  CNode* o = REC_NODES[pick];
  CNode* p = PREV_RECNODES(pick);
  ReplaceIndexC(obj, o->Id, p->Id);
  PutInSlot(p, o, o->Childs[0]);
  delete o;
  return true;
}

inline bool CoincidentJoint(CObject3D* obj, float threshold) {
  float best = 10000.0f;
  int pick = -1;
  for (int i = 0; i < REC_NB_NODES; ++i) {
    CNode* o = REC_NODES[i];
    CNode* p = PREV_RECNODES(i);
    if (!p || o->NbChilds < 1) continue;
    if (o->NbChilds > 1 && p->NbChilds - 1 + o->NbChilds > NODE_MAX_CHILDS) continue;
    const float d = Length(p, o);
    if (d < best && d < threshold) pick = i, best = d;
  }
  if (pick < 0) return false;
  CNode* o = REC_NODES[pick];
  CNode* p = PREV_RECNODES(pick);
  ReplaceIndexC(obj, o->Id, p->Id);
  PutInSlot(p, o, o->Childs[0]);
  for (int k = 1; k < o->NbChilds; ++k) {
    p->Childs[p->NbChilds++] = o->Childs[k];
    o->Childs[k]->Prev = p;
  }
  delete o;
  return true;
}

inline bool Cheapest(CObject3D* obj) {
  float shortest = 1000000.0f;
  for (int i = 0; i < REC_NB_NODES; ++i) {
    CNode* p = PREV_RECNODES(i);
    if (p && Length(p, REC_NODES[i]) < shortest) shortest = Length(p, REC_NODES[i]);
  }
  bool rules = false;
  for (int i = 0; i < REC_NB_NODES; ++i) {
    REC_NODES[i]->Mark = 0;
    CNode* p = PREV_RECNODES(i);
    if (p && Length(p, REC_NODES[i]) < 2.0f * shortest) rules = true;
  }
  float best = 1000000.0f;
  int kind = 0, pick = -1;  // 1 removal, 2 leaf drop, 3 end drop
  for (int i = 0; rules && i < REC_NB_NODES; ++i) {
    CNode* o = REC_NODES[i];
    CNode* p = PREV_RECNODES(i);
    if (!p) continue;
    const float len = Length(p, o);
    if (o->NbChilds == 1) {
      CNode* ch = o->Childs[0];
      const float w = p->NbChilds == 1 && ch->NbChilds == 1 ? 0.5f : 1.0f;
      const float score = Length(o, ch) * w;
      bool aligned = false;
      if (score < best && Unit(o->Pivot, ch->Pivot).dot(Unit(p->Pivot, o->Pivot)) > 0.9f) {
        pick = i, kind = 1, best = score;
        aligned = true;
      }
      if (!aligned && len < best && SubtreeCount(ch) < 3) pick = i, kind = 1, best = len;
    } else if (o->NbChilds == 0 && len < best) {
      pick = i, kind = 2, best = len;
    }
  }
  for (int i = 0; i < REC_NB_NODES; ++i) {
    CNode* q = REC_NODES[i];
    if (q->NbChilds != 1 || q->Childs[0]->NbChilds != 0) continue;
    const float score = 2.0f * SizeIndex(obj, q->Childs[0]->Id);
    if (score < best) pick = i, kind = 3, best = score;
  }
  if (kind == 0) return false;
  CNode* o = REC_NODES[pick];
  if (kind == 3) {
    CNode* c = o->Childs[0];
    ReplaceIndexC(obj, c->Id, o->Id);
    o->NbChilds = 0;
    o->Childs[0] = nullptr;
    delete c;
    return true;
  }
  CNode* p = PREV_RECNODES(pick);
  ReplaceIndexC(obj, o->Id, p->Id);
  if (kind == 1) {
    PutInSlot(p, o, o->Childs[0]);
  } else {
    int slot = 0;
    while (p->Childs[slot] != o) ++slot;
    p->Childs[slot] = p->Childs[p->NbChilds - 1];
    p->Childs[--p->NbChilds] = nullptr;
  }
  delete o;
  return true;
}

inline void Renumber(CObject3D* obj, CNode* root) {
  Rebuild(root);
  std::vector<int> to(65536, 0);
  to[65535] = 65535;
  to[6666] = 6666;
  std::vector<char> taken(REC_NODES_MAX, 0);
  for (int i = 0; i < REC_NB_NODES; ++i) {
    const int id = REC_NODES[i]->Id;
    if (id >= 0 && id < REC_NODES_MAX && !taken[id]) to[id] = i, taken[id] = 1;
  }
  for (int i = 0; i < REC_NB_NODES; ++i) {
    REC_NODES[i]->Id = i;
    REC_NODES[i]->Mark = 0;
  }
  for (int v = 0; v < obj->nVertices; ++v)
    for (int k = 0; k < 4; ++k)
      SetBoneIndex(obj->Vertices[v], k, (unsigned short)to[BoneIndex(obj->Vertices[v], k)]);
}

// The reduction, step by step as stated, with the same refusals and mends.
inline int ReduceTreeStrict(CObject3D* obj, CNode* root, int target) {
  if (!root) {
    REC_NB_NODES = 0;
    return 0;
  }
  if (!obj || !AllFaceCornersValid(*obj) || !LinksFormTree(root)) return -1;
  Rebuild(root);
  if (root->NbChilds == 0) return 1;
  if (target < 0) target = REC_NB_NODES;
  CVector lo = root->Pivot, hi = root->Pivot;
  float longest = 0.0f;
  for (int i = 0; i < REC_NB_NODES; ++i) {
    const CVector& p = REC_NODES[i]->Pivot;
    lo.x = p.x < lo.x ? p.x : lo.x, lo.y = p.y < lo.y ? p.y : lo.y, lo.z = p.z < lo.z ? p.z : lo.z;
    hi.x = p.x > hi.x ? p.x : hi.x, hi.y = p.y > hi.y ? p.y : hi.y, hi.z = p.z > hi.z ? p.z : hi.z;
    CNode* parent = PREV_RECNODES(i);
    if (parent && Length(parent, REC_NODES[i]) > longest) longest = Length(parent, REC_NODES[i]);
  }
  float half = 0.5f * (hi.x - lo.x);
  if (0.5f * (hi.y - lo.y) > half) half = 0.5f * (hi.y - lo.y);
  if (0.5f * (hi.z - lo.z) > half) half = 0.5f * (hi.z - lo.z);
  const float limit = half * 0.14285715f;
  const float threshold = 0.001f * longest;
  while (SideLeaves(obj)) Rebuild(root);
  while (REC_NB_NODES >= target && ShortBone(obj, limit)) Rebuild(root);
  while (REC_NB_NODES >= target && CoincidentJoint(obj, threshold)) Rebuild(root);
  while (REC_NB_NODES >= target && Cheapest(obj)) Rebuild(root);
  Renumber(obj, root);
  return REC_NB_NODES;
}

// The full flood as stated: recursion, then a scan of every face for a shared
// corner. For small meshes only.
inline void FullFlood(CObject3D* obj, int f, int group) {
  CFace& face = obj->Faces[f];
  if (face.tag != 0) return;
  face.tag = group;
  const int n[3] = {face.f01, face.f12, face.f20};
  for (int k = 0; k < 3; ++k)
    if (n[k] >= 0 && n[k] < obj->nFaces) FullFlood(obj, n[k], group);
  for (int g = 0; g < obj->nFaces; ++g) {
    const CFace& h = obj->Faces[g];
    if (h.tag != 0 || g == n[0] || g == n[1] || g == n[2]) continue;
    const int a[3] = {face.v0, face.v1, face.v2}, b[3] = {h.v0, h.v1, h.v2};
    bool shared = false;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) shared = shared || a[i] == b[j];
    if (shared) FullFlood(obj, g, group);
  }
}

inline int FullGroups(CObject3D* obj) {
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  int group = 1;
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].tag == 0) FullFlood(obj, i, group++);
  return group;
}

}  // namespace reduce_literal
