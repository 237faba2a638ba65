// The limits of the light maps computed at load (on the light-map pool).
#pragma once

#include "scene/lighting/pools.h"

// Largest number of light-map workers a load starts (tests and the fuzzer lower
// it); with 0 the loading thread computes the light maps itself.
extern int SceneLightmapWorkerCap;
// Objects with more faces get no light-map coordinates at load (the fuzzer lowers it).
extern int SceneBakeFaceCap;

