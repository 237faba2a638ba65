// Binary FBX records: the writer's bytes (null records, texts, footer padding,
// lengths and end offsets), its ids, and the reader's record headers in both
// widths, its refusal of records that do not fit, and its property decoding.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fbx_records.h"
#include "formats/fbx_document.h"
#include "formats/fbx_node.h"
#include "foundation/inflate.h"

namespace fbx_node_tests {

using fbxrec::Bytes;

// Everything recursFBXwrite writes for the chain starting at node.
Bytes Written(fbxnode* node, int start = 27) {
  recursFBXlen(0, node, start);
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  EXPECT_TRUE(recursFBXwrite(0, f, node));
  fclose(f);
  Bytes b(buf, buf + size);
  free(buf);
  return b;
}

unsigned U32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (unsigned)b[at + 3] << 24; }

TEST(FbxNodeWriter, NullRecordsOnlyAfterChildrenOrReferences) {
  struct Row {
    const char* name;
    bool child;
    size_t length;  // bytes written
  } rows[] = {
      {"Other", false, 13 + 5},
      {"References", false, 13 + 10 + 13},
      {"Objects", true, 13 + 7 + (13 + 1) + 13},
  };
  for (const Row& r : rows) {
    fbxnode* n = new fbxnode(r.name);
    if (r.child) n->AddChild(new fbxnode("P"));
    const Bytes b = Written(n);
    ASSERT_EQ(b.size(), r.length) << r.name;
    EXPECT_EQ(U32(b, 0), 27 + r.length) << r.name;
    if (r.length > 13u + strlen(r.name)) {
      for (size_t k = b.size() - 13; k < b.size(); ++k) EXPECT_EQ(b[k], 0) << r.name;
    }
    recursFBXfree(n);
  }
}

TEST(FbxNodeWriter, LengthsChainAndPropertyBytes) {
  fbxnode* a = new fbxnode("A");
  addstring(a, "x\xFFy");
  a->NumProperties = 1;
  fbxnode* b = new fbxnode("B");
  a->Next = b;
  addmap2F(b, 0.5f, 0.25f);
  EXPECT_EQ(b->NumProperties, 2);
  EXPECT_EQ(recursFBXlen(0, a, 27), 13 + 1 + 8);
  EXPECT_EQ(a->EndOffset, 27 + 22);
  EXPECT_EQ(b->EndOffset, 27 + 22 + 13 + 1 + 18);
  const Bytes w = Written(a);
  // 'S', length 3 (the 0xFF byte counted), then x 0x00 y.
  const Bytes text = {'S', 3, 0, 0, 0, 'x', 0, 'y'};
  EXPECT_EQ(Bytes(w.begin() + 14, w.begin() + 22), text);
  EXPECT_EQ(U32(w, 8), 8u);  // PropertyListLen
  // B: D 0.5, D 0.25.
  double d[2];
  ASSERT_EQ(w[22 + 14], 'D');
  memcpy(&d[0], &w[22 + 15], 8);
  ASSERT_EQ(w[22 + 23], 'D');
  memcpy(&d[1], &w[22 + 24], 8);
  EXPECT_EQ(d[0], 0.5);
  EXPECT_EQ(d[1], 0.25);
  recursFBXfree(a);
}

TEST(FbxNodeWriter, AppendersWriteTheirRecords) {
  fbxnode* n = new fbxnode("Properties70");
  addcolorA(n, "Diffuse", 1, 0.5, 0.25, 0.75);
  addstring4I(n, "a", "b", "c", "d", 7);
  ASSERT_EQ(n->NumChildren, 3);
  EXPECT_EQ(n->Children[0]->NumProperties, 7);
  EXPECT_EQ(n->Children[1]->NumProperties, 5);
  EXPECT_EQ(n->Children[2]->NumProperties, 5);
  // Read the first child's texts back through the reader's decoder.
  FBXBinary doc;
  const char* joined = n->Children[0]->Data.getData();
  const Bytes bytes(joined, joined + n->Children[0]->Data.getLength());
  doc.Image = bytes.data();
  doc.ImageSize = bytes.size();
  doc.Pos = 0;
  const char* want[4] = {"DiffuseColor", "Color", "", "A"};
  for (const char* w : want) {
    FBXProperty p;
    ASSERT_TRUE(fbxNextProperty(doc, bytes.size(), &p));
    char t[64];
    fbxTextOf(p, t, sizeof t);
    EXPECT_STREQ(t, w);
  }
  FBXProperty p;
  ASSERT_TRUE(fbxNextProperty(doc, bytes.size(), &p));
  EXPECT_EQ(p.code, 'D');
  EXPECT_EQ(p.d, 1.0);
  recursFBXfree(n);
}

TEST(FbxNodeWriter, FooterPadsToTheNextSixteenAndSixteenWhenAligned) {
  for (long position : {100L, 99L, 3L}) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    ASSERT_TRUE(fbxWriteFooter(f, position));
    fclose(f);
    const long after = position + 13 + 16;
    const long pad = (after % 16) ? 16 - after % 16 : 16;
    ASSERT_EQ((long)size, 13 + 16 + pad + 4 + 4 + 120 + 16) << position;
    EXPECT_EQ(memcmp(buf + 13, GENERIC_FOOTID, 16), 0);
    for (long k = 0; k < pad; ++k) EXPECT_EQ(buf[29 + k], 0);
    EXPECT_EQ(U32(Bytes(buf, buf + size), 29 + pad + 4), 7400u);
    EXPECT_EQ(memcmp(buf + size - 16, FOOT_MAGIC, 16), 0);
    free(buf);
  }
}

TEST(FbxNodeWriter, IdsStrictlyIncreaseBySmallSteps) {
  long long last = fbxid();
  for (int i = 0; i < 5000; ++i) {
    const long long id = fbxid();
    EXPECT_GE(id - last, 1);
    EXPECT_LE(id - last, 1110);
    last = id;
  }
}

// A document reading the given image.
struct Reader {
  Bytes bytes;
  FBXBinary doc;
  explicit Reader(const Bytes& b, bool wide = false) : bytes(b) {
    doc.Image = bytes.data();
    doc.ImageSize = bytes.size();
    doc.Is64 = wide ? 1 : 0;
    doc.Pos = 27;
  }
};

TEST(FbxNodeReader, HeadersInBothWidthsAndTheNullRecord) {
  for (bool wide : {false, true}) {
    Reader r(fbxrec::File({fbxrec::Node("Top", fbxrec::Props().I(5), {fbxrec::Node("Kid")})}, wide), wide);
    FBXnode n;
    ASSERT_TRUE(r.doc.ReadNode(&n));
    EXPECT_STREQ(n.Name, "Top");
    EXPECT_EQ(n.NumProperties, 1u);
    EXPECT_EQ(n.PropertyListLen, 5u);
    const unsigned h = wide ? 25 : 13;
    EXPECT_EQ(n.EndOffset, 27 + (h + 3 + 5) + (h + 3) + h);
    EXPECT_EQ(r.doc.Pos, 27 + h + 3);
    r.doc.Pos = n.EndOffset;
    ASSERT_TRUE(r.doc.ReadNode(&n));
    EXPECT_EQ(n.EndOffset, 0u);
    EXPECT_STREQ(n.Name, "");
    EXPECT_FALSE(r.doc.Damaged);
  }
}

TEST(FbxNodeReader, RecordsThatDoNotFitAreDamage) {
  enum { BACK, PAST_FILE, PAST_PARENT, LIST_LONGER, HIGH_BITS };
  for (int kind = BACK; kind <= HIGH_BITS; ++kind) {
    const bool wide = kind == HIGH_BITS;
    Reader r(fbxrec::File({fbxrec::Node("Top", fbxrec::Props().I(5))}, wide), wide);
    Bytes& b = r.bytes;
    size_t parent = (size_t)-1;
    switch (kind) {
      case BACK:
        b[27] = 20, b[28] = b[29] = b[30] = 0;
        break;
      case PAST_FILE:
        b[30] = 0x7F;
        break;
      case PAST_PARENT:
        parent = 45;
        break;
      case LIST_LONGER:
        b[35] = 50;
        break;
      case HIGH_BITS:
        b[27 + 7] = 1;
        break;
    }
    FBXnode n;
    EXPECT_FALSE(r.doc.ReadNode(&n, parent)) << kind;
    EXPECT_TRUE(r.doc.Damaged) << kind;
  }
}

TEST(FbxNodeReader, PropertyDecoding) {
  const std::string t300(300, 'a'), t256(256, 'b');
  fbxrec::Props p;
  p.S(t300).S(t256).S(std::string("Cube\0\x01Model", 11)).L(42).D(1.5).F(2.5f).I(-3).Scalar('Y', 0xFFFF, 2).C(1);
  p.RawArray('d', 1000000, 1, Bytes(10, 0xAB));  // packed: skipped by its 10 bytes
  p.R(Bytes{1, 2, 3});
  p.I(9);
  Reader r(fbxrec::File({fbxrec::Node("N", p)}, false));
  FBXnode n;
  ASSERT_TRUE(r.doc.ReadNode(&n));
  CList<float> reals;
  CList<int> ints;
  char texts[8][257];
  long long ids[16];
  int nTexts = 0, nIds = 0;
  r.doc.ReadProperty(&n, &reals, &ints, texts, &nTexts, ids, &nIds);
  ASSERT_EQ(nTexts, 2);
  EXPECT_EQ(std::string(texts[0]), t256);
  EXPECT_STREQ(texts[1], "Cube");
  ASSERT_EQ(nIds, 1);
  EXPECT_EQ(ids[0], 42);
  ASSERT_EQ(reals.Count(), 2);
  EXPECT_FLOAT_EQ(*reals[0], 1.5f);
  EXPECT_FLOAT_EQ(*reals[1], 2.5f);
  ASSERT_EQ(ints.Count(), 3);  // the I after the array and the R is still read
  EXPECT_EQ(*ints[0], -3);
  EXPECT_EQ(*ints[1], -1);
  EXPECT_EQ(*ints[2], 9);
  EXPECT_EQ(r.doc.Pos, n.PropertyEnd);
  reals.Free();
  ints.Free();
}

TEST(FbxNodeReader, UnknownCodeEndsTheList) {
  fbxrec::Props p;
  p.I(1).Scalar('Q', 0, 0).I(2);
  Reader r(fbxrec::File({fbxrec::Node("N", p)}, false));
  FBXnode n;
  ASSERT_TRUE(r.doc.ReadNode(&n));
  CList<int> ints;
  r.doc.ReadProperty(&n, nullptr, &ints, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(ints.Count(), 1);
  EXPECT_EQ(r.doc.Pos, n.PropertyEnd);
  ints.Free();
}

TEST(FbxNodeReader, ArraysMustFitOrUnpack) {
  unsigned char* packed = nullptr;
  const int values[4] = {0, 1, 2, -4};
  const int packedLength = CompressData(values, sizeof values, &packed);
  ASSERT_GT(packedLength, 0);
  struct Row {
    const char* what;
    unsigned length, encoding;
    Bytes data;
    int count;
  } rows[] = {
      {"plain", 4, 0, Bytes((const unsigned char*)values, (const unsigned char*)values + 16), 4},
      {"packed", 4, 1, Bytes(packed, packed + packedLength), 4},
      {"packed, wrong length", 5, 1, Bytes(packed, packed + packedLength), 0},
      {"plain, claims 2^31", 0x80000000u, 0, Bytes(16, 0), 0},
      {"packed, damaged", 4, 1, Bytes(packedLength, 0x55), 0},
  };
  delete[] packed;
  for (const Row& row : rows) {
    fbxrec::Props p;
    p.RawArray('i', row.length, row.encoding, row.data);
    Reader r(fbxrec::File({fbxrec::Node("N", p)}, false));
    FBXnode n;
    ASSERT_TRUE(r.doc.ReadNode(&n));
    r.doc.Pos = n.PropertyStart + 1;
    int count = -1;
    unsigned char* out = r.doc.ReadData(4, &count, n.PropertyEnd);
    EXPECT_EQ(count, row.count) << row.what;
    if (row.count) {
      ASSERT_NE(out, nullptr) << row.what;
      EXPECT_EQ(memcmp(out, values, 16), 0) << row.what;
    } else {
      EXPECT_EQ(out, nullptr) << row.what;
    }
    delete[] out;
  }
}

}  // namespace fbx_node_tests
