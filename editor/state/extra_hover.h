// The table of the last object found under the mouse, for the view's ring and
// the tooltip: which of the two tables the hover search's result indexes.
#pragma once

// 0 when the object under the mouse is a world object, 1 an added one; kept
// when the search finds nothing.
extern int STATE_TOGGLE_ADDED;
