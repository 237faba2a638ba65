// Seeded chains of ball-jointed spheres shared by the engine's joint peer
// tests, the ODE fixture generator and the peer benchmarks. Each chain lies
// along +x, its first sphere held at its outer end to a world point, its
// neighbours linked at their touching points; all are released at rest and
// swing down under gravity (+y). BuildOursChains makes one joint group per
// chain in a CPhysic environment; ChainMeter takes the same measures after
// every frame on whichever side filled the states.
#pragma once

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "physics/physic.h"
#include "physics_scenes.h"

namespace physics_chains {

namespace ps = physics_scenes;

constexpr float kRadius = 0.5f;  // unit spheres, one unit apart: neighbours touch
constexpr float kMass = 1.0f;
constexpr float kLink = 1.0f;     // centre to centre
constexpr float kSpacing = 2.0f;  // between chains, along z
constexpr float kTopY = 0.0f;

// A joint of a chain: body a's anchor a1 on body b's anchor a2 (both in the
// bodies' frames), or, with b = -1, body a's anchor on the world point.
struct Link {
  int a, b;
  float a1[3], a2[3];
  float world[3];
};

struct ChainScene {
  std::string name = "chains";
  int chains = 0, length = 0, frames = 0;
  std::vector<ps::Body> bodies;  // chain c, sphere k at c * length + k
  std::vector<Link> links;       // chain c: its world link, then its ball links in order
};

// Chain c's sphere k has its centre at (0.5 + k, 0, 2 c); the world point
// is (0, 0, 2 c), on sphere 0's outer end.
inline ChainScene Chains(int chains, int length, int frames) {
  ChainScene s;
  s.chains = chains, s.length = length, s.frames = frames;
  for (int c = 0; c < chains; ++c) {
    const float z = kSpacing * float(c);
    for (int k = 0; k < length; ++k) {
      ps::Body b = ps::SphereBody(kRadius + kLink * float(k), kTopY, z);
      b.radius = kRadius;
      b.mass = kMass;
      s.bodies.push_back(b);
    }
    const int first = c * length;
    s.links.push_back(Link{first, -1, {-kRadius, 0, 0}, {0, 0, 0}, {0, kTopY, z}});
    for (int k = 0; k + 1 < length; ++k)
      s.links.push_back(Link{first + k, first + k + 1, {kRadius, 0, 0}, {-kRadius, 0, 0}, {0, 0, 0}});
  }
  return s;
}

// The world image of a body's anchor.
inline void WorldAnchor(const ps::State& s, const float a[3], double out[3]) {
  double R[3][3];
  ps::Axes(s.q, R);
  for (int c = 0; c < 3; ++c) out[c] = s.p[c] + a[0] * R[0][c] + a[1] * R[1][c] + a[2] * R[2][c];
}

// Distance between the two points a link holds together.
inline double LinkGap(const Link& l, const std::vector<ps::State>& st) {
  double p[3], q[3];
  WorldAnchor(st[size_t(l.a)], l.a1, p);
  if (l.b < 0) {
    for (int c = 0; c < 3; ++c) q[c] = l.world[c];
  } else {
    WorldAnchor(st[size_t(l.b)], l.a2, q);
  }
  const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  return sqrt(ps::Dot3(d, d));
}

// Kinetic and rotational energy of the spheres, and their potential from the
// chain hanging straight down (sphere k at 0.5 + k below the world point):
// 0 at rest there, the drop's energy at the start.
inline double ChainEnergy(const ChainScene& s, const std::vector<ps::State>& st) {
  double e = 0;
  for (size_t i = 0; i < st.size(); ++i) {
    const ps::Body& d = s.bodies[i];
    const ps::State& x = st[i];
    const int k = int(i) % s.length;
    const double hang = kTopY + kRadius + kLink * k;
    e += 0.5 * d.mass * ps::Dot3(x.v, x.v) + 0.2 * d.mass * d.radius * d.radius * ps::Dot3(x.w, x.w) +
         d.mass * ps::kGravity * (hang - x.p[1]);
  }
  return e;
}

inline void StartStates(const ChainScene& s, std::vector<ps::State>& st) {
  st.assign(s.bodies.size(), ps::State{});
  for (size_t i = 0; i < s.bodies.size(); ++i)
    for (int c = 0; c < 4; ++c) {
      if (c < 3) st[i].p[c] = s.bodies[i].pos[c];
      st[i].q[c] = s.bodies[i].quat[c];
    }
}

struct ChainReport {
  double energyStart = 0, energyMax = 0, energyEnd = 0;
  double gapMax = 0, gapEnd = 0;  // largest link gap over every frame, and at the last, over kLink
  double tipLowest = 0;           // largest y a chain's last sphere reached
  double tipEnd = 0;              // mean y of the last spheres at the end
  bool nonFinite = false;
};

class ChainMeter {
 public:
  explicit ChainMeter(const ChainScene& s) : s_(s) {
    std::vector<ps::State> st;
    StartStates(s, st);
    r_.energyStart = r_.energyMax = ChainEnergy(s, st);
  }
  void Frame(int frame, const std::vector<ps::State>& st) {
    for (const ps::State& x : st)
      for (int k = 0; k < 3; ++k)
        if (!std::isfinite(x.p[k]) || !std::isfinite(x.v[k]) || !std::isfinite(x.w[k])) r_.nonFinite = true;
    const double e = ChainEnergy(s_, st);
    r_.energyMax = std::isfinite(e) ? std::max(r_.energyMax, e) : r_.energyMax;
    r_.energyEnd = e;
    double gap = 0;
    for (const Link& l : s_.links) gap = std::max(gap, LinkGap(l, st) / kLink);
    if (!std::isfinite(gap)) r_.nonFinite = true;
    r_.gapMax = std::max(r_.gapMax, gap);
    r_.gapEnd = gap;
    double tip = 0;
    for (int c = 0; c < s_.chains; ++c) {
      const double y = st[size_t(c * s_.length + s_.length - 1)].p[1];
      r_.tipLowest = std::max(r_.tipLowest, y);
      tip += y;
    }
    if (frame == s_.frames) r_.tipEnd = tip / std::max(1, s_.chains);
  }
  const ChainReport& Result() const { return r_; }

 private:
  const ChainScene& s_;
  ChainReport r_;
};

// ---------------------------------------------------------------------------
// Our engine on the chains: the P1-P3 settings, each chain one group whose
// bodies share a joint group number (so they are never tested against each
// other), its head the world joint, then the ball joints in order.

struct OursChains {
  CPhysic* env = nullptr;
  std::vector<CPhysicObject*> bodies;
  std::vector<CPhysicJoint*> heads;
  bool built = false;  // every joint was made

  OursChains() = default;
  OursChains(const OursChains&) = delete;
  OursChains& operator=(const OursChains&) = delete;
  ~OursChains() {
    if (env) {
      env->Free();
      delete env;
    }
    for (CPhysicObject* b : bodies) delete b;
  }
  void Frame() { env->CalculateScene(); }
  void States(std::vector<ps::State>& out) const {
    out.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
      const CPhysicObject& b = *bodies[i];
      ps::State& s = out[i];
      s.p[0] = b.position.x, s.p[1] = b.position.y, s.p[2] = b.position.z;
      s.q[0] = b.orientation.s, s.q[1] = b.orientation.x, s.q[2] = b.orientation.y, s.q[3] = b.orientation.z;
      s.v[0] = b.velocity.x, s.v[1] = b.velocity.y, s.v[2] = b.velocity.z;
      s.w[0] = b.angularVelocity.x, s.w[1] = b.angularVelocity.y, s.w[2] = b.angularVelocity.z;
      s.resting = b.resting != 0;
    }
  }
};

inline CVector ToVector(const float v[3]) { return CVector{v[0], v[1], v[2]}; }

// threads: 0 runs the step without the worker pool, n > 0 on n workers (the
// groups then on the pool).
inline void BuildOursChains(const ChainScene& s, OursChains& o, int threads = 0) {
  CONSTANT_STATIC_VELOCITY = ps::kRestSpeed;
  CONSTANT_STATIC_TORQUE = ps::kRestSpeed;
  PhysicMultithreadToggle = threads > 0 ? 1 : 0;
  o.env = new CPhysic;
  CPhysic& e = *o.env;
  e.Reset();
  e.SetIterations(ps::kIterations);
  e.SetGravity(ps::kGravity);
  e.SetTimeInterval(ps::kFrame);
  e.SetApproximateTimeCollision(false);
  e.setNormalStabilization();
  e.disableScaleTime();
  e.disableEvents();
  e.setStaticDeterminationMethod(1);
  e.lod = 3;
  if (threads > 0) e.nThreads = threads;
  for (size_t i = 0; i < s.bodies.size(); ++i) {
    const ps::Body& d = s.bodies[i];
    CPhysicObject* b = new CPhysicObject;
    b->IsASphere();
    b->InitRadius(d.radius);
    b->SetMass(d.mass);
    b->SetRestitution(ps::kBodyRestitution);
    b->friction = ps::kBodyFriction;
    b->position.Init(d.pos[0], d.pos[1], d.pos[2]);
    b->orientation.Init(d.quat[0], d.quat[1], d.quat[2], d.quat[3]);
    b->jointGroup = int(i) / s.length;
    o.bodies.push_back(b);
    e.NewObject(b, true);
  }
  e.Init();
  o.built = true;
  CPhysicJoint* head = nullptr;
  for (const Link& l : s.links) {
    CPhysicObject* a = o.bodies[size_t(l.a)];
    CPhysicJoint* j;
    if (l.b < 0) {
      j = head = e.AddBaseJointFixed(ToVector(l.world), a, ToVector(l.a1));
      if (head) {
        head->multithread = threads > 0 ? 1 : 0;
        o.heads.push_back(head);
      }
    } else {
      j = head ? head->AddJointBall(a, o.bodies[size_t(l.b)], ToVector(l.a1), ToVector(l.a2)) : nullptr;
    }
    if (!j) o.built = false;
  }
  for (CPhysicObject* b : o.bodies) {
    b->resting = 0;
    b->restCount = ps::kRestCount;
  }
}

inline ChainReport RunOursChains(const ChainScene& s, int threads = 0) {
  OursChains o;
  BuildOursChains(s, o, threads);
  ChainMeter meter(s);
  std::vector<ps::State> st;
  for (int f = 1; f <= s.frames; ++f) {
    o.Frame();
    o.States(st);
    meter.Frame(f, st);
  }
  return meter.Result();
}

inline std::string RunKey(const ChainScene& s) {
  return s.name + "." + std::to_string(s.chains) + "x" + std::to_string(s.length) + "x" + std::to_string(s.frames);
}

inline void WriteReport(FILE* f, const std::string& key, const ChainReport& r) {
  fprintf(f, "%s.energy_start %.9g\n%s.energy_max %.9g\n%s.energy_end %.9g\n", key.c_str(), r.energyStart,
          key.c_str(), r.energyMax, key.c_str(), r.energyEnd);
  fprintf(f, "%s.gap_max %.9g\n%s.gap_end %.9g\n", key.c_str(), r.gapMax, key.c_str(), r.gapEnd);
  fprintf(f, "%s.tip_lowest %.9g\n%s.tip_end %.9g\n%s.non_finite %d\n", key.c_str(), r.tipLowest, key.c_str(),
          r.tipEnd, key.c_str(), int(r.nonFinite));
}

// The tests' size, then the benchmarks'.
inline ChainScene TestChains() { return Chains(2, 16, 120); }
inline ChainScene FullChains() { return Chains(32, 16, 600); }

}  // namespace physics_chains
