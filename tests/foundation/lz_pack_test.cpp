// The packers' encoder: every stream, of either setting, inflates with zlib's raw
// inflater and with the own checked decoder to exactly its input, over a table of
// inputs; blocks that do not shrink are stored, so no stream grows past its input
// by more than the stored blocks' headers.
#include "foundation/lzpack.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/lzcompress.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Sentences of a small vocabulary.
Bytes Text(size_t n, unsigned seed) {
  static const char* words[] = {"light", "falls", "on", "the", "quiet", "scene", "where", "every", "object",
                                "casts", "its", "shadow", "across", "stone", "and", "water", "while"};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % 17];
    b.insert(b.end(), w, w + strlen(w));
    b.push_back(rng() % 12 == 0 ? '\n' : ' ');
  }
  b.resize(n);
  return b;
}

// RGB of smooth gradients with sensor-like noise.
Bytes Photo(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t pixel = i / 3, x = pixel % 512, y = pixel / 512;
    const double base = i % 3 == 0 ? 90 + 0.1 * x : i % 3 == 1 ? 110 + 40 * sin(x * 0.01 + y * 0.005) : 140 - 0.1 * y;
    const double v = base + (double)(rng() % 9) - 4.0;
    b[i] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  return b;
}

Bytes Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (unsigned char& c : b) c = (unsigned char)rng();
  return b;
}

// Text, then noise, then a run and a repeat of the text from far back (past the
// window), crossing many blocks and the stored blocks' 65535-byte limit.
Bytes Mixed(size_t n) {
  Bytes b = Text(n / 4, 3);
  const Bytes noise = Random(n / 4, 4);
  b.insert(b.end(), noise.begin(), noise.end());
  b.insert(b.end(), n / 8, 'z');
  const Bytes again = Bytes(b.begin(), b.begin() + (long)(n / 8));
  b.insert(b.end(), again.begin(), again.end());
  const Bytes photo = Photo(n - b.size(), 5);
  b.insert(b.end(), photo.begin(), photo.end());
  return b;
}

// Grey noise around a level that climbs every 2000 bytes: each stretch uses
// values of its own, so blocks of a few thousand bytes code it in fewer bits.
Bytes Drifting(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = (unsigned char)(20 + (i / 2000) * 7 % 200 + rng() % 17);
  return b;
}

// Stretches of text and of photo in turns, so that the search changes its way
// many times, in the middle of held matches too.
Bytes TextAndPhotoInTurns(size_t n) {
  const Bytes text = Text(n, 10), photo = Photo(n, 11);
  Bytes b;
  for (size_t turn = 0; b.size() < n; ++turn) {
    const size_t from = b.size(), take = std::min(n - from, turn % 2 ? (size_t)9000 + turn * 37 : (size_t)5000);
    const Bytes& source = turn % 2 ? photo : text;
    b.insert(b.end(), source.begin() + (long)from, source.begin() + (long)(from + take));
  }
  return b;
}

struct Case {
  std::string name;
  Bytes input;
};

std::vector<Case> Inputs() {
  std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {'a'}},
      {"two bytes", {0, 255}},
      {"four equal bytes", {7, 7, 7, 7}},
      {"text 1 KB", Text(1000, 1)},
      {"text 100 KB", Text(100000, 2)},
      {"photo 64 KB", Photo(64 << 10, 6)},
      {"random 64 KB", Random(64 << 10, 7)},
      {"random 200 KB", Random(200000, 8)},
      {"run of 300 KB", Bytes(300000, 0)},
      {"mixed 1.2 MB", Mixed(1200000)},
      {"drifting grey 200 KB", Drifting(200000, 12)},
      {"text and photo in turns 400 KB", TextAndPhotoInTurns(400000)},
  };
  Bytes all(256 * 3);
  for (size_t i = 0; i < all.size(); ++i) all[i] = (unsigned char)(i * 7);
  cases.push_back({"every byte value", all});
  Bytes periodic;
  for (int i = 0; i < 70000; ++i) periodic.push_back((unsigned char)("abcab"[i % 5] + (i / 9000)));
  cases.push_back({"periodic with steps", periodic});
  return cases;
}

struct ZlibRead {
  Bytes out;
  int rc;
  unsigned unread;  // input bytes zlib did not consume
};

// zlib's raw inflater over exactly the packed bytes (room for one byte more
// than the input, so a longer output shows).
ZlibRead InflateWithZlib(const unsigned char* stream, unsigned length, size_t n) {
  ZlibRead r;
  r.out.resize(n + 1);
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = const_cast<unsigned char*>(stream);
  z.avail_in = length;
  z.next_out = r.out.data();
  z.avail_out = (uInt)r.out.size();
  r.rc = inflate(&z, Z_SYNC_FLUSH);
  r.out.resize(z.total_out);
  r.unread = z.avail_in;
  inflateEnd(&z);
  return r;
}

TEST(LzPack, EveryStreamInflatesToItsInput) {
  for (const Case& c : Inputs()) {
    for (LZPackSetting setting : {LZ_PACK_NORMAL, LZ_PACK_QUICK}) {
      SCOPED_TRACE(c.name + (setting == LZ_PACK_QUICK ? ", quick" : ", normal"));
      const size_t n = c.input.size();
      unsigned packed = 0;
      unsigned char* out = LZPack(c.input.data(), (unsigned)n, setting, &packed);
      ASSERT_NE(out, nullptr);
      ASSERT_GE(packed, 1u);
      // No block carries the final-block bit: zlib gives every byte and wants
      // more; only the byte the packed length counts beyond the bits is left.
      const ZlibRead z = InflateWithZlib(out, packed, n);
      EXPECT_TRUE(z.rc == Z_OK || z.rc == Z_BUF_ERROR) << "zlib: " << z.rc;
      EXPECT_TRUE(z.out == c.input);
      EXPECT_LE(z.unread, 1u);
      // The own decoder reads it whole, as the record unpackers do.
      Bytes back(n + 1);
      LZCOMPRESS decoder;
      decoder.outputLimit = (unsigned)n;
      EXPECT_TRUE(decoder.DEFLATE_checked(out, packed, back.data()));
      back.resize(n);
      EXPECT_TRUE(back == c.input);
      // Never more than the stored blocks' headers over the input.
      EXPECT_LE(packed, n + n / 1000 + 16);
      for (unsigned k = packed; k < packed + 16; ++k) EXPECT_EQ(out[k], 0) << "byte " << k << " after the stream";
      delete[] out;
    }
  }
}

// Input that does not shrink is stored; text is written with dynamic codes.
TEST(LzPack, BlockKinds) {
  struct Row {
    const char* name;
    Bytes input;
    LZPackSetting setting;
    unsigned firstBlockType;
  } rows[] = {
      {"random, quick", Random(64 << 10, 9), LZ_PACK_QUICK, 0},
      {"random, normal", Random(64 << 10, 9), LZ_PACK_NORMAL, 0},
      {"text, quick", Text(64 << 10, 9), LZ_PACK_QUICK, 2},
      {"text, normal", Text(64 << 10, 9), LZ_PACK_NORMAL, 2},
      {"three letters", {'a', 'b', 'c'}, LZ_PACK_NORMAL, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    unsigned packed = 0;
    unsigned char* out = LZPack(r.input.data(), (unsigned)r.input.size(), r.setting, &packed);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0] & 1, 0) << "final-block bit";
    EXPECT_EQ((out[0] >> 1) & 3, (int)r.firstBlockType);
    if (r.firstBlockType == 0) {
      // Stored blocks of 65535 bytes at most: LEN, then its complement.
      const unsigned len = out[1] | out[2] << 8, nlen = out[3] | out[4] << 8;
      EXPECT_EQ(len, 65535u);
      EXPECT_EQ(nlen, 0u);
      EXPECT_EQ(memcmp(out + 5, r.input.data(), len), 0);
      EXPECT_LE(packed, r.input.size() + 12);
    }
    delete[] out;
  }
}

// The blocks of a raw stream: the ends of blocks zlib's inflater stops at.
int BlocksOf(const unsigned char* stream, unsigned length, size_t n) {
  Bytes out(n + 1);
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = const_cast<unsigned char*>(stream);
  z.avail_in = length;
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  int blocks = 0;
  while (z.total_out < n) {
    const uLong before = z.total_out;
    const int rc = inflate(&z, Z_BLOCK);
    if (rc != Z_OK) break;
    if ((z.data_type & 128) != 0 && z.total_out > before) blocks++;  // stopped at the end of a block
  }
  inflateEnd(&z);
  return blocks;
}

// The normal setting cuts the gathered tokens where the codes change; the
// quick setting writes them as one block.
TEST(LzPack, BlocksFollowTheStatistics) {
  struct Row {
    const char* name;
    Bytes input;
    LZPackSetting setting;
    int fewest, most;
  } rows[] = {
      {"drifting grey, normal", Drifting(64 << 10, 13), LZ_PACK_NORMAL, 8, 64},
      {"drifting grey, quick", Drifting(64 << 10, 13), LZ_PACK_QUICK, 1, 5},
      {"text, normal", Text(64 << 10, 14), LZ_PACK_NORMAL, 1, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    unsigned packed = 0;
    unsigned char* out = LZPack(r.input.data(), (unsigned)r.input.size(), r.setting, &packed);
    ASSERT_NE(out, nullptr);
    const int blocks = BlocksOf(out, packed, r.input.size());
    EXPECT_GE(blocks, r.fewest);
    EXPECT_LE(blocks, r.most);
    delete[] out;
  }
  // Cut so, the drift takes fewer bytes than in the quick setting's one block a run.
  const Bytes drift = Drifting(64 << 10, 13);
  unsigned normal = 0, quick = 0;
  delete[] LZPack(drift.data(), (unsigned)drift.size(), LZ_PACK_NORMAL, &normal);
  delete[] LZPack(drift.data(), (unsigned)drift.size(), LZ_PACK_QUICK, &quick);
  EXPECT_LT(normal, quick * 0.9);
}

TEST(LzPack, InputTooLargeOrMissing) {
  unsigned packed = 7;
  const unsigned char byte = 1;
  EXPECT_EQ(LZPack(&byte, (1u << 27) + 1, LZ_PACK_NORMAL, &packed), nullptr);
  EXPECT_EQ(packed, 0u);
  unsigned char* out = LZPack(nullptr, 5, LZ_PACK_QUICK, &packed);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(packed, 1u);  // an empty stream
  delete[] out;
}

}  // namespace
