// Walk, run and jump cycles: key frames written into a bone tree from the two
// elbows, the two knees, a step length, a pelvis sway and a leg spread.
#pragma once

class CTree;

// Motions by mode: 0 biped walk, 1 quadruped walk, 2 quadruped run, 3 biped
// run, 4 biped jump. Writes keys key to key + 2n - 1 (key + n - 1 for the jump),
// cut at key 1023. Returns 0 without a change for a negative or NaN step length
// or a tree whose pivots share one height; -1 without a change when an elbow or
// a knee names no bone, is the root or is not listed by its parent; 1 otherwise
// (nothing written for a mode outside 0..4, a key outside 0..1023 or n below 1).
int DoFrameWalkRunJump(CTree* tree, int mode, int key, int n, int elbowL, int elbowR, float steplen,
                       float bassin, float gap, int kneeL, int kneeR);

// Rotates keys c to c + d - 1 of every bone left by one place (Euler,
// translation and quaternion; scales stay); for d below 2 copies key c into
// key c + d - 1. Nothing when c or c + d - 1 is outside 0..1023.
void cycletree(CTree* tree, int c, int d);

// World height (y of the translation row) of bone c under the pose of key d;
// the current pose and the world matrices are as before afterwards. 0 when c
// names no bone.
float hauteur_y(CTree* tree, int c, int d);

// The script entry points: a pose count below 3 becomes 2.
int setupWalkBiped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                   float steplen, float bassin, float gap);
int setupWalkQuadriped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                       float steplen, float bassin, float gap);
int setupRunQuadriped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                      float steplen, float bassin, float gap);
int setupRunBiped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                  float steplen, float bassin, float gap);
int setupJumpBiped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                   float steplen, float bassin, float gap);
