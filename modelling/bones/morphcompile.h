// Morph compilation: a skinned, animated object becomes one plain posed copy
// per key frame, side by side along x.
#pragma once
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

enum {
  MORPH_OK = 0,
  MORPH_NOT_SINGLE = 1,  // "Generating poses must be single."
  MORPH_REFUSED = 2,     // no object or tree, or corners outside the vertex array
};

// The message of a result code; null for codes without one.
const char* MorphCompileMessage(int code);

// Posed copy of `obj` with only the first two binding slots: weight 0 on the
// first bone, the rest on the second; a slot naming no matrix of the palette
// leaves its share in place. `out` holds obj's vertex count.
void MorphSkinTwoSlots(const CObject3D* obj, const CMatrix* palette, int count, CVertex* out);

// "Compile Morphing Ground" (8705) with ground set, "Compile Morphing" (8706)
// without. nbWorld is the scene's world object count. For each key i from 0
// to K (cut to 0..1023): the tree reads key i, a full copy of obj takes the
// posed positions, with ground its highest y is moved to 0; winding reversed,
// Status 0, named "Morph%d", x at obj's x + i times obj's radius; layer given.
// The copies are appended to morphs, owned by the caller. obj and tree are
// left for the caller to free (the tree stays at key K). Refusals change
// nothing.
int CompileMorphing(CObject3D* obj, CTree* tree, int nbWorld, int K, bool ground, int layer,
                    std::vector<CObject3D*>* morphs);
