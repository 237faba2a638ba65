// The relief image on the scene's world objects.
#include "modelling/scene/reliefmap.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()

#include "foundation/globals.h"  // Required for: ExecutablePath
#include "image/png.h"           // Required for: SAVE_PNG()
#include "mesh/object/object3d.h"
#include "modelling/deform/reliefmap.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

bool SubstractDiff(CObject3D* probed, CObject3D* reference) {
  if (!probed || !reference) return false;
  char path[VELMORA_PATH_SIZE];
  const int n = snprintf(path, sizeof path, "%s/relief.png", ExecutablePath);
  if (n < 0 || n >= (int)sizeof path) return false;
  float* raster = ReliefDistances(probed, reference);
  if (!raster) return false;
  unsigned char* grey = ReliefGrey(raster);
  free(raster);
  if (!grey) return false;
  IMAGE_DATAS image{};
  image.data = grey;
  image.width = RELIEF_SIZE;
  image.height = RELIEF_SIZE;
  image.alpha = 0;
  image.grayscale = 1;
  SAVE_PNG(path, &image, 0);
  free(grey);
  return true;
}

bool SubstractDiffCurrent() {
  if (TOGGLE_ADDED) return false;
  const int count = Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? (int)SCENE_OBJECTS : Scene.nbWorld;
  const int a = Scene.Focus, b = Scene.FocusOld;
  if (a < 0 || a >= count || b < 0 || b >= count || a == b) return false;
  if (!Scene.World[a] || !Scene.World[b]) return false;
  return SubstractDiff(Scene.World[a], Scene.World[b]);
}
