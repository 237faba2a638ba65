// Biped and quadruped templates: every bone's name, parent, children and pivot
// as the tables give them, and the fitting to a box's extents (factors derived
// from the fitting rules), with an object without vertices left alone.
#include "modelling/bones/templates.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "bone_templates.h"

namespace {

struct TemplatesRow {
  const char* name;
  int parent;
  std::vector<int> childs;
  float x, y, z;
};

const std::vector<TemplatesRow> kTemplatesBiped = {
    {"basin", -1, {9, 12, 16}, 0, 5.7f, 3},     {"neck", 8, {2, 5, 15}, 0, -1.9f, 0},
    {"L_shoulder", 1, {3}, 5, -2.8f, 0},        {"L_elbow", 2, {4}, 8, 1.7f, 0},
    {"L_hand", 3, {}, 11.5f, 7.5f, 0},          {"R_shoulder", 1, {6}, -5, -2.8f, 0},
    {"R_elbow", 5, {7}, -8, 1.7f, 0},           {"R_hand", 6, {}, -11.5f, 7.5f, 0},
    {"torso", 16, {1}, 0, -0.5f, -1.5f},        {"R_hip", 0, {10}, -3.5f, 8.2f, 2},
    {"R_knee", 9, {11}, -4, 19.5f, 0.7f},       {"R_foot", 10, {}, -4.5f, 30, -1},
    {"L_hip", 0, {13}, 3.5f, 8.2f, 2},          {"L_knee", 12, {14}, 4, 19.5f, 0.7f},
    {"L_foot", 13, {}, 4.5f, 30, -1},           {"head", 1, {}, 0, -4, 0},
    {"abdomen", 0, {8}, 0, 2, 3},
};

const std::vector<TemplatesRow> kTemplatesQuadriped = {
    {"node0", -1, {1, 16}, 0, 6, 1},       {"node1", 0, {2, 5, 15}, 0, 6, 4.5f},
    {"node2", 1, {3}, 5, 9, 6},            {"node3", 2, {4}, 8, 19.5f, 6},
    {"node4", 3, {}, 11.5f, 30, 7.5f},     {"node5", 1, {6}, -5, 9, 6},
    {"node6", 5, {7}, -8, 19.5f, 6},       {"node7", 6, {}, -11.5f, 30, 7.5f},
    {"node8", 16, {9, 12}, 0, 6, -5},      {"node9", 8, {10}, -3.5f, 9, -7},
    {"node10", 9, {11}, -5, 19.5f, -8},    {"node11", 10, {}, -6.1f, 30, -7},
    {"node12", 8, {13}, 3.5f, 9, -7},      {"node13", 12, {14}, 5, 19.5f, -8},
    {"node14", 13, {}, 6.1f, 30, -7},      {"node15", 1, {}, 0, 5, 7},
    {"node16", 0, {8}, 0, 4.5f, -3},
};

// A box object [lo, hi] (eight corners, one face) placed at `coo`.
CObject3D* TemplatesBox(CVector lo, CVector hi, CVector coo) {
  CObject3D* o = new CObject3D;
  o->Init(8, 1);
  for (int i = 0; i < 8; ++i)
    o->Vertices[i].Stok.Init(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  o->Faces[0].Init(0, 1, 2);
  o->Coo = coo;
  return o;
}

void TemplatesExpectTable(CTree* t, const std::vector<TemplatesRow>& rows, const char* which) {
  ASSERT_EQ(t->NbEntries(), 17) << which;
  ASSERT_EQ(t->MatrixCount, 17) << which;
  EXPECT_EQ(t->Root, BoneTemplateNode(t, 0)) << which;
  for (int id = 0; id < 17; ++id) {
    const TemplatesRow& r = rows[id];
    CNode* n = BoneTemplateNode(t, id);
    ASSERT_NE(n, nullptr) << which << " " << id;
    EXPECT_STREQ(n->Name, r.name) << which << " " << id;
    EXPECT_EQ(n->Prev, r.parent >= 0 ? BoneTemplateNode(t, r.parent) : nullptr) << which << " " << id;
    ASSERT_EQ(n->NbChilds, static_cast<int>(r.childs.size())) << which << " " << id;
    for (size_t c = 0; c < r.childs.size(); ++c) EXPECT_EQ(n->Childs[c]->Id, r.childs[c]) << which << " " << id;
    EXPECT_EQ(n->Pivot.x, r.x) << which << " " << id;
    EXPECT_EQ(n->Pivot.y, r.y) << which << " " << id;
    EXPECT_EQ(n->Pivot.z, r.z) << which << " " << id;
    EXPECT_EQ(n->Quaternion.s, 1) << which << " " << id;
    EXPECT_EQ(t->Matrices[id].m[0], 1) << which;
    EXPECT_EQ(t->Reference[id].m[5], 1) << which;
  }
}

}  // namespace

TEST(BoneTemplates, BipedBonesAsTabled) {
  CTree* t = new CTree;
  t->Biped();
  TemplatesExpectTable(t, kTemplatesBiped, "biped");
  EXPECT_STREQ(t->Root->Name, "basin");
  CNode* neck = BoneTemplateNode(t, 1);
  ASSERT_EQ(neck->NbChilds, 3);
  EXPECT_STREQ(neck->Childs[0]->Name, "L_shoulder");
  EXPECT_STREQ(neck->Childs[1]->Name, "R_shoulder");
  EXPECT_STREQ(neck->Childs[2]->Name, "head");
  BoneTemplateRelease(t);
}

TEST(BoneTemplates, QuadripedBonesAsTabled) {
  CTree* t = new CTree;
  t->Quadriped();
  TemplatesExpectTable(t, kTemplatesQuadriped, "quadruped");
  EXPECT_EQ(BoneTemplateNode(t, 8)->Prev, BoneTemplateNode(t, 16));
  BoneTemplateRelease(t);
}

TEST(BoneTemplates, TemplateOnATreeWithBonesChangesNothing) {
  CTree* t = new CTree;
  t->Quadriped();
  t->Biped();
  EXPECT_STREQ(t->Root->Name, "node0");
  EXPECT_EQ(t->NbEntries(), 17);
  BoneTemplateRelease(t);
}

TEST(BoneTemplates, BipedFactorsFollowTheWiderAxis) {
  // Derived from the fitting rules: x factor 0.95 and z factor 0.11875 when the
  // box is wider in x than deep in z, swapped otherwise; upper body from the
  // smallest y (head joint -4 -> 0.475 x -20), legs from the largest (feet 30
  // -> 0.95 x 40).
  struct Row {
    const char* what;
    CVector lo, hi;
    float lHandX, basinZ, torsoZ, rShoulderX;
  } rows[] = {
      {"x span 20, z span 4", {-10, -20, -2}, {10, 40, 2}, 9.5f, 0.2375f, -0.2375f, -5 * 9.5f / 11.5f},
      {"x span 4, z span 20", {-2, -20, -10}, {2, 40, 10}, 0.2375f, 9.5f, -9.5f, -5 * 0.2375f / 11.5f},
  };
  for (const Row& r : rows) {
    CObject3D* o = TemplatesBox(r.lo, r.hi, CVector{1, 2, 3});
    CTree* t = new CTree;
    t->Biped();
    t->Rotation.Init(5, 5, 5);
    ASSERT_TRUE(FitBiped(o, t)) << r.what;
    EXPECT_EQ(t->Position.x, 1);
    EXPECT_EQ(t->Position.z, 3);
    EXPECT_EQ(t->Rotation.x, 0);
    EXPECT_NEAR(BoneTemplateNode(t, 4)->Pivot.x, r.lHandX, 1e-5f) << r.what;
    EXPECT_NEAR(BoneTemplateNode(t, 0)->Pivot.z, r.basinZ, 1e-5f) << r.what;
    EXPECT_NEAR(BoneTemplateNode(t, 8)->Pivot.z, r.torsoZ, 1e-5f) << r.what;
    EXPECT_NEAR(BoneTemplateNode(t, 5)->Pivot.x, r.rShoulderX, 1e-5f) << r.what;
    EXPECT_NEAR(BoneTemplateNode(t, 15)->Pivot.y, -9.5f, 1e-5f) << r.what;
    EXPECT_NEAR(BoneTemplateNode(t, 11)->Pivot.y, 38.0f, 1e-4f) << r.what;
    EXPECT_NEAR(BoneTemplateNode(t, 14)->Pivot.y, 38.0f, 1e-4f) << r.what;
    BoneTemplateRelease(t);
    o->Free();
    delete o;
  }
}

TEST(BoneTemplates, QuadripedScaledToTheBoxAndShiftedByTwoThirds) {
  // Box 20 x 60 x 10 against the template's 23 x 25.5 x 15.5, then y - 40.
  CObject3D* o = TemplatesBox(CVector{-10, -20, -5}, CVector{10, 40, 5}, CVector{0, 0, 0});
  CTree* t = new CTree;
  t->Quadriped();
  ASSERT_TRUE(FitQuadriped(o, t));
  const float sx = 0.95f * 20 / 23, sy = 0.95f * 60 / 25.5f, sz = 0.95f * 10 / 15.5f;
  struct Row {
    int id;
    float x, y, z;
  } rows[] = {{4, 11.5f, 30, 7.5f}, {10, -5, 19.5f, -8}, {16, 0, 4.5f, -3}};
  for (const Row& r : rows) {
    const CVector& p = BoneTemplateNode(t, r.id)->Pivot;
    EXPECT_NEAR(p.x, r.x * sx, 1e-4f) << r.id;
    EXPECT_NEAR(p.y, r.y * sy - 40, 1e-4f) << r.id;
    EXPECT_NEAR(p.z, r.z * sz, 1e-4f) << r.id;
  }
  BoneTemplateRelease(t);
  o->Free();
  delete o;
}

TEST(BoneTemplates, FittingNeedsVerticesAndATemplate) {
  CObject3D* empty = new CObject3D;
  CObject3D* box = TemplatesBox(CVector{-1, -1, -1}, CVector{1, 1, 1}, CVector{0, 0, 0});
  CTree* t = new CTree;
  t->Biped();
  CTree* bare = new CTree;
  EXPECT_FALSE(FitBiped(empty, t));
  EXPECT_FALSE(FitQuadriped(empty, t));
  EXPECT_FALSE(FitBiped(nullptr, t));
  EXPECT_FALSE(FitBiped(box, nullptr));
  EXPECT_FALSE(FitBiped(box, bare));
  EXPECT_EQ(BoneTemplateNode(t, 4)->Pivot.x, 11.5f);
  BoneTemplateRelease(t);
  delete bare;
  box->Free();
  delete box;
  empty->Free();
  delete empty;
}
