// Editor state of the undo code that other editor parts keep or read: the
// selected-vertex count and the metaball request.
#pragma once

// How many vertices of the current object are selected (non-zero: vertex-edit
// mode); the vertex tools keep it, the snapshot reads it.
extern int NB_SELECTED_VERTICES;

// 1: the metaball objects are to be computed again (every undo step asks it).
extern int CALC_METABALLS;
