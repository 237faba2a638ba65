// A seeded peer scene (planes, spheres and boxes) in ODE: a hash space, contact
// joints with our restitution and friction, dWorldQuickStep at ten iterations,
// ten 1/600 steps a frame, gravity +9.81 on y and auto-disable at 0.03.
#pragma once

#include <ode/ode.h>

#include <vector>

#include "ode_bodies.h"
#include "physics_scenes.h"

namespace physics_peers {

class OdeWorld {
 public:
  explicit OdeWorld(const physics_scenes::Scene& s) {
    namespace ps = physics_scenes;
    dInitODE2(0);
    world_ = dWorldCreate();
    dWorldSetGravity(world_, 0, ps::kGravity, 0);
    dWorldSetQuickStepNumIterations(world_, 10);
    dWorldSetAutoDisableFlag(world_, 1);
    dWorldSetAutoDisableLinearThreshold(world_, ps::kRestSpeed);
    dWorldSetAutoDisableAngularThreshold(world_, ps::kRestSpeed);
    space_ = dHashSpaceCreate(nullptr);
    contacts_ = dJointGroupCreate(0);
    for (const ps::Plane& p : s.planes) dCreatePlane(space_, p.n[0], p.n[1], p.n[2], -p.d);  // n.x = -d
    for (const ps::Body& d : s.bodies) {
      dBodyID b = dBodyCreate(world_);
      dMass m;
      dGeomID g;
      if (d.shape == ps::kSphere) {
        dMassSetSphereTotal(&m, d.mass, d.radius);
        g = dCreateSphere(space_, d.radius);
      } else {
        dMassSetBoxTotal(&m, d.mass, 2 * d.half[0], 2 * d.half[1], 2 * d.half[2]);
        g = dCreateBox(space_, 2 * d.half[0], 2 * d.half[1], 2 * d.half[2]);
      }
      dBodySetMass(b, &m);
      dGeomSetBody(g, b);
      dBodySetPosition(b, d.pos[0], d.pos[1], d.pos[2]);
      const dQuaternion q = {d.quat[0], d.quat[1], d.quat[2], d.quat[3]};
      dBodySetQuaternion(b, q);
      dBodySetLinearVel(b, d.vel[0], d.vel[1], d.vel[2]);
      dBodySetAngularVel(b, d.spin[0], d.spin[1], d.spin[2]);
      bodies_.push_back(b);
    }
  }
  ~OdeWorld() {
    dJointGroupDestroy(contacts_);
    dSpaceDestroy(space_);
    dWorldDestroy(world_);
    dCloseODE();
  }
  OdeWorld(const OdeWorld&) = delete;
  OdeWorld& operator=(const OdeWorld&) = delete;

  void Frame() {
    for (int k = 0; k < 10; ++k) {
      dSpaceCollide(space_, this, &Near);
      dWorldQuickStep(world_, physics_scenes::kFrame / 10);
      dJointGroupEmpty(contacts_);
    }
  }

  void States(std::vector<physics_scenes::State>& out) const { OdeStates(bodies_, out); }
  int Sleeping() const { return OdeSleeping(bodies_); }

 private:
  static void Near(void* data, dGeomID a, dGeomID b) {
    OdeWorld* self = static_cast<OdeWorld*>(data);
    dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
    if (!ba && !bb) return;
    dContact c[8];
    const int n = dCollide(a, b, 8, &c[0].geom, sizeof(dContact));
    const bool stat = !ba || !bb;
    for (int k = 0; k < n; ++k) {
      c[k].surface.mode = dContactBounce | dContactApprox1;
      c[k].surface.mu = stat ? physics_scenes::kStaticFriction : physics_scenes::kBodyFriction;
      c[k].surface.bounce = stat ? physics_scenes::kStaticRestitution : physics_scenes::kBodyRestitution;
      c[k].surface.bounce_vel = 0.01;
      dJointID j = dJointCreateContact(self->world_, self->contacts_, &c[k]);
      dJointAttach(j, ba, bb);
    }
  }

  dWorldID world_;
  dSpaceID space_;
  dJointGroupID contacts_;
  std::vector<dBodyID> bodies_;
};

}  // namespace physics_peers
