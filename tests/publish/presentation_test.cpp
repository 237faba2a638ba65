// The full-screen picture over the recording back end: the portion grid and its
// slots, the textures' pixels and render states, the nearest-pixel stretch of a
// picture written by tests/fixtures/drawings/write_png.py, the black buffer of
// an unread picture or another mode, and the slots past the texture table.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "../render/interface_fixture.h"
#include "fixture.h"
#include "publish/present/presentation.h"
#include "render/texture.h"
#include "temp_dir.h"

namespace {

std::vector<std::pair<int, int>> params;

class PresentationTest : public InterfaceTest {
 protected:
  TempDir dir;
  GESTION_PRESENTATION gp;
  void Screen(int w, int h) {
    Make();
    ASSERT_EQ(api->InitVideoWindowed(w, h, 0), 1);
    api->SetViewport(0, 0, w, h);
    DuzodClearLog();
    gp.SetAPI(api);
    gp.SetTextureBase(100);
    params.clear();
    api->paramsObserver = [](int kind, int value) {
      if (kind == 7) params.push_back({kind, value});
    };
  }
  void SetUp() override {}
  void TearDown() override {
    if (api) api->paramsObserver = nullptr;
    Drop();
  }
  // A 3 x 2 picture: red, green, blue over white, grey, black.
  std::string Picture() {
    const std::string path = dir.File("pic.png");
    const std::string command = "/usr/bin/python3 " + FixturePath("drawings/write_png.py") + " " + path +
                                " 3 2 255,0,0 0,255,0 0,0,255 255,255,255 128,128,128 0,0,0";
    EXPECT_EQ(system(command.c_str()), 0);
    return path;
  }
  const unsigned char* Texels(int slot) {
    const CTextureAPI* t = api->textureContainer ? api->textureContainer->get(slot) : nullptr;
    int w = 0, h = 0;
    bool mip = false;
    const unsigned char* p = t ? DuzodTexturePixels(t->getApiID(), &w, &h, &mip) : nullptr;
    return p && w == 256 && h == 256 ? p : nullptr;
  }
};

}  // namespace

TEST_F(PresentationTest, ScreenOf1024By768GivesFiveByFourPortions) {
  Screen(1024, 768);
  PRESENT p;
  INIT_GP = 0;
  gp.PRESENT_Begin(&p, 2, 0.5f, Picture().c_str(), 0);
  EXPECT_EQ(INIT_GP, 1);
  EXPECT_FLOAT_EQ(p.derived, 1.9f);
  EXPECT_EQ(p.uploaded, 0);
  EXPECT_EQ(gp.PRESENT_Do(&p), 0);
  EXPECT_EQ(p.uploaded, 1);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 5; ++j) {
      const bool inGrid = i < 5 && j < 4;
      EXPECT_EQ(api->GetWidthTexture(100 + i + 16 * j), inGrid ? 256 : 0) << i << " " << j;
    }
  // Four texture states around each of the 20 creations.
  ASSERT_EQ(params.size(), 80u);
  const std::vector<std::pair<int, int>> around = {{7, 8}, {7, 16}, {7, 9}, {7, 15}};
  const std::vector<std::pair<int, int>> firstFour(params.begin(), params.begin() + 4);
  EXPECT_EQ(firstFour, around);
  // The fifth column and the fourth row are empty; texel (0, 0) is red, and the
  // last row of portion (0, 2) (screen row 767) the picture's bottom row.
  for (int slot : {100 + 4, 100 + 16 * 3, 100 + 4 + 16 * 3}) {
    const unsigned char* t = Texels(slot);
    ASSERT_NE(t, nullptr);
    bool empty = true;
    for (int k = 0; k < 256 * 256 * 4; ++k) empty = empty && (k % 4 == 3 || t[k] == 0);
    EXPECT_TRUE(empty) << slot;
  }
  const unsigned char* first = Texels(100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[0], 255);
  EXPECT_EQ(first[1], 0);
  EXPECT_EQ(first[2], 0);
  // Column 342 is the picture's second column (342 x 3 / 1024 = 1.002), 341 the first.
  const unsigned char* second = Texels(101);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second[(341 - 256) * 4], 255);
  EXPECT_EQ(second[(341 - 256) * 4 + 1], 0);
  EXPECT_EQ(second[(342 - 256) * 4], 0);
  EXPECT_EQ(second[(342 - 256) * 4 + 1], 255);
  // Screen row 384 is the bottom row (384 x 2 / 768 = 1): grey at column 400.
  const unsigned char* middle = Texels(101 + 16);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle[((384 - 256) * 256 + 400 - 256) * 4], 128);
  EXPECT_EQ(middle[((383 - 256) * 256 + 400 - 256) * 4 + 1], 255);  // the row above: green

  // Each later call only draws: one texture, one quad and one flush a portion.
  params.clear();
  DuzodClearLog();
  gp.PRESENT_Do(&p);
  EXPECT_TRUE(params.empty());
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 20);
  gp.PRESENT_End(&p);
  EXPECT_EQ(p.uploaded, 0);
  EXPECT_TRUE(p.buffer.empty());
  EXPECT_EQ(api->GetWidthTexture(100), 0);
  EXPECT_EQ(api->GetWidthTexture(104 + 48), 0);
}

TEST_F(PresentationTest, UnreadPicturesAndOtherModesLeaveBlack) {
  Screen(300, 200);
  struct Case {
    std::string path;
    int mode;
  } cases[] = {{Picture(), 1}, {Picture(), 3}, {dir.File("missing.png"), 0}, {dir.File("pic.txt"), 2}};
  for (const Case& c : cases) {
    PRESENT p;
    gp.PRESENT_Begin(&p, 0, 0, c.path.c_str(), c.mode);
    ASSERT_EQ(p.buffer.size(), 300u * 200 * 3);
    bool black = true;
    for (unsigned char b : p.buffer) black = black && b == 0;
    EXPECT_TRUE(black) << c.path << " " << c.mode;
    EXPECT_FLOAT_EQ(p.derived, 0);
  }
  PRESENT p;
  gp.PRESENT_Begin(&p, 0, 0, Picture().c_str(), 2);
  EXPECT_EQ(p.buffer[0], 255);
  EXPECT_EQ(p.buffer[(199 * 300 + 299) * 3], 0);  // bottom right: black
  EXPECT_EQ(p.buffer[(199 * 300) * 3], 255);      // bottom left: white
}

TEST_F(PresentationTest, PortionsPastTheTextureTableAreNotMade) {
  Screen(4200, 300);  // 17 columns: the seventeenth would take the next row's first slot
  gp.SetTextureBase(TEXTURE_SLOTS - 20);
  ASSERT_EQ(api->width, 4200);
  EXPECT_EQ(gp.PortionSlot(3, 0), TEXTURE_SLOTS - 17);
  EXPECT_EQ(gp.PortionSlot(16, 0), -1);
  EXPECT_EQ(gp.PortionSlot(4, 1), -1);  // past the table
  PRESENT p;
  gp.PRESENT_Begin(&p, 0, 0, nullptr, 1);
  gp.PRESENT_Do(&p);
  // Row 0's first sixteen portions and row 1's first four, inside the table.
  EXPECT_EQ(params.size(), 20u * 4);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 20);
  EXPECT_EQ(api->GetWidthTexture(TEXTURE_SLOTS - 1), 256);
  gp.PRESENT_End(&p);
  for (int s = TEXTURE_SLOTS - 20; s < TEXTURE_SLOTS; ++s) EXPECT_EQ(api->GetWidthTexture(s), 0);
}
