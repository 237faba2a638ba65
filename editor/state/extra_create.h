// The pose-added settings that the "Modes" panel turns its checks into, read by
// the placing of replicates on faces.
#pragma once

// Exactly one is 1: the current pose-added mode (MODE2, "Replicates", at start).
extern int MODE1, MODE2, MODE3, MODE4, MODE5, MODE6;
extern int MODECUT;                    // 0 none, 1 cut silly replicate, 2 cut flatten, 3 short flatten
extern int SPOUZE_FORMS;               // 1 while "Spouze Form" is checked
extern int POZADDED_SINGLE;            // 1 while "Group to Single" is checked
extern int old_act_texture_selection;  // last "NT" value seen, -1 at start
