// Editor state of the edit view's object pass: the added-object count seen by
// the last frame, and the three per-added-object tables that the playing scene
// starts from (reset whenever the added-object count changes).
#pragma once

enum { ADDED_PLAY_SLOTS = 8192 };

// The scene's added-object count at the last count change; -1 before the first frame.
extern int prevsceneadded;
// Reset to 0, -666 and -1 at every added-object count change.
extern int AddedPlayFirst[ADDED_PLAY_SLOTS];
extern int AddedPlaySecond[ADDED_PLAY_SLOTS];
extern int AddedPlayThird[ADDED_PLAY_SLOTS];
