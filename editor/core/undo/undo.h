// The undo ring: the records that a snapshot opens before a command changes
// the scene, newest first, the snapshot itself and the undo step that gives
// the scene back what the newest record kept.
#pragma once

#include "foundation/list.h"
#include "foundation/vector.h"

class CObject3D;
class CTree;
class CNode;
struct UndoMove;
struct TextureSlot;

// A texture slot kept whole: its texture and its bump map, each with its own
// pixels and packed copies (the renderer's images are not kept).
struct UndoSlotCopy;

enum {
  UNDO_SLOTS = 448,  // texture slots, each with its bump-map slot
  UNDO_RECORDS = 64,
  UNDO_STEPS = 63,  // records the undo step may consume
  UNDO_SELECTION = 8192,
  UNDO_BONES = 256,
  UNDO_VEGETAL_BYTES = 112,  // the scene's parameter record of one vegetal
  UNDO_TREES = 8,            // new bone trees one record gives back
  UNDO_SLOT_COPIES = 8,      // texture slots one record keeps copies of
};

// One object of a command on several objects: a copy (flags 0) or a position
// and rotation (flags 1); the all-objects kind keeps the smoothing and
// selection in flags.
struct UndoItem {
  int index;
  short flags;
  CVector position;
  CVector rotation;
  CObject3D* copy;  // owned by the record while it holds it
};

// The scene's own values that a command may change beside its objects: the
// current pair and table, the camera, the settings and the day-light colours,
// as the scene file holds them.
struct UndoSceneValues {
  int focus, focusOld, added;
  int lightTool, selectionMode;
  int cameraX, cameraY;
  float cameraZoom;
  int glow;
  int groupObjects[4];
  unsigned char groupTables[4];
  int groupMasks[4];
  int sceneId;
  int metaballsPercent, metaballsPotential;
  float ambient[4], ambientSecond[4], dayLight[4], fourth[4];
  CVector dayVector, multi;
};

// One undo record. kind -1: empty. The record owns copy, copy2, the items'
// copies and nodes, the move tables, tree and bones until the undo step hands
// them back or the record is released.
struct Modification {
  int index;
  int index2;
  CObject3D* copy;
  CObject3D* copy2;
  unsigned char smoothing;
  unsigned char smoothing2;
  int kind;
  int kept;
  int kept2;
  CVector position;
  CVector rotation;
  int added;
  int worldCount;
  float light[4];  // first, third, second colour value and range
  int vegetalIndex;
  CList<UndoItem> items;
  int listMode;
  int attribute;
  int fullCopy;
  int addedCount;
  unsigned char vegetal[UNDO_VEGETAL_BYTES];
  int copyCount;
  int savedCount;
  int savedCount2;
  UndoMove* addedMoves;  // UNDO_SELECTION entries (new[])
  UndoMove* worldMoves;
  unsigned char selection[UNDO_SELECTION];
  // The added objects' physics shape codes before an object-list command
  // (the conversions to added reset or shift them), or before any other
  // command that changed them (shapesBack).
  unsigned char shapes[UNDO_SELECTION];
  int shapesBack;
  CTree* tree;
  int boneCount;
  CNode* bones[UNDO_BONES];
  // 1: bones holds copies of the current world object's bone nodes, taken
  // before a step edited them (Shift held); the undo puts their values back.
  int nodeCopies;
  // The edit-log lines its own command appended: logCount lines from logFirst
  // on; while logOpen the range runs to the end of the log.
  int logFirst;
  int logCount;
  int logOpen;
  // The previous-object index when an append was recorded.
  int focusOld;
  // The order in which records were opened (UndoOpenedCount then).
  int serial;
  // What the command changed of the scene's own values (UNDO_VALUE_* bits of
  // undoframe.h) and those values before it; the undo puts them back.
  int changedValues;
  UndoSceneValues values;
  // Texture and bump-map slots the command filled; the undo empties them.
  unsigned char newTextures[UNDO_SLOTS / 8];
  unsigned char newBumps[UNDO_SLOTS / 8];
  int newSlots;
  // The table counts before a command that appended objects the record's kind
  // does not remove (-1: none); the undo removes them.
  int worldBefore, addedBefore;
  // Objects the command only moved (flags: 0 world, 1 added) with their
  // position and rotation before, no copy.
  CList<UndoItem> moved;
  // The renderer's lights before a command that changed them (new[]), their count.
  struct CLight3D* lights;
  int lightCount;
  // World slots that had no bone tree and got one (the undo releases it).
  int treeSlots[UNDO_TREES];
  int treeCount;
  // Texture slots kept whole before a command that edits them in place (new[]).
  UndoSlotCopy* slotCopies;
  int slotCopyCount;
  // 1: the command changed the environment byte of the added object it copied,
  // which the undo then gives back with the copy instead of keeping the byte
  // the object has.
  int envChanged;
  // 1: the record keeps nothing but the values and slots above (a command
  // whose id has no kind of its own and changed nothing else).
  int sceneOnly;
};

// The records, newest first: Undo[0] to Undo[UNDO_RECORDS - 1]. Pushing and
// dropping a record turns the ring; the records themselves stay in place.
class UndoRing {
 public:
  Modification& operator[](int i) { return records[(head + i) % UNDO_RECORDS]; }
  const Modification& operator[](int i) const { return records[(head + i) % UNDO_RECORDS]; }
  // Every record, in storage order.
  Modification* begin() { return records; }
  Modification* end() { return records + UNDO_RECORDS; }
  const Modification* begin() const { return records; }
  const Modification* end() const { return records + UNDO_RECORDS; }
  // The last record becomes the first (push) or the first the last (drop).
  void TurnDown() { head = (head + UNDO_RECORDS - 1) % UNDO_RECORDS; }
  void TurnUp() { head = (head + 1) % UNDO_RECORDS; }

 private:
  Modification records[UNDO_RECORDS];
  int head = 0;
};

extern UndoRing Undo;
extern int nb_Undo;
// Records opened since start-up; each record keeps the number as its serial.
extern int UndoOpenedCount;

// The ring (undoring.cpp).
void InitUndo();
// Releases every record's objects and the spray stores, then empties the ring.
void FreeUndo();
void reset_undo();
// Opens an empty record 0; the oldest record, pushed out, is released.
void InsertUndo();
// Drops record 0 without releasing the objects it refers to (the undo step has
// handed them back); its move tables go with it.
void DeleteUndo();
void NewUndo();
// Drops record 0 whose objects were never handed back (a dialog abandoning a
// previewed operation), releasing them.
void ForgetUndo();
// Every field of source into destination; the item nodes are copied, the
// objects, move tables, tree and bones are shared.
void copyModification(Modification* destination, const Modification* source);
// Moves source's animation-name text to target (source keeps none).
void moveanimstring(CObject3D* target, CObject3D* source);
// Releases what a record holds (its copies, its items' copies and nodes, its
// move tables, tree and bones); the record keeps its other values.
void ReleaseUndoRecord(Modification* record);
// Releases an object: Free, its physics trees and third buffer, delete.
void ReleaseUndoObject(CObject3D* object);
// Releases a bone tree with its matrices.
void ReleaseUndoTree(CTree* tree);
// The copies of texture slots: taken of the scene's slot, put back into it
// (the slot's own buffers released, its pictures marked for upload), released.
UndoSlotCopy* UndoCopySlots(const int* slots, int count);
void UndoPutBackSlots(UndoSlotCopy* copies, int count);
void ReleaseUndoSlots(UndoSlotCopy* copies, int count);
// The undo ring and the edit log emptied, as a new scene wants them.
void ResetUndoAndEditLog();

// The snapshot before a command (snapshot.cpp).
// Logs the command's keyword line and opens its undo record.
void backup_undo(int id, int value);
// The same record without the keyword line, for edits that no keyword
// describes (a free drag of the quick-edit gizmo).
void backup_undo_nolog(int id, int value);
// The end of the command that opened record 0: later lines are not its own.
void FinishUndoLines();
// Record 0 takes the lines from first on that belong to no record (a typed
// command line appended before its record was opened).
void UndoClaimLines(int first);
// Fills the undo slots of hooks_undo.h both ways: the three above for the
// selection code below the core, and the selection's removals and texture
// marks for the undo step.
void InstallUndoHooks();

// The undo step (undostep.cpp).
void execute_undo();
void marvelous_undo();
