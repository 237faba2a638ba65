// Distances between two surfaces: the ray and nearest-vertex probes on an
// object's intersection result, the move of one object's vertices to heights
// taken from another, and the relief raster laid out in a reference object's
// mapping space with its stretch to grey levels.
#pragma once

struct CVector;
class CObject3D;

enum {
  RELIEF_SIZE = 1024,  // the raster and the image are RELIEF_SIZE x RELIEF_SIZE
  RELIEF_SAMPLES = 128,  // samples per face along each of the two face parameters
};

// Leaves in obj's HitPoint the nearest crossing (smallest HitRatio) of the
// segment p - 0.01 d to p + 10 d with the faces whose stored Center lies
// closer to p than 5 x radius (the tolerant member test on Calc); with no
// crossing HitPoint keeps the caller's value. Returns the best ratio, 10000
// when nothing was crossed.
float CalcTagCloser(CObject3D* obj, CVector& p, CVector& d, float radius);

// Whether a face of obj crosses the segment from p to v x Radius (not offset by
// p), faces in order (the exact member test on Calc); the first crossing stays
// in HitPoint, HitRatio and HitNormal.
bool CalcIntersection(CObject3D* obj, CVector& p, CVector& v);

// Writes the Calc and NormCalc of the vertex nearest to p (strictly nearer than
// 10,000,000, the first of equals) into HitPoint and HitNormal; true in every
// case but a null object.
bool CalcCloser(CObject3D* obj, CVector& p);

// The index of the vertex nearest to p by Calc among those whose tag is 0, -1
// when there is none nearer than 10,000,000. obj is not written.
int CalcCloser2(CObject3D* obj, CVector& p);

// Moves every vertex of target to the world height top + dy, top the highest
// world y of target and dy the height of model's nearest vertex (CalcCloser)
// above it, a quarter of it when that vertex is not higher; x and z stay. Both
// objects are placed and get their Radius; the new local positions come from
// the inverse of target's rotation-then-position matrix, and its key frames
// move by the same amounts; Modified is set. A
// model without vertices changes nothing. Null objects: nothing.
void SubstractDiffy(CObject3D* target, CObject3D* model);

// The column (or row) of a mapping coordinate: trunc(u x RELIEF_SIZE) in its
// low 10 bits, so coordinates outside 0..1 wrap (1.25 as 0.25, -0.1 in 922); a
// value that is not a number gives 0.
int ReliefTexel(float u);

// The distance raster, RELIEF_SIZE squared floats (texel (c, r) at
// c + RELIEF_SIZE r, malloc, the caller frees it): the probed object is copied
// (reversed when its Status is not 0) and placed, the reference placed; every
// face of the reference is sampled RELIEF_SAMPLES squared times between its
// corners and its vertex mapping, and the first sample to land in a texel
// stores the distance from the sample to the nearest crossing of the copy along
// the reference face's NormCalc (negated when the reference's Status is not 0);
// 0 when no face is crossed or no sample lands. Reference faces with corners
// outside its vertex array are not sampled; the probed object is not changed.
// Null for a null object or when memory runs out.
float* ReliefDistances(CObject3D* probed, CObject3D* reference);

// The grey image of a raster of RELIEF_SIZE squared values (malloc, the caller
// frees it): each value stretched from the smallest (at most 10000) to the
// largest (at least -10000) to 0..1, times 255, truncated. A raster of one
// value, which has no stretch, gives a black image; values that are not
// numbers are black. Null for a null raster or when memory runs out.
unsigned char* ReliefGrey(const float* raster);
