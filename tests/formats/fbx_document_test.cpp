// The FBX document: reset state, lookups by name and id, unique names, the id
// ring, the model tree's forest rule and long chains, face texture renumbering,
// and tables that grow with use up to their capacities.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "formats/fbx_document.h"
#include "mesh/object/object3d.h"

namespace fbx_document_tests {

std::unique_ptr<FBXBinary> NewDoc() { return std::unique_ptr<FBXBinary>(new FBXBinary()); }

// Appends a model: mesh (MeshIndex 0) or limb (-1).
int AddModel(FBXBinary& d, const char* name, long long id, bool mesh) {
  FBXModel& m = d.Models(d.nModels);
  strcpy(m.Name, name);
  m.Id = id;
  m.MeshIndex = mesh ? 0 : -1;
  d.CountModel();
  return d.nModels - 1;
}

void Link(FBXBinary& d, const char* child, const char* parent, long long childId = -1, long long parentId = -1) {
  FBXConnection* c = d.Connections.InsertLast();
  strcpy(c->Child, child);
  strcpy(c->Parent, parent);
  c->ChildId = childId;
  c->ParentId = parentId;
}

TEST(FbxDocument, ResetLeavesAnEmptyDocumentAndRunsTwice) {
  auto d = NewDoc();
  EXPECT_EQ(d->nModels, 0);
  EXPECT_EQ(d->nGeometries + d->nTextures + d->nFbxMaterials + d->nVideos + d->nCurves + d->nCurveNodes, 0);
  EXPECT_EQ(d->LastNullModel, -1);
  EXPECT_EQ(d->ByPolygonVertex, 1);
  EXPECT_EQ(d->RandomIndex, 0);
  // Records made and released by two resets in a row: nothing freed twice (ASan).
  AddModel(*d, "a", 1, true);
  d->Geometries.At(0)[0] = new CObject3D();
  d->Geometries[0]->Init(3, 1);
  d->Textures.At(0)[0] = new FBXTexture();
  d->Clusters.InsertLast();
  d->Reset();
  d->Reset();
  EXPECT_EQ(d->nModels, 0);
  EXPECT_EQ(d->Geometries[0], nullptr);
  EXPECT_EQ(d->Clusters.Count(), 0);
}

TEST(FbxDocument, DocumentAndModelsCostOnlyWhatIsUsed) {
  // The document no longer holds 32768 models with 576 key lists each up front.
  EXPECT_LT(sizeof(FBXBinary), (size_t)1 << 20);
  EXPECT_LT(sizeof(FBXModel), (size_t)4096);
  auto d = NewDoc();
  EXPECT_EQ((int)d->ModelSlots.size(), 0);
  FBXModel& m = d->Models(0);
  EXPECT_EQ(m.FindKeys(FBX_KEYS_RX, 3), nullptr);
  ANM k = {1.0f, 2.0f};
  m.KeysRX(3)->Add(k);
  EXPECT_EQ(m.KeyCount(FBX_KEYS_RX, 3), 1);
  EXPECT_EQ(m.KeyCount(FBX_KEYS_RX, 2), 0);
  EXPECT_EQ(m.Keys(FBX_KEYS_RX, FBX_TAKE_SLOTS), nullptr);
  EXPECT_EQ(m.Keys(FBX_KEY_LISTS, 0), nullptr);
  m.SetDefault(FBX_KEYS_TY, 5, 2.5f);
  EXPECT_FLOAT_EQ(m.Default(FBX_KEYS_TY, 5), 2.5f);
  m.SetDefault(FBX_KEYS_TY, 64, 1.0f);  // outside the slots: ignored
  m.Reset();
  EXPECT_EQ(m.KeyCount(FBX_KEYS_RX, 3), 0);
  EXPECT_EQ(m.MeshIndex, -1);
  EXPECT_EQ(m.Id, -1);
  EXPECT_EQ(m.HasCluster, -1);
  EXPECT_FLOAT_EQ(m.Scaling.y, 1.0f);
}

TEST(FbxDocument, CapacitiesAreLimitsNeverOverruns) {
  auto d = NewDoc();
  EXPECT_EQ(d->Textures.At(FBX_MAX_TEXTURES), nullptr);
  EXPECT_NE(d->Textures.At(FBX_MAX_TEXTURES - 1), nullptr);
  EXPECT_EQ(d->Textures[FBX_MAX_TEXTURES + 5], nullptr);
  EXPECT_EQ(d->FbxMaterials.At(-1), nullptr);
  FBXModel& m = d->Models(0);
  for (int i = 0; i < FBX_MAX_CHILD_LIMBS; ++i) EXPECT_TRUE(m.AddChildLimb(i));
  EXPECT_FALSE(m.AddChildLimb(999));
  EXPECT_EQ(m.nChildLimbs, FBX_MAX_CHILD_LIMBS);
  for (int i = 0; i < FBX_MAX_TEXT_MATERIALS; ++i) EXPECT_TRUE(m.AddTextMaterial(i));
  EXPECT_FALSE(m.AddTextMaterial(999));
  // The slot past the model capacity is a scratch model that is never counted.
  d->nModels = FBX_MAX_MODELS;
  FBXModel& spare = d->Models(FBX_MAX_MODELS);
  strcpy(spare.Name, "x");
  EXPECT_FALSE(d->CountModel());
  EXPECT_EQ(d->nModels, FBX_MAX_MODELS);
  EXPECT_EQ((int)d->ModelSlots.size(), 1);
  d->nModels = 1;
}

TEST(FbxDocument, LookupsByNameAndId) {
  auto d = NewDoc();
  AddModel(*d, "Bone", 10, false);
  AddModel(*d, "Cube", 20, true);
  AddModel(*d, "Cube", 30, true);
  EXPECT_EQ(d->GetModel("Bone"), -1);
  EXPECT_EQ(d->GetLimb("Bone"), 0);
  EXPECT_EQ(d->GetModel("Cube"), 1);
  EXPECT_EQ(d->GetModelById(30, "Cube"), 2);
  EXPECT_EQ(d->GetModelById(99, "Cube"), 1);  // no such id: the name
  EXPECT_EQ(d->GetModelById(10, "none"), -1);  // the limb's id is not a mesh model's
  EXPECT_EQ(d->GetLimbById(10), 0);
  EXPECT_STREQ(d->NamedFromId(30), "Cube");
  EXPECT_STREQ(d->NamedFromId(5), "");

  FBXTexture* t = new FBXTexture();
  strcpy(t->Name, "tex");
  t->Id = -1;
  d->Textures.At(0)[0] = t;
  d->nTextures = 1;
  FBXMaterial* m = new FBXMaterial();
  strcpy(m->Name, "mat");
  d->FbxMaterials.At(0)[0] = m;
  d->nFbxMaterials = 1;
  EXPECT_EQ(d->GetTextureById(-1, "other"), -1);  // a negative stored id never matches
  EXPECT_EQ(d->GetMaterialById(-1, "other"), -1);
  EXPECT_EQ(d->GetTextureById(-1, "tex"), 0);
  EXPECT_EQ(d->GetMaterialById(7, "mat"), 0);
  t->ParentId = 40;
  EXPECT_EQ(d->GetTextureLayeredById(40), 0);

  FBXCluster* c = d->Clusters.InsertLast();
  strcpy(c->Name, "Cl");
  c->Id = 50;
  EXPECT_EQ(d->GetCluster("Cl"), 0);
  EXPECT_EQ(d->GetClusterById(50), 0);
  EXPECT_STREQ(d->ClusterNamedFromId(50), "Cl");
  EXPECT_TRUE(d->isLink("Bone", "Cl"));
  EXPECT_FALSE(d->isLink("Cube", "Bone"));
  EXPECT_TRUE(d->isLinkById(10, 50));
  EXPECT_FALSE(d->isLinkById(20, 10));

  Link(*d, "Cube", "Bone");
  EXPECT_FALSE(d->isRoot(1));
  EXPECT_TRUE(d->isRoot(0));
}

TEST(FbxDocument, ValidNameMakesMeshModelNamesUnique) {
  auto d = NewDoc();
  AddModel(*d, "L", 1, false);
  EXPECT_STREQ(d->ValidName("L"), "L");  // limbs may share names
  EXPECT_EQ(d->NamesChanged, 0);
  AddModel(*d, "N", 2, true);
  AddModel(*d, "N0", 3, true);
  EXPECT_STREQ(d->ValidName("N"), "N1");
  EXPECT_STREQ(d->ValidNameBuffer, "N1");
  EXPECT_EQ(d->NamesChanged, 1);
}

TEST(FbxDocument, RandomRingWrapsAfter16384) {
  auto d = NewDoc();
  const long long first = d->fbxrandomize();
  long long v = first;
  for (int i = 0; i < FBX_RANDOM_IDS; ++i) v = d->fbxrandomize();
  EXPECT_EQ(v, first);
  EXPECT_EQ(d->RandomIndex, 1);
}

TEST(FbxDocument, CreateTreeKeepsAForest) {
  auto d = NewDoc();
  const int a = AddModel(*d, "A", 1, false);
  const int b = AddModel(*d, "B", 2, false);
  const int c = AddModel(*d, "C", 3, true);
  Link(*d, "C", "A");
  Link(*d, "C", "B");  // a second parent
  Link(*d, "A", "C");  // and a cycle
  d->Models(a).Translation.Init(1, 2, 3);
  FBXElement* ea = d->CreateTree(a);
  ASSERT_NE(ea, nullptr);
  ASSERT_EQ(ea->nChildren, 1);
  EXPECT_EQ(ea->Children[0]->Model, c);
  EXPECT_EQ(ea->Children[0]->Parent, ea);
  EXPECT_EQ(ea->Children[0]->nChildren, 0);
  EXPECT_EQ(d->CreateTree(a), nullptr);
  EXPECT_EQ(d->CreateTree(c), nullptr);
  FBXElement* eb = d->CreateTree(b);
  ASSERT_NE(eb, nullptr);
  EXPECT_EQ(eb->nChildren, 0);
  EXPECT_EQ(d->GetAncestor(ea->Children[0]), a);
  EXPECT_FLOAT_EQ(ea->LocalMatrix.m[12], 1.0f);
  EXPECT_FLOAT_EQ(ea->LocalMatrix.m[14], 3.0f);
}

TEST(FbxDocument, CreateTreeRotatesTranslationByPreRotationAndNegatesRotation) {
  auto d = NewDoc();
  const int a = AddModel(*d, "A", 1, false);
  const int b = AddModel(*d, "B", 2, false);
  Link(*d, "", "", 2, 1);  // by id
  FBXModel& ma = d->Models(a);
  ma.Translation.Init(1, 0, 0);
  ma.PreRotation.Init(0, 0, 90);
  ma.Rotation.Init(10, 0, 0);
  d->Models(b).Translation.Init(0, 5, 0);
  FBXElement* e = d->CreateTree(a);
  ASSERT_EQ(e->nChildren, 1);
  CMatrix r;
  r.Id();
  r.RotationDegre(0, 0, 90);
  const CVector want = CVector{1, 0, 0} * r;
  EXPECT_NEAR(ma.Translation.x, want.x, 1e-6);
  EXPECT_NEAR(ma.Translation.y, want.y, 1e-6);
  EXPECT_FLOAT_EQ(ma.Rotation.x, -10.0f);
  const CMatrix w = d->CalcMatrixAncestor(e->Children[0]);
  const CMatrix expect = e->Children[0]->LocalMatrix * e->LocalMatrix;
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(w.m[k], expect.m[k]);
}

TEST(FbxDocument, LongChainCostsNoStack) {
  auto d = NewDoc();
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    AddModel(*d, "", i, false);
    if (i) {
      FBXConnection* c = d->Connections.InsertLast();
      c->ChildId = i;
      c->ParentId = i - 1;
      strcpy(c->Child, "-");
      strcpy(c->Parent, "-");
    }
  }
  FBXElement* root = d->CreateTree(0);
  ASSERT_NE(root, nullptr);
  FBXElement* e = root;
  int depth = 0;
  while (e->nChildren) e = e->Children[0], ++depth;
  EXPECT_EQ(depth, n - 1);
  EXPECT_EQ(d->GetAncestor(e), 0);
}

TEST(FbxDocument, ReplaceTextureObjRenumbersSlots) {
  CObject3D o;
  o.Init(3, 5);
  const short in[5] = {0, 1, 2, 3, -1};
  const short out[5] = {0, 1, 0, 2, -1};
  for (int i = 0; i < 5; ++i) o.Faces[i].nT = in[i];
  ReplaceTextureObj(&o, 2, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(o.Faces[i].nT, out[i]) << i;
  o.Free();
}

}  // namespace fbx_document_tests
