// Nearest lights, the outline object joining the added table, impostors made
// copies again, and whole-scene scaling: objects, trees and node records,
// impostors, markers, stored placements, vegetation, lights and NaN repair.
#include "modelling/scene/scaling.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/globals.h"      // Required for: ExecutablePath
#include "foundation/hostwindows.h"  // Required for: POK_INFO_Text
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"
#include "modelling/generate/highlight.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scene/selection.h"
#include "scene_tables.h"
#include "world/vegetal.h"

namespace scaling_test {

const char kNothing[] = "There is nothing to do with your selection.";
const char kNaN[] = "Selected Object has incorrect vertex data (NaN)...has been corrected.";

CObject3D* Cube(float lo, float hi, const char* name = "CUBE") {
  CObject3D* o = new CObject3D;
  BuildCubeOutward(*o, lo, hi);
  strcpy(o->Name, name);
  return o;
}

void SetLight(int n, CVector p, float range) {
  Render.SetLightPoint(n, p, 1, 0.5f, 0.25f, 0.75f, range);
  if (Render.lightCount <= n) Render.lightCount = n + 1;
}

CVector LightPos(int n) { return CVector{Render.lights[n].pos[0], Render.lights[n].pos[1], Render.lights[n].pos[2]}; }

void ExpectNear(const CVector& got, CVector want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// World box of an object's vertices (Stok placed by Calculate).
void WorldBox(CObject3D* o, CVector* mn, CVector* mx) {
  o->Calculate();
  *mn = CVector{1e9f, 1e9f, 1e9f};
  *mx = CVector{-1e9f, -1e9f, -1e9f};
  for (int v = 0; v < o->nVertices; ++v) GrowBox(mn, mx, o->Vertices[v].Calc);
}

// Vegetal i at p with a record of 28 words: sizes at 4, 5 and 9.
void AddVegetalAt(CVector p, float size) {
  const int i = Scene.nbVegetals++;
  unsigned char* record = (unsigned char*)calloc(28, 4);
  SetVegetalRecordFloat(record, 4, 0.5f);
  SetVegetalRecordFloat(record, 5, 0.25f);
  SetVegetalRecordFloat(record, 9, size);
  Scene.VegetalData[i] = record;
  CVegetal* v = new CVegetal;
  CVegetal* far = new CVegetal;
  v->position = far->position = p;
  v->seed = far->seed = 40 + i;
  Scene.Vegetals[i] = VegetalPair{v, far};
}

// Calls the scaling made to the tree generator.
struct GeneratorLog {
  int cleans = 0, clones = 0;
  std::vector<int> genIndex, genLevel;
  std::vector<float> genSize;
};
GeneratorLog Calls;
void LogClean(CVegetal* v) {
  ++Calls.cleans;
  v->clean();
}
void LogGen(CVegetal* v, CVegetalParams* p, float size, int index, int level) {
  Calls.genIndex.push_back(index);
  Calls.genLevel.push_back(level);
  Calls.genSize.push_back(size);
  v->params = p;
  v->shared = 0;
}
// Equal sizes give the same tree.
bool SameSize(const CVegetalParams*, float a, const CVegetalParams*, float b) { return a == b; }
void LogClone(CVegetal* v, CVegetalParams* p, const CVegetal*) {
  ++Calls.clones;
  v->params = p;
  v->shared = 1;
}

class Scaling : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    Render.lightCount = 0;
    POK_INFO_Text[0] = 0;
    TOGGLE_SELECTION = 0;
    VegetalGenerator = {nullptr, nullptr, nullptr, nullptr};
    Calls = GeneratorLog{};
  }
  void TearDown() override {
    EmptyScene();
    Render.lightCount = 0;
    TOGGLE_SELECTION = 0;
    for (int i = 0; i < 8; ++i) WorldObjectSelected[i] = 0;
    VegetalGenerator = {nullptr, nullptr, nullptr, nullptr};
  }
};

TEST_F(Scaling, NearestLightsOfTheRenderingInterface) {
  SetLight(0, CVector{3, 0, 0}, 10);
  SetLight(1, CVector{0, 2, 0}, 10);
  SetLight(2, CVector{0, -2, 0}, 10);
  struct Case {
    CVector p;
    int first, second;  // nearest, and the nearest other than it
  } cases[] = {{{0, 0, 0}, 1, 2}, {{2.9f, 0, 0}, 0, 1}, {{0, -1, 0}, 2, 1}, {{2e7f, 0, 0}, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetLightAdded1(c.p), c.first) << c.p.x << " " << c.p.y;
    EXPECT_EQ(GetLightAdded2(c.first, c.p), c.second) << c.p.x << " " << c.p.y;
  }
  Render.lightCount = 0;
  EXPECT_EQ(GetLightAdded1(CVector{0, 0, 0}), -1);
  EXPECT_EQ(GetLightAdded2(-1, CVector{0, 0, 0}), -1);
}

TEST_F(Scaling, TheOutlineJoinsTheAddedTableUnlessItIsFull) {
  AddAdded(Cube(-1, 1));
  Scene.Focus = 0;
  Scene.DayLightVector = CVector{1, 2, 3};
  EXPECT_EQ(AddHighlightObject(&Scene, HIGHLIGHT_DAYLIGHT, 0.5f), 1);
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_STREQ(Scene.Added[1]->Name, "HIGHLIGHT");
  EXPECT_EQ(Scene.Added[1]->nFaces, 12);
  for (int f = 0; f < Scene.Added[1]->nFaces; ++f) EXPECT_EQ(Scene.Added[1]->Faces[f].tag, 0);

  // From the object's first light, which Properties names.
  SetLight(0, CVector{5, 7, 9}, 100);
  Scene.Added[0]->Properties[0] = 0;
  EXPECT_EQ(AddHighlightObject(&Scene, 0, 0.5f), 2);
  Scene.Added[0]->Properties[0] = 1;  // past the light table: no edge
  EXPECT_EQ(AddHighlightObject(&Scene, 0, 0.5f), -1);
  // Seen along an axis: nothing comes back.
  Scene.DayLightVector = CVector{0, 1, 0};
  EXPECT_EQ(AddHighlightObject(&Scene, HIGHLIGHT_DAYLIGHT, 0.5f), -1);
  Scene.Focus = 7;
  EXPECT_EQ(AddHighlightObject(&Scene, HIGHLIGHT_DAYLIGHT, 0.5f), -1);
  EXPECT_EQ(Scene.nbAdded, 3);

  // A full table refuses before anything is touched.
  Scene.Focus = 0;
  Scene.DayLightVector = CVector{1, 2, 3};
  Scene.Added[0]->Faces[0].tag2 = 1;
  const int kept = Scene.nbAdded;
  Scene.nbAdded = SCENE_OBJECTS;
  EXPECT_EQ(AddHighlightObject(&Scene, HIGHLIGHT_DAYLIGHT, 0.5f), -1);
  Scene.nbAdded = kept;
  EXPECT_EQ(Scene.Added[0]->Faces[0].tag2, 1);
}

TEST_F(Scaling, ImpostorsBecomeCopiesOfTheirObjects) {
  AddAdded(Cube(0, 2, "BASE"));
  Scene.Added[0]->Coo = CVector{1, 0, 0};
  CObject3D* impostor = Cube(-1, 1, "IMPOSTOR");
  impostor->Impostor = 0;
  impostor->Coo = CVector{5, 6, 7};
  impostor->Rot = CVector{0, 90, 0};
  AddAdded(impostor);
  CObject3D* stray = Cube(-1, 1, "STRAY");
  stray->Impostor = 9;  // outside the table: left
  AddAdded(stray);

  RestoreImpostors(&Scene);
  EXPECT_STREQ(POK_INFO_Text, "");
  const CObject3D* copy = Scene.Added[1];
  EXPECT_STREQ(copy->Name, "BASE");
  EXPECT_EQ(copy->nVertices, Scene.Added[0]->nVertices);
  for (int v = 0; v < copy->nVertices; ++v)
    ExpectNear(copy->Vertices[v].Stok, Scene.Added[0]->Vertices[v].Stok, "shape");
  ExpectEq(copy->Coo, {5, 6, 7}, "Coo");
  ExpectEq(copy->Rot, {0, 90, 0}, "Rot");
  EXPECT_EQ(copy->Modified, 1);
  EXPECT_EQ(Scene.Added[2], stray);
  ExpectEq(Scene.Added[0]->Coo, {1, 0, 0}, "the base stays");

  // Nothing left to restore.
  RestoreImpostors(&Scene);
  EXPECT_STREQ(POK_INFO_Text, kNothing);
}

TEST_F(Scaling, InMultipleSelectionOnlySelectedImpostorsAreRestored) {
  struct Case {
    const char* name;
    int selected;  // WorldObjectSelected of the impostor
    bool restored;
  } cases[] = {{"selected", 1, true}, {"not selected", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyScene();
    POK_INFO_Text[0] = 0;
    AddAdded(Cube(0, 2, "BASE"));
    CObject3D* impostor = Cube(-1, 1, "IMPOSTOR");
    impostor->Impostor = 0;
    AddAdded(impostor);
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = 0;
    WorldObjectSelected[1] = c.selected;
    RestoreImpostors(&Scene);
    EXPECT_STREQ(Scene.Added[1]->Name, c.restored ? "BASE" : "IMPOSTOR");
    EXPECT_STREQ(POK_INFO_Text, c.restored ? "" : kNothing);
  }
  EmptyScene();
  POK_INFO_Text[0] = 0;
  RestoreImpostors(&Scene);
  EXPECT_STREQ(POK_INFO_Text, kNothing) << "empty table";
}

TEST_F(Scaling, DoublingXScalesObjectsTreesPlacementsAndLights) {
  // World: a plain cube with a node record, and a cube with a bone tree.
  AddWorld(Cube(-1, 1));
  Scene.World[0]->Coo = CVector{1, 2, 3};
  CNode* record = new CNode;
  record->Pivot = CVector{1, 1, 1};
  record->KeyTranslate[1023] = CVector{3, 1, 1};
  Scene.WorldNodes[0][0] = record;
  Scene.WorldNodesCount[0] = 1;
  AddWorld(Cube(-1, 1));
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  CNode* bone = new CNode(tree->Root, 1);
  tree->Root->Add(bone);
  bone->Pivot = CVector{1, 1, 1};
  bone->Translate = CVector{2, 1, 1};
  bone->KeyTranslate[7] = CVector{1, 5, 1};
  Scene.WorldTrees[1] = tree;
  // Added: a plain cube with its level-of-detail copy, a marker, an impostor
  // and the object it stands for.
  AddAdded(Cube(-1, 1));
  Scene.Added[0]->Coo = CVector{1, 1, 1};
  Scene.Added[0]->child = Cube(-1, 1);
  Scene.Added[0]->child->Coo = CVector{1, 0, 0};
  AddAdded(Cube(-1, 1, "TAG"));
  Scene.Added[1]->Coo = CVector{3, 3, 3};
  AddAdded(Cube(0, 2, "BASE"));
  Scene.Added[2]->Coo = CVector{1, 0, 0};
  Scene.Added[2]->Rot = CVector{0, 90, 0};
  CObject3D* impostor = Cube(-1, 1, "IMPOSTOR");
  impostor->Impostor = 2;
  impostor->Coo = CVector{4, 0, 0};
  AddAdded(impostor);
  Scene.AddedPlacements[5][1] = new AddedPlacement{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  SetLight(0, CVector{1, 2, 3}, 10);

  Obj plain;
  BuildCubeOutward(plain, -1, 1);
  CVector baseMin, baseMax;
  WorldBox(Scene.Added[2], &baseMin, &baseMax);

  FullSceneScaling(&Scene, 4.0f / 3, 2, 1, 1, 0, 0);

  for (int w = 0; w < 2; ++w) {
    SCOPED_TRACE(w);
    const CObject3D* o = Scene.World[w];
    for (int v = 0; v < o->nVertices; ++v) {
      EXPECT_EQ(o->Vertices[v].Stok.x, 2 * plain.Vertices[v].Stok.x);
      EXPECT_EQ(o->Vertices[v].Stok.y, plain.Vertices[v].Stok.y);
    }
    EXPECT_EQ(o->Modified, 1);
    EXPECT_NEAR(o->Radius, sqrtf(6), 1e-5f);
  }
  ExpectEq(Scene.World[0]->Coo, {2, 2, 3}, "world Coo");
  ExpectEq(record->Pivot, {2, 1, 1}, "node record");
  ExpectEq(record->KeyTranslate[1023], {6, 1, 1}, "node record key");
  ExpectEq(bone->Pivot, {2, 1, 1}, "bone pivot");
  ExpectEq(bone->Translate, {4, 1, 1}, "bone position");
  ExpectEq(bone->KeyTranslate[7], {2, 5, 1}, "bone key");

  const CObject3D* a = Scene.Added[0];
  for (int v = 0; v < a->nVertices; ++v) {
    EXPECT_EQ(a->Vertices[v].Stok.x, 2 * plain.Vertices[v].Stok.x);
    EXPECT_EQ(a->child->Vertices[v].Stok.x, 2 * plain.Vertices[v].Stok.x);
  }
  ExpectEq(a->Coo, {2, 1, 1}, "added Coo");
  ExpectEq(a->child->Coo, {2, 0, 0}, "level of detail Coo");
  EXPECT_EQ(a->ImpostorBase, 0);

  // The marker and the impostor only move.
  for (int i : {1, 3}) {
    SCOPED_TRACE(i);
    for (int v = 0; v < Scene.Added[i]->nVertices; ++v)
      EXPECT_EQ(Scene.Added[i]->Vertices[v].Stok.x, plain.Vertices[v].Stok.x);
  }
  ExpectEq(Scene.Added[1]->Coo, {6, 3, 3}, "marker");
  ExpectEq(Scene.Added[3]->Coo, {8, 0, 0}, "impostor");

  // The impostor's object: baked, scaled in world space, about its scaled position.
  CObject3D* b = Scene.Added[2];
  EXPECT_EQ(b->ImpostorBase, 1);
  ExpectEq(b->Coo, {2, 0, 0}, "base Coo");
  ExpectEq(b->Rot, {0, 0, 0}, "base Rot");
  CVector mn, mx;
  WorldBox(b, &mn, &mx);
  ExpectNear(mn, CVector{2 * baseMin.x, baseMin.y, baseMin.z}, "base box min");
  ExpectNear(mx, CVector{2 * baseMax.x, baseMax.y, baseMax.z}, "base box max");

  AddedPlacement* p = Scene.AddedPlacements[5][1];
  ExpectEq(p->Position, {2, 2, 3}, "stored position");
  ExpectEq(p->Rotation, {4, 5, 6}, "stored rotation");
  ExpectEq(p->Scaling, {7, 8, 9}, "stored scale");
  ExpectEq(LightPos(0), {2, 2, 3}, "light");
  EXPECT_EQ(Render.lights[0].range, 10.0f);
  EXPECT_EQ(Render.lights[0].attenuation, 0.75f);
  EXPECT_STREQ(POK_INFO_Text, "");
}

TEST_F(Scaling, KeepingAddedShapesOnlyMovesThem) {
  AddAdded(Cube(0, 2, "BASE"));
  Scene.Added[0]->Rot = CVector{0, 90, 0};
  CObject3D* impostor = Cube(-1, 1);
  impostor->Impostor = 0;
  AddAdded(impostor);
  AddAdded(Cube(-1, 1));
  Scene.Added[2]->Coo = CVector{1, 1, 1};
  Obj before;
  BuildCubeOutward(before, 0, 2);
  FullSceneScaling(&Scene, 1, 2, 3, 4, 1, 1);
  ExpectEq(Scene.Added[2]->Coo, {2, 3, 4}, "Coo");
  for (int v = 0; v < before.nVertices; ++v) ExpectNear(Scene.Added[0]->Vertices[v].Stok, before.Vertices[v].Stok, "shape");
  ExpectEq(Scene.Added[0]->Rot, {0, 90, 0}, "not baked");
}

TEST_F(Scaling, TheKeyFramesScale) {
  ASSERT_TRUE(AnimCarveKeys(&Anim, 3));
  Anim.nbFrames = 2;
  Anim.cameraKeys[2] = CVector{1, 1, 1};
  Anim.positionAddedKeys[100][2] = CVector{1, 1, 1};
  Anim.zoomKeys[1] = 3;
  Anim.startTarget = CVector{1, 1, 1};
  FullSceneScaling(&Scene, 1, 2, 1, 3, 0, 0);
  ExpectEq(Anim.cameraKeys[2], {2, 1, 3}, "camera key");
  ExpectEq(Anim.positionAddedKeys[100][2], {2, 1, 3}, "object key");
  EXPECT_FLOAT_EQ(Anim.zoomKeys[1], 6);
  ExpectEq(Anim.startTarget, {2, 1, 3}, "start target");
  AnimReleaseKeys(&Anim);
  Anim.nbFrames = 0;
  Anim.startTarget = CVector{0, 0, 0};
}

TEST_F(Scaling, WithoutTheTreeGeneratorTheVegetationOnlyMovesAndTheLogSaysSo) {
  char dir[] = "/tmp/velmora_scaling_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char saved[VELMORA_PATH_SIZE];
  memcpy(saved, ExecutablePath, sizeof saved);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir);
  AddVegetalAt(CVector{1, 1, 1}, 1);

  FullSceneScaling(&Scene, 2, 2, 2, 2, 0, 0);
  ExpectEq(Scene.Vegetals[0].Near->position, {2, 2, 2}, "near");
  ExpectEq(Scene.Vegetals[0].Far->position, {2, 2, 2}, "far");
  EXPECT_EQ(VegetalRecordFloat(Scene.VegetalData[0], 9), 1.0f) << "the record keeps its sizes";

  const std::string path = std::string(dir) + "/debug_log.txt";
  FILE* f = fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[256] = {0};
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(std::string(line), std::string(kVegetalsOnlyMovedLine) + "\n");
  EXPECT_EQ(fgets(line, sizeof line, f), nullptr) << "one line";
  fclose(f);
  // Keeping the shapes writes nothing.
  remove(path.c_str());
  FullSceneScaling(&Scene, 2, 2, 2, 2, 0, 1);
  EXPECT_EQ(fopen(path.c_str(), "r"), nullptr);
  rmdir(dir);
  memcpy(ExecutablePath, saved, sizeof saved);
}

TEST_F(Scaling, TheTreeGeneratorRegeneratesOrClonesTheVegetation) {
  VegetalGenerator = {LogClean, LogGen, SameSize, LogClone};
  AddVegetalAt(CVector{1, 1, 0}, 1);
  AddVegetalAt(CVector{2, 1, 0}, 1);  // the same tree as the first
  AddVegetalAt(CVector{3, 1, 0}, 5);
  Scene.Vegetals[1].Far->position = CVector{2, 1, 7};

  FullSceneScaling(&Scene, 3, 2, 2, 2, 0, 0);
  // Sizes 4 and 5 by the mean factor, the generation size then also by m.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(VegetalRecordFloat(Scene.VegetalData[i], 4), 1.0f);
    EXPECT_FLOAT_EQ(VegetalRecordFloat(Scene.VegetalData[i], 5), 0.5f);
    EXPECT_FLOAT_EQ(VegetalRecordFloat(Scene.VegetalData[i], 9), i == 2 ? 30.0f : 6.0f);
    EXPECT_EQ(Scene.Vegetals[i].Near->seed, 40 + i) << "the old seed";
    EXPECT_NE(Scene.Vegetals[i].Near->params, nullptr);
  }
  EXPECT_EQ(Calls.cleans, 6);
  EXPECT_EQ(Calls.clones, 2);
  EXPECT_EQ(Scene.Vegetals[1].Near->shared, 1);
  // Vegetals 0 and 2 generated at levels 0 and 1; 2 counts one generated tree before it.
  EXPECT_EQ(Calls.genLevel, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(Calls.genIndex, (std::vector<int>{0, 0, 3, 3}));
  EXPECT_EQ(Calls.genSize, (std::vector<float>{6, 6, 30, 30}));
  ExpectEq(Scene.Vegetals[1].Near->position, {4, 2, 0}, "near");
  ExpectEq(Scene.Vegetals[1].Far->position, {4, 2, 14}, "far keeps its own place");

  // Keeping the shapes calls nothing.
  Calls = GeneratorLog{};
  FullSceneScaling(&Scene, 1, 0.5f, 0.5f, 0.5f, 0, 1);
  EXPECT_EQ(Calls.cleans + Calls.clones + (int)Calls.genLevel.size(), 0);
  ExpectEq(Scene.Vegetals[1].Near->position, {2, 1, 0}, "moved back");
}

TEST_F(Scaling, NaNPlacementsOfChangedObjectsAreRepairedWithOneMessage) {
  AddWorld(Cube(-1, 1));
  Scene.World[0]->Coo.x = NAN;
  AddAdded(Cube(-1, 1));
  Scene.Added[0]->Rot.y = NAN;
  AddAdded(Cube(-1, 1, "TAG"));  // only moved: not marked, so not looked at
  Scene.Added[1]->Coo.z = NAN;
  Scene.Added[1]->Modified = 0;
  FullSceneScaling(&Scene, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(Scene.World[0]->Coo.x, 0.0f);
  EXPECT_EQ(Scene.Added[0]->Rot.y, 0.0f);
  EXPECT_TRUE(isnan(Scene.Added[1]->Coo.z));
  EXPECT_STREQ(POK_INFO_Text, kNaN);
}

}  // namespace scaling_test
