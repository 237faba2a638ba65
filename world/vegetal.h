// A vegetal (one generated tree): its level meshes and buffers, parameters and placement.
#pragma once

#include "foundation/vector.h"

class C3DAPIBASE;
class CObject3D;
class CVertexBuffer;
struct CGenerator;
struct CMetaballs;

enum { VEGETAL_LEVELS = 10 };

// The shared random source of the tree generator; a generation sets its read
// position from the seed.
struct CRandomManager {
  int position;
  void init(int seed) { position = seed; }
};
extern CRandomManager hazard;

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
  CRandomManager* random;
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
  // The light-map baking's box: the meshes scaled 1.5 about the position.
  CVector boxMin{}, boxMax{}, boxCentre{};
  int boxFlag = 0;  // 1 once computed
  int leavesOnly;
  CMetaballs* metaballs;
  int useMetaballs;
  int seed;  // seed of the last generation
  int converted = 0;  // non-zero once the tree has been turned into world objects

  CVegetal();

  // Builds the tree of the parameters (an empty tree until the generator lands):
  // params = p, the random source set from the seed; variant 0 full, 1 coarse.
  void gen(CVegetalParams* p, float trunk, int seed, int variant);
  // Shares the generated tree of source (meshes, buffers, slots, bounds): params
  // = p, shared = 1.
  void clone(CVegetalParams* p, const CVegetal* source);
  // True when both parameter sets with their trunk lengths give the same tree.
  static bool isClone(const CVegetalParams* a, float trunkA, const CVegetalParams* b, float trunkB);
  // Trunk textures and bump maps of the first five levels.
  void setTex(int t0, int t1, int t2, int t3, int t4);
  void setBump(int b0, int b1, int b2, int b3, int b4);

  // Forgets (shared) or releases (own) the level meshes and buffers; shared = 0.
  void clean();
  // Drawing, modes and play-time release come with the tree generator.
  void draw(CVector camera, CVector v);
  void setMode(int m);
  void freeUnusefullStuffs();
};
