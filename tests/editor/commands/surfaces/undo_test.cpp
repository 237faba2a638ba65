// A command, its undo and the command again, compared as saved scene files
// byte for byte: the undo gives back the file saved before the command and
// the same command again gives the file saved after it.
#include <functional>

#include "surfaces_fixture.h"
#include "editor/dialogs/displacement.h"  // Required for: pv_var, pv_var_scale

namespace {

// Three world objects, the last one current.
void ThreeObjects() {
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

TEST_F(SurfaceCommands, CommandUndoAndAgain) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
  };
  const std::function<void()> none = [] {};
  const std::function<void()> selection = [] {
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  };
  const Case cases[] = {
      {"Tesselate: a replaced object", 40151, none},
      {"Tesselate on a selection", 40151, selection},
      {"Scale Vertical /2: an object edited in place", 16065, none},
      {"Scale Horizontal x2 on a selection", 16084, selection},
      {"Apply: vertices and placement", 40150, none},
      {"Apply Rotation on a selection", 16024, selection},
      {"Set Same Bound Center on a selection", 16004, selection},
      {"Delete Unseen /z Positive", 16075,
       [] {
         DeleteObject(Scene.World[2]);
         Scene.World[2] = Plates();
       }},
      {"Fit Selected: two objects", 16342,
       [] {
         Scene.VertexTagsMode = 1;
         for (int k = 1; k < 3; ++k)
           for (int i = 0; i < Scene.World[k]->nVertices; ++i) {
             CVertex& v = Scene.World[k]->Vertices[i];
             v.tag = v.tag2 = v.Stok.y > 0 ? 1 : 0;
           }
       }},
      {"Tesselate Round", 40210, [] { pv_var = 1, pv_var_scale = 1400; }},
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
    const std::vector<std::string> log = Log();
    UndoStep();
    EXPECT_EQ(Save("undone.qel"), before);
    EXPECT_TRUE(Log().empty());
    Run(c.id);
    EXPECT_EQ(Save("again.qel"), after);
    EXPECT_EQ(Log(), log);
  }
  pv_var = 0;
}

}  // namespace
