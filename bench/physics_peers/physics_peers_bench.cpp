// The rigid-body engine beside Bullet's btDiscreteDynamicsWorld (btDbvtBroadphase,
// sequential impulses at 10 iterations, one thread) on the seeded peer scenes:
// the sphere rain (1,000), the box pile (256) and bodies on a 128k-triangle
// height field. Both sides advance the same scene frame by frame (ours: one
// step of 1/60 in 10 iterations; Bullet: ten stepSimulation(1/600, 0)); the
// scene is built outside the timed part and every run is checked after it (no
// NaN, every body inside the walls and above the floor or the field). Shown
// beside them: Bullet with one 1/60 step a frame, ODE's dWorldQuickStep (hash
// space, ten 1/600 steps a frame), the plain reference step, our worker pool
// at 1, 2, 4 and 8 workers, the sleeping bodies at the end and the peak heap
// of each run (scene and frames, read between frames). Every pooled run must
// end exactly where the pool-off run ended. Last, 20,000 particles poured onto
// the height field with its bodies (interaction on), our step alone at pool
// off and 1, 2, 4 and 8 workers: pooled runs must give the pool-off bytes over
// a few frames before the timed run, and its end bytes after it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bullet_world.h"
#include "ode_world.h"
#include "pairs.h"
#include "physics_reference.h"
#include "physics_scenes.h"
#include "physics/particles.h"

namespace {

namespace ps = physics_scenes;

// Bytes the allocator has handed out and not taken back.
double HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
}

// Empty when every body ended finite, inside the walls and above the floor or
// the height field.
std::string CheckEnd(const ps::Scene& s, const std::vector<ps::State>& st) {
  for (size_t i = 0; i < st.size(); ++i) {
    const ps::State& x = st[i];
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(x.p[k]) || !std::isfinite(x.v[k])) return "body " + std::to_string(i) + " is not finite";
    if (!(x.p[0] > s.wallLo && x.p[0] < s.wallHi && x.p[2] > s.wallLo && x.p[2] < s.wallHi))
      return "body " + std::to_string(i) + " left the walls";
    const double ground = s.terrain.Empty() ? s.floorY : s.terrain.SurfaceY(x.p[0], x.p[2]);
    if (!(x.p[1] < ground)) return "body " + std::to_string(i) + " is under the floor";
  }
  return "";
}

struct OurWorld {
  ps::Ours o;
  OurWorld(const ps::Scene& s, int threads) { ps::BuildOurs(s, o, threads); }
  void Frame() { o.Frame(); }
  void States(std::vector<ps::State>& out) const { ps::OursStates(o, out); }
  int Sleeping() const {
    int n = 0;
    for (const CPhysicObject* b : o.bodies) n += b->resting != 0;
    return n;
  }
};

// strict: a run that ends badly is an error; otherwise it keeps its time and
// shows the fault as its label (the runs shown beside the pairs).
// The same environment advanced by the plain reference step (full pair loop,
// byte tables, exchange sort, one collision pass).
struct ReferenceWorld : OurWorld {
  PhysicsReference ref;
  explicit ReferenceWorld(const ps::Scene& s) : OurWorld(s, 0) {}
  void Frame() { ref.Step(*o.env); }
};

// True when two runs of our engine ended with the same states, exactly.
bool SameStates(const std::vector<ps::State>& a, const std::vector<ps::State>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const ps::State& x = a[i];
    const ps::State& y = b[i];
    if (x.resting != y.resting) return false;
    for (int k = 0; k < 3; ++k)
      if (x.p[k] != y.p[k] || x.v[k] != y.v[k] || x.w[k] != y.w[k]) return false;
    for (int k = 0; k < 4; ++k)
      if (x.q[k] != y.q[k]) return false;
  }
  return true;
}

// The pool-off run's end states of each scene, which every pooled run must
// reproduce (the pool-off run is registered, and so run, before them).
std::vector<ps::State>& PoolOffStates(const ps::Scene& s) {
  static std::vector<std::pair<const ps::Scene*, std::vector<ps::State>>> kept;
  for (auto& k : kept)
    if (k.first == &s) return k.second;
  kept.emplace_back(&s, std::vector<ps::State>{});
  return kept.back().second;
}

// same: when given, the end states must equal these (or become them when empty).
template <class World>
void RunFrames(benchmark::State& state, const ps::Scene& s, const std::function<std::unique_ptr<World>()>& make,
               bool strict = true, std::vector<ps::State>* same = nullptr) {
  std::vector<ps::State> st;
  int sleeping = 0;
  double peak = 0, seconds = 0;
  for (auto _ : state) {
    const double base = HeapBytes();
    std::unique_ptr<World> w = make();
    // The heap is read between frames, outside the timed part.
    double t = 0, top = HeapBytes();
    for (int f = 0; f < s.frames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      w->Frame();
      t += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      top = std::max(top, HeapBytes());
    }
    state.SetIterationTime(t);
    seconds += t;
    w->States(st);
    const std::string fault = CheckEnd(s, st);
    if (!fault.empty() && strict) {
      state.SkipWithError(fault.c_str());
      return;
    }
    if (!fault.empty()) state.SetLabel(fault);
    if (same && same->empty()) {
      *same = st;
    } else if (same && !SameStates(*same, st)) {
      state.SkipWithError("the end states differ from the pool-off run's");
      return;
    }
    sleeping = w->Sleeping();
    peak = (top - base) / (1024.0 * 1024.0);
  }
  state.counters["ms_per_frame"] = 1000.0 * seconds / (double(s.frames) * double(state.iterations()));
  state.counters["sleeping"] = sleeping;
  state.counters["bodies"] = double(s.bodies.size());
  state.counters["heap_MiB"] = peak;
}

const ps::Scene& RainScene() {
  static const ps::Scene s = ps::Rain(1000, 600);
  return s;
}
const ps::Scene& PileScene() {
  static const ps::Scene s = ps::Pile(256, 600);
  return s;
}
const ps::Scene& TerrainScene() {
  static const ps::Scene s = ps::Terrain(256, 200, 50, 600);
  return s;
}

// Registers the runs of one scene and its pairs.
void RegisterScene(const std::string& tag, const ps::Scene& (*scene)(), bool withOde, bool withWorkers,
                   const std::string& label, double target) {
  const auto reg = [](const std::string& name, std::function<void(benchmark::State&)> fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    return name + "/iterations:1/manual_time";
  };
  const std::string ours = reg("physics_ours_" + tag, [scene](benchmark::State& st) {
    RunFrames<OurWorld>(st, scene(), [scene] { return std::make_unique<OurWorld>(scene(), 0); }, true,
                        &PoolOffStates(scene()));
  });
  const std::string bullet = reg("physics_bullet_" + tag, [scene](benchmark::State& st) {
    RunFrames<physics_peers::BulletWorld>(
        st, scene(), [scene] { return std::make_unique<physics_peers::BulletWorld>(scene(), 10); });
  });
  AddPair(label, ours, bullet, target);
  reg("physics_bullet60_" + tag, [scene](benchmark::State& st) {
    RunFrames<physics_peers::BulletWorld>(
        st, scene(), [scene] { return std::make_unique<physics_peers::BulletWorld>(scene(), 1); }, false);
  });
  if (withOde)
    reg("physics_ode_" + tag, [scene](benchmark::State& st) {
      RunFrames<physics_peers::OdeWorld>(st, scene(),
                                         [scene] { return std::make_unique<physics_peers::OdeWorld>(scene()); }, false);
    });
  reg("physics_reference_" + tag, [scene](benchmark::State& st) {
    RunFrames<ReferenceWorld>(st, scene(), [scene] { return std::make_unique<ReferenceWorld>(scene()); }, false);
  });
  if (withWorkers) {
    std::string one, eight;
    for (int n : {1, 2, 4, 8}) {
      const std::string name = reg("physics_ours_" + tag + "/workers:" + std::to_string(n), [scene, n](benchmark::State& st) {
        RunFrames<OurWorld>(st, scene(), [scene, n] { return std::make_unique<OurWorld>(scene(), n); }, false,
                            &PoolOffStates(scene()));
      });
      if (n == 1) one = name;
      if (n == 8) eight = name;
    }
    AddPair(label + ": our pool at 8 workers vs 1", eight, one, 1 / 3.5);
  }
}

// ---------------------------------------------------------------------------
// Particles poured onto the height field: 20,000 over the first half of the
// frames, 1/60 s a frame in ten iterations, interaction radius 0.2 on a grid
// of 40 x 10 x 40 cells.

constexpr int kPourParticles = 20000;
constexpr int kPourFrames = 20;

struct PourWorld {
  ps::Ours o;
  uint32_t seed = 5;
  const ps::Scene& scene;
  const int threads;
  PourWorld(const ps::Scene& s, int n) : scene(s), threads(n) {
    ps::BuildOurs(s, o, threads);
    CPhysic& e = *o.env;
    e.ParticlesInit(kPourParticles);
    e.interactionRadius = 0.2f;
    e.gridSize[0] = 40, e.gridSize[1] = 10, e.gridSize[2] = 40;
  }
  float Rnd() {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) & 0xFFFF) / 65536.0f;
  }
  void Frame() {
    const int per = kPourParticles / (kPourFrames / 2);
    for (int k = 0; k < per; ++k) {
      const float x = 2 + 36 * Rnd(), z = 2 + 36 * Rnd();
      CVector p = {x, float(scene.terrain.SurfaceY(x, z)) - 4 - Rnd(), z};
      CVector v = {Rnd() - 0.5f, 2, Rnd() - 0.5f};
      o.env->ParticlesAdd(p, v, 0.01f, false);
    }
    // The toggle is global: two worlds may be stepped in turn.
    PhysicMultithreadToggle = threads > 0 ? 1 : 0;
    o.env->CalculateScene();
  }
  // Every particle's and body's state, as bytes.
  void Bytes(std::vector<unsigned char>& out) const {
    const auto put = [&out](const void* p, size_t n) {
      const unsigned char* c = static_cast<const unsigned char*>(p);
      out.insert(out.end(), c, c + n);
    };
    out.clear();
    for (int i = 0; i < o.env->nParticles; ++i) {
      const CParticle& q = o.env->Particles()[i];
      put(&q.pos, sizeof q.pos), put(&q.vit, sizeof q.vit), put(&q.stopped, 1);
    }
    for (const CPhysicObject* b : o.bodies)
      put(&b->position, sizeof b->position), put(&b->velocity, sizeof b->velocity), put(&b->orientation, sizeof b->orientation);
  }
  // Empty when every live particle is finite, inside the walls and above the field.
  std::string Check() const {
    for (int i = 0; i < o.env->nParticles; ++i) {
      const CParticle& q = o.env->Particles()[i];
      if (!q.active) continue;
      if (!q.pos.finite() || !q.vit.finite()) return "particle " + std::to_string(i) + " is not finite";
      if (!(q.pos.x > scene.wallLo && q.pos.x < scene.wallHi && q.pos.z > scene.wallLo && q.pos.z < scene.wallHi))
        return "particle " + std::to_string(i) + " left the walls";
      if (!(q.pos.y < scene.terrain.SurfaceY(q.pos.x, q.pos.z) + 0.01))
        return "particle " + std::to_string(i) + " is under the field";
    }
    return "";
  }
};

const ps::Scene& PourScene() {
  static const ps::Scene s = ps::Terrain(256, 200, 50, kPourFrames);
  return s;
}

// The pool-off run's end bytes, which every pooled run must give.
std::vector<unsigned char>& PourPoolOffBytes() {
  static std::vector<unsigned char> bytes;
  return bytes;
}

void RunPour(benchmark::State& state, int threads) {
  const ps::Scene& s = PourScene();
  // Before timing: a few frames pooled against pool off, byte for byte.
  if (threads > 0) {
    PourWorld a(s, 0), b(s, threads);
    std::vector<unsigned char> x, y;
    for (int f = 0; f < 2; ++f) {
      a.Frame(), b.Frame();
      a.Bytes(x), b.Bytes(y);
      if (x != y) {
        state.SkipWithError("the pooled run leaves the pool-off bytes before timing");
        return;
      }
    }
  }
  double seconds = 0;
  for (auto _ : state) {
    PourWorld w(s, threads);
    double t = 0;
    for (int f = 0; f < s.frames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      w.Frame();
      t += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetIterationTime(t);
    seconds += t;
    const std::string fault = w.Check();
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      return;
    }
    std::vector<unsigned char> end;
    w.Bytes(end);
    std::vector<unsigned char>& off = PourPoolOffBytes();
    if (threads == 0) {
      off = end;
    } else if (off != end) {
      state.SkipWithError("the end bytes differ from the pool-off run's");
      return;
    }
    int stopped = 0;
    for (int i = 0; i < w.o.env->nParticles; ++i) stopped += w.o.env->Particles()[i].stopped;
    state.counters["stopped"] = stopped;
  }
  state.counters["ms_per_frame"] = 1000.0 * seconds / (double(s.frames) * double(state.iterations()));
  state.counters["particles"] = kPourParticles;
}

void RegisterPour() {
  for (int n : {0, 1, 2, 4, 8}) {
    const std::string name = n == 0 ? "physics_ours_particles_pour/20000" : "physics_ours_particles_pour/20000/workers:" + std::to_string(n);
    benchmark::RegisterBenchmark(name.c_str(), [n](benchmark::State& st) { RunPour(st, n); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

void Register() {
  RegisterScene("sphere_rain/1000", RainScene, true, true,
                "CalculateScene on a rain of 1,000 spheres, 600 frames, pool off vs Bullet", 1.0);
  RegisterScene("box_pile/256", PileScene, true, true,
                "CalculateScene on a pile of 256 boxes, 600 frames, pool off vs Bullet", 1.0);
  RegisterScene("height_field/128k", TerrainScene, false, false,
                "CalculateScene on 250 bodies over a 128k-triangle field, 600 frames, vs Bullet's "
                "btBvhTriangleMeshShape",
                1.5);
  RegisterPour();
}
const BenchSetup setup(Register);

}  // namespace
