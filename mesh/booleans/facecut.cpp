// Cutting the booleans' working triangles by planes: by a plane list
// (CutFacesMap, CutFaces) or down a volume tree (InOut, InOutNoMap); the
// triangle collision test and box helpers.
#include <new>
#include <vector>

#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"

namespace {

// How a cutter treats crossings near a corner.
enum NearRule {
  NEAR_NONE,     // always cut
  NEAR_TREE,     // InOut: near A (or near A and the far end) goes whole to B and C's side
  NEAR_UNCUT,    // CutFaces: both near one end: left uncut
  NEAR_NOMAP,    // InOutNoMap: both near A to B and C's side, both near the far ends to A's
};

struct Rule {
  float threshold;  // SMALLF, read once per call: T = bias * threshold
  NearRule nearRule;
  float nearEps;
  bool snap;  // a crossing within snapEps of an end uses that corner
  float snapEps;
  bool mapping;     // Map interpolated, Source chosen
  bool attributes;  // pieces keep the face's attributes
  bool markCut;     // pieces get Cut 1
};

// Outcome of one face against one plane.
enum { WHOLE_BACK = 0, WHOLE_FRONT = 1, UNCUT = 2, SPLIT = 3, NO_ROOM = 4 };

void Rebase(CBSPVolumic* r, int faces) {
  for (int i = 0; i < faces; ++i) {
    CShortFaceMap& f = r->Faces[i];
    f.vp0 = &r->Vertices[f.v0];
    f.vp1 = &r->Vertices[f.v1];
    f.vp2 = &r->Vertices[f.v2];
  }
}

int Grown(int have, int need) {
  long long cap = have > 0 ? have : 64;
  while (cap < need) cap *= 2;
  return cap > 0x7fffffff ? 0x7fffffff : int(cap);
}

// Room for needV vertices and needF faces; faces below usedF are rebased. The
// records past the counts are zeroed, or left as they come when the caller
// writes each whole before reading it (the cutters).
bool EnsureCapacity(CBSPVolumic* r, long long needV, long long needF, int usedF, bool zeroed = true) {
  if (needV > 0x7fffffff || needF > 0x7fffffff) {
    r->GrowFailed = 1;
    return false;
  }
  if (needV > r->MaxVertices || !r->Vertices) {
    const int cap = Grown(r->MaxVertices, int(needV));
    CShortVertexMap* v = zeroed ? new (std::nothrow) CShortVertexMap[cap]() : new (std::nothrow) CShortVertexMap[cap];
    if (!v) {
      r->GrowFailed = 1;
      return false;
    }
    for (int i = 0; i < r->nVertices && r->Vertices; ++i) v[i] = r->Vertices[i];
    delete[] r->Vertices;
    r->Vertices = v;
    r->MaxVertices = cap;
    Rebase(r, usedF);
  }
  if (needF > r->MaxFaces || !r->Faces) {
    const int cap = Grown(r->MaxFaces, int(needF));
    CShortFaceMap* f = zeroed ? new (std::nothrow) CShortFaceMap[cap]() : new (std::nothrow) CShortFaceMap[cap];
    if (!f) {
      r->GrowFailed = 1;
      return false;
    }
    for (int i = 0; i < usedF && r->Faces; ++i) f[i] = r->Faces[i];
    delete[] r->Faces;
    r->Faces = f;
    r->MaxFaces = cap;
  }
  return true;
}

void SetCorners(CBSPVolumic* r, CShortFaceMap* f, int a, int b, int c) {
  f->v0 = a;
  f->v1 = b;
  f->v2 = c;
  f->vp0 = &r->Vertices[a];
  f->vp1 = &r->Vertices[b];
  f->vp2 = &r->Vertices[c];
}

// A new working vertex at t along a -> b.
int NewPoint(CBSPVolumic* r, int a, int b, float t, bool mapping) {
  const CShortVertexMap& A = r->Vertices[a];
  const CShortVertexMap& B = r->Vertices[b];
  CShortVertexMap m{};
  m.Stok = A.Stok + (B.Stok - A.Stok) * t;
  m.Calc = A.Calc + (B.Calc - A.Calc) * t;
  if (mapping) {
    m.Map = A.Map + (B.Map - A.Map) * t;
    m.Source = t < 0.5f ? A.Source : B.Source;  // the nearer end's colour and bones
  }
  r->Vertices[r->nVertices] = m;
  return r->nVertices++;
}

// Cuts face i by a plane whose corner distances are d, appending pieces at
// *n. On SPLIT, *loneSide is the side of face i's remaining piece (A's) and
// the two faces appended at the old *n and *n + 1 lie on the other side. On
// WHOLE_*, the face goes whole to that side.
int CutFace(CBSPVolumic* r, int i, const float d[3], float T, const Rule& rule, int* n, int* loneSide) {
  int front = 0;
  for (int k = 0; k < 3; ++k)
    if (d[k] > T) front++;
  if (front == 3) return WHOLE_FRONT;
  if (front == 0) return WHOLE_BACK;
  int lone = 0;
  for (int k = 0; k < 3; ++k)
    if ((d[k] > T) == (front == 1)) lone = k;
  *loneSide = front == 1 ? 1 : 0;
  const int other = 1 - *loneSide;
  CShortFaceMap& f = r->Faces[i];
  const int corner[3] = {f.v0, f.v1, f.v2};
  const int a = corner[lone], b = corner[(lone + 1) % 3], c = corner[(lone + 2) % 3];
  const float dA = d[lone], dB = d[(lone + 1) % 3], dC = d[(lone + 2) % 3];
  const float t1 = dA / (dA - dB), t2 = dA / (dA - dC);
  const float e = rule.nearEps;
  switch (rule.nearRule) {
    case NEAR_NONE:
      break;
    case NEAR_TREE:
      if ((t1 < e && t2 < e) || (t1 < e && t2 > 1 - e) || (t1 > 1 - e && t2 < e)) return other;
      if (t1 > 1 - e && t2 > 1 - e) return *loneSide;
      break;
    case NEAR_UNCUT:
      if ((t1 < e && t2 < e) || (t1 > 1 - e && t2 > 1 - e)) return UNCUT;
      break;
    case NEAR_NOMAP:
      if (t1 < e && t2 < e) return other;
      if (t1 > 1 - e && t2 > 1 - e) return *loneSide;
      break;
  }
  if (!EnsureCapacity(r, (long long)r->nVertices + 2, (long long)*n + 2, *n, false)) return NO_ROOM;
  const float s = rule.snapEps;
  const int m1 = rule.snap && t1 < s ? a : rule.snap && t1 > 1 - s ? b : NewPoint(r, a, b, t1, rule.mapping);
  const int m2 = rule.snap && t2 < s ? a : rule.snap && t2 > 1 - s ? c : NewPoint(r, a, c, t2, rule.mapping);
  CShortFaceMap& cut = r->Faces[i];  // the arrays may have moved
  CShortFaceMap* p1 = &r->Faces[*n];
  CShortFaceMap* p2 = &r->Faces[*n + 1];
  if (rule.attributes) {
    *p1 = cut;
    *p2 = cut;
  } else {
    *p1 = CShortFaceMap{};
    *p2 = CShortFaceMap{};
  }
  SetCorners(r, &cut, a, m1, m2);
  SetCorners(r, p1, m2, m1, b);
  SetCorners(r, p2, m2, b, c);
  if (rule.markCut) cut.Cut = p1->Cut = p2->Cut = 1;
  *n += 2;
  return SPLIT;
}

void Distances(CBSPVolumic* r, const CPlane& p) {
  for (int v = 0; v < r->nVertices; ++v) r->Vertices[v].Dist = p.Distance(r->Vertices[v].Calc);
}

int CutByPlanes(CBSPVolumic* r, int plane, CShortFaceMap* faces, int n, float bias, const Rule& rule) {
  if (!faces || faces != r->Faces || n < 0) return n;
  const float T = bias * rule.threshold;
  int index = 0;
  for (CElement<CPlane>* e = r->Plans.First; e; e = e->next, ++index) {
    if (index < plane) continue;
    Distances(r, e->data);
    const int before = n;
    for (int i = 0; i < before; ++i) {
      const CShortFaceMap& f = r->Faces[i];
      const float d[3] = {r->Vertices[f.v0].Dist, r->Vertices[f.v1].Dist, r->Vertices[f.v2].Dist};
      int side;
      if (CutFace(r, i, d, T, rule, &n, &side) == NO_ROOM) return n;
    }
  }
  return n;
}

// One node's faces on the explicit stack of the tree walk.
struct Walk {
  CBSPNode* node;
  int depth, side;
  std::vector<int> faces;  // in index order
};

void TreeWalk(CBSPVolumic* r, int side0, int depth0, CBSPNode* node0, float bias, const Rule& rule, bool everyVertex) {
  if (!r->Faces || !r->Vertices) return;
  const float T = bias * rule.threshold;
  std::vector<Walk> stack;
  stack.push_back(Walk{node0, depth0, side0, {}});
  for (int i = 0; i < r->nFaces; ++i)
    if (r->Faces[i].Code == depth0 * 2 + side0) stack.back().faces.push_back(i);
  int stamp = 0;
  bool room = true;
  while (!stack.empty()) {
    Walk w = std::move(stack.back());
    stack.pop_back();
    if (!w.node || w.faces.empty()) continue;
    if (w.node->Kind != BSP_SPLIT) {
      const int code = w.node->Kind == BSP_INSIDE ? -1 : -2;
      for (int i : w.faces) r->Faces[i].Code = code;
      continue;
    }
    const CPlane plane{w.node->a, w.node->b, w.node->c, w.node->d};
    if (everyVertex) {
      Distances(r, plane);
    } else {
      ++stamp;
      for (int i : w.faces) {
        const int corner[3] = {r->Faces[i].v0, r->Faces[i].v1, r->Faces[i].v2};
        for (int v : corner) {
          CShortVertexMap& vx = r->Vertices[v];
          if (vx.Mark == stamp) continue;
          vx.Dist = plane.Distance(vx.Calc);
          vx.Mark = stamp;
        }
      }
    }
    const int codes[2] = {(w.depth + 1) * 2, (w.depth + 1) * 2 + 1};
    std::vector<int> kept[2], made[2];  // faces that were there, pieces made here
    for (int i : w.faces) {
      const CShortFaceMap& f = r->Faces[i];
      const float d[3] = {r->Vertices[f.v0].Dist, r->Vertices[f.v1].Dist, r->Vertices[f.v2].Dist};
      int n = r->nFaces, loneSide = 0;
      const int result = room ? CutFace(r, i, d, T, rule, &n, &loneSide) : NO_ROOM;
      if (result == NO_ROOM) {  // left where it is: no leaf reached
        room = false;
        continue;
      }
      if (result == SPLIT) {
        r->Faces[i].Code = codes[loneSide];
        kept[loneSide].push_back(i);
        for (int k = r->nFaces; k < n; ++k) {
          r->Faces[k].Code = codes[1 - loneSide];
          made[1 - loneSide].push_back(k);
        }
        r->nFaces = n;
      } else {
        r->Faces[i].Code = codes[result];
        kept[result].push_back(i);
      }
    }
    for (int s = 0; s < 2; ++s) kept[s].insert(kept[s].end(), made[s].begin(), made[s].end());
    // The front side is walked first.
    if (!kept[0].empty()) stack.push_back(Walk{w.node->Back, w.depth + 1, 0, std::move(kept[0])});
    if (!kept[1].empty()) stack.push_back(Walk{w.node->Front, w.depth + 1, 1, std::move(kept[1])});
  }
  for (int v = 0; v < r->nVertices; ++v) r->Vertices[v].Mark = 0;
}

CVector Normalised(CVector v) {
  v.Normalise();
  return v;
}

bool Corners(CFace* f, CVector p[3]) {
  for (int k = 0; k < 3; ++k) {
    if (!f->v[k]) return false;
    p[k] = f->v[k]->Calc;
  }
  return true;
}

void FaceBox(const CVector p[3], CVector* lo, CVector* hi) {
  *lo = p[0];
  *hi = p[0];
  for (int k = 1; k < 3; ++k) {
    lo->x = p[k].x < lo->x ? p[k].x : lo->x;
    lo->y = p[k].y < lo->y ? p[k].y : lo->y;
    lo->z = p[k].z < lo->z ? p[k].z : lo->z;
    hi->x = p[k].x > hi->x ? p[k].x : hi->x;
    hi->y = p[k].y > hi->y ? p[k].y : hi->y;
    hi->z = p[k].z > hi->z ? p[k].z : hi->z;
  }
}

}  // namespace

int CBSPVolumic::CutFacesMap(int plane, CShortFaceMap* faces, int n, float bias) {
  const Rule rule{SMALLF, NEAR_NONE, 0.0f, true, SMALLF, true, true, false};
  return CutByPlanes(this, plane, faces, n, bias, rule);
}

int CBSPVolumic::CutFaces(int plane, CShortFaceMap* faces, int n, float bias) {
  const Rule rule{SMALLF, NEAR_UNCUT, SMALLF3, true, SMALLF2, false, false, false};
  return CutByPlanes(this, plane, faces, n, bias, rule);
}

void CBSPVolumic::InOut(int side, int depth, CBSPNode* node, float bias) {
  const Rule rule{SMALLF, NEAR_TREE, SMALLF, true, SMALLF, true, true, true};
  TreeWalk(this, side, depth, node, bias, rule, false);
}

void CBSPVolumic::InOutNoMap(int side, int depth, CBSPNode* node, float bias) {
  const Rule rule{SMALLF, NEAR_NOMAP, SMALLF3, false, 0.0f, false, true, true};
  TreeWalk(this, side, depth, node, bias, rule, true);
}

namespace {

// Four floats worked on at once; each lane is the same float arithmetic as one
// scalar sum.
typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));

// One node's plane against packed corners: four lanes each of a, b, c and d,
// and the threshold.
struct PlaneLanes {
  Float4 a, b, c, d, T;
  // CPlane::Distance's sum for the three corners, term by term.
  Float4 Distances(const Float4* p) const { return ((a * p[0] + b * p[1]) + c * p[2]) + d; }
};

// Sorts the faces in[j], in[j + 1], ... while each lies wholly on one side: to
// back (behind) or ahead (in front). Returns where it stopped: m, or a face to
// cut, whose corner distances are left in dist.
std::size_t SortWhole(const PlaneLanes& q, const Float4* corners, const int* in, std::size_t j, std::size_t m,
                      int* back, std::size_t* nb, int* ahead, std::size_t* nf, Float4* dist) {
  std::size_t b = *nb, f = *nf;
  for (; j < m; ++j) {
    const int i = in[j];
    const Float4 d = q.Distances(corners + std::size_t(i) * 3);
    const Int4 up = d > q.T;  // -1 in front
    const int above = -(up[0] + up[1] + up[2]);
    if (above != 0 && above != 3) {
      *dist = d;
      break;
    }
    const std::size_t s = std::size_t(above >> 1);
    back[b] = i;
    ahead[f] = i;
    b += 1 - s;
    f += s;
  }
  *nb = b, *nf = f;
  return j;
}

}  // namespace

// TreeWalk's order and results under InOutNoMap's rule, each node measuring the
// corners of its own faces only (Dist left alone), from a packed copy of every
// face's corners (the three x, the three y, the three z), and the face lists of
// all nodes in one pool kept from call to call. Faces going whole to one side,
// by far the most, are sorted without branching on the side, and a face's Code
// is written where the walk leaves it.
void CBSPVolumic::InOutNoMapFaces(int side0, int depth0, CBSPNode* node0, float bias) {
  if (!Faces || !Vertices) return;
  const Rule rule{SMALLF, NEAR_NOMAP, SMALLF3, false, 0.0f, false, true, true};
  const float T = bias * rule.threshold;
  struct Span {
    CBSPNode* node;
    int depth, side;
    std::size_t begin, end;  // in pool
  };
  thread_local std::vector<int> pool, front, made[2];
  thread_local std::vector<Float4> at;  // three per face
  thread_local std::vector<Span> stack;
  auto pack = [this](int i) {
    const CShortFaceMap& f = Faces[i];
    const CVector &A = Vertices[f.v0].Calc, &B = Vertices[f.v1].Calc, &C = Vertices[f.v2].Calc;
    Float4* p = &at[std::size_t(i) * 3];
    p[0] = Float4{A.x, B.x, C.x, 0.0f};
    p[1] = Float4{A.y, B.y, C.y, 0.0f};
    p[2] = Float4{A.z, B.z, C.z, 0.0f};
  };
  pool.clear();
  stack.clear();
  at.resize(std::size_t(nFaces) * 3);
  const int first = depth0 * 2 + side0;
  for (int i = 0; i < nFaces; ++i)
    if (Faces[i].Code == first) {
      pool.push_back(i);
      pack(i);
    }
  stack.push_back(Span{node0, depth0, side0, 0, pool.size()});
  bool room = true;
  while (!stack.empty()) {
    const Span w = stack.back();
    stack.pop_back();
    if (w.begin == w.end) continue;
    const bool leaf = w.node && w.node->Kind != BSP_SPLIT;
    if (leaf || !w.node || !room) {  // where the walk leaves these faces
      const int code = !leaf ? w.depth * 2 + w.side : w.node->Kind == BSP_INSIDE ? -1 : -2;
      for (std::size_t j = w.begin; j < w.end; ++j) Faces[pool[j]].Code = code;
      continue;
    }
    const CBSPNode& node = *w.node;
    const PlaneLanes q{Float4{node.a, node.a, node.a, node.a}, Float4{node.b, node.b, node.b, node.b},
                       Float4{node.c, node.c, node.c, node.c}, Float4{node.d, node.d, node.d, node.d},
                       Float4{T, T, T, T}};
    // The faces that were here: those behind straight into the pool's end, those
    // in front aside; the pieces made here after them on their side.
    const std::size_t m = w.end - w.begin, base = pool.size();
    pool.resize(base + m);
    if (front.size() < m) front.resize(m);
    made[0].clear(), made[1].clear();
    int* back = pool.data() + base;
    const int* in = pool.data() + w.begin;
    int* ahead = front.data();
    std::size_t nb = 0, nf = 0;
    for (std::size_t j = 0; j < m; ++j) {
      if (!room) {  // left where it is: no leaf reached
        Faces[in[j]].Code = w.depth * 2 + w.side;
        continue;
      }
      Float4 dist;
      j = SortWhole(q, at.data(), in, j, m, back, &nb, ahead, &nf, &dist);
      if (j == m) break;
      const int i = in[j];
      const float d[3] = {dist[0], dist[1], dist[2]};
      int n = nFaces, loneSide = 0;
      const int result = CutFace(this, i, d, T, rule, &n, &loneSide);
      if (result == NO_ROOM) {
        room = false;
        Faces[i].Code = w.depth * 2 + w.side;
        continue;
      }
      const int s = result == SPLIT ? loneSide : result;
      if (s) ahead[nf++] = i;
      else back[nb++] = i;
      if (result == SPLIT) {
        at.resize(std::size_t(n) * 3);
        pack(i);
        for (int k = nFaces; k < n; ++k) {
          pack(k);
          made[1 - loneSide].push_back(k);
        }
        nFaces = n;
      }
    }
    // The front side is walked first.
    pool.resize(base + nb);
    pool.insert(pool.end(), made[0].begin(), made[0].end());
    const Span behind{node.Back, w.depth + 1, 0, base, pool.size()};
    pool.insert(pool.end(), front.begin(), front.begin() + std::ptrdiff_t(nf));
    pool.insert(pool.end(), made[1].begin(), made[1].end());
    const Span before{node.Front, w.depth + 1, 1, behind.end, pool.size()};
    if (behind.begin != behind.end) stack.push_back(behind);
    if (before.begin != before.end) stack.push_back(before);
  }
  for (int v = 0; v < nVertices; ++v) Vertices[v].Mark = 0;
}

bool CBSPVolumic::Reserve(int moreVertices, int moreFaces) {
  if (moreVertices < 0 || moreFaces < 0) return false;
  return EnsureCapacity(this, (long long)nVertices + moreVertices, (long long)nFaces + moreFaces, nFaces);
}

void CBSPVolumic::FreeWorking() {
  delete[] Faces;
  delete[] Vertices;
  Faces = nullptr;
  Vertices = nullptr;
  nFaces = MaxFaces = nVertices = MaxVertices = 0;
}

bool CalcFacesCollision(CFace* f, CFace* g) {
  CVector P[3], Q[3];
  if (!f || !g || !Corners(f, P) || !Corners(g, Q)) return false;
  const float eps = SMALLF;
  const CVector nf = f->NormCalc, ng = g->NormCalc;
  if (f_abs(nf.dot(ng)) > 1 - eps) return true;
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = ng.dot(P[k] - Q[0]);
  for (int k = 0; k < 3; ++k) {
    const int j = (k + 1) % 3;
    if (d[k] == d[j]) continue;
    const float u = d[k] / (d[k] - d[j]);
    if (!(u > -eps && u < 1 + eps)) continue;
    const CVector X = P[k] + (P[j] - P[k]) * u;
    bool in = true;
    for (int e = 0; e < 3 && in; ++e) {
      CVector c;
      c.cross(X - Q[e], Q[(e + 1) % 3] - Q[e]);
      in = ng.dot(Normalised(c)) > -eps;
    }
    if (in) return true;
  }
  return false;
}

bool _BoxBox(const CVector& minA, const CVector& maxA, const CVector& minB, const CVector& maxB) {
  if (minB.x > maxA.x || maxB.x < minA.x) return false;
  if (minB.y > maxA.y || maxB.y < minA.y) return false;
  if (minB.z > maxA.z || maxB.z < minA.z) return false;
  return true;
}

void _Box(CShortFaceMap* f, CVector* min, CVector* max) {
  min->Init(10000.0f, 10000.0f, 10000.0f);
  max->Init(-10000.0f, -10000.0f, -10000.0f);
  if (!f) return;
  const CShortVertexMap* v[3] = {f->vp0, f->vp1, f->vp2};
  for (const CShortVertexMap* p : v) {
    if (!p) continue;
    const CVector& c = p->Calc;
    min->x = c.x < min->x ? c.x : min->x;
    min->y = c.y < min->y ? c.y : min->y;
    min->z = c.z < min->z ? c.z : min->z;
    max->x = c.x > max->x ? c.x : max->x;
    max->y = c.y > max->y ? c.y : max->y;
    max->z = c.z > max->z ? c.z : max->z;
  }
}

bool CalcFacesCollisionTag(CFace* f, CFace* g) {
  CVector P[3], Q[3];
  if (!f || !g || !Corners(f, P) || !Corners(g, Q)) return false;
  CVector lo[2], hi[2];
  FaceBox(P, &lo[0], &hi[0]);
  FaceBox(Q, &lo[1], &hi[1]);
  for (int k = 0; k < 2; ++k) {
    const CVector c = (lo[k] + hi[k]) * 0.5f;
    lo[k] = c + (lo[k] - c) * 1.5f;
    hi[k] = c + (hi[k] - c) * 1.5f;
  }
  return _BoxBox(lo[0], hi[0], lo[1], hi[1]);
}

bool maskequiv(int a, int b, int c) {
  if (c < 0) return false;
  if (a == -1) return true;
  return a + 2 * b == c;
}
