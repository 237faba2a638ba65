#include "scriptapi/modelling/modellinghooks.h"

#include "foundation/hostwindows.h"  // Required for: POK_INFO()

ScriptModellingHooks SCRIPT_MODELLING_HOOKS = {nullptr, nullptr, nullptr};

CVector ModellingGenerateParameters() {
  return SCRIPT_MODELLING_HOOKS.GenerateParameters ? SCRIPT_MODELLING_HOOKS.GenerateParameters() : CVector{0, 0, 0};
}

CList<CVector>* ModellingShapingPath() {
  return SCRIPT_MODELLING_HOOKS.ShapingPath ? SCRIPT_MODELLING_HOOKS.ShapingPath() : nullptr;
}

void ModellingErrorInScript(const char* text) {
  if (SCRIPT_MODELLING_HOOKS.ErrorInScript)
    SCRIPT_MODELLING_HOOKS.ErrorInScript(text);
  else
    POK_INFO(text);
}
