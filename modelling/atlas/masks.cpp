// Selected-face masks: the faces' mapping triangles, each filled on its own,
// in a mask of the texture's size.
#include "modelling/atlas/masks.h"

#include <stdlib.h>  // Required for: calloc(), malloc()
#include <string.h>  // Required for: memset()

#include "image/imagedata.h"  // Required for: ImageBytes()
#include "mesh/object/object3d.h"
#include "modelling/atlas/islands.h"

char* MaskSelectedFaces(CObject3D* obj, int slot, int width, int height) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const size_t bytes = ImageBytes(width, height, 1);
  if (!bytes) return nullptr;
  unsigned char* mask = (unsigned char*)calloc(bytes, 1);
  if (!mask) return nullptr;
  unsigned char* const keptMask = SepMask;
  const int keptW = SepMaskW, keptH = SepMaskH;
  SepMask = mask;
  SepMaskW = width;
  SepMaskH = height;
  for (int k = 0; k < obj->nFaces; ++k) {
    const CFace& f = obj->Faces[k];
    if (f.nT != slot || f.tag2 != 1) continue;
    SepTri(obj->Vertices[f.v0].Map, obj->Vertices[f.v1].Map, obj->Vertices[f.v2].Map);
  }
  SepMask = keptMask;
  SepMaskW = keptW;
  SepMaskH = keptH;
  return (char*)mask;
}

char* MaskWholeTexture(int width, int height) {
  const size_t bytes = ImageBytes(width, height, 1);
  if (!bytes) return nullptr;
  char* mask = (char*)malloc(bytes);
  if (mask) memset(mask, 1, bytes);
  return mask;
}
