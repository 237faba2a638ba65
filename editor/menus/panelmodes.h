// The side-panel states the numbered commands reset or rewrite: the alpha
// selection of "Mapper/Painting" and the switches of "Modes".
#pragma once

// "Paint Object Texture Alpha Select" (item 60 of "Mapper/Painting") off, and
// no alpha quad selection running (SELECTION_ALPHA_QUADSELECT = -1).
void ResetAlphaSelect();
// Shows the drawing filters FILTER_VOID, FILTER_FULL and FILTER_CULLING in the
// three checks of "Interior;Exterior;In Selection" of "Modes" (-10 on, 0 off).
void ManagePanelModes();
