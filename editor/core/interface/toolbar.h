// The toolbar's button states: the table of the 45 buttons (command, enabled
// and pressed bits, kind, the state last shown), the rules that enable them from
// the editor's modes, the mode resets of a new or loaded scene, and the two
// classifications of command numbers the dispatcher applies first.
#pragma once

enum { TOOLBAR_BUTTONS = 45, TOOLBAR_COLUMNS = 7 };
// Columns of a row.
enum { TB_INDEX = 0, TB_COMMAND = 1, TB_STATE = 2, TB_KIND = 3, TB_SHOWN = 6 };
// State bits: 1 enabled, 2 pressed.
enum { TB_ENABLED = 1, TB_PRESSED = 2 };

// In toolbar order. Kind 1 for rows 0 to 17 (push buttons), 2 for the rest
// (they may show pressed). The shown column is the toolbar controller's: -1
// at start, so its first refresh redraws every button.
extern int buttons[TOOLBAR_BUTTONS][TOOLBAR_COLUMNS];

// The first row holding the command, -1 when none does.
int getIndexTB(int command);
// Sets or clears the command's enabled bit (the pressed bit stays); nothing for
// a command without a row. The toolbar is not refreshed.
void TBset(unsigned int command, bool enabled);
// Recomputes the enabled bits from the modes and refreshes the toolbar once
// (UpdateToolbarC) when any of them changed.
void SetEnablingStateToolBar();
// A whole state written for a command's row (1 released, 3 pressed), then the
// toolbar refreshed; nothing for a command without a row. This is what the
// dispatcher does for its toolbar message.
void SetToolbarButtonState(int command, int state);

// The bank browser's button shows pressed while the browser is open.
void ToolbarBank();
// Leaves the editing modes of a scene and releases their buttons.
void ResetToolBarAndFunctions();
// The multiple-selection button follows TOGGLE_SELECTION, the rules run, and
// every object's vertex buffer is rebuilt.
void UpdateSelctionToolbar();
// Marks every world and added object for a vertex-buffer rebuild.
void Touch();

// True for a command that changes the edited scene (refused while a scene
// module runs).
bool is_owner_command(int command, int ignored);
// 55 for a command that creates or deletes objects, 111 for another one that
// changes objects, 0 otherwise.
int is_animation_modifier(int command, int ignored);
