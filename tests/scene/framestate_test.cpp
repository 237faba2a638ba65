// The frame's object state for a fixed view (eye at the origin looking down +z,
// slope 1 both ways): visibility of world and added objects, their ground objects
// and light triples, the exterior mark, the world matrices, the one-object update
// and the nearest-object rule. Sphere answers and matrices were worked out with
// numpy.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "scene/drawhelpers.h"
#include "scene_fixture.h"

namespace {

const int kDay = -666;

struct Triple {
  int a, b, c;
};

class FrameState : public RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    CMatrix id;
    id.Id();
    api->LoadViewMatrix(id);
    api->LoadProjMatrix(UnitPerspective());
    View();
  }
  void View() {
    q->Renderer = api;
    q->Camera = CVector{0, 0, 0};
    q->Target = CVector{0, 0, 1};
    q->ZFar = 1000;
    q->Clipping = 1;
  }
  // Empties the scene between the rows of a table.
  void NextRow() {
    EmptyScene(q);
    View();
  }
  void TearDown() override {
    SC_VR_SCALINGFACTOR = 1;
    q->CurrentGroup = 0;
    q->exteriorLit = 0;
    q->nbVisibleLights = 0;
    for (int& m : q->GroupMasks) m = 15;
    q->placementRotation = q->placementTranslation = CVector{0, 0, 0};
    q->placementMatrix.Id();
    RenderedSceneTest::TearDown();
  }

  // A shown added object of kind `kind` at p (its matrix placed there too), without
  // lights of its own; its light triple starts at (90, 91, 92).
  CObject3D* Added(const char* name, CVector p, float radius, int kind = 1) {
    CObject3D* o = MakeCube(name, 1);
    o->Coo = p;
    o->M.Id();
    o->M.Translation(p);
    o->Radius = o->BoxRadius = radius;
    o->BoxCenter = CVector{0, 0, 0};
    o->Status2 = kind;
    o->Lights[0].Att = o->Lights[1].Att = -1;
    o->Status5 = o->Lit = 0;
    SetTriple(o, {90, 91, 92});
    q->AddedVisible[AddAdded(o)] = 1;
    return o;
  }
  // A shown, marked-visible world object centred at c with sphere radius r and the
  // box (lo, hi).
  CObject3D* World(CVector c, float r, int kind, CVector lo, CVector hi) {
    CObject3D* o = MakeCube("wo", 1);
    o->Coo = c;
    o->Radius = r;
    o->Status = kind;
    const float b[6] = {lo.x, hi.x, lo.y, hi.y, lo.z, hi.z};
    memcpy(o->Bounds, b, sizeof b);
    o->Status5 = 1;
    q->WorldVisible[AddWorld(o)] = 1;
    return o;
  }
  // A world object far out of the way whose sphere still holds p (no box holds p).
  CObject3D* WorldSphereAround(CVector p, int kind) {
    return World(p, 10, kind, CVector{500, 500, 500}, CVector{510, 510, 510});
  }
  static void SetTriple(CObject3D* o, Triple t) {
    int* l = ObjectLightSlots(o);
    l[0] = t.a, l[1] = t.b, l[2] = t.c;
  }
  static Triple Lights(const CObject3D* o) {
    const int* l = ObjectLightSlots(o);
    return {l[0], l[1], l[2]};
  }
  // Visible lights 7 at `near` and 2 at `farther`, each reaching every point used here.
  void TwoVisibleLights(CVector near, CVector farther) {
    q->nbVisibleLights = 2;
    q->visibleLights[0] = 2;
    q->visibleLightRecords[0] = CVector4{farther.x, farther.y, farther.z, 1e6f};
    q->visibleLights[1] = 7;
    q->visibleLightRecords[1] = CVector4{near.x, near.y, near.z, 1e6f};
  }
};

#define EXPECT_TRIPLE(o, x, y, z)          \
  do {                                     \
    const Triple t_ = Lights(o);           \
    EXPECT_EQ(t_.a, x);                    \
    EXPECT_EQ(t_.b, y);                    \
    EXPECT_EQ(t_.c, z);                    \
  } while (0)

// Drawn and in-view marks of one added object under the view, far, own-light,
// flat and navigation rules.
TEST_F(FrameState, AddedObjectViewState) {
  const struct {
    const char* what;
    const char* name;
    CVector p;
    float radius;
    unsigned char shown;
    short onlyShadow, flat;
    float att0, att1, range;
    int group, priorVisible;
    CVector camera;
    float zfar;
    int visible, inView;
  } rows[] = {
      {"in view", "box", {0, 0, 50}, 1, 1, 0, 0, -1, -1, 0, 0, 0, {0, 0, 0}, 1000, 1, 1},
      {"hidden", "box", {0, 0, 50}, 1, 0, 0, 0, -1, -1, 0, 0, 0, {0, 0, 0}, 1000, 0, 0},
      {"hidden but only a shadow", "box", {0, 0, 50}, 1, 0, 1, 0, -1, -1, 0, 0, 0, {0, 0, 0}, 1000, 1, 1},
      {"behind the eye", "box", {0, 0, -50}, 1, 1, 0, 0, -1, -1, 0, 0, 0, {0, 0, 0}, 1000, 0, 0},
      {"sphere out, doubled sphere in", "box", {13, 0, 10}, 2, 1, 0, 0, -1, -1, 0, 0, 1, {0, 0, 0}, 1000, 0, 1},
      {"both spheres out", "box", {30, 0, 10}, 1, 1, 0, 0, -1, -1, 0, 0, 1, {0, 0, 0}, 1000, 0, 0},
      {"exactly at the far limit", "box", {0, 0, 3}, 2, 1, 0, 0, -1, -1, 0, 0, 0, {0, 0, -100}, 100, 1, 1},
      {"beyond the far limit", "box", {0, 0, 3.5f}, 2, 1, 0, 0, -1, -1, 0, 0, 1, {0, 0, -100}, 100, 0, 0},
      {"own light 0 within reach", "box", {0, 0, -10.9f}, 1, 1, 0, 0, 0, -1, 10, 0, 0, {0, 0, 0}, 1000, 1, 1},
      {"second light alone within reach", "box", {0, 0, -10.9f}, 1, 1, 0, 0, -1, 2, 10, 0, 0, {0, 0, 0}, 1000, 1, 1},
      {"own light out of reach", "box", {0, 0, -11.2f}, 1, 1, 0, 0, 0, -1, 10, 0, 0, {0, 0, 0}, 1000, 0, 0},
      {"both lights negative", "box", {0, 0, -5}, 1, 1, 0, 0, -1, -1, 10, 0, 0, {0, 0, 0}, 1000, 0, 0},
      {"flat under its own light", "box", {0, 0, 50}, 1, 1, 0, 1, 1, -1, 100, 0, 1, {0, 0, 0}, 1000, 0, 0},
      {"navigation in a hidden group", "NAVpath", {0, 0, 50}, 1, 1, 0, 0, -1, -1, 0, 1, 1, {0, 0, 0}, 1000, 0, 0},
      {"navigation in a shown group", "NAVpath", {0, 0, 50}, 1, 1, 0, 0, -1, -1, 0, 0, 1, {0, 0, 0}, 1000, 1, 0},
      {"navigation never raised", "NAVpath", {0, 0, 50}, 1, 1, 0, 0, -1, -1, 0, 0, 0, {0, 0, 0}, 1000, 0, 0},
      {"navigation out of view", "NAVpath", {0, 0, -50}, 1, 1, 0, 0, -1, -1, 0, 0, 1, {0, 0, 0}, 1000, 0, 0},
      {"navigation, group out of range", "NAVpath", {0, 0, 50}, 1, 1, 0, 0, -1, -1, 0, 9, 1, {0, 0, 0}, 1000, 1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    q->Camera = r.camera;
    q->ZFar = r.zfar;
    q->GroupMasks[2] = 15 & ~2;  // the second group hidden on tab 2
    q->CurrentGroup = 2;
    CObject3D* o = Added(r.name, r.p, r.radius);
    q->AddedVisible[q->nbAdded - 1] = r.shown;
    o->OnlyShadow = r.onlyShadow;
    o->DrawFlat = r.flat;
    o->Lights[0].Att = r.att0;
    o->Lights[1].Att = r.att1;
    o->Lights[0].Range = r.range;
    o->Layer = r.group;
    o->Status5 = r.priorVisible;
    o->Lit = 7;
    q->SetFrame();
    EXPECT_EQ(o->Status5, r.visible);
    EXPECT_EQ(o->Lit, r.inView);
    NextRow();
  }
}

// World objects: the drawn mark is only ever lowered; the in-view mark follows the box.
TEST_F(FrameState, WorldObjectViewState) {
  const struct {
    int prior;
    unsigned char shown;
    float z;
    int visible, inView;
  } rows[] = {
      {1, 1, 50, 1, 1}, {1, 0, 50, 0, 1}, {0, 1, 50, 0, 1}, {1, 1, -50, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.prior << " " << int(r.shown) << " " << r.z);
    CObject3D* o = World(CVector{0, 0, r.z}, 1, 1, CVector{-1, -1, r.z - 1}, CVector{1, 1, r.z + 1});
    o->Status5 = r.prior;
    q->WorldVisible[0] = r.shown;
    q->SetFrame();
    EXPECT_EQ(o->Status5, r.visible);
    EXPECT_EQ(o->Lit, r.inView);
    NextRow();
  }
}

// Ground objects and light triples of visible added objects; hidden ones keep theirs.
TEST_F(FrameState, AddedObjectLights) {
  CObject3D* room = World(CVector{0, 0, 50}, 10, 1, CVector{-10, -10, 40}, CVector{10, 10, 60});
  SetTriple(room, {3, 4, 5});
  TwoVisibleLights(CVector{30, 0, 100}, CVector{60, 0, 100});
  CObject3D* inRoom = Added("in room", CVector{0, 0, 50}, 1, 2);
  CObject3D* outside = Added("outside", CVector{30, 0, 100}, 1, 1);
  CObject3D* outsideExterior = Added("exterior", CVector{30, 0, 100}, 1, 2);
  CObject3D* hidden = Added("hidden", CVector{0, 0, 50}, 1, 1);
  q->AddedVisible[3] = 0;
  outsideExterior->ExtI8 = 55;
  q->SetFrame();

  EXPECT_EQ(q->AddedGround[0], 0);
  EXPECT_EQ(inRoom->Status4, 0);
  EXPECT_TRIPLE(inRoom, 3, 4, 5);
  // Outside every world object: the daylight first, then the visible lights by distance.
  EXPECT_EQ(q->AddedGround[1], -1);
  EXPECT_TRIPLE(outside, 7, 2, -1);
  EXPECT_TRIPLE(outsideExterior, kDay, 7, 2);
  EXPECT_EQ(outsideExterior->ExtI8, -1);
  EXPECT_TRIPLE(hidden, 90, 91, 92);
}

// The exterior mark and the daylight of exterior objects in the open.
TEST_F(FrameState, ExteriorLit) {
  const CVector open{30, 0, 100};
  const struct {
    const char* what;
    int worldKind;  // -1: no world object; else one whose sphere holds the object
    int addedKind;
    bool boneTreeOutside;
    bool exteriorInTheOpen;  // a second exterior object outside every sphere
    int exteriorLit;
    Triple lights;
  } rows[] = {
      {"no world object, exterior object", -1, 2, false, false, 1, {kDay, 7, 2}},
      {"no world object, plain object", -1, 1, false, false, 0, {7, 2, -1}},
      {"interior zone: the daylight dropped", 1, 2, false, false, 0, {7, 2, -1}},
      {"empty zone: the daylight dropped", 0, 2, false, false, 0, {7, 2, -1}},
      {"exterior zone keeps the daylight", 2, 2, false, false, 1, {kDay, 7, 2}},
      {"interior zone, an exterior object in the open", 1, 2, false, true, 1, {kDay, 7, 2}},
      {"interior zone, a bone tree in the open", 1, 2, true, false, 1, {7, 2, -1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TwoVisibleLights(CVector{30, 0, 100}, CVector{60, 0, 100});
    if (r.worldKind >= 0) WorldSphereAround(open, r.worldKind);
    if (r.boneTreeOutside) {
      CObject3D* tree = World(CVector{-300, 0, 100}, 1, 1, CVector{-301, -1, 99}, CVector{-299, 1, 101});
      q->WorldTrees[q->nbWorld - 1] = new CTree;
      tree->Status5 = 0;
    }
    CObject3D* o = Added("obj", open, 1, r.addedKind);
    if (r.exteriorInTheOpen) Added("open", CVector{60, 0, 100}, 1, 2);
    q->exteriorLit = 9;
    q->SetFrame();
    EXPECT_EQ(q->exteriorLit, r.exteriorLit);
    EXPECT_EQ(Lights(o).a, r.lights.a);
    EXPECT_EQ(Lights(o).b, r.lights.b);
    EXPECT_EQ(Lights(o).c, r.lights.c);
    if (r.addedKind == 2) {
      EXPECT_EQ(o->ExtI8, r.worldKind >= 0 ? 0 : -1);
    }
    NextRow();
  }
}

// A bone-tree world object is placed like an added object: the lights of the world
// object it stands in, or the daylight dropped inside an interior object's sphere.
TEST_F(FrameState, BoneTreeWorldObjects) {
  TwoVisibleLights(CVector{30, 0, 100}, CVector{60, 0, 100});
  CObject3D* room = World(CVector{0, 0, 50}, 10, 1, CVector{-10, -10, 40}, CVector{10, 10, 60});
  SetTriple(room, {3, 4, 5});
  CObject3D* zone = WorldSphereAround(CVector{30, 0, 100}, 1);
  SetTriple(zone, {8, 8, 8});
  CObject3D* inRoom = World(CVector{0, 0, 50}, 1, 1, CVector{-1, -1, 49}, CVector{1, 1, 51});
  CObject3D* inZone = World(CVector{30, 0, 100}, 1, 1, CVector{29, -1, 99}, CVector{31, 1, 101});
  CObject3D* behind = World(CVector{0, 0, -80}, 1, 1, CVector{-1, -1, -81}, CVector{1, 1, -79});
  WorldSphereAround(CVector{-120, 0, 100}, 2);
  CObject3D* inShed = World(CVector{-40, 0, 100}, 1, 1, CVector{-41, -1, 99}, CVector{-39, 1, 101});
  CObject3D* inTent = World(CVector{-80, 0, 100}, 1, 1, CVector{-81, -1, 99}, CVector{-79, 1, 101});
  CObject3D* inHut = World(CVector{-120, 0, 100}, 1, 1, CVector{-121, -1, 99}, CVector{-119, 1, 101});
  WorldSphereAround(CVector{-160, 0, 100}, 2);
  CObject3D* inExterior = World(CVector{-160, 0, 100}, 1, 1, CVector{-161, -1, 99}, CVector{-159, 1, 101});
  for (int k : {2, 3, 4, 6, 7, 8, 10}) q->WorldTrees[k] = new CTree;
  Added("shed", CVector{-40, 0, 100}, 5, 1);
  Added("tent", CVector{-80, 0, 100}, 5, 2);
  Added("hut", CVector{-120, 0, 100}, 5, 1);
  q->SetFrame();

  EXPECT_EQ(inRoom->Status4, 0);
  EXPECT_TRIPLE(inRoom, 3, 4, 5);
  EXPECT_EQ(inRoom->Status5, 1);
  EXPECT_EQ(inZone->Status4, -1);
  EXPECT_TRIPLE(inZone, 7, 2, -1);
  EXPECT_EQ(behind->Status5, 0);
  EXPECT_TRIPLE(behind, kDay, 7, 2);  // outside every object: the exterior is lit
  EXPECT_EQ(q->exteriorLit, 1);
  EXPECT_TRIPLE(zone, 8, 8, 8);  // plain world objects keep theirs
  // Failing an interior world object's sphere (none, or an exterior one), a plain
  // added object's sphere counts as inside, an exterior one's does not.
  EXPECT_TRIPLE(inShed, 7, 2, -1);
  EXPECT_TRIPLE(inTent, kDay, 7, 2);
  EXPECT_TRIPLE(inHut, 7, 2, -1);
  EXPECT_TRIPLE(inExterior, kDay, 7, 2);
}

// Rotation, translation, then the scene's placement; animated matrices are left alone.
TEST_F(FrameState, WorldMatrices) {
  q->placementRotation = CVector{0, 90, 0};
  q->placementTranslation = CVector{5, 0, 0};
  q->placementMatrix.Id();
  q->placementMatrix.m[0] = 2;
  q->placementMatrix.m[14] = 7;
  CObject3D* shown = Added("shown", CVector{1, 2, 3}, 1);
  shown->Rot = CVector{30, 45, 60};
  CObject3D* lit = Added("lit", CVector{0, 0, -500}, 1);
  lit->Lights[0].Att = 1;
  CObject3D* animated = Added("animated", CVector{0, 0, 50}, 1);
  animated->Flags = 512;
  CObject3D* idle = Added("idle", CVector{0, 0, -500}, 1);
  CObject3D* world = World(CVector{0, 0, 10}, 1, 1, CVector{-1, -1, 9}, CVector{1, 1, 11});
  world->Rot = CVector{0, 0, 90};
  CObject3D* hiddenWorld = World(CVector{0, 0, 10}, 1, 1, CVector{-1, -1, 9}, CVector{1, 1, 11});
  hiddenWorld->Status5 = 0;
  hiddenWorld->M.Id();
  q->WorldVisible[1] = 0;
  q->SetFrame();
  const float expectedLit[16] = {0, 0, 1, 0, 0, 1, 0, 0, -2, 0, 0, 0, 1010, 0, 7, 1};
  const float expectedWorld[16] = {0, -1, 0, 0, 0, 0, 1, 0, -2, 0, 0, 0, -10, 0, 7, 1};
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(lit->M.m[i], expectedLit[i], 1e-3f) << i;
    EXPECT_NEAR(world->M.m[i], expectedWorld[i], 1e-4f) << i;
  }
  EXPECT_FLOAT_EQ(animated->M.m[14], 50);
  EXPECT_FLOAT_EQ(idle->M.m[14], -500);
  EXPECT_FLOAT_EQ(hiddenWorld->M.m[0], 1);
  const float expectedShown[16] = {-1.4142136f, -0.6123724f, 0.3535534f, 0, 0.7071068f, 0.1268265f, 0.9267767f, 0,
                                   -1.2247449f, 0.7803301f,  0.1268265f, 0, 4,          2,          8,          1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(shown->M.m[i], expectedShown[i], 1e-4f) << i;
}

// One added object: no far, flat or only-shadow rules, fixed triples outside world
// objects, the exterior mark untouched, indices out of range ignored.
TEST_F(FrameState, OneAddedObject) {
  CObject3D* room = World(CVector{0, 0, 50}, 10, 1, CVector{-10, -10, 40}, CVector{10, 10, 60});
  SetTriple(room, {3, 4, 5});
  TwoVisibleLights(CVector{30, 0, 100}, CVector{60, 0, 100});
  // Every object lies beyond the frame's far test from this camera, within the view's.
  q->ZFar = 120;
  q->Camera = CVector{0, 0, -100};
  q->placementTranslation = CVector{0, 5, 0};
  CObject3D* inRoom = Added("in room", CVector{0, 0, 50}, 1, 1);
  CObject3D* exterior = Added("exterior", CVector{30, 0, 100}, 1, 2);
  CObject3D* plain = Added("plain", CVector{30, 0, 100}, 1, 1);
  CObject3D* behind = Added("behind", CVector{0, 0, -50}, 1, 1);
  CObject3D* hidden = Added("hidden", CVector{0, 0, 50}, 1, 1);
  q->AddedVisible[4] = 0;
  hidden->OnlyShadow = 1;
  inRoom->DrawFlat = 1;
  q->exteriorLit = 5;
  for (int n = -1; n <= q->nbAdded; ++n) q->SetFrame(n);

  EXPECT_EQ(inRoom->Status5, 1);
  EXPECT_EQ(inRoom->Lit, 1);
  EXPECT_TRIPLE(inRoom, 3, 4, 5);
  EXPECT_EQ(exterior->Status5, 1);
  EXPECT_TRIPLE(exterior, kDay, -1, -1);
  EXPECT_EQ(q->AddedGround[1], -1);
  EXPECT_TRIPLE(plain, -1, -1, -1);
  EXPECT_EQ(behind->Status5, 0);
  EXPECT_EQ(behind->Lit, 0);
  EXPECT_TRIPLE(behind, 90, 91, 92);
  EXPECT_EQ(hidden->Status5, 0);
  EXPECT_EQ(hidden->Lit, 0);
  EXPECT_EQ(q->exteriorLit, 5);
  EXPECT_FLOAT_EQ(exterior->M.m[13], 5);
  EXPECT_FLOAT_EQ(behind->M.m[13], 0);
}

// The nearest object whose sphere, grown by a tenth, holds the point.
TEST_F(FrameState, NearestContainingObject) {
  const struct {
    const char* what;
    CVector a, b;  // candidate centres, radius 10 each
    bool treeOnA;
    CVector p;
    int expected;
  } rows[] = {
      {"nearer one", {0, 0, 0}, {5, 0, 0}, false, {4, 0, 0}, 1},
      {"equal distances: lower index", {0, 0, 0}, {8, 0, 0}, false, {4, 0, 0}, 0},
      {"exactly at 1.1 x radius", {0, 0, 0}, {100, 0, 0}, false, {11, 0, 0}, -1},
      {"just inside 1.1 x radius", {0, 0, 0}, {100, 0, 0}, false, {10.9f, 0, 0}, 0},
      {"bone-tree world objects skipped", {0, 0, 0}, {100, 0, 0}, true, {4, 0, 0}, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    World(r.a, 10, 1, CVector{500, 500, 500}, CVector{501, 501, 501});
    World(r.b, 10, 2, CVector{500, 500, 500}, CVector{501, 501, 501});
    Added("a", r.a, 10);
    Added("b", r.b, 10);
    if (r.treeOnA) q->WorldTrees[0] = new CTree;
    EXPECT_EQ(q->WO_Close(r.p), r.expected);
    EXPECT_EQ(q->ADD_Close(r.p), r.treeOnA ? 0 : r.expected);
    NextRow();
  }
  EXPECT_EQ(q->WO_Close(CVector{0, 0, 0}), -1);
  EXPECT_EQ(q->ADD_Close(CVector{0, 0, 0}), -1);
}

}  // namespace
