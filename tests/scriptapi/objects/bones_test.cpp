// Bone queries of world objects and of clones: chain positions, own and world
// angles, matrices, posed vertices and names, the shared tree's pose left by
// one query for the next, temporary poses, and the refusals of bad objects,
// clones, keys and vertices.
#include <sstream>

#include "fixture.h"
#include "modelling/bones/bonetree.h"
#include "objects_fixture.h"
#include "scriptapi/objects/bones.h"
#include "scriptapi/objects/clonebones.h"

namespace objects_test {
namespace {

// A tree the scene will own: bones by parent (-1 the root, parents first),
// pivots given, every key neutral but for key frames that tests set.
CTree* NewTree(const std::vector<int>& parents, const std::vector<CVector>& pivots) {
  CTree* t = new CTree;
  std::vector<CNode*> made;
  for (size_t i = 0; i < parents.size(); i++) {
    CNode* parent = parents[i] < 0 ? nullptr : made[size_t(parents[i])];
    CNode* n = new CNode(parent, int(i));
    if (parent) parent->Add(n);
    n->Pivot = pivots[i];
    n->Scale.Init(1, 1, 1);
    for (int k = 0; k < NODE_KEYS; k++) {
      n->KeyScale[k].Init(1, 1, 1);
      n->KeyEuler[k].Init(0, 0, 0);
      n->KeyTranslate[k].Init(0, 0, 0);
      n->KeyQuaternion[k].Id();
    }
    made.push_back(n);
  }
  t->Root = made[0];
  t->NbEntriesCache = -1;
  return t;
}

CNode* Node(CTree* t, int id) {
  CNode* n = nullptr;
  t->GetNodeById(t->Root, &n, id);
  return n;
}

void ExpectNear(const float* v, const std::vector<float>& want, float eps, const char* what) {
  for (int i = 0; i < 3; i++) EXPECT_NEAR(v[i], want[size_t(i)], eps) << what << " " << i;
}

class Bones : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // World object 0: a chain of five bones hanging down y, one vertex per bone.
    std::vector<CVector> pivots;
    for (int i = 0; i < 5; i++) pivots.push_back(CVector{0, -float(i), 0});
    tree = NewTree({-1, 0, 1, 2, 3}, pivots);
    CObject3D* o = Points({{2, 0, 0}, {0, -1, 0}, {0, -2, 0}, {0, -3, 0}, {0, -4, 0}}, 10, 0, 0);
    for (int i = 0; i < 5; i++) SetBoneIndex(o->Vertices[i], 0, (unsigned short)i);
    o->M.Id();
    o->M.Translation(10, 0, 0);
    AddWorld(o);
    Scene.WorldTrees[0] = tree;
    AddWorld(Points({{0, 0, 0}}));  // world object 1: no tree
  }
  // Clone c of world object source, animated between keys k1 and k2 at t.
  Clone& AddClone(int source, CVector position, CVector scale, short k1 = 0, short k2 = 0, float t = 0) {
    Clone& c = Scene.Clones[Scene.nbClones++];
    c = Clone{};
    c.Source = short(source);
    c.Position = position;
    c.Rotation.Init(0, 0, 0);
    c.Scale = scale;
    c.Key1 = k1, c.Key2 = k2, c.Interpolation = t;
    c.WorldMatrix.Id();
    c.WorldMatrix.Scaling(scale);
    c.WorldMatrix.Translation(position);
    return c;
  }
  CTree* tree = nullptr;
};

TEST_F(Bones, ChainPositionsOfWorldObjectTrees) {
  CNode* root = Node(tree, 0);
  root->Euler.Init(0, 0, 90);
  root->Translate.Init(0.5f, 0, 0);
  Args a;
  a.I(0).I(0).Vec();
  script_get_local_xyz_bones(a.get());
  ExpectNear(a.Floats(2), {0.5f, 0, 0}, 1e-6f, "root: pivot + translation");
  root->Translate.Init(0, 0, 0);
  Args c;
  c.I(0).I(1).Vec();
  script_get_local_xyz_bones(c.get());
  ExpectNear(c.Floats(2), {-1, 0, 0}, 1e-5f, "child turned a quarter about z");
  // The same through the object's matrix adds its position.
  Args w;
  w.I(0).I(1).Vec();
  script_get_xyz_bones(w.get());
  ExpectNear(w.Floats(2), {9, 0, 0}, 1e-5f, "world");
  Node(tree, 1)->Euler.Init(5, 6, 7);
  for (auto fn : {script_get_rxyz_bones, script_get_local_rxyz_bones}) {
    Args e;
    e.I(0).I(1).Vec();
    fn(e.get());
    EXPECT_EQ(Floats3(e.Floats(2)), (std::vector<float>{5, 6, 7}));
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Bones, AKeyedQueryLeavesTheTreePosedForTheNext) {
  for (CNode* n : {Node(tree, 0), Node(tree, 1), Node(tree, 2)}) {
    n->KeyTranslate[3].Init(0, 0, 0);
    n->KeyTranslate[4].Init(2, 0, 0);
  }
  Args v;
  v.I(0).I(3).I(3).I(4).F(0.5f).Vec();
  script_get_xyz_bones_tree(v.get());
  Args u;
  u.I(0).I(3).Vec();
  script_get_xyz_bones(u.get());
  EXPECT_EQ(Floats3(v.Floats(5)), Floats3(u.Floats(2)));
  ExpectNear(u.Floats(2), {13, -3, 0}, 1e-5f, "three translations of 1 and the object's 10");
  // pivot = node count: nothing written, no error, the tree posed all the same.
  Node(tree, 0)->Translate.Init(0, 0, 0);
  Args none;
  none.I(0).I(5).I(3).I(4).F(1.0f).Vec(7, 7, 7);
  EXPECT_EQ(script_get_local_apply_xyz_bones(none.get()), 0);
  EXPECT_EQ(Floats3(none.Floats(5)), (std::vector<float>{7, 7, 7}));
  EXPECT_EQ(Node(tree, 0)->Translate.x, 2.0f);
  EXPECT_EQ(Error(), "");
  // Keys outside the 1024 frames: Overbounds, and the tree is not posed.
  for (int key : {-1, 1024, INT_MAX}) {
    ClearErrors();
    Node(tree, 0)->Translate.Init(9, 9, 9);
    Args bad;
    bad.I(0).I(1).I(key).I(4).F(0.5f).Vec(7, 7, 7);
    script_get_local_apply_rxyz_bones(bad.get());
    EXPECT_NE(Error().find(std::to_string(key) + " of [0..1024]"), std::string::npos) << Error();
    EXPECT_EQ(ErrorFn(), "getLocalApplyEulersPivotBonesTree");
    EXPECT_EQ(Node(tree, 0)->Translate.x, 9.0f);
    EXPECT_EQ(bad.Floats(5)[0], 7.0f);
  }
}

TEST_F(Bones, PosedVerticesGiveHeightAndReach) {
  EXPECT_FLOAT_EQ(script_get_local_radius_bones(Args().I(0).I(0).I(0).F(0).get()), 4.0f);
  EXPECT_FLOAT_EQ(script_get_local_distance_to_ground_bones(Args().I(0).I(0).I(0).F(0).get()), 0.0f);
  // A vertex whose bone names no palette entry is measured unposed.
  Node(tree, 0)->KeyTranslate[1].Init(0, 5, 0);
  SetBoneIndex(Scene.World[0]->Vertices[0], 0, 65535);
  SetBoneIndex(Scene.World[0]->Vertices[1], 0, 4000);
  EXPECT_FLOAT_EQ(script_get_local_distance_to_ground_bones(Args().I(0).I(1).I(1).F(0).get()), 5.0f - 2.0f);
  Scene.World[0]->nVertices = 0;
  EXPECT_EQ(script_get_local_distance_to_ground_bones(Args().I(0).I(0).I(0).F(0).get()), -10000.0f);
  Scene.World[0]->nVertices = 5;
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_get_local_radius_bones(Args().I(1).I(0).I(0).F(0).get()), 0.0f);  // no tree
  EXPECT_EQ(Error(), "");
}

TEST_F(Bones, BonesByNameAreCaseSensitive) {
  std::vector<int> parents = {-1};
  std::vector<CVector> pivots = {{0, 0, 0}};
  for (int i = 1; i < 14; i++) parents.push_back(0), pivots.push_back(CVector{0, 0, 0});
  CTree* big = NewTree(parents, pivots);
  snprintf(Node(big, 12)->Name, sizeof Node(big, 12)->Name, "head");
  Scene.WorldTrees[1] = big;
  EXPECT_EQ(script_world_get_numbone_by_name(Args().I(1).T("head").get()), 12);
  EXPECT_EQ(script_world_get_numbone_by_name(Args().I(1).T("Head").get()), -1);
  Scene.WorldTrees[1] = nullptr;
  DeleteTree(big);
  EXPECT_EQ(script_world_get_numbone_by_name(Args().I(1).T("head").get()), -1);
  EXPECT_EQ(Error(), "");
  ClearErrors();
  EXPECT_EQ(script_world_get_numbone_by_name(Args().I(2).T("head").get()), 0);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
}

TEST_F(Bones, DirectionsAndMatricesOfTheWorldForms) {
  Args d;
  d.I(0).I(2).I(0).I(0).F(0).Vec();
  script_get_local_orientation_bones(d.get());
  ExpectNear(d.Floats(5), {0, -1, 0}, 1e-6f, "bone 2 from bone 1's joint");
  Args r;
  r.I(0).I(0).I(0).I(0).F(0).Vec(7, 7, 7);
  script_get_local_orientation_bones(r.get());
  ExpectNear(r.Floats(5), {0, 0, 0}, 0, "the root's direction");
  Args m;
  m.I(0).I(1).I(0).I(0).F(0).Mat();
  script_get_local_matrix_bones(m.get());
  EXPECT_FLOAT_EQ(m.Floats(5)[3], 10.0f);  // a41: the object's translation
  Node(tree, 0)->KeyEuler[0].Init(0, 0, 30);
  Args e;
  e.I(0).I(1).I(0).I(0).F(0).Vec();
  script_get_local_orientation_eulers_bones(e.get());
  ExpectNear(e.Floats(5), {0, 0, 30}, 1e-3f, "world angles");
  EXPECT_EQ(Error(), "");
}

TEST_F(Bones, AChainDeeperThan127BonesGivesNothing) {
  std::vector<int> parents = {-1};
  std::vector<CVector> pivots = {{0, 0, 0}};
  for (int i = 1; i < 140; i++) parents.push_back(i - 1), pivots.push_back(CVector{0, 0, 0});
  Scene.WorldTrees[1] = NewTree(parents, pivots);
  Args deep;
  deep.I(1).I(139).Vec(7, 7, 7);
  EXPECT_EQ(script_get_local_xyz_bones(deep.get()), 0);
  EXPECT_EQ(deep.Floats(2)[0], 7.0f);
  Args shallow;
  shallow.I(1).I(100).Vec(7, 7, 7);
  script_get_local_xyz_bones(shallow.get());
  EXPECT_EQ(shallow.Floats(2)[0], 0.0f);
  EXPECT_EQ(Error(), "");
}

TEST_F(Bones, WorldFormsRefuseBadObjectsAndRecords) {
  typedef int (*IntFn)(Variable*);
  const struct {
    IntFn fn;
    const char* name;
    bool keys;
    int bytes;
  } rows[] = {
      {script_get_xyz_bones, "getXYZPivotBonesTree", false, 12},
      {script_get_rxyz_bones, "getEulersPivotBonesTree", false, 12},
      {script_get_local_xyz_bones, "getLocalXYZPivotBonesTree", false, 12},
      {script_get_local_rxyz_bones, "getLocalEulersPivotBonesTree", false, 12},
      {script_get_local_apply_xyz_bones, "getLocalApplyXYZPivotBonesTree", true, 12},
      {script_get_local_apply_rxyz_bones, "getLocalApplyEulersPivotBonesTree", true, 12},
      {script_get_local_orientation_bones, "getLocalOrientationPivotBonesTree", true, 12},
      {script_get_local_matrix_bones, "getLocalMatrixPivotBonesTree", true, 64},
      {script_get_xyz_bones_tree, "getPositionPivotBonesObjTree", true, 12},
      {script_get_local_orientation_eulers_bones, "getRotationEulersPivotBonesObjTree", true, 12},
  };
  for (const auto& r : rows) {
    for (int bad : BadIndices(2)) {
      ClearErrors();
      Node(tree, 0)->Translate.Init(9, 9, 9);
      Args a;
      a.I(bad).I(1);
      if (r.keys) a.I(0).I(1).F(0.5f);
      a.V(std::vector<float>(size_t(r.bytes / 4), 7.0f));
      EXPECT_EQ(r.fn(a.get()), 0);
      EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.") << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
      EXPECT_EQ(a.Floats(r.keys ? 5 : 2)[0], 7.0f);
      EXPECT_EQ(Node(tree, 0)->Translate.x, 9.0f) << r.name << ": posed on a refusal";
    }
    ClearErrors();
    Args s;
    s.I(0).I(1);
    if (r.keys) s.I(0).I(1).F(0.5f);
    s.V({7, 7}, 8);
    r.fn(s.get());
    EXPECT_EQ(Error(), "Pointer is invalid.") << r.name;
    EXPECT_EQ(Node(tree, 0)->Translate.x, 9.0f) << r.name;
  }
  for (auto fn : {script_get_local_distance_to_ground_bones, script_get_local_radius_bones}) {
    ClearErrors();
    EXPECT_EQ(fn(Args().I(INT_MIN).I(0).I(0).F(NAN).get()), 0.0f);
    EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  }
}

TEST_F(Bones, ClonePositionsScaleAndAnglesDoNot) {
  AddClone(0, {0, 0, 0}, {1, 1, 1});
  AddClone(0, {0, 0, 0}, {2, 2, 2});
  Node(tree, 0)->KeyEuler[0].Init(0, 0, 20);
  Args p1, p2, r1, r2;
  p1.I(0).I(1).Vec();
  p2.I(1).I(1).Vec();
  r1.I(0).I(1).Vec();
  r2.I(1).I(1).Vec();
  script_clone_get_xyz_pivot(p1.get());
  script_clone_get_xyz_pivot(p2.get());
  script_clone_orientation_eulers_bones(r1.get());
  script_clone_orientation_eulers_bones(r2.get());
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(p2.Floats(2)[i], 2 * p1.Floats(2)[i], 1e-5) << i;
    EXPECT_NEAR(r2.Floats(2)[i], r1.Floats(2)[i], 1e-4) << i;
  }
  // Unturned: bone 1 posed at (0, -1, 0) lands at (0, -2, 0) with scale 2.
  Node(tree, 0)->KeyEuler[0].Init(0, 0, 0);
  Args q;
  q.I(1).I(1).Vec();
  script_clone_get_xyz_pivot(q.get());
  ExpectNear(q.Floats(2), {0, -2, 0}, 1e-6f, "scaled");
  EXPECT_EQ(Error(), "");
}

TEST_F(Bones, TheChainAndPaletteFormsAgreeForEveryBoneOfEveryClone) {
  Node(tree, 1)->KeyEuler[2].Init(10, 20, 30);
  Node(tree, 2)->KeyTranslate[3].Init(0.5f, 0, 0);
  AddClone(0, {1, 2, 3}, {1, 2, 1}, 2, 3, 0.25f).Rotation.Init(0, 40, 0);
  AddClone(0, {-4, 0, 0}, {1, 1, 1}, 0, 2, 0.75f);
  for (int c = 0; c < Scene.nbClones; c++) {
    for (int bone = 0; bone < 5; bone++) {
      Args chain, palette;
      chain.I(c).I(bone).Vec();
      palette.I(c).I(bone).Vec();
      script_get_xyz_bones_clone(chain.get());
      script_clone_get_xyz_pivot(palette.get());
      for (int i = 0; i < 3; i++) EXPECT_NEAR(chain.Floats(2)[i], palette.Floats(2)[i], 1e-4) << c << " " << bone;
    }
  }
  EXPECT_EQ(Error(), "");
}

// A clone blending two animations of a three-bone chain (keys 0 to 1 at t1,
// 2 to 3 at t2, blended at w; bone 1 oscillating with the first animation),
// against numpy's float64 pose: each bone's pivot x (palette x SRT) and the
// turn of palette x RT, at w = 0 (the first animation), 0.4 and 1 (the second
// but for the oscillation).
TEST(CloneBones, TwoAnimationsBlendAsNumpyPosesThem) {
  EmptyScene();
  ActualScene = &Scene;
  ClearErrors();
  std::vector<unsigned char> bytes = ReadFixture("scriptapi/objects/two_animations.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  CTree* tree = nullptr;
  std::vector<CNode*> bones;
  Clone& c = Scene.Clones[Scene.nbClones++];
  c = Clone{};
  int expected = 0;
  for (std::string kind; in >> kind;) {
    if (kind == "bone") {
      int id, parent, period;
      CVector pivot, amplitude;
      in >> id >> parent >> pivot.x >> pivot.y >> pivot.z >> amplitude.x >> amplitude.y >> amplitude.z >> period;
      ASSERT_EQ(id, int(bones.size()));
      CNode* n = new CNode(parent < 0 ? nullptr : bones[size_t(parent)], id);
      if (parent >= 0) bones[size_t(parent)]->Add(n);
      n->Pivot = pivot;
      n->AlterationAmplitude = amplitude;
      n->AlterationPeriod = period;
      for (int k = 0; k < NODE_KEYS; k++) {
        n->KeyScale[k].Init(1, 1, 1);
        n->KeyEuler[k].Init(0, 0, 0);
        n->KeyTranslate[k].Init(0, 0, 0);
        n->KeyQuaternion[k].Id();
      }
      bones.push_back(n);
      if (!tree) {
        tree = new CTree;
        tree->Root = n;
        tree->NbEntriesCache = -1;
        AddWorld(Points({{0, 0, 0}}));
        Scene.WorldTrees[0] = tree;
      }
    } else if (kind == "key") {
      int id, k;
      CVector e, t;
      float q[4];
      in >> id >> k >> e.x >> e.y >> e.z >> t.x >> t.y >> t.z >> q[0] >> q[1] >> q[2] >> q[3];
      CNode* n = bones.at(size_t(id));
      n->KeyEuler[k] = e;
      n->KeyTranslate[k] = t;
      n->KeyQuaternion[k].Init(q[0], q[1], q[2], q[3]);
    } else if (kind == "clone") {
      int k[4];
      in >> c.Scale.x >> c.Scale.y >> c.Scale.z >> c.Rotation.x >> c.Rotation.y >> c.Rotation.z >> c.Position.x >>
          c.Position.y >> c.Position.z >> k[0] >> k[1] >> c.FirstInterpolation >> k[2] >> k[3] >>
          c.SecondInterpolation;
      c.Source = 0;
      c.TwoAnimations = 1;
      c.Key1 = short(k[0]), c.Key2 = short(k[1]), c.SecondKey1 = short(k[2]), c.SecondKey2 = short(k[3]);
    } else {
      ASSERT_EQ(kind, "expect");
      int id;
      float want[3], turn[9];
      in >> c.Interpolation >> id;
      for (float& v : want) in >> v;
      for (float& v : turn) in >> v;
      const std::string what = "w " + std::to_string(c.Interpolation) + " bone " + std::to_string(id);
      Args p, r;
      p.I(0).I(id).Vec();
      r.I(0).I(id).Vec();
      script_clone_get_xyz_pivot(p.get());
      script_clone_orientation_eulers_bones(r.get());
      ExpectNear(p.Floats(2), {want[0], want[1], want[2]}, 1e-5f, what.c_str());
      // The angles turn back into palette x RT's turn.
      CMatrix m;
      m.Id();
      m.RotationDegre(r.Floats(2)[0], r.Floats(2)[1], r.Floats(2)[2]);
      for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) EXPECT_NEAR(m.m[4 * row + col], turn[3 * row + col], 1e-5) << what;
      expected++;
    }
  }
  EXPECT_EQ(expected, 9);
  EXPECT_EQ(Error(), "");
  EmptyScene();
}

TEST_F(Bones, ATemporaryPoseLastsUntilTheNextPosing) {
  AddClone(0, {0, 0, 0}, {1, 1, 1});
  Args p, r, q, q2;
  script_clone_temporary_pose(Args().I(0).get());
  p.I(0).I(3).Vec(0, 0, 45).Vec().Vec();
  script_clone_temporary_pose_eulers_set(p.get());
  EXPECT_EQ(Node(tree, 3)->Euler.z, 45.0f);
  q.I(0).I(4).Vec();
  script_clone_get_xyz_pivot2(q.get());
  // Bone 4 at (0, -4, 0) turned 45 degrees about bone 3's pivot (0, -3, 0).
  ExpectNear(q.Floats(2), {-0.70710677f, -3 - 0.70710677f, 0}, 1e-5f, "turned");
  q2.I(0).I(4).Vec();
  script_clone_get_xyz_pivot(q2.get());
  ExpectNear(q2.Floats(2), {0, -4, 0}, 1e-6f, "posed again");
  EXPECT_EQ(Error(), "");
}

TEST_F(Bones, AnNQueryShowsTheTreeAsTheLastCloneLeftIt) {
  Node(tree, 0)->KeyEuler[1].Init(0, 0, 90);
  AddClone(0, {0, 0, 0}, {1, 1, 1}, 1, 1, 0);
  AddClone(0, {5, 0, 0}, {1, 1, 1}, 0, 0, 0);
  Args first;
  first.I(0).I(1).Vec();
  script_clone_get_xyz_pivot(first.get());
  Args n;
  n.I(1).I(1).Vec();
  script_clone_get_xyz_pivot2(n.get());
  ExpectNear(n.Floats(2), {first.Floats(2)[0] + 5, first.Floats(2)[1], first.Floats(2)[2]}, 1e-5f,
             "the first clone's pose at the second's place");
}

TEST_F(Bones, FreeSlotsBadClonesKeysAndVertices) {
  AddClone(-1, {0, 0, 0}, {1, 1, 1});
  AddClone(1, {0, 0, 0}, {1, 1, 1});  // a source without a tree
  Args p;
  p.I(0).I(1).Vec(7, 7, 7);
  script_clone_get_xyz_pivot(p.get());
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(ErrorFn(), "getClonePositionPivotBone");
  EXPECT_EQ(p.Floats(2)[0], 7.0f);
  ClearErrors();
  Args v;
  v.I(0).I(0).Vec(7, 7, 7);
  script_clone_get_xyz_vertex(v.get());
  EXPECT_EQ(Floats3(v.Floats(2)), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_clone_get_nb_vertices(Args().I(0).get()), 0);
  EXPECT_EQ(script_clone_get_numbone_by_name(Args().I(1).T("x").get()), -1);
  EXPECT_EQ(Error(), "");
  // Clone indices outside the clone table: Overbounds with the clone count.
  for (int bad : BadIndices(2)) {
    ClearErrors();
    Args b;
    b.I(bad).I(0).Vec(7, 7, 7);
    script_clone_get_xyz_vertex0(b.get());
    EXPECT_NE(Error().find("of [0..2]"), std::string::npos) << Error();
    EXPECT_EQ(b.Floats(2)[0], 7.0f);
  }
  // A vertex outside the source's vertices.
  AddClone(0, {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(script_clone_get_nb_vertices(Args().I(2).get()), 5);
  ClearErrors();
  Args nv;
  nv.I(2).I(5).Vec();
  script_clone_get_xyz_vertex(nv.get());
  EXPECT_NE(Error().find("5 of [0..5]"), std::string::npos) << Error();
  ClearErrors();
  Args base;
  base.I(2).I(4).Vec();
  script_clone_get_xyz_vertex0(base.get());
  EXPECT_EQ(Floats3(base.Floats(2)), (std::vector<float>{0, -4, 0}));
  // Keys a clone holds outside the key frames: Overbounds, not posed.
  Scene.Clones[2].Key2 = 2000;
  Node(tree, 0)->Translate.Init(9, 9, 9);
  ClearErrors();
  script_clone_temporary_pose(Args().I(2).get());
  EXPECT_NE(Error().find("2000 of [0..1024]"), std::string::npos) << Error();
  EXPECT_EQ(Node(tree, 0)->Translate.x, 9.0f);
}

}  // namespace
}  // namespace objects_test
