// Image files by name and extension: the search order of READ_IMAGE, the reader
// chosen by READ_IMAGESTRICT, name limits, resampling to texture sizes, the file
// helpers and the procedural-texture script hook.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "image/bitmaps.h"
#include "image/dds.h"
#include "image/gif.h"
#include "image/jpeg.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "image/tga.h"
#include "image/tiff.h"
#include "render/imagefiles.h"
#include "temp_dir.h"

namespace {

// A w x h picture of one colour, four bytes a texel.
IMAGE_DATAS Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  IMAGE_DATAS image = {};
  image.data = (unsigned char*)malloc((size_t)w * h * 4);
  image.width = w;
  image.height = h;
  for (int i = 0; i < w * h; ++i) {
    image.data[4 * i] = r;
    image.data[4 * i + 1] = g;
    image.data[4 * i + 2] = b;
    image.data[4 * i + 3] = 255;
  }
  return image;
}

// An uncompressed 24-bit Windows bitmap of one colour, laid out by hand from the
// format's definition (bottom-up rows of blue, green, red, padded to 4 bytes).
void WriteBmp(const std::string& name, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  const int row = (3 * w + 3) & ~3;
  const int size = 54 + row * h;
  std::vector<unsigned char> f(size, 0);
  auto put32 = [&](int at, int v) {
    for (int k = 0; k < 4; ++k) f[at + k] = (unsigned char)(v >> (8 * k));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  f[26] = 1;   // planes
  f[28] = 24;  // bits a pixel
  put32(34, row * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &f[54 + y * row + 3 * x];
      p[0] = b, p[1] = g, p[2] = r;
    }
  WriteBytes(name, f);
}

void WritePng(const std::string& name, unsigned char r, unsigned char g, unsigned char b) {
  IMAGE_DATAS image = Solid(4, 4, r, g, b);
  SAVE_PNG(name.c_str(), &image, 0);
  free(image.data);
}

// The first texel's colour, or -1 when the record has none.
int FirstColour(const IMAGE_DATAS& image) {
  if (!image.data || image.grayscale) return -1;
  return image.data[0] << 16 | image.data[1] << 8 | image.data[2];
}

const int kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A record holding a buffer of its own, to see that a refusal leaves it alone.
struct Sentinel {
  IMAGE_DATAS image = {};
  unsigned char* data;
  Sentinel() {
    data = (unsigned char*)malloc(16);
    image.data = data;
    image.width = 7;
    image.height = 9;
    image.alpha = 3;
  }
  ~Sentinel() { free(data); }
  void ExpectUntouched() const {
    EXPECT_EQ(image.data, data);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 9);
    EXPECT_EQ(image.alpha, 3);
  }
};

// ---------------------------------------------------------------------------
// READ_IMAGE: the search by replaced extension.

TEST(ReadImage, WallBmpReadsWallPngFirst) {
  TempDir dir;
  WriteBmp(dir.File("wall.bmp"), 2, 2, 0, 255, 0);
  WritePng(dir.File("wall.png"), 255, 0, 0);
  IMAGE_DATAS image = {};
  ASSERT_EQ(READ_IMAGE(dir.File("wall.bmp").c_str(), &image, 0), 1);
  EXPECT_EQ(FirstColour(image), kRed);
  EXPECT_EQ(image.width, 4);
  free(image.data);
}

TEST(ReadImage, FollowsTheOrderOfFormatsAndTellsNoneFound) {
  TempDir dir;
  IMAGE_DATAS tga = Solid(2, 2, 0, 0, 255);
  SAVE_TGA(const_cast<char*>(dir.File("wall.tga").c_str()), &tga);
  free(tga.data);
  IMAGE_DATAS jpeg = Solid(8, 8, 255, 255, 0);
  SAVE_JPEG(dir.File("wall.jpeg").c_str(), &jpeg);
  free(jpeg.data);
  WriteBmp(dir.File("wall.bmp"), 2, 2, 0, 255, 0);

  // .tga before .jpeg before .bmp, whatever extension the name carries.
  const std::string name = dir.File("wall.gif");
  IMAGE_DATAS image = {};
  ASSERT_EQ(READ_IMG(name.c_str(), &image, 0), 1);
  EXPECT_EQ(FirstColour(image), kBlue);
  free(image.data);

  unlink(dir.File("wall.tga").c_str());
  image = {};
  ASSERT_EQ(READ_IMAGE(name.c_str(), &image, 0), 1);
  EXPECT_EQ(image.width, 8);
  EXPECT_NEAR(image.data[0], 255, 2);
  EXPECT_NEAR(image.data[1], 255, 2);
  EXPECT_NEAR(image.data[2], 0, 2);
  free(image.data);

  unlink(dir.File("wall.jpeg").c_str());
  image = {};
  ASSERT_EQ(READ_IMAGE(name.c_str(), &image, 0), 1);
  EXPECT_EQ(FirstColour(image), kGreen);
  free(image.data);

  unlink(dir.File("wall.bmp").c_str());
  Sentinel s;
  EXPECT_EQ(READ_IMAGE(name.c_str(), &s.image, 0), 0);
  s.ExpectUntouched();
}

// All thirteen candidates present: each is read while those before it are
// missing (the fixtures come from independent tools; each makes its own picture).
TEST(ReadImage, TriesTheThirteenCandidatesInOrder) {
  const char* order[][2] = {
      {".png", "png/pil_palette.png"}, {".jp2", "jpeg2000/rgba.jp2"},   {".tif", "tiff/rgb.tif"},
      {".tiff", "tiff/lzw.tif"},       {".tga", "tga/rgb.tga"},        {".jpg", "jpeg/rgb_plain.jpg"},
      {".jpeg", "jpeg/rgb444.jpg"},    {".pcx", "bitmaps/p8.pcx"},     {".bmp", "bitmaps/rgb24.bmp"},
      {".lbm", "bitmaps/pbm.lbm"},     {".dds", "dds/argb32_3x2.dds"}, {".gif", "gif/local_table.gif"},
      {".j2k", "jpeg2000/rgb.j2k"},
  };
  TempDir dir;
  for (const auto& c : order) WriteBytes(dir.File(std::string("w") + c[0]), ReadFixture(std::string("image/") + c[1]));
  // What each file alone gives, through the search itself.
  std::vector<std::vector<unsigned char>> alone;
  for (const auto& c : order) {
    IMAGE_DATAS image = {};
    EXPECT_EQ(READ_IMAGESTRICT(dir.File(std::string("w") + c[0]).c_str(), &image, 0), 1) << c[0];
    alone.emplace_back(image.data, image.data + (image.data ? (size_t)image.width * image.height * 4 : 0));
    free(image.data);
  }
  for (size_t i = 0; i < alone.size(); ++i) {
    SCOPED_TRACE(order[i][0]);
    for (size_t j = i + 1; j < alone.size(); ++j) ASSERT_NE(alone[i], alone[j]) << "fixtures must differ";
    IMAGE_DATAS image = {};
    ASSERT_EQ(READ_IMAGE(dir.File("w.xyz").c_str(), &image, 0), 1);
    ASSERT_NE(image.data, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(image.data, image.data + (size_t)image.width * image.height * 4), alone[i]);
    free(image.data);
    unlink(dir.File(std::string("w") + order[i][0]).c_str());
  }
}

TEST(ReadImage, NamesWithoutExtensionOrWithALeadingDotStayWhole) {
  TempDir dir;
  WritePng(dir.File("wall.png"), 255, 0, 0);
  WritePng(dir.File(".hidden.png"), 0, 0, 255);
  WritePng(dir.File(".png"), 0, 255, 0);
  IMAGE_DATAS image = {};
  ASSERT_EQ(READ_IMAGE(dir.File("wall").c_str(), &image, 0), 1);
  EXPECT_EQ(FirstColour(image), kRed);
  free(image.data);
  // The dot at the start of the last component is not an extension: .hidden.png,
  // not .png, is read.
  image = {};
  ASSERT_EQ(READ_IMAGE(dir.File(".hidden").c_str(), &image, 0), 1);
  EXPECT_EQ(FirstColour(image), kBlue);
  free(image.data);
}

// A dot in a folder name is not the extension's: my.dir/wall looks for
// my.dir/wall.png, never my.png.
TEST(ReadImage, CutsOnlyInTheLastPathComponent) {
  TempDir dir;
  const std::string folder = dir.File("my.dir");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  WritePng(dir.File("my.png"), 0, 0, 255);
  WritePng(folder + "/wall.png", 255, 0, 0);
  IMAGE_DATAS image = {};
  EXPECT_EQ(READ_IMAGE((folder + "/wall").c_str(), &image, 0), 1);
  EXPECT_EQ(FirstColour(image), kRed);
  free(image.data);
  image = {};
  EXPECT_EQ(READ_IMAGE((folder + "/wall.tga").c_str(), &image, 0), 1);
  EXPECT_EQ(FirstColour(image), kRed);
  free(image.data);
  unlink((folder + "/wall.png").c_str());
  Sentinel s;
  EXPECT_EQ(READ_IMAGE((folder + "/wall").c_str(), &s.image, 0), 0);
  s.ExpectUntouched();
  rmdir(folder.c_str());
}

// Names are held in 512-byte buffers: a candidate of 511 characters is tried, one
// of 512 is not, and a name of 512 characters reads nothing.
TEST(ReadImage, BoundsNamesAndCandidatesTo511Characters) {
  TempDir dir;
  WritePng(dir.File("wall.png"), 255, 0, 0);
  // Extra slashes lengthen the path without changing the file it names.
  auto stem = [&](int length) {
    std::string s = dir.path;
    s.append(length - s.size() - 5, '/');
    return s + "/wall";
  };
  IMAGE_DATAS image = {};
  ASSERT_EQ(stem(507).size() + 4, 511u);
  EXPECT_EQ(READ_IMAGE((stem(507) + ".b").c_str(), &image, 0), 1);
  EXPECT_EQ(FirstColour(image), kRed);
  free(image.data);

  Sentinel s;
  EXPECT_EQ(READ_IMAGE((stem(508) + ".b").c_str(), &s.image, 0), 0);  // wall.png would be 512
  EXPECT_EQ(READ_IMAGE((stem(508) + ".png").c_str(), &s.image, 0), 0);
  EXPECT_EQ(READ_IMAGESTRICT((stem(508) + ".png").c_str(), &s.image, 0), 0);
  EXPECT_EQ(READ_IMAGE(std::string(5000, 'a').c_str(), &s.image, 0), 0);
  EXPECT_EQ(READ_IMAGE(nullptr, &s.image, 0), 0);
  s.ExpectUntouched();
  EXPECT_EQ(READ_IMAGE(dir.File("wall").c_str(), nullptr, 0), 0);
}

// ---------------------------------------------------------------------------
// READ_IMAGESTRICT: the reader of the name's own extension.

// Each extension, in any case, runs its reader: the record equals what that
// reader alone makes of the file (the fixtures come from independent tools).
TEST(ReadImageStrict, EveryKnownExtensionSelectsItsReader) {
  struct Row {
    const char* fixture;
    const char* name;
    void (*reader)(char*, IMAGE_DATAS*);
  };
  const Row rows[] = {
      {"png/pil_palette.png", "a.Png", [](char* n, IMAGE_DATAS* r) { READ_PNG(n, r, 0); }},
      {"bitmaps/p8.pcx", "b.PCX", [](char* n, IMAGE_DATAS* r) { READ_PCX(n, r, 0); }},
      {"gif/local_table.gif", "c.gif", [](char* n, IMAGE_DATAS* r) { READ_GIF(n, r, 0); }},
      {"dds/argb32_3x2.dds", "d.DdS", [](char* n, IMAGE_DATAS* r) { READ_DDS(n, r, 0); }},
      {"bitmaps/pbm.lbm", "e.lbm", [](char* n, IMAGE_DATAS* r) { READ_LBM(n, r, 0); }},
      {"jpeg2000/rgb.jp2", "f.JP2", [](char* n, IMAGE_DATAS* r) { READ_JPEG2000(n, r, 0); }},
      {"jpeg2000/rgb.j2k", "g.j2K", [](char* n, IMAGE_DATAS* r) { READ_JPEG2000(n, r, 0); }},
      {"tga/rgb.tga", "h.Tga", [](char* n, IMAGE_DATAS* r) { READ_TGA(n, r, 0); }},
      {"jpeg/rgb_plain.jpg", "i.jpg", [](char* n, IMAGE_DATAS* r) { READ_JPEG(n, r, 0); }},
      {"jpeg/rgb_plain.jpg", "WALL.Jpeg", [](char* n, IMAGE_DATAS* r) { READ_JPEG(n, r, 0); }},
      {"tiff/rgb.tif", "k.TIFF", [](char* n, IMAGE_DATAS* r) { READ_TIFF(n, r, 0); }},
      {"tiff/rgb.tif", "l.tif", [](char* n, IMAGE_DATAS* r) { READ_TIFF(n, r, 0); }},
      {"bitmaps/rgb24.bmp", "m.BMP", [](char* n, IMAGE_DATAS* r) { READ_BMP(n, r, 0); }},
  };
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<unsigned char> bytes = ReadFixture(std::string("image/") + row.fixture);
    ASSERT_FALSE(bytes.empty());
    const std::string path = dir.File(row.name);
    WriteBytes(path, bytes);

    IMAGE_DATAS expected = {};
    row.reader(const_cast<char*>(path.c_str()), &expected);
    ASSERT_NE(expected.data, nullptr);
    const size_t size = (size_t)expected.width * expected.height * (expected.grayscale ? 1 : 4);

    IMAGE_DATAS image = {};
    ASSERT_EQ(READ_IMAGESTRICT(path.c_str(), &image, 0), 1);
    EXPECT_EQ(image.width, expected.width);
    EXPECT_EQ(image.height, expected.height);
    EXPECT_EQ(image.grayscale, expected.grayscale);
    EXPECT_EQ(image.alpha, expected.alpha);
    if (image.data && image.width == expected.width && image.height == expected.height) {
      EXPECT_EQ(memcmp(image.data, expected.data, size), 0);
    }
    free(image.data);

    // The bytes in memory give the same picture, and leave no copy behind.
    TempDir scratch;
    const char* tmp = getenv("TMPDIR");
    const std::string before = tmp ? tmp : "";
    setenv("TMPDIR", scratch.path.c_str(), 1);
    IMAGE_DATAS fromMemory = {};
    const int read = READ_IMAGESTRICT_MEM(bytes.data(), (long long)bytes.size(), row.name, &fromMemory, 0);
    if (tmp)
      setenv("TMPDIR", before.c_str(), 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(read, 1);
    EXPECT_TRUE(scratch.Files().empty());
    if (fromMemory.data && fromMemory.width == expected.width && fromMemory.height == expected.height) {
      EXPECT_EQ(memcmp(fromMemory.data, expected.data, size), 0);
    } else {
      ADD_FAILURE() << "the memory form gives another picture";
    }
    free(fromMemory.data);
    free(expected.data);
  }
}

// The memory form refuses bytes without a known extension or a picture, and
// names whose extension holds a folder.
TEST(ReadImageStrict, TheMemoryFormRefusesWhatTheNameFormRefuses) {
  const std::vector<unsigned char> garbage(64, 0x5A);
  const std::vector<unsigned char> png = ReadFixture("image/png/pil_palette.png");
  const struct {
    const std::vector<unsigned char>* bytes;
    const char* name;
  } rows[] = {{&png, "wall"}, {&png, "wall.webp"}, {&png, "a.b/c"}, {&garbage, "bad.bmp"},
              {&garbage, "bad.jpg"}, {&png, "long.extension"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Sentinel s;
    EXPECT_EQ(READ_IMAGESTRICT_MEM(r.bytes->data(), (long long)r.bytes->size(), r.name, &s.image, 0), 0);
    s.ExpectUntouched();
  }
  Sentinel s;
  EXPECT_EQ(READ_IMAGESTRICT_MEM(png.data(), 0, "a.png", &s.image, 0), 0);
  EXPECT_EQ(READ_IMAGESTRICT_MEM(nullptr, 10, "a.png", &s.image, 0), 0);
  s.ExpectUntouched();
}

// 1 only when the reader filled the record; otherwise the record is untouched.
TEST(ReadImageStrict, RefusesWhatItCannotReadAndKeepsTheRecord) {
  TempDir dir;
  WritePng(dir.File("wall.webp"), 255, 0, 0);
  WritePng(dir.File("wall"), 255, 0, 0);
  const std::vector<unsigned char> garbage(64, 0x5A);
  WriteBytes(dir.File("bad.bmp"), garbage);
  WriteBytes(dir.File("bad.gif"), garbage);
  WriteBytes(dir.File("bad.tif"), garbage);
  WriteBytes(dir.File("bad.jp2"), garbage);
  WriteBytes(dir.File("bad.jpg"), garbage);
  const char* names[] = {
      "wall.webp",    // unknown extension
      "wall",         // no extension
      "missing.png",  // a known extension, no file
      "missing.dds",  // whose reader would make a placeholder for a missing file
      "bad.bmp", "bad.gif", "bad.tif", "bad.jp2", "bad.jpg",  // readers that make nothing
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Sentinel s;
    EXPECT_EQ(READ_IMAGESTRICT(dir.File(name).c_str(), &s.image, 0), 0);
    s.ExpectUntouched();
  }
  Sentinel s;
  EXPECT_EQ(READ_IMAGESTRICT(nullptr, &s.image, 0), 0);
  s.ExpectUntouched();
  EXPECT_EQ(READ_IMAGESTRICT(dir.File("wall.webp").c_str(), nullptr, 0), 0);
}

// The PNG reader's own answer to a damaged file is its placeholder picture: that
// is a picture, so it counts as read.
TEST(ReadImageStrict, TheReadersPlaceholderForADamagedFileCountsAsRead) {
  TempDir dir;
  WriteBytes(dir.File("bad.png"), std::vector<unsigned char>(64, 0x5A));
  IMAGE_DATAS image = {};
  EXPECT_EQ(READ_IMAGESTRICT(dir.File("bad.png").c_str(), &image, 0), 1);
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 16);
  free(image.data);
}

TEST(FileExtension, ComparesTheUpperCasedTextAfterTheLastDot) {
  const std::string longExtension = "a." + std::string(IMAGE_EXTENSION_SIZE, 'x');
  const std::string fitting = "a." + std::string(IMAGE_EXTENSION_SIZE - 1, 'x');
  const std::string fittingUpper(IMAGE_EXTENSION_SIZE - 1, 'X');
  struct Row {
    const char* name;
    const char* ext;
    int expected;
  } rows[] = {
      {"wall.png", "PNG", 1},      {"WALL.Jpeg", "JPEG", 1}, {"a.b.tga", "TGA", 1}, {".png", "PNG", 1},
      {"wall", "XXX", 1},          {"wall.png", "png", 0},   {"wall.png", "PN", 0}, {"wall.", "", 1},
      {"my.dir/wall", "DIR/WALL", 1}, {"wall.p-g", "P-G", 1},
      {longExtension.c_str(), "X", 0}, {fitting.c_str(), fittingUpper.c_str(), 1},
      {nullptr, "PNG", 0},         {"wall.png", nullptr, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name ? std::string(r.name).substr(0, 40) : "null");
    EXPECT_EQ(FileExtension(r.name, r.ext), r.expected);
  }
}

// ---------------------------------------------------------------------------
// Resampling.

TEST(Resample, POWof2RoundsUpToMultiplesOf128) {
  const int rows[][2] = {{-5, 0},   {0, 0},     {1, 128},          {100, 128},
                         {128, 128}, {129, 256}, {256, 256},        {300, 384},
                         {2147483520, 2147483520}, {2147483521, 0}, {2147483647, 0}};
  for (const auto& r : rows) EXPECT_EQ(POWof2(r[0]), r[1]) << r[0];
}

// Texel (x, y) of the result is the source texel (x * W / W', y * H / H').
void ExpectNearest(const IMAGE_DATAS& out, const std::vector<unsigned char>& in, int w, int h, int bpp) {
  ASSERT_NE(out.data, nullptr);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int sx = x * w / out.width, sy = y * h / out.height;
      ASSERT_EQ(memcmp(out.data + ((size_t)y * out.width + x) * bpp, &in[((size_t)sy * w + sx) * bpp], bpp), 0)
          << x << ", " << y;
    }
}

// Each texel a different value, so that the texel taken can be told.
IMAGE_DATAS Numbered(int w, int h, int bpp, std::vector<unsigned char>* copy) {
  IMAGE_DATAS image = {};
  image.width = w;
  image.height = h;
  image.grayscale = bpp == 1;
  image.data = (unsigned char*)malloc((size_t)w * h * bpp);
  for (int i = 0; i < w * h * bpp; ++i) image.data[i] = (unsigned char)(i * 7 + i / 251);
  copy->assign(image.data, image.data + (size_t)w * h * bpp);
  return image;
}

TEST(Resample, RoundsBothSidesUpToMultiplesOf128) {
  struct Row {
    int w, h, bpp, W, H;
  } rows[] = {{256, 128, 4, 256, 128}, {300, 200, 4, 384, 256}, {1, 1, 4, 128, 128}, {130, 5, 1, 256, 128}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
    std::vector<unsigned char> source;
    IMAGE_DATAS image = Numbered(r.w, r.h, r.bpp, &source);
    unsigned char* before = image.data;
    ASSERT_EQ(RESAMPLEIMG(&image), 1);
    EXPECT_EQ(image.width, r.W);
    EXPECT_EQ(image.height, r.H);
    EXPECT_EQ(image.grayscale, r.bpp == 1);
    if (r.w == r.W && r.h == r.H) {
      EXPECT_EQ(image.data, before);  // left alone
    }
    ExpectNearest(image, source, r.w, r.h, r.bpp);
    free(image.data);
  }
}

TEST(Resample, FourByFourToTwoByTwoKeepsTheEvenTexels) {
  std::vector<unsigned char> source;
  IMAGE_DATAS image = Numbered(4, 4, 4, &source);
  ASSERT_EQ(RESAMPLEIMGWH(&image, 2, 2), 1);
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 2);
  const int kept[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(memcmp(image.data + 4 * k, &source[(kept[k][1] * 4 + kept[k][0]) * 4], 4), 0) << k;
  free(image.data);

  // Up again, and to a size that is not a multiple of anything.
  image = Numbered(3, 5, 4, &source);
  ASSERT_EQ(RESAMPLEIMGWH(&image, 7, 2), 1);
  ExpectNearest(image, source, 3, 5, 4);
  free(image.data);
}

TEST(Resample, EmptySidesGiveAnEmptyRecord) {
  std::vector<unsigned char> source;
  IMAGE_DATAS image = Numbered(4, 4, 4, &source);
  ASSERT_EQ(RESAMPLEIMGWH(&image, 0, 3), 1);
  EXPECT_EQ(image.data, nullptr);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 3);
  image = Numbered(4, 4, 1, &source);
  ASSERT_EQ(RESAMPLEIMGWH(&image, -2, -9), 1);
  EXPECT_EQ(image.data, nullptr);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  // Nothing to do for an empty record already of that size.
  EXPECT_EQ(RESAMPLEIMG(&image), 1);
  EXPECT_EQ(image.data, nullptr);
}

// A buffer that would pass the size cap, or no texels to sample: refused, the
// record as it was (the source bytes are never read).
TEST(Resample, RefusesOverflowingSizesAndMissingTexels) {
  Sentinel s;
  s.image.width = 40000;
  s.image.height = 40000;
  EXPECT_EQ(RESAMPLEIMG(&s.image), 0);
  EXPECT_EQ(RESAMPLEIMGWH(&s.image, 1 << 20, 1 << 20), 0);
  EXPECT_EQ(RESAMPLEIMGWH(&s.image, 2147483647, 2), 0);
  EXPECT_EQ(s.image.data, s.data);
  EXPECT_EQ(s.image.width, 40000);
  s.image.width = 2147483647;
  s.image.height = 1;
  EXPECT_EQ(RESAMPLEIMG(&s.image), 0);  // rounding passes the int range
  EXPECT_EQ(s.image.data, s.data);
  s.image.width = 7;
  s.image.height = 9;

  IMAGE_DATAS empty = {};
  EXPECT_EQ(RESAMPLEIMGWH(&empty, 4, 4), 0);
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(RESAMPLEIMG(nullptr), 0);
  EXPECT_EQ(RESAMPLEIMGWH(nullptr, 4, 4), 0);
}

// ---------------------------------------------------------------------------
// File helpers and the script hook.

TEST(FileHelpers, Cnv2SwapsTheTwoBytes) {
  EXPECT_EQ(cnv2(0x1234), 0x3412);
  EXPECT_EQ(cnv2((short)0xFF00), 0x00FF);
  EXPECT_EQ(cnv2(0x0080), (short)0x8000);
  EXPECT_EQ(cnv2(0), 0);
}

TEST(FileHelpers, GetFileReadsTheWholeFileOrNothing) {
  TempDir dir;
  const std::vector<unsigned char> bytes = {1, 2, 3, 0, 250};
  WriteBytes(dir.File("data.bin"), bytes);
  WriteBytes(dir.File("empty.bin"), {});
  int size = -1;
  char* data = getFile(dir.File("data.bin").c_str(), &size);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(size, 5);
  EXPECT_EQ(memcmp(data, bytes.data(), 5), 0);
  free(data);

  data = getFile(dir.File("empty.bin").c_str(), &size);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0);
  free(data);

  // A missing file, a folder (it opens, but cannot be read) and no name.
  const std::string missing = dir.File("missing.bin");
  const char* bad[] = {missing.c_str(), dir.path.c_str(), "", nullptr};
  for (const char* name : bad) {
    size = -1;
    EXPECT_EQ(getFile(name, &size), nullptr) << (name ? name : "null");
    EXPECT_EQ(size, 0);
  }
  data = getFile(dir.File("data.bin").c_str(), nullptr);
  EXPECT_NE(data, nullptr);
  free(data);
}

unsigned char* GreyScript(const char* path, int* w, int* h) {
  if (strstr(path, "nothing")) return nullptr;
  const bool bad = strstr(path, "badsize") != nullptr;
  *w = bad ? 0 : 3;
  *h = 2;
  unsigned char* p = (unsigned char*)malloc(3 * 2 * 4);
  memset(p, 77, 3 * 2 * 4);
  return p;
}

TEST(ReadTxt, ReadsNothingUntilAScriptLoaderIsInstalled) {
  Sentinel s;
  InstallTextureScriptLoader(nullptr);
  EXPECT_EQ(READ_TXT("clouds.txt", &s.image, 0), 0);
  s.ExpectUntouched();

  InstallTextureScriptLoader(GreyScript);
  EXPECT_EQ(READ_TXT("nothing.txt", &s.image, 0), 0);
  EXPECT_EQ(READ_TXT("badsize.txt", &s.image, 0), 0);  // the loader's buffer is freed
  EXPECT_EQ(READ_TXT(nullptr, &s.image, 0), 0);
  s.ExpectUntouched();

  IMAGE_DATAS image = {};
  image.alpha = image.grayscale = 1;
  EXPECT_EQ(READ_TXT("clouds.txt", &image, 5), 1);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.alpha, 0);
  EXPECT_EQ(image.grayscale, 0);
  ASSERT_NE(image.data, nullptr);
  EXPECT_EQ(image.data[23], 77);
  free(image.data);
  InstallTextureScriptLoader(nullptr);
}

}  // namespace
