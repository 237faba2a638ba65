// The "Bones and Props" node layouts and programmatic animation commands.
// Each command function runs the command of value `code` when it is one of
// its group's and returns true; false, and nothing done, for any other value.
#pragma once

bool LayoutCommand(unsigned int code);
bool ProgrammedCommand(unsigned int code);

// Where the walk, run and jump buttons store their motion mode for the walk
// dialog (the editor's `quadriped`); null: the mode is not stored.
extern int* BoneWalkMode;
// The deferred action that opens the walk dialog.
enum { BONE_WALK_DIALOG_ACTION = 49 };
