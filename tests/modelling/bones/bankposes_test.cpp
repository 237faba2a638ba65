// Bank poses: a copy of a skinned object posed at a key through two binding
// slots and stood on y 0.
#include "modelling/bones/bankposes.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "keyed_trees.h"
#include "tests/support/mesh_helpers.h"

namespace {

struct BankCopy {
  CObject3D* o;
  ~BankCopy() { DeleteObject(o); }
};

TEST(BankPosesTest, TwoSlotPoseMatchesNumpySkinning) {
  PosedFixture fx;
  ASSERT_TRUE(fx.Load(VELMORA_FIXTURES "/bones/bone_banks.bin"));
  fx.obj.Coo.Init(3, 4, 5);
  for (int k = 0; k < fx.nk; ++k) {
    BankCopy d{BankPose(&fx.obj, &fx.tree->tree, k)};
    ASSERT_NE(d.o, nullptr);
    ASSERT_EQ(d.o->nVertices, fx.nv);
    char name[32];
    snprintf(name, sizeof name, "Morph%d", k);
    EXPECT_STREQ(d.o->Name, name);
    EXPECT_EQ(d.o->Status, 0);
    EXPECT_FLOAT_EQ(d.o->Coo.Norme(), 0.0f);
    EXPECT_FLOAT_EQ(d.o->Rot.Norme(), 0.0f);
    for (int v = 0; v < fx.nv; ++v) {
      const CVector want = fx.posed[(size_t)k * fx.nv + v];
      EXPECT_LE((d.o->Vertices[v].Stok - want).Norme(), 1e-5f * fx.radius) << "key " << k << " vertex " << v;
    }
  }
}

TEST(BankPosesTest, WindingReversedAndUnknownBonesLeaveTheirShare) {
  // One bone at rest; vertex 2 names no bone of the tree (65535) in both slots.
  KeyedTree t({-1});
  Obj o;
  o.Init(3, 1);
  o.Vertices[0].Stok.Init(0, 1, 0);
  o.Vertices[1].Stok.Init(1, 3, 0);
  o.Vertices[2].Stok.Init(0, 2, 1);
  for (int v = 0; v < 3; ++v) {
    SetBoneIndex(o.Vertices[v], 0, v == 2 ? 65535 : 0);
    SetBoneIndex(o.Vertices[v], 1, v == 2 ? 65535 : 0);
    SetBoneWeight(o.Vertices[v], 0, 0.75f);
    SetBoneWeight(o.Vertices[v], 1, 0.25f);
  }
  o.Faces[0].Init(0, 1, 2);
  BankCopy d{BankPose(&o, &t.tree, 12)};
  ASSERT_NE(d.o, nullptr);
  EXPECT_STREQ(d.o->Name, "Morph12");
  const float want[3][3] = {{0, -2, 0}, {1, 0, 0}, {0, -1, 1}};
  for (int v = 0; v < 3; ++v) {
    EXPECT_FLOAT_EQ(d.o->Vertices[v].Stok.x, want[v][0]) << v;
    EXPECT_FLOAT_EQ(d.o->Vertices[v].Stok.y, want[v][1]) << v;
    EXPECT_FLOAT_EQ(d.o->Vertices[v].Stok.z, want[v][2]) << v;
  }
  EXPECT_EQ(d.o->Faces[0].v0, 0);
  EXPECT_EQ(d.o->Faces[0].v1, 2);
  EXPECT_EQ(d.o->Faces[0].v2, 1);
}

TEST(BankPosesTest, RefusalsGiveNoCopy) {
  KeyedTree t({-1});
  Obj o;
  o.Init(3, 1);
  o.Faces[0].Init(0, 1, 7);  // a corner outside the vertex array
  EXPECT_EQ(BankPose(&o, &t.tree, 0), nullptr);
  CTree empty;
  Obj ok;
  ok.Init(1, 0);
  EXPECT_EQ(BankPose(&ok, &empty, 0), nullptr);
  EXPECT_EQ(BankPose(nullptr, &t.tree, 0), nullptr);
}

}  // namespace
