// Equality of two mesh objects as the impostor grouping sees it.
#pragma once

class CObject3D;

// True when both objects have the same environment-mapping byte, face and vertex
// counts, faces with the same corners and texture index, and vertices with the
// same Stok; stops at the first difference. False for a null object.
bool OBJ_Compare(CObject3D* a, CObject3D* b);
