// The secondary-scene built-ins (loads, OPEN, LOOP and CLOSE, calls into slots
// and back, switching, placing, drawing, clones, shared values, jobs, scene
// switching and searches; the script threads are left to their own suites)
// called in runs of at most 48, each entry and argument chosen by the input:
// ints from -1, 0, the fixed slots, 8191, 8192 and 2^31 - 1; floats NaN,
// infinite, huge and plain; vector and matrix records missing, short or whole;
// texts naming the scripts' functions, a missing one, scene files (".." and
// absolute names among them), empty or without room; the variadic calls get
// 0 to 5 arguments of any type. The slots are rebuilt for every input: 0 its
// own load of tower.qel, 1 a duplicate of 0, 2 loaded (empty.qel) over the
// main scene's objects, 3 a class. Every second call but those that run
// script functions starts with an error pending, which it must keep
// (the harness calls them outside any run, where such a run starts afresh).
// After every call no slot is entered and, but for the switching
// built-ins, the main scene acts with the default containers current; a call
// refused with nothing pending leaves the slot table as it was.
// Input: repeated [entry byte][one byte per argument].
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cube_object.h"
#include "editor/prog/translate.h"
#include "editor/tabs/animplay.h"    // Required for: ANIM_PlayActual()
#include "editor/tabs/scriptedit.h"  // Required for: ClassPlayRender
#include "foundation/globals.h"      // Required for: parentdir, ExecutablePath
#include "foundation/runtime.h"      // Required for: MultiThreadCompileScript, SceneDeferredActive
#include "recording_render.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scene/sceneio.h"    // Required for: SceneLoadCap
#include "scene/secondaryscene.h"
#include "scratch_folder.h"
#include "secondary_setup.h"
#include "script/execute.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "script/registry.h"
#include "script/stop.h"
#include "script/virtualtextfile.h"
#include "scriptapi/data/datahooks.h"
#include "scriptapi/data/loads.h"
#include "scriptapi/data/running.h"
#include "scriptapi/data/scenes.h"
#include "scriptapi/data/searches.h"  // Required for: ScriptResetSearches()
#include "scriptapi/script_jobs.h"  // Required for: WaitWorkTerminated()
#include "scriptapi/script_scenes.h"
#include "scriptapi/world/cloneshaders.h"  // Required for: InstallSceneFunctionRunner()

namespace {

void Fail(const char* what, int line) {
  fprintf(stderr, "secondary_calls: %s (check of line %d)\n", what, line);
  __builtin_trap();
}
#define Check(ok, what) ((ok) ? (void)0 : Fail(what, __LINE__))

// The functions both scripts hold: they return small numbers (the searches'
// callbacks among them), call back into the slots, free and reload them.
const char kFunctions[] =
    "int calls;\n"
    "int tick()\n{\n calls = calls + 1;\n return 1;\n}\n"
    "int add(int a, float b)\n{\n calls = calls + a;\n return 2;\n}\n"
    "float half(float x)\n{\n return x * 0.5;\n}\n"
    "int nested()\n{\n return secondarySceneExecute(0, \"tick\") + secondarySceneLOOP(1);\n}\n"
    "int freeme()\n{\n return secondarySceneFree(0) + secondarySceneFree(3);\n}\n"
    "int reload()\n{\n return secondarySceneLoad(0, \"tower.qel\") + secondarySceneFromString(1, \"{ }\");\n}\n"
    "int back()\n{\n return executeMainClassFunction(\"tick\");\n}\n"
    "int switching()\n{\n sceneSet(2);\n secondarySceneSwitchParent();\n return sceneGet();\n}\n";

const char kSlotScript[] =
    "void OPEN()\n{\n calls = 0;\n}\nvoid LOOP()\n{\n calls = calls + 1;\n}\nvoid CLOSE()\n{\n}\n";

// The stop at the first poll (about 20 ms into a run).
Program* MainProgram() {
  static Program* program = [] {
    const std::string text = std::string("{\n") + kFunctions + kSlotScript + "}\n";
    Program* p = new Program;
    VirtualTextFile file;
    file.Mem(text.c_str());
    const bool read = p->ReadProgramFromFile(&file);
    file.Free();
    if (!read || !p->Prepare(Translate, ClassPlayRender) || !p->loop) __builtin_trap();
    return p;
  }();
  return program;
}

// The built-ins of the secondary scenes, the searches and the scene switching.
std::vector<const TranslationVars*> Entries() {
  static const int ranges[][2] = {{598, 600},   {898, 899},   {1211, 1219}, {1244, 1245}, {1345, 1374},
                                  {1391, 1392}, {1418, 1418}, {1422, 1425}, {1645, 1645}, {1904, 1904},
                                  {1918, 1918}, {1920, 1945}, {1947, 1963}, {1971, 1990}, {1993, 2000},
                                  {2002, 2030}, {2924, 2925}};
  std::vector<const TranslationVars*> rows;
  for (const auto& r : ranges)
    for (int e = r[0]; e <= r[1]; ++e) {
      const TranslationVars& row = Translate[e];
      if (row.kind == TR_FUNCTION && (row.int_function || row.float_function)) rows.push_back(&row);
    }
  if (rows.size() < 150) __builtin_trap();
  return rows;
}

bool Named(const TranslationVars& row, const char* name) {
  const char* s = strchr(row.text, ' ');
  const size_t n = strlen(name);
  return s && strncmp(s + 1, name, n) == 0 && s[1 + n] == '(';
}

// Built-ins whose work is to change the acting scene or the containers, and
// the calls into the main script's functions, which may switch them.
bool Switching(const TranslationVars& row) {
  static const char* const names[] = {"sceneSet",        "sceneSetContainers",    "secondarySceneSwitchParent",
                                      "secondarySceneSwitchBack", "secondarySceneActualTextures",
                                      "executeFunction", "callRecursiveFunction", "callAlphaBeta", "fn_void"};
  for (const char* n : names)
    if (Named(row, n)) return true;
  return false;
}

// Built-ins that run script functions (the class loads open their class, the
// unload closes it),
// whose own refusals may follow changes.
bool Running(const TranslationVars& row) {
  static const char* const names[] = {
      "secondarySceneOPEN", "secondarySceneLOOP", "secondarySceneLOOPNoCamera", "secondarySceneLOOPNoCameraNoAnim",
      "secondarySceneCLOSE", "secondarySceneExecute", "executeFunction", "executeMainClassFunction",
      "secondarySceneExecuteMethod", "secondarySceneExecuteMethodFloat", "secondarySceneExecuteMethodPtr",
      "secondarySceneExecuteMethodFloatPtr", "callRecursiveFunction", "callAlphaBeta", "fn_void",
      "secondarySceneLoadAsClass", "secondarySceneClassFromScript", "secondarySceneClassFromString",
      "secondarySceneUnloadClass"};
  for (const char* n : names)
    if (Named(row, n)) return true;
  return false;
}

const int kSlots[] = {0, 1, 2, 3, 4, SECONDARY_SCENES - 1};

void SetUp() {
  static bool done = [] {
    const std::string folder = SecondaryHarnessSetUp("secondary_calls_");
    SCRIPT_DATA_HOOKS.MainProgram = MainProgram;
    Scene.resetClones();
    SceneLoadCap = 64ll << 20;
    SecondaryScenesCeiling = 1ll << 30;
    SceneDeferredActive = 0;
    // The slots' scene file: a box and its clones, and the script.
    QEL* q = new QEL;
    q->World[0] = FuzzCube(0, 1);
    q->nbWorld = 1;
    q->Added[0] = FuzzCube(2, 1);
    q->AddedVisible[0] = 1;
    q->nbAdded = 1;
    // Faces on the white general texture, which every load of own containers makes.
    for (CObject3D* o : {q->World[0], q->Added[0]})
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 1023;
    const std::string script = std::string(kFunctions) + kSlotScript;
    q->ScriptTexts[0] = strdup(script.c_str());
    const std::string path = folder + "/tower.qel";
    if (!q->Save(path.c_str(), false, 0, false, 0)) __builtin_trap();
    // The same script without objects, for the slot over the main scene's.
    q->nbWorld = q->nbAdded = 0;
    const std::string empty = folder + "/empty.qel";
    if (!q->Save(empty.c_str(), false, 0, false, 0)) __builtin_trap();
    q->nbWorld = q->nbAdded = 1;
    q->Clean();
    delete q;
    return true;
  }();
  (void)done;
}

int Call(int (*builtin)(Variable*), int a, const char* text = nullptr, int b = 0) {
  Variable args[3];
  char copy[64];
  snprintf(copy, sizeof copy, "%s", text ? text : "");
  args[0].ival = a;
  args[1].text = copy;
  args[1].ival = b;
  args[2].ival = b;
  const int r = builtin(args);
  if (r != 0 && SCRIPT_RUNTIME_ERROR) fprintf(stderr, "secondary_calls: %s\n", SCRIPT_RUNTIME_ERROR);
  return r;
}

void FreeSlots() {
  ActualScene = &Scene;
  BackSwitch = nullptr;
  nstackSecondaries = 0;
  WaitWorkTerminated();
  // Duplicates before the slots they share.
  for (int k = SECONDARY_SCENES - 1; k >= 0; --k) freeSecondaryScene(k);
  SelectDefaultContainers();
}

void Build() {
  FreeSlots();
  MultiThreadCompileScript = 0;
  SceneDeferredActive = 0;
  DupBasicGeneralTexture = 1;
  DEFAULTFLAGSLOADQEL = 0;
  Check(Call(script_snd_scene_load, 0, "tower.qel") == 0, "slot 0");
  Check(Call(script_snd_scene_dup, 1, nullptr, 0) == 0, "slot 1");
  Check(Call(script_snd_scene_load_shared_and_obj, 2, "empty.qel") == 0, "slot 2");
  Check(Call(script_snd_scene_load_class, 3, "tower.qel") == 0, "slot 3");
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

const int kInts[] = {-1, 0, 1, 2, 3, 4, 8191, 8192, INT_MAX, 5, 7, 16384};
const float kFloats[] = {NAN, INFINITY, -INFINITY, 1e30f, 0.0f, 0.5f, 2.0f, -3.0f};
const char* const kWords[] = {"tick",  "add",      "half",        "nested",   "freeme",         "reload",
                              "back",  "switching", "OPEN",        "LOOP",     "nobody",         "tower.qel",
                              "../tower.qel", "/etc/passwd", "", "empty.qel"};

const char kPending[] = "pending";
const char kPendingFn[] = "fuzz";

// Fills one argument record of the kind the signature gives at s (or of the
// kind byte b chooses, for a variadic call).
void Fill(Variable& a, const char* s, uint8_t b, float* floats, char* text, int textBytes) {
  a.owns = 0;
  a.literal = 0;
  if (!strncmp(s, "int", 3)) {
    a.type = VAR_INT;
    a.ival = kInts[b % (sizeof kInts / sizeof kInts[0])];
  } else if (!strncmp(s, "float", 5)) {
    a.type = VAR_FLOAT;
    a.fval = kFloats[b % (sizeof kFloats / sizeof kFloats[0])];
  } else if (!strncmp(s, "vector", 6) || !strncmp(s, "matrix", 6)) {
    const float f = kFloats[(b >> 2) % (sizeof kFloats / sizeof kFloats[0])];
    for (int k = 0; k < 16; ++k) floats[k] = f * float(k % 3 + 1);
    a.type = VAR_STRUCT;
    a.fdata = (b & 3) == 0 ? nullptr : floats;
    a.size = (b & 3) == 1 ? 8 : (s[0] == 'v' ? 12 : 64);
  } else {
    snprintf(text, size_t(textBytes), "%s", kWords[(b >> 2) % (sizeof kWords / sizeof kWords[0])]);
    a.type = VAR_STRING;
    a.text = (b & 3) == 3 ? nullptr : text;
    a.size = (b & 3) == 1 ? 0 : (b & 3) == 2 ? 4 : textBytes;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<const TranslationVars*> entries = Entries();
  SetUp();
  Program* main = MainProgram();
  Build();
  ScriptResetSearches();  // what an earlier input registered
  size_t p = 0;
  for (int calls = 0; calls < 48 && p < size; ++calls) {
    const TranslationVars& row = *entries[data[p++] % entries.size()];
    Variable args[MAX_PARAMETERS];
    float floats[MAX_PARAMETERS][16];
    char texts[MAX_PARAMETERS][64];
    const char* s = strchr(row.text, '(');
    if (s && !strncmp(s, "(...)", 5)) {
      const int n = p < size ? data[p++] % 6 : 0;
      static const char* const kinds[] = {"char", "int", "float", "vector", "matrix"};
      for (int i = 0; i < n; ++i) {
        const uint8_t b = p < size ? data[p++] : 0;
        // The first argument names the callee or the slot, as the calls take them.
        const char* kind = i == 0 ? (b & 0x80 ? "int" : "char") : kinds[b % 5];
        Fill(args[i], kind, uint8_t(i == 0 ? b : b >> 3), floats[i], texts[i], sizeof texts[i]);
      }
    } else {
      for (int i = 0; s && *s && *s != ')' && i < MAX_PARAMETERS; i++) {
        s++;
        while (*s == ' ') s++;
        if (*s == ')') break;
        Fill(args[i], s, p < size ? data[p++] : 0, floats[i], texts[i], sizeof texts[i]);
        s = strchr(s, ',');
        if (!s) break;
      }
    }
    // Called outside any run, a built-in that runs a script function starts a
    // new run there, which drops what was pending: those start without.
    const bool pending = (calls & 1) && !Running(row);
    SCRIPT_RUNTIME_ERROR = pending ? kPending : nullptr;
    SCRIPT_RUNTIME_ERROR_FN = pending ? kPendingFn : nullptr;
    SecondaryScene* before[sizeof kSlots / sizeof kSlots[0]];
    for (size_t k = 0; k < sizeof kSlots / sizeof kSlots[0]; ++k) before[k] = SCENES[kSlots[k]];
    function_in_execution = main->loop;
    ScriptClearStop();
    // Called outside any run, the callbacks of a search are outermost runs, at
    // whose end the stop poll is never due: a stop comes 50 ms after the call
    // starts instead, as the host's would.
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    std::thread stopper([&] {
      std::unique_lock<std::mutex> hold(lock);
      if (!returned.wait_for(hold, std::chrono::milliseconds(50), [&] { return done; })) ScriptRequestStop();
    });
    if (row.int_function)
      row.int_function(args);
    else
      row.float_function(args);
    {
      std::lock_guard<std::mutex> hold(lock);
      done = true;
    }
    returned.notify_all();
    stopper.join();
    ScriptClearStop();
    function_in_execution = nullptr;
    if (pending) {
      Check(SCRIPT_RUNTIME_ERROR && strcmp(SCRIPT_RUNTIME_ERROR, kPending) == 0, row.text);
    } else if (SCRIPT_RUNTIME_ERROR && !Running(row)) {
      for (size_t k = 0; k < sizeof kSlots / sizeof kSlots[0]; ++k) Check(before[k] == SCENES[kSlots[k]], row.text);
    }
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Check(nstackSecondaries == 0, row.text);
    bool acting = ActualScene == &Scene;
    for (const SecondaryScene* r : SCENES) acting = acting || (r && r->scene == ActualScene);
    Check(acting, row.text);
    if (Switching(row)) {
      // What they switched goes back before the next call.
      ActualScene = &Scene;
      BackSwitch = nullptr;
      SelectDefaultContainers();
    }
    Check(ActualScene == &Scene, row.text);
    Check(Render.textureContainer == DefaultTextureContainer(), row.text);
    Check(Render.lightmapContainer == DefaultLightmapContainer(), row.text);
  }
  ScriptClearStop();
  FreeSlots();
  Scene.resetClones();
  for (Fonction*& f : Scene.AddedMethods) f = nullptr;
  for (Fonction*& f : Scene.WorldMethods) f = nullptr;
  return 0;
}
