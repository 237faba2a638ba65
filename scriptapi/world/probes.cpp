#include "scriptapi/world/probes.h"

#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: memcpy()

#include "foundation/globals.h"      // Required for: Camera, Target, ROLL, MVIEW, TAG_ANIM_DRAWENV
#include "render/api.h"              // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"       // Required for: FX_AMBIENT and its shadow-method forms
#include "scene/probes.h"            // Required for: probic, CalculateEnvMapFromProbe() and the renderers
#include "scene/qel.h"
#include "scene/renderscene.h"       // Required for: vbEnv
#include "scriptapi/builtin.h"
#include "scriptapi/world/camera.h"  // Required for: ScriptFunctionNamed()
#include "scriptapi/world/passes.h"  // Required for: ScriptSceneDrawEnter()

namespace {

enum { FIRST_SURFACE = 50038, LAST_SURFACE = 50061, TEXTURE_SLOTS = 448, LARGEST_FACE = 2048, LARGEST_MAP = 4096 };
enum { TARGET = 9, TARGET_RECORD = 74, ALPHA = 21, ENV_TEXTURE = 1100 };

bool SurfaceOk(int ns) { return ns >= FIRST_SURFACE && ns <= LAST_SURFACE; }

// A secondary surface code; refused outside them.
bool SurfaceArg(int ns, const char* name) {
  if (SurfaceOk(ns)) return true;
  ScriptRefuseOverbounds(name, (long long)ns - FIRST_SURFACE, LAST_SURFACE - FIRST_SURFACE);
  return false;
}

bool SlotArg(int nt, const char* name) {
  if (nt >= 0 && nt < TEXTURE_SLOTS) return true;
  ScriptRefuseOverbounds(name, nt, TEXTURE_SLOTS - 1);
  return false;
}

bool RangeArg(int value, int low, int high, const char* name) {
  if (value >= low && value <= high) return true;
  ScriptRefuseOverbounds(name, value, high);
  return false;
}

CVector Vec(const float* v) { return CVector{v[0], v[1], v[2]}; }

// The script function named by argument k, or null (the scene is drawn).
void* Owner(Variable* args, int k) { return ScriptFunctionNamed(ScriptCallingFunction(), ArgText(args, k)); }

// The calling function's char array named by argument k, or null.
Variable* ByteArray(Variable* args, int k) {
  Variable* v = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, k), VAR_STRING);
  return v && v->text && v->size > 0 ? v : nullptr;
}

// Draws through the renderer once: a nested call from a script function the
// drawing runs does nothing.
template <class Draw>
int Guarded(const char* name, int nothing, Draw draw) {
  if (!ScriptSceneDrawEnter(name)) return nothing;
  const int result = draw();
  ScriptSceneDrawLeave();
  return result;
}

int TextureProbe(Variable* args, bool modify, bool owner, const char* name) {
  const int at = modify ? 1 : 0;
  if (modify && !SlotArg(ArgInt(args, 0), name)) return 0;
  const float* p = ArgVector(args, at, name);
  if (!p) return 0;
  void* function = owner ? Owner(args, at + 1) : nullptr;
  const int nt = modify ? ArgInt(args, 0) : -1;
  const int made = Guarded(name, -1, [&] { return CreateNewTextureProbe(nt, Vec(p), function); });
  return modify ? 0 : made;
}

int TextureReflection(Variable* args, bool modify, bool owner, const char* name) {
  const int at = modify ? 1 : 0;
  if (modify && !SlotArg(ArgInt(args, 0), name)) return 0;
  const float* p = ArgVector(args, at, name);
  const float* n = p ? ArgVector(args, at + 1, name) : nullptr;
  if (!n) return 0;
  void* function = owner ? Owner(args, at + 2) : nullptr;
  const int nt = modify ? ArgInt(args, 0) : -1;
  // Never the debug picture: a script writes no file here.
  const int made =
      Guarded(name, -1, [&] { return CreateNewTextureReflection(nt, Vec(p), Vec(n), function, 0); });
  return modify ? 0 : made;
}

int Realtime(Variable* args, bool four, bool owner, const char* name) {
  const int to = ArgInt(args, 0), surf = ArgInt(args, 1);
  if (!SurfaceArg(to, name) || !SurfaceArg(surf, name)) return 0;
  const float* p = ArgVector(args, 2, name);
  if (!p) return 0;
  void* function = owner ? Owner(args, 3) : nullptr;
  return Guarded(name, 0, [&] {
    return four ? DrawSecondaryProbe4(to, surf, Vec(p), function) : DrawSecondaryProbe(to, surf, Vec(p), function);
  });
}

int EnvMap(Variable* args, bool flip, const char* name) {
  const int size = ArgInt(args, 0);
  if (!RangeArg(size, 1, LARGEST_MAP, name)) return 0;
  Variable* buffer = ByteArray(args, 1);
  const long long bytes = 4LL * size * size;
  if (!buffer || !probic.data) return 0;
  if (buffer->size < bytes) {
    ScriptRefuseOverbounds(name, bytes, buffer->size);
    return 0;
  }
  unsigned char* map = CalculateEnvMapFromProbe(size);
  if (!map) return 0;
  unsigned char* out = reinterpret_cast<unsigned char*>(buffer->text);
  if (!flip) {
    memcpy(out, map, size_t(bytes));
  } else {
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i) {
        const unsigned char* from = map + 4 * (size_t(j) * size + i);
        unsigned char* to = out + 4 * (size_t(i) * size + j);
        to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
      }
  }
  free(map);
  return size;
}

}  // namespace

float script_set_view_with_probe(Variable* args) {
  const char* name = "setViewWithProbe";
  const float* pos = ArgVector(args, 0, name);
  float* mv = pos ? ArgMatrix(args, 2, name) : nullptr;
  float* cam = mv ? ArgVector(args, 3, name) : nullptr;
  float* targ = cam ? ArgVector(args, 4, name) : nullptr;
  if (!targ) return 0.0f;
  CMatrix view;
  int cellX, cellY, mirrorX, mirrorY;
  CVector camera, target;
  ProbeParams(Vec(pos), &view, ProbeOrientationFace(ArgText(args, 1)), &cellX, &cellY, &mirrorX, &mirrorY, &camera,
              &target);
  ScriptMatrixFromCMatrix(mv, view);
  cam[0] = camera.x, cam[1] = camera.y, cam[2] = camera.z;
  targ[0] = target.x, targ[1] = target.y, targ[2] = target.z;
  if (ArgInt(args, 5)) {
    const int w = Render.GetWidth(), h = Render.GetHeight();
    Render.SetViewport(0, 0, w, h);
    Render.focal = float(h / 2);
    Render.projSize[0] = w, Render.projSize[1] = h;
    Render.SetProjection(w, h);
    Camera = camera;
    Target = target;
    Scene.SetCamera(camera, target);
    ROLL = 0;
    Render.LoadViewMatrix(view);
  }
  return 0.0f;
}

int script_create_texture_with_probe(Variable* args) {
  return TextureProbe(args, false, false, "createTextureWithProbe");
}
int script_modify_texture_with_probe(Variable* args) {
  return TextureProbe(args, true, false, "modifyTextureWithProbe");
}
int script_create_texture_with_probe_own(Variable* args) {
  return TextureProbe(args, false, true, "createTextureWithProbeOwner");
}
int script_modify_texture_with_probe_own(Variable* args) {
  return TextureProbe(args, true, true, "modifyTextureWithProbeOwner");
}
int script_create_texture_with_refl(Variable* args) {
  return TextureReflection(args, false, false, "createTextureWithReflection");
}
int script_modify_texture_with_refl(Variable* args) {
  return TextureReflection(args, true, false, "modifyTextureWithReflection");
}
int script_create_texture_with_refl_own(Variable* args) {
  return TextureReflection(args, false, true, "createTextureWithReflectionOwner");
}
int script_modify_texture_with_refl_own(Variable* args) {
  return TextureReflection(args, true, true, "modifyTextureWithReflectionOwner");
}
int script_realtime_secondary_with_probe(Variable* args) {
  return Realtime(args, false, false, "realtimeSecondaryProbe");
}
int script_realtime_secondary_with_probe_owner(Variable* args) {
  return Realtime(args, false, true, "realtimeSecondaryProbeOwner");
}
int script_realtime_secondary_with_probe4(Variable* args) {
  return Realtime(args, true, false, "realtimeSecondaryTetraProbe");
}
int script_realtime_secondary_with_probe_owner4(Variable* args) {
  return Realtime(args, true, true, "realtimeSecondaryTetraProbeOwner");
}

int script_activate_fourty_probe(Variable* args) {
  const int snd = ArgInt(args, 0);
  if (ActualScene) ActualScene->fourtyProbeTarget = snd < 0 ? 0 : snd;
  return 0;
}

int script_init_probe(Variable* args) {
  const int s = ArgInt(args, 0);
  if (!RangeArg(s, 1, LARGEST_FACE, "initProbe")) return 0;
  unsigned char* data = static_cast<unsigned char*>(calloc(size_t(48) * s * s, 1));
  if (!data) return 0;
  free(probic.data);
  probic.data = data;
  probic.width = 3 * s;
  probic.height = 4 * s;
  size_probic = s;
  return 0;
}

int script_free_probe(Variable*) {
  free(probic.data);
  probic.data = nullptr;
  probic.width = probic.height = 0;
  return 0;
}

int script_get_data_secondary(Variable* args) {
  const char* name = "getDataSecondary";
  const int ns = ArgInt(args, 0);
  Variable* buffer = SurfaceOk(ns) ? ByteArray(args, 1) : nullptr;
  if (!buffer) return 0;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  Render.GetDataSecondary(ns, &pixels, &w, &h);
  if (!pixels) return 0;
  const long long bytes = 4LL * w * h;
  int result = 0;
  if (buffer->size < bytes) {
    ScriptRefuseOverbounds(name, bytes, buffer->size);
  } else {
    memcpy(buffer->text, pixels, size_t(bytes));
    result = 1;
  }
  free(pixels);
  return result;
}

int script_set_data_secondary_to_probe(Variable* args) {
  const char* name = "setDataSecondaryToProbe";
  const int ns = ArgInt(args, 0), x = ArgInt(args, 1), y = ArgInt(args, 2);
  if (!SurfaceOk(ns) || !RangeArg(x, 0, 2, name) || !RangeArg(y, 0, 3, name)) return 0;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  Render.GetDataSecondary(ns, &pixels, &w, &h);
  if (!pixels) return 0;
  if (!probic.data || w != size_probic || h != size_probic) {
    free(pixels);
    return 0;
  }
  return setDataToProbe(pixels, x, y, ArgInt(args, 3), ArgInt(args, 4)) ? 1 : 0;
}

int script_create_envmap_from_probe(Variable* args) { return EnvMap(args, false, "createEnvMapFromProbe"); }
int script_create_envmap_from_probe_flip(Variable* args) { return EnvMap(args, true, "createEnvMapFromProbeFlip"); }

int script_draw_enviro(Variable* args) {
  const char* name = "drawEnviro";
  QEL* q = ActualScene;
  const float* pos = q ? ArgVector(args, 1, name) : nullptr;
  if (!pos) return 0;
  if (!ScriptSceneDrawEnter(name)) return q->environmentTexture;
  q->environmentTexture = q->environmentSurfaceTexture;
  const int kept = Render.getState(TARGET_RECORD);
  const int surface = kept == RENDER_UNSET ? RENDER_TARGET_WINDOW : kept;
  const int size[2] = {Render.projSize[0], Render.projSize[1]};
  Render.SetParams(TARGET, q->EnviroSurface);
  Render.ClearVideoAndZBuffer();
  Render.SetParams(8, 36);
  Render.SetParams(ALPHA, 265);
  Render.SetProjection(1024, 1024);
  q->DrawEnviro(Camera, Vec(pos), ArgInt(args, 0));
  if (TAG_ANIM_DRAWENV && vbEnv) {
    CMatrix world;
    world.Id();
    world.RotationDegre(0, 0, 180);
    Render.LoadWorldMatrix(world);
    Render.SetTexture(ENV_TEXTURE);
    Render.SetVertexBuffer(vbEnv);
    Render.DrawVertexBuffer();
  }
  Render.projSize[0] = size[0], Render.projSize[1] = size[1];
  Render.SetParams(ALPHA, 264);
  Render.SetParams(ALPHA, 16);
  Render.SetParams(ALPHA, 257);
  Render.SetParams(TARGET, surface);
  Render.SetParams(8, 36);
  Scene.BackToDrawingSurface(surface);
  Render.LoadViewMatrix(MVIEW);
  for (int fx : {FX_AMBIENT, FX_AMBIENT_ONE, FX_AMBIENT_FOURTY})
    if (CVertexBuffer* e = q->SceneEffects[fx]) {
      e->setMatrixViewProj("VIEWPROJ");
      e->setMatrix("REFLEC", Render.reflection);
    }
  ScriptSceneDrawLeave();
  return q->environmentTexture;
}

int script_drawing_enviro(Variable* args) {
  if (ActualScene) ActualScene->DrawEachEnviro = ArgInt(args, 0) == 1;
  return 0;
}

int script_setenviroprecalc(Variable* args) {
  const int nt = ArgInt(args, 0);
  if (ActualScene) ActualScene->SetEnviroPrecalc(nt < 0 ? ActualScene->environmentSurfaceTexture : nt);
  return 0;
}

int script_set_texture_enviro(Variable* args) {
  if (!ActualScene) return 0;
  const int t = ActualScene->environmentTexture;
  switch (ArgInt(args, 0)) {
    case 0: Render.SetTexture(t); break;
    case 1: Render.SetTexture2(t); break;
    case 2: Render.SetTexture3(t); break;
    case 3: Render.SetTexture4(t); break;
    case 4: Render.SetTexture5(t); break;
    case 5: Render.SetTexture6(t); break;
    case 6: Render.SetTexture7(t); break;
    case 7: Render.SetTexture8(t); break;
    default: break;
  }
  return 0;
}
