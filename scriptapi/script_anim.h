// The script API's start-up globals: matrices, vectors, vertex buffers and mesh
// generators the built-ins share, built before the program's entry point in a
// fixed order. Areas whose records do not exist yet add their globals here as
// they land, at their place in the order.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/builder/builder.h"

class CVertexBuffer;
struct anim_class;

enum {
  SCENE_STACK_MATRICES = 1024,
  PHYSICGEN_VERTICES = 150000,
  PHYSICGEN_FACES = 50000,
  CP_GSP_VERTICES = 30000,
  CP_GSP_FACES = 30000,
};

// Identity at start.
extern CMatrix WORLD_VIEW_PROJ_VIEWPORT, WORLD_VIEW_PROJ, WORLD_VIEW, VIEW_PROJ_VIEWPORT, VIEW_PROJ,
    saREFLECTION;
// Drawing buffers of the world and effect built-ins, in their default state.
extern CVertexBuffer vbQZ, shaderQZ, shaderQZ2, shaderQZ3, basefxblack, basefxblackmorph;
extern CVector CentreENV;
// Builders of the physics and collision built-ins: arrays allocated once at
// start-up (counts 0, current index -1), released at exit.
extern CGenerator PhysicGEN;
extern CObject3D* genPob;
extern CGenerator CP_GSP;
// The fast sine approximation's constants: 4/pi and -4/pi^2.
extern float qFASTTRIGO_B, qFASTTRIGO_C;
// The animation record given to scene modules.
extern anim_class anim_container_by_default_secondary;
// The secondary-scene matrix stack, identity at start.
extern CMatrix SceneStackMatrices[SCENE_STACK_MATRICES];
extern CVector GFOBD_Pointer, COLOR_PARTICLES, PositionFBX;
// The rows of the quarter height grid, four heights each, zero at start.
extern CVector4 quarter_raw0, quarter_raw1, quarter_raw2, quarter_raw3;
extern CMatrix DA_mat, BAKMVIEW;

// True once the start-up unit has built every global above (the generators'
// arrays included).
bool ScriptAnimReady();
