#include "mesh/booleans/orthobsp.h"

#include <math.h>

#include <algorithm>  // Required for: std::fill
#include <unordered_map>

#include "mesh/edge_index.h"
#include "mesh/object3d.h"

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
  // Each group's corner bounds, when all its corners are finite: a plane of
  // one axis then sorts the group, and the spread about a centre follows,
  // without walking its faces.
  struct Bounds {
    float lo[3], hi[3];
  };
  std::unordered_map<const CFaceGROUP*, Bounds> bounds = {};

  void Prepare(const std::vector<const CFaceGROUP*>& G) {
    for (const CFaceGROUP* g : G) {
      Bounds b{{HUGE_VALF, HUGE_VALF, HUGE_VALF}, {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF}};
      bool finite = true;
      EachFace({g}, [&](int f) {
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
      if (finite && b.lo[0] <= b.hi[0]) bounds[g] = b;
    }
  }
  const Bounds* BoundsOf(const CFaceGROUP* g) const {
    const auto it = bounds.find(g);
    return it == bounds.end() ? nullptr : &it->second;
  }

  template <class Visit>
  static void EachFace(const std::vector<const CFaceGROUP*>& G, Visit visit) {
    for (const CFaceGROUP* g : G)
      if (g->Faces)
        for (CElement<int>* e = g->Faces->First; e; e = e->next) visit(e->data);
  }

  static CBSPOrthoNode* LeafOf(const std::vector<const CFaceGROUP*>& G) {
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
      } else if (g->Faces)
        for (CElement<int>* e = g->Faces->First; e; e = e->next) {
          const int n = InFront(o, o->Faces[e->data], *node);
          toFront |= n >= 1;
          toBack |= n <= 2;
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
        EachFace({g}, [&](int f) {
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

// The open edges of the faces (an edge met in both directions drops out, the
// earliest open one first, as the pairing edge table does) walked into closed
// figures: each starts at the first unused open edge and follows the first
// unused open edge leaving the end vertex, until it comes back, finds none or
// takes its step limit.
void Outlines(const CObject3D* obj, const std::vector<int>& faces, int steps, CList<CFigure>* figures) {
  struct Edge {
    int a, b;
    bool open, used;
  };
  std::vector<Edge> edges;
  edges.reserve(faces.size() * 3);
  std::unordered_map<long long, std::vector<int>> byDirection;  // open edges a->b, in order
  auto key = [](int a, int b) { return (long long)(unsigned)a << 32 | (unsigned)b; };
  for (int f : faces) {
    const CFace& c = obj->Faces[f];
    const int corner[3] = {c.v0, c.v1, c.v2};
    for (int i = 0; i < 3; ++i) {
      const int a = corner[i], b = corner[(i + 1) % 3];
      auto reverse = byDirection.find(key(b, a));
      if (reverse != byDirection.end() && !reverse->second.empty()) {
        edges[size_t(reverse->second.front())].open = false;
        reverse->second.erase(reverse->second.begin());
        continue;
      }
      byDirection[key(a, b)].push_back(int(edges.size()));
      edges.push_back(Edge{a, b, true, false});
    }
  }
  std::unordered_map<int, std::vector<int>> leaving;  // open edges by start vertex, in order
  for (size_t i = 0; i < edges.size(); ++i)
    if (edges[i].open) leaving[edges[i].a].push_back(int(i));
  std::unordered_map<int, size_t> cursor;
  auto next = [&](int v) -> int {
    auto it = leaving.find(v);
    if (it == leaving.end()) return -1;
    size_t& at = cursor[v];
    while (at < it->second.size() && edges[size_t(it->second[at])].used) ++at;
    return at < it->second.size() ? it->second[at] : -1;
  };
  for (size_t e = 0; e < edges.size(); ++e) {
    if (!edges[e].open || edges[e].used) continue;
    CFigure* figure = figures->InsertLast();
    figure->Add(edges[e].a);
    edges[e].used = true;
    size_t at = e;
    for (int step = 0; step < steps && edges[at].b != edges[e].a; ++step) {
      const int n = next(edges[at].b);
      if (n < 0) break;
      figure->Add(edges[size_t(n)].a);
      edges[size_t(n)].used = true;
      at = size_t(n);
    }
    figure->OptimizeFrom(obj->Vertices);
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
  std::vector<int> all;
  all.reserve(obj->nFaces > 0 ? obj->nFaces : 0);
  for (int f = 0; f < obj->nFaces; ++f)
    if (FaceValid(obj, f)) all.push_back(f);
  FaceBuilder b{obj, BUILD_ORHOBSP_2D != 0};
  Root = b.Build(ClampDepth(depth), all, 0);
}

void CBSPOrtho::BuildGroups(CObject3D* obj, bool taggedOnly, int steps) {
  Groups = new CList<CFaceGROUP>;
  const int nf = obj->nFaces;
  std::vector<int> saved(nf > 0 ? nf : 0);
  for (int f = 0; f < nf; ++f) {
    CFace& c = obj->Faces[f];
    saved[f] = c.tag;
    // Faces left out of every group (their corners outside the vertex array,
    // or untagged ones for the tagged-only build) wear -1.
    c.tag = !FaceValid(obj, f) ? -1 : taggedOnly ? (c.tag == 0 ? -1 : 0) : 0;
  }
  // Regions: connected faces with the first face's texture, light-map value and
  // third mark, and its plane; one edge index serves every fill.
  DirectedEdgeIndex index;
  index.Build(obj->Faces, nf);
  const float minDot = 1.0f - SMALLF2 * 0.1f;
  std::vector<int> stack;
  int g = 1;
  for (int start = 0; start < nf && g <= 32767; ++start) {
    if (obj->Faces[start].tag != 0) continue;
    const CFace& ref = obj->Faces[start];
    CFaceGROUP* group = Groups->InsertLast();
    group->Id = short(g);
    group->nT = ref.nT;
    group->LightMap = short(ref.nLV - 1);
    group->Tag = short(saved[start]);
    stack.assign(1, start);
    while (!stack.empty()) {
      const int c = stack.back();
      stack.pop_back();
      CFace& f = obj->Faces[c];
      if (f.tag != 0 || f.nT != ref.nT || f.nL != ref.nL || f.tag3 != ref.tag3 || !(ref.Norm.dot(f.Norm) > minDot))
        continue;
      f.tag = g;
      const int n[3] = {index.Find(c, f.v1, f.v0), index.Find(c, f.v2, f.v1), index.Find(c, f.v0, f.v2)};
      for (int k = 2; k >= 0; --k)
        if (n[k] >= 0) stack.push_back(n[k]);
    }
    obj->Faces[start].tag = g;
    ++g;
  }
  // Faces of each region, ascending, then its outlines.
  std::vector<std::vector<int>> members(static_cast<size_t>(g));
  for (int f = 0; f < nf; ++f) {
    const int t = obj->Faces[f].tag;
    if (t > 0 && t < g) members[size_t(t)].push_back(f);
  }
  int k = 1;
  for (CElement<CFaceGROUP>* e = Groups->First; e; e = e->next, ++k) {
    CFaceGROUP* group = &e->data;
    group->Faces = new CList<int>;
    group->Figures = new CList<CFigure>;
    for (int f : members[size_t(k)]) group->Faces->Add(f);
    Outlines(obj, members[size_t(k)], steps, group->Figures);
  }
  nGroups_ = g - 1;
  for (int f = 0; f < nf; ++f) obj->Faces[f].tag = saved[f];
}

void CBSPOrtho::BuildWithFigures(int depth, CObject3D* obj) {
  Free();
  if (!obj) return;
  nFaces_ = obj->nFaces;
  BuildGroups(obj, false, 500);
  std::vector<const CFaceGROUP*> all;
  for (CElement<CFaceGROUP>* e = Groups->First; e; e = e->next) all.push_back(&e->data);
  GroupBuilder b{obj};
  b.Prepare(all);
  Root = BUILD_ORHOBSP_2D ? b.Build2D(ClampDepth(depth), all, 2) : b.Build3D(ClampDepth(depth), all, 0);
}

void CBSPOrtho::BuildWithFigures2(int, CObject3D* obj) {
  Free();
  if (!obj) return;
  nFaces_ = obj->nFaces;
  BuildGroups(obj, true, 100);
  const int n = Groups->Count();
  const int depth = n < 100 ? 3 : n < 200 ? 6 : n < 400 ? 9 : n < 600 ? 12 : 15;
  std::vector<const CFaceGROUP*> all;
  for (CElement<CFaceGROUP>* e = Groups->First; e; e = e->next) all.push_back(&e->data);
  GroupBuilder b{obj};
  b.Prepare(all);
  Root = b.Build3D(depth, all, 0);
}

// ---- Queries ----------------------------------------------------------------

CList<int>* CBSPOrtho::GetFaceList(const CVector& centre, float radius, const CMatrix& m, int slot) {
  if (slot < 0 || slot >= ORTHO_SLOTS) return nullptr;
  delete SlotFaceLists[slot];
  CList<int>* out = SlotFaceLists[slot] = new CList<int>;
  const unsigned mark = NextStamp(slotSeen_[slot], slotStamp_[slot], size_t(nFaces_));
  std::vector<unsigned>& seen = slotSeen_[slot];
  const CVector p = centre * m.Inverse4x4();
  std::vector<const CBSPOrthoNode*> stack;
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
      out->Add(f);
    }
  }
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
  delete FaceList;
  FaceList = nullptr;
  for (CList<int>*& l : SlotFaceLists) {
    delete l;
    l = nullptr;
  }
  nFaces_ = nGroups_ = 0;
}
