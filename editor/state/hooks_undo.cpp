// The selection tools' entry points of the undo code, unset until the program
// installs them.
#include "editor/state/hooks_undo.h"

UndoRemoveFunction DeleteWorldSelectedHook = nullptr;
UndoRemoveFunction DeleteAddedSelectedHook = nullptr;
UndoRemoveFunction DeleteAmpoulesHook = nullptr;
UndoRemoveFunction DeleteVegetalHook = nullptr;
UndoSlotFunction AddNTHook = nullptr;
UndoBackupFunction BackupUndoHook = nullptr;
UndoLinesFunction FinishUndoLinesHook = nullptr;
UndoClaimFunction UndoClaimLinesHook = nullptr;

void BackupUndoThroughHook(int id, int value) {
  if (BackupUndoHook) BackupUndoHook(id, value);
}

void FinishUndoLinesThroughHook() {
  if (FinishUndoLinesHook) FinishUndoLinesHook();
}

void UndoClaimLinesThroughHook(int first) {
  if (UndoClaimLinesHook) UndoClaimLinesHook(first);
}

UndoCountFunction UndoCountHook = nullptr;
UndoKindFunction UndoKindHook = nullptr;
UndoLabelFunction UndoLabelHook = nullptr;

int UndoCountThroughHook() { return UndoCountHook ? UndoCountHook() : 0; }

int UndoKindThroughHook(int record) { return UndoKindHook ? UndoKindHook(record) : -1; }

const char* UndoLabelThroughHook(int kind) { return UndoLabelHook ? UndoLabelHook(kind) : nullptr; }
