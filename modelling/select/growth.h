// Growing a face selection over face adjacency: by normal continuity, by one
// ring of edge neighbours, and the plain flood fill of a connected patch.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Flood fill from face: a face joins (tag 1) when its Norm makes a cosine above
// 0.94 with the Norm of the face it is reached from (with N for the first),
// across the neighbour fields f01, f12, f20. Tagged faces stop the fill. A face
// index outside the object does nothing; neighbour fields outside it are none.
void TagCloseFacesZ(CObject3D* obj, CVector N, int face);

// Neighbours by coincident vertices (SetF012Near), then the selection (tag2)
// grows to every face reached from a selected face by TagCloseFacesZ with its
// own normal. Face tags end as the new selection. An object with a face corner
// outside its vertex array is left unchanged.
void SelectContinuousSameNormals(CObject3D* obj);

// Neighbours by shared vertices (SetF012), then every face across an edge of a
// selected face is selected (tag2 1): one ring. Face tags keep the selection
// before the ring. An object with a face corner outside its vertex array is
// left unchanged.
void CloseSelectionWithSelectedFaces(CObject3D* obj);

// Tags (tag 1) face and the untagged faces connected to it through untagged
// faces across the neighbour fields. A face index outside the object does
// nothing.
void TagCloseFaces(CObject3D* obj, int face);
