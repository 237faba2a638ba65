// Links and fixed points between props: anchors from the objects' placements
// or the props' matrices, later joints chained onto an object's link, the
// friction limit, links of another environment, full groups, deleting a
// group by number, the merge window's flags and the solver settings.
#include <limits.h>

#include <string>

#include "deformable_fixture.h"
#include "mesh/object/physicobject.h"
#include "scriptapi/physics/links.h"
#include "scriptapi/physics/props.h"

namespace physics_test {
namespace {

class Links : public DeformableTest {
 protected:
  // Added objects 0 to 3: unit cubes at x = 0, 2, 4, 6 with props in environment 0;
  // object 1 turned 90 degrees about z.
  void SetUp() override {
    DeformableTest::SetUp();
    for (int k = 0; k < 4; ++k) AddAdded(Cube(1, 2.0f * k, 0, 0));
    Scene.Added[1]->Rot.Init(0, 0, 90);
    for (int k = 0; k < 4; ++k) script_add_prop(Args().I(0).I(k).get());
  }
  static int Link(int env, int a, int b, CVector p, int friction = 0) {
    return script_set_links(Args().I(env).I(a).I(b).Vec(p.x, p.y, p.z).I(friction).get());
  }
};

TEST_F(Links, TwoLinksOnOneObjectShareItsChain) {
  EXPECT_EQ(Link(0, 0, 1, {1, 0, 0}), 0);
  EXPECT_EQ(Link(0, 2, 1, {3, 0, 0}), 0) << "the same number: chained, not a new group";
  ASSERT_EQ(Env0()->nbBaseJoints, 1);
  const CPhysicJoint* j = Env0()->baseJoints[0];
  EXPECT_EQ(j->obj1, Scene.AddedBodies[0]);
  EXPECT_EQ(j->obj2, Scene.AddedBodies[1]);
  Near(j->anchor1, {1, 0, 0}, "the point in a's frame");
  CMatrix M;
  M.Id();
  M.RotationDegre(0, 0, 90);
  M.Translation(2, 0, 0);
  Near(j->anchor2, CVector{1, 0, 0} * M.Inverse4x4(), "in b's turned frame");
  ASSERT_NE(j->next, nullptr);
  EXPECT_EQ(j->next->obj1, Scene.AddedBodies[2]);
  EXPECT_EQ(j->limitAngle, -1.0f) << "friction 0";
  EXPECT_EQ(Link(0, 3, 1, {5, 0, 0}, 1), 0);
  EXPECT_EQ(j->limitAngle, 0.19634955f) << "friction 1 limits b's link";
  EXPECT_EQ(Error(), "");
}

TEST_F(Links, PropFormsTakeTheBodiesMatrices) {
  Scene.AddedBodies[0]->position = CVector{0, 3, 0};
  EXPECT_EQ(script_set_links_prop(Args().I(0).I(0).I(2).Vec(1, 3, 0).I(0).get()), 0);
  Near(Env0()->baseJoints[0]->anchor1, {1, 0, 0}, "from the body's place, not the object's");
  EXPECT_EQ(script_set_fixed_prop(Args().I(0).I(0).Vec(0, 4, 0).get()), 1);
  const CPhysicJoint* f = Env0()->baseJoints[1];
  EXPECT_EQ(f->type, JOINT_FIXED);
  Near(f->anchor1, {0, 1, 0}, "fixed point in the body's frame");
  Near(f->fixedPoint, {0, 4, 0}, "held there");
  // A second fixed point on the same object chains onto its link.
  EXPECT_EQ(script_set_fixed(Args().I(0).I(3).Vec(6, 1, 0).get()), 2);
  EXPECT_EQ(script_set_fixed(Args().I(0).I(3).Vec(6, -1, 0).get()), 2);
  EXPECT_NE(Env0()->baseJoints[2]->next, nullptr);
  Near(Env0()->baseJoints[2]->anchor1, {0, 1, 0}, "from the object's placement");
}

TEST_F(Links, ALinkOfAnotherEnvironmentIsNotUsed) {
  ASSERT_EQ(script_create_env_physic_void(Args().I(1).get()), 0);
  EXPECT_EQ(Link(1, 0, 1, {1, 0, 0}), 0);
  EXPECT_EQ(Link(0, 2, 1, {3, 0, 0}), 0) << "a base joint of environment 0";
  EXPECT_EQ(Env0()->nbBaseJoints, 1);
  EXPECT_EQ(Scene.PhysicEnvironments[1]->baseJoints[0]->next, nullptr) << "environment 1's chain untouched";
  EXPECT_EQ(Link(0, 3, 1, {5, 0, 0}), 0) << "b's link is now environment 0's";
  EXPECT_NE(Env0()->baseJoints[0]->next, nullptr);
}

TEST_F(Links, AFullChainStartsANewGroup) {
  for (int k = 4; k < 40; ++k) {
    AddAdded(Cube(1, 2.0f * k, 0, 0));
    script_add_prop(Args().I(0).I(k).get());
  }
  for (int k = 0; k < 40; ++k)
    if (k != 1) Link(0, k, 1, {1, 0, 0});
  EXPECT_EQ(Env0()->nbBaseJoints, 2) << "31 joints fill a group's 32 slots";
  for (int g = 0; g < 2; ++g) {
    EXPECT_LE(Env0()->baseJoints[g]->NbreOp(), JOINT_GROUP_SLOTS);
    EXPECT_EQ(Env0()->baseJoints[g]->overfull, 0);
  }
}

TEST_F(Links, DeletingAGroupClearsItsLinksAndMovesTheLaterRanges) {
  EXPECT_EQ(Link(0, 0, 1, {1, 0, 0}), 0);
  EXPECT_EQ(Link(0, 2, 1, {3, 0, 0}), 0);
  EXPECT_EQ(Link(0, 0, 3, {5, 0, 0}), 1);
  const int w = WorldWith(Chain(3), {0, 10, 0});
  ASSERT_EQ(Build(0, w), 0);
  EXPECT_EQ(Table().entries[0].FirstJoint, 2);
  EXPECT_EQ(script_delete_joint(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 2) << "the whole chain of entry 0 went";
  EXPECT_EQ(Table().entries[0].FirstJoint, 1);
  EXPECT_EQ(Table().entries[0].EndJoint, 2);
  EXPECT_EQ(Link(0, 2, 1, {3, 0, 0}), 2) << "object 1's link was cleared: a new group";
  // A group inside a deformable's range shrinks it.
  EXPECT_EQ(script_delete_joint(Args().I(0).I(1).get()), 0);
  EXPECT_EQ(Table().entries[0].FirstJoint, 1);
  EXPECT_EQ(Table().entries[0].EndJoint, 1);
  for (int j : {2, -1}) {
    Clear();
    EXPECT_EQ(script_delete_joint(Args().I(0).I(j).get()), -1);
    EXPECT_EQ(Error(), "Overbounds (deleteLinkJoint in LOOP) " + std::to_string(j) + " of [0..2]");
  }
  Clear();
  EXPECT_EQ(script_delete_joint(Args().I(5).I(0).get()), -1);
  EXPECT_EQ(Error(), "Parameters not initialized.");
}

TEST_F(Links, RefusalsChangeNothing) {
  struct Case {
    int env, a, b;
    int result;
    std::string error;
  } cases[] = {
      {0, 9, 1, 0, "Number of -Additionnals- is overpassed."},
      {0, 0, -1, 0, "Number of -Additionnals- is overpassed."},
      {3, 0, 1, -1, "Parameters not initialized."},
      {8192, 0, 1, -1, "Overbounds (setLinkJoint in LOOP) 8192 of [0..8192]"},
  };
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(Link(c.env, c.a, c.b, {0, 0, 0}), c.result) << c.error;
    EXPECT_EQ(Error(), c.error);
  }
  Scene.ReleaseAddedBody(2);
  Clear();
  EXPECT_EQ(script_set_fixed(Args().I(0).I(2).Vec(0, 0, 0).get()), -1);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  EXPECT_EQ(ErrorFn(), "setLinkFixed");
  EXPECT_EQ(Env0()->nbBaseJoints, 0);
}

TEST_F(Links, TheMergeWindowFlagsItsChain) {
  EXPECT_EQ(script_start_skelet(Args().get()), 0);
  EXPECT_EQ(ACTIVE_SKELET_JOINTS, 1);
  EXPECT_EQ(script_end_skelet(Args().get()), 0) << "nothing made: nothing flagged";
  EXPECT_EQ(ACTIVE_SKELET_JOINTS, 0);
  CPhysicJoint* head = Env0()->AddBaseJoint(Scene.AddedBodies[0], Scene.AddedBodies[1], {0, 0, 0}, {0, 0, 0});
  head->AddJoint(Scene.AddedBodies[2], Scene.AddedBodies[1], {0, 0, 0}, {0, 0, 0});
  for (int relax : {0, 1}) {
    LINK_RELAX = relax;
    script_start_skelet(Args().get());
    SKELET_JOINTS = head;
    SKELET_JOINTS_ENV = 0;
    script_end_skelet(Args().get());
    for (const CPhysicJoint* j = head; j; j = j->next) {
      EXPECT_EQ(j->skeleton, 1);
      EXPECT_EQ(j->relax, relax);
    }
    EXPECT_EQ(SKELET_JOINTS, nullptr);
    head->relax = head->next->relax = 0;
  }
}

TEST_F(Links, SolverSettings) {
  EXPECT_EQ(script_iterations(Args().I(9).get()), 0);
  EXPECT_EQ(PHYSIC_ITERATIONS, 10);
  EXPECT_EQ(script_iterations(Args().I(INT_MAX).get()), 0);
  EXPECT_EQ(PHYSIC_ITERATIONS, INT_MAX) << "no overflow";
  EXPECT_EQ(script_velocity_min(Args().F(0.5f).F(0.25f).get()), 0);
  EXPECT_EQ(CONSTANT_STATIC_VELOCITY, 0.5f);
  EXPECT_EQ(CONSTANT_STATIC_TORQUE, 0.25f);
}

}  // namespace
}  // namespace physics_test
