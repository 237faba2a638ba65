// The mesh object record: construction values, allocation, release, deep copy
// and the small helpers of the record.
#include "mesh/object/object3d.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <limits>
#include <string>

#include "mesh/booleans/workers.h"
#include "mesh/object/duplicate.h"
#include "mesh/topology/edges.h"

namespace {

// A triangle with one key frame and a key name.
CObject3D* Triangle() {
  CObject3D* o = new CObject3D;
  strcpy(o->Name, "tri");
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(1, 0, 0);
  o->Vertices[2].Stok.Init(0, 1, 0);
  o->Faces[0].Init(0, 1, 2);
  o->SetFaces();
  return o;
}

TEST(Object3D, ConstructionValues) {
  CObject3D o;
  EXPECT_STREQ(o.Name, "");
  EXPECT_EQ(o.nVertices, 0);
  EXPECT_EQ(o.Vertices, nullptr);
  EXPECT_EQ(o.M.m[0], 1.0f);
  EXPECT_EQ(o.M.m[12], 0.0f);
  EXPECT_EQ(o.M2.m[15], 1.0f);
  for (int p : o.Properties) EXPECT_EQ(p, -1);
  EXPECT_EQ(o.Status2, 2);
  EXPECT_EQ(o.Full, 1);
  EXPECT_EQ(o.Modified, 1);
  EXPECT_EQ(o.Radius, -1.0f);
  EXPECT_EQ(o.Lights[0].Att, -1.0f);
  EXPECT_EQ(o.Lights[1].Att, -1.0f);
  EXPECT_EQ(o.Lights[0].Shadow, 1);
  EXPECT_EQ(o.Lights[1].Shadow, 0);
  EXPECT_EQ(o.ExtF4, -666.0f);
  EXPECT_EQ(o.Lod, 1.0f);
  EXPECT_EQ(o.ExtF6, 1.0f);
  for (int v : {o.TempFile, o.ExtI8, o.Impostor, o.Collider, o.ExtI12, o.SmoothWindow, o.ExtI15, o.nTexList})
    EXPECT_EQ(v, -1);
  for (short v : o.PassValues) EXPECT_EQ(v, -1);
  EXPECT_EQ(o.Physic.pob, nullptr);
  EXPECT_EQ(o.Physic.sphereTree, nullptr);
}

TEST(Object3D, InitAndFree) {
  CObject3D o;
  o.Status = 7;
  o.Init(0, 0);
  EXPECT_EQ(o.nVertices, 0);
  EXPECT_EQ(o.Status, 0);
  o.Free();
  o.Status = 7;
  o.Init2(4, 2, 99);
  EXPECT_EQ(o.Status, 7);
  ASSERT_NE(o.Vertices, nullptr);
  EXPECT_EQ(o.Vertices[3].flags, 0);
  EXPECT_EQ(o.Faces[1].ref, 0);
  EXPECT_EQ(o.Faces[1].nT, 0);
  o.nKeys = 2;
  o.Keys[0] = new CShortVertex[4];
  o.Keys[1] = new CShortVertex[4];
  o.AnimString = static_cast<char*>(calloc(8, 1));
  o.EdgesD = new EdgeListD;
  o.EdgesD->Init(10);
  o.child1 = Triangle();
  o.Free();
  EXPECT_EQ(o.nVertices, 0);
  EXPECT_EQ(o.nKeys, 0);
  EXPECT_EQ(o.Vertices, nullptr);
  EXPECT_EQ(o.AnimString, nullptr);
  EXPECT_EQ(o.EdgesD, nullptr);
  EXPECT_EQ(o.child1, nullptr);
  o.Free();  // twice is harmless
}

TEST(Object3D, FreeOfASleepingObjectReleasesOnlyThePackedData) {
  CObject3D o;
  o.Packed = malloc(16);
  o.TempFile = 3;
  strcpy(o.Name, "sleeper");
  o.Free();
  EXPECT_EQ(o.Packed, nullptr);
  EXPECT_EQ(o.TempFile, 3);
  EXPECT_STREQ(o.Name, "sleeper");
}

TEST(Object3D, FreeReleasesVertexBuffersThroughTheHook) {
  static int released = 0;
  released = 0;
  FreeVBHook = [](CVertexBuffer*) { ++released; };
  CObject3D o;
  int a, b;
  o.VB = reinterpret_cast<CVertexBuffer*>(&a);
  o.VB2 = reinterpret_cast<CVertexBuffer*>(&b);
  o.Free();
  EXPECT_EQ(released, 2);
  EXPECT_EQ(o.VB, nullptr);
  EXPECT_EQ(o.VB2, nullptr);
  FreeVBHook = nullptr;
}

TEST(Object3D, Duplicate2CopiesGeometryAndTheListedValues) {
  CObject3D* o = Triangle();
  o->nKeys = 1;
  o->Keys[0] = new CShortVertex[3];
  o->Keys[0][2].InitStok(5, 6, 7);
  o->AnimString = static_cast<char*>(calloc(8, 1));
  strcpy(o->AnimString, "walk");
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(10, 20, 30);
  for (int i = 0; i < 32; ++i) o->Properties[i] = i;
  o->Status = 4;
  o->Status5 = 9;
  o->Layer = 2;
  o->Impostor = 5;
  o->Radius = 3.0f;
  o->Modified = 0;
  o->F012 = 1;
  o->M.Translation(1, 1, 1);

  CObject3D* d = o->Duplicate2();
  EXPECT_STREQ(d->Name, "tri");
  ASSERT_EQ(d->nVertices, 3);
  EXPECT_NE(d->Vertices, o->Vertices);
  EXPECT_EQ(d->Vertices[1].Stok.x, 1.0f);
  EXPECT_EQ(d->Faces[0].v[2], &d->Vertices[2]);
  EXPECT_EQ(d->Keys[0][2].Stok.z, 7.0f);
  EXPECT_STREQ(d->AnimString, "walk");
  EXPECT_EQ(d->Coo.z, 3.0f);
  EXPECT_EQ(d->Rot.y, 20.0f);
  EXPECT_EQ(d->Properties[15], 15);
  EXPECT_EQ(d->Properties[16], -1);
  EXPECT_EQ(d->Status, 4);
  EXPECT_EQ(d->Status5, 0);
  EXPECT_EQ(d->Layer, 2);
  EXPECT_EQ(d->Impostor, 5);
  EXPECT_EQ(d->Radius, -1.0f);
  EXPECT_EQ(d->Modified, 1);
  EXPECT_EQ(d->F012, 0);
  EXPECT_EQ(d->M.m[12], 0.0f);

  // By value: the same copy, owning its arrays.
  CObject3D v = o->Duplicate();
  EXPECT_EQ(v.nFaces, 1);
  EXPECT_EQ(v.Faces[0].v[1], &v.Vertices[1]);
  v.Free();
  DeleteObject(d);
  DeleteObject(o);
}

// Taking the records gives what the copy gives, byte for byte, and the source goes.
TEST(Object3D, DuplicateTakingGivesTheCopysRecordsAndValues) {
  auto make = [] {
    CObject3D* o = Triangle();
    o->nKeys = 1;
    o->Keys[0] = new CShortVertex[3]();
    o->Keys[0][2].InitStok(5, 6, 7);
    o->Coo.Init(1, 2, 3);
    o->Status = 4;
    o->Radius = 3.0f;
    o->F012 = 1;
    o->Vertices[1].tag2 = 8;
    o->Faces[0].nT = 3;
    return o;
  };
  CObject3D* source = make();
  CObject3D* copied = source->Duplicate2();
  const CVertex* records = source->Vertices;
  CObject3D* taken = DuplicateTaking(make());
  CObject3D* takenFromSource = DuplicateTaking(source);  // source is deleted
  EXPECT_EQ(takenFromSource->Vertices, records);
  for (CObject3D* t : {taken, takenFromSource}) {
    ASSERT_EQ(t->nVertices, copied->nVertices);
    ASSERT_EQ(t->nFaces, copied->nFaces);
    EXPECT_EQ(memcmp(t->Vertices, copied->Vertices, sizeof(CVertex) * 3), 0);
    EXPECT_EQ(t->Faces[0].v0, copied->Faces[0].v0);
    EXPECT_EQ(t->Faces[0].nT, 3);
    EXPECT_EQ(t->Faces[0].v[2], &t->Vertices[2]);
    EXPECT_EQ(t->Keys[0][2].Stok.z, 7.0f);
    EXPECT_EQ(t->Coo.z, 3.0f);
    EXPECT_EQ(t->Status, copied->Status);
    EXPECT_EQ(t->Radius, copied->Radius);
    EXPECT_EQ(t->F012, copied->F012);
  }
  EXPECT_EQ(DuplicateTaking(nullptr), nullptr);
  DeleteObject(taken);
  DeleteObject(takenFromSource);
  DeleteObject(copied);
}

TEST(Object3D, NamingAndKeyNameLength) {
  char dst[OBJECT_NAME_SIZE];
  std::string n127(127, 'n'), n128(128, 'n');
  naming(dst, n127.c_str());
  EXPECT_EQ(std::string(dst), n127);
  naming(dst, n128.c_str());
  EXPECT_STREQ(dst, "OBJ");

  CObject3D o;
  EXPECT_EQ(anim_stringlen(&o), 0);
  o.AnimString = static_cast<char*>(calloc(16, 1));
  memcpy(o.AnimString, "a\0bc\0d\0", 8);
  EXPECT_EQ(anim_stringlen(&o), 1);  // no keys: the plain string
  o.nKeys = 3;
  EXPECT_EQ(anim_stringlen(&o), 6);
  o.nKeys = 0;
  o.Free();

  // One property text on an object of three keys: two empty names follow it,
  // so that the walk stays inside the text.
  CObject3D keyed;
  keyed.Init(1, 0);
  keyed.AnimString = strdup("IMPOSTOR");
  PadTextToKeyNames(&keyed, 3);
  keyed.nKeys = 3;
  EXPECT_EQ(anim_stringlen(&keyed), 10);
  EXPECT_STREQ(keyed.AnimString, "IMPOSTOR");
  keyed.nKeys = 0;
  PadTextToKeyNames(&keyed, 1);  // one key: the text as it is
  EXPECT_STREQ(keyed.AnimString, "IMPOSTOR");
  keyed.Free();
}

TEST(Object3D, SmallHelpers) {
  EXPECT_TRUE(__nanish(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(__nanish(-std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(__nanish(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(__nanish(-std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(__nanish(1.0f));

  CObject3D empty;
  ResetWO(&empty);
  EXPECT_EQ(empty.Mini.x, 10000000.0f);
  EXPECT_EQ(empty.Maxi.z, -10000000.0f);

  CObject3D* t = Triangle();
  t->Faces[0].tag = 3;
  t->Faces[0].tag2 = 4;
  t->Modified = 0;
  ResetWO(t);
  EXPECT_EQ(t->Faces[0].tag, 0);
  EXPECT_EQ(t->Faces[0].tag2, 0);
  EXPECT_EQ(t->Modified, 1);
  EXPECT_EQ(t->Maxi.x, 1.0f);
  EXPECT_EQ(t->Mini.y, 0.0f);
  t->FillTexture(70000);
  EXPECT_EQ(t->Faces[0].nT, 4464);
  DeleteObject(t);

  SetLightMapSize(32);
  EXPECT_EQ(SIZE_LIGHTMAPS, 32);
  SetLightMapSize(16);
}

// A large mesh is scanned in ranges on the running call's workers: a bad
// corner in the first, a middle or the last face is found alone and on a pool.
TEST(Object3D, CornerCheckFindsABadCornerInAnyRange) {
  const int n = 100000;
  CObject3D o;
  o.Init(3, n);
  for (int i = 0; i < n; ++i) o.Faces[i].Init(0, 1, 2);
  const int workers = BooleanWorkers();
  SetBooleanWorkers(4);
  for (bool pooled : {false, true}) {
    CWorkerScope pool(pooled ? 4 : 1);
    EXPECT_TRUE(AllFaceCornersValid(o)) << pooled;
    for (int bad : {0, n / 2 + 7, n - 1})
      for (int value : {3, -1}) {
        o.Faces[bad].v2 = value;
        EXPECT_FALSE(AllFaceCornersValid(o)) << pooled << " face " << bad << " corner " << value;
        o.Faces[bad].v2 = 2;
      }
  }
  SetBooleanWorkers(workers);
  o.Free();
}

TEST(Object3D, DeleteObjectReleasesThePhysicsBody) {
  CObject3D* o = Triangle();
  o->Physic.pob = new CPOB{};
  o->Physic.pob->first = new CPOB{};
  o->Physic.sphereTree = new CSphereTree{0, static_cast<CSphereNode*>(malloc(sizeof(CSphereNode) * 2)), 0};
  DeleteObject(o);  // the leak checker holds the rest
}

}  // namespace
