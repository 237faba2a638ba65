// The texture resize commands of the texture strip: the fixed sizes, the half
// and the doubling, each after the undo copy and with its tooltip.
#include "texture_fixture.h"

namespace resize_test {

enum { SLOT = 7, UPSCALE = 16053 };

class ResizeCommands : public TextureCommandTest {};

TEST_F(ResizeCommands, Sizes) {
  struct Case {
    const char* name;
    int id, w, h;
    std::vector<int> size;
    const char* tooltip;
  };
  const Case cases[] = {
      {"1024px of 512 x 512 leaves it", 15782, 512, 512, {512, 512}, "CONVERT TO 1024"},
      {"1024px of 2048 x 512: no side grows", 15782, 2048, 512, {1024, 512}, "CONVERT TO 1024"},
      {"256px of 300 x 300", 15780, 300, 300, {256, 256}, "CONVERT TO 256"},
      {"half of 301 x 200", 16264, 301, 200, {150, 100}, "CONVERT TO HALF"},
      {"upscale of 4096 x 2048", UPSCALE, 4096, 2048, {8192, 4096}, "UPSCALE TEXTURE 2X"},
      {"upscale past 4096 leaves it", UPSCALE, 4097, 2, {4097, 2}, "UPSCALE TEXTURE 2X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Texture(SLOT, c.w, c.h, Plain(c.w, c.h, 40, 80, 120, 255));
    Pick(SLOT);
    Run(c.id);
    EXPECT_EQ(Size(Scene.Textures[SLOT]), c.size);
    const Bytes out = Pixels(SLOT);
    EXPECT_EQ(out, Plain(c.size[0], c.size[1], 40, 80, 120, 255)) << "a plain texture stays plain";
    EXPECT_EQ(TEXTURE_NT, SLOT);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{c.tooltip});
    EXPECT_EQ(Size(Scene.BackupTextures[SLOT]), (std::vector<int>{c.w, c.h})) << "the undo copy";
  }
}

// Every size of the menu on a texture already within it: unchanged, yet the
// copy, the upload and the tooltip.
TEST_F(ResizeCommands, EveryEntry) {
  struct Case {
    int id;
    const char* tooltip;
  };
  const Case cases[] = {{15780, "CONVERT TO 256"},   {15781, "CONVERT TO 512"},   {16464, "CONVERT TO 768"},
                        {15782, "CONVERT TO 1024"},  {16468, "CONVERT TO 1536"},  {15783, "CONVERT TO 2048"},
                        {16434, "CONVERT TO 3072"},  {15789, "CONVERT TO 4096"},  {16047, "CONVERT TO 8192"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tooltip);
    Reset();
    Texture(SLOT, 200, 100, Pattern(200, 100));
    Pick(SLOT);
    Run(c.id);
    EXPECT_EQ(Pixels(SLOT), Pattern(200, 100));
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{c.tooltip});
    EXPECT_TRUE(Scene.BackupTextures[SLOT].Present);
  }
  // The side of each entry: a texture one texel wider than it shrinks to it
  // across, its one row stays.
  const int sides[] = {256, 512, 768, 1024, 1536, 2048, 3072};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(sides[k]);
    Reset();
    Texture(SLOT, sides[k] + 1, 1, Plain(sides[k] + 1, 1, 1, 2, 3, 4));
    Pick(SLOT);
    Run(cases[k].id);
    EXPECT_EQ(Size(Scene.Textures[SLOT]), (std::vector<int>{sides[k], 1}));
  }
}

TEST_F(ResizeCommands, SilentRefusals) {
  for (int id : {15782, 16264, (int)UPSCALE}) {
    for (int picked = 0; picked < 2; ++picked) {
      SCOPED_TRACE(testing::Message() << id << (picked ? " on an empty slot" : " without an entry"));
      Reset();
      Texture(SLOT + 1, 600, 2, Plain(600, 2, 1, 2, 3, 4));
      if (picked) Pick(SLOT);
      Run(id);
      EXPECT_EQ(Size(Scene.Textures[SLOT + 1]), (std::vector<int>{600, 2}));
      EXPECT_FALSE(Scene.BackupTextures[SLOT].Present);
      EXPECT_TRUE(Shown("tooltip").empty());
    }
  }
}

}  // namespace resize_test
