// The seam where two meshes' surfaces cross, taken from their triangle pairs,
// and the faces of the first mesh split along it. Both halves of a boolean
// find the same seam points and segments, each from the same positions and
// the same order-free tests, so that their pieces meet edge for edge.
#pragma once

#include <vector>

#include "foundation/vector.h"
#include "mesh/booleans/boxtree.h"
#include "mesh/booleans/volumebsp.h"

class CObject3D;

// Where the segment PQ crosses the plane of the triangle G, both given by
// their world positions. The answer depends only on the two point sets, not on
// their order. False when the segment runs along the plane, or (clamp false)
// when the crossing lies beyond its ends.
bool EdgeMeetsPlane(CVector P, CVector Q, const CVector G[3], bool clamp, CVector* out);

// A triangle with a corner within tolerance of the side across from it (twice
// its area over its longest side) but none within tolerance of another: it
// covers nothing a weld would not close.
bool FlatTriangle(const CVector& x, const CVector& y, const CVector& z, float tolerance);

// Splits the working faces of bsp (the first mesh's colliding faces over its
// vertices) along the curve where B's surface crosses them, each piece cut
// into triangles with its face's attributes, Cut set when split (the
// diagonals turned where triangles lower than 8 flat get thicker; every
// triangle kept, so that the pieces meet the seam point for point).
// polygon[i] numbers the piece of working face i; probes[k] is a point inside
// piece k. Four points on one plane take the side they would have with each
// point moved a little along a direction fixed by its position. False, with
// bsp unchanged, when even that leaves a test undecided, when the seam is not
// closed or a piece cannot be cut into triangles, or when the arrays cannot
// grow: the caller then cuts by the tree. faces, when given, holds B's faces
// with finite corners under boxes that hold their corners (the collision
// pass's tree); else one is built.
bool CutAlongSeam(CBSPVolumic* bsp, CObject3D* B, float flat, std::vector<int>* polygon, std::vector<CVector>* probes,
                  const CBoxTree* faces = nullptr);
