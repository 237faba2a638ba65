// The rigid-body engine beside Bullet's btDiscreteDynamicsWorld (btDbvtBroadphase,
// sequential impulses at 10 iterations, one thread) on the seeded peer scenes:
// the sphere rain (1,000), the box pile (256) and bodies on a 128k-triangle
// height field. Both sides advance the same scene frame by frame (ours: one
// step of 1/60 in 10 iterations; Bullet: one stepSimulation(1/60, 0), as its
// users run it, its depths, resting bodies and energy printed beside ours); the
// scene is built outside the timed part and every run is checked after it (no
// NaN, every body inside the walls and above the floor or the field). Shown
// beside them: Bullet with ten 1/600 steps a frame, ODE's dWorldQuickStep (hash
// space, ten 1/600 steps a frame), the plain reference step, our worker pool
// at 1, 2, 4 and 8 workers, the sleeping bodies at the end and the peak heap
// of each run (scene and frames, read between frames). Every pooled run must
// end exactly where the pool-off run ended.
// Then 32 chains of 16 ball-jointed spheres against ODE's dense dWorldStep
// (ten 1/600 steps a frame as our ten iterations; dWorldQuickStep and our
// groups on two workers beside it; both sides' gaps and energies printed before
// timing), every run ending with its links within
// 1 % and its energy within 1 % of the start, the pooled one exactly where
// the pool-off one ended; and the 2D world against Box2D's b2World on 412 balls and 100
// boxes dropped into a static box (eight 1/480 steps a frame as our eight
// sub-steps; Box2D's single 1/60 step beside it; both sides' depths, resting
// bodies and energies printed before timing), every run ending finite
// with every body inside the box and the energy within 1 % of the start.
// Last, 20,000 particles poured onto the height field with its bodies
// (interaction on), our step alone at pool off and 1, 2, 4 and 8 workers:
// pooled runs must give the pool-off bytes over a few frames before the timed
// run, and its end bytes after it. The pooled pairs' labels name the cores the
// process may run on (its affinity) and, where the workers outnumber them, the
// threads the pool really starts; each of those rows counts both, and stops if
// the cores are not those of its label.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "box2d_world.h"
#include "bullet_world.h"
#include "ode_chains.h"
#include "ode_world.h"
#include "pairs.h"
#include "physics_reference.h"
#include "physics_scenes.h"
#include "physics/particles.h"

namespace {

namespace ps = physics_scenes;
namespace pc = physics_chains;
namespace p2 = physics_scenes2d;

// The processors the process may run on (its affinity, as taskset sets it).
int AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The cores the pair labels were made with, at registration.
int LabelledCores() {
  static const int cores = AllowedCores();
  return cores;
}

// A pooled row's workers as they really run: the pool starts no more threads
// than the process has processors, so more workers than cores share them.
std::string WorkersOnCores(int workers) {
  const int cores = LabelledCores();
  const std::string on = std::to_string(cores) + (cores == 1 ? " core" : " cores");
  if (workers <= cores) return std::to_string(workers) + " workers on " + on;
  return std::to_string(workers) + " workers as " + std::to_string(cores) + " threads on " + on;
}

// Counters of the cores and threads a row really ran with (workers 0: pool
// off); false, with the row stopped, when the process's cores are no longer
// those its label names.
bool NoteCores(benchmark::State& state, int workers) {
  const int cores = AllowedCores();
  if (cores != LabelledCores()) {
    const std::string why = "runs on " + std::to_string(cores) + " cores, labelled for " +
                            std::to_string(LabelledCores());
    state.SkipWithError(why.c_str());
    return false;
  }
  state.counters["cores"] = cores;
  state.counters["threads"] = workers < 1 ? 1 : std::min(workers, cores);
  return true;
}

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

// Empty when every link of the chains ended within 1 % of its length, every
// body finite and the energy within 1 % of the start.
std::string CheckEnd(const pc::ChainScene& s, const std::vector<ps::State>& st) {
  for (size_t i = 0; i < st.size(); ++i)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(st[i].p[k]) || !std::isfinite(st[i].v[k])) return "body " + std::to_string(i) + " is not finite";
  for (const pc::Link& l : s.links)
    if (!(pc::LinkGap(l, st) < 0.01 * pc::kLink)) return "a link opened by 1 % of its length";
  std::vector<ps::State> start;
  pc::StartStates(s, start);
  if (!(pc::ChainEnergy(s, st) <= 1.01 * pc::ChainEnergy(s, start))) return "the energy grew by more than 1 %";
  return "";
}

// Empty when every 2D body ended finite and inside the static box, and the
// energy within 1 % of the start.
std::string CheckEnd(const p2::Scene2D& s, const std::vector<p2::State2D>& st) {
  for (size_t i = 0; i < st.size(); ++i) {
    const p2::State2D& x = st[i];
    if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.vx) || !std::isfinite(x.vy))
      return "body " + std::to_string(i) + " is not finite";
    if (!(x.x > -p2::kHalfWidth && x.x < p2::kHalfWidth && x.y > 0 && x.y < p2::kHeight))
      return "body " + std::to_string(i) + " left the box";
  }
  std::vector<p2::State2D> start;
  p2::StartStates(s, start);
  if (!(p2::Energy(s, st) <= 1.01 * p2::Energy(s, start))) return "the energy grew by more than 1 %";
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

struct OurChains {
  pc::OursChains o;
  OurChains(const pc::ChainScene& s, int threads) { pc::BuildOursChains(s, o, threads); }
  void Frame() { o.Frame(); }
  void States(std::vector<ps::State>& out) const { o.States(out); }
  int Sleeping() const {
    int n = 0;
    for (const CPhysicObject* b : o.bodies) n += b->resting != 0;
    return n;
  }
};

bool SameStates(const std::vector<p2::State2D>& a, const std::vector<p2::State2D>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].angle != b[i].angle || a[i].vx != b[i].vx ||
        a[i].vy != b[i].vy || a[i].spin != b[i].spin || a[i].resting != b[i].resting)
      return false;
  return true;
}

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
template <class SceneT>
std::vector<ps::State>& PoolOffStates(const SceneT& s) {
  static std::vector<std::pair<const SceneT*, std::vector<ps::State>>> kept;
  for (auto& k : kept)
    if (k.first == &s) return k.second;
  kept.emplace_back(&s, std::vector<ps::State>{});
  return kept.back().second;
}

// same: when given, the end states must equal these (or become them when empty).
template <class World, class SceneT = ps::Scene, class StateT = ps::State>
void RunFrames(benchmark::State& state, const SceneT& s, const std::function<std::unique_ptr<World>()>& make,
               bool strict = true, std::vector<StateT>* same = nullptr) {
  std::vector<StateT> st;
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

// Our pool-off run and Bullet's usual one measured after every frame: the
// depths (p99 and largest, last half of the frames), the resting bodies at the
// end and the energy, printed before the pair is timed.
void CompareOutputs(const std::string& tag, const ps::Scene& s) {
  OurWorld w(s, 0);
  ps::Meter meter(s);
  std::vector<ps::State> st;
  const ps::Report ours = physics_peers::MeterFrames(w, meter, s.frames, st);
  const ps::Report bullet = physics_peers::RunBullet(s, 1);
  const auto line = [&tag](const char* side, const ps::Report& r) {
    printf("physics %s, %s: depth p99 %.4f (largest %.4f) between bodies, %.4f (largest %.4f) against the ground; "
           "%d of %d resting at the end; energy %.1f at the start, %.1f at most, %.1f at the end\n",
           tag.c_str(), side, r.pairP99, r.pairMax, r.staticP99, r.staticMax, r.restingEnd, r.bodies, r.energyStart,
           r.energyMax, r.energyEnd);
  };
  line("ours", ours);
  line("Bullet one 1/60 step", bullet);
  const bool deeper = ours.pairP99 > 1.5 * bullet.pairP99 + 1e-4 || ours.staticP99 > 1.5 * bullet.staticP99 + 1e-4;
  printf("physics %s: ours %s Bullet's depths (within 1.5x) and rests %s bodies than it\n", tag.c_str(),
         deeper ? "sinks deeper than" : "keeps", ours.restingEnd >= bullet.restingEnd ? "as many or more" : "fewer");
}

// Registers the runs of one scene and its pairs.
// pooled: the scene as the pool's pairs name it.
void RegisterScene(const std::string& tag, const ps::Scene& (*scene)(), bool withOde, bool withWorkers,
                   const std::string& label, const std::string& pooled, double target) {
  const auto reg = [](const std::string& name, std::function<void(benchmark::State&)> fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    return name + "/iterations:1/manual_time";
  };
  const std::string ours = reg("physics_ours_" + tag, [scene](benchmark::State& st) {
    if (!NoteCores(st, 0)) return;
    RunFrames<OurWorld>(st, scene(), [scene] { return std::make_unique<OurWorld>(scene(), 0); }, true,
                        &PoolOffStates(scene()));
  });
  // Bullet as its users run it: one 1/60 step a frame at 10 iterations. The
  // outputs are compared before timing and printed beside the pair.
  CompareOutputs(tag, scene());
  // A body Bullet lets through the ground is shown as the run's label, not an error.
  const std::string bullet = reg("physics_bullet60_" + tag, [scene](benchmark::State& st) {
    RunFrames<physics_peers::BulletWorld>(
        st, scene(), [scene] { return std::make_unique<physics_peers::BulletWorld>(scene(), 1); }, false);
  });
  AddPair(label, ours, bullet, target);
  // Shown beside it: Bullet at ten 1/600 steps a frame (100 solver passes).
  reg("physics_bullet_" + tag, [scene](benchmark::State& st) {
    RunFrames<physics_peers::BulletWorld>(
        st, scene(), [scene] { return std::make_unique<physics_peers::BulletWorld>(scene(), 10); }, false);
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
        if (!NoteCores(st, n)) return;
        RunFrames<OurWorld>(st, scene(), [scene, n] { return std::make_unique<OurWorld>(scene(), n); }, false,
                            &PoolOffStates(scene()));
      });
      if (n == 1) one = name;
      if (n == 8) eight = name;
      // The pool against the pool-off step (the same end states): 2 workers at
      // least 1.3x as fast, 4 in at most half the time, 8 never slower.
      if (n > 1)
        AddPair(pooled + ": our pool at " + WorkersOnCores(n) + " vs pool off", name, ours,
                n == 2 ? 1 / 1.3 : n == 4 ? 0.5 : 1.0);
    }
    AddPair(pooled + ": our pool at " + WorkersOnCores(8) + " vs 1 worker", eight, one, 1 / 3.5);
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
  int frame = 0;
  void Frame() {
    // The particles arrive over the first half of the frames; the table is
    // full after them (an add past that would scan every particle and fail).
    const int per = frame++ < kPourFrames / 2 ? kPourParticles / (kPourFrames / 2) : 0;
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
  if (!NoteCores(state, threads)) return;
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
    // The end bytes' FNV-1a hash, to compare runs of different builds.
    uint32_t hash = 2166136261u;
    for (unsigned char c : end) hash = (hash ^ c) * 16777619u;
    state.counters["end_hash"] = hash;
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
    // The pool against the pool-off step (the same end bytes), with the goals
    // of the rigid scenes.
    if (n > 1)
      AddPair("CalculateScene on 20,000 particles poured onto the field, 20 frames: our pool at " + WorkersOnCores(n) +
                  " vs pool off",
              name + "/iterations:1/manual_time", "physics_ours_particles_pour/20000/iterations:1/manual_time",
              n == 2 ? 1 / 1.3 : n == 4 ? 0.5 : 1.0);
  }
}

const pc::ChainScene& ChainScene() {
  static const pc::ChainScene s = pc::FullChains();
  return s;
}
const p2::Scene2D& DropScene() {
  static const p2::Scene2D s = p2::FullDrop();
  return s;
}

std::string Reg(const std::string& name, std::function<void(benchmark::State&)> fn) {
  benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  return name + "/iterations:1/manual_time";
}

// Our pool-off chains and ODE's dWorldStep measured after every frame: the
// largest link gap, the energy and the last spheres' height, printed before the
// pair is timed.
void CompareChains() {
  const pc::ChainScene& s = ChainScene();
  const auto line = [](const char* side, const pc::ChainReport& r) {
    printf("physics chains/32x16, %s: link gap at most %.5f (%.5f at the end) of a link; energy %.1f at the start, "
           "%.1f at most, %.1f at the end; last spheres at y %.3f at the end%s\n",
           side, r.gapMax, r.gapEnd, r.energyStart, r.energyMax, r.energyEnd, r.tipEnd,
           r.nonFinite ? "; NOT FINITE" : "");
  };
  OurChains ours(s, 0);
  pc::ChainMeter meter(s);
  std::vector<ps::State> st;
  line("ours", physics_peers::MeterFrames(ours, meter, s.frames, st));
  line("ODE dWorldStep", physics_peers::RunOdeChains(s, false));
}

void RegisterChains() {
  CompareChains();
  const std::string ours = Reg("physics_ours_chains/32x16", [](benchmark::State& st) {
    RunFrames<OurChains, pc::ChainScene>(st, ChainScene(),
                                         [] { return std::make_unique<OurChains>(ChainScene(), 0); }, true,
                                         &PoolOffStates(ChainScene()));
  });
  const std::string ode = Reg("physics_ode_chains/32x16", [](benchmark::State& st) {
    RunFrames<physics_peers::OdeChains, pc::ChainScene>(
        st, ChainScene(), [] { return std::make_unique<physics_peers::OdeChains>(ChainScene(), false); });
  });
  AddPair("CalculateScene on 32 chains of 16 ball-jointed spheres, 600 frames, pool off vs ODE dWorldStep", ours, ode,
          2.0);
  Reg("physics_ode_quick_chains/32x16", [](benchmark::State& st) {
    RunFrames<physics_peers::OdeChains, pc::ChainScene>(
        st, ChainScene(), [] { return std::make_unique<physics_peers::OdeChains>(ChainScene(), true); }, false);
  });
  // The groups on a pool of two workers must end where the pool-off run ended.
  Reg("physics_ours_chains/32x16/workers:2", [](benchmark::State& st) {
    if (!NoteCores(st, 2)) return;
    RunFrames<OurChains, pc::ChainScene>(st, ChainScene(),
                                         [] { return std::make_unique<OurChains>(ChainScene(), 2); }, false,
                                         &PoolOffStates(ChainScene()));
  });
}

struct OurWorld2D {
  p2::Ours2D o;
  explicit OurWorld2D(const p2::Scene2D& s) { p2::BuildOurs2D(s, o); }
  void Frame() { o.Frame(); }
  void States(std::vector<p2::State2D>& out) const { o.States(out); }
  int Sleeping() const {
    int n = 0;
    for (const CPhysicObject2D* b : o.bodies) n += b->resting != 0;
    return n;
  }
};

// Our 2D world and Box2D at the same sub-steps measured after every frame: the
// ball depths, the resting bodies and the energy, printed before the pair is timed.
void CompareDrop() {
  const p2::Scene2D& s = DropScene();
  const auto line = [](const char* side, const p2::Report2D& r) {
    printf("physics drop2d/412b100, %s: ball depth p99 %.4f (largest %.4f); %d of %d resting at the end; energy "
           "%.1f at the start, %.1f at most, %.1f at the end; highest centre %.3f%s\n",
           side, r.ballP99, r.ballMax, r.restingEnd, r.bodies, r.energyStart, r.energyMax, r.energyEnd, r.topEnd,
           r.nonFinite || r.outside ? "; NOT FINITE OR OUTSIDE" : "");
  };
  OurWorld2D ours(s);
  p2::Meter2D meter(s);
  std::vector<p2::State2D> st;
  line("ours", physics_peers::MeterFrames(ours, meter, s.frames, st));
  line("Box2D 8 x 1/480", physics_peers::RunBox2D(s, p2::kSubSteps));
}

void RegisterDrop() {
  CompareDrop();
  const std::string ours = Reg("physics_ours_drop2d/412b100", [](benchmark::State& st) {
    RunFrames<OurWorld2D, p2::Scene2D, p2::State2D>(st, DropScene(),
                                                    [] { return std::make_unique<OurWorld2D>(DropScene()); });
  });
  const std::string box2d = Reg("physics_box2d_drop2d/412b100", [](benchmark::State& st) {
    RunFrames<physics_peers::Box2DWorld, p2::Scene2D, p2::State2D>(
        st, DropScene(), [] { return std::make_unique<physics_peers::Box2DWorld>(DropScene(), p2::kSubSteps); });
  });
  AddPair("CPhysic2D::process on 412 balls and 100 boxes dropped into a box, 600 frames of 8 sub-steps vs Box2D "
          "b2World::Step at 8 x 1/480",
          ours, box2d, 1.5);
  Reg("physics_box2d60_drop2d/412b100", [](benchmark::State& st) {
    RunFrames<physics_peers::Box2DWorld, p2::Scene2D, p2::State2D>(
        st, DropScene(), [] { return std::make_unique<physics_peers::Box2DWorld>(DropScene(), 1); }, false);
  });
}

void Register() {
  RegisterScene("sphere_rain/1000", RainScene, true, true,
                "CalculateScene on a rain of 1,000 spheres, 600 frames, pool off vs Bullet",
                "CalculateScene on a rain of 1,000 spheres, 600 frames", 1.0);
  RegisterScene("box_pile/256", PileScene, true, true,
                "CalculateScene on a pile of 256 boxes, 600 frames, pool off vs Bullet",
                "CalculateScene on a pile of 256 boxes, 600 frames", 1.0);
  RegisterScene("height_field/128k", TerrainScene, false, true,
                "CalculateScene on 250 bodies over a 128k-triangle field, 600 frames, vs Bullet's "
                "btBvhTriangleMeshShape",
                "CalculateScene on 250 bodies over a 128k-triangle field, 600 frames", 1.5);
  RegisterChains();
  RegisterDrop();
  RegisterPour();
}
const BenchSetup setup(Register);

}  // namespace
