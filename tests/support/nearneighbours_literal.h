// The face neighbours by position in their first form: a whole welded copy
// made by the full welder (SMALLF, map distance 100), its links by shared
// vertices, carried back through the faces' nL. Kept as the oracle of the
// form that makes only the copy's corners.
#pragma once

#include "mesh/object/object3d.h"

inline void LiteralNearNeighbours(CObject3D* o, bool inverse) {
  o->F012 = 1;
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].tag = 0;
    o->Faces[i].nL = i;
  }
  if (o->nFaces <= 0 || !AllFaceCornersValid(*o)) return;
  CObject3D* copy = o->Duplicate2();
  CObject3D* welded = copy->ConvertLinearFull(SMALLF, 100.0f);
  if (welded) {
    if (inverse)
      welded->SetF012Inv();
    else
      welded->SetF012();
    const int nw = welded->nFaces;
    auto across = [&](int n) { return n < 0 || n >= nw ? -1 : welded->Faces[n].nL; };
    for (int k = 0; k < nw; ++k) {
      const CFace& w = welded->Faces[k];
      if (w.nL < 0 || w.nL >= o->nFaces) continue;
      CFace& f = o->Faces[w.nL];
      f.f01 = across(w.f01);
      f.f12 = across(w.f12);
      f.f20 = across(w.f20);
    }
  }
  DeleteObject(welded);
  DeleteObject(copy);
  o->Modified = 1;
}
