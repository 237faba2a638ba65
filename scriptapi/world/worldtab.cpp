#include "scriptapi/world/worldtab.h"

#include <string.h>  // Required for: memcpy()

#include "foundation/globals.h"  // Required for: Camera, Target, MUL_ZFAR_REFL
#include "foundation/runtime.h"  // Required for: ZFARPARTICLECALC, VALUE_PARTICULES_SCALE, NUMBASICLIGHT_RENDER
#include "scene/qel.h"           // Required for: MAX_DIST_SHADOWMAPPING, DIST_MIN_SHADOWMAPPING_DAYLIGHT
#include "scriptapi/world/camera.h"
#include "scriptapi/world/drawcallbacks.h"
#include "scriptapi/world/passes.h"
#include "scriptapi/world/quickballs.h"
#include "scriptapi/world/sprites.h"
#include "scriptapi/world/ibliss.h"
#include "scriptapi/world/states.h"

namespace {

// The state of a fresh tab is each global's start value.
struct WorldTab {
  CVector camera_old = {0, 0, 0}, target_old = {0, 0, 0};
  CVector camera666 = {0, 0, 0}, target666 = {0, 0, 0};
  Fonction* singleeye = nullptr;
  int draw_target = 0, draw_shader_slot = 0;
  Fonction* draw_shader = nullptr;
  Fonction* owner_walk = nullptr;
  int machine_state = 1;
  int basic_lights = 0;
  float zfar_reflections = 1.5f;
  float zfar_particles = -1.0f;
  float shadow_mapping_reach = 768.0f;
  float daylight_min_distance = 16.0f;
  float particles_offscreen = 1.0f;
  float particles_scale = 1.0f;
  int skip_scene = 0;
  int render_target = 13, target_scaled = 0;
  QuickBallsTab quickballs;
  SpritesTab sprites;
  IblissTab swarms;
};

}  // namespace

long WorldTabBytes() { return long(sizeof(WorldTab)); }

void SaveWorldTab(void* block) {
  Camera_old = Camera;
  Target_old = Target;
  WorldTab t;
  t.camera_old = Camera_old;
  t.target_old = Target_old;
  t.camera666 = TMP_Camera666;
  t.target666 = TMP_Target666;
  t.singleeye = function_singleeye_draw;
  t.draw_target = DA_wo;
  t.draw_shader_slot = DA_ns;
  t.draw_shader = DA_shader;
  t.owner_walk = executematrixfunc;
  t.machine_state = MACHINE_STATE;
  t.basic_lights = NUMBASICLIGHT_RENDER;
  t.zfar_reflections = MUL_ZFAR_REFL;
  t.zfar_particles = ZFARPARTICLECALC;
  t.shadow_mapping_reach = MAX_DIST_SHADOWMAPPING;
  t.daylight_min_distance = DIST_MIN_SHADOWMAPPING_DAYLIGHT;
  t.particles_offscreen = SCALING_PARTICLES_OFFSCREEN;
  t.particles_scale = VALUE_PARTICULES_SCALE;
  t.skip_scene = SKIP_RENDERSCENE;
  t.render_target = secondary_rendertarget;
  t.target_scaled = scale_rendertarget;
  SaveQuickBallsTab(&t.quickballs);
  SaveSpritesTab(&t.sprites);
  SaveIblissTab(&t.swarms);
  memcpy(block, &t, sizeof t);
}

void LoadWorldTab(const void* block, int flag) {
  WorldTab t;
  if (flag) memcpy(&t, block, sizeof t);
  Camera_old = t.camera_old;
  Target_old = t.target_old;
  TMP_Camera666 = t.camera666;
  TMP_Target666 = t.target666;
  function_singleeye_draw = t.singleeye;
  DA_wo = t.draw_target;
  DA_ns = t.draw_shader_slot;
  DA_shader = t.draw_shader;
  executematrixfunc = t.owner_walk;
  MACHINE_STATE = t.machine_state;
  NUMBASICLIGHT_RENDER = t.basic_lights;
  MUL_ZFAR_REFL = t.zfar_reflections;
  ZFARPARTICLECALC = t.zfar_particles;
  MAX_DIST_SHADOWMAPPING = t.shadow_mapping_reach;
  DIST_MIN_SHADOWMAPPING_DAYLIGHT = t.daylight_min_distance;
  SCALING_PARTICLES_OFFSCREEN = t.particles_offscreen;
  VALUE_PARTICULES_SCALE = t.particles_scale;
  SKIP_RENDERSCENE = t.skip_scene;
  secondary_rendertarget = t.render_target;
  scale_rendertarget = t.target_scaled;
  LoadQuickBallsTab(t.quickballs);
  LoadSpritesTab(t.sprites);
  LoadIblissTab(t.swarms);
}
