// The ray tracer benchmarks' scene: 120 textured spheres of 1,104 faces
// (about 132,000) in front of the eye at the origin, prepared for tracing, with
// Render's view RayBenchW x RayBenchH; made on the first call.
#pragma once

#include "publish/raytrace/frame.h"

const int RayBenchW = 640, RayBenchH = 400;

const RayTrace& RayBenchFrame();
