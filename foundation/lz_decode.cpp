// The DEFLATE decoder of LZCOMPRESS. The codes of a block become lookup tables
// that give, for every bit pattern, exactly what walking the format's decoding
// tree gives, incomplete codes included; an oversubscribed code is settled by
// building the tree itself.
#include <string.h>  // Required for: memcpy(), memset()

#include "foundation/adler32.h"
#include "foundation/lzcompress.h"

namespace {

// Root-table index bits of the two alphabets; longer codes go through sub-tables.
const int kLiteralRootBits = 11;
const int kDistanceRootBits = 8;
const int kMaxCodeBits = 15;

enum EntryKind { kLiteral, kLength, kDistance, kEndOfBlock, kLink };

// An entry: bits 0-7 the bits to consume (code and extra bits, 28 at most; in a
// link, kLinkFlag and its sub-table's index bits); bits 8-15 the code length of a
// distance or of the end of a block, but in a literal's the literal root table's
// index bits and in a length's the distance root table's, so that the low half
// of the entry says where the index of the entry that follows lies and how wide
// it is; the value (literal, base distance) from bit 16, but a length's code
// length in bits 16-19 and its base from bit 20, and a link's sub-table offset
// past the root table, which is even, from bit 15; bit 30 marks literals.
const LZ_FastEntry kLiteralFlag = 1u << 30, kLinkFlag = 1u << 5;
// Marks a link whose sub-table is not placed yet.
const LZ_FastEntry kPendingLink = 1u << 31;

inline int FastTableCapacity(int rootBits) { return (1 << rootBits) + (1 << kMaxCodeBits); }

inline LZ_FastEntry MakeEntry(unsigned value, unsigned extra, unsigned kind, unsigned length) {
  switch (kind) {
    case kLiteral:
      return kLiteralFlag | (value << 16) | ((unsigned)kLiteralRootBits << 8) | length;
    case kLength:
      return (value << 20) | (length << 16) | ((unsigned)kDistanceRootBits << 8) | (length + extra);
    case kLink:
      return (value << 15) | kLinkFlag | extra;
    default:
      return (value << 16) | (length << 8) | (length + extra);
  }
}
inline unsigned EntryUsed(LZ_FastEntry e) { return e & 0xFF; }
inline unsigned SubTableBits(LZ_FastEntry e) { return e & (kLinkFlag - 1); }
// The code length and the value of an entry of a distance or the end of a block.
inline unsigned EntryBits(LZ_FastEntry e) { return (e >> 8) & 15; }
inline unsigned EntryValue(LZ_FastEntry e) { return e >> 16; }
inline unsigned LengthBits(LZ_FastEntry e) { return (e >> 16) & 15; }
inline unsigned LengthBase(LZ_FastEntry e) { return e >> 20; }
inline unsigned LinkOffset(LZ_FastEntry e) { return e >> 15; }
inline bool IsLiteral(LZ_FastEntry e) { return (e & kLiteralFlag) != 0; }
inline bool IsLink(LZ_FastEntry e) { return (e & kLinkFlag) != 0; }
// Of an entry that is neither a literal nor a link.
inline bool IsEnd(LZ_FastEntry e) { return e < 0x10000; }

// The entry of a symbol of the literal/length or of the distance alphabet.
LZ_FastEntry SymbolEntry(bool distances, int symbol, int codeLength) {
  if (distances) return MakeEntry(DIST_DIST[symbol], DIST_EXTRABITS[symbol], kDistance, codeLength);
  if (symbol < 256) return MakeEntry(symbol, 0, kLiteral, codeLength);
  if (symbol == 256) return MakeEntry(0, 0, kEndOfBlock, codeLength);
  const int w = symbol - 257;
  return MakeEntry(LENGTH_LENGTH[w], LENGTH_EXTRABITS[w], kLength, codeLength);
}

// The entry of a code-length symbol: its repeat bits count among those consumed.
inline LZ_FastEntry CodeLengthEntry(int symbol, int codeLength) {
  static const unsigned char kRepeatBits[3] = {2, 3, 7};
  return MakeEntry(symbol, symbol < 16 ? 0 : kRepeatBits[symbol - 16], kDistance, codeLength);
}

// The entry of every symbol of an alphabet with a code length of 0, and what a
// code length of 1 adds to it: an entry of length len is base + len * step.
struct SymbolBaseTable {
  LZ_FastEntry base[LZ_LITERALS + LZ_DISTANCES];
  LZ_FastEntry step[LZ_LITERALS + LZ_DISTANCES];
};

const SymbolBaseTable& SymbolBases() {
  static const SymbolBaseTable table = [] {
    SymbolBaseTable t{};
    for (int s = 0; s < 286; ++s) {
      t.base[s] = SymbolEntry(false, s, 0);
      t.step[s] = SymbolEntry(false, s, 1) - t.base[s];
    }
    for (int s = 0; s < 30; ++s) {
      t.base[LZ_LITERALS + s] = SymbolEntry(true, s, 0);
      t.step[LZ_LITERALS + s] = SymbolEntry(true, s, 1) - t.base[LZ_LITERALS + s];
    }
    return t;
  }();
  return table;
}

// 64 bits of input from bit position p on (at least 57 of them valid); bytes past
// the end of the input read as zero.
inline uint64_t PeekBits(const unsigned char* in, unsigned inLength, uint64_t p) {
  uint64_t byte = p >> 3;
  uint64_t w = 0;
  if (byte + 8 <= inLength) {
    memcpy(&w, in + byte, 8);
  } else {
    for (uint64_t k = 0; k < 8 && byte + k < inLength; ++k) w |= (uint64_t)in[byte + k] << (8 * k);
  }
  return w >> (p & 7);
}

inline unsigned Bits(uint64_t w, unsigned n) { return (unsigned)(w & ((1ull << n) - 1)); }

struct ReverseTable {
  unsigned char bits[256];
};

constexpr ReverseTable MakeReverseTable() {
  ReverseTable t{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
    t.bits[i] = (unsigned char)r;
  }
  return t;
}

constexpr ReverseTable kReverse = MakeReverseTable();

// The low length bits of code, reversed (length up to 16).
inline unsigned Reverse(unsigned code, int length) {
  unsigned r = ((unsigned)kReverse.bits[code & 0xFF] << 8) | kReverse.bits[(code >> 8) & 0xFF];
  return length > 0 ? r >> (16 - length) : 0;
}

// Canonical codes of n symbols from their lengths.
void CanonicalCodes(LZ_Code* codes, int n) {
  int count[16] = {0};
  for (int s = 0; s < n; ++s) {
    if (codes[s].length > 0 && codes[s].length <= kMaxCodeBits) ++count[codes[s].length];
  }
  unsigned next[16] = {0};
  unsigned code = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int s = 0; s < n; ++s) {
    int len = codes[s].length;
    if (len <= 0 || len > kMaxCodeBits) {
      codes[s].code = 0;
      codes[s].reversed = 0;
      continue;
    }
    codes[s].code = next[len]++;
    codes[s].reversed = Reverse(codes[s].code, len);
  }
}

int TreeHeight(const _LZ_Node* node) {
  int h = 0;
  if (node->zeroChild) {
    int z = 1 + TreeHeight(node->zeroChild);
    if (z > h) h = z;
  }
  if (node->oneChild) {
    int o = 1 + TreeHeight(node->oneChild);
    if (o > h) h = o;
  }
  return h;
}

// Widens a root table without sub-tables to rootBits index bits.
void FullRoot(LZ_FastTable* t, int rootBits) {
  if (t->rootBits >= rootBits) return;
  for (int bits = t->rootBits; bits < rootBits; ++bits) {
    for (unsigned j = 0; j < (1u << bits); ++j) t->entries[(1u << bits) + j] = t->entries[j];
  }
  t->rootBits = rootBits;
  t->used = 1 << rootBits;
}

// Fills, from a tree, the entries of a table of tableBits index bits whose
// indices start with the depth bits of prefix, for the node reached after them.
void Fill(const _LZ_Node* node, bool distances, LZ_FastTable* table, LZ_FastEntry* tab, int tableBits, int depth,
          unsigned prefix) {
  const LZ_FastEntry stop = SymbolEntry(distances, node->value, node->codeLength);
  const bool leaf = !node->zeroChild && !node->oneChild;
  if (depth == tableBits) {
    if (leaf) {
      tab[prefix] = stop;
      return;
    }
    const int subBits = TreeHeight(node);
    const int offset = table->used;
    table->used += 1 << subBits;
    tab[prefix] = MakeEntry(offset - (1u << tableBits), subBits, kLink, 0);
    Fill(node, distances, table, table->entries + offset, subBits, 0, 0);
    return;
  }
  if (leaf) {
    for (unsigned i = prefix; i < (1u << tableBits); i += 1u << depth) tab[i] = stop;
    return;
  }
  for (unsigned b = 0; b < 2; ++b) {
    const _LZ_Node* child = b ? node->oneChild : node->zeroChild;
    const unsigned p = prefix | (b << depth);
    if (child) {
      Fill(child, distances, table, tab, tableBits, depth + 1, p);
    } else {
      // The walk stops here: this node's symbol, with this node's code length.
      for (unsigned i = p; i < (1u << tableBits); i += 1u << (depth + 1)) tab[i] = stop;
    }
  }
}

// Builds the table of n symbols straight from their code lengths, with the
// canonical codes when assign is set (else the codes given, as the fixed ones
// come; codes longer than the root's index are left in reversed either way), when
// no two codes collide; symbols are visited by length, then by symbol, so that
// those of one length are handled together; false for an
// oversubscribed code, which the tree then settles. The code may be incomplete:
// a pattern without a code stops the tree walk at an inner node (symbol 0, no
// bits) or, when no code starts with its first bit, at the root, which holds the
// last symbol without a code.
bool FillDirect(LZ_Code* codes, int n, bool assign, bool distances, LZ_FastTable* t, int maxRootBits) {
  // Counting and sorting run over four quarters of the symbols side by side,
  // so that neighbours of one length do not wait on each other's counter.
  const int quarter = (n + 3) / 4;
  int counts[4][kMaxCodeBits + 1] = {};
  for (int s = 0; s < quarter; ++s) {
    for (int q = 0; q < 4; ++q) {
      if (q * quarter + s < n) ++counts[q][codes[q * quarter + s].length];
    }
  }
  int count[kMaxCodeBits + 1];
  for (int len = 0; len <= kMaxCodeBits; ++len) count[len] = counts[0][len] + counts[1][len] + counts[2][len] + counts[3][len];
  int rootValue = 0;
  for (int s = n - 1; s >= 0; --s) {
    if (codes[s].length == 0) {
      rootValue = s;
      break;
    }
  }
  unsigned kraft = 0;
  int maxLength = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    kraft += (unsigned)count[len] << (kMaxCodeBits - len);
    if (count[len]) maxLength = len;
  }
  if (kraft > (1u << kMaxCodeBits)) return false;

  // Symbols in code order: by length, then by symbol.
  int start[kMaxCodeBits + 2];
  start[0] = 0;
  for (int len = 0; len <= kMaxCodeBits; ++len) start[len + 1] = start[len] + count[len];
  int sorted[LZ_LITERALS];
  int fill[4][kMaxCodeBits + 1];
  for (int len = 0; len <= kMaxCodeBits; ++len) {
    fill[0][len] = start[len];
    for (int q = 1; q < 4; ++q) fill[q][len] = fill[q - 1][len] + counts[q - 1][len];
  }
  for (int s = 0; s < quarter; ++s) {
    for (int q = 0; q < 4; ++q) {
      const int symbol = q * quarter + s;
      if (symbol < n) sorted[fill[q][codes[symbol].length]++] = symbol;
    }
  }

  // Root tables always have their full size, so that the fast loop's masks are
  // constants; a shorter code's entries repeat.
  const int rootBits = maxRootBits;
  const unsigned size = 1u << rootBits;
  LZ_FastEntry* e = t->entries;
  t->rootBits = rootBits;
  t->used = (int)size;
  const LZ_FastEntry inner = SymbolEntry(distances, 0, 0), root = SymbolEntry(distances, rootValue, 0);
  // The first code is all zeros; a code starts with a one when the codes take
  // more than half of the code space.
  e[0] = start[1] < n ? inner : root;
  e[1] = kraft > (1u << (kMaxCodeBits - 1)) ? inner : root;
  // Canonical codes in order, each the one before plus one at its length: kept
  // aligned to 16 bits, a longer length leaves the value as it is. The root
  // table grows by doubling: before the codes of length len are placed, its
  // first 2^len entries repeat those of the shorter codes.
  const SymbolBaseTable& bases = SymbolBases();
  const LZ_FastEntry* const base = bases.base + (distances ? LZ_LITERALS : 0);
  const LZ_FastEntry* const step = bases.step + (distances ? LZ_LITERALS : 0);
  unsigned code = 0;
  unsigned filled = 2;
  int i = start[1];
  for (int len = 1; len <= rootBits; ++len) {
    for (; filled < (1u << len); filled *= 2) {
      memcpy(e + filled, e, filled * sizeof *e);
    }
    const unsigned next = 1u << (16 - len);
    for (const int end = start[len + 1]; i < end; ++i, code += next) {
      const int s = sorted[i];
      e[assign ? Reverse(code, 16) : codes[s].reversed] = base[s] + (LZ_FastEntry)len * step[s];
    }
  }
  // Codes of one root prefix follow each other and grow longer: the last one
  // sizes the prefix's sub-table. Link entries collect the sizes first.
  for (int len = rootBits + 1; len <= maxLength; ++len) {
    const unsigned next = 1u << (16 - len);
    for (const int end = start[len + 1]; i < end; ++i, code += next) {
      LZ_Code& c = codes[sorted[i]];
      if (assign) c.reversed = Reverse(code, 16);
      e[c.reversed & (size - 1)] = kPendingLink | MakeEntry(0, (unsigned)(len - rootBits), kLink, 0);
    }
  }
  if (maxLength <= rootBits) return true;

  for (int k = start[rootBits + 1]; k < start[maxLength + 1]; ++k) {
    LZ_FastEntry& link = e[codes[sorted[k]].reversed & (size - 1)];
    if (!(link & kPendingLink)) continue;
    const unsigned offset = (unsigned)t->used, bits = SubTableBits(link);
    for (unsigned j = 0; j < (1u << bits); ++j) e[offset + j] = inner;
    link = MakeEntry(offset - size, bits, kLink, 0);
    t->used += 1 << bits;
  }
  for (int k = start[rootBits + 1]; k < start[maxLength + 1]; ++k) {
    const int s = sorted[k], len = codes[s].length;
    const unsigned r = codes[s].reversed;
    const LZ_FastEntry link = e[r & (size - 1)];
    const LZ_FastEntry leaf = SymbolEntry(distances, s, len);
    LZ_FastEntry* sub = e + size + LinkOffset(link);
    for (unsigned j = r >> rootBits; j < (1u << SubTableBits(link)); j += 1u << (len - rootBits)) sub[j] = leaf;
  }
  return true;
}

// The entry for the bits at the bottom of buf, through a sub-table when needed.
inline LZ_FastEntry Lookup(const LZ_FastEntry* table, int rootBits, uint64_t buf) {
  LZ_FastEntry e = table[buf & ((1u << rootBits) - 1)];
  if (IsLink(e)) e = table[(1u << rootBits) + LinkOffset(e) + Bits(buf >> rootBits, SubTableBits(e))];
  return e;
}

// Copies a match exactly; the source may overlap the destination.
inline void CopyMatch(unsigned char* dst, unsigned distance, unsigned length) {
  const unsigned char* src = dst - distance;
  if (distance >= 8) {
    while (length >= 8) {
      memcpy(dst, src, 8);
      dst += 8;
      src += 8;
      length -= 8;
    }
  }
  while (length--) *dst++ = *src++;
}

// Hides a pointer's steps from the compiler, which would otherwise turn a short
// overlapping copy loop into a vector loop behind run-time overlap checks.
#if defined(__GNUC__) || defined(__clang__)
#define VELMORA_OPAQUE(x) __asm__("" : "+r"(x))
#else
#define VELMORA_OPAQUE(x) (void)0
#endif

// Copies a match, writing up to 32 bytes past its end (the caller has the room).
// Most matches are short: one unconditional 32-byte copy covers them.
inline void CopyMatchFast(unsigned char* dst, unsigned distance, unsigned length) {
  const unsigned char* src = dst - distance;
  if (distance >= 16) {
    memcpy(dst, src, 16);
    memcpy(dst + 16, src + 16, 16);
    if (length <= 32) return;
    unsigned char* const end = dst + length;
    dst += 32;
    src += 32;
    do {
      memcpy(dst, src, 16);
      memcpy(dst + 16, src + 16, 16);
      dst += 32;
      src += 32;
    } while (dst < end);
  } else if (distance >= 8) {
    memcpy(dst, src, 8);
    memcpy(dst + 8, src + 8, 8);
    memcpy(dst + 16, src + 16, 8);
    memcpy(dst + 24, src + 24, 8);
    if (length <= 32) return;
    unsigned char* const end = dst + length;
    dst += 32;
    src += 32;
    do {
      memcpy(dst, src, 8);
      dst += 8;
      src += 8;
      VELMORA_OPAQUE(dst);
    } while (dst < end);
  } else if (distance == 1) {
    const uint64_t v = 0x0101010101010101ull * *src;
    unsigned char* const end = dst + length;
    do {
      memcpy(dst, &v, 8);
      memcpy(dst + 8, &v, 8);
      dst += 16;
    } while (dst < end);
  } else {
    unsigned char* const end = dst + length;
    do {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      dst[3] = src[3];
      dst += 4;
      src += 4;
      VELMORA_OPAQUE(dst);
    } while (dst < end);
  }
}

// The low bits of w, as many as the low byte of n tells (below 64).
inline uint64_t Low(uint64_t w, unsigned n) { return w & ((1ull << (n & 0xFF)) - 1); }

// The index of the entry that follows entry e at the bottom of buf, in the
// literal root table after a literal and in the distance root table after a
// length: the entry holds the field's start and width as BEXTR takes them, one
// step where a shift and a mask take two. Any other root entry gives an index
// below 2^15, inside either table. For processors with BMI.
inline __attribute__((always_inline)) uint64_t NextIndex(uint64_t buf, LZ_FastEntry e) {
  uint64_t index;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __asm__("bextr %2, %1, %0" : "=r"(index) : "r"(buf), "r"((uint64_t)e));
#else
  index = (buf >> (uint8_t)e) & ((1u << ((e >> 8) & 15)) - 1);
#endif
  return index;
}

// The farthest a match reaches back: past this much output no distance can
// reach before its start.
const unsigned kWindow = 32768;

// Huffman data while the input has at least sixteen bytes left and the output
// room for three literals, a match and the copy overrun, so that no bound needs
// checking per symbol; with nearStart, while the output is within the window of
// its start, past which distances need no check. Returns 1 at the end of the
// block, -1 when decoding must stop (a distance before the output start), 0 on
// leaving that region; p and o follow.
template <bool nearStart, bool bextr>
inline __attribute__((always_inline)) int DecodeFastLoop(const unsigned char* in, unsigned inLength, uint64_t& p,
                                                        unsigned char* out, unsigned& o, unsigned limit,
                                                        const LZ_FastTable& lit, const LZ_FastTable& dist) {
  if (inLength < 16 || (p >> 3) > inLength - 16) return 0;
  if (lit.rootBits != kLiteralRootBits || dist.rootBits != kDistanceRootBits) return 0;
  const unsigned char* ip = in + (p >> 3);
  // Two refills an iteration, each moving ip by at most 7 bytes, read 8 bytes.
  const unsigned char* const safeEnd = in + inLength - 16;
  // Locals throughout: stores through out may alias anything reached by pointer.
  unsigned char* op = out + o;
  // An iteration writes three literals at most, or two and a match with its
  // copy's overrun of up to 32 bytes.
  const unsigned room = 3 + 258 + 32;
  unsigned char* const safeOut = limit > room ? out + limit - room : out;
  const LZ_FastEntry* const litTable = lit.entries;
  const LZ_FastEntry* const distTable = dist.entries;
  const unsigned litBits = kLiteralRootBits, distBits = kDistanceRootBits;
  const uint64_t litMask = (1u << litBits) - 1, distMask = (1u << distBits) - 1;
  uint64_t buf;
  memcpy(&buf, ip, 8);
  buf >>= p & 7;
  // Only the low byte of bits counts: whole entries are subtracted from it.
  uint32_t bits = 56 - (uint32_t)(p & 7);
  ip += 7;
  // From here on, buf holds the bits before ip that are not consumed yet, and
  // above them nothing or the bits that follow (so that bits stays below 64).
  // Refills keep the low bits, so an entry looked up before one stays valid
  // when the buffer held at least a root index's bits.
#define VELMORA_REFILL()        \
  do {                          \
    uint64_t word;              \
    memcpy(&word, ip, 8);       \
    buf |= word << (uint8_t)bits; \
    ip += 7 - ((bits >> 3) & 7);  \
    bits |= 56;                   \
  } while (0)
  int result = 0;
  // e is the next entry; rest the buffer after it, with the two entries that may
  // follow it, the literal/length one (next) and the distance one (d). They are
  // fetched before e is tested, so that a wrong guess of its kind, or of a
  // copy's branches, finds them on the way.
  LZ_FastEntry e = litTable[buf & litMask];
  uint64_t rest = buf >> (uint8_t)e;
  LZ_FastEntry next = litTable[rest & litMask], d = distTable[rest & distMask];
#define VELMORA_LOOK_AHEAD()                      \
  do {                                            \
    rest = buf >> (uint8_t)e;                     \
    if (bextr) {                                  \
      const uint64_t index = NextIndex(buf, e);   \
      next = litTable[index];                     \
      d = distTable[index];                       \
    } else {                                      \
      next = litTable[rest & litMask];            \
      d = distTable[rest & distMask];             \
    }                                             \
  } while (0)
  // An iteration writes at least one byte and reads at most 14: while op stays
  // below stop, both ends are far enough. It starts with at least 28 bits.
  unsigned char* stop = op;
  for (;;) {
    if (op >= stop) {
      if (ip > safeEnd || op >= safeOut) break;
      const size_t inRoom = (size_t)(safeEnd - ip) / 14 + 1;
      size_t outRoom = (size_t)(safeOut - op);
      if (nearStart) {
        if ((size_t)(op - out) >= kWindow) break;
        if (outRoom > kWindow - (size_t)(op - out)) outRoom = kWindow - (size_t)(op - out);
      }
      stop = op + (inRoom < outRoom ? inRoom : outRoom);
    }
    if (e & kLiteralFlag) {
      // Up to three root-table literals. The refill after the first is off the
      // path to the second's entry, looked up before it.
      buf = rest;
      bits -= e;
      *op++ = (unsigned char)(e >> 16);
      e = next;
      VELMORA_REFILL();
      VELMORA_LOOK_AHEAD();
      if (e & kLiteralFlag) {
        buf = rest;
        bits -= e;
        *op++ = (unsigned char)(e >> 16);
        e = next;
        VELMORA_LOOK_AHEAD();
        if (e & kLiteralFlag) {
          buf = rest;
          bits -= e;
          *op++ = (unsigned char)(e >> 16);
          e = next;
          VELMORA_LOOK_AHEAD();
          continue;
        }
      }
    }
    // At least 28 bits in the buffer.
    if (IsLink(e)) {
      e = litTable[(1u << litBits) + LinkOffset(e) + Low(buf >> litBits, SubTableBits(e))];
      rest = buf >> (uint8_t)e;
      if (e & kLiteralFlag) {
        buf = rest;
        bits -= e;
        *op++ = (unsigned char)(e >> 16);
        VELMORA_REFILL();
        e = litTable[buf & litMask];
        VELMORA_LOOK_AHEAD();
        continue;
      }
      d = distTable[rest & distMask];
    }
    // At least 14 bits left after a length: its distance's root entry is at hand
    // before the refill, which is off the path from one entry to the next.
    uint64_t saved = buf;
    buf = rest;
    bits -= e;
    if (IsEnd(e)) {
      result = 1;
      break;
    }
    const unsigned length = (e >> 20) + (unsigned)(Low(saved, e) >> ((e >> 16) & 15));
    VELMORA_REFILL();
    if (IsLink(d)) d = distTable[(1u << distBits) + LinkOffset(d) + Low(buf >> distBits, SubTableBits(d))];
    saved = buf;
    buf >>= (uint8_t)d;
    bits -= d;
    const unsigned distance = (d >> 16) + (unsigned)(Low(saved, d) >> ((d >> 8) & 63));
    // At least 28 bits left, as an iteration needs at its start.
    e = litTable[buf & litMask];
    if (nearStart && (size_t)(op - out) < distance) {
      result = -1;
      break;
    }
    VELMORA_LOOK_AHEAD();
    CopyMatchFast(op, distance, length);
    op += length;
  }
#undef VELMORA_LOOK_AHEAD
#undef VELMORA_REFILL
  o = (unsigned)(op - out);
  p = (uint64_t)(ip - in) * 8 - (uint8_t)bits;
  return result;
}

// The loop built for processors with BMI2's shifts and bit fields, and without;
// each starts on a cache line, so that its speed does not depend on where the
// linker puts it.
__attribute__((noinline, aligned(64))) int DecodeFastPlain(const unsigned char* in, unsigned inLength, uint64_t& p,
                                              unsigned char* out, unsigned& o, unsigned limit,
                                              const LZ_FastTable& lit, const LZ_FastTable& dist) {
  const int r = o < kWindow ? DecodeFastLoop<true, false>(in, inLength, p, out, o, limit, lit, dist) : 0;
  return r == 0 && o >= kWindow ? DecodeFastLoop<false, false>(in, inLength, p, out, o, limit, lit, dist) : r;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((noinline, aligned(64), target("bmi2"))) int DecodeFastBmi2(const unsigned char* in, unsigned inLength,
                                                            uint64_t& p, unsigned char* out, unsigned& o,
                                                            unsigned limit, const LZ_FastTable& lit,
                                                            const LZ_FastTable& dist) {
  const int r = o < kWindow ? DecodeFastLoop<true, true>(in, inLength, p, out, o, limit, lit, dist) : 0;
  return r == 0 && o >= kWindow ? DecodeFastLoop<false, true>(in, inLength, p, out, o, limit, lit, dist) : r;
}

int DecodeFast(const unsigned char* in, unsigned inLength, uint64_t& p, unsigned char* out, unsigned& o,
               unsigned limit, const LZ_FastTable& lit, const LZ_FastTable& dist) {
  static const bool bmi2 = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return bmi2 ? DecodeFastBmi2(in, inLength, p, out, o, limit, lit, dist)
              : DecodeFastPlain(in, inLength, p, out, o, limit, lit, dist);
}
#else
int DecodeFast(const unsigned char* in, unsigned inLength, uint64_t& p, unsigned char* out, unsigned& o,
               unsigned limit, const LZ_FastTable& lit, const LZ_FastTable& dist) {
  return DecodeFastPlain(in, inLength, p, out, o, limit, lit, dist);
}
#endif

// Huffman data symbol by symbol, with every bound checked. Returns 1 at the end
// of the block, 0 at the output limit, -1 when decoding must stop.
int DecodeSlow(const unsigned char* in, unsigned inLength, uint64_t& p, unsigned char* out, unsigned& o,
               unsigned limit, const LZ_FastTable& lit, const LZ_FastTable& dist) {
  const uint64_t inBits = (uint64_t)inLength * 8;
  for (;;) {
    if (o >= limit) return 0;
    const uint64_t w = PeekBits(in, inLength, p);
    const LZ_FastEntry e = Lookup(lit.entries, lit.rootBits, w);
    unsigned used = EntryUsed(e);
    if (IsLiteral(e)) {
      if (p + used > inBits) return -1;
      out[o++] = (unsigned char)EntryValue(e);
      p += used;
      continue;
    }
    if (IsEnd(e)) {
      if (p + used > inBits) return -1;
      p += used;
      return 1;
    }
    unsigned length = LengthBase(e) + Bits(w >> LengthBits(e), used - LengthBits(e));
    const LZ_FastEntry d = Lookup(dist.entries, dist.rootBits, w >> used);
    const unsigned distance = EntryValue(d) + Bits(w >> (used + EntryBits(d)), EntryUsed(d) - EntryBits(d));
    used += EntryUsed(d);
    if (p + used > inBits || distance > o) return -1;
    if (length > limit - o) length = limit - o;
    CopyMatch(out + o, distance, length);
    o += length;
    p += used;
  }
}

}  // namespace

LZCOMPRESS::LZCOMPRESS() {
  quick = 0;
  nodePool = nullptr;
  poolUsed = 0;
  literalRoot = nullptr;
  distanceRoot = nullptr;
  outputLimit = 0;
  lastCodeBits = 0;
  matchDistance = 0;
  matchLength = 0;
  memset(literalCodes, 0, sizeof literalCodes);
  memset(distanceCodes, 0, sizeof distanceCodes);
  memset(codeLengthCodes, 0, sizeof codeLengthCodes);
  dynamicBlock = 0;
  packedBytes = 0;
  memset(depthCounts, 0, sizeof depthCounts);
  memset(bestDepthCounts, 0, sizeof bestDepthCounts);
  bestCost = 0xFFFFFFFFu;
  maxCodeLength = kMaxCodeBits;
  memset(symbolWork, 0, sizeof symbolWork);
  literalFast.entries = nullptr;
  literalFast.rootBits = 0;
  literalFast.used = 0;
  distanceFast.entries = nullptr;
  distanceFast.rootBits = 0;
  distanceFast.used = 0;
  memset(codeLengthFast, 0, sizeof codeLengthFast);
}

LZCOMPRESS::~LZCOMPRESS() {
  LZ_Free_tree();
  delete[] nodePool;
  delete[] literalFast.entries;
  delete[] distanceFast.entries;
}

// The pool and the lookup tables are large and an encoder needs neither: they
// are allocated when first needed.
void LZCOMPRESS::AllocateDecodeTables() {
  if (!literalFast.entries) literalFast.entries = new LZ_FastEntry[FastTableCapacity(kLiteralRootBits)];
  if (!distanceFast.entries) distanceFast.entries = new LZ_FastEntry[FastTableCapacity(kDistanceRootBits)];
}

_LZ_Node* LZCOMPRESS::NewNode() {
  if (poolUsed >= LZ_NODE_POOL) return nullptr;
  if (!nodePool) nodePool = new _LZ_Node[LZ_NODE_POOL];
  _LZ_Node* n = &nodePool[poolUsed++];
  n->value = 0;
  n->code = 0;
  n->codeLength = 0;
  n->zeroChild = nullptr;
  n->oneChild = nullptr;
  return n;
}

void LZCOMPRESS::LZ_Init(_LZ_Node** root) { *root = nullptr; }

void LZCOMPRESS::LZ_Init_Tab_Nodes() { poolUsed = 0; }

void LZCOMPRESS::LZ_Free_Tab_Nodes() { poolUsed = 0; }

void LZCOMPRESS::LZ_Free_tree() {
  poolUsed = 0;
  literalRoot = nullptr;
  distanceRoot = nullptr;
}

void LZCOMPRESS::LZ_TreeAdd(_LZ_Node** root, int symbol, unsigned reversedCode, int length) {
  if (!*root) *root = NewNode();
  _LZ_Node* node = *root;
  if (!node) return;
  for (int i = 0; i < length; ++i) {
    _LZ_Node** child = ((reversedCode >> i) & 1u) ? &node->oneChild : &node->zeroChild;
    if (!*child) *child = NewNode();
    if (!*child) return;
    node = *child;
  }
  node->value = symbol;
  node->code = reversedCode;
  node->codeLength = length;
}

void LZCOMPRESS::LZ_Init_tree() {
  LZ_Init_Tab_Nodes();
  LZ_Init(&literalRoot);
  LZ_Init(&distanceRoot);
  for (int s = 0; s < 286; ++s) LZ_TreeAdd(&literalRoot, s, literalCodes[s].reversed, literalCodes[s].length);
  for (int s = 0; s < 30; ++s) LZ_TreeAdd(&distanceRoot, s, distanceCodes[s].reversed, distanceCodes[s].length);
}

int LZCOMPRESS::LZ_GetValue(_LZ_Node* root, unsigned bits) {
  if (!root) {
    lastCodeBits = 0;
    return 0;
  }
  _LZ_Node* node = root;
  for (int k = 0; k < 16; ++k) {
    _LZ_Node* child = ((bits >> k) & 1u) ? node->oneChild : node->zeroChild;
    if (!child) break;
    node = child;
  }
  lastCodeBits = (unsigned)node->codeLength;
  return node->value;
}

int LZCOMPRESS::LZ_GetValue_D(_LZ_Node* root, unsigned bits) { return LZ_GetValue(root, bits); }

int LZCOMPRESS::decodeCODELENGTHS(const unsigned char* in, unsigned inLength, unsigned bitPos) {
  unsigned bits = Bits(PeekBits(in, inLength, bitPos), 16);
  lastCodeBits = 0;
  for (int s = 0; s < LZ_CODELENGTHS; ++s) {
    int len = codeLengthCodes[s].length;
    if (len <= 0) continue;
    lastCodeBits = (unsigned)len;
    if ((bits & masks_shift[len]) == codeLengthCodes[s].reversed) return s;
  }
  return -1;
}

int LZCOMPRESS::decodeLITTERAL_LENGTH(const unsigned char* in, unsigned inLength, unsigned bitPos) {
  int s = LZ_GetValue(literalRoot, Bits(PeekBits(in, inLength, bitPos), 16));
  if (s >= 257 && s <= 285) {
    int w = s - 257;
    unsigned used = lastCodeBits;
    matchLength = LENGTH_LENGTH[w] + (int)Bits(PeekBits(in, inLength, (uint64_t)bitPos + used), LENGTH_EXTRABITS[w]);
    lastCodeBits = used + LENGTH_EXTRABITS[w];
  }
  return s;
}

int LZCOMPRESS::decodeDISTANCE(const unsigned char* in, unsigned inLength, unsigned bitPos) {
  int d = LZ_GetValue_D(distanceRoot, Bits(PeekBits(in, inLength, bitPos), 16));
  if (d >= 0 && d < 30) {
    unsigned used = lastCodeBits;
    matchDistance = DIST_DIST[d] + (int)Bits(PeekBits(in, inLength, (uint64_t)bitPos + used), DIST_EXTRABITS[d]);
    lastCodeBits = used + DIST_EXTRABITS[d];
  }
  return d;
}

void LZCOMPRESS::ALPHABETCODELENGTHS_() { CanonicalCodes(codeLengthCodes, LZ_CODELENGTHS); }

void LZCOMPRESS::ALPHABETLITTERAL_() { CanonicalCodes(literalCodes, 286); }

void LZCOMPRESS::ALPHABETDISTANCE_() { CanonicalCodes(distanceCodes, 30); }

void LZCOMPRESS::ALPHABETLITTERAL_fixed() {
  for (int s = 0; s < LZ_LITERALS; ++s) {
    LZ_Code& c = literalCodes[s];
    if (s < 144) c.length = 8, c.code = 48 + s;
    else if (s < 256) c.length = 9, c.code = 400 + (s - 144);
    else if (s < 280) c.length = 7, c.code = s - 256;
    else c.length = 8, c.code = 192 + (s - 280);
    c.reversed = Reverse(c.code, c.length);
  }
}

void LZCOMPRESS::ALPHABETDISTANCE_fixed() {
  for (int s = 0; s < LZ_DISTANCES; ++s) {
    LZ_Code& c = distanceCodes[s];
    c.length = s < 30 ? 5 : 0;
    c.code = s < 30 ? s : 0;
    c.reversed = Reverse(c.code, c.length);
  }
}

void LZCOMPRESS::BuildFastTable(_LZ_Node* root, LZ_FastTable* table, int rootBits, bool distances) {
  if (!root) {
    table->rootBits = 0;
    table->used = 1;
    table->entries[0] = SymbolEntry(distances, 0, 0);
    FullRoot(table, rootBits);
    return;
  }
  int height = TreeHeight(root);
  table->rootBits = height < rootBits ? height : rootBits;
  table->used = 1 << table->rootBits;
  Fill(root, distances, table, table->entries, table->rootBits, 0, 0);
  FullRoot(table, rootBits);
}

void LZCOMPRESS::BuildDecodeTables(bool assign) {
  if (FillDirect(literalCodes, 286, assign, false, &literalFast, kLiteralRootBits) &&
      FillDirect(distanceCodes, 30, assign, true, &distanceFast, kDistanceRootBits))
    return;
  if (assign) {
    ALPHABETLITTERAL_();
    ALPHABETDISTANCE_();
  }
  LZ_Init_tree();
  BuildFastTable(literalRoot, &literalFast, kLiteralRootBits, false);
  BuildFastTable(distanceRoot, &distanceFast, kDistanceRootBits, true);
  LZ_Free_tree();
}

// For every 7-bit pattern, what decodeCODELENGTHS gives: the first symbol in
// symbol order whose code matches, else none, read as symbol 18 with the length
// of the last symbol tried.
void LZCOMPRESS::BuildCodeLengthTable() {
  unsigned kraft = 0;
  int lastLength = 0;
  for (int s = 0; s < LZ_CODELENGTHS; ++s) {
    const int len = codeLengthCodes[s].length;
    if (len <= 0) continue;
    kraft += 1u << (7 - len);
    lastLength = len;
  }
  const LZ_FastEntry none = CodeLengthEntry(18, lastLength);
  for (int i = 0; i < 128; ++i) codeLengthFast[i] = none;
  if (kraft <= 128) {
    // No two codes collide, so a match is unique.
    for (int s = 0; s < LZ_CODELENGTHS; ++s) {
      const int len = codeLengthCodes[s].length;
      if (len <= 0) continue;
      for (unsigned i = codeLengthCodes[s].reversed; i < 128; i += 1u << len) codeLengthFast[i] = CodeLengthEntry(s, len);
    }
    return;
  }
  for (int i = 0; i < 128; ++i) {
    for (int s = 0; s < LZ_CODELENGTHS; ++s) {
      const int len = codeLengthCodes[s].length;
      if (len > 0 && (i & masks_shift[len]) == codeLengthCodes[s].reversed) {
        codeLengthFast[i] = CodeLengthEntry(s, len);
        break;
      }
    }
  }
}

unsigned LZCOMPRESS::DEFLATE_zlibBlock(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned start) {
  LZ_Free_Tab_Nodes();
  unsigned o = start;
  if (in && inLength > 2) o = DEFLATE_block(in + 2, inLength - 2, out, start);
  LZ_Free_Tab_Nodes();
  return o;
}

unsigned LZCOMPRESS::DEFLATE_block(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned start) {
  return Decode(in, inLength, out, start, false, nullptr);
}

bool LZCOMPRESS::DEFLATE_checked(const unsigned char* in, unsigned inLength, unsigned char* out) {
  bool whole = false;
  Decode(in, inLength, out, 0, true, &whole);
  return whole;
}

// checked: the stream must end as DEFLATE_checked says; *whole tells whether it did.
// Unchecked decoding stops at the output limit, checked decoding reads on to the
// stream's end, where any further byte makes the stream too long.
unsigned LZCOMPRESS::Decode(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned start,
                            bool checked, bool* whole) {
  const uint64_t inBits = (uint64_t)inLength * 8;
  const unsigned limit = outputLimit;
  uint64_t p = 0;
  unsigned o = start;
  if (whole) *whole = false;
  if (!out || (!in && inLength)) return o;
  AllocateDecodeTables();
  bool fixedTablesLoaded = false;

  for (;;) {
    if (o >= limit) {
      if (!checked) return o;
      // The own coder's end: its byte count is one more than the bits fill.
      // (A stream cut at a byte boundary without that byte passes too.)
      if (o == limit && (inLength == (p + 7) / 8 || inLength == p / 8 + 1)) {
        *whole = true;
        return o;
      }
    }
    if (p + 3 > inBits) return o;
    uint64_t w = PeekBits(in, inLength, p);
    const unsigned final = Bits(w, 1);
    const unsigned type = Bits(w >> 1, 2);

    if (type == 0) {
      // Stored block: LEN, NLEN (unchecked), then LEN bytes, clamped to the room
      // left in the output and to the input.
      const uint64_t byte = (p + 3 + 7) >> 3;
      if (byte + 4 > inLength) return o;
      const unsigned len = in[byte] | (in[byte + 1] << 8);
      const uint64_t avail = inLength - (byte + 4);
      if (checked && (len > limit - o || len > avail)) return o;
      unsigned n = len;
      if (n > limit - o) n = limit - o;
      if (n > avail) n = (unsigned)avail;
      memcpy(out + o, in + byte + 4, n);
      o += n;
      if (len > avail) return o;
      p = (byte + 4 + len) * 8;
    } else if (type == 3) {
      return o;
    } else {
      if (type == 1) {
        p += 3;
        if (!fixedTablesLoaded) {
          ALPHABETLITTERAL_fixed();
          ALPHABETDISTANCE_fixed();
          BuildDecodeTables(false);
          fixedTablesLoaded = true;
        }
      } else {
        if (p + 17 > inBits) return o;
        const int hlit = (int)Bits(w >> 3, 5);
        const int hdist = (int)Bits(w >> 8, 5);
        const int hclen = (int)Bits(w >> 13, 4);
        p += 17;
        for (int i = 0; i < LZ_CODELENGTHS; ++i) codeLengthCodes[i].length = 0;
        w = PeekBits(in, inLength, p);
        for (int i = 0; i < hclen + 4; ++i) codeLengthCodes[CODELENGTH_ORDER[i]].length = (int)Bits(w >> (3 * i), 3);
        p += 3 * (hclen + 4);
        if (p > inBits) return o;
        ALPHABETCODELENGTHS_();
        BuildCodeLengthTable();

        // Repeats may run past the announced count; the extra lengths are dropped.
        const int total = hlit + 257 + hdist + 1;
        // Room for a repeat's last eight-wide store.
        int lengths[LZ_LITERALS + LZ_DISTANCES + 8];
        int k = 0;
        // A symbol with its repeat bits takes 14 bits at most: four come from one
        // look at the input.
        while (k < total) {
          w = PeekBits(in, inLength, p);
          for (int t = 0; t < 4 && k < total; ++t) {
            const LZ_FastEntry e = codeLengthFast[w & 127];
            const unsigned s = EntryValue(e);
            const unsigned field = (unsigned)(w >> EntryBits(e));
            w >>= (uint8_t)e;
            p += (uint8_t)e;
            if (p > inBits) return o;
            if (s < 16) {
              lengths[k++] = (int)s;
              continue;
            }
            static const unsigned char kBase[3] = {3, 3, 11}, kMask[3] = {3, 7, 127};
            const int repeat = kBase[s - 16] + (int)(field & kMask[s - 16]);
            const int value = s == 16 && k > 0 ? lengths[k - 1] : 0;
            const int n = repeat < total - k ? repeat : total - k;
            // Whole groups of eight: what lands past the repeat is written over
            // by the lengths that follow or lies past the last.
            for (int j = 0; j < n; j += 8) {
              for (int q = 0; q < 8; ++q) lengths[k + j + q] = value;
            }
            k += n;
          }
        }
        for (int i = 0; i < LZ_LITERALS; ++i) literalCodes[i].length = i < hlit + 257 ? lengths[i] : 0;
        for (int i = 0; i < LZ_DISTANCES; ++i) distanceCodes[i].length = i < hdist + 1 ? lengths[hlit + 257 + i] : 0;
        BuildDecodeTables(true);
        fixedTablesLoaded = false;
      }

      // Huffman data: the fast loop while far from both ends, then symbol by symbol.
      int r = DecodeFast(in, inLength, p, out, o, limit, literalFast, distanceFast);
      if (r == 0) r = DecodeSlow(in, inLength, p, out, o, limit, literalFast, distanceFast);
      if (r < 0) return o;
      if (r == 0 && checked) {
        // At the output limit the block must end: its next code is the end of block.
        const LZ_FastEntry e = Lookup(literalFast.entries, literalFast.rootBits, PeekBits(in, inLength, p));
        if (IsLiteral(e) || !IsEnd(e) || p + EntryUsed(e) > inBits) return o;
        p += EntryUsed(e);
      }
    }
    if (final) {
      if (!checked) return o;
      // zlib's end: the Adler-32 of the bytes, most significant byte first, at the
      // next byte boundary, and nothing after it.
      const uint64_t byte = (p + 7) >> 3;
      if (o != limit || byte + 4 != inLength) return o;
      const uint32_t stored = ((uint32_t)in[byte] << 24) | ((uint32_t)in[byte + 1] << 16) |
                              ((uint32_t)in[byte + 2] << 8) | in[byte + 3];
      *whole = Adler32(1, out + start, o - start) == stored;
      return o;
    }
  }
}
