// Queries of light shadow BSP trees: points, segments, quad and edge samples.
#include "scene/lighting/lightbsp.h"
#include "mesh/object/object3d.h"  // Required for: CObject3D::Calculate(), Vertices
#include "mesh/topology/edges.h"    // Required for: EdgeListD

#include <math.h>
#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the four-lane plane tests
#endif

#include <vector>

namespace {

const float kSqrtGuard = 1.1754944e-38f;

inline bool Front(const CBSPLightNode* n, const CVector& p) {
  return n->a * p.x + n->b * p.y + n->c * p.z + n->d >= -SMALLF;
}

// The leaf that p reaches from n; null when an inner node lacks the child.
inline const CBSPLightNode* Leaf(const CBSPLightNode* n, const CVector& p) {
  while (n && n->Type == 255) n = n->Child[Front(n, p) ? 0 : 1];
  return n;
}

inline bool Lit(const CBSPLightNode* root, const CVector& p) {
  const CBSPLightNode* leaf = Leaf(root, p);
  return leaf && leaf->Type == 1;
}

float FastLength(float len2) { return len2 < kSqrtGuard ? 0.0f : _M_sqrtf(len2); }

// The walk of Lighted down one tree: an inner node without the child the
// point goes to answers shadow.
inline bool TreeLit(const CBSPLightNode* n, const CVector& p) {
  while (n->Type == 255) {
    const CBSPLightNode* next = n->Child[Front(n, p) ? 0 : 1];
    if (!next) break;
    n = next;
  }
  return n->Type == 1;
}

// The way out of a packed block: bit 0 of the mask is the node's test, bits 1
// and 2 its children's (set for the front side); bit 3 is not used. Two bits a
// mask: front-front 0, front-back 1, back-front 2, back-back 3.
constexpr unsigned kWay = [] {
  unsigned w = 0;
  for (unsigned m = 0; m < 16; ++m) {
    const unsigned way = m & 1 ? (m & 2 ? 0 : 1) : (m & 4 ? 2 : 3);
    w |= way << (2 * m);
  }
  return w;
}();

#if defined(__SSE2__)
// The point spread over the lanes, and the tolerance.
struct Probe {
  __m128 x, y, z, lim, keep;
  explicit Probe(const CVector& p)
      : x(_mm_set1_ps(p.x)), y(_mm_set1_ps(p.y)), z(_mm_set1_ps(p.z)), lim(_mm_set1_ps(-SMALLF)),
        keep(_mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))) {}
};

// Two levels down from block e. Each lane rounds a·x + b·y + c·z + d as the
// tree walk does, term by term in that order; the fourth lane reads the next
// fields and is not used (its d is cleared so no stray bits are added).
inline int Step(const CBSPLightPacked* nodes, int e, const Probe& q) {
  const CBSPLightPacked& n = nodes[e];
  const __m128 a = _mm_loadu_ps(n.a), b = _mm_loadu_ps(n.b), c = _mm_loadu_ps(n.c);
  const __m128 d = _mm_and_ps(_mm_loadu_ps(n.d), q.keep);
  const __m128 s = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a, q.x), _mm_mul_ps(b, q.y)), _mm_mul_ps(c, q.z)), d);
  const unsigned m = (unsigned)_mm_movemask_ps(_mm_cmpge_ps(s, q.lim));
  return n.Next[(kWay >> (2 * m)) & 3];
}
#else
struct Probe {
  CVector p;
  float lim;
  explicit Probe(const CVector& v) : p(v), lim(-SMALLF) {}
};

inline int Step(const CBSPLightPacked* nodes, int e, const Probe& q) {
  const CBSPLightPacked& n = nodes[e];
  unsigned m = 0;
  for (int k = 0; k < 3; ++k)
    m |= (unsigned)(n.a[k] * q.p.x + n.b[k] * q.p.y + n.c[k] * q.p.z + n.d[k] >= q.lim) << k;
  return n.Next[(kWay >> (2 * m)) & 3];
}
#endif

// The same walk over an index's packed blocks, from block e.
inline bool PackedLit(const CBSPLightPacked* nodes, int e, const Probe& q) {
  while (e >= CBSPLightPacked::INNER) e = Step(nodes, e, q);
  return e == CBSPLightPacked::LIT;
}

// Two walks in step (an end leads to itself), so that their chains of loads
// overlap: both lit.
inline bool PackedLit2(const CBSPLightPacked* nodes, int e, int f, const Probe& q) {
  // Numbers are not negative: some is INNER or more when their bits are.
  while ((e | f) >= CBSPLightPacked::INNER) {
    e = Step(nodes, e, q);
    f = Step(nodes, f, q);
  }
  return e == CBSPLightPacked::LIT && f == CBSPLightPacked::LIT;
}

inline bool PackedLit3(const CBSPLightPacked* nodes, int e, int f, int g, const Probe& q) {
  while ((e | f | g) >= CBSPLightPacked::INNER) {
    e = Step(nodes, e, q);
    f = Step(nodes, f, q);
    g = Step(nodes, g, q);
  }
  return (e & f & g) == CBSPLightPacked::LIT;
}

}  // namespace

bool CBSPLight::Lighted(const CVector& p) const {
  const CBSPLightIndex* ix = QueryIndex.get();
  if (ix && ix->TreeCount == Roots.Count() && ix->Tolerance == SMALLF) {
    // Trees left out of p's cell answer lit there.
    const int* t;
    const int* end;
    if (ix->Find(p, &t, &end)) {
      const CBSPLightPacked* nodes = ix->Nodes.data();
      const Probe q(p);
      if (end - t == 3) return PackedLit3(nodes, t[0], t[1], t[2], q);
      for (; end - t >= 2; t += 2)
        if (!PackedLit2(nodes, t[0], t[1], q)) return false;
      return t == end || PackedLit(nodes, *t, q);
    }
  }
  for (const CElement<CBSPLightNode*>* e = Roots.First; e; e = e->next)
    if (e->data && !TreeLit(e->data, p)) return false;
  return true;
}

bool CBSPLight::RootLight(const CBSPLightNode* root, const CVector& p) { return root && Lit(root, p); }

bool CBSPLight::RootShadow(const CBSPLightNode* root, const CVector& p) {
  if (!root) return true;
  const CBSPLightNode* leaf = Leaf(root, p);
  return leaf && leaf->Type == 0;
}

bool CBSPLight::RootExtShadowVolume(const CBSPLightNode* root, const CVector& p) {
  std::vector<const CBSPLightNode*> stack;
  stack.push_back(root);
  while (!stack.empty()) {
    const CBSPLightNode* n = stack.back();
    stack.pop_back();
    while (n && n->Type == 255) {
      if (n->SidePlane == 0) {
        // Both sides of an occluder plane, front first.
        stack.push_back(n->Child[1]);
        n = n->Child[0];
      } else if (n->SidePlane == 1) {
        n = n->Child[Front(n, p) ? 0 : 1];
      } else {
        n = nullptr;
      }
    }
    if (n && n->Type == 1) return true;
  }
  return false;
}

bool __RootShadow(const CBSPLightNode* root, const CVector& A, const CVector& B) {
  std::vector<const CBSPLightNode*> stack;
  stack.push_back(root);
  while (!stack.empty()) {
    const CBSPLightNode* n = stack.back();
    stack.pop_back();
    while (n && n->Type == 255) {
      const float dA = n->a * A.x + n->b * A.y + n->c * A.z + n->d;
      const float dB = n->a * B.x + n->b * B.y + n->c * B.z + n->d;
      if (dA * dB >= 0.0f) {
        n = n->Child[dA > -SMALLF && dB > -SMALLF ? 0 : 1];
      } else {
        stack.push_back(n->Child[1]);
        n = n->Child[0];
      }
    }
    if (n && n->Type == 0) return true;
  }
  return false;
}

bool CBSPLight::RootShadowedFace(const CBSPLightNode*, const CShortFace*) { return true; }

bool CBSPLight::RootShadowedQuad(const CBSPLightNode* root, const CVector& A, const CVector& B, const CVector& C,
                                 const CVector& D) {
  if (!root) return true;
  const CVector ab = B - A;
  const CVector ad = D - A;
  const float prod = ab.Norme2() * ad.Norme2();
  int n = 16;
  if (isfinite(prod)) {
    const float v = 3.0f * FastLength(prod);
    const int r = v >= 300.0f ? 300 : (int)v;
    const int q = (int)((float)(r * r) * 0.013333334f);
    if (q >= 17) n = q;
  }
  const float step = 1.0f / (float)n;
  for (int i = 0; i < n; ++i) {
    const float s = (float)i * step;
    const CVector P = A + (D - A) * s;
    const CVector Q = B + (C - B) * s;
    for (int j = 0; j < n; ++j) {
      const float t = (float)j * step;
      if (!Lit(root, P + (Q - P) * t)) return true;
    }
  }
  return false;
}

bool CBSPLight::ObjectInShadow(const CBSPLightNode* root, CObject3D* obj) {
  if (!obj) return false;
  obj->Calculate();
  const EdgeListD* edges = obj->EdgesD;
  if (!edges || !edges->Open || !obj->Vertices) return false;
  for (int i = 0; i < edges->nOpen; ++i) {
    const EdgeD& e = edges->Open[i];
    if (e.a < 0 || e.b < 0 || e.a >= obj->nVertices || e.b >= obj->nVertices) continue;
    const CVector A = obj->Vertices[e.a].Calc;
    const CVector B = obj->Vertices[e.b].Calc;
    const float len2 = (B - A).Norme2();
    const float m8 = 8.0f * FastLength(len2);
    // Infinite or too many samples to count.
    if (!(m8 < 2147483648.0f)) continue;
    const int m = (int)m8;
    const float h = 1.0f / (float)m;
    float u = 0.0f;
    for (int k = 0; k <= m; ++k) {
      if (!Lit(root, B + (A - B) * u)) return true;
      u += h;
    }
  }
  return false;
}
