// The undo of the creation and table commands, byte for byte: the scene saved
// before a command, after it, after its undo (equal to before) and after the
// same command once more (equal to after), with the edit log after each.
#include <functional>

#include "creation_fixture.h"
#include "modelling/bones/bonetree.h"

namespace {

class UndoRows : public CommandTest {
 protected:
  // Three world objects and one added object; the last world object current
  // and previous, the camera distance a creation leaves.
  void Fixture() {
    const float sizes[3] = {1.0f, 2.0f, 0.5f};
    const char* names[3] = {"floor", "wall", "crate"};
    for (int i = 0; i < 3; ++i) {
      CObject3D* o = Box(names[i], sizes[i], 1);
      o->Coo = CVector{3.0f * i, 0.25f, -1.0f};
      o->Rot = CVector{0, 15.0f * i, 0};
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)(f % 3);
      AddWorld(o);
    }
    CObject3D* lamp = Box("lamp", 0.25f, 2);
    lamp->Coo = CVector{0, 2, 0};
    AddAdded(lamp);
    for (int i = 0; i < 3; ++i) Scene.WorldVisible[i] = 1;
    Scene.AddedVisible[0] = 1;
    Scene.Focus = Scene.FocusOld = 2;
    Scene.CamZoom = 10.0f;
  }
};

struct Row {
  const char* name;
  int id;
  std::function<void()> before;
  std::vector<std::string> log;  // after the command
  // What the user sets again before the same command runs once more, where
  // the undo leaves a mode that the scene file does not hold.
  std::function<void()> again;
};

size_t FirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST_F(UndoRows, UndoGivesBackTheSavedSceneAndTheCommandAgainItsResult) {
  const Row rows[] = {
      {"cube", 40069, [] {}, {"ADD CUBE 4.000 4.000 4.000"}},
      {"sphere with bevel", 40074, [] { PGEdit.style = 1; }, {"ADD SPHERE 4.000 8"}},
      {"delete a world object with a bone tree", 40110,
       [] {
         CTree* t = new CTree;
         t->Root = new CNode;
         Scene.WorldTrees[2] = t;
       },
       {"DELETE"}},
      {"merge of two", 40119, [] { Scene.FocusOld = 0; }, {"MERGE"}},
      {"merge of the selection", 40119,
       [] {
         TOGGLE_SELECTION = 1;
         WorldObjectSelected[0] = WorldObjectSelected[1] = WorldObjectSelected[2] = 1;
       },
       {"MERGE"}},
      // The undo of a tag leaves the current index on the tag's slot, the tag's
      // camera distance and shape code 0 there, and added objects active.
      {"tag", 40215,
       [] {
         Scene.Focus = Scene.FocusOld = 1;
         Scene.CamZoom = 8.0f;
         Scene.AddedProps[1] = 0;
       },
       {"CREATETAG 3 0.25 -1"}, [] { TOGGLE_ADDED = 0; }},
      {"selection to last added", 261,
       [] {
         TOGGLE_SELECTION = 1;
         WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
       },
       {"CONVERT TO ADDED"}},
      {"selection to first added", 378,
       [] {
         TOGGLE_SELECTION = 1;
         WorldObjectSelected[1] = 1;
       },
       {"CONVERT TO ADDED FIRST"}},
      {"selection to world", 277,
       [] {
         TOGGLE_ADDED = 1;
         TOGGLE_SELECTION = 1;
         Scene.Focus = Scene.FocusOld = 0;
         WorldObjectSelected[0] = 1;
       },
       {"CONVERT TO WORLD"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    Fixture();
    r.before();
    const std::vector<unsigned char> s0 = Save("s0.qel");
    Run(r.id);
    EXPECT_EQ(Log(), r.log);
    const std::vector<unsigned char> s1 = Save("s1.qel");
    EXPECT_NE(s1, s0);
    UndoStep();
    EXPECT_EQ(Log(), std::vector<std::string>{});
    const std::vector<unsigned char> s2 = Save("s2.qel");
    EXPECT_EQ(s2.size(), s0.size());
    EXPECT_EQ(FirstDifference(s0, s2), s0.size()) << "first differing byte after the undo";
    if (r.again) r.again();
    Run(r.id);
    EXPECT_EQ(Log(), r.log);
    const std::vector<unsigned char> s3 = Save("s3.qel");
    EXPECT_EQ(s3.size(), s1.size());
    EXPECT_EQ(FirstDifference(s1, s3), s1.size()) << "first differing byte after the command again";
  }
}

}  // namespace
