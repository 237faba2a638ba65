// The placing tools' previews under the mouse, and the lit axes and bounding
// box of the vegetal or object under edit.
#include <stddef.h>

#include "editor/state/extra_icons.h"     // Required for: the placing tools' slots
#include "editor/state/extra_input.h"     // Required for: POZADDED_SELECTMODE
#include "editor/state/extra_startup.h"   // Required for: vbArrow
#include "editor/state/extra_tabs.h"      // Required for: TOGGLE_GRID
#include "editor/state/extra_vframe.h"    // Required for: TAG_ANIM_OBJINFOS
#include "editor/state/extra_viewport.h"  // Required for: ADD_REP_SEGMENT, ADD_PET_ON_FACE
#include "editor/state/messages.h"        // Required for: WhereIsItTheMouse()
#include "editor/state/modes.h"           // Required for: TOGGLE_POZGREEN, TOGGLE_POZADDED, TOGGLE_GREEN
#include "editor/viewport/guides.h"       // Required for: CubeEng()
#include "editor/viewport/hoverpick.h"    // Required for: PoseGreenVegetalsDraw()
#include "editor/viewport/markericons.h"  // Required for: MarkerKindOf()
#include "editor/viewport/passes.h"
#include "foundation/globals.h"  // Required for: ANIM
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "world/vegetal.h"

namespace {

void Run(PlacingToolFunction tool) {
  if (tool) tool();
}

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

void AddedPreview() {
  switch (POZADDED_SELECTMODE) {
    case 1:
      Run(DrawSillyReplicateHook);
      break;
    case 2:
      Run(DrawImpostorHook);
      break;
    case 3:
      Run(DrawImpostorQuadHook);
      break;
    case 5:
      Run(DrawInflateHook);
      break;
    default:
      if (Count(Scene.nbWorld) > 0) Run(PoseAddedDrawHook);
      break;
  }
}

// One arrow of the axes: the fixed turn first, then the object's own, then its place.
void Arrow(const CVector& turn, const CVector* rot, const CVector& at, int slot) {
  CMatrix M;
  M.Id();
  M.RotationDegre(turn);
  if (rot) M.RotationDegre(*rot);
  M.Translation(at);
  Render.LoadWorldMatrix(M);
  Render.SetTexture(slot);
  Render.SetVertexBuffer(vbArrow);
  Render.DrawVertexBuffer();
}

void Axes(const CVector& at, const CVector* rot) {
  CVector d1{1, 1, 1}, d2{-1, 1, -1};
  d1.Normalise();
  d2.Normalise();
  Render.SetLightDirectionnal(666, d1, 1, 1, 1);
  Render.EnableLight(666);
  Render.SetLightDirectionnal(667, d2, 1, 1, 1);
  Render.EnableLight(667);
  Render.SetParams(10, 1);
  Render.SetParams(15, 1);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
  Render.SetParams(4, 5);
  Arrow(CVector{0, 90, 0}, rot, at, 1090);
  Arrow(CVector{90, 0, 0}, rot, at, 1091);
  Arrow(CVector{0, 180, 0}, rot, at, 1092);
  Render.DisableLight(666);
  Render.DisableLight(667);
  Render.SetParams(10, 0);
}

// The current vegetal, added or world object; an index outside its table
// draws nothing.
void CurrentAxes() {
  const int i = Scene.Focus;
  if (TOGGLE_GREEN) {
    if (i < 0 || i >= Count(Scene.nbVegetals) || !Scene.Vegetals[i].Near) return;
    CVegetal* v = Scene.Vegetals[i].Near;
    CMatrix T;
    T.Id();
    T.Translation(v->position);
    Render.LoadWorldMatrix(T);
    Axes(v->position, nullptr);
    Render.LoadWorldMatrixId();
    CubeEng(v);
    return;
  }
  CObject3D* o = nullptr;
  if (TOGGLE_ADDED) {
    if (i >= 0 && i < Count(Scene.nbAdded)) o = Scene.Added[i];
  } else if (i >= 0 && i < Count(Scene.nbWorld)) {
    o = Scene.World[i];
  }
  if (!o) return;
  Render.SetParams(5, 1);
  Axes(o->Coo, &o->Rot);
  const MarkerKind kind = MarkerKindOf(o);
  // The markers' icons stand in for their box; PLAYER keeps it.
  if (TOGGLE_ADDED && (kind == MARKER_TAG || kind == MARKER_CAMERA || kind == MARKER_BOT)) return;
  Render.LoadWorldMatrixId();
  CubeEng(o);
}

}  // namespace

void DrawPlacingPreviews() {
  if (TOGGLE_POZGREEN && Count(Scene.nbWorld) > 0) PoseGreenVegetalsDraw();
  if (ADD_REP_SEGMENT)
    Run(AddSegmentHook);
  else if (ADD_PET_ON_FACE)
    Run(AddPetOnFaceHook);
  else if (TOGGLE_POZADDED && WhereIsItTheMouse() == ZONE_VIEW)
    AddedPreview();
}

void DrawSelectionAxes() {
  if ((ANIM == 0 || TAG_ANIM_OBJINFOS == 1) && TOGGLE_GRID == 1) CurrentAxes();
  Render.SetParams(10, 0);
  Render.SetParams(4, 5);
}
