// The snapshot before a command.
#include "editor/core/undo/undo.h"

void backup_undo(int, int) {}
