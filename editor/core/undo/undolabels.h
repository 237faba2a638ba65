// The short labels under which undo records are shown: the frame's undo hint
// and the action list name each record by the command it undoes.
#pragma once

// The label of a record kind (a command id or a special negative kind); null
// for a kind without one (the empty kind -1 among them).
const char* string_undo(int kind);

// The label table, ascending by first kind, for those who list it whole.
struct UndoLabel {
  int first, last;  // the kinds first to last share the label
  const char* label;
};
extern const UndoLabel UNDO_LABELS[];
extern const int UNDO_LABEL_ROWS;
