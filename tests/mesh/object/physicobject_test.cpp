// The physics body's current matrices: orientation from its quaternion, then
// its position.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>

#include "mesh/object/object3d.h"

namespace {

void ExpectPoint(const CVector& got, float x, float y, float z, const char* what) {
  EXPECT_NEAR(got.x, x, 1e-5f) << what;
  EXPECT_NEAR(got.y, y, 1e-5f) << what;
  EXPECT_NEAR(got.z, z, 1e-5f) << what;
}

TEST(PhysicObjectMatrices, NewBodyIsAtTheOriginUnturned) {
  CObject3D obj;
  const CMatrix m = obj.Physic.ActualMatrix();
  const CMatrix r = obj.Physic.ActualOrientationMatrix();
  for (int i = 0; i < 16; ++i) {
    const float id = (i % 5 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(m.m[i], id) << i;
    EXPECT_EQ(r.m[i], id) << i;
  }
}

TEST(PhysicObjectMatrices, TurnsThenMoves) {
  CPhysicObject body;
  // Half-angle 45 degrees about z: a quarter turn taking x to y (row vectors).
  const float h = std::sqrt(0.5f);
  body.orientation.Init(h, 0, 0, h);
  body.position.Init(10, 20, 30);

  ExpectPoint(CVector{1, 0, 0} * body.ActualOrientationMatrix(), 0, 1, 0, "x turns to y");
  ExpectPoint(CVector{0, 1, 0} * body.ActualOrientationMatrix(), -1, 0, 0, "y turns to -x");
  // Turned first, then moved: the position itself is not turned.
  ExpectPoint(CVector{1, 0, 0} * body.ActualMatrix(), 10, 21, 30, "world");
  ExpectPoint(CVector{0, 0, 0} * body.ActualMatrix(), 10, 20, 30, "origin goes to the position");

  // The orientation matrix is the world matrix without its translation.
  const CMatrix m = body.ActualMatrix(), r = body.ActualOrientationMatrix();
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(m.m[i], r.m[i]) << i;
  EXPECT_EQ(r.m[12], 0.0f);
  EXPECT_EQ(r.m[13], 0.0f);
  EXPECT_EQ(r.m[14], 0.0f);
}

// InitCube: an axis-aligned leaf of half sizes from full edge lengths; extra
// and leafCount stay as they were.
TEST(OrientedBoxes, InitCubeMakesAnAxisAlignedLeaf) {
  CPOB box{};
  CPOB other{};
  box.extra = &other;
  box.leafCount = 7;
  box.first = box.second = &other;
  box.kind = 1;
  box.centre.Init(5, 5, 5);
  box.InitCube(2, 4, 6);
  EXPECT_EQ(box.kind, 2);
  const float max[3] = {1, 2, 3};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(box.extentMax[k], max[k]) << k;
    EXPECT_EQ(box.extentMin[k], -max[k]) << k;
    ExpectPoint(box.axis[k], k == 0, k == 1, k == 2, "identity axes");
  }
  ExpectPoint(box.centre, 0, 0, 0, "centre");
  EXPECT_EQ(box.first, nullptr);
  EXPECT_EQ(box.second, nullptr);
  EXPECT_EQ(box.extra, &other);
  EXPECT_EQ(box.leafCount, 7);
}

CPOB* Box(unsigned char kind, CPOB* extra, CPOB* first, CPOB* second) {
  CPOB* b = new CPOB{};
  b->InitCube(1, 1, 1);
  b->kind = kind;
  b->extra = extra;
  b->first = first;
  b->second = second;
  return b;
}

// The release frees what the three links reach (the sanitizers report a leak
// or a double free) and leaves a box outside the tree alone.
TEST(OrientedBoxes, ReleaseFreesWhatTheLinksReach) {
  CPhysicObject body;
  CPOB* outside = Box(2, nullptr, nullptr, nullptr);
  CPOB* chain = Box(3, nullptr, Box(3, nullptr, Box(2, nullptr, nullptr, nullptr), nullptr), nullptr);
  CPOB* multi = Box(4, nullptr, Box(2, nullptr, nullptr, nullptr), nullptr);
  body.pob = Box(1, chain, multi, Box(1, nullptr, Box(2, nullptr, nullptr, nullptr), Box(2, nullptr, nullptr, nullptr)));
  body.Free();
  EXPECT_EQ(body.pob, nullptr);
  body.FreePob(Box(2, nullptr, nullptr, nullptr));  // a lone leaf
  body.FreePob(nullptr);
  EXPECT_EQ(outside->kind, 2);
  delete outside;
}

// A chain of 100,000 boxes is released on a 64 KiB stack.
TEST(OrientedBoxes, LongChainReleasedOnASmallStack) {
  CPOB* head = nullptr;
  for (int i = 0; i < 100000; ++i) head = Box(3, nullptr, head, nullptr);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 64 * 1024), 0);
  pthread_t t;
  auto release = [](void* p) -> void* {
    CPhysicObject body;
    body.FreePob(static_cast<CPOB*>(p));
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, release, head), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace
