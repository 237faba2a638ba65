// Scene files as models: mesh names and ids of world and added objects, their
// placement and level-of-detail copies, bone trees moving to the meshes, the
// texture slots listed by number, refused files and the temporary scene's
// replacement.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/qelmodel.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "temp_dir.h"

namespace {

std::vector<unsigned char> qelmodel_Named() { return ReadFixture("formats/xyzscene/named.qel"); }

class QelModel : public ::testing::Test {
 protected:
  void TearDown() override { QEL_FreeTemporary(); }
};

TEST_F(QelModel, ObjectsBecomeNamedMeshesInTableOrder) {
  std::vector<unsigned char> b = qelmodel_Named();
  ASSERT_FALSE(b.empty());
  TempDir dir;
  const std::string path = dir.File("named.qel");
  WriteBytes(path, b);
  struct Entry {
    int id;
    const char* name;
    bool added;
  };
  const Entry entries[] = {{0, "Alpha_0", false}, {1, "Beta_1", false},     {2, "Gamma_2", false},
                           {3, "Wall1_3", false}, {4, "AddedA_M0", true},  {5, "AddedB_1", true},
                           {6, "AddedC_2", true}};
  for (int fromFile = 0; fromFile < 2; ++fromFile) {
    SCOPED_TRACE(fromFile ? "path" : "memory");
    BASIC3D model;
    std::string p = path;
    ASSERT_TRUE(fromFile ? QEL_Load(&p[0], &model) : QEL_LoadMemory(b.data(), b.size(), &model));
    QEL* q = TemporaryQELImport;
    ASSERT_TRUE(q);
    ASSERT_EQ(q->nbWorld, 4);
    ASSERT_EQ(q->nbAdded, 3);
    ASSERT_EQ(model.meshes.Count(), 7);
    // The file's level-of-detail mesh belongs to one added object.
    EXPECT_TRUE(q->Added[0]->child || q->Added[1]->child || q->Added[2]->child);
    for (const Entry& e : entries) {
      SCOPED_TRACE(e.name);
      BASIC3D_Mesh* mesh = model.meshes.Find(e.id);
      ASSERT_TRUE(mesh && mesh->object);
      EXPECT_STREQ(mesh->name, e.name);
      const CObject3D* source = e.added ? q->Added[e.id - 4] : q->World[e.id];
      EXPECT_NE(mesh->object, source);
      EXPECT_EQ(mesh->object->nFaces, source->nFaces);
      EXPECT_EQ((mesh->object->Coo - source->Coo).Norme(), 0.0f);
      EXPECT_EQ((mesh->object->Rot - source->Rot).Norme(), 0.0f);
      if (e.added) {
        EXPECT_EQ(mesh->object->Status, 2);
        EXPECT_EQ(mesh->object->child != nullptr, source->child != nullptr);
        if (source->child) {
          EXPECT_NE(mesh->object->child, source->child);
        }
      }
    }
  }
}

TEST_F(QelModel, RefusedFilesAddNoMesh) {
  std::vector<unsigned char> b = qelmodel_Named();
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  const Row rows[] = {
      {"empty", {}},
      {"not a scene", std::vector<unsigned char>(400, 'x')},
      {"header cut", std::vector<unsigned char>(b.begin(), b.begin() + 200)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    BASIC3D model;
    POK_INFO_Text[0] = 0;
    EXPECT_FALSE(QEL_LoadMemory(r.bytes.data(), r.bytes.size(), &model));
    EXPECT_STREQ(POK_INFO_Text, "Error: File invalid.");
    EXPECT_EQ(model.meshes.Count(), 0);
  }
  BASIC3D model;
  char missing[] = "/nonexistent/scene.qel";
  EXPECT_FALSE(QEL_Load(missing, &model));
  EXPECT_EQ(model.meshes.Count(), 0);
}

// The key frames of a scene file go into the temporary record and are released with it (LeakSanitizer).
TEST_F(QelModel, KeyFramesOfTheSceneAreReleased) {
  for (const char* name : {"scene/keys_v1.qel", "scene/keys_v8.qel"}) {
    std::vector<unsigned char> b = ReadFixture(name);
    ASSERT_FALSE(b.empty()) << name;
    BASIC3D model;
    EXPECT_TRUE(QEL_LoadMemory(b.data(), b.size(), &model)) << name;
    EXPECT_EQ(TemporaryQELImport->anim, nullptr);
  }
}

TEST_F(QelModel, SecondImportFreesTheFirstSceneAndKeepsItsMeshes) {
  std::vector<unsigned char> b = qelmodel_Named();
  BASIC3D first, second;
  ASSERT_TRUE(QEL_LoadMemory(b.data(), b.size(), &first));
  ASSERT_TRUE(QEL_LoadMemory(b.data(), b.size(), &second));
  // The first model's meshes are its own copies (ASan sees any use of the freed scene).
  const CObject3D* o = first.meshes.Find(3)->object;
  ASSERT_TRUE(o);
  float sum = 0;
  for (int i = 0; i < o->nVertices; ++i) sum += o->Vertices[i].Stok.x;
  EXPECT_EQ(sum, [&] {
    float s = 0;
    const CObject3D* w = TemporaryQELImport->World[3];
    for (int i = 0; i < w->nVertices; ++i) s += w->Vertices[i].Stok.x;
    return s;
  }());
}

// A scene made here: trees, morph keys and texture slots without a file.
TEST_F(QelModel, TreesMoveToMeshesAndSlotsWithImagesAreListed) {
  QEL* q = new QEL;
  struct Obj {
    const char* name;
    bool tree;
    int keys;
    const char* mesh;
  };
  const Obj objs[] = {{"Body", true, 0, "Body_T0"}, {"Flag (cloth)", false, 2, "Flagcloth_M1"}, {"a.b", false, 0, "ab_2"}};
  for (int i = 0; i < 3; ++i) {
    CObject3D* o = new CObject3D;
    o->Init(3, 1);
    o->Faces[0].Init(0, 1, 2);
    strcpy(o->Name, objs[i].name);
    o->nKeys = objs[i].keys;
    q->World[i] = o;
    if (objs[i].tree) q->WorldTrees[i] = new CTree;
  }
  q->nbWorld = 3;
  CTree* tree = q->WorldTrees[0];
  std::vector<char> rgba(4 * 4 * 4, 9);
  const int slots[] = {2, 7};
  for (int s : slots) q->InitTexture(s, rgba.data(), 4, 4);

  BASIC3D model;
  QEL_ToModel(q, &model);
  for (int i = 0; i < 3; ++i) {
    BASIC3D_Mesh* mesh = model.meshes.Find(i);
    ASSERT_TRUE(mesh);
    EXPECT_STREQ(mesh->name, objs[i].mesh);
    EXPECT_EQ(mesh->tree, objs[i].tree ? tree : nullptr);
  }
  EXPECT_EQ(q->WorldTrees[0], nullptr);
  ASSERT_EQ(model.textures.Count(), 2);
  ASSERT_EQ(model.materials.Count(), 2);
  for (int k = 0; k < 2; ++k) {
    const BASIC3D_TEXTURE* t = model.textures[k];
    EXPECT_EQ(t->id, slots[k]);
    EXPECT_STREQ(t->fileName, std::to_string(slots[k]).c_str());
    EXPECT_EQ(t->option1, 1);
    EXPECT_EQ(t->uvParams[2], 1.0f);
    const BASIC3D_MATERIAL* m = model.materials[k];
    EXPECT_EQ(m->id, slots[k]);
    EXPECT_EQ(m->texture, slots[k]);
    EXPECT_EQ(m->texture2, -1);
    EXPECT_EQ(m->materialValue, -1);
  }
  delete tree;
  q->Clean();
  delete q;
}

TEST(QelModelName, KeepsLettersDigitsDashAndUnderscoreOfSixtyFourCharacters) {
  struct Row {
    const char* fmt;
    const char* name;
    int number;
    const char* expected;
  };
  const std::string sixty(70, 'n');
  const Row rows[] = {
      {"%s_%d", "Wall 1", 3, "Wall1_3"},
      {"%s_T%d", "arm-L.001", 12, "arm-L001_T12"},
      {"%s_M%d", "\xc3\xa9t\xc3\xa9", 0, "t_M0"},
      {"%s_%d", sixty.c_str(), 5, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
  };
  for (const Row& r : rows) {
    char out[80];
    QEL_MeshName(out, sizeof out, r.fmt, r.name, r.number);
    EXPECT_STREQ(out, r.expected) << r.name;
  }
}

}  // namespace
