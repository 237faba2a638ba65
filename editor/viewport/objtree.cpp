// Bone-tree and morph-key objects: not drawn yet.
#include "editor/viewport/objtree.h"

void do_aff_objtree(int, float, float, float, float) {}
void DrawUpdateFrameWorldKeyMorph() {}
