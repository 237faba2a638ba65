// The scene object: construction with its defaults, destruction, clone resets,
// the free-slot search, the effect tables, colour curves and the global scenes.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "mesh/builder/builder.h"  // Required for: DeleteGenerator
#include "modelling/bones/bonetree.h"
#include "physics/prop.h"
#include "render/vertexbuffer.h"
#include "scene/navmeshappend.h"  // Required for: SceneInstallHooks()
#include "scene/qel.h"

QEL Scene;
QEL* ActualScene = &Scene;
CRGBA AMBIENT_save;
CRGBA AMBIENT_SND_save;
CRGBA DAYLIGHT_save;

int precalc_colors[8][256];
int DEF_SIZE_LIGHTMAP_INIT = 16;

namespace {

// Every program that holds the scene gets its hooks.
struct InstallAtStart {
  InstallAtStart() { SceneInstallHooks(); }
} install_at_start;

}  // namespace

static void EmptySlot(TextureSlot* s) {
  memset(s, 0, sizeof *s);
  s->Opacity = 100;
  s->FullOnRenderer = 1;
}

QEL::QEL() : QELFields{} {
  for (int i = 0; i < SCENE_CLONES; ++i) {
    Clones[i].WorldMatrix.Id();
    Clones[i].Drawn = 1;
  }
  ViewMatrix.Id();
  EyeMatrix.Id();
  SecondaryBaseMatrix.Id();
  placementMatrix.Id();
  drawMethodStatic = -1;
  environmentTexture = -1;
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n) EffectReference[n] = -1;
  for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k) ScriptShaderKinds[k] = -1;
  for (int n = 0; n < SCENE_OBJECTS; ++n) PhysicFollowed[n] = -1;
  for (auto& list : WorldLightList) list[0] = list[1] = list[2] = -1;
  for (int& e : AddedEnvironments) e = -666;

  memset(AddedVisible, 1, sizeof AddedVisible);
  memset(WorldVisible, 1, sizeof WorldVisible);
  memset(AddedAnimated, 1, sizeof AddedAnimated);
  memset(WorldAnimated, 1, sizeof WorldAnimated);
  memset(WorldAttribute, 1, sizeof WorldAttribute);
  for (int i = 0; i < SCENE_PENUMBRAS; ++i) LightPenumbra[i] = 0.042f;
  for (int i = 0; i < SCENE_OBJECTS; ++i) TextureCollisionTest[i] = 1;

  for (int s = 0; s < SCENE_SLOTS; ++s) {
    EmptySlot(&Textures[s]);
    EmptySlot(&BumpMaps[s]);
    AlphaOverrideValue[s] = 100;
    DeferredJobs[s].State.store(-1, std::memory_order_relaxed);
  }

  RenderTarget = 13;
  RawDataInMemory = 1;
  for (int k = 0; k < 4; ++k) GroupMasks[k] = 15;
  UnderwaterColor.Init(0.35f, 0.35f, 0.8f);
  Ambient.Init(0.1f, 0.1f, 0.1f, 1.0f);
  AmbientSecond = Ambient;
  DayLightColor.Init(1.0f, 1.0f, 0.9f);
  DayLightVector.Init(1.2f, 1.0f, -1.3f);
  {
    float n = sqrtf(DayLightVector.x * DayLightVector.x + DayLightVector.y * DayLightVector.y +
                    DayLightVector.z * DayLightVector.z);
    DayLightVector.Init(DayLightVector.x / n, DayLightVector.y / n, DayLightVector.z / n);
  }
  LightmapSize = DEF_SIZE_LIGHTMAP_INIT;
  DrawEachEnviro = 1;
  BumpMapsOn = 1;
  CleanWorld = QELFields::CleanAdded = CleanLights = CleanVegetals = 1;
  CleanTextures = CleanInsideFiles = CleanLightmapData = 1;
  CamYDep = -512;
  CamZoom = 500000.0f;
  Focus = FocusOld = -1;
  VegetalMode = -1;
  EnviroSurface = 50038;
  SceneMode = 1;
  ReflectionVBMode = 1;
  LightmapSwitch = 1;
  VegetalShadowBase = 1700;
  VegetalShadowQuality = 1;
  DynamicLightingData = 1;
  ZFar = 10000.0f;
  ZFarShadows = 10000.0f;
  ZFarLOD = -1.0f;
  ZFarParticles = 10000.0f;
  DrawClones[0] = DrawClones[1] = DrawClones[2] = 1;
  WaterLevel = -666.0f;
  Clipping = 1.0f;
  SameShaderForLOD = 1;
  LightDrawThreshold = 4.9f;
  IgnoreTextureKeywords = 1;
  ShadowPasses = 1;
  LoadRebuild = 1;
  DynamicLightBounds = 1;
  ImpostorsOn = 1;
  MetaballsPercent = 27;
  MetaballsPotential = 35;
  MetaVegetation = 1;

  ScaleBuffer = static_cast<unsigned char*>(malloc(262144));
  SetLowPrecision();

  resetClones();
  SetToNull();
  CleanUpdates();
  init_shaders();
}

static void FreeGenerator(CGenerator*& g) {
  DeleteGenerator(g);
  g = nullptr;
}

QEL::~QEL() {
  WaitThreads();
  if (SceneSlotsBound(this)) SceneSlotsBind(nullptr);
  FreeTetra();
  FreeGenerator(Generator);
  for (int t = 0; t < SCENE_THREADS; ++t) FreeGenerator(Generators[t]);
  free(RandomShadowsBuffer);
  RandomShadowsBuffer = nullptr;
  free(ScaleBuffer);
  ScaleBuffer = nullptr;
  for (int k = 0; k < 4; ++k) {
    free(ScriptTexts[k]);
    ScriptTexts[k] = nullptr;
  }
  free(AutoSavingFileName);
  AutoSavingFileName = nullptr;
  free(EditLogText);
  EditLogText = nullptr;
  FreePhysicEnvironments();
  DeleteObject(VoxelObject);
  VoxelObject = nullptr;
}

int QEL::GetIndexTextureNotUsed() {
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (!Textures[s].Present) return s;
  return -1;
}

void InitCloneRecord(Clone* c) {
  if (!c) return;
  c->Position.Init(0, 0, 0);
  c->Rotation.Init(0, 0, 0);
  c->Scale.Init(1, 1, 1);
  c->TagPosition.Init(0, 0, 0);
  c->Source = -1;
  c->CloneKind = 0;
  c->CastShadow = 1;
  c->Key1 = c->Key2 = 0;
  c->FirstInterpolation = 0;
  c->SecondKey1 = c->SecondKey2 = 0;
  c->SecondInterpolation = 0;
  c->Interpolation = 0;
  c->TwoAnimations = 0;
  c->PivotsMode = 0;
  c->GroundPlaced = 0;
  c->ShaderIndex = c->ShadowShaderIndex = -1;
  c->ShaderFunction = c->ShadowShaderFunction = nullptr;
  c->PreShader = c->PreShaderShadows = nullptr;
  c->GenerateFunction = c->Method = nullptr;
  delete[] c->Pivots;
  c->Pivots = nullptr;
  c->DeformablePivot = 0;
  c->Deformable = -1;  // none
  c->DrawEnviro = 1;
  c->OnlyShadow = 0;
  c->ForceDraw = 0;
  c->VSParam.Init(0, 0, 0, 0);
  c->PSParam.Init(0, 0, 0, 0);
  for (int k = 0; k < 4; ++k) {
    c->Values[k] = 0;
    c->FloatValues[k] = 0;
  }
  c->Param = 0;
  c->OptimizedOcclusion = 0;
  c->OcclusionRadius = -1.0f;
  c->OcclusionCentre.Init(0, 0, 0);
  c->Height = 1.5f;
  FreePhysicProp(c->Prop);
  c->Prop = nullptr;
}

void FreeCloneRecord(Clone* c) {
  if (!c) return;
  InitCloneRecord(c);
  delete c;
}

void QEL::resetClone(int n) {
  if (n < 0 || n >= SCENE_CLONES) return;
  if (Clones[n].Prop) BodyLeavesEnvironments(Clones[n].Prop->Body);
  InitCloneRecord(&Clones[n]);
  clonePivotsLength[n] = 0;
}

void QEL::resetClones() {
  for (int n = 0; n < SCENE_CLONES; ++n) resetClone(n);
  nbClones = 0;
}

void QEL::SetSurface(int code) { RenderTarget = code; }

void QEL::shaders_null() {
  for (int k = 0; k < SCENE_EFFECTS; ++k) SceneEffects[k] = nullptr;
}

void QEL::init_shaders() {
  for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k) ScriptShaders[k] = nullptr;
  nbScriptShaders = 0;
}


void FillPrecalcColors() {
  for (int v = 0; v < 256; ++v) {
    float f = v / 255.0f;
    f = f * f;
    f = f * f;
    precalc_colors[0][v] = static_cast<int>(f * 255.0f);
    precalc_colors[1][v] = static_cast<int>((v / 65536.0f) * static_cast<float>(v * v));
    precalc_colors[2][v] = static_cast<int>(static_cast<float>(v * v) / 256.0f);
  }
}

void FreeInsideFiles(CList<QELFile>* files) {
  for (CElement<QELFile>* e = files->First; e; e = e->next) {
    e->data.name[0] = 0;
    free(e->data.data);
    e->data.data = nullptr;
  }
  files->Free();
}

void QELFREENODEARRAY(CNode** nodes, int count) {
  int end = count < 0 ? 0 : (count > static_cast<int>(SCENE_NODES) ? static_cast<int>(SCENE_NODES) : count);
  for (int k = 0; k < end; ++k) {
    CNode* n = nodes[k];
    if (!n) continue;
    // The same node may stand twice: delete it once.
    for (int m = k; m < end; ++m)
      if (nodes[m] == n) nodes[m] = nullptr;
    delete n;
  }
}

void QELFREENODEARRAY(CNode** nodes) { QELFREENODEARRAY(nodes, SCENE_NODES); }
