// Bank import: the chosen meshes merged in world coordinates (each mesh's
// placement applied) into the current bank slot, the MD2 frame chosen first,
// the edit-log block, a selection past the builder's capacity and the slot
// kept when nothing is merged.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/modelio/bankimport.h"
#include "editor/state/banks.h"
#include "editor/state/editlog.h"
#include "editor/state/extra_drawing.h"  // BANK_OBJ_NUMBER
#include "formats/basic3d.h"
#include "formats/import.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"

namespace {

const char kBankLimit[] = "infos You can not apply this without overpassing face and vertex limitation.";

// nv vertices at (i, i % 2, 0.5), nf faces cycling over them.
CObject3D* BankStrip(int nv, int nf) {
  CObject3D* o = new CObject3D;
  o->Init(nv, nf);
  for (int i = 0; i < nv; i++) o->Vertices[i].Stok = CVector{(float)i, (float)(i % 2), 0.5f};
  for (int f = 0; f < nf; f++) {
    const int k = f % (nv - 2);
    o->Faces[f].Init(k, k + 1, k + 2);
  }
  return o;
}

std::vector<std::string> BankLog() {
  std::vector<std::string> lines;
  for (int i = 0; i < nScriptEdit_Log; i++) lines.push_back(ScriptEdit_Log[i]);
  return lines;
}

int BankLogCount(const char* line) {
  int n = 0;
  for (int i = 0; i < kit::LogCount(); i++) n += strcmp(kit::LogLineAt(i), line) == 0;
  return n;
}

class BankImport : public ::testing::Test {
 protected:
  void SetUp() override {
    Import.Free();
    initLisBox();
    MD2 = XML = f3DS = 0;
    IMPORT_MERGEALL = 1;
    BANK_OBJ_NUMBER = 2;
    ScriptEditLogReset();
    kit::ClearLog();
  }
  void TearDown() override {
    Import.Free();
    initLisBox();
    ScriptEditLogReset();
    DeleteObject(MD2_OBJECT);
    MD2_OBJECT = nullptr;
    MD2 = 0;
    for (CObject3D*& o : Bank_Object) {
      DeleteObject(o);
      o = nullptr;
    }
  }
  // A root mesh at position p, listed unchosen.
  void AddMesh(int key, const char* name, CObject3D* o, CVector p) {
    BASIC3D_Mesh* m = Import.GetMeshByKey(key);
    m->name = strdup(name);
    m->object = o;
    m->parent = -1;
    m->position = p;
    m->rotation.Id();
    listbox_addstring(name);
  }
};

TEST_F(BankImport, ChosenMeshesMergeInWorldCoordinates) {
  AddMesh(1, "hull", BankStrip(100, 98), CVector{10, 0, 0});
  AddMesh(2, "unchosen", BankStrip(7, 5), CVector{0, 0, 0});
  AddMesh(3, "mast", BankStrip(200, 198), CVector{0, 5, -3});
  selectSub(0, 1);
  selectSub(2, 1);
  Bank_Object[2] = BankStrip(3, 1);

  ImportBankSubClassFile("/models/boat.obj");

  const CObject3D* o = Bank_Object[2];
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->nVertices, 300);
  EXPECT_EQ(o->nFaces, 98 + 198);
  // The file's y and z are negated, then the placement, whose y and z columns
  // are negated too: (x, y, z) at (tx, ty, tz) lands at (x + tx, y - ty, z - tz).
  for (int i = 0; i < 300; i++) {
    const bool hull = i < 100;
    const int k = hull ? i : i - 100;
    const CVector t = hull ? CVector{10, 0, 0} : CVector{0, 5, -3};
    const CVector& p = o->Vertices[i].Stok;
    ASSERT_FLOAT_EQ(p.x, k + t.x) << i;
    ASSERT_FLOAT_EQ(p.y, k % 2 - t.y) << i;
    ASSERT_FLOAT_EQ(p.z, 0.5f - t.z) << i;
  }
  EXPECT_EQ(BankLog(), (std::vector<std::string>{"IMPORTBANK OPEN (/models/boat.obj)", "IMPORTBANK GET (hull)",
                                                 "IMPORTBANK GET (mast)", "IMPORTBANK CLOSE"}));
  EXPECT_EQ(Import.meshes.Count(), 0);
  EXPECT_EQ(BankLogCount(kBankLimit), 0);
}

// FBX meshes keep their file placement out and are turned over one by one; XML
// and 3DS meshes keep the file's axes and skip the placement.
TEST_F(BankImport, FileKindsDecideAxesPlacementAndWinding) {
  struct Row {
    const char* path;
    int xml, f3ds;
    float sign;     // of y and z
    bool reversed;  // corners 1 and 2 exchanged
  } rows[] = {{"m.fbx", 0, 0, -1, true}, {"m.dae", 1, 0, 1, false}, {"m.3ds", 0, 1, 1, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    SetUp();
    XML = r.xml;
    f3DS = r.f3ds;
    AddMesh(1, "part", BankStrip(5, 3), CVector{10, 20, 30});
    selectSub(0, 1);
    ImportBankSubClassFile(r.path);
    const CObject3D* o = Bank_Object[2];
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nVertices, 5);
    ASSERT_EQ(o->nFaces, 3);
    for (int i = 0; i < 5; i++) {
      EXPECT_FLOAT_EQ(o->Vertices[i].Stok.x, (float)i);
      EXPECT_FLOAT_EQ(o->Vertices[i].Stok.y, r.sign * (i % 2));
      EXPECT_FLOAT_EQ(o->Vertices[i].Stok.z, r.sign * 0.5f);
    }
    for (int f = 0; f < 3; f++) {
      EXPECT_EQ(o->Faces[f].v0, f);
      EXPECT_EQ(o->Faces[f].v1, r.reversed ? f + 2 : f + 1);
      EXPECT_EQ(o->Faces[f].v2, r.reversed ? f + 1 : f + 2);
    }
    TearDown();
  }
}

TEST_F(BankImport, MeshesPastTheCapacityAreRefusedWithOneMessage) {
  AddMesh(1, "a", BankStrip(3, 30000), CVector{0, 0, 0});
  AddMesh(2, "b", BankStrip(3, 30000), CVector{0, 0, 0});
  AddMesh(3, "c", BankStrip(3, BANK_IMPORT_FACES), CVector{0, 0, 0});
  AddMesh(4, "d", BankStrip(4, 10), CVector{0, 0, 0});
  for (int i = 0; i < 4; i++) selectSub(i, 1);

  ImportBankSubClassFile("big.obj");

  const CObject3D* o = Bank_Object[2];
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->nVertices, 3 + 4);
  EXPECT_EQ(o->nFaces, 30000 + 10);
  EXPECT_EQ(BankLogCount(kBankLimit), 1);
}

TEST_F(BankImport, NothingMergedKeepsTheSlotObjectWithItsMarksCleared) {
  struct Row {
    const char* what;
    int chosen;  // list entry, -1 none
    int mergeAll;
    std::vector<std::string> log;
  } rows[] = {
      {"nothing chosen", -1, 1, {"IMPORTBANK CLOSE"}},
      {"without merge-all", 0, 0, {"IMPORTBANK OPEN (m.obj)", "IMPORTBANK GET (part)", "IMPORTBANK CLOSE"}},
      {"chosen part without mesh", 1, 1, {"IMPORTBANK OPEN (m.obj)", "IMPORTBANK GET (ghost)", "IMPORTBANK CLOSE"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    AddMesh(1, "part", BankStrip(5, 3), CVector{0, 0, 0});
    listbox_addstring("ghost");
    if (r.chosen >= 0) selectSub(r.chosen, 1);
    IMPORT_MERGEALL = r.mergeAll;
    CObject3D* kept = BankStrip(4, 2);
    for (int i = 0; i < 4; i++) kept->Vertices[i].tag = kept->Vertices[i].tag2 = 5;
    for (int i = 0; i < 2; i++) kept->Faces[i].tag = kept->Faces[i].tag2 = 6;
    Bank_Object[2] = kept;

    ImportBankSubClassFile("m.obj");

    ASSERT_EQ(Bank_Object[2], kept);
    for (int i = 0; i < 4; i++) EXPECT_EQ(kept->Vertices[i].tag | kept->Vertices[i].tag2, 0);
    for (int i = 0; i < 2; i++) EXPECT_EQ(kept->Faces[i].tag | kept->Faces[i].tag2, 0);
    EXPECT_EQ(BankLog(), r.log);
    EXPECT_EQ(Import.meshes.Count(), 0);
    TearDown();
  }
}

TEST_F(BankImport, FramesTakeTheFirstChosenPose) {
  // Three frames: key k holds vertex i at (i, k, 10 k).
  CObject3D* md2 = BankStrip(3, 1);
  md2->nKeys = 3;
  for (int k = 0; k < 3; k++) {
    md2->Keys[k] = new CShortVertex[3]();
    for (int i = 0; i < 3; i++) md2->Keys[k][i].Stok = CVector{(float)i, (float)k, 10.0f * k};
  }
  const char names[] = "stand01\0run01\0jump01";
  md2->AnimString = static_cast<char*>(calloc(sizeof names, 1));
  memcpy(md2->AnimString, names, sizeof names);
  MD2_OBJECT = md2;
  MD2 = 1;
  for (const char* n : {"stand01", "run01", "jump01"}) listbox_addstring(n);
  selectSub(1, 1);
  selectSub(2, 1);

  ImportBankSubClassFile("hero.md2");

  const CObject3D* o = Bank_Object[2];
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o, MD2_OBJECT);
  EXPECT_EQ(o->nKeys, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_FLOAT_EQ(o->Vertices[i].Stok.y, 1.0f) << i;
    EXPECT_FLOAT_EQ(o->Vertices[i].Stok.z, 10.0f) << i;
  }
  EXPECT_TRUE(BankLog().empty());
}

}  // namespace
