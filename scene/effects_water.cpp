// Water effects: the surface texture and the reflection moved by waves, with
// the ambient and shadowed forms.
#include "scene/effectsources.h"

int WaterEffectSources(const EffectSource** list) {
  *list = nullptr;
  return 0;
}
