// The 2D world built-ins called directly: the default sub-steps, the stored
// order of a segment's ends and the segment cursor, the base frame, the rest
// flag, renumbering after a deletion, the current body after its deletion, the
// table and number bounds, sprite outlines of a texture's opaque pixels, and
// the worlds each scene tab keeps.
#include <math.h>
#include <stdlib.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scene_tables.h"
#include "world2d_fixture.h"

namespace physics_test {
namespace {

using World2D = World2DTest;

TEST_F(World2D, AFreshWorldMovesNothingUntilSubStepsAreSet) {
  script_ph2d_set_gravity(Args().F(10).get());
  Ball();
  script_ph2d_set_coo_r(Args().F(0).F(5).F(0).get());
  EXPECT_EQ(PH2D->subStepCount, 0);
  EXPECT_EQ(I(script_ph2d_process, Args().F(0.1f)), 0);
  EXPECT_EQ(F(script_ph2d_get_y), 5.0f);
  EXPECT_EQ(F(script_ph2d_get_vy), 0.0f);
  script_ph2d_set_iter(Args().I(4).get());
  script_ph2d_process(Args().F(0.1f).get());
  EXPECT_LT(F(script_ph2d_get_y), 5.0f);
  EXPECT_LT(F(script_ph2d_get_vy), 0.0f);
}

TEST_F(World2D, SubStepsAboveAThousandStoreAThousand) {
  const std::vector<std::pair<int, int>> cases = {{1, 1}, {1000, 1000}, {1001, 1000}, {2000000000, 1000}, {-3, -3}};
  for (const auto& c : cases) {
    EXPECT_EQ(I(script_ph2d_set_iter, Args().I(c.first)), 0);
    EXPECT_EQ(PH2D->subStepCount, c.second) << c.first;
  }
}

TEST_F(World2D, AddStoresTheSecondPointFirst) {
  script_ph2d_set_static_instance(Args().I(script_ph2d_add_static(Args().get())).get());
  EXPECT_EQ(I(script_ph2d_add, Args().F(0).F(0).F(1).F(0)), 0);
  EXPECT_EQ(F(script_ph2d_get_seg_x1a, Args().I(0)), 1.0f);
  EXPECT_EQ(F(script_ph2d_get_seg_x2a, Args().I(0)), 0.0f);
  EXPECT_EQ(I(script_ph2d_get_nb_seg), 1);
  EXPECT_NEAR(F(script_ph2d_get_R), 1.0f, 1e-6);
}

TEST_F(World2D, TheSegmentCursorKeepsTheIndexAskedFor) {
  script_ph2d_set_static_instance(Args().I(script_ph2d_add_static(Args().get())).get());
  for (float x : {10.0f, 20.0f, 30.0f}) script_ph2d_add(Args().F(0).F(0).F(x).F(x + 1).get());
  PH2D->calculate();  // the world ends
  struct Read {
    float (*get)(Variable*);
    int n;
    float value;
  };
  // Past the end reads the last; one back from the kept 5 is segment 1; below 0 the first.
  const std::vector<Read> reads = {{script_ph2d_get_seg_x1, 5, 30},  {script_ph2d_get_seg_x1, 4, 20},
                                   {script_ph2d_get_seg_x1, -1, 10}, {script_ph2d_get_seg_y1a, 1, 21},
                                   {script_ph2d_get_seg_y1, 2, 31},  {script_ph2d_get_seg_x2, 0, 0}};
  for (const Read& r : reads) EXPECT_EQ(F(r.get, Args().I(r.n)), r.value) << r.n;
  // Adding a segment clears the cursor: index 1 is counted from the first again.
  script_ph2d_get_seg_x1a(Args().I(7).get());
  script_ph2d_add(Args().F(0).F(0).F(40).F(41).get());
  EXPECT_EQ(F(script_ph2d_get_seg_x1a, Args().I(1)), 20.0f);
}

TEST_F(World2D, SegmentGettersOfABodyWithoutSegmentsGiveZero) {
  Ball();
  for (auto get : {script_ph2d_get_seg_x1, script_ph2d_get_seg_y1, script_ph2d_get_seg_x2, script_ph2d_get_seg_y2,
                   script_ph2d_get_seg_x1a, script_ph2d_get_seg_y1a, script_ph2d_get_seg_x2a, script_ph2d_get_seg_y2a})
    for (int n : {-1, 0, 3}) EXPECT_EQ(F(get, Args().I(n)), 0.0f);
  EXPECT_EQ(Error(), "");
}

TEST_F(World2D, TheBaseFrameInDegrees) {
  EXPECT_EQ(I(script_ph2d_set_coo_default_deg, Args().F(10).F(20).F(90)), 0);
  EXPECT_EQ(base_ph_w, 90.0f * 0.017453294f);
  EXPECT_NE(base_ph_w, 90.0f * 0.017453292f);
  Ball();
  script_ph2d_set_coo_r(Args().F(1).F(0).F(0).get());
  EXPECT_NEAR(F(script_ph2d_get_x), 10.0f, 1e-5);
  EXPECT_NEAR(F(script_ph2d_get_y), 19.0f, 1e-5);
  EXPECT_NEAR(F(script_ph2d_get_w), 1.5707963f, 1e-6);
  // The velocities take no frame.
  script_ph2d_set_vit_w(Args().F(1).F(2).F(3).get());
  EXPECT_EQ(F(script_ph2d_get_vx), 1.0f);
  EXPECT_EQ(F(script_ph2d_get_vy), 2.0f);
  EXPECT_EQ(F(script_ph2d_get_vw), 3.0f);
  script_ph2d_set_coo_default(Args().F(0).F(0).F(0.5f).get());
  script_ph2d_set_coo_r(Args().F(0).F(0).F(0.25f).get());
  EXPECT_EQ(F(script_ph2d_get_w), 0.75f);
}

TEST_F(World2D, IsStaticIsTheRestFlagNotTheKind) {
  script_ph2d_set_static_instance(Args().I(script_ph2d_add_static(Args().get())).get());
  EXPECT_EQ(I(script_ph2d_static), 0);
  EXPECT_EQ(I(script_ph2d_is_ball), 0);
  EXPECT_EQ(I(script_ph2d_c_ground), 0);
  EXPECT_EQ(I(script_ph2d_c_object), 0);
  EXPECT_EQ(F(script_ph2d_get_R), 0.0f);  // no segment yet
  Ball(2);
  EXPECT_EQ(I(script_ph2d_is_ball), 1);
  EXPECT_EQ(F(script_ph2d_get_R), 2.0f);
}

TEST_F(World2D, ADeletionMovesTheLaterBodiesDown) {
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(I(script_ph2d_add_dynamic), k);
    script_ph2d_set_dynamic_instance(Args().I(k).get());
    script_ph2d_set_coo_r(Args().F(float(k)).F(0).F(0).get());
  }
  EXPECT_EQ(I(script_ph2d_del_dynamic, Args().I(0)), 0);
  for (int k = 0; k < 2; ++k) {
    script_ph2d_set_dynamic_instance(Args().I(k).get());
    EXPECT_EQ(F(script_ph2d_get_x), float(k + 1));
  }
  EXPECT_EQ(I(script_ph2d_add_dynamic), 2);
  // An empty place leaves no current body.
  EXPECT_EQ(I(script_ph2d_set_dynamic_instance, Args().I(3)), 0);
  EXPECT_EQ(ph, nullptr);
  EXPECT_EQ(I(script_ph2d_set_static_instance, Args().I(0)), 0);
  EXPECT_EQ(ph, nullptr);
}

// Each deletion that takes the current body away leaves none; the others keep it.
TEST_F(World2D, TheCurrentBodyGoesWithItsBody) {
  struct Case {
    const char* name;
    int world;                      // the current world at the deletion
    std::function<void()> remove;  // on the current world
    bool kept;
  };
  const std::vector<Case> cases = {
      {"delDynamic of it", 0, [] { script_ph2d_del_dynamic(Args().I(1).get()); }, false},
      {"delDynamic of another", 0, [] { script_ph2d_del_dynamic(Args().I(0).get()); }, true},
      {"delStatic", 0, [] { script_ph2d_del_static(Args().I(0).get()); }, true},
      {"init2DPhysics", 0, [] { script_ph2d_init(Args().get()); }, false},
      {"free2DPhysics", 0, [] { script_ph2d_free(Args().get()); }, false},
      {"free2DPhysics of another world", 1, [] { script_ph2d_free(Args().get()); }, true},
      {"delDynamic in another world", 1, [] { script_ph2d_del_dynamic(Args().I(1).get()); }, true},
  };
  for (const Case& c : cases) {
    Fresh2DWorlds();
    ClearErrors();
    script_ph2d_choose(Args().I(1).get());
    script_ph2d_add_dynamic(Args().get());
    script_ph2d_add_dynamic(Args().get());
    script_ph2d_choose(Args().I(0).get());
    script_ph2d_add_static(Args().get());
    script_ph2d_add_dynamic(Args().get());
    Ball();  // body 1 of world 0, jointed to body 0
    script_ph2d_addjoint(Args().I(0).I(1).F(0).F(0).get());
    script_ph2d_set_coo_r(Args().F(3).F(0).F(0).get());
    script_ph2d_choose(Args().I(c.world).get());
    c.remove();
    if (c.kept) {
      EXPECT_EQ(F(script_ph2d_get_x), 3.0f) << c.name;
    } else {
      EXPECT_EQ(F(script_ph2d_get_x), -1.0f) << c.name;
      EXPECT_EQ(Error(), "Parameters not initialized.") << c.name;
      EXPECT_EQ(ErrorFn(), "getPropX") << c.name;
      EXPECT_EQ(PH2Ds[0].jointCount[0], 0) << c.name;  // its joint went with it
    }
  }
}

TEST_F(World2D, FullTablesAddNothing) {
  for (int k = 0; k < PHYSIC2D_BODIES; ++k) {
    ASSERT_EQ(I(script_ph2d_add_static), k);
    ASSERT_EQ(k % 2 ? I(script_ph2d_add_dynamic) : I(script_ph2d_add_dynamic_ball, Args().F(1)), k);
  }
  EXPECT_EQ(I(script_ph2d_add_static), -1);
  EXPECT_EQ(I(script_ph2d_add_dynamic), -1);
  EXPECT_EQ(I(script_ph2d_add_dynamic_ball, Args().F(1)), -1);
  EXPECT_EQ(PH2D->staticCount, PHYSIC2D_BODIES);
  EXPECT_EQ(PH2D->dynamicCount, PHYSIC2D_BODIES);
  EXPECT_EQ(I(script_ph2d_del_dynamic, Args().I(511)), 0);
  EXPECT_EQ(I(script_ph2d_add_dynamic), 511);
}

// Numbers outside the tables: Overbounds with the table's size, -1, nothing changed.
TEST_F(World2D, NumbersOutsideTheTablesAreRefused) {
  Ball();
  CPhysicObject2D* const body = ph;
  struct Case {
    int (*f)(Variable*);
    int n;
    std::string message, fn;
  };
  const std::vector<Case> cases = {
      {script_ph2d_choose, 16, "Overbounds (choose2DPhysics in LOOP) 16 of [0..16]", "choose2DPhysics"},
      {script_ph2d_choose, -1, "Overbounds (choose2DPhysics in LOOP) -1 of [0..16]", "choose2DPhysics"},
      {script_ph2d_set_dynamic_instance, 512, "Overbounds (setDynamicInstance in LOOP) 512 of [0..512]",
       "setDynamicInstance"},
      {script_ph2d_set_static_instance, -1, "Overbounds (setStaticInstance in LOOP) -1 of [0..512]",
       "setStaticInstance"},
      {script_ph2d_del_dynamic, -2, "Overbounds (delDynamic in LOOP) -2 of [0..512]", "delDynamic"},
      {script_ph2d_del_static, 512, "Overbounds (delStatic in LOOP) 512 of [0..512]", "delStatic"},
  };
  for (const Case& c : cases) {
    ClearErrors();
    function_in_execution = program_.loop;
    EXPECT_EQ(I(c.f, Args().I(c.n)), -1) << c.fn;
    EXPECT_EQ(Error(), c.message);
    EXPECT_EQ(ErrorFn(), c.fn);
    EXPECT_EQ(PH2D, &PH2Ds[0]);
    EXPECT_EQ(ph, body);
    EXPECT_EQ(PH2D->dynamicCount, 1);
  }
  // Within the table but past the count: nothing, no report.
  ClearErrors();
  EXPECT_EQ(I(script_ph2d_del_dynamic, Args().I(5)), 0);
  EXPECT_EQ(I(script_ph2d_del_static, Args().I(0)), 0);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(ph, body);
}

// Every body built-in without a current body: "Parameters not initialized."
// under its own name, -1, and nothing made.
TEST_F(World2D, WithoutACurrentBodyEveryBodyBuiltInRefuses) {
  struct IntCase {
    const char* name;
    int (*f)(Variable*);
  };
  const std::vector<IntCase> ints = {
      {"setProp", script_ph2d_set_coo_r},        {"setPropVel", script_ph2d_set_vit_w},
      {"setForce", script_ph2d_set_force},       {"setMass", script_ph2d_set_mass},
      {"setFriction", script_ph2d_set_friction}, {"setRestitution", script_ph2d_set_restitution},
      {"setElasticity", script_ph2d_set_el},     {"setMomentum", script_ph2d_set_momentum},
      {"enableCollision", script_ph2d_enable_collision}, {"setFalling", script_ph2d_set_falling},
      {"center", script_ph2d_center},            {"add", script_ph2d_add},
      {"addSprite", script_ph2d_addsprite},      {"isBall", script_ph2d_is_ball},
      {"isStatic", script_ph2d_static},          {"isCollisionsGround", script_ph2d_c_ground},
      {"isCollisionsObject", script_ph2d_c_object}, {"getNBSegments", script_ph2d_get_nb_seg}};
  struct FloatCase {
    const char* name;
    float (*f)(Variable*);
  };
  const std::vector<FloatCase> floats = {
      {"getPropX", script_ph2d_get_x},   {"getPropY", script_ph2d_get_y},   {"getPropW", script_ph2d_get_w},
      {"getPropVX", script_ph2d_get_vx}, {"getPropVY", script_ph2d_get_vy}, {"getPropVW", script_ph2d_get_vw},
      {"getPropR", script_ph2d_get_R},   {"getSegmentsX1", script_ph2d_get_seg_x1},
      {"getSegmentsY1", script_ph2d_get_seg_y1}, {"getSegmentsX2", script_ph2d_get_seg_x2},
      {"getSegmentsY2", script_ph2d_get_seg_y2}, {"getSegmentsBaseX1", script_ph2d_get_seg_x1a},
      {"getSegmentsBaseY1", script_ph2d_get_seg_y1a}, {"getSegmentsBaseX2", script_ph2d_get_seg_x2a},
      {"getSegmentsBaseY2", script_ph2d_get_seg_y2a}};
  Args a;
  a.I(0).F(0).F(0).F(1).F(1).I(1).F(1);
  for (const IntCase& c : ints) {
    ClearErrors();
    EXPECT_EQ(c.f(a.get()), -1) << c.name;
    EXPECT_EQ(Error(), "Parameters not initialized.") << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
  }
  for (const FloatCase& c : floats) {
    ClearErrors();
    EXPECT_EQ(c.f(a.get()), -1.0f) << c.name;
    EXPECT_EQ(Error(), "Parameters not initialized.") << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
  }
  // The first error of a run is kept.
  ClearErrors();
  script_ph2d_set_mass(a.get());
  script_ph2d_get_x(a.get());
  EXPECT_EQ(ErrorFn(), "setMass");
}

TEST_F(World2D, TheSettersWriteTheirFields) {
  script_ph2d_set_gravity(Args().F(9).get());
  Ball();
  CPhysicObject2D* b = ph;
  script_ph2d_set_force(Args().F(1).F(2).get());
  script_ph2d_set_mass(Args().F(3).get());
  script_ph2d_set_friction(Args().F(4).get());
  script_ph2d_set_restitution(Args().F(5).get());
  script_ph2d_set_el(Args().F(6).get());
  script_ph2d_set_momentum(Args().F(7).get());
  EXPECT_EQ(b->force.x, 1.0f);
  EXPECT_EQ(b->force.y, 2.0f);
  EXPECT_EQ(b->mass, 3.0f);
  EXPECT_EQ(b->friction, 4.0f);
  EXPECT_EQ(b->restitution, 5.0f);
  EXPECT_EQ(b->elasticity, 6.0f);
  EXPECT_EQ(b->momentum, 7.0f);
  EXPECT_EQ(b->acceleration.y, -9.0f);
  script_ph2d_enable_collision(Args().I(0).get());
  EXPECT_EQ(b->collisionOff, 1);
  script_ph2d_enable_collision(Args().I(5).get());
  EXPECT_EQ(b->collisionOff, 0);
  // setFalling reads the current world's gravity, whichever world holds the body.
  script_ph2d_choose(Args().I(3).get());
  script_ph2d_set_gravity(Args().F(2).get());
  script_ph2d_set_falling(Args().get());
  EXPECT_EQ(b->acceleration.y, -2.0f);
  script_ph2d_choose(Args().I(0).get());
  b->angularVelocity = 1;
  b->acceleration.x = 1;
  script_ph2d_reset(Args().get());
  EXPECT_EQ(b->angularVelocity, 0.0f);
  EXPECT_EQ(b->acceleration.x, 0.0f);
  EXPECT_EQ(b->acceleration.y, 0.0f);
  EXPECT_EQ(b->force.x, 1.0f);
  script_ph2d_levels(Args().F(0.5f).F(0.25f).get());
  EXPECT_EQ(PH2D->linearRest, 0.5f);
  EXPECT_EQ(PH2D->angularRest, 0.25f);
  // center() moves the segments round the origin.
  script_ph2d_set_dynamic_instance(Args().I(script_ph2d_add_dynamic(Args().get())).get());
  script_ph2d_add(Args().F(2).F(2).F(4).F(6).get());
  EXPECT_EQ(I(script_ph2d_center), 0);
  EXPECT_EQ(F(script_ph2d_get_seg_x1a, Args().I(0)), 1.0f);
  EXPECT_EQ(F(script_ph2d_get_seg_y1a, Args().I(0)), 2.0f);
  EXPECT_EQ(F(script_ph2d_get_seg_x2a, Args().I(0)), -1.0f);
  EXPECT_EQ(F(script_ph2d_get_seg_y2a, Args().I(0)), -2.0f);
}

// Sprite outlines: texture slot 3 of the scene holds a w x h image, transparent
// but for an opaque rectangle.
class Sprite2D : public World2DTest {
 protected:
  void SetUp() override {
    World2DTest::SetUp();
    saved_ = ActualTextureScene;
    ActualTextureScene = &Scene;
  }
  void TearDown() override {
    ActualTextureScene = saved_;
    FreeTextureSlots();
    World2DTest::TearDown();
  }
  static void Image(int w, int h, int x0, int y0, int x1, int y1) {
    PatternTexture(3, w, h, 0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Scene.Textures[3].Pixels[(size_t(y) * w + x) * 4 + 3] = 255;
  }
  static int Sprite(float x1, float y1, float x2, float y2, int def, float scale, int slot = 3) {
    return script_ph2d_addsprite(Args().I(slot).F(x1).F(y1).F(x2).F(y2).I(def).F(scale).get());
  }
  QEL* saved_ = nullptr;
};

TEST_F(Sprite2D, AnOpaqueSquareGivesAClosedOutline) {
  Image(16, 16, 4, 4, 12, 12);
  script_ph2d_set_dynamic_instance(Args().I(script_ph2d_add_dynamic(Args().get())).get());
  ASSERT_EQ(Sprite(0, 0, 1, 1, 16, 2), 0);
  const int n = I(script_ph2d_get_nb_seg);
  ASSERT_GT(n, 0);
  // Every end is met as often as a first end as a second end: the outline closes.
  std::map<std::pair<float, float>, int> ends;
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int k = 0; k < n; ++k) {
    const float x1 = F(script_ph2d_get_seg_x1a, Args().I(k)), y1 = F(script_ph2d_get_seg_y1a, Args().I(k));
    const float x2 = F(script_ph2d_get_seg_x2a, Args().I(k)), y2 = F(script_ph2d_get_seg_y2a, Args().I(k));
    ends[{x1, y1}]++;
    ends[{x2, y2}]--;
    for (float x : {x1, x2}) minX = fminf(minX, x), maxX = fmaxf(maxX, x);
    for (float y : {y1, y2}) minY = fminf(minY, y), maxY = fmaxf(maxY, y);
  }
  for (const auto& e : ends) EXPECT_EQ(e.second, 0) << e.first.first << " " << e.first.second;
  // The image spans -4 .. 4, so pixels 4 .. 12 of 16 are -2 .. 2, times the scale;
  // one cell of 16 / 16 + 1 = 2 pixels is 1 unit, 2 after the scale.
  for (float v : {minX, minY}) EXPECT_NEAR(v, -4.0f, 2.0f);
  for (float v : {maxX, maxY}) EXPECT_NEAR(v, 4.0f, 2.0f);
  EXPECT_LT(minX, maxX);
  EXPECT_LT(minY, maxY);
}

TEST_F(Sprite2D, EmptyRegionsAndBadSlotsAppendNothing) {
  Image(16, 16, 4, 4, 12, 12);
  script_ph2d_set_dynamic_instance(Args().I(script_ph2d_add_dynamic(Args().get())).get());
  struct Case {
    const char* name;
    float x1, y1, x2, y2;
    int slot;
  };
  const std::vector<Case> cases = {
      {"transparent corner", 0, 0, 0.25f, 0.25f, 3}, {"reversed", 1, 1, 0, 0, 3},
      {"empty", 0.5f, 0, 0.5f, 1, 3},                {"outside the image", 2, 2, 3, 3, 3},
      {"no image", 0, 0, 1, 1, 4},                   {"slot past the table", 0, 0, 1, 1, 448},
      {"negative slot", 0, 0, 1, 1, -1},             {"no number", NAN, NAN, NAN, NAN, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sprite(c.x1, c.y1, c.x2, c.y2, 4, 1, c.slot), 0) << c.name;
    EXPECT_EQ(I(script_ph2d_get_nb_seg), 0) << c.name;
  }
  EXPECT_EQ(Error(), "");
}

// A region past the image is cut to it, and a def below 1 counts as 1.
TEST_F(Sprite2D, RegionsAreCutToTheImageAndDefBelowOneCountsAsOne) {
  Image(16, 16, 4, 4, 12, 12);
  const auto outline = [](float x1, float y1, float x2, float y2, int def) {
    Fresh2DWorlds();
    script_ph2d_set_dynamic_instance(Args().I(script_ph2d_add_dynamic(Args().get())).get());
    Sprite(x1, y1, x2, y2, def, 1);
    std::vector<float> v;
    for (int k = 0; k < I(script_ph2d_get_nb_seg); ++k)
      for (auto get : {script_ph2d_get_seg_x1a, script_ph2d_get_seg_y1a, script_ph2d_get_seg_x2a,
                       script_ph2d_get_seg_y2a})
        v.push_back(F(get, Args().I(k)));
    return v;
  };
  const std::vector<float> whole = outline(0, 0, 1, 1, 4);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(outline(-1, -3, 5, 2, 4), whole);
  // def 1 makes cells wider than the image: no outline, as for 0 and below.
  const std::vector<float> one = outline(0, 0, 1, 1, 1);
  EXPECT_EQ(outline(0, 0, 1, 1, 0), one);
  EXPECT_EQ(outline(0, 0, 1, 1, -7), one);
}

// Two tabs keep their own worlds, current body and base frame; the choice of
// the current world is not the tab's.
TEST_F(World2D, EachTabKeepsItsWorlds) {
  const size_t bytes = size_t(Physics2DTabBytes());
  std::vector<unsigned char> a(bytes), b(bytes);
  script_ph2d_choose(Args().I(2).get());
  Ball(1.5f);
  script_ph2d_set_iter(Args().I(3).get());
  script_ph2d_set_coo_default(Args().F(1).F(2).F(3).get());
  CPhysicObject2D* const mine = ph;
  SavePhysics2DTab(a.data());
  LoadPhysics2DTab(b.data(), 0);  // a fresh tab
  EXPECT_EQ(PH2D, &PH2Ds[2]);
  EXPECT_EQ(ph, nullptr);
  EXPECT_EQ(PH2Ds[2].dynamicCount, 0);
  EXPECT_EQ(PH2Ds[2].subStepCount, 0);
  EXPECT_EQ(base_ph_px, 0.0f);
  EXPECT_EQ(base_ph_w, 0.0f);
  script_ph2d_add_static(Args().get());
  SavePhysics2DTab(b.data());
  LoadPhysics2DTab(a.data(), 1);
  EXPECT_EQ(ph, mine);
  EXPECT_EQ(F(script_ph2d_get_R), 1.5f);
  EXPECT_EQ(PH2Ds[2].dynamicCount, 1);
  EXPECT_EQ(PH2Ds[2].staticCount, 0);
  EXPECT_EQ(PH2Ds[2].subStepCount, 3);
  EXPECT_EQ(base_ph_py, 2.0f);
  SavePhysics2DTab(a.data());
  LoadPhysics2DTab(b.data(), 1);
  EXPECT_EQ(PH2Ds[2].staticCount, 1);
  EXPECT_EQ(ph, nullptr);
  ReleasePhysics2DTab(a.data());
  ReleasePhysics2DTab(b.data());
}

}  // namespace
}  // namespace physics_test
