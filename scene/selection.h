// The editor's object selection as the scene's grouping tools read and write it.
#pragma once

// 1 for each selected object index.
extern int WorldObjectSelected[8192];
// 1 in multiple-selection mode.
extern int TOGGLE_SELECTION;
