// The particle emitters and their built-ins.
#include "scriptapi/world/emitters.h"

#include <math.h>

#include "foundation/random.h"  // Required for: FILE_RAND, pos_RAND
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"

namespace {

// Which record a full system gives up.
enum Recycle { kLeastLife, kLeastLifeOfLapse, kRandom, kNone };

// The record to write: the next free one (count then grows), else the one the
// rule recycles; null when the array is full and none qualifies.
particule* Record(particules* s, Recycle rule, float dt = 0) {
  if (!s->particles || s->capacity <= 0) return nullptr;
  if (s->count < s->capacity) return &s->particles[s->count++];
  if (rule == kNone) return nullptr;
  if (rule == kRandom) return &s->particles[s->rand() % s->count];
  float best = 10000;
  particule* chosen = nullptr;
  for (int i = 0; i < s->count; ++i) {
    particule& p = s->particles[i];
    if (rule == kLeastLifeOfLapse && !(fabsf(p.lapse - dt) < 0.1f)) continue;
    if (p.life < best) {
      best = p.life;
      chosen = &p;
    }
  }
  return chosen;
}

// The fields every emitter writes: kind, position and history, colour, the
// system's alpha, velocity 0, mirror flags 1, texture, jitter 0, life 200.
// The start and end colours are the fire's, from (r, g, b) to (0.4 r, 0.1 g,
// 0.05 b).
void Common(const particules* s, particule& p, int kind, float x, float y, float z, float r, float g, float b, int nt) {
  p.kind = kind;
  p.pos = p.prev = p.prev2 = CVector{x, y, z};
  p.r = r, p.g = g, p.b = b;
  p.alpha = s->newalpha;
  p.dalpha = s->newdalpha;
  p.life = 200;
  p.R = 4;
  p.radius = 1.6f;
  p.v = CVector{0, 0, 0};
  p.mirroru = p.mirrorv = 1;
  p.r1 = r, p.g1 = g, p.b1 = b;
  p.r2 = 0.4f * r, p.g2 = 0.1f * g, p.b2 = 0.05f * b;
  p.nt = nt;
  p.jitter = 0;
}

void Sized(particule& p, float R) {
  p.R = R;
  p.radius = 0.4f * R;
}

// Start and end colour both (r, g, b).
void Plain(particule& p, float r, float g, float b) {
  p.r2 = p.r1 = r;
  p.g2 = p.g1 = g;
  p.b2 = p.b1 = b;
}

void FireLapse(particules* s, int kind, float x, float y, float z, float r, float g, float b, float dt, int nt,
               bool origin) {
  particule* p = Record(s, kLeastLifeOfLapse, dt);
  if (!p) return;
  Common(s, *p, kind, x, y, z, r, g, b, nt);
  p->life = 200 * dt;
  Sized(*p, s->R);
  p->lapse = dt;
  if (origin) p->origin = s->local;
}

// Start and end colour (r, g, b), sizes from R; the groove kinds recycle a
// random record and start at phase 0.
void Fixed(particules* s, int kind, float x, float y, float z, float r, float g, float b, float R, int nt,
           bool groove = false) {
  particule* p = Record(s, groove ? kRandom : kLeastLife);
  if (!p) return;
  Common(s, *p, kind, x, y, z, r, g, b, nt);
  Sized(*p, R);
  Plain(*p, r, g, b);
  if (groove) p->phase = 0;
}

void Part(particules* s, int kind, float x, float y, float z, float r, float g, float b, float vx, float vy, float vz,
          float jitter, int nt) {
  particule* p = Record(s, kLeastLife);
  if (!p) return;
  Common(s, *p, kind, x, y, z, r, g, b, nt);
  Sized(*p, s->R);
  p->v = CVector{vx, vy, vz};
  p->jitter = jitter;
}

}  // namespace

int TableValue() {
  const int v = FILE_RAND[pos_RAND];
  pos_RAND = (pos_RAND + 1) & (FILE_RAND_SIZE - 1);
  return v;
}

void addfire(particules* s, float x, float y, float z, float r, float g, float b, int nt) {
  if (particule* p = Record(s, kLeastLife)) Common(s, *p, 1, x, y, z, r, g, b, nt);
}

void addfiredt(particules* s, float x, float y, float z, float r, float g, float b, float dt, int nt) {
  FireLapse(s, 6, x, y, z, r, g, b, dt, nt, false);
}

void addfiredt2(particules* s, float x, float y, float z, float r, float g, float b, float dt, int nt) {
  FireLapse(s, 7, x, y, z, r, g, b, dt, nt, true);
}

void addfiredtblend(particules* s, float x, float y, float z, float r, float g, float b, float dt, int nt) {
  FireLapse(s, 8, x, y, z, r, g, b, dt, nt, true);
}

void addfixed(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt) {
  Fixed(s, 3, x, y, z, r, g, b, R, nt);
}

void addfixed2(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt) {
  Fixed(s, 12, x, y, z, r, g, b, R, nt);
}

void addgroovy(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt) {
  Fixed(s, 10, x, y, z, r, g, b, R, nt, true);
}

void addgroovylapse(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt) {
  Fixed(s, 15, x, y, z, r, g, b, R, nt, true);
}

void addgroovy2(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt) {
  particule* p = Record(s, kRandom);
  if (!p) return;
  Common(s, *p, 13, x, y, z, r, g, b, nt);
  p->life = (float)(s->rand() % 200);
  Sized(*p, R);
  Plain(*p, r, g, b);
  p->phase = 0;
  p->offset = CVector{0, 0, 0};
}

void addgroovyG(particules* s, float x, float y, float z, float vx, float vy, float vz, float r, float g, float b,
                float R, int nt, int gravityscale) {
  particule* p = Record(s, kRandom);
  if (!p) return;
  Common(s, *p, 14, x, y, z, r, g, b, nt);
  p->life = (float)(s->rand() % 200);
  Sized(*p, R);
  Plain(*p, r, g, b);
  p->v = p->v0 = CVector{vx, vy, vz};
  p->speed = p->v0.Norme();
  p->gravityscale = gravityscale;
  p->phase = 0;
  p->offset = CVector{0, 0, 0};
}

void addpart(particules* s, float x, float y, float z, float r, float g, float b, float vx, float vy, float vz, float,
             int nt) {
  Part(s, 0, x, y, z, r, g, b, vx, vy, vz, 0, nt);
}

void addpartrand(particules* s, float x, float y, float z, float r, float g, float b, float vx, float vy, float vz,
                 float jitter, float, int nt) {
  Part(s, 11, x, y, z, r, g, b, vx, vy, vz, jitter, nt);
}

void addpart2(particules* s, float x, float y, float z, float r, float g, float b, float vx, float vy, float vz, float,
              int nt) {
  Part(s, 9, x, y, z, r, g, b, vx, vy, vz, 0, nt);
}

// Clouds and grass never get a life: the step leaves them where they are.
void addClouds(particules* s, float x, float y, float z, float r, float g, float b, float RR, int nt) {
  particule* p = Record(s, kNone);
  if (!p) return;
  const float life = p->life;
  Common(s, *p, 5, x, y, z, r, g, b, nt);
  p->life = life;
  Sized(*p, RR);
  Plain(*p, 1, 1, 1);
  p->mirroru = p->mirrorv = 0;
}

void addGrass(particules* s, float x, float y, float z, float r, float g, float b, int nt) {
  particule* p = Record(s, kNone);
  if (!p) return;
  const float life = p->life;
  Common(s, *p, 4, x, y, z, r, g, b, nt);
  p->life = life;
  Sized(*p, 1.7f);
  Plain(*p, 1, 1, 1);
  p->mirroru = p->mirrorv = 0;
}

bool AddParticlesFromTexture(particules* s, const TextureSlot& slot, float R, float R2, float density, float high,
                             int tex, bool groove) {
  const int w = slot.Width, h = slot.Height;
  if (!slot.Pixels || w <= 0 || h <= 0) return true;
  const double adds = (double)w * (double)h * 255.0 * (double)density;
  if (!(adds <= (double)PARTICLES_MAX_FIELD)) return false;
  const unsigned char* texel = slot.Pixels;
  float sum = 0;
  for (int i = 0; i < h; ++i)
    for (int k = 0; k < w; ++k, texel += 4) {
      sum += (float)texel[3] * density;
      const int n = (int)sum;
      for (int m = 0; m < n; ++m) {
        const float D = (float)TableValue(), E = (float)TableValue(), G = (float)TableValue();
        const float x = (D / 32768.0f - 0.5f) * 2 * R + (float)(k - w / 2) * R;
        const float y = high * 2 * R2 * (float)n * (E / 32768.0f - 0.5f);
        const float z = (G / 32768.0f - 0.5f) * 2 * R + (float)(i - h / 2) * R;
        const float r = texel[0] * 0.003921569f, g = texel[1] * 0.003921569f, b = texel[2] * 0.003921569f;
        if (groove)
          addgroovy(s, x, y, z, r, g, b, R2, tex);
        else
          addfixed(s, x, y, z, r, g, b, R2, tex);
      }
      sum -= (float)n;
    }
  return true;
}

particules* ParticlesSlot(int n, const char* name) {
  if (n < 0 || n >= PARTICLE_SLOTS || !pParticules) {
    ScriptRefuseOverbounds(name, n, PARTICLE_SLOTS - 1);
    return nullptr;
  }
  particules* s = pParticules[n];
  if (!s) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  s->waitCalculation();
  return s;
}

namespace {

// Arguments: the slot, then the position, then the rest as the signature gives.
float F(Variable* a, int i) { return ArgFloat(a, i); }

}  // namespace

#define PETALS_SLOT(name)                                \
  particules* s = ParticlesSlot(ArgInt(args, 0), name); \
  if (!s) return -1

int script_add_fire(Variable* args) {
  PETALS_SLOT("petalsAddFire");
  addfire(s, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), ArgInt(args, 7));
  return 0;
}

int script_add_fire2(Variable* args) {
  PETALS_SLOT("petalsAddFireLapse");
  addfiredt(s, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), ArgInt(args, 8));
  return 0;
}

int script_add_fire3(Variable* args) {
  PETALS_SLOT("petalsAddFireChaos");
  addfiredt2(s, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), ArgInt(args, 8));
  return 0;
}

int script_add_fire4(Variable* args) {
  PETALS_SLOT("petalsAddFireBlend");
  addfiredtblend(s, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                 ArgInt(args, 8));
  return 0;
}

namespace {

typedef void (*SizedEmitter)(particules*, float, float, float, float, float, float, float, int);

// Slot, x, y, z, r, g, b, R, nt.
int SizedCall(Variable* args, const char* name, SizedEmitter emit) {
  PETALS_SLOT(name);
  emit(s, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), ArgInt(args, 8));
  return 0;
}

typedef void (*MovingEmitter)(particules*, float, float, float, float, float, float, float, float, float, float, int);

// Slot, x, y, z, vx, vy, vz, r, g, b, R, nt.
int MovingCall(Variable* args, const char* name, MovingEmitter emit) {
  PETALS_SLOT(name);
  emit(s, F(args, 1), F(args, 2), F(args, 3), F(args, 7), F(args, 8), F(args, 9), F(args, 4), F(args, 5), F(args, 6),
       F(args, 10), ArgInt(args, 11));
  return 0;
}

int GravityCall(Variable* args, const char* name, int flag) {
  PETALS_SLOT(name);
  addgroovyG(s, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
             F(args, 9), F(args, 10), ArgInt(args, 11), flag);
  return 0;
}

int TextureCall(Variable* args, const char* name, bool groove) {
  PETALS_SLOT(name);
  const int basent = ArgInt(args, 1);
  if (basent < 0 || basent >= SCENE_SLOTS) {
    ScriptRefuseOverbounds(name, basent, SCENE_SLOTS - 1);
    return -1;
  }
  QEL* q = ActualScene;
  if (!q) return 0;
  if (!AddParticlesFromTexture(s, q->Textures[basent], F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                               ArgInt(args, 6), groove)) {
    const TextureSlot& t = q->Textures[basent];
    const double adds = (double)t.Width * (double)t.Height * 255.0 * (double)F(args, 4);
    ScriptRefuseOverbounds(name, adds > 0 && adds < 9e18 ? (long long)adds : -1, PARTICLES_MAX_FIELD);
    return -1;
  }
  return 0;
}

}  // namespace

int script_add_fixed(Variable* args) { return SizedCall(args, "petalsAddFixed", addfixed); }
int script_add_fixed_blend(Variable* args) { return SizedCall(args, "petalsAddFixedBlend", addfixed2); }
int script_add_groovy(Variable* args) { return SizedCall(args, "petalsAddGroovy", addgroovy); }
int script_add_groovy111(Variable* args) { return SizedCall(args, "petalsAddGroovyLapse", addgroovylapse); }
int script_add_groovy2(Variable* args) { return SizedCall(args, "petalsAddGroovyRand", addgroovy2); }
int script_add_groovy3(Variable* args) { return GravityCall(args, "petalsAddGroovyGravity", 0); }
int script_add_groovy4(Variable* args) { return GravityCall(args, "petalsAddGroovyGravityScale", 1); }
int script_add_particule(Variable* args) { return MovingCall(args, "petalsAddParticule", addpart); }
int script_add_particule2(Variable* args) { return MovingCall(args, "petalsAddParticuleBlend", addpart2); }
int script_add_clouds(Variable* args) { return SizedCall(args, "petalsAddClouds", addClouds); }

int script_add_particule_rand(Variable* args) {
  PETALS_SLOT("petalsAddParticuleRandom");
  addpartrand(s, F(args, 1), F(args, 2), F(args, 3), F(args, 7), F(args, 8), F(args, 9), F(args, 4), F(args, 5),
              F(args, 6), F(args, 10), F(args, 11), ArgInt(args, 12));
  return 0;
}

int script_add_impostors(Variable* args) {
  PETALS_SLOT("petalsAddImpostors");
  addGrass(s, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), ArgInt(args, 7));
  return 0;
}

int script_add_particule_from_texture(Variable* args) {
  return TextureCall(args, "petalsAddParticulesFromTexture", false);
}

int script_add_particule_from_texture_groove(Variable* args) {
  return TextureCall(args, "petalsAddParticulesGrooveFromTexture", true);
}
