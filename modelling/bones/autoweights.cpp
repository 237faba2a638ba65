// Automatic weights: the surface growth of CalculateWeightsTree, the
// two-nearest-nodes binding and the nearest-node searches they share, answered
// from cells over the node pivots with the result of a scan in slot order.
#include "modelling/bones/autoweights.h"

#include <math.h>

#include <algorithm>
#include <utility>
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

// The nodes of a table seen from the cells of a box over them and over the
// points to be asked. Each cell lists, nearest first, the nodes that can be
// the nearest (or one of the two nearest) of a point in the cell: those not
// farther from the cell than the k-th smallest farthest distance of a node to
// it. A query gives what a scan of the slots in order gives with a strict
// comparison: the smallest key, the lowest slot among equal keys, and only keys
// below the limit. The key is the squared distance, or the plain distance for
// the two-nearest binding. Points outside the box, and tables the cells cannot
// serve, are answered by the scan itself.
class AutoNodeGrid {
 public:
  // two: the lists serve NearestTwo, else Nearest; reach: the largest distance
  // a key may stand for (100 for the search radius, infinite for none);
  // qlo..qhi: the box of the points to be asked; queries: about how many.
  AutoNodeGrid(CNode** nodes, int count, bool two, float reach, const CVector& qlo, const CVector& qhi,
               long long queries)
      : nodes_(nodes), count_(count) {
    std::vector<int> used;
    bool finite = qlo.finite() && qhi.finite();
    CVector lo = qlo, hi = qhi;
    for (int s = 0; s < count; ++s) {
      if (!nodes[s]) continue;
      const CVector& p = nodes[s]->Pivot;
      finite = finite && p.finite();
      used.push_back(s);
      GrowBox(&lo, &hi, p);
    }
    const int n = (int)used.size();
    // Few nodes or few questions: the scan is as quick.
    if (n <= 8 || queries < 64 || !finite) return;
    const CVector e = hi - lo;
    const float ext[3] = {e.x, e.y, e.z};
    const float scale = fmaxf(fmaxf(fmaxf(fabsf(lo.x), fabsf(lo.y)), fabsf(lo.z)),
                              fmaxf(fmaxf(fabsf(hi.x), fabsf(hi.y)), fabsf(hi.z)));
    double volume = 1;
    int axes = 0;
    float longest = 0;
    for (float x : ext) {
      longest = fmaxf(longest, x);
      if (x > 1e-6f * scale && x > 0) volume *= x, ++axes;
    }
    if (axes == 0) return;
    const double cells = queries / 16 < 8 ? 8 : queries / 16 > 4096 ? 4096 : (double)(queries / 16);
    float h = (float)pow(volume / cells, 1.0 / axes);
    h = fmaxf(h, longest / 64);
    if (!(h > 1e-5f * scale) || !isfinite(h)) return;
    lo_ = lo, h_ = h, inv_ = 1.0f / h;
    for (int k = 0; k < 3; ++k) dims_[k] = (int)fminf(ext[k] * inv_, 63.0f) + 1;
    // Room for the rounding of positions and of the cell a point is given.
    const float margin = 1e-4f * h + 4e-6f * scale;
    const int total = dims_[0] * dims_[1] * dims_[2];
    start_.assign((size_t)total + 1, 0);
    struct Reach {
      float near2, far2;
      int slot;
    };
    std::vector<Reach> r((size_t)n);
    for (int c = 0; c < total; ++c) {
      const int cell[3] = {c % dims_[0], c / dims_[0] % dims_[1], c / (dims_[0] * dims_[1])};
      float bmin[3], bmax[3];
      for (int k = 0; k < 3; ++k) bmin[k] = cell[k] * h - margin, bmax[k] = (cell[k] + 1) * h + margin;
      float kfar[2] = {INFINITY, INFINITY};
      for (int i = 0; i < n; ++i) {
        const CVector& p = nodes[used[i]]->Pivot;
        const float q[3] = {p.x - lo.x, p.y - lo.y, p.z - lo.z};
        float n2 = 0, f2 = 0;
        for (int k = 0; k < 3; ++k) {
          const float below = bmin[k] - q[k], above = q[k] - bmax[k];
          const float out = below > 0 ? below : above > 0 ? above : 0.0f;
          const float far = fmaxf(fabsf(q[k] - bmin[k]), fabsf(bmax[k] - q[k]));
          n2 += out * out, f2 += far * far;
        }
        r[i] = {n2, f2, used[i]};
        if (f2 < kfar[0]) kfar[1] = kfar[0], kfar[0] = f2;
        else if (f2 < kfar[1]) kfar[1] = f2;
      }
      const float bound = fminf(sqrtf(kfar[two ? 1 : 0]), reach) * 1.0001f + margin;
      const size_t first = slots_.size();
      for (const Reach& x : r)
        if (x.near2 <= bound * bound) slots_.push_back(x.slot), order_.push_back(x.near2);
      // Nearest first, so that the bound of the search tightens early.
      std::vector<std::pair<float, int>> sorted;
      for (size_t i = first; i < slots_.size(); ++i) sorted.push_back({order_[i], slots_[i]});
      std::sort(sorted.begin(), sorted.end());
      for (size_t i = 0; i < sorted.size(); ++i) slots_[first + i] = sorted[i].second;
      start_[c + 1] = (int)slots_.size();
    }
    order_.clear();
    pivots_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) pivots_[i] = nodes[slots_[i]]->Pivot;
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
  // The candidates kept so far and the squared distance past which a pivot can
  // neither win nor tie (for plain keys, a bound safely above key squared).
  struct Search {
    Best first, second;
    float reject2 = INFINITY;
  };

  template <bool Plain, bool Two>
  static void Offer(Search& w, const CVector& p, const CVector& q, int s, float limit) {
    const CVector d = p - q;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (!(d2 <= w.reject2)) return;
    const float key = Plain ? sqrtf(d2) : d2;
    if (!(key < limit)) return;
    auto better = [&](const Best& b) { return b.slot < 0 || key < b.key || (key == b.key && s < b.slot); };
    if (better(w.first)) {
      if (Two) w.second = w.first;
      w.first.key = key, w.first.slot = s;
    } else if (Two && better(w.second)) {
      w.second.key = key, w.second.slot = s;
    } else {
      return;
    }
    const Best& need = Two ? w.second : w.first;
    if (need.slot >= 0) w.reject2 = Plain ? need.key * need.key * 1.00001f : need.key;
  }

  // The cell of q, -1 when q lies outside the box.
  int Cell(const CVector& q) const {
    const float r[3] = {(q.x - lo_.x) * inv_, (q.y - lo_.y) * inv_, (q.z - lo_.z) * inv_};
    int c[3];
    for (int k = 0; k < 3; ++k) {
      if (!(r[k] >= -1e-3f && r[k] <= dims_[k] + 1e-3f)) return -1;
      c[k] = r[k] <= 0 ? 0 : r[k] >= dims_[k] - 1 ? dims_[k] - 1 : (int)r[k];
    }
    return (c[2] * dims_[1] + c[1]) * dims_[0] + c[0];
  }

  template <bool Plain, bool Two>
  void Query(const CVector& q, float limit, int* a, int* b) const {
    Search w;
    const int cell = grid_ && q.finite() ? Cell(q) : -1;
    if (cell < 0) {
      for (int s = 0; s < count_; ++s)
        if (nodes_[s]) Offer<Plain, Two>(w, nodes_[s]->Pivot, q, s, limit);
    } else {
      for (int i = start_[cell]; i < start_[cell + 1]; ++i) Offer<Plain, Two>(w, pivots_[i], q, slots_[i], limit);
    }
    *a = w.first.slot, *b = w.second.slot;
  }

  CNode** nodes_;
  int count_;
  bool grid_ = false;
  CVector lo_{0, 0, 0};
  float h_ = 1, inv_ = 1;
  int dims_[3] = {1, 1, 1};
  std::vector<int> start_, slots_;
  std::vector<float> order_;
  std::vector<CVector> pivots_;
};

// The box of n points (empty when n is 0).
void AutoBox(const CVector* p, int n, CVector* lo, CVector* hi) {
  *lo = *hi = n > 0 ? p[0] : CVector{0, 0, 0};
  for (int i = 1; i < n; ++i) GrowBox(lo, hi, p[i]);
}

// What one growth needs: the object, its nodes and their cells, the face
// centres and the bound marks (the face tags hold the levels).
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
  std::vector<CVector> centre((size_t)obj->nFaces);
  for (int i = 0; i < obj->nFaces; ++i) centre[i] = AutoCentre(obj, obj->Faces[i]);
  CVector lo, hi;
  AutoBox(centre.data(), obj->nFaces, &lo, &hi);
  const AutoNodeGrid grid(nodes, count, false, 100.0f, lo, hi, obj->nFaces);
  AutoWalk w{obj, nodes, count, &grid, std::move(centre), attributed};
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
  std::vector<CVector> centre((size_t)nf);
  for (int i = 0; i < nf; ++i) centre[i] = AutoCentre(obj, F[i]);
  CVector lo, hi;
  AutoBox(centre.data(), nf, &lo, &hi);
  const AutoNodeGrid grid(nodes, count, false, 100.0f, lo, hi, nf);
  AutoWalk w{obj, nodes, count, &grid, std::move(centre), attributed.data()};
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
  std::vector<CVector> rest;
  for (int i = 0; i < nf; ++i)
    if (!attributed[i]) rest.push_back(w.centre[i]);
  AutoBox(rest.data(), (int)rest.size(), &lo, &hi);
  const AutoNodeGrid any(nodes, count, false, INFINITY, lo, hi, (long long)rest.size());
  for (int i = 0; i < nf; ++i) {
    if (attributed[i]) continue;
    const int s = any.Nearest(w.centre[i], INFINITY);
    if (s < 0) continue;
    AutoBindCorners(obj, F[i], (unsigned short)nodes[s]->Id, 0, 1, 0);
  }
  obj->Modified = 1;
  return 1;
}

int APPROXBONES(CObject3D* obj, CNode** nodes, short count) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices || count < 0 || count > TEMP_NODES_MAX) return 0;
  if (count > 0 && !nodes) return 0;
  CVector lo, hi;
  lo = hi = obj->Vertices[0].Stok;
  for (int i = 1; i < obj->nVertices; ++i) GrowBox(&lo, &hi, obj->Vertices[i].Stok);
  const AutoNodeGrid grid(nodes, count, true, 10000.0f, lo, hi, obj->nVertices);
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
