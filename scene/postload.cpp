// The steps after the sections of a scene load (bounds, links, deferred
// textures, light maps computed at load, flat bump maps, automatic save, vertex
// buffers, final flags), the light test built on the visibility walk, and the
// light-map workers.
#include "scene/postload.h"

#include <math.h>
#include <sched.h>
#include <initializer_list>
#include <utility>
#include <vector>
#include <system_error>
#include <stdlib.h>
#include <string.h>

#include "foundation/matrix.h"
#include "foundation/rsqrt.h"
#include "scene/drawhelpers.h"
#include "mesh/builder/builder.h"  // Required for: CGenerator
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/lighting/lightbsp.h"        // Required for: CBSPLight::LightObject
#include "scene/sceneio.h"
#include "scene/lighting/bounds.h"

using namespace scenebounds;

int SceneLightmapWorkerCap = SCENE_THREADS;
int SceneBakeFaceCap = 0x7FFFFFFF;

namespace {


void Progress(QEL* q, const char* text, float fraction) {
  if (q->loadProgress) q->loadProgress(text, fraction);
}

void SetColours(CObject3D* o, float alpha) {
  for (int v = 0; v < Vertices(o); ++v) o->Vertices[v].Diffuse.Init(1, 1, 1, alpha);
}

void Release(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

// The main and reflection buffers, the reflection one shared or not.
void ReleaseMain(QEL* q, int i) {
  if (q->WorldEdgesVB[i] == q->WorldVB[i]) q->WorldEdgesVB[i] = nullptr;
  Release(q->WorldVB[i]);
  Release(q->WorldEdgesVB[i]);
}

// The matrix of a world object: rotation in degrees, then its position.
void Box(CObject3D* o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot);
  m.Translation(o->Coo);
  float* b = o->Bounds;
  b[0] = b[1] = o->Coo.x;
  b[2] = b[3] = o->Coo.y;
  b[4] = b[5] = o->Coo.z;
  for (int v = 0; v < Vertices(o); ++v) GrowBox(b, o->Vertices[v].Stok * m);
}

// The light-map size of a load that computes its light maps.
int BakeSize(const QEL* q, unsigned options) {
  if (q->DayLightMode != 1) return 16;
  return (options & 0x20) ? 4 : (options & 0x10) ? 16 : 8;
}

bool Eligible(const QEL* q, int i) {
  const CObject3D* o = q->World[i];
  return o && !q->WorldTrees[i] && q->WorldNodesCount[i] == 0 && o->nKeys == 0;
}

// Light maps computed at load on the worker pool.
void Bake(QEL* q, unsigned options) {
  const int size = BakeSize(q, options);
  SetLightMapSize(size);
  q->LightmapSize = size;
  q->InitLightmaps();
  const int n = WorldCount(q);
  bool exterior = false;
  for (int i = 0; i < n; ++i) exterior = exterior || (Eligible(q, i) && q->World[i]->Status == 2);
  unsigned cores = std::thread::hardware_concurrency();
  int workers = cores < 1 ? 1 : cores > SCENE_THREADS ? SCENE_THREADS : (int)cores;
  if (workers > SceneLightmapWorkerCap) workers = SceneLightmapWorkerCap < 0 ? 0 : SceneLightmapWorkerCap;
  const bool shadows = q->DayLightMode != 1 || q->ShadowsInLightmaps;
  std::vector<int> reserved, baked;
  for (int i = 0; i < n; ++i) {
    if (!Eligible(q, i)) continue;
    baked.push_back(i);
    if (Faces(q->World[i]) <= SceneBakeFaceCap) {
      reserved.push_back(i);
    } else {
      q->World[i]->Properties[6] = q->World[i]->Properties[7] = q->World[i]->Properties[8] = 0;
      q->WorldLightGroup[i][1] = 0;
    }
  }
  // The trees and the reservation share the workers.
  if (shadows)
    q->CalculeShadowTreesAndReserve(exterior, q->DayLightMode, 1, workers < 1 ? 1 : workers, reserved.data(),
                                    (int)reserved.size());
  else
    q->CreateLightmapWorldObjects1(reserved.data(), (int)reserved.size(), workers);
  // Copies for the workers (slot 0 serves the loading thread when none starts).
  q->DuplicateBaseBSP(workers < 1 ? 1 : workers);
  q->PrepareLightmapWorkers();
  // With no worker started the loading thread bakes.
  LM_THStart(q, workers);
  for (int i : LightmapJobOrder(q, baked.data(), (int)baked.size())) LM_THGive(i);
  LM_THFinish();
  LM_THREADS.store(0, std::memory_order_release);
  LM_THWaitThreads();
  q->UploadLightmapWorldObjects();
  q->CleanGenerators();
  // The drawing copies take the numbers of their objects' faces (without a
  // renderer there are no light maps: the copies keep the file's).
  for (int i = 0; q->Renderer && i < n; ++i) {
    const CObject3D* o = q->World[i];
    CObject3D* copy = q->WorldParts[i];
    if (!Eligible(q, i) || q->WorldLightingMode[i] != 0 || !copy || Faces(copy) != Faces(o)) continue;
    for (int f = 0; f < Faces(o); ++f) {
      copy->Faces[f].nL = o->Faces[f].nL;
      copy->Faces[f].nLV = o->Faces[f].nLV;
    }
  }
}

// Light-map coordinates fitted inside their pages, half a texel in from each side.
void FitCoordinates(QEL* q) {
  const int pages = q->Renderer && q->Renderer->lightmaps ? q->Renderer->lightmaps->Count() : 0;
  int* factor = (int*)calloc((size_t)pages + 1, sizeof(int));
  if (!factor) return;
  for (int p = 0; p < pages; ++p) factor[p] = (*q->Renderer->lightmaps)[p]->cellsX;
  const float s = (float)SIZE_LIGHTMAPS;
  const float low[3] = {0.125f, 0.0625f, 0.03125f}, high[3] = {0.875f, 0.9375f, 0.96875f};
  float a[3], b[3];
  for (int j = 0; j < 3; ++j) {
    const float side = s * (float)(1 << j) / 4.0f;
    a[j] = 2.0f / (s * (float)(1 << j));
    b[j] = (side - 0.5f) / side;
  }
  for (int i = 0; i < WorldCount(q); ++i) {
    CObject3D* c = q->WorldParts[i];
    if (!c || Faces(c) == 0 || Vertices(c) == 0) continue;
    int* last = (int*)malloc(sizeof(int) * (size_t)c->nVertices);
    if (!last) break;
    for (int v = 0; v < c->nVertices; ++v) last[v] = -1;
    for (int f = 0; f < c->nFaces; ++f) {
      CFace& face = c->Faces[f];
      // A page the renderer does not have is page 0 (pages count and count + 1
      // would read past the factor table).
      if (face.nL >= pages || face.nL < 0) face.nL = 0;
      if (c->Status != 2 && face.nL == 0) face.nL = pages > 3 ? 3 : 0;
      for (int k : {face.v0, face.v1, face.v2})
        if (k >= 0 && k < c->nVertices) last[k] = f;
    }
    for (int v = 0; v < c->nVertices; ++v) {
      if (last[v] < 0) continue;
      int f = factor[c->Faces[last[v]].nL];
      if (f >= 6) f = 1;
      if (f == 0 || f == 3) continue;
      const int j = f == 2 ? 1 : f == 4 ? 2 : 0;
      CVector2& t = c->Vertices[v].Map2;
      t.x = a[j] + (t.x - low[j]) * (b[j] - a[j]) / (high[j] - low[j]);
      t.y = a[j] + (t.y - low[j]) * (b[j] - a[j]) / (high[j] - low[j]);
    }
    free(last);
  }
  free(factor);
}

// The first face of a present animated texture (kind 1) with flag byte 0, -1 none.
int AnimatedTexture(const QEL* q, const CObject3D* o) {
  for (int f = 0; f < Faces(o); ++f) {
    const int t = o->Faces[f].nT;
    if (t >= 0 && t < SCENE_SLOTS && q->Textures[t].Present && q->Textures[t].TextureKind == 1 &&
        o->Faces[f].flags == 0)
      return t;
  }
  return -1;
}

// The drawing and reflection buffers of a light-mapped object.
void BuildLit(QEL* q, int i, CObject3D* o, CLightmap** maps) {
  C3DAPIBASE* r = q->Renderer;
  ReleaseMain(q, i);
  if (q->WorldLightingMode[i] != 0) {
    for (int f = 0; f < Faces(o); ++f) o->Faces[f].tag += 8 * o->Faces[f].nL;
    o->CalculateNormals(-1);
    for (int f = 0; f < Faces(o); ++f) o->Faces[f].tag &= 7;
    q->WorldVB[i] = r->CreateMultiGroupFrom(o, 0x20008D);
    q->WorldEdgesVB[i] = q->CreateReflectVBSM(o, q->WorldVB[i]);
    return;
  }
  const unsigned b = q->BumpMapsOn ? 1u : 0u, e = q->Displacement ? 1u : 0u;
  q->WorldVB[i] = r->CreateMultiGroupFrom(o, (b << 10) | (e << 18) | (e << 3) | 0x200287u, maps);
  q->WorldEdgesVB[i] = q->CreateReflectVB(o, q->WorldVB[i]);
}

void BuildWorldBuffers(QEL* q, int i, CLightmap** maps) {
  CObject3D* o = q->World[i];
  CObject3D* copy = q->WorldParts[i];
  C3DAPIBASE* r = q->Renderer;
  if (!o) return;
  if (copy) {
    memcpy(copy->ReflectionNb, o->ReflectionNb, sizeof o->ReflectionNb);
    copy->nPlanes = o->nPlanes;
  }
  if (q->WorldTrees[i]) {
    q->CalculateBonesDrawingVertexBuffer(i);
    return;
  }
  if (q->DayLightMode != 0 && q->SceneMode && q->DynamicLightingData && o->nKeys == 0 && copy) {
    // Of the copy the main buffer draws, as the lit passes need.
    Release(q->WorldDynamicVB[i]);
    q->WorldDynamicVB[i] = q->DynamicLightBuffer(i, copy);
  }
  if (q->DayLightMode > 0 && o->nKeys != 0) {
    if (q->CloneBuffersSwitch) q->CalculateVertexBufferWorldClones(i);
    return;
  }
  if (q->DayLightMode > 0) {
    if (!copy) return;
    const int animated = AnimatedTexture(q, o);
    if (animated >= 0) {
      CObject3D* rest = copy->DuplicateSelected_nT2(~animated);
      if (!rest || Faces(rest) == 0) {
        ReleaseMain(q, i);
      } else {
        SetColours(rest, 1.0f);
        BuildLit(q, i, rest, maps);
      }
      DeleteObject(rest);
      return;
    }
    if (!q->SceneMode) o->nPlanes = copy->nPlanes = 0;
    SetColours(copy, q->VertexAlpha);
    BuildLit(q, i, copy, maps);
    return;
  }
  if (o->nKeys > 0) q->CalculateVertexBufferWorldClones(i);
  if (copy) SetColours(copy, q->VertexAlpha);
  if (q->WorldTrees[i] || o->nKeys > 0 || !copy) return;
  if (q->WorldLightingMode[i] == 0) {
    const unsigned e = q->Displacement ? 1u : 0u;
    ReleaseMain(q, i);
    q->WorldVB[i] = r->CreateMultiGroupFrom(copy, (e << 18) | (e << 3) | 0x200687u);
    q->WorldEdgesVB[i] = q->CreateReflectVB(copy, q->WorldVB[i]);
  } else {
    BuildLit(q, i, copy, maps);
  }
}

void ClearTreePages(CObject3D* o) {
  for (int f = 0; f < Faces(o); ++f) o->Faces[f].nL = o->Faces[f].nLV = 0;
}

}  // namespace

// The light test ------------------------------------------------------------------

bool QEL::PrimaryLight(int n, int c) {
  if (c < 0) return true;
  const int count = WorldCount(this);
  const int owner = c < SCENE_LIGHTS && BSPLights[c] ? BSPLights[c]->LightObject : -1;
  // The objects seen from the light's own object within two link steps.
  Recurs_CheckVisibility(-1, owner, 0, 2);
  if (owner == n) return true;
  if (n < 0 || n >= count || !World[n]) return false;
  if (World[n]->InView > 0) return true;
  const CVector p = World[n]->Coo;
  for (int i = 0; i < count; ++i)
    if (i != n && World[i] && World[i]->InView > 0 && InsideGrown(p, World[i]->Bounds, 0.1f)) return true;
  return false;
}

// Post-load steps -------------------------------------------------------------------

bool QEL::PostLoad(unsigned options, bool lit) {
  const int nw = WorldCount(this), na = AddedCount(this);
  Progress(this, "post...", 0.65f);
  // A world object's box, face corners and world copies in one visit, while its
  // records are in the cache. The added objects' ground test reads the world
  // copies as they stand before: with added objects the copies wait for it. The
  // corners come out as the reader set them, so none of this reads them changed.
  const bool copiesNow = na == 0;
  for (int i = 0; i < nw; ++i) {
    if (!World[i]) continue;
    Box(World[i]);
    World[i]->SetFaces();
    if (copiesNow) World[i]->Calculate();
  }
  for (int i = 0; i < na; ++i) {
    if (!Added[i]) continue;
    Added[i]->SetFaces();
    Added[i]->CalculateNormals(-1);
    AddedGround[i] = WO_w_added(Added[i]->Coo);
  }
  if (ImportFlag == 1) SuperRendu = 0;

  Progress(this, "compile needed shaders...", 0.7f);
  if (!(options & 0x400)) shaders_init();

  Progress(this, "ligthing and shadows...", 0.75f);
  TextureRawDataOption = Header.TextureOptions & 15;
  HeightmapOption = Header.TextureOptions >> 4;
  if (!DontLoadTextures && Header.RawTextures == 0) StartDeferredTextures((int)options);

  Progress(this, "bounds, links...", 0.7f);
  for (int i = 0; i < nw && !copiesNow; ++i)
    if (World[i]) World[i]->Calculate();
  CalcLinks();
  Boxes(-1);

  if (lit && !ImportFlag) {
    SuperRendu = 1;
    if (Focus < 0) Focus = 0;
    if (Header.LightmapsLayout == 0) {
      Bake(this, options);
      if (DayLightMode == 1 && !(options & 0x10)) FitCoordinates(this);
    }
    Progress(this, "bump map void...", 0.8f);
    for (int s = 0; s < SCENE_SLOTS; ++s)
      if (Textures[s].Present) BumpMapVoid(s);
    if (AutoSavingFileName && AutoSavingFileName[0]) {
      char name[1024];
      snprintf(name, sizeof name, "%s", AutoSavingFileName);
      Save(name, AutoSaving != 0, AutoSavingDelay, AutoSavingSecond != 0, AutoSavingSecondDelay);
      if (Renderer) Renderer->ReleaseLightmapBackups();
    }
    Progress(this, "vertex buffer creations...", 0.9f);
    for (int i = 0; i < nw; ++i)
      if (World[i] && WorldParts[i] && !WorldTrees[i]) {
        memcpy(WorldParts[i]->ReflectionNb, World[i]->ReflectionNb, sizeof World[i]->ReflectionNb);
        WorldParts[i]->nPlanes = World[i]->nPlanes;
      }
    if (!(options & 0x400)) shaders_init();
    if (LoadRebuild && Renderer) {
      const int pages = Renderer->lightmaps ? Renderer->lightmaps->Count() : 0;
      CLightmap** maps = (CLightmap**)calloc((size_t)pages + 1, sizeof(CLightmap*));
      for (int p = 0; maps && p < pages; ++p) maps[p] = (*Renderer->lightmaps)[p];
      for (int i = 0; i < nw; ++i) BuildWorldBuffers(this, i, maps);
      free(maps);
    }
    if (DayLightMode != 1)
      for (int i = 0; i < nw; ++i)
        if (WorldTrees[i]) {
          ClearTreePages(WorldParts[i]);
          ClearTreePages(WorldPartsB[i]);
          ClearTreePages(World[i]);
        }
    for (int i = 0; i < na; ++i) CreateVertexBufferAdded(i, 0);
  }

  Progress(this, "settings...", 1.0f);
  for (int i = 0; i < nw; ++i)
    if (World[i]) World[i]->Exclusion = 0;
  if (DayLightMode == 1 && !(options & 0x4)) FreeRessourcesForRealtime();
  TextureRawDataOption = Header.TextureOptions & 15;
  HeightmapOption = Header.TextureOptions >> 4;
  for (int i = 0; i < nw; ++i)
    if (World[i]) World[i]->InView = 1;
  for (int i = 0; i < na; ++i)
    if (Added[i]) Added[i]->InView = 1;
  Built = 1;
  return lit;
}
