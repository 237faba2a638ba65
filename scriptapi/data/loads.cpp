// Loading secondary scenes into slots.
#include "scriptapi/data/loads.h"

#include <math.h>    // Required for: sqrtf
#include <stdio.h>   // Required for: snprintf
#include <stdlib.h>  // Required for: malloc, free
#include <string.h>  // Required for: memcpy, memset, strlen

#include <string>

#include "foundation/debuglog.h"     // Required for: Logg
#include "foundation/globals.h"      // Required for: SetQELTemporaryFile, parentdir, SHADOW_LENGTH_VALUE
#include "foundation/runtime.h"      // Required for: SceneDeferredActive, MultiThreadCompileScript
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesReadStream, ScriptFilesFollow
#include "mesh/object/object3d.h"
#include "modelling/scene/texturetools.h"  // Required for: ptr_rand
#include "render/api.h"                     // Required for: Render
#include "render/texture.h"                 // Required for: CTextureAPIContainer
#include "scene/anim.h"                     // Required for: anim_class
#include "scene/properties.h"               // Required for: FSM_Execute
#include "scene/qel.h"                      // Required for: Scene, ActualScene, MOVQELSHADERS
#include "scene/savestate.h"                // Required for: str_directory_qel
#include "scene/sceneio.h"                  // Required for: SceneLoadCap, SceneLastLoadReserved
#include "scene/secondaryscene.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "script/refuse.h"
#include "script/scriptlog.h"         // Required for: ActiveDebug, CleanDebug
#include "script/translation.h"       // Required for: SCRIPT_COMPILE_TREE
#include "script/virtualtextfile.h"   // Required for: VirtualTextFile
#include "scriptapi/builtin.h"
#include "scriptapi/data/datahooks.h"
#include "scriptapi/script_lights.h"  // Required for: PUSH_LIGHTS(), POP_LIGHTS()
#include "scriptapi/script_scenes.h"

int DupBasicGeneralTexture = 1;

namespace {

const char kInvalidParameter[] = "Invalid parameter.";
const char kNotWarped[] = "Shared Load Scene Objects can not be Warped.";
const char kInvalidTextures[] = "File contains invalid textures indices.";
enum { kBaseFlags = 0x2404, kShadowFlag = 0x4000, kLastCheckedTexture = 447 };
// The texture-size flags of a load, finest last.
const unsigned kSizeFlags[4] = {0x40000, 2048, 256, 4096};
const unsigned kSizeMask = 0x40000 | 2048 | 256 | 4096;

bool SlotOk(int slot) { return slot >= 0 && slot < SECONDARY_SCENES; }

// A formatted message, kept in a per-thread buffer, set only when none is pending.
void RefuseFormatted(const char* name, const char* message) {
  static thread_local char kept[2200];
  if (SCRIPT_RUNTIME_ERROR) return;
  snprintf(kept, sizeof kept, "%s", message);
  ScriptRefuse(name, kept);
}

void LogLine(const char* name, const char* what, const char* detail) {
  char line[1200];
  snprintf(line, sizeof line, "%s: %s %s", name, what, detail ? detail : "");
  Logg("script", line);
}

// The folder script scene files come from: the scene's, else the user data folder.
const char* SceneFolder() { return str_directory_qel[0] ? str_directory_qel : parentdir; }

const char* ActingText(int n) {
  QEL* q = ActualScene ? ActualScene : &Scene;
  return q->ScriptTexts[n >= 1 && n <= 3 ? n : 0];
}

// Where the script of a load comes from.
struct ScriptChoice {
  enum Kind { kFile, kActing, kGiven } kind = kFile;
  int text = 0;
  std::string given;
  const char* Text(QEL* loaded) const {
    if (kind == kActing) return ActingText(text);
    if (kind == kGiven) return given.c_str();
    return loaded ? loaded->ScriptTexts[0] : nullptr;
  }
};

// The bytes of one scene file: the stored file of the main scene with its base
// name, else the file under the scene's folder (read whole, within the load budget).
struct SceneBytes {
  unsigned char* owned = nullptr;
  char* data = nullptr;
  int size = 0;
  ~SceneBytes() { free(owned); }
};

bool FindSceneBytes(const char* builtin, const char* name, SceneBytes* out) {
  if (QELFile* stored = Scene.LoadingInsideFile(name); stored && stored->data && stored->size > 0) {
    out->data = reinterpret_cast<char*>(stored->data);
    out->size = stored->size;
    return true;
  }
  long long size = 0;
  ScriptFilesFollow(str_directory_qel, parentdir);
  FILE* f = ScriptFilesReadStream(builtin, SCRIPT_FILES_SCENE, name, &size);
  if (!f) {
    LogLine(builtin, "refused or missing scene file", name);
    return false;
  }
  const bool fits = size > 0 && size <= SceneLoadCap && size < 0x7fffffff;
  out->owned = fits ? static_cast<unsigned char*>(malloc(size_t(size))) : nullptr;
  const bool read = out->owned && fread(out->owned, 1, size_t(size), f) == size_t(size);
  fclose(f);
  if (!read) {
    LogLine(builtin, "scene file too large or unreadable:", name);
    return false;
  }
  out->data = reinterpret_cast<char*>(out->owned);
  out->size = int(size);
  return true;
}

// The wrapped text read and bound into p; false when it does not compile.
bool BuildProgram(Program* p, const std::string& wrapped, const TranslationVars* api, const TranslationClass* classes) {
  VirtualTextFile file;
  file.Mem(wrapped.c_str());
  const bool ok = api && p->ReadProgramFromFile(&file) && p->Prepare(api, classes);
  file.Free();
  if (!ok) p->Release();
  return ok;
}

bool ProgramHeldElsewhere(const SecondaryScene* s, const Program* p) {
  for (int k = 0; k < SECONDARY_SCENES; ++k)
    if (SCENES[k] && SCENES[k] != s && SCENES[k]->program == p) return true;
  return false;
}

// A new scene for a slot, set up as every load sets it up (before its file).
QEL* NewSlotScene(SecondaryScene* s) {
  QEL* q = new QEL;
  q->Renderer = &Render;
  q->RawTexturesMode = Scene.RawTexturesMode;
  s->scene = q;
  s->anim = new anim_class();
  q->anim = s->anim;
  MOVQELSHADERS(q, ActualScene ? ActualScene : &Scene);
  q->DuplicatePolarMappingTetra(&Scene);
  q->RegisterShaders();
  SetUpSecondaryScene(q);
  q->shadowsMethod = q->interiorShadowsMethod = q->dynamicShadowsMethod = Scene.shadowsMethod;
  q->LoadedAsSecondary = 1;
  return q;
}

// A record in the slot, with own containers (current now) or the default ones.
SecondaryScene* NewRecord(int slot, bool shared) {
  SecondaryScene* s = new SecondaryScene;
  s->index = slot;
  s->scriptLoaded = 1;
  s->sharedTextures = shared ? 1 : 0;
  // Light maps are always the slot's own: a scene's set-up rebuilds the current ones.
  s->textures = shared ? DefaultTextureContainer() : new CTextureAPIContainer;
  s->lightmaps = new CTextureAPIContainer;
  SCENES[slot] = s;
  SelectSecondaryContainers(s);
  return s;
}

// The acting scene's objects lent to the borrowing scene q.
void LinkActingObjects(QEL* q) {
  QEL* a = ActualScene ? ActualScene : &Scene;
  const int nw = a->nbWorld < 0 ? 0 : a->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : a->nbWorld;
  const int na = a->nbAdded < 0 ? 0 : a->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : a->nbAdded;
  for (int i = 0; i < nw; ++i) {
    q->World[i] = a->World[i];
    q->WorldParts[i] = a->WorldParts[i];
    q->WorldPartsB[i] = a->WorldPartsB[i];
    q->WorldPhysicEnv[i] = a->WorldPhysicEnv[i];
    q->WorldPhysicObjects[i] = a->WorldPhysicObjects[i];
    q->WorldTrees[i] = a->WorldTrees[i];
    q->WorldTreesSaved[i] = a->WorldTreesSaved[i];
  }
  for (int j = 0; j < na; ++j) {
    q->Added[j] = a->Added[j];
    q->AddedPhysicObjects[j] = a->AddedPhysicObjects[j];
  }
  q->nbWorld = nw;
  q->nbAdded = na;
  q->BaseAddedCount = na;
}

void UnlinkObjects(QEL* q) {
  CObject3D** tables[] = {q->World, q->WorldParts, q->WorldPartsB, q->WorldPhysicEnv, q->WorldPhysicObjects,
                          q->Added, q->AddedPhysicObjects};
  for (CObject3D** t : tables) memset(t, 0, SCENE_OBJECTS * sizeof *t);
  memset(q->WorldTrees, 0, sizeof q->WorldTrees);
  memset(q->WorldTreesSaved, 0, sizeof q->WorldTreesSaved);
  q->nbWorld = q->nbAdded = 0;
}

// A load that did not happen: what it built goes, the slot is empty and the
// default containers are current.
void Abandon(int slot, SecondaryScene* s) {
  KeepSecondaryLightmapList(s);  // the list the scene's set-up made goes with the slot
  if (QEL* q = s->scene) {
    if (s->borrowedObjects) UnlinkObjects(q);
    CleanSecondaryScene(s);
    delete q;
    s->scene = nullptr;
  }
  SelectDefaultContainers();
  delete s->program;
  s->program = nullptr;
  for (CTextureAPIContainer* c : {s->textures, s->lightmaps}) {
    if (!c || c == DefaultTextureContainer() || c == DefaultLightmapContainer()) continue;
    c->clean();
    delete c;
  }
  if (s->lightmapList != RenderDefaultLightmaps) FreeSecondaryLightmapList(s->lightmapList);
  if (s->anim) {
    if (s->anim->allocated) AnimReleaseKeys(s->anim);
    delete s->anim;
  }
  s->textures = s->lightmaps = nullptr;
  s->lightmapList = nullptr;
  s->anim = nullptr;
  SCENES[slot] = nullptr;
  delete s;
}

// The texture check: 1 when every face names a texture of the current
// container (or one past 447), 0 when one does not while an error is
// pending, -1 when it does not and the message is now set.
int CheckTextures(SecondaryScene* s, const char* name) {
  QEL* q = s->scene;
  int result = 1;
  const int nw = q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld;
  const int na = q->nbAdded < 0 ? 0 : q->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbAdded;
  for (int i = 0; i < nw + na; ++i) {
    const CObject3D* o = i < nw ? q->World[i] : q->Added[i - nw];
    if (!o || !o->Faces) continue;
    for (int f = 0; f < o->nFaces; ++f) {
      const int t = o->Faces[f].nT;
      if (t > kLastCheckedTexture || (t >= 0 && Render.IsActiveTexture(t))) continue;
      result = 0;
      if (!SCRIPT_RUNTIME_ERROR) {
        ScriptRefuse(name, kInvalidTextures);
        return -1;
      }
    }
  }
  return result;
}

// The run state of the added objects a good load or a reload resets.
void ResetAddedRunState(QEL* q) {
  const int na = q->nbAdded < 0 ? 0 : q->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbAdded;
  for (int j = 0; j < na; ++j)
    if (q->Added[j]) q->Added[j]->Flags = 0;
}

// What every exit of a load puts back.
struct Restore {
  QEL* acting = ActualScene;
  int nbWorld = Scene.nbWorld, nbAdded = Scene.nbAdded;
  ~Restore() {
    SetQELTemporaryFile(nullptr, 0);
    ActualScene = acting;
    Scene.nbWorld = nbWorld;
    Scene.nbAdded = nbAdded;
    SelectDefaultContainers();
  }
};

bool OverCeiling(const char* name, long long more) {
  if (SecondaryScenesMemory() + more <= SecondaryScenesCeilingBytes()) return false;
  char line[160];
  snprintf(line, sizeof line, "the secondary scenes would pass their memory ceiling of %lld bytes",
           SecondaryScenesCeilingBytes());
  LogLine(name, line, "");
  return true;
}

// How one load built-in behaves.
struct LoadKind {
  const char* name;
  bool askEditor;
  bool shared;    // the default containers, no general textures, no deferred bit
  bool borrowed;  // the acting scene's objects, the file holding none
  bool now;       // the file's script compiled at once
  bool asClass;   // no deferred textures; a lent tab is taken as it is; an occupied slot refused
};

// A slot already filled: its script compiled again, -1; a lent slot's chosen
// text compiled (0) after the editor said so.
int Reload(const LoadKind& k, int slot, const ScriptChoice& script) {
  SecondaryScene* s = SCENES[slot];
  if (SecondarySceneInUse(slot)) {
    ScriptRefuse(k.name, kScriptNotInitialized);
    return -1;
  }
  QEL* q = s->scene;
  if (k.borrowed) {
    if (s->borrowedObjects && q) {
      q->resetClones();
      UnlinkObjects(q);
      LinkActingObjects(q);
    }
    CompileScriptScene(s, q ? q->ScriptTexts[0] : nullptr, false);
    return -1;
  }
  if (script.kind != ScriptChoice::kFile && q) ResetAddedRunState(q);
  CompileScriptScene(s, script.kind == ScriptChoice::kFile ? (q ? q->ScriptTexts[0] : nullptr) : script.Text(q),
                     k.now);
  return -1;
}

int Load(const LoadKind& k, int slot, const char* name, const ScriptChoice& script, bool* lent = nullptr) {
  if (!SlotOk(slot)) {
    ScriptRefuse(k.name, kInvalidParameter);
    return -1;
  }
  if (ScriptRefuseOnScriptThread(k.name)) return -1;
  if (k.askEditor && SCRIPT_DATA_HOOKS.LoadInEditor) {
    const int answer = SCRIPT_DATA_HOOKS.LoadInEditor(slot, name);
    if (answer == 666) {
      char message[1200];
      snprintf(message, sizeof message, "The scene \"%s/%s\" is not set to be rendered.", SceneFolder(), name);
      RefuseFormatted(k.name, message);
      return -1;
    }
    if (answer == 1 && SCENES[slot] && k.asClass) {
      if (lent) *lent = true;
      return 0;
    }
    if (answer == 1 && SCENES[slot]) {
      SecondaryScene* s = SCENES[slot];
      if (script.kind != ScriptChoice::kFile) {
        s->program = nullptr;  // the tab's own program stays the tab's
        s->scriptElsewhere = 1;
        if (s->scene) ResetAddedRunState(s->scene);
      }
      CompileScriptScene(s, script.Text(s->scene), false);
      return 0;
    }
  }
  if (SCENES[slot]) return k.asClass ? -1 : Reload(k, slot, script);

  Restore restore;
  if (OverCeiling(k.name, SecondarySceneRecordBytes())) return -1;
  SceneBytes bytes;
  char path[2100];
  snprintf(path, sizeof path, "%s/%s", SceneFolder(), name);
  if (!FindSceneBytes(k.name, name, &bytes)) {
    char message[2200];
    snprintf(message, sizeof message, "Error file %s not found.", path);
    RefuseFormatted(k.name, message);
    return -1;
  }
  SecondaryScene* s = NewRecord(slot, k.shared);
  if (!k.shared) SecondaryScenePrecalcSomeTextures();
  QEL* q = NewSlotScene(s);
  unsigned flags = DEFAULTFLAGSLOADQEL + (Scene.shadowsMethod == 1 ? kShadowFlag : 0) + kBaseFlags;
  if (!k.shared && !k.asClass) flags += unsigned(SceneDeferredActive ? 1 : 0) << 19;
  SetQELTemporaryFile(bytes.data, bytes.size);
  const bool read = SecondarySceneReadFile(q, path, flags);
  SetQELTemporaryFile(nullptr, 0);
  (void)read;
  s->loadBytes = q->LoadFailed ? 0 : SceneLastLoadReserved;
  if (q->LoadFailed || OverCeiling(k.name, 0)) {
    if (q->LoadFailed) LogLine(k.name, "scene file refused:", q->LoadErrorText);
    Abandon(slot, s);
    return -1;
  }
  snprintf(q->SceneName, sizeof q->SceneName, "%s", path);
  PrecalcRadiusAndMisc(q);
  q->BaseAddedCount = q->nbAdded;
  if (k.shared || k.asClass || !SceneDeferredActive) q->FreeRessourcesForRealtimeExceptRawTexture();
  if (k.borrowed) {
    if (q->nbWorld > 0 || q->nbAdded > 0) {
      ScriptRefuse(k.name, kNotWarped);
      KeepSecondaryLightmapList(s);
      return -1;  // the scene stays in the slot until it is freed
    }
    s->borrowedObjects = 1;
    LinkActingObjects(q);
  } else {
    if (CheckTextures(s, k.name) == 0) {
      Abandon(slot, s);
      return -1;
    }
    PUSH_LIGHTS(q);  // the boxes see the scene's lights
    q->Boxes(-1);
    POP_LIGHTS();
    for (int i = 0; i < q->nbAdded && i < SCENE_OBJECTS; ++i) FSM_Execute(q, i);
    ResetAddedRunState(q);
  }
  if (script.kind != ScriptChoice::kFile) s->scriptElsewhere = 1;
  CompileScriptScene(s, script.Text(q), k.now);
  LoadInitScene(q);
  KeepSecondaryLightmapList(s);
  return 0;
}

// A slot with no file over the acting scene's objects.
int LoadOverActing(const char* name, int slot, const ScriptChoice& script, bool now = false) {
  if (!SlotOk(slot)) {
    ScriptRefuse(name, kInvalidParameter);
    return -1;
  }
  if (ScriptRefuseOnScriptThread(name)) return -1;
  if (SecondaryScene* s = SCENES[slot]) {
    if (!s->borrowedObjects) return -1;
    if (SecondarySceneInUse(slot)) {
      ScriptRefuse(name, kScriptNotInitialized);
      return -1;
    }
    if (s->scene) {
      UnlinkObjects(s->scene);
      LinkActingObjects(s->scene);
    }
    CompileScriptScene(s, script.Text(s->scene), false);
    return -1;
  }
  Restore restore;
  if (OverCeiling(name, SecondarySceneRecordBytes())) return -1;
  SecondaryScene* s = NewRecord(slot, true);
  s->borrowedObjects = 1;
  s->scriptElsewhere = 1;
  QEL* q = NewSlotScene(s);
  LinkActingObjects(q);
  CompileScriptScene(s, script.Text(q), now);
  LoadInitScene(q);
  KeepSecondaryLightmapList(s);
  return 0;
}

ScriptChoice Acting(int n) {
  ScriptChoice c;
  c.kind = ScriptChoice::kActing;
  c.text = n;
  return c;
}

ScriptChoice Given(const char* text) {
  ScriptChoice c;
  c.kind = ScriptChoice::kGiven;
  c.given = text ? text : "";
  return c;
}

const LoadKind kLoad = {"secondarySceneLoad", true, false, false, false, false};
const LoadKind kLoadFromScript = {"secondarySceneLoadFromScript", true, false, false, false, false};
const LoadKind kLoadFromString = {"secondarySceneLoadFromString", true, false, false, false, false};
const LoadKind kShared = {"secondarySceneLoadSharedTextures", false, true, false, true, false};
const LoadKind kSharedScript = {"secondarySceneLoadSharedTexturesFromScript", false, true, false, false, false};
const LoadKind kSharedString = {"secondarySceneLoadSharedTexturesFromString", false, true, false, false, false};
const LoadKind kSharedObjects = {"secondarySceneLoadSharedTexturesAndObjects", false, true, true, false, false};
const LoadKind kClass = {"secondarySceneLoadAsClass", true, false, false, true, true};

}  // namespace

int SecondarySceneLoadClassFile(int slot, const char* name, bool* lent) {
  *lent = false;
  return Load(kClass, slot, name, ScriptChoice(), lent);
}

int SecondarySceneFromActing(const char* name, int slot, int text, bool now) {
  return LoadOverActing(name, slot, Acting(text), now);
}

int SecondarySceneFromText(const char* name, int slot, const char* text, bool now) {
  return LoadOverActing(name, slot, Given(text), now);
}

void CompileScriptScene(SecondaryScene* s, const char* text, bool now) {
  if (!s) return;
  if (Program* old = s->program) {
    JoinSecondaryCompile(old);
    s->program = nullptr;
    if (!ProgramHeldElsewhere(s, old)) {  // a duplicate keeps a program it shares
      ScriptForgetProgram(old);
      delete old;
    }
    if (QEL* q = s->scene) {  // its methods and clone methods were the old program's
      memset(q->WorldMethods, 0, sizeof q->WorldMethods);
      memset(q->AddedMethods, 0, sizeof q->AddedMethods);
      memset(q->MethodsOn, 0, sizeof q->MethodsOn);
      q->CloneMethodsOn = 0;
      for (Clone& c : q->Clones) c.Method = nullptr;
    }
  }
  if (!text) return;
  std::string wrapped = std::string("{\n") + text + "\n}\n";
  Program* p = new Program();
  p->compile_mode = uint8_t(SCRIPT_DATA_HOOKS.CompileMode ? SCRIPT_DATA_HOOKS.CompileMode() : SCRIPT_COMPILE_TREE);
  s->program = p;
  if (SCRIPT_DATA_HOOKS.AttachProgram) SCRIPT_DATA_HOOKS.AttachProgram(p);
  const TranslationVars* api = SCRIPT_DATA_HOOKS.Table ? SCRIPT_DATA_HOOKS.Table() : nullptr;
  const TranslationClass* classes = SCRIPT_DATA_HOOKS.Classes ? SCRIPT_DATA_HOOKS.Classes() : nullptr;
  if (MultiThreadCompileScript && !now) {
    p->compile_state.store(0, std::memory_order_release);
    auto body = [p, wrapped, api, classes] {
      ActiveDebug(DEBUG_OFF);  // the thread's own log, kept off
      BuildProgram(p, wrapped, api, classes);
      p->compile_state.store(-1, std::memory_order_release);
    };
    if (StartSecondaryCompile(p, body)) return;
    p->compile_state.store(1, std::memory_order_release);  // no thread: at once
  }
  CleanDebug();
  BuildProgram(p, wrapped, api, classes);
}

const unsigned char* SecondarySpotPixels() {
  static unsigned char* pixels = [] {
    unsigned char* p = new unsigned char[128 * 128 * 4];
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const float dx = float(x - 64), dy = float(y - 64), d2 = dx * dx + dy * dy;
        const float d = d2 < 1.17549435e-38f ? 0.0f : sqrtf(d2);
        const float v = 1.0f - (d / 64.0f < 1.0f ? d / 64.0f : 1.0f);
        unsigned char* px = p + 4 * (128 * y + x);
        px[0] = px[1] = px[2] = (unsigned char)int(v * 255.0f);
        px[3] = (unsigned char)int(v * v * 255.0f);
      }
    return p;
  }();
  return pixels;
}

void SecondaryScenePrecalcSomeTextures() {
  static unsigned char white[16 * 16 * 4], black[16 * 16 * 4];
  memset(white, 255, sizeof white);
  Render.SetParams(7, 15);
  Render.CreateTexture(1023, 16, 16, reinterpret_cast<char*>(white), 16, 16, 0);
  Render.CreateTexture(1024, 16, 16, reinterpret_cast<char*>(black), 16, 16, 0);
  if (!DupBasicGeneralTexture) return;
  Render.SetParams(7, 16);
  Render.CreateTexture(999, 256, 256, reinterpret_cast<char*>(ptr_rand), 256, 256, 0);
  Render.CreateTexture(1022, 128, 128, const_cast<char*>(reinterpret_cast<const char*>(SecondarySpotPixels())), 128,
                       128, 1);
  Render.SetParams(7, 15);
}

void PrecalcRadiusAndMisc(QEL* q) {
  if (!q) return;
  const int nw = q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld;
  const int na = q->nbAdded < 0 ? 0 : q->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbAdded;
  for (int i = 0; i < nw + na; ++i) {
    CObject3D* o = i < nw ? q->World[i] : q->Added[i - nw];
    if (!o) continue;
    if (o->Radius < 0) o->Radius = o->CalculateRadius();
    if (i < nw || strcmp(o->Name, "NOCOLLIDE") != 0) PrecalcObjCoef1(o);
    o->OptimizedOcc();
  }
}

int script_snd_scene_load(Variable* args) { return Load(kLoad, ArgInt(args, 0), ArgText(args, 1), ScriptChoice()); }

int script_snd_scene_load_from_script(Variable* args) {
  return Load(kLoadFromScript, ArgInt(args, 0), ArgText(args, 1), Acting(ArgInt(args, 2)));
}

int script_snd_scene_load_from_script2(Variable* args) {
  return Load(kLoadFromString, ArgInt(args, 0), ArgText(args, 1), Given(ArgText(args, 2)));
}

int script_snd_scene_load_shared(Variable* args) {
  return Load(kShared, ArgInt(args, 0), ArgText(args, 1), ScriptChoice());
}

int script_snd_scene_load_shared_script(Variable* args) {
  return Load(kSharedScript, ArgInt(args, 0), ArgText(args, 1), Acting(ArgInt(args, 2)));
}

int script_snd_scene_load_shared_script2(Variable* args) {
  return Load(kSharedString, ArgInt(args, 0), ArgText(args, 1), Given(ArgText(args, 2)));
}

int script_snd_scene_load_shared_and_obj(Variable* args) {
  return Load(kSharedObjects, ArgInt(args, 0), ArgText(args, 1), ScriptChoice());
}

int script_snd_scene_duplicate_from_script(Variable* args) {
  return LoadOverActing("secondarySceneFromScript", ArgInt(args, 0), Acting(ArgInt(args, 1)));
}

int script_snd_scene_duplicate_from_script2(Variable* args) {
  return LoadOverActing("secondarySceneFromString", ArgInt(args, 0), Given(ArgText(args, 1)));
}

int script_snd_scene_load_basic_dup_textures(Variable* args) {
  DupBasicGeneralTexture = ArgInt(args, 0);
  return 0;
}

int script_setup_load_qel(Variable* args) {
  const int prm = ArgInt(args, 0);
  const unsigned m = Scene.loadOptions & kSizeMask;
  if (prm == 0) {
    DEFAULTFLAGSLOADQEL = m;
    return 0;
  }
  if (prm < 1 || prm > 4) return 0;
  int coarsest = 0;  // the first level not finer than the main scene's
  if (m == 0)
    coarsest = 1;
  else
    for (int k = 0; k < 4; ++k)
      if (kSizeFlags[k] == m) coarsest = k + 1;
  if (coarsest && prm >= coarsest) DEFAULTFLAGSLOADQEL = kSizeFlags[prm - 1];
  return 0;
}

int script_scene_deferred_active(Variable* args) {
  const int v = ArgInt(args, 0);
  if (v == 0 || v == 1) SceneDeferredActive = v;
  return 0;
}

int script_multi_thread_script(Variable* args) {
  const int v = ArgInt(args, 0);
  if (v == 0 || v == 1) MultiThreadCompileScript = v;
  return 0;
}

int script_snd_scene_deferred_status(Variable* args) {
  const int scn = ArgInt(args, 0);
  if (!SlotOk(scn) || !SCENES[scn] || !SCENES[scn]->scene) {
    ScriptRefuse("secondarySceneDeferring", kScriptNotInitialized);
    return -1;
  }
  if (ScriptRefuseOnScriptThread("secondarySceneDeferring")) return -1;
  SecondaryScene* s = SCENES[scn];
  SelectSecondaryContainers(s);
  if (s->scene->ProcessDeferredTextures()) return 1;
  KeepSecondaryLightmapList(s);
  SelectDefaultContainers();
  return 0;
}

int script_scene_deferred_status(Variable*) {
  if (ScriptRefuseOnScriptThread("sceneDeferring")) return 0;
  QEL* q = ActualScene ? ActualScene : &Scene;
  return q->ProcessDeferredTextures() ? 1 : 0;
}

int script_scene_deferred_wait(Variable*) {
  if (ScriptRefuseOnScriptThread("fullSceneDeferring")) return 0;
  return SCRIPT_DATA_HOOKS.DeferringProcessing && SCRIPT_DATA_HOOKS.DeferringProcessing() ? 1 : 0;
}
