// The fixed geometry of physics environments: the generator PhysicGEN emptied
// and filled with world objects, added objects and impostor instances in world
// space, and height fields of a script function or a byte array, the last one
// kept as the scene's voxel object and drawn as lines.
#pragma once

struct Variable;
class CObject3D;

// Height-field grids of at most this many vertices.
enum { SCRIPT_HEIGHT_FIELD_VERTICES = 1048576 };

int script_reset_fixed_objects(Variable* args);
int script_add_fixed_object(Variable* args);
int script_add_fixed_objectadded(Variable* args);
int script_add_fixed_objectaddedimp(Variable* args);
int script_add_voxel_object(Variable* args);
int script_add_voxel_array(Variable* args);
int script_voxel_object(Variable* args);
int script_voxel_array(Variable* args);
int script_add_voxel(Variable* args);
int script_draw_stuffs_object(Variable* args);
