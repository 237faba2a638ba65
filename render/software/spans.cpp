// Span filling: one horizontal run of pixels of the target.
#include "render/software/spanfill.h"

void CSoftwareRenderer::Fill(int row, int x0, int x1, int colour0, int, float z0, float z1, float w0, float w1,
                             CVector2& uv0, CVector2& uv1, CVector2&, CVector2&, CVector2&, CVector2&,
                             int flags) {
  softspan::FillSpan(*this, row, x0, x1, colour0, z0, z1, w0, w1, uv0.x, uv0.y, uv1.x, uv1.y, flags);
}

void CSoftwareRenderer::Fill(int row, int x0, int x1, int colour, float z) {
  CVector2 o;
  o.Init(0.0f, 0.0f);
  Fill(row, x0, x1, colour, colour, z, z, 1.0f, 1.0f, o, o, o, o, o, o, 0);
}
