// Posing added objects: the slot and turn keys, the snapped placement point,
// the preview, the stored copy (single, gathered, impostor), the full table,
// the undo records, and the icons drawn into the secondary surface.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "../viewport/view_fixture.h"
#include "editor/state/banks.h"
#include "editor/tools/marker.h"
#include "editor/state/extra_create.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_vframe.h"
#include "editor/state/messages.h"
#include "editor/state/queues.h"
#include "editor/tools/placingtools.h"
#include "editor/tools/poseadded.h"
#include "editor/tools/tools.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"

namespace poseadded_test {

const int kShift = 329;
const float kWallZ = 3.05f;
const char* const kFull = "Number of -Additionnals- is overpassed.";

// A box of sides (sx, sy, sz) centred on its origin, not placed.
CObject3D* Box(float sx, float sy, float sz) {
  CObject3D* o = new CObject3D;
  o->Cube(sx, sy, sz);
  o->Impostor = -1;
  return o;
}

void ExpectNear(const CVector& got, const CVector& want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

std::vector<std::pair<int, int>> seenParams;
void Observe(int kind, int value) { seenParams.push_back({kind, value}); }

class PoseAddedTest : public ViewTest {
 protected:
  CObject3D* slots[4] = {};
  float angleBefore = 0;
  CVector daylight;

  void SetUp() override {
    ViewTest::SetUp();
    ResetUndoAndEditLog();
    for (int i = 0; i < 4; ++i) slots[i] = *Slot(i);
    for (int i = 0; i < 4; ++i) *Slot(i) = nullptr;
    daylight = Scene.DayLightVector;
    angleBefore = angle;
    POZADDED_SELECTMODE = 0;
    POZADDED_SINGLE = 0;
    POZADDED_SINGLE_START = -666;
    ROTATION_POZADDED = 0;
    POZADDED_FULL_SHOWN = 0;
    FLAG_NEWOBJECT = 0;
    str_Attention[0] = 0;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    seenParams.clear();
    if (vb_poseadded) {
      vb_poseadded->Release();
      delete vb_poseadded;
    }
    vb_poseadded = nullptr;
    replicate_used = nullptr;
    NFACESREP = NTREP = -1;
    for (int i = 0; i < 4; ++i) {
      if (*Slot(i)) DeleteObject(*Slot(i));
      *Slot(i) = slots[i];
    }
    Scene.DayLightVector = daylight;
    angle = angleBefore;
    POZADDED_SELECTMODE = POZADDED_SINGLE = ROTATION_POZADDED = POZADDED_FULL_SHOWN = FLAG_NEWOBJECT = 0;
    POZADDED_SINGLE_START = -666;
    ResetUndoAndEditLog();
    ViewTest::TearDown();
  }

  static CObject3D** Slot(int i) {
    CObject3D** const s[4] = {&ReplicateAdded, &ReplicateAdded2, &ReplicateAdded3, &ReplicateAdded4};
    return s[i];
  }

  // A world wall facing the camera at depth kWallZ over the whole view.
  static void Wall() {
    CObject3D* o = PixelMesh({{-4000, -4000}, {5000, -4000}, {512, 6000}}, {{0, 1, 2}});
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.z = kWallZ;
    o->Radius = o->RadiusCalc = o->CalculateRadius();
    AddWorld(o);
  }
  // The mouse on the pixel whose ray meets the wall at (x, y).
  static void MouseAt(float x, float y) {
    xMouse = (int)lroundf(VIEW_W / 2 + x * (VIEW_W / 2) / kWallZ);
    yMouse = (int)lroundf(VIEW_H / 2 + y * (VIEW_H / 2) / kWallZ);
  }
  // An added box of side 2 at p, its radius computed.
  static int Neighbour(CVector p) {
    CObject3D* o = PlacedBox(p, 2);
    snprintf(o->Name, sizeof o->Name, "%s", "NEIGHBOUR");
    return AddAdded(o);
  }
};

TEST_F(PoseAddedTest, TheTurnKeyStepsByQuarterTurnsAndTheDigitsSwapSlots) {
  Wall();
  ReplicateAdded = Box(2, 2, 2);
  const int turns[] = {90, 180, 270, 0, 90};
  for (int k = 0; k < 5; ++k) {
    TabKeys[k % 2 ? 89 : 121] = 1;  // y, then Y
    PoseAddedDraw();
    EXPECT_EQ(ROTATION_POZADDED, turns[k]) << k;
    EXPECT_EQ(TabKeys[121] + TabKeys[89], 0);
  }

  CObject3D* first = ReplicateAdded;
  CObject3D* second = Box(1, 1, 1);
  ReplicateAdded2 = second;
  TabKeys[50] = 1;  // 2: slot 2 filled, swapped
  TabKeys[51] = 1;  // 3: slot 3 empty, only cleared
  PoseAddedDraw();
  EXPECT_EQ(ReplicateAdded, second);
  EXPECT_EQ(ReplicateAdded2, first);
  EXPECT_EQ(ReplicateAdded3, nullptr);
  EXPECT_EQ(TabKeys[50] + TabKeys[51], 0);

  // Without world objects nothing runs, not even the keys.
  Scene.nbWorld = 0;
  TabKeys[121] = TabKeys[50] = 1;
  PoseAddedDraw();
  EXPECT_EQ(ROTATION_POZADDED, 90);
  EXPECT_EQ(ReplicateAdded, second);
  Scene.nbWorld = 1;
}

// The stored copy's place: x and z truncated toward zero to tenths, then
// pushed against a neighbour's box while x (or z) is held, in sub-mode 0 only.
TEST_F(PoseAddedTest, PlacementPointIsTruncatedAndSnappedToNeighbours) {
  struct Case {
    const char* name;
    int mode, key;
    float side, rotation;
    float x;
    bool neighbour;
    CVector at;      // the neighbour's place
    float wantX, wantZ;
  } cases[] = {
      {"truncated toward zero, negative", 0, 0, 2, 0, -2.57f, false, {}, -2.5f, 3.0f},
      {"truncated toward zero, positive", 0, 0, 2, 0, 2.57f, false, {}, 2.5f, 3.0f},
      {"left of the neighbour: touches its left side", 0, 120, 2, 0, 2.05f, true, {5, -3, kWallZ}, 3, 3.0f},
      {"X works as x", 0, 88, 2, 0, 2.05f, true, {5, -3, kWallZ}, 3, 3.0f},
      {"right of the neighbour: touches its right side", 0, 120, 2, 0, 7.55f, true, {5, -3, kWallZ}, 7, 3.0f},
      {"inside the neighbour: the right side wins", 0, 120, 3, 0, 5.05f, true, {5, -3, kWallZ}, 4.5f, 3.0f},
      {"turned extents", 0, 120, 2, 90, 2.05f, true, {5, -3, kWallZ}, 3.5f, 3.0f},
      {"z pushed in front of the neighbour", 0, 122, 2, 0, 0.05f, true, {0, -3, 6}, 0, 4.0f},
      {"no key, no push", 0, 0, 2, 0, 2.05f, true, {5, -3, kWallZ}, 2, 3.0f},
      {"far neighbour", 0, 120, 2, 0, 2.05f, true, {9, -3, kWallZ}, 2, 3.0f},
      {"sub-mode 4 does not snap", 4, 120, 2, 0, 2.05f, true, {5, -3, kWallZ}, 2, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wall();
    if (c.neighbour) Neighbour(c.at);
    CObject3D* ref = Box(c.side, c.side, c.side);
    if (c.rotation != 0) {
      DeleteObject(ref);
      ref = Box(2, 1, 1);
    }
    ReplicateAdded = ref;
    ROTATION_POZADDED = (int)c.rotation;
    POZADDED_SELECTMODE = c.mode;
    memset(TabKeys, 0, sizeof TabKeys);
    if (c.key) TabKeys[c.key] = 1;
    MouseAt(c.x, 0);
    PoseAdded();
    ASSERT_EQ(Scene.nbAdded, c.neighbour ? 2 : 1);
    const CObject3D* posed = Scene.Added[Scene.nbAdded - 1];
    EXPECT_STREQ(posed->Name, "SINGLE");
    EXPECT_NEAR(posed->Coo.x, c.wantX, 1e-4f);
    EXPECT_NEAR(posed->Coo.z, c.wantZ, 1e-4f);
    EXPECT_FLOAT_EQ(posed->Rot.y, c.rotation);
    EXPECT_EQ(FLAG_NEWOBJECT, 999);
    ReplicateAdded = nullptr;
    DeleteObject(ref);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    ResetUndoAndEditLog();
  }
}

// Two neighbouring boxes push in index order from the probe's first place
// (tests/fixtures/replicate/pose_make_snap.py).
TEST_F(PoseAddedTest, TwoNeighbouringBoxesPushInTurn) {
  FILE* f = fopen((std::string(VELMORA_FIXTURES) + "/replicate/pose_snap.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  float px, sx, sy, sz, b1, b2, wantX, wantZ;
  int rot, rows = 0;
  while (fscanf(f, " case %f %f %f %f %d %f %f %f %f", &px, &sx, &sy, &sz, &rot, &b1, &b2, &wantX, &wantZ) == 9) {
    SCOPED_TRACE(testing::Message() << "row " << rows << " at " << px);
    ++rows;
    Wall();
    Neighbour(CVector{b1, -3, kWallZ});
    Neighbour(CVector{b2, -3, kWallZ});
    ReplicateAdded = Box(sx, sy, sz);
    ROTATION_POZADDED = rot;
    TabKeys[120] = 1;
    MouseAt(px, 0);
    PoseAdded();
    ASSERT_EQ(Scene.nbAdded, 3);
    EXPECT_NEAR(Scene.Added[2]->Coo.x, wantX, 1e-3f);
    EXPECT_NEAR(Scene.Added[2]->Coo.z, wantZ, 1e-3f);
    DeleteObject(ReplicateAdded);
    ReplicateAdded = nullptr;
    EmptyEditorScene();
    Scene.Renderer = &Render;
    ResetUndoAndEditLog();
  }
  fclose(f);
  EXPECT_EQ(rows, 8);
}

TEST_F(PoseAddedTest, ThePreviewStandsItsHeightLowerThanTheCopyUnlessShiftIsHeld) {
  for (int shift = 0; shift < 2; ++shift) {
    SCOPED_TRACE(shift);
    Wall();
    ReplicateAdded = Box(2, 2, 2);  // top at local y = 1
    POZADDED_SELECTMODE = 4;
    TabKeys[kShift] = shift;
    MouseAt(0.55f, 0.35f);
    PoseAddedDraw();
    const CVector preview = Pointer;
    ExpectNear(CVector{Render.world.m[12], Render.world.m[13], Render.world.m[14]}, preview);
    PoseAdded();
    ASSERT_EQ(Scene.nbAdded, 1);
    const CVector stored = Scene.Added[0]->Coo;
    EXPECT_FLOAT_EQ(stored.x, preview.x);
    EXPECT_FLOAT_EQ(stored.z, preview.z);
    EXPECT_NEAR(stored.y - preview.y, shift ? 0.0f : 1.0f, 1e-4f);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    ResetUndoAndEditLog();
    DeleteObject(ReplicateAdded);
    ReplicateAdded = nullptr;
  }
}

TEST_F(PoseAddedTest, PreviewShadesTheReferenceAndKeepsItsBufferUntilItChanges) {
  Wall();
  CObject3D* ref = Box(2, 2, 2);
  ReplicateAdded = ref;
  Scene.DayLightVector = CVector{0, -1, 0};
  struct Row {
    CVector normal;
    float b;
  } rows[] = {{{0, 1, 0}, 1}, {{0, -1, 0}, 0.3f}, {{0.6f, 0.8f, 0}, 0.8f}, {{0.8f, 0.2f, 0}, 0.3f}};
  for (int i = 0; i < 4; ++i) ref->Vertices[i].Norm = rows[i].normal;
  ref->Faces[0].tag = 5;
  PoseAddedDraw();
  for (int i = 0; i < 4; ++i) {
    const CRGBA& c = ref->Vertices[i].Diffuse;
    EXPECT_FLOAT_EQ(c.r, 0.5f * rows[i].b) << i;
    EXPECT_FLOAT_EQ(c.g, rows[i].b) << i;
    EXPECT_FLOAT_EQ(c.b, rows[i].b) << i;
    EXPECT_FLOAT_EQ(c.a, 0.5f) << i;
  }
  EXPECT_EQ(ref->Faces[0].tag, 0);
  ASSERT_NE(vb_poseadded, nullptr);
  EXPECT_EQ(replicate_used, ref);
  EXPECT_EQ(NFACESREP, ref->nFaces);
  EXPECT_FLOAT_EQ(ref->Radius, ref->CalculateRadius());

  CVertexBuffer* built = vb_poseadded;
  PoseAddedDraw();
  EXPECT_EQ(vb_poseadded, built) << "same reference, same buffer";
  ref->Faces[0].nT = 7;
  PoseAddedDraw();
  EXPECT_EQ(NTREP, 7);
  ASSERT_NE(vb_poseadded, nullptr);

  // A miss leaves the buffer and Pointer alone but still draws the icons.
  Pointer = CVector{1, 2, 3};
  xMouse = yMouse = 0;
  Scene.World[0]->Vertices[0].Stok.z = -kWallZ;  // the wall turned away from the corner ray
  Scene.World[0]->Vertices[1].Stok.z = -kWallZ;
  Scene.World[0]->Vertices[2].Stok.z = -kWallZ;
  EXPECT_EQ(Queued([] { PoseAddedDraw(); }).first, 1);
  ExpectNear(Pointer, CVector{1, 2, 3}, 0);
}

TEST_F(PoseAddedTest, EachFilledSlotShowsItsIcon) {
  Wall();
  ReplicateAdded = Box(2, 2, 2);
  ReplicateAdded2 = Box(1, 1, 1);
  ReplicateAdded4 = Box(1, 3, 1);
  ReplicateAdded4->Radius = -1;
  POZADDED_SELECTMODE = 4;
  EXPECT_EQ(Queued([] { PoseAddedDraw(); }).first, 3);
  EXPECT_FLOAT_EQ(ReplicateAdded4->Radius, ReplicateAdded4->CalculateRadius());
  // Empty slot 1: no icon, no preview.
  CObject3D* first = ReplicateAdded;
  ReplicateAdded = nullptr;
  EXPECT_EQ(Queued([] { PoseAddedDraw(); }).first, 0);
  ReplicateAdded = first;
}

TEST_F(PoseAddedTest, TheIconRendererPutsTheViewBack) {
  RENDERX = 800;
  RENDERY = 600;
  CMatrix view;
  view.Id();
  view.Translation(1, 2, 3);
  MVIEW = view;
  CObject3D* o = Box(2, 4, 2);
  o->Radius = -1;
  const CMatrix proj = Render.proj;
  Render.paramsObserver = Observe;
  ReplicateDrawSecondary(o);
  ASSERT_GE(seenParams.size(), 2u);
  EXPECT_EQ(seenParams.front(), std::make_pair(9, 50038));
  EXPECT_EQ(seenParams.back(), std::make_pair(9, 13));
  EXPECT_FLOAT_EQ(o->Radius, o->CalculateRadius());
  EXPECT_EQ(Render.viewport[2], 800);
  EXPECT_EQ(Render.viewport[3], 600);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(Render.view.m[k], view.m[k]) << k;
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(Render.proj.m[k], proj.m[k]) << k;

  // The given buffer is neither released nor the radius recomputed.
  seenParams.clear();
  o->Radius = 7;
  CVertexBuffer* vb = Render.CreateMultiGroupFrom(o, 0x8D);
  QuickDrawSecondary(o, vb);
  EXPECT_EQ(o->Radius, 7);
  EXPECT_EQ(seenParams.back(), std::make_pair(9, 13));
  vb->Release();
  delete vb;
  ReplicateDrawSecondary(nullptr);
  DeleteObject(o);
  RENDERX = VIEW_W;
  RENDERY = VIEW_H;
  MVIEW.Id();
}

TEST_F(PoseAddedTest, WithTheSceneEffectTheIconIsDrawnTurnedByTheIconAngle) {
  Scene.shaders_init();
  ASSERT_NE(Scene.SceneEffects[FX_BUMPWO_D_AMB], nullptr);
  Render.setupRenderTexture(0, 64, 64);
  CObject3D* o = Box(2, 2, 2);
  angle = 30;
  ASSERT_TRUE(Render.BEGIN());
  StartRecordingDraws();
  ReplicateDrawSecondary(o);
  Render.END();
  const std::vector<SeenDraw> draws = DrawsInto(RENDER_TARGET_SURFACE);
  EXPECT_TRUE(Render.IsPrimarySurface());
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].effect, Scene.SceneEffects[FX_BUMPWO_D_AMB]);
  float world[16];
  ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", world));
  CMatrix want;
  want.Id();
  want.RotationDegre(0, 30, 0);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(world[k], want.m[k], 1e-5f) << k;
  float light[4];
  ASSERT_TRUE(DrawVector(draws[0], "LightDir", light));
  EXPECT_NEAR(light[0], sqrtf(0.5f), 1e-5f);
  EXPECT_NEAR(light[1], -sqrtf(0.5f), 1e-5f);
  DeleteObject(o);
  Render.cleanRenderTexture(0);
  Scene.shaders_kill();
}

TEST_F(PoseAddedTest, GatheringMergesLaterPosesIntoTheFirstSingleObject) {
  Wall();
  CObject3D* ref = Box(2, 2, 2);
  ReplicateAdded = ref;
  POZADDED_SELECTMODE = 4;
  POZADDED_SINGLE = 1;
  MouseAt(-1.05f, 0.55f);
  PoseAdded();
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(POZADDED_SINGLE_START, 0);
  CObject3D* g = Scene.Added[0];
  const int nv = g->nVertices;

  ROTATION_POZADDED = 90;
  TabKeys[kShift] = 1;
  MouseAt(1.55f, -0.45f);
  PoseAdded();
  ASSERT_EQ(Scene.nbAdded, 1);
  ASSERT_EQ(g->nVertices, 2 * nv);
  EXPECT_EQ(g->nFaces, 2 * ref->nFaces);
  // Where the merged vertices stand is where a copy posed alone would stand.
  CObject3D alone;
  alone.Coo = CVector{1.5f, Pointer.y - 1, 3.0f};
  alone.Rot = CVector{0, 90, 0};
  const CMatrix G = ObjectPlacement(g), A = ObjectPlacement(&alone);
  for (int i = 0; i < nv; ++i) ExpectNear(g->Vertices[nv + i].Stok * G, ref->Vertices[i].Stok * A, 1e-3f);
  const CVector up = g->Vertices[nv].Norm;
  EXPECT_NEAR(up.Norme(), 1, 1e-4f);

  // A deleted gathering object: the link resets and a new "SINGLE" starts.
  struct Link {
    const char* name;
    bool drop;
    int start;
  } links[] = {{"empty entry", true, 0}, {"index past the table", false, 5}};
  for (const Link& l : links) {
    SCOPED_TRACE(l.name);
    const int n = Scene.nbAdded;
    if (l.drop) {
      DeleteObject(Scene.Added[0]);
      Scene.Added[0] = nullptr;
    }
    POZADDED_SINGLE_START = l.start;
    PoseAdded();
    ASSERT_EQ(Scene.nbAdded, n + 1);
    EXPECT_EQ(POZADDED_SINGLE_START, n);
    EXPECT_STREQ(Scene.Added[n]->Name, "SINGLE");
    EXPECT_EQ(Scene.Added[n]->nVertices, nv);
  }
}

TEST_F(PoseAddedTest, AnImpostorReferencePosesANamedCubeEvenWhileGathering) {
  Wall();
  CObject3D* tree = Box(1, 4, 1);  // top at local y = 2
  snprintf(tree->Name, sizeof tree->Name, "%s", "TREE");
  AddAdded(tree);
  const int treeVertices = tree->nVertices;
  CObject3D* ref = Box(2, 2, 2);
  ref->Impostor = 0;
  ReplicateAdded = ref;
  POZADDED_SELECTMODE = 4;
  POZADDED_SINGLE = 1;
  POZADDED_SINGLE_START = 0;  // the gathering object is present
  TabKeys[kShift] = 1;
  MouseAt(0.55f, 0.25f);
  PoseAdded();
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(tree->nVertices, treeVertices) << "nothing gathered";
  const CObject3D* cube = Scene.Added[1];
  CObject3D unit;
  unit.Cube(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(cube->nVertices, unit.nVertices);
  EXPECT_EQ(cube->nFaces, unit.nFaces);
  for (int f = 0; f < cube->nFaces; ++f) EXPECT_EQ(cube->Faces[f].nT, 1023) << f;
  ASSERT_NE(cube->AnimString, nullptr);
  EXPECT_STREQ(cube->AnimString, "IMPOSTORNAME \"TREE\"");
  EXPECT_NEAR(cube->Coo.x, 0.5f, 1e-4f);
  EXPECT_NEAR(cube->Coo.y, Pointer.y - 2, 1e-4f);
  EXPECT_EQ(POZADDED_SINGLE_START, 0);
  unit.Free();

  // Instance sources that name no object of the table count as own geometry.
  POZADDED_SINGLE = 0;
  const int sources[] = {2, 3, SCENE_OBJECTS + 5};
  for (int s : sources) {
    SCOPED_TRACE(s);
    const int n = Scene.nbAdded;
    ref->Impostor = s;
    PoseAdded();
    ASSERT_EQ(Scene.nbAdded, n + 1);
    EXPECT_STREQ(Scene.Added[n]->Name, "SINGLE");
    EXPECT_EQ(Scene.Added[n]->nVertices, ref->nVertices);
    EXPECT_EQ(Scene.Added[n]->Impostor, -1);
    EXPECT_EQ(Scene.Added[n]->AnimString, nullptr);
  }
  DeleteObject(Scene.Added[0]);  // an empty entry named by the source
  Scene.Added[0] = nullptr;
  ref->Impostor = 0;
  const int n = Scene.nbAdded;
  PoseAdded();
  ASSERT_EQ(Scene.nbAdded, n + 1);
  EXPECT_STREQ(Scene.Added[n]->Name, "SINGLE");
}

TEST_F(PoseAddedTest, AFullAddedTableRefusesThePoseWithOneMessageARun) {
  Wall();
  ReplicateAdded = Box(2, 2, 2);
  POZADDED_SELECTMODE = 4;
  Scene.nbAdded = SCENE_OBJECTS;  // every entry empty
  for (int k = 0; k < 2; ++k) {
    PoseAdded();
    EXPECT_EQ(nb_Undo, 0);
    EXPECT_EQ(FLAG_NEWOBJECT, 0);
    EXPECT_STREQ(str_Attention, k == 0 ? kFull : "") << k;
    str_Attention[0] = 0;
  }
  // The impostor cube is refused the same way; gathering appends nothing and goes on.
  CObject3D* g = Box(2, 2, 2);
  const int nv = g->nVertices;
  Scene.Added[0] = g;
  ReplicateAdded->Impostor = 0;
  PoseAdded();
  EXPECT_EQ(nb_Undo, 0);
  ReplicateAdded->Impostor = -1;
  POZADDED_SINGLE = 1;
  POZADDED_SINGLE_START = 0;
  PoseAdded();
  EXPECT_EQ(g->nVertices, 2 * nv);
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  EXPECT_EQ(FLAG_NEWOBJECT, 999);
}

TEST_F(PoseAddedTest, NothingIsPosedWithoutSlotWorldObjectOrSurface) {
  Wall();
  PoseAdded();  // empty slot 1
  ReplicateAdded = Box(2, 2, 2);
  xMouse = 0;
  yMouse = 0;
  Scene.World[0]->Vertices[0].Stok.z = -kWallZ;  // the wall behind the camera: a miss
  Scene.World[0]->Vertices[1].Stok.z = -kWallZ;
  Scene.World[0]->Vertices[2].Stok.z = -kWallZ;
  PoseAdded();
  Scene.World[0]->Vertices[0].Stok.z = kWallZ;
  Scene.World[0]->Vertices[1].Stok.z = kWallZ;
  Scene.World[0]->Vertices[2].Stok.z = kWallZ;
  const int worlds = Scene.nbWorld;
  Scene.nbWorld = 0;
  PoseAdded();
  Scene.nbWorld = worlds;
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(FLAG_NEWOBJECT, 0);
}

// Save, pose, save (different), undo every record, save: the first bytes again.
TEST_F(PoseAddedTest, PosingPlainAndGatheredUndoesByteForByte) {
  for (int gathered = 0; gathered < 2; ++gathered) {
    SCOPED_TRACE(gathered);
    Wall();
    ReplicateAdded = Box(2, 2, 2);
    POZADDED_SELECTMODE = 4;
    // An added object first, current: the undo of an append keeps the current
    // index inside the added table.
    CObject3D* g = PlacedBox(CVector{0.5f, 0.5f, 3}, 1);
    snprintf(g->Name, sizeof g->Name, "%s", "SINGLE");
    AddAdded(g);
    Scene.Focus = 0;
    if (gathered) {
      POZADDED_SINGLE = 1;
      POZADDED_SINGLE_START = 0;
    }
    TempDir dir;
    const std::vector<unsigned char> before = SavedScene(dir, "s0.qel");
    MouseAt(-0.55f, 0.15f);
    PoseAdded();
    EXPECT_EQ(Scene.nbAdded, gathered ? 1 : 2);
    ASSERT_EQ(nb_Undo, 2);
    EXPECT_NE(SavedScene(dir, "s1.qel"), before);
    for (int k = 0; k < 2; ++k) {
      execute_undo();
      marvelous_undo();
    }
    EXPECT_EQ(nb_Undo, 0);
    EXPECT_EQ(SavedScene(dir, "s2.qel"), before);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    ResetUndoAndEditLog();
    DeleteObject(ReplicateAdded);
    ReplicateAdded = nullptr;
    POZADDED_SINGLE = 0;
    POZADDED_SINGLE_START = -666;
  }
}

}  // namespace poseadded_test
