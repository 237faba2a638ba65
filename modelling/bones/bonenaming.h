// Automatic bone naming of a humanoid tree: the biped names found from the
// tree's geometry, the basin made the root, and the plain names given back.
#pragma once

class CObject3D;
class CTree;

// What the handler shows after a naming run (with POK_INFO), as bits.
enum {
  BONE_NAMING_NO_TORSO = 1,  // "Can not find 'torso', check Tree Object RXYZ and Apply."
  BONE_NAMING_NO_BASIN = 2,  // "Can not find 'basin', check Tree Object RXYZ and Apply."
  // "'Basin' node has been replaced as 'root'.": the bones were re-rooted, the
  // handler releases the object's skinned vertex buffers and rebuilds it.
  BONE_NAMING_REROOTED = 4,
};

// "Biped Node Names" (32001) with mirrored 0, "Orientation -XZ" (32002) with
// mirrored 1: names the bones of tree from its pivots and the heights of obj's
// vertices (obj may be null: no vertices), then makes "basin" the root when it
// is a child of the root (or of the root's only child), exchanging the two Ids
// in binding slots 0 and 1 of obj's vertices. Names are only overwritten.
// Returns the message bits; with a missing torso or basin nothing changes.
int BipedNodeNames(CObject3D* obj, CTree* tree, int mirrored);

// "Reset" (32003): every bone's Name becomes "node%d" with its Id.
void ResetNodeNames(CTree* tree);

// The texts of a result's message bits in the order they are shown; returns
// how many (0 to 3).
int BoneNamingMessages(int code, const char* texts[3]);
