// Extrusion: the selected faces get vertices of their own (the cap) and each
// outline edge of the selection becomes a quad of two faces.
#include "editor/selection/extrusion.h"

#include <stdlib.h>  // Required for: calloc()
#include <string.h>  // Required for: memcpy()

#include <vector>  // Required for: std::vector

#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"  // Required for: EdgeListD

namespace {

// The object's settings that a copy carries.
void CarrySettings(CObject3D* dst, const CObject3D* src) {
  naming(dst->Name, src->Name);
  CopyObjectValues(dst, src);
  dst->Impostor = src->Impostor;
  dst->Shading = src->Shading;
  dst->Status5 = src->Status5;
  memcpy(dst->LightNT, src->LightNT, sizeof dst->LightNT);
  memcpy(dst->Lights, src->Lights, sizeof dst->Lights);
  if (src->AnimString) {
    const int n = anim_stringlen(src);
    dst->AnimString = static_cast<char*>(calloc(static_cast<size_t>(n) + 1, 1));
    if (dst->AnimString) memcpy(dst->AnimString, src->AnimString, static_cast<size_t>(n));
  }
}

// The source's key frames on the result's vertices: vertex j takes the records
// of source vertex from[j].
void CarryKeys(CObject3D* dst, const CObject3D* src, const std::vector<int>& from) {
  const int keys = KeyCount(src), n = src->nVertices;
  if (keys == 0) return;
  dst->nKeys = keys;
  dst->CurrentKey = src->CurrentKey;
  dst->Key1 = src->Key1;
  dst->Key2 = src->Key2;
  dst->KeyRatio = src->KeyRatio;
  for (int k = 0; k < keys; ++k) {
    dst->Keys[k] = nullptr;
    if (!src->Keys[k]) continue;
    dst->Keys[k] = new CShortVertex[n > 0 ? n : 1]();
    if (n > 0) memcpy(static_cast<void*>(dst->Keys[k]), src->Keys[k], sizeof(CShortVertex) * static_cast<size_t>(n));
  }
  RemapKeys(dst, n, from.data());
}

}  // namespace

CObject3D* Extrude(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const CVector coo = obj->Coo, rot = obj->Rot;
  obj->SetMappingFacesFromVertices();

  const int nv = obj->nVertices, nf = obj->nFaces;
  std::vector<char> onCap(static_cast<size_t>(nv), 0);
  int d = 0, h = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    if (!f.tag2) continue;
    onCap[f.v0] = onCap[f.v1] = onCap[f.v2] = 1;
    ++d;
    h = f.nT;
  }
  int c = 0;
  for (int i = 0; i < nv; ++i) c += onCap[i];

  EdgeListD outline;
  outline.Init(3 * d);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    if (!f.tag2) continue;
    outline.AddEdge(f.v0, f.v1);
    outline.AddEdge(f.v1, f.v2);
    outline.AddEdge(f.v2, f.v0);
  }
  const int e = outline.nOpen;

  // Every record of the result is written below: the arrays are not cleared first.
  CObject3D* r = new CObject3D;
  const int rv = c + 4 * e + nv, rf = 2 * e + nf;
  ReplaceArrays(r, rv > 0 ? new CVertex[rv] : nullptr, rv, rf > 0 ? new CFace[rf] : nullptr, rf);
  std::vector<int> from(static_cast<size_t>(r->nVertices), -1);
  std::vector<int> dup(static_cast<size_t>(nv), -1);
  int n = 0;
  for (int i = 0; i < nv; ++i, ++n) {
    r->Vertices[n] = obj->Vertices[i];
    r->Vertices[n].tag = 0;
    from[n] = i;
  }
  for (int i = 0; i < nv; ++i) {
    if (!onCap[i]) continue;
    r->Vertices[n] = obj->Vertices[i];
    r->Vertices[n].tag = 1;
    from[n] = i;
    dup[i] = n++;
  }

  int m = 0;
  for (int i = 0; i < nf; ++i) {
    if (obj->Faces[i].tag2) continue;
    r->Faces[m] = obj->Faces[i];
    r->Faces[m++].tag2 = 0;
  }
  for (int i = 0; i < nf; ++i) {
    const CFace& s = obj->Faces[i];
    if (!s.tag2) continue;
    CFace& f = r->Faces[m++];
    f = s;
    f.Init(dup[s.v0], dup[s.v1], dup[s.v2]);
    f.tag2 = 1;
  }

  for (int k = 0; k < e; ++k) {
    const int a = outline.Open[k].a, b = outline.Open[k].b;
    const int p = n, q = n + 1, rr = n + 2, s = n + 3;
    const int corners[4] = {a, b, dup[b], dup[a]};
    for (int j = 0; j < 4; ++j) {
      r->Vertices[n + j] = r->Vertices[corners[j]];
      r->Vertices[n + j].tag = j < 2 ? 0 : 1;
      from[n + j] = j == 0 || j == 3 ? a : b;
    }
    n += 4;
    const CVector2 ua = obj->Vertices[a].Map, ub = obj->Vertices[b].Map;
    const CVector2 turn = {ua.y - ub.y, ub.x - ua.x};
    const CVector2 ut = {ub.x + turn.x, ub.y + turn.y}, at = {ua.x + turn.x, ua.y + turn.y};
    CFace& f1 = r->Faces[m++];
    CFace& f2 = r->Faces[m++];
    f1 = CFace{};
    f2 = CFace{};
    f1.Init(p, q, rr);
    f2.Init(p, rr, s);
    f1.f01 = f1.f12 = f1.f20 = f2.f01 = f2.f12 = f2.f20 = -1;
    f1.nT = f2.nT = static_cast<short>(h);
    f1.mp0 = ua, f1.mp1 = ub, f1.mp2 = ut;
    f2.mp0 = ua, f2.mp1 = ut, f2.mp2 = at;
  }

  // The corner mapping pass and its normal pass use the vertex tags as work
  // marks: the cap's tags are put back after them.
  const int before = r->nVertices;
  std::vector<int> tags(static_cast<size_t>(before));
  for (int i = 0; i < before; ++i) tags[i] = r->Vertices[i].tag;
  CarryKeys(r, obj, from);
  // The corner mapping pass below ends with the corner pointers and the normal
  // pass (key normals included) over the final arrays.
  r->Coo = coo;
  r->Rot = rot;
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = 0, r->Faces[i].ref = 0;
  outline.Free();
  r->SetMappingVerticesFromFaces();
  for (int i = 0; i < r->nVertices; ++i) r->Vertices[i].tag = i < before ? tags[i] : 0;
  CarrySettings(r, obj);
  r->Coo = coo;
  r->Rot = rot;
  r->Modified = 1;
  return r;
}
