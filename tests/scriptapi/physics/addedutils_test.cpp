// The added-object utilities called directly: copies and impostors appended
// with their flags and shape kinds, a full table refused, the local bounds,
// the shape kind's low byte, every environment number cleared so that a step
// writes no prop back, and the renderer's lights given back after a scene of
// its own lit the new object.
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "physics/physic.h"
#include "physics_fixture.h"
#include "render/api.h"
#include "scene_tables.h"
#include "scriptapi/physics/addedutils.h"
#include "scriptapi/physics/stepping.h"
#include "scriptapi/sceneobjects.h"

namespace physics_test {
namespace {

using AddedUtilities = PhysicsTest;

TEST_F(AddedUtilities, CopiesAndImpostorsAreAppendedWithTheirFlags) {
  for (int k = 0; k < 5; ++k) AddAdded(Cube(1, float(k), 0, 0));
  Scene.SceneID = 41;
  EXPECT_EQ(script_duplicate_added_to_scene(Args().I(2).I(6).get()), 5);
  EXPECT_EQ(script_add_impostor_added(Args().I(2).Vec(7, 8, 9).Vec(10, 20, 30).get()), 6);
  ASSERT_EQ(Scene.nbAdded, 7);
  const CObject3D* copy = Scene.Added[5];
  EXPECT_EQ(copy->nVertices, Scene.Added[2]->nVertices);
  EXPECT_EQ(copy->Vertices[0].Stok.x, Scene.Added[2]->Vertices[0].Stok.x);
  EXPECT_EQ(Scene.AddedProps[5], 6);
  const CObject3D* impostor = Scene.Added[6];
  EXPECT_STREQ(impostor->Name, "TAG");
  EXPECT_EQ(impostor->Impostor, 2) << "draws and makes bodies of object 2's mesh";
  EXPECT_EQ(impostor->SceneID, 41);
  EXPECT_EQ(impostor->Coo.y, 8);
  EXPECT_EQ(impostor->Rot.z, 30);
  EXPECT_EQ(impostor->Status, 0);
  EXPECT_EQ(impostor->nKeys, 0);
  EXPECT_NEAR(impostor->Vertices[0].Stok.Norme(), sqrtf(3) * 0.25f, 1e-5f) << "a cube of side 0.5";
  for (int f = 0; f < impostor->nFaces; ++f) EXPECT_EQ(impostor->Faces[f].nT, 1023);
  EXPECT_EQ(Scene.AddedProps[6], 0);
  for (int k : {5, 6}) {
    EXPECT_EQ(Scene.AddedVisible[k], 1);
    EXPECT_EQ(Scene.AddedAnimated[k], 0);
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(AddedUtilities, BadNumbersAndAFullTableAreRefused) {
  AddAdded(Cube());
  struct Case {
    int (*call)(Variable*);
    Args args;
    const char* name;
  } cases[] = {
      {script_duplicate_added_to_scene, Args().I(1).I(0), "duplicateAdded"},
      {script_add_impostor_added, Args().I(-1).Vec().Vec(), "impostorAdded"},
      {script_get_added_bounds, Args().I(1).Vec().Vec(), "getAddedBounds"},
      {script_set_added_prop, Args().I(8192).I(3), "setAddedTag"},
  };
  for (Case& c : cases) {
    ClearErrors();
    EXPECT_EQ(c.call(c.args.get()), 0) << c.name;
    EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.") << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
  }
  EXPECT_EQ(Scene.nbAdded, 1);
  // A full table: the table's message, nothing appended and -1.
  Scene.nbAdded = SCENE_OBJECTS;
  for (int (*call)(Variable*) : {script_duplicate_added_to_scene, script_add_impostor_added}) {
    ClearErrors();
    Args a;
    if (call == script_duplicate_added_to_scene)
      a.I(0).I(0);
    else
      a.I(0).Vec().Vec();
    EXPECT_EQ(call(a.get()), -1);
    EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
    EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  }
  Scene.nbAdded = 1;
}

TEST_F(AddedUtilities, BoundsAreTheLocalVerticesExtremes) {
  AddAdded(Cube(2, 50, 60, 70));
  AddAdded(new CObject3D);  // no vertices
  Args a;
  a.I(0).Vec().Vec();
  EXPECT_EQ(script_get_added_bounds(a.get()), 0);
  EXPECT_EQ(std::vector<float>(a.Floats(1), a.Floats(1) + 3), (std::vector<float>{-1, -1, -1}));
  EXPECT_EQ(std::vector<float>(a.Floats(2), a.Floats(2) + 3), (std::vector<float>{1, 1, 1}));
  Args none;
  none.I(1).Vec().Vec();
  EXPECT_EQ(script_get_added_bounds(none.get()), 0);
  EXPECT_EQ(std::vector<float>(none.Floats(1), none.Floats(1) + 3), (std::vector<float>{10000, 10000, 10000}));
  EXPECT_EQ(std::vector<float>(none.Floats(2), none.Floats(2) + 3), (std::vector<float>{-10000, -10000, -10000}));
}

TEST_F(AddedUtilities, TheShapeKindTakesTheLowByte) {
  AddAdded(Cube());
  for (int prop : {4, 0x106, -1}) {
    EXPECT_EQ(script_set_added_prop(Args().I(0).I(prop).get()), 0);
    EXPECT_EQ(Scene.AddedProps[0], (unsigned char)(prop & 0xFF)) << prop;
  }
}

TEST_F(AddedUtilities, AfterResetTagsAStepWritesNoPropBack) {
  SCRIPT_PHYSICS_STEP = [](CPhysic*, float) {};
  ASSERT_EQ(script_create_env_physic_void(Args().I(0).get()), 0);
  AddAdded(Cube());
  Scene.AddedBodies[0] = new CPhysicObject;
  Scene.AddedBodies[0]->position.Init(1, 2, 3);
  Scene.AddedEnvironments[0] = 0;
  Scene.AddedEnvironments[SCENE_OBJECTS - 1] = 4;
  Scene.Added[0]->Flags = 0;
  EXPECT_EQ(script_reset_tags(Args().get()), 0);
  for (int e : Scene.AddedEnvironments) ASSERT_EQ(e, -666);
  EXPECT_EQ(script_calculate_env_physic(Args().I(0).F(2).get()), 0);
  EXPECT_EQ(Scene.Added[0]->Flags, 0);
}

TEST_F(AddedUtilities, ASceneOfItsOwnGivesTheRenderersLightsBack) {
  std::unique_ptr<QEL> other(new QEL);
  other->nbLights = 1;
  other->LightCopies[0].Position.Init(1, 2, 3);
  other->LightCopies[0].Range = 50;
  other->Added[other->nbAdded++] = Cube();
  const int lights = Render.lightCount;
  std::vector<CLight3D> kept(Render.lights, Render.lights + 3);
  Render.lightCount = 3;
  for (int i = 0; i < 3; ++i) Render.lights[i].pos[0] = float(10 + i);
  const std::vector<CLight3D> before(Render.lights, Render.lights + 3);
  ActualScene = other.get();
  EXPECT_EQ(script_duplicate_added_to_scene(Args().I(0).I(1).get()), 1);
  ActualScene = &Scene;
  EXPECT_EQ(other->nbAdded, 2);
  EXPECT_EQ(Render.lightCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Render.lights[i].pos[0], before[size_t(i)].pos[0]) << i;
    EXPECT_EQ(Render.lights[i].range, before[size_t(i)].range) << i;
  }
  memcpy(Render.lights, kept.data(), sizeof(CLight3D) * kept.size());
  Render.lightCount = lights;
  other->CleanWorld = other->QELFields::CleanAdded = 1;
  other->Clean();
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// An added object that any family releases takes its prop body out of the
// environments first; an object standing nowhere, or another table, keeps it.
TEST_F(AddedUtilities, AReleasedAddedObjectLosesItsPropBody) {
  RegisterPhysicsDrop();
  ASSERT_EQ(script_create_env_physic_void(Args().I(0).get()), 0);
  for (int k = 0; k < 2; ++k) {
    AddAdded(Cube());
    Scene.AddedBodies[k] = new CPhysicObject;
    Scene.AddedEnvironments[k] = 0;
    Scene.PhysicEnvironments[0]->NewObject(Scene.AddedBodies[k]);
  }
  CPhysicObject* other = Scene.AddedBodies[1];
  AddWorld(Cube());
  AddWorld(Cube());
  ScriptReleaseObject(&Scene, SCRIPT_WORLD_TABLE, 1, Scene.World[1]);  // world object 1: not a prop
  Scene.World[1] = nullptr;
  ScriptReleaseObject(&Scene, SCRIPT_ADDED_TABLE, 0, Scene.Added[0]);
  Scene.Added[0] = nullptr;
  EXPECT_EQ(Scene.AddedBodies[0], nullptr);
  EXPECT_EQ(Scene.AddedEnvironments[0], -666);
  ASSERT_EQ(Scene.PhysicEnvironments[0]->nObjects, 1);
  EXPECT_EQ(Scene.PhysicEnvironments[0]->objects[0], other);
  EXPECT_EQ(Scene.AddedBodies[1], other);
}

}  // namespace
}  // namespace physics_test
