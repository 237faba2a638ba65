// What the physics step reports to the editor's frame.
#pragma once

// Camera steps owed after a slow physics frame (1 above 8, 2 above 12): the
// frame runs the view that many times more, then zeroes it.
extern int SKIPFRAMECAUSEPROCESSING;
