// Sprites: numbers and lookups by the four-byte key, the texture and corners of
// their quads, the limits of the list, the tab's copy, and the family's script
// in the three executors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scriptapi/world/sprites.h"
#include "world_fixture.h"

namespace {

class Sprites : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    nSpriteList = 0;
    world::WindowView();
  }
  void TearDown() override {
    nSpriteList = 0;
    Render.quadCount = 0;
    WorldTest::TearDown();
  }
  static int Add(const char* name, int nt, float x1 = 0, float y1 = 0, float x2 = 1, float y2 = 1) {
    return script_sprite_add(world::Args().S(name).I(nt).F(x1).F(y1).F(x2).F(y2));
  }
};

TEST_F(Sprites, NumbersFollowTheAddsAndStartAgainAfterAReset) {
  EXPECT_EQ(Add("a", 1), 0);
  EXPECT_EQ(Add("b", 1), 1);
  EXPECT_EQ(Add("a", 1), 2);  // added again: the lookup finds the first
  EXPECT_EQ(script_sprite_get_id(world::Args().S("a")), 0);
  EXPECT_EQ(script_sprite_reset(world::Args()), 0);
  EXPECT_EQ(Add("c", 1), 0);
  EXPECT_EQ(script_sprite_get_id(world::Args().S("a")), -1);
}

TEST_F(Sprites, NamesSharingTheirFirstFourBytesAreToldApart) {
  Add("ball", 1, 0, 0, 0.5f, 0.25f);
  Add("balloon", 2, 0.5f, 0, 1, 1);
  Add("ba", 3, 0, 0, 0.125f, 1);
  EXPECT_EQ(SpriteList[0].key, 0x62616C6Cu);
  EXPECT_EQ(SpriteList[1].key, 0x62616C6Cu);
  EXPECT_EQ(SpriteList[2].key, 0x62610000u);
  struct Row {
    const char* name;
    int id;
    float w, h;
  };
  for (const Row& r : {Row{"ball", 0, 0.5f, 0.25f}, Row{"balloon", 1, 0.5f, 1}, Row{"ba", 2, 0.125f, 1},
                       Row{"balls", -1, 0, 0}, Row{"", -1, 0, 0}}) {
    EXPECT_EQ(getSpriteNum(r.name), r.id) << r.name;
    EXPECT_EQ(script_sprite_get_id(world::Args().S(r.name)), r.id) << r.name;
    EXPECT_EQ(script_sprite_get_w(world::Args().S(r.name)), r.w) << r.name;
    EXPECT_EQ(script_sprite_get_h(world::Args().S(r.name)), r.h) << r.name;
    if (r.id >= 0) {
      EXPECT_EQ(script_sprite_get_w_id(world::Args().I(r.id)), r.w) << r.name;
      EXPECT_EQ(script_sprite_get_h_id(world::Args().I(r.id)), r.h) << r.name;
    }
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Sprites, AQuadOfTheSpritesTextureAndRectangle) {
  Add("left", 7, 0, 0, 0.5f, 1);
  Add("surface", 50040, 0.5f, 0, 1, 1);
  struct Row {
    int (*draw)(Variable*);
    bool byId, turned;
    int sprite, texture;
  };
  for (const Row& r : {Row{script_sprite_draw, false, false, 0, 7}, Row{script_sprite_draw_rot, false, true, 1, -3},
                       Row{script_sprite_draw_id, true, false, 1, -3},
                       Row{script_sprite_draw_rot_id, true, true, 0, 7}}) {
    world::Args args;
    if (r.byId)
      args.I(r.sprite);
    else
      args.S(SpriteList[r.sprite].name);
    args.I(10).I(20).I(30).I(40);
    if (r.turned) args.F(0.5f);
    args.F(1).F(0.5f).F(0.25f).F(1);
    Render.Flush();
    const int queued = Render.quadCount;
    EXPECT_EQ(r.draw(args), 0);
    EXPECT_EQ(Render.textures[0], r.texture) << r.sprite;
    EXPECT_EQ(Render.quadCount, queued + 1) << r.sprite;
  }
  // A name not in the list draws nothing.
  const int queued = Render.quadCount;
  script_sprite_draw(world::Args().S("none").I(0).I(0).I(8).I(8).F(1).F(1).F(1).F(1));
  EXPECT_EQ(Render.quadCount, queued);
  EXPECT_EQ(Error(), "");
}

TEST_F(Sprites, TheListsLimitsAreRefused) {
  using world::Args;
  Add("a", 1);
  struct Row {
    int (*call)(Variable*);
    float (*get)(Variable*);
    int id;
    const char* error;
  };
  for (const Row& r : {Row{script_sprite_draw_id, nullptr, 1, "Overbounds (spriteDrawId in ) 1 of [0..0]"},
                       Row{script_sprite_draw_rot_id, nullptr, -1, "Overbounds (spriteDrawRotId in ) -1 of [0..0]"},
                       Row{nullptr, script_sprite_get_w_id, 1, "Overbounds (spriteGetWidthById in ) 1 of [0..0]"},
                       Row{nullptr, script_sprite_get_h_id, -7, "Overbounds (spriteGetHeightById in ) -7 of [0..0]"}}) {
    Clear();
    const int queued = Render.quadCount;
    Args args;
    args.I(r.id).I(0).I(0).I(8).I(8).F(0).F(1).F(1).F(1).F(1);
    if (r.call)
      EXPECT_EQ(r.call(args), 0);
    else
      EXPECT_EQ(r.get(args), 0.0f);
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(Render.quadCount, queued);
  }
  // Names of 63 characters fit, of 64 not.
  Clear();
  EXPECT_EQ(Add(std::string(63, 'n').c_str(), 1), 1);
  EXPECT_EQ(Add(std::string(64, 'n').c_str(), 1), -1);
  EXPECT_EQ(Error(), "Error sprite name too long.");
  EXPECT_EQ(nSpriteList, 2);
  // A full list.
  Clear();
  nSpriteList = SPRITES;
  EXPECT_EQ(Add("z", 1), -1);
  EXPECT_EQ(Error(), "Overbounds (spriteAdd in ) 1024 of [0..1023]");
  EXPECT_EQ(nSpriteList, SPRITES);
}

TEST_F(Sprites, ATabKeepsItsOwnList) {
  Add("kept", 3);
  std::vector<char> block(static_cast<size_t>(WorldTabBytes()));
  SaveWorldTab(block.data());
  LoadWorldTab(nullptr, 0);
  EXPECT_EQ(nSpriteList, 0);
  LoadWorldTab(block.data(), 1);
  EXPECT_EQ(nSpriteList, 1);
  EXPECT_EQ(getSpriteNum("kept"), 0);
}

TEST(SpritesPlay, TheFamilyScript) {
  play::Open();
  nSpriteList = 0;
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/world/sprites.qes"), [] { nSpriteList = 0; }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(play::EmittedTexts(run), {"0", "1", "2", "1", "-1", "~0.5", "~1", "~0.5", "~0.25", "~0",
                                                "0", "0", "0", "0", "0"});
  EXPECT_EQ(run.phases[2].error, "Overbounds (spriteDrawId in CLOSE) 3 of [0..0]");
  nSpriteList = 0;
}

}  // namespace
