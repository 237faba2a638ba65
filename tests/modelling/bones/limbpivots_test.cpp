// Limb pivots: the chains of the four commands on an upright tube (quarter box
// centres at heights 1.5, 3.5, 4.5 and 6.5; a density tube with its elbow at
// 0.5), the slice binding, the work region, and the refusals (no qualifying
// bin, an empty density window, a full node table, no faces).
#include "modelling/bones/limbpivots.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/tempnodes.h"
#include "mesh_helpers.h"

namespace limbpivots_test {

// An upright octagonal tube of radius r with one ring of 8 vertices at each
// height (vertex 8 j + k on ring j); opposite vertices are exact negatives in
// x and z, so the tube's scatter couples nothing with y.
void LimbTube(CObject3D& o, const std::vector<float>& heights, float r = 0.5f) {
  const float c = 0.70710678f * r;
  const float ring[4][2] = {{r, 0}, {c, c}, {0, r}, {-c, c}};
  std::vector<CVector> p;
  for (float y : heights)
    for (int k = 0; k < 8; ++k) {
      const float s = k < 4 ? 1.0f : -1.0f;
      p.push_back({s * ring[k & 3][0], y, s * ring[k & 3][1]});
    }
  std::vector<Tri> t;
  for (int j = 0; j + 1 < (int)heights.size(); ++j)
    for (int k = 0; k < 8; ++k) {
      const int a = 8 * j + k, b = 8 * j + (k + 1) % 8, cc = a + 8, d = b + 8;
      t.push_back({a, cc, b});
      t.push_back({b, cc, d});
    }
  Build(o, p, t);
}

std::vector<float> LimbEvenHeights() { return {0, 1, 2, 3, 4, 5, 6, 7, 8}; }

struct LimbTable {
  CNode* nodes[TEMP_NODES_MAX] = {};
  short count = 0;
  ~LimbTable() {
    for (int i = 0; i < count; ++i) delete nodes[i];
  }
  CNode* Add(float y) {
    CNode* n = new CNode(nullptr, count);
    n->SetPivot(0, y, 0);
    nodes[count++] = n;
    return n;
  }
};

// Every vertex bound to bone 77 with weight 0.3.
void LimbBindAll(CObject3D& o) {
  for (int i = 0; i < o.nVertices; ++i) {
    SetBoneIndex(o.Vertices[i], 0, 77);
    SetBoneWeight(o.Vertices[i], 0, 0.3f);
  }
}

void LimbExpectAt(const CNode* n, float x, float y, float z, const char* name) {
  ASSERT_NE(n, nullptr) << name;
  EXPECT_NEAR(n->Pivot.x, x, 1e-3f) << name;
  EXPECT_NEAR(n->Pivot.y, y, 1e-3f) << name;
  EXPECT_NEAR(n->Pivot.z, z, 1e-3f) << name;
}

// The three box chains and the density chain, from the origin and from a
// selected node high on the limb.
TEST(LimbPivots, ChainsOfTheFourCommands) {
  const std::vector<float> elbow = {0, 0.1f, 0.2f, 0.46f, 0.48f, 0.5f, 0.52f, 0.54f, 0.6f, 0.8f, 0.85f, 0.9f, 1};
  const struct Case {
    const char* name;
    unsigned int code;
    bool density;
    float selectedY;  // < -100: no selection
    std::vector<float> ys;
  } cases[] = {
      {"links: middle pair nearer the origin first", LIMB_PIVOTS_LINKS, false, -1000, {4, 6.5f}},
      {"links: top leaf nearer the selection first", LIMB_PIVOTS_LINKS, false, 7, {6.5f, 4}},
      {"hip: 13% beyond the lowest leaf", LIMB_PIVOTS_HIP, false, -1000, {1.5f - 0.13f * 2.5f, 4, 6.5f}},
      {"x2: by distance to the origin", LIMB_PIVOTS_LINKS_X2, false, -1000, {1.5f, 3.5f, 4.5f, 6.5f}},
      {"x2: by distance to the selection", LIMB_PIVOTS_LINKS_X2, false, 7, {6.5f, 4.5f, 3.5f, 1.5f}},
      {"arm and leg: start, elbow, window at 0.6", LIMB_PIVOTS_ARM_LEG, true, -1000, {0, 0.5f, 0.6f}},
  };
  for (const Case& c : cases) {
    Obj o;
    LimbTube(o, c.density ? elbow : LimbEvenHeights(), c.density ? 0.1f : 0.5f);
    LimbTable t;
    CNode* selected = c.selectedY > -100 ? t.Add(c.selectedY) : nullptr;
    const int before = t.count;
    EXPECT_EQ(LimbPivots(&o, t.nodes, t.count, selected, c.code, false, false), LIMB_PIVOTS_DONE) << c.name;
    ASSERT_EQ(t.count, before + (int)c.ys.size()) << c.name;
    for (size_t k = 0; k < c.ys.size(); ++k) {
      const CNode* n = t.nodes[before + k];
      LimbExpectAt(n, 0, c.ys[k], 0, c.name);
      EXPECT_EQ(n->Id, before + (int)k) << c.name;
      EXPECT_EQ(n->Quaternion.s, 1) << c.name;
      EXPECT_EQ(n->Euler.x, 0) << c.name;
      if (k + 1 < c.ys.size()) {
        ASSERT_EQ(n->NbChilds, 1) << c.name;
        EXPECT_EQ(n->Childs[0], t.nodes[before + k + 1]) << c.name;
      } else {
        EXPECT_EQ(n->NbChilds, 0) << c.name;
      }
    }
    if (selected) {
      ASSERT_EQ(selected->NbChilds, 1) << c.name;
      EXPECT_EQ(selected->Childs[0], t.nodes[before]) << c.name;
    }
  }
}

// "Jacobi pivots and Links" from the origin: nodes at 4 and 6.5. The slice
// past 0.95 x 4 + 0.05 x 6.5 = 4.125 goes to the first, past 6.5 to the
// second; rings 0 to 4 keep their binding. With nodes already in the table the
// new Ids follow them.
TEST(LimbPivots, SliceBinding) {
  Obj o;
  LimbTube(o, LimbEvenHeights());
  LimbBindAll(o);
  LimbTable t;
  t.Add(-5);
  t.Add(-6);
  ASSERT_EQ(LimbPivots(&o, t.nodes, t.count, nullptr, LIMB_PIVOTS_LINKS, false, false), LIMB_PIVOTS_DONE);
  const int expect[9] = {77, 77, 77, 77, 77, 2, 2, 3, 3};
  for (int i = 0; i < o.nVertices; ++i) {
    const CVertex& v = o.Vertices[i];
    EXPECT_EQ(BoneIndex(v, 0), expect[i / 8]) << "vertex " << i;
    EXPECT_FLOAT_EQ(BoneWeight(v, 0), expect[i / 8] == 77 ? 0.3f : 1.0f) << "vertex " << i;
  }
  EXPECT_EQ(t.nodes[0]->NbChilds, 0);
  EXPECT_EQ(t.nodes[1]->NbChilds, 0);
}

// The work region by selection mode: face mode takes the selected faces,
// vertex mode the faces with a selected corner, neither every face. Only the
// region's vertices are bound.
TEST(LimbPivots, WorkRegion) {
  Obj o;
  LimbTube(o, LimbEvenHeights());
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag2 = f < 16 ? 1 : 0;  // the lowest row
  o.Vertices[70].tag2 = 1;                                             // ring 8
  const struct {
    bool face, vertex;
    int marked;
  } cases[] = {{true, false, 16}, {true, true, 16}, {false, true, 3}, {false, false, 128}};
  for (const auto& c : cases) EXPECT_EQ(LimbPivotsWorkRegion(&o, c.face, c.vertex), c.marked);

  // Rings 5 to 8 selected (vertex mode): the faces above ring 4 are the
  // region; the rings below it keep their binding.
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = i >= 40 ? 1 : 0;
  LimbBindAll(o);
  LimbTable t;
  ASSERT_EQ(LimbPivots(&o, t.nodes, t.count, nullptr, LIMB_PIVOTS_LINKS_X2, false, true), LIMB_PIVOTS_DONE);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(BoneIndex(o.Vertices[i], 0), 77) << i;
  int moved = 0;
  for (int i = 32; i < o.nVertices; ++i) moved += BoneIndex(o.Vertices[i], 0) != 77;
  EXPECT_GT(moved, 0);
  for (int i = 0; i < t.count; ++i) EXPECT_GT(t.nodes[i]->Pivot.y, 4.99f);
}

// Refusals leave the table and the binding as they were.
TEST(LimbPivots, Refusals) {
  const std::vector<float> noWindow = {0, 0.1f, 0.2f, 0.46f, 0.48f, 0.5f, 0.52f, 0.54f, 0.8f, 0.85f, 0.9f, 1};
  const struct Case {
    const char* name;
    std::vector<float> ys;
    float radius;
    unsigned int code;
    int filled;
    bool faceMode;
    LimbPivotsResult result;
  } cases[] = {
      {"no vertex in the first histogram", {0, 1}, 0.1f, LIMB_PIVOTS_ARM_LEG, 0, false, LIMB_PIVOTS_NO_PLACE},
      {"empty second window", noWindow, 0.1f, LIMB_PIVOTS_ARM_LEG, 0, false, LIMB_PIVOTS_NO_PLACE},
      {"a lying limb has no height", {0, 0.1f}, 3, LIMB_PIVOTS_ARM_LEG, 0, false, LIMB_PIVOTS_NO_PLACE},
      {"table full", LimbEvenHeights(), 0.5f, LIMB_PIVOTS_LINKS_X2, 253, false, LIMB_PIVOTS_FULL},
      {"no face selected", LimbEvenHeights(), 0.5f, LIMB_PIVOTS_LINKS, 0, true, LIMB_PIVOTS_NO_FACES},
      {"not a limb command", LimbEvenHeights(), 0.5f, 16896, 0, false, LIMB_PIVOTS_NO_COMMAND},
  };
  for (const Case& c : cases) {
    Obj o;
    LimbTube(o, c.ys, c.radius);
    LimbBindAll(o);
    LimbTable t;
    for (int i = 0; i < c.filled; ++i) t.Add(0);
    EXPECT_EQ(LimbPivots(&o, t.nodes, t.count, nullptr, c.code, c.faceMode, false), c.result) << c.name;
    EXPECT_EQ(t.count, c.filled) << c.name;
    for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(BoneIndex(o.Vertices[i], 0), 77) << c.name;
  }
  // Three free slots are enough for three nodes.
  Obj o;
  LimbTube(o, LimbEvenHeights());
  LimbTable t;
  for (int i = 0; i < 253; ++i) t.Add(0);
  EXPECT_EQ(LimbPivots(&o, t.nodes, t.count, nullptr, LIMB_PIVOTS_HIP, false, false), LIMB_PIVOTS_DONE);
  EXPECT_EQ(t.count, 256);
  // No object, and a corner outside the vertex array.
  EXPECT_EQ(LimbPivots(nullptr, t.nodes, t.count, nullptr, LIMB_PIVOTS_HIP, false, false), LIMB_PIVOTS_UNUSABLE);
  Obj bad;
  LimbTube(bad, LimbEvenHeights());
  bad.Faces[5].v2 = bad.nVertices;
  LimbTable u;
  EXPECT_EQ(LimbPivots(&bad, u.nodes, u.count, nullptr, LIMB_PIVOTS_LINKS, false, false), LIMB_PIVOTS_UNUSABLE);
  EXPECT_EQ(u.count, 0);
}

}  // namespace limbpivots_test
