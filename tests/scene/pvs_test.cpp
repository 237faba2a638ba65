// Potentially visible sets: the walks over the world-object adjacency, the table
// built by rays, the shadowing array and its lookups, and the .pvs and .shd files
// (against tests/fixtures/scene_pvs, written by make_pvs_files.py).
#include <sys/stat.h>

#include <limits>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/globals.h"
#include "scene/lighting/lightbsp.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace {

class PvsTest : public SceneTest {
 protected:
  void TearDown() override {
    q->FreePVS();
    memset(q->worldAdjacencyCount, 0, 64);
    q->nbLights = 0;
    SceneTest::TearDown();
  }
  // A world object with the given box (x0, x1, y0, y1, z0, z1) and its position
  // at the box centre, unless given.
  int Piece(float x0, float x1, float y0, float y1, float z0, float z1) {
    int i = AddWorld(MakeCube("piece", 1));
    const float b[6] = {x0, x1, y0, y1, z0, z1};
    memcpy(q->World[i]->Bounds, b, sizeof b);
    q->World[i]->Coo.Init((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    return i;
  }
  void Adjoin(int a, int b) {
    q->worldAdjacency[a][q->worldAdjacencyCount[a]++] = (short)b;
    q->worldAdjacency[b][q->worldAdjacencyCount[b]++] = (short)a;
  }
  std::vector<int> Marks() {
    std::vector<int> m;
    for (int i = 0; i < q->nbWorld; ++i) m.push_back(q->World[i]->Mark);
    return m;
  }
  void ClearMarks() {
    for (int i = 0; i < q->nbWorld; ++i) q->World[i]->Mark = q->World[i]->InView = 0;
  }
};

using PvsWalk = PvsTest;

// Large pieces (floor area 20) L0, L4, L5; small ones (area 4) S1, S2, S3:
// L0 - S1 - S3 - L4 and L0 - S2 - L5.
TEST_F(PvsWalk, DepthIsSpentEnteringLargePieces) {
  int l0 = Piece(0, 4, 0, 3, 0, 5), s1 = Piece(4, 6, 0, 3, 0, 2), s2 = Piece(4, 6, 0, 3, 3, 5);
  int s3 = Piece(6, 8, 0, 3, 0, 2), l4 = Piece(8, 12, 0, 3, 0, 5), l5 = Piece(-10, -6, 0, 3, 0, 5);
  Adjoin(l0, s1);
  Adjoin(l0, s2);
  Adjoin(s1, s3);
  Adjoin(s3, l4);
  Adjoin(s2, l5);
  struct Row {
    int start, max;
    std::vector<int> marks;
  } rows[] = {
      {l0, 0, {1, 1, 1, 1, 0, 0}},   // the start and the small pieces, not the large ones behind
      {l0, 1, {1, 1, 1, 1, 2, 2}},   // one large piece further
      {s3, 0, {0, 1, 0, 1, 0, 0}},   // from a small piece: neither large neighbour
      {l0, -1, {0, 0, 0, 0, 0, 0}},  // depth beyond the maximum at once
  };
  for (const Row& r : rows) {
    ClearMarks();
    q->Recurs_pPVS(-1, r.start, 0, r.max);
    EXPECT_EQ(Marks(), r.marks) << "start " << r.start << " max " << r.max;
  }
  ClearMarks();
  q->Recurs_pPVS(-1, l0, -1, 5);  // a negative depth could not mark
  EXPECT_EQ(Marks(), std::vector<int>(6, 0));
  q->World[s1]->Mark = 7;  // a marked piece is not entered again
  q->Recurs_pPVS(-1, l0, 0, 0);
  EXPECT_EQ(Marks(), (std::vector<int>{1, 7, 1, 0, 0, 0}));
}

TEST_F(PvsWalk, ObjectsStandingInARoomAtAnyHeight) {
  int room = Piece(0, 10, 0, 4, 0, 10);
  struct Row {
    float x, y, z;
    int mark;
  } rows[] = {
      {10.2f, 500.0f, 5.0f, 1},  // within 0.3 in x, far above
      {5.0f, -80.0f, -0.29f, 1},
      {10.4f, 2.0f, 5.0f, 0},  // beyond 0.3
      {5.0f, 2.0f, 10.3f, 0},  // the border itself is outside
  };
  for (const Row& r : rows) {
    int o = Piece(0, 1, 0, 1, 0, 1);
    q->World[o]->Coo.Init(r.x, r.y, r.z);
    ClearMarks();
    q->Recurs_pPVS(-1, room, 0, 0);
    EXPECT_EQ(q->World[o]->Mark, r.mark) << r.x << "," << r.y << "," << r.z;
    q->World[o]->Coo.Init(1000, 0, 1000);
  }
}

TEST_F(PvsWalk, VisibilityWalkEntersEachObjectOnce) {
  // 0 - 1 - 2 - 3 in a chain, and 1 - 4 - 0 closing a cycle.
  for (int i = 0; i < 5; ++i) Piece(10.0f * i, 10.0f * i + 1, 0, 1, 0, 1);
  Adjoin(0, 1);
  Adjoin(1, 2);
  Adjoin(2, 3);
  Adjoin(1, 4);
  Adjoin(4, 0);
  struct Row {
    int max;
    std::vector<int> inView;
  } rows[] = {{0, {1, 0, 0, 0, 0}}, {1, {1, 1, 0, 0, 1}}, {2, {1, 1, 1, 0, 1}}, {25, {1, 1, 1, 1, 1}}};
  for (const Row& r : rows) {
    ClearMarks();
    q->World[0]->InView = 1;
    q->Recurs_CheckVisibilityPVS(-1, 0, 0, r.max);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(q->World[i]->InView);
    EXPECT_EQ(seen, r.inView) << "max " << r.max;
  }
}

TEST_F(PvsWalk, ObjectBetweenTwo) {
  for (int i = 0; i < 6; ++i) Piece(0, 1, 0, 1, 0, 1);
  Adjoin(0, 2);
  Adjoin(0, 3);
  Adjoin(1, 2);
  Adjoin(1, 3);
  Adjoin(4, 5);
  struct Row {
    int a, b, want;
  } rows[] = {
      {0, 1, 3},    // the last of 0's list that 1 also has
      {0, 4, -1},   // no common neighbour
      {0, 0, 3},    // an object with itself
      {0, 99, -1},  // not a world object
      {-1, 0, -1},
  };
  for (const Row& r : rows) EXPECT_EQ(q->WOBetween(r.a, r.b), r.want) << r.a << "," << r.b;
  q->worldAdjacencyCount[0] = 0;
  EXPECT_EQ(q->WOBetween(0, 1), -1);  // an empty list
}

using PvsBuild = PvsTest;

// A closed room A with a box K standing inside it, a closed room B beside A
// (adjoining, 1 apart) and an exterior piece E far away.
TEST_F(PvsBuild, RaysStopAtTheFirstObjectTheyMeet) {
  auto box = [&](float s, float h, CVector at, int status) {
    CObject3D* o = new CObject3D;
    o->Cube(s, h, s);
    o->Coo = at;
    o->Status = status;
    return AddWorld(o);
  };
  int a = box(10, 4, CVector{5, 2, 5}, 0), k = box(1, 1, CVector{2, 1, 2}, 0);
  int b = box(10, 4, CVector{16, 2, 5}, 0), e = box(4, 4, CVector{500, 2, 500}, 2);
  for (int i = 0; i < q->nbWorld; ++i) q->World[i]->Calculate();
  q->Boxes(-1);
  Adjoin(a, b);
  q->CreatePVS();
  ASSERT_NE(q->pvsTable.Data, nullptr);
  ASSERT_EQ(q->pvsCount, 4);
  auto at = [&](int i, int j) { return (int)q->pvsTable.Data[4 * i + j]; };
  EXPECT_EQ(at(a, a), 1);  // its own walls
  EXPECT_EQ(at(a, k), 1);  // standing inside it
  EXPECT_EQ(at(k, a), 1);
  EXPECT_EQ(at(k, k), 1);
  EXPECT_EQ(at(a, b), 0);  // A's walls hide B
  EXPECT_EQ(at(b, b), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(at(e, i), 0) << i;  // exterior objects are no source
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(at(i, j), at(j, i)) << i << "," << j;
  EXPECT_NE(q->shadowingArray.Data, nullptr);  // built with the table
}

using PvsArray = PvsTest;

TEST_F(PvsArray, CellsOfTheLightsOfTheObjectUnderThem) {
  // A room 6 x 8 x 6 from (0, 0, 0): 2 x 2 x 2 cells.
  CObject3D* walls = new CObject3D;
  walls->Cube(6, 8, 6);
  int room = AddWorld(walls);
  q->World[room]->Coo.Init(3, 4, 3);
  q->World[room]->Calculate();
  q->Boxes(-1);
  q->nbLights = 3;
  q->BSPLights[0] = new CBSPLight;  // light 0 reaches x >= 3 only
  CBSPLightNode* plane = new CBSPLightNode{255, 0, 0, {nullptr, nullptr}, 1, 0, 0, -3};
  plane->Child[0] = new CBSPLightNode{1, 0, 0, {nullptr, nullptr}, 0, 0, 0, 0};
  plane->Child[1] = new CBSPLightNode{0, 0, 0, {nullptr, nullptr}, 0, 0, 0, 0};
  q->BSPLights[0]->Roots.Add(plane);
  // Without a day-light tree the day light reaches every cell (1); with one that
  // reaches x >= 3 only, the low cells lose it.
  struct Row {
    int lights[3];
    bool dayTree;
    int lowX, highX;  // the cells at x 0 and x 3
  } rows[] = {
      {{0, 1, 2}, false, 1 + 4 + 8, 1 + 2 + 4 + 8},  // the second and third lights everywhere, the first where it reaches
      {{-666, 1, -1}, false, 1 + 4, 1 + 4},          // no light in slots 0 and 2
      {{2, 7, 1}, false, 1 + 2 + 8, 1 + 2 + 8},      // light 7 is not a light of the scene
      {{0, 1, 2}, true, 4 + 8, 1 + 2 + 4 + 8},
  };
  for (const Row& r : rows) {
    if (r.dayTree && !q->BSPDayLight) {
      q->BSPDayLight = new CBSPLight;
      CBSPLightNode* day = new CBSPLightNode{255, 0, 0, {nullptr, nullptr}, 1, 0, 0, -3};
      day->Child[0] = new CBSPLightNode{1, 0, 0, {nullptr, nullptr}, 0, 0, 0, 0};
      day->Child[1] = new CBSPLightNode{0, 0, 0, {nullptr, nullptr}, 0, 0, 0, 0};
      q->BSPDayLight->Roots.Add(day);
    }
    for (int k = 0; k < 3; ++k) q->World[room]->Properties[k] = r.lights[k];
    q->CreateArrayForShadowing();
    ASSERT_NE(q->shadowingArray.Data, nullptr);
    EXPECT_EQ(q->shadowingCounts[0], 2);
    EXPECT_EQ(q->shadowingCounts[1], 2);
    EXPECT_EQ(q->shadowingCounts[2], 2);
    for (int iz = 0; iz < 2; ++iz)
      for (int iy = 0; iy < 2; ++iy) {
        EXPECT_EQ(q->shadowingArray.Data[0 + 2 * (iy + 2 * iz)], r.lowX) << r.lights[0];
        EXPECT_EQ(q->shadowingArray.Data[1 + 2 * (iy + 2 * iz)], r.highX) << r.lights[0];
      }
  }
  // Lookups: light 0 in slot 0 reaches the high cells only; light 5 is in no slot.
  for (int k = 0; k < 3; ++k) q->World[room]->Properties[k] = k;
  q->CreateArrayForShadowing();
  struct Lookup {
    int n;
    CVector p;
    int light, want;
  } lookups[] = {
      {room, {4.0f, 1.0f, 1.0f}, 0, 1}, {room, {1.0f, 1.0f, 1.0f}, 0, 0},  {room, {1.0f, 1.0f, 1.0f}, 2, 1},
      {room, {-50.0f, 99.0f, 1e30f}, 1, 1}, {room, {4.0f, 1.0f, 1.0f}, 5, 0}, {room, {4.0f, 1.0f, 1.0f}, -1, 0},
      {42, {4.0f, 1.0f, 1.0f}, 0, 0},
  };
  for (const Lookup& l : lookups)
    EXPECT_EQ(q->ArrayBoxesLightedLightWO(l.n, l.p, l.light), l.want) << l.p.x << " light " << l.light;
  EXPECT_EQ(q->ArrayBoxesLightedLight(CVector{4, 1, 1}, 0), 0);
}

TEST_F(PvsArray, SizesOfTheGrid) {
  struct Row {
    float sx, sy, sz;
    bool array;
    int counts[3];
  } rows[] = {
      {2.9f, 8, 8, true, {0, 2, 2}},   // less than 3 in x: zero cells
      {7, 9, 13, true, {2, 2, 4}},     // corners cut toward zero: 6 x 8 x 12
      {2e9f, 2e9f, 2e9f, false, {-1, -1, -1}},  // more cells than an array may hold
  };
  for (const Row& r : rows) {
    CObject3D* o = new CObject3D;
    o->Cube(r.sx, r.sy, r.sz);
    int i = AddWorld(o);
    q->World[i]->Calculate();
    q->Boxes(-1);
    q->CreateArrayForShadowing();
    EXPECT_EQ(q->shadowingArray.Data != nullptr, r.array) << r.sx;
    for (int a = 0; a < 3; ++a) EXPECT_EQ(q->shadowingCounts[a], r.counts[a]) << r.sx << " axis " << a;
    if (r.counts[0] == 0) {
      EXPECT_EQ(q->ShadowingCell(CVector{0, 0, 0}), -1);
      EXPECT_EQ(q->ArrayBoxesLighted(CVector{0, 0, 0}), 1);  // no cells: no restriction
    }
    EmptyScene(q);
  }
  q->FreeArrayForShadowing();
  EXPECT_EQ(q->shadowingCounts[0], -1);
  EXPECT_EQ(q->shadowingMin.x, 0.0f);
}

using PvsFiles = PvsTest;

const std::string kLevel = FixturePath("scene_pvs/level.qel");

void AddWorlds(QEL* q, int n) {
  for (int i = 0; i < n; ++i) q->World[q->nbWorld++] = MakeCube("w", 1);
}

TEST_F(PvsFiles, ReadsTheFixtureAndWritesItBack) {
  AddWorlds(q, 3);
  ASSERT_TRUE(q->LoadPVS(kLevel.c_str()));
  const int table[3][3] = {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(q->PVSVisible(i, j), table[i][j]) << i << "," << j;
  EXPECT_EQ(q->PVSVisible(0, 3), 1);  // no row: no restriction
  EXPECT_EQ(q->shadowingCounts[0], 2);
  EXPECT_EQ(q->shadowingScale.z, 3.0f / 9.0f);

  FILE* f = fopen(FixturePath("scene_pvs/lookups.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  float x, y, z;
  int cell, rows = 0;
  while (fscanf(f, "%f %f %f %d", &x, &y, &z, &cell) == 4) {
    const long long c = q->ShadowingCell(CVector{x, y, z});
    ASSERT_GE(c, 0);
    EXPECT_EQ(q->shadowingArray.Data[c], cell) << x << "," << y << "," << z;
    EXPECT_EQ(q->ArrayBoxesLighted(CVector{x, y, z}), cell & 1);
    ++rows;
  }
  fclose(f);
  EXPECT_EQ(rows, 9);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(q->ShadowingCell(CVector{nan, nan, nan}), 0);

  TempDir dir;
  ASSERT_TRUE(q->SavePVS(dir.File("level.qel").c_str()));
  EXPECT_EQ(ReadBytes(dir.File("level.pvs")), ReadFixture("scene_pvs/level.pvs"));
  EXPECT_EQ(ReadBytes(dir.File("level.shd")), ReadFixture("scene_pvs/level.shd"));
}

TEST_F(PvsFiles, NamesBesideTheScene) {
  TempDir dir;
  const std::string folder = dir.File("a.b"), deep = dir.File("maps");
  mkdir(folder.c_str(), 0700);
  mkdir(deep.c_str(), 0700);
  const std::string longName(200, 'n');
  struct Row {
    std::string scene, pvs;
  } rows[] = {
      {deep + "/level1.qel", deep + "/level1.pvs"},
      {folder + "/level", folder + "/level.pvs"},  // the dot of the folder stays
      {deep + "/.hidden", deep + "/.hidden.pvs"},
      {deep + "/x.y.qel", deep + "/x.y.pvs"},
      {deep + "/" + longName + ".qel", deep + "/" + longName + ".pvs"},
  };
  AddWorlds(q, 1);
  q->CreatePVS();
  for (const Row& r : rows) {
    ASSERT_TRUE(q->SavePVS(r.scene.c_str())) << r.scene;
    struct stat st;
    EXPECT_EQ(stat(r.pvs.c_str(), &st), 0) << r.pvs;
    const std::string shd = r.pvs.substr(0, r.pvs.size() - 3) + "shd";
    EXPECT_EQ(stat(shd.c_str(), &st), 0) << shd;
    unlink(r.pvs.c_str());
    unlink(shd.c_str());
  }
  rmdir(folder.c_str());
  rmdir(deep.c_str());
}

TEST_F(PvsFiles, OtherCountsAndMissingFiles) {
  AddWorlds(q, 3);
  // A table of another count stays loaded; no .shd beside it empties the array.
  ASSERT_TRUE(q->LoadPVS(kLevel.c_str()));
  EXPECT_FALSE(q->LoadPVS(FixturePath("scene_pvs/other.qel").c_str()));
  EXPECT_EQ(q->pvsCount, 2);
  EXPECT_EQ(q->PVSVisible(0, 1), 0);
  EXPECT_EQ(q->PVSVisible(2, 2), 1);  // beyond its rows
  EXPECT_EQ(q->shadowingArray.Data, nullptr);

  // No .pvs file, or a scene read from memory: nothing read.
  q->FreePVS();
  EXPECT_FALSE(q->LoadPVS(FixturePath("scene_pvs/missing.qel").c_str()));
  char image[4] = {0};
  MyFILEBuffer = image;
  EXPECT_FALSE(q->LoadPVS(kLevel.c_str()));
  MyFILEBuffer = nullptr;
  EXPECT_EQ(q->pvsTable.Data, nullptr);
  EXPECT_EQ(q->shadowingArray.Data, nullptr);
}

TEST_F(PvsFiles, DamagedFilesChangeNothing) {
  AddWorlds(q, 3);
  ASSERT_TRUE(q->LoadPVS(kLevel.c_str()));
  const std::vector<unsigned char> table(q->pvsTable.Data, q->pvsTable.Data + 9);
  const std::vector<unsigned char> cells(q->shadowingArray.Data, q->shadowingArray.Data + 6);
  struct Row {
    const char* pvs;
    const char* shd;  // null: none beside it
  } rows[] = {
      {"hostile_short.pvs", nullptr},    {"hostile_cut.pvs", nullptr},   {"hostile_negative.pvs", nullptr},
      {"hostile_huge.pvs", nullptr},     {"level.pvs", "hostile_short.shd"}, {"level.pvs", "hostile_cut.shd"},
      {"level.pvs", "hostile_negative.shd"}, {"level.pvs", "hostile_overflow.shd"},
      {"level.pvs", "hostile_wrap.shd"},
  };
  TempDir dir;
  for (const Row& r : rows) {
    WriteBytes(dir.File("s.pvs"), ReadFixture(std::string("scene_pvs/") + r.pvs));
    unlink(dir.File("s.shd").c_str());
    if (r.shd) WriteBytes(dir.File("s.shd"), ReadFixture(std::string("scene_pvs/") + r.shd));
    EXPECT_FALSE(q->LoadPVS(dir.File("s.qel").c_str())) << r.pvs << " " << (r.shd ? r.shd : "");
    ASSERT_EQ(q->pvsCount, 3);
    EXPECT_EQ(std::vector<unsigned char>(q->pvsTable.Data, q->pvsTable.Data + 9), table);
    EXPECT_EQ(std::vector<unsigned char>(q->shadowingArray.Data, q->shadowingArray.Data + 6), cells);
    EXPECT_EQ(q->shadowingCounts[2], 3);
  }
  // Every cut of the good files is refused.
  const std::vector<unsigned char> pvs = ReadFixture("scene_pvs/level.pvs"), shd = ReadFixture("scene_pvs/level.shd");
  for (size_t n = 0; n < pvs.size(); ++n) {
    unlink(dir.File("s.shd").c_str());
    WriteBytes(dir.File("s.pvs"), std::vector<unsigned char>(pvs.begin(), pvs.begin() + n));
    EXPECT_FALSE(q->LoadPVS(dir.File("s.qel").c_str())) << n;
  }
  for (size_t n = 0; n < shd.size(); ++n) {
    WriteBytes(dir.File("s.pvs"), pvs);
    WriteBytes(dir.File("s.shd"), std::vector<unsigned char>(shd.begin(), shd.begin() + n));
    EXPECT_FALSE(q->LoadPVS(dir.File("s.qel").c_str())) << n;
  }
  EXPECT_EQ(std::vector<unsigned char>(q->shadowingArray.Data, q->shadowingArray.Data + 6), cells);
}

TEST_F(PvsFiles, AFailedSaveKeepsTheOldFiles) {
  AddWorlds(q, 3);
  ASSERT_TRUE(q->LoadPVS(kLevel.c_str()));
  TempDir dir;
  WriteBytes(dir.File("s.shd"), {1, 2, 3});
  // 13 bytes of table fit in the limit, the 42 of the array do not.
  WithFileSizeLimit(20, [&] { EXPECT_FALSE(q->SavePVS(dir.File("s.qel").c_str())); });
  EXPECT_EQ(ReadBytes(dir.File("s.pvs")), ReadFixture("scene_pvs/level.pvs"));
  EXPECT_EQ(ReadBytes(dir.File("s.shd")), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(dir.Files().size(), 2u);  // no temporary file left
}

}  // namespace
