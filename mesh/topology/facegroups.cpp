// Connected groups of the selected faces, numbered in the face tags, and vertex
// masses from the edges around each vertex with the mass-weighted centring.
#include <stdint.h>  // Required for: uintptr_t

#include "mesh/object/object3d.h"

namespace {

const int kExcluded = -666;  // face tag that keeps a face out of every group

// Numbers the groups reached through the neighbour fields that link() sets.
// Faces with a corner outside the vertex array join no group.
template <class Link>
int TagGroups(CObject3D* o, Link link) {
  bool any = false;
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].tag = 0;
    if (o->Faces[i].tag2 != 0) any = true;
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  link();
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    if ((any && f.tag2 == 0) || !FaceCornersValid(*o, f)) f.tag = kExcluded;
  }
  int g = 1;
  // Faces only gain tags, so the lowest untagged face never moves back.
  for (int i = 0; i < o->nFaces; ++i) {
    if (o->Faces[i].tag != 0) continue;
    o->TagCloseToCloseFaces2(i, i, g);
    o->Faces[i].tag = g;
    ++g;
  }
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag == kExcluded) o->Faces[i].tag = 0;
  return g;
}

// The vertex a face's cached pointer names, or null when it does not point at a
// record of the object's vertex array.
CVertex* Cached(const CObject3D& o, const CVertex* p) {
  if (!o.Vertices || !p || o.nVertices <= 0) return nullptr;
  const uintptr_t base = (uintptr_t)o.Vertices, at = (uintptr_t)p;
  if (at < base) return nullptr;
  const uintptr_t off = at - base;
  if (off % sizeof(CVertex) != 0 || off / sizeof(CVertex) >= (uintptr_t)o.nVertices) return nullptr;
  return o.Vertices + off / sizeof(CVertex);
}

}  // namespace

int CObject3D::TagSelectingFacesClose() {
  return TagGroups(this, [this] { SetF012(); });
}

int CObject3D::TagSelectingFacesCloseNear() {
  return TagGroups(this, [this] {
    // The near links leave the fields alone when they cannot weld the object.
    for (int i = 0; i < nFaces; ++i) Faces[i].f01 = Faces[i].f12 = Faces[i].f20 = -1;
    SetF012Near();
  });
}

void CObject3D::CalculateVertexMasses() {
  for (int i = 0; i < nVertices; ++i) Vertices[i].coef = 0.0f;
  for (int i = 0; i < nFaces; ++i) {
    const CFace& f = Faces[i];
    CVertex* a = Cached(*this, f.v[0]);
    CVertex* b = Cached(*this, f.v[1]);
    CVertex* c = Cached(*this, f.v[2]);
    if (!a || !b || !c) continue;
    const float e01 = (b->Stok - a->Stok).Norme();
    const float e12 = (c->Stok - b->Stok).Norme();
    const float e20 = (a->Stok - c->Stok).Norme();
    a->coef += e20 + e01;
    b->coef += e12 + e01;
    c->coef += e20 + e12;
  }
  CalculateNormals(-1);
}

void CObject3D::GravityCenter() {
  double mass = 0.0, x = 0.0, y = 0.0, z = 0.0;
  for (int i = 0; i < nVertices; ++i) {
    const CVertex& p = Vertices[i];
    mass += p.coef;
    x += (double)p.coef * p.Stok.x;
    y += (double)p.coef * p.Stok.y;
    z += (double)p.coef * p.Stok.z;
  }
  // No mass (no faces, or masses never computed): no centre to move to.
  if (!(mass != 0.0)) return;
  const CVector g{(float)(x / mass), (float)(y / mass), (float)(z / mass)};
  if (!__builtin_isfinite(g.x) || !__builtin_isfinite(g.y) || !__builtin_isfinite(g.z)) return;
  for (int i = 0; i < nVertices; ++i) Vertices[i].Stok -= g;
}
