// Edge bevel: every flat region of a mesh shrunk inwards, the creases between
// regions bridged by strips of two triangles and the corners closed by fans.
#include <float.h>   // Required for: FLT_MAX
#include <string.h>  // Required for: memcpy()

#include <vector>  // Required for: std::vector (the growing result arrays)

#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"

namespace {

// The planar split keeps no key frames; the source index of every new vertex
// rides through it in Map2 (exact as two floats of 24 bits), so that the keys
// can follow the new vertex array.
void StashIndex(CVertex& v, int i) {
  v.Map2.x = (float)(i & 0xFFFFFF);
  v.Map2.y = (float)(i >> 24);
}

int StashedIndex(const CVertex& v) { return (int)v.Map2.x + ((int)v.Map2.y << 24); }

// Replaces o's arrays by the planar split of o, with its key frames remapped to
// the new vertices; false when the split is refused.
bool SplitInPlace(CObject3D& o) {
  for (int i = 0; i < o.nVertices; ++i) StashIndex(o.Vertices[i], i);
  CObject3D* p = o.PlanarOptimize();
  if (!p) return false;
  std::vector<int> source((size_t)p->nVertices);
  for (int j = 0; j < p->nVertices; ++j) {
    source[j] = StashedIndex(p->Vertices[j]);
    p->Vertices[j].Map2.x = p->Vertices[j].Map2.y = 0.0f;
  }
  const int oldCount = o.nVertices;
  ReplaceArrays(&o, p->Vertices, p->nVertices, p->Faces, p->nFaces);
  p->Vertices = nullptr;
  p->Faces = nullptr;
  p->nVertices = p->nFaces = 0;
  DeleteObject(p);
  RemapKeys(&o, oldCount, source.data());
  o.Modified = 1;
  return true;
}

bool Near(const CVector& a, const CVector& b) { return (a - b).Norme2() < SMALLF; }

struct Result {
  std::vector<CVertex> vertices;
  std::vector<CFace> faces;

  int AddVertex(const CVector& p) {
    CVertex v{};
    v.Stok = p;
    vertices.push_back(v);
    return (int)vertices.size() - 1;
  }

  void AddFace(int a, int b, int c, short nT, unsigned char ref) {
    CFace f{};
    f.Init(a, b, c);
    f.nT = nT;
    f.ref = ref;
    faces.push_back(f);
  }
};

}  // namespace

CObject3D* CObject3D::ApplyBevel2(float size) {
  // A negative or NaN distance would push the outlines outwards or make NaN
  // positions, and an infinite one never halves below an edge length.
  if (!(size >= 0.0f && size <= FLT_MAX)) return nullptr;
  if (!AllFaceCornersValid(*this)) return nullptr;
  CObject3D& S = *this;

  // Preparation: no marks, no texture coordinates, welded order, planar split.
  for (int i = 0; i < S.nFaces; ++i) S.Faces[i].tag = S.Faces[i].tag2 = 0;
  for (int i = 0; i < S.nVertices; ++i) {
    S.Vertices[i].Map.x = S.Vertices[i].Map.y = 0.0f;
    S.Vertices[i].Map2.x = S.Vertices[i].Map2.y = 0.0f;
  }
  DeleteObject(S.ConvertLinear(SMALLF));
  if (!SplitInPlace(S)) return nullptr;

  const int nf = S.nFaces, nv = S.nVertices;
  CVertex* V = S.Vertices;
  CFace* F = S.Faces;
  Result R;
  const short T = nf > 0 ? F[0].nT : 0;
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  for (int i = 0; i < nv; ++i) V[i].tag2 = -1;
  EdgeListD B;
  B.Init(3 * nf);

  // Regions: inset copies of their faces, their outlines into B.
  std::vector<int> regionFaces;
  int first = 0;
  for (int v = 1;; ++v) {
    while (first < nf && F[first].tag != 0) ++first;
    if (first >= nf) break;
    S.TagCoplanarFaces(first, first, v);
    // A face the fill refuses (a normal that is not finite) stands alone.
    if (F[first].tag == 0) F[first].tag = v;
    regionFaces.clear();
    for (int i = first; i < nf; ++i)
      if (F[i].tag == v) regionFaces.push_back(i);

    float h = size;
    for (int i : regionFaces) {
      const CVector &a = V[F[i].v0].Stok, &b = V[F[i].v1].Stok, &c = V[F[i].v2].Stok;
      const float l0 = (b - a).Norme(), l1 = (c - b).Norme(), l2 = (a - c).Norme();
      while (l0 < 2 * h || l1 < 2 * h || l2 < 2 * h) h *= 0.5f;
    }

    for (int i = 0; i < nv; ++i) V[i].flags = 0, V[i].tag = 0;
    EdgeListD outline;
    outline.Init(3 * (int)regionFaces.size());
    for (int i : regionFaces) {
      const CFace& f = F[i];
      outline.AddEdge(f.v0, f.v1);
      outline.AddEdge(f.v1, f.v2);
      outline.AddEdge(f.v2, f.v0);
      V[f.v0].flags = V[f.v1].flags = V[f.v2].flags = 1;
    }
    CVector C{0, 0, 0};
    int onOutline = 0;
    for (int e = 0; e < outline.nOpen; ++e) {
      const int a = outline.Open[e].a, b = outline.Open[e].b;
      B.AddEdge0(a, b, 0);
      V[a].tag = V[b].tag = 1;
    }
    for (int i = 0; i < nv; ++i)
      if (V[i].tag == 1) C += V[i].Stok, ++onOutline;
    if (onOutline > 0) C /= (float)onOutline;

    for (int i = 0; i < nv; ++i) {
      if (V[i].flags != 1) continue;
      CVector p = V[i].Stok;
      if (V[i].tag == 1) {
        CVector dir = p - C;
        dir.Normalise();
        p -= dir * h;
      }
      V[i].tag2 = R.AddVertex(p);
      R.vertices.back().Map = V[i].Map;
    }
    for (int i : regionFaces) {
      const CFace& f = F[i];
      R.AddFace(V[f.v0].tag2, V[f.v2].tag2, V[f.v1].tag2, f.nT, f.ref);
    }
  }

  // Strips across the creases: each outline edge with the reverse edge of the
  // neighbouring region (the last one found).
  EdgeListD K;
  K.Init(B.nOpen);
  for (int d = 0; d < B.nOpen; ++d) {
    if (B.Open[d].mark) continue;
    B.Open[d].mark = 1;
    const int a = B.Open[d].a, b = B.Open[d].b;
    int partner = -1;
    for (int e = 0; e < B.nOpen; ++e) {
      if (B.Open[e].mark) continue;
      if (Near(V[B.Open[e].a].Stok, V[b].Stok) && Near(V[B.Open[e].b].Stok, V[a].Stok)) partner = e;
    }
    if (partner < 0) continue;
    B.Open[partner].mark = 1;
    const int c = B.Open[partner].a, dd = B.Open[partner].b;
    const int n = R.AddVertex(R.vertices[V[a].tag2].Stok);
    R.AddVertex(R.vertices[V[b].tag2].Stok);
    R.AddVertex(R.vertices[V[c].tag2].Stok);
    R.AddVertex(R.vertices[V[dd].tag2].Stok);
    R.AddFace(n, n + 1, n + 2, T, 0);
    R.AddFace(n, n + 2, n + 3, T, 0);
    K.AddEdge(n + 1, n + 2);
    K.AddEdge(n + 3, n);
  }

  // Corners: chains of strip ends around each corner, closed by a fan.
  std::vector<int> chain;
  for (int e = 0; e < K.nOpen; ++e) {
    if (K.Open[e].mark) continue;
    K.Open[e].mark = 1;
    const int s = K.Open[e].a;
    const CVector S0 = R.vertices[s].Stok;
    chain.assign(1, K.Open[e].b);
    bool closed = Near(R.vertices[chain.back()].Stok, S0);
    while (!closed) {
      const CVector end = R.vertices[chain.back()].Stok;
      int next = -1;
      for (int x = 0; x < K.nOpen && next < 0; ++x)
        if (!K.Open[x].mark && Near(R.vertices[K.Open[x].a].Stok, end)) next = x;
      if (next < 0) break;
      K.Open[next].mark = 1;
      chain.push_back(K.Open[next].b);
      closed = Near(R.vertices[chain.back()].Stok, S0);
    }
    if (chain.size() < 3) continue;
    // The closing vertex stands at s: the fan runs over the others.
    const size_t m = closed ? chain.size() - 1 : chain.size();
    for (size_t i = 0; i + 1 < m; ++i) {
      const CVector ps = R.vertices[s].Stok, pp = R.vertices[chain[i]].Stok, pq = R.vertices[chain[i + 1]].Stok;
      const int n = R.AddVertex(ps);
      R.AddVertex(pp);
      R.AddVertex(pq);
      R.AddFace(n, n + 2, n + 1, T, 0);
    }
  }

  CObject3D* r = new CObject3D;
  r->Init((int)R.vertices.size(), (int)R.faces.size());
  if (r->nVertices > 0) memcpy(static_cast<void*>(r->Vertices), R.vertices.data(), sizeof(CVertex) * R.vertices.size());
  if (r->nFaces > 0) memcpy(static_cast<void*>(r->Faces), R.faces.data(), sizeof(CFace) * R.faces.size());
  r->SetFaces();
  r->CalculateNormals(-1);
  for (int i = 0; i < r->nVertices; ++i) r->Vertices[i].tag = r->Vertices[i].tag2 = 0;
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = r->Faces[i].tag2 = 0;
  CopyObjectValues(r, &S);
  return r;
}

CObject3D CObject3D::ApplyBevel(float size) { return TakeOver(ApplyBevel2(size)); }
