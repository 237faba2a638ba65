// Fuzzes the scene file reader: QEL::Load from a memory image (no renderer,
// effects not rebuilt, textures dropped) into the editor's scene. The steps
// after the sections run too, light maps computed at load included, on two
// workers and for objects of at most 4096 faces. Then the view's selection
// works on what was loaded, over the recording back end: every picker at a
// 4 x 4 grid of mouse positions, a rectangle and a lasso in vertex and face
// mode, the part connected to face 0 tagged, the information text of objects
// 0 and 1, and the deletion of the current world object. Bits 1 and 2 of the
// input size choose the active table and the current object; bit 3 keeps the
// textures. The painting tools work on the world objects: spray stamps on the
// first four objects' first faces with every key variant on both layers, the
// colour pick, one mapping edition frame per keyed operation, the selection by
// mapping, the projection of object 1 onto object 0 and an alpha cut. Then
// the modelling tools: an inflate frame, a brush stroke and each duplicate mode.
#include <math.h>  // Required for: fabsf()
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>  // Required for: free()
#include <string.h>

#include <vector>

#include "editor/selection/deletion.h"     // Required for: DeleteWorldSelected()
#include "editor/selection/alphacut.h"     // Required for: SelectingForAlphaLasso()
#include "editor/selection/handlers.h"     // Required for: DrawSelectedVerticesLasso()
#include "editor/selection/information.h"  // Required for: SetTextForSelectedWorldObject()
#include "editor/selection/mapperedit.h"   // Required for: TAGCLOSE(), Mappermania()
#include "editor/selection/mapperwindow.h"  // Required for: Window_MapperMania()
#include "editor/selection/mappingselect.h"  // Required for: SwitchSelectFacesByMapping()
#include "editor/selection/projection.h"    // Required for: ProjectMapping(), PasteTexture3d()
#include "editor/selection/spray.h"         // Required for: Spraymania(), PickObjectRGB()
#include "editor/selection/picking.h"
#include "editor/selection/shapes.h"  // Required for: SelectVertices*, SelectVerticesSelectingFaces*
#include "editor/state/extra_modes.h"     // Required for: ListUpdateTextures
#include "editor/tools/duplicate.h"        // Required for: ActDuplcate()
#include "editor/tools/inflate.h"          // Required for: DrawInflate()
#include "editor/tools/tools.h"            // Required for: Brushmania()
#include "editor/state/extra_drawing.h"    // Required for: LengthBrushMania
#include "editor/state/extra_viewport.h"  // Required for: FACE, TAG_BUMP_TEXTURE
#include "editor/state/interface.h"       // Required for: sprayeditmania, mappereditmania
#include "editor/state/modes.h"           // Required for: MAPPEREDIT_MANIA, SELECTION_ALPHA_QUADSELECT
#include "editor/state/sprayundo.h"       // Required for: undo_manager, FreeSprayUndo()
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
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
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

// A self-crossing lasso over the whole view.
const int outline[][2] = {{6, 4}, {58, 6}, {40, 24}, {60, 44}, {4, 40}, {20, 24}};

// A rectangle and a lasso over the view in vertex and face mode.
void Shapes() {
  LASTQ = 0;
  SelectVertices(4, 4, kWidth - 4, kHeight - 4);
  SelectVerticesCircle(4, 4, kWidth - 4, kHeight - 4);
  SelectVerticesSelectingFaces(8, 6, kWidth - 8, kHeight - 6);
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

enum { KEY_SPACE = 32, KEY_LSHIFT = 329, KEY_LCONTROL = 332, KEY_LCOMMAND = 338, KEY_LEFT = 258 };

// The screen point of the centre of o's first face (the view's centre when
// it has none or the point falls off the view).
void AtFirstFace(CObject3D* o) {
  xMouse = kWidth / 2;
  yMouse = kHeight / 2;
  if (!o || !o->Faces || o->nFaces <= 0) return;
  const CFace& f = o->Faces[0];
  if (!f.v[0] || !f.v[1] || !f.v[2]) return;
  const CVector c = (f.v[0]->Calc + f.v[1]->Calc + f.v[2]->Calc) * (1.0f / 3);
  Render.LoadWorldMatrixId();
  const CVector p = Render.Project(c);
  if (p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight) xMouse = (int)p.x, yMouse = (int)p.y;
}

// Spray frames at the first face of each of the first four world objects in
// turn: plain, straight strokes, brighten, alpha only, coplanar restriction
// and flood, on the textures and the bump maps; then the colour pick, one
// undo step of every store and the stores released.
void Spray() {
  static const int variants[] = {0, 'w', 'x', KEY_LCONTROL, KEY_LSHIFT, KEY_SPACE};
  sprayeditmania[0] = sprayeditmania[1] = 100000;  // the window far from the mouse
  for (int i = 0; i < 4 && i < Count(Scene.nbWorld); ++i) {
    Scene.Focus = i;
    Aim();
    AtFirstFace(Slot(false, i));
    for (int layer = 0; layer < 2; ++layer) {
      TAG_BUMP_TEXTURE = layer;
      for (int key : variants) {
        TabKeys[key] = 1;
        Bouton[0] = 1;
        Spraymania();
        TabKeys[key] = 0;
      }
    }
    TAG_BUMP_TEXTURE = 0;
    Bouton[0] = 0;
    PickObjectRGB(i, xMouse, yMouse);
  }
  for (auto& stores : undo_manager)
    for (undo_spray_mgr& m : stores) m.undo(1);
  FreeSprayUndo();
  ListUpdateTextures.Free();
  TabKeys['c'] = TabKeys['C'] = 0;
  Bouton[0] = 0;
}

// One mapping edition frame per keyed operation on world object 0, the window
// drawn, a lasso over it; the selection by mapping switched on and off.
void MappingEdition() {
  static const int keys[][2] = {{'f', 0},  {'m', 0},          {'s', 0},          {'r', 0},   {'w', KEY_LEFT},
                                {'f', KEY_LCOMMAND}, {'a', KEY_LCOMMAND}, {'p', 0}, {'p', KEY_LSHIFT}, {'o', 0},
                                {'d', 0},  {'1', 0},          {'2', 0},          {'3', 0},   {'4', 0},
                                {'5', 0},  {'6', 0},          {'a', 0}};
  CObject3D* o = Slot(false, 0);
  if (!o) return;
  Scene.Focus = 0;
  Aim();
  MAPPEREDIT_MANIA = 1;
  mappereditmania[0] = 2;
  mappereditmania[1] = 2;
  MapperEditOpen(o);
  for (const auto& k : keys) {
    TabKeys[k[0]] = 1;
    if (k[1]) TabKeys[k[1]] = 1;
    Mappermania();
    TabKeys[k[0]] = 0;
    if (k[1]) TabKeys[k[1]] = 0;
  }
  Window_MapperMania();
  nLASSO = 0;
  for (const auto& p : outline) DrawSelectedVerticesLassoMappermania(0, 0, p[0], p[1]);
  nLASSO = 0;
  MAPPEREDIT_MANIA = 0;
  SwitchSelectFacesByMapping();
  if (SELECT_FACES_MAPPING_COO) {
    SelectMappingSelectingFaces(4, 4, kWidth - 4, kHeight - 4);
    for (const auto& p : outline) SelectMappingSelectingFacesLasso(0, 0, p[0], p[1]);
    nLASSO = 0;
    SwitchSelectFacesByMapping();
  }
  SELECT_FACES_MAPPING_COO = 0;
}

// Ten frames drawing the lasso with Shift and the button held, the release
// that cuts, and the take-back.
void AlphaCut() {
  Scene.Focus = 0;
  Aim();
  SELECTION_ALPHA_QUADSELECT = 0;
  nLASSO = 0;
  TabKeys[KEY_LSHIFT] = 1;
  Bouton[0] = 1;
  for (int k = 0; k < 10; ++k) {
    xMouse = outline[k % 6][0];
    yMouse = outline[k % 6][1];
    SelectingForAlphaLasso();
  }
  Bouton[0] = 0;
  SelectingForAlphaLasso();
  TabKeys[KEY_LSHIFT] = 0;
  TabKeys[KEY_LCOMMAND] = TabKeys['z'] = 1;
  SelectingForAlphaLasso();
  TabKeys[KEY_LCOMMAND] = TabKeys['z'] = 0;
  SELECTION_ALPHA_QUADSELECT = -1;
  nLASSO = 0;
  Bouton[0] = 0;
}

void PaintingStep() {
  const int table = TOGGLE_ADDED;
  TOGGLE_ADDED = 0;
  Spray();
  MappingEdition();
  if (CObject3D* d = Slot(false, 0))
    if (CObject3D* src = Slot(false, 1)) {
      ProjectMapping(d, src);
      PasteTexture3d(d, src);
    }
  AlphaCut();
  TOGGLE_ADDED = table;
  Scene.Focus = 0;
}

// The brush at the mouse: a frame with the button up, one stroke frame and the
// release; the tool's length table freed as the frame frees it. The small view
// would lie under the image thumbnail: the tab bar is made as high as the view.
void BrushFrames() {
  const int bar = SIZE_FILEBAR_H_TMP;
  SIZE_FILEBAR_H_TMP = kHeight;
  BRUSH_MANIA = 1;
  for (int down : {0, 1, 0}) {
    Bouton[0] = down;
    Brushmania();
    if (!BRUSH_MANIA) break;
  }
  Bouton[0] = 0;
  BRUSH_MANIA = 0;
  SIZE_FILEBAR_H_TMP = bar;
  free(LengthBrushMania);
  LengthBrushMania = nullptr;
}

// The modelling tools on world object 0: an inflate frame at its first face
// (pushing out, then in), the duplicate of every other face and of its first
// three vertices, a brush stroke at the same place, then the duplicate of the
// object itself and of the first two objects selected.
void ToolsStep() {
  const int table = TOGGLE_ADDED;
  TOGGLE_ADDED = 0;
  Scene.Focus = 0;
  if (CObject3D* o = Slot(false, 0)) {
    Aim();
    AtFirstFace(o);
    for (int shift = 0; shift < 2; ++shift) {
      TabKeys[KEY_LSHIFT] = shift;
      Bouton[0] = 1;
      DrawInflate();
    }
    TabKeys[KEY_LSHIFT] = 0;
    Bouton[0] = 0;
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = (short)(f & 1);
    Scene.FacesMode = 1;
    ActDuplcate();
    Scene.FacesMode = 0;
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = i < 3;
    Scene.VertexTagsMode = 1;
    ActDuplcate();
    Scene.VertexTagsMode = 0;
    BrushFrames();  // last: a split puts a new object in o's place
  }
  ActDuplcate();
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  ActDuplcate();
  WorldObjectSelected[0] = WorldObjectSelected[1] = 0;
  TOGGLE_SELECTION = 0;
  TOGGLE_ADDED = table;
  Scene.Focus = 0;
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
  PaintingStep();
  ToolsStep();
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
  SceneSlotsBind(q);  // as the editor runs: the painting tools refresh slots through it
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
  // Half the runs keep the textures, which the painting step works on.
  q->Load("fuzz.qel", (size >> 3) & 1 ? 0x400u : 0x400u | 0x10000u);
  MyFILEBuffer = nullptr;
  SelectionStep(size);
  // Emptied after each run: nothing the scene holds outlives the process unfreed.
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
  return 0;
}
