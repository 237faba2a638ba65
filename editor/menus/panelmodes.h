// The side-panel states the numbered commands reset or rewrite: the alpha
// selection of "Mapper/Painting" and the switches of "Modes".
#pragma once

// "Paint Object Texture Alpha Select" (item 60 of "Mapper/Painting") off, and
// no alpha quad selection running (SELECTION_ALPHA_QUADSELECT = -1).
void ResetAlphaSelect();
// Rewrites the switches of "Modes" from the drawing filters: the panel has no
// such switches yet, so nothing changes.
void ManagePanelModes();
