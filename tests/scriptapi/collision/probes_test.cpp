// Probe collisions against hand-placed floors: the facing rules, which hit each
// built-in keeps, proxies and geometry sources, clones placed by their keys and
// matrix, the voxel object, the height probe, the impact and its frame, the
// reflected point, the probe against a box, and the refusals.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <stdio.h>

#include "collision_fixture.h"
#include "play_harness.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"
#include "scriptapi/builtin.h"

namespace collision_test {
namespace {

void ExpectVector(const CVector& got, const CVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

class Probes : public SceneCase {};

TEST_F(Probes, TheStatusTurnsTheFacesAWorldObjectShows) {
  const struct {
    int status;
    CVector from, dir;
    int hit;
  } cases[] = {{0, {0, 1.5f, 0}, kDown, 1}, {1, {0, 1.5f, 0}, kDown, 0}, {0, {0, -1.5f, 0}, kUp, 0},
               {1, {0, -1.5f, 0}, kUp, 1},
               {7, {0, -1.5f, 0}, {0, 2, 0}, 1}};
  for (const auto& c : cases) {
    SetUp();
    PutWorld(Floors({0}))->Status = c.status;
    script_vfaceI = 5;
    Args a({0}, {c.from, c.dir});
    EXPECT_EQ(script_collide_world(a.v), c.hit) << c.status;
    EXPECT_EQ(script_vfaceI, c.hit ? 0 : 5);
    if (c.hit) {
      ExpectVector(script_vpointI, {0, 0, 0}, "point");
      EXPECT_EQ(script_vworldI, 0);
      EXPECT_EQ(script_vaddedI, -1);
      EXPECT_NEAR(script_vtI, 2.5f / 101, 1e-6);
    }
    TearDown();
  }
}

TEST_F(Probes, WhichHitEachProbeKeeps) {
  AddWorld(Floors({0, -2, 1}));  // crossed in face order at 0, -2, 1
  Args down({0}, {{0, 1.5f, 0}, kDown});
  EXPECT_EQ(script_collide_world(down.v), 1);
  EXPECT_EQ(script_vfaceI, 2);  // the last in face order
  EXPECT_NEAR(script_vpointI.y, 1, 1e-5);
  AddAdded(Floors({0, -2, 1}));
  script_vpointI = {3, 4, 5};
  Args up({0}, {{0, 1.5f, 0}, kDown});
  EXPECT_EQ(script_collide_added_up(up.v), 1);
  EXPECT_EQ(script_vfaceI, 1);  // the lowest y
  EXPECT_NEAR(script_vpointI.y, -2, 1e-5);
  EXPECT_EQ(script_vaddedI, 0);
  EXPECT_EQ(script_vworldI, -1);
  // No hit: the height seed stays in the record.
  script_vpointI = {3, 4, 5};
  Args miss({0}, {{9, 5, 0}, kDown});
  EXPECT_EQ(script_collide_added_up(miss.v), 0);
  ExpectVector(script_vpointI, {3, 10000, 5}, "seeded");
  EXPECT_EQ(script_vfaceI, 1);
  // Tagged: the lowest over world then added objects.
  Scene.WorldTags[0] = Scene.AddedTags[0] = 1;
  Scene.Added[0]->Faces[1].Center.y = 100;  // its lowest face falls out of the box test
  Args tagged({}, {{0, 1.5f, 0}, kDown});
  EXPECT_EQ(script_collide_tagged(tagged.v), 1);
  EXPECT_EQ(script_vworldI, 0);
  EXPECT_EQ(script_vfaceI, 1);
  Scene.Added[0]->Faces[1].Center.y = -2;
  Scene.World[0]->Faces[1].nT = 3;
  Scene.TextureCollisionTest[3] = 0;
  EXPECT_EQ(script_collide_tagged(tagged.v), 1);
  EXPECT_EQ(script_vaddedI, 0);
  EXPECT_EQ(script_vworldI, -1);
  Scene.Added[0]->NoCollide = 1;
  EXPECT_EQ(script_collide_tagged(tagged.v), 1);
  EXPECT_EQ(script_vworldI, 0);
  EXPECT_EQ(script_vfaceI, 0);  // face 1 filtered out: 0 is below 1
}

TEST_F(Probes, AnAddedObjectIsTestedThroughItsProxyOrItsPlacedSource) {
  AddAdded(Floors({0}));
  AddAdded(Floors({3}, 20));  // 0's proxy
  CObject3D* placed = new CObject3D;
  placed->Impostor = 0;
  placed->M.Id();
  placed->M.Translation(0, 0, 10);
  placed->MR.Id();
  AddAdded(placed);
  Scene.Added[0]->NavLink = 1;
  Args proxy({0}, {{20, 4.5f, 0}, kDown});
  EXPECT_EQ(script_collide_added(proxy.v), 1);
  EXPECT_EQ(script_vaddedI, 0);
  ExpectVector(script_vpointI, {20, 3, 0}, "proxy");
  Args own({0}, {{0, 1.5f, 0}, kDown});
  EXPECT_EQ(script_collide_added(own.v), 0);  // the proxy stands in for the object
  // Source 0's proxy placed by added 2's matrix.
  Args source({2}, {{20, 4.5f, 10}, kDown});
  EXPECT_EQ(script_collide_added(source.v), 1);
  EXPECT_EQ(script_vaddedI, 2);
  ExpectVector(script_vpointI, {20, 3, 10}, "source's proxy");
  Scene.Added[0]->NavLink = 0;  // itself: ignored
  Args plain({2}, {{0, 1.5f, 10}, kDown});
  EXPECT_EQ(script_collide_added(plain.v), 1);
  ExpectVector(script_vpointI, {0, 0, 10}, "source");
  ExpectVector(script_vnormalI, kUp, "turned normal");
  Scene.Added[0]->Faces[0].nT = 4;
  Scene.TextureCollisionTest[4] = 0;
  EXPECT_EQ(script_collide_added(plain.v), 0);
  EXPECT_EQ(script_collide_added(own.v), 0);
}

// World object 0 keyed from y 0 to y 2, and a clone of each kind.
void KeyedClones() {
  CObject3D* o = PutWorld(Floors({0}));
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[size_t(o->nVertices)];
    for (int v = 0; v < o->nVertices; ++v) {
      o->Keys[k][v].Stok = o->Vertices[v].Stok + CVector{0, 2.0f * float(k), 0};
      o->Keys[k][v].Norm = kUp;
    }
  }
  o->nKeys = 2;
  o->Radius = 2;
  PutAdded(Floors({0}))->Radius = 2;
  for (int c = 0; c < 4; ++c) {
    Clone& k = Scene.Clones[Scene.nbClones++];
    k = Clone{};
    k.CloneKind = (unsigned char)c;
    k.Source = 0;
    k.Key1 = 0;
    k.Key2 = 1;
    k.Interpolation = 0.5f;
    k.WorldMatrix.Id();
    k.WorldMatrix.Translation(10, 0, 0);
  }
}

TEST_F(Probes, AClonesSourceIsPlacedByItsKeysAndMatrix) {
  KeyedClones();
  const struct {
    int clone;
    CVector from;
    int hit, world, added;
    float y;
  } cases[] = {
      {0, {10, -5, 0}, 0, 0, 0, 0},   {1, {10, -5, 0}, 1, 0, -1, 1}, {2, {10, -5, 0}, 1, -1, 0, 0},
      {3, {10, -5, 0}, 0, 0, 0, 0},   // added 0 has no keys
      {1, {12.5f, -5, 0}, 0, 0, 0, 0},  // beyond the radius about the clone
      {1, {10, 5, 0}, 0, 0, 0, 0},      // the placed face turns its back to this probe
  };
  for (const auto& c : cases) {
    script_vfaceI = 7;
    Args a({c.clone}, {c.from, c.from.y < 0 ? kUp : kDown});
    EXPECT_EQ(script_collide_clone(a.v), c.hit) << c.clone << " " << c.from.x;
    if (!c.hit) {
      EXPECT_EQ(script_vfaceI, 7);
      continue;
    }
    EXPECT_EQ(script_vfaceI, 0);
    EXPECT_EQ(script_vworldI, c.world);
    EXPECT_EQ(script_vaddedI, c.added);
    ExpectVector(script_vpointI, {10, c.y, 0}, "clone hit");
    ExpectVector(script_vnormalI, kDown, "normal of the placed corners");
  }
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

TEST_F(Probes, ACloneWithBadNumbersTestsNothing) {
  KeyedClones();
  Scene.World[0]->Radius = 2;
  const struct {
    int clone;
    void (*spoil)();
    const char* error;
  } cases[] = {
      {-1, [] {}, "Overbounds (collideClone in ) -1 of [0..16384]"},
      {16384, [] {}, "Overbounds (collideClone in ) 16384 of [0..16384]"},
      {INT_MAX, [] {}, "Overbounds (collideClone in ) 2147483647 of [0..16384]"},
      {1, [] { Scene.Clones[1].Key2 = 2; }, nullptr},
      {1, [] { Scene.Clones[1].Key1 = -1; }, nullptr},
      {1, [] { Scene.Clones[1].Key2 = 1023; }, nullptr},
      {1, [] { Scene.Clones[1].Source = 1; }, "Number of -World Objects- is overpassed."},
      {2, [] { Scene.Clones[2].Source = -1; }, "Number of -Additionnals- is overpassed."},
      {2, [] { Scene.Added[0]->Radius = -1; }, nullptr},
  };
  for (const auto& c : cases) {
    SetUp();
    KeyedClones();
    c.spoil();
    script_vfaceI = 7;
    Args a({c.clone}, {{10, -5, 0}, kUp});
    EXPECT_EQ(script_collide_clone(a.v), 0) << c.clone;
    EXPECT_EQ(script_vfaceI, 7);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << c.clone;
    TearDown();
  }
}

TEST_F(Probes, TheVoxelObjectAnswersWithItsOwnNumber) {
  Args a({}, {{0, 1.5f, 0}, kDown});
  EXPECT_EQ(script_collide_voxel(a.v), 0);
  Scene.VoxelObject = Floors({1});
  EXPECT_EQ(script_collide_voxel(a.v), 1);
  EXPECT_EQ(script_vaddedI, -666);
  EXPECT_EQ(script_vworldI, -1);
  ExpectVector(script_vpointI, {0, 1, 0}, "voxel");
  Args up({}, {{0, -1.5f, 0}, kUp});
  EXPECT_EQ(script_collide_voxel(up.v), 0);  // against the face
  DeleteObject(Scene.VoxelObject);
  Scene.VoxelObject = nullptr;
  QEL* other = new QEL;  // a scene releases its voxel object (the leak check sees one left)
  other->VoxelObject = Floors({0});
  delete other;
}

TEST_F(Probes, HeightWorldsKeepsTheLowestCrossingInsideTheBoxes) {
  for (float y : {8.0f, 3.0f, 5.0f}) {
    CObject3D* o = Floors({y});
    o->Faces[0].NormCalc = kDown;  // seen by a probe going up y
    o->Mini = {-1, -100, -1};
    o->Maxi = {1, 100, 1};
    AddWorld(o);
  }
  const struct {
    CVector v;
    int kept;
    float y;
  } cases[] = {{{0, 0, 0}, 1, 3}, {{0, 4.5f, 0}, 2, 5}, {{0, 8.5f, 0}, 0, 8}, {{0, 9.5f, 0}, -1, 0},
               {{1, 0, 0}, -1, 0} /* on the box's side: strictly inside only */, {{NAN, 0, 0}, -1, 0}};
  for (const auto& c : cases) {
    script_vfaceI = 6;
    Args a({}, {c.v});
    EXPECT_EQ(script_height_world(a.v), c.kept) << c.v.y;
    if (c.kept < 0) {
      EXPECT_EQ(script_vfaceI, 6);
      continue;
    }
    EXPECT_EQ(script_vworldI, c.kept);
    EXPECT_NEAR(script_vpointI.y, c.y, 1e-5);
  }
  Args a({}, {{0, 1.5f, 0}});
  EXPECT_EQ(script_height_world(a.v), 1);
  Scene.World[1]->Maxi.y = 0;  // v.y must lie below the box's top
  EXPECT_EQ(script_height_world(a.v), 2);
}

TEST_F(Probes, TheImpactKeepsTheNearestAndGivesItsFrame) {
  AddWorld(Floors({-6}));
  AddWorld(Floors({-3}));
  AddAdded(Floors({-4}));
  for (int i = 0; i < 2; ++i) Scene.WorldTags[i] = 1;
  Scene.AddedTags[0] = 1;
  Args a({}, {{0, -10, 0}, {0, 0.1f, 0}, {}, {}, {}});
  // Up y, the world floors face away (status 0 sees faces against the probe);
  // the added floor too.
  EXPECT_EQ(script_quad_impact(a.v), 1);
  EXPECT_EQ(script_vfaceI, -1);
  ExpectVector(a.Out(2), {0, 0, 0}, "nothing hit: the record's point");
  ExpectVector(a.Out(3), {0, -1, 0}, "T of a zero normal");
  Args down({}, {{0, 10, 0}, {0, -0.1f, 0}, {}, {}, {}});
  EXPECT_EQ(script_quad_impact(down.v), 1);
  EXPECT_EQ(script_vworldI, 1);  // -3 is the nearest to y 10
  ExpectVector(down.Out(2), {0, -3, 0}, "imp");
  ExpectVector(down.Out(3), {-1, 0, 0}, "T");
  ExpectVector(down.Out(4), {0, 0, 1}, "B");
  Scene.WorldTags[1] = 0;
  EXPECT_EQ(script_quad_impact(down.v), 1);
  EXPECT_EQ(script_vaddedI, 0);
  EXPECT_NEAR(script_vpointI.y, -4, 1e-5);
}

TEST_F(Probes, TheFrameOfANormalAndTheReflectedPoint) {
  const struct {
    CVector n, t, b;
  } cases[] = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  for (const auto& c : cases) {
    Args a({}, {c.n, {}, {}});
    EXPECT_EQ(script_base_normale(a.v), 0);
    ExpectVector(a.Out(1), c.t, "T");
    ExpectVector(a.Out(2), c.b, "B");
  }
  script_vpointI = {0, 0, 0};
  script_vnormalI = {0, 1, 0};
  Args r({}, {{0, 5, 0}});
  EXPECT_EQ(script_reflexion(r.v), 0);
  ExpectVector(script_vresultI, {0, -15, 0}, "I + d + 2(d.N)N");
}

TEST_F(Probes, TheProbeAgainstABoxExaminesTheFirstPlaneCrossed) {
  const CVector lo = {0, 0, 0}, hi = {1, 1, 1};
  const float k = 0.70710678f;
  const struct {
    const char* name;
    CVector v, dir;
    int inside;
  } cases[] = {
      {"start inside", {0.5f, 0.5f, 1.5f}, {0, 0, 1}, 1},
      {"through the top face", {0.5f, 0.5f, 1.2f}, {0, 0, -1}, 1},
      {"top plane crossed outside the face, then the side face", {2 - k, 0.5f, 1.5f - k}, {-1, 0, -1}, 0},
      {"beside the box", {2, 0.5f, 2}, {0, 0, -1}, 0},
      {"along an edge of the top face", {1, 0.5f, 1.5f}, {0, 0, -1}, 1},
      {"through the bottom, y", {0.5f, -2, 0.5f}, {0, 1, 0}, 1},
  };
  for (const auto& c : cases) {
    Args a({}, {c.v, c.dir, lo, hi});
    EXPECT_EQ(script_collide_bounds(a.v), c.inside) << c.name;
  }
  EXPECT_TRUE(insideCube(lo, hi, {2, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}));
  EXPECT_FALSE(insideCube(lo, hi, {2, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}));
}

TEST_F(Probes, BadNumbersAndPointersAreRefusedAndLeaveTheRecord) {
  AddWorld(Floors({0}));
  AddAdded(Floors({0}));
  Scene.World[Scene.nbWorld++] = nullptr;
  Scene.Added[Scene.nbAdded++] = nullptr;
  ExpectRefusals(
      {
        {script_collide_world, -1, "Number of -World Objects- is overpassed.", "collideWorld"},
        {script_collide_world, 2, "Number of -World Objects- is overpassed.", "collideWorld"},
        {script_collide_world, INT_MIN, "Number of -World Objects- is overpassed.", "collideWorld"},
        {script_collide_world, 1, nullptr, nullptr},
        {script_collide_added, 2, "Number of -Additionnals- is overpassed.", "collideAdded"},
        {script_collide_added, 1, nullptr, nullptr},
        {script_collide_added_up, INT_MAX, "Number of -Additionnals- is overpassed.", "collideAddedUp"},
      },
      [](int n, Args* a) {
        script_vfaceI = 3;
        script_vpointI = {1, 2, 3};
        a->Set({n}, {{0, 5, 0}, kDown});
      },
      [] { EXPECT_EQ(script_vfaceI, 3); });
  // A literal where a vector is written.
  SCRIPT_RUNTIME_ERROR = nullptr;
  Args lit({}, {{0, 1, 0}, {}, {}});
  lit.v[1].fdata = nullptr;
  EXPECT_EQ(script_base_normale(lit.v), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Pointer is invalid.");
}

// Floors at known places: world 0 facing up, world 1 facing down at y 3 and x
// 10, added 0 at y -2 and x 20, its proxy "NAVADD0" at y 1 and x 30.
void ProbePlayScene() {
  AddWorld(Floors({0}));
  CObject3D* high = PutWorld(Floors({3}, 10));
  high->Faces[0].Norm = high->Faces[0].NormCalc = kDown;
  AddAdded(Floors({-2}, 20));
  CObject3D* proxy = PutAdded(Floors({1}, 30));
  snprintf(proxy->Name, sizeof proxy->Name, "NAVADD0");
}

TEST_F(Probes, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/probes.qes", ProbePlayScene);
  ASSERT_TRUE(run.compiled) << run.messages;
  ExpectEmitted(run, 26u,
                {{0, 1}, {2, 1}, {3, 0}, {5, 1}, {7, 0}, {9, 1}, {10, 0}, {11, 0}, {12, 0}, {13, 1}, {14, 1}, {18, 1},
                 {19, 0}, {22, 0}, {24, 1}, {25, 0}},
                {{1, {0, 0, 0}},
                 {4, {30, 1, 0}},     // collideAdded through the proxy
                 {6, {30, 1, 0}},
                 {8, {30, 10000, 0}},  // collideAddedUp's seed after a miss
                 {15, {0, 0, 0}},      // calcImpact's imp, T, B
                 {16, {-1, 0, 0}},
                 {17, {0, 0, 1}},
                 {20, {0, -1, 0}},     // baseFromNormal((1, 0, 0))
                 {21, {0, 0, -1}},
                 {23, {0, -15, 0}}});  // reflexion
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Number of -World Objects- is overpassed.");
}

}  // namespace
}  // namespace collision_test
