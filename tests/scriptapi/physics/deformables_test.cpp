// Deformables built from world objects: the spheres' size, place, flags and
// body settings, the joints merged into chains or made plain, the fixed-up
// band, the second build, and every refusal leaving the scene as it was.
#include <math.h>

#include <string>

#include "deformable_fixture.h"
#include "mesh/object/physicobject.h"
#include "scriptapi/physics/environments.h"

namespace physics_test {
namespace {

using Deformables = DeformableTest;

// The largest distance of a vertex from the object's centre.
float Extent(const CObject3D* o) {
  float r = 0;
  for (int i = 0; i < o->nVertices; ++i) r = fmaxf(r, o->Vertices[i].Stok.Norme());
  return r;
}

int Joints(const CPhysicJoint* head) {
  int n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

TEST_F(Deformables, AChainAtRestGivesSpheresOnItsPivotsAndOneMergedChain) {
  MESH_STYLE_DEFORMABLE = 4;
  DEFORMABLE_FRICTION = 0.9f;
  const CVector p{2, 3, 4};
  const int w = WorldWith(Chain(3), p);
  ASSERT_EQ(Build(0, w), 0);
  ASSERT_EQ(Scene.nbAdded, 3);
  const DeformableEntry& d = Table().entries[0];
  EXPECT_EQ(Table().count, 1);
  EXPECT_EQ(d.FirstBody, 0);
  EXPECT_EQ(d.EndBody, 3);
  EXPECT_EQ(d.Environment, 0);
  EXPECT_EQ(d.WorldObject, w);
  EXPECT_EQ(d.FirstJoint, 0);
  EXPECT_EQ(d.EndJoint, 1) << "one base joint: the chain";
  EXPECT_EQ(Table().world[w], 0);
  EXPECT_EQ(Scene.WorldTrees[w]->Mapping, 0) << "the first body";
  for (int i = 0; i < 3; ++i) {
    const CObject3D* s = Scene.Added[i];
    Near(s->Coo, p + CVector{0, float(i), 0}, "sphere " + std::to_string(i));
    EXPECT_NEAR(Extent(s), 0.35f, 1e-5f) << "s = (0.7 + 0.3) x 0.5";
    EXPECT_EQ(s->Status, 2);
    Near(s->Rot, {0, 0, 0}, "turned into its geometry");
    EXPECT_EQ(Scene.AddedVisible[i], 0);
    EXPECT_EQ(Scene.AddedAnimated[i], 0);
    EXPECT_EQ(Scene.AddedProps[i], 4);
    const CPhysicObject* b = Scene.AddedBodies[i];
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Env0()->isTemporary(const_cast<CPhysicObject*>(b)));
    EXPECT_EQ(b->jointGroup, 0);
    EXPECT_EQ(b->jointed, 1);
    EXPECT_EQ(b->jointDamping, 0.9f);
    EXPECT_EQ(b->linkCollision, 0);
  }
  ASSERT_EQ(Env0()->nbBaseJoints, 1);
  const CPhysicJoint* j = Env0()->baseJoints[0];
  EXPECT_EQ(Joints(j), 2);
  for (int k = 0; k < 2; ++k, j = j->next) {
    EXPECT_EQ(j->obj1, Scene.AddedBodies[k + 1]) << "the child first";
    EXPECT_EQ(j->obj2, Scene.AddedBodies[k]);
    Near(j->anchor1, {0, -0.7f, 0}, "0.7 of the parent plus 0.3 of the child, from the child");
    Near(j->anchor2, {0, 0.3f, 0}, "from the parent");
    EXPECT_EQ(j->skeleton, 1);
    EXPECT_EQ(j->limitAngle, -1.0f);
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Deformables, WithoutRealLinksEachEdgeIsABaseJointLimitedToASixteenthTurn) {
  REAL_LINK_DEFORM = 0;
  LINK_RELAX = 1;
  ASSERT_EQ(Build(0, WorldWith(Chain(3))), 0);
  ASSERT_EQ(Env0()->nbBaseJoints, 2);
  EXPECT_EQ(Table().entries[0].EndJoint, 2);
  for (int g = 0; g < 2; ++g) {
    const CPhysicJoint* j = Env0()->baseJoints[g];
    EXPECT_EQ(Joints(j), 1);
    EXPECT_EQ(j->limitAngle, 0.19634955f);
    EXPECT_EQ(j->skeleton, 0);
    EXPECT_EQ(j->relax, 1);
  }
}

TEST_F(Deformables, ABoneWithTwoParentsKeepsEveryJointPlain) {
  // Bone 2 listed by bones 0 and 1.
  CTree* t = Tree({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {-1, 0, 0});
  t->Root->Childs[0]->Add(t->Root->Childs[1]);
  ASSERT_EQ(Build(0, WorldWith(t)), 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 3) << "no merging: one base joint an edge";
}

TEST_F(Deformables, ASpringBuildJoinsAtTheMidpoint) {
  ASSERT_EQ(script_convert_to_deformable_s(Args().I(0).I(WorldWith(Chain(2))).F(3).get()), 0);
  const CPhysicJoint* j = Env0()->baseJoints[0];
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->type, JOINT_SPRING);
  EXPECT_EQ(j->stiffness, 3.0f);
  Near(j->anchor1, {0, -0.5f, 0}, "the midpoint");
  EXPECT_EQ(JointsNodeSpring, 3.0f) << "kept for later builds";
}

TEST_F(Deformables, TheWorldObjectsPlacementPlacesTheSpheres) {
  const int w = WorldWith(Chain(2), {1, 0, 0}, {0, 0, 90});
  ASSERT_EQ(Build(0, w), 0);
  CMatrix M;
  M.Id();
  M.RotationDegre(0, 0, 90);
  M.Translation(1, 0, 0);
  const CVector want = CVector{0, 1, 0} * M;
  EXPECT_NEAR(want.y, 0.0f, 1e-6f) << "a quarter turn about z lays the bone flat";
  EXPECT_NEAR(fabsf(want.x - 1), 1.0f, 1e-6f);
  Near(Scene.Added[1]->Coo, want, "(0, 1, 0) turned, then moved");
  EXPECT_EQ(Table().entries[0].Rotation.z, 90.0f);
}

TEST_F(Deformables, ASecondBuildOrADeletedTreeGivesZeroAndChangesNothing) {
  const int w = WorldWith(Chain(3));
  ASSERT_EQ(Build(0, w), 0);
  EXPECT_EQ(Build(0, w), 0);
  EXPECT_EQ(Scene.nbAdded, 3);
  EXPECT_EQ(Table().count, 1);
  EXPECT_EQ(Env0()->nbBaseJoints, 1);
  const int v = WorldWith(Chain(2));
  Scene.WorldTrees[v]->Mapping = DEFORMABLE_DELETED;
  EXPECT_EQ(Build(0, v), 0);
  EXPECT_EQ(Scene.nbAdded, 3);
  ScriptDeformablesStop(&Scene);
  EXPECT_EQ(Scene.WorldTrees[w]->Mapping, -1);
  EXPECT_EQ(Scene.WorldTrees[v]->Mapping, -1) << "a deleted one too";
  EXPECT_EQ(Table().count, 0);
}

TEST_F(Deformables, AOneBoneTreeGetsASphereOfItsOwnSize) {
  SCALE_DEFORM = 2;
  ASSERT_EQ(Build(0, WorldWith(Chain(1))), 0);
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_NEAR(Extent(Scene.Added[0]), 1.4f, 1e-5f) << "0.7 x SCALE_DEFORM, not x 3500";
  EXPECT_EQ(Env0()->nbBaseJoints, 0);
  EXPECT_EQ(Table().entries[0].FirstJoint, Table().entries[0].EndJoint);
}

TEST_F(Deformables, FixedUpWithEveryBoneAtOneHeightMakesNoJoint) {
  DEFORMABLE_FRICTION_FIXED = 0.25f;
  CTree* t = Tree({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {-1, 0, 1});
  ASSERT_EQ(script_convert_to_deformable_fixup(Args().I(0).I(WorldWith(t)).get()), 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 0);
  EXPECT_EQ(Scene.AddedBodies[0]->jointDamping, 0.25f);
}

TEST_F(Deformables, FixedUpHoldsTheEdgesLeavingTheLowestBand) {
  // A chain upward: edge 0-1 leaves the band (parent low, child high), edge 1-2 lies above it.
  ASSERT_EQ(script_convert_to_deformable_fixup(Args().I(0).I(WorldWith(Chain(3))).get()), 0);
  ASSERT_EQ(Env0()->nbBaseJoints, 1);
  const CPhysicJoint* j = Env0()->baseJoints[0];
  EXPECT_EQ(j->type, JOINT_FIXED);
  EXPECT_EQ(j->obj1, Scene.AddedBodies[1]) << "the child held";
  Near(j->fixedPoint, {0, 0, 0}, "where the parent lies");
  Near(j->anchor1, {0, -1, 0}, "the child's point at the parent");
  ASSERT_NE(j->next, nullptr) << "the edge above chains onto it";
  EXPECT_EQ(j->next->type, JOINT_MOBIL);
  // Without merging the parent is held where the child lies.
  ScriptDeformablesStop(&Scene);
  REAL_LINK_DEFORM = 0;
  const int before = Env0()->nbBaseJoints;
  ASSERT_EQ(script_convert_to_deformable_fixup(Args().I(0).I(WorldWith(Chain(2))).get()), 0);
  const CPhysicJoint* k = Env0()->baseJoints[before];
  EXPECT_EQ(k->obj1, Scene.AddedBodies[3]);
  Near(k->fixedPoint, Scene.Added[4]->Coo, "the child's sphere");
  Near(k->fixedPoint, Scene.Added[3]->Coo + k->anchor1, "its anchor is that point: no jump at the first step");
  EXPECT_EQ(k->limitAngle, 0.19634955f);
}

TEST_F(Deformables, TheSettingBuiltInsStoreTheirValues) {
  EXPECT_EQ(script_deform_friction(Args().F(-1).F(0.5f).get()), 0);
  EXPECT_EQ(DEFORMABLE_FRICTION, saved_.normal);
  EXPECT_EQ(DEFORMABLE_FRICTION_FIXED, 0.5f);
  EXPECT_EQ(script_deform_friction(Args().F(0.2f).F(-3).get()), 0);
  EXPECT_EQ(DEFORMABLE_FRICTION, 0.2f);
  EXPECT_EQ(DEFORMABLE_FRICTION_FIXED, 0.5f);
  EXPECT_EQ(script_set_deform_scale(Args().F(3).get()), 0);
  EXPECT_EQ(SCALE_DEFORM, 3.0f);
  EXPECT_EQ(script_deform_reallink(Args().I(0).I(7).get()), 0);
  EXPECT_EQ(REAL_LINK_DEFORM, 0);
  EXPECT_EQ(LINK_RELAX, 7);
  EXPECT_EQ(script_deform_prop(Args().I(6).get()), 0);
  EXPECT_EQ(MESH_STYLE_DEFORMABLE, 6);
  for (int v : {1, 2, 0}) {
    EXPECT_EQ(script_deform_coll(Args().I(v).get()), 0);
    EXPECT_EQ(BOOLEAN_LINKED_COLLISION, v == 1) << v;
  }
}

TEST_F(Deformables, ASixtyFourBoneChainBuildsWholeInGroupsThatFit) {
  ASSERT_EQ(Build(0, WorldWith(Chain(64))), 0);
  int joints = 0;
  for (int g = 0; g < Env0()->nbBaseJoints; ++g) {
    CPhysicJoint* head = Env0()->baseJoints[g];
    joints += Joints(head);
    EXPECT_LE(head->NbreOp(), JOINT_GROUP_SLOTS) << g;
    EXPECT_EQ(head->overfull, 0) << g;
  }
  EXPECT_EQ(joints, 63) << "every edge";
  EXPECT_GE(Env0()->nbBaseJoints, 3);
  EXPECT_EQ(Table().entries[0].EndJoint, Env0()->nbBaseJoints);
}

TEST_F(Deformables, RefusalsComeBeforeAnythingIsMade) {
  const int w = WorldWith(Chain(3));
  const int bare = AddWorld(Cube());
  CTree* gap = Tree({{0, 0, 0}, {0, 1, 0}}, {-1, 0});
  gap->Root->Childs[0]->Id = 2;  // ids 0 and 2: id 1 has no bone
  const int holed = WorldWith(gap);
  CTree* wide = Tree({{0, 0, 0}, {0, 1, 0}}, {-1, 0});
  wide->Root->Childs[0]->Id = 2048;
  const int far = WorldWith(wide);
  struct Case {
    int env, wo;
    std::string error;
  } cases[] = {
      {1, w, "Parameters not initialized."},
      {8192, w, "Overbounds (setWOtoDeformable in LOOP) 8192 of [0..8192]"},
      {0, 99, "Number of -World Objects- is overpassed."},
      {0, -1, "Number of -World Objects- is overpassed."},
      {0, bare, "Parameters not initialized."},
      {0, holed, "Parameters not initialized."},
      {0, far, "Parameters not initialized."},
  };
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(Build(c.env, c.wo), -1) << c.error;
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(Scene.nbAdded, 0);
    EXPECT_EQ(Table().count, 0);
    if (c.wo >= 0 && c.wo < Scene.nbWorld && Scene.WorldTrees[c.wo]) {
      EXPECT_EQ(Scene.WorldTrees[c.wo]->Mapping, -1) << c.error;
    }
  }
  // No room for the spheres among the added objects.
  Clear();
  Scene.nbAdded = SCENE_OBJECTS - 2;
  EXPECT_EQ(Build(0, w), -1);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS - 2);
  Scene.nbAdded = 0;
  // A full deformable table.
  Clear();
  Table().count = SCRIPT_DEFORMABLES;
  EXPECT_EQ(Build(0, w), -1);
  EXPECT_EQ(Error(), "Overbounds (setWOtoDeformable in LOOP) 1024 of [0..1024]");
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(Scene.WorldTrees[w]->Mapping, -1);
}

}  // namespace
}  // namespace physics_test
