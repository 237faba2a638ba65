// Mapping and texel projection between objects.
#include "editor/selection/projection.h"

#include <cmath>    // Required for: std::isfinite(), std::fabs(), std::floor()
#include <vector>   // Required for: std::vector

#include "editor/selection/textures.h"  // Required for: AddNT(), FaceSampleCountFits()
#include "mesh/object/object3d.h"
#include "modelling/uvwrap.h"     // Required for: UNMOD()
#include "render/api.h"                 // Required for: Render
#include "scene/qel.h"                  // Required for: Scene

namespace {

constexpr float kRayHalfLength = 500.0f;
constexpr float kFacing = 0.05f;
constexpr float kFar = 1000000.0f;
constexpr int kMargin = 4;

struct D3 {
  double x, y, z;
};
D3 Of(const CVector& v) { return D3{v.x, v.y, v.z}; }
D3 Sub(const D3& a, const D3& b) { return D3{a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(const D3& a, const D3& b) {
  return D3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const D3& a) { return std::sqrt(Dot(a, a)); }

bool HasCorners(const CFace& f) { return f.v[0] && f.v[1] && f.v[2]; }

bool FiniteMapping(const CFace& f) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(f.v[i]->Map.x) || !std::isfinite(f.v[i]->Map.y)) return false;
  return true;
}

// A source coordinate relative to the whole unit its face's mapping starts in:
// kept (edges included) within that unit, wrapped beyond it.
float InUnit(float x, float base) {
  const float y = x - base;
  return y >= -1e-4f && y <= 1.0f + 1e-4f ? y : UNMOD(y);
}

float Base(float a, float b, float c) { return std::floor(std::fmin(a, std::fmin(b, c))); }

int Clamp(int x, int hi) { return x < 0 ? 0 : x > hi ? hi : x; }

float FacingDot(const CFace& f, const CVector& n) {
  return f.NormCalc.x * n.x + f.NormCalc.y * n.y + f.NormCalc.z * n.z;
}

bool UsableSlot(int s) {
  if (s < 0 || s >= SCENE_SLOTS) return false;
  const TextureSlot& t = Scene.Textures[s];
  return t.Present && t.Pixels && t.Width > 0 && t.Height > 0;
}

}  // namespace

bool MappingAtPoint(const CVector corners[3], const CVector2 mapping[3], const CVector& h, float* u, float* v) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(mapping[i].x) || !std::isfinite(mapping[i].y)) return false;
  const D3 p0 = Of(corners[0]), p1 = Of(corners[1]), p2 = Of(corners[2]), H = Of(h);
  double a, b, c;
  const D3 c12 = Cross(p1, p2);
  const double det = Dot(p0, c12);
  const double scale = Length(p0) * Length(p1) * Length(p2);
  if (std::fabs(det) > 1e-6 * scale && scale > 0) {
    // Rows of the corners' positions, solved for h = a p0 + b p1 + c p2.
    a = Dot(H, c12) / det;
    b = Dot(H, Cross(p2, p0)) / det;
    c = Dot(H, Cross(p0, p1)) / det;
  } else {
    // The plane passes near the origin: weights from the edge vectors.
    const D3 e1 = Sub(p1, p0), e2 = Sub(p2, p0), w = Sub(H, p0);
    const double d11 = Dot(e1, e1), d12 = Dot(e1, e2), d22 = Dot(e2, e2);
    const double den = d11 * d22 - d12 * d12;
    if (!(std::fabs(den) > 1e-12 * (d11 * d22)) || den == 0) return false;
    const double w1 = Dot(w, e1), w2 = Dot(w, e2);
    b = (d22 * w1 - d12 * w2) / den;
    c = (d11 * w2 - d12 * w1) / den;
    a = 1.0 - b - c;
  }
  const double sum = a + b + c;
  if (!std::isfinite(sum) || std::fabs(sum) < 1e-12) return false;
  const CVector2 &m0 = mapping[0], &m1 = mapping[1], &m2 = mapping[2];
  const double mu = (a * m0.x + b * m1.x + c * m2.x) / sum;
  const double mv = (a * m0.y + b * m1.y + c * m2.y) / sum;
  if (!std::isfinite(mu) || !std::isfinite(mv)) return false;
  *u = (float)mu;
  *v = (float)mv;
  return true;
}

bool ProjectionMappingAt(const CFace& g, const CVector& h, float* u, float* v) {
  if (!HasCorners(g) || !FiniteMapping(g)) return false;
  const CVector corners[3] = {g.v[0]->Calc, g.v[1]->Calc, g.v[2]->Calc};
  const CVector2 mapping[3] = {g.v[0]->Map, g.v[1]->Map, g.v[2]->Map};
  return MappingAtPoint(corners, mapping, h, u, v);
}

void ProjectMapping(CObject3D* destination, CObject3D* source) {
  if (!destination || !source) return;
  CObject3D& D = *destination;
  CObject3D& S = *source;
  bool any = false;
  for (int i = 0; i < D.nFaces; ++i) {
    D.Faces[i].tag = D.Faces[i].tag2 ? 1 : 0;
    any = any || D.Faces[i].tag;
  }
  if (!any)
    for (int i = 0; i < D.nFaces; ++i) D.Faces[i].tag = 1;
  D.Calculate();
  S.Calculate();
  for (int i = 0; i < D.nVertices; ++i) D.Vertices[i].coef = kFar;
  for (int j = 0; j < S.nFaces; ++j) {
    CFace& g = S.Faces[j];
    if (!HasCorners(g)) continue;
    const CVector n = g.NormCalc;
    const CVector r = n * kRayHalfLength;
    for (int i = 0; i < D.nFaces; ++i) {
      CFace& f = D.Faces[i];
      if (f.tag != 1 || !HasCorners(f) || !(std::fabs(FacingDot(f, n)) > kFacing)) continue;
      for (int k = 0; k < 3; ++k) {
        CVertex& v = *f.v[k];
        CVector a = v.Calc - r, b = v.Calc + r;
        if (!S.IntersectFace(a, b, &g)) continue;
        const CVector h = S.HitPoint;
        const float d = (h - v.Calc).Norme();
        float mu, mv;
        if (d < v.coef && ProjectionMappingAt(g, h, &mu, &mv)) {
          v.coef = d;
          v.Map.x = mu;
          v.Map.y = mv;
        }
      }
    }
  }
  D.Modified = 1;
}

namespace {

// One destination face rasterised in its own texture, each texel's point cast
// onto source face g; false when the face is too large to sample.
bool PasteFace(CObject3D& S, CFace& g, const TextureSlot& src, CFace& f, TextureSlot& dst, int fi,
               unsigned char* logged) {
  const int W = dst.Width, H = dst.Height;
  const CVector2 &uv0 = f.v[0]->Map, &uv1 = f.v[1]->Map, &uv2 = f.v[2]->Map;
  const double span[4] = {std::fabs(uv1.x - uv0.x) * W + 1, std::fabs(uv1.y - uv0.y) * H + 1,
                          std::fabs(uv2.x - uv0.x) * W + 1, std::fabs(uv2.y - uv0.y) * H + 1};
  double most = 0;
  for (double s : span) most = s > most ? s : most;
  const double kMost = std::fmax(std::fabs(uv2.x - uv1.x) * W + 1, std::fabs(uv2.y - uv1.y) * H + 1);
  if (!FaceSampleCountFits(most > kMost ? most : kMost, W, H)) {
    if (!*logged) LogSkippedFace("texture projection", fi, most > kMost ? most : kMost);
    *logged = 1;
    return false;
  }
  int B = 0;
  for (double s : span) B = (int)s > B ? (int)s : B;
  const CVector q0 = f.v[0]->Calc, q1 = f.v[1]->Calc, q2 = f.v[2]->Calc;
  const CVector r = g.NormCalc * kRayHalfLength;
  const int WS = src.Width, HS = src.Height;
  const float bu = Base(g.v[0]->Map.x, g.v[1]->Map.x, g.v[2]->Map.x);
  const float bv = Base(g.v[0]->Map.y, g.v[1]->Map.y, g.v[2]->Map.y);
  for (int e = -kMargin; e <= B + kMargin; ++e) {
    const float t = (float)e / (float)B;
    const CVector Q1 = q0 + (q1 - q0) * t;
    const float m1u = uv0.x + (uv1.x - uv0.x) * t, m1v = uv0.y + (uv1.y - uv0.y) * t;
    const CVector s = (q2 - q1) * t;
    const float msu = (uv2.x - uv1.x) * t, msv = (uv2.y - uv1.y) * t;
    const int ku = (int)(std::fabs(msu) * W + 1), kv = (int)(std::fabs(msv) * H + 1);
    const int k = ku > kv ? ku : kv;
    for (int i = -kMargin; i <= k + kMargin; ++i) {
      const float w = (float)i / (float)k;
      const CVector P = Q1 + s * w;
      CVector a = P - r, b = P + r;
      if (!S.IntersectFace(a, b, &g)) continue;
      float us, vs;
      if (!ProjectionMappingAt(g, S.HitPoint, &us, &vs)) continue;
      const int sx = Clamp((int)(InUnit(us, bu) * WS), WS - 1);
      const int sy = Clamp((int)(InUnit(vs, bv) * HS), HS - 1);
      const float mu = m1u + msu * w, mv = m1v + msv * w;
      const int dx = Clamp((int)std::fmax(std::fmin(mu * W, (float)W), -1.0f), W - 1);
      const int dy = Clamp((int)std::fmax(std::fmin(mv * H, (float)H), -1.0f), H - 1);
      const unsigned char* from = src.Pixels + 4 * ((size_t)sx + (size_t)WS * sy);
      unsigned char* to = dst.Pixels + 4 * ((size_t)dx + (size_t)W * dy);
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  return true;
}

}  // namespace

void PasteTexture3d(CObject3D* destination, CObject3D* source) {
  if (!destination || !source) return;
  CObject3D& D = *destination;
  CObject3D& S = *source;
  D.Calculate();
  S.Calculate();
  if (S.nFaces <= 0) return;
  std::vector<unsigned char> logged(D.nFaces > 0 ? (size_t)D.nFaces : 0, 0);  // one line per skipped face
  for (int j = 0; j < S.nFaces; ++j) {
    CFace& g = S.Faces[j];
    if (!HasCorners(g) || !UsableSlot(g.nT) || !FiniteMapping(g)) continue;
    const TextureSlot& src = Scene.Textures[g.nT];
    for (int i = 0; i < D.nFaces; ++i) {
      CFace& f = D.Faces[i];
      if (!HasCorners(f) || !(std::fabs(FacingDot(f, g.NormCalc)) > kFacing)) continue;
      if (!UsableSlot(f.nT) || !FiniteMapping(f)) continue;
      TextureSlot& dst = Scene.Textures[f.nT];
      if (!PasteFace(S, g, src, f, dst, i, &logged[i])) continue;
      Render.FreeTexture(f.nT);
      Render.CreateTexture(f.nT, dst.Width, dst.Height, (char*)dst.Pixels, dst.Width, dst.Height, 0);
      AddNT(f.nT);
    }
  }
}
