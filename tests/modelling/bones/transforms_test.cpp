// The object's rotation folded into its mesh and bones, bone moves and mirrors.
#include "modelling/bones/transforms.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/treemirror.h"
#include "tests/support/mesh_helpers.h"

namespace {

// A tree of bones by parent (-1 the root, parents first); the tree owns them.
struct XfTree {
  CTree tree;
  std::vector<CNode*> bones;
  explicit XfTree(const std::vector<int>& parents) {
    for (size_t i = 0; i < parents.size(); ++i) {
      CNode* p = parents[i] < 0 ? nullptr : bones[parents[i]];
      bones.push_back(new CNode(p, (int)i));
      if (p) p->Add(bones.back());
    }
    tree.Root = bones[0];
    tree.GrowMatrices((int)parents.size());
  }
  ~XfTree() {
    tree.Free();
    tree.FreeMatrices();
  }
  void Pose(int k) {
    for (CNode* b : bones) {
      b->Quaternion = b->KeyQuaternion[k];
      b->Euler = b->KeyEuler[k];
      b->Translate = b->KeyTranslate[k];
    }
    tree.MatrixPalette();
  }
};

// World position of vertex v under the tree's Matrices, first two slots, and
// the object's placement.
CVector XfWorld(const CObject3D& o, const CTree& t, int v) {
  const CVertex& p = o.Vertices[v];
  const float w = BoneWeight(p, 0);
  const CVector a = p.Stok * t.Matrices[BoneIndex(p, 0)], b = p.Stok * t.Matrices[BoneIndex(p, 1)];
  CMatrix place;
  place.Id();
  place.RotationDegre(o.Rot);
  place.Translation(o.Coo);
  return (a * w + b * (1.0f - w)) * place;
}

float XfDist(const CVector& a, const CVector& b) { return (a - b).Norme(); }

// The skinned object of the numpy fixture.
struct XfSkinned {
  int nb = 0, nv = 0, nk = 0;
  float radius = 0;
  std::unique_ptr<XfTree> tree;
  Obj obj;
  std::vector<float> world;  // per key and vertex
  bool Load() {
    FILE* f = fopen(VELMORA_FIXTURES "/bones/bone_skinning.bin", "rb");
    if (!f) return false;
    int head[3];
    float place[7];
    bool ok = fread(head, 4, 3, f) == 3 && fread(place, 4, 7, f) == 7;
    nb = head[0], nv = head[1], nk = head[2];
    ok = ok && nb > 0 && nb < 64 && nv > 0 && nv < 1000 && nk == NODE_KEYS;
    std::vector<int> parents(nb);
    std::vector<CVector> pivots(nb);
    for (int b = 0; ok && b < nb; ++b) ok = fread(&parents[b], 4, 1, f) == 1 && fread(&pivots[b], 4, 3, f) == 3;
    if (!ok) return fclose(f), false;
    tree.reset(new XfTree(parents));
    for (int b = 0; ok && b < nb; ++b) {
      CNode* n = tree->bones[b];
      n->Pivot = pivots[b];
      for (int k = 0; ok && k < nk; ++k) {
        float r[10];
        ok = fread(r, 4, 10, f) == 10;
        n->KeyEuler[k].Init(r[0], r[1], r[2]);
        n->KeyQuaternion[k].Init(r[3], r[4], r[5], r[6]);
        n->KeyTranslate[k].Init(r[7], r[8], r[9]);
      }
    }
    obj.Init(nv, 0);
    for (int v = 0; ok && v < nv; ++v) {
      float s[3], w;
      int slot[2];
      ok = fread(s, 4, 3, f) == 3 && fread(slot, 4, 2, f) == 2 && fread(&w, 4, 1, f) == 1;
      obj.Vertices[v].Stok.Init(s[0], s[1], s[2]);
      SetBoneIndex(obj.Vertices[v], 0, (unsigned short)slot[0]);
      SetBoneIndex(obj.Vertices[v], 1, (unsigned short)slot[1]);
      SetBoneWeight(obj.Vertices[v], 0, w);
      SetBoneWeight(obj.Vertices[v], 1, 1.0f - w);
    }
    world.resize((size_t)nk * nv * 3);
    ok = ok && fread(world.data(), 4, world.size(), f) == world.size();
    fclose(f);
    obj.Rot.Init(place[0], place[1], place[2]);
    obj.Coo.Init(place[3], place[4], place[5]);
    radius = place[6];
    return ok;
  }
  CVector Expected(int k, int v) const {
    const float* p = &world[((size_t)k * nv + v) * 3];
    return CVector{p[0], p[1], p[2]};
  }
  // The largest distance over every key and vertex to the fixture's positions.
  float Worst() {
    float worst = 0;
    for (int k = 0; k < nk; ++k) {
      tree->Pose(k);
      for (int v = 0; v < nv; ++v) worst = fmaxf(worst, XfDist(XfWorld(obj, tree->tree, v), Expected(k, v)));
    }
    return worst;
  }
};

}  // namespace

TEST(BoneTransforms, SkinnedPositionsOfEveryKeyStayInWorldSpace) {
  XfSkinned s;
  ASSERT_TRUE(s.Load());
  EXPECT_LT(s.Worst(), 1e-4f * s.radius) << "before: the tree's skinning and numpy agree";
  ASSERT_TRUE(ApplyTransformTree(&s.obj, &s.tree->tree, 500));
  EXPECT_LT(s.Worst(), 1e-4f * s.radius) << "after: the same world positions";
  EXPECT_EQ(s.obj.Rot.x, 0.0f);
  EXPECT_EQ(s.obj.Rot.y, 0.0f);
  EXPECT_EQ(s.obj.Rot.z, 0.0f);
}

// Rot (0, 90, 0): each key's world mesh stays, Rot and every KeyEuler become 0,
// the current pose is key K of the new keys; the noding form reloads key K too.
TEST(BoneTransforms, RotationMadePermanentKnownAnswers) {
  struct Row {
    bool noding;
    int key;
  } rows[] = {{false, 0}, {false, 700}, {true, 3}, {true, 1023}};
  for (const Row& r : rows) {
    XfTree t({-1, 0, 1});
    Obj o;
    BuildCubeOutward(o, -1, 1);
    o.Rot.Init(0, 90, 0);
    for (int v = 0; v < o.nVertices; ++v) SetBoneIndex(o.Vertices[v], 0, (unsigned short)(v % 3));
    for (int v = 0; v < o.nVertices; ++v) SetBoneWeight(o.Vertices[v], 0, 1.0f);
    for (int b = 0; b < 3; ++b) {
      t.bones[b]->Pivot.Init(0.5f * b, 0.25f, -0.5f);
      for (int k = 0; k < NODE_KEYS; ++k) {
        t.bones[b]->KeyEuler[k].Init(0.01f * k, 10.0f * b, -5.0f);
        t.bones[b]->KeyTranslate[k].Init(0.1f * b, 0.001f * k, 0);
      }
    }
    const int probes[] = {0, 1, r.key, 1023};
    std::vector<CVector> before;
    for (int k : probes) {
      t.Pose(k);
      for (int v = 0; v < o.nVertices; ++v) before.push_back(XfWorld(o, t.tree, v));
    }
    if (r.noding)
      ASSERT_TRUE(ApplyTransformNoding(&o, t.bones.data(), 3, r.key));
    else
      ASSERT_TRUE(ApplyTransformTree(&o, &t.tree, r.key));
    EXPECT_EQ(o.Rot.y, 0.0f);
    EXPECT_EQ(o.Modified, 1);
    for (CNode* b : t.bones) {
      EXPECT_EQ(b->Euler.x, 0.0f);
      EXPECT_EQ(b->Quaternion.s, b->KeyQuaternion[r.key].s) << "current pose from key " << r.key;
      EXPECT_EQ(b->Quaternion.y, b->KeyQuaternion[r.key].y);
      EXPECT_EQ(b->Translate.y, b->KeyTranslate[r.key].y);
      for (int k = 0; k < NODE_KEYS; k += 97) {
        EXPECT_EQ(b->KeyEuler[k].x, 0.0f);
        EXPECT_EQ(b->KeyEuler[k].y, 0.0f);
        EXPECT_EQ(b->KeyEuler[k].z, 0.0f);
      }
    }
    size_t i = 0;
    for (int k : probes) {
      t.Pose(k);
      for (int v = 0; v < o.nVertices; ++v, ++i) EXPECT_LT(XfDist(XfWorld(o, t.tree, v), before[i]), 1e-4f) << k;
    }
  }
}

TEST(BoneTransforms, TranslationsMoveEveryPivot) {
  XfTree t({-1, 0, 0, 2});
  ApplyTranslationTree(nullptr, &t.tree, CVector{1, -2, 3});
  for (CNode* b : t.bones) ExpectEq(b->Pivot, {1, -2, 3}, "tree");
  CNode* table[2] = {t.bones[1], nullptr};
  ApplyTranslationNoding(table, 2, CVector{1, 0, 0});
  ExpectEq(t.bones[1]->Pivot, {2, -2, 3}, "table, null slot skipped");
  ExpectEq(t.bones[2]->Pivot, {1, -2, 3}, "outside the table");
}

namespace {

struct XfMirrorCase {
  CVector s;
  bool shift;
  bool done;
  bool treeChanged;
};

}  // namespace

// Mirrors: one negative axis mirrors mesh and tree (the tree left alone with
// Shift); no negative axis or two leave everything unchanged.
TEST(BoneTransforms, MirrorKnownAnswers) {
  const XfMirrorCase rows[] = {
      {{-1, 1, 1}, false, true, true}, {{1, -1, 1}, false, true, true}, {{1, 1, -1}, false, true, true},
      {{-1, 1, 1}, true, true, false}, {{1, 1, 1}, false, false, false}, {{-1, -1, 1}, false, false, false},
      {{-1, -1, -1}, false, false, false},
  };
  for (const XfMirrorCase& r : rows) {
    XfTree t({-1, 0});
    Obj o;
    BuildCubeOutward(o, 0, 2);
    for (CNode* b : t.bones) {
      b->Pivot.Init(1, 2, 3);
      b->Euler.Init(10, 20, 30);
      for (int k = 0; k < NODE_KEYS; ++k) b->KeyEuler[k].Init(10, 20, 30), b->KeyTranslate[k].Init(1, 1, 1);
    }
    const CVector v0 = o.Vertices[1].Stok;
    const double vol = Volume(o);
    EXPECT_EQ(ApplyScalingTreeMulM(&o, &t.tree, r.s, r.shift), r.done);
    const CVector want = r.done ? CVector{v0.x * r.s.x, v0.y * r.s.y, v0.z * r.s.z} : v0;
    ExpectEq(o.Vertices[1].Stok, {want.x, want.y, want.z}, "vertex");
    EXPECT_NEAR(Volume(o), vol, 1e-5) << "faces keep facing outwards";
    const CNode* b = t.bones[1];
    if (!r.treeChanged) {
      ExpectEq(b->Pivot, {1, 2, 3}, "pivot kept");
      ExpectEq(b->KeyEuler[9], {10, 20, 30}, "key kept");
      continue;
    }
    ExpectEq(b->Pivot, {r.s.x, 2 * r.s.y, 3 * r.s.z}, "pivot mirrored");
    ExpectEq(b->KeyTranslate[9], {r.s.x, r.s.y, r.s.z}, "key translation mirrored");
    // The mirrored key is the reflected rotation: S R S with S the mirror.
    CMatrix R, M, S;
    R.Id(), R.RotationDegre(10, 20, 30);
    M.Id(), M.RotationDegre(b->KeyEuler[9]), M.Mq(b->KeyQuaternion[9]);
    S.Id(), S.Scaling(r.s);
    const CMatrix want3 = S * R * S;
    for (int e : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(M.m[e], want3.m[e], 1e-5f) << e;
    EXPECT_EQ(b->KeyQuaternion[9].s, 1.0f);
    EXPECT_EQ(b->Quaternion.s, 1.0f);
  }
}

TEST(BoneTransforms, MirrorTwiceRestoresVerticesAndPivots) {
  XfTree t({-1, 0});
  Obj o;
  BuildCubeOutward(o, 0, 2);
  t.bones[1]->Pivot.Init(0.5f, 1, 1.5f);
  t.bones[1]->KeyEuler[4].Init(15, -25, 40);
  std::vector<CVector> start;
  for (int v = 0; v < o.nVertices; ++v) start.push_back(o.Vertices[v].Stok);
  ASSERT_TRUE(ApplyScalingTreeMulM(&o, &t.tree, CVector{-1, 1, 1}, false));
  ASSERT_TRUE(ApplyScalingTreeMulM(&o, &t.tree, CVector{-1, 1, 1}, false));
  for (int v = 0; v < o.nVertices; ++v) ExpectEq(o.Vertices[v].Stok, {start[v].x, start[v].y, start[v].z}, "vertex");
  ExpectEq(t.bones[1]->Pivot, {0.5f, 1, 1.5f}, "pivot");
  EXPECT_NEAR(t.bones[1]->KeyEuler[4].y, -25.0f, 1e-3f);
}

// Objects whose faces name vertices outside their arrays are refused.
TEST(BoneTransforms, CornersOutsideTheVerticesAreRefused) {
  XfTree t({-1});
  Obj o;
  BuildCubeOutward(o, 0, 1);
  o.Rot.Init(0, 90, 0);
  o.Faces[3].v2 = o.nVertices;
  const CVector v0 = o.Vertices[1].Stok;
  EXPECT_FALSE(ApplyTransformTree(&o, &t.tree, 0));
  EXPECT_FALSE(ApplyTransformNoding(&o, t.bones.data(), 1, 0));
  EXPECT_FALSE(ApplyScalingTreeMulM(&o, &t.tree, CVector{-1, 1, 1}, false));
  ExpectEq(o.Vertices[1].Stok, {v0.x, v0.y, v0.z}, "unchanged");
  EXPECT_EQ(o.Rot.y, 90.0f);
}
