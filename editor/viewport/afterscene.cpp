// After the scene: the fog layers, the after-draw hook, particles and
// thunderbolts; not drawn yet.
#include "editor/viewport/passes.h"

void DrawFogAfterScene() {}
void RunAfterDrawHook() {}
void DrawParticles() {}
void DrawThunderbolts() {}
