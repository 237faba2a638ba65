// Bone subtree separation, bone spheres, object contacts and object trees.
#include "modelling/bones/treeseparate.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/tempnodes.h"  // Required for: SetPrev(), recursPivotsTag(), TEMP_NODES_MAX
#include "modelling/hooks.h"            // Required for: ModellingMessage()

BallTreeRecord BallsTree[BALLS_TREE_MAX];
int nBallsTree = 0;
CNode* SeparateNodesAncestors[SEPARATE_ANCESTORS_MAX];
int nbSeparateNodesAncestors = 0;
CVector OBJAdjacentCorres{0, 0, 0};
unsigned char while_near_tree_nodal = 0;

bool AddSphere(CVector centre, float radius, int kind) {
  if (nBallsTree < 0 || nBallsTree >= BALLS_TREE_MAX) return false;
  BallTreeRecord& b = BallsTree[nBallsTree++];
  b.centre = centre;
  b.radius = radius;
  b.kind = kind;
  return true;
}

void recSeparateAncestors(CNode* node) {
  if (nbSeparateNodesAncestors < 0) return;
  for (CNode* n = node; n && nbSeparateNodesAncestors < SEPARATE_ANCESTORS_MAX; n = n->Prev) {
    for (int i = 0; i < nbSeparateNodesAncestors; ++i)
      if (SeparateNodesAncestors[i] == n) return;
    SeparateNodesAncestors[nbSeparateNodesAncestors++] = n;
  }
}

void ReplaceIndexObjectNoding(CObject3D* obj, const int* map) {
  if (!obj || !obj->Vertices || !map) return;
  for (int i = 0; i < obj->nVertices; ++i)
    for (int k = 0; k < 4; ++k) {
      const unsigned short v = BoneIndex(obj->Vertices[i], k);
      if (v < 255) SetBoneIndex(obj->Vertices[i], k, (unsigned short)map[v]);
    }
}

namespace {

// The used slots of a table; 0 for a count outside 0..256 (refused).
int SeparateTableSize(short count) { return count < 0 || count > (int)TEMP_NODES_MAX ? 0 : count; }

}  // namespace

void RecursNodingTag(CObject3D* obj, CNode** nodes, short count, int id) {
  const int n = SeparateTableSize(count);
  if (!obj || !nodes || !AllFaceCornersValid(*obj) || id < 0 || id >= n || !nodes[id]) return;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  for (int s = 0; s < n; ++s)
    if (nodes[s]) nodes[s]->Tag = 0;
  recursPivotsTag(nodes[id]);
  std::vector<char> tagged(65536, 0);
  for (int s = 0; s < n; ++s)
    if (nodes[s] && nodes[s]->Tag && nodes[s]->Id >= 0 && nodes[s]->Id < 65536) tagged[nodes[s]->Id] = 1;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    const int corners[3] = {f.v0, f.v1, f.v2};
    bool moved = false;
    for (int c = 0; c < 3 && !moved; ++c)
      for (int k = 0; k < 4 && !moved; ++k) moved = tagged[BoneIndex(obj->Vertices[corners[c]], k)] != 0;
    if (!moved) continue;
    f.tag = 1;
    for (int c = 0; c < 3; ++c) obj->Vertices[corners[c]].tag = 1;
  }
}

namespace {

// The copies of one set: copies[p] is the copy at position p of the node in
// table slot slots[p].
struct SeparateSet {
  std::vector<CNode*> copies;
  std::vector<int> slots;
};

void SeparateAppend(SeparateSet& set, CNode* node, int slot, int* map) {
  map[slot] = (int)set.copies.size();
  set.copies.push_back(new CNode(*node));
  set.slots.push_back(slot);
}

// Ids become positions, children point into the set (children outside it are
// dropped) and Prev follows the new links; the first copy has no parent.
void SeparateRelink(SeparateSet& set, const std::unordered_map<const CNode*, int>& slotOf,
                    const std::vector<int>& setOf, int which, const int* map) {
  for (CNode* c : set.copies) c->Prev = nullptr;
  for (size_t p = 0; p < set.copies.size(); ++p) {
    CNode* c = set.copies[p];
    c->Id = (int)p;
    const int old = c->NbChilds < 0 ? 0 : std::min(c->NbChilds, (int)NODE_CHILD_SLOTS);
    CNode* childs[NODE_CHILD_SLOTS];
    int kept = 0;
    for (int k = 0; k < old; ++k) {
      const auto it = slotOf.find(c->Childs[k]);
      if (it == slotOf.end() || setOf[it->second] != which) continue;
      CNode* child = set.copies[map[it->second]];
      if (child == set.copies[0] || std::find(childs, childs + kept, child) != childs + kept) continue;
      childs[kept++] = child;
    }
    for (int k = 0; k < NODE_CHILD_SLOTS; ++k) c->Childs[k] = k < kept ? childs[k] : nullptr;
    c->NbChilds = kept;
  }
  // Parents from the new links, depth first from the set's root.
  if (!set.copies.empty()) SetPrev(set.copies[0]);
}

}  // namespace

int SeparateNodingTree(CObject3D* obj, CNode** nodes, short& count, int id, NodingSeparation* out) {
  const int n = SeparateTableSize(count);
  if (out) out->A = out->B = nullptr, out->count = 0;
  if (!obj || !nodes || !out || n < 1 || id < 0 || id >= n || !nodes[id] || !AllFaceCornersValid(*obj)) return 0;
  std::unordered_map<const CNode*, int> slotOf;
  for (int s = 0; s < n; ++s)
    if (nodes[s]) slotOf.emplace(nodes[s], s);
  CNode* node = nodes[id];
  bool listed = false;
  for (int s = 0; s < n && !listed; ++s)
    if (nodes[s] && s != id) listed = nodes[s]->IndexNode(node) >= 0;
  if (!listed) {
    ModellingMessage("Root node can not be separated.");
    return 0;
  }
  // The parent links as the links from slot 0 make them.
  for (int s = 0; s < n; ++s)
    if (nodes[s]) nodes[s]->Prev = nullptr;
  if (nodes[0]) SetPrev(nodes[0]);

  // The subtree's faces, grown by eight rings across the edges.
  obj->SetF012();
  RecursNodingTag(obj, nodes, count, id);
  std::vector<char> grown(obj->nFaces);
  for (int pass = 0; pass < 8; ++pass) {
    for (int i = 0; i < obj->nFaces; ++i) grown[i] = obj->Faces[i].tag != 0;
    for (int i = 0; i < obj->nFaces; ++i) {
      const CFace& f = obj->Faces[i];
      if (!grown[i]) continue;
      for (int e : {f.f01, f.f12, f.f20})
        if (e >= 0 && e < obj->nFaces) obj->Faces[e].tag = 1;
    }
  }
  int tagged = 0;
  for (int i = 0; i < obj->nFaces; ++i) tagged += obj->Faces[i].tag != 0;
  if (tagged == 0) return 0;

  // The separated bone keeps the movement of its ancestors.
  nbSeparateNodesAncestors = 0;
  recSeparateAncestors(node);
  for (int k = 0; k < NODE_KEYS; ++k) {
    CVector sum{0, 0, 0};
    for (int a = 1; a < nbSeparateNodesAncestors; ++a) sum = sum + SeparateNodesAncestors[a]->KeyTranslate[k];
    node->KeyTranslate[k] = node->KeyTranslate[k] + sum;
  }
  for (int s = 0; s < n; ++s)
    while (nodes[s] && nodes[s]->IndexNode(node) >= 0) nodes[s]->Del(node);

  CObject3D* A = nullptr;
  CObject3D* B = obj;
  if (tagged < obj->nFaces) {
    A = obj->DuplicateSelected2(0);
    B = obj->DuplicateSelected2(1);
  }

  // Kept and separated copies; map[old slot] = position in its set.
  int map[256] = {0};
  std::vector<int> setOf(n, -1);
  SeparateSet kept, separated;
  for (int s = 0; s < n; ++s)
    if (nodes[s] && nodes[s]->Tag == 0) SeparateAppend(kept, nodes[s], s, map), setOf[s] = 0;
  SeparateAppend(separated, node, id, map);
  setOf[id] = 1;
  for (int s = 0; s < n; ++s)
    if (nodes[s] && s != id && nodes[s]->Tag != 0) SeparateAppend(separated, nodes[s], s, map), setOf[s] = 1;

  if (A) {
    ReplaceIndexObjectNoding(A, map);
    ReplaceIndexObjectNoding(B, map);
    A->Modified = 1;
  } else {
    // The object keeps the separated set: other slots name its root.
    int through[256] = {0};
    for (int s = 0; s < n; ++s)
      if (setOf[s] == 1) through[s] = map[s];
    ReplaceIndexObjectNoding(B, through);
  }
  B->Modified = 1;
  SeparateRelink(kept, slotOf, setOf, 0, map);
  SeparateRelink(separated, slotOf, setOf, 1, map);

  for (int s = 0; s < TEMP_NODES_MAX && s < n; ++s) {
    delete nodes[s];
    nodes[s] = nullptr;
  }
  SeparateSet& table = A ? kept : separated;
  for (size_t p = 0; p < table.copies.size(); ++p) nodes[p] = table.copies[p];
  count = (short)table.copies.size();
  if (!A) {
    for (CNode* c : kept.copies) delete c;
    return 0;
  }
  out->A = A;
  out->B = B;
  for (size_t p = 0; p < separated.copies.size(); ++p) out->nodes[p] = separated.copies[p];
  out->count = (short)separated.copies.size();
  return 1;
}

// ---- Contacts ----

namespace {

// A uniform grid over B's Calc positions; each cell lists its vertices in
// ascending order.
struct AdjacencyGrid {
  bool ok = false;
  CVector lo{0, 0, 0};
  float h = 1;
  int dim[3] = {1, 1, 1};
  std::vector<int> start, items;

  explicit AdjacencyGrid(const CObject3D* B) {
    CVector hi{0, 0, 0};
    bool any = false;
    for (int i = 0; i < B->nVertices; ++i) {
      const CVector& p = B->Vertices[i].Calc;
      if (!p.finite()) continue;
      if (!any) lo = hi = p, any = true;
      lo.x = fminf(lo.x, p.x), lo.y = fminf(lo.y, p.y), lo.z = fminf(lo.z, p.z);
      hi.x = fmaxf(hi.x, p.x), hi.y = fmaxf(hi.y, p.y), hi.z = fmaxf(hi.z, p.z);
    }
    const float big = 1e15f;
    if (any && (fabsf(lo.x) > big || fabsf(lo.y) > big || fabsf(lo.z) > big || fabsf(hi.x) > big ||
                fabsf(hi.y) > big || fabsf(hi.z) > big))
      return;  // the literal pair loop takes such objects
    const float ext[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    const float emax = std::max(ext[0], std::max(ext[1], ext[2]));
    const int per = std::min(128, std::max(1, (int)ceilf(2.0f * cbrtf((float)std::max(1, B->nVertices)))));
    h = emax > 0 ? emax / (float)per : 1.0f;
    if (!(h > 0) || !isfinite(h)) return;
    for (int a = 0; a < 3; ++a) dim[a] = std::min(128, std::max(1, (int)(ext[a] / h) + 1));
    const int cells = dim[0] * dim[1] * dim[2];
    start.assign(cells + 1, 0);
    std::vector<int> cellOf(B->nVertices, -1);
    for (int i = 0; i < B->nVertices; ++i) {
      const CVector& p = B->Vertices[i].Calc;
      if (!p.finite()) continue;
      cellOf[i] = Cell(Clamp(Coord(p.x, lo.x), 0), Clamp(Coord(p.y, lo.y), 1), Clamp(Coord(p.z, lo.z), 2));
      ++start[cellOf[i] + 1];
    }
    for (int c = 0; c < cells; ++c) start[c + 1] += start[c];
    items.resize(start[cells]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < B->nVertices; ++i)
      if (cellOf[i] >= 0) items[fill[cellOf[i]]++] = i;
    ok = true;
  }
  long long Coord(float p, float l) const {
    const double c = floor(((double)p - l) / h);
    return (long long)std::max(-1e12, std::min(1e12, c));
  }
  int Clamp(long long c, int a) const { return (int)std::max(0LL, std::min((long long)dim[a] - 1, c)); }
  int Cell(int x, int y, int z) const { return (z * dim[1] + y) * dim[0] + x; }
  // The vertices of B in the cells the box p ± r overlaps (one cell more on
  // each side), ascending.
  void Near(const CVector& p, float r, std::vector<int>& out) const {
    out.clear();
    const float q[3] = {p.x, p.y, p.z}, l[3] = {lo.x, lo.y, lo.z};
    int a0[3], a1[3];
    for (int a = 0; a < 3; ++a) {
      const long long c0 = Coord(q[a] - r, l[a]) - 1, c1 = Coord(q[a] + r, l[a]) + 1;
      if (c1 < 0 || c0 >= dim[a]) return;
      a0[a] = Clamp(c0, a), a1[a] = Clamp(c1, a);
    }
    for (int z = a0[2]; z <= a1[2]; ++z)
      for (int y = a0[1]; y <= a1[1]; ++y)
        for (int x = a0[0]; x <= a1[0]; ++x) {
          const int c = Cell(x, y, z);
          out.insert(out.end(), items.begin() + start[c], items.begin() + start[c + 1]);
        }
    std::sort(out.begin(), out.end());
  }
  // best = the smaller of best and the distance from p to its nearest vertex of
  // B, rings of cells outwards until no closer vertex can be left.
  void Nearest(const CObject3D* B, const CVector& p, float& best) const {
    const long long c[3] = {Coord(p.x, lo.x), Coord(p.y, lo.y), Coord(p.z, lo.z)};
    long long r0 = 0, r1 = 0;
    for (int a = 0; a < 3; ++a) {
      const long long below = -c[a], above = c[a] - (dim[a] - 1);
      r0 = std::max(r0, std::max(below, above));
      r1 = std::max(r1, std::max(c[a], (long long)dim[a] - 1 - c[a]));
    }
    for (long long r = r0; r <= r1; ++r) {
      if ((float)(r - 1) * h > best) return;
      int a0[3], a1[3];
      for (int a = 0; a < 3; ++a) a0[a] = Clamp(c[a] - r, a), a1[a] = Clamp(c[a] + r, a);
      auto visit = [&](int x, int y, int z) {
        const int cell = Cell(x, y, z);
        for (int k = start[cell]; k < start[cell + 1]; ++k) {
          const float dd = (p - B->Vertices[items[k]].Calc).Norme();
          if (dd < best) best = dd;
        }
      };
      for (int y = a0[1]; y <= a1[1]; ++y)
        for (int x = a0[0]; x <= a1[0]; ++x) {
          if (std::max(std::llabs(x - c[0]), std::llabs(y - c[1])) == r) {
            for (int z = a0[2]; z <= a1[2]; ++z) visit(x, y, z);
            continue;
          }
          // Inside the ring's side columns only its two caps are on the ring.
          if (c[2] - r >= 0 && c[2] - r < dim[2]) visit(x, y, (int)(c[2] - r));
          if (r > 0 && c[2] + r >= 0 && c[2] + r < dim[2]) visit(x, y, (int)(c[2] + r));
        }
    }
  }
};

bool AdjacencyUsable(const CObject3D* o) { return o && o->Vertices && o->nVertices > 0; }

// B's vertices that may lie within reach of a, in ascending order: from the
// grid, or all of them when B has no grid. False for a point the grid cannot
// place (not finite), which meets no vertex.
bool AdjacencyCandidates(const AdjacencyGrid& grid, const CObject3D* B, const CVector& a, float reach,
                         std::vector<int>& near) {
  if (grid.ok) {
    if (!a.finite()) return false;
    grid.Near(a, reach, near);
    return true;
  }
  near.resize(B->nVertices);
  for (int j = 0; j < B->nVertices; ++j) near[j] = j;
  return true;
}

}  // namespace

bool OBJAdjacent(CObject3D* A, CObject3D* B) {
  OBJAdjacentCorres.Init(0, 0, 0);
  if (!AdjacencyUsable(A) || !AdjacencyUsable(B)) return false;
  const AdjacencyGrid grid(B);
  CVector sum{0, 0, 0};
  int pairs = 0;
  std::vector<int> near;
  for (int i = 0; i < A->nVertices; ++i) {
    const CVector& a = A->Vertices[i].Calc;
    if (!AdjacencyCandidates(grid, B, a, 0.0316228f, near)) continue;
    for (int j : near)
      if ((a - B->Vertices[j].Calc).Norme2() < 0.001f) sum = sum + a, ++pairs;
  }
  if (!pairs) return false;
  OBJAdjacentCorres = sum * (1.0f / (float)pairs);
  return true;
}

bool OBJNear(CObject3D* A, CObject3D* B) {
  OBJAdjacentCorres.Init(0, 0, 0);
  if (!AdjacencyUsable(A) || !AdjacencyUsable(B)) return false;
  const float ra = A->CalculateRadius(), rb = B->CalculateRadius();
  const float r = ra < rb ? ra : rb;
  const AdjacencyGrid grid(B);
  float dmin = 100000.0f;
  for (int i = 0; i < A->nVertices; ++i) {
    const CVector& a = A->Vertices[i].Calc;
    if (grid.ok) {
      if (a.finite()) grid.Nearest(B, a, dmin);
      continue;
    }
    for (int j = 0; j < B->nVertices; ++j) {
      const float d = (a - B->Vertices[j].Calc).Norme();
      if (d < dmin) dmin = d;
    }
  }
  if (!(dmin < r)) return false;
  const float reach = 2.0f * dmin;
  CVector sum{0, 0, 0};
  int pairs = 0;
  std::vector<int> near;
  for (int i = 0; i < A->nVertices; ++i) {
    const CVector& a = A->Vertices[i].Calc;
    if (!AdjacencyCandidates(grid, B, a, reach, near)) continue;
    for (int j : near) {
      const CVector& b = B->Vertices[j].Calc;
      const float d = (a - b).Norme();
      if (dmin == 0 ? d == 0 : d < reach) sum = sum + b, ++pairs;
    }
  }
  if (pairs) OBJAdjacentCorres = sum * (1.0f / (float)pairs);
  return true;
}

// ---- Object trees ----

namespace {

CObject3D* ContactTreeObject(CObject3D* const* objects, int nObjects, const objtmp& r) {
  return objects && r.nobj >= 0 && r.nobj < nObjects ? objects[r.nobj] : nullptr;
}

bool ContactTreeTouch(CObject3D* const* objects, int nObjects, const objtmp& a, const objtmp& b, bool near) {
  CObject3D* A = ContactTreeObject(objects, nObjects, a);
  CObject3D* B = ContactTreeObject(objects, nObjects, b);
  if (!A || !B) return false;
  return near ? OBJNear(A, B) : OBJAdjacent(A, B);
}

// Depth first from k: each unvisited touching record becomes a child and is
// grown at once; a record with 32 children takes no more.
void ContactTreeGrow(CObject3D* const* objects, int nObjects, int k, objtmp* records, int n, bool near) {
  if (!records || k < 0 || k >= n) return;
  struct Frame {
    int k, j;
  };
  std::vector<Frame> stack;
  records[k].nsons = 0;
  records[k].visited = 1;
  stack.push_back({k, 0});
  while (!stack.empty()) {
    const int at = stack.back().k;
    const int j = stack.back().j++;
    if (j >= n || records[at].nsons >= OBJTMP_SONS) {
      stack.pop_back();
      continue;
    }
    if (j == at || records[j].visited) continue;
    if (!ContactTreeTouch(objects, nObjects, records[at], records[j], near)) continue;
    records[j].junction = OBJAdjacentCorres;
    records[at].sons[records[at].nsons++] = j;
    records[j].nsons = 0;
    records[j].visited = 1;
    stack.push_back({j, 0});
  }
}

// At a record without children: the unvisited near records become its
// children and grow through contacts.
void ContactTreeNearLeaf(CObject3D* const* objects, int nObjects, int k, objtmp* records, int n) {
  objtmp& r = records[k];
  r.nsons = 0;
  r.visited = 1;
  for (int j = 0; j < n && r.nsons < OBJTMP_SONS; ++j) {
    if (j == k || records[j].visited) continue;
    if (!ContactTreeTouch(objects, nObjects, r, records[j], true)) continue;
    records[j].junction = OBJAdjacentCorres;
    r.sons[r.nsons++] = j;
    while_near_tree_nodal = 1;
    ContactTreeGrow(objects, nObjects, j, records, n, false);
  }
}

}  // namespace

void RecursNodalTreeVoid(CObject3D* const* objects, int nObjects, int k, objtmp* records, int n) {
  ContactTreeGrow(objects, nObjects, k, records, n, false);
}

void RecursNodalTreeNear(CObject3D* const* objects, int nObjects, int k, objtmp* records, int n) {
  ContactTreeGrow(objects, nObjects, k, records, n, true);
}

void RecursNodalTreeNearX(CObject3D* const* objects, int nObjects, int k, objtmp* records, int n) {
  if (!records || k < 0 || k >= n) return;
  // Children in order, each subtree before the next child; a record is
  // reached once (child lists from the caller may loop).
  std::vector<char> walked(n, 0);
  struct Frame {
    int k, i, sons;
  };
  std::vector<Frame> stack;
  auto enter = [&](int r) {
    walked[r] = 1;
    const int sons = records[r].nsons < 0 ? 0 : std::min(records[r].nsons, (int)OBJTMP_SONS);
    if (sons == 0)
      ContactTreeNearLeaf(objects, nObjects, r, records, n);
    else
      stack.push_back({r, 0, sons});
  };
  enter(k);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.i >= f.sons) {
      stack.pop_back();
      continue;
    }
    const int c = records[f.k].sons[f.i++];
    if (c >= 0 && c < n && !walked[c]) enter(c);
  }
}

// ---- Text and trace ----

void downcase2(char* text) {
  for (char* c = text; c && *c; ++c)
    if (*c >= 'A' && *c <= 'Z') *c = (char)(*c - 'A' + 'a');
}

void log(int a, int b, CNode* node) { printf("Node: %d -> %d id:%d\n", a, b, node ? node->Id : -1); }
