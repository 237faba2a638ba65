// Point swarms: the grid filled from the random table, the creators and their
// slots, the step's drift, wrap and field, the refusals, and the family's
// script in the three executors.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/random.h"   // Required for: pos_RAND
#include "foundation/runtime.h"  // Required for: IblissReset()
#include "scriptapi/world/ibliss.h"
#include "world_fixture.h"

namespace {

using world::Args;

class Swarms : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    InstallIbliss();
    IblissReset();
    pos_RAND = 0;
  }
  void TearDown() override {
    IblissReset();
    pos_RAND = 0;
    WorldTest::TearDown();
  }
  static CVector Get(int i, int x, int y, int z) {
    Args a;
    a.I(i).I(x).I(y).I(z).Out(3);
    EXPECT_EQ(script_ibliss_get(a), 0);
    return a.Vec(4);
  }
  static void Set(int i, int x, int y, int z, CVector p) {
    Args a;
    a.I(i).I(x).I(y).I(z).V(p.x, p.y, p.z);
    EXPECT_EQ(script_ibliss_set(a), 0);
  }
};

TEST_F(Swarms, TheSecondKindStartsWithOneChargeAndRandomPoints) {
  EXPECT_EQ(script_ibliss_newcia(Args().I(0)), 0);
  EXPECT_EQ(script_ibliss_getK(Args().I(0)), 24);
  EXPECT_EQ(script_ibliss_getD(Args().I(0)), 20.0f);
  const WhiteMoon* w = Ibliss[0];
  ASSERT_EQ(w->count, 1);
  world::ExpectVector(w->charges[0], {150, 0, 0}, "charge");
  EXPECT_EQ(w->weights[0], 500.0f);
  world::ExpectVector(Get(0, 0, 0, 0), {-297.54f, 208.02f, 80.04f}, "point (0, 0, 0)", 1e-3f);
  world::ExpectVector(Get(0, 0, 0, 1), {90.0f, 250.14f, 43.44f}, "point (0, 0, 1)", 1e-3f);
  EXPECT_EQ(pos_RAND, 3 * 48 * 48 * 48 % 65536);
  int outside = 0;
  for (int k = 0; k < 48 * 48 * 48; ++k)
    for (float c : {w->grid[k].x, w->grid[k].y, w->grid[k].z}) outside += !(c >= -300 && c < 300);
  EXPECT_EQ(outside, 0);
}

TEST_F(Swarms, CreatorsRefuseAnOccupiedSlot) {
  struct Row {
    int (*create)(Variable*);
    bool withKD;
  };
  for (const Row& r :
       {Row{script_ibliss_new, false}, Row{script_ibliss_newwith, true}, Row{script_ibliss_newcia, false}}) {
    Args first, second;
    first.I(3);
    second.I(3);
    if (r.withKD) first.I(1).F(2), second.I(1).F(2);
    EXPECT_EQ(r.create(first), 0);
    WhiteMoon* made = Ibliss[3];
    EXPECT_EQ(r.create(second), -1);
    EXPECT_EQ(Ibliss[3], made);
    EXPECT_EQ(Error(), "");
    script_ibliss_reset(Args());
    EXPECT_EQ(Ibliss[3], nullptr);
  }
  // A fresh swarm: the creator's values, no charges.
  script_ibliss_new(Args().I(3));
  EXPECT_EQ(Ibliss[3]->K, 24);
  EXPECT_EQ(Ibliss[3]->S, 300.0f);
  EXPECT_EQ(Ibliss[3]->count, 0);
}

TEST_F(Swarms, NewKAndDLeaveThePoints) {
  script_ibliss_newcia(Args().I(0));
  const CVector p400 = Ibliss[0]->grid[400];
  EXPECT_EQ(script_ibliss_setKD(Args().I(0).I(10).F(2)), 0);
  EXPECT_EQ(Ibliss[0]->S, 30.0f);
  EXPECT_EQ(Ibliss[0]->Di, 2);
  EXPECT_EQ(script_ibliss_getK(Args().I(0)), 10);
  // The grid of side 20: point (0, 0, 1) is element 400.
  world::ExpectVector(Get(0, 0, 0, 1), p400, "point (0, 0, 1)");
}

TEST_F(Swarms, AStepDriftsUpAndWrapsIntoTheBox) {
  script_ibliss_newwith(Args().I(1).I(1).F(2));  // side 2, S 30
  Set(1, 0, 0, 0, {31, 0, 5});
  Set(1, 1, 0, 0, {0, 25, 0});
  Set(1, 0, 1, 0, {-29.5f, -35, 0});
  EXPECT_EQ(script_ibliss_calc(Args().I(1).I(3).I(5).F(0)), 0);
  world::ExpectVector(Get(1, 0, 0, 0), {1 - 30.0f, 10, 5}, "x = S + 1");
  world::ExpectVector(Get(1, 1, 0, 0), {0, 35 - 60.0f, 0}, "y past S");
  world::ExpectVector(Get(1, 0, 1, 0), {-29.5f, -25, 0}, "y back inside");
  // Without charges or at the origin the field and the pull are zero, never a non-number.
  Set(1, 1, 1, 1, {0, 0, 0});
  script_ibliss_calc(Args().I(1).I(0).I(0).F(1));
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const CVector p = Get(1, x, y, z);
        EXPECT_FALSE(isnan(p.x) || isnan(p.y) || isnan(p.z)) << x << y << z;
      }
  world::ExpectVector(Get(1, 1, 1, 1), {0, 10, 0}, "the origin");
}

TEST_F(Swarms, AStepFollowsTheFieldOfTheCharges) {
  script_ibliss_newwith(Args().I(1).I(1).F(20));  // S 300
  script_ibliss_add(Args().I(1).F(0).F(0).F(0).F(1));
  Set(1, 0, 0, 0, {10, 0, 0});
  // K1 = K2 = 0: the axes are (0, 0, 10) and (0, 0, -10); point x 0 takes the second.
  // pot 0.1, field (1, 0, 0), c = (0, 0, -10) x (1, 0, 0) = (0, -10, 0), L = 10:
  // y = 0 + 10 + (-10 x 10 x 0.1 + 10 x 10) x 1 = 100.
  script_ibliss_calc(Args().I(1).I(0).I(0).F(1));
  world::ExpectVector(Get(1, 0, 0, 0), {10, 100, 0}, "field step", 1e-2f);
  EXPECT_NEAR(Ibliss[1]->potentiel(10, 0, 0), 0.1f, 1e-6f);
  world::ExpectVector(Ibliss[1]->gradiant(0, -3, 0), {0, -1, 0}, "field", 1e-5f);
}

TEST_F(Swarms, TheSameTablePositionFillsTheSameSwarm) {
  pos_RAND = 100;
  script_ibliss_newwith(Args().I(1).I(2).F(5));
  pos_RAND = 100;
  script_ibliss_newwith(Args().I(2).I(2).F(5));
  EXPECT_EQ(memcmp(Ibliss[1]->grid, Ibliss[2]->grid, sizeof(CVector) * 64), 0);
  world::ExpectVector(Ibliss[1]->grid[0], {float((FILE_RAND[100] % 10000) - 5000) * 75 * 0.0002f,
                                           float((FILE_RAND[101] % 10000) - 5000) * 75 * 0.0002f,
                                           float((FILE_RAND[102] % 10000) - 5000) * 75 * 0.0002f},
                      "first point");
}

TEST_F(Swarms, SlotsSizesAndIndicesOutsideTheirRangesAreRefused) {
  script_ibliss_newwith(Args().I(0).I(2).F(5));
  for (int k = 0; k < IBLISS_CHARGES; ++k) script_ibliss_add(Args().I(0).F(1).F(1).F(1).F(1));
  struct Row {
    int (*call)(Variable*);
    std::vector<int> ints;
    const char* error;
  };
  const Row rows[] = {
      {script_ibliss_getK, {8}, "Overbounds (iblissGetK in ) 8 of [0..7]"},
      {script_ibliss_zero, {-1}, "Overbounds (iblissZero in ) -1 of [0..7]"},
      {script_ibliss_calc, {5, 1, 1}, "Parameters not initialized."},
      {script_ibliss_new, {8}, "Overbounds (iblissNew in ) 8 of [0..7]"},
      {script_ibliss_newcia, {-1}, "Overbounds (iblissNewCia in ) -1 of [0..7]"},
      {script_ibliss_newwith, {1, 0}, "Error K of the swarm."},
      {script_ibliss_newwith, {1, 65}, "Error K of the swarm."},
      {script_ibliss_setKD, {0, 65}, "Error K of the swarm."},
      {script_ibliss_get, {0, 4, 0, 0}, "Overbounds (iblissGet in ) 4 of [0..3]"},
      {script_ibliss_set, {0, 0, -1, 0}, "Overbounds (iblissSet in ) -1 of [0..3]"},
      {script_ibliss_add, {0}, "Overbounds (iblissAdd in ) 64 of [0..63]"},
  };
  for (const Row& r : rows) {
    Clear();
    Args a;
    for (int v : r.ints) a.I(v);
    for (size_t k = r.ints.size(); k < 4; ++k) a.F(1);
    a.Out(3);
    EXPECT_EQ(r.call(a), -1) << r.error;
    EXPECT_EQ(Error(), r.error);
  }
  Clear();
  EXPECT_EQ(script_ibliss_getD(Args().I(9)), -1.0f);
  EXPECT_EQ(Error(), "Overbounds (iblissGetD in ) 9 of [0..7]");
  EXPECT_EQ(Ibliss[0]->K, 2);
  EXPECT_EQ(Ibliss[0]->count, IBLISS_CHARGES);
  EXPECT_EQ(Ibliss[1], nullptr);
}

// A spacing D that is not a number, or past the int range, is refused: the
// swarm would take it as its whole size, and every point would follow it.
TEST_F(Swarms, ASpacingThatIsNoNumberIsRefused) {
  script_ibliss_newwith(Args().I(0).I(2).F(5));
  for (const float D : {NAN, INFINITY, -INFINITY, 3e9f, -1e30f}) {
    Clear();
    EXPECT_EQ(script_ibliss_newwith(Args().I(1).I(2).F(D)), -1) << D;
    EXPECT_EQ(Error(), "Error D of the swarm.") << D;
    EXPECT_EQ(Ibliss[1], nullptr);
    Clear();
    EXPECT_EQ(script_ibliss_setKD(Args().I(0).I(3).F(D)), -1) << D;
    EXPECT_EQ(Error(), "Error D of the swarm.") << D;
    EXPECT_EQ(Ibliss[0]->K, 2);
    EXPECT_EQ(Ibliss[0]->D, 5.0f);
  }
  Clear();
}

TEST_F(Swarms, ATabKeepsItsOwnSwarms) {
  script_ibliss_new(Args().I(2));
  WhiteMoon* kept = Ibliss[2];
  std::vector<char> block(static_cast<size_t>(WorldTabBytes()));
  SaveWorldTab(block.data());
  LoadWorldTab(nullptr, 0);
  EXPECT_EQ(Ibliss[2], nullptr);
  LoadWorldTab(block.data(), 1);
  EXPECT_EQ(Ibliss[2], kept);
}

TEST(SwarmsPlay, TheFamilyScript) {
  play::Open();
  InstallIbliss();
  IblissReset();
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/world/ibliss.qes"), [] {
    IblissReset();
    pos_RAND = 0;
  }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(play::EmittedTexts(run), {"0", "-1", "0", "24", "~20", "0", "0", "0", "0", "2", "~1",
                                                "~-297.54", "~208.02", "~80.04", "0", "0", "~15", "0", "0"},
                     1e-2f);
  EXPECT_EQ(run.phases[2].error, "Overbounds (iblissGet in CLOSE) 8 of [0..7]");
  IblissReset();
  pos_RAND = 0;
}

}  // namespace
