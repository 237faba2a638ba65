// Small pieces the scene's draws share: an object's two light triples, the
// point-light parameters of a light record and a point through a matrix.
#pragma once

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"

// The three renderer lights that light an object (a world object's slots, an added
// object's world-light slots; -666 the day light, -1 none), and an added object's
// own three (its added-light slots).
inline int* ObjectLightSlots(CObject3D* o) { return o->Properties; }
inline const int* ObjectLightSlots(const CObject3D* o) { return o->Properties; }
inline int* InteriorLightSlots(CObject3D* o) { return o->Properties + 16; }
inline const int* InteriorLightSlots(const CObject3D* o) { return o->Properties + 16; }

// "VSParams" and "PSParams" of object o: the clone's while a clone is drawn.
inline void SetObjectVectors(const QEL* q, CVertexBuffer* fx, const CObject3D* o) {
  if (!fx) return;
  const bool clone = q->actualCloneIndex >= 0;
  if (!clone && !o) return;
  fx->setVector4("VSParams", clone ? q->actualCloneVSParams : o->VSParam);
  fx->setVector4("PSParams", clone ? q->actualClonePSParams : o->PSParam);
}

inline CVector LightRangeVector(float range) {
  return CVector{range, 0.7f * range, range != 0 ? 3.3333333f / range : 0.0f};
}

// "Light" the position, "Color", "Attenuation" 1 / attenuation and the range vector
// (under "value_coef" for effects that ask for it). A zero attenuation or range
// gives 0 for its reciprocal.
inline void SetPointLightParameters(CVertexBuffer* fx, const CLight3D& l, bool withRange = true) {
  if (!fx) return;
  fx->setPoint("Light", CVector{l.pos[0], l.pos[1], l.pos[2]});
  fx->setRGB("Color", l.color[0], l.color[1], l.color[2]);
  fx->setFloat("Attenuation", l.attenuation != 0 ? 1.0f / l.attenuation : 0.0f);
  if (withRange) fx->setVector(fx->value_coef ? "value_coef" : "Range", LightRangeVector(l.range));
}

// p x m divided by the resulting w (left as it is when w is 0).
inline CVector4 ThroughMatrix(const CVector4& p, const CMatrix& m) {
  CVector4 r = p * m;
  if (r.w != 0) {
    const float k = 1 / r.w;
    r.x *= k, r.y *= k, r.z *= k, r.w = 1;
  }
  return r;
}

// The states of a full-view quad that writes depth again inside a marked stencil
// area: no blending, cull 5, depth on, mode 70 (both written), stencil state 26,
// depth test GREATER, state 5 at 0.
inline void StencilDepthRewriteStates(C3DAPIBASE* api) {
  api->SetParams(6, 0);
  api->SetParams(4, 5);
  api->SetParams(1, 1);
  api->SetParams(9, 70);
  api->SetParams(12, 26);
  api->SetParams(1, 257);
  api->SetParams(5, 0);
}
