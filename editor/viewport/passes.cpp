// The frame's passes as they stand until their drawing lands: most draw
// nothing; the edit view's two object passes draw each shown object plainly
// under its placement with its own buffer's effect, and the object filters keep
// the height and impostor filters of the plain view.
#include "editor/viewport/passes.h"

#include "editor/state/extra_files.h"     // Required for: TAG_DONTDRAW, TAG_DONTDRAW_Y, TAG_DONTDRAW_TYP
#include "editor/state/extra_viewport.h"  // Required for: TAG_DONTDRAWIMP
#include "editor/state/messages.h"        // Required for: str_context_help_warning
#include "editor/viewport/viewport.h"     // Required for: GroupShown
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// The object's placement: its rotation in degrees, then its position.
CMatrix Placement(const CObject3D* o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot);
  m.Translation(o->Coo);
  return m;
}

void DrawPlaced(const CObject3D* o, CVertexBuffer* vb) {
  if (!vb) return;
  Render.LoadWorldMatrix(Placement(o));
  Render.SetEffect(nullptr);
  Render.SetEffectContext(nullptr);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
}

// The height filter's reference object, which it never hides; null when its
// index names no object.
const CObject3D* FilterReference() {
  const int k = TAG_DONTDRAW < 0 ? ~TAG_DONTDRAW : TAG_DONTDRAW - 1;
  if (TAG_DONTDRAW_TYP) return k < Count(Scene.nbAdded) ? Scene.Added[k] : nullptr;
  return k < Count(Scene.nbWorld) ? Scene.World[k] : nullptr;
}

// Hidden by the height filter, for an object whose lowest and highest y are
// low and high: below the reference height ("above" filter) or above it
// ("behind" filter).
bool HeightHidden(const CObject3D* o, float low, float high) {
  if (TAG_DONTDRAW == 0 || o == FilterReference()) return false;
  return TAG_DONTDRAW < 0 ? TAG_DONTDRAW_Y > high : low > TAG_DONTDRAW_Y;
}

}  // namespace

bool DontDraw(CObject3D* o) { return o && HeightHidden(o, o->Bounds[2], o->Bounds[3]); }

// Added objects are filtered by their position's height; impostors of a base
// are hidden while the impostor filter is on.
bool DontDrawAdd(CObject3D* o) {
  if (!o) return false;
  if (TAG_DONTDRAWIMP == 1 && o->Impostor >= 0) return true;
  return HeightHidden(o, o->Coo.y, o->Coo.y);
}

void DrawEditWorldObjects() {
  for (int i = 0; i < Count(Scene.nbWorld); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o || DontDraw(o) || !GroupShown(Scene, o->Layer)) continue;
    DrawPlaced(o, Scene.WorldVB[i]);
  }
  Render.LoadWorldMatrixId();
}

void DrawEditAddedObjects() {
  for (int i = 0; i < Count(Scene.nbAdded); ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o || DontDrawAdd(o) || !GroupShown(Scene, o->Layer)) continue;
    DrawPlaced(o, Scene.AddedVB[i]);
  }
  Render.LoadWorldMatrixId();
}

void DrawCalculatedScene(bool) {}
// No hover description yet.
void EditViewBookkeeping() { str_context_help_warning[0] = 0; }
void DrawNodeFacesAndFaceMarkers() {}
void SelectionEffectColours() {}
void DrawBoxPreviewsAndAnchors() {}
void DrawMarkerObjectIcons() {}
void MapperFacePicking() {}
void DrawPlacingPreviews() {}
void DrawSelectionAxes() {}
void DrawPlayClones() {}
void DrawFogAfterScene() {}
void RunAfterDrawHook() {}
void DrawParticles() {}
void DrawThunderbolts() {}
void DrawSelectionFromVoid() {}
void DrawMetaballPreview() {}
void DrawOverlayTexts(bool) {}
void DrawObjectInfoTooltip() {}
void do_check_key_wotree() {}
void SelectionTempNode() {}
void DrawBack() {}
void ClearMappingPOB() {}
