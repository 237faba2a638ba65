// The load budget grows with the file's size, and a save refuses (the old file
// kept) a scene that its own load would refuse.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "../support/temp_dir.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scenefile_fixture.h"

namespace {

TEST(SceneLoadBudgetTest, TheCapOrSixtyFourBytesAFileByte) {
  const long long cap = SceneLoadCap, ceiling = SceneLoadCeiling;
  SceneLoadCap = 1LL << 30;
  SceneLoadCeiling = 16LL << 30;
  const struct {
    long long file, budget;
  } rows[] = {
      {-5, 1LL << 30},
      {0, 1LL << 30},
      {16LL << 20, 1LL << 30},           // 16 MiB a file: the cap still
      {(16LL << 20) + 1, (1LL << 30) + 64},
      {45556599, 45556599LL * 64},       // 1,000 objects of 5,000 faces
      {1LL << 60, 16LL << 30},           // the machine's memory at most
      {(20LL << 30) / 64, 16LL << 30},   // 20 GiB of unpacking: the ceiling
  };
  for (const auto& r : rows) EXPECT_EQ(SceneLoadBudget(r.file), r.budget) << r.file;
  SceneLoadCeiling = 1LL << 20;  // below the cap: the cap holds
  EXPECT_EQ(SceneLoadBudget(1LL << 40), 1LL << 30);
  SceneLoadCap = cap;
  SceneLoadCeiling = ceiling;
}

// Scenes of grids with rough heights, which pack poorly, or of objects whose
// 20,000 vertices all lie at the origin, which pack to almost nothing: a small
// file that holds more than its budget.
class SaveBudget : public SceneFileTest {
 protected:
  TempDir dir;
  long long cap = 0;
  void SetUp() override {
    SceneFileTest::SetUp();
    cap = SceneLoadCap;
  }
  void TearDown() override {
    SceneLoadCap = cap;
    for (int i = 0; i < q->nbWorld; ++i) {
      DeleteObject(q->World[i]);
      q->World[i] = nullptr;
    }
    q->nbWorld = 0;
    SceneFileTest::TearDown();
  }
  void Grids(int count, bool flat) {
    const int side = 51;
    for (int n = 0; n < count; ++n) {
      CObject3D* o = new CObject3D;
      if (flat) {
        o->Init(20000, 1);
        snprintf(o->Name, sizeof o->Name, "point%d", n);
        o->Faces[0].Init(0, 1, 2);
        q->World[q->nbWorld++] = o;
        continue;
      }
      o->Init(side * side, 2 * (side - 1) * (side - 1));
      snprintf(o->Name, sizeof o->Name, "grid%d", n);
      unsigned h = 12345u + (unsigned)n;
      for (int i = 0; i < o->nVertices; ++i) {
        h = h * 1103515245u + 12345u;
        const float y = (float)(h >> 16 & 1023) / 1023.0f;
        o->Vertices[i].Stok = CVector{(float)(i % side), y, (float)(i / side)};
      }
      int f = 0;
      for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
          const int a = y * side + x;
          o->Faces[f++].Init(a, a + 1, a + side + 1);
          o->Faces[f++].Init(a, a + side + 1, a + side);
        }
      q->World[q->nbWorld++] = o;
    }
  }
};

TEST_F(SaveBudget, ASceneItsLoadWouldRefuseIsNotSavedAndTheOldFileStays) {
  Grids(20, true);
  const std::string file = dir.File("flat.qel"), forced = dir.File("forced.qel");
  // Written under a large cap, the file is small beside what its load takes.
  SceneLoadCap = 1LL << 30;
  ASSERT_TRUE(q->Save(forced.c_str(), false, 0, false, 0)) << q->SaveErrorText;
  const long long bytes = (long long)ReadBytes(forced).size();
  SceneLoadCap = 4LL << 20;
  ASSERT_LT(bytes * SCENE_LOAD_BYTES_PER_FILE_BYTE, SceneLoadCap);
  WriteBytes(file, {'o', 'l', 'd'});
  EXPECT_FALSE(q->Save(file.c_str(), false, 0, false, 0));
  EXPECT_EQ(strncmp(q->SaveErrorText, "scene not saved: loading", 24), 0) << q->SaveErrorText;
  EXPECT_EQ(ReadBytes(file), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(dir.Files().size(), 2u);  // no temporary file left
  // Its load would indeed be refused.
  QEL* other = new QEL;
  other->Load(forced.c_str(), 0);
  EXPECT_TRUE(other->LoadFailed);
  EXPECT_NE(strstr(other->LoadErrorText, "needs more memory than a scene load may take (4 MiB)"), nullptr)
      << other->LoadErrorText;
  delete other;
}

TEST_F(SaveBudget, AFileLargerThanTheCapAllowsLoadsAsItsSizeDoes) {
  // Records that pack poorly: the file is large enough that its budget covers them.
  Grids(20, false);
  const std::string file = dir.File("rough.qel");
  SceneLoadCap = 4LL << 20;
  ASSERT_TRUE(q->Save(file.c_str(), false, 0, false, 0)) << q->SaveErrorText;
  const long long bytes = (long long)ReadBytes(file).size();
  QEL* other = new QEL;
  other->Load(file.c_str(), 0);
  ASSERT_FALSE(other->LoadFailed) << other->LoadErrorText;
  EXPECT_EQ(other->nbWorld, 20);
  EXPECT_GT(SceneLoadPeak, SceneLoadCap);  // more than the cap, within the file's budget
  EXPECT_LE(SceneLoadPeak, SceneLoadBudget(bytes));
  EXPECT_LE(SceneLoadPeak, SceneSaveForecast(q, false, 0, bytes));
  for (int i = 0; i < other->nbWorld; ++i) {
    EXPECT_EQ(other->World[i]->nFaces, 5000);
    DeleteObject(other->World[i]);
    other->World[i] = nullptr;
  }
  other->nbWorld = 0;
  delete other;
}

}  // namespace
