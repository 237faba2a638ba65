// Local frames of mapping rectangles against hand-set vertices, names within
// their variables, and the tag resets seen by the tagged probes.
#include <gtest/gtest.h>

#include <limits.h>

#include <string>

#include "collision_fixture.h"
#include "play_harness.h"
#include "scriptapi/physics/collision/collision.h"

namespace collision_test {
namespace {

// One floor with its mapping (0.5, 0.5), (0.2, 0.5), (0.9, 0.9); world
// positions 10 along x, world normals along x.
CObject3D* Mapped() {
  CObject3D* o = Floors({0});
  const CVector2 maps[3] = {{{0.5f}, {0.5f}}, {{0.2f}, {0.5f}}, {{0.9f}, {0.9f}}};
  for (int i = 0; i < 3; ++i) {
    o->Vertices[i].Map = maps[i];
    o->Vertices[i].Calc = o->Vertices[i].Stok + CVector{10, 0, 0};
    o->Vertices[i].NormCalc = {2, 0, 0};
  }
  return o;
}

int Frame(int (*fn)(Variable*), int n, float x1, float y1, float x2, float y2, Args* a) {
  a->v[0].ival = n;
  a->v[1].fval = x1;
  a->v[2].fval = y1;
  a->v[3].fval = x2;
  a->v[4].fval = y2;
  return fn(a->v);
}

class Locals : public SceneCase {};

TEST_F(Locals, TheFrameOfTheVerticesStrictlyInsideTheRectangle) {
  AddWorld(Mapped());
  AddAdded(Mapped());
  const CVector kept = {7, 7, 7};
  const struct {
    const char* name;
    int (*fn)(Variable*);
    float x1, y1, x2, y2;
    int found;
    CVector g, n;
  } cases[] = {
      {"every vertex", script_vector_getlocal, 0, 0, 1, 1, 1, {0, 0, 0}, {0, 1, 0}},
      {"two of them", script_vector_getlocal, 0.3f, 0, 1, 1, 1, {0.25f, 0, 0.433f}, {0, 1, 0}},
      {"u on x1 is out", script_vector_getlocal, 0.5f, 0, 1, 1, 1, {-0.5f, 0, 0.866f}, {0, 1, 0}},
      {"v on y2 is out", script_vector_getlocal, 0, 0, 1, 0.9f, 1, {0.25f, 0, -0.433f}, {0, 1, 0}},
      {"x1 above x2", script_vector_getlocal, 1, 0, 0, 1, 0, kept, kept},
      {"x1 equal to x2", script_vector_getlocaladded, 0.5f, 0, 0.5f, 1, 0, kept, kept},
      {"NaN bound", script_vector_getlocal, NAN, 0, 1, 1, 0, kept, kept},
      {"world positions", script_vector_getlocal_calc, 0, 0, 1, 1, 1, {10, 0, 0}, {1, 0, 0}},
      {"added", script_vector_getlocaladded, 0, 0, 1, 1, 1, {0, 0, 0}, {0, 1, 0}},
      {"added, world positions", script_vector_getlocaladded_calc, 0.3f, 0, 1, 1, 1, {10.25f, 0, 0.433f}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    Args a({0, 0, 0, 0, 0}, {kept, kept});
    EXPECT_EQ(Frame(c.fn, 0, c.x1, c.y1, c.x2, c.y2, &a), c.found) << c.name;
    const CVector g = a.Out(0), n = a.Out(1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR((&g.x)[k], (&c.g.x)[k], 1e-5) << c.name;
      EXPECT_NEAR((&n.x)[k], (&c.n.x)[k], 1e-5) << c.name;
    }
  }
  // Normals summing to zero stay zero.
  Scene.World[0]->Vertices[1].Norm = {0, -1, 0};
  Args a({0, 0, 0, 0, 0}, {kept, kept});
  EXPECT_EQ(Frame(script_vector_getlocal, 0, 0.1f, 0.4f, 0.6f, 0.6f, &a), 1);
  EXPECT_EQ(a.Out(1).y, 0);
  EXPECT_EQ(a.Out(1).x, 0);
}

TEST_F(Locals, BadNumbersAreRefused) {
  AddWorld(Mapped());
  AddAdded(Mapped());
  Scene.World[Scene.nbWorld++] = nullptr;
  ExpectRefusals(
      {
        {script_vector_getlocal, 2, "Number of -World Objects- is overpassed.", "getLocalWorld"},
        {script_vector_getlocal_calc, -1, "Number of -World Objects- is overpassed.", "getLocalWorldCalc"},
        {script_vector_getlocaladded, 1, "Number of -Additionnals- is overpassed.", "getLocalAdded"},
        {script_vector_getlocaladded_calc, INT_MIN, "Number of -Additionnals- is overpassed.", "getLocalAddedCalc"},
        {script_vector_getlocal, 1, nullptr, nullptr},  // an empty entry has no vertex
      },
      [](int n, Args* a) {
        a->Set({n, 0, 0, 0, 0}, {kZero, kZero});
        a->v[3].fval = a->v[4].fval = 1;
      });
}

TEST_F(Locals, ANameIsWrittenWithinItsVariable) {
  CObject3D* o = PutWorld(Floors({0}));
  snprintf(o->Name, sizeof o->Name, "ABCDEFG");
  PutAdded(Floors({0}))->Name[0] = 0;
  memset(o->Name, 'N', sizeof o->Name);  // a name filling its field, no terminator
  snprintf(o->Name, 8, "ABCDEFG");
  o->Name[7] = 'H';
  const struct {
    int (*fn)(Variable*);
    int n, capacity;
    std::string text;
    const char* error;
  } cases[] = {
      {script_name_world, 0, 5, "ABCD", nullptr},
      {script_name_world, 0, 256, "ABCDEFGH" + std::string(OBJECT_NAME_SIZE - 9, 'N'), nullptr},
      {script_name_added, 0, 8, "", nullptr},
      {script_name_world, 1, 8, "-", "Number of -World Objects- is overpassed."},
      {script_name_added, -1, 8, "-", "Number of -Additionnals- is overpassed."},
      {script_name_world, 0, 0, "-", "Pointer is invalid."},
  };
  for (const auto& c : cases) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    std::string buffer(size_t(c.capacity) + 1, '-');
    buffer[1] = 0;
    Variable v[2];
    v[0].ival = c.n;
    v[1].text = &buffer[0];
    v[1].size = c.capacity;
    EXPECT_EQ(c.fn(v), 0);
    EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.n << " " << c.capacity;
    EXPECT_EQ(buffer[size_t(c.capacity)], '-') << "written past the variable";
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error);
    v[1].text = nullptr;
  }
}

TEST_F(Locals, AfterTheResetsTheTaggedProbesFindNoObject) {
  AddWorld(Floors({0}));
  AddAdded(Floors({0}));
  Scene.WorldTags[0] = Scene.WorldTags[8191] = Scene.AddedTags[0] = Scene.AddedTags[8191] = 5;
  Args probe({}, {{0, 1.5f, 0}, kDown});
  Variable ball[4];
  ball[0].fval = 0, ball[1].fval = -0.1f, ball[2].fval = 0, ball[3].fval = 0.5f;
  Args impact({}, {{0, 1.5f, 0}, kDown, kZero, kZero, kZero});
  EXPECT_EQ(script_collide_tagged(probe.v), 1);
  EXPECT_EQ(script_ball_tagged_world(ball), 1);
  EXPECT_EQ(script_tag_world(nullptr), 0);
  EXPECT_EQ(Scene.WorldTags[8191], 0);
  ResetRecord();
  EXPECT_EQ(script_collide_tagged(probe.v), 1);  // the added object is still tagged
  EXPECT_EQ(script_vworldI, -1);
  EXPECT_EQ(script_ball_tagged_world(ball), 0);
  EXPECT_EQ(script_tag_added(nullptr), 0);
  EXPECT_EQ(Scene.AddedTags[8191], 0);
  ResetRecord();
  EXPECT_EQ(script_collide_tagged(probe.v), 0);
  EXPECT_EQ(script_ball_tagged_added(ball), 0);
  EXPECT_EQ(script_quad_impact(impact.v), 1);
  EXPECT_EQ(script_vfaceI, -1);
}

TEST_F(Locals, ThePlayScriptRunsAlikeInEachExecutor) {
  // Play recomputes the world positions from the objects' own placement.
  const play::Run run = play::PlayFixture("scriptapi/collision/locals.qes", [] {
    snprintf(PutWorld(Mapped())->Name, OBJECT_NAME_SIZE, "floor");
    snprintf(PutAdded(Mapped())->Name, OBJECT_NAME_SIZE, "tile");
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run),
            (std::vector<std::string>{"1", "~0,~0,~0", "~0,~1,~0", "1", "~0,~0,~0", "~0,~1,~0", "1", "1", "0",
                                      "0", "flo", "tile", "1", "0", "0", "0", "0"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Number of -World Objects- is overpassed.");
}

}  // namespace
}  // namespace collision_test
