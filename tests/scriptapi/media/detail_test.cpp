// Dynamic texture detail: switches at once for slots with pixels, decodes on
// the pool (the opacity passed to the readers, the later copy winning) and
// switches at the poll after the frame step applied the pixels; slots without
// copies stay at low detail; the distance choice over added objects and
// clones; the play script in each executor.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "image/png.h"  // Required for: PNG_Opacity
#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "script/expression.h"
#include "scriptapi/media/detail.h"
#include "scriptapi/media/pool.h"
#include "scriptapi/script_textures.h"
#include "script_args.h"

namespace detail_cases {

using Args = ::ScriptArgs;

int Pattern(int x, int y, int c) { return (7 * x + 13 * y + 29 * c + 3) % 256; }

unsigned char* Copy(const std::vector<unsigned char>& v) {
  unsigned char* p = static_cast<unsigned char*>(malloc(v.size()));
  memcpy(p, v.data(), v.size());
  return p;
}

std::vector<unsigned char> Fixture(const char* name) {
  return ReadFixture(std::string("scriptapi/media/images/") + name);
}

class Detail : public ::testing::Test {
 protected:
  void SetUp() override {
    play::Open();
    Clear();
  }
  void TearDown() override { Clear(); }
  static void Clear() {
    MediaPoolShutdown();
    MediaFinishedJobsHook = nullptr;
    DetailResetLoading();
    for (int n = 0; n < Scene.nbAdded; ++n) {
      if (Scene.Added[n]) Scene.Added[n]->Free();
      delete Scene.Added[n];
      Scene.Added[n] = nullptr;
    }
    Scene.nbAdded = 0;
    Scene.nbClones = 0;
    Scene.FreeTextureSlots();
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      Scene.Textures[s].Status = Scene.BumpMaps[s].Status = 0;
      Scene.Textures[s].FullOnRenderer = Scene.BumpMaps[s].FullOnRenderer = 0;
    }
    Scene.Renderer = &Render;
    Scene.BumpMapsOn = 1;
    ActualScene = &Scene;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  // A present dynamic 4 x 4 slot at low detail with its 512 x 512 copy; pixels when given.
  static TextureSlot& Dynamic(int s, bool pixels, int opacity = 100) {
    TextureSlot& t = Scene.Textures[s];
    t.Present = 1;
    t.Width = t.Height = 4;
    t.Status = 1;
    t.FullOnRenderer = 0;
    t.Opacity = static_cast<unsigned char>(opacity);
    std::vector<unsigned char> px(64, 33);
    t.Reduced = QEL::StrechRGBATo512(px.data(), 4, 4);
    if (pixels) t.Pixels = Copy(px);
    return t;
  }
  static int AddCube(int slot, float x, bool visible = true) {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    o->SetTexture(slot);
    o->M.Id();
    o->M.m[12] = x;
    const int n = Scene.nbAdded++;
    Scene.Added[n] = o;
    Scene.AddedVisible[n] = visible ? 1 : 0;
    return n;
  }
  static void Frame() {
    MediaPoolWaitBelow(nullptr, 0);
    UPDATEMEGAZOB();
  }
  static int Details(int nt) { return script_get_texture_added_textures_low(Args().I(nt)); }
  static int Set(int nt, int state) { return script_set_texture_added_textures_low(Args().I(nt).I(state)); }
  static int Poll() { return script_poll_added_textures_low(Args()); }
};

TEST_F(Detail, SlotsWithPixelsSwitchAtOnceAndAbsentOnesReadMinusOne) {
  EXPECT_EQ(Details(3), -1);
  for (int nt : {-1, 448, INT_MIN, INT_MAX}) {
    EXPECT_EQ(Details(nt), -1);
    EXPECT_EQ(Set(nt, 1), -1);
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  Dynamic(3, true);
  EXPECT_EQ(Details(3), 0);
  EXPECT_EQ(Set(3, 1), 1);
  EXPECT_EQ(MediaPoolInFlight(), 0);  // no decode
  EXPECT_EQ(Details(3), 1);
  EXPECT_EQ(Render.GetWidthTexture(3), 4);
  EXPECT_EQ(Set(3, 1), 0);
  EXPECT_EQ(Set(3, 7), 0);
  EXPECT_EQ(Set(3, 0), 1);
  EXPECT_EQ(Details(3), 0);
  EXPECT_EQ(Render.GetWidthTexture(3), 512);
  EXPECT_EQ(Set(3, 0), 0);
  // A slot that is not dynamic never switches.
  Dynamic(4, true).Status = 0;
  EXPECT_EQ(Set(4, 1), 0);
  EXPECT_EQ(Details(4), 0);
}

TEST_F(Detail, ADecodeRunsOnThePoolWithTheSlotsOpacityAndSwitchesAtThePoll) {
  PNG_Opacity = 10;
  TextureSlot& t = Dynamic(5, false, 50);
  const std::vector<unsigned char> png = Fixture("rgb4.png");
  t.Packed = Copy(png);
  t.PackedSize = static_cast<int>(png.size());
  EXPECT_EQ(Set(5, 1), 1);
  EXPECT_EQ(DetailLoadingState(&Scene, 5, false), DETAIL_DECODING);
  // In flight: a second switch up and a switch down do nothing.
  EXPECT_EQ(Set(5, 1), 0);
  EXPECT_EQ(Set(5, 0), 0);
  MediaPoolWaitBelow(nullptr, 0);
  EXPECT_EQ(t.Pixels, nullptr);  // the worker wrote nothing
  EXPECT_EQ(Poll(), 0);
  UPDATEMEGAZOB();
  ASSERT_NE(t.Pixels, nullptr);
  EXPECT_EQ(DetailLoadingState(&Scene, 5, false), DETAIL_DECODED);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(t.Pixels[4 * i], Pattern(i % 4, i / 4, 0));
    EXPECT_EQ(t.Pixels[4 * i + 3], 50 * 255 / 100) << "the opacity argument, not the reader's shared one";
  }
  EXPECT_EQ(PNG_Opacity, 10);
  EXPECT_EQ(Details(5), 0);
  EXPECT_EQ(Poll(), 1);
  EXPECT_EQ(Details(5), 1);
  EXPECT_EQ(Render.GetWidthTexture(5), 4);
  EXPECT_EQ(Poll(), 0);
  PNG_Opacity = 255;
}

TEST_F(Detail, TheJpeg2000CopyWinsAndTheBumpDecodesItsOwn) {
  const struct {
    const char* png;
    const char* j2k;
    int alpha_of_pixel_5;  // pixel (1, 1)
  } rows[] = {
      {"rgb4.png", "rgba4.j2k", Pattern(1, 1, 3)},  // both: the later one
      {nullptr, "rgb4.j2k", 60 * 255 / 100},         // three channels take the opacity
      {"rgb4.png", "grey4.j2k", 60 * 255 / 100},     // a grey one is no texture: the PNG stays
  };
  for (const auto& r : rows) {
    Clear();
    TextureSlot& t = Dynamic(6, false, 60);
    if (r.png) {
      const std::vector<unsigned char> png = Fixture(r.png);
      t.Packed = Copy(png);
      t.PackedSize = static_cast<int>(png.size());
    }
    const std::vector<unsigned char> j2k = Fixture(r.j2k);
    t.PackedJ2K = Copy(j2k);
    t.PackedJ2KSize = static_cast<int>(j2k.size());
    ASSERT_EQ(Set(6, 1), 1) << r.j2k;
    Frame();
    ASSERT_NE(t.Pixels, nullptr) << r.j2k;
    EXPECT_EQ(t.Pixels[5 * 4 + 1], Pattern(1, 1, 1)) << r.j2k;
    EXPECT_EQ(t.Pixels[5 * 4 + 3], r.alpha_of_pixel_5) << r.j2k;
    EXPECT_EQ(Poll(), 1);
  }
  // The bump map's heights from its JPEG 2000 copy.
  Clear();
  Dynamic(7, true);
  TextureSlot& b = Scene.BumpMaps[7];
  b.Present = 1;
  b.Width = b.Height = 4;
  b.Status = 1;
  const std::vector<unsigned char> grey = Fixture("grey4.j2k");
  b.PackedJ2K = Copy(grey);
  b.PackedJ2KSize = static_cast<int>(grey.size());
  EXPECT_EQ(Set(7, 1), 1);  // the texture at once, the bump decoding
  EXPECT_EQ(Details(7), 1);
  EXPECT_EQ(DetailLoadingState(&Scene, 7, true), DETAIL_DECODING);
  Frame();
  ASSERT_NE(b.Pixels, nullptr);
  EXPECT_EQ(b.Pixels[6], Pattern(2, 1, 0));
  EXPECT_EQ(Poll(), 1);
  EXPECT_EQ(b.FullOnRenderer, 1);
}

TEST_F(Detail, ASlotWithNeitherCopyStaysAtLowDetail) {
  Dynamic(8, false);
  EXPECT_EQ(Set(8, 1), 0);
  EXPECT_EQ(DetailLoadingState(&Scene, 8, false), DETAIL_IDLE);
  EXPECT_EQ(MediaPoolInFlight(), 0);
  // Copies that do not decode: back to idle, at low detail.
  TextureSlot& t = Dynamic(9, false);
  t.Packed = static_cast<unsigned char*>(calloc(40, 1));
  t.PackedSize = 40;
  EXPECT_EQ(Set(9, 1), 1);
  Frame();
  EXPECT_EQ(DetailLoadingState(&Scene, 9, false), DETAIL_IDLE);
  EXPECT_EQ(Poll(), 0);
  EXPECT_EQ(Details(9), 0);
  EXPECT_EQ(t.Pixels, nullptr);
}

TEST_F(Detail, ADecodeForAResizedSlotOrAGoneSceneIsDropped) {
  TextureSlot& t = Dynamic(10, false);
  const std::vector<unsigned char> png = Fixture("rgb4.png");
  t.Packed = Copy(png);
  t.PackedSize = static_cast<int>(png.size());
  ASSERT_EQ(Set(10, 1), 1);
  MediaPoolWaitBelow(nullptr, 0);
  t.Width = 8;  // resized meanwhile
  UPDATEMEGAZOB();
  EXPECT_EQ(t.Pixels, nullptr);
  EXPECT_EQ(DetailLoadingState(&Scene, 10, false), DETAIL_IDLE);
  t.Width = 4;
  // A secondary scene freed before its result is applied.
  QEL* other = new QEL;
  SecondaryScene* s = new SecondaryScene;
  s->scene = other;
  SCENES[30] = s;
  other->Renderer = &Render;
  TextureSlot& o = other->Textures[2];
  o.Present = 1;
  o.Width = o.Height = 4;
  o.Status = 1;
  o.FullOnRenderer = 0;
  o.Packed = Copy(png);
  o.PackedSize = static_cast<int>(png.size());
  ActualScene = other;
  ASSERT_EQ(Set(2, 1), 1);
  ActualScene = &Scene;
  MediaPoolWaitBelow(nullptr, 0);
  SCENES[30] = nullptr;
  UPDATEMEGAZOB();
  EXPECT_EQ(o.Pixels, nullptr);
  other->FreeTextureSlots();
  delete other;
  delete s;
}

TEST_F(Detail, NearObjectsWinTheirSlotsAndZeroRadiusMakesEveryoneFar) {
  Dynamic(1, true);
  Dynamic(2, true);
  Dynamic(3, true);
  const int near = AddCube(1, 0);
  AddCube(1, 100);
  AddCube(2, 100);
  AddCube(3, 1, false);  // hidden: no opinion
  AddCube(40, 0);        // slot 40 is not dynamic
  Args p;
  p.V(0, 0, 0).F(10);
  EXPECT_EQ(script_process_added_textures_low(p), 1);  // slot 1 up, slot 2 already low
  EXPECT_EQ(Details(1), 1);
  EXPECT_EQ(Details(2), 0);
  EXPECT_EQ(Details(3), 0);
  EXPECT_EQ(Set(2, 1), 1);
  EXPECT_EQ(Set(3, 1), 1);
  Args zero;
  zero.V(0, 0, 0).F(0);
  EXPECT_EQ(script_process_added_textures_low(zero), 2);  // slots 1 and 2 down; 3 has only a hidden user
  EXPECT_EQ(Details(1), 0);
  EXPECT_EQ(Details(2), 0);
  EXPECT_EQ(Details(3), 1);
  Args nan;
  nan.V(0, 0, 0).F(__builtin_nanf(""));
  EXPECT_EQ(script_process_added_textures_low(nan), 0);
  // One object's slots.
  EXPECT_EQ(script_set_added_textures_low(Args().I(near).I(1)), 1);
  EXPECT_EQ(Details(1), 1);
  EXPECT_EQ(script_set_added_textures_low(Args().I(near).I(1)), 0);
  EXPECT_EQ(script_set_added_textures_low(Args().I(Scene.nbAdded).I(1)), 0);
  EXPECT_EQ(std::string(SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(std::string(SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : ""), "setAddedTexturesDetails");
}

TEST_F(Detail, ClonesOfAddedObjectsChooseByTheirOwnPosition) {
  Dynamic(1, true);
  AddCube(1, 500);  // the added object itself is far, but clones are asked here
  Scene.nbClones = 2;
  for (Clone& c : Scene.Clones) c.CloneKind = 0;
  Scene.Clones[0].CloneKind = 2;
  Scene.Clones[0].Source = 0;
  Scene.Clones[0].Visible = 1;
  Scene.Clones[0].Position = CVector{2, 0, 0};
  Scene.Clones[1].CloneKind = 1;  // another kind: no opinion
  Scene.Clones[1].Source = 0;
  Scene.Clones[1].Visible = 1;
  Scene.Clones[1].Position = CVector{900, 0, 0};
  Args p;
  p.V(0, 0, 0).F(5);
  EXPECT_EQ(script_process_clones_textures_low(p), 1);
  EXPECT_EQ(Details(1), 1);
  Scene.Clones[0].Position = CVector{20, 0, 0};
  EXPECT_EQ(script_process_clones_textures_low(p), 1);
  EXPECT_EQ(Details(1), 0);
  Scene.Clones[0].Source = 7;  // past the added objects
  EXPECT_EQ(script_process_clones_textures_low(p), 0);
  Scene.nbClones = 0;
}

TEST_F(Detail, ThePlayScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::FixtureScript("scriptapi/media/detail.qes"),
      [] {
        Clear();
        Dynamic(1, true);
        AddCube(1, 0);
      },
      1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"-1", "0", "1", "1", "1", "0", "1", "0", "1", "1", "0", "0"}));
  Clear();
}

}  // namespace detail_cases
