// The packers' DEFLATE encoder: hash chains with lazy matching (normal setting,
// greedy and short where matches are scarce) or a short greedy search (quick
// setting), then the tokens are cut into blocks by their estimated cost and each
// block is written stored, with the fixed codes or with complete dynamic codes,
// whichever is smallest.
#include "foundation/lzpack.h"

#include <stdint.h>  // Required for: uint32_t, uint64_t
#include <string.h>  // Required for: memcpy(), memset()

#include <algorithm>  // Required for: std::min(), std::max(), std::swap()

#include "foundation/bytewords.h"   // Required for: LoadWord32(), LoadWord64()
#include "foundation/hugepages.h"   // Required for: AdviseHugePages()
#include "foundation/lz_bits.h"     // Required for: LzBitWriter, LzCanonicalCodes(), LzFixed(), the symbols
#include "foundation/lzcompress.h"  // Required for: LENGTH_LENGTH, DIST_DIST and their extra bits, CODELENGTH_ORDER

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the matcher and the bit writer read and write little-endian words"
#endif

namespace {

const unsigned kMaxInput = 1u << 27;
const unsigned kWindowMask = (1u << 15) - 1;
// One less than the format allows: the ring of links then never hands back a
// position newer than the one it was reached from.
const int kMaxDistance = 32767;
const int kHashBits = 15;
const int kMaxMatch = 258;
// Tokens gathered before they are cut into blocks, and the pieces of them that
// may become blocks of their own.
const int kTokens = 16384;
const int kPiece = 1024;
// A dynamic block's header bits besides its code lengths, as the splitter guesses.
const uint64_t kHeaderBits = 5 + 5 + 4 + 3 * 16 + 20;
const int kLitLen = 286, kDist = 30, kCodeLen = 19;
const int kEndOfBlock = 256;
const unsigned kStoredMax = 65535;
const int32_t kNoPosition = -(1 << 30);
// Matches up to this long are taken only when they cost fewer bits than their literals.
const int kJudged = 16;

struct Setting {
  int chain;  // candidates tried at a position
  int good;   // a held match this long cuts the next search to a quarter
  int lazy;   // a held match this long is taken without looking one byte on (0: greedy)
  int nice;   // a match this long ends the search
  int insertLimit;  // greedy: positions inside longer matches are not entered
};
const Setting kNormal = {128, 8, 16, 128, kMaxMatch};
const Setting kQuick = {4, 4, 0, 16, 8};
// The normal setting's search where matches are scarce (see Packer::Lazy).
const Setting kSparse = {2, 4, 0, 16, 8};
const unsigned kRegion = 4096;
const unsigned kSparseIn = 50, kSparseOut = 30;

inline uint32_t Hash(const unsigned char* p) { return ((LoadWord32(p) & 0xFFFFFFu) * 0x9E3779B1u) >> (32 - kHashBits); }

// A token: distance << 9 | length, or a literal byte with distance 0.
inline uint32_t LiteralToken(unsigned char c) { return c; }
inline uint32_t MatchToken(unsigned length, unsigned distance) { return distance << 9 | length; }

// Sorts keys of frequency << 9 | symbol (frequencies below 2^16) ascending:
// few by insertion, more in stable passes over the frequency's bytes.
void SortKeys(uint32_t* keys, int used) {
  if (used <= 32) {
    for (int i = 1; i < used; i++) {
      const uint32_t k = keys[i];
      int j = i;
      for (; j > 0 && keys[j - 1] > k; j--) keys[j] = keys[j - 1];
      keys[j] = k;
    }
    return;
  }
  uint32_t most = 0;
  for (int i = 0; i < used; i++) most |= keys[i];
  uint32_t other[kLitLen];
  uint32_t *from = keys, *to = other;
  for (unsigned shift = 9; shift < 25 && (most >> shift) != 0; shift += 8) {
    unsigned start[256] = {0};
    for (int i = 0; i < used; i++) start[(from[i] >> shift) & 255]++;
    unsigned sum = 0;
    for (unsigned& c : start) {
      const unsigned count = c;
      c = sum;
      sum += count;
    }
    for (int i = 0; i < used; i++) to[start[(from[i] >> shift) & 255]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) memcpy(keys, from, (size_t)used * sizeof *keys);
}

// Lengths of a complete prefix code of at most maxBits bits over count symbols;
// symbols of frequency 0 get none. With fewer than two used symbols, symbols 0
// and 1 fill up the code (two codes of one bit), as every reader takes that.
void BuildLengths(const uint32_t* freq, int count, int maxBits, uint8_t* lengths) {
  uint32_t keys[kLitLen];
  int used = 0;
  for (int s = 0; s < count; s++) {
    lengths[s] = 0;
    if (freq[s] != 0) keys[used++] = freq[s] << 9 | (uint32_t)s;
  }
  if (used < 2) {
    const int a = used == 1 ? (int)(keys[0] & 511) : 0;
    lengths[a] = 1;
    lengths[a == 0 ? 1 : 0] = 1;
    return;
  }
  SortKeys(keys, used);
  // Depths of an optimal code, in place over the ascending frequencies
  // (Moffat and Katajainen): parents, then inner depths, then leaf depths.
  uint32_t a[kLitLen];
  for (int i = 0; i < used; i++) a[i] = keys[i] >> 9;
  const int n = used;
  a[0] += a[1];
  int root = 0, leaf = 2;
  for (int next = 1; next < n - 1; next++) {
    if (leaf >= n || a[root] < a[leaf]) {
      a[next] = a[root];
      a[root++] = (uint32_t)next;
    } else {
      a[next] = a[leaf++];
    }
    if (leaf >= n || (root < next && a[root] < a[leaf])) {
      a[next] += a[root];
      a[root++] = (uint32_t)next;
    } else {
      a[next] += a[leaf++];
    }
  }
  a[n - 2] = 0;
  for (int next = n - 3; next >= 0; next--) a[next] = a[a[next]] + 1;
  int available = 1, inner = 0;
  uint32_t depth = 0;
  root = n - 2;
  int next = n - 1;
  while (available > 0) {
    while (root >= 0 && a[root] == depth) {
      inner++;
      root--;
    }
    while (available > inner) {
      a[next--] = depth;
      available--;
    }
    available = 2 * inner;
    depth++;
    inner = 0;
  }
  // Leaves deeper than maxBits move up; then leaves move down one level at a
  // time until the code is complete again.
  int perLength[32] = {0};
  for (int i = 0; i < n; i++) perLength[a[i] > (uint32_t)maxBits ? maxBits : a[i]]++;
  uint32_t total = 0;
  for (int d = 1; d <= maxBits; d++) total += (uint32_t)perLength[d] << (maxBits - d);
  while (total > (1u << maxBits)) {
    perLength[maxBits]--;
    for (int d = maxBits - 1; d > 0; d--)
      if (perLength[d] != 0) {
        perLength[d]--;
        perLength[d + 1] += 2;
        break;
      }
    total--;
  }
  // The rarest symbols get the longest codes.
  int i = 0;
  for (int d = maxBits; d > 0; d--)
    for (int k = 0; k < perLength[d]; k++) lengths[keys[i++] & 511] = (uint8_t)d;
}

// log2(x) within about 0.005 (0 counts as 1).
inline float FastLog2(uint32_t x) {
  const float f = (float)(x | (x == 0));
  uint32_t bits;
  memcpy(&bits, &f, 4);
  const float e = (float)((int)(bits >> 23) - 128);
  const uint32_t mb = (bits & 0x7FFFFFu) | 0x3F800000u;
  float m;
  memcpy(&m, &mb, 4);
  // 1 + log2 of the mantissa m in [1, 2).
  return e + (-0.34484843f * m + 2.02466578f) * m - 0.67487759f;
}

// Frequencies of a run of tokens.
struct Histogram {
  uint32_t lit[kLitLen];
  uint32_t dist[kDist];
  uint64_t extraBits;  // length and distance extra bits
  uint64_t bytes;      // input bytes covered
  void Clear() { memset(this, 0, sizeof *this); }
  void Add(const Histogram& o) {
    for (int s = 0; s < kLitLen; s++) lit[s] += o.lit[s];
    for (int s = 0; s < kDist; s++) dist[s] += o.dist[s];
    extraBits += o.extraBits;
    bytes += o.bytes;
  }
};

// A dynamic block's codes and header.
struct DynamicCodes {
  uint8_t lengths[kLitLen + kDist];  // literal/length, then distance
  uint8_t runSymbol[kLitLen + kDist];
  uint8_t runExtra[kLitLen + kDist];
  int runs, hlit, hdist, hclen;
  uint8_t clLengths[kCodeLen];
  uint16_t clCodes[kCodeLen];
  uint64_t headerBits;  // after the three block bits
  uint64_t dataBits;    // tokens and end of block, extra bits included
};

const uint8_t kRunExtraBits[3] = {2, 3, 7};

void BuildDynamic(const Histogram& h, DynamicCodes& c) {
  BuildLengths(h.lit, kLitLen, 15, c.lengths);
  BuildLengths(h.dist, kDist, 15, c.lengths + kLitLen);
  c.hlit = kLitLen;
  while (c.hlit > 257 && c.lengths[c.hlit - 1] == 0) c.hlit--;
  c.hdist = kDist;
  while (c.hdist > 1 && c.lengths[kLitLen + c.hdist - 1] == 0) c.hdist--;
  // The sent lengths as one sequence, in runs.
  uint8_t seq[kLitLen + kDist];
  const int total = c.hlit + c.hdist;
  memcpy(seq, c.lengths, (size_t)c.hlit);
  memcpy(seq + c.hlit, c.lengths + kLitLen, (size_t)c.hdist);
  c.runs = 0;
  for (int i = 0; i < total;) {
    const uint8_t v = seq[i];
    int run = 1;
    while (i + run < total && seq[i + run] == v) run++;
    i += run;
    if (v == 0) {
      while (run >= 11) {
        const int r = std::min(run, 138);
        c.runSymbol[c.runs] = 18;
        c.runExtra[c.runs++] = (uint8_t)(r - 11);
        run -= r;
      }
      if (run >= 3) {
        c.runSymbol[c.runs] = 17;
        c.runExtra[c.runs++] = (uint8_t)(run - 3);
        run = 0;
      }
    } else {
      c.runSymbol[c.runs] = v;
      c.runExtra[c.runs++] = 0;
      run--;
      while (run >= 3) {
        const int r = std::min(run, 6);
        c.runSymbol[c.runs] = 16;
        c.runExtra[c.runs++] = (uint8_t)(r - 3);
        run -= r;
      }
    }
    for (; run > 0; run--) {
      c.runSymbol[c.runs] = v;
      c.runExtra[c.runs++] = 0;
    }
  }
  uint32_t clFreq[kCodeLen] = {0};
  for (int r = 0; r < c.runs; r++) clFreq[c.runSymbol[r]]++;
  BuildLengths(clFreq, kCodeLen, 7, c.clLengths);
  LzCanonicalCodes(c.clLengths, kCodeLen, c.clCodes);
  c.hclen = kCodeLen;
  while (c.hclen > 4 && c.clLengths[CODELENGTH_ORDER[c.hclen - 1]] == 0) c.hclen--;
  uint64_t bits = 5 + 5 + 4 + 3 * (uint64_t)c.hclen;
  for (int r = 0; r < c.runs; r++) {
    const int s = c.runSymbol[r];
    bits += c.clLengths[s] + (s >= 16 ? kRunExtraBits[s - 16] : 0);
  }
  c.headerBits = bits;
  uint64_t data = h.extraBits;
  for (int s = 0; s < kLitLen; s++) data += (uint64_t)h.lit[s] * c.lengths[s];
  for (int s = 0; s < kDist; s++) data += (uint64_t)h.dist[s] * c.lengths[kLitLen + s];
  c.dataBits = data;
}

uint64_t FixedBits(const Histogram& h) {
  const uint8_t* len = LzFixed().literalLengths;
  uint64_t bits = h.extraBits;
  for (int s = 0; s < kLitLen; s++) bits += (uint64_t)h.lit[s] * len[s];
  for (int s = 0; s < kDist; s++) bits += (uint64_t)h.dist[s] * 5;
  return bits;
}

// Hash chains over the window: the newest position of each hash, and for each
// position the distance back to the previous one of its hash (0: none within
// the window).
struct Chains {
  const unsigned char* s;
  unsigned n;
  int32_t* head;
  uint16_t* link;

  // Enters position q (q + 4 <= n) and returns the previous one of its hash.
  inline int32_t Insert(unsigned q) {
    const uint32_t h = Hash(s + q);
    const int32_t before = head[h];
    const int32_t back = (int32_t)q - before;
    link[q & kWindowMask] = (uint16_t)(back <= kMaxDistance ? back : 0);
    head[h] = (int32_t)q;
    return before;
  }

  // The longest match at p longer than best (>= 2) among the candidates from
  // cand on, trying at most chain of them; 0 when none is longer. Sets *distance.
  inline int Longest(unsigned p, int32_t cand, int best, int chain, unsigned niceLength, unsigned* distance) const {
    unsigned maxLen = n - p;
    if (maxLen > (unsigned)kMaxMatch) maxLen = kMaxMatch;
    if ((unsigned)best >= maxLen) return 0;
    const unsigned nice = niceLength < maxLen ? niceLength : maxLen;
    const int32_t lowest = (int32_t)p - kMaxDistance;
    const unsigned char* sp = s + p;
    int found = 0;
    unsigned foundDistance = 0;
    // Only a candidate that agrees on the first bytes and up to the byte after
    // the best length can be longer: one or two word compares.
    const uint32_t head = LoadWord32(sp);
    uint32_t tail = best >= 3 ? LoadWord32(sp + best - 3) : 0;
    while (cand >= lowest) {
      const unsigned char* sk = s + cand;
      const bool may = best < 3 ? ((LoadWord32(sk) ^ head) & 0xFFFFFFu) == 0
                                : LoadWord32(sk + best - 3) == tail && LoadWord32(sk) == head;
      if (may) {
        unsigned len = 2;
        for (;;) {
          if (len + 8 > maxLen) {
            while (len < maxLen && sp[len] == sk[len]) len++;
            break;
          }
          const uint64_t x = LoadWord64(sp + len) ^ LoadWord64(sk + len);
          if (x != 0) {
            len += (unsigned)__builtin_ctzll(x) >> 3;
            break;
          }
          len += 8;
        }
        if ((int)len > best) {
          best = (int)len;
          found = best;
          foundDistance = p - (unsigned)cand;
          if (len >= nice) break;
          tail = LoadWord32(sp + best - 3);
        }
      }
      if (--chain == 0) break;
      const unsigned back = link[cand & kWindowMask];
      if (back == 0) break;
      cand -= (int32_t)back;
    }
    *distance = foundDistance;
    return found;
  }
};

class Packer {
 public:
  Packer(const unsigned char* s, unsigned n, unsigned char* out, size_t capacity, bool quick)
      : s_(s), n_(n), quick_(quick), w_{out, capacity, 0, 0, 0, false} {
    SetFixedCosts();
  }

  void Run(const Setting& set);
  // Bit position after the last block.
  uint64_t Finish() {
    Flush();
    WriteStored();
    const uint64_t end = w_.BitPosition();
    w_.Align();
    return end;
  }

 private:
  // The searches from position p on; each returns the position reached. The
  // lazy one stops after a region of kRegion bytes in which more than kSparseIn
  // percent became literals; the greedy one, when sparse, after a region in
  // which at most kSparseOut percent did.
  unsigned Greedy(Chains& chains, const Setting& set, unsigned p, bool sparse);
  unsigned Lazy(Chains& chains, const Setting& set, unsigned p);
  void Emit(uint32_t token) {
    tokens_[count_++] = token;
    if (count_ == kTokens) Flush();
  }
  void Flush();
  // The pieces lo..hi - 1 of the gathered tokens under a node of the tree:
  // Plan sets h to their frequencies, decides the node's split and returns the
  // least estimated bits; Write writes them as planned, from input position start on.
  uint64_t Plan(int lo, int hi, int node, Histogram& h);
  void Write(int lo, int hi, int node, uint64_t start);
  void Count(int first, int last, Histogram& h) const;
  // Tokens first..last - 1, covering the input from start on.
  void WriteBlock(int first, int last, uint64_t start, const Histogram& h);
  uint64_t StoredBits(uint64_t bytes) const;
  void WriteStored();

  const unsigned char* s_;
  const unsigned n_;
  const bool quick_;
  LzBitWriter w_;
  uint32_t tokens_[kTokens];
  Histogram piece_[kTokens / kPiece];
  bool split_[2 * kTokens / kPiece];  // by node: 1 the root, 2k and 2k + 1 the halves of k
  int pieces_ = 0;
  int count_ = 0;
  uint64_t tokenStart_ = 0;  // input position of the first gathered token
  uint64_t storedStart_ = 0, storedBytes_ = 0;  // input held for stored blocks
  DynamicCodes dyn_;
  // Bits of each literal/length and distance symbol in the last block written
  // (the fixed codes' at first), by which short matches are judged.
  uint8_t cost_[kLitLen + kDist];

  void SetFixedCosts() {
    memcpy(cost_, LzFixed().literalLengths, kLitLen);
    memcpy(cost_ + kLitLen, LzFixed().distanceLengths, kDist);
  }

  // Whether a match of len bytes at distance from p costs fewer bits than its
  // bytes as literals, by the last block's codes.
  inline bool Worth(unsigned p, unsigned len, unsigned distance) const {
    const int w = kLzLengthSymbols.w[len], d = LzDistanceSymbol(distance);
    const unsigned match = cost_[257 + w] + (unsigned)LENGTH_EXTRABITS[w] + cost_[kLitLen + d] +
                           (unsigned)DIST_EXTRABITS[d];
    unsigned literals = 0;
    for (unsigned i = 0; i < len; i++) literals += cost_[s_[p + i]];
    return match < literals;
  }
};

void Packer::Count(int first, int last, Histogram& h) const {
  h.Clear();
  uint64_t bytes = 0, extra = 0;
  for (int i = first; i < last; i++) {
    const uint32_t t = tokens_[i];
    const unsigned distance = t >> 9, x = t & 511;
    if (distance == 0) {
      h.lit[x]++;
      bytes++;
      continue;
    }
    const int w = kLzLengthSymbols.w[x], d = LzDistanceSymbol(distance);
    h.lit[257 + w]++;
    h.dist[d]++;
    extra += (unsigned)LENGTH_EXTRABITS[w] + (unsigned)DIST_EXTRABITS[d];
    bytes += x;
  }
  h.extraBits = extra;
  h.bytes = bytes;
}

// Stored blocks for bytes more input after what is held already, from the
// current bit position: block bits, padding, LEN and NLEN of each new block.
uint64_t Packer::StoredBits(uint64_t bytes) const {
  const uint64_t held = storedBytes_, blocks = (held + bytes + kStoredMax - 1) / kStoredMax;
  const uint64_t heldBlocks = (held + kStoredMax - 1) / kStoredMax;
  uint64_t bits = 8 * bytes + 40 * (blocks - heldBlocks);
  if (held == 0) bits += 3 + (8 - (w_.BitPosition() + 3) % 8) % 8 - 8;  // the first block's bits and padding
  return bits;
}

// Bits of a block's symbols by their entropy, plus a header of about four bits
// a used symbol: what a split is judged by before any code is built.
uint64_t EstimatedBits(const Histogram& h) {
  float litTotal = 1, distTotal = 0, sum = 0;  // the end of block counts 1
  unsigned used = 1;
  for (int s = 0; s < kLitLen; s++) {
    const uint32_t f = h.lit[s];
    litTotal += (float)f;
    sum -= (float)f * FastLog2(f);
    used += f != 0;
  }
  for (int s = 0; s < kDist; s++) {
    const uint32_t f = h.dist[s];
    distTotal += (float)f;
    sum -= (float)f * FastLog2(f);
    used += f != 0;
  }
  sum += litTotal * FastLog2((uint32_t)litTotal) + distTotal * FastLog2((uint32_t)distTotal);
  return (sum > 0 ? (uint64_t)sum : 0) + h.extraBits + 4 * (uint64_t)used + kHeaderBits;
}

void Packer::Flush() {
  if (count_ == 0) return;
  // Pieces of kPiece tokens, in a binary tree: a node is written as one block
  // or as its two halves' blocks, whichever the estimate says is smaller. The
  // quick setting writes the gathered tokens as one block.
  const int pieces = quick_ ? 1 : (count_ + kPiece - 1) / kPiece;
  pieces_ = pieces;
  for (int k = 0; k < pieces; k++) Count(k * count_ / pieces, (k + 1) * count_ / pieces, piece_[k]);
  Histogram whole;
  if (pieces > 1) {
    Plan(0, pieces, 1, whole);
  } else {
    whole = piece_[0];
    split_[1] = false;
  }
  Write(0, pieces, 1, tokenStart_);
  tokenStart_ += whole.bytes;
  count_ = 0;
}

uint64_t Packer::Plan(int lo, int hi, int node, Histogram& h) {
  if (hi - lo == 1) {
    h = piece_[lo];
    split_[node] = false;
    return EstimatedBits(h);
  }
  const int mid = (lo + hi) / 2;
  Histogram right;
  const uint64_t two = Plan(lo, mid, 2 * node, h) + Plan(mid, hi, 2 * node + 1, right);
  h.Add(right);
  const uint64_t one = EstimatedBits(h);
  split_[node] = two < one;
  return two < one ? two : one;
}

void Packer::Write(int lo, int hi, int node, uint64_t start) {
  if (split_[node]) {
    const int mid = (lo + hi) / 2;
    Write(lo, mid, 2 * node, start);
    uint64_t bytes = 0;
    for (int k = lo; k < mid; k++) bytes += piece_[k].bytes;
    Write(mid, hi, 2 * node + 1, start + bytes);
    return;
  }
  Histogram h = piece_[lo];
  for (int k = lo + 1; k < hi; k++) h.Add(piece_[k]);
  WriteBlock(lo * count_ / pieces_, hi * count_ / pieces_, start, h);
}

void Packer::WriteStored() {
  const unsigned char* from = s_ + storedStart_;
  uint64_t left = storedBytes_;
  while (left > 0) {
    const unsigned len = left > kStoredMax ? kStoredMax : (unsigned)left;
    w_.Put(0, 3);  // final-block bit 0, block type 0
    w_.Align();
    const unsigned char head[4] = {(unsigned char)len, (unsigned char)(len >> 8), (unsigned char)~len,
                                   (unsigned char)(~len >> 8)};
    w_.PutBytes(head, 4);
    w_.PutBytes(from, len);
    from += len;
    left -= len;
  }
  storedBytes_ = 0;
}

void Packer::WriteBlock(int first, int last, uint64_t start, const Histogram& piece) {
  Histogram h = piece;
  h.lit[kEndOfBlock] = 1;
  BuildDynamic(h, dyn_);
  const uint64_t dynamic = 3 + dyn_.headerBits + dyn_.dataBits, fixed = 3 + FixedBits(h);
  const uint64_t stored = StoredBits(h.bytes);
  if (stored <= dynamic && stored <= fixed) {
    // Stored bytes cost 8 bits each; matches keep their last costs.
    memset(cost_, 8, 256);
    if (storedBytes_ == 0) storedStart_ = start;
    storedBytes_ += h.bytes;
    return;
  }
  WriteStored();
  const uint8_t *lengths, *distLengths;
  const uint16_t *codes, *distCodes;
  uint16_t dynamicCodes[kLitLen + kDist];
  if (dynamic < fixed) {
    w_.Put(2 << 1, 3);  // final-block bit 0, block type 2
    w_.Put((unsigned)(dyn_.hlit - 257), 5);
    w_.Put((unsigned)(dyn_.hdist - 1), 5);
    w_.Put((unsigned)(dyn_.hclen - 4), 4);
    for (int k = 0; k < dyn_.hclen; k++) w_.Put(dyn_.clLengths[CODELENGTH_ORDER[k]], 3);
    for (int r = 0; r < dyn_.runs; r++) {
      const int sym = dyn_.runSymbol[r];
      w_.Put(dyn_.clCodes[sym], dyn_.clLengths[sym]);
      if (sym >= 16) w_.Put(dyn_.runExtra[r], kRunExtraBits[sym - 16]);
    }
    LzCanonicalCodes(dyn_.lengths, kLitLen, dynamicCodes);
    LzCanonicalCodes(dyn_.lengths + kLitLen, kDist, dynamicCodes + kLitLen);
    lengths = dyn_.lengths;
    codes = dynamicCodes;
    distLengths = lengths + kLitLen;
    distCodes = codes + kLitLen;
    // A symbol the block did not use would take about as long as the rarest.
    uint8_t longest = 0;
    for (int k = 0; k < kLitLen + kDist; k++) longest = std::max(longest, lengths[k]);
    for (int k = 0; k < kLitLen + kDist; k++) cost_[k] = lengths[k] != 0 ? lengths[k] : longest;
  } else {
    w_.Put(1 << 1, 3);  // final-block bit 0, block type 1
    const LzFixedCodes& f = LzFixed();
    lengths = f.literalLengths;
    codes = f.literalCodes;
    distLengths = f.distanceLengths;
    distCodes = f.distanceCodes;
    SetFixedCosts();
  }
  for (int i = first; i < last; i++) {
    const uint32_t t = tokens_[i];
    const unsigned distance = t >> 9, x = t & 511;
    if (distance == 0) {
      w_.Put(codes[x], lengths[x]);
      continue;
    }
    const int lw = kLzLengthSymbols.w[x], d = LzDistanceSymbol(distance);
    const int ls = 257 + lw;
    w_.Put(codes[ls] | (uint32_t)(x - (unsigned)LENGTH_LENGTH[lw]) << lengths[ls],
           lengths[ls] + (unsigned)LENGTH_EXTRABITS[lw]);
    w_.Put(distCodes[d] | (distance - (unsigned)DIST_DIST[d]) << distLengths[d],
           distLengths[d] + (unsigned)DIST_EXTRABITS[d]);
  }
  w_.Put(codes[kEndOfBlock], lengths[kEndOfBlock]);
}

unsigned Packer::Greedy(Chains& chains, const Setting& set, unsigned p, bool sparse) {
  const unsigned char* s = s_;
  const unsigned n = n_;
  const unsigned nice = (unsigned)set.nice;
  unsigned single = 0, regionStart = p, regionEnd = sparse ? p + kRegion : n;
  while (p < n) {
    if (p >= regionEnd) {
      if ((uint64_t)single * 100 <= (uint64_t)kSparseOut * (p - regionStart)) break;
      regionStart = p;
      regionEnd = p + kRegion;
      single = 0;
    }
    int len = 0;
    unsigned distance = 0;
    if (p + 4 <= n) len = chains.Longest(p, chains.Insert(p), 2, set.chain, nice, &distance);
    if (len != 0 && len <= kJudged && !Worth(p, (unsigned)len, distance)) len = 0;
    if (len == 0) {
      Emit(LiteralToken(s[p]));
      single++;
      p++;
      continue;
    }
    Emit(MatchToken((unsigned)len, distance));
    const unsigned end = p + (unsigned)len;
    if (len <= set.insertLimit)
      for (unsigned q = p + 1; q < end && q + 4 <= n; q++) chains.Insert(q);
    p = end;
  }
  return p;
}

unsigned Packer::Lazy(Chains& chains, const Setting& set, unsigned p) {
  const unsigned char* s = s_;
  const unsigned n = n_;
  const unsigned nice = (unsigned)set.nice;
  unsigned single = 0, regionStart = p, regionEnd = p + kRegion;
  int heldLen = 0;  // match held from p - 1 (0: none)
  unsigned heldDistance = 0;
  bool heldByte = false;  // the byte at p - 1 awaits its token
  while (p < n) {
    if (p >= regionEnd) {
      if ((uint64_t)single * 100 > (uint64_t)kSparseIn * (p - regionStart)) break;
      regionStart = p;
      regionEnd = p + kRegion;
      single = 0;
    }
    int len = 0;
    unsigned distance = 0;
    if (p + 4 <= n) {
      const int32_t cand = chains.Insert(p);
      if (heldLen < set.lazy) {
        const int chain = heldLen >= set.good ? set.chain >> 2 : set.chain;
        len = chains.Longest(p, cand, heldLen > 2 ? heldLen : 2, chain, nice, &distance);
        if (len != 0 && len <= kJudged && !Worth(p, (unsigned)len, distance)) len = 0;
      }
    }
    if (heldLen >= 3 && len <= heldLen) {
      Emit(MatchToken((unsigned)heldLen, heldDistance));
      const unsigned end = p - 1 + (unsigned)heldLen;
      for (unsigned q = p + 1; q < end && q + 4 <= n; q++) chains.Insert(q);
      p = end;
      heldLen = 0;
      heldByte = false;
      continue;
    }
    if (heldByte) {
      Emit(LiteralToken(s[p - 1]));
      single++;
    }
    heldByte = true;
    heldLen = len;
    heldDistance = distance;
    p++;
  }
  // The held token ends the run; position p is not entered yet.
  if (heldLen >= 3) {
    Emit(MatchToken((unsigned)heldLen, heldDistance));
    const unsigned end = p - 1 + (unsigned)heldLen;
    for (unsigned q = p; q < end && q + 4 <= n; q++) chains.Insert(q);
    p = end;
  } else if (heldByte) {
    Emit(LiteralToken(s[p - 1]));
  }
  return p;
}

void Packer::Run(const Setting& set) {
  const unsigned n = n_;
  Chains chains{s_, n, new int32_t[1u << kHashBits], new uint16_t[kWindowMask + 1]};
  std::fill(chains.head, chains.head + (1u << kHashBits), kNoPosition);
  if (set.lazy == 0) {
    Greedy(chains, set, 0, false);
  } else {
    // Where the lazy search leaves most bytes as literals (photos, packed data)
    // it costs a long search at every byte for little: such a region takes the
    // short greedy search, until matches cover more of a region again.
    unsigned p = 0;
    while (p < n) {
      p = Lazy(chains, set, p);
      if (p < n) p = Greedy(chains, kSparse, p, true);
    }
  }
  delete[] chains.head;
  delete[] chains.link;
}

}  // namespace

unsigned char* LZPack(const unsigned char* s, unsigned n, LZPackSetting setting, unsigned* packedBytes) {
  if (s == nullptr) n = 0;
  if (n > kMaxInput) {
    if (packedBytes) *packedBytes = 0;
    return nullptr;
  }
  // Every block is at most its stored form; a stored block takes 5 bytes more than its input.
  // The writer fills every byte up to the end of the stream in order, so only
  // the bytes after it need clearing.
  const size_t capacity = (size_t)n + n / 16 + 4096;
  unsigned char* out = new unsigned char[capacity];
  AdviseHugePages(out, capacity);
  Packer* packer = new Packer(s, n, out, capacity, setting == LZ_PACK_QUICK);
  packer->Run(setting == LZ_PACK_QUICK ? kQuick : kNormal);
  const uint64_t end = packer->Finish();
  delete packer;
  const size_t written = (size_t)((end + 7) / 8);
  memset(out + written, 0, (size_t)(end / 8 + 1) + 16 - written);
  if (packedBytes) *packedBytes = (unsigned)(end / 8 + 1);
  return out;
}
