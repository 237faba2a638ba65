// The scene calculation and the one-thread relighting step machine.
#include "scene/lighting/calculate.h"

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/polygons/triangulation.h"  // Required for: TRIANGULARISATION_ERROR
#include "render/api.h"
#include "scene/editorhooks.h"            // Required for: SendMessage()
#include "scene/lighting/pools.h"
#include "scene/properties.h"  // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/scenehooks.h"  // Required for: the calculation window's hooks

int THREADSCALC = 1;
int EXITTH = 0;
float SPENT_TIME = 0;
int calculated_now = 0;
int processing_world_illumination = 0;
char str_error_bspapply[CALCULATE_ERROR_SIZE];
int SCENE_CALCULATED = 0;
BspApplyProgressInit fonction_progress_bspapply_init = nullptr;
BspApplyProgressStep fonction_progress_bspapply_step = nullptr;
QEL* CalculationScene = &Scene;

namespace {

constexpr int CALCULATE_BUTTON = 40115;

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double passStart = 0;

int Count(int n) { return n < 0 ? 0 : (n > SCENE_OBJECTS ? SCENE_OBJECTS : n); }
int Worlds(const QEL* q) { return Count(q->nbWorld); }
int Addeds(const QEL* q) { return Count(q->nbAdded); }
int Lights(const QEL* q) {
  const int n = q->Renderer ? q->Renderer->lightCount : 0;
  return n < 0 ? 0 : (n > SCENE_LIGHTS ? SCENE_LIGHTS : n);
}

bool LightMapped(const QEL* q, int i) {
  const CObject3D* o = q->World[i];
  return o && !q->WorldTrees[i] && q->WorldNodesCount[i] == 0 && o->nKeys == 0;
}
bool GetsBuffer(const QEL* q, int i) { return q->World[i] && !q->WorldTrees[i] && q->WorldNodesCount[i] == 0; }
int ShadowMode(const QEL* q) { return q->ShadowsInLightmaps == 0 ? 1 : 0; }

void Aborted() {
  CalculationResult("Aborted.");
  EXITTH = 1;
  processing_world_illumination = -1;
}

// Stage 1: releases what the pass rebuilds and prepares the scene. False when
// the scene has no world object.
bool Prepare(QEL* q) {
  const int cores = PoolProcessorCount();
  NBTH = VertexBufferWorkerCount(cores);
  LM_NBTH = LightmapWorkerCount(cores);
  for (int i = 0; i < SCENE_THREADS; ++i) indexth[i] = LM_indexth[i] = i;
  EXITTH = 0;
  SPENT_TIME = 0;
  passStart = Now();
  calculated_now = 1;
  str_error_bspapply[0] = 0;
  memset(q->VertexBufferFailed, 0, sizeof q->VertexBufferFailed);
  q->ShadowMapsVegetalsKill();
  q->LightMapsKill();
  if (q->Renderer) q->Renderer->ReleaseLightmaps();
  q->InitLightmaps();
  q->ResetWorldObjectsAndTexturesSuperRendu();
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (q->Textures[s].Present && !q->BumpMaps[s].Present) q->BumpMapVoid(s);
  for (int i = 0; i < Worlds(q); ++i)
    if (q->World[i]) q->World[i]->Calculate();
  q->CalcLinks();
  q->Boxes();
  q->VertexBufferThreadsOff = THREADSCALC ? 0 : 1;
  TRIANGULARISATION_ERROR.store(0);
  if (Worlds(q) == 0) {
    if (THREADSCALC) THREADS_LIGHTING.store(0);
    return false;
  }
  count_number_of_triangularisation.store(0);
  return true;
}

// Stage 2: the day-light tree when an exterior object is light-mapped, then
// every light's. False on an abort.
bool ShadowTrees(QEL* q) {
  bool exterior = false;
  for (int i = 0; i < Worlds(q) && !exterior; ++i) exterior = LightMapped(q, i) && q->World[i]->Status == 2;
  if (exterior) q->CalculeBSPDayLight();
  CalculationProgress(1, 0);
  const int n = Lights(q);
  for (int l = 0; l < n; ++l) {
    q->CalculeBSPLight(l);
    CalculationProgress(1, (float)(l + 1) / (float)(n + 1));
    if (EXITTH) break;
  }
  CalculationProgress(1, 1);
  return !EXITTH;
}

// Stage 3: the light maps; the pooled bake cannot be interrupted.
bool LightMaps(QEL* q) {
  const int W = Worlds(q);
  if (THREADSCALC) q->DuplicateBaseBSP();
  CalculationProgress(2, 0);
  if (THREADSCALC) {
    // The numbers are reserved in table order before any worker starts.
    const int workers = LightmapWorkerCount(PoolProcessorCount());
    std::vector<int> mapped;
    for (int i = 0; i < W; ++i)
      if (LightMapped(q, i)) mapped.push_back(i);
    q->CreateLightmapWorldObjects1(mapped.data(), (int)mapped.size(), workers);
    q->PrepareLightmapWorkers();
    LM_THStart(q, workers);
    for (int i = 0; i < W; ++i) {
      if (LightMapped(q, i)) LM_THGive(i);
      if (i % 4 == 0) CalculationProgress(2, (float)i / (float)W);
    }
    LM_THFinish();
    LM_THREADS.store(0, std::memory_order_release);
    LM_THWaitThreads();
    q->UploadLightmapWorldObjects();
  } else {
    for (int i = 0; i < W; ++i) {
      if (LightMapped(q, i)) q->CreateLightmapWorldObject(i);
      if (i % 4 == 0) CalculationProgress(2, (float)i / (float)W);
      if (EXITTH) break;
    }
  }
  CalculationProgress(2, 1);
  return !EXITTH;
}

void StopBufferPool(QEL* q) {
  THFinish();
  THREADS_LIGHTING.store(0, std::memory_order_release);
  THWaitThreads();
  q->CleanGenerators();
}

// Stage 4: the world objects' drawing copies and buffers; on the pool the
// copies come from the workers and the buffers from this thread afterwards.
bool VertexBuffers(QEL* q) {
  const int W = Worlds(q);
  if (THREADSCALC) THStart(q, VertexBufferWorkerCount(PoolProcessorCount()));
  CalculationProgress(3, 0);
  TRIANGULARISATION_ERROR.store(0);
  for (int w = 0; w < W; ++w) {
    if (GetsBuffer(q, w)) {
      if (THREADSCALC) {
        THGive(w);
      } else {
        TRIANGULARISATION_ERROR.store(0);
        q->CreateVertexBuffer(w, ShadowMode(q));
      }
    }
    if (w % 4 == 0) CalculationProgress(3, (float)w / (float)(W + 2));
    if (EXITTH) {
      if (THREADSCALC) StopBufferPool(q);
      return false;
    }
  }
  if (!THREADSCALC) return true;
  CalculationProgress(3, (float)(W + 1) / (float)(W + 2));
  StopBufferPool(q);
  for (int i = 0; i < W; ++i) {
    if (!q->World[i]) continue;
    if (q->WorldTrees[i])
      q->CalculateBonesDrawingVertexBuffer(i);
    else if (q->WorldNodesCount[i] == 0)
      q->FinalizeVertexBuffer(i);
  }
  CalculationProgress(3, 1);
  return true;
}

// The failed objects' list, from the bytes their jobs left.
void ListFailures(QEL* q) {
  std::vector<int> failed;
  for (int w = 0; w < Worlds(q); ++w)
    if (q->VertexBufferFailed[w]) failed.push_back(w);
  FailedObjectsText(failed.data(), (int)failed.size(), str_error_bspapply, sizeof str_error_bspapply);
}

// Stage 5: added objects' textures, buffers and property texts, then the bump
// maps, vegetal shadow maps and emitter projections.
void AddedObjects(QEL* q) {
  const int A = Addeds(q);
  for (int i = 0; i < A; ++i) {
    CObject3D* o = q->Added[i];
    if (!o || !o->Faces || o->nFaces <= 0) continue;
    for (int f = 0; f < o->nFaces; ++f) {
      const int t = o->Faces[f].nT;
      const bool usable = t >= 0 && t < SCENE_SLOTS && q->Renderer && q->Renderer->IsActiveTexture(t) &&
                          q->Textures[t].Present;
      if (!usable) o->Faces[f].nT = 0;
    }
  }
  for (int i = 0; i < A; ++i) q->CreateVertexBufferAdded(i, 0);
  for (int i = 0; i < A; ++i) FSM_Execute(q, i);
  SCENE_CALCULATED = 1;
  q->CompleteBumpMap();
  q->ShadowMapsVegetalsInit();
  q->LightMapsInit();
}

// Stage 6: the result text.
void Report(QEL* q) {
  if (EXITTH) {
    Aborted();
    return;
  }
  q->Boxes();
  for (int i = 0; i < Worlds(q); ++i)
    if (q->World[i]) q->World[i]->Calculated = 1;
  for (int i = 0; i < Addeds(q); ++i)
    if (q->Added[i]) q->Added[i]->Calculated = 1;
  SPENT_TIME = (float)(Now() - passStart);
  ListFailures(q);
  static char text[CALCULATE_ERROR_SIZE + 256];
  if (TRIANGULARISATION_ERROR.load() || str_error_bspapply[0])
    snprintf(text, sizeof text,
             "Bugs in trangularisation...\r\nTime spent: %3.3fs\r\n[%s]\r\n\r\n- Convert some World object to "
             "Added.\r\n\r\n- Try to do corrections on geometry with OEF or DEF.",
             SPENT_TIME, str_error_bspapply);
  else
    snprintf(text, sizeof text, "Correct processing !\r\nTime spent: %3.3fs", SPENT_TIME);
  CalculationResult(text);
  EXITTH = 1;
  processing_world_illumination = -1;
}

}  // namespace

void FailedObjectsText(const int* objects, int count, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  // Room is kept past the limit for the mark and the count.
  const int limit = size - 32 < CALCULATE_ERROR_LIMIT ? size - 32 : CALCULATE_ERROR_LIMIT;
  int used = 0;
  for (int k = 0; k < count; ++k) {
    char entry[32];
    const int n = snprintf(entry, sizeof entry, k == 0 ? "(%d)" : ",(%d)", objects[k]);
    if (used + n > limit) {
      snprintf(out + used, (size_t)(size - used), ",...%d", count - k);
      return;
    }
    memcpy(out + used, entry, (size_t)n + 1);
    used += n;
  }
}

void ThreadDialog(void*) {
  QEL* q = CalculationScene;
  if (!q) {
    EXITTH = 1;
    processing_world_illumination = -1;
    return;
  }
  if (Prepare(q)) {
    if (!ShadowTrees(q) || !LightMaps(q) || !VertexBuffers(q)) {
      Aborted();
      return;
    }
  }
  AddedObjects(q);
  Report(q);
}

void InitThreadProcessing() {
  if (processing_world_illumination > 0) return;
  fonction_progress_bspapply_init = nullptr;
  fonction_progress_bspapply_step = nullptr;
  processing_world_illumination = 1;
  TRIANGULARISATION_ERROR.store(0);
  EXITTH = 0;
  ThreadDialog(nullptr);
  if (CalculationScene) CalculationScene->SuperRendu = 1;
  SendMessage(1, 12, CALCULATE_BUTTON, 3);
}

void ProgressionCalcul(int stage) {
  THREADSCALC = 1;
  QEL* q = CalculationScene;
  if (!q) return;
  switch (stage) {
    case 1: Prepare(q); break;
    case 2: ShadowTrees(q); break;
    case 3: LightMaps(q); break;
    case 4: VertexBuffers(q); break;
    case 5: AddedObjects(q); break;
    case 6: Report(q); break;
    default: break;
  }
}

void QEL::CalculeBSPDayLight() { CalculeBSPDayLight(DayLightMode); }
void QEL::CalculeBSPLight(int light) { CalculeBSPLight(light, 1.0f, 1.0f); }

void QEL::Init_CalculateLighting() {
  LightingStep = 0;
  // The steps build each buffer whole on this thread.
  VertexBufferThreadsOff = 1;
  if (Renderer) Renderer->ReleaseLightmaps();
  InitLightmaps();
  for (int i = 0; i < Worlds(this); ++i)
    if (World[i]) World[i]->Calculate();
  CalcLinks();
  Boxes(-1);
}

bool QEL::Do_CalculateLighting() {
  const bool done = Step(LightingStep);
  LightingStep++;
  return done;
}

bool QEL::Step(int i) {
  if (i == 0) CalculeBSPDayLight(DayLightMode);
  if (SuperRendu != 1 || i < 0) return true;
  const int L = Lights(this), W = Worlds(this);
  if (i < L) {
    CalculeBSPLight(i, 1.0f, 1.0f);
    return false;
  }
  if (i < L + W) {
    CreateLightmapWorldObject(i - L);
    return false;
  }
  if (i < L + 2 * W) {
    const int w = i - L - W;
    if (!World[w] || WorldNodesCount[w] != 0) return false;
    if (WorldTrees[w])
      CalculateBonesDrawingVertexBuffer(w);
    else if (World[w]->nKeys != 0)
      CalculateVertexBufferWorldClones(w);
    else
      CreateVertexBuffer(w, ShadowMode(this), BSPLights, BSPDayLight, &Generator);
    return false;
  }
  return true;
}
