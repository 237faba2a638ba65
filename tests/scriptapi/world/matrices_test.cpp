// Matrices and point transforms as scripts use them: the products refreshed
// only when asked, script matrices transposed, the division by w' as floats,
// the depth reads, the projection size kept, the view of a script's own camera
// and the interpolation of vectors.
#include <math.h>

#include <vector>

#include "scriptapi/builtin.h"      // Required for: CMatrixFromScriptMatrix()
#include "scriptapi/script_anim.h"  // Required for: VIEW_PROJ and its kin
#include "scriptapi/world/matrices.h"
#include "world_fixture.h"

namespace {

using world::Args;

class Matrices : public world::WorldTest {
 protected:
  void TearDown() override {
    Render.view.Id();
    Render.world.Id();
    VIEW_PROJ.Id();
    VIEW_PROJ_VIEWPORT.Id();
    WORLD_VIEW.Id();
    WORLD_VIEW_PROJ.Id();
    WORLD_VIEW_PROJ_VIEWPORT.Id();
    WorldTest::TearDown();
  }
  static std::vector<float> Xyz(Args& a, int k) { return {a.D(k)[0], a.D(k)[1], a.D(k)[2]}; }
};

TEST_F(Matrices, PointsAreTransformedAndDividedByW) {
  // A turn of 90 degrees about z and a move by (1, 2, 3): last column (0, 0, 0, 1).
  CMatrix m;
  m.Id();
  m.m[0] = 0, m.m[1] = 1, m.m[4] = -1, m.m[5] = 0;
  m.m[12] = 1, m.m[13] = 2, m.m[14] = 3;
  Render.view = m;
  Render.world = m;
  const struct {
    const char* what;
    int (*call)(Variable*);
    std::vector<float> want;
  } rows[] = {{"mulView", script_mul_view, {1 - 5, 2 + 4, 3 + 6}}, {"mulWorld", script_mul_world, {-4, 6, 9}}};
  for (const auto& r : rows) {
    Args a;
    a.V(4, 5, 6);
    r.call(a);
    EXPECT_EQ(Xyz(a, 0), r.want) << r.what;
  }
  // A projection whose w' is the depth: halved at z = 2, infinite on the camera plane.
  CMatrix p;
  p.Id();
  p.m[11] = 1, p.m[15] = 0;
  VIEW_PROJ = p;
  Args a;
  a.V(4, 6, 2).V(1, 1, 0);
  script_mul_viewproj(a);
  EXPECT_EQ(Xyz(a, 0), (std::vector<float>{2, 3, 1}));
  EXPECT_FLOAT_EQ(script_mul_viewprojz(Args().V(4, 6, 2)), 1);
  Variable* second = static_cast<Variable*>(a) + 1;
  script_mul_viewproj(second);
  EXPECT_TRUE(isinf(a.D(1)[0]));
  EXPECT_TRUE(isnan(a.D(1)[2]));  // 0 / 0
  EXPECT_FLOAT_EQ(script_mul_viewprojrhw(Args().V(4, 6, 2)), 1);
  // The view depth is not divided; the viewport form returns the projected depth.
  CMatrix d;
  d.Id();
  d.m[14] = 7, d.m[15] = 2;
  Render.view = d;
  EXPECT_FLOAT_EQ(script_mul_viewz(Args().V(1, 1, 3)), 10);
  VIEW_PROJ_VIEWPORT.Id();
  VIEW_PROJ_VIEWPORT.m[12] = 100;
  Args b;
  b.V(4, 6, 2);
  EXPECT_FLOAT_EQ(script_mul_viewprojportz(b), 1);
  EXPECT_EQ(Xyz(b, 0), (std::vector<float>{104, 6, 2}));
}

TEST_F(Matrices, ProductsHoldTheirLastRefresh) {
  script_load_matrices(Args());
  const CMatrix before = VIEW_PROJ;
  Args c;
  c.V(0, 0, -10).V(0, 0, 0).F(0);
  script_set_matrix_viewtc(c);
  CMatrix want;
  want.Id();
  want.View(CVector{0, 0, -10}, CVector{0, 0, 10}, 0);
  world::ExpectMatrix(Render.view, want, "loaded view");
  Args m;
  m.Out();
  script_load_viewproj(m);
  CMatrix got;
  CMatrixFromScriptMatrix(&got, m.D(0));
  world::ExpectMatrix(got, before, "before the refresh");
  script_load_matrices(Args());
  script_load_viewproj(m);
  CMatrixFromScriptMatrix(&got, m.D(0));
  world::ExpectMatrix(got, Render.view * Render.proj, "after the refresh");
  // Loads are transposed: the view's translation lands in elements 3, 7 and 11.
  script_load_view(m);
  EXPECT_EQ((std::vector<float>{m.D(0)[3], m.D(0)[7], m.D(0)[11]}),
            (std::vector<float>{Render.view.m[12], Render.view.m[13], Render.view.m[14]}));
  // The matrix form loads nothing.
  Render.view.Id();
  Args g;
  g.V(0, 0, -10).V(0, 0, 0).F(0).Out();
  script_set_matrix_viewtc_mat(g);
  CMatrixFromScriptMatrix(&got, g.D(3));
  world::ExpectMatrix(got, want, "the built view");
  CMatrix id;
  id.Id();
  world::ExpectMatrix(Render.view, id, "the view loaded");
  MVIEW = want;
  script_set_matrix_view(Args());
  world::ExpectMatrix(Render.view, want, "the play view back");
  MVIEW.Id();
}

TEST_F(Matrices, ProjectionsAndTheirDepthScale) {
  const float zn = Render.zNear, zf = Render.zFar;
  Render.zNear = 0.1f, Render.zFar = 3000;
  EXPECT_NEAR(script_get_Q(Args()), 1.0000333f, 1e-6f);
  Render.zNear = zn, Render.zFar = zf;
  Render.SetProjection(640, 480);
  const CMatrix want = Render.proj;
  Render.SetProjection(320, 200);
  script_set_matrix_projection_xy(Args().I(640).I(480));
  Render.SetProjectionFov(30);
  script_set_matrix_projection(Args());
  world::ExpectMatrix(Render.proj, want, "640 x 480");
  EXPECT_EQ((std::vector<int>{Render.projSize[0], Render.projSize[1]}), (std::vector<int>{640, 480}));
  Render.SetOrthoProjection(2, 3);
  const CMatrix ortho = Render.proj;
  Render.SetProjection(640, 480);
  script_set_matrix_projection_ortho(Args().F(2).F(3));
  world::ExpectMatrix(Render.proj, ortho, "orthographic");
  Render.world.m[12] = 5;
  script_set_matrix_world_id(Args());
  EXPECT_FLOAT_EQ(Render.world.m[12], 0);
}

TEST_F(Matrices, InterpolationCopiesAndExtrapolates) {
  const struct {
    float t;
    std::vector<float> want;
  } rows[] = {{0, {1, 2, 3}}, {1, {3, 6, -1}}, {2, {5, 10, -5}}, {-1, {-1, -2, 7}}};
  for (const auto& r : rows) {
    Args a;
    a.V(9, 9, 9).V(1, 2, 3).V(3, 6, -1).F(r.t);
    script_interpole(a);
    EXPECT_EQ(Xyz(a, 0), r.want) << r.t;
  }
}

}  // namespace
