// Ordering of a mesh along its longest axis, beyond the object's own ReorderY.
#pragma once

class CObject3D;

// A Duplicate2 of o after ReorderY, o itself unchanged: the records move once,
// straight into the copy's arrays.
CObject3D* Duplicate2ReorderY(CObject3D* o);

// ReorderY moving the records within the object's own arrays: the same order
// and result without a second copy of the records (slower where the workers
// would share the copy).
int ReorderYInPlace(CObject3D* o);
