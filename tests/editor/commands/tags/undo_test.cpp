// A command, its undo and the command again, compared as saved scene files
// byte for byte: the undo gives back the file saved before the command and
// the same command again gives the file saved after it.
#include <functional>

#include "tags_fixture.h"

namespace {

class UndoRows : public TagsTest {
 protected:
  // Three world objects, the last one current, the middle one previous.
  static void ThreeObjects() {
    const float sizes[3] = {1.0f, 2.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
      CObject3D* o = Box(i == 0 ? "floor" : i == 1 ? "wall" : "crate", sizes[i], 1);
      o->Coo.Init(3.0f * i, 0.25f, -1.0f);
      o->Rot.Init(0, 15.0f * i, 0);
      AddWorld(o);
    }
    Scene.Focus = 2;
    Scene.FocusOld = 1;
  }
};

TEST_F(UndoRows, CommandUndoAndAgain) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"OEF 7 on the current object", 304, [] {}, {"OEF 7"}},
      {"OEF 50 on a selection", 316,
       [] {
         TOGGLE_SELECTION = 1;
         WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
       },
       {"OEF 50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ThreeObjects();
    c.state();
    const std::vector<unsigned char> before = Save("before.qel");
    Run(c.id);
    const std::vector<unsigned char> after = Save("after.qel");
    EXPECT_NE(after, before);
    EXPECT_EQ(Log(), c.lines);
    UndoStep();
    EXPECT_EQ(Save("undone.qel"), before);
    EXPECT_TRUE(Log().empty());
    Run(c.id);
    EXPECT_EQ(Save("again.qel"), after);
    EXPECT_EQ(Log(), c.lines);
    TabKeys[KEY_LSHIFT] = 0;
  }
}

}  // namespace
