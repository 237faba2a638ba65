// Whole-object rebuilds: welding by grid cells, turning inside out, moving the
// vertices onto the sphere through the farthest one, and that sphere's radius.
#include <float.h>   // Required for: FLT_MIN
#include <math.h>    // Required for: sqrtf(), truncf()
#include <stdint.h>  // Required for: uint64_t, INT32_MIN, INT32_MAX
#include <stdlib.h>  // Required for: calloc()
#include <string.h>  // Required for: memcpy()

#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"

namespace {

// The object-level values these rebuilds carry (Status2 only when asked).
void CopyValues(CObject3D* r, const CObject3D* s, bool status2) {
  const int own = r->Status2;
  CopyObjectValues(r, s);
  if (!status2) r->Status2 = own;
}

// One coordinate's cell: the product truncated toward zero. Products past the
// 32-bit range take its ends; NaN takes the lowest cell.
inline int CellOf(float v, float s) {
  const float f = v * s;
  if (!(f > -2147483648.0f)) return INT32_MIN;
  if (f >= 2147483648.0f) return INT32_MAX;
  return (int)f;
}

struct CellKey {
  int x, y, z;
  bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellKeyHash {
  size_t operator()(const CellKey& k) const {
    uint64_t h = (uint64_t)(uint32_t)k.x * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t)(uint32_t)k.y * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= (uint64_t)(uint32_t)k.z * 0x165667B19E3779F9ull + (h >> 32);
    return (size_t)(h ^ (h >> 31));
  }
};

// R squared: the largest squared vertex distance from the origin; 0 below the
// smallest normal float and when there is no vertex.
float LargestSquare(const CObject3D* o) {
  float m = 0;
  for (int i = 0; i < o->nVertices; ++i) {
    const float l = o->Vertices[i].Stok.Norme2();
    if (l > m) m = l;
  }
  return m < FLT_MIN ? 0.0f : m;
}

}  // namespace

CObject3D* CObject3D::Regroupe2(float c) {
  CObject3D* r = new CObject3D;
  naming(r->Name, Name);
  const int nv = nVertices > 0 && Vertices ? nVertices : 0;
  const int nf = nFaces > 0 && Faces ? nFaces : 0;
  CVertex* V = Vertices;

  // Without a positive tolerance there is no grid: every vertex stays.
  const bool weld = c > 0;
  const float s = weld ? truncf(1.0f / c) : 0.0f;
  // The first vertex of a cell keeps it; later ones take its new index. A
  // first-vertex table per cell gives the same answer as comparing each vertex
  // with all earlier ones.
  std::unordered_map<CellKey, int, CellKeyHash> first;
  if (weld) first.reserve((size_t)nv);
  int count = 0;
  for (int i = 0; i < nv; ++i) {
    V[i].tag = 1;
    if (weld) {
      const CVector& p = V[i].Stok;
      const auto at = first.emplace(CellKey{CellOf(p.x, s), CellOf(p.y, s), CellOf(p.z, s)}, count);
      if (!at.second) {
        V[i].tag = 0;
        V[i].tag2 = at.first->second;
        continue;
      }
    }
    V[i].tag2 = count++;
  }

  r->Init(count, nf);
  std::vector<int> kept;
  kept.reserve(count);
  for (int i = 0; i < nv; ++i) {
    if (V[i].tag != 1) continue;
    CVertex& to = r->Vertices[kept.size()];
    to.Stok = V[i].Stok;
    to.Norm = V[i].Norm;
    to.Map = V[i].Map;
    to.Diffuse = V[i].Diffuse;
    memcpy(&to.Map2, &V[i].Map2, sizeof to.Map2);  // bone indices: every bit
    kept.push_back(i);
  }

  // Key frames follow the kept vertices; the records of merged ones are dropped.
  const int nk = KeyCount(this);
  for (int k = 0; k < nk; ++k) {
    CShortVertex* key = count > 0 ? new CShortVertex[count]() : nullptr;
    if (Keys[k])
      for (int j = 0; j < count; ++j) key[j] = Keys[k][kept[j]];
    r->Keys[k] = key;
  }
  r->nKeys = nk;

  // A face whose corners all weld together is dropped; so is one whose corners
  // leave the vertex array.
  int n = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = Faces[i];
    if ((unsigned)f.v0 >= (unsigned)nv || (unsigned)f.v1 >= (unsigned)nv || (unsigned)f.v2 >= (unsigned)nv) continue;
    const int a = V[f.v0].tag2, b = V[f.v1].tag2, d = V[f.v2].tag2;
    if (a == b && b == d) continue;
    CFace& t = r->Faces[n++];
    t.Init(a, b, d);
    t.Norm = f.Norm;
    t.tag = f.tag;
    t.nT = f.nT;
    t.nT2 = f.nT2;
    t.ref = f.ref;
    t.mp0 = f.mp0;
    t.mp1 = f.mp1;
    t.mp2 = f.mp2;
    t.tag2 = (short)i;
    t.f01 = t.f12 = t.f20 = -1;
  }
  r->nFaces = n;
  r->SetFaces();
  CopyValues(r, this, false);
  return r;
}

CObject3D* CObject3D::Regroupe2() { return Regroupe2(SMALLF2); }

CObject3D CObject3D::Regroupe() { return TakeOver(Regroupe2(SMALLF2)); }

CObject3D* CObject3D::Inverse2() {
  CObject3D* r = new CObject3D;
  naming(r->Name, Name);
  const int nv = nVertices > 0 && Vertices ? nVertices : 0;
  const int nf = nFaces > 0 && Faces ? nFaces : 0;
  r->Init(nv, nf);
  for (int i = 0; i < nv; ++i) {
    CVertex& v = r->Vertices[i];
    memcpy(static_cast<void*>(&v), &Vertices[i], sizeof(CVertex));
    v.Norm = -v.Norm;
  }
  int n = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& from = Faces[i];
    // A face with a corner outside the vertex array is dropped.
    if ((unsigned)from.v0 >= (unsigned)nv || (unsigned)from.v1 >= (unsigned)nv || (unsigned)from.v2 >= (unsigned)nv)
      continue;
    CFace& f = r->Faces[n++];
    memcpy(static_cast<void*>(&f), &from, sizeof(CFace));
    ReverseCorners(f);
    f.Norm = -f.Norm;
  }
  r->nFaces = n;
  const int nk = KeyCount(this);
  for (int k = 0; k < nk; ++k) {
    r->Keys[k] = nv > 0 ? new CShortVertex[nv]() : nullptr;
    if (Keys[k] && nv > 0) memcpy(r->Keys[k], Keys[k], sizeof(CShortVertex) * nv);
  }
  r->nKeys = nk;
  if (AnimString) {
    const int len = anim_stringlen(this);
    r->AnimString = static_cast<char*>(calloc(len + 1, 1));
    memcpy(r->AnimString, AnimString, len);
  }
  r->SetFaces();
  CopyValues(r, this, true);
  return r;
}

CObject3D CObject3D::Inverse() { return TakeOver(Inverse2()); }

CObject3D* CObject3D::Normalize2() {
  const float R = sqrtf(LargestSquare(this));
  CObject3D* r = new CObject3D;
  naming(r->Name, Name);
  const int nv = nVertices > 0 && Vertices ? nVertices : 0;
  const int nf = nFaces > 0 && Faces ? nFaces : 0;
  r->Init(nv, nf);
  if (nv > 0) memcpy(static_cast<void*>(r->Vertices), Vertices, sizeof(CVertex) * nv);
  for (int i = 0; i < nv; ++i) {
    CVector& p = r->Vertices[i].Stok;
    // A vertex at the origin has no direction: it stays where it is.
    const float l = p.Norme();
    if (l > 0) p *= R / l;
  }
  if (nf > 0) memcpy(static_cast<void*>(r->Faces), Faces, sizeof(CFace) * nf);
  // Faces with a corner outside the vertex array are dropped.
  int n = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = r->Faces[i];
    if ((unsigned)f.v0 >= (unsigned)nv || (unsigned)f.v1 >= (unsigned)nv || (unsigned)f.v2 >= (unsigned)nv) continue;
    if (n != i) r->Faces[n] = f;
    ++n;
  }
  r->nFaces = n;
  r->SetFaces();
  CopyValues(r, this, true);
  return r;
}

CObject3D CObject3D::Normalize() { return TakeOver(Normalize2()); }

float CObject3D::CalculateRadius() { return sqrtf(LargestSquare(this)); }
