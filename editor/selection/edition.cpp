// The edit-mode handler: a press starts a camera drag, each moved frame of the
// drag turns the orbit by four units a pixel, the release ends it; and the drop
// of a strip texture onto a world object's coplanar region. The play, bone and
// light handlers do nothing yet.
#include "editor/selection/edition.h"

#include "editor/selection/picking.h"     // Required for: GetObjectMouseCloser
#include "editor/state/extra_viewport.h"  // Required for: ENTERMOVING, DROP_TEXTURE, FACE
#include "editor/state/interface.h"       // Required for: RENDER_SELECTED_TEXTURE
#include "editor/state/messages.h"        // Required for: WhereIsItTheMouse
#include "editor/state/modes.h"           // Required for: SELECTION, SELECTVERTEX, ACTIVATE_TRANSFORM
#include "editor/state/view.h"            // Required for: axMouse, ayMouse, PREVIOUS_CLICK, POS_XDEPYDEP
#include "editor/text/editinput.h"        // Required for: TabKeys, Bouton, xMouse, yMouse, MAINSEL
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const int kSpace = 32;
const int kDragCode = 14;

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

}  // namespace

void Edition() {
  if (!TabKeys[kSpace]) {
    if (ENTERMOVING && Bouton[0] == 0) {
      ENTERMOVING = 0;
      SELECTION = 1;
    }
    if (ENTERMOVING && Bouton[0] && !DROP_TEXTURE && !GizmoHasMouse()) {
      if (xMouse != axMouse || yMouse != ayMouse) {
        Scene.CamXDep += 4 * (xMouse - axMouse);
        Scene.CamYDep += 4 * (yMouse - ayMouse);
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

void Animation() {}
void Trees() {}
bool SelectLights() { return false; }
