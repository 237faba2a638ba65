// BMP, LBM and PCX readers: each fills a four-byte-a-pixel record, top row first,
// reading only bytes that the file holds.
#include "image/bitmaps.h"

#include <cstdlib>
#include <cstring>

#include "foundation/regularfile.h"  // Required for: OpenRegularFile()

namespace {

unsigned Le16(const unsigned char* p) { return p[0] | (unsigned)p[1] << 8; }
unsigned Le32(const unsigned char* p) { return Le16(p) | (unsigned)Le16(p + 2) << 16; }
unsigned Be16(const unsigned char* p) { return (unsigned)p[0] << 8 | p[1]; }
unsigned Be32(const unsigned char* p) { return Be16(p) << 16 | Be16(p + 2); }

void Empty(IMAGE_DATAS* image) {
  image->data = nullptr;
  image->width = image->height = 0;
  image->alpha = image->grayscale = 0;
}

constexpr size_t kBmpFileHeader = 14;
constexpr size_t kBmpInfoHeader = 40;

// Fills the allocated record from the BMP bytes: the palette right after the
// info header, the rows from the data offset of the file header.
void DecodeBmp(const unsigned char* f, size_t size, IMAGE_DATAS* image, int bits, bool bottomUp) {
  unsigned char palette[256][3] = {};
  if (bits == 8) {
    // Entries beyond the colours used, or beyond the file, stay black.
    long long count = (int)Le32(f + 46);
    if (count == 0 || count > 256) count = 256;
    const unsigned long long at = kBmpFileHeader + (unsigned long long)Le32(f + 14);
    for (long long i = 0; i < count; i++) {
      const unsigned long long entry = at + (unsigned long long)i * 4;
      if (entry + 3 > size) break;
      palette[i][0] = f[entry + 2];
      palette[i][1] = f[entry + 1];
      palette[i][2] = f[entry];
    }
  }
  const unsigned long long w = (unsigned long long)image->width, h = (unsigned long long)image->height;
  const unsigned long long unit = (unsigned long long)bits / 8;
  const unsigned long long stride = (w * bits + 31) / 32 * 4;
  const unsigned long long dataAt = Le32(f + 10);
  for (unsigned long long o = 0; o < h; o++) {
    unsigned char* dst = image->data + (bottomUp ? h - 1 - o : o) * w * 4;
    unsigned long long at = dataAt + o * stride;
    for (unsigned long long x = 0; x < w; x++, at += unit, dst += 4) {
      // Pixels the file does not hold stay 0.
      if (at + unit > size) return;
      const unsigned char* p = f + at;
      if (bits == 8) {
        memcpy(dst, palette[p[0]], 3);
        dst[3] = 255;
      } else {
        dst[0] = p[2];
        dst[1] = p[1];
        dst[2] = p[0];
        dst[3] = bits == 32 ? p[3] : 255;
      }
    }
  }
}

}  // namespace

void READ_BMP(char* name, IMAGE_DATAS* image, int /*mode*/) {
  if (image == nullptr) return;
  size_t size = 0;
  unsigned char* f = ReadWholeFile(name, &size);
  if (f == nullptr) return;
  Empty(image);
  if (size >= kBmpFileHeader + kBmpInfoHeader && Le32(f + 14) >= kBmpInfoHeader) {
    const long long width = (int)Le32(f + 18), height = (int)Le32(f + 22);
    const int bits = (int)Le16(f + 28);
    const unsigned compression = Le32(f + 30);
    const bool known = compression == 0 && (bits == 8 || bits == 24 || bits == 32);
    if (known && ImageAllocate(image, width, height < 0 ? -height : height, 4))
      DecodeBmp(f, size, image, bits, height > 0);
  }
  free(f);
}

long getLBMchunk(FILE* file, const char* tag) {
  if (file == nullptr) return -1;
  const bool whole = tag != nullptr && strnlen(tag, 4) == 4;
  if (!whole || fseek(file, 0, SEEK_SET) != 0) {
    fseek(file, 0, SEEK_END);
    return -1;
  }
  unsigned char window[4] = {0, 0, 0, 0};
  long read = 0;
  for (int c; (c = getc(file)) != EOF;) {
    memmove(window, window + 1, 3);
    window[3] = (unsigned char)c;
    if (++read >= 4 && memcmp(window, tag, 4) == 0) {
      const long at = read - 4 + 8;
      fseek(file, at, SEEK_SET);
      return at;
    }
  }
  return -1;
}

void READ_LBM(char* name, IMAGE_DATAS* image, int /*mode*/) {
  if (image == nullptr) return;
  Empty(image);
  FILE* file = name != nullptr && name[0] != '\0' ? OpenRegularFile(name) : nullptr;
  if (file == nullptr) return;
  unsigned char header[12];
  unsigned char palette[768] = {};
  unsigned char* body = nullptr;
  size_t bodyBytes = 0, pixels = 0;
  // Interleaved bit planes ("ILBM") are not one byte a pixel: refused.
  const bool interleaved =
      fread(header, 1, 12, file) == 12 && memcmp(header, "FORM", 4) == 0 && memcmp(header + 8, "ILBM", 4) == 0;
  bool ok = !interleaved && getLBMchunk(file, "BMHD") >= 0 && fread(header, 1, sizeof header, file) >= 4;
  const unsigned width = ok ? Be16(header) : 0, height = ok ? Be16(header + 2) : 0;
  ok = ok && (pixels = ImageBytes(width, height, 1)) != 0 && ImageBytes(width, height, 4) != 0;
  const long cmap = ok ? getLBMchunk(file, "CMAP") : -1;
  ok = ok && cmap >= 0;
  if (ok) {
    // The colour map's own length, at most 256 entries; the entries that the
    // chunk or the file lacks stay black.
    unsigned char length[4];
    size_t want = sizeof palette;
    if (fseek(file, cmap - 4, SEEK_SET) == 0 && fread(length, 1, 4, file) == 4 && Be32(length) < want)
      want = Be32(length);
    if (fseek(file, cmap, SEEK_SET) == 0 && fread(palette, 1, want, file) != want) {
      // Short colour map: the rest stays black.
    }
  }
  const long at = ok ? getLBMchunk(file, "BODY") : -1;
  long end = -1;
  ok = ok && at >= 0 && fseek(file, 0, SEEK_END) == 0 && (end = ftell(file)) >= at && fseek(file, at, SEEK_SET) == 0;
  if (ok) {
    // At most two bytes of body a pixel are read. Two bytes give at most 128
    // pixels: a body that cannot reach the picture's size is refused before
    // the picture is allocated.
    bodyBytes = (size_t)(end - at) < pixels * 2 ? (size_t)(end - at) : pixels * 2;
    ok = bodyBytes / 2 >= (pixels + 127) / 128 && (body = (unsigned char*)malloc(bodyBytes)) != nullptr;
    if (ok) bodyBytes = fread(body, 1, bodyBytes, file);
  }
  fclose(file);
  if (ok && ImageAllocate(image, width, height, 4)) {
    unsigned char* out = image->data;
    unsigned char* const last = image->data + pixels * 4;
    auto put = [&out](const unsigned char* colour) {
      memcpy(out, colour, 3);
      out[3] = 255;
      out += 4;
    };
    // Byte runs: n >= 0 copies the next n + 1 bytes, n < 0 repeats the next byte
    // 1 - n times; both clipped at the end of the body and of the picture.
    size_t in = 0;
    while (out < last && in < bodyBytes) {
      const int n = (signed char)body[in++];
      size_t count = n >= 0 ? (size_t)n + 1 : (size_t)(1 - n);
      if (count > (size_t)(last - out) / 4) count = (size_t)(last - out) / 4;
      if (n >= 0) {
        if (count > bodyBytes - in) count = bodyBytes - in;
        for (size_t k = 0; k < count; k++) put(palette + body[in++] * 3);
      } else {
        if (in >= bodyBytes) break;
        const unsigned char* colour = palette + body[in++] * 3;
        for (size_t k = 0; k < count; k++) put(colour);
      }
    }
    // Pixels the body does not reach take entry 0.
    while (out < last) put(palette);
    image->alpha = 1;
  }
  free(body);
}

void READ_PCX(char* name, IMAGE_DATAS* image, int /*mode*/) {
  constexpr size_t kHeader = 128, kPalette = 768;
  if (image == nullptr) return;
  Empty(image);
  size_t size = 0;
  unsigned char* f = ReadWholeFile(name, &size);
  if (f == nullptr) return;
  if (size >= kHeader + kPalette && f[1] == 5) {
    const long long width = (long long)Le16(f + 8) - Le16(f + 4) + 1;
    const long long height = (long long)Le16(f + 10) - Le16(f + 6) + 1;
    // One plane of one byte a pixel. Each line holds the header's bytes per
    // line; those past the width are padding (lines are padded to an even
    // count). The runs give at most 63 bytes for two bytes of data: data that
    // cannot reach the declared size is refused before allocating.
    const unsigned bits = f[3], planes = f[65];
    const long long lineBytes = Le16(f + 66);
    const size_t end = size - kPalette, dataBytes = end - kHeader;
    const unsigned long long streamBytes =
        (unsigned long long)lineBytes * (unsigned long long)(height > 0 ? height : 0);
    const unsigned long long reach = (unsigned long long)(dataBytes / 2) * 63 + dataBytes % 2;
    if (bits == 8 && planes == 1 && lineBytes >= width && reach >= streamBytes &&
        ImageAllocate(image, width, height, 4)) {
      // The runs end where the palette starts; pixels they don't reach stay 0.
      const unsigned char* palette = f + end;
      const size_t w = (size_t)width, h = (size_t)height, line = (size_t)lineBytes;
      size_t in = kHeader, x = 0, y = 0;
      while (y < h && in < end) {
        unsigned char index = f[in++];
        size_t count = 1;
        if (index >= 192) {
          count = index & 63;
          if (in >= end) break;
          index = f[in++];
        }
        for (; count > 0 && y < h; count--) {
          if (x < w) {
            unsigned char* dst = image->data + (y * w + x) * 4;
            memcpy(dst, palette + index * 3, 3);
            dst[3] = 255;
          }
          if (++x == line) x = 0, y++;
        }
      }
      image->alpha = 1;
    }
  }
  free(f);
}
