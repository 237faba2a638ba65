// Span filling: one horizontal run of pixels with depth-weighted interpolation, the
// depth test, texture sampling and the five ways a pixel is written.
#include <math.h>  // Required for: fabsf(), fmodf(), isfinite()

#include "render/software/softraster.h"

namespace {

const float kInv255 = 1.0f / 255.0f;

int Wrap(int i, int size) {
  int r = i % size;
  return r < 0 ? r + size : r;
}

// Integer part and fraction of a texel position; beyond 2^24 a float is whole already,
// and a position that is not finite samples texel 0.
void Split(float f, int size, int& i, float& frac) {
  if (fabsf(f) < 16777216.0f) {
    i = (int)f;
    frac = f - (float)i;
  } else {
    i = isfinite(f) ? (int)fmodf(f, (float)size) : 0;
    frac = 0.0f;
  }
}

// Channel values out of 0..255 (negative fractions of a wrapped coordinate) would
// spill into their neighbours in the packed colour.
int Byte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

uint32_t Pack(int a, int r, int g, int b) {
  return ((uint32_t)Byte(a) << 24) | ((uint32_t)Byte(r) << 16) | ((uint32_t)Byte(g) << 8) | (uint32_t)Byte(b);
}

}  // namespace

void CSoftwareRenderer::Fill(int row, int x0, int x1, int colour0, int, float z0, float z1, float w0, float w1,
                             CVector2& uv0, CVector2& uv1, CVector2&, CVector2&, CVector2&, CVector2&,
                             int flags) {
  if (!Target || row < 0 || row >= Height || x0 >= Width || x1 <= 0) return;
  int first = x0 > 0 ? x0 : 0;
  int end = x1 < Width ? x1 : Width;
  if (end <= first) return;

  // A texture counts only for mapped spans and with a usable size.
  const unsigned char* tex =
      ((flags & SR_MAPPING) && TextureWidth > 0 && TextureHeight > 0) ? Texture : nullptr;
  const int tw = TextureWidth, th = TextureHeight;
  const bool mapping = (flags & SR_MAPPING) != 0;
  const bool depth = (flags & SR_DEPTH) != 0;

  float n = (float)((long long)x1 - x0);
  float skip = (float)((long long)first - x0);
  float dw = (w1 - w0) / n;
  float zw0 = z0 * w0, dzw = (z1 * w1 - zw0) / n;
  float uw0 = uv0.x * w0, duw = (uv1.x * w1 - uw0) / n;
  float vw0 = uv0.y * w0, dvw = (uv1.y * w1 - vw0) / n;
  float w = w0 + skip * dw;
  float zw = zw0 + skip * dzw;
  float uw = uw0 + skip * duw;
  float vw = vw0 + skip * dvw;

  SoftPixel* p = Target + (size_t)row * Width + first;
  CVector2* coo = Coo ? Coo + (size_t)row * Width + first : nullptr;
  for (int x = first; x < end; x++, p++, w += dw, zw += dzw, uw += duw, vw += dvw) {
    float rw = 1.0f / w;
    float z = depth ? zw * rw : z0;
    float u = 0.0f, v = 0.0f;
    if (mapping) {
      u = uw * rw;
      v = vw * rw;
    }
    if (!(z > 0.0f)) continue;
    bool pass = ZTest == 0 ? z < p->Z : ZTest == 1 ? z > p->Z : ZTest == 2;
    if (!pass) continue;

    // Texture sample.
    float a = 1.0f;
    int sr = 0, sg = 0, sb = 0, sa = 0;
    if (tex) {
      if (flags & SR_ALPHAMASK) {
        int iu, iv;
        float f;
        Split((float)tw * u, tw, iu, f);
        Split((float)th * v, th, iv, f);
        a = (float)tex[(size_t)Wrap(iv, th) * tw + Wrap(iu, tw)] * kInv255;
      } else {
        int iu, iv;
        float fx, fy;
        Split((float)tw * u, tw, iu, fx);
        Split((float)th * v, th, iv, fy);
        int c0 = Wrap(iu, tw), c1 = (c0 + 1) % tw;
        int r0 = Wrap(iv, th), r1 = (r0 + 1) % th;
        const unsigned char* t00 = tex + ((size_t)r0 * tw + c0) * 4;
        const unsigned char* t10 = tex + ((size_t)r0 * tw + c1) * 4;
        const unsigned char* t01 = tex + ((size_t)r1 * tw + c0) * 4;
        const unsigned char* t11 = tex + ((size_t)r1 * tw + c1) * 4;
        int s[4];
        for (int k = 0; k < 4; k++) {
          int top = (int)((float)t00[k] + (float)(t10[k] - t00[k]) * fx);
          int bottom = (int)((float)t01[k] + (float)(t11[k] - t01[k]) * fx);
          s[k] = (int)((float)top + (float)(bottom - top) * fy);
        }
        sr = s[0], sg = s[1], sb = s[2], sa = s[3];
      }
    }

    uint32_t c = p->Color;
    int dr = (c >> 16) & 0xFF, dg = (c >> 8) & 0xFF, db = c & 0xFF;
    if (coo && tex) {
      coo[x - first].Init(u, v);
    } else if (flags & SR_ALPHAMASK) {
      if (a <= SMALLF2) continue;
      float ia = 1.0f - a;
      p->Color = Pack(0, (int)(255.0f * (ia * ((float)dr * kInv255) + a)),
                      (int)(255.0f * (ia * ((float)dg * kInv255) + a)),
                      (int)(255.0f * (ia * ((float)db * kInv255) + a)));
    } else if (!tex) {
      p->Color = (uint32_t)colour0;
    } else if (flags & SR_AVERAGE) {
      if (c > 0xFFFFFFu) {
        p->Color = Pack(sa, (int)(255.0f * ((float)sr * kInv255 + (float)dr * kInv255) * 0.5f),
                        (int)(255.0f * ((float)sg * kInv255 + (float)dg * kInv255) * 0.5f),
                        (int)(255.0f * ((float)sb * kInv255 + (float)db * kInv255) * 0.5f));
      } else {
        p->Color = Pack(sa, sr, sg, sb);
      }
    } else {
      float fa = (float)sa * kInv255, ia = 1.0f - fa;
      p->Color = Pack(255, (int)(255.0f * (fa * ((float)sr * kInv255) + ia * ((float)dr * kInv255))),
                      (int)(255.0f * (fa * ((float)sg * kInv255) + ia * ((float)dg * kInv255))),
                      (int)(255.0f * (fa * ((float)sb * kInv255) + ia * ((float)db * kInv255))));
    }
    p->Z = z;
  }
}

void CSoftwareRenderer::Fill(int row, int x0, int x1, int colour, float z) {
  CVector2 o;
  o.Init(0.0f, 0.0f);
  Fill(row, x0, x1, colour, colour, z, z, 1.0f, 1.0f, o, o, o, o, o, o, 0);
}
