#include "modelling/bones/morphcompile.h"

#include <stdio.h>

const char* MorphCompileMessage(int code) {
  return code == MORPH_NOT_SINGLE ? "Generating poses must be single." : nullptr;
}

void MorphSkinTwoSlots(const CObject3D* obj, const CMatrix* palette, int count, CVertex* out) {
  if (!obj || !obj->Vertices || obj->nVertices <= 0 || !out) return;
  if (count < 0 || !palette) count = 0;
  // The palette plus one identity, taken by every index naming no matrix.
  std::vector<CMatrix> table((size_t)count + 1);
  for (int i = 0; i < count; ++i) table[(size_t)i] = palette[i];
  table[(size_t)count].Id();
  const CMatrix* m = table.data();
  const unsigned limit = (unsigned)count;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVertex& v = obj->Vertices[i];
    const float x = v.Stok.x, y = v.Stok.y, z = v.Stok.z;
    const unsigned i0 = BoneIndex(v, 0), i1 = BoneIndex(v, 1);
    const float* a = m[i0 < limit ? i0 : limit].m;
    const float* b = m[i1 < limit ? i1 : limit].m;
    const float w = BoneWeight(v, 0), u = 1.0f - w;
    out[i].Stok.Init(w * (x * a[0] + y * a[4] + z * a[8] + a[12]) + u * (x * b[0] + y * b[4] + z * b[8] + b[12]),
                     w * (x * a[1] + y * a[5] + z * a[9] + a[13]) + u * (x * b[1] + y * b[5] + z * b[9] + b[13]),
                     w * (x * a[2] + y * a[6] + z * a[10] + a[14]) + u * (x * b[2] + y * b[6] + z * b[10] + b[14]));
  }
}

int CompileMorphing(CObject3D* obj, CTree* tree, int nbWorld, int K, bool ground, int layer,
                    std::vector<CObject3D*>* morphs) {
  if (nbWorld > 1) return MORPH_NOT_SINGLE;
  if (!obj || !tree || !tree->Root || !morphs) return MORPH_REFUSED;
  if (obj->nVertices < 0 || (obj->nVertices > 0 && !obj->Vertices) || !AllFaceCornersValid(*obj))
    return MORPH_REFUSED;
  if (K < 0) K = 0;
  if (K > NODE_KEYS - 1) K = NODE_KEYS - 1;
  const float r = obj->CalculateRadius();
  morphs->reserve(morphs->size() + (size_t)K + 1);
  for (int i = 0; i <= K; ++i) {
    tree->ReadKey(i);
    tree->MatrixPalette();
    CObject3D* d = obj->Duplicate2();
    MorphSkinTwoSlots(obj, tree->Matrices, tree->MatrixCount, d->Vertices);
    if (ground) {
      float h = -100000.0f;
      for (int v = 0; v < d->nVertices; ++v)
        if (d->Vertices[v].Stok.y > h) h = d->Vertices[v].Stok.y;
      for (int v = 0; v < d->nVertices; ++v) d->Vertices[v].Stok.y -= h;
    }
    d->InverseOrientation();
    d->Status = 0;
    snprintf(d->Name, sizeof(d->Name), "Morph%d", i);
    d->Coo.Init(obj->Coo.x + (float)i * r, obj->Coo.y, obj->Coo.z);
    d->Layer = layer;
    morphs->push_back(d);
  }
  return MORPH_OK;
}
