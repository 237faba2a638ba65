// The matrix, vector and screen utilities: inverses against the closed form
// of a rotation and a move, bases from two axes, fast lengths and the zero
// vector, the segment crossing, the colour packing, the added-object queries
// and the wait for parallel functions ended by a stop request.
#include <math.h>
#include <string.h>

#include <vector>

#include "platform/duzod/startup.h"  // Required for: Inches, Inches_w, Inches_h, DesktopScale
#include "script/execute.h"  // Required for: function_in_execution
#include "script/stop.h"     // Required for: ScriptRequestStop(), ScriptClearStop()
#include "scriptapi/builtin.h"
#include "scriptapi/world/utilities.h"
#include "world_fixture.h"

namespace {

using world::Args;

class Utilities : public world::WorldTest {};

// Script matrix of a turn by a about z, then a move by t (script elements 3, 7, 11).
void TurnAndMove(float* s, double a, const double* t) {
  const float c = float(cos(a)), n = float(sin(a));
  const float m[16] = {c, -n, 0, float(t[0]), n, c, 0, float(t[1]), 0, 0, 1, float(t[2]), 0, 0, 0, 1};
  memcpy(s, m, sizeof m);
}

TEST_F(Utilities, InversesAndTransposes) {
  // The inverse of [R t] is [Rt -Rt t], in the script's column layout.
  const double a = 0.7, t[3] = {5, 6, 7};
  float s[16];
  TurnAndMove(s, a, t);
  Args m;
  m.M(s);
  script_invmatrix(m);
  const double c = cos(a), n = sin(a);
  const double want[16] = {c, n, 0, -(c * t[0] + n * t[1]), -n, c, 0, -(-n * t[0] + c * t[1]), 0, 0, 1, -t[2],
                           0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(m.D(0)[k], want[k], 1e-5) << k;
  Args r;
  r.M(s);
  script_inv3x3matrix(r);
  EXPECT_EQ((std::vector<float>{r.D(0)[3], r.D(0)[7], r.D(0)[11], r.D(0)[15]}), (std::vector<float>{0, 0, 0, 1}));
  Args p;
  p.M(s);
  script_transposematrix(p);
  EXPECT_FLOAT_EQ(p.D(0)[12], 5);
  EXPECT_FLOAT_EQ(p.D(0)[3], 0);
  // The renderer's matrices, transposed into the script's layout.
  Render.view.Id();
  Render.view.m[12] = 9;
  Args v;
  v.Out();
  script_getviewmatrix(v);
  EXPECT_FLOAT_EQ(v.D(0)[3], 9);
  Render.view.Id();
  script_getprojmatrix(v);
  script_getviewportmatrix(v);
  EXPECT_FLOAT_EQ(v.D(0)[3], Render.screen.m[12]);
}

TEST_F(Utilities, BasesFromTwoAxes) {
  Args id;
  id.V(2, 0, 0).V(0, 0, 5).Out();
  script_get_matrix_vectors(id);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(id.D(2)[k], k % 5 == 0 ? 1 : 0, 1e-5) << k;
  Args o;
  o.V(1, 2, 3).V(0, 1, 0).V(1, 0, 0).Out();
  script_get_matrix_vectors_origin(o);
  Args t;
  t.M(o.D(3)).Out(3);
  script_get_matrix_trans(t);
  world::ExpectVector(t.Vec(1), {1, 2, 3}, "origin");
  // Columns X = (0, 1, 0), Y = normalised (uz x X) = (0, 0, 1), Z = X x Y = (1, 0, 0).
  const float* s = o.D(3);
  world::ExpectVector(CVector{s[0], s[4], s[8]}, {0, 1, 0}, "X");
  world::ExpectVector(CVector{s[1], s[5], s[9]}, {0, 0, 1}, "Y");
  world::ExpectVector(CVector{s[2], s[6], s[10]}, {1, 0, 0}, "Z");
  Args e;
  e.V(2, 0, 0).V(0, 0, 5).Out(3);
  script_get_eulers_vectors(e);
  world::ExpectVector(e.Vec(2), {0, 0, 0}, "no turn");
  Args em;
  em.M(id.D(2)).Out(3);
  script_get_matrix_eulers(em);
  world::ExpectVector(em.Vec(1), {0, 0, 0}, "identity's angles");
}

TEST_F(Utilities, LengthsAndNormalisation) {
  Args v;
  v.V(3, 4, 0);
  EXPECT_NEAR(script_normalise_ret(v), 5, 1e-5);
  world::ExpectVector(v.Vec(0), {0.6f, 0.8f, 0}, "normalised");
  const struct {
    CVector v;
    float length;
  } rows[] = {{{0, 0, 0}, 0}, {{1e-20f, 0, 0}, 0}, {{0, 0, -2}, 2}, {{1, 1, 1}, 1.7320508f}};
  for (const auto& r : rows) {
    EXPECT_NEAR(script_norme(Args().V(r.v.x, r.v.y, r.v.z)), r.length, 1e-5) << r.length;
    Args z;
    z.V(r.v.x, r.v.y, r.v.z);
    EXPECT_NEAR(script_normalise_ret(z), r.length, 1e-5);
  }
  Args zero;
  zero.V(0, 0, 0);
  EXPECT_EQ(script_normalise_ret(zero), 0);
  world::ExpectVector(zero.Vec(0), {0, 0, 0}, "zero kept");
  script_normalise(zero);
  EXPECT_TRUE(isnan(zero.D(0)[0]));  // no zero guard
  Args b;
  b.V(0, 0, 1).Out(3);
  script_base1(b);
  EXPECT_NEAR(b.Vec(1).x * 0 + b.Vec(1).y * 0 + b.Vec(1).z, 0, 1e-5);
  EXPECT_NEAR(script_norme(static_cast<Variable*>(b) + 1), 1, 1e-5);
  script_base2(b);
  EXPECT_NEAR(b.Vec(1).z, 0, 1e-5);
}

TEST_F(Utilities, SegmentsCrossOrKeepThePoint) {
  const struct {
    float a[4], b[4];
    int result;
    float x, y;
  } rows[] = {{{0, 0, 2, 2}, {0, 2, 2, 0}, 1, 1, 1},
              {{0, 0, 2, 0}, {0, 1, 2, 1}, 0, 1, 1},  // parallel
              {{0, 0, 1, 0}, {3, -1, 3, 1}, 0, 1, 1},  // beyond A's end
              {{0, 0, 4, 0}, {3, -1, 3, 1}, 1, 3, 0},
              {{0, 0, 0, 0}, {3, -1, 3, 1}, 0, 3, 0}};  // a point: not a number
  for (const auto& r : rows) {
    SCOPED_TRACE(r.result);
    Args a;
    for (float f : r.a) a.F(f);
    for (float f : r.b) a.F(f);
    EXPECT_EQ(script_int_seg(a), r.result);
    EXPECT_NEAR(script_int_seg_x(Args()), r.x, 1e-5);
    EXPECT_NEAR(script_int_seg_y(Args()), r.y, 1e-5);
  }
}

TEST_F(Utilities, ColoursPackIntoFloats) {
  EXPECT_FLOAT_EQ(script_rgb_value(Args().F(0).F(0).F(0).F(0.5f)), 0.5f);
  EXPECT_FLOAT_EQ(script_rgb_value(Args().F(1).F(0).F(0).F(0)), 1.0f / 16777216);
  EXPECT_FLOAT_EQ(script_rgb_value16(Args().F(0.5f).F(0.25f)), 0.5f / 256 + 0.25f);
  const struct {
    float v;
    std::vector<float> want;
  } rows[] = {{0.5f, {0, 0.5f, 0}}, {0, {1, 0, 0}}, {0.25f / 256, {0.25f, 0, 0}}};
  for (const auto& r : rows) {
    Args c;
    c.F(r.v).V(9, 9, 9);
    script_value16_rgb(c);
    EXPECT_EQ((std::vector<float>{c.D(1)[0], c.D(1)[1], c.D(1)[2]}), r.want) << r.v;
  }
  // A vector's three floats only: nothing past them.
  Args c;
  c.F(0.5f).V(9, 9, 9);
  c.D(1)[3] = 7;
  script_value_rgb(c);
  EXPECT_FLOAT_EQ(c.D(1)[3], 7);
  EXPECT_FLOAT_EQ(c.D(1)[0], 0);  // frc of the positive whole 8388608
}

TEST_F(Utilities, AddedObjectQueriesAndTheCloneValues) {
  const int w = World({0, 0, 0});
  CObject3D* o = Scene.World[w];
  o->Init(3, 1);
  o->Vertices[0].Stok = CVector{0, -2, 0};
  o->Vertices[1].Stok = CVector{0, 4.5f, 0};
  o->Vertices[2].Stok = CVector{0, 1, 0};
  EXPECT_FLOAT_EQ(script_get_world_distance_ground(Args().I(w)), 4.5f);
  EXPECT_FLOAT_EQ(script_get_world_distance_ground(Args().I(w + 1)), 0.0f);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(ErrorFn(), "getWorldDistanceToGround");
  Clear();
  const int a = Added({1, 2, 3}, {10, 20, 30});
  EXPECT_FLOAT_EQ(script_get_added_distance_ground(Args().I(a)), -10000.0f);
  Args p;
  p.I(a).Out(3);
  script_get_positionadded(p);
  world::ExpectVector(p.Vec(1), {1, 2, 3}, "position");
  Scene.Added[a]->Flags |= 512;
  Scene.Added[a]->M.Id();
  Scene.Added[a]->M.m[12] = 8;
  script_get_positionadded(p);
  world::ExpectVector(p.Vec(1), {8, 0, 0}, "placed through its matrix");
  script_get_rotationadded(p);
  world::ExpectVector(p.Vec(1), {10, 20, 30}, "rotation");
  EXPECT_EQ(script_get_tag(Args().I(a).S("PLAYER")), 0);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_get_tag(Args().I(a + 1).S("PLAYER")), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  Clear();
  Args q;
  q.Out(3).Out(3).Out();
  script_get_position(q);
  script_get_rotation(static_cast<Variable*>(q) + 1);
  script_get_matrix(static_cast<Variable*>(q) + 2);
  world::ExpectVector(q.Vec(0), {0, 0, 0}, "clone position");
  world::ExpectVector(q.Vec(1), {0, 0, 0}, "clone rotation");
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(q.D(2)[k], k % 5 == 0 ? 1 : 0) << k;
}

TEST_F(Utilities, ScreenValues) {
  RENDERX = 1024, RENDERY = 768;
  Render.SetParams(9, 13);
  EXPECT_EQ(script_get_screen_x(Args()), 1024);
  EXPECT_EQ(script_get_screen_y(Args()), 768);
  EXPECT_EQ(script_get_screen_x2(Args()), Render.GetWidth());
  EXPECT_EQ(script_get_screen_y2(Args()), Render.GetHeight());
  const float inches = Inches, w = Inches_w, h = Inches_h, desktop = DesktopScale;
  Inches = 15, Inches_w = 96, Inches_h = 72, DesktopScale = 2;
  EXPECT_FLOAT_EQ(script_get_desktop_scale(Args()), 2 * Render.displayScale);
  EXPECT_FLOAT_EQ(script_get_screen_scale(Args()), 15 * 0.00049407117f * Render.displayScale * 120);
  EXPECT_FLOAT_EQ(script_get_screen_inches(Args()), 15);
  EXPECT_FLOAT_EQ(script_get_screen_dpi(Args()), 96);
  Inches = inches, Inches_w = w, Inches_h = h, DesktopScale = desktop;
}

// A parallel function that never ends would hold the wait for ever: a stop
// request ends it, as it ends long runs.
TEST_F(Utilities, AStopRequestEndsTheWaitForParallelFunctions) {
  Program program(16);
  Fonction f;
  f.program = &program;
  Fonction* kept = function_in_execution;
  function_in_execution = &f;
  EXPECT_EQ(script_waitth(Args()), 0);  // none running
  program.parallel_running[2] = 1;
  ScriptRequestStop();
  EXPECT_EQ(script_waitth(Args()), 0);
  ScriptClearStop();
  program.parallel_running[2] = 0;
  function_in_execution = kept;
  f.program = nullptr;
}

}  // namespace
