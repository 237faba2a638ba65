// What the physics step reports to the editor's frame.
#pragma once

// Camera steps owed after a slow physics frame (1 above 8, 2 above 12): the
// frame runs the view that many times more. No physics step runs in this
// build, so it stays 0.
extern int SKIPFRAMECAUSEPROCESSING;
