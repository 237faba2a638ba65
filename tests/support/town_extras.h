// Extras of the seeded town (light_scenes.h), for tests and benchmarks:
//
// Trees, AddTownTrees(q, seed): vegetals 0..19, hand-built (no generator), each
//   with levels 2: mesh 0 a trunk box 0.4 x 3 x 0.4 (outward normals, 12 faces),
//   mesh 1 four branch boxes 0.16 thick from the trunk's top, mesh 2 kTownLeaves
//   horizontal leaf quads of 0.9 x 0.9 (seeded inside a crown of radius 2
//   centred 4 over the foot), with leaf bounds, whole bounds, the box left for
//   the scene to compute (boxFlag 0). Near and Far are the same tree. Every tree
//   stands 3 to the side of a street (x = -80 + 20 k +- 3), z seeded in -70..70;
//   its description record (28 words) says size 4 (maps of 128 at quality 1)
//   and leaf texture kTownLeafSlot for level 2. Slot kTownLeafSlot holds a
//   32 x 32 RGBA leaf (alpha 255 inside a disc of radius 14, else 0), slot
//   kTownBarkSlot a plain 8 x 8 bark.
// Emitters, AddTownEmitters(q): kTownEmitters world objects "window%d" of status
//   55 appended after the town's objects, a 1 x 1 square facing down (two faces
//   on texture kTownGlassSlot, mapping x, z) at height 3.9 in rooms 0..9,
//   centred on the room; slot kTownGlassSlot holds 16 x 16 stained RGBA. The
//   links are calculated again.
// ReleaseTownExtras(q) frees the trees, records and slot pixels they set, and
// deletes the emitters (the last world objects).
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>

#include "light_scenes.h"
#include "render/textureslot.h"
#include "scene/sceneio.h"
#include "world/vegetal.h"

namespace lightscenes {

constexpr int kTownTrees = 20, kTownEmitters = 10, kTownLeaves = 40;
constexpr int kTownBarkSlot = 1, kTownLeafSlot = 2, kTownGlassSlot = 3;

// A box from corner lo to hi at the origin, outward normals, one square a side.
inline CObject3D* CornerBox(const char* name, CVector lo, CVector hi) {
  CObject3D* o = new CObject3D;
  o->Init(24, 12);
  int vi = 0, fi = 0;
  const CVector X{hi.x - lo.x, 0, 0}, Y{0, hi.y - lo.y, 0}, Z{0, 0, hi.z - lo.z};
  Patch(o, &vi, &fi, lo, X, Z, 1, 1, CVector{0, -1, 0});
  Patch(o, &vi, &fi, lo + Y, X, Z, 1, 1, CVector{0, 1, 0});
  Patch(o, &vi, &fi, lo, Y, Z, 1, 1, CVector{-1, 0, 0});
  Patch(o, &vi, &fi, lo + X, Y, Z, 1, 1, CVector{1, 0, 0});
  Patch(o, &vi, &fi, lo, X, Y, 1, 1, CVector{0, 0, -1});
  Patch(o, &vi, &fi, lo + Z, X, Y, 1, 1, CVector{0, 0, 1});
  Finish(o, name, 1, CVector{0, 0, 0});
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = kTownBarkSlot;
  return o;
}

// Several corner boxes merged into one mesh.
inline CObject3D* Boxes(const char* name, const CVector (*corners)[2], int n) {
  CObject3D* o = new CObject3D;
  o->Init(24 * n, 12 * n);
  for (int b = 0; b < n; ++b) {
    CObject3D* one = CornerBox(name, corners[b][0], corners[b][1]);
    for (int v = 0; v < 24; ++v) o->Vertices[24 * b + v] = one->Vertices[v];
    for (int f = 0; f < 12; ++f) {
      CFace& d = o->Faces[12 * b + f];
      d = one->Faces[f];
      d.v0 += 24 * b, d.v1 += 24 * b, d.v2 += 24 * b;
    }
    one->Free();
    delete one;
  }
  Finish(o, name, 1, CVector{0, 0, 0});
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = kTownBarkSlot;
  return o;
}

inline void SlotPixels(QEL* q, int slot, int w, int h, unsigned char (*texel)(int x, int y, int c)) {
  TextureSlot& t = q->Textures[slot];
  free(t.Pixels);
  t.Pixels = (unsigned char*)malloc((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) t.Pixels[4 * (y * w + x) + c] = texel(x, y, c);
  t.Width = w;
  t.Height = h;
  t.Present = 1;
  t.HasAlpha = 1;
}

struct TownTree {
  CVegetal tree;
  CVegetalParams params{};
};

inline TownTree* TownTrees() {
  static TownTree trees[kTownTrees];
  return trees;
}

inline void AddTownTrees(QEL* q, unsigned seed) {
  std::mt19937 rng(seed);
  auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  SlotPixels(q, kTownBarkSlot, 8, 8, [](int x, int y, int c) {
    return (unsigned char)(c == 3 ? 255 : c == 0 ? 90 + 5 * ((x + y) % 3) : c == 1 ? 60 : 30);
  });
  SlotPixels(q, kTownLeafSlot, 32, 32, [](int x, int y, int c) {
    const int dx = 2 * x - 31, dy = 2 * y - 31;
    if (c == 3) return (unsigned char)(dx * dx + dy * dy <= 28 * 28 ? 255 : 0);
    return (unsigned char)(c == 1 ? 120 + 3 * (x % 8) : c == 0 ? 40 : 20);
  });
  for (int i = 0; i < kTownTrees; ++i) {
    TownTree& t = TownTrees()[i];
    t.tree = CVegetal();
    t.params = CVegetalParams{};
    t.params.levels = 2;
    t.params.leafSize = 1.0f;
    t.params.shadow = 1.0f;
    CVegetal& v = t.tree;
    v.params = &t.params;
    const int street = i % 8;
    v.position = CVector{-80.0f + 20 * street + (i / 8 % 2 ? 3.0f : -3.0f), 0, uniform(-70, 70)};
    v.objects[0] = CornerBox("trunk", CVector{-0.2f, 0, -0.2f}, CVector{0.2f, 3, 0.2f});
    const CVector branches[4][2] = {{{0.2f, 2.6f, -0.08f}, {1.4f, 2.76f, 0.08f}},
                                    {{-1.4f, 2.7f, -0.08f}, {-0.2f, 2.86f, 0.08f}},
                                    {{-0.08f, 2.8f, 0.2f}, {0.08f, 2.96f, 1.4f}},
                                    {{-0.08f, 2.5f, -1.4f}, {0.08f, 2.66f, -0.2f}}};
    v.objects[1] = Boxes("branches", branches, 4);
    CObject3D* leaves = new CObject3D;
    leaves->Init(4 * kTownLeaves, 2 * kTownLeaves);
    v.leavesMin = CVector{1e9f, 1e9f, 1e9f};
    v.leavesMax = CVector{-1e9f, -1e9f, -1e9f};
    for (int k = 0; k < kTownLeaves; ++k) {
      CVector c;
      do c = CVector{uniform(-2, 2), uniform(-1.5f, 1.5f), uniform(-2, 2)};
      while (c.x * c.x + c.y * c.y * 1.8f + c.z * c.z > 4);
      c.y += 4;
      const CVector p[4] = {c + CVector{-0.45f, 0, -0.45f}, c + CVector{0.45f, 0, -0.45f},
                            c + CVector{-0.45f, 0, 0.45f}, c + CVector{0.45f, 0, 0.45f}};
      const CVector2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
      for (int j = 0; j < 4; ++j) {
        CVertex& x = leaves->Vertices[4 * k + j];
        x.Stok = p[j];
        x.Map = uv[j];
        CVector& lo = v.leavesMin;
        CVector& hi = v.leavesMax;
        lo = CVector{p[j].x < lo.x ? p[j].x : lo.x, p[j].y < lo.y ? p[j].y : lo.y, p[j].z < lo.z ? p[j].z : lo.z};
        hi = CVector{p[j].x > hi.x ? p[j].x : hi.x, p[j].y > hi.y ? p[j].y : hi.y, p[j].z > hi.z ? p[j].z : hi.z};
      }
      leaves->Faces[2 * k].Init(4 * k, 4 * k + 1, 4 * k + 2);
      leaves->Faces[2 * k + 1].Init(4 * k + 1, 4 * k + 3, 4 * k + 2);
      leaves->Faces[2 * k].nT = leaves->Faces[2 * k + 1].nT = kTownLeafSlot;
    }
    Finish(leaves, "leaves", 1, CVector{0, 0, 0});
    v.objects[2] = leaves;
    v.tex[0] = v.tex[1] = kTownBarkSlot;
    v.tex[2] = kTownLeafSlot;
    v.boundsMin = CVector{std::min(-1.4f, v.leavesMin.x), 0, std::min(-1.4f, v.leavesMin.z)};
    v.boundsMax = CVector{std::max(1.4f, v.leavesMax.x), v.leavesMax.y, std::max(1.4f, v.leavesMax.z)};
    v.boxFlag = 0;
    unsigned char* record = (unsigned char*)calloc(28, 4);
    SetVegetalRecordFloat(record, 9, 4.0f);
    SetVegetalRecordInt(record, 18, kTownBarkSlot);
    SetVegetalRecordInt(record, 19, kTownBarkSlot);
    SetVegetalRecordInt(record, 20, kTownLeafSlot);
    q->Vegetals[i] = VegetalPair{&v, &v};
    free(q->VegetalData[i]);
    q->VegetalData[i] = record;
  }
  q->nbVegetals = kTownTrees;
}

// A 1 x 1 window facing down at p (status 55), on texture kTownGlassSlot.
inline CObject3D* TownWindow(const char* name, CVector p) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  int vi = 0, fi = 0;
  Patch(o, &vi, &fi, CVector{-0.5f, 0, -0.5f}, CVector{1, 0, 0}, CVector{0, 0, 1}, 1, 1, CVector{0, -1, 0});
  for (int k = 0; k < 4; ++k) o->Vertices[k].Map.Init(o->Vertices[k].Stok.x, o->Vertices[k].Stok.z);
  Finish(o, name, 55, p);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = kTownGlassSlot;
  return o;
}

inline void AddTownEmitters(QEL* q) {
  SlotPixels(q, kTownGlassSlot, 16, 16, [](int x, int y, int c) {
    const int cell = (x / 4 + y / 4) % 3;
    return (unsigned char)(c == 3 ? 255 : c == cell ? 230 : 60);
  });
  char name[32];
  for (int e = 0; e < kTownEmitters; ++e) {
    const CObject3D* room = q->World[1 + 8 + e];  // rooms follow the terrain and the streets
    snprintf(name, sizeof name, "window%d", e);
    Append(q, TownWindow(name, CVector{room->Coo.x, 3.9f, room->Coo.z}));
  }
  q->CalcLinks();
}

inline void ReleaseTownExtras(QEL* q) {
  for (int i = 0; i < kTownTrees; ++i) {
    CVegetal& v = TownTrees()[i].tree;
    for (CObject3D*& o : v.objects) {
      if (o) o->Free();
      delete o;
      o = nullptr;
    }
    if (q->Vegetals[i].Near == &v) q->Vegetals[i] = VegetalPair{nullptr, nullptr};
    free(q->VegetalData[i]);
    q->VegetalData[i] = nullptr;
  }
  q->nbVegetals = 0;
  for (int slot : {kTownBarkSlot, kTownLeafSlot, kTownGlassSlot}) {
    free(q->Textures[slot].Pixels);
    q->Textures[slot].Pixels = nullptr;
    q->Textures[slot].Present = 0;
  }
  while (q->nbWorld > 0 && q->World[q->nbWorld - 1] && q->World[q->nbWorld - 1]->Status == 55) {
    DeleteObject(q->World[q->nbWorld - 1]);
    q->World[--q->nbWorld] = nullptr;
  }
}

// The benchmarks' town: the seeded town with its trees and windows, boxes
// computed, light maps of size 16 kept in RGBA by the renderer, and the light
// colours the light-map checks use.
inline void BuildLitTown(QEL* q, C3DAPI* api, unsigned seed) {
  q->Renderer = api;
  api->SetParams(29, 86);  // light maps keep an RGBA copy of their texels
  BuildTownScene(q, api, seed);
  AddTownTrees(q, seed);
  AddTownEmitters(q);
  q->Boxes();
  q->LightmapSize = 16;
  q->SingleLight = 0;
  q->Ambient.Init(0.1f, 0.15f, 0.2f, 1.0f);
  q->AmbientSecond.Init(0.3f, 0.05f, 0.05f, 1.0f);
  q->UnderwaterColor.Init(0.35f, 0.35f, 0.8f, 1.0f);
  q->DayLightColor.Init(1.0f, 1.0f, 0.9f, 1.0f);
}

}  // namespace lightscenes
