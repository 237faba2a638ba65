// Limb pivots placed from the mesh: a short chain of new temporary nodes put
// inside a limb from the oriented boxes of its faces (or from the density of
// its vertices along it), linked, and the limb's vertices bound to them in
// slices along the chain. Command values 16897, 16898, 17152 and 17408.
#pragma once

#include "foundation/vector.h"         // Required for: CVector
#include "modelling/bones/bonetree.h"  // Required for: CNode

class CObject3D;

enum {
  LIMB_PIVOTS_LINKS = 16897,     // "Jacobi pivots and Links": two nodes
  LIMB_PIVOTS_HIP = 16898,       // "Jacobi Hip/Shoulder": three nodes
  LIMB_PIVOTS_LINKS_X2 = 17152,  // "Jacobi pivots and Links x2": four nodes
  LIMB_PIVOTS_ARM_LEG = 17408,   // "Arm and Leg pivots and Links": three nodes by density
};

enum LimbPivotsResult {
  LIMB_PIVOTS_DONE = 0,
  LIMB_PIVOTS_NO_COMMAND,  // the value is none of the four
  LIMB_PIVOTS_UNUSABLE,    // no object, or a face corner outside its vertex array
  LIMB_PIVOTS_NO_FACES,    // the work region holds no face
  LIMB_PIVOTS_FULL,        // the node table has no room for the chain
  LIMB_PIVOTS_NO_PLACE,    // no qualifying density bin or an empty density window
};

// Face tag 1 on the faces worked on, 0 on the others: in face selection mode
// those with a non-zero seltag, else in vertex selection mode those with a
// corner of non-zero seltag, else every face. The number of faces marked.
int LimbPivotsWorkRegion(CObject3D* obj, bool faceMode, bool vertexMode);

// Appends the chain pos[0..n-1] (n of 2 to 4) as new nodes with consecutive
// Ids from count, each the child of the one before and the first the child of
// `selected` (may be null), and binds to each node the vertices of the faces
// tagged 1 lying beyond its slice plane. False and no change without room.
bool LimbPivotsChain(CObject3D* obj, CNode** nodes, short& count, CNode* selected, const CVector* pos, int n);

// The chain of command `code` on the work region of obj; selected is the
// selected temporary node (null for none), whose pivot the chains are ordered
// by and under which the chain hangs. The selection modes choose the region.
LimbPivotsResult LimbPivots(CObject3D* obj, CNode** nodes, short& count, CNode* selected, unsigned int code,
                            bool faceMode, bool vertexMode);
