// The stepping of physics environments: the frame time a script passes turned
// into fixed steps with catch-up and slow-down, moving meshes placed between
// their poses, the followed world object animated, the collision callback run
// after each step, and the props' bodies written back into their objects.
#pragma once

struct Variable;
class CPhysic;

enum { SCRIPT_PHYSIC_STEPS_MAX = 1000 };  // steps of one call, full processing included

// One engine step of env over dt (the time interval set, then the step);
// tests put their own.
extern void (*SCRIPT_PHYSICS_STEP)(CPhysic* env, float dt);
void ScriptPhysicsStep(CPhysic* env, float dt);

// Whether the acting scene's environment n is being stepped (its callback runs).
bool ScriptEnvironmentStepping(int n);

int script_calculate_env_physic(Variable* args);
int script_calculate_env_physic_setfn(Variable* args);
int script_calculate_env_physic_unsetfn(Variable* args);
