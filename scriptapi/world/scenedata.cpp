#include "scriptapi/world/scenedata.h"

#include <stdio.h>   // Required for: snprintf(), fread()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include "foundation/debuglog.h"  // Required for: Logg()
#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/surfaces.h"  // Required for: CSurfaces
#include "scene/envimages.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/sceneobjects.h"
#include "scriptapi/script_images.h"
#include "scriptapi/scriptfiles.h"

unsigned char savedscene = 0;
CObject3D* savedWorldObjects[SCENE_OBJECTS];
CObject3D* savedWorldObjectsAdded[SCENE_OBJECTS];
int savednbWorldObjects = 0, savednbWorldObjectsAdded = 0;
CLight3D savedLights[RENDER_LIGHTS];
int savednbLights = 0;
int TIME_MACHINE = 0;

namespace {

const char kShadowless = 8;  // the shading word's bit: casts no shadow
const char kGlass = 4;       // the attribute's bit: glass

// The last picture a script gave the environment and its glow copy, which
// `probe` may borrow.
unsigned char* script_env = nullptr;
unsigned char* script_env_glow = nullptr;
// "Error file %s not found.", kept as the pending message.
char missing_file[2200];

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

void ReleaseCopies(CObject3D** table, int* count) {
  for (int n = 0; n < SCENE_OBJECTS; ++n) {
    DeleteObject(table[n]);
    table[n] = nullptr;
  }
  *count = 0;
}

void ReleaseTable(QEL* q, int table, CObject3D** entries, int* count) {
  for (int n = 0; n < Count(*count); ++n) {
    ScriptReleaseObject(q, table, n, entries[n]);
    entries[n] = nullptr;
  }
  *count = 0;
}

// Fresh copies of from into to, each marked for a rebuild.
int CopyTable(CObject3D* const* from, int count, CObject3D** to) {
  count = Count(count);
  for (int n = 0; n < count; ++n) {
    to[n] = from[n] ? from[n]->Duplicate2() : nullptr;
    if (to[n]) to[n]->Modified = 1;
  }
  return count;
}

int LightCount(int n) { return n < 0 ? 0 : n > RENDER_LIGHTS ? RENDER_LIGHTS : n; }

// Each vertex takes the normal of the last face that uses it.
void FlatNormals(CObject3D* obj) {
  if (!obj || !obj->Vertices || !obj->Faces) return;
  for (int f = 0; f < obj->nFaces; ++f) {
    const CFace& face = obj->Faces[f];
    for (int v : {face.v0, face.v1, face.v2})
      if (v >= 0 && v < obj->nVertices) obj->Vertices[v].Norm = face.Norm;
  }
}

bool AddedOk(int n) {
  return ActualScene && n >= 0 && n < ActualScene->nbAdded && n < SCENE_OBJECTS && ActualScene->Added[n];
}

void LogLine(const char* builtin, const char* what, const char* name) {
  char line[400];
  snprintf(line, sizeof line, "%s: %s \"%.200s\"", builtin, what, name);
  Logg("script", line);
}

int RefuseMissing(const char* name) {
  if (!SCRIPT_RUNTIME_ERROR) {
    snprintf(missing_file, sizeof missing_file, "Error file %s/%s not found.", ScriptFileRoot(SCRIPT_ROOT_SCENE),
             name);
    ScriptRefuse("loadEnvironment", missing_file);
  }
  return -1;
}

// Textures 1100 and 1101 made again from the picture and its glow copy.
void Upload(unsigned char* image, unsigned char* glow, int w, int h, bool group) {
  Render.FreeTexture(ENV_TEXTURE);
  Render.FreeTexture(ENV_TEXTURE_GLOW);
  if (group) Render.SetTextureGroup("ENVIRO");
  Render.CreateTexture(ENV_TEXTURE, w, h, reinterpret_cast<char*>(image), w, h, 0);
  Render.CreateTexture(ENV_TEXTURE_GLOW, w, h, reinterpret_cast<char*>(glow), w, h, 0);
  if (group) Render.SetTextureGroup(nullptr);
}

// The script's pair is replaced; the one `probe` borrowed before goes.
void KeepScriptPicture(unsigned char* image, unsigned char* glow) {
  free(script_env);
  free(script_env_glow);
  script_env = image;
  script_env_glow = glow;
}

// The bytes of a file of the scene's folder under the size limit, or null.
unsigned char* ReadFolderFile(const char* name, int* bytes) {
  long long size = 0;
  unsigned char* data = ScriptReadFile("loadEnvironment", SCRIPT_ROOT_SCENE, name, SCRIPT_ENVIRONMENT_BYTES, &size);
  if (!data && size >= 0) {
    const char* why = size > SCRIPT_ENVIRONMENT_BYTES ? "file above 64 MiB" : size == 0 ? "empty file"
                                                                                     : "file that cannot be read";
    LogLine("loadEnvironment", why, name);
  }
  *bytes = data ? int(size) : 0;
  return data;
}

CObject3D* AddedFor(Variable* args, const char* name) { return ScriptAddedObject(ArgInt(args, 0), name); }

}  // namespace

float SurfaceScale(int coef1) {
  const float s = float(coef1) * 0.074999996f + 0.5f;
  return s > 0.5f ? s : 0.5f;
}

void ScriptCleanSceneData() {
  ReleaseCopies(savedWorldObjects, &savednbWorldObjects);
  ReleaseCopies(savedWorldObjectsAdded, &savednbWorldObjectsAdded);
  savednbLights = 0;
  savedscene = 0;
}

int script_save_scene(Variable*) {
  if (!ActualScene) return 0;
  ScriptCleanSceneData();
  savednbWorldObjects = CopyTable(ActualScene->World, ActualScene->nbWorld, savedWorldObjects);
  savednbWorldObjectsAdded = CopyTable(ActualScene->Added, ActualScene->nbAdded, savedWorldObjectsAdded);
  savednbLights = LightCount(Render.lightCount);
  memcpy(savedLights, Render.lights, sizeof(CLight3D) * size_t(savednbLights));
  savedscene = 1;
  return 0;
}

int script_load_scene(Variable*) {
  QEL* q = ActualScene;
  if (!q) return 0;
  ReleaseTable(q, SCRIPT_WORLD_TABLE, q->World, &q->nbWorld);
  ReleaseTable(q, SCRIPT_ADDED_TABLE, q->Added, &q->nbAdded);
  q->nbWorld = CopyTable(savedWorldObjects, savednbWorldObjects, q->World);
  q->nbAdded = CopyTable(savedWorldObjectsAdded, savednbWorldObjectsAdded, q->Added);
  Render.lightCount = LightCount(savednbLights);
  memcpy(Render.lights, savedLights, sizeof(CLight3D) * size_t(Render.lightCount));
  return 0;
}

int script_clean_save(Variable*) {
  if (savedscene) ScriptCleanSceneData();
  return 0;
}

int script_create_vb(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedOk(n)) return 0;
  ActualScene->SRCleanWOAdded(n);
  ActualScene->CreateVertexBufferAdded(n);
  return 0;
}

int script_create_vb_facenormals(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedOk(n)) return 0;
  ActualScene->SRCleanWOAdded(n);
  FlatNormals(ActualScene->Added[n]);
  ActualScene->CreateVertexBufferAdded(n);
  return 0;
}

int script_create_vbwo_facenormals(Variable* args) {
  const int wo = ArgInt(args, 0);
  QEL* q = ActualScene;
  if (!q || wo < 0 || wo >= q->nbWorld || wo >= SCENE_OBJECTS || !q->World[wo]) return 0;
  q->ReleaseBonesBuffers(wo);
  FlatNormals(q->World[wo]);
  q->CalculateBonesDrawingVertexBuffer(wo);
  return 0;
}

int script_create_surface(Variable* args) {
  static const char kName[] = "createSurfaceAdded";
  QEL* q = ActualScene;
  const int add = ArgInt(args, 0);
  if (!q || add < 0 || add > q->nbAdded || add >= SCENE_OBJECTS) {
    ScriptRefuse(kName, kScriptAddedOverpassed);
    return 0;
  }
  const int nt = ArgInt(args, 3), ntenv = ArgInt(args, 4);
  CSurfaces* s = new CSurfaces;
  s->Init(ArgText(args, 5), ArgText(args, 6));
  s->CellSize = SurfaceScale(ArgInt(args, 1));
  s->SetEquipotentielle(float(ArgInt(args, 2)) * 0.01f, 0.0001f);
  s->VertexBuffer = 0;
  // The equation runs as a program of its own, whose start clears the run's
  // message: a message already pending stays.
  const char* const pending = SCRIPT_RUNTIME_ERROR;
  const char* const pendingFn = SCRIPT_RUNTIME_ERROR_FN;
  s->Calculate();
  if (pending) SCRIPT_RUNTIME_ERROR = pending, SCRIPT_RUNTIME_ERROR_FN = pendingFn;
  CObject3D* obj = s->Result.Regroupe2();
  s->Free();
  delete s;
  if (!obj) return 0;
  obj->InverseOrientation();
  obj->SetRefTexture();
  obj->Rot = CVector{0, 0, 0};
  obj->Status = 0;
  obj->Status2 = 2;
  obj->Env = ntenv > 0 ? 1 : 0;
  for (int f = 0; f < obj->nFaces; ++f) {
    obj->Faces[f].nT = static_cast<short>(nt & 0xffff);
    obj->Faces[f].nT2 = static_cast<short>(ntenv & 0xffff);
  }
  obj->Layer = q->SceneID;
  if (add < q->nbAdded) {
    ScriptReleaseObject(q, SCRIPT_ADDED_TABLE, add, q->Added[add]);
    q->Added[add] = obj;
    obj->Modified = 1;
  } else if (ScriptAppendObject(q, SCRIPT_ADDED_TABLE, obj, kName) < 0) {
    DeleteObject(obj);
    return 0;
  }
  q->SRCleanWOAdded(add);
  q->CreateVertexBufferAdded(add);
  return 0;
}

int script_set_envtex(Variable* args) {
  CObject3D* obj = AddedFor(args, "setAddedEnvTexture");
  if (!obj || !obj->Faces) return 0;
  const short nt = static_cast<short>(ArgInt(args, 1) & 0xffff);
  for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].nT2 = nt;
  return 0;
}

int script_set_added_glass(Variable* args) {
  if (CObject3D* obj = AddedFor(args, "setAddedGlass")) {
    obj->Status |= kGlass;
    obj->Env = 0;
  }
  return 0;
}

int script_set_added_env(Variable* args) {
  if (CObject3D* obj = AddedFor(args, "setAddedEnvMapping")) {
    obj->Status &= ~kGlass;
    obj->Env = 1;
  }
  return 0;
}

int script_set_added_basic(Variable* args) {
  if (CObject3D* obj = AddedFor(args, "setAddedBasic")) {
    obj->Status &= ~kGlass;
    obj->Env = 0;
  }
  return 0;
}

int script_set_added_2(Variable* args) {
  if (CObject3D* obj = AddedFor(args, "setAddedSecondary")) obj->Status2 = ArgInt(args, 1);
  return 0;
}

namespace {

void SetShadow(CObject3D* obj, int on) {
  if (!obj) return;
  if (on)
    obj->Shading &= ~kShadowless;
  else
    obj->Shading |= kShadowless;
}

}  // namespace

int script_set_added_shadow(Variable* args) {
  SetShadow(AddedFor(args, "setAddedShadow"), ArgInt(args, 1));
  return 0;
}

int script_set_world_shadowed(Variable* args) {
  SetShadow(ScriptWorldObject(ArgInt(args, 0), "setWorldShadowed"), ArgInt(args, 1));
  return 0;
}

int script_set_self_shadows(Variable* args) {
  if (ActualScene) ActualScene->SelfShadowedClones = ArgInt(args, 0);
  return 0;
}

int script_set_time_machine(Variable* args) {
  TIME_MACHINE = ArgInt(args, 0);
  return 0;
}

int script_load_env(Variable* args) {
  const char* name = ArgText(args, 0);
  const IMAGE_DATAS before = probe;
  unsigned char* image = nullptr;
  unsigned char* glow = nullptr;
  if (QELFile* stored = ActualScene ? ActualScene->LoadingInsideFile(name) : nullptr) {
    ENVLoadTextureMem(0, name, 0, &image, &glow, stored->data, stored->size);
  } else {
    int bytes = 0;
    unsigned char* data = ReadFolderFile(name, &bytes);
    if (!data) return RefuseMissing(name);
    ENVLoadTextureMem(0, name, 0, &image, &glow, data, bytes);
    free(data);
  }
  if (!image || !glow || probe.data != image || probe.width <= 0 || probe.height <= 0) {
    LogLine("loadEnvironment", "picture that does not decode", name);
    free(image);
    free(glow);
    probe = before;
    return RefuseMissing(name);
  }
  KeepScriptPicture(image, glow);
  Upload(image, glow, probe.width, probe.height, false);
  return 0;
}

int script_set_env(Variable* args) {
  static const char kName[] = "setEnvironmentImage";
  const int img = ArgInt(args, 0);
  if (img < 0 || img >= SCRIPT_IMAGES) {
    ScriptRefuseOverbounds(kName, img, SCRIPT_IMAGES);
    return -1;
  }
  const IMAGE_DATAS& im = images[img];
  if (!im.data || im.width <= 0 || im.height <= 0 || (long long)im.width * im.height > (1LL << 28)) {
    ScriptRefuse(kName, kScriptNotInitialized);
    return -1;
  }
  const size_t pixels = size_t(im.width) * size_t(im.height);
  unsigned char* copy = static_cast<unsigned char*>(malloc(pixels * 4));
  unsigned char* glow = static_cast<unsigned char*>(malloc(pixels * 4));
  if (!copy || !glow) {
    free(copy);
    free(glow);
    ScriptRefuse(kName, kScriptNotInitialized);
    return -1;
  }
  if (im.grayscale) {
    for (size_t k = 0; k < pixels; ++k) {
      copy[4 * k] = copy[4 * k + 1] = copy[4 * k + 2] = im.data[k];
      copy[4 * k + 3] = 255;
    }
  } else {
    memcpy(copy, im.data, pixels * 4);
  }
  memcpy(glow, copy, pixels * 4);
  ENVGlow(glow, pixels);
  Upload(copy, glow, im.width, im.height, true);
  free(copy);
  free(glow);
  return 0;
}

int script_restore_env(Variable*) {
  int w = 0, h = 0;
  ENVStartupSize(&w, &h);
  if (w <= 0 || h <= 0 || !ptr_enviro || !ptr_enviro_glow) return 0;
  Upload(ptr_enviro, ptr_enviro_glow, w, h, false);
  ENVProbeStartup();
  KeepScriptPicture(nullptr, nullptr);
  return 0;
}
