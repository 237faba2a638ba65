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

SceneStepFunction DrawVegetauxShadowMapsandLightmapsHook = nullptr;
SceneStepFunction Tag2SetDownDrawArtefactHook = nullptr;
SceneBuildFunction GenereCerclesHook = nullptr;
SceneObjectFunction MappingWOTreeHook = nullptr;

void DrawVegetauxShadowMapsandLightmaps(QEL* scene) {
  if (DrawVegetauxShadowMapsandLightmapsHook) DrawVegetauxShadowMapsandLightmapsHook(scene);
}

void Tag2SetDownDrawArtefact(QEL* scene) {
  if (Tag2SetDownDrawArtefactHook) Tag2SetDownDrawArtefactHook(scene);
}

void GenereCercles() {
  if (GenereCerclesHook) GenereCerclesHook();
}

void MappingWOTree(int n) {
  if (MappingWOTreeHook) MappingWOTreeHook(n);
}

SceneProgressBarFunction SetProgressBar1Hook = nullptr;
SceneProgressBarFunction SetProgressBar2Hook = nullptr;
SceneProgressBarFunction SetProgressBar3Hook = nullptr;
SceneResultInfosFunction SetResultInfosHook = nullptr;

void CalculationProgress(int bar, float v) {
  SceneProgressBarFunction hook = bar == 1   ? SetProgressBar1Hook
                                  : bar == 2 ? SetProgressBar2Hook
                                  : bar == 3 ? SetProgressBar3Hook
                                             : nullptr;
  if (hook) hook(v);
}

void CalculationResult(const char* text) {
  if (SetResultInfosHook) SetResultInfosHook(text ? text : "");
}
