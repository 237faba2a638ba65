// Scene settings: the option codes of the lighting, shadow and texture code,
// the camera, binding to the renderer, modes, tolerances, auto-save, effects,
// dynamic-lighting buffers of world objects and the drawing of vegetation.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "world/vegetal.h"

void QEL::SetParams(int code) {
  switch (code) {
    case 1: SingleLight = 1; break;
    case 2: SingleLight = 0, FlatDirection = 0; break;
    case 3: LightmapSwitch = 0; break;
    case 4: LightmapSwitch = 1; break;
    case 5: FlatDirection = 1; break;
    case 6: LitTextures = 1; break;
    case 7: ShadowPasses = 0; break;
    case 8: ShadowPasses = 1; break;
    case 9: VegetalShadowQuality = 1; break;
    case 10: VegetalShadowQuality = 0; break;
    case 11: RawTexturesMode = 1; break;
    case 12: RawTexturesMode = 0; break;
    case 13: VegetalShadowQuality = -1; break;
    case 14: AlphaOverride = 1; break;
    case 15: AlphaOverride = 0; break;
    case 16: DynamicLightingData = 1; break;
    case 17: VegetalFullShadowMaps = 0; break;
    case 18: VegetalFullShadowMaps = 666; break;
    case 19: ShadowPassesForced = 1; break;
    case 20: ShadowPassesForced = 0; break;
    case 21: VegetalFullShadowMaps = 1332; break;
    case 22: VegetalShadowTest = 0; break;
    case 23: VegetalShadowTest = 1; break;
    case 24: LoadRebuild = 1; break;
    case 25: LoadRebuild = 0; break;
    case 26: DynamicLightingData = 0; break;
    case 27: DynamicLightBounds = 1; break;
    case 28: DynamicLightBounds = 0; break;
    case 29: RawTexturesMode = 555; break;
    case 30: WaterEffect[0] = 1, WaterEffect[1] = 0; break;
    case 31: WaterEffect[0] = 0, WaterEffect[1] = 0; break;
    case 32: DayLightSpot = 1; break;
    case 33: DayLightSpot = 0; break;
    case 34: ImpostorsOn = 0; break;
    case 35: ImpostorsOn = 1; break;
    case 36: WaterEffect[0] = 1, WaterEffect[1] = 1; break;
    default: break;
  }
}

void QEL::SetCamera(CVector eye, CVector target) {
  Camera = eye;
  Target = target;
  ViewMatrix.Id();
  CVector dir;
  dir.Init(target.x - eye.x, target.y - eye.y, target.z - eye.z);
  ViewMatrix.View(eye, dir, 0.0f);
  ViewMatrix = ViewMatrix * EyeMatrix;
}

static void BindVideo(QEL* q, int width, int height, float ratio, bool windowed) {
  if (!q->Renderer) q->Renderer = &Render;
  C3DAPIBASE* r = q->Renderer;
  r->focal = static_cast<float>((height * 512) / 1000);
  r->SetParams(22, 1);
  if (windowed)
    r->InitVideoWindowed(width, height, 3);
  else
    r->InitVideo(width, height, 3);
  r->InitViewport();
  r->SetScreenRatio(ratio);
  q->VegetalFullShadowMaps = 1332;
  q->VegetalShadowQuality = 0;
  q->LitTextures = 1;
  if (r->CheckDevice(2)) q->LightmapSwitch = 0;
  r->SetParams(7, 15);
  r->SetParams(20, 448);
  r->SetParams(16, 63);
  r->SetParams(19, 69);
  Init_WorldUp(0.0f, -1.0f, 0.0f);
  q->VegetalMode = 1;
  q->ResetWorldObjectsAndTextures();
  q->Focus = q->FocusOld = -1;
  q->InitLightmaps();
}

void QEL::InitVideo(int width, int height, float ratio) { BindVideo(this, width, height, ratio, false); }

void QEL::InitVideoWindowed(int width, int height, float ratio) { BindVideo(this, width, height, ratio, true); }

void QEL::SetMode(int mode) {
  switch (mode) {
    case 666: ModeFlag = 1; break;
    case 667: ModeFlag = 0; break;
    case 668: ReflectionVBMode = 1; break;
    case 669: ReflectionVBMode = 0; break;
    default: SceneMode = mode; break;
  }
}

void QEL::SetLowPrecision() {
  SMALLF = 0.00001f;
  SMALLF2 = 0.001f;
  SMALLF3 = 0.01f;
  HighPrecision = 0;
}

void QEL::SetHighPrecision() {
  SMALLF = 0.000001f;
  SMALLF2 = 0.00001f;
  SMALLF3 = 0.001f;
  HighPrecision = 1;
}

void QEL::SetAutoSavingFileName(const char* name) {
  char* copy = name ? strdup(name) : nullptr;
  free(AutoSavingFileName);
  AutoSavingFileName = copy;
}

void QEL::SetAutoSavingParameters(bool a, int b, bool c, int d) {
  AutoSaving = a;
  AutoSavingDelay = b;
  AutoSavingSecond = c;
  AutoSavingSecondDelay = d;
}

void QEL::InitEffects() { shaders_init(); }

void QEL::SetWordObjectDynamicDataRenderStuffs(int n, int) {
  if (!DynamicLightingData || n < 0 || n >= SCENE_OBJECTS || !World[n] || !Renderer) return;
  CObject3D* copy = World[n]->Status ? World[n]->Inverse2() : World[n]->Duplicate2();
  if (!copy) return;
  if (copy->Vertices)
    for (int v = 0; v < copy->nVertices; ++v) copy->Vertices[v].Diffuse.Init(1, 1, 1, 1);
  if (copy->Faces)
    for (int f = 0; f < copy->nFaces; ++f) {
      copy->Faces[f].tag = 0;
      copy->Faces[f].shadow = 0;
    }
  CVertexBuffer* vb = Renderer->CreateMultiGroupFrom(copy, 2097293);
  DeleteObject(copy);
  FreeWordObjectDynamicDataRenderStuffs(n);
  WorldDynamicVB[n] = vb;
}

void QEL::FreeWordObjectDynamicDataRenderStuffs(int n) {
  if (n < 0 || n >= SCENE_OBJECTS || !WorldDynamicVB[n]) return;
  WorldDynamicVB[n]->Release();
  delete WorldDynamicVB[n];
  WorldDynamicVB[n] = nullptr;
}

void QEL::ReleaseBonesBuffers(int n) {
  if (n < 0 || n >= SCENE_OBJECTS) return;
  CVertexBuffer*& a = BonesBuffer[n];
  CVertexBuffer*& b = BonesBufferB[n];
  if (b == a) b = nullptr;
  for (CVertexBuffer** vb : {&a, &b})
    if (*vb) {
      (*vb)->Release();
      delete *vb;
      *vb = nullptr;
    }
}

void QEL::DrawGreen(CVector camera) {
  CVector far;
  far.Init(-25.0f, -20.0f, -25.0f);
  for (int v = 0; v < nbVegetals && v < SCENE_OBJECTS; ++v) {
    CVegetal* nearModel = Vegetals[v].Near;
    if (!nearModel) continue;
    const CVector& p = nearModel->position;
    if (Renderer) {
      CMatrix m;
      m.Id();
      m.Translation(p.x, p.y, p.z);
      Renderer->LoadWorldMatrix(m);
    }
    float dx = camera.x - p.x, dy = camera.y - p.y, dz = camera.z - p.z;
    float d = sqrtf(dx * dx + dy * dy + dz * dz);
    CVegetal* drawn = d < 25.0f ? nearModel : Vegetals[v].Far;
    if (drawn) drawn->draw(camera, far);
  }
}
