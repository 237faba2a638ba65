// Entry points of higher subsystems called by the scene, with their defaults.
#include "scene/scenehooks.h"

QuotedTextFunction SceneQuotedTextHook = nullptr;

char* SceneQuotedText(const char* text) {
  if (!text || !SceneQuotedTextHook) return nullptr;
  return SceneQuotedTextHook(text);
}

RunFunctionFunction SceneRunFunctionHook = nullptr;

void SceneRunFunction(void* function) {
  if (function && SceneRunFunctionHook) SceneRunFunctionHook(function);
}

SceneParticlesFunction SceneParticlesHook = nullptr;
