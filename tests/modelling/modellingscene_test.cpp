// The operations on the editor's scene: the clearing of an object's tags in
// the active table, the noise texture, the shot and probe requests, and the
// refresh of added objects while super-rendered.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "../scene/scene_fixture.h"  // EmptyScene, MakeCube, MakeBuffer, FreeBuiltins
#include "mesh/object/object3d.h"
#include "modelling/scene/meshops.h"
#include "modelling/scene/shots.h"
#include "modelling/scene/texturetools.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

// Object 0 of the world and of the added table, every tag set.
class CleanObjTest : public ::testing::Test {
 protected:
  CObject3D* world = nullptr;
  CObject3D* added = nullptr;
  void SetUp() override {
    world = Tagged();
    added = Tagged();
    Scene.World[0] = world;
    Scene.nbWorld = 1;
    Scene.Added[0] = added;
    Scene.nbAdded = 1;
  }
  void TearDown() override {
    TOGGLE_ADDED = 0;
    EmptyScene(&Scene);
  }
  static CObject3D* Tagged() {
    CObject3D* o = MakeCube("tagged", 1);
    Tag(o);
    return o;
  }
  static void Tag(CObject3D* o) {
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 7;
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 5, o->Faces[i].tag2 = 1;
  }
  static bool Clean(const CObject3D* o) {
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag || o->Vertices[i].tag2) return false;
    for (int i = 0; i < o->nFaces; ++i)
      if (o->Faces[i].tag || o->Faces[i].tag2) return false;
    return true;
  }
  static bool Untouched(const CObject3D* o) {
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag != 7 || o->Vertices[i].tag2 != 7) return false;
    for (int i = 0; i < o->nFaces; ++i)
      if (o->Faces[i].tag != 5 || o->Faces[i].tag2 != 1) return false;
    return true;
  }
};

TEST_F(CleanObjTest, ClearsTheObjectOfTheActiveTableOnly) {
  const struct {
    int toggle;
    bool worldClean, addedClean;
  } rows[] = {{0, true, false}, {1, false, true}};
  for (const auto& r : rows) {
    Tag(world);
    Tag(added);
    TOGGLE_ADDED = r.toggle;
    CleanObj(0);
    EXPECT_EQ(Clean(world), r.worldClean) << r.toggle;
    EXPECT_EQ(Untouched(world), !r.worldClean) << r.toggle;
    EXPECT_EQ(Clean(added), r.addedClean) << r.toggle;
  }
}

TEST_F(CleanObjTest, IndicesOutsideTheTableAndEmptySlotsChangeNothing) {
  Scene.World[1] = nullptr;
  Scene.nbWorld = 2;
  for (int n : {-1, 1, 2, (int)SCENE_OBJECTS, (int)SCENE_OBJECTS + 5}) CleanObj(n);
  EXPECT_TRUE(Untouched(world));
  EXPECT_TRUE(Untouched(added));
}

// Texel (x, y) of a 256 x 256 RGBA image, channel c.
int Texel(const unsigned char* image, int x, int y, int c) { return image[4 * (256 * y + x) + c]; }

TEST(RandomTexture, RedIsTheShippedTableGreenItsShiftAndTheBackupACopy) {
  memset(ptr_rand, 0xAA, sizeof ptr_rand);
  RandomTexture();
  const int head[8] = {0xF3, 0x75, 0xFB, 0x73, 0x5D, 0x5E, 0x12, 0xFE};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Texel(ptr_rand, k, 0, 0), head[k]) << k;
  EXPECT_EQ(Texel(ptr_rand, 41, 19, 1), Texel(ptr_rand, 0, 0, 0));
  EXPECT_EQ(Texel(ptr_rand, 0, 0, 1), Texel(ptr_rand, 215, 237, 0));
  int wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      wrong += Texel(ptr_rand, x, y, 0) != noise[256 * y + x];
      wrong += Texel(ptr_rand, (x + 41) % 256, (y + 19) % 256, 1) != Texel(ptr_rand, x, y, 0);
      wrong += Texel(ptr_rand, x, y, 2) != 0 || Texel(ptr_rand, x, y, 3) != 0;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(memcmp(ptr_rand, ptr_rand_backup, sizeof ptr_rand), 0);
}

// The table is uniform noise: Pearson's statistic over the 256 byte values
// lies between the 0.001 and 0.999 quantiles of chi-square with 255 degrees
// of freedom (190.8 and 330.6, by the Wilson-Hilferty approximation in
// python3).
TEST(RandomTexture, TheShippedTableIsUniform) {
  int counts[256] = {};
  for (int k = 0; k < NOISE_BYTES; ++k) counts[noise[k]]++;
  double chi = 0;
  for (int c : counts) chi += (c - 256.0) * (c - 256.0) / 256.0;
  EXPECT_LT(chi, 330.0);
  EXPECT_GT(chi, 190.0);  // nor suspiciously even
}

// Without a rendering interface neither draws nor takes a slot.
TEST(TextureShots, ShotAndProbeWithoutARendererMakeNoSlot) {
  QEL* const actual = ActualScene;
  ActualScene = nullptr;
  EXPECT_EQ(CreateNewTextureFromObject(CVector{0, 0, -5}, CVector{0, 0, 0}, -1, 1, 0), -1);
  EXPECT_EQ(CreateNewTextureProbe(-1, CVector{1, 2, 3}, nullptr, 1), -1);
  ActualScene = &Scene;
  C3DAPIBASE* const renderer = Scene.Renderer;
  Scene.Renderer = nullptr;
  EXPECT_EQ(CreateNewTextureFromObject(CVector{0, 0, -5}, CVector{0, 0, 0}, -1, 1, 0), -1);
  EXPECT_EQ(CreateNewTextureProbe(-1, CVector{1, 2, 3}, nullptr, 1), -1);
  EXPECT_EQ(Scene.GetIndexTextureNotUsed(), 0);
  Scene.Renderer = renderer;
  ActualScene = actual;
}

// Added objects on a scene bound to an interface over the recording back end.
class SuperRenduTest : public ::testing::Test {
 protected:
  C3DAPI* api = nullptr;
  C3DAPI* previous = nullptr;
  void SetUp() override {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
    Scene.Renderer = api;
  }
  void TearDown() override {
    Scene.SuperRendu = 0;
    EmptyScene(&Scene);
    delete api;
    FreeBuiltins();
    TheClass3DAPI = previous;
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }
  // Added object n: a cube with its own buffer, sharing `source`'s geometry
  // when source is 0 or more, marked changed or not.
  CVertexBuffer* Add(int source, bool changed) {
    const int n = Scene.nbAdded++;
    CObject3D* o = MakeCube("added", 1);
    o->Impostor = source;
    o->Modified = changed ? 1 : 0;
    Scene.Added[n] = o;
    Scene.AddedVB[n] = MakeBuffer();
    return Scene.AddedVB[n];
  }
};

TEST_F(SuperRenduTest, OutsideSuperRenderingNothingChanges) {
  CVertexBuffer* own = Add(-1, true);
  Add(0, true);
  UpdateAddedSuperRendu();
  EXPECT_EQ(Scene.Added[0]->Modified, 1);
  EXPECT_EQ(Scene.Added[1]->Modified, 1);
  EXPECT_EQ(Scene.AddedVB[0], own);
}

TEST_F(SuperRenduTest, AChangedSourceIsRebuiltAndItsSharersTakeItsBuffer) {
  Scene.SuperRendu = 1;
  const int old0Capacity = Add(-1, true)->vertex_capacity;  // 0: rebuilt
  Add(0, false);                         // 1: takes 0's new buffer
  Add(0, true);                          // 2: unmarked, takes 0's new buffer
  CVertexBuffer* own3 = Add(-1, false);  // 3: left alone
  CVertexBuffer* own4 = Add(3, true);    // 4: unmarked only, its source is not rebuilt
  const int liveBefore = VertexBufferContainer.Count();
  UpdateAddedSuperRendu();
  ASSERT_NE(Scene.AddedVB[0], nullptr);
  // A new buffer of the cube (the old one's place may come back from the heap).
  EXPECT_GT(Scene.AddedVB[0]->vertex_capacity, old0Capacity);
  EXPECT_EQ(Scene.AddedVB[1], Scene.AddedVB[0]);
  EXPECT_EQ(Scene.AddedVB[2], Scene.AddedVB[0]);
  EXPECT_EQ(Scene.AddedVB[3], own3);
  EXPECT_EQ(Scene.AddedVB[4], own4);
  for (int n = 0; n < 5; ++n) EXPECT_EQ(Scene.Added[n]->Modified, 0) << n;
  // 0's, 1's and 2's buffers went, one new buffer came.
  EXPECT_EQ(VertexBufferContainer.Count(), liveBefore - 3 + 1);
  EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
}

// A sharer placed before its source takes the source's buffers too, edge
// buffers included; a sharer's own buffers are released, and an object naming
// itself as its source is never rebuilt.
TEST_F(SuperRenduTest, SharersBeforeTheSourceAndSelfSharersFollowTheTableOrder) {
  Scene.SuperRendu = 1;
  Add(1, true);                          // 0: shares 1, its own buffer
  const int old1Capacity = Add(-1, true)->vertex_capacity;  // 1: rebuilt
  CVertexBuffer* self2 = Add(2, true);   // 2: its own source, only unmarked
  Scene.AddedEdgesVB[0] = MakeBuffer();
  Scene.AddedEdgesVB[1] = MakeBuffer();
  const int liveBefore = VertexBufferContainer.Count();
  UpdateAddedSuperRendu();
  ASSERT_NE(Scene.AddedVB[1], nullptr);
  EXPECT_GT(Scene.AddedVB[1]->vertex_capacity, old1Capacity);
  EXPECT_EQ(Scene.AddedVB[0], Scene.AddedVB[1]);
  EXPECT_EQ(Scene.AddedEdgesVB[0], Scene.AddedEdgesVB[1]);
  EXPECT_EQ(Scene.AddedVB[2], self2);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(Scene.Added[n]->Modified, 0) << n;
  // 0's two buffers and 1's two went, one new buffer came.
  EXPECT_EQ(VertexBufferContainer.Count(), liveBefore - 4 + 1);
  EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
}

}  // namespace
