// The fields a part of an object carries over from its source: the part's
// records start cleared and take these (the rest stays zero).
#pragma once

#include <stdlib.h>  // Required for: calloc()
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"

// With full, the colour, second mapping and selection mark too.
inline void PartVertexFields(CVertex& d, const CVertex& s, bool full) {
  d.Stok = s.Stok;
  d.Norm = s.Norm;
  d.Map = s.Map;
  if (!full) return;
  d.Diffuse = s.Diffuse;
  d.Map2 = s.Map2;
  d.tag2 = s.tag2;
}

// The corners are the caller's; with full, the selection mark too.
inline void PartFaceFields(CFace& d, const CFace& f, bool full) {
  d.Norm = f.Norm;
  d.tag = f.tag;
  if (full) d.tag2 = f.tag2;
  d.nT = f.nT;
  d.nT2 = f.nT2;
  d.ref = f.ref;
  d.nL = f.nL;
  d.nLV = f.nLV;
  d.mp0 = f.mp0;
  d.mp1 = f.mp1;
  d.mp2 = f.mp2;
}

// The key frames of the part's vertices (source[j] the source vertex of part
// vertex j; a source without a frame gives the part's rest pose) and the key
// names. After the vertex fields.
inline void PartKeys(CObject3D* r, const CObject3D& s, const int* source) {
  CopyKeys(r, &s, source);
  if (s.AnimString) {
    const int len = anim_stringlen(&s);
    r->AnimString = static_cast<char*>(calloc(len + 1, 1));
    memcpy(r->AnimString, s.AnimString, len);
  }
}
