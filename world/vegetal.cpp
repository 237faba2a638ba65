// The vegetal record: construction, generation, sharing and release of its levels.
#include "world/vegetal.h"

#include "mesh/object/object3d.h"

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
  seed = 0;
}

CRandomManager hazard = {0};

void CVegetal::gen(CVegetalParams* p, float, int s, int) {
  params = p;
  seed = s;
  if (p && p->random) p->random->init(s);
  nbFaces = nbVertices = 0;
  for (int k = 0; k < VEGETAL_LEVELS; ++k) objects[k] = nullptr;
  boundsMin.Init(10000, 10000, 10000);
  boundsMax.Init(-10000, -10000, -10000);
  leavesMin = boundsMin;
  leavesMax = boundsMax;
}

void CVegetal::clone(CVegetalParams* p, const CVegetal* source) {
  params = p;
  shared = 1;
  if (!source) return;
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    objects[k] = source->objects[k];
    buffers[k] = source->buffers[k];
    tex[k] = source->tex[k];
    bump[k] = source->bump[k];
  }
  leavesMin = source->leavesMin;
  leavesMax = source->leavesMax;
  boundsMin = source->boundsMin;
  boundsMax = source->boundsMax;
}

bool CVegetal::isClone(const CVegetalParams* a, float trunkA, const CVegetalParams* b, float trunkB) {
  if (!a || !b) return false;
  return a->levels == b->levels && a->angle == b->angle && a->extraFactor == b->extraFactor &&
         a->branchFactor == b->branchFactor && a->sides == b->sides && a->startRatio == b->startRatio &&
         a->lengthRatio == b->lengthRatio && a->leafSize == b->leafSize && a->radiusRatio == b->radiusRatio &&
         trunkA == trunkB && a->leafLevel == b->leafLevel;
}

void CVegetal::setTex(int t0, int t1, int t2, int t3, int t4) {
  tex[0] = t0, tex[1] = t1, tex[2] = t2, tex[3] = t3, tex[4] = t4;
}

void CVegetal::setBump(int b0, int b1, int b2, int b3, int b4) {
  bump[0] = b0, bump[1] = b1, bump[2] = b2, bump[3] = b3, bump[4] = b4;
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
void CVegetal::setMode(int m) { mode = m; }
void CVegetal::freeUnusefullStuffs() {}
