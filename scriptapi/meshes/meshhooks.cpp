#include "scriptapi/meshes/meshhooks.h"

ScriptMeshesHooks SCRIPT_MESHES_HOOKS = {nullptr, nullptr};

CObject3D** MeshesBankSlot(int k) {
  return k >= 0 && k <= 4 && SCRIPT_MESHES_HOOKS.BankSlot ? SCRIPT_MESHES_HOOKS.BankSlot(k) : nullptr;
}
