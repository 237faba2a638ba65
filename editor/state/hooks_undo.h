// Entry points of the selection tools that the undo step and the spray undo
// call: removing the object, light or vegetal at the current index, and the
// re-upload mark of a texture slot. InstallUndoHooks (editor/core) installs
// the selection library's functions; unset, the calls do nothing.
#pragma once

typedef void (*UndoRemoveFunction)();
typedef void (*UndoSlotFunction)(int slot);

// The world (added) object at the scene's current index is removed and the
// nearest remaining one made current (DeleteWorldSelected, DeleteAddedSelected).
extern UndoRemoveFunction DeleteWorldSelectedHook;
extern UndoRemoveFunction DeleteAddedSelectedHook;
// The light at SelectedLight is removed, the last light taking its slot (DeleteAmpoules).
extern UndoRemoveFunction DeleteAmpoulesHook;
// The vegetal at the scene's current index is removed (DeleteVegetal).
extern UndoRemoveFunction DeleteVegetalHook;
// Texture slot marked for re-upload (AddNT).
extern UndoSlotFunction AddNTHook;

// The core's undo record (backup_undo), the close of the record's edit-log
// lines (FinishUndoLines) and a record's claim on the lines from `first` on
// (UndoClaimLines), for the selection code below the core. The core installs
// them at start-up (InstallUndoHooks); unset, no record is taken.
typedef void (*UndoBackupFunction)(int id, int value);
typedef void (*UndoLinesFunction)();
typedef void (*UndoClaimFunction)(int first);
extern UndoBackupFunction BackupUndoHook;
extern UndoLinesFunction FinishUndoLinesHook;
extern UndoClaimFunction UndoClaimLinesHook;
void BackupUndoThroughHook(int id, int value);
void FinishUndoLinesThroughHook();
void UndoClaimLinesThroughHook(int first);

// The undo ring as the action list shows it: the number of records (nb_Undo),
// the command id of record i, newest first (-1 out of range), and the label of
// an id (string_undo, null when it has none). Unset: no records, no labels.
typedef int (*UndoCountFunction)();
typedef int (*UndoKindFunction)(int record);
typedef const char* (*UndoLabelFunction)(int kind);
extern UndoCountFunction UndoCountHook;
extern UndoKindFunction UndoKindHook;
extern UndoLabelFunction UndoLabelHook;
int UndoCountThroughHook();
int UndoKindThroughHook(int record);
const char* UndoLabelThroughHook(int kind);
