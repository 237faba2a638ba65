// The kinds of undo record by command id, shared by the snapshot and the undo
// step, and the snapshot's throttle of vertex-edit steps.
#pragma once

enum UndoKind {
  KIND_NONE = 0,
  KIND_COPIES,
  KIND_SCALE,
  KIND_ROTATION,
  KIND_TRANSLATION,
  KIND_LISTS,
  KIND_DETACH,
  KIND_TWO,
  KIND_APPEND_WORLD,
  KIND_APPEND_ADDED,
  KIND_APPENDED,
  KIND_ALL,
  KIND_SET,
  KIND_DUPLICATES,
  KIND_POPULATION,
  KIND_DELETE,
  KIND_CREATE_ADDED,
  KIND_FUR,
  KIND_ADD_LIGHT,
  KIND_DELETE_LIGHT,
  KIND_DELETE_VEGETAL,
  KIND_ADD_VEGETAL,
  KIND_TEXTURES,  // the texture slots of the current object's faces, kept whole
};

// The kind of a command id or special record kind; KIND_NONE for an id that
// records nothing.
UndoKind UndoKindOf(int id);

// Special ids and kinds.
enum {
  UNDO_SPLIT = 111444,     // the two-object split, not undone in selection mode
  UNDO_ADD_OBJECT = 3666777,  // opened before a world object is appended ("add object")
  UNDO_ADD_ADDED = -777,      // opened before an added object is created
  UNDO_ADD_LIGHT = -444,   // opened before a light is added
  UNDO_DELETE_LIGHT = -333,
  UNDO_DELETE_VEGETAL = -222,
  UNDO_ADD_VEGETAL = -111,
  UNDO_FACES_DELETE = 40152,
  UNDO_CREATE_ADDED = 40215,
};

// Last transform group (1 translations, 2 rotations, 3 scale steps; -666 at
// first) and the period of the vertex-edit throttle (8).
extern int OldwmId;
extern int CONGRUENCE_SELECT_VERTICES_MODIF_COUNTER;
