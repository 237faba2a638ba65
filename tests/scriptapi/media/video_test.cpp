// Movies in textures: the whole frame records counted, the frame numbers of
// the resized and mapped forms, the first frame shown at once and the later ones
// applied from the pool, the cache per texture size, the resize against a numpy
// transcription (make_video_fixtures.py), the size tags of late results, the
// frames past the cache, the refusals and the freeing that waits for decodes.
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "frames_fixture.h"
#include "scriptapi/media/pool.h"
#include "scriptapi/media/video.h"

namespace {

using frames::Args;

// Frame k of ten.movie is this colour.
std::vector<int> Ten(int k) { return {10 + 20 * k, 250 - 20 * k, 7 * k, 255}; }

std::vector<int> Pixel(int s, int x, int y) {
  const TextureSlot& t = Scene.Textures[s];
  const unsigned char* p = t.Pixels + ((size_t)y * t.Width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Every decode finished and applied, as the frame step applies them.
void Settle() {
  MediaPoolWaitBelow(nullptr, 0);
  MediaPoolApplyFinished();
}

class Video : public frames::FramesTest {
 protected:
  void Reset() override {
    Settle();
    CacheVideoFree();
    FramesTest::Reset();
  }
  static int Load(int nv, const char* name) { return script_loadvideo(Args().I(nv).S(name)); }
  static int Show(int nv, int ntex, int n) { return script_framevideo(Args().I(nv).I(ntex).I(n)); }
};

TEST_F(Video, OnlyWholeFrameRecordsCount) {
  const std::vector<unsigned char> three = frames::Bytes(frames::Fixture("three.movie"));
  ASSERT_GT(three.size(), 100u);
  int stored = 0;
  memcpy(&stored, three.data() + 5, 4);
  EXPECT_EQ(stored, 7);
  EXPECT_EQ(MovieCountFrames(three.data(), (long long)three.size()), 3);
  unsigned offsets[3];
  MovieCountFrames(three.data(), (long long)three.size(), offsets, 3);
  EXPECT_EQ(offsets[0], 9u);
  // A last record cut by one byte, a length word cut, a negative length, short files.
  EXPECT_EQ(MovieCountFrames(three.data(), (long long)three.size() - 1), 2);
  EXPECT_EQ(MovieCountFrames(three.data(), (long long)offsets[2] + 3), 2);
  std::vector<unsigned char> bad = three;
  const int minus = -5;
  memcpy(bad.data() + offsets[1], &minus, 4);
  EXPECT_EQ(MovieCountFrames(bad.data(), (long long)bad.size()), 1);
  EXPECT_EQ(MovieCountFrames(three.data(), 9), 0);
  EXPECT_EQ(MovieCountFrames(nullptr, 100), 0);
  // Loaded from a stored file, cut: the count and the frames shown keep within the bytes.
  ASSERT_EQ(Scene.SavingInsideFile("cut.movie", three.data(), (int)three.size() - 1), 1);
  frames::MakeTexture(0, 4, 4);
  EXPECT_EQ(Load(1, "cut.movie"), 2);
  EXPECT_EQ(script_nbframesvideo(Args().I(1)), 2);
  EXPECT_EQ(Show(1, 0, 5), 0);  // frame 1
  EXPECT_EQ(Pixel(0, 2, 2), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(Video, LoadsAndTheirRefusals) {
  EXPECT_EQ(Load(0, "ten.movie"), 10);
  EXPECT_EQ(Load(0, "three.movie"), -1);  // busy, silently
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_nbframesvideo(Args().I(0)), 10);
  for (const char* name : {"nosuch.movie", "../video/ten.movie", "/etc/passwd", ""}) {
    ClearError();
    EXPECT_EQ(Load(3, name), -1) << name;
    EXPECT_EQ(Error(), "Error reading file.") << name;
    EXPECT_EQ(ErrorFn(), "loadVideo");
    EXPECT_EQ(nMOVIEIMAGES[3], 0);
  }
  ClearError();
  // The scene's stored file of that name comes first.
  const std::vector<unsigned char> three = frames::Bytes(frames::Fixture("three.movie"));
  ASSERT_EQ(Scene.SavingInsideFile("ten.movie", three.data(), (int)three.size()), 1);
  EXPECT_EQ(Load(4, "ten.movie"), 3);
  // Slots outside 0 to 31.
  struct Row {
    int nv;
    const char* error;
  };
  for (const Row& r : {Row{32, "Overbounds (loadVideo in ) 32 of [0..31]"},
                       Row{-1, "Overbounds (loadVideo in ) -1 of [0..31]"},
                       Row{INT_MIN, "Overbounds (loadVideo in ) -2147483648 of [0..31]"}}) {
    ClearError();
    EXPECT_EQ(Load(r.nv, "three.movie"), -1);
    EXPECT_EQ(Error(), r.error);
  }
  ClearError();
  EXPECT_EQ(script_freevideo(Args().I(0)), 0);
  EXPECT_EQ(script_nbframesvideo(Args().I(0)), 0);
  EXPECT_EQ(script_freeallvideos(Args()), 0);
  EXPECT_EQ(script_nbframesvideo(Args().I(4)), 0);
  EXPECT_EQ(script_freevideo(Args().I(32)), -1);
  EXPECT_EQ(Error(), "Overbounds (freeVideo in ) 32 of [0..31]");
}

TEST_F(Video, FilesAboveAGibibyteReadAsMissing) {
  char folder[] = "/tmp/velmora_video_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string big = std::string(folder) + "/big.movie";
  const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "MOVIE", 5), 5);
  ASSERT_EQ(ftruncate(fd, VIDEO_MAX_BYTES + 1), 0);  // sparse: no disk taken
  close(fd);
  ScriptFilesClose();
  ASSERT_TRUE(ScriptFilesOpen(folder, nullptr));
  EXPECT_EQ(Load(0, "big.movie"), -1);
  EXPECT_EQ(Error(), "Error reading file.");
  EXPECT_EQ(nMOVIEIMAGES[0], 0);
  unlink(big.c_str());
  rmdir(folder);
}

TEST_F(Video, FrameNumbersWrapAndTheFirstFrameIsShownAtOnce) {
  frames::MakeTexture(0, 16, 12);
  ASSERT_EQ(Load(0, "ten.movie"), 10);
  EXPECT_EQ(Show(0, 0, -1), 0);  // frame 9, decoded in the call
  EXPECT_EQ(Pixel(0, 3, 3), Ten(9));
  EXPECT_EQ(Scene.TextureUpdates[0].TextureChanged, 1);
  ASSERT_NE(frameVideoCache[0].frames[9], nullptr);
  // Frame 3 (23) goes to the pool: the texture keeps frame 9 until it is applied.
  Scene.TextureUpdates[0].TextureChanged = 0;
  EXPECT_EQ(Show(0, 0, 23), 0);
  EXPECT_EQ(Pixel(0, 3, 3), Ten(9));
  MediaPoolWaitBelow(nullptr, 0);
  EXPECT_EQ(Pixel(0, 3, 3), Ten(9));
  EXPECT_EQ(MediaPoolApplyFinished(), 1);
  EXPECT_EQ(Pixel(0, 3, 3), Ten(3));
  EXPECT_EQ(Scene.TextureUpdates[0].TextureChanged, 1);
  // Now cached: shown in the call.
  Show(0, 0, -1);
  EXPECT_EQ(Pixel(0, 3, 3), Ten(9));
  Show(0, 0, 3);
  EXPECT_EQ(Pixel(0, 3, 3), Ten(3));
  struct Row {
    int n, frame;
  };
  for (const Row& r : {Row{-1000, 0}, Row{-1001, 9}, Row{INT_MIN, 2}, Row{INT_MAX, 7}, Row{10, 0}}) {
    Show(0, 0, r.n);
    Settle();
    EXPECT_EQ(Pixel(0, 3, 3), Ten(r.frame)) << r.n;
  }
  // The mapped form: n = -1 shows frame 0, blended opaque (255 / 256 of each byte).
  frames::MakeTexture(1, 8, 8);
  EXPECT_EQ(script_framevideomap(Args().I(0).I(1).I(-1).V(0, 0, 0).V(8, 0, 0).V(8, 8, 0).V(0, 8, 0)), 0);
  std::vector<int> want = Ten(0);
  for (int& c : want) c = (c * 255) >> 8;
  EXPECT_EQ(Pixel(1, 2, 2), want);
  EXPECT_EQ(Pixel(1, 7, 2), (std::vector<int>{0, 0, 0, 0}));
  frames::MakeTexture(1, 8, 8);
  EXPECT_EQ(script_framevideomapf(Args().I(0).I(1).I(13).V(0, 0, 0).V(0.5f, 0, 0).V(0.5f, 1, 0).V(0, 1, 0)), 0);
  want = Ten(3);
  for (int& c : want) c = (c * 255) >> 8;
  EXPECT_EQ(Pixel(1, 2, 2), want);
  EXPECT_EQ(Pixel(1, 5, 2), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Video, TheResizeEqualsTheTranscription) {
  struct Row {
    int w, h;
  };
  for (const Row& r : {Row{16, 12}, Row{64, 40}, Row{5, 90}}) {
    Reset();
    frames::MakeTexture(0, r.w, r.h);
    ASSERT_EQ(Load(0, "noise.movie"), 1);
    EXPECT_EQ(Show(0, 0, 0), 0);
    const std::string name = "noise_" + std::to_string(r.w) + "x" + std::to_string(r.h) + ".rgba";
    EXPECT_EQ(frames::Pixels(0), frames::Bytes(frames::Fixture(name))) << name;
  }
}

TEST_F(Video, AnotherTextureSizeFlushesTheCache) {
  frames::MakeTexture(0, 16, 12);
  frames::MakeTexture(1, 8, 8);
  ASSERT_EQ(Load(0, "ten.movie"), 10);
  Show(0, 0, 2);
  Show(0, 0, 4);
  Settle();
  ASSERT_NE(frameVideoCache[0].frames[4], nullptr);
  EXPECT_EQ(frameVideoCache[0].width, 16);
  Show(0, 1, 4);  // another size: decoded again, in the pool
  EXPECT_EQ(frameVideoCache[0].width, 8);
  EXPECT_EQ(frameVideoCache[0].frames[2], nullptr);
  EXPECT_EQ(frameVideoCache[0].frames[4], nullptr);
  Settle();
  ASSERT_NE(frameVideoCache[0].frames[4], nullptr);
  EXPECT_EQ(Pixel(1, 7, 7), Ten(4));
}

TEST_F(Video, ALateFrameOfAnotherSizeIsDropped) {
  frames::MakeTexture(0, 16, 12);
  frames::MakeTexture(1, 8, 8);
  ASSERT_EQ(Load(0, "ten.movie"), 10);
  Show(0, 0, 0);
  // Frame 5 for 16 x 12 is decoded, then the cache turns to 8 x 8 before it is applied.
  Show(0, 0, 5);
  MediaPoolWaitBelow(nullptr, 0);
  Show(0, 1, 0);
  MediaPoolApplyFinished();
  EXPECT_EQ(frameVideoCache[0].frames[5], nullptr);
  EXPECT_EQ(Pixel(0, 3, 3), Ten(0));
  // The texture resized meanwhile: its new pixels are left alone.
  Reset();
  frames::MakeTexture(0, 16, 12);
  ASSERT_EQ(Load(0, "ten.movie"), 10);
  Show(0, 0, 0);
  Show(0, 0, 6);
  MediaPoolWaitBelow(nullptr, 0);
  frames::MakeTexture(0, 20, 20, 33);
  Scene.TextureUpdates[0].TextureChanged = 0;
  MediaPoolApplyFinished();
  EXPECT_EQ(frameVideoCache[0].frames[6], nullptr);
  EXPECT_EQ(Pixel(0, 19, 19), (std::vector<int>{33, 33, 33, 33}));
  EXPECT_EQ(Scene.TextureUpdates[0].TextureChanged, 0);
  // Another texture scene: nothing applied to the old one.
  Show(0, 0, 0);
  Show(0, 0, 7);
  std::unique_ptr<QEL> other(new QEL);
  ActualTextureScene = other.get();
  Settle();
  ActualTextureScene = &Scene;
  EXPECT_EQ(frameVideoCache[0].frames[7], nullptr);
}

TEST_F(Video, FreeingWaitsForTheDecodesAndDropsThem) {
  frames::MakeTexture(0, 16, 12);
  ASSERT_EQ(Load(0, "ten.movie"), 10);
  Show(0, 0, 0);
  for (int n = 1; n < 10; ++n) Show(0, 0, n);
  EXPECT_EQ(script_freevideo(Args().I(0)), 0);
  EXPECT_EQ(MediaPoolInFlight([](const MediaJob& j) { return j.kind == MEDIA_JOB_VIDEO; }), 0);
  Scene.TextureUpdates[0].TextureChanged = 0;
  MediaPoolApplyFinished();
  EXPECT_EQ(Pixel(0, 3, 3), Ten(0));
  EXPECT_EQ(Scene.TextureUpdates[0].TextureChanged, 0);
  // Loaded again: the first frame is shown at once again.
  ASSERT_EQ(Load(0, "ten.movie"), 10);
  EXPECT_EQ(MOVIEBUFFERTAG[0], 0);
  Show(0, 0, 8);
  EXPECT_EQ(Pixel(0, 3, 3), Ten(8));
}

TEST_F(Video, FramesPastTheCacheAreDecodedEachTime) {
  // 2,060 records: the ten frames over and over.
  const std::vector<unsigned char> ten = frames::Bytes(frames::Fixture("ten.movie"));
  unsigned offsets[10];
  ASSERT_EQ(MovieCountFrames(ten.data(), (long long)ten.size(), offsets, 10), 10);
  std::vector<unsigned char> big(ten.begin(), ten.begin() + 9);
  for (int k = 0; k < 2060; ++k) {
    const unsigned from = offsets[k % 10], to = k % 10 == 9 ? (unsigned)ten.size() : offsets[k % 10 + 1];
    big.insert(big.end(), ten.begin() + from, ten.begin() + to);
  }
  ASSERT_EQ(Scene.SavingInsideFile("long.movie", big.data(), (int)big.size()), 1);
  frames::MakeTexture(0, 4, 4);
  ASSERT_EQ(Load(0, "long.movie"), 2060);
  Show(0, 0, 2053);  // at once, not cached
  EXPECT_EQ(Pixel(0, 1, 1), Ten(3));
  Show(0, 0, 2);
  Settle();
  EXPECT_EQ(Pixel(0, 1, 1), Ten(2));
  Show(0, 0, 2059);
  Settle();
  EXPECT_EQ(Pixel(0, 1, 1), Ten(9));
  Show(0, 0, 2);
  EXPECT_EQ(Pixel(0, 1, 1), Ten(2));  // cached
  Show(0, 0, 2059);
  EXPECT_EQ(Pixel(0, 1, 1), Ten(2));  // decoded again
  Settle();
  EXPECT_EQ(Pixel(0, 1, 1), Ten(9));
}

TEST_F(Video, TheDirectFormUploadsAtOnce) {
  frames::MakeTexture(0, 8, 8, 90);
  ASSERT_EQ(Load(0, "ten.movie"), 10);
  EXPECT_EQ(script_framevideodirect(Args().I(0).I(0).I(4)), 0);
  EXPECT_EQ(Pixel(0, 3, 3), (std::vector<int>{0, 0, 0, 0}));  // cleared, the frame in the pool
  Settle();
  EXPECT_EQ(Pixel(0, 3, 3), Ten(4));
  Scene.TextureUpdates[0].TextureChanged = 0;
  EXPECT_EQ(script_framevideodirect(Args().I(0).I(0).I(4)), 0);
  EXPECT_EQ(Scene.TextureUpdates[0].TextureChanged, 0);  // uploaded in the call
  EXPECT_TRUE(Render.IsActiveTexture(0));
  ScriptMarkScriptThread(true);
  EXPECT_EQ(script_framevideodirect(Args().I(0).I(0).I(4)), -1);
  ScriptMarkScriptThread(false);
  EXPECT_EQ(Error(), "Not allowed on a script thread.");
}

TEST_F(Video, TargetsAndSlotsOutsideTheTables) {
  frames::MakeTexture(0, 8, 8, 90);
  ASSERT_EQ(Load(0, "ten.movie"), 10);
  struct Row {
    int nv, ntex;
    const char* error;
  };
  for (const Row& r : {Row{32, 0, "Overbounds (frameVideo in ) 32 of [0..31]"},
                       Row{-1, 0, "Overbounds (frameVideo in ) -1 of [0..31]"},
                       Row{0, 448, "Overbounds (frameVideo in ) 448 of [0..447]"},
                       Row{0, -1, "Overbounds (frameVideo in ) -1 of [0..447]"}, Row{0, 6, ""}, Row{5, 0, ""}}) {
    ClearError();
    EXPECT_EQ(Show(r.nv, r.ntex, 0), -1) << r.nv << " " << r.ntex;
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(Pixel(0, 0, 0), (std::vector<int>{90, 90, 90, 90}));
  }
  ClearError();
  EXPECT_EQ(script_framevideomap(Args().I(0).I(448).I(0).V(0, 0, 0).V(8, 0, 0).V(8, 8, 0).V(0, 8, 0)), -1);
  EXPECT_EQ(Error(), "Overbounds (frameVideoMap in ) 448 of [0..447]");
  ClearError();
  EXPECT_EQ(script_framevideomap(Args().I(0).I(0).I(0).V(0, 0, 0).I(3).V(8, 8, 0).V(0, 8, 0)), -1);
  EXPECT_EQ(Error(), "Pointer is invalid.");
  EXPECT_EQ(Pixel(0, 0, 0), (std::vector<int>{90, 90, 90, 90}));
  ClearError();
  EXPECT_EQ(script_frameclear(Args().I(6)), -1);
  EXPECT_EQ(script_frameclear(Args().I(448)), -1);
  EXPECT_EQ(Error(), "Overbounds (frameClear in ) 448 of [0..447]");
  Scene.TextureUpdates[0].TextureChanged = 0;
  EXPECT_EQ(script_frameclear(Args().I(0)), 0);
  EXPECT_EQ(Pixel(0, 5, 5), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(Scene.TextureUpdates[0].TextureChanged, 0);
  // Cleared then mapped into the left half: the right half stays 0.
  EXPECT_EQ(script_framevideomap(Args().I(0).I(0).I(1).V(0, 0, 0).V(4, 0, 0).V(4, 8, 0).V(0, 8, 0)), 0);
  EXPECT_NE(Pixel(0, 1, 1), (std::vector<int>{0, 0, 0, 0}));
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) EXPECT_EQ(Pixel(0, x, y), (std::vector<int>{0, 0, 0, 0})) << x << ", " << y;
}

}  // namespace

namespace {

TEST_F(Video, ThePlayScript) {
  const std::vector<unsigned char> ten = frames::Bytes(frames::Fixture("ten.movie"));
  const std::vector<unsigned char> gif = frames::Bytes(frames::Fixture("three.gif"));
  const auto build = [&] {
    Settle();
    CacheVideoFree();
    FreeAllGifs();
    Scene.Renderer = &Render;
    ActualTextureScene = &Scene;
    frames::MakeTexture(0, 8, 8);
    frames::MakeBump(1, 4, 4);
    Scene.SavingInsideFile("ten.movie", ten.data(), (int)ten.size());
    Scene.SavingInsideFile("three.gif", gif.data(), (int)gif.size());
  };
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/media/videogif.qes"), build, 2, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
  const std::vector<std::string> want = {"10", "10", "0", "0", "0", "0", "-1", "3", "10", "0",
                                         "20", "-1", "1", "0", "30", "0", "10", "20", "30", "-1",
                                         "0", "0", "0", "0", "0", "0", "0", "-1"};
  EXPECT_EQ(play::EmittedTexts(run), want);
}

}  // namespace

namespace {

TEST_F(Video, EachSceneTabKeepsItsSlots) {
  alignas(8) unsigned char a[16] = {}, b[16] = {};
  ASSERT_LE(PlaybackTabBytes(), (long)sizeof a);
  frames::MakeTexture(0, 8, 8);
  ASSERT_EQ(Load(2, "ten.movie"), 10);
  Show(2, 0, 0);
  Show(2, 0, 6);  // in flight while the tabs change
  ASSERT_EQ(script_loadgif(Args().I(1).S("three.gif")), 3);
  SavePlaybackTab(a);
  LoadPlaybackTab(b, 0);  // a new tab: every slot empty
  EXPECT_EQ(nMOVIEIMAGES[2], 0);
  EXPECT_EQ(animated_gif[1], nullptr);
  Settle();
  EXPECT_EQ(frameVideoCache[2].frames[6], nullptr);
  ASSERT_EQ(Load(2, "three.movie"), 3);
  SavePlaybackTab(b);
  LoadPlaybackTab(a, 1);
  EXPECT_EQ(nMOVIEIMAGES[2], 10);
  ASSERT_NE(animated_gif[1], nullptr);
  EXPECT_EQ(animated_gif[1]->frameCount, 3);
  ASSERT_NE(frameVideoCache[2].frames[0], nullptr);
  Show(2, 0, 7);
  Settle();
  EXPECT_EQ(Pixel(0, 1, 1), Ten(7));
  SavePlaybackTab(a);
  LoadPlaybackTab(b, 1);
  EXPECT_EQ(nMOVIEIMAGES[2], 3);
  EXPECT_EQ(animated_gif[1], nullptr);
  ReleasePlaybackTab(b);
  EXPECT_EQ(nMOVIEIMAGES[2], 0);
  ReleasePlaybackTab(a);  // its slots, parked, released
}

}  // namespace

namespace {

// Every int argument at INT_MIN, -1, 0, the table's count and INT_MAX, the
// float at NaN and the infinities, on loaded and empty slots: a refusal or a
// defined result, and the texture keeps its size.
TEST_F(Video, ExtremeArguments) {
  frames::MakeTexture(0, 8, 8, 40);
  ASSERT_EQ(Load(0, "ten.movie"), 10);
  ASSERT_EQ(script_loadgif(Args().I(0).S("three.gif")), 3);
  const int ints[] = {INT_MIN, -1, 0, 10, 31, 32, 447, 448, INT_MAX};
  const float floats[] = {NAN, INFINITY, -INFINITY, -1e30f, 1e30f};
  for (int a : ints)
    for (int b : {0, INT_MIN, 448, 1}) {
      for (int n : ints) {
        ClearError();
        EXPECT_LE(Show(a, b, n), 0);
        EXPECT_LE(script_framevideodirect(Args().I(a).I(b).I(n)), 0);
        EXPECT_LE(script_framevideomap(Args().I(a).I(b).I(n).V(0, 0, 0).V(8, 0, 0).V(8, 8, 0).V(0, 8, 0)), 0);
        for (float f : floats)
          EXPECT_LE(script_framevideomapf(Args().I(a).I(b).I(n).V(f, 0, 0).V(1, f, 0).V(1, 1, 0).V(0, 1, 0)), 0);
        const int delays[] = {-1, 0, 10, 20, 30};
        const auto delay = [&](int r) {
          return std::find(std::begin(delays), std::end(delays), r) != std::end(delays);
        };
        EXPECT_TRUE(delay(script_framegif(Args().I(a).I(b).I(n))));
        EXPECT_TRUE(delay(script_framedarkgif(Args().I(a).I(b).I(n))));
        EXPECT_TRUE(delay(script_framegif_bump(Args().I(a).I(b).I(n))));
        for (float f : floats) {
          EXPECT_TRUE(delay(script_framegif_alpha(Args().I(a).I(b).I(n).F(f))));
          EXPECT_TRUE(
              delay(script_framegifmapf(Args().I(a).I(b).I(n).V(f, 0, 0).V(1, f, 0).V(1, 1, 0).V(0, 1, 0).I(n))));
          const int at = script_numframegif(Args().I(a).F(f));
          EXPECT_TRUE(at >= -1 && at < 3);
        }
        EXPECT_TRUE(delay(script_framegifmap(Args().I(a).I(b).I(n).V(0, 0, 0).V(8, 0, 0).V(8, 8, 0).V(0, 8, 0).I(n))));
      }
      Settle();
    }
  EXPECT_EQ(Scene.Textures[0].Width, 8);
  EXPECT_EQ(Scene.Textures[0].Height, 8);
  EXPECT_EQ(nMOVIEIMAGES[0], 10);
  for (int a : ints) {
    ClearError();
    EXPECT_LE(script_nbframesvideo(Args().I(a)), 10);
    EXPECT_LE(script_frameclear(Args().I(a)), 0);
    EXPECT_LE(script_freevideo(Args().I(a)), 0);
    EXPECT_LE(script_freegif(Args().I(a)), 0);
  }
  EXPECT_EQ(nMOVIEIMAGES[0], 0);
  EXPECT_EQ(animated_gif[0], nullptr);
}

}  // namespace

namespace {

TEST_F(Video, AFrameThatDoesNotDecodeKeepsThePreviousImage) {
  // Frame 1 of three: ten bytes that are no picture.
  const std::vector<unsigned char> three = frames::Bytes(frames::Fixture("three.movie"));
  unsigned offsets[3];
  ASSERT_EQ(MovieCountFrames(three.data(), (long long)three.size(), offsets, 3), 3);
  std::vector<unsigned char> bad(three.begin(), three.begin() + offsets[1]);
  const int ten = 10;
  bad.insert(bad.end(), (const unsigned char*)&ten, (const unsigned char*)&ten + 4);
  bad.insert(bad.end(), 10, 0x5a);
  bad.insert(bad.end(), three.begin() + offsets[2], three.end());
  ASSERT_EQ(Scene.SavingInsideFile("bad.movie", bad.data(), (int)bad.size()), 1);
  frames::MakeTexture(0, 4, 4, 60);
  ASSERT_EQ(Load(0, "bad.movie"), 3);
  EXPECT_EQ(Show(0, 0, 1), 0);  // at once: nothing to show
  EXPECT_EQ(Pixel(0, 1, 1), (std::vector<int>{60, 60, 60, 60}));
  EXPECT_EQ(Show(0, 0, 2), 0);
  Settle();
  EXPECT_EQ(Pixel(0, 1, 1), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(Show(0, 0, 1), 0);  // in the pool
  Settle();
  EXPECT_EQ(Pixel(0, 1, 1), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(frameVideoCache[0].frames[1], nullptr);
  EXPECT_EQ(script_framevideomap(Args().I(0).I(0).I(1).V(0, 0, 0).V(4, 0, 0).V(4, 4, 0).V(0, 4, 0)), 0);
  EXPECT_EQ(Pixel(0, 1, 1), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(Error(), "");
}

}  // namespace
