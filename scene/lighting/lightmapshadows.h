// Light-map shadow samples from another source than the lights' shadow trees
// (a ray caster measured beside them). Set before a bake starts and left alone
// while it runs: every worker reads it.
#pragma once

#include "foundation/vector.h"

struct LightmapShadowSampler {
  // Whether world point p sees light `light` (a light number, or -666 for the
  // day light) on worker t (-1: the calling thread). Null: the shadow trees.
  bool (*lit)(void* context, int t, int light, const CVector& p) = nullptr;
  void* context = nullptr;
};

extern LightmapShadowSampler LightmapShadowSource;
