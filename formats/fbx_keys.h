// Key lists of FBX limbs into bone keys: 24 samples a take of rotation and
// translation per bone; the merge of limbs that stand at one place; limb and
// key-list helpers.
#pragma once

#include "formats/basic3d.h"  // Required for: BASIC3D_MESH_NODES, ANM

enum {
  FBX_TAKE_KEYS = 24,  // samples of one take
};

// Samples take `take` for every limb of the mesh into keys first .. first + 23
// of bones[limb BoneIndex] (bones holds nBones entries; limbs outside it and
// keys past the bone's key arrays are skipped). Returns 24.
int FBXCompileANMMesh(BASIC3D* model, BASIC3D_Mesh* mesh, int take, CNode** bones, int first,
                      int nBones = BASIC3D_MESH_NODES);
// The same with the bone chosen by the limb's NodeIndex.
int FBXCompileBinaryANMMesh(BASIC3D* model, BASIC3D_Mesh* mesh, int take, CNode** bones, int first,
                            int nBones = BASIC3D_MESH_NODES);
// Every take of the model at first key 24 x take; returns the keys written a bone.
int FBXCompileANM(BASIC3D* model, BASIC3D_Mesh* mesh, CNode** bones, int nBones = BASIC3D_MESH_NODES);
int FBXCompileBinaryANM(BASIC3D* model, BASIC3D_Mesh* mesh, CNode** bones, int nBones = BASIC3D_MESH_NODES);

// Sets the limbs' pivots and merges limbs standing at one place: the first of
// a pair becomes a child of the second and takes its rest values.
void reaffectnodes(BASIC3D* model, BASIC3D_Mesh* mesh);
// The first pair of limbs to merge, by list positions a < b: 1, else 0.
int SearchDouble(BASIC3D_Mesh* mesh, int* a, int* b);
// True when the limb has children and each of them has children.
bool ComplexLimb(const BASIC3D_Limb* limb);
// Clears Active on the limb and every limb below it.
void recursActive(BASIC3D_Limb* limb);
// The first limb of the mesh without a parent, or null.
BASIC3D_Limb* getroot(BASIC3D_Mesh* mesh);

// The list's value at time t: the first value up to the first key, the last
// after the last key, linear between keys. The cursor stays on the key reached.
float FBXSampleKeys(CList<ANM>* keys, float t);
// Its search from e, the key after b (b null: e is the first): the value at t
// and, in *before, the last key before t. keys holds two keys or more.
float FBXSampleKeysAfter(CList<ANM>* keys, CElement<ANM>* b, CElement<ANM>* e, float t, CElement<ANM>** before);
// The value at a * b; def when the list is empty.
float valueInterpolateScaleKeys(CList<ANM>* keys, float a, float b, float def);
// The value of the key at a position (the last past the end); def when empty.
float valueNoInterpolateScaleKeys(CList<ANM>* keys, int position, float def);
