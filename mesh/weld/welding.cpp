// Whole-object rebuilds around shared vertices: welding of coincident vertices,
// the two-sided copy, the planar split, and face neighbours through a welded copy.
#include <string.h>  // Required for: memcpy()

#include <algorithm>  // Required for: std::sort(), std::unique()
#include <vector>     // Required for: std::vector (index maps)

#include "foundation/hugepages.h"
#include "mesh/object/object3d.h"
#include "mesh/weld/weld_search.h"

namespace {

// The object values every rebuild carries over.
void CopyPlacement(CObject3D* d, const CObject3D* s) {
  d->Coo = s->Coo;
  d->Rot = s->Rot;
  memcpy(d->Params, s->Params, sizeof d->Params);
  d->nPlanes = s->nPlanes;
  memcpy(d->Properties, s->Properties, 16 * sizeof(int));
  d->NurbsLevel = s->NurbsLevel;
  d->Env = s->Env;
}

void CopyStatus(CObject3D* d, const CObject3D* s) {
  d->Status = s->Status;
  d->Status2 = s->Status2;
  d->Status3 = s->Status3;
  d->Status4 = s->Status4;
}

// The weld search over the object's vertices after ReorderY: every vertex with
// tag 1 takes as partner the first of the W vertices before it that welds(i, k)
// accepts; welds never accepts two vertices whose squared distance is bound2 or
// more. Merged vertices get tag 0. rep[i] becomes the representative of vertex
// i (-1 for none), where[i] its new index (its representative's for a merged
// one), keptFrom[j] the source of kept vertex j. The callers write rep into
// coef and where into tag2 in their own pass over the vertices.
// Index maps kept from call to call: fresh ones would have their pages cleared
// by the kernel on every weld of a large mesh.
struct WeldMaps {
  HugeVector<int> rep, where, keptFrom;
};
thread_local WeldMaps maps;

// With every vertex a candidate (all), the search gives each its tag 1 itself.
template <class Welds>
void WeldSearch(CObject3D* o, float bound2, bool all, Welds welds) {
  const int nv = o->nVertices;
  const int slice = o->ReorderY();
  const int half = slice < nv ? (slice > 0 ? slice : 0) : nv;  // the window is 2 x half wide
  CVertex* V = o->Vertices;
  HugeVector<int>& rep = maps.rep;
  HugeVector<int>& where = maps.where;
  HugeVector<int>& keptFrom = maps.keptFrom;
  auto admit = [&](int i) {
    if (all) V[i].tag = 1;
    return V[i].tag == 1;
  };
  weld_search::WindowSearch(
      o, half, bound2, false, admit, [&](int i, int k) { return welds(V[i], V[k]); }, rep);
  where.resize(nv);
  keptFrom.clear();
  for (int i = 0; i < nv; ++i) {
    const int r = rep[i];
    if (r >= 0) {
      where[i] = where[r];  // representatives come first
      continue;
    }
    where[i] = (int)keptFrom.size();
    keptFrom.push_back(i);
  }
}

// The source vertex's marks after a weld: its representative in coef (as an
// int) and its new index in tag2.
inline void MarkSource(CVertex& v, int rep, int where) {
  memcpy(&v.coef, &rep, 4);
  v.tag2 = where;
}

float Distance2(const CVector2& a, const CVector2& b) {
  const float x = a.x - b.x, y = a.y - b.y;
  return x * x + y * y;
}

}  // namespace

CObject3D* CObject3D::ConvertLinearFull(float dist, float mapDist) {
  if (!AllFaceCornersValid(*this)) return nullptr;
  bool anyTagged = false;
  for (int i = 0; i < nFaces && !anyTagged; ++i) anyTagged = Faces[i].tag != 0;
  for (int i = 0; i < nVertices; ++i) Vertices[i].tag = anyTagged ? 0 : 1;
  if (anyTagged) {
    for (int i = 0; i < nFaces; ++i) {
      const CFace& f = Faces[i];
      if (f.tag != 0) Vertices[f.v0].tag = Vertices[f.v1].tag = Vertices[f.v2].tag = 1;
    }
  }
  const float d2 = dist * dist;
  const float m2 = mapDist < 0 ? 1000000.0f : mapDist * mapDist;
  WeldSearch(this, d2, false, [&](const CVertex& a, const CVertex& b) {
    return (a.Stok - b.Stok).Norme2() < d2 && Distance2(a.Map, b.Map) < m2;
  });
  const HugeVector<int>& rep = maps.rep;
  const HugeVector<int>& where = maps.where;
  const HugeVector<int>& keptFrom = maps.keptFrom;
  if (nFaces <= 0) {
    for (int i = 0; i < nVertices; ++i) memcpy(&Vertices[i].coef, &rep[i], 4);
    return nullptr;
  }

  const int kept = (int)keptFrom.size();
  CObject3D* r = new CObject3D;
  r->Init(kept, nFaces);
  for (int j = 0; j < kept; ++j) {
    const CVertex& s = Vertices[keptFrom[j]];
    CVertex& d = r->Vertices[j];
    d.Stok = s.Stok;
    d.Norm = s.Norm;
    d.Map = s.Map;
    d.tag = s.tag;
    d.tag2 = s.tag2;
    d.flags = s.flags;
    d.Diffuse = s.Diffuse;
    d.Map2 = s.Map2;
  }
  for (int i = 0; i < nVertices; ++i) MarkSource(Vertices[i], rep[i], where[i]);
  CopyKeys(r, this, keptFrom.data());
  for (int i = 0; i < nFaces; ++i) {
    const CFace& s = Faces[i];
    CFace& d = r->Faces[i];
    d.v0 = where[s.v0];
    d.v1 = where[s.v1];
    d.v2 = where[s.v2];
    d.Norm = s.Norm;
    d.tag = s.tag;
    d.coef = s.coef;
    d.mp0 = s.mp0;
    d.mp1 = s.mp1;
    d.mp2 = s.mp2;
    d.nT = s.nT;
    d.nT2 = s.nT2;
    d.ref = s.ref;
    d.nL = s.nL;
    d.nLV = s.nLV;
    d.tag2 = s.tag2;
    d.shadow = s.shadow;
    d.tag3 = s.tag3;
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  CopyPlacement(r, this);
  CopyStatus(r, this);
  memcpy(r->Name, Name, OBJECT_NAME_SIZE);
  r->Layer = Layer;
  r->AnimString = AnimString;
  AnimString = nullptr;
  return r;
}

CObject3D* CObject3D::ConvertLinear(float tol) {
  if (!AllFaceCornersValid(*this)) return nullptr;
  for (int i = 0; i < nFaces; ++i) {
    const CFace& f = Faces[i];
    const short t = (short)f.tag;
    Vertices[f.v0].flags = Vertices[f.v1].flags = Vertices[f.v2].flags = t;
  }
  const float d2 = tol * SMALLF;
  const float m2 = SMALLF2;
  WeldSearch(this, d2, true, [&](const CVertex& a, const CVertex& b) {
    return a.flags == b.flags && (a.Stok - b.Stok).Norme2() < d2 && Distance2(a.Map, b.Map) < m2;
  });
  const HugeVector<int>& rep = maps.rep;
  const HugeVector<int>& where = maps.where;
  const int kept = (int)maps.keptFrom.size();

  CObject3D* r = new CObject3D;
  // Every record is written whole below: the arrays are not zeroed first. The
  // faces are copied in the same pass that finds which stay, into room for all
  // of them (the pages past the last one kept are never touched).
  r->Vertices = kept > 0 ? new CVertex[kept] : nullptr;
  r->Faces = nFaces > 0 ? new CFace[nFaces] : nullptr;
  AdviseHugePages(r->Vertices, sizeof(CVertex) * (size_t)kept);
  AdviseHugePages(r->Faces, sizeof(CFace) * (size_t)nFaces);
  r->nVertices = kept;
  // One pass over the source: a kept vertex is copied whole, with its coef
  // already marked and its tag2 not yet.
  for (int i = 0; i < nVertices; ++i) {
    CVertex& v = Vertices[i];
    memcpy(&v.coef, &rep[i], 4);
    if (rep[i] < 0) r->Vertices[where[i]] = v;
    v.tag2 = where[i];
  }
  int faces = 0;
  for (int i = 0; i < nFaces; ++i) {
    const CFace& f = Faces[i];
    const int a = where[f.v0], b = where[f.v1], c = where[f.v2];
    if (a == b || b == c || c == a) continue;
    CFace& d = r->Faces[faces++];
    d = f;
    d.v0 = a;
    d.v1 = b;
    d.v2 = c;
  }
  r->nFaces = faces;
  if (faces == 0) {
    delete[] r->Faces;
    r->Faces = nullptr;
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  CopyPlacement(r, this);
  r->Status = Status;
  r->Status3 = Status3;
  r->Status4 = Status4;
  naming(r->Name, Name);
  return r;
}

CObject3D* CObject3D::Dedouble2() {
  if (!AllFaceCornersValid(*this) || nVertices > 0x3FFFFFFF || nFaces > 0x3FFFFFFF) return nullptr;
  const int n = nVertices;
  CObject3D* r = new CObject3D;
  naming(r->Name, Name);
  r->Init(2 * n, 2 * nFaces);
  for (int i = 0; i < n; ++i) r->Vertices[i] = r->Vertices[n + i] = Vertices[i];
  for (int j = 0; j < nFaces; ++j) {
    const CFace& f = Faces[j];
    CFace& front = r->Faces[2 * j];
    CFace& back = r->Faces[2 * j + 1];
    front = back = f;
    back.v0 = n + f.v0;
    back.v1 = n + f.v2;
    back.v2 = n + f.v1;
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  CopyPlacement(r, this);
  CopyStatus(r, this);
  r->Layer = Layer;
  return r;
}

CObject3D CObject3D::Dedouble() { return TakeOver(Dedouble2()); }

CObject3D* CObject3D::PlanarOptimize() {
  if (!AllFaceCornersValid(*this)) return nullptr;
  const int nf = nFaces, nv = nVertices;
  for (int i = 0; i < nf; ++i) Faces[i].tag2 = 0, Faces[i].tag = 0;
  SetF012();

  // Regions, numbered from 1 in the order of their first face.
  int regions = 0;
  for (int i = 0; i < nf; ++i) {
    if (Faces[i].tag != 0) continue;
    ++regions;
    TagCoplanarFacesSet(i, i, regions);
    // A face the fill refuses (a normal that is not finite) stands alone.
    if (Faces[i].tag == 0) Faces[i].tag = regions;
  }

  // The faces of each region in index order (a counting sort by region).
  std::vector<int> start(regions + 2, 0), order(nf);
  for (int i = 0; i < nf; ++i) ++start[Faces[i].tag + 1];
  for (int k = 1; k <= regions + 1; ++k) start[k] += start[k - 1];
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < nf; ++i) order[fill[Faces[i].tag]++] = i;
  }

  // Each region's vertices in index order, once per region.
  std::vector<int> sourceOf, corners(3 * (size_t)nf), slot(nv, -1), used;
  for (int k = 1; k <= regions; ++k) {
    used.clear();
    for (int p = start[k]; p < start[k + 1]; ++p) {
      const CFace& f = Faces[order[p]];
      used.push_back(f.v0);
      used.push_back(f.v1);
      used.push_back(f.v2);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (int v : used) {
      slot[v] = (int)sourceOf.size();
      sourceOf.push_back(v);
    }
    for (int p = start[k]; p < start[k + 1]; ++p) {
      const CFace& f = Faces[order[p]];
      corners[3 * (size_t)p] = slot[f.v0];
      corners[3 * (size_t)p + 1] = slot[f.v1];
      corners[3 * (size_t)p + 2] = slot[f.v2];
    }
  }

  CObject3D* r = new CObject3D;
  r->Init((int)sourceOf.size(), nf);
  for (int j = 0; j < r->nVertices; ++j) r->Vertices[j] = Vertices[sourceOf[j]];
  for (int p = 0; p < nf; ++p) {
    CFace& d = r->Faces[p];
    d = Faces[order[p]];
    d.v0 = corners[3 * (size_t)p];
    d.v1 = corners[3 * (size_t)p + 1];
    d.v2 = corners[3 * (size_t)p + 2];
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  CopyPlacement(r, this);
  CopyStatus(r, this);
  r->Layer = Layer;
  return r;
}

namespace {

// The neighbours across the edges of faces given by their corners (3 a face,
// all below nv): for each edge, the lowest-numbered other face that uses both
// its ends, or -1; the links of SetF012 on an object with those faces.
void LinkCorners(const std::vector<int>& corner, int nv, std::vector<int>& link) {
  const int nf = (int)(corner.size() / 3);
  // The faces of each vertex in increasing order, packed one list after another.
  std::vector<int> start(nv + 1, 0), faces(corner.size());
  for (int v : corner) ++start[v + 1];
  for (int v = 0; v < nv; ++v) start[v + 1] += start[v];
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < corner.size(); ++k) faces[fill[corner[k]]++] = (int)(k / 3);
  }
  auto has = [&](int v, int x) {
    const int* lo = faces.data() + start[v];
    const int* hi = faces.data() + start[v + 1];
    const int* it = std::lower_bound(lo, hi, x);
    return it != hi && *it == x;
  };
  auto shared = [&](int i, int a, int b) {
    for (int k = start[a]; k < start[a + 1]; ++k) {
      const int x = faces[k];
      if (x != i && has(b, x)) return x;
    }
    return -1;
  };
  link.resize(corner.size());
  for (int i = 0; i < nf; ++i) {
    const int* c = &corner[3 * (size_t)i];
    link[3 * (size_t)i] = shared(i, c[0], c[1]);
    link[3 * (size_t)i + 1] = shared(i, c[1], c[2]);
    link[3 * (size_t)i + 2] = shared(i, c[2], c[0]);
  }
}

// The neighbours of the faces of the copy that the full welder makes with
// SMALLF and map distance 100; only its corners are made, not the object.
// SetF012 and SetF012Inv give the same links, so both forms share them.
void NearNeighbours(CObject3D* o, bool inverse) {
  (void)inverse;
  o->F012 = 1;
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].tag = 0;
    o->Faces[i].nL = i;
  }
  // Without faces there is no welded copy; faces with corners outside the
  // vertex array get no neighbours either.
  if (o->nFaces <= 0 || !AllFaceCornersValid(*o)) return;
  CObject3D* copy = o->Duplicate2();
  // The faces of the copy are untagged: every vertex takes part.
  const float d2 = SMALLF * SMALLF;
  const float m2 = 100.0f * 100.0f;
  WeldSearch(copy, d2, true, [&](const CVertex& a, const CVertex& b) {
    return (a.Stok - b.Stok).Norme2() < d2 && Distance2(a.Map, b.Map) < m2;
  });
  const HugeVector<int>& where = maps.where;
  const int nw = copy->nFaces;
  std::vector<int> corner(3 * (size_t)nw), link;
  for (int k = 0; k < nw; ++k) {
    const CFace& f = copy->Faces[k];
    corner[3 * (size_t)k] = where[f.v0];
    corner[3 * (size_t)k + 1] = where[f.v1];
    corner[3 * (size_t)k + 2] = where[f.v2];
  }
  LinkCorners(corner, (int)maps.keptFrom.size(), link);
  auto across = [&](int n) { return n < 0 || n >= nw ? -1 : copy->Faces[n].nL; };
  for (int k = 0; k < nw; ++k) {
    const int to = copy->Faces[k].nL;
    if (to < 0 || to >= o->nFaces) continue;
    CFace& f = o->Faces[to];
    f.f01 = across(link[3 * (size_t)k]);
    f.f12 = across(link[3 * (size_t)k + 1]);
    f.f20 = across(link[3 * (size_t)k + 2]);
  }
  DeleteObject(copy);
  o->Modified = 1;
}

}  // namespace

void CObject3D::SetF012Near() { NearNeighbours(this, false); }

void CObject3D::SetF012NearInv() { NearNeighbours(this, true); }
