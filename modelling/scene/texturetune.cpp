// Texture slot tools of the editor's scene: luminance bump maps, day-light
// tuning of outdoor textures, the lighting colours' backup and the impostor
// quarters.
#include "modelling/scene/texturetune.h"

#include <stdio.h>   // Required for: snprintf(), fwrite()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memset(), memcpy()

#include "foundation/globals.h"      // VELMORA_PATH_SIZE
#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "image/imagedata.h"         // CFileReplace, IMAGE_DATAS
#include "image/png.h"               // COMPRESS_PNG_ALPHA, PngBlockCapacity
#include "mesh/object/object3d.h"
#include "modelling/texture/bump.h"
#include "modelling/texture/noise.h"
#include "modelling/texture/tuning.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // TOGGLE_ADDED
#include "scene/selection.h"  // TOGGLE_SELECTION, WorldObjectSelected

void (*FinetuneReloadHook)(int slot) = nullptr;

namespace {

const char kTuneNothingToDo[] = "There is nothing to do with your selection.";

// A texture slot whose pixels can be read.
TextureSlot* TuneSlotPixels(int slot) {
  if (slot < 0 || slot >= SLOT_COUNT) return nullptr;
  TextureSlot& t = Scene.Textures[slot];
  if (!t.Present || !t.Pixels || t.Width <= 0 || t.Height <= 0) return nullptr;
  return &t;
}

// Marks the slots that the faces of o name (0 .. 447 only).
void MarkFaceSlots(const CObject3D* o, unsigned char* marks) {
  if (!o || !o->Faces || o->nFaces <= 0) return;
  for (int i = 0; i < o->nFaces; ++i) {
    const int nt = o->Faces[i].nT;
    if (nt >= 0 && nt < SLOT_COUNT) marks[nt] = 1;
  }
}

void GenerateBumpMaps(int relief) {
  unsigned char marks[SLOT_COUNT] = {};
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < count; ++i)
      if (WorldObjectSelected[i]) MarkFaceSlots(table[i], marks);
  } else if (Scene.Focus >= 0 && Scene.Focus < count) {
    MarkFaceSlots(table[Scene.Focus], marks);
  }
  bool any = false;
  for (int n = 0; n < SLOT_COUNT && !any; ++n) any = marks[n] != 0;
  if (!any) memset(marks, 1, sizeof marks);
  for (int n = 0; n < SLOT_COUNT; ++n) {
    const TextureSlot* t = marks[n] ? TuneSlotPixels(n) : nullptr;
    if (!t) continue;
    unsigned char* heights = LuminanceHeightMap(t->Pixels, t->Width, t->Height, relief);
    if (!heights) continue;
    Scene.InitBump(n, (char*)heights, t->Width, t->Height);
    free(heights);
    const TextureSlot& b = Scene.BumpMaps[n];
    if (b.Present && b.Pixels) Scene.CreateBumpMap(n, (char*)b.Pixels, b.Width, b.Height);
  }
}

bool FineTuneOutdoor(const CRGBA& floor, const CRGBA& factor) {
  unsigned char marks[SLOT_COUNT] = {};
  bool outdoor = false;
  const int worlds = Scene.nbWorld < SCENE_OBJECTS ? Scene.nbWorld : SCENE_OBJECTS;
  const int added = Scene.nbAdded < SCENE_OBJECTS ? Scene.nbAdded : SCENE_OBJECTS;
  for (int i = 0; i < worlds; ++i)
    if (Scene.World[i] && Scene.World[i]->Status == 2) {
      outdoor = true;
      MarkFaceSlots(Scene.World[i], marks);
    }
  for (int i = 0; i < added; ++i)
    if (Scene.Added[i] && Scene.Added[i]->Status2 == 2) {
      outdoor = true;
      MarkFaceSlots(Scene.Added[i], marks);
    }
  if (!outdoor) return false;
  // The colours may be the scene's own, which change below: tune with copies.
  const CRGBA f = floor, k = factor;
  for (int n = 0; n < SLOT_COUNT; ++n)
    if (marks[n]) FinetuneTex(n, f, k);
  Scene.Ambient.Init(0.1f, 0.1f, 0.1f, 1.0f);
  Scene.DayLightColor.Init(1.0f, 1.0f, 0.9f, 1.0f);
  return true;
}

}  // namespace

void AutomaticGenerateBumpMaps() { GenerateBumpMaps(BUMP_RELIEF_NORMAL); }
void AutomaticGenerateBumpMapsLow() { GenerateBumpMaps(BUMP_RELIEF_LOW); }
void AutomaticGenerateBumpMapsVeryLow() { GenerateBumpMaps(BUMP_RELIEF_VERY_LOW); }

void BackupColors() {
  AMBIENT_save = Scene.Ambient;
  AMBIENT_SND_save = Scene.AmbientSecond;
  DAYLIGHT_save = Scene.DayLightColor;
}

void RestoreColors() {
  Scene.Ambient = AMBIENT_save;
  Scene.AmbientSecond = AMBIENT_SND_save;
  Scene.DayLightColor = DAYLIGHT_save;
}

void FinetuneTex(int slot, const CRGBA& floor, const CRGBA& factor) {
  TextureSlot* t = TuneSlotPixels(slot);
  if (!t) return;
  FinetunePixels(t->Pixels, t->Width, t->Height, floor, factor);
  if (FinetuneReloadHook) FinetuneReloadHook(slot);
}

bool FineTuneTexturesLight() { return FineTuneOutdoor(Scene.Ambient, Scene.DayLightColor); }

bool FineTuneTexturesBackup() { return FineTuneOutdoor(AMBIENT_save, DAYLIGHT_save); }

bool FineTuneTexturesCommand(bool fromBackup) {
  const bool done = fromBackup ? FineTuneTexturesBackup() : FineTuneTexturesLight();
  if (!done) POK_INFO(kTuneNothingToDo);
  return done;
}

bool blocpngslv(const unsigned char* pixels, int x, int y, int width, int height, int n) {
  const int w = width / 2, h = height / 2;
  if (!pixels || w <= 0 || h <= 0 || x < 0 || y < 0 || x > width - w || y > height - h) return false;
  IMAGE_DATAS block = {};
  if (!ImageAllocate(&block, w, h, 4)) return false;
  for (int j = 0; j < h; ++j)
    memcpy(block.data + (size_t)j * w * 4, pixels + ((size_t)(y + j) * width + x) * 4, (size_t)w * 4);
  block.alpha = 1;
  bool written = false;
  const int capacity = PngBlockCapacity(w, h, 4);
  char* png = capacity > 0 ? (char*)malloc((size_t)capacity) : nullptr;
  char name[32], path[VELMORA_PATH_SIZE];
  snprintf(name, sizeof name, "img%d.png", n);
  if (png && CurrentFolderFile(name, path, sizeof path)) {
    int length = 0;
    COMPRESS_PNG_ALPHA(&block, 0, png, capacity, &length);
    CFileReplace file;
    if (length > 0 && file.Begin(path)) {
      written = fwrite(png, 1, (size_t)length, file.File()) == (size_t)length && file.Commit();
    }
  }
  free(png);
  ImageFree(&block);
  return written;
}

int ExtractImageImpostors() {
  int k = 0, written = 0;
  for (int n = 1; n < SLOT_COUNT; ++n) {
    const TextureSlot* t = TuneSlotPixels(n);
    if (!t) continue;
    const int w = t->Width, h = t->Height;
    const int corners[4][2] = {{0, 0}, {w / 2, 0}, {0, h / 2}, {w / 2, h / 2}};
    for (int q = 0; q < 4; ++q) written += blocpngslv(t->Pixels, corners[q][0], corners[q][1], w, h, k + q) ? 1 : 0;
    k += 4;
  }
  return written;
}

void BlocTexturesRemapAlpha(int slot, int x0, int y0) {
  TextureSlot* t = TuneSlotPixels(slot);
  if (t) AlphaKeyBlock(t->Pixels, t->Width, t->Height, x0, y0);
}

void TAG_FacesObject(CObject3D* obj) {
  if (obj && AllFaceCornersValid(*obj)) obj->SetF012();
}
