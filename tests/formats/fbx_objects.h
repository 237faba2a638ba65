// Skinned test objects shared by the FBX writer and import tests.
#pragma once

#include <stdio.h>  // Required for: snprintf()

#include <vector>

#include "mesh/object/object3d.h"

// nv vertices at (i + 1, 2i + 2, -i - 1) mapped (i / 8, i / 4); face f on f, f + 1, f + 2
// (modulo nv) with texture slot nT[f]; vertex i bound to bones[i % size] in slot 0
// with weight 0.75 and to bone 0 in slot 1 with 0.25.
inline CObject3D* FbxTestObject(int nv, const std::vector<short>& nT, const std::vector<unsigned short>& bones = {0}) {
  CObject3D* o = new CObject3D;
  o->Init(nv, (int)nT.size());
  for (int i = 0; i < nv; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok.Init(i + 1.0f, 2.0f * (i + 1), -(i + 1.0f));
    v.Map.Init(i / 8.0f, i / 4.0f);
    const unsigned short b[4] = {bones[(size_t)i % bones.size()], 0, 0, 0};
    SetBoneIndices(v, b);
    v.Diffuse.Init(0.75f, 0.25f, 0, 0);
  }
  for (size_t f = 0; f < nT.size(); ++f) {
    o->Faces[f].Init((int)f % nv, ((int)f + 1) % nv, ((int)f + 2) % nv);
    o->Faces[f].nT = nT[f];
  }
  snprintf(o->Name, sizeof o->Name, "obj%d", nv);
  return o;
}
