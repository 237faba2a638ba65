// The undo ring: 64 records, newest first, of which at most 63 can be undone;
// opening, dropping, releasing and copying records.
#include <stdlib.h>  // Required for: free
#include <string.h>  // Required for: memset

#include <utility>  // Required for: std::move

#include "editor/state/editlog.h"
#include "editor/state/hooks_undo.h"  // Required for: AddNTHook
#include "editor/state/sprayundo.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undoframe.h"  // Required for: UndoFrameForget()
#include "editor/core/undo/undomoves.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"  // Required for: CLight3D
#include "render/textureslot.h"  // Required for: TextureSlot, WaitTextureCompression()
#include "scene/qel.h"  // Required for: QELFREENODEARRAY

UndoRing Undo;
int nb_Undo = 0;
int UndoOpenedCount = 0;

void ReleaseUndoTree(CTree* t) {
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
  r.serial = 0;
  r.changedValues = 0;
  r.newSlots = 0;
  memset(r.newTextures, 0, sizeof r.newTextures);
  memset(r.newBumps, 0, sizeof r.newBumps);
  r.sceneOnly = 0;
  r.worldBefore = r.addedBefore = -1;
  r.shapesBack = 0;
  r.envChanged = 0;
  r.moved.Free();
  r.lights = nullptr;
  r.lightCount = 0;
  r.treeCount = 0;
  r.slotCopies = nullptr;
  r.slotCopyCount = 0;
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
  r.moved.Free();
  delete[] r.lights;
  r.lights = nullptr;
  ReleaseUndoSlots(r.slotCopies, r.slotCopyCount);
  r.slotCopies = nullptr;
  r.slotCopyCount = 0;
  delete[] r.addedMoves;
  delete[] r.worldMoves;
  r.addedMoves = r.worldMoves = nullptr;
  ReleaseUndoTree(r.tree);
  r.tree = nullptr;
  const int bones = r.boneCount < 0 ? 0 : r.boneCount > UNDO_BONES ? (int)UNDO_BONES : r.boneCount;
  QELFREENODEARRAY(r.bones, bones);
  r.boneCount = 0;
  r.nodeCopies = 0;
}

struct UndoSlotCopy {
  int slot;
  TextureSlot texture, bump;
};

static void FreeKept(TextureSlot& k) {
  free(k.Pixels);
  free(k.Packed);
  free(k.PackedJ2K);
  memset(&k, 0, sizeof k);
}

UndoSlotCopy* UndoCopySlots(const int* slots, int count) {
  if (count <= 0) return nullptr;
  UndoSlotCopy* c = new UndoSlotCopy[count];
  for (int i = 0; i < count; ++i) {
    const int s = slots[i] >= 0 && slots[i] < SCENE_SLOTS ? slots[i] : 0;
    WaitTextureCompression(s);  // a PNG worker still writing would be copied half done
    c[i].slot = s;
    QEL::KeepSlot(Scene.Textures[s], &c[i].texture, 4);
    QEL::KeepSlot(Scene.BumpMaps[s], &c[i].bump, 1);
  }
  return c;
}

void UndoPutBackSlots(UndoSlotCopy* copies, int count) {
  for (int i = 0; copies && i < count; ++i) {
    Scene.PutSlotBack(copies[i].slot, &copies[i].texture, &copies[i].bump);
    if (AddNTHook) AddNTHook(copies[i].slot);
  }
}

void ReleaseUndoSlots(UndoSlotCopy* copies, int count) {
  for (int i = 0; copies && i < count; ++i) {
    FreeKept(copies[i].texture);
    FreeKept(copies[i].bump);
  }
  delete[] copies;
}

void InitUndo() {
  UndoFrameForget();
  nb_Undo = 0;
  for (Modification& r : Undo) Empty(r);
}

void FreeUndo() {
  UndoFrameForget();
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
  r.serial = ++UndoOpenedCount;
  if (nb_Undo < UNDO_STEPS) ++nb_Undo;
}

void DeleteUndo() {
  if (nb_Undo > 0) --nb_Undo;
  Modification& r = Undo[0];
  // The move tables are the record's own: they never go back to the scene.
  delete[] r.addedMoves;
  delete[] r.worldMoves;
  delete[] r.lights;
  r.lights = nullptr;
  ReleaseUndoSlots(r.slotCopies, r.slotCopyCount);
  r.slotCopies = nullptr;
  r.slotCopyCount = 0;
  r.items.Free();
  r.moved.Free();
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
