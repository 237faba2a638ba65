#include "scriptapi/world/water.h"

#include <string.h>  // Required for: memcpy(), memset()

#include "foundation/debuglog.h"      // Required for: Logg()
#include "foundation/globals.h"       // Required for: TIME_WATER
#include "foundation/random.h"        // Required for: pos_RAND
#include "mesh/object/object3d.h"
#include "modelling/scene/texturetools.h"  // Required for: ptr_rand, ptr_rand_backup, perm
#include "render/api.h"               // Required for: Render
#include "scene/qel.h"
#include "scriptapi/builtin.h"

namespace {

enum { NOISE_SLOT = 999, SURFACE6 = 50043, SURFACE6_TEXTURE = -6, SURFACE8 = 50045, SURFACE8_TEXTURE = -8 };
enum { PLANES = 6, OBJECT_TEXTURES = 256 };

QEL* S() { return ActualScene; }

int Params(int code) {
  if (S()) S()->SetParams(code);
  return 0;
}

void SetVector4(CVector4* v, float x, float y, float z, float w) { v->x = x, v->y = y, v->z = z, v->w = w; }
// A speed (x, y, z) beside its hypnosis (w).
void Speed(CVector4* v, const Variable* args) {
  SetVector4(v, ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2), v->w);
}

void Reflection(int mode, int texture, int target) {
  S()->reflectionDetail = mode;
  S()->reflectionTexture = texture;
  S()->reflectionTarget = target;
}

// Texel (x, y)'s byte c of the noise image; 0, refused, outside the image.
int Noise(Variable* args, int c, const char* name) {
  const int x = ArgInt(args, 0), y = ArgInt(args, 1);
  if (x < 0 || x >= NOISE_SIZE) {
    ScriptRefuseOverbounds(name, x, NOISE_SIZE - 1);
    return 0;
  }
  if (y < 0 || y >= NOISE_SIZE) {
    ScriptRefuseOverbounds(name, y, NOISE_SIZE - 1);
    return 0;
  }
  return ptr_rand[4 * (y * NOISE_SIZE + x) + c];
}

// The texture slots an object's faces use, in increasing order, that carry the
// dynamic-detail flag; false when more than the list holds were found.
bool DetailedTextures(const QEL* q, CObject3D* o) {
  unsigned char used[SCENE_SLOTS] = {};
  for (int f = 0; f < o->nFaces; ++f) {
    const int t = o->Faces[f].nT;
    if (t >= 0 && t < SCENE_SLOTS) used[t] = 1;
  }
  int n = 0;
  bool kept = true;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (!used[s] || !(q->Textures[s].Details & 1)) continue;
    if (n == OBJECT_TEXTURES) {
      kept = false;
      break;
    }
    o->TexList[n++] = short(s);
  }
  o->nTexList = n;
  return kept;
}

}  // namespace

void WaterPlayValues(QEL* scene, int start) {
  if (!scene) return;
  if (start) {
    scene->waterTexture = SURFACE6_TEXTURE;
    scene->waterTarget = SURFACE6;
  }
  scene->reflectionDetail = 1;
  scene->reflectionTexture = SURFACE6_TEXTURE;
  scene->reflectionTarget = SURFACE6;
}

int script_set_water_effect(Variable* args) {
  const int onoff = ArgInt(args, 0);
  return Params(onoff == 1 ? 30 : onoff == 2 ? 36 : 31);
}

int script_set_water_effect_seuil(Variable* args) {
  if (S()) S()->WaterLevel = ArgFloat(args, 0);
  return 0;
}

int script_set_water_effect_lod(Variable* args) {
  if (S()) S()->reflectionLod = ArgInt(args, 0) == 1;
  return 0;
}

int script_set_water_effect_aspect(Variable* args) {
  if (S()) S()->waterScale = CVector{ArgFloat(args, 0), ArgFloat(args, 1), TIME_WATER};
  return 0;
}

int script_set_water_effect_params_move(Variable* args) {
  if (S()) S()->waterParams.x = ArgFloat(args, 0), S()->waterParams.y = ArgFloat(args, 1);
  return 0;
}

int script_set_water_effect_params_wave(Variable* args) {
  if (S()) S()->waterParams.z = ArgFloat(args, 0), S()->waterParams.w = ArgFloat(args, 1);
  return 0;
}

int script_set_water_effect_params_speed(Variable* args) {
  if (S()) Speed(&S()->waterParams2, args);
  return 0;
}

int script_set_water_effect_params_hypnosis(Variable* args) {
  if (S()) S()->waterParams2.w = ArgFloat(args, 0);
  return 0;
}

int script_set_water_effect_params_speed2(Variable* args) {
  if (S()) Speed(&S()->waterParams3, args);
  return 0;
}

int script_set_water_effect_params_hypnosis2(Variable* args) {
  if (S()) S()->waterParams3.w = ArgFloat(args, 0);
  return 0;
}

int script_set_water_effect_params_reset(Variable*) {
  if (!S()) return 0;
  SetVector4(&S()->waterParams, 0.05f, 0.01f, 0.03f, 0.015f);
  SetVector4(&S()->waterParams2, 8, 1, 5, 5);
  return 0;
}

int script_set_water_effect_details(Variable* args) {
  if (!S()) return 0;
  const bool six = ArgInt(args, 0) == 1;
  S()->waterTexture = six ? SURFACE6_TEXTURE : SURFACE8_TEXTURE;
  S()->waterTarget = six ? SURFACE6 : SURFACE8;
  return 0;
}

int script_set_reflec_effect_details(Variable* args) {
  if (!S()) return 0;
  switch (ArgInt(args, 0)) {
    case 0: S()->reflectionDetail = 0; break;
    case 1: Reflection(1, SURFACE6_TEXTURE, SURFACE6); break;
    case 2: Reflection(1, SURFACE8_TEXTURE, SURFACE8); break;
    case -1: Reflection(2, SURFACE6_TEXTURE, SURFACE6); break;
    case -2: Reflection(2, SURFACE8_TEXTURE, SURFACE8); break;
    default: break;
  }
  return 0;
}

int script_set_daylight_scale(Variable* args) {
  if (S()) S()->dayLightScale = ArgFloat(args, 0);
  return 0;
}

int script_set_daylight_spot(Variable* args) { return Params(ArgInt(args, 0) == 1 ? 32 : 33); }

int script_blur_reflect(Variable* args) {
  CObject3D* o = ScriptWorldObject(ArgInt(args, 0), "setReflectionParameter");
  if (!o) return 0;
  const int p = ArgInt(args, 1);
  if (p < 0 || p >= PLANES) {
    ScriptRefuseOverbounds("setReflectionParameter", p, PLANES - 1);
    return 0;
  }
  o->ReflectionNb[p] = ArgInt(args, 2);
  o->ReflectionStep[p] = ArgFloat(args, 3);
  return 0;
}

int script_blur_reflect_all(Variable* args) {
  CObject3D* o = ScriptWorldObject(ArgInt(args, 0), "setReflectionParameterAll");
  if (!o) return 0;
  const int planes = o->nPlanes < 0 ? 0 : o->nPlanes > PLANES ? PLANES : o->nPlanes;
  for (int p = 0; p < planes; ++p) {
    o->ReflectionNb[p] = ArgInt(args, 1);
    o->ReflectionStep[p] = ArgFloat(args, 2);
  }
  return 0;
}

int script_set_dynamiclights_draw_refl(Variable* args) {
  if (S()) S()->reflDynamicLightsOn = ArgInt(args, 0);
  return 0;
}

int script_set_secondaries_draw_refl(Variable* args) {
  if (S()) S()->reflSecondaries = ArgInt(args, 0);
  return 0;
}

int script_set_clones_draw_refl(Variable* args) {
  if (S()) S()->reflClones = ArgInt(args, 0);
  return 0;
}

int script_texture_rand(Variable*) {
  Render.FreeTexture(NOISE_SLOT);
  Render.SetParams(7, 16);
  Render.CreateTexture(NOISE_SLOT, NOISE_SIZE, reinterpret_cast<char*>(ptr_rand), NOISE_SIZE, 0);
  return 0;
}

int script_reset_rand(Variable*) {
  memcpy(ptr_rand, ptr_rand_backup, sizeof ptr_rand);
  return 0;
}

// n shakes apply perm n times to every red byte: each value moves n steps along
// its cycle of perm, at most 255 steps once n is taken modulo the cycle's length.
int script_shake_rand(Variable* args) {
  const int n = ArgInt(args, 0);
  if (n > 0) {
    unsigned char power[256];
    for (int v = 0; v < 256; ++v) {
      int length = 1;
      for (int w = perm[v]; w != v; w = perm[w]) ++length;
      int w = v;
      for (int steps = n % length; steps > 0; --steps) w = perm[w];
      power[v] = (unsigned char)w;
    }
    for (int k = 0; k < NOISE_BYTES; ++k) ptr_rand[4 * k] = power[ptr_rand[4 * k]];
  }
  RandomTextureGreen();
  return 0;
}

int script_get_prime_rand_texture1(Variable* args) { return Noise(args, 0, "randomTexture1"); }
int script_get_prime_rand_texture2(Variable* args) { return Noise(args, 1, "randomTexture2"); }

int script_ofs_rand(Variable*) { return pos_RAND; }

int script_raz_rand(Variable*) {
  pos_RAND = 0;
  return 0;
}

int script_reset_added_textures_low(Variable*) {
  QEL* q = S();
  if (!q) return 0;
  const int count = q->nbAdded < 0 ? 0 : q->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbAdded;
  bool kept = true;
  for (int i = 0; i < count; ++i)
    if (CObject3D* o = q->Added[i]) kept = DetailedTextures(q, o) && kept;
  if (!kept) Logg("script", "resetAddedTexturesDetails: an object's list keeps its first 256 textures");
  memset(q->TextureDetails, 0, sizeof q->TextureDetails);
  return 0;
}
