// GIF reading: composed frames against Pillow's and hand-computed canvases, delays,
// the first-frame reader, limits, truncated and hostile files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "image/gif.h"
#include "image/gif_decoder.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Gif(const std::string& name) { return ReadFixture("image/gif/" + name); }

// Reads from a buffer of exactly size bytes, so that a read past the end is caught.
GIF_FRAMES* ReadExact(const unsigned char* data, size_t size) {
  unsigned char* copy = (unsigned char*)malloc(size ? size : 1);
  if (size) memcpy(copy, data, size);
  GIF_FRAMES* set = READ_MULTIPLEGIFMEM(copy, size);
  free(copy);
  return set;
}

GIF_FRAMES* ReadExact(const Bytes& b) { return ReadExact(b.data(), b.size()); }

// A file of 1 x 1 frames from hand-written GIF89a blocks: a two-entry global map
// (black, white), then for each frame a graphics-control block with the given
// delay and an image whose one pixel is index 1 (LZW: clear, 1, end in 3-bit codes).
Bytes OnePixelFrames(const std::vector<int>& delays) {
  Bytes g = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  for (int d : delays) {
    const unsigned char frame[] = {0x21, 0xF9, 4, 0, (unsigned char)d, (unsigned char)(d >> 8), 0, 0,
                                   0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0};
    g.insert(g.end(), frame, frame + sizeof frame);
  }
  g.push_back(0x3B);
  return g;
}

void SetU16(Bytes& b, size_t at, unsigned v) {
  b[at] = (unsigned char)v;
  b[at + 1] = (unsigned char)(v >> 8);
}

// The bytes as the file name in tmp, and its path.
std::string Write(const TempDir& tmp, const std::string& name, const unsigned char* data, size_t size) {
  WriteBytes(tmp.File(name), std::vector<unsigned char>(data, data + size));
  return tmp.File(name);
}

// A record whose every field is a sentinel, to see that a failed read leaves it alone.
IMAGE_DATAS Sentinel(unsigned char* marker) { return IMAGE_DATAS{marker, -7, -8, 99, 5, 6}; }

void ExpectUntouched(const IMAGE_DATAS& im, unsigned char* marker) {
  EXPECT_EQ(im.data, marker);
  EXPECT_EQ(im.width, -7);
  EXPECT_EQ(im.height, -8);
  EXPECT_EQ(im.reserved, 99);
  EXPECT_EQ(im.alpha, 5);
  EXPECT_EQ(im.grayscale, 6);
}

struct Composed {
  const char* gif;
  const char* rgba;
  int width, height, frames;
};

// Pillow's decoding where its rules are ours; the GIF89a rules computed by the
// fixture script for disposal 2 and 3, clipping and indices past the colour map.
const Composed kComposed[] = {
    {"anim3.gif", "anim3.rgba", 12, 10, 3},
    {"interlaced.gif", "interlaced.rgba", 19, 17, 1},
    {"local_table.gif", "local_table.rgba", 8, 6, 2},
    {"transparent.gif", "transparent.rgba", 6, 4, 3},
    {"disposal.gif", "disposal.rgba", 6, 5, 6},
    {"clipped.gif", "clipped.rgba", 5, 4, 5},
    {"no_map.gif", "no_map.rgba", 3, 2, 1},
};

TEST(GifFrames, ComposedFramesMatchKnownAnswers) {
  for (const Composed& c : kComposed) {
    SCOPED_TRACE(c.gif);
    const Bytes expected = Gif(c.rgba);
    const size_t frameBytes = (size_t)c.width * c.height * 4;
    ASSERT_EQ(expected.size(), frameBytes * c.frames);
    GIF_FRAMES* set = ReadExact(Gif(c.gif));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->width, c.width);
    EXPECT_EQ(set->height, c.height);
    ASSERT_EQ(set->frameCount, c.frames);
    for (int i = 0; i < c.frames; i++) {
      ASSERT_NE(set->frames[i], nullptr);
      EXPECT_EQ(memcmp(set->frames[i], expected.data() + i * frameBytes, frameBytes), 0) << "frame " << i;
    }
    EXPECT_EQ(set->frames[c.frames], nullptr);
    FreeGifFrames(set);
  }
}

TEST(GifFrames, DelaysTotalAndMaximum) {
  const struct {
    const char* gif;
    std::vector<int> delays;
    int total, max;
  } cases[] = {
      {"anim3.gif", {5, 5, 20}, 30, 20},
      {"zero_delays.gif", {10, 10, 10}, 30, 10},  // only an all-zero animation is corrected
      {"delays_007.gif", {0, 0, 7}, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gif);
    // The file form and the memory form agree.
    GIF_FRAMES* fromFile = READ_MULTIPLEGIF((char*)FixturePath(std::string("image/gif/") + c.gif).c_str());
    GIF_FRAMES* fromMemory = ReadExact(Gif(c.gif));
    for (GIF_FRAMES* set : {fromFile, fromMemory}) {
      ASSERT_NE(set, nullptr);
      ASSERT_EQ(set->frameCount, (int)c.delays.size());
      EXPECT_EQ(std::vector<int>(set->delays, set->delays + set->frameCount), c.delays);
      EXPECT_EQ(set->totalDelay, c.total);
      EXPECT_EQ(set->maxDelay, c.max);
    }
    const size_t bytes = (size_t)fromFile->width * fromFile->height * 4;
    for (int i = 0; i < fromFile->frameCount; i++) EXPECT_EQ(memcmp(fromFile->frames[i], fromMemory->frames[i], bytes), 0);
    FreeGifFrames(fromFile);
    FreeGifFrames(fromMemory);
  }
}

TEST(GifFrames, NoFramesGivesAnEmptySetWithDefaultDelay) {
  Bytes g = Gif("anim3.gif");
  g.resize(13 + 3 * 4);  // header, screen and its 4-entry global map
  g.push_back(0x3B);
  GIF_FRAMES* set = ReadExact(g);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->frameCount, 0);
  EXPECT_EQ(set->maxDelay, 10);
  EXPECT_EQ(set->totalDelay, 0);
  EXPECT_EQ(set->frames[0], nullptr);
  FreeGifFrames(set);

  TempDir tmp;
  unsigned char marker;
  IMAGE_DATAS im = Sentinel(&marker);
  READ_GIF((char*)Write(tmp, "none.gif", g.data(), g.size()).c_str(), &im, 0);
  ExpectUntouched(im, &marker);
}

TEST(ReadGif, FirstFrameWithAlphaZero) {
  for (const char* name : {"transparent.gif", "anim3.gif", "disposal.gif"}) {
    SCOPED_TRACE(name);
    const Bytes expected = Gif(std::string(name, strlen(name) - 4) + ".rgba");
    for (int mode : {0, 7}) {
      IMAGE_DATAS im{nullptr, 0, 0, 42, 1, 1};
      READ_GIF((char*)FixturePath(std::string("image/gif/") + name).c_str(), &im, mode);
      ASSERT_NE(im.data, nullptr);
      const size_t bytes = (size_t)im.width * im.height * 4;
      ASSERT_LE(bytes, expected.size());
      EXPECT_EQ(memcmp(im.data, expected.data(), bytes), 0);
      EXPECT_EQ(im.alpha, 0);  // even with transparent pixels
      EXPECT_EQ(im.grayscale, 0);
      EXPECT_EQ(im.reserved, 42);
      ImageFree(&im);
    }
  }
}

TEST(ReadGif, FailuresLeaveTheRecordUntouched) {
  TempDir tmp;
  Bytes zeroWide = Gif("anim3.gif");
  SetU16(zeroWide, 6, 0);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty.gif", {}},
      {"not_a_gif.gif", {'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"zero_wide.gif", zeroWide},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char marker;
    IMAGE_DATAS im = Sentinel(&marker);
    READ_GIF((char*)Write(tmp, c.name, c.bytes.data(), c.bytes.size()).c_str(), &im, 0);
    ExpectUntouched(im, &marker);
  }
  unsigned char marker;
  IMAGE_DATAS im = Sentinel(&marker);
  READ_GIF((char*)(tmp.path + "/missing.gif").c_str(), &im, 0);
  ExpectUntouched(im, &marker);
  EXPECT_EQ(READ_MULTIPLEGIF((char*)(tmp.path + "/missing.gif").c_str()), nullptr);
}

TEST(GifTruncated, EveryShorterLengthFailsCleanly) {
  TempDir tmp;
  for (const char* name : {"anim3.gif", "disposal.gif", "interlaced.gif", "clipped.gif", "transparent.gif"}) {
    SCOPED_TRACE(name);
    const Bytes g = Gif(name);
    const Bytes first = Gif(std::string(name, strlen(name) - 4) + ".rgba");
    bool firstFrameRead = false;
    for (size_t n = 0; n < g.size(); n++) {
      GIF_FRAMES* set = ReadExact(g.data(), n);
      EXPECT_EQ(set, nullptr) << "length " << n;
      FreeGifFrames(set);

      // The first frame alone needs only the bytes up to its end: a cut file gives
      // either the whole first frame or an untouched record, and once the first
      // frame is there every longer cut gives it too.
      unsigned char marker;
      IMAGE_DATAS im = Sentinel(&marker);
      READ_GIF((char*)Write(tmp, "cut.gif", g.data(), n).c_str(), &im, 0);
      if (im.data == &marker) {
        ExpectUntouched(im, &marker);
        EXPECT_FALSE(firstFrameRead) << "length " << n;
      } else {
        firstFrameRead = true;
        ASSERT_LE((size_t)im.width * im.height * 4, first.size());
        EXPECT_EQ(memcmp(im.data, first.data(), (size_t)im.width * im.height * 4), 0) << "length " << n;
        ImageFree(&im);
      }
    }
  }
}

TEST(GifLimits, CanvasSizeIsCheckedBeforeAnything) {
  const struct {
    unsigned width, height;
    bool reads;
  } cases[] = {
      {0, 10, false}, {12, 0, false},                                  // zero canvas
      {65535, 65535, false}, {16385, 16384, false},                    // past the 1 GiB picture cap
      {40, 30, true},                                                  // frames inside a larger canvas
      {5, 4, true},                                                    // frames clipped by a smaller one
  };
  const Bytes g = Gif("anim3.gif");
  const Bytes expected = Gif("anim3.rgba");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Bytes patched = g;
    SetU16(patched, 6, c.width);
    SetU16(patched, 8, c.height);
    GIF_FRAMES* set = ReadExact(patched);
    ASSERT_EQ(set != nullptr, c.reads);
    if (!set) continue;
    ASSERT_EQ(set->frameCount, 3);
    // Pixels shared with the 12 x 10 canvas match it; the rest stay transparent zero.
    for (int f = 0; f < 3; f++)
      for (unsigned y = 0; y < c.height; y++)
        for (unsigned x = 0; x < c.width; x++) {
          const unsigned char* p = set->frames[f] + (y * c.width + x) * 4;
          const unsigned char zero[4] = {0, 0, 0, 0};
          const unsigned char* q = x < 12 && y < 10 ? expected.data() + f * 480 + (y * 12 + x) * 4 : zero;
          ASSERT_EQ(memcmp(p, q, 4), 0) << f << ": " << x << "," << y;
        }
    FreeGifFrames(set);
  }
}

TEST(GifLimits, KeepsTheFirst1024Frames) {
  std::vector<int> delays;
  for (int i = 0; i < 1030; i++) delays.push_back(i % 7 + 1);
  Bytes g = OnePixelFrames(delays);
  g.resize(g.size() - 1 - 23 * 3);  // the last frames, and the trailer, are never read
  GIF_FRAMES* set = ReadExact(g);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->frameCount, 1024);
  int total = 0;
  for (int i = 0; i < 1024; i++) {
    ASSERT_EQ(set->delays[i], delays[i]);
    ASSERT_NE(set->frames[i], nullptr);
    ASSERT_EQ(memcmp(set->frames[i], "\xff\xff\xff\xff", 4), 0);
    total += delays[i];
  }
  EXPECT_EQ(set->totalDelay, total);
  EXPECT_EQ(set->maxDelay, 7);
  FreeGifFrames(set);
}

TEST(GifLimits, HostileFrameRectangles) {
  // A frame of 65535 x 65535 would make the LZW decoder allocate 4 GiB: the frames
  // before it are kept, and a file that starts with one is refused.
  Bytes two = OnePixelFrames({3, 4});
  const size_t second = 19 + 23 + 8;  // image descriptor of the second frame
  SetU16(two, second + 5, 65535);
  SetU16(two, second + 7, 65535);
  GIF_FRAMES* set = ReadExact(two);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->frameCount, 1);
  EXPECT_EQ(set->delays[0], 3);
  FreeGifFrames(set);

  Bytes one = OnePixelFrames({3});
  SetU16(one, 19 + 8 + 5, 65535);
  SetU16(one, 19 + 8 + 7, 65535);
  EXPECT_EQ(ReadExact(one), nullptr);

  // A zero-sized frame, an LZW code size past 8 and an unknown block are refused.
  const size_t image = 19 + 8;
  const struct {
    size_t at;
    unsigned char value;
    const char* name;
  } broken[] = {{image + 5, 0, "zero width"}, {image + 10, 12, "code size 12"}, {19, 0x77, "unknown block"}};
  for (const auto& b : broken) {
    Bytes g = OnePixelFrames({3, 4});
    g[b.at] = b.value;
    EXPECT_EQ(ReadExact(g), nullptr) << b.name;
  }
}

// The decoder on its own: frames in any order, limits and failing bitmaps.
const gif_bitmap_callback_vt kBitmaps = {bitmap_create,     bitmap_destroy,      bitmap_get_buffer,
                                         bitmap_set_opaque, bitmap_test_opaque,  bitmap_modified};

TEST(GifDecoder, FramesInAnyOrderMatchTheSequence) {
  const Bytes g = Gif("disposal.gif");
  const Bytes expected = Gif("disposal.rgba");
  const size_t bytes = 6 * 5 * 4;
  gif_animation gif;
  gif_create(&gif, &kBitmaps);
  EXPECT_EQ(gif_decode_frame(&gif, 0), GIF_RESULT_NO_FRAME);  // not initialised
  ASSERT_EQ(gif_initialise(&gif, g.size(), g.data()), GIF_RESULT_OK);
  ASSERT_EQ(gif.frame_count, 6u);
  EXPECT_EQ(gif.frames[2].disposal, 3);
  EXPECT_EQ(gif.frames[1].transparent, 3);
  for (unsigned f : {5u, 2u, 3u, 0u, 4u, 4u, 1u}) {
    ASSERT_EQ(gif_decode_frame(&gif, f), GIF_RESULT_OK);
    EXPECT_EQ(memcmp(bitmap_get_buffer(gif.frame_image), expected.data() + f * bytes, bytes), 0) << f;
  }
  EXPECT_EQ(gif_decode_frame(&gif, 6), GIF_RESULT_NO_FRAME);
  gif_finalise(&gif);
  EXPECT_EQ(gif.frame_image, nullptr);
  gif_finalise(&gif);  // twice is harmless
}

TEST(GifDecoder, FrameLimitStopsReadingEarly) {
  // With one frame wanted, a file cut after its first frame still decodes.
  Bytes g = OnePixelFrames({3, 4});
  g.resize(19 + 23 + 5);
  gif_animation gif;
  gif_create(&gif, &kBitmaps);
  EXPECT_EQ(gif_initialise(&gif, g.size(), g.data()), GIF_RESULT_DATA_ERROR);
  gif.frame_limit = 1;
  ASSERT_EQ(gif_initialise(&gif, g.size(), g.data()), GIF_RESULT_OK);
  EXPECT_EQ(gif.frame_count, 1u);
  EXPECT_EQ(gif.frames[0].frame_delay, 3);
  gif_finalise(&gif);
}

void* NoBitmap(int, int) { return nullptr; }

TEST(GifDecoder, FailingBitmapIsReported) {
  const Bytes g = Gif("anim3.gif");
  gif_bitmap_callback_vt vt = kBitmaps;
  vt.bitmap_create = NoBitmap;
  gif_animation gif;
  gif_create(&gif, &vt);
  ASSERT_EQ(gif_initialise(&gif, g.size(), g.data()), GIF_RESULT_OK);
  EXPECT_EQ(gif_decode_frame(&gif, 1), GIF_RESULT_INSUFFICIENT_MEMORY);
  gif_finalise(&gif);
}

TEST(GifBitmaps, CallbacksAndFileLoading) {
  void* b = bitmap_create(3, 2);
  ASSERT_NE(b, nullptr);
  const unsigned char* p = bitmap_get_buffer(b);
  for (int i = 0; i < 24; i++) EXPECT_EQ(p[i], 0);
  EXPECT_FALSE(bitmap_test_opaque(b));
  bitmap_destroy(b);
  EXPECT_EQ(bitmap_create(0, 2), nullptr);
  EXPECT_EQ(bitmap_create(65535, 65535), nullptr);

  size_t size = 12345;
  EXPECT_EQ(load_file((char*)"/nonexistent/velmora.gif", &size), nullptr);
  EXPECT_EQ(size, 12345u);
  unsigned char* data = load_file((char*)FixturePath("image/gif/no_map.gif").c_str(), &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data, data + size), Gif("no_map.gif"));
  free(data);
}

}  // namespace
