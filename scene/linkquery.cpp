// Lookups in the editor scene's link records.
#include "scene/linkquery.h"

#include "scene/qel.h"

int HasChilds(int n) {
  const int count = Scene.nbLinks < 0 ? 0 : Scene.nbLinks > SCENE_LINKS ? (int)SCENE_LINKS : Scene.nbLinks;
  for (int r = count - 1; r >= 0; --r)
    if (Scene.Links[r].Parent == n) return r;
  return -1;
}
