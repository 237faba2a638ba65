// Segment intersections: hits ahead of the start at any distance, the nearest
// face and object kept, the stored hit read back, and the mapping and texel at
// a hit (columns from the coordinate, stale and hostile numbers).
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include <string>

#include "collision_fixture.h"
#include "foundation/runtime.h"  // Required for: ActualTextureScene
#include "play_harness.h"
#include "render/textureslot.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/script_collision.h"

namespace collision_test {
namespace {

// One square wall (two faces) in the plane x = w for each w, at world
// positions, facing -x, the texture slot of wall k = 10 + k, every corner
// mapped (u, v) from its y and z.
CObject3D* Walls(const std::vector<float>& xs) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (float x : xs) {
    const int b = (int)p.size();
    for (const CVector& c : {CVector{x, -5, -5}, CVector{x, 5, -5}, CVector{x, 5, 5}, CVector{x, -5, 5}})
      p.push_back(c);
    t.push_back({b, b + 1, b + 2});
    t.push_back({b, b + 2, b + 3});
  }
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    v.Calc = v.Stok;
    v.Map.Init((v.Stok.y + 5) / 10, (v.Stok.z + 5) / 10);
  }
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].NormCalc = {-1, 0, 0};
    o->Faces[i].nT = short(10 + i / 2);
  }
  return o;
}

const CVector kX = {1, 0, 0};

// The scene case with the mapping state and texture slot 5 put back.
class Intersections : public SceneCase {
 protected:
  void SetUp() override {
    SceneCase::SetUp();
    savedTextures = ActualTextureScene;
    savedSlot = Scene.Textures[5];
    savedCoord = TexCoord;
    saved[0] = TexR, saved[1] = TexG, saved[2] = TexB, saved[3] = TexA;
    ActualTextureScene = &Scene;
  }
  void TearDown() override {
    Scene.Textures[5] = savedSlot;
    ActualTextureScene = savedTextures;
    TexCoord = savedCoord;
    TexR = saved[0], TexG = saved[1], TexB = saved[2], TexA = saved[3];
    SceneCase::TearDown();
  }
  QEL* savedTextures = nullptr;
  TextureSlot savedSlot{};
  CVector2 savedCoord{};
  int saved[4] = {};
};

TEST_F(Intersections, HitsAheadTheNearestFaceAndObject) {
  const struct {
    const char* name;
    std::vector<float> walls;
    CVector p, d;
    int hit, face;
    float x;
  } cases[] = {
      {"a wall 50 lengths ahead", {50}, {0, 1, 2}, kX, 1, 1, 50},
      {"behind the start", {-5}, {0, 1, 2}, kX, 0, -1, 0},
      {"the nearer of two, in order", {10, 20}, {0, 1, 2}, kX, 1, 1, 10},
      {"the nearer of two, reversed", {20, 10}, {0, 1, 2}, kX, 1, 3, 10},
      {"the other face of a wall", {10}, {0, 1, -2}, kX, 1, 0, 10},
      {"from the far side", {10}, {30, 1, 2}, {-2, 0, 0}, 1, 1, 10},
      {"beside the wall", {10}, {0, 6, 0}, kX, 0, -1, 0},
      {"a null direction", {10}, {0, 1, 2}, kZero, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    CObject3D* o = PutWorld(Walls(c.walls));
    Args a({0}, {c.p, c.d, {-7, -7, -7}});
    EXPECT_EQ(script_intersectionWO(a.v), c.hit) << c.name;
    EXPECT_EQ(o->HitFace, c.face) << c.name;
    EXPECT_FLOAT_EQ(a.Out(2).x, c.hit ? c.x : -7) << c.name;
    if (c.hit) {
      EXPECT_FLOAT_EQ(a.Out(2).y, c.p.y) << c.name;
      EXPECT_FLOAT_EQ(o->HitNormal.x, -1) << c.name;
    }
    Args between({0});
    for (int k = 0; k < 3; ++k) between.v[1 + k].fval = (&c.p.x)[k], between.v[4 + k].fval = (&c.d.x)[k];
    EXPECT_EQ(script_distance_to_wo2(between.v), c.hit ? 10 + c.face / 2 : -1) << c.name;
    EXPECT_EQ(script_distance_to_wo3(between.v), c.hit) << c.name;
    PutAdded(Walls(c.walls));
    EXPECT_EQ(script_intersectionWOADD(a.v), c.hit) << c.name;
    TearDown();
  }
}

TEST_F(Intersections, EveryObjectOfATable) {
  Args none({}, {kZero, kX, {-7, -7, -7}});
  EXPECT_EQ(script_intersection(none.v), -1);  // no objects
  PutWorld(Walls({30}));
  PutWorld(Walls({10}));
  PutWorld(Walls({-10}));
  Scene.World[Scene.nbWorld++] = nullptr;
  PutWorld(Walls({10}));  // as near as 1: the lower number stays
  Args a({}, {{0, 1, 2}, kX, {-7, -7, -7}});
  EXPECT_EQ(script_intersection(a.v), 1);
  EXPECT_FLOAT_EQ(a.Out(2).x, 10);
  Args miss({}, {{0, 9, 2}, kX, {-7, -7, -7}});
  EXPECT_EQ(script_intersection(miss.v), -1);
  EXPECT_FLOAT_EQ(miss.Out(2).x, -7);  // nothing written on a miss
  PutAdded(Walls({40}));
  PutAdded(Walls({20}));
  EXPECT_EQ(script_intersection_add(a.v), 1);
  EXPECT_FLOAT_EQ(a.Out(2).x, 20);
  // A hit 100000 or more from p is never chosen.
  PutAdded(Walls({200000}));
  Args far({}, {{100, 1, 2}, kX, {-7, -7, -7}});
  EXPECT_EQ(script_intersection_add(far.v), -1);
}

TEST_F(Intersections, TheStoredHitReadBack) {
  CObject3D* w = PutWorld(Walls({10}));
  CObject3D* d = PutAdded(Walls({4}));
  Args a({0}, {{0, 1, 2}, kX, kZero});
  ASSERT_EQ(script_intersectionWO(a.v), 1);
  ASSERT_EQ(script_intersectionWOADD(a.v), 1);
  const struct {
    int (*fn)(Variable*);
    CVector want;
  } vectors[] = {{script_get_intersection_vector, {10, 1, 2}},
                 {script_get_intersection_normal_vector, {-1, 0, 0}},
                 {script_get_intersection_vector_added, {4, 1, 2}},
                 {script_get_intersection_vector_normal_added, {-1, 0, 0}}};
  for (const auto& v : vectors) {
    Args g({0}, {kZero});
    EXPECT_EQ(v.fn(g.v), 0);
    EXPECT_FLOAT_EQ(g.Out(0).x, v.want.x);
    EXPECT_FLOAT_EQ(g.Out(0).y, v.want.y);
    EXPECT_FLOAT_EQ(g.Out(0).z, v.want.z);
  }
  const struct {
    float (*fn)(Variable*);
    float want;
  } axes[] = {{script_get_intersection_x, 10}, {script_get_intersection_y, 1}, {script_get_intersection_z, 2},
              {script_get_intersection_x_added, 4}, {script_get_intersection_y_added, 1},
              {script_get_intersection_z_added, 2}};
  for (const auto& x : axes) {
    Args g({0});
    EXPECT_FLOAT_EQ(x.fn(g.v), x.want);
  }
  // A search that finds nothing keeps the earlier point.
  Args miss({0}, {{0, 9, 2}, kX, kZero});
  EXPECT_EQ(script_intersectionWO(miss.v), 0);
  EXPECT_FLOAT_EQ(w->HitPoint.x, 10);
  EXPECT_EQ(w->HitFace, 1);
  (void)d;
  const char* world = "Number of -World Objects- is overpassed.";
  const char* added = "Number of -Additionnals- is overpassed.";
  const struct {
    int (*fn)(Variable*);
    float (*ffn)(Variable*);
    int n;
    const char* error;
    const char* name;
  } bad[] = {
      {script_get_intersection_vector, nullptr, 1, world, "getI"},
      {script_get_intersection_normal_vector, nullptr, -1, world, "getNormalI"},
      {nullptr, script_get_intersection_x, INT_MAX, world, "getIX"},
      {nullptr, script_get_intersection_y, 1, world, "getIY"},
      {nullptr, script_get_intersection_z, INT_MIN, world, "getIZ"},
      {script_get_intersection_vector_added, nullptr, 1, added, "getIAdded"},
      {script_get_intersection_vector_normal_added, nullptr, -1, added, "getNormalIAdded"},
      {nullptr, script_get_intersection_x_added, 1, added, "getIXAdded"},
      {nullptr, script_get_intersection_y_added, 1, added, "getIYAdded"},
      {nullptr, script_get_intersection_z_added, 1, added, "getIZAdded"},
      {script_get_mapping_infos, nullptr, 1, world, "getMappingInfos"},
      {script_get_mapping_infos_added, nullptr, -1, added, "getMappingInfosAdded"},
  };
  for (const auto& b : bad) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Args g({b.n}, {{-7, -7, -7}});
    if (b.fn) {
      EXPECT_EQ(b.fn(g.v), 0) << b.name;
    } else {
      EXPECT_EQ(b.ffn(g.v), 0.0f) << b.name;
    }
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, b.error) << b.name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, b.name);
    EXPECT_FLOAT_EQ(g.Out(0).x, -7) << b.name;
  }
  // The searches refuse nothing: bad numbers give their failure values.
  SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Args quiet({5}, {kZero, kX, kZero});
  EXPECT_EQ(script_intersectionWO(quiet.v), 0);
  EXPECT_EQ(script_intersectionWOADD(quiet.v), 0);
  Args between({-1});
  EXPECT_EQ(script_distance_to_wo2(between.v), -1);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

TEST_F(Intersections, AnObjectStartsWithoutAHit) {
  CObject3D fresh;
  EXPECT_EQ(fresh.HitFace, -1);
  PutWorld(Walls({10}));
  Args m({0});
  EXPECT_EQ(script_get_mapping_infos(m.v), 0);  // never hit
}

TEST_F(Intersections, TheMappingAndTheTexelAtTheHit) {
  unsigned char pixels[4 * 4] = {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34};
  TextureSlot& slot = Scene.Textures[5];
  slot = TextureSlot{};
  slot.Present = 1;
  slot.Width = 4;
  slot.Height = 1;
  slot.Pixels = pixels;
  CObject3D* o = PutWorld(Walls({10}));
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 5;
  const auto hitAt = [&](float y, float z) {
    Args a({0}, {{0, y, z}, kX, kZero});
    return script_intersectionWO(a.v);
  };
  // A hit on corner 0 (10, -5, -5) gives its mapping (0, 0): u 0 is the last column.
  ASSERT_EQ(hitAt(-5, -5), 1);
  Args m({0});
  EXPECT_EQ(script_get_mapping_infos(m.v), 1);
  EXPECT_NEAR(TexCoord.x, 0, 1e-6);
  EXPECT_NEAR(TexCoord.y, 0, 1e-6);
  EXPECT_EQ(TexR, 31);
  EXPECT_EQ(TexA, 34);
  // Every corner mapped alike: the coordinate is u wherever the hit lies.
  const struct {
    float u;
    int column;
  } columns[] = {{0.25f, 1}, {-0.25f, 2}, {0, 3}, {1.0f, 0}, {0.5f, 2}, {-1.0f, 3}, {1.75f, 3}};
  for (const auto& c : columns) {
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map.Init(c.u, 0.5f);
    ASSERT_EQ(hitAt(1, 2), 1);
    EXPECT_EQ(script_get_mapping_infos(m.v), 1) << c.u;
    EXPECT_NEAR(TexCoord.x, c.u, 1e-5) << c.u;
    EXPECT_EQ(TexR, 1 + 10 * c.column) << c.u;
    EXPECT_EQ(TexG, 2 + 10 * c.column) << c.u;
  }
  Args rgb({}, {kZero});
  EXPECT_EQ(script_get_mi_color(rgb.v), 0);
  EXPECT_FLOAT_EQ(rgb.Out(0).x, 31 * 0.003921569f);
  EXPECT_FLOAT_EQ(rgb.Out(0).z, 33 * 0.003921569f);
  EXPECT_FLOAT_EQ(script_get_mi_alpha(nullptr), 34 * 0.003921569f);
  EXPECT_EQ(script_get_mi_r(nullptr), 31);
  EXPECT_EQ(script_get_mi_g(nullptr), 32);
  EXPECT_EQ(script_get_mi_b(nullptr), 33);
  EXPECT_EQ(script_get_mi_a(nullptr), 34);
  Args coord({}, {kZero});
  EXPECT_EQ(script_get_mi_coord(coord.v), 0);
  EXPECT_FLOAT_EQ(coord.Out(0).x, 1.75f);
  EXPECT_FLOAT_EQ(coord.Out(0).y, 0.5f);

  // The coordinate moves, the colour stays: no slot, a slot outside the
  // table, a coordinate past the 64-bit columns or not a number.
  const struct {
    const char* name;
    int nt;
    float u;
  } kept[] = {{"slot not present", 6, 0.25f},
              {"slot 448", 448, 0.25f},
              {"slot -1", -1, 0.25f},
              {"u far", 5, 1e30f},
              {"u not a number", 5, NAN},
              {"u infinite", 5, -INFINITY}};
  for (const auto& k : kept) {
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = short(k.nt);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map.Init(k.u, 0.5f);
    ASSERT_EQ(hitAt(1, 2), 1);
    EXPECT_EQ(script_get_mapping_infos(m.v), 1) << k.name;
    EXPECT_EQ(TexR, 31) << k.name;
    if (isfinite(k.u)) {
      EXPECT_FLOAT_EQ(TexCoord.x, k.u) << k.name;
    }
  }
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 5;
  slot.Width = 0;
  EXPECT_EQ(script_get_mapping_infos(m.v), 1);
  EXPECT_EQ(TexR, 0);
  EXPECT_EQ(TexA, 0);
  // A stale face number, and a face through the origin: no mapping.
  TexCoord.x = 0.125f;
  o->HitFace = 2;
  EXPECT_EQ(script_get_mapping_infos(m.v), 0);
  o->HitFace = INT_MAX;
  EXPECT_EQ(script_get_mapping_infos(m.v), 0);
  CObject3D* through = PutAdded(Walls({0}));
  through->HitFace = 0;
  Args ma({0});
  EXPECT_EQ(script_get_mapping_infos_added(ma.v), 0);
  EXPECT_FLOAT_EQ(TexCoord.x, 0.125f);
}

TEST_F(Intersections, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/intersections.qes", [] {
    AddWorld(Walls({50}));
    AddAdded(Walls({20}));
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Number of -World Objects- is overpassed.");
  const std::vector<std::string> texts = play::EmittedTexts(run);
  const std::vector<std::string> head(texts.begin(), texts.begin() + 8);
  EXPECT_EQ(head, (std::vector<std::string>{"10", "10", "0", "0", "1", "~50", "1", "~20"}));
}

}  // namespace
}  // namespace collision_test
