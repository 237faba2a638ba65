// The placing tools' placement matrix and surface marker.
#include "editor/tools/marker.h"

#include "editor/viewport/project.h"  // Required for: ProjectView()
#include "mesh/object/object3d.h"
#include "render/api.h"

namespace {

const int kMarkerSlot = 1026;

bool Finite(float x) { return x - x == 0.0f; }

}  // namespace

CMatrix ObjectPlacement(const CObject3D* o) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  M.Translation(o->Coo);
  return M;
}

void DrawSurfaceMarker(const CVector& p, float half, float alpha) {
  const ScreenPoint s = ProjectView(p);
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  Render.SetParams(1, 0);
  Render.SetParams(6, 18);
  Render.SetParams(21, 264);
  Render.SetParams(21, 257);
  Render.SetParams(21, 128);
  Render.SetTexture(kMarkerSlot);
  if (Finite(s.x) && Finite(s.y)) Render.Quad(s.x - half, s.y - half, 2 * half, 2 * half, 0, 0, 1, 1, 1, 1, 0, alpha);
  Render.SetParams(21, 265);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
}
