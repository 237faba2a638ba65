// Mouse work in the 3D view: the refusals while other parts hold the mouse,
// the view matrices, the button history (release edge, drag guard, double
// click), the orbit camera and its drags, the edit-mode handlers, and the pick
// that a released click resolves into the current object, a light, a
// vegetation item, a measure or a placement at the pointer.
#include "editor/frame/mouse.h"

#include <string.h>  // Required for: strlen(), strncmp()

#include "editor/state/editlog.h"   // Required for: ADDSCRIPT
#include "editor/core/view/bendtaper.h"  // Required for: BlendingandTaping
#include "editor/core/view/camera.h"     // Required for: CameraPlacement, CameraDragStep, SetFocus
#include "editor/selection/edition.h"  // Required for: Edition, Animation, Trees, SelectLights, PoseLights
#include "editor/selection/handlers.h"
#include "editor/selection/objectselection.h"  // Required for: ToggleSelection, PoseGreenVegetals, RotateFree
#include "editor/selection/picking.h"
#include "editor/state/banks.h"  // Required for: VIEW_BANK_OBJECTS, VIEW_REPLICATE_ADDED, toggle_bank_select
#include "editor/state/extra_input.h"
#include "scriptapi/world/input.h"  // Required for: TOGGLE_ONINTERAC
#include "editor/state/extra_viewport.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/queues.h"  // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"
#include "editor/tabs/filesbar.h"    // Required for: FilesBar
#include "editor/text/editinput.h"   // Required for: TabKeys, Bouton, xMouse, yMouse, MAINSEL, RENDERX
#include "editor/text/shaderhost.h"  // Required for: ProcessDoubleClic
#include "editor/toolkit/fonte.h"    // Required for: Rfont
#include "editor/tools/shaping.h"    // Required for: IfShaping, PointerShaping
#include "editor/tools/tools.h"      // Required for: PoseAdded, DoubleSelection
#include "editor/viewport/viewport.h"  // Required for: ClearMappingPOB
#include "foundation/globals.h"        // Required for: ANIM, MVIEW, Camera, Target, SCENEMODULE
#include "mesh/object/object3d.h"
#include "render/api.h"           // Required for: Render
#include "render/texturestrip.h"  // Required for: NBRE_TEXTURES_TRENDER
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

enum {
  kSpace = 32,
  kLeftShift = 329,
  kLeftControl = 332,
  kRightCommand = 339,
};

// Drag codes of POS_XDEPYDEP.
enum {
  kDragPaths = 1,
  kDragShapes = 5,
  kDragSculpt = 15,
  kDragBrush = 17,
  kDragPlaying = 18,
  kDragEmptyScene = 19,
};

// A click in this many pixels at the view's left edge never picks.
const int kPickMargin = 33;

int TableCount(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }
int ActiveCount() { return TableCount(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld); }
CObject3D** ActiveTable() { return TOGGLE_ADDED ? Scene.Added : Scene.World; }
CObject3D* ActiveAt(int i) { return i >= 0 && i < ActiveCount() ? ActiveTable()[i] : nullptr; }
CObject3D* Current() { return ActiveAt(Scene.Focus); }

bool LetterHeld(char lower) { return TabKeys[(int)lower] || TabKeys[lower - 'a' + 'A']; }

void RememberMouse() {
  axMouse = xMouse;
  ayMouse = yMouse;
}

// The refusals: another part of the interface owns the mouse.
bool Refused() {
  if (PROCESS_QUICK_EDIT || SELECTION_ALPHA_QUADSELECT >= 0) return true;
  if (toggle_list && yMouse > SIZE_FILEBAR_H &&
      (float)xMouse > (float)RENDERX - 24.0f - (float)Render.height * (float)Rfont.bitmapHeight / 216.0f)
    return true;
  if (VIEW_REPLICATE_ADDED || VIEW_BANK_OBJECTS || SELECT_FACES_MAPPING_COO || toggle_bank_select) return true;
  if (drawVRICON && Bouton[0] && 0.965f * (float)RENDERX < (float)xMouse && xMouse < RENDERX &&
      (float)RENDERY - 0.035f * (float)RENDERX < (float)yMouse && yMouse < RENDERY)
    return true;
  return !SCENEMODULE && FilesBar();
}

void ViewRefresh() {
  Render.primaryMargin = SIZE_RIGHT_WINDOW;
  RENDERY = Render.height;
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
}

void ButtonHistory() {
  actMegaBoutonGauche = 0;
  if (!Bouton[0]) {
    if (oldMegaBoutonGauche) actMegaBoutonGauche = 1;
    if (MegaBoutonGaucheReleased > 0) --MegaBoutonGaucheReleased;
    if (MegaBoutonGaucheReleased < 0) ++MegaBoutonGaucheReleased;
  }
  ProcessDoubleClic();
  activated = 0;
  if (!MAPPEREDIT_MANIA) {
    SELECTION_MAPPEREDIT = 0;
    if (!SPRAY_MANIA && !UNDO_MANIA) MOVING_SUBWINDOWS = 0;
  }
  Init_WorldUp(0, -1, 0);
  if (!SELECTVERTEX && !PREVIOUS_CLICK) SELECTION = 0;
}

// The rectangle on Space, else a left drag that turns the camera.
void ShapeTool(int code) {
  if (TabKeys[kSpace]) {
    if (Bouton[0] == 1 && SELECTION_QUADSELECT == 0) {
      SELECTION_QUADSELECT = 1;
      SelX = xMouse;
      SelY = yMouse;
      activated = 1;
    } else if (Bouton[0] == 0 && SELECTION_QUADSELECT == 1) {
      SELECTION_QUADSELECT = 0;
      activated = 1;
    }
  } else if (Bouton[0] == 1 && !MAINSEL) {
    activated = 1;
    // These drags step even without a move, but only a move arms the guard.
    const int guard = MegaBoutonGaucheReleased;
    if (!CameraDragStep(code)) MegaBoutonGaucheReleased = guard;
  }
  RememberMouse();
}

void ShapingGrab() {
  Bouton[0] = 0;
  SELECTSHAPE = 1;
}

bool ShapingReleased() { return Bouton[0] != 1 && aBouton[0] == 1 && SELECTSHAPE == -1 && IfShaping(); }

void Measure() {
  if (ToggleMeasure == 0 && LetterHeld('b')) {
    ToggleMeasure = 1;
    MeasureA = PointerDecalageWorld;
  } else if (ToggleMeasure == 1) {
    MeasureB = PointerDecalageWorld;
    ToggleMeasure = 2;
  }
}

// The last strip entry showing slot, -1 when none.
int StripEntryOf(int slot) {
  int n = NBRE_TEXTURES_TRENDER < 0 ? 0 : NBRE_TEXTURES_TRENDER;
  if (n > STRIP_ENTRIES) n = STRIP_ENTRIES;
  int k = -1;
  for (int i = 0; i < n; ++i)
    if (CORRESPONDACE_TEXTURE[i] == slot) k = i;
  return k;
}

bool InStrip(int k) { return k >= 0 && k < NBRE_TEXTURES_TRENDER && k < STRIP_ENTRIES; }

void ScrollStripTo(int k) {
  const float x = (float)(RENDERX / 3 - offsettextures[k][0]);
  TRENDER_POSX = x < 0 ? x : 0;
}

float Snap(float v) { return (float)(int)(20.0f * v) * 0.05f; }
CVector Snap(const CVector& v) { return CVector{Snap(v.x), Snap(v.y), Snap(v.z)}; }

void PlaceAtPointer() {
  if (PointerDecalageWorldActive) {
    const CVector P = PointerDecalageWorld;
    if (TOGGLE_SELECTION) {
      CVector C = {0, 0, 0};
      int n = 0;
      for (int i = 0; i < ActiveCount(); ++i)
        if (WorldObjectSelected[i] && ActiveTable()[i]) C += ActiveTable()[i]->Coo, ++n;
      if (n > 0) {
        C = C * (1.0f / (float)n);
        for (int i = 0; i < ActiveCount(); ++i) {
          CObject3D* o = ActiveTable()[i];
          if (!WorldObjectSelected[i] || !o) continue;
          o->Coo = Snap(o->Coo - C + P);
          o->Modified = 1;
        }
      }
    } else if (CObject3D* o = Current()) {
      o->Coo = Snap(P);
      o->Modified = 1;
    }
  }
  PREVIOUS_CLICK = 0;
  SELECTION = 0;
  ENTERMOVING = 0;
  activated = 1;
  Bouton[0] = 0;
  aBouton[0] = 0;
  SELECTSHAPE = -1;
  FLAG_NEWOBJECT = 888;
  TooltipMessage("SLICE TO SELECTED");
  if (!ANIM) ClearMappingPOB();
}

// Names are compared within the name field, which may lack its terminator.
bool NameIs(const char* name, const char* word) {
  const size_t n = strlen(word);
  return n < OBJECT_NAME_SIZE && !strncmp(name, word, n) && name[n] == 0;
}
bool NameStarts(const char* name, const char* prefix) { return !strncmp(name, prefix, strlen(prefix)); }

bool IsMarkerName(const char* name) {
  return NameIs(name, "TAG") || NameIs(name, "PLAYER") || NameIs(name, "CAMERA") || NameIs(name, "BOT") ||
         NameStarts(name, "CAMERA ") || NameStarts(name, "BOT ");
}

// The screen point of a marker through the view, projection and screen
// matrices; false when it lies behind the eye.
bool MarkerOnScreen(const CVector& p, float* x, float* y) {
  CVector4 v = CVector4{p.x, p.y, p.z, 1} * Render.view;
  if (v.w == 0) return false;
  v = CVector4{v.x / v.w, v.y / v.w, v.z / v.w, 1};
  if (v.z <= 0) return false;
  v = v * Render.proj;
  if (v.w == 0) return false;
  v = CVector4{v.x / v.w, v.y / v.w, v.z / v.w, 1} * Render.screen;
  if (v.w == 0) return false;
  *x = v.x / v.w;
  *y = v.y / v.w;
  return true;
}

// The last marker object under the mouse, else p.
int MarkerUnderMouse(int p) {
  if (ANIM || !TOGGLE_INFOS_USER_FRIENDLY) return p;
  const int n = TableCount(Scene.nbAdded);
  for (int i = 0; i < n; ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o || !IsMarkerName(o->Name)) continue;
    float x, y;
    if (!MarkerOnScreen(o->Coo, &x, &y)) continue;
    if (x - 4 < (float)xMouse && (float)xMouse < x + 4 && y - 8 < (float)yMouse && (float)yMouse < y + 1) {
      TOGGLE_ADDED = 1;
      p = i;
    }
  }
  return p;
}

void ObjectPick() {
  if (MegaBoutonGaucheReleased < 0) {
    Bouton[0] = 0;
    SELECTION = 0;
    return;
  }
  const bool control = TabKeys[kLeftControl] != 0, shift = TabKeys[kLeftShift] != 0;
  int p = GetObjectMouseCloser(control ? 0 : 1);
  if (p != Scene.Focus) Scene.FocusOld = Scene.Focus;

  if (LetterHeld('w') && p >= 0) {
    TabKeys['w'] = TabKeys['W'] = 0;
    CObject3D* o = ActiveAt(p);
    if (o && TOGGLE_ADDED && o->Impostor >= 0) o = ActiveAt(o->Impostor);
    if (o) Scene.CamZoom = 1.6f * o->CalculateRadius();
  }

  if (ShapingReleased()) {
    if (p < 0) {
      ShapingGrab();
    } else if ((PointerShaping - Camera).Norme() < (Pointer - Camera).Norme()) {
      ShapingGrab();
      p = -1;
    }
  }

  if (control && !shift) {
    const int k = StripEntryOf(FACE_NT);
    if (k >= 0) SELECTED_TEXTURE = k;
    if (InStrip(SELECTED_TEXTURE)) ScrollStripTo(SELECTED_TEXTURE);
  }
  if (control && shift) PlaceAtPointer();
  if (control) return;

  if (p != -1) {
    if (shift) Decalage = p == Scene.Focus ? PointerDecalage : CVector{0, 0, 0};
    Measure();
    if (Scene.nbAdded > 0) p = MarkerUnderMouse(p);

    PREVIOUS_CLICK = 0;
    SELECTION = 0;
    ENTERMOVING = 0;
    Scene.Focus = p;
    ADDSCRIPT("SELECTED", p);
    activated = 1;
    Bouton[0] = 0;
    aBouton[0] = 0;
    SELECTSHAPE = -1;
    if (!ANIM) {
      TAG_DRAW_TOOLTIP = 1;
      ClearMappingPOB();
    }
    if (TabKeys[kRightCommand]) {
      const int k = StripEntryOf(TEXTURE_FACE_POINTER);
      if (k >= 0) SELECTED_TEXTURE = k;
      if (!InStrip(SELECTED_TEXTURE)) {
        SELECTED_TEXTURE = -1;
      } else {
        RENDER_SELECTED_TEXTURE = CORRESPONDACE_TEXTURE[SELECTED_TEXTURE];
        ScrollStripTo(SELECTED_TEXTURE);
      }
    }
  }

  SELECTION = 0;
  if (TOGGLE_SELECTION && SELECTSHAPE <= 0) {
    const int i = Scene.Focus;
    if (CObject3D* o = ActiveAt(i)) {
      ADDSCRIPT("WOS", i);
      WorldObjectSelected[i] = (WorldObjectSelected[i] & 1) == 0 ? 1 : 0;
      TAG_DRAW_TOOLTIP = 0;
      o->Modified = 1;
    }
  }
}

// The click that the edit handler registered.
void ResolveClick() {
  if (TOGGLE_AMPOULES) {
    if (SelectLights() || PREVIOUS_CLICK <= 0) return;
    RememberMouse();
    if (Scene.LightsMode != 1 || (Scene.nbWorld <= 0 && Scene.nbAdded <= 0)) return;
    SELECTION = 0;
    PoseLights();
    return;
  }

  const int i = Scene.Focus;
  if (!TOGGLE_ADDED && i >= 0 && i < TableCount(Scene.nbWorld) && Scene.World[i] && Scene.WorldTrees[i]) {
    Trees();
    Measure();
    return;
  }

  if (PREVIOUS_CLICK <= 0) return;
  RememberMouse();

  if (Scene.FacesMode == 1 || TOGGLE_POZGREEN == 1 || TOGGLE_POZADDED == 1 || ADD_PET_ON_FACE || ADD_REP_SEGMENT) {
    if (ADD_REP_SEGMENT) return;
    const bool placeable = WhereIsItTheMouse() == ZONE_VIEW && Scene.nbWorld > 0;
    if (TOGGLE_POZGREEN) {
      if (placeable) PoseGreenVegetals();
    } else if (TOGGLE_POZADDED && (POZADDED_SELECTMODE <= 0 || POZADDED_SELECTMODE == 4)) {
      if (placeable) PoseAdded();
    }
    return;
  }

  if (TOGGLE_GREEN) {
    if (Scene.Focus < TableCount(Scene.nbVegetals)) {
      Scene.FocusOld = Scene.Focus;
      const int v = GetVegetalMouseCloser();
      if (v != -1) {
        Scene.Focus = v;
        PREVIOUS_CLICK = 0;
        ENTERMOVING = 0;
        activated = 1;
        Bouton[0] = 0;
      }
    }
    SELECTION = 0;
    return;
  }

  if (TabKeys[kSpace] || SELECTION_QUADSELECT != 0 || MAINSEL || xMouse < kPickMargin || Scene.FacesMode ||
      Scene.VertexTagsMode || Scene.FaceCreationMode)
    return;
  ObjectPick();
}

// False when the call returns without the finish.
bool EditPath() {
  SetFocus();
  if (!TOGGLE_ONINTERAC) return false;
  BlendingandTaping(0);
  CreateFace();
  if (EDITION_ROTATE_FREE == 1) RotateFree();
  ToggleSelection();
  SelectVertex();

  if (BRUSH_MANIA) {
    if (Bouton[1] && !MAINSEL) CameraDragStep(kDragBrush);
    RememberMouse();
    activated = 1;
    return true;
  }
  if (MAPPEREDIT_MANIA && !MAPPEREDIT_MANIA_MOVE_WINDOW) {
    if (WhereIsItTheMouse() != ZONE_PANELS) Mappermania();
    return true;
  }
  if (SPRAY_MANIA && !MOVING_SUBWINDOWS) {
    if (WhereIsItTheMouse() == ZONE_VIEW) Spraymania();
    return true;
  }

  if (Scene.FacesMode) {
    if (POS_XDEPYDEP == 0) {
      // A click released without a drag picks faces, then arms the guard.
      if (MegaBoutonGaucheReleased == 0 && actMegaBoutonGauche) {
        SelectFaces2();
        MegaBoutonGaucheReleased = -20;
      }
      SelectFaces();
    }
    POS_XDEPYDEP = 0;
  }

  if (ANIM == 1)
    Animation();
  else
    Edition();

  if (ANIM || ENTERMOVING || SELECTION != 1 || SELECTVERTEX) return true;
  ResolveClick();
  PREVIOUS_CLICK = 0;
  return true;
}

}  // namespace

void onInteractions() {
  if (Refused()) return;
  ViewRefresh();
  ButtonHistory();
  if (!(ANIM && TAG_ANIM_CAMERA)) CameraPlacement();
  if (TOGGLE_SELECTSHAPE) ShapeTool(kDragShapes);
  if (TOGGLE_SELECTPATHS) ShapeTool(kDragPaths);

  if (SCULPT_MANIA) {
    CameraPlacement();
    SetFocus();
    if (!TOGGLE_ONINTERAC) return;
    if (Bouton[1] && !MAINSEL) CameraDragStep(kDragSculpt);
    RememberMouse();
    activated = 1;
    return;
  }

  const bool objects = Scene.nbWorld > 0 || Scene.nbAdded > 0 || Scene.nbVegetals > 0;
  if (objects && !ANIM) {
    if (!EditPath()) return;
  } else if (ANIM) {
    if (!TAG_ANIM_CAMERA) {
      SetFocus();
      if (Bouton[1] && !MAINSEL && !MOVING_SUBWINDOWS) CameraDragStep(kDragPlaying);
      RememberMouse();
    }
  } else {
    // Empty scene: the orbit turns about the target offset alone.
    const CVector offset = Camera;
    SetFocus();
    if (ShapingReleased()) ShapingGrab();
    Target = Decalage;
    Camera = offset + Target;
    if (Bouton[0] && !MAINSEL && !MOVING_SUBWINDOWS) CameraDragStep(kDragEmptyScene);
    RememberMouse();
  }

  DoubleSelection();
  oldMegaBoutonGauche = Bouton[0];
}
