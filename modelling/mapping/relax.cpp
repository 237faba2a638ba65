// Mapping relaxation of a whole object and the layout of its connected parts
// on a grid of cells, with the relaxer of mp.h.
#include "modelling/mapping/relax.h"

#include <math.h>  // Required for: sqrtf()

#include <stddef.h>  // Required for: size_t

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/mapping/mp.h"

namespace {

// Columns and rows for 0 to 16 parts.
const int kColumns[17] = {1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4};
const int kRows[17] = {1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4};

bool Usable(CObject3D* obj) { return obj && AllFaceCornersValid(*obj); }

// Clears the face selection, numbers the connected parts 1..n-1 in the face
// tags and gives every vertex the tag of the last face using it. Returns n.
int TagParts(CObject3D* obj) {
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag2 = 0;
  const int n = obj->TagSelectingFacesClose();
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    obj->Vertices[f.v2].tag = f.tag;
    obj->Vertices[f.v1].tag = f.tag;
    obj->Vertices[f.v0].tag = f.tag;
  }
  return n;
}

// The cell of part i as a rectangle.
struct MapCell {
  float u0, v0, u1, v1;
};

MapCell CellOf(int i, int c, int d) {
  int e = 0, r = 0;
  PartCell(i, c, &e, &r);
  return {(float)e / (float)c, (float)r / (float)d, (float)(e + 1) / (float)c, (float)(r + 1) / (float)d};
}

// The mapping box of the vertices of one tag.
struct MapBox {
  float umin = 10000000.0f, umax = -10000000.0f, vmin = 10000000.0f, vmax = -10000000.0f;

  void Add(const CVector2& m) {
    if (m.u < umin) umin = m.u;
    if (m.u > umax) umax = m.u;
    if (m.v < vmin) vmin = m.v;
    if (m.v > vmax) vmax = m.v;
  }
  bool Flat() const { return !(umax > umin) || !(vmax > vmin); }
  void Fit(CVector2& m, const MapCell& c) const {
    m.u = (m.u - umin) * (c.u1 - c.u0) / (umax - umin) + c.u0;
    m.v = (m.v - vmin) * (c.v1 - c.v0) / (vmax - vmin) + c.v0;
  }
};

}  // namespace

void PartGrid(int parts, int* c, int* d) {
  if (parts < 0) parts = 0;
  if (parts <= 16) {
    *c = kColumns[parts];
    *d = kRows[parts];
    return;
  }
  *c = (int)sqrtf((float)parts);
  if (*c < 1) *c = 1;
  *d = parts / *c + 1;
}

void PartCell(int i, int c, int* e, int* r) {
  const int k = i > 0 ? i - 1 : 0;
  *e = k % c;
  *r = k / c;
}

bool MappingDoradove(CObject3D* obj) {
  if (!Usable(obj)) return false;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  MP mp;
  if (!mp.init(obj)) return false;
  mp.act(16, 4, 0, 0, 0, 1, 1);
  if (mp.nv > 0) {
    double su = 0, sv = 0;
    for (int i = 0; i < mp.nv; ++i) su += mp.u(i), sv += mp.v(i);
    const float mu = (float)(su / mp.nv), mv = (float)(sv / mp.nv);
    for (int i = 0; i < mp.nv; ++i) obj->Vertices[i].Map.Init(mp.u(i) - mu, mp.v(i) - mv);
  }
  mp.Free();
  obj->Modified = 1;
  return true;
}

bool MappingDoradovePartial(CObject3D* obj) {
  if (!Usable(obj)) return false;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  MP mp;
  if (!mp.init2(obj)) return false;
  mp.act(16, 4, 1, 0, 0, 1, 1);
  if (mp.nv > 0) {
    // The mean runs over every vertex, those outside the selection included.
    double su = 0, sv = 0;
    for (int i = 0; i < mp.nv; ++i) su += mp.u(i), sv += mp.v(i);
    const float mu = (float)(su / mp.nv), mv = (float)(sv / mp.nv);
    for (int i = 0; i < mp.nv; ++i)
      if (mp.groups[i] != 0) obj->Vertices[i].Map.Init(mp.u(i) - mu, mp.v(i) - mv);
  }
  mp.Free();
  obj->Modified = 1;
  return true;
}

bool MappingDoradove2(CObject3D* obj) {
  if (!Usable(obj)) return false;
  const int n = TagParts(obj);
  int c = 1, d = 1;
  PartGrid(n - 1, &c, &d);
  MP mp;
  if (!mp.init(obj)) return false;
  for (int i = 1; i < n; ++i) {
    const MapCell cell = CellOf(i, c, d);
    mp.act(8, 4, i, cell.u0, cell.v0, cell.u1, cell.v1);
  }
  for (int i = 0; i < mp.nv; ++i) obj->Vertices[i].Map.Init(mp.u(i), mp.v(i));
  mp.Free();
  obj->Modified = 1;
  return true;
}

int MappingParts(CObject3D* obj) {
  if (!Usable(obj)) return 0;
  const int n = TagParts(obj);
  if (n < 2) {
    obj->Modified = 1;
    return n;
  }
  int c = 1, d = 1;
  PartGrid(n - 1, &c, &d);
  std::vector<MapBox> boxes((size_t)n);
  for (int i = 0; i < obj->nVertices; ++i) {
    const int t = obj->Vertices[i].tag;
    if (t >= 1 && t < n) boxes[t].Add(obj->Vertices[i].Map);
  }
  std::vector<MapCell> cells((size_t)n);
  for (int i = 1; i < n; ++i) cells[i] = CellOf(i, c, d);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.tag < 1 || v.tag >= n || boxes[v.tag].Flat()) continue;
    boxes[v.tag].Fit(v.Map, cells[v.tag]);
  }
  obj->Modified = 1;
  return n;
}

void DecalMapping(CObject3D* obj, int tag, float u0, float v0, float u1, float v1) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices) return;
  MapBox box;
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag == tag) box.Add(obj->Vertices[i].Map);
  if (box.Flat()) return;
  const MapCell cell{u0, v0, u1, v1};
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag == tag) box.Fit(obj->Vertices[i].Map, cell);
}
