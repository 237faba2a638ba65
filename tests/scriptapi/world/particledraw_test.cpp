// Particle drawing on the recording device: the two effects, the static
// buffer's order, ranges and corners, the render states of the static and the
// moving paths, the size factor of the quads, and the scene pass.
#include <gtest/gtest.h>
#include <limits.h>

#include <string>
#include <utility>
#include <vector>

#include "scriptapi/world/emitters.h"
#include "scriptapi/world/particledraw.h"
#include "scriptapi/world/particles.h"
#include "scriptapi/world/passes.h"
#include "world_fixture.h"

namespace {

std::vector<std::pair<int, int>>* drawStates = nullptr;
void KeepDrawState(int kind, int value) {
  if (drawStates) drawStates->push_back({kind, value});
}

bool Has(const std::vector<std::pair<int, int>>& states, int kind, int value) {
  for (const auto& s : states)
    if (s.first == kind && s.second == value) return true;
  return false;
}

class ParticleDrawTest : public world::WorldTest {
 protected:
  std::vector<std::pair<int, int>> states;
  void SetUp() override {
    world::WorldTest::SetUp();
    SetEffectForParticules();
    drawStates = &states;
    Render.paramsObserver = KeepDrawState;
    SCALING_PARTICLES_OFFSCREEN = 1;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    drawStates = nullptr;
    FreeEffectForParticules();
    world::WorldTest::TearDown();
  }
  static particules* Made(int capacity) {
    particules* s = new particules(capacity);
    s->renderer = &Render;
    return s;
  }
};

TEST_F(ParticleDrawTest, TheTwoEffectsCompile) {
  ASSERT_NE(vb_effect_particules, nullptr);
  ASSERT_NE(vb_effect_particules2, nullptr);
  EXPECT_NE(vb_effect_particules->effect, nullptr);
  EXPECT_NE(vb_effect_particules2->effect, nullptr);
  EXPECT_EQ(getNPEffect(1), vb_effect_particules2);
  for (int n : {0, 2, -1}) EXPECT_EQ(getNPEffect(n), vb_effect_particules) << n;
  // The second differs only in its colour line, at half intensity.
  std::string second = kParticlesEffectText2;
  const std::string half = "oDiffuse.xyzw = med.x * iDiffuse.xyzw;";
  const size_t at = second.find(half);
  ASSERT_NE(at, std::string::npos);
  second.replace(at, half.size(), "oDiffuse.xyzw = iDiffuse.xyzw;");
  EXPECT_EQ(second, kParticlesEffectText);
  FreeEffectForParticules();
  EXPECT_EQ(vb_effect_particules, nullptr);
  EXPECT_EQ(vb_effect_particules2, nullptr);
}

// Fire in slots 5 and 7 and grass in slots 3 and 9: fire 7, fire 5, grass 9,
// grass 3, four ranges; grass corners (0.5 R, -2 R) and (0.5 R, 0) with alpha
// 1 and the other winding; fire (R, R) with alpha 0.3.
TEST_F(ParticleDrawTest, StaticBufferOrderAndRanges) {
  particules* s = Made(8);
  addfire(s, 0, 0, 0, 1, 1, 1, 5);
  addGrass(s, 1, 0, 0, 1, 1, 1, 3);
  addfire(s, 2, 0, 0, 1, 1, 1, 7);
  addGrass(s, 3, 0, 0, 1, 1, 1, 9);
  setVBoptim(s);
  ASSERT_NE(s->vb, nullptr);
  const CVertexBuffer* vb = s->vb;
  const int slots[4] = {7, 5, 9, 3};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->particles[k].nt, slots[k]) << k;
  EXPECT_EQ(s->grass, 1);
  EXPECT_EQ(vb->format, 71);
  EXPECT_EQ(vb->vertex_capacity, 16);
  EXPECT_EQ(vb->index_capacity, 24);
  ASSERT_EQ(vb->groups.Length, 4);
  int k = 0;
  for (const CElement<CIndicesSE>* e = vb->groups.First; e; e = e->next, ++k) {
    EXPECT_EQ(e->data.IndexStart, 6 * k);
    EXPECT_EQ(e->data.IndexEnd, 6 * (k + 1));
    EXPECT_EQ(e->data.VertexMin, 4 * k);
    EXPECT_EQ(e->data.VertexMax, 4 * (k + 1));
    EXPECT_EQ(e->data.nT, slots[k]);
  }
  // Fire, record 0: radius 1.6.
  EXPECT_FLOAT_EQ(vb->texcoords1[0], 1.6f);
  EXPECT_FLOAT_EQ(vb->texcoords1[1], 1.6f);
  EXPECT_FLOAT_EQ(vb->colours[3], 0.3f);
  EXPECT_EQ(vb->indices[0], 0);
  EXPECT_EQ(vb->indices[1], 1);
  EXPECT_EQ(vb->indices[2], 2);
  // Grass, record 2 (vertices 8 to 11): radius 0.68.
  EXPECT_FLOAT_EQ(vb->texcoords1[16], 0.34f);
  EXPECT_FLOAT_EQ(vb->texcoords1[17], -1.36f);
  EXPECT_FLOAT_EQ(vb->texcoords1[20], 0.34f);
  EXPECT_FLOAT_EQ(vb->texcoords1[21], 0.0f);
  EXPECT_FLOAT_EQ(vb->colours[4 * 8 + 3], 1.0f);
  const int grass[6] = {8, 10, 9, 8, 11, 10};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(vb->indices[12 + i], grass[i]) << i;
  // The corners of texture set 0.
  EXPECT_EQ(vb->texcoords0[0], -1.0f);
  EXPECT_EQ(vb->texcoords0[5], 1.0f);
  delete s;
}

// Clouds are 0.6666667 R wide; a second static build replaces the first
// buffer (the address checker reports a lost one).
// Slots at the ends of int sort as numbers (the other kinds 65,536 above grass), without overflow.
TEST_F(ParticleDrawTest, ExtremeSlotsSortWithoutOverflow) {
  particules* s = Made(4);
  addfire(s, 0, 0, 0, 1, 1, 1, INT_MIN);
  addGrass(s, 1, 0, 0, 1, 1, 1, INT_MAX);
  addfire(s, 2, 0, 0, 1, 1, 1, INT_MAX);
  setVBoptim(s);
  const int slots[3] = {INT_MAX, INT_MAX, INT_MIN};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s->particles[k].nt, slots[k]) << k;
  EXPECT_NE(s->particles[0].kind, 4);
  EXPECT_EQ(s->particles[1].kind, 4);
  delete s;
}

TEST_F(ParticleDrawTest, CloudCornersAndRebuild) {
  particules* s = Made(2);
  addClouds(s, 0, 0, 0, 1, 1, 1, 3, 4);
  SetStaticParticles(s);
  ASSERT_NE(s->vb, nullptr);
  EXPECT_FLOAT_EQ(s->vb->texcoords1[0], 0.6666667f * 1.2f);
  EXPECT_EQ(s->effect, vb_effect_particules);
  EXPECT_EQ(s->effect2, vb_effect_particules2);
  SetStaticParticles(s);
  EXPECT_EQ(s->grass, 0);
  particules empty(2);
  setVBoptim(&empty);
  EXPECT_EQ(empty.vb, nullptr);
  delete s;
}

// The static path: grass writes depth with the alpha test, others do not.
TEST_F(ParticleDrawTest, StaticStates) {
  for (bool grass : {true, false}) {
    SCOPED_TRACE(grass);
    particules* s = Made(2);
    if (grass)
      addGrass(s, 0, 0, 5, 1, 1, 1, 3);
    else
      addClouds(s, 0, 0, 5, 1, 1, 1, 3, 4);
    SetStaticParticles(s);
    states.clear();
    ASSERT_TRUE(Render.BEGIN());
    draw(s, 640, 480, CVector{0, 0, 0}, 1000);
    Render.END();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states[0], std::make_pair(18, 65));  // not the moving path's blending off
    EXPECT_EQ(Has(states, 21, 264), grass);
    EXPECT_EQ(Has(states, 21, 257), grass);
    EXPECT_TRUE(Has(states, 21, 265));
    delete s;
  }
}

// Count 0 draws nothing and leaves the world matrix; alpha 0 draws nothing
// unless the first particle is grass; the path follows the first particle.
TEST_F(ParticleDrawTest, MovingPathFollowsTheFirstParticle) {
  particules* s = Made(4);
  CMatrix kept;
  kept.Id();
  kept.m[12] = 7;
  Render.LoadWorldMatrix(kept);
  ASSERT_TRUE(Render.BEGIN());
  draw(s, 640, 480, CVector{0, 0, 0}, 1000);
  EXPECT_EQ(Render.world.m[12], 7.0f);
  EXPECT_TRUE(states.empty());
  struct Case {
    const char* name;
    int first;  // kind
    float alpha;
    int blend;  // the path's blending, -1 none
  };
  const Case cases[] = {
      {"fire", 1, 1, 18}, {"fire, alpha 0", 1, 0, -1}, {"grass, alpha 0", 4, 0, 1},
      {"particle", 0, 1, 1}, {"lapse", 6, 1, 18},     {"blend", 8, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    particules* p = Made(4);
    addfire(p, 0, 0, 10, 1, 1, 1, 1023);
    addpart(p, 1, 0, 10, 1, 1, 1, 0, 0, 0, 0, 1022);
    p->particles[0].kind = c.first;
    p->alpha = c.alpha;
    states.clear();
    draw(p, 640, 480, CVector{0, 0, 0}, 1000);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states[0], std::make_pair(6, 0));
    if (c.blend < 0)
      EXPECT_EQ(states.size(), 1u);
    else
      EXPECT_EQ(states[1], std::make_pair(6, c.blend));
    EXPECT_EQ(Render.world.m[12], 0.0f);  // identity again
    delete p;
  }
  Render.END();
  delete s;
}

// On a 16:9 primary surface the size factor is 1.5 x focal, so a fresh fire
// particle (radius 1.6) at depth d is 2 x 2.4 x focal / d high; offscreen
// scaling 2 doubles it.
TEST_F(ParticleDrawTest, SizeFactor) {
  Render.focal = 500;
  if (Render.BEGIN()) Render.END();  // a frame ends on the window, whatever surface was left
  ASSERT_TRUE(Render.IsPrimarySurface());
  float aspect = 0;
  const float h = 360.0f * Render.GetWidth() / 640.0f;
  EXPECT_FLOAT_EQ(ParticlesSize(&Render, h, &aspect), 750);
  EXPECT_EQ(aspect, 1.0f);
  SCALING_PARTICLES_OFFSCREEN = 2;
  EXPECT_FLOAT_EQ(ParticlesSize(&Render, h, &aspect), 1500);
  SCALING_PARTICLES_OFFSCREEN = 1;
}

// The drawn box holds the particles met; the scene pass draws a slot only in
// its layer and when active.
TEST_F(ParticleDrawTest, ScenePassAndDrawnBox) {
  particules* s = Made(4);
  addfire(s, -3, 0, 10, 1, 1, 1, 1023);
  addfire(s, 4, 2, 10, 1, 1, 1, 1023);
  ParticlesBanks[0].systems[2] = s;
  pParticules = ParticlesBanks[0].systems;
  ASSERT_TRUE(Render.BEGIN());
  ParticlesSceneDraw(2, 1, 640, 480, CVector{0, 0, 0}, 1000);  // not a cloud
  EXPECT_TRUE(states.empty());
  ParticlesSceneDraw(2, 0, 640, 480, CVector{0, 0, 0}, 1000);
  EXPECT_FALSE(states.empty());
  EXPECT_EQ(s->drawnmin.x, -3.0f);
  EXPECT_EQ(s->drawnmax.y, 2.0f);
  states.clear();
  s->active = 0;
  ParticlesSceneDraw(2, 0, 640, 480, CVector{0, 0, 0}, 1000);
  ParticlesSceneDraw(200, 0, 640, 480, CVector{0, 0, 0}, 1000);
  Render.END();
  EXPECT_TRUE(states.empty());
  freeParticlesBank(0);
}

}  // namespace
