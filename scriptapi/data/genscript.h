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
// Runs the collected lines in order on the acting scene (the hook's run), kept
// for another run; the generator's ints reset, the added objects' boxes of a
// run that added some recomputed, the frame timer restarted. 0; refused on a
// script thread.
int script_panel_genscriptdo2(Variable* args);
// Empties the acting scene but the parts whose argument is 1 (world objects,
// added objects, vegetation, textures, lights); the undo ring, the edit log,
// the file name, the replication object and the editor's picks go too. 0;
// refused on a script thread.
int script_sceneclean(Variable* args);
