// Mirrors and scalings of a mesh with its bone tree.
#include "modelling/treemirror.h"

bool ApplyScalingTreeMulM(CObject3D*, CTree*, CVector) { return false; }
