// The frame's passes as they stand until their drawing lands: most draw
// nothing; the edit view's two object passes draw each shown object plainly
// under its placement with its own buffer's effect, past the height filter
// and, for added objects, the impostor filter.
#include "editor/viewport/passes.h"

#include "editor/state/extra_viewport.h"  // Required for: TAG_DONTDRAWIMP
#include "editor/state/messages.h"        // Required for: str_context_help_warning
#include "editor/viewport/heightfilter.h"  // Required for: DontDraw(), DontDrawAdd()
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

}  // namespace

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
    if (TAG_DONTDRAWIMP == 1 && o->Impostor >= 0) continue;  // the impostor filter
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
void DrawMetaballPreview() {}
void do_check_key_wotree() {}
void SelectionTempNode() {}
