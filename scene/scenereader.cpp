// Scene file reader: QEL::Load from a file or the in-memory scene image, bounded
// by the bytes there are and by the load's memory budget. What the file replaces
// is held aside while it is read, and what goes to the renderer waits for the
// file's end: a damaged or refused file stops with a message and leaves the scene
// as it was.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>  // Required for: usleep

#include "foundation/globals.h"      // Required for: MyFILEBuffer, the in-memory scene image
#include "foundation/regularfile.h"  // Required for: OpenRegularFile
#include "render/api.h"              // Required for: the renderer's light count
#include "scene/sceneio.h"

namespace {

void Progress(QEL* q, const char* text, float fraction) {
  if (q->loadProgress) q->loadProgress(text, fraction);
}

// One more than the highest texture slot in use.
int TextureOffset(const QEL* q) {
  for (int s = SCENE_SLOTS - 1; s >= 0; --s)
    if (q->Textures[s].Present) return s + 1;
  return 0;
}

void ResetForLoad(QEL* q, unsigned options) {
  q->shadowMappingPrecision = 0;
  q->drawMethodStatic = -1;
  memset(q->TextureUnpacked, 0, sizeof q->TextureUnpacked);
  if (options & 0x2000) q->LoadedAsSecondary = 1;
  q->SecondaryScenes.Free();
  q->CleanUpdates();
  if (!(options & 0x20000) && !q->ImportFlag)
    for (int i = 0; i < SCENE_PENUMBRAS; ++i) q->LightPenumbra[i] = 0.042f;
  q->placementMatrix.Id();
  q->placementRotation.Init(0, 0, 0);
  q->placementTranslation.Init(0, 0, 0);
  for (int k = 0; k < 4; ++k) q->GroupMasks[k] = 15;
  q->CamXDep = q->CamYDep = 0;
  q->CamZoom = 0.0f;
  q->Focus = q->FocusOld = 0;
  memset(q->WorldVisible, 1, sizeof q->WorldVisible);
  memset(q->AddedVisible, 1, sizeof q->AddedVisible);
  memset(q->WorldOnlyShadows, 0, sizeof q->WorldOnlyShadows);
  memset(q->AddedOnlyShadows, 0, sizeof q->AddedOnlyShadows);
  memset(q->AddedAnimated, 1, sizeof q->AddedAnimated);
  q->IgnoreTextureKeywords = 0;  // loaded objects' property keywords count
  q->DecodeAtOnce = 0;
  FillPrecalcColors();
  if (!(options & 0x8)) q->BaseColor.r = q->BaseColor.g = q->BaseColor.b = 0.3f;
}

// What the reset before the sections does to a scene whose objects the file
// replaces, once the objects and their tables are held aside (SceneHold): links,
// the per-slot texture details, the light-map size and the modes go back to
// their defaults, and the lights go unless the load keeps them once.
void ResetValues(QEL* q) {
  q->RenderPass = 0;
  memset(q->TextureDetails, 0, sizeof q->TextureDetails);
  for (int r = 0; r < SCENE_LINKS; ++r) {
    q->Links[r].Parent = 0;
    q->Links[r].nbChildren = 0;
  }
  q->nbLinks = 0;
  q->LightmapSize = DEF_SIZE_LIGHTMAP_INIT;
  q->SuperRendu = q->LightTool = q->MappingDisplay = 0;
  q->Focus = q->FocusOld = -1;
  if (q->KeepLightsOnce)
    q->KeepLightsOnce = 0;
  else
    q->nbLights = 0;
}

void ReadPhysicsTable(QEL* q, SceneReader* in, int base) {
  int layout = q->Header.PropsLayout;
  int size = layout == 1 ? 1024 : layout == 2 ? 2048 : layout == 3 ? 8192 : 0;
  if (size == 0) return;
  unsigned char table[SCENE_OBJECTS];
  if (!in->Read(table, size, "physics-shape table")) return;
  // An import gives the entries of the objects it added, after the scene's own.
  int count = q->ImportFlag ? q->nbAdded - base : size;
  for (int i = 0; i < size && i < count && base + i < SCENE_OBJECTS; ++i) q->AddedProps[base + i] = table[i];
}

char* Trunk(const char* path, char* out) {
  if (!path) path = "";
  const char* name = path;
  for (size_t i = strlen(path); i > 1; --i)
    if (path[i - 1] == '/' || path[i - 1] == '\\') {
      name = path + i;
      break;
    }
  snprintf(out, 1024, "%s", name);
  return out;
}

// The precalculated copies and the objects counted before any is made, by a
// reader of their own from where `in` stands (a file is put back where it was):
// a load they would take past its cap fails here, before their sections run.
void ForecastRecords(QEL* q, SceneReader* in, FILE* f) {
  SceneReader ahead;
  long at = -1;
  if (f) {
    at = ftell(f);
    if (at < 0) return;
    ahead.OpenFile(f);
  } else {
    const unsigned char* p = in->Peek(in->Left());
    if (!p) return;
    ahead.OpenMemory(p, in->Left());
  }
  ahead.SetBudget(in->Budget());
  long long bytes = 0;
  if (SceneForecastPrecalc(q, &ahead, &bytes) && SceneSkipLightmaps(q, &ahead)) SceneForecastObjects(q, &ahead, &bytes);
  if (f && fseek(f, at, SEEK_SET) != 0) {
    in->Fail("world precalculation section", "could not be read");
    return;
  }
  if (bytes > 0) in->Fits(bytes, "world precalculation section with the objects");
}

}  // namespace

int Myfread(void* dst, int size, int count, FILE* f) {
  if (!MyFILEBuffer) return f && size > 0 && count > 0 ? (int)fread(dst, (size_t)size, (size_t)count, f) : 0;
  const char* end = MyFILEBufferStart + (MyFILEBufferSize > 0 ? MyFILEBufferSize : 0);
  if (MyFILEBuffer < MyFILEBufferStart || MyFILEBuffer >= end) return 1975;
  long long wanted = size > 0 && count > 0 ? (long long)size * count : 0;
  long long left = end - MyFILEBuffer;
  long long n = wanted < left ? wanted : left;  // never past the image
  if (n > 0) memcpy(dst, MyFILEBuffer, (size_t)n);
  MyFILEBuffer += n;
  return (int)n;
}

FILE* Myfopen(const char* path, const char* mode) {
  if (MyFILEBuffer || !path || !mode) return nullptr;
  // Named files are read only when they are regular files; writes open as asked.
  return mode[0] == 'r' && !strchr(mode, '+') ? OpenRegularFile(path) : fopen(path, mode);
}

void Myfclose(FILE* f) {
  if (MyFILEBuffer) {
    MyFILEBuffer = nullptr;
    return;
  }
  if (f) fclose(f);
}

char temp_trunc_str[1024];
char temp_trunc_str2[1024];
char* TRUNK(const char* path) { return Trunk(path, temp_trunc_str); }
char* TRUNK2(const char* path) { return Trunk(path, temp_trunc_str2); }

bool QEL::Load(const char* path, unsigned options) {
  LoadFailed = 0;
  SceneLastLoadReserved = 0;
  LoadErrorText[0] = 0;

  // Open first: a path that cannot be read leaves the scene as it was.
  FILE* f = nullptr;
  SceneReader in;
  if (MyFILEBuffer) {
    const char* end = MyFILEBufferStart + (MyFILEBufferSize > 0 ? MyFILEBufferSize : 0);
    long long left = MyFILEBuffer < end ? end - MyFILEBuffer : 0;
    in.OpenMemory(reinterpret_cast<const unsigned char*>(MyFILEBuffer), left);
  } else {
    f = OpenRegularFile(path);
    if (!f) {
      LoadFailed = 1;
      snprintf(LoadErrorText, sizeof LoadErrorText, "cannot open scene file %s", path ? path : "");
      return false;
    }
    in.OpenFile(f);
  }
  struct Closer {  // lets go of the file or the image on every way out
    FILE* f;
    ~Closer() {
      if (f) fclose(f);
      MyFILEBuffer = nullptr;
    }
  } closer{f};

  WaitThreads();

  // A file without a whole header record is no scene file.
  SceneHeader h = Header;
  if (in.Left() < SCENE_HEADER_SIZE) {
    LoadFailed = 1;
    snprintf(LoadErrorText, sizeof LoadErrorText, "not a scene file: %lld bytes, fewer than its %d-byte header record",
             in.Left(), (int)SCENE_HEADER_SIZE);
    return false;
  }
  SceneHeaderRead(&h, &in);
  if (in.Failed()) {
    LoadFailed = 1;
    snprintf(LoadErrorText, sizeof LoadErrorText, "%s", in.Error());
    return false;
  }

  // The file is read into the scene; what it replaces is held until the whole
  // file has been read, and given back if it cannot be.
  SceneHeld* held = SceneHold(this, &h);
  if (!held) {
    LoadFailed = 1;
    snprintf(LoadErrorText, sizeof LoadErrorText, "scene file %s: not enough memory to load it", path ? path : "");
    return false;
  }
  snprintf(SceneName, sizeof SceneName, "%s", path ? path : "");
  ResetForLoad(this, options);
  int addedBefore = nbAdded;
  int textureOffset = ImportFlag ? TextureOffset(this) : 0;
  Header = h;
  if (!ImportFlag) shadowsMethod = interiorShadowsMethod = dynamicShadowsMethod = h.ShadowMethod;
  GlowSwitch = h.GlowSwitch;
  if (options & 0x4000) shadowsMethod = interiorShadowsMethod = dynamicShadowsMethod = 2;
  // A file with textures replaces the scene's (unless they are not loaded): the
  // pixels of the new slots are in memory, whatever the old ones were.
  const bool replaceTextures = !ImportFlag && h.TexturesLayout > 0 && !DontLoadTextures;
  const bool keepLights = (options & 0x20000) != 0;
  if (!ImportFlag) {
    RunScriptsMask = h.RunScripts;
    KeepLightsOnce = keepLights ? 1 : 0;
    ResetValues(this);
    if (replaceTextures) RawDataInMemory = 1;
    Displacement = h.Displacement;
  }
  if (options & 0x1) Displacement = 1;
  if (VegetalFullShadowMaps == 0 || VegetalFullShadowMaps == 1) VegetalFullShadowMaps = h.VegetalShadows;

  const int worldBefore = ImportFlag ? nbWorld : 0;
  const int lightsBefore = nbLights;
  const int worldStart = nbWorld, addedStart = nbAdded;  // what a failed import removes again
  const int vegetalsStart = nbVegetals;
  bool lit = false;  // the lighting-loaded mark
  SceneLightmapPages* pages = nullptr;
  SceneTextureLoad textures;
  memset(&textures, 0, sizeof textures);
  textures.offset = textureOffset;
  unsigned colours[SCENE_SLOTS];
  bool coloursRead = false;
  // Each section runs while the reader is good; the chunk it held goes with it.
  auto step = [&in](auto read) {
    if (!in.Failed()) read();
    in.HoldChunk(0);
  };
  step([&] { SceneReadOpening(this, &in); });
  static const char* const kSteps[] = {"keyframes...", "vegetals...", "world precalc...", "lightmaps...",
                                       "world objects...", "objects added..."};
  static const float kFractions[] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f};
  Progress(this, kSteps[0], kFractions[0]);
  step([&] { SceneReadKeys(this, &in); });
  step([&] { SceneReadSettings(this, &in); });
  step([&] { SceneReadEnvironment(this, &in, options); });
  Progress(this, kSteps[1], kFractions[1]);
  step([&] { SceneReadVegetation(this, &in, options); });
  Progress(this, kSteps[2], kFractions[2]);
  step([&] { ForecastRecords(this, &in, f); });
  step([&] { SceneReadPrecalc(this, &in, &lit); });
  Progress(this, kSteps[3], kFractions[3]);
  step([&] { SceneReadLightmaps(this, &in, &lit, &pages); });
  Progress(this, kSteps[4], kFractions[4]);
  step([&] { SceneReadWorldObjects(this, &in, textureOffset, options); });
  Progress(this, kSteps[5], kFractions[5]);
  step([&] { SceneReadAddedObjects(this, &in, textureOffset, options); });
  Progress(this, "misc stuffs...", 0.3f);
  step([&] { ReadPhysicsTable(this, &in, ImportFlag ? addedBefore : 0); });
  step([&] { SceneReadLights(this, &in, options); });
  step([&] { SceneReadBoneTrees(this, &in, worldBefore); });
  step([&] { SceneReadNodes(this, &in, worldBefore); });
  step([&] { SceneReadWorldKeys(this, &in, worldBefore); });
  step([&] { SceneReadLodMeshes(this, &in, ImportFlag ? addedBefore : 0); });
  step([&] { SceneReadSkin(this, &in, worldBefore); });
  Progress(this, "textures...", 0.35f);
  step([&] { SceneReadTextures(this, &in, &textures, options); });
  Progress(this, "bump maps...", 0.5f);
  step([&] { SceneReadBumpMaps(this, &in, &textures, options); });
  Progress(this, "...", 0.65f);
  Progress(this, "...", 0.65f);
  step([&] { SceneReadEditLog(this, &in); });
  const bool early = (options & 0x8000) != 0;  // no stored files, trailer or steps after
  if (!early) {
    step([&] { SceneReadStoredFiles(this, &in); });
    step([&] { coloursRead = SceneReadTrailerColours(&in, colours); });
  }
  SceneLoadPeak = in.Peak();
  if (in.Failed()) {
    SceneFreeTextureLoad(&textures);
    SceneFreeLightmapPages(pages);
    if (ImportFlag) {
      SceneDropBones(this, worldStart);
      SceneDropObjects(this, worldStart, addedStart);
      SceneFreeVegetals(this, vegetalsStart);
    }
    SceneGiveBack(this, held);
    LoadFailed = 1;
    snprintf(LoadErrorText, sizeof LoadErrorText, "%s", in.Error());
    return false;
  }

  // The whole file is read: the scene's objects, lights, light maps and slots
  // that it replaces go, and the renderer takes what the file gave.
  SceneLastLoadReserved = in.Reserved();
  SceneRelease(this, held);
  if (!ImportFlag && Renderer) {
    // The default maps take the scene's size; the section's pages keep the size they were read with.
    const int sectionSize = SIZE_LIGHTMAPS;
    InitLightmaps();
    if (pages) SetLightMapSize(sectionSize);
  }
  if (ImportFlag && Renderer) Renderer->ReleaseLightmaps();
  SceneLightmapsToRenderer(this, pages);
  SceneAmbientToRenderer(this, options);
  if (h.LightsLayout > 0 && !keepLights)
    SceneLightsToRenderer(this, ImportFlag && !(options & 0x2000) ? lightsBefore : 0, options);
  else if (!ImportFlag && !keepLights && !LoadedAsSecondary && Renderer)
    Renderer->lightCount = 0;
  if (replaceTextures) FreeTextureSlots();
  SceneApplyTextures(this, &textures, options);
  if (coloursRead) SceneSetTrailerColours(this, colours, textureOffset);
  if (early) return true;
  PVSOn = 0;
  PVSWalkDepth = 2;
  if (closer.f) fclose(closer.f);  // the file is closed before the steps that follow
  closer.f = nullptr;
  MyFILEBuffer = nullptr;
  return PostLoad(options, lit);
}
