// Centroid tessellation (a new vertex at the centroid of each cut face, which
// becomes three faces meeting there) and the shortest and longest face edge.
#include <math.h>    // Required for: sqrtf()
#include <stdint.h>  // Required for: uint16_t
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"

namespace {

enum Mode {
  ALL,       // every face; carries nL, nLV and flags too
  SELECTED,  // faces of one tag; cut faces get -1 as the u of mp0
  LENGTH,    // faces with a squared edge length above L * L, marked in the tag
};

const float THIRD = 0.33333334f;

CObject3D* CentroidPass(CObject3D* src, Mode mode, int tag, float L) {
  if (!AllFaceCornersValid(*src)) return nullptr;
  const int nV = src->nVertices, nF = src->nFaces;
  CFace* F = src->Faces;
  const CVertex* V = src->Vertices;

  unsigned char* cut = new unsigned char[nF > 0 ? nF : 1]();
  const float L2 = L * L;
  int k = 0;
  for (int i = 0; i < nF; ++i) {
    CFace& f = F[i];
    switch (mode) {
      case ALL:
        cut[i] = 1;
        break;
      case SELECTED:
        cut[i] = f.tag == tag;
        break;
      case LENGTH: {
        const CVector &p0 = V[f.v0].Stok, &p1 = V[f.v1].Stok, &p2 = V[f.v2].Stok;
        cut[i] = (p1 - p0).Norme2() > L2 || (p2 - p1).Norme2() > L2 || (p0 - p2).Norme2() > L2;
        f.tag = cut[i];
        break;
      }
    }
    k += cut[i];
  }

  CObject3D* r = new CObject3D;
  naming(r->Name, src->Name);
  r->Init(nV + k, nF + 2 * k);
  if (nV > 0) memcpy(static_cast<void*>(r->Vertices), V, sizeof(CVertex) * nV);

  int centre = nV;
  CFace* out = r->Faces;
  for (int i = 0; i < nF; ++i) {
    const CFace& f = F[i];
    CFace base{};
    base.v0 = f.v0, base.v1 = f.v1, base.v2 = f.v2;
    base.Norm = f.Norm;
    base.tag = f.tag;
    base.nT = f.nT;
    base.nT2 = f.nT2;
    base.ref = f.ref;
    if (mode == ALL) {
      base.nL = f.nL;
      base.nLV = f.nLV;
      base.flags = f.flags;
    }
    if (!cut[i]) {
      base.mp0 = f.mp0, base.mp1 = f.mp1, base.mp2 = f.mp2;
      *out++ = base;
      continue;
    }
    const CVertex &a = V[f.v0], &b = V[f.v1], &c = V[f.v2];
    CVertex& m = r->Vertices[centre];
    m.Stok = (a.Stok + b.Stok + c.Stok) * THIRD;
    m.Norm = (a.Norm + b.Norm + c.Norm) * THIRD;
    m.Map = (a.Map + b.Map + c.Map) / 3.0f;
    m.Diffuse.Init(1.0f, 0.0f, 0.0f, 0.0f);
    uint16_t words[4] = {0, 0, 0, 0};
    memcpy(&words[0], &a.Map2, sizeof words[0]);
    memcpy(&m.Map2, words, sizeof words);

    const int v[3] = {f.v0, f.v1, f.v2};
    const CVector2 uv[3] = {f.mp0, f.mp1, f.mp2};
    const CVector2 uvc = (uv[0] + uv[1] + uv[2]) / 3.0f;
    for (int j = 0; j < 3; ++j) {
      CFace& t = out[j];
      t = base;
      t.v0 = v[j], t.v1 = v[(j + 1) % 3], t.v2 = centre;
      if (mode == SELECTED) {
        t.mp0.u = -1.0f;
      } else {
        t.mp0 = uv[j], t.mp1 = uv[(j + 1) % 3], t.mp2 = uvc;
      }
    }
    out += 3;
    ++centre;
  }
  delete[] cut;

  r->SetFaces();
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = r->Faces[i].tag2 = 0;
  CopyObjectValues(r, src);
  return r;
}

// Squared length of every face edge, through the face pointers, folded by pick.
template <class Pick>
float EdgeMeasure(const CObject3D* o, float start, Pick pick) {
  float d = start;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (!FaceCornersValid(*o, f)) continue;
    const CVector &p0 = f.v[0]->Stok, &p1 = f.v[1]->Stok, &p2 = f.v[2]->Stok;
    d = pick(d, (p1 - p0).Norme2());
    d = pick(d, (p2 - p1).Norme2());
    d = pick(d, (p0 - p2).Norme2());
  }
  return sqrtf(d);
}

}  // namespace

CObject3D* CObject3D::Tesselate3() { return CentroidPass(this, ALL, 0, 0.0f); }

CObject3D* CObject3D::TesselateSelected3(int t) { return CentroidPass(this, SELECTED, t, 0.0f); }

CObject3D* CObject3D::TesselateLength32(float L) { return CentroidPass(this, LENGTH, 0, L); }

CObject3D CObject3D::TesselateLength3(float L) { return TakeOver(TesselateLength32(L)); }

float CObject3D::MinimalDistance() {
  if (nFaces > 0 && !Faces) return sqrtf(100000.0f);
  return EdgeMeasure(this, 100000.0f, [](float a, float b) { return b < a ? b : a; });
}

float CObject3D::MaximalDistance() {
  if (nFaces > 0 && !Faces) return 0.0f;
  return EdgeMeasure(this, 0.0f, [](float a, float b) { return b > a ? b : a; });
}
