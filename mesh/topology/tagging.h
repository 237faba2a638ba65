// The coplanar group fill of the tag merges, with the faces it reaches.
#pragma once

#include <vector>

class CObject3D;

// CObject3D::TagObjetCoplanarFacesTag; when reached is given, the faces it
// marked are appended to it in the order marked.
void TagObjectGroupFaces(CObject3D& o, int face, int ref, int value, int group, std::vector<int>* reached);
