// The particles of an environment: the array and its defaults, the settings,
// slots taken by addParticle (first free, else the strictly oldest), wind,
// pushes and gravity on the active particles only, one particle read and
// written, the reset, the quick balls appended all or none, and the refusals.
#include <limits.h>
#include <math.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/particles.h"
#include "physics_fixture.h"
#include "play_harness.h"
#include "scene_tables.h"
#include "scriptapi/physics/particles.h"
#include "scriptapi/world/quickballs.h"

namespace physics_test {
namespace {

// Environment 0 empty and without particles; 1 absent. The quick-ball list
// and its box put back after each case.
class Particles : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    script_create_env_physic_void(Args().I(0).get());
    balls_ = nQuickBalls, lo_ = QB_VolumMin, hi_ = QB_VolumMax;
    nQuickBalls = 0;
  }
  void TearDown() override {
    nQuickBalls = balls_, QB_VolumMin = lo_, QB_VolumMax = hi_;
    PhysicsTest::TearDown();
  }
  CPhysic* Env() { return Scene.PhysicEnvironments[0]; }
  void Clear() {
    ClearErrors();
    function_in_execution = program_.loop;
  }
  CParticle& P(int i) { return Env()->Particles()[i]; }
  // n particles, each added at (i, 0, 0) with velocity (0, i, 0) and mass 1.
  void Fill(int size, int n) {
    ASSERT_EQ(script_init_particles(Args().I(0).I(size).get()), 0);
    for (int i = 0; i < n; ++i) Add(float(i), 0);
  }
  int Add(float x, int replace, float mass = 1) {
    return script_add_particle(Args().I(0).Vec(x, 0, 0).Vec(0, x, 0).F(mass).I(replace).get());
  }

  int balls_ = 0;
  CVector lo_, hi_;
};

TEST_F(Particles, AnArrayOfDefaultSlotsMadeOnceAndFreed) {
  EXPECT_EQ(script_init_particles(Args().I(0).I(4).get()), 0);
  ASSERT_EQ(Env()->nParticles, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(P(i).active, 0);
    EXPECT_EQ(P(i).wind, 0);
    EXPECT_EQ(P(i).gravity, 1);
    EXPECT_EQ(P(i).dependency, 1);
    EXPECT_FLOAT_EQ(P(i).time, 0);
    EXPECT_FLOAT_EQ(P(i).dt, 1);
    EXPECT_FLOAT_EQ(P(i).push.Norme2(), 0);
  }
  CParticle* array = Env()->Particles();
  EXPECT_EQ(script_init_particles(Args().I(0).I(9).get()), 0);
  EXPECT_EQ(Env()->Particles(), array) << "an array is kept with its size";
  EXPECT_EQ(Env()->nParticles, 4);
  EXPECT_EQ(script_free_particles(Args().I(0).get()), 0);
  EXPECT_EQ(Env()->Particles(), nullptr);
  EXPECT_EQ(Env()->nParticles, 0);
  EXPECT_EQ(script_free_particles(Args().I(0).get()), 0);
  for (int nb : {0, -1, INT_MIN, PARTICLES_MAX + 1, INT_MAX}) {
    Clear();
    EXPECT_EQ(script_init_particles(Args().I(0).I(nb).get()), -1) << nb;
    EXPECT_EQ(Error(), "Overbounds (initParticles in LOOP) " + std::to_string(nb) + " of [0..1048576]");
    EXPECT_EQ(Env()->Particles(), nullptr) << nb;
  }
}

TEST_F(Particles, TheEnvironmentSettings) {
  EXPECT_EQ(script_set_particle_it(Args().I(0).F(0.25f).get()), 0);
  EXPECT_EQ(script_set_particle_inter(Args().I(0).F(2.5f).I(7).get()), 0);
  EXPECT_FLOAT_EQ(Env()->interactionRadius, 2.5f);
  EXPECT_EQ(Env()->interactionCount, 7);
  EXPECT_EQ(script_set_particle_inter(Args().I(0).F(1).I(INT_MAX).get()), 0);
  EXPECT_EQ(Env()->interactionCount, 1000) << "a runaway count capped";
  EXPECT_EQ(script_set_particle_mul(Args().I(0).F(3).F(-1).get()), 0);
  EXPECT_FLOAT_EQ(Env()->interactionMul, 3);
  EXPECT_FLOAT_EQ(Env()->interactionMax, 1000000);
  EXPECT_EQ(script_set_particle_mul(Args().I(0).F(3).F(5).get()), 0);
  EXPECT_FLOAT_EQ(Env()->interactionMax, 5);
  EXPECT_EQ(script_viscosity_particles(Args().I(0).F(0.5f).F(0.25f).F(0.125f).get()), 0);
  EXPECT_EQ(std::vector<float>(Env()->viscosity, Env()->viscosity + 3), (std::vector<float>{0.5f, 0.25f, 0.125f}));
  EXPECT_EQ(script_init_particles_bounds(Args().I(0).I(3).I(4).I(5).get()), 0);
  EXPECT_EQ(std::vector<int>(Env()->gridSize, Env()->gridSize + 3), (std::vector<int>{3, 4, 5}));
  Fill(2, 1);
  EXPECT_FLOAT_EQ(P(0).dt, 0.25f) << "the time step of particles added afterwards";
  EXPECT_FLOAT_EQ(P(1).dt, 1);
}

TEST_F(Particles, AddingTakesTheFirstFreeSlotElseTheStrictlyOldest) {
  Fill(4, 4);
  EXPECT_EQ(P(3).pos.x, 3);
  EXPECT_EQ(P(3).prev.x, 3);
  EXPECT_EQ(P(3).start.x, 3);
  EXPECT_EQ(P(3).vit.y, 3);
  EXPECT_EQ(P(3).vitPrev.y, 3);
  EXPECT_EQ(P(3).vitStart.y, 3);
  // A full array of age 0: nothing, replace or not.
  EXPECT_EQ(Add(9, 1), 0);
  EXPECT_EQ(Add(9, 0), 0);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(P(i).pos.x, float(i));
  const float ages[] = {0, 2, 5, 5};
  for (int i = 0; i < 4; ++i) P(i).time = ages[i];
  P(2).wind = 1;
  P(2).gravity = 0;
  P(2).push = {1, 2, 3};
  EXPECT_EQ(Add(9, 2), 0) << "replace counts only when 1";
  EXPECT_FLOAT_EQ(P(2).pos.x, 2);
  EXPECT_EQ(Add(9, 1), 0);
  EXPECT_FLOAT_EQ(P(2).pos.x, 9) << "the first of the oldest";
  EXPECT_FLOAT_EQ(P(2).time, 0);
  EXPECT_EQ(P(2).wind, 1) << "the flags and the push stay";
  EXPECT_EQ(P(2).gravity, 0);
  EXPECT_FLOAT_EQ(P(2).push.z, 3);
  EXPECT_EQ(Add(8, 1), 0);
  EXPECT_FLOAT_EQ(P(3).pos.x, 8);
  P(0).active = 0;
  EXPECT_EQ(Add(7, 0), 0);
  EXPECT_FLOAT_EQ(P(0).pos.x, 7);
}

TEST_F(Particles, WindPushAndGravityReachTheActiveParticlesOnly) {
  Fill(6, 4);
  P(1).active = 0;
  EXPECT_EQ(script_set_particle_wind(Args().I(0).I(1).Vec(1, 2, 3).get()), 0);
  for (int i : {0, 2, 3}) {
    EXPECT_EQ(P(i).wind, 1) << i;
    EXPECT_FLOAT_EQ(P(i).push.y, 2) << i;
  }
  EXPECT_EQ(P(1).wind, 0) << "inactive";
  EXPECT_FLOAT_EQ(P(1).push.y, 0);
  P(1).active = 1;
  EXPECT_EQ(P(1).wind, 0) << "no wind until the next call";
  EXPECT_EQ(script_set_particle_wind(Args().I(0).I(2).Vec(7, 7, 7).get()), 0);
  for (int i : {0, 2, 3}) {
    EXPECT_EQ(P(i).wind, 0) << i;
    EXPECT_FLOAT_EQ(P(i).push.y, 2) << "the push stays";
  }
  EXPECT_EQ(script_set_particle_gravity(Args().I(0).I(2).get()), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(P(i).gravity, 0) << i;
  EXPECT_EQ(P(4).gravity, 1) << "inactive";
  EXPECT_EQ(script_set_particle_gravity(Args().I(0).I(1).get()), 0);
  EXPECT_EQ(P(0).gravity, 1);
  const struct {
    int a, b;
    std::vector<float> want;  // push.x of slots 0 to 5 (4 and 5 inactive)
  } cases[] = {{5, 5, {1, 0, 1, 1, 0, 0}},
               {2, 1, {1, 0, 1, 1, 0, 0}},
               {1, 3, {1, 9, 9, 1, 0, 0}},
               {INT_MIN, INT_MAX, {9, 9, 9, 9, 0, 0}}};
  for (const auto& c : cases) {
    for (int i = 0; i < 6; ++i) P(i).push = {i == 1 ? 0.0f : i < 4 ? 1.0f : 0.0f, 0, 0};
    EXPECT_EQ(script_set_particle_push(Args().I(0).I(c.a).I(c.b).Vec(9, 0, 0).get()), 0);
    std::vector<float> got;
    for (int i = 0; i < 6; ++i) got.push_back(P(i).push.x);
    EXPECT_EQ(got, c.want) << c.a << ".." << c.b;
  }
  EXPECT_EQ(script_set_particle_pushall(Args().I(0).Vec(0, 0, 4).get()), 0);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(P(i).push.z, i < 4 ? 4 : 0) << i;
}

TEST_F(Particles, OneParticleReadAndWritten) {
  Fill(3, 2);
  Args pos;
  pos.I(0).I(1).Vec();
  EXPECT_EQ(script_get_particles_pos(pos.get()), 0);
  EXPECT_EQ(std::vector<float>(pos.Floats(2), pos.Floats(2) + 3), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(script_set_particles_pos(Args().I(0).I(1).Vec(4, 5, 6).get()), 0);
  EXPECT_FLOAT_EQ(P(1).pos.z, 6);
  EXPECT_FLOAT_EQ(P(1).prev.x, 1) << "the saved copies stay";
  EXPECT_FLOAT_EQ(P(1).start.x, 1);
  EXPECT_EQ(script_set_particles_vit(Args().I(0).I(1).Vec(-1, -2, -3).get()), 0);
  EXPECT_FLOAT_EQ(P(1).vitPrev.y, 1);
  Args vit;
  vit.I(0).I(1).Vec();
  EXPECT_EQ(script_get_particles_vit(vit.get()), 0);
  EXPECT_EQ(std::vector<float>(vit.Floats(2), vit.Floats(2) + 3), (std::vector<float>{-1, -2, -3}));
  EXPECT_EQ(script_get_particles_active(Args().I(0).I(1).get()), 1);
  EXPECT_EQ(script_get_particles_active(Args().I(0).I(2).get()), 0);
  EXPECT_EQ(script_set_particles_active(Args().I(0).I(2).I(1).get()), 0);
  EXPECT_EQ(P(2).active, 1);
  EXPECT_EQ(script_set_particles_active(Args().I(0).I(2).I(2).get()), 0);
  EXPECT_EQ(P(2).active, 0) << "active only for 1";
  EXPECT_EQ(script_set_particles_ydep(Args().I(0).I(0).I(0).get()), 0);
  EXPECT_EQ(P(0).dependency, 0);
  EXPECT_EQ(script_set_particles_ydep(Args().I(0).I(0).I(1).get()), 0);
  EXPECT_EQ(P(0).dependency, 1);
  EXPECT_EQ(script_set_particles_time(Args().I(0).I(0).F(2.5f).get()), 0);
  EXPECT_FLOAT_EQ(script_get_particles_time(Args().I(0).I(0).get()), 2.5f);
}

TEST_F(Particles, AResetEmptiesEverySlot) {
  Fill(3, 3);
  P(1).time = 4;
  P(1).dependency = 0;
  P(1).wind = 1;
  EXPECT_EQ(script_reset_particles(Args().I(0).get()), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(script_get_particles_active(Args().I(0).I(i).get()), 0) << i;
    EXPECT_EQ(P(i).dependency, 1);
    EXPECT_FLOAT_EQ(P(i).pos.Norme2() + P(i).vit.Norme2(), 0);
  }
  EXPECT_FLOAT_EQ(P(1).time, 4) << "nothing else changes";
  EXPECT_EQ(P(1).wind, 1);
  EXPECT_FLOAT_EQ(P(2).prev.x, 2);
  EXPECT_EQ(Add(5, 0), 0);
  EXPECT_FLOAT_EQ(P(0).pos.x, 5) << "slot 0 first";
}

TEST_F(Particles, ActiveParticlesBecomeQuickBallsAllOrNone) {
  Fill(5, 4);
  P(2).active = 0;
  QB_VolumMin = {-1, -1, -1}, QB_VolumMax = {1, 1, 1};
  nQuickBalls = 10;
  EXPECT_EQ(script_add_quickballs_env(Args().I(0).F(0.5f).get()), 0);
  ASSERT_EQ(nQuickBalls, 13);
  const float want[3][4] = {{0, 0, 0, 0.5f}, {1, 0, 0, 0.5f}, {3, 0, 0, 0.5f}};
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(std::vector<float>(QuickBalls[10 + k], QuickBalls[10 + k] + 4), std::vector<float>(want[k], want[k] + 4));
  EXPECT_FLOAT_EQ(QB_VolumMax.x, 1) << "the box is left as it was";
  EXPECT_FLOAT_EQ(QB_VolumMin.x, -1);
  // 3 balls in the last 3 entries fit; in the last 2 they do not.
  nQuickBalls = QUICKBALLS_MAX - 3;
  EXPECT_EQ(script_add_quickballs_env(Args().I(0).F(1).get()), 0);
  EXPECT_EQ(nQuickBalls, QUICKBALLS_MAX);
  EXPECT_FLOAT_EQ(QuickBalls[QUICKBALLS_MAX - 1][0], 3);
  QuickBalls[QUICKBALLS_MAX - 2][3] = -5;
  nQuickBalls = QUICKBALLS_MAX - 2;
  EXPECT_EQ(script_add_quickballs_env(Args().I(0).F(1).get()), -1);
  EXPECT_EQ(Error(), "Overbounds (quickballEnvPhysicAdd in LOOP) 65536 of [0..65535]");
  EXPECT_EQ(nQuickBalls, QUICKBALLS_MAX - 2);
  EXPECT_FLOAT_EQ(QuickBalls[QUICKBALLS_MAX - 2][3], -5) << "nothing appended";
  Clear();
  P(0).active = P(1).active = P(3).active = 0;
  EXPECT_EQ(script_add_quickballs_env(Args().I(0).F(1).get()), 0) << "no active particle: nothing to fit";
  EXPECT_EQ(Error(), "");
}

// Every built-in: an absent environment, one outside the table; without an
// array; a particle outside the array (the one-particle built-ins).
TEST_F(Particles, TheRefusals) {
  struct Case {
    int (*fn)(Variable*);
    const char* name;
    bool one;  // addresses one particle
  };
  const Case cases[] = {
      {script_init_particles, "initParticles", false},
      {script_free_particles, "freeParticles", false},
      {script_reset_particles, "resetParticles", false},
      {script_init_particles_bounds, "initParticlesBounds", false},
      {script_set_particle_it, "setIterParticles", false},
      {script_set_particle_inter, "setInteractionParticles", false},
      {script_set_particle_mul, "setInteractionMulParticles", false},
      {script_viscosity_particles, "setViscosityParticles", false},
      {script_add_particle, "addParticle", false},
      {script_set_particle_wind, "setWindParticles", false},
      {script_set_particle_gravity, "setGravityParticles", false},
      {script_set_particle_push, "setPushParticles", false},
      {script_set_particle_pushall, "setPushAllParticles", false},
      {script_add_quickballs_env, "quickballEnvPhysicAdd", false},
      {script_get_particles_pos, "getParticlesXYZ", true},
      {script_get_particles_vit, "getParticlesVitXYZ", true},
      {script_set_particles_pos, "setParticlesXYZ", true},
      {script_set_particles_vit, "setParticlesVitXYZ", true},
      {script_get_particles_active, "getParticlesActive", true},
      {script_set_particles_active, "setParticlesActive", true},
      {script_set_particles_ydep, "setParticlesDependency", true},
      {script_set_particles_time, "setParticlesTime", true},
  };
  // Arguments shaped for each signature: the environment, the second int n
  // (one particle), and vectors where a signature has them.
  const auto call = [](int (*fn)(Variable*), int env, int n) {
    Args a;
    a.I(env);
    if (fn == script_add_particle)
      a.Vec(1, 1, 1).Vec().F(1).I(1);
    else if (fn == script_set_particle_wind)
      a.I(1).Vec(1, 0, 0);
    else if (fn == script_set_particle_push)
      a.I(0).I(9).Vec(1, 0, 0);
    else if (fn == script_set_particle_pushall)
      a.Vec(1, 0, 0);
    else if (fn == script_set_particles_time)
      a.I(n).F(1);
    else if (fn == script_set_particles_active || fn == script_set_particles_ydep)
      a.I(n).I(1);
    else
      a.I(n).Vec(1, 1, 1);
    return fn(a.get());
  };
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(call(c.fn, 1, 0), -1) << c.name;
    EXPECT_EQ(Error(), "Parameters not initialized.") << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
    for (int env : {int(SCRIPT_ENVIRONMENTS), -1, INT_MIN}) {
      Clear();
      EXPECT_EQ(call(c.fn, env, 0), -1) << c.name;
      EXPECT_EQ(Error(), "Overbounds (" + std::string(c.name) + " in LOOP) " + std::to_string(env) + " of [0..8192]");
    }
  }
  // Without an array: nothing, 0, no error.
  Clear();
  for (const Case& c : cases)
    if (c.one || c.fn == script_add_particle || c.fn == script_set_particle_push) {
      EXPECT_EQ(call(c.fn, 0, 0), 0) << c.name;
      EXPECT_EQ(Error(), "") << c.name;
    }
  EXPECT_EQ(script_get_particles_time(Args().I(0).I(0).get()), 0.0f);
  EXPECT_EQ(Error(), "");
  Fill(3, 3);
  for (const Case& c : cases) {
    if (!c.one) continue;
    for (int n : {3, -1, INT_MIN, INT_MAX}) {
      Clear();
      EXPECT_EQ(call(c.fn, 0, n), -1) << c.name << " " << n;
      EXPECT_EQ(Error(), "Overbounds (" + std::string(c.name) + " in LOOP) " + std::to_string(n) + " of [0..3]");
    }
  }
  Clear();
  EXPECT_EQ(script_get_particles_time(Args().I(0).I(3).get()), -1.0f);
  EXPECT_EQ(Error(), "Overbounds (getParticlesTime in LOOP) 3 of [0..3]");
  Clear();
  EXPECT_EQ(script_get_particles_time(Args().I(1).I(0).get()), -1.0f);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  EXPECT_EQ(ErrorFn(), "getParticlesTime");
}

TEST(ParticlesPlay, TheParticlesScript) {
  const PhysicsSettings settings;
  const int balls = nQuickBalls;
  // The quick balls the LOOP left, in each executor.
  std::vector<float> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/particles.qes"), [] {}, 1,
                                          &differences, [&seen](Program*) {
                                            seen.push_back(float(nQuickBalls));
                                            for (int k = 0; k < nQuickBalls && k < 4; ++k)
                                              seen.insert(seen.end(), QuickBalls[k], QuickBalls[k] + 4);
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0",
                                      // LOOP
                                      "0", "0", "0", "0", "0", "0", "~1,~1,~0", "0", "~0,~2,~0", "0", "0", "0",
                                      "~1,~1,~7", "0", "~3.5", "0", "0", "1", "0", "0", "0", "0", "0", "0", "~0",
                                      // CLOSE
                                      "0", "~-1"}));
  const std::vector<float> frame = {4, 0, 1, 0, 0.25f, 1, 1, 7, 0.25f, 2, 1, 0, 0.25f, 0, 0, 0, 0.25f};
  std::vector<float> want;
  for (int k = 0; k < 3; ++k) want.insert(want.end(), frame.begin(), frame.end());
  EXPECT_EQ(seen, want);
  ASSERT_EQ(run.phases.size(), 4u);
  EXPECT_EQ(run.phases[3].error, "Parameters not initialized.");
  EXPECT_EQ(run.phases[3].error_fn, "getParticlesTime");
  nQuickBalls = balls;
  settings.Restore();
}

}  // namespace
}  // namespace physics_test
