// The scan chains and the threaded averaging on the scene's world objects: grid
// sizes, covered and opposite faces, the weld radius, the chains' progress, the
// damped cycle, and the averaging's passes, distances and decimation.
#include "modelling/scene/pointchains.h"

#include <gtest/gtest.h>

#include <vector>

#include "modelling/hooks.h"
#include "modelling/scene/pointaverage.h"
#include "mesh_helpers.h"
#include "scan_patch.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace pointchains_test {

class PointCloudChains : public SlotSceneTest {
 protected:
  void TearDown() override {
    for (int i = 0; i < 8192; ++i) WorldObjectSelected[i] = 0;
    ModellingProgressHook = nullptr;
    SlotSceneTest::TearDown();
  }
  // A patch in the world table, its local positions moved; selected.
  CObject3D* Scan(int side, float step, CVector shift, float relief = 1.0f) {
    CObject3D* o = new CObject3D;
    CMatrix M;
    M.Id();
    M.Translation(shift);
    ScanPatch(*o, side, step, &M, relief);
    WorldObjectSelected[AddWorld(o)] = 1;
    return o;
  }
};

TEST(PointCloudGrid, CellsAlongEachAxis) {
  struct Case {
    CVector s;
    int d[3];
  };
  const Case cases[] = {{{4, 2, 1}, {128, 64, 32}}, {{1, 4, 1}, {32, 128, 32}}, {{10, 0.2f, 10}, {128, 8, 128}},
                        {{0, 0, 0}, {8, 8, 8}}};
  for (const Case& c : cases) {
    int d[3];
    VoxelGridSize(c.s, d);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(d[k], c.d[k]) << c.s.x << " " << c.s.y << " " << c.s.z;
  }
}

TEST(PointCloudGrid, OnlySurfacesFacingTheSameWayCover) {
  for (int flipped = 0; flipped < 2; ++flipped) {
    SCOPED_TRACE(flipped ? "opposite" : "same way");
    Obj a, b;
    ScanPatch(a, 10, 0.5f);
    ScanPatch(b, 6, 0.5f);
    if (flipped)
      for (int f = 0; f < b.nFaces; ++f) std::swap(b.Faces[f].v1, b.Faces[f].v2);
    b.SetFaces();
    b.CalculateNormals(-1);
    a.Calculate();
    b.Calculate();
    CVector lo, hi;
    BoxCalcFace(&a, lo, hi);
    lo = lo - CVector{SMALLF3, SMALLF3, SMALLF3};
    hi = hi + CVector{SMALLF3, SMALLF3, SMALLF3};
    int d[3];
    VoxelGridSize(hi - lo, d);
    std::vector<CVector> grid((size_t)d[0] * d[1] * d[2], CVector{0, 0, 0});
    patchvoxel2(&a, nullptr, grid.data(), d[0], d[1], d[2], 0, lo, hi);
    for (CVector& c : grid)
      if (c.Norme() > 0.1f) c.Normalise();
    patchvoxel2(&b, nullptr, grid.data(), d[0], d[1], d[2], 1, lo, hi);
    int kept = 0;
    for (int f = 0; f < b.nFaces; ++f) kept += b.Faces[f].tag;
    EXPECT_EQ(kept, flipped ? b.nFaces : 0);
  }
}

TEST(PointCloudGrid, ABorderVertexExactlyAtTheRadiusStays) {
  Obj a, b;
  a.Init(2, 0);
  b.Init(2, 0);
  a.Vertices[0].Calc.Init(0, 0, 0);
  a.Vertices[1].Calc.Init(0, 0, 0);  // the same distance: the first one counts
  a.Vertices[0].tag = a.Vertices[1].tag = 1;
  b.Vertices[0].Calc.Init(1, 0, 0);
  b.Vertices[1].Calc.Init(0.999f, 0, 0);
  b.Vertices[0].tag2 = b.Vertices[1].tag2 = 1;
  CMatrix minv;
  minv.Id();
  minv.Translation(0, 5, 0);
  EXPECT_EQ(WeldBorder(&b, &a, 1.0f, minv), 1);
  EXPECT_EQ(b.Vertices[0].Calc.x, 1.0f);
  EXPECT_EQ(b.Vertices[1].Calc.x, 0.0f);
  EXPECT_EQ(b.Vertices[1].Stok.y, 5.0f);
}

std::vector<float> gProgress;
void Record(const char*, float value, int state) {
  if (state == 1) gProgress.push_back(value);
}

TEST_F(PointCloudChains, TheTranslateChainFitsBackFromTheLast) {
  // Steep patches: each of the frustum fit's four taggings finds faces.
  for (int k = 0; k < 4; ++k) Scan(10, 0.4f, {0.05f * (k % 2), 0, 0}, 6.0f);
  Scene.World[3]->Coo.Init(1, 2, 3);
  gProgress.clear();
  ModellingProgressHook = Record;
  ApplyFitPointCloudTranslate();
  EXPECT_EQ(gProgress, (std::vector<float>{0.75f, 0.5f, 0.25f}));
  // Each was started at its successor's placement and fitted onto it: every
  // patch now lies where the last one is.
  for (int k = 0; k < 3; ++k) {
    Scene.World[k]->Calculate();
    Scene.World[3]->Calculate();
    EXPECT_LT((Scene.World[k]->Vertices[40].Calc - Scene.World[3]->Vertices[40].Calc).Norme(), 0.02f) << k;
  }
}

TEST_F(PointCloudChains, TheDampedCycleMovesThirteenPercent) {
  CObject3D* a = Scan(14, 0.4f, {0, 0, 0});
  CObject3D* b = Scan(14, 0.4f, {0.1f, 0, 0.05f});
  Obj* bare = new Obj;  // selected but without faces: left out, not moved
  bare->Init(4, 0);
  bare->Coo.Init(7, 7, 7);
  WorldObjectSelected[AddWorld(bare)] = 1;
  const int facesA = a->nFaces, facesB = b->nFaces;
  ApplyFitPointCloud();
  // b moves 13 % of the way onto a, then a 13 % of the way onto the moved b.
  const CVector gap = b->Coo - a->Coo;
  EXPECT_NEAR(gap.x, -0.1f * (0.13f + 0.13f * 0.87f), 3e-3f);
  EXPECT_NEAR(gap.z, -0.05f * (0.13f + 0.13f * 0.87f), 3e-3f);
  EXPECT_EQ(a->Rot.y, 0.0f);
  // Each trimmed where the other covers it, and neither emptied.
  EXPECT_LT(a->nFaces, facesA);
  EXPECT_LT(b->nFaces, facesB);
  EXPECT_GT(a->nFaces, 0);
  EXPECT_GT(b->nFaces, 0);
  EXPECT_EQ(bare->Coo.x, 7.0f);
  Scene.World[2] = nullptr;
  --Scene.nbWorld;
  delete bare;
}

TEST_F(PointCloudChains, AScanInsideItsPredecessorKeepsItsFaces) {
  Scan(14, 0.4f, {0, 0, 0});
  CObject3D* inner = Scan(6, 0.4f, {0, 0, 0});
  const int faces = inner->nFaces;
  ApplyFitPointCloud();
  EXPECT_EQ(inner->nFaces, faces);
}

TEST(PointCloudThreadsSizes, DecimationByFaceCount) {
  struct Case {
    int faces, percent;
  };
  const Case cases[] = {{30000, 100}, {30001, 66}, {40000, 50}, {300000, 10}, {2000000, 10}};
  for (const Case& c : cases) EXPECT_EQ(AveragePercent(c.faces), c.percent) << c.faces;
}

class PointCloudThreads : public PointCloudChains {
 protected:
  void TearDown() override {
    FitThreadStartHook = nullptr;
    FitSlotsInUse = FIT_SLOT_COUNT;
    PointCloudChains::TearDown();
  }
  // n scans in a zigzag row, averaged in a scene of their own; vertex 7 of each
  // where they started and where they ended.
  struct Run {
    std::vector<CVector> before, after;
  };
  Run Averaged(int n) {
    EmptyScene();
    for (int i = 0; i < 8192; ++i) WorldObjectSelected[i] = 0;
    Run r;
    for (int k = 0; k < n; ++k) r.before.push_back(Scan(10, 0.4f, {0.03f * k, 0, 0.02f * (k % 2)})->Vertices[7].Stok);
    ApplyFitPointCloudTranslateAverage();
    for (int k = 0; k < n; ++k) {
      Scene.World[k]->Calculate();
      r.after.push_back(Scene.World[k]->Vertices[7].Calc);
    }
    return r;
  }
  static void ExpectSame(const std::vector<CVector>& a, const std::vector<CVector>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k].x, b[k].x) << k;
      EXPECT_EQ(a[k].z, b[k].z) << k;
    }
  }
};

TEST_F(PointCloudThreads, TheSecondScanMovesATwentiethOfTheGapAPass) {
  CObject3D* a = Scan(14, 0.4f, {0, 0, 0});
  CObject3D* b = Scan(14, 0.4f, {0.06f, 0, 0.04f});
  gProgress.clear();
  ModellingProgressHook = Record;
  ApplyFitPointCloudTranslateAverage();
  // Each pass moves b by a tenth of the half gap: 0.95 of it is left, five times.
  a->Calculate();
  b->Calculate();
  const CVector gap = b->Vertices[50].Calc - a->Vertices[50].Calc;
  const float left = powf(0.95f, 5);
  EXPECT_NEAR(gap.x, 0.06f * left, 4e-3f);
  EXPECT_NEAR(gap.z, 0.04f * left, 4e-3f);
  EXPECT_EQ(a->Coo.x, 0.0f);
  EXPECT_EQ(a->child1, nullptr);
  EXPECT_EQ(b->child2, nullptr);
  const float progress[6] = {0.2f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  ASSERT_EQ(gProgress.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(gProgress[i], progress[i]);
}

TEST_F(PointCloudThreads, FarScansStartNoJob) {
  CObject3D* a = Scan(8, 0.4f, {0, 0, 0});
  CObject3D* b = Scan(8, 0.4f, {10001, 0, 0});
  ApplyFitPointCloudTranslateAverage();
  a->Calculate();
  b->Calculate();
  EXPECT_NEAR(b->Vertices[0].Calc.x - a->Vertices[0].Calc.x, 10001, 1e-2f);
}

TEST_F(PointCloudThreads, OneSlotGivesTheSamePlacements) {
  const Run eight = Averaged(5);
  FitSlotsInUse = 1;
  const Run one = Averaged(5);
  ExpectSame(eight.after, one.after);
}

int gRefusedStarts = 0;
bool RefuseStart(int) {
  ++gRefusedStarts;
  return false;
}

TEST_F(PointCloudThreads, AJobWhoseThreadCannotStartRunsOnTheCaller) {
  const Run threads = Averaged(4);
  gRefusedStarts = 0;
  FitThreadStartHook = RefuseStart;
  const Run here = Averaged(4);
  EXPECT_EQ(gRefusedStarts, 3 * 5);  // three pairs a pass
  for (const FitSlot& s : datafitting) EXPECT_FALSE(s.started);
  ExpectSame(threads.after, here.after);
  EXPECT_LT(here.after[3].x, here.before[3].x - 1e-3f);  // the jobs ran: the last scan moved back
}

// Half-translations of 0.001 or less are no measure: a scan that close stays.
TEST_F(PointCloudThreads, GapsOfAThousandthOrLessMoveNothing) {
  for (float shift : {0.0015f, 0.01f}) {
    SCOPED_TRACE(shift);
    EmptyScene();
    for (int i = 0; i < 8192; ++i) WorldObjectSelected[i] = 0;
    CObject3D* a = Scan(14, 0.4f, {0, 0, 0});
    CObject3D* b = Scan(14, 0.4f, {shift, 0, 0});
    a->Calculate();
    b->Calculate();
    const float before = b->Vertices[50].Calc.x - a->Vertices[50].Calc.x;
    ApplyFitPointCloudTranslateAverage();
    a->Calculate();
    b->Calculate();
    const float after = b->Vertices[50].Calc.x - a->Vertices[50].Calc.x;
    if (shift < 0.002f)
      EXPECT_EQ(after, before);
    else
      EXPECT_LT(after, before - 0.001f);
  }
}

}  // namespace pointchains_test
