// Editor globals of the script, scene-wide and export commands that code above
// and below the command library reads: the generation-script text, the ghost
// switch of the booleans, the picked-object mark and the next export format.
#pragma once

// The generation-script dialog's text (C allocator, terminated); null until the
// editor starts. Its writers may replace the buffer by a larger one.
extern char* Text_script;
// 1: booleans keep the object's shape before the boolean as its ghost.
extern int GHOST_MANIA;
// 1 while the 3D view holds an object picked for moving.
extern int SELECT_OBJECT;
// The export format chosen for the next export.
extern int export_file_format;
