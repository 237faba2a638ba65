// Light sprites, range circles, the edited light's ring and the bulb icons.
// Every light and bulb is projected through the view chain; those behind the
// eye are skipped.
#include "editor/viewport/lightmarkers.h"

#include <float.h>  // Required for: FLT_MIN
#include <math.h>   // Required for: sqrtf(), cosf(), sinf(), isfinite()

#include "editor/state/extra_input.h"  // Required for: TOGGLE_INFOS_USER_FRIENDLY
#include "editor/state/modes.h"        // Required for: TOGGLE_AMPOULES, SelectedLight
#include "editor/viewport/project.h"  // Required for: ProjectView(), PulledDepthView()
#include "foundation/globals.h"  // Required for: ANIM, TAG_ANIM_LIGHTS
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

const float kPi = 3.14159265358979f;
const float kSpritePull = 0.4f;
const int kBulbSlot = 1018, kSpotSlot = 1022;

struct Colour {
  float r, g, b;
};

// One segment of a circle drawn with its four one-pixel shifted copies first,
// at depth (z, 1) when `atDepth`, else at the lines' fixed depth.
void Segment(float x1, float y1, float x2, float y2, Colour shadow, Colour core, bool atDepth, float z) {
  static const float kShift[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int s = 0; s < 5; ++s) {
    const float dx = s < 4 ? kShift[s][0] : 0, dy = s < 4 ? kShift[s][1] : 0;
    const Colour c = s < 4 ? shadow : core;
    if (atDepth)
      Render.Line(x1 + dx, y1 + dy, z, 1, x2 + dx, y2 + dy, z, 1, c.r, c.g, c.b);
    else
      Render.Line(x1 + dx, y1 + dy, x2 + dx, y2 + dy, c.r, c.g, c.b);
  }
}

void CirclePoint(const ScreenPoint& c, float R, int k, int n, float* x, float* y) {
  const float t = 2 * kPi * (float)k / (float)n;
  *x = c.x + R * cosf(t);
  *y = c.y + R * sinf(t);
}

void RangeCircles(const ScreenPoint& c, float q, float z, float width) {
  const int n = LightCircleSegments(q, width);
  for (int k = 0; k < n; ++k) {
    float x1, y1, x2, y2;
    CirclePoint(c, q, k, n, &x1, &y1);
    CirclePoint(c, q, k + 1, n, &x2, &y2);
    Segment(x1, y1, x2, y2, {0, 0.5f, 0.5f}, {0, 1, 1}, true, z);
    CirclePoint(c, 0.9f * q, k, n, &x1, &y1);
    CirclePoint(c, 0.9f * q, k + 1, n, &x2, &y2);
    Segment(x1, y1, x2, y2, {0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}, true, z);
  }
}

void SelectedRing(const ScreenPoint& c, float r, float width) {
  const int n = LightCircleSegments(r, width);
  for (int k = 0; k < n; ++k) {
    float x1, y1, x2, y2;
    CirclePoint(c, r, k, n, &x1, &y1);
    CirclePoint(c, r, k + 1, n, &x2, &y2);
    Segment(x1, y1, x2, y2, {0.5f, 0.5f, 0}, {1, 1, 0}, false, 0);
  }
}

void BulbStates() {
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  Render.SetParams(6, 1);
  Render.SetParams(1, 1);
  Render.SetParams(5, 1);
  Render.SetParams(1, 17);
  Render.SetTexture(kBulbSlot);
}

// Bulbs of the added objects with a dynamic light, at the first slot's place
// (also when only the second slot is in use), upside down above the object.
void AddedBulbs() {
  Render.Flush();
  BulbStates();
  const int n = Scene.nbAdded < SCENE_OBJECTS ? Scene.nbAdded : SCENE_OBJECTS;
  for (int i = 0; i < n; ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o || (o->Lights[0].Att < 0 && o->Lights[1].Att < 0)) continue;
    CMatrix M;
    M.Id();
    M.RotationDegre(o->Rot);
    M.Translation(o->Coo);
    const CVector P = o->Lights[0].Pos * M;
    const ScreenPoint s = ProjectView(P);
    if (!(s.depth > 0)) continue;
    const bool above = P.y >= o->Coo.y;
    Render.QuadZ(s.z, 0, s.x - 27, s.y - 27, 54, 54, 0, above ? 1.0f : 0.0f, 1, above ? 0.0f : 1.0f, 1, 1, 1, 0.8f);
  }
  Render.SetParams(6, 0);
}

}  // namespace

int LightCircleSegments(float radius, float width) {
  const float share = width != 0 ? radius / width : 0.0f;
  // Below the smallest normal (or not a number) the root counts as 0.
  const float root = share >= FLT_MIN ? sqrtf(share) : 0.0f;
  const float pieces = 64.0f * root;
  return (pieces < 84.0f ? (int)pieces : 84) + 16;
}

void DrawLightMarkers() {
  Render.SetParams(10, 0);
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  Render.SetParams(6, 18);
  Render.SetParams(1, 17);
  if (ANIM && TAG_ANIM_LIGHTS != 1) return;
  const float S = Render.IsPrimarySurface() ? Render.focal : 768.0f;
  const float W = (float)Render.width;
  const bool icons = !ANIM && TOGGLE_INFOS_USER_FRIENDLY;
  if (icons) AddedBulbs();

  const int count = Render.lightCount < RENDER_LIGHTS ? Render.lightCount : RENDER_LIGHTS;
  for (int L = 0; L < count; ++L) {
    const CLight3D& light = Render.lights[L];
    const CVector p = {light.pos[0], light.pos[1], light.pos[2]};
    const bool selected = (unsigned)L == (unsigned)SelectedLight;
    const ScreenPoint s = ProjectView(p);
    if (s.depth > 0) {
      const float d = s.depth;
      const float r = 0.5f * S / d;
      const float z = PulledDepthView(p, kSpritePull);
      Render.SetParams(4, 1);
      Render.SetParams(4, 5);
      Render.SetParams(6, 18);
      Render.SetParams(1, 17);
      Render.SetTexture(kSpotSlot);
      Render.QuadZ(z, 0, s.x - r, s.y - r, 2 * r, 2 * r, 0, 0, 1, 1, 1, 1, 1);
      Render.SetParams(5, 0);
      Render.SetParams(14, 0);
      Render.SetParams(6, 0);
      if (!ANIM && !Scene.SuperRendu) {
        // The screen radius of the distance 1 / (a F); none for an infinite range.
        const float q = S / (light.attenuation * Scene.attenuationScale * d);
        if (isfinite(q)) RangeCircles(s, q, z, W);
      }
      if (TOGGLE_AMPOULES && selected) SelectedRing(s, r, W);
    }
    if (!icons) continue;
    Render.Flush();
    if (!(s.depth > 0)) continue;
    BulbStates();
    const float g = selected ? 0.7f : 1.0f;
    Render.QuadZ(s.z, 0, s.x - 48, s.y - 48, 96, 96, 0, 0, 1, 1, 1, g, g, 0.8f);
    Render.SetParams(6, 0);
  }
}
