// Morph compilation: one posed, plain copy of a skinned object per key.
#include "modelling/bones/morphcompile.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "keyed_trees.h"
#include "tests/support/mesh_helpers.h"

namespace {

// The copies a compilation returns, released when the test ends.
struct MorphList {
  std::vector<CObject3D*> list;
  ~MorphList() {
    for (CObject3D* o : list) DeleteObject(o);
  }
};

// One triangle (0, 1, 2) on three vertices bound wholly to `bone`; vertex 0 at
// (2, 0, 0) gives radius 2.
void MorphTriangle(Obj& o, unsigned short bone) {
  o.Init(3, 1);
  o.Vertices[0].Stok.Init(2, 0, 0);
  o.Vertices[1].Stok.Init(0, 1, 0);
  o.Vertices[2].Stok.Init(0, 0, 1);
  for (int v = 0; v < 3; ++v) {
    SetBoneIndex(o.Vertices[v], 0, bone);
    SetBoneIndex(o.Vertices[v], 1, bone);
    SetBoneWeight(o.Vertices[v], 0, 1);
    SetBoneWeight(o.Vertices[v], 1, 0);
  }
  o.Faces[0].Init(0, 1, 2);
  o.Coo.Init(10, 20, 30);
  o.Status = 2;
}

TEST(MorphCompile, TwoSlotsMatchNumpySkinningAtEveryKey) {
  PosedFixture fx;
  ASSERT_TRUE(fx.Load(VELMORA_FIXTURES "/bones/bone_morphs.bin"));
  fx.obj.Coo.Init(1, 2, 3);
  MorphList plain, lifted;
  ASSERT_EQ(CompileMorphing(&fx.obj, &fx.tree->tree, 1, fx.nk - 1, false, 4, &plain.list), MORPH_OK);
  ASSERT_EQ(CompileMorphing(&fx.obj, &fx.tree->tree, 1, fx.nk - 1, true, 4, &lifted.list), MORPH_OK);
  ASSERT_EQ((int)plain.list.size(), fx.nk);
  ASSERT_EQ((int)lifted.list.size(), fx.nk);
  for (int k = 0; k < fx.nk; ++k) {
    const CObject3D* m = plain.list[(size_t)k];
    const CObject3D* g = lifted.list[(size_t)k];
    ASSERT_EQ(m->nVertices, fx.nv);
    float top = -1e9f;
    for (int v = 0; v < fx.nv; ++v) {
      EXPECT_LE((m->Vertices[v].Stok - fx.posed[(size_t)k * fx.nv + v]).Norme(), 1e-5f * fx.radius)
          << "key " << k << " vertex " << v;
      if (m->Vertices[v].Stok.y > top) top = m->Vertices[v].Stok.y;
    }
    float gtop = -1e9f;
    for (int v = 0; v < fx.nv; ++v) {
      EXPECT_EQ(g->Vertices[v].Stok.x, m->Vertices[v].Stok.x);
      EXPECT_EQ(g->Vertices[v].Stok.y, m->Vertices[v].Stok.y - top);
      if (g->Vertices[v].Stok.y > gtop) gtop = g->Vertices[v].Stok.y;
    }
    EXPECT_EQ(gtop, 0.0f) << "key " << k << ": the ground form's top is at 0";
    EXPECT_EQ(std::string(m->Name), "Morph" + std::to_string(k));
    EXPECT_FLOAT_EQ(m->Coo.x, 1 + k * fx.obj.CalculateRadius());
    EXPECT_EQ(m->Coo.y, 2);
    EXPECT_EQ(m->Coo.z, 3);
    EXPECT_EQ(m->Layer, 4);
  }
}

TEST(MorphCompile, KnownAnswers) {
  struct Case {
    const char* name;
    int K;
    bool ground;
    int count;
    float lastX;
  };
  // Radius 2, source at x 10.
  const Case cases[] = {
      {"K 0: one Morph0 at the source's place", 0, false, 1, 10},
      {"K 3: x, x + 2, x + 4, x + 6", 3, false, 4, 16},
      {"the ground form spaces them the same", 3, true, 4, 16},
      {"keys cut at 1023", 5000, false, 1024, 10 + 2 * 1023},
      {"a negative key gives key 0", -4, false, 1, 10},
  };
  for (const Case& c : cases) {
    KeyedTree t({-1, 0});
    t.bones[1]->KeyTranslate[0].Init(0, 5, 0);
    Obj o;
    MorphTriangle(o, 1);
    MorphList out;
    ASSERT_EQ(CompileMorphing(&o, &t.tree, 1, c.K, c.ground, 0, &out.list), MORPH_OK) << c.name;
    ASSERT_EQ((int)out.list.size(), c.count) << c.name;
    for (int i = 0; i < c.count; ++i) {
      const CObject3D* m = out.list[(size_t)i];
      EXPECT_EQ(m->Coo.x, 10 + 2.0f * i) << c.name;
      EXPECT_EQ(m->Coo.y, 20) << c.name;
      EXPECT_EQ(m->Status, 0) << c.name;
      char want[32];
      snprintf(want, sizeof want, "Morph%d", i);
      EXPECT_STREQ(m->Name, want) << c.name;
      ASSERT_EQ(m->nFaces, 1);
      EXPECT_EQ(m->Faces[0].v0 == 0 && m->Faces[0].v1 == 1 && m->Faces[0].v2 == 2, false) << "winding reversed";
    }
    EXPECT_EQ(out.list.back()->Coo.x, c.lastX) << c.name;
    // Key 0 lifts bone 1 by 5; later keys leave it in place.
    const float y0 = out.list[0]->Vertices[1].Stok.y;
    EXPECT_EQ(y0, c.ground ? 0.0f : 6.0f) << c.name;
    EXPECT_EQ(o.Vertices[1].Stok.y, 1) << "the source is not moved";
  }
}

TEST(MorphCompile, FirstSlotWeightOneFollowsItsBoneAlone) {
  struct Case {
    const char* name;
    unsigned short a, b;
    float wa, wb;
    CVector want;
  };
  // Bone 1 moves by (2, 0, 0), bone 2 by (0, 4, 0); vertex at the origin.
  const Case cases[] = {
      {"weight 1 on bone 1, any second slot", 1, 2, 1, 7, {2, 0, 0}},
      {"weight 1, second slot naming no bone", 2, 65535, 1, 1, {0, 4, 0}},
      {"half and half; the second weight is not read", 1, 2, 0.5f, 0, {1, 2, 0}},
      {"weight 0 gives all to the second bone", 1, 2, 0, 0.9f, {0, 4, 0}},
      {"a first slot naming no bone keeps its share in place", 65535, 1, 0.5f, 0.5f, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    KeyedTree t({-1, 0, 0});
    t.bones[1]->KeyTranslate[0].Init(2, 0, 0);
    t.bones[2]->KeyTranslate[0].Init(0, 4, 0);
    Obj o;
    o.Init(1, 0);
    o.Vertices[0].Stok.Init(0, 0, 0);
    SetBoneIndex(o.Vertices[0], 0, c.a);
    SetBoneIndex(o.Vertices[0], 1, c.b);
    SetBoneIndex(o.Vertices[0], 2, 65535);
    SetBoneIndex(o.Vertices[0], 3, 0);
    SetBoneWeight(o.Vertices[0], 0, c.wa);
    SetBoneWeight(o.Vertices[0], 1, c.wb);
    SetBoneWeight(o.Vertices[0], 2, 1);
    SetBoneWeight(o.Vertices[0], 3, 1);
    MorphList out;
    ASSERT_EQ(CompileMorphing(&o, &t.tree, 1, 0, false, 0, &out.list), MORPH_OK) << c.name;
    ASSERT_EQ(out.list.size(), 1u);
    const CVector p = out.list[0]->Vertices[0].Stok;
    EXPECT_EQ(p.x, c.want.x) << c.name;
    EXPECT_EQ(p.y, c.want.y) << c.name;
    EXPECT_EQ(p.z, c.want.z) << c.name;
  }
}

TEST(MorphCompile, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    int nbWorld;
    bool corner, noTree;
    int code;
  };
  const Case cases[] = {
      {"two world objects", 2, false, false, MORPH_NOT_SINGLE},
      {"a corner outside the vertex array", 1, true, false, MORPH_REFUSED},
      {"no tree", 1, false, true, MORPH_REFUSED},
  };
  for (const Case& c : cases) {
    KeyedTree t({-1, 0});
    t.bones[1]->KeyTranslate[0].Init(0, 5, 0);
    t.bones[1]->Translate.Init(1, 1, 1);
    Obj o;
    MorphTriangle(o, 1);
    if (c.corner) o.Faces[0].v2 = 9;
    MorphList out;
    EXPECT_EQ(CompileMorphing(&o, c.noTree ? nullptr : &t.tree, c.nbWorld, 3, false, 0, &out.list), c.code)
        << c.name;
    EXPECT_TRUE(out.list.empty()) << c.name;
    EXPECT_EQ(o.Vertices[1].Stok.y, 1) << c.name;
    EXPECT_EQ(o.Status, 2) << c.name;
    EXPECT_EQ(t.bones[1]->Translate.x, 1) << c.name << ": the tree keeps its pose";
  }
  EXPECT_STREQ(MorphCompileMessage(MORPH_NOT_SINGLE), "Generating poses must be single.");
  EXPECT_EQ(MorphCompileMessage(MORPH_OK), nullptr);
}

TEST(MorphCompile, HostileTreesStayBounded) {
  struct Case {
    const char* name;
    int shape;
  };
  const Case cases[] = {
      {"a link cycle below the root", 0},
      {"a bone id past the matrix limit", 1},
      {"a bone with a full child table", 2},
  };
  for (const Case& c : cases) {
    KeyedTree t({-1, 0, 1});
    t.bones[1]->KeyTranslate[0].Init(0, 5, 0);
    std::vector<CNode*> extra;
    if (c.shape == 0) t.bones[2]->Add(t.bones[1]);
    if (c.shape == 1) t.bones[2]->Id = 100000;
    if (c.shape == 2)
      for (int i = 0; i < NODE_MAX_CHILDS + 4; ++i) {
        CNode* n = new CNode(t.bones[2], 3 + i);
        if (t.bones[2]->Add(n)) continue;
        delete n;
      }
    Obj o;
    MorphTriangle(o, 1);
    SetBoneIndex(o.Vertices[2], 0, 65535);
    MorphList out;
    EXPECT_EQ(CompileMorphing(&o, &t.tree, 1, 2, true, 0, &out.list), MORPH_OK) << c.name;
    ASSERT_EQ(out.list.size(), 3u) << c.name;
    EXPECT_EQ(out.list[0]->Vertices[1].Stok.y, 0) << c.name << ": the top is at 0";
    if (c.shape == 1) t.bones[2]->Id = 2;  // let the tree free its bones
  }
}

}  // namespace
