// The point-light parameters every light effect takes from a light record:
// "Light" its position, "Color", "Attenuation" 1 / attenuation and the range vector
// (range, 0.7 x range, 3.3333333 / range), under "value_coef" for effects that ask
// for it. A zero attenuation or range gives 0 for its reciprocal.
#pragma once

#include "render/api.h"
#include "render/vertexbuffer.h"

inline CVector LightRangeVector(float range) {
  return CVector{range, 0.7f * range, range != 0 ? 3.3333333f / range : 0.0f};
}

inline void SetPointLightParameters(CVertexBuffer* fx, const CLight3D& l, bool withRange = true) {
  if (!fx) return;
  fx->setPoint("Light", CVector{l.pos[0], l.pos[1], l.pos[2]});
  fx->setRGB("Color", l.color[0], l.color[1], l.color[2]);
  fx->setFloat("Attenuation", l.attenuation != 0 ? 1.0f / l.attenuation : 0.0f);
  if (withRange) fx->setVector(fx->value_coef ? "value_coef" : "Range", LightRangeVector(l.range));
}
