// Undo of the moves between the world and added tables: objects back in their
// slots with their status and selection, two conversions undone one by one, a
// created object released, and the lookup reaching the last slot.
#include <gtest/gtest.h>

#include "editor/core/undo/undomoves.h"
#include "undo_fixture.h"

namespace {

class UndoMoves : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    const char* names[] = {"zero", "one", "two"};
    for (int i = 0; i < 3; ++i) {
      CObject3D* o = MakeBox(names[i], 1);
      o->Status = i;  // 1: plain, faces reversed when it becomes an added object
      AddWorld(o);
    }
  }
  // The conversion to added objects written out: the selected world objects go to
  // the end of the added table in order, keeping their kind as second status.
  static void ConvertSelectedToAdded() {
    int kept = 0;
    for (int i = 0; i < Scene.nbWorld; ++i) {
      CObject3D* o = Scene.World[i];
      if (!WorldObjectSelected[i]) {
        Scene.World[kept++] = o;
        continue;
      }
      if (o->Status != 0) o->InverseOrientation();
      o->Status2 = o->Status;
      o->Status = 2;
      Scene.Added[Scene.nbAdded++] = o;
    }
    for (int i = kept; i < Scene.nbWorld; ++i) Scene.World[i] = nullptr;
    Scene.nbWorld = kept;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  }
  // The conversion of the current added object back to the world table.
  static void ConvertCurrentToWorld() {
    CObject3D* o = Scene.Added[Scene.Focus];
    for (int k = Scene.Focus; k + 1 < Scene.nbAdded; ++k) Scene.Added[k] = Scene.Added[k + 1];
    Scene.Added[--Scene.nbAdded] = nullptr;
    o->Status = o->Status2;
    if (o->Status != 0) o->InverseOrientation();
    Scene.World[Scene.nbWorld++] = o;
  }
};

TEST_F(UndoMoves, ConvertedObjectsReturnToTheirSlots) {
  CObject3D* objects[3] = {Scene.World[0], Scene.World[1], Scene.World[2]};
  const int firstFace[3] = {objects[1]->Faces[0].v0, objects[1]->Faces[0].v1, objects[1]->Faces[0].v2};
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  Scene.Focus = 0;
  backup_undo(261, 0);
  ConvertSelectedToAdded();
  FinishUndoMoves();
  ASSERT_EQ(Scene.nbWorld, 1);
  ASSERT_EQ(Scene.nbAdded, 2);
  TOGGLE_SELECTION = 0;
  TOGGLE_ADDED = 1;
  execute_undo();
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(Scene.nbAdded, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Scene.World[i], objects[i]) << i;
    EXPECT_EQ(Scene.World[i]->Status, i) << i;
  }
  EXPECT_EQ(Scene.Added[0], nullptr);
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[1], 1);
  EXPECT_EQ(WorldObjectSelected[2], 0);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  const CFace& f = objects[1]->Faces[0];
  EXPECT_EQ((std::vector<int>{f.v0, f.v1, f.v2}), (std::vector<int>{firstFace[0], firstFace[1], firstFace[2]}));
}

TEST_F(UndoMoves, ADoubleConversionTakesTwoUndos) {
  CObject3D* one = Scene.World[1];
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  backup_undo(261, 0);
  ConvertSelectedToAdded();
  FinishUndoMoves();
  TOGGLE_SELECTION = 0;
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  backup_undo(277, 0);
  ConvertCurrentToWorld();
  FinishUndoMoves();
  ASSERT_EQ(Scene.World[2], one);
  execute_undo();
  EXPECT_EQ(Scene.nbWorld, 2);
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(Scene.Added[0], one);
  EXPECT_EQ(Scene.Added[0]->Status, 2);
  EXPECT_EQ(Scene.Added[0]->Status2, 1);
  execute_undo();
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(Scene.World[1], one);
  EXPECT_EQ(one->Status, 1);
  EXPECT_EQ(nb_Undo, 0);
}

TEST_F(UndoMoves, AnObjectTheCommandCreatedGoesWithTheUndo) {
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[2] = 1;
  backup_undo(378, 0);
  ConvertSelectedToAdded();
  AddAdded(MakeBox("made", 1));
  FinishUndoMoves();
  EXPECT_EQ(Undo[0].addedMoves[1].source, -1);
  execute_undo();
  EXPECT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(Scene.nbAdded, 0);
  for (int i = 0; i < UNDO_MOVE_SLOTS; ++i) ASSERT_EQ(Scene.Added[i], nullptr) << i;
}

TEST_F(UndoMoves, WithoutTheEndOfTheCommandTheTablesStay) {
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  backup_undo(261, 0);
  execute_undo();
  EXPECT_EQ(Scene.nbWorld, 3);
  EXPECT_STREQ(Scene.World[0]->Name, "zero");
  EXPECT_EQ(nb_Undo, 0);
}

TEST_F(UndoMoves, TheLookupReachesTheLastSlot) {
  static CObject3D objects[UNDO_MOVE_SLOTS];
  static CObject3D* table[UNDO_MOVE_SLOTS];
  for (int i = 0; i < UNDO_MOVE_SLOTS; ++i) table[i] = &objects[i];
  EXPECT_EQ(retPtrObjs(&objects[8191], table), 8191);
  EXPECT_EQ(retPtrObjs(&objects[0], table), 0);
  EXPECT_EQ(retPtrObjs(nullptr, table), -1);
  table[100] = nullptr;  // the scan ends at the first empty slot
  EXPECT_EQ(retPtrObjs(&objects[8191], table), -1);
}

}  // namespace
