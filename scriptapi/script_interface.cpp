// The tapered band: two triangles between the ends and a fan of triangles at each.
#include "scriptapi/script_interface.h"

#include <math.h>  // Required for: sqrtf(), cosf(), sinf()

#include "render/api.h"  // Required for: Render

namespace {

// Half a disc of radius hw about (cx, cy), on the side of (-dx, -dy), from the
// band's normal (nx, ny) round to its opposite.
void Cap(float cx, float cy, float dx, float dy, float nx, float ny, float hw, int pieces, float r, float g, float b,
         float a) {
  const float step = 3.14159265f / (float)pieces;
  float px = cx + nx * hw, py = cy + ny * hw;
  for (int k = 1; k <= pieces; ++k) {
    const float c = cosf(step * (float)k), s = sinf(step * (float)k);
    // Turning the normal toward -d: n cos + (-d) sin.
    const float qx = cx + (nx * c - dx * s) * hw, qy = cy + (ny * c - dy * s) * hw;
    Render.TriMC(cx, cy, px, py, qx, qy, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, r, g, b, a);
    px = qx;
    py = qy;
  }
}

}  // namespace

void Drawlinestuff(float x1, float y1, float x2, float y2, float hw1, float hw2, float r, float g, float b, float a) {
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  Render.SetTexture(1023);
  float dx = x2 - x1, dy = y2 - y1;
  const float length = sqrtf(dx * dx + dy * dy);
  if (length > 0) {
    dx /= length;
    dy /= length;
  } else {
    dx = 1;  // a point: any direction rounds it alike
    dy = 0;
  }
  const float nx = -dy, ny = dx;
  const float wide = hw1 > hw2 ? hw1 : hw2;
  // Bounded before the cast: a huge or undefined width gives a finite fan.
  const int pieces = wide >= 480 ? 64 : wide > 0 ? (int)(wide / 8) + 4 : 4;
  const float ax = x1 + nx * hw1, ay = y1 + ny * hw1, bx = x1 - nx * hw1, by = y1 - ny * hw1;
  const float cx = x2 + nx * hw2, cy = y2 + ny * hw2, ex = x2 - nx * hw2, ey = y2 - ny * hw2;
  Render.TriMC(ax, ay, cx, cy, ex, ey, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, r, g, b, a);
  Render.TriMC(ax, ay, ex, ey, bx, by, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, r, g, b, a);
  Cap(x1, y1, dx, dy, nx, ny, hw1, pieces, r, g, b, a);
  Cap(x2, y2, -dx, -dy, nx, ny, hw2, pieces, r, g, b, a);
}
