// The script API's light bracket.
#include "scriptapi/script_lights.h"

#include <string.h>  // Required for: memcpy()

#include "foundation/debuglog.h"  // Required for: Logg()
#include "scene/qel.h"
#include "scriptapi/view.h"  // Required for: lights_save, n_lights_save

namespace {

// Levels 1 and up; level 0 is lights_save.
CLight3D deeper[LIGHT_BRACKET_LEVELS - 1][RENDER_LIGHTS];
int deeperCount[LIGHT_BRACKET_LEVELS - 1];
int depth = 0;

int Clamp(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

CLight3D* Level(int k) { return k == 0 ? lights_save : deeper[k - 1]; }
int& LevelCount(int k) { return k == 0 ? n_lights_save : deeperCount[k - 1]; }

}  // namespace

void PUSH_LIGHTS(QEL* scene) {
  const int k = depth++;
  if (k >= LIGHT_BRACKET_LEVELS) {
    Logg("script", "light bracket: more than 8 levels, the lights stay as they are");
    return;
  }
  const int saved = Clamp(Render.lightCount, RENDER_LIGHTS);
  LevelCount(k) = saved;
  memcpy(Level(k), Render.lights, sizeof(CLight3D) * size_t(saved));
  if (!scene) return;
  const int count = Clamp(Clamp(scene->nbLights, SCENE_PENUMBRAS), RENDER_LIGHTS);
  for (int i = 0; i < count; ++i) {
    const SceneLight& l = scene->LightCopies[i];
    Render.SetLightPoint(i, l.Position, l.Color[0], l.Color[1], l.Color[2], l.Attenuation, l.Range);
    Render.DisableLight(i);
  }
  Render.lightCount = count;
}

void POP_LIGHTS() {
  if (depth <= 0) return;
  const int k = --depth;
  if (k >= LIGHT_BRACKET_LEVELS) return;
  const int count = Clamp(LevelCount(k), RENDER_LIGHTS);
  memcpy(Render.lights, Level(k), sizeof(CLight3D) * size_t(count));
  Render.lightCount = count;
  for (int i = 0; i < count; ++i) {
    const CLight3D l = Render.lights[i];
    Render.SetLightPoint(i, CVector{l.pos[0], l.pos[1], l.pos[2]}, l.color[0], l.color[1], l.color[2], l.attenuation,
                         l.range);
    Render.DisableLight(i);
  }
}

int LightBracketDepth() { return depth; }
