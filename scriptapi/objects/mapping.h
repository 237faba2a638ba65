// Texture mapping and mesh rework of added objects, as scene scripts ask:
// projections, relaxation, mirroring, quarter turns and scaling of the
// mapping; welding coincident vertices, baking a matrix in, reflection marks.
#pragma once

struct Variable;

int script_mapping_doradove(Variable* args);
int script_mapping_planar(Variable* args);
int script_mapping_bounds(Variable* args);
int script_mapping_bounds_ortho(Variable* args);
int script_mapping_bounds_xyz(Variable* args);
int script_mapping_spherical(Variable* args);
int script_mapping_cylindrical(Variable* args);
int script_mesh_linear(Variable* args);
int script_mesh_linear_full(Variable* args);
int script_mesh_applyx(Variable* args);
int script_mesh_setref(Variable* args);
int script_mapping_invert(Variable* args);
int script_mapping_left(Variable* args);
int script_mapping_right(Variable* args);
int script_mapping_scale(Variable* args);
