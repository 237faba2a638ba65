// Mesh booleans: the collision pass through a box tree of the places each
// triangle test can accept, the split of the first mesh's faces along the seam
// of the crossing triangle pairs (seam.cpp) or, where pairs meet in a
// degenerate way, down the cutting tree over the colliding faces of the second
// mesh (clipped as polygons), and the inside answers from signed ray crossings.
#include "mesh/booleans/boolean.h"

#include <float.h>
#include <math.h>
#include <stdint.h>

#include <string.h>  // Required for: memcpy

#include <algorithm>  // Required for: std::sort, std::min, std::max
#include <memory>  // Required for: std::unique_ptr
#include <new>  // Required for: std::bad_alloc
#include <unordered_map>
#include <utility>  // Required for: std::swap, std::move

#include "mesh/booleans/doublevec.h"
#include "mesh/booleans/seam.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/duplicate.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/normals.h"

namespace {

// The tolerances, read once per call.
struct Context {
  float f, f2, f3;
  static Context Now() { return Context{SMALLF, SMALLF2, SMALLF3}; }
};

using doublevec::Cross;
using doublevec::Dot;
using doublevec::Finite;
using doublevec::Len;
using doublevec::Sub;
using doublevec::TightBox;

// fmax(a, b) for an a that is not a NaN, without a call.
inline double Larger(double a, double b) { return b > a ? b : a; }

// The box holding every crossing point the triangle test of a face accepts,
// the face as the first triangle (its edges, SMALLF past their ends) or as the
// second (its plane within rounding, SMALLF-wide wedges outside its edges).
// False when that place has no useful bound: the face is paired with all.
//
// Outside edge k a point X is accepted when |b| < SMALLF * D / |n_k|, with b
// its distance outside the edge, D its distance from the edge's line and n_k
// the normal's part across the edge: |b| < e_k * |z| with z the rest of D,
// which is the point's height over the plane (rounding and the corners' own
// heights) plus the tilt of the normal along the edge times the extent.
bool AcceptBox(const CFace& f, const Context& ctx, double scale, CBox* box) {
  CVector q[3];
  for (int k = 0; k < 3; ++k) {
    q[k] = f.v[k]->Calc;
    if (!Finite(q[k])) return false;
  }
  double edge[3][3], len[3];
  double L = 0, M = 0;
  for (int k = 0; k < 3; ++k) {
    Sub(q[(k + 1) % 3], q[k], edge[k]);
    len[k] = Len(edge[k]);
    L = Larger(L, len[k]);
    M = Larger(M, Larger(fabs(q[k].x), Larger(fabs(q[k].y), fabs(q[k].z))));
  }
  const double eps = ctx.f;
  const double rounding = 8.0 * FLT_EPSILON * (M + L) + 1e-30;
  double pad = eps * L + rounding;  // the edges' own extension
  const CVector n = f.NormCalc;
  const double ng[3] = {n.x, n.y, n.z};
  const double nlen = Len(ng);
  if (!isfinite(nlen)) return false;
  if (nlen > 0) {  // a zero normal accepts nothing as the second triangle
    if (nlen < 0.5 || nlen > 2.0) return false;
    for (int k = 0; k < 3; ++k)
      if (!(len[k] > 0)) return false;
    const double inv = 1.0 / nlen;
    const double unit[3] = {ng[0] * inv, ng[1] * inv, ng[2] * inv};
    // Heights of the crossing point and of the corners over the plane.
    const double delta = 64.0 * FLT_EPSILON * scale * inv + 1e-30;
    double h = 0;
    for (int k = 1; k < 3; ++k) {
      double r[3];
      Sub(q[k], q[0], r);
      h = Larger(h, fabs(Dot(unit, r)));
    }
    h += rounding;
    const double extent = 3.0 * L;
    double w[3];
    for (int k = 0; k < 3; ++k) {
      const double along = Dot(ng, edge[k]) / len[k];
      const double across2 = nlen * nlen - along * along;
      if (!(across2 > 4.0 * eps * eps)) return false;
      const double s = fabs(along) * inv;
      if (s > 0.5) return false;
      // eps z / sqrt(across2 - eps^2), with z = (delta + h + s extent) / sqrt(1 - s^2)
      w[k] = eps * (delta + h + s * extent) / sqrt((1.0 - s * s) * (across2 - eps * eps));
    }
    // Corner k joins edges k - 1 and k: the wedges' corner moves out by at
    // most (w_a + w_b) / sin(angle), the sine twice the area over the edges'
    // lengths.
    double c[3];
    Cross(edge[0], edge[2], c);
    const double area = Len(c);
    if (!(area > 0)) return false;
    const double perArea = 1.0 / area;
    double reach = 0;
    for (int k = 0; k < 3; ++k) {
      const int j = (k + 2) % 3;
      reach = Larger(reach, (w[k] + w[j]) * (len[k] * len[j]) * perArea);
    }
    if (!(reach <= L)) return false;  // beyond the extent assumed above
    pad = Larger(pad, 2.0 * (reach + delta + Larger(w[0], Larger(w[1], w[2]))) + rounding);
  }
  for (int a = 0; a < 3; ++a) {
    float lo = (&q[0].x)[a], hi = lo;
    for (int k = 1; k < 3; ++k) {
      const float c = (&q[k].x)[a];
      lo = c < lo ? c : lo;
      hi = c > hi ? c : hi;
    }
    box->lo[a] = float(lo - pad * 1.0001) - FLT_EPSILON * fabsf(lo);
    box->hi[a] = float(hi + pad * 1.0001) + FLT_EPSILON * fabsf(hi);
  }
  return true;
}

double Scale(CObject3D* o) {
  double m = 0;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& c = o->Vertices[i].Calc;
    for (const float x : {c.x, c.y, c.z}) m = Larger(m, fabs(x));  // NaNs passed over
  }
  return m;
}

// Every edge longer than SMALLF2 and no corner flatter than 1 - SMALLF3, the
// corners in the tree's order.
bool Acceptable(const CVector p[3], const Context& ctx) {
  CVector e[3];
  for (int i = 0; i < 3; ++i) {
    e[i] = p[(i + 1) % 3] - p[i];
    const float len = e[i].Norme();
    if (!(len > ctx.f2)) return false;
    e[i] = e[i] * (1.0f / len);
  }
  for (int i = 0; i < 3; ++i)
    if (!(e[i].dot(e[(i + 1) % 3]) < 1.0f - ctx.f3)) return false;
  return true;
}

CVector Centre(const CVector& a, const CVector& b, const CVector& c) { return (a + b + c) * (1.0f / 3.0f); }

void WriteFace(CObject3D* r, int e, int v0, int v1, int v2, short nT, short nT2, int nL, unsigned char ref) {
  CFace& f = r->Faces[e];
  f = CFace{};
  f.v0 = v0, f.v1 = v1, f.v2 = v2;
  f.v[0] = &r->Vertices[v0], f.v[1] = &r->Vertices[v1], f.v[2] = &r->Vertices[v2];
  f.nT = nT, f.nT2 = nT2, f.nL = nL, f.ref = ref;
  f.tag = 0;
}

// The values a result takes from the first operand.
void TakeValues(CObject3D* r, const CObject3D* a) {
  r->Coo = a->Coo;
  r->Rot = a->Rot;
  for (int i = 0; i < 24; ++i) r->Params[i] = a->Params[i];
  r->nPlanes = a->nPlanes;
  for (int i = 0; i < 16; ++i) r->Properties[i] = a->Properties[i];
  r->Status = a->Status;
  r->Status3 = a->Status3;
  r->Env = a->Env;
  r->Status4 = a->Status4;
}

// A copy of o with the normals CalculateNormals(-1) gives, the faces copied
// a run at a time and given their normals while the run is in the cache.
CObject3D* CopyWithNormals(CObject3D* o) {
  if (KeyCount(o) > 0 || o->Packed || o->nVertices <= 0 || o->nFaces <= 0 || !o->Vertices || !o->Faces) {
    CObject3D* r = o->Duplicate2();
    r->CalculateNormals(-1);
    return r;
  }
  const int nv = o->nVertices, nf = o->nFaces;
  std::unique_ptr<CVertex[]> vertices(new CVertex[size_t(nv)]);
  std::unique_ptr<CFace[]> faces(new CFace[size_t(nf)]);
  CVertex* V = vertices.get();
  CFace* F = faces.get();
  memcpy(static_cast<void*>(V), o->Vertices, sizeof(CVertex) * size_t(nv));
  PlainNormalsBegin(V, nv);
  const int run = 256;
  for (int first = 0; first < nf; first += run) {
    const int n = std::min(run, nf - first);
    CFace* f = F + first;
    memcpy(static_cast<void*>(f), o->Faces + first, sizeof(CFace) * size_t(n));
    for (int i = 0; i < n; ++i) f[i].v[0] = V + f[i].v0, f[i].v[1] = V + f[i].v1, f[i].v[2] = V + f[i].v2;
    PlainNormalsFaces(f, n);
  }
  PlainNormalsFinish(V);
  CObject3D* r = DuplicateWithoutRecords(*o);
  r->Vertices = vertices.release();
  r->Faces = faces.release();
  r->nVertices = nv;
  r->nFaces = nf;
  return r;
}

// Steps shared by the booleans and the plane count: the copies with world
// positions and normals, and the collision pass. False (copies freed) when b
// has no face or nothing meets. Only the plane count merges b's coplanar
// faces (optimise): that merge takes faces within SMALLF2 of one normal as
// one plane and drops their inner corners, which moves a finely curved surface
// by up to about 1e-3, so the booleans cut along b's own faces.
// With adopt, a and b are the call's own copies: they are used in place (b
// only when it has no ghost) and never freed here.
bool Prepare(CObject3D* a, CObject3D* b, bool optimise, CObject3D** A, CObject3D** B, CBoxTree* faces,
             bool adopt = false) {
  *A = *B = nullptr;
  if (!a || !b) return false;
  CObject3D* source = b->child1 ? b->child1 : b;
  // The two copies side by side (each only reads its own operand), each checked
  // while its records are still in the cache.
  CObject3D *pa = nullptr, *pb = nullptr;
  bool valid[2] = {false, false};
  auto drop = [&] {
    if (pa != a || !adopt) DeleteObject(pa);
    if (pb != b || !adopt) DeleteObject(pb);
  };
  try {
    RunTasks(2, SharedWorkers(), [&](int k) {
      // A copy is made with its normals; the merge's result comes with them.
      const bool copied = k == 0 ? !adopt : !optimise && !(adopt && source == b);
      CObject3D* o = k == 0                    ? (adopt ? a : CopyWithNormals(a))
                     : optimise                ? source->OptimizeMeshBoolean()
                     : adopt && source == b ? b
                                               : CopyWithNormals(source);
      (k == 0 ? pa : pb) = o;
      valid[k] = o && AllFaceCornersValid(*o);
      if (valid[k]) {
        // A copy comes with its face pointers set.
        if (o == a || o == b || (k == 1 && optimise)) o->SetFaces();
        if (!copied && (k == 0 || !optimise)) o->CalculateNormals(-1);
        o->Calculate();
      }
    });
  } catch (...) {
    drop();
    throw;
  }
  bool ok = valid[0] && valid[1] && pb->nFaces > 0;
  if (ok) ok = BooleanCollide(pa, pb, faces);
  if (!ok) {
    drop();
    return false;
  }
  *A = pa;
  *B = pb;
  return true;
}

}  // namespace

bool FillWorking(CBSPVolumic* bsp, CObject3D* A) {
  int n = 0;
  for (int i = 0; i < A->nFaces; ++i) n += A->Faces[i].tag == 0;
  bsp->FreeWorking();
  if (!bsp->Reserve(A->nVertices, n > 0 ? n : 1)) return false;
  RunRanges(A->nVertices, SharedWorkers(), 8192, [&](int, int from, int to) {
    for (int j = from; j < to; ++j) {
      CShortVertexMap& v = bsp->Vertices[j];
      v = CShortVertexMap{};
      v.Stok = A->Vertices[j].Stok;
      v.Calc = A->Vertices[j].Calc;
      v.Map = A->Vertices[j].Map;
      v.Source = j;
    }
  });
  n = 0;
  for (int i = 0; i < A->nFaces; ++i) {
    const CFace& f = A->Faces[i];
    if (f.tag != 0) continue;
    CShortFaceMap& w = bsp->Faces[n++];
    w = CShortFaceMap{};
    w.v0 = f.v0, w.v1 = f.v1, w.v2 = f.v2;
    w.vp0 = &bsp->Vertices[f.v0], w.vp1 = &bsp->Vertices[f.v1], w.vp2 = &bsp->Vertices[f.v2];
    w.nT = f.nT, w.nT2 = f.nT2, w.nL = f.nL, w.Ref = f.ref;
    w.Face = i;
  }
  bsp->nVertices = A->nVertices;
  bsp->nFaces = n;
  return true;
}

namespace {

// The pieces of the working faces down the cutting tree, kept as convex
// polygons: a face crossing a plane is clipped into its two sides, so that the
// pieces of one face in one cell of the tree stay one polygon (cut into
// triangles, pieces crossed by many planes multiply with every plane). Each
// crossing of an edge at a node is made once and shared by the polygons on
// both sides of it. A crossing within SMALLF of an end is that end; a side
// left with fewer than three corners gets nothing and the whole polygon goes
// to the other. Distances and crossings are taken in double. Every polygon
// then ends fanned into working faces with the attributes of its face, Code
// -1 or -2 by its leaf and Cut 1 when clipped.
struct Polygon {
  int first, count;  // corners in the shared corner list
  int face;          // source working face
  bool cut;
  int code;
};

// The edge two faces of a mesh share, found by the corners' positions.
bool SharedEdge(CObject3D* B, int f, int g, CVector* P, CVector* Q) {
  if (f < 0 || g < 0 || f >= B->nFaces || g >= B->nFaces || f == g) return false;
  const CFace& x = B->Faces[f];
  const CFace& y = B->Faces[g];
  const CVector a[3] = {B->Vertices[x.v0].Calc, B->Vertices[x.v1].Calc, B->Vertices[x.v2].Calc};
  const CVector b[3] = {B->Vertices[y.v0].Calc, B->Vertices[y.v1].Calc, B->Vertices[y.v2].Calc};
  int found = 0;
  CVector e[2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a[i].x == b[j].x && a[i].y == b[j].y && a[i].z == b[j].z) {
        if (found < 2) e[found] = a[i];
        found++;
        break;
      }
  if (found != 2) return false;
  *P = e[0];
  *Q = e[1];
  return true;
}

void FaceCorners(CObject3D* B, int f, CVector G[3]) {
  const CFace& x = B->Faces[f];
  G[0] = B->Vertices[x.v0].Calc, G[1] = B->Vertices[x.v1].Calc, G[2] = B->Vertices[x.v2].Calc;
}

bool AddVertex(CBSPVolumic* bsp, const CShortVertexMap& v, int* index) {
  if (bsp->nVertices >= bsp->MaxVertices && !bsp->Reserve(1, 0)) return false;
  bsp->Vertices[bsp->nVertices] = v;
  *index = bsp->nVertices++;
  return true;
}

bool CutPolygons(CBSPVolumic* bsp, CObject3D* B, float bias, const Context& ctx) {
  const float T = bias * ctx.f;
  const std::vector<CShortFaceMap> source(bsp->Faces, bsp->Faces + bsp->nFaces);
  std::vector<int> corners;
  // What each polygon edge (corner k to k + 1) lies on: 0 to 2 the source
  // face's edge of that number, EDGE_CUT + f the plane of the second mesh's face
  // f, -1 a plane of no face.
  enum { EDGE_CUT = 3 };
  std::vector<int> labels;
  std::vector<Polygon> polygons;
  corners.reserve(source.size() * 6);
  labels.reserve(source.size() * 6);
  polygons.reserve(source.size() * 2);
  struct Step {
    CBSPNode* node;
    std::vector<int> polygons;
  };
  std::vector<Step> stack(1);
  stack[0].node = bsp->Root;
  for (size_t i = 0; i < source.size(); ++i) {
    const CShortFaceMap& f = source[i];
    polygons.push_back(Polygon{int(corners.size()), 3, int(i), false, 0});
    corners.insert(corners.end(), {f.v0, f.v1, f.v2});
    labels.insert(labels.end(), {0, 1, 2});
    stack[0].polygons.push_back(int(i));
  }
  bsp->nFaces = 0;
  std::vector<int> done;
  // Crossings made at the current node: edge (low, high) -> vertex.
  std::unordered_map<uint64_t, std::pair<int, int>> crossings;
  int stamp = 0;
  bool room = true;
  std::vector<int> side[2], sideLabel[2];
  std::vector<double> dist;  // of the vertices at the current node
  while (!stack.empty() && room) {
    Step step = std::move(stack.back());
    stack.pop_back();
    if (step.polygons.empty()) continue;
    if (!step.node || step.node->Kind != BSP_SPLIT) {
      const int code = step.node && step.node->Kind == BSP_INSIDE ? -1 : -2;
      for (int p : step.polygons) polygons[p].code = code;
      done.insert(done.end(), step.polygons.begin(), step.polygons.end());
      continue;
    }
    ++stamp;
    const CPlane plane{step.node->a, step.node->b, step.node->c, step.node->d};
    auto distance = [&](int v) {
      CShortVertexMap& x = bsp->Vertices[v];
      if (x.Mark != stamp) {
        if (size_t(v) >= dist.size()) dist.resize(size_t(bsp->MaxVertices));
        dist[v] = double(plane.a) * x.Calc.x + double(plane.b) * x.Calc.y + double(plane.c) * x.Calc.z + double(plane.d);
        x.Mark = stamp;
      }
      return dist[v];
    };
    // A crossing where the second mesh's surface meets the first's is placed
    // from the edge and face it lies on, the same way whichever mesh is cut.
    auto exact = [&](const CShortFaceMap& f, int label, CVector* at) {
      const int face = step.node->Face;
      if (face < 0 || face >= B->nFaces || label < 0) return false;
      CVector G[3], P, Q;
      if (label < EDGE_CUT) {
        const int v[3] = {f.v0, f.v1, f.v2};
        FaceCorners(B, face, G);
        return EdgeMeetsPlane(bsp->Vertices[v[label]].Calc, bsp->Vertices[v[(label + 1) % 3]].Calc, G, true, at);
      }
      if (!SharedEdge(B, label - EDGE_CUT, face, &P, &Q)) return false;
      G[0] = bsp->Vertices[f.v0].Calc, G[1] = bsp->Vertices[f.v1].Calc, G[2] = bsp->Vertices[f.v2].Calc;
      return EdgeMeetsPlane(P, Q, G, false, at);
    };
    auto crossing = [&](int i, int j, const CShortFaceMap& f, int label, int* out) {
      const int lo = i < j ? i : j, hi = i < j ? j : i;
      const uint64_t key = uint64_t(uint32_t(lo)) << 32 | uint32_t(hi);
      auto found = crossings.find(key);
      if (found != crossings.end() && found->second.first == stamp) {
        *out = found->second.second;
        return true;
      }
      const double dl = dist[lo], dh = dist[hi];
      const double t = dl / (dl - dh);
      if (t < ctx.f) {
        *out = lo;
      } else if (t > 1 - ctx.f) {
        *out = hi;
      } else {
        const CShortVertexMap& A = bsp->Vertices[lo];
        const CShortVertexMap& E = bsp->Vertices[hi];
        CShortVertexMap m{};
        double s = t;
        CVector at;
        const bool placed = exact(f, label, &at);
        if (placed) {  // the other attributes follow the point along the edge
          double e[3], r[3];
          Sub(E.Calc, A.Calc, e);
          Sub(at, A.Calc, r);
          const double l2 = Dot(e, e);
          if (l2 > 0) s = fmin(1.0, fmax(0.0, Dot(e, r) / l2));
        }
        auto mix = [s](float x, float y) { return float(double(x) + (double(y) - double(x)) * s); };
        m.Stok = CVector{mix(A.Stok.x, E.Stok.x), mix(A.Stok.y, E.Stok.y), mix(A.Stok.z, E.Stok.z)};
        m.Calc = CVector{mix(A.Calc.x, E.Calc.x), mix(A.Calc.y, E.Calc.y), mix(A.Calc.z, E.Calc.z)};
        if (placed) {
          // Where local and world positions of the ends agree (no placement),
          // so do the new point's.
          const bool same = A.Stok.x == A.Calc.x && A.Stok.y == A.Calc.y && A.Stok.z == A.Calc.z &&
                            E.Stok.x == E.Calc.x && E.Stok.y == E.Calc.y && E.Stok.z == E.Calc.z;
          m.Calc = at;
          if (same) m.Stok = at;
        }
        m.Map = CVector2{{mix(A.Map.x, E.Map.x)}, {mix(A.Map.y, E.Map.y)}};
        m.Source = s < 0.5 ? A.Source : E.Source;  // the nearer end's colour and bones
        m.Mark = stamp;
        if (!AddVertex(bsp, m, out)) return false;
      }
      crossings[key] = {stamp, *out};
      return true;
    };
    std::vector<int> next[2];
    for (int p : step.polygons) {
      const Polygon poly = polygons[p];
      int front = 0;
      for (int k = 0; k < poly.count; ++k) front += distance(corners[poly.first + k]) > T;
      if (front == 0 || front == poly.count) {
        next[front ? 1 : 0].push_back(p);
        continue;
      }
      const int cut = step.node->Face >= 0 ? EDGE_CUT + step.node->Face : -1;
      for (int s = 0; s < 2; ++s) {
        side[s].clear();
        sideLabel[s].clear();
      }
      for (int k = 0; k < poly.count && room; ++k) {
        const int i = corners[poly.first + k], j = corners[poly.first + (k + 1) % poly.count];
        const int label = labels[poly.first + k];
        const bool fi = dist[i] > T, fj = dist[j] > T;
        side[fi].push_back(i);
        sideLabel[fi].push_back(label);
        if (fi == fj) continue;
        int x;
        if (!crossing(i, j, source[poly.face], label, &x)) {
          room = false;
          break;
        }
        // i's side leaves along the plane; j's side goes on along the edge.
        side[fi].push_back(x);
        sideLabel[fi].push_back(cut);
        side[fj].push_back(x);
        sideLabel[fj].push_back(label);
      }
      if (!room) break;
      for (int h = 0; h < 2; ++h) {  // corners repeated by the snapping
        std::vector<int>& s = side[h];
        std::vector<int>& l = sideLabel[h];
        size_t n = 0;
        for (size_t k = 0; k < s.size(); ++k) {
          if (n > 0 && s[n - 1] == s[k]) {
            l[n - 1] = l[k];  // the edge leaving the repeated corner
            continue;
          }
          s[n] = s[k];
          l[n++] = l[k];
        }
        while (n > 1 && s[n - 1] == s[0]) n--;
        s.resize(n);
        l.resize(n);
      }
      const bool backOk = side[0].size() >= 3, frontOk = side[1].size() >= 3;
      if (!backOk || !frontOk) {
        const bool toFront = frontOk || (!backOk && 2 * front > poly.count);
        next[toFront ? 1 : 0].push_back(p);
        continue;
      }
      for (int s = 0; s < 2; ++s) {
        const int index = s == 0 ? p : int(polygons.size());
        const Polygon piece{int(corners.size()), int(side[s].size()), poly.face, true, 0};
        corners.insert(corners.end(), side[s].begin(), side[s].end());
        labels.insert(labels.end(), sideLabel[s].begin(), sideLabel[s].end());
        if (s == 0) polygons[p] = piece;
        else polygons.push_back(piece);
        next[s].push_back(index);
      }
    }
    if (!room) break;
    // The front side is walked first.
    if (!next[0].empty()) stack.push_back(Step{step.node->Back, std::move(next[0])});
    if (!next[1].empty()) stack.push_back(Step{step.node->Front, std::move(next[1])});
  }
  for (int v = 0; v < bsp->nVertices; ++v) bsp->Vertices[v].Mark = 0;
  if (!room) return false;
  long long triangles = 0;
  for (int p : done) triangles += polygons[p].count - 2;
  if (triangles > 0x7fffffff || !bsp->Reserve(0, int(triangles))) return false;
  for (int p : done) {
    const Polygon& poly = polygons[p];
    const int* c = &corners[poly.first];
    // Fanned from the corner turning most, away from straight runs.
    int root = 0;
    float best = -1;
    for (int k = 0; k < poly.count; ++k) {
      const CVector& a = bsp->Vertices[c[(k + poly.count - 1) % poly.count]].Calc;
      const CVector& b = bsp->Vertices[c[k]].Calc;
      const CVector& d = bsp->Vertices[c[(k + 1) % poly.count]].Calc;
      CVector n;
      n.cross(a - b, d - b);
      const float turn = n.Norme2();
      if (turn > best) best = turn, root = k;
    }
    // A cut triangle flatter than SMALLF (along a straight run through the
    // root, or a sliver) gets no face: it covers nothing, and the corner lying
    // on its long side lies on that of the triangle beside it too.
    for (int k = 1; k + 1 < poly.count; ++k) {
      const int x = c[root], y = c[(root + k) % poly.count], z = c[(root + k + 1) % poly.count];
      if (poly.cut && FlatTriangle(bsp->Vertices[x].Calc, bsp->Vertices[y].Calc, bsp->Vertices[z].Calc, ctx.f)) continue;
      CShortFaceMap& w = bsp->Faces[bsp->nFaces++];
      w = source[poly.face];
      w.v0 = x, w.v1 = y, w.v2 = z;
      w.vp0 = &bsp->Vertices[w.v0], w.vp1 = &bsp->Vertices[w.v1], w.vp2 = &bsp->Vertices[w.v2];
      w.Code = poly.code;
      w.Cut = poly.cut ? 1 : 0;
    }
  }
  return true;
}

// Cuts the working faces by the tree; false when the arrays could not grow.
bool Cut(CBSPVolumic* bsp, CObject3D* B, float bias, const Context& ctx) {
  if (bsp->FullCut) {
    bsp->GrowFailed = 0;
    bsp->ListePlans(bsp->Root);
    bsp->nFaces = bsp->CutFacesMap(0, bsp->Faces, bsp->nFaces, bias);
    bsp->Plans.Free();
    return !bsp->GrowFailed;  // faces left uncut give no result
  }
  if (!bsp->Root) return true;
  return CutPolygons(bsp, B, bias, ctx);
}

int FindRoot(std::vector<int>& parent, int i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// A result of faces faces holding every working vertex, with A's colours and
// bones.
CObject3D* NewResult(CBSPVolumic* bsp, CObject3D* A, int faces) {
  CObject3D* r = new CObject3D;
  // Every record is written whole below (Write fills the faces), so the arrays
  // are not zeroed first.
  r->Vertices = bsp->nVertices > 0 ? new CVertex[bsp->nVertices] : nullptr;
  r->Faces = faces > 0 ? new CFace[faces] : nullptr;
  r->nVertices = bsp->nVertices > 0 ? bsp->nVertices : 0;
  r->nFaces = faces > 0 ? faces : 0;
  RunRanges(bsp->nVertices, SharedWorkers(), 8192, [&](int, int from, int to) {
    for (int j = from; j < to; ++j) {
      const CShortVertexMap& w = bsp->Vertices[j];
      CVertex v{};
      v.Stok = w.Stok;
      v.Calc = w.Calc;
      v.Map = w.Map;
      v.Diffuse = A->Vertices[w.Source].Diffuse;
      v.Map2 = A->Vertices[w.Source].Map2;
      r->Vertices[j] = v;
    }
  });
  return r;
}

CObject3D* Finish(CObject3D* r, CObject3D* A) {
  r->SetFaces();
  r->CalculateNormals(-1);
  TakeValues(r, A);
  return r;
}

// The inside answer of each working face, then of each face of A tagged -1
// (one question a region of them joined through shared edges). The questions
// run on several workers.
void Sides(CBSPVolumic* bsp, CObject3D* A, const CInsideTest& inside, float bias, const std::vector<int>& polygon,
           const std::vector<CVector>& probes, std::vector<unsigned char>* sides) {
  const int workers = SharedWorkers();
  const int pieces = bsp->nFaces;
  sides->assign(size_t(pieces), 0);
  // One question a piece, at its probe; pieces cut by the tree are each their
  // own piece, asked at their centre.
  std::vector<int> own;
  std::vector<CVector> centres;
  if (polygon.empty()) {
    own.resize(size_t(pieces));
    centres.resize(size_t(pieces));
    for (int i = 0; i < pieces; ++i) {
      const CShortFaceMap& w = bsp->Faces[i];
      own[size_t(i)] = i;
      centres[size_t(i)] = Centre(bsp->Vertices[w.v0].Calc, bsp->Vertices[w.v1].Calc, bsp->Vertices[w.v2].Calc);
    }
  }
  const std::vector<int>& piece = polygon.empty() ? own : polygon;
  const std::vector<CVector>& probe = polygon.empty() ? centres : probes;
  std::vector<int> faceOf(probe.size(), -1);
  for (int i = 0; i < pieces; ++i)
    if (faceOf[size_t(piece[size_t(i)])] < 0) faceOf[size_t(piece[size_t(i)])] = bsp->Faces[i].Face;
  std::vector<unsigned char> asked(probe.size(), 0);
  RunRanges(int(probe.size()), workers, 1024, [&](int, int from, int to) {
    for (int k = from; k < to; ++k) {
      const int f = faceOf[size_t(k)];
      const bool known = f >= 0 && f < A->nFaces;
      asked[size_t(k)] = known ? inside.Inside(probe[size_t(k)], bias, A->Faces[f].NormCalc)
                                : inside.Inside(probe[size_t(k)], bias);
    }
  });
  for (int i = 0; i < pieces; ++i) (*sides)[size_t(i)] = asked[size_t(piece[size_t(i)])];
  // Regions: faces tagged -1 sharing an edge (the same two corners) are
  // joined, each region under its lowest face. The edges are gathered by
  // their lower corner.
  std::vector<int> parent(size_t(A->nFaces));
  const int nv = A->nVertices > 0 ? A->nVertices : 0;
  std::vector<int> start(size_t(nv) + 1, 0);
  for (int i = 0; i < A->nFaces; ++i) {
    parent[i] = i;
    const CFace& f = A->Faces[i];
    if (f.tag != -1) continue;
    ++start[size_t(std::min(f.v0, f.v1)) + 1];
    ++start[size_t(std::min(f.v1, f.v2)) + 1];
    ++start[size_t(std::min(f.v2, f.v0)) + 1];
  }
  for (int v = 0; v < nv; ++v) start[size_t(v) + 1] += start[size_t(v)];
  struct Edge {
    int high, face;
  };
  std::vector<Edge> edges(static_cast<size_t>(start[size_t(nv)]));
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < A->nFaces; ++i) {
      const CFace& f = A->Faces[i];
      if (f.tag != -1) continue;
      const int v[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k) {
        const int x = v[k], y = v[(k + 1) % 3];
        edges[size_t(fill[size_t(std::min(x, y))]++)] = Edge{std::max(x, y), i};
      }
    }
  }
  for (int v = 0; v < nv; ++v) {
    if (start[size_t(v)] == start[size_t(v) + 1]) continue;
    Edge* first = edges.data() + start[size_t(v)];
    Edge* last = edges.data() + start[size_t(v) + 1];
    std::sort(first, last, [](const Edge& x, const Edge& y) { return x.high < y.high; });
    for (Edge* e = first; e + 1 < last; ++e) {
      if (e[1].high != e[0].high) continue;
      const int r1 = FindRoot(parent, e[0].face), r2 = FindRoot(parent, e[1].face);
      if (r1 != r2) parent[r1 > r2 ? r1 : r2] = r1 < r2 ? r1 : r2;
    }
  }
  // One question a region, asked at its first face.
  std::vector<int> roots;
  for (int i = 0; i < A->nFaces; ++i)
    if (A->Faces[i].tag == -1 && FindRoot(parent, i) == i) roots.push_back(i);
  std::vector<signed char> answer(size_t(A->nFaces), -1);
  RunRanges(int(roots.size()), workers, 256, [&](int, int from, int to) {
    for (int r = from; r < to; ++r) {
      const CFace& f = A->Faces[roots[size_t(r)]];
      const CVector c = Centre(A->Vertices[f.v0].Calc, A->Vertices[f.v1].Calc, A->Vertices[f.v2].Calc);
      answer[size_t(roots[size_t(r)])] = inside.Inside(c, bias, f.NormCalc) ? 1 : 0;
    }
  });
  for (int i = 0; i < A->nFaces; ++i)
    if (A->Faces[i].tag == -1) sides->push_back(answer[size_t(FindRoot(parent, i))] == 1);
}

// Writes the pieces, then A's untouched faces, whose side is keep.
CObject3D* Write(CBSPVolumic* bsp, CObject3D* A, const std::vector<unsigned char>& sides, bool keep, CObject3D* r) {
  int e = 0;
  size_t k = 0;
  for (int i = 0; i < bsp->nFaces; ++i, ++k) {
    const CShortFaceMap& w = bsp->Faces[i];
    if (bool(sides[k]) == keep) WriteFace(r, e++, w.v0, w.v1, w.v2, w.nT, w.nT2, w.nL, w.Ref);
  }
  for (int i = 0; i < A->nFaces; ++i) {
    const CFace& f = A->Faces[i];
    if (f.tag != -1) continue;
    if (bool(sides[k++]) == keep) WriteFace(r, e++, f.v0, f.v1, f.v2, f.nT, f.nT2, f.nL, f.ref);
  }
  return r;
}

// Both booleans: kept and, for two parts, other.
void RunCut(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias, bool twoParts,
            CObject3D** keptOut, CObject3D** other, CObject3D** A, CObject3D** B, bool adopt) {
  CBoxTree faces;  // B's faces, for the inside test
  if (!Prepare(a, b, false, A, B, &faces, adopt)) return;
  bool ok = FillWorking(bsp, *A);
  CInsideTest inside;
  std::vector<int> polygon;  // pieces cut along the seam: the piece of each face
  std::vector<CVector> probes;
  // The two parts need the cutting tree in any case; one part only where the
  // seam cannot be followed.
  bool built = false;
  if (ok && twoParts) {
    bsp->Build(*B, orientation, bsp->SplitBias);
    built = true;
    ok = bsp->Root != nullptr;
  }
  if (ok) {
    // The cut along the seam and the inside test's set-up only read B: side
    // by side.
    const Context ctx = Context::Now();
    bool seam = false;
    RunTasks(2, SharedWorkers(), [&](int k) {
      if (k == 0) {
        // Along the seam taken from the triangle pairs, the same for both
        // halves of a composition.
        seam = CutAlongSeam(bsp, *B, ctx.f, &polygon, &probes, &faces);
      } else {
        inside.BuildRecords(*B, orientation);
      }
    });
    inside.Adopt(std::move(faces));
    if (!seam) {
      // By the tree, which marks and places B's faces anew.
      if (!built) bsp->Build(*B, orientation, bsp->SplitBias);
      ok = Cut(bsp, *B, bias, ctx);
    }
    ok = ok && !(twoParts && inside.Empty());
  }
  bsp->Free();
  // B's records have no reader left: the inside test holds what it asks of
  // them.
  if (!(*B)->Packed) ReplaceArrays(*B, nullptr, 0, nullptr, 0);
  if (ok) {
    // Mode 1 keeps the pieces inside, any other mode those outside.
    const bool keep = mode == 1;
    std::vector<unsigned char> sides;
    Sides(bsp, *A, inside, bias, polygon, probes, &sides);
    inside = CInsideTest();
    std::vector<int>().swap(polygon);
    std::vector<CVector>().swap(probes);
    int kept = 0;
    for (unsigned char s : sides) kept += bool(s) == keep;
    if (kept) {
      *keptOut = Finish(Write(bsp, *A, sides, keep, NewResult(bsp, *A, kept)), *A);
      if (twoParts) *other = Finish(Write(bsp, *A, sides, !keep, NewResult(bsp, *A, int(sides.size()) - kept)), *A);
    }
  }
}

// A cut whose pieces outgrow the memory gives no result. With adopt, a and b
// are the call's to change and free.
void Run(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias, bool twoParts,
         CObject3D** keptOut, CObject3D** other, bool adopt = false) {
  *keptOut = nullptr;
  if (other) *other = nullptr;
  CObject3D *A = nullptr, *B = nullptr;
  // The working objects go on every way out, the adopted operands with them.
  struct Release {
    CObject3D *&A, *&B, *a, *b;
    bool adopt;
    ~Release() {
      if (adopt && a != A) DeleteObject(a);
      if (adopt && b != B) DeleteObject(b);
      DeleteObject(A);
      DeleteObject(B);
    }
  } release{A, B, a, b, adopt};
  if (!bsp) return;
  // Threads for the call only when there is work enough to share.
  const long faces = (a ? long(a->nFaces) : 0) + (b ? long(b->nFaces) : 0);
  CWorkerScope workers(faces >= 8192 ? BooleanWorkers() : 1);
  try {
    RunCut(bsp, a, b, mode, orientation, bias, twoParts, keptOut, other, &A, &B, adopt);
  } catch (const std::bad_alloc&) {
    bsp->Free();
    DeleteObject(*keptOut);
    *keptOut = nullptr;
    if (other) {
      DeleteObject(*other);
      *other = nullptr;
    }
  }
  bsp->FreeWorking();
}

}  // namespace

bool BooleanCollide(CObject3D* A, CObject3D* B, CBoxTree* faces) {
  const Context ctx = Context::Now();
  const double scale = Scale(A) + Scale(B);
  const int nB = B->nFaces > 0 ? B->nFaces : 0;
  const int workers = SharedWorkers();
  const int parts = nB + A->nFaces < 2048 ? 1 : workers;
  std::vector<CBox> boxesB(static_cast<size_t>(nB));
  std::vector<unsigned char> unbounded(static_cast<size_t>(nB));
  RunRanges(nB, parts, 512, [&](int, int from, int to) {
    for (int k = from; k < to; ++k) {
      B->Faces[k].tag = -1;
      const CFace& g = B->Faces[k];
      unbounded[k] = !AcceptBox(g, ctx, scale, &boxesB[k]);
      if (unbounded[k]) {
        // Under its own box, passed over by the queries below.
        const CVector c[3] = {g.v[0]->Calc, g.v[1]->Calc, g.v[2]->Calc};
        boxesB[k] = Finite(c[0]) && Finite(c[1]) && Finite(c[2]) ? TightBox(c) : CBox{{1, 1, 1}, {0, 0, 0}};
      }
    }
  });
  std::vector<int> allB;  // paired with every face of A
  for (int k = 0; k < nB; ++k)
    if (unbounded[k]) allB.push_back(k);
  CBoxTree tree;
  tree.BuildByCurve(std::move(boxesB));
  // Runs of A's faces on several workers, each marking the faces of B it
  // meets in its own array.
  std::vector<std::vector<unsigned char>> met(static_cast<size_t>(parts));
  RunRanges(A->nFaces, parts, 512, [&](int part, int from, int to) {
    std::vector<unsigned char>& hitB = met[size_t(part)];
    hitB.assign(size_t(nB), 0);
    for (int i = from; i < to; ++i) {
      CFace* f = &A->Faces[i];
      bool hit = false;
      auto pair = [&](int k) {
        if (hit && hitB[k]) return;
        CFace* g = &B->Faces[k];
        if (CalcFacesCollision(f, g) || CalcFacesCollision(g, f)) {
          hitB[k] = 1;
          hit = true;
        }
      };
      CBox box;
      if (AcceptBox(*f, ctx, scale, &box)) {
        tree.Query(box.lo, box.hi, [&](int k) {
          if (!unbounded[k]) pair(k);
        });
        for (int k : allB) pair(k);
      } else {
        for (int k = 0; k < nB; ++k) pair(k);
      }
      f->tag = hit ? 0 : -1;
    }
  });
  bool any = false;
  for (int k = 0; k < nB; ++k) {
    bool hit = false;
    for (const std::vector<unsigned char>& m : met) hit = hit || (!m.empty() && m[k]);
    if (hit) B->Faces[k].tag = 0;
    any = any || hit;
  }
  if (faces) *faces = std::move(tree);
  return any;
}

void CInsideTest::Build(CObject3D* B, float orientation) {
  Build(B, orientation, CBoxTree());
  std::vector<CBox> boxes(tris_.size(), CBox{{1, 1, 1}, {0, 0, 0}});
  for (size_t i = 0; i < tris_.size(); ++i)
    if (tris_[i].used) boxes[i] = tris_[i].box;
  tree_.Build(std::move(boxes));
}

void CInsideTest::Build(CObject3D* B, float orientation, CBoxTree&& faces) {
  BuildRecords(B, orientation);
  Adopt(std::move(faces));
}

void CInsideTest::BuildRecords(CObject3D* B, float orientation) {
  const Context ctx = Context::Now();
  smallf_ = ctx.f;
  smallf2_ = ctx.f2;
  const int n = B && B->nFaces > 0 ? B->nFaces : 0;
  tris_.clear();
  tris_.resize(size_t(n));
  // Each face's record on its own worker; the volume summed after, in order.
  std::vector<double> volumes(static_cast<size_t>(n), 0.0);
  std::vector<unsigned char> counted(static_cast<size_t>(n), 0);
  RunRanges(n, SharedWorkers(), 2048, [&](int, int from, int to) {
    for (int i = from; i < to; ++i) {
      Tri& t = tris_[size_t(i)];
      t.used = false;
      const CFace& f = B->Faces[i];
      if (!FaceCornersValid(*B, f)) continue;
      const CVector c[3] = {B->Vertices[f.v0].Calc, B->Vertices[f.v1].Calc, B->Vertices[f.v2].Calc};
      if (!Finite(c[0]) || !Finite(c[1]) || !Finite(c[2])) continue;
      for (int k = 0; k < 3; ++k) t.p[k][0] = c[k].x, t.p[k][1] = c[k].y, t.p[k][2] = c[k].z;
      // The winding normal (P2 - P0) x (P1 - P0), times the orientation.
      double e1[3], e2[3];
      Sub(c[2], c[0], e1);
      Sub(c[1], c[0], e2);
      Cross(e1, e2, t.n);
      const double p0[3] = {c[0].x, c[0].y, c[0].z};
      volumes[size_t(i)] = Dot(p0, t.n) / 6.0;
      counted[size_t(i)] = 1;
      const double len = Len(t.n);
      if (!(len > 0) || !isfinite(len)) continue;
      for (int k = 0; k < 3; ++k) t.n[k] *= orientation / len;
      // The tree's plane and whether the tree would hold the face.
      const CVector normal = f.NormCalc * orientation;
      t.plane[0] = normal.x, t.plane[1] = normal.y, t.plane[2] = normal.z;
      t.plane[3] = -normal.dot(c[0]);
      t.normal = f.Norm.Norme2() >= 0.25f;
      t.box = TightBox(c);
      t.used = true;
    }
  });
  double volume = 0;
  for (int i = 0; i < n; ++i)
    if (counted[size_t(i)]) volume += volumes[size_t(i)];
  orientation_ = orientation;
  smallf3_ = ctx.f3;
  ties_.reset(new std::atomic<unsigned char>[size_t(n > 0 ? n : 1)]);
  for (int i = 0; i < n; ++i) ties_[size_t(i)].store(0, std::memory_order_relaxed);
  usable_ = false;
  for (int i = 0; i < n && !usable_; ++i) usable_ = tris_[size_t(i)].used && Tie(size_t(i));
  // A volume wound inside out holds the far space.
  outsideAtInfinity_ = volume * orientation >= 0;
}

bool CInsideTest::Tie(size_t i) const {
  std::atomic<unsigned char>& known = ties_[i];
  const unsigned char k = known.load(std::memory_order_relaxed);
  if (k != 0) return k == 2;
  const Tri& t = tris_[i];
  bool tie = false;
  if (t.normal) {
    CVector c[3];
    for (int j = 0; j < 3; ++j) c[j] = CVector{t.p[j][0], t.p[j][1], t.p[j][2]};
    const CVector order[3] = {c[0], orientation_ >= 0 ? c[2] : c[1], orientation_ >= 0 ? c[1] : c[2]};
    tie = Acceptable(order, Context{smallf_, smallf2_, smallf3_});
  }
  known.store(tie ? 2 : 1, std::memory_order_relaxed);
  return tie;
}

int CInsideTest::Crossings(const double o[3], const double d[3], bool* clear) const {
  int w = 0;
  *clear = true;
  double inv[3];
  for (int k = 0; k < 3; ++k) inv[k] = 1.0 / d[k];
  tree_.Ray(o, d, [&](int i) {
    if (!*clear) return;
    const Tri& t = tris_[i];
    if (!t.used || !CBoxTree::Crosses(t.box, o, inv)) return;
    double e1[3], e2[3], s[3], h[3], q[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = double(t.p[1][k]) - double(t.p[0][k]);
      e2[k] = double(t.p[2][k]) - double(t.p[0][k]);
      s[k] = o[k] - double(t.p[0][k]);
    }
    Cross(d, e2, h);
    const double det = Dot(e1, h);
    const double size = Len(e1) * Len(e2);
    if (fabs(det) <= 1e-12 * size) {  // along the face's plane
      double n[3];
      Cross(e1, e2, n);
      if (fabs(Dot(s, n)) <= 1e-9 * size * (Len(s) + 1e-30)) *clear = false;
      return;
    }
    const double inv = 1.0 / det;
    const double u = Dot(s, h) * inv;
    Cross(s, e1, q);
    const double v = Dot(d, q) * inv;
    const double tol = 1e-9;
    if (u < -tol || v < -tol || u + v > 1 + tol) return;
    const double t0 = Dot(e2, q) * inv;
    const double reach = sqrt(size) * 1e-9;
    if (t0 < -reach) return;
    if (u < tol || v < tol || u + v > 1 - tol || t0 < reach) {
      *clear = false;
      return;
    }
    w += Dot(d, t.n) > 0 ? 1 : -1;
  });
  return w;
}

bool CInsideTest::Inside(const CVector& p, float bias) const { return Answer(p, bias, nullptr); }

bool CInsideTest::Inside(const CVector& p, float bias, const CVector& n) const { return Answer(p, bias, &n); }

bool CInsideTest::Answer(const CVector& p, float bias, const CVector* normal) const {
  if (!usable_) return false;
  const float T = bias * smallf_;
  const float band = fabsf(T);
  // A point on a face, within the band: the side of its plane, as the tree.
  bool near = false, behind = true;
  const float lo[3] = {p.x - 2 * band, p.y - 2 * band, p.z - 2 * band};
  const float hi[3] = {p.x + 2 * band, p.y + 2 * band, p.z + 2 * band};
  tree_.Query(lo, hi, [&](int i) {
    const Tri& t = tris_[i];
    if (!t.used || !CBoxTree::Meets(t.box, lo, hi) || !Tie(size_t(i))) return;
    if (normal && !(fabs(normal->x * t.n[0] + normal->y * t.n[1] + normal->z * t.n[2]) >= 1.0 - smallf2_)) return;
    const float dist = t.plane[0] * p.x + t.plane[1] * p.y + t.plane[2] * p.z + t.plane[3];
    if (!(dist <= band && dist >= -band)) return;
    double n[3], e1[3], e2[3], q[3][3];
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) q[k][a] = t.p[k][a];
    for (int k = 0; k < 3; ++k) {
      e1[k] = q[1][k] - q[0][k];
      e2[k] = q[2][k] - q[0][k];
    }
    Cross(e1, e2, n);
    const double pp[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      const double* a = q[k];
      const double* b = q[(k + 1) % 3];
      const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      double in[3];
      Cross(n, e, in);
      const double l = Len(in);
      const double r[3] = {pp[0] - a[0], pp[1] - a[1], pp[2] - a[2]};
      if (!(l > 0) || Dot(r, in) / l < -double(band)) return;
    }
    near = true;
    behind = behind && !(dist > T);
  });
  if (near) return behind;
  static const double directions[5][3] = {{0.3141592, 0.5772156, 0.7548776},
                                          {-0.6180339, 0.4142135, 0.6671862},
                                          {0.7071067, -0.5358983, 0.4619397},
                                          {-0.2679491, -0.8090169, 0.5228678},
                                          {0.5877852, 0.3090169, -0.7469796}};
  const double o[3] = {p.x, p.y, p.z};
  int w = 0;
  for (const auto& d : directions) {
    bool clear;
    w = Crossings(o, d, &clear);
    if (clear) break;
  }
  return outsideAtInfinity_ ? w >= 1 : w >= 0;
}

CObject3D* Boolean(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias) {
  CObject3D* kept;
  Run(bsp, a, b, mode, orientation, bias, false, &kept, nullptr);
  return kept;
}

CObject3D* BooleanOfCopies(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias) {
  CObject3D* kept;
  Run(bsp, a, b, mode, orientation, bias, false, &kept, nullptr, true);
  return kept;
}

void Boolean2Parts(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias,
                   CObject3D** kept, CObject3D** other) {
  CObject3D *k = nullptr, *o = nullptr;
  Run(bsp, a, b, mode, orientation, bias, true, &k, &o);
  if (kept) *kept = k;
  else DeleteObject(k);
  if (other) *other = o;
  else DeleteObject(o);
}

float SolidOrientation(const CObject3D* o) {
  const float kind = o && o->Status != 0 ? 1.0f : -1.0f;
  if (!o || o->nFaces <= 0 || !AllFaceCornersValid(*o)) return kind;
  // The signed volume about the box centre, the faces' area and the sum of
  // their area vectors, which a closed surface brings to nothing.
  double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    const double c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
  }
  const double m[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  double volume = 0, area = 0, sum[3] = {0, 0, 0};
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVector &A = o->Vertices[f.v0].Stok, &B = o->Vertices[f.v1].Stok, &C = o->Vertices[f.v2].Stok;
    const double a[3] = {A.x - m[0], A.y - m[1], A.z - m[2]}, b[3] = {B.x - m[0], B.y - m[1], B.z - m[2]},
                 c[3] = {C.x - m[0], C.y - m[1], C.z - m[2]};
    // Outward for the faces' winding: (C - A) x (B - A).
    const double u[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]}, v[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    volume += Dot(a, n) / 6;
    area += Len(n) / 2;
    for (int k = 0; k < 3; ++k) sum[k] += n[k] / 2;
  }
  if (!std::isfinite(volume) || !(area > 0) || Len(sum) > 1e-4 * area) return kind;
  if (!(fabs(volume) > 1e-4 * area * sqrt(area))) return kind;
  return volume > 0 ? 1.0f : -1.0f;
}

bool tagBoolean(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, float orientation) {
  if (!bsp || !a || !b) return true;
  a->Calculate();
  b->Calculate();
  for (int i = 0; i < b->nFaces; ++i) b->Faces[i].tag = 0;
  for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = 0;
  // The tree's answers without the tree, whose depth grows with the faces of
  // a closed surface: a point within SMALLF of a face lies in front of it.
  CInsideTest test;
  if (AllFaceCornersValid(*b)) {
    CObject3D* B = b->OptimizeMeshBoolean();
    if (B && AllFaceCornersValid(*B)) {
      B->Calculate();
      test.Build(B, orientation);
    }
    DeleteObject(B);
  }
  for (int i = 0; i < a->nFaces; ++i) {
    CFace& f = a->Faces[i];
    if (f.tag != 0) continue;
    int inside = 0;
    if (!test.Empty() && FaceCornersValid(*a, f)) {
      const int v[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k) inside += test.Inside(a->Vertices[v[k]].Calc, -1.0f);
    }
    if (inside == 0) f.tag = -1;
  }
  bsp->Free();
  return true;
}

int NumberOfPlanes(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int, float orientation, float) {
  if (!bsp) return 0;
  CObject3D *A, *B;
  if (!Prepare(a, b, true, &A, &B, nullptr)) return 0;
  bsp->Build(B, orientation, bsp->SplitBias);
  bsp->ListePlans(bsp->Root);
  const int n = bsp->Plans.Count();
  bsp->Free();
  DeleteObject(A);
  DeleteObject(B);
  return n;
}
