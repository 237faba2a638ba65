// Skinned and environment-map effects: BUMP2 and BUMP_ENVMAP with their ambient
// and morph forms.
#include "scene/effectsources.h"

int SkinnedEffectSources(const EffectSource** list) {
  *list = nullptr;
  return 0;
}
