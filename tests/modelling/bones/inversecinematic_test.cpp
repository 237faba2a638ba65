// Bone chains and inverse kinematics: chain matrices and positions against
// numpy, the joints that turn, the targets, the chains left alone, the skipped
// joints that would give no axis, a planar two-bone arm beside its closed form,
// and two threads working on two trees at once.
#include "modelling/bones/inversecinematic.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "foundation/quaternion.h"
#include "modelling/bones/bonetree.h"
#include "inversecinematic_literal.h"

namespace {

struct IkBuilt {
  CTree* tree = nullptr;
  std::vector<CNode*> bone;
};

// parents[i]: the parent's index, -1 for the root; ids are the indices.
IkBuilt IkMake(int count, const int* parents) {
  IkBuilt b;
  b.tree = new CTree;
  b.bone.assign(count, nullptr);
  for (int i = 0; i < count; ++i) {
    CNode* p = parents[i] >= 0 ? b.bone[parents[i]] : nullptr;
    b.bone[i] = new CNode(p, i);
    if (p)
      p->Add(b.bone[i]);
    else
      b.tree->Root = b.bone[i];
  }
  return b;
}

void IkRelease(IkBuilt& b) {
  b.tree->Free();
  b.tree->FreeMatrices();
  delete b.tree;
}

bool IkSameQuat(const CQuaternion& a, const CQuaternion& b) {
  return a.s == b.s && a.x == b.x && a.y == b.y && a.z == b.z;
}

bool IkIdentity(const CQuaternion& q) { return q.s == 1 && q.x == 0 && q.y == 0 && q.z == 0; }

// A straight chain root -> 1 -> ... along x, one unit a bone; the root gets a
// second child (the last bone) unless `singleChild`.
IkBuilt IkStraightChain(int count, bool singleChild) {
  std::vector<int> parents(count);
  for (int i = 0; i < count; ++i) parents[i] = i - 1;
  if (!singleChild) parents[count - 1] = 0;
  IkBuilt b = IkMake(count, parents.data());
  for (int i = 0; i < count; ++i) b.bone[i]->Pivot.Init(float(i), 0, 0);
  if (!singleChild) b.bone[count - 1]->Pivot.Init(0, 5, 0);
  return b;
}

// The planar arm: root at the origin with the shoulder (1) and a second child
// (3); the elbow (2) at L1 along x and the hand (4) L2 further.
const float kIkL1 = 3.0f, kIkL2 = 2.0f;
IkBuilt IkArm() {
  const int parents[] = {-1, 0, 1, 0, 2};
  IkBuilt b = IkMake(5, parents);
  b.bone[2]->Pivot.Init(kIkL1, 0, 0);
  b.bone[3]->Pivot.Init(0, -1, 0);
  b.bone[4]->Pivot.Init(kIkL1 + kIkL2, 0, 0);
  return b;
}

// The seeded tree of make_bone_chains.py and its expected chains.
struct IkChainFixture {
  IkBuilt built;
  struct Chain {
    char form[16];
    int start = 0, count = 0;
    std::vector<CMatrix> ms;
    std::vector<CVector> pos;
    std::vector<float> lengths;
  };
  std::vector<Chain> chains;
};

bool IkReadFloats(FILE* f, float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (fscanf(f, "%f", &v[i]) != 1) return false;
  return true;
}

bool IkLoadChains(IkChainFixture* fx) {
  FILE* f = fopen(VELMORA_FIXTURES "/bones/chains.txt", "r");
  if (!f) return false;
  int n = 0;
  bool ok = fscanf(f, "bones %d", &n) == 1 && n > 0 && n < 64;
  std::vector<int> parents(ok ? n : 0);
  std::vector<std::vector<float>> values(ok ? n : 0, std::vector<float>(19));
  for (int i = 0; ok && i < n; ++i) {
    int id = 0;
    ok = fscanf(f, " bone %d %d", &id, &parents[i]) == 2 && IkReadFloats(f, values[i].data(), 19);
  }
  if (ok) {
    fx->built = IkMake(n, parents.data());
    for (int i = 0; i < n; ++i) {
      const float* v = values[i].data();
      CNode* b = fx->built.bone[i];
      b->Pivot.Init(v[0], v[1], v[2]);
      b->Scale.Init(v[3], v[4], v[5]);
      b->Euler.Init(v[6], v[7], v[8]);
      b->Alteration.Init(v[9], v[10], v[11]);
      b->Quaternion.Init(v[12], v[13], v[14], v[15]);
      b->Translate.Init(v[16], v[17], v[18]);
    }
  }
  IkChainFixture::Chain c;
  while (ok && fscanf(f, " chain %15s %d %d", c.form, &c.start, &c.count) == 3) {
    c.ms.assign(c.count + 1, CMatrix{});
    c.pos.assign(c.count, CVector{});
    c.lengths.assign(c.count > 1 ? c.count - 1 : 0, 0.0f);
    int k = 0;
    for (int i = 0; ok && i <= c.count; ++i) ok = fscanf(f, " m %d", &k) == 1 && IkReadFloats(f, c.ms[i].m, 16);
    for (int i = 0; ok && i < c.count; ++i) ok = fscanf(f, " p %d", &k) == 1 && IkReadFloats(f, &c.pos[i].x, 3);
    for (int i = 0; ok && i + 1 < c.count; ++i) ok = fscanf(f, " l %d %f", &k, &c.lengths[i]) == 2;
    fx->chains.push_back(c);
  }
  fclose(f);
  return ok && fx->chains.size() == 3;
}

// Hand position after turning the shoulder by t1 and the elbow by t2 about z.
CVector IkArmForward(float t1, float t2) {
  CVector p;
  p.Init(kIkL1 * cosf(t1) + kIkL2 * cosf(t1 + t2), kIkL1 * sinf(t1) + kIkL2 * sinf(t1 + t2), 0);
  return p;
}

// The law-of-cosines solution of the arm for a reachable target.
void IkArmClosedForm(const CVector& t, float* t1, float* t2) {
  const float d2 = t.x * t.x + t.y * t.y;
  float c = (d2 - kIkL1 * kIkL1 - kIkL2 * kIkL2) / (2 * kIkL1 * kIkL2);
  c = std::max(-1.0f, std::min(1.0f, c));
  *t2 = acosf(c);
  *t1 = atan2f(t.y, t.x) - atan2f(kIkL2 * sinf(*t2), kIkL1 + kIkL2 * cosf(*t2));
}

}  // namespace

TEST(BoneChain, MatricesPositionsAndLengthsAgainstNumpy) {
  IkChainFixture fx;
  ASSERT_TRUE(IkLoadChains(&fx));
  for (const auto& c : fx.chains) {
    ASSERT_EQ(BuildBoneChain(fx.built.bone[c.start], fx.built.tree->Root), c.count) << c.form;
    if (strcmp(c.form, "full") == 0)
      CalcMatricesAndLengths();
    else
      CalcMatricesAndLengthsIC();
    float worst = 0;
    for (int k = 0; k <= c.count; ++k)
      for (int e = 0; e < 16; ++e) worst = fmaxf(worst, fabsf(Ms[k].m[e] - c.ms[k].m[e]));
    for (int k = 0; k < c.count; ++k) {
      worst = fmaxf(worst, fabsf(positions[k].x - c.pos[k].x));
      worst = fmaxf(worst, fabsf(positions[k].y - c.pos[k].y));
      worst = fmaxf(worst, fabsf(positions[k].z - c.pos[k].z));
    }
    for (int k = 0; k + 1 < c.count; ++k) worst = fmaxf(worst, fabsf(lengths[k] - c.lengths[k]));
    EXPECT_LE(worst, 1e-5f) << c.form << " from bone " << c.start;
  }
  IkRelease(fx.built);
}

TEST(BoneChain, RootAloneGivesItsPivotUnderItsOwnTransform) {
  const int parents[] = {-1};
  IkBuilt b = IkMake(1, parents);
  CNode* r = b.bone[0];
  r->Pivot.Init(1, 2, 3);
  r->Scale.Init(2, 2, 2);
  r->Euler.Init(30, 0, 0);
  r->Translate.Init(0.5f, 0, -1);
  ASSERT_EQ(BuildBoneChain(r, r), 1);
  CalcMatricesAndLengths();
  // Scale and rotation turn about the pivot; only the translation moves it.
  EXPECT_NEAR(positions[0].x, 1.5f, 1e-5f);
  EXPECT_NEAR(positions[0].y, 2.0f, 1e-5f);
  EXPECT_NEAR(positions[0].z, 2.0f, 1e-5f);
  IkRelease(b);
}

TEST(BoneChain, ChainsLongerThan127BonesAreLeftAlone) {
  struct Row {
    int bones;
    int nlist;
  } rows[] = {{127, 127}, {128, 0}, {200, 0}};
  for (const Row& row : rows) {
    IkBuilt b = IkStraightChain(row.bones, true);
    CNode* leaf = b.bone[row.bones - 1];
    EXPECT_EQ(BuildBoneChain(leaf, b.tree->Root), row.nlist) << row.bones;
    if (row.nlist == 0) {
      DoInverseCinematic(b.tree, row.bones - 1, 0, 1, 0);
      for (CNode* n : b.bone) ASSERT_TRUE(IkIdentity(n->Quaternion)) << row.bones;
    }
    IkRelease(b);
  }
}

TEST(BoneInverseKinematics, WhichJointsTurn) {
  // (bones, root with one child, bone moved) -> joints expected to turn.
  struct Row {
    const char* what;
    int bones;
    bool singleChild;
    int id;
    std::vector<int> turned;
  } rows[] = {
      {"parent is the root: nothing", 3, false, 1, {}},
      {"root, A, B, C, one root child: only B", 4, true, 3, {2}},
      {"root, A, B, C, two root children: A and B", 5, false, 3, {1, 2}},
  };
  for (const Row& row : rows) {
    IkBuilt b = IkStraightChain(row.bones, row.singleChild);
    DoInverseCinematic(b.tree, row.id, 0, 0.25f, 0.1f);
    for (int i = 0; i < row.bones; ++i) {
      const bool expected = std::find(row.turned.begin(), row.turned.end(), i) != row.turned.end();
      EXPECT_EQ(!IkIdentity(b.bone[i]->Quaternion), expected) << row.what << ", bone " << i;
    }
    IkRelease(b);
  }
}

TEST(BoneInverseKinematics, TargetsAndSkippedJoints) {
  // Every row solves on the arm; `changes` whether any quaternion turns.
  struct Row {
    const char* what;
    bool scaled;
    CVector d;
    bool changes;
  } rows[] = {
      {"target within 0.001 of the bone", false, {0.0005f, 0, 0}, false},
      {"target on the arm's line: no axis", false, {-2, 0, 0}, false},
      {"target at the elbow: zero arm", false, {kIkL2, 0, 0}, false},
      {"target beside the arm", false, {1, -1, 0}, true},
      {"scaled offset", true, {0, 0.25f, 0}, true},
  };
  for (const Row& row : rows) {
    IkBuilt b = IkArm();
    if (row.scaled)
      DoInverseCinematic(b.tree, 4, row.d.x, row.d.y, row.d.z);
    else
      DoInverseCinematicNoScale(b.tree, 4, row.d.x, row.d.y, row.d.z);
    bool changed = false;
    for (CNode* n : b.bone) {
      changed |= !IkIdentity(n->Quaternion);
      EXPECT_TRUE(isfinite(n->Quaternion.s) && isfinite(n->Quaternion.x) && isfinite(n->Quaternion.y) &&
                  isfinite(n->Quaternion.z))
          << row.what;
    }
    EXPECT_EQ(changed, row.changes) << row.what;
    IkRelease(b);
  }
}

TEST(BoneInverseKinematics, ScaledOffsetAimsEightTimesFurther) {
  // (0.5, 0, 0) scaled aims 4 units along x: the same solve as -(4, 0, 0) unscaled.
  IkBuilt a = IkArm(), b = IkArm();
  a.bone[1]->Quaternion.AxisAngle(CVector{0, 0, 1}, 1.2f);
  b.bone[1]->Quaternion = a.bone[1]->Quaternion;
  DoInverseCinematic(a.tree, 4, 0.5f, 0, 0);
  DoInverseCinematicNoScale(b.tree, 4, -4, 0, 0);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IkSameQuat(a.bone[i]->Quaternion, b.bone[i]->Quaternion)) << i;
  EXPECT_FALSE(IkSameQuat(a.bone[2]->Quaternion, CQuaternion{1, 0, 0, 0}));
  IkRelease(a);
  IkRelease(b);
}

TEST(BoneInverseKinematics, SameTurnsAndChainAsTheLiteralSteps) {
  // The solver keeps the chain entries above a turned joint; the literal steps
  // recompute the whole chain after every turn. Bit for bit the same.
  IkChainFixture fx;
  ASSERT_TRUE(IkLoadChains(&fx));
  IkChainFixture fy;
  ASSERT_TRUE(IkLoadChains(&fy));
  struct Row {
    int id;
    CVector d;
    bool scaled;
  } rows[] = {{4, {0.3f, -0.2f, 0.1f}, true}, {4, {1, 2, -1}, false}, {3, {-0.5f, 0.5f, 0.5f}, false},
              {2, {0.1f, 0.1f, 0.4f}, true}};
  for (const Row& r : rows) {
    if (r.scaled)
      DoInverseCinematic(fx.built.tree, r.id, r.d.x, r.d.y, r.d.z);
    else
      DoInverseCinematicNoScale(fx.built.tree, r.id, r.d.x, r.d.y, r.d.z);
    const int count = nlist;
    std::vector<CMatrix> ms(Ms.m, Ms.m + count + 1);
    std::vector<CVector> pos(positions, positions + count);
    std::vector<float> len(lengths, lengths + count - 1);
    InverseCinematicLiteral(fy.built.tree, r.id, r.d, r.scaled);
    ASSERT_EQ(nlist, count);
    for (size_t i = 0; i < fx.built.bone.size(); ++i)
      EXPECT_TRUE(IkSameQuat(fx.built.bone[i]->Quaternion, fy.built.bone[i]->Quaternion)) << r.id << " " << i;
    EXPECT_EQ(memcmp(ms.data(), Ms.m, sizeof(CMatrix) * (count + 1)), 0) << r.id;
    EXPECT_EQ(memcmp(pos.data(), positions, sizeof(CVector) * count), 0) << r.id;
    EXPECT_EQ(memcmp(len.data(), lengths, sizeof(float) * (count - 1)), 0) << r.id;
  }
  EXPECT_FALSE(IkIdentity(fx.built.bone[3]->Quaternion));
  IkRelease(fx.built);
  IkRelease(fy.built);

  // The planar arm from the straight pose, towards targets around it.
  for (int i = 0; i < 20; ++i) {
    IkBuilt a = IkArm(), b = IkArm();
    if (i % 2)  // zero and negative-zero angles beside a turned one
      for (IkBuilt* arm : {&a, &b}) arm->bone[2]->Euler.Init(0, -0.0f, 15);
    const CVector target = IkArmForward(0.3f * i - 3, 0.25f + 0.12f * i);
    const CVector d = CVector{kIkL1 + kIkL2, 0, 0} - target;
    DoInverseCinematicNoScale(a.tree, 4, d.x, d.y, d.z);
    InverseCinematicLiteral(b.tree, 4, d, false);
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(IkSameQuat(a.bone[k]->Quaternion, b.bone[k]->Quaternion)) << i;
    IkRelease(a);
    IkRelease(b);
  }
}

TEST(BoneInverseKinematics, MovesTheBoneTheTreeWalkFinds) {
  // Duplicate ids and a child link back to the root: the bone moved is the
  // one GetNodeById gives (the literal steps use it).
  struct Row {
    const char* what;
    int bone;  // whose id changes
    int id;    // to this id, then moved
  } rows[] = {{"an id met twice: the first in walk order", 5, 4},
              {"an id met twice, the first one deeper", 2, 5},
              {"no bone of that id", -1, 77}};
  for (const Row& r : rows) {
    IkChainFixture fx, fy;
    ASSERT_TRUE(IkLoadChains(&fx));
    ASSERT_TRUE(IkLoadChains(&fy));
    for (IkChainFixture* f : {&fx, &fy}) {
      if (r.bone >= 0) f->built.bone[r.bone]->Id = r.id;
      f->built.bone[4]->Add(f->built.tree->Root);
    }
    std::vector<CQuaternion> before;
    for (CNode* n : fx.built.bone) before.push_back(n->Quaternion);
    DoInverseCinematicNoScale(fx.built.tree, r.id, 1, -1, 0.5f);
    InverseCinematicLiteral(fy.built.tree, r.id, CVector{1, -1, 0.5f}, false);
    bool changed = false;
    for (size_t i = 0; i < fx.built.bone.size(); ++i) {
      EXPECT_TRUE(IkSameQuat(fx.built.bone[i]->Quaternion, fy.built.bone[i]->Quaternion)) << r.what << " " << i;
      changed |= !IkSameQuat(fx.built.bone[i]->Quaternion, before[i]);
    }
    EXPECT_EQ(changed, r.bone >= 0) << r.what;
    for (IkChainFixture* f : {&fx, &fy}) {
      f->built.bone[4]->Del(f->built.tree->Root);
      if (r.bone >= 0) f->built.bone[r.bone]->Id = r.bone;
      IkRelease(f->built);
    }
  }
}

TEST(BoneInverseKinematics, OnlyQuaternionsChange) {
  IkBuilt b = IkArm();
  b.bone[2]->Euler.Init(0, 0, 20);
  b.bone[2]->Translate.Init(0.1f, 0, 0);
  b.bone[1]->Scale.Init(1.5f, 1, 1);
  DoInverseCinematicNoScale(b.tree, 4, 1, -2, 0);
  EXPECT_EQ(b.bone[2]->Euler.z, 20);
  EXPECT_EQ(b.bone[2]->Translate.x, 0.1f);
  EXPECT_EQ(b.bone[1]->Scale.x, 1.5f);
  EXPECT_EQ(b.bone[4]->Pivot.x, kIkL1 + kIkL2);
  EXPECT_FALSE(IkIdentity(b.bone[1]->Quaternion));
  IkRelease(b);
}

TEST(BoneInverseKinematics, SignKnownAnswers) {
  EXPECT_EQ(sign(-3), -1);
  EXPECT_EQ(sign(0), -1);
  EXPECT_EQ(sign(2), 1);
  EXPECT_EQ(sign(-0.5f), -1.0f);
  EXPECT_EQ(sign(0.0f), -1.0f);
  EXPECT_EQ(sign(0.25f), 1.0f);
}

TEST(BoneInverseKinematics, PlanarArmBesideTheClosedForm) {
  // 1,000 reachable targets from seeded joint angles; the closed form reaches
  // each, the solver's residual after its 10 sweeps is printed (no gate).
  unsigned state = 2026;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (1.0f / 16777216.0f);
  };
  std::vector<float> residuals;
  float closedWorst = 0;
  for (int i = 0; i < 1000; ++i) {
    const float a1 = (next() * 2 - 1) * 3.1f;
    const float a2 = (0.2f + next() * 2.6f) * (next() < 0.5f ? -1.0f : 1.0f);
    const CVector target = IkArmForward(a1, a2);
    float c1 = 0, c2 = 0;
    IkArmClosedForm(target, &c1, &c2);
    const CVector reached = IkArmForward(c1, c2);
    closedWorst = fmaxf(closedWorst, (reached - target).Norme());

    IkBuilt b = IkArm();
    const CVector start{kIkL1 + kIkL2, 0, 0};
    const CVector d = start - target;
    DoInverseCinematicNoScale(b.tree, 4, d.x, d.y, d.z);
    ASSERT_EQ(BuildBoneChain(b.bone[4], b.tree->Root), 4);
    CalcMatricesAndLengthsIC();
    residuals.push_back((positions[0] - target).Norme());
    IkRelease(b);
  }
  EXPECT_LE(closedWorst, 1e-5f);
  std::sort(residuals.begin(), residuals.end());
  printf("planar two-bone arm, 1000 targets, arm length %.1f: closed form max %.3g; solver after 10 sweeps "
         "min %.3g median %.3g p90 %.3g max %.3g\n",
         kIkL1 + kIkL2, closedWorst, residuals.front(), residuals[500], residuals[900], residuals.back());
}

TEST(BoneChainThreads, TwoTreesAtOnceGiveTheirOneThreadResults) {
  struct Result {
    std::vector<CVector> positions;
    std::vector<CQuaternion> quats;
  };
  auto work = [](int seed, Result* out) {
    IkBuilt b = IkArm();
    b.bone[1]->Euler.Init(0, 0, 10.0f * seed);
    b.bone[2]->Scale.Init(1 + 0.1f * seed, 1, 1);
    for (int round = 0; round < 200; ++round) {
      BuildBoneChain(b.bone[4], b.tree->Root);
      CalcMatricesAndLengths();
      for (int k = 0; k < nlist; ++k) out->positions.push_back(positions[k]);
      DoInverseCinematic(b.tree, 4, 0.05f * seed, -0.03f * (round % 7), 0);
      for (CNode* n : b.bone) out->quats.push_back(n->Quaternion);
    }
    IkRelease(b);
  };
  Result alone[2], together[2];
  work(1, &alone[0]);
  work(2, &alone[1]);
  std::thread t1(work, 1, &together[0]);
  std::thread t2(work, 2, &together[1]);
  t1.join();
  t2.join();
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(alone[s].positions.size(), together[s].positions.size());
    ASSERT_EQ(alone[s].quats.size(), together[s].quats.size());
    for (size_t i = 0; i < alone[s].positions.size(); ++i)
      ASSERT_EQ(memcmp(&alone[s].positions[i], &together[s].positions[i], sizeof(CVector)), 0) << s << " " << i;
    for (size_t i = 0; i < alone[s].quats.size(); ++i)
      ASSERT_TRUE(IkSameQuat(alone[s].quats[i], together[s].quats[i])) << s << " " << i;
  }
}
