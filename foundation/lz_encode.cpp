// LZCOMPRESS encoder: the greedy LZ77 matcher, the Huffman block writer, the
// fixed tables of the format that the decoder shares, and the canonical and
// fixed codes both encoders write with.
#include "foundation/lzcompress.h"

#include <assert.h>  // Required for: assert()
#include <limits.h>  // Required for: UINT_MAX
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: memcpy(), memset()
#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the four-wide scan of the exchange sort
#endif

#include "foundation/bytewords.h"  // Required for: LoadWord32(), LoadWord64()
#include "foundation/hugepages.h"
#include "foundation/lz_bits.h"    // Required for: LzBitWriter, LzCanonicalCodes(), LzFixed(), the symbols

const int LENGTH_LENGTH[30] = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19,  23,  27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 259};
const int LENGTH_EXTRABITS[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int DIST_DIST[31] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,   33,
                           49,   65,   97,   129,  193,  257,  385,  513,   769,   1025, 1537,
                           2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769};
const int DIST_EXTRABITS[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const unsigned masks_shift[32] = {
    0x0u,        0x1u,        0x3u,        0x7u,        0xFu,        0x1Fu,       0x3Fu,
    0x7Fu,       0xFFu,       0x1FFu,      0x3FFu,      0x7FFu,      0xFFFu,      0x1FFFu,
    0x3FFFu,     0x7FFFu,     0xFFFFu,     0x1FFFFu,    0x3FFFFu,    0x7FFFFu,    0xFFFFFu,
    0x1FFFFFu,   0x3FFFFFu,   0x7FFFFFu,   0xFFFFFFu,   0x1FFFFFFu,  0x3FFFFFFu,  0x7FFFFFFu,
    0xFFFFFFFu,  0x1FFFFFFFu, 0x3FFFFFFFu, 0xFFFFFFFFu};
const unsigned masks_pow[32] = {
    0x1u,       0x2u,       0x4u,       0x8u,        0x10u,       0x20u,       0x40u,
    0x80u,      0x100u,     0x200u,     0x400u,      0x800u,      0x1000u,     0x2000u,
    0x4000u,    0x8000u,    0x10000u,   0x20000u,    0x40000u,    0x80000u,    0x100000u,
    0x200000u,  0x400000u,  0x800000u,  0x1000000u,  0x2000000u,  0x4000000u,  0x8000000u,
    0x10000000u, 0x20000000u, 0x40000000u, 0x80000000u};
const int CODELENGTH_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

namespace {

// Room after 4 x n output bytes: a dynamic block header alone takes up to ~565 bytes,
// so tiny inputs need it; larger inputs never reach it (a block covering B bytes
// takes at most 565 + 2 x B bytes).
const unsigned kOutputSlack = 1024;
const unsigned kSeenBytes = 1u << 21;  // 2^24 bits
const int kMaxMatch = 257;  // the matcher never emits length 258
// Largest input: at most ~21 bits per input byte keep the bit position within
// its 32 bits.
const unsigned kMaxInput = 1u << 27;
const int kMaxDistance = 32768;
const int kEndOfBlock = 256;
const int kSymbols = 286;
const int kDistanceSymbols = 30;
const int kRunLengths = kSymbols + kDistanceSymbols;

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the matcher and the bit writer read and write little-endian words"
#endif


// A new zeroed buffer (release with delete[]). Large ones ask for huge pages first:
// zeroing tens of megabytes page by page costs more than a quick encode.
unsigned char* NewZeroed(size_t size) {
  unsigned char* b = new unsigned char[size];
  AdviseHugePages(b, size);
  memset(b, 0, size);
  return b;
}

// The first three bytes at p; needs four readable bytes.
inline uint32_t Load24(const unsigned char* p) { return LoadWord32(p) & 0xFFFFFFu; }

// Canonical codes of one table from its lengths; lengths outside 1..15 get no code.
void CanonicalCodes(LZ_Code* codes, int count) {
  uint8_t lengths[LZ_LITERALS];
  uint16_t reversed[LZ_LITERALS];
  for (int s = 0; s < count; s++) {
    if (codes[s].length < 0 || codes[s].length > 15) codes[s].length = 0;
    lengths[s] = (uint8_t)codes[s].length;
  }
  LzCanonicalCodes(lengths, count, reversed);
  for (int s = 0; s < count; s++) {
    codes[s].reversed = reversed[s];
    codes[s].code = codes[s].length != 0 ? LzReverse(reversed[s], codes[s].length) : 0;
  }
}

// Writing whole bytes from the writer's accumulator sets the same bits as adding
// each field into the zeroed buffer: every field fits its width and lands on zero bits.
typedef LzBitWriter BitWriter;

// First index from `from` on whose frequency is above v, or c.
inline int NextGreater(const int32_t* f, int from, int c, int32_t v) {
  int j = from;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi32(v);
  for (; j + 8 <= c; j += 8) {
    __m128i more0 = _mm_cmpgt_epi32(_mm_loadu_si128((const __m128i*)(f + j)), limit);
    __m128i more1 = _mm_cmpgt_epi32(_mm_loadu_si128((const __m128i*)(f + j + 4)), limit);
    int mask = _mm_movemask_ps(_mm_castsi128_ps(more0)) | (_mm_movemask_ps(_mm_castsi128_ps(more1)) << 4);
    if (mask != 0) return j + __builtin_ctz((unsigned)mask);
  }
  for (; j + 4 <= c; j += 4) {
    __m128i more = _mm_cmpgt_epi32(_mm_loadu_si128((const __m128i*)(f + j)), limit);
    int mask = _mm_movemask_ps(_mm_castsi128_ps(more));
    if (mask != 0) return j + __builtin_ctz((unsigned)mask);
  }
#endif
  for (; j < c; j++)
    if (f[j] > v) return j;
  return c;
}

// The exchange sort of the literal/length and distance records: for each i, any
// later record of higher frequency is swapped in. Records of frequency 0 never
// move a nonzero record relative to the others, so the nonzero records are sorted
// alone and the zero records follow them. Frequencies stay below 2^31 (one block
// holds at most INT_MAX tokens).
int SortByFrequency(repetition* work, const unsigned* freq, int m) {
  int32_t f[kSymbols];
  int symbol[kSymbols];
  int c = 0;
  for (int s = 0; s < m; s++) {
    if (freq[s] == 0) continue;
    f[c] = (int32_t)freq[s];
    symbol[c++] = s;
  }
  for (int i = 0; i + 1 < c; i++) {
    for (int j = NextGreater(f, i + 1, c, f[i]); j < c; j = NextGreater(f, j + 1, c, f[i])) {
      int32_t tf = f[i];
      f[i] = f[j];
      f[j] = tf;
      int ts = symbol[i];
      symbol[i] = symbol[j];
      symbol[j] = ts;
    }
  }
  for (int r = 0; r < c; r++) work[r] = repetition{(unsigned)f[r], 0, (unsigned)symbol[r], (unsigned)f[r]};
  int z = c;
  for (int s = 0; s < m; s++)
    if (freq[s] == 0) work[z++] = repetition{0, 0, (unsigned)s, 0};
  return c;
}

struct RunToken {
  int symbol;  // 0..18
  int extra;   // repeat or count for 16, 17, 18
};

// Run tokens of the 316 code lengths.
int RunTokens(const int* lengths, RunToken* tokens) {
  int count = 0;
  int i = 0;
  while (i < kRunLengths) {
    int v = lengths[i];
    if (v == 0) {
      int z = 0;
      while (i + z < kRunLengths && lengths[i + z] == 0 && z < 138) z++;
      if (z < 3) {
        tokens[count++] = RunToken{0, 0};
        i += 1;
      } else {
        tokens[count++] = RunToken{z <= 10 ? 17 : 18, z};
        i += z;
      }
    } else if (i == 0) {
      tokens[count++] = RunToken{v, 0};
      i += 1;
    } else {
      int r = 0;
      while (i + r < kRunLengths && lengths[i + r] == v && r < 6) r++;
      if (lengths[i - 1] == v) {
        if (r >= 3) {
          tokens[count++] = RunToken{16, r};
          i += r;
        } else {
          tokens[count++] = RunToken{v, 0};
          i += 1;
        }
      } else {
        tokens[count++] = RunToken{v, 0};
        if (r - 1 >= 3) {
          tokens[count++] = RunToken{16, r - 1};
          i += r;
        } else {
          i += 1;
        }
      }
    }
  }
  return count;
}

}  // namespace

int LZCOMPRESS::CodeLength(int length) {
  if (length < 3 || length > 258) return 286;
  return 257 + kLzLengthSymbols.w[length];
}

int LZCOMPRESS::CodeDistance(int distance) {
  if (distance < 1 || distance > kMaxDistance) return 30;
  return LzDistanceSymbol((unsigned)distance);
}

void LZCOMPRESS::ALPHABETLITTERAL_encode() { CanonicalCodes(literalCodes, LZ_LITERALS); }

void LZCOMPRESS::ALPHABETDISTANCE_encode() { CanonicalCodes(distanceCodes, LZ_DISTANCES); }

void LZCOMPRESS::ALPHABETCODELENGTHS_encode() { CanonicalCodes(codeLengthCodes, LZ_CODELENGTHS); }

namespace {

// The fixed codes as code tables, built once.
struct FixedCodes {
  LZ_Code literal[LZ_LITERALS];
  LZ_Code distance[LZ_DISTANCES];
  FixedCodes() {
    const LzFixedCodes& f = LzFixed();
    for (int s = 0; s < LZ_LITERALS; s++) {
      literal[s].length = f.literalLengths[s];
      literal[s].reversed = f.literalCodes[s];
      literal[s].code = LzReverse(f.literalCodes[s], f.literalLengths[s]);
    }
    for (int s = 0; s < LZ_DISTANCES; s++) {
      distance[s].length = f.distanceLengths[s];
      distance[s].reversed = f.distanceCodes[s];
      distance[s].code = LzReverse(f.distanceCodes[s], f.distanceLengths[s]);
    }
  }
};

const FixedCodes& Fixed() {
  static const FixedCodes codes;
  return codes;
}

}  // namespace

void LzCanonicalCodes(const uint8_t* lengths, int count, uint16_t* reversed) {
  int perLength[16] = {0};
  for (int s = 0; s < count; s++) perLength[lengths[s] <= 15 ? lengths[s] : 0]++;
  perLength[0] = 0;
  unsigned next[16];
  unsigned code = 0;
  for (int len = 1; len <= 15; len++) {
    code = (code + (unsigned)perLength[len - 1]) << 1;
    next[len] = code;
  }
  for (int s = 0; s < count; s++) {
    const int len = lengths[s];
    reversed[s] = len >= 1 && len <= 15 ? (uint16_t)LzReverse(next[len]++, len) : 0;
  }
}

namespace {

// The fixed codes of the format, bit-reversed.
struct FixedTables {
  LzFixedCodes codes;
  FixedTables() {
    for (int s = 0; s < 288; s++) codes.literalLengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    LzCanonicalCodes(codes.literalLengths, 288, codes.literalCodes);
    for (int s = 0; s < 32; s++) codes.distanceLengths[s] = 5;
    LzCanonicalCodes(codes.distanceLengths, 32, codes.distanceCodes);
  }
};

}  // namespace

const LzFixedCodes& LzFixed() {
  static const FixedTables tables;
  return tables.codes;
}

void LZCOMPRESS::ALPHABETLITTERAL_encode_fixed() { memcpy(literalCodes, Fixed().literal, sizeof literalCodes); }

void LZCOMPRESS::ALPHABETDISTANCE_encode_fixed() { memcpy(distanceCodes, Fixed().distance, sizeof distanceCodes); }

void LZCOMPRESS::SearchLengths(int count, int maxLength) {
  memset(depthCounts, 0, sizeof depthCounts);
  memset(bestDepthCounts, 0, sizeof bestDepthCounts);
  bestCost = UINT_MAX;
  maxCodeLength = maxLength;
  recursCodelengths2(count, 1, 2, symbolWork);
  int r = 0;
  for (int k = 0; k < LZ_DEPTHS - 1; k++)
    for (int j = 0; j < bestDepthCounts[k] && r < count; j++) symbolWork[r++].codeLength = (unsigned)k;
}

unsigned LZCOMPRESS::CodageHuffman(const int* tokens, int first, int count, unsigned char* out,
                                   unsigned bitPos, int finalBlock) {
  if (tokens == nullptr || out == nullptr || first < 0 || count < 0) return bitPos;
  // Frequencies, checking every token before anything is written.
  unsigned litFreq[kSymbols] = {0};
  unsigned distFreq[kDistanceSymbols] = {0};
  const int* t = tokens + first;
  long e = 0;
  for (int i = 0; i < count; i++) {
    int v = t[e];
    if (v >= 0 && v < 256) {
      litFreq[v]++;
      e += 1;
      continue;
    }
    if (v <= kEndOfBlock || v >= kSymbols) return bitPos;
    int d = t[e + 1], lengthExtra = t[e + 2], distExtra = t[e + 3];
    if (d < 0 || d >= kDistanceSymbols) return bitPos;
    if (lengthExtra < 0 || lengthExtra >= (1 << LENGTH_EXTRABITS[v - 257])) return bitPos;
    if (distExtra < 0 || distExtra >= (1 << DIST_EXTRABITS[d])) return bitPos;
    litFreq[v]++;
    distFreq[d]++;
    e += 4;
  }
  return WriteBlock(t, count, litFreq, distFreq, out, bitPos, finalBlock);
}

unsigned LZCOMPRESS::WriteBlock(const int* t, int count, unsigned* litFreq, const unsigned* distFreq,
                                unsigned char* out, unsigned bitPos, int finalBlock) {
  size_t capacity = encodeCapacity != 0 ? (size_t)encodeCapacity : (size_t)-1;
  if ((size_t)(bitPos / 8) >= capacity) return bitPos;
  litFreq[kEndOfBlock] = 1;
  bool anyDistance = false;
  for (int d = 0; d < kDistanceSymbols; d++) anyDistance |= distFreq[d] != 0;
  dynamicBlock = (quick == 0 && anyDistance) ? 1 : 0;

  BitWriter w{out, capacity, bitPos / 8, 0, bitPos % 8, false};
  w.acc = out[w.pos] & masks_shift[w.bits];

  if (dynamicBlock) {
    int lengths[kRunLengths];
    int c = SortByFrequency(symbolWork, litFreq, kSymbols);
    SearchLengths(c, 15);
    for (int s = 0; s < LZ_LITERALS; s++) literalCodes[s].length = 0;
    for (int r = 0; r < c; r++) literalCodes[symbolWork[r].symbol].length = (int)symbolWork[r].codeLength;

    c = SortByFrequency(symbolWork, distFreq, kDistanceSymbols);
    SearchLengths(c, 15);
    for (int s = 0; s < LZ_DISTANCES; s++) distanceCodes[s].length = 0;
    for (int r = 0; r < c; r++) distanceCodes[symbolWork[r].symbol].length = (int)symbolWork[r].codeLength;

    for (int s = 0; s < kSymbols; s++) lengths[s] = literalCodes[s].length;
    for (int s = 0; s < kDistanceSymbols; s++) lengths[kSymbols + s] = distanceCodes[s].length;
    RunToken runs[kRunLengths];
    int runCount = RunTokens(lengths, runs);

    // Code-length alphabet: its own exchange order, lengths of at most 7.
    for (int s = 0; s < LZ_CODELENGTHS; s++) symbolWork[s] = repetition{0, 0, (unsigned)s, 0};
    for (int r = 0; r < runCount; r++) symbolWork[runs[r].symbol].frequency++;
    for (int i = 0; i < LZ_CODELENGTHS; i++)
      for (int j = 0; j < LZ_CODELENGTHS; j++)
        if (symbolWork[j].frequency < symbolWork[i].frequency) {
          repetition tmp = symbolWork[i];
          symbolWork[i] = symbolWork[j];
          symbolWork[j] = tmp;
        }
    c = 0;
    for (int s = 0; s < LZ_CODELENGTHS; s++) {
      symbolWork[s].weight = symbolWork[s].frequency;
      if (symbolWork[s].frequency != 0) c++;
    }
    SearchLengths(c, 7);
    for (int s = 0; s < LZ_CODELENGTHS; s++) codeLengthCodes[s].length = 0;
    for (int r = 0; r < c; r++) codeLengthCodes[symbolWork[r].symbol].length = (int)symbolWork[r].codeLength;

    ALPHABETDISTANCE_encode();
    ALPHABETLITTERAL_encode();
    ALPHABETCODELENGTHS_encode();

    int last = 0;
    for (int k = 0; k < LZ_CODELENGTHS; k++)
      if (codeLengthCodes[CODELENGTH_ORDER[k]].length != 0) last = k;
    int hdist = 29;
    if (runs[runCount - 1].symbol >= 17) {
      hdist = 29 - runs[runCount - 1].extra;  // the trailing zero distance lengths are not sent
      runCount--;
    }
    w.Put(finalBlock != 0, 1);
    w.Put(2, 2);
    w.Put(29, 5);
    w.Put((unsigned)hdist, 5);
    w.Put((unsigned)(last - 3), 4);
    for (int k = 0; k <= last; k++) w.Put((unsigned)codeLengthCodes[CODELENGTH_ORDER[k]].length, 3);
    for (int r = 0; r < runCount; r++) {
      const LZ_Code& code = codeLengthCodes[runs[r].symbol];
      w.Put(code.reversed, (unsigned)code.length);
      if (runs[r].symbol == 16) w.Put((unsigned)(runs[r].extra - 3), 2);
      if (runs[r].symbol == 17) w.Put((unsigned)(runs[r].extra - 3), 3);
      if (runs[r].symbol == 18) w.Put((unsigned)(runs[r].extra - 11), 7);
    }
  } else {
    ALPHABETLITTERAL_encode_fixed();
    ALPHABETDISTANCE_encode_fixed();
    w.Put(finalBlock != 0, 1);
    w.Put(1, 2);
  }

  long e = 0;
  for (int i = 0; i < count; i++) {
    int v = t[e];
    const LZ_Code& code = literalCodes[v];
    w.Put(code.reversed, (unsigned)code.length);
    if (v < 256) {
      e += 1;
      continue;
    }
    int d = t[e + 1];
    w.Put((unsigned)t[e + 2], (unsigned)LENGTH_EXTRABITS[v - 257]);
    w.Put(distanceCodes[d].reversed, (unsigned)distanceCodes[d].length);
    w.Put((unsigned)t[e + 3], (unsigned)DIST_EXTRABITS[d]);
    e += 4;
  }
  w.Put(literalCodes[kEndOfBlock].reversed, (unsigned)literalCodes[kEndOfBlock].length);
  const unsigned end = (unsigned)w.BitPosition();
  w.Align();
  assert(!w.overflow);
  return w.overflow ? bitPos : end;
}

unsigned char* LZCOMPRESS::LZ77_Huffman(const unsigned char* s, unsigned n) {
  quick = 0;
  return LZ77_Huffman0(s, n, 12, 8192);
}

unsigned char* LZCOMPRESS::QuickLZ77_Huffman(const unsigned char* s, unsigned n) {
  quick = 1;
  return LZ77_Huffman0(s, n, 2, 256);
}

// The matcher takes the candidates k = p - 1 ... down past the window whose first
// three bytes equal those at p, and keeps each one strictly longer than the best so
// far. Instead of scanning every k it walks hash chains that hold every passed
// position, nearest first: a chain over the first three bytes finds the nearest
// candidate; once a best length of 3 or more is held, only candidates that agree on
// four bytes and on the byte after the best length can be longer, so the rest come
// from the same chain (small windows) or from a chain over four bytes, and the walk
// ends when the best length cannot grow.
unsigned char* LZCOMPRESS::LZ77_Huffman0(const unsigned char* s, unsigned n, int searchLimit, int window) {
  if (s == nullptr) n = 0;
  if (n > kMaxInput) {
    packedBytes = 0;
    return nullptr;
  }
  size_t capacity = (size_t)n * 4 + kOutputSlack;
  unsigned char* out = NewZeroed(capacity);
  packedBytes = 1;
  if (n == 0) return out;

  if (window > kMaxDistance + 1) window = kMaxDistance + 1;  // distances stay within the format
  if (window < 1) window = 1;
  unsigned ring = 1;
  while (ring < (unsigned)window && ring < n) ring <<= 1;
  const unsigned ringMask = ring - 1;
  // Only positions inside the window are ever looked up, so the heads need about
  // eight times as many entries as the window holds positions.
  int hashBits = 8;
  while (hashBits < 16 && (1u << hashBits) < n && (1u << hashBits) < 8u * (unsigned)window) hashBits++;
  const unsigned hashShift = 32 - hashBits;
  // The chain over four bytes costs a second insertion per position; it starts when
  // the walks over three bytes grow long (many candidates share three bytes only).
  // Either chain yields the same candidates that can be longer, in the same order.
  bool chain4 = false;
  unsigned walkSteps = 0, walkSearches = 0;

  if (seenBits.bits == nullptr) seenBits.bits = (unsigned char*)calloc(kSeenBytes, 1);
  unsigned char* seen = seenBits.bits;  // one bit per three-byte sequence, all clear
  uint32_t* head3 = (uint32_t*)calloc((size_t)2 << hashBits, sizeof(uint32_t));
  uint32_t* head4 = head3 + ((size_t)1 << hashBits);
  uint32_t* prev3 = (uint32_t*)calloc((size_t)ring * 2, sizeof(uint32_t));
  uint32_t* prev4 = prev3 + ring;
  int* tokens = new int[4 * LZ_BLOCK_TOKENS + 4];
  unsigned litFreq[kSymbols] = {0};
  unsigned distFreq[kDistanceSymbols] = {0};
  if (seen == nullptr || head3 == nullptr || prev3 == nullptr) {
    free(head3);
    free(prev3);
    delete[] tokens;
    return out;  // empty stream
  }
  encodeCapacity = capacity;

  auto seqBit = [&](unsigned q) -> uint32_t {
    return ((uint32_t)s[q] << 16) | ((uint32_t)s[q + 2] << 8) | s[q + 1];
  };
  auto mark = [&](unsigned q) {
    uint32_t b = seqBit(q);
    seen[b >> 3] |= (unsigned char)(1u << (b & 7));
  };
  // Marks the sequence at q; tells whether it was marked before.
  auto markNew = [&](unsigned q) -> bool {
    uint32_t b = seqBit(q);
    unsigned char bit = (unsigned char)(1u << (b & 7)), old = seen[b >> 3];
    seen[b >> 3] = old | bit;
    return (old & bit) != 0;
  };
  auto insert4 = [&](unsigned k) {
    uint32_t h4 = (LoadWord32(s + k) * 2246822519u) >> hashShift;
    prev4[k & ringMask] = head4[h4];
    head4[h4] = k + 1;
  };

  // With the quick setting every block is fixed, so tokens need no buffering.
  const bool fixedOnly = quick != 0;
  const FixedCodes& fixed = Fixed();
  BitWriter direct{out, capacity, 0, 0, 0, false};

  unsigned inserted = 0;  // positions below this are in the chains
  int entries = 0, blockTokens = 0;
  unsigned bitPos = 0;
  unsigned p = 0;
  while (p < n) {
    int matchLen = 0;
    unsigned matchPos = 0;
    // The bitmap and the heads are larger than the first-level cache: ask for what
    // the next position reads early.
    if (p + 4 < n) {
      __builtin_prefetch(seen + (seqBit(p + 1) >> 3));
      if (hashBits > 13) __builtin_prefetch(head3 + ((Load24(s + p + 1) * 2654435761u) >> hashShift));
    }
    if (p < 5 || p + 3 >= n) {
      if (p + 3 < n) mark(p);
    } else if (!markNew(p)) {
      // Seen for the first time (now marked): a literal.
    } else if (searchLimit > 0) {
      for (; inserted < p; inserted++) {
        unsigned k = inserted;
        uint32_t h3 = (Load24(s + k) * 2654435761u) >> hashShift;
        prev3[k & ringMask] = head3[h3];
        head3[h3] = k + 1;
        if (chain4) insert4(k);
      }
      const unsigned maxLen = (n - p - 1) < (unsigned)kMaxMatch ? n - p - 1 : (unsigned)kMaxMatch;
      const unsigned low = p >= (unsigned)window ? p - (unsigned)window : 0;  // never a candidate
      const unsigned char* sp = s + p;
      const uint32_t key3 = Load24(sp);
      auto extend = [&](const unsigned char* sk, unsigned v) -> unsigned {
        while (v + 8 <= maxLen) {
          uint64_t x = LoadWord64(sp + v) ^ LoadWord64(sk + v);
          if (x != 0) return v + (unsigned)(__builtin_ctzll(x) >> 3);
          v += 8;
        }
        while (v < maxLen && sp[v] == sk[v]) v++;
        return v;
      };
      // Nearest candidate: the first improvement.
      uint32_t link = head3[(key3 * 2654435761u) >> hashShift];
      while (link > low + 1) {
        unsigned k = link - 1;
        if (Load24(s + k) == key3) {
          matchPos = k;
          matchLen = (int)extend(s + k, 3);
          break;
        }
        link = prev3[k & ringMask];
      }
      if (matchLen != 0 && (unsigned)matchLen < maxLen && searchLimit > 1) {
        int improvements = 1;
        const uint32_t key4 = LoadWord32(sp);
        const uint32_t* prev = prev3;
        if (chain4) {
          prev = prev4;
          link = head4[(key4 * 2246822519u) >> hashShift];
          while (link > matchPos) link = prev4[(link - 1) & ringMask];
        } else {
          link = prev3[matchPos & ringMask];
          walkSearches++;
        }
        while (link > low + 1) {
          unsigned k = link - 1;
          walkSteps++;
          const unsigned char* sk = s + k;
          link = prev[k & ringMask];
          // Only a candidate that agrees up to the byte after the best length can be longer.
          if (LoadWord32(sk + matchLen - 3) != LoadWord32(sp + matchLen - 3) || LoadWord32(sk) != key4) continue;
          unsigned len = extend(sk, 4);
          if (len > (unsigned)matchLen) {
            matchLen = (int)len;
            matchPos = k;
            if (++improvements >= searchLimit || len >= maxLen) break;
          }
        }
      }
    }

    if (walkSearches == 1024) {
      if (walkSteps > 8 * walkSearches) {
        chain4 = true;
        for (unsigned k = inserted > ring ? inserted - ring : 0; k < inserted; k++) insert4(k);
      }
      walkSteps = walkSearches = 0;
    }

    if (fixedOnly) {
      // Every block has the fixed codes: write each token as it comes.
      if (blockTokens == 0) direct.Put(1u << 1, 3);  // final-block bit 0, block type 1
      if (matchLen == 0) {
        direct.Put(fixed.literal[s[p]].reversed, 8 + (s[p] >= 144));
        p += 1;
      } else {
        int distance = (int)(p - matchPos);
        int w = kLzLengthSymbols.w[matchLen], d = LzDistanceSymbol((unsigned)distance);
        direct.Put(fixed.literal[257 + w].reversed, (unsigned)fixed.literal[257 + w].length);
        direct.Put((unsigned)(matchLen - LENGTH_LENGTH[w]), (unsigned)LENGTH_EXTRABITS[w]);
        direct.Put(fixed.distance[d].reversed, 5);
        direct.Put((unsigned)(distance - DIST_DIST[d]), (unsigned)DIST_EXTRABITS[d]);
        p += (unsigned)matchLen;
        mark(p - 3);
        mark(p - 2);
      }
      if (++blockTokens == LZ_BLOCK_TOKENS) {
        direct.Put(0, 7);  // end of block
        blockTokens = 0;
      }
      continue;
    }
    if (matchLen == 0) {
      tokens[entries++] = s[p];
      litFreq[s[p]]++;
      p += 1;
    } else {
      int distance = (int)(p - matchPos);
      int w = kLzLengthSymbols.w[matchLen], d = LzDistanceSymbol((unsigned)distance);
      litFreq[257 + w]++;
      distFreq[d]++;
      tokens[entries++] = 257 + w;
      tokens[entries++] = d;
      tokens[entries++] = matchLen - LENGTH_LENGTH[w];
      tokens[entries++] = distance - DIST_DIST[d];
      p += (unsigned)matchLen;
      mark(p - 3);
      mark(p - 2);
    }
    if (++blockTokens == LZ_BLOCK_TOKENS) {
      bitPos = WriteBlock(tokens, blockTokens, litFreq, distFreq, out, bitPos, 0);
      memset(litFreq, 0, sizeof litFreq);
      memset(distFreq, 0, sizeof distFreq);
      entries = 0;
      blockTokens = 0;
    }
  }
  if (fixedOnly) {
    if (blockTokens != 0) direct.Put(0, 7);
    bitPos = (unsigned)direct.BitPosition();
    direct.Align();
    assert(!direct.overflow);
    dynamicBlock = 0;
    ALPHABETLITTERAL_encode_fixed();
    ALPHABETDISTANCE_encode_fixed();
  } else if (blockTokens != 0) {
    bitPos = WriteBlock(tokens, blockTokens, litFreq, distFreq, out, bitPos, 0);
  }
  packedBytes = bitPos / 8 + 1;
  encodeCapacity = 0;

  // Every mark is the sequence at a position below n - 2: clearing those bytes is
  // cheaper than clearing the whole bitmap unless the input is large.
  if (n < kSeenBytes / 8) {
    for (unsigned q = 0; q + 2 < n; q++) seen[seqBit(q) >> 3] = 0;
  } else {
    memset(seen, 0, kSeenBytes);
  }
  free(head3);
  free(prev3);
  delete[] tokens;
  return out;
}

LZCOMPRESS::SeenBits::~SeenBits() { free(bits); }
