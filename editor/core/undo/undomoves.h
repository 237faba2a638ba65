// Undo of the commands that move objects between the world and added tables
// or reorder them: the tables before the command, the mapping of every object
// after it to where it came from, and the way back.
#pragma once

class CObject3D;

enum { UNDO_MOVE_SLOTS = 8192 };

// Where the object of one slot after the command came from. slot -1: free
// entry; source -1: the command created the object.
struct UndoMove {
  short slot;
  short source;
  short status;             // its status (world) or second status (added) before, cut to 16 bits
  unsigned char fromOther;  // 1: it was in the other table before
  unsigned char env;        // its environment byte before
};

// The tables before and after the command (scratch of the recovery too).
extern CObject3D* objs_worldprev[UNDO_MOVE_SLOTS];
extern CObject3D* objs_addedprev[UNDO_MOVE_SLOTS];
extern CObject3D* objs_worldnext[UNDO_MOVE_SLOTS];
extern CObject3D* objs_addednext[UNDO_MOVE_SLOTS];
extern int objs_worldprevstatus[UNDO_MOVE_SLOTS], objs_worldnextstatus[UNDO_MOVE_SLOTS];
extern int objs_addedprevstatus[UNDO_MOVE_SLOTS], objs_addednextstatus[UNDO_MOVE_SLOTS];
extern unsigned char objs_worldprevenv[UNDO_MOVE_SLOTS], objs_worldnextenv[UNDO_MOVE_SLOTS];
extern unsigned char objs_addedprevenv[UNDO_MOVE_SLOTS], objs_addednextenv[UNDO_MOVE_SLOTS];

// The before-state of the editor scene: the selection flags into
// selection[8192] (one byte each) and both object tables.
void InitUndoMoves(unsigned char* selection);
// After the command: record 0's two move tables (any earlier ones released),
// only when record 0 is the object-list record this command's snapshot opened;
// otherwise (the snapshot refused, another record opened since) nothing.
void FinishUndoMoves();
// The command whose snapshot opened an object-list record has ended (a new
// snapshot or record begins): FinishUndoMoves no longer writes into it.
void CloseUndoMoves();
// Puts every object back into its table and slot with its status, from record
// 0's move tables and selection bytes; an object the command created is
// released. The caller sets the counts.
void RecoverUndoMoves();
// The slot of object in an 8192-entry table, scanning up to the first empty
// slot; -1 when not found (and for a null object).
int retPtrObjs(const CObject3D* object, CObject3D* const* table);
