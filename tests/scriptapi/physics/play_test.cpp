// The family's play scripts (tests/fixtures/scriptapi/physics/*.qes) played in
// the three executors on a small scene: they agree, leave the geometry counted
// by hand, and stop on the refusals they end with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "physics_fixture.h"  // Required for: PhysicsSettings
#include "play_harness.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "scriptapi/physics/physicshooks.h"
#include "scriptapi/script_anim.h"  // Required for: PhysicGEN

namespace {

CObject3D* Box(float x) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  o->Coo.Init(x, 0, 0);
  o->M.Id();
  o->M.Translation(x, 0, 0);
  o->MR.Id();
  return o;
}

// One world object, an added object and a second one drawing its geometry.
void FixedScene() {
  SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{nullptr};
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  AddWorld(Box(0));
  AddAdded(Box(2));
  AddAdded(Box(4));
  Scene.Added[1]->Impostor = 0;
}

TEST(PhysicsPlay, TheFixedGeometryScript) {
  const physics_test::PhysicsSettings settings;
  // What the generator and the voxel object hold after the frame, in each executor.
  std::vector<int> counts;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/fixed.qes"), FixedScene, 1,
                                          &differences, [&counts](Program*) {
                                            counts.push_back(PhysicGEN.nVertices);
                                            counts.push_back(PhysicGEN.nFaces);
                                            counts.push_back(Scene.VoxelObject ? Scene.VoxelObject->nVertices : -1);
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "0", "0", "0", "0", "-1", "0", "0", "0", "0", "0", "-1"}));
  CObject3D* cube = Box(0);
  // Three cubes, the 3 x 4 function grid, the 2 x 3 byte grid, and the 3 x 2 one added by addVoxel.
  const std::vector<int> frame = {3 * cube->nVertices + 12 + 6 + 6, 3 * cube->nFaces + 12 + 4 + 4, 6};
  DeleteObject(cube);
  EXPECT_EQ(counts, (std::vector<int>{frame[0], frame[1], frame[2], frame[0], frame[1], frame[2], frame[0], frame[1],
                                      frame[2]}));
  ASSERT_EQ(run.phases.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.phases[size_t(k)].error, "") << run.phases[size_t(k)].name;
  EXPECT_EQ(run.phases[3].error, "Invalid parameter.");
  EXPECT_EQ(run.phases[3].error_fn, "setupVoxelObjectFromCharPtr");
  SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{nullptr};
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  settings.Restore();
}

// A world object and an added object, each with its collision copy.
void EnvironmentsScene() {
  FixedScene();
  Scene.WorldPhysicObjects[0] = Box(0);
  Scene.AddedPhysicObjects[0] = Box(2);
}

TEST(PhysicsPlay, TheEnvironmentsScript) {
  const physics_test::PhysicsSettings settings;
  // What the LOOP frame left of environments 0 to 2 and the added object's copy.
  std::vector<float> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::FixtureScript("scriptapi/physics/environments.qes"), EnvironmentsScene, 1, &differences,
      [&seen](Program*) {
        const CObject3D* mesh = Scene.WorldPhysicEnv[0];
        const CObject3D* copy = Scene.AddedPhysicObjects[0];
        seen = {mesh->Coo.x, mesh->Coo.z, mesh->Rot.y, float(mesh->Status), float(Scene.PhysicFollowed[0]),
                Scene.PhysicEnvironments[1] ? 1.0f : 0.0f, Scene.PhysicEnvironments[2] ? 1.0f : 0.0f,
                copy->Coo.y, copy->Rot.y, float(copy->Key2), copy->KeyRatio};
      });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "0", "0", "0", "-1", "0", "0", "0", "0", "0",
                                      "0 props in 1 env of g(4.500)", "~1e+07", "0", "0", "0", "0", "0", "0", "0",
                                      "0", "0", "0", "-1"}));
  EXPECT_EQ(seen, (std::vector<float>{1, 3, 45, 1, 666, 1, 0, 2, 90, 1, 0.5f}));
  ASSERT_EQ(run.phases.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.phases[size_t(k)].error, "") << run.phases[size_t(k)].name;
  EXPECT_EQ(run.phases[3].error, "Parameters not initialized.");
  EXPECT_EQ(run.phases[3].error_fn, "deleteEnvPhysic");
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  settings.Restore();
}

TEST(PhysicsPlay, TheSteppingScript) {
  const physics_test::PhysicsSettings settings;
  // The accumulator and the callback left after the frame, in each executor.
  std::vector<float> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/stepping.qes"), FixedScene, 1,
                                          &differences, [&seen](Program*) {
                                            seen.push_back(Scene.PhysicAccumulator[0]);
                                            seen.push_back(Scene.PhysicCallback[0] ? 1.0f : 0.0f);
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  // 3.5 gives 3 steps and leaves 0.5; 0.75 runs none; 2.25 runs 2 without the callback.
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "0", "0", "3", "0", "3", "0", "0", "3", "0", "0"}));
  ASSERT_EQ(seen.size(), 6u);
  for (size_t k = 0; k < 6; k += 2) {
    EXPECT_NEAR(seen[k], 0.25f, 1e-5f);
    EXPECT_EQ(seen[k + 1], 0.0f);
  }
  ASSERT_EQ(run.phases.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.phases[size_t(k)].error, "") << run.phases[size_t(k)].name;
  EXPECT_EQ(run.phases[3].error, "Overbounds (calculateEnvPhysic in CLOSE) 8192 of [0..8192]");
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  settings.Restore();
}

TEST(PhysicsPlay, TheMatrixAndEulerScript) {
  const play::Run run = play::PlayFixture("scriptapi/physics/eulers.qes", FixedScene);
  const std::vector<std::string> t = play::EmittedTexts(run);
  ASSERT_EQ(t.size(), 24u) << ::testing::PrintToString(t);
  EXPECT_EQ(t[1], "~1,~0,~0,~1,~0,~1,~0,~2,~0,~0,~1,~3,~0,~0,~0,~1");
  EXPECT_EQ(t[3], "~1,~2,~3");
  EXPECT_EQ(t[10], "~0,~0,~90");  // 30 then 60 degrees about z
  EXPECT_EQ(t[13], "~0,~0,~45");
  EXPECT_EQ(t[15], "~0,~0,~70");  // combined, in both degree forms
  EXPECT_EQ(t[17], "~0,~0,~70");
  EXPECT_EQ(t[19], "~0,~0,~0.75");
  EXPECT_EQ(t[21], "~0,~0,~0");  // no direction
  EXPECT_EQ(t[23], "~0,~0,~0");  // no such orientation
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
}

TEST(PhysicsPlay, TheAddedUtilitiesScript) {
  // The table after the frame, in each executor: the count, the copy's kind,
  // the impostor's source and the impostor's shape kind.
  std::vector<int> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/addedutils.qes"), FixedScene, 1,
                                          &differences, [&seen](Program*) {
                                            seen = {Scene.nbAdded, Scene.AddedProps[2], Scene.Added[3]->Impostor,
                                                    Scene.AddedProps[3], Scene.AddedEnvironments[0]};
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"2", "3", "0", "~-0.5,~-0.5,~-0.5", "~0.5,~0.5,~0.5",
                                                               "0", "0", "0"}));
  EXPECT_EQ(seen, (std::vector<int>{4, 6, 0, 4, -666}));
  ASSERT_EQ(run.phases.size(), 4u);
  EXPECT_EQ(run.phases[3].error, "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(run.phases[3].error_fn, "duplicateAdded");
}

}  // namespace
