// Texture slot utilities of the editor's scene: upload with the overglow
// companion, top-row crop, translucency test and mapping edge pictures.
#include "modelling/scene/textureutils.h"

#include <math.h>    // Required for: fmodf(), fmaxf()
#include <stdio.h>   // Required for: snprintf(), fwrite()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include "foundation/globals.h"  // Required for: VELMORA_PATH_SIZE
#include "image/imagedata.h"     // Required for: CFileReplace, IMAGE_DATAS, ImageBytes()
#include "image/png.h"           // Required for: COMPRESS_PNG_ALPHA(), PngBlockCapacity()
#include "mesh/object/object3d.h"
#include "modelling/texture/utilities.h"  // Required for: OverglowCompanion(), BUFLine()
#include "render/api.h"
#include "render/texturestrip.h"  // Required for: TextureStripShown(), InitTRenderTextures()
#include "scene/qel.h"

void (*TextureUtilsReloadHook)(int slot) = nullptr;

namespace textureutils_scene {

// A texture slot whose pixels can be read.
TextureSlot* SlotWithPixels(int slot) {
  if (slot < 0 || slot >= SLOT_COUNT) return nullptr;
  TextureSlot& t = Scene.Textures[slot];
  if (!t.Present || !t.Pixels || t.Width <= 0 || t.Height <= 0) return nullptr;
  return &t;
}

bool CornersInside(const CObject3D* o, const CFace& f) {
  const unsigned nv = o->Vertices && o->nVertices > 0 ? (unsigned)o->nVertices : 0u;
  return (unsigned)f.v0 < nv && (unsigned)f.v1 < nv && (unsigned)f.v2 < nv;
}

// Calls fn on every world and added object present.
template <class Fn>
void EachSceneObject(Fn fn) {
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i)
    if (Scene.World[i]) fn(Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i)
    if (Scene.Added[i]) fn(Scene.Added[i]);
}

// A pixel coordinate from a mapping value: the fraction dropped, bounded so that
// a wild pair converts safely (the line drawer clips what is left).
int PixelOf(float m, int side) {
  const float p = m * (float)side;
  if (!(p == p)) return 0;
  if (p > 1073741824.0f) return 1 << 30;
  if (p < -1073741824.0f) return -(1 << 30);
  return (int)p;
}

bool WritePicture(const char* path, unsigned char* rgba, int w, int h) {
  IMAGE_DATAS image = {rgba, w, h, 0, 1, 0};
  const int capacity = PngBlockCapacity(w, h, 4);
  char* png = capacity > 0 ? (char*)malloc((size_t)capacity) : nullptr;
  bool written = false;
  if (png) {
    int length = 0;
    COMPRESS_PNG_ALPHA(&image, 0, png, capacity, &length);
    CFileReplace file;
    if (length > 0 && file.Begin(path))
      written = fwrite(png, 1, (size_t)length, file.File()) == (size_t)length && file.Commit();
  }
  free(png);
  return written;
}

}  // namespace textureutils_scene

bool GetNT(int slot) {
  using namespace textureutils_scene;
  TextureSlot* t = SlotWithPixels(slot);
  if (!t) return false;
  const int w = t->Width, h = t->Height;
  if (C3DAPIBASE* api = Scene.Renderer) {
    api->CreateTexture(slot, w, h, (char*)t->Pixels, w, h, 1);
    unsigned char* glow = OverglowCompanion(t->Pixels, w, h, t->GlowMode, t->GlowColour);
    if (glow) {
      api->FreeTexture(slot + SLOT_GLOW_OFFSET);
      api->CreateTexture(slot + SLOT_GLOW_OFFSET, w, h, (char*)glow, w, h, 1);
      free(glow);
    }
  }
  if (TextureStripShown()) NBRE_TEXTURES_TRENDER = InitTRenderTextures();
  TextureSlot& b = Scene.BumpMaps[slot];
  if (b.Present && b.Pixels && b.Width > 0 && b.Height > 0) Scene.CreateBumpMap(slot, (char*)b.Pixels, b.Width, b.Height);
  return true;
}

bool TruncateTexture(int slot, int rows) {
  using namespace textureutils_scene;
  TextureSlot* t = SlotWithPixels(slot);
  if (!t || rows < 0 || rows >= t->Height) return false;
  bool sound = true;
  EachSceneObject([&](CObject3D* o) {
    for (int i = 0; o->Faces && i < o->nFaces; ++i)
      if (o->Faces[i].nT == slot && !CornersInside(o, o->Faces[i])) sound = false;
  });
  if (!sound) return false;
  const int W = t->Width, H = t->Height;
  const size_t row = (size_t)W * 4;
  unsigned char* kept = (unsigned char*)malloc(row * (size_t)(H - rows));
  if (!kept) return false;
  memcpy(kept, t->Pixels + row * (size_t)rows, row * (size_t)(H - rows));

  Scene.SaveBackupTexture(slot);
  free(t->Pixels);
  t->Pixels = kept;
  t->Height = H - rows;

  const float fh = (float)H, fr = (float)rows, left = (float)(H - rows);
  EachSceneObject([&](CObject3D* o) {
    const int nv = o->Vertices && o->nVertices > 0 ? o->nVertices : 0;
    for (int i = 0; i < nv; ++i) o->Vertices[i].tag = 0;
    for (int i = 0; o->Faces && i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      if (f.nT != slot) continue;
      o->Vertices[f.v0].tag = o->Vertices[f.v1].tag = o->Vertices[f.v2].tag = 1;
    }
    for (int i = 0; i < nv; ++i) {
      CVertex& v = o->Vertices[i];
      // fmaxf takes rows for a value that is not a number.
      if (v.tag) v.Map.y = (fmaxf(fmodf(v.Map.y * fh, fh), fr) - fr) / left;
    }
    o->Modified = 1;
  });

  if (TextureUtilsReloadHook)
    TextureUtilsReloadHook(slot);
  else
    Scene.UpdateTextureFromRaw(slot);
  return true;
}

bool TextureWithAlpha(int slot) {
  const TextureSlot* t = textureutils_scene::SlotWithPixels(slot);
  if (!t) return false;
  const size_t bytes = ImageBytes(t->Width, t->Height, 4);
  for (size_t i = 3; i < bytes; i += 4)
    if (t->Pixels[i] < 250) return true;
  return false;
}

int GenereMappingPicture(CObject3D* obj) {
  using namespace textureutils_scene;
  if (!obj || !obj->Faces || obj->nFaces <= 0) return 0;
  for (int i = 0; i < obj->nFaces; ++i)
    if (!CornersInside(obj, obj->Faces[i])) return 0;
  // Copies are made in face order the first time a slot is met.
  unsigned char** copies = (unsigned char**)calloc(SLOT_COUNT, sizeof(unsigned char*));
  if (!copies) return 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const int s = obj->Faces[i].nT;
    const TextureSlot* t = SlotWithPixels(s);
    if (!t || copies[s]) continue;
    const size_t bytes = ImageBytes(t->Width, t->Height, 4);
    copies[s] = (unsigned char*)malloc(bytes);
    if (copies[s]) memcpy(copies[s], t->Pixels, bytes);
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    const TextureSlot* t = SlotWithPixels(f.nT);
    if (!t || !copies[f.nT]) continue;
    const int W = t->Width, H = t->Height;
    const CVector2* m[3] = {&obj->Vertices[f.v0].Map, &obj->Vertices[f.v1].Map, &obj->Vertices[f.v2].Map};
    int x[3], y[3];
    for (int k = 0; k < 3; ++k) x[k] = PixelOf(m[k]->x, W), y[k] = PixelOf(m[k]->y, H);
    for (int k = 0; k < 3; ++k) BUFLine(copies[f.nT], x[k], y[k], x[(k + 1) % 3], y[(k + 1) % 3], W, H);
  }
  int written = 0;
  for (int s = 0; s < SLOT_COUNT; ++s) {
    if (!copies[s]) continue;
    char name[48], path[VELMORA_PATH_SIZE];
    snprintf(name, sizeof name, "mapping_edges_%d.png", s);
    const TextureSlot& t = Scene.Textures[s];
    if (CurrentFolderFile(name, path, sizeof path) && WritePicture(path, copies[s], t.Width, t.Height)) ++written;
    free(copies[s]);
  }
  free(copies);
  return written;
}
