// Values scripts of different scenes pass to each other (numbered ints, floats,
// vectors and matrices shared by the whole process; the matrices are the start-up
// globals' SceneStackMatrices), structure copies between variables, and memory
// compressed and expanded with zlib.
#pragma once

#include "scriptapi/script_anim.h"  // Required for: SceneStackMatrices

struct Variable;

enum { SCENE_STACK_VALUES = 1024 };

extern int SceneStackInts[SCENE_STACK_VALUES];
extern float SceneStackFloats[SCENE_STACK_VALUES];
extern float SceneStackVectors[SCENE_STACK_VALUES][3];

// Zero ints, floats and vectors, identity matrices: the tables at start.
void ResetSceneStackValues();

// Entry n outside 0 to 1023: the Overbounds message (1024), 0, nothing touched.
int script_snd_scene_stack_set_int(Variable* args);
int script_snd_scene_stack_set_float(Variable* args);
int script_snd_scene_stack_set_vector(Variable* args);
int script_snd_scene_stack_set_matrix(Variable* args);
int script_snd_scene_stack_get_int(Variable* args);
float script_snd_scene_stack_get_float(Variable* args);
int script_snd_scene_stack_get_vector(Variable* args);
int script_snd_scene_stack_get_matrix(Variable* args);

// moveStruct(a, b): the whole four-byte words of b's structure into a, both of
// one structure type; 0, or -1 with "Those must be same type." (0 when an
// error is already pending).
int script_move_struct(Variable* args);
// moveStructCharPtr(a, b): a structure's bytes into a character buffer, or a
// buffer's into a structure; 0. A buffer shorter than the structure gets the
// Overbounds message with its capacity; neither a buffer: "Improper
// arguments."; both -1 with nothing copied.
int script_move_struct_ptr(Variable* args);
// Compress(src, size, dest): the zlib stream (level 1) of size bytes of src
// written into dest; its length, or 0 (a size of 0 or less, a failure, or
// the Overbounds message when src or dest are too short).
int script_compress(Variable* args);
// Uncompress(src, compressedsize, size, dest): size bytes expanded into dest,
// zero past the stream's end; 1, or 0 when zlib fails (dest then holds what it
// expanded) or the sizes pass the variables (Overbounds, nothing written).
int script_decompress(Variable* args);
