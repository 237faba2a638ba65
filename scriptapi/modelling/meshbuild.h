// The building built-ins of the mesh-generation scripts: each creating call
// appends a new world object to the editor's scene and makes it the current
// object; the others edit, transform or rebuild it. A bad index, a count past
// the cap, a full table or no current object is refused with the run-time
// error and changes nothing.
#pragma once

class CObject3D;
struct Variable;

// The current object; it counts only while it is the editor scene's last
// world object (MeshScriptCurrent checks it).
extern CObject3D* OBJECT_MESH_SCRIPT;
// The largest vertex and face count of a script-made object.
enum { MESH_SCRIPT_MAX_COUNT = 4194304 };

// The current object, or null (and OBJECT_MESH_SCRIPT cleared) when it is no
// longer the scene's last world object.
CObject3D* MeshScriptCurrent();
// The end of a run: the current object's key arrays past its key count are
// released, so that the object owns only what its release frees.
void MeshScriptEndRun();
// No current object from now on (its surplus key arrays released first).
void MeshScriptDropCurrent();

int script_mesh_init(Variable* args);
int script_mesh_cube(Variable* args);
int script_mesh_tore(Variable* args);
int script_mesh_sphere(Variable* args);
int script_mesh_spheretri(Variable* args);
int script_mesh_cylinder(Variable* args);
int script_mesh_cone(Variable* args);
int script_mesh_prism(Variable* args);
int script_mesh_set_name(Variable* args);
int script_mesh_coo(Variable* args);
int script_mesh_rot(Variable* args);
float script_mesh_coo_x(Variable* args);
float script_mesh_coo_y(Variable* args);
float script_mesh_coo_z(Variable* args);
int script_mesh_set_vertices(Variable* args);
int script_mesh_set_vertices_map(Variable* args);
int script_mesh_set_vertices_color(Variable* args);
int script_mesh_set_faces(Variable* args);
int script_mesh_set_faces_tag(Variable* args);
int script_mesh_set_faces_color(Variable* args);
int script_mesh_set_face_pointers(Variable* args);
int script_mesh_calculate_normals(Variable* args);
int script_mesh_set_ref_texture(Variable* args);
int script_mesh_inverse_orientation(Variable* args);
int script_mesh_vertices_keys(Variable* args);
int script_mesh_set_nkeys(Variable* args);
int script_mesh_set_vertices_keys(Variable* args);
int script_mesh_apply(Variable* args);
int script_mesh_scaling(Variable* args);
int script_mesh_tesselate(Variable* args);
int script_mesh_tesselate_sel(Variable* args);
int script_mesh_tesselateround(Variable* args);
int script_mesh_tesselateround_sel(Variable* args);
int script_mesh_bevel(Variable* args);
int script_mesh_optimize(Variable* args);
