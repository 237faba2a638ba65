// Random numbers from the table (the classic generator's 41, 18467, 6334 ...),
// buffer locks and the element numbers they accept, locks forgotten with their
// object or buffer, object placement and texts, the play parameters.
#include <limits.h>
#include <stdlib.h>

#include "foundation/random.h"
#include "render/vertexbuffer.h"
#include "scene/anim.h"
#include "scriptapi/sceneobjects.h"
#include "scriptapi/world/program.h"
#include "world_fixture.h"

namespace {

using world::Args;
using world::ExpectVector;

class Program144 : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    savedPos = pos_RAND;
    pos_RAND = 0;
    ScriptUnlockBuffers();
  }
  void TearDown() override {
    pos_RAND = savedPos;
    ScriptUnlockBuffers();
    for (int k = 0; k < 4; ++k) {
      free(str_objects[k]);
      free(str_objects_added[k]);
      str_objects[k] = str_objects_added[k] = nullptr;
    }
    for (int n = 0; n < 4; ++n) ReleaseVertexBuffer(Scene.AddedVB[n]);
    WorldTest::TearDown();
  }
  // An added object with a buffer of 4 vertices and 2 triangles.
  static int WithBuffer() {
    const int n = Added({0, 0, 0});
    CVertexBuffer* vb = new CVertexBuffer;
    vb->format = VB_POSITIONS | VB_NORMALS | VB_TEX0;
    vb->Init(4, 6);
    Scene.AddedVB[n] = vb;
    return n;
  }
  int savedPos = 0;
};

TEST_F(Program144, RandomNumbersFromTheTable) {
  ASSERT_EQ(FILE_RAND[0], 41);
  ASSERT_EQ(FILE_RAND[1], 18467);
  ASSERT_EQ(FILE_RAND[2], 6334);
  EXPECT_EQ(script_rand(Args().I(10)), 1);
  EXPECT_EQ(pos_RAND, 1);
  pos_RAND = 0;
  EXPECT_EQ(script_rand(Args().I(40000)), 6697);
  EXPECT_EQ(pos_RAND, 2);
  EXPECT_EQ(script_rand(Args().I(0)), 0);
  EXPECT_EQ(pos_RAND, 2);
  pos_RAND = 0;
  EXPECT_EQ(script_randsign(Args().I(5)), -4);
  EXPECT_EQ(script_randsign(Args().I(0)), 0);
  pos_RAND = 0;
  EXPECT_NEAR(script_floatrand(Args()), 0.0012512589f, 1e-9);
  pos_RAND = 0;
  EXPECT_NEAR(script_floatrand2(Args().F(10)), 0.012512589f, 1e-8);
  pos_RAND = 0;
  EXPECT_NEAR(script_floatrand3(Args().F(2)), -1.994995f, 1e-6);
  // The whole table brings the position back; randsign stays in its range.
  pos_RAND = 123;
  for (int k = 0; k < FILE_RAND_SIZE; ++k) {
    const int v = script_randsign(Args().I(5));
    ASSERT_GE(v, -5);
    ASSERT_LE(v, 4);
  }
  EXPECT_EQ(pos_RAND, 123);
  // The ends of int: two ranges in 64 bits, no overflow (the sanitizer watches).
  for (int range : {INT_MAX, INT_MIN, -1, 32768, 16384}) {
    SCOPED_TRACE(range);
    pos_RAND = 0;
    const int r = script_rand(Args().I(range));
    if (range > 0) {
      EXPECT_GE(r, 0);
      EXPECT_LT(r, range);
    }
    const int s = script_randsign(Args().I(range));
    if (range > 0) {
      EXPECT_GE(s, -range);
      EXPECT_LE(s, range - 1);
    }
  }
}

TEST_F(Program144, LocksWriteOnlyTheLockedBuffersElements) {
  const int n = WithBuffer();
  CVertexBuffer* vb = Scene.AddedVB[n];
  script_lockvertices(Args().I(n));
  EXPECT_EQ(objlock, Scene.Added[n]);
  EXPECT_EQ(vblock, vb);
  script_set_vertex(Args().I(3).V(1, 2, 3));
  script_set_normal(Args().I(0).V(0, 1, 0));
  script_set_texcoo(Args().I(1).F(0.5f).F(0.25f));
  EXPECT_FLOAT_EQ(vb->positions[3 * 3 + 1], 2);
  ASSERT_NE(vb->normals, nullptr);
  EXPECT_FLOAT_EQ(vb->normals[1], 1);
  ASSERT_NE(vb->texcoords0, nullptr);
  EXPECT_FLOAT_EQ(vb->texcoords0[2], 0.5f);
  script_unlockvertices(Args());
  EXPECT_EQ(objlock, nullptr);
  script_lockindices(Args().I(n));
  script_set_indices(Args().I(1).I(3).I(2).I(1));
  EXPECT_EQ(vb->indices[3], 3);
  EXPECT_EQ(vb->indices[5], 1);
  // Numbers outside the buffer's triangles and vertices are refused.
  const struct {
    int (*call)(Variable*);
    int element, v0;
    const char* message;
  } refused[] = {
      {script_set_indices, 2, 0, "Overbounds (setIndices in ) 2 of [0..1]"},
      {script_set_indices, -1, 0, "Overbounds (setIndices in ) -1 of [0..1]"},
      {script_set_indices, 0, 4, "Overbounds (setIndices in ) 4 of [0..3]"},
      {script_set_vertex, 4, 0, "Overbounds (setVertex in ) 4 of [0..3]"},
      {script_set_normal, -1, 0, "Overbounds (setNormal in ) -1 of [0..3]"},
      {script_set_texcoo, 100000, 0, "Overbounds (setTexCoo in ) 100000 of [0..3]"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    Clear();
    Args a;
    if (r.call == script_set_indices) a.I(r.element).I(r.v0).I(0).I(0);
    else if (r.call == script_set_texcoo) a.I(r.element).F(1).F(1);
    else a.I(r.element).V(9, 9, 9);
    EXPECT_EQ(r.call(a), 0);
    EXPECT_EQ(Error(), r.message);
  }
  Clear();
  script_unlockindices(Args());
  // Without a lock nothing is written.
  script_set_vertex(Args().I(0).V(7, 7, 7));
  EXPECT_FLOAT_EQ(vb->positions[0], 0);
  Clear();
  EXPECT_EQ(script_lockvertices(Args().I(n + 1)), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(ErrorFn(), "VBlock");
  Clear();
  script_lockindices(Args().I(-1));
  EXPECT_EQ(ErrorFn(), "VIlock");
}

// A lock held across calls names an object the script may release or whose
// buffer the scene may rebuild: the lock goes with them.
TEST_F(Program144, ALockGoesWithItsObjectOrItsBuffer) {
  RegisterBufferLockDrop();
  const int n = WithBuffer();
  CVertexBuffer* old = Scene.AddedVB[n];
  script_lockvertices(Args().I(n));
  // The buffer rebuilt.
  CVertexBuffer* fresh = new CVertexBuffer;
  fresh->format = VB_POSITIONS;
  fresh->Init(4, 6);
  Scene.AddedVB[n] = fresh;
  ReleaseVertexBuffer(old);
  script_set_vertex(Args().I(0).V(5, 5, 5));
  EXPECT_EQ(objlock, nullptr);
  EXPECT_FLOAT_EQ(fresh->positions[0], 0);
  // The object released.
  script_lockvertices(Args().I(n));
  ASSERT_NE(objlock, nullptr);
  CObject3D* o = Scene.Added[n];
  ScriptReleaseObject(&Scene, SCRIPT_ADDED_TABLE, n, o);
  Scene.Added[n] = nullptr;
  EXPECT_EQ(objlock, nullptr);
  EXPECT_EQ(vblock, nullptr);
  script_set_vertex(Args().I(0).V(5, 5, 5));
  EXPECT_FLOAT_EQ(fresh->positions[0], 0);
  // Another scene acting.
  Scene.Added[n] = Placed({0, 0, 0}, {0, 0, 0});
  script_lockvertices(Args().I(n));
  std::unique_ptr<QEL> other(new QEL);
  ActualScene = other.get();
  script_set_vertex(Args().I(0).V(5, 5, 5));
  ActualScene = &Scene;
  EXPECT_EQ(objlock, nullptr);
  EXPECT_FLOAT_EQ(fresh->positions[0], 0);
}

TEST_F(Program144, PlacementRebuildsTheMatrix) {
  const int w = World({0, 0, 0}, {0, 90, 0});
  script_set_object_position(Args().I(w).F(1).F(2).F(3));
  CObject3D* o = Scene.World[w];
  EXPECT_EQ(o->Flags, 512);
  CMatrix m;
  m.Id();
  m.RotationDegre(0, 90, 0);
  m.Translation(1, 2, 3);
  world::ExpectMatrix(o->M, m, "from the current rotation");
  script_set_object_rotation(Args().I(w).F(10).F(0).F(0));
  m.Id();
  m.RotationDegre(10, 0, 0);
  m.Translation(1, 2, 3);
  world::ExpectMatrix(o->M, m, "rotated");
  const int a = Added({4, 4, 4}, {0, 0, 30}), b = Added({0, 0, 0});
  script_set_object_added_position(Args().I(b).F(0).F(1).F(0));
  script_set_object_added_rotation(Args().I(b).F(0).F(45).F(0));
  ExpectVector(Scene.Added[b]->Coo, {0, 1, 0}, "added position");
  ExpectVector(Scene.Added[b]->Rot, {0, 45, 0}, "added rotation");
  script_set_object_added_position_added(Args().I(b).I(a));
  ExpectVector(Scene.Added[b]->Coo, {4, 4, 4}, "taken position");
  ExpectVector(Scene.Added[b]->Rot, {0, 0, 30}, "taken rotation");
  EXPECT_EQ(Scene.Added[b]->Flags, 512);
  Anim.startPositionAdded[b] = CVector{7, 8, 9};
  Anim.startRotationAdded[b] = CVector{1, 2, 3};
  script_set_object_added_start_position(Args().I(b));
  ExpectVector(Scene.Added[b]->Coo, {7, 8, 9}, "start position");
  Anim.startPosition[w] = CVector{-1, -2, -3};
  Anim.startRotation[w] = CVector{0, 0, 0};
  const CMatrix kept = o->M;
  script_set_object_start_position(Args().I(w));
  ExpectVector(o->Coo, {-1, -2, -3}, "world start position");
  world::ExpectMatrix(o->M, kept, "not rebuilt");
  Anim.startPositionAdded[b] = Anim.startRotationAdded[b] = Anim.startPosition[w] = CVector{0, 0, 0};
  const struct {
    int (*call)(Variable*);
    int n, nn;
    const char *message, *name;
  } refused[] = {
      {script_set_object_position, 1, 0, "Number of -World Objects- is overpassed.", "setObjectPosition"},
      {script_set_object_rotation, -1, 0, "Number of -World Objects- is overpassed.", "setObjectRotation"},
      {script_set_object_start_position, 9, 0, "Number of -World Objects- is overpassed.", "setObjectStartPosition"},
      {script_set_object_added_position, 2, 0, "Number of -Additionnals- is overpassed.", "setObjectAddedPosition"},
      {script_set_object_added_rotation, 2, 0, "Number of -Additionnals- is overpassed.", "setObjectAddedRotation"},
      {script_set_object_added_position_added, 0, 2, "Number of -Additionnals- is overpassed.",
       "setObjectAddedToAdded"},
      {script_set_object_added_start_position, 3, 0, "Number of -Additionnals- is overpassed.",
       "setObjectAddedStartPosition"},
      {script_set_object_text, 1, 0, "Number of -World Objects- is overpassed.", "setObjectText"},
      {script_set_object_added_text, 2, 0, "Number of -Additionnals- is overpassed.", "setObjectAddedText"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    Clear();
    Args args;
    if (r.call == script_set_object_added_position_added) args.I(r.n).I(r.nn);
    else if (r.call == script_set_object_text || r.call == script_set_object_added_text) args.I(r.n).S("x");
    else args.I(r.n).F(1).F(1).F(1);
    EXPECT_EQ(r.call(args), 0);
    EXPECT_EQ(Error(), r.message);
    EXPECT_EQ(ErrorFn(), r.name);
  }
  Clear();
  ExpectVector(Scene.Added[0]->Coo, {4, 4, 4}, "nothing changed");
  script_set_object_text(Args().I(w).S("first"));
  script_set_object_text(Args().I(w).S("second"));
  script_set_object_added_text(Args().I(b).S("added"));
  EXPECT_STREQ(str_objects[w], "second");
  EXPECT_STREQ(str_objects_added[b], "added");
}

TEST_F(Program144, PlayParametersBackgroundAndDynamicLights) {
  static int refreshed;
  refreshed = 0;
  SCRIPT_WORLD_HOOKS.ShowPlayParameters = [] { ++refreshed; };
  int* const parameters[8] = {&TAG_ANIM_DRAWENV,       &TAG_ANIM_CAMERA, &TAG_ANIM_SHOWINFOS, &TAG_ANIM_SHOWGRID,
                              &TAG_ANIM_EXECUTESCRIPT, &TAG_ANIM_SINGLE, &TAG_ANIM_LIGHTS,    &TAG_ANIM_OBJINFOS};
  int saved[8];
  for (int k = 0; k < 8; ++k) saved[k] = *parameters[k];
  for (int k = 0; k < 8; ++k) {
    script_param_state(Args().I(k + 1).I(7 + k));
    EXPECT_EQ(*parameters[k], 7 + k);
  }
  EXPECT_EQ(refreshed, 8);
  script_param_state(Args().I(9).I(1));
  script_param_state(Args().I(0).I(1));
  for (int k = 0; k < 8; ++k) EXPECT_EQ(*parameters[k], 7 + k);
  EXPECT_EQ(refreshed, 10);  // still refreshed
  for (int k = 0; k < 8; ++k) *parameters[k] = saved[k];
  script_set_background(Args().I(12));
  EXPECT_EQ(SETBACKGROUND, 12);
  SETBACKGROUND = -1;
  script_full_draw(Args().I(5));
  EXPECT_EQ(Scene.fullDrawDynamicLight, 1);
  script_full_draw(Args().I(0));
  EXPECT_EQ(Scene.fullDrawDynamicLight, 0);
  script_recurs_niter_draw(Args().I(4));
  EXPECT_EQ(Scene.dynamicLightRecursDepth, 4);
  Scene.dynamicLightRecursDepth = 2;
}

}  // namespace
