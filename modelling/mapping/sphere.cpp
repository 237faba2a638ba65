// Spherical mapping with its seam passes and organic relaxation, and the small
// mapping utilities of the same module.
#include "modelling/mapping/sphere.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: asinf(), atanf(), sqrtf()
#include <stddef.h>  // Required for: size_t

#include <new>     // Required for: std::nothrow
#include <vector>  // Required for: std::vector

#include "mesh/object/object3d.h"
#include "modelling/mapping/mp.h"

namespace sphere_map {

const float kPi = 3.14159265f;
const float kTwoPi = 6.2831853f;

bool Sound(const CObject3D* obj) { return obj && AllFaceCornersValid(*obj); }

// The longitude of (a, b): from a towards b, in 0..2 pi.
float Longitude(float a, float b) {
  if (a > 0) {
    float t = atanf(b / a);
    if (t < 0) t += kTwoPi;
    return t;
  }
  if (a < 0) return kPi - atanf(b / -a);
  return b > 0 ? kPi * 0.5f : kPi * 1.5f;
}

// asin(s / r), 0 when r is 0; the quotient is held in -1..1 against rounding.
float Latitude(float s, float r) {
  if (!(r > 0)) return 0.0f;
  float q = s / r;
  if (q > 1.0f) q = 1.0f;
  if (q < -1.0f) q = -1.0f;
  return asinf(q);
}

// |p| as the squared length times its reciprocal square root.
float Length(float x, float y, float z) {
  const float d = x * x + y * y + z * z;
  return d > 0 ? d * (1.0f / sqrtf(d)) : 0.0f;
}

// (t - lo) / (hi - lo), 0 when the range is empty.
float Unit(float t, float lo, float hi) { return hi > lo ? (t - lo) / (hi - lo) : 0.0f; }


// The first corner (0, 1, 2) of a face whose value is above 0.75 when two of
// its corners differ by more than 0.75; -1 otherwise.
int SeamCorner(const float t[3]) {
  const float d01 = t[0] - t[1], d12 = t[1] - t[2], d20 = t[2] - t[0];
  const bool wide = d01 > 0.75f || -d01 > 0.75f || d12 > 0.75f || -d12 > 0.75f || d20 > 0.75f || -d20 > 0.75f;
  if (!wide) return -1;
  for (int k = 0; k < 3; ++k)
    if (t[k] > 0.75f) return k;
  return -1;
}

// The range of the vertices' Map, from the start values 10000 and -10000.
void MapRange(const CObject3D* obj, float* umin, float* umax, float* vmin, float* vmax) {
  *umin = *vmin = 10000.0f;
  *umax = *vmax = -10000.0f;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector2& m = obj->Vertices[i].Map;
    if (m.u < *umin) *umin = m.u;
    if (m.u > *umax) *umax = m.u;
    if (m.v < *vmin) *vmin = m.v;
    if (m.v > *vmax) *vmax = m.v;
  }
}

}  // namespace sphere_map

bool AppendVertexCopies(CObject3D* obj, const std::vector<int>& sources) {
  const int n = obj->nVertices, extra = (int)sources.size();
  CVertex* vertices = new (std::nothrow) CVertex[(size_t)n + extra]();
  if (!vertices) return false;
  std::vector<CShortVertex*> keys;
  for (int k = 0; k < obj->nKeys && k < MAX_KEYS; ++k) {
    CShortVertex* to = nullptr;
    if (obj->Keys[k]) {
      to = new (std::nothrow) CShortVertex[(size_t)n + extra]();
      if (!to) {
        for (CShortVertex* p : keys) delete[] p;
        delete[] vertices;
        return false;
      }
      for (int i = 0; i < n; ++i) to[i] = obj->Keys[k][i];
      for (int i = 0; i < extra; ++i) to[n + i] = obj->Keys[k][sources[i]];
    }
    keys.push_back(to);
  }
  for (int i = 0; i < n; ++i) vertices[i] = obj->Vertices[i];
  for (int i = 0; i < extra; ++i) vertices[n + i] = obj->Vertices[sources[i]];
  delete[] obj->Vertices;
  obj->Vertices = vertices;
  obj->nVertices = n + extra;
  for (size_t k = 0; k < keys.size(); ++k) {
    delete[] obj->Keys[k];
    obj->Keys[k] = keys[k];
  }
  return true;
}

void MappingBdCyl(CObject3D* obj, int axis) {
  if (!obj || axis < 0 || axis > 2) return;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const float x = v.Stok.x, y = v.Stok.y, z = v.Stok.z;
    const float r = sphere_map::Length(x, y, z);
    float lat, lon;
    if (axis == 0) {
      lat = sphere_map::Latitude(y, r), lon = sphere_map::Longitude(x, z);
    } else if (axis == 1) {
      lat = sphere_map::Latitude(z, r), lon = sphere_map::Longitude(y, x);
    } else {
      lat = sphere_map::Latitude(x, r), lon = sphere_map::Longitude(z, y);
    }
    v.Map.u = lat * 0.31830987f + 0.5f;
    v.Map.v = lon * 0.15915494f;
  }
}

int DoubleVerticesTagDegen(CObject3D* obj) {
  if (!sphere_map::Sound(obj) || obj->nFaces <= 0) return 0;
  if ((long long)obj->nVertices + 2LL * obj->nFaces > INT_MAX) return 0;
  // Each corner copied: its face, its corner and the shifts of its copy.
  struct Copy {
    int face, corner;
    bool u, v;
  };
  std::vector<Copy> copies;
  std::vector<int> sources;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    float tv[3], tu[3];
    for (int k = 0; k < 3; ++k) tu[k] = obj->Vertices[c[k]].Map.u, tv[k] = obj->Vertices[c[k]].Map.v;
    const int kv = sphere_map::SeamCorner(tv), ku = sphere_map::SeamCorner(tu);
    if (kv >= 0) copies.push_back({i, kv, false, true});
    if (ku >= 0) {
      if (ku == kv)
        copies.back().u = true;
      else
        copies.push_back({i, ku, true, false});
    }
  }
  if (copies.empty()) return 0;
  for (const Copy& c : copies) {
    const CFace& f = obj->Faces[c.face];
    sources.push_back(c.corner == 0 ? f.v0 : c.corner == 1 ? f.v1 : f.v2);
  }
  const int first = obj->nVertices;
  if (!AppendVertexCopies(obj, sources)) return 0;
  for (size_t j = 0; j < copies.size(); ++j) {
    const Copy& c = copies[j];
    const int index = first + (int)j;
    CVertex& v = obj->Vertices[index];
    if (c.u) v.Map.u -= 1.0f;
    if (c.v) v.Map.v -= 1.0f;
    CFace& f = obj->Faces[c.face];
    if (c.corner == 0)
      f.v0 = index;
    else if (c.corner == 1)
      f.v1 = index;
    else
      f.v2 = index;
  }
  obj->SetFaces();
  obj->CalculateNormals(-1);
  return 1;
}

bool MapAplatir(CObject3D* obj, int axis, int organic) {
  if (!sphere_map::Sound(obj)) return false;
  obj->SetF012();
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag2 = 0;
  obj->Modified = 1;
  MappingBdCyl(obj, axis);
  // Values start in 0..1 and copies go below 0.25, so each face is copied at
  // most twice per coordinate; the bound only guards against surprises.
  for (int pass = 0; pass < 64 && DoubleVerticesTagDegen(obj); ++pass) {
  }
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0, obj->Faces[i].tag2 = 0;

  if (organic) {
    for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
    MP relax;
    if (relax.init(obj)) {
      relax.act(32, 4, 0, 0.0f, 0.0f, 1.0f, 1.0f);
      double su = 0, sv = 0;
      for (int i = 0; i < relax.nv; ++i) su += relax.u(i), sv += relax.v(i);
      const float mu = relax.nv > 0 ? (float)(su / relax.nv) : 0.0f;
      const float mv = relax.nv > 0 ? (float)(sv / relax.nv) : 0.0f;
      for (int i = 0; i < relax.nv; ++i) obj->Vertices[i].Map.Init(relax.u(i) - mu, relax.v(i) - mv);
    }
  }

  float umin, umax, vmin, vmax;
  sphere_map::MapRange(obj, &umin, &umax, &vmin, &vmax);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVector2& m = obj->Vertices[i].Map;
    m.Init(sphere_map::Unit(m.u, umin, umax), sphere_map::Unit(m.v, vmin, vmax));
  }
  if (obj->nFaces > 0) obj->Minimal();
  obj->Modified = 1;
  return true;
}

void MappingBd(CObject3D* obj, int type) {
  if (!obj || type < 0 || type > 2) return;
  CVector lo{10000000.0f, 10000000.0f, 10000000.0f}, hi{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < obj->nVertices; ++i) GrowBox(&lo, &hi, obj->Vertices[i].Stok);
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    CVector2& m = obj->Vertices[i].Map;
    if (type == 0)
      m.Init(sphere_map::Unit(p.y, lo.y, hi.y), sphere_map::Unit(p.z, lo.z, hi.z));
    else if (type == 1)
      m.Init(sphere_map::Unit(p.x, lo.x, hi.x), sphere_map::Unit(p.z, lo.z, hi.z));
    else
      m.Init(sphere_map::Unit(p.x, lo.x, hi.x), sphere_map::Unit(p.y, lo.y, hi.y));
  }
}

void MappingCooOfs(CObject3D* obj, float uOrigin, float vOrigin, float uSize, float vSize) {
  if (!obj || obj->nVertices <= 0) return;
  float umin, umax, vmin, vmax;
  sphere_map::MapRange(obj, &umin, &umax, &vmin, &vmax);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVector2& m = obj->Vertices[i].Map;
    m.u = umax > umin ? (m.u - umin) * uSize / (umax - umin) + uOrigin : uOrigin;
    m.v = vmax > vmin ? (m.v - vmin) * vSize / (vmax - vmin) + vOrigin : vOrigin;
  }
}

void DoubleVerticesTag(CObject3D* obj) {
  if (!sphere_map::Sound(obj) || obj->nFaces <= 0) return;
  // The corners that get a copy, found on a scratch copy of the tags.
  std::vector<int> tags((size_t)obj->nVertices);
  for (int i = 0; i < obj->nVertices; ++i) tags[i] = obj->Vertices[i].tag;
  std::vector<int> sources, slots;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      if (tags[c[k]] < 2) continue;
      tags[c[k]] = 1;
      sources.push_back(c[k]);
      slots.push_back(3 * i + k);
    }
  }
  if (sources.empty()) return;
  const int first = obj->nVertices;
  if (!AppendVertexCopies(obj, sources)) return;
  for (size_t j = 0; j < sources.size(); ++j) obj->Vertices[sources[j]].tag = obj->Vertices[first + j].tag = 1;
  for (size_t j = 0; j < slots.size(); ++j) {
    CFace& f = obj->Faces[slots[j] / 3];
    const int k = slots[j] % 3, index = first + (int)j;
    if (k == 0)
      f.v0 = index;
    else if (k == 1)
      f.v1 = index;
    else
      f.v2 = index;
  }
  obj->SetFaces();
  obj->CalculateNormals(-1);
}

CVector2 MapSpherie(float x, float y, float z) {
  const float r = sphere_map::Length(x, y, z);
  return CVector2{{sphere_map::Longitude(z, x) * 0.15915494f}, {sphere_map::Latitude(y, r) / sphere_map::kPi + 0.5f}};
}

float lenFace(CObject3D* obj, int face) {
  if (!obj || face < 0 || face >= obj->nFaces || !obj->Faces) return 0.0f;
  const CFace& f = obj->Faces[face];
  const int n = obj->nVertices;
  if (f.v0 < 0 || f.v0 >= n || f.v1 < 0 || f.v1 >= n || f.v2 < 0 || f.v2 >= n) return 0.0f;
  const CVector& a = obj->Vertices[f.v0].Stok;
  const CVector& b = obj->Vertices[f.v1].Stok;
  const CVector& c = obj->Vertices[f.v2].Stok;
  float m = (b - a).Norme();
  const float e = (c - b).Norme(), g = (a - c).Norme();
  if (e > m) m = e;
  if (g > m) m = g;
  return m;
}
