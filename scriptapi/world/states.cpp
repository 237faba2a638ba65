#include "scriptapi/world/states.h"

#include "render/api.h"  // Required for: Render
#include "render/vertexbuffer.h"  // Required for: EffectSharing
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/world/worldhooks.h"

int MACHINE_STATE = 1;
int NO_FULL_GPU_SHADOWS = 0;

namespace {

// Queued quads are drawn under the states they were queued with.
int FlushThenSet(Variable* args, int kind) {
  Render.Flush();
  Render.SetParams(kind, ArgInt(args, 0));
  return 0;
}

int CloneCulling(int mode) {
  if (ActualScene) ActualScene->cloneCulling = mode;
  return 0;
}

}  // namespace

int script_set_alpha_blending(Variable* args) { return FlushThenSet(args, 6); }
int script_set_alpha_test(Variable* args) { return FlushThenSet(args, 21); }
int script_zbuffer(Variable* args) { return FlushThenSet(args, 1); }
int script_render(Variable* args) { return FlushThenSet(args, 9); }
int script_stencil(Variable* args) { return FlushThenSet(args, 12); }

int script_culloff(Variable*) {
  Render.SetParams(4, 0);
  return 0;
}

int script_cullccw(Variable*) {
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  return 0;
}

int script_cullcw(Variable*) {
  Render.SetParams(4, 1);
  Render.SetParams(4, 4);
  return 0;
}

int script_clone_culloff(Variable*) { return CloneCulling(3); }
int script_clone_cullccw(Variable*) { return CloneCulling(2); }
int script_clone_cullcw(Variable*) { return CloneCulling(1); }

int script_machine_flush(Variable*) {
  Render.Flush();
  return 0;
}

int script_machine_state(Variable* args) {
  MACHINE_STATE = ArgInt(args, 0) == 1;
  return 0;
}

int script_machine_stencil_shadows(Variable* args) {
  NO_FULL_GPU_SHADOWS = ArgInt(args, 0) == 1;
  return 0;
}

int script_auto_clone_shaders(Variable* args) {
  EffectSharing = ArgInt(args, 0) == 1;
  return 0;
}

float script_get_ticks(Variable*) { return SCRIPT_WORLD_HOOKS.TimeGetPlay ? SCRIPT_WORLD_HOOKS.TimeGetPlay() : 0.0f; }
