// The vegetal record: construction and release of its levels.
#include "world/vegetal.h"

#include "mesh/object3d.h"

CVegetal::CVegetal() {
  shared = 0;
  api = nullptr;
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    objects[k] = nullptr;
    buffers[k] = nullptr;
    generators[k] = nullptr;
    tex[k] = 0;
    bump[k] = 0;
  }
  params = nullptr;
  nbFaces = nbVertices = 0;
  position.Init(0, 0, 0);
  mode = 0;
  distort[0] = distort[1] = distort[2] = 0;
  leavesMin.Init(100000, 100000, 100000);
  leavesMax.Init(-100000, -100000, -100000);
  boundsMin.Init(0, 0, 0);
  boundsMax.Init(0, 0, 0);
  leavesOnly = 0;
  metaballs = nullptr;
  useMetaballs = 1;
}

void CVegetal::clean() {
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    if (!shared) {
      if (buffers[k]) FreeVB(buffers[k]);
      if (objects[k]) DeleteObject(objects[k]);
    }
    buffers[k] = nullptr;
    objects[k] = nullptr;
  }
  shared = 0;
}

void CVegetal::draw(CVector, CVector) {}
void CVegetal::setMode(int) {}
void CVegetal::freeUnusefullStuffs() {}
