// The undo gives the scene back byte for byte: for each kind of snapshot, the
// scene saved before the command, after it (which differs) and after the undo
// (which equals the first). The commands are written out here as their
// dispatcher entries change the tables.
#include <gtest/gtest.h>

#include <functional>

#include "../../../support/temp_dir.h"
#include "editor/core/undo/undomoves.h"
#include "editor/selection/deletion.h"  // Required for: DeleteAddedSelected()
#include "scene/savestate.h"
#include "undo_fixture.h"

namespace {

class ByteForByte : public UndoTest {
 protected:
  TempDir dir;
  void SetUp() override {
    UndoTest::SetUp();
    thumbnailoption = 0;
    const float sizes[3] = {1.0f, 2.0f, 0.5f};
    const char* names[3] = {"floor", "wall", "crate"};
    for (int i = 0; i < 3; ++i) {
      CObject3D* o = MakeBox(names[i], sizes[i]);
      o->Coo.Init(3.0f * i, 0.25f, -1.0f);
      o->Rot.Init(0, 15.0f * i, 0);
      o->Status = 1;
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)(f % 3);
      o->Faces[1].flags = 1;  // painted  // painted
      o->Faces[2].tag = 70000;
      o->Vertices[0].Norm.Init(0, 1, 0);
      o->Vertices[1].tag2 = 5;
      AddWorld(o);
    }
    CObject3D* lamp = MakeBox("lamp", 0.25f);
    lamp->Status2 = 1;
    lamp->Coo.Init(0, 2, 0);
    AddAdded(lamp);
    // The landing state of the undo: the last world object current.
    Scene.Focus = 2;
    Scene.FocusOld = -1;
    Scene.CamZoom = 15;
  }
  std::vector<unsigned char> Save(const char* name) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
    return ReadBytes(path);
  }
};

struct Case {
  const char* kind;
  int id;
  std::function<void()> before;  // the mode the command runs in
  std::function<void()> command;
};

TEST_F(ByteForByte, EachKindUndoesToTheSavedScene) {
  const Case cases[] = {
      {"object copy", 40038, [] {}, [] { Scene.World[2]->Scaling(2.0f); }},
      {"rotation", 40024, [] {}, [] { Scene.World[2]->Rot.x += 90.0f; }},
      {"translation", 40045, [] {}, [] { Scene.World[2]->Coo.x += 0.25f; }},
      // The editor's own removal takes the appended object back; the freed slot
      // keeps the shape byte an empty scene gives it.
      {"append added", -555, [] { DeleteAddedSelectedHook = DeleteAddedSelected; },
       [] {
         CObject3D* o = MakeBox("posed", 0.5f);
         o->Coo.Init(1, 0, 1);
         Scene.AddedProps[AddAdded(o)] = 0;
       }},
      {"object lists", 261,
       [] {
         TOGGLE_SELECTION = 1;
         WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
       },
       [] {
         // The selected world objects go to the end of the added table.
         int kept = 0;
         const int n = Scene.nbWorld;
         for (int i = 0; i < n; ++i) {
           CObject3D* o = Scene.World[i];
           Scene.World[i] = nullptr;
           if (!WorldObjectSelected[i]) {
             Scene.World[kept++] = o;
             continue;
           }
           o->InverseOrientation();  // a plain object turns inside out
           o->Status2 = o->Status;
           o->Status = 2;
           Scene.Added[Scene.nbAdded++] = o;
         }
         Scene.nbWorld = kept;
         memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
         FinishUndoMoves();
       }},
      {"delete", 40110, [] {}, [] { RemoveCurrentWorld(); }},
      {"appended world object", 40069, [] {},
       [] {
         CObject3D* cube = MakeBox("cube", 4);
         Scene.World[Scene.nbWorld] = cube;
         Scene.Focus = Scene.nbWorld++;
       }},
      {"set kind", 557, [] {}, [] { Scene.World[2]->Status = 0; }},
      {"all objects", 99999, [] {},
       [] {
         Scene.World[0]->Scaling(0.5f, 1, 1);
         Scene.World[1]->Coo.y = 7;
         Scene.WorldAttribute[1] = 0;
         RemoveSlot(Scene.World, Scene.nbWorld, 2);
         Scene.Focus = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Reset();
    SetUp();
    c.before();
    const std::vector<unsigned char> s0 = Save("s0.qel");
    ASSERT_GT(s0.size(), 360u);
    backup_undo(c.id, 0);
    ASSERT_EQ(nb_Undo, 1);
    c.command();
    FinishUndoLines();
    const std::vector<unsigned char> s1 = Save("s1.qel");
    EXPECT_NE(s1, s0);
    execute_undo();
    marvelous_undo();
    EXPECT_EQ(nb_Undo, 0);
    EXPECT_EQ(nScriptEdit_Log, 0);
    const std::vector<unsigned char> s2 = Save("s2.qel");
    EXPECT_EQ(s2.size(), s0.size());
    size_t first = 0;
    while (first < s0.size() && first < s2.size() && s0[first] == s2[first]) ++first;
    EXPECT_EQ(first, s0.size()) << "first differing byte";
  }
}

}  // namespace
