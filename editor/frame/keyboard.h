// The editor's keyboard shortcuts.
#pragma once

// Texture-coordinate edit modes of the selected faces, 0 or 1 (one at a time),
// and the mouse position of their last step.
extern int MODE_EDIT_TRANSLATION;
extern int MODE_EDIT_ROTATION;
extern int MODE_EDIT_SCALING;
extern int MODE_EDIT_xMouse, MODE_EDIT_yMouse;

// Passes since the last spray undo while Command + Z stays held: 0 idle, 1 to 15.
extern int UNDO_SPRAY_MANIA;

// Turns the held keys into editor actions, once per frame.
void InteractKeyboard();
