// Whole-object helpers of the metaball objects: uniform scaling of a ball and
// the clearing of its tag fields.
#pragma once

class CObject3D;

// Multiplies every vertex's local position (Stok) by factor, so that a ball's
// radius scales by it; world positions, normals, key frames and the object's
// position are left as they are. The cached radius is measured again when
// next asked and the object is marked changed. A null object or a factor that
// is not a finite number changes nothing.
void ScaleObj(CObject3D* obj, float factor);

// Sets both tag ints of every vertex to 0, and every face's tag, selection
// mark (tag2) and reference byte (ref) to 0. A null object is left alone.
void ResetRefTagA(CObject3D* obj);
