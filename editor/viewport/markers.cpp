// Arrows and point markers of the view. An arrow is a square shaft and a square
// pyramid along its axis, drawn triangle by triangle with the slot's texture;
// the point marker is one 2D quad.
#include "editor/viewport/markers.h"

#include "editor/viewport/gizmo.h"  // Required for: GizmoScreenPoint
#include "mesh/object/object3d.h"   // Required for: CVertex, CFace
#include "render/api.h"

namespace {

// The unit arrow along x: shaft from 0 to kShaftEnd of half side kShaft, head
// from there to 1 of half side kHead.
const float kShaftEnd = 0.7f, kShaft = 0.04f, kHead = 0.1f;
const float kThin = 0.5f, kThick = 1.5f;

enum { ARROW_VERTICES = 13, ARROW_FACES = 18 };

// Arrow vertices: shaft back square 0-3, shaft front square 4-7, head base 8-11, tip 12.
const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
const int kFaces[ARROW_FACES][3] = {
    {0, 2, 1}, {0, 3, 2},                            // back cap
    {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},      // shaft sides
    {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7},
    {8, 9, 10}, {8, 10, 11},                         // head base
    {8, 12, 9}, {9, 12, 10}, {10, 12, 11}, {11, 12, 8},  // head sides
    {4, 5, 6}, {4, 6, 7},                            // shaft front (under the head)
};

void Arrow(const CVector& from, const CVector& to, float length, int slot, float section) {
  CVector axis = to - from;
  const float d = axis.Norme();
  if (d < 0.01f) return;
  axis.Normalise();
  CVector u, v;
  u.Base(axis, 0);
  v.Base(axis, 1);
  const float L = d * length, s = section * L;
  CVertex vertices[ARROW_VERTICES] = {};
  auto place = [&](int i, float x, float a, float b) {
    vertices[i].Calc = from + axis * (x * L) + u * (a * s) + v * (b * s);
  };
  for (int k = 0; k < 4; ++k) {
    place(k, 0, kShaft * kCorners[k][0], kShaft * kCorners[k][1]);
    place(4 + k, kShaftEnd, kShaft * kCorners[k][0], kShaft * kCorners[k][1]);
    place(8 + k, kShaftEnd, kHead * kCorners[k][0], kHead * kCorners[k][1]);
  }
  place(12, 1, 0, 0);

  const CMatrix kept = Render.world;
  Render.LoadWorldMatrixId();
  Render.SetTexture(slot);
  for (const int(&f)[3] : kFaces) {
    CFace face = {};
    face.Init(f[0], f[1], f[2]);
    for (int k = 0; k < 3; ++k) face.v[k] = &vertices[f[k]];
    face.mp0 = face.mp1 = face.mp2 = CVector2{{0.5f}, {0.5f}};
    Render.Tri_Mapping(&face);
  }
  Render.LoadWorldMatrix(kept);
}

}  // namespace

void DrawArrow2(CVector from, CVector to, float length, int slot) { Arrow(from, to, length, slot, kThin); }

void DrawArrow2aa(CVector from, CVector to, float length, int slot) { Arrow(from, to, length, slot, kThick); }

void Point2x(CVector position, float r, float g, float b) {
  float x, y;
  if (!GizmoScreenPoint(position, &x, &y)) return;
  const float half = 0.5f * (float)POINT2X_SIZE;
  Render.SetTexture(1023);
  Render.Quad(x - half, y - half, (float)POINT2X_SIZE, (float)POINT2X_SIZE, 0, 0, 1, 1, r, g, b, 1);
}
