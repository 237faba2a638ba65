// The scene's clones while playing: each used record placed by its physics body or
// its own rotation and position, then drawn by its kind (skinned tree, morph keys,
// or the added object's own buffer).
#include "editor/viewport/clones.h"
#include "editor/viewport/passes.h"
#include "foundation/globals.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "physics/prop.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"

namespace {

bool TreeKey(int k) { return k >= 0 && k < NODE_KEYS; }

}  // namespace

void DrawPlayClones() {
  if (Scene.SuperRendu != 0) return;
  const int saved = STENCILSHADOW_MANIA;
  STENCILSHADOW_MANIA = 0;
  if (ANIM != 0) {
    for (int i = 0; i < SCENE_CLONES; ++i) {
      const Clone& c = Scene.Clones[i];
      const int s = c.Source;
      if (s < 0) continue;
      CMatrix M;
      if (c.Prop && c.Prop->Body) {
        M = c.Prop->Body->ActualMatrix();
      } else {
        M.Id();
        M.RotationDegre(c.Rotation);
        M.Translation(c.Position);
      }
      Render.LoadWorldMatrix(M);
      Render.SetParams(1, 1);
      const int kind = c.CloneKind;
      if (kind == 0) {
        // Key numbers come from scripts and scene files; a tree holds NODE_KEYS keys.
        if (s < Scene.nbWorld && s < SCENE_OBJECTS && Scene.WorldTrees[s] && TreeKey(c.Key1) && TreeKey(c.Key2)) {
          Scene.WorldTrees[s]->InterpolateKeys(c.Key1, c.Key2, c.Interpolation);
          do_aff_objtree2(i, CVector{0, 0, 0});
        }
      } else if (kind == 1) {
        if (s < Scene.nbWorld) DrawKeyMorphObject(s, CVector{0, 0, 0}, c.Key1, c.Key2, c.Interpolation);
      } else if (kind == 3) {
        if (s < Scene.nbAdded) DrawKeyMorphObjectAdded(s, CVector{0, 0, 0}, c.Key1, c.Key2, c.Interpolation);
      } else if (kind == 2) {
        CVertexBuffer* vb = s < Scene.nbAdded && s < SCENE_OBJECTS ? Scene.AddedVB[s] : nullptr;
        if (!vb) continue;
        Render.SetParams(37, TAG_VIEW_WIREFRAME ? 333 : 334);
        vb->centre = Camera;
        Render.SetParams(21, 264);
        Render.SetParams(21, 16);
        Render.SetParams(21, 257);
        Render.SetVertexBuffer(vb);
        Render.DrawVertexBuffer();
        Render.SetParams(21, 265);
        Render.SetParams(37, 334);
      }
    }
  }
  STENCILSHADOW_MANIA = saved;
}
