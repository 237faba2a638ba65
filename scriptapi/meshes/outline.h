// Outline objects from the bitmaps scripts keep in character arrays: the
// contour of the light pixels traced into a mesh, its open border pushed back
// into a basement, welded and optionally post-processed, then appended or put
// in the current object's slot. A bitmap that the array does not hold whole
// is refused.
#pragma once

class CObject3D;
struct Variable;

extern float TAG_MARCHING2D_BASEMENT;
extern int POST_MARCHING;

// Pushes the vertices opposite obj's open edges back by depth along their
// face's normal; nothing for a depth below SMALLF or not a number.
void DoBasement(CObject3D* obj, float depth);

int script_new_marching(Variable* args);
int script_update_marching(Variable* args);
int script_set_marching(Variable* args);
int script_set_marching_option(Variable* args);
