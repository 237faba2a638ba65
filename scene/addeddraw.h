// Free helpers of the added-object drawing: the parameters of an environment
// mapping effect, and the positions of an object's effect overrides.
#pragma once

#include "foundation/vector.h"

class C3DAPIBASE;
class CVertexBuffer;
class CObject3D;

// "VECLIGHT" the unit light vector, "CAMERA" the renderer's eye, "Ambient" the
// renderer's ambient colour, "Color" white. The Shd form (an object in shadow)
// sends a zero light vector. Nothing without an effect.
void BasicShaderEnv(CVertexBuffer* effect, C3DAPIBASE* api, CVector light);
void BasicShaderEnvShd(CVertexBuffer* effect, C3DAPIBASE* api, CVector light);

// Positions of the nine effect overrides in CObject3D::PassContexts.
enum AddedContext {
  CTX_AMBIENT = 0,
  CTX_LIGHT = 1,
  CTX_LIGHT_SPOT_MAPPING = 2,
  CTX_DAYLIGHT = 3,
  CTX_LIGHT_AND_AMBIENT = 4,
  CTX_SHADOW_ONE = 5,
  CTX_SHADOW_FOURTY = 6,
  CTX_SHADOW_SPOTLIGHT = 7,
  CTX_SHADOW_SPOT = 8,
};

// The override of an object at that position, null when none (or no object).
CVertexBuffer* ObjectContext(const CObject3D* o, AddedContext which);
