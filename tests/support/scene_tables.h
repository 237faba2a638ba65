// The editor scene `Scene` emptied, and objects appended to its tables, for
// the tests that set a scene up directly.
#pragma once

#include "scene/qel.h"

// Every object, light, vegetal, texture, inside file and lightmap released.
inline void EmptyScene() {
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
}

// Appends o to its table (the scene owns it from then on); its index.
inline int AddWorld(CObject3D* o) {
  Scene.World[Scene.nbWorld] = o;
  return Scene.nbWorld++;
}
inline int AddAdded(CObject3D* o) {
  Scene.Added[Scene.nbAdded] = o;
  return Scene.nbAdded++;
}
