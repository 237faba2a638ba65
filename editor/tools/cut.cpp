#include "editor/tools/cut.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/debuglog.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"

namespace {

std::vector<CMatrix> IdentityTable(size_t n) {
  CMatrix I;
  I.Id();
  return std::vector<CMatrix>(n, I);
}

enum { FOLD_TABLE_MIN = 128 };

}  // namespace

std::vector<CMatrix> EFQMs = IdentityTable(FOLD_TABLE_MIN);
float EFCBOSF = 0.0f;
int TAGERR = -1;
int CHECK_FLATTEN = 0;
std::vector<int> EFInfluences;
int FOLD_GRID_MIN_EDGES = 64;
int FOLD_SCAN_BOUND = 1;

int FoldBone(const CVertex& v, int s) {
  if (s < 0 || s > 3) return 0;
  short w[4];
  memcpy(w, &v.Map2, sizeof w);
  return w[s];
}

void SetFoldBone(CVertex& v, int s, int bone) {
  if (s < 0 || s > 3) return;
  short w[4];
  memcpy(w, &v.Map2, sizeof w);
  w[s] = short(bone < 0 ? 0 : bone > FOLD_MAX_BONE ? FOLD_MAX_BONE : bone);
  memcpy(&v.Map2, w, sizeof w);
}

float FoldWeight(const CVertex& v, int s) {
  switch (s) {
    case 0: return v.Diffuse.r;
    case 1: return v.Diffuse.g;
    case 2: return v.Diffuse.b;
    case 3: return v.Diffuse.a;
  }
  return 0.0f;
}

namespace {

float* WeightSlot(CVertex& v, int s) {
  switch (s) {
    case 0: return &v.Diffuse.r;
    case 1: return &v.Diffuse.g;
    case 2: return &v.Diffuse.b;
  }
  return &v.Diffuse.a;
}

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

CVector Cross(const CVector& a, const CVector& b) {
  CVector r;
  r.cross(a, b);
  return r;
}

bool CornersValid(const CObject3D* o, const CFace& f) {
  return FaceCornersValid(*o, f);
}

// The influence counts of obj, reset to 1 when they belong to another size.
std::vector<int>& Influences(CObject3D* obj) {
  const size_t n = obj && obj->nVertices > 0 ? size_t(obj->nVertices) : 0;
  if (EFInfluences.size() != n) EFInfluences.assign(n, 1);
  return EFInfluences;
}

// Every vertex on the identity alone.
void ResetFolds(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    memset(&v.Map2, 0, sizeof v.Map2);
    v.Diffuse.Init(1.0f, 0.0f, 0.0f, 0.0f);
  }
  EFInfluences.assign(size_t(obj->nVertices > 0 ? obj->nVertices : 0), 1);
}

// Appends (bone, weight of u) to vertex i while it has a free slot.
void AddFold(CObject3D* obj, int i, int bone, float u) {
  if (!(u > 0.0f)) return;
  int& count = EFInfluences[size_t(i)];
  if (count < 0 || count > 3) return;
  CVertex& v = obj->Vertices[i];
  const float w = EFCBOSF > 0.0f ? (u / EFCBOSF < 1.0f ? u / EFCBOSF : 1.0f) : 1.0f;
  SetFoldBone(v, count, bone);
  *WeightSlot(v, count) = w;
  ++count;
}

// The used weights of every vertex scaled to sum 1.
void NormaliseFolds(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const int count = EFInfluences[size_t(i)];
    float sum = 0.0f;
    for (int s = 0; s < count && s < 4; ++s) sum += FoldWeight(v, s);
    if (!(sum > 0.0f)) continue;
    const float k = 1.0f / sum;
    for (int s = 0; s < 4; ++s) *WeightSlot(v, s) *= k;
  }
}

// A turn of -125 degrees about the line A-B.
CMatrix FoldMatrix(const CVector& A, const CVector& B) {
  const CVector M = (A + B) * 0.5f;
  CMatrix F;
  F.Id();
  F.Translation(-M);
  F.RotationAngleVecteurDegre(Unit(B - A), -125.0f);
  F.Translation(M);
  return F;
}

// Folds 1.. of a closed outline, each vertex beyond an edge's side plane taking
// that edge's fold.
void EdgesFromOutline(CObject3D* obj, const CVector& n, const CVector* p, int count) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices) return;
  ResetFolds(obj);
  if (EFQMs.size() < FOLD_TABLE_MIN) EFQMs = IdentityTable(FOLD_TABLE_MIN);
  CMatrix I;
  I.Id();
  for (int k = 0; k <= count; ++k) EFQMs[size_t(k)] = I;
  for (int k = 0; k < count; ++k) {
    const CVector& A = p[k];
    const CVector& B = p[(k + 1) % count];
    EFQMs[size_t(k + 1)] = FoldMatrix(A, B);
    const CVector m = Unit(Cross(n, B - A));
    const float off = m.dot(A);
    for (int i = 0; i < obj->nVertices; ++i) AddFold(obj, i, k + 1, m.dot(obj->Vertices[i].Calc) - off);
  }
  NormaliseFolds(obj);
}

// The working maps of one cut, owned by the cutting record.
struct CutWork {
  CBSPVolumic bsp;
  CObject3D* obj;
  bool ok = true;

  // The maps grow as the cutting needs; a mesh whose sixteenfold counts pass
  // an int is refused.
  explicit CutWork(CObject3D* o) : obj(o) {
    const long long nv = 16LL * o->nVertices, nf = 16LL * o->nFaces;
    ok = nv < 0x7fffffffLL && nf < 0x7fffffffLL;
  }
  ~CutWork() {
    bsp.Free();
    bsp.FreeWorking();
  }
  CutWork(const CutWork&) = delete;
  CutWork& operator=(const CutWork&) = delete;

  // Vertex and face maps from the object; faces with corners out of range are left out.
  void Fill() {
    bsp.nVertices = 0;
    bsp.nFaces = 0;
    if (!bsp.Reserve(obj->nVertices, obj->nFaces)) {
      ok = false;
      return;
    }
    for (int j = 0; j < obj->nVertices; ++j) {
      CShortVertexMap& w = bsp.Vertices[j];
      w = CShortVertexMap{};
      w.Stok = obj->Vertices[j].Stok;
      w.Calc = obj->Vertices[j].Calc;
      w.Map = obj->Vertices[j].Map;
      w.Source = j;
    }
    bsp.nVertices = obj->nVertices;
    int n = 0;
    for (int i = 0; i < obj->nFaces; ++i) {
      const CFace& f = obj->Faces[i];
      if (!CornersValid(obj, f)) continue;
      CShortFaceMap& w = bsp.Faces[n++];
      w = CShortFaceMap{};
      w.v0 = f.v0, w.v1 = f.v1, w.v2 = f.v2;
      w.vp0 = &bsp.Vertices[f.v0], w.vp1 = &bsp.Vertices[f.v1], w.vp2 = &bsp.Vertices[f.v2];
      w.nT = f.nT;
    }
    bsp.nFaces = n;
  }

  // Splits the mapped faces by the tree's planes and builds the fragment inside:
  // every vertex entry, the inside faces. Null when nothing was cut or the
  // maps could not hold the fragments.
  CObject3D* Cut() {
    if (!ok || !bsp.Root) return nullptr;
    bsp.Plans.Free();
    bsp.ListePlans(bsp.Root);
    bsp.GrowFailed = 0;
    const int count = bsp.CutFacesMap(0, bsp.Faces, bsp.nFaces, -1.0f);
    bsp.Plans.Free();
    if (bsp.GrowFailed) {
      ok = false;
      return nullptr;
    }
    if (count < 1) return nullptr;
    bsp.nFaces = count;
    std::vector<int> inside;
    for (int i = 0; i < count; ++i)
      if (bsp.ShortFaceInside(bsp.Root, &bsp.Faces[i])) inside.push_back(i);
    CObject3D* r = new (std::nothrow) CObject3D;
    if (!r) {
      ok = false;
      return nullptr;
    }
    r->Init(bsp.nVertices, int(inside.size()));
    for (int j = 0; j < bsp.nVertices; ++j) {
      CVertex& v = r->Vertices[j];
      v.Stok = v.Calc = bsp.Vertices[j].Calc;
      v.Map = bsp.Vertices[j].Map;
      v.Diffuse.Init(1.0f, 1.0f, 1.0f, 1.0f);
    }
    for (size_t k = 0; k < inside.size(); ++k) {
      const CShortFaceMap& w = bsp.Faces[inside[k]];
      CFace& f = r->Faces[k];
      f.Init(w.v0, w.v1, w.v2);
      f.nT = w.nT;
      f.tag = 0;
      f.tag2 = 0;
      f.ref = 0;
    }
    r->SetFaces();
    r->CalculateNormals(-1);
    return r;
  }
};

// The first fragment with every later one appended, as appending them one by one
// gives: the later fragments are joined first (records copied, indices shifted)
// and appended in one step, so that the growing result is copied once.
CObject3D* Join(std::vector<CObject3D*>& fragments) {
  if (fragments.empty()) return nullptr;
  CObject3D* result = fragments[0];
  if (fragments.size() == 1) return result;
  long long nv = 0, nf = 0;
  for (size_t i = 1; i < fragments.size(); ++i) nv += fragments[i]->nVertices, nf += fragments[i]->nFaces;
  CObject3D* rest = nv < 0x7fffffffLL && nf < 0x7fffffffLL ? new (std::nothrow) CObject3D : nullptr;
  if (!rest) {
    for (CObject3D* p : fragments) DeleteObject(p);
    return nullptr;
  }
  rest->Init(int(nv), int(nf));
  int v = 0, f = 0;
  for (size_t i = 1; i < fragments.size(); ++i) {
    CObject3D* p = fragments[i];
    if (p->nVertices > 0) memcpy(static_cast<void*>(rest->Vertices + v), p->Vertices, sizeof(CVertex) * size_t(p->nVertices));
    for (int k = 0; k < p->nFaces; ++k) {
      CFace& d = rest->Faces[f + k];
      d = p->Faces[k];
      d.v0 += v, d.v1 += v, d.v2 += v;
    }
    v += p->nVertices;
    f += p->nFaces;
    DeleteObject(p);
  }
  rest->SetFaces();
  result->Add(rest);
  DeleteObject(rest);
  return result;
}

// The corner of face g that closes the quad over edge a -> b of another face,
// when g holds b -> a; -1 otherwise.
int ClosingCorner(const CFace& g, int a, int b) {
  const int c[3] = {g.v0, g.v1, g.v2};
  for (int p = 0; p < 3; ++p)
    if (c[p] == b && c[(p + 1) % 3] == a) return c[(p + 2) % 3];
  return -1;
}

CObject3D* CutByFaces(CObject3D* obj, CObject3D* sel, bool pairs) {
  if (!obj || !sel || sel->nFaces <= 0 || !sel->Faces || obj->nFaces < 0 || obj->nVertices < 0) return nullptr;
  if (obj->nFaces > 0 && !obj->Faces) return nullptr;
  if (obj->nVertices > 0 && !obj->Vertices) return nullptr;
  CutWork work(obj);
  if (!work.ok) return nullptr;
  int tagged = 0;
  for (int k = 0; k < sel->nFaces; ++k) {
    if (pairs) sel->Faces[k].tag3 = 0;
    if (sel->Faces[k].tag == 1) ++tagged;
  }
  const bool quad = pairs && tagged == 2;
  std::vector<CObject3D*> fragments;
  for (int k = 0; k < sel->nFaces; ++k) {
    CFace& f = sel->Faces[k];
    if (f.tag != 1 || (pairs && f.tag3 != 0) || !CornersValid(sel, f)) continue;
    work.Fill();
    if (!work.ok) break;
    const CVector n = f.NormCalc;
    bool paired = false;
    if (quad) {
      const int corner[3] = {f.v0, f.v1, f.v2};
      const int across[3] = {f.f01, f.f12, f.f20};
      for (int e = 0; e < 3 && !paired; ++e) {
        const int g = across[e];
        if (g < 0 || g >= sel->nFaces || g == k) continue;
        CFace& h = sel->Faces[g];
        if (h.tag3 != 0 || h.tag != 1 || !CornersValid(sel, h) || !(h.NormCalc.dot(n) > 1.0f - SMALLF)) continue;
        const int X = ClosingCorner(h, corner[e], corner[(e + 1) % 3]);
        if (X < 0) continue;
        const CVector c0 = sel->Vertices[f.v0].Calc, c1 = sel->Vertices[f.v1].Calc, c2 = sel->Vertices[f.v2].Calc;
        const CVector x = sel->Vertices[X].Calc;
        if (e == 0) work.bsp.BuildVolumeQuadNormal(n, c0, x, c1, c2, -1, -1);
        else if (e == 1) work.bsp.BuildVolumeQuadNormal(n, c0, c1, x, c2, -1, -1);
        else work.bsp.BuildVolumeQuadNormal(n, c0, c1, c2, x, -1, -1);
        f.tag3 = h.tag3 = 1;
        paired = true;
      }
    }
    if (!paired) {
      if (pairs) f.tag3 = 1;
      work.bsp.BuildVolumeFaceNormal(sel, k, -1, -1);
    }
    if (obj->nFaces > 0) {
      CObject3D* fragment = work.Cut();
      if (fragment) fragments.push_back(fragment);
      if (!work.ok) break;
    }
    work.bsp.Free();
  }
  if (!work.ok) {
    for (CObject3D* p : fragments) DeleteObject(p);
    return nullptr;
  }
  return Join(fragments);
}

// The nearest and second-nearest edges below 100000, the first in edge order
// on equal distances: what a scan in edge order keeps when a later edge
// replaces an earlier one only when strictly nearer.
struct Nearest2 {
  float d1 = 100000.0f, d2 = 100000.0f;
  int k1 = -1, k2 = -1;

  static bool Before(float d, int k, float D, int K) { return d < D || (d == D && K >= 0 && k < K); }
  void Offer(float d, int k) {
    if (!(d < 100000.0f)) return;
    if (k1 < 0 || Before(d, k, d1, k1)) {
      d2 = d1, k2 = k1;
      d1 = d, k1 = k;
    } else if (k2 < 0 || Before(d, k, d2, k2)) {
      d2 = d, k2 = k;
    }
  }
};

// A segment with its direction and the ends' projections on it made once:
// Distance gives DistancePtoAB's value, bit for bit.
struct Segment {
  CVector A, B, D;
  float pA = 0, pB = 0;
  Segment(const CVector& a, const CVector& b) : A(a), B(b), D(Unit(b - a)), pA(D.dot(a)), pB(D.dot(b)) {}
  float Distance(const CVector& P) const {
    const float pP = D.dot(P);
    // Outside the segment: the nearer end (a projection at A is at A).
    if ((pB - pP) * (pA - pP) >= 0.0f) return pA - pP < 0.0f ? (B - P).Norme() : (A - P).Norme();
    const float t = (pA - pP) / (pA - pB);
    return (A + (B - A) * t - P).Norme();
  }
};

// Eight lanes. The records holding them are aligned for the widest loads:
// without AVX the compiler gives the type itself 16-byte alignment only.
typedef float Float8 __attribute__((vector_size(32)));
typedef int Int8 __attribute__((vector_size(32)));
struct alignas(32) Lanes {
  Float8 v;
};

// Eight edges: their first ends, their directions B - A and 1 / |B - A|^2 (0
// for a point).
struct alignas(32) EdgeBlock {
  Float8 ax, ay, az, ex, ey, ez, inv;
};

// The squared distance from (x, y, z) to each edge of the blocks, and the two
// smallest of each lane (made eight lanes wide where the processor has them;
// ThreadSanitizer's start-up cannot run the clones' resolver, so one form there).
#if defined(__SANITIZE_THREAD__)
#define VELMORA_LANE_CLONES
#else
#define VELMORA_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#endif
VELMORA_LANE_CLONES void SquaredDistances(const EdgeBlock* blocks, size_t n,
                                      const float* p, Lanes* S, Lanes* low) {
  Float8 px, py, pz, zero, one, s1, s2;
  for (int l = 0; l < 8; ++l) px[l] = p[0], py[l] = p[1], pz[l] = p[2], zero[l] = 0, one[l] = 1, s1[l] = 3e38f;
  s2 = s1;
  for (size_t j = 0; j < n; ++j) {
    const EdgeBlock& b = blocks[j];
    const Float8 dx = px - b.ax, dy = py - b.ay, dz = pz - b.az;
    Float8 t = (dx * b.ex + dy * b.ey + dz * b.ez) * b.inv;
    t = (Float8)((Int8)t & (t > zero));                // below 0: 0
    const Int8 in = t < one;
    t = (Float8)(((Int8)t & in) | ((Int8)one & ~in));  // above 1: 1
    const Float8 qx = dx - t * b.ex, qy = dy - t * b.ey, qz = dz - t * b.ez;
    const Float8 d = qx * qx + qy * qy + qz * qz;
    S[j].v = d;
    const Int8 lower = d < s1;
    const Float8 hi = (Float8)(((Int8)s1 & lower) | ((Int8)d & ~lower));
    s1 = (Float8)(((Int8)d & lower) | ((Int8)s1 & ~lower));
    const Int8 second = hi < s2;
    s2 = (Float8)(((Int8)hi & second) | ((Int8)s2 & ~second));
  }
  low[0].v = s1;
  low[1].v = s2;
}

// The scan of every edge in two passes: the squared distance to each edge,
// eight edges abreast with the two smallest of each lane, then the exact
// distance of the edges that can still be among the two nearest: those within
// twice the rounding bound of the second smallest squared distance. Rounding
// of either form stays far below 1e-4 of the largest coordinate, so the edges
// left out are farther than the two nearest and the result is the full scan's.
struct EdgeScan {
  std::vector<EdgeBlock> blocks;
  std::vector<Lanes> s;  // squared distances of the last point
  std::vector<int> always;  // ends past the bound: measured exactly for every point
  int count = 0;
  float reach = 0;  // largest end coordinate of the others

  static bool Tame(const CVector& v) {
    const float b = 1e15f;
    return v.x > -b && v.x < b && v.y > -b && v.y < b && v.z > -b && v.z < b;
  }
  static float Largest(const CVector& v) {
    float m = v.x < 0 ? -v.x : v.x;
    const float y = v.y < 0 ? -v.y : v.y, z = v.z < 0 ? -v.z : v.z;
    m = y > m ? y : m;
    return z > m ? z : m;
  }

  void Build(const std::vector<CVector>& A, const std::vector<CVector>& B) {
    count = int(A.size());
    // Lanes past the count and the unmeasured edges: a point far beyond any
    // bound (and within float range from any measured point).
    EdgeBlock far;
    for (int l = 0; l < 8; ++l) {
      far.ax[l] = far.ay[l] = far.az[l] = 1e18f;
      far.ex[l] = far.ey[l] = far.ez[l] = far.inv[l] = 0;
    }
    blocks.assign((A.size() + 7) / 8, far);
    for (int k = 0; k < count; ++k) {
      if (!Tame(A[size_t(k)]) || !Tame(B[size_t(k)])) {
        always.push_back(k);
        continue;
      }
      EdgeBlock& b = blocks[size_t(k / 8)];
      const int l = k % 8;
      const CVector a = A[size_t(k)], e = B[size_t(k)] - A[size_t(k)];
      const float l2 = e.x * e.x + e.y * e.y + e.z * e.z;
      const float i = l2 > 0 ? 1.0f / l2 : 0.0f;
      b.ax[l] = a.x, b.ay[l] = a.y, b.az[l] = a.z;
      b.ex[l] = e.x, b.ey[l] = e.y, b.ez[l] = e.z;
      b.inv[l] = i < 3e38f ? i : 0.0f;
      const float m = Largest(A[size_t(k)]) > Largest(B[size_t(k)]) ? Largest(A[size_t(k)]) : Largest(B[size_t(k)]);
      reach = m > reach ? m : reach;
    }
    s.resize(blocks.size());
  }

  void Query(const CVector& W, const std::vector<Segment>& segments, Nearest2* best) {
    if (!Tame(W)) {
      for (int k = 0; k < count; ++k) best->Offer(segments[size_t(k)].Distance(W), k);
      return;
    }
    const float p[3] = {W.x, W.y, W.z};
    Lanes low[2];
    SquaredDistances(blocks.data(), blocks.size(), p, s.data(), low);
    // The second smallest of the sixteen lane values.
    float a1 = 3e38f, a2 = 3e38f;
    for (int h = 0; h < 2; ++h)
      for (int l = 0; l < 8; ++l) {
        const float v = low[h].v[l];
        const float lo = v < a1 ? v : a1, hi = v < a1 ? a1 : v;
        a1 = lo;
        a2 = hi < a2 ? hi : a2;
      }
    // Distances of 100000 or more are never offered.
    float r = __builtin_sqrtf(a2);
    r = r < 100000.0f ? r : 100000.0f;
    const float m = Largest(W) > reach ? Largest(W) : reach;
    const float limit = r + 2e-4f * (1.0f + m);
    const float bound = limit * limit;
    for (size_t j = 0; j < s.size(); ++j) {
      const Float8 d = s[j].v;
      for (int l = 0; l < 8; ++l) {
        const int k = int(j) * 8 + l;
        if (d[l] <= bound && k < count) best->Offer(segments[size_t(k)].Distance(W), k);
      }
    }
    for (int k : always) best->Offer(segments[size_t(k)].Distance(W), k);
  }
};

// Uniform cells over the edges' box, each listing the edges whose box meets it.
struct EdgeGrid {
  CVector lo{0, 0, 0}, hi{0, 0, 0};
  float cs = 1;
  int n[3] = {1, 1, 1};
  std::vector<int> start, items;
  std::vector<unsigned> seen;
  unsigned stamp = 0;

  int Cell(float v, int axis) const {
    const float o = axis == 0 ? lo.x : axis == 1 ? lo.y : lo.z;
    float t = (v - o) / cs;
    if (!(t > 0)) t = 0;
    int c = t < float(n[axis]) ? int(t) : n[axis] - 1;
    return c < 0 ? 0 : c;
  }

  bool Build(const std::vector<CVector>& A, const std::vector<CVector>& B) {
    const size_t ne = A.size();
    if (ne == 0) return false;
    lo = hi = A[0];
    double length = 0;
    for (size_t k = 0; k < ne; ++k) {
      GrowBox(&lo, &hi, A[k]);
      GrowBox(&lo, &hi, B[k]);
      length += (B[k] - A[k]).Norme();
    }
    const CVector ext = hi - lo;
    const float big = ext.x > ext.y ? (ext.x > ext.z ? ext.x : ext.z) : (ext.y > ext.z ? ext.y : ext.z);
    if (!(big > 0) || !(big < 1e30f)) return false;
    cs = float(length / double(ne));
    if (!(cs > big / 256)) cs = big / 256;
    const float e[3] = {ext.x, ext.y, ext.z};
    for (;;) {
      long long total = 1;
      for (int a = 0; a < 3; ++a) {
        const float c = e[a] / cs;
        n[a] = c < 1 ? 1 : int(c) + 1;
        total *= n[a];
      }
      if (total <= (1LL << 22)) break;
      cs *= 2;
    }
    start.assign(size_t(n[0]) * n[1] * n[2] + 1, 0);
    auto each = [&](size_t k, auto&& f) {
      const CVector a = A[k], b = B[k];
      const int x0 = Cell(a.x < b.x ? a.x : b.x, 0), x1 = Cell(a.x < b.x ? b.x : a.x, 0);
      const int y0 = Cell(a.y < b.y ? a.y : b.y, 1), y1 = Cell(a.y < b.y ? b.y : a.y, 1);
      const int z0 = Cell(a.z < b.z ? a.z : b.z, 2), z1 = Cell(a.z < b.z ? b.z : a.z, 2);
      for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) f((size_t(z) * n[1] + y) * n[0] + x);
    };
    for (size_t k = 0; k < ne; ++k) each(k, [&](size_t c) { ++start[c + 1]; });
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    items.assign(size_t(start.back()), 0);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < ne; ++k) each(k, [&](size_t c) { items[size_t(fill[c]++)] = int(k); });
    seen.assign(ne, 0);
    return true;
  }

  // Shells of cells around W's cell, until no farther cell can hold an edge
  // at most as far as the second nearest.
  void Query(const CVector& W, const std::vector<Segment>& segments, Nearest2* best) {
    if (++stamp == 0) {
      std::fill(seen.begin(), seen.end(), 0u);
      stamp = 1;
    }
    const int c[3] = {Cell(W.x, 0), Cell(W.y, 1), Cell(W.z, 2)};
    int reach = 0;
    for (int a = 0; a < 3; ++a) {
      const int r = c[a] > n[a] - 1 - c[a] ? c[a] : n[a] - 1 - c[a];
      reach = r > reach ? r : reach;
    }
    for (int r = 0; r <= reach; ++r) {
      // Every point of shell r lies at least (r - 1) cells from W (or from its
      // projection on the box, which is nearer to all of them).
      // (With a margin for the rounding of the distances and cells.)
      if (r >= 1 && best->k2 >= 0 && float(r - 1) * cs > best->d2 * 1.001f + 1e-5f) break;
      for (int z = c[2] - r; z <= c[2] + r; ++z) {
        if (z < 0 || z >= n[2]) continue;
        for (int y = c[1] - r; y <= c[1] + r; ++y) {
          if (y < 0 || y >= n[1]) continue;
          const bool face = z == c[2] - r || z == c[2] + r || y == c[1] - r || y == c[1] + r;
          for (int x = c[0] - r; x <= c[0] + r; x += (face || r == 0) ? 1 : 2 * r) {
            if (x < 0 || x >= n[0]) continue;
            const size_t cell = (size_t(z) * n[1] + y) * n[0] + x;
            for (int i = start[cell]; i < start[cell + 1]; ++i) {
              const int k = items[size_t(i)];
              if (seen[size_t(k)] == stamp) continue;
              seen[size_t(k)] = stamp;
              best->Offer(segments[size_t(k)].Distance(W), k);
            }
          }
        }
      }
    }
  }
};

}  // namespace

CObject3D* CutByObjSelectedFaces(CObject3D* obj, CObject3D* selector) { return CutByFaces(obj, selector, true); }

CObject3D* CutByObjSelectedFacesQuad(CObject3D* obj, CObject3D* selector) {
  return CutByFaces(obj, selector, false);
}

CObject3D* CutByPlaneSelectedFaces(CObject3D* obj, float a, float b, float c, float d) {
  if (!obj || obj->nFaces <= 0 || !obj->Faces || obj->nVertices < 0 || (obj->nVertices > 0 && !obj->Vertices))
    return nullptr;
  CutWork work(obj);
  if (!work.ok) return nullptr;
  work.Fill();
  CBSPNode* in = new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, BSP_INSIDE};
  CBSPNode* out = new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, BSP_OUTSIDE};
  work.bsp.Root = new CBSPNode{in, out, a, b, c, d, BSP_SPLIT};
  return work.Cut();
}

void recTagCoplanarFaces(CObject3D* obj, int start, int reference, int tag) {
  if (!obj || !obj->Faces || start < 0 || start >= obj->nFaces || reference < 0 || reference >= obj->nFaces) return;
  const CVector N = obj->Faces[reference].Norm;
  std::vector<unsigned char> seen(size_t(obj->nFaces), 0);
  std::vector<int> stack{start};
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    if (i < 0 || i >= obj->nFaces || seen[size_t(i)]) continue;
    CFace& f = obj->Faces[i];
    if (f.tag != 0) continue;
    if (!(f.Norm.dot(N) > 1.0f - SMALLF2) && !(f.Norm.Norme2() < 0.01f)) continue;
    seen[size_t(i)] = 1;
    f.tag = tag;
    // Pushed in reverse so that edge 0-1 is followed first.
    stack.push_back(f.f20);
    stack.push_back(f.f12);
    stack.push_back(f.f01);
  }
}

float DistancePtoAB(CVector& P, CVector& A, CVector& B) { return Segment(A, B).Distance(P); }

void EdgesForCutByFaceList(CObject3D* obj, CObject3D* region, const int* list, int count) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices) return;
  // Border of the listed faces.
  std::vector<int> faces;
  CVector n{0, 0, 0};
  if (region && region->Faces && region->Vertices && list)
    for (int j = 0; j < count; ++j) {
      const int i = list[j];
      if (i < 0 || i >= region->nFaces || !CornersValid(region, region->Faces[i])) continue;
      faces.push_back(i);
      n = region->Faces[i].NormCalc;
    }
  EdgeListD edges;
  std::vector<CVector> A, B;
  if (!faces.empty()) {
    edges.Init(int(faces.size()) * 3);
    for (int i : faces) {
      const CFace& f = region->Faces[i];
      edges.AddEdge(f.v0, f.v1);
      edges.AddEdge(f.v1, f.v2);
      edges.AddEdge(f.v2, f.v0);
    }
    int count = edges.nOpen;
    if (count > FOLD_MAX_BONE - 1) {
      char line[128];
      snprintf(line, sizeof line, "fold: %d border edges, those past %d ignored", count, FOLD_MAX_BONE - 1);
      Logg("cut", line);
      count = FOLD_MAX_BONE - 1;
    }
    for (int k = 0; k < count; ++k) {
      A.push_back(region->Vertices[edges.Open[k].a].Calc);
      B.push_back(region->Vertices[edges.Open[k].b].Calc);
    }
  }
  edges.Free();
  ResetFolds(obj);
  const size_t ne = A.size();
  EFQMs = IdentityTable(ne + 1 > size_t(FOLD_TABLE_MIN) ? ne + 1 : size_t(FOLD_TABLE_MIN));
  std::vector<CVector> m(ne);
  std::vector<float> off(ne);
  for (size_t k = 0; k < ne; ++k) {
    m[k] = Unit(Cross(n, B[k] - A[k]));
    off[k] = m[k].dot(A[k]);
    EFQMs[k + 1] = FoldMatrix(A[k], B[k]);
  }
  std::vector<Segment> segments;
  segments.reserve(ne);
  for (size_t k = 0; k < ne; ++k) segments.emplace_back(A[k], B[k]);
  EdgeGrid grid;
  const bool useGrid = int(ne) >= FOLD_GRID_MIN_EDGES && grid.Build(A, B);
  EdgeScan scan;
  if (!useGrid && FOLD_SCAN_BOUND) scan.Build(A, B);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVector W = obj->Vertices[i].Calc;
    Nearest2 best;
    if (useGrid) {
      grid.Query(W, segments, &best);
    } else if (FOLD_SCAN_BOUND) {
      scan.Query(W, segments, &best);
    } else {
      for (size_t k = 0; k < ne; ++k) best.Offer(segments[k].Distance(W), int(k));
    }
    const int e1 = best.k1, e2 = best.k2;
    const float d1 = best.d1, d2 = best.d2;
    if (e1 < 0) continue;
    AddFold(obj, i, e1 + 1, m[size_t(e1)].dot(W) - off[size_t(e1)]);
    if (e2 >= 0 && !(d2 / d1 >= 1.5f)) AddFold(obj, i, e2 + 1, m[size_t(e2)].dot(W) - off[size_t(e2)]);
  }
  NormaliseFolds(obj);
}

void EdgesForCutByObjSelectedFacesTag(CObject3D* obj, CObject3D* region, int tag) {
  std::vector<int> faces;
  if (region && region->Faces)
    for (int i = 0; i < region->nFaces; ++i)
      if (region->Faces[i].tag == tag) faces.push_back(i);
  EdgesForCutByFaceList(obj, region, faces.data(), int(faces.size()));
}

void EdgesForCutByObjSelectedFaces(CObject3D* obj, CObject3D* region) {
  EdgesForCutByObjSelectedFacesTag(obj, region, 1);
}

int NbVerticesObjectFarAway(CObject3D* obj, float a, float b, float c, float d, int bone, CVector&, CVector&) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices) return 0;
  Influences(obj);
  int far = 0;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& p = obj->Vertices[i].Calc;
    const float u = a * p.x + b * p.y + c * p.z + d;
    if (u > 0.0f) ++far;
    AddFold(obj, i, bone, u);
  }
  return far;
}

void VerticesObjectFarAway(CObject3D* obj, int vertex, float a, float b, float c, float d, int bone) {
  if (!obj || !obj->Vertices || vertex < 0 || vertex >= obj->nVertices) return;
  Influences(obj);
  const CVector& p = obj->Vertices[vertex].Calc;
  AddFold(obj, vertex, bone, a * p.x + b * p.y + c * p.z + d);
}

void EdgesFromTri(CObject3D* obj, CObject3D*, CVector& n, CVector& p0, CVector& p1, CVector& p2) {
  const CVector p[3] = {p0, p1, p2};
  EdgesFromOutline(obj, n, p, 3);
}

void EdgesFromQuad(CObject3D* obj, CObject3D*, CVector& n, CVector& p0, CVector& p1, CVector& p2, CVector& p3) {
  const CVector p[4] = {p0, p1, p2, p3};
  EdgesFromOutline(obj, n, p, 4);
}

void oldEdgesForCutByObjSelectedFaces(CObject3D* obj, CObject3D* region) {
  if (!obj || !region || !region->Faces || !region->Vertices) return;
  for (int k = 0; k < region->nFaces; ++k) region->Faces[k].tag3 = 0;
  for (int k = 0; k < region->nFaces; ++k) {
    CFace& f = region->Faces[k];
    if (f.tag != 1 || f.tag3 != 0 || !CornersValid(region, f)) continue;
    CVector n = f.NormCalc;
    CVector c0 = region->Vertices[f.v0].Calc, c1 = region->Vertices[f.v1].Calc, c2 = region->Vertices[f.v2].Calc;
    const int corner[3] = {f.v0, f.v1, f.v2};
    const int across[3] = {f.f01, f.f12, f.f20};
    bool paired = false;
    for (int e = 0; e < 3 && !paired; ++e) {
      const int g = across[e];
      if (g < 0 || g >= region->nFaces || g == k) continue;
      CFace& h = region->Faces[g];
      if (h.tag3 != 0 || h.tag != 1 || !CornersValid(region, h) || !(h.NormCalc.dot(n) > 1.0f - SMALLF)) continue;
      const int X = ClosingCorner(h, corner[e], corner[(e + 1) % 3]);
      if (X < 0) continue;
      CVector x = region->Vertices[X].Calc;
      if (e == 0) EdgesFromQuad(obj, region, n, c0, x, c1, c2);
      else if (e == 1) EdgesFromQuad(obj, region, n, c0, c1, x, c2);
      else EdgesFromQuad(obj, region, n, c0, c1, c2, x);
      f.tag3 = h.tag3 = 1;
      paired = true;
    }
    if (!paired) {
      f.tag3 = 1;
      EdgesFromTri(obj, region, n, c0, c1, c2);
    }
  }
}
