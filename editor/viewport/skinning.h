// The skinning effect shared by the skinned draws of the view and the clones.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix

class CVertexBuffer;

// Effect text of the skinning draw (shader language).
extern const char* script_tree;
// Holder of the skinning effect, made on first use.
extern CVertexBuffer* shader_tree;
// Matrix of the skinned object being drawn.
extern CMatrix Mobj;

// shader_tree, made on first use; null while it cannot be made.
CVertexBuffer* ShaderTree();
