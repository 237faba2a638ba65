// Hook slots of the interface textures.
#include "editor/state/hooks_interface.h"

InterfaceStepFunction InitTRenderTexturesStartHook = nullptr;
InterfaceStepFunction SetEnablingStateToolBarHook = nullptr;
LightDialogFunction LightParamCHook = nullptr;

void LightParamCThroughHook(int light) {
  if (LightParamCHook) LightParamCHook(light);
}
InterfaceStepFunction TabContainersOnHook = nullptr;
InterfaceStepFunction TabContainersOffHook = nullptr;

void TabContainersOnThroughHook() {
  if (TabContainersOnHook) TabContainersOnHook();
}

void TabContainersOffThroughHook() {
  if (TabContainersOffHook) TabContainersOffHook();
}
