// The slot of the flat triangles' batch buffer.
#include "editor/state/extra_shots.h"

TriangleBatchFunction TriFlatBatchHook = nullptr;
