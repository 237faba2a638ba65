// Bone display switches and selections that the view's bone markers read.
#pragma once

extern int TOGGLE_SHOWBONESANDJOINTS;  // bones and joints shown (1 at start); 0 hides every bone marker
extern int PREV_SELECTED_PIVOT;        // the pivot selected before SELECTED_PIVOT, -1 none
extern int SELECTED_TEMP_NODE;         // node chosen in bone editing, -1 none
