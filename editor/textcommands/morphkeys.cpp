// Steps on the key frames of a morph object.
#include "editor/textcommands/morphkeys.h"

#include "mesh/object/object3d.h"

bool AlignKeysToGround(CObject3D* o) {
  if (!o || o->nKeys <= 0 || !o->Vertices || o->nVertices <= 0) return false;
  const int keys = KeyCount(o);
  for (int k = 0; k < keys; ++k)
    if (!o->Keys[k]) return false;
  const CShortVertex* k0 = o->Keys[0];
  int r = -1;
  float top = -10000000.0f;
  for (int i = 0; i < o->nVertices; ++i)
    if (k0[i].Stok.y > top) top = k0[i].Stok.y, r = i;
  if (r < 0) return false;
  for (int k = 1; k < keys; ++k) {
    CShortVertex* key = o->Keys[k];
    const CVector d = k0[r].Stok - key[r].Stok;
    for (int i = 0; i < o->nVertices; ++i) key[i].Stok = key[i].Stok + d;
  }
  if (o->CurrentKey >= 0 && o->CurrentKey < keys) {
    const CShortVertex* shown = o->Keys[o->CurrentKey];
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = shown[i].Stok;
  }
  o->Modified = 1;
  return true;
}
