// The undo ring: the snapshot before a command and the undo step.
#pragma once

// Logs the command's keyword line and opens its undo record.
void backup_undo(int id, int value);
