// Vertex welding, non-number repair, degenerate-face removal, vertex splitting
// and the unit-box normalisation.
#include "modelling/weld/weld.h"

#include <stdint.h>    // Required for: uint64_t
#include <stdlib.h>    // Required for: malloc()
#include <string.h>    // Required for: memcpy(), memcmp(), memset()

#include <algorithm>  // Required for: std::min(), std::stable_sort(), std::sort()
#include <vector>

#include "foundation/hugepages.h"  // Required for: AdviseHugePages()
#include "foundation/rsqrt.h"   // Required for: RsqrtEstimate()
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "mesh/topology/ordering.h"  // Required for: ReorderYInPlace()
#include "mesh/weld/weld_search.h"

namespace {

void SetLink(CVertex& v, int link) { memcpy(&v.coef, &link, 4); }

// The object values a weld carries over, the property or key-name text
// copied.
void CarryValues(CObject3D* d, const CObject3D* s, bool name) {
  CopyObjectValues(d, s);
  if (!name) return;
  memcpy(d->Name, s->Name, OBJECT_NAME_SIZE);
  if (s->AnimString) {
    const int n = anim_stringlen(s);
    char* t = (char*)malloc((size_t)n + 1);
    if (t) {
      memcpy(t, s->AnimString, (size_t)n);
      t[n] = 0;
      d->AnimString = t;
    }
  }
}

// __nanish, inlined for the passes over every vertex.
inline bool NaN(float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

bool AnyNaN(const CVector& v) { return NaN(v.x) || NaN(v.y) || NaN(v.z); }

// Length through the reciprocal square root with one refinement step; below
// the smallest normal float it counts as 0.
float FastLength(const CVector& v) {
  const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
  if (!(l2 >= 1.1754944e-38f)) return 0.0f;
  float r = RsqrtEstimate(l2);
  r = r * (1.5f - 0.5f * l2 * r * r);
  return l2 * r;
}

// The lowest-numbered face other than c holding the directed edge from -> to,
// as Face_01/12/20 find it, through a sorted table of the faces' edges.
class DirectedEdges {
 public:
  // Corners by vertex, or through point (point[v]: the vertex standing for v).
  explicit DirectedEdges(const CObject3D& o, const std::vector<int>* point = nullptr) : point_(point) {
    edges_.reserve((size_t)o.nFaces * 3);
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      const int a = At(f.v0), b = At(f.v1), c = At(f.v2);
      edges_.push_back({Key(a, b), i});
      edges_.push_back({Key(b, c), i});
      edges_.push_back({Key(c, a), i});
    }
    std::stable_sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.key < b.key; });
  }
  int Find(int c, int from, int to) const {
    const uint64_t k = Key(At(from), At(to));
    auto it = std::lower_bound(edges_.begin(), edges_.end(), k, [](const Edge& e, uint64_t v) { return e.key < v; });
    for (; it != edges_.end() && it->key == k; ++it)
      if (it->face != c) return it->face;
    return -1;
  }

 private:
  struct Edge {
    uint64_t key;
    int face;
  };
  static uint64_t Key(int a, int b) { return (uint64_t)(uint32_t)a << 32 | (uint32_t)b; }
  int At(int v) const { return point_ && v >= 0 && v < (int)point_->size() ? (*point_)[v] : v; }
  const std::vector<int>* point_;
  std::vector<Edge> edges_;
};

// For each vertex the first one at exactly its place (by bit pattern, so that
// any value, not a number included, sorts).
std::vector<int> SamePlace(const CObject3D& o) {
  const int n = o.nVertices > 0 ? o.nVertices : 0;
  struct Item {
    uint32_t k[3];
    int v;
  };
  auto bits = [](float f) {
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    return u;
  };
  std::vector<Item> items(n);
  for (int i = 0; i < n; ++i) {
    const CVector& p = o.Vertices[i].Stok;
    items[i] = Item{{bits(p.x), bits(p.y), bits(p.z)}, i};
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    for (int c = 0; c < 3; ++c)
      if (a.k[c] != b.k[c]) return a.k[c] < b.k[c];
    return a.v < b.v;
  });
  std::vector<int> point(n);
  for (int k = 0; k < n; ++k) {
    const Item& it = items[k];
    const bool same = k > 0 && memcmp(items[k - 1].k, it.k, sizeof it.k) == 0;
    point[it.v] = same ? point[items[k - 1].v] : it.v;
  }
  return point;
}

// A new array of n records for the caller to write whole (every byte, as a
// zeroed one would have them), in large pages where it is large.
template <class T>
T* FreshArray(int n) {
  T* p = new T[n];
  AdviseHugePages(p, sizeof(T) * (size_t)n);
  return p;
}

void ClearMarks(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
}

}  // namespace

namespace {

// CleanNaN, told whether every face corner lies in the vertex array.
int CleanNaN(CObject3D* obj, bool arrays) {
  int repaired = 0;
  if (arrays) {
    bool lost = false;  // a vertex with a non-number position
    for (int i = 0; i < obj->nVertices; ++i) {
      CVertex& v = obj->Vertices[i];
      v.tag = 1;
      if (AnyNaN(v.Stok)) v.tag = 0, repaired = 1, lost = true;
      if (NaN(v.Map.x)) v.Map.x = 0, repaired = 1;
      if (NaN(v.Map.y)) v.Map.y = 0, repaired = 1;
    }
    int kept = 0;
    if (!lost) {
      for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 1;
      kept = obj->nFaces > 0 ? obj->nFaces : 0;
    } else {
      for (int i = 0; i < obj->nFaces; ++i) {
        CFace& f = obj->Faces[i];
        const CVertex* V = obj->Vertices;
        f.tag = V[f.v0].tag && V[f.v1].tag && V[f.v2].tag ? 1 : 0;
        if (f.tag) ++kept;
        else repaired = 1;
      }
    }
    // The faces left are moved to the front, then the vertices no face uses
    // go, the key frames following the kept ones.
    if (repaired && kept > 0) {
      int j = 0;
      for (int i = 0; i < obj->nFaces; ++i)
        if (obj->Faces[i].tag) obj->Faces[j++] = obj->Faces[i];
      obj->nFaces = kept;
      obj->Minimal();
      for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 1;
      obj->SetFaces();
    }
  }
  for (float* c : {&obj->Coo.x, &obj->Coo.y, &obj->Coo.z, &obj->Rot.x, &obj->Rot.y, &obj->Rot.z})
    if (NaN(*c)) *c = 0, repaired = 1;
  return repaired;
}

}  // namespace

int CleanNaN(CObject3D* obj) {
  if (!obj) return 0;
  return CleanNaN(obj, AllFaceCornersValid(*obj));
}

bool WeldVertices(CObject3D* obj, float dist, float mapDist, std::vector<int>& where, std::vector<int>& from,
                  bool inPlace) {
  if (!obj || obj->nFaces < 0 || obj->nVertices < 0) return false;
  if ((obj->nFaces > 0 && !obj->Faces) || (obj->nVertices > 0 && !obj->Vertices)) return false;
  // The corner test (AllFaceCornersValid) and the selection in one pass; the
  // repair may drop faces.
  bool anySelected = false;
  const unsigned n = (unsigned)obj->nVertices;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if ((unsigned)f.v0 >= n || (unsigned)f.v1 >= n || (unsigned)f.v2 >= n) return false;
    anySelected = anySelected || f.tag2 != 0;
  }
  if (CleanNaN(obj, true)) {
    anySelected = false;
    for (int i = 0; i < obj->nFaces && !anySelected; ++i) anySelected = obj->Faces[i].tag2 != 0;
  }
  const int nv = obj->nVertices;
  const int slice = inPlace ? ReorderYInPlace(obj) : obj->ReorderY();
  const int w = std::min(nv, slice);
  CVertex* V = obj->Vertices;
  for (int i = 0; i < nv; ++i) V[i].tag = anySelected ? 0 : 1;
  if (anySelected) {
    for (int i = 0; i < obj->nFaces; ++i) {
      const CFace& f = obj->Faces[i];
      if (f.tag2) V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = 1;
    }
  }
  const float d2 = dist * dist;
  const float m2 = mapDist < 0 ? 1000000.0f : mapDist * mapDist;
  // The work list is kept between calls: fresh pages cost more than the pass.
  // A weld started while another one on this thread waits for its workers (a
  // task taken meanwhile) uses a list of its own.
  thread_local std::vector<int> list;
  thread_local bool listTaken = false;
  std::vector<int> own;
  std::vector<int>& target = listTaken ? own : list;
  struct Taken {
    bool was;
    ~Taken() { listTaken = was; }
  } taken{listTaken};
  listTaken = true;
  weld_search::WindowSearchRanges(
      obj, w, d2, [&](int i) { return V[i].tag == 1; },
      [&](int i, int k) {
        const CVector d = V[i].Stok - V[k].Stok;
        const float du = V[i].Map.x - V[k].Map.x, dv = V[i].Map.y - V[k].Map.y;
        return d.x * d.x + d.y * d.y + d.z * d.z < d2 && du * du + dv * dv < m2;
      },
      target);
  where.resize(nv > 0 ? nv : 0);
  from.clear();
  from.reserve(nv > 0 ? nv : 0);
  for (int i = 0; i < nv; ++i) {
    if (target[i] >= 0) {
      where[i] = where[target[i]];  // targets have lower indices
    } else {
      where[i] = (int)from.size();
      from.push_back(i);
    }
    SetLink(V[i], target[i]);
  }
  return true;
}

namespace {

// The welded face of s, its corners a, b and c of the array vertices. Written
// whole from a copy, so that d may be s itself or a record before it.
void WriteWeldedFace(CFace& d, const CFace& s, int a, int b, int c, CVertex* vertices, int nL) {
  CFace w;
  memset(static_cast<void*>(&w), 0, sizeof w);
  w.v0 = a;
  w.v1 = b;
  w.v2 = c;
  w.v[0] = vertices + a;
  w.v[1] = vertices + b;
  w.v[2] = vertices + c;
  w.Norm = s.Norm;
  w.tag = s.tag;
  w.tag2 = s.tag2;
  w.ref = s.ref;
  w.shadow = s.shadow;
  w.nT = s.nT;
  w.nT2 = s.nT2;
  w.nL = nL;
  w.nLV = s.nLV;
  w.mp0 = s.mp0;
  w.mp1 = s.mp1;
  w.mp2 = s.mp2;
  w.coef = s.coef;
  memcpy(static_cast<void*>(&d), &w, sizeof w);
}

// The welded vertex of s, written whole from a copy as above.
void WriteWeldedVertex(CVertex& d, const CVertex& s) {
  CVertex w;
  memset(static_cast<void*>(&w), 0, sizeof w);
  w.Stok = s.Stok;
  w.Stok0 = s.Stok0;
  w.Norm = s.Norm;
  w.Map = s.Map;
  w.Diffuse = s.Diffuse;
  w.Map2 = s.Map2;
  w.tag = s.tag;
  w.tag2 = s.tag2;
  w.flags = s.flags;
  memcpy(static_cast<void*>(&d), &w, sizeof w);
}

CObject3D* Weld(CObject3D* obj, float dist, float mapDist, int lightmapFlag, bool normals) {
  // Work lists kept between calls: fresh pages cost more than the pass.
  thread_local std::vector<int> where, keptFrom;
  if (!WeldVertices(obj, dist, mapDist, where, keptFrom)) return nullptr;
  const int nv = obj->nVertices;
  CVertex* V = obj->Vertices;
  // The faces left are written as they are counted, into room for all.
  const int kept = (int)keptFrom.size();
  CVertex* vertices = kept > 0 ? FreshArray<CVertex>(kept) : nullptr;
  CFace* built = obj->nFaces > 0 ? FreshArray<CFace>(obj->nFaces) : nullptr;
  int faces = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& s = obj->Faces[i];
    const int a = where[s.v0], b = where[s.v1], c = where[s.v2];
    if (a == b || b == c || c == a) continue;
    WriteWeldedFace(built[faces++], s, a, b, c, vertices, lightmapFlag == 0 ? i : s.nL);
  }
  if (faces == 0) {
    delete[] vertices;
    delete[] built;
    for (int i = 0; i < nv; ++i) V[i].tag2 = where[i];
    return nullptr;
  }
  CObject3D* r = new CObject3D;
  r->Vertices = vertices;
  r->Faces = built;
  r->nVertices = kept;
  r->nFaces = faces;
  r->Status = 0;
  for (int j = 0; j < kept; ++j) WriteWeldedVertex(r->Vertices[j], V[keptFrom[j]]);
  for (int i = 0; i < nv; ++i) V[i].tag2 = where[i];
  CopyKeys(r, obj, keptFrom.data());
  if (normals) r->CalculateNormals(-1);
  CarryValues(r, obj, true);
  return r;
}

}  // namespace

CObject3D* ConvertLinear(CObject3D* obj, float dist, float mapDist, int lightmapFlag) {
  return Weld(obj, dist, mapDist, lightmapFlag, true);
}

bool ConvertLinearInPlace(CObject3D* obj, float dist, float mapDist) {
  if (!obj || KeyCount(obj) > 0) return false;
  // Work lists kept between calls: fresh pages cost more than the pass.
  thread_local std::vector<int> where, keptFrom;
  if (!WeldVertices(obj, dist, mapDist, where, keptFrom, true)) return true;
  const int nv = obj->nVertices;
  CVertex* V = obj->Vertices;
  CFace* F = obj->Faces;
  // A record is written at or before the place it is read from: the kept
  // faces and vertices keep their order.
  int faces = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& s = F[i];
    const int a = where[s.v0], b = where[s.v1], c = where[s.v2];
    if (a == b || b == c || c == a) continue;
    WriteWeldedFace(F[faces++], s, a, b, c, V, s.nL);
  }
  if (faces == 0) {
    for (int i = 0; i < nv; ++i) V[i].tag2 = where[i];
    return true;
  }
  const int kept = (int)keptFrom.size();
  for (int j = 0; j < kept; ++j) WriteWeldedVertex(V[j], V[keptFrom[j]]);
  ReplaceArrays(obj, V, kept, F, faces);
  DropKeys(obj);
  obj->CalculateNormals(-1);
  return true;
}

CObject3D* ConvertLinearKeepNormals(CObject3D* obj, float dist, float mapDist, int lightmapFlag) {
  return Weld(obj, dist, mapDist, lightmapFlag, false);
}

CObject3D* ConvertLinear(CObject3D* obj, float dist, float mapDist) { return ConvertLinear(obj, dist, mapDist, 1); }

CObject3D* ConvertLinear(CObject3D* obj) { return ConvertLinear(obj, SMALLF, 0.001f, 1); }

CObject3D* ConvertLinearA(CObject3D* obj, float dist, float mapDist) { return ConvertLinear(obj, dist, mapDist, 1); }

CObject3D* ConvertLinearSel(CObject3D* obj, float dist, float mapDist) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  CleanNaN(obj);
  if (obj->nFaces <= 0) return ConvertLinear(obj, dist, mapDist, 1);
  int selected = 0;
  // Any selection value counts: every face goes to one part or the other.
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = f.tag2 != 0 ? 1 : 0;
    selected += f.tag;
  }
  if (selected == 0) return obj->Duplicate2();
  if (selected == obj->nFaces) return ConvertLinear(obj, dist, mapDist, 1);
  CObject3D* part = obj->DuplicateSelected2(1);
  CObject3D* rest = obj->DuplicateSelected2(0);
  if (!part || !rest) {
    if (part) DeleteObject(part);
    if (rest) DeleteObject(rest);
    return obj;
  }
  CObject3D* welded = ConvertLinear(part, dist, mapDist, 1);
  DeleteObject(part);
  if (welded) {
    rest->Add(welded);
    DeleteObject(welded);
  }
  return rest;
}

namespace {

CObject3D* OptimizeWith(CObject3D* obj, bool keepRim) {
  CObject3D* welded = ConvertLinear(obj, SMALLF, 0.001f, 1);
  if (!welded) return nullptr;
  for (int i = 0; i < welded->nFaces; ++i) welded->Faces[i].tag2 = welded->Faces[i].tag = 0;
  bool dropped = false;
  CObject3D* r =
      keepRim ? welded->OptimizeMeshBooleanTagKeepRim(1, false, &dropped) : welded->OptimizeMeshBooleanTag(1, false);
  if (!r && !dropped) r = welded->Duplicate2();
  DeleteObject(welded);
  if (!r) return nullptr;
  r->Layer = obj->Layer;
  r->NurbsLevel = obj->NurbsLevel;
  return r;
}

}  // namespace

CObject3D* Optimize(CObject3D* obj) { return OptimizeWith(obj, false); }

CObject3D* OptimizeKeepingRim(CObject3D* obj) { return OptimizeWith(obj, true); }

int MarkDegenerateFaces(CObject3D* o, float edge, float flat, float collapse, bool byPosition) {
  if (!o || o->nFaces <= 0) return 0;
  const int nv = o->nVertices;
  auto valid = [nv](int i) { return i >= 0 && i < nv; };
  const std::vector<int> point = byPosition ? SamePlace(*o) : std::vector<int>();
  DirectedEdges edges(*o, byPosition ? &point : nullptr);
  int marked = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    bool bad = f.v0 == f.v1 || f.v1 == f.v2 || f.v2 == f.v0 || !valid(f.v0) || !valid(f.v1) || !valid(f.v2);
    if (!bad) {
      const CVector A = o->Vertices[f.v0].Stok, B = o->Vertices[f.v1].Stok, C = o->Vertices[f.v2].Stok;
      CVector ab = B - A, ac = C - A, bc = C - B;
      const float lab = FastLength(ab), lac = FastLength(ac), lbc = FastLength(bc);
      if (lab < collapse && lac < collapse && lbc < collapse) {
        bad = true;
      } else if (lab <= edge || lac <= edge || lbc <= edge) {
        bad = true;
      } else {
        ab = ab * (1.0f / lab);
        ac = ac * (1.0f / lac);
        bc = bc * (1.0f / lbc);
        bad = ab.x * ac.x + ab.y * ac.y + ab.z * ac.z > 1 - flat && bc.x * ac.x + bc.y * ac.y + bc.z * ac.z > 1 - flat;
      }
    }
    if (!bad) bad = FastLength(f.Norm) < 0.5f;
    if (!bad) {
      const int around[3] = {edges.Find(i, f.v1, f.v0), edges.Find(i, f.v2, f.v1), edges.Find(i, f.v0, f.v2)};
      for (int n : around) {
        if (n < 0) continue;
        const CVector& m = o->Faces[n].Norm;
        if (f.Norm.x * m.x + f.Norm.y * m.y + f.Norm.z * m.z < 0) bad = true;
      }
    }
    if (bad) {
      f.tag = 1;
      ++marked;
    }
  }
  return marked;
}

CObject3D* Degen(CObject3D* obj) {
  CObject3D* welded = ConvertLinear(obj, SMALLF, SMALLF2, 1);
  if (!welded) return nullptr;
  CObject3D* cur = welded->OptimizeMeshBoolean();
  DeleteObject(welded);
  if (!cur) return nullptr;
  ClearMarks(cur);
  MarkDegenerateFaces(cur, SMALLF, SMALLF);
  CObject3D* keptFaces = cur->DuplicateSelected2(0);
  if (keptFaces) {
    DeleteObject(cur);
    cur = ConvertLinear(keptFaces, SMALLF, SMALLF2, 1);
    DeleteObject(keptFaces);
    if (!cur) return nullptr;
  }
  CObject3D* r = cur->OptimizeMeshBoolean();
  DeleteObject(cur);
  if (r) ClearMarks(r);
  return r;
}

CObject3D* ReMakeVertices(CObject3D* obj) {
  if (!obj || obj->nVertices <= 0 || !AllFaceCornersValid(*obj)) return nullptr;
  const int nv = obj->nVertices;
  CVertex* V = obj->Vertices;
  bool any = false;
  for (int i = 0; i < nv && !any; ++i) any = V[i].tag2 != 0;
  if (!any) return nullptr;
  // The copies of each vertex: one when unmarked, one a face corner when marked.
  std::vector<int> copies(nv);
  for (int i = 0; i < nv; ++i) copies[i] = V[i].tag2 == 0 ? 1 : 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    for (int c : {f.v0, f.v1, f.v2})
      if (V[c].tag2 != 0) ++copies[c];
  }
  long long total = 0;
  for (int c : copies) total += c;
  if (total <= 0 || total > 0x7fffffff) return nullptr;
  CObject3D* r = new CObject3D;
  r->Init((int)total, obj->nFaces);
  std::vector<int> source((size_t)total);
  for (int i = 0, j = 0; i < nv; ++i) {
    V[i].tag = j;
    for (int k = 0; k < copies[i]; ++k, ++j) {
      r->Vertices[j] = V[i];
      source[j] = i;
    }
    copies[i] = 0;  // now the running count of corners given a copy
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& d = r->Faces[i];
    d = obj->Faces[i];
    for (int* c : {&d.v0, &d.v1, &d.v2}) {
      const int s = *c;
      *c = V[s].tag2 == 0 ? V[s].tag : V[s].tag + copies[s]++;
    }
  }
  CopyKeys(r, obj, source.data());
  r->SetFaces();
  r->CalculateNormals(-1);
  CarryValues(r, obj, false);
  return r;
}

void OBJScale(CObject3D* obj) {
  if (!obj) return;
  BakePlacement(obj);
  Box(obj, obj->Mini, obj->Maxi);
  obj->BoxCenter = (obj->Mini + obj->Maxi) * 0.5f;
  const CVector size = obj->Maxi - obj->Mini;
  // An axis without extent is only moved: the division would give no number.
  const float sx = size.x > 0 ? 1 / size.x : 1, sy = size.y > 0 ? 1 / size.y : 1, sz = size.z > 0 ? 1 / size.z : 1;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVector& p = obj->Vertices[i].Stok;
    p = CVector{(p.x - obj->BoxCenter.x) * sx, (p.y - obj->BoxCenter.y) * sy, (p.z - obj->BoxCenter.z) * sz};
  }
  obj->Modified = 1;
}

void OBJRestore(CObject3D* obj, CObject3D* ref) {
  if (!obj || !ref) return;
  obj->Calculate();
  const CVector size = ref->Maxi - ref->Mini;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& c = obj->Vertices[i].Calc;
    obj->Vertices[i].Stok =
        CVector{c.x * size.x + ref->BoxCenter.x, c.y * size.y + ref->BoxCenter.y, c.z * size.z + ref->BoxCenter.z};
  }
  obj->Coo = obj->Centered();
}
