// Platform answers of this build, the frame timer, settings and traces.
#include "scriptapi/data/platform.h"

#include <stdio.h>

#include <atomic>

#include "editor/text/editinput.h"        // Required for: LEVELEDIT_TIME_DT
#include "platform/duzod/startup.h"       // Required for: TimeGet
#include "render/api.h"                   // Required for: LOGING, LIB3DLog
#include "scene/qel.h"                    // Required for: ActualScene
#include "script/refuse.h"                // Required for: ScriptRefuseOverbounds
#include "script/registryvars.h"          // Required for: NITER_ENVPHYSIC
#include "script/scriptlog.h"             // Required for: printfX
#include "scriptapi/builtin.h"

namespace {

std::atomic<int> g_debug_lines{0};

}  // namespace

int ScriptDebugLines() { return g_debug_lines.load(); }
void ResetScriptDebugLines() { g_debug_lines = 0; }

int script_get_macosx(Variable*) { return 0; }
int script_get_win32(Variable*) { return 0; }
int script_get_linux(Variable*) { return 1; }
int script_get_os(Variable*) { return 0; }
int script_is_web(Variable*) { return 0; }
int script_get_gles(Variable*) { return 1; }
int script_set_highp(Variable*) { return 0; }
int script_get_recentmodible(Variable*) { return 1; }
int script_is_editor(Variable*) { return 1; }

int script_reset_timer(Variable*) {
  TimeGet();  // the time since the last read is dropped
  LEVELEDIT_TIME_DT = 1.0f;
  return 0;
}

int script_set_depth_env(Variable* args) {
  NITER_ENVPHYSIC = ArgInt(args, 0);
  return 0;
}

int script_same_shd(Variable* args) {
  if (ActualScene) ActualScene->SameShaderForLOD = ArgInt(args, 0) != 0 ? 1 : 0;
  return 0;
}

namespace {

int LightListEntry(int wo, int nl, const char* name) {
  if (nl < 0 || nl >= 3) {
    ScriptRefuseOverbounds(name, nl, 3);
    return -1;
  }
  return ActualScene->WorldLightList[wo][nl];
}

}  // namespace

int script_get_light_world(Variable* args) {
  const int wo = ArgInt(args, 0);
  if (!ScriptWorldObject(wo, "getLightWorld")) return -1;
  return LightListEntry(wo, ArgInt(args, 1), "getLightWorld");
}

int script_get_light_added(Variable* args) {
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "getLightAdded");
  if (!o) return -1;
  const int wo = o->Status4;
  if (wo < 0 || wo >= ActualScene->nbWorld || wo >= SCENE_OBJECTS || !ActualScene->World[wo]) return -666;
  return LightListEntry(wo, ArgInt(args, 1), "getLightAdded");
}

int script_logstrX(Variable* args) {
  printfX("%d: %s\n", g_debug_lines++, ArgText(args, 0));
  return 0;
}

int script_logstr(Variable*) { return 0; }
int script_logstri(Variable*) { return 0; }
int script_logstrf(Variable*) { return 0; }

int script_fn_log(Variable* args) {
  if (LOGING) LIB3DLog(ArgText(args, 0));
  return 0;
}

int script_fn_logi(Variable* args) {
  if (!LOGING) return 0;
  char text[16];
  snprintf(text, sizeof text, "(%d)", ArgInt(args, 0));
  LIB3DLog(text);
  return 0;
}

int script_fn_logi8(Variable* args) {
  if (!LOGING) return 0;
  char row[11] = "|........|";
  for (int k = 0; k < 8; ++k) {
    const int n = ArgInt(args, k);
    if (n == 1) row[k + 1] = 'o';
    if (n == -1) row[k + 1] = 'x';
  }
  LIB3DLog(row);
  return 0;
}
