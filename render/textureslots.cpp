// Texture slots of the rendering interface: creation, sharing, update, queries and
// deletion through the current texture container, normal maps from height fields,
// texture groups, materials and the texture of each of the eight stages.
#include <math.h>    // Required for: sqrtf()
#include <stdlib.h>  // Required for: malloc(), free()

#include "image/imagedata.h"  // Required for: ImageBytes()
#include "render/api.h"
#include "render/backend.h"
#include "render/texture.h"

namespace {

const unsigned char kStateMaxTexture = 68;
const unsigned char kStateMipMaps = 88;
const unsigned char kStateClamp = 89;
const int kStages = 8;
const int kLowestSurface = -RENDER_SURFACES;  // -1 - 23

bool ValidSlot(int slot) { return slot >= 0 && slot < TEXTURE_SLOTS; }

// A value a stage can hold: a slot, an off-screen surface -1 - k, or no texture.
bool ValidStageValue(int slot) { return slot == RENDER_NO_TEXTURE || (slot >= kLowestSurface && slot < TEXTURE_SLOTS); }

// The caller's flags with mip-maps and clamping added from the texture states.
int CreationFlags(const C3DAPIBASE* api, int flags) {
  if (api->getState(kStateMipMaps) == 1) flags |= TEXTURE_MIPMAP;
  if (api->getState(kStateClamp) == 1) flags |= TEXTURE_CLAMP;
  return flags;
}

// A side held to the largest texture size; without that state the side stays.
int ClampSide(const C3DAPIBASE* api, int side) {
  const int largest = api->getState(kStateMaxTexture);
  return largest > 0 && side > largest ? largest : side;
}

// Float to byte: truncated toward zero, low 8 bits kept; NaN gives the flat 128.
unsigned char NormalByte(float v) {
  if (!(v == v)) return 128;
  if (v < -32768.0f) v = -32768.0f;
  if (v > 32767.0f) v = 32767.0f;
  return (unsigned char)((int)v & 0xFF);
}

// RGBA normal map of a w x h height field (one byte a texel, rows top first); the
// neighbours to the right and below wrap around. Null for a bad field or no memory.
unsigned char* NormalMap(const char* heights, int w, int h, float scale, bool negateZ) {
  const size_t bytes = ImageBytes(w, h, 4);
  if (heights == nullptr || bytes == 0) return nullptr;
  unsigned char* out = (unsigned char*)malloc(bytes);
  if (out == nullptr) return nullptr;
  const unsigned char* field = (const unsigned char*)heights;
  const float k = scale * 0.003921569f;
  for (int y = 0; y < h; y++) {
    const unsigned char* row = field + (size_t)y * (size_t)w;
    const unsigned char* below = field + (size_t)(y + 1 < h ? y + 1 : 0) * (size_t)w;
    for (int x = 0; x < w; x++) {
      const int c = row[x];
      const int r = row[x + 1 < w ? x + 1 : 0];
      const int d = below[x];
      float nx = k * (float)(r - c), ny = k * (float)(d - c), nz = 1.0f;
      const float length = sqrtf(nx * nx + ny * ny + nz * nz);
      nx /= length, ny /= length, nz /= length;
      unsigned char* p = out + ((size_t)y * (size_t)w + (size_t)x) * 4;
      p[0] = NormalByte(nx * 127.0f + 128.0f);
      p[1] = NormalByte(ny * 127.0f + 128.0f);
      p[2] = NormalByte(nz * 127.0f + 128.0f);
      if (negateZ) p[2] = (unsigned char)(256 - p[2]);
      p[3] = 255;
    }
  }
  return out;
}

}  // namespace

// ---- Creation ---------------------------------------------------------------

void C3DAPIBASE::CreateTexture(int slot, int w, int h, char* data, int srcW, int srcH, int flags) {
  if (!ValidSlot(slot) || !textureContainer) return;
  textureContainer->create(slot, ClampSide(this, w), ClampSide(this, h), data, srcW, srcH, CreationFlags(this, flags));
}

void C3DAPIBASE::CreateTexture(int slot, int size, char* data, int srcSize, int flags) {
  CreateTexture(slot, size, size, data, srcSize, srcSize, flags);
}

int C3DAPIBASE::AddTexture(int w, int h, char* data, int srcW, int srcH, int flags) {
  if (!textureContainer) return -1;
  return textureContainer->add(ClampSide(this, w), ClampSide(this, h), data, srcW, srcH, CreationFlags(this, flags));
}

int C3DAPIBASE::AddTexture(int size, char* data, int srcSize, int flags) {
  return AddTexture(size, size, data, srcSize, srcSize, flags);
}

void C3DAPIBASE::CreateBumpMap(int slot, char* heights, int w, int h, float scale) {
  if (!ValidSlot(slot) || !textureContainer) return;
  unsigned char* pixels = NormalMap(heights, w, h, scale, false);
  if (!pixels) return;
  textureContainer->create(slot, ClampSide(this, w), ClampSide(this, h), (char*)pixels, w, h, CreationFlags(this, 0));
  free(pixels);
}

void C3DAPIBASE::CreateBumpMap(int slot, char* heights, int size, float scale) {
  CreateBumpMap(slot, heights, size, size, scale);
}

// Made square with side w; the map is computed over the w x h texels actually given.
int C3DAPIBASE::AddBumpMap(char* heights, int w, int h, float scale) {
  if (!textureContainer) return -1;
  // The editor stores 256 minus the blue byte; OpenGL the byte itself.
  unsigned char* pixels = NormalMap(heights, w, h, scale, !RenderOpenGL());
  if (!pixels) return -1;
  const int side = ClampSide(this, w);
  const int slot = textureContainer->add(side, side, (char*)pixels, w, h, CreationFlags(this, 0));
  free(pixels);
  return slot;
}

int C3DAPIBASE::AddBumpMap(char* heights, int size, float scale) { return AddBumpMap(heights, size, size, scale); }

// ---- Sharing, update, queries, deletion ------------------------------------

void* C3DAPIBASE::DuplicateTexture(int dst, int src) {
  if (!ValidSlot(dst) || !ValidSlot(src) || !textureContainer) return nullptr;
  return textureContainer->clone(dst, src);
}

int C3DAPIBASE::CloneTexture(int src) {
  if (!ValidSlot(src) || !textureContainer) return -1;
  return textureContainer->addclone(src);
}

int C3DAPIBASE::IsActiveTexture(int slot) {
  if (!ValidSlot(slot) || !textureContainer) return 0;
  return textureContainer->is(slot) ? 1 : 0;
}

void C3DAPIBASE::FreeTexture(int slot) {
  if (ValidSlot(slot) && textureContainer) textureContainer->del(slot);
}

void C3DAPIBASE::FreeAllTextures() {
  if (textureContainer) textureContainer->delAll();
}

int C3DAPIBASE::GetWidthTexture(int slot) {
  const CTextureAPI* t = ValidSlot(slot) && textureContainer ? textureContainer->get(slot) : nullptr;
  return t ? t->width : 0;
}

int C3DAPIBASE::GetHeightTexture(int slot) {
  const CTextureAPI* t = ValidSlot(slot) && textureContainer ? textureContainer->get(slot) : nullptr;
  return t ? t->height : 0;
}

// The rectangle is clipped to the texture, and only the w x h texels given are read.
void C3DAPIBASE::ModifyTextureFromMem_RGB(int slot, int x, int y, int w, int h, char* rgb) {
  if (!ValidSlot(slot) || !textureContainer || !rgb || w < 1 || h < 1) return;
  textureContainer->modifyRGB(slot, x, y, w, h, rgb);
}

void C3DAPIBASE::ModifyTextureFromMem4_RGB(int slot, int x, int y, int w, int h, char* rgba) {
  if (!ValidSlot(slot) || !textureContainer || !rgba || w < 1 || h < 1) return;
  textureContainer->modifyRGBA(slot, x, y, w, h, rgba);
}

// ---- Groups and containers --------------------------------------------------

void C3DAPIBASE::SetTextureGroup(const char* name) {
  if (textureContainer) textureContainer->setGroup(name);
}

const char* C3DAPIBASE::GetTextureGroup() { return textureContainer ? textureContainer->getGroup() : nullptr; }

// A null container is refused: the current one stays.
void C3DAPIBASE::SetTextureContainer(CTextureAPIContainer* c) {
  if (!c) return;
  Flush();
  textureContainer = c;
  for (CTextureAPIContainer*& d : drawTextures) d = c;
  c->init(this);
}

void C3DAPIBASE::SetLightmapContainer(CTextureAPIContainer* c) {
  if (!c) return;
  Flush();
  lightmapContainer = c;
  for (CTextureAPIContainer*& d : drawLightmaps) d = c;
  c->init(this);
}

// A shared slot takes the material of the texture it copies, made there, so that
// the owner frees it; a copy whose owner is gone gets none.
CMaterial* C3DAPIBASE::Material(int slot) {
  CTextureAPIContainer* c = drawTextures[0];
  CTextureAPI* t = ValidSlot(slot) && c ? c->get(slot) : nullptr;
  if (!t) return nullptr;
  if (t->material) return t->material;
  CTextureAPI* owner = t;
  if (t->shared) {
    owner = nullptr;
    for (CElement<CTextureAPI>* e = c->textures.First; e && !owner; e = e->next)
      if (!e->data.shared && e->data.apiID == t->apiID) owner = &e->data;
    if (!owner) return nullptr;
  }
  if (!owner->material) owner->material = new CMaterial;
  // Every copy of the owner's texture sees the same material.
  for (CElement<CTextureAPI>* e = c->textures.First; e; e = e->next)
    if (e->data.shared && e->data.apiID == owner->apiID && !e->data.material) e->data.material = owner->material;
  return owner->material;
}

// ---- Stages -----------------------------------------------------------------

void C3DAPIBASE::SetTexture(int stage, int slot) {
  if (stage < 0 || stage >= kStages || !ValidStageValue(slot)) return;
  if (textures[stage] == slot) return;
  Flush();
  textures[stage] = slot;
}

void C3DAPIBASE::SetTexture(int slot) {
  if (!ValidStageValue(slot)) return;
  if (!drawingLines) UpdateLines();
  SetTexture(0, slot);
  quadLightmap = RENDER_UNSET;
}

void C3DAPIBASE::SetTexture2(int slot) {
  if (!ValidStageValue(slot)) return;
  SetTexture(1, slot);
  quadLightmap2 = RENDER_UNSET;
}

void C3DAPIBASE::SetTexture3(int slot) { SetTexture(2, slot); }
void C3DAPIBASE::SetTexture4(int slot) { SetTexture(3, slot); }
void C3DAPIBASE::SetTexture5(int slot) { SetTexture(4, slot); }
void C3DAPIBASE::SetTexture6(int slot) { SetTexture(5, slot); }
void C3DAPIBASE::SetTexture7(int slot) { SetTexture(6, slot); }
void C3DAPIBASE::SetTexture8(int slot) { SetTexture(7, slot); }
