// Objects put into environments, called directly: props by shape kind with
// their mass from the bounds volume, the sphere partition by face count, props
// remade without leaving the old body in the list, clone and impostor bodies,
// collision copies of world objects, added objects, water and clones with
// their mesh numbers, a replaced copy made inert in the environment, and the
// fracture of an added object.
#include <math.h>

#include <string>
#include <vector>

#include "mesh/collision/spherepartition.h"
#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "physics/prop.h"
#include "physics_fixture.h"
#include "scene_tables.h"
#include "scriptapi/physics/physicshooks.h"
#include "scriptapi/physics/props.h"
#include "scriptapi/sceneobjects.h"

namespace physics_test {
namespace {

using Props = PhysicsTest;

// A cube of side 1 at the origin whose face list repeats the cube's faces up to count.
CObject3D* Faced(int count) {
  CObject3D* cube = Cube();
  CObject3D* o = new CObject3D;
  o->Init(cube->nVertices, count);
  for (int v = 0; v < cube->nVertices; ++v) o->Vertices[v] = cube->Vertices[v];
  for (int f = 0; f < count; ++f) o->Faces[f] = cube->Faces[f % cube->nFaces];
  o->M.Id();
  o->MR.Id();
  DeleteObject(cube);
  return o;
}

TEST_F(Props, ShapeKindAndMassFromTheBoundsVolume) {
  struct Case {
    float side;
    int kind;
    float fixedMass;
    float mass;
    short type;
    bool mesh;
  } cases[] = {
      {1, 0, -1, 10.0f, PHYSIC_POB, false},       {2, 0, -1, 28.284271f, PHYSIC_POB, false},
      {2, 4, -1, 28.284271f, PHYSIC_SPHERE, false}, {1, 6, -1, 10.0f, PHYSIC_MESH, true},
      {1, 1, -1, 10.0f, PHYSIC_MESH, true},        {3, 6, 2, 2.0f, PHYSIC_MESH, true},
  };
  for (const Case& c : cases) {
    Empty();
    MASSADDENV = c.fixedMass;
    AddAdded(Cube(c.side, 1, 2, 3));
    Scene.AddedProps[0] = (unsigned char)c.kind;
    script_create_env_physic_void(Args().I(0).get());
    EXPECT_EQ(script_add_prop(Args().I(0).I(0).get()), 0);
    const CPhysicObject* b = Scene.AddedBodies[0];
    ASSERT_NE(b, nullptr);
    const std::string what = "side " + std::to_string(c.side) + " kind " + std::to_string(c.kind);
    EXPECT_NEAR(b->mass, c.mass, 1e-3f) << what;
    EXPECT_EQ(b->type, c.type) << what;
    EXPECT_EQ(b->mesh != nullptr, c.mesh) << what;
    EXPECT_NE(b->pob, nullptr) << what;
    EXPECT_EQ(b->resting, 1) << what;
    EXPECT_EQ(b->restCount, 0) << what;
    EXPECT_EQ(b->position.y, 2.0f) << what;
    EXPECT_NEAR(b->radius, c.side * sqrtf(3) / 2, 1e-4f) << what;
    EXPECT_EQ(Scene.AddedEnvironments[0], 0);
    EXPECT_EQ(Scene.PhysicEnvironments[0]->nObjects, 1) << what;
  }
  MASSADDENV = -1;
}

TEST_F(Props, SpherePartitionDegreeFollowsTheFaceCount) {
  struct Case {
    int faces, setting, cells;
  } cases[] = {{32, -1, 3}, {33, -1, 4}, {32, 0, 0}, {33, 2, 2}};
  for (const Case& c : cases) {
    Empty();
    VALUE_SPHERE_PARTITION = c.setting;
    AddAdded(Faced(c.faces));
    Scene.AddedProps[0] = 6;
    script_add_prop(Args().I(0).I(0).get());
    const CPhysicObject* b = Scene.AddedBodies[0];
    ASSERT_NE(b, nullptr);
    if (c.cells == 0) {
      EXPECT_EQ(b->partition, nullptr) << c.faces;
    } else {
      ASSERT_NE(b->partition, nullptr) << c.faces;
      EXPECT_EQ(b->partition->nx, c.cells) << c.faces << " faces, setting " << c.setting;
    }
  }
  VALUE_SPHERE_PARTITION = -1;
}

TEST_F(Props, AMissingEnvironmentStillMakesTheBodyAndARemadePropLeavesTheList) {
  AddAdded(Cube());
  script_create_env_physic_void(Args().I(0).get());
  EXPECT_EQ(script_add_prop(Args().I(5).I(0).get()), 0);
  ASSERT_NE(Scene.AddedBodies[0], nullptr);
  EXPECT_EQ(Scene.AddedEnvironments[0], 5);
  EXPECT_EQ(Scene.PhysicEnvironments[0]->nObjects, 0);
  script_add_prop(Args().I(0).I(0).get());
  CPhysicObject* first = Scene.AddedBodies[0];
  script_add_prop(Args().I(0).I(0).get());
  const CPhysic* env = Scene.PhysicEnvironments[0];
  ASSERT_EQ(env->nObjects, 1) << "the old body left the list before it was freed";
  EXPECT_EQ(env->objects[0], Scene.AddedBodies[0]);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(Error(), "");
}

TEST_F(Props, CloneAndImpostorBodiesTakeTheRecordsPlace) {
  AddAdded(Cube(2));
  script_create_env_physic_void(Args().I(0).get());
  Scene.resetClone(3);
  Scene.Clones[3].Source = 0;
  Scene.Clones[3].CloneKind = 2;
  Scene.Clones[3].Position.Init(4, 5, 6);
  Scene.resetClone(4);
  Scene.Clones[4].Source = 0;
  EXPECT_EQ(script_add_prop_clone(Args().I(0).I(3).I(2).get()), 0);
  EXPECT_EQ(script_add_prop_clone(Args().I(0).I(4).I(2).get()), -1) << "not a clone of an added object";
  ASSERT_NE(Scene.Clones[3].Prop, nullptr);
  const CPhysicObject* b = Scene.Clones[3].Prop->Body;
  EXPECT_EQ(b->type, PHYSIC_MESH);
  EXPECT_NE(Scene.Clones[3].Prop->Collision, nullptr);
  EXPECT_EQ(b->mesh, Scene.Clones[3].Prop->Collision);
  EXPECT_EQ(b->restCount, 10);
  EXPECT_EQ(b->position.z, 6.0f);
  EXPECT_NEAR(b->mass, 28.284271f, 1e-3f);
  EXPECT_EQ(Scene.Clones[4].Prop, nullptr);
  // Twice on one slot: the first record goes, and its body leaves the list.
  for (int k = 0; k < 2; ++k)
    EXPECT_EQ(script_add_prop_imp(Args().I(0).I(7).I(0).Vec(1, 2, 3).Vec(0, 90, 0).I(1).get()), 0);
  const Clone* imp = Scene.Impostors[7];
  ASSERT_NE(imp, nullptr);
  EXPECT_EQ(imp->Source, 0);
  EXPECT_EQ(imp->CloneKind, 2);
  EXPECT_EQ(imp->Prop->Body->type, PHYSIC_SPHERE);
  EXPECT_EQ(imp->Prop->Collision, nullptr);
  EXPECT_EQ(imp->Prop->Body->position.y, 2.0f);
  EXPECT_EQ(Scene.PhysicEnvironments[0]->nObjects, 2);
  EXPECT_EQ(Error(), "");
  struct Case {
    int (*call)(Variable*);
    Args args;
    const char* name;
    int result;
    const char* message;
  } refusals[] = {
      {script_add_prop_clone, Args().I(0).I(16384).I(0), "addPropClone", -1,
       "Overbounds (addPropClone in LOOP) 16384 of [0..16384]"},
      {script_add_prop_imp, Args().I(0).I(8192).I(0).Vec().Vec().I(0), "addPropImpostor", -1,
       "Overbounds (addPropImpostor in LOOP) 8192 of [0..8192]"},
      {script_add_prop_imp, Args().I(0).I(1).I(1).Vec().Vec().I(0), "addPropImpostor", 0,
       "Number of -Additionnals- is overpassed."},
      {script_add_prop, Args().I(0).I(1), "addProp", 0, "Number of -Additionnals- is overpassed."},
  };
  for (Case& c : refusals) {
    ClearErrors();
    function_in_execution = program_.loop;
    EXPECT_EQ(c.call(c.args.get()), c.result) << c.name;
    EXPECT_EQ(Error(), c.message) << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
  }
  EXPECT_EQ(Scene.PhysicEnvironments[0]->nObjects, 2);
  // A clone reset by any code takes its body out of the list before freeing it.
  Scene.resetClone(3);
  EXPECT_EQ(Scene.PhysicEnvironments[0]->nObjects, 1);
  SCRIPT_PHYSICS_STEP(Scene.PhysicEnvironments[0], 0.035f);
}

TEST_F(Props, CollisionCopiesTakeTheirMeshNumbersAndAReplacedOneGoesInert) {
  AddWorld(Cube(4, 0, -3, 0));
  AddWorld(Cube(1));
  Scene.World[1]->Status = 1;
  AddAdded(Cube(1, 5, 0, 0));
  AddAdded(Cube(1, 7, 0, 0));
  Scene.Added[1]->Flags = 512;
  Scene.Added[1]->M.Id();
  Scene.Added[1]->M.Translation(9, 8, 7);
  script_create_env_physic_void(Args().I(0).get());
  const CPhysic* env = Scene.PhysicEnvironments[0];
  EXPECT_EQ(script_add_obj_to_env_physic_void(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(script_add_obj_to_env_physic_void(Args().I(3).I(0).get()), 0) << "no environment 3: nothing";
  EXPECT_EQ(env->nMeshes, 1);
  EXPECT_EQ(script_add_obj_added_to_env_physic_void(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(script_add_obj_added_to_env_physic_void(Args().I(0).I(1).get()), 0);
  EXPECT_EQ(script_get_meshcoll(Args().I(0).get()), 1);
  EXPECT_EQ(script_get_meshcoll(Args().I(1).get()), 2);
  const CObject3D* placed = Scene.AddedPhysicObjects[1];
  EXPECT_EQ(placed->Coo.x, 9.0f) << "placed by its matrix";
  EXPECT_EQ(placed->Rot.y, 0.0f);
  EXPECT_EQ(script_add_water_obj_added_to_env_physic_void(Args().I(0).I(0).F(0.5f).get()), 0);
  ASSERT_EQ(env->nMeshes, 4);
  EXPECT_EQ(env->meshes[3].Response, -0.5f);
  EXPECT_EQ(env->meshes[1].Object, nullptr) << "the replaced copy of object 0 collides with nothing";
  EXPECT_EQ(env->meshes[2].Object, placed) << "the others keep their numbers";
  EXPECT_EQ(script_get_meshcoll(Args().I(0).get()), 3);
  // The inverted copy of a world object with a status.
  EXPECT_EQ(script_add_obj_to_env_physic_void(Args().I(0).I(1).get()), 0);
  EXPECT_EQ(Scene.WorldPhysicObjects[1]->Status, 0);
  EXPECT_EQ(script_delete_duplicates(Args().get()), 0);
  EXPECT_EQ(Scene.WorldPhysicObjects[0], nullptr);
  EXPECT_EQ(env->meshes[0].Object, nullptr);
  EXPECT_EQ(env->meshes[4].Object, nullptr);
  EXPECT_NE(Scene.AddedPhysicObjects[0], nullptr);
  // A clone copy takes the clone's place and replaces its source's copy.
  Scene.resetClone(2);
  Scene.Clones[2].Source = 1;
  Scene.Clones[2].CloneKind = 2;
  Scene.Clones[2].Position.Init(0, 11, 0);
  EXPECT_EQ(script_clone_obj_added_to_env_physic_void(Args().I(0).I(2).get()), 0);
  EXPECT_EQ(Scene.AddedPhysicObjects[1]->Coo.y, 11.0f);
  EXPECT_EQ(Scene.Clones[2].PivotsMode, 1);
  EXPECT_EQ(env->meshes[2].Object, nullptr);
  EXPECT_EQ(Error(), "");
  // A step over the inert entries runs.
  SCRIPT_PHYSICS_STEP(Scene.PhysicEnvironments[0], 0.035f);
  struct Case {
    int (*call)(Variable*);
    Args args;
    const char* name;
    int result;
    const char* message;
  } refusals[] = {
      {script_add_obj_added_to_env_physic_void, Args().I(0).I(2), "addAddedToEnvPhysic", 0,
       "Number of -Additionnals- is overpassed."},
      {script_add_obj_added_to_env_physic_void, Args().I(1).I(0), "addAddedToEnvPhysic", -1,
       "Parameters not initialized."},
      {script_add_water_obj_added_to_env_physic_void, Args().I(1).I(0).F(1), "addWaterAddedToEnvPhysic", -1,
       "Parameters not initialized."},
      {script_clone_obj_added_to_env_physic_void, Args().I(1).I(2), "addCloneToEnvPhysic", -1,
       "Parameters not initialized."},
      {script_get_meshcoll, Args().I(-1), "getAddedIndexCollisionMesh", 0, "Number of -Additionnals- is overpassed."},
      {script_add_obj_to_env_physic_void, Args().I(0).I(2), "addObjToEnvPhysic", 0,
       "Number of -World Objects- is overpassed."},
  };
  for (Case& c : refusals) {
    ClearErrors();
    EXPECT_EQ(c.call(c.args.get()), c.result) << c.name;
    EXPECT_EQ(Error(), c.message) << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
  }
  EXPECT_EQ(env->nMeshes, 6);
}

TEST_F(Props, AReleasedObjectsCopyAndBodyLeaveTheEnvironment) {
  RegisterPhysicsDrop();
  AddWorld(Cube(1));
  AddAdded(Cube(1, 3, 0, 0));
  script_create_env_physic_void(Args().I(0).get());
  script_add_obj_to_env_physic_void(Args().I(0).I(0).get());
  script_add_obj_added_to_env_physic_void(Args().I(0).I(0).get());
  script_add_prop(Args().I(0).I(0).get());
  const CPhysic* env = Scene.PhysicEnvironments[0];
  ASSERT_EQ(env->nMeshes, 2);
  ScriptReleaseObject(&Scene, SCRIPT_ADDED_TABLE, 0, Scene.Added[0]);
  Scene.Added[0] = nullptr;
  EXPECT_EQ(env->meshes[1].Object, nullptr);
  EXPECT_EQ(Scene.AddedPhysicObjects[0], nullptr);
  EXPECT_EQ(env->nObjects, 0);
  EXPECT_EQ(Scene.AddedBodies[0], nullptr);
  ScriptReleaseObject(&Scene, SCRIPT_WORLD_TABLE, 0, Scene.World[0]);
  Scene.World[0] = nullptr;
  EXPECT_EQ(env->meshes[0].Object, nullptr);
  EXPECT_EQ(Scene.WorldPhysicObjects[0], nullptr);
  SCRIPT_PHYSICS_STEP(Scene.PhysicEnvironments[0], 0.035f);
  Scene.nbAdded = Scene.nbWorld = 0;
}

TEST_F(Props, SettingsAndTheFracture) {
  EXPECT_EQ(script_lod_for_physic(Args().I(3).get()), 0);
  EXPECT_TRUE(ACTIVATE_LOD_FOR_PHYSIC);
  script_sphere_partition(Args().I(2).get());
  script_destroy_type(Args().I(3).get());
  script_setmulmass(Args().F(2).get());
  script_prop_set_K_mass(Args().F(5).get());
  EXPECT_EQ(VALUE_SPHERE_PARTITION, 2);
  EXPECT_EQ(VALUE_MESHOUILLE, 3);
  // The detail child stands for the object: a cube of side 2 weighs 5 x 2 x sqrt(8).
  AddAdded(Cube(1));
  Scene.Added[0]->child = Cube(2);
  Scene.AddedProps[0] = 0;
  script_add_prop(Args().I(0).I(0).get());
  EXPECT_NEAR(Scene.AddedBodies[0]->mass, 5 * 2 * 2.828427f, 1e-3f);
  script_lod_for_physic(Args().I(0).get());
  EXPECT_EQ(script_split_added(Args().I(0).Vec(0, 0, 0).Vec(1, 0, 0).F(1).get()), 2);
  EXPECT_EQ(Scene.nbAdded, 3);
  EXPECT_EQ(script_split_added(Args().I(0).Vec(0, 0, 0).Vec(1, 0, 0).F(1).get()), 2);
  EXPECT_EQ(script_split_added(Args().I(9).Vec(0, 0, 0).Vec(1, 0, 0).F(1).get()), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  ACTIVATE_LOD_FOR_PHYSIC = false;
  VALUE_SPHERE_PARTITION = -1;
  VALUE_MESHOUILLE = 6;
}

}  // namespace
}  // namespace physics_test
