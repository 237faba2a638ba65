// Tests of the LZCOMPRESS encoder: known token streams and block layouts, zlib's raw
// inflater on fixed-code streams and where it stops on dynamic ones, a small
// decoder for round trips, and a slow
// transcription of the matcher and block writer that the output must equal byte
// for byte.
#include "foundation/lzcompress.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "test_rng.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One token as the matcher made it: a literal, or a match of length and distance.
struct Token {
  int literal;  // -1 for a match
  int length;
  int distance;
  bool operator==(const Token& o) const {
    return literal == o.literal && length == o.length && distance == o.distance;
  }
};
Token Lit(int c) { return Token{c, 0, 0}; }
Token Match(int length, int distance) { return Token{-1, length, distance}; }
std::vector<Token> Lits(const std::string& s) {
  std::vector<Token> t;
  for (unsigned char c : s) t.push_back(Lit(c));
  return t;
}
std::vector<Token> operator+(std::vector<Token> a, const std::vector<Token>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------------------------
// A small decoder of raw DEFLATE blocks (RFC 1951) that records what it reads.

struct BitReader {
  const unsigned char* data;
  size_t bytes;
  size_t pos = 0;  // in bits
  bool past = false;
  unsigned Bits(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; i++, pos++) {
      if (pos / 8 >= bytes) {
        past = true;
        continue;
      }
      v |= (unsigned)((data[pos / 8] >> (pos % 8)) & 1) << i;
    }
    return v;
  }
};

struct Huffman {
  int count[16] = {0};
  std::vector<int> symbols;  // by length, then symbol
  explicit Huffman(const std::vector<int>& lengths) {
    for (int l : lengths) count[l]++;
    count[0] = 0;
    for (int len = 1; len <= 15; len++)
      for (size_t s = 0; s < lengths.size(); s++)
        if (lengths[s] == len) symbols.push_back((int)s);
  }
  int Decode(BitReader& in) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; len++) {
      code |= (int)in.Bits(1);
      if (code - first < count[len]) return symbols[(size_t)(index + code - first)];
      index += count[len];
      first += count[len];
      first <<= 1;
      code <<= 1;
    }
    return -1;
  }
};

const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                           193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Block {
  int final = 0, type = 0, hlit = 0, hdist = 0, hclen = 0;
  std::vector<int> lengths;                   // literal/length then distance lengths sent
  std::vector<std::pair<int, int>> runs;      // code-length symbols and their repeat or count
  std::vector<int> codeLengthLengths;         // the hclen + 4 sent, in their order
  std::vector<Token> tokens;
};

// The bytes a block's tokens produce.
size_t BlockBytes(const Block& b) {
  size_t n = 0;
  for (const Token& t : b.tokens) n += t.literal >= 0 ? 1 : (size_t)t.length;
  return n;
}

struct Decoded {
  bool ok = false;
  bool farDistance = false;  // a distance before the start of the output (read as zeros)
  Bytes out;
  std::vector<Block> blocks;
  size_t endBit = 0;
};

// Decodes whole blocks until n bytes are out (the encoder sets no final bit).
Decoded Decode(const unsigned char* data, size_t bytes, size_t n) {
  Decoded d;
  BitReader in{data, bytes};
  while (d.out.size() < n || d.blocks.empty()) {
    if (d.blocks.size() > n + 2) return d;
    Block b;
    b.final = (int)in.Bits(1);
    b.type = (int)in.Bits(2);
    std::vector<int> lit, dist;
    if (b.type == 1) {
      for (int s = 0; s < 288; s++) lit.push_back(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
      dist.assign(30, 5);
    } else if (b.type == 2) {
      b.hlit = (int)in.Bits(5);
      b.hdist = (int)in.Bits(5);
      b.hclen = (int)in.Bits(4);
      std::vector<int> cl(19, 0);
      for (int k = 0; k < b.hclen + 4; k++) {
        cl[(size_t)kOrder[k]] = (int)in.Bits(3);
        b.codeLengthLengths.push_back(cl[(size_t)kOrder[k]]);
      }
      Huffman clCode(cl);
      size_t want = (size_t)b.hlit + 257 + b.hdist + 1;
      while (b.lengths.size() < want) {
        int sym = clCode.Decode(in);
        if (sym < 0 || in.past) return d;
        if (sym < 16) {
          b.runs.push_back({sym, 0});
          b.lengths.push_back(sym);
        } else if (sym == 16) {
          if (b.lengths.empty()) return d;
          int r = 3 + (int)in.Bits(2);
          b.runs.push_back({16, r});
          b.lengths.insert(b.lengths.end(), (size_t)r, b.lengths.back());
        } else {
          int z = sym == 17 ? 3 + (int)in.Bits(3) : 11 + (int)in.Bits(7);
          b.runs.push_back({sym, z});
          b.lengths.insert(b.lengths.end(), (size_t)z, 0);
        }
      }
      if (b.lengths.size() != want) return d;
      lit.assign(b.lengths.begin(), b.lengths.begin() + b.hlit + 257);
      dist.assign(b.lengths.begin() + b.hlit + 257, b.lengths.end());
    } else {
      return d;  // the encoder writes no stored blocks
    }
    Huffman litCode(lit), distCode(dist);
    for (;;) {
      int sym = litCode.Decode(in);
      if (sym < 0 || in.past) return d;
      if (sym < 256) {
        d.out.push_back((unsigned char)sym);
        b.tokens.push_back(Lit(sym));
        continue;
      }
      if (sym == 256) break;
      if (sym > 285) return d;
      int length = kLengthBase[sym - 257] + (int)in.Bits(kLengthExtra[sym - 257]);
      int ds = distCode.Decode(in);
      if (ds < 0 || ds > 29) return d;
      int distance = kDistBase[ds] + (int)in.Bits(kDistExtra[ds]);
      for (int i = 0; i < length; i++) {
        if ((size_t)distance > d.out.size()) {
          d.farDistance = true;
          d.out.push_back(0);
        } else {
          d.out.push_back(d.out[d.out.size() - (size_t)distance]);
        }
      }
      b.tokens.push_back(Match(length, distance));
    }
    d.blocks.push_back(b);
    if (b.final) break;
    if (n == 0) break;
  }
  d.endBit = in.pos;
  d.ok = !in.past && !d.farDistance && d.out.size() == n;
  return d;
}

std::vector<Token> AllTokens(const Decoded& d) {
  std::vector<Token> t;
  for (const Block& b : d.blocks) t = t + b.tokens;
  return t;
}

// zlib's raw inflater over exactly the packed bytes; it never sees a final block.
Bytes ZlibInflate(const unsigned char* data, size_t bytes, size_t n, int* result) {
  Bytes out(n + 64);
  z_stream z;
  memset(&z, 0, sizeof z);
  inflateInit2(&z, -15);
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = (uInt)bytes;
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  int rc = Z_OK;
  while (rc == Z_OK && z.avail_in > 0) {
    uInt before = z.avail_in;
    rc = inflate(&z, Z_SYNC_FLUSH);
    if (z.avail_in == before) break;
  }
  out.resize(z.total_out);
  inflateEnd(&z);
  *result = rc;
  return out;
}

// ---------------------------------------------------------------------------------
// The matcher and the block writer transcribed step by step, slow on purpose.

std::vector<Token> PlainTokens(const unsigned char* s, unsigned n, int limit, int window) {
  std::vector<Token> t;
  Bytes seen((size_t)1 << 21, 0);
  auto bit = [&](unsigned q) { return (unsigned)s[q] * 65536u + s[q + 2] * 256u + s[q + 1]; };
  auto mark = [&](unsigned q) { seen[bit(q) >> 3] |= (unsigned char)(1u << (bit(q) & 7)); };
  auto marked = [&](unsigned q) { return (seen[bit(q) >> 3] >> (bit(q) & 7)) & 1; };
  unsigned p = 0;
  while (p < n) {
    if (p < 5 || p + 3 >= n) {
      if (p + 3 < n) mark(p);
      t.push_back(Lit(s[p]));
      p++;
      continue;
    }
    if (!marked(p)) {
      mark(p);
      t.push_back(Lit(s[p]));
      p++;
      continue;
    }
    long long f = (long long)p >= window ? (long long)p - window : 0;
    unsigned best = 0, bestK = 0;
    int improvements = 0;
    for (long long k = (long long)p - 1; k > f && improvements < limit; k--) {
      if (s[k] != s[p] || s[k + 1] != s[p + 1] || s[k + 2] != s[p + 2]) continue;
      unsigned cap = std::min(257u, n - p - 1);
      unsigned v = 3;
      while (v < cap && s[p + v] == s[k + v]) v++;
      if (v > best) {
        best = v;
        bestK = (unsigned)k;
        improvements++;
      }
    }
    if (best == 0) {
      t.push_back(Lit(s[p]));
      p++;
      continue;
    }
    t.push_back(Match((int)best, (int)(p - bestK)));
    p += best;
    mark(p - 3);
    mark(p - 2);
  }
  return t;
}

struct PlainWriter {
  Bytes out;
  explicit PlainWriter(size_t size) : out(size + 4, 0) {}
  // Adds the field into the 32-bit little-endian word at its byte.
  void Add(unsigned x, int w, unsigned& q) {
    size_t b = q / 8;
    uint32_t word = (uint32_t)out[b] | ((uint32_t)out[b + 1] << 8) | ((uint32_t)out[b + 2] << 16) |
                    ((uint32_t)out[b + 3] << 24);
    word += (x << (q % 8)) & 0xFFFFFFu;
    for (int i = 0; i < 4; i++) out[b + (size_t)i] = (unsigned char)(word >> (8 * i));
    q += (unsigned)w;
  }
};

unsigned Reverse(unsigned code, int len) {
  unsigned r = 0;
  for (int i = 0; i < len; i++) r = (r << 1) | ((code >> i) & 1);
  return r;
}

void PlainCanonical(const std::vector<int>& lengths, std::vector<unsigned>& reversed) {
  int count[16] = {0};
  for (int l : lengths) count[l]++;
  count[0] = 0;
  unsigned next[16], code = 0;
  for (int len = 1; len <= 15; len++) {
    code = (code + (unsigned)count[len - 1]) << 1;
    next[len] = code;
  }
  reversed.assign(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); s++)
    if (lengths[s]) reversed[s] = Reverse(next[lengths[s]]++, lengths[s]);
}

// Lengths for records sorted in place, through the library's search (checked on
// its own against a plain search).
void PlainLengths(LZCOMPRESS& helper, std::vector<repetition>& r, int maxLength, std::vector<int>& lengths) {
  int c = 0;
  for (auto& x : r) {
    x.weight = x.frequency;
    if (x.frequency) c++;
  }
  for (size_t i = 0; i < r.size(); i++) helper.symbolWork[i] = r[i];
  helper.PrepareCodeLengths();
  helper.bestCost = UINT_MAX;
  helper.maxCodeLength = maxLength;
  helper.recursCodelengths2(c, 1, 2, helper.symbolWork);
  size_t idx = 0;
  for (int k = 0; k < LZ_DEPTHS - 1; k++)
    for (int j = 0; j < helper.bestDepthCounts[k]; j++) r[idx++].codeLength = (unsigned)k;
  for (auto& x : r) lengths[x.symbol] = (int)x.codeLength;
}

int LengthSymbol(int length) {
  int w = 0;
  while (!(kLengthBase[w] <= length && (w == 28 || length < kLengthBase[w + 1]))) w++;
  return w;
}
int DistSymbol(int distance) {
  int d = 0;
  while (!(kDistBase[d] <= distance && (d == 29 || distance < kDistBase[d + 1]))) d++;
  return d;
}

// The tokens of a block and its end code, with the block's codes.
unsigned PlainTokens(const Token* t, size_t count, const std::vector<int>& litLen, const std::vector<unsigned>& litRev,
                     const std::vector<int>& distLen, const std::vector<unsigned>& distRev, PlainWriter& w,
                     unsigned q) {
  for (size_t j = 0; j < count; j++) {
    if (t[j].literal >= 0) {
      w.Add(litRev[(size_t)t[j].literal], litLen[(size_t)t[j].literal], q);
      continue;
    }
    int ls = LengthSymbol(t[j].length), ds = DistSymbol(t[j].distance);
    w.Add(litRev[(size_t)(257 + ls)], litLen[(size_t)(257 + ls)], q);
    w.Add((unsigned)(t[j].length - kLengthBase[ls]), kLengthExtra[ls], q);
    w.Add(distRev[(size_t)ds], distLen[(size_t)ds], q);
    w.Add((unsigned)(t[j].distance - kDistBase[ds]), kDistExtra[ds], q);
  }
  w.Add(litRev[256], litLen[256], q);
  return q;
}

unsigned PlainBlock(LZCOMPRESS& helper, const Token* t, size_t count, bool quick, PlainWriter& w, unsigned q) {
  std::vector<repetition> lit(286), dist(30);
  for (unsigned s = 0; s < 286; s++) lit[s] = repetition{0, 0, s, 0};
  for (unsigned s = 0; s < 30; s++) dist[s] = repetition{0, 0, s, 0};
  lit[256].frequency = 1;
  for (size_t i = 0; i < count; i++) {
    if (t[i].literal >= 0) {
      lit[(size_t)t[i].literal].frequency++;
    } else {
      lit[(size_t)(257 + LengthSymbol(t[i].length))].frequency++;
      dist[(size_t)DistSymbol(t[i].distance)].frequency++;
    }
  }
  auto exchange = [](std::vector<repetition>& r) {
    for (size_t i = 0; i + 1 < r.size(); i++)
      for (size_t j = i + 1; j < r.size(); j++)
        if (r[j].frequency > r[i].frequency) std::swap(r[i], r[j]);
  };
  exchange(lit);
  exchange(dist);
  bool anyDistance = false;
  for (auto& x : dist) anyDistance |= x.frequency != 0;
  std::vector<int> litLen(288, 0), distLen(30, 0);
  if (!quick && anyDistance) {
    PlainLengths(helper, lit, 15, litLen);
    PlainLengths(helper, dist, 15, distLen);
    std::vector<int> all(litLen.begin(), litLen.begin() + 286);
    all.insert(all.end(), distLen.begin(), distLen.end());
    std::vector<std::pair<int, int>> runs;
    size_t i = 0;
    while (i < 316) {
      int v = all[i];
      if (v == 0) {
        int z = 0;
        while (i + (size_t)z < 316 && all[i + (size_t)z] == 0 && z < 138) z++;
        if (z < 3) {
          runs.push_back({0, 0});
          i++;
        } else {
          runs.push_back({z <= 10 ? 17 : 18, z});
          i += (size_t)z;
        }
      } else if (i == 0) {
        runs.push_back({v, 0});
        i++;
      } else {
        int r = 0;
        while (i + (size_t)r < 316 && all[i + (size_t)r] == v && r < 6) r++;
        if (all[i - 1] == v) {
          if (r >= 3) {
            runs.push_back({16, r});
            i += (size_t)r;
          } else {
            runs.push_back({v, 0});
            i++;
          }
        } else {
          runs.push_back({v, 0});
          if (r - 1 >= 3) {
            runs.push_back({16, r - 1});
            i += (size_t)r;
          } else {
            i++;
          }
        }
      }
    }
    std::vector<repetition> cl(19);
    for (unsigned s = 0; s < 19; s++) cl[s] = repetition{0, 0, s, 0};
    for (auto& r : runs) cl[(size_t)r.first].frequency++;
    for (size_t a = 0; a < 19; a++)
      for (size_t b = 0; b < 19; b++)
        if (cl[b].frequency < cl[a].frequency) std::swap(cl[a], cl[b]);
    std::vector<int> clLen(19, 0);
    PlainLengths(helper, cl, 7, clLen);
    std::vector<unsigned> litRev, distRev, clRev;
    PlainCanonical(litLen, litRev);
    PlainCanonical(distLen, distRev);
    PlainCanonical(clLen, clRev);
    int k = 0;
    for (int j = 0; j < 19; j++)
      if (clLen[(size_t)kOrder[j]]) k = j;
    int hdist = 29;
    if (runs.back().first >= 17) {
      hdist = 29 - runs.back().second;
      runs.pop_back();
    }
    w.Add(0, 1, q);
    w.Add(2, 2, q);
    w.Add(29, 5, q);
    w.Add((unsigned)hdist, 5, q);
    w.Add((unsigned)(k - 3), 4, q);
    for (int j = 0; j <= k; j++) w.Add((unsigned)clLen[(size_t)kOrder[j]], 3, q);
    for (auto& r : runs) {
      w.Add(clRev[(size_t)r.first], clLen[(size_t)r.first], q);
      if (r.first == 16) w.Add((unsigned)r.second - 3, 2, q);
      if (r.first == 17) w.Add((unsigned)r.second - 3, 3, q);
      if (r.first == 18) w.Add((unsigned)r.second - 11, 7, q);
    }
    return PlainTokens(t, count, litLen, litRev, distLen, distRev, w, q);
  }
  for (int s = 0; s < 288; s++) litLen[(size_t)s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  distLen.assign(30, 5);
  std::vector<unsigned> litRev, distRev;
  PlainCanonical(litLen, litRev);
  PlainCanonical(distLen, distRev);
  w.Add(0, 1, q);
  w.Add(1, 2, q);
  return PlainTokens(t, count, litLen, litRev, distLen, distRev, w, q);
}

// The whole stream: 4 x n + 1024 bytes; returns the packed byte count.
unsigned PlainEncode(const Bytes& s, int limit, int window, bool quick, Bytes& out) {
  auto helper = std::make_unique<LZCOMPRESS>();
  std::vector<Token> t = PlainTokens(s.data(), (unsigned)s.size(), limit, window);
  PlainWriter w(4 * s.size() + 1024);
  unsigned q = 0;
  for (size_t first = 0; first < t.size(); first += 1024)
    q = PlainBlock(*helper, t.data() + first, std::min<size_t>(1024, t.size() - first), quick, w, q);
  EXPECT_EQ(w.out[w.out.size() - 4] | w.out[w.out.size() - 3] | w.out[w.out.size() - 2] | w.out[w.out.size() - 1], 0)
      << "bits past the buffer";
  out.assign(w.out.begin(), w.out.end() - 4);
  return q / 8 + 1;
}

// ---------------------------------------------------------------------------------
// Inputs.

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes RandomBytes(size_t n, uint32_t alphabet, uint32_t seed) {
  Rng r{seed};
  Bytes b(n);
  for (auto& x : b) x = (unsigned char)r.Below(alphabet);
  return b;
}

Bytes TextLike(size_t n, uint32_t seed) {
  static const char* words[] = {"the ", "light ", "map ", "of ", "a ", "world ", "scene ", "object ",
                                "texture ", "and ", "mesh ", "is ", "packed ", "into ", "blocks. ", "\n"};
  Rng r{seed};
  Bytes b;
  while (b.size() < n) {
    const char* w = words[r.Below(16)];
    b.insert(b.end(), w, w + strlen(w));
  }
  b.resize(n);
  return b;
}

// Smooth RGB lighting with noise and dark patches, as light maps look.
Bytes LightMapLike(size_t n, uint32_t seed) {
  Rng r{seed};
  Bytes b(n);
  for (size_t i = 0; i < n; i++) {
    size_t px = i / 3, x = px % 256, y = px / 256;
    int v = (int)((x * 3 + y * 2) % 200) + (int)r.Below(5);
    if (((x / 40) + (y / 30)) % 3 == 0) v /= 8;
    b[i] = (unsigned char)v;
  }
  return b;
}

Bytes Runs(size_t n, uint32_t seed) {
  Rng r{seed};
  Bytes b;
  while (b.size() < n) b.insert(b.end(), 1 + r.Below(600), (unsigned char)r.Below(4));
  b.resize(n);
  return b;
}

// Sentences of common English words, some of them capitalised, with commas, full
// stops and line breaks.
Bytes EnglishLike(size_t n, uint32_t seed) {
  static const char* words[] = {
      "the",     "of",      "and",    "to",       "in",      "a",        "is",       "that",     "for",
      "it",      "as",      "was",    "with",     "be",      "by",       "on",       "not",      "he",
      "this",    "are",     "or",     "his",      "from",    "at",       "which",    "but",      "have",
      "an",      "had",     "they",   "you",      "were",    "their",    "one",      "all",      "we",
      "can",     "her",     "has",    "there",    "been",    "if",       "more",     "when",     "will",
      "would",   "who",     "so",     "no",       "she",     "other",    "its",      "may",      "these",
      "what",    "them",    "than",   "some",     "him",     "time",     "into",     "only",     "do",
      "could",   "new",     "about",  "two",      "any",     "first",    "like",     "should",   "people",
      "made",    "after",   "over",   "such",     "also",    "where",    "most",     "world",    "through",
      "between", "life",    "long",   "light",    "house",   "water",    "before",   "little",   "city",
      "without", "country", "always", "however",  "morning", "evening",  "garden",   "window",   "river",
      "question", "answer", "himself", "together", "nothing", "another", "because",  "during",   "history",
      "important", "different", "experience", "children", "business", "thought", "remember", "suddenly",
      "beautiful", "yesterday", "knowledge", "language", "character", "certainly", "perhaps", "several"};
  const uint32_t count = sizeof words / sizeof *words;
  Rng r{seed};
  Bytes b;
  bool capital = true;
  size_t line = 0;
  while (b.size() < n) {
    // Cubing a uniform draw favours the first, most common words.
    double u = (double)r.Below(65536) / 65536.0;
    std::string w = words[(uint32_t)(u * u * u * count)];
    if (capital) w[0] = (char)(w[0] - 'a' + 'A');
    capital = false;
    uint32_t mark = r.Below(100);
    if (mark < 6) {
      w += ".";
      capital = true;
    } else if (mark < 12) {
      w += ",";
    }
    w += " ";
    line += w.size();
    if (line > 70) {
      w.back() = '\n';
      line = 0;
    }
    b.insert(b.end(), w.begin(), w.end());
  }
  b.resize(n);
  return b;
}

struct Encoded {
  Bytes bytes;  // the whole buffer: 4 x n + 1024
  unsigned packed;
};

Encoded Encode(LZCOMPRESS& z, const Bytes& s, int limit, int window, bool quick) {
  z.quick = quick ? 1 : 0;
  unsigned char* out = z.LZ77_Huffman0(s.data(), (unsigned)s.size(), limit, window);
  Encoded e{Bytes(out, out + 4 * s.size() + 1024), z.packedBytes};
  delete[] out;
  return e;
}

// ---------------------------------------------------------------------------------

TEST(LzEncodeTables, FormatConstants) {
  EXPECT_EQ(LENGTH_LENGTH[0], 3);
  EXPECT_EQ(LENGTH_LENGTH[28], 258);
  EXPECT_EQ(LENGTH_LENGTH[29], 259);
  EXPECT_EQ(DIST_DIST[29], 24577);
  EXPECT_EQ(DIST_DIST[30], 32769);
  for (int i = 0; i < 29; i++) ASSERT_EQ(LENGTH_LENGTH[i], kLengthBase[i]) << i;
  for (int i = 0; i < 29; i++) ASSERT_EQ(LENGTH_EXTRABITS[i], kLengthExtra[i]) << i;
  for (int i = 0; i < 30; i++) ASSERT_EQ(DIST_DIST[i], kDistBase[i]) << i;
  for (int i = 0; i < 30; i++) ASSERT_EQ(DIST_EXTRABITS[i], kDistExtra[i]) << i;
  for (int i = 0; i < 19; i++) ASSERT_EQ(CODELENGTH_ORDER[i], kOrder[i]) << i;
  EXPECT_EQ(masks_shift[0], 0u);
  EXPECT_EQ(masks_shift[15], 0x7FFFu);
  EXPECT_EQ(masks_shift[30], 0x3FFFFFFFu);
  EXPECT_EQ(masks_shift[31], 0xFFFFFFFFu);
  EXPECT_EQ(masks_pow[0], 1u);
  EXPECT_EQ(masks_pow[31], 0x80000000u);
}

TEST(LzEncodeTables, LengthAndDistanceSymbols) {
  auto z = std::make_unique<LZCOMPRESS>();
  const int lengths[][2] = {{3, 257}, {10, 264}, {11, 265}, {12, 265}, {13, 266}, {18, 268}, {19, 269},
                            {130, 280}, {131, 281}, {257, 284}, {258, 285}, {2, 286}, {259, 286}, {-1, 286}};
  for (auto& c : lengths) EXPECT_EQ(z->CodeLength(c[0]), c[1]) << "length " << c[0];
  const int distances[][2] = {{1, 0},      {4, 3},      {5, 4},      {6, 4},      {7, 5},     {256, 15},
                              {257, 16},   {8192, 25},  {8193, 26},  {24576, 28}, {24577, 29}, {32768, 29},
                              {0, 30},     {32769, 30}};
  for (auto& c : distances) EXPECT_EQ(z->CodeDistance(c[0]), c[1]) << "distance " << c[0];
}

TEST(LzEncodeCodes, CanonicalAndFixed) {
  auto z = std::make_unique<LZCOMPRESS>();
  // RFC 1951 section 3.2.2: lengths (3, 3, 3, 3, 3, 2, 4, 4) for symbols A to H.
  const int lengths[8] = {3, 3, 3, 3, 3, 2, 4, 4};
  const unsigned codes[8] = {2, 3, 4, 5, 6, 0, 14, 15};
  for (int s = 0; s < LZ_CODELENGTHS; s++) z->codeLengthCodes[s].length = s < 8 ? lengths[s] : 0;
  z->ALPHABETCODELENGTHS_encode();
  for (int s = 0; s < 8; s++) {
    EXPECT_EQ(z->codeLengthCodes[s].code, codes[s]) << s;
    EXPECT_EQ(z->codeLengthCodes[s].reversed, Reverse(codes[s], lengths[s])) << s;
  }
  z->ALPHABETLITTERAL_encode_fixed();
  z->ALPHABETDISTANCE_encode_fixed();
  struct Fixed {
    int symbol, length;
    unsigned code;
  };
  const Fixed fixed[] = {{0, 8, 0x30}, {143, 8, 0xBF}, {144, 9, 0x190}, {255, 9, 0x1FF},
                         {256, 7, 0},  {279, 7, 0x17}, {280, 8, 0xC0},  {287, 8, 0xC7}};
  for (const Fixed& f : fixed) {
    EXPECT_EQ(z->literalCodes[f.symbol].length, f.length) << f.symbol;
    EXPECT_EQ(z->literalCodes[f.symbol].code, f.code) << f.symbol;
    EXPECT_EQ(z->literalCodes[f.symbol].reversed, Reverse(f.code, f.length)) << f.symbol;
  }
  EXPECT_EQ(z->distanceCodes[13].length, 5);
  EXPECT_EQ(z->distanceCodes[13].code, 13u);
  EXPECT_EQ(z->distanceCodes[13].reversed, Reverse(13, 5));
}

// Token streams read back from the encoder's output.
TEST(LzEncodeMatcher, KnownTokens) {
  const std::string pattern = "01234abcdefgh-abcd+abcdefgh!!!!";
  struct Case {
    std::string input;
    int limit, window;
    std::vector<Token> tokens;
    const char* name;
  };
  const Case cases[] = {
      {"abcabcabc", 12, 8192, Lits("abcab") + std::vector<Token>{Match(3, 3), Lit('c')},
       "a match ends before the last position"},
      {"aaaaaaaaaa", 12, 8192, Lits("aaaaa") + std::vector<Token>{Match(4, 1), Lit('a')},
       "the first five positions are literals"},
      {pattern, 1, 8192,
       Lits("01234abcdefgh-") + std::vector<Token>{Match(4, 9), Lit('+'), Match(4, 5), Match(4, 14)} + Lits("!!!!"),
       "with a limit of 1 the nearest candidate wins"},
      {pattern, 2, 8192,
       Lits("01234abcdefgh-") + std::vector<Token>{Match(4, 9), Lit('+'), Match(8, 14)} + Lits("!!!!"),
       "a farther, longer candidate is a second improvement"},
      {pattern, 2, 14, Lits("01234abcdefgh-") + std::vector<Token>{Match(4, 9), Lit('+'), Match(4, 5)} + Lits("efgh!!!!"),
       "a window of 14 reaches distance 13 at most"},
      {pattern, 0, 8192, Lits(pattern), "a limit of 0 searches nothing"},
  };
  auto z = std::make_unique<LZCOMPRESS>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes s = FromString(c.input);
    Encoded e = Encode(*z, s, c.limit, c.window, false);
    Decoded d = Decode(e.bytes.data(), e.packed, s.size());
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.out, s);
    EXPECT_TRUE(AllTokens(d) == c.tokens);
    EXPECT_TRUE(PlainTokens(s.data(), (unsigned)s.size(), c.limit, c.window) == c.tokens);
  }
}

TEST(LzEncodeBlocks, NoRepeatsGiveTwoFixedBlocksOfLiterals) {
  // 2048 bytes in which no three-byte sequence occurs twice.
  Bytes s;
  for (uint32_t seed = 1;; seed++) {
    s = RandomBytes(2048, 256, seed);
    std::vector<bool> seen(1u << 24);
    bool repeat = false;
    for (size_t i = 0; i + 2 < s.size() && !repeat; i++) {
      uint32_t key = (uint32_t)s[i] << 16 | (uint32_t)s[i + 1] << 8 | s[i + 2];
      repeat = seen[key];
      seen[key] = true;
    }
    if (!repeat) break;
  }
  auto z = std::make_unique<LZCOMPRESS>();
  Encoded e = Encode(*z, s, 12, 8192, false);
  Decoded d = Decode(e.bytes.data(), e.packed, s.size());
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.blocks.size(), 2u);
  unsigned bits = 0;
  for (const Block& b : d.blocks) {
    EXPECT_EQ(b.type, 1);
    EXPECT_EQ(b.final, 0);
    EXPECT_EQ(b.tokens.size(), 1024u);
    bits += 3 + 7;  // header and end-of-block code
  }
  for (unsigned char c : s) bits += c < 144 ? 8 : 9;
  EXPECT_EQ(d.endBit, bits);
  EXPECT_EQ(e.packed, bits / 8 + 1);
  int rc;
  EXPECT_EQ(ZlibInflate(e.bytes.data(), e.packed, s.size(), &rc), s);
  EXPECT_NE(rc, Z_STREAM_END);
}

TEST(LzEncodeBlocks, PackedBytesCountOneMore) {
  // 92 distinct bytes below 144 (8 bits each) and 6 above (9 bits), all literals:
  // 3 + 92 x 8 + 6 x 9 + 7 = 800 bits, exactly 100 bytes.
  Bytes s;
  for (int i = 0; i < 92; i++) s.push_back((unsigned char)i);
  for (int i = 0; i < 6; i++) s.push_back((unsigned char)(150 + i));
  auto z = std::make_unique<LZCOMPRESS>();
  Encoded e = Encode(*z, s, 12, 8192, false);
  Decoded d = Decode(e.bytes.data(), e.packed, s.size());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.endBit, 800u);
  EXPECT_EQ(e.packed, 101u);
  EXPECT_EQ(e.bytes[100], 0);
}

TEST(LzEncodeBlocks, QuickSettingWritesOnlyFixedBlocks) {
  Bytes s = TextLike(5000, 3);
  auto z = std::make_unique<LZCOMPRESS>();
  z->quick = 1;
  unsigned char* out = z->QuickLZ77_Huffman(s.data(), (unsigned)s.size());
  EXPECT_EQ(z->quick, 1);
  Decoded quick = Decode(out, z->packedBytes, s.size());
  delete[] out;
  ASSERT_TRUE(quick.ok);
  size_t matches = 0;
  for (const Block& b : quick.blocks) {
    EXPECT_EQ(b.type, 1);
    for (const Token& t : b.tokens) matches += t.literal < 0;
  }
  EXPECT_GT(matches, 100u);

  out = z->LZ77_Huffman(s.data(), (unsigned)s.size());
  EXPECT_EQ(z->quick, 0);
  Decoded normal = Decode(out, z->packedBytes, s.size());
  delete[] out;
  ASSERT_TRUE(normal.ok);
  for (const Block& b : normal.blocks) {
    EXPECT_EQ(b.type, 2);
    EXPECT_EQ(b.hlit, 29) << "all 286 literal/length lengths are announced";
  }
}

// Dynamic headers of blocks written from hand-made tokens.
TEST(LzEncodeBlocks, DynamicHeaders) {
  auto z = std::make_unique<LZCOMPRESS>();
  z->quick = 0;
  auto write = [&](const std::vector<int>& tokens, int count) {
    Bytes out(4096, 0);
    unsigned end = z->CodageHuffman(tokens.data(), 0, count, out.data(), 0, 0);
    Decoded d = Decode(out.data(), end / 8 + 1, 0);
    EXPECT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.endBit, end);
    return d.blocks.empty() ? Block() : d.blocks[0];
  };
  {
    SCOPED_TRACE("one distance symbol: the 29 zeros after it are not sent");
    Block b = write({'a', 'b', 257, 0, 0, 0}, 3);
    EXPECT_EQ(b.type, 2);
    EXPECT_EQ(b.hlit, 29);
    EXPECT_EQ(b.hdist, 0);
    ASSERT_EQ(b.lengths.size(), 287u);
    EXPECT_GT(b.lengths[286], 0);
    ASSERT_EQ(b.tokens.size(), 3u);
    EXPECT_TRUE(b.tokens[2] == Match(3, 1));
  }
  {
    SCOPED_TRACE("two zeros at the end are sent as two 0 tokens");
    Block b = write({'a', 257, 0, 0, 0, 257, 27, 0, 100}, 3);
    EXPECT_EQ(b.hdist, 29);
    ASSERT_GE(b.runs.size(), 2u);
    EXPECT_EQ(b.runs[b.runs.size() - 1].first, 0);
    EXPECT_EQ(b.runs[b.runs.size() - 2].first, 0);
    EXPECT_TRUE(b.tokens[2] == Match(3, 12289 + 100));
  }
  {
    SCOPED_TRACE("five zeros at the end: a 17 that is not sent");
    Block b = write({'a', 257, 0, 0, 0, 257, 24, 0, 5}, 3);
    EXPECT_EQ(b.hdist, 24);
    EXPECT_EQ(b.lengths.size(), 286u + 25);
  }
  {
    SCOPED_TRACE("seven equal lengths after a different one");
    std::vector<int> tokens;
    for (int i = 0; i < 100; i++) tokens.push_back('A');
    for (int c = 'a'; c <= 'g'; c++) tokens.push_back(c);
    for (int c = 110; c <= 112; c++) tokens.push_back(c);
    int count = (int)tokens.size() + 1;
    tokens.insert(tokens.end(), {257, 0, 0, 0});
    Block b = write(tokens, count);
    ASSERT_EQ(b.lengths.size(), 287u);
    int v = b.lengths['a'];
    ASSERT_GT(v, 0);
    for (int c = 'a'; c <= 'g'; c++) ASSERT_EQ(b.lengths[(size_t)c], v);
    ASSERT_NE(b.lengths['a' - 1], v);
    ASSERT_NE(b.lengths['g' + 1], v);
    // The runs up to symbol 'a', then the three tokens of the seven lengths.
    size_t at = 0, covered = 0;
    while (covered < (size_t)'a') {
      const auto& r = b.runs[at++];
      covered += r.first < 16 ? 1 : (size_t)r.second;
    }
    ASSERT_EQ(covered, (size_t)'a');
    ASSERT_GE(b.runs.size(), at + 3);
    EXPECT_EQ(b.runs[at], std::make_pair(v, 0));
    EXPECT_EQ(b.runs[at + 1], std::make_pair(16, 5));
    EXPECT_EQ(b.runs[at + 2], std::make_pair(v, 0));
  }
}

TEST(LzEncodeBlocks, BadTokensWriteNothing) {
  auto z = std::make_unique<LZCOMPRESS>();
  struct Case {
    std::vector<int> tokens;
    const char* name;
  };
  const Case cases[] = {
      {{256}, "end-of-block is not a token"},
      {{286, 0, 0, 0}, "length symbol 286"},
      {{-1}, "negative"},
      {{257, 30, 0, 0}, "distance symbol 30"},
      {{265, 0, 2, 0}, "length extra wider than its bits"},
      {{257, 4, 0, 2}, "distance extra wider than its bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(256, 0);
    EXPECT_EQ(z->CodageHuffman(c.tokens.data(), 0, 1, out.data(), 13, 0), 13u);
    EXPECT_EQ(out, Bytes(256, 0));
  }
  Bytes out(256, 0);
  const int ok[] = {'x'};
  EXPECT_EQ(z->CodageHuffman(ok, 0, -1, out.data(), 5, 0), 5u);
  EXPECT_EQ(z->CodageHuffman(nullptr, 0, 1, out.data(), 5, 0), 5u);
}

TEST(LzEncodeStreams, EdgeSizes) {
  auto z = std::make_unique<LZCOMPRESS>();
  {
    SCOPED_TRACE("past 128 MB the bit position could wrap: no stream");
    const unsigned char byte = 1;
    EXPECT_EQ(z->LZ77_Huffman0(&byte, (1u << 27) + 1, 12, 8192), nullptr);
    EXPECT_EQ(z->packedBytes, 0u);
  }
  for (int quick = 0; quick < 2; quick++) {
    z->quick = (unsigned char)quick;
    unsigned char* out = z->LZ77_Huffman0(nullptr, 0, 12, 8192);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(z->packedBytes, 1u);
    EXPECT_EQ(Bytes(out, out + 1024), Bytes(1024, 0));
    delete[] out;

    const unsigned char one[] = {200};
    out = z->LZ77_Huffman0(one, 1, 12, 8192);
    Decoded d = Decode(out, z->packedBytes, 1);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].type, 1);
    EXPECT_EQ(d.endBit, 3u + 9 + 7);
    EXPECT_EQ(z->packedBytes, 3u);
    delete[] out;
  }
}

// Fixed-code streams are plain RFC 1951 data: zlib's inflater reads them back.
TEST(LzEncodeStreams, ZlibInflatesQuickStreams) {
  struct Case {
    Bytes input;
    const char* name;
  };
  const Case cases[] = {
      {FromString("x"), "one byte"},
      {FromString("ab"), "two bytes"},
      {FromString("aaaaaaaa"), "eight equal bytes"},
      {TextLike(100, 1), "short text"},
      {TextLike(70000, 2), "text"},
      {RandomBytes(4096, 256, 3), "binary"},
      {RandomBytes(30000, 3, 4), "three symbols"},
      {Runs(100000, 5), "long runs"},
      {LightMapLike(60000, 6), "light map"},
  };
  auto z = std::make_unique<LZCOMPRESS>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Encoded e = Encode(*z, c.input, 2, 256, true);
    int rc;
    EXPECT_EQ(ZlibInflate(e.bytes.data(), e.packed, c.input.size(), &rc), c.input);
    EXPECT_NE(rc, Z_STREAM_END) << "no block carries the final bit";
    // Bigger windows and limits with fixed codes, too.
    e = Encode(*z, c.input, 12, 8192, true);
    EXPECT_EQ(ZlibInflate(e.bytes.data(), e.packed, c.input.size(), &rc), c.input);
  }
}

// zlib refuses an incomplete code (but a single one-bit distance code), and the
// code-length search leaves codes incomplete by its own rules: an exhaustive depth
// never takes all of its free slots but one, and the deepest level takes the symbols
// left even when it has more free slots. So zlib reads a normal-setting stream up to
// the first block with such a code and refuses it there, while the own decoder reads
// it whole. The refused block's lengths are the search's, not a fault of the writer.
TEST(LzEncodeStreams, ZlibStopsAtTheFirstIncompleteCode) {
  const Bytes text = EnglishLike(2u << 20, 31);
  auto z = std::make_unique<LZCOMPRESS>();
  Encoded e = Encode(*z, text, 12, 8192, false);

  Bytes back(text.size());
  z->outputLimit = (unsigned)text.size();
  EXPECT_EQ(z->DEFLATE_block(e.bytes.data(), e.packed, back.data(), 0), text.size());
  EXPECT_EQ(back, text);

  z_stream zs;
  memset(&zs, 0, sizeof zs);
  inflateInit2(&zs, -15);
  Bytes out(text.size());
  zs.next_in = e.bytes.data();
  zs.avail_in = e.packed;
  zs.next_out = out.data();
  zs.avail_out = (uInt)out.size();
  int rc = inflate(&zs, Z_SYNC_FLUSH);
  const std::string message = zs.msg ? zs.msg : "";
  const size_t read = zs.total_out;
  inflateEnd(&zs);
  ASSERT_EQ(rc, Z_DATA_ERROR);
  ASSERT_LT(read, text.size());
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + (long)read, text.begin()));

  // The blocks up to and including the refused one, which starts where zlib stopped.
  Decoded d = Decode(e.bytes.data(), e.packed, read + 1);
  ASSERT_FALSE(d.blocks.empty());
  size_t start = 0;
  for (size_t b = 0; b + 1 < d.blocks.size(); b++) start += BlockBytes(d.blocks[b]);
  EXPECT_EQ(start, read);
  auto complete = [](const std::vector<int>& lengths, bool distances) {
    unsigned long kraft = 0;
    int used = 0;
    for (int l : lengths) {
      if (l == 0) continue;
      kraft += 1ul << (15 - l);
      used++;
    }
    return kraft == (1ul << 15) || (distances && used == 1 && kraft == (1ul << 14));
  };
  for (size_t b = 0; b < d.blocks.size(); b++) {
    const Block& k = d.blocks[b];
    SCOPED_TRACE(testing::Message() << "block " << b);
    ASSERT_EQ(k.type, 2);
    std::vector<int> lit(k.lengths.begin(), k.lengths.begin() + 286), dist(k.lengths.begin() + 286, k.lengths.end());
    std::vector<int> cl(19, 0);
    for (int j = 0; j < k.hclen + 4; j++) cl[(size_t)kOrder[j]] = k.codeLengthLengths[(size_t)j];
    bool whole = complete(lit, false) && complete(dist, true) && complete(cl, false);
    EXPECT_EQ(whole, b + 1 < d.blocks.size()) << "zlib refuses exactly the first block with an incomplete code";
    if (b + 1 == d.blocks.size()) {
      const char* expected = !complete(cl, false)    ? "invalid code lengths set"
                             : !complete(lit, false) ? "invalid literal/lengths set"
                                                     : "invalid distances set";
      EXPECT_EQ(message, expected);
    }
    // The lengths are the search's over the block's frequencies.
    std::vector<repetition> litRecords(286), distRecords(30);
    for (unsigned s = 0; s < 286; s++) litRecords[s] = repetition{0, 0, s, 0};
    for (unsigned s = 0; s < 30; s++) distRecords[s] = repetition{0, 0, s, 0};
    litRecords[256].frequency = 1;
    for (const Token& t : k.tokens) {
      if (t.literal >= 0) {
        litRecords[(size_t)t.literal].frequency++;
      } else {
        litRecords[(size_t)(257 + LengthSymbol(t.length))].frequency++;
        distRecords[(size_t)DistSymbol(t.distance)].frequency++;
      }
    }
    for (auto* r : {&litRecords, &distRecords})
      for (size_t i = 0; i + 1 < r->size(); i++)
        for (size_t j = i + 1; j < r->size(); j++)
          if ((*r)[j].frequency > (*r)[i].frequency) std::swap((*r)[i], (*r)[j]);
    std::vector<int> searchLit(288, 0), searchDist(30, 0);
    PlainLengths(*z, litRecords, 15, searchLit);
    PlainLengths(*z, distRecords, 15, searchDist);
    searchLit.resize(286);
    dist.resize(30, 0);
    EXPECT_EQ(lit, searchLit);
    EXPECT_EQ(dist, searchDist);
  }
}

// Normal-setting streams (dynamic codes, possibly incomplete) through the small decoder.
TEST(LzEncodeStreams, RoundTrips) {
  std::vector<Bytes> inputs = {TextLike(200000, 7), LightMapLike(150000, 8), Runs(120000, 9),
                               RandomBytes(50000, 256, 10), RandomBytes(50000, 2, 11), Bytes(70000, 'z')};
  auto z = std::make_unique<LZCOMPRESS>();
  for (size_t i = 0; i < inputs.size(); i++) {
    SCOPED_TRACE(i);
    Encoded e = Encode(*z, inputs[i], 12, 8192, false);
    Decoded d = Decode(e.bytes.data(), e.packed, inputs[i].size());
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.out, inputs[i]);
    EXPECT_EQ(e.packed, d.endBit / 8 + 1);
    for (size_t b = 0; b + 1 < d.blocks.size(); b++) EXPECT_EQ(d.blocks[b].tokens.size(), 1024u);
  }
}

// A coder keeps its scratch between calls (the bitmap of seen sequences is cleared
// after each): every stream equals a fresh coder's, after small and large inputs.
TEST(LzEncodeStreams, RepeatedCallsMatchAFreshCoder) {
  const Bytes inputs[] = {TextLike(300000, 40), RandomBytes(5000, 4, 41), TextLike(7000, 42), Runs(12000, 43),
                          LightMapLike(9000, 44), RandomBytes(2, 2, 45), TextLike(3000, 46)};
  auto reused = std::make_unique<LZCOMPRESS>();
  for (size_t i = 0; i < sizeof inputs / sizeof *inputs; i++) {
    SCOPED_TRACE(i);
    for (bool quick : {false, true}) {
      auto fresh = std::make_unique<LZCOMPRESS>();
      Encoded a = Encode(*reused, inputs[i], quick ? 2 : 12, quick ? 256 : 8192, quick);
      Encoded b = Encode(*fresh, inputs[i], quick ? 2 : 12, quick ? 256 : 8192, quick);
      EXPECT_EQ(a.packed, b.packed);
      ASSERT_EQ(a.bytes, b.bytes);
    }
  }
}

// The fast matcher and writer against their plain transcription, byte for byte,
// over the whole output buffer.
TEST(LzEncodeStreams, MatchPlainEncoder) {
  struct Setting {
    int limit, window;
    bool quick;
  };
  const Setting settings[] = {{12, 8192, false}, {2, 256, true}, {1, 16, false},
                              {3, 64, false},    {12, 2048, true}, {5, 4000, false}};
  std::vector<Bytes> inputs;
  for (size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 64}) inputs.push_back(RandomBytes(n, 2, (uint32_t)n));
  inputs.push_back(RandomBytes(1023, 4, 20));
  inputs.push_back(RandomBytes(1025, 16, 21));
  inputs.push_back(RandomBytes(3000, 256, 22));
  inputs.push_back(RandomBytes(6000, 3, 23));
  inputs.push_back(TextLike(7000, 24));
  inputs.push_back(LightMapLike(9000, 25));
  inputs.push_back(Runs(12000, 26));
  inputs.push_back(Bytes(2000, 0));
  {
    // Records sharing their first three bytes: long walks over three bytes bring in
    // the chain over four bytes part way through.
    Rng r{28};
    Bytes records;
    while (records.size() < 12000) records.insert(records.end(), {'a', 'b', 'c', (unsigned char)r.Below(256)});
    inputs.push_back(records);
  }
  {
    Bytes periodic;
    Bytes unit = RandomBytes(300, 256, 27);
    while (periodic.size() < 5000) periodic.insert(periodic.end(), unit.begin(), unit.end());
    inputs.push_back(periodic);  // distances past the quick window
  }
  auto z = std::make_unique<LZCOMPRESS>();
  for (const Setting& st : settings) {
    for (size_t i = 0; i < inputs.size(); i++) {
      SCOPED_TRACE(testing::Message() << "limit " << st.limit << " window " << st.window << " input " << i);
      Encoded e = Encode(*z, inputs[i], st.limit, st.window, st.quick);
      Bytes plain;
      unsigned packed = PlainEncode(inputs[i], st.limit, st.window, st.quick, plain);
      EXPECT_EQ(e.packed, packed);
      ASSERT_EQ(e.bytes, plain);
    }
  }
}

}  // namespace
