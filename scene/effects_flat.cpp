// Flat, light-map, reflection and blur effects.
#include "scene/effectsources.h"

int FlatEffectSources(const EffectSource** list) {
  *list = nullptr;
  return 0;
}
