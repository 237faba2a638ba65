// The skinning effect: not made yet.
#include "editor/viewport/skinning.h"

const char* script_tree = "";
CVertexBuffer* shader_tree = nullptr;
CMatrix Mobj;

CVertexBuffer* ShaderTree() { return shader_tree; }
