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

// One node still to build: its groups (owned unless they are the caller's) and
// the pointer that receives it.
struct BuildTask {
  CList<CTriangles>* groups;
  bool owned;
  CBSPLightNode** slot;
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
  CBSPLightNode* root = nullptr;
  std::vector<BuildTask> stack;
  stack.push_back({groups, false, &root});
  CList<CTriangle*> front, back;
  std::vector<CTriangle> kept[2];
  while (!stack.empty()) {
    BuildTask task = stack.back();
    stack.pop_back();
    const CTriangles& g0 = task.groups->First->data;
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

    if (!task.groups->First->next) {
      node->Child[0] = NewLeaf(0);
      node->Child[1] = NewLeaf(1);
      if (task.owned) delete task.groups;
      continue;
    }
    CList<CTriangles>* sides[2] = {new CList<CTriangles>, new CList<CTriangles>};
    for (CElement<CTriangles>* e = task.groups->First->next; e; e = e->next) {
      CTriangles& g = e->data;
      bool split = false;
      for (CElement<CTriangle>* t = g.List.First; t; t = t->next) {
        // Whole triangles skip the pointer lists of the split.
        const int whole = WholeSide(t->data, node->a, node->b, node->c, node->d, -SMALLF);
        if (whole >= 0) {
          kept[whole].push_back(t->data);
          continue;
        }
        split = true;
        DecoupeTRIANGLE3(-1.0f, &g, &g, &t->data, node->a, node->b, node->c, node->d, &front, &back);
        // Pieces of a split are new; the triangle itself stays the group's.
        CList<CTriangle*>* parts[2] = {&front, &back};
        for (int side = 0; side < 2; ++side) {
          for (CElement<CTriangle*>* p = parts[side]->First; p; p = p->next) {
            kept[side].push_back(*p->data);
            if (p->data != &t->data) delete p->data;
          }
          parts[side]->Free();
        }
      }
      // A temporary group that went whole to one side hands its list over.
      const bool whole = task.owned && !split && (kept[0].empty() || kept[1].empty());
      for (int side = 0; side < 2; ++side) {
        if (kept[side].empty()) continue;
        CTriangles* copy = sides[side]->InsertLast();
        copy->Normal = g.Normal;
        copy->Point = g.Point;
        copy->Flag = g.Flag;
        if (whole)
          copy->List = std::move(g.List);
        else
          for (const CTriangle& k : kept[side]) copy->List.Add(k);
        kept[side].clear();
      }
    }
    if (task.owned) delete task.groups;
    for (int side = 0; side < 2; ++side) {
      if (!sides[side]->First) {
        node->Child[side] = NewLeaf(side == 0 ? 0 : 1);
        delete sides[side];
        sides[side] = nullptr;
      }
    }
    // Front first: it goes on top.
    if (sides[1]) stack.push_back({sides[1], true, &node->Child[1]});
    if (sides[0]) stack.push_back({sides[0], true, &node->Child[0]});
  }
  return root;
}

void CBSPLight::DecoupeTRIANGLE3(float factor, CTriangles* g1, CTriangles* g2, CTriangle* t, float a, float b,
                                 float c, float d, CList<CTriangle*>* front, CList<CTriangle*>* back) {
  (void)g1;
  (void)g2;
  float D[3];
  const float tol = factor * SMALLF;
  int k = 0;
  for (int i = 0; i < 3; ++i) {
    D[i] = Distance(t->p[i], a, b, c, d);
    if (D[i] >= tol) ++k;
  }
  if (k == 3) {
    front->Add(t);
    return;
  }
  if (k == 0) {
    back->Add(t);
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
    (CotePlusTriangle(t, a, b, c, d) ? front : back)->Add(t);
    return;
  }
  const CVector I1 = Lerp(t->p[L], t->p[N], t1);
  const CVector I2 = Lerp(t->p[L], t->p[P], t2);
  const CTriangle pieces[3] = {{{t->p[L], I1, I2}}, {{I1, t->p[N], t->p[P]}}, {{I1, t->p[P], I2}}};
  for (const CTriangle& piece : pieces) {
    CTriangle* n = new CTriangle(piece);
    (CotePlusTriangle(n, a, b, c, d) ? front : back)->Add(n);
  }
}

bool CBSPLight::CotePlusTriangle(const CTriangle* t, float a, float b, float c, float d) const {
  const float sx = t->p[0].x + t->p[1].x + t->p[2].x;
  const float sy = t->p[0].y + t->p[1].y + t->p[2].y;
  const float sz = t->p[0].z + t->p[1].z + t->p[2].z;
  return (a * sx + b * sy + c * sz) * (1.0f / 3.0f) + d > -SMALLF;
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
