// What a load holds of the open scene while it reads a file: the values the
// load changes, and, when the file's objects replace the scene's, the object
// tables, vegetals and stored files the reset would free, moved aside whole. A
// failed load gives the scene back as it was; a good one frees what it replaced.
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>          // Required for: std::nothrow
#include <type_traits>  // Required for: std::is_trivially_copyable
#include <utility>      // Required for: std::swap

#include "mesh/object/object3d.h"  // Required for: SIZE_LIGHTMAPS
#include "scene/anim.h"
#include "scene/sceneio.h"

namespace {

// The scene's object tables (with the tables that go with them), as a load that
// replaces the objects takes them away. Node lists are held a row at a time:
// only rows in use are written.
struct Tables {
  decltype(QELFields::World) World;
  decltype(QELFields::WorldParts) WorldParts;
  decltype(QELFields::WorldPartsB) WorldPartsB;
  decltype(QELFields::Added) Added;
  decltype(QELFields::WorldPhysicEnv) WorldPhysicEnv;
  decltype(QELFields::WorldPhysicObjects) WorldPhysicObjects;
  decltype(QELFields::AddedPhysicObjects) AddedPhysicObjects;
  decltype(QELFields::VoxelObject) VoxelObject;
  decltype(QELFields::PhysicEnvironments) PhysicEnvironments;
  decltype(QELFields::PhysicFollowed) PhysicFollowed;
  decltype(QELFields::PhysicAccumulator) PhysicAccumulator;
  decltype(QELFields::PhysicFollowTime) PhysicFollowTime;
  decltype(QELFields::PhysicCallback) PhysicCallback;
  decltype(QELFields::AddedEnvironments) AddedEnvironments;
  decltype(QELFields::AddedBodies) AddedBodies;
  decltype(QELFields::AddedEdgesVB) AddedEdgesVB;
  decltype(QELFields::WorldVB) WorldVB;
  decltype(QELFields::WorldDynamicVB) WorldDynamicVB;
  decltype(QELFields::BonesBuffer) BonesBuffer;
  decltype(QELFields::BonesBufferB) BonesBufferB;
  decltype(QELFields::WorldEdgesVB) WorldEdgesVB;
  decltype(QELFields::AddedVB) AddedVB;
  decltype(QELFields::WorldEditVB) WorldEditVB;
  decltype(QELFields::AddedEditVB) AddedEditVB;
  decltype(QELFields::AddedDiffuseVB) AddedDiffuseVB;
  decltype(QELFields::VegetalShadowVB) VegetalShadowVB;
  decltype(QELFields::WorldLightmapVB) WorldLightmapVB;
  decltype(QELFields::VegetalShadowMaps) VegetalShadowMaps;
  decltype(QELFields::AddedPlacements) AddedPlacements;
  decltype(QELFields::AddedProps) AddedProps;
  decltype(QELFields::WorldTrees) WorldTrees;
  decltype(QELFields::WorldTreesSaved) WorldTreesSaved;
  decltype(QELFields::WorldNodesCount) WorldNodesCount;
  decltype(QELFields::Impostors) Impostors;
  decltype(QELFields::BSPLights) BSPLights;
  decltype(QELFields::BSPDayLight) BSPDayLight;
  decltype(QELFields::Vegetals) Vegetals;
  decltype(QELFields::VegetalData) VegetalData;
  int nbWorld, nbAdded, nbVegetals;
  CList<QELFile> InsideFiles;
  CNode* (*Nodes)[SCENE_NODES];  // calloc: SCENE_OBJECTS rows
};

// One spare set of tables: a load leaves the tables it held empty (what they
// held freed, every entry null), and the next load takes them instead of
// zeroing new ones.
std::atomic<Tables*> spareTables{nullptr};

Tables* TakeTables() {
  if (Tables* t = spareTables.exchange(nullptr)) return t;
  Tables* t = new (std::nothrow) Tables();
  if (t) t->Nodes = (CNode* (*)[SCENE_NODES])calloc(SCENE_OBJECTS, sizeof(CNode*) * SCENE_NODES);
  if (t) {
    for (int& e : t->AddedEnvironments) e = -666;  // as an emptied scene holds them
    for (int& f : t->PhysicFollowed) f = -1;
  }
  if (t && !t->Nodes) {
    delete t;
    t = nullptr;
  }
  return t;
}

// Tables emptied by FreeTables go back as the spare; others (the scene's clean-up
// switches off) are only forgotten, as the reset forgot them.
void GiveTables(Tables* t, const QEL* q) {
  Tables* none = nullptr;
  const bool empty = q->CleanWorld == 1 && q->QELFields::CleanAdded == 1 && q->CleanVegetals == 1;
  if (empty && spareTables.compare_exchange_strong(none, t)) return;
  free(t->Nodes);
  delete t;
}

void SwapTables(QELFields* q, Tables* t) {
  using std::swap;
  swap(q->World, t->World);
  swap(q->WorldParts, t->WorldParts);
  swap(q->WorldPartsB, t->WorldPartsB);
  swap(q->Added, t->Added);
  swap(q->WorldPhysicEnv, t->WorldPhysicEnv);
  swap(q->WorldPhysicObjects, t->WorldPhysicObjects);
  swap(q->AddedPhysicObjects, t->AddedPhysicObjects);
  swap(q->VoxelObject, t->VoxelObject);
  swap(q->PhysicEnvironments, t->PhysicEnvironments);
  swap(q->PhysicFollowed, t->PhysicFollowed);
  swap(q->PhysicAccumulator, t->PhysicAccumulator);
  swap(q->PhysicFollowTime, t->PhysicFollowTime);
  swap(q->PhysicCallback, t->PhysicCallback);
  swap(q->AddedEnvironments, t->AddedEnvironments);
  swap(q->AddedBodies, t->AddedBodies);
  swap(q->AddedEdgesVB, t->AddedEdgesVB);
  swap(q->WorldVB, t->WorldVB);
  swap(q->WorldDynamicVB, t->WorldDynamicVB);
  swap(q->BonesBuffer, t->BonesBuffer);
  swap(q->BonesBufferB, t->BonesBufferB);
  swap(q->WorldEdgesVB, t->WorldEdgesVB);
  swap(q->AddedVB, t->AddedVB);
  swap(q->WorldEditVB, t->WorldEditVB);
  swap(q->AddedEditVB, t->AddedEditVB);
  swap(q->AddedDiffuseVB, t->AddedDiffuseVB);
  swap(q->VegetalShadowVB, t->VegetalShadowVB);
  swap(q->WorldLightmapVB, t->WorldLightmapVB);
  swap(q->VegetalShadowMaps, t->VegetalShadowMaps);
  swap(q->AddedPlacements, t->AddedPlacements);
  swap(q->AddedProps, t->AddedProps);
  swap(q->WorldTrees, t->WorldTrees);
  swap(q->WorldTreesSaved, t->WorldTreesSaved);
  // A row's nodes beyond its count are not the row's own.
  for (int j = 0; j < SCENE_OBJECTS; ++j)
    if (q->WorldNodesCount[j] != 0 || t->WorldNodesCount[j] != 0) swap(q->WorldNodes[j], t->Nodes[j]);
  swap(q->WorldNodesCount, t->WorldNodesCount);
  swap(q->Impostors, t->Impostors);
  swap(q->BSPLights, t->BSPLights);
  swap(q->BSPDayLight, t->BSPDayLight);
  swap(q->Vegetals, t->Vegetals);
  swap(q->VegetalData, t->VegetalData);
  swap(q->nbWorld, t->nbWorld);
  swap(q->nbAdded, t->nbAdded);
  swap(q->nbVegetals, t->nbVegetals);
  swap(q->InsideFiles, t->InsideFiles);
}

// Frees what the scene's tables hold, as the reset before a load did: vegetals
// with their clones, impostor props, stored files, objects with their buffers,
// trees and nodes, and the light trees. The focus stays.
void FreeTables(QEL* q) {
  SceneFreeVegetals(q, 0);
  q->CleanImpostorsClones();
  FreeInsideFiles(&q->InsideFiles);
  const int focus = q->Focus, focusOld = q->FocusOld;
  q->CleanAll_Obj_Vb();
  q->Focus = focus;
  q->FocusOld = focusOld;
}

// The values a load sets, with the two globals it sets.
struct Values {
  decltype(QELFields::SceneName) SceneName;
  decltype(QELFields::Header) Header;
  decltype(QELFields::shadowsMethod) shadowsMethod, interiorShadowsMethod, dynamicShadowsMethod;
  decltype(QELFields::GlowSwitch) GlowSwitch;
  decltype(QELFields::RunScriptsMask) RunScriptsMask;
  decltype(QELFields::KeepLightsOnce) KeepLightsOnce;
  decltype(QELFields::RawDataInMemory) RawDataInMemory;
  decltype(QELFields::Displacement) Displacement;
  decltype(QELFields::VegetalFullShadowMaps) VegetalFullShadowMaps;
  decltype(QELFields::shadowMappingPrecision) shadowMappingPrecision;
  decltype(QELFields::drawMethodStatic) drawMethodStatic;
  decltype(QELFields::TextureUnpacked) TextureUnpacked;
  decltype(QELFields::LoadedAsSecondary) LoadedAsSecondary;
  decltype(QELFields::TextureUpdates) TextureUpdates;
  decltype(QELFields::LightPenumbra) LightPenumbra;
  decltype(QELFields::placementMatrix) placementMatrix;
  decltype(QELFields::placementRotation) placementRotation;
  decltype(QELFields::placementTranslation) placementTranslation;
  decltype(QELFields::GroupMasks) GroupMasks;
  decltype(QELFields::CamXDep) CamXDep, CamYDep;
  decltype(QELFields::CamZoom) CamZoom;
  decltype(QELFields::Focus) Focus, FocusOld;
  decltype(QELFields::WorldVisible) WorldVisible;
  decltype(QELFields::AddedVisible) AddedVisible;
  decltype(QELFields::WorldOnlyShadows) WorldOnlyShadows;
  decltype(QELFields::AddedOnlyShadows) AddedOnlyShadows;
  decltype(QELFields::AddedAnimated) AddedAnimated;
  decltype(QELFields::IgnoreTextureKeywords) IgnoreTextureKeywords;
  decltype(QELFields::DecodeAtOnce) DecodeAtOnce;
  decltype(QELFields::BaseColor) BaseColor;
  decltype(QELFields::RenderPass) RenderPass;
  decltype(QELFields::TextureDetails) TextureDetails;
  decltype(QELFields::Links) Links;
  decltype(QELFields::nbLinks) nbLinks;
  decltype(QELFields::LightmapSize) LightmapSize;
  decltype(QELFields::SuperRendu) SuperRendu, LightTool, MappingDisplay;
  decltype(QELFields::nbLights) nbLights;
  decltype(QELFields::LightCopies) LightCopies;
  decltype(QELFields::lodlight) lodlight;
  decltype(QELFields::Comment) Comment;
  decltype(QELFields::ScriptParameters) ScriptParameters;
  decltype(QELFields::WorldLightingMode) WorldLightingMode;
  decltype(QELFields::anim) anim;
  decltype(QELFields::AnimUpdated) AnimUpdated;
  decltype(QELFields::MetaVegetation) MetaVegetation;
  decltype(QELFields::SelectionMode) SelectionMode;
  decltype(QELFields::GlowLevel) GlowLevel;
  decltype(QELFields::ObjectMode) ObjectMode;
  decltype(QELFields::TabObjects) TabObjects;
  decltype(QELFields::TabModes) TabModes;
  decltype(QELFields::SceneID) SceneID;
  decltype(QELFields::MetaballsPercent) MetaballsPercent, MetaballsPotential;
  decltype(QELFields::Ambient) Ambient, AmbientSecond, DayLightColor, FourthColor;
  decltype(QELFields::DayLightVector) DayLightVector;
  decltype(QELFields::TextureStatus) TextureStatus;
  decltype(QELFields::BumpStatus) BumpStatus;
  decltype(QELFields::TreeSaveError) TreeSaveError;
  CVector multi;
  int lightmapSide;
};

template <class T>
void Copy(T& to, const T& from) {
  static_assert(std::is_trivially_copyable<T>::value, "a value the load holds is plain bytes");
  memcpy(&to, &from, sizeof(T));
}

// Calls copy(scene's value, held value) for every value.
template <class F>
void EachValue(QELFields* q, Values* v, F copy) {
  copy(q->SceneName, v->SceneName);
  copy(q->Header, v->Header);
  copy(q->shadowsMethod, v->shadowsMethod);
  copy(q->interiorShadowsMethod, v->interiorShadowsMethod);
  copy(q->dynamicShadowsMethod, v->dynamicShadowsMethod);
  copy(q->GlowSwitch, v->GlowSwitch);
  copy(q->RunScriptsMask, v->RunScriptsMask);
  copy(q->KeepLightsOnce, v->KeepLightsOnce);
  copy(q->RawDataInMemory, v->RawDataInMemory);
  copy(q->Displacement, v->Displacement);
  copy(q->VegetalFullShadowMaps, v->VegetalFullShadowMaps);
  copy(q->shadowMappingPrecision, v->shadowMappingPrecision);
  copy(q->drawMethodStatic, v->drawMethodStatic);
  copy(q->TextureUnpacked, v->TextureUnpacked);
  copy(q->LoadedAsSecondary, v->LoadedAsSecondary);
  copy(q->TextureUpdates, v->TextureUpdates);
  copy(q->LightPenumbra, v->LightPenumbra);
  copy(q->placementMatrix, v->placementMatrix);
  copy(q->placementRotation, v->placementRotation);
  copy(q->placementTranslation, v->placementTranslation);
  copy(q->GroupMasks, v->GroupMasks);
  copy(q->CamXDep, v->CamXDep);
  copy(q->CamYDep, v->CamYDep);
  copy(q->CamZoom, v->CamZoom);
  copy(q->Focus, v->Focus);
  copy(q->FocusOld, v->FocusOld);
  copy(q->WorldVisible, v->WorldVisible);
  copy(q->AddedVisible, v->AddedVisible);
  copy(q->WorldOnlyShadows, v->WorldOnlyShadows);
  copy(q->AddedOnlyShadows, v->AddedOnlyShadows);
  copy(q->AddedAnimated, v->AddedAnimated);
  copy(q->IgnoreTextureKeywords, v->IgnoreTextureKeywords);
  copy(q->DecodeAtOnce, v->DecodeAtOnce);
  copy(q->BaseColor, v->BaseColor);
  copy(q->RenderPass, v->RenderPass);
  copy(q->TextureDetails, v->TextureDetails);
  copy(q->Links, v->Links);
  copy(q->nbLinks, v->nbLinks);
  copy(q->LightmapSize, v->LightmapSize);
  copy(q->SuperRendu, v->SuperRendu);
  copy(q->LightTool, v->LightTool);
  copy(q->MappingDisplay, v->MappingDisplay);
  copy(q->nbLights, v->nbLights);
  copy(q->LightCopies, v->LightCopies);
  copy(q->lodlight, v->lodlight);
  copy(q->Comment, v->Comment);
  copy(q->ScriptParameters, v->ScriptParameters);
  copy(q->WorldLightingMode, v->WorldLightingMode);
  copy(q->anim, v->anim);
  copy(q->AnimUpdated, v->AnimUpdated);
  copy(q->MetaVegetation, v->MetaVegetation);
  copy(q->SelectionMode, v->SelectionMode);
  copy(q->GlowLevel, v->GlowLevel);
  copy(q->ObjectMode, v->ObjectMode);
  copy(q->TabObjects, v->TabObjects);
  copy(q->TabModes, v->TabModes);
  copy(q->SceneID, v->SceneID);
  copy(q->MetaballsPercent, v->MetaballsPercent);
  copy(q->MetaballsPotential, v->MetaballsPotential);
  copy(q->Ambient, v->Ambient);
  copy(q->AmbientSecond, v->AmbientSecond);
  copy(q->DayLightColor, v->DayLightColor);
  copy(q->FourthColor, v->FourthColor);
  copy(q->DayLightVector, v->DayLightVector);
  copy(q->TextureStatus, v->TextureStatus);
  copy(q->BumpStatus, v->BumpStatus);
  copy(q->TreeSaveError, v->TreeSaveError);
  copy(VECTOR_MULTI, v->multi);
  copy(SIZE_LIGHTMAPS, v->lightmapSide);
}

}  // namespace

struct SceneHeld {
  Values values;
  Tables* tables = nullptr;  // a load that replaces the objects
  SceneThumbnail thumbnail = {nullptr, 0};
  char* editLog = nullptr;
  bool editLogHeld = false;
  char* scripts[4] = {nullptr, nullptr, nullptr, nullptr};  // copies
  bool scriptsHeld = false;
  anim_class* record = nullptr;  // the key-frame record the file's keys are read into
  anim_class* keys = nullptr;    // its state before, key arrays included (malloc)
  CList<SecondaryScene*> secondary;
};

SceneHeld* SceneHold(QEL* q, const SceneHeader* file) {
  SceneHeld* h = new (std::nothrow) SceneHeld;
  if (!h) return nullptr;
  // Everything allocated before the scene changes.
  bool ok = true;
  if (!q->ImportFlag) {
    h->tables = TakeTables();
    ok = h->tables != nullptr;
    for (int k = 0; ok && k < 4; ++k)
      if (q->ScriptTexts[k]) ok = (h->scripts[k] = strdup(q->ScriptTexts[k])) != nullptr;
    h->scriptsHeld = true;
  }
  // The key frames go into the scene's own record unless an import drops them.
  const int keys = file->KeysLayout;
  if (ok && q->anim && keys >= 1 && keys <= 8 && !(keys >= 3 && q->ImportFlag)) {
    h->keys = (anim_class*)malloc(sizeof(anim_class));
    ok = h->keys != nullptr;
  }
  if (!ok) {
    if (h->tables) GiveTables(h->tables, q);
    for (int k = 0; k < 4; ++k) free(h->scripts[k]);
    free(h->keys);
    delete h;
    return nullptr;
  }
  EachValue(q, &h->values, [](auto& scene, auto& kept) { Copy(kept, scene); });
  std::swap(h->thumbnail.Data, q->Thumbnail.Data);
  std::swap(h->thumbnail.Size, q->Thumbnail.Size);
  std::swap(h->secondary, q->SecondaryScenes);
  if (h->keys) {
    memcpy(h->keys, q->anim, sizeof(anim_class));
    h->record = q->anim;
    SceneForgetAnimArrays(q->anim);
  }
  if (h->tables) {
    SwapTables(q, h->tables);
    std::swap(h->editLog, q->EditLogText);
    h->editLogHeld = true;
  }
  return h;
}

void SceneGiveBack(QEL* q, SceneHeld* h) {
  if (h->tables) {
    FreeTables(q);  // what the load made
    SwapTables(q, h->tables);
    GiveTables(h->tables, q);
  }
  anim_class* given = q->anim;
  EachValue(q, &h->values, [](auto& scene, auto& kept) { Copy(scene, kept); });
  free(q->Thumbnail.Data);
  q->Thumbnail.Data = h->thumbnail.Data;
  q->Thumbnail.Size = h->thumbnail.Size;
  h->thumbnail.Data = nullptr;
  q->SecondaryScenes.Free();
  std::swap(h->secondary, q->SecondaryScenes);
  if (h->editLogHeld) {
    free(q->EditLogText);
    q->EditLogText = h->editLog;
  }
  if (h->scriptsHeld)
    for (int k = 0; k < 4; ++k) {
      free(q->ScriptTexts[k]);
      q->ScriptTexts[k] = h->scripts[k];
    }
  if (h->record) {
    SceneClearAnimRecord(h->record);  // the keys the load read
    memcpy(h->record, h->keys, sizeof(anim_class));
    free(h->keys);
  } else if (given && given != q->anim) {
    SceneClearAnimRecord(given);  // the shared record the load gave the scene
    given->nbFrames = 0;
  }
  delete h;
}

void SceneRelease(QEL* q, SceneHeld* h) {
  if (h->tables) {
    SwapTables(q, h->tables);  // the scene's own objects, to be freed as the reset frees them
    FreeTables(q);
    SwapTables(q, h->tables);
    GiveTables(h->tables, q);
  }
  // A file without a thumbnail or an edit log leaves the scene's.
  if (!q->Thumbnail.Data) {
    q->Thumbnail.Data = h->thumbnail.Data;
    q->Thumbnail.Size = h->thumbnail.Size;
    h->thumbnail.Data = nullptr;
  }
  if (h->editLogHeld && !q->EditLogText) {
    q->EditLogText = h->editLog;
    h->editLog = nullptr;
  }
  free(h->editLog);
  for (int k = 0; k < 4; ++k) free(h->scripts[k]);
  if (h->keys) {
    SceneClearAnimRecord(h->keys);
    free(h->keys);
  }
  h->secondary.Free();
  delete h;
}
