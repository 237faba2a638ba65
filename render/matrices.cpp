// Matrices of the interface: the projection builders, the world, view and projection
// loaders (kept as passed and in the back end's convention), projection of points to
// the screen, the pick ray through a pixel and the frustum's corner rays.
#include <math.h>    // Required for: tanf()
#include <string.h>  // Required for: memset()

#include "render/api.h"
#include "render/backend.h"
#include "render/intrange.h"

namespace {

void Zero(CMatrix* m) { memset(m->m, 0, sizeof m->m); }

// The back end's y axis points the other way: the second column is negated.
CMatrix FlipY(const CMatrix& m) {
  CMatrix r = m;
  r.m[1] = -r.m[1];
  r.m[5] = -r.m[5];
  r.m[9] = -r.m[9];
  r.m[13] = -r.m[13];
  return r;
}

// Left-handed perspective with depth 0 at the near plane and 1 at the far plane.
void Perspective(CMatrix* m, float xs, float ys, float zn, float zf) {
  Zero(m);
  m->m[0] = xs;
  m->m[5] = ys;
  m->m[10] = zf / (zf - zn);
  m->m[11] = 1;
  m->m[14] = -zn * zf / (zf - zn);
}

// p x m, divided by the resulting w (left as it is when w is 0).
CVector4 Through(const CVector4& p, const CMatrix& m) {
  CVector4 r = p * m;
  if (r.w != 0) {
    float k = 1 / r.w;
    r.x *= k;
    r.y *= k;
    r.z *= k;
    r.w = 1;
  }
  return r;
}

float Ratio(float a, float b) { return b != 0 ? a / b : 0; }

// ---- OpenGL flavour ----
// OpenGL's view space looks down -z with y up: the view matrix with its second
// and third columns negated.
CMatrix FlipYZ(const CMatrix& m) {
  CMatrix r = m;
  static const int kNegated[8] = {1, 2, 5, 6, 9, 10, 13, 14};
  for (int k : kNegated) r.m[k] = -r.m[k];
  return r;
}

// OpenGL's perspective for a vertical angle in degrees: clip depth -1 at the near
// plane and 1 at the far plane.
void PerspectiveGL(CMatrix* m, float xs, float ys, float zn, float zf) {
  Zero(m);
  m->m[0] = xs;
  m->m[5] = ys;
  m->m[10] = -(zf + zn) / (zf - zn);
  m->m[11] = -1;
  m->m[14] = zn * -2 * zf * (1 / (zf - zn));
}

// P and F take the matrix; the screen projection S has elements 0, 5 and 10 negated.
void StoreProjectionGL(C3DAPIBASE* api, const CMatrix& m) {
  api->apiProj = m;
  api->projCopy = m;
  api->proj = m;
  api->proj.m[0] = -m.m[0];
  api->proj.m[5] = -m.m[5];
  api->proj.m[10] = -m.m[10];
}

// The vertical angle in degrees that a focal length gives over h pixels.
float FocalAngle(float focal, float h) {
  const float a = atanf(h / (2 * focal)) * 720.0f;
  return (float)((double)a * 0.15915507752443828);
}

// Perspective of a vertical angle over w x h pixels; surfaces asked to be square
// (state 77 at 0) take xs = ys.
void SetPerspectiveGL(C3DAPIBASE* api, float angle, float w, float h) {
  const float t = tanf(angle * 0.008726647f);
  const float ys = 1 / t;
  const bool square = api->surface >= 0 && api->surface < RENDER_SURFACES &&
                      api->getState(74) != RENDER_TARGET_WINDOW && api->getState(77) == 0;
  const float xs = square ? ys : h / (api->screenRatio * w * t);
  CMatrix m;
  PerspectiveGL(&m, xs, ys, api->zNear, api->zFar);
  StoreProjectionGL(api, m);
}

// P(xs, ys) into proj, apiProj and projCopy. xs keeps the aspect of w x h pixels
// unless a surface asks for square projections (state 77 at 0); then xs = ys.
void LoadPerspective(C3DAPIBASE* api, float ys, float w, float h) {
  float xs = ys;
  if (api->surface == -1 || api->getState(77) != 0) xs = h * ys / (w * api->screenRatio);
  Perspective(&api->proj, xs, ys, api->zNear, api->zFar);
  api->apiProj = api->proj;
  api->projCopy = api->proj;
}

}  // namespace

// ---------------------------------------------------------------------------
// Free builders.

void MatrixOrthoLH(CMatrix* m, float w, float h, float zn, float zf) {
  if (!m) return;
  Zero(m);
  m->m[0] = 2 / w;
  m->m[5] = 2 / h;
  m->m[10] = 1 / (zf - zn);
  m->m[14] = zn / (zn - zf);
  m->m[15] = 1;
}

void MatrixOrthoLHS(CMatrix* m, float w, float h, float zn, float zf) {
  if (!m) return;
  MatrixOrthoLH(m, w, h, zn, zf);
  m->m[5] = -2 / h;
}

void MatrixPerspectiveFovLH(CMatrix* m, float fovy, float aspect, float zn, float zf) {
  if (!m) return;
  float t = tanf(fovy / 2);
  Zero(m);
  m->m[0] = 1 / t / aspect;
  m->m[5] = 1 / t;
  m->m[10] = zf / (zf - zn);
  m->m[11] = 1;
  m->m[14] = -zn * zf / (zf - zn);
}

void OrthoMatrix(CMatrix* m, float l, float r, float b, float t, float zn, float zf, float s) {
  if (!m) return;
  Zero(m);
  m->m[0] = 2 * s / (r - l);
  m->m[5] = 2 * s / (t - b);
  m->m[12] = (r + l) * s / (l - r);
  m->m[13] = (t + b) * s / (b - t);
  m->m[10] = s / (zf - zn);
  m->m[14] = -zn * s / (zf - zn);
  m->m[11] = 1;
  m->m[15] = 0;
}

// ---------------------------------------------------------------------------
// Projections. The perspective setters leave the matrices unchanged for a size
// that is not positive.

void C3DAPIBASE::SetProjection() {
  UpdateLines();
  if (width <= 0 || height <= 0) return;
  if (getState(74) == RENDER_TARGET_WINDOW) projSize[0] = projSize[1] = -1;
  if (RenderOpenGL()) {
    SetPerspectiveGL(this, FocalAngle(focal, (float)height), (float)width, (float)height);
    return;
  }
  apiWorld.Id();
  apiView.Id();
  LoadPerspective(this, 2 * focal / static_cast<float>(height), static_cast<float>(width), static_cast<float>(height));
}

void C3DAPIBASE::SetProjection2() {
  UpdateLines();
  if (width <= 0 || height <= 0) return;
  if (RenderOpenGL()) {
    SetPerspectiveGL(this, FocalAngle(focal, (float)height), (float)width, (float)height);
    return;
  }
  LoadPerspective(this, 2 * focal / static_cast<float>(height), static_cast<float>(width), static_cast<float>(height));
  if (surface == -1) BuildProj2D(static_cast<float>(width), static_cast<float>(height));
}

void C3DAPIBASE::SetProjection(int w, int h) {
  UpdateLines();
  if (getState(74) == RENDER_TARGET_WINDOW) {
    projSize[0] = w;
    projSize[1] = h;
    w = TruncatedInt(static_cast<float>(w) + 2 * primaryMargin);
  }
  if (w <= 0 || h <= 0) return;
  if (RenderOpenGL()) {
    SetPerspectiveGL(this, FocalAngle(focal, (float)h), (float)w, (float)h);
    return;
  }
  apiWorld.Id();
  apiView.Id();
  LoadPerspective(this, 2 * focal / static_cast<float>(h), static_cast<float>(w), static_cast<float>(h));
  if (surface == -1) BuildProj2D(static_cast<float>(w), static_cast<float>(h));
}

void C3DAPIBASE::SetProjection2(int w, int h) {
  UpdateLines();
  if (w <= 0 || h <= 0) return;
  if (RenderOpenGL()) {
    SetPerspectiveGL(this, FocalAngle(focal, (float)h), (float)w, (float)h);
    return;
  }
  LoadPerspective(this, 2 * focal / static_cast<float>(h), static_cast<float>(w), static_cast<float>(h));
}

// Full vertical field of view in degrees (0.008726647 is half a degree in radians).
void C3DAPIBASE::SetProjectionFov(float angle) {
  UpdateLines();
  if (width <= 0 || height <= 0) return;
  if (RenderOpenGL()) {
    SetPerspectiveGL(this, angle, (float)width, (float)height);
    return;
  }
  apiWorld.Id();
  apiView.Id();
  LoadPerspective(this, 1 / tanf(angle * 0.008726647f), static_cast<float>(width), static_cast<float>(height));
}

void C3DAPIBASE::SetProjectionFov(float angle, float aspect) {
  UpdateLines();
  if (RenderOpenGL()) {
    const float t = tanf(angle * 0.008726647f);
    CMatrix m;
    PerspectiveGL(&m, 1 / (aspect * t), 1 / t, zNear, zFar);
    StoreProjectionGL(this, m);
    return;
  }
  apiWorld.Id();
  apiView.Id();
  float c = 1 / tanf(angle * 0.008726647f);
  Perspective(&proj, c / aspect, c, zNear, zFar);
  apiProj = proj;
  projCopy = proj;
}

void C3DAPIBASE::SetOrthoProjection(float w, float h) {
  if (RenderOpenGL()) {
    CMatrix m;
    MatrixOrthoLH(&m, w, h, zNear, zFar);
    m.m[0] = -m.m[0];
    m.m[5] = -m.m[5];
    m.m[10] = -m.m[10];
    apiProj = projCopy = proj = m;
    return;
  }
  MatrixOrthoLH(&proj, w, h, zNear, zFar);
  apiProj = proj;
  projCopy = proj;
}

void C3DAPIBASE::SetProjection2D(float x, float y, float w, float h, float zn, float zf, float s) {
  UpdateLines();
  apiWorld.Id();
  apiView.Id();
  Zero(&apiProj);
  apiProj.m[0] = 2 * s / w;
  apiProj.m[5] = -2 * s / h;
  apiProj.m[12] = -(2 * x + w) * s / w;
  apiProj.m[13] = (2 * y + h) * s / h;
  apiProj.m[10] = s / (zf - zn);
  apiProj.m[14] = -zn * s / (zf - zn);
  apiProj.m[11] = 1;
  apiProj.m[15] = 0;
  if (RenderOpenGL()) {
    // Shaders and the screen projection share it; the view is the identity.
    apiProj.m[15] = 1;
    proj = apiProj;
    view.Id();
    apiWorld.Id();
  }
}

void C3DAPIBASE::SetScreenRatio(float r) { screenRatio = r; }

// ---------------------------------------------------------------------------
// Loaders.

void C3DAPIBASE::LoadProjMatrix(const CMatrix& m) {
  UpdateLines();
  proj = m;
  if (!RenderOpenGL()) apiProj = m;  // OpenGL: only points projected to the screen follow
}

void C3DAPIBASE::LoadViewMatrix(const CMatrix& m) {
  UpdateLines();
  view = m;
  apiView = RenderOpenGL() ? FlipYZ(m) : FlipY(m);
  viewCopy = apiView;
}

void C3DAPIBASE::LoadModelViewMatrix(const CMatrix& m) {
  if (RenderOpenGL()) return;
  UpdateLines();
  apiView = FlipY(m);
}

void C3DAPIBASE::LoadWorldMatrix(const CMatrix& m) {
  UpdateLines();
  world = m;
  worldCopy = m;
  apiWorld = m * reflection;
}

void C3DAPIBASE::LoadWorldMatrixId() {
  CMatrix id;
  id.Id();
  LoadWorldMatrix(id);
}

void C3DAPIBASE::LoadReflectionMatrix(const CMatrix& m) { reflection = m; }

void C3DAPIBASE::LoadMainMatrix2D(const CMatrix& m) { matrix2D = m; }

void C3DAPIBASE::LoadMatrix2D(const CMatrix& m) {
  UpdateLines();
  apiView = m * matrix2D;
  if (RenderOpenGL()) view = apiView;
}

CMatrix C3DAPIBASE::GetViewProj() { return apiView * apiProj; }

void C3DAPIBASE::CalcViewProj(CMatrix* out) {
  if (!out) return;
  if (RenderOpenGL()) *out = FlipYZ(view) * projCopy;
  else *out = FlipY(view) * proj;
}

// ---------------------------------------------------------------------------
// Points, picking and the frustum.

float* C3DAPIBASE::GetFrustum() {
  const CMatrix inverse = view.Inverse4x4();
  const CVector right = inverse.row(0), upward = inverse.row(1), forward = inverse.row(2), eye = inverse.row(3);
  const float ix = Ratio(1, projCopy.m[0]), iy = Ratio(1, projCopy.m[5]);
  const CVector corners[5] = {
      eye,
      eye + forward - right * ix - upward * iy,
      eye + forward + right * ix - upward * iy,
      eye + forward + right * ix + upward * iy,
      eye + forward - right * ix + upward * iy,
  };
  float* out = new float[15];
  for (int i = 0; i < 5; ++i) {
    out[3 * i] = corners[i].x;
    out[3 * i + 1] = corners[i].y;
    out[3 * i + 2] = corners[i].z;
  }
  return out;
}

CVector4 C3DAPIBASE::Project2D(const CVector& p) {
  CVector4 v;
  v.Init(p);
  v = Through(v, RenderOpenGL() ? apiWorld : world);  // OpenGL: with the reflection
  v = Through(v, view);
  v = Through(v, proj);
  v = Through(v, screen);
  v.w = 1;
  return v;
}

CVector C3DAPIBASE::Project(const CVector& p) {
  CVector4 v = Project2D(p);
  return CVector{v.x, v.y, v.z};
}

namespace {

// The world point at view depth 1 on the ray through normalised coordinates.
CVector Pick(const CMatrix& apiProj, const CMatrix& apiView, float nx, float ny) {
  const float px = Ratio(nx, apiProj.m[0]);
  const float py = Ratio(ny, apiProj.m[5]);
  const CMatrix inverse = apiView.Inverse4x4();
  return inverse.row(0) * px + inverse.row(1) * py + inverse.row(2) + inverse.row(3);
}

}  // namespace

namespace {

// OpenGL: (dx, dy, 1) in the engine's view space (y down), back to world space.
CVector PickGL(const C3DAPIBASE& api, float nx, float ny) {
  const CVector4 p = {Ratio(nx, api.apiProj.m[0]), Ratio(ny, api.apiProj.m[5]), 1, 1};
  const CVector4 r = p * api.view.Inverse4x4();
  return CVector{r.x, r.y, r.z};
}

}  // namespace

CVector C3DAPIBASE::PickVecteur(float x, float y) {
  if (RenderOpenGL())
    return PickGL(*this, Ratio(2 * x, (float)width) - 1, Ratio(2 * y, (float)height) - 1);
  const float nx = Ratio(2 * x, static_cast<float>(width)) - 1;
  const float ny = 1 - Ratio(2 * y, static_cast<float>(height));
  return Pick(apiProj, apiView, nx, ny);
}

CVector C3DAPIBASE::PickVecteur(float x, float y, int w, int h) {
  const float m = primaryMargin;
  if (RenderOpenGL())
    return PickGL(*this, Ratio(2 * (x + m), (float)w + 2 * m) - 1, Ratio(2 * y, (float)h) - 1);
  const float nx = Ratio(2 * (x + m), static_cast<float>(w) + 2 * m) - 1;
  const float ny = 1 - Ratio(2 * y, static_cast<float>(h));
  return Pick(apiProj, apiView, nx, ny);
}
