// The states of a list of ODE bodies, as the scenes' meters read them.
#pragma once

#include <ode/ode.h>

#include <vector>

#include "physics_scenes.h"

namespace physics_peers {

inline void OdeStates(const std::vector<dBodyID>& bodies, std::vector<physics_scenes::State>& out) {
  out.resize(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    const dReal *p = dBodyGetPosition(bodies[i]), *q = dBodyGetQuaternion(bodies[i]);
    const dReal *v = dBodyGetLinearVel(bodies[i]), *w = dBodyGetAngularVel(bodies[i]);
    physics_scenes::State& s = out[i];
    for (int k = 0; k < 3; ++k) s.p[k] = p[k], s.v[k] = v[k], s.w[k] = w[k];
    for (int k = 0; k < 4; ++k) s.q[k] = q[k];
    s.resting = !dBodyIsEnabled(bodies[i]);
  }
}

inline int OdeSleeping(const std::vector<dBodyID>& bodies) {
  int n = 0;
  for (dBodyID b : bodies) n += !dBodyIsEnabled(b);
  return n;
}

}  // namespace physics_peers
