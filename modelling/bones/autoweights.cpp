// Automatic weights: the surface growth of CalculateWeightsTree, the
// two-nearest-nodes binding and the nearest-node searches they share, answered
// by a grid over the node pivots with the result of a scan in slot order.
#include "modelling/bones/autoweights.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/tempnodes.h"

namespace {

const unsigned short kAutoUnbound = 6666;
const unsigned short kAutoNone = 65535;

int AutoChildCount(const CNode* n) {
  if (!n || n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

bool AutoFinite(const CVector& p) { return isfinite(p.x) && isfinite(p.y) && isfinite(p.z); }

// The nodes of a table sorted into cells. A query gives what a scan of the
// slots in order gives with a strict comparison: the smallest key, the lowest
// slot among equal keys, and only keys below the limit. The key is the
// squared distance, or the plain distance for the two-nearest binding.
class AutoNodeGrid {
 public:
  AutoNodeGrid(CNode** nodes, int count) : nodes_(nodes), count_(count) {
    int n = 0;
    bool finite = true;
    CVector lo{0, 0, 0}, hi{0, 0, 0};
    for (int s = 0; s < count; ++s) {
      if (!nodes[s]) continue;
      const CVector& p = nodes[s]->Pivot;
      finite = finite && AutoFinite(p);
      if (n++ == 0) lo = hi = p;
      GrowBox(&lo, &hi, p);
    }
    // Few nodes, or pivots the cells cannot hold: the scan itself.
    if (n <= 8 || !finite) return;
    const CVector e = hi - lo;
    const float ext[3] = {e.x, e.y, e.z};
    const float scale = fmaxf(fmaxf(fabsf(lo.x), fabsf(lo.y)), fmaxf(fmaxf(fabsf(lo.z), fabsf(hi.x)), fmaxf(fabsf(hi.y), fabsf(hi.z))));
    double volume = 1;
    int axes = 0;
    float longest = 0;
    for (float x : ext) {
      longest = fmaxf(longest, x);
      if (x > 1e-6f * scale && x > 0) volume *= x, ++axes;
    }
    if (axes == 0) return;
    const double cells = n / 2 > 1 ? n / 2 : 1;
    float h = (float)pow(volume / cells, 1.0 / axes);
    h = fmaxf(h, longest / 64);
    if (!(h > 1e-5f * scale) || !isfinite(h)) return;
    lo_ = lo, h_ = h, inv_ = 1.0f / h;
    for (int k = 0; k < 3; ++k) dims_[k] = (int)fminf(ext[k] * inv_, 63.0f) + 1;
    span_ = scale;
    const int total = dims_[0] * dims_[1] * dims_[2];
    start_.assign((size_t)total + 1, 0);
    std::vector<int> cellOf((size_t)count, -1);
    for (int s = 0; s < count; ++s)
      if (nodes[s]) ++start_[(cellOf[s] = Cell(nodes[s]->Pivot)) + 1];
    for (int c = 0; c < total; ++c) start_[c + 1] += start_[c];
    slots_.resize((size_t)n);
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int s = 0; s < count; ++s)
      if (cellOf[s] >= 0) slots_[fill[cellOf[s]]++] = s;
    grid_ = true;
  }

  // Squared rule: the nearest slot with a squared distance below limit2, -1 none.
  int Nearest(const CVector& q, float limit2) const {
    int a = -1, b = -1;
    Query<false, false>(q, limit2, &a, &b);
    return a;
  }
  // Plain rule: the nearest and second nearest slots below limit, -1 none.
  void NearestTwo(const CVector& q, float limit, int* a, int* b) const { Query<true, true>(q, limit, a, b); }

 private:
  struct Best {
    float key = INFINITY;
    int slot = -1;
  };

  int Cell(const CVector& p) const {
    int c[3];
    const float r[3] = {(p.x - lo_.x) * inv_, (p.y - lo_.y) * inv_, (p.z - lo_.z) * inv_};
    for (int k = 0; k < 3; ++k) c[k] = r[k] <= 0 ? 0 : r[k] >= dims_[k] - 1 ? dims_[k] - 1 : (int)r[k];
    return (c[2] * dims_[1] + c[1]) * dims_[0] + c[0];
  }

  template <bool Plain, bool Two>
  void Offer(const CVector& q, int s, float limit, Best& first, Best& second) const {
    const float d2 = (nodes_[s]->Pivot - q).Norme2();
    const float key = Plain ? sqrtf(d2) : d2;
    if (!(key < limit)) return;
    auto better = [&](const Best& b) { return key < b.key || (key == b.key && s < b.slot); };
    if (first.slot < 0 || better(first)) {
      if (Two) second = first;
      first.key = key, first.slot = s;
    } else if (Two && (second.slot < 0 || better(second))) {
      second.key = key, second.slot = s;
    }
  }

  template <bool Plain, bool Two>
  void Query(const CVector& q, float limit, int* a, int* b) const {
    Best first, second;
    if (!grid_ || !AutoFinite(q)) {
      for (int s = 0; s < count_; ++s)
        if (nodes_[s]) Offer<Plain, Two>(q, s, limit, first, second);
      *a = first.slot, *b = second.slot;
      return;
    }
    const int cell = Cell(q);
    const int c[3] = {cell % dims_[0], (cell / dims_[0]) % dims_[1], cell / (dims_[0] * dims_[1])};
    int rings = 0;
    for (int k = 0; k < 3; ++k) {
      rings = c[k] > rings ? c[k] : rings;
      rings = dims_[k] - 1 - c[k] > rings ? dims_[k] - 1 - c[k] : rings;
    }
    // Ring r lies at least (r - 1) cells from q; the margin covers the
    // rounding of the cell each point was given.
    const float margin = 0.01f * h_ + 1e-6f * (span_ + fmaxf(fmaxf(fabsf(q.x), fabsf(q.y)), fabsf(q.z)));
    const float reach = Plain ? limit : sqrtf(limit);
    for (int r = 0; r <= rings; ++r) {
      if (r > 0) {
        const float near = (r - 1) * h_ - margin;
        if (near > reach * 1.00001f) break;
        const Best& need = Two ? second : first;
        if (need.slot >= 0 && near > (Plain ? need.key : sqrtf(need.key)) * 1.00001f) break;
      }
      for (int x = c[0] - r; x <= c[0] + r; ++x) {
        if (x < 0 || x >= dims_[0]) continue;
        for (int y = c[1] - r; y <= c[1] + r; ++y) {
          if (y < 0 || y >= dims_[1]) continue;
          const bool side = x == c[0] - r || x == c[0] + r || y == c[1] - r || y == c[1] + r;
          const int step = side || r == 0 ? 1 : 2 * r;
          for (int z = c[2] - r; z <= c[2] + r; z += step) {
            if (z < 0 || z >= dims_[2]) continue;
            const int id = (z * dims_[1] + y) * dims_[0] + x;
            for (int i = start_[id]; i < start_[id + 1]; ++i) Offer<Plain, Two>(q, slots_[i], limit, first, second);
          }
        }
      }
    }
    *a = first.slot, *b = second.slot;
  }

  CNode** nodes_;
  int count_;
  bool grid_ = false;
  CVector lo_{0, 0, 0};
  float h_ = 1, inv_ = 1, span_ = 0;
  int dims_[3] = {1, 1, 1};
  std::vector<int> start_, slots_;
};

// What one growth needs: the object, its nodes, the face centres, the face
// levels (tags) and the bound marks.
struct AutoWalk {
  CObject3D* obj;
  CNode** nodes;
  int count;
  const AutoNodeGrid* grid;
  std::vector<CVector> centre;
  unsigned char* attributed;
};

CVector AutoCentre(const CObject3D* o, const CFace& f) {
  return (o->Vertices[f.v0].Stok + o->Vertices[f.v1].Stok + o->Vertices[f.v2].Stok) / 3.0f;
}

void AutoBindCorners(CObject3D* o, const CFace& f, unsigned short i0, unsigned short i1, float w0, float w1) {
  for (int v : {f.v0, f.v1, f.v2}) {
    CVertex& x = o->Vertices[v];
    SetBoneIndex(x, 0, i0);
    SetBoneIndex(x, 1, i1);
    SetBoneWeight(x, 0, w0);
    SetBoneWeight(x, 1, w1);
  }
}

CVector AutoUnit(const CVector& from, const CVector& to) {
  CVector u = to - from;
  u.Normalise();
  return u;
}

// Binds face f relative to bone B and returns the bone the walk continues with.
CNode* AutoBindFace(AutoWalk& w, int f, CNode* B) {
  const CFace& face = w.obj->Faces[f];
  const CVector C = w.centre[f];
  const int nb = AutoChildCount(B);
  float best = 0, h = 0;
  CNode* chosen = nullptr;
  for (int k = 0; k < nb; ++k) {
    CNode* X = B->Childs[k];
    if (!X) continue;
    const CVector u = AutoUnit(B->Pivot, X->Pivot);
    const float L = (X->Pivot - B->Pivot).Norme();
    const CVector J = (X->Pivot * 4.0f + B->Pivot) / 5.0f;
    CVector N = u;
    CNode* G = nb > 1 && AutoChildCount(X) == 1 ? X->Childs[0] : nullptr;
    if (G) {
      const CVector v = AutoUnit(X->Pivot, G->Pivot);
      CVector across;
      across.cross(u, v);
      if (fabsf(across.dot(face.Norm)) < 0.3f) N = u + v;
    }
    N.Normalise();
    if (!((C - J).dot(N) > 0)) continue;
    CVector K = N;
    if (G) {
      K = N + AutoUnit(B->Pivot, G->Pivot) * 0.5f;
      K.Normalise();
    }
    const float s = AutoUnit(B->Pivot, C).dot(u);
    if ((C - X->Pivot).dot(K) > -0.01f * L) {
      if (s > best) chosen = X, h = 1, best = s;
    } else if (s > best) {
      const int near = w.count > 0 ? w.grid->Nearest(C, 10000.0f) : -1;
      if (near >= 0 && w.nodes[near] == X) continue;
      chosen = X;
      h = 1 - (C - X->Pivot).Norme() / (J - X->Pivot).Norme();
      best = s;
    }
  }
  w.attributed[f] = 1;
  if (chosen) {
    AutoBindCorners(w.obj, face, (unsigned short)chosen->Id, (unsigned short)B->Id, h, 1 - h);
    return chosen;
  }
  const unsigned short b = (unsigned short)B->Id;
  CNode* P = B->Prev;
  if (P && !((C - B->Pivot).dot(AutoUnit(P->Pivot, B->Pivot)) > 0)) {
    const float D = (C - B->Pivot).Norme();
    const float E = ((B->Pivot * 4.0f + P->Pivot) / 5.0f - B->Pivot).Norme();
    const float v = D / E, u = 1 - v;
    if (u > 0.5f)
      AutoBindCorners(w.obj, face, b, b, u, v);
    else
      AutoBindCorners(w.obj, face, b, b, v, u);
  } else {
    AutoBindCorners(w.obj, face, b, b, 1, 0);
  }
  return B;
}

// The recursion over the levels, on a stack of its own: each face is bound on
// entry and its neighbours of the next level are entered in order, so faces
// are bound (and shared corners written) in the order of the recursive walk.
void AutoGrow(AutoWalk& w, int face, int depth, CNode* bone) {
  const CObject3D* o = w.obj;
  if (face < 0 || face >= o->nFaces || !bone || w.attributed[face]) return;
  struct Frame {
    int face, depth, next;
    CNode* bone;
  };
  std::vector<Frame> stack;
  stack.push_back({face, depth, 0, AutoBindFace(w, face, bone)});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == 3) {
      stack.pop_back();
      continue;
    }
    const CFace& f = o->Faces[top.face];
    const int g = top.next == 0 ? f.f01 : top.next == 1 ? f.f12 : f.f20;
    ++top.next;
    if (g < 0 || g >= o->nFaces || !(o->Faces[g].tag > top.depth) || w.attributed[g]) continue;
    const int d = top.depth + 1;
    CNode* next = AutoBindFace(w, g, top.bone);
    stack.push_back({g, d, 0, next});
  }
}

bool AutoTableUsable(CNode** nodes, short count) {
  if (!nodes || count <= 0 || count > TEMP_NODES_MAX) return false;
  for (int s = 0; s < count; ++s)
    if (!nodes[s]) return false;
  return true;
}

}  // namespace

CNode* NodeClose(CNode** nodes, short count, const CVector& p) {
  if (!nodes || count <= 0 || count > TEMP_NODES_MAX) return nullptr;
  CNode* best = nullptr;
  float d = 10000.0f;
  for (int s = 0; s < count; ++s) {
    if (!nodes[s]) continue;
    const float e = (nodes[s]->Pivot - p).Norme2();
    if (e < d) d = e, best = nodes[s];
  }
  return best;
}

void recursnodeaffectweights(CObject3D* obj, CNode** nodes, short count, int face, int depth, CNode* bone,
                             unsigned char* attributed) {
  if (!obj || !attributed || !bone || !AllFaceCornersValid(*obj) || face < 0 || face >= obj->nFaces) return;
  if (count < 0 || count > TEMP_NODES_MAX || (count > 0 && !nodes)) return;
  const AutoNodeGrid grid(nodes, count);
  AutoWalk w{obj, nodes, count, &grid, {}, attributed};
  w.centre.resize((size_t)obj->nFaces);
  for (int i = 0; i < obj->nFaces; ++i) w.centre[i] = AutoCentre(obj, obj->Faces[i]);
  AutoGrow(w, face, depth, bone);
}

int CalculateWeightsTree(CObject3D* obj, CNode** nodes, short count) {
  if (!obj || !AutoTableUsable(nodes, count) || !AllFaceCornersValid(*obj)) return 0;
  for (int s = 0; s < count; ++s) nodes[s]->Prev = nullptr;
  for (int s = 0; s < count; ++s)
    for (int k = 0; k < AutoChildCount(nodes[s]); ++k)
      if (nodes[s]->Childs[k]) nodes[s]->Childs[k]->Prev = nodes[s];
  obj->SetF012Near();
  const int nv = obj->nVertices, nf = obj->nFaces;
  CVertex* V = obj->Vertices;
  CFace* F = obj->Faces;
  for (int i = 0; i < nv; ++i) {
    const unsigned short id[4] = {kAutoUnbound, 0, 0, 0};
    SetBoneIndices(V[i], id);
    SetBoneWeight(V[i], 0, 1), SetBoneWeight(V[i], 1, 0), SetBoneWeight(V[i], 2, 0), SetBoneWeight(V[i], 3, 0);
  }
  std::vector<unsigned char> attributed((size_t)nf + 1, 0);
  const AutoNodeGrid grid(nodes, count);
  AutoWalk w{obj, nodes, count, &grid, {}, attributed.data()};
  w.centre.resize((size_t)nf);
  for (int i = 0; i < nf; ++i) w.centre[i] = AutoCentre(obj, F[i]);
  // Seeds around the root, then the levels outwards across the neighbours.
  std::vector<int> level;
  for (int i = 0; i < nf; ++i) {
    F[i].tag = F[i].tag2 != 0 ? 1 : 0;
    if (!F[i].tag) continue;
    attributed[i] = 1;
    for (int v : {F[i].v0, F[i].v1, F[i].v2}) SetBoneIndex(V[v], 0, 0);
    level.push_back(i);
  }
  const std::vector<int> seeds = level;
  auto neighbour = [&](int i, int k) {
    const int g = k == 0 ? F[i].f01 : k == 1 ? F[i].f12 : F[i].f20;
    return g >= 0 && g < nf ? g : -1;
  };
  for (int k = 1; !level.empty(); ++k) {
    std::vector<int> next;
    for (int i : level)
      for (int e = 0; e < 3; ++e) {
        const int g = neighbour(i, e);
        if (g >= 0 && F[g].tag == 0) F[g].tag = k + 1, next.push_back(g);
      }
    level.swap(next);
  }
  // Leaf caps: faces beyond a leaf along its bone whose nearest node it is.
  std::vector<int> nearest((size_t)nf, -2);
  for (int s = 0; s < count; ++s) {
    CNode* L = nodes[s];
    if (AutoChildCount(L) != 0 || !L->Prev) continue;
    const CVector D = AutoUnit(L->Prev->Pivot, L->Pivot);
    for (int i = 0; i < nf; ++i) {
      if (attributed[i] || !((w.centre[i] - L->Pivot).dot(D) > 0)) continue;
      if (nearest[i] == -2) nearest[i] = grid.Nearest(w.centre[i], 10000.0f);
      if (nearest[i] < 0 || nodes[nearest[i]] != L) continue;
      attributed[i] = 1;
      for (int v : {F[i].v0, F[i].v1, F[i].v2}) SetBoneIndex(V[v], 0, (unsigned short)s);
    }
  }
  for (int i : seeds)
    for (int e = 0; e < 3; ++e) {
      const int g = neighbour(i, e);
      if (g >= 0 && !attributed[g]) AutoGrow(w, g, 2, nodes[0]);
    }
  // The rest: the nearest node at any distance.
  for (int i = 0; i < nf; ++i) {
    if (attributed[i]) continue;
    const int s = grid.Nearest(w.centre[i], INFINITY);
    if (s < 0) continue;
    AutoBindCorners(obj, F[i], (unsigned short)nodes[s]->Id, 0, 1, 0);
  }
  obj->Modified = 1;
  return 1;
}

int APPROXBONES(CObject3D* obj, CNode** nodes, short count) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices || count < 0 || count > TEMP_NODES_MAX) return 0;
  if (count > 0 && !nodes) return 0;
  const AutoNodeGrid grid(nodes, count);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    int a = -1, b = -1;
    if (count > 0) grid.NearestTwo(v.Stok, 10000.0f, &a, &b);
    const unsigned short id[4] = {a < 0 ? kAutoNone : (unsigned short)a, b < 0 ? kAutoNone : (unsigned short)b, 0, 0};
    SetBoneIndices(v, id);
    SetBoneWeight(v, 0, 0.9f), SetBoneWeight(v, 1, 0.1f), SetBoneWeight(v, 2, 0), SetBoneWeight(v, 3, 0);
  }
  return 1;
}
