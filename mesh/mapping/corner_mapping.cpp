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
  // The seams are found on each vertex's mapping and use count alone; a corner
  // whose mapping disagrees with its used vertex's gets a vertex of its own.
  struct Use {
    CVector2 map;
    int count;
  };
  std::vector<Use> use(nv > 0 ? nv : 0, Use{CVector2{}, 0});
  std::vector<int> source(nv > 0 ? nv : 0);
  for (int i = 0; i < nv; ++i) source[i] = i;
  std::vector<CVector2> splitMap;
  int n = nv;
  const float tolerance = SMALLF * SMALLF;
  // Each face is rebuilt in its own slot: it reads only itself.
  for (int i = 0; i < nf; ++i) {
    const CFace s = Faces[i];
    int w[3] = {s.v0, s.v1, s.v2};
    const CVector2 m[3] = {s.mp0, s.mp1, s.mp2};
    for (int c = 0; c < 3; ++c) {
      Use& x = use[w[c]];
      const float du = x.map.x - m[c].x, dv = x.map.y - m[c].y;
      if (x.count > 0 && !(du * du + dv * dv <= tolerance)) {
        source.push_back(w[c]);
        splitMap.push_back(m[c]);
        w[c] = n++;
        continue;
      }
      x.map = m[c];
      ++x.count;
    }
    CFace& d = Faces[i];
    d = CFace();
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
    // The corner pointers of an array kept in place (any split sets them all again).
    for (int c = 0; c < 3; ++c) d.v[c] = w[c] < nv ? Vertices + w[c] : nullptr;
  }

  // Each vertex counts its corners in tag; a split one has its single corner.
  // Without splits the array is rebuilt in place (vertex j comes from j).
  CVertex* v = n == nv ? Vertices : new CVertex[n];
  for (int j = 0; j < n; ++j) {
    CVertex d = CVertex();
    CarryVertex(d, Vertices[source[j]]);
    d.Map = j < nv ? use[j].map : splitMap[j - nv];
    d.tag = j < nv ? use[j].count : 1;
    v[j] = d;
  }
  // The faces keep their order and neighbour fields, so the neighbour mark stays.
  const unsigned char neighbours = F012;
  ReplaceArrays(this, v, n, Faces, nFaces);
  F012 = neighbours;
  // The key frames grow with the vertices: a split vertex takes its original's records.
  RemapKeys(this, nv, source.data());
  if (n != nv) SetFaces();
  CalculateNormals(-1);
  Modified = 1;
}
