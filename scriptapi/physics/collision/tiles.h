// Tiles bent by the quarter height grid, and the working positions and face
// normals of an object placed by the script, shared by the bent-tile and the
// stage probes.
#pragma once

#include "foundation/vector.h"  // Required for: CVector, CVector4

struct CMatrix;
class CObject3D;
struct CFace;

// The grid height at p of the tile of that corner and size (x and z read) from
// the four rows: each row's heights run along x, the rows along z. Outside the
// tile the height continues the edge's. 0 for a size of 0 or not finite, or a
// point that is no number. The unread vector stands where callers pass maxi.
float height_translates(const CVector& p, const CVector& corner, const CVector& unread, const CVector& size,
                        const CVector4& r0, const CVector4& r1, const CVector4& r2, const CVector4& r3);
// The same with each cell parameter t warped to t - k sin(2 pi t).
float height_translates_sin(const CVector& p, float k, const CVector& corner, const CVector& unread,
                            const CVector& size, const CVector4& r0, const CVector4& r1, const CVector4& r2,
                            const CVector4& r3);

// A tile's bend by the quarter rows: a corner at local v moves to v + h dec.
struct TileBend {
  CVector dec, mini, bound;
  bool sine = false;
  float k = 0;
};
// The height the bend gives at p, from the current quarter rows.
float TileHeight(const TileBend& bend, const CVector& p);

// x's working positions: each local position, bent when bend is given, placed
// by m, or moved by coo when m is null.
void PlaceWorking(CObject3D* x, const CMatrix* m, const CVector& coo, const TileBend* bend);

// (corner 2 - corner 0) x (corner 1 - corner 0) of f's working positions.
CVector WorkingNormal(const CObject3D* x, const CFace& f);

// A unit normal steep enough for the wall probes: |y| below 0.3.
bool WallNormal(const CVector& unit);
