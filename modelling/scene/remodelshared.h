// What the re-meshing operations of scans share: the identity a result takes
// over from its source, the slab bound of the Delaunay grid and the closing of
// three-edge holes.
#pragma once

#include <functional>

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Cells along x the Delaunay grid's slab tables hold; a finer grid is made coarser.
enum { REMESH_SLABS = 4096 };

// Cells of the Delaunay grid over a box of the given extents: the smallest
// extent (x or y when strictly the smallest, else z) takes min(s / avg + 1, resolution), the
// others as many as keep the cells cube-like (truncated), at least one each; a
// grid of REMESH_SLABS cells or more along x is made with a lower resolution.
void DelaunayGridSize(const CVector& size, float avg, int resolution, int n[3]);

// f run on a copy of obj (with its name and settings), which is then released,
// so that obj and the undo record that keeps it stay as they were. Null for an
// object without faces or with corners outside its vertex array.
CObject3D* OnCopy(CObject3D* obj, const std::function<CObject3D*(CObject3D*)>& f);

// Every face of o on slot, its tag, selection and byte marks cleared.
void ResetFaces(CObject3D* o, short slot);

// result takes over source's name, placement, properties, kind and flags.
void TakeIdentity(CObject3D* result, const CObject3D* source);

// Every hole of s bounded by three border edges gets the face that closes it.
void CloseSmallHoles(CObject3D* s);
