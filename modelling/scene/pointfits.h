// The scan fits that read the scene's texture slots: colour-assisted rigid and
// translation fits, and the translation fit over four overlap taggings. Like the
// fits over meshes they move A onto B and return false, A left as it was, when a
// fit met a failure.
#pragma once

class CObject3D;

// Rigid colour-assisted fit (100 iterations); the floats are not used.
bool ICP_FIT2_COLOR(CObject3D* A, CObject3D* B, float, float, float);
// The same with the rotation held: A takes B's rotation angles.
bool ICP_FIT2_COLOR_TR(CObject3D* A, CObject3D* B, float, float, float);
// Four translation-only fits over the vertices the four taggings choose; the one
// of smallest residual places A. allOfB: every face vertex of B in the model;
// nearHalf: only B's vertices nearer its origin than the middle of their range.
bool ICP_FIT2_FRUSTUM(CObject3D* A, CObject3D* B, bool allOfB, bool nearHalf);

// The pass of smallest residual, the lowest of equal ones.
int BestFrustumPass(const float residual[4]);
// Drops from B's model (tag2 0) its tagged vertices farther from its origin than
// the middle of their shortest and longest distances; that middle.
float NearHalfCut(CObject3D* B);
