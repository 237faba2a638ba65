// Automatic bone naming: the biped names of a figure standing along x or z,
// either orientation, the side chains off the upper half, the missing torso or
// basin, re-rooting at the basin, the plain names back, and damaged trees.
#include "modelling/bones/bonenaming.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace bonenaming_test {

// One bone: its parent row (-1 for the root) and pivot; the row is its Id.
struct NmRow {
  int parent;
  float x, y, z;
};

// A tree built from rows (children in row order) and an object whose
// vertices span y 0 to 10 (y grows downward: head near 0, feet near 10).
struct NmFigure {
  CTree tree;
  std::vector<std::unique_ptr<CNode>> bones;
  CObject3D obj;
  explicit NmFigure(const std::vector<NmRow>& rows, bool withMesh = true) {
    for (size_t i = 0; i < rows.size(); ++i) {
      bones.emplace_back(new CNode(nullptr, static_cast<int>(i)));
      bones[i]->SetPivot(rows[i].x, rows[i].y, rows[i].z);
    }
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].parent >= 0) {
        bones[rows[i].parent]->Add(bones[i].get());
        bones[i]->Prev = bones[rows[i].parent].get();
      } else {
        tree.Root = bones[i].get();
      }
    if (withMesh) {
      obj.Init(3, 0);
      const float ys[3] = {0, 10, 4};
      for (int i = 0; i < 3; ++i) {
        obj.Vertices[i].Stok.Init(0, ys[i], 0);
        const unsigned short ids[4] = {0, 0, 0, 0};
        SetBoneIndices(obj.Vertices[i], ids);
      }
    }
  }
  ~NmFigure() { obj.Free(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& b : bones) out.push_back(b->Name);
    return out;
  }
};

// Basin 0, spine 1, torso 2, neck 3, head 4, then two arms of `arm` bones at
// y 2.8 (x from +-0.5 outward), two legs of three bones at x +-0.5. With root,
// the basin hangs under an extra root (row after the legs) beside a tail.
std::vector<NmRow> NmHumanoid(int arm, bool root = false) {
  std::vector<NmRow> r = {{root ? 9999 : -1, 0, 5, 0}, {0, 0, 4, 0}, {1, 0, 3, 0}, {2, 0, 2, 0}, {3, 0, 1, 0}};
  for (float side : {1.0f, -1.0f})
    for (int k = 0; k < arm; ++k)
      r.push_back({k ? static_cast<int>(r.size()) - 1 : 2, side * (0.5f + k), 2.8f, 0});
  for (float side : {0.5f, -0.5f})
    for (int k = 0; k < 3; ++k) r.push_back({k ? static_cast<int>(r.size()) - 1 : 0, side, 5.5f + 2 * k, 0});
  if (root) {
    r[0].parent = static_cast<int>(r.size());
    r.push_back({-1, 0, 6, 0});
    r.push_back({static_cast<int>(r.size()) - 1, 0, 7, 0});
  }
  return r;
}

// The same figure lying along z.
std::vector<NmRow> NmAlongZ(std::vector<NmRow> rows) {
  for (NmRow& r : rows) r.z = r.x, r.x = 0;
  return rows;
}

std::vector<std::string> NmSwapSides(std::vector<std::string> names) {
  for (std::string& n : names)
    if (n.size() > 2 && n[1] == '_' && (n[0] == 'L' || n[0] == 'R')) n[0] = n[0] == 'L' ? 'R' : 'L';
  return names;
}

const std::vector<std::string> kNmFourBoneArms = {
    "basin",  "abdomen", "torso",  "neck",       "head",       "L_clavicle", "L_shoulder",
    "L_elbow", "L_hand",  "R_clavicle", "R_shoulder", "R_elbow", "R_hand",     "L_hip",
    "L_knee", "L_foot",  "R_hip",  "R_knee",     "R_foot"};

// Along z, A turns z into -x (row vectors: x' = x cos 90 - z sin 90), so the
// +z limbs are on the negative side.
TEST(BoneNaming, FigureNamesBySideAndOrientation) {
  struct Case {
    const char* what;
    bool alongZ;
    int mirrored;
    bool swapped;
  } cases[] = {
      {"x, Biped Node Names", false, 0, false},
      {"x, Orientation -XZ", false, 1, true},
      {"z, Biped Node Names", true, 0, true},
      {"z, Orientation -XZ", true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NmFigure f(c.alongZ ? NmAlongZ(NmHumanoid(4)) : NmHumanoid(4));
    EXPECT_EQ(BipedNodeNames(&f.obj, &f.tree, c.mirrored), 0);
    EXPECT_EQ(f.Names(), c.swapped ? NmSwapSides(kNmFourBoneArms) : kNmFourBoneArms);
    EXPECT_EQ(f.tree.Root, f.bones[0].get());
    EXPECT_EQ(f.tree.Applied, 0);
  }
}

TEST(BoneNaming, SecondRunWithOtherOrientationSwapsEverySide) {
  NmFigure f(NmHumanoid(4));
  EXPECT_EQ(BipedNodeNames(&f.obj, &f.tree, 0), 0);
  EXPECT_EQ(BipedNodeNames(&f.obj, &f.tree, 1), 0);
  EXPECT_EQ(f.Names(), NmSwapSides(kNmFourBoneArms));
}

TEST(BoneNaming, ArmRunLengths) {
  // Arms of n bones: a run of n - 1 single-child bones. Positive: 2 gives
  // shoulder, elbow, hand; 3 or more clavicle to hand on the first four.
  // Negative: only runs of 2 and 3 are named.
  const std::string node;  // keeps its plain name
  struct Case {
    int arm;
    std::vector<std::string> left, right;
  } cases[] = {
      {3, {"L_shoulder", "L_elbow", "L_hand"}, {"R_shoulder", "R_elbow", "R_hand"}},
      {4, {"L_clavicle", "L_shoulder", "L_elbow", "L_hand"}, {"R_clavicle", "R_shoulder", "R_elbow", "R_hand"}},
      {6, {"L_clavicle", "L_shoulder", "L_elbow", "L_hand", node, node}, {node, node, node, node, node, node}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arm);
    NmFigure f(NmHumanoid(c.arm));
    EXPECT_EQ(BipedNodeNames(&f.obj, &f.tree, 0), 0);
    const std::vector<std::string> names = f.Names();
    for (int k = 0; k < c.arm; ++k) {
      const int l = 5 + k, r = 5 + c.arm + k;
      EXPECT_EQ(names[l], c.left[k].empty() ? "node" + std::to_string(l) : c.left[k]);
      EXPECT_EQ(names[r], c.right[k].empty() ? "node" + std::to_string(r) : c.right[k]);
    }
    EXPECT_EQ(names[5 + 2 * c.arm], "L_hip");
  }
}

TEST(BoneNaming, ChainsOffTheUpperHalfWhenTheTorsoHasNoArm) {
  // The torso holds the neck and a bone 5 below it (larger y); 5 holds two
  // chains of a clavicle and three bones, one each side.
  NmFigure f({{-1, 0, 5, 0},     {0, 0, 4, 0},      {1, 0, 3, 0},       {2, 0, 2, 0},       {3, 0, 1, 0},
              {2, 0.1f, 3.5f, 0}, {5, 0.3f, 3.2f, 0}, {6, 0.6f, 2.8f, 0}, {7, 1.5f, 2.8f, 0}, {8, 2.5f, 2.8f, 0},
              {5, -0.3f, 3.2f, 0}, {10, -0.6f, 2.8f, 0}, {11, -1.5f, 2.8f, 0}, {12, -2.5f, 2.8f, 0},
              {0, 0.5f, 5.5f, 0}, {14, 0.5f, 7.5f, 0}, {15, 0.5f, 9.5f, 0},
              {0, -0.5f, 5.5f, 0}, {17, -0.5f, 7.5f, 0}, {18, -0.5f, 9.5f, 0}});
  EXPECT_EQ(BipedNodeNames(&f.obj, &f.tree, 0), 0);
  const std::vector<std::string> want = {
      "basin",   "abdomen",    "torso",      "neck",    "head",   "chest",  "L_clavicle",
      "L_shoulder", "L_elbow", "L_hand",     "R_clavicle", "R_shoulder", "R_elbow", "R_hand",
      "L_hip",   "L_knee",     "L_foot",     "R_hip",   "R_knee", "R_foot"};
  EXPECT_EQ(f.Names(), want);
}

TEST(BoneNaming, MissingTorsoOrBasinChangesNothing) {
  const char* torso = "Can not find 'torso', check Tree Object RXYZ and Apply.";
  const char* basin = "Can not find 'basin', check Tree Object RXYZ and Apply.";
  struct Case {
    const char* what;
    std::vector<NmRow> rows;
    bool mesh;
    std::vector<const char*> texts;
  } cases[] = {
      {"only fork in the lower third", {{-1, 0, 2, 0}, {0, 1, 1, 0}, {0, -1, 1, 0}}, true, {basin}},
      {"only fork in the upper part", {{-1, 0, 6, 0}, {0, 1, 7, 0}, {0, -1, 7, 0}}, true, {torso}},
      {"no fork", {{-1, 0, 6, 0}, {0, 1, 7, 0}, {1, 2, 8, 0}}, true, {torso, basin}},
      {"forks without spread", {{-1, 0, 6, 0}, {0, 0.005f, 7, 0}, {0, -0.005f, 8, 0}}, true, {torso, basin}},
      {"no vertices", NmHumanoid(4), false, {torso, basin}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    NmFigure f(c.rows, c.mesh);
    const std::vector<std::string> before = f.Names();
    const int code = BipedNodeNames(c.mesh ? &f.obj : nullptr, &f.tree, 0);
    const char* texts[3] = {};
    ASSERT_EQ(BoneNamingMessages(code, texts), static_cast<int>(c.texts.size()));
    for (size_t k = 0; k < c.texts.size(); ++k) EXPECT_STREQ(texts[k], c.texts[k]);
    EXPECT_EQ(f.Names(), before);
  }
}

TEST(BoneNaming, BasinBecomesTheRoot) {
  NmFigure f(NmHumanoid(4, true));
  const int root = 19, tail = 20;
  const unsigned short v0[4] = {0, 19, 0, 7}, v1[4] = {19, 3, 19, 0}, v2[4] = {5, 0, 1, 1};
  SetBoneIndices(f.obj.Vertices[0], v0);
  SetBoneIndices(f.obj.Vertices[1], v1);
  SetBoneIndices(f.obj.Vertices[2], v2);
  f.obj.Modified = 0;
  const int code = BipedNodeNames(&f.obj, &f.tree, 0);
  ASSERT_EQ(code, BONE_NAMING_REROOTED);
  const char* texts[3] = {};
  ASSERT_EQ(BoneNamingMessages(code, texts), 1);
  EXPECT_STREQ(texts[0], "'Basin' node has been replaced as 'root'.");

  CNode* basin = f.bones[0].get();
  CNode* old = f.bones[root].get();
  EXPECT_EQ(f.tree.Root, basin);
  EXPECT_EQ(basin->Prev, nullptr);
  EXPECT_EQ(old->Prev, basin);
  ASSERT_EQ(basin->NbChilds, 4);
  EXPECT_EQ(basin->Childs[3], old);
  ASSERT_EQ(old->NbChilds, 1);
  EXPECT_EQ(old->Childs[0], f.bones[tail].get());
  EXPECT_EQ(old->Childs[1], nullptr);
  EXPECT_EQ(basin->Id, 19);
  EXPECT_EQ(old->Id, 0);
  EXPECT_EQ(f.tree.Applied, 1);
  EXPECT_EQ(f.obj.Modified, 1);
  // Slots 0 and 1 exchange 0 and 19; slots 2 and 3 stay.
  const unsigned short w0[4] = {19, 0, 0, 7}, w1[4] = {0, 3, 19, 0}, w2[4] = {5, 19, 1, 1};
  const unsigned short* want[3] = {w0, w1, w2};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(BoneIndex(f.obj.Vertices[i], k), want[i][k]) << i << " " << k;
  std::vector<std::string> names = kNmFourBoneArms;
  names.push_back("node19");
  names.push_back("node20");
  EXPECT_EQ(f.Names(), names);
  EXPECT_EQ(f.tree.NbEntries(), 21);

  // Once the basin is the root, a second run does not move it.
  EXPECT_EQ(BipedNodeNames(&f.obj, &f.tree, 0), 0);
  EXPECT_EQ(f.tree.Root, basin);
}

TEST(BoneNaming, BasinTakesThePlaceOfTheRootsOnlyChild) {
  // Top 21 holds only 19, which holds the basin and the tail.
  std::vector<NmRow> rows = NmHumanoid(4, true);
  rows[19].parent = 21;
  rows.push_back({-1, 0, 6.5f, 0});
  NmFigure f(rows);
  CNode *top = f.bones[21].get(), *r = f.bones[19].get(), *basin = f.bones[0].get();
  ASSERT_EQ(BipedNodeNames(&f.obj, &f.tree, 0), BONE_NAMING_REROOTED);
  EXPECT_EQ(f.tree.Root, top);
  ASSERT_EQ(top->NbChilds, 1);
  EXPECT_EQ(top->Childs[0], basin);
  EXPECT_EQ(basin->Prev, nullptr);
  EXPECT_EQ(r->Prev, basin);
  EXPECT_EQ(basin->Childs[basin->NbChilds - 1], r);
  EXPECT_EQ(basin->Id, 19);
  EXPECT_EQ(r->Id, 0);
}

TEST(BoneNaming, BasinAlreadyRootOrFullStaysWhereItIs) {
  {
    // Under a root with that one child: the basin counts as the root.
    std::vector<NmRow> rows = NmHumanoid(4);
    rows[0].parent = static_cast<int>(rows.size());
    rows.push_back({-1, 0, 5.2f, 0});
    NmFigure f(rows);
    EXPECT_EQ(BipedNodeNames(&f.obj, &f.tree, 0), 0);
    EXPECT_EQ(f.tree.Root, f.bones.back().get());
    EXPECT_EQ(f.bones[0]->Prev, f.bones.back().get());
    EXPECT_EQ(f.tree.Applied, 0);
  }
  {
    // A basin whose children fill its list cannot take the root.
    std::vector<NmRow> rows = NmHumanoid(4, true);
    while (rows.size() < static_cast<size_t>(21 + NODE_MAX_CHILDS - 3)) rows.push_back({0, 0, 5, 0});
    NmFigure f(rows);
    ASSERT_EQ(f.bones[0]->NbChilds, NODE_MAX_CHILDS);
    EXPECT_EQ(BipedNodeNames(&f.obj, &f.tree, 0), 0);
    EXPECT_EQ(f.tree.Root, f.bones[19].get());
    EXPECT_EQ(f.bones[0]->Id, 0);
    EXPECT_EQ(f.bones[0]->Name, std::string("basin"));
    EXPECT_EQ(f.tree.Applied, 0);
  }
}

TEST(BoneNaming, NamesAreOverwrittenNeverCleared) {
  NmFigure f(NmHumanoid(4, true));
  snprintf(f.bones[19]->Name, sizeof f.bones[19]->Name, "figure");
  snprintf(f.bones[20]->Name, sizeof f.bones[20]->Name, "tail");
  snprintf(f.bones[1]->Name, sizeof f.bones[1]->Name, "spine");
  ASSERT_EQ(BipedNodeNames(&f.obj, &f.tree, 0), BONE_NAMING_REROOTED);
  EXPECT_STREQ(f.bones[19]->Name, "figure");
  EXPECT_STREQ(f.bones[20]->Name, "tail");
  EXPECT_STREQ(f.bones[1]->Name, "abdomen");
}

TEST(BoneNaming, ResetGivesPlainNames) {
  NmFigure f(NmHumanoid(4, true));
  ASSERT_EQ(BipedNodeNames(&f.obj, &f.tree, 0), BONE_NAMING_REROOTED);
  ResetNodeNames(&f.tree);
  for (const auto& b : f.bones) EXPECT_EQ(std::string(b->Name), "node" + std::to_string(b->Id));
  EXPECT_STREQ(f.bones[0]->Name, "node19");
  ResetNodeNames(nullptr);
  EXPECT_EQ(BipedNodeNames(nullptr, nullptr, 0), 0);
}

TEST(BoneNaming, DamagedTreesAreWalkedSafely) {
  struct Case {
    const char* what;
    void (*damage)(NmFigure&);
  } cases[] = {
      {"hand linked back to the clavicle", [](NmFigure& f) { f.bones[8]->Add(f.bones[5].get()); }},
      {"foot linked back to the root", [](NmFigure& f) { f.bones[15]->Add(f.bones[0].get()); }},
      {"bone its own child", [](NmFigure& f) { f.bones[1]->Childs[0] = f.bones[1].get(); }},
      {"huge child count", [](NmFigure& f) { f.bones[2]->NbChilds = 1 << 30; }},
      {"negative child count", [](NmFigure& f) { f.bones[0]->NbChilds = -7; }},
      {"only child missing", [](NmFigure& f) { f.bones[14]->Childs[0] = nullptr; }},
      {"id out of range", [](NmFigure& f) { f.bones[13]->Id = 5000, f.bones[9]->Id = -3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NmFigure f(NmHumanoid(4, true));
    c.damage(f);
    const int code = BipedNodeNames(&f.obj, &f.tree, 0);
    const char* texts[3] = {};
    EXPECT_LE(BoneNamingMessages(code, texts), 3);
    ResetNodeNames(&f.tree);
    EXPECT_NE(f.tree.Root, nullptr);
  }
}

}  // namespace bonenaming_test
