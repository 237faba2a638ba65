// Turning the connected pieces of an object so that their longest box axis
// lies horizontal, and growing a face selection into the regions beyond it
// that reach further than their border with it.
#pragma once

class CObject3D;

// Selects every face when none is selected (they stay so), numbers the pieces
// holding a selected face (adjacency by vertex index) in the face tags and
// turns each about the mean of its vertices: N, along the longest axis of the
// piece's oriented box (the first of tied axes), taken pointing down, is
// turned by 90 degrees less its angle from straight down about the horizontal
// axis across it. A piece whose longest axis is vertical (within 0.001 rad)
// or horizontal stays. Normals are not recomputed; key frames take the same
// turn. Sets Modified. Nothing for a null object or a face corner outside
// the vertex array.
void OrientationVertical(CObject3D* obj);

// Adds to the selection (tag2 = 1) the unselected regions bordering it that
// reach further than their border: regions are the unselected faces connected
// to a face touching the selection (coincident vertices count as one). A is
// the axis of the selection's oriented box (centre c) along which the
// regions' centroids spread most from c, (0, 1, 0) when none is strictly
// ahead; a region joins when its centroid lies beyond its border's centroid
// along A where A . c >= 0, against A where A . c < 0: leading away from the
// object's origin. A region level with its border along A never joins. Face
// tags are left as working values; Modified is set. Nothing for a null object
// or a face corner outside the vertex array.
void SelectDeeper(CObject3D* obj);
