// Scene data for scripts: one backup of every object and renderer light, the
// rebuilding of objects' buffers (flat normals if wished), an added object
// made from an equation, the flags of added objects, and the environment
// picture of textures 1100 and 1101 (from a file, a script image, or the
// start-up picture again).
#pragma once

#include "render/api.h"  // Required for: CLight3D, RENDER_LIGHTS
#include "scene/qel.h"   // Required for: SCENE_OBJECTS

struct Variable;
class CObject3D;

// The backup: 1 while one is held, copies owned.
extern unsigned char savedscene;
extern CObject3D* savedWorldObjects[SCENE_OBJECTS];
extern CObject3D* savedWorldObjectsAdded[SCENE_OBJECTS];
extern int savednbWorldObjects, savednbWorldObjectsAdded;
extern CLight3D savedLights[RENDER_LIGHTS];
extern int savednbLights;

// Read by the frame drawing: 1 lays texture 1022 over the frame with blend 71.
extern int TIME_MACHINE;

// Files above this size are not read as environment pictures.
enum { SCRIPT_ENVIRONMENT_BYTES = 64 << 20 };

// Releases the backup's copies (the play stop calls it too).
void ScriptCleanSceneData();

// The cell size of createSurfaceAdded: max(0.5, coef1 x 0.074999996 + 0.5).
float SurfaceScale(int coef1);

// The glow rule as one colour channel takes it: c * c * c >> 16.
inline int EnvironmentGlow(int c) { return (c * c * c) >> 16; }

int script_save_scene(Variable* args);
int script_load_scene(Variable* args);
int script_clean_save(Variable* args);
int script_create_vb(Variable* args);
int script_create_vb_facenormals(Variable* args);
int script_create_vbwo_facenormals(Variable* args);
int script_create_surface(Variable* args);
int script_set_envtex(Variable* args);
int script_set_added_glass(Variable* args);
int script_set_added_env(Variable* args);
int script_set_added_basic(Variable* args);
int script_set_added_2(Variable* args);
int script_set_added_shadow(Variable* args);
int script_set_world_shadowed(Variable* args);
int script_set_self_shadows(Variable* args);
int script_set_time_machine(Variable* args);
int script_load_env(Variable* args);
int script_set_env(Variable* args);
int script_restore_env(Variable* args);
