// A vegetal (one generated tree): its level meshes and buffers, parameters and placement.
#pragma once

#include "foundation/vector.h"

class C3DAPIBASE;
class CObject3D;
class CVertexBuffer;
class CGenerator;
struct CMetaballs;

enum { VEGETAL_LEVELS = 10 };

struct CVegetalParams {
  int levels;
  float extraFactor;
  float lengthRatio;
  float radiusRatio;
  float branchFactor;
  float leafSize;
  int sides;
  int angle;
  float startRatio;
  void* random;
  int leafLevel;
  float wave;
  int reserved[6];
  float shadow;  // positive: the vegetal has a shadow map
};

class CVegetal {
 public:
  int shared;  // 1: meshes and buffers belong to the vegetal this one was cloned from
  C3DAPIBASE* api;
  CObject3D* objects[VEGETAL_LEVELS];
  CVertexBuffer* buffers[VEGETAL_LEVELS];
  CGenerator* generators[VEGETAL_LEVELS];
  CVegetalParams* params;  // owned by whoever created the vegetal
  int tex[VEGETAL_LEVELS];
  int bump[VEGETAL_LEVELS];
  int nbFaces;
  int nbVertices;
  CVector position;
  int mode;
  float distort[3];
  CVector leavesMin, leavesMax;
  CVector boundsMin, boundsMax;
  int leavesOnly;
  CMetaballs* metaballs;
  int useMetaballs;

  CVegetal();

  // Forgets (shared) or releases (own) the level meshes and buffers; shared = 0.
  void clean();
  // Drawing, modes and play-time release come with the tree generator.
  void draw(CVector camera, CVector v);
  void setMode(int m);
  void freeUnusefullStuffs();
};
