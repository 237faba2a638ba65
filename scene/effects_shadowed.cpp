// Shadowed and spot forms of the lit, skinned, environment-map and water effects:
// one or four shadow maps, hard or soft, spot lights with and without a projected
// texture.
#include "scene/effectsources.h"

int ShadowedEffectSources(const EffectSource** list) {
  *list = nullptr;
  return 0;
}
