// The deformable play scripts (tests/fixtures/scriptapi/physics/deform*.qes)
// played in the three executors on world objects carrying bone chains and
// clones of them: they agree, leave the tables as counted by hand, and stop on
// the refusals they end with.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "deformable_fixture.h"
#include "play_harness.h"

namespace {

using physics_test::DeformableTest;

// World objects 0 to 3: 3-bone chains 3 apart; clones 0 to 4 of world object 1.
void RagdollScene() {
  Scene.resetClones();
  for (int w = 0; w < 4; ++w) DeformableTest::WorldWith(DeformableTest::Chain(3), CVector{3.0f * w, 0, 0});
  for (int c = 0; c < 5; ++c) {
    Scene.Clones[c].Source = 1;
    Scene.Clones[c].CloneKind = 0;
    Scene.Clones[c].Position.Init(0, 0, 3.0f + c);
  }
  Scene.nbClones = 5;
}

struct Played {
  physics_test::PhysicsSettings physics;
  physics_test::DeformableSettings deform;
  ~Played() {
    Scene.resetClones();
    physics.Restore();
    deform.Restore();
  }
};

TEST(DeformPlay, TheRagdollScript) {
  const Played played;
  std::vector<int> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/deformables.qes"), RagdollScene, 1,
                                          &differences, [&seen](Program*) {
                                            const DeformableTable& t = ScriptDeformables(&Scene);
                                            seen = {Scene.nbAdded, t.count, Scene.AddedVisible[0],
                                                    Scene.AddedVisible[12], Scene.Clones[0].Deformable,
                                                    Scene.WorldTrees[1]->Mapping};
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "0", "1", "2", "3", "3", "0", "0", "4", "5", "6", "7", "8", "-1", "13",
                                      "0", "0", "0", "0", "9", "3", "3", "1", "1", "0", "0", "8", "-1"}));
  // Four world objects and four clones of three bones left; deformable 0 shown, clone 0's hidden again;
  // deleting a clone's deformable marks its world object's tree deleted.
  EXPECT_EQ(seen, (std::vector<int>{24, 8, 1, 0, 4, DEFORMABLE_DELETED}));
  ASSERT_EQ(run.phases.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.phases[size_t(k)].error, "") << run.phases[size_t(k)].name;
  EXPECT_EQ(run.phases[3].error, "Number of -World Objects- is overpassed.");
  EXPECT_EQ(run.phases[3].error_fn, "setWOtoDeformable");
}

// Added objects 0 to 3: unit cubes 2 apart.
void LinkScene() {
  Scene.resetClones();
  for (int k = 0; k < 4; ++k) AddAdded(physics_test::Cube(1, 2.0f * k, 0, 0));
}

TEST(DeformPlay, TheLinkScript) {
  const Played played;
  std::vector<int> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/links.qes"), LinkScene, 1,
                                          &differences, [&seen](Program*) {
                                            const CPhysic* e = Scene.PhysicEnvironments[0];
                                            seen = {e ? e->nbBaseJoints : -1, PHYSIC_ITERATIONS};
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  // Object 1's second link chains (0 again), object 3's fixed point chains onto its link (2 again).
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "0", "1", "2", "2", "0", "0", "0", "-1"}));
  EXPECT_EQ(seen, (std::vector<int>{2, 10}));
  ASSERT_EQ(run.phases.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.phases[size_t(k)].error, "") << run.phases[size_t(k)].name;
  EXPECT_EQ(run.phases[3].error, "Overbounds (deleteLinkJoint in CLOSE) 5 of [0..2]");
}

// Added objects 0 to 3 as for the links, with link texts; object 4 a tag for "door12".
void LinkTextScene() {
  LinkScene();
  const char* texts[] = {"SLINK (THIS)", "DLINK [2] (THIS)", "DLINK [3] (THIS)\nSSPRING (2) (THIS)",
                         "DBALL [0] (MIDDLE)"};
  for (int k = 0; k < 4; ++k) Scene.Added[k]->AnimString = strdup(texts[k]);
  const int tag = AddAdded(physics_test::Cube(1, 20, 0, 0));
  strcpy(Scene.Added[tag]->Name, "TAG");
  Scene.Added[tag]->AnimString = strdup("door12");
}

TEST(DeformPlay, TheLinkTextScript) {
  const Played played;
  std::vector<int> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/linktexts.qes"), LinkTextScene, 1,
                                          &differences, [&seen](Program*) {
                                            const CPhysic* e = Scene.PhysicEnvironments[0];
                                            seen = {e ? e->nbBaseJoints : -1, e ? e->baseJoints[0]->skeleton : -1};
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "0", "0", "0", "0", "4", "-1", "0"}));
  // Three chains: object 0's (its fixed point, flagged, and 3's ball), 2's (1's hinge and 2's spring to the
  // world) and 3's (2's link and 3's fixed point).
  EXPECT_EQ(seen, (std::vector<int>{3, 1}));
  ASSERT_EQ(run.phases.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.phases[size_t(k)].error, "") << run.phases[size_t(k)].name;
  EXPECT_EQ(run.phases[3].error, "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(run.phases[3].error_fn, "ProcessLinksInScript");
}

}  // namespace
