// The product table, the frame resize and the quadrilateral mapper.
#include "scriptapi/media/frames.h"

#include <math.h>    // Required for: isnan()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>

#include <memory>  // Required for: std::unique_ptr
#include <new>     // Required for: std::nothrow

#include "foundation/runtime.h"  // Required for: ActualTextureScene
#include "image/imagedata.h"
#include "render/api.h"  // Required for: Render
#include "scene/qel.h"
#include "script/refuse.h"

int precalcMuls[256][256];

namespace {

// Filled once at start-up: loads never write it while decoders read it.
struct FillMuls {
  FillMuls() {
    for (int f = 0; f < 256; ++f)
      for (int d = 0; d < 256; ++d) precalcMuls[f][d] = (f * d) >> 8;
  }
} fillMuls;

inline int Fraction255(float p, int i) { return (int)((p - (float)i) * 255.0f); }

}  // namespace

void ResizeFrame(const unsigned char* src, int W, int H, unsigned char* dst, int w, int h) {
  if (!src || !dst || W < 1 || H < 1 || w < 1 || h < 1) return;
  const float sy = (float)(H - 1) / (float)h;
  const float sx = (float)(W - 1) / (float)w;
  float py = 0;
  for (int y = 0; y < h; ++y, py += sy) {
    int yi = (int)py;
    const int fy = Fraction255(py, yi);
    // The sums stay below the last row and column; held there for one-pixel sides.
    if (yi > H - 1) yi = H - 1;
    const int yn = yi + 1 < H ? yi + 1 : H - 1;
    float px = 0;
    unsigned char* out = dst + (size_t)y * (size_t)w * 4;
    for (int x = 0; x < w; ++x, px += sx) {
      int xi = (int)px;
      const int fx = Fraction255(px, xi);
      if (xi > W - 1) xi = W - 1;
      const int xn = xi + 1 < W ? xi + 1 : W - 1;
      const unsigned char* p00 = src + ((size_t)yi * (size_t)W + (size_t)xi) * 4;
      const unsigned char* p01 = src + ((size_t)yn * (size_t)W + (size_t)xi) * 4;
      const unsigned char* p10 = src + ((size_t)yi * (size_t)W + (size_t)xn) * 4;
      const unsigned char* p11 = src + ((size_t)yn * (size_t)W + (size_t)xn) * 4;
      for (int c = 0; c < 4; ++c) {
        const int a = MulLerp(p00[c], p01[c], fy);
        const int b = MulLerp(p10[c], p11[c], fy);
        out[x * 4 + c] = (unsigned char)MulLerp(a, b, fx);
      }
    }
  }
}

int FrameCoordinate(float v) {
  if (isnan(v)) return 0;
  const float most = 1073741824.0f;
  if (v >= most) return 1 << 30;
  if (v <= -most) return -(1 << 30);
  return (int)v;
}

void MappingFrameLine(MapFrameRow* table, int rows, int xa, int ya, float ua, float va, int xb, int yb, float ub,
                      float vb) {
  if (ya == yb) return;
  if (yb < ya) {
    const int xt = xa, yt = ya;
    const float ut = ua, vt = va;
    xa = xb, ya = yb, ua = ub, va = vb;
    xb = xt, yb = yt, ub = ut, vb = vt;
  }
  const long long dy = (long long)yb - ya;
  const long long dx = (long long)xb - xa;
  const float du = ub - ua, dv = vb - va, fdy = (float)dy;
  // Only the rows 0 to rows - 1 of k = 0 to dy - 1 are visited.
  long long k = ya < 0 ? -(long long)ya : 0;
  long long end = (long long)rows - ya;
  if (end > dy) end = dy;
  for (; k < end; ++k) {
    MapFrameRow& r = table[ya + k];
    const long long x = xa + (k * dx) / dy;
    const float fk = (float)k;
    const float u = ua + fk * du / fdy;
    const float v = va + fk * dv / fdy;
    if (x < r.minimum) r.minimum = x, r.umin = u, r.vmin = v;
    if (x > r.maximum) r.maximum = x, r.umax = u, r.vmax = v;
  }
}

void MappingFrame(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, unsigned char* dst, int dw,
                  int dh, const IMAGE_DATAS* image, bool alphaFromLuminance) {
  if (!dst || dw < 1 || dh < 1 || !image || !image->data || image->width < 1 || image->height < 1) return;
  const int rows = dh < MAP_FRAME_ROWS ? dh : MAP_FRAME_ROWS;
  // The table of the call's own rows: callers on several threads never share one.
  std::unique_ptr<MapFrameRow[]> table(new (std::nothrow) MapFrameRow[rows]);
  if (!table) return;
  for (int r = 0; r < rows; ++r) table[r] = {dw, 0, 0, 0, 0, 0};
  MappingFrameLine(table.get(), rows, x1, y1, 0, 0, x2, y2, 1, 0);
  MappingFrameLine(table.get(), rows, x2, y2, 1, 0, x3, y3, 1, 1);
  MappingFrameLine(table.get(), rows, x3, y3, 1, 1, x4, y4, 0, 1);
  MappingFrameLine(table.get(), rows, x4, y4, 0, 1, x1, y1, 0, 0);
  const int W = image->width, H = image->height;
  const unsigned char* src = image->data;
  for (int y = 0; y < rows; ++y) {
    const MapFrameRow& e = table[y];
    if (e.minimum >= e.maximum) continue;
    const long long span = e.maximum - e.minimum;
    const long long ua = (long long)(e.umin * (float)(W - 1)), va = (long long)(e.vmin * (float)(H - 1));
    const long long ub = (long long)(e.umax * (float)(W - 1)), vb = (long long)(e.vmax * (float)(H - 1));
    const long long du = ((ub - ua) * 1024) / span, dv = ((vb - va) * 1024) / span;
    const long long start = e.minimum > 0 ? e.minimum : 0;
    const long long end = e.maximum < dw - 1 ? e.maximum : dw - 1;
    if (start >= end) continue;
    long long U = ua * 1024, V = va * 1024;
    if (e.minimum < 0) U -= du * e.minimum, V -= dv * e.minimum;
    unsigned char* out = dst + (size_t)y * (size_t)dw * 4;
    for (long long x = start; x < end; ++x, U += du, V += dv) {
      long long ui = U >> 10, vi = V >> 10;
      const int fu = (int)((U >> 2) & 255), fv = (int)((V >> 2) & 255);
      // The steps keep U and V between the row's two ends; held within the picture.
      if (ui < 0) ui = 0;
      if (ui > W - 1) ui = W - 1;
      if (vi < 0) vi = 0;
      if (vi > H - 1) vi = H - 1;
      const unsigned char* p00 = src + ((size_t)vi * (size_t)W + (size_t)ui) * 4;
      const unsigned char* p10 = ui < W - 1 ? p00 + 4 : p00;
      const unsigned char* p01 = vi < H - 1 ? p00 + (size_t)W * 4 : p00;
      const unsigned char* p11 = vi < H - 1 ? p10 + (size_t)W * 4 : p10;
      int s[4];
      for (int c = 0; c < 4; ++c) {
        const int a = MulLerp(p00[c], p01[c], fv);
        const int b = MulLerp(p10[c], p11[c], fv);
        s[c] = MulLerp(a, b, fu);
      }
      const int alpha = alphaFromLuminance ? (3 * s[0] + 6 * s[1] + s[2]) / 10 : s[3];
      s[3] = alpha;
      unsigned char* d = out + x * 4;
      for (int c = 0; c < 4; ++c) d[c] = (unsigned char)((s[c] * alpha + d[c] * (255 - alpha)) >> 8);
    }
  }
}

bool FrameAsRgba(IMAGE_DATAS* image) {
  if (!image || !image->data || image->width < 1 || image->height < 1) return false;
  if (!image->grayscale) return true;
  const size_t n = (size_t)image->width * (size_t)image->height;
  unsigned char* rgba = static_cast<unsigned char*>(malloc(n * 4));
  if (!rgba) return false;
  for (size_t i = 0; i < n; ++i) {
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = image->data[i];
    rgba[i * 4 + 3] = 255;
  }
  free(image->data);
  image->data = rgba;
  image->grayscale = 0;
  return true;
}

// The acting texture scene's slot ntex, with pixels of its size; null when the
// slot number is outside the table (Overbounds), the renderer has no such
// texture, or the slot has no size.
TextureSlot* FrameTargetTexture(int ntex, const char* name, bool allocate) {
  if (ntex < 0 || ntex >= SCENE_SLOTS) {
    ScriptRefuseOverbounds(name, ntex, SCENE_SLOTS - 1);
    return nullptr;
  }
  QEL* q = ActualTextureScene;
  if (!q || !Render.IsActiveTexture(ntex)) return nullptr;
  TextureSlot& t = q->Textures[ntex];
  if (t.Width < 1 || t.Height < 1 || t.Width > 16384 || t.Height > 16384) return nullptr;
  if (!t.Pixels && allocate) {
    t.Pixels = static_cast<unsigned char*>(calloc((size_t)t.Width * (size_t)t.Height, 4));
    if (!t.Pixels) return nullptr;
  }
  return &t;
}

