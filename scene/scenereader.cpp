// Scene file reader: QEL::Load from a file or the in-memory scene image, bounded
// by the bytes there are; a damaged or refused file stops with a message.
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
  FillPrecalcColors();
  if (!(options & 0x8)) q->BaseColor.r = q->BaseColor.g = q->BaseColor.b = 0.3f;
}

// What the opening sections set goes back to the state after the reset.
void UndoOpening(QEL* q) {
  memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
  if (q->Header.ThumbnailFlag) {  // the file's thumbnail replaced the scene's
    free(q->Thumbnail.Data);
    q->Thumbnail.Data = nullptr;
    q->Thumbnail.Size = 0;
  }
  if (q->ImportFlag) return;
  memset(q->Comment, 0, sizeof q->Comment);
  for (int k = 0; k < 4; ++k)
    if (q->ScriptTexts[k]) q->ScriptTexts[k][0] = 0;
  q->nbLinks = 0;
}

// What the later sections set goes back as well: key frames read into the
// scene's record, the lights read (to the count after the reset), the edit log
// and the stored files.
void UndoLater(QEL* q, int lightsAfterReset, bool keysRead) {
  if (keysRead) SceneForgetKeys(q);
  q->nbLights = lightsAfterReset;
  if (q->Renderer && !q->LoadedAsSecondary) q->Renderer->lightCount = lightsAfterReset;
  if (q->ImportFlag) return;
  free(q->EditLogText);
  q->EditLogText = nullptr;
  FreeInsideFiles(&q->InsideFiles);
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
  snprintf(SceneName, sizeof SceneName, "%s", path ? path : "");
  LoadFailed = 0;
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

  SceneHeader h = Header;
  SceneHeaderRead(&h, &in);
  if (in.Failed()) {
    LoadFailed = 1;
    snprintf(LoadErrorText, sizeof LoadErrorText, "%s", in.Error());
    return false;
  }

  ResetForLoad(this, options);
  int addedBefore = nbAdded;
  int textureOffset = ImportFlag ? TextureOffset(this) : 0;
  Header = h;
  if (!ImportFlag) shadowsMethod = interiorShadowsMethod = dynamicShadowsMethod = h.ShadowMethod;
  GlowSwitch = h.GlowSwitch;
  if (options & 0x4000) shadowsMethod = interiorShadowsMethod = dynamicShadowsMethod = 2;
  if (!ImportFlag) {
    RunScriptsMask = h.RunScripts;
    KeepLightsOnce = (options & 0x20000) ? 1 : 0;
    SceneFreeVegetals(this, 0);  // the reset would only forget the clones
    // A file with textures replaces the scene's (unless they are not loaded);
    // the pixels of the new slots are in memory, whatever the old ones were.
    const int replaceTextures = h.TexturesLayout > 0 && !DontLoadTextures ? 1 : 0;
    ResetWorldObjectsAnd(replaceTextures);
    if (replaceTextures) RawDataInMemory = 1;
    Displacement = h.Displacement;
  }
  if (options & 0x1) Displacement = 1;
  if (VegetalFullShadowMaps == 0 || VegetalFullShadowMaps == 1) VegetalFullShadowMaps = h.VegetalShadows;

  const int worldBefore = ImportFlag ? nbWorld : 0;
  const int lightsAfterReset = nbLights;
  SceneReadOpening(this, &in);
  static const char* const kSteps[] = {"keyframes...", "vegetals...", "world precalc...", "lightmaps...",
                                       "world objects...", "objects added..."};
  static const float kFractions[] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f};
  Progress(this, kSteps[0], kFractions[0]);
  bool keysRead = false;
  if (!in.Failed()) keysRead = SceneReadKeys(this, &in);
  if (!in.Failed()) SceneReadSettings(this, &in);
  if (!in.Failed()) SceneReadEnvironment(this, &in, options);
  const int worldStart = nbWorld, addedStart = nbAdded;  // what a failed load removes again
  const int vegetalsStart = nbVegetals;
  bool lit = false;  // the lighting-loaded mark
  Progress(this, kSteps[1], kFractions[1]);
  if (!in.Failed()) SceneReadVegetation(this, &in, options);
  Progress(this, kSteps[2], kFractions[2]);
  if (!in.Failed()) SceneReadPrecalc(this, &in, &lit);
  Progress(this, kSteps[3], kFractions[3]);
  if (!in.Failed()) SceneReadLightmaps(this, &in, &lit);
  Progress(this, kSteps[4], kFractions[4]);
  if (!in.Failed()) SceneReadWorldObjects(this, &in, textureOffset, options);
  Progress(this, kSteps[5], kFractions[5]);
  if (!in.Failed()) SceneReadAddedObjects(this, &in, textureOffset, options);
  Progress(this, "misc stuffs...", 0.3f);
  if (!in.Failed()) ReadPhysicsTable(this, &in, ImportFlag ? addedBefore : 0);
  if (!in.Failed()) SceneReadLights(this, &in, options);
  if (!in.Failed()) SceneReadBoneTrees(this, &in, worldBefore);
  if (!in.Failed()) SceneReadNodes(this, &in, worldBefore);
  if (!in.Failed()) SceneReadWorldKeys(this, &in, worldBefore);
  if (!in.Failed()) SceneReadLodMeshes(this, &in, ImportFlag ? addedBefore : 0);
  if (!in.Failed()) SceneReadSkin(this, &in, worldBefore);
  SceneTextureLoad textures;
  memset(&textures, 0, sizeof textures);
  textures.offset = textureOffset;
  Progress(this, "textures...", 0.35f);
  if (!in.Failed()) SceneReadTextures(this, &in, &textures, options);
  Progress(this, "bump maps...", 0.5f);
  if (!in.Failed()) SceneReadBumpMaps(this, &in, &textures, options);
  Progress(this, "...", 0.65f);
  Progress(this, "...", 0.65f);
  if (!in.Failed()) SceneReadEditLog(this, &in);
  if (!in.Failed() && (options & 0x8000)) return true;
  if (!in.Failed()) SceneReadStoredFiles(this, &in);
  if (!in.Failed()) SceneReadTrailer(this, &in, textureOffset);
  if (in.Failed()) {
    UndoOpening(this);
    UndoLater(this, lightsAfterReset, keysRead);
    SceneDropBones(this, worldStart);
    SceneDropObjects(this, worldStart, addedStart);
    SceneFreeVegetals(this, vegetalsStart);
    if (!ImportFlag) SceneDropPrecalc(this);
    SceneDropTextures(this, &textures);
    LoadFailed = 1;
    snprintf(LoadErrorText, sizeof LoadErrorText, "%s", in.Error());
    return false;
  }
  PVSOn = 0;
  PVSWalkDepth = 2;
  if (closer.f) fclose(closer.f);  // the file is closed before the steps that follow
  closer.f = nullptr;
  MyFILEBuffer = nullptr;
  return PostLoad(options, lit);
}
