// Drawing secondary scenes.
#include "scriptapi/data/draws.h"

#include "foundation/globals.h"  // Required for: Camera, Target, STENCILSHADOW_MANIA
#include "render/api.h"          // Required for: Render, RENDER_LIGHTS
#include "scene/qel.h"           // Required for: UpdateShaderSpot()
#include "scene/secondaryscene.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_scenes.h"

namespace {

// The record of a slot holding a scene; null otherwise (no message).
SecondaryScene* Drawable(int scn) {
  return scn >= 0 && scn < SECONDARY_SCENES && SCENES[scn] && SCENES[scn]->scene ? SCENES[scn] : nullptr;
}

enum Kind { kPoint, kSpot, kSpotMap };

// One light: the arguments after the slot are position, color, [dir,] att,
// [range,] [nt,] shadows.
int DrawLit(Variable* args, const char* name, Kind kind, bool ranged) {
  SecondaryScene* s = Drawable(ArgInt(args, 0));
  if (!s || ScriptRefuseOnScriptThread(name)) return 0;
  const float* pos = ArgVector(args, 1, name);
  const float* color = pos ? ArgVector(args, 2, name) : nullptr;
  const float* dir = color && kind != kPoint ? ArgVector(args, 3, name) : nullptr;
  if (!color || (kind != kPoint && !dir)) return 0;
  int k = kind == kPoint ? 3 : 4;
  const float att = ArgFloat(args, k++);
  const float range = ranged ? ArgFloat(args, k++) : 12.0f;
  const int texture = kind == kSpotMap ? ArgInt(args, k++) : 0;
  const int shadows = ArgInt(args, k) != 0 ? 1 : 0;
  const int n = Render.lightCount;
  if (n < 0 || n >= RENDER_LIGHTS) return 0;
  QEL* q = s->scene;
  SelectSecondaryContainers(s);
  CVector p;
  p.Init(pos[0], pos[1], pos[2]);
  Render.SetLightPoint(n, p, color[0], color[1], color[2], att, range);
  q->SetupVarsShadowMapping(n);
  CVector d;
  if (dir) d.Init(dir[0], dir[1], dir[2]);
  if (kind == kPoint) q->DrawDynamicLight(n, shadows);
  if (kind == kSpot) q->DrawSpotLight(n, d, shadows);
  if (kind == kSpotMap) {
    UpdateShaderSpot(q, range);
    q->DrawSpotLightMap(n, d, shadows, texture);
  }
  Render.lightCount = n;
  KeepSecondaryLightmapList(s);
  SelectDefaultContainers();
  return 0;
}

// The frame's view test only lowers a world object's frame flag: each draw
// starts the plain ones visible, as the editor's frame does for its own scene,
// so that an object once out of view (or stored so in its file) shows again.
void StartWorldFlags(QEL* q) {
  const int n = q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld;
  for (int i = 0; i < n; ++i)
    if (q->World[i] && !q->WorldTrees[i]) q->World[i]->Status5 = 1;
}

int Toggle(Variable* args, unsigned char SecondaryScene::*field) {
  if (SecondaryScene* s = Drawable(ArgInt(args, 0))) s->*field = ArgInt(args, 1) != 0 ? 1 : 0;
  return 0;
}

}  // namespace

int script_snd_scene_draw(Variable* args) {
  SecondaryScene* s = Drawable(ArgInt(args, 0));
  if (!s || ScriptRefuseOnScriptThread("secondarySceneDraw")) return 0;
  QEL* q = s->scene;
  q->SetInverseCulling(0);
  SelectSecondaryContainers(s);
  StartWorldFlags(q);
  const bool stencil = STENCILSHADOW_MANIA != 0;
  q->Draw(Camera, Target, float(Render.GetWidth()), float(Render.GetHeight()), 0, false, true, stencil, true,
          STENCILSHADOW_MANIA, false);
  KeepSecondaryLightmapList(s);
  SelectDefaultContainers();
  return 0;
}

int script_snd_scene_draw_light(Variable* args) { return DrawLit(args, "secondarySceneDrawLight", kPoint, false); }
int script_snd_scene_draw_lightrange(Variable* args) {
  return DrawLit(args, "secondarySceneDrawLightRange", kPoint, true);
}
int script_snd_scene_draw_spotlight(Variable* args) {
  return DrawLit(args, "secondarySceneDrawSpotLight", kSpot, false);
}
int script_snd_scene_draw_spotlightrange(Variable* args) {
  return DrawLit(args, "secondarySceneDrawSpotLightRange", kSpot, true);
}
int script_snd_scene_draw_spotmap(Variable* args) {
  return DrawLit(args, "secondarySceneDrawSpotMap", kSpotMap, false);
}
int script_snd_scene_draw_spotmaprange(Variable* args) {
  return DrawLit(args, "secondarySceneDrawSpotMapRange", kSpotMap, true);
}

int script_snd_scene_lights(Variable* args) { return Toggle(args, &SecondaryScene::lightsOn); }
int script_snd_scene_lights_fixed(Variable* args) { return Toggle(args, &SecondaryScene::fixedLights); }
int script_snd_scene_dyn_lights(Variable* args) { return Toggle(args, &SecondaryScene::forceDynamicLights); }

int script_snd_scene_virtualize(Variable* args) {
  if (SecondaryScene* s = Drawable(ArgInt(args, 0))) s->scene->noParentLookup = ArgInt(args, 1) != 0 ? 1 : 0;
  return 0;
}
