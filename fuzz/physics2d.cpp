// Fuzzes the 2D world. The input holds a 16-byte head (body count, sub-steps,
// flags, the interval, gravity and rest levels) and up to 32 28-byte bodies
// (kind, segment count, flags, position, size, mass, velocity): balls, and
// static or dynamic outlines of up to 8 segments. The rest of the input is read
// as 16-byte operations: joints of every kind in groups inside and outside
// 0 to 63, deletions of bodies and joints, and process calls (20 in all, every
// fourth with dt 0). With finite inputs in range the bodies must end finite.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <cmath>
#include <memory>

#include "physics/physic2d.h"

namespace {

struct Fuzz2DHead {
  uint8_t bodies, subSteps, flags, spare;
  float dt, gravity, rest;
};
static_assert(sizeof(Fuzz2DHead) == 16, "head layout");

struct Fuzz2DBody {
  uint8_t kind, segments, flags, spare;
  float x, y, size, mass, vx, vy;
};
static_assert(sizeof(Fuzz2DBody) == 28, "body layout");

struct Fuzz2DOp {
  uint8_t kind, a, b;
  int8_t group;
  float x, y, value;
};
static_assert(sizeof(Fuzz2DOp) == 16, "op layout");

constexpr int kFuzz2DBodies = 32;
constexpr int kFuzz2DOps = 64;
constexpr int kFuzz2DCalls = 20;

bool Fuzz2DTame(float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; }
// Masses and sizes are 0 or at least 1e-2: a smaller mass divides any torque
// into an overflow.
bool Fuzz2DTameSize(float v) { return Fuzz2DTame(v, 100) && (v == 0 || std::fabs(v) >= 1e-2f); }

CPhysicObject2D* Fuzz2DBodyAt(CPhysic2D& w, uint8_t index) {
  const int n = w.dynamicCount + w.staticCount;
  if (n == 0) return nullptr;
  const int i = index % (n + 1);  // one past the bodies: no body
  if (i < w.dynamicCount) return w.dynamics[i];
  if (i < n) return w.statics[i - w.dynamicCount];
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz2DHead h;
  if (size < sizeof h) return 0;
  memcpy(&h, data, sizeof h);
  data += sizeof h;
  size -= sizeof h;
  std::unique_ptr<CPhysic2D> world(new CPhysic2D);
  CPhysic2D& w = *world;
  bool tame = Fuzz2DTame(h.dt, 1) && (h.dt == 0 || std::fabs(h.dt) >= 1e-3f) && Fuzz2DTame(h.gravity, 100) &&
              Fuzz2DTame(h.rest, 1);
  w.subStepCount = h.subSteps % 17;
  w.gravity = h.gravity;
  if (h.flags & 1) w.linearRest = w.angularRest = h.rest;

  int n = h.bodies % (kFuzz2DBodies + 1);
  for (int i = 0; i < n && size >= sizeof(Fuzz2DBody); i++) {
    Fuzz2DBody r;
    memcpy(&r, data, sizeof r);
    data += sizeof r;
    size -= sizeof r;
    tame = tame && Fuzz2DTame(r.x, 100) && Fuzz2DTame(r.y, 100) && Fuzz2DTameSize(r.size) &&
           Fuzz2DTameSize(r.mass) && Fuzz2DTame(r.vx, 100) && Fuzz2DTame(r.vy, 100);
    CPhysicObject2D* b;
    if (r.kind % 3 == 0) {
      b = w.addDynamicBall(r.size);
    } else {
      b = r.kind % 3 == 1 ? w.addDynamic() : w.addStatic();
      // A polygon of up to 8 segments, wound either way, or a star when flagged.
      const int k = r.segments % 9;
      const float turn = (r.flags & 2) ? -1.0f : 1.0f;
      for (int s = 0; s < k; s++) {
        const float a0 = turn * 6.2831853f * s / (k ? k : 1), a1 = turn * 6.2831853f * (s + 1) / (k ? k : 1);
        const float r0 = (r.flags & 4) && (s & 1) ? 0.3f * r.size : r.size;
        if (b) b->add(r.size * std::cos(a1), r.size * std::sin(a1), r0 * std::cos(a0), r0 * std::sin(a0));
      }
      if (b && (r.flags & 8)) b->center();
    }
    if (!b) continue;
    b->position.x = r.x, b->position.y = r.y;
    if (b->kind == PHYSIC2D_DYNAMIC) {
      b->mass = r.mass;
      b->velocity.x = r.vx, b->velocity.y = r.vy;
      b->collisionOff = (r.flags >> 4) & 1;
      b->resting = (r.flags >> 5) & 1;
      b->angle = 0.1f * (r.flags >> 6);
    }
  }

  int calls = 0;
  auto step = [&]() {
    if (calls >= kFuzz2DCalls) return;
    w.process(calls % 4 == 3 ? 0.0f : h.dt);
    calls++;
  };
  for (int i = 0; i < kFuzz2DOps && size >= sizeof(Fuzz2DOp); i++) {
    Fuzz2DOp op;
    memcpy(&op, data, sizeof op);
    data += sizeof op;
    size -= sizeof op;
    tame = tame && Fuzz2DTame(op.x, 100) && Fuzz2DTame(op.y, 100) && Fuzz2DTame(op.value, 100);
    w.currentGroup = op.group;  // -128 to 127: inside and outside the 64 groups
    CPhysicObject2D* a = Fuzz2DBodyAt(w, op.a);
    CPhysicObject2D* b = Fuzz2DBodyAt(w, op.b);
    switch (op.kind % 10) {
      case 0: w.addJointFixe(a, op.x, op.y, op.value); break;
      case 1: w.addJoint(a, b, op.x, op.y); break;
      case 2: w.addJoint(a, b, op.x, op.y, op.value); break;
      case 3: w.addPivot(a, b, op.x, op.y, op.value); break;
      case 4: w.addSpring(a, b, op.x, op.y, op.value); break;
      case 5: w.delDynamic((int)op.a - 2); break;
      case 6: w.delStatic((int)op.a - 2); break;
      case 7:
        if (op.b % 3 == 0) w.delJoint(a);
        else if (op.b % 3 == 1) w.delJoint(a, b);
        else w.delJoint((int)op.b / 3 - 2);
        break;
      case 8: if (b && b->kind == PHYSIC2D_DYNAMIC) b->force.x = op.x, b->force.y = op.y; break;
      default: step(); break;
    }
  }
  while (calls < kFuzz2DCalls) step();
  if (h.flags & 2) w.reset();

  if (tame)
    for (int i = 0; i < w.dynamicCount; i++) {
      const CPhysicObject2D* b = w.dynamics[i];
      const float v[] = {b->position.x, b->position.y, b->velocity.x, b->velocity.y, b->angle,
                         b->angularVelocity, b->acceleration.x, b->acceleration.y, b->torque};
      for (size_t k = 0; k < sizeof v / sizeof *v; k++)
        if (!std::isfinite(v[k])) {
          fprintf(stderr, "value %zu of dynamic body %d is not finite\n", k, i);
          __builtin_trap();
        }
    }
  return 0;
}
