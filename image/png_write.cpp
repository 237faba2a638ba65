// PNG writing: the encoders of pictures into PNG blocks in memory, and the file
// writers built on them.
#include <zlib.h>  // Required for: compress2, compressBound

#include <climits>
#include <cstdlib>
#include <cstring>

#include "image/png.h"

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

void PutB32(unsigned char* p, unsigned long v) {
  p[0] = (unsigned char)(v >> 24), p[1] = (unsigned char)(v >> 16), p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}

// Filters the rows of a picture with SRC bytes a source pixel, of which the
// first BPP are stored: for each row the filter-type byte, then its bytes.
// Every filter works on the record's own pixel values.
template <int SRC, int BPP>
void FilterRows(const unsigned char* src, size_t width, size_t height, int filter, unsigned char* out) {
  const size_t srcStride = width * SRC;
  for (size_t y = 0; y < height; y++) {
    const unsigned char* s = src + y * srcStride;
    const unsigned char* up = y > 0 ? s - srcStride : nullptr;
    *out++ = (unsigned char)filter;
    for (size_t x = 0; x < width; x++, s += SRC, out += BPP) {
      for (int c = 0; c < BPP; c++) {
        const unsigned a = x > 0 ? s[c - SRC] : 0;
        const unsigned b = up != nullptr ? up[x * SRC + c] : 0;
        unsigned v = s[c];
        switch (filter) {
          case 1: v -= a; break;
          case 2: v -= b; break;
          case 3: v -= (a + b) >> 1; break;
          default: break;
        }
        out[c] = (unsigned char)v;
      }
    }
  }
}

// Builds the block of a picture: bpp bytes a pixel in the block, taken from
// four-byte source pixels (bpp 3 or 4) or one-byte ones (bpp 1).
void Encode(IMAGE_DATAS* in, int filter, int bpp, unsigned char colourType, char* block, int capacity,
            int* length) {
  if (length == nullptr) return;
  *length = 0;
  if (in == nullptr || in->data == nullptr || block == nullptr || capacity < 57) return;
  if (bpp != 1 && in->grayscale) return;  // one-byte pixels: four-byte reads would run past them
  const size_t rawBytes = ImageBytes(in->width, in->height, bpp);
  if (rawBytes == 0) return;
  const size_t width = (size_t)in->width, height = (size_t)in->height;
  const size_t filteredBytes = rawBytes + height;
  unsigned char* filtered = (unsigned char*)malloc(filteredBytes);
  if (filtered == nullptr) return;
  switch (bpp) {
    case 3: FilterRows<4, 3>(in->data, width, height, filter, filtered); break;
    case 4: FilterRows<4, 4>(in->data, width, height, filter, filtered); break;
    default: FilterRows<1, 1>(in->data, width, height, filter, filtered); break;
  }

  // The stream goes straight into the block; zlib stops at the capacity.
  unsigned char* b = (unsigned char*)block;
  uLongf streamBytes = (uLongf)(capacity - 57);
  const int result = compress2(b + 41, &streamBytes, filtered, filteredBytes, 2);
  free(filtered);
  if (result != Z_OK) return;

  memcpy(b, kSignature, 8);
  PutB32(b + 8, 13);
  memcpy(b + 12, "IHDR", 4);
  PutB32(b + 16, width);
  PutB32(b + 20, height);
  b[24] = 8, b[25] = colourType, b[26] = 0, b[27] = 0, b[28] = 0;
  PutB32(b + 29, crc(b + 12, b + 16, 13));
  PutB32(b + 33, streamBytes);
  memcpy(b + 37, "IDAT", 4);
  unsigned char* end = b + 41 + streamBytes;
  PutB32(end, crc(b + 37, b + 41, (int)streamBytes));
  PutB32(end + 4, 0);
  memcpy(end + 8, "IEND", 4);
  PutB32(end + 12, crc(end + 8, end + 12, 0));
  *length = (int)streamBytes + 57;
}

// Writes a whole block under a temporary name, renamed over `name` when complete.
void WriteBlock(const char* name, const char* block, int length) {
  CFileReplace file;
  if (!file.Begin(name)) return;
  if (fwrite(block, 1, (size_t)length, file.File()) != (size_t)length) return;  // the destructor removes it
  file.Commit();
}

// Encodes the record with one of the encoders into a block of its own and writes it.
void SaveWith(const char* name, IMAGE_DATAS* in, int filter, int bpp,
              void (*encode)(IMAGE_DATAS*, int, char*, int, int*)) {
  if (name == nullptr || in == nullptr) return;
  const int capacity = PngBlockCapacity(in->width, in->height, bpp);
  if (capacity == 0) return;
  char* block = (char*)malloc((size_t)capacity);
  if (block == nullptr) return;
  int length = 0;
  encode(in, filter, block, capacity, &length);
  if (length > 0) WriteBlock(name, block, length);
  free(block);
}

}  // namespace

int PngBlockCapacity(int width, int height, int bytesPerPixel) {
  const size_t rawBytes = ImageBytes(width, height, bytesPerPixel);
  if (rawBytes == 0) return 0;
  const unsigned long long bound = (unsigned long long)compressBound((uLong)(rawBytes + (size_t)height)) + 57;
  return bound > (unsigned long long)INT_MAX ? 0 : (int)bound;
}

void COMPRESS_PNG(IMAGE_DATAS* in, int filter, char* block, int capacity, int* length) {
  Encode(in, filter >= 0 && filter <= 3 ? filter : 0, 3, 2, block, capacity, length);
}

void COMPRESS_PNG_ALPHA(IMAGE_DATAS* in, int filter, char* block, int capacity, int* length) {
  Encode(in, filter >= 0 && filter <= 2 ? filter : 0, 4, 6, block, capacity, length);
}

void COMPRESS_PNG_GRAYSCALE(IMAGE_DATAS* in, int, char* block, int capacity, int* length) {
  Encode(in, 0, 1, 0, block, capacity, length);
}

void SAVE_PNG(const char* name, IMAGE_DATAS* in, int filter) {
  if (in == nullptr) return;
  if (in->alpha) {
    SaveWith(name, in, 0, 4, COMPRESS_PNG_ALPHA);
  } else if (in->grayscale) {
    SaveWith(name, in, 0, 1, COMPRESS_PNG_GRAYSCALE);
  } else {
    SaveWith(name, in, filter, 3, COMPRESS_PNG);
  }
}

void QUICKSAVE_PNG(const char* name, IMAGE_DATAS* in, int filter) {
  if (in == nullptr) return;
  if (!in->grayscale) {
    SaveWith(name, in, filter, 3, COMPRESS_PNG);
    return;
  }
  // One-byte pixels: written as truecolour grey through a four-byte copy.
  if (in->data == nullptr) return;
  IMAGE_DATAS rgba{};
  if (!ImageAllocate(&rgba, in->width, in->height, 4)) return;
  const size_t pixels = (size_t)in->width * (size_t)in->height;
  for (size_t i = 0; i < pixels; i++) memset(rgba.data + i * 4, in->data[i], 3);
  SaveWith(name, &rgba, filter, 3, COMPRESS_PNG);
  ImageFree(&rgba);
}
