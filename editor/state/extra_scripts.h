// Editor globals of the script, scene-wide and export commands that code above
// and below the command library reads: the generation-script text, the ghost
// and full-mesh switches of the booleans.
#pragma once

#include "scene/ghosts.h"  // Required for: GHOST_MANIA

// The generation-script dialog's text (C allocator, terminated); null until the
// editor starts. Its writers may replace the buffer by a larger one.
extern char* Text_script;
// The full-boolean option that the booleans read (0 or 1).
extern int FULLBOOL_MANIA;

// File names of the ".mesh" scripts of the resources' Scripts folder (1024-byte
// blocks), listed by the editor's start-up.
extern char** array_mesh_scripts;
extern int n_array_mesh_scripts;
