// Welding by rules: the windowed welds over the longest-axis ordering, the
// quadratic welds of small meshes, a spatial hash of vertices, and the
// collinear-edge and contact tests.
#include <float.h>   // Required for: FLT_MIN
#include <math.h>    // Required for: sqrt(), sqrtf(), floor()
#include <stdint.h>  // Required for: uint32_t
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memcpy(), memset()

#include <algorithm>  // Required for: std::sort(), std::unique()
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/weld/weld_search.h"

using weld_search::WindowSearch;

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

// The object-level values a weld carries into its result: what Duplicate2 copies
// except Status2, which keeps its value from construction.
void CopyProperties(CObject3D* r, const CObject3D* s) {
  const int own = r->Status2;
  CopyObjectValues(r, s);
  r->Status2 = own;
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
// whose distance is below c and whose squared Map distance is below d. The
// windowed search over a window of every earlier vertex gives that k through
// its grid cells, without comparing each pair.
void QuadraticSearch(CObject3D* o, float c, float d, std::vector<int>& target) {
  CVertex* V = o->Vertices;
  TagAll(o);
  WindowSearch(
      o, o->nVertices, (double)c * c, true, [](int) { return true; },
      [V, c, d](int j, int k) { return sqrtf(Dist2(V[j].Stok, V[k].Stok)) < c && MapDist2(V[j].Map, V[k].Map) < d; },
      target);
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

CObject3D* _Optimize(CObject3D* obj) {
  if (!obj) return nullptr;
  CObject3D* current = obj->Duplicate2();
  for (int round = 0; round < 2 && current; ++round) {
    CObject3D* welded = _ConvertLinear(current);
    DeleteObject(current);
    if (!welded) return nullptr;
    for (int i = 0; i < welded->nFaces; ++i) welded->Faces[i].tag2 = welded->Faces[i].tag = 0;
    CObject3D* merged = welded->OptimizeMeshBooleanTag(1, false);
    current = merged ? merged : welded->Duplicate2();
    DeleteObject(welded);
  }
  return current;
}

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

namespace {

// Contact cells: a grid of side 1/8. A pair that the contact rule (the float
// distance below 0.1) accepts lies less than 0.1000001 apart (the float
// rounding of its differences, squares and sums), so its cells differ by at
// most one on each axis.
int64_t ContactCell(float v) {
  if (fabsf(v) < 0x1p58f) return (int64_t)floor((double)v * 8.0);
  // Floats from 2^58 up lie 2^35 apart and meet only when equal: their bits are
  // the cell, beyond every cell of the smaller ones.
  uint32_t bits;
  memcpy(&bits, &v, 4);
  const int64_t far = ((int64_t)1 << 62) + (bits & 0x7FFFFFFF);
  return v > 0 ? far : -far;
}

struct ContactPoint {
  int64_t cell[3];
  CVector p;
};

bool CellBefore(const int64_t* a, const int64_t* b) {
  return a[0] != b[0] ? a[0] < b[0] : a[1] != b[1] ? a[1] < b[1] : a[2] < b[2];
}
bool SameCell(const int64_t* a, const int64_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The object's finite positions, each once, in cell order. A position with an
// infinite or NaN coordinate meets the rule with none.
std::vector<ContactPoint> ContactPoints(const CObject3D* o) {
  std::vector<ContactPoint> points;
  points.reserve((size_t)o->nVertices);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Calc;
    if (!(p.x - p.x == 0 && p.y - p.y == 0 && p.z - p.z == 0)) continue;
    points.push_back({{ContactCell(p.x), ContactCell(p.y), ContactCell(p.z)}, p});
  }
  std::sort(points.begin(), points.end(), [](const ContactPoint& a, const ContactPoint& b) {
    if (!SameCell(a.cell, b.cell)) return CellBefore(a.cell, b.cell);
    return a.p.x != b.p.x ? a.p.x < b.p.x : a.p.y != b.p.y ? a.p.y < b.p.y : a.p.z < b.p.z;
  });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const ContactPoint& a, const ContactPoint& b) {
                             return a.p.x == b.p.x && a.p.y == b.p.y && a.p.z == b.p.z;
                           }),
               points.end());
  return points;
}

// The points of one cell, [begin, end), and their box.
struct ContactRun {
  uint32_t begin, end;
  float lo[3], hi[3];
};

std::vector<ContactRun> ContactRuns(const std::vector<ContactPoint>& points) {
  std::vector<ContactRun> runs;
  for (uint32_t i = 0; i < (uint32_t)points.size(); ++i) {
    const CVector& p = points[i].p;
    if (runs.empty() || !SameCell(points[runs.back().begin].cell, points[i].cell))
      runs.push_back({i, i, {p.x, p.y, p.z}, {p.x, p.y, p.z}});
    ContactRun& r = runs.back();
    r.end = i + 1;
    const float c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      if (c[a] < r.lo[a]) r.lo[a] = c[a];
      if (c[a] > r.hi[a]) r.hi[a] = c[a];
    }
  }
  return runs;
}

// True when p lies 0.100005 or more from the box: no point in it can meet the rule.
bool BeyondBox(const CVector& p, const ContactRun& r) {
  const float c[3] = {p.x, p.y, p.z};
  double d2 = 0;
  for (int a = 0; a < 3; ++a) {
    const double gap = c[a] < r.lo[a] ? (double)r.lo[a] - c[a] : c[a] > r.hi[a] ? (double)c[a] - r.hi[a] : 0.0;
    d2 += gap * gap;
  }
  return d2 >= 0.010001;
}

}  // namespace

// The pairwise rule (some pair closer than 0.1 in float); past 4096 pairs over a
// grid of the smaller side, each point of the other side looking at the 27
// cells around its own.
int CObject3D::Linked(CObject3D* other) {
  if (!other || nVertices <= 0 || other->nVertices <= 0 || !Vertices || !other->Vertices) return 0;
  auto apart = [](float p, float lo, float hi) { return p <= lo - 0.1f || p >= hi + 0.1f; };
  const float* A = Bounds;
  const float* B = other->Bounds;
  bool far = true;
  for (int a = 0; a < 3 && far; ++a)
    far = apart(B[2 * a], A[2 * a], A[2 * a + 1]) && apart(A[2 * a], B[2 * a], B[2 * a + 1]);
  if (far) return 0;
  if ((long long)nVertices * other->nVertices <= 4096) {
    for (int i = 0; i < nVertices; ++i)
      for (int j = 0; j < other->nVertices; ++j)
        if (sqrtf(Dist2(Vertices[i].Calc, other->Vertices[j].Calc)) < 0.1f) return 1;
    return 0;
  }
  const bool swap = other->nVertices < nVertices;
  const std::vector<ContactPoint> grid = ContactPoints(swap ? other : this);
  const std::vector<ContactRun> runs = ContactRuns(grid);
  const std::vector<ContactPoint> probes = ContactPoints(swap ? this : other);
  // The probes come in cell order, and so do the first cells of the nine rows
  // (x and y neighbours) around them: one cursor a row only moves forward.
  size_t cursor[9] = {};
  std::vector<const ContactRun*> near;
  for (size_t i = 0; i < probes.size(); ++i) {
    const int64_t* c = probes[i].cell;
    if (i == 0 || !SameCell(probes[i - 1].cell, c)) {
      near.clear();
      for (int row = 0; row < 9; ++row) {
        const int64_t first[3] = {c[0] + row / 3 - 1, c[1] + row % 3 - 1, c[2] - 1};
        size_t& r = cursor[row];
        while (r < runs.size() && CellBefore(grid[runs[r].begin].cell, first)) ++r;
        for (size_t k = r; k < runs.size(); ++k) {
          const int64_t* cell = grid[runs[k].begin].cell;
          if (cell[0] != first[0] || cell[1] != first[1] || cell[2] > c[2] + 1) break;
          near.push_back(&runs[k]);
        }
      }
    }
    const CVector& p = probes[i].p;
    for (const ContactRun* r : near) {
      if (BeyondBox(p, *r)) continue;
      for (uint32_t j = r->begin; j < r->end; ++j)
        if (sqrtf(Dist2(p, grid[j].p)) < 0.1f) return 1;
    }
  }
  return 0;
}
