// The view's mouse handlers outside the element selection modes: the edit-mode
// left drag and texture drop, the play-mode right drag (each moved step turns
// the orbit by four units a pixel), the bone mode's pivot pick and object
// switch, and the light mode's selection and posing.
#include "editor/selection/edition.h"

#include <string.h>  // Required for: memcpy()

#include "editor/selection/lightplacement.h"  // Required for: AddLight, AddLightAdded
#include "editor/selection/picking.h"         // Required for: GetObjectMouseCloser, GetObjectMouseCloserLight
#include "editor/state/editlog.h"             // Required for: ADDSCRIPT
#include "editor/state/extra_clones.h"        // Required for: BoneKeyShownThroughHook
#include "editor/state/extra_input.h"         // Required for: TAG_DRAW_TOOLTIP
#include "editor/state/extra_viewport.h"  // Required for: ENTERMOVING, DROP_TEXTURE, FACE
#include "editor/state/extra_vprims.h"        // Required for: PREV_SELECTED_PIVOT
#include "editor/state/hooks_interface.h"     // Required for: LightParamCThroughHook
#include "editor/state/interface.h"       // Required for: RENDER_SELECTED_TEXTURE
#include "editor/state/messages.h"        // Required for: WhereIsItTheMouse
#include "editor/state/modes.h"           // Required for: SELECTION, SELECTVERTEX, ACTIVATE_TRANSFORM
#include "editor/state/view.h"            // Required for: axMouse, ayMouse, PREVIOUS_CLICK, POS_XDEPYDEP
#include "editor/text/editinput.h"        // Required for: TabKeys, Bouton, xMouse, yMouse, MAINSEL, RENDERX
#include "editor/text/shaderhost.h"       // Required for: DOUBLECLIC
#include "foundation/globals.h"           // Required for: ANIM, Camera
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CTree, CNode
#include "render/api.h"          // Required for: Render
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

const int kSpace = 32;
const int kDragCode = 14;
const int kPlayDragCode = 13;
const int kLastBoneKey = 1023;

int TableCount(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }
CObject3D* WorldAt(int i) { return i >= 0 && i < TableCount(Scene.nbWorld) ? Scene.World[i] : nullptr; }

void TurnCamera() {
  Scene.CamXDep += 4 * (xMouse - axMouse);
  Scene.CamYDep += 4 * (yMouse - ayMouse);
}

void RememberMouse() {
  axMouse = xMouse;
  ayMouse = yMouse;
}

bool GizmoHasMouse() { return MAINSEL != 0 || ACTIVATE_TRANSFORM != 0; }

// The dropped texture on the face under the mouse and its connected coplanar region.
void DropTexture() {
  DROP_TEXTURE = 0;
  FACE = -1;
  const int r = GetObjectMouseCloser(1);
  if (TOGGLE_ADDED != 0 || r < 0 || r >= Scene.nbWorld || r >= SCENE_OBJECTS || FACE < 0) return;
  CObject3D* o = Scene.World[r];
  if (!o || !o->Faces || FACE >= o->nFaces) return;
  // The fill lets degenerate faces (squared normal length below 0.01) join: give
  // every face its squared normal length so that only those do.
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = 0;
    f.tag2 = 0;
    f.coef = f.Norm.Norme2();
    f.f01 = o->Face_01(i);
    f.f12 = o->Face_12(i);
    f.f20 = o->Face_20(i);
  }
  o->TagObjetCoplanarFacesTag(FACE, FACE, 1, o->Faces[FACE].tag);
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    if (f.tag2) f.nT = static_cast<short>(RENDER_SELECTED_TEXTURE);
    f.tag = 0;
    f.tag2 = 0;
  }
  o->Modified = 1;
}

// The current world object's pivot under the mouse, or -1. A changed pivot
// shows its node's name.
int PickPivot(CObject3D* o, CTree* tree) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  M.Translation(o->Coo);
  const int pivot = Scene.SelectNode(tree, M, (float)xMouse, (float)yMouse, Camera, 0.1f * o->CalculateRadius());
  if (pivot != PREV_SELECTED_PIVOT && pivot >= 0) {
    CNode* node = nullptr;
    tree->GetNodeById(tree->Root, &node, pivot);
    if (node) {
      char name[sizeof node->Name];
      memcpy(name, node->Name, sizeof name);
      name[sizeof name - 1] = 0;
      TooltipMessage(name);
    }
  }
  return pivot;
}

int BoneKeyOf(const CObject3D* o) {
  return o->CurrentKey < 0 ? 0 : o->CurrentKey > kLastBoneKey ? kLastBoneKey : o->CurrentKey;
}

// The bone key number goes with the object it belongs to: the previous world
// object keeps the current key, the new one's key becomes current.
void HandOverBoneKey(int previous, int picked) {
  if (TOGGLE_ADDED || previous == picked) return;
  CObject3D* before = WorldAt(previous);
  CObject3D* after = WorldAt(picked);
  if (!before || !after || !Scene.WorldTrees[picked]) return;
  before->CurrentKey = KEYFRAMER_KEYNUM;
  KEYFRAMER_KEYNUM = BoneKeyOf(after);
  BoneKeyShownThroughHook(KEYFRAMER_KEYNUM);
}

}  // namespace

void Edition() {
  if (!TabKeys[kSpace]) {
    if (ENTERMOVING && Bouton[0] == 0) {
      ENTERMOVING = 0;
      SELECTION = 1;
    }
    if (ENTERMOVING && Bouton[0] && !DROP_TEXTURE && !GizmoHasMouse()) {
      if (xMouse != axMouse || yMouse != ayMouse) {
        TurnCamera();
        MegaBoutonGaucheReleased = -20;
        if (!MOVING_SUBWINDOWS) POS_XDEPYDEP = kDragCode;
        if (PREVIOUS_CLICK > 0) --PREVIOUS_CLICK;
      }
      RememberMouse();
    }
    if (Bouton[0] && !SELECTION && !ENTERMOVING && !SELECTVERTEX && !MOVING_SUBWINDOWS) {
      SELECTION = 0;
      ENTERMOVING = 1;
      PREVIOUS_CLICK = 10;
      RememberMouse();
      return;
    }
  }
  if (Bouton[0] == 0 && DROP_TEXTURE == 1 && WhereIsItTheMouse() == ZONE_VIEW) DropTexture();
}

void Animation() {
  if (Bouton[1] == 0 && ENTERMOVING) ENTERMOVING = 0;
  if (ENTERMOVING && Bouton[1] && !GizmoHasMouse()) {
    if ((xMouse != axMouse || yMouse != ayMouse) && !MOVING_SUBWINDOWS) {
      TurnCamera();
      POS_XDEPYDEP = kPlayDragCode;
      MegaBoutonGaucheReleased = -20;
    }
    RememberMouse();
    return;
  }
  if (Bouton[1] && !ENTERMOVING) {
    if (!MOVING_SUBWINDOWS) ENTERMOVING = 1;
    RememberMouse();
    PREVIOUS_CLICK = 10;
    SELECTION = 0;
  }
}

void Trees() {
  if (Scene.VertexTagsMode || Scene.FacesMode || Scene.FaceCreationMode) return;
  if ((float)xMouse > (float)RENDERX - SIZE_RIGHT_WINDOW * (float)TOGGLE_SHOWRIGHTWINDOW) return;
  if (TOGGLE_ADDED) return;
  CObject3D* o = WorldAt(Scene.Focus);
  CTree* tree = o ? Scene.WorldTrees[Scene.Focus] : nullptr;
  if (!tree) return;

  PREV_SELECTED_PIVOT = SELECTED_PIVOT;
  Scene.PickViewSize[0] = RENDERX;
  Scene.PickViewSize[1] = RENDERY;
  const bool clicked = actMegaBoutonGauche && MegaBoutonGaucheReleased == 0;
  if (clicked) {
    if (!TOGGLE_SELECTION) {
      SELECTED_PIVOT = PickPivot(o, tree);
      if (SELECTED_PIVOT >= 0) return;
    } else {
      SELECTED_PIVOT = -1;
    }
  }

  SELECTION = 0;
  if (SELECTED_PIVOT < 0 && clicked) {
    Scene.FocusOld = Scene.Focus;
    const int r = GetObjectMouseCloser(1);
    if (r >= 0 && r < SCENE_OBJECTS) {
      PREVIOUS_CLICK = SELECTION = ENTERMOVING = 0;
      activated = 1;
      Bouton[0] = 0;
      Scene.Focus = r;
      if (!TOGGLE_SELECTION) {
        if (!ANIM) TAG_DRAW_TOOLTIP = 1;
      } else {
        WorldObjectSelected[r] = WorldObjectSelected[r] ? 0 : 1;
      }
      HandOverBoneKey(Scene.FocusOld, r);
    }
  }
  activated = 1;
}

bool SelectLights() {
  const int prev = SelectedLight;
  SelectedLight = -1;
  Scene.PickViewSize[0] = RENDERX;
  Scene.PickViewSize[1] = RENDERY;
  const int n = Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? (int)RENDER_LIGHTS : Render.lightCount;
  for (int i = 0; i < n; ++i) {
    const float* p = Render.lights[i].pos;
    if (!Scene.TestCube(CVector{p[0], p[1], p[2]}, 1, 1, 1, (float)xMouse, (float)yMouse, Camera)) continue;
    SelectedLight = i;
    if (DOUBLECLIC) {
      DOUBLECLIC = 0;
      LightParamCThroughHook(i);
    }
    if (i != prev) ADDSCRIPT("SELECTLIGHT", i);
    activated = 1;
    return true;
  }
  return false;
}

void PoseLights() {
  SELECTION = 0;
  const int focus = Scene.Focus;
  if (focus < 0) return;
  if (!TOGGLE_ADDED) {
    if (GetObjectMouseCloserLight() != focus) return;
    TooltipMessage("POSE LIGHT");
    activated = 1;
    AddLight();
  } else {
    if (GetObjectAddedMouseCloserLight() != focus) return;
    TooltipMessage("POSE LIGHT ADDED");
    activated = 1;
    AddLightAdded();
  }
  Bouton[0] = 0;
}

float MaxYObj(const CObject3D* obj) {
  float y = -10000;
  if (!obj || !obj->Vertices) return y;
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].Stok.y > y) y = obj->Vertices[i].Stok.y;
  return y;
}
