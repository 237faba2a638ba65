// The FBX export of the visible scene with its clones: copies of the world and
// added objects (their current morph key applied) and of every clone at its
// placement, filtered by a sphere, per clone by a generation function and per
// vertex by a vertex function, written under the user data folder.
#pragma once

struct Variable;

extern float RadiusFBX;  // -1: no sphere; its centre is PositionFBX (scriptapi/script_anim.h)
extern int GEN_FBX;      // 1 while an export runs

int script_radius_fbx(Variable* args);
int script_position_fbx(Variable* args);
int script_gen_fbx(Variable* args);
int script_setfuncvertices_fbx(Variable* args);
int script_setfuncgen_fbx(Variable* args);
int script_generate_fbx(Variable* args);
