// Bending an object along a closed path: the path queries (length, the
// segment at a share of the length) and the warp that spreads the object's
// extent along one axis over the whole path.
#pragma once

struct CVector;
class CObject3D;

// The closed length of the n points of path: point n is point 0 again.
float getShapinglen(const CVector* path, int n);
// The segment at share t of the closed length: the first one after which the
// running length exceeds t x the length. getMiddle gives its start point,
// getMiddleNext its end point (point 0 for the closing segment) and
// getMiddleWeight the running length at its start over the whole length;
// (0, 0, 0) and 0 when there is no such segment.
CVector getMiddle(const CVector* path, int n, float t);
CVector getMiddleNext(const CVector* path, int n, float t);
float getMiddleWeight(const CVector* path, int n, float t);

// Warps obj along the path, its extent along axis (0 x, 1 y, 2 z) widened by
// SMALLF3 on both sides spread over the closed length: each vertex goes to
// the segment at its share (kept in coef as a float) in the frame of the
// segment's direction, about the origin (the path's mean point removed).
// Normals are recomputed and Modified set. Returns 1, or 0 with obj
// unchanged for a null object, an axis outside 0..2, a path of fewer than
// two points or a length that is zero or not finite.
int TransformWarpObject(CObject3D* obj, const CVector* path, int n, int axis);
