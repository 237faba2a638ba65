// The undo frame of a command run by number: the scene as the command found
// it, so that its end can tell what it changed of what the scene file holds. A
// command that changed nothing leaves no undo record (its edit-log line stays:
// a mode it switched matters to the lines after it); one that changed the
// scene's own values (current object, camera, colours), filled texture slots,
// appended or only moved objects has them kept in its record, and its undo
// puts them back.
#pragma once

struct Modification;
struct UndoSceneValues;

// Bits of Modification::changedValues.
enum {
  UNDO_VALUE_FOCUS = 1 << 0,
  UNDO_VALUE_FOCUS_OLD = 1 << 1,
  UNDO_VALUE_ADDED = 1 << 2,
  UNDO_VALUE_LIGHT_TOOL = 1 << 3,
  UNDO_VALUE_SELECTION_MODE = 1 << 4,
  UNDO_VALUE_CAMERA = 1 << 5,
  UNDO_VALUE_GLOW = 1 << 6,
  UNDO_VALUE_GROUPS = 1 << 7,
  UNDO_VALUE_SCENE_ID = 1 << 8,
  UNDO_VALUE_METABALLS = 1 << 9,
  UNDO_VALUE_COLOURS = 1 << 10,
  UNDO_VALUE_DAY_VECTOR = 1 << 11,
};

// Before the snapshot of command id; the frame stays open until the end.
void UndoCommandBegin(int id);
// After the command's body, before its record's lines are closed: nothing
// changed, the records the command opened are dropped; otherwise the newest
// of them keeps what the frame gives back, and a command that opened none
// gets a record of that alone when nothing else changed. A command that left
// a dialog open ends when the dialog has closed (the dialog acts, or drops
// the record, meanwhile).
void UndoCommandEnd();
// The end of a command whose dialog was left open, once the dialog has closed,
// or of one that had changed nothing by its end, once the frames after it
// have served what it asked of them. Before the next command and before an
// undo step, and after each frame (UndoFrameEnded).
void UndoFrameSettle();
void UndoFrameEnded();
// The ring was emptied or swapped (a new scene, another tab): the command
// under way or waiting is not settled against it.
void UndoFrameForget();

// The scene's own values now.
void UndoReadValues(UndoSceneValues* values);
// The undo step's part for record r: the values it kept back, its texture
// slots emptied.
void UndoSceneBack(Modification& r);
