// The scene's sphere view test, its per-frame list of visible lights, the choice
// of an object's three lights, the shadow-tree test of an added object and the
// sort of the depth-ordered passes, on an interface over the recording back end.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/globals.h"
#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene_fixture.h"

namespace {

// A projection with x and y scales xs, ys and w = view depth.
CMatrix Perspective(float xs, float ys) {
  CMatrix m;
  memset(m.m, 0, sizeof m.m);
  m.m[0] = xs, m.m[5] = ys, m.m[10] = 1, m.m[11] = 1;
  return m;
}

// An eye at the origin looking along +z, depth scaled by depthScale and moved by shift.
CMatrix View(float depthScale, float shift) {
  CMatrix m;
  m.Id();
  m.m[10] = depthScale;
  m.m[14] = shift;
  return m;
}

class LightChoice : public RenderedSceneTest {
 protected:
  float clipping = 0, zfar = 0;
  CVector camera{}, target{};
  void SetUp() override {
    RenderedSceneTest::SetUp();
    clipping = q->Clipping, zfar = q->ZFar, camera = q->Camera, target = q->Target;
    q->Clipping = 1;
    q->ZFar = 100;
    q->Camera = CVector{0, 0, 0};
    q->Target = CVector{0, 0, 1};
    api->LoadViewMatrix(View(1, 0));
    api->LoadProjMatrix(Perspective(1, 1));
    api->focal = 1;
  }
  void TearDown() override {
    q->Clipping = clipping, q->ZFar = zfar, q->Camera = camera, q->Target = target;
    q->nbVisibleLights = 0;
    SC_VR_SCALINGFACTOR = 1;
    RenderedSceneTest::TearDown();
  }
  void Light(int n, CVector p, float range) { api->SetLightPoint(n, p, 1, 1, 1, 1, range); }
  // A world object (or added one) whose three light slots are (a, b, c).
  static CObject3D* WithLights(int a, int b, int c) {
    CObject3D* o = MakeCube("lit", 1);
    o->Properties[0] = a, o->Properties[1] = b, o->Properties[2] = c;
    return o;
  }
};
using LightChoiceOcclusion = LightChoice;
using LightChoiceVisibleLights = LightChoice;
using LightChoiceSort = LightChoice;

// For the cases at the screen's edges, whether some point of the ball falls on
// the screen was checked by sampling the ball in python (numpy).
TEST_F(LightChoiceOcclusion, SphereCases) {
  struct Case {
    const char* what;
    CVector centre;
    float radius;
    CVector camera, target;
    float depthScale, shift;  // the view
    float xs, focal, clipping, scaling;
    bool visible;
  };
  const CVector eye{0, 0, 0}, ahead{0, 0, 1};
  const Case cases[] = {
      {"contains the camera, centre far behind in the view", {0, 0, 0.5f}, 1, eye, ahead, 1, -100, 1, 1, 1, 1, true},
      {"contains the target, wholly behind", {0, 0, -3}, 1, {0, 0, -50}, {0, 0, -3}, 1, 0, 1, 1, 1, 1, true},
      {"wholly behind", {0, 0, -3}, 1, eye, ahead, 1, 0, 1, 1, 1, 1, false},
      {"ahead", {0, 0, 10}, 1, eye, ahead, 1, 0, 1, 1, 1, 1, true},
      {"beyond far", {0, 0, 102}, 1, eye, ahead, 1, 0, 1, 1, 1, 1, false},
      {"reaching back within far", {0, 0, 100.5f}, 1, eye, ahead, 1, 0, 1, 1, 1, 1, true},
      {"far doubled by the scaling factor", {0, 0, 102}, 1, eye, ahead, 1, 0, 1, 1, 1, 2, true},
      {"eight corners behind", {0, 0, -3.2f}, 2, eye, ahead, 0.5f, 0, 1, 1, 1, 1, false},
      {"eight corners beyond far", {0, 0, 203}, 2, eye, ahead, 0.5f, 0, 1, 1, 1, 1, false},
      {"circle left of -1", {-12, 0, 10}, 1, eye, ahead, 1, 0, 1, 1, 1, 1, false},
      {"circle straddling -1", {-10.5f, 0, 10}, 1, eye, ahead, 1, 0, 1, 1, 1, 1, true},
      {"clipping 2 keeps the circle left of -1", {-12, 0, 10}, 1, eye, ahead, 1, 0, 1, 1, 2, 1, true},
      {"wide circle, every corner left", {-15, 0, 10}, 1, eye, ahead, 1, 0, 1, 100, 1, 1, false},
      {"wide circle, every corner right", {15, 0, 10}, 1, eye, ahead, 1, 0, 1, 100, 1, 1, false},
      {"wide circle, every corner above", {0, 15, 10}, 1, eye, ahead, 1, 0, 1, 100, 1, 1, false},
      {"wide circle, corners across the edge", {-10.5f, 0, 10}, 1, eye, ahead, 1, 0, 1, 100, 1, 1, true},
      // The centre is behind the eye; the front of the sphere shows on a wide view.
      {"centre behind the eye, front on screen", {1.2f, 0, -0.3f}, 1, eye, ahead, 1, 0, 0.5f, 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    q->Camera = c.camera, q->Target = c.target;
    q->Clipping = c.clipping;
    SC_VR_SCALINGFACTOR = c.scaling;
    api->LoadViewMatrix(View(c.depthScale, c.shift));
    api->LoadProjMatrix(Perspective(c.xs, 1));
    api->focal = c.focal;
    EXPECT_EQ(q->Occlusion(c.centre, c.radius), c.visible);
  }
}

TEST_F(LightChoiceOcclusion, WithoutRendererEverySphereMayShow) {
  q->Renderer = nullptr;
  EXPECT_TRUE(q->Occlusion(CVector{0, 0, -30}, 1));  // no view to reject it in
  q->Renderer = api;
}

TEST_F(LightChoiceVisibleLights, NearestFirstTiesInIndexOrderRecordsFollow) {
  Light(0, {0, 0, 20}, 1);   // 400 from the camera
  Light(1, {12, 0, 16}, 2);  // 400 as well
  Light(2, {0, 0, -30}, 1);  // behind: left out
  Light(3, {0, 0, 5}, 0.5f);
  q->nbLights = 4;
  q->CalcVisibleLights();
  ASSERT_EQ(q->nbVisibleLights, 3);
  const int order[] = {3, 0, 1};
  const float w[] = {0.3f, 1.2f, 4.8f};  // 1.2 x range squared
  for (int e = 0; e < 3; ++e) {
    SCOPED_TRACE(e);
    const int l = q->visibleLights[e];
    EXPECT_EQ(l, order[e]);
    const CVector4& r = q->visibleLightRecords[e];
    EXPECT_EQ(r.x, api->lights[l].pos[0]);
    EXPECT_EQ(r.y, api->lights[l].pos[1]);
    EXPECT_EQ(r.z, api->lights[l].pos[2]);
    EXPECT_FLOAT_EQ(r.w, w[e]);
  }
}

TEST_F(LightChoiceVisibleLights, SphereOfInfluenceIsRangeTimesOnePointOne) {
  struct Case {
    CVector position;
    float range;
    bool visible;
  } cases[] = {
      {{0, 0, -5}, 4.6f, true},   // its cube holds the camera
      {{0, 0, -5}, 4.5f, false},  // reaches 4.95: wholly behind
      {{0, 0, 120}, 20, true},    // reaches back to 98
      {{0, 0, 120}, 10, false},   // from 109 on: beyond far
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    Light(0, c.position, c.range);
    q->nbLights = 1;
    q->CalcVisibleLights();
    EXPECT_EQ(q->nbVisibleLights, c.visible ? 1 : 0);
  }
}

TEST_F(LightChoiceVisibleLights, NoMoreEntriesThanTheRendererHasLights) {
  for (int i = 0; i < RENDER_LIGHTS; ++i) Light(i, {0, 0, 10}, 1);
  q->nbLights = 5000;  // a scene count beyond the table
  q->CalcVisibleLights();
  ASSERT_EQ(q->nbVisibleLights, RENDER_LIGHTS);
  EXPECT_EQ(q->visibleLights[0], 0);
  EXPECT_EQ(q->visibleLights[RENDER_LIGHTS - 1], RENDER_LIGHTS - 1);
}

// Slots sorted by distance from the point; nothing visible to complete them.
TEST_F(LightChoiceSort, OwnLightsOrderedByDistance) {
  Light(0, {10, 0, 0}, 1);  // squared distances from the origin: 100
  Light(1, {2, 0, 0}, 1);   // 4
  Light(2, {5, 0, 0}, 1);   // 25
  Light(3, {0, 2, 0}, 1);   // 4
  Light(4, {0, 0, 10}, 1);  // 100
  struct Case {
    const char* what;
    int wo;  // 0: the world object; -1: the object argument; 1: no such world object
    int slots[3];
    int expected[3];
  } cases[] = {
      {"no own light: the other two nearer first", 0, {-666, 0, 1}, {-666, 1, 0}},
      {"no own light, equal: slot order", 0, {-666, 3, 1}, {-666, 3, 1}},
      {"three sorted", 0, {0, 2, 1}, {1, 2, 0}},
      {"first two equal: slot order", 0, {3, 1, 0}, {3, 1, 0}},
      {"third equal to the nearer: between", 0, {1, 0, 3}, {1, 3, 0}},
      {"third equal to the farther: last", 0, {1, 0, 4}, {1, 0, 4}},
      {"third strictly nearest: first", 0, {2, 0, 1}, {1, 2, 0}},
      {"a missing light counts as far", 0, {0, -1, 1}, {1, 0, -1}},
      {"no lights at all", 0, {-1, -1, -1}, {-1, -1, -1}},
      {"the object argument as it is", -1, {0, 2, 1}, {0, 2, 1}},
      {"a world object the scene lacks", 1, {0, 2, 1}, {-666, -1, -1}},
  };
  CObject3D* world = WithLights(-1, -1, -1);
  AddWorld(world);
  CObject3D* added = WithLights(-1, -1, -1);  // freed with the scene
  AddAdded(added);
  // World object 0's light list keeps the last choice made for it.
  int kept[3] = {9, 9, 9};
  memcpy(q->WorldLightList[0], kept, sizeof kept);
  q->WorldLightList[1][0] = 9;  // no world object 1: never written
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CObject3D* o = c.wo == -1 ? added : world;
    memcpy(o->Properties, c.slots, sizeof c.slots);
    int f = 7, s = 7, t = 7;
    q->LightSort(c.wo == -1 ? added : nullptr, CVector{0, 0, 0}, c.wo, &f, &s, &t, q);
    EXPECT_EQ(f, c.expected[0]);
    EXPECT_EQ(s, c.expected[1]);
    EXPECT_EQ(t, c.expected[2]);
    if (c.wo == 0) memcpy(kept, c.expected, sizeof kept);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(q->WorldLightList[0][k], kept[k]) << k;
    EXPECT_EQ(q->WorldLightList[1][0], 9);
  }
}

TEST_F(LightChoiceSort, EmptySlotsTakeTheNearestVisibleLightsInRange) {
  const CVector p{0, 0, 10};
  Light(0, {0, 0, 12}, 10);  // squared distances from p: 4
  Light(1, {1, 0, 10}, 10);  // 1
  Light(2, {0, 3, 10}, 10);  // 9
  Light(3, {0, 0, 30}, 10);  // 400: out of its range (120)
  q->nbLights = 4;
  q->CalcVisibleLights();
  ASSERT_EQ(q->nbVisibleLights, 4);
  struct Case {
    const char* what;
    int wo;  // 0 the world object, -1 the object argument, -2 no object
    int slots[3];
    int expected[3];
  } cases[] = {
      {"world object with its own light only", 0, {0, -1, -1}, {0, 1, 2}},
      {"world object without own light", 0, {-666, -1, -1}, {-666, 1, 0}},
      {"object with its own light only", -1, {2, -1, -1}, {2, 1, 0}},
      {"object without any light", -1, {-1, -1, -1}, {-1, 1, 0}},
      {"no object", -2, {0, 0, 0}, {-666, 1, 0}},
      {"second set: the third alone is chosen", -1, {1, 0, -1}, {1, 0, 2}},
      // The third already names the nearest: the second is the next one.
      {"third set: never the same light twice", -1, {0, -1, 1}, {0, 2, 1}},
  };
  CObject3D* world = WithLights(-1, -1, -1);
  AddWorld(world);
  CObject3D* added = WithLights(-1, -1, -1);  // freed with the scene
  AddAdded(added);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CObject3D* o = c.wo == 0 ? world : added;
    memcpy(o->Properties, c.slots, sizeof c.slots);
    int f = 7, s = 7, t = 7;
    q->LightSort(c.wo == -1 ? added : nullptr, p, c.wo == 0 ? 0 : -1, &f, &s, &t, nullptr);
    EXPECT_EQ(f, c.expected[0]);
    EXPECT_EQ(s, c.expected[1]);
    EXPECT_EQ(t, c.expected[2]);
  }
}

// Both empty slots from one list: the nearest to the point first wherever it stands
// in the list, equal distances in list order, the object's own light left out.
TEST_F(LightChoiceSort, TwoEmptySlotsNearestFirstEqualInListOrder) {
  const CVector p{0, 0, 10};
  Light(0, {0, 0, 5}, 10);   // from the camera 25, from p 25
  Light(1, {3, 0, 10}, 10);  // 109, 9
  Light(2, {0, 3, 10}, 10);  // 109, 9
  Light(3, {0, 0, 11}, 10);  // 121, 1
  q->nbLights = 4;
  q->CalcVisibleLights();
  ASSERT_EQ(q->nbVisibleLights, 4);
  const int order[] = {0, 1, 2, 3};
  for (int e = 0; e < 4; ++e) EXPECT_EQ(q->visibleLights[e], order[e]) << e;
  CObject3D* added = WithLights(-1, -1, -1);  // freed with the scene
  AddAdded(added);
  int f = 7, s = 7, t = 7;
  q->LightSort(added, p, -1, &f, &s, &t, nullptr);
  EXPECT_EQ(f, -1);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(t, 1);
  added->Properties[0] = 3;
  q->LightSort(added, p, -1, &f, &s, &t, nullptr);
  EXPECT_EQ(f, 3);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(t, 2);
}

TEST_F(LightChoiceSort, RangeAndDistanceLimitsAreStrict) {
  const CVector p{0, 0, 10};
  struct Case {
    CVector offset;
    float range;
    bool chosen;
  } cases[] = {
      {{5, 2, 1}, 5, false},      // squared distance 30 = 1.2 x 25
      {{5, 2, 0.9f}, 5, true},    // 29.81
      {{4000, 0, 0}, 1e4f, false},  // 1.6e7: in range, beyond 1e7
      {{3000, 0, 0}, 1e4f, true},   // 9e6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset.x + c.offset.z);
    Light(0, CVector{p.x + c.offset.x, p.y + c.offset.y, p.z + c.offset.z}, c.range);
    q->nbLights = 1;
    q->CalcVisibleLights();
    ASSERT_EQ(q->nbVisibleLights, 1);
    int f = 7, s = 7, t = 7;
    q->LightSort(nullptr, p, -1, &f, &s, &t, q);
    EXPECT_EQ(s, c.chosen ? 0 : -1);
    EXPECT_EQ(t, -1);
  }
}

TEST_F(LightChoiceSort, OneLightFormGivesTheOwnLightAlone) {
  Light(0, {0, 0, 12}, 10);
  q->nbLights = 1;
  q->CalcVisibleLights();
  AddWorld(WithLights(3, 4, 5));
  CObject3D* added = WithLights(6, 7, 8);
  AddAdded(added);
  const struct {
    CObject3D* obj;
    int wo;
    int first;
  } cases[] = {{nullptr, 0, 3}, {added, -1, 6}, {nullptr, -1, -666}, {added, 1, -666}};
  for (const auto& c : cases) {
    int f = 7, s = 7, t = 7;
    q->LightSortExt(c.obj, CVector{0, 0, 10}, c.wo, &f, &s, &t, q);
    EXPECT_EQ(f, c.first);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(t, -1);
  }
}

// The tree of the plane y = 0: lit below it, in shadow on and above it.
CBSPLightNode* Leaf(unsigned char type) { return new CBSPLightNode{type, 0, 0, {nullptr, nullptr}, 0, 0, 0, 0}; }

TEST_F(LightChoiceSort, AddedObjectInTheLightsShadowTree) {
  q->BSPLights[0] = new CBSPLight;
  q->BSPLights[0]->Roots.Add(new CBSPLightNode{255, 1, 0, {Leaf(0), Leaf(1)}, 0, 1, 0, 0});
  CObject3D* below = MakeCube("below", 1);
  below->Coo = CVector{3, -1, 0};
  CObject3D* above = MakeCube("above", 1);
  above->Coo = CVector{3, 5, 0};
  CObject3D* placed = MakeCube("placed", 1);  // placed through its matrix, above the plane
  placed->Coo = CVector{3, -1, 0};
  placed->M.Id();
  placed->M.m[12] = 3, placed->M.m[13] = 5;
  placed->Flags = 512;
  const int b = AddAdded(below), a = AddAdded(above), m = AddAdded(placed);
  const struct {
    int added, light;
    bool lit;
  } cases[] = {{b, -1, false}, {b, 0, true}, {a, 0, false}, {m, 0, false},
               {a, 1, true},  // no tree: nothing shadows
               {a, SCENE_LIGHTS, true}, {q->nbAdded, 0, false}, {-1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.added * 1000 + c.light);
    EXPECT_EQ(q->TrivialTestAddedLightWO(c.added, c.light), c.lit);
  }
}

using LightChoiceQuickSort = ::testing::Test;

std::vector<float> Keys(const std::vector<QEL::sort_value>& v) {
  std::vector<float> k;
  for (const auto& e : v) k.push_back(e.key);
  return k;
}

std::vector<QEL::sort_value> Values(const std::vector<float>& keys) {
  std::vector<QEL::sort_value> v;
  for (size_t i = 0; i < keys.size(); ++i) v.push_back({keys[i], (int)i});
  return v;
}

TEST_F(LightChoiceQuickSort, Cases) {
  const float nan = NAN;
  struct Case {
    const char* what;
    std::vector<float> keys;
    int low, high;
    std::vector<float> expected;
  } cases[] = {
      {"NaN counts as 0", {1, nan, 3}, 0, 2, {3, 1, 0}},
      {"NaN below low becomes 0, the rest outside stays", {nan, 5, 1, 9, 4, 7}, 2, 4, {0, 5, 9, 4, 1, 7}},
      {"equal keys", {2, 2, 5, 2, 5}, 0, 4, {5, 5, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QEL::sort_value> v = Values(c.keys);
    QEL::QuickSort(v.data(), c.low, c.high);
    EXPECT_EQ(Keys(v), c.expected);
  }
  // (1, NaN, 3): each index travels with its key.
  std::vector<QEL::sort_value> v = Values({1, nan, 3});
  QEL::QuickSort(v.data(), 0, 2);
  EXPECT_EQ(v[0].index, 2);
  EXPECT_EQ(v[1].index, 0);
  EXPECT_EQ(v[2].index, 1);
}

TEST_F(LightChoiceQuickSort, NothingForAnEmptyRange) {
  std::vector<QEL::sort_value> v = Values({NAN, 1});
  QEL::QuickSort(v.data(), 1, 1);
  EXPECT_TRUE(QEL::IsNan(v[0].key));
  QEL::QuickSort(v.data(), 1, 0);
  EXPECT_TRUE(QEL::IsNan(v[0].key));
}

TEST_F(LightChoiceQuickSort, LargeInputsAgainstTheStandardSort) {
  std::mt19937 random(5);
  std::vector<std::vector<float>> inputs(3);
  for (int i = 0; i < 20000; ++i) {
    inputs[0].push_back((float)(random() % 50));  // many equal keys
    inputs[1].push_back((float)i);                // ascending
    inputs[2].push_back((float)-i);               // descending
  }
  for (const auto& keys : inputs) {
    std::vector<QEL::sort_value> v = Values(keys);
    QEL::QuickSort(v.data(), 0, (int)v.size() - 1);
    std::vector<float> expected = keys;
    std::sort(expected.begin(), expected.end(), [](float a, float b) { return a > b; });
    EXPECT_EQ(Keys(v), expected);
    std::vector<bool> seen(keys.size());
    for (const auto& e : v) {
      ASSERT_EQ(e.key, keys[e.index]);
      seen[e.index] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), (long)keys.size());
  }
}

TEST_F(LightChoiceQuickSort, IsNanReadsTheBits) {
  const struct {
    unsigned bits;
    bool nan;
  } cases[] = {{0x7FC00000u, true},  {0xFFC00000u, true},  {0x7F800001u, true}, {0xFF800001u, true},
               {0x7F800000u, false}, {0xFF800000u, false}, {0x00000000u, false}, {0x3F800000u, false}};
  for (const auto& c : cases) {
    float v;
    memcpy(&v, &c.bits, sizeof v);
    EXPECT_EQ(QEL::IsNan(v), c.nan) << std::hex << c.bits;
  }
}

}  // namespace
