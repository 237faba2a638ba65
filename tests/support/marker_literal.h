// The marker probe as first written: every marker face against every mesh
// face in the band, all mesh tags cleared for each, and the openings by a scan
// of all mesh faces per marker face. Kept to check the fast form against.
#pragma once

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/marker.h"

namespace marker_literal {

inline void Grow(CVector& mn, CVector& mx, const CVector& p) {
  if (p.x < mn.x) mn.x = p.x;
  if (p.y < mn.y) mn.y = p.y;
  if (p.z < mn.z) mn.z = p.z;
  if (p.x > mx.x) mx.x = p.x;
  if (p.y > mx.y) mx.y = p.y;
  if (p.z > mx.z) mx.z = p.z;
}

inline CVector Probe(CVector P, float r, CObject3D* marker, CObject3D* mesh, MarkerMarks& m) {
  const int nf = mesh->nFaces, nm = marker->nFaces;
  m.Band.assign(nf, 0);
  m.Hit.assign(nf, 0);
  m.HitFlag.assign(nm, 0);
  m.GroupMark.resize(nm);
  for (int i = 0; i < marker->nVertices; ++i) {
    CVertex& v = marker->Vertices[i];
    v.Calc.Init(v.Stok.x * r * KF_IMF + P.x, v.Stok.y * r + P.y, v.Stok.z * r * KF_IMF + P.z);
  }
  for (int i = 0; i < mesh->nVertices; ++i) mesh->Vertices[i].Calc = mesh->Vertices[i].Stok;
  for (int i = 0; i < nf; ++i)
    if (m.Connected[i]) m.Band[i] = !(m.BoxMin[i].y > P.y + 1.2f * r || m.BoxMax[i].y < P.y - 1.2f * r);
  CVector sum{0, 0, 0};
  int count = 0;
  for (int i = 0; i < nm; ++i) {
    const CFace& mf = marker->Faces[i];
    CVector bmin{10000, 10000, 10000}, bmax{-10000, -10000, -10000};
    Grow(bmin, bmax, marker->Vertices[mf.v0].Calc);
    Grow(bmin, bmax, marker->Vertices[mf.v1].Calc);
    Grow(bmin, bmax, marker->Vertices[mf.v2].Calc);
    for (int f = 0; f < nf; ++f) mesh->Faces[f].tag = 0;
    CVector hmin{10000, 10000, 10000}, hmax{-10000, -10000, -10000};
    bool any = false;
    for (int f = 0; f < nf; ++f) {
      if (!m.Connected[f] || !m.Band[f]) continue;
      const CVector &lo = m.BoxMin[f], &hi = m.BoxMax[f];
      if (lo.x > bmax.x || hi.x < bmin.x || lo.y > bmax.y || hi.y < bmin.y || lo.z > bmax.z || hi.z < bmin.z) continue;
      mesh->Faces[f].tag = 1;
      Grow(hmin, hmax, lo);
      Grow(hmin, hmax, hi);
      any = true;
    }
    if (!any) continue;
    sum += (hmin + hmax) * 0.5f;
    ++count;
    const float vb = (bmax.x - bmin.x) * (bmax.y - bmin.y) * (bmax.z - bmin.z);
    const float vh = (hmax.x - hmin.x) * (hmax.y - hmin.y) * (hmax.z - hmin.z);
    if (vb < 4.0f * vh) {
      for (int f = 0; f < nf; ++f)
        if (mesh->Faces[f].tag == 1) m.Hit[f] = (unsigned short)(i + 1);
      m.HitFlag[i] = 1;
    }
  }
  if (!count) return P;
  sum /= (float)count;
  return sum;
}

inline CVector Relax(CVector P, float r, CObject3D* marker, CObject3D* mesh, MarkerMarks& m) {
  CVector c = Probe(P, r, marker, mesh, m);
  float step = (P - c).Norme();
  P = c;
  if (step < 0.1f * r) return P;
  for (int n = 1; n < 64; ++n) {
    c = Probe(P, r, marker, mesh, m);
    const float s = (P - c).Norme();
    P = c;
    if (s < 0.1f * r || s > step) break;
    step = s;
  }
  return P;
}

inline void Flood(CObject3D* o, int f, int t, const std::vector<unsigned short>& mark) {
  if (f < 0 || f >= o->nFaces || o->Faces[f].tag != 0 || !mark[f]) return;
  o->Faces[f].tag = t;
  const CFace& F = o->Faces[f];
  Flood(o, F.f01, t, mark);
  Flood(o, F.f12, t, mark);
  Flood(o, F.f20, t, mark);
}

inline int Openings(CObject3D* marker, CObject3D* mesh, CVector* centres, float* sizes, MarkerMarks& m) {
  const int nf = mesh->nFaces, nm = marker->nFaces;
  m.GroupMark = m.HitFlag;
  for (int f = 0; f < nf; ++f) mesh->Faces[f].tag = 0;
  int k = 0;
  for (;;) {
    int start = -1;
    for (int i = 0; i < nm && start < 0; ++i)
      if (m.GroupMark[i]) start = i;
    if (start < 0) break;
    for (int i = 0; i < nm; ++i) marker->Faces[i].tag = 0;
    Flood(marker, start, 1, m.GroupMark);
    ++k;
    CVector bmin{10000, 10000, 10000}, bmax{-10000, -10000, -10000}, sum{0, 0, 0};
    int count = 0;
    for (int j = 0; j < nm; ++j) {
      CFace& mf = marker->Faces[j];
      if (mf.tag != 1) continue;
      mf.tag = 0;
      m.GroupMark[j] = 0;
      Grow(bmin, bmax, marker->Vertices[mf.v0].Stok);
      Grow(bmin, bmax, marker->Vertices[mf.v1].Stok);
      Grow(bmin, bmax, marker->Vertices[mf.v2].Stok);
      if (k > 128) continue;
      for (int f = 0; f < nf; ++f) {
        if (m.Hit[f] != j + 1) continue;
        mesh->Faces[f].tag = k;
        CVector c = mesh->Vertices[mesh->Faces[f].v0].Stok + mesh->Vertices[mesh->Faces[f].v1].Stok +
                    mesh->Vertices[mesh->Faces[f].v2].Stok;
        c /= 3.0f;
        sum += c;
        ++count;
      }
    }
    if (k > 128) continue;
    if (count) sum /= (float)count;
    centres[k - 1] = sum;
    sizes[k - 1] = (bmax - bmin).Norme();
  }
  return k < 128 ? k : 128;
}

}  // namespace marker_literal
