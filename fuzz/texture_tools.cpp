// Fuzzes the texture and mapping tools on one object and its texture. An
// input is an operation byte, twelve argument bytes, a source byte, the
// object (source bit 0: a 16-bit length and an object block, lean with bit 1;
// else one primitive pick) and then the rest: the texture (source bit 6: a
// 16-bit length and a PNG block; else a width byte, a height byte and the
// texels, repeated to fill the picture, and after the two size bytes the
// packer's piece sizes). Source bit 2 replaces the stored selections with a
// pattern of the arguments, bit 3 spoils the mapping (not a number, huge,
// all equal), bit 4 spoils the object (a corner outside the vertex array, a
// position not a number), bit 5 gives the faces mixed texture numbers
// (another slot, none, one past the table), bit 7 fills every other texture
// slot. The operation byte's low five bits pick the tool, the next two its
// form; with the high bit a second tool runs after the first. Pictures are at
// most 256 x 256, objects at most 300 faces. Every object left in the scene
// must keep its corners inside its vertex array and every slot's pixels their
// size; every piece the packer places lies inside the atlas, apart from the
// others.
#include <stdio.h>  // Required for: fprintf()

// Not every helper of the shared header is used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "fuzz/mesh_ops_common.h"
#pragma GCC diagnostic pop
#include "image/imagedata.h"
#include "image/png.h"
#include "modelling/atlas/islands.h"
#include "modelling/atlas/masks.h"
#include "modelling/atlas/texcoo.h"
#include "modelling/atlas/textureatlas.h"
#include "modelling/mapping/automapper.h"
#include "modelling/mapping/butcher.h"
#include "modelling/mapping/charts.h"
#include "modelling/mapping/mp.h"
#include "modelling/mapping/relax.h"
#include "modelling/mapping/seamcharts.h"
#include "modelling/mapping/sphere.h"
#include "modelling/scene/alphatest.h"
#include "modelling/scene/automapping.h"
#include "modelling/scene/packsingle.h"
#include "modelling/scene/seamatlas.h"
#include "modelling/scene/separation.h"
#include "modelling/scene/slotedits.h"
#include "modelling/scene/texturetune.h"
#include "modelling/texture/alphascan.h"
#include "modelling/texture/bump.h"
#include "modelling/texture/darkfill.h"
#include "modelling/texture/noise.h"
#include "modelling/texture/raccord.h"
#include "modelling/texture/resize.h"
#include "modelling/texture/tuning.h"
#include "render/textureslot.h"

namespace texture_tools_fuzz {

constexpr int kSide = 256;      // largest picture side
constexpr int kSecondSlot = 7;  // the other texture of mixed faces
constexpr int kFarSlot = 500;   // a texture number past the table

// A target side: small ones, the picture sizes, and the odd ints.
int Side(uint8_t b) {
  static const int odd[8] = {0, -1, -100, 1, 2, 512, 0x7FFFFFFF, -0x7FFFFFFF - 1};
  return b >= 248 ? odd[b - 248] : 1 + b;
}
// The same held to sizes that can be allocated.
int SmallSide(uint8_t b) { return b >= 248 && b != 253 && b != 254 ? Side(b) : 1 + b % 512; }

// A slot number: the texture's, the other one, or an odd one.
int Slot(uint8_t b) {
  if (b < 128) return kTextureSlot;
  if (b < 192) return kSecondSlot;
  static const int odd[8] = {0, 1, 447, 448, -1, -666, 0x7FFFFFFF, -0x7FFFFFFF - 1};
  return b < 248 ? b % 16 : odd[b - 248];
}

CVector2 V2(float x, float y) {
  CVector2 v;
  v.Init(x, y);
  return v;
}

// Reads the touched bytes so that a buffer shorter than its size is caught.
void Touch(const unsigned char* p, size_t bytes) {
  if (!p || bytes == 0) return;
  volatile unsigned char x = p[0];
  x = p[bytes - 1];
  (void)x;
}

// A malloc copy of exactly bytes bytes, so that any overrun is caught.
unsigned char* Copy(const unsigned char* p, size_t bytes) {
  unsigned char* c = (unsigned char*)malloc(bytes ? bytes : 1);
  if (bytes) memcpy(c, p, bytes);
  return c;
}

// A byte pattern of the arguments for pictures without texels.
uint32_t Hash(size_t i, const Args& g) { return uint32_t(i * 2654435761u + g[3] * 40503u) >> (g[4] % 24); }

// The input's picture: a PNG block read from memory, or raw texels.
bool ReadPicture(const uint8_t* data, size_t size, bool png, const Args& g, IMAGE_DATAS* im) {
  *im = IMAGE_DATAS{};
  if (png) {
    const size_t n = size >= 2 ? size_t(data[0]) | size_t(data[1]) << 8 : 0;
    if (n == 0 || n > size - 2) return false;
    const uint8_t* block = data + 2;
    // Only pictures the tools' limit allows: the IHDR size first.
    if (n >= 24) {
      const uint32_t w = uint32_t(block[16]) << 24 | block[17] << 16 | block[18] << 8 | block[19];
      const uint32_t h = uint32_t(block[20]) << 24 | block[21] << 16 | block[22] << 8 | block[23];
      if (w > kSide || h > kSide) return false;
    }
    char* copy = (char*)Copy(block, n);
    _READ_PNG_FROM_MEM(copy, int(n), im, char(g[0] % 9), 200);
    free(copy);
    if (!im->data || im->grayscale || im->width < 1 || im->height < 1 || im->width > kSide || im->height > kSide) {
      ImageFree(im);
      return false;
    }
    return true;
  }
  const int w = size > 0 ? 1 + data[0] : 1 + g[1] % 16, h = size > 1 ? 1 + data[1] : 1 + g[2] % 16;
  if (!ImageAllocate(im, w, h, 4)) return false;
  const uint8_t* texels = size > 2 ? data + 2 : nullptr;
  const size_t n = size > 2 ? size - 2 : 0;
  const size_t bytes = size_t(w) * h * 4;
  for (size_t i = 0; i < bytes; ++i) im->data[i] = n ? texels[i % n] : uint8_t(Hash(i, g));
  im->alpha = 1;
  return true;
}

// Spoils the mapping: corners and vertices not a number, huge or infinite,
// every vertex at one point, or everything scaled far out.
void SpoilMapping(CObject3D* o, uint8_t how, uint8_t value) {
  static const float odd[8] = {NAN, 1e9f, -1e9f, INFINITY, -INFINITY, 1e30f, -0.0f, 1.0f};
  const int k = 1 + how / 4 % 5;
  const float v = odd[value % 8];
  switch (how % 4) {
    case 0:
      for (int i = 0; i < o->nVertices; i += k) (value & 8 ? o->Vertices[i].Map.y : o->Vertices[i].Map.x) = v;
      break;
    case 1:
      for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map.Init(Number(value), Number(value));
      break;
    case 2:
      for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map = o->Vertices[i].Map * (value & 1 ? 1e9f : 1e-9f);
      break;
    default:
      for (int i = 0; i < o->nFaces; i += k) {
        o->Faces[i].mp0.Init(v, 0.5f);
        o->Faces[i].mp1.Init(Number(value), v);
        o->Faces[i].mp2.Init(0.25f, Number(how));
      }
      break;
  }
}

// Texture numbers of the faces: all the texture's, or a pattern mixing it
// with the other slot, none and one past the table.
void SetTextureNumbers(CObject3D* o, bool mixed, uint8_t how) {
  static const short kinds[6] = {kTextureSlot, kSecondSlot, -1, kFarSlot, 0, 32767};
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = mixed ? kinds[(i + how) % (2 + how % 5)] : kTextureSlot;
}

// The slots: the picture in the texture slot, its heights in the bump slot
// of the same number, the other slot a copy or a different picture, and
// perhaps every other slot present (with or without pixels).
void StageSlots(const IMAGE_DATAS& im, const Args& g, bool fill) {
  TextureSlot& t = Scene.Textures[kTextureSlot];
  t = TextureSlot{};
  t.Pixels = Copy(im.data, size_t(im.width) * im.height * 4);
  t.Width = im.width, t.Height = im.height, t.Present = 1, t.HasAlpha = (unsigned char)(im.alpha != 0);
  t.Opacity = 100;
  if (g[5] & 1) {
    TextureSlot& b = Scene.BumpMaps[kTextureSlot];
    b = TextureSlot{};
    b.Pixels = (unsigned char*)malloc(size_t(im.width) * im.height);
    for (int i = 0; i < im.width * im.height; ++i) b.Pixels[i] = im.data[4 * i];
    b.Width = im.width, b.Height = im.height, b.Present = 1;
  }
  if (g[5] & 2) {
    TextureSlot& s = Scene.Textures[kSecondSlot];
    s = TextureSlot{};
    if (g[5] & 4) {
      s.Pixels = Copy(t.Pixels, size_t(im.width) * im.height * 4);
      s.Width = im.width, s.Height = im.height;
    } else {
      s.Width = 1 + g[6] % 64, s.Height = 1 + g[7] % 64;
      s.Pixels = (unsigned char*)malloc(size_t(s.Width) * s.Height * 4);
      for (int i = 0; i < s.Width * s.Height * 4; ++i) s.Pixels[i] = uint8_t(Hash(i, g));
    }
    s.Present = 1, s.Opacity = 100;
  }
  if (!fill) return;
  for (int i = 0; i < SLOT_COUNT; ++i) {
    TextureSlot& s = Scene.Textures[i];
    if (s.Present) continue;
    s = TextureSlot{};
    s.Present = 1;
    if (g[5] & 8) continue;  // present without pixels
    s.Width = s.Height = 1;
    s.Pixels = (unsigned char*)malloc(4);
    memset(s.Pixels, i & 255, 4);
  }
}

void CheckSlots(const TextureSlot* table, int bytesPerTexel) {
  for (int i = 0; i < SLOT_COUNT; ++i) {
    const TextureSlot& s = table[i];
    if (!s.Present || !s.Pixels) continue;
    if (s.Width < 1 || s.Height < 1) __builtin_trap();
    Touch(s.Pixels, size_t(s.Width) * s.Height * bytesPerTexel);
    Touch(s.Packed, size_t(s.Packed ? s.PackedSize : 0));
  }
}

// The packer on the sizes of the rest: every piece placed must lie inside
// the atlas and overlap no other placed piece.
void Packer(const Args& g, int form, const uint8_t* rest, size_t restSize) {
  static const int odd[8] = {-1, -2, 0, PACKER_MAX_SIDE, PACKER_MAX_SIDE + 1, 0x7FFFFFFF, -0x7FFFFFFF - 1, 1};
  static const int counts[8] = {-1, -100, 0, 1000, PACKER_MAX_PIECES + 1, 0x7FFFFFFF, -0x7FFFFFFF - 1, 1};
  // The sizes follow the raw picture's two size bytes.
  if (restSize >= 2) rest += 2, restSize -= 2;
  const int pairs = int(restSize / 4 < 600 ? restSize / 4 : 600);
  const int announced = g[0] >= 248 ? counts[g[0] - 248] : g[0] < 128 ? pairs : g[0] % 64;
  MyTexturePacker packer;
  if (!packer.setTextureCount(announced)) return;
  auto side = [&](const uint8_t* p) {
    const int v = p[0] | p[1] << 8;
    return v >= 0xFFF8 ? odd[v - 0xFFF8] : v % (g[1] & 1 ? 4096 : 300);
  };
  int added = 0;
  for (int i = 0; i < pairs + 2; ++i) {
    const bool ok =
        i < pairs ? packer.addTexture(side(rest + 4 * i), side(rest + 4 * i + 2)) : packer.addTexture(g[2], g[3]);
    added += ok;
  }
  int width = 0, height = 0;
  packer.packTextures(width, height, g[8] & 1, g[8] & 2, g[9] % 4);
  if (width < 0 || height < 0) __builtin_trap();
  struct Rect {
    long long x, y, w, h;
  };
  Rect* placed = new Rect[added > 0 ? added : 1];
  int n = 0;
  for (int i = -1; i <= added; ++i) {
    int x = 0, y = 0, w = 0, h = 0;
    packer.getTextureLocation(i, x, y, w, h);
    if (i < 0 || i == added || !packer.mTextures[i].mPlaced) continue;
    if (x < 0 || y < 0 || w < 0 || h < 0 || (long long)x + w > width || (long long)y + h > height) {
      fprintf(stderr, "piece %d at %d %d size %d %d atlas %d %d\n", i, x, y, w, h, width, height);
      __builtin_trap();
    }
    if (w > 0 && h > 0) placed[n++] = Rect{x, y, w, h};
  }
  for (int i = 0; i < n && n <= 400; ++i)
    for (int j = i + 1; j < n; ++j) {
      const Rect &a = placed[i], &b = placed[j];
      if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
        fprintf(stderr, "overlap %lld %lld %lld %lld and %lld %lld %lld %lld\n", a.x, a.y, a.w, a.h, b.x, b.y, b.w,
                b.h);
        __builtin_trap();
      }
    }
  delete[] placed;
  // The free rectangles left, one more added, merged as far as they go.
  if (form & 1) packer.newFree(Count(g[4]), Count(g[5]), Count(g[6]), Count(g[7]));
  if (form & 2) {
    for (int k = 0; k < 64 && packer.mergeNodes(); ++k) {
    }
  }
}

// texcoo records of the arguments for the numbers the faces use, then a remap.
void Remap(CObject3D* o, const Args& g, int form) {
  for (int i = 0; i < 512; ++i) {
    const int k = i % 6;
    texcoo[i] = TexCooRecord{Number(g[k]), Number(g[k + 1]), Number(g[k + 2]), Number(g[k + 3]),
                             (unsigned char)(g[10] >> (i % 8) & 1)};
  }
  texcoo[kFarSlot].x = NAN;
  const int slot = Slot(g[11]);
  if (form == 0) PTTS_remap(o, slot);
  else if (form == 1) PTTS_remapNoMod(o, slot);
  else if (form == 2) PTTS_remapMps(o, slot);
  else {
    PTTS_tagtex(o);
    PTTS_remap(o, slot);
    PTTS_remap(o, slot);
  }
  (void)modulone(Number(g[9]));
}

void Pastes(const IMAGE_DATAS& im, const Args& g, int form) {
  const int aw = 1 + g[0] % 200, ah = 1 + g[1] % 200;
  unsigned char* atlas = (unsigned char*)calloc(size_t(aw) * ah, 4);
  const int x = Count(g[2]), y = Count(g[3]), w = g[4] >= 200 ? Count(g[4]) : g[4],
            h = g[5] >= 200 ? Count(g[5]) : g[5];
  unsigned char* src = Copy(im.data, size_t(im.width) * im.height * 4);
  if (form & 1) PTTS_PasteTexture90(src, im.width, im.height, atlas, aw, ah, x, y, w, h);
  else PTTS_PasteTexture(src, im.width, im.height, atlas, aw, ah, x, y, w, h);
  free(src);
  free(atlas);
}

// The pixel kernels on an exact copy of the picture in 1 to 4 channels.
void Kernels(const IMAGE_DATAS& im, const Args& g, int which, int form) {
  const int w = im.width, h = im.height;
  const int channels = 1 + g[0] % 4;
  const size_t bytes = size_t(w) * h * channels;
  unsigned char* p = Copy(im.data, bytes);
  switch (which) {
    case 0: {  // raccord, equality, alpha paste
      int mx = 0, my = 0;
      RaccordMargins(Side(g[1]), Side(g[2]), &mx, &my);
      RaccordPixels(p, w, h, channels);
      if (channels == 4) {
        CmpTex(p, w, h, im.data, w, h);
        const int sw = 1 + g[3] % 32, sh = 1 + g[4] % 32;
        if (sw <= w && sh <= h) {
          unsigned char* src = Copy(im.data, size_t(sw) * sh * 4);
          PasteAlphaPixels(p, w, h, src, sw, sh);
          free(src);
        }
      }
      break;
    }
    case 1: {  // dark-texel completion
      unsigned char* rgba = Copy(im.data, size_t(w) * h * 4);
      int r = 0, gg = 0, b = 0;
      MakeBlur(rgba, w, h, Count(g[1]), Count(g[2]), &r, &gg, &b);
      if (r < 0 || r > 255 || gg < 0 || gg > 255 || b < 0 || b > 255) __builtin_trap();
      if (form & 1) {
        // Everything dark but a few painted texels.
        for (int i = 0; i < w * h; ++i)
          if ((i + g[3]) % (1 + g[4]) != 0) rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = uint8_t(i % 4);
      }
      CompleteShadingPixels(rgba, w, h);
      (void)compose(Count(g[5]), Count(g[6]), Count(g[7]), Count(g[8]));
      free(rgba);
      break;
    }
    case 2: {  // box shrinks and tilings
      const int nw = SmallSide(g[1]), nh = SmallSide(g[2]);
      unsigned char* s = BoxShrinkPixels(p, w, h, channels, nw, nh);
      if (s) Touch(s, size_t(nw) * nh * channels);
      free(s);
      unsigned char* r = RepeatPixels2X(p, w, h, channels, form & 1);
      if (r) Touch(r, bytes * 4);
      free(r);
      IMAGE_DATAS copy{};
      copy.width = w, copy.height = h, copy.alpha = 1;
      copy.grayscale = channels == 1;
      copy.data = Copy(p, bytes);
      const int tw = Side(g[3]), th = Side(g[4]);
      if (form & 2) {
        RescaleImageBytes(tw, th, &copy, channels);
      } else if (channels == 1) {
        RescaleImageGrayscale(tw, th, &copy);
      } else if (channels == 4) {
        RescaleImage(tw, th, &copy);
      }
      if (copy.width < 1 || copy.height < 1) __builtin_trap();
      Touch(copy.data, size_t(copy.width) * copy.height * channels);
      free(copy.data);
      (void)HalfSide(Side(g[5]));
      break;
    }
    case 3: {  // alpha scans of the triangles of mapping points
      CVector2 a = V2(Number(g[1]), Number(g[2])), b = V2(Number(g[3]), Number(g[4])),
               c = V2(Number(g[5]), Number(g[6]));
      if (form & 1) a.Init(float(g[1]) / 255.0f, float(g[2]) / 255.0f), b.Init(float(g[3]) / 64.0f, 0.5f);
      const unsigned char* rgba = channels == 4 ? p : im.data;
      AlphaScanAnyClear(rgba, w, h, a, b, c);
      AlphaScanNoneOpaque(rgba, w, h, a, b, c);
      long long texels = 0, clear = 0;
      AlphaScanCount(rgba, w, h, a, b, c, &texels, &clear);
      if (texels < 0 || clear < 0 || clear > texels) __builtin_trap();
      break;
    }
    case 4: {  // alpha key, pixel writes, remainders, bump heights, tuning
      unsigned char* rgba = Copy(im.data, size_t(w) * h * 4);
      AlphaKeyBlock(rgba, w, h, form & 1 ? Count(g[1]) : w * g[1] / 512, form & 1 ? Count(g[2]) : h * g[2] / 512);
      pset(rgba, w, 0, Count(g[3]) % (w + 1), g[4] % h, g[5], g[6], g[7], g[8]);
      const int m = modulosign(Count(g[9]), Count(g[10]));
      if (Count(g[10]) > 0 && (m < 0 || m >= Count(g[10]))) __builtin_trap();
      unsigned char* heights = LuminanceHeightMap(rgba, w, h, g[11] % 4);
      Touch(heights, size_t(w) * h);
      free(heights);
      CRGBA floor, factor;
      floor.r = Number(g[1]), floor.g = Number(g[2]), floor.b = Number(g[3]), floor.a = 1;
      factor.r = Number(g[4]), factor.g = Number(g[5]), factor.b = Number(g[6]), factor.a = 1;
      FinetunePixels(rgba, w, h, floor, factor);
      free(rgba);
      break;
    }
  }
  free(p);
}

// The relaxer on a copy of the object's mapping.
void Relax(CObject3D* o, const Args& g, int form) {
  MP mp;
  if (!(g[11] & 1 ? mp.init2(o) : mp.init(o))) return;
  const int group = g[0] < 200 ? g[0] % 4 : Count(g[0]);
  switch (form) {
    case 0: mp.act(g[1] % 6, g[2] % 4 - 1, group, Number(g[3]), Number(g[4]), Number(g[5]), Number(g[6])); break;
    case 1:
      mp.linear(Number(g[1]), Number(g[2]), group);
      mp.iterrelax(Number(g[3]), Number(g[4]), group);
      break;
    default: mp.decal(V2(Number(g[1]), Number(g[2])), V2(Number(g[3]), Number(g[4])), Number(g[5]), group); break;
  }
}

// The relaxations of whole mappings, of the selected faces and of parts.
void Relaxations(CObject3D* o, const Args& g, int form) {
  switch (form) {
    case 0: MappingDoradove(o); break;
    case 1: MappingDoradovePartial(o); break;
    case 2: g[0] & 1 ? (void)MappingDoradove2(o) : (void)MappingParts(o); break;
    default: {
      DecalMapping(o, g[0] % 4, Number(g[1]), Number(g[2]), Number(g[3]), Number(g[4]));
      int c = 0, d = 0, e = 0, r = 0;
      PartGrid(Count(g[5]), &c, &d);
      PartCell(Count(g[6]), c, &e, &r);
      break;
    }
  }
}

// The island detection on the picture's size: the faces' mapping triangles
// rasterised one by one or in one fill, the islands of a block grid, and
// island cuts and pastes.
void Islands(CObject3D* o, const IMAGE_DATAS& im, const Args& g, int form) {
  const int w = im.width, h = im.height;
  unsigned char* saved = SepMask;
  const int savedW = SepMaskW, savedH = SepMaskH;
  SepMask = (unsigned char*)calloc(size_t(w) * h, 1);
  SepMaskW = w, SepMaskH = h;
  if (form & 1) SepTriInit();
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    CVector2 a = V2(f.mp0.x * float(w), f.mp0.y * float(h)), b = V2(f.mp1.x * float(w), f.mp1.y * float(h)),
             c = V2(f.mp2.x * float(w), f.mp2.y * float(h));
    if (!(g[0] & 1) && f.v0 >= 0 && f.v0 < o->nVertices && f.v1 >= 0 && f.v1 < o->nVertices && f.v2 >= 0 &&
        f.v2 < o->nVertices) {
      a = V2(o->Vertices[f.v0].Map.x * float(w), o->Vertices[f.v0].Map.y * float(h));
      b = V2(o->Vertices[f.v1].Map.x * float(w), o->Vertices[f.v1].Map.y * float(h));
      c = V2(o->Vertices[f.v2].Map.x * float(w), o->Vertices[f.v2].Map.y * float(h));
    }
    if (form & 1) SepTriDo(a, b, c);
    else SepTri(a, b, c);
  }
  if (form & 1) SepTriEnd();
  if (form & 2) {
    CVector2 a = V2(Number(g[1]), Number(g[2])), b = V2(Number(g[3]), Number(g[4]));
    SepEdge(a, b);
    SepPlain(Count(g[5]), Count(g[6]), Count(g[7]), Count(g[8]));
  }
  const int n = g[9] < 200 ? (w < h ? w : h) / 8 : Count(g[9]);
  Calc(n);
  if (nSeps < 0 || nSeps > SEP_MAX_ISLANDS) __builtin_trap();
  for (int i = 0; i < nSeps; ++i) {
    const SepQuads& q = Seps[i];
    if (q.left < 0 || q.top < 0 || q.left > q.right || q.top > q.bottom) __builtin_trap();
  }
  const int k = g[10] < 200 ? (nSeps > 0 ? g[10] % nSeps : 0) : Count(g[10]);
  unsigned char* pixels = Copy(im.data, size_t(w) * h * 4);
  IMAGE_DATAS cut{};
  const unsigned char background[4] = {g[1], g[2], g[3], g[4]};
  if (g[11] & 2) SepCalcTextures((char*)pixels, w, h, k);
  const bool ok =
      g[11] & 1 ? SepCalcTexturesOnlyMask((char*)pixels, w, h, k, &cut) : SepCutIsland(pixels, w, k, background, &cut);
  if (ok && cut.data) {
    Touch(cut.data, size_t(cut.width) * cut.height * 4);
    const int aw = 1 + g[5] % 200, ah = 1 + g[6] % 200;
    char* atlas = (char*)calloc(size_t(aw) * ah, 4);
    const int x = Count(g[7]), y = Count(g[8]), pw = cut.width, ph = cut.height;
    switch (g[9] % 4) {
      case 0: PTTS_PasteTextureim(0, atlas, x, y, pw, ph, aw, ah, &cut); break;
      case 1: PTTS_PasteTexture90im(0, atlas, x, y, ph, pw, aw, ah, &cut); break;
      case 2: PTTS_PasteBumpim(0, atlas, x, y, pw, ph, aw, ah, &cut); break;
      default: PTTS_PasteBump90im(0, atlas, x, y, ph, pw, aw, ah, &cut); break;
    }
    free(atlas);
  }
  ImageFree(&cut);
  free(pixels);
  free(SepMask);
  SepMask = saved, SepMaskW = savedW, SepMaskH = savedH;
}

// The separation commands and the selected-face masks.
void Separation(CObject3D* o, const IMAGE_DATAS& im, const Args& g, int form) {
  switch (form) {
    case 0: SeparateTexturesObject(o, g[0] & 1); break;
    case 1: g[0] & 1 ? SeparateTexturesObjectMultiBlocs(o) : SeparateTexturesObjectMulti(o); break;
    case 2: SeparateTexturesObjectParts(o); break;
    default: {
      const int slot = Slot(g[0]);
      char* m = g[1] & 1 ? MaskSelectedFacesTexture(slot, o) : MaskSelectedFacesBump(slot, o);
      free(m);
      m = FilterMask(slot, o, g[1] & 2, g[1] & 4);
      free(m);
      const int w = SmallSide(g[2]), h = SmallSide(g[3]);
      m = MaskSelectedFaces(o, Slot(g[4]), w, h);
      if (m) Touch((unsigned char*)m, size_t(w) * h);
      free(m);
      m = MaskWholeTexture(w, h);
      if (m) Touch((unsigned char*)m, size_t(w) * h);
      free(m);
      (void)im;
      break;
    }
  }
}

// The mapping butcher's kernels and charts, and its slot forms.
void Butcher(CObject3D* o, const Args& g, int form) {
  switch (form) {
    case 0:
    case 1: {
      int w = 0, h = 0;
      unsigned char* chart = MappingButcherChart(o, form, &w, &h);
      if (chart) {
        if (w < 1 || h < 1) __builtin_trap();
        Touch(chart, size_t(w) * h * 4);
      }
      free(chart);
      break;
    }
    case 2: g[0] & 1 ? MappingButcher6F(o) : MappingButcher(o); break;
    default: {
      const CVector n{Number(g[0]), Number(g[1]), Number(g[2])};
      ButcherClass(n, Number(g[3]), Number(g[4]), Number(g[5]));
      const int w = 1 + g[6] % 64, h = 1 + g[7] % 64;
      char* image = (char*)calloc(size_t(w) * h, 4);
      CVector2 a = V2(Number(g[8]), Number(g[9])), b = V2(Number(g[10]), Number(g[11]));
      butcherline(image, w, h, a, b);
      // The fill takes a rectangle inside the image (it has no height to clip by).
      const int left = g[3] % w, top = g[4] % h;
      butcherreset(image, left, top, g[5] % (w - left + 1), g[6] % (h - top + 1), Count(g[7]) % 5, w, h);
      free(image);
      break;
    }
  }
}

// The automatic box-like mappers on the object and the scene.
void AutoMappers(CObject3D* o, const Args& g, int form) {
  const float scale = g[0] < 200 ? 0.5f : Number(g[0]);
  switch (form) {
    case 0:
      AutomaticMapping(o, scale, g[1] & 1 ? AUTOMAP_SELECTED : g[1] & 2 ? AUTOMAP_BOTH_SIDES : Count(g[2]));
      break;
    case 1: WorldMapper(scale); break;
    case 2:
      g[1] & 1 ? WorldMapperSingleA(Count(g[2]) & 1, scale) : WorldMapperSingle(g[2] < 200 ? 0 : Count(g[2]), scale);
      break;
    default: {
      ObjectMapper(scale);
      CMatrix view;
      CVector d;
      AutoMapDirection(g[3] < 200 ? g[3] * 10 : Count(g[3]), &view, &d);
      break;
    }
  }
}

// The scene's relaxation of the current object.
void CurrentRelaxation(const Args& g) { MappingDoradoveCurrent(g[0] & 1, g[0] & 2); }

// The slot edits of the scene.
void SlotEdits(const Args& g, int which, int form) {
  const int slot = Slot(g[0]), other = Slot(g[1]);
  switch (which) {
    case 0:
      CopyTexture(slot);
      if (form & 1) PasteTextureAlpha(other);
      else PasteTexture(other);
      RaccordTexture(Slot(g[2]));
      break;
    case 1:
      if (form == 0) ReorderingTextures();
      else if (form == 1) DeleteDuplicates(slot);
      else {
        CmpTex(slot, other);
        OP_TEXTURES = form == 2 ? TEXTURES_REORDER_PENDING : slot;
        ApplyPendingTextureOperation();
      }
      CompleteShadingTexture(Slot(g[2]));
      break;
    case 2:
      switch (form) {
        case 0: ChangeResolutionTexture(Side(g[2]), Side(g[3])); break;
        case 1: ChangeResolutionTextureSelected(Side(g[2]), Side(g[3])); break;
        case 2: HalfResolutionTexture(Side(g[2]), Side(g[3])); break;
        default:
          ChangeResolutionSingleTexture(slot, Side(g[2]), Side(g[3]));
          ChangeResolutionSingleBump(other, Side(g[4]), Side(g[5]));
          break;
      }
      break;
    default:
      if (form & 1) Repeat2XSingleTextureFlip(slot);
      else Repeat2XSingleTexture(slot);
      break;
  }
}

// The alpha tests of the slots and the face marks that follow from them.
void AlphaTests(CObject3D* o, const Args& g, int form) {
  CVector2 a = V2(Number(g[1]), Number(g[2])), b = V2(Number(g[3]), Number(g[4])), c = V2(Number(g[5]), Number(g[6]));
  const int slot = Slot(g[0]);
  switch (form) {
    case 0:
      AlphaTest(slot, a, b, c);
      AlphaFullTest(slot, a, b, c);
      AlphaTest(slot, a, b, c, Number(g[7]));
      break;
    case 1: TagFacesAlpha(o, g[7] < 128 ? AlphaTagThreshold(g[7] & 1, g[7] & 2) : Number(g[8])); break;
    case 2: TagFacesFullAlpha(o); break;
    default: UntagFacesWithoutAlpha(o); break;
  }
}

// The scene's texture tools over the one-object scene.
void SceneTextures(const Args& g, int form) {
  switch (form) {
    case 0: AutomaticGenerateBumpMaps(); break;
    case 1: g[1] & 1 ? AutomaticGenerateBumpMapsLow() : AutomaticGenerateBumpMapsVeryLow(); break;
    case 2: BlocTexturesRemapAlpha(Slot(g[0]), Count(g[2]), Count(g[3])); break;
    default: {
      CRGBA floor, factor;
      floor.r = Number(g[1]), floor.g = Number(g[2]), floor.b = Number(g[3]), floor.a = 1;
      factor.r = Number(g[4]), factor.g = Number(g[5]), factor.b = Number(g[6]), factor.a = 1;
      FinetuneTex(Slot(g[0]), floor, factor);
      break;
    }
  }
}

// The spherical and box mappings and their helpers.
void Spherical(CObject3D* o, const Args& g, int form) {
  const int axis = g[0] < 192 ? g[0] % 3 : Count(g[0]);
  switch (form) {
    case 0:
    case 3: MapAplatir(o, axis, form == 3 ? 1 + g[1] % 2 : 0); break;
    case 1:
      MappingBdCyl(o, axis);
      for (int k = 0; k < 4 && DoubleVerticesTagDegen(o); ++k) {
      }
      MappingBd(o, g[1] < 192 ? g[1] % 3 : Count(g[1]));
      break;
    default:
      MappingCooOfs(o, Number(g[1]), Number(g[2]), Number(g[3]), Number(g[4]));
      for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = (i + g[5]) % 4;
      DoubleVerticesTag(o);
      (void)MapSpherie(Number(g[6]), Number(g[7]), Number(g[8]));
      (void)lenFace(o, Index(g[9], g[10], o->nFaces));
      break;
  }
}

// The chart projections of one chart of a tag pattern.
void ChartProjections(CObject3D* o, const Args& g, int form) {
  const int k = 1 + g[0] % 6;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = g[1] & 1 ? 1 + i % k : 1 + i * k / (o->nFaces + 1);
  const int chart = g[2] < 200 ? 1 + g[2] % k : Count(g[2]);
  float sU = 0, sV = 0;
  switch (form) {
    case 0: {
      IsPlanarTag(o, chart);
      CMatrix m;
      m.Id();
      if (g[3] & 1) m.RotationDegre(Angle(g[4]), Angle(g[5]), Angle(g[6]));
      CylindricalMapping(o, chart, m);
      break;
    }
    case 1:
      OrientedMappingTag(o, chart, g[3] & 1, &sU, &sV);
      OrientedMappingTagUp(o, chart, g[3] & 2);
      break;
    case 2: {
      CVector2 uv = V2(Number(g[3]), Number(g[4]));
      rotateMap(uv, Count(g[5]) == 0x7FFFFFFF ? 1 << 20 : Count(g[5]));  // the largest count turns 2^31 times
      CVector n{Number(g[6]), Number(g[7]), Number(g[8])};
      (void)Upie(n);
      break;
    }
    default: {
      if (!AllFaceCornersValid(*o)) break;
      int* faces = new int[o->nFaces > 0 ? o->nFaces : 1];
      int n = 0;
      for (int i = 0; i < o->nFaces; ++i)
        if (o->Faces[i].tag == chart) faces[n++] = i;
      IsPlanarFaces(o, faces, n);
      OrientedMappingFaces(o, faces, n, g[3] & 1, &sU, &sV);
      OrientedMappingUpFaces(o, faces, n, g[3] & 2);
      delete[] faces;
      break;
    }
  }
}

// Seam and group charting and their atlases.
void SeamChartTools(CObject3D* o, const Args& g, int form) {
  SeamCharts charts;
  const float thr = g[0] < 200 ? (float(g[0]) - 100.0f) / 100.0f : Number(g[0]);
  int w = 0, h = 0;
  unsigned char* atlas = nullptr;
  switch (form) {
    case 0:
      if (SeamCharting(o, thr, g[1] & 1, &charts) >= 0) atlas = SeamChartAtlas(o, charts, &w, &h);
      break;
    case 1:
      if (SeamCharting(o, thr, g[1] & 1, &charts) >= 0) SeamChartsUpright(o, charts);
      break;
    case 2:
      if (GroupCharting(o, &charts) >= 0) atlas = GroupChartAtlas(o, charts, &w, &h);
      break;
    default:
      RewarpMapping(o, Count(g[1]), Side(g[2]), Side(g[3]));
      for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
      TagCloseToCloseFacesXX(o, Index(g[4], g[5], o->nFaces), Index(g[6], g[7], o->nFaces), 1 + g[8], thr);
      break;
  }
  if (atlas) {
    if (w < 1 || h < 1) __builtin_trap();
    Touch(atlas, size_t(w) * h * 4);
  }
  free(atlas);
}

// The seam and group atlases stored in the scene's slots.
void SeamAtlas(CObject3D* o, const Args& g, int form) {
  const float thr = g[0] < 200 ? (float(g[0]) - 100.0f) / 100.0f : Number(g[0]);
  switch (form) {
    case 0: MappingCoordsSeams(o, thr, g[1] & 1); break;
    case 1: MappingCoordsSeamsBase(o, thr, g[1] & 1); break;
    case 2: UnwarpGroupTexture(o); break;
    default: RewarpGroupTexture(o, Count(g[1])); break;
  }
}

void Tool(int op, CObject3D*& o, const IMAGE_DATAS& im, const Args& g, const uint8_t* rest, size_t restSize) {
  const int form = op >> 5 & 3;
  switch (op & 31) {
    case 0: Packer(g, form, rest, restSize); break;
    case 1: Remap(o, g, form); break;
    case 2: Pastes(im, g, form); break;
    case 3: PackTexturesToSingle(); break;
    case 4: Kernels(im, g, 0, form); break;
    case 5: Kernels(im, g, 1, form); break;
    case 6: Kernels(im, g, 2, form); break;
    case 7: Kernels(im, g, 3, form); break;
    case 8: Kernels(im, g, 4, form); break;
    case 9: SlotEdits(g, 0, form); break;
    case 10: SlotEdits(g, 1, form); break;
    case 11: SlotEdits(g, 2, form); break;
    case 12: SlotEdits(g, 3, form); break;
    case 13: Relax(o, g, form); break;
    case 14: AlphaTests(o, g, form); break;
    case 15: SceneTextures(g, form); break;
    case 16: Spherical(o, g, form); break;
    case 17: ChartProjections(o, g, form); break;
    case 18: SeamChartTools(o, g, form); break;
    case 19: SeamAtlas(o, g, form); break;
    case 20: Relaxations(o, g, form); break;
    case 21: Islands(o, im, g, form); break;
    case 22: Separation(o, im, g, form); break;
    case 23: Butcher(o, g, form); break;
    case 24: AutoMappers(o, g, form); break;
    case 25: CurrentRelaxation(g); break;
    default: break;
  }
}

void ClearSlots() {
  WaitTextureCompression(-1);
  Scene.FreeTextureSlots();
  for (int i = 0; i < SLOT_COUNT; ++i) {
    Scene.Textures[i] = TextureSlot{};
    Scene.BumpMaps[i] = TextureSlot{};
  }
}

}  // namespace texture_tools_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace texture_tools_fuzz;
  static const bool bound = [] {
    SceneSlotsBind(&Scene);
    SetCompressTexture(0);
    return true;
  }();
  (void)bound;
  if (size > 1u << 20) return 0;
  const uint8_t op = size > 0 ? data[0] : 0;
  Args g{};
  for (int i = 0; i < kArgs && size_t(1 + i) < size; ++i) g.b[i] = data[1 + i];
  const uint8_t source = size > 1 + kArgs ? data[1 + kArgs] : 0;
  size_t at = 2 + kArgs;
  CObject3D* o = new CObject3D;
  if (source & 1) {
    const size_t n = size >= at + 2 ? size_t(data[at]) | size_t(data[at + 1]) << 8 : 0;
    if (size < at + 2 || n > size - at - 2 || !ReadBlock(data + at + 2, n, (source & 2) == 0, o)) {
      DeleteObject(o);
      return 0;
    }
    at += 2 + n;
  } else {
    Primitive(size > at ? data[at] : 0, o);
    at += 1;
  }
  const uint8_t* rest = size > at ? data + at : nullptr;
  const size_t restSize = size > at ? size - at : 0;
  IMAGE_DATAS im{};
  if (!ReadPicture(rest, restSize, source & 64, g, &im)) {
    DeleteObject(o);
    return 0;
  }
  SetTextureNumbers(o, source & 32, g[10]);
  if (source & 4) Select(o, g[11]);
  if (source & 8) SpoilMapping(o, g[9], g[8]);
  if (source & 16) Spoil(o, g[7], g[6]);
  gInputsWhole = AllFaceCornersValid(*o);
  StageSlots(im, g, source & 128);
  // The one-object scene: the object in the world table and a copy in the
  // added table, the switches from the arguments.
  Scene.World[0] = o;
  Scene.Added[0] = o->Duplicate2();
  Scene.Added[0]->Impostor = -1;
  Scene.nbWorld = Scene.nbAdded = 1;
  TOGGLE_ADDED = g[7] >> 1 & 1;
  TOGGLE_SELECTION = g[7] >> 2 & 1;
  WorldObjectSelected[0] = g[7] >> 3 & 1;
  Scene.Focus = g[7] & 64 ? Count(g[6]) : 0;
  Tool(op, Scene.World[0], im, g, rest, restSize);
  if (op & 128) Tool(g[11], Scene.World[0], im, g, rest, restSize);
  for (int i = 0; i < Scene.nbWorld; ++i) CheckKept(Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded; ++i) CheckKept(Scene.Added[i]);
  CheckSlots(Scene.Textures, 4);
  CheckSlots(Scene.BumpMaps, 1);
  ImageFree(&im);
  ClearTables();
  ClearSlots();
  OP_TEXTURES = TEXTURES_NOTHING_PENDING;
  return 0;
}
