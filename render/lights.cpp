// The interface's light table: ambient colour, point and directional lights, their
// switches, and the light reaching a surface point computed on the CPU.
// Light indices outside 0..1023 are ignored by every method here.
#include "render/api.h"

namespace {

bool Valid(int n) { return n >= 0 && n < RENDER_LIGHTS; }

void Put4(float* out, float a, float b, float c, float d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
}

// A length from its square through the fast reciprocal square root; 0 below the
// smallest normal float.
float Length(float squared) { return squared < 1.1754944e-38f ? 0 : squared * _M_invsqrtf(squared); }

// How much of a light's colour reaches a point with a normal. A point light falls
// off as 1 / (distance x attenuation) up to its range; a directional light, which
// shines along its direction from afar, gives the cosine alone. Whatever would
// divide by zero (the light at the point, a zero normal or direction, attenuation
// 0) gives nothing.
float Factor(const CLight3D& l, const CVector& p, const CVector& normal) {
  const float normalLength = Length(normal.Norme2());
  if (l.directional) {
    const CVector toward = {-l.pos[0], -l.pos[1], -l.pos[2]};
    const float denominator = Length(toward.Norme2()) * normalLength;
    if (denominator == 0) return 0;
    const float c = toward.dot(normal) / denominator;
    return c >= 0 ? c : 0;  // also 0 for not a number
  }
  const CVector d = CVector{l.pos[0], l.pos[1], l.pos[2]} - p;
  const float squared = d.Norme2();
  // Compared squared, so that a point exactly at the range still counts.
  if (l.range < 0 || !(squared <= l.range * l.range)) return 0;
  const float distance = Length(squared);
  const float denominator = distance * normalLength;
  if (denominator == 0) return 0;
  const float c = d.dot(normal) / denominator;
  if (!(c >= 0)) return 0;
  const float falloff = distance * l.attenuation;
  if (falloff == 0) return 0;
  return c / falloff;
}

}  // namespace

float LightReach(const CLight3D& l, const CVector& p, const CVector& normal) { return Factor(l, p, normal); }

void C3DAPIBASE::SetAmbient(float r, float g, float b) {
  ambient[0] = r;
  ambient[1] = g;
  ambient[2] = b;
}

void C3DAPIBASE::SetLightPoint(int n, const CVector& position, float r, float g, float b, float attenuation,
                               float range) {
  SetLightPoint(n, position, r, g, b, 1, 1, 1, attenuation, range);
}

void C3DAPIBASE::SetLightPoint(int n, const CVector& position, float r, float g, float b, float r2, float g2,
                               float b2, float attenuation, float range) {
  if (!Valid(n)) return;
  lightUsed[n] = 1;
  CLight3D& l = lights[n];
  l.pos[0] = position.x;
  l.pos[1] = position.y;
  l.pos[2] = position.z;
  l.color[0] = r;
  l.color[1] = g;
  l.color[2] = b;
  l.attenuation = attenuation;
  l.range = range;
  Put4(l.diffuse, r, g, b, 1);
  Put4(l.specular, r, g, b, 1);
  Put4(l.color2, r2, g2, b2, 1);
  l.directional = 0;
}

void C3DAPIBASE::SetLightDirectionnal(int n, const CVector& direction, float r, float g, float b) {
  if (!Valid(n)) return;
  lightUsed[n] = 1;
  CLight3D& l = lights[n];
  CVector d = direction;
  d.Normalise();
  l.pos[0] = d.x;
  l.pos[1] = d.y;
  l.pos[2] = d.z;
  l.color[0] = r;
  l.color[1] = g;
  l.color[2] = b;
  Put4(l.diffuse, r, g, b, 1);
  Put4(l.specular, r, g, b, 1);
  Put4(l.color2, 1, 1, 1, 1);
  l.attenuation = 0;
  l.directional = 1;
}

void C3DAPIBASE::EnableLight(int n) {
  if (Valid(n)) lights[n].enabled = 1;
}

// Gives back the diffuse colour that EnableLightSpecular zeroed.
void C3DAPIBASE::DisableLight(int n) {
  if (!Valid(n)) return;
  CLight3D& l = lights[n];
  Put4(l.diffuse, l.specular[0], l.specular[1], l.specular[2], l.specular[3]);
  l.enabled = 0;
}

void C3DAPIBASE::EnableLightSpecular(int n) {
  if (!Valid(n)) return;
  Put4(lights[n].diffuse, 0, 0, 0, 0);
  lights[n].enabled = 1;
}

void C3DAPIBASE::EnableShadowLight(int n) {
  if (Valid(n)) lights[n].shadow = 1;
}

void C3DAPIBASE::DisableShadowLight(int n) {
  if (Valid(n)) lights[n].shadow = 0;
}

void C3DAPIBASE::Light(const CVector& p, const CVector& normal, float& r, float& g, float& b) {
  r = ambient[0];
  g = ambient[1];
  b = ambient[2];
  const int count = lightCount < 0 ? 0 : (lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : lightCount);
  for (int i = 0; i < count; ++i) {
    const CLight3D& l = lights[i];
    if (!l.enabled) continue;
    const float f = Factor(l, p, normal);
    r += l.color[0] * f;
    g += l.color[1] * f;
    b += l.color[2] * f;
  }
}

// Light n alone, enabled or not, without ambient; nothing for a bad index.
void C3DAPIBASE::Light(int n, const CVector& p, const CVector& normal, float& r, float& g, float& b) {
  r = g = b = 0;
  if (!Valid(n)) return;
  const CLight3D& l = lights[n];
  const float f = Factor(l, p, normal);
  r = l.color[0] * f;
  g = l.color[1] * f;
  b = l.color[2] * f;
}
