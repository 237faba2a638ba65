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
// The scripts' queries of names, tags, flags, vertices and placements over every
// object (with indices from the input), one fit of a square to the added
// objects' faces and one recomputation of the scene's boxes.
// Last the replicate tools, with added object 0 as the replicate reference:
// a frame and a click of each posing sub-mode, of the segment and of the
// pyramid tool at the centre of world objects 0 and 1, the automatic posing
// over object 0, and the cuts and wraps of a copy of added object 0 by object
// 0. Bit 4 of the input size gathers the placements, bit 5 holds Shift.
// After them all, the collision queries over every world and added object (at
// most 64 of each): a probe and a ball about the object's place, a segment test
// and the mapping at its hit, the navigation face under a point and a search
// between two faces, with offsets, directions, radii, faces and depths from the
// input; then a pick at a 4 x 4 grid of pixels.
// Before them, right after the load, the publishing paths over the loaded
// scene: one 8 x 8 ray-traced frame in each of the modes 0 to 4 on a pool of
// two workers with the file's light lists (and the lit one again after the
// box pass), every pixel written and the same bytes as the rows traced one by
// one on the calling thread; one frame of triangles written as a TRI file and
// as an SWF file in memory, their lengths and counts checked.
#include <math.h>  // Required for: fabsf()
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>  // Required for: free()
#include <string.h>

#include <vector>

#include "scriptapi/objects/bones.h"
#include "scriptapi/objects/bounds.h"
#include "scriptapi/objects/clonebones.h"
#include "scriptapi/objects/facequads.h"
#include "scriptapi/objects/projection.h"
#include "scriptapi/objects/tags.h"
#include "script/expression.h"
#include "script/program.h"
#include "scriptapi/physics/collision/collision.h"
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
#include "editor/state/banks.h"            // Required for: ReplicateAdded
#include "editor/state/extra_create.h"     // Required for: POZADDED_SINGLE, SPOUZE_FORMS
#include "editor/state/extra_input.h"      // Required for: POZADDED_SELECTMODE
#include "editor/state/queues.h"           // Required for: FLAG_NEWOBJECT
#include "editor/tools/autopatch.h"        // Required for: AutoPatchSillyReplicate()
#include "editor/tools/cut.h"              // Required for: CutByObjSelectedFaces(), EFCBOSF, TAGERR
#include "editor/tools/decaltools.h"       // Required for: ResetAddedTableNotice()
#include "editor/tools/duplicate.h"        // Required for: ActDuplcate()
#include "editor/tools/placingtools.h"     // Required for: DrawSillyReplicate(), AddSegment()
#include "editor/tools/poseadded.h"        // Required for: POZADDED_FULL_SHOWN
#include "editor/tools/shrinkwrap.h"       // Required for: SpouzeFormObjectNormal(), FreeSpouzeCache()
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
#include "publish/drawing/swf.h"
#include "publish/drawing/triangles.h"
#include "publish/raytrace/frame.h"
#include "publish/raytrace/prepare.h"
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

// Every face corner of a result names one of its vertices.
void CheckMesh(const CObject3D* o) {
  if (!o) return;
  if (o->nFaces > 0 && (!o->Faces || !o->Vertices)) __builtin_trap();
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& c = o->Faces[f];
    for (int v : {c.v0, c.v1, c.v2})
      if (v < 0 || v >= o->nVertices) __builtin_trap();
  }
}

// The centre of o's world box (its place without vertices).
CVector Centre(CObject3D* o) {
  o->Calculate();
  if (!o->Vertices || o->nVertices <= 0) return o->Coo;
  CVector lo = o->Vertices[0].Calc, hi = lo;
  for (int i = 1; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Calc;
    lo = CVector{fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z)};
    hi = CVector{fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z)};
  }
  return (lo + hi) * 0.5f;
}

// The mouse at the projection of p, the view's centre when it falls off the view.
void MouseAt(const CVector& p) {
  xMouse = kWidth / 2;
  yMouse = kHeight / 2;
  Render.LoadWorldMatrixId();
  const CVector s = Render.Project(p);
  if (s.x >= 1 && s.x < kWidth && s.y >= 1 && s.y < kHeight) xMouse = (int)s.x, yMouse = (int)s.y;
}

// One frame of a placing tool with the button up, then one with it pressed.
void FrameAndClick(void (*frame)(), void (*click)(), const int* keys) {
  POS_XDEPYDEP = 0;
  Bouton[0] = 0;
  frame();
  for (const int* k = keys; *k; ++k) TabKeys[*k] = 1;
  Bouton[0] = 1;
  frame();
  if (click) {
    Bouton[0] = 1;
    click();
  }
  for (const int* k = keys; *k; ++k) TabKeys[*k] = 0;
  Bouton[0] = 0;
}

// The posing sub-modes, the segment and the pyramid at the centre of world
// object i (the current object).
void PosingAt(int i) {
  CObject3D* o = Slot(false, i);
  if (!o) return;
  Scene.Focus = i;
  Aim();
  MouseAt(Centre(o));
  static const int none[] = {0}, super[] = {KEY_LCONTROL, 0}, superD[] = {KEY_LCONTROL, 'd', 0};
  TOGGLE_POZADDED = 1;
  for (int mode = 0; mode <= 4; ++mode) {
    POZADDED_SELECTMODE = mode;
    switch (mode) {
      case 1:
        for (int wrap = 0; wrap < 2; ++wrap) {
          SPOUZE_FORMS = wrap;
          for (const int* keys : {none, super, superD}) FrameAndClick(DrawSillyReplicate, nullptr, keys);
        }
        SPOUZE_FORMS = 0;
        FreeSpouzeCache();
        break;
      case 2:
        FrameAndClick(DrawImpostor, nullptr, none);
        break;
      case 3:
        FrameAndClick(DrawImpostorQuad, nullptr, none);
        FrameAndClick(DrawImpostorQuad, nullptr, super);
        break;
      default:
        FrameAndClick(PoseAddedDraw, PoseAdded, none);
        break;
    }
  }
  // The segment: a click at the centre, a second one beside it.
  ADD_REP_SEGMENT = 1;
  TAG_ADDSEGMENT = 0;
  FrameAndClick(AddSegment, nullptr, none);
  xMouse = xMouse + 8 < kWidth ? xMouse + 8 : xMouse - 8;
  FrameAndClick(AddSegment, nullptr, none);
  ADD_REP_SEGMENT = 0;
  TAG_ADDSEGMENT = 0;
  MouseAt(Centre(o));
  for (int push = 1; push <= 2; ++push) {
    ADD_PET_ON_FACE = push;
    FrameAndClick(AddPetOnFace, nullptr, none);
  }
  ADD_PET_ON_FACE = 0;
  TOGGLE_POZADDED = 0;
  POZADDED_SELECTMODE = 0;
}

// The cuts and the wraps of a copy of model standing on target's centre; the
// target's faces of its first coplanar region and every fifth face tagged.
void CutsAndWraps(CObject3D* model, CObject3D* target) {
  const CVector at = Centre(target);
  for (int f = 0; f < target->nFaces; ++f) target->Faces[f].tag = 0;
  if (target->nFaces > 0) recTagCoplanarFaces(target, 0, 0, 1);
  for (int f = 0; f < target->nFaces; f += 5) target->Faces[f].tag = 1;
  CObject3D* copy = model->Duplicate2();
  if (!copy) return;
  copy->Coo = at;
  copy->Calculate();
  CObject3D* cuts[3] = {CutByObjSelectedFaces(copy, target), CutByObjSelectedFacesQuad(copy, target),
                        CutByPlaneSelectedFaces(copy, 0, 1, 0, -at.y)};
  for (CObject3D* c : cuts) {
    CheckMesh(c);
    if (c) DeleteObject(c);
  }
  DeleteObject(copy);
  const float r = model->CalculateRadius();
  const CVector up{0, r > 0 && r < 1e4f ? r : 1.0f, 0};
  CMatrix M;
  M.Id();
  M.Translation(at + up);
  const int start = POZADDED_SINGLE_START;
  for (int avoid = 0; avoid < 2; ++avoid) {
    copy = model->Duplicate2();
    if (!copy) return;
    copy->Coo = at + up;
    POZADDED_SINGLE_START = avoid && Count(Scene.nbAdded) > 0 ? 0 : -666;
    if (avoid)
      SpouzeFormObjectAvoid(copy, target, CVector{0, 0, 0}, up, M);
    else
      SpouzeFormObjectNormal(copy, target, CVector{0, 0, 0}, up, M);
    CheckMesh(copy);
    DeleteObject(copy);
  }
  POZADDED_SINGLE_START = start;
}

// The replicate tools with added object 0 in slot 1; what the editor state
// keeps between frames is put back after.
void ReplicateStep(size_t size) {
  CObject3D* const slots[4] = {ReplicateAdded, ReplicateAdded2, ReplicateAdded3, ReplicateAdded4};
  const int table = TOGGLE_ADDED, single = POZADDED_SINGLE, start = POZADDED_SINGLE_START;
  const int mode = POZADDED_SELECTMODE, rotation = ROTATION_POZADDED, tagerr = TAGERR;
  const float angle = ANGLE_IMPOSTORS_PATCH, angle2 = ANGLE_IMPOSTORS_PATCH2, radius = RADIUS_IMPOSTORS_PATCH;
  const float silly = RADIUS_IMPOSTORS_PATCHSILLY, reach = EFCBOSF;
  const int flag = FLAG_NEWOBJECT;
  const CVector pointer = Pointer;
  TOGGLE_ADDED = 0;
  POZADDED_SINGLE = (int)((size >> 4) & 1);
  TabKeys[KEY_LSHIFT] = (int)((size >> 5) & 1);
  ReplicateAdded = Slot(true, 0);
  PosingAt(0);
  PosingAt(1);
  TabKeys[KEY_LSHIFT] = 0;
  CObject3D* model = Slot(true, 0);
  if (CObject3D* o = Slot(false, 0)) {
    if (ReplicateAdded) AutoPatchSillyReplicate(ReplicateAdded, o, o->Status != 0 ? -1.0f : 1.0f);
    if (model) CutsAndWraps(model, o);
  }
  ReplicateAdded = slots[0];
  ReplicateAdded2 = slots[1];
  ReplicateAdded3 = slots[2];
  ReplicateAdded4 = slots[3];
  if (vb_poseadded) FreeVB(vb_poseadded);
  vb_poseadded = nullptr;
  replicate_used = nullptr;
  NFACESREP = NTREP = -1;
  FreeSpouzeCache();
  ResetAddedTableNotice();
  POZADDED_FULL_SHOWN = 0;
  TOGGLE_ADDED = table;
  POZADDED_SINGLE = single;
  POZADDED_SINGLE_START = start;
  POZADDED_SELECTMODE = mode;
  ROTATION_POZADDED = rotation;
  TAGERR = tagerr;
  ANGLE_IMPOSTORS_PATCH = angle;
  ANGLE_IMPOSTORS_PATCH2 = angle2;
  RADIUS_IMPOSTORS_PATCH = radius;
  RADIUS_IMPOSTORS_PATCHSILLY = silly;
  COUNT_RADIUS_IMPOSTORS_PATCHSILLY = 0;
  LOCK_POINTER_PATCHSILLY = 0;
  DECALAGE_IMPOSTORS_PATCHSILLY_X = DECALAGE_IMPOSTORS_PATCHSILLY_Z = 0;
  EFCBOSF = reach;
  Pointer = pointer;
  FLAG_NEWOBJECT = flag;
  SELECTION = 0;
  POS_XDEPYDEP = 0;
  Bouton[0] = Bouton[1] = 0;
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
  ReplicateStep(size);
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

// One 8 x 8 frame in mode over the 64 x 48 view, set up as the still entry
// points set it up. Pixels start as a pattern no trace writes (alpha 0, a
// signalling NaN for depth); after the pool's trace none is left, and the rows
// traced one by one on the calling thread give the same bytes.
void RayFrame(int mode) {
  const int side = 8;
  const uint32_t unwritten = 0x7fa5a5a5u;
  if (mode == RAY_UNLIT || mode == RAY_NORMALS || mode == RAY_MAPPING)
    Render.LoadWorldMatrix(MVIEW);
  else
    Render.LoadWorldMatrixId();
  RayTrace t;
  t.view.scene = &Scene;
  t.view.api = &Render;
  t.view.drawEnv = 0;
  t.api = &Render;
  t.renderx = kWidth;
  t.rendery = kHeight;
  t.eye = Camera;
  std::vector<uint32_t> frame(side * side, mode == RAY_DEPTH ? unwritten : 0u), rows(frame);
  RayTraceRows(t, mode, side, side, frame.data());
  RayShader shader(0);
  for (int y = 0; y < side; ++y) RayTraceRow(t, shader, mode, side, side, rows.data(), y);
  for (int i = 0; i < side * side; ++i) {
    const uint32_t v = frame[i];
    if (mode == RAY_DEPTH ? v == unwritten : (v >> 24) != 255u) __builtin_trap();
  }
  if (frame != rows) __builtin_trap();
}

// Modes 0 to 4 on a pool of two workers with the light lists the file gave,
// then the lit frame again after the box pass, as the lit still runs it.
void RayFrames() {
  static const bool pool = [] {
    RayPoolRestart(2);
    RayProgressHooks = RayProgress{};
    return true;
  }();
  (void)pool;
  Aim();
  Render.SetProjection(kWidth, kHeight);
  Tags(&Scene, Render.view);
  for (int mode = RAY_LIT; mode <= RAY_MAPPING; ++mode) RayFrame(mode);
  Scene.Boxes();
  Tags(&Scene, Render.view);
  RayFrame(RAY_LIT);
  Render.LoadWorldMatrixId();
  Render.SetProjection();
}

// One frame of the scene's triangles as the drawing exports walk it, into a
// TRI file and an SWF file in memory.
void DrawingFrames() {
  Aim();
  Render.SetProjection(kWidth, kHeight);
  DrawingView v = CurrentDrawingView();
  static AverageColours colours;
  ComputeAverageColours(Scene.Textures, SCENE_SLOTS, &colours);
  std::vector<unsigned char> ownMatrix(SCENE_OBJECTS, 0);
  std::vector<DrawTriangle> list;
  const int n = WalkSceneTriangles(Scene, v, CVector{0, 0, 1}, colours, ownMatrix.data(), &list);
  if (n != (int)list.size()) __builtin_trap();
  SortTriangles(&list, false);
  char* bytes = nullptr;
  size_t length = 0;
  FILE* f = open_memstream(&bytes, &length);
  if (!f) __builtin_trap();
  const bool written = WriteTriHeader(f, 1, kWidth, kHeight) && WriteTriFrame(f, list);
  fclose(f);
  // The header's 20 bytes, the frame's tag and count, 40 bytes a triangle.
  if (!written || length != 28 + 40 * list.size()) __builtin_trap();
  free(bytes);
  SortTriangles(&list, true);
  SwfWriter swf;
  swf.Header(1, 0, 0, kWidth, kHeight);
  WriteSwfFrame(&swf, list);
  swf.End();
  const std::vector<unsigned char>& d = swf.data;
  if (d.size() < 8 || memcmp(d.data(), "FWS", 3) != 0) __builtin_trap();
  const uint32_t told = d[4] | d[5] << 8 | d[6] << 16 | (uint32_t)d[7] << 24;
  if (told != d.size()) __builtin_trap();
  Render.SetProjection();
}

}  // namespace

// The object built-ins' queries over the loaded scene: every world object's
// box, height and planes, bone queries of its tree and of every clone, with
// pivots, keys and vertices taken from the input's last bytes.
void ObjectQueries(const uint8_t* data, size_t size) {
  ActualScene = &Scene;
  auto pick = [&](size_t k) -> int { return size ? int(int8_t(data[(size - 1 - k % size)])) : 0; };
  const int worlds = Scene.nbWorld < 64 ? Scene.nbWorld : 64;
  const int clones = Scene.nbClones < 64 ? Scene.nbClones : 64;
  for (int n = 0; n < worlds + 2; n++) {
    const int w = n < worlds ? n : pick(size_t(n));
    float v[2][16] = {};
    Variable a[6];
    for (Variable& r : a) r.owns = 0;
    a[0].ival = w;
    a[1].ival = pick(1);
    a[2].ival = pick(2), a[3].ival = pick(3), a[4].fval = float(pick(4)) / 16;
    a[2].fdata = v[0], a[2].size = 64;
    a[3].fdata = v[1], a[3].size = 64;
    a[5].fdata = v[0], a[5].size = 64;
    SCRIPT_RUNTIME_ERROR = nullptr;
    script_bounds_world_morph(a);
    a[1].fdata = v[0], a[1].size = 64, a[2].fdata = v[1];
    script_bounds_world(a);
    a[1].fdata = nullptr, a[2].fdata = v[0];
    script_get_object_plane_n(a);
    script_get_object_key_size_y(a);
    script_get_xyz_bones_tree(a);
    script_get_local_orientation_eulers_bones(a);
    script_get_local_matrix_bones(a);
    script_get_local_radius_bones(a);
  }
  for (int c = 0; c < clones + 2; c++) {
    float v[2][16] = {};
    Variable a[5];
    for (Variable& r : a) r.owns = 0;
    a[0].ival = c < clones ? c : pick(size_t(c));
    a[1].ival = pick(5);
    a[2].fdata = v[0], a[2].size = 64;
    a[3].fdata = v[1], a[3].size = 64;
    a[4].fdata = v[1], a[4].size = 64;
    SCRIPT_RUNTIME_ERROR = nullptr;
    script_clone_orientation_position_bones(a);
    script_get_matrix_bones_clone(a);
    script_clone_get_xyz_vertex(a);
    script_clone_temporary_pose_eulers_set(a);
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
}

// The name, tag, flag and placement queries over every world and added object
// and two indices from the input, the face-square fit over the added objects
// and the boxes' recomputation. No table may change its count.
void SceneQueries(const uint8_t* data, size_t size) {
  ActualScene = &Scene;
  auto pick = [&](size_t k) -> int { return size ? int(int8_t(data[(size - 1 - k % size)])) : 0; };
  const int world = Scene.nbWorld, added = Scene.nbAdded;
  for (int table = 0; table < 2; table++) {
    const int count = Count(table ? added : world) < 64 ? Count(table ? added : world) : 64;
    for (int n = 0; n < count + 2; n++) {
      const int i = n < count ? n : pick(size_t(n) + 7) * 37;
      CObject3D* o = Slot(table != 0, i);
      char name[OBJECT_NAME_SIZE + 1] = {};
      char out[8] = {};
      if (o) memcpy(name, o->Name, OBJECT_NAME_SIZE);
      float v[4][16] = {};
      Variable a[4];
      for (Variable& r : a) r.owns = 0;
      auto text = [&](int k, char* t, int sz) { a[k].text = t, a[k].size = sz, a[k].type = VAR_STRING; };
      SCRIPT_RUNTIME_ERROR = nullptr;
      text(0, name, sizeof name);
      (table ? script_getwoadded_by_name : script_getwo_by_name)(a);
      (table ? script_getwoadded_by_name_next : script_getwo_by_name_next)(a);
      a[0].ival = i;
      text(1, name, sizeof name);
      (table ? script_check_woadded_name : script_check_wo_name)(a);
      (table ? script_check_match_woadded_name : script_check_match_wo_name)(a);
      text(1, out, sizeof out);
      (table ? script_get_woadded_name : script_get_wo_name)(a);
      (table ? script_gettag_added : script_gettag_world)(a);
      (table ? script_is_visible_added : script_is_visible_world)(a);
      (table ? script_is_animated_added : script_is_animated_world)(a);
      (table ? script_added_occlusion : script_world_occlusion)(a);
      a[1].ival = pick(size_t(n) + 3);
      (table ? script_added_set : script_world_set)(a);
      for (int k = 0; k < 2; k++) {
        a[1].ival = k ? pick(size_t(n) + 1) * 131 : 0;
        a[2].fdata = v[0], a[2].size = 12;
        if (!table) {
          script_get_vector_object(a);
          script_get_vector_object_2d(a);
          script_get_vector_object_face(a);
        }
      }
      a[1].fdata = v[1], a[1].size = 12;
      if (!table) script_get_object(a), script_get_object_2d(a);
      if (table) script_added_distance(a);
      text(0, name, sizeof name);
      a[1].ival = pick(size_t(n) + 5);
      (table ? script_tag_added_name : script_tag_world_name)(a);
      a[0].fdata = v[2], a[0].size = 12;
      v[2][0] = float(pick(size_t(n))), v[2][1] = float(pick(size_t(n) + 2)), v[2][2] = float(pick(size_t(n) + 4));
      (table ? script_added_closer : script_world_closer)(a);
      (table ? script_tag_added_closer : script_tag_world_closer)(a);
      script_angle_vector_set(a);
      a[1].fval = float(pick(size_t(n) + 6));
      script_angle_vector(a);
      script_occlusion(a);
    }
  }
  Variable a[8];
  for (Variable& r : a) r.owns = 0;
  float v[6][16] = {};
  for (int k = 0; k < 6; k++) a[k + 2].fdata = v[k], a[k + 2].size = 12;
  a[0].fval = float(pick(9)) / 8, a[1].fval = float(pick(10));
  v[0][1] = float(pick(11)), v[1][1] = float(pick(12)) / 16 - 1, v[1][0] = float(pick(13)) / 64;
  SCRIPT_RUNTIME_ERROR = nullptr;
  script_calcadded_quad3d_all(a);
  for (int tag : {pick(14), 1}) {
    a[0].ival = tag;
    script_tag_world_visible(a);
    script_tag_added_visible(a);
    script_tag_world_nonvisible(a);
    script_tag_added_nonvisible(a);
  }
  for (int k = 0; k < 3; k++) a[k].ival = pick(size_t(15 + k));
  script_added_closer_undrawn_find(a);
  script_added_closer_tag_find(a);
  script_added_closer_tag_find2(a);
  script_calc(a);
  SCRIPT_RUNTIME_ERROR = nullptr;
  if (Scene.nbWorld != world || Scene.nbAdded != added) __builtin_trap();
}

// The collision family's queries (see the head of the file). No table may
// change its count.
void CollisionQueries(const uint8_t* data, size_t size) {
  ActualScene = &Scene;
  auto pick = [&](size_t k) -> int { return size ? int(int8_t(data[(k * 7 + 3) % size])) : 0; };
  const int world = Scene.nbWorld, added = Scene.nbAdded;
  for (int table = 0; table < 2; table++) {
    const int count = Count(table ? added : world) < 64 ? Count(table ? added : world) : 64;
    for (int n = 0; n < count; n++) {
      const CObject3D* o = Slot(table != 0, n);
      const CVector at = o ? o->Coo : CVector{0, 0, 0};
      const float dx = float(pick(size_t(n))) / 16, dy = float(pick(size_t(n) + 1)) / 16;
      float v[4][16] = {};
      v[0][0] = at.x + dx, v[0][1] = at.y + dy, v[0][2] = at.z - dx;
      v[1][0] = float(pick(size_t(n) + 2)), v[1][1] = float(pick(size_t(n) + 3)), v[1][2] = 1;
      v[2][0] = at.x - dy, v[2][1] = at.y, v[2][2] = at.z + dx;
      Variable a[8];
      for (Variable& r : a) r.owns = 0;
      auto vec = [&](int k, float* f) { a[k].fdata = f, a[k].size = 12, a[k].type = VAR_STRUCT; };
      SCRIPT_RUNTIME_ERROR = nullptr;
      a[0].ival = n;
      vec(1, v[0]), vec(2, v[1]);
      (table ? script_collide_added : script_collide_world)(a);
      a[1].fval = v[0][0], a[2].fval = v[0][1], a[3].fval = v[0][2], a[4].fval = float(pick(size_t(n) + 4)) / 8;
      (table ? script_ball_added : script_ball_world)(a);
      vec(1, v[0]), vec(2, v[1]), vec(3, v[3]);
      (table ? script_intersectionWOADD : script_intersectionWO)(a);
      (table ? script_get_mapping_infos_added : script_get_mapping_infos)(a);
      vec(1, v[0]);
      (table ? script_get_tri_navmesh_added : script_get_tri_navmesh)(a);
      // From the face under the start, or one from the input, to one from the input.
      const int faces = o ? o->nFaces : 0;
      a[1].ival = pick(size_t(n) + 5) >= 0 ? pick(size_t(n) + 6) : faces - 1;
      a[2].ival = pick(size_t(n) + 7) * (faces > 0 ? faces : 1) / 128;
      vec(3, v[0]), vec(4, v[2]);
      a[5].ival = pick(size_t(n) + 8) & 15;
      vec(6, v[3]);
      (table ? script_get_next_tri_rec_navmesh_added : script_get_next_tri_rec_navmesh)(a);
    }
  }
  for (int k = 0; k < 16; k++) {
    Variable a[2];
    for (Variable& r : a) r.owns = 0;
    a[0].ival = kWidth * (2 * (k % 4) + 1) / 8, a[1].ival = kHeight * (2 * (k / 4) + 1) / 8;
    SCRIPT_RUNTIME_ERROR = nullptr;
    script_set_pointer(a);
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  if (Scene.nbWorld != world || Scene.nbAdded != added) __builtin_trap();
}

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
  Device();
  TOGGLE_ADDED = 0;
  Scene.Focus = 0;
  RayFrames();
  DrawingFrames();
  ObjectQueries(data, size);
  SelectionStep(size);
  SceneQueries(data, size);
  CollisionQueries(data, size);
  // Emptied after each run: nothing the scene holds outlives the process unfreed.
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
  return 0;
}
