// Mini player range commands: which keys each one writes from which, the cut
// at key 1023, the refusals, and the slerps of the time stretching and the
// amplitude damping against scipy.
#include "modelling/bones/keyranges.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "modelling/bones/bonetree.h"
#include "tests/support/fixture.h"
#include "bone_templates.h"

namespace {

// The frame a key of bone id holds when the tree is filled: linear in the key
// number s, so a blend of two keys is the frame of a fractional s. The
// rotation turns 0.01 s about z.
struct RangesFrame {
  CVector e, t;
  CQuaternion q;
};

RangesFrame RangesFrameOf(int id, float s) {
  RangesFrame f;
  f.e.Init(s, (float)id + 1, 0.5f * s);
  f.t.Init((float)id + 0.25f * s, -s, 2);
  const float h = 0.005f * s;
  f.q.Init(cosf(h), 0, 0, sinf(h));
  return f;
}

// Root 0 with children 1 and 2; bone 3 under bone 1. Scale keys record their
// own key number in x.
CTree* RangesTree() {
  CTree* t = new CTree();
  CNode* b[4];
  for (int id = 0; id < 4; ++id) b[id] = new CNode(nullptr, id);
  b[0]->Add(b[1]);
  b[0]->Add(b[2]);
  b[1]->Add(b[3]);
  b[1]->Prev = b[0];
  b[2]->Prev = b[0];
  b[3]->Prev = b[1];
  t->Root = b[0];
  for (int id = 0; id < 4; ++id)
    for (int k = 0; k < NODE_KEYS; ++k) {
      const RangesFrame f = RangesFrameOf(id, (float)k);
      b[id]->KeyEuler[k] = f.e;
      b[id]->KeyTranslate[k] = f.t;
      b[id]->KeyQuaternion[k] = f.q;
      b[id]->KeyScale[k].Init((float)k, 1, 1);
    }
  return t;
}

// Keys first..last hold the frames of s0 + (i mod period) x step, i counted
// from first (period 0: no wrap); scale: the scale keys are carried too.
struct RangesSegment {
  int first, last;
  float s0, step;
  int period;
  bool scale;
};

// Every key of the listed bones (all when bones is empty) against the
// segments; keys outside them, and the other bones, keep their own frames.
void RangesExpect(CTree* t, const std::vector<RangesSegment>& segments, const std::vector<int>& bones,
                  const char* name) {
  for (int id = 0; id < 4; ++id) {
    bool listed = bones.empty();
    for (int b : bones) listed |= b == id;
    CNode* n = BoneTemplateNode(t, id);
    ASSERT_NE(n, nullptr);
    for (int k = 0; k < NODE_KEYS; ++k) {
      float s = (float)k;
      bool scale = false;
      if (listed)
        for (const RangesSegment& g : segments)
          if (k >= g.first && k <= g.last) {
            const int i = k - g.first;
            s = g.s0 + (float)(g.period ? i % g.period : i) * g.step;
            scale = g.scale;
          }
      const RangesFrame f = RangesFrameOf(id, s);
      SCOPED_TRACE(std::string(name) + " bone " + std::to_string(id) + " key " + std::to_string(k));
      ASSERT_NEAR(n->KeyEuler[k].x, f.e.x, 1e-3f);
      ASSERT_NEAR(n->KeyEuler[k].y, f.e.y, 1e-5f);
      ASSERT_NEAR(n->KeyEuler[k].z, f.e.z, 1e-3f);
      ASSERT_NEAR(n->KeyTranslate[k].x, f.t.x, 1e-3f);
      ASSERT_NEAR(n->KeyTranslate[k].y, f.t.y, 1e-3f);
      ASSERT_NEAR(n->KeyQuaternion[k].s, f.q.s, 1e-5f);
      ASSERT_NEAR(n->KeyQuaternion[k].z, f.q.z, 1e-5f);
      ASSERT_EQ(n->KeyScale[k].x, scale ? s : (float)k);
    }
  }
}

struct RangesCase {
  const char* name;
  int S, E, K;
  int result;
  std::vector<RangesSegment> segments;
};

TEST(KeyRanges, CropReplacesTheStretchByTheKeysAfterIt) {
  const std::vector<RangesCase> cases = {
      {"10..20", 10, 20, 0, KEYRANGE_DONE, {{10, 19, 20, 1, 0, false}}},
      {"E 1000 stops at 1023", 10, 1000, 0, KEYRANGE_DONE, {{10, 33, 1000, 1, 0, false}}},
      {"reversed", 20, 10, 0, KEYRANGE_NOTHING, {}},
      {"empty", 7, 7, 0, KEYRANGE_NOTHING, {}},
      {"clamped to 0..1023", -50, 2000, 0, KEYRANGE_DONE, {{0, 0, 1023, 1, 0, false}}},
  };
  for (const RangesCase& c : cases) {
    CTree* t = RangesTree();
    EXPECT_EQ(MiniplayCrop(t, c.S, c.E, c.K), c.result) << c.name;
    RangesExpect(t, c.segments, {}, c.name);
    BoneTemplateRelease(t);
  }
}

TEST(KeyRanges, MoveCopiesTheStretchAsideFirst) {
  const std::vector<RangesCase> cases = {
      {"one key later", 10, 20, 11, KEYRANGE_DONE, {{11, 20, 10, 1, 0, false}}},
      {"earlier", 10, 20, 5, KEYRANGE_DONE, {{5, 14, 10, 1, 0, false}}},
      {"cut at 1023", 100, 200, 1000, KEYRANGE_DONE, {{1000, 1023, 100, 1, 0, false}}},
      {"reversed", 30, 20, 0, KEYRANGE_NOTHING, {}},
      {"K below 0 clamped", 10, 20, -5, KEYRANGE_DONE, {{0, 9, 10, 1, 0, false}}},
  };
  for (const RangesCase& c : cases) {
    CTree* t = RangesTree();
    EXPECT_EQ(MiniplayMove(t, c.S, c.E, c.K), c.result) << c.name;
    RangesExpect(t, c.segments, {}, c.name);
    BoneTemplateRelease(t);
  }
}

TEST(KeyRanges, CropAndMoveReadKeyK) {
  CTree* t = RangesTree();
  ASSERT_EQ(MiniplayCrop(t, 10, 20, 15), KEYRANGE_DONE);
  EXPECT_EQ(BoneTemplateNode(t, 3)->Euler.x, 25.0f);
  ASSERT_EQ(MiniplayMove(t, 40, 50, 60), KEYRANGE_DONE);
  EXPECT_EQ(BoneTemplateNode(t, 3)->Translate.y, -40.0f);
  BoneTemplateRelease(t);
}

struct RangesTimesCase {
  const char* name;
  int S, E, K, times;
  int result;
  std::vector<RangesSegment> segments;
};

// Quaternions between two keys turn 0.01 x the slerp parameter; the slerp's
// 0.333 and 0.666 for three stay within 2e-6 of the thirds of the other channels.
TEST(KeyRanges, AnimTimesSpreadsTheFramesAndFillsBetween) {
  const std::vector<RangesTimesCase> cases = {
      {"x2 on 0..2 writes five keys", 0, 2, 100, 2, KEYRANGE_DONE, {{100, 104, 0, 0.5f, 0, false}}},
      {"x3", 4, 6, 200, 3, KEYRANGE_DONE, {{200, 206, 4, 1.0f / 3, 0, false}}},
      {"x4", 4, 6, 200, 4, KEYRANGE_DONE, {{200, 208, 4, 0.25f, 0, false}}},
      {"x2 cut at 1023", 0, 5, 1020, 2, KEYRANGE_DONE, {{1020, 1023, 0, 0.5f, 0, false}}},
      {"reversed", 6, 4, 0, 2, KEYRANGE_NOTHING, {}},
      {"x5 is no command", 0, 5, 100, 5, KEYRANGE_UNCHANGED, {}},
  };
  for (const RangesTimesCase& c : cases) {
    CTree* t = RangesTree();
    EXPECT_EQ(MiniplayAnimTimes(t, c.S, c.E, c.K, c.times), c.result) << c.name;
    RangesExpect(t, c.segments, {}, c.name);
    BoneTemplateRelease(t);
  }
}

TEST(KeyRanges, AnimSymetryMirrorsTranslationsAndTheRootEulerY) {
  struct Case {
    int axis;
    int result;
  };
  for (const Case& c : {Case{0, KEYRANGE_DONE}, Case{2, KEYRANGE_DONE}, Case{1, KEYRANGE_UNCHANGED}}) {
    CTree* t = RangesTree();
    EXPECT_EQ(MiniplayAnimSymetry(t, 5, 7, 50, c.axis), c.result);
    for (int id = 0; id < 4; ++id) {
      CNode* n = BoneTemplateNode(t, id);
      for (int k = 49; k <= 53; ++k) {
        const bool written = c.result == KEYRANGE_DONE && k >= 50 && k <= 52;
        const RangesFrame f = RangesFrameOf(id, written ? (float)(k - 45) : (float)k);
        SCOPED_TRACE("axis " + std::to_string(c.axis) + " bone " + std::to_string(id) + " key " + std::to_string(k));
        EXPECT_EQ(n->KeyEuler[k].x, f.e.x);
        EXPECT_EQ(n->KeyEuler[k].y, written && id == 0 ? -f.e.y : f.e.y);
        EXPECT_EQ(n->KeyTranslate[k].x, written && c.axis == 0 ? -f.t.x : f.t.x);
        EXPECT_EQ(n->KeyTranslate[k].z, written && c.axis == 2 ? -f.t.z : f.t.z);
        EXPECT_EQ(n->KeyQuaternion[k].z, f.q.z);
        EXPECT_EQ(n->KeyScale[k].x, (float)k);
      }
    }
    BoneTemplateRelease(t);
  }
  CTree* t = RangesTree();
  EXPECT_EQ(MiniplayAnimSymetry(t, 7, 7, 50, 0), KEYRANGE_NOTHING);
  RangesExpect(t, {}, {}, "empty symmetry");
  BoneTemplateRelease(t);
}

// Angle (radians) and axis of a quaternion, the scalar made positive.
void RangesAngleAxis(CQuaternion q, float* angle, CVector* axis) {
  if (q.s < 0) q.Init(-q.s, -q.x, -q.y, -q.z);
  const float v = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z);
  *angle = 2.0f * atan2f(v, q.s);
  axis->Init(q.x / v, q.y / v, q.z / v);
}

TEST(KeyRanges, LessAmplitudeKeepsPartOfARightAngleAboutItsAxis) {
  struct Case {
    bool half;
    float degrees;
  };
  for (const Case& c : {Case{true, 45.0f}, Case{false, 67.5f}}) {
    CTree* t = RangesTree();
    CNode* n = BoneTemplateNode(t, 1);
    for (int k = 0; k < NODE_KEYS; ++k) {
      n->KeyEuler[k].Init(90, 0, 0);
      n->KeyQuaternion[k].Id();
    }
    EXPECT_EQ(MiniplayLessAmplitude(t, 10, 20, 15, c.half), KEYRANGE_DONE);
    for (int k : {9, 10, 19, 20}) {
      const bool damped = k >= 10 && k < 20;
      float angle;
      CVector axis;
      RangesAngleAxis(n->KeyQuaternion[k], &angle, &axis);
      EXPECT_NEAR(angle * 57.29578f, damped ? c.degrees : 90.0f, 1e-3f) << k;
      EXPECT_NEAR(fabsf(axis.x), 1.0f, 1e-6f) << k;
      EXPECT_EQ(n->KeyEuler[k].x, 0.0f) << "every key becomes a pure quaternion";
    }
    // Key K is read.
    EXPECT_EQ(n->Quaternion.s, n->KeyQuaternion[15].s);
    EXPECT_EQ(n->Euler.x, 0.0f);
    BoneTemplateRelease(t);
  }
  CTree* t = RangesTree();
  EXPECT_EQ(MiniplayLessAmplitude(t, 20, 10, 15, true), KEYRANGE_NOTHING);
  RangesExpect(t, {}, {}, "reversed damping");
  BoneTemplateRelease(t);
}

TEST(KeyRanges, RepeatWritesCopiesOfTheStretch) {
  struct Case {
    const char* name;
    int selected, S, E, K, copies;
    bool full;
    int result;
    std::vector<RangesSegment> segments;
    std::vector<int> bones;
  };
  const std::vector<Case> cases = {
      {"Node Repeat x3 0..10 at 100", 2, 0, 10, 100, 3, false, KEYRANGE_DONE, {{100, 129, 0, 1, 10, false}}, {2}},
      {"Full Repeat x2", -1, 5, 8, 40, 2, true, KEYRANGE_DONE, {{40, 45, 5, 1, 3, false}}, {}},
      {"cut at 1023", 3, 0, 10, 1015, 1, false, KEYRANGE_DONE, {{1015, 1023, 0, 1, 0, false}}, {3}},
      {"no selected bone", -1, 0, 10, 100, 1, false, KEYRANGE_UNCHANGED, {}, {}},
      {"no bone of that id", 99, 0, 10, 100, 1, false, KEYRANGE_UNCHANGED, {}, {}},
      {"empty range", 2, 10, 10, 100, 1, false, KEYRANGE_INVALID_RANGE, {}, {}},
      {"reversed range", -1, 10, 3, 100, 1, true, KEYRANGE_INVALID_RANGE, {}, {}},
  };
  for (const Case& c : cases) {
    CTree* t = RangesTree();
    EXPECT_EQ(MiniplayRepeat(t, c.selected, c.S, c.E, c.K, c.copies, c.full), c.result) << c.name;
    RangesExpect(t, c.segments, c.bones, c.name);
    if (c.result == KEYRANGE_DONE) {
      EXPECT_EQ(BoneTemplateNode(t, 0)->Euler.x, BoneTemplateNode(t, 0)->KeyEuler[c.K].x)
          << c.name << ": key K is read";
    }
    BoneTemplateRelease(t);
  }
  EXPECT_EQ(MiniplayRepeat(nullptr, 0, 0, 10, 100, 1, true), KEYRANGE_NO_TREE);
}

TEST(KeyRanges, CopyKeysFromMiniplayRunsInIncreasingOrder) {
  const std::vector<RangesCase> cases = {
      {"apart", 10, 20, 100, KEYRANGE_DONE, {{100, 110, 10, 1, 0, true}}},
      {"inside the source repeats its first keys", 10, 20, 13, KEYRANGE_DONE, {{13, 23, 10, 1, 3, true}}},
      {"a single key", 10, 10, 100, KEYRANGE_DONE, {{100, 100, 10, 1, 0, true}}},
      {"cut at 1023", 0, 10, 1020, KEYRANGE_DONE, {{1020, 1023, 0, 1, 0, true}}},
      {"end below start", 20, 10, 100, KEYRANGE_UNCHANGED, {}},
      {"start below 0 and end past 1023 clamped", -3, 1500, 1021, KEYRANGE_DONE, {{1021, 1023, 0, 1, 0, true}}},
  };
  for (const RangesCase& c : cases) {
    CTree* t = RangesTree();
    EXPECT_EQ(MiniplayCopyKeys(t, c.S, c.E, c.K), c.result) << c.name;
    RangesExpect(t, c.segments, {}, c.name);
    BoneTemplateRelease(t);
  }
  EXPECT_EQ(MiniplayCopyKeys(nullptr, 0, 10, 100), KEYRANGE_UNCHANGED);
}

TEST(KeyRanges, SaveToXmlHandsOverTheRange) {
  MiniplayXmlRange r{-1, -1, -1};
  EXPECT_EQ(MiniplaySaveToXml(10, 40, &r), KEYRANGE_DONE);
  EXPECT_EQ(r.start, 10);
  EXPECT_EQ(r.end, 40);
  EXPECT_EQ(r.action, 8);
  r = {-1, -1, -1};
  EXPECT_EQ(MiniplaySaveToXml(40, 40, &r), KEYRANGE_NOTHING);
  EXPECT_EQ(r.start, -1);
}

TEST(KeyRanges, MessagesAsShown) {
  EXPECT_STREQ(KeyRangeMessage(KEYRANGE_NOTHING), "There is nothing to do with your selection.");
  EXPECT_STREQ(KeyRangeMessage(KEYRANGE_NO_TREE), "Must be in edition Bones Tree.");
  EXPECT_STREQ(KeyRangeMessage(KEYRANGE_INVALID_RANGE), "You must select a valid range from Start/End.");
  EXPECT_EQ(KeyRangeMessage(KEYRANGE_DONE), nullptr);
  EXPECT_EQ(KeyRangeMessage(KEYRANGE_UNCHANGED), nullptr);
}

TEST(KeyRanges, NullTreesChangeNothing) {
  EXPECT_EQ(MiniplayCrop(nullptr, 0, 10, 0), KEYRANGE_UNCHANGED);
  EXPECT_EQ(MiniplayMove(nullptr, 0, 10, 0), KEYRANGE_UNCHANGED);
  EXPECT_EQ(MiniplayAnimTimes(nullptr, 0, 10, 0, 2), KEYRANGE_UNCHANGED);
  EXPECT_EQ(MiniplayAnimSymetry(nullptr, 0, 10, 0, 0), KEYRANGE_UNCHANGED);
  EXPECT_EQ(MiniplayLessAmplitude(nullptr, 0, 10, 0, true), KEYRANGE_UNCHANGED);
  CTree empty;
  EXPECT_EQ(MiniplayCrop(&empty, 0, 10, 0), KEYRANGE_UNCHANGED);
  EXPECT_EQ(MiniplayRepeat(&empty, 0, 0, 10, 0, 1, true), KEYRANGE_NO_TREE);
}

// tests/fixtures/make_bone_slerps.py: scipy's rotations between two keys and
// of the damped keys, as rotation vectors.
struct RangesSlerpFixture {
  struct Pair {
    CQuaternion a, b;
  };
  struct Mid {
    int pair, times, j;
    CVector rotvec;
  };
  struct Amp {
    float t;
    CQuaternion q;
    CVector rotvec;
  };
  std::vector<Pair> pairs;
  std::vector<Mid> mids;
  std::vector<Amp> amps;
};

RangesSlerpFixture RangesReadSlerps() {
  RangesSlerpFixture fx;
  const std::vector<unsigned char> bytes = ReadFixture("bones/slerps.txt");
  const std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const char* s = line.c_str();
    int id, m, j;
    float v[11];
    if (sscanf(s, "pair %d %f %f %f %f %f %f %f %f", &id, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) == 9) {
      fx.pairs.push_back({});
      fx.pairs.back().a.Init(v[0], v[1], v[2], v[3]);
      fx.pairs.back().b.Init(v[4], v[5], v[6], v[7]);
    } else if (sscanf(s, "mid %d %d %d %f %f %f %f", &id, &m, &j, &v[0], &v[1], &v[2], &v[3]) == 7) {
      fx.mids.push_back({id, m, j, {v[1], v[2], v[3]}});
    } else if (sscanf(s, "amp %d %f %f %f %f %f %f %f %f", &id, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                      &v[7]) == 9) {
      RangesSlerpFixture::Amp a;
      a.t = v[0];
      a.q.Init(v[1], v[2], v[3], v[4]);
      a.rotvec.Init(v[5], v[6], v[7]);
      fx.amps.push_back(a);
    }
  }
  return fx;
}

void RangesExpectRotation(const CQuaternion& q, const CVector& rotvec, const std::string& name) {
  float angle;
  CVector axis;
  RangesAngleAxis(q, &angle, &axis);
  const float want = rotvec.Norme();
  EXPECT_NEAR(angle, want, 1e-5f) << name;
  EXPECT_NEAR(axis.x, rotvec.x / want, 1e-5f) << name;
  EXPECT_NEAR(axis.y, rotvec.y / want, 1e-5f) << name;
  EXPECT_NEAR(axis.z, rotvec.z / want, 1e-5f) << name;
}

TEST(KeyRanges, SlerpsMatchScipy) {
  const RangesSlerpFixture fx = RangesReadSlerps();
  ASSERT_EQ(fx.pairs.size(), 8u);
  ASSERT_EQ(fx.mids.size(), 32u);
  ASSERT_EQ(fx.amps.size(), 12u);
  CTree t;
  t.Root = new CNode(nullptr, 0);
  CNode* n = t.Root;
  for (const RangesSlerpFixture::Mid& mid : fx.mids) {
    const RangesSlerpFixture::Pair& p = fx.pairs[mid.pair];
    n->KeyQuaternion[5] = p.a;
    n->KeyQuaternion[6] = p.b;
    ASSERT_EQ(MiniplayAnimTimes(&t, 5, 6, 100, mid.times), KEYRANGE_DONE);
    EXPECT_EQ(n->KeyQuaternion[100].s, p.a.s);
    EXPECT_EQ(n->KeyQuaternion[100 + mid.times].s, p.b.s);
    RangesExpectRotation(n->KeyQuaternion[100 + mid.j], mid.rotvec,
                         "pair " + std::to_string(mid.pair) + " x" + std::to_string(mid.times) + " key " +
                             std::to_string(mid.j));
  }
  int row = 0;
  for (const RangesSlerpFixture::Amp& a : fx.amps) {
    n->KeyQuaternion[5] = a.q;
    n->KeyEuler[5].Init(0, 0, 0);
    ASSERT_EQ(MiniplayLessAmplitude(&t, 5, 6, 0, a.t == 0.5f), KEYRANGE_DONE);
    RangesExpectRotation(n->KeyQuaternion[5], a.rotvec, "amplitude row " + std::to_string(row++));
  }
  t.Free();
  t.FreeMatrices();
}

}  // namespace
