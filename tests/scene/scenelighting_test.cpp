// Scene files: the vegetation, world precalculation and light-map sections
// (known bytes made with python struct, zlib and numpy), the writer's forms read
// back, and damaged or hostile sections.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "../support/fixture.h"
#include "../support/temp_dir.h"
#include "foundation/globals.h"
#include "render/api.h"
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
  EXPECT_TRUE(LoadGood("precalc_packed.qel"));  // lighting loaded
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
  EXPECT_TRUE(LoadGood("precalc_old_full.qel"));
  CObject3D* c = q->WorldParts[0];
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Faces[0].nL, 7);  // 2 + 5
  EXPECT_EQ(c->Faces[0].nLV, 0);
  EXPECT_EQ(c->Faces[1].nL, 0);
  EXPECT_EQ(c->Faces[1].nLV, 8);
  EXPECT_EQ(c->Faces[0].tag, 6);
  EXPECT_EQ(c->Faces[0].flags, 4);
  // The raw form keeps its copies too, so later steps find them.
  EXPECT_TRUE(LoadGood("precalc_raw.qel"));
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
  EXPECT_TRUE(LoadGood("lightmaps_v5_20.qel"));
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
  // Eight pages or fewer are read past: the cache keeps its own page.
  EXPECT_TRUE(LoadGood("lightmaps_v5_8.qel"));
  EXPECT_EQ(Pages(), 1);
  EXPECT_EQ(Page(0)->backupRGBA, nullptr);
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
  for (const Case& c : cases) {
    Bytes b = c.packed ? v3 : v5;
    PutInt(b, c.offset, c.value);
    Load(b);
    EXPECT_EQ(q->LoadFailed, 1) << c.what;
  }
  Bytes cut(v5.begin(), v5.begin() + (long)(at + 8 + 772 + 52 * 3 + 10));
  Load(cut);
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

}  // namespace
