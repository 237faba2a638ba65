// A command, its undo and the command again, compared as saved scene files
// byte for byte: the undo gives back the file saved before the command and
// the same command again gives the file saved after it.
#include "mapping_fixture.h"
#include "scene_tables.h"

namespace {

class UndoRows : public MappingTest {
 protected:
  // Three world objects with mappings of their own, the last one current.
  static void ThreeObjects() {
    for (int i = 0; i < 3; ++i) AddWorld(Sample(i == 0 ? "floor" : i == 1 ? "wall" : "crate", 3.0f * i));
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
  const auto selection = [] {
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  };
  const Case cases[] = {
      {"spherical", 40216, [] {}, {"MAPPER SPHERICAL"}},
      {"planar, Shift splits two faces off", 40217,
       [] {
         SelectTwoFaces(Scene.World[2]);
         TabKeys[KEY_LSHIFT] = 1;
       },
       {"MAPPER PLANAR"}},
      {"bound, one box for a selection", 40221, selection, {"MAPPER BOUND"}},
      {"Doradove", 15115, [] {}, {"MAPPER DORADOVE"}},
      {"invert horizontal", 15520, [] {}, {"MAPPER INVERTX"}},
      {"rotate left, a selection", 15510, selection, {"MAPPER ROTATELEFT90"}},
      {"unwrap coordinates, Shift", 16384, [] { TabKeys[KEY_LSHIFT] = 1; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ThreeObjects();
    c.state();
    EXPECT_EQ(UndoAndAgain(c.id), c.lines);
  }
}

}  // namespace
