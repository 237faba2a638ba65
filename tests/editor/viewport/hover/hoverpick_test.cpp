// The object under the mouse: the first crossed face of each object, ties,
// impostors and their bad indices, the placing tools, bone-tree objects, the
// ray's reach, the face-count limit, the slope rules of Pointer, the filters;
// the surface pick over both tables, the vegetal preview and the one-face
// segment test.
#include <math.h>

#include <vector>

#include "../view_fixture.h"
#include "editor/state/extra_files.h"  // TAG_DONTDRAW
#include "editor/state/extra_objdraw.h"
#include "editor/viewport/hoverpick.h"
#include "editor/viewport/heightfilter.h"
#include "modelling/bones/bonetree.h"
#include "scene/scenehooks.h"
#include "world/vegetal.h"

namespace {

// One triangle of a panel object: its plane z (object space), turned toward
// -z (the eye at the origin looks along +z) unless away, and its textures.
struct Sheet {
  float z;
  bool away;
  short nT;
  short nT2;
};

// An object of one big triangle per sheet (corners (-h, -h), (h, -h), (0, h)
// in x, y), placed at p. The face normals follow the mesh library's rule
// (v2 - v0) x (v1 - v0), so a posed object gets the same ones back.
CObject3D* Panels(CVector p, const std::vector<Sheet>& sheets, float h = 50) {
  CObject3D* o = new CObject3D;
  const int n = (int)sheets.size();
  o->Init(3 * n, n);
  for (int k = 0; k < n; ++k) {
    const float z = sheets[k].z;
    o->Vertices[3 * k + 0].Stok = CVector{-h, -h, z};
    o->Vertices[3 * k + 1].Stok = CVector{h, -h, z};
    o->Vertices[3 * k + 2].Stok = CVector{0, h, z};
    for (int c = 0; c < 3; ++c) o->Vertices[3 * k + c].Norm = CVector{0, 0, sheets[k].away ? 1.0f : -1.0f};
    CFace& f = o->Faces[k];
    if (sheets[k].away)
      f.Init(3 * k, 3 * k + 2, 3 * k + 1);
    else
      f.Init(3 * k, 3 * k + 1, 3 * k + 2);
    f.Norm = CVector{0, 0, sheets[k].away ? 1.0f : -1.0f};
    f.nT = sheets[k].nT;
    f.nT2 = sheets[k].nT2;
  }
  o->SetFaces();
  o->Coo = p;
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Radius = o->CalculateRadius();
  o->RadiusCalc = o->Radius;
  return o;
}

CObject3D* Sheet1(float z, short nT = 1, bool away = false) { return Panels({0, 0, z}, {{0, away, nT, 0}}); }

// A bone tree of one rest node: posing leaves the object at its placement.
CTree* RestTree() {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  t->GrowMatrices(1);
  return t;
}

class Hover : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    STATE_TOGGLE_ADDED = -5;
    FACE_NT = FACE_NT2 = TEXTURE_FACE_POINTER = TEXTURE_FACE_POINTER2 = -5;
    Pointer = CVector{7, 7, 7};
    TAG_DONTDRAW = 0;
    VEGETAL_SELECTED = -1;
    Tag2SetDownDrawArtefactHook = HeightFilterDrawFlags;
  }
  void TearDown() override {
    Tag2SetDownDrawArtefactHook = nullptr;
    Render.paramsObserver = nullptr;
    TAG_DONTDRAW = 0;
    VEGETAL_SELECTED = -1;
    ViewTest::TearDown();
  }
  // The ray from the origin through (2x / 1024 - 1, 0, 1).
  static void MouseAt(int x) {
    xMouse = x;
    yMouse = VIEW_H / 2;
  }
};

TEST_F(Hover, AnObjectCountsByTheFirstFaceItsWalkCrosses) {
  // Object 0 lists its far sheet (z 10) before its near one (z 8); object 1
  // stands at 9. Object 2 turns its first sheet away and is crossed by its second.
  AddWorld(Panels({0, 0, 10}, {{0, false, 10, 0}, {-2, false, 11, 0}}));
  AddWorld(Sheet1(9, 20));
  MouseAt(512);
  EXPECT_EQ(TempGetObjectMouseCloser(), 1) << "object 0's nearer sheet at 8 is never looked at";
  EXPECT_EQ(FACE, 0);
  EXPECT_EQ(FACE_NT, 20);
  EXPECT_NEAR(Pointer.z, 9, 1e-4f);

  Scene.World[1]->Coo.z = 12;  // now behind object 0's first sheet
  EXPECT_EQ(TempGetObjectMouseCloser(), 0);
  EXPECT_EQ(FACE_NT, 10);
  EXPECT_NEAR(Pointer.z, 10, 1e-4f);
}

// A farther object hit after the winner leaves FACE to the winner: the face
// tools that read it must edit the face the result and the textures name.
TEST_F(Hover, TheFaceGoesWithTheWinner) {
  AddWorld(Panels({0, 0, 5}, {{1, true, 30, 0}, {0, false, 31, 0}}));  // hit on its face 1
  AddWorld(Sheet1(12, 40));                                             // hit on its face 0, farther
  AddAdded(Sheet1(14, 50));                                             // an added one, farther still
  MouseAt(512);
  EXPECT_EQ(TempGetObjectMouseCloser(), 0);
  EXPECT_EQ(STATE_TOGGLE_ADDED, 0);
  EXPECT_EQ(FACE, 1);
  EXPECT_EQ(FACE_NT, 31);
  EXPECT_EQ(TEXTURE_FACE_POINTER, 31);
}

TEST_F(Hover, TiesGoToWorldObjectsThenLowerIndices) {
  const struct {
    const char* name;
    int world, added;  // sheets at z 10 in each table (textures 100 + index, 200 + index)
    int want, table, nT;
  } rows[] = {
      {"two world objects", 2, 0, 0, 0, 100},
      {"a world and an added object", 1, 1, 0, 0, 100},
      {"two added objects", 0, 2, 0, 1, 200},
      {"three added objects", 0, 3, 0, 1, 200},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    for (int i = 0; i < r.world; ++i) AddWorld(Sheet1(10, (short)(100 + i)));
    for (int i = 0; i < r.added; ++i) AddAdded(Sheet1(10, (short)(200 + i)));
    STATE_TOGGLE_ADDED = 1 - r.table;
    MouseAt(530);
    EXPECT_EQ(TempGetObjectMouseCloser(), r.want);
    EXPECT_EQ(STATE_TOGGLE_ADDED, r.table);
    EXPECT_EQ(FACE_NT, r.nT);
  }
}

TEST_F(Hover, ANearerAddedObjectWinsAndItsTableIsNamed) {
  AddWorld(Sheet1(20, 1));
  AddAdded(Sheet1(20, 2));
  AddAdded(Sheet1(10, 3));
  MouseAt(512);
  EXPECT_EQ(TempGetObjectMouseCloser(), 1);
  EXPECT_EQ(STATE_TOGGLE_ADDED, 1);
  EXPECT_EQ(FACE_NT, 3);
}

// Added object 1 (own geometry: a sheet far off the ray) shows added object 0,
// which stands at x = 100; the pick walks object 0's faces at object 1's place.
TEST_F(Hover, ImpostorsArePickedOnTheirFacesAtTheObjectsPlacement) {
  const struct {
    const char* name;
    float turn;  // object 1's rotation about y
    int face, nT;
    float z;
  } rows[] = {
      // Face 0 at local z 0 toward the eye; face 1 at local z 1 turned away.
      {"as placed", 0, 0, 60, 10},
      // Half a turn about y: face 1 comes to z 9 facing the eye, face 0 turns away.
      {"turned half round", 180, 1, 61, 9},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* shown = Panels({100, 0, 10}, {{0, false, 60, 0}, {1, true, 61, 0}});
    AddAdded(shown);
    CObject3D* o = Panels({0, 0, 10}, {{0, false, 70, 0}}, 0.01f);
    o->Coo.x = 0;
    o->Rot.y = r.turn;
    o->Impostor = 0;
    o->RadiusCalc = shown->Radius;  // as the scene's radius step copies it
    AddAdded(o);
    MouseAt(540);  // 0.55 off the axis at z 10: on the impostor's sheet, off the object's own
    EXPECT_EQ(TempGetObjectMouseCloser(), 1);
    EXPECT_EQ(STATE_TOGGLE_ADDED, 1);
    EXPECT_EQ(FACE, r.face);
    EXPECT_EQ(FACE_NT, r.nT);
    EXPECT_NEAR(Pointer.z, r.z, 1e-4f);
    // The impostor is left calculated in the object's place.
    EXPECT_NEAR(shown->Vertices[0].Calc.x, r.turn == 0 ? -50 : 50, 1e-3f);
  }
  TAG_DONTDRAWIMP = 1;
  EXPECT_EQ(TempGetObjectMouseCloser(), -1) << "hidden impostors are not picked";
}

// An impostor index beyond the table, or naming an empty slot, comes from a
// damaged file: the object is picked on its own faces.
TEST_F(Hover, ABadImpostorIndexPicksTheObjectsOwnFaces) {
  const struct {
    const char* name;
    int impostor;
  } rows[] = {{"past the table", 3}, {"far past the table", 1 << 20}, {"an empty slot", 1}, {"none", -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* o = Sheet1(10, 80);
    o->Impostor = r.impostor;
    AddAdded(o);
    AddAdded(nullptr);  // slot 1 empty
    AddAdded(Sheet1(40, 81));
    MouseAt(512);
    EXPECT_EQ(TempGetObjectMouseCloser(), 0);
    EXPECT_EQ(FACE_NT, 80);
    EXPECT_NEAR(Pointer.z, 10, 1e-4f);
    EXPECT_EQ(GetObjectMouseCloserPOZ(), 0);
  }
}

TEST_F(Hover, PlacingToolsPickWorldObjectsOnly) {
  AddWorld(Sheet1(20, 1));
  AddAdded(Sheet1(10, 2));
  MouseAt(512);
  EXPECT_EQ(TempGetObjectMouseCloser(), 0);
  EXPECT_EQ(STATE_TOGGLE_ADDED, 1) << "no tool: the nearer added object";
  for (int* tool : {&TOGGLE_POZGREEN, &TOGGLE_POZADDED, &ADD_PET_ON_FACE, &ADD_REP_SEGMENT}) {
    *tool = 1;
    EXPECT_EQ(TempGetObjectMouseCloser(), 0);
    EXPECT_EQ(STATE_TOGGLE_ADDED, 0);
    EXPECT_EQ(FACE_NT, 1);
    // The surface pick still looks at both tables.
    EXPECT_EQ(GetObjectMouseCloserPOZ(), 0);
    EXPECT_NEAR(Pointer.z, 10, 1e-4f);
    *tool = 0;
  }
}

// One sheet at z 10 whose radius is 1 (its picking sphere too); the mouse ray
// passes at a distance d from its position.
TEST_F(Hover, BoneTreeObjectsReachThreeRadiiAndFaceAway) {
  const struct {
    const char* name;
    bool tree, away;
    int status, x;  // x: the mouse pixel; 640 passes 2.43 from the centre, 680 3.12
    int want;
  } rows[] = {
      {"plain placement on the ray", false, false, 0, 512, 0},
      {"plain placement beyond its radius", false, false, 0, 640, -1},
      {"plain placement: a face turned away", false, true, 0, 512, -1},
      {"filled volume: the face turned away", false, true, 1, 512, 0},
      {"filled volume: the face toward the eye", false, false, 1, 512, -1},
      {"tree within three radii, out of its sphere", true, true, 0, 640, 0},
      {"tree: a face toward the eye", true, false, 0, 512, -1},
      {"tree beyond three radii", true, true, 0, 680, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* o = Sheet1(10, 5, r.away);
    o->Radius = o->RadiusCalc = 1;
    o->Status = r.status;
    AddWorld(o);
    if (r.tree) Scene.WorldTrees[0] = RestTree();
    MouseAt(r.x);
    EXPECT_EQ(TempGetObjectMouseCloser(), r.want);
  }
}

TEST_F(Hover, NothingBeyondAThousandTimesTheRayCounts) {
  // The ray vector reaches one unit of view depth: the segment ends at z 1000.
  const struct {
    float z;
    int want;
  } rows[] = {{999, 0}, {1001, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.z);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    AddWorld(Sheet1(r.z));
    MouseAt(512);
    EXPECT_EQ(TempGetObjectMouseCloser(), r.want);
  }
}

// One object of 524,288 faces, all but the last turned away from the eye:
// the walk of 524,287 faces reaches the last face it holds.
TEST_F(Hover, AnObjectOfMoreThan524287FacesIsNeverPicked) {
  const int most = 524287;
  CObject3D* o = new CObject3D;
  o->Init(3, most + 1);
  o->Vertices[0].Stok = CVector{-50, -50, 0};
  o->Vertices[1].Stok = CVector{50, -50, 0};
  o->Vertices[2].Stok = CVector{0, 50, 0};
  for (int f = 0; f <= most; ++f) {
    const bool toward = f >= most - 1;
    o->Faces[f].Init(0, toward ? 1 : 2, toward ? 2 : 1);
    o->Faces[f].Norm = CVector{0, 0, toward ? -1.0f : 1.0f};
    o->Faces[f].nT = (short)(f & 0x7fff);
  }
  o->SetFaces();
  o->Coo = CVector{0, 0, 10};
  o->Impostor = -1;
  o->Radius = o->RadiusCalc = o->CalculateRadius();
  AddWorld(o);
  MouseAt(512);
  EXPECT_EQ(TempGetObjectMouseCloser(), -1);
  EXPECT_EQ(FACE, -1);
  o->nFaces = most;
  EXPECT_EQ(TempGetObjectMouseCloser(), 0);
  EXPECT_EQ(FACE, most - 1);
  o->nFaces = most + 1;  // the scene frees the whole array
}

// A sheet at z 10 tilted about x so that its normal's |y| is 0.05 or 0.2.
TEST_F(Hover, ThePointerFollowsTheSlopeRuleOfEachTable) {
  const struct {
    const char* name;
    bool added;
    int status;
    float ny;
    bool moves;
  } rows[] = {
      {"empty world object, a wall", false, 0, 0.05f, true},
      {"empty world object, a floor", false, 0, 0.2f, false},
      {"plain world object, a wall", false, 1, 0.05f, false},
      {"plain world object, a floor", false, 1, 0.2f, true},
      {"exterior world object, a floor", false, 2, 0.2f, true},
      {"added object, a wall", true, 0, 0.05f, true},
      {"added object, a floor", true, 0, 0.2f, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    // Filled world volumes are crossed through the faces turned away from the eye.
    CObject3D* o = Sheet1(10, 9, !r.added && r.status != 0);
    o->Rot.x = asinf(r.ny) * 180.0f / (float)M_PI;
    o->Status = r.status;
    if (r.added)
      AddAdded(o);
    else
      AddWorld(o);
    Pointer = CVector{7, 7, 7};
    MouseAt(512);
    ASSERT_EQ(TempGetObjectMouseCloser(), 0);
    EXPECT_NEAR(fabsf(o->Faces[0].NormCalc.y), r.ny, 1e-5f);
    if (r.moves) {
      EXPECT_NEAR(Pointer.x, 0, 1e-4f);
      EXPECT_NEAR(Pointer.z, 10, 1e-4f);
    } else {
      EXPECT_FLOAT_EQ(Pointer.x, 7);
    }
    // The surface pick takes the point whatever the slope.
    Pointer = CVector{7, 7, 7};
    EXPECT_EQ(GetObjectMouseCloserPOZ(), 0);
    EXPECT_NEAR(Pointer.z, 10, 1e-4f);
  }
}

TEST_F(Hover, TheFiltersAndDrawFlagsDecideWhatCanBePicked) {
  const struct {
    const char* name;
    int status, layer, mask, full, empty, height;
    int want;
  } rows[] = {
      {"shown", 0, 0, 15, 1, 1, 0, 0},
      {"group hidden", 0, 1, 13, 1, 1, 0, -1},
      {"group above 3", 0, 4, 0, 1, 1, 0, 0},
      {"metaball ball of a hidden group", 666, 1, 13, 1, 1, 0, 0},
      {"exterior hidden", 2, 0, 15, 0, 1, 0, -1},
      {"exterior with the others hidden", 2, 0, 15, 1, 0, 0, 0},
      {"the others hidden", 0, 0, 15, 1, 0, 0, -1},
      {"above the height filter", 0, 0, 15, 1, 1, 1, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    AddWorld(Sheet1(10, 1, r.status != 0));  // filled volumes are crossed from inside
    AddWorld(Sheet1(50, 1));                                    // the reference of the height filter
    Scene.World[0]->Status = r.status;
    Scene.World[0]->Layer = r.layer;
    Scene.World[0]->Drawn = 0;  // the pick sets every flag itself
    Scene.World[0]->Bounds[2] = Scene.World[0]->Bounds[3] = 10;
    Scene.GroupMasks[0] = r.mask;
    FILTER_FULL = r.full;
    FILTER_VOID = r.empty;
    TAG_DONTDRAW = r.height ? 2 : 0;  // world object 1's height (5) and above hidden
    TAG_DONTDRAW_Y = 5;
    TAG_DONTDRAW_TYP = 0;
    MouseAt(512);
    const int got = TempGetObjectMouseCloser();
    EXPECT_EQ(got == 0 ? 0 : -1, r.want);
    FILTER_FULL = FILTER_VOID = 1;
  }
}

TEST_F(Hover, AMissClearsTheFaceAndKeepsTheRest) {
  AddWorld(Sheet1(10, 4));
  MouseAt(512);
  ASSERT_EQ(TempGetObjectMouseCloser(), 0);
  const CVector kept = Pointer;
  Scene.World[0]->Coo.x = 500;
  EXPECT_EQ(TempGetObjectMouseCloser(), -1);
  EXPECT_EQ(FACE, -1);
  EXPECT_EQ(FACE_NT, 4);
  EXPECT_EQ(STATE_TOGGLE_ADDED, 0);
  EXPECT_FLOAT_EQ(Pointer.z, kept.z);
  EXPECT_EQ(GetObjectMouseCloserPOZ(), -1);
  EXPECT_FLOAT_EQ(Pointer.z, kept.z);
}

// The second texture is written only from multi-textured objects.
TEST_F(Hover, TheSecondTextureComesOnlyFromMultiTexturedObjects) {
  CObject3D* o = Panels({0, 0, 10}, {{0, false, 3, 33}});
  AddAdded(o);
  MouseAt(512);
  ASSERT_EQ(TempGetObjectMouseCloser(), 0);
  EXPECT_EQ(FACE_NT2, -5);
  EXPECT_EQ(TEXTURE_FACE_POINTER2, -5);
  o->Env = 1;
  ASSERT_EQ(TempGetObjectMouseCloser(), 0);
  EXPECT_EQ(FACE_NT2, 33);
  EXPECT_EQ(TEXTURE_FACE_POINTER2, 33);
}

std::vector<std::pair<int, int>> seenParams;
void SeeParams(int kind, int value) { seenParams.push_back({kind, value}); }

TEST_F(Hover, TheVegetalPreviewStandsAtTheSurfaceUnderTheMouse) {
  const struct {
    const char* name;
    int selected, vegetals;
    bool surface;
    bool drawn;
  } rows[] = {
      {"chosen, over a surface", 0, 1, true, true},
      {"nothing chosen", -1, 1, true, false},
      {"past the vegetal count", 1, 1, true, false},
      {"no surface under the mouse", 0, 1, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    AddWorld(Sheet1(10));
    if (!r.surface) Scene.World[0]->Coo.x = 500;
    Scene.Vegetals[0].Near = new CVegetal;
    Scene.nbVegetals = r.vegetals;
    VEGETAL_SELECTED = r.selected;
    CMatrix before;
    before.Id();
    Render.LoadWorldMatrix(before);
    seenParams.clear();
    Render.paramsObserver = SeeParams;
    MouseAt(512);
    PoseGreenVegetalsDraw();
    Render.paramsObserver = nullptr;
    if (r.drawn) {
      EXPECT_NEAR(Render.world.m[14], 10, 1e-4f);
      EXPECT_NEAR(Render.world.m[12], 0, 1e-4f);
      EXPECT_EQ(seenParams, (std::vector<std::pair<int, int>>{{4, 5}}));
    } else {
      EXPECT_FLOAT_EQ(Render.world.m[14], 0);
      EXPECT_TRUE(seenParams.empty());
    }
  }
}

// A face in the plane z = 10 (normal -z) of corners (-5, -5), (5, -5), (0, 5).
TEST_F(Hover, TheSegmentTestOfOneFace) {
  CObject3D* o = Panels({0, 0, 10}, {{0, false, 0, 0}}, 5);
  AddWorld(o);
  o->Calculate();
  const float nan = NAN;
  const struct {
    const char* name;
    CVector a, b;
    bool hit;
    float t;
  } rows[] = {
      {"through the middle", {0, 0, 0}, {0, 0, 20}, true, 0.5f},
      {"from behind", {0, 0, 20}, {0, 0, 0}, true, 0.5f},
      {"a quarter of the way", {1, 1, 5}, {1, 1, 25}, true, 0.25f},
      {"on an edge", {0, -5, 0}, {0, -5, 20}, true, 0.5f},
      {"a on the plane", {0, 0, 10}, {0, 0, 20}, false, 0},
      {"b on the plane", {0, 0, 0}, {0, 0, 10}, false, 0},
      {"both in front", {0, 0, 0}, {0, 0, 9}, false, 0},
      {"beside the face", {6, 0, 0}, {6, 0, 20}, false, 0},
      {"not a number", {nan, 0, 0}, {0, 0, 20}, false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (float sign : {1.0f, -1.0f, 0.0f}) {
      SCOPED_TRACE(sign);
      o->HitRatio = -1;
      CVector a = r.a, b = r.b;
      EXPECT_EQ(IntersectFaceSigned(o, sign, a, b, &o->Faces[0]), r.hit);
      EXPECT_EQ(Scene.IntersectFace(a, b, &o->Faces[0]) != 0, r.hit) << "the scene's test agrees";
      if (r.hit) {
        EXPECT_NEAR(o->HitRatio, r.t, 1e-6f);
        EXPECT_NEAR(o->HitPoint.z, 10, 1e-5f);
        EXPECT_NEAR(o->HitPoint.x, Scene.IntersectionPoint.x, 1e-6f);
        EXPECT_NEAR(o->HitPoint.y, Scene.IntersectionPoint.y, 1e-6f);
        EXPECT_FLOAT_EQ(o->HitNormal.z, -1);
      } else {
        EXPECT_EQ(o->HitRatio, -1) << "a miss leaves the record";
      }
    }
  }
  CVector a{0, 0, 0}, b{0, 0, 20};
  EXPECT_FALSE(IntersectFaceSigned(nullptr, 1, a, b, &o->Faces[0]));
  EXPECT_FALSE(IntersectFaceSigned(o, 1, a, b, nullptr));
}

}  // namespace
