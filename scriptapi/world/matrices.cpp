#include "scriptapi/world/matrices.h"

#include "foundation/globals.h"  // Required for: MVIEW
#include "foundation/matrix.h"
#include "render/api.h"          // Required for: Render
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"  // Required for: WORLD_VIEW ... VIEW_PROJ_VIEWPORT
#include "scriptapi/view.h"         // Required for: SetViewMatrix()

namespace {

// z' and w' of p by m, undivided.
void DepthOf(const CMatrix& m, const float* p, float* z, float* w) {
  const float* e = m.m;
  *w = p[0] * e[3] + p[1] * e[7] + p[2] * e[11] + e[15];
  *z = p[0] * e[2] + p[1] * e[6] + p[2] * e[10] + e[14];
}

int Transform(Variable* args, const CMatrix& m, const char* name) {
  if (float* v = ArgVector(args, 0, name)) ScriptTransformPoint(m, v);
  return 0;
}

int Load(Variable* args, const CMatrix& m, const char* name) {
  if (float* out = ArgMatrix(args, 0, name)) ScriptMatrixFromCMatrix(out, m);
  return 0;
}

// The view from eye c along t - c turned by roll degrees, from the identity;
// false, refused, when a vector cannot be read.
bool CameraTarget(Variable* args, const char* name, CMatrix* view) {
  const float* c = ArgVector(args, 0, name);
  const float* t = c ? ArgVector(args, 1, name) : nullptr;
  if (!t) return false;
  view->Id();
  view->View(CVector{c[0], c[1], c[2]}, CVector{t[0] - c[0], t[1] - c[1], t[2] - c[2]}, ArgFloat(args, 2));
  return true;
}

}  // namespace

float ScriptTransformPoint(const CMatrix& m, float* p) {
  const float* e = m.m;
  const float x = p[0], y = p[1], z = p[2];
  const float w = x * e[3] + y * e[7] + z * e[11] + e[15];
  p[0] = (x * e[0] + y * e[4] + z * e[8] + e[12]) / w;
  p[1] = (x * e[1] + y * e[5] + z * e[9] + e[13]) / w;
  p[2] = (x * e[2] + y * e[6] + z * e[10] + e[14]) / w;
  return w;
}

int script_set_matrix_projection(Variable*) {
  if (Render.projSize[0] > 0 && Render.projSize[1] > 0) Render.SetProjection(Render.projSize[0], Render.projSize[1]);
  else Render.SetProjection();
  SetViewMatrix();
  return 0;
}

int script_set_matrix_projection_xy(Variable* args) {
  const int w = ArgInt(args, 0), h = ArgInt(args, 1);
  Render.SetProjection(w, h);
  Render.projSize[0] = w;
  Render.projSize[1] = h;
  SetViewMatrix();
  return 0;
}

int script_set_matrix_projection_ortho(Variable* args) {
  Render.SetOrthoProjection(ArgFloat(args, 0), ArgFloat(args, 1));
  return 0;
}

float script_get_Q(Variable*) { return Render.zFar / (Render.zFar - Render.zNear); }

int script_set_matrix_viewtc(Variable* args) {
  CMatrix view;
  if (CameraTarget(args, "setCameraTarget", &view)) Render.LoadViewMatrix(view);
  return 0;
}

int script_set_matrix_viewtc_mat(Variable* args) {
  const char* name = "getMatrixCameraTarget";
  CMatrix view;
  if (!CameraTarget(args, name, &view)) return 0;
  if (float* out = ArgMatrix(args, 3, name)) ScriptMatrixFromCMatrix(out, view);
  return 0;
}

int script_set_matrix_view(Variable*) {
  Render.LoadViewMatrix(MVIEW);
  return 0;
}

int script_set_matrix_world_id(Variable*) {
  Render.LoadWorldMatrixId();
  return 0;
}

int script_load_matrices(Variable*) {
  WORLD_VIEW = Render.world * Render.view;
  WORLD_VIEW_PROJ = WORLD_VIEW * Render.proj;
  WORLD_VIEW_PROJ_VIEWPORT = WORLD_VIEW_PROJ * Render.screen;
  VIEW_PROJ = Render.view * Render.proj;
  VIEW_PROJ_VIEWPORT = VIEW_PROJ * Render.screen;
  return 0;
}

int script_load_view(Variable* args) { return Load(args, Render.view, "loadView"); }
int script_load_proj(Variable* args) { return Load(args, Render.proj, "loadProj"); }
int script_load_viewport(Variable* args) { return Load(args, Render.screen, "loadViewport"); }
int script_load_viewproj(Variable* args) { return Load(args, VIEW_PROJ, "loadViewProj"); }
int script_load_viewprojviewport(Variable* args) { return Load(args, VIEW_PROJ_VIEWPORT, "loadViewProjViewport"); }

int script_mul_view(Variable* args) { return Transform(args, Render.view, "mulView"); }
int script_mul_world(Variable* args) { return Transform(args, Render.world, "mulWorld"); }
int script_mul_worldview(Variable* args) { return Transform(args, WORLD_VIEW, "mulWorldView"); }
int script_mul_viewproj(Variable* args) { return Transform(args, VIEW_PROJ, "mulViewProj"); }
int script_mul_viewprojport(Variable* args) { return Transform(args, VIEW_PROJ_VIEWPORT, "mulViewProjViewport"); }
int script_mul_worldviewprojport(Variable* args) {
  return Transform(args, WORLD_VIEW_PROJ_VIEWPORT, "mulWorldViewProjViewport");
}

float script_mul_viewz(Variable* args) {
  const float* v = ArgVector(args, 0, "mulViewZ");
  if (!v) return 0;
  const float* m = Render.view.m;
  return v[0] * m[2] + v[1] * m[6] + v[2] * m[10] + m[14];
}

float script_mul_viewprojz(Variable* args) {
  const float* v = ArgVector(args, 0, "mulViewProjZ");
  if (!v) return 0;
  float z, w;
  DepthOf(VIEW_PROJ, v, &z, &w);
  return z / w;
}

float script_mul_viewprojportz(Variable* args) {
  float* v = ArgVector(args, 0, "mulViewProjViewportZ");
  if (!v) return 0;
  float z, w;
  DepthOf(VIEW_PROJ, v, &z, &w);
  ScriptTransformPoint(VIEW_PROJ_VIEWPORT, v);
  return z / w;
}

float script_mul_viewprojrhw(Variable*) { return 1.0f; }

int script_interpole(Variable* args) {
  const char* name = "interpolation";
  float* res = ArgVector(args, 0, name);
  const float* a = res ? ArgVector(args, 1, name) : nullptr;
  const float* b = a ? ArgVector(args, 2, name) : nullptr;
  if (!b) return 0;
  const float t = ArgFloat(args, 3);
  for (int k = 0; k < 3; ++k) res[k] = a[k] + (b[k] - a[k]) * t;
  return 0;
}
