// The vegetation dialog's default tree (typed integers times the dialog's
// factors), shared by the tree tests and the tree benchmarks.
#pragma once

#include "world/random.h"  // Required for: hazard
#include "world/vegetal.h"

inline CVegetalParams DefaultTreeParams() {
  CVegetalParams p = {};
  p.levels = 3;
  p.extraFactor = 100 * 0.01f;
  p.lengthRatio = 50 * 0.01f;
  p.radiusRatio = 5 * 0.01f;
  p.branchFactor = 70 * 0.01f;
  p.leafSize = 150 * 0.01f;
  p.sides = 12;
  p.angle = 50;
  p.startRatio = 60 * 0.01f;
  p.random = &hazard;
  p.leafLevel = 3;
  p.wave = 0;
  return p;
}
// The dialog's default trunk length.
inline float DefaultTrunk() { return 50 * 0.1f; }
