// Joints read from link texts: each keyword's joint against its arguments,
// the rest placements and vertex lists that give the points, springs by kind,
// the merge window, the skeleton flag, the tag lookup, and the lines that
// make no joint or stop the reading.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "deformable_fixture.h"
#include "mesh/object/physicobject.h"
#include "scene/anim.h"
#include "scriptapi/physics/links.h"
#include "scriptapi/physics/linktexts.h"
#include "scriptapi/physics/props.h"

namespace physics_test {
namespace {

class LinkTexts : public DeformableTest {
 protected:
  // Added objects 0 to 5: cubes of side 2 with props in environment 0, rest
  // placements (3k, 1, 0) with no rotation (object 4 turned 90 about y);
  // their current places elsewhere.
  void SetUp() override {
    DeformableTest::SetUp();
    skelet_ = SKELET_LINK_DEFORM;
    for (int k = 0; k < 6; ++k) {
      AddAdded(Cube(2, 50, 50, 50));
      Anim.startPositionAdded[k] = CVector{3.0f * k, 1, 0};
      Anim.startRotationAdded[k] = CVector{0, k == 4 ? 90.0f : 0.0f, 0};
      script_add_prop(Args().I(0).I(k).get());
    }
  }
  void TearDown() override {
    for (int k = 0; k < 6; ++k) Anim.startPositionAdded[k] = Anim.startRotationAdded[k] = CVector{0, 0, 0};
    SKELET_LINK_DEFORM = skelet_;
    DeformableTest::TearDown();
  }
  static void Text(int n, const char* t) {
    free(Scene.Added[n]->AnimString);
    Scene.Added[n]->AnimString = strdup(t);
  }
  static int Read(int owner, const char* text, float friction = 0.1f) {
    return script_process_links_in_string(Args().I(0).I(owner).F(friction).T(text).get());
  }
  static CPhysicJoint* Joint(int g) { return g < Env0()->nbBaseJoints ? Env0()->baseJoints[g] : nullptr; }
  int skelet_ = 0;
};

TEST_F(LinkTexts, EachKeywordMakesItsJoint) {
  struct Case {
    const char* text;
    int type;
    bool other;
    CVector point;
  } cases[] = {
      {"SLINK (THIS)", JOINT_FIXED, false, {0, 1, 0}},
      {"SPIVOT DPIVOTY (MIDDLE)", JOINT_FIXED_PIVOT, false, {0, 1, 0}},
      {"SSPRING (2) XYZ (1 2 3)", JOINT_FIXED_SPRING, false, {1, 2, 3}},
      {"DLINK [3] (THIS)", JOINT_MOBIL, true, {0, 1, 0}},
      {"DPIVOT [3] (0 0 1) (MIDDLE)", JOINT_PIVOT, true, {4.5f, 1, 0}},
      {"DBALL [3] XYZ (1 1 1)", JOINT_BALL, true, {1, 1, 1}},
      {"DSPRING [3] (4) (THIS)", JOINT_SPRING, true, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    Env0()->ReleaseJointGroups();
    for (int k = 0; k < 6; ++k) ScriptSetJointLink(Scene.Added[k], 0, nullptr);
    EXPECT_EQ(Read(0, c.text, 0.3f), 0) << c.text;
    ASSERT_EQ(Env0()->nbBaseJoints, 1) << c.text;
    const CPhysicJoint* j = Joint(0);
    EXPECT_EQ(j->type, c.type) << c.text;
    EXPECT_EQ(j->obj1, Scene.AddedBodies[0]);
    Near(j->anchor1, c.point - CVector{0, 1, 0}, std::string(c.text) + ": the owner's anchor from its rest place");
    if (c.other) {
      EXPECT_EQ(j->obj2, Scene.AddedBodies[3]);
      Near(j->anchor2, c.point - CVector{9, 1, 0}, c.text);
    } else {
      Near(j->fixedPoint, c.point, c.text);
    }
    EXPECT_EQ(Scene.AddedBodies[0]->jointDamping, 0.3f);
    EXPECT_EQ(Scene.AddedBodies[0]->jointGroup, 0) << "the object's own number";
  }
  EXPECT_EQ(Joint(0)->stiffness, 4.0f);
  EXPECT_EQ(Error(), "");
}

TEST_F(LinkTexts, TheKnownLines) {
  // DLINK [3] (THIS) goes onto object 3's link.
  CPhysicJoint* link = Env0()->AddBaseJoint(Scene.AddedBodies[3], Scene.AddedBodies[5], {0, 0, 0}, {0, 0, 0});
  ScriptSetJointLink(Scene.Added[3], 0, link);
  EXPECT_EQ(Read(0, "DLINK [3] (THIS)"), 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 1);
  ASSERT_NE(link->next, nullptr);
  Near(link->next->anchor2, {-9, 0, 0}, "object 3's anchor at the owner's rest position");
  // SSPRING: stiffness from the first group, the world point from the second.
  EXPECT_EQ(Read(1, "SSPRING (2) (1 2 3) XYZ"), 0);
  EXPECT_EQ(Joint(1)->stiffness, 2.0f);
  Near(Joint(1)->fixedPoint, {1, 2, 3}, "XYZ outside the groups");
  // SLINK with a DLINK on one line: two joints.
  EXPECT_EQ(Read(2, "SLINK DLINK [4] (THIS)"), 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 4);
  // A vertex list naming 4 twice and 5 once: vertices 4 and 5 summed once each, divided by 3.
  const CObject3D* o = Scene.Added[5];
  const CVector want = (o->Vertices[4].Stok + o->Vertices[5].Stok + CVector{15, 1, 0} * 2) * (1.0f / 3);
  EXPECT_EQ(Read(5, "SLINK (4 4 5)"), 0);
  Near(Joint(4)->fixedPoint, want, "placed by the rest placement");
  EXPECT_EQ(o->Vertices[4].tag, 1);
  EXPECT_EQ(o->Vertices[0].tag, 0);
}

TEST_F(LinkTexts, SpringsByKindAndTheFrictionForms) {
  Text(0, "SLINK (THIS)\nDLINK [1] (THIS)\n");
  EXPECT_EQ(script_process_links_in_script_spring(Args().I(0).I(0).F(7).get()), 0);
  ASSERT_EQ(Env0()->nbBaseJoints, 2);
  EXPECT_EQ(Joint(0)->type, JOINT_FIXED_SPRING);
  EXPECT_EQ(Joint(0)->stiffness, 2.5f);
  EXPECT_EQ(Joint(1)->type, JOINT_SPRING);
  EXPECT_EQ(Joint(1)->stiffness, 7.0f);
  Text(2, "DLINK [3] (THIS)");
  EXPECT_EQ(script_process_links_in_script_ball(Args().I(0).I(2).get()), 0);
  EXPECT_EQ(Joint(2)->type, JOINT_PIVOT) << "kind 1 hinges";
  Near(Joint(2)->axis1, {1, 0, 0}, "about x");
  Text(4, "SLINK (THIS)");
  EXPECT_EQ(script_process_links_in_script_f(Args().I(0).I(4).F(0.75f).get()), 0);
  EXPECT_EQ(Scene.AddedBodies[4]->jointDamping, 0.75f);
  // REL turns a pivot's axis by the owner's rest rotation.
  EXPECT_EQ(Read(4, "SPIVOT DPIVOTX REL (THIS)"), 0);
  CMatrix turn;
  turn.Id();
  turn.RotationDegre(0, 90, 0);
  Near(Joint(3)->next->axis1, CVector{1, 0, 0} * turn, "chained onto object 4's link, its axis turned");
}

TEST_F(LinkTexts, TheSkeletonFlagAndTheMergeWindow) {
  CPhysicJoint* link = Env0()->AddBaseJoint(Scene.AddedBodies[0], Scene.AddedBodies[1], {0, 0, 0}, {0, 0, 0});
  ScriptSetJointLink(Scene.Added[0], 0, link);
  EXPECT_EQ(script_process_links_activate_skelet(Args().I(1).get()), 0);
  EXPECT_EQ(script_process_links_in_script(Args().I(0).I(0).get()), 0) << "no text";
  EXPECT_EQ(link->skeleton, 1) << "its chain flagged anyway";
  // Inside the window every line goes into one chain.
  script_start_skelet(Args().get());
  EXPECT_EQ(Read(2, "SLINK (THIS)"), 0);
  EXPECT_EQ(Read(3, "DBALL [4] (THIS)"), 0);
  script_end_skelet(Args().get());
  ASSERT_EQ(Env0()->nbBaseJoints, 2);
  const CPhysicJoint* chain = Joint(1);
  EXPECT_EQ(chain->type, JOINT_FIXED);
  ASSERT_NE(chain->next, nullptr);
  EXPECT_EQ(chain->next->type, JOINT_BALL);
  EXPECT_EQ(chain->skeleton, 1);
  EXPECT_EQ(chain->next->skeleton, 1);
}

TEST_F(LinkTexts, LinesThatMakeNoJoint) {
  const char* lines[] = {
      "DLINK (THIS)",                 // no brackets
      "DLINK [x] (THIS)",             // no number
      "SLINK (THIS",                  // unclosed
      "SLINK ()",                     // an empty vertex list
      "SLINK XYZ (1 2)",              // two numbers
      "SPIVOT (THIS)",                // no axis
      "SPIVOT DPIVOTZ",               // the axis, but no point group
      "NOTHING (THIS)",
  };
  for (const char* t : lines) {
    EXPECT_EQ(Read(0, t), 0) << t;
    EXPECT_EQ(Env0()->nbBaseJoints, 0) << t;
  }
  // An SPIVOT line with a D-style axis word and no brackets: the pivot only.
  EXPECT_EQ(Read(0, "SPIVOT DPIVOTX (THIS)"), 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 1);
  EXPECT_EQ(Error(), "");
}

TEST_F(LinkTexts, BadNumbersStopTheReadingAndKeepEarlierJoints) {
  struct Case {
    const char* text;
    int result;
    std::string error;
  } cases[] = {
      {"SLINK (THIS)\nDLINK [6] (THIS)\nSLINK (THIS)", 0, "Number of -Additionnals- is overpassed."},
      {"SLINK (THIS)\nSLINK (1 99)\nSLINK (THIS)", 0, "Overbounds (ProcessLinksInScript in LOOP) 99 of [0..8]"},
      {"SLINK (THIS)\nDLINK [5] (THIS)\nSLINK (THIS)", -1, "Parameters not initialized."},
  };
  Scene.ReleaseAddedBody(5);
  for (const Case& c : cases) {
    Env0()->ReleaseJointGroups();
    ScriptSetJointLink(Scene.Added[0], 0, nullptr);
    Clear();
    EXPECT_EQ(Read(0, c.text), c.result) << c.text;
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(ErrorFn(), "ProcessLinksInScript");
    EXPECT_EQ(Env0()->nbBaseJoints, 1) << "the first line's joint stays";
  }
  Clear();
  EXPECT_EQ(script_process_links_in_script(Args().I(0).I(9).get()), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(ErrorFn(), "setLinksAdded");
  Clear();
  EXPECT_EQ(script_process_links_in_script(Args().I(4).I(0).get()), -1);
  EXPECT_EQ(Error(), "Parameters not initialized.");
}

TEST_F(LinkTexts, TagsAreFoundByTheirText) {
  const int a = AddAdded(Cube()), b = AddAdded(Cube()), c = AddAdded(Cube());
  for (int k : {a, b, c}) strcpy(Scene.Added[k]->Name, "TAG");
  Text(a, "door12");
  Text(b, "x");
  Text(c, "window1");
  EXPECT_EQ(script_test_tag_number(Args().T("door").I(1).get()), a) << "door1 lies in door12";
  EXPECT_EQ(script_test_tag_number(Args().T("x").I(0).get()), -1);
  Text(c, "door1 again");
  EXPECT_EQ(script_test_tag_number(Args().T("door").I(1).get()), c) << "the last match";
  const std::string longer(200, 'd');
  EXPECT_EQ(script_test_tag_number(Args().T(longer).I(1).get()), -1) << "cut to 127 characters";
}

}  // namespace
}  // namespace physics_test
