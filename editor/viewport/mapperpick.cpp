// The faces the mapping editor works on, shown in the 3D view, and the picking
// of the selected faces under the mouse for it: each such face gets its tag3
// set and a red outline. Inside the mapper window the picks are cleared.
#include "editor/viewport/passes.h"

#include "editor/state/extra_drawing.h"  // Required for: mousevector
#include "editor/viewport/faceoverlays.h"
#include "editor/viewport/hoverpick.h"    // Required for: IntersectFaceSigned()
#include "editor/viewport/toolwindows.h"  // Required for: Window_MapperMania_IN()
#include "foundation/globals.h"           // Required for: Camera
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

// A table count as the scene may hold it, kept within the table.
int Table(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// Farther along the mouse ray than this, nothing is picked.
const float kReach = 100.0f;

void ClearPicks(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag3 = 0;
}

}  // namespace

void MapperFacePicking() {
  const int i = Scene.Focus;
  CObject3D* o = nullptr;
  if (TOGGLE_ADDED)
    o = i >= 0 && i < Table(Scene.nbAdded) ? Scene.Added[i] : nullptr;
  else
    o = i >= 0 && i < Table(Scene.nbWorld) ? Scene.World[i] : nullptr;
  if (!o) return;
  const int faces = o->Faces ? o->nFaces : 0;

  if (Window_MapperMania_IN()) {
    if (faces > 0) ClearPicks(o);
    return;
  }

  // Empty world objects are seen from inside.
  const float sign = TOGGLE_ADDED || o->Status == 0 ? 1.0f : -1.0f;
  if (TOGGLE_ADDED)
    drawSelectedFaces4(o, 1);
  else if (Scene.WorldTrees[i])
    drawSelectedFacesTree4(o, sign);
  else
    drawSelectedFaces4(o, sign);

  CVector d = mousevector;
  d.Normalise();
  CVector from = Camera, to = Camera + kReach * d;
  Render.LoadWorldMatrixId();
  // The outlines show through whatever stands in front of the face.
  Render.SetParams(1, 0);
  for (int k = 0; k < faces; ++k) {
    CFace& f = o->Faces[k];
    f.tag3 = 0;
    if (!f.tag2 || !f.v[0] || !f.v[1] || !f.v[2]) continue;
    if (!(f.NormCalc.dot(d) * sign < 0) || !IntersectFaceSigned(o, sign, from, to, &f)) continue;
    f.tag3 = 1;
    Render.Line(f.v[0]->Calc, f.v[1]->Calc, 1, 0, 0);
    Render.Line(f.v[1]->Calc, f.v[2]->Calc, 1, 0, 0);
    Render.Line(f.v[2]->Calc, f.v[0]->Calc, 1, 0, 0);
  }
}
