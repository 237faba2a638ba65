// Placement of a mesh object for the shadow and light-projection operations:
// its world matrix (rotation, then position) and orientation matrix (rotation).
#pragma once

struct CMatrix;
class CObject3D;

// Sets world and orientation for obj:
// - the editor's flavour first takes the physics body's current matrices when
//   obj's flag word has bit 0x100 (the viewer has no physics bodies and never
//   reads that bit);
// - when `stored` is given and its flag word has bit 0x200, stored's own world
//   and orientation matrices are copied unchanged;
// - otherwise orientation = identity turned by obj's rotation (degrees about x,
//   y and z), world = orientation moved by obj's position.
// Pass stored = obj where an operation tests the object's own flag, another
// object where it tests that one's (a caster lending its matrices to a
// receiver), null where it places by rotation and position alone.
void PlaceObject(CObject3D* obj, const CObject3D* stored, CMatrix* world, CMatrix* orientation);
