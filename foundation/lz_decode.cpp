// The DEFLATE decoder of LZCOMPRESS. Codes are inserted into trees as the format
// describes; each tree is then flattened into lookup tables that give, for every
// bit pattern, exactly what walking the tree gives, incomplete codes included.
#include <string.h>  // Required for: memcpy(), memset()

#include "foundation/lzcompress.h"

namespace {

// Root-table index bits of the two trees; longer codes go through sub-tables.
const int kLiteralRootBits = 10;
const int kDistanceRootBits = 8;
const int kMaxCodeBits = 15;

inline int FastTableCapacity(int rootBits) { return (1 << rootBits) + (1 << kMaxCodeBits); }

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

inline unsigned Bits(uint64_t w, int n) { return (unsigned)(w & masks_shift[n]); }

unsigned Reverse(unsigned code, int length) {
  unsigned r = 0;
  for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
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

inline LZ_FastEntry Leaf(const _LZ_Node* node) {
  return LZ_FastEntry{(uint16_t)node->value, (uint8_t)node->codeLength, 0};
}

// Fills the entries of a table of tableBits index bits whose indices start with
// the depth bits of prefix, for the node reached after those bits.
void Fill(const _LZ_Node* node, LZ_FastTable* table, LZ_FastEntry* tab, int tableBits, int depth, unsigned prefix) {
  const bool leaf = !node->zeroChild && !node->oneChild;
  if (depth == tableBits) {
    if (leaf) {
      tab[prefix] = Leaf(node);
      return;
    }
    int subBits = TreeHeight(node);
    int offset = table->used;
    table->used += 1 << subBits;
    tab[prefix] = LZ_FastEntry{(uint16_t)offset, 0, (uint8_t)subBits};
    Fill(node, table, table->entries + offset, subBits, 0, 0);
    return;
  }
  if (leaf) {
    for (unsigned i = prefix; i < (1u << tableBits); i += 1u << depth) tab[i] = Leaf(node);
    return;
  }
  for (unsigned b = 0; b < 2; ++b) {
    const _LZ_Node* child = b ? node->oneChild : node->zeroChild;
    unsigned p = prefix | (b << depth);
    if (child) {
      Fill(child, table, tab, tableBits, depth + 1, p);
    } else {
      // The walk stops here: this node's symbol, with this node's code length.
      for (unsigned i = p; i < (1u << tableBits); i += 1u << (depth + 1)) tab[i] = Leaf(node);
    }
  }
}

inline LZ_FastEntry Lookup(const LZ_FastTable& t, uint64_t w) {
  LZ_FastEntry e = t.entries[w & ((1u << t.rootBits) - 1)];
  if (e.subBits) e = t.entries[e.value + ((w >> t.rootBits) & ((1u << e.subBits) - 1))];
  return e;
}

// Copies a match of length bytes from distance back; the source may overlap.
inline void CopyMatch(unsigned char* out, unsigned o, unsigned distance, unsigned length) {
  unsigned char* dst = out + o;
  const unsigned char* src = dst - distance;
  if (distance >= 8) {
    while (length >= 8) {
      memcpy(dst, src, 8);
      dst += 8;
      src += 8;
      length -= 8;
    }
    while (length--) *dst++ = *src++;
  } else if (distance == 1) {
    memset(dst, *src, length);
  } else {
    while (length--) *dst++ = *src++;
  }
}

}  // namespace

LZCOMPRESS::LZCOMPRESS() {
  quick = 0;
  nodePool = new _LZ_Node[LZ_NODE_POOL];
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
  literalFast.entries = new LZ_FastEntry[FastTableCapacity(kLiteralRootBits)];
  literalFast.rootBits = 0;
  literalFast.used = 0;
  distanceFast.entries = new LZ_FastEntry[FastTableCapacity(kDistanceRootBits)];
  distanceFast.rootBits = 0;
  distanceFast.used = 0;
}

LZCOMPRESS::~LZCOMPRESS() {
  LZ_Free_tree();
  delete[] nodePool;
  delete[] literalFast.entries;
  delete[] distanceFast.entries;
}

_LZ_Node* LZCOMPRESS::NewNode() {
  if (poolUsed >= LZ_NODE_POOL) return nullptr;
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

void LZCOMPRESS::BuildFastTable(_LZ_Node* root, LZ_FastTable* table, int rootBits) {
  if (!root) {
    table->rootBits = 0;
    table->used = 1;
    table->entries[0] = LZ_FastEntry{0, 0, 0};
    return;
  }
  int height = TreeHeight(root);
  table->rootBits = height < rootBits ? height : rootBits;
  table->used = 1 << table->rootBits;
  Fill(root, table, table->entries, table->rootBits, 0, 0);
}

unsigned LZCOMPRESS::DEFLATE_zlibBlock(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned start) {
  LZ_Free_Tab_Nodes();
  unsigned o = start;
  if (in && inLength > 2) o = DEFLATE_block(in + 2, inLength - 2, out, start);
  LZ_Free_Tab_Nodes();
  return o;
}

unsigned LZCOMPRESS::DEFLATE_block(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned start) {
  const uint64_t inBits = (uint64_t)inLength * 8;
  const unsigned limit = outputLimit;
  uint64_t p = 0;
  unsigned o = start;
  if (!in || !out) return o;
  bool fixedTablesLoaded = false;

  for (;;) {
    if (o >= limit) return o;
    if (p + 3 > inBits) return o;
    uint64_t w = PeekBits(in, inLength, p);
    const unsigned final = Bits(w, 1);
    const unsigned type = Bits(w >> 1, 2);

    if (type == 0) {
      // Stored block: LEN, NLEN (unchecked), then LEN bytes, clamped to the room
      // left in the output and to the input.
      uint64_t byte = (p + 3 + 7) >> 3;
      if (byte + 4 > inLength) return o;
      unsigned len = in[byte] | (in[byte + 1] << 8);
      uint64_t avail = inLength - (byte + 4);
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
          LZ_Init_tree();
          BuildFastTable(literalRoot, &literalFast, kLiteralRootBits);
          BuildFastTable(distanceRoot, &distanceFast, kDistanceRootBits);
          fixedTablesLoaded = true;
        }
      } else {
        if (p + 17 > inBits) return o;
        const int hlit = (int)Bits(w >> 3, 5);
        const int hdist = (int)Bits(w >> 8, 5);
        const int hclen = (int)Bits(w >> 13, 4);
        p += 17;
        for (int i = 0; i < LZ_CODELENGTHS; ++i) codeLengthCodes[i].length = 0;
        for (int i = 0; i < hclen + 4; ++i) {
          codeLengthCodes[CODELENGTH_ORDER[i]].length = (int)Bits(PeekBits(in, inLength, p), 3);
          p += 3;
        }
        if (p > inBits) return o;
        ALPHABETCODELENGTHS_();

        // Repeats may run past the announced count; the extra lengths are dropped.
        const int total = hlit + 257 + hdist + 1;
        int lengths[LZ_LITERALS + LZ_DISTANCES];
        int k = 0;
        while (k < total) {
          int s = decodeCODELENGTHS(in, inLength, (unsigned)p);
          if (s < 0) s = 18;
          p += lastCodeBits;
          int repeat = 0, value = 0;
          if (s < 16) {
            repeat = 1;
            value = s;
          } else if (s == 16) {
            repeat = 3 + (int)Bits(PeekBits(in, inLength, p), 2);
            p += 2;
            value = k > 0 ? lengths[k - 1] : 0;
          } else if (s == 17) {
            repeat = 3 + (int)Bits(PeekBits(in, inLength, p), 3);
            p += 3;
          } else {
            repeat = 11 + (int)Bits(PeekBits(in, inLength, p), 7);
            p += 7;
          }
          if (p > inBits) return o;
          for (; repeat > 0 && k < total; --repeat) lengths[k++] = value;
        }
        for (int i = 0; i < LZ_LITERALS; ++i) literalCodes[i].length = 0;
        for (int i = 0; i < LZ_DISTANCES; ++i) distanceCodes[i].length = 0;
        for (int i = 0; i < hlit + 257; ++i) literalCodes[i].length = lengths[i];
        for (int i = 0; i < hdist + 1; ++i) distanceCodes[i].length = lengths[hlit + 257 + i];
        ALPHABETLITTERAL_();
        ALPHABETDISTANCE_();
        LZ_Init_tree();
        BuildFastTable(literalRoot, &literalFast, kLiteralRootBits);
        BuildFastTable(distanceRoot, &distanceFast, kDistanceRootBits);
        fixedTablesLoaded = false;
      }

      // Huffman data.
      const LZ_FastTable& lit = literalFast;
      const LZ_FastTable& dist = distanceFast;
      for (;;) {
        if (o >= limit) break;
        w = PeekBits(in, inLength, p);
        LZ_FastEntry e = Lookup(lit, w);
        unsigned sym = e.value;
        if (sym < 256) {
          if (p + e.length > inBits) return o;
          out[o++] = (unsigned char)sym;
          p += e.length;
          continue;
        }
        if (sym == 256) {
          if (p + e.length > inBits) return o;
          p += e.length;
          break;
        }
        if (sym > 285) return o;
        const int wl = (int)sym - 257;
        unsigned used = e.length;
        unsigned length = LENGTH_LENGTH[wl] + Bits(w >> used, LENGTH_EXTRABITS[wl]);
        used += LENGTH_EXTRABITS[wl];
        LZ_FastEntry d = Lookup(dist, w >> used);
        if (d.value >= 30) return o;
        used += d.length;
        unsigned distance = DIST_DIST[d.value] + Bits(w >> used, DIST_EXTRABITS[d.value]);
        used += DIST_EXTRABITS[d.value];
        if (p + used > inBits) return o;
        if (distance > o) return o;
        if (length > limit - o) length = limit - o;
        CopyMatch(out, o, distance, length);
        o += length;
        p += used;
      }
      LZ_Free_tree();
    }
    if (final) return o;
  }
}
