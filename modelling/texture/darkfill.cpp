// Dark-texel completion: the window average and the four sweeps.
#include "modelling/texture/darkfill.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

namespace darkfill_kernel {

inline int Sum(const unsigned char* p) { return p[0] + p[1] + p[2]; }

// One sweep in one buffer. The sweep runs over an outer coordinate (columns for
// the first two sweeps, rows for the others) and, within it, an inner one; the
// 16 x 16 window is [o - 8, o + 7] x [i - 8, i + 7] in both forms. The painted
// sums of the window are kept while the sweep moves along the inner axis: a
// step of one adds the strip that enters and removes the one that leaves, and
// the only texel that changes during the sweep is the one just filled, which
// is then added. A jump of 8 or more, or a new outer line, sums the window
// again (sliding that far costs as much). The sums are those of the plain
// window loop.
class Sweep {
 public:
  Sweep(unsigned char* buffer, int width, int height, bool columns)
      : buffer_(buffer), width_(width), outerSize_(columns ? width : height), innerSize_(columns ? height : width),
        columns_(columns) {}

  void Run(int o0, int o1, int oStep, int i0, int i1, int iStep) {
    for (int o = o0; o != o1 + oStep; o += oStep) {
      bool valid = false;
      int last = 0;
      for (int i = i0; i != i1 + iStep; i += iStep) {
        unsigned char* p = At(o, i);
        if (Sum(p) > DARK_TEXEL_MAX) continue;
        if (!valid || (i - last) * iStep >= 8) {
          Full(o, i);
        } else {
          for (int j = last; j != i; j += iStep) Slide(o, j, iStep);
        }
        valid = true;
        last = i;
        p[0] = (unsigned char)(c_ ? r_ / c_ : 0);
        p[1] = (unsigned char)(c_ ? g_ / c_ : 0);
        p[2] = (unsigned char)(c_ ? b_ / c_ : 0);
        Add(p, 1);
      }
    }
  }

 private:
  unsigned char* At(int o, int i) const {
    const size_t x = (size_t)(columns_ ? o : i), y = (size_t)(columns_ ? i : o);
    return buffer_ + (y * (size_t)width_ + x) * 4;
  }
  void Add(const unsigned char* p, int sign) {
    if (Sum(p) < PAINTED_TEXEL_MIN) return;
    r_ += sign * p[0], g_ += sign * p[1], b_ += sign * p[2], c_ += sign;
  }
  int Lo(int v) const { return v - 8 < 0 ? 0 : v - 8; }
  int Hi(int v, int size) const { return v + 7 >= size ? size - 1 : v + 7; }
  void Full(int o, int i) {
    r_ = g_ = b_ = c_ = 0;
    const int i0 = Lo(i), i1 = Hi(i, innerSize_);
    for (int k = Lo(o), k1 = Hi(o, outerSize_); k <= k1; ++k)
      for (int j = i0; j <= i1; ++j) Add(At(k, j), 1);
  }
  // The window at inner position i becomes the one at i + step.
  void Slide(int o, int i, int step) {
    const int enter = step > 0 ? i + 8 : i - 9, leave = step > 0 ? i - 8 : i + 7;
    const bool in = enter >= 0 && enter < innerSize_, out = leave >= 0 && leave < innerSize_;
    for (int k = Lo(o), k1 = Hi(o, outerSize_); k <= k1; ++k) {
      if (in) Add(At(k, enter), 1);
      if (out) Add(At(k, leave), -1);
    }
  }

  unsigned char* buffer_;
  int width_, outerSize_, innerSize_;
  bool columns_;
  int r_ = 0, g_ = 0, b_ = 0, c_ = 0;
};

}  // namespace darkfill_kernel

void MakeBlur(const unsigned char* pixels, int width, int height, int x, int y, int* r, int* g, int* b) {
  int sr = 0, sg = 0, sb = 0, count = 0;
  if (pixels) {
    // In 64 bits: a window about a point near the int range's ends.
    const long long lx = x, ly = y;
    const int x0 = (int)(lx - 8 < 0 ? 0 : lx - 8), x1 = (int)(lx + 7 >= width ? width - 1 : lx + 7);
    const int y0 = (int)(ly - 8 < 0 ? 0 : ly - 8), y1 = (int)(ly + 7 >= height ? height - 1 : ly + 7);
    for (int yy = y0; yy <= y1; ++yy) {
      const unsigned char* p = pixels + ((size_t)yy * (size_t)width + (size_t)x0) * 4;
      for (int xx = x0; xx <= x1; ++xx, p += 4) {
        if (darkfill_kernel::Sum(p) < PAINTED_TEXEL_MIN) continue;
        sr += p[0], sg += p[1], sb += p[2];
        ++count;
      }
    }
  }
  *r = count ? sr / count : 0;
  *g = count ? sg / count : 0;
  *b = count ? sb / count : 0;
}

int compose(int a, int b, int c, int d) {
  int m = 0;
  if (a > m) m = a;
  if (b > m) m = b;
  if (c > m) m = c;
  if (d > m) m = d;
  return m;
}

bool CompleteShadingPixels(unsigned char* pixels, int width, int height, void (*progress)(float value)) {
  if (!pixels || width < 1 || height < 1) return false;
  const size_t bytes = (size_t)width * (size_t)height * 4;
  unsigned char* sweeps[4] = {};
  for (unsigned char*& s : sweeps) {
    s = (unsigned char*)malloc(bytes);
    if (!s) {
      for (unsigned char* t : sweeps) free(t);
      return false;
    }
    memcpy(s, pixels, bytes);
  }
  // Columns left to right, each top to bottom.
  darkfill_kernel::Sweep(sweeps[0], width, height, true).Run(0, width - 1, 1, 0, height - 1, 1);
  if (progress) progress(0.25f);
  // Columns left to right, each bottom to top, row 0 left out.
  if (height >= 2) darkfill_kernel::Sweep(sweeps[1], width, height, true).Run(0, width - 1, 1, height - 1, 1, -1);
  if (progress) progress(0.5f);
  // Rows top to bottom, each right to left, column 0 left out.
  if (width >= 2) darkfill_kernel::Sweep(sweeps[2], width, height, false).Run(0, height - 1, 1, width - 1, 1, -1);
  if (progress) progress(0.75f);
  // Rows bottom to top, each right to left, row 0 and column 0 left out.
  if (width >= 2 && height >= 2)
    darkfill_kernel::Sweep(sweeps[3], width, height, false).Run(height - 1, 1, -1, width - 1, 1, -1);
  if (progress) progress(0.95f);
  const size_t texels = (size_t)width * (size_t)height;
  for (size_t i = 0; i < texels; ++i) {
    unsigned char* p = pixels + 4 * i;
    if (darkfill_kernel::Sum(p) > DARK_TEXEL_MAX) continue;
    for (int c = 0; c < 3; ++c)
      p[c] = (unsigned char)compose(sweeps[0][4 * i + c], sweeps[1][4 * i + c], sweeps[2][4 * i + c],
                                    sweeps[3][4 * i + c]);
  }
  for (unsigned char* s : sweeps) free(s);
  return true;
}
