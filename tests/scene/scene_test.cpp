// The scene object: defaults of a new scene, the free-slot search, clone resets,
// the header record layout and the colour curves.
#include <stddef.h>

#include "mesh/object/physicobject.h"
#include "physics/prop.h"
#include "scene_fixture.h"

// A scene of its own, as the constructor left it.
class NewScene : public SceneTest {
 protected:
  inline static QEL* mine = nullptr;
  static void SetUpTestSuite() { q = mine = new QEL; }
  static void TearDownTestSuite() {
    EmptyScene(mine);
    delete mine;
    q = mine = nullptr;
  }
};

TEST_F(NewScene, DefaultsOfTheTables) {
  struct Row {
    const char* what;
    double got, want;
  } rows[] = {
      {"nbWorld", double(q->nbWorld), 0},
      {"nbAdded", double(q->nbAdded), 0},
      {"nbClones", double(q->nbClones), 0},
      {"nbLinks", double(q->nbLinks), 0},
      {"nbLights", double(q->nbLights), 0},
      {"nbVegetals", double(q->nbVegetals), 0},
      {"Focus", double(q->Focus), -1},
      {"FocusOld", double(q->FocusOld), -1},
      {"RenderTarget", double(q->RenderTarget), 13},
      {"GroupMasks[3]", double(q->GroupMasks[3]), 15},
      {"drawMethodStatic", double(q->drawMethodStatic), -1},
      {"placementMatrix.m[15]", double(q->placementMatrix.m[15]), 1},
      {"CamYDep", double(q->CamYDep), -512},
      {"CamZoom", double(q->CamZoom), 500000.0},
      {"LightmapSize", double(q->LightmapSize), 16},
      {"VegetalShadowBase", double(q->VegetalShadowBase), 1700},
      {"EnviroSurface", double(q->EnviroSurface), 50038},
      {"ZFarLOD", double(q->ZFarLOD), -1},
      {"WaterLevel", double(q->WaterLevel), -666},
      {"LightDrawThreshold", double(q->LightDrawThreshold), double(4.9f)},
      {"Ambient.g", double(q->Ambient.g), double(0.1f)},
      {"AmbientSecond.r", double(q->AmbientSecond.r), double(0.1f)},
      {"Textures[447].Opacity", double(q->Textures[447].Opacity), 100},
      {"BumpMaps[0].FullOnRenderer", double(q->BumpMaps[0].FullOnRenderer), 1},
      {"AlphaOverrideValue[5]", double(q->AlphaOverrideValue[5]), 100},
      {"SMALLF", double(SMALLF), double(0.00001f)},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
  float len = q->DayLightVector.x * q->DayLightVector.x + q->DayLightVector.y * q->DayLightVector.y +
              q->DayLightVector.z * q->DayLightVector.z;
  EXPECT_NEAR(len, 1.0f, 1e-6f);
  EXPECT_GT(q->DayLightVector.x, 0.0f);
  EXPECT_LT(q->DayLightVector.z, 0.0f);
}

TEST_F(NewScene, EveryPerObjectEntryHasItsDefault) {
  int bad = 0;
  for (int i = 0; i < SCENE_CLONES; ++i) bad += q->Clones[i].Source != -1 || q->Clones[i].Drawn != 1;
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    bad += q->AddedVisible[i] != 1 || q->WorldVisible[i] != 1 || q->AddedAnimated[i] != 1 || q->WorldAnimated[i] != 1;
    bad += q->AddedProps[i] != 6 || q->WorldAttribute[i] != 1 || q->TextureCollisionTest[i] != 1;
    bad += q->World[i] != nullptr || q->AddedVB[i] != nullptr || q->WorldNodes[i][255] != nullptr;
  }
  for (int i = 0; i < SCENE_PENUMBRAS; ++i) bad += q->LightPenumbra[i] != 0.042f;
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(ActualScene, &Scene);
}

TEST_F(NewScene, FreeTextureSlotSearch) {
  EXPECT_EQ(q->GetIndexTextureNotUsed(), 0);
  q->Textures[0].Present = q->Textures[1].Present = q->Textures[3].Present = 1;
  EXPECT_EQ(q->GetIndexTextureNotUsed(), 2);
  for (int s = 0; s < SCENE_SLOTS; ++s) q->Textures[s].Present = 1;
  EXPECT_EQ(q->GetIndexTextureNotUsed(), -1);  // full: callers check
  for (int s = 0; s < SCENE_SLOTS; ++s) q->Textures[s].Present = 0;
}

TEST_F(NewScene, CloneResetReleasesItsPropAndPivotsAndKeepsDrawingState) {
  Clone& c = q->Clones[7];
  c.Source = 3;
  c.Scale.Init(2, 2, 2);
  c.Height = 9;
  c.Tag = 11;
  c.Visible = 1;
  c.Pivots = new CMatrix[4];
  c.Prop = new CPhysicProp{new CPhysicObject, MakeCube("shell", 1)};
  q->nbClones = 8;
  q->resetClone(7);
  EXPECT_EQ(c.Source, -1);
  EXPECT_EQ(c.Scale.y, 1.0f);
  EXPECT_EQ(c.Height, 1.5f);
  EXPECT_EQ(c.OcclusionRadius, -1.0f);
  EXPECT_EQ(c.Prop, nullptr);
  EXPECT_EQ(c.Pivots, nullptr);
  EXPECT_EQ(c.Tag, 11);  // kept
  EXPECT_EQ(c.Visible, 1);
  q->resetClones();
  EXPECT_EQ(q->nbClones, 0);
  q->resetClone(-1);  // out of range: nothing
  q->resetClone(SCENE_CLONES);
}

TEST_F(NewScene, SurfaceAndEffectTables) {
  q->SetSurface(50040);
  EXPECT_EQ(q->RenderTarget, 50040);
  q->SetSurface(13);
  // A buffer the scene did not build is cleared from the block, not released.
  CVertexBuffer* other = MakeBuffer();
  q->SceneEffects[3] = other;
  q->shaders_kill();
  EXPECT_EQ(q->SceneEffects[3], nullptr);
  EXPECT_EQ(VertexBufferContainer.Count(), 1);
  other->Release();
  delete other;
  q->nbScriptShaders = 5;
  q->init_shaders();
  EXPECT_EQ(q->nbScriptShaders, 0);
}

TEST_F(NewScene, DestructorReleasesTextsItOwns) {
  QEL* other = new QEL;
  other->ScriptTexts[2] = strdup("LOOP() {}");
  other->SetAutoSavingFileName("auto.qel");
  other->RandomShadowsBuffer = static_cast<unsigned char*>(malloc(64));
  delete other;  // the leak checker sees anything left
}

// Offsets of the scene file's header record.
TEST(SceneHeaderLayout, FieldsSitAtTheirFileOffsets) {
  EXPECT_EQ(sizeof(SceneHeader), 360u);
  struct Row {
    size_t got, want;
  } rows[] = {
      {offsetof(SceneHeader, Text), 4},           {offsetof(SceneHeader, WorldLayout), 260},
      {offsetof(SceneHeader, TexturesLayout), 276}, {offsetof(SceneHeader, CameraLayout), 292},
      {offsetof(SceneHeader, NurbsFlag), 294},    {offsetof(SceneHeader, SkinLayout), 312},
      {offsetof(SceneHeader, LodFlag), 314},      {offsetof(SceneHeader, StorageForm), 320},
      {offsetof(SceneHeader, J2KTextures), 324},  {offsetof(SceneHeader, KeysLayout), 337},
      {offsetof(SceneHeader, WorldKeysFlag), 344}, {offsetof(SceneHeader, LightingModesLayout), 348},
      {offsetof(SceneHeader, ShadowMethod), 354}, {offsetof(SceneHeader, InsideFilesLayout), 356},
      {offsetof(SceneHeader, TextureOptions), 358},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
}

// trunc(((v/255)^2)^2 x 255), trunc((v/65536) x v^2), trunc(v^2/256).
TEST(ColourCurves, TablesZeroToTwo) {
  FillPrecalcColors();
  struct Row {
    int v, t0, t1, t2;
  } rows[] = {{0, 0, 0, 0}, {128, 16, 32, 64}, {200, 96, 122, 156}, {255, 255, 253, 254}};
  for (const Row& r : rows) {
    EXPECT_EQ(precalc_colors[0][r.v], r.t0) << r.v;
    EXPECT_EQ(precalc_colors[1][r.v], r.t1) << r.v;
    EXPECT_EQ(precalc_colors[2][r.v], r.t2) << r.v;
  }
}
