// Images projected from a light onto a receiver, like a slide projector: a
// subdivided rectangle carrying the current texture, or another object with its
// own mapping, cut by each receiver face's light volume and flattened onto it.
#include <vector>

#include "mesh/object/object3d.h"
#include "render/lightproj.h"
#include "render/placement.h"

using namespace lightproj;

namespace {

// Largest grid subdivision: (m + 1)^2 copies and 2m^2 pieces within the scratch.
const int kMaxSubdivision = 99;

void PlaceReceiver(CObject3D* recv) {
  CMatrix M, R;
  PlaceObject(recv, nullptr, &M, &R);
  recv->Calculate(&M, &R);
}

CMatrix FaceShadowMatrix(const CObject3D* recv, const CFace& f, const CVector& L) {
  const CVector n = f.NormCalc;
  const CPlane plane{n.x, n.y, n.z, -n.dot(recv->Vertices[f.v0].Calc)};
  CMatrix S;
  S.ShadowProjection(CVector4{L.x, L.y, L.z, 1.0f}, plane);
  return S;
}

// Projects a flagged copy through S; false when it has no projection (w = 0).
bool ThroughPlane(const CMatrix& S, const CVector& p, CVector* out) {
  const CVector4 X = CVector4{p.x, p.y, p.z, 1.0f} * S;
  if (X.w == 0) return false;
  *out = CVector{X.x / X.w, X.y / X.w, X.z / X.w};
  return true;
}

}  // namespace

void C3DAPI::LightProjectTexture(int light, CVector target, float su, float sv, CObject3D* receiver, int m) {
  LightProjectTexture(light, target, su, sv, receiver, m, 1);
}

void C3DAPI::LightProjectTexture(int light, CVector target, float su, float sv, CObject3D* receiver, int m,
                                 int flags) {
  CVector L;
  if (!receiver || !drawOn || !LightPosition(this, light, &L) || !shadowMappedBuffer) return;
  if (m > kMaxSubdivision) m = kMaxSubdivision;
  CVertexBuffer* vb = shadowMappedBuffer;
  CVector dir = target - L;
  dir.Normalise();
  CVector A0, A1;
  A0.Base(dir, 0);
  A1.Base(dir, 1);
  A0 *= su;
  A1 *= sv;
  PlaceReceiver(receiver);
  const int side = m >= 0 ? m + 1 : 0;
  Scratch s;
  if (!s.Start(side * side, m > 0 ? 2 * m * m : 0)) return;
  const bool fresh = (flags & 1) != 0, perFace = (flags & 2) != 0;
  if (fresh) ClearRanges(vb);
  Emission e;
  e.Begin(this, vb, fresh ? 0 : vb->vertex_count, fresh ? 0 : vb->index_count / 3);
  vb->groups_used = 1;
  const short current = short(textures[0]);
  for (int face = 0; face < receiver->nFaces && m >= 0; ++face) {
    if (!FaceValid(receiver, face)) continue;
    const CFace& f = receiver->Faces[face];
    if (!(f.NormCalc.dot(dir) < 0)) continue;
    s.copies = 0;
    s.Reset();
    s.vol.BuildVolumeFace(receiver, face, -1, -1, L);
    // The grid: copy k + l (m + 1) at T - A0 - A1 + (2k/m) A0 + (2l/m) A1.
    for (int l = 0; l <= m; ++l)
      for (int k = 0; k <= m; ++k) {
        const float a = m ? float(k) / m : 0.0f, b = m ? float(l) / m : 0.0f;
        CShortVertexMap& c = s.vol.Vertices[k + l * side];
        c = CShortVertexMap{};
        c.Calc = c.Stok = target - A0 - A1 + A0 * (2 * a) + A1 * (2 * b);
        c.Map = CVector2{{a}, {b}};
      }
    s.copies = s.vol.nVertices = side * side;
    for (int l = 0; l < m; ++l)
      for (int k = 0; k < m; ++k) {
        const int c = k + l * side;
        s.AddPiece(c, c + m + 2, c + 1, -1);
        s.AddPiece(c, c + m + 1, c + m + 2, -1);
      }
    const int first = e.triangles;
    if (s.vol.nFaces > 0) {
      s.vol.InOut(0, 0, s.vol.Root, 1);
      s.Follow();
    }
    if (s.vol.nFaces > 0 && s.Classify(true) > 0) {
      const CMatrix S = FaceShadowMatrix(receiver, f, L);
      FaceFrame fr;
      if (perFace) fr.Init(receiver, f);
      for (int i = 0; i < s.vol.nVertices; ++i) {
        const CShortVertexMap& c = s.vol.Vertices[i];
        s.index[size_t(i)] = -1;
        CVector P;
        if (!c.Mark || !ThroughPlane(S, c.Calc, &P)) continue;
        const int at = e.Vertex();
        if (at < 0) continue;
        vb->SetVertex(at, P);
        if (perFace) {
          vb->SetTexCoo(at, fr.Map(P));
          vb->SetTexCoo2(at, c.Map);
        } else {
          vb->SetTexCoo(at, c.Map);
        }
        vb->SetColor(at, 1, 1, 1, 1);
        s.index[size_t(i)] = at;
      }
      for (int i = 0; i < s.vol.nFaces; ++i) {
        const CShortFaceMap& p = s.vol.Faces[i];
        if (p.Code == 1) e.Triangle(s.index[size_t(p.v0)], s.index[size_t(p.v1)], s.index[size_t(p.v2)]);
      }
    }
    if (perFace && e.triangles > first) AppendRange(vb, 3 * first, 3 * e.triangles, -1, -1, f.nT, current, -1, 0, 0);
    s.vol.Free();
  }
  CMatrix id;
  id.Id();
  LoadWorldMatrix(id);
  e.End();
  if (e.triangles > 0) {
    // Without per-face ranges one range covers the call, so that the range by
    // range draw reaches its triangles too.
    if (!perFace) AppendRange(vb, 3 * e.startTriangle, 3 * e.triangles, -1, -1, current, 0, -1, 0, 1);
    if (DrawingProjections(this)) Draw(this, vb, 4);
  }
}

void C3DAPI::LightProjectObject(int light, CObject3D* projected, CObject3D* receiver) {
  CVector L;
  if (!projected || !receiver || !drawOn || !LightPosition(this, light, &L) || !shadowMappedBuffer) return;
  CVertexBuffer* vb = shadowMappedBuffer;
  ClearRanges(vb);
  PlaceReceiver(receiver);
  CMatrix M, R;
  PlaceObject(projected, nullptr, &M, &R);
  for (int i = 0; i < projected->nVertices; ++i) projected->Vertices[i].Calc = projected->Vertices[i].Stok * M;
  Scratch s;
  if (!s.Start(projected->nVertices, projected->nFaces)) return;
  s.CopyVertices(projected);
  Emission e;
  e.Begin(this, vb, 0, 0);
  for (int face = 0; face < receiver->nFaces; ++face) {
    if (!FaceSelected(receiver, face, projected, L, 1.0f)) continue;
    const CFace& f = receiver->Faces[face];
    s.Reset();
    const CMatrix S = FaceShadowMatrix(receiver, f, L);
    s.vol.BuildVolumeFace(receiver, face, -1, -1, L);
    for (int i = 0; i < projected->nFaces; ++i) {
      const CFace& p = projected->Faces[i];
      if (FaceValid(projected, i) && p.v0 < s.copies && p.v1 < s.copies && p.v2 < s.copies)
        s.AddPiece(p.v0, p.v1, p.v2, i);
    }
    s.vol.ListePlans(s.vol.Root);
    s.vol.nFaces = s.vol.CutFacesMap(0, s.vol.Faces, s.vol.nFaces, -1);
    s.Follow();
    if (s.vol.nFaces > 0 && s.Classify(false) > 0) {
      for (int i = 0; i < s.vol.nVertices; ++i) {
        const CShortVertexMap& c = s.vol.Vertices[i];
        s.index[size_t(i)] = -1;
        CVector P;
        if (!c.Mark || !ThroughPlane(S, c.Calc, &P)) continue;
        const int at = e.Vertex();
        if (at < 0) continue;
        vb->SetVertex(at, P);
        vb->SetTexCoo(at, c.Map);
        vb->SetColor(at, 1, 1, 1, 1);
        s.index[size_t(i)] = at;
      }
      for (int i = 0; i < s.vol.nFaces; ++i) {
        const CShortFaceMap& p = s.vol.Faces[i];
        if (p.Code == 1) e.Triangle(s.index[size_t(p.v0)], s.index[size_t(p.v1)], s.index[size_t(p.v2)]);
      }
    }
    s.vol.Free();
  }
  CMatrix id;
  id.Id();
  LoadWorldMatrix(id);
  e.End();
  if (e.triangles > 0 && DrawingProjections(this)) Draw(this, vb, 2);
}
