// The petals built-ins called directly: bank switching, creation over a slot
// that holds a system, the capacity bound, the refusals of slots, banks,
// particle indices and shaders, the getters; and the family's petals script in
// the three executors with its worker-thread steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/runtime.h"
#include "scriptapi/world/emitters.h"
#include "scriptapi/world/particles.h"
#include "scriptapi/world/petals.h"
#include "particles_fixture.h"

namespace {

using world::Args;

using PetalsTest = world::ParticlesTest;

TEST_F(PetalsTest, SwitchBaseChangesTheSystemsLaterCallsAddress) {
  EXPECT_EQ(script_init(Args().I(4).I(10)), 4);
  EXPECT_EQ(script_switch_particles_bank(Args().I(3)), 0);
  EXPECT_EQ(script_get_particles_bank(Args()), 3);
  EXPECT_EQ(script_petals_nbparts(Args().I(4)), -1);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  EXPECT_EQ(ErrorFn(), "petalsGetNbParticles");
  Clear();
  EXPECT_EQ(script_switch_particles_bank(Args().I(0)), 0);
  EXPECT_EQ(script_add_fire(Args().I(4).F(0).F(0).F(0).F(1).F(1).F(1).I(0)), 0);
  EXPECT_EQ(script_petals_nbparts(Args().I(4)), 1);
  EXPECT_EQ(Error(), "");
}

// Slots, banks and particle indices outside their tables are refused with
// Overbounds and the error result; nothing changes.
TEST_F(PetalsTest, OutOfRangeRefusals) {
  script_init(Args().I(0).I(4));
  script_add_fire(Args().I(0).F(0).F(0).F(0).F(1).F(1).F(1).I(0));
  struct Call {
    const char* name;
    float (*call)();
    const char* error;
  };
  const Call calls[] = {
      {"bank", [] { return (float)script_switch_particles_bank(Args().I(16)); },
       "Overbounds (petalsSwitchBase in ) 16 of [0..15]"},
      {"slot", [] { return (float)script_init(Args().I(128).I(4)); }, "Overbounds (petalsInit in ) 128 of [0..127]"},
      {"capacity", [] { return (float)script_init(Args().I(1).I(1048577)); },
       "Overbounds (petalsInit in ) 1048577 of [0..1048576]"},
      {"toggle", [] { return (float)script_toggle_particles(Args().I(-1).I(0)); },
       "Overbounds (petalsToggleDraw in ) -1 of [0..127]"},
      {"index", [] { return script_petals_rpart(Args().I(0).I(1)); },
       "Overbounds (petalsGetRadiusParticle in ) 1 of [0..0]"},
      {"position", [] { return (float)script_petals_xyzpart(Args().I(0).I(3).Out(3)); },
       "Overbounds (petalsGetXYZParticle in ) 3 of [0..0]"},
  };
  for (const Call& k : calls) {
    SCOPED_TRACE(k.name);
    Clear();
    EXPECT_EQ(k.call(), -1.0f);
    EXPECT_EQ(Error(), k.error);
  }
  Clear();
  EXPECT_EQ(particles_bank, 0);
  EXPECT_EQ(pParticules[1], nullptr);
  EXPECT_EQ(script_petals_nbparts(Args().I(0)), 1);
}

// petalsInit over a slot that holds a system releases it (the leak checker
// reports one kept).
TEST_F(PetalsTest, InitOverAFullSlotReleasesTheSystem) {
  script_init(Args().I(2).I(3));
  script_add_fire(Args().I(2).F(0).F(0).F(0).F(1).F(1).F(1).I(0));
  EXPECT_EQ(script_init(Args().I(2).I(5)), 2);
  EXPECT_EQ(script_petals_nbparts(Args().I(2)), 0);
  EXPECT_EQ(pParticules[2]->capacity, 5);
  EXPECT_EQ(pParticules[2]->renderer, &Render);
  EXPECT_EQ(script_kill(Args().I(2)), 0);
  EXPECT_EQ(pParticules[2], nullptr);
  EXPECT_EQ(script_kill(Args().I(2)), -1);
  EXPECT_EQ(ErrorFn(), "petalsKill");
}

TEST_F(PetalsTest, ShaderSlots) {
  script_init(Args().I(0).I(4));
  pParticules[0]->quadeffect = reinterpret_cast<CVertexBuffer*>(&Render);
  EXPECT_EQ(script_petals_by_shader(Args().I(0).I(-1)), 0);
  EXPECT_EQ(pParticules[0]->quadeffect, nullptr);
  EXPECT_EQ(script_petals_by_shader(Args().I(0).I(3)), -1);
  EXPECT_EQ(Error(), "Error shader not loaded.");
  EXPECT_EQ(ErrorFn(), "petalsShader");
  // A pending error is kept: the first wins.
  EXPECT_EQ(script_petals_nbparts(Args().I(7)), -1);
  EXPECT_EQ(Error(), "Error shader not loaded.");
  Clear();
  EXPECT_EQ(script_petals_by_shader(Args().I(0).I(64)), -1);
  EXPECT_EQ(Error(), "Error not a shader.");
  EXPECT_EQ(ErrorFn(), "petalsShader");
}

TEST_F(PetalsTest, ParametersAndGetters) {
  script_init(Args().I(1).I(8));
  particules* s = pParticules[1];
  EXPECT_EQ(script_petals_activity(Args().I(1).I(2)), 0);
  EXPECT_EQ(s->active, 0);
  script_petals_activity(Args().I(1).I(1));
  EXPECT_EQ(s->active, 1);
  script_set_radius(Args().I(1).F(5));
  script_set_start(Args().I(1).F(1).F(2).F(3));
  script_set_force(Args().I(1).F(0).F(-1).F(0));
  script_coo_particule(Args().I(1).F(7).F(8).F(9));
  script_rot_particule(Args().I(1).F(0).F(90).F(0));
  script_uplimit(Args().I(1).F(-5));
  script_downlimit(Args().I(1).F(50));
  script_petals_alpha(Args().I(1).F(0.5f));
  script_petals_alpha_particles(Args().I(1).F(0.8f).F(-0.01f));
  EXPECT_EQ(s->R, 5.0f);
  EXPECT_EQ(s->local.z, 3.0f);
  EXPECT_EQ(s->force.y, -1.0f);
  EXPECT_EQ(s->translation.x, 7.0f);
  EXPECT_EQ(s->rotation.y, 90.0f);
  EXPECT_EQ(s->ymin, -5.0f);
  EXPECT_EQ(s->ymax, 50.0f);
  EXPECT_EQ(s->alpha, 0.5f);
  script_add_fire3(Args().I(1).F(1).F(2).F(3).F(1).F(1).F(1).F(1).I(44));
  EXPECT_EQ(script_petals_ntpart(Args().I(1).I(0)), 44);
  EXPECT_FLOAT_EQ(script_petals_rpart(Args().I(1).I(0)), 2.0f);
  EXPECT_EQ(s->particles[0].alpha, 0.8f);
  Args pos;
  pos.I(1).I(0).Out(3);
  EXPECT_EQ(script_petals_xyzpart(pos), 0);
  EXPECT_EQ(pos.Vec(2).y, 2.0f);
  script_reset(Args().I(1));
  EXPECT_EQ(s->count, 0);
  EXPECT_EQ(s->R, 4.0f);
  EXPECT_EQ(s->ymin, -100.0f);
  EXPECT_EQ(s->ymax, 50.0f);  // kept
  EXPECT_EQ(s->local.z, 0.0f);
  script_petals_scale(Args().F(2));
  EXPECT_EQ(VALUE_PARTICULES_SCALE, 2.0f);
  VALUE_PARTICULES_SCALE = 1;
  EXPECT_EQ(Error(), "");
}

TEST_F(PetalsTest, DelAlphaZero) {
  script_init(Args().I(0).I(8));
  script_petals_alpha_particles(Args().I(0).F(0).F(0));
  for (int k = 0; k < 5; ++k) script_add_fire(Args().I(0).F(0).F(0).F(0).F(1).F(1).F(1).I(0));
  pParticules[0]->particles[2].alpha = 0.5f;
  EXPECT_EQ(script_petals_delalphazero(Args().I(0)), 0);
  EXPECT_EQ(script_petals_nbparts(Args().I(0)), 1);
  pParticules[0]->particles[0].alpha = 0;
  script_petals_delalphazero(Args().I(0));
  EXPECT_EQ(script_petals_nbparts(Args().I(0)), 0);
}

// The grid and the static buffer through their built-ins; a second static
// build releases the first buffer.
TEST_F(PetalsTest, OrthoAndStatic) {
  script_init(Args().I(0).I(4));
  script_add_fixed(Args().I(0).F(0).F(0).F(0).F(1).F(1).F(1).F(2).I(1));
  script_add_fixed(Args().I(0).F(10).F(0).F(10).F(1).F(1).F(1).F(2).I(1));
  EXPECT_EQ(script_ortho(Args().I(0).I(1)), 0);
  EXPECT_EQ(pParticules[0]->ortho, 1);
  EXPECT_EQ(pParticules[0]->grid[159 * PARTICLE_GRID + 159].Length, 1);
  script_ortho(Args().I(0).I(0));
  EXPECT_EQ(pParticules[0]->ortho, 0);
  EXPECT_EQ(script_set_static(Args().I(0)), 0);
  EXPECT_NE(pParticules[0]->vb, nullptr);
  EXPECT_EQ(script_set_static(Args().I(0)), 0);
  EXPECT_EQ(script_unset_static(Args().I(0)), 0);
  EXPECT_EQ(pParticules[0]->vb, nullptr);
  EXPECT_EQ(script_unset_static(Args().I(0)), 0);
}

// petalsCalculate steps the system on a worker thread with the camera copy and
// the culling distance; a later call waits for it.
TEST_F(PetalsTest, ScriptParticlesThreadsCalculate) {
  script_init(Args().I(0).I(3000));
  for (int k = 0; k < 3000; ++k)
    script_add_particule(Args().I(0).F((float)k).F(0).F(0).F(0).F(0).F(0).F(1).F(1).F(1).F(1).I(0));
  TMP_Camera = CVector{0, 0, 0};
  ZFARPARTICLECALC = 100.5f;
  EXPECT_EQ(script_calulate(Args().I(0).F(1)), 0);
  EXPECT_EQ(script_calulate(Args().I(0).F(1)), 0);
  pParticules[0]->waitCalculation();
  EXPECT_EQ(pParticules[0]->particles[100].life, 198.0f);
  EXPECT_EQ(pParticules[0]->particles[101].life, 200.0f);  // beyond the distance
  ZFARPARTICLECALC = -1;
}

// The particle scale of petalsScale is kept with each scene tab; a fresh tab
// starts from 1.
TEST_F(PetalsTest, EachTabKeepsItsParticleScale) {
  std::vector<char> block((size_t)WorldTabBytes());
  script_petals_scale(Args().F(3));
  SaveWorldTab(block.data());
  LoadWorldTab(nullptr, 0);
  EXPECT_EQ(VALUE_PARTICULES_SCALE, 1.0f);
  LoadWorldTab(block.data(), 1);
  EXPECT_EQ(VALUE_PARTICULES_SCALE, 3.0f);
  LoadWorldTab(nullptr, 0);
}

void PetalsScene() {
  world::EmptyParticleBanks();
  Scene.Renderer = &Render;
  ActualScene = &Scene;
  TMP_Camera = CVector{0, 0, 0};
  ZFARPARTICLECALC = -1;
  VALUE_PARTICULES_SCALE = 1;
}

// The petals script: systems made, set, stepped on worker threads in LOOP and
// read back; the white fire's known answers after one and two steps.
TEST(ScriptParticlePlay, ThePetalsScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(world::ParticlesScript("petals.qes"), PetalsScene, 2, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  std::vector<std::string> texts;
  for (const play::Emitted& e : run.All()) texts.push_back(play::Text(e));
  world::ExpectTexts(texts,
                     std::vector<std::string>{"3", "0", "2", "0", "1", "3", "~1.6", "1023", "~0", "~0,~0,~0",
                                              "~1.6", "0", "0", "~0", "~3,~2,~3",
                                              // LOOP 1: one step
                                              "~1", "~0,~-0.0001225,~0", "~0,~0,~0", "~0,~0,~0",
                                              // LOOP 2: two steps
                                              "~0.995", "~0,~-0.0003675,~0", "~0,~-0.0001225,~0", "~0,~0,~0",
                                              "0"},
                     1e-6f);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases.back().error, "Overbounds (petalsGetTextureParticle in CLOSE) 5 of [0..0]");
  world::EmptyParticleBanks();
  VALUE_PARTICULES_SCALE = 1;
}

}  // namespace
