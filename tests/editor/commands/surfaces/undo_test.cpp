// A command, its undo and the command again, compared as saved scene files
// byte for byte: the undo gives back the file saved before the command and
// the same command again gives the file saved after it.
#include <functional>

#include "surfaces_fixture.h"
#include "editor/dialogs/displacement.h"  // Required for: pv_var, pv_var_scale

namespace {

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
    ThreeBoxes();
    c.state();
    UndoAndAgain(c.id);
  }
  pv_var = 0;
}

}  // namespace
