// Virtual ground: the pick (heights over every selection group, the copy of
// group 1 only), the height search under a point, "Fit" moving the skeleton
// and "Set To Virtual Ground" counting its inverse-kinematics steps.
#include "modelling/bones/virtualground.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

// A horizontal triangle at height y around (cx, cz), half-width w.
void VgTriangle(CObject3D& o, int f, float cx, float y, float cz, float w, short sel) {
  for (int k = 0; k < 3; ++k) {
    CVertex& v = o.Vertices[3 * f + k];
    const float ax = k == 1 ? w : -w, az = k == 2 ? w : -w;
    v.Stok = CVector{cx + ax, y, cz + az};
  }
  CFace& face = o.Faces[f];
  face.Init(3 * f, 3 * f + 1, 3 * f + 2);
  face.Norm = CVector{0.0f, 1.0f, 0.0f};
  face.tag2 = sel;
}

struct VgFloor {
  CObject3D obj;
  // Triangles: (height, selection tag) pairs.
  VgFloor(const std::vector<std::pair<float, short>>& tris, float w = 10.0f) {
    obj.Init((int)tris.size() * 3, (int)tris.size());
    for (size_t i = 0; i < tris.size(); ++i) VgTriangle(obj, (int)i, 0.0f, tris[i].first, 0.0f, w, tris[i].second);
    obj.SetFaces();
  }
  ~VgFloor() { obj.Free(); }
};

// Root 0 -> 1 -> 2 -> 3, bent; a skin of `ys.size()` vertices
// bound with weight 1 to `bone`.
struct VgRig {
  CTree tree;
  CObject3D obj;
  VgRig(int bone, const std::vector<CVector>& points) {
    CNode* root = new CNode(nullptr, 0);
    CNode* b1 = new CNode(root, 1);
    CNode* b2 = new CNode(b1, 2);
    root->Add(b1);
    b1->Add(b2);
    b1->SetPivot(0, 1, 0);
    b2->SetPivot(1, 2, 0);
    CNode* b3 = new CNode(b2, 3);
    b2->Add(b3);
    b3->SetPivot(2, 2.5f, 0);
    tree.Root = root;
    obj.Init((int)points.size(), 0);
    for (size_t i = 0; i < points.size(); ++i) {
      CVertex& v = obj.Vertices[i];
      v.Stok = points[i];
      const unsigned short ids[4] = {(unsigned short)bone, 65535, 65535, 65535};
      SetBoneIndices(v, ids);
      SetBoneWeight(v, 0, 1.0f);
      SetBoneWeight(v, 1, 0.0f);
    }
  }
  ~VgRig() {
    obj.Free();
    tree.Free();
    tree.FreeMatrices();
  }
};

TEST(VirtualGroundPick, HeightOverGroupsCopyOfGroupOne) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, short>> tris;
    float cooY;
    float y;
    int copyFaces;  // -1: no copy
  } cases[] = {
      {"group one only", {{3.0f, 1}, {1.0f, 0}}, 0.0f, 3.0f, 1},
      {"group two lowers the height, not in the copy", {{3.0f, 1}, {-2.0f, 2}, {-5.0f, 0}}, 0.0f, -2.0f, 1},
      {"world position counts", {{3.0f, 1}, {4.0f, 1}}, 10.0f, 13.0f, 2},
      {"nothing selected", {{3.0f, 0}}, 0.0f, 100000.0f, -1},
      {"group two alone: height, no copy", {{-1.0f, 2}}, 0.0f, -1.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VgFloor fl(c.tris);
    fl.obj.Coo = CVector{0.0f, c.cooY, 0.0f};
    float y = 7.0f;
    CObject3D* copy = nullptr;
    EXPECT_EQ(VirtualGroundPick(&fl.obj, true, y, copy), VIRTUAL_GROUND_DONE);
    EXPECT_FLOAT_EQ(y, c.y);
    for (int i = 0; i < fl.obj.nFaces; ++i) EXPECT_EQ(fl.obj.Faces[i].tag, fl.obj.Faces[i].tag2);
    if (c.copyFaces < 0) {
      EXPECT_EQ(copy, nullptr);
    } else {
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->nFaces, c.copyFaces);
      EXPECT_EQ(copy->nVertices, 3 * c.copyFaces);
    }
    VirtualGroundRelease(copy);
  }
}

TEST(VirtualGroundPick, RefusedUnchanged) {
  VgFloor fl({{3.0f, 1}});
  fl.obj.Faces[0].tag = 9;
  float y = 7.0f;
  CObject3D* copy = nullptr;
  EXPECT_EQ(VirtualGroundPick(&fl.obj, false, y, copy), VIRTUAL_GROUND_NONE);
  EXPECT_EQ(VirtualGroundPick(nullptr, true, y, copy), VIRTUAL_GROUND_NONE);
  fl.obj.Faces[0].v2 = 3;  // outside the vertex array
  EXPECT_EQ(VirtualGroundPick(&fl.obj, true, y, copy), VIRTUAL_GROUND_NONE);
  EXPECT_EQ(y, 7.0f);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(fl.obj.Faces[0].tag, 9);
}

TEST(VirtualGroundPick, SecondPickTakesTheNewFaces) {
  VgFloor fl({{3.0f, 1}, {1.0f, 0}, {2.0f, 0}});
  float y = 0.0f;
  CObject3D* first = nullptr;
  ASSERT_EQ(VirtualGroundPick(&fl.obj, true, y, first), VIRTUAL_GROUND_DONE);
  fl.obj.Faces[0].tag2 = 0;
  fl.obj.Faces[1].tag2 = 1;
  fl.obj.Faces[2].tag2 = 1;
  CObject3D* second = nullptr;
  ASSERT_EQ(VirtualGroundPick(&fl.obj, true, y, second), VIRTUAL_GROUND_DONE);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->nFaces, 1);
  EXPECT_EQ(second->nFaces, 2);
  EXPECT_FLOAT_EQ(y, 1.0f);
  VirtualGroundRelease(first);
  VirtualGroundRelease(second);
}

TEST(VirtualGroundHeight, LowestHitElseHighestVertex) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, short>> tris;
    float x, z, cooY;
    float h;
  } cases[] = {
      {"one floor under the point", {{2.0f, 1}}, 0.0f, 0.0f, 0.0f, 2.0f},
      {"two floors: the lower one", {{3.0f, 1}, {1.0f, 1}}, 0.0f, 0.0f, 0.0f, 1.0f},
      {"moved floor", {{2.0f, 1}}, 0.0f, 0.0f, 5.0f, 7.0f},
      {"point beside every face: the highest vertex", {{3.0f, 1}, {1.0f, 1}}, 50.0f, 50.0f, 0.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VgFloor fl(c.tris);
    fl.obj.Coo = CVector{0.0f, c.cooY, 0.0f};
    float h = -1.0f;
    ASSERT_TRUE(VirtualGroundHeight(&fl.obj, c.x, c.z, h));
    EXPECT_NEAR(h, c.h, 1e-5);
  }
  CObject3D empty;
  empty.Init(0, 0);
  float h = 0.0f;
  ASSERT_TRUE(VirtualGroundHeight(&empty, 0.0f, 0.0f, h));
  EXPECT_EQ(h, -100000.0f);
  empty.Free();
  EXPECT_FALSE(VirtualGroundHeight(nullptr, 0.0f, 0.0f, h));
  VgFloor bad({{2.0f, 1}});
  bad.obj.Faces[0].v1 = -1;
  h = 4.0f;
  EXPECT_FALSE(VirtualGroundHeight(&bad.obj, 0.0f, 0.0f, h));
  EXPECT_EQ(h, 4.0f);
}

TEST(VirtualGroundFit, RootTranslateBringsTheTopVertexDown) {
  struct Case {
    const char* name;
    int bone, selected;
    bool withCopy;
    float stored;
    int result;
    float ty;  // root Translate.y after
  } cases[] = {
      {"copy at 2 under the bone", 1, 1, true, 0.0f, VIRTUAL_GROUND_DONE, 2.0f - 5.0f},
      {"no copy: the stored height", 1, 1, false, 1.5f, VIRTUAL_GROUND_DONE, 1.5f - 5.0f},
      {"root bone: nothing", 0, 0, true, 0.0f, VIRTUAL_GROUND_NONE, 0.0f},
      {"bone without vertices: nothing", 2, 1, true, 0.0f, VIRTUAL_GROUND_NONE, 0.0f},
      {"bone id beyond the tree: nothing", 4095, 4095, true, 0.0f, VIRTUAL_GROUND_NONE, 0.0f},
      {"negative id: nothing", 1, -3, true, 0.0f, VIRTUAL_GROUND_NONE, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VgRig rig(c.bone, {CVector{0.5f, 5.0f, 0.0f}, CVector{-0.5f, 3.0f, 0.0f}});
    VgFloor fl({{2.0f, 1}});
    float y = c.stored;
    EXPECT_EQ(VirtualGroundFit(&rig.obj, &rig.tree, c.selected, c.withCopy ? &fl.obj : nullptr, y), c.result);
    EXPECT_FLOAT_EQ(rig.tree.Root->Translate.x, 0.0f);
    EXPECT_FLOAT_EQ(rig.tree.Root->Translate.y, c.ty);
    EXPECT_FLOAT_EQ(rig.tree.Root->Translate.z, 0.0f);
  }
}

TEST(VirtualGroundFit, TurnedObjectLandsInWorldSpace) {
  // Turned and moved: the world y of the top vertex after the move equals the
  // ground height (the move is taken back through the object's rotation).
  VgRig rig(1, {CVector{0.5f, 5.0f, 0.0f}, CVector{-0.5f, 3.0f, 1.0f}});
  rig.obj.Rot = CVector{30.0f, 0.0f, 40.0f};
  rig.obj.Coo = CVector{1.0f, 2.0f, 3.0f};
  float y = -4.0f;
  ASSERT_EQ(VirtualGroundFit(&rig.obj, &rig.tree, 1, nullptr, y), VIRTUAL_GROUND_DONE);
  rig.tree.MatrixPalette();
  CMatrix place;
  place.Id();
  place.RotationDegre(rig.obj.Rot.x, rig.obj.Rot.y, rig.obj.Rot.z);
  place.Translation(rig.obj.Coo);
  float top = -1e9f;
  for (int i = 0; i < rig.obj.nVertices; ++i) {
    const CVector p = (rig.obj.Vertices[i].Stok * rig.tree.Matrices[1]) * place;
    top = fmaxf(top, p.y);
  }
  EXPECT_NEAR(top, -4.0f, 1e-4);
}

TEST(VirtualGroundFit, AnyBindingValueIsSafe) {
  VgRig rig(1, {CVector{0.0f, 5.0f, 0.0f}, CVector{0.0f, 3.0f, 0.0f}});
  // Slot 0 names ids no palette holds; slot 1 binds the vertex to bone 1.
  const unsigned short ids[2][4] = {{65535, 1, 7, 8}, {4096, 1, 0, 0}};
  for (int i = 0; i < 2; ++i) {
    SetBoneIndices(rig.obj.Vertices[i], ids[i]);
    SetBoneWeight(rig.obj.Vertices[i], 0, 1.0f);
    SetBoneWeight(rig.obj.Vertices[i], 1, 1.0f);
  }
  float y = 0.0f;
  EXPECT_EQ(VirtualGroundFit(&rig.obj, &rig.tree, 1, nullptr, y), VIRTUAL_GROUND_DONE);
  EXPECT_FLOAT_EQ(rig.tree.Root->Translate.y, -5.0f);
}

bool VgTreeAtRest(CTree& t) {
  CNode* table[TREE_MAX_IDS];
  const int n = t.Bones(table);
  for (int i = 0; i < n; ++i) {
    const CQuaternion& q = table[i]->Quaternion;
    if (!(q.s == 1 && q.x == 0 && q.y == 0 && q.z == 0)) return false;
  }
  return true;
}

TEST(VirtualGroundSet, StepsFromTheGapAndTheRadius) {
  // The farthest vertex lies 2 from the origin: radius 2, step 0.01 (0.08
  // with the space bar). The bone's mean point is at y 1.75.
  struct Case {
    const char* name;
    int selected;
    bool space, withCopy;
    float stored;
    int result, steps;
    bool moved;
  } cases[] = {
      {"ground 0.355 above: 35 steps", 3, false, false, 2.105f, VIRTUAL_GROUND_DONE, 35, true},
      {"space bar: 4 steps", 3, true, false, 2.105f, VIRTUAL_GROUND_DONE, 4, true},
      {"ground below the point: nothing moves", 3, false, false, 0.0f, VIRTUAL_GROUND_DONE, 0, false},
      {"copy at y 0 below: nothing moves", 3, false, true, 100.0f, VIRTUAL_GROUND_DONE, 0, false},
      {"less than one step", 3, false, false, 1.755f, VIRTUAL_GROUND_DONE, 0, false},
      {"far ground: at most 10000 steps", 3, false, false, 1e9f, VIRTUAL_GROUND_DONE, 10000, true},
      {"root bone: nothing", 0, false, false, 5.0f, VIRTUAL_GROUND_NONE, 0, false},
      {"bone without vertices: nothing", 1, false, false, 5.0f, VIRTUAL_GROUND_NONE, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VgRig rig(3, {CVector{0.0f, 2.0f, 0.0f}, CVector{0.0f, 1.5f, 0.0f}});
    VgFloor fl({{0.0f, 1}});
    float y = c.stored;
    CVector point = {9.0f, 9.0f, 9.0f};
    int steps = -1;
    EXPECT_EQ(VirtualGroundSet(&rig.obj, &rig.tree, c.selected, c.withCopy ? &fl.obj : nullptr, c.space, y, point,
                               &steps),
              c.result);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(!VgTreeAtRest(rig.tree), c.moved);
    if (c.result == VIRTUAL_GROUND_DONE) {
      EXPECT_FLOAT_EQ(point.y, 1.75f);
      EXPECT_FLOAT_EQ(point.x, 0.0f);
    } else {
      EXPECT_FLOAT_EQ(point.y, 9.0f);
    }
    if (c.withCopy) {
      EXPECT_FLOAT_EQ(y, 0.0f);
    }
  }
}

TEST(VirtualGroundSet, RadiusZeroDoesNothing) {
  VgRig rig(3, {CVector{0.0f, 0.0f, 0.0f}});
  float y = 50.0f;
  CVector point = {9.0f, 9.0f, 9.0f};
  int steps = -1;
  EXPECT_EQ(VirtualGroundSet(&rig.obj, &rig.tree, 3, nullptr, false, y, point, &steps), VIRTUAL_GROUND_NONE);
  EXPECT_EQ(steps, 0);
  EXPECT_FLOAT_EQ(point.y, 9.0f);
  EXPECT_TRUE(VgTreeAtRest(rig.tree));
}

}  // namespace

namespace {

TEST(VirtualGroundHostile, LinkCycleAndBadCornersRefusedOrBounded) {
  VgRig rig(3, {CVector{0.0f, 2.0f, 0.0f}, CVector{0.0f, 1.5f, 0.0f}});
  CNode* table[TREE_MAX_IDS];
  ASSERT_EQ(rig.tree.Bones(table), 4);
  table[3]->Add(table[1]);  // a link back up the chain
  float y = 3.0f;
  CVector point = {0.0f, 0.0f, 0.0f};
  EXPECT_EQ(VirtualGroundFit(&rig.obj, &rig.tree, 3, nullptr, y), VIRTUAL_GROUND_DONE);
  EXPECT_EQ(VirtualGroundSet(&rig.obj, &rig.tree, 3, nullptr, false, y, point), VIRTUAL_GROUND_DONE);
  table[3]->Del(table[1]);

  // A face with a corner outside the vertex array: both placing commands
  // refuse and leave the tree alone.
  VgRig bad(3, {CVector{0.0f, 2.0f, 0.0f}, CVector{0.0f, 1.5f, 0.0f}});
  bad.obj.Free();
  bad.obj.Init(2, 1);
  bad.obj.Vertices[0].Stok = CVector{0.0f, 2.0f, 0.0f};
  const unsigned short ids[4] = {3, 65535, 65535, 65535};
  SetBoneIndices(bad.obj.Vertices[0], ids);
  SetBoneWeight(bad.obj.Vertices[0], 0, 1.0f);
  bad.obj.Faces[0].Init(0, 1, 5);
  y = 50.0f;
  point = CVector{9.0f, 9.0f, 9.0f};
  EXPECT_EQ(VirtualGroundFit(&bad.obj, &bad.tree, 3, nullptr, y), VIRTUAL_GROUND_NONE);
  EXPECT_EQ(VirtualGroundSet(&bad.obj, &bad.tree, 3, nullptr, false, y, point), VIRTUAL_GROUND_NONE);
  EXPECT_FLOAT_EQ(bad.tree.Root->Translate.y, 0.0f);
  EXPECT_FLOAT_EQ(point.y, 9.0f);
  EXPECT_TRUE(VgTreeAtRest(bad.tree));
}

}  // namespace
