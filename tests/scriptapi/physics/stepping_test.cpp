// The stepping of environments called directly, with the engine's step
// observed: how many steps of which length a frame time gives, the mesh placed
// between its poses at each, the time left and the skip-frame requests, the
// mesh survey, the callback and what it may not do to its own environment,
// times that are not finite, the followed world object and the props written
// back.
#include <math.h>

#include <string>
#include <vector>

#include "physics/physic.h"
#include "physics/steps.h"  // Required for: SKIPFRAMECAUSEPROCESSING
#include "physics_fixture.h"
#include "scene/anim.h"
#include "scene_tables.h"
#include "scriptapi/physics/stepping.h"

namespace physics_test {
namespace {

// What each observed step saw: its length and the mesh object's x.
struct Seen {
  float dt, x;
};
std::vector<Seen> seen;
CObject3D* watched = nullptr;
void Observe(CPhysic*, float dt) { seen.push_back({dt, watched ? watched->Coo.x : 0.0f}); }

class Stepping : public PhysicsTest {
 protected:
  const char* Functions() const override {
    return "int hits;\nint result;\n"
           "void hit()\n{\nhits = hits + 1;\n}\n"
           "void killer()\n{\nresult = deleteEnvPhysic(0);\n}\n"
           "void builder()\n{\nresult = createEnvPhysicVoid(0);\n}\n"
           "void nested()\n{\nhits = hits + 1;\nresult = calculateEnvPhysic(0, 5.0);\n}\n";
  }
  void SetUp() override {
    PhysicsTest::SetUp();
    seen.clear();
    watched = nullptr;
    SCRIPT_PHYSICS_STEP = Observe;
    SKIPFRAMECAUSEPROCESSING = 0;
    PHYSIC_FULL_PROCESSING = 0;
  }
  void TearDown() override {
    SCRIPT_PHYSICS_STEP = ScriptPhysicsStep;
    SKIPFRAMECAUSEPROCESSING = 0;
    seen.clear();
    watched = nullptr;
    PhysicsTest::TearDown();
  }
  // Environment 0 from a unit cube whose mesh object moves from x = 0 (its
  // recorded pose) to x = 1 (its own), interpolated (followed 666).
  CObject3D* MovingMesh() {
    PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
    CObject3D* c = Cube();
    c->Calculate();
    PhysicGEN.AddCalc(c);
    DeleteObject(c);
    EXPECT_EQ(script_create_env_physic(Args().I(0).get()), 0);
    CObject3D* mesh = Scene.WorldPhysicEnv[0];
    Scene.PhysicEnvironments[0]->meshes[0].Coo.Init(0, 0, 0);
    mesh->Coo.Init(1, 0, 0);
    mesh->Status = 1;
    Scene.PhysicFollowed[0] = 666;
    watched = mesh;
    return mesh;
  }
  int Calculate(int n, float dt) { return script_calculate_env_physic(Args().I(n).F(dt).get()); }
};

TEST_F(Stepping, AFrameTimeGivesItsStepsLengthsAndPoses) {
  struct Case {
    float A;
    bool full;
    int steps;
    float dt, left;
    int skip;
  } cases[] = {
      {3.5f, false, 3, 0.035f, 0.5f, 0},
      {5, false, 2, 5 * 0.014583332f, 0.4f, 0},
      {9, false, 2, 9 * 0.014583332f, 0.4f, 1},
      {13, false, 2, 13 * 0.014583332f, 0.4f, 2},
      {1, false, 0, 0, 1, 0},
      {20, true, 19, 0.035f, 1, 0},
      {5000.5f, true, 1000, 0.035f, 1, 0},  // one call's bound; the rest is dropped
  };
  for (const Case& c : cases) {
    EmptyScene();
    seen.clear();
    SKIPFRAMECAUSEPROCESSING = 0;
    PHYSIC_FULL_PROCESSING = c.full;
    MovingMesh();
    EXPECT_EQ(Calculate(0, c.A), 0);
    ASSERT_EQ(int(seen.size()), c.steps) << c.A;
    for (int k = 0; k < c.steps; ++k) {
      EXPECT_FLOAT_EQ(seen[size_t(k)].dt, c.dt) << c.A << " step " << k;
      if (k < 20) EXPECT_NEAR(seen[size_t(k)].x, float(k + 1) / truncf(c.A), 1e-5f) << c.A << " step " << k;
    }
    EXPECT_NEAR(Scene.PhysicAccumulator[0], c.left, 1e-5f) << c.A;
    EXPECT_EQ(SKIPFRAMECAUSEPROCESSING, c.skip) << c.A;
  }
}

TEST_F(Stepping, TheTimeLeftCarriesToTheNextCall) {
  MovingMesh();
  for (float dt : {0.6f, 0.6f, 0.6f}) EXPECT_EQ(Calculate(0, dt), 0);
  EXPECT_EQ(seen.size(), 1u) << "1.2 owed after the second call: one step";
  EXPECT_NEAR(Scene.PhysicAccumulator[0], 0.8f, 1e-5f);
}

TEST_F(Stepping, AnAbsentEnvironmentOrATimeNotFiniteChangesNothing) {
  Scene.PhysicAccumulator[3] = 0.5f;
  EXPECT_EQ(Calculate(3, 2), 0);
  EXPECT_EQ(Scene.PhysicAccumulator[3], 0.5f);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(Calculate(8192, 2), 0);
  EXPECT_EQ(Error(), "Overbounds (calculateEnvPhysic in LOOP) 8192 of [0..8192]");
  MovingMesh();
  Scene.PhysicAccumulator[0] = 0.5f;
  for (float dt : {NAN, INFINITY, -INFINITY, 3.0e38f}) {
    if (dt == 3.0e38f) Scene.PhysicAccumulator[0] = 3.0e38f;
    const float before = Scene.PhysicAccumulator[0];
    EXPECT_EQ(Calculate(0, dt), 0);
    EXPECT_EQ(Scene.PhysicAccumulator[0], before) << dt;
  }
  EXPECT_TRUE(seen.empty());
}

TEST_F(Stepping, MeshesOfAStillEnvironmentAreMarkedStatic) {
  CObject3D* mesh = MovingMesh();
  Scene.PhysicFollowed[0] = -1;
  mesh->Moved = 1;
  EXPECT_EQ(Calculate(0, 0.5f), 0);  // no step: the survey still runs
  EXPECT_EQ(Scene.PhysicEnvironments[0]->meshes[0].Fixed, 1);
  EXPECT_EQ(mesh->Moved, 0);
  EXPECT_EQ(Calculate(0, 3), 0);
  EXPECT_EQ(mesh->Coo.x, 1) << "not interpolated";
  // Followed: a move above the tolerance marks it changed.
  Scene.PhysicFollowed[0] = 666;
  EXPECT_EQ(Calculate(0, 0.1f), 0);
  EXPECT_EQ(Scene.PhysicEnvironments[0]->meshes[0].Fixed, 0);
  EXPECT_EQ(mesh->Moved, 1);
}

TEST_F(Stepping, TheCallbackRunsAfterEachStep) {
  MovingMesh();
  EXPECT_EQ(script_calculate_env_physic_setfn(Args().I(0).T("hit").get()), 0);
  ASSERT_NE(Scene.PhysicCallback[0], nullptr);
  Global("hits").ival = 0;
  EXPECT_EQ(Calculate(0, 3.5f), 0);
  EXPECT_EQ(Global("hits").ival, 3);
  EXPECT_EQ(script_calculate_env_physic_unsetfn(Args().I(0).get()), 0);
  EXPECT_EQ(Scene.PhysicCallback[0], nullptr);
  EXPECT_EQ(script_calculate_env_physic_setfn(Args().I(0).T("hit").get()), 0);
  EXPECT_EQ(script_calculate_env_physic_setfn(Args().I(0).T("nobody").get()), 0);
  EXPECT_EQ(Scene.PhysicCallback[0], nullptr) << "a name no function bears leaves none";
  EXPECT_EQ(Error(), "");
}

TEST_F(Stepping, ACallbackMayNotFreeOrStepItsOwnEnvironment) {
  struct Case {
    const char* callback;
    int result;
    const char* error;
  } cases[] = {{"killer", -1, "Parameters not initialized."},
               {"builder", -1, "Parameters not initialized."},
               {"nested", 0, ""}};
  for (const Case& c : cases) {
    EmptyScene();
    ClearErrors();
    function_in_execution = program_.loop;
    MovingMesh();
    CPhysic* env = Scene.PhysicEnvironments[0];
    script_calculate_env_physic_setfn(Args().I(0).T(c.callback).get());
    Global("hits").ival = 0;
    Global("result").ival = 7;
    EXPECT_EQ(Calculate(0, 2.5f), 0);
    EXPECT_EQ(Global("result").ival, c.result) << c.callback;
    EXPECT_EQ(Error(), c.error) << c.callback;
    EXPECT_EQ(Scene.PhysicEnvironments[0], env) << c.callback;
    EXPECT_EQ(seen.size(), 2u) << c.callback << ": the nested call runs no step";
    seen.clear();
  }
  EXPECT_EQ(Global("hits").ival, 2);
  // Outside the step the same calls act.
  ClearErrors();
  EXPECT_EQ(script_delete_env_physic(Args().I(0).get()), 0);
}

TEST_F(Stepping, TheFollowedWorldObjectMovesAlongItsKeys) {
  MovingMesh();
  CObject3D* w = Scene.World[AddWorld(Cube())];
  Scene.WorldAnimated[0] = 1;
  CVector positions[2] = {{0, 0, 0}, {2, 0, 4}}, rotations[2] = {{0, 0, 0}, {0, 90, 0}};
  CVector* const keptPositions = Anim.positionKeys[0];
  CVector* const keptRotations = Anim.rotationKeys[0];
  const int keptFrames = Anim.nbFrames, keptSpeed = Anim.speed;
  Anim.nbFrames = 2;
  Anim.speed = 100;
  Anim.positionKeys[0] = positions;
  Anim.rotationKeys[0] = rotations;
  Scene.PhysicFollowed[0] = 0;
  Scene.PhysicFollowTime[0] = 0.5f;
  EXPECT_EQ(Calculate(0, 1.5f), 0);
  EXPECT_EQ(w->EnvPhysic, 1);
  EXPECT_NEAR(w->Coo.x, 1, 1e-5f);
  EXPECT_NEAR(w->Coo.z, 2, 1e-5f);
  EXPECT_NEAR(w->Rot.y, 45, 1e-4f);
  EXPECT_NEAR(Scene.WorldPhysicEnv[0]->Coo.z, 2, 1e-5f) << "the mesh object follows";
  EXPECT_NEAR(Scene.PhysicFollowTime[0], 0.6f, 1e-5f);
  // The time wraps at the key count.
  Scene.PhysicFollowTime[0] = 1.95f;
  EXPECT_EQ(Calculate(0, 1.5f), 0);
  EXPECT_NEAR(Scene.PhysicFollowTime[0], 0.05f, 1e-5f);
  Anim.positionKeys[0] = keptPositions;
  Anim.rotationKeys[0] = keptRotations;
  Anim.nbFrames = keptFrames;
  Anim.speed = keptSpeed;
}

TEST_F(Stepping, PropsGetTheirBodiesMatricesEvenWithoutAStep) {
  MovingMesh();
  for (int k = 0; k < 3; ++k) AddAdded(Cube());
  CPhysicObject* body = new CPhysicObject;
  body->position.Init(1, 2, 3);
  Scene.AddedBodies[0] = body;
  Scene.AddedEnvironments[0] = 0;
  Scene.AddedEnvironments[1] = 0;  // its body is gone
  Scene.AddedEnvironments[2] = 5;
  Scene.Added[1]->Flags = Scene.Added[2]->Flags = 0;
  Scene.PhysicMatricesWritten = 0;
  EXPECT_EQ(Calculate(0, 1), 0);
  EXPECT_TRUE(seen.empty());
  const CMatrix m = body->ActualMatrix();
  EXPECT_EQ(Scene.Added[0]->Flags, 512);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Scene.Added[0]->M.m[k], m.m[k]) << k;
  EXPECT_EQ(Scene.Added[1]->Flags, 0);
  EXPECT_EQ(Scene.Added[2]->Flags, 0);
  EXPECT_EQ(Scene.PhysicMatricesWritten, 1);
}

}  // namespace
}  // namespace physics_test
