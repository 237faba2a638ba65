#include "scriptapi/physics/particles.h"

#include "physics/particles.h"
#include "physics/physic.h"
#include "scriptapi/builtin.h"
#include "scriptapi/drawtargets.h"  // Required for: QuickBalls, nQuickBalls
#include "scriptapi/physics/environments.h"

namespace {

const float kNoSaturation = 1000000.0f;

CPhysic* Env(Variable* args, const char* name) { return ScriptEnvironmentPresent(ArgInt(args, 0), name); }

// Particle n of environment wo (argument 0 and 1). False with -1 in *result
// for an absent environment or a number outside the array (both refused), and
// with 0 when the environment has no array.
bool Particle(Variable* args, const char* name, CParticle** p, int* result) {
  *p = nullptr;
  *result = -1;
  CPhysic* env = Env(args, name);
  if (!env) return false;
  *result = 0;
  CParticle* ps = env->Particles();
  if (!ps || env->nParticles <= 0) return false;
  const int n = ArgInt(args, 1);
  if (n < 0 || n >= env->nParticles) {
    ScriptRefuseOverbounds(name, n, env->nParticles);
    *result = -1;
    return false;
  }
  *p = ps + n;
  return true;
}

// f on every active particle from a up to b - 1 (cut to the array).
template <class F>
int EachActive(CPhysic* env, int a, int b, F f) {
  CParticle* ps = env->Particles();
  if (!ps) return 0;
  if (a < 0) a = 0;
  if (b > env->nParticles) b = env->nParticles;
  for (int i = a; i < b; ++i)
    if (ps[i].active) f(ps[i]);
  return 0;
}

template <class F>
int EachActive(CPhysic* env, F f) { return EachActive(env, 0, env->nParticles, f); }

// Particle n's vector (position or velocity) written into argument 2, or set from it.
int Vector(Variable* args, const char* name, CVector CParticle::*member, bool out) {
  CParticle* p = nullptr;
  int result = 0;
  if (!Particle(args, name, &p, &result)) return result;
  float* v = ArgVector(args, 2, name);
  if (!v) return -1;
  CVector& value = p->*member;
  if (out)
    v[0] = value.x, v[1] = value.y, v[2] = value.z;
  else
    value.Init(v[0], v[1], v[2]);
  return 0;
}

}  // namespace

int script_init_particles(Variable* args) {
  static const char kName[] = "initParticles";
  CPhysic* env = Env(args, kName);
  if (!env) return -1;
  if (env->Particles()) return 0;
  const int nb = ArgInt(args, 1);
  if (nb <= 0 || nb > PARTICLES_MAX) {
    ScriptRefuseOverbounds(kName, nb, PARTICLES_MAX);
    return -1;
  }
  return env->ParticlesInit(nb) == nb ? 0 : -1;
}

int script_free_particles(Variable* args) {
  CPhysic* env = Env(args, "freeParticles");
  if (!env) return -1;
  if (env->Particles()) env->ParticlesFree();
  return 0;
}

int script_reset_particles(Variable* args) {
  CPhysic* env = Env(args, "resetParticles");
  if (!env) return -1;
  CParticle* ps = env->Particles();
  for (int i = 0; ps && i < env->nParticles; ++i) {
    ps[i].active = 0;
    ps[i].dependency = 1;
    ps[i].pos.Init(0, 0, 0);
    ps[i].vit.Init(0, 0, 0);
  }
  return 0;
}

int script_init_particles_bounds(Variable* args) {
  CPhysic* env = Env(args, "initParticlesBounds");
  if (!env) return -1;
  for (int k = 0; k < 3; ++k) env->gridSize[k] = ArgInt(args, k + 1);
  return 0;
}

int script_set_particle_it(Variable* args) {
  CPhysic* env = Env(args, "setIterParticles");
  if (!env) return -1;
  env->particleDt = ArgFloat(args, 1);
  return 0;
}

int script_set_particle_inter(Variable* args) {
  CPhysic* env = Env(args, "setInteractionParticles");
  if (!env) return -1;
  env->interactionRadius = ArgFloat(args, 1);
  // Each round walks every particle in every step: a runaway count is capped.
  const int iter = ArgInt(args, 2);
  env->interactionCount = iter > SCRIPT_PHYSIC_ITERATIONS_MAX ? int(SCRIPT_PHYSIC_ITERATIONS_MAX) : iter;
  return 0;
}

int script_set_particle_mul(Variable* args) {
  CPhysic* env = Env(args, "setInteractionMulParticles");
  if (!env) return -1;
  const float sat = ArgFloat(args, 2);
  env->interactionMul = ArgFloat(args, 1);
  env->interactionMax = sat < 0 ? kNoSaturation : sat;
  return 0;
}

int script_viscosity_particles(Variable* args) {
  CPhysic* env = Env(args, "setViscosityParticles");
  if (!env) return -1;
  for (int k = 0; k < 3; ++k) env->viscosity[k] = ArgFloat(args, k + 1);
  return 0;
}

int script_add_particle(Variable* args) {
  static const char kName[] = "addParticle";
  CPhysic* env = Env(args, kName);
  if (!env) return -1;
  if (!env->Particles()) return 0;
  const float* pos = ArgVector(args, 1, kName);
  const float* vit = pos ? ArgVector(args, 2, kName) : nullptr;
  if (!vit) return -1;
  CVector p{pos[0], pos[1], pos[2]}, v{vit[0], vit[1], vit[2]};
  env->ParticlesAdd(p, v, ArgFloat(args, 3), ArgInt(args, 4) == 1);
  return 0;
}

int script_set_particle_wind(Variable* args) {
  static const char kName[] = "setWindParticles";
  CPhysic* env = Env(args, kName);
  if (!env) return -1;
  if (ArgInt(args, 1) != 1) return EachActive(env, [](CParticle& p) { p.wind = 0; });
  const float* w = ArgVector(args, 2, kName);
  if (!w) return -1;
  const CVector wind{w[0], w[1], w[2]};
  return EachActive(env, [&wind](CParticle& p) {
    p.wind = 1;
    p.push = wind;
  });
}

int script_set_particle_gravity(Variable* args) {
  CPhysic* env = Env(args, "setGravityParticles");
  if (!env) return -1;
  const unsigned char on = ArgInt(args, 1) == 1 ? 1 : 0;
  return EachActive(env, [on](CParticle& p) { p.gravity = on; });
}

int script_set_particle_push(Variable* args) {
  static const char kName[] = "setPushParticles";
  CPhysic* env = Env(args, kName);
  if (!env) return -1;
  const float* v = ArgVector(args, 3, kName);
  if (!v) return -1;
  const CVector push{v[0], v[1], v[2]};
  return EachActive(env, ArgInt(args, 1), ArgInt(args, 2), [&push](CParticle& p) { p.push = push; });
}

int script_set_particle_pushall(Variable* args) {
  static const char kName[] = "setPushAllParticles";
  CPhysic* env = Env(args, kName);
  if (!env) return -1;
  const float* v = ArgVector(args, 1, kName);
  if (!v) return -1;
  const CVector push{v[0], v[1], v[2]};
  return EachActive(env, [&push](CParticle& p) { p.push = push; });
}

int script_add_quickballs_env(Variable* args) {
  static const char kName[] = "quickballEnvPhysicAdd";
  CPhysic* env = Env(args, kName);
  if (!env) return -1;
  int active = 0;
  EachActive(env, [&active](CParticle&) { ++active; });
  if (active == 0) return 0;
  // All of them or none: the list keeps its count when they do not fit.
  if (nQuickBalls < 0 || nQuickBalls > QUICKBALLS_MAX - active) {
    ScriptRefuseOverbounds(kName, nQuickBalls < 0 ? nQuickBalls : nQuickBalls + active - 1, QUICKBALLS_MAX - 1);
    return -1;
  }
  const float R = ArgFloat(args, 1);
  return EachActive(env, [R](CParticle& p) {
    float* b = QuickBalls[nQuickBalls++];
    b[0] = p.pos.x, b[1] = p.pos.y, b[2] = p.pos.z, b[3] = R;
  });
}

int script_get_particles_pos(Variable* args) { return Vector(args, "getParticlesXYZ", &CParticle::pos, true); }
int script_get_particles_vit(Variable* args) { return Vector(args, "getParticlesVitXYZ", &CParticle::vit, true); }
int script_set_particles_pos(Variable* args) { return Vector(args, "setParticlesXYZ", &CParticle::pos, false); }
int script_set_particles_vit(Variable* args) { return Vector(args, "setParticlesVitXYZ", &CParticle::vit, false); }

int script_get_particles_active(Variable* args) {
  CParticle* p = nullptr;
  int result = 0;
  if (!Particle(args, "getParticlesActive", &p, &result)) return result;
  return p->active ? 1 : 0;
}

int script_set_particles_active(Variable* args) {
  CParticle* p = nullptr;
  int result = 0;
  if (!Particle(args, "setParticlesActive", &p, &result)) return result;
  p->active = ArgInt(args, 2) == 1 ? 1 : 0;
  return 0;
}

int script_set_particles_ydep(Variable* args) {
  CParticle* p = nullptr;
  int result = 0;
  if (!Particle(args, "setParticlesDependency", &p, &result)) return result;
  p->dependency = ArgInt(args, 2) == 1 ? 1 : 0;
  return 0;
}

float script_get_particles_time(Variable* args) {
  CParticle* p = nullptr;
  int result = 0;
  if (!Particle(args, "getParticlesTime", &p, &result)) return float(result);
  return p->time;
}

int script_set_particles_time(Variable* args) {
  CParticle* p = nullptr;
  int result = 0;
  if (!Particle(args, "setParticlesTime", &p, &result)) return result;
  p->time = ArgFloat(args, 2);
  return 0;
}
