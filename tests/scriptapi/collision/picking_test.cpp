// Picking and point queries: the facing rules and the nearest hit, a miss
// after a hit, the screen place of a point by hand-built matrices, the nearest
// visible added object, the world object holding a point, inclusions, the
// added objects no visible light reaches, navigation-mesh names.
#include <gtest/gtest.h>

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "collision_fixture.h"
#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"  // Required for: Camera
#include "play_harness.h"
#include "render/api.h"
#include "render/backend.h"  // Required for: RenderFlavour
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

// A square of side 2 about (0, 0, z) in the plane z, its face normals -z.
CObject3D* Square(float z) {
  CObject3D* o = new CObject3D;
  Build(*o, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  for (int i = 0; i < 2; ++i) o->Faces[i].Norm = {0, 0, -1};
  o->Coo = {0, 0, z};
  return o;
}

// The scene case with the camera, the pick state and Render's matrices put back.
class Picking : public SceneCase {
 protected:
  void SetUp() override {
    SceneCase::SetUp();
    camera = Camera;
    view = Render.view, proj = Render.proj, screen = Render.screen;
    apiView = Render.apiView, apiProj = Render.apiProj;
    margin = Render.primaryMargin;
    flavour = RenderFlavour, renderX = RENDERX, renderY = RENDERY;
    renderer = Scene.Renderer;
    zfar = Scene.ZFar;
    Scene.Renderer = nullptr;  // every point in view
    Camera = {0.25f, 0.5f, -10};
    OBJECT_At = FACE_At = -1;
    WOADD_At = 0;
    Pointer_At = {0, 0, 0};
  }
  void TearDown() override {
    Camera = camera;
    Render.view = view, Render.proj = proj, Render.screen = screen;
    Render.apiView = apiView, Render.apiProj = apiProj;
    Render.primaryMargin = margin;
    RenderFlavour = flavour, RENDERX = renderX, RENDERY = renderY;
    Scene.Renderer = renderer;
    Scene.ZFar = zfar;
    for (int i = 0; i < SCENE_OBJECTS; ++i) Scene.AddedVisible[i] = 0;
    OBJECT_At = FACE_At = -1;
    WOADD_At = 0;
    Pointer_At = {0, 0, 0};
    SceneCase::TearDown();
  }
  CVector camera{};
  CMatrix view{}, proj{}, screen{}, apiView{}, apiProj{};
  float margin = 0;
  int flavour = 0, renderX = 0, renderY = 0;
  C3DAPIBASE* renderer = nullptr;
  float zfar = 0;
};

int PickAlong(const CVector& d) {
  Args a({}, {d});
  return script_set_pointer_vector(a.v);
}

TEST_F(Picking, TheFacingRulesAndTheNearestHit) {
  const CVector ahead = {0, 0, 1};
  const struct {
    const char* name;
    std::vector<float> world, added;
    int status;
    CVector d;
    int hit, object, face, table;
    float z;
  } cases[] = {
      {"a world square facing the camera", {0}, {}, 0, ahead, 1, 0, 1, 1, 0},
      {"status 1 shows the faces turned away", {0}, {}, 1, ahead, 0, -1, -1, -1, 0},
      {"status 1 seen from behind", {0}, {}, 1, {0, 0, -1}, 0, -1, -1, -1, 0},
      {"the nearer of two world squares", {8, 3}, {}, 0, ahead, 1, 1, 1, 1, 3},
      {"a world and an added square as near", {3}, {3}, 0, ahead, 1, 0, 1, 1, 3},
      {"an added square nearer", {6}, {3}, 0, ahead, 1, 0, 1, 2, 3},
      {"an added square turned away", {}, {3}, 0, {0, 0, -1}, 0, -1, -1, -1, 0},
      {"beyond 1000 lengths of d", {995}, {}, 0, ahead, 0, -1, -1, -1, 0},
      {"within them", {985}, {}, 0, ahead, 1, 0, 1, 1, 985},
      {"a null direction", {0}, {}, 0, kZero, 0, -1, -1, -1, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    for (float z : c.world) PutWorld(Square(z))->Status = c.status;
    for (float z : c.added) PutAdded(Square(z));
    EXPECT_EQ(PickAlong(c.d), c.hit) << c.name;
    EXPECT_EQ(OBJECT_At, c.object) << c.name;
    EXPECT_EQ(FACE_At, c.face) << c.name;
    EXPECT_EQ(WOADD_At, c.table) << c.name;
    EXPECT_EQ(script_is_pointer_world(nullptr), c.table == 1) << c.name;
    EXPECT_EQ(script_is_pointer_added(nullptr), c.table == 2) << c.name;
    if (c.hit) {
      EXPECT_NEAR(Pointer_At.x, 0.25f, 1e-5) << c.name;
      EXPECT_NEAR(Pointer_At.z, c.z, 1e-4) << c.name;
    }
    TearDown();
  }
}

TEST_F(Picking, AMissAfterAHitKeepsTheObjectAndThePoint) {
  PutWorld(Square(2));
  ASSERT_EQ(PickAlong({0, 0, 1}), 1);
  EXPECT_EQ(PickAlong({0, 1, 0}), 0);
  EXPECT_EQ(script_is_pointer_world(nullptr), 0);
  EXPECT_EQ(script_is_pointer_added(nullptr), 0);
  EXPECT_EQ(script_get_pointer_num_face(nullptr), -1);
  EXPECT_EQ(script_get_pointer_num(nullptr), 0);
  Args v({}, {kZero});
  EXPECT_EQ(script_get_pointer_vector(v.v), 0);
  EXPECT_NEAR(v.Out(0).z, 2, 1e-5);
  EXPECT_NEAR(v.Out(0).y, 0.5f, 1e-5);
  // The pixel forms pick along the renderer's ray through the pixel.
  const CVector through = Render.PickVecteur(10, 20, 64, 48) - Camera;
  const int along = PickAlong(through);
  const int object = OBJECT_At, face = FACE_At;
  Args wide({10, 20, 64, 48});
  EXPECT_EQ(script_set_pointer_wide(wide.v), along);
  EXPECT_EQ(OBJECT_At, object);
  EXPECT_EQ(FACE_At, face);
}

TEST_F(Picking, TheScreenPlaceOfAPoint) {
  Render.view.Id();
  Render.view.Translation(1, 2, 3);
  Render.proj.Id();
  Render.proj.m[11] = 1;  // w = z
  Render.proj.m[15] = 0;
  Render.screen.Id();
  Render.screen.m[0] = 100;
  Render.screen.m[5] = -100;
  Render.screen.m[12] = 320;
  Render.screen.m[13] = 240;
  const struct {
    CVector p;
    float x, y;
  } cases[] = {{{1, 1, 1}, 370, 165}, {{-1, -2, 1}, 320, 240}, {{3, 0, -1}, 520, 140}};
  for (const auto& c : cases) {
    Args a;
    a.Float(0, c.p.x).Float(1, c.p.y).Float(2, c.p.z);
    EXPECT_FLOAT_EQ(script_x_proj(a.v), c.x) << c.p.x;
    EXPECT_FLOAT_EQ(script_y_proj(a.v), c.y) << c.p.x;
  }
}

// projections.txt: a look-at view, a perspective and a viewport, the points and
// pixels checked against them, the eye and squares facing it.
struct Views {
  std::vector<std::vector<std::string>> lines = AnswerLines("projections.txt");
  CMatrix view{}, proj{}, screen{};
  // The lines that start with key (the points start with no key: five numbers).
  std::vector<std::vector<std::string>> Of(const std::string& key) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& w : lines)
      if (key.empty() ? w.size() == 5 && isdigit((unsigned char)w[0].back()) : w[0] == key) out.push_back(w);
    return out;
  }
  Views() {
    CMatrix* mats[3] = {&view, &proj, &screen};
    const char* names[3] = {"view", "proj", "screen"};
    for (int k = 0; k < 3; ++k) {
      const auto m = Of(names[k]);
      EXPECT_EQ(m.size(), 1u);
      if (m.size() != 1 || m[0].size() != 17) continue;
      for (int i = 0; i < 16; ++i) mats[k]->m[i] = strtof(m[0][i + 1].c_str(), nullptr);
    }
  }
};
float Num(const std::string& w) { return strtof(w.c_str(), nullptr); }

// 100 points in the view against numpy's float64 steps.
TEST_F(Picking, TheScreenPlaceAgreesWithTheFloat64Steps) {
  const Views v;
  Render.view = v.view, Render.proj = v.proj, Render.screen = v.screen;
  const auto points = v.Of("");
  ASSERT_EQ(points.size(), 100u);
  for (const auto& w : points) {
    Args a;
    a.Float(0, Num(w[0])).Float(1, Num(w[1])).Float(2, Num(w[2]));
    EXPECT_NEAR(script_x_proj(a.v), strtod(w[3].c_str(), nullptr), 1e-3) << w[0];
    EXPECT_NEAR(script_y_proj(a.v), strtod(w[4].c_str(), nullptr), 1e-3) << w[0];
  }
}

// Pixels whose ray through numpy's inverse view-projection meets a known face
// of one of four squares, or none: setPointerXY picks that square and face.
TEST_F(Picking, APixelPicksTheFaceTheFloat64RayMeets) {
  const Views v;
  RenderFlavour = RENDER_FLAVOUR_DUZOD;
  Render.apiView = v.view, Render.apiProj = v.proj;
  Render.primaryMargin = 0;
  RENDERX = 640, RENDERY = 480;
  const auto eye = v.Of("eye");
  ASSERT_EQ(eye.size(), 1u);
  Camera = {Num(eye[0][1]), Num(eye[0][2]), Num(eye[0][3])};
  for (const auto& w : v.Of("square")) PutWorld(Square(0))->Coo = {Num(w[1]), Num(w[2]), Num(w[3])};
  const auto picks = v.Of("pick");
  EXPECT_EQ(picks.size(), 40u);
  for (const auto& w : picks) {
    Args a({atoi(w[1].c_str()), atoi(w[2].c_str())});
    const int object = atoi(w[3].c_str()), face = atoi(w[4].c_str());
    EXPECT_EQ(script_set_pointer(a.v), object >= 0 ? 1 : 0) << w[1] << " " << w[2];
    if (object >= 0) {
      EXPECT_EQ(OBJECT_At, object) << w[1] << " " << w[2];
      EXPECT_EQ(FACE_At, face) << w[1] << " " << w[2];
      EXPECT_EQ(WOADD_At, 1) << w[1] << " " << w[2];
    } else {
      EXPECT_EQ(FACE_At, -1) << w[1] << " " << w[2];
    }
  }
}

TEST_F(Picking, NearestVisibleAddedAndTheWorldObjectHoldingAPoint) {
  Args at;
  at.Float(0, 0).Float(1, 0).Float(2, 0);
  EXPECT_EQ(script_added_closer0(at.v), -1);  // no added objects
  EXPECT_EQ(script_inside_with_wo(at.v), -1);  // no world objects
  for (float x : {1.0f, 2.0f, 3.0f, 200000.0f}) PutAdded(Square(0))->Coo = {x, 0, 0};
  const unsigned char flags[4] = {0, 2, 1, 1};
  for (int i = 0; i < 4; ++i) Scene.AddedVisible[i] = flags[i];
  EXPECT_EQ(script_added_closer0(at.v), 2);
  Args far;
  far.Float(0, 200000).Float(1, 0).Float(2, 0);
  EXPECT_EQ(script_added_closer0(far.v), 3);
  Scene.AddedVisible[2] = 0;
  EXPECT_EQ(script_added_closer0(at.v), -1);  // 200000 away

  CObject3D* room = PutWorld(Square(0));
  room->Status = 1;
  room->Mini = {-5, -5, -5};
  room->Maxi = {5, 5, 5};
  CObject3D* land = PutWorld(Square(0));
  land->Status = 2;
  land->Mini = {-100, -1, -100};
  land->Maxi = {100, 0, 100};
  const struct {
    CVector p;
    int want;
  } cases[] = {{{0, 0, 0}, 0},      {{0, -0.5f, 50}, 1}, {{50, 10, 50}, 1},
               {{5, 0, 0}, 1},      {{0, 0, 100}, -1},   {{200, 0, 0}, -1}};
  for (const auto& c : cases) {
    Args a;
    a.Float(0, c.p.x).Float(1, c.p.y).Float(2, c.p.z);
    EXPECT_EQ(script_inside_with_wo(a.v), c.want) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
}

TEST_F(Picking, InclusionsAndNavigationNames) {
  CObject3D* big = PutAdded(Square(0));
  const float box[6] = {-10, 10, -10, 10, -10, 10};
  memcpy(big->Bounds, box, sizeof box);
  CObject3D* small = PutAdded(Square(0));
  small->Coo = {10.5f, 0, 0};
  const float tight[6] = {20, 21, 20, 21, 20, 21};
  memcpy(small->Bounds, tight, sizeof tight);
  CObject3D* w = PutWorld(Square(0));
  memcpy(w->Bounds, box, sizeof box);
  w->Coo = {0.5f, 0.5f, 0.5f};
  PutWorld(Square(0))->Coo = {11.5f, 0, 0};
  const struct {
    int (*fn)(Variable*);
    int a, b, want;
  } cases[] = {{script_is_inside_added, 1, 0, 1},    {script_is_inside_added, 0, 1, 0},
               {script_is_inside_added, 0, 0, 0},    {script_is_inside_world, 1, 0, 1},
               {script_is_wld_inside_added, 0, 0, 1}, {script_is_wld_inside_added, 1, 0, 0},
               {script_is_wld_inside_world, 0, 0, 0}, {script_is_wld_inside_added, 0, 1, 0}};
  for (const auto& c : cases) {
    Args a({c.a, c.b});
    EXPECT_EQ(c.fn(a.v), c.want) << c.a << " " << c.b;
  }
  snprintf(big->Name, sizeof big->Name, "NAVADD%d", 3);
  snprintf(small->Name, sizeof small->Name, "NAV%d", 3);
  Args n0({0}), n1({1});
  EXPECT_EQ(script_is_nav_mesh(n0.v), 1);
  EXPECT_EQ(script_is_nav_mesh(n1.v), 0);
  Scene.Added[Scene.nbAdded++] = nullptr;
  Args empty({2, 0});
  EXPECT_EQ(script_is_nav_mesh(empty.v), 0);
  EXPECT_EQ(script_is_inside_added(empty.v), 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  const char* world = "Number of -World Objects- is overpassed.";
  const char* added = "Number of -Additionnals- is overpassed.";
  ExpectRefusals(
      {
        {script_is_inside_added, 3, added, "isAddedInsideAdded"},
        {script_is_inside_world, -1, added, "isAddedInsideWorld"},
        {script_is_wld_inside_added, 2, world, "isWorldInsideAdded"},
        {script_is_wld_inside_world, INT_MIN, world, "isWorldInsideWorld"},
        {script_is_nav_mesh, INT_MAX, added, "isNavMesh"},
      },
      [](int n, Args* a) { a->Set({n, 0}, {}); });
  ExpectRefusals({{script_is_inside_added, 5, added, "isAddedInsideAdded"},
                  {script_is_wld_inside_world, 9, world, "isWorldInsideWorld"}},
                 [](int n, Args* a) { a->Set({0, n}, {}); });
}

TEST_F(Picking, AddedObjectsNoVisibleLightReaches) {
  Scene.ZFar = 1000;
  const struct {
    float x, radius, att, range;
  } objects[] = {{5, 1, 1, 3}, {7, 1, 0, 0}, {20, 1, 0, 0}, {30, 1, 1, 2}, {31, 0.5f, 0, 0}};
  for (const auto& o : objects) {
    CObject3D* x = PutAdded(Square(0));
    x->M.Id();
    x->M.Translation(o.x, 0, 0);
    x->Radius = o.radius;
    x->Lights[0].Pos = {0, 0, 0};
    x->Lights[0].Att = o.att;
    x->Lights[0].Range = o.range;
  }
  for (int i = 0; i < 5; ++i) Scene.AddedVisible[i] = 1;
  EXPECT_EQ(script_disable_unlighted(nullptr), 0);
  const unsigned char want[5] = {1, 1, 0, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Scene.AddedVisible[i], want[i]) << i;
  Scene.ZFar = 10;  // every light beyond the far distance
  EXPECT_EQ(script_disable_unlighted(nullptr), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Scene.AddedVisible[i], 0) << i;
}

TEST_F(Picking, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/picking.qes", [] {
    AddWorld(Square(0));
    CObject3D* a = Square(0);
    snprintf(a->Name, sizeof a->Name, "NAVADD0");
    AddAdded(a);
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Number of -Additionnals- is overpassed.");
  const std::vector<std::string> texts = play::EmittedTexts(run);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts.back(), "0");
}

}  // namespace
}  // namespace collision_test
