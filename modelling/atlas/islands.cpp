// Texture islands: edge walks into per-row limits, the row fill, the block
// grid of the mask, its side-connected components and the island cuts.
#include "modelling/atlas/islands.h"

#include <limits.h>
#include <math.h>  // Required for: floor(), ceil(), isfinite()
#include <stdint.h>
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), memset()

#include <vector>

#include "foundation/vector.h"
#include "image/imagedata.h"

unsigned char* SepMask = nullptr;
int SepMaskW = 0, SepMaskH = 0;
SepQuads Seps[SEP_MAX_ISLANDS];
int nSeps = 0;

// Per mask row, the smallest and the largest x met by the edge walks. Sized to
// the mask's rows; rows outside [sepDirtyLo, sepDirtyHi] hold the empty limits.
int* SepXinf = nullptr;
int* SepXsup = nullptr;

namespace islands_impl {

const int kSepEmptyInf = INT_MAX;  // above any sample, so min() takes the first x
int sepRows = 0;                   // rows SepXinf and SepXsup hold
int sepDirtyLo = INT_MAX, sepDirtyHi = -1;

// The row tables for the current mask with every row empty; false when there
// is no mask or the tables cannot be allocated.
bool SepResetRows() {
  if (!SepMask || SepMaskW <= 0 || SepMaskH <= 0) return false;
  if (sepRows != SepMaskH) {
    free(SepXinf);
    free(SepXsup);
    SepXinf = (int*)malloc(sizeof(int) * (size_t)SepMaskH);
    SepXsup = (int*)malloc(sizeof(int) * (size_t)SepMaskH);
    if (!SepXinf || !SepXsup) {
      free(SepXinf);
      free(SepXsup);
      SepXinf = SepXsup = nullptr;
      sepRows = 0;
      return false;
    }
    sepRows = SepMaskH;
    sepDirtyLo = 0;
    sepDirtyHi = sepRows - 1;
  }
  for (int y = sepDirtyLo; y <= sepDirtyHi; ++y) {
    SepXinf[y] = kSepEmptyInf;
    SepXsup[y] = 0;
  }
  sepDirtyLo = INT_MAX;
  sepDirtyHi = -1;
  return true;
}

bool SepRowsReady() { return SepMask && SepXinf && sepRows == SepMaskH && SepMaskW > 0; }

void SepSample(const CVector2& a, double du, double dv, int64_t i, int64_t n1, int W, int H) {
  const double t = (double)i / (double)n1;
  const double xf = ((double)a.u + t * du) * W;
  const double yf = ((double)a.v + t * dv) * H;
  // Truncation toward zero: -1 < f keeps x >= 0.
  if (!(yf > -1.0) || !(yf < (double)H) || !(xf > -1.0) || !(xf < (double)W + 1.0)) return;
  const int x = (int)xf, y = (int)yf;
  if (x < 0 || y < 0 || x > W || y >= H) return;
  if (x < SepXinf[y]) SepXinf[y] = x;
  if (x > SepXsup[y]) SepXsup[y] = x;
  if (y < sepDirtyLo) sepDirtyLo = y;
  if (y > sepDirtyHi) sepDirtyHi = y;
}

void SepFillRows() {
  const int W = SepMaskW;
  for (int y = sepDirtyLo; y <= sepDirtyHi; ++y)
    if (SepXinf[y] < SepXsup[y]) memset(SepMask + (size_t)y * W + SepXinf[y], 255, (size_t)(SepXsup[y] - SepXinf[y]));
}

// Whether any of the len bytes at p is not 0.
bool SepAnyByte(const unsigned char* p, int len) {
  int k = 0;
  for (; k + 8 <= len; k += 8) {
    uint64_t w;
    memcpy(&w, p + k, 8);
    if (w) return true;
  }
  for (; k < len; ++k)
    if (p[k]) return true;
  return false;
}

}  // namespace islands_impl

using namespace islands_impl;

void SepEdge(CVector2& a, CVector2& b) {
  if (!SepRowsReady()) return;
  if (!isfinite(a.u) || !isfinite(a.v) || !isfinite(b.u) || !isfinite(b.v)) return;
  const int W = SepMaskW, H = SepMaskH;
  const double du = (double)b.u - a.u, dv = (double)b.v - a.v;
  const double span = fabs(dv * H);
  // Past 2^52 samples the parameters no longer differ in double precision.
  if (span >= 4503599627370496.0) return;
  const int64_t n = (int64_t)span;
  int64_t lo = 0, hi = n;
  // A long edge is sampled only where it crosses the mask's rows: the samples
  // elsewhere would all be skipped. The window is widened by a few samples
  // for rounding and each sample is still tested.
  if (n > 4 * (int64_t)H + 16) {
    const double n1 = (double)(n + 1);
    double t0 = (-1.0 / H - a.v) / dv, t1 = (1.0 - a.v) / dv;
    if (t0 > t1) {
      const double s = t0;
      t0 = t1;
      t1 = s;
    }
    const double i0 = floor(t0 * n1) - 4, i1 = ceil(t1 * n1) + 4;
    if (i1 < 0 || i0 > (double)n) return;
    lo = i0 < 0 ? 0 : (int64_t)i0;
    hi = i1 > (double)n ? n : (int64_t)i1;
  }
  for (int64_t i = lo; i <= hi; ++i) SepSample(a, du, dv, i, n + 1, W, H);
}

void SepTriInit() { SepResetRows(); }

void SepTriDo(CVector2& a, CVector2& b, CVector2& c) {
  SepEdge(a, b);
  SepEdge(b, c);
  SepEdge(c, a);
}

void SepTriEnd() {
  if (!SepRowsReady()) return;
  SepFillRows();
}

void SepTri(CVector2& a, CVector2& b, CVector2& c) {
  if (!SepResetRows()) return;
  SepTriDo(a, b, c);
  SepFillRows();
}

bool SepPlain(int left, int top, int right, int bottom) {
  if (!SepMask || SepMaskW <= 0 || SepMaskH <= 0) return false;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > SepMaskW) right = SepMaskW;
  if (bottom > SepMaskH) bottom = SepMaskH;
  for (int y = top; y < bottom; ++y)
    if (left < right && SepAnyByte(SepMask + (size_t)y * SepMaskW + left, right - left)) return true;
  return false;
}

void Calc(int n) {
  nSeps = 0;
  if (!SepMask || SepMaskW <= 0 || SepMaskH <= 0 || n <= 0) return;
  if (n > SEP_MAX_GRID) n = SEP_MAX_GRID;
  const int W = SepMaskW, bw = W / n, bh = SepMaskH / n;
  if (bw <= 0 || bh <= 0) return;

  std::vector<unsigned char> full((size_t)n * n, 0);
  for (int i = 0; i < n; ++i) {
    unsigned char* cells = &full[(size_t)i * n];
    int left = n;  // blocks of this row still empty
    for (int y = bh * i; y < bh * (i + 1) && left > 0; ++y) {
      const unsigned char* row = SepMask + (size_t)y * W;
      for (int j = 0; j < n; ++j)
        if (!cells[j] && SepAnyByte(row + bw * j, bw)) {
          cells[j] = 1;
          --left;
        }
    }
  }

  // Components through shared sides, numbered from their first block in row
  // order; each keeps its block bounds.
  std::vector<int> label((size_t)n * n, 0);
  std::vector<int> stack;
  int count = 0;
  for (int start = 0; start < n * n; ++start) {
    if (!full[start] || label[start]) continue;
    ++count;
    int i0 = start / n, i1 = i0, j0 = start % n, j1 = j0;
    label[start] = count;
    stack.assign(1, start);
    while (!stack.empty()) {
      const int c = stack.back();
      stack.pop_back();
      const int i = c / n, j = c % n;
      if (i < i0) i0 = i;
      if (i > i1) i1 = i;
      if (j < j0) j0 = j;
      if (j > j1) j1 = j;
      const int next[4] = {j > 0 ? c - 1 : -1, j + 1 < n ? c + 1 : -1, i > 0 ? c - n : -1, i + 1 < n ? c + n : -1};
      for (int d : next)
        if (d >= 0 && full[d] && !label[d]) {
          label[d] = count;
          stack.push_back(d);
        }
    }
    SepQuads q{bw * j0, bh * i0, bw * (j1 + 1), bh * (i1 + 1)};
    if (q.right > W) q.right = W;
    if (q.bottom > SepMaskH) q.bottom = SepMaskH;
    if (q.left < q.right && q.top < q.bottom && nSeps < SEP_MAX_ISLANDS) Seps[nSeps++] = q;
  }
}

bool SepCutIsland(const unsigned char* pixels, int width, int k, const unsigned char background[4],
                  IMAGE_DATAS* image) {
  if (!pixels || !image || !SepMask || k < 0 || k >= nSeps || width != SepMaskW || SepMaskH <= 0) return false;
  const SepQuads q = Seps[k];
  const int W = SepMaskW, H = SepMaskH;
  if (q.left < 0 || q.top < 0 || q.right > W || q.bottom > H || q.left >= q.right || q.top >= q.bottom) return false;
  IMAGE_DATAS out{};
  if (!ImageAllocate(&out, q.right - q.left, q.bottom - q.top, 4)) return false;
  out.alpha = 1;
  unsigned char* dst = out.data;
  for (int y = q.top; y < q.bottom; ++y) {
    const unsigned char* m = SepMask + (size_t)y * W;
    const unsigned char* up = SepMask + (size_t)(y > 0 ? y - 1 : H - 1) * W;
    const unsigned char* down = SepMask + (size_t)(y + 1 < H ? y + 1 : 0) * W;
    for (int x = q.left; x < q.right; ++x, dst += 4) {
      const int xl = x > 0 ? x - 1 : W - 1, xr = x + 1 < W ? x + 1 : 0;
      if (m[x] || m[xl] || m[xr] || up[x] || down[x])
        memcpy(dst, pixels + ((size_t)y * W + x) * 4, 4);
      else
        memcpy(dst, background, 4);
    }
  }
  *image = out;
  return true;
}

bool SepCalcTexturesOnlyMask(char* pixels, int width, int, int k, IMAGE_DATAS* image) {
  static const unsigned char kOpaqueBlack[4] = {0, 0, 0, 255};
  return SepCutIsland((const unsigned char*)pixels, width, k, kOpaqueBlack, image);
}

namespace islands_impl {

// The paste of bytes-per-texel texels, upright or transposed.
bool SepPasteIsland(unsigned char* atlas, int x, int y, int w, int h, int aw, int ah, const IMAGE_DATAS* im, int bytes,
                    bool turned) {
  if (w <= 0 || h <= 0) return true;
  if (!atlas || !im || !im->data || x < 0 || y < 0 || aw <= 0 || ah <= 0) return false;
  if ((long long)x + w > aw || (long long)y + h > ah) return false;
  // Upright the image spans w columns and h rows; turned, h columns and w rows.
  const int needW = turned ? h : w, needH = turned ? w : h;
  if (im->width < needW || im->height < needH) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const size_t from = turned ? (size_t)i * im->width + j : (size_t)j * im->width + i;
      memcpy(atlas + ((size_t)(y + j) * aw + x + i) * bytes, im->data + from * bytes, (size_t)bytes);
    }
  return true;
}

}  // namespace islands_impl

bool PTTS_PasteTextureim(int, char* atlas, int x, int y, int w, int h, int aw, int ah, const IMAGE_DATAS* im) {
  return SepPasteIsland((unsigned char*)atlas, x, y, w, h, aw, ah, im, 4, false);
}

bool PTTS_PasteTexture90im(int, char* atlas, int x, int y, int w, int h, int aw, int ah, const IMAGE_DATAS* im) {
  return SepPasteIsland((unsigned char*)atlas, x, y, w, h, aw, ah, im, 4, true);
}

bool PTTS_PasteBumpim(int, char* atlas, int x, int y, int w, int h, int aw, int ah, const IMAGE_DATAS* im) {
  return SepPasteIsland((unsigned char*)atlas, x, y, w, h, aw, ah, im, 1, false);
}

bool PTTS_PasteBump90im(int, char* atlas, int x, int y, int w, int h, int aw, int ah, const IMAGE_DATAS* im) {
  return SepPasteIsland((unsigned char*)atlas, x, y, w, h, aw, ah, im, 1, true);
}
