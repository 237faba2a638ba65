// The probe model the collision built-ins share: the segment a probe spans,
// the quick box tests that reject a face before the segment test, the segment
// test on the working positions, the side of a plane and the texture filter.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix
#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
struct CFace;
class QEL;

// The probe through p along d (normalised here): from INTERSECT_UP behind p to
// INTERSECT_DOWN ahead of it.
void ProbeSegment(const CVector& p, const CVector& d, CVector* a, CVector* b);

// Box tests of face nf of o against p: |c - p| <= d on each axis tested, c the
// face centre, d the allowance. False for a face outside the table or with a
// corner outside the vertex array; a NaN fails every test.
// Stored centre, x y z, radius + r.
bool BCloseFace(const CObject3D* o, int nf, const CVector& p, float r);
// Mean of the world positions, x z, radius + r.
bool BCloseFaceGround(const CObject3D* o, int nf, const CVector& p, float r);
// Mean of the working positions, x y z, radius + r.
bool BCloseFace0(const CObject3D* o, int nf, const CVector& p, float r);
// Stored centre, x y z, radius + RAYON_MINIMAL_COLLIDE.
bool CloseFace(const CObject3D* o, int nf, const CVector& p);
// Mean of the working positions, x y z, radius + RAYON_MINIMAL_COLLIDE.
bool CloseFace0(const CObject3D* o, int nf, const CVector& p);
// Sum of the working positions times 0.333333, x z, the radius alone.
bool CloseFace0123(const CObject3D* o, int nf, const CVector& p);

// The exact, two-sided segment test of a-b against f on o's working positions
// (tolerance 1e-5 on a unit direction); a hit leaves o's HitPoint, HitRatio and
// HitNormal = n, and no distance.
bool IntersectFaceMatrix(CObject3D* o, const CVector& a, const CVector& b, const CFace* f, const CVector& n);

// The segment from a towards b against f on o's world positions, both sides,
// hits ahead of a at any distance: a hit nearer than o's stored fraction
// replaces o's HitPoint, HitRatio and HitNormal (the face's world normal).
bool IntersectFaceClose(CObject3D* o, const CVector& a, const CVector& b, const CFace* f);
// Every face of o from a stored fraction of 100000; HitFace follows each
// nearer hit, so it ends on the nearest. True when any face was hit.
bool IntersectObjectClose(CObject3D* o, const CVector& a, const CVector& b);

// The placement of the collision built-ins: rotation by r (degrees), then the
// move by p.
CMatrix PlacementMatrix(const CVector& p, const CVector& r);
// p turned by the upper 3 x 3 of m (no translation).
CVector TurnBy(const CVector& p, const CMatrix& m);

// a lies on the side of the plane through b that n points to.
bool planie(const CVector& a, const CVector& b, const CVector& n);

// Face nf of o exists and its corners lie in the vertex array.
bool FaceReadable(const CObject3D* o, int nf);

// The substitutes of o that name a live added object other than o itself, or
// null: its navigation proxy, and (an added object's) geometry source.
CObject3D* NavigationProxy(const QEL* scene, const CObject3D* o);
CObject3D* GeometrySource(const QEL* scene, const CObject3D* o);

// The segment a-b meets the box mini-maxi: an end strictly inside, or the
// crossing of the first bounding plane the ends lie on either side of within
// the box's two other ranges (bounds included); only that plane is examined.
bool insideCube(const CVector& mini, const CVector& maxi, const CVector& a, const CVector& b);

// Whether the texture filter lets a face of texture nt through: its flag in the
// scene's table, and always for a number outside the table.
bool TextureTested(const QEL* scene, int nt);
