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

// Applies the finished jobs of the media decode pool on the main thread,
// installed by the media family; null: none.
typedef int (*FinishedJobsFunction)();
extern FinishedJobsFunction MediaFinishedJobsHook;

// The step over every loaded scene: first the pool's finished jobs and the
// pending texture operation, then the changed slots of every secondary scene
// and of the running module with their own containers current, then those of
// the main scene with the default containers.
void UPDATEMEGAZOB();
