// Hostile binary FBX files: small files claiming huge arrays, counts and lengths,
// and records whose ends point back or away, are refused or read as far as
// they are sound, each in a child process within a memory budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx_records.h"
#include "formats/fbx.h"
#include "formats/fbx_document.h"
#include "limited_child.h"

namespace fbx_hostile_tests {

using fbxrec::Bytes;
using fbxrec::Node;
using fbxrec::Props;

constexpr long long kFbxHostileBudget = 64ll << 20;

// A file without the footer bytes the reader never looks at.
Bytes File(const std::vector<Node>& top, bool wide) {
  Bytes b = fbxrec::File(top, wide);
  b.resize(b.size() - 160);
  return b;
}

void PutU32(Bytes& b, size_t at, unsigned v) {
  for (int k = 0; k < 4; ++k) b[at + k] = (unsigned char)(v >> (8 * k));
}

Bytes Geometry(const Props& vertices, const Props& polygons) {
  return File({Node("Objects", Props(),
                            {Node("Geometry", Props(),
                                  {Node("Vertices", vertices), Node("PolygonVertexIndex", polygons)})})},
                      false);
}

struct HostileRow {
  const char* name;
  Bytes bytes;
  bool refused;  // status 8; otherwise read as far as sound
};

std::vector<HostileRow> Rows() {
  std::vector<HostileRow> rows;
  {
    // One array claiming 2^31 doubles in a file of about 60 bytes.
    Bytes b = File({Node("Vertices", Props().RawArray('d', 0x80000000u, 0, Bytes(4, 0)))}, false);
    rows.push_back({"array_claims_2g", b, false});
  }
  {
    Bytes b = Geometry(Props().RawArray('d', 0x40000000u, 1, Bytes(4, 0x78)),
                       Props().RawArray('i', 0x7FFFFFFFu, 1, Bytes(4, 0x9C)));
    rows.push_back({"packed_claims_huge", b, false});
  }
  {
    Bytes b = Geometry(Props().Doubles({0}), Props().Ints({-1}));
    PutU32(b, 27, 20);  // the top record's end points back
    rows.push_back({"end_points_back", b, true});
  }
  {
    Bytes b = Geometry(Props().Doubles({0}), Props().Ints({-1}));
    PutU32(b, 27 + 4, 0xFFFFFFFFu);   // NumProperties
    PutU32(b, 27 + 8, 0x7FFFFFF0u);   // PropertyListLen
    rows.push_back({"huge_property_list", b, true});
  }
  {
    // A 64-bit file whose fields carry high bits.
    Bytes b = File({Node("FBXHeaderExtension", Props(), {Node("V", Props().I(1))})}, true);
    b[27 + 8 + 6] = 0xFF;
    rows.push_back({"high_bits", b, true});
  }
  {
    Bytes b = File({Node("Objects", Props().S("x").RawArray('q', 0x7FFFFFFFu, 3, Bytes(8, 1)))}, false);
    PutU32(b, 27 + 13 + 7 + 1, 0x7FFFFFF0u);  // the text's length
    rows.push_back({"text_claims_huge", b, false});
  }
  return rows;
}

TEST(FbxHostile, RefusedOrSoundInProcess) {
  for (const HostileRow& r : Rows()) {
    ASSERT_LT(r.bytes.size(), 200u) << r.name;
    FBXBinary doc;
    const int status = FBX_LoadBinaryMemory(r.bytes.data(), r.bytes.size(), &doc);
    EXPECT_EQ(status == FBX_STATUS_INVALID, r.refused) << r.name;
    for (int g = 0; g < doc.nGeometries; ++g)
      if (doc.Geometries[g]) {
        EXPECT_TRUE(AllFaceCornersValid(*doc.Geometries[g])) << r.name;
      }
  }
}

TEST(FbxHostile, EachWithinBudget) {
  for (const HostileRow& r : Rows()) {
    const Bytes bytes = r.bytes;
    const ChildOutcome out = RunLimited([&bytes] {
      FBXBinary* doc = new FBXBinary();
      FBX_LoadBinaryMemory(bytes.data(), bytes.size(), doc);
      delete doc;
      return true;
    });
    EXPECT_TRUE(out.Good()) << r.name << ": " << out.Describe();
    EXPECT_LE(out.PeakAboveBase(), kFbxHostileBudget) << r.name;
  }
}

}  // namespace fbx_hostile_tests
