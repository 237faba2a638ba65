// Bump displacement of a mesh by the scene's bump maps.
#include "world/scene/bump.h"

#include <vector>

#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace {

// The slot's map when it can be read: present, sized and with pixels.
const TextureSlot* Usable(int slot) {
  if (slot < 0 || slot >= SCENE_SLOTS) return nullptr;
  const TextureSlot& b = Scene.BumpMaps[slot];
  return b.Present == 1 && b.Width > 0 && b.Height > 0 && b.Pixels ? &b : nullptr;
}

int Wrap(int v, int n) {
  const int r = v % n;
  return r < 0 ? r + n : r;
}

// A pass that would take the mesh past this many faces gives no object.
const long long kMostBumpFaces = 2000000;

int Trunc(float f) { return f > -2147483648.0f && f < 2147483648.0f ? (int)f : 0; }

}  // namespace

CObject3D* TextureBump(int passes, float strength, CObject3D* obj, int borders) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const float r = obj->CalculateRadius();
  CObject3D* work = obj->Duplicate2();
  for (int p = 1; p < passes && work; ++p) {
    if ((long long)work->nFaces * 4 > kMostBumpFaces) {
      DeleteObject(work);
      return nullptr;
    }
    CObject3D* next = work->TesselateSelected2(1);
    DeleteObject(work);
    work = next;
  }
  if (!work) return nullptr;
  CObject3D* result = work->Duplicate2();
  DeleteObject(work);
  if (!result) return nullptr;
  const float k = r * -0.2f * strength;
  const int nv = result->nVertices;
  // Every vertex starts without a slot, whether borders are kept or not.
  std::vector<int> bumpIndex(nv, -1), borderMark(nv, 0);
  if (borders) {
    result->ReorderY();
    result->SetF012();
    for (int f = 0; f < result->nFaces; ++f) {
      const CFace& face = result->Faces[f];
      const int c[3] = {face.v0, face.v1, face.v2};
      const int n[3] = {face.f01, face.f12, face.f20};
      for (int e = 0; e < 3; ++e)
        if (n[e] < 0) borderMark[c[e]] = borderMark[c[(e + 1) % 3]] = 1;
    }
  }
  for (int f = 0; f < result->nFaces; ++f) {
    const CFace& face = result->Faces[f];
    if (face.tag == 0) continue;
    bumpIndex[face.v0] = bumpIndex[face.v1] = bumpIndex[face.v2] = face.nT;
  }
  for (int i = 0; i < nv; ++i) {
    if (bumpIndex[i] < 0 || (borders && borderMark[i])) continue;
    const TextureSlot* b = Usable(bumpIndex[i]);
    if (!b) continue;
    CVertex& v = result->Vertices[i];
    const int px = Wrap(Trunc((float)b->Width * v.Map.x), b->Width);
    const int py = Wrap(Trunc((float)b->Height * v.Map.y), b->Height);
    const float value = (float)((double)b->Pixels[(size_t)py * b->Width + px] * (1.0 / 255.0));
    v.Stok += v.Norm * (k * value);
  }
  result->CalculateNormals(-1);
  return result;
}

CObject3D* TextureBumpObject(CObject3D* o, bool world, int passes, int scale, int borders, bool all) {
  if (!o) return nullptr;
  bool any = false;
  for (int f = 0; f < o->nFaces; ++f) {
    o->Faces[f].tag = all ? 1 : o->Faces[f].tag2;
    any = any || o->Faces[f].tag != 0;
  }
  if (!any)
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 1;
  const float strength = (world && o->Status != 0 ? 1.0f : -1.0f) * (float)scale * 0.01f;
  return TextureBump(passes, strength, o, borders);
}
