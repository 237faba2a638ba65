// Bank poses: a posed, grounded copy of a skinned object for the banks.
#include "modelling/bones/bankposes.h"

#include <stdio.h>  // Required for: snprintf()

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

void BankSkinTwoSlots(const CObject3D* obj, const CMatrix* palette, int count, CVertex* out) {
  if (!obj || !obj->Vertices || obj->nVertices <= 0 || !out) return;
  if (count < 0 || !palette) count = 0;
  const unsigned limit = (unsigned)count;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVertex& v = obj->Vertices[i];
    const unsigned i0 = BoneIndex(v, 0), i1 = BoneIndex(v, 1);
    const CVector p0 = i0 < limit ? v.Stok * palette[i0] : v.Stok;
    const CVector p1 = i1 < limit ? v.Stok * palette[i1] : v.Stok;
    out[i].Stok = BoneWeight(v, 0) * p0 + BoneWeight(v, 1) * p1;
  }
}

CObject3D* BankPose(CObject3D* obj, CTree* tree, int k) {
  if (!obj || !tree || !tree->Root) return nullptr;
  if (obj->nVertices < 0 || (obj->nVertices > 0 && !obj->Vertices) || !AllFaceCornersValid(*obj)) return nullptr;
  if (k < 0) k = 0;
  if (k > NODE_KEYS - 1) k = NODE_KEYS - 1;
  obj->CalculateRadius();
  tree->ReadKey(k);
  tree->MatrixPalette();
  CObject3D* d = obj->Duplicate2();
  BankSkinTwoSlots(obj, tree->Matrices, tree->MatrixCount, d->Vertices);
  float ymax = -100000.0f;
  for (int i = 0; i < d->nVertices; ++i)
    if (d->Vertices[i].Stok.y > ymax) ymax = d->Vertices[i].Stok.y;
  for (int i = 0; i < d->nVertices; ++i) d->Vertices[i].Stok.y -= ymax;
  d->InverseOrientation();
  d->Status = 0;
  snprintf(d->Name, sizeof(d->Name), "Morph%d", k);
  d->Coo.Init(0.0f, 0.0f, 0.0f);
  d->Rot.Init(0.0f, 0.0f, 0.0f);
  return d;
}
