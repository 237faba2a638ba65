// The light maps drawn over the calculated scene and the calculated render
// copies of the world objects. Both come with the light-map baking: until then
// no light map is drawn and a world object is its own render copy.
#include "scene/qel.h"

void QEL::DrawLightMaps() {}

CObject3D* QEL::RenderCopy(int n) {
  if (n < 0 || n >= SCENE_OBJECTS || n >= nbWorld) return nullptr;
  return World[n];
}
