// The own DEFLATE decoder: zlib-made streams, hand-built blocks, incomplete
// codes, and hostile input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/lzcompress.h"

namespace {

using Bytes = std::vector<unsigned char>;

// LSB-first bit writer for hand-built streams.
struct BitWriter {
  Bytes bytes;
  unsigned bit = 0;
  void Put(unsigned value, int n) {
    for (int i = 0; i < n; ++i, ++bit) {
      if (bit / 8 >= bytes.size()) bytes.push_back(0);
      if ((value >> i) & 1u) bytes[bit / 8] |= (unsigned char)(1u << (bit % 8));
    }
  }
  // A Huffman code goes most significant bit first.
  void PutCode(unsigned code, int length) {
    for (int i = length - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
  }
  void Align() { bit = (bit + 7) & ~7u; }
};

// Fixed-code writers.
void PutFixedLiteral(BitWriter& w, int s) {
  if (s < 144) w.PutCode(48 + s, 8);
  else if (s < 256) w.PutCode(400 + s - 144, 9);
  else if (s < 280) w.PutCode(s - 256, 7);
  else w.PutCode(192 + s - 280, 8);
}

void PutFixedBlock(BitWriter& w, bool final, const std::string& literals) {
  w.Put(final ? 1 : 0, 1);
  w.Put(1, 2);
  for (unsigned char c : literals) PutFixedLiteral(w, c);
  PutFixedLiteral(w, 256);
}

unsigned Decode(const Bytes& in, unsigned limit, Bytes& out) {
  // One coder reused across calls, as the packers reuse theirs.
  static LZCOMPRESS c;
  c.outputLimit = limit;
  out.assign(limit, 0);
  return c.DEFLATE_block(in.data(), (unsigned)in.size(), out.data(), 0);
}

std::string Text(const Bytes& b, unsigned n) { return std::string(b.begin(), b.begin() + n); }

TEST(LzDecode, ZlibRawStreamsDecodeToTheirInput) {
  const Bytes input = ReadFixture("deflate/input.bin");
  ASSERT_EQ(input.size(), 24000u);
  for (const char* name : {"level0", "level1", "level6", "level9", "fixed", "huffman_only"}) {
    SCOPED_TRACE(name);
    const Bytes stream = ReadFixture(std::string("deflate/raw_") + name + ".bin");
    ASSERT_FALSE(stream.empty());
    Bytes out;
    EXPECT_EQ(Decode(stream, (unsigned)input.size(), out), input.size());
    EXPECT_EQ(out, input);
    // The final block ends decoding even when more output is allowed.
    EXPECT_EQ(Decode(stream, (unsigned)input.size() + 500, out), input.size());
  }
}

// Runs (distance 1), short periods (3 and 10), a 600-byte stretch repeated
// (258-byte matches far back) and text: every kind of copy the decoder has.
Bytes CopyKinds() {
  Bytes b(600, 'x');
  for (int i = 0; i < 300; ++i) b.push_back((unsigned char)"abc"[i % 3]);
  for (int i = 0; i < 400; ++i) b.push_back((unsigned char)('0' + i % 10));
  std::mt19937 rng(7);
  Bytes noise(600);
  for (auto& c : noise) c = (unsigned char)rng();
  b.insert(b.end(), noise.begin(), noise.end());
  b.insert(b.end(), noise.begin(), noise.end());
  const std::string text = "the decoder stops at its output limit, in the middle of a match or not. ";
  for (int i = 0; i < 12; ++i) b.insert(b.end(), text.begin(), text.end());
  return b;
}

Bytes ZlibRaw(const Bytes& in, int level, int strategy) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
  Bytes out(deflateBound(&z, (uLong)in.size()));
  z.next_in = const_cast<unsigned char*>(in.data());
  z.avail_in = (uInt)in.size();
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(LzDecode, EveryOutputLimitGivesThePrefix) {
  // Exact-size output buffers: a write past the limit, however short, is caught.
  const Bytes input = CopyKinds();
  const struct {
    const char* name;
    int level, strategy;
  } cases[] = {{"level 9", 9, Z_DEFAULT_STRATEGY}, {"runs", 6, Z_RLE}, {"fixed codes", 6, Z_FIXED}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Bytes stream = ZlibRaw(input, k.level, k.strategy);
    Bytes out;
    for (unsigned limit = 0; limit <= input.size(); ++limit) {
      ASSERT_EQ(Decode(stream, limit, out), limit);
      ASSERT_TRUE(std::equal(out.begin(), out.end(), input.begin())) << "limit " << limit;
    }
  }
}

TEST(LzDecode, ZlibBlockSkipsTheHeader) {
  const Bytes input = ReadFixture("deflate/chunk_input.bin");
  Bytes stream = {0x78, 0xDA};
  const Bytes payload = ReadFixture("deflate/chunk_normal.bin");
  stream.insert(stream.end(), payload.begin(), payload.end());
  LZCOMPRESS c;
  c.outputLimit = (unsigned)input.size();
  Bytes out(input.size());
  EXPECT_EQ(c.DEFLATE_zlibBlock(stream.data(), (unsigned)stream.size(), out.data(), 0), input.size());
  EXPECT_EQ(out, input);
}

TEST(LzDecode, HandBuiltBlocks) {
  struct Case {
    const char* name;
    BitWriter stream;
    unsigned limit;
    std::string expected;
  };
  std::vector<Case> cases;

  {  // Non-final blocks end at the output limit.
    BitWriter w;
    PutFixedBlock(w, false, "abcdef");
    PutFixedBlock(w, false, "ghijkl");
    cases.push_back({"non-final blocks stop at the limit", w, 9, "abcdefghi"});
  }
  {  // A stored block after another block continues at the byte after it.
    BitWriter w;
    PutFixedBlock(w, false, "abc");
    w.Put(0, 1);
    w.Put(0, 2);
    w.Align();
    w.Put(5, 16);
    w.Put(0xFFFF ^ 5, 16);
    for (char ch : std::string("hello")) w.Put((unsigned char)ch, 8);
    PutFixedBlock(w, true, "xyz");
    cases.push_back({"stored block between fixed blocks", w, 100, "abchelloxyz"});
  }
  {  // Distance 1, length 10 after 'a' gives eleven 'a's.
    BitWriter w;
    w.Put(1, 1);
    w.Put(1, 2);
    PutFixedLiteral(w, 'a');
    PutFixedLiteral(w, 264);  // length 10
    w.PutCode(0, 5);          // distance 1
    PutFixedLiteral(w, 'b');
    PutFixedLiteral(w, 256);
    cases.push_back({"overlapping match", w, 100, std::string(11, 'a') + "b"});
    cases.push_back({"match cut at the limit", w, 6, std::string(6, 'a')});
  }
  {  // Block type 3 stops decoding where it stands.
    BitWriter w;
    PutFixedBlock(w, false, "ok");
    w.Put(1, 1);
    w.Put(3, 2);
    PutFixedBlock(w, true, "never");
    cases.push_back({"reserved block type", w, 100, "ok"});
  }
  {  // A distance reaching before the output start stops decoding.
    BitWriter w;
    w.Put(1, 1);
    w.Put(1, 2);
    PutFixedLiteral(w, 'q');
    PutFixedLiteral(w, 257);  // length 3
    w.PutCode(1, 5);          // distance 2 > 1 byte written
    PutFixedLiteral(w, 256);
    cases.push_back({"distance before the start", w, 100, "q"});
  }
  {  // A stored block longer than its input copies what is there and stops.
    BitWriter w;
    w.Put(1, 1);
    w.Put(0, 2);
    w.Align();
    w.Put(50, 16);
    w.Put(0xFFFF ^ 50, 16);
    for (char ch : std::string("short")) w.Put((unsigned char)ch, 8);
    cases.push_back({"stored block cut by the input", w, 100, "short"});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    unsigned n = Decode(c.stream.bytes, c.limit, out);
    EXPECT_EQ(Text(out, n), c.expected);
  }
}

// A match of distance 32768 when `written` bytes are out, deep inside a long
// block and right after another match: it reaches the first byte exactly when
// 32768 bytes are out, and before the start one byte earlier, where decoding
// stops.
TEST(LzDecode, FarthestDistanceAtTheWindowEdge) {
  std::mt19937 rng(3);
  Bytes literals(32800);
  for (auto& c : literals) c = (unsigned char)rng();
  for (unsigned written : {32767u, 32768u, 32769u}) {
    SCOPED_TRACE(written);
    BitWriter w;
    w.Put(1, 1);
    w.Put(1, 2);
    for (unsigned i = 0; i < written - 3; ++i) PutFixedLiteral(w, literals[i]);
    PutFixedLiteral(w, 257);  // length 3
    w.PutCode(2, 5);          // distance 3
    PutFixedLiteral(w, 257);  // length 3
    w.PutCode(29, 5);         // distance 24577 + 8191
    w.Put(8191, 13);
    for (int i = 0; i < 64; ++i) PutFixedLiteral(w, 'z');
    PutFixedLiteral(w, 256);
    Bytes out;
    const unsigned n = Decode(w.bytes, 40000, out);
    Bytes expected(literals.begin(), literals.begin() + written - 3);
    for (int i = 0; i < 3; ++i) expected.push_back(expected[expected.size() - 3]);
    if (written >= 32768) {
      for (int i = 0; i < 3; ++i) expected.push_back(expected[expected.size() - 32768]);
      expected.insert(expected.end(), 64, 'z');
    }
    ASSERT_EQ(n, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
  }
}

// Canonical codes from lengths, as RFC 1951 gives them (written for the test).
std::vector<unsigned> Canonical(const std::vector<int>& lengths) {
  int count[16] = {0};
  for (int l : lengths) if (l) ++count[l];
  unsigned next[16] = {0}, code = 0;
  for (int b = 1; b < 16; ++b) next[b] = code = (code + count[b - 1]) << 1;
  std::vector<unsigned> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s) if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

// A final dynamic block's header: the code lengths of lit and dist, each sent as
// a plain code-length symbol of the code cl, whose lengths go out for the first
// hclen symbols of the order.
void PutDynamicHeader(BitWriter& w, const std::vector<int>& lit, const std::vector<int>& dist,
                      const std::vector<int>& cl, int hclen) {
  static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  const std::vector<unsigned> clCodes = Canonical(cl);
  w.Put(1, 1);
  w.Put(2, 2);
  w.Put((unsigned)lit.size() - 257, 5);
  w.Put((unsigned)dist.size() - 1, 5);
  w.Put((unsigned)hclen - 4, 4);
  for (int i = 0; i < hclen; ++i) w.Put(cl[order[i]], 3);
  for (int l : lit) w.PutCode(clCodes[l], cl[l]);
  for (int l : dist) w.PutCode(clCodes[l], cl[l]);
}

TEST(LzDecode, DynamicBlockWithIncompleteCodes) {
  // Literal/length code: 'x', 'y', 256 and 257 of length 2 would be complete;
  // leave 257 out (incomplete) and use a match through 258 of length 3.
  // Distance code: a single symbol (0) of length 1.
  std::vector<int> lit(286, 0);
  lit['x'] = 2;
  lit['y'] = 2;
  lit[256] = 2;
  lit[258] = 3;  // length 4
  std::vector<int> dist(1, 1);
  const std::vector<unsigned> litCodes = Canonical(lit), distCodes = Canonical(dist);

  // Code-length code: every length sent as a literal length symbol 0..3 of 2 bits.
  std::vector<int> cl(19, 0);
  cl[0] = cl[1] = cl[2] = cl[3] = 2;

  BitWriter w;
  PutDynamicHeader(w, lit, dist, cl, 18);  // the first 18 of the order: up to symbol 1
  auto lit_ = [&](int s) { w.PutCode(litCodes[s], lit[s]); };
  lit_('x');
  lit_('y');
  lit_(258);
  w.PutCode(distCodes[0], 1);  // distance 1
  lit_('x');
  lit_(256);

  Bytes out;
  unsigned n = Decode(w.bytes, 100, out);
  EXPECT_EQ(Text(out, n), "xyyyyyx");
}

// Codes of up to 15 bits in both alphabets, so that literals, lengths and
// distances are found through sub-tables too, in a block long enough for the
// fast loop: the decoder must give what the symbols say and what zlib's inflate
// gives.
TEST(LzDecode, LongCodesThroughSubTables) {
  // Literal/length code, complete: 254 literals and length 264 (10) of 8 bits,
  // then one symbol each of 9 to 14 bits, and 'A' and length 262 of 15 bits.
  std::vector<int> lit(286, 0);
  for (int s = 0; s < 255; ++s) lit[s] = 8;
  lit[264] = 8;
  const int longer[] = {256, 257, 258, 259, 260, 261};
  for (int k = 0; k < 6; ++k) lit[longer[k]] = 9 + k;
  lit['A'] = 15;
  lit[262] = 15;
  // Distance code, complete: symbol k of k + 1 bits up to symbol 14, and 15 of
  // 15 bits.
  std::vector<int> dist(16);
  for (int k = 0; k < 15; ++k) dist[k] = k + 1;
  dist[15] = 15;
  const std::vector<unsigned> litCodes = Canonical(lit), distCodes = Canonical(dist);
  std::vector<int> cl(19, 0);
  for (int k = 0; k < 16; ++k) cl[k] = 4;  // lengths 0-15, each of 4 bits

  BitWriter w;
  PutDynamicHeader(w, lit, dist, cl, 19);

  // Base and extra bits of length symbols 257-264 and distance symbols 0-15.
  const int lengthBase[8] = {3, 4, 5, 6, 7, 8, 9, 10};
  const int distBase[16] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193};
  const int distExtra[16] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  std::mt19937 rng(21);
  std::string expected;
  auto literal = [&](int s) {
    w.PutCode(litCodes[s], lit[s]);
    expected.push_back((char)s);
  };
  for (int i = 0; i < 300; ++i) literal(rng() % 255);
  for (int i = 0; i < 6000; ++i) {
    const unsigned pick = rng() % 16;
    if (pick < 4) {
      literal(pick == 0 ? 'A' : (int)(rng() % 255));
      continue;
    }
    const int symbols[8] = {257, 258, 259, 260, 261, 262, 264, 264};
    const int ls = symbols[rng() % 8];
    const int d = (int)(rng() % 16);
    const int dx = (int)(rng() % (1u << distExtra[d]));
    w.PutCode(litCodes[ls], lit[ls]);
    w.PutCode(distCodes[d], dist[d]);
    w.Put(dx, distExtra[d]);
    const size_t from = expected.size() - (distBase[d] + dx);
    for (int k = 0; k < lengthBase[ls - 257]; ++k) expected.push_back(expected[from + k]);
  }
  w.PutCode(litCodes[256], lit[256]);

  Bytes out;
  const unsigned n = Decode(w.bytes, (unsigned)expected.size(), out);
  EXPECT_EQ(Text(out, n), expected);
  Bytes inflated(expected.size());
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = w.bytes.data();
  z.avail_in = (uInt)w.bytes.size();
  z.next_out = inflated.data();
  z.avail_out = (uInt)inflated.size();
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  inflateEnd(&z);
  EXPECT_EQ(Text(inflated, (unsigned)inflated.size()), expected);
}

// The per-symbol tree operations of the class, used as a reference for the
// table-driven block decoder.
unsigned ReferenceDecode(const Bytes& in, unsigned limit, Bytes& out) {
  static LZCOMPRESS c;
  c.outputLimit = limit;
  out.assign(limit, 0);
  const unsigned len = (unsigned)in.size();
  const uint64_t bits = (uint64_t)len * 8;
  auto field = [&](uint64_t p, int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
      uint64_t b = p + i;
      if (b / 8 < len && ((in[b / 8] >> (b % 8)) & 1)) v |= 1u << i;
    }
    return v;
  };
  uint64_t p = 0;
  unsigned o = 0;
  for (;;) {
    if (o >= limit || p + 3 > bits) return o;
    unsigned final = field(p, 1), type = field(p + 1, 2);
    if (type == 0) {
      uint64_t byte = (p + 3 + 7) / 8;
      if (byte + 4 > len) return o;
      unsigned n = field(byte * 8, 16);
      for (unsigned i = 0; i < n; ++i) {
        if (byte + 4 + i >= len) return o;
        if (o < limit) out[o++] = in[byte + 4 + i];
      }
      p = (byte + 4 + n) * 8;
    } else if (type == 3) {
      return o;
    } else {
      if (type == 1) {
        c.ALPHABETLITTERAL_fixed();
        c.ALPHABETDISTANCE_fixed();
        p += 3;
      } else {
        if (p + 17 > bits) return o;
        int hlit = field(p + 3, 5), hdist = field(p + 8, 5), hclen = field(p + 13, 4);
        p += 17;
        for (auto& cl : c.codeLengthCodes) cl.length = 0;
        for (int i = 0; i < hclen + 4; ++i, p += 3) c.codeLengthCodes[CODELENGTH_ORDER[i]].length = field(p, 3);
        if (p > bits) return o;
        c.ALPHABETCODELENGTHS_();
        std::vector<int> lengths;
        const int total = hlit + 257 + hdist + 1;
        while ((int)lengths.size() < total) {
          int s = c.decodeCODELENGTHS(in.data(), len, (unsigned)p);
          if (s < 0) s = 18;
          p += c.lastCodeBits;
          int repeat = 1, value = s;
          if (s == 16) repeat = 3 + field(p, 2), p += 2, value = lengths.empty() ? 0 : lengths.back();
          if (s == 17) repeat = 3 + field(p, 3), p += 3, value = 0;
          if (s == 18) repeat = 11 + field(p, 7), p += 7, value = 0;
          if (p > bits) return o;
          while (repeat-- > 0 && (int)lengths.size() < total) lengths.push_back(value);
        }
        for (auto& l : c.literalCodes) l.length = 0;
        for (auto& d : c.distanceCodes) d.length = 0;
        for (int i = 0; i < hlit + 257; ++i) c.literalCodes[i].length = lengths[i];
        for (int i = 0; i <= hdist; ++i) c.distanceCodes[i].length = lengths[hlit + 257 + i];
        c.ALPHABETLITTERAL_();
        c.ALPHABETDISTANCE_();
      }
      c.LZ_Init_tree();
      for (;;) {
        if (o >= limit) break;
        int s = c.decodeLITTERAL_LENGTH(in.data(), len, (unsigned)p);
        uint64_t q = p + c.lastCodeBits;
        if (s < 256) {
          if (q > bits) return o;
          out[o++] = (unsigned char)s;
          p = q;
          continue;
        }
        if (s == 256) {
          if (q > bits) return o;
          p = q;
          break;
        }
        unsigned length = c.matchLength;
        int d = c.decodeDISTANCE(in.data(), len, (unsigned)q);
        q += c.lastCodeBits;
        if (q > bits || (unsigned)c.matchDistance > o) return o;
        if (length > limit - o) length = limit - o;
        for (unsigned i = 0; i < length; ++i, ++o) out[o] = out[o - c.matchDistance];
        (void)d;
        p = q;
      }
      c.LZ_Free_tree();
    }
    if (final) return o;
  }
}

TEST(LzDecode, TableDecodingMatchesTheTreeWalkOnRandomStreams) {
  // Random bytes after a dynamic or fixed header give incomplete, oversubscribed
  // and empty codes; the decoder must agree with the tree walk and stay in bounds.
  // Long limits let the decoder's fast loop take part.
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    Bytes in(1 + rng() % 400);
    for (auto& b : in) b = (unsigned char)rng();
    if (round % 3 == 0) in[0] = (unsigned char)((in[0] & ~6u) | 4u);  // dynamic
    if (round % 3 == 1) in[0] = (unsigned char)((in[0] & ~6u) | 2u);  // fixed
    const unsigned limit = 1 + rng() % 3000;
    Bytes fast, reference;
    unsigned nFast = Decode(in, limit, fast);
    unsigned nRef = ReferenceDecode(in, limit, reference);
    ASSERT_EQ(nFast, nRef) << "round " << round;
    // Bytes past the position reached are scratch for the decoder.
    ASSERT_EQ(Text(fast, nFast), Text(reference, nRef)) << "round " << round;
  }
}

TEST(LzDecode, TreeWalkOfAnIncompleteCode) {
  LZCOMPRESS c;
  for (auto& l : c.literalCodes) l.length = 0;
  for (auto& d : c.distanceCodes) d.length = 0;
  c.literalCodes[65].length = 1;  // code 0
  c.literalCodes[66].length = 2;  // code 10; 11 has no symbol
  c.ALPHABETLITTERAL_();
  c.ALPHABETDISTANCE_();
  c.LZ_Init_tree();
  EXPECT_EQ(c.LZ_GetValue(c.literalRoot, 0b0), 65);
  EXPECT_EQ(c.lastCodeBits, 1u);
  EXPECT_EQ(c.LZ_GetValue(c.literalRoot, 0b01), 66);  // bits arrive LSB first: 1 then 0
  EXPECT_EQ(c.lastCodeBits, 2u);
  // 1 then 1: the walk stops at an inner node, which holds symbol 0 and no bits.
  EXPECT_EQ(c.LZ_GetValue(c.literalRoot, 0b11), 0);
  EXPECT_EQ(c.lastCodeBits, 0u);
  // The root carries the last symbol without a code; the empty tree gives 0.
  EXPECT_EQ(c.literalRoot->value, 285);
  EXPECT_EQ(c.LZ_GetValue(nullptr, 0), 0);
}

}  // namespace
