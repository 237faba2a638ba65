#include "scriptapi/world/utilities.h"

#include <math.h>
#include <time.h>  // Required for: nanosleep()

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"  // Required for: Inches, Inches_w, Inches_h, DesktopScale
#include "render/api.h"              // Required for: Render
#include "scene/properties.h"        // Required for: FSM_Cmp()
#include "scene/qel.h"
#include "script/stop.h"             // Required for: ScriptStopRequested(), ScriptCheckStop()
#include "scriptapi/builtin.h"

float Inter2D_Point[2] = {0, 0};
CVector clone_Coo = {0, 0, 0}, clone_Rot = {0, 0, 0};
CMatrix clone_M = [] {
  CMatrix m;
  m.Id();
  return m;
}();

namespace {

enum { SCRIPT_QUAD_BYTES = 16, PRIMARY = 13, TARGET_RECORD = 74 };
const float kSmallestNormal = 1.1754944e-38f;

// Script matrix argument k as a CMatrix; false, refused, when it cannot be read.
bool In(Variable* args, int k, const char* name, CMatrix* m, float** script) {
  *script = ArgMatrix(args, k, name);
  if (!*script) return false;
  CMatrixFromScriptMatrix(m, *script);
  return true;
}

int Out(Variable* args, int k, const char* name, const CMatrix& m) {
  if (float* s = ArgMatrix(args, k, name)) ScriptMatrixFromCMatrix(s, m);
  return 0;
}

CVector Unit(const CVector& v) {
  const float f = ScriptFastFactor(&v.x);
  return CVector{v.x * f, v.y * f, v.z * f};
}

CVector Cross(const CVector& a, const CVector& b) {
  return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The rotation whose rows are X, Y, Z from the axes ux and uz (args a and b).
bool Base(Variable* args, int a, int b, const char* name, CMatrix* m) {
  const float* ux = ArgVector(args, a, name);
  const float* uz = ux ? ArgVector(args, b, name) : nullptr;
  if (!uz) return false;
  const CVector x = Unit(CVector{ux[0], ux[1], ux[2]});
  const CVector z0 = Unit(CVector{uz[0], uz[1], uz[2]});
  const CVector y = Unit(Cross(z0, x));
  const CVector z = Unit(Cross(x, y));
  m->Id();
  const CVector rows[3] = {x, y, z};
  for (int r = 0; r < 3; ++r) m->m[4 * r] = rows[r].x, m->m[4 * r + 1] = rows[r].y, m->m[4 * r + 2] = rows[r].z;
  return true;
}

int BaseOf(Variable* args, int which, const char* name) {
  const float* v = ArgVector(args, 0, name);
  float* res = v ? ArgVector(args, 1, name) : nullptr;
  if (!res) return 0;
  CVector out;
  out.Base(CVector{v[0], v[1], v[2]}, which);
  res[0] = out.x, res[1] = out.y, res[2] = out.z;
  return 0;
}

// t - trunc(t) above 0, t + 1 - trunc(t) otherwise (1 for 0).
float Frc(float t) { return t > 0 ? t - truncf(t) : t + 1 - truncf(t); }

// Colour components c of argument 1: three floats, and w when it holds four.
float* Colour(Variable* args, const char* name, bool* four) {
  float* c = ArgVector(args, 1, name);
  *four = c && args[1].size >= SCRIPT_QUAD_BYTES;
  return c;
}

float Ground(CObject3D* o) {
  float top = -10000.0f;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].Stok.y > top) top = o->Vertices[i].Stok.y;
  return top;
}

int WriteVector(Variable* args, int k, const char* name, const CVector& v) {
  if (float* out = ArgVector(args, k, name)) out[0] = v.x, out[1] = v.y, out[2] = v.z;
  return 0;
}

bool PrimaryDrawn() { return Render.getState(TARGET_RECORD) == PRIMARY || Render.getState(TARGET_RECORD) < 0; }

}  // namespace

float ScriptFastLength(const float* v) {
  const float x = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (!(x >= kSmallestNormal)) return 0;
  const float r = _M_invsqrtf(x);
  return x * r * (3 - x * r * r) * 0.5f;
}

float ScriptFastFactor(const float* v) {
  const float x = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const float r = _M_invsqrtf(x);
  return r * (3 - x * r * r) * 0.5f;
}

int script_invmatrix(Variable* args) {
  CMatrix m;
  float* s;
  if (In(args, 0, "inverseMatrix", &m, &s)) ScriptMatrixFromCMatrix(s, m.Inverse4x4());
  return 0;
}

int script_inv3x3matrix(Variable* args) {
  CMatrix m;
  float* s;
  if (!In(args, 0, "inverse3x3Matrix", &m, &s)) return 0;
  CMatrix inv = m.Inverse3x3();
  inv.m[3] = inv.m[7] = inv.m[11] = 0;
  inv.m[12] = inv.m[13] = inv.m[14] = 0;
  inv.m[15] = 1;
  ScriptMatrixFromCMatrix(s, inv);
  return 0;
}

int script_transposematrix(Variable* args) {
  CMatrix m;
  float* s;
  if (In(args, 0, "tranposeMatrix", &m, &s)) ScriptMatrixFromCMatrix(s, m.Transpose());
  return 0;
}

int script_getviewmatrix(Variable* args) { return Out(args, 0, "getView", Render.view); }
int script_getprojmatrix(Variable* args) { return Out(args, 0, "getProjection", Render.proj); }
int script_getviewportmatrix(Variable* args) { return Out(args, 0, "getViewport", Render.screen); }

int script_get_matrix_eulers(Variable* args) {
  const char* name = "getEulersMatrix";
  CMatrix m;
  float* s;
  if (!In(args, 0, name, &m, &s)) return 0;
  CVector e;
  ConvertMatrixToEulersVector(m, &e);
  return WriteVector(args, 1, name, e);
}

int script_get_matrix_trans(Variable* args) {
  const char* name = "getTranslationMatrix";
  const float* s = ArgMatrix(args, 0, name);
  return s ? WriteVector(args, 1, name, CVector{s[3], s[7], s[11]}) : 0;
}

int script_get_matrix_vectors(Variable* args) {
  CMatrix m;
  if (Base(args, 0, 1, "getMatrixBaseVectors", &m)) Out(args, 2, "getMatrixBaseVectors", m);
  return 0;
}

int script_get_matrix_vectors_origin(Variable* args) {
  const char* name = "getMatrixBaseVectorsOrigin";
  const float* o = ArgVector(args, 0, name);
  CMatrix m;
  if (!o || !Base(args, 1, 2, name, &m)) return 0;
  m.m[12] = o[0], m.m[13] = o[1], m.m[14] = o[2];
  return Out(args, 3, name, m);
}

int script_get_eulers_vectors(Variable* args) {
  const char* name = "getEulersBaseVectors";
  CMatrix m;
  if (!Base(args, 0, 1, name, &m)) return 0;
  CVector e;
  ConvertMatrixToEulersVector(m, &e);
  return WriteVector(args, 2, name, e);
}

float script_norme(Variable* args) {
  const float* v = ArgVector(args, 0, "norme");
  return v ? ScriptFastLength(v) : 0;
}

int script_normalise(Variable* args) {
  if (float* v = ArgVector(args, 0, "normalise")) {
    const float f = ScriptFastFactor(v);
    for (int k = 0; k < 3; ++k) v[k] *= f;
  }
  return 0;
}

float script_normalise_ret(Variable* args) {
  float* v = ArgVector(args, 0, "valuenormalize");
  if (!v) return 0;
  const float length = ScriptFastLength(v);
  if (length == 0) return 0;
  const float f = ScriptFastFactor(v);
  for (int k = 0; k < 3; ++k) v[k] *= f;
  return length;
}

int script_base1(Variable* args) { return BaseOf(args, 0, "base1"); }
int script_base2(Variable* args) { return BaseOf(args, 1, "base2"); }

int script_int_seg(Variable* args) {
  const float ax1 = ArgFloat(args, 0), ay1 = ArgFloat(args, 1), ax2 = ArgFloat(args, 2), ay2 = ArgFloat(args, 3);
  const float bx1 = ArgFloat(args, 4), by1 = ArgFloat(args, 5), bx2 = ArgFloat(args, 6), by2 = ArgFloat(args, 7);
  const float la = sqrtf((ax2 - ax1) * (ax2 - ax1) + (ay2 - ay1) * (ay2 - ay1));
  const float lb = sqrtf((bx2 - bx1) * (bx2 - bx1) + (by2 - by1) * (by2 - by1));
  const float nax = (ay1 - ay2) / la, nay = (ax2 - ax1) / la;
  const float t = (nax * (ax1 - bx1) + nay * (ay1 - by1)) / (nax * (bx2 - bx1) + nay * (by2 - by1));
  if (!(t >= 0 && t <= 1)) return 0;
  const float nbx = (by1 - by2) / lb, nby = (bx2 - bx1) / lb;
  const float s = (nbx * (bx1 - ax1) + nby * (by1 - ay1)) / (nbx * (ax2 - ax1) + nby * (ay2 - ay1));
  if (!(s >= 0 && s <= 1)) return 0;
  Inter2D_Point[0] = ax1 + s * (ax2 - ax1);
  Inter2D_Point[1] = ay1 + s * (ay2 - ay1);
  return 1;
}

float script_int_seg_x(Variable*) { return Inter2D_Point[0]; }
float script_int_seg_y(Variable*) { return Inter2D_Point[1]; }

float script_rgb_value(Variable* args) {
  float v = ArgFloat(args, 0) / 16777216.0f;
  v += ArgFloat(args, 1) / 65536.0f;
  v += ArgFloat(args, 2) / 256.0f;
  v += ArgFloat(args, 3);
  return v;
}

float script_rgb_value16(Variable* args) { return ArgFloat(args, 0) / 256.0f + ArgFloat(args, 1); }

int script_value_rgb(Variable* args) {
  bool four = false;
  float* c = Colour(args, "ValueToRGB", &four);
  if (!c) return 0;
  const float v = ArgFloat(args, 0);
  c[0] = Frc(16777216.0f * v);
  c[1] = Frc(65536.0f * v) - c[0] / 256.0f;
  c[2] = Frc(256.0f * v) - c[1] / 256.0f;
  if (four) c[3] = Frc(v) - c[2] / 256.0f;
  return 0;
}

int script_value16_rgb(Variable* args) {
  bool four = false;
  float* c = Colour(args, "Value16ToRGB", &four);
  if (!c) return 0;
  const float v = ArgFloat(args, 0);
  c[0] = Frc(256.0f * v);
  c[1] = truncf(256.0f * v) / 256.0f;
  c[2] = 0;
  if (four) c[3] = 0;
  return 0;
}

int script_get_screen_x2(Variable*) { return Render.GetWidth(); }
int script_get_screen_y2(Variable*) { return Render.GetHeight(); }
int script_get_screen_x(Variable*) { return PrimaryDrawn() ? RENDERX : Render.GetWidth(); }
int script_get_screen_y(Variable*) { return PrimaryDrawn() ? RENDERY : Render.GetHeight(); }
float script_get_desktop_scale(Variable*) { return Render.displayScale * DesktopScale; }
float script_get_screen_scale(Variable*) {
  return Inches * 0.00049407117f * Render.displayScale * sqrtf(Inches_w * Inches_w + Inches_h * Inches_h);
}
float script_get_screen_inches(Variable*) { return Inches; }
float script_get_screen_dpi(Variable*) { return Inches_w; }

float script_get_world_distance_ground(Variable* args) {
  CObject3D* o = ScriptWorldObject(ArgInt(args, 0), "getWorldDistanceToGround");
  return o ? Ground(o) : 0.0f;
}

float script_get_added_distance_ground(Variable* args) {
  CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "getAddedDistanceToGround");
  return o ? Ground(o) : 0.0f;
}

int script_get_positionadded(Variable* args) {
  const char* name = "getPositionAnimAdded";
  CObject3D* o = ScriptAddedObject(ArgInt(args, 0), name);
  if (!o) return 0;
  const CVector p = (o->Flags & 512) ? CVector{o->M.m[12], o->M.m[13], o->M.m[14]} : o->Coo;
  return WriteVector(args, 1, name, p);
}

int script_get_rotationadded(Variable* args) {
  const char* name = "getRotationAnimAdded";
  CObject3D* o = ScriptAddedObject(ArgInt(args, 0), name);
  return o ? WriteVector(args, 1, name, o->Rot) : 0;
}

int script_get_tag(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ScriptAddedObject(n, "getAddedScriptTag")) return 0;
  return FSM_Cmp(ActualScene, n, ArgText(args, 1));
}

int script_get_position(Variable* args) { return WriteVector(args, 0, "getPosition", clone_Coo); }
int script_get_rotation(Variable* args) { return WriteVector(args, 0, "getRotation", clone_Rot); }
int script_get_matrix(Variable* args) { return Out(args, 0, "getMatrix", clone_M); }

int script_waitth(Variable*) {
  Fonction* f = ScriptCallingFunction();
  Program* program = f ? f->program : nullptr;
  if (!program) return 0;
  // A stop request (window closed, play stopped) ends the wait as it ends long runs.
  for (;;) {
    int running = 0;
    for (auto& r : program->parallel_running) running += r.load();
    if (running <= 0 || ScriptStopRequested()) return 0;
    ScriptCheckStop();
    const timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
}
