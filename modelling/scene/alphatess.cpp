// Alpha-driven tessellation and the squeeze of mappings into the opaque part
// of their textures.
#include "modelling/scene/alphatess.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: floor(), fmod()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/hooks.h"  // Required for: ModellingWait()
#include "scene/qel.h"

namespace {

const char kNoSelection[] = "You can not apply such operation without selection of faces.";

const TextureSlot* SlotPixels(int slot) {
  if (slot < 0 || slot >= SCENE_SLOTS) return nullptr;
  const TextureSlot& t = Scene.Textures[slot];
  return t.Present && t.Pixels && t.Width > 0 && t.Height > 0 ? &t : nullptr;
}

// The texel along an axis of n texels: the integer part of (c + 100) n taken
// modulo n, which below -100 is a true modulo (rounded down).
int Texel(float c, int n) {
  const double x = floor((double)((c + 100.0f) * (float)n));
  if (!(x == x) || x > 1e15 || x < -1e15) return 0;
  double m = fmod(x, (double)n);
  if (m < 0) m += n;
  const int i = (int)m;
  return i < 0 ? 0 : i >= n ? n - 1 : i;
}

bool Transparent(const TextureSlot& t, const CVector2& uv) {
  const size_t col = (size_t)Texel(uv.x, t.Width), row = (size_t)Texel(uv.y, t.Height);
  return t.Pixels[(row * (size_t)t.Width + col) * 4 + 3] < 16;
}

// Transparent at the mapping of its three corners and at their mean.
bool FaceTransparent(const CObject3D& o, const CFace& f) {
  const TextureSlot* t = SlotPixels(f.nT);
  if (!t) return false;
  const CVector2 &a = o.Vertices[f.v0].Map, &b = o.Vertices[f.v1].Map, &c = o.Vertices[f.v2].Map;
  return Transparent(*t, a) && Transparent(*t, b) && Transparent(*t, c) && Transparent(*t, (a + b + c) / 3);
}

// Takes next in place of cur when there is one.
void Step(CObject3D*& cur, CObject3D* next) {
  if (!next) return;
  DeleteObject(cur);
  cur = next;
}

CObject3D* AlphaTessellate(CObject3D* obj, int passes) {
  ModellingWait();
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  long long selected = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = f.tag2 != 0 ? 1 : 0;
    selected += f.tag;
  }
  if (obj->nFaces == 0 || selected == 0) {
    POK_INFO(kNoSelection);
    return nullptr;
  }
  // Each pass cuts a selected face into four and adds at most three vertices.
  long long faces = obj->nFaces, vertices = obj->nVertices;
  for (int p = 0; p < passes; ++p) {
    vertices += 3 * selected;
    faces += 3 * selected;
    selected *= 4;
  }
  if (faces > INT_MAX || vertices > INT_MAX) return nullptr;

  CObject3D* tess = obj;
  for (int p = 0; p < passes; ++p) {
    CObject3D* next = tess->TesselateSelected2(1);
    if (tess != obj) DeleteObject(tess);
    if (!next) return nullptr;
    tess = next;
  }
  for (int i = 0; i < tess->nFaces; ++i) {
    CFace& f = tess->Faces[i];
    if (f.tag) f.tag = FaceTransparent(*tess, f) ? 1 : 2;
  }

  CObject3D* untouched = tess->DuplicateSelected2(0);
  CObject3D* kept = tess->DuplicateSelected2(2);
  if (!untouched || !kept) {
    if (untouched) DeleteObject(untouched);
    if (kept) DeleteObject(kept);
    return tess;
  }
  DeleteObject(tess);
  Step(kept, kept->ConvertLinear(1.0f));
  Step(kept, kept->OptimizeMeshBoolean());
  Step(kept, kept->ConvertLinear(1.0f));

  // The builder holds both parts whatever the size of the selection.
  CGenerator* g = NewGenerator(untouched->nVertices + kept->nVertices, untouched->nFaces + kept->nFaces);
  CObject3D* joined = nullptr;
  if (g) {
    g->SearchStart = -1;
    g->nVertices = 0;
    g->Add(untouched);
    g->Add(kept);
    joined = g->pResObjet();
    DeleteGenerator(g);
  }
  DeleteObject(untouched);
  DeleteObject(kept);
  if (!joined) return nullptr;
  for (int i = 0; i < joined->nFaces; ++i) {
    CFace& f = joined->Faces[i];
    f.tag = f.v0 == f.v1 || f.v1 == f.v2 || f.v2 == f.v0 ? 1 : 0;
  }
  CObject3D* r = joined->DuplicateSelected2(0);
  if (!r) r = joined->Duplicate2();
  DeleteObject(joined);
  memcpy(r->Name, obj->Name, OBJECT_NAME_SIZE);
  r->Coo = obj->Coo;
  r->Rot = obj->Rot;
  r->Layer = obj->Layer;
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag2 = r->Faces[i].tag = 0;
  return r;
}

struct Rect {
  float u0, v0, u1, v1;
};

// The texels with non-zero alpha, widened by 1.5 texels and clamped to the
// unit square; a slot without a texture is opaque everywhere.
Rect OpaqueRect(int slot) {
  const TextureSlot* t = SlotPixels(slot);
  if (!t) return {0, 0, 1, 1};
  const int w = t->Width, h = t->Height;
  int c0 = w, c1 = -1, r0 = h, r1 = -1;
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = t->Pixels + (size_t)y * w * 4;
    for (int x = 0; x < w; ++x) {
      if (!row[4 * x + 3]) continue;
      if (x < c0) c0 = x;
      if (x > c1) c1 = x;
      if (y < r0) r0 = y;
      if (y > r1) r1 = y;
    }
  }
  Rect r;
  if (c1 < 0) {
    r = {((float)w - 1.5f) / (float)w, ((float)h - 1.5f) / (float)h, 1.5f / (float)w, 1.5f / (float)h};
  } else {
    r = {((float)c0 - 1.5f) / (float)w, ((float)r0 - 1.5f) / (float)h, ((float)c1 + 1.5f) / (float)w,
         ((float)r1 + 1.5f) / (float)h};
  }
  if (r.u0 < 0) r.u0 = 0;
  if (r.v0 < 0) r.v0 = 0;
  if (r.u1 > 1) r.u1 = 1;
  if (r.v1 > 1) r.v1 = 1;
  return r;
}

}  // namespace

CObject3D* AlphaTess(CObject3D* obj) { return AlphaTessellate(obj, 3); }

CObject3D* AlphaTess2(CObject3D* obj) { return AlphaTessellate(obj, 4); }

void AdaptToClamp(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return;
  std::vector<int> slotOf((size_t)obj->nVertices, -1);
  bool used[SCENE_SLOTS] = {};
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (f.nT < 0 || f.nT >= SCENE_SLOTS) continue;
    slotOf[f.v0] = slotOf[f.v1] = slotOf[f.v2] = f.nT;
    used[f.nT] = true;
  }
  std::vector<Rect> rects(SCENE_SLOTS);
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (used[s]) rects[s] = OpaqueRect(s);
  for (int i = 0; i < obj->nVertices; ++i) {
    if (slotOf[i] < 0) continue;
    const Rect& r = rects[slotOf[i]];
    CVector2& m = obj->Vertices[i].Map;
    m.x = r.u0 + m.x * (r.u1 - r.u0);
    m.y = r.v0 + m.y * (r.v1 - r.v0);
  }
}
