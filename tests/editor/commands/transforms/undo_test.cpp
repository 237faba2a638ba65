// A command, its undo and the command again, compared as saved scene files
// byte for byte: the undo gives back the file saved before the command and
// the same command again gives the file saved after it. The edit log follows:
// the command's line, none after the undo, the line again.
#include <functional>

#include "commands_fixture.h"

namespace {

class UndoRows : public CommandTest {
 protected:
  // Three world objects, the last one current, the view distance set.
  static void ThreeObjects() {
    ThreeBoxes();
    Scene.CamZoom = 15;
  }
};

TEST_F(UndoRows, CommandUndoAndAgain) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    std::vector<std::string> lines;
  };
  // Two bone nodes on the current object, Shift held: the steps edit the nodes.
  const std::function<void()> nodes = [] {
    for (int k = 0; k < 2; ++k) {
      CNode* n = new CNode(nullptr, k);
      n->Pivot.Init(0.5f * k, 1, 0.25f);
      n->KeyTranslate[0].Init(0.25f, 0.5f * k, 0);
      Scene.WorldNodes[2][k] = n;
    }
    Scene.WorldNodesCount[2] = 2;
    TabKeys[329] = 1;
  };
  const Case cases[] = {
      {"ROT X 90", 40024, [] {}, {"ROT X 90"}},
      {"ROT X 90 on a selection", 40024,
       [] {
         TOGGLE_SELECTION = 1;
         WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
       },
       // Each member's placement, the selection left and taken again around them.
       {"TOGGLE SELECTION", "SELECTED 0", "MOVETO 0 0.25 -1", "EULERS 90 0 0", "SELECTED 2", "MOVETO 6 0.25 -1",
        "EULERS 90 30 0", "TOGGLE SELECTION", "WOS 0", "WOS 2", "SELECTED 1", "SELECTED 2"}},
      {"TPOSX", 40045, [] {}, {"TPOSX"}},
      {"TPOSX in vertex-edit mode", 40045,
       [] {
         Scene.VertexTagsMode = 1;
         Scene.World[2]->Vertices[0].tag = Scene.World[2]->Vertices[3].tag = 1;
         NB_SELECTED_VERTICES = 2;
       },
       {"TPOSX"}},
      {"ROT X 90 on a selection, Return held: baked", 40024,
       [] {
         TOGGLE_SELECTION = 1;
         WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
         TabKeys[13] = 1;
       },
       {}},  // the group turn into the vertices has no line
      {"RPOSX", 40062, [] {}, {"RPOSX"}},
      {"SPOSX", 40075, [] {}, {"SPOSX"}},
      {"SCALE MUL 2.0", 40038, [] {}, {"SCALE MUL 2.0"}},
      {"TPOSX on the bone nodes (Shift)", 40045, nodes, {"TPOSX"}},
      {"RPOSX on the bone nodes (Shift)", 40062, nodes, {"RPOSX"}},
      {"SPOSX on the bone nodes (Shift)", 40075, nodes, {"SPOSX"}},
      {"SETEMPTY", 557, [] {}, {"SETEMPTY"}},
      {"SETEMPTY on a selection", 557,
       [] {
         TOGGLE_SELECTION = 1;
         WorldObjectSelected[1] = WorldObjectSelected[2] = 1;
       },
       {"SETEMPTY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    ThreeObjects();
    c.state();
    EXPECT_EQ(UndoAndAgain(c.id), c.lines);
    TabKeys[329] = 0;
  }
}

}  // namespace
