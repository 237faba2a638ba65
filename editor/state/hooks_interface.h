// Hook slots the interface textures reach higher code through: the texture
// strip's own textures (slots 2031 to 2033), which the strip's start-up
// `InitTRenderTexturesStart` makes. Unset: none are made.
#pragma once

typedef void (*InterfaceStepFunction)();
extern InterfaceStepFunction InitTRenderTexturesStartHook;

// The toolbar's enabling state brought up to date (SetEnablingStateToolBar), for
// the view and selection code below the core. Unset: nothing.
extern InterfaceStepFunction SetEnablingStateToolBarHook;

// The parameter dialog of light n of the renderer's table (LightParamC), for
// the selection code below the dialogs. Unset: no dialog opens.
typedef void (*LightDialogFunction)(int light);
extern LightDialogFunction LightParamCHook;
void LightParamCThroughHook(int light);

// The rendering interface's texture and light-map containers switched to the
// current scene tab's (ContextFilesbarON) and back to its own
// (ContextFilesbarOFF), for texture uploads below the tabs. Unset: nothing.
extern InterfaceStepFunction TabContainersOnHook;
extern InterfaceStepFunction TabContainersOffHook;
void TabContainersOnThroughHook();
void TabContainersOffThroughHook();
