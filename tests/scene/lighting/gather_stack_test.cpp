// The visibility walks over a long chain of nested world objects, on a thread
// with a small stack: neither walk nests once per object.
#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "tests/support/small_stack.h"

namespace {

const int kChain = 6000;

struct ChainWalks {
  QEL* q;
  int visibilityMarked = 0, pvsMarked = 0, pvsFree = 0;
};

void* WalkChain(void* arg) {
  ChainWalks& w = *static_cast<ChainWalks*>(arg);
  QEL* q = w.q;
  q->Recurs_CheckVisibility(-1, 0, 0, kChain + 5);
  for (int i = 0; i < kChain; ++i) w.visibilityMarked += q->World[i]->InView;
  for (int i = 0; i < kChain; ++i) q->World[i]->InView = 0;
  q->World[0]->InView = 1;
  // Every object sits inside the one before: each step is free, so max 1 reaches all.
  q->Recurs_CheckVisibilityPVS(-1, 0, 0, 1);
  for (int i = 0; i < kChain; ++i) {
    w.pvsMarked += q->World[i]->InView;
    w.pvsFree += i > 0 && q->World[i]->VisibilityStep == 0;
  }
  return nullptr;
}

TEST(GatherWalks, ChainOfNestedObjectsOnA64KiBStack) {
  QEL* q = new QEL;
  std::vector<CObject3D*> objects;
  for (int i = 0; i < kChain; ++i) {
    CObject3D* o = new CObject3D;
    const float h = (float)(kChain - i);
    const float b[6] = {-h, h, -h, h, -h, h};
    for (int k = 0; k < 6; ++k) o->Bounds[k] = b[k];
    o->Coo = CVector{0, 0, 0};
    o->VisibilityStep = -1;
    q->World[i] = o;
    objects.push_back(o);
    if (i > 0) {
      q->worldAdjacency[i - 1][q->worldAdjacencyCount[i - 1]++] = (short)i;
      q->worldAdjacency[i][q->worldAdjacencyCount[i]++] = (short)(i - 1);
    }
  }
  q->nbWorld = kChain;
  ChainWalks w{q};
  ASSERT_TRUE(RunOnSmallStack(WalkChain, &w, 64 * 1024));
  EXPECT_EQ(w.visibilityMarked, kChain);
  EXPECT_EQ(w.pvsMarked, kChain);
  EXPECT_EQ(w.pvsFree, kChain - 1);
  q->nbWorld = 0;
  for (int i = 0; i < kChain; ++i) q->World[i] = nullptr;
  for (CObject3D* o : objects) delete o;
  delete q;
}

}  // namespace
