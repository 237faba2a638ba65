// The commits of the replicate tool: the copy of the slot-1 reference stood on
// the picked face of the target, stored as an added object, merged into the
// gathering object, cut to the face's region, folded over its borders, or
// bound to a bone of a skinned world object.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix
#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Where a click of the replicate tool stands the copy.
struct ReplicaPlacement {
  CObject3D* reference = nullptr;  // the slot-1 reference
  CObject3D* target = nullptr;     // the working copy of the current object
  int index = -1;                  // the current object's index
  int face = -1;                   // the picked face of the target
  CVector n{0, 1, 0};              // the blended unit normal
  CVector P0{0, 0, 0};             // the snapped placement point
  float e = 0;                     // the largest y of the shading source
  float R = 1;                     // the scale
  int bone = 0;                    // the bone of the picked face's first vertex
};

// Euler angles, in degrees, of the extra rotation turned to stand along -n.
CVector ReplicaAngles(const CVector& n);
// Id x Scaling by R x Translation by the offsets (x, 0, z).
CMatrix ReplicaScaleOffset(float R);
// A copy of the reference with the scale and offsets baked in.
CObject3D* ReplicaCopy(CObject3D* reference, float R);
// The added object an instance source names, null when the index is outside
// the table or names an empty slot (the object's own geometry then).
CObject3D* ReplicaInstanceSource(const CObject3D* obj);

// Stores a cut or folded result (vertices in world space): merged, welded,
// into the gathering object when POZADDED_SINGLE is set and it exists, else a
// new welded "SINGLE" added object. The result is freed. False when the added
// table is full (the information message is shown).
bool StoreReplicaResult(CObject3D* result);

// The wrap commit (Super held): the copy folded over the border edges of the
// region around the picked face and trimmed below it.
void ReplicaWrapCommit(const ReplicaPlacement& p);
// The plain commits: cut, impostor, copy, or the bone-bound copy of a skinned
// world object. False when the frame must end at once (the simplified target
// is no longer under the mouse).
bool ReplicaPlainCommit(const ReplicaPlacement& p);

