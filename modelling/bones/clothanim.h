// Clothing animation: a cloth hanging on an animated skinned body relaxed
// against spheres that follow the bones, under gravity, inertia, a floor and
// edge-length constraints, baked as one vertex key a step of each key frame.
// "Create Animation Clothe" (18176), "Create Double Animation Clothe" (18432),
// "Create Animation Sinus Clothe" (18688), "Create Double Animation Sinus
// Clothe" (18944).
#pragma once

#include <vector>

#include "foundation/vector.h"

class CObject3D;
class CTree;
struct CFace;

enum {
  CLOTH_OK = 0,
  CLOTH_RANGE = 1,     // "You must select an interval of keyframes inferior to 128 (x2)."
  CLOTH_NO_KEYS = 2,   // "You must select an interval of keyframes."
  CLOTH_NO_TREE = 3,   // "You must select a *Tree* and another World object to convert."
  CLOTH_NO_WORLD = 4,  // "You must select a Tree and another *World* object to convert."
  CLOTH_NO_FIXED = 5,  // "You must select fixed vertices on second object."
  CLOTH_NO_BONE = 6,   // "You must select a node in Tree object."
  CLOTH_REFUSED = 7,   // face corners outside the vertex array: nothing done
};

// The message of a result code; null for codes without one.
const char* ClothMessage(int code);

// The checks of the command, in order: K x steps of 256 or more, K 0, no body
// tree (or a tree without a root), no cloth (a previous object that is
// missing or the body itself), no cloth vertex with tag2 1, no bone of Id
// pivot; then face corners outside either vertex array. CLOTH_OK when the
// command can run.
int ClothCheck(CObject3D* body, CTree* tree, CObject3D* cloth, int K, int steps, int pivot);

// The collision spheres of the body (into BallsTree, nBallsTree from 0): per
// bone with exactly one child, five spheres along the longest axis of the
// oriented box of the faces touching its vertices; per other bone one sphere
// on the box of its vertices. Bones without vertices get none; spheres past
// the table's room are not added. Body vertex and face tags are overwritten.
void ClothSpheres(CObject3D* body, CTree* tree);

// The freedom of the free cloth vertices (tag2 other than 1) in their first
// weight: 2 x their distance to c0, the mean of the fixed vertices, over
// dmax, the largest such distance, clamped to 0..1; every free vertex 1 when
// dmax is 0.
void ClothFreedom(CObject3D* cloth, CVector* c0, float* dmax);

// A grid over the posed spheres (BallsTree, posed centres) that lists, per
// cell, the spheres whose reach at q up to qmax overlaps the cell, in sphere
// order. Build returns false (the passes then test every sphere) when a value
// is not finite.
struct ClothSphereGrid {
  int n[3] = {0, 0, 0};
  CVector lo{0, 0, 0}, hi{0, 0, 0}, inv{0, 0, 0};
  std::vector<int> start, items;
  bool Build(float qmax);
  int Axis(float v, int a) const;
  // The cell of p, -1 outside every listed sphere's reach.
  int Cell(const CVector& p) const;
};

// One relaxation pass over the cloth (positions Stok, rest positions Stok0,
// freedom in w) against the posed spheres. rest holds three rest edge lengths
// a face. W decays by 0.9. With a grid the spheres are taken from its cells:
// the same positions as testing every sphere in order.
struct ClothStepState {
  CVector V;      // motion of the fixed vertices
  CVector W;      // inertia of the body's box
  CVector drift;  // where vertices pushed above the floor slide
  float floor;
  float g;        // gravity a pass
  float steps;    // steps per key
  const ClothSphereGrid* grid;  // null: every sphere is tested
};
void ClothStep(CObject3D* cloth, const float* w, const float* rest, ClothStepState* s);

// The command on the body (with its tree) and the cloth: K keys of `steps`
// steps each, the ripple on top when asked, the selected bone pivot. The
// result, named "MORPH", is owned by the caller (null on refusal; refusals
// change nothing). Key 255 of every bone is used as the neutral start pose
// and given back afterwards.
int CreateClothAnimation(CObject3D* body, CTree* tree, CObject3D* cloth, int K, int steps, bool ripple,
                         int pivot, int layer, CObject3D** result);
