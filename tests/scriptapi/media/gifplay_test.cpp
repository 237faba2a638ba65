// Animated GIFs in textures: the frame at a time over the delays 10, 20 and
// 30 (gifsicle's file), the frame built-ins' delays, whitening and alphas, the
// grey heights of a bump, the luminance-blended map, the loads and their
// refusals.
#include <limits.h>
#include <math.h>

#include "frames_fixture.h"
#include "image/gif.h"

namespace {

using frames::Args;

class GifPlay : public frames::FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    frames::MakeTexture(0, 4, 4, 100);
    ASSERT_EQ(script_loadgif(Args().I(2).S("three.gif")), 3);
  }
};

TEST_F(GifPlay, TheFrameAtATimeLoopsOverTheDelays) {
  ASSERT_NE(animated_gif[2], nullptr);
  EXPECT_EQ(animated_gif[2]->totalDelay, 60);
  struct Row {
    float time;
    int frame;
  };
  for (const Row& r : {Row{0, 0}, Row{6, 0}, Row{7, 1}, Row{18, 1}, Row{19, 2}, Row{36, 2}, Row{37, 0},
                       Row{-1, 0}, Row{NAN, 0}, Row{INFINITY, 0}, Row{-INFINITY, 0}, Row{216000, 2}})
    EXPECT_EQ(script_numframegif(Args().I(2).F(r.time)), r.frame) << r.time;
  EXPECT_EQ(script_numframegif(Args().I(3).F(7)), -1);  // empty slot
  EXPECT_EQ(Error(), "");
  // Delays that add up to nothing: the first frame.
  GIF_FRAMES still = *animated_gif[2];
  still.totalDelay = still.delays[0] = still.delays[1] = still.delays[2] = 0;
  EXPECT_EQ(GifFrameAt(&still, 50), 0);
}

TEST_F(GifPlay, FramesGiveTheirDelaysAndABadFrameWhitens) {
  struct Row {
    int n, result, r, g, b, a;
  };
  for (const Row& r : {Row{0, 10, 255, 255, 255, 255}, Row{1, 20, 0, 0, 0, 255}, Row{2, 30, 255, 0, 0, 255},
                       Row{3, 0, 255, 255, 255, 255}, Row{-1, 0, 255, 255, 255, 255},
                       Row{INT_MIN, 0, 255, 255, 255, 255}, Row{INT_MAX, 0, 255, 255, 255, 255}}) {
    frames::MakeTexture(0, 4, 4, 100);
    EXPECT_EQ(script_framegif(Args().I(2).I(0).I(r.n)), r.result) << r.n;
    EXPECT_EQ(Scene.TextureUpdates[0].TextureChanged, 1);
    const std::vector<unsigned char> p = frames::Pixels(0);
    for (size_t i = 0; i < p.size(); i += 4)
      ASSERT_EQ(std::vector<int>(p.begin() + i, p.begin() + i + 4), (std::vector<int>{r.r, r.g, r.b, r.a})) << r.n;
  }
}

TEST_F(GifPlay, TheAlphaForms) {
  struct Row {
    const char* form;
    int n;
    float alpha;
    int want;
  };
  for (const Row& r : {Row{"alpha", 0, 1.5f, 255}, Row{"alpha", 0, -1, 0}, Row{"alpha", 0, 0.5f, 127},
                       Row{"alpha", 0, NAN, 0}, Row{"alpha", 0, INFINITY, 255}, Row{"dark", 0, 0, 255},
                       Row{"dark", 1, 0, 0}, Row{"dark", 2, 0, 76}}) {
    frames::MakeTexture(0, 4, 4, 100);
    const int got = r.form[0] == 'a' ? script_framegif_alpha(Args().I(2).I(0).I(r.n).F(r.alpha))
                                     : script_framedarkgif(Args().I(2).I(0).I(r.n));
    EXPECT_EQ(got, 10 * (r.n + 1)) << r.form;
    EXPECT_EQ(frames::Pixels(0)[3], r.want) << r.form << " " << r.n << " " << r.alpha;
  }
}

TEST_F(GifPlay, TheBumpTakesGreyHeights) {
  frames::MakeBump(1, 3, 2);
  EXPECT_EQ(script_framegif_bump(Args().I(2).I(1).I(2)), 30);
  EXPECT_EQ(Scene.TextureUpdates[1].BumpChanged, 1);
  const TextureSlot& b = Scene.BumpMaps[1];
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.Pixels[i], 76) << i;  // (3 x 255) / 10
  EXPECT_EQ(script_framegif_bump(Args().I(2).I(1).I(9)), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.Pixels[i], 255) << i;
  EXPECT_EQ(script_framegif_bump(Args().I(2).I(3).I(0)), -1);  // no bump in slot 3
  EXPECT_EQ(Error(), "");
}

TEST_F(GifPlay, ABlackPixelMappedByLuminanceKeepsTheDestinationScaled) {
  frames::MakeTexture(0, 8, 8, 200);
  const int got = script_framegifmap(Args().I(2).I(0).I(1).V(0, 0, 0).V(8, 0, 0).V(8, 8, 0).V(0, 8, 0).I(1));
  EXPECT_EQ(got, 20);
  const std::vector<unsigned char> p = frames::Pixels(0);
  EXPECT_EQ(p[0], (200 * 255) >> 8);
  EXPECT_EQ(p[(7 * 8 + 6) * 4 + 2], (200 * 255) >> 8);
  EXPECT_EQ(p[(7 * 8 + 7) * 4], 200);  // the last column is not drawn
  // Opaque red by its own alpha; the float form in texture units.
  frames::MakeTexture(0, 8, 8, 200);
  EXPECT_EQ(script_framegifmapf(Args().I(2).I(0).I(2).V(0, 0, 0).V(1, 0, 0).V(1, 1, 0).V(0, 1, 0).I(0)), 30);
  const std::vector<unsigned char> q = frames::Pixels(0);
  EXPECT_EQ(std::vector<int>(q.begin(), q.begin() + 4), (std::vector<int>{254, 0, 0, 254}));
  // Not a frame: nothing drawn.
  frames::MakeTexture(0, 8, 8, 200);
  Scene.TextureUpdates[0].TextureChanged = 0;
  EXPECT_EQ(script_framegifmap(Args().I(2).I(0).I(3).V(0, 0, 0).V(8, 0, 0).V(8, 8, 0).V(0, 8, 0).I(1)), 0);
  EXPECT_EQ(frames::Pixels(0)[0], 200);
  EXPECT_EQ(Scene.TextureUpdates[0].TextureChanged, 0);
}

TEST_F(GifPlay, LoadsAndTheirRefusals) {
  // An occupied slot keeps its animation, silently.
  GIF_FRAMES* kept = animated_gif[2];
  EXPECT_EQ(script_loadgif(Args().I(2).S("grey.gif")), -1);
  EXPECT_EQ(animated_gif[2], kept);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_loadgif(Args().I(3).S("grey.gif")), 2);
  EXPECT_EQ(animated_gif[3]->width, 20);
  // Missing, refused by the path check, or not a GIF: the missing-file result.
  for (const char* name : {"nosuch.gif", "../video/three.gif", "/etc/passwd", "", "three.movie"}) {
    ClearError();
    EXPECT_EQ(script_loadgif(Args().I(4).S(name)), -1) << name;
    EXPECT_EQ(Error(), "Error reading file.") << name;
    EXPECT_EQ(ErrorFn(), "loadGIF");
    EXPECT_EQ(animated_gif[4], nullptr);
  }
  // A stored file of the scene comes first.
  const std::vector<unsigned char> grey = frames::Bytes(frames::Fixture("grey.gif"));
  ASSERT_EQ(Scene.SavingInsideFile("three.gif", grey.data(), (int)grey.size()), 1);
  EXPECT_EQ(script_loadgif(Args().I(5).S("three.gif")), 2);
  EXPECT_EQ(script_freegif(Args().I(5)), 0);
  EXPECT_EQ(script_freegif(Args().I(5)), 0);  // already empty
  EXPECT_EQ(animated_gif[5], nullptr);
  EXPECT_EQ(script_freeallgifs(Args()), 0);
  for (GIF_FRAMES* g : animated_gif) EXPECT_EQ(g, nullptr);
}

TEST_F(GifPlay, SlotsOutsideTheTablesAreRefused) {
  struct Row {
    int nv, ntex;
    const char* error;
  };
  for (const Row& r : {Row{32, 0, "Overbounds (frameGIF in ) 32 of [0..31]"},
                       Row{-1, 0, "Overbounds (frameGIF in ) -1 of [0..31]"},
                       Row{2, 448, "Overbounds (frameGIF in ) 448 of [0..447]"},
                       Row{2, INT_MIN, "Overbounds (frameGIF in ) -2147483648 of [0..447]"}, Row{2, 5, ""},
                       Row{7, 0, ""}}) {
    ClearError();
    frames::MakeTexture(0, 4, 4, 100);
    EXPECT_EQ(script_framegif(Args().I(r.nv).I(r.ntex).I(0)), -1) << r.nv << " " << r.ntex;
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(frames::Pixels(0)[0], 100);
  }
  ClearError();
  EXPECT_EQ(script_loadgif(Args().I(32).S("three.gif")), -1);
  EXPECT_EQ(Error(), "Overbounds (loadGIF in ) 32 of [0..31]");
  ClearError();
  EXPECT_EQ(script_framegif_bump(Args().I(2).I(-1).I(0)), -1);
  EXPECT_EQ(Error(), "Overbounds (frameGIFBump in ) -1 of [0..447]");
  ClearError();
  // A pixel argument without room for x and y.
  EXPECT_EQ(script_framegifmap(Args().I(2).I(0).I(0).V(0, 0, 0).I(0).V(8, 8, 0).V(0, 8, 0).I(1)), -1);
  EXPECT_EQ(Error(), "Pointer is invalid.");
}

}  // namespace
