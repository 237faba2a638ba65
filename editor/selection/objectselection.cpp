// Whole objects selected from the view: the region selection from empty space
// (rectangle and lasso), the clicks and drags of the multiple selection, the
// posing of a vegetal on the surface under the mouse, the wheel zoom and orbit
// centre of a shown scene, and the free rotation of the current object.
#include "editor/selection/objectselection.h"

#include <math.h>    // Required for: exp2f(), isfinite()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include "editor/selection/picking.h"      // Required for: GetObjectMouseCloser
#include "editor/selection/shapes.h"       // Required for: LassoRows, ShapeBox, WhiteRectangle()
#include "editor/state/banks.h"            // Required for: toggle_bank_select
#include "editor/state/editlog.h"          // Required for: ADDSCRIPT
#include "editor/state/extra_input.h"      // Required for: EDITION_ROTATE_FREE
#include "editor/state/extra_modes.h"      // Required for: SELECT_OBJECT
#include "editor/state/extra_viewport.h"   // Required for: ENTERMOVING, Pointer
#include "editor/state/hooks_undo.h"       // Required for: BackupUndoThroughHook
#include "editor/state/hooks_viewport.h"   // Required for: the object region slots
#include "editor/state/messages.h"         // Required for: TooltipMessage, WhereIsItTheMouse
#include "editor/state/modes.h"            // Required for: SELECTION, VEGETAL_SELECTED, TOGGLE_GREEN
#include "editor/state/placementlog.h"     // Required for: LogPlacements()
#include "editor/state/queues.h"           // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"             // Required for: SelX, SelY, Oldx, Oldy, velZoom, Decalage
#include "editor/text/editinput.h"         // Required for: Bouton, xMouse, yMouse, TabKeys, RENDERY, WHEEL
#include "editor/text/shaderhost.h"        // Required for: edscript
#include "editor/viewport/heightfilter.h"  // Required for: AllDrawnButFiltered()
#include "editor/viewport/hoverpick.h"     // Required for: GetObjectMouseCloserPOZ
#include "editor/viewport/project.h"       // Required for: ViewScreenPoint()
#include "editor/viewport/voidselection.h" // Required for: LASSO, nLASSO
#include "foundation/globals.h"            // Required for: Camera, Target, ANIM
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"  // Required for: KEY_LEFT_SHIFT
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: SceneVegetalParams, VegetalRecordFloat
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION
#include "world/vegetal.h"

namespace {

const int kLassoStep = 4;
const int kSelectionTable = (int)(sizeof WorldObjectSelected / sizeof WorldObjectSelected[0]);
const int kVegetalRecordBytes = 112;
const int kVegetalTrunkField = 9;  // the float s of a vegetal record
const int kPoseVegetalUndo = -1234;
// log2 of the zoom speed's decay to 0.8 per unit of time.
const float kLog2ZoomDecay = -0.32192808f;

int Count(int n, int cap) { return n < 0 ? 0 : n > cap ? cap : n; }
int ObjectCount(int n) { return Count(n, kSelectionTable < SCENE_OBJECTS ? kSelectionTable : SCENE_OBJECTS); }

bool Held(int key) { return key >= 0 && key < EDIT_KEYS && TabKeys[key] != 0; }

CObject3D* ObjectOf(const QEL& q, int added, int n) {
  if (added) return n >= 0 && n < Count(q.nbAdded, SCENE_OBJECTS) ? q.Added[n] : nullptr;
  return n >= 0 && n < Count(q.nbWorld, SCENE_OBJECTS) ? q.World[n] : nullptr;
}

CObject3D* Current() { return ObjectOf(Scene, TOGGLE_ADDED, Scene.Focus); }

// A point behind the eye would project mirrored into the region: it never counts.
bool Projected(const CVector& p, float* x, float* y) {
  return ViewScreenPoint(p, x, y) && isfinite(*x) && isfinite(*y);
}

// Flags every drawn object of the current table that `inside` accepts, and
// marks it changed; objects outside keep their flag.
template <typename Test>
bool SelectDrawnObjects(Test inside) {
  AllDrawnButFiltered();
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  const int n = ObjectCount(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    CObject3D* o = table[i];
    if (!o || !o->Drawn || o->nVertices < 0 || o->nFaces < 0) continue;
    o->Calculate();
    if (!inside(o)) continue;
    WorldObjectSelected[i] = 1;
    o->Modified = 1;
    any = true;
  }
  return any;
}

// The pair of a new vegetal: both drawn through Render, without metaballs when
// the scene says so.
CVegetal* NewPosedVegetal(CVegetalParams* params, const CVegetal* source) {
  CVegetal* v = new CVegetal;
  v->api = &Render;
  if (Scene.MetaVegetation == 0) v->useMetaballs = 0;
  v->clone(params, source);
  v->position = Pointer;
  return v;
}

}  // namespace

bool AddLassoPoint(int x, int y) {
  const int n = Count(nLASSO, LASSO_POINTS);
  nLASSO = n;
  if (n >= LASSO_POINTS) return false;
  if (n > 0) {
    const long long dy = (long long)y - LASSO[n - 1][1];
    if (!(dy > kLassoStep || dy < -kLassoStep)) return false;
  }
  LASSO[n][0] = x;
  LASSO[n][1] = y;
  nLASSO = n + 1;
  return true;
}

void DrawObjectsFromVoidLasso(int, int, int x, int y) {
  AddLassoPoint(x, y);
  LassoRows rows;
  DrawLassoRegion(rows, 0.5f, 0.65f, 0.65f, 0.5f);
}

void DrawSelectedObjectQuad(int x1, int y1, int x2, int y2) {
  Render.SetParams(1, 0);
  Render.SetTexture(1023);
  Render.SetParams(4, 5);
  Render.SetParams(6, 1);
  Render.Quad((float)x1, (float)y1, (float)x2 - (float)x1, (float)y2 - (float)y1, 0, 0, 1, 1, 0.5f, 0.65f, 0.65f,
              0.5f);
  Render.SetParams(6, 0);
  WhiteRectangle((float)x1, (float)y1, (float)x2, (float)y2);
  Render.SetParams(1, 1);
}

bool SelectObjectsFromVoidLasso(int, int, int x, int y) {
  AddLassoPoint(x, y);
  // One scan of each row serves the drawing and the test.
  LassoRows rows;
  DrawLassoRegion(rows, 0.5f, 0.5f, 0.5f, 0.5f);
  return SelectDrawnObjects([&rows](CObject3D* o) {
    for (int v = 0; v < o->nVertices; ++v) {
      float sx, sy;
      if (Projected(o->Vertices[v].Calc, &sx, &sy) && rows.Inside(sx, sy)) return true;
    }
    return false;
  });
}

bool SelectObjectsFromVoid(int x1, int y1, int x2, int y2) {
  const ShapeBox box(x1, y1, x2, y2);
  const auto in = [&box](const CVector& p) {
    float sx, sy;
    return Projected(p, &sx, &sy) && box.InRectangle(sx, sy);
  };
  return SelectDrawnObjects([&in](CObject3D* o) {
    for (int v = 0; v < o->nVertices; ++v)
      if (in(o->Vertices[v].Calc)) return true;
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& face = o->Faces[f];
      if (face.v0 < 0 || face.v0 >= o->nVertices || face.v1 < 0 || face.v1 >= o->nVertices || face.v2 < 0 ||
          face.v2 >= o->nVertices)
        continue;
      const CVector& a = o->Vertices[face.v0].Calc;
      const CVector& b = o->Vertices[face.v1].Calc;
      const CVector& c = o->Vertices[face.v2].Calc;
      if (in((a + b + c) / 3.0f) || in((a * 2.0f + b + c) / 4.0f) || in((a + b * 2.0f + c) / 4.0f) ||
          in((a + b + c * 2.0f) / 4.0f))
        return true;
    }
    return false;
  });
}

void InstallObjectRegionHooks() {
  DrawObjectsFromVoidLassoHook = DrawObjectsFromVoidLasso;
  DrawSelectedObjectQuadHook = DrawSelectedObjectQuad;
  SelectObjectsFromVoidLassoHook = SelectObjectsFromVoidLasso;
  SelectObjectsFromVoidHook = SelectObjectsFromVoid;
}

void ToggleSelection() {
  if (!TOGGLE_SELECTION) return;
  const int entry = Scene.Focus;
  const bool space = Held(' ');

  // Press and release.
  if (Bouton[0] && SELECT_OBJECT == 0 && ENTERMOVING == 0) {
    PREVIOUS_CLICK = 10;
    if (space) {
      SELECT_OBJECT = 1;
      ENTERMOVING = 0;
      nLASSO = 0;
    } else {
      SELECT_OBJECT = 0;
      if (!MOVING_SUBWINDOWS) ENTERMOVING = 1;
    }
    axMouse = xMouse;
    ayMouse = yMouse;
  } else if (!Bouton[0] && ENTERMOVING == 1) {
    ENTERMOVING = 0;
    SELECTION = 1;
  }

  // The region drag.
  if (ENTERMOVING == 0 && SELECT_OBJECT != 0 && SELECTION == 0) {
    axMouse = xMouse;
    ayMouse = yMouse;
    PREVIOUS_CLICK = 0;
    if (Bouton[0] && SELECT_OBJECT == 1) {
      SELECT_OBJECT = 2;
      SelX = xMouse;
      SelY = yMouse;
    } else if (!Bouton[0] && SELECT_OBJECT == 2) {
      SELECT_OBJECT = 0;
      if (Held(KEY_LEFT_SHIFT))
        SelectObjectsFromVoidLasso(0, 0, xMouse, yMouse);
      else
        SelectObjects(SelX, SelY, xMouse, yMouse);
    }
  }

  // The click toggles the object under the mouse, or the current one.
  if (SELECTION == 1 && Bouton[0] && PREVIOUS_CLICK > 0 && !Scene.VertexTagsMode && !Scene.FacesMode &&
      !Scene.FaceCreationMode) {
    Scene.FocusOld = Scene.Focus;
    const int picked = GetObjectMouseCloser(1);
    if (picked >= 0) {
      Scene.Focus = picked;
      activated = 1;
      Bouton[0] = 0;
    }
    SELECTION = 0;
    const int n = Scene.Focus;
    if (n >= 0 && n < kSelectionTable) {
      WorldObjectSelected[n] = WorldObjectSelected[n] ? 0 : 1;
      if (CObject3D* o = Current()) o->Modified = 1;
    }
    PREVIOUS_CLICK = 0;
  }

  // The camera drag.
  if (ENTERMOVING == 1 && Bouton[0] && SELECT_OBJECT == 0) {
    if (space) {
      axMouse = xMouse;
    } else {
      const int dx = xMouse - axMouse, dy = yMouse - ayMouse;
      if ((dx || dy) && !MAINSEL) {
        Scene.CamXDep = (int)((unsigned)Scene.CamXDep + 4u * (unsigned)dx);
        Scene.CamYDep = (int)((unsigned)Scene.CamYDep + 4u * (unsigned)dy);
        MegaBoutonGaucheReleased = -20;
        if (PREVIOUS_CLICK > 0) --PREVIOUS_CLICK;
        POS_XDEPYDEP = 6;
      }
      axMouse = xMouse;
      ayMouse = yMouse;
    }
  }

  if (Scene.Focus != entry) ADDSCRIPT("SELECTED", Scene.Focus);
  activated = 0;
}

void PoseGreenVegetals() {
  const int model = VEGETAL_SELECTED;
  const int n = Scene.nbVegetals;
  if (model < 0 || n < 0) return;
  // A model outside the table, or a full table, poses nothing.
  if (model >= n || n >= SCENE_OBJECTS || !Scene.VegetalData[model]) return;
  if (GetObjectMouseCloserPOZ() < 0) return;

  // The record and parameters first: a pose with no source to clone from is
  // refused before anything changes.
  const unsigned char* modelRecord = Scene.VegetalData[model];
  CVegetalParams* params = SceneVegetalParams(modelRecord);
  const float trunk = VegetalRecordFloat(modelRecord, kVegetalTrunkField);
  int source = -1;
  for (int i = 0; i < n; ++i) {
    const VegetalPair& p = Scene.Vegetals[i];
    if (!p.Near || !p.Far || !p.Near->params || !Scene.VegetalData[i]) continue;
    if (CVegetal::isClone(params, trunk, p.Near->params, VegetalRecordFloat(Scene.VegetalData[i], kVegetalTrunkField)))
      source = i;
  }
  unsigned char* record = source >= 0 ? (unsigned char*)malloc(kVegetalRecordBytes) : nullptr;
  if (!record) {
    delete params;
    return;
  }

  TooltipMessage("POSE VEGETAL");
  Bouton[0] = 0;
  SELECTION = 0;
  BackupUndoThroughHook(kPoseVegetalUndo, 0);

  memcpy(record, modelRecord, kVegetalRecordBytes);
  Scene.VegetalData[n] = record;
  Scene.Vegetals[n].Near = NewPosedVegetal(params, Scene.Vegetals[source].Near);
  Scene.Vegetals[n].Far = NewPosedVegetal(params, Scene.Vegetals[source].Far);
  Scene.nbVegetals = n + 1;
}

void SetFocusAS() {
  QEL* q = ActualScene;
  if (!q) return;
  const float dt = LEVELEDIT_TIME_DT;

  if (WhereIsItTheMouse() == ZONE_VIEW && !edscript) {
    float f = 4.0f;
    if (!TOGGLE_GREEN) {
      if (CObject3D* o = ObjectOf(*q, TOGGLE_ADDED, q->Focus)) {
        const float r = o->Radius >= 0 ? o->Radius : o->CalculateRadius();
        f = (o->Coo - Camera).Norme() < 5.0f * r ? r * 0.5f : r * 5.0f;
      }
    }
    if (!toggle_bank_select) {
      const float u = WHEEL * dt * f * 0.01f + velZoom;
      q->CamZoom += u;
      velZoom = exp2f(dt * kLog2ZoomDecay) * u;
      WHEEL = 0;
    }
  }

  if (ANIM && TAG_ANIM_CAMERA) return;

  const int nw = Count(q->nbWorld, SCENE_OBJECTS), na = Count(q->nbAdded, SCENE_OBJECTS);
  if (TOGGLE_GREEN) {
    const int i = q->Focus;
    if (i >= 0 && i < Count(q->nbVegetals, SCENE_OBJECTS) && q->Vegetals[i].Near) Target = q->Vegetals[i].Near->position;
  } else if (!TOGGLE_ADDED && nw > 0) {
    if (q->Focus < 0 || q->Focus >= nw) q->Focus = 0;
    if (CObject3D* o = q->World[q->Focus]) Target = o->Coo;
  } else if (na > 0) {
    // An index outside the added table leaves the centre where it is.
    if (CObject3D* o = ObjectOf(*q, 1, q->Focus)) Target = o->Coo;
  }

  Target += Decalage;
  Camera += Target;
}

void RotateFree() {
  if (EDITION_ROTATE_FREE != 1) return;
  if (CObject3D* o = Current()) {
    const bool ends = Bouton[0] || Bouton[1];
    if (ends) {
      EDITION_ROTATE_FREE = 0;
      FLAG_NEWOBJECT = 888;
    }
    o->Rot.x += 0.25f * (float)(xMouse - Oldx);
    o->Rot.y += 0.25f * (float)(yMouse - Oldy);
    // The turn the pointer gave, as the lines that replay it.
    if (ends) LogPlacements({Scene.Focus}, Scene.Focus, Scene.FocusOld);
  } else {
    EDITION_ROTATE_FREE = 0;
  }
  Oldx = xMouse;
  Oldy = yMouse;
  activated = 0;
}
