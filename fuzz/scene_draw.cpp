// Fuzzes the scene's drawing: a scene file loaded as scene_load loads it, but
// bound to an interface over the recording back end, then one frame per shadow
// method 0 to 3. Lights, links, keys and bone trees come from the file; the
// clones, which scene files do not hold, from a block in front of it.
// Input: byte 0 the clone count (low 3 bits), bit 3 the low-render flag, bit 4
// reflections and mirrors, bit 5 shadows, bit 6 the high shadow level, bit 7 the
// stencil form of the dynamic lights; bytes 1 to 3 the camera (signed, times 2);
// then kCloneBytes per clone; then the file. Each frame runs the pass of its
// method, then the dynamic lights. A frame must leave the renderer's light count
// as it found it, and the device must refuse nothing. After the frames the
// scripts' clone queries run over the records (light, pick and radius of each
// clone and of the numbers either side, the mouse pick) and a bank is saved and
// restored: no fault, and the count stays.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "foundation/globals.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "scene/postload.h"  // Required for: SceneLightmapWorkerCap, SceneBakeFaceCap
#include "scene/qel.h"
#include "scene/sceneio.h"   // Required for: SceneKeyCap, SceneLoadCap
#include "scene_fuzz.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/world/clonebanks.h"
#include "scriptapi/world/clones.h"
#include "shader/vertexprogram.h"

namespace {

constexpr size_t kHeadBytes = 4;
constexpr size_t kCloneBytes = 40;
constexpr int kMaxPivots = 8;
// Scenes with more objects or faces are loaded but not drawn: four frames of
// them would not stay fast.
constexpr int kDrawnObjects = 64;
constexpr int kDrawnFaces = 4096;

short S16(const uint8_t* p) { return (short)(p[0] | p[1] << 8); }

void ReadClone(QEL* q, int j, const uint8_t* p) {
  q->resetClone(j);
  Clone& c = q->Clones[j];
  c.CloneKind = p[0] & 7;  // 0 to 3 are kinds, the rest none
  const uint8_t f = p[1];
  c.CastShadow = f & 1;
  c.TwoAnimations = (f >> 1) & 1;
  c.PivotsMode = (f >> 2) & 3;
  c.OnlyShadow = (f >> 4) & 1;
  c.OptimizedOcclusion = (f >> 5) & 1;
  c.DrawEnviro = (f >> 6) & 1;
  c.GroundPlaced = (f >> 7) & 1;
  c.Source = S16(p + 2);
  c.Key1 = S16(p + 4);
  c.Key2 = S16(p + 6);
  c.SecondKey1 = S16(p + 8);
  c.SecondKey2 = S16(p + 10);
  c.Interpolation = p[12] / 255.0f;
  c.FirstInterpolation = p[13] / 255.0f;
  c.SecondInterpolation = p[14] / 255.0f;
  const int pivots = p[15] % (kMaxPivots + 1);
  if (pivots > 0) {
    c.Pivots = new CMatrix[pivots];
    for (int k = 0; k < pivots; ++k) {
      c.Pivots[k].Id();
      c.Pivots[k].Translation((float)k, 0, 0);
    }
  }
  q->clonePivotsLength[j] = pivots;
  c.ShaderIndex = S16(p + 16);
  c.ShadowShaderIndex = S16(p + 18);
  c.Tag = S16(p + 20);
  c.ForceDraw = S16(p + 22);
  c.Position.Init(S16(p + 24) / 16.0f, S16(p + 26) / 16.0f, S16(p + 28) / 16.0f);
  c.Rotation.Init((int8_t)p[30] * 3.0f, (int8_t)p[31] * 3.0f, (int8_t)p[32] * 3.0f);
  c.Scale.Init(p[33] / 32.0f, p[34] / 32.0f, p[35] / 32.0f);
  c.OcclusionRadius = S16(p + 36) / 16.0f;
  c.Height = p[38] / 8.0f;
  c.TagPending = p[39] & 1;
  c.Deformable = (p[39] >> 1) & 1;
  c.DeformablePivot = (short)((int8_t)p[39] >> 2);
}

void CloneQueries(QEL* q) {
  QEL* actual = ActualScene;
  ActualScene = q;
  const int count = q->nbClones;
  Variable a[1];
  for (int j = -1; j <= count; ++j) {
    a[0] = Variable();
    a[0].ival = j;
    script_get_clone_light(a);
    script_is_clone_picked(a);
    script_get_clone_radius(a);
  }
  script_wich_clone_picked_mouse(a);
  // Bank 5 saved and restored, bank 64 refused.
  a[0] = Variable();
  a[0].ival = 5;
  script_set_clone_bank(a);
  script_get_clone_bank(a);
  a[0].ival = 64;
  script_get_clone_bank(a);
  if (q->nbClones != count) __builtin_trap();
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  FreeCloneBanks();
  ActualScene = actual;
}

void FreeClones(QEL* q) {
  const int n = q->nbClones < 0 ? 0 : q->nbClones > SCENE_CLONES ? SCENE_CLONES : q->nbClones;
  for (int j = 0; j < n; ++j) q->resetClone(j);
  q->nbClones = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeadBytes || size > kFuzzSceneBytes) return 0;
  C3DAPI* api = FuzzRecordingRenderer();
  QEL* q = FuzzScene();
  DuzodClearLog();
  FreeClones(q);
  FuzzEmptyScene(q, api);

  const int clones = data[0] & 7;
  const bool lowRender = (data[0] & 8) != 0;
  const bool reflections = (data[0] & 0x10) != 0;
  const bool shadows = (data[0] & 0x20) != 0;
  const int shadowLevel = shadows ? ((data[0] & 0x40) ? 2 : 1) : 0;
  const bool stencilLights = (data[0] & 0x80) != 0;
  const CVector camera{(int8_t)data[1] * 2.0f, (int8_t)data[2] * 2.0f, (int8_t)data[3] * 2.0f};
  size_t at = kHeadBytes;
  if (size - at < clones * kCloneBytes) return 0;
  const uint8_t* cloneBytes = data + at;
  at += clones * kCloneBytes;

  q->DayLightMode = (int)(size & 1);
  memset(&q->Header, 0, sizeof q->Header);
  std::vector<char> image;
  FuzzSceneImage(image, data + at, size - at);
  q->Load("fuzz.qel", 0x400 | 0x10000);
  MyFILEBuffer = nullptr;

  const bool fast = q->nbWorld <= kDrawnObjects && q->nbAdded <= kDrawnObjects &&
                    FuzzFaces(q->World, q->nbWorld) + FuzzFaces(q->Added, q->nbAdded) <= kDrawnFaces;
  if (fast) {
    for (int j = 0; j < clones; ++j) ReadClone(q, j, cloneBytes + j * kCloneBytes);
    q->nbClones = clones;
    q->clonesEnabled = 1;
    q->DrawClones[0] = 1;
    q->Camera = camera;
    q->Target = CVector{0, 0, 0};
    api->SetViewport(0, 0, 64, 48);
    api->SetProjection();
    CMatrix view;
    view.View(camera, CVector{-camera.x, -camera.y, -camera.z + 1}, 0);
    api->LoadViewMatrix(view);
    q->ZFarShadows = 100;
    static const bool built = [q] {  // every method's effects, once
      const int method = q->shadowsMethod;
      q->shadowsMethod = 3;
      q->shaders_init();
      q->shadowsMethod = method;
      return true;
    }();
    (void)built;
    q->shaders_init();
    for (int method = 0; method <= 3; ++method) {
      q->shadowsMethod = method;
      const int lights = api->lightCount;
      if (!api->BEGIN()) __builtin_trap();
      q->Draw(camera, q->Target, 64, 48, 0, false, reflections, shadows, reflections, shadowLevel, lowRender);
      q->DrawDynamicLighting(stencilLights);
      api->END();
      if (api->lightCount != lights || api->lightCount < 0 || api->lightCount > RENDER_LIGHTS) __builtin_trap();
      if (DuzodValidationFailures() != 0) {
        fprintf(stderr, "method %d: %s", method, DuzodValidationMessages().c_str());
        __builtin_trap();
      }
    }
    CloneQueries(q);
  }
  FreeClones(q);
  DuzodClearLog();
  return 0;
}
