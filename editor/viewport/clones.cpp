// Animated clones: not drawn yet.
#include "editor/viewport/clones.h"

void do_aff_objtree2(int, CVector) {}
void DrawKeyMorphObject(int, CVector, int, int, float) {}
void DrawKeyMorphObjectAdded(int, CVector, int, int, float) {}
