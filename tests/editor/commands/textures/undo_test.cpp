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
  const Case cases[] = {
      {"Darker", 15761, texture},
      {"Intensity Alpha", 16040, texture},
      {"More Contrast", 16225, texture},
      {"Extend Alpha More", 16063, texture},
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

}  // namespace undo_test
