// Link display. Screen rings go into the 2D line batch, tubes and attachment
// lines into the projected 3D lines; no view-depth test is made, so a point
// behind the eye is drawn where its projection lands.
#include "editor/viewport/links.h"

#include <float.h>  // Required for: FLT_MIN
#include <math.h>   // Required for: sqrtf(), cosf(), sinf()

#include "editor/viewport/project.h"  // Required for: ProjectView(), PulledDepthView()
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

const float kPi = 3.14159265358979f;
enum { RING_PIECES = 16, CAP_RINGS = 8 };

// A ring of `radius` pixels round the projection of p.
void ScreenRing(const CVector& p, float radius, float r, float g, float b) {
  const ScreenPoint c = ProjectView(p);
  for (int j = 0; j < RING_PIECES; ++j) {
    const float a0 = (float)j * kPi / 8, a1 = (float)(j + 1) * kPi / 8;
    Render.Line(c.x + radius * cosf(a0), c.y + radius * sinf(a0), c.x + radius * cosf(a1), c.y + radius * sinf(a1), r,
                g, b);
  }
}

// sqrt(sin(pi / 2 - i pi / 16)), 0 where the sine is below the smallest normal.
float CapWidth(int i) {
  const float s = sinf(kPi / 2 - (float)i * kPi / 16);
  return s >= FLT_MIN ? sqrtf(s) : 0.0f;
}

CObject3D* InTable(CObject3D* const* table, int count, int i) {
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  return i >= 0 && i < count ? table[i] : nullptr;
}

void Tube(const CObject3D* s, const CObject3D* t) {
  const CVector A = s->Coo, B = t->Coo;
  const float rA = s->Radius, rB = t->Radius;
  ScreenRing(A, 10 * rA, 1, 0, 0);
  ScreenRing(B, 10 * rB, 1, 0, 0);
  CVector d = B - A;
  d.Normalise();
  CVector u, v;
  u.Base(d, 0);
  v.Base(d, 1);
  auto around = [&](float x) { return u * cosf(x) + v * sinf(x); };
  for (int j = 0; j < RING_PIECES; ++j) {
    const CVector e0 = around((float)j * kPi / 8), e1 = around((float)(j + 1) * kPi / 8);
    Render.Line2(A + e0 * rA, B + e0 * rB, 1, 0, 0);
    Render.Line2(A + e0 * rA, A + e1 * rA, 1, 0, 0);
    Render.Line2(B + e0 * rB, B + e1 * rB, 1, 0, 0);
  }
  for (int i = 0; i < CAP_RINGS; ++i) {
    const float h0 = (float)i / 8, h1 = (float)(i + 1) / 8, s0 = CapWidth(i), s1 = CapWidth(i + 1);
    for (int j = 0; j < RING_PIECES; ++j) {
      const CVector e = around((float)j * kPi / 8);
      Render.Line2(A - d * (h0 * rA) + e * (s0 * rA), A - d * (h1 * rA) + e * (s1 * rA), 1, 0, 0);
      Render.Line2(B + d * (h0 * rB) + e * (s0 * rB), B + d * (h1 * rB) + e * (s1 * rB), 1, 0, 0);
    }
  }
}

void Attachment(const CObject3D* s, const CVector& offset, const CObject3D* t) {
  CMatrix M;
  M.Id();
  M.RotationDegre(s->Rot);
  const CVector P = offset * M + s->Coo;
  ScreenRing(P, 10, 1, 1, 0);
  Render.Line2(P, t->Coo, 1, 0, 0);
}

}  // namespace

void DrawLinks() {
  Render.SetParams(1, 1);
  if (Scene.SuperRendu) return;
  const int links = Scene.nbLinks < SCENE_LINKS ? Scene.nbLinks : SCENE_LINKS;
  for (int l = 0; l < links; ++l) {
    const LinkRecord& link = Scene.Links[l];
    // Counts above the record's room come only from damaged files.
    const int entries = link.nbChildren < (int)SCENE_LINK_CHILDREN ? (int)link.nbChildren : (int)SCENE_LINK_CHILDREN;
    for (int k = 0; k < entries; ++k) {
      if (link.IsWorld) {
        const CObject3D* s = InTable(Scene.World, Scene.nbWorld, link.Parent);
        const CObject3D* t = InTable(Scene.World, Scene.nbWorld, link.Children[k]);
        if (s && t) Tube(s, t);
      } else {
        const CObject3D* s = InTable(Scene.Added, Scene.nbAdded, link.Parent);
        const CObject3D* t = InTable(Scene.Added, Scene.nbAdded, link.Children[k]);
        if (s && t) Attachment(s, link.Offsets[k], t);
      }
    }
  }
}
