#include "scriptapi/world/distances.h"

#include "foundation/globals.h"  // Required for: ZFARGLOW, MUL_ZFAR_REFL, the fog values
#include "foundation/runtime.h"  // Required for: ZFARPARTICLECALC
#include "scene/qel.h"           // Required for: MAX_DIST_SHADOWMAPPING, DIST_MIN_SHADOWMAPPING_DAYLIGHT
#include "scriptapi/builtin.h"

namespace {

int SetFog(Variable* args, int mode) {
  FOG_set = mode;
  FOG_nt = ArgInt(args, 0);
  FOG_zfar1 = ArgFloat(args, 1);
  FOG_zfar2 = ArgFloat(args, 2);
  return 0;
}

}  // namespace

int script_zfar(Variable* args) {
  const float z = ArgFloat(args, 0);
  ZFARGLOW = z;
  if (QEL* q = ActualScene) {
    q->ZFar = q->ZFarShadows = q->ZFarParticles = z;
    q->ZFarLOD = -1;
  }
  return 0;
}

int script_zfar_shd(Variable* args) {
  if (ActualScene) ActualScene->ZFarShadows = ArgFloat(args, 0);
  return 0;
}

int script_zfarparticles(Variable* args) {
  if (ActualScene) ActualScene->ZFarParticles = ArgFloat(args, 0);
  return 0;
}

int script_zfarparticles_calc(Variable* args) {
  ZFARPARTICLECALC = ArgFloat(args, 0);
  return 0;
}

int script_zfarglow(Variable* args) {
  ZFARGLOW = ArgFloat(args, 0);
  return 0;
}

int script_zfarLOD(Variable* args) {
  const float pc = ArgFloat(args, 0);
  if (QEL* q = ActualScene) q->ZFarLOD = pc < 0 ? -1.0f : pc * q->ZFar;
  return 0;
}

int script_zfar_water(Variable* args) {
  MUL_ZFAR_REFL = ArgFloat(args, 0);
  return 0;
}

int script_zshmp(Variable* args) {
  MAX_DIST_SHADOWMAPPING = ArgFloat(args, 0);
  return 0;
}

int script_min_dist_daylight(Variable* args) {
  DIST_MIN_SHADOWMAPPING_DAYLIGHT = ArgFloat(args, 0);
  return 0;
}

int script_shadowsLOD(Variable* args) {
  if (ActualScene) ActualScene->shadowsLOD = ArgInt(args, 0) == 1;
  return 0;
}

int script_shadowsintLOD(Variable* args) {
  if (ActualScene) ActualScene->shadowsInteriorLOD = ArgInt(args, 0) == 1;
  return 0;
}

int script_is_shadows_clone(Variable*) { return ActualScene ? ActualScene->shadowsClone : 0; }

int script_map_shadows_clone(Variable* args) {
  if (ActualScene) ActualScene->cloneShadowsMap = ArgInt(args, 0);
  return 0;
}

int script_set_fog(Variable* args) { return SetFog(args, 1); }

int script_set_fog_noerase(Variable* args) { return SetFog(args, 2); }

int script_unset_fog(Variable*) {
  FOG_set = 0;
  return 0;
}

// Each layer is a quad over the whole view: past this many a frame would not end.
constexpr int kMostFogLayers = 1024;

int script_set_detail_fog(Variable* args) {
  const int nb = ArgInt(args, 0);
  if (nb > kMostFogLayers) {
    ScriptRefuseOverbounds("setDetailFog", nb, kMostFogLayers + 1LL);
    return -1;
  }
  BROUILLARD_NB = nb;
  return 0;
}

int script_set_color_fog(Variable* args) {
  R_FOG = ArgInt(args, 0);
  G_FOG = ArgInt(args, 1);
  B_FOG = ArgInt(args, 2);
  return 0;
}
