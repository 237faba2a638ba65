// A texture command, the texture Undo and the command again, compared as
// saved scene files byte for byte: the Undo gives back the file saved before
// the command, a second Undo changes nothing, and the command again gives the
// file saved after it.
#include <functional>

#include "texture_fixture.h"

namespace undo_test {

enum { SLOT = 3, UNDO = 16087 };

class TextureUndoRows : public TextureCommandTest {};

TEST_F(TextureUndoRows, CommandUndoAndAgain) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
  };
  const std::function<void()> texture = [] { Texture(SLOT, 6, 4, Pattern(6, 4)); };
  const std::function<void()> bumped = [] {
    Texture(SLOT, 6, 4, Pattern(6, 4));
    Bytes heights(300 * 40);
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = (unsigned char)(i * 7);
    Bump(SLOT, 300, 40, heights);
  };
  const std::function<void()> wide = [] { Texture(SLOT, 300, 40, Pattern(300, 40)); };
  // The clipboard holds another slot's texture.
  const std::function<void()> clipboard = [bumped] {
    bumped();
    Texture(SLOT + 1, 5, 5, Plain(5, 5, 200, 10, 90, 128));
    Pick(SLOT + 1);
    Run(15776);
  };
  const Case cases[] = {
      {"Darker", 15761, texture},
      {"Intensity Alpha", 16040, texture},
      {"More Contrast", 16225, texture},
      {"Extend Alpha More", 16063, texture},
      {"Bump Resize 256px", 15784, bumped},
      {"Bump Resize /2", 16265, bumped},
      {"Bump Upscale 2x", 16054, bumped},
      {"Upscale Both 2x", 16055, bumped},
      {"Flip Horizontal", 15757, bumped},
      {"Rotate", 15759, bumped},
      {"Repeat x2 (flip)", 16474, bumped},
      {"Raccordable", 15788, bumped},
      {"Paste", 15777, clipboard},
      {"Paste Alpha", 15849, clipboard},
      {"Resize 256px", 15780, wide},
      {"Resize /2", 16264, wide},
      {"Upscale 2x", 16053, wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.state();
    Pick(SLOT);
    const Bytes before = Save("before.qel");
    const Bytes pixels = Pixels(SLOT), heights = Heights(SLOT);
    Run(c.id);
    const Bytes after = Save("after.qel");
    EXPECT_NE(after, before);
    Run(UNDO);
    EXPECT_EQ(Pixels(SLOT), pixels);
    EXPECT_EQ(Heights(SLOT), heights);
    EXPECT_EQ(Save("undone.qel"), before);
    Run(UNDO);  // the copy is used up
    EXPECT_EQ(Save("undone twice.qel"), before);
    Run(c.id);
    EXPECT_EQ(Save("again.qel"), after);
    EXPECT_TRUE(Log().empty());
  }
}

// The undo copy is the slot as the last copying command found it: a bump map
// of an older copy does not come back with a newer copy's texture.
TEST_F(TextureUndoRows, TheCopyIsTheLastCommandsWhole) {
  Texture(SLOT, 8, 8, Pattern(8, 8));
  Bump(SLOT, 300, 40, Bytes(300 * 40, 33));
  Pick(SLOT);
  Run(15784);  // bump resize: copies the texture and the 300 x 40 bump map
  Run(15753);  // bump removed, no copy
  const Bytes texture = Pixels(SLOT);
  Run(15761);  // darker: copies the texture alone
  Run(15756);  // generate: a bump map of the darker texture, no copy
  const Bytes generated = Heights(SLOT);
  ASSERT_EQ(generated.size(), 64u);
  Run(UNDO);
  EXPECT_EQ(Pixels(SLOT), texture);
  EXPECT_EQ(Heights(SLOT), generated);
  EXPECT_EQ(Size(Scene.BumpMaps[SLOT]), (std::vector<int>{8, 8}));
}

// A paste from a clipboard without bump map removes the slot's; the Undo puts
// it back with the texture.
TEST_F(TextureUndoRows, TheUndoGivesBackARemovedBumpMap) {
  Texture(SLOT + 1, 2, 2, Pattern(2, 2));
  Pick(SLOT + 1);
  Run(15776);
  Texture(SLOT, 4, 3, Pattern(4, 3));
  Bump(SLOT, 4, 3, Bytes(12, 44));
  Pick(SLOT);
  Run(15777);
  EXPECT_FALSE(Scene.BumpMaps[SLOT].Present);
  Run(UNDO);
  EXPECT_EQ(Pixels(SLOT), Pattern(4, 3));
  EXPECT_EQ(Heights(SLOT), Bytes(12, 44));
  Run(UNDO);
  EXPECT_EQ(Heights(SLOT), Bytes(12, 44));
}

}  // namespace undo_test
