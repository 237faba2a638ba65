// Texture objects, their back-end textures and normal maps, the slot containers,
// and the half-size filter of mip-map chains.
#include "render/texture.h"

#include <math.h>    // Required for: sqrtf()
#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: memcpy(), strcmp()

#include "image/imagedata.h"  // Required for: ImageBytes()
#include "render/backend.h"

namespace {

constexpr unsigned int NO_TEXTURE = 0xFFFFFFFFu;

// Levels of a mip-map chain: the smallest n >= 1 with the smaller side >> n <= 1.
int MipLevels(int width, int height) {
  const int side = width < height ? width : height;
  int n = 1;
  while ((side >> n) > 1) n++;
  return n;
}

// A float as a byte, truncated; out-of-range values and NaN are held to 0..255.
unsigned char ToByte(float v) {
  if (!(v >= 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return (unsigned char)(int)v;
}

// The part of the w x h rectangle at (x, y) that lies inside a width x height
// texture; false when nothing does.
struct Clip {
  int x0, y0, x1, y1;
};
bool ClipRect(int x, int y, int w, int h, int width, int height, Clip* c) {
  if (w < 1 || h < 1) return false;
  long long x0 = x, y0 = y, x1 = (long long)x + w, y1 = (long long)y + h;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > width) x1 = width;
  if (y1 > height) y1 = height;
  if (x0 >= x1 || y0 >= y1) return false;
  c->x0 = (int)x0, c->y0 = (int)y0, c->x1 = (int)x1, c->y1 = (int)y1;
  return true;
}

}  // namespace

// ---- CMaterial -------------------------------------------------------------

static void Set4(float* v, float r, float g, float b, float a) {
  v[0] = r, v[1] = g, v[2] = b, v[3] = a;
}

void CMaterial::setAmbient(float r, float g, float b, float a) { Set4(ambient, r, g, b, a); }
void CMaterial::setDiffuse(float r, float g, float b, float a) { Set4(diffuse, r, g, b, a); }
void CMaterial::setSpecular(float r, float g, float b, float a) { Set4(specular, r, g, b, a); }
void CMaterial::setPower(int p) { power = p; }

void CMaterial::setAmbient(CMaterial* m, float r, float g, float b, float a) {
  if (m) m->setAmbient(r, g, b, a);
}
void CMaterial::setDiffuse(CMaterial* m, float r, float g, float b, float a) {
  if (m) m->setDiffuse(r, g, b, a);
}
void CMaterial::setSpecular(CMaterial* m, float r, float g, float b, float a) {
  if (m) m->setSpecular(r, g, b, a);
}
void CMaterial::setPower(CMaterial* m, int p) {
  if (m) m->setPower(p);
}

// ---- CTextureAPI -----------------------------------------------------------

CTextureAPI::~CTextureAPI() { release(); }

void CTextureAPI::release() {
  if (shared) {
    apiID = NO_TEXTURE;
    material = nullptr;
    shared = false;
    return;
  }
  if (apiID != NO_TEXTURE) MTLFreeTexture((int)apiID);
  apiID = NO_TEXTURE;
  delete material;
  material = nullptr;
}

void CTextureAPI::create32(int width, int height, char* pixels, int srcWidth, int srcHeight, int alpha,
                           int clamp, int mipmap) {
  release();
  this->clamp = clamp;
  this->mipmap = mipmap;
  this->width = this->height = this->size = 0;
  reserved = 0;

  const size_t bytes = ImageBytes(width, height, 4);
  if (bytes == 0 || pixels == nullptr || ImageBytes(srcWidth, srcHeight, 4) == 0) return;
  unsigned char* buffer = (unsigned char*)malloc(bytes);
  if (buffer == nullptr) return;

  const unsigned char* src = (const unsigned char*)pixels;
  if (width == srcWidth && height == srcHeight) {
    memcpy(buffer, src, bytes);
  } else {
    // Rows by integer division, columns by a 24.8 fixed-point step.
    const unsigned long long step = (unsigned long long)srcWidth * 256 / (unsigned)width;
    for (int i = 0; i < height; i++) {
      const size_t row = (size_t)((unsigned long long)srcHeight * (unsigned)i / (unsigned)height);
      const unsigned char* in = src + row * (size_t)srcWidth * 4;
      unsigned char* out = buffer + (size_t)i * (size_t)width * 4;
      unsigned long long column = 0;
      for (int k = 0; k < width; k++, column += step) memcpy(out + (size_t)k * 4, in + (column >> 8) * 4, 4);
    }
  }
  if (alpha != 1)
    for (size_t p = 3; p < bytes; p += 4) buffer[p] = 255;

  int id;
  if (RenderOpenGL())  // three-channel textures without alpha; clamped or repeated edges
    id = MTLAddTextureFormat(buffer, width, height, mipmap == 1 ? MipLevels(width, height) : 0, alpha, clamp);
  else
    id = mipmap ? MTLAddTextureMipMap(buffer, width, height, MipLevels(width, height))
                : MTLAddTexture(buffer, width, height);
  free(buffer);
  if (id < 0) return;  // the back end made nothing
  apiID = (unsigned int)id;
  this->width = width;
  this->height = height;
  size = width > height ? width : height;
}

void CTextureAPI::create(int width, int height, char* pixels, int srcWidth, int srcHeight, int alpha, int clamp,
                         int mipmap) {
  create32(width, height, pixels, srcWidth, srcHeight, alpha, clamp, mipmap);
}

void CTextureAPI::createBump(char* heights, int width, int height, float strength) {
  const size_t bytes = ImageBytes(width, height, 4);
  if (heights == nullptr || bytes == 0) return;
  unsigned char* buffer = (unsigned char*)malloc(bytes);
  if (buffer == nullptr) return;

  const unsigned char* h = (const unsigned char*)heights;
  const float k = strength * -0.003921569f;
  for (int y = 0; y < height; y++) {
    const unsigned char* row = h + (size_t)y * (size_t)width;
    const unsigned char* below = h + (size_t)(y + 1 < height ? y + 1 : 0) * (size_t)width;
    for (int x = 0; x < width; x++) {
      const int right = x + 1 < width ? x + 1 : 0;
      const float dx = k * (float)(row[right] - row[x]);
      const float dy = k * (float)(below[x] - row[x]);
      const float s = 127.0f / sqrtf(dx * dx + 1.0f + dy * dy);
      unsigned char* out = buffer + ((size_t)y * (size_t)width + (size_t)x) * 4;
      out[0] = ToByte(dx * s + 128.0f);
      out[1] = ToByte(dy * s + 128.0f);
      // z x 127 + 128 for OpenGL, 256 minus that for the editor.
      out[2] = ToByte(RenderOpenGL() ? s + 128.0f : 128.0f - s);
      out[3] = 255;
    }
  }
  create32(width, height, (char*)buffer, width, height, 0, 0, 0);
  free(buffer);
}

void CTextureAPI::modifyRGB(int x, int y, int w, int h, char* rgb) {
  Clip c;
  if (apiID == NO_TEXTURE || rgb == nullptr || !ClipRect(x, y, w, h, width, height, &c)) return;
  const int cw = c.x1 - c.x0, ch = c.y1 - c.y0;
  unsigned char* buffer = (unsigned char*)malloc((size_t)cw * (size_t)ch * 4);
  if (buffer == nullptr) return;
  const unsigned char* src = (const unsigned char*)rgb;
  for (int j = 0; j < ch; j++) {
    const unsigned char* in = src + ((size_t)((long long)c.y0 - y + j) * (size_t)w + (size_t)((long long)c.x0 - x)) * 3;
    unsigned char* out = buffer + (size_t)j * (size_t)cw * 4;
    for (int i = 0; i < cw; i++, in += 3, out += 4) out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
  }
  MTLUpdateTexture((int)apiID, c.x0, c.y0, cw, ch, (char*)buffer);
  free(buffer);
}

void CTextureAPI::modifyRGBA(int x, int y, int w, int h, char* rgba) {
  Clip c;
  if (apiID == NO_TEXTURE || rgba == nullptr || !ClipRect(x, y, w, h, width, height, &c)) return;
  const int cw = c.x1 - c.x0, ch = c.y1 - c.y0;
  if (cw == w && ch == h) {
    MTLUpdateTexture((int)apiID, x, y, w, h, rgba);
    return;
  }
  unsigned char* buffer = (unsigned char*)malloc((size_t)cw * (size_t)ch * 4);
  if (buffer == nullptr) return;
  for (int j = 0; j < ch; j++)
    memcpy(buffer + (size_t)j * (size_t)cw * 4,
           rgba + ((size_t)((long long)c.y0 - y + j) * (size_t)w + (size_t)((long long)c.x0 - x)) * 4,
           (size_t)cw * 4);
  MTLUpdateTexture((int)apiID, c.x0, c.y0, cw, ch, (char*)buffer);
  free(buffer);
}

int CTextureAPI::getApiID() const { return apiID == NO_TEXTURE ? -1 : (int)apiID; }

CTextureAPI* CTextureAPI::getTextureInfo() { return this; }

char* CTextureAPI::get() const {
  const size_t bytes = ImageBytes(width, height, 4);
  return bytes ? (char*)calloc(bytes, 1) : nullptr;
}

// ---- Containers ------------------------------------------------------------

CTextureAPIContainerBase::~CTextureAPIContainerBase() { free(slots); }

void CTextureAPIContainer::init(void* api) {
  this->api = api;
  groupName = nullptr;
}

bool CTextureAPIContainer::is(int n) const { return get(n) != nullptr; }

CTextureAPI* CTextureAPIContainer::get(int n) const {
  if (slots == nullptr || n < 0 || n >= TEXTURE_SLOTS) return nullptr;
  return slots[n];
}

bool CTextureAPIContainer::MakeTable() {
  if (slots == nullptr) slots = (CTextureAPI**)calloc(TEXTURE_SLOTS, sizeof(CTextureAPI*));
  return slots != nullptr;
}

// A new object in the list, stored in empty slot n.
CTextureAPI* CTextureAPIContainer::Append(int n) {
  CTextureAPI* t = textures.InsertLast();
  t->index = n;
  t->groupName = groupName;
  slots[n] = t;
  return t;
}

// Releases slot n's object, takes it out of the list and empties the slot. Clones
// of it lose the material that is about to be deleted; they keep the id.
void CTextureAPIContainer::Remove(int n) {
  CTextureAPI* t = slots[n];
  slots[n] = nullptr;
  if (!t->shared && t->material)
    for (CElement<CTextureAPI>* e = textures.First; e; e = e->next)
      if (e->data.shared && e->data.material == t->material) e->data.material = nullptr;
  t->release();
  for (CElement<CTextureAPI>* e = textures.First; e; e = e->next)
    if (&e->data == t) {
      textures.DelEl(e);
      break;
    }
}

int CTextureAPIContainer::FirstEmpty() const {
  for (int n = 0; n < TEXTURE_SLOTS; n++)
    if (slots[n] == nullptr) return n;
  return -1;
}

CTextureAPI* CTextureAPIContainer::addRef(int n) {
  if (n < 0 || n >= TEXTURE_SLOTS || !MakeTable()) return nullptr;
  if (slots[n]) Remove(n);
  return Append(n);
}

CTextureAPI* CTextureAPIContainer::newRef() {
  if (!MakeTable()) return nullptr;
  const int n = FirstEmpty();
  return n < 0 ? nullptr : Append(n);
}

void CTextureAPIContainer::del(int n) {
  if (get(n)) Remove(n);
}

void CTextureAPIContainer::delAll() {
  if (slots == nullptr) return;
  for (int n = 0; n < TEXTURE_SLOTS; n++) {
    const CTextureAPI* t = slots[n];
    if (t == nullptr) continue;
    if (groupName && !(t->groupName && strcmp(t->groupName, groupName) == 0)) continue;
    Remove(n);
  }
}

void CTextureAPIContainer::setGroup(const char* name) { groupName = name; }

const char* CTextureAPIContainer::getGroup() const { return groupName; }

void CTextureAPIContainer::clean() {
  delAll();
  free(slots);
  slots = nullptr;
  textures.Free();
}

CTextureAPI* CTextureAPIContainer::create(int n, int width, int height, char* pixels, int srcWidth,
                                          int srcHeight, int flags) {
  CTextureAPI* t = addRef(n);
  if (t == nullptr) return nullptr;
  // Every back-end texture is 32-bit RGBA, whatever the interface's texture
  // format state says, so create32 serves both cases.
  t->create32(width, height, pixels, srcWidth, srcHeight, flags & TEXTURE_KEEP_ALPHA ? 1 : 0,
              flags & TEXTURE_CLAMP ? 1 : 0, flags & TEXTURE_MIPMAP ? 1 : 0);
  if (t->apiID != NO_TEXTURE) return t;
  Remove(n);
  return nullptr;
}

int CTextureAPIContainer::add(int width, int height, char* pixels, int srcWidth, int srcHeight, int flags) {
  if (!MakeTable()) return -1;
  const int n = FirstEmpty();
  if (n < 0) return -1;
  return create(n, width, height, pixels, srcWidth, srcHeight, flags) ? n : -1;
}

CTextureAPI* CTextureAPIContainer::createBump(int n, char* heights, int width, int height, float strength) {
  CTextureAPI* t = addRef(n);
  if (t == nullptr) return nullptr;
  t->createBump(heights, width, height, strength);
  if (t->apiID != NO_TEXTURE) return t;
  Remove(n);
  return nullptr;
}

int CTextureAPIContainer::addBump(char* heights, int width, int height, float strength) {
  if (!MakeTable()) return -1;
  const int n = FirstEmpty();
  if (n < 0) return -1;
  return createBump(n, heights, width, height, strength) ? n : -1;
}

// Copies slot m's object into to, which keeps its own slot number.
CTextureAPI* CTextureAPIContainer::CopyInto(CTextureAPI* to, int m) {
  const CTextureAPI* from = slots[m];
  to->clamp = from->clamp;
  to->reserved = from->reserved;
  to->size = from->size;
  to->width = from->width;
  to->height = from->height;
  to->mipmap = from->mipmap;
  to->groupName = from->groupName;
  to->material = from->material;
  to->apiID = from->apiID;
  to->shared = true;
  return to;
}

CTextureAPI* CTextureAPIContainer::clone(int n, int m) {
  if (get(m) == nullptr || n < 0 || n >= TEXTURE_SLOTS) return nullptr;
  if (n == m) return slots[m];
  CTextureAPI* t = addRef(n);
  return t ? CopyInto(t, m) : nullptr;
}

int CTextureAPIContainer::addclone(int m) {
  if (get(m) == nullptr) return -1;
  CTextureAPI* t = newRef();
  return t ? CopyInto(t, m)->index : -1;
}

void CTextureAPIContainer::modifyRGB(int n, int x, int y, int w, int h, char* data) {
  if (CTextureAPI* t = get(n)) t->modifyRGB(x, y, w, h, data);
}

void CTextureAPIContainer::modifyRGBA(int n, int x, int y, int w, int h, char* data) {
  if (CTextureAPI* t = get(n)) t->modifyRGBA(x, y, w, h, data);
}

// ---- Mip-map filter --------------------------------------------------------

char* CreateMipMap(char* pixels, int width, int height, int bytesPerTexel) {
  if (pixels == nullptr || bytesPerTexel < 1 || bytesPerTexel > 4) return nullptr;
  if (width < 2 || height < 2 || ImageBytes(width, height, 4) == 0) return nullptr;
  const int tw = width / 2, th = height / 2;
  unsigned char* out = (unsigned char*)malloc(ImageBytes(tw, th, bytesPerTexel));
  if (out == nullptr) return nullptr;

  const unsigned char* src = (const unsigned char*)pixels;
  const size_t pitch = (size_t)width * 4;
  for (int j = 0; j < th; j++) {
    for (int i = 0; i < tw; i++) {
      const unsigned char* p = src + (size_t)(2 * j) * pitch + (size_t)(2 * i) * 4;
      unsigned char* q = out + ((size_t)j * (size_t)tw + (size_t)i) * (size_t)bytesPerTexel;
      for (int c = 0; c < bytesPerTexel; c++) {
        // The centre takes what the missing left and upper neighbours leave.
        const int right = p[4 + c], lower = p[pitch + c];
        int sum;
        if (j == 0)
          sum = i == 0 ? 6 * p[c] + right + lower : 5 * p[c] + (p - 4)[c] + right + lower;
        else if (i == 0)
          sum = 5 * p[c] + right + (p - pitch)[c] + lower;
        else
          sum = 4 * p[c] + (p - 4)[c] + right + (p - pitch)[c] + lower;
        q[c] = (unsigned char)(sum >> 3);
      }
    }
  }
  return (char*)out;
}
