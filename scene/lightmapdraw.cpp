// The calculated render copies of the world objects. They come with the
// light-map baking: until then a world object is its own render copy.
#include "scene/qel.h"

CObject3D* QEL::RenderCopy(int n) {
  if (n < 0 || n >= SCENE_OBJECTS || n >= nbWorld) return nullptr;
  return World[n];
}
