// The particle step: fire fading and shrinking, the kinds that only keep their
// history, the culling distance, removal into the last record's slot; the
// chaos direction; the x-z grid and its degenerate boxes; the anim function of
// a played script; steps on worker threads against each other and against the
// bank free.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/globals.h"
#include "play_harness.h"
#include "script/program.h"
#include "scriptapi/world/particles.h"
#include "world_fixture.h"

namespace {

// A white fire particle as the fire emitter leaves it, base radius 4.
particule WhiteFire(float x, float y, float z) {
  particule p;
  p.pos = CVector{x, y, z};
  p.prev = p.prev2 = p.pos;
  p.r = p.g = p.b = 1;
  p.r1 = p.g1 = p.b1 = 1;
  p.r2 = 0.4f, p.g2 = 0.1f, p.b2 = 0.05f;
  p.R = 4;
  p.radius = 1.6f;
  p.life = 200;
  p.kind = 1;
  p.alpha = 0.3f;
  return p;
}

particules* StepSystem(const std::vector<particule>& records, int capacity = 16) {
  particules* s = new particules(capacity);
  for (const particule& p : records) s->particles[s->count++] = p;
  return s;
}

const CVector kOrigin{0, 0, 0};

TEST(ScriptParticleStep, WhiteFireFadesAndShrinks) {
  particules* s = StepSystem({WhiteFire(0, 0, 0)});
  const particule& p = s->particles[0];
  anim(s, 1, kOrigin, -1);
  EXPECT_FLOAT_EQ(p.pos.y, -0.0001225f);
  EXPECT_FLOAT_EQ(p.radius, 1.0f);
  EXPECT_FLOAT_EQ(p.r, 1.0f);
  EXPECT_FLOAT_EQ(p.g, 1.0f);
  EXPECT_FLOAT_EQ(p.b, 1.0f);
  EXPECT_FLOAT_EQ(p.life, 199.0f);
  EXPECT_FLOAT_EQ(p.phase, 0.0f);
  anim(s, 1, kOrigin, -1);
  EXPECT_FLOAT_EQ(p.pos.y, -0.0003675f);
  EXPECT_FLOAT_EQ(p.radius, 0.995f);
  EXPECT_FLOAT_EQ(p.r, 0.997f);
  EXPECT_FLOAT_EQ(p.g, 0.9955f);
  EXPECT_FLOAT_EQ(p.b, 0.99525f);
  EXPECT_FLOAT_EQ(p.life, 198.0f);
  EXPECT_FLOAT_EQ(p.prev.y, -0.0001225f);
  EXPECT_FLOAT_EQ(p.prev2.y, 0.0f);
  for (int k = 0; k < 197; ++k) anim(s, 1, kOrigin, -1);
  ASSERT_EQ(s->count, 1);
  EXPECT_NEAR(p.r, 0.4f, 0.01f);
  EXPECT_NEAR(p.g, 0.1f, 0.01f);
  EXPECT_NEAR(p.b, 0.05f, 0.01f);
  EXPECT_NEAR(p.radius, 0.0f, 0.03f);
  anim(s, 1, kOrigin, -1);  // life 1 runs out
  EXPECT_EQ(s->count, 0);
  delete s;
}

// Per kind after one step of dt 1 from rest at the origin with life 50: the
// life left, the vertical speed and whether the position moved.
TEST(ScriptParticleStep, KindsTable) {
  struct Case {
    int kind;
    float life, vy;
    bool moved;
  };
  const Case cases[] = {
      {0, 49, 0.34335f, true}, {9, 49, 0.34335f, true}, {1, 49, -0.0035f, true},
      {3, 50, 0, false},       {12, 50, 0, false},      {4, 50, 0, false},
      {5, 50, 0, false},       {10, 50, 0, false},      {15, 50, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    particule p = WhiteFire(0, 0, 0);
    p.kind = c.kind;
    p.life = 50;
    particules* s = StepSystem({p});
    anim(s, 1, kOrigin, -1);
    const particule& q = s->particles[0];
    ASSERT_EQ(s->count, 1);
    EXPECT_FLOAT_EQ(q.life, c.life);
    EXPECT_FLOAT_EQ(q.v.y, c.vy);
    EXPECT_EQ(q.pos.y != 0, c.moved);
    if (!c.moved && c.kind != 10 && c.kind != 15) {
      EXPECT_EQ(q.r, 1.0f);  // colour kept
      EXPECT_EQ(q.radius, 1.6f);
    }
    delete s;
  }
}

// Kinds 3 and 12 and the pulsing kinds outlive any number of steps; their
// history still moves.
TEST(ScriptParticleStep, FixedAndGrooveKindsNeverDie) {
  for (int kind : {3, 12, 10, 13, 14, 15}) {
    SCOPED_TRACE(kind);
    particule p = WhiteFire(1, 2, 3);
    p.kind = kind;
    p.life = 1;
    particules* s = StepSystem({p});
    for (int k = 0; k < 500; ++k) anim(s, 1, kOrigin, -1);
    EXPECT_EQ(s->count, 1);
    delete s;
  }
  particule p = WhiteFire(1, 2, 3);
  p.kind = 3;
  p.prev = CVector{9, 9, 9};
  particules* s = StepSystem({p});
  anim(s, 1, kOrigin, -1);
  EXPECT_EQ(s->particles[0].prev2.x, 9.0f);
  EXPECT_EQ(s->particles[0].prev.x, 1.0f);
  EXPECT_EQ(s->particles[0].pos.x, 1.0f);
  delete s;
}

// zfar <= 0 moves every particle; above 0 a particle beyond it in x or z keeps
// its position, life and history.
TEST(ScriptParticleStep, CullingDistance) {
  const CVector camera{100, 0, 100};
  particules* s = StepSystem({WhiteFire(100, 0, 100), WhiteFire(111, 0, 100), WhiteFire(100, 0, 89)});
  anim(s, 1, camera, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->particles[i].life, 199.0f) << i;
  anim(s, 1, camera, 10);
  EXPECT_EQ(s->particles[0].life, 198.0f);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(s->particles[i].life, 199.0f) << i;
    EXPECT_FLOAT_EQ(s->particles[i].pos.y, -0.0001225f) << i;
    EXPECT_FLOAT_EQ(s->particles[i].prev.y, 0.0f) << i;
  }
  delete s;
}

// A removed particle's slot takes the last record, stepped in the same pass.
TEST(ScriptParticleStep, RemovalMovesTheLastRecordInAndStepsIt) {
  particule dying = WhiteFire(0, 0, 0);
  dying.life = 1;
  particule low = WhiteFire(0, -200, 0);  // below the least y
  particule last = WhiteFire(7, 0, 0);
  particules* s = StepSystem({dying, WhiteFire(5, 0, 0), low, last});
  anim(s, 1, kOrigin, -1);
  ASSERT_EQ(s->count, 2);
  EXPECT_EQ(s->particles[0].pos.x, 7.0f);
  EXPECT_EQ(s->particles[0].life, 199.0f);  // stepped once
  EXPECT_EQ(s->particles[1].pos.x, 5.0f);
  EXPECT_EQ(s->particles[1].life, 199.0f);
  delete s;
}

// The system's force is added to the velocity, scaled by 0.035 dt.
TEST(ScriptParticleStep, ForceAndAlphaIncrement) {
  particule p = WhiteFire(0, 0, 0);
  p.kind = 0;
  p.dalpha = 0.5f;
  particules* s = StepSystem({p});
  s->force = CVector{10, 0, 0};
  anim(s, 2, kOrigin, -1);
  EXPECT_FLOAT_EQ(s->particles[0].v.x, 0.7f);
  EXPECT_FLOAT_EQ(s->particles[0].v.y, 0.6867f);
  EXPECT_FLOAT_EQ(s->particles[0].alpha, 0.8f);
  anim(s, 2, kOrigin, -1);
  EXPECT_EQ(s->particles[0].alpha, 1.0f);  // clamped
  delete s;
}

// The system's generator is the classic one seeded with 1.
TEST(ScriptParticleStep, OwnGeneratorStartsAsTheClassicTable) {
  particules s(0);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724};
  for (int v : expected) EXPECT_EQ(s.rand(), v);
}

// The chaos velocity has length 0.15 and is -0.15 times one of the twelve
// directions around the first angle, 41 x 0.012271847 on a fresh system.
TEST(ScriptParticleStep, ChaosDirection) {
  const float points[][3] = {{0, 0, 0}, {1, 2, 3}, {-5, 0.5f, 7}, {100, -3, 2}};
  for (const auto& pt : points) {
    particules s(0);
    float vx = 0, vy = 0, vz = 0;
    derivate(&s, 0, pt[0], pt[1], pt[2], &vx, &vy, &vz);
    EXPECT_NEAR(sqrtf(vx * vx + vy * vy + vz * vz), 0.15f, 1e-6f);
    const float a = 41 * 0.012271847f;
    bool found = false;
    for (float phi : {-1.5707964f, 0.0f, 1.5707964f})
      for (int k = 0; k < 4; ++k) {
        const float az = a + k * 1.5707964f;
        const float d[3] = {cosf(phi) * cosf(az), cosf(phi) * sinf(az), sinf(phi)};
        if (fabsf(vx + 0.15f * d[0]) < 1e-6f && fabsf(vy + 0.15f * d[1]) < 1e-6f && fabsf(vz + 0.15f * d[2]) < 1e-6f)
          found = true;
      }
    EXPECT_TRUE(found);
  }
}

// A chaos particle is pulled away from its origin and moves by half its
// velocity a time unit.
TEST(ScriptParticleStep, ChaosParticleMoves) {
  particule p = WhiteFire(1, 0, 0);
  p.kind = 7;
  p.lapse = 1;
  particules* s = StepSystem({p});
  anim(s, 1, kOrigin, -1);
  const particule& q = s->particles[0];
  EXPECT_EQ(q.life, 199.0f);
  EXPECT_NEAR(q.pos.x - 1.0f, q.v.x * 0.5f, 1e-6f);
  delete s;
}

// Grid cells: (0, 0) and (10, 10) fall in the first and last cell, cell 0's
// centre is 0.03125; an axis without width puts everything at index 0.
TEST(ScriptParticleGrid, CellsAndCentres) {
  particules* s = StepSystem({WhiteFire(0, 0, 0), WhiteFire(10, 0, 10), WhiteFire(5, 0, 2.5f)});
  activateOrtho(s);
  EXPECT_EQ(s->ortho, 1);
  EXPECT_EQ(s->grid[0].Length, 1);
  EXPECT_EQ(s->grid[159 * PARTICLE_GRID + 159].Length, 1);
  EXPECT_EQ(s->grid[79 * PARTICLE_GRID + 39].Length, 1);
  EXPECT_FLOAT_EQ(s->centres[0].x, 0.03125f);
  EXPECT_FLOAT_EQ(s->centres[0].z, 0.03125f);
  EXPECT_FLOAT_EQ(s->diagonal, sqrtf(2 * 0.0625f * 0.0625f));
  deactivateOrtho(s);
  EXPECT_EQ(s->ortho, 0);
  int listed = 0;
  for (int c = 0; c < PARTICLE_GRID * PARTICLE_GRID; ++c) listed += s->grid[c].Length;
  EXPECT_EQ(listed, 0);
  delete s;
}

TEST(ScriptParticleGrid, AxisWithoutWidth) {
  struct Case {
    const char* name;
    std::vector<particule> records;
    int x0, z0;  // the first particle's cell
  };
  const Case cases[] = {
      {"one particle", {WhiteFire(3, 0, 4)}, 0, 0},
      {"a line along z", {WhiteFire(3, 0, 4), WhiteFire(3, 0, 14)}, 0, 0},
      {"a line along x", {WhiteFire(13, 0, 4), WhiteFire(3, 0, 4)}, 159, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    particules* s = StepSystem(c.records);
    activateOrtho(s);
    EXPECT_EQ(s->grid[c.x0 * PARTICLE_GRID + c.z0].Length, 1);
    int listed = 0;
    for (int k = 0; k < PARTICLE_GRID * PARTICLE_GRID; ++k) listed += s->grid[k].Length;
    EXPECT_EQ(listed, (int)c.records.size());
    delete s;
  }
  EXPECT_EQ(ParticleCell(5, 5, 5), 0);
  EXPECT_EQ(ParticleCell(10, 0, 10), 159);
  EXPECT_EQ(ParticleCell(0, 0, 10), 0);
  // Positions that are not numbers or lie far out keep to the grid's ends.
  EXPECT_EQ(ParticleCell(NAN, 0, 10), 0);
  EXPECT_EQ(ParticleCell(INFINITY, 0, 10), 159);
  EXPECT_EQ(ParticleCell(-INFINITY, 0, 10), 0);
  EXPECT_EQ(ParticleCell(1e30f, 0, 10), 159);
}

// The anim function replaces the motion: it gets the position, velocity and
// colours by reference, the fade factor and the step scale; a result above 0
// becomes the radius; the start and end colours it changes are dropped.
TEST(ScriptParticleStep, AnimFunctionOfAPlayedScript) {
  const std::string script = play::Script("", "", "",
                                          "float motion(vector p, vector v, vector c, vector c1, vector c2, "
                                          "float k, float s)\r\n{\r\np.y = 5.0;\r\nv.x = k + s;\r\n"
                                          "c.x = c1.x + c2.x;\r\nc1.x = 9.0;\r\nreturn 2.5;\r\n}\r\n");
  const play::FrameStep frame = [](Program* program) {
    Fonction* motion = nullptr;
    for (Fonction* f = program ? program->functions : nullptr; f; f = f->next)
      if (f->name && !strcmp(f->name, "motion")) motion = f;
    ASSERT_NE(motion, nullptr);
    particule fire = WhiteFire(0, 0, 0);
    fire.life = 100;
    particules* s = StepSystem({fire});
    s->animfunction = motion;
    StartParticulesCalculation(s, 1, kOrigin, -1);  // on this thread
    EXPECT_EQ(s->calculating.load(), 0);
    const particule& p = s->particles[0];
    EXPECT_EQ(p.pos.y, 5.0f);
    EXPECT_FLOAT_EQ(p.v.x, 0.5f + 0.035f);
    EXPECT_FLOAT_EQ(p.r, 1.4f);
    EXPECT_EQ(p.r1, 1.0f);
    EXPECT_EQ(p.radius, 2.5f);
    EXPECT_FLOAT_EQ(p.phase, 0.5f);
    EXPECT_EQ(p.life, 99.0f);
    delete s;
  };
  std::string differences;
  const play::Run run = play::RunAllModes(script, [] {}, 1, &differences, frame);
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(differences, "");
}

// Many kind-0 particles spread so that every step changes them all.
particules* StepCrowd(int n) {
  particules* s = new particules(n);
  for (int i = 0; i < n; ++i) {
    particule p = WhiteFire((float)(i % 97), 0, (float)(i % 89));
    p.kind = i % 3 == 0 ? 11 : 0;
    p.jitter = 1;
    p.life = 150 + (float)(i % 50);
    s->particles[s->count++] = p;
  }
  return s;
}

// Steps started at once on one system run one after the other: the result is
// that of the same steps in turn on this thread.
TEST(ScriptParticlesThreads, StepsOfOneSystemNeverOverlap) {
  particules* threaded = StepCrowd(5000);
  particules* serial = StepCrowd(5000);
  for (int k = 0; k < 6; ++k) StartParticulesCalculation(threaded, 1, kOrigin, -1);
  for (int k = 0; k < 6; ++k) anim(serial, 1, kOrigin, -1);
  threaded->waitCalculation();
  ASSERT_EQ(threaded->count, serial->count);
  EXPECT_EQ(threaded->randstate, serial->randstate);
  EXPECT_EQ(memcmp(threaded->particles, serial->particles, sizeof(particule) * size_t(serial->count)), 0);
  delete threaded;
  delete serial;
}

// Systems stepped at once on several threads each draw from their own
// generator: the same result as alone.
TEST(ScriptParticlesThreads, SystemsStepApartFromEachOther) {
  std::vector<particules*> systems;
  for (int k = 0; k < 4; ++k) systems.push_back(StepCrowd(3000));
  particules* alone = StepCrowd(3000);
  for (int round = 0; round < 3; ++round)
    for (particules* s : systems) StartParticulesCalculation(s, 1, kOrigin, -1);
  for (int round = 0; round < 3; ++round) anim(alone, 1, kOrigin, -1);
  for (particules* s : systems) {
    s->waitCalculation();
    ASSERT_EQ(s->count, alone->count);
    EXPECT_EQ(memcmp(s->particles, alone->particles, sizeof(particule) * size_t(alone->count)), 0);
    delete s;
  }
  delete alone;
}

// Freeing the bank right after a step started waits for it (the address
// checker reports a step that outlives its system).
TEST(ScriptParticlesThreads, BankFreeWaitsForARunningStep) {
  particules** slots = ParticlesBanks[3].systems;
  for (int n = 0; n < 4; ++n) slots[n] = StepCrowd(4000);
  for (int n = 0; n < 4; ++n) StartParticulesCalculation(slots[n], 1, kOrigin, -1);
  freeParticlesBank(3);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(slots[n], nullptr);
  particules* s = StepCrowd(4000);
  StartParticulesCalculation(s, 1, kOrigin, -1);
  delete s;
}

// The engine start empties the current bank's slots, turns every draw switch
// on and installs the step; the stop takes it away.
TEST(ScriptParticleEngine, StartAndStop) {
  for (int& t : toggle_draw_particle) t = 0;
  setParticulesEngine();
  for (int n = 0; n < PARTICLE_SLOTS; ++n) {
    EXPECT_EQ(pParticules[n], nullptr);
    EXPECT_EQ(toggle_draw_particle[n], 1);
  }
  particules* s = StepSystem({WhiteFire(0, 0, 0)});
  s->beginCalculation();
  s->anim(1, kOrigin, -1);
  s->endCalculation();
  EXPECT_EQ(s->particles[0].life, 199.0f);
  killParticulesEngine();
  EXPECT_EQ(ParticlesAnimHook, nullptr);
  delete s;
}

}  // namespace
