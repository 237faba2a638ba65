// Steps shared by the primitive generators of CObject3D: emptying the object,
// sizing its arrays, refusing non-finite results and the closing resets.
#pragma once

class CObject3D;

namespace generator {

constexpr float kPi = 3.1415927f;

// Releases the geometry a generator replaces and what describes it: vertex and
// face arrays, key frames with their names, cloth arrays, the shared-position
// and edge tables, the vertex buffers. Children, the property text and the
// object's values stay; a sleeping object is woken first.
void Clear(CObject3D* o);
// Replaces the geometry with zeroed arrays of nv vertices and nf faces, named name.
void Begin(CObject3D* o, int nv, int nf, const char* name = "OBJ");
// The count to build with, clamped to most, or 0 (with the object emptied) below least.
int Count(CObject3D* o, int n, int least, int most);
// False, with the object emptied, when a position came out NaN or infinite.
bool KeepFinite(CObject3D* o);

}  // namespace generator
