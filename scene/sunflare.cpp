// The sun's flares drawn over the scene (the disc and its glare, and the flare
// towards any point) and the test of whether the daylight reaches a point: from
// the shadowing array when there is one, else the daylight BSP and the vegetals.
#include <stddef.h>  // Required for: size_t


#include "foundation/rsqrt.h"
#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"
#include "world/vegetal.h"

namespace {

constexpr int kFlareTexture = 1022;

// A world point on the screen: pixels (sx, sy) and its view-space position.
struct FlarePoint {
  float sx, sy;
  float ex, ey, ez;
};

FlarePoint Project(const C3DAPIBASE* api, const CVector& w) {
  CVector4 p;
  p.Init(w);
  const CVector4 e = ThroughMatrix(ThroughMatrix(p, api->reflection), api->view);
  const CVector4 s = ThroughMatrix(ThroughMatrix(e, api->proj), api->screen);
  return FlarePoint{s.x, s.y, e.x, e.y, e.z};
}

// The projected depth of a flare quad drawn at view depth z.
float QuadDepth(const C3DAPIBASE* api, const FlarePoint& p, float z) {
  CVector4 v;
  v.Init(p.ex, -p.ey, z, 1);
  return ThroughMatrix(ThroughMatrix(v, api->proj), api->screen).z;
}

// How much the camera faces direction d (unit): 0 at and beyond a right angle.
float Facing(const C3DAPIBASE* api, const CVector& d) {
  CVector forward{api->view.m[2], api->view.m[6], api->view.m[10]};
  forward.Normalise();
  const float k = forward.dot(d);
  return k > 0 ? k : 0;  // NaN gives 0 too
}

// The target's width in pixels over 1920: the disc keeps its share of the screen.
float WidthShare(C3DAPIBASE* api) { return (float)api->GetWidth() / 1920.0f; }

// Texture, culling and additive blending of the flare quads; depth tested
// without writes (the disc) or off (the glare).
void FlareStates(C3DAPIBASE* api, bool depthTested) {
  api->SetTexture(kFlareTexture);
  api->SetParams(27, 103);
  api->SetParams(4, 5);
  api->SetParams(6, 18);
  if (depthTested) {
    api->SetParams(1, 1);
    api->SetParams(1, 17);
  } else {
    api->SetParams(1, 0);
  }
}

void EndFlare(C3DAPIBASE* api) {
  api->SetParams(27, 103);
  api->Flush();
}

// The white halo of a mirrored flare: a quad of corner c and side `side`, twice.
void Halo(C3DAPI* api, float z, float cx, float cy, float side, float k) {
  for (int i = 0; i < 2; ++i) api->QuadZ(z, 0, cx, cy, side, side, 0, 0, 1, 1, 1, 1, 1, k);
}

// A length from its square: the processor's reciprocal square root estimate
// refined by one Newton step; 0 below the smallest normal float.
float EstimatedLength(float squared) {
  if (!(squared >= 1.1754944e-38f)) return 0;
  const float r0 = RsqrtEstimate(squared);
  const float r = r0 * -0.5f * (squared * r0 * r0 - 3.0f);
  return squared * r;
}

}  // namespace

void QEL::DrawDayLight() {
  if (!Renderer) return;
  C3DAPI* api = static_cast<C3DAPI*>(Renderer);
  CVector toSun = -DayLightVector;
  toSun.Normalise();
  const float k = Facing(api, toSun);

  api->SetParams(9, 20);
  api->SetParams(21, 265);
  api->SetParams(5, 0);
  api->SetParams(14, 0);
  api->SetParams(5, 1);

  const float share = WidthShare(api);
  const float r = DayLightColor.r, g = DayLightColor.g, b = DayLightColor.b;

  // The disc, 100 units along the sun's direction (not normalised).
  const FlarePoint disc = Project(api, Camera - DayLightVector * 100.0f);
  if (disc.ez > 0 && share > 0) {
    const float s = 64.0f * dayLightScale * api->focal / (disc.ez * share);
    const float z = QuadDepth(api, disc, disc.ez - 0.4f);
    FlareStates(api, true);
    api->QuadZ(z, 0, disc.sx - s, disc.sy - s, 2 * s, 2 * s, 0, 0, 1, 1, r, g, b, k);
    if (inverseCulling) Halo(api, z, disc.sx - 2 * s, disc.sy - 2 * s, 4 * s, k);
    EndFlare(api);
  }

  // The glare, on the same ray at a twentieth of the distance, over everything.
  if (!inverseCulling) {
    const FlarePoint glare = Project(api, Camera - DayLightVector * 5.0f);
    if (glare.ez > 0 && share > 0) {
      const float s = 16.0f * dayLightScale * api->focal / (glare.ez * share);
      const float z = QuadDepth(api, glare, glare.ez);
      FlareStates(api, false);
      api->QuadZ(z, 0, glare.sx - s, glare.sy - s, 2 * s, 2 * s, 0, 0, 1, 1, r, g, b, k);
      EndFlare(api);
    }
  }

  api->SetParams(1, 1);
}

void QEL::DrawLightVector(CVector point) {
  if (!Renderer) return;
  C3DAPI* api = static_cast<C3DAPI*>(Renderer);
  CVector d = point - Camera;
  d.Normalise();
  const float k = Facing(api, d);

  api->SetParams(9, 20);
  api->SetParams(5, 0);
  api->SetParams(14, 0);
  api->SetParams(5, 1);

  const FlarePoint p = Project(api, Camera + d * 100.0f);
  if (p.ez > 0) {
    const float s = 64.0f * dayLightScale * api->focal / p.ez;
    const float z = QuadDepth(api, p, p.ez - 0.4f);
    FlareStates(api, true);
    // Side s: the flare covers the quarter below and left of the point.
    api->QuadZ(z, 0, p.sx - s, p.sy - s, s, s, 0, 0, 1, 1, DayLightColor.r, DayLightColor.g, DayLightColor.b, k);
    if (inverseCulling) Halo(api, z, p.sx - s, p.sy - s, 4 * s, k);
    EndFlare(api);
  }

  api->SetParams(1, 1);
}

bool QEL::VegetalShadowTested(int v, const CVector& p) const {
  if (v < 0 || v >= nbVegetals || v >= SCENE_OBJECTS || !Vegetals[v].Near) return false;
  const CVector d = Vegetals[v].Near->position - p;
  return EstimatedLength(d.Norme2()) < 20.0f;
}

bool QEL::ExteriorLighted(const CVector& p) {
  if (nbWorld <= 0 || !BSPDayLight) return true;

  // The array alone answers when it has cells.
  const long long cell = ShadowingCell(p);
  if (cell >= 0) return (shadowingArray.Data[cell] & 1) != 0;

  if (nbVegetals <= 0) return BSPDayLight->Lighted(p);
  if (!BSPDayLight->Roots.First) return true;
  if (!BSPDayLight->Lighted(p)) return false;
  const int n = nbVegetals < SCENE_OBJECTS ? nbVegetals : SCENE_OBJECTS;
  for (int v = 0; v < n; ++v) {
    if (!VegetalShadowTested(v, p)) continue;
    const bool shadowed = VegetalShadowTest ? ShadowedByVegetalsGruge(v, p, 0.0f) : ShadowedByVegetals(v, p, 3.0f);
    if (shadowed) return false;
  }
  return true;
}

