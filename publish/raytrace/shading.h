// Per-pixel queries of the ray tracer: the lit colour (ambient, sun, zone
// lights, emitting added objects, shadows, highlight, bump, sphere-mapped
// reflection, one mirror bounce), the unlit colour, the shading normal and the
// mapping, and the environment lookup.
#pragma once

#include "publish/raytrace/intersect.h"

class C3DAPIBASE;
struct IMAGE_DATAS;

// What a frame reads besides the scene: the rendering interface's lights, the
// environment image and whether camera rays that miss show it.
struct RayView {
  const QEL* scene = nullptr;
  const C3DAPIBASE* api = nullptr;
  const IMAGE_DATAS* env = nullptr;
  int drawEnv = 0;
};

// The environment texel's colour bytes in direction v; black without an image.
void RayEnvironment(const IMAGE_DATAS* env, const CVector& v, int* r, int* g, int* b);

class RayShader {
 public:
  explicit RayShader(int worker = 0) : ray(worker) {}

  // The lit colour A-B sees; at depth 0 it may exceed 255 (the caller clamps).
  void Color(const RayView& v, int depth, const CVector& A, const CVector& B, const CVector& D, int rgb[3]);
  // The unlit texture colour, 0 to 255.
  void ColorSingle(const RayView& v, const CVector& A, const CVector& B, int rgb[3]);
  // The shading normal with the bump map (not normalised); (0, 0, 1) on a miss.
  CVector Normal(const RayView& v, const CVector& A, const CVector& B);
  // The texture coordinates and texture index; (0, 0) and 255 without a hit.
  void Mapping(const RayView& v, const CVector& A, const CVector& B, float* u, float* w, int* nt);

  RayCast ray;
};
