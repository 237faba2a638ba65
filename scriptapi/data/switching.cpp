// Scene switching and stop requests for scripts.
#include "scriptapi/data/switching.h"

#include <stdio.h>
#include <string.h>

#include "foundation/globals.h"  // Required for: SCENEMODULE
#include "foundation/runtime.h"  // Required for: loadanotherqel, NameOfQEL, load_another_qel
#include "scene/qel.h"           // Required for: Scene, ActualScene
#include "script/expression.h"   // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/view.h"      // Required for: executeqelfunc

namespace {

enum { STOP_PLAY = 666, STOP_MODULE = 777 };

int WriteName(Variable* args, const char* name, const char* builtin) {
  if (args[0].text) ArgWriteText(args, 0, name, builtin);
  return 0;
}

}  // namespace

int script_execute_qel(Variable* args) {
  if (!executeqelfunc) return 0;
  snprintf(PreviousNameOfQEL, sizeof PreviousNameOfQEL, "%s", loadanotherqel);
  snprintf(loadanotherqel, sizeof loadanotherqel, "%s", ArgText(args, 0));
  executeqelfunc->intExecute(nullptr, nullptr);
  return 0;
}

int script_cmp_loadqel(Variable* args) { return strcmp(loadanotherqel, ArgText(args, 0)) == 0 ? 1 : 0; }

int script_getname_qel(Variable* args) { return WriteName(args, NameOfQEL, "getNameQEL"); }

int script_getname_prevqel(Variable* args) { return WriteName(args, PreviousNameOfQEL, "getNamePreviousQEL"); }

int script_base_qel(Variable*) { return ActualScene == &Scene ? base_qel_variable : 0; }

int script_debug_qel(Variable* args) {
  load_another_qel = STOP_PLAY;
  // The pending error points at a copy of its own (cut at 1023 characters):
  // the script's text may be freed by the next call, and the debug text is
  // cleared by the report that shows it.
  static thread_local char message[SCRIPT_DEBUG_TEXT];
  snprintf(SCRIPT_RUNTIME_ERROR_DEBUG, sizeof SCRIPT_RUNTIME_ERROR_DEBUG, "%s", ArgText(args, 0));
  if (!SCRIPT_RUNTIME_ERROR) {
    snprintf(message, sizeof message, "%s", ArgText(args, 0));
    ScriptRefuse(nullptr, message);
  }
  return -1;
}

int script_stop_qel(Variable*) {
  load_another_qel = STOP_PLAY;
  return 0;
}

int script_stop_module(Variable*) {
  load_another_qel = SCENEMODULE ? STOP_MODULE : STOP_PLAY;
  return 0;
}
