// Scene files: the vegetation, world precalculation and light-map sections
// (known bytes made with python struct, zlib and numpy), the writer's forms read
// back, damaged or hostile sections, the steps that end a load, and the
// world-object links with the visibility walk and the light test over them.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "../support/fixture.h"
#include "../support/temp_dir.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene/postload.h"
#include "scene/sceneio.h"
#include "scene_fixture.h"
#include "world/vegetal.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Fixture(const char* name) { return ReadFixture(std::string("scene/") + name); }

void PutInt(Bytes& b, size_t at, int v) { memcpy(&b[at], &v, 4); }

// The offset of the first int pair (a, b) in the bytes past the header.
size_t Find(const Bytes& b, int a, int c) {
  unsigned char pair[8];
  memcpy(pair, &a, 4);
  memcpy(pair + 4, &c, 4);
  for (size_t i = SCENE_HEADER_SIZE; i + 8 <= b.size(); ++i)
    if (memcmp(&b[i], pair, 8) == 0) return i;
  ADD_FAILURE() << "pair not found";
  return 0;
}

int Field(const QEL* q, int v, int k) {
  int x;
  memcpy(&x, q->VegetalData[v] + 4 * k, 4);
  return x;
}

class SceneLighting : public RenderedSceneTest {
 protected:
  TempDir dir;
  int savedSize = 0;
  void SetUp() override {
    RenderedSceneTest::SetUp();
    savedSize = SIZE_LIGHTMAPS;
    memset(&q->Header, 0, sizeof q->Header);
    q->ImportFlag = 0;
    q->MetaVegetation = 1;
    api->SetParams(29, 86);  // light maps keep an RGBA copy of their texels
  }
  void TearDown() override {
    MyFILEBuffer = nullptr;
    SceneFreeVegetals(q, 0);
    SceneDropPrecalc(q);
    if (api->lightmaps) api->ReleaseLightmaps();
    SIZE_LIGHTMAPS = savedSize;
    RenderedSceneTest::TearDown();
  }
  // Sections only: without a renderer the load computes no light-map pages.
  bool LoadUnbaked(const char* name) {
    q->Renderer = nullptr;
    bool lit = LoadGood(name);
    q->Renderer = api;
    return lit;
  }
  bool Load(Bytes& b, unsigned options = 0x400) {
    SetQELTemporaryFile(reinterpret_cast<char*>(b.data()), (int)b.size());
    return q->Load("image.qel", options);
  }
  // A load that must succeed.
  bool LoadGood(const char* name, unsigned options = 0x400) {
    Bytes b = Fixture(name);
    EXPECT_FALSE(b.empty()) << name;
    bool lit = Load(b, options);
    EXPECT_EQ(q->LoadFailed, 0) << name << ": " << q->LoadErrorText;
    return lit;
  }
  int Pages() const { return api->lightmaps ? api->lightmaps->Count() : 0; }
  const CLightmap* Page(int i) const { return (*api->lightmaps)[i]; }
};

// Vegetation ---------------------------------------------------------------

TEST_F(SceneLighting, VegetationSharesEqualTreesAndSeedsByGeneratedOnes) {
  LoadGood("vegetation_v3.qel");
  ASSERT_EQ(q->nbVegetals, 3);
  for (int v = 0; v < 3; ++v) {
    ASSERT_NE(q->Vegetals[v].Near, nullptr);
    ASSERT_NE(q->Vegetals[v].Far, nullptr);
  }
  EXPECT_EQ(q->Vegetals[0].Near->shared, 0);
  EXPECT_EQ(q->Vegetals[1].Near->shared, 1);  // equal parameters and trunk: a clone
  EXPECT_EQ(q->Vegetals[1].Far->shared, 1);
  EXPECT_EQ(q->Vegetals[2].Near->shared, 0);
  EXPECT_EQ(q->Vegetals[2].Near->seed, 3);  // one generated vegetal before it, not two
  // Field 10 was stored as 7.0 and reads as the int 7, also in the parameters.
  EXPECT_EQ(Field(q, 0, 10), 7);
  const CVegetalParams* p = q->Vegetals[0].Near->params;
  EXPECT_EQ(p->leafLevel, 7);
  EXPECT_EQ(p->levels, 3);
  EXPECT_EQ(p->lengthRatio, 0.5f);
  EXPECT_EQ(p->sides, 12);
  EXPECT_EQ(p->angle, 50);
  EXPECT_EQ(p->startRatio, 0.6f);
  EXPECT_EQ(p->wave, 0.25f);
  EXPECT_EQ(p->random, &hazard);
  EXPECT_EQ(q->Vegetals[1].Near->tex[0], 1);  // a clone takes the shared tree's textures
  EXPECT_EQ(q->Vegetals[0].Far->bump[4], 10);
  EXPECT_EQ(q->Vegetals[1].Near->position.y, 5.0f);
  EXPECT_EQ(q->Vegetals[0].Near->leavesOnly, 1);
  EXPECT_EQ(q->Vegetals[2].Near->leavesOnly, 0);
  EXPECT_EQ(q->Vegetals[0].Near->useMetaballs, 0);  // the file's settings say rigid
}

TEST_F(SceneLighting, VegetationVersionOneAndOptionTwoThousand) {
  LoadGood("vegetation_v1.qel");
  ASSERT_EQ(q->nbVegetals, 2);
  for (int v = 0; v < 2; ++v) {
    EXPECT_EQ(q->Vegetals[v].Near->leavesOnly, 0);
    EXPECT_EQ(Field(q, v, 10), 3);  // a copy of field 0
    for (int k = 11; k <= 17; ++k) EXPECT_EQ(Field(q, v, k), 0) << k;
  }
  EXPECT_EQ(Field(q, 1, 18), 1);
  EXPECT_EQ(q->Vegetals[1].Near->position.x, 4.0f);
  // Read, but none added: version 3 leaves the count at 0.
  LoadGood("vegetation_v3.qel", 0x400 | 0x2000);
  EXPECT_EQ(q->nbVegetals, 0);
  EXPECT_EQ(q->Vegetals[0].Near, nullptr);
}

TEST_F(SceneLighting, VegetationWrittenAndReadBack) {
  LoadGood("vegetation_v3.qel");
  const std::string path = dir.File("veg.qel");
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0)) << q->SaveErrorText;
  Bytes saved = ReadBytes(path);
  EXPECT_EQ(saved[329], 3);
  EXPECT_FALSE(Load(saved));  // no lighting data
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_EQ(q->nbVegetals, 3);
  EXPECT_EQ(Field(q, 0, 10), 7);
  EXPECT_EQ(q->Vegetals[1].Near->shared, 1);
  EXPECT_EQ(q->Vegetals[2].Near->seed, 3);
  EXPECT_EQ(q->Vegetals[2].Near->position.z, 9.0f);
  EXPECT_EQ(q->Vegetals[0].Near->leavesOnly, 1);
  // A bank save writes none.
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0x1)) << q->SaveErrorText;
  EXPECT_EQ(ReadBytes(path)[329], 0);
}

TEST_F(SceneLighting, VegetationBeyondTheTableIsRefused) {
  Bytes b = Fixture("vegetation_v1.qel");
  PutInt(b, SCENE_HEADER_SIZE + 8, 8193);  // the count inside the raw chunk
  Load(b);
  EXPECT_EQ(q->LoadFailed, 1);
  EXPECT_NE(strstr(q->LoadErrorText, "vegetation"), nullptr) << q->LoadErrorText;
  EXPECT_EQ(q->nbVegetals, 0);
  b = Fixture("vegetation_v1.qel");
  b[329] = 4;
  Load(b);
  EXPECT_EQ(q->LoadFailed, 1);
}

// World precalculation ---------------------------------------------------------

TEST_F(SceneLighting, PrecalcPackedAttributesAndUnderwaterPages) {
  EXPECT_TRUE(LoadUnbaked("precalc_packed.qel"));  // lighting loaded
  ASSERT_EQ(q->nbWorld, 2);
  CObject3D* lake = q->WorldParts[0];
  CObject3D* rock = q->WorldParts[1];
  ASSERT_NE(lake, nullptr);
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(lake->Faces[0].nL, 1);  // page 0 of a packed object under water becomes 1
  EXPECT_EQ(lake->Faces[1].nL, 4);
  EXPECT_EQ(rock->Faces[0].nL, 0);
  const CFace& f = rock->Faces[0];
  EXPECT_EQ(f.nT, 5);
  EXPECT_EQ(f.tag, 3);
  EXPECT_EQ(f.ref, 1);
  EXPECT_EQ(f.flags, 0x0F);  // four bits of the auxiliary byte
  EXPECT_EQ(f.nLV, 2);
  const CFace& g = rock->Faces[1];
  EXPECT_EQ(g.nT, 2047);
  EXPECT_EQ(g.tag, 7);
  EXPECT_EQ(g.ref, 3);
  EXPECT_EQ(g.nL, 0xFFFFFF);
  EXPECT_EQ(rock->Vertices[1].Map2.x, 0.875f);
  EXPECT_EQ(rock->Vertices[2].Map2.y, 0.75f);
  EXPECT_EQ(rock->Vertices[2].Stok.x, 2.0f);
  EXPECT_EQ(rock->Coo.y, 2.0f);
}

TEST_F(SceneLighting, PrecalcOlderPagesFullAndRawForms) {
  EXPECT_TRUE(LoadUnbaked("precalc_old_full.qel"));
  CObject3D* c = q->WorldParts[0];
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Faces[0].nL, 7);  // 2 + 5
  EXPECT_EQ(c->Faces[0].nLV, 0);
  EXPECT_EQ(c->Faces[1].nL, 0);
  EXPECT_EQ(c->Faces[1].nLV, 8);
  EXPECT_EQ(c->Faces[0].tag, 6);
  EXPECT_EQ(c->Faces[0].flags, 4);
  // The raw form keeps its copies too, so later steps find them.
  EXPECT_TRUE(LoadUnbaked("precalc_raw.qel"));
  c = q->WorldParts[0];
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Faces[0].nT2, 9);
  EXPECT_EQ(c->Faces[0].nL, 2);
  EXPECT_EQ(c->Faces[1].nLV, 3);
  EXPECT_EQ(c->Vertices[3].Map2.x, 0.125f);
  // With the displacement setting on, the full form's copies turn white and get spares.
  EXPECT_TRUE(LoadGood("precalc_old_full.qel", 0x400 | 0x1));
  ASSERT_NE(q->WorldPartsB[0], nullptr);
  EXPECT_EQ(q->WorldParts[0]->Vertices[0].Diffuse.r, 1.0f);
  EXPECT_EQ(q->WorldPartsB[0]->nFaces, 2);
  q->Displacement = 0;
}

TEST_F(SceneLighting, PrecalcImportReadsPastAndAbsentClearsTheMark) {
  q->ImportFlag = 1;
  EXPECT_FALSE(LoadGood("precalc_packed.qel"));
  EXPECT_EQ(q->WorldParts[0], nullptr);
  q->ImportFlag = 0;
  SceneDropObjects(q, 0, 0);
  EXPECT_FALSE(LoadGood("vegetation_v1.qel"));  // no precalculation
}

TEST_F(SceneLighting, PrecalcDamagedRecordsAreRefused) {
  const size_t count = SCENE_HEADER_SIZE, record = SCENE_HEADER_SIZE + 4;
  struct Case {
    const char* what;
    const char* fixture;
    size_t at;
    int value;
  } cases[] = {
      {"count above 8192", "precalc_old_full.qel", count, 8193},
      {"count past the bytes", "precalc_old_full.qel", count, 3000},
      {"vertex count past the bytes", "precalc_raw.qel", record, 4000},
      {"negative face count", "precalc_raw.qel", record + 4, -1},
      {"face naming a vertex past the count", "precalc_raw.qel", record + 8 + 24 + 4 * 28, 4},
  };
  for (const Case& c : cases) {
    Bytes b = Fixture(c.fixture);
    PutInt(b, c.at, c.value);
    Load(b);
    EXPECT_EQ(q->LoadFailed, 1) << c.what;
    EXPECT_EQ(q->WorldParts[0], nullptr) << c.what;
  }
}

// Light maps -----------------------------------------------------------------------

TEST_F(SceneLighting, LightmapPagesNamedByPrecalculatedFacesGetTexels) {
  for (bool disk : {false, true}) {  // pages in place, or read ahead from the file
    SCOPED_TRACE(disk);
    if (disk) {
      const std::string path = dir.File("v5.qel");
      WriteBytes(path, Fixture("lightmaps_v5_20.qel"));
      EXPECT_TRUE(q->Load(path.c_str(), 0x400)) << q->LoadErrorText;
    } else {
      EXPECT_TRUE(LoadGood("lightmaps_v5_20.qel"));
    }
    EXPECT_EQ(SIZE_LIGHTMAPS, 16);
    EXPECT_EQ(q->LightmapSize, 16);
    ASSERT_EQ(Pages(), 20);
    for (int i = 0; i < 20; ++i) {
      const bool given = i <= 7 || i == 9 || i == 10;
      ASSERT_EQ(Page(i)->backupRGBA != nullptr, given) << i;
      if (given) {
        EXPECT_EQ(Page(i)->backupRGBA[4], i + 1) << i;
      }
    }
  }
  // Eight pages or fewer are read past: the cache keeps its own page.
  EXPECT_TRUE(LoadGood("lightmaps_v5_8.qel"));
  EXPECT_EQ(Pages(), 1);
  EXPECT_EQ(Page(0)->backupRGBA, nullptr);
}

TEST_F(SceneLighting, LightmapOldestFormFromMemoryAndDisk) {
  for (bool disk : {false, true}) {
    SCOPED_TRACE(disk);
    api->ReleaseLightmaps();
    if (disk) {
      const std::string path = dir.File("v1.qel");
      WriteBytes(path, Fixture("lightmaps_v1.qel"));
      q->Load(path.c_str(), 0x400);
      EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    } else {
      LoadGood("lightmaps_v1.qel");
    }
    EXPECT_EQ(SIZE_LIGHTMAPS, 8);
    ASSERT_EQ(Pages(), 3);
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(Page(i)->backupRGBA, nullptr) << i;
      EXPECT_EQ(Page(i)->backupBytes, 8 * 8 * 4);
      EXPECT_EQ(Page(i)->backupRGBA[8 * 8 * 4 - 1], i + 1);
    }
  }
}

// Version 2: RGBA pages each with its packed length, the block type taken from
// header int 320 (2: type 3, byte deltas at distance 4).
TEST_F(SceneLighting, LightmapPackedRgbaPagesOfTheSecondForm) {
  api->ReleaseLightmaps();
  LoadGood("lightmaps_v2.qel");
  EXPECT_EQ(SIZE_LIGHTMAPS, 8);
  ASSERT_EQ(Pages(), 2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(Page(i)->backupRGBA, nullptr) << i;
    ASSERT_EQ(Page(i)->backupBytes, 8 * 8 * 4);
    bool same = true;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        for (int k = 0; k < 4; ++k)
          same = same && Page(i)->backupRGBA[4 * (y * 8 + x) + k] == ((x * 3 + y * 5 + k * 7 + i) & 0xFF);
    EXPECT_TRUE(same) << i;
  }
}

TEST_F(SceneLighting, LightmapCountZeroClearsTheLighting) {
  EXPECT_FALSE(LoadGood("lightmaps_empty.qel"));
  EXPECT_EQ(q->Header.PrecalcLayout, 0);
  EXPECT_EQ(q->Header.LightmapsLayout, 0);
}

TEST_F(SceneLighting, LightmapPackedPagesUnpackToTheirFactor) {
  EXPECT_TRUE(LoadGood("lightmaps_v3.qel"));
  ASSERT_EQ(Pages(), 2);
  const CLightmap* small = Page(1);
  EXPECT_EQ(small->cellsX, 2);
  ASSERT_EQ(small->backupBytes, 64 * 64 * 4);  // 12,288 bytes of RGB unpacked
  bool same = true;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      for (int k = 0; k < 3; ++k)
        same = same && small->backupRGBA[4 * (y * 64 + x) + k] == ((x * 3 + y * 5 + k * 7 + 1) & 0xFF);
  EXPECT_TRUE(same);
  EXPECT_EQ(small->backupRGBA[3], 255);
  EXPECT_EQ(Page(0)->backupRGBA[4 * 129 + 2], (3 + 5 + 14) & 0xFF);
  // An import reads the section to its end and leaves the renderer alone.
  q->ImportFlag = 1;
  api->ReleaseLightmaps();
  LoadGood("lightmaps_v3.qel");
  EXPECT_EQ(Pages(), 0);
  q->ImportFlag = 0;
}

TEST_F(SceneLighting, LightmapDamagedSectionsAreRefused) {
  Bytes v5 = Fixture("lightmaps_v5_20.qel");
  const size_t at = Find(v5, 16, 20);  // S, then the page count
  Bytes v3 = Fixture("lightmaps_v3.qel");
  const size_t at3 = Find(v3, 128, 2);
  struct Case {
    const char* what;
    bool packed;
    size_t offset;
    int value;
  } cases[] = {
      {"size factor 3", false, at + 8, 3},
      {"size factor 0", false, at + 8 + 4 + 768, 0},
      {"pages past the end", false, at + 4, 1000},
      {"negative page count", false, at + 4, -1},
      {"size 0", false, at, 0},
      {"factor 4 of S 256: 65,536 texels", true, at3, 256},
      {"packed length past the end", true, at3 + 12, 1 << 30},
      {"unknown version", false, 304, 4},
      {"version 5 without precalculation", false, 300, 0},
  };
  const std::string path = dir.File("damaged.qel");
  for (const Case& c : cases) {
    Bytes b = c.packed ? v3 : v5;
    PutInt(b, c.offset, c.value);
    Load(b);
    EXPECT_EQ(q->LoadFailed, 1) << c.what;
    // The same refusal from a file whose pages are read ahead (at another offset).
    auto why = [] { return std::string(q->LoadErrorText).substr(0, std::string(q->LoadErrorText).find(" at byte")); };
    const std::string memoryError = why();
    WriteBytes(path, b);
    q->Load(path.c_str(), 0x400);
    EXPECT_EQ(q->LoadFailed, 1) << c.what << " (file)";
    EXPECT_EQ(memoryError, why()) << c.what;
  }
  Bytes cut(v5.begin(), v5.begin() + (long)(at + 8 + 772 + 52 * 3 + 10));
  Load(cut);
  EXPECT_EQ(q->LoadFailed, 1);
  WriteBytes(path, cut);
  q->Load(path.c_str(), 0x400);
  EXPECT_EQ(q->LoadFailed, 1);
  // A packed page whose bytes do not unpack to its size.
  Bytes bad = v3;
  bad[at3 + 16] ^= 0xFF;
  bad[at3 + 17] ^= 0x55;
  Load(bad);
  EXPECT_EQ(q->LoadFailed, 1);
}

// Writing ----------------------------------------------------------------------------

class SceneLightingWriter : public SceneLighting {
 protected:
  // A world object with its precalculated copy, and light-map pages 0 (cache),
  // then factors 1, 2 and 4, patched with known texels.
  void Build() {
    CObject3D* o = MakeCube("box", 2, 1);
    AddWorld(o);
    CObject3D* copy = o->Duplicate2();
    for (int f = 0; f < copy->nFaces; ++f) {
      copy->Faces[f].nL = f % 4;
      copy->Faces[f].nLV = f % 3;
      copy->Faces[f].tag = f % 8;
    }
    for (int v = 0; v < copy->nVertices; ++v) copy->Vertices[v].Map2.x = 0.125f * (v % 8);
    q->WorldParts[0] = copy;
    AddWorld(MakeCube("bare", 1, 2));  // no copy: written from the object itself
    SIZE_LIGHTMAPS = 16;
    api->SetParams(35, 8);
    api->BeginLightmapsCache3(0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.3f, 0.3f, 0.3f);
    for (int f : {1, 2, 4}) ASSERT_GE(api->CreateNewLightmap(f), 0);
    for (int i = 0; i < Pages(); ++i) {
      const int side = Page(i)->cellsX * 4;
      std::vector<unsigned char> rgb((size_t)side * side * 3);
      for (size_t k = 0; k < rgb.size(); ++k) rgb[k] = (unsigned char)(k * 7 + i);
      api->PatchLightmapRGB(i, reinterpret_cast<char*>(rgb.data()));
    }
  }
  std::vector<std::vector<unsigned char>> Texels() {
    std::vector<std::vector<unsigned char>> t;
    for (int i = 0; i < Pages(); ++i) {
      const CLightmap* m = Page(i);
      std::vector<unsigned char> rgb;
      for (int k = 0; m->backupRGBA && k < m->backupBytes; ++k)
        if (k % 4 != 3) rgb.push_back(m->backupRGBA[k]);
      t.push_back(rgb);
    }
    return t;
  }
};

TEST_F(SceneLightingWriter, PackedPagesAndCopiesReadBack) {
  Build();
  auto before = Texels();
  const std::string path = dir.File("lit.qel");
  for (int options : {0x40, 0x80, 0x0}) {
    SCOPED_TRACE(options);
    ASSERT_TRUE(q->Save(path.c_str(), true, 0, options == 0, options)) << q->SaveErrorText;
    Bytes saved = ReadBytes(path);
    int precalc, version;
    memcpy(&precalc, &saved[300], 4);
    memcpy(&version, &saved[304], 4);
    EXPECT_EQ(precalc, 3);
    EXPECT_EQ(version, 3);
    SceneDropPrecalc(q);
    api->ReleaseLightmaps();
    ASSERT_TRUE(Load(saved)) << q->LoadErrorText;
    EXPECT_EQ(Texels(), before);
    ASSERT_NE(q->WorldParts[0], nullptr);
    ASSERT_NE(q->WorldParts[1], nullptr);  // the empty slot was written from the object
    EXPECT_EQ(q->WorldParts[1]->nFaces, q->World[1]->nFaces);
    const CObject3D* c = q->WorldParts[0];
    EXPECT_EQ(c->Faces[5].nL, 1);
    EXPECT_EQ(c->Faces[5].nLV, 2);
    EXPECT_EQ(c->Faces[5].tag, 5);
    EXPECT_EQ(c->Faces[5].nT, 1);
    EXPECT_EQ(c->Vertices[3].Map2.x, 0.375f);
  }
}

TEST_F(SceneLightingWriter, RawStorageWritesRawPagesAndRawCopies) {
  Build();
  const std::string path = dir.File("raw.qel");
  ASSERT_TRUE(q->Save(path.c_str(), true, 0, true, 0x20)) << q->SaveErrorText;
  Bytes saved = ReadBytes(path);
  int storage, version;
  memcpy(&storage, &saved[320], 4);
  memcpy(&version, &saved[304], 4);
  EXPECT_EQ(storage, 0);
  EXPECT_EQ(version, 5);  // packed pages would be read as zlib blocks
  SceneDropPrecalc(q);
  ASSERT_TRUE(Load(saved)) << q->LoadErrorText;
  ASSERT_NE(q->WorldParts[0], nullptr);
  EXPECT_EQ(q->WorldParts[0]->Faces[7].nLV, 1);
  // Option 0x8: precalculation without pages; no lighting: neither.
  ASSERT_TRUE(q->Save(path.c_str(), true, 0, false, 0x8)) << q->SaveErrorText;
  saved = ReadBytes(path);
  memcpy(&version, &saved[304], 4);
  EXPECT_EQ(version, 0);
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0)) << q->SaveErrorText;
  saved = ReadBytes(path);
  memcpy(&version, &saved[300], 4);
  EXPECT_EQ(version, 0);
}

// Post-load steps ------------------------------------------------------------------

std::vector<std::string> progress;
bool autoSavedAtProgress = false;
std::string autoSavePath;

void RecordProgress(const char* text, float) {
  progress.push_back(text);
  FILE* f = fopen(autoSavePath.c_str(), "rb");
  if (f) fclose(f);
  if (progress.back() == "vertex buffer creations...") autoSavedAtProgress = f != nullptr;
  if (progress.back() == "bump map void...") {
    EXPECT_EQ(f, nullptr);  // not yet written
  }
}

class ScenePostLoad : public SceneLighting {
 protected:
  int savedDaylight = 0;
  void SetUp() override {
    SceneLighting::SetUp();
    savedDaylight = q->DayLightMode;
    progress.clear();
    autoSavedAtProgress = false;
  }
  void TearDown() override {
    q->DayLightMode = savedDaylight;
    q->loadProgress = nullptr;
    q->SetAutoSavingFileName(nullptr);
    SceneLighting::TearDown();
  }
  // An exterior cube on texture 3 (kind `kind`) whose precalculated copy has
  // light-map coordinates 0.125 and 0.875, saved with lighting but without pages
  // (or without lighting at all), so that a load computes its light maps.
  // With `cut` the copy is drawn from finer faces than the object's, as a shadow cut leaves it.
  Bytes Scene(bool lighting, int kind = 0, bool cut = false) {
    CObject3D* o = MakeCube("box", 2, 3);
    o->Status = 2;
    AddWorld(o);
    CObject3D* copy = cut ? o->Tesselate2() : o->Duplicate2();
    for (int v = 0; v < copy->nVertices; ++v) copy->Vertices[v].Map2.x = copy->Vertices[v].Map2.y = v % 2 ? 0.875f : 0.125f;
    q->WorldParts[0] = copy;
    TextureSlot& t = q->Textures[3];
    t.Present = 1;
    t.Width = t.Height = 4;
    t.TextureKind = kind;
    t.Pixels = (unsigned char*)calloc(4 * 4 * 4, 1);
    const std::string path = dir.File("lit.qel");
    EXPECT_TRUE(q->Save(path.c_str(), lighting, 0, false, 0x8)) << q->SaveErrorText;
    return ReadBytes(path);
  }
};

TEST_F(ScenePostLoad, LightMapsComputedAtLoadFitTheirCoordinates) {
  const struct {
    unsigned option;
    int size;
    float low, high;  // 0.125 and 0.875 afterwards
    int workers;      // 0: the loading thread computes them
  } rows[] = {{0x20, 4, 0.5f, 0.5f, 2}, {0x0, 8, 0.25f, 0.75f, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    Bytes b = Scene(true);
    int pages;
    memcpy(&pages, &b[304], 4);
    ASSERT_EQ(pages, 0);
    q->DayLightMode = 1;
    SceneLightmapWorkerCap = row.workers;
    EXPECT_TRUE(Load(b, 0x400 | 0x4 | row.option)) << q->LoadErrorText;  // 0x4: the copies are kept
    SceneLightmapWorkerCap = SCENE_THREADS;
    EXPECT_EQ(SIZE_LIGHTMAPS, row.size);
    EXPECT_EQ(q->LightmapSize, row.size);
    EXPECT_EQ(q->WorldLightGroup[0][1], 6);  // a light-map index a side
    const CObject3D* c = q->WorldParts[0];
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Pages(), 8 + 6 * 8);  // the default maps and a set of quarter maps a side
    EXPECT_EQ(c->Faces[0].nL, 8);
    EXPECT_EQ(c->Faces[0].nLV, 9);
    EXPECT_EQ(Page(8)->cellsX, 1);
    ASSERT_NE(Page(8)->backupRGBA, nullptr);
    EXPECT_EQ(Page(8)->backupRGBA[0], 25);  // unlit: the ambient 0.1
    EXPECT_EQ(c->Vertices[0].Map2.x, row.low);
    EXPECT_EQ(c->Vertices[1].Map2.y, row.high);
    EXPECT_EQ(q->SuperRendu, 1);
    EXPECT_EQ(q->BumpMaps[3].Present, 1);  // a flat bump map for the texture
    EXPECT_NE(q->WorldVB[0], nullptr);
    EXPECT_NE(q->WorldEdgesVB[0], nullptr);
    EXPECT_EQ(q->World[0]->Exclusion, 0);
    q->Clean();
  }
}

TEST_F(ScenePostLoad, PagesTheRendererDoesNotHaveBecomePageZero) {
  Bytes b = Scene(true);
  q->DayLightMode = 1;
  q->Renderer = nullptr;  // no page at all: pages 0 and 1 are past the table
  EXPECT_TRUE(Load(b, 0x400 | 0x4 | 0x20)) << q->LoadErrorText;
  q->Renderer = api;
  const CObject3D* c = q->WorldParts[0];
  ASSERT_NE(c, nullptr);
  for (int f = 0; f < c->nFaces; ++f) EXPECT_EQ(c->Faces[f].nL, 0) << f;
  EXPECT_EQ(c->Vertices[0].Map2.x, 0.125f);  // a page without a size factor is left alone
}

TEST_F(ScenePostLoad, WithoutLightingNothingIsAdded) {
  Bytes b = Scene(false);
  q->loadProgress = RecordProgress;
  EXPECT_FALSE(Load(b)) << q->LoadErrorText;
  EXPECT_EQ(q->LoadFailed, 0);
  EXPECT_EQ(q->BumpMaps[3].Present, 0);
  EXPECT_EQ(q->WorldVB[0], nullptr);
  EXPECT_EQ(q->WorldEdgesVB[0], nullptr);
  EXPECT_EQ(q->WorldParts[0], nullptr);
  const std::vector<std::string> steps = {"post...", "compile needed shaders...", "ligthing and shadows...",
                                          "bounds, links...", "settings..."};
  ASSERT_GE(progress.size(), steps.size());
  EXPECT_EQ(std::vector<std::string>(progress.end() - (long)steps.size(), progress.end()), steps);
}

TEST_F(ScenePostLoad, AutomaticSaveFollowsTheBumpMapsAndPrecedesTheBuffers) {
  Bytes b = Scene(true);
  autoSavePath = dir.File("auto.qel");
  q->SetAutoSavingFileName(autoSavePath.c_str());
  q->SetAutoSavingParameters(false, 0, false, 0);
  q->loadProgress = RecordProgress;
  EXPECT_TRUE(Load(b)) << q->LoadErrorText;
  EXPECT_TRUE(autoSavedAtProgress);
  EXPECT_GT(ReadBytes(autoSavePath).size(), (size_t)SCENE_HEADER_SIZE);
  // The light maps' backups go once the copy is written.
  ASSERT_EQ(Pages(), 8 + 6 * 8);
  EXPECT_EQ(Page(8)->backupRGBA, nullptr);
  EXPECT_NE(q->WorldVB[0], nullptr);
}

// The lit passes test their depth against what the main buffer drew: the light buffer
// built at load holds the drawing copy's triangles, not the object's.
TEST_F(ScenePostLoad, TheLightBufferIsMadeOfTheDrawingCopy) {
  Bytes b = Scene(true, 0, true);
  q->DayLightMode = 1;
  q->SceneMode = 1;
  q->DynamicLightingData = 1;
  EXPECT_TRUE(Load(b, 0x400 | 0x4)) << q->LoadErrorText;
  const CObject3D* o = q->World[0];
  const CObject3D* c = q->WorldParts[0];
  ASSERT_NE(o, nullptr);
  ASSERT_NE(c, nullptr);
  ASSERT_GT(c->nFaces, o->nFaces);
  ASSERT_NE(q->WorldVB[0], nullptr);
  ASSERT_NE(q->WorldDynamicVB[0], nullptr);
  EXPECT_EQ(q->WorldDynamicVB[0]->index_count, 3 * c->nFaces);
  EXPECT_EQ(q->WorldDynamicVB[0]->index_count, q->WorldVB[0]->index_count);
}

TEST_F(ScenePostLoad, OnlyAnAnimatedTextureGivesNoBuffers) {
  Bytes b = Scene(true, 1);
  q->DayLightMode = 1;
  EXPECT_TRUE(Load(b)) << q->LoadErrorText;
  EXPECT_EQ(q->Textures[3].TextureKind, 1);
  EXPECT_EQ(q->WorldVB[0], nullptr);
  EXPECT_EQ(q->WorldEdgesVB[0], nullptr);
}

// World-object links and grounds -------------------------------------------------

class WorldLinks : public SceneTest {
 protected:
  // A cube of side `side` centred at c, of status `status`, placed in the world.
  int Cube(float side, CVector c, int status) {
    CObject3D* o = MakeCube("cube", side);
    o->Coo = c;
    o->Status = status;
    o->Calculate();
    return AddWorld(o);
  }
  std::vector<int> LinksOf(int i) const {
    return std::vector<int>(q->worldAdjacency[i], q->worldAdjacency[i] + q->worldAdjacencyCount[i]);
  }
};

TEST_F(WorldLinks, TouchingAndHeldObjectsAreLinkedBothWays) {
  q->worldAdjacencyCount[0] = 5;
  q->CalcLinks();  // no world object: nothing changes
  EXPECT_EQ(q->worldAdjacencyCount[0], 5);
  const int a = Cube(2, {0, 0, 0}, 1);
  const int b = Cube(2, {2, 0, 0}, 1);       // shares a side with a
  const int held = Cube(0.5f, {0, 0, 0}, 1);  // inside a, no shared vertex
  const int alone = Cube(0.5f, {9, 0, 0}, 1);
  const int empty = Cube(1, {20, 0, 0}, 0);
  const int outside = Cube(1, {0, 0, 0}, 2);  // exterior: no box link with the plain a
  q->CalcLinks();
  EXPECT_EQ(LinksOf(a), (std::vector<int>{b, held}));
  EXPECT_EQ(LinksOf(b), (std::vector<int>{a}));
  EXPECT_EQ(LinksOf(held), (std::vector<int>{a}));
  EXPECT_TRUE(LinksOf(alone).empty());  // plain objects take in no isolated one
  EXPECT_EQ(LinksOf(empty), (std::vector<int>{empty, empty}));  // an isolated object lists itself
  EXPECT_EQ(LinksOf(outside), (std::vector<int>{outside, outside}));
  EXPECT_NEAR(q->World[a]->Bounds[1], 1.0f, 1e-5f);
  EXPECT_GT(q->World[a]->Radius, 0.0f);
}

TEST_F(WorldLinks, WalksOverTheLinks) {
  for (int k = 0; k < 8; ++k) Cube(2, {2.0f * k, 0, 0}, 1);  // a chain: each touches the next
  q->CalcLinks();
  EXPECT_EQ(q->DistanceLinkWO(-1, 3, 3, 0), 0);
  EXPECT_EQ(q->DistanceLinkWO(-1, 0, 5, 0), 5);
  EXPECT_EQ(q->DistanceLinkWO(-1, 0, 6, 0), -1);  // six steps away
  memset(q->WorldGather, 0, sizeof q->WorldGather);
  EXPECT_EQ(q->TagWorldObjects(-1, 2, 2, 4, 0), 1);  // to itself: nothing marked
  EXPECT_EQ(q->WorldGather[2], 0);
  EXPECT_EQ(q->TagWorldObjects(-1, 1, 4, 4, 0), 1);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(q->WorldGather[k], k >= 1 && k <= 3 ? 4 : 0) << k;
}

TEST_F(WorldLinks, AFullLinkRecordTakesNoMore) {
  const int big = Cube(100, {0, 0, 0}, 1);
  for (int k = 0; k < 70; ++k) Cube(0.1f, {-40.0f + k, 0, 0}, 1);
  q->CalcLinks();
  EXPECT_EQ(q->worldAdjacencyCount[big], 64);
  EXPECT_EQ(q->worldAdjacency[big][63], 64);
  EXPECT_EQ(LinksOf(70), (std::vector<int>{big}));  // still linked to its holder's side
}

TEST_F(WorldLinks, VisibilityWalkTakesOverlappingExteriorsAlong) {
  const int start = Cube(2, {0, 0, 0}, 2);
  const int near = Cube(2, {1.5f, 0, 0}, 2);    // its position within start's box grown by 1
  const int plain = Cube(2, {0.5f, 0, 0}, 1);   // overlaps, but is no exterior
  const int far = Cube(2, {20, 0, 0}, 2);
  q->CalcLinks();
  for (int i = 0; i < q->nbWorld; ++i) q->worldAdjacencyCount[i] = 0;  // no link steps
  q->Recurs_CheckVisibility(-1, start, 0, 0);
  EXPECT_EQ(q->World[start]->InView, 1);
  EXPECT_EQ(q->World[near]->InView, 1);
  EXPECT_EQ(q->World[plain]->InView, 0);
  EXPECT_EQ(q->World[far]->InView, 0);
  q->Recurs_CheckVisibility(-1, -1, 0, 2);  // no start object: every mark cleared
  for (int i = 0; i < q->nbWorld; ++i) EXPECT_EQ(q->World[i]->InView, 0) << i;
}

// Whether a light reaches a world object: any light given as negative; its own
// object; the objects two link steps from it; a position strictly inside one of
// those objects' boxes grown by 0.1.
TEST_F(WorldLinks, PrimaryLightOfAChain) {
  int chain[4];
  for (int k = 0; k < 4; ++k) chain[k] = Cube(2, {2.0f * k, 0, 0}, 1);  // each touches the next
  const int probe = Cube(0.02f, {4, 3, 0}, 1);                          // linked to nothing
  q->CalcLinks();
  ASSERT_TRUE(q->worldAdjacencyCount[probe] == 0);
  CBSPLight* kept[2] = {q->BSPLights[0], q->BSPLights[1]};
  CBSPLight own;
  own.LightObject = chain[0];
  q->BSPLights[0] = &own;
  q->BSPLights[1] = nullptr;  // a light without its tree: no own object

  EXPECT_TRUE(q->PrimaryLight(chain[3], -1));
  EXPECT_TRUE(q->PrimaryLight(-5, -1));
  EXPECT_TRUE(q->PrimaryLight(chain[0], 0));
  EXPECT_TRUE(q->PrimaryLight(chain[1], 0));
  EXPECT_TRUE(q->PrimaryLight(chain[2], 0));
  EXPECT_FALSE(q->PrimaryLight(chain[3], 0));  // three steps away
  const int marks[4] = {1, 1, 1, 0};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(q->World[chain[k]]->InView, marks[k]) << k;

  const float* box = q->World[chain[2]]->Bounds;  // marked, y from -1 to 1
  const struct {
    CVector p;
    bool lit;
  } rows[] = {
      {{4, box[3] + 0.05f, 0}, true},    // inside the grown box
      {{4, box[3] + 0.1f, 0}, false},    // on its side: strict comparisons
      {{4, box[2] - 0.099f, 0}, true},
      {{4, 3, 0}, false},                // outside every grown box
      {{box[1] + 0.05f, 0, 0}, true},    // also inside the unmarked next one's box
  };
  for (const auto& r : rows) {
    q->World[probe]->Coo = r.p;
    EXPECT_EQ(q->PrimaryLight(probe, 0), r.lit) << r.p.x << " " << r.p.y;
  }
  q->World[probe]->Coo = rows[0].p;
  EXPECT_FALSE(q->PrimaryLight(probe, 1));
  EXPECT_FALSE(q->PrimaryLight(chain[0], 1));
  EXPECT_FALSE(q->PrimaryLight(-1, 0));  // no such object
  q->BSPLights[0] = kept[0];
  q->BSPLights[1] = kept[1];
}

TEST_F(WorldLinks, GroundOfAnAddedObject) {
  EXPECT_EQ(q->WO_w_added(CVector{0, 0, 0}), -1);  // no world object
  Cube(10, {0, 0, 0}, 1);                           // y from -5 to 5
  const int higher = Cube(4, {0, 4, 0}, 0);         // y from 2 to 6
  const int terrain = Cube(4, {20, 0, 0}, 2);
  q->CalcLinks();
  const struct {
    CVector p;
    int ground;
  } rows[] = {
      {{0, 3, 0}, higher},     // two interior boxes: the higher top
      {{0, 6.1f, 0}, higher},  // above it by less than 5 % of its height
      {{0, 1, 0}, 0},
      {{24, 0, 0}, terrain},   // within 2.5 of an exterior box
      {{27, 9, 0}, terrain},   // x and z within 6, whatever the height
      {{40, 0, 0}, -1},
  };
  for (const auto& row : rows) EXPECT_EQ(q->WO_w_added(row.p), row.ground) << row.p.x << " " << row.p.y;
  // An interior room and an exterior object both holding the point: the exterior
  // one only when the ray from the point meets it first.
  EmptyScene(q);
  const int room = Cube(10, {0, -3.5f, 0}, 1);  // top at 1.5
  const int roof = Cube(2, {0, 2, 0}, 2);       // bottom at 1, nearer to the point
  q->CalcLinks();
  EXPECT_EQ(q->WO_w_added(CVector{0, 0, 0}), roof);
  q->World[roof]->Coo = CVector{0, 3, 0};  // bottom at 2: the room's top comes first
  q->World[roof]->Calculate();
  q->CalcLinks();
  EXPECT_EQ(q->WO_w_added(CVector{0, 0, 0}), room);
  CObject3D* chair = MakeCube("chair", 1);
  chair->Coo = CVector{0, 0, 0};
  AddAdded(chair);
  q->Boxes(-1);
  EXPECT_EQ(q->AddedGround[0], room);
  EXPECT_GT(chair->Radius, 0.0f);
}

// A tree of one plane y = 0 (front: the shadow side, as the shadow volumes'
// planes face) and a tree of one plane x = 0.
CBSPLightNode* Leaf(unsigned char type) { return new CBSPLightNode{type, 0, 0, {nullptr, nullptr}, 0, 0, 0, 0}; }
CBSPLightNode* Plane(float a, float b) { return new CBSPLightNode{255, 1, 0, {Leaf(0), Leaf(1)}, a, b, 0, 0}; }

TEST(LightTrees, LitOnlyWhereEveryTreeSaysLit) {
  CBSPLight light;
  EXPECT_TRUE(light.Lighted(CVector{0, 5, 0}));  // no tree: everything is lit
  light.Roots.Add(Plane(0, 1));
  light.Roots.Add(nullptr);  // an empty root changes nothing
  EXPECT_TRUE(light.Lighted(CVector{3, -1, 0}));
  EXPECT_FALSE(light.Lighted(CVector{3, 0, 0}));       // on the plane: the front side
  EXPECT_FALSE(light.Lighted(CVector{3, -5e-6f, 0}));  // within SMALLF behind it
  light.Roots.Add(Plane(1, 0));
  EXPECT_FALSE(light.Lighted(CVector{3, -1, 0}));  // lit by the first tree only
  EXPECT_TRUE(light.Lighted(CVector{-3, -1, 0}));
}

}  // namespace
