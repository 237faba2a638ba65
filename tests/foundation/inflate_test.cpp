// Compressed-block records: the filters, the zlib and own-coder packers, and
// unpacking of good, foreign and damaged records.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/inflate.h"
#include "foundation/lzcompress.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The filtered bytes inside an own-coder record, decoded by zlib's raw inflater
// (the records here hold only fixed blocks, which zlib reads).
Bytes FilteredByZlib(const Inflate* r) {
  Bytes out(r->unpackedSize);
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = r->payload;
  z.avail_in = r->packedLength;
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  inflate(&z, Z_SYNC_FLUSH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

Bytes Unpack(unsigned char* (*unpack)(const Inflate*), const Inflate* r) {
  unsigned char* p = unpack(r);
  Bytes b = p ? Bytes(p, p + r->unpackedSize) : Bytes();
  delete[] p;
  return b;
}

TEST(Inflate, FiltersGiveThePublishedBytes) {
  struct Row {
    const char* name;
    Inflate* (*pack)(const void*, unsigned);
    Bytes input, filtered;
  } rows[] = {
      {"type 2, byte delta", InflateSub, {10, 12, 11}, {10, 2, 255}},
      {"type 3, four back", InflateSub4, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 4, 4, 4, 4}},
      {"type 4, three back", InflateSub3, {1, 2, 3, 5, 7, 9}, {1, 2, 3, 4, 5, 6}},
      {"type 1, samples", InflateWav, {10, 100, 13, 90, 20, 95}, {10, 3, 7, 100, (unsigned char)-10, 5}},
      {"type 1, odd length", InflateWav, {10, 100, 13, 90, 20}, {10, 3, 100, (unsigned char)-10, 7}},
      {"type 1, one byte", InflateWav, {42}, {42}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Inflate* rec = r.pack(r.input.data(), (unsigned)r.input.size());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->unpackedSize, r.input.size());
    EXPECT_EQ(FilteredByZlib(rec), r.filtered);
    EXPECT_EQ(Unpack(DeflateDatas, rec), r.input);
    FreeInflate(rec);
  }
}

TEST(Inflate, TypeZeroPayloadIsZlibWithoutItsHeader) {
  const Bytes input = ReadFixture("deflate/chunk_input.bin");
  Inflate* rec = InflateNormal(input.data(), (unsigned)input.size());
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->blockType, 0u);
  EXPECT_EQ(Bytes(rec->payload, rec->payload + rec->packedLength), ReadFixture("deflate/chunk_normal.bin"));
  Inflate* quick = InflateQuick(input.data(), (unsigned)input.size());
  EXPECT_EQ(Bytes(quick->payload, quick->payload + quick->packedLength), ReadFixture("deflate/chunk_quick.bin"));

  // Both unpackers read it; DeflateDatasZLIB wants the two header bytes back.
  EXPECT_EQ(Unpack(DeflateDatas, rec), input);
  Bytes withHeader = {0x78, 0xDA};
  withHeader.insert(withHeader.end(), rec->payload, rec->payload + rec->packedLength);
  Inflate z{0, rec->packedLength, rec->unpackedSize, withHeader.data()};
  EXPECT_EQ(Unpack(DeflateDatasZLIB, &z), input);
  FreeInflate(rec);
  FreeInflate(quick);
}

Bytes Sample(int kind, size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0: b[i] = (unsigned char)("light map texel "[i % 16] + (i / 4096) % 3); break;
      case 1: b[i] = (unsigned char)(120 + (int)((i % 300) / 10) + (int)(rng() % 3)); break;
      case 2: b[i] = (unsigned char)rng(); break;
      default: b[i] = (unsigned char)((i / 700) % 4); break;
    }
  }
  return b;
}

TEST(Inflate, EveryPackerRoundTrips) {
  Inflate* (*const packers[])(const void*, unsigned) = {InflateNormal, InflateQuick, InflateWav,
                                                        InflateSub,    InflateSub4,  InflateSub3};
  for (size_t n : {0u, 1u, 2u, 3u, 5u, 17u, 1000u, 70000u}) {
    for (int kind = 0; kind < 4; ++kind) {
      const Bytes input = Sample(kind, n, (unsigned)n + kind);
      for (auto pack : packers) {
        Inflate* rec = pack(input.data(), (unsigned)input.size());
        ASSERT_NE(rec, nullptr);
        SCOPED_TRACE("type " + std::to_string(rec->blockType) + " size " + std::to_string(n) + " kind " +
                     std::to_string(kind));
        EXPECT_EQ(Unpack(DeflateDatas, rec), input);
        // Behind two header bytes an own-coder stream is refused by zlib (no
        // final block) and read by the own decoder.
        Bytes withHeader = {0x78, 0xDA};
        withHeader.insert(withHeader.end(), rec->payload, rec->payload + rec->packedLength);
        Inflate z{rec->blockType, rec->packedLength, rec->unpackedSize, withHeader.data()};
        EXPECT_EQ(Unpack(DeflateDatasZLIB, &z), input);
        FreeInflate(rec);
      }
    }
  }
}

TEST(Inflate, DamagedOrForeignRecordsAreRefused) {
  const Bytes input = Sample(0, 5000, 3);
  Inflate* rec = InflateSub4(input.data(), (unsigned)input.size());
  ASSERT_NE(rec, nullptr);
  struct Row {
    const char* name;
    Inflate record;
  } rows[] = {
      {"unknown type", {5, rec->packedLength, rec->unpackedSize, rec->payload}},
      {"size beyond any expansion", {3, 4, 1u << 30, rec->payload}},
      {"payload cut short", {3, rec->packedLength / 2, rec->unpackedSize, rec->payload}},
      {"claims more bytes than it holds", {3, rec->packedLength, rec->unpackedSize + 100, rec->payload}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(DeflateDatas(&r.record), nullptr);
  }
  FreeInflate(rec);
  EXPECT_EQ(InflateDatas(input.data(), 10, 7), nullptr);
  Inflate* kind0 = InflateDatas(input.data(), 10, 0);
  Inflate* kind1 = InflateDatas(input.data(), 10, 1);
  EXPECT_EQ(kind0->blockType, 0u);
  EXPECT_EQ(kind1->blockType, 1u);
  FreeInflate(kind0);
  FreeInflate(kind1);
}

TEST(Inflate, WholeZlibStreams) {
  const Bytes input = Sample(1, 3000, 9);
  unsigned char* stream = nullptr;
  int length = CompressData(input.data(), (unsigned)input.size(), &stream);
  ASSERT_GT(length, 2);
  EXPECT_EQ(stream[0], 0x78);
  uLongf size = input.size();
  Bytes check(size);
  EXPECT_EQ(uncompress(check.data(), &size, stream, length), Z_OK);
  EXPECT_EQ(check, input);
  unsigned char* back = DecompressData(stream, (unsigned)length, (unsigned)input.size());
  EXPECT_EQ(Bytes(back, back + input.size()), input);
  delete[] back;
  delete[] stream;
  // A damaged stream leaves zeros where nothing was unpacked.
  unsigned char junk[4] = {1, 2, 3, 4};
  unsigned char* zeros = DecompressData(junk, 4, 16);
  EXPECT_EQ(Bytes(zeros, zeros + 16), Bytes(16, 0));
  delete[] zeros;
}

}  // namespace
