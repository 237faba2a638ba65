// Hook slots of the interface textures.
#include "editor/state/hooks_interface.h"

InterfaceStepFunction InitTRenderTexturesStartHook = nullptr;
InterfaceStepFunction SetEnablingStateToolBarHook = nullptr;
