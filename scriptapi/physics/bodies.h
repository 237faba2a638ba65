// The bodies of the acting scene read and driven by scripts: props by added
// object, clone bodies by clone record, impostor bodies by impostor number;
// their placement, velocities and forces, static or dynamic with or without
// gravity, mass and restitution, and their removal from an environment.
#pragma once

struct Variable;
class CPhysicObject;

// The acting scene's body of each store, or null (unreported).
CPhysicObject* ScriptPropBody(int n);
CPhysicObject* ScriptCloneBody(int n);
CPhysicObject* ScriptImpostorBody(int n);

int script_get_prop_position(Variable* args);
int script_get_prop_vitesse(Variable* args);
int script_get_prop_force(Variable* args);
int script_get_prop_angularvelocity(Variable* args);
float script_get_prop_vitesse_norm(Variable* args);
int script_get_prop_orientation(Variable* args);
int script_get_prop_matrix(Variable* args);
int script_get_prop_matrix_orientation(Variable* args);
int script_set_prop_position(Variable* args);
int script_set_prop_vitesse(Variable* args);
int script_set_prop_angularvelocity(Variable* args);
int script_set_prop_orientation(Variable* args);
int script_isstaticadd(Variable* args);
int script_prop_statique(Variable* args);
int script_prop_dynamic(Variable* args);
int script_prop_dynamic_gravity(Variable* args);
int script_prop_dynamic_gravity_wait(Variable* args);
int script_prop_dynamic_push(Variable* args);
int script_prop_set_force(Variable* args);
int script_prop_set_force_push(Variable* args);
int script_prop_set_mass(Variable* args);
float script_prop_get_mass(Variable* args);
int script_prop_set_restitution(Variable* args);
int script_prop_nocolliding(Variable* args);
int script_prop_fluid(Variable* args);
int script_set_added_linkcollision(Variable* args);
int script_del_prop(Variable* args);

int script_isstaticclone(Variable* args);
int script_clone_statique(Variable* args);
int script_clone_dynamic(Variable* args);
int script_clone_dynamic_gravity(Variable* args);
int script_clone_dynamic_push(Variable* args);
int script_clone_set_force(Variable* args);
int script_clone_set_mass(Variable* args);
float script_clone_get_mass(Variable* args);
int script_clone_set_restitution(Variable* args);
int script_del_prop_clone(Variable* args);

int script_get_prop_imp(Variable* args);
int script_imp_statique(Variable* args);
int script_imp_dynamic(Variable* args);
int script_imp_dynamic_gravity(Variable* args);
int script_imp_setvit(Variable* args);
int script_imp_getvit(Variable* args);
int script_imp_getnfo(Variable* args);
int script_del_prop_imp(Variable* args);
int script_prop_imp_clean(Variable* args);
