// Shadow-map and shadow-volume effects: depth into a shadow map, marking of
// shadowed pixels, and the stencil volume extrusions.
#include "scene/effectsources.h"

int ShadowMapEffectSources(const EffectSource** list) {
  *list = nullptr;
  return 0;
}
