// Deformables counted, tested for rest, pushed and removed: the later entries,
// clones, world objects, bodies and joint ranges renumbered, the objects'
// flags moving with them, removals checked whole before they start, and the
// joints that name a released body or a deleted environment.
#include <string>

#include "deformable_fixture.h"
#include "mesh/object/physicobject.h"
#include "render/vertexbuffer.h"
#include "scene/scenehooks.h"
#include "scriptapi/physics/breaking.h"
#include "scriptapi/physics/deformmapping.h"
#include "scriptapi/physics/deformqueries.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/physicshooks.h"
#include "scriptapi/physics/props.h"
#include "scriptapi/sceneobjects.h"

namespace physics_test {
namespace {

class DeformQueries : public DeformableTest {
 protected:
  // Three world objects of 2, 3 and 2 bones at x = 0, 5, 10, each a deformable of environment 0.
  void Three() {
    const int sizes[3] = {2, 3, 2};
    for (int k = 0; k < 3; ++k) ASSERT_EQ(Build(0, WorldWith(Chain(sizes[k]), CVector{5.0f * k, 0, 0})), k);
  }
  static int Delete(int n) { return script_delete_deformable(Args().I(n).get()); }
};

TEST_F(DeformQueries, CountsRangesAndNumbersOutsideTheTable) {
  Three();
  EXPECT_EQ(script_nb_deformable(Args().get()), 3);
  const int firsts[3] = {0, 2, 5}, sizes[3] = {2, 3, 2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(script_initbones_deformable(Args().I(k).get()), firsts[k]);
    EXPECT_EQ(script_nbbones_deformable(Args().I(k).get()), sizes[k]);
  }
  for (int n : {3, -1}) {
    EXPECT_EQ(script_initbones_deformable(Args().I(n).get()), -1);
    EXPECT_EQ(script_nbbones_deformable(Args().I(n).get()), -1);
    EXPECT_EQ(script_static_deformable(Args().I(n).get()), 0);
    EXPECT_EQ(Delete(n), 0);
  }
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(Table().count, 3);
  for (int n : {3, -1}) {
    Clear();
    EXPECT_EQ(script_set_force_deformable(Args().I(n).F(0).F(1).F(0).get()), -1);
    EXPECT_EQ(Error(), "Overbounds (setDeformableForce in LOOP) " + std::to_string(n) + " of [0..3]");
  }
}

TEST_F(DeformQueries, TheStillTestTakesAQuarterOfTheThreshold) {
  Three();
  for (int b = 2; b < 5; ++b) Scene.AddedBodies[b]->resting = 0;
  struct Case {
    CVector v, w;
    float seuil;
    int still;
  } cases[] = {
      {{0, 0.25f, 0}, {0, 0, 0}, 1, 1},     // exactly the threshold: still
      {{0, 0.26f, 0}, {0, 0, 0}, 1, 0},
      {{0, 0, 0}, {0.3f, 0, 0}, 1, 0},      // spinning
      {{0, 0.4f, 0}, {0, 0, 0}, 2, 1},      // 2 x 0.25
      {{1e-20f, 0, 0}, {0, 0, 0}, 0, 1},    // below the smallest normal: length 0
  };
  for (const Case& c : cases) {
    Scene.AddedBodies[3]->velocity = c.v;
    Scene.AddedBodies[3]->angularVelocity = c.w;
    EXPECT_EQ(script_static_deformable_seuil(Args().I(1).F(c.seuil).get()), c.still) << c.v.y << " " << c.seuil;
    if (c.seuil == 1) {
      EXPECT_EQ(script_static_deformable(Args().I(1).get()), c.still);
    }
  }
  // Bodies that are all static count as still, whatever they move.
  for (int b = 2; b < 5; ++b) Scene.AddedBodies[b]->resting = 1;
  Scene.AddedBodies[3]->velocity = {9, 9, 9};
  EXPECT_EQ(script_static_deformable(Args().I(1).get()), 1);
}

TEST_F(DeformQueries, APushSetsEveryBodyMoving) {
  Three();
  EXPECT_EQ(script_set_force_deformable(Args().I(1).F(0).F(2).F(0).get()), 0);
  for (int b = 2; b < 5; ++b) {
    const CPhysicObject* body = Scene.AddedBodies[b];
    EXPECT_EQ(body->resting, 0);
    Near(body->appliedForce, CVector{0, 2, 0} * body->mass, "mass x a");
    Near(body->appliedPoint, body->position, "at its centre");
  }
  EXPECT_EQ(Scene.AddedBodies[0]->resting, 1) << "only that deformable";
}

TEST_F(DeformQueries, DeletingTheFirstOfThreeRenumbersTheOthers) {
  Three();
  // A shown plain object above the spheres, and clone 4 of deformable 2.
  const int plain = AddAdded(Cube());
  Scene.AddedVisible[plain] = 1;
  Scene.AddedProps[plain] = 6;
  Clone& k = Scene.Clones[4];
  k.Source = 2;
  k.CloneKind = 0;
  k.PivotsMode = 1;
  k.Deformable = 2;
  k.DeformablePivot = 5;
  Clone& gone = Scene.Clones[5];
  gone = k;
  gone.Deformable = 0;
  ASSERT_EQ(Env0()->nbBaseJoints, 3);
  CPhysicJoint* second = Env0()->baseJoints[1];
  ASSERT_EQ(Delete(0), 0);
  EXPECT_EQ(Table().count, 2);
  EXPECT_EQ(Scene.nbAdded, 6);
  EXPECT_EQ(Scene.WorldTrees[0]->Mapping, DEFORMABLE_DELETED);
  const DeformableEntry& a = Table().entries[0];
  const DeformableEntry& b = Table().entries[1];
  EXPECT_EQ(a.FirstBody, 0);
  EXPECT_EQ(a.EndBody, 3);
  EXPECT_EQ(a.FirstJoint, 0);
  EXPECT_EQ(a.EndJoint, 1);
  EXPECT_EQ(b.FirstBody, 3);
  EXPECT_EQ(b.EndBody, 5);
  EXPECT_EQ(b.FirstJoint, 1);
  EXPECT_EQ(b.EndJoint, 2);
  EXPECT_EQ(Env0()->nbBaseJoints, 2);
  EXPECT_EQ(Env0()->baseJoints[0], second);
  EXPECT_EQ(Env0()->baseJoints[0]->obj2, Scene.AddedBodies[0]) << "its bodies moved down with their objects";
  EXPECT_EQ(Table().world[1], 0);
  EXPECT_EQ(Table().world[2], 1);
  EXPECT_EQ(k.Deformable, 1);
  EXPECT_EQ(k.DeformablePivot, 3);
  EXPECT_EQ(gone.Deformable, -1);
  // The plain object keeps its flags at its new place.
  EXPECT_EQ(Scene.AddedVisible[5], 1);
  EXPECT_EQ(Scene.AddedProps[5], 6);
  EXPECT_EQ(Scene.AddedBodies[5], nullptr);
  // The others keep following their own bones.
  const CVector moved = Scene.AddedBodies[4]->position + CVector{0, 0, 4};
  Scene.AddedBodies[4]->position = moved;
  ScriptMappingWOTree(2);
  Near(CVector{0, 1, 0} * Scene.WorldTrees[2]->Matrices[1], CVector{10, 1, 4}, "deformable 1's second bone");
  ScriptMappingWOTree(1);
  Near(CVector{0, 2, 0} * Scene.WorldTrees[1]->Matrices[2], CVector{5, 2, 0}, "deformable 0's last bone");
  EXPECT_EQ(Build(0, 0), 0) << "a deleted tree is not built again";
  EXPECT_EQ(Table().count, 2);
}

TEST_F(DeformQueries, DeletingTheLastChangesNoOtherEntry) {
  Three();
  const DeformableEntry first = Table().entries[0], second = Table().entries[1];
  ASSERT_EQ(Delete(2), 0);
  EXPECT_EQ(Table().count, 2);
  EXPECT_EQ(Scene.nbAdded, 5);
  EXPECT_EQ(Env0()->nbBaseJoints, 2);
  EXPECT_EQ(Table().entries[0].EndJoint, first.EndJoint);
  EXPECT_EQ(Table().entries[1].FirstBody, second.FirstBody);
  EXPECT_EQ(Table().entries[1].EndJoint, second.EndJoint);
}

TEST_F(DeformQueries, AMissingSphereStopsTheRemovalBeforeAnythingChanges) {
  Three();
  DeleteObject(Scene.Added[3]);
  Scene.Added[3] = nullptr;
  Clear();
  EXPECT_EQ(Delete(1), -1);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  EXPECT_EQ(ErrorFn(), "deleteDeformable");
  EXPECT_EQ(Table().count, 3);
  EXPECT_EQ(Scene.nbAdded, 7);
  EXPECT_EQ(Env0()->nbBaseJoints, 3);
  EXPECT_EQ(Scene.WorldTrees[1]->Mapping, 2);
  // A built scene needs the spheres' buffers; a scene never built does not.
  Clear();
  Scene.Built = 1;
  EXPECT_EQ(Delete(2), -1);
  EXPECT_EQ(Table().count, 3);
  Scene.Built = 0;
  EXPECT_EQ(Delete(2), 0);
  EXPECT_EQ(Table().count, 2);
}

TEST_F(DeformQueries, AnEnvironmentRebuiltLeavesTheDeformablesNoJoints) {
  Three();
  ASSERT_EQ(script_delete_env_physic(Args().I(0).get()), 0);
  ASSERT_EQ(script_create_env_physic_void(Args().I(0).get()), 0);
  CPhysicObject a, b;
  ASSERT_NE(Env0()->AddBaseJoint(&a, &b, CVector{0, 0, 0}, CVector{0, 0, 0}), nullptr);
  for (int d = 0; d < 3; ++d) EXPECT_EQ(Table().entries[d].FirstJoint, Table().entries[d].EndJoint) << d;
  ASSERT_EQ(Delete(0), 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 1) << "the new environment's joint stays";
  Env0()->ReleaseJointGroups();
}

TEST_F(DeformQueries, JointsNamingAReleasedBodyLeaveTheirChains) {
  // Deformable 0 a chain of 3 (one group of two joints); a link from a plain prop to its last sphere.
  ASSERT_EQ(Build(0, WorldWith(Chain(3))), 0);
  const int plain = AddAdded(Cube(1, 0, 5, 0));
  script_add_prop(Args().I(0).I(plain).get());
  CPhysicJoint* link = Env0()->AddBaseJoint(Scene.AddedBodies[plain], Scene.AddedBodies[2], {0, 0, 0}, {0, 0, 0});
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(Env0()->nbBaseJoints, 2);
  // Remaking the plain prop: its joint goes, the group with it.
  script_add_prop(Args().I(0).I(plain).get());
  EXPECT_EQ(Env0()->nbBaseJoints, 1);
  EXPECT_EQ(Table().entries[0].EndJoint, 1);
  // A sphere released by another family: its deformable goes, its joints with it.
  RegisterPhysicsDrop();  // as the editor does at start-up (once)
  CObject3D* sphere = Scene.Added[1];
  ScriptReleaseObject(&Scene, SCRIPT_ADDED_TABLE, 1, sphere);
  Scene.Added[1] = nullptr;
  EXPECT_EQ(Table().count, 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 0);
  EXPECT_EQ(Scene.WorldTrees[0]->Mapping, DEFORMABLE_DELETED);
}

// A sphere given a collision copy (addAddedToEnvPhysic): the removal releases
// the copy and takes it out of the environment's meshes; the copies of the
// spheres that move down stay theirs.
TEST_F(DeformQueries, ARemovedSpheresCollisionCopyIsReleased) {
  Three();
  for (int sphere : {1, 3})
    ASSERT_EQ(script_add_obj_added_to_env_physic_void(Args().I(0).I(sphere).get()), 0) << sphere;
  CObject3D* const removed = Scene.AddedPhysicObjects[1];
  CObject3D* const moving = Scene.AddedPhysicObjects[3];
  ASSERT_NE(removed, nullptr);
  ASSERT_NE(moving, nullptr);
  ASSERT_EQ(Delete(0), 0);
  for (int m = 0; m < Env0()->nMeshes; ++m) EXPECT_NE(Env0()->meshes[m].Object, removed) << "mesh " << m;
  EXPECT_EQ(Scene.AddedPhysicObjects[1], moving) << "sphere 3 moved down to 1 with its copy";
  for (int k = 2; k < 8; ++k) EXPECT_EQ(Scene.AddedPhysicObjects[k], nullptr) << k;
}

TEST_F(DeformQueries, RestoringTheBaseSetRemovesTheDeformablesAboveIt) {
  Scene.BaseAddedCount = 0;
  Three();
  EXPECT_EQ(script_restore_objects_added(Args().get()), 0);
  EXPECT_EQ(Table().count, 0);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 0);
  EXPECT_EQ(Env0()->nObjects, 0);
}

}  // namespace
}  // namespace physics_test
