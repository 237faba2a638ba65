// The command line at the bottom of the 3D view: a one-line entry of the keyword
// command language with completion from the command prototypes, help rows,
// a history that the arrow keys recall, and its drawing. TABCOMMAND, ALPHACOMMAND,
// LASTISABUG, fondu_commands, sc_cligno and prevcommandlines are in
// editor/state/interface.h.
#pragma once

enum { COMMAND_LINE_SIZE = 1024, COMMAND_PROTOTYPES = 333 };

extern char str_commandline[COMMAND_LINE_SIZE];  // the line being edited (at most 1,023 characters)
extern int str_commandline_pos;                  // cursor: typing inserts before this index
extern int prevcommandlines_pos;                 // history cursor: the record the arrow keys work from
// The command prototypes in completion order, then a null.
extern const char* const script_prototypes[COMMAND_PROTOTYPES + 1];

// One frame of keyboard input for the line.
void ManageCommandLine();
// Runs one line; the outcome is left in LASTISABUG.
void CommandExec(char* line);
// The first prototype that begins with text; null when none or for an empty text.
const char* isprototype(const char* text);
// The bar in the rectangle (x, y, w, h) with its text, completion, help rows and recalled lines.
void DrawCommandLine(int x, int y, int w, int h);
// The other prototypes that match the line, one row each above the bar.
void contextuals(char* line, int x, int y, int w, int h);
// Recalled line i (0 nearest the bar) above the bar, fading.
void dotextfonducommand(int i, int x, int y, int w, int h);
// The multiple selection, face selection, face creation and vertex selection buttons from their modes.
void UpdatingToolbarCOmmandTab();
