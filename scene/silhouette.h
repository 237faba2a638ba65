// The face split of the polar-mapping meshes: a face whose longitudes straddle
// the seam at u = 0 (= 1) is emitted twice, once on each side.
#pragma once

// One emitted face: its three longitudes and, for each corner, the source
// corner (0, 1 or 2) it comes from.
struct PolarFace {
  float u[3];
  int corner[3];
};

// The faces to emit for a face with longitudes u (1 or 2; written to out[0..1]).
int PolarSplit(const float u[3], PolarFace out[2]);
