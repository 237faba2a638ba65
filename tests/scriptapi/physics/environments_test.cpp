// Physics environments called directly: what each creator builds from the
// fixed geometry or a world object and with which settings, what each keeps or
// destroys, the mesh objects released, deletion, gravity, fluids and planes,
// the follow built-ins and the copies they move, the levels and the text of a
// read, the settings' switches, and numbers outside the slots.
#include <functional>
#include <string>
#include <vector>

#include "mesh/object/deletehook.h"
#include "physics/physic.h"
#include "physics_fixture.h"
#include "scene_tables.h"

namespace physics_test {
namespace {

std::vector<CObject3D*> released;
bool Record(CObject3D* o) {
  released.push_back(o);
  return false;
}

class Environments : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    released.clear();
    ENV_RESPONSE = 0.3f, ENV_FRICTION = 0.3f, PHYSIC_ITERATIONS = 10, STATIC_METHOD_VALUE = 1, PHYSIC_LOD = 0;
    PHYSIC_APPROXIMATION = EnabledScaledTime = 0;
    SCALE_TIME_MUL = 2;
  }
  void TearDown() override {
    DeleteObjectHook = nullptr;
    PhysicsTest::TearDown();
    released.clear();
  }
  // The generator holding a unit cube at (0, 1, 0).
  void FillGenerator() {
    CObject3D* c = Cube(1, 0, 1, 0);
    c->Calculate();
    PhysicGEN.AddCalc(c);
    DeleteObject(c);
  }
  CPhysic* Env(int n) { return Scene.PhysicEnvironments[n]; }
  int Create(int n) { return script_create_env_physic(Args().I(n).get()); }
};

TEST_F(Environments, CreatorsBuildFromTheirGeometryWithTheSettings) {
  FillGenerator();
  AddWorld(Cube(2, 5, 0, 0));
  PHYSIC_ITERATIONS = 4;
  STATIC_METHOD_VALUE = 7;
  PHYSIC_LOD = 2;
  EnabledScaledTime = 1;
  SCALE_TIME_MUL = 3;
  PHYSIC_APPROXIMATION = 1;
  ENV_RESPONSE = 0.25f;
  ENV_FRICTION = 0.75f;
  const int cubeFaces = PhysicGEN.nFaces;
  struct Case {
    int (*call)(Variable*);
    std::vector<float> args;  // after the number (and the world object)
    int meshes, faces;
    float response, friction;
    bool moved;
  } cases[] = {
      {script_create_env_physic, {}, 1, cubeFaces, 0.25f, 0.75f, true},
      {script_create_env_physic_void, {}, 0, 0, 0, 0, false},
      {script_create_env_physic2, {0.5f, 0.125f}, 1, cubeFaces, 0.5f, 0.125f, false},
      {script_create_env_physic3, {0.6f, 0.4f}, 1, Scene.World[0]->nFaces, 0.6f, 0.4f, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    Scene.PhysicFollowed[n] = 3;
    Scene.PhysicAccumulator[n] = 5;
    Args a;
    a.I(n);
    if (c.call == script_create_env_physic3) a.I(0);  // the world object
    for (float v : c.args) a.F(v);
    ASSERT_EQ(c.call(a.get()), 0) << n;
    const CPhysic* env = Env(n);
    ASSERT_NE(env, nullptr) << n;
    EXPECT_EQ(env->nMeshes, c.meshes) << n;
    EXPECT_EQ(env->gravity, 9.81f);
    EXPECT_EQ(env->iterations, 4);
    EXPECT_EQ(env->staticCount, 7);
    EXPECT_EQ(env->lod, 2);
    EXPECT_EQ(env->scaleTimeEnabled, 1);
    EXPECT_EQ(env->scaleTimeMul, 3.0f);
    EXPECT_EQ(env->approximateTimeCollision, 1);
    EXPECT_EQ(env->eventsEnabled, 1);
    EXPECT_EQ(env->stabilization, 1);
    EXPECT_EQ(Scene.PhysicFollowed[n], -1);
    EXPECT_EQ(Scene.PhysicAccumulator[n], 0);
    if (c.meshes) {
      CObject3D* mesh = Scene.WorldPhysicEnv[n];
      ASSERT_NE(mesh, nullptr);
      EXPECT_EQ(env->meshes[0].Object, mesh);
      EXPECT_EQ(mesh->nFaces, c.faces) << n;
      EXPECT_EQ(env->meshes[0].Response, c.response) << n;
      EXPECT_EQ(env->meshes[0].Friction, c.friction) << n;
    } else {
      EXPECT_EQ(Scene.WorldPhysicEnv[n], nullptr);
    }
    ++n;
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Environments, AnEmptyGeneratorDestroysTheOldEnvironmentAndGivesMinusOne) {
  FillGenerator();
  ASSERT_EQ(Create(3), 0);
  EXPECT_EQ(script_reset_fixed_objects(Args().get()), 0);
  EXPECT_EQ(Create(3), -1);
  EXPECT_EQ(Env(3), nullptr);
  EXPECT_EQ(script_create_env_physic2(Args().I(3).F(0).F(0).get()), -1);
  EXPECT_EQ(Env(3), nullptr);
  EXPECT_EQ(Error(), "") << "without a message";
}

TEST_F(Environments, TheParamsCreatorsKeepAnEnvironmentThatIsThere) {
  FillGenerator();
  AddWorld(Cube());
  ASSERT_EQ(Create(0), 0);
  CPhysic* env = Env(0);
  CPhysicObject body;
  ASSERT_EQ(env->NewObject(&body), 0);
  EXPECT_EQ(script_create_env_physic2(Args().I(0).F(1).F(1).get()), 0);
  EXPECT_EQ(script_create_env_physic3(Args().I(0).I(0).F(1).F(1).get()), 0);
  EXPECT_EQ(Env(0), env);
  EXPECT_EQ(env->nObjects, 1);
  // A world object outside the table: -1 and no message.
  for (int k : {-1, 1, 8192}) EXPECT_EQ(script_create_env_physic3(Args().I(1).I(k).F(1).F(1).get()), -1) << k;
  EXPECT_EQ(Env(1), nullptr);
  EXPECT_EQ(Error(), "");
  env->nObjects = 0;
}

TEST_F(Environments, ANewMeshObjectReleasesTheOldOneAndDeletionReleasesBoth) {
  FillGenerator();
  ASSERT_EQ(Create(2), 0);
  CObject3D* first = Scene.WorldPhysicEnv[2];
  DeleteObjectHook = Record;
  ASSERT_EQ(Create(2), 0);
  EXPECT_NE(Scene.WorldPhysicEnv[2], first);
  EXPECT_EQ(released, std::vector<CObject3D*>{first}) << "the rebuilt environment's old mesh object is released";
  released.clear();
  CObject3D* second = Scene.WorldPhysicEnv[2];
  // The void creator keeps the mesh object; deletion releases it.
  ASSERT_EQ(script_create_env_physic_void(Args().I(2).get()), 0);
  EXPECT_EQ(Scene.WorldPhysicEnv[2], second);
  EXPECT_TRUE(released.empty());
  EXPECT_EQ(script_delete_env_physic(Args().I(2).get()), 0);
  EXPECT_EQ(Env(2), nullptr);
  EXPECT_EQ(Scene.WorldPhysicEnv[2], nullptr);
  EXPECT_EQ(released, std::vector<CObject3D*>{second});
  EXPECT_EQ(script_delete_env_physic(Args().I(2).get()), -1);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  EXPECT_EQ(ErrorFn(), "deleteEnvPhysic");
}

TEST_F(Environments, NumbersOutsideTheSlotsAreRefusedWithTheAbsentResult) {
  struct Case {
    int (*call)(Variable*);
    const char* name;
    int result;
  } cases[] = {
      {script_create_env_physic, "createEnvPhysic", -1},
      {script_create_env_physic_void, "createEnvPhysicVoid", -1},
      {script_create_env_physic2, "createEnvPhysicParams", -1},
      {script_create_env_physic3, "createEnvPhysicWOParams", -1},
      {script_delete_env_physic, "deleteEnvPhysic", -1},
      {script_set_env_physic_gravity, "setEnvGravity", 0},
      {script_env_params_fluid, "setEnvParamsFluid", -1},
      {script_add_plane, "addPlane", 0},
      {script_add_plane_water, "addPlaneWater", 0},
      {script_set_env_transformation_wo, "setEnvTransformationWO", -1},
      {script_set_env_position, "setEnvPosition", -1},
      {script_set_env_rotation, "setEnvRotation", -1},
      {script_set_env_position_void, "setEnvWOPosition", -1},
      {script_set_env_rotation_void, "setEnvWORotation", -1},
      {script_set_env_position_void2, "setEnvAddPosition", -1},
      {script_set_env_rotation_void2, "setEnvAddRotation", -1},
      {script_get_env_nfo, "getEnvInfos", -1},
  };
  FillGenerator();
  AddWorld(Cube());
  for (int n : {-1, 8192, -2147483647 - 1})
    for (const Case& c : cases) {
      ClearErrors();
      function_in_execution = program_.loop;
      Args a;
      a.I(n).I(0).F(1).F(1).F(1).F(1);
      EXPECT_EQ(c.call(a.get()), c.result) << c.name << " " << n;
      EXPECT_EQ(Error(), "Overbounds (" + std::string(c.name) + " in LOOP) " + std::to_string(n) + " of [0..8192]")
          << c.name;
    }
  ClearErrors();
  function_in_execution = program_.loop;
  EXPECT_EQ(script_down_env_physic(Args().I(8192).get()), 10000000.0f);
  EXPECT_EQ(Error(), "Overbounds (ydownEnvPhysic in LOOP) 8192 of [0..8192]");
  for (CPhysic* env : Scene.PhysicEnvironments) ASSERT_EQ(env, nullptr);
}

TEST_F(Environments, AbsentEnvironmentsAreIgnoredOrRefusedAsEachBuiltInSays) {
  struct Case {
    int (*call)(Variable*);
    int result;
    const char* error;
  } cases[] = {
      {script_set_env_physic_gravity, 0, ""},
      {script_add_plane, 0, ""},
      {script_add_plane_water, 0, ""},
      {script_env_params_fluid, -1, "Parameters not initialized."},
      {script_set_env_transformation_wo, -1, "Parameters not initialized."},
      {script_set_env_position, -1, "Parameters not initialized."},
      {script_set_env_rotation, -1, "Parameters not initialized."},
      {script_set_env_position_void, -1, "Parameters not initialized."},
      {script_set_env_position_void2, -1, "Parameters not initialized."},
  };
  AddWorld(Cube());
  AddAdded(Cube());
  // Environment 4 absent; environment 5 made without a mesh object, which the
  // placing and following built-ins reach through.
  ASSERT_EQ(script_create_env_physic_void(Args().I(5).get()), 0);
  for (int n : {4, 5})
    for (const Case& c : cases) {
      const bool needsMesh = c.call != script_set_env_physic_gravity && c.call != script_add_plane &&
                             c.call != script_add_plane_water && c.call != script_env_params_fluid;
      if (n == 5 && !needsMesh) continue;
      ClearErrors();
      EXPECT_EQ(c.call(Args().I(n).I(0).F(1).F(2).F(3).F(4).get()), c.result) << n;
      EXPECT_EQ(Error(), c.error) << n;
    }
  Args text;
  text.I(4).T("kept");
  ClearErrors();
  EXPECT_EQ(script_get_env_nfo(text.get()), -1);
  EXPECT_EQ(text.Text(1), "kept");
  EXPECT_EQ(Error(), "Parameters not initialized.");
  ClearErrors();
  EXPECT_EQ(script_down_env_physic(Args().I(4).get()), 10000000.0f);
  EXPECT_EQ(Error(), "");
}

TEST_F(Environments, GravityFluidsPlanesAndTheLowLevelReachTheEngine) {
  ASSERT_EQ(script_create_env_physic_void(Args().I(0).get()), 0);
  CPhysic* env = Env(0);
  EXPECT_EQ(script_set_env_physic_gravity(Args().I(0).F(3.5f).get()), 0);
  EXPECT_EQ(env->gravity, 3.5f);
  EXPECT_EQ(script_env_params_fluid(Args().I(0).F(0.1f).F(0.2f).F(0.3f).get()), 0);
  EXPECT_EQ(env->fluidDrag, 0.1f);
  EXPECT_EQ(env->fluidDensity, 0.2f);
  EXPECT_EQ(env->fluidRange, 0.3f);
  ENV_RESPONSE = 0.4f;
  ENV_FRICTION = 0.6f;
  EXPECT_EQ(script_add_plane(Args().I(0).F(0).F(1).F(0).F(0).get()), 0);
  EXPECT_EQ(script_add_plane_water(Args().I(0).F(0).F(1).F(0).F(-2).F(0.5f).get()), 0);
  ASSERT_EQ(env->nPlanes, 2);
  EXPECT_EQ(env->planeResponse[0], 0.4f);
  EXPECT_EQ(env->planeFriction[0], 0.6f);
  EXPECT_LT(env->planeResponse[1], 0) << "a water plane";
  EXPECT_EQ(env->planeFriction[1], 0.6f);
  env->topLimit = -12.5f;
  EXPECT_EQ(script_down_env_physic(Args().I(0).get()), -12.5f);
  EXPECT_EQ(Error(), "");
}

TEST_F(Environments, InfosGiveTheBodiesMeshesAndGravityWithinTheString) {
  FillGenerator();
  ASSERT_EQ(Create(1), 0);
  CPhysicObject bodies[3];
  for (CPhysicObject& b : bodies) ASSERT_GE(Env(1)->NewObject(&b), 0);
  Args a;
  a.I(1).T("", 64);
  EXPECT_EQ(script_get_env_nfo(a.get()), 0);
  EXPECT_EQ(a.Text(1), "3 props in 1 env of g(9.810)");
  Args small;
  small.I(1).T("", 8);
  EXPECT_EQ(script_get_env_nfo(small.get()), 0);
  EXPECT_EQ(small.Text(1), "3 props");
  Env(1)->nObjects = 0;
}

TEST_F(Environments, CreatorsCapTheIterationsTheyRead) {
  for (int iterations : {1000, 1001, 2147483647}) {
    PHYSIC_ITERATIONS = iterations;
    ASSERT_EQ(script_create_env_physic_void(Args().I(0).get()), 0);
    EXPECT_EQ(Env(0)->iterations, 1000) << iterations;
  }
}

TEST_F(Environments, TheFollowBuiltInsMoveTheObjectAndItsCopy) {
  FillGenerator();
  ASSERT_EQ(Create(0), 0);
  AddWorld(Cube(1, 1, 1, 1));
  AddWorld(Cube());
  AddAdded(Cube(1, 2, 2, 2));
  Scene.WorldPhysicObjects[0] = Cube(1, 1, 1, 1);
  Scene.AddedPhysicObjects[0] = Cube(1, 2, 2, 2);
  struct Case {
    int (*call)(Variable*);
    int object;
    bool added, rotation;
    int result, followed;
    const char* error;
  } cases[] = {
      {script_set_env_position_void, 0, false, false, 0, 0, ""},
      {script_set_env_rotation_void, 0, false, true, 0, 0, ""},
      {script_set_env_position_void2, 0, true, false, 0, 666, ""},
      {script_set_env_rotation_void2, 0, true, true, 0, 666, ""},
      {script_set_env_position_void, 1, false, false, -1, -1, "Parameters not initialized."},  // no copy
      {script_set_env_position_void, 2, false, false, 0, -1, "Number of -World Objects- is overpassed."},
      {script_set_env_rotation_void2, 1, true, true, 0, -1, "Number of -Additionnals- is overpassed."},
  };
  for (const Case& c : cases) {
    ClearErrors();
    Scene.PhysicFollowed[0] = -1;
    EXPECT_EQ(c.call(Args().I(0).I(c.object).F(7).F(8).F(9).get()), c.result) << c.object;
    EXPECT_EQ(Error(), c.error) << c.object;
    EXPECT_EQ(Scene.PhysicFollowed[0], c.followed) << c.object;
    if (c.result == 0 && !*c.error) {
      CObject3D* o = c.added ? Scene.Added[c.object] : Scene.World[c.object];
      CObject3D* copy = c.added ? Scene.AddedPhysicObjects[c.object] : Scene.WorldPhysicObjects[c.object];
      const CVector& moved = c.rotation ? o->Rot : o->Coo;
      EXPECT_EQ(moved.x, 7);
      EXPECT_EQ(moved.z, 9);
      EXPECT_EQ(copy->Coo.x, o->Coo.x);
      EXPECT_EQ(copy->Rot.y, o->Rot.y);
      EXPECT_EQ(copy->Status, 1);
    }
  }
  EXPECT_EQ(Scene.World[1]->Coo.x, 7) << "moved although it has no copy";
}

TEST_F(Environments, TheMeshObjectIsPlacedAndFollowsAWorldObject) {
  FillGenerator();
  ASSERT_EQ(Create(0), 0);
  AddWorld(Cube(1, 4, 5, 6));
  Scene.World[0]->Rot.Init(10, 20, 30);
  CObject3D* mesh = Scene.WorldPhysicEnv[0];
  EXPECT_EQ(script_set_env_position(Args().I(0).F(1).F(2).F(3).get()), 0);
  EXPECT_EQ(mesh->Coo.y, 2);
  EXPECT_EQ(mesh->Status, 1);
  mesh->Status = 0;
  EXPECT_EQ(script_set_env_rotation(Args().I(0).F(4).F(5).F(6).get()), 0);
  EXPECT_EQ(mesh->Rot.z, 6);
  EXPECT_EQ(mesh->Status, 1);
  mesh->Status = 0;
  EXPECT_EQ(script_set_env_transformation_wo(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(mesh->Coo.z, 6);
  EXPECT_EQ(mesh->Rot.y, 20);
  EXPECT_EQ(mesh->Status, 1);
  EXPECT_EQ(Scene.PhysicFollowed[0], 0);
  EXPECT_EQ(script_set_env_transformation_wo(Args().I(0).I(1).get()), 0);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(Scene.PhysicFollowed[0], 0);
}

TEST_F(Environments, TheAddedCopiesTakeKeysAndPlacement) {
  AddAdded(Cube());
  AddAdded(Cube());
  Scene.AddedPhysicObjects[0] = Cube();
  CObject3D* copy = Scene.AddedPhysicObjects[0];
  copy->Status = 0;
  EXPECT_EQ(script_set_env_keys(Args().I(0).I(2).I(3).F(0.25f).get()), 0);
  EXPECT_EQ(copy->Key1, 2);
  EXPECT_EQ(copy->Key2, 3);
  EXPECT_EQ(copy->KeyRatio, 0.25f);
  EXPECT_EQ(script_set_env_added_posrot(Args().I(0).Vec(1, 2, 3).Vec(4, 5, 6).get()), 0);
  EXPECT_EQ(copy->Coo.z, 3);
  EXPECT_EQ(copy->Rot.x, 4);
  EXPECT_EQ(copy->Status, 0);
  // No copy: nothing; an object outside the table: its message.
  EXPECT_EQ(script_set_env_keys(Args().I(1).I(2).I(3).F(0.25f).get()), 0);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_set_env_added_posrot(Args().I(2).Vec(1, 2, 3).Vec(4, 5, 6).get()), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
}

TEST_F(Environments, TheSettingsSwitches) {
  struct Case {
    int (*call)(Variable*);
    Args args;
    std::function<bool()> holds;
  } cases[] = {
      {script_set_env_params, Args().F(0.1f).F(0.2f), [] { return ENV_RESPONSE == 0.1f && ENV_FRICTION == 0.2f; }},
      {script_set_obj_params, Args().F(0.3f).F(0.4f), [] { return OBJ_RESPONSE == 0.3f && OBJ_FRICTION == 0.4f; }},
      {script_set_scale_time, Args().I(1), [] { return EnabledScaledTime == 1; }},
      {script_set_scale_time, Args().I(2), [] { return EnabledScaledTime == 0; }},
      {script_set_scale_time_params, Args().I(5), [] { return SCALE_TIME_MUL == 5; }},
      {script_set_approximation, Args().I(-3), [] { return PHYSIC_APPROXIMATION == 1; }},
      {script_set_approximation, Args().I(0), [] { return PHYSIC_APPROXIMATION == 0; }},
      {script_singlethread_physic, Args().I(1), [] { return PhysicMultithreadToggle == 0; }},
      {script_singlethread_physic, Args().I(2), [] { return PhysicMultithreadToggle == 1; }},
      {script_fullprocessing_physic, Args().I(1), [] { return PHYSIC_FULL_PROCESSING == 1; }},
      {script_fullprocessing_physic, Args().I(3), [] { return PHYSIC_FULL_PROCESSING == 0; }},
      {script_set_static_method, Args().I(9), [] { return STATIC_METHOD_VALUE == 9; }},
      {script_env_physic_2d, Args().I(4), [] { return BUILD_ORHOBSP_2D == 1; }},
      {script_env_physic_2d, Args().I(0), [] { return BUILD_ORHOBSP_2D == 0; }},
      {script_env_physic_dim, Args().F(0.75f), [] { return DIM_ORTHOBSP == 0.75f; }},
  };
  int k = 0;
  for (Case& c : cases) {
    EXPECT_EQ(c.call(c.args.get()), 0) << k;
    EXPECT_TRUE(c.holds()) << k;
    ++k;
  }
}

}  // namespace
}  // namespace physics_test
