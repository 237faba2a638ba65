// Contacts in the acting scene's environments: the last step's events tested,
// averaged and weighed as impacts, bodies tested against each other and the
// meshes as they stand, the props touching a prop woken, the particle
// contacts of a mesh, and an added object moved with collision.
#pragma once

#include "foundation/vector.h"

struct Variable;
class CObject3D;

// A contact is an impact below -(SEUIL_VREL_SOUND x K_SEUIL_VREL).
extern float SEUIL_VREL_SOUND;  // 3.2
extern float K_SEUIL_VREL;      // 1.5
// The mean contact point of the last impact strength measured.
extern CVector CollisionPoint;

int script_get_events_physic_env(Variable* args);
int script_get_events_physic_obj(Variable* args);
int script_iscollisionaddenv(Variable* args);
int script_iscollisionaddobjs(Variable* args);
int script_iscollisionaddadd(Variable* args);
int script_iscollisioncloneenv(Variable* args);
int script_iscollisioncloneobjs(Variable* args);
int script_iscollisioncloneclone(Variable* args);
int script_getcollisionaddenv(Variable* args);
int script_getcollisionaddadd(Variable* args);
int script_getcollisionaddaddenv(Variable* args);
int script_getcollisioncloneenv(Variable* args);
int script_getcollisioncloneclone(Variable* args);
int script_getcollisionclonecloneenv(Variable* args);
float script_get_events_physic_casewo(Variable* args);
float script_get_events_physic_casewoall(Variable* args);
float script_get_events_physic_casewo_objs(Variable* args);
int script_prop_colliding_prop(Variable* args);
int script_prop_colliding_objs(Variable* args);
int script_prop_colliding_env(Variable* args);
int script_prop_dynamic_gravity_objs(Variable* args);
int script_set_events_param(Variable* args);
int script_collision_enveloppe(Variable* args);
int script_test_added_part_coll(Variable* args);
int script_move_physic_collision(Variable* args);
