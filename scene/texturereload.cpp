// Putting slot images on the renderer again: uploads of a caller's image, reloads of
// one or every slot, the reduced and full variants of reduced slots, the glow copies
// and the vegetal shadow textures.
#include <stdlib.h>
#include <string.h>

#include <cstdio>

#include "foundation/debuglog.h"  // Required for: Log
#include "foundation/vector.h"    // Required for: SMALLF, SMALLF2, SMALLF3
#include "image/imagedata.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/textureops.h"
#include "world/vegetal.h"

namespace {

bool SlotInRange(int slot) { return slot >= 0 && slot < SCENE_SLOTS; }

void FreeIfActive(QEL* q, int number) {
  if (q->Renderer && q->Renderer->IsActiveTexture(number)) q->Renderer->FreeTexture(number);
}

void Create(QEL* q, int number, const unsigned char* pixels, int w, int h, int flags) {
  if (!q->Renderer || !pixels || w < 1 || h < 1) return;
  q->Renderer->CreateTexture(number, w, h, reinterpret_cast<char*>(const_cast<unsigned char*>(pixels)), w, h, flags);
}

// The glow number of slot s from an image: the slot's glow curve, or the colour
// texture itself when its mode makes none.
void GlowUpload(QEL* q, int s, const unsigned char* pixels, int w, int h) {
  if (!q->Renderer || !pixels) return;
  IMAGE_DATAS image = {const_cast<unsigned char*>(pixels), w, h, 0, 1, 0};
  const TextureSlot& t = q->Textures[s];
  unsigned char* glow = OverglowTexture(&image, t.GlowColour, t.GlowMode);
  if (glow) {
    Create(q, s + RENDER_GLOW_OFFSET, glow, w, h, 1);
    free(glow);
  } else {
    q->Renderer->DuplicateTexture(s + RENDER_GLOW_OFFSET, s);
  }
}

void RenderStateAllChannels(QEL* q) {
  if (q->Renderer) q->Renderer->SetParams(7, 15);
}

void CreateTextureSlot(QEL* q, int s) {
  const TextureSlot& t = q->Textures[s];
  Create(q, s, t.Pixels, t.Width, t.Height, 1);
  if (q->GlowTextures) GlowUpload(q, s, t.Pixels, t.Width, t.Height);
}

void CreateBumpSlot(QEL* q, int s) {
  TextureSlot& b = q->BumpMaps[s];
  q->CreateBumpMap(s, reinterpret_cast<char*>(b.Pixels), b.Width, b.Height);
}

}  // namespace

void QEL::UploadTexture(int slot, char* rgba, int width, int height) {
  if (!SlotInRange(slot) || !rgba || width < 1 || height < 1) return;
  TextureSlot& t = Textures[slot];
  // The slot takes the caller's buffer; pixels it held before are its own to free.
  if (t.Pixels && t.Pixels != reinterpret_cast<unsigned char*>(rgba)) free(t.Pixels);
  t.Present = 1;
  t.Width = width;
  t.Height = height;
  t.Pixels = reinterpret_cast<unsigned char*>(rgba);
  Create(this, slot, t.Pixels, width, height, 1);
  if (!GlowTextures || !Renderer) return;
  const size_t bytes = ImageBytes(width, height, 4);
  unsigned char* glow = bytes ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (!glow) return;
  for (size_t i = 0; i < bytes; i += 4) {
    for (int c = 0; c < 3; ++c) glow[i + c] = t.Pixels[i + c] == 255 ? 255 : 0;
    glow[i + 3] = t.Pixels[i + 3];
  }
  Create(this, slot + RENDER_GLOW_OFFSET, glow, width, height, 0);
  free(glow);
}

void QEL::UpdateTextureFromRaw(int slot) {
  if (!SlotInRange(slot)) return;
  FreeIfActive(this, slot);
  FreeIfActive(this, slot + RENDER_GLOW_OFFSET);
  const TextureSlot& t = Textures[slot];
  Create(this, slot, t.Pixels, t.Width, t.Height, 1);
  GlowUpload(this, slot, t.Pixels, t.Width, t.Height);
}

void QEL::ReloadTextureAndBumpMap(int slot) {
  if (!SlotInRange(slot)) return;
  RenderStateAllChannels(this);
  if (Textures[slot].Present) CreateTextureSlot(this, slot);
  if (BumpMaps[slot].Present) CreateBumpSlot(this, slot);
}

void QEL::ReloadTexturesSnd() {
  RenderStateAllChannels(this);
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (Textures[s].Present) CreateTextureSlot(this, s);
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (BumpMaps[s].Present) CreateBumpSlot(this, s);
}

void QEL::ReloadTextures() {
  RenderStateAllChannels(this);
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (!Textures[s].Present) continue;
    FreeIfActive(this, s);
    FreeIfActive(this, s + RENDER_GLOW_OFFSET);
    if (LitTextures) FreeIfActive(this, s + RENDER_LIT_OFFSET);
  }
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (!BumpMaps[s].Present) continue;
    FreeIfActive(this, s + RENDER_NORMAL_OFFSET);
    FreeIfActive(this, s + RENDER_DISPLACE_OFFSET);
    FreeIfActive(this, s + RENDER_HORIZON_OFFSET);
  }
  ReloadTexturesSnd();
  if (CleanLightmapData) {
    InitLightmaps();
    UploadLightmapWorldObjects();
  }
  ShadowMapsVegetalsReload();
}

void QEL::SetTextureTo(int slot, int mode) {
  if (!SlotInRange(slot)) return;
  TextureSlot& t = Textures[slot];
  if (!(t.Status & 1)) return;
  const bool full = mode == 1 ? !t.FullOnRenderer : mode == 666 ? t.FullOnRenderer != 0 : false;
  const bool reduced = mode == 0 ? t.FullOnRenderer != 0 : mode == 666 ? !t.FullOnRenderer : false;
  const unsigned char* pixels = full ? t.Pixels : reduced ? t.Reduced : nullptr;
  if (!pixels) return;
  const int w = full ? t.Width : 512, h = full ? t.Height : 512;
  FreeIfActive(this, slot);
  FreeIfActive(this, slot + RENDER_GLOW_OFFSET);
  Create(this, slot, pixels, w, h, 1);
  GlowUpload(this, slot, pixels, w, h);
  t.FullOnRenderer = full ? 1 : 0;
}

void QEL::SetBumpTo(int slot, int mode) {
  if (!SlotInRange(slot)) return;
  TextureSlot& b = BumpMaps[slot];
  if (!(b.Status & 1)) return;
  const bool full = mode == 1 ? !b.FullOnRenderer : mode == 666 ? b.FullOnRenderer != 0 : false;
  const bool reduced = mode == 0 ? b.FullOnRenderer != 0 : mode == 666 ? !b.FullOnRenderer : false;
  unsigned char* heights = full ? b.Pixels : reduced ? b.Reduced : nullptr;
  if (!heights) return;
  CreateBumpMap(slot, reinterpret_cast<char*>(heights), full ? b.Width : 512, full ? b.Height : 512);
  b.FullOnRenderer = full ? 1 : 0;
}

void QEL::ShiftTexture(bool on) {
  if (!on) {
    for (int s = 0; s < SCENE_SLOTS; ++s)
      if (Textures[s].Present) FreeIfActive(this, s + RENDER_GLOW_OFFSET);
    GlowTextures = 0;
    return;
  }
  RenderStateAllChannels(this);
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    const TextureSlot& t = Textures[s];
    if (!t.Present) continue;
    FreeIfActive(this, s + RENDER_GLOW_OFFSET);
    GlowUpload(this, s, t.Pixels, t.Width, t.Height);
  }
  GlowTextures = 1;
}

void QEL::ShadowMapsVegetalsReload() {
  auto channel = [](float v) {
    int c = static_cast<int>(v * 255.0f);
    return static_cast<unsigned char>(c > 255 ? 255 : c < 0 ? 0 : c);
  };
  const unsigned char r = channel(Ambient.r), g = channel(Ambient.g), b = channel(Ambient.b);
  if (nbVegetals == 0) {
    if (HighPrecision) {
      SMALLF = 0.000001f, SMALLF2 = 0.00001f, SMALLF3 = 0.001f;
    } else {
      SMALLF = 0.00001f, SMALLF2 = 0.001f, SMALLF3 = 0.01f;
    }
    return;
  }
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (Textures[s].Present)
      GenerateFakeBumpTexture(s, reinterpret_cast<char*>(BumpMaps[s].Pixels), BumpMaps[s].Width, BumpMaps[s].Height);
  const int count = nbVegetals < SCENE_OBJECTS ? nbVegetals : SCENE_OBJECTS;
  int without = 0;
  for (int v = 0; v < count; ++v) {
    const CVegetal* near = Vegetals[v].Near;
    if (!near || !near->params || !(near->params->shadow > 0.0f)) continue;
    // Numbers from 2048 on are the glow copies: those vegetals get no shadow texture.
    const int number = VegetalShadowBase + v;
    if (number < 0 || number >= RENDER_GLOW_OFFSET) {
      ++without;
      continue;
    }
    const int L = VegetalShadowSizes[v];
    const size_t bytes = ImageBytes(L, L, 4);
    unsigned char* image = bytes ? static_cast<unsigned char*>(calloc(bytes, 1)) : nullptr;
    if (!image) continue;
    if (const unsigned char* map = VegetalShadowMaps[v]) {
      for (size_t i = 0, n = static_cast<size_t>(L) * L; i < n; ++i) {
        image[4 * i] = BumpMapsOn ? 255 : r;
        image[4 * i + 1] = BumpMapsOn ? 255 : g;
        image[4 * i + 2] = BumpMapsOn ? 255 : b;
        image[4 * i + 3] = map[i];
      }
    }
    Create(this, number, image, L, L, 1);
    free(image);
  }
  if (without) {
    char line[128];
    snprintf(line, sizeof line, "vegetal shadows: %d vegetals left without a shadow texture", without);
    Log(line);
  }
}
