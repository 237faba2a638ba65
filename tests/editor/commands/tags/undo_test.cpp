// A command, its undo and the command again, compared as saved scene files
// byte for byte: the undo gives back the file saved before the command and
// the same command again gives the file saved after it.
#include <functional>

#include "tags_fixture.h"

namespace {

using UndoRows = TagsTest;

TEST_F(UndoRows, CommandUndoAndAgain) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    std::vector<std::string> lines;
    // What the undo does not give back and the user sets again, or null.
    std::function<void()> afterUndo;
  };
  // Two corners of the current object tagged, vertex-selection mode on.
  const std::function<void()> tagged = [] {
    Scene.VertexTagsMode = 1;
    Scene.World[2]->Vertices[0].tag = Scene.World[2]->Vertices[5].tag = 1;
  };
  // The current object a flat box with its lower corners tagged.
  const std::function<void()> flat = [] {
    DeleteObject(Scene.World[2]);
    CObject3D* o = Mesh("flat", {CVector{0, 0, 0}, CVector{4, 0, 0}, CVector{0, 0, 4}, CVector{4, 0.2f, 4},
                                 CVector{0, 1, 0}},
                        {{0, 1, 2}, {1, 3, 2}, {0, 4, 1}});
    for (int i = 0; i < 4; ++i) o->Vertices[i].tag = 1;
    o->Coo.Init(1, 2, 3);
    Scene.World[2] = o;
    Scene.VertexTagsMode = 1;
  };
  const Case cases[] = {
      {"OEF 7 on the current object", 304, [] {}, {"OEF 7"}},
      {"Re-Center", 15116, tagged, {"RECENTERVERTICES"}},
      {"Re-Center with Position", 15693, tagged, {"RECENTERVERTICESCLOSE"}},
      {"Booby Flatten (Shift)", 16035, [flat] { flat(), TabKeys[KEY_LSHIFT] = 1; }, {}},
      {"Fit Previous Object Vertices", 16449, [] {}, {}},
      {"Interpolate two Objects", 16018, [] { Scene.FocusOld = 0; }, {}},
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
    ThreeBoxes();
    c.state();
    EXPECT_EQ(UndoAndAgain(c.id, c.afterUndo), c.lines);
    TabKeys[KEY_LSHIFT] = 0;
  }
}

}  // namespace
