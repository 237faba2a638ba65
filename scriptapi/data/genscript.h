// The command lines a scene script collects for the editor's keyword command
// language: the buffer shared with the side-panel scripts, emptied and filled
// line by line.
#pragma once

struct Variable;

// Empties the collected lines and resets the generator's two ints. 0.
int script_panel_genscriptclean(Variable* args);
// Appends the text as one line, or each non-empty line of a text holding line
// feeds; at most 512 lines of 127 characters are kept, and the first dropped
// line after a clean is logged. 0.
int script_panel_genscriptaddop(Variable* args);
