// The frame loop every peer world's measured run shares.
#pragma once

#include <vector>

namespace physics_peers {

// A peer world's run of a scene, measured by meter after every frame.
template <class World, class Meter, class State>
auto MeterFrames(World& w, Meter& meter, int frames, std::vector<State>& st) {
  for (int f = 1; f <= frames; ++f) {
    w.Frame();
    w.States(st);
    meter.Frame(f, st);
  }
  return meter.Result();
}

}  // namespace physics_peers
