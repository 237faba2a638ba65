// Light posing on the face under the mouse, and the face flood that goes with it.
#include "editor/selection/lightplacement.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "editor/state/editlog.h"   // Required for: ADDSCRIPT(), GetMemoryStr()
#include "editor/state/hooks_undo.h"  // Required for: BackupUndoThroughHook() ...
#include "editor/state/extra_tabs.h"    // Required for: LIGHTCOLOR
#include "editor/state/extra_viewport.h"  // Required for: FACE, Pointer
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render, RENDER_LIGHTS
#include "scene/qel.h"   // Required for: Scene, SCENE_OBJECTS, SCENE_PENUMBRAS

namespace {

const float kAttenuation = 0.4f;
const float kRange = 12.0f;
const float kFalloff = 0.042f;
const float kOffset = 0.25f;
const float kLooksDown = -0.2f;

static_assert((int)LIGHT_FALLOFF_TABLE <= (int)SCENE_PENUMBRAS && (int)LIGHT_FALLOFF_TABLE <= (int)RENDER_LIGHTS,
              "the light tables hold every light counted");

bool Untagged(const CObject3D* o, int f) { return f >= 0 && f < o->nFaces && o->Faces[f].tag == 0; }

void PlaceLight(CObject3D* o, bool added) {
  if (!o) return;
  o->Calculate();
  if (FACE < 0 || FACE >= o->nFaces || !o->Faces) return;
  const int n = Scene.nbLights;
  if (n < 0 || n >= LIGHT_FALLOFF_TABLE) return;

  // The flood runs on cleared tags; the faces then keep the tags they had: the
  // scene file stores them, and neither the undo nor the logged line restores
  // flood marks.
  std::vector<int> kept((size_t)o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) kept[(size_t)i] = o->Faces[i].tag, o->Faces[i].tag = 0;
  RecursPositionLight(o, FACE);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = kept[(size_t)i];

  const float k = added || o->Status <= 0 ? kOffset : -kOffset;
  const CVector p = Pointer + k * o->Faces[FACE].NormCalc;

  const float r = LIGHTCOLOR.r, g = LIGHTCOLOR.g, b = LIGHTCOLOR.b;
  CLight3D& l = Render.lights[n];
  l.color[0] = r;
  l.color[1] = g;
  l.color[2] = b;
  Render.SetLightPoint(n, p, r, g, b, kAttenuation, kRange);
  l.enabled = 1;

  char text[256];
  const int length = snprintf(text, sizeof text,
                              "ADDLIGHT %d POSITION %3.3f %3.3f %3.3f COLOR %3.3f %3.3f %3.3f AR %3.3f %3.3f FO %3.3f", n,
                              p.x, p.y, p.z, r, g, b, kAttenuation, kRange, kFalloff);
  // The line belongs to the light's undo record, not to the command before it.
  FinishUndoLinesThroughHook();
  const int line = nScriptEdit_Log;
  if (length > 0 && length < (int)sizeof text) {
    char* s = GetMemoryStr(length + 1);
    if (s) {
      memcpy(s, text, (size_t)length + 1);
      ADDSCRIPT(s);
    }
  }

  Scene.LightPenumbra[n] = kFalloff;
  BackupUndoThroughHook(-2345, 1);
  UndoClaimLinesThroughHook(line);
  Scene.nbLights = n + 1;
  Render.lightCount = n + 1;
}

CObject3D* Current(bool added) {
  const int i = Scene.Focus;
  const int count = added ? Scene.nbAdded : Scene.nbWorld;
  if (i < 0 || i >= count || i >= SCENE_OBJECTS) return nullptr;
  return added ? Scene.Added[i] : Scene.World[i];
}

}  // namespace

int RecursPositionLight(CObject3D* object, int face) {
  if (!object || !object->Faces || face < 0 || face >= object->nFaces) return 0;
  // Each frame is a face and how far its call got: 0 entered, 1 after the 0-1
  // neighbour, 2 after the 1-2 neighbour. The 2-0 neighbour takes the frame over.
  struct Frame {
    int face, stage;
  };
  std::vector<Frame> stack;
  stack.push_back({face, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    const int c = top.face;
    if (top.stage == 0) {
      object->Faces[c].tag = 1;
      if (object->Faces[c].NormCalc.y < kLooksDown) return 1;
      top.stage = 1;
      const int a = object->Face_01(c);
      if (Untagged(object, a)) stack.push_back({a, 0});
    } else if (top.stage == 1) {
      top.stage = 2;
      const int b = object->Face_12(c);
      if (Untagged(object, b)) stack.push_back({b, 0});
    } else {
      const int d = object->Face_20(c);
      if (Untagged(object, d)) {
        top = {d, 0};
      } else {
        stack.pop_back();
      }
    }
  }
  return 0;
}

void AddLight() { PlaceLight(Current(false), false); }

void AddLightAdded() { PlaceLight(Current(true), true); }
