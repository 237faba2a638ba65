// The picture readers on two threads at once: every read gives the same record as
// the same read on one thread. Run under ThreadSanitizer by `tools/dev.sh tsan`.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "image/jpeg.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "image/tga.h"
#include "image/tiff.h"

namespace {

using Bytes = std::vector<unsigned char>;

// What a read produced: sizes, flags and pixels.
struct Read {
  int width = 0, height = 0, alpha = 0, grayscale = 0;
  Bytes pixels;
  bool operator==(const Read& o) const {
    return width == o.width && height == o.height && alpha == o.alpha && grayscale == o.grayscale &&
           pixels == o.pixels;
  }
};

Read Take(IMAGE_DATAS* r) {
  Read out;
  out.width = r->width, out.height = r->height, out.alpha = r->alpha, out.grayscale = r->grayscale;
  if (r->data != nullptr && r->width > 0 && r->height > 0)
    out.pixels.assign(r->data, r->data + (size_t)r->width * r->height * (r->grayscale ? 1 : 4));
  ImageFree(r);
  return out;
}

struct Reader {
  const char* name;
  std::string fixture;
  Bytes bytes;  // the fixture's bytes, for the readers of memory blocks
  Read (*read)(const Reader&);
};

Read PngMemory(const Reader& f) {
  IMAGE_DATAS r{};
  READ_PNG_FROM_MEM((const char*)f.bytes.data(), (int)f.bytes.size(), &r, 0);
  return Take(&r);
}

Read Jpeg(const Reader& f) {
  IMAGE_DATAS r{};
  READ_JPEG(FixturePath(f.fixture).c_str(), &r, 0);
  return Take(&r);
}

Read Jpeg2000Memory(const Reader& f) {
  IMAGE_DATAS r{};
  READ_JPEG2000(f.bytes.data(), f.bytes.size(), &r, JPEG2000_ALPHA_OPAQUE);
  return Take(&r);
}

Read Jpeg2000File(const Reader& f) {
  IMAGE_DATAS r{};
  READ_JPEG2000(FixturePath(f.fixture).c_str(), &r, JPEG2000_ALPHA_BLACK);
  return Take(&r);
}

Read Tga(const Reader& f) {
  IMAGE_DATAS r{};
  std::string name = FixturePath(f.fixture);
  READ_TGA(&name[0], &r, 0);
  return Take(&r);
}

Read Tiff(const Reader& f) {
  IMAGE_DATAS r{};
  READ_TIFF(FixturePath(f.fixture).c_str(), &r, 0);
  return Take(&r);
}

TEST(ReaderThreads, TwoThreadsReadWhatOneThreadReads) {
  std::vector<Reader> readers = {
      {"PNG memory", "image/png/pil_rgba.png", {}, PngMemory},
      {"JPEG baseline", "image/jpeg/rgb420.jpg", {}, Jpeg},
      {"JPEG progressive", "image/jpeg/progressive.jpg", {}, Jpeg},
      {"JPEG 2000 memory", "image/jpeg2000/rgb.jp2", {}, Jpeg2000Memory},
      {"JPEG 2000 file", "image/jpeg2000/rgba.jp2", {}, Jpeg2000File},
      {"TGA", "image/tga/rgba_rle.tga", {}, Tga},
      {"TIFF", "image/tiff/lzw.tif", {}, Tiff},
  };
  std::vector<Read> single;
  for (Reader& r : readers) {
    r.bytes = ReadFixture(r.fixture);
    ASSERT_FALSE(r.bytes.empty()) << r.fixture;
    single.push_back(r.read(r));
    ASSERT_FALSE(single.back().pixels.empty()) << r.name;
  }

  // Both threads start together and run through every reader, in opposite orders.
  constexpr int kRounds = 40;
  std::vector<std::atomic<int>> differing(readers.size());
  std::atomic<int> ready{0};
  auto work = [&](bool forward) {
    ready++;
    while (ready.load() < 2) std::this_thread::yield();
    for (int round = 0; round < kRounds; round++)
      for (size_t k = 0; k < readers.size(); k++) {
        const size_t i = forward ? k : readers.size() - 1 - k;
        if (!(readers[i].read(readers[i]) == single[i])) differing[i]++;
      }
  };
  std::thread a(work, true), b(work, false);
  a.join();
  b.join();
  for (size_t i = 0; i < readers.size(); i++)
    EXPECT_EQ(differing[i].load(), 0) << readers[i].name << ": reads that differ from the single-threaded read";
}

}  // namespace
