// A vegetal (one generated tree): its parameter set, the generator that turns
// the parameters and a seed into level meshes and buffers, their drawing with
// the four tree effects, sharing between equal trees and release.
#pragma once

#include "foundation/vector.h"
#include "world/random.h"

class C3DAPIBASE;
class CObject3D;
class CVertexBuffer;
struct CGenerator;
struct CMetaballs;

enum {
  VEGETAL_LEVELS = 10,
  // What a level builder holds at most.
  VEGETAL_BUILDER_VERTICES = 50000,
  VEGETAL_BUILDER_FACES = 50000,
  // Vertex format of the level buffers: positions, normals, mapping and the
  // blend weights of sway mode (the weights left out without it, so that the
  // buffer's layout is the one the plain effects read).
  VEGETAL_BUFFER_FORMAT = 32909,
  VEGETAL_BUFFER_FORMAT_PLAIN = VEGETAL_BUFFER_FORMAT & ~0x8000,
};

// Room a level builder starts with; it grows as needed up to the caps above.
extern int VegetalBuilderStart;

struct CVegetalParams {
  int levels;  // the last level (leaf cards); levels 0 .. levels - 1 are branches
  float extraFactor;
  float lengthRatio;
  float radiusRatio;
  float branchFactor;
  float leafSize;
  int sides;
  int angle;
  float startRatio;
  CRandomManager* random;
  int leafLevel;  // first branch level made of card clusters
  float wave;     // sideways bend of metaball branches
  int reserved[6];
  float shadow;  // positive: the vegetal has a shadow map
};

class CVegetal {
 public:
  int shared;  // 1: meshes and buffers belong to the vegetal this one was cloned from
  C3DAPIBASE* api;
  CObject3D* objects[VEGETAL_LEVELS];
  CVertexBuffer* buffers[VEGETAL_LEVELS];
  CGenerator* generators[VEGETAL_LEVELS];  // only while gen runs
  CVegetalParams* params;  // owned by whoever created the vegetal
  int tex[VEGETAL_LEVELS];
  int bump[VEGETAL_LEVELS];
  int nbFaces;
  int nbVertices;
  CVector position;
  int mode;  // 1: sway mode (blend weights and the DISTORT matrix)
  float distort[3];
  CVector leavesMin, leavesMax;
  CVector boundsMin, boundsMax;
  // The light-map baking's box: the meshes scaled 1.5 about the position.
  CVector boxMin{}, boxMax{}, boxCentre{};
  int boxFlag = 0;  // 1 once computed
  int leavesOnly;
  CMetaballs* metaballs;  // only while a metaball generation runs
  int useMetaballs;
  int seed;  // seed of the last generation
  int converted = 0;  // non-zero once the tree has been turned into world objects

  CVegetal();

  // Builds the tree into this instance (which holds no meshes): variant 0 full
  // detail, any other coarse with the same branch structure. Parameters outside
  // their ranges are brought into them for the generation (levels 0 to 9,
  // leafLevel 0 to 9, angle at least 5 with branches); null params build nothing.
  void gen(CVegetalParams* p, float trunk, int seed, int variant);
  // One branch of level l from P along D of length L: tubes (recurs: variant 0,
  // recurs2: variant 1) or the metaball field (recursMeta), leaf cards, then
  // the children and the tip. Without builders (or field) only the draws and the
  // recursion take place.
  // The recursions read the parameters begin took: p brought into its ranges,
  // the random source set from the seed and the branch budget renewed.
  void begin(CVegetalParams* p, int seed);
  void recurs(int l, CVector P, CVector D, float L);
  void recurs2(int l, CVector P, CVector D, float L);
  void recursMeta(int l, CVector P, CVector D, float L);

  // Shares the generated tree of source (meshes, buffers, slots, bounds): params
  // = p, shared = 1.
  void clone(CVegetalParams* p, const CVegetal* source);
  // True when both parameter sets with their trunk lengths give the same tree
  // (wave, the reserved values and the slots are not compared).
  static bool isClone(const CVegetalParams* a, float trunkA, const CVegetalParams* b, float trunkB);
  // Texture slots and bump-map slots of the first five levels.
  void setTex(int t0, int t1, int t2, int t3, int t4);
  void setBump(int b0, int b1, int b2, int b3, int b4);
  void setMode(int m);
  void setDistort(float x, float y, float z);

  // Forgets (shared) or releases (own) the level meshes and buffers; shared = 0.
  void clean();
  // Draws the tree at the interface's current world matrix; ambient (0.2, 0.2,
  // 0.2) and colour (1, 1, 1) in the first form.
  void draw(CVector camera, CVector light);
  void draw(CVector camera, CVector light, CVector ambient, CVector colour);
  // Releases the level meshes, keeping the buffers (the tree still draws).
  void freeUnusefullStuffs();

 private:
  // The parameters of the running generation, within their ranges.
  CVegetalParams work_{};
  int budget_ = 0;  // branches the running generation may still make
  int draws_ = 0;   // child candidates it may still draw

  void LeafPair(int l, const CVector& M, const CVector& v);
  void CardCluster(int l, const CVector& M, const CVector& n);
  void Children(int l, const CVector& P, const CVector& n, float L, int skip,
                void (CVegetal::*next)(int, CVector, CVector, float));
};

// The four tree effects (wood, leaves, and both in sway mode), made on first
// need for an interface and kept; their texts.
enum { VEGETAL_EFFECT_WOOD, VEGETAL_EFFECT_LEAVES, VEGETAL_EFFECT_WOOD_BLEND, VEGETAL_EFFECT_LEAVES_BLEND };
extern const char* const script_tronc;
extern const char* const script_feuilles;
extern const char* const script_tronc_blend;
extern const char* const script_feuilles_blend;
// The effect buffer of a kind (null before its first need).
CVertexBuffer* VegetalEffect(int kind);
// Makes the missing effects for api (all four again when api changed).
void CreateVegetalEffects(C3DAPIBASE* api);
// Releases the four effects (the next need makes them again).
void ReleaseVegetalEffects();
