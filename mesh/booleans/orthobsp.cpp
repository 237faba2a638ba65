#include "mesh/booleans/orthobsp.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "mesh/object/object3d.h"

float DIM_ORTHOBSP = 0.5f;
unsigned char BUILD_ORHOBSP_2D = 0;

namespace {

int ClampDepth(int depth) { return depth > ORTHO_MAX_DEPTH ? ORTHO_MAX_DEPTH : depth; }

bool FaceValid(const CObject3D* o, int f) {
  if (f < 0 || f >= o->nFaces || !o->Vertices) return false;
  const CFace& c = o->Faces[f];
  const int n = o->nVertices;
  return c.v0 >= 0 && c.v0 < n && c.v1 >= 0 && c.v1 < n && c.v2 >= 0 && c.v2 < n;
}

const CVector& Corner(const CObject3D* o, const CFace& f, int k) {
  return o->Vertices[k == 0 ? f.v0 : k == 1 ? f.v1 : f.v2].Stok;
}

float Axis(const CVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Centroid of the corners of the faces and the largest distance from it along
// each axis.
struct Spread {
  CVector centre{0, 0, 0};
  float s[3] = {0, 0, 0};
};

// Centroid of the corners of the faces; false when there are none.
template <class ForEachFace>
bool Centroid(const CObject3D* o, ForEachFace each, CVector* centre) {
  double sum[3] = {0, 0, 0};
  long long corners = 0;
  each([&](int f) {
    const CFace& c = o->Faces[f];
    for (int k = 0; k < 3; ++k) {
      const CVector& v = Corner(o, c, k);
      sum[0] += v.x, sum[1] += v.y, sum[2] += v.z;
    }
    corners += 3;
  });
  if (corners == 0) return false;
  *centre = CVector{float(sum[0] / corners), float(sum[1] / corners), float(sum[2] / corners)};
  return true;
}

// Widens the spread to reach v.
void Reach(Spread* r, const CVector& v) {
  for (int a = 0; a < 3; ++a) {
    const float d = fabsf(Axis(r->centre, a) - Axis(v, a));
    if (d > r->s[a]) r->s[a] = d;
  }
}

template <class ForEachFace>
Spread Measure(const CObject3D* o, ForEachFace each) {
  Spread r;
  if (!Centroid(o, each, &r.centre)) return r;
  each([&](int f) {
    for (int k = 0; k < 3; ++k) Reach(&r, Corner(o, o->Faces[f], k));
  });
  return r;
}

// Number of the face's corners strictly in front of the plane.
int InFront(const CObject3D* o, const CFace& c, const CBSPOrthoNode& n) {
  int count = 0;
  for (int k = 0; k < 3; ++k) {
    const CVector& v = Corner(o, c, k);
    if (n.a * v.x + n.b * v.y + n.c * v.z + n.d > 0) ++count;
  }
  return count;
}

CBSPOrthoNode* SplitNode(int axis, const CVector& centre) {
  CBSPOrthoNode* n = new CBSPOrthoNode;
  n->Kind = ORTHO_SPLIT;
  n->a = axis == 0 ? 1.0f : 0.0f;
  n->b = axis == 1 ? 1.0f : 0.0f;
  n->c = axis == 2 ? 1.0f : 0.0f;
  n->d = -(n->a * centre.x + n->b * centre.y + n->c * centre.z);
  return n;
}

CBSPOrthoNode* Leaf() {
  CBSPOrthoNode* n = new CBSPOrthoNode;
  n->Kind = ORTHO_LEAF;
  n->Faces = new CList<int>;
  return n;
}

// ---- Face trees -------------------------------------------------------------

struct FaceBuilder {
  const CObject3D* o;
  bool twoD;

  // The 3D builder's axes are x, y, z; the 2D builder's x, z.
  int PlaneAxis(int k) const { return twoD ? (k == 0 ? 0 : 2) : k; }
  int Axes() const { return twoD ? 2 : 3; }

  CBSPOrthoNode* Build(int depth, const std::vector<int>& L, int k) const {
    if (L.empty()) return nullptr;
    if (L.size() == 1 || depth <= 0) return LeafOf(L);
    const Spread sp = Measure(o, [&](auto visit) {
      for (int f : L) visit(f);
    });
    bool anyWide = false;
    for (int a = 0; a < Axes(); ++a) anyWide |= sp.s[PlaneAxis(a)] >= DIM_ORTHOBSP;
    if (!anyWide) return LeafOf(L);
    const int next = (k + 1) % Axes();
    if (sp.s[PlaneAxis(k)] < DIM_ORTHOBSP) return Build(depth - 1, L, next);
    CBSPOrthoNode* node = SplitNode(PlaneAxis(k), sp.centre);
    std::vector<int> front, back;
    for (int f : L) {
      const int n = InFront(o, o->Faces[f], *node);
      if (n >= 1) front.push_back(f);
      if (n <= 2) back.push_back(f);
    }
    if (front.size() == L.size() && back.size() == L.size()) {
      delete node;
      return Build(depth - 1, L, next);
    }
    node->Front = front.empty() ? Leaf() : Build(depth - 1, front, next);
    node->Back = back.empty() ? Leaf() : Build(depth - 1, back, next);
    return node;
  }

  static CBSPOrthoNode* LeafOf(const std::vector<int>& L) {
    CBSPOrthoNode* n = Leaf();
    for (int f : L) n->Faces->Add(f);
    return n;
  }
};

// ---- Group trees ------------------------------------------------------------

struct GroupBuilder {
  const CObject3D* o;
  // Faces of group Id k, ascending: members[offsets[k]] up to offsets[k + 1].
  const std::vector<int>& members;
  const std::vector<int>& offsets;
  // Each group's corner bounds, when all its corners are finite: a plane of
  // one axis then sorts the group, and the spread about a centre follows,
  // without walking its faces.
  struct Bounds {
    float lo[3], hi[3];
    bool known;
  };
  std::vector<Bounds> bounds = {};  // by Id

  void Prepare(const std::vector<const CFaceGROUP*>& G) {
    bounds.assign(offsets.empty() ? 0 : offsets.size() - 1, Bounds{});
    for (const CFaceGROUP* g : G) {
      Bounds b{{HUGE_VALF, HUGE_VALF, HUGE_VALF}, {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF}, false};
      bool finite = true;
      EachFace(g, [&](int f) {
        const CFace& c = o->Faces[f];
        for (int k = 0; k < 3; ++k) {
          const CVector& v = Corner(o, c, k);
          for (int a = 0; a < 3; ++a) {
            const float x = Axis(v, a);
            finite = finite && isfinite(x);
            b.lo[a] = std::min(b.lo[a], x);
            b.hi[a] = std::max(b.hi[a], x);
          }
        }
      });
      b.known = finite && b.lo[0] <= b.hi[0];
      bounds[size_t(g->Id)] = b;
    }
  }
  const Bounds* BoundsOf(const CFaceGROUP* g) const {
    const Bounds& b = bounds[size_t(g->Id)];
    return b.known ? &b : nullptr;
  }

  template <class Visit>
  void EachFace(const CFaceGROUP* g, Visit visit) const {
    const int* f = members.data() + offsets[size_t(g->Id)];
    const int* end = members.data() + offsets[size_t(g->Id) + 1];
    for (; f != end; ++f) visit(*f);
  }
  template <class Visit>
  void EachFace(const std::vector<const CFaceGROUP*>& G, Visit visit) const {
    for (const CFaceGROUP* g : G) EachFace(g, visit);
  }

  CBSPOrthoNode* LeafOf(const std::vector<const CFaceGROUP*>& G) const {
    CBSPOrthoNode* n = Leaf();
    n->FaceGroups = new CList<CFaceGROUP>;
    for (const CFaceGROUP* g : G) CopyGroup(n->FaceGroups->InsertLast(), g);
    EachFace(G, [&](int f) { n->Faces->Add(f); });
    return n;
  }

  void Split(CBSPOrthoNode* node, const std::vector<const CFaceGROUP*>& G, std::vector<const CFaceGROUP*>* front,
             std::vector<const CFaceGROUP*>* back) const {
    // The plane of a split node has one unit axis: a corner's distance is its
    // coordinate plus d, which grows with the coordinate.
    const int axis = node->a == 1.0f ? 0 : node->b == 1.0f ? 1 : 2;
    const bool oneAxis = (axis == 0 ? node->b == 0 && node->c == 0
                          : axis == 1 ? node->a == 0 && node->c == 0
                                      : node->a == 0 && node->b == 0 && node->c == 1.0f);
    for (const CFaceGROUP* g : G) {
      bool toFront = false, toBack = false;
      const Bounds* b = oneAxis ? BoundsOf(g) : nullptr;
      if (b) {
        toFront = b->hi[axis] + node->d > 0;
        toBack = !(b->lo[axis] + node->d > 0);
      } else {
        EachFace(g, [&](int f) {
          const int n = InFront(o, o->Faces[f], *node);
          toFront |= n >= 1;
          toBack |= n <= 2;
        });
      }
      if (toFront) front->push_back(g);
      if (toBack) back->push_back(g);
    }
  }

  CBSPOrthoNode* Children(CBSPOrthoNode* node, int depth, const std::vector<const CFaceGROUP*>& G, int next,
                          bool twoD) const {
    std::vector<const CFaceGROUP*> front, back;
    Split(node, G, &front, &back);
    node->Front = front.empty() ? Leaf() : (twoD ? Build2D(depth - 1, front, next) : Build3D(depth - 1, front, next));
    node->Back = back.empty() ? Leaf() : (twoD ? Build2D(depth - 1, back, next) : Build3D(depth - 1, back, next));
    return node;
  }

  // Measure's answer: the centroid from every corner in order, the spread
  // from the bounds of the groups that have them.
  Spread Measured(const std::vector<const CFaceGROUP*>& G) const {
    Spread r;
    if (!Centroid(o, [&](auto visit) { EachFace(G, visit); }, &r.centre)) return r;
    for (const CFaceGROUP* g : G) {
      if (const Bounds* b = BoundsOf(g)) {
        Reach(&r, CVector{b->lo[0], b->lo[1], b->lo[2]});
        Reach(&r, CVector{b->hi[0], b->hi[1], b->hi[2]});
      } else {
        EachFace(g, [&](int f) {
          for (int k = 0; k < 3; ++k) Reach(&r, Corner(o, o->Faces[f], k));
        });
      }
    }
    return r;
  }

  CBSPOrthoNode* Build3D(int depth, const std::vector<const CFaceGROUP*>& G, int k) const {
    if (G.empty()) return nullptr;
    if (G.size() < 3 || depth <= 0) return LeafOf(G);
    const Spread sp = Measured(G);
    const int next = (k + 1) % 3;
    if (sp.s[k] >= DIM_ORTHOBSP) return Children(SplitNode(k, sp.centre), depth, G, next, false);
    if (sp.s[0] >= DIM_ORTHOBSP || sp.s[1] >= DIM_ORTHOBSP || sp.s[2] >= DIM_ORTHOBSP)
      return Build3D(depth - 1, G, next);
    return LeafOf(G);
  }

  // Axis 0 is x, 1 is z, 2 is y (always split); children alternate z and x.
  CBSPOrthoNode* Build2D(int depth, const std::vector<const CFaceGROUP*>& G, int k) const {
    if (G.empty()) return nullptr;
    if (G.size() < 3 || depth <= 0) return LeafOf(G);
    const Spread sp = Measured(G);
    const int plane = k == 0 ? 0 : k == 1 ? 2 : 1;
    const bool wide = sp.s[0] >= DIM_ORTHOBSP || sp.s[2] >= DIM_ORTHOBSP;
    if (k == 2 || sp.s[plane] >= DIM_ORTHOBSP)
      return Children(SplitNode(plane, sp.centre), depth, G, (k + 1) % 2, true);
    if (wide) return Build2D(depth - 1, G, k ^ 1);
    return LeafOf(G);
  }
};

void FreeNode(CBSPOrthoNode* n) {
  if (!n) return;
  FreeNode(n->Front);
  FreeNode(n->Back);
  if (n->FaceGroups) {
    for (CElement<CFaceGROUP>* e = n->FaceGroups->First; e; e = e->next) FreeGroup(&e->data);
    delete n->FaceGroups;
  }
  delete n->Faces;
  delete n;
}

void FreeVolumes(CFaceGROUP* g) {
  if (!g->Volumes) return;
  for (CElement<CGroupVolume>* e = g->Volumes->First; e; e = e->next) e->data.Tree.Free();
  delete g->Volumes;
  g->Volumes = nullptr;
}

void CleanNode(CBSPOrthoNode* n) {
  if (!n) return;
  CleanNode(n->Front);
  CleanNode(n->Back);
  if (n->FaceGroups)
    for (CElement<CFaceGROUP>* e = n->FaceGroups->First; e; e = e->next) FreeVolumes(&e->data);
}

// Marks for duplicate tests: a new stamp per query, the array cleared when the
// stamp wraps.
unsigned NextStamp(std::vector<unsigned>& seen, unsigned& stamp, size_t size) {
  if (seen.size() < size) seen.assign(size, 0);
  if (++stamp == 0) {
    std::fill(seen.begin(), seen.end(), 0);
    stamp = 1;
  }
  return stamp;
}

// The faces' directed edges bucketed by start vertex, each bucket sorted by end
// vertex then face: the face across an edge is found within the few edges
// leaving one vertex. Edges starting outside the vertex array are left out.
class EdgeBuckets {
 public:
  explicit EdgeBuckets(const CObject3D* o) {
    const int nv = o->nVertices > 0 ? o->nVertices : 0, nf = o->nFaces > 0 ? o->nFaces : 0;
    start_.assign(size_t(nv) + 1, 0);
    auto each = [&](auto visit) {
      for (int f = 0; f < nf; ++f) {
        const CFace& c = o->Faces[f];
        const int v[3] = {c.v0, c.v1, c.v2};
        for (int k = 0; k < 3; ++k)
          if (v[k] >= 0 && v[k] < nv) visit(v[k], v[(k + 1) % 3], f);
      }
    };
    each([&](int a, int, int) { ++start_[size_t(a) + 1]; });
    for (size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
    edges_.resize(size_t(start_.back()));
    std::vector<int> at(start_.begin(), start_.end() - 1);
    each([&](int a, int b, int f) { edges_[size_t(at[size_t(a)]++)] = Edge{b, f}; });
    for (int v = 0; v < nv; ++v)
      if (start_[size_t(v) + 1] - start_[size_t(v)] > 1)
        std::sort(edges_.begin() + start_[size_t(v)], edges_.begin() + start_[size_t(v) + 1]);
  }
  // The lowest-numbered face other than c holding the edge from->to, or -1.
  int Find(int c, int from, int to) const {
    if (from < 0 || size_t(from) + 1 >= start_.size()) return -1;
    const Edge* end = edges_.data() + start_[size_t(from) + 1];
    const Edge* it = std::lower_bound(edges_.data() + start_[size_t(from)], end, Edge{to, INT_MIN});
    for (; it != end && it->to == to; ++it)
      if (it->face != c) return it->face;
    return -1;
  }

 private:
  struct Edge {
    int to, face;
    bool operator<(const Edge& o) const { return to != o.to ? to < o.to : face < o.face; }
  };
  std::vector<int> start_;
  std::vector<Edge> edges_;
};

// Scratch of the outline walks, sized once per build: per-vertex lists of the
// open edges leaving each vertex, and per group its edges and a hash of the
// directed edges still waiting for their reverse.
struct OutlineScratch {
  std::vector<int> tail, cursor;        // per vertex, -1 when empty
  std::vector<int> from, to, next;      // per edge of the group
  std::vector<unsigned char> open, used;
  struct Waiting {
    int from, to, first, last;  // the open edges from->to, in order, linked by next
  };
  std::vector<Waiting> waiting;
  std::vector<int> slots;  // hash of waiting, -1 when free

  explicit OutlineScratch(int nVertices)
      : tail(size_t(nVertices > 0 ? nVertices : 0), -1), cursor(tail.size(), -1) {}

  // The slot of from->to: its entry, or the free slot where it goes.
  int* Slot(int a, int b) {
    const size_t mask = slots.size() - 1;
    size_t h = (size_t(unsigned(a)) * 0x9E3779B1u ^ size_t(unsigned(b)) * 0x85EBCA77u) & mask;
    while (slots[h] >= 0 && (waiting[size_t(slots[h])].from != a || waiting[size_t(slots[h])].to != b))
      h = (h + 1) & mask;
    return &slots[h];
  }
};

// The open edges of the faces (an edge met in both directions drops out, the
// earliest open one first, as the pairing edge table does) walked into closed
// figures: each starts at the first unused open edge and follows the first
// unused open edge leaving the end vertex, until it comes back, finds none or
// takes its step limit. The faces' corners are valid vertex indices.
void Outlines(const CObject3D* obj, const int* faces, int nFaces, int steps, CList<CFigure>* figures,
              OutlineScratch* s) {
  const size_t n = size_t(nFaces) * 3;
  s->from.resize(n);
  s->to.resize(n);
  s->next.resize(n);
  s->open.assign(n, 0);
  s->used.assign(n, 0);
  size_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  s->slots.assign(capacity, -1);
  s->waiting.clear();
  int* link = s->next.data();
  size_t count = 0;
  for (int i = 0; i < nFaces; ++i) {
    const CFace& c = obj->Faces[faces[i]];
    const int corner[3] = {c.v0, c.v1, c.v2};
    for (int k = 0; k < 3; ++k) {
      const int a = corner[k], b = corner[(k + 1) % 3];
      // The earliest open edge b->a closes with this one.
      const int reverse = *s->Slot(b, a);
      if (reverse >= 0 && s->waiting[size_t(reverse)].first >= 0) {
        OutlineScratch::Waiting& w = s->waiting[size_t(reverse)];
        s->open[size_t(w.first)] = 0;
        w.first = link[w.first];
        continue;
      }
      const int e = int(count++);
      s->from[size_t(e)] = a;
      s->to[size_t(e)] = b;
      s->open[size_t(e)] = 1;
      link[e] = -1;
      int* slot = s->Slot(a, b);
      if (*slot < 0) {
        *slot = int(s->waiting.size());
        s->waiting.push_back(OutlineScratch::Waiting{a, b, -1, -1});
      }
      OutlineScratch::Waiting& w = s->waiting[size_t(*slot)];
      if (w.first >= 0)
        link[w.last] = e;
      else
        w.first = e;
      w.last = e;
    }
  }
  // The open edges leaving each vertex, in order.
  for (size_t e = 0; e < count; ++e) {
    if (!s->open[e]) continue;
    const size_t a = size_t(s->from[e]);
    link[e] = -1;
    if (s->tail[a] >= 0)
      link[s->tail[a]] = int(e);
    else
      s->cursor[a] = int(e);
    s->tail[a] = int(e);
  }
  auto nextFrom = [&](int v) -> int {
    int& at = s->cursor[size_t(v)];
    while (at >= 0 && s->used[size_t(at)]) at = link[at];
    return at;
  };
  for (size_t e = 0; e < count; ++e) {
    if (!s->open[e] || s->used[e]) continue;
    CFigure* figure = figures->InsertLast();
    const int start = s->from[e];
    figure->Add(start);
    s->used[e] = 1;
    size_t at = e;
    for (int step = 0; step < steps && s->to[at] != start; ++step) {
      const int nx = nextFrom(s->to[at]);
      if (nx < 0) break;
      figure->Add(s->from[size_t(nx)]);
      s->used[size_t(nx)] = 1;
      at = size_t(nx);
    }
    figure->OptimizeFrom(obj->Vertices);
  }
  for (size_t e = 0; e < count; ++e) {
    const size_t v = size_t(s->from[e]);
    s->tail[v] = s->cursor[v] = -1;
  }
}

}  // namespace

void CopyGroup(CFaceGROUP* dst, const CFaceGROUP* src) {
  delete dst->Faces;
  delete dst->Figures;
  dst->Faces = src->Faces ? new CList<int>(*src->Faces) : nullptr;
  dst->Figures = src->Figures ? new CList<CFigure>(*src->Figures) : nullptr;
  dst->Id = src->Id;
  dst->nT = src->nT;
  dst->LightMap = src->LightMap;
  dst->Tag = src->Tag;
}

void FreeGroup(CFaceGROUP* g) {
  delete g->Faces;
  delete g->Figures;
  g->Faces = nullptr;
  g->Figures = nullptr;
  FreeVolumes(g);
}

// ---- Builds -----------------------------------------------------------------

void CBSPOrtho::Build(int depth, CObject3D* obj) {
  Free();
  if (!obj) return;
  nFaces_ = obj->nFaces;
  slotQuery_.resize(ORTHO_SLOTS);
  std::vector<int> all;
  all.reserve(obj->nFaces > 0 ? obj->nFaces : 0);
  for (int f = 0; f < obj->nFaces; ++f)
    if (FaceValid(obj, f)) all.push_back(f);
  FaceBuilder b{obj, BUILD_ORHOBSP_2D != 0};
  Root = b.Build(ClampDepth(depth), all, 0);
  Mirror();
}

void CBSPOrtho::BuildGroups(CObject3D* obj, bool taggedOnly, int steps, std::vector<int>* members,
                            std::vector<int>* offsets) {
  Groups = new CList<CFaceGROUP>;
  const int nf = obj->nFaces > 0 ? obj->nFaces : 0;
  // Group number of each face, kept beside the faces (their tags stay as they
  // are): 0 not yet reached, -1 left out of every group (corners outside the
  // vertex array, or untagged for the tagged-only build).
  std::vector<int> mark(size_t(nf), 0);
  for (int f = 0; f < nf; ++f)
    if (!FaceValid(obj, f) || (taggedOnly && obj->Faces[f].tag == 0)) mark[size_t(f)] = -1;
  // Regions: connected faces with the first face's texture, light-map value and
  // third mark, and its plane; one edge index serves every fill.
  const EdgeBuckets index(obj);
  const float minDot = 1.0f - SMALLF2 * 0.1f;
  std::vector<int> stack;
  int g = 1;
  for (int start = 0; start < nf && g <= 32767; ++start) {
    if (mark[size_t(start)] != 0) continue;
    const CFace& ref = obj->Faces[start];
    CFaceGROUP* group = Groups->InsertLast();
    group->Id = short(g);
    group->nT = ref.nT;
    group->LightMap = short(unsigned(ref.nLV) - 1u);
    group->Tag = short(ref.tag);
    stack.assign(1, start);
    while (!stack.empty()) {
      const int c = stack.back();
      stack.pop_back();
      const CFace& f = obj->Faces[c];
      if (mark[size_t(c)] != 0 || f.nT != ref.nT || f.nL != ref.nL || f.tag3 != ref.tag3 ||
          !(ref.Norm.dot(f.Norm) > minDot))
        continue;
      mark[size_t(c)] = g;
      const int n[3] = {index.Find(c, f.v1, f.v0), index.Find(c, f.v2, f.v1), index.Find(c, f.v0, f.v2)};
      for (int k = 2; k >= 0; --k)
        if (n[k] >= 0) stack.push_back(n[k]);
    }
    mark[size_t(start)] = g;
    ++g;
  }
  // Faces of each region, ascending (group k's from (*offsets)[k]), then its
  // outlines.
  offsets->assign(size_t(g) + 1, 0);
  for (int f = 0; f < nf; ++f)
    if (mark[size_t(f)] > 0) ++(*offsets)[size_t(mark[size_t(f)]) + 1];
  for (size_t k = 1; k < offsets->size(); ++k) (*offsets)[k] += (*offsets)[k - 1];
  members->resize(size_t(offsets->back()));
  {
    std::vector<int> at(offsets->begin(), offsets->end() - 1);
    for (int f = 0; f < nf; ++f)
      if (mark[size_t(f)] > 0) (*members)[size_t(at[size_t(mark[size_t(f)])]++)] = f;
  }
  OutlineScratch scratch(obj->nVertices);
  int k = 1;
  for (CElement<CFaceGROUP>* e = Groups->First; e; e = e->next, ++k) {
    CFaceGROUP* group = &e->data;
    group->Faces = new CList<int>;
    group->Figures = new CList<CFigure>;
    const int* first = members->data() + (*offsets)[size_t(k)];
    const int count = (*offsets)[size_t(k) + 1] - (*offsets)[size_t(k)];
    for (int i = 0; i < count; ++i) group->Faces->Add(first[i]);
    Outlines(obj, first, count, steps, group->Figures, &scratch);
  }
  nGroups_ = g - 1;
}

void CBSPOrtho::BuildWithFigures(int depth, CObject3D* obj) {
  Free();
  if (!obj) return;
  nFaces_ = obj->nFaces;
  slotQuery_.resize(ORTHO_SLOTS);
  std::vector<int> members, offsets;
  BuildGroups(obj, false, 500, &members, &offsets);
  std::vector<const CFaceGROUP*> all;
  for (CElement<CFaceGROUP>* e = Groups->First; e; e = e->next) all.push_back(&e->data);
  GroupBuilder b{obj, members, offsets};
  b.Prepare(all);
  Root = BUILD_ORHOBSP_2D ? b.Build2D(ClampDepth(depth), all, 2) : b.Build3D(ClampDepth(depth), all, 0);
  Mirror();
}

void CBSPOrtho::BuildWithFigures2(int, CObject3D* obj) {
  Free();
  if (!obj) return;
  nFaces_ = obj->nFaces;
  slotQuery_.resize(ORTHO_SLOTS);
  std::vector<int> members, offsets;
  BuildGroups(obj, true, 100, &members, &offsets);
  const int n = Groups->Count();
  const int depth = n < 100 ? 3 : n < 200 ? 6 : n < 400 ? 9 : n < 600 ? 12 : 15;
  std::vector<const CFaceGROUP*> all;
  for (CElement<CFaceGROUP>* e = Groups->First; e; e = e->next) all.push_back(&e->data);
  GroupBuilder b{obj, members, offsets};
  b.Prepare(all);
  Root = b.Build3D(depth, all, 0);
  Mirror();
}

// ---- Queries ----------------------------------------------------------------

void CBSPOrtho::Mirror() {
  flat_.clear();
  flatFaces_.clear();
  flatRoot_ = Root;
  if (!Root) return;
  // Parents before children; a child's index is set when it is reached.
  std::vector<std::pair<const CBSPOrthoNode*, int>> todo{{Root, -1}};
  while (!todo.empty()) {
    const CBSPOrthoNode* n = todo.back().first;
    const int parent = todo.back().second;
    todo.pop_back();
    const int at = int(flat_.size());
    if (parent >= 0) {
      FlatNode& p = flat_[size_t(parent >> 1)];
      (parent & 1 ? p.front : p.back) = at;
    }
    FlatNode f{n->a, n->b, n->c, n->d, -1, -1, int(flatFaces_.size()), 0, n->Kind == ORTHO_SPLIT};
    if (f.split) {
      if (n->Back) todo.push_back({n->Back, at << 1});
      if (n->Front) todo.push_back({n->Front, (at << 1) | 1});
    } else if (n->Faces) {
      for (CElement<int>* e = n->Faces->First; e; e = e->next) flatFaces_.push_back(e->data);
      f.count = int(flatFaces_.size()) - f.first;
    }
    flat_.push_back(f);
  }
}

const std::vector<int>& CBSPOrtho::GetFaceIndices(const CVector& centre, float radius, const CMatrix& m, int slot) {
  static const std::vector<int> kNone;
  if (slot < 0 || slot >= ORTHO_SLOTS || slotQuery_.empty()) return kNone;
  SlotQuery& q = slotQuery_[size_t(slot)];
  q.faces.clear();
  if (!q.placed || memcmp(q.m.m, m.m, sizeof m.m) != 0) {
    q.m = m;
    q.inverse = m.Inverse4x4();
    q.placed = true;
  }
  const unsigned mark = NextStamp(slotSeen_[slot], slotStamp_[slot], size_t(nFaces_));
  std::vector<unsigned>& seen = slotSeen_[slot];
  const CVector p = centre * q.inverse;
  if (Root && Root == flatRoot_) {
    // The same walk over the mirror: front child first, faces in leaf order.
    std::vector<int>& stack = q.flatStack;
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
      const FlatNode& n = flat_[size_t(stack.back())];
      stack.pop_back();
      if (n.split) {
        const float s = n.a * p.x + n.b * p.y + n.c * p.z + n.d;
        if (fabsf(s) <= radius) {
          if (n.back >= 0) stack.push_back(n.back);
          if (n.front >= 0) stack.push_back(n.front);
        } else if (s > radius) {
          if (n.front >= 0) stack.push_back(n.front);
        } else if (n.back >= 0) {
          stack.push_back(n.back);
        }
        continue;
      }
      for (const int *f = flatFaces_.data() + n.first, *end = f + n.count; f != end; ++f) {
        if (*f < 0 || size_t(*f) >= seen.size() || seen[*f] == mark) continue;
        seen[*f] = mark;
        q.faces.push_back(*f);
      }
    }
    return q.faces;
  }
  std::vector<const CBSPOrthoNode*>& stack = q.stack;
  stack.clear();
  if (Root) stack.push_back(Root);
  while (!stack.empty()) {
    const CBSPOrthoNode* n = stack.back();
    stack.pop_back();
    if (n->Kind == ORTHO_SPLIT) {
      const float s = n->a * p.x + n->b * p.y + n->c * p.z + n->d;
      if (fabsf(s) <= radius) {
        if (n->Back) stack.push_back(n->Back);
        if (n->Front) stack.push_back(n->Front);
      } else if (s > radius) {
        if (n->Front) stack.push_back(n->Front);
      } else if (n->Back) {
        stack.push_back(n->Back);
      }
      continue;
    }
    if (!n->Faces) continue;
    for (CElement<int>* e = n->Faces->First; e; e = e->next) {
      const int f = e->data;
      if (f < 0 || size_t(f) >= seen.size() || seen[f] == mark) continue;
      seen[f] = mark;
      q.faces.push_back(f);
    }
  }
  return q.faces;
}

CList<int>* CBSPOrtho::GetFaceList(const CVector& centre, float radius, const CMatrix& m, int slot) {
  if (slot < 0 || slot >= ORTHO_SLOTS) return nullptr;
  delete SlotFaceLists[slot];
  CList<int>* out = SlotFaceLists[slot] = new CList<int>;
  for (int f : GetFaceIndices(centre, radius, m, slot)) out->Add(f);
  return out;
}

template <class Visit>
void CBSPOrtho::WalkFrustum(const CVector* points, const CMatrix& m, Visit visit) {
  const CMatrix inv = m.Inverse4x4();
  CVector p[5];
  for (int i = 0; i < 5; ++i) p[i] = points[i] * inv;
  std::vector<const CBSPOrthoNode*> stack;
  if (Root) stack.push_back(Root);
  while (!stack.empty()) {
    const CBSPOrthoNode* n = stack.back();
    stack.pop_back();
    if (n->Kind != ORTHO_SPLIT) {
      visit(n);
      continue;
    }
    float s[5];
    for (int i = 0; i < 5; ++i) s[i] = n->a * p[i].x + n->b * p[i].y + n->c * p[i].z + n->d;
    bool oneSide = true;
    for (int i = 1; i < 5; ++i) oneSide &= s[0] * s[i] >= 0;
    const CBSPOrthoNode* first = s[0] >= 0 ? n->Front : n->Back;
    const CBSPOrthoNode* second = s[0] >= 0 ? n->Back : n->Front;
    if (oneSide) {
      const CBSPOrthoNode* only = s[0] > 0 ? n->Front : n->Back;
      if (only) stack.push_back(only);
    } else {
      if (second) stack.push_back(second);
      if (first) stack.push_back(first);
    }
  }
}

CList<int>* CBSPOrtho::FrustumGetFaceList(const CVector* points, const CMatrix& m) {
  delete FaceList;
  FaceList = new CList<int>;
  const unsigned mark = NextStamp(seen_, stamp_, size_t(nFaces_));
  WalkFrustum(points, m, [&](const CBSPOrthoNode* n) {
    if (!n->Faces) return;
    for (CElement<int>* e = n->Faces->First; e; e = e->next) {
      const int f = e->data;
      if (f < 0 || size_t(f) >= seen_.size() || seen_[f] == mark) continue;
      seen_[f] = mark;
      FaceList->Add(f);
    }
  });
  return FaceList;
}

CList<CFaceGROUP*>* CBSPOrtho::FrustumGetGroupList(const CVector* points, const CMatrix& m) {
  delete GroupList;
  GroupList = new CList<CFaceGROUP*>;
  const unsigned mark = NextStamp(seen_, stamp_, size_t(nGroups_ > nFaces_ ? nGroups_ : nFaces_) + 1);
  WalkFrustum(points, m, [&](const CBSPOrthoNode* n) {
    if (!n->FaceGroups) return;
    for (CElement<CFaceGROUP>* e = n->FaceGroups->First; e; e = e->next) {
      const int id = e->data.Id;
      if (id < 0 || size_t(id) >= seen_.size() || seen_[id] == mark) continue;
      seen_[id] = mark;
      GroupList->Add(&e->data);
    }
  });
  return GroupList;
}

CList<CFaceGROUP*>* CBSPOrtho::GetGroupList() {
  delete GroupList;
  GroupList = new CList<CFaceGROUP*>;
  if (Groups)
    for (CElement<CFaceGROUP>* e = Groups->First; e; e = e->next) GroupList->Add(&e->data);
  return GroupList;
}

void CBSPOrtho::clean() { CleanNode(Root); }

void CBSPOrtho::Free() {
  if (Groups) {
    for (CElement<CFaceGROUP>* e = Groups->First; e; e = e->next) FreeGroup(&e->data);
    delete Groups;
    Groups = nullptr;
  }
  delete GroupList;
  GroupList = nullptr;
  FreeNode(Root);
  Root = nullptr;
  flat_.clear();
  flatFaces_.clear();
  flatRoot_ = nullptr;
  delete FaceList;
  FaceList = nullptr;
  for (CList<int>*& l : SlotFaceLists) {
    delete l;
    l = nullptr;
  }
  nFaces_ = nGroups_ = 0;
}
