// Vertex queries: the octant cells, the nearest vertex with and without the
// precalc, the longest edge from a vertex plainly and along a direction, and
// the refusals.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include <string>

#include "collision_fixture.h"
#include "play_harness.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

using Fn = int (*)(Variable*);

// Vertices at the points (world positions the same moved by (100, 0, 0), the
// object standing there), radius r, faces as given.
CObject3D* Points(const std::vector<CVector>& p, const std::vector<Tri>& t = {}, float r = 3) {
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc = o->Vertices[i].Stok + CVector{100, 0, 0};
  o->Coo = {100, 0, 0};
  o->Radius = r;
  return o;
}

TEST(PrecalcCells, OctantsWithinOneAndAHalfRadii) {
  const float nan = NAN;
  const struct {
    CVector q;
    float r;
    int cell;
  } cases[] = {{{1, -1, 1}, 3, 5},      {{0, 0, 0}, 3, 7},       {{-1, -1, -1}, 3, 0},
               {{-0.1f, 0.1f, 0.1f}, 3, 6}, {{4.6f, 0, 0}, 3, 8}, {{-10, 0, 0}, 3, 5},
               {{1e30f, 0, 0}, 3, -2147483643},  // saturated, the sum wrapping in 32 bits
               {{nan, 0, 0}, 3, INT_MIN + 6}};
  for (const auto& c : cases) EXPECT_EQ(PrecalcCell(c.q, c.r), c.cell) << c.q.x;
  EXPECT_EQ(PrecalcCell({1, 0, 0}, 0), PrecalcCell({1, 0, 0}, 0));  // a radius of 0: still one answer
}

class Closer : public SceneCase {};

TEST_F(Closer, TheCellFirstWhenPrecalculated) {
  // v0 in octant 7, v1 in octant 6 but nearer, v2 far out.
  const std::vector<CVector> p = {{2, 0.1f, 0.1f}, {-0.1f, 0.1f, 0.1f}, {-10, 0, 0}, {-0.1f, 0.1f, 0.1f}};
  for (bool world : {true, false}) {
    SetUp();
    CObject3D* o = Points(p);
    world ? PutWorld(o) : PutAdded(o);
    const Fn closer = world ? script_get_closer_vertex : script_get_closer_vertex_add;
    const Fn closerCalc = world ? script_get_closer_vertex_calc : script_get_closer_vertex_add_calc;
    const Fn precalc = world ? script_set_precalc_world : script_set_precalc_added;
    const Fn precalcCalc = world ? script_set_precalc_world_calc : script_set_precalc_added_calc;
    const struct {
      const char* name;
      CVector p;
      int before, after;
    } cases[] = {
        {"octant 7: the cell's vertex though another is nearer", {0.05f, 0.1f, 0.1f}, 1, 0},
        {"no vertex in the cell: every vertex", {0.05f, 0.1f, -0.1f}, 1, 1},
        {"a far vertex sharing the cell", {0.05f, -0.1f, 0.1f}, 1, 2},
        {"beyond 1.5 R: every vertex", {-6, 0, 0}, 2, 2},
        {"4000 from every vertex", {0, 4000, 0}, -1, -1},
        {"a tie keeps the lower index", {-0.1f, 0.1f, 0.2f}, 1, 1},
    };
    for (const auto& c : cases) {
      Args a({0}, {c.p});
      EXPECT_EQ(closer(a.v), c.before) << c.name;
      Args w({0}, {c.p + CVector{100, 0, 0}});
      EXPECT_EQ(closerCalc(w.v), c.before) << c.name;
    }
    Args n({0});
    EXPECT_EQ(precalc(n.v), 0);
    EXPECT_EQ(o->Precalc, 1);
    for (const auto& c : cases) {
      Args a({0}, {c.p});
      EXPECT_EQ(closer(a.v), c.after) << c.name;
    }
    EXPECT_EQ(precalcCalc(n.v), 0);  // the cells of the world positions about the object
    for (const auto& c : cases) {
      Args w({0}, {c.p + CVector{100, 0, 0}});
      EXPECT_EQ(closerCalc(w.v), c.after) << c.name;
    }
    TearDown();
  }
  // No vertices: -1, and still flagged by the precalc.
  CObject3D* empty = PutWorld(new CObject3D);
  Args n({0});
  EXPECT_EQ(script_set_precalc_world(n.v), 0);
  EXPECT_EQ(empty->Precalc, 1);
  Args a({0}, {kZero});
  EXPECT_EQ(script_get_closer_vertex(a.v), -1);
}

TEST_F(Closer, TheLongestEdgeFromAVertex) {
  // Vertex 0 in two faces, as corner 2 of the second; vertex 4 on no face.
  CObject3D* o = Points({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, -3}, {9, 9, 9}}, {{0, 1, 2}, {3, 1, 0}});
  PutWorld(o);
  PutAdded(Points({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, -3}, {9, 9, 9}}, {{0, 1, 2}, {3, 1, 0}}));
  const struct {
    const char* name;
    int nv;
    bool along;
    CVector dir, want;
  } cases[] = {
      {"the farthest neighbour", 0, false, kZero, {0, 0, -3}},
      {"from vertex 1", 1, false, kZero, {-1, 0, -3}},
      {"on no face", 4, false, kZero, {0, 0, 0}},
      {"along x", 0, true, {5, 0, 0}, {1, 0, 0}},
      {"along y", 0, true, {0, 0.5f, 0}, {0, 2, 0}},
      {"away from every neighbour", 0, true, {-1, -1, 1}, {0, 0, 0}},
      {"a zero direction", 0, true, kZero, {0, 0, 0}},
  };
  const Fn plain[4] = {script_get_longer_dir, script_get_longer_dir_added, script_get_longer_dir_calc,
                       script_get_longer_dir_added_calc};
  const Fn from[4] = {script_get_longer_dir_from, script_get_longer_dir_from_added, script_get_longer_dir_from_calc,
                      script_get_longer_dir_from_added_calc};
  for (const auto& c : cases)
    for (int k = 0; k < 4; ++k) {
      Args a;
      if (c.along) {
        a.Set({0, c.nv}, {c.dir, {-7, -7, -7}});
      } else {
        a.Set({0, c.nv}, {{-7, -7, -7}});
      }
      EXPECT_EQ((c.along ? from : plain)[k](a.v), 0) << c.name << k;
      const CVector got = a.Out(c.along ? 1 : 0);
      EXPECT_FLOAT_EQ(got.x, c.want.x) << c.name << k;
      EXPECT_FLOAT_EQ(got.y, c.want.y) << c.name << k;
      EXPECT_FLOAT_EQ(got.z, c.want.z) << c.name << k;
      if (c.along) {
        EXPECT_FLOAT_EQ(a.Out(0).x, c.dir.x) << "dir unchanged";
      }
    }
  const char* names[8] = {"getLongerDirection",     "getLongerDirectionAdded",     "getLongerDirectionCalc",
                          "getLongerDirectionAddedCalc", "getLongerDirectionFrom", "getLongerDirectionFromAdded",
                          "getLongerDirectionFromCalc", "getLongerDirectionFromAddedCalc"};
  for (int k = 0; k < 8; ++k)
    for (int nv : {5, -1, INT_MIN}) {
      SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
      Args a;
      if (k >= 4) {
        a.Set({0, nv}, {kUp, {-7, -7, -7}});
      } else {
        a.Set({0, nv}, {{-7, -7, -7}});
      }
      EXPECT_EQ((k >= 4 ? from[k - 4] : plain[k])(a.v), -1) << names[k];
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR,
                   ("Overbounds (" + std::string(names[k]) + " in ) " + std::to_string(nv) + " of [0..5]").c_str());
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, names[k]);
      EXPECT_FLOAT_EQ(a.Out(k >= 4 ? 1 : 0).x, -7);
    }
}

TEST_F(Closer, BadObjectNumbers) {
  PutWorld(Points({{0, 0, 0}}));
  PutAdded(Points({{0, 0, 0}}));
  const char* world = "Number of -World Objects- is overpassed.";
  const char* added = "Number of -Additionnals- is overpassed.";
  ExpectRefusals(
      {
        {script_set_precalc_world, 1, world, "setWorldPrecalc"},
        {script_set_precalc_world_calc, -1, world, "setWorldPrecalcCalc"},
        {script_set_precalc_added, 1, added, "setAddedPrecalc"},
        {script_set_precalc_added_calc, INT_MIN, added, "setAddedPrecalcCalc"},
        {script_get_closer_vertex, 1, world, "getCloserVertex"},
        {script_get_closer_vertex_add, INT_MAX, added, "getCloserVertexAdded"},
        {script_get_closer_vertex_calc, -1, world, "getCloserVertexCalc"},
        {script_get_closer_vertex_add_calc, 1, added, "getCloserVertexAddedCalc"},
        {script_get_longer_dir, 1, world, "getLongerDirection"},
        {script_get_longer_dir_added, -1, added, "getLongerDirectionAdded"},
        {script_get_longer_dir_calc, 1, world, "getLongerDirectionCalc"},
        {script_get_longer_dir_added_calc, 1, added, "getLongerDirectionAddedCalc"},
        {script_get_longer_dir_from, 1, world, "getLongerDirectionFrom"},
        {script_get_longer_dir_from_added, 1, added, "getLongerDirectionFromAdded"},
        {script_get_longer_dir_from_calc, 1, world, "getLongerDirectionFromCalc"},
        {script_get_longer_dir_from_added_calc, 1, added, "getLongerDirectionFromAddedCalc"},
      },
      [](int n, Args* a) { a->Set({n, 0}, {kUp, kUp}); });
}

TEST_F(Closer, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/closer.qes", [] {
    const std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, -3}};
    AddWorld(Points(p, {{0, 1, 2}, {3, 1, 0}}));
    AddAdded(Points(p, {{0, 1, 2}, {3, 1, 0}}));
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Overbounds (getLongerDirection in LOOP) 4 of [0..4]");
  const std::vector<std::string> texts = play::EmittedTexts(run);
  const std::vector<std::string> head(texts.begin(), texts.begin() + 8);
  EXPECT_EQ(head, (std::vector<std::string>{"0", "0", "0", "0", "1", "1", "1", "1"}));
}

}  // namespace
}  // namespace collision_test
