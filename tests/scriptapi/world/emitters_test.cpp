// The particle emitters: the records a full system recycles per kind, the
// groove kinds' random lives from the system's generator, texture fields and
// their bound, the refusals of the built-ins; the family's emitter script in
// the three executors.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/random.h"  // Required for: pos_RAND
#include "render/textureslot.h"
#include "scriptapi/world/emitters.h"
#include "scriptapi/world/particles.h"
#include "particles_fixture.h"

namespace {

// The lives of a full system's records after an emitter call.
std::vector<float> LivesOf(const particules& s) {
  std::vector<float> lives;
  for (int i = 0; i < s.count; ++i) lives.push_back(s.particles[i].life);
  return lives;
}

TEST(ScriptParticleEmitters, FireFields) {
  particules s(4);
  s.newalpha = 0.7f;
  s.newdalpha = -0.01f;
  addfire(&s, 1, 2, 3, 1, 0.5f, 0.2f, 1023);
  ASSERT_EQ(s.count, 1);
  const particule& p = s.particles[0];
  EXPECT_EQ(p.kind, 1);
  EXPECT_EQ(p.life, 200.0f);
  EXPECT_EQ(p.R, 4.0f);
  EXPECT_EQ(p.radius, 1.6f);
  EXPECT_EQ(p.alpha, 0.7f);
  EXPECT_EQ(p.dalpha, -0.01f);
  EXPECT_EQ(p.prev2.z, 3.0f);
  EXPECT_EQ(p.mirroru, 1);
  EXPECT_EQ(p.nt, 1023);
  EXPECT_FLOAT_EQ(p.r2, 0.4f);
  EXPECT_FLOAT_EQ(p.g2, 0.05f);
  EXPECT_FLOAT_EQ(p.b2, 0.01f);
}

// The (capacity + 1)-th fire particle takes the record of least life, not the
// oldest; a second add at once the next least; records of life 10000 or more
// are never taken.
TEST(ScriptParticleEmitters, FullFireSystemRecyclesTheLeastLife) {
  particules s(4);
  for (int i = 0; i < 4; ++i) addfire(&s, (float)i, 0, 0, 1, 1, 1, 0);
  const float lives[4] = {50, 10, 30, 20000};
  for (int i = 0; i < 4; ++i) s.particles[i].life = lives[i];
  addfire(&s, 9, 0, 0, 1, 1, 1, 0);
  EXPECT_EQ(LivesOf(s), (std::vector<float>{50, 200, 30, 20000}));
  EXPECT_EQ(s.particles[1].pos.x, 9.0f);
  addfire(&s, 8, 0, 0, 1, 1, 1, 0);
  EXPECT_EQ(LivesOf(s), (std::vector<float>{50, 200, 200, 20000}));
  EXPECT_EQ(s.count, 4);
  particules none(0);
  addfire(&none, 0, 0, 0, 1, 1, 1, 0);
  EXPECT_EQ(none.count, 0);
}

// A lapse emitter recycles only records whose lapse is within 0.1 of its own.
TEST(ScriptParticleEmitters, LapseEmittersRecycleTheirOwnLapse) {
  particules s(3);
  for (int i = 0; i < 3; ++i) addfiredt(&s, 0, 0, 0, 1, 1, 1, 1, 0);
  EXPECT_EQ(LivesOf(s), (std::vector<float>{200, 200, 200}));
  addfiredt2(&s, 5, 0, 0, 1, 1, 1, 2, 0);  // dt 2: no record qualifies
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.particles[i].kind, 6);
  s.particles[2].life = 7;
  s.local = CVector{1, 2, 3};
  addfiredtblend(&s, 5, 0, 0, 1, 1, 1, 1.05f, 0);
  EXPECT_EQ(s.particles[2].kind, 8);
  EXPECT_FLOAT_EQ(s.particles[2].life, 210.0f);
  EXPECT_EQ(s.particles[2].origin.y, 2.0f);
  EXPECT_FLOAT_EQ(s.particles[2].radius, 1.6f);  // 0.4 x the system's radius
}

// Groove kinds: a fresh system's first random lives are 41 and 67; a full
// system replaces the record rand() % count picks and keeps its count; the
// gravity kind's recycled record gets its new start velocity's length.
TEST(ScriptParticleEmitters, GrooveKindsDrawFromTheSystemsGenerator) {
  particules s(2);
  addgroovy2(&s, 0, 0, 0, 1, 1, 1, 2, 0);
  addgroovy2(&s, 0, 0, 0, 1, 1, 1, 2, 0);
  EXPECT_EQ(LivesOf(s), (std::vector<float>{41, 67}));
  particules full(2);
  addgroovy(&full, 1, 0, 0, 1, 1, 1, 2, 0);
  addgroovy(&full, 2, 0, 0, 1, 1, 1, 2, 0);
  addgroovylapse(&full, 3, 0, 0, 1, 1, 1, 2, 0);  // 41 % 2 picks record 1
  EXPECT_EQ(full.count, 2);
  EXPECT_EQ(full.particles[0].pos.x, 1.0f);
  EXPECT_EQ(full.particles[1].pos.x, 3.0f);
  EXPECT_EQ(full.particles[1].kind, 15);
  particules g(1);
  addgroovyG(&g, 0, 0, 0, 3, 4, 0, 1, 1, 1, 2, 0, 0);
  EXPECT_EQ(g.particles[0].speed, 5.0f);
  addgroovyG(&g, 0, 0, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1);
  EXPECT_EQ(g.count, 1);
  EXPECT_EQ(g.particles[0].speed, 2.0f);
  EXPECT_EQ(g.particles[0].v0.z, 2.0f);
  EXPECT_EQ(g.particles[0].gravityscale, 1);
}

// Per emitter: kind, base radius and radius (system radius 5), velocity x.
TEST(ScriptParticleEmitters, KindsAndSizesTable) {
  struct Case {
    const char* name;
    void (*emit)(particules*);
    int kind;
    float R, radius, vx;
    int mirror;
  };
  const Case cases[] = {
      {"fixed", [](particules* s) { addfixed(s, 0, 0, 0, 1, 1, 1, 3, 0); }, 3, 3, 1.2f, 0, 1},
      {"fixed2", [](particules* s) { addfixed2(s, 0, 0, 0, 1, 1, 1, 3, 0); }, 12, 3, 1.2f, 0, 1},
      {"groovy", [](particules* s) { addgroovy(s, 0, 0, 0, 1, 1, 1, 3, 0); }, 10, 3, 1.2f, 0, 1},
      {"part", [](particules* s) { addpart(s, 0, 0, 0, 1, 1, 1, 7, 0, 0, 99, 0); }, 0, 5, 2, 7, 1},
      {"part2", [](particules* s) { addpart2(s, 0, 0, 0, 1, 1, 1, 7, 0, 0, 99, 0); }, 9, 5, 2, 7, 1},
      {"partrand", [](particules* s) { addpartrand(s, 0, 0, 0, 1, 1, 1, 7, 0, 0, 0.5f, 99, 0); }, 11, 5, 2, 7, 1},
      {"fire chaos", [](particules* s) { addfiredt2(s, 0, 0, 0, 1, 1, 1, 1, 0); }, 7, 5, 2, 0, 1},
      {"clouds", [](particules* s) { addClouds(s, 0, 0, 0, 0.5f, 0.5f, 0.5f, 35, 9); }, 5, 35, 14, 0, 0},
      {"grass", [](particules* s) { addGrass(s, 0, 0, 0, 1, 1, 1, 9); }, 4, 1.7f, 0.68f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    particules s(1);
    s.R = 5;
    c.emit(&s);
    ASSERT_EQ(s.count, 1);
    const particule& p = s.particles[0];
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_FLOAT_EQ(p.R, c.R);
    EXPECT_FLOAT_EQ(p.radius, c.radius);
    EXPECT_EQ(p.v.x, c.vx);
    EXPECT_EQ(p.mirroru, c.mirror);
  }
}

// Clouds take their texture from nt (RR is only their size); a full system of
// clouds or grass adds nothing.
TEST(ScriptParticleEmitters, CloudsAndGrassNeverRecycle) {
  particules s(1);
  addClouds(&s, 0, 0, 0, 0.5f, 0.5f, 0.5f, 35, 9);
  EXPECT_EQ(s.particles[0].nt, 9);
  EXPECT_EQ(s.particles[0].r, 0.5f);
  EXPECT_EQ(s.particles[0].r1, 1.0f);
  addClouds(&s, 5, 0, 0, 1, 1, 1, 35, 4);
  addGrass(&s, 5, 0, 0, 1, 1, 1, 4);
  EXPECT_EQ(s.particles[0].pos.x, 0.0f);
  EXPECT_EQ(s.count, 1);
}

// A w x h texture of one alpha, its pixels owned by the slot.
struct FieldTexture {
  TextureSlot slot{};
  FieldTexture(int w, int h, unsigned char alpha) {
    slot.Width = w;
    slot.Height = h;
    slot.Pixels = static_cast<unsigned char*>(malloc(size_t(w) * h * 4));
    for (int k = 0; k < w * h; ++k) {
      slot.Pixels[4 * k] = 255;
      slot.Pixels[4 * k + 1] = 128;
      slot.Pixels[4 * k + 2] = 0;
      slot.Pixels[4 * k + 3] = alpha;
    }
  }
  ~FieldTexture() { free(slot.Pixels); }
};

TEST(ScriptParticleEmitters, TextureFields) {
  const FieldTexture t(4, 4, 255);
  struct Case {
    float density;
    int count;
  };
  for (const Case c : {Case{1 / 255.0f, 16}, Case{0.5f / 255.0f, 8}, Case{0, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.density);
    particules s(64);
    pos_RAND = 0;
    ASSERT_TRUE(AddParticlesFromTexture(&s, t.slot, 1, 1, c.density, 1, 7, false));
    EXPECT_EQ(s.count, c.count);
    EXPECT_EQ(pos_RAND, 3 * c.count);
  }
  particules s(64);
  pos_RAND = 0;
  ASSERT_TRUE(AddParticlesFromTexture(&s, t.slot, 1, 1, 1 / 255.0f, 1, 7, false));
  const particule& p = s.particles[0];
  EXPECT_FLOAT_EQ(p.pos.x, -2.9974976f);
  EXPECT_FLOAT_EQ(p.pos.y, 0.12713623f);
  EXPECT_FLOAT_EQ(p.pos.z, -2.6134033f);
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(p.nt, 7);
  EXPECT_EQ(p.r, 1.0f);
  EXPECT_FLOAT_EQ(p.g, 128 * 0.003921569f);
  particules groove(64);
  ASSERT_TRUE(AddParticlesFromTexture(&groove, t.slot, 1, 1, 1 / 255.0f, 1, 7, true));
  EXPECT_EQ(groove.particles[0].kind, 10);
}

// A field that would add more than 2^24 particles, or whose density is not a
// number, adds nothing.
TEST(ScriptParticleEmitters, TextureFieldsAreBounded) {
  const FieldTexture t(4, 4, 255);
  for (float density : {5000.0f, __builtin_nanf(""), __builtin_inff()}) {
    SCOPED_TRACE(density);
    particules s(8);
    pos_RAND = 0;
    EXPECT_FALSE(AddParticlesFromTexture(&s, t.slot, 1, 1, density, 1, 7, false));
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(pos_RAND, 0);
  }
  const TextureSlot empty{};
  particules s(8);
  EXPECT_TRUE(AddParticlesFromTexture(&s, empty, 1, 1, 1, 1, 7, false));
  EXPECT_EQ(s.count, 0);
}

using EmitterCallsTest = world::ParticlesTest;

// Slots outside the bank are refused as overbounds, an empty one as not
// initialized under the refusal name (Groovy where the signature says Groove);
// nothing changes.
TEST_F(EmitterCallsTest, Refusals) {
  using world::Args;
  struct Case {
    int slot;
    const char* error;
    const char* fn;
  };
  const Case cases[] = {
      {128, "Overbounds (petalsAddGroovy in ) 128 of [0..127]", "petalsAddGroovy"},
      {-1, "Overbounds (petalsAddGroovy in ) -1 of [0..127]", "petalsAddGroovy"},
      {3, "Parameters not initialized.", "petalsAddGroovy"},
  };
  pParticules[0] = new particules(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Clear();
    EXPECT_EQ(script_add_groovy(Args().I(c.slot).F(0).F(0).F(0).F(1).F(1).F(1).F(1).I(0)), -1);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(ErrorFn(), c.fn);
    EXPECT_EQ(pParticules[0]->count, 0);
  }
  Clear();
  EXPECT_EQ(script_add_groovy(Args().I(0).F(0).F(0).F(0).F(1).F(1).F(1).F(1).I(0)), 0);
  EXPECT_EQ(pParticules[0]->count, 1);
  EXPECT_EQ(Error(), "");
}

TEST_F(EmitterCallsTest, TextureFieldRefusals) {
  using world::Args;
  pParticules[0] = new particules(8);
  Scene.Textures[5].Width = Scene.Textures[5].Height = 4;
  Scene.Textures[5].Pixels = static_cast<unsigned char*>(calloc(64, 1));
  EXPECT_EQ(script_add_particule_from_texture(Args().I(0).I(SCENE_SLOTS).F(1).F(1).F(1).F(1).I(0)), -1);
  EXPECT_EQ(Error(), "Overbounds (petalsAddParticulesFromTexture in ) 448 of [0..447]");
  Clear();
  EXPECT_EQ(script_add_particule_from_texture_groove(Args().I(0).I(5).F(1).F(1).F(5000).F(1).I(0)), -1);
  EXPECT_EQ(Error(), "Overbounds (petalsAddParticulesGrooveFromTexture in ) 20400000 of [0..16777216]");
  Clear();
  EXPECT_EQ(script_add_particule_from_texture(Args().I(0).I(5).F(1).F(1).F(1).F(1).I(0)), 0);  // alpha 0
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(pParticules[0]->count, 0);
  free(Scene.Textures[5].Pixels);
  Scene.Textures[5].Pixels = nullptr;
}

// A step still running on a worker thread ends before an emitter touches the
// system.
TEST_F(EmitterCallsTest, ScriptParticlesThreadsEmittersWaitForTheStep) {
  using world::Args;
  particules* s = new particules(20001);
  for (int i = 0; i < 20000; ++i) addpart(s, (float)i, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0);
  pParticules[0] = s;
  StartParticulesCalculation(s, 1, CVector{0, 0, 0}, -1);
  EXPECT_EQ(script_add_fire(Args().I(0).F(-1).F(0).F(0).F(1).F(1).F(1).I(0)), 0);
  EXPECT_EQ(s->calculating.load(), 0);
  EXPECT_EQ(s->count, 20001);
  EXPECT_EQ(s->particles[20000].pos.x, -1.0f);
  EXPECT_EQ(s->particles[0].life, 199.0f);
}

// A system of 64 in slot 0, a 2 x 2 texture in slot 5 whose alpha is 255.
void EmitterScene() {
  world::EmptyParticleBanks();
  pParticules[0] = new particules(64);
  pParticules[0]->R = 5;
  pParticules[0]->local = CVector{1, 2, 3};
  TextureSlot& t = Scene.Textures[5];
  t.Width = t.Height = 2;
  static unsigned char pixels[16];
  memset(pixels, 255, sizeof pixels);
  t.Pixels = pixels;  // the emptied scene leaves the slot's pixels alone
  Scene.Renderer = &Render;
  ActualScene = &Scene;
  pos_RAND = 0;
}

// The emitter script adds one particle of each emitter and two texture fields
// of four; what it left is read in the frame after LOOP, the same in each
// executor.
TEST(ScriptParticlePlay, TheEmittersScript) {
  std::vector<std::string> seen;
  const play::FrameStep frame = [&seen](Program*) {
    const particules* s = pParticules[0];
    ASSERT_NE(s, nullptr);
    std::string kinds;
    for (int i = 0; i < s->count; ++i) kinds += std::to_string(s->particles[i].kind) + " ";
    seen.push_back(kinds);
    EXPECT_EQ(s->particles[2].origin.z, 3.0f);    // the chaos fire
    EXPECT_EQ(s->particles[9].v0.x, 1.0f);        // the gravity groove
    EXPECT_EQ(s->particles[12].jitter, 0.25f);    // the random particle
    EXPECT_FLOAT_EQ(s->particles[12].radius, 2);  // 0.4 x the system's radius
    EXPECT_EQ(s->particles[14].R, 35.0f);         // the clouds
  };
  std::string differences;
  const play::Run run = play::RunAllModes(world::ParticlesScript("emitters.qes"), EmitterScene, 1, &differences, frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 4u);
  std::vector<std::string> texts;
  for (const play::Emitted& e : run.All()) texts.push_back(play::Text(e));
  EXPECT_EQ(texts, std::vector<std::string>(18, "0"));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[3].error, "Parameters not initialized.");
  EXPECT_EQ(run.phases[3].error_fn, "petalsAddGroovyGravityScale");
  const std::string want = "1 6 7 8 3 12 10 15 13 14 14 0 11 9 5 4 3 3 3 3 10 10 10 10 ";
  ASSERT_EQ(seen.size(), 3u);
  for (const std::string& k : seen) EXPECT_EQ(k, want);
  world::EmptyParticleBanks();
  Scene.Textures[5].Pixels = nullptr;
}

}  // namespace
