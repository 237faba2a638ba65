// Compressed-block records: the filters, the zlib and own-coder packers, unpacking
// of good, foreign and damaged records, and packing from two threads.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "foundation/inflate.h"
#include "foundation/lzcompress.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The filtered bytes inside an own-coder record, decoded by zlib's raw inflater
// (the records hold complete codes and stored blocks, which zlib reads).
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

// The bytes of a record that must unpack.
Bytes Unpack(unsigned char* (*unpack)(const Inflate*), const Inflate* r) {
  unsigned char* p = unpack(r);
  if (!p) ADD_FAILURE() << "refused";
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

Inflate* (*const kPackers[])(const void*, unsigned) = {InflateNormal, InflateQuick, InflateWav,
                                                      InflateSub,    InflateSub4,  InflateSub3};

// The payload behind the two header bytes that DeflateDatasZLIB expects.
Bytes WithHeader(const unsigned char* payload, size_t n) {
  Bytes b = {0x78, 0xDA};
  b.insert(b.end(), payload, payload + n);
  return b;
}

TEST(Inflate, EveryPackerRoundTrips) {
  const auto& packers = kPackers;
  for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 17u, 1000u, 70000u}) {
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
        Bytes withHeader = WithHeader(rec->payload, rec->packedLength);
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

// Whole zlib streams come back; damage, a stream that ends early or goes on, or a
// size other than the stream's give null, and a size beyond what the stream can
// hold is refused before anything is allocated.
TEST(Inflate, WholeZlibStreams) {
  const Bytes input = Sample(1, 3000, 9);
  const unsigned n = (unsigned)input.size();
  unsigned char* stream = nullptr;
  int length = CompressData(input.data(), n, &stream);
  ASSERT_GT(length, 2);
  EXPECT_EQ(stream[0], 0x78);
  uLongf size = input.size();
  Bytes check(size);
  EXPECT_EQ(uncompress(check.data(), &size, stream, length), Z_OK);
  EXPECT_EQ(check, input);
  unsigned char* back = DecompressData(stream, (unsigned)length, n);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Bytes(back, back + n), input);
  delete[] back;
  const Bytes good(stream, stream + length);
  delete[] stream;

  length = CompressData(nullptr, 0, &stream);
  back = DecompressData(stream, (unsigned)length, 0);
  EXPECT_NE(back, nullptr) << "an empty stream unpacks to nothing";
  delete[] back;
  delete[] stream;

  // 13 bytes: 0xFFFFFFFF, then the 9-byte zlib stream of one byte.
  const Bytes claims4g = ReadFixture("image/hostile/records_decompress_claims_4g.bin");
  ASSERT_EQ(claims4g.size(), 13u);
  Bytes badAdler = good, trailing = good;
  badAdler.back() ^= 1;
  trailing.push_back(0);
  struct Row {
    const char* name;
    Bytes stream;
    unsigned size;
  } rows[] = {
      {"junk", {1, 2, 3, 4}, 16},
      {"checksum changed", badAdler, n},
      {"checksum cut off", Bytes(good.begin(), good.end() - 4), n},
      {"a byte after the stream", trailing, n},
      {"one byte fewer than the stream holds", good, n - 1},
      {"one byte more than the stream holds", good, n + 1},
      {"4 GiB claimed by 9 bytes", Bytes(claims4g.begin() + 4, claims4g.end()), 0xFFFFFFFFu},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(DecompressData(r.stream.data(), (unsigned)r.stream.size(), r.size), nullptr);
  }
  EXPECT_EQ(DecompressData(nullptr, 0, 0), nullptr);
}

// A whole zlib stream made by the zlib library; flush: a flush point (an empty
// stored block) half way.
Bytes ZlibStream(const Bytes& input, bool flush) {
  z_stream z{};
  deflateInit(&z, 9);
  Bytes out(compressBound((uLong)input.size()) + 64);
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  const size_t half = flush ? input.size() / 2 : input.size();
  z.next_in = const_cast<unsigned char*>(input.data());
  z.avail_in = (uInt)half;
  if (flush) {
    deflate(&z, Z_SYNC_FLUSH);
    z.avail_in = (uInt)(input.size() - half);
  }
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Both unpackers take a stream only when it ends where its writer ends it, after
// exactly the record's size: zlib's streams with their Adler-32 and nothing after
// it, the own coder's with their last end-of-block code. The damaged zlib streams
// here are refused by zlib first, so the own decoder's checks are what refuse them.
TEST(Inflate, StreamsMustEndAtTheirSizeAndChecksum) {
  const Bytes text = Sample(0, 6000, 4), light = Sample(1, 5000, 5);
  const Bytes zlibText = ZlibStream(text, false);
  Inflate* own = InflateSub4(light.data(), (unsigned)light.size());
  Inflate* quick = InflateSub(light.data(), (unsigned)light.size());
  ASSERT_TRUE(own && quick);
  const Bytes ownPayload(own->payload, own->payload + own->packedLength);
  const Bytes quickPayload(quick->payload, quick->payload + quick->packedLength);
  FreeInflate(own);
  FreeInflate(quick);
  auto cut = [](const Bytes& b, size_t from, size_t dropAtEnd) { return Bytes(b.begin() + from, b.end() - dropAtEnd); };
  Bytes zlibTrailing = zlibText, ownTrailing = ownPayload;
  zlibTrailing.push_back(0);
  ownTrailing.insert(ownTrailing.end(), {0, 0});

  // Hostile files: a 4-byte claimed size, then a stream made by python's zlib.
  struct Hostile {
    Bytes stream;
    unsigned size;
  };
  auto hostile = [](const char* name) {
    const Bytes f = ReadFixture(std::string("image/hostile/") + name);
    EXPECT_GT(f.size(), 6u) << name;
    if (f.size() <= 6) return Hostile{{0, 0, 0}, 1};
    return Hostile{Bytes(f.begin() + 4, f.end()), f[0] | f[1] << 8 | f[2] << 16 | (unsigned)f[3] << 24};
  };
  const Hostile badAdler = hostile("records_bad_adler.bin");
  const Hostile zeros = hostile("records_longer_than_label.bin");    // 1 MiB labelled 1000
  const Hostile raw = hostile("records_raw_longer_than_label.bin");  // no header, no final block

  struct Row {
    const char* name;
    unsigned type;
    Bytes payload;  // without the zlib header
    unsigned size;
    const Bytes* expected;  // null: refused
  } rows[] = {
      {"zlib stream", 0, cut(zlibText, 2, 0), (unsigned)text.size(), &text},
      {"zlib stream with a flush point", 0, cut(ZlibStream(text, true), 2, 0), (unsigned)text.size(), &text},
      {"own coder, normal setting", 3, ownPayload, (unsigned)light.size(), &light},
      {"own coder, quick setting", 2, quickPayload, (unsigned)light.size(), &light},
      {"zlib: checksum changed", 0, cut(badAdler.stream, 2, 0), badAdler.size, nullptr},
      {"zlib: 1 MiB labelled 1000 bytes", 0, cut(zeros.stream, 2, 0), zeros.size, nullptr},
      {"zlib: labelled one byte short", 0, cut(zlibText, 2, 0), (unsigned)text.size() - 1, nullptr},
      {"zlib: labelled one byte long", 0, cut(zlibText, 2, 0), (unsigned)text.size() + 1, nullptr},
      {"zlib: checksum cut off", 0, cut(zlibText, 2, 4), (unsigned)text.size(), nullptr},
      {"zlib: a byte after the checksum", 0, cut(zlibTrailing, 2, 0), (unsigned)text.size(), nullptr},
      {"raw stream without a final block: 1 MiB labelled 1000", 2, raw.stream, raw.size, nullptr},
      {"own coder: labelled one byte short", 3, ownPayload, (unsigned)light.size() - 1, nullptr},
      {"own coder: labelled one byte long", 3, ownPayload, (unsigned)light.size() + 1, nullptr},
      {"own coder: two bytes after its end", 3, ownTrailing, (unsigned)light.size(), nullptr},
      {"own coder, quick: labelled 100 bytes short", 2, quickPayload, (unsigned)light.size() - 100, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes payload = r.payload;
    Inflate record{r.type, (unsigned)payload.size(), r.size, payload.data()};
    Bytes withHeader = WithHeader(payload.data(), payload.size());
    Inflate zrecord{r.type, (unsigned)payload.size(), r.size, withHeader.data()};
    unsigned char* a = DeflateDatas(&record);
    unsigned char* b = DeflateDatasZLIB(&zrecord);
    // The own decoder alone takes the same streams (before any filter).
    Bytes body(r.size);
    EXPECT_EQ(InflateZlibBodyInto(payload.data(), (unsigned)payload.size(), body.data(), r.size), r.expected != nullptr);
    if (r.expected && r.type == 0) EXPECT_EQ(body, *r.expected);
    if (r.expected) {
      ASSERT_TRUE(a && b);
      EXPECT_EQ(Bytes(a, a + r.size), *r.expected);
      EXPECT_EQ(Bytes(b, b + r.size), *r.expected);
    } else {
      EXPECT_EQ(a, nullptr);
      EXPECT_EQ(b, nullptr);
    }
    delete[] a;
    delete[] b;
  }
}

// The packers and unpackers from two threads at once: every round trip comes back
// intact (the ThreadSanitizer configuration selects this suite).
TEST(PackerThreads, TwoThreadsRoundTrip) {
  std::atomic<int> wrong{0};
  auto work = [&wrong](unsigned seed) {
    for (int i = 0; i < 240; ++i) {
      const Bytes input = Sample(i % 4, 60 + (seed * 977 + (unsigned)i * 131) % 1200, seed * 1000 + (unsigned)i);
      Inflate* rec = kPackers[(size_t)(i + (int)seed) % 6](input.data(), (unsigned)input.size());
      if (!rec) {
        ++wrong;
        continue;
      }
      unsigned char* back;
      if (i % 2) {
        back = DeflateDatas(rec);
      } else {
        Bytes withHeader = WithHeader(rec->payload, rec->packedLength);
        Inflate z{rec->blockType, rec->packedLength, rec->unpackedSize, withHeader.data()};
        back = DeflateDatasZLIB(&z);
      }
      if (!back || memcmp(back, input.data(), input.size()) != 0) ++wrong;
      delete[] back;
      FreeInflate(rec);
    }
  };
  std::thread a(work, 1u), b(work, 2u);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
