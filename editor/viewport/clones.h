// Animated clones while playing: skinned world objects and morph-key objects.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

void do_aff_objtree2(int clone, CVector unused);
void DrawKeyMorphObject(int n, CVector unused, int key1, int key2, float t);
void DrawKeyMorphObjectAdded(int n, CVector unused, int key1, int key2, float t);
