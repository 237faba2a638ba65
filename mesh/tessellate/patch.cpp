// Curved-patch subdivision: a four-way split whose edge midpoints are pushed
// along their normals by how far the edge leaves its smaller end's tangent plane.
#include "mesh/tessellate/patch.h"

#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/tessellate/subdivision.h"
#include "mesh/topology/quickedges.h"

namespace {

void CopyFaceValues(CFace& d, const CFace& s) {
  d.Norm = s.Norm;
  d.tag = s.tag;
  d.tag2 = s.tag2;
  d.nT = s.nT;
  d.nT2 = s.nT2;
  d.nL = s.nL;
  d.ref = s.ref;
}

}  // namespace

int EDGEN(CObject3D* o, int a, int b) {
  if (!o || !o->Faces) return -1;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if ((f.v0 == b && f.v1 == a) || (f.v1 == b && f.v2 == a) || (f.v2 == b && f.v0 == a)) return i;
  }
  return -1;
}

CObject3D* CObject3D::RTPatchSelected2Basic(int t, float f) {
  if (!AllFaceCornersValid(*this)) return nullptr;
  const int nv = nVertices, nf = nFaces;
  const float R = CalculateRadius();
  auto selected = [t](const CFace& x) { return t == -1 || x.tag == t; };

  QuickEdges q;
  q.Init(nv);
  int s = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& x = Faces[i];
    if (!selected(x)) continue;
    q.Add(x.v0, x.v1);
    q.Add(x.v1, x.v2);
    q.Add(x.v2, x.v0);
    ++s;
  }
  q.Fill();
  const int ne = q.nEdges;

  // An edge A-B (A <= B) is pushed when some face, selected or not, runs from B to
  // A: the question EDGEN answers, found here in one pass over the faces.
  std::vector<unsigned char> pushed(ne > 0 ? ne : 1, 0);
  for (int i = 0; i < nf; ++i) {
    const CFace& x = Faces[i];
    const int c[3] = {x.v0, x.v1, x.v2};
    for (int k = 0; k < 3; ++k) {
      const int from = c[k], to = c[(k + 1) % 3];
      if (from < to) continue;
      const int e = q.Find(from, to);
      if (e >= 0) pushed[e] = 1;
    }
  }

  CObject3D* r = new CObject3D;
  naming(r->Name, Name);
  r->Init(nv + ne, nf + 3 * s);
  if (nv > 0) memcpy(static_cast<void*>(r->Vertices), Vertices, sizeof(CVertex) * nv);
  for (int e = 0; e < ne; ++e) {
    const CVertex &a = Vertices[q.EdgeA[e]], &b = Vertices[q.EdgeB[e]];
    CVertex& m = r->Vertices[nv + e];
    m.Stok = (b.Stok + a.Stok) * 0.5f;
    m.Norm = (b.Norm + a.Norm) * 0.5f;
    m.Norm.Normalise();
    m.Map = (b.Map + a.Map) * 0.5f;
    FirstWords(m.Map2, a.Map2, b.Map2);
    m.Diffuse.Init(0.8f, 0.2f, 0.0f, 0.0f);
    // Without a radius (every vertex at the origin) there is no scale: no push.
    if (pushed[e] && R > 0) {
      const CVector D = b.Stok - a.Stok;
      CVector U = D;
      U.Normalise();
      const float delta = D.Norme() * f * U.dot(a.Norm) * (1.0f / R);
      m.Stok += m.Norm * delta;
    }
  }

  CFace* d = r->Faces;
  for (int i = 0; i < nf; ++i) {
    const CFace& x = Faces[i];
    if (!selected(x)) {
      CopyFaceValues(*d, x);
      SetCorners(*d, x.v0, x.v1, x.v2, x.mp0, x.mp1, x.mp2);
      ++d;
      continue;
    }
    for (int k = 0; k < 4; ++k) CopyFaceValues(d[k], x);
    int m[3];
    EdgeMidpoints(q, x, nv, m);
    FourFaces(x, m, d);
    d += 4;
  }
  q.Free();
  r->SetFaces();
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = 0, r->Faces[i].tag2 = 0;
  CopyObjectValues(r, this);
  return r;
}

CObject3D* CObject3D::RTPatchSelected2(int t, float f) {
  if (!AllFaceCornersValid(*this)) return nullptr;
  SetMappingFacesFromVertices();
  CObject3D* welded = ConvertLinearFull(SMALLF, 100.0f);
  if (!welded) return nullptr;
  CObject3D* r = welded->RTPatchSelected2Basic(t, f);
  DeleteObject(welded);
  if (r) r->SetMappingVerticesFromFaces();
  return r;
}

CObject3D* CObject3D::RTPatch2(float f) { return RTPatchSelected2(-1, f); }

CObject3D CObject3D::RTPatchSelected(int t, float f) { return TakeOver(RTPatchSelected2(t, f)); }

CObject3D CObject3D::RTPatch(float f) { return TakeOver(RTPatchSelected2(-1, f)); }
