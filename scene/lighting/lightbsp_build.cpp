// Building light shadow BSP trees from triangle groups, with the triangle split.
#include "foundation/rsqrt.h"
#include "scene/lighting/lightbsp.h"
#include "mesh/booleans/volumebsp.h"  // Required for: CTriangles, CTriangle

#include <math.h>

#include <utility>
#include <vector>

namespace {

CBSPLightNode* NewLeaf(unsigned char type) {
  CBSPLightNode* n = new CBSPLightNode();
  n->Type = type;
  return n;
}

float Distance(const CVector& v, float a, float b, float c, float d) { return a * v.x + b * v.y + c * v.z + d; }

CVector Lerp(const CVector& p, const CVector& q, float t) {
  CVector r;
  r.Init(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
  return r;
}

// 0 when every corner is at or above tol, 1 when none is, else -1 (the
// triangle crosses the plane).
int WholeSide(const CTriangle& t, float a, float b, float c, float d, float tol) {
  int k = 0;
  for (const CVector& v : t.p)
    if (Distance(v, a, b, c, d) >= tol) ++k;
  return k == 3 ? 0 : (k == 0 ? 1 : -1);
}

// The centroid of t is in front of the plane (within SMALLF behind it).
bool CentreInFront(const CTriangle& t, float a, float b, float c, float d) {
  const float sx = t.p[0].x + t.p[1].x + t.p[2].x;
  const float sy = t.p[0].y + t.p[1].y + t.p[2].y;
  const float sz = t.p[0].z + t.p[1].z + t.p[2].z;
  return (a * sx + b * sy + c * sz) * (1.0f / 3.0f) + d > -SMALLF;
}

// Splits t by the plane: emit(front, piece, whole) for t itself (whole) or for
// each of its three pieces, in order.
template <class Emit>
void Split(const CTriangle& t, float factor, float a, float b, float c, float d, const Emit& emit) {
  float D[3];
  const float tol = factor * SMALLF;
  int k = 0;
  for (int i = 0; i < 3; ++i) {
    D[i] = Distance(t.p[i], a, b, c, d);
    if (D[i] >= tol) ++k;
  }
  if (k == 3 || k == 0) {
    emit(k == 3, t, true);
    return;
  }
  // The lone corner: the one on the side holding a single corner, farthest from
  // the plane, the earlier one on a tie.
  const float s = k == 1 ? 1.0f : -1.0f;
  int L = 0;
  for (int i = 1; i < 3; ++i)
    if (s * D[i] > s * D[L]) L = i;
  const int N = (L + 1) % 3;
  const int P = (L + 2) % 3;
  const float den1 = D[N] - D[L];
  const float den2 = D[P] - D[L];
  float t1 = den1 != 0.0f ? -D[L] / den1 : 0.0f;
  float t2 = den2 != 0.0f ? -D[L] / den2 : 0.0f;
  t1 = t1 < 0.0f ? 0.0f : (t1 > 1.0f ? 1.0f : t1);
  t2 = t2 < 0.0f ? 0.0f : (t2 > 1.0f ? 1.0f : t2);
  const float e = SMALLF2;
  const bool end1 = t1 < e || t1 > 1.0f - e;
  const bool end2 = t2 < e || t2 > 1.0f - e;
  if (end1 && end2) {
    emit(CentreInFront(t, a, b, c, d), t, true);
    return;
  }
  const CVector I1 = Lerp(t.p[L], t.p[N], t1);
  const CVector I2 = Lerp(t.p[L], t.p[P], t2);
  const CTriangle pieces[3] = {{{t.p[L], I1, I2}}, {{I1, t.p[N], t.p[P]}}, {{I1, t.p[P], I2}}};
  for (const CTriangle& piece : pieces) emit(CentreInFront(piece, a, b, c, d), piece, false);
}

// A group of the build: its plane and the triangles Tris[begin, end) of the
// build's pool.
struct FlatGroup {
  CVector Normal;
  CVector Point;
  int Flag;
  size_t begin, end;
};

// One node still to build: its groups Groups[first, last) of the build's pool
// and the pointer that receives it.
struct BuildTask {
  size_t first, last;
  CBSPLightNode** slot;
};

// The groups and triangles of the nodes still to build. A node's children are
// appended above its own, back then front, and the front one is built first:
// when a task is taken, everything above its own groups is done with.
struct BuildPool {
  std::vector<FlatGroup> Groups;
  std::vector<CTriangle> Tris;
  std::vector<BuildTask> Stack;
  std::vector<FlatGroup> SideGroups[2];  // one node's split, per side
  std::vector<CTriangle> SideTris[2];
};

}  // namespace

CBSPLightNode* CBSPLight::Add(CList<CTriangles>* groups, CVector& light) {
  CBSPLightNode* root = BuildNode(groups, light);
  if (root) AddBuilt(root, ExtentOf(groups));
  return root;
}

CBSPLightExtent CBSPLight::ExtentOf(const CList<CTriangles>* groups) {
  CBSPLightExtent box = {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}, true};
  for (const CElement<CTriangles>* g = groups ? groups->First : nullptr; g; g = g->next)
    for (const CElement<CTriangle>* t = g->data.List.First; t; t = t->next)
      for (const CVector& v : t->data.p) {
        const float c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
          box.lo[k] = fminf(box.lo[k], c[k]);
          box.hi[k] = fmaxf(box.hi[k], c[k]);
        }
      }
  for (int k = 0; k < 3; ++k)
    if (!(box.lo[k] <= box.hi[k]) || !isfinite(box.lo[k]) || !isfinite(box.hi[k])) box.known = false;
  return box;
}

void CBSPLight::AddBuilt(CBSPLightNode* root, const CBSPLightExtent& box) {
  if (!root) return;
  if (Extents.size() == (size_t)Roots.Count()) Extents.push_back(box);
  Roots.Add(root);
  // A tree added after indexing: the index no longer covers the set.
  QueryIndex.reset();
}

CBSPLightNode* CBSPLight::Build(CList<CTriangles>* groups, CVector& light) {
  // A tree built earlier and not listed in Roots is this object's alone.
  bool listed = false;
  for (CElement<CBSPLightNode*>* e = Roots.First; e && !listed; e = e->next) listed = e->data == Root;
  if (!listed && !SharedTrees) FreeNode(Root);
  Root = BuildNode(groups, light);
  return Root;
}

CBSPLightNode* CBSPLight::BuildNode(CList<CTriangles>* groups, CVector& light) {
  (void)light;
  if (!groups || !groups->First) return nullptr;
  // Reused by the builds of one thread.
  static thread_local BuildPool pool;
  BuildPool& w = pool;
  w.Groups.clear();
  w.Tris.clear();
  w.Stack.clear();
  // The first group only gives its plane.
  for (const CElement<CTriangles>* g = groups->First; g; g = g->next) {
    const size_t begin = w.Tris.size();
    if (g != groups->First)
      for (const CElement<CTriangle>* t = g->data.List.First; t; t = t->next) w.Tris.push_back(t->data);
    w.Groups.push_back({g->data.Normal, g->data.Point, g->data.Flag, begin, w.Tris.size()});
  }
  CBSPLightNode* root = nullptr;
  w.Stack.push_back({0, w.Groups.size(), &root});
  while (!w.Stack.empty()) {
    const BuildTask task = w.Stack.back();
    w.Stack.pop_back();
    w.Groups.resize(task.last);
    w.Tris.resize(w.Groups.back().end);
    const FlatGroup& g0 = w.Groups[task.first];
    CBSPLightNode* node = new CBSPLightNode();
    *task.slot = node;
    node->Type = 255;
    node->SidePlane = (unsigned char)(g0.Flag & 0xFF);
    const CVector& n0 = g0.Normal;
    const float len2 = n0.x * n0.x + n0.y * n0.y + n0.z * n0.z;
    float r = RsqrtEstimate(len2);
    r = r * (1.5f - 0.5f * len2 * r * r);
    node->a = n0.x * r;
    node->b = n0.y * r;
    node->c = n0.z * r;
    node->d = -(node->a * g0.Point.x + node->b * g0.Point.y + node->c * g0.Point.z);
    if (task.last - task.first == 1) {
      node->Child[0] = NewLeaf(0);
      node->Child[1] = NewLeaf(1);
      continue;
    }
    const float a = node->a, b = node->b, c = node->c, d = node->d;
    for (int side = 0; side < 2; ++side) {
      w.SideGroups[side].clear();
      w.SideTris[side].clear();
    }
    for (size_t e = task.first + 1; e < task.last; ++e) {
      const FlatGroup& g = w.Groups[e];
      const size_t begin[2] = {w.SideTris[0].size(), w.SideTris[1].size()};
      for (size_t i = g.begin; i < g.end; ++i) {
        const CTriangle& t = w.Tris[i];
        const int whole = WholeSide(t, a, b, c, d, -SMALLF);
        if (whole >= 0) {
          w.SideTris[whole].push_back(t);
          continue;
        }
        Split(t, -1.0f, a, b, c, d,
              [&w](bool front, const CTriangle& piece, bool) { w.SideTris[front ? 0 : 1].push_back(piece); });
      }
      for (int side = 0; side < 2; ++side)
        if (w.SideTris[side].size() > begin[side])
          w.SideGroups[side].push_back({g.Normal, g.Point, g.Flag, begin[side], w.SideTris[side].size()});
    }
    // Back first, so that the front is on top.
    for (int side = 1; side >= 0; --side) {
      if (w.SideGroups[side].empty()) {
        node->Child[side] = NewLeaf(side == 0 ? 0 : 1);
        continue;
      }
      const size_t base = w.Tris.size(), first = w.Groups.size();
      w.Tris.insert(w.Tris.end(), w.SideTris[side].begin(), w.SideTris[side].end());
      for (FlatGroup h : w.SideGroups[side]) {
        h.begin += base;
        h.end += base;
        w.Groups.push_back(h);
      }
      w.Stack.push_back({first, w.Groups.size(), &node->Child[side]});
    }
  }
  return root;
}

void CBSPLight::DecoupeTRIANGLE3(float factor, CTriangles* g1, CTriangles* g2, CTriangle* t, float a, float b,
                                 float c, float d, CList<CTriangle*>* front, CList<CTriangle*>* back) {
  (void)g1;
  (void)g2;
  Split(*t, factor, a, b, c, d, [&](bool ahead, const CTriangle& piece, bool whole) {
    (ahead ? front : back)->Add(whole ? t : new CTriangle(piece));
  });
}

bool CBSPLight::CotePlusTriangle(const CTriangle* t, float a, float b, float c, float d) const {
  return CentreInFront(*t, a, b, c, d);
}

int CBSPLight::TestSurface(CTriangles* g, CTriangles* h) const {
  if (h->Flag) return 2;
  const CVector& n = g->Normal;
  const float k = n.x * g->Point.x + n.y * g->Point.y + n.z * g->Point.z;
  int total = 0, ahead = 0;
  for (const CElement<CTriangle>* t = h->List.First; t; t = t->next) {
    for (const CVector& v : t->data.p) {
      ++total;
      if (n.x * v.x + n.y * v.y + n.z * v.z - k >= -SMALLF) ++ahead;
    }
  }
  if (ahead == 0) return 2;
  return ahead == total ? 1 : 3;
}
