// The seeded light town of the shadow benchmarks, built once per program: 60
// world objects (about 196,000 faces), 16 room lights and the day light, with
// every light's shadow BSP built from the scene and indexed.
#pragma once

#include <chrono>

#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene/qel.h"
#include "tests/support/light_scenes.h"

namespace townbench {

constexpr unsigned kSeed = 20261229u;

struct Town {
  QEL* q = nullptr;
  C3DAPI* api = nullptr;
};

inline CVector LightAt(const QEL* q, int l) {
  const float* p = q->Renderer->lights[l].pos;
  return CVector{p[0], p[1], p[2]};
}

// Point light l's BSP as the scene's load makes it, with its query index.
inline void BuildLight(QEL* q, int l) { q->CalculeBSPLight(l, 1, 1); }

inline void BuildDayLight(QEL* q) { q->CalculeBSPDayLight(0); }

// The town with its object boxes and light slots (QEL::Boxes) but no BSP yet;
// no drawing back end is needed.
inline Town& TownScene() {
  static Town t;
  if (t.q) return t;
  t.api = new C3DAPI;
  t.q = new QEL;
  t.q->Renderer = t.api;
  lightscenes::BuildTownScene(t.q, t.api, kSeed);
  t.q->Boxes();
  return t;
}

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace townbench
