// The family's play scripts (tests/fixtures/scriptapi/physics/*.qes) played in
// the three executors on a small scene: they agree, leave the geometry counted
// by hand, and stop on the refusals they end with.
#include <math.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"
#include "physics/prop.h"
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
  SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{};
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
  SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{};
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

namespace {

// Gravity is along +y: a floor of side 10 whose face at y = 3 bodies fall onto;
// unit cube 0 at (0, 1.5, 0), a cube of side 2 at (0.3, -1.3, 0) behind it, cubes
// of side 2 at (4, 0, 0) and (-4, 0, 0); clone 0 of added object 0 at (2, 1, 0)
// and clone 1 of no added object.
void BodiesScene() {
  SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{};
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  Scene.resetClones();
  AddWorld(physics_test::Cube(10, 0, 8, 0));
  AddAdded(physics_test::Cube(1, 0, 1.5f, 0));
  AddAdded(physics_test::Cube(2, 0.3f, -1.3f, 0));
  AddAdded(physics_test::Cube(2, 4, 0, 0));
  AddAdded(physics_test::Cube(2, -4, 0, 0));
  for (int k = 0; k < 4; ++k) Scene.AddedVisible[k] = 1;
  Scene.Clones[0].Source = 0;
  Scene.Clones[0].CloneKind = 2;
  Scene.Clones[0].Position.Init(2, 1, 0);
  Scene.nbClones = 2;
}

// The play's end: clones and scene emptied, the settings put back.
void EndPlay(const physics_test::PhysicsSettings& settings) {
  Scene.resetClones();
  SCRIPT_PHYSICS_HOOKS = ScriptPhysicsHooks{};
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  settings.Restore();
}

TEST(PhysicsPlay, ThePropsScript) {
  const physics_test::PhysicsSettings settings;
  std::vector<int> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/props.qes"), BodiesScene, 1,
                                          &differences, [&seen](Program*) {
                                            seen = {Scene.nbAdded, Scene.Clones[0].Prop ? 1 : 0,
                                                    Scene.Impostors[0] ? Scene.Impostors[0]->Source : -1,
                                                    Scene.WorldPhysicObjects[0] ? 1 : 0, Scene.Clones[0].PivotsMode};
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  // Masses 10 x sqrt(1) and 10 x sqrt(8); mesh 0 the floor, 1 the first world copy (made inert
  // by the second, 2), 3 object 1's copy, 4 the water, 5 the clone's copy of object 0.
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "0", "~10", "~28.2843", "0", "0",
                                      "2 props in 1 env of g(9.810)", "0", "-1", "0", "0", "0", "0", "3", "0", "4",
                                      "0", "5", "0", "0", "4 props in 6 env of g(9.810)", "2", "-1"}));
  EXPECT_EQ(seen, (std::vector<int>{6, 1, 0, 0, 1}));
  ASSERT_EQ(run.phases.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.phases[size_t(k)].error, "") << run.phases[size_t(k)].name;
  EXPECT_EQ(run.phases[3].error, "Parameters not initialized.");
  EXPECT_EQ(run.phases[3].error_fn, "addAddedToEnvPhysic");
  EndPlay(settings);
}

TEST(PhysicsPlay, TheBodiesScript) {
  const physics_test::PhysicsSettings settings;
  std::vector<int> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/bodies.qes"), BodiesScene, 1,
                                          &differences, [&seen](Program*) {
                                            const CPhysic* env = Scene.PhysicEnvironments[0];
                                            seen = {env ? env->nObjects : -1, Scene.Clones[0].Prop ? 1 : 0,
                                                    Scene.Impostors[0] ? 1 : 0, Scene.AddedBodies[1] ? 1 : 0};
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> t = play::EmittedTexts(run);
  ASSERT_EQ(t.size(), 60u) << ::testing::PrintToString(t);
  // The known answers: a speed of |(1, 2, 3)|; 90 degrees about z read back, with 1 in script element 1
  // and -1 in element 4 and the translation in 3, 7 and 11; a mass of 0.2 x 10; gravity on mass 2 and
  // the push (0, 0, 2) x 2 x 9.81; the clone's mass 0.5 x 10; the impostor at p = (0, 6, 0), static
  // after its velocity is set, with the rest value 1 and object 0's mass.
  const std::vector<std::pair<size_t, std::string>> known = {
      {2, "~1,~2,~3"},
      {4, "~3.74166"},
      {8, "~1,~2,~3"},
      {11, "~0,~0,~90"},
      {13, "~-1.19209e-07,~1,~0,~1,~-1,~-1.19209e-07,~0,~2,~0,~0,~1,~3,~0,~0,~0,~1"},
      {16, "~2"},
      {20, "~0,~19.62,~0"},
      {22, "0"},
      {23, "1"},
      {28, "~0,~0,~39.24"},
      {35, "1"},
      {41, "~5"},
      {43, "0"},
      {45, "1"},
      {46, "~0,~6,~0"},
      {51, "~0,~1,~0"},
      {53, "pos: 0.000 6.000 0.000 v: 0.000 1.000 0.000 w: 0.000 0.000 0.000 / 1 / m: 10.000 -> STATIC"},
      {59, "-1"}};
  for (const auto& k : known) EXPECT_EQ(t[k.first], k.second) << "emitted value " << k.first;
  ASSERT_EQ(run.phases.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.phases[size_t(k)].error, "") << run.phases[size_t(k)].name;
  EXPECT_EQ(run.phases[3].error, "Parameters not initialized.");
  EXPECT_EQ(run.phases[3].error_fn, "propDynamic");
  // Props 0 and 1 in, then 1 taken out, the clone and impostor bodies released.
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 1}));
  EndPlay(settings);
}

TEST(PhysicsPlay, TheEventsScript) {
  const physics_test::PhysicsSettings settings;
  std::vector<float> rest;
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/physics/events.qes"), BodiesScene, 4, &differences,
                        [&rest](Program*) { rest.push_back(Scene.AddedBodies[0]->position.y); });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> t = play::EmittedTexts(run);
  ASSERT_EQ(t.size(), 2u + 4u * 24u + 1u) << ::testing::PrintToString(t);
  const auto at = [&t](int frame, int k) { return std::stoi(t[size_t(2 + frame * 24 + k)]); };
  // Prop 0 lands on the floor and the clone on it in the first frame; prop 1 lands on prop 0 by the second.
  EXPECT_GT(at(0, 2), 0);
  EXPECT_GT(at(0, 5), 0);
  EXPECT_EQ(at(0, 4), 0);
  EXPECT_GT(at(1, 4), 0);
  EXPECT_EQ(at(1, 3), at(1, 4)) << "its only body contacts are with prop 1";
  EXPECT_EQ(at(3, 22), 1) << "prop 0 rests at the end";
  // Unit cube 0's sphere (radius sqrt(3) / 2) rests on the floor's face at y = 3, in each executor.
  ASSERT_EQ(rest.size(), 12u);
  for (size_t k = 3; k < 12; k += 4) EXPECT_NEAR(rest[k], 3 - sqrtf(3) / 2, 0.01f) << k;
  ASSERT_EQ(run.phases.size(), 10u);  // OPEN, four LOOP and FRAME pairs, CLOSE
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(run.phases[k].error, "") << run.phases[k].name;
  EXPECT_EQ(run.phases[9].error, "Parameters not initialized.");
  EXPECT_EQ(run.phases[9].error_fn, "testCollisionEnv");
  EndPlay(settings);
}

TEST(PhysicsPlay, TheBreakingScript) {
  const physics_test::PhysicsSettings settings;
  std::vector<int> seen;
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/physics/breaking.qes"), BodiesScene, 1,
                                          &differences, [&seen](Program*) {
                                            seen = {Scene.nbAdded, Scene.AddedVisible[2], Scene.AddedVisible[3],
                                                    Scene.PhysicEnvironments[0]->nObjects};
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
  // Back to the four objects play started with; the broken two hidden, their bodies out.
  EXPECT_EQ(seen, (std::vector<int>{4, 0, 0, 0}));
  ASSERT_EQ(run.phases.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.phases[size_t(k)].error, "") << run.phases[size_t(k)].name;
  EXPECT_EQ(run.phases[3].error, "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(run.phases[3].error_fn, "destroyAdded");
  EndPlay(settings);
}

}  // namespace
