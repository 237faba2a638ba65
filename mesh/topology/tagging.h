// The coplanar group fill of the tag merges and the coplanar fill over an edge
// index built once, with the faces they reach.
#pragma once

#include <vector>

class CObject3D;
class DirectedEdgeIndex;

// CObject3D::TagObjetCoplanarFacesTag; when reached is given, the faces it
// marked are appended to it in the order marked.
void TagObjectGroupFaces(CObject3D& o, int face, int ref, int value, int group, std::vector<int>* reached);

// CObject3D::TagCoplanarFaces with the neighbours taken from index, built over
// o's faces as they stand (the same neighbours as the linear search, without a
// pass over all faces for each face entered); when reached is given, the faces
// it marked are appended to it in the order marked.
void TagCoplanarFacesIndexed(CObject3D& o, const DirectedEdgeIndex& index, int face, int ref, int value,
                             std::vector<int>* reached);

// CObject3D::TagCoplanarFacesCool2 (over the neighbour fields); when reached is
// given, the faces it marked are appended to it in the order marked.
void TagCoplanarFacesCool2(CObject3D& o, int face, int ref, int value, std::vector<int>* reached);
