// The frame's passes that draw nothing yet: the calculated scene, the fog and
// effects after the scene, the metaball preview and the temporary bone nodes.
#include "editor/viewport/passes.h"

void DrawCalculatedScene(bool) {}
void DrawFogAfterScene() {}
void RunAfterDrawHook() {}
void DrawParticles() {}
void DrawThunderbolts() {}
void DrawMetaballPreview() {}
void SelectionTempNode() {}
