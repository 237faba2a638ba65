// Fuzzes the CPU rasteriser. The input holds a 20-byte head (surface width and
// height up to 512, texture width and height up to 64, texel seed and texture
// choice, coordinate buffer and target choice, depth-test mode, near and far depths) and then up to
// 64 records of 65 bytes: a kind byte and sixteen 32-bit words read as floats or
// ints. Kinds cover the five triangles, both span forms, lines, text, depth-test
// changes and clears. The surface and the coordinate buffer sit inside guarded
// blocks whose guards are checked after drawing.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "render/software/softraster.h"

namespace {

struct SoftRasterFuzzHead {
  uint16_t width, height;
  uint8_t tw, th, texture, coo;
  int32_t ztest;
  float znear, zfar;
};
static_assert(sizeof(SoftRasterFuzzHead) == 20, "head layout");

constexpr int kSoftRasterFuzzRecord = 65;
constexpr int kSoftRasterFuzzPrimitives = 64;
constexpr size_t kSoftRasterFuzzGuard = 256;  // bytes on each side
constexpr unsigned char kSoftRasterFuzzFill = 0xA5;

struct SoftRasterFuzzRecord {
  uint8_t kind;
  uint32_t w[16];
  float F(int i) const {
    float f;
    memcpy(&f, &w[i], 4);
    return f;
  }
  int I(int i) const { return (int)w[i]; }
};

// A block with a guard on each side of `bytes` bytes of payload.
struct SoftRasterFuzzGuarded {
  std::vector<unsigned char> block;
  explicit SoftRasterFuzzGuarded(size_t bytes) : block(bytes + 2 * kSoftRasterFuzzGuard, kSoftRasterFuzzFill) {}
  unsigned char* Payload() { return block.data() + kSoftRasterFuzzGuard; }
  bool Intact() const {
    const size_t n = block.size();
    for (size_t i = 0; i < kSoftRasterFuzzGuard; i++)
      if (block[i] != kSoftRasterFuzzFill || block[n - 1 - i] != kSoftRasterFuzzFill) return false;
    return true;
  }
};

void SoftRasterFuzzDraw(CSoftwareRenderer& r, const SoftRasterFuzzRecord& c, const unsigned char* rgba,
                        const unsigned char* mask) {
  CVector a{}, b{}, d{};
  CVector2 ta{}, tb{}, td{};
  a.Init(c.F(0), c.F(1), c.F(2)), ta.Init(c.F(3), c.F(4));
  b.Init(c.F(5), c.F(6), c.F(7)), tb.Init(c.F(8), c.F(9));
  d.Init(c.F(10), c.F(11), c.F(12)), td.Init(c.F(13), c.F(14));
  const int colour = c.I(15);
  const unsigned char* texture = r.Texture ? rgba : nullptr;
  switch (c.kind % 11) {
    case 0: {
      CVector2 a2{}, b2{}, d2{};
      a2.Init(a.x, a.y), b2.Init(b.x, b.y), d2.Init(d.x, d.y);
      r.Flat(a2, b2, d2, colour, a.z);
      break;
    }
    case 1:
      r.PrimitiveFlatZ(a, b, d, colour);
      break;
    case 2:
      r.Texture = texture ? mask : nullptr;
      r.PrimitiveFlatMapping(a, b, d, ta, tb, td, colour);
      r.Texture = texture;
      break;
    case 3:
      r.PrimitiveFlatMappingRGB(a, b, d, ta, tb, td, colour);
      break;
    case 4:
      r.PrimitiveFlatMappingRGBBlend(a, b, d, ta, tb, td, colour);
      break;
    case 5: {
      // Any flags; the mask texture goes with the alpha-mask flag.
      const int flags = c.I(14) & 0x71;
      if (flags & SR_ALPHAMASK) r.Texture = texture ? mask : nullptr;
      CVector2 uv0{}, uv1{};
      uv0.Init(c.F(8), c.F(9)), uv1.Init(c.F(10), c.F(11));
      r.Fill(c.I(0), c.I(1), c.I(2), colour, c.I(3), c.F(4), c.F(5), c.F(6), c.F(7), uv0, uv1, ta, tb, td, td,
             flags);
      r.Texture = texture;
      break;
    }
    case 6:
      r.Fill(c.I(0), c.I(1), c.I(2), colour, c.F(3));
      break;
    case 7:
      r.Line(c.I(0), c.I(1), c.I(2), c.I(3), c.I(4), c.I(5), c.I(6));
      break;
    case 8: {
      char text[49];
      memcpy(text, &c.w[3], 48);
      text[48] = 0;
      r.Print(c.I(0), c.I(1), text, c.I(2) & 0xFF, c.I(2) >> 8 & 0xFF, c.I(2) >> 16 & 0xFF);
      break;
    }
    case 9:
      r.SetParams(c.I(0) % 3, c.I(1));
      break;
    default:
      r.Clear(colour, c.F(0));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SoftRasterFuzzHead h;
  if (size < sizeof h) return 0;
  memcpy(&h, data, sizeof h);
  data += sizeof h;
  size -= sizeof h;

  const int width = h.width % 513, height = h.height % 513;
  const int tw = h.tw % 65, th = h.th % 65;
  CSoftwareRenderer r;
  r.SetScreen(width, height);
  r.ZNear = h.znear;
  r.ZFar = h.zfar;
  const size_t pixels = (size_t)width * height;
  SoftRasterFuzzGuarded surface(pixels * sizeof(SoftPixel));
  r.Surfaces[0] = (SoftPixel*)surface.Payload();
  r.SetRenderTarget(h.coo & 2 ? 1 : 0);  // slot 1 is free: no target
  r.Clear(0, r.ZFar);
  r.SetParams(1, h.ztest);

  // The coordinate buffer, when chosen, is the renderer's for the run only.
  SoftRasterFuzzGuarded coo((h.coo & 1) ? pixels * sizeof(CVector2) : 0);
  if (h.coo & 1) {
    r.Coo = (CVector2*)coo.Payload();
    r.Clear(0, r.ZFar);
  }

  // Textures of exactly their size, so that a read beyond them is caught; texels from the seed.
  std::vector<unsigned char> rgba((size_t)tw * th * 4), mask((size_t)tw * th);
  uint32_t seed = h.texture * 2654435761u + 1;
  for (unsigned char& t : rgba) t = (unsigned char)((seed = seed * 1664525u + 1013904223u) >> 24);
  for (unsigned char& t : mask) t = (unsigned char)((seed = seed * 1664525u + 1013904223u) >> 24);
  std::unique_ptr<unsigned char[]> nothing(new unsigned char[0]);  // a zero-sized texture
  const unsigned char* rgbaTexels = rgba.empty() ? nothing.get() : rgba.data();
  const unsigned char* maskTexels = mask.empty() ? nothing.get() : mask.data();
  r.Texture = (h.texture & 1) ? nullptr : rgbaTexels;
  r.TextureWidth = tw;
  r.TextureHeight = th;

  for (int i = 0; i < kSoftRasterFuzzPrimitives && size >= (size_t)kSoftRasterFuzzRecord; i++) {
    SoftRasterFuzzRecord c;
    c.kind = data[0];
    memcpy(c.w, data + 1, sizeof c.w);
    data += kSoftRasterFuzzRecord;
    size -= kSoftRasterFuzzRecord;
    SoftRasterFuzzDraw(r, c, rgbaTexels, maskTexels);
  }
  for (int y = -2; y <= height + 1; y += 7)
    for (int x = -2; x <= width + 1; x += 5) (void)r.GetZaround(x, y), (void)r.GetCoo(x, y);

  r.Surfaces[0] = nullptr;  // the guarded blocks are ours
  r.Coo = nullptr;
  r.Free();
  if (!surface.Intact() || !coo.Intact()) abort();
  return 0;
}
