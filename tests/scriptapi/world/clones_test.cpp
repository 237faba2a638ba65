// The clone table for scripts: the index check of every indexed built-in, the
// count's range, placement and flags, the line-sphere test and the picking
// bounds, the light of a clone, ground placement, and the slots whose object
// is gone.
#include <limits.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "scriptapi/world/clones.h"
#include "world_fixture.h"

namespace clonetable {

using world::Args;
using world::ExpectVector;

class Clones : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Scene.resetClones();
    memset(Render.lights, 0, sizeof(CLight3D) * RENDER_LIGHTS);
    Render.apiView.Id();
    Render.apiProj.Id();
    Render.view.Id();
    Render.primaryMargin = 0;
    xMouse = RENDERX / 2;
    yMouse = RENDERY / 2;
  }
  void TearDown() override {
    Scene.resetClones();
    memset(Render.lights, 0, sizeof(CLight3D) * RENDER_LIGHTS);
    WorldTest::TearDown();
  }
  // A world object of radius r at the origin, and n clones of it.
  static int Clones0(int n, float r = 1) {
    const int w = World({0, 0, 0});
    Scene.World[w]->Radius = r;
    for (int c = 0; c < n; ++c) {
      Scene.Clones[c].Source = static_cast<short>(w);
      Scene.Clones[c].CloneKind = 0;
    }
    Scene.nbClones = n;
    return w;
  }
};

struct Indexed {
  const char* name;
  std::function<float(Args&)> call;
  // The arguments after the clone number.
  std::function<void(Args&)> rest;
};

void None(Args&) {}
void Vector(Args& a) { a.Out(3); }
void Xyz(Args& a) { a.F(1).F(2).F(3); }

const std::vector<Indexed>& IndexedCalls() {
  static const std::vector<Indexed> calls = {
      {"setClonePosition", script_set_clone_position, Xyz},
      {"setClonePositionV", script_set_clone_positionV, Vector},
      {"setClonePositionBOT", script_set_clone_positionbot, [](Args& a) { a.Out(3).F(1); }},
      {"setClonePositionBOTScale", script_set_clone_positionbot2, [](Args& a) { a.Out(3).F(1).F(2); }},
      {"setClonePositionGround", script_set_clone_position_ground, Xyz},
      {"setClonePositionGroundV", script_set_clone_position_groundV, Vector},
      {"setCloneRotation", script_set_clone_rotation, Xyz},
      {"setCloneRotationV", script_set_clone_rotationV, Vector},
      {"setCloneScale", script_set_clone_scale, Xyz},
      {"setCloneScaleS", script_set_clone_scaleS, [](Args& a) { a.F(2); }},
      {"setCloneHeight", script_set_clone_height, [](Args& a) { a.F(-1); }},
      {"getClonePosition", script_get_clone_coo, Vector},
      {"getCloneRotation", script_get_clone_rot, Vector},
      {"getCloneScale", script_get_clone_scale, Vector},
      {"getClonePositionDistance", script_get_clone_coo_dist, [](Args& a) { a.Out(3).Out(3); }},
      {"getClonePositionFullDistance", script_get_clone_coo_dist2, [](Args& a) { a.Out(3).Out(3); }},
      {"setCloneForceDraw", script_set_clone_draw_status, [](Args& a) { a.I(888); }},
      {"setCloneShadow", script_set_clone_shadow, [](Args& a) { a.I(1); }},
      {"setCloneDrawEnviro", script_set_clone_enviro, [](Args& a) { a.I(1); }},
      {"setCloneOnlyShadow", script_set_clone_shadows, [](Args& a) { a.I(1); }},
      {"setCloneValue", script_set_clone_value, [](Args& a) { a.I(0).I(5); }},
      {"setCloneFloatValue", script_set_clone_fvalue, [](Args& a) { a.I(0).F(5); }},
      {"getCloneValue", script_get_clone_value, [](Args& a) { a.I(0); }},
      {"getCloneFloatValue", script_get_clone_fvalue, [](Args& a) { a.I(0); }},
      {"setCloneParam", script_set_clone_param, [](Args& a) { a.I(7); }},
      {"getCloneParam", script_get_clone_param, None},
      {"getCloneWO", script_get_clone_wo, None},
      {"getCloneType", script_get_clone_typ, None},
      {"getCloneVisible", script_get_clone_visible, None},
      {"getCloneVisibleCalc", script_get_clone_visiblecalc, None},
      {"getCloneTag", script_get_clone_tag, None},
      {"getCloneTagCalc", script_get_clone_tagcalc, None},
      {"getCloneRadius", script_get_clone_radius, None},
      {"getCloneLight", script_get_clone_light, None},
      {"isClonePicked", script_is_clone_picked, None},
  };
  return calls;
}

TEST_F(Clones, EveryIndexedCallRefusesACloneOutsideTheCount) {
  Clones0(2);
  Scene.Clones[0].Position = CVector{5, 6, 7};
  for (const Indexed& k : IndexedCalls()) {
    for (int clone : {INT_MIN, -1, 2, INT_MAX}) {
      Clear();
      Args a;
      a.I(clone);
      k.rest(a);
      EXPECT_EQ(k.call(a), -1) << k.name << " " << clone;
      EXPECT_EQ(Error(), std::string("Overbounds (") + k.name + " in ) " + std::to_string(clone) + " of [0..2]");
      EXPECT_EQ(ErrorFn(), k.name);
    }
  }
  // A pending error is kept.
  EXPECT_EQ(script_set_clone_position(Args().I(9).F(0).F(0).F(0)), -1);
  EXPECT_EQ(Error(), "Overbounds (isClonePicked in ) 2147483647 of [0..2]");
  ExpectVector(Scene.Clones[0].Position, {5, 6, 7}, "untouched");
  EXPECT_EQ(Scene.Clones[0].Values[0], 0);
  Clear();
}

TEST_F(Clones, WithNoClonesNothingIsPicked) {
  Clones0(0);
  EXPECT_EQ(script_set_clone_position(Args().I(0).F(1).F(2).F(3)), -1);
  EXPECT_EQ(Error(), "Overbounds (setClonePosition in ) 0 of [0..0]");
  Clear();
  EXPECT_EQ(script_wich_clone_picked(Args().V(0, 0, -10).V(0, 0, 10)), -1);
  EXPECT_EQ(script_wich_clone_picked_mouse(Args()), -1);
  EXPECT_EQ(Error(), "");
}

TEST_F(Clones, TheCountStaysInsideTheTable) {
  Scene.nbClones = 3;
  for (int nb : {INT_MIN, -1, 16385, INT_MAX}) {
    Clear();
    EXPECT_EQ(script_set_n_clones(Args().I(nb)), -1) << nb;
    EXPECT_EQ(Error(), "Overbounds (setNBClones in ) " + std::to_string(nb) + " of [0..16384]");
    EXPECT_EQ(Scene.nbClones, 3);
  }
  Clear();
  for (int nb : {0, 16384, 5}) {
    EXPECT_EQ(script_set_n_clones(Args().I(nb)), 0);
    EXPECT_EQ(Scene.nbClones, nb);
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Clones, ACountOfZeroHidesWithoutResetting) {
  Clones0(2);
  Scene.Clones[1].Position = CVector{1, 2, 3};
  EXPECT_EQ(script_set_n_clones(Args().I(0)), 0);
  EXPECT_EQ(script_set_n_clones(Args().I(2)), 0);
  ExpectVector(Scene.Clones[1].Position, {1, 2, 3}, "kept");
  EXPECT_EQ(script_reset_clones(Args()), 0);
  EXPECT_EQ(Scene.nbClones, 0);
  EXPECT_EQ(Scene.Clones[1].Source, -1);
  ExpectVector(Scene.Clones[1].Position, {0, 0, 0}, "reset");
}

TEST_F(Clones, PlacementFlagsAndValues) {
  Clones0(1, 2.5f);
  Clone& c = Scene.Clones[0];
  c.Rotation = CVector{10, 20, 30};
  EXPECT_EQ(script_set_clone_positionbot(Args().I(0).V(1, 2, 3).F(45)), 0);
  ExpectVector(c.Position, {1, 2, 3}, "bot position");
  ExpectVector(c.Rotation, {0, 45, 0}, "bot rotation");
  EXPECT_EQ(script_set_clone_positionbot2(Args().I(0).V(4, 5, 6).F(90).F(3)), 0);
  ExpectVector(c.Scale, {3, 3, 3}, "bot scale");
  ExpectVector(c.Rotation, {0, 90, 0}, "bot scale rotation");
  EXPECT_EQ(script_set_clone_scaleS(Args().I(0).F(2)), 0);
  ExpectVector(c.Scale, {2, 2, 2}, "scale");
  EXPECT_EQ(script_set_clone_height(Args().I(0).F(-1)), 0);
  EXPECT_FLOAT_EQ(c.Height, 2.5f);
  EXPECT_EQ(script_set_clone_height(Args().I(0).F(0)), 0);
  EXPECT_FLOAT_EQ(c.Height, 0);

  struct Flag {
    std::function<int(Variable*)> set;
    int value;
    std::function<int()> read;
    int want;
  } flags[] = {
      {script_set_clone_shadow, 256, [&] { return int(c.CastShadow); }, 0},
      {script_set_clone_shadow, 257, [&] { return int(c.CastShadow); }, 1},
      {script_set_clone_enviro, -5, [&] { return int(c.DrawEnviro); }, 1},
      {script_set_clone_enviro, 0, [&] { return int(c.DrawEnviro); }, 0},
      {script_set_clone_shadows, 2, [&] { return int(c.OnlyShadow); }, 0},
      {script_set_clone_shadows, 1, [&] { return int(c.OnlyShadow); }, 1},
      {script_set_clone_draw_status, -1, [&] { return c.ForceDraw; }, -1},
  };
  for (const Flag& f : flags) {
    EXPECT_EQ(f.set(Args().I(0).I(f.value)), 0);
    EXPECT_EQ(f.read(), f.want) << f.value;
  }

  // Values 0 to 3 only; others change nothing and read 0.
  for (int n : {-1, 0, 3, 4}) {
    EXPECT_EQ(script_set_clone_value(Args().I(0).I(n).I(40 + n)), 0);
    EXPECT_EQ(script_set_clone_fvalue(Args().I(0).I(n).F(0.5f + n)), 0);
  }
  EXPECT_EQ(c.Values[0], 40);
  EXPECT_EQ(c.Values[3], 43);
  EXPECT_FLOAT_EQ(c.FloatValues[3], 3.5f);
  for (int n : {-1, 4}) {
    EXPECT_EQ(script_get_clone_value(Args().I(0).I(n)), 0);
    EXPECT_EQ(script_get_clone_fvalue(Args().I(0).I(n)), 0.0f);
  }
  EXPECT_EQ(script_get_clone_value(Args().I(0).I(3)), 43);
  EXPECT_FLOAT_EQ(script_get_clone_fvalue(Args().I(0).I(0)), 0.5f);
  EXPECT_EQ(script_set_clone_param(Args().I(0).I(-9)), 0);
  EXPECT_EQ(script_get_clone_param(Args().I(0)), -9);
  EXPECT_EQ(Error(), "");
}

TEST_F(Clones, TheDistancesWriteThePositionFirst) {
  Clones0(1);
  Scene.Clones[0].Position = CVector{3, 12, 4};
  Args a;
  a.I(0).Out(3).V(0, 0, 0);
  EXPECT_FLOAT_EQ(script_get_clone_coo_dist(a), 5);
  ExpectVector(a.Vec(1), {3, 12, 4}, "horizontal");
  Args b;
  b.I(0).Out(3).V(0, 0, 0);
  EXPECT_FLOAT_EQ(script_get_clone_coo_dist2(b), 13);
  ExpectVector(b.Vec(1), {3, 12, 4}, "full");
}

TEST_F(Clones, TheLineSphereTest) {
  struct Case {
    CVector a, b, o;
    float r;
    int hit;
  } cases[] = {
      {{0, 0, -10}, {0, 0, 10}, {0, 1, 0}, 1, 1},      // tangent: b^2 - 4ac = 0
      {{0, 0, -10}, {0, 0, 10}, {0, 1, 0}, 0.999f, 0},
      {{0, 0, -10}, {0, 0, -5}, {0, 0, 50}, 1, 1},     // beyond B counts
      {{0, 0, 10}, {0, 0, 20}, {0, 0, -50}, 1, 1},     // behind A counts
      {{0, 5, 0}, {1, 5, 0}, {0, 0, 0}, 4.9f, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(script_is_selected_ball(Args().V(k.a.x, k.a.y, k.a.z).V(k.b.x, k.b.y, k.b.z).V(k.o.x, k.o.y, k.o.z)
                                          .F(k.r)),
              k.hit)
        << k.r;
    EXPECT_EQ(test_sphere_test(&k.a, &k.b, k.o.x, k.o.y, k.o.z, k.r), k.hit == 1);
  }
}

TEST_F(Clones, ThePickingBounds) {
  // The mouse at the view's centre looks down +z from the camera.
  Clones0(3);
  Args pick;
  pick.Out(3);
  EXPECT_EQ(script_get_pickvecteur(pick), 0);
  ExpectVector(pick.Vec(0), {0, 0, 1}, "pick direction");
  struct Case {
    float z;
    int line, mouse;
  } cases[] = {{316, 0, 0}, {317, -1, 0}, {3162, -1, 0}, {3163, -1, -1}};
  Scene.nbClones = 1;
  for (const Case& k : cases) {
    Scene.Clones[0].Position = CVector{0, 0, k.z};
    EXPECT_EQ(script_wich_clone_picked(Args().V(0, 0, -1).V(0, 0, 1)), k.line) << k.z;
    EXPECT_EQ(script_wich_clone_picked_mouse(Args()), k.mouse) << k.z;
    EXPECT_EQ(script_is_clone_picked(Args().I(0)), 1) << k.z;
  }
  // Equal distances keep the lower number; the distance is from the camera, not A.
  Scene.nbClones = 3;
  Scene.Clones[0].Position = CVector{0, 0, 50};
  Scene.Clones[1].Position = CVector{0, 0, -10};
  Scene.Clones[2].Position = CVector{0, 0, 10};
  EXPECT_EQ(script_wich_clone_picked(Args().V(0, 0, 40).V(0, 0, 60)), 1);
  EXPECT_EQ(script_wich_clone_picked_mouse(Args()), 1);
  Scene.Clones[1].Source = -1;  // a free slot is never picked
  EXPECT_EQ(script_wich_clone_picked(Args().V(0, 0, 40).V(0, 0, 60)), 2);
  EXPECT_EQ(script_is_selected_mouse_ball(Args().V(0, 3, 20).F(3)), 1);
  EXPECT_EQ(script_is_selected_mouse_ball(Args().V(0, 3, 20).F(2.9f)), 0);
}

TEST_F(Clones, ThePickVectorFromTheCamera) {
  Camera = CVector{1, 2, -3};
  xMouse = 100;
  yMouse = 50;
  CVector want = Render.PickVecteur(100.0f, 50.0f, RENDERX, RENDERY) - Camera;
  want.Normalise();
  Args pick;
  pick.Out(3);
  EXPECT_EQ(script_get_pickvecteur(pick), 0);
  ExpectVector(pick.Vec(0), want, "unit vector from the camera");
  EXPECT_NEAR(pick.Vec(0).Norme(), 1, 1e-6);
}

TEST_F(Clones, TheLightOfAClone) {
  const int w = World({0, 0, 0});
  const int a = Added({0, 0, 0});
  Render.SetLightPoint(2, CVector{10, 0, 0}, 1, 1, 1, 1, 10);
  Render.SetLightPoint(5, CVector{1, 0, 0}, 1, 1, 1, 1, 10);
  Render.lights[2].enabled = Render.lights[5].enabled = 1;
  Scene.nbClones = 1;
  Clone& c = Scene.Clones[0];
  c.Source = static_cast<short>(a);
  c.CloneKind = 0;  // the added table is read for a negative tag whatever the kind
  struct Case {
    int tag, status, light0, light1, status2, lit, want;
  } cases[] = {
      {w, 1, 4, 7, 0, 1, -666},   // an exterior world object
      {w, 0, 4, 7, 0, 1, 4},
      {w, 0, -666, 7, 0, 1, 7},
      {-1, 0, 4, 7, 6, 1, -666},  // the added object's secondary status & 3 == 2
      {-1, 0, 4, 7, 1, 1, 5},     // the nearest enabled light
      {-1, 0, 4, 7, 1, 0, -1},    // none enabled
      {99, 0, 4, 7, 0, 1, 5},     // a tag naming no world object
  };
  for (const Case& k : cases) {
    c.Tag = static_cast<short>(k.tag);
    Scene.World[w]->Status = k.status;
    Scene.World[w]->Properties[0] = k.light0;
    Scene.World[w]->Properties[1] = k.light1;
    Scene.Added[a]->Status2 = k.status2;
    Render.lights[2].enabled = Render.lights[5].enabled = k.lit;
    EXPECT_EQ(script_get_clone_light(Args().I(0)), k.want) << k.tag << " " << k.status2;
  }
  // An object number naming no added object: no exterior test, the nearest light.
  c.Tag = -1;
  c.Source = 40;
  Render.lights[5].enabled = 1;
  EXPECT_EQ(script_get_clone_light(Args().I(0)), 5);
  EXPECT_EQ(Error(), "");
}

TEST_F(Clones, GroundPlacement) {
  const int a = Added({0, 0, 0});
  Scene.Added[a]->Maxi = CVector{1, 1.5f, 1};
  Scene.nbClones = 2;
  Scene.Clones[0].Source = static_cast<short>(a);
  Scene.Clones[0].CloneKind = 2;
  Scene.Clones[1].Source = static_cast<short>(a);
  Scene.Clones[1].CloneKind = 3;  // a morph takes no offset
  EXPECT_EQ(script_set_clone_position_ground(Args().I(0).F(1).F(4).F(2)), 0);
  ExpectVector(Scene.Clones[0].Position, {1, 2.5f, 2}, "on the box's top");
  EXPECT_EQ(Scene.Clones[0].GroundPlaced, 1);
  EXPECT_EQ(script_set_clone_position_groundV(Args().I(1).V(1, 4, 2)), 0);
  ExpectVector(Scene.Clones[1].Position, {1, 4, 2}, "morph");
  EXPECT_EQ(Scene.Clones[1].GroundPlaced, 1);
  Scene.Clones[0].Source = 7;
  Scene.Clones[0].GroundPlaced = 0;
  EXPECT_EQ(script_set_clone_position_groundV(Args().I(0).V(9, 9, 9)), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(ErrorFn(), "setClonePositionGroundV");
  ExpectVector(Scene.Clones[0].Position, {1, 2.5f, 2}, "unchanged");
  EXPECT_EQ(Scene.Clones[0].GroundPlaced, 0);
  Clear();
}

// A free slot (object -1) and one naming an object deleted since answer as an
// object of radius 0 that is nowhere, without an error.
TEST_F(Clones, SlotsWhoseObjectIsGone) {
  Clones0(3, 2);
  // Object 1 deleted since: past the count, its entry not cleared.
  CObject3D gone;
  gone.Radius = 7;
  Scene.World[1] = &gone;
  struct Forget {
    ~Forget() { Scene.World[1] = nullptr; }
  } forget;
  Scene.Clones[0].Source = -1;
  Scene.Clones[1].Source = 1;
  Scene.Clones[2].CloneKind = 2;  // world object 0 but no added object 0
  for (int clone : {0, 1, 2}) {
    Scene.Clones[clone].Tag = -1;
    Scene.Clones[clone].Height = 1.5f;
    EXPECT_EQ(script_get_clone_radius(Args().I(clone)), 0.0f) << clone;
    EXPECT_EQ(script_get_clone_visiblecalc(Args().I(clone)), 0) << clone;
    EXPECT_EQ(script_is_clone_picked(Args().I(clone)), 0) << clone;
    EXPECT_EQ(script_set_clone_height(Args().I(clone).F(-1)), 0) << clone;
    EXPECT_EQ(Scene.Clones[clone].Height, 0.0f) << clone;
    EXPECT_EQ(script_get_clone_light(Args().I(clone)), -1) << clone;
  }
  EXPECT_EQ(script_get_clone_wo(Args().I(0)), -1);
  EXPECT_EQ(script_get_clone_wo(Args().I(1)), 1);
  EXPECT_EQ(script_get_clone_typ(Args().I(2)), 2);
  EXPECT_EQ(Error(), "");
}

}  // namespace clonetable
