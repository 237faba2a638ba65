// Arrows: the start-up arrow mesh drawn with the editor's two key lights.
#include "editor/viewport/arrows.h"

#include "editor/state/extra_startup.h"  // Required for: vbArrow
#include "foundation/matrix.h"           // Required for: CMatrix
#include "render/api.h"                  // Required for: Render

namespace {

enum { KEY_LIGHT = 666, BACK_LIGHT = 667 };

void Arrow(const CVector& from, const CVector& to, float width, float length, int texture, int specular) {
  Render.SetParams(4, 5);
  CVector key = {1, 1, 1}, back = {-1, 1, -1};
  key.Normalise();
  back.Normalise();
  Render.SetLightDirectionnal(KEY_LIGHT, key, 1, 1, 1);
  Render.EnableLight(KEY_LIGHT);
  Render.SetLightDirectionnal(BACK_LIGHT, back, 1, 1, 1);
  Render.EnableLight(BACK_LIGHT);
  Render.SetParams(10, 1);
  Render.SetParams(15, specular);
  Render.SetParams(6, 0);
  const CVector d = to - from;
  if (d.Norme() > 0.01f && vbArrow) {
    CMatrix m;
    m.Id();
    m.Scaling(width, width, length);
    m.Orientation_z(from, d);
    Render.LoadWorldMatrix(m);
    Render.SetTexture(texture);
    Render.SetVertexBuffer(vbArrow);
    Render.DrawVertexBuffer();
  }
  Render.LoadWorldMatrixId();
  Render.SetParams(10, 0);
  Render.DisableLight(KEY_LIGHT);
  Render.DisableLight(BACK_LIGHT);
}

}  // namespace

void DrawArrow(CVector from, CVector to, float width, float length, int texture) {
  Arrow(from, to, width, length, texture, 1);
}

void DrawArrow2(CVector from, CVector to, float length, int texture) { Arrow(from, to, 0.5f, length, texture, 0); }

void DrawArrow2aa(CVector from, CVector to, float length, int texture) { Arrow(from, to, 1.5f, length, texture, 0); }
