// The probe phase of the mapping projection as first written: for every hit of
// corner 0, the cell is scanned again for corner 1, and for every hit of
// corner 1 again for corner 2. The tests compare the library's phase with it
// bit for bit.
#pragma once

#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/transfer/grid3d.h"
#include "modelling/transfer/projection.h"
#include "modelling/transfer/sampling.h"

inline void LiteralProbePhase(RemapJob* job) {
  CObject3D* src = job->Source;
  CObject3D* dst = job->Target;
  const float h = 0.2f * job->Radius;
  struct Found {
    int face;
    CVector point;
  };
  auto len = [](const CVector2& a, const CVector2& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return sqrtf(dx * dx + dy * dy);
  };
  for (int i = job->First; i < job->End; ++i) {
    CFace& f = dst->Faces[i];
    if (f.tag3 != 0 || f.v0 < 0 || f.v0 >= dst->nVertices) continue;
    const CVertex &c0 = dst->Vertices[f.v0], &c1 = dst->Vertices[f.v1], &c2 = dst->Vertices[f.v2];
    const CList<int>& cell = job->Grid->Cells[job->Grid->CellIndex(c0.Stok)];
    CVector a0 = c0.Stok - c0.Norm * h, b0 = c0.Stok + c0.Norm * h;
    CVector a1 = c1.Stok - c1.Norm * h, b1 = c1.Stok + c1.Norm * h;
    CVector a2 = c2.Stok - c2.Norm * h, b2 = c2.Stok + c2.Norm * h;
    std::vector<Found> hits;
    for (const CElement<int>* e = cell.First; e; e = e->next)
      if (src->IntersectFace(a0, b0, &src->Faces[e->data])) hits.push_back({e->data, src->HitPoint});
    for (const Found& m : hits) {
      float best = 10000.0f;
      CVector x0 = m.point;
      const CVector2 uv0 = FaceMapCoord(src, m.face, x0);
      for (const CElement<int>* g = cell.First; g; g = g->next) {
        if (!src->IntersectFace(a1, b1, &src->Faces[g->data])) continue;
        CVector x1 = src->HitPoint;
        const CVector2 uv1 = FaceMapCoord(src, m.face, x1);
        for (const CElement<int>* g2 = cell.First; g2; g2 = g2->next) {
          if (!src->IntersectFace(a2, b2, &src->Faces[g2->data])) continue;
          CVector x2 = src->HitPoint;
          const CVector2 uv2 = FaceMapCoord(src, m.face, x2);
          const float d01 = len(uv1, uv0), d02 = len(uv2, uv0), d12 = len(uv2, uv1);
          if (d01 < 0.05f && d02 < 0.05f && d12 < 0.05f && (d01 < best || d02 < best || d12 < best)) {
            f.mp0 = uv0, f.mp1 = uv1, f.mp2 = uv2;
            f.tag3 = 1;
            if (d01 < d02 && d01 < d12) best = d01;
            else if (d02 < d01 && d02 < d12) best = d02;
            else if (d12 < d01 && d12 < d02) best = d12;
          }
        }
      }
    }
  }
}
