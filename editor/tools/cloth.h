// The cloth step: a mesh hanging from its tagged vertices, relaxed along its
// springs and drawn in grey.
#pragma once

class CObject3D;
struct CFace;

// Velocity of a free vertex at the start of each pass: the cloth falls along -y.
constexpr float CLOTH_FALL = -0.1962f;
constexpr int CLOTH_PASSES = 4;
constexpr int CLOTH_RELAXATIONS = 4;

// Rest length of spring i of the cloth's edge list, kept in the record's first
// free word; 0 for an index outside the list.
float ClothRestLength(const CObject3D* cloth, int i);

// Builds the springs (one per edge, rest length = current length) and the
// velocity and previous-position arrays when the cloth has none yet.
void PrepareCloth(CObject3D* cloth);

// One relaxation pass over the springs: each free end moves halfway toward
// the position that restores the rest length about the spring's midpoint.
void RelaxCloth(CObject3D* cloth);

// Grey level of a face from its normal: 0.3 nx + 0.5 ny + nz within [0.3, 1],
// 0 for a face flagged by the body (texture 1).
float ClothFaceGrey(const CFace& f);

// One step of four passes, then the drawing. The cloth's ClothBody names the
// world object it lies on; a negative index, one outside the world table or one
// naming an empty slot steps without a body.
void do_clothing(CObject3D* cloth);
