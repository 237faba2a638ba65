// Fuzzes the 3D view's marker passes on a loaded scene: the links, the light
// markers and the animation paths, drawn from what the scene file holds (link
// records and counts, lights, key frames, objects' dynamic lights) through the
// editor's interface over the recording back end.
// Input: byte 0 the modes (bit 0 added objects current, bit 1 tagged keys
// shown, bit 2 play, bits 3-4 the current object, bits 5-6 the second one,
// bit 7 light editing with light 0 selected); then the file. The device must
// refuse nothing.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "editor/state/extra_input.h"    // Required for: TOGGLE_INFOS_USER_FRIENDLY
#include "editor/state/extra_startup.h"  // Required for: vbArrow
#include "editor/state/extra_tabs.h"     // Required for: TOGGLE_GRID
#include "editor/state/extra_vlinks.h"   // Required for: tag_anim_*
#include "editor/state/modes.h"
#include "editor/viewport/lightmarkers.h"
#include "editor/viewport/links.h"
#include "editor/viewport/paths.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: SceneKeyCap, SceneLoadCap
#include "scene_fuzz.h"
#include "shader/vertexprogram.h"

namespace {

void Device() {
  static const bool ready = [] {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    TheClass3DAPI = nullptr;
    if (Render.InitVideoWindowed(64, 48, 0) != 1) __builtin_trap();
    // The arrow, kept for the process as the editor keeps it.
    objArrow = new CObject3D;
    objArrow->Arrow(1.5f, 0.025f, 8);
    vbArrow = new CVertexBuffer;
    vbArrow->SetAPI(&Render);
    vbArrow->CreateFrom2(objArrow, 0x20008D);
    return true;
  }();
  (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kFuzzSceneBytes) return 0;
  Device();
  DuzodClearLog();
  Scene.Renderer = &Render;
  Scene.anim = &Anim;
  Scene.ImportFlag = 0;
  SceneKeyCap = 16;
  SceneLoadCap = 256ll << 20;
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();

  const uint8_t modes = data[0];
  memset(&Scene.Header, 0, sizeof Scene.Header);
  std::vector<char> image;
  FuzzSceneImage(image, data + 1, size - 1);
  Scene.Load("fuzz.qel", 0x400 | 0x10000);
  MyFILEBuffer = nullptr;

  TOGGLE_ADDED = modes & 1;
  TOGGLE_SELECTPATHS = (modes >> 1) & 1;
  for (int i = 0; i < ANIM_TAG_KEYS; ++i) tag_anim_camera[i] = tag_anim_world[i] = tag_anim_added[i] = i & 1;
  ANIM = (modes >> 2) & 1;
  Scene.Focus = (modes >> 3) & 3;
  Scene.FocusOld = (modes >> 5) & 3;
  TOGGLE_AMPOULES = modes >> 7;
  SelectedLight = TOGGLE_AMPOULES ? 0 : -1;
  TOGGLE_GRID = TOGGLE_INFOS_USER_FRIENDLY = 1;
  Scene.SuperRendu = 0;

  Render.SetViewport(0, 0, 64, 48);
  Render.SetProjection();
  CMatrix view;
  view.View(CVector{0, 5, -20}, CVector{0, -5, 20}, 0);
  Render.LoadViewMatrix(view);
  Render.LoadWorldMatrixId();
  if (!Render.BEGIN()) __builtin_trap();
  DrawLightMarkers();
  DrawLinks();
  DrawPaths();
  Render.END();
  if (DuzodValidationFailures() != 0) {
    fprintf(stderr, "%s", DuzodValidationMessages().c_str());
    __builtin_trap();
  }
  ANIM = 0;
  DuzodClearLog();
  return 0;
}
