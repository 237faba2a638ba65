// The hostile-file table of the text library: font descriptions of about a hundred
// bytes whose sizes and counts would make the font generator run for ever or
// allocate gigabytes. Each row reads its description beside a font and makes the
// strip in a child process under a memory and a time limit: it must be refused
// with nothing set, or give its strip, within its memory budget.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "editor/toolkit/fontgen.h"
#include "fixture.h"
#include "limited_child.h"
#include "temp_dir.h"

namespace {

constexpr long long kMiB = 1 << 20;
// What a refused description, or a strip of a few glyphs, may cost above the
// process's own size.
constexpr long long kSmall = 64 * kMiB;

const std::string SANS = std::string(VELMORA_RESOURCES) + "/Fonts/tahoma.ttf";

struct Row {
  const char* name;
  const char* fixture;  // under text/hostile/
  bool reads;           // readScript succeeds and the strip is made
  long long budget;     // resident peak allowed above the process's own size
};

bool Fail(const char* what) {
  fprintf(stderr, "  row failed: %s\n", what);
  return false;
}

// The description as font.txt beside the font as font.ttf, read and turned into a
// strip as the generator's users do, of a few glyphs: the whole character set at
// the bounds takes 2 s, but forty under the sanitizer.
bool ReadAndGenerate(const Row& row) {
  const std::vector<unsigned char> description = ReadFixture(std::string("text/hostile/") + row.fixture);
  if (description.empty()) return Fail("missing fixture");
  TempDir dir;
  WriteBytes(dir.File("font.txt"), description);
  WriteBytes(dir.File("font.ttf"), ReadBytes(SANS));
  CFont2DGenerator gen;
  gen.init();
  const bool read = gen.readScript(dir.File("font.txt").c_str());
  unsigned char* strip = gen.generate("Ag W");
  const bool made = strip != nullptr && gen.imageWidth > 0 && gen.imageHeight > 0;
  const CFont2DGenerator fresh;
  const bool untouched = gen.size == fresh.size && gen.bold == fresh.bold && gen.outlineWidth == fresh.outlineWidth &&
                         gen.shadowOn == fresh.shadowOn && gen.outlineUp[0] == fresh.outlineUp[0];
  free(strip);
  gen.Free();
  if (!row.reads) {
    if (read || made) return Fail("the description was read");
    return untouched ? true : Fail("a refused description set fields");
  }
  return read && made ? true : Fail("no strip");
}

const Row kRows[] = {
    {"OutlineSize2000000000", "outline_size_2000000000.txt", false, kSmall},
    {"Size2000", "size_2000.txt", false, kSmall},
    {"Bold3000", "bold_3000.txt", false, kSmall},
    {"ShadowOffsets16000By1000000", "shadow_16000_1000000.txt", false, kSmall},
    {"EveryValueAtItsBound", "at_bounds.txt", true, kSmall},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostileFiles : public ::testing::TestWithParam<Row> {};

TEST_P(HostileFiles, RefusedOrMadeWithinLimits) {
  const Row& row = GetParam();
  const ChildOutcome out = RunLimited([&row] { return ReadAndGenerate(row); });
  printf("%s (readScript, generate): %s\n", row.name, out.Describe().c_str());
  EXPECT_TRUE(out.Good()) << row.name;
  EXPECT_LE(out.PeakAboveBase(), row.budget) << row.name << ": over its budget of " << row.budget / kMiB << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFiles, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
