// Hostile secondary scene files loaded into slots: the input is a scene file
// stored inside the main scene and loaded through the stored-file path, with
// the load form (own containers, the default textures, the default textures
// over the main scene's objects) and the slot (0, 1 or 8191) chosen by its
// first byte (with threaded compiles and deferred textures), under the
// reader's budget and a ceiling for the slots. A slot
// that loads is opened, looped twice, closed and freed on the recording back
// end; its script (the file's) is stopped after a few polls. After every call
// no slot is entered, the main scene acts and the default containers are
// current; a refused load leaves the slot empty (but the borrowing form's
// refusal of a scene with objects, which stays until freed), and the free
// empties it.
// Input: [form, slot and switches byte][scene file].
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "cube_object.h"
#include "editor/prog/translate.h"
#include "editor/tabs/animplay.h"    // Required for: ANIM_PlayActual()
#include "editor/tabs/scriptedit.h"  // Required for: ClassPlayRender
#include "foundation/globals.h"      // Required for: parentdir, ExecutablePath, MyFILEBuffer
#include "foundation/runtime.h"      // Required for: MultiThreadCompileScript, SceneDeferredActive
#include "recording_render.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scene/sceneio.h"    // Required for: SceneLoadCap
#include "scene/secondaryscene.h"
#include "scratch_folder.h"
#include "secondary_setup.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "script/stop.h"
#include "scriptapi/data/datahooks.h"
#include "scriptapi/data/loads.h"
#include "scriptapi/data/running.h"
#include "scriptapi/data/scenes.h"
#include "scriptapi/script_scenes.h"
#include "scriptapi/world/cloneshaders.h"  // Required for: InstallSceneFunctionRunner()

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The polls a slot's function gets (about 20 ms apart) before it is stopped.
int pollsLeft = 0;
void StopPoll() {
  if (--pollsLeft <= 0) ScriptRequestStop();
}

void SetUp() {
  static bool done = [] {
    // The main scene lends its objects to the borrowing form.
    SecondaryHarnessSetUp("secondary_scene_load_");
    SceneLoadCap = 256ll << 20;
    SecondaryScenesCeiling = 512ll << 20;
    return true;
  }();
  (void)done;
}

// What every call leaves: no slot entered, the main scene acting, its objects
// as they were, the default containers current.
void CheckRest() {
  Check(nstackSecondaries == 0);
  Check(ActualScene == &Scene);
  Check(BackSwitch == nullptr);
  Check(Scene.nbWorld == 2 && Scene.nbAdded == 1 && Scene.World[0] && Scene.World[1] && Scene.Added[0]);
  Check(Render.textureContainer == DefaultTextureContainer());
  Check(Render.lightmapContainer == DefaultLightmapContainer());
  Check(Render.lightmaps == RenderDefaultLightmaps);
  Check(MyFILEBuffer == nullptr);
}

// One run of a slot built-in with its script stopped after a few polls.
int RunSlot(int (*builtin)(Variable*), int slot) {
  Variable arg;
  arg.ival = slot;
  ScriptClearStop();
  pollsLeft = 3;
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  const int r = builtin(&arg);
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  ScriptClearStop();
  CheckRest();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (16u << 20)) return 0;
  SetUp();
  int (*const forms[3])(Variable*) = {script_snd_scene_load, script_snd_scene_load_shared,
                                      script_snd_scene_load_shared_and_obj};
  const int slots[3] = {0, 1, SECONDARY_SCENES - 1};
  const int slot = slots[(data[0] >> 2) % 3];
  // Bit 4: the script compiles on a thread of its own; bit 5: textures load deferred.
  MultiThreadCompileScript = (data[0] >> 4) & 1;
  SceneDeferredActive = (data[0] >> 5) & 1;
  DupBasicGeneralTexture = 1;
  DEFAULTFLAGSLOADQEL = 0;
  Check(Scene.SavingInsideFile("stored.qel", data + 1, int(size - 1)) >= 0 || size == 1);
  char name[] = "stored.qel";
  Variable args[2];
  args[0].ival = slot;
  args[1].text = name;
  ScriptSetStopPoll(StopPoll);
  ScriptClearStop();
  pollsLeft = 3;
  SCRIPT_RUNTIME_ERROR = nullptr;
  const int form = data[0] % 3;
  const int loaded = forms[form](args);
  // A scene with objects of its own refused by the borrowing form stays in its slot.
  const bool kept = loaded == -1 && SCRIPT_RUNTIME_ERROR &&
                    !strcmp(SCRIPT_RUNTIME_ERROR, "Shared Load Scene Objects can not be Warped.");
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  ScriptClearStop();
  CheckRest();
  Check(loaded == 0 || loaded == -1);
  Check(!kept || form == 2);
  Check((loaded == 0 || kept) == (SCENES[slot] != nullptr));
  Check(SecondaryScenesMemory() <= SecondaryScenesCeilingBytes());
  if (kept) Check(RunSlot(script_snd_scene_free, slot) == 0);
  if (loaded == 0) {
    RunSlot(script_snd_scene_open, slot);
    RunSlot(script_snd_scene_loop, slot);
    RunSlot(script_snd_scene_loop, slot);
    RunSlot(script_snd_scene_close, slot);
    Check(RunSlot(script_snd_scene_free, slot) == 0);
  }
  Check(SCENES[slot] == nullptr);
  ScriptSetStopPoll(nullptr);
  Scene.DeleteAllInsideFiles();
  return 0;
}
