// Four-way tessellation and edge splitting: triangles cut at the midpoints of
// their edges, the midpoints shared through the per-vertex edge table.
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"
#include "mesh/tessellate/subdivision.h"
#include "mesh/topology/quickedges.h"

namespace {

void AddFaceEdges(QuickEdges& q, const CFace& f) {
  q.Add(f.v0, f.v1);
  q.Add(f.v1, f.v2);
  q.Add(f.v2, f.v0);
}

// A new object for nv + q.nEdges vertices and nf faces, named after o, its first
// nv vertices copies of o's.
CObject3D* NewResult(const CObject3D* o, const QuickEdges& q, int nf) {
  CObject3D* r = new CObject3D;
  naming(r->Name, o->Name);
  r->Init(o->nVertices + q.nEdges, nf);
  if (o->nVertices > 0) memcpy(static_cast<void*>(r->Vertices), o->Vertices, sizeof(CVertex) * o->nVertices);
  return r;
}

// The midpoint fields the whole and the selected four-way split share.
void FourWayMidpoint(CVertex& m, const CVertex& a, const CVertex& b) {
  m.Stok = (b.Stok + a.Stok) * 0.5f;
  m.Norm = a.Norm + b.Norm;
  m.Norm.Normalise();
  m.Map = (b.Map + a.Map) * 0.5f;
  m.Diffuse = a.Diffuse;
  memcpy(&m.Map2, &a.Map2, sizeof m.Map2);
}

void Finish(CObject3D* r, const CObject3D* source, bool clearTags) {
  r->SetFaces();
  if (clearTags) {
    for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = 0, r->Faces[i].tag2 = 0;
  }
  CopyObjectValues(r, source);
}

}  // namespace

CObject3D* CObject3D::Tesselate2() {
  if (!AllFaceCornersValid(*this)) return nullptr;
  const int nv = nVertices, nf = nFaces;
  QuickEdges q;
  q.Init(nv);
  for (int i = 0; i < nf; ++i) AddFaceEdges(q, Faces[i]);
  q.Fill();
  CObject3D* r = NewResult(this, q, 4 * nf);
  for (int e = 0; e < q.nEdges; ++e) {
    const CVertex &a = Vertices[q.EdgeA[e]], &b = Vertices[q.EdgeB[e]];
    CVertex& m = r->Vertices[nv + e];
    FourWayMidpoint(m, a, b);
    m.tag2 = a.tag2 != 0 && b.tag2 != 0 ? 1 : 0;
  }
  for (int i = 0; i < nf; ++i) {
    const CFace& s = Faces[i];
    CFace* d = r->Faces + 4 * i;
    for (int k = 0; k < 4; ++k) memcpy(static_cast<void*>(d + k), &s, sizeof(CFace));
    int m[3];
    EdgeMidpoints(q, s, nv, m);
    FourFaces(s, m, d);
  }
  q.Free();
  Finish(r, this, true);
  return r;
}

CObject3D* CObject3D::TesselateSelected2(int t) {
  if (!AllFaceCornersValid(*this)) return nullptr;
  const int nv = nVertices, nf = nFaces;
  QuickEdges q;
  q.Init(nv);
  int selected = 0;
  for (int i = 0; i < nf; ++i) {
    if (Faces[i].tag != t) continue;
    AddFaceEdges(q, Faces[i]);
    ++selected;
  }
  q.Fill();
  CObject3D* r = NewResult(this, q, nf + 3 * selected);
  for (int e = 0; e < q.nEdges; ++e) {
    const CVertex &a = Vertices[q.EdgeA[e]], &b = Vertices[q.EdgeB[e]];
    CVertex& m = r->Vertices[nv + e];
    FourWayMidpoint(m, a, b);
    m.Stok0 = (b.Stok0 + a.Stok0) * 0.5f;
    m.tag2 = 1;
  }
  CFace* d = r->Faces;
  for (int i = 0; i < nf; ++i) {
    const CFace& s = Faces[i];
    const int pieces = s.tag == t ? 4 : 1;
    for (int k = 0; k < pieces; ++k) {
      CFace& p = d[k];
      p.Norm = s.Norm;
      p.tag = s.tag;
      p.tag2 = s.tag2;
      p.flags = s.flags;
      p.nT = s.nT;
      p.nT2 = s.nT2;
      p.ref = s.ref;
      p.nL = s.nL;
      SetCorners(p, s.v0, s.v1, s.v2, s.mp0, s.mp1, s.mp2);
    }
    if (pieces == 4) {
      int m[3];
      EdgeMidpoints(q, s, nv, m);
      FourFaces(s, m, d);
    }
    d += pieces;
  }
  q.Free();
  Finish(r, this, false);
  return r;
}

CObject3D* CObject3D::SplitEdges2() {
  if (!AllFaceCornersValid(*this)) return nullptr;
  const int nv = nVertices, nf = nFaces;
  auto flagged = [this](int a, int b) { return Vertices[a].tag != 0 && Vertices[b].tag != 0; };
  QuickEdges q;
  q.Init(nv);
  int total = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      if (!flagged(c[k], c[(k + 1) % 3])) continue;
      q.Add(c[k], c[(k + 1) % 3]);
      ++total;
    }
    ++total;
  }
  q.Fill();
  CObject3D* r = NewResult(this, q, total);
  for (int e = 0; e < q.nEdges; ++e) {
    const CVertex &a = Vertices[q.EdgeA[e]], &b = Vertices[q.EdgeB[e]];
    CVertex& m = r->Vertices[nv + e];
    m.Stok = (b.Stok + a.Stok) * 0.5f;
    m.Stok0 = (b.Stok0 + a.Stok0) * 0.5f;
    m.Norm = (b.Norm + a.Norm) * 0.5f;
    m.Map = (b.Map + a.Map) * 0.5f;
    FirstWords(m.Map2, a.Map2, b.Map2);
    m.Diffuse.Init(0.8f, 0.2f, 0.0f, 0.0f);
  }
  CFace* d = r->Faces;
  for (int i = 0; i < nf; ++i) {
    const CFace& s = Faces[i];
    const int c[3] = {s.v0, s.v1, s.v2};
    const CVector2 mp[3] = {s.mp0, s.mp1, s.mp2};
    // Per edge i (corner i to corner i + 1): its midpoint vertex, -1 when not cut.
    int m[3], k = 0;
    for (int e = 0; e < 3; ++e) {
      m[e] = flagged(c[e], c[(e + 1) % 3]) ? nv + q.Find(c[e], c[(e + 1) % 3]) : -1;
      if (m[e] >= 0) ++k;
    }
    for (int p = 0; p <= k; ++p) {
      memcpy(static_cast<void*>(d + p), &s, sizeof(CFace));
      if (k > 0) d[p].coef = -1.0f;
    }
    auto mid = [&](int e) { return (mp[e] + mp[(e + 1) % 3]) * 0.5f; };
    if (k == 1) {
      const int x = m[0] >= 0 ? 0 : m[1] >= 0 ? 1 : 2, y = (x + 1) % 3, z = (x + 2) % 3;
      SetCorners(d[0], c[x], m[x], c[z], mp[x], mid(x), mp[z]);
      SetCorners(d[1], c[y], c[z], m[x], mp[y], mp[z], mid(x));
    } else if (k == 2) {
      // The uncut edge runs from Q to R; P is the corner opposite it.
      const int qc = m[0] < 0 ? 0 : m[1] < 0 ? 1 : 2, rc = (qc + 1) % 3, pc = (qc + 2) % 3;
      const int mPQ = m[pc], mRP = m[rc];
      SetCorners(d[0], c[pc], mPQ, mRP, mp[pc], mid(pc), mid(rc));
      SetCorners(d[1], mRP, mPQ, c[qc], mid(rc), mid(pc), mp[qc]);
      SetCorners(d[2], mRP, c[qc], c[rc], mid(rc), mp[qc], mp[rc]);
    } else if (k == 3) {
      FourFaces(s, m, d);
    }
    d += k + 1;
  }
  q.Free();
  r->SetFaces();
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = 0;
  CopyObjectValues(r, this);
  return r;
}

CObject3D CObject3D::Tesselate() { return TakeOver(Tesselate2()); }

CObject3D CObject3D::TesselateSelected(int t) { return TakeOver(TesselateSelected2(t)); }

CObject3D CObject3D::SplitEdges() { return TakeOver(SplitEdges2()); }
