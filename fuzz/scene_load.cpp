// Fuzzes the scene file reader: QEL::Load from a memory image (no renderer,
// effects not rebuilt, textures dropped) into the editor's scene. The steps
// after the sections run too, light maps computed at load included, on two
// workers and for objects of at most 4096 faces. Then the view's selection
// works on what was loaded, over the recording back end: every picker at a
// 4 x 4 grid of mouse positions, a rectangle and a lasso in vertex and face
// mode, the part connected to face 0 tagged, the information text of objects
// 0 and 1, and the deletion of the current world object. Bits 1 and 2 of the
// input size choose the active table and the current object.
#include <math.h>  // Required for: fabsf()
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "editor/selection/deletion.h"     // Required for: DeleteWorldSelected()
#include "editor/selection/handlers.h"     // Required for: DrawSelectedVerticesLasso()
#include "editor/selection/information.h"  // Required for: SetTextForSelectedWorldObject()
#include "editor/selection/mapperedit.h"   // Required for: TAGCLOSE()
#include "editor/selection/picking.h"
#include "editor/selection/shapes.h"  // Required for: SelectVertices*, SelectVerticesSelectingFaces*
#include "editor/state/extra_viewport.h"  // Required for: FACE
#include "editor/state/view.h"            // Required for: LASTQ
#include "editor/text/editinput.h"        // Required for: xMouse, yMouse, RENDERX, RENDERY
#include "editor/viewport/voidselection.h"  // Required for: LASSO, nLASSO
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "scene/postload.h"  // Required for: SceneLightmapWorkerCap, SceneBakeFaceCap
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: SceneKeyCap, SceneLoadCap
#include "scene_fuzz.h"
#include "shader/vertexprogram.h"

namespace {

const int kWidth = 64, kHeight = 48;

void Device() {
  static const bool ready = [] {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    TheClass3DAPI = nullptr;
    if (Render.InitVideoWindowed(kWidth, kHeight, 0) != 1) __builtin_trap();
    return true;
  }();
  (void)ready;
}

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* Slot(bool added, int i) {
  if (i < 0 || i >= Count(added ? Scene.nbAdded : Scene.nbWorld)) return nullptr;
  return added ? Scene.Added[i] : Scene.World[i];
}

// A pick names an object its table holds, and a face of the object tested.
void CheckPick(int result, bool added) {
  if (result < 0) return;
  CObject3D* o = Slot(added, result);
  if (!o) __builtin_trap();
}

void CheckFace(CObject3D* o) {
  if (o && FACE >= o->nFaces) __builtin_trap();
}

// The view faces the current object (else world object 0) from far enough
// for the grid to span it.
void Aim() {
  CObject3D* o = Slot(TOGGLE_ADDED != 0, Scene.Focus);
  if (!o) o = Slot(false, 0);
  CVector target, eye;
  const CMatrix view = FuzzViewFacing(o, &target, &eye);
  Render.SetViewport(0, 0, kWidth, kHeight);
  Render.SetProjection();
  Render.LoadViewMatrix(view);
  Render.LoadWorldMatrixId();
  MVIEW = view;
  Camera = eye;
  Target = target;
  RENDERX = kWidth;
  RENDERY = kHeight;
}

void Picks() {
  const bool added = TOGGLE_ADDED != 0;
  CObject3D* current = Slot(added, Scene.Focus);
  for (int gy = 0; gy < 4; ++gy)
    for (int gx = 0; gx < 4; ++gx) {
      xMouse = (2 * gx + 1) * kWidth / 8;
      yMouse = (2 * gy + 1) * kHeight / 8;
      const int toggled = TOGGLE_ADDED;
      CheckPick(GetObjectMouseCloser(0), TOGGLE_ADDED != 0);
      CheckPick(GetObjectMouseCloser(), TOGGLE_ADDED != 0);
      TOGGLE_ADDED = toggled;
      CheckPick(QuickGetObjectMouseCloser(), QUICK_PICK_ADDED != 0);
      CheckPick(GetObjectMouseCloserLight(), false);
      CheckFace(Slot(false, Scene.Focus));
      CheckPick(GetObjectAddedMouseCloserLight(), true);
      CheckFace(Slot(true, Scene.Focus));
      CheckPick(GetObjectMouseCloserTag(), added);
      CheckFace(current);
      CheckPick(GetFaceObjectMouse(), added);
      CheckFace(current);
      CheckPick(GetFaceObjectMouse(0), added);
      CheckFace(current);
      const int any = GetFaceObjectMouseAddedOrWorld();
      CheckPick(any, added);
      CheckFace(Slot(added, any));
      if (current) {
        if (GetFaceObjectMouseObject(Scene.Focus, current, -1.0f) >= 0) CheckFace(current);
        if (GetFaceObjectMouseObj(current, 1.0f) >= 0) CheckFace(current);
      }
      const int vegetal = GetVegetalMouseCloser();
      if (vegetal >= Count(Scene.nbVegetals)) __builtin_trap();
    }
}

// A rectangle and a lasso over the view in vertex and face mode.
void Shapes() {
  LASTQ = 0;
  SelectVertices(4, 4, kWidth - 4, kHeight - 4);
  SelectVerticesCircle(4, 4, kWidth - 4, kHeight - 4);
  SelectVerticesSelectingFaces(8, 6, kWidth - 8, kHeight - 6);
  static const int outline[][2] = {{6, 4}, {58, 6}, {40, 24}, {60, 44}, {4, 40}, {20, 24}};
  nLASSO = 0;
  for (const auto& p : outline) {
    LASSO[nLASSO][0] = p[0];
    LASSO[nLASSO][1] = p[1];
    ++nLASSO;
  }
  DrawSelectedVerticesLasso(0, 0, 10, 40);
  nLASSO = 0;
  for (const auto& p : outline) SelectVerticesSelectingFacesLasso(0, 0, p[0], p[1]);
  nLASSO = 0;
}

void Informations() {
  char text[512], name[64];
  const int focus = Scene.Focus;
  for (int i = 0; i < 2; ++i) {
    Scene.Focus = i;
    SetTextForSelectedWorldObject(text, (int)sizeof text, name, (int)sizeof name);
    if (!memchr(text, 0, sizeof text) || !memchr(name, 0, sizeof name)) __builtin_trap();
    const char* infos = GetSelectedObjectInfos();
    if (!infos || !memchr(infos, 0, ATTR_STRING_SIZE)) __builtin_trap();
  }
  Scene.Focus = focus;
}

void SelectionStep(size_t size) {
  Device();
  DuzodClearLog();
  TOGGLE_ADDED = (int)((size >> 1) & 1);
  Scene.Focus = (int)((size >> 2) & 1);
  Scene.SetRadiusCalc();
  Aim();
  if (!Render.BEGIN()) __builtin_trap();
  Picks();
  Shapes();
  // The part connected to face 0, by shared indices and by positions.
  if (CObject3D* o = Slot(TOGGLE_ADDED != 0, Scene.Focus)) {
    TAGCLOSE(o, 0, 1);
    TAGCLOSE(o, 0, 0);
  }
  Informations();
  Render.END();
  TOGGLE_ADDED = 0;
  Scene.Focus = 0;
  DeleteWorldSelected();
  if (DuzodValidationFailures() != 0) {
    fprintf(stderr, "%s", DuzodValidationMessages().c_str());
    __builtin_trap();
  }
  DuzodClearLog();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kFuzzSceneBytes) return 0;
  QEL* q = &Scene;
  q->Renderer = nullptr;
  q->ImportFlag = 0;
  SceneKeyCap = 16;  // every key costs 590 KB in the record
  SceneLoadCap = 256ll << 20;  // a load within the harness's memory limit
  SceneLightmapWorkerCap = 2;
  SceneBakeFaceCap = 4096;
  q->DayLightMode = (int)(size & 1);  // coordinates fitted to the pages in half the runs
  memset(&q->Header, 0, sizeof q->Header);
  std::vector<char> image;
  FuzzSceneImage(image, data, size);
  q->Load("fuzz.qel", 0x400 | 0x10000);
  MyFILEBuffer = nullptr;
  SelectionStep(size);
  // Emptied after each run: nothing the scene holds outlives the process unfreed.
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
  return 0;
}
