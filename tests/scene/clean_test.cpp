// Scene clean-up through the recording back end: shared buffers released once,
// what SceneClean keeps and releases, node arrays, texture slots and backups,
// and no renderer call while the scene is unbound.
#include "mesh/builder/builder.h"  // Required for: NewGenerator
#include "modelling/bones/bonetree.h"
#include "physics/physic.h"
#include "physics/prop.h"
#include "scene/lighting/lightbsp.h"
#include "world/vegetal.h"
#include "scene_fixture.h"

using Cleanup = RenderedSceneTest;

TEST_F(Cleanup, ThreeAddedObjectsSharingABufferReleaseItOnce) {
  CVertexBuffer* shared = MakeBuffer();
  for (int i = 0; i < 3; ++i) {
    AddAdded(MakeCube("rock", 1));
    q->AddedVB[i] = shared;
  }
  q->AddedEdgesVB[1] = MakeBuffer();
  DuzodClearLog();
  q->CleanAll_Obj_Vb();
  EXPECT_EQ(DuzodCountCalls("MTLFreeBuffer"), 2);
  EXPECT_EQ(VertexBufferContainer.Count(), 0);
  EXPECT_EQ(q->nbAdded, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(q->AddedVB[i], nullptr);
}

TEST_F(Cleanup, KillingOneHolderLeavesTheSharedBufferAlive) {
  CVertexBuffer* shared = MakeBuffer();
  AddAdded(MakeCube("a", 1));
  AddAdded(MakeCube("b", 1));
  q->AddedVB[0] = q->AddedVB[1] = shared;
  DuzodClearLog();
  q->KillAdded(0);
  EXPECT_EQ(q->Added[0], nullptr);
  EXPECT_EQ(q->AddedVB[0], nullptr);
  EXPECT_EQ(q->AddedVB[1], shared);
  EXPECT_EQ(DuzodCountCalls("MTLFreeBuffer"), 0);
  q->CleanAdded(1);  // still shared? no other holder: nothing to forget
  EXPECT_EQ(q->AddedVB[1], shared);
}

TEST_F(Cleanup, EdgeBufferThatIsTheVertexBufferIsReleasedOnce) {
  for (int pass = 0; pass < 2; ++pass) {
    AddWorld(MakeCube("wall", 2));
    CVertexBuffer* vb = MakeBuffer();
    q->WorldVB[0] = q->WorldEdgesVB[0] = vb;
    q->WorldEditVB[0] = MakeBuffer();
    DuzodClearLog();
    if (pass == 0)
      q->SRCleanWO(0);
    else
      q->Clean();
    EXPECT_EQ(DuzodCountCalls("MTLFreeBuffer"), 2) << pass;
    EXPECT_EQ(q->WorldVB[0], nullptr);
    EXPECT_EQ(q->WorldEdgesVB[0], nullptr);
    EmptyScene(q);
  }
  EXPECT_EQ(VertexBufferContainer.Count(), 0);
}

// SceneClean(1,1,1,1,1): the arguments say what to keep.
TEST_F(Cleanup, SceneCleanKeepingEverythingReleasesTheRest) {
  int w = AddWorld(MakeCube("floor", 4));
  q->WorldVB[w] = MakeBuffer();
  q->WorldLightmapVB[w] = MakeBuffer();
  q->WorldAttribute[w] = 0;
  int base = AddAdded(MakeCube("tree", 1));
  int imp = AddAdded(MakeCube("TAGtree", 0.5f));
  q->AddedVB[base] = q->AddedVB[imp] = MakeBuffer();
  q->Added[imp]->Impostor = base;
  q->Textures[4].Present = 1;
  q->nbLights = 3;
  q->nbClones = 12;
  q->setlink(0, 1, CVector{1, 2, 3});
  QELFile file = {};
  file.data = static_cast<unsigned char*>(malloc(10));
  q->InsideFiles.Add(file);
  q->SecondaryScenes.Add(nullptr);
  q->Generator = NewGenerator(4, 4);
  q->BSPLights[5] = new CBSPLight;
  q->BSPDayLight = new CBSPLight;
  q->MaterialObjects[9] = MakeCube("material", 1);
  q->Impostors[2] = new Clone{};
  InitCloneRecord(q->Impostors[2]);
  q->Impostors[2]->Prop = new CPhysicProp{new CPhysicObject, MakeCube("impostor", 1)};
  q->Impostors[2]->Pivots = new CMatrix[2];

  q->CleanWorld = q->QELFields::CleanAdded = q->CleanVegetals = q->CleanTextures = q->CleanLights = 0;
  q->Clean();

  EXPECT_EQ(q->nbWorld, 1);
  EXPECT_EQ(q->nbAdded, 2);
  EXPECT_NE(q->World[w], nullptr);
  EXPECT_NE(q->WorldVB[w], nullptr);
  EXPECT_NE(q->AddedVB[base], nullptr);
  EXPECT_EQ(q->AddedVB[imp], nullptr);  // the impostor loses the buffer it borrowed
  EXPECT_EQ(q->Added[imp]->Impostor, -1);
  EXPECT_EQ(q->Textures[4].Present, 1);
  EXPECT_EQ(q->nbLights, 3);
  EXPECT_EQ(q->WorldLightmapVB[w], nullptr);
  EXPECT_EQ(q->nbLinks, 0);
  EXPECT_EQ(q->InsideFiles.Count(), 0);
  EXPECT_EQ(q->SecondaryScenes.Count(), 0);
  EXPECT_EQ(q->Generator, nullptr);
  EXPECT_EQ(q->BSPLights[5], nullptr);
  EXPECT_EQ(q->BSPDayLight, nullptr);
  EXPECT_EQ(q->MaterialObjects[9], nullptr);
  EXPECT_EQ(q->Impostors[2], nullptr);  // record, prop and pivots freed (the sanitizer checks)
  EXPECT_EQ(q->nbClones, 0);
  EXPECT_EQ(q->WorldAttribute[w], 0);  // kept with its world object
  q->Textures[4].Present = 0;
}

TEST_F(Cleanup, FullCleanEmptiesLikeANewSceneAndTwiceIsHarmless) {
  AddWorld(MakeCube("w", 1));
  AddAdded(MakeCube("a", 1));
  q->AddedProps[0] = 2;
  q->WorldAttribute[0] = 0;
  q->AddedPlacements[0][2] = new AddedPlacement{};
  q->WorldTrees[0] = new CTree;
  q->WorldTrees[0]->Root = new CNode(nullptr, 0);
  q->WorldTrees[0]->Root->Add(new CNode(q->WorldTrees[0]->Root, 1));
  q->Vegetals[0].Near = new CVegetal;
  q->Vegetals[0].Far = new CVegetal;
  q->VegetalData[0] = static_cast<unsigned char*>(malloc(16));
  q->nbVegetals = 1;
  q->EditLogText = strdup("log");
  strcpy(q->Comment, "a scene");
  q->LightPenumbra[4] = 0.5f;
  q->Clean();
  q->Clean();
  int bad = 0;
  for (int i = 0; i < SCENE_OBJECTS; ++i) bad += q->AddedProps[i] != 6 || q->WorldAttribute[i] != 1;
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(q->nbWorld + q->nbAdded + q->nbVegetals + q->nbClones + q->nbLinks, 0);
  EXPECT_EQ(q->EditLogText, nullptr);
  EXPECT_EQ(q->Comment[0], 0);
  EXPECT_EQ(q->LightPenumbra[4], 0.042f);
  EXPECT_EQ(q->Vegetals[0].Near, nullptr);
}

TEST_F(Cleanup, EveryNodeInUseIsReleasedNotOnlyTheFirst32) {
  AddWorld(MakeCube("skeleton", 1));
  for (int k = 0; k < 40; ++k) q->WorldNodes[0][k] = new CNode(nullptr, k);
  q->WorldNodes[0][200] = new CNode(nullptr, 200);
  q->WorldNodesCount[0] = 201;
  q->CleanAll_Obj_Vb();  // the leak checker sees any node left
  for (int k = 0; k < SCENE_NODES; ++k) ASSERT_EQ(q->WorldNodes[0][k], nullptr) << k;
  EXPECT_EQ(q->WorldNodesCount[0], 0);
  // The whole-array form looks at all 256 pointers, one node standing twice.
  CNode* twice = new CNode(nullptr, 1);
  q->WorldNodes[0][3] = q->WorldNodes[0][255] = twice;
  QELFREENODEARRAY(q->WorldNodes[0]);
  EXPECT_EQ(q->WorldNodes[0][255], nullptr);
}

TEST_F(Cleanup, FreeTextureOfAnEmptySlotStillDropsBothBackups) {
  q->BackupTextures[6].Present = 1;
  q->BackupTextures[6].Pixels = static_cast<unsigned char*>(malloc(16));
  q->BackupBumpMaps[6].Present = 1;
  q->BackupBumpMaps[6].Packed = static_cast<unsigned char*>(malloc(16));
  q->FreeTexture(6);
  EXPECT_EQ(q->BackupTextures[6].Present, 0);
  EXPECT_EQ(q->BackupTextures[6].Pixels, nullptr);
  EXPECT_EQ(q->BackupBumpMaps[6].Packed, nullptr);
}

TEST_F(Cleanup, TextureReleaseFreesTheSlotsRendererNumbers) {
  char pixels[16] = {};
  q->LitTextures = 1;
  q->InitTexture(9, pixels, 2, 2);
  q->InitBump(9, pixels, 2, 2);
  const int numbers[] = {9, 2057, 2953, 457, 2505, 1129};
  for (int n : numbers) api->CreateTexture(n, 2, 2, pixels, 2, 2, 1);
  api->CreateTexture(10, 2, 2, pixels, 2, 2, 1);
  q->FreeTexture(9);
  EXPECT_EQ(q->Textures[9].Present, 0);
  EXPECT_EQ(q->Textures[9].Pixels, nullptr);
  EXPECT_EQ(q->Textures[9].Packed, nullptr);
  EXPECT_EQ(q->BumpMaps[9].Pixels, nullptr);
  for (int n : numbers) EXPECT_EQ(api->IsActiveTexture(n), 0) << n;
  EXPECT_EQ(api->IsActiveTexture(10), 1);
}

TEST_F(Cleanup, NoRendererCallWhileUnbound) {
  char pixels[64] = {};
  q->Renderer = nullptr;
  q->InitTexture(1, pixels, 4, 4);
  q->InitBump(1, pixels, 4, 4);
  q->InitTexture(2, pixels, 4, 4);
  DuzodClearLog();
  q->FreeTexture(1);
  q->EraseTexture(2);
  q->ResetWorldObjectsAnd(1);
  q->Kill();
  EXPECT_EQ(DuzodLogCount(), 0) << Calls();
  EXPECT_EQ(q->Textures[1].Present + q->Textures[2].Present + q->BumpMaps[1].Present, 0);
}

TEST_F(Cleanup, KeepLightsOnceKeepsTheLightsOfOneLoad) {
  api->lightCount = 4;
  q->nbLights = 4;
  q->KeepLightsOnce = 1;
  q->ResetWorldObjectsAnd(0);
  EXPECT_EQ(q->nbLights, 4);
  EXPECT_EQ(q->KeepLightsOnce, 0);
  q->ResetWorldObjectsAnd(0);
  EXPECT_EQ(q->nbLights, 0);
  EXPECT_EQ(api->lightCount, 0);
  q->nbLights = 2;
  api->lightCount = 2;
  q->LoadedAsSecondary = 1;  // a secondary scene leaves the renderer's lights alone
  q->ResetWorldObjectsAnd(0);
  EXPECT_EQ(api->lightCount, 2);
  q->LoadedAsSecondary = 0;
}

TEST_F(Cleanup, LoadResetForgetsCloneVegetalsAndReleasesOwnOnes) {
  CVegetal* model = new CVegetal;
  model->params = new CVegetalParams{};
  CVegetal* far = new CVegetal;
  CVegetal* copy = new CVegetal;
  copy->shared = 1;
  q->Vegetals[0] = {model, far};
  q->Vegetals[1] = {copy, copy};
  q->nbVegetals = 2;
  q->ResetWorldObjectsAnd(0);
  EXPECT_EQ(q->nbVegetals, 0);
  EXPECT_EQ(q->Vegetals[0].Near, nullptr);
  EXPECT_EQ(q->Vegetals[1].Near, nullptr);
  delete copy;  // the clone belongs to whoever made it
}

TEST_F(Cleanup, PlayTreesAreSavedAndRestored) {
  int w = AddWorld(MakeCube("body", 1));
  CTree* tree = new CTree;
  q->WorldTrees[w] = tree;
  q->World[w]->Coo.Init(1, 2, 3);
  q->StartTreePropsDuplicates();
  EXPECT_EQ(q->WorldTreesSaved[w], tree);
  q->World[w]->Coo.Init(9, 9, 9);
  CTree* played = new CTree;
  q->WorldTrees[w] = played;
  q->ResetTreePropsDuplicates();
  EXPECT_EQ(q->WorldTrees[w], tree);
  EXPECT_EQ(q->WorldTreesSaved[w], nullptr);
  EXPECT_EQ(q->World[w]->Coo.y, 2.0f);
  EXPECT_EQ(q->World[w]->Vertices[0].Diffuse.r, 1.0f);
  EXPECT_EQ(q->World[w]->Vertices[0].Diffuse.g, 0.0f);
  delete played;
}

// Light-map blocks of world objects that stay are emptied, unless the object
// has an attribute, a bone tree, nodes or an animation kind.
TEST_F(Cleanup, LightmapBlocksOfKeptPlainWorldObjectsAreEmptied) {
  struct Row {
    const char* what;
    unsigned char attribute;
    bool tree, nodes;
    int animationKind, clean, blocksLeft;
  } rows[] = {
      {"plain", 0, false, false, 0, 1, 0},
      {"attribute", 3, false, false, 0, 1, 2},
      {"tree", 0, true, false, 0, 1, 2},
      {"nodes", 0, false, true, 0, 1, 2},
      {"animated", 0, false, false, 1, 1, 2},
      {"switch off", 0, false, false, 0, 0, 2},
  };
  for (const Row& r : rows) {
    int w = AddWorld(MakeCube("lit", 1));
    CObject3D* o = q->World[w];
    for (int k = 0; k < 2; ++k) *o->LightmapBlocks.InsertLast() = LightmapBlock{4, static_cast<unsigned char*>(malloc(64))};
    q->WorldAttribute[w] = r.attribute;
    if (r.tree) q->WorldTrees[w] = new CTree;
    if (r.nodes) {
      q->WorldNodes[w][0] = new CNode(nullptr, 0);
      q->WorldNodesCount[w] = 1;
    }
    o->AnimationKind = r.animationKind;
    q->CleanWorld = q->QELFields::CleanAdded = q->CleanTextures = 0;
    q->CleanLightmapData = r.clean;
    q->Clean();
    ASSERT_EQ(q->nbWorld, 1) << r.what;
    EXPECT_EQ(o->LightmapBlocks.Count(), r.blocksLeft) << r.what;
    if (r.blocksLeft == 0) {
      EXPECT_EQ(o->LightmapBlocks.First, nullptr) << r.what;
    }
    q->WorldAttribute[w] = 0;  // the kept object goes with the next full clean
    EmptyScene(q);             // (its blocks with it: ASan reports a leak otherwise)
  }
}

// A moved object takes its blocks along; a copy of its values has none.
TEST(LightmapBlockList, MovesWithTheObjectAndIsNotCopied) {
  CObject3D* o = MakeCube("o", 1);
  *o->LightmapBlocks.InsertLast() = LightmapBlock{1, static_cast<unsigned char*>(malloc(4))};
  CObject3D* copy = o->Duplicate2();
  EXPECT_EQ(copy->LightmapBlocks.Count(), 0);
  CObject3D moved = TakeOver(o);
  EXPECT_EQ(moved.LightmapBlocks.Count(), 1);
  moved.Free();
  DeleteObject(copy);
}

// The physics environments go with the objects their bodies and meshes are
// (the mesh object with the world objects), and every slot of them is cleared;
// the voxel object too.
TEST_F(Cleanup, CleaningFreesTheEnvironmentsClearsTheirSlotsAndTheVoxelObject) {
  struct Case {
    void (*clean)(QEL*);
  } cases[] = {{[](QEL* s) { s->Clean(); }},
               {[](QEL* s) { s->ResetWorldObjectsAndTextures(); }},
               {[](QEL* s) { s->ResetWorldObjectsAnd(0); }}};
  for (const Case& c : cases) {
    AddAdded(MakeCube("body", 1));
    q->PhysicEnvironments[0] = new CPhysic;
    q->PhysicEnvironments[0]->NewObject(&q->Added[0]->Physic);
    q->PhysicEnvironments[SCENE_OBJECTS - 1] = new CPhysic;
    q->PhysicFollowed[0] = 4;
    q->PhysicAccumulator[0] = 1.5f;
    q->PhysicFollowTime[SCENE_OBJECTS - 1] = 2;
    q->PhysicCallback[0] = reinterpret_cast<Fonction*>(q);  // only compared
    q->VoxelObject = MakeCube("voxel", 1);
    c.clean(q);
    for (int n = 0; n < SCENE_OBJECTS; ++n) {
      ASSERT_EQ(q->PhysicEnvironments[n], nullptr) << n;
      ASSERT_EQ(q->PhysicFollowed[n], -1) << n;
      ASSERT_EQ(q->PhysicAccumulator[n], 0) << n;
      ASSERT_EQ(q->PhysicFollowTime[n], 0) << n;
      ASSERT_EQ(q->PhysicCallback[n], nullptr) << n;
    }
    EXPECT_EQ(q->VoxelObject, nullptr);
  }
}

// A prop body released leaves every environment that holds it first; the other
// bodies of those environments stay.
TEST_F(Cleanup, AReleasedPropBodyLeavesItsEnvironments) {
  CPhysicObject* kept = new CPhysicObject;
  for (int n : {2, 9}) {
    q->PhysicEnvironments[n] = new CPhysic;
    q->PhysicEnvironments[n]->NewObject(kept);
  }
  AddAdded(MakeCube("prop", 1));
  q->AddedBodies[0] = new CPhysicObject;
  q->AddedEnvironments[0] = 2;
  for (int n : {2, 9}) q->PhysicEnvironments[n]->NewObject(q->AddedBodies[0]);
  q->ReleaseAddedBody(0);
  EXPECT_EQ(q->AddedBodies[0], nullptr);
  EXPECT_EQ(q->AddedEnvironments[0], -666);
  for (int n : {2, 9}) {
    ASSERT_EQ(q->PhysicEnvironments[n]->nObjects, 1) << n;
    EXPECT_EQ(q->PhysicEnvironments[n]->objects[0], kept) << n;
  }
  q->FreePhysicEnvironments();
  delete kept;
}
