// Hostile point-cloud and scene files: small files claiming huge counts are
// refused in a child process under a memory and a time limit, within their
// budget (the scene rows plus the temporary scene itself).
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/qelmodel.h"
#include "formats/xyzuv.h"
#include "limited_child.h"

namespace {

using xyzscene_Bytes = std::vector<unsigned char>;

constexpr long long xyzscene_kMiB = 1 << 20;
constexpr long long xyzscene_kSmall = 64 * xyzscene_kMiB;
// The temporary scene of a scene import: 26.6 MB of records, and under
// AddressSanitizer the shadow of them.
constexpr long long xyzscene_kScene = 27 * xyzscene_kMiB + 27 * xyzscene_kMiB / 8;

xyzscene_Bytes xyzscene_Words(const std::vector<int>& words) {
  xyzscene_Bytes b(words.size() * 4);
  memcpy(b.data(), words.data(), b.size());
  return b;
}

struct XyzsceneRow {
  const char* name;
  xyzscene_Bytes bytes;
  bool scene;
  long long budget;
};

bool xyzscene_Read(const XyzsceneRow& row) {
  BASIC3D model;
  const bool read = row.scene ? QEL_LoadMemory(row.bytes.data(), row.bytes.size(), &model)
                              : XYZUV_LoadMemory(row.bytes.data(), row.bytes.size(), "cloud.xyzuv", &model);
  QEL_FreeTemporary();
  if (read || model.meshes.Count() != 0) {
    fprintf(stderr, "  row failed: expected a refusal\n");
    return false;
  }
  return true;
}

std::vector<XyzsceneRow> xyzscene_Rows() {
  const xyzscene_Bytes named = ReadFixture("formats/xyzscene/named.qel");
  return {
      {"XyzuvPointCount", xyzscene_Words({0x7FFFFFFF, 0, 0, 0}), false, xyzscene_kSmall},
      {"XyzuvTexturesAndPoints", xyzscene_Words({-1, 0x7FFFFFFF, 0x7FFFFFFF, 0}), false, xyzscene_kSmall},
      {"XyzuvTextures", xyzscene_Words({-1, 0x7FFFFFFF, 0}), false, xyzscene_kSmall},
      {"QelCutHeader", xyzscene_Bytes(named.begin(), named.begin() + 96), true, xyzscene_kSmall + xyzscene_kScene},
      {"QelWorldCount", ReadFixture("formats/xyzscene/world_count.qel"), true, xyzscene_kSmall + xyzscene_kScene},
  };
}

TEST(XyzsceneHostile, RefusedWithinLimits) {
  for (const XyzsceneRow& row : xyzscene_Rows()) {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(row.bytes.empty());
    const ChildOutcome out = RunLimited([&row] { return xyzscene_Read(row); });
    printf("%s: %s\n", row.name, out.Describe().c_str());
    EXPECT_TRUE(out.Good()) << row.name;
    EXPECT_LE(out.PeakAboveBase(), row.budget) << row.name << ": over its budget of " << row.budget / xyzscene_kMiB
                                               << " MiB";
  }
}

}  // namespace
