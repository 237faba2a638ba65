// The editing-style drawing of one object: until it lands, the object's own
// buffer under its placement.
#include "editor/viewport/objectdraw.h"

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

void DrawPlaced(const CObject3D* o, CVertexBuffer* vb) {
  if (!o || !vb) return;
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot);
  m.Translation(o->Coo);
  Render.LoadWorldMatrix(m);
  Render.SetEffect(nullptr);
  Render.SetEffectContext(nullptr);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
}

}  // namespace

void do_aff_wo(int n, float, float, float, float) {
  if (n < 0 || n >= SCENE_OBJECTS) return;
  DrawPlaced(Scene.World[n], Scene.WorldVB[n]);
}

void do_aff_woadded(int n, float, float, float, float) {
  if (n < 0 || n >= SCENE_OBJECTS) return;
  DrawPlaced(Scene.Added[n], Scene.AddedVB[n]);
}
