// Scene modules: a scene file with its own script run by the editor in place
// of the edited scene, one at a time (SCENEMODULE, foundation/globals.h, holds
// the running one), its banner (module_name, present and color_window,
// editor/state/extra_drawing.h), and the texture the strip offers modules.
#pragma once

class SecondaryScene;

extern int SELECTED_TEXTURE_MODULE;  // strip entry a module asks for

// Saved when a module starts and given back when it stops: the editor's
// rendering mode and the edited scene's orbit angles and distance.
extern int scenerendering;
extern int xxDep, yyDep;
extern float zzZoom;

enum {
  MODULE_PATH_SIZE = 4096,  // longest module path, terminator included
  MODULE_TEXTURE_SPOT = 1022,
  MODULE_TEXTURE_WHITE = 1023,
};

// Loads the scene file at path, compiles its script and runs its OPEN. Refused
// with a message while a module runs, while the scene plays, or for a path that
// does not fit MODULE_PATH_SIZE or a file that does not load. sharedTextures 1:
// the module draws with the current tab's textures; 0: with its own, where the
// white and spot textures are made.
void LoadQELModule(const char* name, const char* path, int sharedTextures);
// One frame of the running module: its camera, the grid and its LOOP.
void PlayQELModule();
// Runs the module's CLOSE and releases it; the edited scene's camera comes back.
void StopQELModule();
// The banner over the running module's frame: present rises by 0.025 a
// frame step up to 1, a band of texture 1023 in color_window 24/1080 of the
// view high comes up from the bottom with module_name in white.
void DrawModuleBanner();
// The running module, null when none.
SecondaryScene* RunningModule();
// The banner colour becomes white.
void getColorWindow();
// The texture slot of strip entry SELECTED_TEXTURE_MODULE, 0 when the entry
// is not in the strip.
int TextureFromWindowTexture();
