// Shapes along a path: the sweep of a section into a tube, the placed copies
// of a model, and the sweep commands' sections.
#include "modelling/generate/pathshapes.h"

#include <math.h>    // Required for: cosf(), sinf()
#include <stdio.h>   // Required for: snprintf()
#include <stdint.h>  // Required for: int64_t

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"

namespace {

CVector2 Uv(float u, float v) {
  CVector2 m;
  m.x = u, m.y = v;
  return m;
}

void SetFace(CFace& f, int a, int b, int c, CVector2 ma, CVector2 mb, CVector2 mc) {
  f.Init(a, b, c);
  f.mp0 = ma, f.mp1 = mb, f.mp2 = mc;
}

// Planar mapping of the section over its bounds; an axis without extent maps to 0.
struct SectionBounds {
  float x0, x1, y0, y1;
  CVector2 Map(const CVector& p) const {
    const float dx = x1 - x0, dy = y1 - y0;
    return Uv(dx > 0.0f ? (p.x - x0) / dx : 0.0f, dy > 0.0f ? (p.y - y0) / dy : 0.0f);
  }
};

}  // namespace

int ShapeSection(int n, float s, CVector* out) {
  if (!out) return 0;
  switch (n) {
    case 2:
      out[0].Init(0.0f, -s, 0.0f);
      out[1].Init(0.0f, s, 0.0f);
      return n;
    case 3:
      out[0].Init(0.0f, -2.0f * s, 0.0f);
      out[1].Init(2.0f * s, s, 0.0f);
      out[2].Init(-2.0f * s, s, 0.0f);
      return n;
    case 4:
      out[0].Init(-s, -s, 0.0f);
      out[1].Init(s, -s, 0.0f);
      out[2].Init(s, s, 0.0f);
      out[3].Init(-s, s, 0.0f);
      return n;
    case 8:
    case 16:
      for (int k = 0; k < n; ++k) {
        const float a = (float)k * (360.0f / (float)n) * 0.017453292f;
        out[k].Init(s * cosf(a), s * sinf(a), 0.0f);
      }
      return n;
    default:
      return 0;
  }
}

CObject3D* ShapedObjectFromFig(const CVector* path, int m, const CVector* section, int n) {
  if (!path || !section || m < 2 || n < 2) return nullptr;
  const bool closed = (path[m - 1] - path[0]).Norme() < SMALLF2;
  const int r = m - 1;
  const int64_t V = (int64_t)r * n;
  const bool caps = !closed && n >= 3;
  const int64_t sides = (int64_t)(closed ? r : r - 1) * n * 2;
  const int64_t nf = sides + (caps ? 2 * (int64_t)(n - 2) : 0);
  if (V > (1 << 26) || nf > (1 << 27)) return nullptr;
  if (nf <= 0) return nullptr;

  // The section with its first point again after the last.
  std::vector<CVector> sec(section, section + n);
  sec.push_back(section[0]);

  CObject3D* o = new CObject3D;
  o->Init((int)V, (int)nf);
  for (int u = 0; u < r; ++u) {
    CVector du = path[u + 1] - path[u];
    du.Normalise();
    CMatrix M;
    M.Id();
    M.Orientation_z(path[u], du);
    for (int k = 0; k < n; ++k) o->Vertices[u * n + k].Stok = sec[k] * M;
  }

  int f = 0;
  const int segments = closed ? r : r - 1;
  const float fr = (float)r, fn = (float)n;
  for (int u = 0; u < segments; ++u) {
    const int a = u * n, b = ((u + 1) % r) * n;
    const float u0 = (float)u / fr, u1 = (float)(u + 1) / fr;
    for (int k = 0; k < n; ++k) {
      const int w = (k + 1) % n;
      const float v0 = (float)k / fn, v1 = (float)(k + 1) / fn;
      SetFace(o->Faces[f++], a + k, b + k, b + w, Uv(u0, v0), Uv(u1, v0), Uv(u1, v1));
      SetFace(o->Faces[f++], a + k, b + w, a + w, Uv(u0, v0), Uv(u1, v1), Uv(u0, v1));
    }
  }
  if (caps) {
    SectionBounds box{sec[0].x, sec[0].x, sec[0].y, sec[0].y};
    for (int k = 1; k < n; ++k) {
      if (sec[k].x < box.x0) box.x0 = sec[k].x;
      if (sec[k].x > box.x1) box.x1 = sec[k].x;
      if (sec[k].y < box.y0) box.y0 = sec[k].y;
      if (sec[k].y > box.y1) box.y1 = sec[k].y;
    }
    for (int k = 1; k <= n - 2; ++k)
      SetFace(o->Faces[f++], 0, k, k + 1, box.Map(sec[0]), box.Map(sec[k]), box.Map(sec[k + 1]));
    const int g = (m - 2) * n;
    for (int k = 1; k <= n - 2; ++k)
      SetFace(o->Faces[f++], g, g + k + 1, g + k, box.Map(sec[0]), box.Map(sec[k + 1]), box.Map(sec[k]));
  }

  o->SetFaces();
  o->CalculateNormals(-1);
  o->SetMappingVerticesFromFaces();
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0, o->Faces[i].tag2 = 0;
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", "SHAPEDFIG");
  return o;
}

CVector ShapedSampleRotation(const CVector& a, const CVector& b) {
  CVector d = b - a;
  d.Normalise();
  CVector y;
  y.Base(d, 0);
  CMatrix M;
  M.Id();
  M.Orientation_y(CVector{0.0f, 0.0f, 0.0f}, y);
  CVector rot;
  M.Eulers(&rot.x, &rot.y, &rot.z);
  return rot * 57.295776f;
}

CObject3D* ShapedSampleCopy(CObject3D* model, bool reversed, const CVector& a, const CVector& b, int number) {
  if (!model || !AllFaceCornersValid(*model)) return nullptr;
  CObject3D* copy = reversed ? model->Inverse2() : model->Duplicate2();
  if (!copy) return nullptr;
  copy->Rot = ShapedSampleRotation(a, b);
  copy->Coo = a;
  snprintf(copy->Name, OBJECT_NAME_SIZE, "SMAPLE%d", number);
  return copy;
}
