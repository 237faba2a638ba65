// Scan chains over the selected world objects (WorldObjectSelected, in table
// order): each fitted onto its successor by translation, or all fitted in a damped
// cycle, trimmed where they overlap and welded at their borders. Selected objects
// without faces have no centroid: they are left out and not moved.
#pragma once

#include "foundation/vector.h"

class CObject3D;
class QEL;

// The selected world objects of scene that have faces, in table order (at most
// `room`); their number.
int SelectedScans(QEL* scene, CObject3D** out, int room);

// From the last selected object back to the first: each takes its successor's
// placement and is fitted onto it (ICP_FIT2_FRUSTUM, or ICP_FIT2_COLOR_TR); the
// progress is set to k / m after the fit of pair k.
void ApplyFitPointCloudTranslate();
void ApplyFitPointCloudTranslateColor();
// One run of the damped cyclic fit (13 % of each fitted motion), then overlap
// trimming and border welding between neighbours of the cycle.
void ApplyFitPointCloud();

// The cells along each axis of the overlap grid over a box of extents s: 128 on
// the longest, no axis fewer than 8.
void VoxelGridSize(const CVector& s, int out[3]);
// Mode 0 adds each face's world normal into the cells of its 13 x 13 samples;
// mode 1 gives every face tag 1, then 0 to those whose samples all fall in cells
// facing the same way (dot above 0.2). The second object is not used.
void patchvoxel2(CObject3D* obj, CObject3D* unused, CVector* grid, int dx, int dy, int dz, int mode, CVector lo,
                 CVector hi);
// The byte-grid twin: mode 0 marks the cells, mode 1 tags 0 the faces whose samples
// all lie in marked cells.
void patchvoxel(CObject3D* obj, CObject3D* unused, unsigned char* grid, int dx, int dy, int dz, int mode, CVector lo,
                CVector hi);
// The box of the world positions of the vertices faces use.
void BoxCalcFace(CObject3D* obj, CVector& mini, CVector& maxi);
// World positions: the local ones scaled to unit length (the origin stays).
void UnitMesh(CObject3D* obj);
// The frustum fit on half-decimated copies kept as the objects' first child meshes.
bool ICP_FIT2_FRUSTUM_REDUCE(CObject3D* a, CObject3D* b);
// Each vertex of b with tag2 takes the world position of the nearest vertex of a
// with tag (first of equal ones) when it lies nearer than r; local positions
// through minv. The number snapped.
int WeldBorder(CObject3D* b, CObject3D* a, float r, const struct CMatrix& minv);
