// Texture coordinates between the vertices (Map) and the face corners (mp0,
// mp1, mp2): corners from vertices, and vertices split along mapping seams.
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/object/object3d.h"

namespace {

// Stok, Map2, Diffuse and tag2 of s; every other field zero.
void CarryVertex(CVertex& d, const CVertex& s) {
  d.Stok = s.Stok;
  memcpy(&d.Map2, &s.Map2, sizeof d.Map2);
  d.Diffuse = s.Diffuse;
  d.tag2 = s.tag2;
  d.tag = 0;
}

}  // namespace

void CObject3D::SetMappingFacesFromVertices() {
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    if (!FaceCornersValid(*this, f)) continue;
    f.mp0 = Vertices[f.v0].Map;
    f.mp1 = Vertices[f.v1].Map;
    f.mp2 = Vertices[f.v2].Map;
  }
}

void CObject3D::SetMappingVerticesFromFaces() {
  if (!AllFaceCornersValid(*this)) return;
  const int nv = nVertices, nf = nFaces;
  // Every corner adds at most one vertex.
  const int capacity = nv + 3 * nf;
  // Reserved, not filled: only the vertices made are touched.
  std::vector<CVertex> vertices;
  vertices.reserve(capacity > 0 ? capacity : 1);
  vertices.resize(nv > 0 ? nv : 0);
  std::vector<int> source(capacity > 0 ? capacity : 1);
  for (int i = 0; i < nv; ++i) {
    CarryVertex(vertices[i], Vertices[i]);
    source[i] = i;
  }
  int n = nv;
  const float tolerance = SMALLF * SMALLF;
  CFace* faces = nf > 0 ? new CFace[nf]() : nullptr;
  for (int i = 0; i < nf; ++i) {
    const CFace& s = Faces[i];
    int w[3] = {s.v0, s.v1, s.v2};
    const CVector2 m[3] = {s.mp0, s.mp1, s.mp2};
    for (int c = 0; c < 3; ++c) {
      CVertex* x = &vertices[w[c]];
      const float du = x->Map.x - m[c].x, dv = x->Map.y - m[c].y;
      if (x->tag > 0 && !(du * du + dv * dv <= tolerance)) {
        vertices.emplace_back();
        CarryVertex(vertices[n], *x);
        source[n] = source[w[c]];
        w[c] = n++;
        x = &vertices[w[c]];
      }
      x->Map = m[c];
      ++x->tag;
    }
    CFace& d = faces[i];
    d.Init(w[0], w[1], w[2]);
    d.f01 = s.f01, d.f12 = s.f12, d.f20 = s.f20;
    d.ref = s.ref;
    d.nT = s.nT, d.nT2 = s.nT2;
    d.tag = s.tag, d.tag2 = s.tag2, d.tag3 = s.tag3;
    d.flags = s.flags;
    d.coef = s.coef;
    // Kept rather than dropped: the corner mapping (now equal to its vertex's),
    // so that a second call finds the same seams instead of clearing every
    // vertex mapping, and the light-map values that place the face in its tile.
    d.mp0 = s.mp0, d.mp1 = s.mp1, d.mp2 = s.mp2;
    d.nL = s.nL, d.nLV = s.nLV;
  }

  CVertex* v = n > 0 ? new CVertex[n] : nullptr;  // every byte copied below
  if (n > 0) memcpy(static_cast<void*>(v), vertices.data(), sizeof(CVertex) * n);
  // The faces keep their order and neighbour fields, so the neighbour mark stays.
  const unsigned char neighbours = F012;
  ReplaceArrays(this, v, n, faces, nFaces);
  F012 = neighbours;
  // The key frames grow with the vertices: a split vertex takes its original's records.
  RemapKeys(this, nv, source.data());
  SetFaces();
  CalculateNormals(-1);
  Modified = 1;
}
