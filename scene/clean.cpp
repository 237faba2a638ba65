// Scene clean-up, reset and release: what each clean-up releases by the clean
// switches, the sharing rules of added buffers and world edge buffers, texture
// slot release, and the trees saved around play.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "mesh/builder/builder.h"  // Required for: DeleteGenerator
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "physics/physic.h"
#include "physics/prop.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/lighting/lightbsp.h"
#include "scene/qel.h"
#include "world/vegetal.h"

static void ReleaseObject(CObject3D*& o) {
  if (!o) return;
  DeleteObject(o);
  o = nullptr;
}

static void ReleaseBuffer(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

static void ReleaseBSP(CBSPLight*& b) {
  if (!b) return;
  b->Free();
  delete b;
  b = nullptr;
}

void QEL::ReleaseWorldBones(int n) {
  if (n < 0 || n >= SCENE_OBJECTS) return;
  if (WorldTreesSaved[n])
    DeleteTree(WorldTreesSaved[n]);
  else
    DeleteTree(WorldTrees[n]);
  WorldTreesSaved[n] = WorldTrees[n] = nullptr;
  QELFREENODEARRAY(WorldNodes[n], WorldNodesCount[n]);
  WorldNodesCount[n] = 0;
}

static void ReleaseWorldBuffers(QEL* q, int i) {
  q->ReleaseBonesBuffers(i);
  ReleaseBuffer(q->WorldDynamicVB[i]);
  if (q->WorldEdgesVB[i] == q->WorldVB[i])
    q->WorldEdgesVB[i] = nullptr;
  else
    ReleaseBuffer(q->WorldEdgesVB[i]);
  ReleaseBuffer(q->WorldVB[i]);
}

// Entry j of an added buffer table when another added object below nbAdded holds
// the same buffer: the entry is only forgotten. True when it was.
static bool ForgetShared(QEL* q, CVertexBuffer** table, int j) {
  CVertexBuffer* vb = table[j];
  if (!vb) return false;
  const int na = q->nbAdded < 0 ? 0 : q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
  for (int k = 0; k < na; ++k)
    if (k != j && (q->AddedVB[k] == vb || q->AddedEdgesVB[k] == vb)) {
      table[j] = nullptr;
      return true;
    }
  return false;
}

// The added buffers of entries 0..end-1 of both tables: each distinct buffer is
// released once and every entry forgets it. A sorted pointer list gives the same
// releases as the pairwise holder test without its quadratic cost.
static void ReleaseAddedBuffers(QEL* q, int end) {
  std::vector<CVertexBuffer*> held;
  for (int j = 0; j < end; ++j) {
    if (q->AddedVB[j]) held.push_back(q->AddedVB[j]);
    if (q->AddedEdgesVB[j]) held.push_back(q->AddedEdgesVB[j]);
  }
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  for (CVertexBuffer* vb : held) ReleaseBuffer(vb);
  for (int j = 0; j < end; ++j) q->AddedVB[j] = q->AddedEdgesVB[j] = nullptr;
  // Entries past end that still name a released buffer forget it.
  for (int j = end; j < SCENE_OBJECTS; ++j)
    for (CVertexBuffer** e : {&q->AddedVB[j], &q->AddedEdgesVB[j]})
      if (*e && std::binary_search(held.begin(), held.end(), *e)) *e = nullptr;
}

static void DeletePlacements(QEL* q, int j) {
  for (int k = 0; k < 4; ++k) {
    delete q->AddedPlacements[j][k];
    q->AddedPlacements[j][k] = nullptr;
  }
}

static void FreeGenerators(QEL* q) {
  auto one = [](CGenerator*& g) {
    DeleteGenerator(g);
    g = nullptr;
  };
  one(q->Generator);
  for (int t = 0; t < SCENE_THREADS; ++t) one(q->Generators[t]);
}

static void ReleaseLightBSPs(QEL* q) {
  for (int k = 0; k < SCENE_LIGHTS; ++k) ReleaseBSP(q->BSPLights[k]);
  ReleaseBSP(q->BSPDayLight);
}

static void ImpostorDetach(QEL* q) {
  for (int j = 0; j < q->nbAdded && j < SCENE_OBJECTS; ++j) {
    CObject3D* o = q->Added[j];
    if (o && o->Impostor >= 0) {
      q->AddedEdgesVB[j] = nullptr;
      q->AddedVB[j] = nullptr;
      o->Impostor = -1;
    }
  }
}

static void ClearLinks(QEL* q) {
  for (int r = 0; r < SCENE_LINKS; ++r) {
    q->Links[r].Parent = 0;
    q->Links[r].nbChildren = 0;
  }
  q->nbLinks = 0;
}

static void ReleaseVegetal(QEL* q, int v, bool keepClones) {
  VegetalPair& p = q->Vegetals[v];
  if (keepClones && p.Near && p.Near->shared) {
    p.Near = p.Far = nullptr;
    return;
  }
  free(q->VegetalData[v]);
  q->VegetalData[v] = nullptr;
  if (p.Near) {
    p.Near->clean();
    delete p.Near->params;
    p.Near->params = nullptr;
  }
  if (p.Far) p.Far->clean();
  if (p.Far != p.Near) delete p.Far;
  delete p.Near;
  p.Near = p.Far = nullptr;
}

// Renderer textures are freed only while the scene is bound to a renderer.
static void FreeRendererTexture(QEL* q, int number) {
  if (q->Renderer) q->Renderer->FreeTexture(number);
}

static void ReleaseTextureSlots(QEL* q, bool pixelsAlsoIn555) {
  // No worker may write a slot freed here, and no decoded job is uploaded later.
  q->WaitThreads();
  q->DeferredPending = 0;
  for (int n = 0; n < SCENE_SLOTS; ++n) q->DeferredJobs[n].State.store(-1, std::memory_order_relaxed);
  for (int n = 0; n < SCENE_SLOTS; ++n) {
    TextureSlot& t = q->Textures[n];
    if (t.Present) {
      free(t.Packed);
      free(t.PackedJ2K);
      if (q->RawTexturesMode == 0 || (pixelsAlsoIn555 && q->RawTexturesMode == 555)) {
        free(t.Pixels);
        t.Pixels = nullptr;
      }
      free(t.Reduced);
      t.Reduced = nullptr;
      q->ReducedTextureSource[n] = nullptr;
      t.Present = 0;
      t.IsTextureZero = 0;
      free(t.Glow);  // left by a decoding worker
      t.Glow = nullptr;
      t.Packed = t.PackedJ2K = nullptr;
      t.Opacity = 100;
      t.TextureKind = t.StoredFormat = 0;
      t.Status = 0;
      t.FullOnRenderer = 1;
      FreeRendererTexture(q, n);
      FreeRendererTexture(q, n + RENDER_GLOW_OFFSET);
      if (q->LitTextures) FreeRendererTexture(q, n + RENDER_LIT_OFFSET);
    }
    TextureSlot& b = q->BumpMaps[n];
    if (b.Present) {
      if (q->RawTexturesMode == 0) {
        free(b.Pixels);
        b.Pixels = nullptr;
      }
      free(b.Reduced);
      b.Reduced = nullptr;
      q->ReducedBumpSource[n] = nullptr;
      free(b.Packed);
      free(b.PackedJ2K);
      b.Packed = b.PackedJ2K = nullptr;
      b.Present = 0;
      b.IsTextureZero = 0;
      b.Glow = nullptr;
      free(b.NormalMap);  // left by a decoding worker
      b.NormalMap = nullptr;
      b.Opacity = 100;
      b.TextureKind = b.StoredFormat = 0;
      b.Status = 0;
      b.FullOnRenderer = 1;
      FreeRendererTexture(q, n + RENDER_NORMAL_OFFSET);
      FreeRendererTexture(q, n + RENDER_DISPLACE_OFFSET);
      FreeRendererTexture(q, n + RENDER_HORIZON_OFFSET);
    }
  }
  for (int n = 0; n < SCENE_SLOTS; ++n) q->Textures[n].Present = q->BumpMaps[n].Present = 0;
  q->FreeBackupTextures();
}

static void ResetLights(QEL* q) {
  if (!q->LoadedAsSecondary && q->Renderer) q->Renderer->lightCount = 0;
  q->nbLights = 0;
}

void QEL::Clean() {
  RenderPass = 0;
  Built = 0;
  Focus = FocusOld = -1;
  for (int k = 0; k < 4; ++k) GroupMasks[k] = 15;
  SceneID = 0;
  ImpostorDetach(this);
  FreeGenerators(this);
  free(EditLogText);
  EditLogText = nullptr;
  memset(Comment, 0, sizeof Comment);
  ResetWorldObjectsAndTextures();
  SetToNull();
  if (CleanWorld == 1) memset(WorldAttribute, 1, sizeof WorldAttribute);
  for (int k = 0; k < SCENE_PENUMBRAS; ++k) {
    LightPenumbra[k] = 0.042f;
    LightPenumbraLevel[k] = 0.0f;
  }
  LoadedAsSecondary = 0;
}

void QEL::ResetWorldObjectsAndTextures() {
  RenderPass = 0;
  memset(TextureDetails, 0, sizeof TextureDetails);
  for (int j = 0; j < SCENE_OBJECTS; ++j) CloneOcclusionAdded[j].Computed = CloneOcclusionWorld[j].Computed = 0;
  CleanImpostorsClones();
  for (int m = 0; m < SCENE_MATERIALS; ++m) ReleaseObject(MaterialObjects[m]);
  if (CleanInsideFiles) FreeInsideFiles(&InsideFiles);
  ClearLinks(this);
  SecondaryScenes.Free();
  for (int k = 0; k < 3; ++k) FreeShadowLightList(k);  // their nodes name this scene's world objects
  LightmapSize = DEF_SIZE_LIGHTMAP_INIT;
  if (Renderer) InitLightmaps();
  SuperRendu = 0;
  LightTool = 0;
  MappingDisplay = 0;
  CleanAll_Obj_Vb();
  if (nbVegetals > 0 && CleanVegetals == 1) {
    for (int v = 0; v < nbVegetals && v < SCENE_OBJECTS; ++v) ReleaseVegetal(this, v, false);
    nbVegetals = 0;
  }
  if (CleanLights) ResetLights(this);
  if (CleanWorld) nbWorld = 0;
  if (QELFields::CleanAdded) nbAdded = 0;
  if (CleanTextures == 1) ReleaseTextureSlots(this, true);
  if (CleanLightmapData) {
    for (int i = 0; i < nbWorld && i < SCENE_OBJECTS; ++i) {
      CObject3D* o = World[i];
      if (!o || WorldAttribute[i] != 0 || WorldTrees[i] || WorldNodesCount[i] != 0 || WorldNodes[i][0]) continue;
      if (o->AnimationKind == 0) o->FreeLightmapBlocks();
    }
  }
}

void QEL::ResetWorldObjectsAnd(int textures) {
  RenderPass = 0;
  FreeInsideFiles(&InsideFiles);
  CleanImpostorsClones();
  memset(TextureDetails, 0, sizeof TextureDetails);
  ClearLinks(this);
  SecondaryScenes.Free();
  for (int k = 0; k < 3; ++k) FreeShadowLightList(k);
  LightmapSize = DEF_SIZE_LIGHTMAP_INIT;
  if (Renderer) InitLightmaps();
  SuperRendu = 0;
  LightTool = 0;
  MappingDisplay = 0;
  CleanAll_Obj_Vb();
  for (int v = 0; v < nbVegetals && v < SCENE_OBJECTS; ++v) ReleaseVegetal(this, v, true);
  nbVegetals = 0;
  if (KeepLightsOnce)
    KeepLightsOnce = 0;
  else
    ResetLights(this);
  nbWorld = 0;
  nbAdded = 0;
  if (textures) ReleaseTextureSlots(this, false);
}

void QEL::FreeTextureSlots() { ReleaseTextureSlots(this, false); }

void QEL::FreePhysicEnvironments() {
  for (int n = 0; n < SCENE_OBJECTS; ++n) {
    if (CPhysic* env = PhysicEnvironments[n]) {
      env->Reset();
      env->Free();
      delete env;
    }
    PhysicEnvironments[n] = nullptr;
    ReleaseObject(WorldPhysicEnv[n]);
    PhysicFollowed[n] = -1;
    PhysicAccumulator[n] = 0;
    PhysicFollowTime[n] = 0;
    PhysicCallback[n] = nullptr;
  }
}

void QEL::BodyLeavesEnvironments(CPhysicObject* body) {
  if (!body) return;
  for (CPhysic* env : PhysicEnvironments)
    if (env && env->isTemporary(body)) env->delTemporary(body);
}

void QEL::ReleaseAddedBody(int n) {
  if (n < 0 || n >= SCENE_OBJECTS) return;
  if (CPhysicObject* body = AddedBodies[n]) {
    BodyLeavesEnvironments(body);
    CObject3D* mesh = body->mesh;  // the prop's own collision mesh
    delete body;
    DeleteObject(mesh);
  }
  AddedBodies[n] = nullptr;
  AddedEnvironments[n] = -666;
}

void QEL::CleanAll_Obj_Vb() {
  ImpostorDetach(this);
  FreePhysicEnvironments();  // their bodies and meshes are the objects released below
  if (QELFields::CleanAdded == 1) ReleaseAddedBuffers(this, SCENE_OBJECTS);
  for (int j = 0; j < SCENE_OBJECTS; ++j) {
    if (QELFields::CleanAdded == 1) {
      ReleaseAddedBody(j);
      ReleaseObject(Added[j]);
      ReleaseBuffer(AddedEditVB[j]);
      ReleaseBuffer(AddedDiffuseVB[j]);
      DeletePlacements(this, j);
      AddedProps[j] = 0;
    }
    if (CleanWorld == 1) {
      ReleaseWorldBuffers(this, j);
      ReleaseObject(World[j]);
      ReleaseObject(WorldParts[j]);
      ReleaseObject(WorldPartsB[j]);
      ReleaseWorldBones(j);
      ReleaseBuffer(WorldEditVB[j]);
      ReleaseObject(WorldPhysicEnv[j]);
      ReleaseObject(WorldPhysicObjects[j]);
      ReleaseObject(AddedPhysicObjects[j]);
    }
    ReleaseBuffer(WorldLightmapVB[j]);
    if (CleanVegetals == 1) {
      ReleaseBuffer(VegetalShadowVB[j]);
      free(VegetalShadowMaps[j]);
      VegetalShadowMaps[j] = nullptr;
    }
  }
  if (CleanWorld == 1) ReleaseObject(VoxelObject);
  ReleaseLightBSPs(this);
  if (CleanWorld == 1) nbWorld = 0;
  if (QELFields::CleanAdded == 1) nbAdded = 0;
  Focus = FocusOld = -1;
}

void QEL::SetToNull() {
  RenderPass = 0;
  Focus = FocusOld = -1;
  PreShaderExterior = PreShaderLighting = PreShaderDynamic = nullptr;
  // Object groups: each shows every group, the first is current, none remembers an object.
  for (int k = 0; k < 4; ++k) GroupMasks[k] = 15;
  CurrentGroup = 0;
  memset(TabObjects, 0, sizeof TabObjects);
  memset(TabModes, 0, sizeof TabModes);
  SceneID = 0;
  if (CleanWorld) nbWorld = 0;
  if (QELFields::CleanAdded) nbAdded = 0;
  nbClones = 0;
  BaseAddedCount = 0;
  for (int j = 0; j < SCENE_OBJECTS; ++j) CloneOcclusionAdded[j].Computed = CloneOcclusionWorld[j].Computed = 0;
  for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k) {
    ScriptShaderNames[k][0] = 0;
    ScriptShaders[k] = nullptr;
  }
  for (int m = 0; m < SCENE_MATERIALS; ++m) MaterialObjects[m] = nullptr;
  memset(TextureDetails, 0, sizeof TextureDetails);
  if (CleanTextures == 1) {
    for (int n = 0; n < SCENE_SLOTS; ++n) {
      ReducedTextureSource[n] = ReducedBumpSource[n] = nullptr;
      TextureSlot* both[2] = {&Textures[n], &BumpMaps[n]};
      for (TextureSlot* s : both) {
        if (RawTexturesMode == 0) s->Pixels = nullptr;
        s->Reduced = s->Packed = s->PackedJ2K = s->Glow = s->NormalMap = nullptr;
        s->Present = 0;
        s->IsTextureZero = 0;
        s->Status = 0;
        s->FullOnRenderer = 1;
      }
    }
    InitBackupTextures();
  }
  // Whole tables at a time: these only forget pointers.
  memset(Impostors, 0, sizeof Impostors);
  if (QELFields::CleanAdded == 1) {
    memset(AddedPlacements, 0, sizeof AddedPlacements);
    memset(AddedBodies, 0, sizeof AddedBodies);
    for (int& e : AddedEnvironments) e = -666;
    memset(AddedProps, 6, sizeof AddedProps);
    memset(AddedVB, 0, sizeof AddedVB);
    memset(AddedEdgesVB, 0, sizeof AddedEdgesVB);
    memset(AddedEditVB, 0, sizeof AddedEditVB);
    memset(Added, 0, sizeof Added);
    memset(AddedDiffuseVB, 0, sizeof AddedDiffuseVB);
  }
  if (CleanWorld == 1) {
    memset(WorldTreesSaved, 0, sizeof WorldTreesSaved);
    memset(WorldTrees, 0, sizeof WorldTrees);
    for (int j = 0; j < SCENE_OBJECTS; ++j) {
      int used = WorldNodesCount[j] > static_cast<int>(SCENE_NODES) ? static_cast<int>(SCENE_NODES) : WorldNodesCount[j];
      for (int k = 0; k < used; ++k) WorldNodes[j][k] = nullptr;
    }
    memset(WorldNodesCount, 0, sizeof WorldNodesCount);
    memset(World, 0, sizeof World);
    memset(WorldParts, 0, sizeof WorldParts);
    memset(WorldPartsB, 0, sizeof WorldPartsB);
    memset(WorldPhysicEnv, 0, sizeof WorldPhysicEnv);
    memset(WorldPhysicObjects, 0, sizeof WorldPhysicObjects);
    memset(AddedPhysicObjects, 0, sizeof AddedPhysicObjects);
    memset(WorldVB, 0, sizeof WorldVB);
    memset(WorldDynamicVB, 0, sizeof WorldDynamicVB);
    memset(BonesBuffer, 0, sizeof BonesBuffer);
    memset(BonesBufferB, 0, sizeof BonesBufferB);
    memset(WorldEdgesVB, 0, sizeof WorldEdgesVB);
    memset(WorldEditVB, 0, sizeof WorldEditVB);
  }
  memset(WorldLightmapVB, 0, sizeof WorldLightmapVB);
  if (CleanVegetals == 1) {
    memset(VegetalShadowVB, 0, sizeof VegetalShadowVB);
    memset(VegetalShadowMaps, 0, sizeof VegetalShadowMaps);
  }
  ReleaseLightBSPs(this);
}

void QEL::CleanAllExceptObjects() {
  ImpostorDetach(this);
  ReleaseAddedBuffers(this, nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS);
  for (int j = 0; j < SCENE_OBJECTS; ++j) {
    ReleaseWorldBuffers(this, j);
    ReleaseObject(WorldParts[j]);
    ReleaseObject(WorldPartsB[j]);
    DeletePlacements(this, j);
    AddedProps[j] = 0;
    ReleaseObject(WorldPhysicEnv[j]);
    ReleaseObject(WorldPhysicObjects[j]);
    ReleaseObject(AddedPhysicObjects[j]);
    ReleaseWorldBones(j);
    ReleaseBuffer(WorldEditVB[j]);
    ReleaseBuffer(AddedEditVB[j]);
    ReleaseBuffer(AddedDiffuseVB[j]);
    ReleaseBuffer(WorldLightmapVB[j]);
    ReleaseBuffer(VegetalShadowVB[j]);
    free(VegetalShadowMaps[j]);
    VegetalShadowMaps[j] = nullptr;
  }
  ReleaseLightBSPs(this);
}

void QEL::CleanRRD() {
  ImpostorDetach(this);
  ReleaseAddedBuffers(this, nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS);
  for (int j = 0; j < SCENE_OBJECTS; ++j) {
    ReleaseWorldBuffers(this, j);
    ReleaseObject(WorldParts[j]);
    ReleaseObject(WorldPartsB[j]);
    ReleaseBuffer(WorldEditVB[j]);
    ReleaseBuffer(AddedEditVB[j]);
    ReleaseBuffer(AddedDiffuseVB[j]);
    ReleaseObject(WorldPhysicEnv[j]);
    ReleaseObject(WorldPhysicObjects[j]);
    ReleaseObject(AddedPhysicObjects[j]);
    ReleaseBuffer(WorldLightmapVB[j]);
    ReleaseBuffer(VegetalShadowVB[j]);
    free(VegetalShadowMaps[j]);
    VegetalShadowMaps[j] = nullptr;
  }
  ReleaseBSP(BSPDayLight);
  for (int k = 0; k < SCENE_LIGHTS; ++k) ReleaseBSP(BSPLights[k]);
  for (int t = 0; t < SCENE_THREADS; ++t) ReleaseBSP(DayLightBSPCopies[t]);
  // Copies exist for the renderer's lights; every slot is tested so that none is lost.
  for (int t = 0; t < SCENE_THREADS; ++t)
    for (int k = 0; k < SCENE_LIGHTS; ++k) ReleaseBSP(LightBSPCopies[t][k]);
  FreeGenerators(this);
}

void QEL::ResetWorldObjectsAndTexturesSuperRendu() {
  RenderPass = 0;
  CleanRRD();
  if (Renderer) InitLightmaps();
}

void QEL::CleanImpostors() { ImpostorDetach(this); }

void QEL::CleanImpostorsClones() {
  for (int j = 0; j < SCENE_OBJECTS; ++j) {
    // A body leaves the environments holding it before it is freed.
    if (Impostors[j] && Impostors[j]->Prop) BodyLeavesEnvironments(Impostors[j]->Prop->Body);
    FreeCloneRecord(Impostors[j]);
    Impostors[j] = nullptr;
  }
}

void QEL::CleanKeepTextures() {
  CleanImpostors();
  ResetWorldObjectsAnd(0);
}

void QEL::CleanAdded(int n) {
  if (n >= 0 && n < SCENE_OBJECTS) ForgetShared(this, AddedVB, n);
}

void QEL::CleanAddedEdgesDG(int n) {
  if (n >= 0 && n < SCENE_OBJECTS) ForgetShared(this, AddedEdgesVB, n);
}

void QEL::KillAddedVB(int n) {
  if (n < 0 || n >= SCENE_OBJECTS) return;
  if (!ForgetShared(this, AddedVB, n)) {
    if (AddedEdgesVB[n] == AddedVB[n]) AddedEdgesVB[n] = nullptr;
    ForgetAddedBuffer(AddedVB[n], n);
    ReleaseBuffer(AddedVB[n]);
  }
  if (!ForgetShared(this, AddedEdgesVB, n)) {
    ForgetAddedBuffer(AddedEdgesVB[n], n);
    ReleaseBuffer(AddedEdgesVB[n]);
  }
}

void QEL::KillAdded(int n) {
  if (n < 0 || n >= SCENE_OBJECTS) return;
  ReleaseObject(Added[n]);
  KillAddedVB(n);
}

void QEL::SRCleanWO(int n) {
  if (n < 0 || n >= SCENE_OBJECTS) return;
  ReleaseWorldBuffers(this, n);
  ReleaseBuffer(WorldEditVB[n]);
}

void QEL::FreeTexture(int n) {
  if (n < 0 || n >= SCENE_SLOTS) return;
  TextureSlot& t = Textures[n];
  if (t.Present) {
    free(t.Packed);
    free(t.PackedJ2K);
    t.Packed = t.PackedJ2K = nullptr;
    if (RawTexturesMode == 0) {
      free(t.Pixels);
      t.Pixels = nullptr;
    }
    free(t.Reduced);
    t.Reduced = nullptr;
    ReducedTextureSource[n] = nullptr;
    t.Present = 0;
    t.IsTextureZero = 0;
    t.Glow = nullptr;
    t.Status = 0;
    FreeRendererTexture(this, n);
    FreeRendererTexture(this, n + RENDER_GLOW_OFFSET);
    if (LitTextures) FreeRendererTexture(this, n + RENDER_LIT_OFFSET);
  }
  TextureSlot& b = BumpMaps[n];
  if (b.Present) {
    if (RawTexturesMode == 0) {
      free(b.Pixels);
      b.Pixels = nullptr;
    }
    free(b.Reduced);
    b.Reduced = nullptr;
    ReducedBumpSource[n] = nullptr;
    free(b.Packed);
    free(b.PackedJ2K);
    b.Packed = b.PackedJ2K = nullptr;
    b.Status = 0;
    b.Present = 0;
    FreeRendererTexture(this, n + RENDER_NORMAL_OFFSET);
    FreeRendererTexture(this, n + RENDER_DISPLACE_OFFSET);
    FreeRendererTexture(this, n + RENDER_HORIZON_OFFSET);
  }
  t.Present = b.Present = 0;
  FreeBackupTexture(n);
}

void QEL::FreeRenderSideTexture(int n) {
  if (n < 0 || n >= SCENE_SLOTS) return;
  FreeRendererTexture(this, n);
  FreeRendererTexture(this, n + RENDER_GLOW_OFFSET);
  if (LitTextures) FreeRendererTexture(this, n + RENDER_LIT_OFFSET);
  FreeRendererTexture(this, n + RENDER_NORMAL_OFFSET);
  FreeRendererTexture(this, n + RENDER_DISPLACE_OFFSET);
  FreeRendererTexture(this, n + RENDER_HORIZON_OFFSET);
}

void QEL::FreeBackupTexture(int n) {
  if (n < 0 || n >= SCENE_SLOTS) return;
  TextureSlot* both[2] = {&BackupTextures[n], &BackupBumpMaps[n]};
  for (TextureSlot* s : both) {
    if (s->Present) {
      free(s->Pixels);
      free(s->Packed);
      free(s->PackedJ2K);
    }
    memset(s, 0, sizeof *s);
  }
}

void QEL::FreeBackupTextures() {
  for (int n = 0; n < SCENE_SLOTS; ++n) FreeBackupTexture(n);
}

void QEL::InitBackupTextures() {
  memset(BackupTextures, 0, sizeof BackupTextures);
  memset(BackupBumpMaps, 0, sizeof BackupBumpMaps);
}

void QEL::StartTreePropsDuplicates() {
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    WorldTreesSaved[i] = WorldTrees[i];
    if (World[i]) {
      WorldSavedPosition[i] = World[i]->Coo;
      WorldSavedRotation[i] = World[i]->Rot;
    }
  }
}

void QEL::ResetTreePropsDuplicates() {
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    CTree* saved = WorldTreesSaved[i];
    if (!saved) continue;
    CObject3D* o = World[i];
    if (o) {
      o->Coo = WorldSavedPosition[i];
      o->Rot = WorldSavedRotation[i];
    }
    if (WorldTrees[i] != saved) {
      WorldTrees[i] = saved;
      if (o && o->Vertices) {
        for (int v = 0; v < o->nVertices; ++v) {
          o->Vertices[v].Map2.x = o->Vertices[v].Map2.y = 0.0f;  // four 16-bit bone indices
          o->Vertices[v].Diffuse.Init(1, 0, 0, 0);
        }
      }
      if (WorldVB[i]) {
        if (WorldEdgesVB[i] == WorldVB[i]) WorldEdgesVB[i] = nullptr;
        ReleaseBuffer(WorldVB[i]);
        CalculateBonesDrawingVertexBuffer(i);
      }
    }
    WorldTreesSaved[i] = nullptr;
  }
}

void QEL::Kill() {
  shaders_kill();
  if (Renderer) Renderer->ReleaseLightmaps();
}
