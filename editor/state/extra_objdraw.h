// Editor state of the object drawing of the 3D view: the table the object
// under the mouse belongs to, the bone node under the mouse, and the colours
// of bone indices.
#pragma once

// 1 when TMPSELWO names an added object, 0 a world object.
extern int STATE_TOGGLE_ADDED;
// The bone node of the current object under the mouse (-1 none), written by
// the drawing of its nodes; the blue one is highlighted in the next frame.
extern int SELECTIONNODE_TEMP;
extern int SELECTIONNODE_TEMP_BLUE;

enum { NODES_COLOURS = 24 };
// RGB of bone index i, taken modulo NODES_COLOURS.
extern const float nodescolors[NODES_COLOURS][3];
