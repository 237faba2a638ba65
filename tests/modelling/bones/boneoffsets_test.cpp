// Bone offset and ground kernels: the pose copied, offset and grounded through
// the keys of the selected bone.
#include "modelling/bones/boneoffsets.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "tests/support/mesh_helpers.h"

namespace {

// A tree of bones by parent (-1 the root, parents first); deleted by hand so
// that hostile links and ids cannot leak or double free.
struct OfTree {
  CTree tree;
  std::vector<CNode*> bones;
  explicit OfTree(const std::vector<int>& parents) {
    for (size_t i = 0; i < parents.size(); ++i) {
      CNode* p = parents[i] < 0 ? nullptr : bones[(size_t)parents[i]];
      bones.push_back(new CNode(p, (int)i));
      if (p) p->Add(bones.back());
    }
    tree.Root = bones[0];
  }
  ~OfTree() {
    for (CNode* n : bones) delete n;
    tree.Root = nullptr;
    tree.FreeMatrices();
  }
  // Key k of every bone holds values naming the bone and the key.
  void Label() {
    for (size_t b = 0; b < bones.size(); ++b)
      for (int k = 0; k < NODE_KEYS; ++k) {
        CNode* n = bones[b];
        n->KeyEuler[k].Init((float)k, (float)b, 1);
        n->KeyTranslate[k].Init((float)k, (float)b, 2);
        n->KeyQuaternion[k].Init(1, 0, 0, 0);
      }
  }
};

std::vector<int> OfChain(int n) {
  std::vector<int> p((size_t)n);
  for (int i = 0; i < n; ++i) p[(size_t)i] = i - 1;
  return p;
}

void OfExpectVec(const CVector& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-5f) << what;
  EXPECT_NEAR(v.y, y, 1e-5f) << what;
  EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// A quaternion equal to (s, x, y, z) up to its sign.
void OfExpectQuatSign(const CQuaternion& q, float s, float x, float y, float z, const char* what) {
  const float sign = q.s * s + q.x * x + q.y * y + q.z * z < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(sign * q.s, s, 1e-5f) << what;
  EXPECT_NEAR(sign * q.x, x, 1e-5f) << what;
  EXPECT_NEAR(sign * q.y, y, 1e-5f) << what;
  EXPECT_NEAR(sign * q.z, z, 1e-5f) << what;
}

CQuaternion OfAboutZ(float degrees) {
  const float h = degrees * 3.14159265358979f / 360.0f;
  CQuaternion q;
  q.Init(cosf(h), 0, 0, sinf(h));
  return q;
}

CMatrix OfRotation(const CVector& e, const CQuaternion& q) {
  CMatrix m;
  m.Id();
  m.RotationDegre(e);
  m.Mq(q);
  return m;
}

// Every key channel and pose of every bone, to see that nothing changed.
std::vector<float> OfSnapshot(const OfTree& t) {
  std::vector<float> s;
  for (const CNode* n : t.bones) {
    for (const CVector* v : {&n->Euler, &n->Translate, &n->Pivot}) s.insert(s.end(), {v->x, v->y, v->z});
    s.insert(s.end(), {n->Quaternion.s, n->Quaternion.x, n->Quaternion.y, n->Quaternion.z});
    for (int k = 0; k < NODE_KEYS; ++k) {
      s.insert(s.end(), {n->KeyEuler[k].x, n->KeyEuler[k].y, n->KeyEuler[k].z});
      s.insert(s.end(), {n->KeyTranslate[k].x, n->KeyTranslate[k].y, n->KeyTranslate[k].z});
      const CQuaternion& q = n->KeyQuaternion[k];
      s.insert(s.end(), {q.s, q.x, q.y, q.z});
    }
  }
  return s;
}

TEST(BoneOffsetsCopy, PoseIntoFollowingKeys) {
  struct Case {
    const char* name;
    int (*run)(CTree*, int, int);
    bool rotations;
    int axis;  // -1 every component of Translate
  };
  const Case cases[] = {
      {"Fix Actual Node", FixActualNode, true, -1},
      {"Actual Node /x", [](CTree* t, int s, int K) { return ActualNodeAxis(t, s, K, OFFSETS_AXIS_X); }, true, 0},
      {"Actual Node /y", [](CTree* t, int s, int K) { return ActualNodeAxis(t, s, K, OFFSETS_AXIS_Y); }, true, 1},
      {"Actual Node /z", [](CTree* t, int s, int K) { return ActualNodeAxis(t, s, K, OFFSETS_AXIS_Z); }, true, 2},
      {"Trans Node /x", [](CTree* t, int s, int K) { return TransNodeAxis(t, s, K, OFFSETS_AXIS_X); }, false, 0},
      {"Trans Node /y", [](CTree* t, int s, int K) { return TransNodeAxis(t, s, K, OFFSETS_AXIS_Y); }, false, 1},
      {"Trans Node /z", [](CTree* t, int s, int K) { return TransNodeAxis(t, s, K, OFFSETS_AXIS_Z); }, false, 2},
  };
  for (const Case& c : cases) {
    OfTree t(OfChain(2));
    t.Label();
    CNode* b = t.bones[1];
    b->Euler.Init(10, 20, 30);
    b->Quaternion.Init(0.6f, 0.8f, 0, 0);
    b->Translate.Init(-1, -2, -3);
    EXPECT_EQ(c.run(&t.tree, 1, 1021), 1) << c.name;
    OfExpectVec(b->KeyEuler[1020], 1020, 1, 1, c.name);
    OfExpectVec(b->KeyTranslate[1020], 1020, 1, 2, c.name);
    for (int k = 1021; k < NODE_KEYS; ++k) {
      if (c.rotations) {
        OfExpectVec(b->KeyEuler[k], 10, 20, 30, c.name);
        EXPECT_EQ(b->KeyQuaternion[k].x, 0.8f) << c.name;
      } else {
        OfExpectVec(b->KeyEuler[k], (float)k, 1, 1, c.name);
        EXPECT_EQ(b->KeyQuaternion[k].x, 0.0f) << c.name;
      }
      const float want[3][3] = {{-1, 1, 2}, {(float)k, -2, 2}, {(float)k, 1, -3}};
      if (c.axis < 0)
        OfExpectVec(b->KeyTranslate[k], -1, -2, -3, c.name);
      else
        OfExpectVec(b->KeyTranslate[k], want[c.axis][0], want[c.axis][1], want[c.axis][2], c.name);
    }
    OfExpectVec(t.bones[0]->KeyTranslate[1023], 1023, 0, 2, c.name);
  }
}

TEST(BoneOffsetsTranslate, GroundsAndTranslations) {
  struct Case {
    const char* name;
    int (*run)(CTree*, int, int);
    int K;
    CVector pose;  // Translate afterwards
    CVector k1021, k1022, k1023;
  };
  // Pose (1, 1, 1); keys 1021..1023 (5, 5, 5), (3, 2, -2), (4, 2, 4).
  const Case cases[] = {
      {"Fix and Adapt Ground", FixAndAdaptGround, 1022, {2, 1, 0}, {5, 5, 5}, {2, 1, 0}, {3, 1, 0}},
      {"Adapt Ground", AdaptGround, 1022, {2, 1, -3}, {5, 5, 5}, {2, 1, -3}, {3, 1, 3}},
      {"Adapt translate", AdaptTranslate, 1022, {0, 0, 0}, {5, 5, 5}, {2, 1, -3}, {3, 1, 3}},
      {"Add Translate", AddTranslate, 1021, {1, 1, 1}, {5, 5, 5}, {4, 3, -1}, {5, 3, 5}},
      {"Reset Translate", [](CTree* t, int s, int K) { return ResetTranslate(t, s, K, false); }, 1021,
       {0, 0, 0}, {5, 5, 5}, {3, 2, -2}, {4, 2, 4}},
      {"Reset Translate, Control", [](CTree* t, int s, int K) { return ResetTranslate(t, s, K, true); }, 1021,
       {0, 0, 0}, {5, 5, 5}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    OfTree t(OfChain(2));
    t.Label();
    CNode* b = t.bones[1];
    b->Translate.Init(1, 1, 1);
    b->KeyTranslate[1021].Init(5, 5, 5);
    b->KeyTranslate[1022].Init(3, 2, -2);
    b->KeyTranslate[1023].Init(4, 2, 4);
    EXPECT_EQ(c.run(&t.tree, 1, c.K), 1) << c.name;
    OfExpectVec(b->Translate, c.pose.x, c.pose.y, c.pose.z, c.name);
    OfExpectVec(b->KeyTranslate[1021], c.k1021.x, c.k1021.y, c.k1021.z, c.name);
    OfExpectVec(b->KeyTranslate[1022], c.k1022.x, c.k1022.y, c.k1022.z, c.name);
    OfExpectVec(b->KeyTranslate[1023], c.k1023.x, c.k1023.y, c.k1023.z, c.name);
    OfExpectVec(b->KeyTranslate[1020], 1020, 1, 2, c.name);
  }
}

TEST(BoneOffsetsTranslate, AddTranslateAtLastKeyChangesNothing) {
  OfTree t(OfChain(2));
  t.Label();
  t.bones[1]->Translate.Init(1, 1, 1);
  const std::vector<float> before = OfSnapshot(t);
  EXPECT_EQ(AddTranslate(&t.tree, 1, NODE_KEYS - 1), 0);
  EXPECT_EQ(OfSnapshot(t), before);
}

TEST(BoneOffsetsRotation, AdaptNodeAfterGetKeepsRotations) {
  OfTree t(OfChain(2));
  CNode* b = t.bones[1];
  for (int k = 0; k < NODE_KEYS; ++k) {
    // Euler keys and quaternion keys in turn, each rotation in one form.
    CQuaternion q;
    q.Init(0.8f, 0, 0.6f, 0);
    if (k % 2) q.Id();
    b->KeyQuaternion[k] = q;
    if (k % 2)
      b->KeyEuler[k].Init(10.0f + k % 7, -20.0f, 5.0f * (k % 3));
    else
      b->KeyEuler[k].Init(0, 0, 0);
    b->KeyTranslate[k].Init(0, 0, 0);
  }
  const int K = 1000;
  std::vector<CMatrix> want;
  for (int k = K; k < NODE_KEYS; ++k) want.push_back(OfRotation(b->KeyEuler[k], b->KeyQuaternion[k]));
  t.tree.ReadKey(K);  // "Get"
  const CVector e999 = b->KeyEuler[999];
  EXPECT_EQ(AdaptNode(&t.tree, 1, K), 1);
  for (int k = K; k < NODE_KEYS; ++k) {
    OfExpectVec(b->KeyEuler[k], 0, 0, 0, "zero Euler keys");
    const CMatrix got = OfRotation(b->KeyEuler[k], b->KeyQuaternion[k]);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want[(size_t)(k - K)].m[i], 1e-5f) << "key " << k;
  }
  OfExpectVec(b->KeyEuler[999], e999.x, e999.y, e999.z, "key before K");
  OfExpectVec(b->Euler, 0, 0, 0, "key K read back");
}

// Keys about z by 10 k degrees, the pose 30 degrees past key K: both offsets
// turn every following key 30 degrees further.
TEST(BoneOffsetsRotation, OffsetsTurnFollowingKeys) {
  struct Case {
    const char* name;
    int (*run)(CTree*, int, int);
  };
  const Case cases[] = {
      {"Adapt Node", AdaptNode},
      {"Node Pose Differences", [](CTree* t, int s, int K) { return NodePoseDifferences(t, s, K, false); }},
      {"Differences Start-End", [](CTree* t, int s, int K) { return DifferencesStartEnd(t, s, K, 1024, false); }},
  };
  for (const Case& c : cases) {
    OfTree t(OfChain(2));
    CNode* b = t.bones[1];
    for (int k = 0; k < NODE_KEYS; ++k) {
      b->KeyEuler[k].Init(0, 0, 0);
      b->KeyQuaternion[k] = OfAboutZ(10.0f * (k - 1018));
      b->KeyTranslate[k].Init(0, 0, 0);
    }
    b->Euler.Init(0, 0, 0);
    b->Quaternion = OfAboutZ(30);
    EXPECT_EQ(c.run(&t.tree, 1, 1018), 1) << c.name;
    for (int k = 1018; k < NODE_KEYS; ++k) {
      const CQuaternion w = OfAboutZ(10.0f * (k - 1018) + 30);
      OfExpectQuatSign(b->KeyQuaternion[k], w.s, w.x, w.y, w.z, c.name);
      OfExpectVec(b->KeyEuler[k], 0, 0, 0, c.name);
    }
    const CQuaternion w = OfAboutZ(-10);
    OfExpectQuatSign(b->KeyQuaternion[1017], w.s, w.x, w.y, w.z, c.name);
  }
}

// Key K takes the pose's rotation, whatever its forms; a key carrying both
// forms is rewritten as the quaternion E(e)·q by "Adapt Node".
TEST(BoneOffsetsRotation, KeyKTakesThePose) {
  OfTree t(OfChain(2));
  CNode* b = t.bones[1];
  b->KeyEuler[1020].Init(25, -40, 70);
  b->KeyQuaternion[1020].Init(0.8f, 0, 0, 0.6f);
  b->Euler.Init(-15, 30, 45);
  b->Quaternion.Init(0.6f, 0.8f, 0, 0);
  const CMatrix want = OfRotation(b->Euler, b->Quaternion);
  EXPECT_EQ(NodePoseDifferences(&t.tree, 1, 1020, false), 1);
  const CMatrix got = OfRotation(b->KeyEuler[1020], b->KeyQuaternion[1020]);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], 1e-5f) << i;

  OfTree u(OfChain(2));
  CNode* c = u.bones[1];
  for (int k = 1020; k < NODE_KEYS; ++k) {
    c->KeyEuler[k].Init(0, 0, 90);
    c->KeyQuaternion[k].Init(0.6f, 0.8f, 0, 0);
  }
  u.tree.ReadKey(1020);
  EXPECT_EQ(AdaptNode(&u.tree, 1, 1020), 1);
  // E(e)·q carries the quaternion's turn first, then the Euler turn.
  CQuaternion id;
  id.Id();
  CQuaternion q0;
  q0.Init(0.6f, 0.8f, 0, 0);
  const CMatrix both = OfRotation({0, 0, 0}, q0) * OfRotation({0, 0, 90}, id);
  const CMatrix adapted = OfRotation(c->KeyEuler[1023], c->KeyQuaternion[1023]);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(adapted.m[i], both.m[i], 1e-5f) << i;
  OfExpectVec(c->KeyEuler[1023], 0, 0, 0, "zero Euler key");
}

TEST(BoneOffsetsRotation, DifferencesTranslateOnlyWithShift) {
  for (bool shift : {false, true}) {
    OfTree t(OfChain(2));
    t.Label();
    CNode* b = t.bones[1];
    b->Euler.Init(0, 0, 15);
    b->Quaternion.Id();
    b->Translate.Init(1021 + 1.0f, 1 + 2.0f, 2 + 3.0f);  // key 1021 moved by (1, 2, 3)
    const CVector pose = b->Translate;
    EXPECT_EQ(NodePoseDifferences(&t.tree, 1, 1021, shift), 1);
    for (int k = 1021; k < NODE_KEYS; ++k) {
      const float d = shift ? 1.0f : 0.0f;
      OfExpectVec(b->KeyTranslate[k], k + d, 1 + 2 * d, 2 + 3 * d, shift ? "Shift" : "no Shift");
    }
    OfExpectVec(b->KeyTranslate[1020], 1020, 1, 2, "before K");
    OfExpectVec(b->Translate, pose.x, pose.y, pose.z, "the pose stays");
    OfExpectVec(b->Euler, 0, 0, 15, "the pose stays");
  }
}

TEST(BoneOffsetsRotation, DifferencesStartEndRange) {
  struct Case {
    int S, E;
    int first, last;  // changed keys, first > last for none
  };
  const Case cases[] = {{1020, 1020, 1, 0}, {1021, 1020, 1, 0}, {1019, 1021, 1019, 1020}, {1022, 5000, 1022, 1023},
                        {-3, 10, 1, 0}};
  for (const Case& c : cases) {
    OfTree t(OfChain(2));
    t.Label();
    CNode* b = t.bones[1];
    b->Euler.Init(0, 0, 0);
    b->Quaternion = OfAboutZ(40);
    const std::vector<float> before = OfSnapshot(t);
    EXPECT_EQ(DifferencesStartEnd(&t.tree, 1, c.S, c.E, true), c.first <= c.last ? 1 : 0) << c.S << " " << c.E;
    if (c.first > c.last) {
      EXPECT_EQ(OfSnapshot(t), before) << c.S << " " << c.E;
      continue;
    }
    for (int k = 1015; k < NODE_KEYS; ++k) {
      const bool changed = k >= c.first && k <= c.last;
      EXPECT_EQ(b->KeyEuler[k].x == 0.0f, changed || k == 0) << "key " << k;
    }
  }
}

TEST(BoneOffsetsGround, ApplyGroundKeepsTheHighestPivot) {
  // Root at the origin, child pivot at y 2: h = 2; the root lifted 3 on key
  // 1022 lifts the child's pivot to 5, so the child's key y becomes -3.
  OfTree t(OfChain(2));
  for (CNode* n : t.bones)
    for (int k = 0; k < NODE_KEYS; ++k) {
      n->KeyEuler[k].Init(0, 0, 0);
      n->KeyQuaternion[k].Id();
      n->KeyTranslate[k].Init(0, 0, 0);
      n->KeyScale[k].Init(1, 1, 1);
    }
  t.bones[1]->SetPivot(0, 2, 0);
  t.bones[0]->KeyTranslate[1022].Init(0, 3, 0);
  EXPECT_EQ(ApplyGround(&t.tree, 1, 1022), 1);
  EXPECT_NEAR(t.bones[1]->KeyTranslate[1022].y, -3.0f, 1e-5f);
  EXPECT_NEAR(t.bones[1]->KeyTranslate[1023].y, 0.0f, 1e-5f);
  EXPECT_NEAR(t.bones[1]->Translate.y, -3.0f, 1e-5f) << "key K read back";
}

TEST(BoneOffsetsRecenter, SelectedJointBecomesOrigin) {
  struct Case {
    int selected;
    CVector p0, p1, v0;
  };
  // Pivots (1, 2, 3) and (1, 5, 3); vertex 0 at (4, 4, 4).
  const Case cases[] = {{0, {0, 0, 0}, {0, 3, 0}, {3, 2, 1}}, {1, {0, -3, 0}, {0, 0, 0}, {3, -1, 1}}};
  for (const Case& c : cases) {
    OfTree t(OfChain(2));
    t.bones[0]->SetPivot(1, 2, 3);
    t.bones[1]->SetPivot(1, 5, 3);
    Obj o;
    Build(o, {{4, 4, 4}, {5, 4, 4}, {4, 5, 4}}, {{0, 1, 2}});
    o.Modified = 0;
    EXPECT_EQ(RecenterTree(&o, &t.tree, c.selected, 0), OFFSETS_DONE);
    OfExpectVec(t.bones[0]->Pivot, c.p0.x, c.p0.y, c.p0.z, "root pivot");
    OfExpectVec(t.bones[1]->Pivot, c.p1.x, c.p1.y, c.p1.z, "child pivot");
    OfExpectVec(o.Vertices[0].Stok, c.v0.x, c.v0.y, c.v0.z, "vertex 0");
    OfExpectVec(o.Vertices[1].Stok, c.v0.x + 1, c.v0.y, c.v0.z, "vertex 1");
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(BoneOffsetsRecenter, CornersOutsideRefusedUnchanged) {
  OfTree t(OfChain(2));
  t.bones[0]->SetPivot(1, 2, 3);
  Obj o;
  o.Init(3, 1);
  o.Vertices[0].Stok.Init(4, 4, 4);
  o.Faces[0].Init(0, 1, 9);
  EXPECT_EQ(RecenterTree(&o, &t.tree, 0, 0), OFFSETS_REFUSED);
  OfExpectVec(t.bones[0]->Pivot, 1, 2, 3, "refused");
  OfExpectVec(o.Vertices[0].Stok, 4, 4, 4, "refused");
  EXPECT_EQ(RecenterTree(nullptr, &t.tree, 0, 0), OFFSETS_NONE);
}

// Every kernel without its tree, bone or key changes nothing.
TEST(BoneOffsetsHostile, MissingBoneTreeOrKeyChangesNothing) {
  struct Call {
    int selected, K;
  };
  const Call calls[] = {{7, 10}, {-1, 10}, {1, -1}, {1, NODE_KEYS}, {1, 1 << 30}};
  using Run = int (*)(CTree*, int, int);
  const Run runs[] = {
      FixActualNode, AdaptNode, AdaptGround, FixAndAdaptGround, ApplyGround, AdaptTranslate, AddTranslate,
      [](CTree* t, int s, int K) { return ActualNodeAxis(t, s, K, 1); },
      [](CTree* t, int s, int K) { return TransNodeAxis(t, s, K, 2); },
      [](CTree* t, int s, int K) { return NodePoseDifferences(t, s, K, true); },
      [](CTree* t, int s, int K) { return DifferencesStartEnd(t, s, K, K + 5, true); },
      [](CTree* t, int s, int K) { return ResetTranslate(t, s, K, true); },
  };
  for (size_t r = 0; r < sizeof(runs) / sizeof(runs[0]); ++r) {
    EXPECT_EQ(runs[r](nullptr, 1, 10), 0) << "no tree, kernel " << r;
    for (const Call& c : calls) {
      OfTree t(OfChain(3));
      t.Label();
      t.bones[1]->Translate.Init(1, 2, 3);
      const std::vector<float> before = OfSnapshot(t);
      EXPECT_EQ(runs[r](&t.tree, c.selected, c.K), 0) << "kernel " << r;
      EXPECT_EQ(OfSnapshot(t), before) << "kernel " << r << " selected " << c.selected << " K " << c.K;
    }
  }
  EXPECT_EQ(ActualNodeAxis(nullptr, 1, 0, 3), 0);
  OfTree t(OfChain(2));
  EXPECT_EQ(TransNodeAxis(&t.tree, 1, 0, 3), 0);
  EXPECT_EQ(ActualNodeAxis(&t.tree, 1, 0, -1), 0);
}

// A link cycle and a bone with an id past the tables: each bone moves once,
// no walk runs away.
TEST(BoneOffsetsHostile, CyclesAndFarIds) {
  OfTree t(OfChain(3));
  t.bones[2]->Add(t.bones[1]);  // 1 -> 2 -> 1
  t.bones[2]->Add(t.bones[0]);  // back to the root
  for (CNode* n : t.bones) n->SetPivot(0, 4, 0);
  Obj o;
  Build(o, {{0, 4, 0}, {1, 4, 0}, {0, 5, 0}}, {{0, 1, 2}});
  EXPECT_EQ(RecenterTree(&o, &t.tree, 2, 0), OFFSETS_DONE);
  for (CNode* n : t.bones) OfExpectVec(n->Pivot, 0, 0, 0, "each pivot once");
  EXPECT_EQ(ApplyGround(&t.tree, 2, 1020), 1);
  EXPECT_EQ(AdaptNode(&t.tree, 2, 1020), 1);

  // A child count past the slots: only the slots are walked.
  OfTree wide(OfChain(2));
  wide.bones[0]->NbChilds = 1 << 20;
  wide.bones[1]->SetPivot(0, 2, 0);
  EXPECT_EQ(ApplyGround(&wide.tree, 1, 1023), 1);
  EXPECT_EQ(RecenterTree(&o, &wide.tree, 1, 0), OFFSETS_DONE);
  OfExpectVec(wide.bones[1]->Pivot, 0, 0, 0, "wide tree");
  wide.bones[0]->NbChilds = 1;

  OfTree far(OfChain(2));
  far.bones[1]->SetId(TREE_MAX_IDS + 10);
  far.bones[1]->SetPivot(0, 2, 0);
  EXPECT_EQ(ApplyGround(&far.tree, 0, 1023), 1);
  EXPECT_EQ(FixActualNode(&far.tree, TREE_MAX_IDS + 10, 1023), 0) << "not a selectable id";
}

}  // namespace
