#include "script/refuse.h"

#include <stdio.h>  // Required for: snprintf()

#include "foundation/debuglog.h"  // Required for: Logg()
#include "scene/qel.h"          // Required for: QEL
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"

const char kScriptWorldOverpassed[] = "Number of -World Objects- is overpassed.";
const char kScriptAddedOverpassed[] = "Number of -Additionnals- is overpassed.";
const char kScriptNotInitialized[] = "Parameters not initialized.";
const char kScriptNotShader[] = "Error not a shader.";
const char kScriptShaderNotLoaded[] = "Error shader not loaded.";
const char kScriptNotBonesTree[] = "Error not a bones tree.";
const char kScriptNotReferenced[] = "Function not referenced.";
const char kScriptUnreferencedVar[] = "Pointer to unreferenced variable.";
const char kScriptPointerInvalid[] = "Pointer is invalid.";
const char kScriptNotOnThread[] = "Not allowed on a script thread.";

void ScriptRefuse(const char* name, const char* message) {
  if (SCRIPT_RUNTIME_ERROR) return;
  SCRIPT_RUNTIME_ERROR = message;
  SCRIPT_RUNTIME_ERROR_FN = name;
}

namespace {

int Clamp(long long v) {
  if (v < -2147483647LL - 1) return -2147483647 - 1;
  if (v > 2147483647LL) return 2147483647;
  return int(v);
}

}  // namespace

void ScriptRefuseOverboundsIn(const char* name, const char* running, long long index, long long count) {
  if (SCRIPT_RUNTIME_ERROR) return;
  static thread_local char message[192];
  snprintf(message, sizeof message, "Overbounds (%s in %s) %d of [0..%d]", name ? name : "", running ? running : "",
           Clamp(index), Clamp(count));
  ScriptRefuse(name, message);
}

void ScriptRefuseOverbounds(const char* name, long long index, long long count) {
  const Fonction* f = function_in_execution;
  ScriptRefuseOverboundsIn(name, f && f->name ? f->name : "", index, count);
}

namespace {
thread_local bool on_script_thread = false;
}  // namespace

bool ScriptOnScriptThread() { return on_script_thread; }

void ScriptMarkScriptThread(bool on) { on_script_thread = on; }

bool ScriptRefuseOnScriptThread(const char* name) {
  if (!on_script_thread) return false;
  char line[160];
  snprintf(line, sizeof line, "%s refused on a script thread", name ? name : "");
  Logg("script", line);
  ScriptRefuse(name, kScriptNotOnThread);
  return true;
}

bool WorldIndexOk(const QEL* scene, int n, const char* name) {
  if (scene && n >= 0 && n < scene->nbWorld && n < SCENE_OBJECTS) return true;
  ScriptRefuse(name, kScriptWorldOverpassed);
  return false;
}

bool AddedIndexOk(const QEL* scene, int n, const char* name) {
  if (scene && n >= 0 && n < scene->nbAdded && n < SCENE_OBJECTS) return true;
  ScriptRefuse(name, kScriptAddedOverpassed);
  return false;
}
