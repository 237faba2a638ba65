// Cutting a mesh by the prisms over the tagged faces of another object or by a
// plane, the coplanar region tags, and the fold weights and matrices that bend
// a copy over the borders of a region.
//
// The cuts work on world positions (Calc) and return new objects (world
// positions in Stok and Calc, identity transform) owned by the caller.
#pragma once

#include <vector>

#include "foundation/matrix.h"

class CObject3D;
struct CVertex;
struct CVector;

// Fold matrices: entry 0 the identity, entry k + 1 the fold of border edge k.
// At least 128 entries; grown to the border of the last region folded.
extern std::vector<CMatrix> EFQMs;
// Fold reach: weight min(u / EFCBOSF, 1) at distance u beyond an edge; a reach
// at or below 0 gives weight 1 beyond the edge.
extern float EFCBOSF;
// World object for which the cut commit last showed its simplifying notice.
extern int TAGERR;
// Check flag given to the edge flattening operations (always 0).
extern int CHECK_FLATTEN;
// Influence count of every vertex of the object folded last (weight slots in use).
extern std::vector<int> EFInfluences;

// Border edge count from which the nearest edges are found through a grid
// over the edges (same results as the scan of every edge).
extern int FOLD_GRID_MIN_EDGES;
// 0 measures every edge exactly for every point in the scan below that count
// (same results as the two-pass scan).
extern int FOLD_SCAN_BOUND;

// Largest bone index the four 16-bit words of Map2 hold.
enum { FOLD_MAX_BONE = 32767 };

// Bone index of weight slot s (0..3) of a vertex: the s-th 16-bit word of Map2.
int FoldBone(const CVertex& v, int s);
void SetFoldBone(CVertex& v, int s, int bone);
// Weight of slot s: the colour's r, g, b, a.
float FoldWeight(const CVertex& v, int s);

CObject3D* CutByObjSelectedFaces(CObject3D* obj, CObject3D* selector);
CObject3D* CutByObjSelectedFacesQuad(CObject3D* obj, CObject3D* selector);
CObject3D* CutByPlaneSelectedFaces(CObject3D* obj, float a, float b, float c, float d);
void recTagCoplanarFaces(CObject3D* obj, int start, int reference, int tag);
void EdgesForCutByObjSelectedFacesTag(CObject3D* obj, CObject3D* region, int tag);
void EdgesForCutByObjSelectedFaces(CObject3D* obj, CObject3D* region);
// The same over the listed faces of region (indices outside it are skipped).
void EdgesForCutByFaceList(CObject3D* obj, CObject3D* region, const int* faces, int count);
float DistancePtoAB(CVector& P, CVector& A, CVector& B);

// The single-plane fold rules (u = a x + b y + c z + d of the world position).
int NbVerticesObjectFarAway(CObject3D* obj, float a, float b, float c, float d, int bone, CVector& unused1,
                            CVector& unused2);
void VerticesObjectFarAway(CObject3D* obj, int vertex, float a, float b, float c, float d, int bone);
void EdgesFromTri(CObject3D* obj, CObject3D* unused, CVector& n, CVector& p0, CVector& p1, CVector& p2);
void EdgesFromQuad(CObject3D* obj, CObject3D* unused, CVector& n, CVector& p0, CVector& p1, CVector& p2,
                   CVector& p3);
void oldEdgesForCutByObjSelectedFaces(CObject3D* obj, CObject3D* region);
