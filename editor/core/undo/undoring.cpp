// The undo ring: 64 records, newest first, of which at most 63 can be undone;
// opening, dropping, releasing and copying records.
#include <stdlib.h>  // Required for: free
#include <string.h>  // Required for: memset

#include <utility>  // Required for: std::move

#include "editor/state/editlog.h"
#include "editor/state/sprayundo.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undomoves.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"  // Required for: QELFREENODEARRAY

UndoRing Undo;
int nb_Undo = 0;

static void ReleaseTree(CTree* t) {
  if (!t) return;
  t->Free();
  delete[] t->Matrices;
  delete[] t->Reference;
  delete t;
}

// The values of a record that holds nothing. Item nodes are freed (not the
// copies they point to); nothing else is released.
static void Empty(Modification& r) {
  r.kind = -1;
  r.copy = r.copy2 = nullptr;
  r.items.Free();
  r.copyCount = 0;
  r.savedCount = -1;
  r.savedCount2 = -1;
  r.tree = nullptr;
  r.boneCount = 0;
  r.nodeCopies = 0;
  r.addedMoves = r.worldMoves = nullptr;
  r.logFirst = r.logCount = r.logOpen = 0;
}

void ReleaseUndoRecord(Modification* record) {
  if (!record) return;
  Modification& r = *record;
  ReleaseUndoObject(r.copy2);
  ReleaseUndoObject(r.copy);
  r.copy = r.copy2 = nullptr;
  // Every item copy, whatever its flags (those of the all-objects kind carry
  // the smoothing and selection); position items hold none.
  for (CElement<UndoItem>* e = r.items.First; e; e = e->next) {
    ReleaseUndoObject(e->data.copy);
    e->data.copy = nullptr;
  }
  r.items.Free();
  delete[] r.addedMoves;
  delete[] r.worldMoves;
  r.addedMoves = r.worldMoves = nullptr;
  ReleaseTree(r.tree);
  r.tree = nullptr;
  const int bones = r.boneCount < 0 ? 0 : r.boneCount > UNDO_BONES ? (int)UNDO_BONES : r.boneCount;
  QELFREENODEARRAY(r.bones, bones);
  r.boneCount = 0;
  r.nodeCopies = 0;
}

void InitUndo() {
  nb_Undo = 0;
  for (Modification& r : Undo) Empty(r);
}

void FreeUndo() {
  nb_Undo = 0;
  FreeSprayUndo();
  for (Modification& r : Undo) {
    ReleaseUndoRecord(&r);
    Empty(r);
  }
}

void reset_undo() {
  FreeUndo();
  for (Modification& r : Undo) Empty(r);
}

void InsertUndo() {
  CloseUndoMoves();  // the move tables were meant for the record pushed down
  ReleaseUndoRecord(&Undo[UNDO_RECORDS - 1]);
  Undo.TurnDown();
  Modification& r = Undo[0];
  Empty(r);
  r.kept = r.kept2 = -1;
  r.worldCount = -1;
  r.vegetalIndex = 0;
  r.added = 0;
  r.listMode = 0;
  r.fullCopy = 0;
  if (nb_Undo < UNDO_STEPS) ++nb_Undo;
}

void DeleteUndo() {
  if (nb_Undo > 0) --nb_Undo;
  Modification& r = Undo[0];
  // The move tables are the record's own: they never go back to the scene.
  delete[] r.addedMoves;
  delete[] r.worldMoves;
  r.items.Free();
  Undo.TurnUp();
  Empty(Undo[UNDO_RECORDS - 1]);
}

void NewUndo() {
  if (nb_Undo > 0) DeleteUndo();
}

void ForgetUndo() {
  if (nb_Undo < 1) return;
  ReleaseUndoRecord(&Undo[0]);
  Empty(Undo[0]);
  DeleteUndo();
}

void copyModification(Modification* destination, const Modification* source) {
  if (!destination || !source || destination == source) return;
  *destination = *source;
}

void moveanimstring(CObject3D* target, CObject3D* source) {
  if (!target || !source || target == source) return;
  free(target->AnimString);
  target->AnimString = source->AnimString;
  source->AnimString = nullptr;
}

void ResetUndoAndEditLog() {
  FreeUndo();
  InitUndo();
  ScriptEditLogReset();
  MemoryStrReset();
}
