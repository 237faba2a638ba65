// The frame step that brings changed texture and bump slots to the renderer.
#pragma once

class QEL;

// Re-creates the renderer textures of the slots whose change flags are set
// (the texture from its raw pixels, the bump map's normal map from its heights,
// the bump's packed copies then freed) and clears the flags.
void UpdateChangedTextures(QEL* q);

// The pending whole-table texture operation (slot reorder, duplicate removal),
// installed by the texture tools; null: none.
typedef void (*PendingTextureFunction)();
extern PendingTextureFunction PendingTextureOperationHook;

// The step over every loaded scene: first the pending texture operation, then
// the changed slots of the edited scene.
void UPDATEMEGAZOB();
