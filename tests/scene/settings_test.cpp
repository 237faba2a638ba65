// Scene option codes, camera, binding to the renderer, modes, tolerances,
// auto-save name and the dynamic-lighting buffers of world objects.
#include "scene_fixture.h"

using Options = SceneTest;

TEST_F(Options, EachCodeWritesItsField) {
  struct Row {
    int code;
    int* field;
    int value;
  } rows[] = {
      {1, &q->SingleLight, 1},        {5, &q->FlatDirection, 1},      {3, &q->LightmapSwitch, 0},
      {4, &q->LightmapSwitch, 1},     {6, &q->LitTextures, 1},        {7, &q->ShadowPasses, 0},
      {8, &q->ShadowPasses, 1},       {10, &q->VegetalShadowQuality, 0}, {13, &q->VegetalShadowQuality, -1},
      {9, &q->VegetalShadowQuality, 1}, {11, &q->RawTexturesMode, 1},  {29, &q->RawTexturesMode, 555},
      {12, &q->RawTexturesMode, 0},   {14, &q->AlphaOverride, 1},     {15, &q->AlphaOverride, 0},
      {26, &q->DynamicLightingData, 0}, {16, &q->DynamicLightingData, 1}, {18, &q->VegetalFullShadowMaps, 666},
      {21, &q->VegetalFullShadowMaps, 1332}, {17, &q->VegetalFullShadowMaps, 0}, {19, &q->ShadowPassesForced, 1},
      {20, &q->ShadowPassesForced, 0}, {23, &q->VegetalShadowTest, 1}, {22, &q->VegetalShadowTest, 0},
      {25, &q->LoadRebuild, 0},       {24, &q->LoadRebuild, 1},       {28, &q->DynamicLightBounds, 0},
      {27, &q->DynamicLightBounds, 1},
  };
  for (const Row& r : rows) {
    q->SetParams(r.code);
    EXPECT_EQ(*r.field, r.value) << "code " << r.code;
  }
  q->SetParams(2);
  EXPECT_EQ(q->SingleLight, 0);
  EXPECT_EQ(q->FlatDirection, 0);
  struct Bytes {
    int code;
    int water0, water1, spot, impostors;
  } bytes[] = {{30, 1, 0, 0, 1}, {36, 1, 1, 0, 1}, {31, 0, 0, 0, 1}, {32, 0, 0, 1, 1},
               {33, 0, 0, 0, 1}, {34, 0, 0, 0, 0}, {35, 0, 0, 0, 1}};
  for (const Bytes& b : bytes) {
    q->SetParams(b.code);
    EXPECT_EQ(q->WaterEffect[0], b.water0) << b.code;
    EXPECT_EQ(q->WaterEffect[1], b.water1) << b.code;
    EXPECT_EQ(q->DayLightSpot, b.spot) << b.code;
    EXPECT_EQ(q->ImpostorsOn, b.impostors) << b.code;
  }
}

TEST_F(Options, CodesOutsideOneTo36ChangeNothing) {
  QEL* fresh = new QEL;
  for (int code : {0, 37, -1, -29, 1000}) fresh->SetParams(code);
  EXPECT_EQ(fresh->LightmapSwitch, 1);
  EXPECT_EQ(fresh->VegetalShadowQuality, 1);
  EXPECT_EQ(fresh->RawTexturesMode, 0);
  EXPECT_EQ(fresh->DynamicLightingData, 1);
  EXPECT_EQ(fresh->ShadowPasses, 1);
  EXPECT_EQ(fresh->LoadRebuild, 1);
  EXPECT_EQ(fresh->ImpostorsOn, 1);
  EXPECT_EQ(fresh->VegetalFullShadowMaps, 0);
  fresh->Clean();
  delete fresh;
}

TEST_F(Options, ModesPrecisionAndAutoSave) {
  q->SetMode(5);
  q->SetMode(666);
  EXPECT_EQ(q->ModeFlag, 1);
  q->SetMode(667);
  EXPECT_EQ(q->ModeFlag, 0);
  q->SetMode(669);
  EXPECT_EQ(q->ReflectionVBMode, 0);
  q->SetMode(668);
  EXPECT_EQ(q->ReflectionVBMode, 1);
  EXPECT_EQ(q->SceneMode, 5);
  q->SetMode(1);

  q->SetHighPrecision();
  EXPECT_EQ(q->HighPrecision, 1);
  EXPECT_EQ(SMALLF, 0.000001f);
  EXPECT_EQ(SMALLF2, 0.00001f);
  EXPECT_EQ(SMALLF3, 0.001f);
  q->SetLowPrecision();
  EXPECT_EQ(q->HighPrecision, 0);
  EXPECT_EQ(SMALLF, 0.00001f);
  EXPECT_EQ(SMALLF2, 0.001f);
  EXPECT_EQ(SMALLF3, 0.01f);

  char name[32] = "first.qel";
  q->SetAutoSavingFileName(name);
  strcpy(name, "changed");
  EXPECT_STREQ(q->AutoSavingFileName, "first.qel");  // a copy, not the caller's text
  q->SetAutoSavingFileName(nullptr);
  EXPECT_EQ(q->AutoSavingFileName, nullptr);
  q->SetAutoSavingParameters(true, 30, false, 60);
  EXPECT_EQ(q->AutoSaving, 1);
  EXPECT_EQ(q->AutoSavingDelay, 30);
  EXPECT_EQ(q->AutoSavingSecondDelay, 60);
}

TEST_F(Options, CameraWithTheDefaultEyeMatrixIsThePlainView) {
  CVector eye{1, -2, 3}, target{4, 0, -1};
  q->SetCamera(eye, target);
  CMatrix want;
  want.Id();
  want.View(eye, CVector{3, 2, -4}, 0.0f);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(q->ViewMatrix.m[k], want.m[k]) << k;
  EXPECT_EQ(q->Camera.y, -2.0f);
  EXPECT_EQ(q->Target.z, -1.0f);
}

using Video = RenderedSceneTest;

TEST_F(Video, FocalDistanceAndStatesOfTheWindowedSetUp) {
  struct Row {
    int height;
    float focal;
  } rows[] = {{1000, 512.0f}, {1080, 552.0f}, {600, 307.0f}};
  for (const Row& r : rows) {
    q->InitVideoWindowed(800, r.height, 1.0f);
    EXPECT_EQ(api->focal, r.focal) << r.height;
    EXPECT_EQ(api->bumpBase, 448);
    EXPECT_EQ(q->LitTextures, 1);
    EXPECT_EQ(q->VegetalFullShadowMaps, 1332);
    EXPECT_EQ(q->VegetalShadowQuality, 0);
    EXPECT_EQ(q->VegetalMode, 1);
    EXPECT_EQ(q->Focus, -1);
    api->FreeVideo();
  }
}

TEST_F(Video, DynamicLightingBuffersFollowTheirSwitch) {
  int w = AddWorld(MakeCube("room", 2));
  q->DynamicLightingData = 0;
  q->SetWordObjectDynamicDataRenderStuffs(w, 0);
  EXPECT_EQ(q->WorldDynamicVB[w], nullptr);
  q->DynamicLightingData = 1;
  q->SetWordObjectDynamicDataRenderStuffs(w, 0);
  ASSERT_NE(q->WorldDynamicVB[w], nullptr);
  q->SetWordObjectDynamicDataRenderStuffs(w, 0);  // a rebuild replaces the old buffer
  q->FreeWordObjectDynamicDataRenderStuffs(w);
  EXPECT_EQ(q->WorldDynamicVB[w], nullptr);
}
