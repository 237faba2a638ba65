// Raw height-field files: sides from 0 to 1,024, the pixels the header claims
// (a shorter file is refused), bytes past them ignored; files written by python.
#include "formats/rawheight.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "limited_child.h"
#include "temp_dir.h"

namespace {

std::vector<unsigned char> RawFile(int width, int height, size_t pixels) {
  std::vector<unsigned char> b;
  for (int v : {width, height})
    for (int k = 0; k < 4; k++) b.push_back((unsigned char)((unsigned)v >> (8 * k)));
  for (size_t i = 0; i < pixels; i++) b.push_back((unsigned char)(i * 7 + 3));
  return b;
}

struct RawRow {
  const char* what;
  std::vector<unsigned char> bytes;
  RawHeightFieldStatus status;
  int width, height;
};

TEST(RawHeightField, SidesAndLengthsFromTheHeader) {
  const RawRow rows[] = {
      {"2 x 3", RawFile(2, 3, 6), RAW_HEIGHTFIELD_OK, 2, 3},
      {"bytes past the pixels", RawFile(2, 2, 9), RAW_HEIGHTFIELD_OK, 2, 2},
      {"widest", RawFile(1024, 1, 1024), RAW_HEIGHTFIELD_OK, 1024, 1},
      {"tallest", RawFile(1, 1024, 1024), RAW_HEIGHTFIELD_OK, 1, 1024},
      {"no pixels", RawFile(0, 5, 0), RAW_HEIGHTFIELD_OK, 0, 5},
      {"width 1025", RawFile(1025, 1, 1025), RAW_HEIGHTFIELD_BAD_SIZE, 0, 0},
      {"height 1025", RawFile(1, 1025, 1025), RAW_HEIGHTFIELD_BAD_SIZE, 0, 0},
      {"negative width", RawFile(-1, 4, 4), RAW_HEIGHTFIELD_BAD_SIZE, 0, 0},
      {"huge height", RawFile(4, 0x7fffffff, 4), RAW_HEIGHTFIELD_BAD_SIZE, 0, 0},
      {"one pixel short", RawFile(3, 3, 8), RAW_HEIGHTFIELD_SHORT, 0, 0},
      {"header cut", {1, 0, 0, 0, 1, 0, 0}, RAW_HEIGHTFIELD_SHORT, 0, 0},
      {"empty", {}, RAW_HEIGHTFIELD_SHORT, 0, 0},
  };
  for (const RawRow& r : rows) {
    SCOPED_TRACE(r.what);
    RawHeightField f{reinterpret_cast<unsigned char*>(1), 7, 7};
    EXPECT_EQ(RawHeightFieldRead(r.bytes.data(), r.bytes.size(), &f), r.status);
    EXPECT_EQ(f.width, r.width);
    EXPECT_EQ(f.height, r.height);
    const size_t n = (size_t)r.width * r.height;
    ASSERT_EQ(f.pixels != nullptr, n > 0);
    for (size_t i = 0; i < n; i++) ASSERT_EQ(f.pixels[i], r.bytes[8 + i]) << i;
    free(f.pixels);
  }
}

TEST(RawHeightField, FilesWrittenByPython) {
  TempDir dir;
  const std::string good = dir.File("good.raw"), cut = dir.File("cut.raw"), wide = dir.File("wide.raw");
  const std::string script = "/usr/bin/python3 -c \"import struct,sys\n"
                             "open(sys.argv[1],'wb').write(struct.pack('<ii',3,2)+bytes([9,8,7,6,5,4])+b'tail')\n"
                             "open(sys.argv[2],'wb').write(struct.pack('<ii',3,2)+bytes([9,8,7,6,5]))\n"
                             "open(sys.argv[3],'wb').write(struct.pack('<ii',1025,1)+bytes(1025))\" " +
                             good + " " + cut + " " + wide;
  ASSERT_EQ(system(script.c_str()), 0) << "python3 is needed: apt-get install python3";

  RawHeightField f;
  ASSERT_EQ(RawHeightFieldLoad(good.c_str(), &f), RAW_HEIGHTFIELD_OK);
  EXPECT_EQ(f.width, 3);
  EXPECT_EQ(f.height, 2);
  EXPECT_EQ(std::vector<unsigned char>(f.pixels, f.pixels + 6), (std::vector<unsigned char>{9, 8, 7, 6, 5, 4}));
  free(f.pixels);

  EXPECT_EQ(RawHeightFieldLoad(cut.c_str(), &f), RAW_HEIGHTFIELD_SHORT);
  EXPECT_EQ(f.pixels, nullptr);
  EXPECT_EQ(RawHeightFieldLoad(wide.c_str(), &f), RAW_HEIGHTFIELD_BAD_SIZE);
  EXPECT_EQ(RawHeightFieldLoad(dir.File("none.raw").c_str(), &f), RAW_HEIGHTFIELD_UNREADABLE);
  EXPECT_EQ(RawHeightFieldLoad(dir.path.c_str(), &f), RAW_HEIGHTFIELD_UNREADABLE);
}

// A 12-byte file claiming the largest field is refused in a child process
// within the readers' 64 MiB budget.
TEST(RawHeightField, HostileFileRefusedWithinLimits) {
  TempDir dir;
  const std::string path = dir.File("huge.raw");
  const int header[3] = {RAW_HEIGHTFIELD_SIDE_MAX, RAW_HEIGHTFIELD_SIDE_MAX, 0};
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(header, sizeof header, 1, f);
  fclose(f);
  const ChildOutcome out = RunLimited([&path] {
    RawHeightField field;
    return RawHeightFieldLoad(path.c_str(), &field) == RAW_HEIGHTFIELD_SHORT && !field.pixels;
  });
  EXPECT_TRUE(out.Good()) << out.Describe();
  EXPECT_LE(out.PeakAboveBase(), 64ll << 20);
}

}  // namespace
