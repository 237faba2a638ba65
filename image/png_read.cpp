// PNG reading: the CRC-32 and byte-order helpers, the row reconstruction
// filters, and the reader of files and memory blocks.
#include "image/png.h"

#include <zlib.h>  // Required for: inflate

#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the four-byte Paeth rows
#endif
#include <mutex>  // Required for: std::call_once

int PNG_Opacity = 255;
float PNG_valueofbeefsteack = 0.2f;
unsigned long crc_table[256];
int crc_table_computed = 0;

namespace {

std::once_flag crcTableOnce;

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Widest side the memory reader accepts.
constexpr unsigned kMemoryMaxSide = 1048576;

}  // namespace

// ---------------------------------------------------------------------------
// CRC-32 and small helpers

void make_crc_table() {
  // Encoders and readers run on several threads at once: the table is filled
  // exactly once, and every caller waits until it is complete.
  std::call_once(crcTableOnce, [] {
    for (unsigned long n = 0; n < 256; n++) {
      unsigned long c = n;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
      crc_table[n] = c;
    }
    crc_table_computed = 1;
  });
}

unsigned long update_crc(unsigned long c, const unsigned char* buf, int len) {
  make_crc_table();
  for (int n = 0; n < len; n++) c = crc_table[(c ^ buf[n]) & 0xFF] ^ (c >> 8);
  return c;
}

unsigned long crc(const unsigned char* type, const unsigned char* buf, int len) {
  unsigned long c = update_crc(0xFFFFFFFFUL, type, 4);
  c = update_crc(c, buf, len);
  return (c ^ 0xFFFFFFFFUL) & 0xFFFFFFFFUL;
}

unsigned int B00(const unsigned char* p) {
  return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

unsigned int ib(unsigned int v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

int pi_abs(int value) { return value < 0 ? (int)(0u - (unsigned)value) : value; }

float iabs(int value) { return value < 0 ? -(float)value : (float)value; }

unsigned int PAETH(unsigned int a, unsigned int b, unsigned int c) {
  const int p = (int)a + (int)b - (int)c;
  const int pa = pi_abs(p - (int)a), pb = pi_abs(p - (int)b), pc = pi_abs(p - (int)c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// ---------------------------------------------------------------------------
// Row reconstruction

namespace {

// The Paeth predictor without branches on its choices, for the inner loops.
inline unsigned char Paeth(int a, int b, int c) {
  int pa = b - c, pb = a - c, pc = pa + pb;
  pa = pa < 0 ? -pa : pa;
  pb = pb < 0 ? -pb : pb;
  pc = pc < 0 ? -pc : pc;
  const int bc = pb <= pc ? b : c;
  return (unsigned char)(pa <= pb && pa <= pc ? a : bc);
}

#if defined(__SSE2__)
// Paeth over four-byte pixels, the four channels side by side in 16-bit lanes.
// The first pixel's left and upper-left bytes are 0, which predicts the byte
// above, as the format asks.
void PaethRow4(const unsigned char* in, const unsigned char* prev, unsigned char* out, size_t rowBytes) {
  const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xFF);
  __m128i a = zero, c = zero;
  for (size_t i = 0; i + 4 <= rowBytes; i += 4) {
    uint32_t word;
    memcpy(&word, prev + i, 4);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)word), zero);
    memcpy(&word, in + i, 4);
    const __m128i x = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)word), zero);
    __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
    __m128i pc = _mm_add_epi16(pa, pb);
    pa = _mm_max_epi16(pa, _mm_sub_epi16(zero, pa));
    pb = _mm_max_epi16(pb, _mm_sub_epi16(zero, pb));
    pc = _mm_max_epi16(pc, _mm_sub_epi16(zero, pc));
    const __m128i least = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    // a where pa is least, else b where pb is, else c.
    const __m128i useA = _mm_cmpeq_epi16(least, pa), useB = _mm_cmpeq_epi16(least, pb);
    __m128i predictor = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
    predictor = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, predictor));
    a = _mm_and_si128(_mm_add_epi16(x, predictor), low);
    word = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(a, a));
    memcpy(out + i, &word, 4);
    c = b;
  }
}
#endif

#if defined(__SSE2__)
inline __m128i Load4(const unsigned char* p) {
  uint32_t word;
  memcpy(&word, p, 4);
  return _mm_cvtsi32_si128((int)word);
}

inline void Store4(unsigned char* p, __m128i v) {
  const uint32_t word = (uint32_t)_mm_cvtsi128_si32(v);
  memcpy(p, &word, 4);
}

// Sub over four-byte pixels: the pixel to the left stays in a register.
void SubRow4(const unsigned char* in, unsigned char* out, size_t rowBytes) {
  __m128i a = _mm_setzero_si128();
  for (size_t i = 0; i + 4 <= rowBytes; i += 4) {
    a = _mm_add_epi8(Load4(in + i), a);
    Store4(out + i, a);
  }
}

// Average over four-byte pixels with a row above; the first pixel's left is 0.
// The byte average rounds up: the odd sums' low bit comes off.
void AverageRow4(const unsigned char* in, const unsigned char* prev, unsigned char* out, size_t rowBytes) {
  const __m128i one = _mm_set1_epi8(1);
  __m128i a = _mm_setzero_si128();
  for (size_t i = 0; i + 4 <= rowBytes; i += 4) {
    const __m128i b = Load4(prev + i);
    const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    a = _mm_add_epi8(Load4(in + i), mean);
    Store4(out + i, a);
  }
}
#endif

// Rebuilds one row of rowBytes bytes: `in` holds its filtered bytes, `prev` the
// rebuilt row above (null for the top row, whose bytes above count as 0).
// Filter types above 4 are taken as Paeth.
template <int BPP>
void UnfilterRow(unsigned filter, const unsigned char* in, const unsigned char* prev, unsigned char* out,
                 size_t rowBytes) {
  const size_t first = rowBytes < (size_t)BPP ? rowBytes : (size_t)BPP;
  switch (filter) {
    case 0:
      memcpy(out, in, rowBytes);
      return;
    case 1:
#if defined(__SSE2__)
      if (BPP == 4 && rowBytes % 4 == 0) {
        SubRow4(in, out, rowBytes);
        return;
      }
#endif
      memcpy(out, in, first);
      for (size_t i = BPP; i < rowBytes; i++) out[i] = (unsigned char)(in[i] + out[i - BPP]);
      return;
    case 2:
      if (prev == nullptr) {
        memcpy(out, in, rowBytes);
      } else {
        for (size_t i = 0; i < rowBytes; i++) out[i] = (unsigned char)(in[i] + prev[i]);
      }
      return;
    case 3:
      if (prev == nullptr) {
        memcpy(out, in, first);
        for (size_t i = BPP; i < rowBytes; i++) out[i] = (unsigned char)(in[i] + (out[i - BPP] >> 1));
      } else {
#if defined(__SSE2__)
        if (BPP == 4 && rowBytes % 4 == 0) {
          AverageRow4(in, prev, out, rowBytes);
          return;
        }
#endif
        for (size_t i = 0; i < first; i++) out[i] = (unsigned char)(in[i] + (prev[i] >> 1));
        for (size_t i = BPP; i < rowBytes; i++)
          out[i] = (unsigned char)(in[i] + ((out[i - BPP] + prev[i]) >> 1));
      }
      return;
    default:
      // Paeth: on the top row the predictor is the left byte, in the first
      // pixel the byte above.
      if (prev == nullptr) {
        memcpy(out, in, first);
        for (size_t i = BPP; i < rowBytes; i++) out[i] = (unsigned char)(in[i] + out[i - BPP]);
      } else {
#if defined(__SSE2__)
        if (BPP == 4 && rowBytes % 4 == 0) {
          PaethRow4(in, prev, out, rowBytes);
          return;
        }
#endif
        for (size_t i = 0; i < first; i++) out[i] = (unsigned char)(in[i] + prev[i]);
        for (size_t i = BPP; i < rowBytes; i++)
          out[i] = (unsigned char)(in[i] + Paeth(out[i - BPP], prev[i], prev[i - BPP]));
      }
      return;
  }
}

void Unfilter(int bpp, unsigned filter, const unsigned char* in, const unsigned char* prev, unsigned char* out,
              size_t rowBytes) {
  if (bpp == 4) {
    UnfilterRow<4>(filter, in, prev, out, rowBytes);
  } else if (bpp == 3) {
    UnfilterRow<3>(filter, in, prev, out, rowBytes);
  } else {
    UnfilterRow<1>(filter, in, prev, out, rowBytes);
  }
}

// Row `row` of the named functions' buffers, rows without filter-type bytes.
void RebuildRow(int bpp, unsigned filter, int row, char* filtered, char* rebuilt, const HEADER& header) {
  if (row < 0 || filtered == nullptr || rebuilt == nullptr) return;
  const size_t stride = (size_t)header.width * (size_t)bpp;
  const unsigned char* in = (const unsigned char*)filtered + (size_t)row * stride;
  unsigned char* out = (unsigned char*)rebuilt + (size_t)row * stride;
  Unfilter(bpp, filter, in, row > 0 ? out - stride : nullptr, out, stride);
}

}  // namespace

void FilterNONE(int row, char* f, char* r, const HEADER& h) { RebuildRow(3, 0, row, f, r, h); }
void FilterSUB(int row, char* f, char* r, const HEADER& h) { RebuildRow(3, 1, row, f, r, h); }
void FilterUP(int row, char* f, char* r, const HEADER& h) { RebuildRow(3, 2, row, f, r, h); }
void FilterAVERAGE(int row, char* f, char* r, const HEADER& h) { RebuildRow(3, 3, row, f, r, h); }
void FilterPAETH(int row, char* f, char* r, const HEADER& h) { RebuildRow(3, 4, row, f, r, h); }
void AFilterNONE(int row, char* f, char* r, const HEADER& h) { RebuildRow(4, 0, row, f, r, h); }
void AFilterSUB(int row, char* f, char* r, const HEADER& h) { RebuildRow(4, 1, row, f, r, h); }
void AFilterUP(int row, char* f, char* r, const HEADER& h) { RebuildRow(4, 2, row, f, r, h); }
void AFilterAVERAGE(int row, char* f, char* r, const HEADER& h) { RebuildRow(4, 3, row, f, r, h); }
void AFilterPAETH(int row, char* f, char* r, const HEADER& h) { RebuildRow(4, 4, row, f, r, h); }
void gFilterNONE(int row, char* f, char* r, const HEADER& h) { RebuildRow(1, 0, row, f, r, h); }
void gFilterSUB(int row, char* f, char* r, const HEADER& h) { RebuildRow(1, 1, row, f, r, h); }
void gFilterUP(int row, char* f, char* r, const HEADER& h) { RebuildRow(1, 2, row, f, r, h); }
void gFilterAVERAGE(int row, char* f, char* r, const HEADER& h) { RebuildRow(1, 3, row, f, r, h); }
void gFilterPAETH(int row, char* f, char* r, const HEADER& h) { RebuildRow(1, 4, row, f, r, h); }

// ---------------------------------------------------------------------------
// Reader

namespace {

// How the fourth byte of truecolour pixels is made, and the palette mode.
struct AlphaMode {
  unsigned char mode;
  bool fromFile;
  unsigned char opacity;  // mode 6
  unsigned char global;   // PNG_Opacity, modes 1 and 7
  float threshold;        // PNG_valueofbeefsteack, mode 2 of files
};

// The luminance on a scale of 0 to 1, in single precision, each step rounded
// on its own (no fused multiply-add).
inline float Luminance(unsigned r, unsigned g, unsigned b) {
  float l = (float)r * 0.0007843138f;
  const float lg = (float)g * 0.0027450982f;
  l = l + lg;
  const float lb = (float)b * 0.0003921569f;
  l = l + lb;
  return l;
}

inline unsigned char Truncated(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : (unsigned char)(int)v;
}

// One rebuilt RGB row into RGBA pixels of the record.
void RgbRow(const unsigned char* rgb, unsigned char* out, size_t width, const AlphaMode& m) {
  unsigned char fixed;
  switch (m.mode) {
    case 0: fixed = 255; break;
    case 3: fixed = 128; break;
    case 4: fixed = 70; break;
    case 5: fixed = 150; break;
    case 6: fixed = m.opacity; break;
    default: fixed = 0; break;
  }
  const bool computed = m.mode == 1 || m.mode == 2 || (m.mode == 7 && m.fromFile);
  if (!computed) {
    // A mode that writes no fourth byte leaves the zeroed buffer's 0.
    const bool writes = m.mode <= 6;
    for (size_t x = 0; x < width; x++, rgb += 3, out += 4) {
      out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
      if (writes) out[3] = fixed;
    }
    return;
  }
  for (size_t x = 0; x < width; x++, rgb += 3, out += 4) {
    const unsigned r = rgb[0], g = rgb[1], b = rgb[2];
    out[0] = (unsigned char)r, out[1] = (unsigned char)g, out[2] = (unsigned char)b;
    if (m.mode == 1) {
      out[3] = r + g + b > 9 ? m.global : 0;
    } else if (m.mode == 2) {
      const float l = Luminance(r, g, b);
      if (l > 0.7f) {
        out[3] = 255;
      } else if (m.fromFile) {
        out[3] = l >= m.threshold ? Truncated((l - m.threshold) * 510.0f) : 0;
      } else {
        out[3] = Truncated(l * 364.28574f);
      }
    } else if (r >= 253 && g <= 2 && b >= 253) {  // mode 7: magenta is the colour key
      out[0] = out[1] = out[2] = out[3] = 0;
    } else {
      out[3] = m.global;
    }
  }
}

// Walks the chunks from byte `pos`: *pos moves past the chunk and its data are
// returned. False at IEND, at the end of the data, or when a chunk (with its
// CRC) runs past the end: a file cut short ends the walk there.
bool NextChunk(const unsigned char* p, size_t length, size_t* pos, const unsigned char** type,
               const unsigned char** data, size_t* size) {
  if (*pos > length || length - *pos < 12) return false;
  const size_t n = B00(p + *pos);
  if (n > length - *pos - 12) return false;
  *type = p + *pos + 4;
  *data = p + *pos + 8;
  *size = n;
  *pos += 12 + n;
  return memcmp(*type, "IEND", 4) != 0;
}

// Where rebuilt rows go: straight into the record's pixels (grey, RGBA, and
// palette indices under 'X'), or through a pair of row buffers into RGBA.
struct RowSink {
  unsigned char* data;
  unsigned char* rows;  // null when rows are rebuilt in place
  const unsigned char* palette;
  const AlphaMode* mode;
  size_t width, rowBytes;
  int bpp;
  unsigned colourType;

  // Row y from its filter-type byte and filtered bytes.
  void Put(size_t y, const unsigned char* in) {
    if (rows == nullptr) {
      unsigned char* row = data + y * rowBytes;
      Unfilter(bpp, in[0], in + 1, y > 0 ? row - rowBytes : nullptr, row, rowBytes);
      return;
    }
    unsigned char* row = rows + (y & 1) * rowBytes;
    Unfilter(bpp, in[0], in + 1, y > 0 ? rows + ((y - 1) & 1) * rowBytes : nullptr, row, rowBytes);
    unsigned char* o = data + y * width * 4;
    if (colourType == 2) {
      RgbRow(row, o, width, *mode);
      return;
    }
    for (size_t x = 0; x < width; x++, o += 4) {
      const unsigned char* e = palette + row[x] * 3;
      o[0] = e[0], o[1] = e[1], o[2] = e[2], o[3] = 255;
    }
  }
};

// Inflates the IDAT chunks in file order through a window of a few rows and
// hands each complete row to the sink. True only when the zlib stream is whole
// (its checksum included) and holds exactly one filter-type byte and the bytes
// of every row.
bool InflateRows(const unsigned char* p, size_t length, size_t height, RowSink& sink) {
  const size_t rowSize = sink.rowBytes + 1;
  const size_t windowRows = rowSize >= (128u << 10) ? 1 : (128u << 10) / rowSize;
  const size_t windowBytes = windowRows * rowSize;
  unsigned char* window = (unsigned char*)malloc(windowBytes);
  z_stream z;
  memset(&z, 0, sizeof z);
  if (window == nullptr || inflateInit(&z) != Z_OK) {
    free(window);
    return false;
  }
  const unsigned char *type, *chunk;
  size_t size, pos = 33, y = 0, filled = 0;
  bool ended = false, failed = false;
  while (!ended && !failed && NextChunk(p, length, &pos, &type, &chunk, &size)) {
    if (memcmp(type, "IDAT", 4) != 0) continue;
    z.next_in = (Bytef*)chunk;
    z.avail_in = (uInt)size;
    do {
      // The window never holds more than windowBytes, so its size fits zlib's counters.
      z.next_out = window + filled;
      z.avail_out = (uInt)(windowBytes - filled);
      const int result = inflate(&z, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        ended = true;
      } else if (result != Z_OK && result != Z_BUF_ERROR) {
        failed = true;
        break;
      }
      filled = windowBytes - z.avail_out;
      const size_t ready = filled / rowSize;
      if (ready > height - y) {  // more rows than the picture has
        failed = true;
        break;
      }
      for (size_t r = 0; r < ready; r++) sink.Put(y + r, window + r * rowSize);
      y += ready;
      filled -= ready * rowSize;
      if (filled > 0 && ready > 0) memmove(window, window + ready * rowSize, filled);
    } while (!ended && (z.avail_in > 0 || z.avail_out == 0));
  }
  inflateEnd(&z);
  free(window);
  return ended && !failed && y == height && filled == 0;
}

// Decodes a whole PNG file image into `out`. False, with `out` untouched, when
// the data are refused.
bool DecodePng(const unsigned char* p, size_t length, const AlphaMode& m, IMAGE_DATAS* out) {
  // Signature and header chunk.
  if (length < 33 || memcmp(p, kSignature, 8) != 0) return false;
  if (B00(p + 8) != 13 || memcmp(p + 12, "IHDR", 4) != 0) return false;
  HEADER header;
  memcpy(header.ihdr, p + 16, 13);
  header.width = B00(p + 16);
  header.height = B00(p + 20);
  if (!m.fromFile && (header.width > kMemoryMaxSide || header.height > kMemoryMaxSide)) return false;
  if (m.fromFile && crc(p + 12, p + 16, 13) != B00(p + 29)) return false;
  const unsigned depth = header.ihdr[8], colourType = header.ihdr[9], interlace = header.ihdr[12];
  if (depth != 8 || interlace != 0) return false;
  int bpp;
  switch (colourType) {
    case 0: case 3: bpp = 1; break;
    case 2: bpp = 3; break;
    case 6: bpp = 4; break;
    default: return false;  // grey with alpha, and values that are not PNG colour types
  }
  const size_t width = header.width, height = header.height;
  const size_t rawBytes = ImageBytes((long long)width, (long long)height, bpp);
  const size_t outBytes = ImageBytes((long long)width, (long long)height, colourType == 0 ? 1 : 4);
  if (rawBytes == 0 || outBytes == 0) return false;
  const size_t rowBytes = width * (size_t)bpp;

  // First pass over the chunks: the palette (the last PLTE counts) and
  // whether there are image data at all.
  unsigned char palette[768] = {0};
  const unsigned char *type, *chunk;
  size_t size, idatChunks = 0, pos = 33;
  while (NextChunk(p, length, &pos, &type, &chunk, &size)) {
    if (memcmp(type, "IDAT", 4) == 0) {
      idatChunks++;
    } else if (memcmp(type, "PLTE", 4) == 0) {
      if (size > sizeof palette) return false;
      memcpy(palette, chunk, size);
    }
  }
  if (idatChunks == 0) return false;

  // Colour types 2 and 3 rebuild each row in a pair of row buffers first; the
  // others rebuild straight into the record's pixels.
  const bool direct = colourType == 0 || colourType == 6 || (colourType == 3 && m.fromFile && m.mode == 'X');
  RowSink sink{};
  sink.data = (unsigned char*)calloc(outBytes, 1);
  sink.rows = direct ? nullptr : (unsigned char*)malloc(2 * rowBytes);
  sink.palette = palette;
  sink.mode = &m;
  sink.width = width;
  sink.rowBytes = rowBytes;
  sink.bpp = bpp;
  sink.colourType = colourType;
  const bool ok = sink.data != nullptr && (direct || sink.rows != nullptr) && InflateRows(p, length, height, sink);
  free(sink.rows);
  if (!ok) {
    free(sink.data);
    return false;
  }
  out->data = sink.data;
  out->width = (int)width;
  out->height = (int)height;
  out->alpha = colourType == 6;
  out->grayscale = colourType == 0;
  return true;
}

// A width x height picture of four-byte pixels all set to `value`; an empty
// record when even that cannot be allocated.
void Placeholder(IMAGE_DATAS* out, int side, unsigned char value, int alpha) {
  const size_t bytes = (size_t)side * side * 4;
  out->data = (unsigned char*)malloc(bytes);
  if (out->data == nullptr) {
    out->width = out->height = out->alpha = out->grayscale = 0;
    return;
  }
  memset(out->data, value, bytes);
  out->width = out->height = side;
  out->alpha = alpha;
  out->grayscale = 0;
}

}  // namespace

namespace {

enum FileRead { FILE_UNREAD, FILE_REFUSED, FILE_DECODED };

FileRead ReadPng(const char* name, IMAGE_DATAS* out, char mode) {
  if (name == nullptr || out == nullptr) return FILE_UNREAD;
  size_t length = 0;
  unsigned char* file = ReadWholeFile(name, &length);
  if (file == nullptr) return FILE_UNREAD;
  const unsigned char global = (unsigned char)PNG_Opacity;
  const AlphaMode m{(unsigned char)mode, true, global, global, PNG_valueofbeefsteack};
  const bool decoded = DecodePng(file, length, m, out);
  free(file);
  return decoded ? FILE_DECODED : FILE_REFUSED;
}

}  // namespace

void READ_PNG(const char* name, IMAGE_DATAS* out, char mode) {
  if (ReadPng(name, out, mode) == FILE_REFUSED) Placeholder(out, 16, 0, 0);
}

bool ReadPngFile(const char* name, IMAGE_DATAS* out, char mode) { return ReadPng(name, out, mode) == FILE_DECODED; }

void _READ_PNG_FROM_MEM(const char* block, int length, IMAGE_DATAS* out, char mode, int opacity) {
  if (out == nullptr) return;
  const AlphaMode m{(unsigned char)mode, false, (unsigned char)opacity, (unsigned char)PNG_Opacity,
                    PNG_valueofbeefsteack};
  if (block == nullptr || length < 0 || !DecodePng((const unsigned char*)block, (size_t)length, m, out))
    Placeholder(out, 8, 255, 1);
}

void READ_PNG_FROM_MEM(const char* block, int length, IMAGE_DATAS* out, char mode) {
  _READ_PNG_FROM_MEM(block, length, out, mode, PNG_Opacity);
}

int ALPHA_READ_PNG_FROM_MEM(const char* block, int length, IMAGE_DATAS*, int) {
  return block != nullptr && length > 25 && (unsigned char)block[25] == 6 ? 1 : 0;
}
