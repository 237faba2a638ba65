// Welding by rules: the windowed welds over the longest-axis ordering, the
// quadratic welds of small meshes, a spatial hash of vertices, and the
// collinear-edge and contact tests.
#include <float.h>   // Required for: FLT_MIN
#include <math.h>    // Required for: sqrt(), sqrtf(), floor()
#include <stdint.h>  // Required for: uint32_t
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memcpy(), memset()

#include <vector>

#include "mesh/object3d.h"

namespace {

inline float Dist2(const CVector& a, const CVector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

inline float MapDist2(const CVector2& a, const CVector2& b) {
  const float u = a.x - b.x, v = a.y - b.y;
  return u * u + v * v;
}

inline bool FaceValid(const CFace& f, int nv) {
  return (unsigned)f.v0 < (unsigned)nv && (unsigned)f.v1 < (unsigned)nv && (unsigned)f.v2 < (unsigned)nv;
}

inline int KeyCount(const CObject3D* o) { return o->nKeys < 0 ? 0 : o->nKeys > MAX_KEYS ? MAX_KEYS : o->nKeys; }

// The object-level values a weld carries into its result: what Duplicate2 copies
// except Status2, which keeps its value from construction.
void CopyProperties(CObject3D* r, const CObject3D* s) {
  r->Coo = s->Coo;
  r->Rot = s->Rot;
  memcpy(r->Params, s->Params, sizeof r->Params);
  r->nPlanes = s->nPlanes;
  memcpy(r->Properties, s->Properties, 16 * sizeof(int));
  r->NurbsLevel = s->NurbsLevel;
  r->Status = s->Status;
  r->Status3 = s->Status3;
  r->Status4 = s->Status4;
  r->Env = s->Env;
  r->Layer = s->Layer;
  r->Impostor = s->Impostor;
}

// The result takes over the source's key names.
void MoveKeyNames(CObject3D* r, CObject3D* s) {
  if (r->AnimString == s->AnimString) return;
  free(r->AnimString);
  r->AnimString = s->AnimString;
  s->AnimString = nullptr;
}

// Key frames for the kept vertices only, in result order: key k of result vertex
// j is key k of source vertex reps[j]. A missing source key gives zero records.
void CarryKeys(CObject3D* r, const CObject3D* s, const std::vector<int>& reps) {
  const int nk = KeyCount(s), n = (int)reps.size();
  for (int k = 0; k < nk; ++k) {
    CShortVertex* key = n > 0 ? new CShortVertex[n]() : nullptr;
    if (s->Keys[k])
      for (int j = 0; j < n; ++j) key[j] = s->Keys[k][reps[j]];
    r->Keys[k] = key;
  }
  r->nKeys = nk;
}

// ---------------------------------------------------------------------------
// The windowed search. Vertex i (a candidate) goes to the first earlier vertex k
// in [i - 2w, i - 1] that passes the variant's test; target[i] is the
// representative it merges into, -1 while it has none. Every test fails beyond
// the squared distance bound2, so the earlier vertices are kept in a hash of
// grid cells at least twice that distance wide: only the cells the ball about
// i reaches are searched, and the first passing k of each (its entries are in
// ascending order) competes for the smallest. The result is the one of the
// plain scan, which remains for bounds too large for a grid.

struct Cell {
  int x, y, z;
  int head, tail;  // the cell's vertices in ascending order, through next
};

class CellHash {
 public:
  explicit CellHash(int n) {
    size_t size = 16;
    while (size < 2 * (size_t)n) size <<= 1;
    mask_ = size - 1;
    cells_.assign(size, Cell{0, 0, 0, -2, -2});
  }

  // The cell, or null when it was never filled.
  Cell* Find(int x, int y, int z) {
    for (size_t h = Hash(x, y, z);; h = (h + 1) & mask_) {
      Cell& c = cells_[h];
      if (c.head == -2) return nullptr;
      if (c.x == x && c.y == y && c.z == z) return &c;
    }
  }

  Cell* Make(int x, int y, int z) {
    for (size_t h = Hash(x, y, z);; h = (h + 1) & mask_) {
      Cell& c = cells_[h];
      if (c.head == -2) {
        c = Cell{x, y, z, -1, -1};
        return &c;
      }
      if (c.x == x && c.y == y && c.z == z) return &c;
    }
  }

 private:
  size_t Hash(int x, int y, int z) const {
    uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)z * 83492791u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & mask_;
  }

  std::vector<Cell> cells_;
  size_t mask_;
};

template <class Admit, class Test>
void WindowScan(CObject3D* o, long long w, bool repsOnly, Admit admit, Test test, std::vector<int>& target) {
  CVertex* V = o->Vertices;
  for (int i = 0; i < o->nVertices; ++i) {
    if (!admit(i)) continue;
    const long long lo = i - 2 * w;
    for (int k = lo > 0 ? (int)lo : 0; k < i; ++k) {
      if (repsOnly && V[k].tag != 1) continue;
      if (test(i, k)) {
        V[i].tag = 0;
        target[i] = target[k] < 0 ? k : target[k];
        break;
      }
    }
  }
}

template <class Admit, class Test>
void WindowSearch(CObject3D* o, int window, double bound2, bool repsOnly, Admit admit, Test test,
                  std::vector<int>& target) {
  const int nv = o->nVertices;
  CVertex* V = o->Vertices;
  target.assign(nv, -1);
  const long long w = window < 0 ? 0 : window;
  if (!(bound2 > 0)) {
    // Nothing can pass; candidates are still visited for their marks.
    for (int i = 0; i < nv; ++i) admit(i);
    return;
  }
  // Cells 4 reach wide; a ball of radius reach (with a margin for rounding)
  // about a point meets at most two cells per axis.
  const double reach = sqrt(bound2) * 1.01 + 1e-30;
  const double inv = 1.0 / (4.0 * reach), edge = 0.25;
  std::vector<int> cx(nv), cy(nv), cz(nv);
  std::vector<unsigned char> placed(nv);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    const double q[3] = {p.x * inv, p.y * inv, p.z * inv};
    // A vertex off the finite range passes no test and stays out of the grid.
    if (!(q[0] - q[0] == 0 && q[1] - q[1] == 0 && q[2] - q[2] == 0)) continue;
    for (double v : q)
      if (v < -1e9 || v > 1e9) return WindowScan(o, w, repsOnly, admit, test, target);
    cx[i] = (int)floor(q[0]), cy[i] = (int)floor(q[1]), cz[i] = (int)floor(q[2]);
    placed[i] = 1;
  }

  CellHash grid(nv);
  std::vector<int> next(nv, -1);
  for (int i = 0; i < nv; ++i) {
    if (admit(i) && placed[i]) {
      const long long lo = i - 2 * w;
      const CVector& p = V[i].Stok;
      // The neighbour cell on an axis is searched when the point lies within
      // reach of that side.
      int range[3][2];
      const int c[3] = {cx[i], cy[i], cz[i]};
      const double q[3] = {p.x * inv, p.y * inv, p.z * inv};
      for (int a = 0; a < 3; ++a) {
        const double f = q[a] - c[a];
        range[a][0] = f < edge ? c[a] - 1 : c[a];
        range[a][1] = f > 1.0 - edge ? c[a] + 1 : c[a];
      }
      int best = -1;
      for (int x = range[0][0]; x <= range[0][1]; ++x)
        for (int y = range[1][0]; y <= range[1][1]; ++y)
          for (int z = range[2][0]; z <= range[2][1]; ++z) {
            Cell* cell = grid.Find(x, y, z);
            if (!cell) continue;
            while (cell->head >= 0 && cell->head < lo) cell->head = next[cell->head];
            for (int k = cell->head; k >= 0 && (best < 0 || k < best); k = next[k]) {
              if (repsOnly && V[k].tag != 1) continue;
              if (test(i, k)) {
                best = k;
                break;
              }
            }
          }
      if (best >= 0) {
        V[i].tag = 0;
        target[i] = target[best] < 0 ? best : target[best];
      }
    }
    if (placed[i]) {
      Cell* cell = grid.Make(cx[i], cy[i], cz[i]);
      if (cell->head < 0) cell->head = i;
      else next[cell->tail] = i;
      cell->tail = i;
    }
  }
}

// Steps after the search: the kept vertices (no target) in source order, each
// source vertex's tag2 set to its result index; faces re-indexed onto them.
// Vertex records are copied whole (wholeVertex) or by the listed fields; face
// records are copied whole, with their neighbour fields cleared. Faces whose
// corners leave the vertex array are dropped.
CObject3D* BuildWelded(CObject3D* s, const std::vector<int>& target, bool wholeVertex, bool keepDegenerate,
                       bool clearMapping, std::vector<int>& reps) {
  const int nv = s->nVertices;
  CVertex* V = s->Vertices;
  reps.clear();
  for (int i = 0; i < nv; ++i)
    if (target[i] < 0) {
      V[i].tag2 = (int)reps.size();
      reps.push_back(i);
    }
  int kept = 0;
  std::vector<int> at(nv);
  for (int i = 0; i < nv; ++i) at[i] = V[target[i] < 0 ? i : target[i]].tag2;
  for (int i = 0; i < s->nFaces; ++i) {
    const CFace& f = s->Faces[i];
    if (!FaceValid(f, nv)) continue;
    const int a = at[f.v0], b = at[f.v1], c = at[f.v2];
    if (keepDegenerate || (a != b && b != c && a != c)) ++kept;
  }

  CObject3D* r = new CObject3D;
  r->Init((int)reps.size(), kept);
  for (int j = 0; j < r->nVertices; ++j) {
    const CVertex& from = V[reps[j]];
    CVertex& to = r->Vertices[j];
    if (wholeVertex) {
      memcpy(static_cast<void*>(&to), &from, sizeof(CVertex));
      continue;
    }
    to.Stok = from.Stok;
    to.Norm = from.Norm;
    to.Map = from.Map;
    to.Diffuse = from.Diffuse;
    to.Map2 = from.Map2;
    to.tag = from.tag;
    to.tag2 = from.tag2;
    to.flags = from.flags;
  }
  int n = 0;
  for (int i = 0; i < s->nFaces; ++i) {
    const CFace& f = s->Faces[i];
    if (!FaceValid(f, nv)) continue;
    const int a = at[f.v0], b = at[f.v1], c = at[f.v2];
    if (!keepDegenerate && (a == b || b == c || a == c)) continue;
    CFace& t = r->Faces[n++];
    memcpy(static_cast<void*>(&t), &f, sizeof(CFace));
    t.Init(a, b, c);
    t.f01 = t.f12 = t.f20 = -1;
    if (clearMapping) t.mp0.Init(0, 0), t.mp1.Init(0, 0), t.mp2.Init(0, 0);
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  return r;
}

// Key frames of ConvertLinearSimple and ConvertLinearSimple_m: each key's normals
// from its own positions, then the positions of key 0 and their normals.
void KeysWithNormals(CObject3D* r, CObject3D* s, const std::vector<int>& reps) {
  if (KeyCount(s) < 1) return;
  CarryKeys(r, s, reps);
  const int nk = r->nKeys;
  r->nKeys = 0;  // the passes below run on the base positions only
  for (int k = 0; k < nk; ++k) {
    CShortVertex* key = r->Keys[k];
    if (!key) continue;
    for (int j = 0; j < r->nVertices; ++j) r->Vertices[j].Stok = key[j].Stok;
    r->CalculateNormals(-1);
    for (int j = 0; j < r->nVertices; ++j) key[j].Norm = r->Vertices[j].Norm;
  }
  if (r->Keys[0])
    for (int j = 0; j < r->nVertices; ++j) r->Vertices[j].Stok = r->Keys[0][j].Stok;
  r->CalculateNormals(-1);
  r->nKeys = nk;
  MoveKeyNames(r, s);
}

// Every vertex a representative (tag 1).
void TagAll(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 1;
}

// ConvertLinearSimple and ConvertLinearSimple_m after their search.
CObject3D* FinishSimple(CObject3D* s, const std::vector<int>& target) {
  std::vector<int> reps;
  CObject3D* r = BuildWelded(s, target, true, false, true, reps);
  KeysWithNormals(r, s, reps);
  CopyProperties(r, s);
  naming(r->Name, s->Name);
  return r;
}

// Step 3 of the quadratic welds: j goes to the first earlier representative k
// whose distance is below c and whose squared Map distance is below d.
void QuadraticSearch(CObject3D* o, float c, float d, std::vector<int>& target) {
  CVertex* V = o->Vertices;
  const int nv = o->nVertices;
  TagAll(o);
  target.assign(nv, -1);
  for (int j = 1; j < nv; ++j) {
    for (int k = 0; k < j; ++k) {
      if (V[k].tag != 1) continue;
      if (sqrtf(Dist2(V[j].Stok, V[k].Stok)) < c && MapDist2(V[j].Map, V[k].Map) < d) {
        V[j].tag = 0;
        target[j] = k;
        break;
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Windowed welds

CObject3D* CObject3D::ConvertLinearNTLV(float c) {
  const int w = ReorderY();
  CVertex* V = Vertices;
  // Light-map group key: per face, shift its corners' keys by 10 bits, then add nL.
  for (int i = 0; i < nVertices; ++i) V[i].tag2 = 0;
  for (int i = 0; i < nFaces; ++i) {
    const CFace& f = Faces[i];
    if (!FaceValid(f, nVertices)) continue;
    const int corner[3] = {f.v0, f.v1, f.v2};
    for (int v : corner) V[v].tag2 = (int)((uint32_t)V[v].tag2 << 10);
    for (int v : corner) V[v].tag2 = (int)((uint32_t)V[v].tag2 + (uint32_t)f.nL);
  }
  const float t = c * SMALLF, t2 = t * t, m2 = SMALLF2;
  std::vector<int> target;
  WindowSearch(
      this, w, t2, true,
      [V](int i) {
        V[i].tag = 1;
        return true;
      },
      [V, t2, m2](int i, int k) {
        return V[i].tag2 == V[k].tag2 && Dist2(V[i].Stok, V[k].Stok) < t2 && MapDist2(V[i].Map, V[k].Map) < m2 &&
               MapDist2(V[i].Map2, V[k].Map2) < m2;
      },
      target);
  std::vector<int> reps;
  CObject3D* r = BuildWelded(this, target, true, false, true, reps);
  CopyProperties(r, this);
  return r;
}

CObject3D* CObject3D::ConvertLinearFullNorm(float c, float d) {
  const int w = ReorderY();
  if (nFaces <= 0) return nullptr;
  CVertex* V = Vertices;
  bool tagged = false;
  for (int i = 0; i < nFaces && !tagged; ++i) tagged = Faces[i].tag != 0;
  for (int i = 0; i < nVertices; ++i) V[i].tag = tagged ? 0 : 1;
  if (tagged)
    for (int i = 0; i < nFaces; ++i) {
      const CFace& f = Faces[i];
      if (f.tag == 0 || !FaceValid(f, nVertices)) continue;
      V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = 1;
    }
  const float c2 = c * c, d2 = d < 0 ? 1000000.0f : d * d;
  std::vector<int> target;
  WindowSearch(
      this, w, c2, false, [V](int i) { return V[i].tag == 1; },
      [V, c2, d2](int i, int k) {
        return Dist2(V[i].Stok, V[k].Stok) < c2 && V[i].Norm.dot(V[k].Norm) > 0.7f && MapDist2(V[i].Map, V[k].Map) < d2;
      },
      target);
  std::vector<int> reps;
  CObject3D* r = BuildWelded(this, target, false, true, false, reps);
  CarryKeys(r, this, reps);
  CopyProperties(r, this);
  naming(r->Name, Name);
  MoveKeyNames(r, this);
  return r;
}

CObject3D* CObject3D::ConvertLinearMap2(float c) {
  const int w = ReorderY();
  CVertex* V = Vertices;
  for (int i = 0; i < nVertices; ++i) V[i].flags = 0;
  for (int i = 0; i < nFaces; ++i) {
    const CFace& f = Faces[i];
    if (!FaceValid(f, nVertices)) continue;
    V[f.v0].flags = V[f.v1].flags = V[f.v2].flags = (short)f.tag;
  }
  TagAll(this);
  const float t = c * SMALLF, m2 = SMALLF2;
  std::vector<int> target;
  WindowSearch(
      this, w, t, false, [](int) { return true; },
      [V, t, m2](int i, int k) {
        return V[i].flags == V[k].flags && Dist2(V[i].Stok, V[k].Stok) < t && MapDist2(V[i].Map, V[k].Map) < m2 &&
               MapDist2(V[i].Map2, V[k].Map2) < m2;
      },
      target);
  std::vector<int> reps;
  CObject3D* r = BuildWelded(this, target, true, false, false, reps);
  CopyProperties(r, this);
  naming(r->Name, Name);
  return r;
}

CObject3D* CObject3D::ConvertLinearSimple(float c) {
  const int w = ReorderY();
  CVertex* V = Vertices;
  TagAll(this);
  const float t = c * SMALLF;
  std::vector<int> target;
  WindowSearch(
      this, w, t > 0 ? (double)t * t : 0.0, true, [](int) { return true; },
      [V, t](int i, int k) { return sqrtf(Dist2(V[i].Stok, V[k].Stok)) < t; }, target);
  return FinishSimple(this, target);
}

CObject3D* CObject3D::ConvertLinearSimple_m(float c, float d) {
  const int w = ReorderY();
  CVertex* V = Vertices;
  TagAll(this);
  const float c2 = c * c, d2 = d * d;
  std::vector<int> target;
  WindowSearch(
      this, w, c2, true, [](int) { return true; },
      [V, c2, d2](int i, int k) { return Dist2(V[i].Stok, V[k].Stok) < c2 && MapDist2(V[i].Map, V[k].Map) < d2; },
      target);
  return FinishSimple(this, target);
}

// ---------------------------------------------------------------------------
// Quadratic welds

CObject3D* _ConvertLinear(CObject3D* obj, float c, float d) {
  if (!obj) return nullptr;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag2 = 0;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Map2.Init(0, 0);
  CObject3D* r;
  if (KeyCount(obj) > 0) {
    r = obj->ConvertLinearSimple_m(c, d);
    r->SetFaces();
    r->CalculateNormals(-1);
  } else {
    std::vector<int> target;
    QuadraticSearch(obj, c, d, target);
    std::vector<int> reps;
    r = BuildWelded(obj, target, false, false, true, reps);
    for (int i = 0; i < r->nVertices; ++i) {
      // Only the position, normal, mapping and colour fields come over.
      CVertex& v = r->Vertices[i];
      v.tag = v.tag2 = 0;
      v.flags = 0;
    }
    for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag2 = 0;
  }
  CopyProperties(r, obj);
  naming(r->Name, obj->Name);
  MoveKeyNames(r, obj);
  return r;
}

CObject3D* _ConvertLinear(CObject3D* obj) { return _ConvertLinear(obj, SMALLF, 0.001f); }

// The result's arrays are sized from the source.
CObject3D* ConvertConnerie(CObject3D* obj) {
  if (!obj) return nullptr;
  std::vector<int> target;
  QuadraticSearch(obj, 0.0001f, 0.0001f, target);
  std::vector<int> reps;
  CObject3D* r = BuildWelded(obj, target, false, true, true, reps);
  for (int i = 0; i < r->nVertices; ++i) {
    CVertex& v = r->Vertices[i];
    v.tag = v.tag2 = 0;
    v.flags = 0;
  }
  // Only the corners, Norm and nT of the faces come over.
  for (int i = 0; i < r->nFaces; ++i) {
    CFace& f = r->Faces[i];
    CFace t{};
    t.Init(f.v0, f.v1, f.v2);
    t.Norm = f.Norm;
    t.nT = f.nT;
    t.f01 = t.f12 = t.f20 = -1;
    f = t;
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  CopyProperties(r, obj);
  return r;
}

// ---------------------------------------------------------------------------
// Spatial hash, collinear edges, contact

void CObject3D::SetTagTopo() {
  if (nVertices <= 0) return;
  float R = 0;
  for (int i = 0; i < nVertices; ++i) {
    const float l = Vertices[i].Stok.Norme2();
    if (l > R) R = l;
  }
  // All vertices at the origin (or no finite extent): every key is the middle cell.
  const float root = sqrtf(R);
  const float s = root > 0 && root - root == 0 ? 256.0f / root : 0.0f;
  auto cell = [s](float v) {
    const float f = v * s + 256.0f;
    // Finite coordinates fall in 0..512; the clamp keeps anything else there.
    return f >= 0 && f <= 512.0f ? (int)f : f > 512.0f ? 512 : 0;
  };
  for (int i = 0; i < nVertices; ++i) {
    const CVector& p = Vertices[i].Stok;
    Vertices[i].tag2 = (cell(p.z) * 512 + cell(p.y)) * 512 + cell(p.x);
  }
}

int CObject3D::EdgeConfondue(CVector a, CVector b, CVector c, CVector d) {
  CVector u = b - a, v = d - c;
  u.Normalise();
  v.Normalise();
  if (!(f_abs(u.dot(v)) > 0.9f)) return 0;
  const float D = u.dot(c);
  const float s = (u.dot(a) - D) / (u.dot(d) - D);
  const CVector P = c + s * (d - c);
  return (a - P).Norme() < 0.1f ? 1 : 0;
}

int CObject3D::Linked(CObject3D* other) {
  if (!other || nVertices <= 0 || other->nVertices <= 0 || !Vertices || !other->Vertices) return 0;
  auto apart = [](float p, float lo, float hi) { return p <= lo - 0.1f || p >= hi + 0.1f; };
  const float* A = Bounds;
  const float* B = other->Bounds;
  bool far = true;
  for (int a = 0; a < 3 && far; ++a)
    far = apart(B[2 * a], A[2 * a], A[2 * a + 1]) && apart(A[2 * a], B[2 * a], B[2 * a + 1]);
  if (far) return 0;
  for (int i = 0; i < nVertices; ++i)
    for (int j = 0; j < other->nVertices; ++j)
      if (sqrtf(Dist2(Vertices[i].Calc, other->Vertices[j].Calc)) < 0.1f) return 1;
  return 0;
}
