// Bank poses: a copy of a skinned object posed at a key through its first two
// binding slots, standing on y 0, for the object banks. "Get Bank 1".."4"
// (22273, 22274, 22529, 22530).
#pragma once

class CObject3D;
class CTree;
struct CMatrix;
struct CVertex;

// Position of each vertex of obj as W0 (S M0) + W1 (S M1), S its Stok and M0,
// M1 the palette matrices of its first two bone indices; an index naming no
// matrix of the palette (count entries) leaves its share in place. out holds
// obj's vertex count.
void BankSkinTwoSlots(const CObject3D* obj, const CMatrix* palette, int count, CVertex* out);

// The bank copy of obj at key k (cut to 0..1023): obj's radius is
// recalculated, the tree reads key k and computes its palette, the copy takes
// the posed positions, moved so that its highest vertex lies at y 0, winding
// reversed, Status 0, named "Morph%d" with k, Coo and Rot (0, 0, 0). Owned by
// the caller; null without an object, a tree with a root, or with face
// corners outside the vertex array.
CObject3D* BankPose(CObject3D* obj, CTree* tree, int k);
