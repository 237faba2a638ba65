// Texture and bump-map slots: storing, erasing, blanking and completing slots,
// their backups, the change flags, the status words of property keywords and
// the 512 x 512 reduced copies.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>  // Required for: usleep()

#include "foundation/text.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/textureops.h"  // OverglowTexture

static bool ValidSlot(int slot) { return slot >= 0 && slot < SCENE_SLOTS; }

static void FreeRendererTexture(QEL* q, int number) {
  if (q->Renderer) q->Renderer->FreeTexture(number);
}

static unsigned char* CopyBytes(const void* src, size_t n) {
  if (!src || n == 0) return nullptr;
  unsigned char* p = static_cast<unsigned char*>(malloc(n));
  if (p) memcpy(p, src, n);
  return p;
}

void QEL::InitTexture(int slot, char* rgba, int width, int height) {
  if (!ValidSlot(slot) || !rgba) return;
  size_t bytes = ImageBytes(width, height, 4);
  if (bytes == 0) return;
  unsigned char* pixels = CopyBytes(rgba, bytes);
  if (!pixels) return;
  WaitTextureCompression(slot);
  TextureSlot& t = Textures[slot];
  if (t.Present) {
    free(t.Pixels);
    free(t.Reduced);
    free(t.PackedJ2K);
    free(t.Packed);
    t.Pixels = t.Reduced = t.PackedJ2K = t.Packed = nullptr;
    t.PackedSize = t.PackedJ2KSize = 0;
  }
  t.Present = 1;
  t.HasAlpha = 1;
  t.Opacity = 100;
  t.GlowMode = 0;
  t.GlowColour = 0;
  t.Width = width;
  t.Height = height;
  t.Pixels = pixels;
  ReducedTextureSource[slot] = nullptr;

  int capacity = PngBlockCapacity(width, height, 4);
  char* scratch = capacity > 0 ? static_cast<char*>(malloc(capacity)) : nullptr;
  if (scratch) {
    IMAGE_DATAS image = {pixels, width, height, 0, 1, 0};
    int length = 0;
    COMPRESS_PNG_ALPHA(&image, 0, scratch, capacity, &length);
    if (length > 0) {
      t.Packed = CopyBytes(scratch, length);
      t.PackedSize = t.Packed ? length : 0;
    }
    free(scratch);
  }
  TextureUpdates[slot].TextureChanged = 1;
}

void QEL::InitBump(int slot, char* heights, int width, int height) {
  if (!ValidSlot(slot) || !heights) return;
  size_t bytes = ImageBytes(width, height, 1);
  if (bytes == 0) return;
  unsigned char* pixels = CopyBytes(heights, bytes);
  if (!pixels) return;
  TextureSlot& b = BumpMaps[slot];
  if (b.Present) {
    free(b.Pixels);
    free(b.PackedJ2K);
    free(b.Packed);
  }
  b.Packed = b.PackedJ2K = nullptr;
  b.PackedSize = b.PackedJ2KSize = 0;
  b.Present = 1;
  b.Pixels = pixels;
  b.Width = width;
  b.Height = height;
  TextureUpdates[slot].BumpChanged = 1;
}

void QEL::EraseTexture(int slot) {
  if (!ValidSlot(slot)) return;
  WaitTextureCompression(slot);
  TextureSlot& t = Textures[slot];
  if (t.Present == 1) {
    free(t.Packed);
    free(t.PackedJ2K);
    if (RawTexturesMode == 0) {
      free(t.Pixels);
      t.Pixels = nullptr;
    }
    free(t.Reduced);
    t.Reduced = nullptr;
    ReducedTextureSource[slot] = nullptr;
    t.Present = 0;
    t.IsTextureZero = 0;
    t.Glow = nullptr;
    t.Packed = t.PackedJ2K = nullptr;
    FreeRendererTexture(this, slot);
    FreeRendererTexture(this, slot + RENDER_GLOW_OFFSET);
    if (LitTextures) FreeRendererTexture(this, slot + RENDER_LIT_OFFSET);
  }
  FreeBackupTexture(slot);
  t.Present = 0;
}

void QEL::EraseBump(int slot) {
  if (!ValidSlot(slot)) return;
  TextureSlot& b = BumpMaps[slot];
  if (b.Present == 1) {
    if (RawTexturesMode == 0) {
      free(b.Pixels);
      b.Pixels = nullptr;
    }
    free(b.Reduced);
    free(b.Packed);
    free(b.PackedJ2K);
    b.Reduced = b.Packed = b.PackedJ2K = nullptr;
    ReducedBumpSource[slot] = nullptr;
    b.Present = 0;
    FreeRendererTexture(this, slot + RENDER_NORMAL_OFFSET);
    FreeRendererTexture(this, slot + RENDER_DISPLACE_OFFSET);
    FreeRendererTexture(this, slot + RENDER_HORIZON_OFFSET);
  }
  FreeBackupTexture(slot);
  b.Present = 0;
}

void QEL::BlankBumpMap(int slot, int width, int height) {
  if (!ValidSlot(slot) || BumpMaps[slot].Present) return;
  size_t bytes = ImageBytes(width, height, 1);
  if (bytes == 0) return;
  unsigned char* pixels = static_cast<unsigned char*>(calloc(bytes, 1));
  if (!pixels) return;
  TextureSlot& b = BumpMaps[slot];
  b.Pixels = pixels;
  b.Present = 1;
  b.Width = width;
  b.Height = height;
  b.Packed = b.PackedJ2K = nullptr;
  CreateBumpMap(slot, reinterpret_cast<char*>(pixels), width, height);
}

void QEL::CompleteBumpMap() {
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (!Textures[s].Present || BumpMaps[s].Present) continue;
    unsigned char* pixels = static_cast<unsigned char*>(calloc(256, 1));
    if (!pixels) return;
    TextureSlot& b = BumpMaps[s];
    b.Present = 1;
    b.Pixels = pixels;
    b.Width = b.Height = 16;
    b.Packed = b.PackedJ2K = nullptr;
    CreateBumpMap(s, reinterpret_cast<char*>(pixels), 16, 16);
  }
}

void QEL::KeepSlot(const TextureSlot& slot, TextureSlot* copy, int bytesPerPixel) {
  if (!copy) return;
  *copy = slot;
  copy->Packed = slot.Packed && slot.PackedSize > 0 ? CopyBytes(slot.Packed, slot.PackedSize) : nullptr;
  copy->PackedSize = copy->Packed ? slot.PackedSize : 0;
  copy->PackedJ2K =
      slot.PackedJ2K && slot.PackedJ2KSize > 0 ? CopyBytes(slot.PackedJ2K, slot.PackedJ2KSize) : nullptr;
  copy->PackedJ2KSize = copy->PackedJ2K ? slot.PackedJ2KSize : 0;
  copy->Pixels = slot.Pixels ? CopyBytes(slot.Pixels, ImageBytes(slot.Width, slot.Height, bytesPerPixel)) : nullptr;
  copy->Reduced = copy->Glow = copy->NormalMap = nullptr;
}

// Backup of one slot: a full record with its own copies of the pixels and packed data.
static void SaveBackup(TextureSlot& slot, TextureSlot& backup, int bytesPerPixel) {
  if (!slot.Present) return;
  if (backup.Present) {
    free(backup.Pixels);
    free(backup.Packed);
    free(backup.PackedJ2K);
  }
  QEL::KeepSlot(slot, &backup, bytesPerPixel);
}

void QEL::SaveBackupTexture(int slot) {
  if (!ValidSlot(slot)) return;
  SaveBackup(Textures[slot], BackupTextures[slot], 4);
  SaveBackup(BumpMaps[slot], BackupBumpMaps[slot], 1);
}

// The slot takes the kept copy's buffers; a reduced one gets a new 512 x 512 copy.
static void TakeBuffers(TextureSlot& slot, TextureSlot& copy, unsigned char*& reducedSource, bool rgba) {
  free(slot.Pixels);
  free(slot.Packed);
  free(slot.PackedJ2K);
  free(slot.Reduced);
  slot = copy;
  memset(&copy, 0, sizeof copy);
  reducedSource = nullptr;
  if ((slot.Status & 1) && slot.Pixels) {
    slot.Reduced = rgba ? QEL::StrechRGBATo512(slot.Pixels, slot.Width, slot.Height)
                        : QEL::StrechGrayTo512(slot.Pixels, slot.Width, slot.Height);
    if (slot.Reduced) reducedSource = slot.Pixels;
  }
}

static void LoadBackup(TextureSlot& slot, TextureSlot& backup, unsigned char*& reducedSource, bool rgba) {
  if (!slot.Present || !backup.Present) return;
  TakeBuffers(slot, backup, reducedSource, rgba);
}

void QEL::PutSlotBack(int slot, TextureSlot* texture, TextureSlot* bump) {
  if (!ValidSlot(slot) || !texture || !bump) return;
  WaitTextureCompression(slot);
  if (texture->Present)
    TakeBuffers(Textures[slot], *texture, ReducedTextureSource[slot], true);
  else
    EraseTexture(slot);
  if (bump->Present)
    TakeBuffers(BumpMaps[slot], *bump, ReducedBumpSource[slot], false);
  else
    EraseBump(slot);
}

void QEL::LoadBackupTexture(int slot) {
  if (!ValidSlot(slot)) return;
  LoadBackup(Textures[slot], BackupTextures[slot], ReducedTextureSource[slot], true);
  LoadBackup(BumpMaps[slot], BackupBumpMaps[slot], ReducedBumpSource[slot], false);
}

void QEL::CleanUpdates() {
  for (int s = 0; s < SCENE_SLOTS; ++s) TextureUpdates[s].TextureChanged = TextureUpdates[s].BumpChanged = 0;
}

void QEL::StatusIT(CObject3D* obj) {
  if (!obj || !obj->AnimString || IgnoreTextureKeywords) return;
  const char* text = obj->AnimString;
  int t = 0, b = 0;
  if (str_match(text, "TEXTURE AND BUMP COMPRESSED") || str_match(text, "TEXTURE BUMP COMPRESSED")) {
    t = 1;
    b = 1;
  } else if (str_match(text, "TEXTURE COMPRESSED")) {
    t = 1;
  } else if (str_match(text, "BUMP COMPRESSED")) {
    b = 1;
  }
  if (str_match(text, "NO PEEK") || str_match(text, "UNPEEKABLE")) {
    t |= 2;
    b |= 2;
  }
  // Slots that scripts do not write: a bit of their own.
  if (str_match(text, "NO POKE") || str_match(text, "UNPOKABLE")) {
    t |= 4;
    b |= 4;
  }
  if (t == 0 && b == 0) return;
  if (!obj->Faces) return;
  for (int f = 0; f < obj->nFaces; ++f) {
    int n = obj->Faces[f].nT;
    if (n < 0 || n >= SCENE_SLOTS) continue;
    if (t && TextureStatus[n] == 0) TextureStatus[n] = t;
    if (b && BumpStatus[n] == 0) BumpStatus[n] = b;
  }
}

static unsigned char* Strech512(const unsigned char* src, int width, int height, int bpp) {
  if (!src || width < 1 || height < 1) return nullptr;
  unsigned char* out = static_cast<unsigned char*>(malloc(512 * 512 * bpp));
  if (!out) return nullptr;
  int xs[512];
  for (int k = 0; k < 512; ++k) xs[k] = static_cast<int>((static_cast<long long>(width) * k) >> 9);
  for (int j = 0; j < 512; ++j) {
    long long row = (static_cast<long long>(height) * j) / 512;
    const unsigned char* line = src + row * width * bpp;
    unsigned char* dst = out + static_cast<size_t>(j) * 512 * bpp;
    for (int k = 0; k < 512; ++k) memcpy(dst + k * bpp, line + static_cast<size_t>(xs[k]) * bpp, bpp);
  }
  return out;
}

unsigned char* QEL::StrechRGBATo512(const unsigned char* src, int width, int height) {
  return Strech512(src, width, height, 4);
}

unsigned char* QEL::StrechGrayTo512(const unsigned char* src, int width, int height) {
  return Strech512(src, width, height, 1);
}

void QEL::WaitThreads() {
  WaitDeferredTextures();
  WaitTextureCompression(-1);
  for (int s = 0; s < SCENE_SLOTS; ++s)
    while (TextureCompressing[s].load(std::memory_order_acquire)) usleep(1000);
}

static int FreeSlotOf(void* owner) { return static_cast<QEL*>(owner)->GetIndexTextureNotUsed(); }

static void CreateBumpMapOf(void* owner, int slot, char* heights, int width, int height) {
  static_cast<QEL*>(owner)->CreateBumpMap(slot, heights, width, height);
}

static SceneSlotTables boundSlots;

void SceneSlotsBind(QEL* q) {
  if (!q) {
    SceneSlots = nullptr;
    return;
  }
  boundSlots = SceneSlotTables{q->Textures, q->BumpMaps, q->TextureCompressing, &q->GlowTextures, &q->Renderer,
                               q, FreeSlotOf, CreateBumpMapOf, OverglowTexture};
  SceneSlots = &boundSlots;
}

bool SceneSlotsBound(const QEL* q) { return SceneSlots == &boundSlots && boundSlots.Owner == q; }
