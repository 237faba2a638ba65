// Hostile MD2 and MD3 files: headers claiming huge counts over a few bytes, and
// a seam split that would multiply the key frames. Each is read in a child
// process under a memory limit and must be refused within the budget.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/md2.h"
#include "formats/md3.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"

namespace {

using MdHostileBytes = std::vector<unsigned char>;

constexpr long long kMdHostileMiB = 1 << 20;
constexpr long long kMdHostileBudget = 64 * kMdHostileMiB;

MdHostileBytes MdHostileFixture(const char* name) {
  MdHostileBytes b = ReadFixture(std::string("formats/md/") + name);
  if (b.empty()) fprintf(stderr, "missing fixture %s\n", name);
  return b;
}

bool MdHostileMd2Refused(const MdHostileBytes& b) {
  if (b.empty()) return false;
  CObject3D* o = MD2_LoadMemory(b.data(), b.size(), 1.0f, nullptr);
  if (o) DeleteObject(o);
  return !o;
}

bool MdHostileMd3Refused(const MdHostileBytes& b) {
  if (b.empty()) return false;
  CObject3D* o = MD3_LoadMemory(b.data(), b.size(), 1.0f);
  if (o) DeleteObject(o);
  return !o;
}

void MdHostilePut(MdHostileBytes& b, size_t at, const void* p, size_t n) {
  if (b.size() < at + n) b.resize(at + n);
  memcpy(&b[at], p, n);
}

// One vertex, 20,000 coordinates and triangles that each give vertex 0 new
// coordinates, and 1,024 frames: 60,000 vertices after the split in every
// frame (1.4 GB of keys) from a file of 350 KB.
MdHostileBytes MdHostileSeamBomb() {
  const int ntc = 20000, ntri = 20000, nframes = 1024;
  const int ofsTc = 68, ofsTri = ofsTc + 4 * ntc, ofsFrames = ofsTri + 12 * ntri;
  const int32_t head[17] = {0x32504449, 8,   64,       64, 44, 0,      1, ntc, ntri, 0, nframes, 68, ofsTc,
                            ofsTri,     ofsFrames,     0,  0};
  MdHostileBytes b;
  MdHostilePut(b, 0, head, sizeof head);
  for (int f = 0; f < ntri; ++f) {
    const uint16_t t[6] = {0, 0, 0, (uint16_t)f, (uint16_t)((f + 1) % ntc), (uint16_t)((f + 2) % ntc)};
    MdHostilePut(b, (size_t)ofsTri + 12 * (size_t)f, t, sizeof t);
  }
  b.resize((size_t)ofsFrames + 44 * (size_t)nframes);
  return b;
}

struct MdHostileRow {
  const char* name;
  bool (*read)();
};

const MdHostileRow kMdHostileRows[] = {
    {"Md2HugeCounts", [] { return MdHostileMd2Refused(MdHostileFixture("hostile_counts.md2")); }},
    {"Md3HugeCounts", [] { return MdHostileMd3Refused(MdHostileFixture("hostile_counts.md3")); }},
    {"Md2SeamSplitBomb", [] { return MdHostileMd2Refused(MdHostileSeamBomb()); }},
};

void PrintTo(const MdHostileRow& row, std::ostream* out) { *out << row.name; }

class MdHostileFiles : public ::testing::TestWithParam<MdHostileRow> {};

TEST_P(MdHostileFiles, RefusedWithinBudget) {
  const MdHostileRow& row = GetParam();
  const ChildOutcome out = RunLimited([&row] { return row.read(); });
  EXPECT_TRUE(out.Good()) << row.name << ": " << out.Describe();
  EXPECT_LE(out.PeakAboveBase(), kMdHostileBudget) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Table, MdHostileFiles, ::testing::ValuesIn(kMdHostileRows),
                         [](const ::testing::TestParamInfo<MdHostileRow>& info) { return std::string(info.param.name); });

}  // namespace
