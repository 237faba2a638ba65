// Vegetal shadow maps: each vegetal's foliage drawn on the CPU into a small
// coverage image, kept by the scene and turned into a texture of the renderer.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "foundation/matrix.h"
#include "mesh/builder/builder.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/software/softraster.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "world/vegetal.h"

namespace {

const float kFarBound = 10000000.0f;
// The receivers' generator: this much room, more for a larger receiver.
const int kGeneratorRoom = 30000;

struct LeafBounds {
  CVector lo{kFarBound, kFarBound, kFarBound}, hi{-kFarBound, -kFarBound, -kFarBound};
  void Add(const CVector& p) {
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
  }
};

// v in [lo, hi] scaled to [0, range]; a zero extent gives the middle.
float ScreenScale(float v, float lo, float hi, float range) {
  const float e = hi - lo;
  return e > 0.0f ? (v - lo) * range / e : range * 0.5f;
}

CVector ScreenPoint(const CVector& p, const LeafBounds& b, int w, int h, float o) {
  return CVector{ScreenScale(p.x, b.lo.x, b.hi.x, (float)w) - o, ScreenScale(p.y, b.lo.y, b.hi.y, (float)h),
                 ScreenScale(p.z, b.lo.z, b.hi.z, 1.0f) + 1.0f};
}

void DrawLeafMesh(CSoftwareRenderer& r, CObject3D* o, const LeafBounds& b, int w, int h, float off, bool topView) {
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const int idx[3] = {face.v0, face.v1, face.v2};
    CVector s[3];
    CVector2 t[3];
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      if (idx[k] < 0 || idx[k] >= o->nVertices) {
        ok = false;
        break;
      }
      const CVertex& v = o->Vertices[idx[k]];
      // From above: x across, z down the rows, height as depth.
      const CVector p = topView ? CVector{v.Stok.x, v.Stok.z, v.Stok.y} : v.Calc;
      s[k] = ScreenPoint(p, b, w, h, off);
      t[k] = v.Map;
    }
    if (ok) r.PrimitiveFlatMapping(s[0], s[1], s[2], t[0], t[1], t[2], -1);
  }
}

bool HasLevelMesh(const CVegetal* t, int level) {
  return level >= 0 && level < VEGETAL_LEVELS && t->objects[level] && t->objects[level]->Vertices;
}

// Exterior object o in world space without its faces of non-zero reference,
// welded, normals computed, at the origin; null when nothing is left.
CObject3D* ShadowReceiver(CGenerator** room, CObject3D* o) {
  CObject3D* inverted = o->Inverse2();
  if (!inverted) return nullptr;
  for (int f = 0; f < inverted->nFaces; ++f) inverted->Faces[f].tag = inverted->Faces[f].ref ? 1 : 0;
  CObject3D* kept = inverted->DuplicateSelected2(0);
  DeleteObject(inverted);
  // The generator grows to take the whole receiver.
  const int nv = kept ? kept->nVertices : 0, nf = kept ? kept->nFaces : 0;
  CGenerator* gen = GeneratorRoom(room, std::max(kGeneratorRoom, nv), std::max(kGeneratorRoom, nf));
  if (!gen) {
    DeleteObject(kept);
    return nullptr;
  }
  if (kept) {
    kept->Calculate();
    gen->AddCalc(kept);
    DeleteObject(kept);
  }
  CObject3D* raw = gen->pResObjet();
  if (!raw) return nullptr;
  CObject3D* recv = _Optimize(raw);
  DeleteObject(raw);
  if (!recv) return nullptr;
  recv->CalculateNormals(-1);
  recv->Coo = CVector{0, 0, 0};
  recv->Rot = CVector{0, 0, 0};
  recv->Flags = 0;
  return recv;
}

const int kShadowFormat = 0x2100c7;
const int kShadowVertices = 12000, kShadowIndices = 27000;

}  // namespace

int QEL::VegetalShadowSize(float size, int previous) const {
  const bool big = size > 3.0f;
  switch (VegetalShadowQuality) {
    case -1: return big ? 32 : 16;
    case 0: return big ? 64 : 32;
    case 1: return big ? 128 : 64;
    default: return previous;
  }
}

unsigned char* QEL::PrecalcShadowMapVegetal(int i, int w, int h, unsigned char* alpha, int tw, int th) {
  if (w <= 0 || h <= 0 || i < 0 || i >= SCENE_OBJECTS) return nullptr;
  unsigned char* map = (unsigned char*)calloc((size_t)w * h, 1);
  const CVegetal* t = Vegetals[i].Near;
  if (!map || !t || !t->params) return map;
  const int last = t->params->levels;

  CSoftwareRenderer r;
  r.SetScreen(w, h);
  r.SetRenderTarget(r.AddSurface());
  if (!r.Target) return map;
  r.Clear(0, 10000.0f);
  r.SetParams(1, 2);
  // Without leaf pixels the mask is fully opaque.
  static const unsigned char kOpaque[16 * 16] = {
#define V16 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255
      V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16, V16
#undef V16
  };
  const bool plane = alpha && tw > 0 && th > 0;
  r.Texture = plane ? alpha : kOpaque;
  r.TextureWidth = plane ? tw : 16;
  r.TextureHeight = plane ? th : 16;

  if (VegetalFullShadowMaps == 0) {
    if (HasLevelMesh(t, last)) {
      CObject3D* o = t->objects[last];
      LeafBounds b;
      for (int k = 0; k < o->nVertices; ++k) b.Add(CVector{o->Vertices[k].Stok.x, o->Vertices[k].Stok.z, o->Vertices[k].Stok.y});
      DrawLeafMesh(r, o, b, w, h, 0.0f, true);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) map[(size_t)y * w + x] = (unsigned char)(r.GetValue(x, y) & 0xff);
    }
  } else if (last >= 0 && last < VEGETAL_LEVELS) {
    CMatrix view;
    view.Id();
    view.View(CVector{0, 0, 0}, DayLightVector, 0.0f);
    LeafBounds b;
    for (int l = 0; l <= last; ++l) {
      if (!HasLevelMesh(t, l)) continue;
      CObject3D* o = t->objects[l];
      for (int k = 0; k < o->nVertices; ++k) {
        o->Vertices[k].Calc = o->Vertices[k].Stok * view;
        b.Add(o->Vertices[k].Calc);
      }
    }
    float off = 0.0f;
    if (HasLevelMesh(t, 0)) {
      const CObject3D* o = t->objects[0];
      float best = 0.0f;
      bool found = false;
      for (int k = 0; k < o->nVertices; ++k) {
        const CVector s = ScreenPoint(o->Vertices[k].Calc, b, w, h, 0.0f);
        if (s.y > best) best = s.y, off = s.x, found = true;
      }
      off = found ? off - (float)(w / 2) : 0.0f;
    }
    for (int l = 0; l <= last; ++l) {
      if (!HasLevelMesh(t, l) || t->objects[l]->nFaces <= 0) continue;
      const bool leaf = t->tex[l] == t->tex[last];
      r.Texture = leaf && plane ? alpha : kOpaque;
      r.TextureWidth = leaf && plane ? tw : 16;
      r.TextureHeight = leaf && plane ? th : 16;
      DrawLeafMesh(r, t->objects[l], b, w, h, off, false);
    }
    // Stored with rows and columns exchanged and flipped.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = (size_t)x * w + (size_t)(h - 1 - y);
        if (at < (size_t)w * h) map[at] = (unsigned char)(r.GetValue(x, y) & 0xff);
      }
  }
  r.Free();
  return map;
}

unsigned char* shadowmapalphatexture(int* w, int* h, char* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) return nullptr;
  *w = width;
  *h = height;
  const size_t n = (size_t)width * height;
  unsigned char* plane = (unsigned char*)malloc(n);
  if (!plane) return nullptr;
  for (size_t k = 0; k < n; ++k) plane[k] = (unsigned char)rgba[4 * k + 3];
  return plane;
}

void QEL::VegetalShadowTexture(unsigned char* rgba, const unsigned char* map, int s) const {
  auto channel = [](float v) {
    if (!(v > 0.0f)) return (unsigned char)0;
    const float c = v * 255.0f;
    return (unsigned char)(c >= 255.0f ? 255 : (int)c);
  };
  const bool white = BumpMapsOn != 0;
  const unsigned char r = white ? 255 : channel(Ambient.r), g = white ? 255 : channel(Ambient.g),
                      b = white ? 255 : channel(Ambient.b);
  for (int k = 0; k < s * s; ++k) {
    rgba[4 * k + 0] = r;
    rgba[4 * k + 1] = g;
    rgba[4 * k + 2] = b;
    rgba[4 * k + 3] = map[k];
  }
}

void QEL::ShadowMapsVegetalsInit() {
  const int saved = HighPrecision;
  SetLowPrecision();
  HighPrecision = saved;
  const int n = nbVegetals < SCENE_OBJECTS ? nbVegetals : SCENE_OBJECTS;
  if (n > 0) {
    for (int i = 0; i < n; ++i)
      if (Vegetals[i].Near && Vegetals[i].Near->boxFlag == 0) BoxVegetal(Vegetals[i].Near);
    if (RawDataFileName[0] && RawDataInMemory == 0) RawData(1);
    for (int j = 0; j < SCENE_SLOTS; ++j) {
      if (!Textures[j].Present) continue;
      if (Renderer) Renderer->FreeTexture(2944 + j);
      GenerateFakeBumpTexture(j, (char*)BumpMaps[j].Pixels, BumpMaps[j].Width, BumpMaps[j].Height);
    }
    int s = 64;
    for (int i = 0; i < n; ++i) {
      const CVegetal* t = Vegetals[i].Near;
      const unsigned char* desc = VegetalData[i];
      if (!t || !t->params || !(t->params->leafSize > 0.0f) || !desc) continue;
      // The description holds five level textures; a deeper level has none.
      const int level = t->params->levels;
      if (level < 0 || level >= 5) continue;
      s = VegetalShadowSize(VegetalRecordFloat(desc, 9), s);
      const int slot = VegetalRecordInt(desc, 18 + level);
      int tw = 0, th = 0;
      unsigned char* plane = nullptr;
      if (slot >= 0 && slot < SCENE_SLOTS && Textures[slot].Pixels)
        plane = shadowmapalphatexture(&tw, &th, (char*)Textures[slot].Pixels, Textures[slot].Width, Textures[slot].Height);
      unsigned char* map = PrecalcShadowMapVegetal(i, s, s, plane, tw, th);
      free(plane);
      if (!map) continue;
      free(VegetalShadowMaps[i]);
      VegetalShadowMaps[i] = map;
      VegetalShadowSizes[i] = (short)s;
      unsigned char* rgba = (unsigned char*)calloc((size_t)s * s * 4, 1);
      if (!rgba) continue;
      VegetalShadowTexture(rgba, map, s);
      if (Renderer) Renderer->CreateTexture(VegetalShadowBase + i, s, s, (char*)rgba, s, s, 1);
      free(rgba);
    }
    if (RawDataFileName[0] && RawDataInMemory == 1) RawData(0);
    ProjectVegetalShadows();
  }
  if (saved)
    SetHighPrecision();
  else
    SetLowPrecision();
}

// Every leafy vegetal's map cast from the day light onto the exterior objects.
void QEL::ProjectVegetalShadows() {
  C3DAPI* api = static_cast<C3DAPI*>(Renderer);
  if (!api) return;
  api->SetAmbient(Ambient.r, Ambient.g, Ambient.b);
  api->SetParams(17, 66);
  CGenerator* gen = NewGenerator(kGeneratorRoom, kGeneratorRoom);
  if (!gen) return;
  const int nw = nbWorld < 0 ? 0 : nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  const int nv = nbVegetals < SCENE_OBJECTS ? nbVegetals : SCENE_OBJECTS;
  for (int w = 0; w < nw; ++w) {
    CObject3D* o = World[w];
    if (!o || o->Status != 2 || strcmp(o->Name, "UNDERWATER") == 0) continue;
    ReleaseVertexBuffer(VegetalShadowVB[w]);
    CVertexBuffer* vb = new CVertexBuffer;
    vb->SetAPI(api);
    vb->format = kShadowFormat;
    vb->Init(kShadowVertices, kShadowIndices);
    vb->vertex_count = vb->index_count = 0;
    VegetalShadowVB[w] = vb;
    CObject3D* recv = ShadowReceiver(&gen, o);
    if (recv) {
      CCollisionMesh mesh;
      mesh.Init2(recv, 0, 0, 9);
      CMatrix id;
      id.Id();
      mesh.OwnerMatrix(id);
      api->shadowMappedBuffer = vb;
      bool first = true;
      for (int k = 0; k < nv; ++k) {
        const CVegetal* t = Vegetals[k].Near;
        if (!t || !t->params || !(t->params->leafSize > 0.0f)) continue;
        CVector p = t->position;
        float a = 3.0f, b = 3.0f;
        int flags;
        if (VegetalFullShadowMaps == 0) {
          p.y += (t->leavesMin.y + t->leavesMax.y) * 0.5f;
          flags = first ? 3 : 2;
        } else {
          const float dz = t->boundsMax.z - t->boundsMin.z, dx = t->boundsMax.x - t->boundsMin.x;
          a = (t->boundsMax.y - t->boundsMin.y) * 0.5f;
          b = 0.4f * __builtin_sqrtf(dz * dz + dx * dx);
          flags = first ? 7 : 6;
        }
        first = false;
        api->SetParams(4, 5);
        api->SetParams(6, 1);
        api->SetTexture(VegetalShadowBase + k);
        const int n = api->lightCount;
        api->SetLightPoint(n, p - DayLightVector * 100.0f, 1, 1, 1, 0, 50);
        api->LightProjectTextureMesh(n, p, a, b, &mesh, 1, flags);
        api->lightCount = n;
      }
      mesh.Tree.Free();
      DeleteObject(recv);
    }
    if (vb->index_count <= 0) ReleaseVertexBuffer(VegetalShadowVB[w]);
  }
  DeleteGenerator(gen);
  api->shadowMappedBuffer = &api->shadowMapped;
}

void QEL::ShadowMapsVegetalsKill() {
  const int n = nbVegetals < SCENE_OBJECTS ? nbVegetals : SCENE_OBJECTS;
  for (int i = 0; i < n; ++i) {
    if (!VegetalShadowMaps[i]) continue;
    free(VegetalShadowMaps[i]);
    VegetalShadowMaps[i] = nullptr;
    VegetalShadowSizes[i] = 0;
    if (Renderer) Renderer->FreeTexture(VegetalShadowBase + i);
  }
  for (int w = 0; w < SCENE_OBJECTS; ++w) {
    if (!VegetalShadowVB[w]) continue;
    ReleaseVertexBuffer(VegetalShadowVB[w]);
  }
}
