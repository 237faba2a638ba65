// Texture slot edits on the scene's tables: clipboard, tiling, compaction,
// duplicates, dark-texel completion, shrinks and repeats.
#include "modelling/scene/slotedits.h"

#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: memcpy(), memset()

#include <vector>  // Required for: std::vector

#include "image/imagedata.h"  // Required for: IMAGE_DATAS, ImageBytes()
#include "mesh/object/object3d.h"
#include "modelling/hooks.h"            // Required for: ModellingProgressSet()
#include "modelling/texture/darkfill.h"  // Required for: CompleteShadingPixels()
#include "modelling/texture/raccord.h"   // Required for: RaccordPixels(), PasteAlphaPixels(), CmpTex()
#include "modelling/texture/resize.h"    // Required for: RescaleImage(), BoxShrinkPixels(), RepeatPixels2X()
#include "render/textureslot.h"         // Required for: TextureSlot, LoadTextureIM(), WaitTextureCompression()
#include "scene/qel.h"                  // Required for: Scene
#include "scene/savestate.h"            // Required for: TOGGLE_ADDED

int OP_TEXTURES = TEXTURES_NOTHING_PENDING;
TextureSlot* temp_texture = nullptr;
TextureSlot* temp_bump = nullptr;

namespace slotedits_impl {

inline bool InTable(int slot) { return slot >= 0 && slot < SCENE_SLOTS; }

// Bytes of a slot's pixels at bpp bytes a texel; 0 without pixels.
size_t PixelBytes(const TextureSlot& s, int bpp) {
  return s.Pixels ? ImageBytes(s.Width, s.Height, bpp) : 0;
}

unsigned char* CopyOf(const unsigned char* p, size_t bytes) {
  if (!p || !bytes) return nullptr;
  unsigned char* c = (unsigned char*)malloc(bytes);
  if (c) memcpy(c, p, bytes);
  return c;
}

void DropPacked(TextureSlot& s) {
  free(s.Packed);
  free(s.PackedJ2K);
  s.Packed = s.PackedJ2K = nullptr;
  s.PackedSize = s.PackedJ2KSize = 0;
}

// A slot's state after a paste: default parameters, ordinary kind, no packed copies.
void ResetPasted(TextureSlot& s) {
  s.Opacity = 100;
  s.GlowMode = 0;
  s.GlowColour = 0;
  s.TextureKind = 0;
  s.StoredFormat = 0;
  s.Packed = s.PackedJ2K = nullptr;
  s.PackedSize = s.PackedJ2KSize = 0;
}

int LowestNotPresent() {
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (Scene.Textures[s].Present != 1) return s;
  return -1;
}

void ClearClipboard(TextureSlot* c) {
  free(c->Pixels);
  memset(c, 0, sizeof *c);
}

// Calls f on every face texture index of the scene's objects: the world
// objects' first indices (and a bone tree's own index), the added objects'
// first and second indices and, when deep, those of their low-detail meshes.
template <class F>
void EachTextureIndex(F f, bool deep) {
  for (int k = 0; k < Scene.nbWorld && k < SCENE_OBJECTS; ++k) {
    CObject3D* o = Scene.World[k];
    if (!o) continue;
    o->Modified = 1;
    if (Scene.WorldTrees[k]) o->BonesTexture = f(o->BonesTexture);
    for (int i = 0; o->Faces && i < o->nFaces; ++i) o->Faces[i].nT = (short)f(o->Faces[i].nT);
  }
  for (int k = 0; k < Scene.nbAdded && k < SCENE_OBJECTS; ++k) {
    CObject3D* o = Scene.Added[k];
    if (!o) continue;
    o->Modified = 1;
    CObject3D* meshes[2] = {o, deep && o->child != o ? o->child : nullptr};
    for (CObject3D* m : meshes) {
      for (int i = 0; m && m->Faces && i < m->nFaces; ++i) {
        m->Faces[i].nT = (short)f(m->Faces[i].nT);
        m->Faces[i].nT2 = (short)f(m->Faces[i].nT2);
      }
    }
  }
}

// The slot's loading parameters back in the texture loader's form.
int RebuildFromImage(int slot, IMAGE_DATAS* image) {
  const TextureSlot& t = Scene.Textures[slot];
  const int colour = t.GlowColour;
  return LoadTextureIM(slot, image, t.Opacity, t.GlowMode, colour & 15, (colour >> 4) & 15, (colour >> 8) & 15);
}

// Shrinks a texture slot to the targets and rebuilds it through the loader; a
// loader that refuses leaves the shrunk pixels in the slot.
void ShrinkTextureSlot(int slot, int targetWidth, int targetHeight) {
  TextureSlot& t = Scene.Textures[slot];
  if (!PixelBytes(t, 4)) return;
  if (targetWidth >= t.Width && targetHeight >= t.Height) return;
  WaitTextureCompression(slot);
  IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, 1, 0};
  t.Pixels = nullptr;
  RescaleImage(targetWidth, targetHeight, &image);
  if (RebuildFromImage(slot, &image)) {
    free(image.data);
    return;
  }
  t.Pixels = image.data;
  t.Width = image.width;
  t.Height = image.height;
  DropPacked(t);
}

// Shrinks a bump slot's heights; its packed copies and cached normal map,
// which hold the old heights, go, and the renderer's maps are rebuilt.
void ShrinkBumpSlot(int slot, int targetWidth, int targetHeight) {
  TextureSlot& b = Scene.BumpMaps[slot];
  if (!PixelBytes(b, 1)) return;
  IMAGE_DATAS image = {b.Pixels, b.Width, b.Height, 0, 0, 1};
  if (!RescaleImageBytes(targetWidth, targetHeight, &image, 1)) return;
  b.Pixels = image.data;
  b.Width = image.width;
  b.Height = image.height;
  DropPacked(b);
  free(b.NormalMap);
  b.NormalMap = nullptr;
  Scene.CreateBumpMap(slot, (char*)b.Pixels, b.Width, b.Height);
}

// The pack commands over the slots marked in use (null: every slot).
void ShrinkSlots(int widthLimit, int heightLimit, const std::vector<char>* use, bool half) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      if (use && !(*use)[(size_t)s]) continue;
      TextureSlot& t = pass == 0 ? Scene.Textures[s] : Scene.BumpMaps[s];
      if (t.Present != 1 || !t.Pixels) continue;
      int w = widthLimit, h = heightLimit;
      if (half) {
        w = t.Width > widthLimit ? HalfSide(t.Width) : t.Width;
        h = t.Height > heightLimit ? HalfSide(t.Height) : t.Height;
      }
      if (pass == 0)
        ShrinkTextureSlot(s, w, h);
      else
        ShrinkBumpSlot(s, w, h);
    }
  }
}

void RepeatSlot(int slot, bool mirrored) {
  if (!InTable(slot)) return;
  TextureSlot& t = Scene.Textures[slot];
  if (t.Present != 1 || !PixelBytes(t, 4)) return;
  unsigned char* out = RepeatPixels2X(t.Pixels, t.Width, t.Height, 4, mirrored);
  if (!out) return;
  WaitTextureCompression(slot);
  free(t.Pixels);
  t.Pixels = out;
  t.Width *= 2;
  t.Height *= 2;
}

}  // namespace slotedits_impl

void ApplyPendingTextureOperation() {
  const int op = OP_TEXTURES;
  if (op == TEXTURES_REORDER_PENDING) {
    OP_TEXTURES = TEXTURES_NOTHING_PENDING;
    ReorderingTextures();
  } else if (op >= 0) {
    DeleteDuplicates(op);
    OP_TEXTURES = TEXTURES_NOTHING_PENDING;
  }
}

// ---- Clipboard ----

void CopyTexture(int slot) {
  using namespace slotedits_impl;
  if (!InTable(slot)) return;
  if (!temp_texture) temp_texture = (TextureSlot*)calloc(1, sizeof(TextureSlot));
  if (!temp_bump) temp_bump = (TextureSlot*)calloc(1, sizeof(TextureSlot));
  if (!temp_texture || !temp_bump) return;
  ClearClipboard(temp_texture);
  ClearClipboard(temp_bump);
  const TextureSlot& t = Scene.Textures[slot];
  if (t.Present == 1) {
    temp_texture->Pixels = CopyOf(t.Pixels, PixelBytes(t, 4));
    if (temp_texture->Pixels) {
      temp_texture->Present = 1;
      temp_texture->Width = t.Width;
      temp_texture->Height = t.Height;
    }
  }
  const TextureSlot& b = Scene.BumpMaps[slot];
  if (b.Present == 1) {
    temp_bump->Pixels = CopyOf(b.Pixels, PixelBytes(b, 1));
    if (temp_bump->Pixels) {
      temp_bump->Present = 1;
      temp_bump->Width = b.Width;
      temp_bump->Height = b.Height;
    }
  }
}

int PasteTexture(int slot) {
  using namespace slotedits_impl;
  if (!temp_texture || temp_texture->Present != 1 || slot >= SCENE_SLOTS) return -1;
  const int target = slot < 0 ? LowestNotPresent() : slot;
  if (target < 0) return -1;
  // Both copies first, so that a failed allocation changes nothing.
  unsigned char* pixels = CopyOf(temp_texture->Pixels, PixelBytes(*temp_texture, 4));
  const bool withBump = temp_bump && temp_bump->Present == 1;
  unsigned char* heights = withBump ? CopyOf(temp_bump->Pixels, PixelBytes(*temp_bump, 1)) : nullptr;
  if (!pixels || (withBump && !heights)) {
    free(pixels);
    free(heights);
    return -1;
  }
  TextureSlot& t = Scene.Textures[target];
  TextureSlot& b = Scene.BumpMaps[target];
  if (slot >= 0) {
    WaitTextureCompression(target);
    DropPacked(t);
    free(t.Pixels);
    t.Pixels = nullptr;
    t.Present = 0;
    DropPacked(b);
    free(b.Pixels);
    b.Pixels = nullptr;
    b.Present = 0;
  }
  // A reduced copy or cached normal map shows the old image.
  free(t.Reduced);
  t.Reduced = nullptr;
  Scene.ReducedTextureSource[target] = nullptr;
  free(b.Reduced);
  b.Reduced = nullptr;
  Scene.ReducedBumpSource[target] = nullptr;
  free(b.NormalMap);
  b.NormalMap = nullptr;
  t.Pixels = pixels;
  t.Present = 1;
  t.Width = temp_texture->Width;
  t.Height = temp_texture->Height;
  ResetPasted(t);
  b.Pixels = heights;
  b.Present = withBump ? 1 : 0;
  b.Width = withBump ? temp_bump->Width : 0;
  b.Height = withBump ? temp_bump->Height : 0;
  ResetPasted(b);
  return target;
}

int PasteTextureAlpha(int slot) {
  using namespace slotedits_impl;
  if (!temp_texture || temp_texture->Present != 1 || slot >= SCENE_SLOTS) return -1;
  const int target = slot < 0 ? LowestNotPresent() : slot;
  if (target < 0) return -1;
  TextureSlot& t = Scene.Textures[target];
  WaitTextureCompression(target);
  if (slot >= 0) {
    DropPacked(t);
    t.Present = 1;
  }
  if (PixelBytes(t, 4))
    PasteAlphaPixels(t.Pixels, t.Width, t.Height, temp_texture->Pixels, temp_texture->Width, temp_texture->Height);
  free(t.Packed);
  free(t.PackedJ2K);
  ResetPasted(t);
  return target;
}

// ---- Tiling, compaction, duplicates ----

void RaccordTexture(int slot) {
  using namespace slotedits_impl;
  if (!InTable(slot)) return;
  TextureSlot& t = Scene.Textures[slot];
  if (t.Present != 1) return;
  WaitTextureCompression(slot);
  if (PixelBytes(t, 4)) RaccordPixels(t.Pixels, t.Width, t.Height, 4);
  TextureSlot& b = Scene.BumpMaps[slot];
  if (b.Present == 1 && PixelBytes(b, 1)) RaccordPixels(b.Pixels, b.Width, b.Height, 1);
}

void ReorderingTextures() {
  // Background decodings and PNG copies write into the records being moved.
  Scene.WaitDeferredTextures();
  WaitTextureCompression(-1);
  int number[SCENE_SLOTS];
  int next = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) number[s] = Scene.Textures[s].Present == 1 ? next++ : -1;
  for (int i = 0; i < SCENE_SLOTS; ++i) {
    const int m = number[i];
    if (m < 0) continue;
    if (m < i) {
      Scene.Textures[m] = Scene.Textures[i];
      Scene.BumpMaps[m] = Scene.BumpMaps[i];
      Scene.ReducedTextureSource[m] = Scene.ReducedTextureSource[i];
      Scene.ReducedBumpSource[m] = Scene.ReducedBumpSource[i];
      Scene.TextureUnpacked[m] = Scene.TextureUnpacked[i];
      Scene.TextureStatus[m] = Scene.TextureStatus[i];
      Scene.BumpStatus[m] = Scene.BumpStatus[i];
      memset(&Scene.Textures[i], 0, sizeof(TextureSlot));
      memset(&Scene.BumpMaps[i], 0, sizeof(TextureSlot));
      Scene.ReducedTextureSource[i] = Scene.ReducedBumpSource[i] = nullptr;
      Scene.TextureUnpacked[i] = 0;
      Scene.TextureStatus[i] = Scene.BumpStatus[i] = 0;
    }
    Scene.FreeRenderSideTexture(i);
  }
  Scene.ReloadTextures();
  // Indices outside the table (negative, or 448 and above) keep their value.
  slotedits_impl::EachTextureIndex(
      [&number](int index) { return index >= 0 && index < SCENE_SLOTS ? number[index] : index; }, true);
}

bool CmpTex(int a, int b) {
  using slotedits_impl::InTable;
  if (!InTable(a) || !InTable(b)) return false;
  const TextureSlot& x = Scene.Textures[a];
  const TextureSlot& y = Scene.Textures[b];
  if (x.Present != 1 || y.Present != 1) return false;
  return CmpTex(x.Pixels, x.Width, x.Height, y.Pixels, y.Width, y.Height);
}

void DeleteDuplicates(int n) {
  if (!slotedits_impl::InTable(n)) return;
  for (int i = 0; i < SCENE_SLOTS; ++i) {
    if (i == n || !CmpTex(n, i)) continue;
    Scene.EraseTexture(i);
    Scene.EraseBump(i);
    // The low-detail meshes keep their indices.
    slotedits_impl::EachTextureIndex([i, n](int index) { return index == i ? n : index; }, false);
  }
  Scene.ReloadTextures();
}

// ---- Dark-texel completion ----

namespace slotedits_impl {
void CompletionProgress(float value) { ModellingProgressSet(value); }
}  // namespace slotedits_impl

void CompleteShadingTexture(int slot) {
  using namespace slotedits_impl;
  if (!InTable(slot)) return;
  const TextureSlot& t = Scene.Textures[slot];
  const size_t bytes = PixelBytes(t, 4);
  if (t.Present != 1 || !bytes) return;
  unsigned char* copy = CopyOf(t.Pixels, bytes);
  if (!copy) return;
  if (CompleteShadingPixels(copy, t.Width, t.Height, CompletionProgress)) {
    IMAGE_DATAS image = {copy, t.Width, t.Height, 0, 1, 0};
    LoadTextureIM(slot, &image, 100, 0, 0, 0, 0);
  }
  free(copy);
  ModellingProgressSet(1.0f);
}

// ---- Resolution and repeats ----

void ChangeResolutionTexture(int widthLimit, int heightLimit) {
  slotedits_impl::ShrinkSlots(widthLimit, heightLimit, nullptr, false);
}

void ChangeResolutionTextureSelected(int widthLimit, int heightLimit) {
  const int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  const int k = Scene.Focus;
  if (k < 0 || k >= count || k >= SCENE_OBJECTS) return;
  const CObject3D* o = TOGGLE_ADDED ? Scene.Added[k] : Scene.World[k];
  if (!o) return;
  std::vector<char> use(SCENE_SLOTS, 0);
  for (int i = 0; o->Faces && i < o->nFaces; ++i) {
    const int nt = o->Faces[i].nT;
    if (nt >= 0 && nt < SCENE_SLOTS) use[(size_t)nt] = 1;
  }
  slotedits_impl::ShrinkSlots(widthLimit, heightLimit, &use, false);
}

void HalfResolutionTexture(int widthLimit, int heightLimit) {
  slotedits_impl::ShrinkSlots(widthLimit, heightLimit, nullptr, true);
}

void ChangeResolutionSingleTexture(int slot, int targetWidth, int targetHeight) {
  using namespace slotedits_impl;
  if (!InTable(slot)) return;
  TextureSlot& t = Scene.Textures[slot];
  if (t.Present != 1 || !PixelBytes(t, 4)) return;
  if (targetWidth < 0) targetWidth = HalfSide(t.Width), targetHeight = HalfSide(t.Height);
  IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, 1, 0};
  WaitTextureCompression(slot);
  if (!RescaleImage(targetWidth, targetHeight, &image)) return;
  t.Pixels = image.data;
  t.Width = image.width;
  t.Height = image.height;
}

void ChangeResolutionSingleBump(int slot, int targetWidth, int targetHeight) {
  using namespace slotedits_impl;
  if (!InTable(slot)) return;
  TextureSlot& b = Scene.BumpMaps[slot];
  if (b.Present != 1) return;
  if (PixelBytes(b, 1)) {
    int w = targetWidth, h = targetHeight;
    if (w < 0) w = HalfSide(b.Width), h = HalfSide(b.Height);
    IMAGE_DATAS image = {b.Pixels, b.Width, b.Height, 0, 0, 1};
    if (RescaleImageBytes(w, h, &image, 1)) {
      b.Pixels = image.data;
      b.Width = image.width;
      b.Height = image.height;
    }
  }
  free(b.PackedJ2K);
  b.PackedJ2K = nullptr;
  b.PackedJ2KSize = 0;
  free(b.NormalMap);
  b.NormalMap = nullptr;
}

void Repeat2XSingleTexture(int slot) { slotedits_impl::RepeatSlot(slot, false); }

void Repeat2XSingleTextureFlip(int slot) { slotedits_impl::RepeatSlot(slot, true); }
