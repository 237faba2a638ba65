// The head-mounted play built-ins without a headset: the heading of the view,
// the hand one unit ahead of the eye, the buttons, the settings taken and
// ignored; and the box test of added objects; the VR script in the three
// executors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: Bouton
#include "mesh/object/object3d.h"
#include "scene_tables.h"
#include "scriptapi/world/vr.h"
#include "world_fixture.h"

namespace {

using world::Args;

// An added object of the given vertices (local positions), its own matrix a
// translation by at.
CObject3D* Points(const std::vector<CVector>& p, CVector at = {0, 0, 0}) {
  CObject3D* o = new CObject3D;
  o->nVertices = (int)p.size();
  o->Vertices = new CVertex[p.size()]();
  for (size_t i = 0; i < p.size(); ++i) o->Vertices[i].Stok = o->Vertices[i].Calc = p[i];
  o->M.Id();
  o->M.Translation(at);
  o->Impostor = -1;
  return o;
}

class VRQueries : public world::WorldTest {
 protected:
  void SetUp() override {
    world::WorldTest::SetUp();
    Bouton[0] = Bouton[1] = 0;
  }
  void TearDown() override {
    Bouton[0] = Bouton[1] = 0;
    world::WorldTest::TearDown();
  }
  static void Look(CVector eye, CVector target) {
    Scene.Camera = eye;
    Scene.Target = target;
  }
};

// 90 along +z, 270 along -z, 360 along +x; straight up or down 0.
TEST_F(VRQueries, Heading) {
  struct Case {
    CVector d;
    float degrees;
  };
  const Case cases[] = {{{1, 0, 0}, 360}, {{0, 0, -1}, 270}, {{0, 0, 1}, 90},  {{0, 1, 0}, 0},
                        {{0, -3, 0}, 0},  {{1, 0, 1}, 45},   {{1, 0, -1}, 315}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d.x << " " << c.d.y << " " << c.d.z);
    EXPECT_NEAR(VRHeading(c.d), c.degrees, 1e-3f);
    Look({1, 2, 3}, CVector{1, 2, 3} + c.d * 4);
    Args a;
    a.I(0).Out(3);
    EXPECT_EQ(script_get_vr_hand_eulers(a), 0);
    EXPECT_EQ(a.D(1)[0], 0.0f);
    EXPECT_NEAR(a.D(1)[1], c.degrees, 1e-3f);
    EXPECT_EQ(a.D(1)[2], 0.0f);
  }
}

// The hand one unit ahead of the eye when an added object stands within 2 of
// it; the eye for finger 3; the origin otherwise. The buttons by finger.
TEST_F(VRQueries, HandsFromTheCameraAndTheMouse) {
  Look({1, 2, 3}, {1, 2, 13});
  struct Case {
    CVector object;  // the added object's translation; none when x is 99
    int finger;
    CVector want;
  };
  const Case cases[] = {{{99, 0, 0}, 0, {0, 0, 0}},  {{99, 0, 0}, 3, {1, 2, 3}}, {{1, 3, 4}, 1, {1, 2, 4}},
                        {{1, 2, 6}, 1, {0, 0, 0}},   {{1, 2, 6}, 3, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.object.z << " " << c.finger);
    EmptyScene();
    if (c.object.x != 99) AddAdded(Points({{0, 0, 0}}, c.object));
    Args a;
    a.I(0).I(c.finger).Out(3);
    EXPECT_EQ(script_get_vr_hands_position(a), 0);
    EXPECT_NEAR(a.Vec(2).x, c.want.x, 1e-5f);
    EXPECT_NEAR(a.Vec(2).y, c.want.y, 1e-5f);
    EXPECT_NEAR(a.Vec(2).z, c.want.z, 1e-5f);
  }
  Bouton[1] = 1;
  EXPECT_EQ(script_get_vr_hands_infos(Args().I(0).I(2)), 1);
  EXPECT_EQ(script_get_vr_hands_infos(Args().I(0).I(0)), 0);
  Bouton[0] = 1;
  Bouton[1] = 0;
  EXPECT_EQ(script_get_vr_hands_infos(Args().I(1).I(1)), 1);
  EXPECT_EQ(script_get_vr_hands_infos(Args().I(1).I(2)), 0);
  // The matrices: the translation one unit ahead, the last row (0, 0, 0, 1).
  for (auto call : {script_get_vr_hand_matrix, script_get_vr_hand_matrix_orientation}) {
    Args m;
    m.I(0).Out(16);
    EXPECT_EQ(call(m), 0);
    EXPECT_NEAR(m.D(1)[3], 1, 1e-5f);
    EXPECT_NEAR(m.D(1)[7], 2, 1e-5f);
    EXPECT_NEAR(m.D(1)[11], 4, 1e-5f);
    EXPECT_EQ(m.D(1)[15], 1.0f);
  }
  for (auto call : {script_is_vr, script_is_googlevr, script_is_googlevronly, script_toggle_hands,
                    script_set_vr_scaling, script_set_vr_hands_scaling})
    EXPECT_EQ(call(Args().I(1)), 0);
}

// The share of vertices strictly inside the box, placed by rot and pos (the
// object's own matrix left out).
TEST_F(VRQueries, BoxTest) {
  const std::vector<CVector> four = {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  AddAdded(Points(four, {100, 0, 0}));
  AddAdded(Points({{1, 0, 0}}));
  AddAdded(nullptr);
  struct Case {
    int wo;
    CVector rot, pos, mini, maxi;
    float pc;
    int want;
  };
  const Case cases[] = {
      {0, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {2, 1, 1}, 0.5f, 1},       // three of four inside
      {0, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {0.8f, 1, 1}, 0.5f, 0},    // two of four: not more than half
      {0, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {4, 1, 1}, 1, 0},          // pc 1: never
      {0, {0, 0, 0}, {0, 0, 0}, {99, -1, -1}, {104, 1, 1}, 0, 0},        // not by the object's own matrix
      {0, {0, 0, 0}, {100, 0, 0}, {99, -1, -1}, {104, 1, 1}, 0, 1},      // but by pos
      {1, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {1, 1, 1}, 0, 0},          // on the box face
      {1, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {1.01f, 1, 1}, 0, 1},      // pc 0: one vertex inside
      {1, {0, 180, 0}, {0, 0, 0}, {-1.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, 0, 1},  // turned half round
      {2, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {1, 1, 1}, 0, 0},          // an empty slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wo << " " << c.maxi.x << " " << c.pc);
    Clear();
    Args a;
    a.I(c.wo).V(c.rot.x, c.rot.y, c.rot.z).V(c.pos.x, c.pos.y, c.pos.z).V(c.mini.x, c.mini.y, c.mini.z);
    a.V(c.maxi.x, c.maxi.y, c.maxi.z).F(c.pc);
    EXPECT_EQ(script_is_in_a_box(a), c.want);
    EXPECT_EQ(Error(), "");
  }
  Args out;
  out.I(3).V(0, 0, 0).V(0, 0, 0).V(0, 0, 0).V(1, 1, 1).F(0);
  EXPECT_EQ(script_is_in_a_box(out), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(ErrorFn(), "isInABox");
}

void VRScene() {
  Scene.Camera = CVector{0, 0, 0};
  Scene.Target = CVector{0, 0, -10};
  CObject3D* o = new CObject3D;
  o->nVertices = 2;
  o->Vertices = new CVertex[2]();
  o->Vertices[1].Stok = CVector{5, 0, 0};
  o->M.Id();
  o->M.Translation(CVector{0, 0, 1});
  o->Impostor = -1;
  AddAdded(o);
}

// The VR script: every query from OPEN, the settings, the box test and an
// added object that is not there.
TEST(ScriptVRPlay, TheVRScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/world/vr.qes"), VRScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  world::ExpectTexts(play::EmittedTexts(run),
                     std::vector<std::string>{"0", "0", "0", "0", "0", "0", "~0,~270,~0", "~0,~0,~-1", "~0,~0,~0",
                                              "0", "~0", "~-1", "~0", "~1", "1", "0", "0", "0"});
  EXPECT_EQ(run.phases.back().error, "Number of -Additionnals- is overpassed.");
}

}  // namespace
