// Brush sculpting and the metaball set, called directly: the push and its
// splits, the brush's scale, the pick's miss, the refusals of the brush object
// and face; balls and tubes inside the environment sphere, the mesh and its
// upload, and the full set.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <vector>

#include "modelling_fixture.h"
#include "scriptapi/modelling/brush.h"
#include "scriptapi/modelling/metaballs.h"
#include "scriptapi/script_anim.h"  // Required for: CentreENV

namespace modelling_test {
namespace {

class Brush : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    InitBrushManiaScripts();
    SHOW_POINTER_BRUSH = 0;
    PointerBrushApply2D = CVector{0, 0, 0};
    FACEBrushApply2D = -1;
  }
  void TearDown() override {
    InitBrushManiaScripts();
    ModellingTest::TearDown();
  }
  // A flat grid of side s with n cells a side, normals up, as added object 0.
  CObject3D* FlatGrid(float s, int n) {
    CObject3D* o = new CObject3D;
    o->Grid(s, s, n);
    o->CalculateNormals(-1);
    o->Coo.Init(0, 0, 0);
    o->Rot.Init(0, 0, 0);
    AddAdded(o);
    Args a;
    a.I(0);
    script_brush_set(a.get());
    return o;
  }
  void ApplyFace(int face, float x, float y, float z) {
    Args a;
    a.I(face).Vec(x, y, z);
    script_brush_mania_FACE(a.get());
  }
  int NearestFace(const CObject3D* o, const CVector& p) {
    int best = 0;
    float d = 1e30f;
    for (int i = 0; i < o->nFaces; i++) {
      const CFace& f = o->Faces[i];
      const CVector c = (o->Vertices[f.v0].Stok + o->Vertices[f.v1].Stok + o->Vertices[f.v2].Stok) / 3.0f;
      if ((c - p).Norme2() < d) d = (c - p).Norme2(), best = i;
    }
    return best;
  }
};

std::vector<CVector> VertexPositions(const CObject3D* o) {
  std::vector<CVector> p;
  for (int i = 0; i < o->nVertices; i++) p.push_back(o->Vertices[i].Stok);
  return p;
}

TEST_F(Brush, APointBeyondTheRadiusChangesNothing) {
  CObject3D* o = FlatGrid(10, 8);
  const std::vector<CVector> before = VertexPositions(o);
  ApplyFace(0, 1000, 0, 0);
  const std::vector<CVector> after = VertexPositions(Scene.Added[0]);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); i++) EXPECT_EQ((after[i] - before[i]).Norme(), 0.0f) << i;
  EXPECT_EQ(Error(), "");
}

TEST_F(Brush, TheCentrePushesByAlmostTheForceAndTheRimNotAtAll) {
  CObject3D* o = FlatGrid(10, 8);
  const float b = o->Radius * ScaleBrushMania;
  const std::vector<CVector> before = VertexPositions(o);
  const CVector p{0.01f, 0, 0.01f};
  ApplyFace(NearestFace(o, p), p.x, p.y, p.z);
  const CObject3D* n = Scene.Added[0];
  ASSERT_EQ(n->nVertices, (int)before.size());  // the push stretched nothing past the split rule
  int nearest = 0;
  for (size_t i = 0; i < before.size(); i++)
    if ((before[i] - p).Norme() < (before[size_t(nearest)] - p).Norme()) nearest = int(i);
  EXPECT_NEAR(n->Vertices[nearest].Stok.y - before[size_t(nearest)].y, 0.02f, 0.0005f);
  for (size_t i = 0; i < before.size(); i++)
    if ((before[i] - p).Norme() >= b) EXPECT_EQ(n->Vertices[i].Stok.y, before[i].y) << i;
}

TEST_F(Brush, ASplittingApplicationGrowsTheFaceCount) {
  CObject3D* o = FlatGrid(10, 8);
  const int faces = o->nFaces;
  ForceBrushMania = 10.0f;
  ApplyFace(NearestFace(o, CVector{0, 0, 0}), 0, 0, 0);
  CObject3D* n = Scene.Added[0];
  EXPECT_NE(n, o);
  EXPECT_GT(n->nFaces, faces);
  EXPECT_EQ(n->Modified, 1);
  // The next application starts with the new faces' caches.
  const int grown = n->nFaces;
  ApplyFace(NearestFace(n, CVector{0, 1, 0}), 0, 1, 0);
  EXPECT_GE(Scene.Added[0]->nFaces, grown);
  EXPECT_EQ(Error(), "");
}

TEST_F(Brush, TheScaleFollowsTheRadius) {
  CObject3D* o = FlatGrid(10, 8);
  Args sc;
  sc.F(0.5f);
  script_brush_setscale(sc.get());
  const float r_old = o->Radius;
  ForceBrushMania = 2.0f;
  ApplyFace(NearestFace(o, CVector{4, 0, 4}), 4, 0, 4);
  const float r_new = Scene.Added[0]->CalculateRadius();
  ASSERT_NE(r_new, r_old);
  Args none;
  EXPECT_FLOAT_EQ(script_brush_scale(none.get()), 0.5f * r_old / r_new);
  EXPECT_EQ(RadiusBrushMania_sc, Scene.Added[0]->Radius);
  // A radius that would be 0 keeps the scale.
  EmptyScene();
  CObject3D* flat = new CObject3D;
  flat->Init(3, 1);
  flat->Faces[0].Init(0, 1, 2);
  flat->Faces[0].Norm.Init(0, 1, 0);
  AddAdded(flat);
  Args set;
  set.I(0);
  script_brush_set(set.get());
  const float kept = ScaleBrushMania;
  ApplyFace(0, 0, 0, 0);
  EXPECT_EQ(ScaleBrushMania, kept);
  EXPECT_TRUE(std::isfinite(ScaleBrushMania));
  Args force;
  force.F(0.25f);
  script_brush_setforce(force.get());
  EXPECT_EQ(script_brush_force(none.get()), 0.25f);
}

TEST_F(Brush, ApplyPicksTheFaceNearestThePoint) {
  CObject3D* o = FlatGrid(10, 8);
  const std::vector<CVector> before = VertexPositions(o);
  Args a;
  a.Vec(2, 0, 2);
  script_brush_mania(a.get());
  const CObject3D* n = Scene.Added[0];
  float moved = 0;
  for (size_t i = 0; i < before.size() && i < size_t(n->nVertices); i++)
    moved = fmaxf(moved, n->Vertices[i].Stok.y - before[i].y);
  EXPECT_GT(moved, 0.01f);
}

TEST_F(Brush, TheBrushObjectAndFaceAreChecked) {
  Args none;
  // No brush object after the reset.
  ClearErrors();
  Args p;
  p.Vec(0, 0, 0);
  script_brush_mania(p.get());
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  for (int bad : {-1, 0, 1, INT_MAX}) {
    ClearErrors();
    Args a;
    a.I(bad);
    script_brush_set(a.get());
    EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.") << bad;
  }
  CObject3D* o = FlatGrid(10, 2);
  for (int face : {-1, o->nFaces, INT_MIN}) {
    ClearErrors();
    ApplyFace(face, 0, 0, 0);
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0) << face;
    EXPECT_EQ(FACEBrushApply2D, -1);
  }
  // The object gone since brushSet.
  EmptyScene();
  ClearErrors();
  for (auto f : {script_brush_mania_2d, script_brush_mania_calc_2d}) {
    ClearErrors();
    Args a;
    a.F(0.5f).F(0.5f);
    EXPECT_EQ(f(a.get()), 0);
    EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  }
  ClearErrors();
  Args on;
  on.I(1);
  script_brush_enable_pointer(on.get());
  EXPECT_EQ(SHOW_POINTER_BRUSH, 1);
  EXPECT_EQ(script_brush_mania_get_FACE(none.get()), -1);
}

TEST_F(Brush, AMissedPickKeepsThePointAndFace) {
  CObject3D* o = FlatGrid(10, 4);
  o->Coo.Init(1e6f, 1e6f, 1e6f);
  PointerBrushApply2D = CVector{1, 2, 3};
  FACEBrushApply2D = 5;
  Args a;
  a.F(0.5f).F(0.5f);
  EXPECT_EQ(script_brush_mania_calc_2d(a.get()), 0);
  EXPECT_EQ(script_brush_mania_2d(a.get()), 0);
  Args g;
  g.Vec();
  script_brush_mania_pi(g.get());
  EXPECT_EQ(objects_test::Floats3(g.Floats(0)), (std::vector<float>{1, 2, 3}));
  Args none;
  EXPECT_EQ(script_brush_mania_get_FACE(none.get()), 5);
  EXPECT_EQ(Error(), "");
}

class Metaballs : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    META.Free();
    META.nBalls = META.nTubes = 0;
    META.Normals = 1;
    CentreENV = CVector{0, 0, 0};
    RadiusENV = 10.0f;
  }
  void TearDown() override {
    META.Free();
    META.nBalls = META.nTubes = 0;
    META.Normals = 1;
    CentreENV = CVector{0, 0, 0};
    RadiusENV = 10.0f;
    ModellingTest::TearDown();
  }
  void Reset(float x, float y, float z, float r) {
    Args a;
    a.F(x).F(y).F(z).F(r);
    script_reset_metaball(a.get());
  }
  void Ball(float x, float y, float z, float r, bool add = true) {
    Args a;
    a.F(x).F(y).F(z).F(r);
    add ? script_add_metaball(a.get()) : script_sub_metaball(a.get());
  }
  void Calculate(int envmap) {
    Args a;
    a.F(0.5f).F(2.0f).I(envmap);
    script_calculate_metaball(a.get());
  }
};

TEST_F(Metaballs, OnlyPointsInsideTheSphereAreAdded) {
  Reset(0, 0, 0, 2);
  EXPECT_EQ(RadiusENV, 4.0f);
  Ball(1, 0, 0, 1);
  Ball(3, 0, 0, 1);
  Ball(0, 1.9f, 0, 1, false);
  EXPECT_EQ(META.nBalls, 2);
  EXPECT_EQ(META.Balls[0].radius, 1000.0f);
  EXPECT_TRUE(META.Balls[1].negative);
  Args v;
  v.Vec(0, 0, 1).F(0.5f);
  script_add_metaballv(v.get());
  Args sv;
  sv.Vec(0, 0, 5).F(0.5f);
  script_sub_metaballv(sv.get());
  EXPECT_EQ(META.nBalls, 3);
  Args tube;
  tube.Vec(1, 0, 0).Vec(9, 0, 0).F(1).F(2);
  script_add_metaball_tube(tube.get());
  Args outside;
  outside.Vec(5, 0, 0).Vec(9, 0, 0).F(1).F(2);
  script_sub_metaball_tube(outside.get());
  EXPECT_EQ(META.nTubes, 1);
  EXPECT_EQ(META.Tubes[0].vb, 2000.0f);
  Reset(0, 0, 0, 0);
  EXPECT_EQ(META.nBalls, 0);
  EXPECT_EQ(META.nTubes, 0);
  Ball(0, 0, 0, 1);
  EXPECT_EQ(META.nBalls, 0);
}

TEST_F(Metaballs, TheFieldTheMeshAndItsUpload) {
  Reset(0, 0, 0, 10);
  Ball(0, 0, 0, 1);
  Ball(1, 0, 0, 1);
  Args p;
  p.Vec(0.5f, 0, 0);
  EXPECT_FLOAT_EQ(script_potentiel_metaball(p.get()), META.Potentiel(CVector{0.5f, 0, 0}));
  Args g;
  g.Vec(2, 0, 0).Vec();
  script_gradiant_metaball(g.get());
  const CVector want = META.Gradiant(CVector{2, 0, 0});
  EXPECT_EQ(objects_test::Floats3(g.Floats(1)), (std::vector<float>{want.x, want.y, want.z}));
  // Drawing before any calculation draws nothing.
  Args d;
  d.I(0);
  EXPECT_EQ(script_draw_metaball(d.get()), 0);
  Calculate(0);
  ASSERT_GT(META.Result.nFaces, 0);
  EXPECT_NE(META.VB, nullptr);
  AddAdded(new CObject3D);
  for (int k = 1; k <= 2; k++) {
    Args up;
    up.I(4).I(50040);
    EXPECT_EQ(script_upload_metaball(up.get()), k);
  }
  const CObject3D* o = Scene.Added[1];
  EXPECT_EQ(o->nFaces, META.Result.nFaces);
  EXPECT_EQ(o->Coo.x, META.Result.Coo.x);
  EXPECT_EQ(o->Faces[0].nT, 4);
  EXPECT_EQ((unsigned short)o->Faces[0].nT2, 50040);
  // Switching to the environment mapping rebuilds the mesh and its buffer.
  const float u = META.Result.Vertices[0].Map.x;
  Calculate(1);
  EXPECT_EQ(META.Normals, 0);
  const CVector n = META.Result.Vertices[0].Norm;
  EXPECT_FLOAT_EQ(META.Result.Vertices[0].Map.x, (n.x + n.z) / 4 + 0.5f);
  (void)u;
  Args free_all;
  script_free_metaball(free_all.get());
  EXPECT_EQ(META.VB, nullptr);
  EXPECT_EQ(Error(), "");
}

TEST_F(Metaballs, AFullSetAndAFullTableAreRefused) {
  Reset(0, 0, 0, 10);
  for (int i = 0; i < METABALLS_MAX_BALLS; i++) Ball(0, 0, 0, 1);
  EXPECT_EQ(Error(), "");
  Ball(0, 0, 0, 1);
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  EXPECT_EQ(META.nBalls, METABALLS_MAX_BALLS);
  ClearErrors();
  for (int i = 0; i < METABALLS_MAX_TUBES; i++) {
    Args t;
    t.Vec(0, 0, 0).Vec(1, 0, 0).F(1).F(1);
    script_add_metaball_tube(t.get());
  }
  Args t;
  t.Vec(0, 0, 0).Vec(1, 0, 0).F(1).F(1);
  script_sub_metaball_tube(t.get());
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  EXPECT_EQ(META.nTubes, METABALLS_MAX_TUBES);
  for (int bad : {448, -1}) {
    ClearErrors();
    Args up;
    up.I(bad).I(0);
    EXPECT_EQ(script_upload_metaball(up.get()), -1);
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
    Args env;
    env.I(0).I(bad == 448 ? 50059 : 50037);
    EXPECT_EQ(script_upload_metaball(env.get()), -1);
  }
  ClearErrors();
  while (Scene.nbAdded < SCENE_OBJECTS) AddAdded(new CObject3D);
  Args up;
  up.I(0).I(0);
  EXPECT_EQ(script_upload_metaball(up.get()), -1);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
}

}  // namespace
}  // namespace modelling_test

namespace modelling_test {
namespace {

TEST(BrushTab, ATabKeepsItsBrushAndSphere) {
  InitBrushManiaScripts();
  ForceBrushMania = 0.5f;
  BRUSH_OBJECT_IN_PROCESS = 3;
  CentreENV = CVector{1, 2, 3};
  RadiusENV = 4;
  std::vector<unsigned char> block((size_t)BrushTabBytes());
  SaveBrushTab(block.data());
  LoadBrushTab(nullptr, 0);  // a fresh tab
  EXPECT_EQ(ForceBrushMania, 0.02f);
  EXPECT_EQ(BRUSH_OBJECT_IN_PROCESS, -1);
  EXPECT_EQ(RadiusENV, 10.0f);
  LoadBrushTab(block.data(), 1);
  EXPECT_EQ(ForceBrushMania, 0.5f);
  EXPECT_EQ(BRUSH_OBJECT_IN_PROCESS, 3);
  EXPECT_EQ(CentreENV.y, 2.0f);
  EXPECT_EQ(RadiusENV, 4.0f);
  InitBrushManiaScripts();
  CentreENV = CVector{0, 0, 0};
  RadiusENV = 10.0f;
}

}  // namespace
}  // namespace modelling_test
