// The undo ring: 63 steps of 64 records, the release of a record pushed out
// (its copies, move tables, tree and bones: the leak checker of the test run
// sees what is not released), insert then drop as the identity, the records a
// scene tab keeps, and a dropped preview releasing its copies.
#include <gtest/gtest.h>

#include "editor/core/undo/undomoves.h"
#include "modelling/bones/bonetree.h"
#include "undo_fixture.h"

namespace {

class UndoRing : public UndoTest {};

// A record of kind k holding a copy, two items, move tables, a tree and bones.
void FillRecord(int k) {
  InsertUndo();
  Modification& r = Undo[0];
  r.kind = k;
  r.index = k + 1;
  r.copy = MakeBox("copy", 1);
  UndoSleep(r.copy);
  for (int i = 0; i < 2; ++i) {
    UndoItem* it = r.items.InsertLast();
    it->index = i;
    it->flags = (short)i;  // a copy item and a position item
    it->copy = i == 0 ? MakeBox("item", 1) : nullptr;
    it->position.Init((float)k, 0, 0);
  }
  r.addedMoves = new UndoMove[UNDO_MOVE_SLOTS];
  r.worldMoves = new UndoMove[UNDO_MOVE_SLOTS];
  r.tree = new CTree;
  r.boneCount = 2;
  r.bones[0] = new CNode;
  r.bones[1] = new CNode;
  r.selection[5] = (unsigned char)k;
}

TEST_F(UndoRing, SixtyThreeStepsAndTheOldestReleased) {
  for (int k = 1; k <= 63; ++k) FillRecord(k);
  EXPECT_EQ(nb_Undo, 63);
  FillRecord(64);
  EXPECT_EQ(nb_Undo, 63);
  EXPECT_EQ(Undo[63].kind, 1);  // the first record, last in the ring
  EXPECT_EQ(Undo[63].selection[5], 1);
  FillRecord(65);  // pushes the first record out, releasing all it held
  EXPECT_EQ(nb_Undo, 63);
  EXPECT_EQ(Undo[63].kind, 2);
  EXPECT_EQ(Undo[0].kind, 65);
  for (const Modification& r : Undo) EXPECT_NE(r.kind, 1);
}

TEST_F(UndoRing, InsertThenDeleteIsTheIdentity) {
  for (int k = 1; k <= 5; ++k) FillRecord(k);
  InsertUndo();
  EXPECT_EQ(nb_Undo, 6);
  EXPECT_EQ(Undo[0].kind, -1);
  EXPECT_EQ(Undo[0].items.Count(), 0);
  DeleteUndo();
  EXPECT_EQ(nb_Undo, 5);
  for (int i = 0; i < 5; ++i) {
    const Modification& r = Undo[i];
    EXPECT_EQ(r.kind, 5 - i);
    EXPECT_EQ(r.index, 6 - i);
    EXPECT_EQ(r.selection[5], 5 - i) << "the selection bytes move with their record";
    ASSERT_EQ(r.items.Count(), 2);
    EXPECT_EQ(r.items.First->data.position.x, (float)(5 - i));
    EXPECT_EQ(r.items.Last->data.flags, 1);
    ASSERT_NE(r.copy, nullptr);
  }
  EXPECT_EQ(Undo[5].kind, -1);
}

TEST_F(UndoRing, ATabKeepsItsRecords) {
  for (int k = 1; k <= 3; ++k) FillRecord(k);
  static Modification tab[UNDO_RECORDS];
  for (int i = 0; i < UNDO_RECORDS; ++i) copyModification(&tab[i], &Undo[i]);
  const int steps = nb_Undo;
  // Another scene on screen: its own history, started empty.
  InitUndo();
  InsertUndo();
  Undo[0].kind = 99;
  DeleteUndo();
  for (int i = 0; i < UNDO_RECORDS; ++i) copyModification(&Undo[i], &tab[i]);
  nb_Undo = steps;
  EXPECT_EQ(nb_Undo, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Undo[i].kind, 3 - i);
    EXPECT_EQ(Undo[i].copy, tab[i].copy);
    EXPECT_EQ(Undo[i].tree, tab[i].tree);
    EXPECT_EQ(Undo[i].items.Count(), 2);
    EXPECT_NE(Undo[i].items.First, tab[i].items.First) << "nodes are copied";
    EXPECT_EQ(Undo[i].items.First->data.copy, tab[i].items.First->data.copy);
  }
  for (Modification& r : tab) r.items.Free();  // the objects are the ring's again
}

TEST_F(UndoRing, AnAbandonedPreviewReleasesItsCopies) {
  FillRecord(7);
  FillRecord(8);
  ForgetUndo();
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].kind, 7);
  ForgetUndo();
  EXPECT_EQ(nb_Undo, 0);
  ForgetUndo();  // nothing left
  EXPECT_EQ(nb_Undo, 0);
}

TEST_F(UndoRing, DeleteWithNothingHeld) {
  DeleteUndo();
  NewUndo();
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(Undo[0].kind, -1);
}

TEST_F(UndoRing, TheAnimationNamesMove) {
  CObject3D* a = MakeBox("a", 1);
  CObject3D* b = MakeBox("b", 1);
  b->AnimString = strdup("walk");
  moveanimstring(a, b);
  EXPECT_STREQ(a->AnimString, "walk");
  EXPECT_EQ(b->AnimString, nullptr);
  DeleteObject(b);
  EXPECT_STREQ(a->AnimString, "walk");
  DeleteObject(a);
}

}  // namespace
