// Inflating tessellation, sphere derivation and displacement: four-way splits
// whose new vertices or corners move along normals, and vertices moved along
// their normals in place.
#include <math.h>    // Required for: floor()
#include <stdint.h>  // Required for: int64_t, uint64_t
#include <string.h>  // Required for: memcpy()

#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/tessellate/subdivision.h"
#include "mesh/topology/quickedges.h"

namespace {

struct Cell {
  int64_t x, y, z;
  bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
  size_t operator()(const Cell& c) const {
    uint64_t h = (uint64_t)c.x * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t)c.y * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= (uint64_t)c.z * 0x165667B19E3779F9ull + (h >> 31);
    return (size_t)(h ^ (h >> 32));
  }
};

int64_t CellOf(float v, double inv) {
  double c = floor((double)v * inv);
  // Far out, floats are coarser than the reach: clamping only adds comparisons.
  if (c > 1e15) c = 1e15;
  if (c < -1e15) c = -1e15;
  return (int64_t)c;
}

// rep[i]: the highest earlier representative closer than SMALLF2 to vertex i, or
// i itself; the vertex tags mark representatives (1) and the others (0). Cells a
// little wider than the reach hold the representatives, so a vertex compares only
// with those of the 27 cells around it, with the same outcome as comparing with
// every earlier representative.
void WeldRepresentatives(CObject3D* o, std::vector<int>& rep) {
  const int nv = o->nVertices;
  CVertex* V = o->Vertices;
  const float reach = SMALLF2;
  for (int i = 0; i < nv; ++i) rep[i] = i, V[i].tag = 1;
  if (!(reach > 0)) return;
  const double inv = 1.0 / (1.5 * (double)reach);
  std::unordered_map<Cell, int, CellHash> head;
  std::vector<int> next(nv, -1);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    // A position that is not finite is never within reach of anything.
    if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z)) continue;
    const Cell c{CellOf(p.x, inv), CellOf(p.y, inv), CellOf(p.z, inv)};
    int best = -1;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto it = head.find(Cell{c.x + dx, c.y + dy, c.z + dz});
          if (it == head.end()) continue;
          for (int n = it->second; n >= 0; n = next[n])
            if (n > best && (p - V[n].Stok).Norme() < reach) best = n;
        }
    if (best >= 0) {
      rep[i] = best;
      V[i].tag = 0;
      continue;
    }
    auto slot = head.emplace(c, -1).first;
    next[i] = slot->second;
    slot->second = i;
  }
}

// The four faces of s in d[0..3] with Norm, nT, nT2 and ref of s.
void FourFacesWithValues(const CFace& s, const int m[3], CFace* d) {
  FourFaces(s, m, d);
  for (int k = 0; k < 4; ++k) {
    d[k].Norm = s.Norm;
    d[k].nT = s.nT;
    d[k].nT2 = s.nT2;
    d[k].ref = s.ref;
  }
}

// The inflating split of every face (selectedOnly false, with weld representatives)
// or of the faces with a non-zero tag.
CObject3D* Inflate(CObject3D* o, float k, bool selectedOnly) {
  if (!AllFaceCornersValid(*o)) return nullptr;
  const int nv = o->nVertices, nf = o->nFaces;
  CVertex* V = o->Vertices;
  std::vector<int> rep(nv > 0 ? nv : 1);
  if (selectedOnly) {
    for (int i = 0; i < nv; ++i) rep[i] = i, V[i].tag = 1;
  } else {
    WeldRepresentatives(o, rep);
  }
  auto split = [selectedOnly](const CFace& f) { return !selectedOnly || f.tag != 0; };

  QuickEdges q;
  q.Init(nv);
  int nSplit = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    if (!split(f)) continue;
    q.Add(f.v0, f.v1);
    q.Add(f.v1, f.v2);
    q.Add(f.v2, f.v0);
    ++nSplit;
  }
  q.Fill();
  const int ne = q.nEdges, total = nv + ne;

  CObject3D* r = new CObject3D;
  r->Init(total, nf + 3 * nSplit);
  if (nv > 0) memcpy(static_cast<void*>(r->Vertices), V, sizeof(CVertex) * nv);
  const int nk = KeyCount(o);
  r->nKeys = nk;
  for (int key = 0; key < nk; ++key) {
    CShortVertex* d = new CShortVertex[total > 0 ? total : 1]();
    for (int i = 0; i < nv; ++i) {
      if (o->Keys[key]) {
        d[i] = o->Keys[key][i];
      } else {
        d[i].Stok = V[i].Stok;
        d[i].Norm = V[i].Norm;
      }
    }
    r->Keys[key] = d;
  }

  for (int e = 0; e < ne; ++e) {
    const int a = q.EdgeA[e], b = q.EdgeB[e];
    CVertex& E = r->Vertices[nv + e];
    const float L = selectedOnly && !q.EdgeShared[e] ? 0.0f : (V[a].Stok - V[b].Stok).Norme();
    E.tag = V[a].tag;
    E.Norm = (V[rep[a]].Norm + V[rep[b]].Norm) * 0.5f;
    E.Stok = (V[a].Stok + V[b].Stok) * 0.5f - E.Norm * (L * k);
    E.Map = (V[a].Map + V[b].Map) * 0.5f;
    memcpy(&E.Map2, &V[a].Map2, sizeof E.Map2);
    E.Diffuse = V[a].Diffuse;
    for (int key = 0; key < nk; ++key) {
      CShortVertex* d = r->Keys[key];
      CShortVertex& K = d[nv + e];
      K.Norm = (d[rep[a]].Norm + d[rep[b]].Norm) * 0.5f;
      K.Stok = (d[a].Stok + d[b].Stok) * 0.5f - K.Norm * (L * k);
    }
  }

  CFace* d = r->Faces;
  for (int i = 0; i < nf; ++i) {
    const CFace& s = o->Faces[i];
    if (split(s)) {
      int m[3];
      EdgeMidpoints(q, s, nv, m);
      FourFacesWithValues(s, m, d);
      d += 4;
    } else {
      SetCorners(*d, s.v0, s.v1, s.v2, s.mp0, s.mp1, s.mp2);
      d->Norm = s.Norm;
      d->nT = s.nT;
      d->nT2 = s.nT2;
      d->ref = s.ref;
      ++d;
    }
  }
  r->SetFaces();
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = 0, r->Faces[i].tag2 = 0;
  q.Free();
  CopyObjectValues(r, o);
  return r;
}

}  // namespace

CObject3D* CObject3D::TesselateInf2(float k) { return Inflate(this, k, false); }

CObject3D* CObject3D::TesselateInfSelected2(float k) { return Inflate(this, k, true); }

CObject3D CObject3D::TesselateInf(float k) { return TakeOver(TesselateInf2(k)); }

CObject3D CObject3D::TesselateInfSelected(float k) { return TakeOver(TesselateInfSelected2(k)); }

CObject3D* CObject3D::SphereDerivate2() {
  if (!AllFaceCornersValid(*this)) return nullptr;
  const int nv = nVertices, nf = nFaces;
  const float r = CalculateRadius();
  QuickEdges q;
  q.Init(nv);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = Faces[i];
    q.Add(f.v0, f.v1);
    q.Add(f.v1, f.v2);
    q.Add(f.v2, f.v0);
  }
  q.Fill();
  const int ne = q.nEdges;
  CObject3D* o = new CObject3D;
  o->Init(nv + ne, 4 * nf);
  for (int i = 0; i < nv; ++i) {
    const CVertex& s = Vertices[i];
    CVertex& d = o->Vertices[i];
    d.Stok = s.Stok + s.Norm * r;
    d.Norm = s.Norm;
    d.Map = s.Map;
    memcpy(&d.Map2, &s.Map2, sizeof d.Map2);
    d.Diffuse = s.Diffuse;
  }
  for (int e = 0; e < ne; ++e) {
    const CVertex &a = Vertices[q.EdgeA[e]], &b = Vertices[q.EdgeB[e]];
    CVertex& d = o->Vertices[nv + e];
    d.Stok = (a.Stok + b.Stok) * 0.5f;
    d.Norm = (a.Norm + b.Norm) * 0.5f;
    d.Map = (a.Map + b.Map) * 0.5f;
    d.Map2 = (a.Map2 + b.Map2) * 0.5f;
    d.Diffuse.Init((a.Diffuse.r + b.Diffuse.r) * 0.5f, (a.Diffuse.g + b.Diffuse.g) * 0.5f,
                   (a.Diffuse.b + b.Diffuse.b) * 0.5f, (a.Diffuse.a + b.Diffuse.a) * 0.5f);
  }
  for (int i = 0; i < nf; ++i) {
    int m[3];
    EdgeMidpoints(q, Faces[i], nv, m);
    FourFacesWithValues(Faces[i], m, o->Faces + 4 * i);
  }
  q.Free();
  o->SetFaces();
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0, o->Faces[i].tag2 = 0;
  return o;
}

CObject3D CObject3D::SphereDerivate() { return TakeOver(SphereDerivate2()); }

void CObject3D::Displace(float d) {
  if (!Vertices) return;
  for (int i = 0; i < nVertices; ++i) {
    CVector n = Vertices[i].Norm;
    n.Normalise();
    Vertices[i].Stok += n * d;
  }
}
