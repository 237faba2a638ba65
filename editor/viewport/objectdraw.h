// One world or added object drawn in the editing style of the 3D view.
#pragma once

// Draws world object n (a valid index); the four floats are not read.
void do_aff_wo(int n, float = 0, float = 0, float = 0, float = 0);
// Draws added object n (a valid index); the four floats are not read.
void do_aff_woadded(int n, float = 0, float = 0, float = 0, float = 0);
