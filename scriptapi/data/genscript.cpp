// Collection of command lines from scene scripts, over the side panels' buffer.
#include "scriptapi/data/genscript.h"

#include <mutex>
#include <string>
#include <vector>

#include "editor/text/editinput.h"   // Required for: LEVELEDIT_TIME_DT
#include "editor/toolkit/panel.h"    // Required for: nscript_panel_dropped, script_panel_genscriptaddop()
#include "foundation/debuglog.h"     // Required for: Logg()
#include "platform/duzod/startup.h"  // Required for: TimeGet
#include "render/api.h"              // Required for: C3DAPIBASE
#include "render/textureslot.h"      // Required for: InitTextureZero()
#include "scene/qel.h"               // Required for: ActualScene, Scene
#include "scene/savestate.h"         // Required for: tag_preserve1 to tag_preserve5, SetNameFile()
#include "scene/sceneio.h"           // Required for: SceneLightsToRenderer()
#include "script/refuse.h"           // Required for: ScriptRefuseOnScriptThread()
#include "scriptapi/builtin.h"
#include "scriptapi/data/datahooks.h"

namespace {

std::mutex g_lines_lock;  // script threads may collect lines too
bool g_drop_logged = false;

}  // namespace

int script_panel_genscriptclean(Variable*) {
  std::lock_guard<std::mutex> hold(g_lines_lock);
  script_panel_genscriptclean();
  g_drop_logged = false;
  return 0;
}

int script_panel_genscriptaddop(Variable* args) {
  const char* text = ArgText(args, 0);
  std::lock_guard<std::mutex> hold(g_lines_lock);
  const int before = nscript_panel_dropped;
  script_panel_genscriptaddop(text);
  if (nscript_panel_dropped != before && !g_drop_logged) {
    g_drop_logged = true;
    Logg("script", "GenScriptAdd: 512 command lines collected, the lines past them dropped");
  }
  return 0;
}

namespace {

// The renderer's light table while another scene's lights stand in it.
struct SavedLights {
  C3DAPIBASE* renderer = nullptr;
  std::vector<CLight3D> lights;
  int count = 0;
};

SavedLights LendLights(QEL* scene) {
  SavedLights saved;
  C3DAPIBASE* r = scene->Renderer;
  if (!r) return saved;
  saved.renderer = r;
  saved.count = r->lightCount < 0 ? 0 : (r->lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : r->lightCount);
  saved.lights.assign(r->lights, r->lights + saved.count);
  SceneLightsToRenderer(scene, 0, 0);
  return saved;
}

void GiveBackLights(const SavedLights& saved) {
  C3DAPIBASE* r = saved.renderer;
  if (!r) return;
  for (int i = 0; i < saved.count; ++i) {
    const CLight3D& l = saved.lights[i];
    r->lights[i] = l;
    r->SetLightPoint(i, CVector{l.pos[0], l.pos[1], l.pos[2]}, l.color[0], l.color[1], l.color[2], l.attenuation,
                     l.range);
    r->DisableLight(i);
  }
  r->lightCount = saved.count;
}

}  // namespace

int script_panel_genscriptdo2(Variable*) {
  if (ScriptRefuseOnScriptThread("GenScriptDo")) return 0;
  QEL* scene = ActualScene;
  if (!scene) return 0;
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> hold(g_lines_lock);
    for (int i = 0; i < nscript_panel_commands; ++i) lines.emplace_back(script_panel_command[i]);
  }
  const int added = scene->nbAdded;
  // A line may switch the acting scene: each runs on the one acting then.
  if (SCRIPT_DATA_HOOKS.RunCommandLine)
    for (const std::string& line : lines)
      SCRIPT_DATA_HOOKS.RunCommandLine(line.c_str(), ActualScene ? ActualScene : scene);
  if (SCRIPT_DATA_HOOKS.ResetGenerationParameters) SCRIPT_DATA_HOOKS.ResetGenerationParameters();
  SavedLights saved;
  if (scene != &Scene) saved = LendLights(scene);
  if (scene->nbAdded != added && added >= 0 && added < scene->nbAdded) scene->BoxesAdded(added);
  if (scene != &Scene) GiveBackLights(saved);
  TimeGet();
  LEVELEDIT_TIME_DT = 1.0f;
  return 0;
}

int script_sceneclean(Variable* args) {
  if (ScriptRefuseOnScriptThread("SceneClean")) return 0;
  QEL* scene = ActualScene;
  if (!scene) return 0;
  const int keep[5] = {ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 2), ArgInt(args, 3), ArgInt(args, 4)};
  tag_preserve1 = keep[0];
  tag_preserve2 = keep[1];
  tag_preserve3 = keep[2];
  tag_preserve4 = keep[3];
  tag_preserve5 = keep[4];
  scene->SetParams(18);
  if (SCRIPT_DATA_HOOKS.EmptyUndoAndEditLog) SCRIPT_DATA_HOOKS.EmptyUndoAndEditLog();
  SetNameFile(nullptr);
  // Only 1 keeps a part: any other value frees it (1 - value would leave flags the
  // clean half reads as set, dropping objects from the counts without freeing them).
  scene->CleanWorld = keep[0] != 1;
  scene->QELFields::CleanAdded = keep[1] != 1;
  scene->CleanVegetals = keep[2] != 1;
  scene->CleanTextures = keep[3] != 1;
  scene->CleanLights = keep[4] != 1;
  scene->Clean();
  if (SCRIPT_DATA_HOOKS.FreeReplicateObject) SCRIPT_DATA_HOOKS.FreeReplicateObject();
  scene->CleanWorld = scene->QELFields::CleanAdded = scene->CleanVegetals = scene->CleanTextures = 1;
  scene->CleanLights = 1;
  if (scene->Renderer) scene->Renderer->ReleaseLightmaps();
  InitTextureZero(0, 128);
  scene->Focus = scene->FocusOld = -1;
  if (SCRIPT_DATA_HOOKS.ResetEditorPicks) SCRIPT_DATA_HOOKS.ResetEditorPicks();
  return 0;
}
