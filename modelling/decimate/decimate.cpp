// Quadric decimation by edge collapse, and the reduce entries of the editor.
#include "modelling/decimate/decimate.h"

#include <math.h>    // Required for: powf(), fabsf()
#include <stdint.h>  // Required for: int64_t
#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: memcpy(), memmove()

#include "mesh/object/object3d.h"
#include "modelling/hooks.h"
#include "modelling/weld/weld.h"

namespace {

const char* kSelectFaces = "You must select faces in this edition mode.";

inline bool IsNaN(float x) { return x != x; }

inline CVector Cross(const CVector& a, const CVector& b) {
  CVector r;
  r.cross(a, b);
  return r;
}

inline CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

// Vertex error of the quadric q at (x, y, z).
inline double VertexError(const double* q, double x, double y, double z) {
  return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y + 2 * q[5] * y * z +
         2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
}

inline double Det3(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
                   double a33) {
  return a11 * a22 * a33 + a13 * a21 * a32 + a12 * a23 * a31 - a13 * a22 * a31 - a11 * a23 * a32 - a12 * a21 * a33;
}

// The vertex records reached at random are fetched a few triangles ahead.
const size_t kAhead = 8;

inline void Prefetch(const Simplifyier::Vertex& v) {
  const char* c = reinterpret_cast<const char*>(&v);
  __builtin_prefetch(c);
  __builtin_prefetch(c + 64);
  __builtin_prefetch(c + sizeof v - 1);
}

// The name, placement, property block and property text of s onto d.
void CarryValues(CObject3D* d, const CObject3D* s) {
  memcpy(d->Name, s->Name, OBJECT_NAME_SIZE);
  CopyObjectValues(d, s);
  if (s->AnimString && !d->AnimString) {
    const int n = anim_stringlen(s);
    char* t = (char*)malloc((size_t)n + 1);
    if (t) {
      memcpy(t, s->AnimString, (size_t)n);
      t[n] = 0;
      d->AnimString = t;
    }
  }
}

// The tables of a decimation, kept per thread from call to call: a large
// mesh's tables are hundreds of megabytes, whose fresh pages the kernel would
// clear on every call. Tables far larger than a call needed are handed back
// after it. A decimation started while another one on the same thread is
// under way (a task taken meanwhile) has tables of its own.
class KeptTables {
 public:
  KeptTables() : own_(taken_) {
    if (!own_) {
      taken_ = true;
      s.swap_tables(spare_);
    }
  }
  ~KeptTables() {
    if (own_) return;
    s.swap_tables(spare_);
    taken_ = false;
    if (need && spare_.table_bytes() > 4 * need + ((size_t)64 << 20)) spare_ = Simplifyier();
  }
  KeptTables(const KeptTables&) = delete;
  KeptTables& operator=(const KeptTables&) = delete;
  Simplifyier s;
  size_t need = 0;  // the bytes of the call's tables, once they are filled

 private:
  bool own_;
  static thread_local Simplifyier spare_;
  static thread_local bool taken_;
};
thread_local Simplifyier KeptTables::spare_;
thread_local bool KeptTables::taken_ = false;

// The decimation of a whole object (borders protected or not).
CObject3D* Whole(CObject3D* obj, int percent, int protect, float aggressiveness, bool leftShift) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.mp0 = obj->Vertices[f.v0].Map;
    f.mp1 = obj->Vertices[f.v1].Map;
    f.mp2 = obj->Vertices[f.v2].Map;
  }
  CObject3D* r;
  {
    // Vertices at one place merge whatever their mapping; each corner keeps its own.
    KeptTables kept;
    Simplifyier& s = kept.s;
    if (!s.load_weld(obj, SMALLF, 100.0f, protect)) return obj->Duplicate2();
    const int faces = (int)s.triangles.size();
    kept.need = (size_t)faces * (sizeof(Simplifyier::Triangle) + sizeof(Simplifyier::TriangleAttrs) +
                                 6 * sizeof(Simplifyier::TriangleRef)) +
                s.vertices.size() * sizeof(Simplifyier::Vertex);
    int64_t target = (int64_t)percent * faces / 100;
    if (target > faces) target = faces;
    if (target < 0) target = 0;
    s.simplify_mesh((int)target, aggressiveness, false);
    r = s.get();
  }
  LinearMappingApprox(r, leftShift);
  CarryValues(r, obj);
  return r;
}

// Selection copied into the face tags; true when any face is selected.
bool TagSelection(CObject3D* obj) {
  bool any = false;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = f.tag2;
    any = any || f.tag != 0;
  }
  return any;
}

typedef CObject3D* (*WholeEntry)(CObject3D*, int, bool);

// The selected faces reduced by entry, appended to the rest without a weld.
CObject3D* SelectedThrough(CObject3D* obj, int percent, WholeEntry entry, bool leftShift) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const bool any = TagSelection(obj);
  CObject3D* rest = obj->DuplicateSelected2(0);
  if (!any || obj->nFaces <= 0) {
    ModellingMessage(kSelectFaces);
    return rest ? rest : obj->Duplicate2();
  }
  CObject3D* sel = obj->DuplicateSelected2(1);
  if (!sel) {
    ModellingMessage(kSelectFaces);
    if (rest) DeleteObject(rest);
    return obj->Duplicate2();
  }
  CObject3D* red = entry(sel, percent, leftShift);
  DeleteObject(sel);
  LinearMappingApprox(red, leftShift);
  if (!rest) return red;
  if (red) {
    rest->Add(red);
    DeleteObject(red);
  }
  return rest;
}

// What face f carries to the result.
Simplifyier::TriangleAttrs AttrsOf(const CFace& f) {
  Simplifyier::TriangleAttrs a;
  a.uvs[0] = f.mp0;
  a.uvs[1] = f.mp1;
  a.uvs[2] = f.mp2;
  a.texture = f.nT;
  a.texture2 = f.nT2;
  a.reference = f.ref;
  return a;
}

}  // namespace

// ---------------------------------------------------------------------------
// Simplifyier

void Simplifyier::load(CObject3D* obj, int protectBorders) {
  triangles.clear();
  attrs.clear();
  vertices.clear();
  refs.clear();
  markBorderFaces = false;
  if (!obj || !AllFaceCornersValid(*obj) || obj->nFaces >= kMaxTriangles) return;
  if (protectBorders) obj->SetF012();
  fill(obj);
  for (size_t i = 0; i < triangles.size(); ++i) {
    const CFace& f = obj->Faces[i];
    triangles[i].borderFace = protectBorders && (f.f01 < 0 || f.f12 < 0 || f.f20 < 0) ? 1 : 0;
  }
}

bool Simplifyier::load_weld(CObject3D* obj, float dist, float mapDist, int protectBorders) {
  triangles.clear();
  attrs.clear();
  vertices.clear();
  refs.clear();
  markBorderFaces = false;
  // The records move within obj's arrays: a second copy of a large mesh's
  // records would outweigh the tables.
  if (!WeldVertices(obj, dist, mapDist, where, from, true)) return false;
  const CVertex* V = obj->Vertices;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag2 = where[(size_t)i];
  // The faces whose three welded corners differ stay, in order.
  int faces = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    const int a = where[(size_t)f.v0], b = where[(size_t)f.v1], c = where[(size_t)f.v2];
    faces += a != b && b != c && c != a;
  }
  if (faces == 0 || faces >= kMaxTriangles) return false;
  triangles.reserve((size_t)faces);
  attrs.reserve((size_t)faces);
  vertices.reserve(from.size());
  refs.reserve((size_t)faces * 6);
  for (int j : from) {
    const CVertex& s = V[j];
    Vertex v;
    v.p = s.Stok;
    memcpy(v.bones, &s.Map2, sizeof v.bones);
    v.weights[0] = s.Diffuse.r, v.weights[1] = s.Diffuse.g, v.weights[2] = s.Diffuse.b, v.weights[3] = s.Diffuse.a;
    vertices.push_back(v);
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    const int a = where[(size_t)f.v0], b = where[(size_t)f.v1], c = where[(size_t)f.v2];
    if (a == b || b == c || c == a) continue;
    Triangle t;
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    t.n = f.Norm;
    triangles.push_back(t);
    attrs.push_back(AttrsOf(f));
  }
  // The faces with an open edge are marked by the border walk of the first pass.
  markBorderFaces = protectBorders != 0;
  return true;
}

void Simplifyier::fill(const CObject3D* obj) {
  triangles.reserve((size_t)obj->nFaces);
  attrs.reserve((size_t)obj->nFaces);
  vertices.reserve((size_t)obj->nVertices);
  refs.reserve((size_t)obj->nFaces * 6);
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVertex& s = obj->Vertices[i];
    Vertex v;
    v.p = s.Stok;
    memcpy(v.bones, &s.Map2, sizeof v.bones);
    v.weights[0] = s.Diffuse.r, v.weights[1] = s.Diffuse.g, v.weights[2] = s.Diffuse.b, v.weights[3] = s.Diffuse.a;
    vertices.push_back(v);
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    Triangle t;
    t.v[0] = f.v0, t.v[1] = f.v1, t.v[2] = f.v2;
    t.n = f.Norm;
    triangles.push_back(t);
    attrs.push_back(AttrsOf(f));
  }
}

void Simplifyier::simplify_mesh(int target, float aggressiveness, bool) {
  for (Triangle& t : triangles) t.deleted = 0;
  int deletedTriangles = 0;
  int triangleCount = (int)triangles.size();
  std::vector<int> flags0, flags1;
  flags0.reserve(triangles.size());
  flags1.reserve(triangles.size());
  if (triangleCount > target) {
    // The tests read the positions around each collapse from a compact copy,
    // kept with the vertex records.
    positions.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) positions[i] = vertices[i].p;
    const CVector* P = positions.data();
    auto at = [P](int i) { return P[i]; };
    for (int pass = 0; pass < 100; ++pass) {
      if (triangleCount - deletedTriangles <= target) break;
      update_mesh(pass);
      for (Triangle& t : triangles) t.dirty = 0;
      const float threshold = 0.000000001f * powf((float)(pass + 3), aggressiveness);
      for (size_t i = 0; i < triangles.size(); ++i) {
        Triangle& t = triangles[i];
        if (i + 2 * kAhead < triangles.size()) {
          const Triangle& a = triangles[i + 2 * kAhead];
          if (a.err[3] <= threshold)
            for (int c = 0; c < 3; ++c) Prefetch(vertices[(size_t)a.v[c]]);
          // Then the triangle lists of those vertices.
          const Triangle& b = triangles[i + kAhead];
          if (b.err[3] <= threshold)
            for (int c = 0; c < 3; ++c) __builtin_prefetch(&refs[(size_t)vertices[(size_t)b.v[c]].tstart]);
        }
        if (!(t.err[3] <= threshold) || t.deleted || t.dirty || t.borderFace) continue;
        for (int j = 0; j < 3; ++j) {
          if (!(t.err[j] < threshold)) continue;
          const int i0 = t.v[j], i1 = t.v[(j + 1) % 3];
          Vertex& v0 = vertices[i0];
          Vertex& v1 = vertices[i1];
          if (v0.border != v1.border) continue;
          CVector p;
          calculate_error(i0, i1, p);
          flags0.resize((size_t)v0.tcount);
          flags1.resize((size_t)v1.tcount);
          if (flipped_at(at, p, i1, v0, flags0)) continue;
          if (flipped_at(at, p, i0, v1, flags1)) continue;
          update_uvs_at(at, v0, p, flags0);
          update_uvs_at(at, v1, p, flags1);
          v0.p = p;
          positions[(size_t)i0] = p;
          for (int k = 0; k < 10; ++k) v0.q[k] += v1.q[k];
          const int tstart = (int)refs.size();
          update_triangles(i0, v0, flags0, deletedTriangles);
          update_fan(i0, v1, flags1, deletedTriangles);
          const int tcount = (int)refs.size() - tstart;
          if (tcount <= v0.tcount) {
            if (tcount) memmove(&refs[(size_t)v0.tstart], &refs[(size_t)tstart], (size_t)tcount * sizeof(TriangleRef));
          } else {
            v0.tstart = tstart;
          }
          v0.tcount = tcount;
          break;
        }
        if (triangleCount - deletedTriangles <= target) break;
      }
    }
  }
  compact_mesh();
}

void Simplifyier::update_mesh(int pass) {
  if (pass > 0) {
    size_t dst = 0;
    for (size_t i = 0; i < triangles.size(); ++i)
      if (!triangles[i].deleted) attrs[dst] = attrs[i], triangles[dst++] = triangles[i];
    triangles.resize(dst);
    attrs.resize(dst);
  }
  if (pass == 0) {
    staleBorders = false;
    for (Vertex& v : vertices) {
      for (double& q : v.q) q = 0;
      staleBorders = staleBorders || v.border != 0;
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
      Triangle& t = triangles[i];
      if (i + kAhead < triangles.size())
        for (int c = 0; c < 3; ++c) Prefetch(vertices[(size_t)triangles[i + kAhead].v[c]]);
      const CVector p0 = vertices[t.v[0]].p;
      const CVector n = Unit(Cross(vertices[t.v[1]].p - p0, vertices[t.v[2]].p - p0));
      t.n = n;
      const float d = -n.dot(p0);
      const float plane[10] = {n.x * n.x, n.x * n.y, n.x * n.z, n.x * d, n.y * n.y,
                               n.y * n.z, n.y * d,   n.z * n.z, n.z * d, d * d};
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 10; ++k) vertices[t.v[c]].q[k] += plane[k];
    }
  }
  // The counts and fill positions go through a compact table: the corners
  // reach the vertices at random.
  std::vector<int>& at = scratch;
  at.assign(vertices.size(), 0);
  for (const Triangle& t : triangles)
    for (int c = 0; c < 3; ++c) at[(size_t)t.v[c]]++;
  int tstart = 0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vertex& v = vertices[i];
    v.tstart = tstart;
    v.tcount = at[i];
    at[i] = tstart;
    tstart += v.tcount;
  }
  refs.resize(triangles.size() * 3);
  for (size_t i = 0; i < triangles.size(); ++i) {
    const Triangle& t = triangles[i];
    for (int c = 0; c < 3; ++c) refs[(size_t)at[(size_t)t.v[c]]++] = TriangleRef{(unsigned)i, (unsigned)c};
  }
  if (pass == 0) {
    edge_errors();
    // A vertex is on a border when another vertex shows up in only one of its
    // triangles; counts are kept by id, stamped with the vertex counting.
    const size_t nv = vertices.size();
    stamp.assign(nv, -1);
    count.assign(nv, 0);
    std::vector<int> ids;
    for (Vertex& v : vertices) v.border = 0;
    for (size_t i = 0; i < nv; ++i) {
      const Vertex& v = vertices[i];
      ids.clear();
      for (int j = 0; j < v.tcount; ++j) {
        const Triangle& t = triangles[(size_t)refs[(size_t)(v.tstart + j)].tid];
        for (int c = 0; c < 3; ++c) {
          const int id = t.v[c];
          if (stamp[(size_t)id] != (int)i) {
            stamp[(size_t)id] = (int)i;
            count[(size_t)id] = 0;
            ids.push_back(id);
          }
          count[(size_t)id]++;
        }
      }
      for (int id : ids)
        if (count[(size_t)id] == 1) vertices[(size_t)id].border = 1;
      // An edge leaving v is open when its other end is in one triangle of v.
      if (markBorderFaces) {
        for (int j = 0; j < v.tcount; ++j) {
          const TriangleRef& r = refs[(size_t)(v.tstart + j)];
          Triangle& t = triangles[(size_t)r.tid];
          if (count[(size_t)t.v[(r.tvertex + 1) % 3]] == 1) t.borderFace = 1;
        }
      }
    }
    markBorderFaces = false;
  }
}

void Simplifyier::edge_errors() {
  // An edge's error does not depend on its direction: each edge takes it once,
  // at its lower end, for the two (or more) triangles holding it. The errors
  // are taken before the first pass marks the borders.
  const size_t nv = vertices.size();
  stamp.assign(nv, -1);
  edgeErrors.resize(nv);
  auto error = [this](int v, int w) {
    if (stamp[(size_t)w] != v) {
      CVector p;
      stamp[(size_t)w] = v;
      edgeErrors[(size_t)w] = calculate_error(v, w, p);
    }
    return edgeErrors[(size_t)w];
  };
  for (size_t i = 0; i < nv; ++i) {
    const int v = (int)i, start = vertices[i].tstart, n = vertices[i].tcount;
    if (i + kAhead < nv) Prefetch(vertices[i + kAhead]);
    for (int j = 0; j < n; ++j) {
      const TriangleRef r = refs[(size_t)(start + j)];
      Triangle& t = triangles[(size_t)r.tid];
      if (j + 2 < n) {
        const TriangleRef& a = refs[(size_t)(start + j + 2)];
        const Triangle& u = triangles[(size_t)a.tid];
        Prefetch(vertices[(size_t)u.v[(a.tvertex + 1) % 3]]);
        Prefetch(vertices[(size_t)u.v[(a.tvertex + 2) % 3]]);
      }
      // The edge leaving v at corner s, and the one coming into it.
      const int s = r.tvertex, out = t.v[(s + 1) % 3], in = t.v[(s + 2) % 3];
      if (out >= v) t.err[s] = error(v, out);
      if (in > v) t.err[(s + 2) % 3] = error(v, in);
    }
  }
  for (Triangle& t : triangles) t.err[3] = f_min(t.err[0], f_min(t.err[1], t.err[2]));
}

float Simplifyier::calculate_error(int a, int b, CVector& result) {
  const Vertex& va = vertices[(size_t)a];
  const Vertex& vb = vertices[(size_t)b];
  double q[10];
  for (int k = 0; k < 10; ++k) q[k] = (double)va.q[k] + (double)vb.q[k];
  const bool bothBorder = va.border && vb.border;
  const double det = Det3(q[0], q[1], q[2], q[1], q[4], q[5], q[2], q[5], q[7]);
  const CVector c1 = va.p, c2 = vb.p, c3 = (c1 + c2) * 0.5f;
  if (det != 0 && !bothBorder) {
    const double b0 = -q[3], b1 = -q[6], b2 = -q[8];
    const double inv = 1.0 / det;
    const double x = inv * Det3(b0, q[1], q[2], b1, q[4], q[5], b2, q[5], q[7]);
    const double y = inv * Det3(q[0], b0, q[2], q[1], b1, q[5], q[2], b2, q[7]);
    const double z = inv * Det3(q[0], q[1], b0, q[1], q[4], b1, q[2], q[5], b2);
    const CVector p = CVector{(float)x, (float)y, (float)z};
    // A minimiser more than three edge lengths from the edge comes from a nearly
    // singular quadric (a nearly flat neighbourhood): the collapse tests would
    // refuse it at every pass while its small error let the growing threshold
    // admit coarse collapses elsewhere. Such an edge takes the best of its ends
    // and midpoint.
    const CVector off = p - c3, edge = c2 - c1;
    if (off.dot(off) <= 9 * edge.dot(edge)) {
      result = p;
      return (float)VertexError(q, result.x, result.y, result.z);
    }
  }
  const float e1 = (float)VertexError(q, c1.x, c1.y, c1.z);
  const float e2 = (float)VertexError(q, c2.x, c2.y, c2.z);
  const float e3 = (float)VertexError(q, c3.x, c3.y, c3.z);
  const float e = f_min(e1, f_min(e2, e3));
  if (e1 == e) result = c1;
  if (e2 == e) result = c2;
  if (e3 == e) result = c3;
  return e;
}

// The collapse tests and the mapping update, reading the corner positions
// through at (the vertex records, or the compact copy of the reduction).
template <class At>
bool Simplifyier::flipped_at(At at, const CVector& p, int ib, const Vertex& va, std::vector<int>& flags) const {
  for (int k = 0; k < va.tcount; ++k) {
    const TriangleRef& r = refs[(size_t)(va.tstart + k)];
    const Triangle& t = triangles[(size_t)r.tid];
    if (k + 2 < va.tcount) {
      const size_t ahead = (size_t)refs[(size_t)(va.tstart + k + 2)].tid;
      const char* u = reinterpret_cast<const char*>(&triangles[ahead]);
      __builtin_prefetch(u);
      __builtin_prefetch(u + sizeof(Triangle) - 1);
      // The mapping the update after the tests reads.
      const char* m = reinterpret_cast<const char*>(&attrs[ahead]);
      __builtin_prefetch(m);
      __builtin_prefetch(m + sizeof(TriangleAttrs) - 1);
    }
    if (t.deleted) continue;
    // A protected border face neither moves nor vanishes: the border and the
    // faces along it stay as they were.
    if (t.borderFace) return true;
    const int s = r.tvertex;
    const int id1 = t.v[(s + 1) % 3], id2 = t.v[(s + 2) % 3];
    if (id1 == ib || id2 == ib) {
      flags[(size_t)k] = 1;
      continue;
    }
    const CVector d1 = Unit(at(id1) - p);
    const CVector d2 = Unit(at(id2) - p);
    if (fabsf(d1.dot(d2)) > 0.999f) return true;
    const CVector n = Unit(Cross(d1, d2));
    flags[(size_t)k] = 0;
    const float along = n.dot(t.n);
    if (!(along >= 0.1f)) return true;
  }
  return false;
}

template <class At>
void Simplifyier::update_uvs_at(At at, const Vertex& v, const CVector& p, const std::vector<int>& flags) {
  for (int k = 0; k < v.tcount; ++k) {
    const TriangleRef& r = refs[(size_t)(v.tstart + k)];
    const Triangle& t = triangles[(size_t)r.tid];
    if (t.deleted || flags[(size_t)k]) continue;
    CVector2* uvs = attrs[(size_t)r.tid].uvs;
    const CVector a = at(t.v[0]), b = at(t.v[1]), c = at(t.v[2]);
    const CVector e0 = b - a, e1 = c - a, e2 = p - a;
    const float d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = e2.dot(e0), d21 = e2.dot(e1);
    const float den = d00 * d11 - d01 * d01;
    const float wv = (d11 * d20 - d01 * d21) / den;
    const float ww = (d00 * d21 - d01 * d20) / den;
    const float wu = (float)(1.0 - ((double)wv + (double)ww));
    uvs[r.tvertex] = uvs[0] * wu + uvs[1] * wv + uvs[2] * ww;
  }
}

bool Simplifyier::flipped(const CVector& p, int, int ib, const Vertex& va, const Vertex&, std::vector<int>& flags) {
  return flipped_at([this](int i) { return vertices[(size_t)i].p; }, p, ib, va, flags);
}

void Simplifyier::update_uvs(int, const Vertex& v, const CVector& p, const std::vector<int>& flags) {
  update_uvs_at([this](int i) { return vertices[(size_t)i].p; }, v, p, flags);
}

void Simplifyier::update_triangles(int ia, const Vertex& v, const std::vector<int>& flags, int& deletedTriangles) {
  fanErrors.clear();
  update_fan(ia, v, flags, deletedTriangles);
}

float Simplifyier::fan_error(int ia, int other) {
  for (const EdgeError& e : fanErrors)
    if (e.other == other) return e.err;
  CVector p;
  const float err = calculate_error(ia, other, p);
  fanErrors.push_back(EdgeError{other, err});
  return err;
}

void Simplifyier::update_fan(int ia, const Vertex& v, const std::vector<int>& flags, int& deletedTriangles) {
  // Appending may move the table: the vertex's entries are read by index.
  const int start = v.tstart, count = v.tcount;
  for (int k = 0; k < count; ++k) {
    const TriangleRef r = refs[(size_t)(start + k)];
    Triangle& t = triangles[(size_t)r.tid];
    if (k + 2 < count) {
      const TriangleRef& a = refs[(size_t)(start + k + 2)];
      const Triangle& u = triangles[(size_t)a.tid];
      Prefetch(vertices[(size_t)u.v[(a.tvertex + 1) % 3]]);
      Prefetch(vertices[(size_t)u.v[(a.tvertex + 2) % 3]]);
    }
    if (t.deleted) continue;
    if (flags[(size_t)k]) {
      t.deleted = 1;
      ++deletedTriangles;
      continue;
    }
    const int c = r.tvertex, o = (c + 1) % 3, o2 = (c + 2) % 3;
    t.v[c] = ia;
    t.dirty = 1;
    // The edge across from the moved corner keeps its error, unless it holds ia
    // too or joins two border vertices (errors of the first pass were taken
    // before the border marks).
    t.err[c] = fan_error(ia, t.v[o]);
    const Vertex& vo = vertices[(size_t)t.v[o]];
    const Vertex& vo2 = vertices[(size_t)t.v[o2]];
    if (!staleBorders && t.v[o] != ia && t.v[o2] != ia && !(vo.border && vo2.border)) {
    } else {
      CVector p;
      t.err[o] = calculate_error(t.v[o], t.v[o2], p);
    }
    t.err[o2] = fan_error(ia, t.v[o2]);
    t.err[3] = f_min(t.err[0], f_min(t.err[1], t.err[2]));
    refs.push_back(r);
  }
}

void Simplifyier::compact_mesh() {
  for (Vertex& v : vertices) v.tcount = 0;
  size_t dst = 0;
  for (size_t i = 0; i < triangles.size(); ++i) {
    if (triangles[i].deleted) continue;
    attrs[dst] = attrs[i];
    triangles[dst++] = triangles[i];
    for (int c = 0; c < 3; ++c) vertices[(size_t)triangles[i].v[c]].tcount = 1;
  }
  triangles.resize(dst);
  attrs.resize(dst);
  size_t used = 0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (!vertices[i].tcount) continue;
    vertices[i].tstart = (int)used;
    Vertex& d = vertices[used];
    const Vertex& s = vertices[i];
    d.p = s.p;
    memcpy(d.bones, s.bones, sizeof d.bones);
    memcpy(d.weights, s.weights, sizeof d.weights);
    ++used;
  }
  for (Triangle& t : triangles)
    for (int c = 0; c < 3; ++c) t.v[c] = vertices[(size_t)t.v[c]].tstart;
  vertices.resize(used);
}

CObject3D* Simplifyier::get() {
  // The vertex list grows with the copies a differing corner mapping needs: a
  // corner whose mapping is off its vertex's by more than SMALLF2 takes a copy
  // of its own; the others move the vertex's mapping to theirs.
  struct Use {
    CVector2 map;
    int count;
  };
  const size_t nv = vertices.size(), nt = triangles.size();
  std::vector<Use> use(nv, Use{CVector2{}, 0});
  std::vector<int> source;  // the vertex of each copy
  std::vector<CVector2> copyMap;
  corners.resize(nt * 3);
  for (size_t i = 0; i < nt; ++i) {
    const Triangle& t = triangles[i];
    const TriangleAttrs& a = attrs[i];
    for (int j = 0; j < 3; ++j) {
      int id = t.v[j];
      const CVector2 uv = a.uvs[j];
      Use& u = use[(size_t)id];
      if (u.count > 0 && (u.map - uv).Norme() > SMALLF2) {
        source.push_back(id);
        copyMap.push_back(uv);
        id = (int)(nv + source.size() - 1);
      } else {
        u.map = uv;
        u.count++;
      }
      corners[i * 3 + (size_t)j] = id;
    }
  }
  const size_t total = nv + source.size();
  CObject3D* r = new CObject3D;
  // Every record is written whole, so the arrays are not zeroed first.
  CVertex* out = total ? new CVertex[total] : nullptr;
  if (out) AdviseHugePages(out, total * sizeof(CVertex));
  for (size_t i = 0; i < total; ++i) {
    const bool copy = i >= nv;
    const Vertex& v = vertices[copy ? (size_t)source[i - nv] : i];
    CVertex d = CVertex();
    d.Stok = v.p;
    memcpy(&d.Map2, v.bones, sizeof v.bones);
    d.Diffuse.r = v.weights[0], d.Diffuse.g = v.weights[1], d.Diffuse.b = v.weights[2], d.Diffuse.a = v.weights[3];
    d.Map = copy ? copyMap[i - nv] : use[i].map;
    memcpy(static_cast<void*>(&out[i]), &d, sizeof d);
  }
  CFace* faces = nt ? new CFace[nt] : nullptr;
  if (faces) AdviseHugePages(faces, nt * sizeof(CFace));
  for (size_t i = 0; i < nt; ++i) {
    const TriangleAttrs& t = attrs[i];
    CFace f = CFace();
    f.Init(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    f.mp0 = out[f.v0].Map;
    f.mp1 = out[f.v1].Map;
    f.mp2 = out[f.v2].Map;
    f.ref = t.reference;
    f.nT = t.texture;
    f.nT2 = t.texture2;
    memcpy(static_cast<void*>(&faces[i]), &f, sizeof f);
  }
  r->Vertices = out;
  r->Faces = faces;
  r->nVertices = (int)total;
  r->nFaces = (int)nt;
  r->Status = 2;
  r->Status2 = 2;
  r->SetFaces();
  r->CalculateNormals(-1);
  return r;
}

void Simplifyier::swap_tables(Simplifyier& o) {
  triangles.swap(o.triangles);
  attrs.swap(o.attrs);
  vertices.swap(o.vertices);
  refs.swap(o.refs);
  fanErrors.swap(o.fanErrors);
  scratch.swap(o.scratch);
  positions.swap(o.positions);
  where.swap(o.where);
  from.swap(o.from);
  stamp.swap(o.stamp);
  count.swap(o.count);
  corners.swap(o.corners);
  edgeErrors.swap(o.edgeErrors);
}

size_t Simplifyier::table_bytes() const {
  return triangles.capacity() * sizeof(Triangle) + attrs.capacity() * sizeof(TriangleAttrs) +
         vertices.capacity() * sizeof(Vertex) + refs.capacity() * sizeof(TriangleRef) +
         fanErrors.capacity() * sizeof(EdgeError) + positions.capacity() * sizeof(CVector) +
         (scratch.capacity() + where.capacity() + from.capacity() + stamp.capacity() + count.capacity() +
          corners.capacity()) *
             sizeof(int) +
         edgeErrors.capacity() * sizeof(float);
}

// ---------------------------------------------------------------------------
// Attribute formulas

CVector barycentric(const CVector& p, const CVector& a, const CVector& b, const CVector& c) {
  const CVector v0 = b - a, v1 = c - a, v2 = p - a;
  const float d00 = v0.dot(v0), d01 = v0.dot(v1), d11 = v1.dot(v1), d20 = v2.dot(v0), d21 = v2.dot(v1);
  float den = d00 * d11 - d01 * d01;
  if (den == 0) den = 1;
  const float v = (d11 * d20 - d01 * d21) / den;
  const float w = (d00 * d21 - d01 * d20) / den;
  return CVector{1.0f - v - w, v, w};
}

CVector interpolate(const CVector& p, const CVector& a, const CVector& b, const CVector& c, const CVector* attrs) {
  const CVector w = barycentric(p, a, b, c);
  return attrs[0] * w.x + attrs[1] * w.y + attrs[2] * w.z;
}

// ---------------------------------------------------------------------------
// Entries

void LinearMappingApprox(CObject3D* obj, bool leftShift) {
  if (!obj) return;
  // Within the object's arrays where it has no key frames: a large result's
  // records are not copied twice more.
  const float mapDist = leftShift ? SMALLF3 * 4 : SMALLF2 * 0.5f;
  if (ConvertLinearInPlace(obj, SMALLF, mapDist)) return;
  CObject3D* welded = ConvertLinear(obj, SMALLF, mapDist);
  if (!welded) return;
  ReplaceArrays(obj, welded->Vertices, welded->nVertices, welded->Faces, welded->nFaces);
  welded->Vertices = nullptr;
  welded->Faces = nullptr;
  welded->nVertices = welded->nFaces = 0;
  DropKeys(obj);
  for (int k = 0; k < KeyCount(welded); ++k) {
    obj->Keys[k] = welded->Keys[k];
    welded->Keys[k] = nullptr;
  }
  obj->nKeys = KeyCount(welded);
  welded->nKeys = 0;
  // The faces' corner pointers were set by the weld into the arrays taken over.
  DeleteObject(welded);
}

CObject3D* ReduceSimplyfier(CObject3D* obj, int percent, bool leftShift) {
  return Whole(obj, percent, 1, 7.0f, leftShift);
}

CObject3D* ReduceSimplyfierAgressive(CObject3D* obj, int percent, bool leftShift) {
  return Whole(obj, percent, 1, 10.0f, leftShift);
}

CObject3D* ReduceSimplyfierEdges(CObject3D* obj, int percent, bool leftShift) {
  return Whole(obj, percent, 0, 10.0f, leftShift);
}

CObject3D* ReduceSimplyfierSelect(CObject3D* obj, int percent, bool leftShift) {
  return SelectedThrough(obj, percent, ReduceSimplyfier, leftShift);
}

CObject3D* ReduceSimplyfierAggressiveSelect(CObject3D* obj, int percent, bool leftShift) {
  return SelectedThrough(obj, percent, ReduceSimplyfierAgressive, leftShift);
}

CObject3D* ReduceSimplyfierEdgesSelect(CObject3D* obj, int percent, bool leftShift) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const bool any = TagSelection(obj);
  CObject3D* rest = obj->DuplicateSelected2(0);
  if (!any || obj->nFaces <= 0) {
    ModellingMessage(kSelectFaces);
    CObject3D* r = rest ? rest : obj->Duplicate2();
    LinearMappingApprox(r, leftShift);
    return r;
  }
  CObject3D* sel = obj->DuplicateSelected2(1);
  if (!sel) {
    ModellingMessage(kSelectFaces);
    if (rest) DeleteObject(rest);
    return obj->Duplicate2();
  }
  CObject3D* red = Whole(sel, percent, 0, 10.0f, leftShift);
  DeleteObject(sel);
  CObject3D* r = red;
  if (rest) {
    if (red) {
      rest->Add(red);
      DeleteObject(red);
    }
    r = rest;
  }
  if (!r) return nullptr;
  // The seam welds where the mappings agree.
  LinearMappingApprox(r, leftShift);
  CarryValues(r, obj);
  return r;
}

CObject3D* ReduceSimplyfierAgressiveSelect(CObject3D* obj, int percent, bool faceEdition, bool leftShift) {
  if (faceEdition) return ReduceSimplyfierAggressiveSelect(obj, percent, leftShift);
  return ReduceSimplyfierAgressive(obj, percent, leftShift);
}

CObject3D* ReduceSimplyfierAgressiveEdgesSelect(CObject3D* obj, int percent, bool faceEdition, bool leftShift) {
  if (faceEdition) return ReduceSimplyfierAggressiveSelect(obj, percent, leftShift);
  return ReduceSimplyfierEdges(obj, percent, leftShift);
}
