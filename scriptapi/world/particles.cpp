// The particle step, the chaos direction, the grid, the worker thread that
// steps a system and the engine start and stop.
#include "scriptapi/world/particles.h"

#include <math.h>
#include <pthread.h>
#include <string.h>

#include "foundation/globals.h"  // Required for: toggle_draw_particle
#include "scene/scenehooks.h"     // Required for: SceneParticlesHook
#include "script/program.h"      // Required for: Fonction::floatExecute
#include "scriptapi/world/particledraw.h"

namespace {

constexpr float kQuarterPi = 0.7853982f;
constexpr float kSmallestNormal = 1.17549435e-38f;
constexpr int kCells = PARTICLE_GRID * PARTICLE_GRID;

// The lapse of the lapse kinds; 1 for the others, and for a lapse that is not
// above 0 (the fade divides by it).
float Lapse(const particule& p) {
  if ((p.kind == 6 || p.kind == 7 || p.kind == 8) && p.lapse > 0) return p.lapse;
  return 1.0f;
}

void UpdateAlpha(particule& p) {
  p.alpha += p.dalpha;
  if (p.alpha < 0) p.alpha = 0;
  if (p.alpha > 1) p.alpha = 1;
}

// Radius of the pulsing kinds.
float Pulse(const particule& p, int i, float a, float b) {
  return (a + b * _M_sinf(p.phase * kQuarterPi + 0.77f * (float)i)) * p.R;
}

// Binds the function's first seven parameters (five vectors by reference, two
// floats), runs it and gives the parameter records back as they were.
float RunAnimFunction(Fonction* f, CVector* vectors[5], float k, float s) {
  const int n = f->nparams < 7 ? f->nparams : 7;
  Variable saved[7];
  memcpy(static_cast<void*>(saved), static_cast<const void*>(f->params), sizeof(Variable) * size_t(n));
  for (int i = 0; i < n; ++i) {
    Variable& p = f->params[i];
    if (i < 5) {
      if (p.type != VAR_STRUCT) continue;
      p.idata = reinterpret_cast<int32_t*>(vectors[i]);
      p.fdata = &vectors[i]->x;
      p.size = int32_t(sizeof(CVector));
      p.init_len = 1;
      p.owns = 0;
      p.literal = 0;
    } else {
      const float x = i == 5 ? k : s;
      p.fval = x;
      p.ival = (int)x;
    }
  }
  const float r = f->floatExecute(nullptr, nullptr);
  memcpy(static_cast<void*>(f->params), static_cast<const void*>(saved), sizeof(Variable) * size_t(n));
  return r;
}

void FunctionPath(particules* s, particule& p, float step) {
  const float f = p.life / (200.0f * Lapse(p));
  const float k = 1.0f - f;
  p.phase = k;
  p.radius = 0.25f * f * p.R;
  CVector pos = p.pos, v = p.v;
  CVector start{p.r1, p.g1, p.b1}, end{p.r2, p.g2, p.b2};
  CVector colour{p.r1 + (p.r2 - p.r1) * k, p.g1 + (p.g2 - p.g1) * k, p.b1 + (p.b2 - p.b1) * k};
  CVector* vectors[5] = {&pos, &v, &colour, &start, &end};
  const float r = RunAnimFunction(s->animfunction, vectors, k, step);
  if (r > 0) p.radius = r;
  p.pos = pos;
  p.v = v;
  p.r = colour.x, p.g = colour.y, p.b = colour.z;
}

void BuiltInMotion(particules* s, particule& p, float dt, float step, float g) {
  p.v.x += s->force.x * step;
  p.v.y += s->force.y * step;
  p.v.z += s->force.z * step;
  float G = 0;
  switch (p.kind) {
    case 0:
    case 9:
    case 11:
      p.v.y += g;
      G = 1.0f - 0.005f * p.life;
      break;
    case 1:
      p.v.y -= 0.0035f * dt;
      G = 1.0f - 0.005f * p.life;
      break;
    case 6:
    case 8:
      p.v.y -= 0.0035f * dt;
      G = 1.0f - p.life / (200.0f * Lapse(p));
      break;
    case 7: {
      derivate(s, p.life, p.pos.x, p.pos.y, p.pos.z, &p.v.x, &p.v.y, &p.v.z);
      const float dx = p.pos.x - p.origin.x, dy = p.pos.y - p.origin.y, dz = p.pos.z - p.origin.z;
      const float n = sqrtf(dx * dx + dy * dy + dz * dz);
      if (n > 0) {
        p.v.x += 0.1f * dx / n;
        p.v.z += 0.1f * dz / n;
      }
      const float lapse = Lapse(p);
      G = 1.0f - p.life / (200.0f * lapse);
      p.v.y -= 200.0f * lapse * 0.0035f * dt * G;
      break;
    }
    default:
      G = 1.0f - 0.005f * p.life;
      break;
  }
  if (p.kind == 7) {
    p.pos.x += p.v.x * 0.5f * dt;
    p.pos.y += p.v.y * 0.5f * dt;
    p.pos.z += p.v.z * 0.5f * dt;
  } else {
    p.pos.x += p.v.x * step;
    p.pos.y += p.v.y * step;
    p.pos.z += p.v.z * step;
    if (p.kind == 11) {
      p.pos.x += (float)(s->rand() % 200 - 100) * p.jitter * 0.01f;
      p.pos.z += (float)(s->rand() % 200 - 100) * p.jitter * 0.01f;
    }
  }
  p.r = p.r1 + (p.r2 - p.r1) * G;
  p.g = p.g1 + (p.g2 - p.g1) * G;
  p.b = p.b1 + (p.b2 - p.b1) * G;
  p.radius = (0.25f - 0.25f * G) * p.R;
  p.phase = G;
}

// The score of a chaos direction's sample point.
float ChaosScore(float X, float Y, float Z) {
  const float hx = X * 0.5f, hy = Y * 0.5f, hz = Z * 0.5f;
  const float p = hx * hy * hz;
  const float U = 0.05f * cosf(hx * hx + hz * hz + p + cosf(2.3561945f * Y));
  const float V = 0.05f * cosf(hy * hy + hz * hz + p + cosf(2.3561945f * X));
  const float W = 0.05f * cosf(hx * hx + hy * hy + p + cosf(2.3561945f * Z));
  return expf(-0.2f * (U * U + V * V + W * W));
}

}  // namespace

void anim(particules* s, float dt, const CVector& camera, float zfar) {
  if (!s || !s->particles) return;
  const float step = 0.035f * dt;
  const float g = 0.34335f * dt;
  int i = 0;
  while (i < s->count) {
    particule& p = s->particles[i];
    if (zfar > 0 && (fabsf(p.pos.x - camera.x) > zfar || fabsf(p.pos.z - camera.z) > zfar)) {
      ++i;
      continue;
    }
    p.prev2 = p.prev;
    p.prev = p.pos;
    switch (p.kind) {
      case 3:
      case 4:
      case 5:
      case 12:
        ++i;
        continue;
      case 10:
        p.phase += 0.01f * dt;
        p.radius = Pulse(p, i, 0.8f, 0.2f);
        UpdateAlpha(p);
        ++i;
        continue;
      case 13:
        p.phase += 0.01f * dt;
        p.radius = Pulse(p, i, 0.8f, 0.2f);
        p.life -= 0.25f * dt;
        if (p.life < 0) {
          p.life += 200;
          p.offset.x = (float)(s->rand() % 100) * 0.01f;
          p.offset.y = (float)(s->rand() % 100) * 0.01f;
          p.offset.z = (float)(s->rand() % 100) * 0.01f;
        }
        UpdateAlpha(p);
        ++i;
        continue;
      case 14:
        p.phase += p.speed * dt * 0.05f;
        p.radius = p.gravityscale ? Pulse(p, i, 0.3f, 0.7f) : Pulse(p, i, 0.8f, 0.2f);
        p.life -= p.speed * dt;
        if (p.life < 0) {
          p.life += 200;
          p.offset = CVector{0, 0, 0};
          p.v = p.v0;
        }
        p.offset.x += p.v.x * step;
        p.offset.y += p.v.y * step;
        p.offset.z += p.v.z * step;
        p.v.y += g;
        UpdateAlpha(p);
        ++i;
        continue;
      case 15: {
        p.phase += 0.01f * dt;
        p.radius = Pulse(p, i, 0.8f, 0.2f);
        const float fi = (float)i;
        p.offset.x = (0.8f + 0.2f * _M_sinf(p.phase * kQuarterPi + 0.77f * fi)) * p.R;
        p.offset.y = (0.8f + 0.2f * _M_sinf(p.phase * 0.448799f + 0.37f * fi)) * p.R;
        p.offset.z = (0.8f + 0.2f * _M_sinf(p.phase * 0.628319f + 0.17f * fi)) * p.R;
        UpdateAlpha(p);
        ++i;
        continue;
      }
      default:
        break;
    }
    UpdateAlpha(p);
    if (s->animfunction)
      FunctionPath(s, p, step);
    else
      BuiltInMotion(s, p, dt, step, g);
    p.life -= dt;
    if (p.life <= 0 || p.pos.y < s->ymin || p.pos.y > s->ymax) {
      --s->count;
      if (i != s->count) memcpy(static_cast<void*>(&p), &s->particles[s->count], sizeof(particule));
      continue;  // the moved record is stepped next
    }
    ++i;
  }
}

void derivate(particules* s, float, float x, float y, float z, float* vx, float* vy, float* vz) {
  const float a = (float)(s->rand() & 511) * 0.012271847f;
  const float elevations[3] = {-1.5707964f, 0.0f, 1.5707964f};
  float best = 0;
  for (float phi : elevations) {
    const float cp = cosf(phi), sp = sinf(phi);
    for (int k = 0; k < 4; ++k) {
      const float az = a + (float)k * 1.5707964f;
      const float dx = cp * cosf(az), dy = cp * sinf(az), dz = sp;
      const float score = ChaosScore(x + 0.1f * dx, y + 0.1f * dy, z + 0.1f * dz);
      if (score > best) {
        best = score;
        *vx = -0.15f * dx;
        *vy = -0.15f * dy;
        *vz = -0.15f * dz;
      }
    }
  }
}

int ParticleCell(float c, float lo, float hi) {
  const float width = hi - lo;
  if (!(width > 0)) return 0;
  // Compared as a float first: a position that is not a number or lies far out has no int.
  const float f = (c - lo) * 159.0f / width;
  if (!(f > 0)) return 0;
  return f >= PARTICLE_GRID - 1 ? PARTICLE_GRID - 1 : (int)f;
}

void activateOrtho(particules* s) {
  s->ortho = 1;
  CVector lo{1e6f, 1e6f, 1e6f}, hi{-1e6f, -1e6f, -1e6f};
  for (int n = 0; n < s->count; ++n) {
    const CVector& p = s->particles[n].pos;
    lo.x = fminf(lo.x, p.x), lo.y = fminf(lo.y, p.y), lo.z = fminf(lo.z, p.z);
    hi.x = fmaxf(hi.x, p.x), hi.y = fmaxf(hi.y, p.y), hi.z = fmaxf(hi.z, p.z);
  }
  s->gridmin = lo;
  s->gridmax = hi;
  const float cx = (hi.x - lo.x) * 0.00625f, cz = (hi.z - lo.z) * 0.00625f;
  const float d2 = cx * cx + cz * cz;
  s->diagonal = d2 < kSmallestNormal ? 0.0f : sqrtf(d2);
  for (int i = 0; i < PARTICLE_GRID; ++i)
    for (int j = 0; j < PARTICLE_GRID; ++j) {
      const int c = i * PARTICLE_GRID + j;
      s->grid[c].Free();
      s->centres[c] = CVector{lo.x + ((float)i + 0.5f) * cx, 0.0f, lo.z + ((float)j + 0.5f) * cz};
    }
  for (int n = 0; n < s->count; ++n) {
    const CVector& p = s->particles[n].pos;
    s->grid[ParticleCell(p.x, lo.x, hi.x) * PARTICLE_GRID + ParticleCell(p.z, lo.z, hi.z)].Add(n);
  }
}

void deactivateOrtho(particules* s) {
  s->ortho = 0;
  for (int c = 0; c < kCells; ++c) s->grid[c].Free();
}

void ResetParticules(particules* s) {
  s->active = 1;
  s->R = 4;
  s->animfunction = nullptr;
  s->local = CVector{0, 0, 0};
  s->force = CVector{0, 0, 0};
  s->cloud = 0;
  s->grass = 0;
  s->count = 0;
  s->ymin = -100;
  s->randstate = 1;
}

void* CalculateParticulesThread(void* job) {
  ParticulesJob* j = static_cast<ParticulesJob*>(job);
  particules* s = j->system;
  const CVector camera = j->camera;
  const float dt = j->dt, zfar = j->zfar;
  delete j;
  anim(s, dt, camera, zfar);
  s->endCalculation();
  return nullptr;
}

void StartParticulesCalculation(particules* s, float dt, const CVector& camera, float zfar) {
  if (!s) return;
  s->beginCalculation();
  if (!s->animfunction) {
    ParticulesJob* job = new ParticulesJob{s, zfar, camera, dt};
    pthread_attr_t attr;
    pthread_t thread;
    bool started = false;
    if (pthread_attr_init(&attr) == 0) {
      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
      started = pthread_create(&thread, &attr, CalculateParticulesThread, job) == 0;
      pthread_attr_destroy(&attr);
    }
    if (started) return;
    delete job;  // no thread to be had: the step runs here
  }
  anim(s, dt, camera, zfar);
  s->endCalculation();
}

void setParticulesEngine() {
  for (int n = 0; n < PARTICLE_SLOTS; ++n) pParticules[n] = nullptr;
  for (int& t : toggle_draw_particle) t = 1;
  SetEffectForParticules();
  ParticlesAnimHook = anim;
  ParticlesDrawHook = draw;
  SceneParticlesHook = ParticlesSceneDraw;
}

void killParticulesEngine() {
  FreeEffectForParticules();
  ParticlesAnimHook = nullptr;
  ParticlesDrawHook = nullptr;
  SceneParticlesHook = nullptr;
}
