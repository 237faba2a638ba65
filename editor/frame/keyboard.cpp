// The editor's keyboard shortcuts: the chords of the mapping editor, the bone
// and animation keys, the spray brush and object frames, the Command chords
// (commands, undo, select all, next and previous object), the camera target
// on the arrows and the texture-coordinate edit modes of the selected faces.
#include "editor/frame/keyboard.h"

#include <math.h>  // Required for: sinf(), cosf(), sqrtf()

#include "editor/core/interface/toolbar.h"  // Required for: SetEnablingStateToolBar
#include "editor/state/editlog.h"       // Required for: ADDSCRIPT
#include "editor/state/sprayundo.h"     // Required for: undo_manager
#include "editor/core/undo/undo.h"
#include "editor/menus/menus.h"  // Required for: ShortCutRightMenus, GetPanelByName
#include "editor/state/extra_input.h"
#include "editor/state/extra_viewport.h"  // Required for: TAG_BUMP_TEXTURE
#include "editor/state/interface.h"       // Required for: CommandLineTakesKeys()
#include "editor/state/messages.h"        // Required for: TooltipMessage, WhereIsItTheMouse
#include "editor/state/modes.h"
#include "editor/state/view.h"  // Required for: Decalage, Oldx, Oldy
#include "editor/tabs/animkeys.h"      // Required for: ANIM_GetKey
#include "editor/tabs/vertexbuffers.h"  // Required for: UpdateVertexBuffers
#include "editor/text/editinput.h"     // Required for: TabKeys, Bouton, xMouse, yMouse
#include "editor/text/shaderhost.h"    // Required for: edscript
#include "editor/toolkit/panel.h"      // Required for: WPanel, WItem
#include "editor/viewport/viewport.h"  // Required for: DontDraw, DontDrawAdd, GroupShown
#include "foundation/globals.h"        // Required for: ANIM, command_act
#include "formats/md2.h"               // Required for: MD2_GetPos
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/scene/texturetools.h"  // Required for: UpdateAddedSuperRendu
#include "scene/anim.h"                  // Required for: Anim
#include "scene/bonetools.h"             // Required for: GetBoneIndices
#include "scene/editorhooks.h"           // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"   // Required for: TOGGLE_ADDED
#include "scene/selection.h"   // Required for: WorldObjectSelected, TOGGLE_SELECTION
#include "scriptapi/script_render.h"  // Required for: DoMorphAdded

int MODE_EDIT_TRANSLATION = 0;
int MODE_EDIT_ROTATION = 0;
int MODE_EDIT_SCALING = 0;
int MODE_EDIT_xMouse = 0, MODE_EDIT_yMouse = 0;
int UNDO_SPRAY_MANIA = 0;

namespace {

enum {
  kReturn = 13,
  kSpace = 32,
  kDelete = 127,
  kUp = 256,
  kDown = 257,
  kLeft = 258,
  kRight = 259,
  kPageUp = 300,
  kPageDown = 301,
  kLeftShift = 329,
  kLeftControl = 332,
  kLeftCommand = 338,
};

const int kBoneKeys = 1024;
const int kQuickTransform = 616616;
// The snapshot of the texture-coordinate modes: the face-deletion record
// without its keyword line (the modes delete nothing).
const int kFacesRecordWithoutLine = -666;
const float kRadiansPerPixel = 0.015707964f;  // pi / 200

// The pass's working copy of the key table: a letter held in either case is
// held in both.
int keys[EDIT_KEYS];

bool IsLetter(int k) { return (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z'); }
int OtherCase(int k) { return k >= 'a' ? k - 'a' + 'A' : k - 'A' + 'a'; }

bool Held(int k) { return keys[k] != 0; }
bool HeldLive(int k) { return TabKeys[k] != 0 || (IsLetter(k) && TabKeys[OtherCase(k)] != 0); }

// Gone for the rest of this pass.
void ClearCopy(int k) {
  keys[k] = 0;
  if (IsLetter(k)) keys[OtherCase(k)] = 0;
}
// Also gone from the key table: the action waits for the next press.
void ClearLive(int k) {
  ClearCopy(k);
  TabKeys[k] = 0;
  if (IsLetter(k)) TabKeys[OtherCase(k)] = 0;
}

void TakeCopy() {
  for (int k = 0; k < EDIT_KEYS; ++k) keys[k] = TabKeys[k];
  for (int c = 'a'; c <= 'z'; ++c)
    if (keys[c] || keys[c - 'a' + 'A']) keys[c] = keys[c - 'a' + 'A'] = 1;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
int TableCount(int n) { return Clamp(n, 0, (int)SCENE_OBJECTS); }

int ActiveCount() { return TableCount(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld); }
CObject3D** ActiveTable() { return TOGGLE_ADDED ? Scene.Added : Scene.World; }

CObject3D* Current() {
  const int i = Scene.Focus;
  return i >= 0 && i < ActiveCount() ? ActiveTable()[i] : nullptr;
}

// The current world object's bone tree, when there is one with bones.
CTree* CurrentWorldTree(CObject3D** object) {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED || i < 0 || i >= TableCount(Scene.nbWorld) || !Scene.World[i]) return nullptr;
  CTree* t = Scene.WorldTrees[i];
  if (!t || !t->Root) return nullptr;
  if (object) *object = Scene.World[i];
  return t;
}

// ---- Group A: the mapping editor's view and the face-selection modifiers.

void MapperFit() {
  CObject3D* o = Current();
  if (!o || !o->Vertices) return;
  float u0 = 1000, v0 = 1000, u1 = -1000, v1 = -1000;
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    if (!v.tag) continue;
    if (v.Map.x < u0) u0 = v.Map.x;
    if (v.Map.x > u1) u1 = v.Map.x;
    if (v.Map.y < v0) v0 = v.Map.y;
    if (v.Map.y > v1) v1 = v.Map.y;
    ++n;
  }
  const float w = MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0], h = MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1];
  const float least = 0.001f * sqrtf(w * w + h * h);
  if (n > 1 && u1 - u0 > least && v1 - v0 > least) {
    MAPPEREDIT_XY1[0] = u0, MAPPEREDIT_XY1[1] = v0;
    MAPPEREDIT_XY2[0] = u1, MAPPEREDIT_XY2[1] = v1;
  }
}

void FaceSelectionFlags() {
  if (!Scene.FacesMode) {
    TOGGLE_SELECTGROUPFACES = TOGGLE_SELECTELEMENT = TOGGLE_SELECTELEMENT_ADD = TOGGLE_SELECTSINGLEFACE = 0;
    return;
  }
  TOGGLE_SELECTGROUPFACES = Held(kSpace) ? 1 : 0;
  const bool shift = Held(kLeftShift), control = Held(kLeftControl);
  if (GEOMETRY_BLENDING || GEOMETRY_TAPING) {
    if (TOGGLE_SELECTELEMENT) TOGGLE_SELECTELEMENT_ADD = shift ? 1 : 0;
    return;
  }
  TOGGLE_SELECTSINGLEFACE = shift && !control ? 1 : 0;
  TOGGLE_SELECTELEMENT = control ? 1 : 0;
  if (control) TOGGLE_SELECTELEMENT_ADD = shift ? 1 : 0;
}

void GroupA() {
  if (MAPPEREDIT_MANIA && Held(kReturn)) {
    TooltipMessage("MAPPER BASE");
    MAPPEREDIT_XY1[0] = MAPPEREDIT_XY1[1] = 0;
    MAPPEREDIT_XY2[0] = MAPPEREDIT_XY2[1] = 1;
    ClearCopy(kReturn);
  }
  if (MAPPEREDIT_MANIA && Held(kSpace)) {
    TooltipMessage("MAPPER FIT");
    ClearCopy(kSpace);
    MapperFit();
  }
  FaceSelectionFlags();
}

// ---- Group B: bone key, animation key, spray brush and object frames.

void SetBoneKey(int key) {
  KEYFRAMER_KEYNUM = key;
  if (WItem* it = GetPanelItem(GetPanelByName("Bones Edit"), 32)) it->value = key;
  if (CTree* t = CurrentWorldTree(nullptr)) t->ReadKey(key);
}

// The camera target offset on the centre of the current world object's
// vertices posed by its bones at the current key.
void CentreOnBones() {
  CObject3D* o = nullptr;
  CTree* t = CurrentWorldTree(&o);
  if (!t) return;
  int entries = 0;
  t->GetNbEntries(t->Root, &entries);
  t->MatrixPalette();
  CMatrix id;
  id.Id();
  CVector lo = {100000, 100000, 100000}, hi = {-100000, -100000, -100000};
  const int nv = o->Vertices ? o->nVertices : 0;
  for (int i = 0; i < nv; ++i) {
    const CVertex& v = o->Vertices[i];
    unsigned short bones[4];
    GetBoneIndices(v, bones);
    const unsigned short a = (unsigned short)bones[0], b = (unsigned short)bones[1];
    const CMatrix& A = t->Matrices && a < (unsigned)t->MatrixCount ? t->Matrices[a] : id;
    const CMatrix& B = t->Matrices && b < (unsigned)t->MatrixCount ? t->Matrices[b] : id;
    const CVector pa = v.Stok * A, pb = v.Stok * B;
    const CVector p = (pa - pb) * v.Diffuse.r + pb;
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
  }
  Decalage = (lo + hi) * 0.5f;
}

void BoneKeyChords() {
  if (!Held('h')) return;
  const int before = KEYFRAMER_KEYNUM;
  if (Held(kDelete)) {
    ClearLive(kDelete);
    SetBoneKey(0);
  }
  if (Held(kLeft)) {
    ClearLive(kLeft);
    SetBoneKey(Clamp(KEYFRAMER_KEYNUM - 1, 0, kBoneKeys - 1));
  }
  if (Held(kRight)) {
    ClearLive(kRight);
    SetBoneKey(Clamp(KEYFRAMER_KEYNUM + 1, 0, kBoneKeys - 1));
  }
  if (KEYFRAMER_KEYNUM != before && TOGGLE_TRANSLATEBONES) CentreOnBones();
}

void AnimationKeyChords() {
  if (!Held('j') || (!Held(kPageUp) && !Held(kPageDown))) return;
  WItem* key = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 3);
  if (Held(kPageUp)) {
    ClearCopy(kPageUp);
    if (key && key->value > 0) --key->value;
  }
  if (Held(kPageDown)) {
    ClearCopy(kPageDown);
    if (key && key->value < key->second) ++key->value;
  }
  if (key && key->value != Anim.key) {
    ANIM_GetKey(key->value);
    Anim.key = key->value;
  }
}

void SprayChords() {
  if (!Held('b')) return;
  if (Held(kUp)) {
    ClearCopy(kUp);
    SPRAY_WIDTH = Clamp(SPRAY_WIDTH - 1, 1, 64);
  }
  if (Held(kDown)) {
    ClearCopy(kDown);
    SPRAY_WIDTH = Clamp(SPRAY_WIDTH + 1, 1, 64);
  }
  if (Held(kLeft)) {
    ClearCopy(kLeft);
    SPRAY_OPACITY = Clamp(SPRAY_OPACITY - 0.01f, 0.0f, 1.0f);
  }
  if (Held(kRight)) {
    ClearCopy(kRight);
    SPRAY_OPACITY = Clamp(SPRAY_OPACITY + 0.01f, 0.0f, 1.0f);
  }
}

void ObjectFrameChords() {
  if (!Held('q')) return;
  CObject3D* o = Current();
  if (o) o->Modified = 1;
  for (int k : {kLeft, kRight}) {
    if (!Held(k)) continue;
    ClearLive(k);
    if (!o || o->nKeys <= 0) continue;
    o->CurrentKey = Clamp(o->CurrentKey + (k == kLeft ? -1 : 1), 0, o->nKeys - 1);
    if (!Scene.SuperRendu)
      MD2_GetPos(o, o->CurrentKey);
    else if (TOGGLE_ADDED)
      DoMorphAdded(Scene.Focus, o->CurrentKey, o->CurrentKey, 0);
  }
}

// ---- Group C: the Command chords.

void SprayUndo() {
  const int layer = TAG_BUMP_TEXTURE == 1 ? 1 : 0;
  for (int s = 0; s < SPRAY_SLOTS; ++s) undo_manager[s][layer].undo(1);
  if (CObject3D* o = Current()) o->Modified = 1;
}

// Command + Z: the spray undo while spraying (at once, then every 15th pass
// while Z stays held), the rest position of a bend or taper under the mouse,
// else one undo step.
void CommandZ() {
  if (!Held('z')) {
    UNDO_SPRAY_MANIA = 0;
    return;
  }
  if (SPRAY_MANIA) {
    if (UNDO_SPRAY_MANIA == 0 || UNDO_SPRAY_MANIA >= 15) {
      SprayUndo();
      UNDO_SPRAY_MANIA = 1;
    } else {
      ++UNDO_SPRAY_MANIA;
    }
    return;
  }
  CObject3D* o = Current();
  if (WhereIsItTheMouse() == ZONE_VIEW && (GEOMETRY_BLENDING || GEOMETRY_TAPING) && o) {
    for (int i = 0; o->Vertices && i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Stok0;
    o->Modified = 1;
    Oldx = xMouse;
    Oldy = yMouse;
  } else {
    const int kind = nb_Undo > 0 ? Undo[0].kind : -1;
    execute_undo();
    if (kind == kQuickTransform) UpdateAddedSuperRendu();
    marvelous_undo();
  }
  ClearLive('z');
}

void SelectAll() {
  if (!TOGGLE_SELECTION && (Scene.VertexTagsMode || Scene.FacesMode)) {
    CObject3D* o = Current();
    if (!o) return;
    if (Scene.VertexTagsMode) {
      for (int i = 0; o->Vertices && i < o->nVertices; ++i) o->Vertices[i].tag = 1;
    } else {
      for (int i = 0; o->Faces && i < o->nFaces; ++i) o->Faces[i].tag2 = 1;
    }
    o->Modified = 1;
    UpdateVertexBuffers();
    return;
  }
  TOGGLE_SELECTION = 1;
  CObject3D** table = ActiveTable();
  const int n = ActiveCount();
  for (int i = 0; i < n; ++i) {
    CObject3D* o = table[i];
    if (!o) continue;
    const bool drawn = TOGGLE_ADDED ? !DontDrawAdd(o) : !DontDraw(o);
    if (drawn && GroupShown(Scene, o->Layer)) WorldObjectSelected[i] = 1;
    o->Modified = 1;
  }
  ADDSCRIPT(TOGGLE_ADDED ? "ALLADDED" : "ALLWORLD");
  SendMessage(1, 12, 40179, 3);
  SetEnablingStateToolBar();
}

void DeselectAll() {
  if (!TOGGLE_SELECTION) return;
  CObject3D** table = ActiveTable();
  const int n = ActiveCount();
  for (int i = 0; i < n; ++i) {
    WorldObjectSelected[i] = 0;
    if (table[i]) table[i]->Modified = 1;
  }
}

// The pass ends after these chords.
void CommandChords() {
  for (int d = 0; d <= 9; ++d)
    if (Held('0' + d)) {
      command_act = d == 0 ? 20 : 10 + d;
      ClearCopy('0' + d);
    }
  CommandZ();
  if (GEOMETRY_BLENDING || GEOMETRY_TAPING) return;
  if (Held('a')) {
    SelectAll();
    ClearLive('a');
  }
  if (Held('q')) {
    DeselectAll();
    ClearLive('q');
  }
  if (Held(kDown) || Held(kRight)) {
    if (Scene.Focus < ActiveCount() - 1) {
      Scene.FocusOld = Scene.Focus;
      ++Scene.Focus;
    }
    ClearLive(kDown);
    ClearLive(kRight);
  }
  if (Held(kUp) || Held(kLeft)) {
    if (Scene.Focus > 0) {
      Scene.FocusOld = Scene.Focus;
      --Scene.Focus;
    }
    ClearLive(kUp);
    ClearLive(kLeft);
  }
}

// ---- Group D: the mapping editor's view rectangle on Z chords.

void MakeSquare() {
  const float w = MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0], h = MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1];
  if (w < h) MAPPEREDIT_XY2[0] = MAPPEREDIT_XY1[0] + h;
  if (h < w) MAPPEREDIT_XY2[1] = MAPPEREDIT_XY1[1] + w;
}

// One axis of the zoom in: both ends move in by d while the side stays at
// least 0.01 long.
void ZoomInAxis(int axis, float d) {
  float& a = MAPPEREDIT_XY1[axis];
  float& b = MAPPEREDIT_XY2[axis];
  if (!(a + 0.01f < b)) return;
  const float na = a + d, nb = b - d;
  if (nb - na >= 0.01f) a = na, b = nb;
}

void MapperViewChords() {
  if (!MAPPEREDIT_MANIA || !HeldLive('z')) return;
  const float dx = 0.05f * (MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0]);
  const float dy = 0.05f * (MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1]);
  if (Held(kPageUp) && Held(kPageDown)) {
    ClearLive('z');
    ClearLive(kPageUp);
    ClearLive(kPageDown);
    return;
  }
  if (Held(kUp)) {
    MAPPEREDIT_XY1[1] -= dy, MAPPEREDIT_XY2[1] -= dy;
    ClearLive(kUp);
  }
  if (Held(kDown)) {
    MAPPEREDIT_XY1[1] += dy, MAPPEREDIT_XY2[1] += dy;
    ClearLive(kDown);
  }
  if (Held(kLeft)) {
    MAPPEREDIT_XY1[0] -= dx, MAPPEREDIT_XY2[0] -= dx;
    ClearLive(kLeft);
  }
  if (Held(kRight)) {
    MAPPEREDIT_XY1[0] += dx, MAPPEREDIT_XY2[0] += dx;
    ClearLive(kRight);
  }
  if (Held(kPageUp)) {
    MAPPEREDIT_XY1[0] -= dx, MAPPEREDIT_XY1[1] -= dy;
    MAPPEREDIT_XY2[0] += dx, MAPPEREDIT_XY2[1] += dy;
    MakeSquare();
    ClearLive(kPageUp);
  }
  if (Held(kPageDown)) {
    ZoomInAxis(0, dx);
    ZoomInAxis(1, dy);
    MakeSquare();
    ClearLive(kPageDown);
  }
}

// ---- Group E: the camera target on the arrows and page keys.

void TargetChords() {
  if (SELECTED_PIVOT >= 0 || ANIM || SCULPT_MANIA || TOGGLE_POZADDED) return;
  // Other handlers' chords on these letters use the same keys.
  for (int k : {'X', 'x', 'Y', 'y', 'Z', 'z', 'H', 'K'})
    if (TabKeys[k]) return;
  if (Held(kPageUp)) Decalage.y -= 0.1f;
  if (Held(kPageDown)) Decalage.y += 0.1f;
  if (Held(kLeft)) Decalage.x -= 0.1f;
  if (Held(kRight)) Decalage.x += 0.1f;
  if (Held(kUp)) Decalage.z += 0.1f;
  if (Held(kDown)) Decalage.z -= 0.1f;
}

// ---- Groups G to I: the texture-coordinate modes of the selected faces.

void StartMode(int* mode) {
  MODE_EDIT_TRANSLATION = MODE_EDIT_ROTATION = MODE_EDIT_SCALING = 0;
  *mode = 1;
  backup_undo(kFacesRecordWithoutLine, 0);
  FinishUndoLines();
  MODE_EDIT_xMouse = xMouse;
  MODE_EDIT_yMouse = yMouse;
}

void StartModes() {
  if (!Scene.FacesMode || Scene.Focus < 0) return;
  if (Held('r') && !MAPPEREDIT_MANIA) {
    StartMode(&MODE_EDIT_ROTATION);
    ClearLive('r');
  }
  if (Held('s') && !MAPPEREDIT_MANIA) {
    StartMode(&MODE_EDIT_SCALING);
    ClearLive('s');
  }
  if (Held('t')) {
    StartMode(&MODE_EDIT_TRANSLATION);
    ClearLive('t');
  }
}

void RunModes() {
  if (!MODE_EDIT_TRANSLATION && !MODE_EDIT_ROTATION && !MODE_EDIT_SCALING) return;
  CObject3D* o = Current();
  if (!o || !o->Vertices) return;
  const int nv = o->nVertices;
  for (int i = 0; i < nv; ++i) o->Vertices[i].tag = 0;
  for (int f = 0; o->Faces && f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (!face.tag2) continue;
    for (int c : {face.v0, face.v1, face.v2})
      if (c >= 0 && c < nv) o->Vertices[c].tag = 1;
  }
  const float dx = (float)(xMouse - MODE_EDIT_xMouse), dy = (float)(yMouse - MODE_EDIT_yMouse);
  const float a = dx * kRadiansPerPixel, ca = cosf(a), sa = sinf(a);
  for (int i = 0; i < nv; ++i) {
    CVertex& v = o->Vertices[i];
    if (!v.tag) continue;
    if (MODE_EDIT_ROTATION) {
      const float u = v.Map.x - 0.5f, w = v.Map.y - 0.5f;
      v.Map.x = 0.5f + u * ca + w * sa;
      v.Map.y = 0.5f + w * ca - u * sa;
    }
    if (MODE_EDIT_SCALING) {
      v.Map.x = 0.5f + (v.Map.x - 0.5f) * (1 + 0.02f * dx);
      v.Map.y = 0.5f + (v.Map.y - 0.5f) * (1 + 0.02f * dy);
    }
    if (MODE_EDIT_TRANSLATION) {
      v.Map.x += 0.02f * dx;
      v.Map.y += 0.02f * dy;
    }
  }
  o->Modified = 1;
  MODE_EDIT_xMouse = xMouse;
  MODE_EDIT_yMouse = yMouse;
}

// A click ends the modes; the click that ends a translation is not passed on.
void EndModesOnClick() {
  if (!Bouton[0] && !Bouton[1]) return;
  if (MODE_EDIT_TRANSLATION) Bouton[0] = Bouton[1] = 0;
  MODE_EDIT_TRANSLATION = MODE_EDIT_ROTATION = MODE_EDIT_SCALING = 0;
}

}  // namespace

void InteractKeyboard() {
  ShortCutRightMenus();
  TakeCopy();
  const bool lineKeys = CommandLineTakesKeys();
  if (!edscript && !lineKeys && !SCULPT_MANIA) GroupA();
  if (!edscript && !lineKeys) {
    BoneKeyChords();
    AnimationKeyChords();
    SprayChords();
    ObjectFrameChords();
  }
  if (Held(kLeftCommand) && !MAPPEREDIT_MANIA && !edscript) {
    if (lineKeys) {
      CommandZ();
      ClearLive('z');
    } else {
      CommandChords();
      return;
    }
  }
  if (edscript) return;
  MapperViewChords();
  TargetChords();
  if (Held('e') && !lineKeys && (Scene.FacesMode || Scene.VertexTagsMode)) {
    command_act = 38;
    ClearLive('e');
  }
  StartModes();
  RunModes();
  EndModesOnClick();
}
