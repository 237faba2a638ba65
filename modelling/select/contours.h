// Smooth regions of a mesh (faces joined across edges where the normal turns
// by little) and the contour vertices: those on faces outside the few large
// regions that make the body of the surface.
#pragma once

class CObject3D;

// When the seed's tag is 0 it takes label and the region grows over untagged
// neighbours (the stored f01, f12, f20) whose Norm makes a dot above 0.94 with
// the face they are reached from. Then, always, one widening pass in face
// order: every face holding label at its turn gives label to each neighbour,
// whatever it held. A seed outside the object does nothing.
void TagFacesNormals(CObject3D* obj, int seed, int label);

// Labels every face by region (tag 1, 2, ...; a later region's widening may
// take faces of an earlier one), sorts the regions by size and selects (tag2)
// the faces of the regions before the cut: the first region less than a
// quarter of the one before, or smaller than a sixteenth of the faces. No cut
// (one region) selects nothing. Every other face selection is cleared.
void TagWithNormals(CObject3D* obj);

// On the welded copy (ConvertLinear SMALLF, 100, which reorders the object),
// the corners of faces outside the large regions; each object vertex that a
// copy vertex was made from takes its verdict as its selection (tag2), every
// other vertex is unselected, and every vertex's coef ends 0. Without faces
// every vertex selection is cleared; corners outside the vertex array leave the
// object as it is.
void SelectVerticesOnContours(CObject3D* obj);
