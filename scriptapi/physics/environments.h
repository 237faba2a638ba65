// Physics environments of the acting scene: created from the fixed geometry,
// from a world object or empty, configured, moved with the objects they
// follow, read and deleted; the engine-wide settings that creation and new
// bodies read.
#pragma once

#include "scene/qel.h"  // Required for: SCENE_OBJECTS

struct Variable;
class CPhysic;

enum { SCRIPT_ENVIRONMENTS = SCENE_OBJECTS, SCRIPT_PHYSIC_ITERATIONS_MAX = 1000 };

// Settings read when an environment is made (start values as the program starts).
extern unsigned char PHYSIC_APPROXIMATION;  // 0
extern unsigned char EnabledScaledTime;     // 0
extern int SCALE_TIME_MUL;                  // 2
extern int PHYSIC_LOD;                      // 0

// Whether n numbers an environment slot; otherwise the Overbounds message under name.
bool ScriptEnvironmentNumber(int n, const char* name);
// The acting scene's environment n, or null (an absent one unreported, a
// number outside the slots with the Overbounds message).
CPhysic* ScriptEnvironment(int n, const char* name);
// The same with "Parameters not initialized." for an absent environment.
CPhysic* ScriptEnvironmentPresent(int n, const char* name);

int script_create_env_physic(Variable* args);
int script_create_env_physic_void(Variable* args);
int script_create_env_physic2(Variable* args);
int script_create_env_physic3(Variable* args);
int script_delete_env_physic(Variable* args);
int script_set_env_physic_gravity(Variable* args);
int script_set_env_params(Variable* args);
int script_set_obj_params(Variable* args);
int script_set_scale_time(Variable* args);
int script_set_scale_time_params(Variable* args);
int script_set_approximation(Variable* args);
int script_singlethread_physic(Variable* args);
int script_fullprocessing_physic(Variable* args);
int script_set_static_method(Variable* args);
int script_env_physic_2d(Variable* args);
int script_env_physic_dim(Variable* args);
int script_env_params_fluid(Variable* args);
int script_add_plane(Variable* args);
int script_add_plane_water(Variable* args);
int script_set_env_transformation_wo(Variable* args);
int script_set_env_position(Variable* args);
int script_set_env_rotation(Variable* args);
int script_set_env_position_void(Variable* args);
int script_set_env_rotation_void(Variable* args);
int script_set_env_position_void2(Variable* args);
int script_set_env_rotation_void2(Variable* args);
int script_set_env_keys(Variable* args);
int script_set_env_added_posrot(Variable* args);
float script_down_env_physic(Variable* args);
int script_get_env_nfo(Variable* args);
