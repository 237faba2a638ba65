// Fuzzes the 3D view's marker passes on a loaded scene: the links, the light
// markers and the animation paths, drawn from what the scene file holds (link
// records and counts, lights, key frames, objects' dynamic lights) through the
// editor's interface over the recording back end; then one edit-view frame
// with the object under the mouse looked for over a 4 x 4 grid of the view
// (names, impostor indices and face textures come from the file), the
// information tooltip of object 0, and one play frame; then the frame again
// as the calculated scene (still and playing, the fog on, the glow version
// too) with the metaball surface rebuilt from the objects' attributes and the
// links, the mirrors and the vegetals the file holds.
// Input: byte 0 the modes (bit 0 added objects current, bit 1 tagged keys
// shown, bit 2 play, bits 3-4 the current object, bits 5-6 the second one,
// bit 7 light editing with light 0 selected); then the file. The device must
// refuse nothing.
#include <math.h>  // Required for: fabsf()
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "editor/state/extra_objdraw.h"    // Required for: STATE_TOGGLE_ADDED
#include "editor/state/extra_input.h"    // Required for: TOGGLE_INFOS_USER_FRIENDLY, TAG_DRAW_TOOLTIP
#include "editor/state/extra_startup.h"  // Required for: vbArrow
#include "editor/state/extra_tabs.h"     // Required for: TOGGLE_GRID
#include "editor/state/extra_undo.h"     // Required for: CALC_METABALLS
#include "editor/state/extra_vframe.h"   // Required for: TMPSELWO
#include "editor/state/extra_viewport.h" // Required for: FACE
#include "editor/state/extra_vlinks.h"   // Required for: tag_anim_*
#include "editor/state/modes.h"
#include "editor/text/editinput.h"       // Required for: xMouse, yMouse, RENDERX, RENDERY
#include "editor/viewport/hoverpick.h"
#include "editor/viewport/lightmarkers.h"
#include "editor/viewport/links.h"
#include "editor/viewport/overlaytexts.h"
#include "editor/viewport/paths.h"
#include "editor/viewport/viewport.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/anim.h"
#include "scene/properties.h"  // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED, METABALLS_PERCENT, METABALLS_POTENTIEL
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

const int kWidth = 64, kHeight = 48;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// A pick names an object that its table holds.
void CheckPick(int result, bool added) {
  if (result < 0) return;
  const int n = Count(added ? Scene.nbAdded : Scene.nbWorld);
  CObject3D* const* table = added ? Scene.Added : Scene.World;
  if (result >= n || !table[result]) __builtin_trap();
}

// The first object of the scene (world first), null none.
CObject3D* FirstObject() {
  for (int i = 0; i < Count(Scene.nbWorld); ++i)
    if (Scene.World[i]) return Scene.World[i];
  for (int i = 0; i < Count(Scene.nbAdded); ++i)
    if (Scene.Added[i]) return Scene.Added[i];
  return nullptr;
}

// The edit-view frame with the hover search over the grid, the tooltip, then
// the play frame. The view faces the first object from far enough for the
// grid to span its sphere.
void ViewFrames() {
  // The impostor indices and the other words of the added objects' texts, and
  // the picking radii, as the editor's load leaves them.
  for (int i = 0; i < Count(Scene.nbAdded); ++i) FSM_Execute(&Scene, i);
  Scene.SetRadiusCalc();
  CVector target, eye;
  const CMatrix view = FuzzViewFacing(FirstObject(), &target, &eye);
  Render.LoadViewMatrix(view);
  RENDERX = kWidth;
  RENDERY = kHeight;
  MVIEW = view;
  Camera = eye;
  const int playing = ANIM;
  ANIM = 0;
  UpdateFrame(true);
  for (int gy = 0; gy < 4; ++gy)
    for (int gx = 0; gx < 4; ++gx) {
      xMouse = (2 * gx + 1) * kWidth / 8;
      yMouse = (2 * gy + 1) * kHeight / 8;
      TMPSELWO = TempGetObjectMouseCloser();
      CheckPick(TMPSELWO, STATE_TOGGLE_ADDED != 0);
      if (TMPSELWO >= 0 && FACE < 0) __builtin_trap();
      const int surface = GetObjectMouseCloserPOZ();
      if (surface >= Count(Scene.nbWorld) && surface >= Count(Scene.nbAdded)) __builtin_trap();
    }
  Scene.Focus = 0;
  TAG_DRAW_TOOLTIP = 1;
  DrawObjectInfoTooltip();
  ANIM = 1;
  UpdateFrame(true);
  ANIM = playing;
  TMPSELWO = -1;
}

// The frame of a calculated scene: still, then playing with the fog on, then
// its glow version; the metaball surface rebuilt at the first of them.
void CalculatedFrames() {
  const int playing = ANIM;
  Scene.SuperRendu = 1;
  FOG_set = 1;
  METABALLS_PERCENT = Scene.MetaballsPercent;
  METABALLS_POTENTIEL = Scene.MetaballsPotential;
  CALC_METABALLS = 1;
  ANIM = 0;
  UpdateFrame(true);
  ANIM = 1;
  UpdateFrame(true);
  UpdateFrame(false);
  ANIM = playing;
  FOG_set = 0;
  Scene.SuperRendu = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kFuzzSceneBytes) return 0;
  Device();
  DuzodClearLog();
  const uint8_t modes = data[0];
  std::vector<char> image;
  FuzzLoadEditorScene(image, data + 1, size - 1, &Render);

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

  Render.SetViewport(0, 0, kWidth, kHeight);
  Render.SetProjection();
  CMatrix view;
  view.View(CVector{0, 5, -20}, CVector{0, -5, 20}, 0);
  Render.LoadViewMatrix(view);
  Render.LoadWorldMatrixId();
  if (!Render.BEGIN()) __builtin_trap();
  DrawLightMarkers();
  DrawLinks();
  DrawPaths();
  ViewFrames();
  CalculatedFrames();
  Render.END();
  if (DuzodValidationFailures() != 0) {
    fprintf(stderr, "%s", DuzodValidationMessages().c_str());
    __builtin_trap();
  }
  ANIM = 0;
  DuzodClearLog();
  return 0;
}
