// Fire steps, ribbons and thunder bolts: the fast sine and the step's known
// answers, the ribbon's quads from named arrays and its refusals, the bolt
// banks through the built-ins, and the family's script in the three executors.
#include <float.h>
#include <gtest/gtest.h>
#include <math.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/runtime.h"  // Required for: QUADS_R to QUADS_A
#include "scene/fogbolts.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "scriptapi/world/ribbons.h"
#include "world_fixture.h"

namespace {

void EmptyBolts() {
  for (ThunderBoltBank& b : BanksOfThunderBolts) b.count = 0;
  ThunderBoltsBank = 0;
}

class Ribbons : public world::WorldTest {
 protected:
  Fonction f;
  Variable globals[3];
  float pos[3 * 65] = {}, norms[3 * 65] = {}, scales[65] = {};
  Fonction* kept = nullptr;
  void SetUp() override {
    WorldTest::SetUp();
    EmptyBolts();
    QUADS_R = QUADS_G = QUADS_B = QUADS_A = 1;
    kept = function_in_execution;
    const char* names[3] = {"pos", "norms", "scales"};
    float* data[3] = {pos, norms, scales};
    const int sizes[3] = {3 * 65, 3 * 65, 65};
    for (int k = 0; k < 3; ++k) {
      globals[k].name = const_cast<char*>(names[k]);
      globals[k].type = VAR_FLOAT_ARRAY;
      globals[k].fdata = data[k];
      globals[k].size = sizes[k];
      globals[k].owns = 0;
    }
    f.globals = globals;
    f.nglobals = 3;
    function_in_execution = &f;
  }
  void TearDown() override {
    function_in_execution = kept;
    f.globals = nullptr;
    f.nglobals = 0;
    for (Variable& v : globals) v.name = nullptr, v.fdata = nullptr;
    EmptyBolts();
    WorldTest::TearDown();
  }
  // A ribbon along +z of nb points 10 apart, normals up.
  void Line(int nb) {
    for (int i = 0; i < nb; ++i) {
      pos[3 * i + 2] = 10.0f * i;
      norms[3 * i + 1] = 1;
      scales[i] = 0.5f * (i + 1);
    }
  }
  static int Draw(bool scaled, const char* p, int nb, float size = 2) {
    world::Args a;
    a.S(p).S("norms");
    if (scaled) a.S("scales");
    a.I(nb).V(0, 0, 0).V(1, 1, 1).V(0, 0, 0).F(size).I(1023);
    return scaled ? script_draw_ribbons2(a) : script_draw_ribbons(a);
  }
  static CVector At(int k) {
    const float* p = vb_ribbon->positions + 3 * k;
    return CVector{p[0], p[1], p[2]};
  }
};

TEST_F(Ribbons, TheFastSine) {
  struct Row {
    float a, s;
  };
  // From 2^23 on every float is whole: a whole number of half turns.
  for (const Row& r : {Row{0.5f, 1}, Row{0.25f, 0.75f}, Row{0.125f, 0.4375f}, Row{1.5f, -1}, Row{0, 0}, Row{-0.5f, -1},
                       Row{8388609.0f, 0}, Row{3e9f, 0}, Row{-1e30f, 0}, Row{FLT_MAX, 0}})
    EXPECT_NEAR(FastSinPi(r.a), r.s, 1e-6f) << r.a;
  for (float a : {NAN, INFINITY, -INFINITY}) EXPECT_TRUE(std::isnan(FastSinPi(a))) << a;
}

// Past the int range every float is an even whole number, whose sine is 0; the
// sine of an infinity or a non-number is not a number.
TEST_F(Ribbons, TheFastSineOfFarAndNonNumbers) {
  for (const float a : {1e30f, -3e9f, 2147483648.0f, -1e38f}) EXPECT_EQ(FastSinPi(a), 0.0f) << a;
  EXPECT_NEAR(FastSinPi(4194304.5f), 1, 1e-6f);
  for (const float a : {INFINITY, -INFINITY, NAN}) EXPECT_TRUE(isnan(FastSinPi(a))) << a;
}

TEST_F(Ribbons, AFireStepMovesThePointAndShrinksIt) {
  struct Row {
    bool basic;
    CVector v;
    float DT;
    CVector p;
    float vy, R;
  };
  const Row rows[] = {{false, {0, 0, 0}, 0, {1, 0.125f, 0}, 0, 4},
                      {false, {0, 1, 0}, 1, {1, 1.129375f, NAN}, 1, 3.9989063f},
                      {true, {0, 0, 0}, 0, {1, 0.125f, 0}, 0, 4},
                      {true, {0, 1, 0}, 1, {1, 1.124375f, NAN}, 0.995f, 3.9978125f}};
  for (const Row& r : rows) {
    world::Args args;
    args.V(0, 0.125f, 0).V(r.v.x, r.v.y, r.v.z).F(4).F(0.125f).F(r.DT);
    const float R = r.basic ? script_calc_fire_basic(args) : script_calc_fire(args);
    EXPECT_NEAR(R, r.R, 1e-6f) << r.basic << " " << r.DT;
    EXPECT_NEAR(args.D(0)[0], r.p.x, 1e-6f);
    EXPECT_NEAR(args.D(0)[1], r.p.y, 1e-6f);
    if (!isnan(r.p.z)) {
      EXPECT_NEAR(args.D(0)[2], r.p.z, 1e-6f);
    }
    EXPECT_NEAR(args.D(1)[1], r.vy, 1e-6f);
  }
}

TEST_F(Ribbons, TwoPointsMakeOneDoubleSidedQuad) {
  Line(2);
  EXPECT_EQ(Draw(false, "pos", 2), 0);
  ASSERT_NE(vb_ribbon, nullptr);
  ASSERT_NE(vb_eff_ribbon, nullptr);
  EXPECT_EQ(vb_ribbon->vertex_count, 4);
  EXPECT_EQ(vb_ribbon->index_count, 12);
  // The side n x t = (0, 1, 0) x (0, 0, 1) = (1, 0, 0), size 2 each way.
  world::ExpectVector(At(0), {-2, 0, 0}, "0");
  world::ExpectVector(At(1), {2, 0, 0}, "1");
  world::ExpectVector(At(2), {-2, 0, 10}, "2");
  world::ExpectVector(At(3), {2, 0, 10}, "3");
  // Segment 0's four triangles: both faces.
  EXPECT_EQ(std::vector<int>(vb_ribbon->indices, vb_ribbon->indices + 12),
            (std::vector<int>{0, 2, 3, 0, 3, 1, 0, 3, 2, 0, 1, 3}));
  EXPECT_EQ(vb_ribbon->texcoords0[2 * 2 + 1], 0.5f);
  // Scaled: the half width is size x scales[i].
  EXPECT_EQ(Draw(true, "pos", 2), 0);
  world::ExpectVector(At(0), {-1, 0, 0}, "scaled 0");
  world::ExpectVector(At(3), {2, 0, 10}, "scaled 3");
}

TEST_F(Ribbons, DrawsAndRefusals) {
  Line(65);
  struct Row {
    bool scaled;
    const char* pos;
    int nb, result, draws;
    const char* error;
  };
  const Row rows[] = {{false, "pos", 1, 0, 0, ""},
                      {false, "pos", 64, 0, 1, ""},
                      {false, "missing", 2, -1, 0, ""},
                      {false, "pos", 65, -1, 0, "Overbounds (ribbonDraw in ) 65 of [0..64]"},
                      {true, "pos", 65, -1, 0, "Overbounds (ribbonScaleDraw in ) 65 of [0..64]"}};
  for (const Row& r : rows) {
    Clear();
    const int draws = Render.statDraws;
    EXPECT_EQ(Draw(r.scaled, r.pos, r.nb), r.result) << r.pos << " " << r.nb;
    EXPECT_EQ(Render.statDraws - draws, r.draws) << r.pos << " " << r.nb;
    EXPECT_EQ(Error(), r.error) << r.pos << " " << r.nb;
  }
  // Arrays shorter than nb points, or not float arrays.
  globals[1].size = 3 * 2 - 1;
  Clear();
  EXPECT_EQ(Draw(false, "pos", 2), -1);
  EXPECT_EQ(Error(), "Pointer is invalid.");
  globals[1].size = 3 * 65;
  globals[2].type = VAR_INT_ARRAY;
  Clear();
  EXPECT_EQ(Draw(true, "pos", 2), -1);
  EXPECT_EQ(Error(), "Pointer is invalid.");
}

TEST_F(Ribbons, TheBoltsOfTheSelectedBank) {
  using world::Args;
  for (int k = 0; k < 3; ++k) {
    Args a;
    a.V(float(k), 0, 0).V(0, float(k), 0).I(7);
    EXPECT_EQ(script_add_thunder(a), k);
  }
  EXPECT_EQ(script_del_thunder(Args().I(0)), 0);
  EXPECT_EQ(script_nb_thunder(Args()), 2);
  Args a;
  a.I(0).Out(3);
  script_get_thunder_A(a);
  world::ExpectVector(a.Vec(1), {2, 0, 0}, "the last bolt in slot 0");
  script_alpha_thunder(Args().I(1).F(0.25f));
  EXPECT_EQ(script_getalpha_thunder(Args().I(1)), 0.25f);
  Args set;
  set.I(1).V(5, 5, 5).V(6, 6, 6).I(3);
  script_set_thunder(set);
  EXPECT_EQ(script_getalpha_thunder(Args().I(1)), 1.0f);
  Args b;
  b.I(1).Out(3);
  script_get_thunder_B(b);
  world::ExpectVector(b.Vec(1), {6, 6, 6}, "set");
  EXPECT_EQ(Error(), "");
  // Another bank is empty; a full one takes no more until reset.
  script_switch_bank_thunder(Args().I(3));
  EXPECT_EQ(script_get_bank_thunder(Args()), 3);
  EXPECT_EQ(script_nb_thunder(Args()), 0);
  BanksOfThunderBolts[3].count = THUNDERBOLTS;
  Args full;
  full.V(0, 0, 0).V(1, 1, 1).I(7);
  EXPECT_EQ(script_add_thunder(full), -1);
  script_kill_thunder(Args());
  EXPECT_EQ(script_add_thunder(full), 0);
  EXPECT_EQ(BanksOfThunderBolts[0].count, 2);
}

TEST_F(Ribbons, BoltsAndBanksOutsideTheirRangesAreRefused) {
  using world::Args;
  Args one;
  one.V(1, 1, 1).V(2, 2, 2).I(7);
  script_add_thunder(one);
  struct Row {
    int (*call)(Variable*);
    int n;
    const char* error;
  };
  for (const Row& r : {Row{script_del_thunder, 1, "Overbounds (thunderDelete in ) 1 of [0..0]"},
                       Row{script_del_thunder, -1, "Overbounds (thunderDelete in ) -1 of [0..0]"},
                       Row{script_alpha_thunder, 4, "Overbounds (thunderSetAlpha in ) 4 of [0..0]"},
                       Row{script_get_thunder_A, 2, "Overbounds (thunderGetA in ) 2 of [0..0]"},
                       Row{script_get_thunder_B, -3, "Overbounds (thunderGetB in ) -3 of [0..0]"},
                       Row{script_switch_bank_thunder, 16, "Overbounds (thunderSwitchBank in ) 16 of [0..15]"},
                       Row{script_switch_bank_thunder, -1, "Overbounds (thunderSwitchBank in ) -1 of [0..15]"}}) {
    Clear();
    Args a;
    a.I(r.n).Out(3);
    EXPECT_EQ(r.call(a), 0) << r.error;
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(a.Vec(1).x, 0.0f) << r.error;
  }
  Clear();
  EXPECT_EQ(script_getalpha_thunder(Args().I(1)), 0.0f);
  EXPECT_EQ(Error(), "Overbounds (thunderGetAlpha in ) 1 of [0..0]");
  EXPECT_EQ(ThunderBoltsBank, 0);
  EXPECT_EQ(script_nb_thunder(Args()), 1);
}

TEST(RibbonsPlay, TheFamilyScript) {
  play::Open();
  EmptyBolts();
  QUADS_R = QUADS_G = QUADS_B = QUADS_A = 1;
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/world/ribbons.qes"), [] { EmptyBolts(); }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(play::EmittedTexts(run),
                     {"~1", "~1.129375", "~3.998906", "~3.997813", "0", "0", "-1", "0", "0", "1", "2", "0", "2", "~1",
                      "0", "~0.5", "0", "0", "0", "3", "0", "0"},
                     2e-5f);
  EXPECT_EQ(run.phases[2].error, "Overbounds (thunderDelete in CLOSE) 5 of [0..-1]");
  EmptyBolts();
}

}  // namespace
