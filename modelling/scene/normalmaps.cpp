// Normal maps in the texture slots: the move of every used texture onto a pair
// of slots, texture then normal map, and the bump slot smoothing.
#include "modelling/scene/normalmaps.h"

#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memset()

#include "foundation/hostwindows.h"        // Required for: POK_INFO()
#include "image/imagedata.h"               // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"          // Required for: CObject3D
#include "modelling/texture/bumpsmooth.h"  // Required for: BumpMapSmooth(), BumpMapBigSmooth()
#include "render/api.h"                    // Required for: C3DAPIBASE
#include "render/textureslot.h"            // Required for: TextureSlot, LoadTexturePTR(), WaitTextureCompression()
#include "render/texturestrip.h"           // Required for: TextureStripShown(), InitTRenderTextures()
#include "scene/qel.h"                     // Required for: Scene
#include "scene/selection.h"               // Required for: TOGGLE_SELECTION
#include "scene/textureops.h"              // Required for: OverglowTexture()

int CalculateBumpMapColorRef = 1;

void SetBumpOption(int option, bool leftShift) { CalculateBumpMapColorRef = option != 0 && !leftShift ? 1 : 0; }

namespace normalmaps_detail {

// A slot's records with the per-slot fields kept beside them, moved as one.
struct SlotRecords {
  TextureSlot texture;
  TextureSlot bump;
  unsigned char* reducedTexture;
  unsigned char* reducedBump;
  unsigned char unpacked;
  int textureStatus;
  int bumpStatus;
};

SlotRecords TakeRecords(int s) {
  SlotRecords r;
  r.texture = Scene.Textures[s];
  r.bump = Scene.BumpMaps[s];
  r.reducedTexture = Scene.ReducedTextureSource[s];
  r.reducedBump = Scene.ReducedBumpSource[s];
  r.unpacked = Scene.TextureUnpacked[s];
  r.textureStatus = Scene.TextureStatus[s];
  r.bumpStatus = Scene.BumpStatus[s];
  memset(&Scene.Textures[s], 0, sizeof(TextureSlot));
  memset(&Scene.BumpMaps[s], 0, sizeof(TextureSlot));
  Scene.ReducedTextureSource[s] = Scene.ReducedBumpSource[s] = nullptr;
  Scene.TextureUnpacked[s] = 0;
  Scene.TextureStatus[s] = Scene.BumpStatus[s] = 0;
  return r;
}

void PutRecords(int e, const SlotRecords& r) {
  Scene.Textures[e] = r.texture;
  Scene.BumpMaps[e] = r.bump;
  Scene.ReducedTextureSource[e] = r.reducedTexture;
  Scene.ReducedBumpSource[e] = r.reducedBump;
  Scene.TextureUnpacked[e] = r.unpacked;
  Scene.TextureStatus[e] = r.textureStatus;
  Scene.BumpStatus[e] = r.bumpStatus;
}

// Calls f(object) on every world and added object of the scene.
template <class F>
void EachSceneObject(F f) {
  for (int k = 0; k < Scene.nbWorld && k < SCENE_OBJECTS; ++k)
    if (Scene.World[k]) f(Scene.World[k]);
  for (int k = 0; k < Scene.nbAdded && k < SCENE_OBJECTS; ++k)
    if (Scene.Added[k]) f(Scene.Added[k]);
}

// The slots of the pairs, in slot order of the used textures (-1 for a slot
// that no face uses); false when some used texture finds no pair.
bool PlanPairs(const bool* used, int* remap) {
  bool occupied[SCENE_SLOTS];
  for (int s = 0; s < SCENE_SLOTS; ++s) occupied[s] = Scene.Textures[s].Present != 0 && !used[s];
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    remap[s] = -1;
    if (!used[s]) continue;
    int e = 0;
    while (e + 1 < SCENE_SLOTS && (occupied[e] || occupied[e + 1])) ++e;
    if (e + 1 >= SCENE_SLOTS) return false;
    occupied[e] = occupied[e + 1] = true;
    remap[s] = e;
  }
  return true;
}

// The renderer texture of slot e and, with the glow switch on, its glow copy.
void UploadMoved(int e) {
  C3DAPIBASE* api = Scene.Renderer;
  TextureSlot& t = Scene.Textures[e];
  if (!api || !t.Pixels || t.Width < 1 || t.Height < 1) return;
  char* pixels = (char*)t.Pixels;
  api->FreeTexture(e);
  api->CreateTexture(e, t.Width, t.Height, pixels, t.Width, t.Height, 1);
  if (!Scene.GlowTextures) return;
  IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, 1, 0};
  unsigned char* glow = OverglowTexture(&image, t.GlowColour, t.GlowMode);
  api->FreeTexture(e + RENDER_GLOW_OFFSET);
  if (glow) {
    api->CreateTexture(e + RENDER_GLOW_OFFSET, t.Width, t.Height, (char*)glow, t.Width, t.Height, 1);
    free(glow);
  } else {
    api->DuplicateTexture(e + RENDER_GLOW_OFFSET, e);
  }
}

// The normal map of bump slot e becomes the texture of slot e + 1; the bump
// map's packed copy goes and its renderer maps are rebuilt.
void NormalMapToNextSlot(int e) {
  TextureSlot& b = Scene.BumpMaps[e];
  if (!b.Present || !b.Pixels || b.Width < 1 || b.Height < 1) return;
  char* heights = (char*)b.Pixels;
  free(b.NormalMap);
  b.NormalMap = (unsigned char*)QEL::CreateRawNormalMap(heights, b.Width, b.Height);
  if (b.NormalMap) LoadTexturePTR(e + 1, (const char*)b.NormalMap, b.Width, b.Height, 100, 0, 0, 0, 0);
  free(b.Packed);
  b.Packed = nullptr;
  b.PackedSize = 0;
  Scene.CreateBumpMap(e, heights, b.Width, b.Height);
  free(b.NormalMap);  // left when the bump maps are off
  b.NormalMap = nullptr;
}

}  // namespace normalmaps_detail

bool convertTextureHeightMaps2NormalMaps() {
  using namespace normalmaps_detail;
  // Background decodings and PNG copies write into the records being moved.
  Scene.WaitDeferredTextures();
  WaitTextureCompression(-1);

  bool used[SCENE_SLOTS] = {};
  EachSceneObject([&used](CObject3D* o) {
    for (int i = 0; o->Faces && i < o->nFaces; ++i) {
      const int nt = o->Faces[i].nT;
      if (nt >= 0 && nt < SCENE_SLOTS) used[nt] = true;
    }
  });
  int remap[SCENE_SLOTS];
  if (!PlanPairs(used, remap)) {
    POK_INFO("Can not insert a new texture.");
    return false;
  }

  static SlotRecords aside[SCENE_SLOTS];
  bool held[SCENE_SLOTS] = {};
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (!used[s] || !Scene.Textures[s].Present) continue;
    aside[s] = TakeRecords(s);
    held[s] = true;
    Scene.FreeRenderSideTexture(s);
  }
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    const int e = remap[s];
    if (e < 0) continue;
    // The pair was free: a bump map left there has no texture of its own.
    for (int k : {e, e + 1})
      if (Scene.BumpMaps[k].Present) Scene.EraseBump(k);
    if (!held[s]) continue;  // a used slot without texture moves as an empty record
    PutRecords(e, aside[s]);
    memset(&aside[s], 0, sizeof aside[s]);
    UploadMoved(e);
    NormalMapToNextSlot(e);
  }
  EachSceneObject([&remap](CObject3D* o) {
    for (int i = 0; o->Faces && i < o->nFaces; ++i) {
      CFace& f = o->Faces[i];
      f.tag = 0;
      if (f.nT >= 0 && f.nT < SCENE_SLOTS) f.nT = (short)remap[f.nT];
    }
    o->Modified = 1;
  });
  if (TextureStripShown()) NBRE_TEXTURES_TRENDER = InitTRenderTextures();
  return true;
}

bool ExtendSceneToSeparateNormalMaps() {
  if (TOGGLE_SELECTION || Scene.ModeFlag) {
    POK_INFO("Can not proceed in this Render mode.");
    return false;
  }
  if (!convertTextureHeightMaps2NormalMaps()) return false;
  Scene.NotBumpFromHeight = 1;
  Scene.TextureNTplusONEorBump(1);
  return true;
}

bool SmoothBumpSlot(int slot, bool big) {
  if (slot < 0 || slot >= SCENE_SLOTS) return false;
  TextureSlot& b = Scene.BumpMaps[slot];
  if (!b.Present || !b.Pixels) return false;
  return big ? BumpMapBigSmooth(b.Pixels, b.Width, b.Height) : BumpMapSmooth(b.Pixels, b.Width, b.Height);
}
