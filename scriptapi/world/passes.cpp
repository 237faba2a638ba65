#include "scriptapi/world/passes.h"

#include <string.h>  // Required for: memcpy()

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/debuglog.h"    // Required for: Logg()
#include "foundation/globals.h"     // Required for: MVIEW, SCENEMODULE, STENCILSHADOW_MANIA
#include "mesh/object/object3d.h"
#include "mesh/polygons/triangulation.h"  // Required for: count_number_of_triangularisation
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/lighting/calculate.h"  // Required for: SCENE_CALCULATED, processing_world_illumination
#include "scene/properties.h"          // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/renderscene.h"    // Required for: RenderScene()
#include "scene/secondaryscene.h"  // Required for: SCENES, SecondaryScene
#include "scriptapi/builtin.h"
#include "scriptapi/script_scenes.h"    // Required for: KeepCurrentLightmapList()
#include "scriptapi/script_textures.h"  // Required for: UPDATEMEGAZOB()
#include "scriptapi/view.h"             // Required for: n_lights_save, lights_save
#include "scriptapi/world/camera.h"     // Required for: FRONT, BACK
#include "scriptapi/world/shaders.h"    // Required for: ScriptShaderSlotOk()
#include "scriptapi/world/worldhooks.h"

int secondary_rendertarget = 13;
int scale_rendertarget = 0;
float SCALING_PARTICLES_OFFSCREEN = 1.0f;
int RenderingClosed = 0;
int SKIP_RENDERSCENE = 0;
int TEXTURESHIFT = 0;
int ResizeWidthHeightSecondarySurface[RESIZE_SECONDARY_SURFACES][2];
int ResizeWidthHeightSecondarySurfaceBase[START_SURFACES][2];

namespace {

struct NoResizes {
  NoResizes() {
    for (auto& pair : ResizeWidthHeightSecondarySurface) pair[0] = pair[1] = -1;
  }
};
NoResizes no_resizes;

constexpr int kPrimary = 13, kFirstSurface = 50038, kLastSurface = 50061, kTextureSlots = 448;
int drawing = 0;

void LoadView() { Render.LoadViewMatrix(MVIEW); }

// Surface nt (50038 to 50061) as its index; -1, refused with the Overbounds
// message under name, outside them.
int SurfaceIndex(int nt, const char* name) {
  if (nt < kFirstSurface || nt > kLastSurface) {
    ScriptRefuseOverbounds(name, (long long)nt - kFirstSurface, RENDER_SURFACES - 1);
    return -1;
  }
  return nt - kFirstSurface;
}

int SelectTarget(Variable* args, bool clear) {
  const int secondary = ArgInt(args, 0), scale = ArgInt(args, 1);
  scale_rendertarget = scale > 0;
  secondary_rendertarget = secondary;
  Render.SetParams(1, 1);
  Render.SetParams(9, secondary);
  Render.SetParams(8, scale == 0 ? 37 : 36);
  Render.SetParams(1, 1);
  SCALING_PARTICLES_OFFSCREEN = 1.0f;
  Render.zNear = FRONT;
  Render.zFar = BACK;
  if (secondary == kPrimary) {
    if (clear) Render.SetViewport(0, 0, RENDERX, RENDERY);
    Render.SetProjection(RENDERX, RENDERY);
    if (!clear) Render.SetViewport(0, 0, RENDERX, RENDERY);
  } else {
    if (clear) {
      Render.SetViewport(0, 0, Render.GetWidth(), Render.GetHeight());
      Render.ClearVideoAndZBuffer();
    }
    // The renderer's SetProjection() takes the window's size; the surface's is passed.
    if (scale == 2) Render.SetProjection(RENDERX, RENDERY);
    else Render.SetProjection(Render.GetWidth(), Render.GetHeight());
    if (!clear) Render.SetViewport(0, 0, Render.GetWidth(), Render.GetHeight());
  }
  LoadView();
  return 0;
}

int SceneFlag(unsigned char QEL::*flag, bool on) {
  if (ActualScene) ActualScene->*flag = on;
  return 0;
}

int DrawClones(int k, Variable* args) {
  if (ActualScene) ActualScene->DrawClones[k] = ArgInt(args, 0) != 0;
  return 0;
}

// The light records of a scene as the renderer's, then switched off; the
// count clamped to both tables.
void SceneLightsIn(QEL* q) {
  int count = q->nbLights < 0 ? 0 : q->nbLights;
  if (count > SCENE_PENUMBRAS) count = SCENE_PENUMBRAS;
  if (count > RENDER_LIGHTS) count = RENDER_LIGHTS;
  for (int i = 0; i < count; ++i) {
    const SceneLight& l = q->LightCopies[i];
    Render.SetLightPoint(i, l.Position, l.Color[0], l.Color[1], l.Color[2], l.Attenuation, l.Range);
    Render.DisableLight(i);
  }
  Render.lightCount = count;
}

// Faces of added objects on a slot that is not a present, active texture go to slot 0.
void AddedTexturesToSlotZero(QEL* q) {
  const int added = q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
  for (int j = 0; j < added; ++j) {
    CObject3D* o = q->Added[j];
    if (!o || !o->Faces) continue;
    for (int f = 0; f < o->nFaces; ++f) {
      const int nt = o->Faces[f].nT;
      if (nt < 0 || nt >= kTextureSlots || !Render.IsActiveTexture(nt) || !q->Textures[nt].Present)
        o->Faces[f].nT = 0;
    }
  }
}

bool Qualifies(const QEL* q, int i) {
  const CObject3D* o = q->World[i];
  return o && !q->WorldTrees[i] && q->WorldNodesCount[i] == 0 && o->nKeys == 0;
}

// The lighting of the super-render mode recomputed on this thread.
void Relight(QEL* q) {
  q->ShadowMapsVegetalsKill();
  q->LightMapsKill();
  Render.ReleaseLightmaps();
  q->InitLightmaps();
  q->ResetWorldObjectsAndTexturesSuperRendu();
  const int world = q->nbWorld < 0 ? 0 : (q->nbWorld < SCENE_OBJECTS ? q->nbWorld : SCENE_OBJECTS);
  for (int i = 0; i < world; ++i)
    if (q->World[i]) q->World[i]->Calculate();
  q->CalcLinks();
  q->Boxes();
  if (world > 0) {
    count_number_of_triangularisation.store(0);
    bool exterior = false;
    for (int i = 0; i < world && !exterior; ++i) exterior = Qualifies(q, i) && q->World[i]->Status == 2;
    if (exterior) q->CalculeBSPDayLight();
    const int count = Render.lightCount;
    const int lights = count < 0 ? 0 : (count < SCENE_LIGHTS ? count : SCENE_LIGHTS);
    for (int l = 0; l < lights; ++l) q->CalculeBSPLight(l);
    for (int i = 0; i < world; ++i)
      if (Qualifies(q, i)) q->CreateLightmapWorldObject(i);
    for (int i = 0; i < world; ++i)
      if (Qualifies(q, i)) q->CreateVertexBuffer(i, q->ShadowsInLightmaps == 0 ? 1 : 0);
    // Objects on a bone tree draw from their skinned buffers, which the editor's
    // view drops when the mode changes.
    for (int i = 0; i < world; ++i)
      if (q->World[i] && q->WorldTrees[i] && q->WorldNodesCount[i] == 0) q->CalculateBonesDrawingVertexBuffer(i);
  }
  AddedTexturesToSlotZero(q);
  const int added = q->nbAdded < 0 ? 0 : (q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS);
  for (int j = 0; j < added; ++j) q->CreateVertexBufferAdded(j);
  for (int k = 0; k < added; ++k) FSM_Execute(q, k);
  SCENE_CALCULATED = 1;
  q->ShadowMapsVegetalsInit();
  q->LightMapsInit();
  processing_world_illumination = 0;
}

}  // namespace

int ScriptSurfaceTexture(int nt) { return nt >= kFirstSurface && nt <= 50058 ? -(nt - 50037) : nt; }

bool ScriptSceneDrawEnter(const char* name) {
  if (drawing) {
    char line[160];
    snprintf(line, sizeof line, "%s: called while the scene draws, nothing drawn", name);
    Logg("script", line);
    return false;
  }
  drawing = 1;
  return true;
}

void ScriptSceneDrawLeave() { drawing = 0; }

int script_render_begin(Variable*) {
  RenderingClosed = 0;
  Render.BEGIN();
  Render.SetTextureTranslate(TEXTURESHIFT);
  Scene.decalTextureBase = TEXTURESHIFT;
  Render.proj.m[8] = 0;
  Render.SetParams(9, kPrimary);
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  LoadView();
  return 0;
}

int script_render_end(Variable*) {
  Render.END();
  UPDATEMEGAZOB();
  Render.FlipDoubleBuffer();
  RenderingClosed = 1;
  return 0;
}

int script_rendersettings(Variable*) {
  Render.SetProjection(RENDERX, RENDERY);
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  LoadView();
  return 0;
}

int script_rendertarget(Variable* args) { return SelectTarget(args, true); }
int script_rendertarget2(Variable* args) { return SelectTarget(args, false); }

int script_rendertarget_dynamic(Variable*) {
  Scene.BackToDrawingSurface(kPrimary);
  LoadView();
  return 0;
}

int script_setviewportXYWH(Variable* args) {
  const int w = ArgInt(args, 2), h = ArgInt(args, 3);
  Render.SetViewport(ArgInt(args, 0), ArgInt(args, 1), w, h);
  Render.SetProjection(w, h);
  LoadView();
  return 0;
}

int script_getSSWidth(Variable* args) {
  const int k = SurfaceIndex(ArgInt(args, 0), "getSecondarySurfaceWidth");
  return k < 0 ? 0 : Render.secondaryWidth[k];
}

int script_getSSHeight(Variable* args) {
  const int k = SurfaceIndex(ArgInt(args, 0), "getSecondarySurfaceHeight");
  return k < 0 ? 0 : Render.secondaryHeight[k];
}

int script_get_sndsurf_size(Variable* args) {
  const int surf = ArgInt(args, 0);
  return surf >= kFirstSurface && surf <= 50054 ? Render.secondaryRequested[surf - kFirstSurface] : 0;
}

int script_setSSDim(Variable* args) {
  const char* name = "setupSecondarySurface";
  const int k = SurfaceIndex(ArgInt(args, 0), name);
  if (k < 0) return 0;
  const int w = ArgInt(args, 1), h = ArgInt(args, 2);
  // The back end would make a surface of whatever size a scene asks.
  const int largest = Render.getState(68) > 0 ? Render.getState(68) : 8192;
  for (int side : {w, h})
    if (side < 1 || side > largest) {
      ScriptRefuseOverbounds(name, side, largest);
      return 0;
    }
  ResizeWidthHeightSecondarySurface[k][0] = w;
  ResizeWidthHeightSecondarySurface[k][1] = h;
  return 0;
}

int script_restoreSSDim(Variable*) {
  const int count = Render.secondaryCount < START_SURFACES ? Render.secondaryCount : START_SURFACES;
  for (int i = 0; i < count; ++i) {
    const int* base = ResizeWidthHeightSecondarySurfaceBase[i];
    if (Render.secondaryWidth[i] != base[0] || Render.secondaryHeight[i] != base[1]) {
      ResizeWidthHeightSecondarySurface[i][0] = base[0];
      ResizeWidthHeightSecondarySurface[i][1] = base[1];
    }
  }
  return 0;
}

int script_rendertotexture(Variable*) {
  if (!ScriptSceneDrawEnter("renderToTexture")) return 0;
  Render.END();
  Render.ClearVideoAndZBuffer();
  Render.SetProjection();
  LoadView();
  if (SCRIPT_WORLD_HOOKS.UpdateView) SCRIPT_WORLD_HOOKS.UpdateView();
  Render.BEGIN();
  ScriptSceneDrawLeave();
  return 0;
}

int script_scaleparticles(Variable* args) {
  SCALING_PARTICLES_OFFSCREEN = ArgInt(args, 0) == 1 && RENDERX ? float(Render.GetWidth()) / float(RENDERX) : 1.0f;
  return 0;
}

int script_scaleparticles2(Variable* args) {
  SCALING_PARTICLES_OFFSCREEN = ArgFloat(args, 0);
  return 0;
}

int script_draw_added_clearstencil(Variable*) {
  Render.ClearStencilBuffer();
  Render.SetParams(12, 258);
  Render.SetParams(9, 20);
  return 0;
}

int script_draw_added_clearzbuffer(Variable*) {
  Render.ClearZBuffer();
  return 0;
}

int script_draw_added_clearrender(Variable*) {
  Render.ClearVideoAndZBuffer();
  return 0;
}

int script_draw_added_clearrender_rgba(Variable* args) {
  Render.ClearVideoAndZBuffer(ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3));
  return 0;
}

int script_draw_added_bothstencil(Variable*) {
  Render.SetParams(9, 21);
  Render.SetParams(12, 29);
  Render.SetParams(11, 4);
  return 0;
}

int script_draw_added_render(Variable*) {
  Render.SetParams(12, 258);
  Render.SetParams(9, 20);
  Render.SetParams(11, 0);
  return 0;
}

int script_draw_added_zbias(Variable* args) {
  Render.SetParams(11, ArgInt(args, 0));
  return 0;
}

void ScriptBindTextureStage(int stage, int texture) {
  typedef void (C3DAPIBASE::*Bind)(int);
  const Bind bind[8] = {&C3DAPIBASE::SetTexture,  &C3DAPIBASE::SetTexture2, &C3DAPIBASE::SetTexture3,
                        &C3DAPIBASE::SetTexture4, &C3DAPIBASE::SetTexture5, &C3DAPIBASE::SetTexture6,
                        &C3DAPIBASE::SetTexture7, &C3DAPIBASE::SetTexture8};
  if (stage >= 0 && stage < 8) (Render.*bind[stage])(texture);
}

int script_set_texture(Variable* args) {
  ScriptBindTextureStage(ArgInt(args, 0), ScriptSurfaceTexture(ArgInt(args, 1)));
  return 0;
}

int script_set_textureoff(Variable*) {
  Render.SetParams(5, 0);
  return 0;
}

int script_set_texture_filter(Variable*) { return 0; }

int script_set_shaders_association(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ScriptShaderSlotOk(n, "setAssociation")) return -1;
  ActualScene->ScriptShaders[n]->setTextureAssociation(ArgText(args, 1), ArgInt(args, 2));
  return 0;
}

int script_set_shaders_reset(Variable* args) {
  const int n = ArgInt(args, 0);
  if (n < 0 || n >= SCENE_SCRIPT_SHADERS) return -1;
  if (ActualScene && ActualScene->ScriptShaders[n]) ActualScene->ScriptShaders[n]->resetAssignation();
  return 0;
}

int script_renderscene(Variable* args) {
  if (!ScriptSceneDrawEnter("renderDrawScene")) return 0;
  SecondaryScene* module = static_cast<SecondaryScene*>(SCENEMODULE);
  QEL* q = ActualScene;
  const bool secondary = !module && q && q != &Scene;
  if (module) {
    KeepCurrentLightmapList();
    Render.SetTextureContainer(module->textures);
    Render.SetLightmapContainer(module->lightmaps);
    Render.lightmaps = module->lightmapList;
  } else if (secondary) {
    // Every record the secondary scene's lights may overwrite is kept.
    n_lights_save = Render.lightCount;
    memcpy(lights_save, Render.lights, sizeof lights_save);
    SceneLightsIn(q);
  }
  RenderScene(ArgInt(args, 0) == 1);
  if (module) {
    if (SCRIPT_WORLD_HOOKS.DefaultContainers) SCRIPT_WORLD_HOOKS.DefaultContainers();
  } else if (secondary) {
    Render.lightCount = n_lights_save;
    memcpy(Render.lights, lights_save, sizeof lights_save);
  }
  ScriptSceneDrawLeave();
  return 0;
}

int script_renderscene_shadows(Variable* args) {
  if (!ScriptSceneDrawEnter("renderDrawSceneShadows")) return 0;
  const int saved = STENCILSHADOW_MANIA;
  STENCILSHADOW_MANIA = ArgInt(args, 1);
  RenderScene(ArgInt(args, 0) == 1);
  STENCILSHADOW_MANIA = saved;
  ScriptSceneDrawLeave();
  return 0;
}

int script_skiprenderscene(Variable* args) {
  SKIP_RENDERSCENE = ArgInt(args, 0) == 1;
  return 0;
}

int script_renderscene_activedaylight(Variable* args) {
  return SceneFlag(&QEL::activeDaylight, ArgInt(args, 0) == 1);
}

int script_renderscene_activelights(Variable* args) { return SceneFlag(&QEL::activeLights, ArgInt(args, 0) == 1); }

int script_drawclones(Variable* args) { return DrawClones(0, args); }
int script_drawclonesshad(Variable* args) { return DrawClones(1, args); }
int script_drawclonesshadfourty(Variable* args) { return DrawClones(2, args); }

int script_snd_scene_draw_clones(Variable* args) {
  const int scn = ArgInt(args, 0);
  SecondaryScene* s = scn >= 0 && scn < SECONDARY_SCENES ? SCENES[scn] : nullptr;
  if (!s) {
    ScriptRefuse("secondarySceneDrawClones", kScriptNotInitialized);
    return -1;
  }
  if (s->scene) s->scene->DrawClones[0] = ArgInt(args, 1) != 0;
  return 0;
}

int script_frame(Variable*) {
  if (ActualScene) ActualScene->SetFrame();
  return 0;
}

int script_all_shaders(Variable*) {
  Scene.full_shaders_init();
  return 0;
}

int script_create_edges_buffers(Variable*) {
  Scene.CreateFullEdgesBuffers();
  return 0;
}

int script_delete_edges_buffers(Variable*) {
  Scene.DeleteFullEdgesBuffers();
  return 0;
}

int script_method_staticlights(Variable* args) {
  Scene.drawMethodStatic = ArgInt(args, 0);
  return 0;
}

int script_method_dynamiclights(Variable* args) {
  Scene.dynamicShadowMethodOverride = ArgInt(args, 0);
  return 0;
}

int script_forcescale(Variable* args) {
  if (ActualScene) ActualScene->waterEffectScaling = ArgInt(args, 0);
  return 0;
}

int script_is_refl(Variable*) { return ActualScene && ActualScene->mirrorObject >= 0 ? 1 : 0; }

int script_renderscene_daylight(Variable*) {
  Render.SetParams(4, 5);
  if (ActualScene) ActualScene->DrawDayLight();
  return 0;
}

int script_renderscene_daylight_vector(Variable* args) {
  const float* pos = ArgVector(args, 0, "renderDrawDayLightVector");
  if (!pos) return 0;
  Render.SetParams(4, 5);
  if (ActualScene) ActualScene->DrawLightVector(CVector{pos[0], pos[1], pos[2]});
  return 0;
}

int script_toggle_superrendu(Variable* args) {
  QEL* q = ActualScene;
  const int toggle = ArgInt(args, 0);
  if (!q || toggle == q->SuperRendu) return -1;
  q->shadowsMethod = q->interiorShadowsMethod = q->dynamicShadowsMethod = Scene.shadowsMethod;
  if (q->SuperRendu == 0) Relight(q);
  q->SuperRendu = toggle;
  return 1;
}
