// Face centres, the collision pre-pass of physics meshes, the sphere partition,
// regions of continuous mapping and the re-meshings built on them (by mapping
// region, by texture, and one vertex triple per face).
#include <float.h>   // Required for: FLT_MIN
#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: sqrtf(), floor(), sqrt(), fabs()
#include <stdint.h>  // Required for: int64_t, uint32_t, uint64_t

#include <algorithm>      // Required for: std::sort(), std::lower_bound()
#include <unordered_map>  // Required for: std::unordered_map (weld grid)
#include <unordered_set>  // Required for: std::unordered_set (listed edges)
#include <vector>         // Required for: std::vector

#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edge_index.h"
#include "mesh/topology/edges.h"

namespace {

const float kThird = 0.33333334f;

bool Finite(float x) { return __builtin_isfinite(x); }

int Corner(const CFace& f, int k) { return k == 0 ? f.v0 : (k == 1 ? f.v1 : f.v2); }

// The arrays are there for the counts (a sleeping object keeps none).
bool HasArrays(const CObject3D& o) {
  return (o.nVertices <= 0 || o.Vertices) && (o.nFaces <= 0 || o.Faces);
}

// sqrt as the value times its reciprocal square root; 0 below the smallest
// normal float.
float RootOf(float d2) {
  if (d2 < FLT_MIN) return 0.0f;
  return d2 * (1.0f / sqrtf(d2));
}

void FaceCentres(CObject3D& o, CVector CVertex::*position) {
  if (!HasArrays(o)) return;
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& f = o.Faces[i];
    if (!FaceCornersValid(o, f)) continue;
    const CVertex* v = o.Vertices;
    f.Center = (v[f.v0].*position + v[f.v1].*position + v[f.v2].*position) * kThird;
  }
}

// ---------------------------------------------------------------------------
// Collision pre-pass

// The world centre and box half-sizes of a face share the storage of its
// per-corner mapping: centre in mp0.x, mp0.y, mp1.x; half-sizes in mp1.y,
// mp2.x, mp2.y.
void StoreCentreAndExtent(CFace& f, const CVector& centre, const CVector& extent) {
  f.mp0.x = centre.x;
  f.mp0.y = centre.y;
  f.mp1.x = centre.z;
  f.mp1.y = extent.x;
  f.mp2.x = extent.y;
  f.mp2.y = extent.z;
}

float Extent1(float a, float b, float c, float centre) {
  const float hi = std::max(a, std::max(b, c));
  const float lo = std::min(a, std::min(b, c));
  return std::max(hi - centre, centre - lo);
}

struct CellKey {
  int64_t x, y, z;
  bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
  size_t operator()(const CellKey& k) const {
    uint64_t h = (uint64_t)k.x * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t)k.y * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= (uint64_t)k.z * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return (size_t)h;
  }
};

int64_t CellOf(float v, float cell) {
  const double t = floor((double)v / (double)cell);
  const double lim = 4.0e18;
  if (t > lim) return (int64_t)lim;
  if (t < -lim) return -(int64_t)lim;
  return (int64_t)t;
}

// w(j): j, or the last earlier representative (a vertex that is its own) whose
// squared distance to j is below SMALLF. Representatives are found through a
// grid of cells one welding distance wide, so only the 27 cells around a vertex
// are compared; the answer is the one of comparing with every earlier vertex.
std::vector<int> WeldMap(const CObject3D& o) {
  const int n = o.nVertices > 0 ? o.nVertices : 0;
  std::vector<int> w(n);
  for (int j = 0; j < n; ++j) w[j] = j;
  const float limit = SMALLF;
  if (!(limit > 0.0f) || !Finite(limit)) return w;
  const float cell = sqrtf(limit) * 1.001f;
  std::unordered_map<CellKey, std::vector<int>, CellHash> grid;
  for (int j = 0; j < n; ++j) {
    const CVector& p = o.Vertices[j].Stok;
    // A coordinate that is not finite is never within any distance.
    if (!Finite(p.x) || !Finite(p.y) || !Finite(p.z)) continue;
    const CellKey c{CellOf(p.x, cell), CellOf(p.y, cell), CellOf(p.z, cell)};
    int best = -1;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          auto it = grid.find(CellKey{c.x + dx, c.y + dy, c.z + dz});
          if (it == grid.end()) continue;
          for (int k : it->second)
            if (k > best && (o.Vertices[k].Stok - p).Norme2() < limit) best = k;
        }
    if (best >= 0)
      w[j] = best;
    else
      grid[c].push_back(j);
  }
  return w;
}

uint64_t DirectedKey(int a, int b) { return ((uint64_t)(uint32_t)a << 32) | (uint32_t)b; }
uint64_t UndirectedKey(int a, int b) { return a < b ? DirectedKey(a, b) : DirectedKey(b, a); }

// ---------------------------------------------------------------------------
// Sphere partition

// Cells along an axis of size s when the largest is S: the integer part of
// s c / S, kept to 1 to 4 (1 when the sizes or c give no positive number).
int CellCount(float s, float S, int c) {
  if (c <= 0 || !(s > 0.0f) || !(S > 0.0f)) return 1;
  float q = s * (float)c / S;
  // s c may overflow a float for absurd counts; the quotient itself does not.
  if (!Finite(q)) q = (float)((double)s * (double)c / (double)S);
  if (!(q >= 1.0f)) return 1;
  if (q >= 4.0f) return 4;
  return (int)q;
}

// The cell index of a coordinate: the integer part of d (n - 1) / s kept to 0
// to 3; 0 when that is no number (one cell, zero size, NaN).
int CellIndex(float d, int n, float s) {
  if (n <= 1 || !(s > 0.0f)) return 0;
  const float t = d * (float)(n - 1) / s;
  if (!(t >= 0.0f)) return 0;
  if (t >= 3.0f) return 3;
  return (int)t;
}

// ---------------------------------------------------------------------------
// Regions of continuous mapping

// The lowest-numbered face other than c holding a directed edge. The first
// faces of a fill search linearly; past a few dozen a sorted index of all
// directed edges answers the same without a pass over every face.
class ReverseEdges {
 public:
  explicit ReverseEdges(const CObject3D& o) : o_(o) {}

  // Across v0-v1, v1-v2, v2-v0 of face c: the faces holding v1->v0, v2->v1, v0->v2.
  void Neighbours(int c, int n[3]) {
    if (!index_.Built() && ++asked_ > kIndexAfter) index_.Build(o_);
    const CFace& f = o_.Faces[c];
    n[0] = Find(c, f.v1, f.v0);
    n[1] = Find(c, f.v2, f.v1);
    n[2] = Find(c, f.v0, f.v2);
  }

 private:
  static const int kIndexAfter = 96;

  static bool Holds(const CFace& f, int from, int to) {
    return (f.v0 == from && f.v1 == to) || (f.v1 == from && f.v2 == to) || (f.v2 == from && f.v0 == to);
  }

  int Find(int c, int from, int to) const {
    if (index_.Built()) return index_.Find(c, from, to);
    for (int i = 0; i < o_.nFaces; ++i)
      if (i != c && Holds(o_.Faces[i], from, to)) return i;
    return -1;
  }

  const CObject3D& o_;
  int asked_ = 0;
  DirectedEdgeIndex index_;
};

struct Vec3d {
  double x, y, z;
};

Vec3d D(const CVector& v) { return {v.x, v.y, v.z}; }
Vec3d Sub(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d Cross(const Vec3d& a, const Vec3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Predicts texture coordinates over the plane of a face from its three corners.
// A point p is written a c0 + b c1 + c c2 (the rows of the corner matrix
// inverted) and given (a M0 + b M1 + c M2) / (a + b + c); by Cramer's rule the
// weights are p.(c1 x c2), p.(c2 x c0), p.(c0 x c1), whose sum is p.N with N
// the face's (unnormalised) normal. When the face's plane passes through the
// origin (or nearly, seen from p) that sum vanishes and the corner matrix has
// no inverse: the weights are then the barycentric coordinates of p projected
// on the plane, which are the same for every point of the plane.
class MapPredictor {
 public:
  MapPredictor(const CObject3D& o, const CFace& f) {
    const CVertex& v0 = o.Vertices[f.v0];
    const CVertex& v1 = o.Vertices[f.v1];
    const CVertex& v2 = o.Vertices[f.v2];
    c0_ = D(v0.Stok);
    c1_ = D(v1.Stok);
    c2_ = D(v2.Stok);
    m_[0] = v0.Map;
    m_[1] = v1.Map;
    m_[2] = v2.Map;
    k_[0] = Cross(c1_, c2_);
    k_[1] = Cross(c2_, c0_);
    k_[2] = Cross(c0_, c1_);
    e1_ = Sub(c1_, c0_);
    e2_ = Sub(c2_, c0_);
    n_ = Cross(e1_, e2_);
    nn_ = Dot(n_, n_);
  }

  // Whether the predicted coordinates of the vertex lie within SMALLF3 of its own.
  bool Continues(const CVertex& v) const {
    const Vec3d p = D(v.Stok);
    double w[3] = {Dot(p, k_[0]), Dot(p, k_[1]), Dot(p, k_[2])};
    double sum = w[0] + w[1] + w[2];
    if (!(fabs(sum) > 1e-4 * sqrt(Dot(p, p) * nn_))) {
      if (!(nn_ > 0.0)) return false;
      const Vec3d q = Sub(p, c0_);
      w[1] = Dot(Cross(q, e2_), n_) / nn_;
      w[2] = Dot(Cross(e1_, q), n_) / nn_;
      w[0] = 1.0 - w[1] - w[2];
      sum = 1.0;
    }
    const double u = (w[0] * m_[0].x + w[1] * m_[1].x + w[2] * m_[2].x) / sum;
    const double t = (w[0] * m_[0].y + w[1] * m_[1].y + w[2] * m_[2].y) / sum;
    const double du = u - v.Map.x, dv = t - v.Map.y;
    return sqrt(du * du + dv * dv) < (double)SMALLF3;
  }

 private:
  Vec3d c0_, c1_, c2_, e1_, e2_, n_;
  Vec3d k_[3];
  double nn_;
  CVector2 m_[3];
};

// The corner of face g opposite the edge by which g's own neighbour search
// reaches face f, or -1 when none of g's neighbours is f.
int FarCorner(const CObject3D& o, ReverseEdges& edges, int g, int f) {
  int n[3];
  edges.Neighbours(g, n);
  const CFace& face = o.Faces[g];
  if (n[0] == f) return face.v2;
  if (n[1] == f) return face.v0;
  if (n[2] == f) return face.v1;
  return -1;
}

// The region fill. Each face enters when untagged and aligned with the
// reference (or nearly without normal); from it the fill continues into each
// neighbour whose far corner keeps the mapping continuous. A region of n faces
// would nest n calls deep as a recursion, so the pending faces wait on a heap
// stack instead: a face's neighbours are pushed last first, so that the first
// one and everything reached from it are done before the second is entered,
// which is the order of the recursion.
void FillRegion(CObject3D& o, int start, int ref, int region, ReverseEdges& edges) {
  const CVector refNorm = o.Faces[ref].Norm;
  std::vector<int> stack(1, start);
  while (!stack.empty()) {
    const int fi = stack.back();
    stack.pop_back();
    CFace& f = o.Faces[fi];
    if (f.tag != 0) continue;
    if (!(f.Norm.dot(refNorm) > 1.0f - SMALLF) && !(f.Norm.Norme() < 0.1f)) continue;
    f.tag = region;
    int n[3];
    edges.Neighbours(fi, n);
    if (n[0] < 0 && n[1] < 0 && n[2] < 0) continue;
    if (!FaceCornersValid(o, f)) continue;
    const MapPredictor predict(o, f);
    int next[3];
    int count = 0;
    for (int e = 0; e < 3; ++e) {
      if (n[e] < 0) continue;
      const int corner = FarCorner(o, edges, n[e], fi);
      if (corner < 0 || corner >= o.nVertices) continue;
      if (predict.Continues(o.Vertices[corner])) next[count++] = n[e];
    }
    while (count > 0) stack.push_back(next[--count]);
  }
}

// Coo, Rot and the property fields that Duplicate2 carries over.
void CopyPlacementAndProperties(CObject3D& to, const CObject3D& from) {
  CopyObjectValues(&to, &from);
  to.Impostor = from.Impostor;
}

// An array of n records that takes, for each face in order, copies of the
// records of its three corners.
template <class T>
T* PerCorner(const T* src, const CObject3D& o, int n) {
  T* dst = n > 0 ? new T[n]() : nullptr;
  for (int i = 0; i < o.nFaces; ++i)
    for (int k = 0; k < 3; ++k) dst[3 * i + k] = src[Corner(o.Faces[i], k)];
  return dst;
}

}  // namespace

void CObject3D::CalculateFaceCenter() { FaceCentres(*this, &CVertex::Stok); }

void CObject3D::CalculateFaceCenterCalc() { FaceCentres(*this, &CVertex::Calc); }

void CObject3D::CalculateSphereFaceOnCoef1() {
  if (!HasArrays(*this)) return;
  Calculate();
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    if (!FaceCornersValid(*this, f)) continue;
    const CVertex& a = Vertices[f.v0];
    const CVertex& b = Vertices[f.v1];
    const CVertex& c = Vertices[f.v2];
    const CVector m = (a.Stok + b.Stok + c.Stok) * kThird;
    float far = (a.Stok - m).Norme2();
    far = std::max(far, (b.Stok - m).Norme2());
    far = std::max(far, (c.Stok - m).Norme2());
    f.coef = RootOf(far);
    const CVector centre = (a.Calc + b.Calc + c.Calc) * kThird;
    const CVector extent{Extent1(a.Calc.x, b.Calc.x, c.Calc.x, centre.x),
                         Extent1(a.Calc.y, b.Calc.y, c.Calc.y, centre.y),
                         Extent1(a.Calc.z, b.Calc.z, c.Calc.z, centre.z)};
    StoreCentreAndExtent(f, centre, extent);
  }

  if (EdgesD) {
    EdgesD->Free();
    delete EdgesD;
  }
  EdgesD = new EdgeListD;
  EdgesD->Init(nFaces > INT_MAX / 3 ? INT_MAX : 3 * nFaces);

  // Each undirected edge is listed once, in the direction of the first face
  // that adds it; a face owns the edges listed in its own direction. The sets
  // answer the searches of the list (an edge the list refused stays unlisted).
  const std::vector<int> w = WeldMap(*this);
  std::unordered_set<uint64_t> undirected, listed;
  undirected.reserve((size_t)(nFaces > 0 ? nFaces : 0) * 2);
  listed.reserve((size_t)(nFaces > 0 ? nFaces : 0) * 2);
  for (int i = 0; i < nFaces; ++i) {
    const CFace& f = Faces[i];
    if (!FaceCornersValid(*this, f)) continue;
    for (int e = 0; e < 3; ++e) {
      const int p = w[Corner(f, e)], q = w[Corner(f, (e + 1) % 3)];
      if (undirected.count(UndirectedKey(p, q))) continue;
      const int before = EdgesD->nOpen;
      EdgesD->AddEdge0(p, q, 0);
      if (EdgesD->nOpen == before) continue;
      undirected.insert(UndirectedKey(p, q));
      listed.insert(DirectedKey(p, q));
    }
  }
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    if (!FaceCornersValid(*this, f)) {
      f.f01 = f.f12 = f.f20 = 0;
      continue;
    }
    const int p = w[f.v0], q = w[f.v1], r = w[f.v2];
    f.f01 = listed.count(DirectedKey(p, q)) ? 1 : 0;
    f.f12 = listed.count(DirectedKey(q, r)) ? 1 : 0;
    f.f20 = listed.count(DirectedKey(r, p)) ? 1 : 0;
  }
}

// Null for an object without vertices (there is no box to divide).
CSpherePartition* CObject3D::CreateSpherePartition(int divisions) {
  if (!HasArrays(*this) || nVertices <= 0) return nullptr;
  float lo[3] = {10000000.0f, 10000000.0f, 10000000.0f};
  float hi[3] = {-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < nVertices; ++i) {
    const CVector& p = Vertices[i].Stok;
    const float c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      if (c[a] < lo[a]) lo[a] = c[a];
      if (c[a] > hi[a]) hi[a] = c[a];
    }
  }
  float size[3];
  for (int a = 0; a < 3; ++a) {
    // An axis where no coordinate is a number has no extent.
    if (hi[a] < lo[a]) lo[a] = hi[a] = 0.0f;
    size[a] = hi[a] - lo[a];
  }
  const float S = std::max(size[0], std::max(size[1], size[2]));
  int n[3];
  for (int a = 0; a < 3; ++a) n[a] = CellCount(size[a], S, divisions);

  // The spheres' radius: twice the cell size along the axis with most cells.
  int most = n[0] >= n[1] ? 0 : 1;
  if (n[2] > n[0] && n[2] > n[1]) most = 2;
  const float radius = 2.0f * size[most] / (float)n[most];

  CSpherePartition* part = new CSpherePartition();
  part->nx = n[0];
  part->ny = n[1];
  part->nz = n[2];
  for (int z = 0; z < n[2]; ++z)
    for (int y = 0; y < n[1]; ++y)
      for (int x = 0; x < n[0]; ++x) {
        CSpherePartitionCell& cell = part->Cells[x + 4 * y + 16 * z];
        cell.Center.Init(lo[0] + ((float)x + 0.5f) * size[0] / (float)n[0],
                         lo[1] + ((float)y + 0.5f) * size[1] / (float)n[1],
                         lo[2] + ((float)z + 0.5f) * size[2] / (float)n[2]);
        cell.Radius = radius;
        cell.Used = 1;
      }

  for (int i = 0; i < nVertices; ++i) {
    const CVector& p = Vertices[i].Stok;
    const int x = CellIndex(p.x - lo[0], n[0], size[0]);
    const int y = CellIndex(p.y - lo[1], n[1], size[1]);
    const int z = CellIndex(p.z - lo[2], n[2], size[2]);
    Vertices[i].flags = (short)(x | (y << 2) | (z << 4));
  }
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    if (!FaceCornersValid(*this, f)) {
      f.Cell = 0;
      continue;
    }
    const int c0 = Vertices[f.v0].flags, c1 = Vertices[f.v1].flags, c2 = Vertices[f.v2].flags;
    int code = c0;
    if (c2 == c0 || c2 == c1)
      code = c2;
    else if (c0 == c1)
      code = c1;
    f.Cell = (unsigned char)code;
  }
  return part;
}

void CObject3D::TagCoplanarFacesMC(int face, int ref, int region) {
  if (!Faces || face < 0 || face >= nFaces || ref < 0 || ref >= nFaces) return;
  // A region numbered 0 would leave its faces free to enter again without end.
  if (region == 0) return;
  ReverseEdges edges(*this);
  FillRegion(*this, face, ref, region, edges);
}

// Result indices are kept in an int table, so the result may have any number
// of vertices. Null when a face names a vertex outside the array.
CObject3D* CObject3D::ReMeshByMapping() {
  if (!HasArrays(*this) || !AllFaceCornersValid(*this)) return nullptr;
  const int nf = nFaces > 0 ? nFaces : 0;
  for (int i = 0; i < nf; ++i) Faces[i].tag = 0;
  ReverseEdges edges(*this);
  int regions = 0;
  for (int i = 0; i < nf; ++i) {
    if (Faces[i].tag != 0) continue;
    ++regions;
    FillRegion(*this, i, i, regions, edges);
    Faces[i].tag = regions;
  }

  // Faces by region, in source order within each region.
  std::vector<int> first(regions + 2, 0);
  for (int i = 0; i < nf; ++i) ++first[Faces[i].tag + 1];
  for (int t = 1; t <= regions + 1; ++t) first[t] += first[t - 1];
  std::vector<int> byRegion(nf);
  {
    std::vector<int> fill(first.begin(), first.end());
    for (int i = 0; i < nf; ++i) byRegion[fill[Faces[i].tag]++] = i;
  }

  // The vertices of each region, in source order; a vertex shared by regions
  // is counted (and later copied) once per region.
  const int nv = nVertices > 0 ? nVertices : 0;
  std::vector<int> stamp(nv, 0);
  std::vector<int> vertices;
  std::vector<size_t> vfirst(regions + 2, 0);
  for (int t = 1; t <= regions; ++t) {
    const size_t from = vertices.size();
    for (int k = first[t]; k < first[t + 1]; ++k) {
      const CFace& f = Faces[byRegion[k]];
      for (int c = 0; c < 3; ++c) {
        const int v = Corner(f, c);
        if (stamp[v] == t) continue;
        stamp[v] = t;
        vertices.push_back(v);
      }
    }
    std::sort(vertices.data() + from, vertices.data() + vertices.size());
    vfirst[t + 1] = vertices.size();
  }
  if (vertices.size() > (size_t)INT_MAX) return nullptr;

  CObject3D* r = new CObject3D;
  r->Init((int)vertices.size(), nf);
  std::vector<int> remap(nv, -1);
  int out = 0, outFace = 0;
  for (int t = 1; t <= regions; ++t) {
    for (size_t k = vfirst[t]; k < vfirst[t + 1]; ++k) {
      remap[vertices[k]] = out;
      r->Vertices[out++] = Vertices[vertices[k]];
    }
    for (int k = first[t]; k < first[t + 1]; ++k) {
      CFace& f = r->Faces[outFace++];
      f = Faces[byRegion[k]];
      f.v0 = remap[f.v0];
      f.v1 = remap[f.v1];
      f.v2 = remap[f.v2];
    }
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  CopyPlacementAndProperties(*r, *this);
  return r;
}

// Sorted on (group, index) pairs, which orders as the 32-bit keys group x 65536
// + index do within their range and keeps going past 65,536 vertices and 128
// texture groups. Null when a face names a vertex outside the array.
CObject3D* CObject3D::ReArr() {
  if (!HasArrays(*this) || !AllFaceCornersValid(*this)) return nullptr;
  const int nv = nVertices > 0 ? nVertices : 0;
  const int nf = nFaces > 0 ? nFaces : 0;
  std::vector<int> group(65536, -1);  // by nT + 32768
  int groups = 0;
  for (int i = 0; i < nf; ++i) {
    CFace& f = Faces[i];
    int& g = group[(int)f.nT + 32768];
    if (g < 0) g = groups++;
    Vertices[f.v0].tag = g;
    Vertices[f.v1].tag = g;
    Vertices[f.v2].tag = g;
  }
  std::vector<uint64_t> keys(nv);
  for (int i = 0; i < nv; ++i) keys[i] = DirectedKey(Vertices[i].tag, i);
  std::sort(keys.begin(), keys.end());

  CObject3D* r = new CObject3D;
  r->Init(nv, nf);
  std::vector<int> remap(nv);
  for (int k = 0; k < nv; ++k) {
    const int src = (int)(uint32_t)keys[k];
    remap[src] = k;
    r->Vertices[k] = Vertices[src];
  }
  for (int i = 0; i < nf; ++i) {
    CFace& f = r->Faces[i];
    f = Faces[i];
    f.v0 = remap[f.v0];
    f.v1 = remap[f.v1];
    f.v2 = remap[f.v2];
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  return r;
}

// Key frames and the cloth arrays are expanded the same way; the edge table and
// the shared-position table, which name the old vertices, are released. The
// object is left as it was when a face names a vertex outside the array or the
// new vertex count would not fit an int.
void CObject3D::Extend() {
  if (!HasArrays(*this) || !AllFaceCornersValid(*this)) return;
  if (nFaces > INT_MAX / 3) return;
  const int nv = nFaces > 0 ? 3 * nFaces : 0;
  CVertex* vertices = PerCorner(Vertices, *this, nv);
  for (int k = 0; k < nKeys && k < MAX_KEYS; ++k) {
    if (!Keys[k]) continue;
    CShortVertex* key = PerCorner(Keys[k], *this, nv);
    delete[] Keys[k];
    Keys[k] = key;
  }
  CVector** const cloth[2] = {&Cloth1, &Cloth2};
  for (CVector** c : cloth) {
    if (!*c) continue;
    CVector* expanded = PerCorner(*c, *this, nv);
    delete[] *c;
    *c = expanded;
  }
  if (MCV) FreeMCV();
  MCV = nullptr;
  if (EdgesD) {
    EdgesD->Free();
    delete EdgesD;
    EdgesD = nullptr;
  }
  for (int i = 0; i < nFaces; ++i) Faces[i].Init(3 * i, 3 * i + 1, 3 * i + 2);
  delete[] Vertices;
  Vertices = vertices;
  nVertices = nv;
  SetFaces();
  CalculateNormals(-1);
}

int search_value_in_tab(int* table, int count, int value) {
  if (!table) return -1;
  for (int i = 0; i < count; ++i)
    if (table[i] == value) return i;
  return -1;
}
