// What the grass and impostor scatters share inside worldscene.
#pragma once

#include "foundation/vector.h"
#include "world/scene/grass.h"

class CObject3D;

namespace scatter {

struct Placement {
  CVector P, N;
};

// A ground face's placed corners and their normals.
struct GroundFace {
  CVector p[3], m[3];
};
GroundFace FaceAt(const CObject3D* ground, int f);
// The point (a, b) of corners c: c[0] + (c[1] - c[0]) a + (c[2] - c[0]) b.
CVector Across(const CVector* c, float a, float b);
// One placement's three draws of the reproducible table: (a, b) inside the
// triangle and the third draw.
struct Spot {
  float a, b;
  int r3;
};
Spot DrawSpot();

int Count(int n);
// The reproducible table rewound and random draws thrown away.
void Rewind(int random);
// The current world object, null when there is none.
CObject3D* Ground();
// Placements the faces give at perArea a unit of area (placed ground); finite
// false when the accumulator stops being a finite number below 2^24.
long long CountPlacements(CObject3D* ground, float perArea, bool* finite);
// A leaf's attributes: "GRASS", kind 2, secondary kind 10, the current layer.
void GrassAttributes(CObject3D* o);
// o appended to the added table; false when it is full.
bool AppendAdded(CObject3D* o);
// The scene's focus moved to the objects to come, in added mode.
void Focused();
// The quadrant split in blocks of `block` faces.
ScatterResult Split(int depth, int maxDepth, CObject3D* object, int block);

}  // namespace scatter
