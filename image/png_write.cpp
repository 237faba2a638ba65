// PNG writing: the encoders of pictures into PNG blocks in memory, and the file
// writers built on them.
#include <zlib.h>  // Required for: deflate, compressBound, crc32

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/adler32.h"
#include "image/png.h"

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

void PutB32(unsigned char* p, unsigned long v) {
  p[0] = (unsigned char)(v >> 24), p[1] = (unsigned char)(v >> 16), p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}

// Filters one row of a picture with SRC bytes a source pixel, of which the
// first BPP are stored: the filter-type byte, then its bytes. Every filter
// works on the record's own pixel values; up is null on the first row.
template <int SRC, int BPP, int FILTER>
void FilterRow(const unsigned char* s, const unsigned char* up, size_t width, unsigned char* out) {
  *out++ = (unsigned char)FILTER;
  if (SRC == BPP && FILTER == 0) {
    memcpy(out, s, width * BPP);
    return;
  }
  if (SRC == BPP && FILTER == 2 && up != nullptr) {
    const size_t n = width * BPP;
    for (size_t i = 0; i < n; i++) out[i] = (unsigned char)(s[i] - up[i]);
    return;
  }
  if (SRC == 4 && BPP == 3 && (FILTER == 0 || (FILTER == 2 && up != nullptr))) {
    for (size_t x = 0; x < width; x++, s += 4, out += 3) {
      const size_t i = 4 * x;
      out[0] = (unsigned char)(s[0] - (FILTER == 2 ? up[i] : 0));
      out[1] = (unsigned char)(s[1] - (FILTER == 2 ? up[i + 1] : 0));
      out[2] = (unsigned char)(s[2] - (FILTER == 2 ? up[i + 2] : 0));
    }
    return;
  }
  for (size_t x = 0; x < width; x++, s += SRC, out += BPP) {
    for (int c = 0; c < BPP; c++) {
      const unsigned a = x > 0 ? s[c - SRC] : 0;
      const unsigned b = up != nullptr ? up[x * SRC + c] : 0;
      unsigned v = s[c];
      if (FILTER == 1) v -= a;
      if (FILTER == 2) v -= b;
      if (FILTER == 3) v -= (a + b) >> 1;
      out[c] = (unsigned char)v;
    }
  }
}

typedef void (*RowFilter)(const unsigned char*, const unsigned char*, size_t, unsigned char*);

template <int SRC, int BPP>
RowFilter FilterFor(int filter) {
  switch (filter) {
    case 1: return FilterRow<SRC, BPP, 1>;
    case 2: return FilterRow<SRC, BPP, 2>;
    case 3: return FilterRow<SRC, BPP, 3>;
    default: return FilterRow<SRC, BPP, 0>;
  }
}

// Rows are filtered a band at a time into a small buffer and fed to deflate,
// which gives the same stream as one call over all the filtered rows. The
// stream is zlib's: its two header bytes, the raw deflate data, and the
// Adler-32 of the rows, summed here while each band is fresh.
const size_t kBandBytes = 256 * 1024;
const int kLevel = 2;

// Deflates the filtered rows (level 2) into out; false when they do not fit in
// *outBytes, else *outBytes is the stream's length.
bool DeflateRows(const unsigned char* src, size_t width, size_t height, size_t srcStride, size_t rowBytes,
                 RowFilter filterRow, unsigned char* out, uLongf* outBytes) {
  if (*outBytes < 6) return false;
  const size_t rowsPerBand = rowBytes >= kBandBytes ? 1 : kBandBytes / rowBytes;
  unsigned char* band = (unsigned char*)malloc(rowsPerBand * rowBytes);
  if (band == nullptr) return false;
  z_stream z;
  memset(&z, 0, sizeof z);
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    free(band);
    return false;
  }
  // The header of a 32 KB window at levels 2 to 5, as deflate writes it.
  out[0] = 0x78, out[1] = 0x5E;
  z.next_out = out + 2;
  size_t left = *outBytes - 2;  // the checksum's room too, as one zlib stream has it
  unsigned adler = 1;
  int rc = Z_OK;
  for (size_t y = 0; y < height && rc == Z_OK;) {
    const size_t rows = height - y < rowsPerBand ? height - y : rowsPerBand;
    for (size_t r = 0; r < rows; r++, y++) {
      const unsigned char* s = src + y * srcStride;
      filterRow(s, y > 0 ? s - srcStride : nullptr, width, band + r * rowBytes);
    }
    adler = Adler32(adler, band, rows * rowBytes);
    const int flush = y == height ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = band;
    z.avail_in = (uInt)(rows * rowBytes);
    do {
      const uInt room = left > (size_t)UINT_MAX ? UINT_MAX : (uInt)left;
      z.avail_out = room;
      rc = deflate(&z, flush);
      left -= room - z.avail_out;
    } while (rc == Z_OK && z.avail_in > 0 && left > 0);
    if (rc == Z_OK && (z.avail_in > 0 || (flush == Z_FINISH))) rc = Z_BUF_ERROR;  // no room left
  }
  const bool done = rc == Z_STREAM_END;
  const size_t raw = (size_t)z.total_out;
  deflateEnd(&z);
  free(band);
  if (!done || raw + 6 > *outBytes) return false;
  PutB32(out + 2 + raw, adler);
  *outBytes = (uLongf)(raw + 6);
  return true;
}

// The finished CRC-32 of the 4 type bytes followed by len data bytes (zlib's
// CRC is the same as PNG's).
unsigned long ChunkCrc(const unsigned char* type, const unsigned char* data, size_t len) {
  uLong c = crc32(0L, type, 4);
  return crc32_z(c, data, len);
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
  RowFilter filterRow;
  size_t srcStride;
  switch (bpp) {
    case 3: filterRow = FilterFor<4, 3>(filter), srcStride = width * 4; break;
    case 4: filterRow = FilterFor<4, 4>(filter), srcStride = width * 4; break;
    default: filterRow = FilterFor<1, 1>(filter), srcStride = width; break;
  }

  // The stream goes straight into the block; deflate stops at the capacity.
  unsigned char* b = (unsigned char*)block;
  uLongf streamBytes = (uLongf)(capacity - 57);
  if (!DeflateRows(in->data, width, height, srcStride, width * bpp + 1, filterRow, b + 41, &streamBytes)) return;

  memcpy(b, kSignature, 8);
  PutB32(b + 8, 13);
  memcpy(b + 12, "IHDR", 4);
  PutB32(b + 16, width);
  PutB32(b + 20, height);
  b[24] = 8, b[25] = colourType, b[26] = 0, b[27] = 0, b[28] = 0;
  PutB32(b + 29, ChunkCrc(b + 12, b + 16, 13));
  PutB32(b + 33, streamBytes);
  memcpy(b + 37, "IDAT", 4);
  unsigned char* end = b + 41 + streamBytes;
  PutB32(end, ChunkCrc(b + 37, b + 41, streamBytes));
  PutB32(end + 4, 0);
  memcpy(end + 8, "IEND", 4);
  PutB32(end + 12, ChunkCrc(end + 8, end + 12, 0));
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
