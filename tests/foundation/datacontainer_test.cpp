// Block containers, their chunks (against python's zlib) and the reader, with
// damaged and truncated chunks.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/datacontainer.h"
#include "foundation/globals.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Contents(CDataContainer& c) {
  const char* d = c.getData();
  return Bytes(d, d + c.getLength());
}

std::vector<unsigned> BlockSizes(CDataContainer& c) {
  std::vector<unsigned> sizes;
  for (CElement<CBloc>* e = c.blocks.First; e; e = e->next) sizes.push_back(e->data.used);
  return sizes;
}

// The chunk as every writer lays it out: packed length, unpacked length, payload.
Bytes Chunk(CDataContainer& c) {
  c.compress();
  const unsigned m = c.getLength(), n = c.getLZLength();
  Bytes out;
  for (unsigned v : {n, m}) {
    for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(v >> (8 * i)));
  }
  const char* p = c.getLZData();
  out.insert(out.end(), p, p + n);
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(DataContainer, StoresLayOutLittleEndianBytes) {
  struct Row {
    const char* name;
    std::function<void(CDataContainer&)> store;
    Bytes expected;
  } rows[] = {
      {"char", [](CDataContainer& c) { c.storeChar((char)0xAB); }, {0xAB}},
      {"word of int", [](CDataContainer& c) { c.storeWord(0x12345678); }, {0x78, 0x56}},
      {"word of short", [](CDataContainer& c) { c.storeWord((short)-2); }, {0xFE, 0xFF}},
      {"word of unsigned", [](CDataContainer& c) { c.storeWord(0xABCDu); }, {0xCD, 0xAB}},
      {"word of unsigned short", [](CDataContainer& c) { c.storeWord((unsigned short)7); }, {7, 0}},
      {"int24", [](CDataContainer& c) { c.storeInt24(-1); }, {0xFF, 0xFF, 0xFF}},
      {"uint24", [](CDataContainer& c) { c.storeUInt24(0x01020304u); }, {4, 3, 2}},
      {"int", [](CDataContainer& c) { c.storeInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"store int", [](CDataContainer& c) { c.store(0x01020304); }, {4, 3, 2, 1}},
      {"store short widens", [](CDataContainer& c) { c.store((short)-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"long", [](CDataContainer& c) { c.storeLong(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"float", [](CDataContainer& c) { c.storeFloat(1.0f); }, {0, 0, 0x80, 0x3F}},
      {"double", [](CDataContainer& c) { c.storeDouble(-2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"vector", [](CDataContainer& c) { c.store(1.0f, 2.0f, -1.0f); },
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x80, 0xBF}},
      {"map", [](CDataContainer& c) { c.storeMap(0.5f, 0.25f); }, {0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E}},
      {"string", [](CDataContainer& c) { c.storeString("ab"); }, {'a', 'b', 0}},
      {"raw bytes", [](CDataContainer& c) { c.store("xyz", 2); }, {'x', 'y'}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CDataContainer c;
    r.store(c);
    EXPECT_EQ(Contents(c), r.expected);
  }
}

TEST(DataContainer, ValuesSplitAcrossBlocks) {
  CDataContainer c;
  for (int i = 0; i < 4096; ++i) c.storeChar((char)i);
  EXPECT_EQ(BlockSizes(c), (std::vector<unsigned>{4096}));
  c.storeChar(1);
  EXPECT_EQ(BlockSizes(c), (std::vector<unsigned>{4096, 1}));

  CDataContainer d;
  std::string pad(4094, 'p');
  d.storeData(pad.data(), (int)pad.size());
  d.storeInt(0x11223344);
  EXPECT_EQ(BlockSizes(d), (std::vector<unsigned>{4096, 2}));
  Bytes all = Contents(d);
  EXPECT_EQ(Bytes(all.end() - 4, all.end()), (Bytes{0x44, 0x33, 0x22, 0x11}));

  std::string big(10000, 'b');
  CDataContainer e;
  e.storeData(big.data(), (int)big.size());
  EXPECT_EQ(BlockSizes(e), (std::vector<unsigned>{4096, 4096, 1808}));
  // Raw stores and strings longer than a block take the same multi-block path.
  CDataContainer f;
  f.store(big.data(), 5000);
  f.storeString(big.c_str());
  EXPECT_EQ(f.getLength(), 15001u);
  EXPECT_EQ(Contents(f)[14999], 'b');
}

TEST(DataContainer, ChunkPayloadMatchesZlib) {
  const Bytes input = ReadFixture("deflate/chunk_input.bin");
  ASSERT_EQ(input.size(), 10000u);
  struct Row {
    const char* name;
    bool fast;
    const char* fixture;
  } rows[] = {{"compress", false, "deflate/chunk_normal.bin"}, {"compressFast", true, "deflate/chunk_quick.bin"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CDataContainer c;
    c.storeData((const char*)input.data(), (int)input.size());
    EXPECT_EQ(c.getLZLength(), 0xFFFFFFFFu);  // nothing packed yet
    EXPECT_EQ(c.getLZData(), nullptr);
    r.fast ? c.compressFast() : c.compress();
    const Bytes expected = ReadFixture(r.fixture);
    ASSERT_EQ(c.getLZLength(), expected.size());
    EXPECT_EQ(Bytes(c.getLZData(), c.getLZData() + c.getLZLength()), expected);
  }
}

TEST(DataContainer, RawChunkCarriesTheBytes) {
  CDataContainer c;
  c.setRaw();
  c.storeString("raw");
  Bytes chunk = Chunk(c);
  EXPECT_EQ(chunk, (Bytes{4, 0, 0, 0, 4, 0, 0, 0, 'r', 'a', 'w', 0}));
  CDataReader r;
  r.setRaw();
  EXPECT_EQ(r.getLZ(chunk.data(), (int)chunk.size()), 12);
  char* s = r.readString();
  EXPECT_STREQ(s, "raw");
  delete[] s;
}

TEST(DataReader, TypedReads) {
  CDataContainer c;
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) c.storeFloat(f);
  for (float f : {0.5f, 0.25f, 0.125f}) c.storeFloat(f);
  c.storeUInt24(0xFFFFFF);
  c.storeChar((char)0xFF);
  c.storeWord(0xFFFF);
  c.storeInt(-5);
  c.storeDouble(0.75);
  c.storeString("name");
  c.storeData("line\nrest", 9);
  CDataReader r;
  r.get(c.getData(), (int)c.getLength());
  CQuaternion q = r.readQuaternion();
  EXPECT_EQ(q.s, 4.0f);
  EXPECT_EQ(q.x, 1.0f);
  EXPECT_EQ(q.y, 2.0f);
  EXPECT_EQ(q.z, 3.0f);
  CVector4 rgb = r.readRGB();
  EXPECT_EQ(rgb.x, 0.5f);
  EXPECT_EQ(rgb.y, 0.25f);
  EXPECT_EQ(rgb.z, 0.125f);
  EXPECT_EQ(rgb.w, 1.0f);
  EXPECT_EQ(r.readInt24(), 16777215);
  EXPECT_EQ(r.readChar(), 255);
  EXPECT_EQ(r.readWord(), 65535);
  EXPECT_EQ(r.readInt(), -5);
  EXPECT_EQ(r.readDouble(), 0.75);
  char* name = r.readString();
  char* line = r.readString10();
  EXPECT_STREQ(name, "name");
  EXPECT_STREQ(line, "line");
  delete[] name;
  delete[] line;
  EXPECT_FALSE(r.overrun);
  EXPECT_FALSE(r.eod());
}

TEST(DataReader, ReadsPastTheEndGiveZerosAndStayFlagged) {
  CDataReader r;
  const unsigned char two[2] = {1, 2};
  r.get(two, 2);
  EXPECT_EQ(r.readInt(), 0);
  EXPECT_TRUE(r.overrun);
  EXPECT_TRUE(r.eod());
  EXPECT_EQ(r.readChar(), 0);
  EXPECT_EQ(r.readData(4), nullptr);
  char dst[3] = {9, 9, 9};
  r.readData(dst, 3);
  EXPECT_EQ(dst[0] | dst[1] | dst[2], 0);
  EXPECT_TRUE(r.overrun);

  const char unterminated[3] = {'a', 'b', 'c'};
  r.get(unterminated, 3);
  EXPECT_FALSE(r.overrun);
  char* s = r.readString();
  EXPECT_STREQ(s, "abc");
  EXPECT_TRUE(r.overrun);
  delete[] s;

  CDataReader empty;
  EXPECT_EQ(empty.readFloat(), 0.0f);
  EXPECT_TRUE(empty.overrun);
}

TEST(DataReader, ChunksFromMemory) {
  CDataContainer c;
  std::string text(3000, 'q');
  c.storeString(text.c_str());
  Bytes first = Chunk(c);
  c.clean();
  c.storeInt(42);
  Bytes second = Chunk(c);
  const Bytes emptyChunk(8, 0);
  Bytes all = Concat({emptyChunk, first, second});

  CDataReader r;
  int at = r.getLZ(all.data(), (int)all.size());
  EXPECT_EQ(at, 8);
  EXPECT_EQ(r.getSize(), 0);
  EXPECT_EQ(r.getData(), nullptr);
  int used = r.getLZ(all.data() + at, (int)all.size() - at);
  EXPECT_EQ(used, (int)first.size());
  char* s = r.readString();
  EXPECT_EQ(std::string(s), text);
  delete[] s;
  at += used;
  EXPECT_EQ(r.getLZ(all.data() + at, (int)all.size() - at), (int)second.size());
  EXPECT_EQ(r.readInt(), 42);
}

TEST(DataReader, ChunksFromAFileAndFromTheSceneImage) {
  CDataContainer c;
  c.storeString("one");
  Bytes a = Chunk(c);
  c.clean();
  Bytes empty = Chunk(c);  // an empty container packs to eight zero bytes
  EXPECT_EQ(empty, Bytes(8, 0));
  c.storeString("two");
  Bytes b = Chunk(c);
  Bytes all = Concat({a, empty, b});

  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  fwrite(all.data(), 1, all.size(), f);
  rewind(f);
  CDataReader r;
  for (const char* expected : {"one", "", "two"}) {
    ASSERT_EQ(r.getLZ(f), 1);
    if (*expected) {
      char* s = r.readString();
      EXPECT_STREQ(s, expected);
      delete[] s;
    } else {
      EXPECT_EQ(r.getSize(), 0);
    }
  }
  EXPECT_EQ(r.getLZ(f), 0);  // end of file
  fclose(f);

  SetQELTemporaryFile((char*)all.data(), (int)all.size());
  ASSERT_EQ(r.getLZ(nullptr), 1);
  EXPECT_EQ(MyFILEBuffer, (char*)all.data() + a.size());
  ASSERT_EQ(r.getLZ(nullptr), 1);
  ASSERT_EQ(r.getLZ(nullptr), 1);
  char* s = r.readString();
  EXPECT_STREQ(s, "two");
  delete[] s;
  EXPECT_EQ(r.getLZ(nullptr), 0);  // the image is used up
  SetQELTemporaryFile(nullptr, 0);
}

TEST(DataReader, DamagedChunksLeaveAnEmptyReader) {
  CDataContainer c;
  std::string text(2000, 'd');
  c.storeString(text.c_str());
  const Bytes good = Chunk(c);
  auto withHeader = [](unsigned n, unsigned m, Bytes payload) {
    Bytes out;
    for (unsigned v : {n, m}) {
      for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(v >> (8 * i)));
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
  };
  Bytes corrupt = good, badChecksum = good;
  for (size_t i = 12; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5A;
  badChecksum.back() ^= 1;
  struct Row {
    const char* name;
    Bytes chunk;
  } rows[] = {
      {"header cut short", Bytes(good.begin(), good.begin() + 5)},
      {"payload cut short", Bytes(good.begin(), good.end() - 10)},
      {"unpacked length beyond any expansion", withHeader(4, 100000000, {1, 2, 3, 4})},
      {"unpacked length over the sane maximum", withHeader(4, 0x80000000u, {1, 2, 3, 4})},
      {"bytes without an unpacked length", withHeader(0, 20, {})},
      {"corrupted payload", corrupt},
      {"claims more bytes than it holds", withHeader(good.size() - 8, 5000, Bytes(good.begin() + 8, good.end()))},
      {"checksum changed", badChecksum},
      {"labelled shorter than it unpacks", withHeader(good.size() - 8, 1000, Bytes(good.begin() + 8, good.end()))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CDataReader r;
    EXPECT_EQ(r.getLZ(row.chunk.data(), (int)row.chunk.size()), -1);
    EXPECT_EQ(r.getSize(), 0);
    EXPECT_EQ(r.getData(), nullptr);

    FILE* f = tmpfile();
    fwrite(row.chunk.data(), 1, row.chunk.size(), f);
    rewind(f);
    EXPECT_EQ(r.getLZ(f), 0);
    EXPECT_EQ(r.getData(), nullptr);
    fclose(f);
  }
  CDataReader raw;
  raw.setRaw();
  Bytes mismatched = withHeader(3, 4, {1, 2, 3});
  EXPECT_EQ(raw.getLZ(mismatched.data(), (int)mismatched.size()), -1);
}

}  // namespace
