// Colour classes of scans and the overlap taggings that choose which vertices a
// fit uses (the second tag, tag2). The classes: 0 bright or grey, 1 red, 2 green,
// 3 blue, 4 red and green, 5 red and blue, 6 green and blue, 7 dark.
#pragma once

class CObject3D;

// The darkness threshold (16) and the dominance ratio (2.5) of the class rule.
extern int COLOR_SS;
extern float COLOR_VM;

// The class of an 8-bit colour.
int Colori(int R, int G, int B);

// Both tags of every vertex of X cleared, then tag2 = 1 on the vertices of each of
// X's faces that lies inside Y's frustum of interest (FrustumOfInterest, scale)
// with |local normal y| above 0.7. Both objects are placed (Calculate) first.
void TagObjectFromFrustum(CObject3D* X, CObject3D* Y, float scale);
// The same by the face's |local normal y| alone: above 0.7 (floors and ceilings);
// below 0.2 or above 0.8; below 0.4 (walls). The float is not used.
void TagObjectFromForm(CObject3D* X, CObject3D* Y, float unused);
void TagObjectFromForm2(CObject3D* X, CObject3D* Y, float unused);
void TagObjectFromForm3(CObject3D* X, CObject3D* Y, float unused);
