// Projection builders against matrices worked out by hand, the projection setters,
// the world and view loaders in both conventions, projection of points, picking and
// the frustum corners.
#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>

#include "render/api.h"

namespace {

void ExpectMatrix(const CMatrix& got, const float (&want)[16], const char* name, float tolerance = 1e-6f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want[i], tolerance) << name << " element " << i;
}

void ExpectVector(const CVector& got, const CVector& want, const char* name, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << name;
  EXPECT_NEAR(got.y, want.y, tolerance) << name;
  EXPECT_NEAR(got.z, want.z, tolerance) << name;
}

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

TEST(ProjectionBuilders, HandComputed) {
  CMatrix m;
  MatrixOrthoLH(&m, 800, 600, 1, 101);
  ExpectMatrix(m, {0.0025f, 0, 0, 0, 0, 1 / 300.f, 0, 0, 0, 0, 0.01f, 0, 0, 0, -0.01f, 1}, "ortho");
  MatrixOrthoLHS(&m, 800, 600, 1, 101);
  ExpectMatrix(m, {0.0025f, 0, 0, 0, 0, -1 / 300.f, 0, 0, 0, 0, 0.01f, 0, 0, 0, -0.01f, 1}, "ortho, y down");
  // A quarter turn of field: tan(45 degrees) = 1.
  MatrixPerspectiveFovLH(&m, 1.5707964f, 2, 1, 11);
  ExpectMatrix(m, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}, "perspective");
  OrthoMatrix(&m, 0, 4, 0, 2, 1, 3, 1);
  ExpectMatrix(m, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1, -1, -1, -0.5f, 0}, "ortho box");
  OrthoMatrix(&m, -1, 1, -2, 2, 0, 10, 2);
  ExpectMatrix(m, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.2f, 1, 0, 0, 0, 0}, "ortho box, scale 2");
  MatrixOrthoLH(nullptr, 1, 1, 0, 1);  // no output: nothing happens
}

class MatrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    api.reset(new C3DAPI);
    api->surface = -1;
    api->width = 800;
    api->height = 600;
    api->focal = 768;
    api->screenRatio = 1;
    // The viewport matrix of (0, 0, 800, 600, 0, 1).
    api->screen.Id();
    api->screen.m[0] = 400;
    api->screen.m[12] = 400;
    api->screen.m[5] = 300;
    api->screen.m[13] = 300;
  }

  // A camera at (1, 2, 3) looking along (1, 0, 1).
  CMatrix Camera() {
    CMatrix v;
    v.View(eye, forward, 0);
    return v;
  }

  std::unique_ptr<C3DAPI> api;
  CVector eye = {1, 2, 3};
  CVector forward = {0.70710678f, 0, 0.70710678f};
};

TEST_F(MatrixTest, ProjectionSetters) {
  const float zn = 0.1f, zf = 3000;
  struct Case {
    std::function<void(C3DAPI*)> call;
    float xs, ys;
    const char* name;
  } cases[] = {
      {[](C3DAPI* a) { a->SetProjection(); }, 1.92f, 2.56f, "800 x 600, focal 768"},
      {[](C3DAPI* a) { a->SetScreenRatio(2); a->SetProjection(); }, 0.96f, 2.56f, "screen ratio 2"},
      {[](C3DAPI* a) { a->surface = 2; a->add(77, 0); a->SetProjection(); }, 2.56f, 2.56f, "square surface"},
      {[](C3DAPI* a) { a->surface = 2; a->SetProjection(); }, 1.92f, 2.56f, "surface keeping the aspect"},
      {[](C3DAPI* a) { a->SetProjection(400, 300); }, 3.84f, 5.12f, "400 x 300"},
      {[](C3DAPI* a) { a->primaryMargin = 50; a->SetProjection(400, 300); }, 3.072f, 5.12f, "margin widens"},
      {[](C3DAPI* a) { a->primaryMargin = 50; a->SetProjection2(400, 300); }, 3.84f, 5.12f, "second form"},
      {[](C3DAPI* a) { a->SetProjectionFov(90); }, 0.75f, 1, "field of view 90"},
      {[](C3DAPI* a) { a->SetProjectionFov(90, 2); }, 0.5f, 1, "field of view and aspect"},
  };
  for (const Case& c : cases) {
    SetUp();
    c.call(api.get());
    const float p[16] = {c.xs, 0, 0, 0, 0, c.ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    ExpectMatrix(api->proj, p, c.name, 1e-5f);
    ExpectMatrix(api->apiProj, p, c.name, 1e-5f);
    ExpectMatrix(api->projCopy, p, c.name, 1e-5f);
  }
}

TEST_F(MatrixTest, SetProjectionResetsAndRemembersTheWindowSize) {
  api->LoadViewMatrix(Camera());
  api->SetProjection2(400, 300);
  EXPECT_EQ(api->apiView.m[0], api->viewCopy.m[0]) << "the second form keeps the view";

  api->primaryMargin = 50;
  api->SetProjection(400, 300);
  EXPECT_EQ(api->projSize[0], 400);
  EXPECT_EQ(api->projSize[1], 300);
  ExpectMatrix(api->apiView, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "view reset");
  EXPECT_FLOAT_EQ(api->proj2D.m[0], 2 / 500.f);
  EXPECT_FLOAT_EQ(api->proj2D.m[5], -2 / 300.f);

  api->SetProjection();
  EXPECT_EQ(api->projSize[0], -1);
  EXPECT_EQ(api->projSize[1], -1);

  // A size that is not positive leaves the projection as it was.
  CMatrix before = api->proj;
  api->width = 0;
  api->SetProjection();
  api->SetProjection2(0, 300);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(api->proj.m[i], before.m[i]);
}

TEST_F(MatrixTest, OrthoAnd2DProjections) {
  api->SetOrthoProjection(800, 600);
  const float o[16] = {0.0025f, 0, 0, 0, 0, 1 / 300.f, 0, 0, 0, 0, 1 / 2999.9f, 0, 0, 0, 0.1f / (0.1f - 3000), 1};
  ExpectMatrix(api->proj, o, "ortho");
  ExpectMatrix(api->projCopy, o, "ortho copy");

  CMatrix proj = api->proj;
  api->LoadViewMatrix(Camera());
  api->SetProjection2D(10, 20, 200, 100, 0, 10, 1);
  ExpectMatrix(api->apiProj, {0.01f, 0, 0, 0, 0, -0.02f, 0, 0, 0, 0, 0.1f, 1, -1.1f, 1.4f, 0, 0}, "2D");
  ExpectMatrix(api->apiView, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "2D view");
  for (int i = 0; i < 16; ++i) EXPECT_EQ(api->proj.m[i], proj.m[i]) << "proj untouched";
}

TEST_F(MatrixTest, LoadersKeepBothConventions) {
  CMatrix v = Camera();
  api->LoadViewMatrix(v);
  for (int i = 0; i < 16; ++i) {
    bool second = i % 4 == 1;
    EXPECT_EQ(api->view.m[i], v.m[i]);
    EXPECT_EQ(api->apiView.m[i], second ? -v.m[i] : v.m[i]) << i;
    EXPECT_EQ(api->viewCopy.m[i], api->apiView.m[i]);
  }

  CMatrix reflection;
  reflection.Id();
  reflection.m[5] = -1;  // mirror in y
  api->LoadReflectionMatrix(reflection);
  CMatrix w = Identity();
  w.Translation(1, 2, 3);
  api->LoadWorldMatrix(w);
  EXPECT_EQ(api->world.m[13], 2.0f);
  EXPECT_EQ(api->worldCopy.m[13], 2.0f);
  EXPECT_EQ(api->apiWorld.m[13], -2.0f);
  EXPECT_EQ(api->apiWorld.m[5], -1.0f);
  api->LoadWorldMatrixId();
  EXPECT_EQ(api->world.m[13], 0.0f);
  EXPECT_EQ(api->apiWorld.m[5], -1.0f);

  CMatrix m2 = Identity();
  m2.m[0] = 3;
  api->LoadMainMatrix2D(m2);
  CMatrix t = Identity();
  t.Translation(1, 0, 0);
  api->LoadMatrix2D(t);
  EXPECT_EQ(api->apiView.m[0], 3.0f);
  EXPECT_EQ(api->apiView.m[12], 3.0f);

  CMatrix p = Identity();
  p.m[0] = 7;
  api->projCopy = Identity();
  api->LoadProjMatrix(p);
  EXPECT_EQ(api->proj.m[0], 7.0f);
  EXPECT_EQ(api->apiProj.m[0], 7.0f);
  EXPECT_EQ(api->projCopy.m[0], 1.0f);
}

TEST_F(MatrixTest, ViewProjProducts) {
  api->SetProjection();
  api->LoadViewMatrix(Camera());
  CMatrix a = api->GetViewProj(), b;
  api->CalcViewProj(&b);
  CMatrix want = api->apiView * api->apiProj;
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(a.m[i], want.m[i]);
    EXPECT_FLOAT_EQ(b.m[i], want.m[i]);
  }
  api->CalcViewProj(nullptr);
}

TEST_F(MatrixTest, ProjectAndPick) {
  api->SetProjection();
  api->LoadViewMatrix(Camera());
  api->LoadWorldMatrixId();

  CVector centre = api->Project(eye + forward * 10);
  EXPECT_NEAR(centre.x, 400, 1e-3);
  EXPECT_NEAR(centre.y, 300, 1e-3);
  EXPECT_GT(centre.z, 0);
  EXPECT_LT(centre.z, 1);
  CVector4 c4 = api->Project2D(eye + forward * 10);
  EXPECT_EQ(c4.w, 1.0f);

  ExpectVector(api->PickVecteur(400, 300), eye + forward, "pick at the centre");

  // A pick at a point's pixel lands on the ray from the eye through the point,
  // at view depth 1.
  CVector off = eye + forward * 5 + CVector{0, 1, 0};
  CVector pixel = api->Project(off);
  CVector picked = api->PickVecteur(pixel.x, pixel.y);
  ExpectVector(picked, eye + (off - eye) * 0.2f, "round trip");

  // The second form with a margin: the window grows by the margin on both sides,
  // so its left edge lies 10 pixels left of the first form's.
  CVector edge = api->PickVecteur(0, 300);
  api->primaryMargin = 10;
  ExpectVector(api->PickVecteur(400, 300, 800, 600), eye + forward, "centre with a margin");
  ExpectVector(api->PickVecteur(-10, 300, 800, 600), edge, "left edge with a margin");

  // The model-view matrix changes only the back end's view.
  CMatrix other;
  other.View(CVector{0, 0, 0}, CVector{0, 0, 1}, 0);
  api->LoadModelViewMatrix(other);
  CVector again = api->Project(eye + forward * 10);
  EXPECT_NEAR(again.x, 400, 1e-3);
  EXPECT_NEAR(again.y, 300, 1e-3);
  EXPECT_EQ(api->view.m[12], Camera().m[12]);
}

TEST_F(MatrixTest, FrustumIsANewArrayEachCall) {
  api->LoadViewMatrix(Identity());
  api->projCopy = Identity();
  api->projCopy.m[0] = 2;
  api->projCopy.m[5] = 4;
  float* a = api->GetFrustum();
  float* b = api->GetFrustum();
  ASSERT_NE(a, b);
  const float want[15] = {0, 0, 0, -0.5f, -0.25f, 1, 0.5f, -0.25f, 1, 0.5f, 0.25f, 1, -0.5f, 0.25f, 1};
  for (int i = 0; i < 15; ++i) {
    EXPECT_FLOAT_EQ(a[i], want[i]) << i;
    EXPECT_EQ(a[i], b[i]);
  }
  delete[] a;
  delete[] b;

  // Moved to (0, 0, -5): every point moves with the camera.
  CMatrix v = Identity();
  v.Translation(0, 0, 5);
  api->LoadViewMatrix(v);
  float* c = api->GetFrustum();
  EXPECT_FLOAT_EQ(c[2], -5);
  EXPECT_FLOAT_EQ(c[14], -4);
  delete[] c;
}

}  // namespace
