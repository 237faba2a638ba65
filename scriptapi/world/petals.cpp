// The petals built-ins: every system is addressed by its slot in the current
// bank and waited for when a step of it still runs.
#include "scriptapi/world/petals.h"

#include <stdio.h>  // Required for: snprintf()

#include "foundation/debuglog.h"
#include "foundation/globals.h"  // Required for: toggle_draw_particle
#include "foundation/runtime.h"  // Required for: VALUE_PARTICULES_SCALE, ZFARPARTICLECALC
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/view.h"  // Required for: TMP_Camera
#include "scriptapi/world/camera.h"  // Required for: ScriptFunctionNamed()
#include "scriptapi/world/emitters.h"
#include "scriptapi/world/particledraw.h"
#include "scriptapi/world/particles.h"

namespace {

constexpr float kSmall = 1e-5f;  // SMALLF

bool SlotOk(int n, const char* name) {
  if (n >= 0 && n < PARTICLE_SLOTS && pParticules) return true;
  ScriptRefuseOverbounds(name, n, PARTICLE_SLOTS - 1);
  return false;
}

// Particle i of the system, or null with the Overbounds refusal.
const particule* Particle(const particules* s, int i, const char* name) {
  if (i >= 0 && i < s->count) return &s->particles[i];
  ScriptRefuseOverbounds(name, i, s->count - 1);
  return nullptr;
}

int SetVector(Variable* args, const char* name, CVector particules::*field) {
  particules* s = ParticlesSlot(ArgInt(args, 0), name);
  if (!s) return -1;
  s->*field = CVector{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)};
  return 0;
}

int GetPosition(Variable* args, const char* name, CVector particule::*field) {
  particules* s = ParticlesSlot(ArgInt(args, 0), name);
  if (!s) return -1;
  const particule* p = Particle(s, ArgInt(args, 1), name);
  if (!p) return -1;
  float* out = ArgVector(args, 2, name);
  if (!out) return -1;
  const CVector& v = p->*field;
  out[0] = v.x, out[1] = v.y, out[2] = v.z;
  return 0;
}

int SetFunction(Variable* args, const char* name, Fonction* particules::*field) {
  particules* s = ParticlesSlot(ArgInt(args, 0), name);
  if (!s) return -1;
  s->*field = ScriptFunctionNamed(ScriptCallingFunction(), ArgText(args, 1));
  return 0;
}

}  // namespace

int script_switch_particles_bank(Variable* args) {
  const int bank = ArgInt(args, 0);
  if (bank < 0 || bank >= PARTICLE_BANKS) {
    ScriptRefuseOverbounds("petalsSwitchBase", bank, PARTICLE_BANKS - 1);
    return -1;
  }
  particles_bank = bank;
  pParticules = ParticlesBanks[bank].systems;
  return 0;
}

int script_get_particles_bank(Variable*) { return particles_bank; }

int script_log_particules(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsLog");
  if (!s) return -1;
  for (int i = 0; i < s->count; ++i) {
    const particule& p = s->particles[i];
    char line[256];
    int n = snprintf(line, sizeof line, "(p) %s - ", p.pos.strlog());
    n += snprintf(line + n, sizeof line - (size_t)n, "(v) %s - ", p.v.strlog());
    snprintf(line + n, sizeof line - (size_t)n, "(tmp) %s", p.offset.strlog());
    Logg("script", line);
  }
  return 0;
}

int script_init(Variable* args) {
  const char* name = "petalsInit";
  const int cnt = ArgInt(args, 0), nb = ArgInt(args, 1);
  if (!SlotOk(cnt, name)) return -1;
  if (nb < 0 || nb > PARTICLES_MAX_CAPACITY) {
    ScriptRefuseOverbounds(name, nb, PARTICLES_MAX_CAPACITY);
    return -1;
  }
  particules* s = new particules(nb);
  s->renderer = &Render;
  // A system the slot held goes, after its step.
  if (particules* old = pParticules[cnt]) {
    old->release();
    delete old;
  }
  pParticules[cnt] = s;
  return cnt;
}

int script_kill(Variable* args) {
  const int n = ArgInt(args, 0);
  particules* s = ParticlesSlot(n, "petalsKill");
  if (!s) return -1;
  s->release();
  delete s;
  pParticules[n] = nullptr;
  return 0;
}

int script_reset(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsReset");
  if (!s) return -1;
  ResetParticules(s);
  return 0;
}

int script_coo_particule(Variable* args) { return SetVector(args, "petalsSetTranslation", &particules::translation); }
int script_rot_particule(Variable* args) { return SetVector(args, "petalsSetRotation", &particules::rotation); }
int script_set_force(Variable* args) { return SetVector(args, "petalsSetForce", &particules::force); }
int script_set_start(Variable* args) { return SetVector(args, "petalsSetLocal", &particules::local); }

int script_draw_particles(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!SlotOk(n, "petalsDraw")) return -1;
  if (particules* s = pParticules[n]) s->waitCalculation();
  drawParticles(n);
  return 0;
}

int script_toggle_particles(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!SlotOk(n, "petalsToggleDraw")) return -1;
  toggle_draw_particle[n] = ArgInt(args, 1);
  return 0;
}

int script_petals_by_shader(Variable* args) {
  const char* name = "petalsShader";
  particules* s = ParticlesSlot(ArgInt(args, 0), name);
  if (!s) return -1;
  const int ns = ArgInt(args, 1);
  if (ns < 0) {
    s->quadeffect = nullptr;
    return 0;
  }
  if (ns >= SCENE_SCRIPT_SHADERS) {
    ScriptRefuse(name, kScriptNotShader);
    return -1;
  }
  CVertexBuffer* fx = ActualScene ? ActualScene->ScriptShaders[ns] : nullptr;
  if (!fx) {
    ScriptRefuse(name, kScriptShaderNotLoaded);
    return -1;
  }
  s->quadeffect = fx;
  return 0;
}

int script_set_shader_func(Variable* args) {
  return SetFunction(args, "petalsSetShaderFunction", &particules::quadfunction);
}

int script_set_anim_func(Variable* args) {
  return SetFunction(args, "petalsSetAnimFunction", &particules::animfunction);
}

int script_petals_scale(Variable* args) {
  VALUE_PARTICULES_SCALE = ArgFloat(args, 0);
  return 0;
}

int script_petals_activity(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsSetActive");
  if (!s) return -1;
  s->active = ArgInt(args, 1) == 1;
  return 0;
}

int script_petals_nbparts(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsGetNbParticles");
  return s ? s->count : -1;
}

int script_petals_xyzpart(Variable* args) { return GetPosition(args, "petalsGetXYZParticle", &particule::pos); }
int script_petals_xyzpart_prev(Variable* args) {
  return GetPosition(args, "petalsGetPrevXYZParticle", &particule::prev);
}
int script_petals_xyzpart_prev2(Variable* args) {
  return GetPosition(args, "petalsGetPrev2XYZParticle", &particule::prev2);
}

int script_petals_ntpart(Variable* args) {
  const char* name = "petalsGetTextureParticle";
  particules* s = ParticlesSlot(ArgInt(args, 0), name);
  const particule* p = s ? Particle(s, ArgInt(args, 1), name) : nullptr;
  return p ? p->nt : -1;
}

float script_petals_rpart(Variable* args) {
  const char* name = "petalsGetRadiusParticle";
  particules* s = ParticlesSlot(ArgInt(args, 0), name);
  const particule* p = s ? Particle(s, ArgInt(args, 1), name) : nullptr;
  return p ? p->radius : -1.0f;
}

float script_petals_tpart(Variable* args) {
  const char* name = "petalsGetTimeLapseParticle";
  particules* s = ParticlesSlot(ArgInt(args, 0), name);
  const particule* p = s ? Particle(s, ArgInt(args, 1), name) : nullptr;
  return p ? p->phase : -1.0f;
}

int script_downlimit(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsDownLimit");
  if (!s) return -1;
  s->ymax = ArgFloat(args, 1);
  return 0;
}

int script_uplimit(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsUpLimit");
  if (!s) return -1;
  s->ymin = ArgFloat(args, 1);
  return 0;
}

int script_petals_alpha(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsSetAlpha");
  if (!s) return -1;
  s->alpha = ArgFloat(args, 1);
  return 0;
}

int script_petals_delalphazero(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsDelAlphaZero");
  if (!s) return -1;
  int i = 0;
  while (i < s->count) {
    if (s->particles[i].alpha < kSmall) {
      s->particles[i] = s->particles[--s->count];  // tested in turn
      continue;
    }
    ++i;
  }
  return 0;
}

int script_petals_alpha_particles(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsSetAlphaParticles");
  if (!s) return -1;
  s->newalpha = ArgFloat(args, 1);
  s->newdalpha = ArgFloat(args, 2);
  return 0;
}

int script_set_radius(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsSetRadius");
  if (!s) return -1;
  s->R = ArgFloat(args, 1);
  return 0;
}

int script_set_static(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsSetStatic");
  if (!s) return -1;
  SetStaticParticles(s);
  return 0;
}

int script_unset_static(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsUnsetStatic");
  if (!s) return -1;
  ReleaseVertexBuffer(s->vb);
  return 0;
}

int script_calulate(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsCalculate");
  if (!s) return -1;
  StartParticulesCalculation(s, ArgFloat(args, 1), TMP_Camera, ZFARPARTICLECALC);
  return 0;
}

int script_ortho(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsOrtho");
  if (!s) return -1;
  if (ArgInt(args, 1))
    activateOrtho(s);
  else
    deactivateOrtho(s);
  return 0;
}
