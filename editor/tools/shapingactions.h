// The step actions of the shaping path: the toolbar's eighteen translate,
// rotate and scale steps applied to the path or its tagged points.
#pragma once

// Applies step `code` (0 to 17: 6 x family + 2 x axis + 1 for the minus sign).
void DoACTShaping(int code);
