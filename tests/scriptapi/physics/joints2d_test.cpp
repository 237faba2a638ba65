// The 2D joint built-ins called directly: numbers in classes, anchors carried
// by body 1 and the base frame of two-body joints, types, deletion by bodies
// and by number, selection of a joint's bodies, and the refusals.
#include <math.h>

#include <string>
#include <vector>

#include "scriptapi/physics/joints2d.h"
#include "world2d_fixture.h"

namespace physics_test {
namespace {

class Joints2D : public World2DTest {
 protected:
  // Dynamic bodies 0 .. n - 1 at the origin.
  static void Bodies(int n) {
    for (int k = 0; k < n; ++k) script_ph2d_add_dynamic_ball(Args().F(0.5f).get());
  }
  static int Link(int a, int b, float x = 0, float y = 0) {
    return script_ph2d_addjoint(Args().I(a).I(b).F(x).F(y).get());
  }
};

TEST_F(Joints2D, NumbersCountInTheCurrentClass) {
  Bodies(2);
  EXPECT_EQ(Link(0, 1), 0);
  EXPECT_EQ(Link(0, 1), 1);
  EXPECT_EQ(I(script_ph2d_set_pos_joints, Args().I(1)), 0);
  EXPECT_EQ(Link(0, 1), 0);
  EXPECT_EQ(I(script_ph2d_get_nb_joints), 1);
  EXPECT_EQ(PH2D->groupsInUse, 2);
  script_ph2d_set_pos_joints(Args().I(0).get());
  EXPECT_EQ(I(script_ph2d_get_nb_joints), 2);
  EXPECT_EQ(PH2D->dynamics[0]->jointGroup, 1);
  EXPECT_EQ(PH2D->dynamics[1]->inJoint, 1);
}

TEST_F(Joints2D, TheAnchorMovesWithBodyOne) {
  Bodies(1);
  EXPECT_EQ(I(script_ph2d_addjointfixe, Args().I(0).F(10).F(0)), 0);
  script_ph2d_set_dynamic_instance(Args().I(0).get());
  script_ph2d_set_coo_r(Args().F(0).F(0).F(1.5707964f).get());
  EXPECT_NEAR(F(script_ph2d_get_joint_x, Args().I(0)), 0.0f, 1e-5);
  EXPECT_NEAR(F(script_ph2d_get_joint_y, Args().I(0)), -10.0f, 1e-5);
  EXPECT_EQ(PH2D->joints[0][0].fixedPoint.x, 10.0f);
}

TEST_F(Joints2D, TwoBodyJointsTakeTheBaseFrameFixedOnesDoNot) {
  Bodies(2);
  script_ph2d_set_coo_default_deg(Args().F(0).F(0).F(90).get());
  EXPECT_EQ(Link(0, 1, 1, 0), 0);
  EXPECT_NEAR(F(script_ph2d_get_joint_x, Args().I(0)), 0.0f, 1e-5);
  EXPECT_NEAR(F(script_ph2d_get_joint_y, Args().I(0)), -1.0f, 1e-5);
  EXPECT_EQ(I(script_ph2d_addjointfixe, Args().I(0).F(1).F(0)), 1);
  EXPECT_NEAR(F(script_ph2d_get_joint_x, Args().I(1)), 1.0f, 1e-6);
  EXPECT_NEAR(F(script_ph2d_get_joint_y, Args().I(1)), 0.0f, 1e-6);
}

TEST_F(Joints2D, TypesLimitsAndSprings) {
  Bodies(2);
  PH2D->dynamics[1]->position.x = 3;
  PH2D->dynamics[1]->position.y = 4;
  struct Case {
    const char* name;
    int added;
    int type;
    float limit;
  };
  const std::vector<Case> cases = {
      {"fixed", I(script_ph2d_addjointfixe, Args().I(0).F(0).F(0)), 0, -1},
      {"fixed limited", I(script_ph2d_addjointfixe_lim, Args().I(0).F(0).F(0).F(0.5f)), 0, 0.5f},
      {"link", I(script_ph2d_addjoint, Args().I(0).I(1).F(0).F(0)), 1, -1},
      {"link limited", I(script_ph2d_addjoint_lim, Args().I(0).I(1).F(0).F(0).F(0.25f)), 1, 0.25f},
      {"pivot", I(script_ph2d_addpivot, Args().I(0).I(1).F(0).F(0)), 1, -1},
      {"pivot limited", I(script_ph2d_addpivot_lim, Args().I(0).I(1).F(0).F(0).F(2)), 1, 2},
      {"spring", I(script_ph2d_addspring, Args().I(0).I(1).F(0).F(0).F(7)), 2, -1},
      {"spring limited", I(script_ph2d_addspring_lim, Args().I(0).I(1).F(0).F(0).F(8).F(3)), 2, 3},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    EXPECT_EQ(c.added, int(k)) << c.name;
    EXPECT_EQ(I(script_ph2d_get_joint_type, Args().I(int(k))), c.type) << c.name;
    EXPECT_EQ(PH2D->joints[0][k].limit, c.limit) << c.name;
  }
  EXPECT_EQ(PH2D->joints[0][4].pivot, 1);
  EXPECT_EQ(PH2D->joints[0][6].stiffness, 7.0f);
  EXPECT_EQ(PH2D->joints[0][7].stiffness, 8.0f);
  EXPECT_NEAR(PH2D->joints[0][6].restLength, 5.0f, 1e-6);
}

TEST_F(Joints2D, DeletionsByBodiesAndByNumber) {
  Bodies(3);
  Link(0, 1);                                                   // 0
  script_ph2d_addjointfixe(Args().I(1).F(0).F(0).get());        // 1
  Link(1, 2);                                                   // 2
  script_ph2d_addjointfixe(Args().I(0).F(0).F(0).get());        // 3
  EXPECT_EQ(I(script_ph2d_deljoint, Args().I(1).I(0)), 0);  // the order matters: nothing
  EXPECT_EQ(I(script_ph2d_get_nb_joints), 4);
  EXPECT_EQ(I(script_ph2d_deljoint, Args().I(0).I(1)), 0);
  EXPECT_EQ(I(script_ph2d_get_nb_joints), 3);
  EXPECT_EQ(I(script_ph2d_get_joint_type, Args().I(0)), 0);
  EXPECT_EQ(I(script_ph2d_deljointfixe, Args().I(0)), 0);  // the last one, body 0's fixed joint
  EXPECT_EQ(I(script_ph2d_get_nb_joints), 2);
  for (int n : {-1, 2, 99}) EXPECT_EQ(I(script_ph2d_deljointi, Args().I(n)), 0);
  EXPECT_EQ(I(script_ph2d_get_nb_joints), 2);
  EXPECT_EQ(I(script_ph2d_deljointi, Args().I(0)), 0);
  EXPECT_EQ(I(script_ph2d_get_joint_type, Args().I(0)), 1);  // the link of 1 and 2 moved down
  EXPECT_EQ(Error(), "");
  // The marks stay.
  EXPECT_EQ(PH2D->dynamics[0]->inJoint, 1);
  EXPECT_EQ(PH2D->dynamics[0]->jointGroup, 0);
  // A jointed body's deletion takes its joints.
  script_ph2d_del_dynamic(Args().I(2).get());
  EXPECT_EQ(I(script_ph2d_get_nb_joints), 0);
}

TEST_F(Joints2D, SelectingAJointsBodies) {
  Bodies(2);
  Link(0, 1);
  script_ph2d_addjointfixe(Args().I(1).F(0).F(0).get());
  EXPECT_EQ(I(script_ph2d_set_joint_dynamic_instance1, Args().I(0)), 0);
  EXPECT_EQ(ph, PH2D->dynamics[0]);
  EXPECT_EQ(I(script_ph2d_set_joint_dynamic_instance2, Args().I(0)), 0);
  EXPECT_EQ(ph, PH2D->dynamics[1]);
  EXPECT_EQ(I(script_ph2d_set_joint_dynamic_instance1, Args().I(1)), 0);
  EXPECT_EQ(ph, PH2D->dynamics[1]);
  EXPECT_EQ(I(script_ph2d_set_joint_dynamic_instance2, Args().I(1)), 0);  // a fixed joint has none
  EXPECT_EQ(ph, nullptr);
}

// Joint numbers past the class: Overbounds with the class's count and -1; the
// current body kept.
TEST_F(Joints2D, JointNumbersOutsideTheClassAreRefused) {
  Bodies(2);
  for (int k = 0; k < 3; ++k) Link(0, 1);
  script_ph2d_set_dynamic_instance(Args().I(1).get());
  CPhysicObject2D* const body = ph;
  struct Case {
    const char* name;
    float (*f)(Variable*);
    int (*g)(Variable*);
    int j;
  };
  const std::vector<Case> cases = {
      {"getJointX", script_ph2d_get_joint_x, nullptr, 3},
      {"getJointY", script_ph2d_get_joint_y, nullptr, -1},
      {"getJointType", nullptr, script_ph2d_get_joint_type, 3},
      {"setJointDynamicInstanceObj1", nullptr, script_ph2d_set_joint_dynamic_instance1, 3},
      {"setJointDynamicInstanceObj2", nullptr, script_ph2d_set_joint_dynamic_instance2, -5},
  };
  for (const Case& c : cases) {
    ClearErrors();
    function_in_execution = program_.loop;
    if (c.f) EXPECT_EQ(F(c.f, Args().I(c.j)), -1.0f) << c.name;
    else EXPECT_EQ(I(c.g, Args().I(c.j)), -1) << c.name;
    EXPECT_EQ(Error(), "Overbounds (" + std::string(c.name) + " in LOOP) " + std::to_string(c.j) + " of [0..3]");
    EXPECT_EQ(ErrorFn(), c.name);
    EXPECT_EQ(ph, body);
  }
  // A pending error is kept.
  ClearErrors();
  script_ph2d_set_mass(Args().F(1).get());
  ph = nullptr;
  script_ph2d_set_mass(Args().F(1).get());
  EXPECT_EQ(F(script_ph2d_get_joint_x, Args().I(9)), -1.0f);
  EXPECT_EQ(ErrorFn(), "setMass");
}

// Body numbers: an empty place is "Parameters not initialized.", outside the
// table Overbounds with 512; -1 and nothing added or deleted.
TEST_F(Joints2D, BodyNumbersAreChecked) {
  Bodies(2);
  Link(0, 1);
  struct Case {
    const char* name;
    int (*f)(Variable*);
    Args args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"addJointFixe", script_ph2d_addjointfixe, Args().I(2).F(0).F(0), "Parameters not initialized."},
      {"addJointFixeLim", script_ph2d_addjointfixe_lim, Args().I(512).F(0).F(0).F(1),
       "Overbounds (addJointFixeLim in LOOP) 512 of [0..512]"},
      {"addJoint", script_ph2d_addjoint, Args().I(0).I(7).F(0).F(0), "Parameters not initialized."},
      {"addJointLim", script_ph2d_addjoint_lim, Args().I(-1).I(0).F(0).F(0).F(1),
       "Overbounds (addJointLim in LOOP) -1 of [0..512]"},
      {"addPivot", script_ph2d_addpivot, Args().I(0).I(600).F(0).F(0),
       "Overbounds (addPivot in LOOP) 600 of [0..512]"},
      {"addPivotLim", script_ph2d_addpivot_lim, Args().I(5).I(0).F(0).F(0).F(1), "Parameters not initialized."},
      {"addSpring", script_ph2d_addspring, Args().I(0).I(2).F(0).F(0).F(1), "Parameters not initialized."},
      {"addSpringLim", script_ph2d_addspring_lim, Args().I(3).I(0).F(0).F(0).F(1).F(1),
       "Parameters not initialized."},
      {"delJoint", script_ph2d_deljoint, Args().I(0).I(2), "Parameters not initialized."},
      {"delJointFixe", script_ph2d_deljointfixe, Args().I(-7), "Overbounds (delJointFixe in LOOP) -7 of [0..512]"},
  };
  for (const Case& c : cases) {
    ClearErrors();
    function_in_execution = program_.loop;
    Args a = c.args;
    EXPECT_EQ(c.f(a.get()), -1) << c.name;
    EXPECT_EQ(Error(), c.message) << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
    EXPECT_EQ(PH2D->jointCount[0], 1) << c.name;
  }
}

TEST_F(Joints2D, AFullClassAndClassesOutsideTheTableRefuse) {
  Bodies(2);
  for (int k = 0; k < PHYSIC2D_GROUP_JOINTS; ++k) ASSERT_EQ(Link(0, 1), k);
  EXPECT_EQ(Link(0, 1), -1);
  EXPECT_EQ(I(script_ph2d_addjointfixe, Args().I(0).F(0).F(0)), -1);
  EXPECT_EQ(I(script_ph2d_addspring, Args().I(0).I(1).F(0).F(0).F(1)), -1);
  EXPECT_EQ(I(script_ph2d_get_nb_joints), PHYSIC2D_GROUP_JOINTS);
  script_ph2d_set_pos_joints(Args().I(63).get());
  for (int p : {64, -1}) {
    ClearErrors();
    function_in_execution = program_.loop;
    EXPECT_EQ(I(script_ph2d_set_pos_joints, Args().I(p)), -1);
    EXPECT_EQ(Error(), "Overbounds (setClassJoints in LOOP) " + std::to_string(p) + " of [0..64]");
    EXPECT_EQ(PH2D->currentGroup, 63);
  }
  EXPECT_EQ(Link(0, 1), 0);
  EXPECT_EQ(PH2D->groupsInUse, 64);
}

}  // namespace
}  // namespace physics_test
