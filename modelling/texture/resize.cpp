// The box shrink and the 2 x 2 tilings over pixel arrays.
#include "modelling/texture/resize.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <vector>  // Required for: std::vector

#include "image/imagedata.h"  // Required for: IMAGE_DATAS, ImageBytes()

namespace resize_kernel {

// Source index of new index i among n over a source of size (the last new
// index lands on the last source index; a single new index reads index 0).
inline int SourceIndex(int size, int n, int i) { return n > 1 ? (int)((long long)(size - 1) * i / (n - 1)) : 0; }

template <int Channels>
void Shrink(const unsigned char* src, int width, int height, unsigned char* dst, int nw, int nh, int channels) {
  const int ch = Channels ? Channels : channels;
  std::vector<size_t> c0((size_t)nw), c1((size_t)nw);
  for (int j = 0; j < nw; ++j) {
    const int c = SourceIndex(width, nw, j);
    c0[(size_t)j] = (size_t)c * ch;
    c1[(size_t)j] = (size_t)(c + 1 < width ? c + 1 : c) * ch;
  }
  const size_t row = (size_t)width * ch;
  for (int i = 0; i < nh; ++i) {
    const int r = SourceIndex(height, nh, i);
    const unsigned char* a = src + (size_t)r * row;
    const unsigned char* b = r + 1 < height ? a + row : a;
    unsigned char* out = dst + (size_t)i * nw * ch;
    for (int j = 0; j < nw; ++j, out += ch) {
      const size_t x0 = c0[(size_t)j], x1 = c1[(size_t)j];
      for (int k = 0; k < ch; ++k) out[k] = (unsigned char)((a[x0 + k] + b[x0 + k] + a[x1 + k] + b[x1 + k]) >> 2);
    }
  }
}

}  // namespace resize_kernel

unsigned char* BoxShrinkPixels(const unsigned char* pixels, int width, int height, int channels, int newWidth,
                               int newHeight) {
  if (!pixels || width < 1 || height < 1 || newWidth < 1 || newHeight < 1 || channels < 1) return nullptr;
  const size_t bytes = ImageBytes(newWidth, newHeight, channels);
  unsigned char* out = bytes ? (unsigned char*)malloc(bytes) : nullptr;
  if (!out) return nullptr;
  if (channels == 4)
    resize_kernel::Shrink<4>(pixels, width, height, out, newWidth, newHeight, 4);
  else if (channels == 1)
    resize_kernel::Shrink<1>(pixels, width, height, out, newWidth, newHeight, 1);
  else
    resize_kernel::Shrink<0>(pixels, width, height, out, newWidth, newHeight, channels);
  return out;
}

int RescaleImageBytes(int targetWidth, int targetHeight, IMAGE_DATAS* image, int channels) {
  if (!image || !image->data || image->width < 1 || image->height < 1) return 0;
  if (targetWidth >= image->width && targetHeight >= image->height) return 0;
  if (targetWidth < 1 || targetHeight < 1) return 0;
  const int nw = targetWidth < image->width ? targetWidth : image->width;
  const int nh = targetHeight < image->height ? targetHeight : image->height;
  unsigned char* out = BoxShrinkPixels(image->data, image->width, image->height, channels, nw, nh);
  if (!out) return 0;
  free(image->data);
  image->data = out;
  image->width = nw;
  image->height = nh;
  return 1;
}

int RescaleImage(int targetWidth, int targetHeight, IMAGE_DATAS* image) {
  return RescaleImageBytes(targetWidth, targetHeight, image, 4);
}

void RescaleImageGrayscale(int targetWidth, int targetHeight, IMAGE_DATAS* image) {
  RescaleImageBytes(targetWidth, targetHeight, image, 1);
}

unsigned char* RepeatPixels2X(const unsigned char* pixels, int width, int height, int channels, bool mirrored) {
  if (!pixels || width < 1 || height < 1 || channels < 1) return nullptr;
  const size_t bytes = ImageBytes(2LL * width, 2LL * height, channels);
  unsigned char* out = bytes ? (unsigned char*)malloc(bytes) : nullptr;
  if (!out) return nullptr;
  const size_t row = (size_t)width * channels, wide = 2 * row;
  for (int y = 0; y < height; ++y) {
    const unsigned char* s = pixels + (size_t)y * row;
    unsigned char* top = out + (size_t)y * wide;
    unsigned char* bottom = out + (size_t)(mirrored ? 2 * height - 1 - y : y + height) * wide;
    memcpy(top, s, row);
    if (!mirrored) {
      memcpy(top + row, s, row);
    } else {
      for (int x = 0; x < width; ++x)
        memcpy(top + (size_t)(2 * width - 1 - x) * channels, s + (size_t)x * channels, (size_t)channels);
    }
    memcpy(bottom, top, wide);
  }
  return out;
}
