// Wrap-around mappings of the selected faces of an object (all of it when no
// face is selected) about an axis that follows its shape: u once around the
// axis, v along it. The axis is the longest extent of the marked vertices
// (OrientedBox, OrientedNorms, which takes the angle from the normals), the
// longest axis of their oriented box (OrientedCyl) or, band by band, the axes
// of a chain of two or four boxes along the object (OrientedCyli). The boxes
// used are shown through ModellingShowBox. All set Modified.
#pragma once

class CObject3D;

// Face mapping about the longest extent (ties: the first axis of x, y, z)
// through the centroid of the marked vertices (the origin without a
// selection), seams fixed and the mapping rescaled to fill 0..1, then copied
// into the vertices. False for a null object or a face corner outside the
// vertex array (nothing changed), and for an object without faces or
// vertices (only Modified set).
bool OrientedBox(CObject3D* obj);
// The same axis, u from the vertex normal's angle about it.
bool OrientedNorms(CObject3D* obj);
// About the longest axis of the marked faces' oriented box (slot 0), u from
// the angle past that of the vertex farthest along the box's second base
// vector; keepU keeps the present u, still seam-fixed and rescaled.
bool OrientedCyl(CObject3D* obj, bool keepU);
// Vertex mapping from the two (level 0) or four (level 1; any other level
// above 0 counts as 1) boxes of the split tree of the marked faces, ordered
// along the root's main axis, box k mapping the band of v from k f to
// (k + 1) f (f = 1/2 or 1/4). A vertex takes the box nearest to it across its
// axis among those whose length (plus 10 %) covers it; a vertex no box covers
// keeps its Map. Vertex coef holds the distance to the claiming axis (1000
// when unclaimed).
bool OrientedCyli(CObject3D* obj, int level, bool keepU);
// a brought into 0..b by whole steps of b: above b it loses b while greater
// than b, below 0 it gains b until at least 0 (so b stays b). A b that is not
// above 0 or an a that is not finite gives a back.
float modulo(float a, float b);
