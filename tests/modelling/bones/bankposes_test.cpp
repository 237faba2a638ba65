// Bank poses: a copy of a skinned object posed at a key through two binding
// slots and stood on y 0.
#include "modelling/bones/bankposes.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "tests/support/mesh_helpers.h"

namespace {

// A tree of bones by parent (-1 the root, parents first); keys hold scale 1.
struct BankTree {
  CTree tree;
  std::vector<CNode*> bones;
  explicit BankTree(const std::vector<int>& parents) {
    for (size_t i = 0; i < parents.size(); ++i) {
      CNode* p = parents[i] < 0 ? nullptr : bones[(size_t)parents[i]];
      bones.push_back(new CNode(p, (int)i));
      if (p) p->Add(bones.back());
      for (int k = 0; k < NODE_KEYS; ++k) {
        bones.back()->KeyScale[k].Init(1, 1, 1);
        bones.back()->KeyEuler[k].Init(0, 0, 0);
        bones.back()->KeyTranslate[k].Init(0, 0, 0);
        bones.back()->KeyQuaternion[k].Id();
      }
    }
    tree.Root = bones[0];
  }
  ~BankTree() {
    tree.Free();
    tree.FreeMatrices();
  }
};

struct BankCopy {
  CObject3D* o;
  ~BankCopy() { DeleteObject(o); }
};

// The numpy fixture: a keyed tree and two-slot vertices in their bank pose at each key.
struct BankFixture {
  int nb = 0, nk = 0, nv = 0;
  float radius = 0;
  std::unique_ptr<BankTree> tree;
  Obj obj;
  std::vector<CVector> posed;  // key-major
  bool Load() {
    FILE* f = fopen(VELMORA_FIXTURES "/bones/bone_banks.bin", "rb");
    if (!f) return false;
    int head[3];
    bool ok = fread(head, 4, 3, f) == 3 && fread(&radius, 4, 1, f) == 1;
    nb = head[0], nk = head[1], nv = head[2];
    ok = ok && nb > 0 && nb < 64 && nk > 0 && nk < 16 && nv > 0 && nv < 1000;
    if (!ok) return fclose(f), false;
    std::vector<int> parents((size_t)nb);
    std::vector<float> pivots((size_t)nb * 3), rows((size_t)nb * nk * 10);
    for (int b = 0; ok && b < nb; ++b)
      ok = fread(&parents[(size_t)b], 4, 1, f) == 1 && fread(&pivots[(size_t)b * 3], 4, 3, f) == 3 &&
           fread(&rows[(size_t)b * nk * 10], 4, (size_t)nk * 10, f) == (size_t)nk * 10;
    if (!ok) return fclose(f), false;
    tree.reset(new BankTree(parents));
    for (int b = 0; b < nb; ++b) {
      CNode* n = tree->bones[(size_t)b];
      n->Pivot.Init(pivots[(size_t)b * 3], pivots[(size_t)b * 3 + 1], pivots[(size_t)b * 3 + 2]);
      for (int k = 0; k < nk; ++k) {
        const float* r = &rows[((size_t)b * nk + k) * 10];
        n->KeyEuler[k].Init(r[0], r[1], r[2]);
        n->KeyQuaternion[k].Init(r[3], r[4], r[5], r[6]);
        n->KeyTranslate[k].Init(r[7], r[8], r[9]);
      }
    }
    obj.Init(nv, 0);
    posed.resize((size_t)nk * nv);
    for (int v = 0; ok && v < nv; ++v) {
      float s[3], w[4];
      int slot[4];
      ok = fread(s, 4, 3, f) == 3 && fread(slot, 4, 4, f) == 4 && fread(w, 4, 4, f) == 4;
      obj.Vertices[v].Stok.Init(s[0], s[1], s[2]);
      for (int j = 0; j < 4; ++j) {
        SetBoneIndex(obj.Vertices[v], j, (unsigned short)slot[j]);
        SetBoneWeight(obj.Vertices[v], j, w[j]);
      }
      for (int k = 0; ok && k < nk; ++k) {
        float p[3];
        ok = fread(p, 4, 3, f) == 3;
        posed[(size_t)k * nv + v].Init(p[0], p[1], p[2]);
      }
    }
    fclose(f);
    return ok;
  }
};

TEST(BankPosesTest, TwoSlotPoseMatchesNumpySkinning) {
  BankFixture fx;
  ASSERT_TRUE(fx.Load());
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
  BankTree t({-1});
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
  BankTree t({-1});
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
