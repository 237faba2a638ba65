// Shared set-up of the 2D world tests: the sixteen worlds emptied and at their
// defaults, world 0 current, no current body and the base frame at the origin,
// before and after each test.
#pragma once

#include "physics/physic2d.h"
#include "physics_fixture.h"
#include "scriptapi/physics/world2d.h"

namespace physics_test {

inline void Fresh2DWorlds() {
  for (CPhysic2D& w : PH2Ds) w.Reset();
  PH2D = &PH2Ds[0];
  ph = nullptr;
  base_ph_px = base_ph_py = base_ph_w = 0;
}

class World2DTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Fresh2DWorlds();
  }
  void TearDown() override {
    Fresh2DWorlds();
    PhysicsTest::TearDown();
  }
  // Calls of the built-ins with ints or floats.
  static int I(int (*f)(Variable*), Args a = Args()) { return f(a.get()); }
  static float F(float (*f)(Variable*), Args a = Args()) { return f(a.get()); }
  // A new dynamic ball (or segment body) of the current world made current.
  static int Ball(float r = 0.5f) {
    const int n = script_ph2d_add_dynamic_ball(Args().F(r).get());
    script_ph2d_set_dynamic_instance(Args().I(n).get());
    return n;
  }
};

}  // namespace physics_test
