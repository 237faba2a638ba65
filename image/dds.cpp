// DDS reader: checks the header, recognises the pixel format, reads the top-level
// image's data and decodes it (masks, DXT1-5, RXGB, ATI1N, 3Dc, 16-bit and float
// channels) into four bytes a pixel.
#include "image/dds.h"

#include <pthread.h>   // Required for: decoding large pictures in bands
#include <unistd.h>    // Required for: sysconf

#include <cmath>    // Required for: sqrt
#include <cstdint>  // Required for: uint32_t, uint64_t
#include <cstdlib>
#include <cstring>

#include "foundation/regularfile.h"  // Required for: OpenRegularFile(), RegularFileBytesLeft()

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>  // Required for: the AVX2 block decoders
#define DDS_X86 1
#else
#define DDS_X86 0
#endif

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are packed as little-endian words");

bool DdsVectorDecoding = true;

namespace {

constexpr unsigned kFlagPitch = 0x8;
constexpr unsigned kFlagLinearSize = 0x80000;
constexpr unsigned kPixelAlpha = 0x1;
constexpr unsigned kPixelFourCC = 0x4;
constexpr unsigned kPixelLuminance = 0x20000;
constexpr unsigned kCapsComplex = 0x8;
constexpr unsigned kCaps2CubeMap = 0x200;

constexpr unsigned FourCC(const char* s) {
  return (unsigned)(unsigned char)s[0] | (unsigned)(unsigned char)s[1] << 8 | (unsigned)(unsigned char)s[2] << 16 |
         (unsigned)(unsigned char)s[3] << 24;
}

// Formats named by their FourCC and the bytes of each block (4 x 4 pixels) or pixel.
struct FourCCFormat {
  unsigned fourCC;
  int code;
  unsigned bytes;
  bool perBlock;
};
constexpr FourCCFormat kFourCCFormats[] = {
    {FourCC("DXT1"), DDS_DXT1, 8, true},
    {FourCC("DXT2"), DDS_DXT2, 16, true},
    {FourCC("DXT3"), DDS_DXT3, 16, true},
    {FourCC("DXT4"), DDS_DXT4, 16, true},
    {FourCC("DXT5"), DDS_DXT5, 16, true},
    {FourCC("ATI2"), DDS_3DC, 16, true},
    {FourCC("ATI1"), DDS_ATI1N, 8, true},
    {FourCC("RXGB"), DDS_RXGB, 16, true},
    {36, DDS_A16B16G16R16, 8, false},
    {111, DDS_R16F, 2, false},
    {112, DDS_G16R16F, 4, false},
    {113, DDS_A16B16G16R16F, 8, false},
    {114, DDS_R32F, 4, false},
    {115, DDS_G32R32F, 8, false},
    {116, DDS_A32B32G32R32F, 16, false},
};

inline unsigned Le16(const unsigned char* p) { return p[0] | (unsigned)p[1] << 8; }
inline uint32_t Le32(const unsigned char* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline uint64_t Le48(const unsigned char* p) { return Le16(p) | (uint64_t)Le32(p + 2) << 16; }

// A pixel as one word: red in the low byte, alpha in the high byte.
inline uint32_t Pack(unsigned r, unsigned g, unsigned b, unsigned a) { return r | g << 8 | b << 16 | a << 24; }

// The four colours of an 8-byte colour block. replicate: endpoints widened with
// their top bits; threeColour: c0 <= c1 selects the half-way colour and a
// transparent fourth colour. Choices are made with masks: random blocks would
// defeat branch prediction.
inline void ColourTable(const unsigned char* block, bool replicate, bool threeColour, uint32_t out[4]) {
  const unsigned c0 = Le16(block), c1 = Le16(block + 2);
  unsigned r0 = c0 >> 11, g0 = (c0 >> 5) & 63, b0 = c0 & 31;
  unsigned r1 = c1 >> 11, g1 = (c1 >> 5) & 63, b1 = c1 & 31;
  if (replicate) {
    r0 = r0 << 3 | r0 >> 2, g0 = g0 << 2 | g0 >> 3, b0 = b0 << 3 | b0 >> 2;
    r1 = r1 << 3 | r1 >> 2, g1 = g1 << 2 | g1 >> 3, b1 = b1 << 3 | b1 >> 2;
  } else {
    r0 <<= 3, g0 <<= 2, b0 <<= 3;
    r1 <<= 3, g1 <<= 2, b1 <<= 3;
  }
  out[0] = Pack(r0, g0, b0, 255);
  out[1] = Pack(r1, g1, b1, 255);
  const uint32_t third = Pack((2 * r0 + r1 + 1) / 3, (2 * g0 + g1 + 1) / 3, (2 * b0 + b1 + 1) / 3, 255);
  const uint32_t twoThirds = Pack((r0 + 2 * r1 + 1) / 3, (g0 + 2 * g1 + 1) / 3, (b0 + 2 * b1 + 1) / 3, 255);
  if (!threeColour) {
    out[2] = third, out[3] = twoThirds;
    return;
  }
  const uint32_t half = Pack((r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2, 255);
  const uint32_t three = 0u - (uint32_t)(c0 <= c1);
  out[2] = (half & three) | (third & ~three);
  out[3] = twoThirds & ~(three & 0xFF000000u);
}

// The eight values of an interpolated alpha block (bytes 0 and 1 the endpoints),
// shifted into the alpha byte.
inline void AlphaTable(const unsigned char* block, uint32_t out[8]) {
  const unsigned a0 = block[0], a1 = block[1];
  const uint32_t seven = 0u - (uint32_t)(a0 > a1);
  out[0] = a0 << 24, out[1] = a1 << 24;
  for (unsigned i = 1; i < 5; i++) {
    const uint32_t s = ((7 - i) * a0 + i * a1 + 3) / 7, f = ((5 - i) * a0 + i * a1 + 2) / 5;
    out[i + 1] = ((s & seven) | (f & ~seven)) << 24;
  }
  out[6] = ((2 * a0 + 5 * a1 + 3) / 7 & seven) << 24;
  out[7] = (((a0 + 6 * a1 + 3) / 7 & seven) | (255 & ~seven)) << 24;
}

// The eight values of an ATI1N / 3Dc channel block (steps truncated toward c0).
inline void ChannelTable(const unsigned char* block, unsigned out[8]) {
  const int c0 = block[0], c1 = block[1];
  out[0] = (unsigned)c0, out[1] = (unsigned)c1;
  if (c0 > c1) {
    for (int i = 2; i < 8; i++) out[i] = (unsigned)(c0 + (c1 - c0) * (i - 1) / 7);
  } else {
    for (int i = 2; i < 6; i++) out[i] = (unsigned)(c0 + (c1 - c0) * (i - 1) / 5);
    out[6] = 0, out[7] = 255;
  }
}

// Pixel k (row-major) of a block whose top-left pixel is at out.
inline void Store(unsigned char* out, size_t stride, int k, uint32_t pixel) {
  memcpy(out + (size_t)(k >> 2) * stride + (size_t)(k & 3) * 4, &pixel, 4);
}

// A band of block rows, counted over all slices (row z x down + by), and the
// picture's first block.
struct Band {
  IMAGEDDS* image;
  const unsigned char* src;
  size_t blockBytes;
  size_t first, last;
};

// Decodes the blocks of a band: Interior()(block, out, stride) for blocks inside
// the picture, in place; Edge() for the others, into a scratch block whose
// visible pixels are then copied. Both store 16 pixels with Store.
template <class Interior, class Edge>
__attribute__((always_inline)) inline void DecodeBand(const Band& band) {
  const IMAGEDDS* image = band.image;
  const size_t w = (size_t)image->width, h = (size_t)image->height;
  const size_t across = (w + 3) / 4, down = (h + 3) / 4, stride = w * 4;
  const Interior interior;
  const Edge edge;
  unsigned char scratch[64];
  const unsigned char* src = band.src + band.first * across * band.blockBytes;
  for (size_t row = band.first; row < band.last; row++) {
    const size_t by = row % down, rows = h - by * 4 < 4 ? h - by * 4 : 4;
    unsigned char* line = image->data + row / down * image->planeSize + by * 4 * stride;
    for (size_t bx = 0; bx < across; bx++, src += band.blockBytes) {
      unsigned char* out = line + bx * 16;
      if (rows == 4 && bx * 4 + 4 <= w) {
        interior(src, out, stride);
      } else {
        edge(src, scratch, 16);
        const size_t cols = w - bx * 4 < 4 ? w - bx * 4 : 4;
        for (size_t r = 0; r < rows; r++) memcpy(out + r * stride, scratch + 16 * r, cols * 4);
      }
    }
  }
}

template <class Interior, class Edge>
void* BandThread(void* band) {
  DecodeBand<Interior, Edge>(*(const Band*)band);
  return nullptr;
}

// Pictures of at least this many blocks are shared among threads, each taking at
// least kBlocksPerThread blocks.
constexpr size_t kThreadedBlocks = 65536;
constexpr size_t kBlocksPerThread = 16384;
constexpr int kMaxThreads = 8;

// Decodes every block of the picture with run (a BandThread); false when the data
// holds fewer blocks than the picture needs. A thread that can't be started
// leaves its band to the calling thread.
bool RunBands(IMAGEDDS* image, const unsigned char* src, size_t srcSize, size_t blockBytes, void* (*run)(void*)) {
  if (src == nullptr || image == nullptr || image->data == nullptr) return false;
  const size_t across = ((size_t)image->width + 3) / 4, rows = ((size_t)image->height + 3) / 4 * (size_t)image->depth;
  if (srcSize / blockBytes / across < rows) return false;
  size_t threads = 1;
  if (across * rows >= kThreadedBlocks) {
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    threads = cpus > 1 ? (size_t)cpus : 1;
    if (threads > (size_t)kMaxThreads) threads = kMaxThreads;
    if (threads > across * rows / kBlocksPerThread) threads = across * rows / kBlocksPerThread;
  }
  Band bands[kMaxThreads];
  pthread_t ids[kMaxThreads];
  bool started[kMaxThreads] = {};
  for (size_t t = 0; t < threads; t++)
    bands[t] = Band{image, src, blockBytes, rows * t / threads, rows * (t + 1) / threads};
  for (size_t t = 1; t < threads; t++) started[t] = pthread_create(&ids[t], nullptr, run, &bands[t]) == 0;
  run(&bands[0]);
  for (size_t t = 1; t < threads; t++) {
    if (started[t]) {
      pthread_join(ids[t], nullptr);
    } else {
      run(&bands[t]);
    }
  }
  return true;
}

template <class Decode>
bool DecodeBlocks(IMAGEDDS* image, const unsigned char* src, size_t srcSize, size_t blockBytes) {
  return RunBands(image, src, srcSize, blockBytes, BandThread<Decode, Decode>);
}

struct Dxt1Block {
  void operator()(const unsigned char* block, unsigned char* out, size_t stride) const {
    uint32_t colour[4];
    ColourTable(block, true, true, colour);
    const uint32_t index = Le32(block + 4);
    for (int k = 0; k < 16; k++) Store(out, stride, k, colour[index >> (2 * k) & 3]);
  }
};

struct Dxt5Block {
  void operator()(const unsigned char* block, unsigned char* out, size_t stride) const {
    uint32_t colour[4], alpha[8];
    ColourTable(block + 8, true, false, colour);
    AlphaTable(block, alpha);
    for (uint32_t& c : colour) c &= 0x00FFFFFF;
    const uint32_t index = Le32(block + 12);
    const uint64_t bits = Le48(block + 2);
    for (int k = 0; k < 16; k++) Store(out, stride, k, colour[index >> (2 * k) & 3] | alpha[bits >> (3 * k) & 7]);
  }
};

struct Dxt3Block {
  void operator()(const unsigned char* block, unsigned char* out, size_t stride) const {
    uint32_t colour[4];
    ColourTable(block + 8, true, false, colour);
    const uint32_t index = Le32(block + 12);
    const uint64_t alpha = (uint64_t)Le32(block) | (uint64_t)Le32(block + 4) << 32;
    for (int k = 0; k < 16; k++)
      Store(out, stride, k,
            (colour[index >> (2 * k) & 3] & 0x00FFFFFF) | (uint32_t)((alpha >> (4 * k) & 15) * 17) << 24);
  }
};

// The alpha block's value in the red byte; endpoints taken without widening; opaque.
struct RxgbBlock {
  void operator()(const unsigned char* block, unsigned char* out, size_t stride) const {
    uint32_t colour[4], red[8];
    ColourTable(block + 8, false, false, colour);
    AlphaTable(block, red);
    const uint32_t index = Le32(block + 12);
    const uint64_t bits = Le48(block + 2);
    for (int k = 0; k < 16; k++)
      Store(out, stride, k, (colour[index >> (2 * k) & 3] & 0xFFFFFF00) | red[bits >> (3 * k) & 7] >> 24);
  }
};

// One channel a pixel, shown as grey: red, green and blue equal, alpha 255.
struct Ati1nBlock {
  void operator()(const unsigned char* block, unsigned char* out, size_t stride) const {
    unsigned value[8];
    ChannelTable(block, value);
    const uint64_t bits = Le48(block + 2);
    for (int k = 0; k < 16; k++) {
      const unsigned v = value[bits >> (3 * k) & 7];
      Store(out, stride, k, Pack(v, v, v, 255));
    }
  }
};

// Two channels (the first block green, the second red) and blue rebuilt as a
// normal's third component; alpha 255.
struct Ati2Block {
  void operator()(const unsigned char* block, unsigned char* out, size_t stride) const {
    unsigned green[8], red[8];
    ChannelTable(block, green);
    ChannelTable(block + 8, red);
    const uint64_t gBits = Le48(block + 2), rBits = Le48(block + 10);
    for (int k = 0; k < 16; k++) {
      const int r = (int)red[rBits >> (3 * k) & 7], g = (int)green[gBits >> (3 * k) & 7];
      const int t = 127 * 128 - (r - 127) * (r - 128) - (g - 127) * (g - 128);
      const unsigned b = t > 0 ? (unsigned)sqrt((double)t) + 128 : 127;
      Store(out, stride, k, Pack((unsigned)r, (unsigned)g, b, 255));
    }
  }
};

#if DDS_X86
// AVX2 forms of the DXT1 and DXT5 blocks, with the same results: the colour and
// alpha tables computed in 16-bit lanes, the pixels picked with vpermd.
#define DDS_AVX2 __attribute__((target("avx2")))

// The four colours of a colour block as 16 bytes. With threeColour, DXT1's rules
// and alpha; otherwise the four-colour rule with alpha bytes 0.
DDS_AVX2 inline __m128i ColoursAvx2(const unsigned char* block, bool threeColour) {
  const unsigned c0 = Le16(block), c1 = Le16(block + 2);
  const __m128i c = _mm_setr_epi16((short)c0, (short)c0, (short)c0, 0, (short)c1, (short)c1, (short)c1, 0);
  const __m128i m =
      _mm_and_si128(c, _mm_setr_epi16((short)0xF800, 0x07E0, 0x001F, 0, (short)0xF800, 0x07E0, 0x001F, 0));
  // r << 3 | r >> 2, g << 2 | g >> 3, b << 3 | b >> 2, the shifts made by multiplying.
  const __m128i up = _mm_or_si128(_mm_mulhi_epu16(m, _mm_setr_epi16(256, 8192, 0, 0, 256, 8192, 0, 0)),
                                  _mm_mullo_epi16(m, _mm_setr_epi16(0, 0, 8, 0, 0, 0, 8, 0)));
  const __m128i down = _mm_mulhi_epu16(m, _mm_setr_epi16(8, 256, 16384, 0, 8, 256, 16384, 0));
  const __m128i e = _mm_or_si128(up, down);            // c0's channels, then c1's
  const __m128i swapped = _mm_shuffle_epi32(e, 0x4E);  // c1's, then c0's
  // (2 c0 + c1 + 1) / 3 and (c0 + 2 c1 + 1) / 3; x / 3 is (x * 0xAAAB) >> 17 for x < 768.
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(e, e), _mm_add_epi16(swapped, _mm_set1_epi16(1)));
  const __m128i thirds = _mm_srli_epi16(_mm_mulhi_epu16(sum, _mm_set1_epi16((short)0xAAAB)), 1);
  __m128i colours = _mm_packus_epi16(e, thirds);
  if (!threeColour) return colours;
  const __m128i half = _mm_srli_epi16(_mm_add_epi16(e, swapped), 1);
  const __m128i halves = _mm_packus_epi16(e, half);
  const __m128i three = _mm_set1_epi32(-(int)(c0 <= c1));
  colours = _mm_blendv_epi8(colours, halves, _mm_and_si128(three, _mm_setr_epi32(0, 0, -1, 0)));
  const __m128i alpha =
      _mm_andnot_si128(_mm_and_si128(three, _mm_setr_epi32(0, 0, 0, -1)), _mm_set1_epi32((int)0xFF000000));
  return _mm_or_si128(colours, alpha);
}

// The eight interpolated alpha values, each in the top byte of a word.
DDS_AVX2 inline __m256i AlphasAvx2(const unsigned char* block) {
  const __m256i a0 = _mm256_set1_epi16(block[0]), a1 = _mm256_set1_epi16(block[1]);
  // Lanes 0-7 the seven-step rule, 8-15 the five-step rule (lane 15: 1275 / 5 = 255).
  const __m256i w0 = _mm256_setr_epi16(7, 0, 6, 5, 4, 3, 2, 1, 5, 0, 4, 3, 2, 1, 0, 0);
  const __m256i w1 = _mm256_setr_epi16(0, 7, 1, 2, 3, 4, 5, 6, 0, 5, 1, 2, 3, 4, 0, 0);
  const __m256i round = _mm256_setr_epi16(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 0, 1275);
  // x / 7 is (x * 9363) >> 16 for x < 1789, x / 5 is (x * 13108) >> 16 for x < 1278.
  const __m256i divide = _mm256_setr_epi16(9363, 9363, 9363, 9363, 9363, 9363, 9363, 9363, 13108, 13108, 13108, 13108,
                                           13108, 13108, 13108, 13108);
  const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a0, w0), _mm256_mullo_epi16(a1, w1)), round);
  const __m256i values = _mm256_mulhi_epu16(sum, divide);
  const __m128i seven = _mm_set1_epi16(-(short)(block[0] > block[1]));
  const __m128i chosen = _mm_blendv_epi8(_mm256_extracti128_si256(values, 1), _mm256_castsi256_si128(values), seven);
  return _mm256_slli_epi32(_mm256_cvtepu16_epi32(chosen), 24);
}

// Rows 0-1 and 2-3 of a block stored at out.
DDS_AVX2 inline void StoreRows(unsigned char* out, size_t stride, __m256i rows01, __m256i rows23) {
  _mm_storeu_si128((__m128i*)out, _mm256_castsi256_si128(rows01));
  _mm_storeu_si128((__m128i*)(out + stride), _mm256_extracti128_si256(rows01, 1));
  _mm_storeu_si128((__m128i*)(out + 2 * stride), _mm256_castsi256_si128(rows23));
  _mm_storeu_si128((__m128i*)(out + 3 * stride), _mm256_extracti128_si256(rows23, 1));
}

// Pixels 0-7 and 8-15 of a block's 2-bit colour indices.
DDS_AVX2 inline void ColourIndices(uint32_t word, __m256i* first, __m256i* second) {
  const __m256i w = _mm256_set1_epi32((int)word), three = _mm256_set1_epi32(3);
  *first = _mm256_and_si256(_mm256_srlv_epi32(w, _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14)), three);
  *second = _mm256_and_si256(_mm256_srlv_epi32(w, _mm256_setr_epi32(16, 18, 20, 22, 24, 26, 28, 30)), three);
}

struct Dxt1BlockAvx2 {
  DDS_AVX2 void operator()(const unsigned char* block, unsigned char* out, size_t stride) const {
    const __m256i table = _mm256_broadcastsi128_si256(ColoursAvx2(block, true));
    __m256i first, second;
    ColourIndices(Le32(block + 4), &first, &second);
    StoreRows(out, stride, _mm256_permutevar8x32_epi32(table, first), _mm256_permutevar8x32_epi32(table, second));
  }
};

struct Dxt5BlockAvx2 {
  DDS_AVX2 void operator()(const unsigned char* block, unsigned char* out, size_t stride) const {
    const __m256i colours = _mm256_broadcastsi128_si256(ColoursAvx2(block + 8, false));
    const __m256i alphas = AlphasAvx2(block);
    __m256i first, second;
    ColourIndices(Le32(block + 12), &first, &second);
    const uint64_t bits = Le48(block + 2);
    const __m256i steps = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21), seven = _mm256_set1_epi32(7);
    const __m256i a01 = _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32((int)(bits & 0xFFFFFF)), steps), seven);
    const __m256i a23 = _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32((int)(bits >> 24)), steps), seven);
    StoreRows(out, stride,
              _mm256_or_si256(_mm256_permutevar8x32_epi32(colours, first), _mm256_permutevar8x32_epi32(alphas, a01)),
              _mm256_or_si256(_mm256_permutevar8x32_epi32(colours, second), _mm256_permutevar8x32_epi32(alphas, a23)));
  }
};

template <class Interior, class Edge>
DDS_AVX2 void* BandThreadAvx2(void* band) {
  DecodeBand<Interior, Edge>(*(const Band*)band);
  return nullptr;
}

bool UseAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return DdsVectorDecoding && has;
}
#endif

// Right and left shifts that bring a mask's channel to one byte. Channels wider
// than 8 bits keep their top 8 bits.
struct MaskChannel {
  uint32_t mask;
  unsigned right, left, bits;
  explicit MaskChannel(uint32_t m) : mask(m), right(0), left(0), bits(0) {
    if (m == 0) return;
    while (!(m >> right & 1)) right++;
    while (right + bits < 32 && (m >> (right + bits) & 1)) bits++;
    if (bits > 8) {
      right += bits - 8;
    } else {
      left = 8 - bits;
    }
  }
  unsigned Get(uint32_t value) const { return ((value & mask) >> right << left) & 0xFF; }
};

// 0 for NaN and below, 255 from 1 up.
inline unsigned FloatByte(float f) {
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  return (unsigned)(f * 255.0f + 0.5f);
}

inline float HalfToFloat(unsigned h) {
  const uint32_t sign = (uint32_t)(h & 0x8000) << 16;
  uint32_t exponent = (h >> 10) & 31, mantissa = h & 0x3FF, bits;
  if (exponent == 31) {
    bits = sign | 0x7F800000 | mantissa << 13;
  } else if (exponent != 0) {
    bits = sign | (exponent + 112) << 23 | mantissa << 13;
  } else if (mantissa == 0) {
    bits = sign;
  } else {
    exponent = 113;  // normalise a subnormal half
    while (!(mantissa & 0x400)) mantissa <<= 1, exponent--;
    bits = sign | exponent << 23 | (mantissa & 0x3FF) << 13;
  }
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

void Placeholder(IMAGE_DATAS* record) {
  const unsigned r = (unsigned)(rand() % 255);
  const unsigned g = (unsigned)(rand() % 255);
  const unsigned b = (unsigned)(rand() % 255);
  unsigned char* data = (unsigned char*)malloc(32 * 32 * 4);
  record->data = data;
  record->alpha = 1;
  record->grayscale = 0;
  if (data == nullptr) {
    record->width = record->height = 0;
    return;
  }
  record->width = record->height = 32;
  for (int i = 0; i < 32 * 32; i++) {
    data[4 * i] = (unsigned char)r, data[4 * i + 1] = (unsigned char)g, data[4 * i + 2] = (unsigned char)b;
    data[4 * i + 3] = 255;
  }
}

// The first slice of a decoded picture into the record, which takes the
// decoded block itself, cut to that slice's size; false, the record untouched,
// when there is none.
bool TakeFirstSlice(DDSFILE& dds, IMAGE_DATAS* record) {
  if (dds.image == nullptr || dds.image->data == nullptr) return false;
  const size_t bytes = ImageBytes(dds.width, dds.height, 4);
  unsigned char* pixels = bytes != 0 ? (unsigned char*)realloc(dds.image->data, bytes) : nullptr;
  if (pixels == nullptr) return false;
  dds.image->data = nullptr;
  record->data = pixels;
  record->width = dds.width;
  record->height = dds.height;
  record->alpha = 1;
  record->grayscale = 0;
  return true;
}

// The record from a reader that has run: the first slice of its picture when it
// decoded, else the placeholder (a refused header, or data shorter than the
// picture the header gives).
void FillRecord(DDSFILE& dds, bool decoded, IMAGE_DATAS* record) {
  const bool taken = decoded && TakeFirstSlice(dds, record);
  dds.Free();
  if (!taken) Placeholder(record);
}

// The file decoded, or false when it does not open.
bool DecodeFile(DDSFILE& dds, const char* name) {
  dds.file = OpenRegularFile(name);
  if (dds.file == nullptr) return false;
  const bool decoded = dds.iLoadDdsInternal();
  fclose(dds.file);
  dds.file = nullptr;
  return decoded;
}

}  // namespace

DDSFILE::DDSFILE()
    : head(),
      compData(nullptr),
      compSize(0),
      image(nullptr),
      width(0),
      height(0),
      depth(0),
      has16BitComponents(false),
      file(nullptr),
      memory(nullptr),
      memorySize(0),
      memoryPos(0),
      compBorrowed(false) {}

bool DDSFILE::Read(void* out, size_t bytes) {
  if (file != nullptr) return fread(out, 1, bytes, file) == bytes;
  if (memory == nullptr || bytes > memorySize - memoryPos) return false;
  memcpy(out, memory + memoryPos, bytes);
  memoryPos += bytes;
  return true;
}

// Bytes left to read; SIZE_MAX when the file's size can't be known.
size_t DDSFILE::Remaining() {
  if (file == nullptr) return memory ? memorySize - memoryPos : 0;
  const long long left = RegularFileBytesLeft(file);
  return left < 0 ? SIZE_MAX : (size_t)left;
}

bool DDSFILE::LoadMemory(const unsigned char* bytes, size_t size) {
  file = nullptr;
  memory = bytes;
  memorySize = bytes ? size : 0;
  memoryPos = 0;
  return iLoadDdsInternal();
}

bool DDSFILE::iGetDdsHead(DDSHEAD* header) {
  unsigned char raw[128];
  if (!Read(raw, sizeof raw)) return false;
  memcpy(header->magic, raw, 4);
  unsigned int* words = &header->size;
  static_assert(sizeof(DDSHEAD) == 128, "header words follow the magic without gaps");
  for (int i = 0; i < 31; i++) words[i] = Le32(raw + 4 + 4 * i);
  return true;
}

size_t DDSFILE::DecodePixelFormat(int* code) {
  const unsigned flags = head.pfFlags;
  const size_t pixels = (size_t)width * (size_t)height * (size_t)depth;
  const size_t blocks = ((size_t)width + 3) / 4 * (((size_t)height + 3) / 4) * (size_t)depth;
  *code = DDS_UNKNOWN;
  if (flags & kPixelFourCC) {
    for (const FourCCFormat& f : kFourCCFormats) {
      if (f.fourCC != head.fourCC) continue;
      *code = f.code;
      return (f.perBlock ? blocks : pixels) * f.bytes;
    }
    return 0;
  }
  // Mask-decoded pixels are whole bytes of one to four.
  const unsigned bits = head.rgbBitCount;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  if (flags & kPixelLuminance) {
    *code = (flags & kPixelAlpha) ? DDS_LUMINANCE_ALPHA : DDS_LUMINANCE;
  } else {
    *code = (flags & kPixelAlpha) ? DDS_ARGB : DDS_RGB;
  }
  return pixels * (bits / 8);
}

bool DDSFILE::iLoadDdsInternal() {
  if (!iGetDdsHead(&head)) return false;
  if (memcmp(head.magic, "DDS ", 4) != 0) return false;
  if (head.size != 124 && head.size != FourCC("DDS ")) return false;
  if (head.pfSize != 32 || head.width == 0 || head.height == 0) return false;
  // A picture is refused where 16 bytes a pixel over all its slices would not fit a size.
  const unsigned slices = head.depth ? head.depth : 1;
  if (ImageBytes(head.width, head.height, 16) == 0) return false;
  if (ImageBytes((long long)head.width * head.height, slices, 16) == 0) return false;
  width = (int)head.width;
  height = (int)head.height;
  depth = (int)slices;

  int code;
  const size_t need = DecodePixelFormat(&code);
  if (code == DDS_UNKNOWN || need == 0) return false;

  // 10:10:10:2 files: their masks decode like any other, each channel's top 8 bits kept.
  has16BitComponents = head.alphaMask == 0xC0000000u && head.greenMask == 0xFFC00 &&
                       ((head.redMask == 0x3FF && head.blueMask == 0x3FF00000u) ||
                        (head.redMask == 0x3FF00000u && head.blueMask == 0x3FF));

  if (!(head.flags & (kFlagPitch | kFlagLinearSize)) || head.pitchOrLinearSize == 0) {
    head.flags |= kFlagLinearSize;
    head.pitchOrLinearSize = (unsigned)need;
  }
  if ((head.caps1 & kCapsComplex) && (head.caps2 & kCaps2CubeMap)) return false;

  // The size the file declares must hold the whole picture; only that much is read.
  if (head.flags & kFlagLinearSize) {
    if (head.pitchOrLinearSize < need) return false;
  } else {
    const uint64_t row = (uint64_t)head.rgbBitCount * (uint64_t)width / 8;
    if (row < need && row * (uint64_t)height * (uint64_t)depth < need) return false;
  }
  compSize = need;

  image = (IMAGEDDS*)calloc(1, sizeof(IMAGEDDS));
  if (image == nullptr) return false;
  image->width = width;
  image->height = height;
  image->depth = depth;
  image->bytesPerPixel = 4;
  image->bytesPerRow = width * 4;
  image->planeSize = (size_t)width * (size_t)height * 4;
  image->dataSize = image->planeSize * (size_t)depth;

  if (!ReadData()) return false;
  // Every decoder writes four bytes a pixel, the float formats included.
  image->data = (unsigned char*)calloc(image->dataSize, 1);
  const bool decoded = image->data != nullptr && DdsDecompress(code);
  ReleaseCompData();
  return decoded;
}

void DDSFILE::ReleaseCompData() {
  if (!compBorrowed) free(compData);
  compData = nullptr;
  compBorrowed = false;
}

bool DDSFILE::ReadData() {
  ReleaseCompData();
  if (compSize == 0 || Remaining() < compSize) return false;
  if (file == nullptr) {
    // A memory block is read in place.
    compData = const_cast<unsigned char*>(memory + memoryPos);
    compBorrowed = true;
    memoryPos += compSize;
    return true;
  }
  compData = (unsigned char*)malloc(compSize);
  if (compData == nullptr) return false;
  if (!Read(compData, compSize)) {
    free(compData);
    compData = nullptr;
    return false;
  }
  return true;
}

bool DDSFILE::DdsDecompress(int code) {
  if (image == nullptr || image->data == nullptr || compData == nullptr) return false;
  switch (code) {
    case DDS_ARGB:
    case DDS_RGB:
    case DDS_LUMINANCE:
    case DDS_LUMINANCE_ALPHA:
      return DecompressARGB();
    case DDS_DXT1:
      return DecompressDXT1();
    case DDS_DXT2:
    case DDS_DXT3:
    case DDS_DXT4:
    case DDS_DXT5: {
      if (!(code == DDS_DXT2 || code == DDS_DXT3 ? DecompressDXT3() : DecompressDXT5())) return false;
      if (code == DDS_DXT3 || code == DDS_DXT5) return true;
      // Premultiplied colour back to straight colour.
      unsigned char* p = image->data;
      for (size_t i = 0; i < image->dataSize; i += 4) {
        const unsigned a = p[i + 3];
        if (a == 0) continue;
        for (int c = 0; c < 3; c++) {
          const unsigned v = p[i + c] * 256u / a;
          p[i + c] = (unsigned char)(v > 255 ? 255 : v);
        }
      }
      return true;
    }
    case DDS_3DC:
      return Decompress3Dc();
    case DDS_ATI1N:
      return DecompressAti1n();
    case DDS_RXGB:
      return DecompressRXGB();
    case DDS_A16B16G16R16:
      return DecompressARGB16();
    case DDS_R16F:
    case DDS_G16R16F:
    case DDS_A16B16G16R16F:
    case DDS_R32F:
    case DDS_G32R32F:
    case DDS_A32B32G32R32F:
      return DecompressFloat(code);
    default:
      return false;
  }
}

bool DDSFILE::DecompressARGB() {
  const unsigned bytes = head.rgbBitCount / 8;
  const size_t pixels = image->dataSize / 4;
  if (bytes < 1 || bytes > 4 || compSize / bytes < pixels) return false;
  const MaskChannel r(head.redMask), g(head.greenMask), b(head.blueMask), a(head.alphaMask);
  const unsigned char* src = compData;
  unsigned char* out = image->data;
  for (size_t i = 0; i < pixels; i++, src += bytes, out += 4) {
    uint32_t v = 0;
    for (unsigned k = 0; k < bytes; k++) v |= (uint32_t)src[k] << (8 * k);
    unsigned alpha = a.Get(v);
    if (a.bits == 1) {
      alpha = alpha ? 255 : 0;
    } else if (a.bits >= 2 && a.bits <= 4) {
      alpha |= alpha >> 4;
    }
    out[0] = (unsigned char)r.Get(v);
    out[1] = (unsigned char)g.Get(v);
    out[2] = (unsigned char)b.Get(v);
    out[3] = (unsigned char)alpha;
  }
  return true;
}

// Four unsigned 16-bit channels (red first): the top byte of each.
bool DDSFILE::DecompressARGB16() {
  const size_t pixels = image->dataSize / 4;
  if (compSize / 8 < pixels) return false;
  for (size_t i = 0; i < pixels; i++)
    for (int c = 0; c < 4; c++) image->data[4 * i + c] = compData[8 * i + 2 * c + 1];
  return true;
}

bool DDSFILE::DecompressDXT1() {
#if DDS_X86
  if (UseAvx2()) return RunBands(image, compData, compSize, 8, BandThreadAvx2<Dxt1BlockAvx2, Dxt1Block>);
#endif
  return DecodeBlocks<Dxt1Block>(image, compData, compSize, 8);
}

bool DDSFILE::DecompressDXT3() { return DecodeBlocks<Dxt3Block>(image, compData, compSize, 16); }

bool DDSFILE::DecompressDXT5() {
#if DDS_X86
  if (UseAvx2()) return RunBands(image, compData, compSize, 16, BandThreadAvx2<Dxt5BlockAvx2, Dxt5Block>);
#endif
  return DecodeBlocks<Dxt5Block>(image, compData, compSize, 16);
}

bool DDSFILE::DecompressRXGB() { return DecodeBlocks<RxgbBlock>(image, compData, compSize, 16); }

bool DDSFILE::DecompressAti1n() { return DecodeBlocks<Ati1nBlock>(image, compData, compSize, 8); }

bool DDSFILE::Decompress3Dc() { return DecodeBlocks<Ati2Block>(image, compData, compSize, 16); }

void DDSFILE::iConvG16R16ToFloat32(const unsigned char* halves, size_t count, float* out) {
  for (size_t i = 0; i < count; i++) out[i] = HalfToFloat(Le16(halves + 2 * i));
}

// Float channels (red first) clamped to 0..1 and scaled to bytes; channels the
// format lacks give 0, alpha 255.
bool DDSFILE::DecompressFloat(int code) {
  int channels;
  bool half;
  switch (code) {
    case DDS_R16F:
      channels = 1, half = true;
      break;
    case DDS_G16R16F:
      channels = 2, half = true;
      break;
    case DDS_A16B16G16R16F:
      channels = 4, half = true;
      break;
    case DDS_R32F:
      channels = 1, half = false;
      break;
    case DDS_G32R32F:
      channels = 2, half = false;
      break;
    case DDS_A32B32G32R32F:
      channels = 4, half = false;
      break;
    default:
      return false;
  }
  const size_t pixelBytes = (size_t)channels * (half ? 2 : 4);
  const size_t pixels = image->dataSize / 4;
  if (compSize / pixelBytes < pixels) return false;
  const unsigned char* src = compData;
  for (size_t i = 0; i < pixels; i++, src += pixelBytes) {
    float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (half) {
      iConvG16R16ToFloat32(src, (size_t)channels, f);
    } else {
      memcpy(f, src, pixelBytes);
    }
    for (int c = 0; c < 4; c++) image->data[4 * i + c] = (unsigned char)FloatByte(f[c]);
  }
  return true;
}

void DDSFILE::Free() {
  ReleaseCompData();
  compSize = 0;
  if (image != nullptr) {
    free(image->data);
    free(image);
    image = nullptr;
  }
}

void READ_DDS(const char* name, IMAGE_DATAS* record, int) {
  if (record == nullptr) return;
  DDSFILE dds;
  const bool decoded = DecodeFile(dds, name);
  FillRecord(dds, decoded, record);
}

bool ReadDdsFile(const char* name, IMAGE_DATAS* record) {
  if (record == nullptr) return false;
  DDSFILE dds;
  const bool taken = DecodeFile(dds, name) && TakeFirstSlice(dds, record);
  dds.Free();
  return taken;
}

void ReadDdsMemory(const unsigned char* bytes, size_t size, IMAGE_DATAS* record) {
  if (record == nullptr) return;
  DDSFILE dds;
  const bool decoded = dds.LoadMemory(bytes, size);
  FillRecord(dds, decoded, record);
}
