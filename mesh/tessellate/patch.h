// The face search of the curved-patch subdivision.
#pragma once

class CObject3D;

// Index of the first face of o holding the directed edge b -> a, -1 when none.
int EDGEN(CObject3D* o, int a, int b);
