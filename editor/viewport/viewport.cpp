// The scene drawn plainly in the 3D view: the grid, then the world and added
// objects the view shows (past its height and impostor filters), each under
// its placement with its own buffer's effect. No lights, shadows, selection
// drawers or hover text are drawn yet, and the hover description stays empty.
#include "editor/viewport/viewport.h"

#include "editor/state/extra_files.h"     // Required for: TAG_DONTDRAW, TAG_DONTDRAW_Y, TAG_DONTDRAW_TYP
#include "editor/state/extra_viewport.h"  // Required for: TAG_DONTDRAWIMP
#include "editor/state/hooks_viewport.h"  // Required for: DrawGridThroughHook
#include "editor/state/messages.h"        // Required for: str_context_help_warning
#include "foundation/globals.h"           // Required for: Camera, Target, MVIEW, ROLL
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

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

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

}  // namespace

bool GroupShown(const QEL& scene, int group) {
  if (group < 0 || group > 3 || scene.CurrentGroup < 0 || scene.CurrentGroup > 3) return true;
  return (scene.GroupMasks[scene.CurrentGroup] & (1 << group)) != 0;
}

void UpdateFrame(bool) {
  str_context_help_warning[0] = 0;  // no hover description yet
  DrawGridThroughHook();
  for (int i = 0; i < Count(Scene.nbWorld); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o || DontDraw(o) || !GroupShown(Scene, o->Layer)) continue;
    DrawPlaced(o, Scene.WorldVB[i]);
  }
  for (int i = 0; i < Count(Scene.nbAdded); ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o || DontDrawAdd(o) || !GroupShown(Scene, o->Layer)) continue;
    DrawPlaced(o, Scene.AddedVB[i]);
  }
  Render.LoadWorldMatrixId();
}

void Process() {
  MVIEW.Id();
  MVIEW.View(Camera, Target - Camera, ROLL);
  Render.LoadViewMatrix(MVIEW);
}
