// Objects whose shape animation drives: bone trees in the editing style and the
// morph-key world objects of the calculated scene.
#pragma once

void do_aff_objtree(int n, float = 0, float = 0, float = 0, float = 0);
void DrawUpdateFrameWorldKeyMorph();
