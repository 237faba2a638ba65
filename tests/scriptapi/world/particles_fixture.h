// The particle families' tests: every bank freed and bank 0 current again,
// a fixture built-in test that leaves the banks so, and the family's play
// script texts.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "scene/particlebanks.h"
#include "world_fixture.h"

namespace world {

inline void EmptyParticleBanks() {
  for (int b = 0; b < PARTICLE_BANKS; ++b) freeParticlesBank(b);
  pParticules = ParticlesBanks[0].systems;
  particles_bank = 0;
}

class ParticlesTest : public WorldTest {
 protected:
  void TearDown() override {
    EmptyParticleBanks();
    WorldTest::TearDown();
  }
};

inline std::string ParticlesScript(const std::string& name) {
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/scriptapi/world/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace world
