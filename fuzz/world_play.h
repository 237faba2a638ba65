// What the harnesses of the world built-ins run after their calls: the play's
// calculated frame on the recording back end (clones with their pre-shaders and
// shader functions, the scene hooks, the draw callbacks), then the play stop,
// after which no hook, callback, selected shader function or clone record may
// still name a function.
#pragma once

#include "foundation/globals.h"  // Required for: ANIM, MVIEW, the callback block
#include "render/api.h"
#include "scene/qel.h"
#include "scene/renderscene.h"
#include "scriptapi/world/camera.h"  // Required for: function_singleeye_draw
#include "scriptapi/world/clonebanks.h"
#include "scriptapi/world/cloneshaders.h"
#include "scriptapi/world/drawcallbacks.h"

inline void FuzzPlayFrame(const CMatrix& view) {
  MVIEW = view;
  Scene.SuperRendu = 1;
  ANIM = 1;
  if (!Render.BEGIN()) __builtin_trap();
  RenderScene(true);
  Render.END();
  ANIM = 0;
  Scene.SuperRendu = 0;
}

inline void FuzzPlayStop() {
  QEL& q = Scene;
  ForgetAllSceneHooks();
  ForgetDrawFunctions();
  q.resetClones();
  FreeCloneBanks();
  const void* kept[] = {q.PreShaderExterior, q.PreShaderLighting, q.PreShaderDynamic, q.aftershaderExterior,
                        q.aftershaderLight, q.aftershaderDynamic, q.preshaderTime, q.preshaderClones,
                        q.reflectionHook, function_before_draw, function_after_draw, function_glow_draw,
                        function_singleeye_draw, DA_shader, executematrixfunc};
  for (const void* f : kept)
    if (f) __builtin_trap();
  for (const Clone& c : q.Clones)
    if (c.ShaderFunction || c.ShadowShaderFunction || c.PreShader || c.PreShaderShadows || c.GenerateFunction ||
        c.Pivots || c.Prop)
      __builtin_trap();
}
