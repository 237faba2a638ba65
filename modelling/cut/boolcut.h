// The cut of a mesh by a plane through its origin into two closed pieces, the
// cut closed by a cap of the object's cross-section.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Cuts obj by the plane through its origin with normal (a, b, c) (normalised
// here; d is not used). Each piece is capped, cleaned (PostBoolCP), centred on
// the mean of its vertices with Coo moved to match, and takes obj's rotation,
// name, Env and Status/Status2; every face carries the nT2 of obj's last face.
// The caps take nT and ref of obj's last face, the second cap turned over.
// When the plane misses the object (or the normal is zero or not a number)
// *first is a copy of obj and *second null. A side that comes out empty leaves
// its pointer as the caller set it; an object with a face corner outside its
// vertex array leaves both. obj is only read. Each call has its own working
// records, so cuts may run side by side.
void CuttingPlane(CObject3D* obj, float a, float b, float c, float d, CObject3D** first, CObject3D** second);

// The closed prism under a one-triangle plate: its top the plate's triangle,
// its floor depth along -n. The side the plate's back looks to, as a volume
// whose inside test holds, for cuts that split by a plane. Null for a plate
// without its three vertices (an empty one, as a triangle of no finite size).
CObject3D* PrismUnder(const CObject3D* plate, const CVector& n, float depth);
