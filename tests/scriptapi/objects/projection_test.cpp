// Object projection, closeness, occlusion and angles: vertices and faces
// through the renderer's matrices (their indices checked), the nearest and
// "TAG" searches with their exclusions, heading steps against a float32
// transcription, the clipboard slot, and calculateAll leaving the renderer's
// lights as they were.
#include <sstream>

#include "fixture.h"
#include "objects_fixture.h"
#include "play_harness.h"
#include "play_scene.h"
#include "render/api.h"
#include "script/refuse.h"
#include "scriptapi/objects/objecthooks.h"
#include "scriptapi/objects/projection.h"
#include "scriptapi/objects/tags.h"
#include "scriptapi/script_lights.h"

namespace objects_test {
namespace {

class Projection : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    play::Open();
    view = Render.view;
    proj = Render.proj;
    screen = Render.screen;
    SCRIPT_OBJECTS_HOOKS.CopySelected = nullptr;
  }
  void TearDown() override {
    Render.view = view;
    Render.proj = proj;
    Render.screen = screen;
    SCRIPT_OBJECTS_HOOKS.CopySelected = nullptr;
    ObjectsTest::TearDown();
  }
  static CObject3D* Named(const char* name, CVector at) {
    CObject3D* o = Cube(1, at.x, at.y, at.z);
    snprintf(o->Name, sizeof o->Name, "%s", name);
    return o;
  }
  CMatrix view, proj, screen;
};

TEST_F(Projection, VerticesThroughTheRenderersMatrices) {
  AddWorld(new CObject3D);
  Scene.World[0]->Init(2, 1);
  Scene.World[0]->Vertices[0].Stok = {1, 2, 3};
  Scene.World[0]->Vertices[1].Stok = {4, 5, 6};
  Scene.World[0]->Faces[0].v0 = 1;
  Scene.World[0]->Coo = {7, 8, 9};
  Render.view.Id();
  Render.view.m[12] = 10;  // a translation by (10, 0, 0)
  Render.view.m[3] = 0.5f;  // w = 0.5 x + 1
  Render.proj.Id();
  Render.proj.m[0] = 2;
  Render.screen.Id();
  Render.screen.m[13] = 100;
  Args a;
  a.I(0).I(0).Vec();
  script_get_vector_object(a.get());
  // (1, 2, 3, 1) x view: (11, 2, 3) with w 1.5.
  EXPECT_NEAR(a.Floats(2)[0], 11 / 1.5f, 1e-5f);
  EXPECT_NEAR(a.Floats(2)[1], 2 / 1.5f, 1e-5f);
  Render.view.m[3] = 0;  // w = 1 from here
  Args b;
  b.I(0).I(0).Vec();
  script_get_vector_object_2d(b.get());
  EXPECT_EQ(Floats3(b.Floats(2)), (std::vector<float>{22, 102, 3}));  // x doubled, then y moved by 100
  Render.view.m[3] = 0.5f;
  Args c;
  c.I(0).I(0).Vec();
  script_get_vector_object_face(c.get());  // face 0's first vertex is vertex 1
  EXPECT_NEAR(c.Floats(2)[0], 14 / 3.0f, 1e-5f);
  Args d;
  d.I(0).Vec();
  script_get_object(d.get());
  EXPECT_NEAR(d.Floats(1)[0], 17 / 4.5f, 1e-5f);
  EXPECT_EQ(Error(), "");
  // Indices outside the object refused, v unchanged.
  const struct {
    int (*call)(Variable*);
    int k;
    const char* name;
  } rows[] = {{script_get_vector_object, 2, "getVectorObject"},        {script_get_vector_object, -1, "getVectorObject"},
              {script_get_vector_object_2d, INT_MAX, "getVectorObject2d"}, {script_get_vector_object_face, 1, "getVectorObjectFace"},
              {script_get_vector_object_face, INT_MIN, "getVectorObjectFace"}};
  for (const auto& r : rows) {
    ClearErrors();
    Args e;
    e.I(0).I(r.k).Vec(5, 5, 5);
    EXPECT_EQ(r.call(e.get()), 0);
    EXPECT_EQ(ErrorFn(), r.name) << r.k;
    EXPECT_NE(Error().find("Overbounds"), std::string::npos) << r.k;
    EXPECT_EQ(Floats3(e.Floats(2)), (std::vector<float>{5, 5, 5}));
  }
  ClearErrors();
  Args f;
  f.I(1).Vec(5, 5, 5);
  script_get_object_2d(f.get());
  EXPECT_EQ(Error(), kScriptWorldOverpassed);
  EXPECT_EQ(Floats3(f.Floats(1)), (std::vector<float>{5, 5, 5}));
  // On the eye plane (w = 0): infinities, no refusal (kept).
  ClearErrors();
  Scene.World[0]->Coo = {-2, 0, 0};
  Args g;
  g.I(0).Vec();
  script_get_object(g.get());
  EXPECT_TRUE(std::isinf(g.Floats(1)[0]));
  EXPECT_EQ(Error(), "");
}

TEST_F(Projection, NearestAndTagSearches) {
  for (CVector p : {CVector{0, 0, 0}, CVector{5, 0, 0}, CVector{1, 0, 0}, CVector{9, 0, 0}}) AddAdded(Named("x", p));
  Scene.AddedVisible[0] = 1;
  Scene.AddedVisible[1] = Scene.AddedVisible[2] = Scene.AddedVisible[3] = 0;
  const int s = 0;
  EXPECT_EQ(script_added_closer_undrawn_find(Args().I(s).I(s).get()), 2);
  EXPECT_EQ(script_added_closer_undrawn_find(Args().I(s).I(-1).get()), 2);
  EXPECT_EQ(script_added_closer_undrawn_find(Args().I(s).I(2).get()), 1);
  EXPECT_EQ(script_added_closer_undrawn(Args().Vec(8, 0, 0).get()), 3);
  // An object placed by its matrix is found at its matrix's translation.
  Scene.Added[3]->Flags = 512;
  Scene.Added[3]->M.m[12] = 1.1f;
  EXPECT_EQ(script_added_closer_undrawn(Args().Vec(1.2f, 0, 0).get()), 3);
  // The box: x and z strictly inside, y below the top.
  float bounds[6] = {-1, 1, -1, 1, -1, 1};
  memcpy(Scene.Added[0]->Bounds, bounds, sizeof bounds);
  const struct {
    CVector v;
    int want;
  } boxes[] = {{{0, -50, 0}, 0}, {{0, 0.99f, 0}, 0}, {{0, 1, 0}, -1}, {{1, 0, 0}, -1}, {{0, 0, -1}, -1}};
  for (const auto& r : boxes)
    EXPECT_EQ(script_added_closer(Args().Vec(r.v.x, r.v.y, r.v.z).get()), r.want) << r.v.x << "," << r.v.y;
  // "TAG" exactly, by position.
  snprintf(Scene.Added[1]->Name, 128, "tag");
  snprintf(Scene.Added[2]->Name, 128, "TAG1");
  EXPECT_EQ(script_added_closer_tag(Args().Vec(0, 0, 0).get()), -1);
  snprintf(Scene.Added[1]->Name, 128, "TAG");
  snprintf(Scene.Added[3]->Name, 128, "TAG");
  EXPECT_EQ(script_added_closer_tag(Args().Vec(0, 0, 0).get()), 1);
  EXPECT_EQ(script_added_closer_tag_find(Args().I(1).I(-1).get()), 3);
  EXPECT_EQ(script_added_closer_tag_find(Args().I(0).I(1).get()), 3);
  EXPECT_EQ(script_added_closer_tag_find2(Args().I(0).I(1).I(3).get()), -1);
  EXPECT_FLOAT_EQ(script_added_distance(Args().I(1).Vec(5, 3, 4).get()), 5);
  EXPECT_EQ(Error(), "");
  const struct {
    int (*call)(Variable*);
    const char* name;
  } refused[] = {{script_added_closer_undrawn_find, "nonVisibleAddedCloserFind"},
                 {script_added_closer_tag_find, "addedTAGCloserFind"},
                 {script_added_closer_tag_find2, "addedTAGCloserFind2"}};
  for (const auto& r : refused) {
    ClearErrors();
    EXPECT_EQ(r.call(Args().I(4).I(-1).I(-1).get()), 0);
    EXPECT_EQ(Error(), kScriptAddedOverpassed);
    EXPECT_EQ(ErrorFn(), r.name);
  }
  ClearErrors();
  EXPECT_FLOAT_EQ(script_added_distance(Args().I(-1).Vec(0, 0, 0).get()), 0);
  EXPECT_EQ(ErrorFn(), "distanceToAdded");
  EmptyScene();
  EXPECT_EQ(script_added_closer(Args().Vec(0, 0, 0).get()), -1);
  EXPECT_EQ(script_added_closer_tag(Args().Vec(0, 0, 0).get()), -1);
}

TEST_F(Projection, HeadingSteps) {
  const float c = cosf(10 * 0.017453294f), s = sinf(10 * 0.017453294f);
  EXPECT_NEAR(script_angle_vector(Args().Vec(c, 0, s).F(370).get()), 10, 1e-3f);
  const struct {
    CVector v;
    float want;
  } set[] = {{{0, 0, 1}, 89.9896f}, {{1, 0, 0}, 0}, {{-1, 0, 0}, 0}, {{0, 1, 0}, 90}};
  for (const auto& r : set) EXPECT_NEAR(script_angle_vector_set(Args().Vec(r.v.x, r.v.y, r.v.z).get()), r.want, 1e-3f);
  EXPECT_FLOAT_EQ(script_angle_vector(Args().Vec(0, 3, 0).F(20).get()), 90);
  // The blend with t = 1 keeps the current heading; t = 0 takes v's.
  EXPECT_NEAR(script_angle_vector_int(Args().Vec(0, 0, 1).F(30).F(1).get()), 30, 1e-3f);
  EXPECT_NEAR(script_angle_vector_int(Args().Vec(0, 0, 1).F(30).F(0).get()), 90, 1e-3f);
  // Fifty random pairs against the float32 transcription (make_headings.py).
  const std::vector<unsigned char> bytes = ReadFixture("scriptapi/objects/headings.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  int rows = 0;
  for (float x, z, angle, want; in >> x >> z >> angle >> want; ++rows)
    EXPECT_NEAR(script_angle_vector(Args().Vec(x, 7, z).F(angle).get()), want, 1e-4f) << rows;
  EXPECT_EQ(rows, 50);
}

int copied_added = -1, copied_index = -1;

TEST_F(Projection, ClipboardSlotOcclusionAndCalculateAll) {
  AddWorld(Named("w", {0, 0, 0}));
  AddAdded(Named("a", {0, 0, 0}));
  script_world_copytoclipboard(Args().I(0).get());  // no slot: nothing
  SCRIPT_OBJECTS_HOOKS.CopySelected = [](int added, int index) {
    copied_added = added;
    copied_index = index;
  };
  script_world_copytoclipboard(Args().I(0).get());
  EXPECT_EQ(copied_added, 0);
  EXPECT_EQ(copied_index, 0);
  script_added_copytoclipboard(Args().I(0).get());
  EXPECT_EQ(copied_added, 1);
  copied_added = copied_index = -1;
  script_added_copytoclipboard(Args().I(1).get());
  EXPECT_EQ(copied_added, -1);
  EXPECT_EQ(ErrorFn(), "addedCopyToClipboard");
  ClearErrors();
  script_world_copytoclipboard(Args().I(-1).get());
  EXPECT_EQ(ErrorFn(), "worldCopyToClipboard");
  // Without a renderer the scene finds everything in view.
  ClearErrors();
  Scene.Renderer = nullptr;
  EXPECT_EQ(script_world_occlusion(Args().I(0).get()), 1);
  EXPECT_EQ(script_added_occlusion(Args().I(0).get()), 1);
  EXPECT_EQ(script_occlusion(Args().Vec(0, 0, 0).F(1).get()), Scene.Occlusion(CVector{0, 0, 0}, 1) ? 1 : 0);
  EXPECT_EQ(script_world_closer(Args().Vec(0, 0, 0).get()), Scene.WO_w(CVector{0, 0, 0}));
  EXPECT_EQ(script_world_occlusion(Args().I(1).get()), 0);
  EXPECT_EQ(ErrorFn(), "testOcclusionWorld");
  ClearErrors();
  EXPECT_EQ(script_added_occlusion(Args().I(1).get()), 0);
  EXPECT_EQ(ErrorFn(), "testOcclusionAdded");
  // calculateAll on a secondary scene: the renderer's lights as they were.
  ClearErrors();
  const int count = Render.lightCount;
  for (int i = 0; i < 2; ++i) {
    Render.SetLightPoint(i, CVector{float(i), 1, 2}, 0.5f, 0.5f, 0.5f, 1, 30);
    Render.DisableLight(i);
  }
  Render.lightCount = 2;
  std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(Render.lights),
                                    reinterpret_cast<unsigned char*>(Render.lights + 2));
  QEL* other = new QEL;
  other->nbLights = 3;
  for (int i = 0; i < 3; ++i) other->LightCopies[i] = SceneLight{{9, 9, float(i)}, {1, 0, 0}, 1, 10, 0};
  other->World[0] = Named("o", {0, 0, 0});
  other->nbWorld = 1;
  QEL* acting = ActualScene;
  ActualScene = other;
  EXPECT_EQ(script_calc(Args().get()), 0);
  ActualScene = acting;
  EXPECT_EQ(Render.lightCount, 2);
  EXPECT_EQ(memcmp(Render.lights, before.data(), before.size()), 0);
  EXPECT_EQ(LightBracketDepth(), 0);
  DeleteObject(other->World[0]);
  delete other;
  Render.lightCount = count;
}

// The family's play script on the play scene.
TEST(ProjectionPlay, TheFamilyScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(PlayScript("projection.qes"), BuildPlayScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  const std::vector<std::string> t = Texts(run);
  ASSERT_EQ(t.size(), 14u);
  EXPECT_EQ(t[5], "-1");   // nonVisibleAddedCloser: every object shown at play start
  EXPECT_EQ(t[7], "-1");   // addedTAGCloser: no "TAG"
  EXPECT_NEAR(std::stod(t[10].substr(1)), 5, 1e-5);  // distanceToAdded(0, (4, 8, 10)): added 0 at (4, 5, 6)
  EXPECT_NEAR(std::stod(t[11].substr(1)), 10, 1e-3);  // angleRotateY((cos 10, 0, sin 10), 370)
  EXPECT_NEAR(std::stod(t[12].substr(1)), 30, 1e-3);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error_fn, "getVectorObject");
}

}  // namespace
}  // namespace objects_test
