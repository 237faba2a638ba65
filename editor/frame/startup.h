// The editor's start-up once the main window exists, its shutdown, and the two
// resets that new scenes and scene tabs reuse (the animation values and the
// default scene script).
#pragma once

#include "editor/state/extra_modes.h"  // Required for: SPRAY_POS, SPRAY_POSGRADIANTX
#include "foundation/globals.h"        // Required for: VELMORA_PATH_SIZE
#include "scriptapi/world/passes.h"    // Required for: ResizeWidthHeightSecondarySurfaceBase

class CTextureAPIContainer;
struct CLightmap;
template <class T>
class CList;

enum {
  TEXT_SCRIPT_SIZE = 1048576,  // the edit log's text
  SCENE_SCRIPT_BUFFER = 2097152,
  FORMULA_SIZE = 1024,
  SURFACES_AT_START = 21,  // off-screen surfaces 50038 to 50058
};

// Start-up values (the rest of the editor's globals live in editor/state/).
extern char* Text_script;  // TEXT_SCRIPT_SIZE bytes once started
extern char string_function[FORMULA_SIZE];      // the implicit surfaces' formula
extern char string_miscfunction[FORMULA_SIZE];  // the default script function text
extern int WPRIMARY, HPRIMARY;  // the rendering interface's main surface
extern int tag_loaded, CREATED;
extern float SAVE_FRONT_VALUE, SAVE_BACK_VALUE;
// DEFAULTFLAGSLOADQEL: foundation/runtime.h.
extern float SPRAY_GRADIANT;  // SPRAY_POS and SPRAY_POSGRADIANTX: editor/state/extra_modes.h;
                              // SPRAY_COLOR: editor/state/painting.h
// RenderDefaultTextureContainer, RenderDefaultLightmapContainer and
// RenderDefaultLightmaps: editor/tabs/sceneonglet.h.
// The width and height of each off-screen surface when the start-up ended
// (ResizeWidthHeightSecondarySurfaceBase): scriptapi/world/passes.h.

// Called once by the shell after the window exists and WX, WY hold its size.
// Stops after the video set-up when that fails (the shell then ends).
void GAMES_PROGRAMME_PRINCIPAL_INIT();
// The rendering half of the start-up; false when the video surface cannot be opened.
bool MAIN_INIT();
// Called by the shell when the application ends; a second call finds nothing
// to release.
void GAMES_PROGRAMME_PRINCIPAL_KILL();
// The rendering half of the shutdown: the selection effects, the view's own
// buffers and the video surface.
void MAIN_KILL();
// The animation panel's key items and Anim back to no animation.
void RESETANIM();
// The default scene script (OPEN, LOOP and CLOSE with empty bodies) into
// Text_script_anim.
void ResetScriptAnimation();
// Item `item` of the right-hand panel named `panel` takes value (cut to an
// int); nothing when either is missing. Installed as SetPanelItemHook.
void SetPanelItem(const char* panel, int item, float value);
// Its first, second and third buttons released.
void ReleasePanelItemButtons(const char* panel, int item);
// Nothing calls it.
void GAMES_ACTIVATE_PROC(bool active, bool minimised);

// Sizes of the start-up's off-screen surfaces: 50044's width for a window
// width and its height for a window height (the first step of 512 above
// 1.2222222 x width, resp. above height, from 1024 to 6144; 1024 beyond), and
// 50045's side.
int TemporarySurfaceWidth(int windowWidth);
int TemporarySurfaceHeight(int windowHeight);
int Surface50045Size(int windowWidth);
// The default scene script's text into out (room for size bytes); its length.
int DefaultSceneScript(char* out, int size);

// The panel font's picture, decoded from the program's built-in PNG (malloc,
// RGBA); null when it cannot be decoded. The first argument is not used.
unsigned char* CreateFontPanelsEtcBitmap(int unused, int* width, int* height);
// Its two variants, which the start-up does not use: the z picture (the same
// glyphs) and the grey picture (each pixel's colour turned to its grey level,
// alpha kept).
unsigned char* CreateFontPanelsEtcBitmapz(int unused, int* width, int* height);
unsigned char* CreateFontPanelsEtcBitmapzg(int unused, int* width, int* height);
