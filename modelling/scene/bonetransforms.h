// The placement changes of a world object that carries temporary nodes.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// Every temporary node of the selected world object gets Pivot += v (the index
// is not used). Nothing without a selected world object.
void ApplyTranslationNoding(int index, CVector v);
// World object index's rotation folded into its mesh and temporary nodes; the
// nodes' current pose is read again from the bone panels' current key. False
// and no change for an index that names no world object.
bool ApplyTransformNoding(int index);
