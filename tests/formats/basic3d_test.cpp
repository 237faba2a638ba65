// The interchange model: look-ups, meshes that a missing key adds, the texture
// set-up, release, the mesh and material adders and the limb record.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/texture.h"
#include "temp_dir.h"

namespace {

char* basic3d_Text(const char* s) {
  char* t = (char*)malloc(strlen(s) + 1);
  strcpy(t, s);
  return t;
}

// One face a material position, each face on three vertices of its own with
// mapping (0.25, 0.125).
CObject3D* basic3d_Faces(const std::vector<int>& positions) {
  CObject3D* o = new CObject3D;
  const int nf = (int)positions.size();
  o->Init(3 * nf, nf);
  for (int f = 0; f < nf; f++) {
    for (int k = 0; k < 3; k++) {
      CVertex& v = o->Vertices[3 * f + k];
      v.Stok.Init((float)k, (float)f, 0);
      v.Map.Init(0.25f, 0.125f);
    }
    CFace& face = o->Faces[f];
    face.v0 = 3 * f, face.v1 = 3 * f + 1, face.v2 = 3 * f + 2;
    face.nT = (short)positions[f];
    face.nT2 = 77;
    face.ref = 9;
  }
  o->SetFaces();
  return o;
}

BASIC3D_MATERIAL basic3d_Material(int id, int texture, int texture2, float r) {
  BASIC3D_MATERIAL m = {};
  m.id = id, m.texture = texture, m.texture2 = texture2, m.materialValue = 0;
  for (int k = 0; k < 3; k++) m.ambient[k] = r, m.diffuse[k] = r / 2, m.specular[k] = r / 4;
  return m;
}

BASIC3D_TEXTURE basic3d_Texture(int id, const char* file, unsigned char alpha) {
  BASIC3D_TEXTURE t;
  t.Init();
  t.id = id;
  t.fileName = basic3d_Text(file);
  t.alpha = alpha;
  return t;
}

// A fresh rendering interface over the recording back end.
class Basic3dRenderTest : public ::testing::Test {
 protected:
  C3DAPI* api = nullptr;
  C3DAPI* previous = nullptr;
  void SetUp() override {
    DuzodInstallRecording();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
  }
  void TearDown() override {
    delete api;
    TheClass3DAPI = previous;
    DuzodUninstallRecording();
  }
};

TEST(Basic3d, LookUpsTakeTheLastMaterialOrTextureAndTheFirstMeshOrLimb) {
  BASIC3D model;
  model.materials.Add(basic3d_Material(4, -1, -1, 0.1f));
  model.materials.Add(basic3d_Material(4, -1, -1, 0.2f));
  model.textures.Add(basic3d_Texture(2, "a.png", 0));
  model.textures.Add(basic3d_Texture(2, "b.png", 0));
  model.meshes[5].name = basic3d_Text("door");
  model.meshes[6].name = basic3d_Text("door");
  BASIC3D_Limb* arm = new BASIC3D_Limb;
  strcpy(arm->Name, "arm");
  arm->Id = 11;
  BASIC3D_Limb* arm2 = new BASIC3D_Limb;
  strcpy(arm2->Name, "arm");
  arm2->Id = 11;
  model.limbs.Add(arm);
  model.limbs.Add(arm2);
  model.meshes[6].limbRefs.Add(arm2);
  BASIC3D_Cluster* c = model.meshes[6].clusters.InsertLast();
  c->Init();
  strcpy(c->name, "skin");
  c->id = 40;

  EXPECT_FLOAT_EQ(model.GetMaterial(4)->ambient[0], 0.2f);
  EXPECT_STREQ(model.GetTexture(2)->fileName, "b.png");
  EXPECT_EQ(model.GetMesh("door"), model.meshes.Find(5));
  EXPECT_EQ(model.GetLimb("arm"), arm);
  EXPECT_EQ(model.GetLimbById(11), arm);
  EXPECT_EQ(model.GetMeshFromLimb("arm"), model.meshes.Find(6));
  EXPECT_EQ(model.meshes.Find(6)->GetLimb("arm"), arm2);
  EXPECT_EQ(model.meshes.Find(6)->GetLimbById(11), arm2);
  EXPECT_EQ(model.meshes.Find(6)->GetCluster("skin"), c);
  EXPECT_EQ(model.meshes.Find(6)->GetClusterById(40), c);

  EXPECT_EQ(model.GetMaterial(3), nullptr);
  EXPECT_EQ(model.GetTexture(3), nullptr);
  EXPECT_EQ(model.GetMesh("Door"), nullptr);
  EXPECT_EQ(model.GetMesh(nullptr), nullptr);
  EXPECT_EQ(model.GetLimb("leg"), nullptr);
  EXPECT_EQ(model.GetLimbById(12), nullptr);
  EXPECT_EQ(model.GetMeshFromLimb("leg"), nullptr);
  EXPECT_EQ(model.meshes.Find(5)->GetCluster("skin"), nullptr);
}

TEST(Basic3d, AMeshThatAMissingKeyAddsIsAPlainRoot) {
  BASIC3D model;
  BASIC3D_Mesh* m = model.GetMeshByKey(12);
  ASSERT_EQ(model.meshes.Count(), 1);
  EXPECT_EQ(model.GetMeshByKey(12), m);
  EXPECT_EQ(m->name, nullptr);
  EXPECT_EQ(m->object, nullptr);
  EXPECT_EQ(m->tree, nullptr);
  EXPECT_EQ(m->flags, 0);
  EXPECT_EQ(m->parent, -1);
  EXPECT_EQ(m->level, 0);
  EXPECT_EQ(m->frameCount, 0);
  EXPECT_EQ(m->nodes[1023], nullptr);
  EXPECT_FLOAT_EQ(m->rotation.s, 1.0f);
  EXPECT_FLOAT_EQ(m->scaling.x, 1.0f);
  EXPECT_FLOAT_EQ(m->fbxVectors[1].y, 1.0f);
  EXPECT_FLOAT_EQ(m->fbxVectors[0].y, 0.0f);
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(m->rootMatrix.m[i], (i % 5) == 0 ? 1.0f : 0.0f);
}

TEST(Basic3d, SetFlagKeepsToItsEightBytes) {
  BASIC3D model;
  model.SetFlag(2, 0);
  model.SetFlag(8, 5);
  model.SetFlag(-1, 5);
  const unsigned char want[8] = {1, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(model.flags, want, 8), 0);
  model.ToggleSmoothing();
  EXPECT_EQ(model.smoothing, 1);
  model.ToggleSmoothing(false);
  EXPECT_EQ(model.smoothing, 0);
}

TEST_F(Basic3dRenderTest, MaterialsOnFacesWithoutLoadingTextures) {
  // Material 0 uses texture 0 (identity), material 1 none, material 2 texture 1,
  // whose matrix swaps u and v, and a second texture.
  BASIC3D model;
  model.render = api;
  model.SetFlag(0, 0);
  model.SetFlag(2, 0);
  model.materials.Add(basic3d_Material(0, 0, -1, 1));
  model.materials.Add(basic3d_Material(1, -1, -1, 1));
  model.materials.Add(basic3d_Material(2, 1, 0, 1));
  model.textures.Add(basic3d_Texture(0, "a.png", 0));
  BASIC3D_TEXTURE swap = basic3d_Texture(1, "b.png", 1);
  swap.uvMatrix.m[0] = 0, swap.uvMatrix.m[1] = 1, swap.uvMatrix.m[4] = 1, swap.uvMatrix.m[5] = 0;
  model.textures.Add(swap);
  const std::vector<int> positions = {-3, 0, 1, 2, 9};
  model.meshes[0].object = basic3d_Faces(positions);
  model.DoStuffs(0, nullptr);
  EXPECT_STREQ(model.textureGroup, "BASIC3D_GROUP_0");
  EXPECT_EQ(model.whiteTexture, 0);

  struct Case {
    int tag;           // texture position taken, -1 none
    unsigned char ref;  // the texture's alpha, 0 without texture
    float u, v;
  } want[] = {
      {0, 0, 0.25f, 0.875f},  // before the first: material 0, v becomes 1 - v
      {0, 0, 0.25f, 0.875f},
      {-1, 0, 0.25f, 0.125f},  // no texture: mapping as it was
      {1, 1, 0.125f, 0.75f},   // (v, 1 - u)
      {1, 1, 0.125f, 0.75f},   // past the end: the last material
  };
  CObject3D* o = model.meshes[0].object;
  for (int f = 0; f < (int)positions.size(); f++) {
    const CFace& face = o->Faces[f];
    EXPECT_EQ(face.nT, positions[f]) << f;
    EXPECT_EQ(face.nT2, 77) << f;
    EXPECT_EQ(face.ref, want[f].ref) << f;
    for (int k = 0; k < 3; k++) {
      const CVertex& v = o->Vertices[3 * f + k];
      EXPECT_EQ(v.tag, want[f].tag) << f;
      EXPECT_FLOAT_EQ(v.Map.x, want[f].u) << f;
      EXPECT_FLOAT_EQ(v.Map.y, want[f].v) << f;
    }
  }
  EXPECT_EQ(model.meshes[0].secondTexture, 1);
  model.Free();
}

TEST_F(Basic3dRenderTest, WithoutMaterialsFacesAreLeftAlone) {
  BASIC3D model;
  model.render = api;
  model.SetFlag(0, 0);
  model.meshes[0].object = basic3d_Faces({3, -2});
  model.DoStuffs("GROUP", nullptr);
  const CObject3D* o = model.meshes[0].object;
  EXPECT_EQ(o->Faces[0].nT, 3);
  EXPECT_EQ(o->Faces[1].nT, -2);
  EXPECT_EQ(o->Faces[0].ref, 9);
  EXPECT_EQ(o->Vertices[0].tag, -1);
  EXPECT_FLOAT_EQ(o->Vertices[0].Map.y, 0.125f);
  model.Free();
}

TEST_F(Basic3dRenderTest, LoadedTexturesKeepTheirSizeAndMissingOnesGetTheirOwnWhite) {
  TempDir dir;
  std::vector<unsigned char> pixels(64 * 32 * 4, 200);
  IMAGE_DATAS im = {pixels.data(), 64, 32, 0, 1, 0};
  SAVE_PNG(dir.File("wide.png").c_str(), &im, 0);

  BASIC3D model;
  model.render = api;
  model.textures.Add(basic3d_Texture(0, "C:\\models\\wide.png", 0));
  model.textures.Add(basic3d_Texture(1, "textures/missing.png", 0));
  model.materials.Add(basic3d_Material(0, 0, -1, 1));
  model.materials.Add(basic3d_Material(1, 1, -1, 1));
  model.materials.Add(basic3d_Material(2, -1, -1, 0.5f));
  model.meshes[0].object = basic3d_Faces({0, 1});
  model.DoStuffs(3, (dir.path + "/").c_str());

  api->SetTextureGroup("BASIC3D_GROUP_3");
  const BASIC3D_TEXTURE* wide = model.textures[0];
  const BASIC3D_TEXTURE* missing = model.textures[1];
  EXPECT_EQ(api->GetWidthTexture(wide->slot), 64);
  EXPECT_EQ(api->GetHeightTexture(wide->slot), 32);
  EXPECT_EQ(wide->alpha, 1);
  EXPECT_EQ(api->GetWidthTexture(missing->slot), 32);
  EXPECT_EQ(api->GetWidthTexture(model.whiteTexture), 32);
  EXPECT_NE(missing->slot, model.whiteTexture);
  EXPECT_NE(missing->slot, wide->slot);
  const CObject3D* o = model.meshes[0].object;
  EXPECT_EQ(o->Faces[0].nT, wide->slot);
  EXPECT_EQ(o->Faces[0].ref, 1);
  EXPECT_EQ(o->Faces[1].nT, missing->slot);
  // The material without texture gets a white slot carrying its colours.
  const BASIC3D_MATERIAL* plain = model.materials[2];
  ASSERT_GE(plain->texture, 0);
  CMaterial* rm = api->Material(plain->texture);
  ASSERT_NE(rm, nullptr);
  EXPECT_FLOAT_EQ(rm->ambient[0], 0.5f);
  EXPECT_FLOAT_EQ(rm->diffuse[1], 0.25f);
  EXPECT_FLOAT_EQ(rm->specular[2], 0.125f);
  EXPECT_FLOAT_EQ(rm->specular[3], 1.0f);
  EXPECT_EQ(api->GetWidthTexture(plain->texture), 32);

  model.UndoStuffs();
  api->SetTextureGroup("BASIC3D_GROUP_3");
  EXPECT_FALSE(api->IsActiveTexture(wide->slot));
  model.Free();
}

TEST(Basic3d, FreeReleasesEverythingAndLeavesTheOptions) {
  // LeakSanitizer fails the run if names, keys, clusters or limbs stay behind.
  BASIC3D model;
  model.SetFlag(1, 0);
  strcpy(model.textureGroup, "G");
  model.Free();
  BASIC3D_Mesh& m = model.meshes[3];
  m.name = basic3d_Text("body");
  m.object = basic3d_Faces({0});
  m.frames = new BASIC3D_FRAME[2];
  m.frameCount = 2;
  BASIC3D_KEY& k = m.keys[0];
  k.rotation = new CQuaternion{1, 0, 0, 0};
  k.position = new CVector{1, 2, 3};
  m.clusters.InsertLast()->Init();
  BASIC3D_Limb* limb = new BASIC3D_Limb;
  limb->Tracks[4][31].Add(ANM{1, 2});
  model.limbs.Add(limb);
  m.limbRefs.Add(limb);
  model.materials.Add(basic3d_Material(0, 0, -1, 1));
  BASIC3D_TEXTURE t = basic3d_Texture(0, "a.png", 0);
  t.nameBuf = basic3d_Text("reader");
  model.textures.Add(t);
  model.meshes[8];  // construction values only

  model.Free();
  EXPECT_EQ(model.meshes.Count(), 0);
  EXPECT_EQ(model.limbs.Count(), 0);
  EXPECT_EQ(model.materials.Count(), 0);
  EXPECT_EQ(model.textures.Count(), 0);
  EXPECT_EQ(model.flags[1], 0);
  EXPECT_STREQ(model.textureGroup, "G");
  model.Free();
  EXPECT_EQ(model.meshes.Count(), 0);
}

TEST(Basic3d, ANewLimbHasItsDefaults) {
  BASIC3D_Limb* l = new BASIC3D_Limb;
  EXPECT_EQ(l->nChildren, 0);
  EXPECT_EQ(l->Parent, nullptr);
  EXPECT_EQ(l->Children[1023], nullptr);
  EXPECT_EQ(l->BoneIndex, -1);
  EXPECT_EQ(l->ClusterIndex, -1);
  EXPECT_EQ(l->nWeights, 0);
  EXPECT_EQ(l->Active, 1);
  EXPECT_EQ(l->Unmerged, 1);
  EXPECT_EQ(l->Merged, 0);
  EXPECT_EQ(l->Next, nullptr);
  const CVector* vectors[4] = {&l->Translation, &l->Rotation, &l->Scaling, &l->Pivot};
  for (const CVector* v : vectors) EXPECT_EQ(v->x == 0 && v->y == 0 && v->z == 0, true);
  const CMatrix* ms[5] = {&l->Transform, &l->TransformLink, &l->Transform3, &l->PoseMatrix, &l->WorldMatrix};
  for (const CMatrix* m : ms)
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(m->m[i], (i % 5) == 0 ? 1.0f : 0.0f);
  for (int c = 0; c < BASIC3D_LIMB_CHANNELS; c++)
    for (int t = 0; t < BASIC3D_LIMB_TAKES; t++) {
      EXPECT_EQ(l->Tracks[c][t].First, nullptr);
      EXPECT_EQ(l->Tracks[c][t].CachedIndex, -1);
    }
  l->Tracks[8][0].Add(ANM{0, 1});
  delete l;
}

// A triangle at (1, 0, 0), (0, 1, 0), (0, 0, 1), normals along z.
CObject3D* basic3d_Triangle() {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  for (int i = 0; i < 3; i++) {
    o->Vertices[i].Stok.Init(i == 0, i == 1, i == 2);
    o->Vertices[i].Norm.Init(0, 0, 1);
  }
  o->Faces[0].v0 = 0, o->Faces[0].v1 = 1, o->Faces[0].v2 = 2;
  o->Coo.Init(5, 6, 7);
  o->SetFaces();
  return o;
}

TEST(Basic3d, AddedMeshesAreTransformedCopiesUnderTheirId) {
  BASIC3D model;
  CObject3D* a = basic3d_Triangle();
  CObject3D* b = basic3d_Triangle();
  // A quarter turn about z, (x, y, z) -> (-y, x, z), then (10, 0, 0).
  CMatrix m;
  m.Id();
  m.m[0] = 0, m.m[1] = 1, m.m[4] = -1, m.m[5] = 0;
  m.m[12] = 10;
  char name[] = "first";
  ADD2BASIC3D(&model, 0, name, a, m);
  strcpy(name, "zzzzz");
  ADD2BASIC3D(&model, 1, "second", b, m);
  CMatrix id;
  id.Id();
  BASIC3D_Mesh* again = ADD2BASIC3D(&model, 0, "third", b, id);
  ASSERT_EQ(model.meshes.Count(), 2);
  EXPECT_EQ(model.meshes.First->key, 0);
  EXPECT_EQ(model.meshes.Last->key, 1);
  EXPECT_EQ(again, &model.meshes.First->value);
  EXPECT_STREQ(again->name, "third");
  EXPECT_FLOAT_EQ(again->object->Vertices[0].Stok.x, 1.0f);

  const BASIC3D_Mesh* second = &model.meshes.Last->value;
  EXPECT_STREQ(second->name, "second");
  struct Case {
    float x, y, z;
  } want[3] = {{10, 1, 0}, {9, 0, 0}, {10, 0, 1}};
  for (int i = 0; i < 3; i++) {
    const CVertex& v = second->object->Vertices[i];
    EXPECT_FLOAT_EQ(v.Stok.x, want[i].x) << i;
    EXPECT_FLOAT_EQ(v.Stok.y, want[i].y) << i;
    EXPECT_FLOAT_EQ(v.Stok.z, want[i].z) << i;
    EXPECT_FLOAT_EQ(v.Norm.z, 1.0f) << i;
    EXPECT_FLOAT_EQ(v.Norm.x, 0.0f) << i;
  }
  EXPECT_EQ(second->flags, 1);
  EXPECT_EQ(second->parent, 0);
  EXPECT_FLOAT_EQ(second->position.x, 0.0f);
  EXPECT_FLOAT_EQ(second->scaling.y, 1.0f);
  EXPECT_FLOAT_EQ(second->rotation.s, 1.0f);
  EXPECT_FLOAT_EQ(second->object->Coo.x, 0.0f);
  // The callers' objects are unchanged.
  EXPECT_FLOAT_EQ(b->Vertices[1].Stok.x, 0.0f);
  EXPECT_FLOAT_EQ(b->Vertices[1].Stok.y, 1.0f);
  EXPECT_FLOAT_EQ(b->Coo.x, 5.0f);
  EXPECT_FLOAT_EQ(a->Vertices[0].Stok.x, 1.0f);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Basic3d, AddedMaterialsNameTheirTextureOfTheSameNumber) {
  BASIC3D model;
  ADD2BASIC3DMATERIAL(&model, 0, "skin.bmp");
  ADD2BASIC3DMATERIAL(&model, 1, "dir/cloth.bmp");
  ASSERT_EQ(model.materials.Count(), 2);
  ASSERT_EQ(model.textures.Count(), 2);
  const BASIC3D_MATERIAL* m = model.materials[1];
  EXPECT_EQ(m->id, 1);
  EXPECT_EQ(m->texture, 1);
  EXPECT_EQ(m->texture2, -1);
  EXPECT_EQ(m->materialValue, -1);
  const BASIC3D_TEXTURE* t = model.textures[1];
  EXPECT_EQ(t->id, 1);
  EXPECT_STREQ(t->fileName, "dir/cloth.bmp");
  EXPECT_EQ(t->option1, 8);
  EXPECT_EQ(t->option2, 8);
  const float params[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(t->uvParams[i], params[i]);
  EXPECT_FLOAT_EQ(t->uvMatrix.m[5], 1.0f);
  EXPECT_STREQ(model.textures[0]->fileName, "skin.bmp");
}

}  // namespace
