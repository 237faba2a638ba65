// Smooth subdivision at two levels: the per-face split, the weld of the new
// edge points, the border-fixed smoothing and the selection front ends.
#include "modelling/refine/subdivision.h"

#include <limits.h>  // Required for: INT_MAX
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"

namespace {

int Link(const CVertex& v) {
  int i;
  memcpy(&i, &v.coef, 4);
  return i;
}

float Length2(const CVector& a, const CVector& b) {
  const CVector d = b - a;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The index of record (a, b), entered when it is new.
int AddOrFind(NurbsEdges& e, int a, int b) {
  const int found = EDGELIST_WitchEdge(e, a, b);
  if (found >= 0) return found;
  EdgeL r = {};
  r.a = a;
  r.b = b;
  r.mark = 0;
  r.key = a + b;
  const int i = (int)e.List.size();
  e.List.push_back(r);
  e.next.push_back(e.head[a]);
  e.head[a] = i;
  return i;
}

// A new point of an edge, with the light-map value and colour of from; every
// other field 0.
void EdgePoint(CVertex& d, const CVector& stok, const CVector2& map, const CVertex& from) {
  CVertex v = CVertex();
  v.Stok = stok;
  v.Map = map;
  v.Map2 = from.Map2;
  v.Diffuse = from.Diffuse;
  d = v;
}

// A copy of s on the corners a, b, c of V, with their pointers and mapping
// and no selection.
CFace Corners(const CFace& s, CVertex* V, int a, int b, int c) {
  CFace d = s;
  d.v0 = a;
  d.v1 = b;
  d.v2 = c;
  d.v[0] = V + a;
  d.v[1] = V + b;
  d.v[2] = V + c;
  d.mp0 = V[a].Map;
  d.mp1 = V[b].Map;
  d.mp2 = V[c].Map;
  d.tag2 = 0;
  return d;
}

// Drops the vertices no face uses (there are some when the split left faces out).
void DropUnusedVertices(CObject3D* o) {
  if (o->nFaces <= 0) return;
  std::vector<char> used((size_t)o->nVertices, 0);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    used[f.v0] = used[f.v1] = used[f.v2] = 1;
  }
  for (char u : used)
    if (!u) {
      o->Minimal();
      return;
    }
}

// The faces of each vertex in increasing order, one entry a corner (the lists
// of SetF012 and of the neighbour lists), kept between calls. An entry is the
// corner's index 3 * face + (0, 1 or 2).
struct VertexFaces {
  std::vector<int> corner;  // v0, v1, v2 of each face
  std::vector<int> start;   // vertex v's corners: faces[start[v] .. start[v + 1])
  std::vector<int> faces;
  std::vector<CVector> p;  // the positions while they are smoothed
};
thread_local VertexFaces vertexFaces;

// For an object whose face corners are all valid; false when a vertex has no face.
bool BuildVertexFaces(const CObject3D* o, VertexFaces& s) {
  const int nv = o->nVertices, nf = o->nFaces;
  s.corner.resize(3 * (size_t)nf);
  s.start.assign((size_t)nv + 1, 0);
  int* c = s.corner.data();
  int* start = s.start.data();
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    c[3 * (size_t)i] = f.v0, c[3 * (size_t)i + 1] = f.v1, c[3 * (size_t)i + 2] = f.v2;
    ++start[f.v0 + 1], ++start[f.v1 + 1], ++start[f.v2 + 1];
  }
  bool all = true;
  for (int v = 0; v < nv; ++v) {
    all = all && start[v + 1] > 0;
    start[v + 1] += start[v];
  }
  s.faces.resize((size_t)start[nv]);
  int* faces = s.faces.data();
  for (size_t k = 0; k < 3 * (size_t)nf; ++k) faces[start[c[k]]++] = (int)k;
  for (int v = nv; v > 0; --v) start[v] = start[v - 1];
  start[0] = 0;
  return all;
}

// SetF012 through the lists (across each edge the lowest-numbered other face
// that uses both ends), then two passes of the smoothing: each vertex off an
// open border takes the mean of its neighbours, the later ones seeing the
// earlier ones already moved. A face (a, b, c) gives a the neighbours b and c,
// b a and c, c a and b, summed in face order. The face marks are cleared.
void LinkAndSmooth(CObject3D* o, VertexFaces& s) {
  CVertex* V = o->Vertices;
  const int nv = o->nVertices;
  s.p.resize((size_t)nv);
  CVector* P = s.p.data();
  for (int i = 0; i < nv; ++i) {
    P[i] = V[i].Stok;
    V[i].Stok0 = V[i].Stok;
    V[i].tag = -666;
    V[i].tag2 = 1;
  }
  o->F012 = 1;
  const int* c = s.corner.data();
  const int* start = s.start.data();
  const int* faces = s.faces.data();
  auto shared = [&](int i, int a, int b) {
    for (int k = start[a]; k < start[a + 1]; ++k) {
      const int x = faces[k] / 3;
      const int* y = c + 3 * (size_t)x;
      if (x != i && (y[0] == b || y[1] == b || y[2] == b)) return x;
    }
    return -1;
  };
  // The ends of an open edge stay fixed.
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.f01 = shared(i, f.v0, f.v1);
    f.f12 = shared(i, f.v1, f.v2);
    f.f20 = shared(i, f.v2, f.v0);
    f.tag = f.tag2 = 0;
    if (f.f01 < 0) V[f.v0].tag2 = V[f.v1].tag2 = 0;
    if (f.f12 < 0) V[f.v1].tag2 = V[f.v2].tag2 = 0;
    if (f.f20 < 0) V[f.v2].tag2 = V[f.v0].tag2 = 0;
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int v = 0; v < nv; ++v) {
      if (!V[v].tag2 || start[v] == start[v + 1]) continue;
      CVector sum = {0, 0, 0};
      for (int k = start[v]; k < start[v + 1]; ++k) {
        const int at = faces[k] % 3;
        const int* y = c + (faces[k] - at);
        const int p = at == 0 ? y[1] : y[0], q = at == 2 ? y[1] : y[2];
        sum += P[p];
        sum += P[q];
      }
      P[v] = V[v].Stok = sum / (float)(2 * (start[v + 1] - start[v]));
    }
}

// The order in which ReorderY puts the unwelded split (the positions p, three
// corners a face): vertices and faces bucketed stably into 512 slices of the
// coordinate along the longest axis, a face by the mean over its corners. at
// holds each vertex's new place, faceAt each face's; both stay in place for a
// small mesh or one without extent.
struct SplitOrder {
  std::vector<CVector> p;
  std::vector<int> corner;
  std::vector<float> coord, key;
  std::vector<int> at, faceAt;
};
thread_local SplitOrder splitOrder;

enum { SLICES = 512, SMALL_MESH = 256 };

int Slice(float k, float lo, float inv) {
  const float f = (k - lo) * 511.0f * inv;
  return f > -1.0f && f < (float)SLICES ? (int)f : SLICES / 2;
}

void SlicePlaces(const std::vector<float>& key, int n, float lo, float inv, std::vector<int>& where) {
  int start[SLICES + 1] = {};
  for (int i = 0; i < n; ++i) {
    const int b = Slice(key[i], lo, inv);
    where[i] = b;
    ++start[b + 1];
  }
  for (int b = 0; b < SLICES; ++b) start[b + 1] += start[b];
  for (int i = 0; i < n; ++i) where[i] = start[where[i]]++;
}

void SliceOrder(SplitOrder& o, int nv, int nf) {
  o.at.resize((size_t)nv);
  o.faceAt.resize((size_t)nf);
  auto unmoved = [&] {
    for (int i = 0; i < nv; ++i) o.at[i] = i;
    for (int i = 0; i < nf; ++i) o.faceAt[i] = i;
  };
  if (nv < SMALL_MESH) return unmoved();
  const CVector* p = o.p.data();
  CVector mn{10000000.0f, 10000000.0f, 10000000.0f}, mx{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < nv; ++i) {
    const CVector& q = p[i];
    if (q.x < mn.x) mn.x = q.x;
    if (q.y < mn.y) mn.y = q.y;
    if (q.z < mn.z) mn.z = q.z;
    if (q.x > mx.x) mx.x = q.x;
    if (q.y > mx.y) mx.y = q.y;
    if (q.z > mx.z) mx.z = q.z;
  }
  const float dx = mx.x - mn.x, dy = mx.y - mn.y, dz = mx.z - mn.z;
  const int axis = dx >= dy && dx >= dz ? 0 : dy >= dz ? 1 : 2;
  o.coord.resize((size_t)nv);
  float* coord = o.coord.data();
  for (int i = 0; i < nv; ++i) coord[i] = axis == 0 ? p[i].x : axis == 1 ? p[i].y : p[i].z;
  o.key.resize((size_t)nf);
  float u = 10000000.0f, w = -10000000.0f;
  for (int i = 0; i < nf; ++i) {
    const int* c = o.corner.data() + 3 * (size_t)i;
    const float k = o.key[i] = (coord[c[1]] + coord[c[0]] + coord[c[2]]) * 0.33333334f;
    if (k < u) u = k;
    if (k > w) w = k;
  }
  const float small = SMALLF2;
  if (!(w - u > small)) return unmoved();
  const float lo = u - small, inv = 1.0f / (w + small - lo);
  SlicePlaces(o.key, nf, lo, inv, o.faceAt);
  float m = 10000000.0f, M = -10000000.0f;
  for (int i = 0; i < nv; ++i) {
    if (coord[i] < m) m = coord[i];
    if (coord[i] > M) M = coord[i];
  }
  const float vlo = m - small, vinv = 1.0f / (M + small - vlo);
  SlicePlaces(o.coord, nv, vlo, vinv, o.at);
}

CObject3D* Subdivide(CObject3D* src, bool fine) {
  if (!src || !AllFaceCornersValid(*src)) return nullptr;
  src->ReorderY();
  const int nv = src->nVertices;
  const CVertex* S = src->Vertices;

  // The faces whose edges are all long enough, with the records of their three
  // directed edges.
  // The lists are kept between calls, emptied.
  thread_local NurbsEdges edges;
  thread_local std::vector<int> split, faceEdges;
  edges.obj = src;
  edges.List.clear();
  edges.next.clear();
  edges.head.assign((size_t)nv, -1);
  split.clear();
  faceEdges.clear();
  for (int i = 0; i < src->nFaces; ++i) {
    CFace& f = src->Faces[i];
    f.tag = 0;
    const CVector &p0 = S[f.v0].Stok, &p1 = S[f.v1].Stok, &p2 = S[f.v2].Stok;
    if (!(Length2(p0, p1) > SMALLF && Length2(p1, p2) > SMALLF && Length2(p2, p0) > SMALLF)) continue;
    f.tag = 1;
    split.push_back(i);
    faceEdges.push_back(AddOrFind(edges, f.v0, f.v1));
    faceEdges.push_back(AddOrFind(edges, f.v1, f.v2));
    faceEdges.push_back(AddOrFind(edges, f.v2, f.v0));
  }
  const long long ns = (long long)split.size(), ne = (long long)edges.List.size();
  if (ns == 0) return nullptr;
  const long long vertices = nv + (fine ? 2 * ne + ns : ne), faces = (fine ? 9 : 4) * ns;
  if (vertices > INT_MAX || faces > INT_MAX) return nullptr;

  // The positions of the new vertices and the corners of the new faces, laid
  // out in the order the weld's ReorderY gives them, which then moves nothing.
  SplitOrder& o = splitOrder;
  o.p.resize((size_t)vertices);
  o.corner.resize(3 * (size_t)faces);
  CVector* P = o.p.data();
  for (int i = 0; i < nv; ++i) P[i] = S[i].Stok;
  for (int r = 0; r < (int)ne; ++r) {
    const CVector &a = S[edges.List[r].a].Stok, &b = S[edges.List[r].b].Stok;
    const CVector d = b - a;
    if (fine) {
      P[nv + 2 * r] = a + d / 3;
      P[nv + 2 * r + 1] = a + d * 0.6666667f;
    } else {
      P[nv + r] = (a + b) / 2;
    }
  }
  const int centres = nv + 2 * (int)ne;
  int* corner = o.corner.data();
  for (int k = 0; k < (int)ns; ++k) {
    const CFace& s = src->Faces[split[k]];
    const int* e = &faceEdges[3 * (size_t)k];
    const int p0 = s.v0, p1 = s.v1, p2 = s.v2;
    if (fine) {
      const int A1 = nv + 2 * e[0], A2 = A1 + 1, B1 = nv + 2 * e[1], B2 = B1 + 1, C1 = nv + 2 * e[2], C2 = C1 + 1;
      const int M = centres + k;
      P[M] = (S[p0].Stok + S[p1].Stok + S[p2].Stok) / 3;
      const int c[27] = {p0, A1, C2, C2, A1, M, M,  A1, A2, M,  A2, B1, B1, A2,
                         p1, C2, M,  C1, C1, M, B2, B2, M,  B1, B2, p2, C1};
      memcpy(corner + 27 * (size_t)k, c, sizeof c);
    } else {
      const int A = nv + e[0], B = nv + e[1], C = nv + e[2];
      const int c[12] = {p0, A, C, A, p1, B, B, p2, C, A, B, C};
      memcpy(corner + 12 * (size_t)k, c, sizeof c);
    }
  }
  SliceOrder(o, (int)vertices, (int)faces);
  const int* at = o.at.data();
  const int* faceAt = o.faceAt.data();

  CObject3D* u = new CObject3D;
  // Every record of the split is written before it is read: no zeroing.
  u->Vertices = vertices > 0 ? new CVertex[(size_t)vertices] : nullptr;
  u->Faces = faces > 0 ? new CFace[(size_t)faces] : nullptr;
  u->nVertices = (int)vertices;
  u->nFaces = (int)faces;
  u->Status = 0;
  memcpy(u->Name, src->Name, OBJECT_NAME_SIZE);
  CVertex* V = u->Vertices;
  for (int i = 0; i < nv; ++i) V[at[i]] = S[i];
  for (int r = 0; r < (int)ne; ++r) {
    const CVertex &a = S[edges.List[r].a], &b = S[edges.List[r].b];
    const CVector2 m = b.Map - a.Map;
    if (fine) {
      EdgePoint(V[at[nv + 2 * r]], P[nv + 2 * r], a.Map + m / 3, a);
      EdgePoint(V[at[nv + 2 * r + 1]], P[nv + 2 * r + 1], a.Map + m * 0.6666667f, b);
    } else {
      EdgePoint(V[at[nv + r]], P[nv + r], (a.Map + b.Map) / 2, a);
    }
  }
  if (fine)
    for (int k = 0; k < (int)ns; ++k) {
      const CFace& s = src->Faces[split[k]];
      CVertex& m = V[at[centres + k]];
      m = CVertex();
      m.Stok = P[centres + k];
      m.Map = (S[s.v0].Map + S[s.v1].Map + S[s.v2].Map) / 3;
      m.Map2 = S[s.v0].Map2;
      m.Diffuse = S[s.v0].Diffuse;
    }
  CFace* F = u->Faces;
  const int per = fine ? 9 : 4;
  for (int k = 0; k < (int)ns; ++k) {
    const CFace& s = src->Faces[split[k]];
    for (int t = 0; t < per; ++t) {
      const size_t j = (size_t)k * per + t;
      const int* c = corner + 3 * j;
      F[faceAt[j]] = Corners(s, V, at[c[0]], at[c[1]], at[c[2]]);
    }
  }
  edges.obj = nullptr;
  // The split faces carry no selection: one would keep the weld from merging
  // the corners of unselected faces, and the result drops it anyway.
  // SetMappingVerticesFromFaces computes the normals of the result.
  CObject3D* w = ConvertLinearKeepNormals(u, SMALLF, 100, 1);
  DeleteObject(u);
  if (!w) return nullptr;
  // The vertices no face uses are dropped first (there are some when the split
  // left faces out).
  if (!BuildVertexFaces(w, vertexFaces)) {
    w->Minimal();
    BuildVertexFaces(w, vertexFaces);
  }
  LinkAndSmooth(w, vertexFaces);

  for (int i = 0; i < w->nVertices; ++i) w->Vertices[i].tag = 1;
  // The face marks stay 0 through it.
  w->SetMappingVerticesFromFaces();

  CopyObjectValues(w, src);
  w->NurbsLevel = 0;
  memcpy(w->Name, src->Name, OBJECT_NAME_SIZE);
  return w;
}

// The source with the vertices no face uses dropped.
CObject3D* UnchangedCopy(CObject3D* obj) {
  CObject3D* r = obj->Duplicate2();
  DropUnusedVertices(r);
  return r;
}

CObject3D* Refine(CObject3D* obj, bool fine) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  int selected = 0;
  for (int i = 0; i < obj->nFaces; ++i) selected += obj->Faces[i].tag2 != 0;
  CObject3D* r = nullptr;
  if (selected > 0 && selected < obj->nFaces) {
    for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = obj->Faces[i].tag2 != 0 ? 1 : 0;
    CObject3D* rest = obj->DuplicateSelected2(0);
    if (rest) {
      CObject3D* part = obj->DuplicateSelected2(1);
      CObject3D* sub = part ? Subdivide(part, fine) : nullptr;
      if (part) DeleteObject(part);
      if (sub) {
        rest->Add(sub);
        DeleteObject(sub);
        r = rest;
      } else {
        DeleteObject(rest);
      }
    }
  } else {
    r = Subdivide(obj, fine);
  }
  if (!r) r = UnchangedCopy(obj);
  CleanNaN(r);
  return r;
}

}  // namespace

CObject3D* nurbs(CObject3D* obj) { return Refine(obj, true); }

CObject3D* nurbslow(CObject3D* obj) { return Refine(obj, false); }

CObject3D* levelnurbs(CObject3D* obj) { return Subdivide(obj, true); }

CObject3D* levelnurbslow(CObject3D* obj) { return Subdivide(obj, false); }

void EDGELIST_Init(NurbsEdges& e, CObject3D* obj, int capacity) {
  EDGELIST_Free(e);
  e.obj = obj;
  const int nv = obj && obj->nVertices > 0 ? obj->nVertices : 0;
  e.head.assign((size_t)nv, -1);
  if (capacity > 0) {
    e.List.reserve((size_t)capacity);
    e.next.reserve((size_t)capacity);
  }
}

int EDGELIST_WitchEdge(const NurbsEdges& e, int a, int b) {
  if (a < 0 || a >= (int)e.head.size()) return -1;
  const int key = a + b;
  for (int i = e.head[a]; i >= 0; i = e.next[i]) {
    const EdgeL& r = e.List[i];
    if (r.key == key && r.a == a && r.b == b) return i;
  }
  return -1;
}

void EDGELIST_AddEdge(NurbsEdges& e, int a, int b) {
  const int n = (int)e.head.size();
  if (a < 0 || a >= n || b < 0 || b >= n) return;
  AddOrFind(e, a, b);
}

void EDGELIST_Free(NurbsEdges& e) {
  std::vector<EdgeL>().swap(e.List);
  std::vector<int>().swap(e.head);
  std::vector<int>().swap(e.next);
  e.obj = nullptr;
}

bool BuildNeighbourLists(NeighbourLists& n, const CObject3D* obj) {
  n.first.clear();
  n.list.clear();
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  const int nv = obj->nVertices;
  n.first.assign((size_t)nv + 1, 0);
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    n.first[(size_t)f.v0 + 1] += 2;
    n.first[(size_t)f.v1 + 1] += 2;
    n.first[(size_t)f.v2 + 1] += 2;
  }
  for (int i = 0; i < nv; ++i) n.first[(size_t)i + 1] += n.first[i];
  n.list.resize(n.first[nv]);
  std::vector<size_t> at(n.first.begin(), n.first.end() - 1);
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    n.list[at[f.v0]++] = f.v1;
    n.list[at[f.v0]++] = f.v2;
    n.list[at[f.v1]++] = f.v0;
    n.list[at[f.v1]++] = f.v2;
    n.list[at[f.v2]++] = f.v0;
    n.list[at[f.v2]++] = f.v1;
  }
  return true;
}

void medium2(const NeighbourLists& n, const CObject3D* obj, int v, CVector& p) {
  if (v < 0 || v >= obj->nVertices) return;
  if ((size_t)v + 1 >= n.first.size() || n.first[v] == n.first[(size_t)v + 1]) {
    p = obj->Vertices[v].Stok;
    return;
  }
  CVector s = {0, 0, 0};
  for (size_t i = n.first[v]; i < n.first[(size_t)v + 1]; ++i) s += obj->Vertices[n.list[i]].Stok;
  p = s / (float)(n.first[(size_t)v + 1] - n.first[v]);
}

CVector medium(CObject3D* obj, int v) {
  if (!obj || v < 0 || v >= obj->nVertices || !obj->Vertices) return CVector{0, 0, 0};
  CVertex* V = obj->Vertices;
  for (int i = 0; i < obj->nVertices; ++i) V[i].tag = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (!FaceCornersValid(*obj, f)) continue;
    if (f.v0 == v) V[f.v1].tag = V[f.v2].tag = 1;
    if (f.v1 == v) V[f.v0].tag = V[f.v2].tag = 1;
    if (f.v2 == v) V[f.v0].tag = V[f.v1].tag = 1;
  }
  CVector s = {0, 0, 0};
  int n = 0;
  for (int i = 0; i < obj->nVertices; ++i)
    if (V[i].tag) s += V[i].Stok, ++n;
  return n ? s / (float)n : V[v].Stok;
}

bool closy(const CObject3D* obj, int a, int b) {
  if (!obj || !obj->Vertices || a < 0 || b < 0 || a >= obj->nVertices || b >= obj->nVertices) return false;
  const CVertex &p = obj->Vertices[a], &q = obj->Vertices[b];
  const float du = p.Map.x - q.Map.x, dv = p.Map.y - q.Map.y;
  return Link(p) == Link(q) && Length2(p.Stok, q.Stok) < SMALLF && du * du + dv * dv < SMALLF;
}
