// Opening a scene file in the editor (or merging it into the current scene),
// and the small operations around a load: the thumbnail, the timing of editor
// operations, the object-name rule, the purge of secondary scenes and the size
// of the secondary render target.
#pragma once

#include "editor/state/extra_menus.h"  // Required for: processing_world_illumination (set while a load lights the scene)
#include "foundation/globals.h"         // Required for: SECONDARY7_W, SECONDARY7_H
#include "foundation/runtime.h"         // Required for: NameOfQEL, PreviousNameOfQEL, base_qel_variable
#include "scriptapi/data/pads.h"        // Required for: SPLITVIEWPAD, SPECIALPAD (set by a load)
#include "scriptapi/world/passes.h"     // Required for: SKIP_RENDERSCENE, TEXTURESHIFT

class CObject3D;
struct IMAGE_DATAS;

extern IMAGE_DATAS imthumb_qel;         // the thumbnail of the last file opened
extern char str_comment_velmora[1024];  // status text
extern double STP_starttime, STP_endtime;
extern int QEL_LOADED_ACT;                // the next tab-bar pass saves the tab
extern int MINIPLAY;
extern int SELECTED_TEMP_NODE;  // defined with the bone display state (editor/state/extra_vprims.cpp)
extern char script_base_folder[1024];
extern int CALC_METABALLS, METABALLS_ITER;

// Loads the scene file, or merges it into the current scene while the scene's
// ImportFlag (the add-objects mode, set by the caller) is on; keep 1 keeps the
// secondary scenes. Returns 0.
float LOAD_QEL(const char* path);
float LOAD_QEL(const char* path, int keep);
void GetThumbNailQEL(const char* path);
void StopMiniPlay();
void StartTimeProcess();
void EndTimeProcess(const char* text);
// The name rule: names of letters, digits, space, '-' and '_' ending within
// 48 bytes stay; any other becomes "WORLD" (world objects) or "ADDED".
void NameCorrect(CObject3D* object);
void aNameCorrect(CObject3D* object);
// Marks textures_tags for each face texture of 447 or less; returns the face count.
int TagTextures(CObject3D* object);
// Frees every secondary scene and empties Scene's list of them.
void CleanSecondariesFromMain();
// From another tab than tab 0: frees tab 0's secondary scenes read from the
// file at path (backslashes read as slashes).
void CleanCacheSecondaries(const char* path);
// Resizes render target 6, the secondary surface, for a view of this size.
void UpdateSecondaryTexture(int width, int height);
