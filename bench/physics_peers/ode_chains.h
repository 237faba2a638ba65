// The seeded chains in ODE: the same spheres (mass 1, inertia 0.1), a ball
// joint to the static world at each chain's world point and ball joints at the
// touching points, gravity +9.81 on y as ours, ten 1/600 steps a frame by the
// dense dWorldStep (or dWorldQuickStep at ten iterations when asked), default
// ERP and CFM, no auto-disable. The spheres sit in a hash space whose category
// bits keep a chain's own spheres from being tested against each other, as our
// engine never tests bodies of one joint group; chains never meet.
#pragma once

#include <ode/ode.h>

#include <vector>

#include "ode_bodies.h"
#include "peer_frames.h"
#include "physics_chains.h"

namespace physics_peers {

class OdeChains {
 public:
  OdeChains(const physics_chains::ChainScene& s, bool quick) : quick_(quick) {
    namespace pc = physics_chains;
    dInitODE2(0);
    world_ = dWorldCreate();
    dWorldSetGravity(world_, 0, physics_scenes::kGravity, 0);
    dWorldSetQuickStepNumIterations(world_, 10);
    dWorldSetAutoDisableFlag(world_, 0);
    space_ = dHashSpaceCreate(nullptr);
    contacts_ = dJointGroupCreate(0);
    for (size_t i = 0; i < s.bodies.size(); ++i) {
      const physics_scenes::Body& d = s.bodies[i];
      dBodyID b = dBodyCreate(world_);
      dMass m;
      dMassSetSphereTotal(&m, d.mass, d.radius);
      dBodySetMass(b, &m);
      dGeomID g = dCreateSphere(space_, d.radius);
      dGeomSetBody(g, b);
      const unsigned long bit = 1ul << (int(i) / s.length % 32);
      dGeomSetCategoryBits(g, bit);
      dGeomSetCollideBits(g, ~bit);
      dBodySetPosition(b, d.pos[0], d.pos[1], d.pos[2]);
      bodies_.push_back(b);
    }
    for (const pc::Link& l : s.links) {
      dJointID j = dJointCreateBall(world_, nullptr);
      dBodyID a = bodies_[size_t(l.a)];
      if (l.b < 0) {
        dJointAttach(j, a, nullptr);
        dJointSetBallAnchor(j, l.world[0], l.world[1], l.world[2]);
      } else {
        dJointAttach(j, a, bodies_[size_t(l.b)]);
        dVector3 p;
        dBodyGetRelPointPos(a, l.a1[0], l.a1[1], l.a1[2], p);
        dJointSetBallAnchor(j, p[0], p[1], p[2]);
      }
    }
  }
  ~OdeChains() {
    dJointGroupDestroy(contacts_);
    dSpaceDestroy(space_);
    dWorldDestroy(world_);
    dCloseODE();
  }
  OdeChains(const OdeChains&) = delete;
  OdeChains& operator=(const OdeChains&) = delete;

  void Frame() {
    for (int k = 0; k < 10; ++k) {
      dSpaceCollide(space_, this, &Near);
      if (quick_)
        dWorldQuickStep(world_, physics_scenes::kFrame / 10);
      else
        dWorldStep(world_, physics_scenes::kFrame / 10);
      dJointGroupEmpty(contacts_);
    }
  }

  void States(std::vector<physics_scenes::State>& out) const { OdeStates(bodies_, out); }
  int Sleeping() const { return OdeSleeping(bodies_); }

 private:
  // Spheres of two chains (which never come this close) with a frictional contact.
  static void Near(void* data, dGeomID a, dGeomID b) {
    OdeChains* self = static_cast<OdeChains*>(data);
    dContact c[4];
    const int n = dCollide(a, b, 4, &c[0].geom, sizeof(dContact));
    for (int k = 0; k < n; ++k) {
      c[k].surface.mode = dContactBounce | dContactApprox1;
      c[k].surface.mu = physics_scenes::kBodyFriction;
      c[k].surface.bounce = physics_scenes::kBodyRestitution;
      c[k].surface.bounce_vel = 0.01;
      dJointID j = dJointCreateContact(self->world_, self->contacts_, &c[k]);
      dJointAttach(j, dGeomGetBody(a), dGeomGetBody(b));
    }
  }

  bool quick_;
  dWorldID world_;
  dSpaceID space_;
  dJointGroupID contacts_;
  std::vector<dBodyID> bodies_;
};

// ODE's measures of a chain scene, frame by frame.
inline physics_chains::ChainReport RunOdeChains(const physics_chains::ChainScene& s, bool quick) {
  OdeChains w(s, quick);
  physics_chains::ChainMeter meter(s);
  std::vector<physics_scenes::State> st;
  return MeterFrames(w, meter, s.frames, st);
}

}  // namespace physics_peers
