// Scene objects put into the acting scene's environments: added objects, clones
// and impostor records made bodies (props, clone bodies, impostor bodies), and
// world objects, added objects and clones copied in as collision meshes; the
// settings that steer body making, and the fracture of an added object.
#pragma once

struct Clone;
struct Variable;
class CPhysic;
class CPhysicObject;
class CObject3D;
class QEL;

// Settings read when a body is made (start values as the program starts).
extern bool ACTIVATE_LOD_FOR_PHYSIC;  // false
extern int VALUE_SPHERE_PARTITION;    // -1: by face count; 0 none
extern int VALUE_MESHOUILLE;          // 6: shape kind of the pieces of a broken object
extern float MASSADDENV;              // -1: mass from the volume

enum { SCRIPT_IMPOSTORS = 8192 };

// Makes or remakes the prop of added object n of the acting scene for
// environment env (which need not exist); n must be a live added object.
void addaddedtoenv(int env, int n);
// The same for clone record c (shape 0 volume tree, 1 sphere, 2 mesh, 3 full
// mesh) and for an impostor record.
void addclonetoenv(int env, int c, int shape);
void addimpostorstoenv(int env, Clone* record, int shape);
// The body's place in the environment's body list, -1 when absent.
int PhysicArrayInd(const CPhysic* env, CPhysicObject* body);
// Takes body out of every environment of q (nothing for null).
void ScriptBodyLeaves(QEL* q, CPhysicObject* body);
// The entries of q's environments that name o collide with nothing from now
// on; each keeps its place, so the other meshes keep their numbers.
void ScriptMeshInert(QEL* q, const CObject3D* o);
// Added object n's collision copy made inert and released (nothing without one).
void ScriptReleaseAddedCopy(QEL* q, int n);

int script_add_prop(Variable* args);
int script_add_prop_clone(Variable* args);
int script_add_prop_imp(Variable* args);
int script_add_obj_to_env_physic_void(Variable* args);
int script_add_obj_added_to_env_physic_void(Variable* args);
int script_add_water_obj_added_to_env_physic_void(Variable* args);
int script_clone_obj_added_to_env_physic_void(Variable* args);
int script_get_meshcoll(Variable* args);
int script_delete_duplicates(Variable* args);
int script_lod_for_physic(Variable* args);
int script_sphere_partition(Variable* args);
int script_destroy_type(Variable* args);
int script_setmulmass(Variable* args);
int script_prop_set_K_mass(Variable* args);
int script_split_added(Variable* args);
