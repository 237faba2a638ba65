// Light-map atlas: placement over pages and lanes, colour pages, patching of texels
// with backups, the refused tile sizes and cell counts, and release.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "interface_fixture.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/texture.h"

namespace {

class LightmapTest : public InterfaceTest {
 protected:
  int savedSize = 16;

  void SetUp() override {
    savedSize = SIZE_LIGHTMAPS;
    SetLightMapSize(16);
    Make();
  }
  void TearDown() override {
    if (api) api->ReleaseLightmaps();
    SetLightMapSize(savedSize);
    Drop();
  }

  const CLightmap& Map(int i) { return *(*api->lightmaps)[i]; }
  int Count() { return api->lightmaps ? api->lightmaps->Count() : 0; }
  void Lanes(int n) { api->SetParams(35, n); }
  // RGBA of texel (x, y) of a light-map page, as the back end holds it.
  std::vector<int> Texel(int page, int x, int y) {
    const CTextureAPI* t = api->lightmapContainer->get(page);
    if (!t) return {};
    int w = 0, h = 0;
    bool mip = false;
    const unsigned char* p = DuzodTexturePixels((int)t->apiID, &w, &h, &mip);
    if (!p || x >= w || y >= h) return {};
    p += ((size_t)y * w + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

void ExpectAt(const CLightmap& m, int page, int tileX, int tileY, int cellX, int cellY, int cells) {
  EXPECT_EQ(m.page, page);
  EXPECT_EQ(m.tileX, tileX);
  EXPECT_EQ(m.tileY, tileY);
  EXPECT_EQ(m.cellX, cellX);
  EXPECT_EQ(m.cellY, cellY);
  EXPECT_EQ(m.cellsX, cells);
  EXPECT_EQ(m.cellsY, cells);
}

// ---------------------------------------------------------------------------
// Placement.

TEST_F(LightmapTest, OneLaneFillsPageZeroThenOpensPageOne) {
  api->ReleaseLightmaps();
  api->BeginLightmaps();
  ASSERT_EQ(Count(), 1);
  ExpectAt(Map(0), 0, 0, 0, 0, 0, 4);
  EXPECT_NE(api->lightmapContainer->get(0), nullptr);
  EXPECT_EQ(Texel(0, 5, 5), (std::vector<int>{0, 0, 0, 255}));  // black page

  EXPECT_EQ(api->CreateNewLightmap(), 1);
  ExpectAt(Map(1), 0, 1, 0, 0, 0, 4);
  for (int i = 2; i <= 63; i++) ASSERT_EQ(api->CreateNewLightmap(), i);
  ExpectAt(Map(63), 0, 7, 7, 0, 0, 4);
  EXPECT_EQ(api->lightmapGrid[1], nullptr);
  EXPECT_EQ(api->CreateNewLightmap(), 64);
  ExpectAt(Map(64), 1, 0, 0, 0, 0, 4);
  EXPECT_NE(api->lightmapGrid[1], nullptr);
  EXPECT_NE(api->lightmapContainer->get(1), nullptr);
  EXPECT_EQ(api->CreateNewLightmap(), 65);
  ExpectAt(Map(65), 1, 1, 0, 0, 0, 4);
}

TEST_F(LightmapTest, EightLanesAfterTheColourPagesTakeOnePageEach) {
  api->ReleaseLightmaps();
  Lanes(8);
  api->BeginLightmapsCache3(1, 0, 0, 0, 1, 0, 0, 0, 1);
  ASSERT_EQ(Count(), 1);
  ExpectAt(Map(0), 8, 0, 0, 0, 0, 4);
  for (int i = 1; i <= 7; i++) {
    ASSERT_EQ(api->CreateNewLightmap(), i);
    ExpectAt(Map(i), 8 + i, 0, 0, 0, 0, 4);
  }
  EXPECT_EQ(api->CreateNewLightmap(), 8);
  ExpectAt(Map(8), 8, 1, 0, 0, 0, 4);

  // The colour pages: 16 x 16, without grids.
  EXPECT_EQ(api->lightmapContainer->get(0)->width, 16);
  EXPECT_EQ(Texel(0, 3, 3), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(Texel(1, 3, 3), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(Texel(2, 3, 3), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(Texel(3, 3, 3), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(Texel(7, 3, 3), (std::vector<int>{255, 255, 255, 255}));
  for (int p = 0; p < 8; p++) EXPECT_EQ(api->lightmapGrid[p], nullptr) << p;
}

TEST_F(LightmapTest, LanePageThatFillsMovesOnByTheLaneCount) {
  api->ReleaseLightmaps();
  Lanes(2);
  api->BeginLightmaps();  // lanes on pages 0 and 1; light map 0 on page 0
  for (int i = 1; i < 128; i++) ASSERT_EQ(api->CreateNewLightmap(), i);
  EXPECT_EQ(Map(127).page, 1);  // both pages full now
  EXPECT_EQ(api->CreateNewLightmap(), 128);
  EXPECT_EQ(Map(128).page, 2);
  EXPECT_EQ(api->CreateNewLightmap(), 129);
  EXPECT_EQ(Map(129).page, 3);
  EXPECT_EQ(api->lanePage[0], 2);
  EXPECT_EQ(api->lanePage[1], 3);
}

TEST_F(LightmapTest, ColourCacheKeepsPageZeroAndStartsOnPageOne) {
  api->ReleaseLightmaps();
  api->BeginLightmapsCache(0.25f, 0.5f, 1.0f);
  ExpectAt(Map(0), 1, 0, 0, 0, 0, 4);
  EXPECT_EQ(Texel(0, 0, 0), (std::vector<int>{63, 127, 255, 255}));
  EXPECT_EQ(api->lightmapGrid[0], nullptr);
  EXPECT_EQ(api->CreateNewLightmap(), 1);
  ExpectAt(Map(1), 1, 1, 0, 0, 0, 4);
}

TEST_F(LightmapTest, SmallLightMapsFillCellsInsideATile) {
  api->ReleaseLightmaps();
  api->BeginLightmaps();
  EXPECT_EQ(api->CreateNewLightmap(1), 1);
  ExpectAt(Map(1), 0, 1, 0, 0, 0, 1);
  EXPECT_EQ(api->CreateNewLightmap(1), 2);
  ExpectAt(Map(2), 0, 1, 0, 1, 0, 1);
  EXPECT_EQ(api->CreateNewLightmap(2), 3);  // (4, 0) is taken: the next free block
  ExpectAt(Map(3), 0, 1, 0, 2, 0, 2);
}

TEST_F(LightmapTest, LargerTilesHoldFewerLightMapsAPage) {
  SetLightMapSize(32);  // 4 x 4 tiles a page
  api->ReleaseLightmaps();
  api->BeginLightmaps();
  EXPECT_EQ(api->lightmapCells, 16);
  for (int i = 1; i < 16; i++) ASSERT_EQ(api->CreateNewLightmap(), i);
  ExpectAt(Map(15), 0, 3, 3, 0, 0, 4);
  EXPECT_EQ(api->CreateNewLightmap(), 16);
  EXPECT_EQ(Map(16).page, 1);
}

TEST_F(LightmapTest, GridSeekAndMarks) {
  api->ReleaseLightmaps();
  api->BeginLightmaps();
  unsigned char* g = api->lightmapGrid[0];
  EXPECT_EQ(api->seekLMG(g, 4, 4), 4);
  api->setLMG(g, 4, 0, 4, 0);
  EXPECT_EQ(api->seekLMG(g, 4, 4), 8);
  api->clearLMG(g, 4, 0, 4, 0);
  EXPECT_EQ(api->seekLMG(g, 4, 4), 4);
  api->setLMG(g, 0, 4, 3, 0);  // not a size: nothing marked
  EXPECT_EQ(g[4 * 32], 0);
  api->setLMG(g, 30, 0, 4, 0);  // past the side: nothing marked
  EXPECT_EQ(g[30], 0);
  EXPECT_EQ(api->seekLMG(g, 1, 1), 4);
  EXPECT_EQ(api->seekLMG(nullptr, 1, 1), -1);
  memset(g, 1, 32 * 32);
  EXPECT_EQ(api->seekLMG(g, 1, 1), -1);
  EXPECT_EQ(api->seekLMG(g, 0, 1), -1);
}

// ---------------------------------------------------------------------------
// Refusals.

TEST_F(LightmapTest, OneLaneOverPagesWithoutGridsIsRefused) {
  api->ReleaseLightmaps();
  api->BeginLightmapsCache3(1, 1, 1, 1, 1, 1, 1, 1, 1);  // one lane: page 0 has no grid
  EXPECT_EQ(api->CreateNewLightmap(), -1);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(api->lightmapGrid[1], nullptr);
}

TEST_F(LightmapTest, RefusedCellCountsAndAtlasWithoutGrids) {
  api->ReleaseLightmaps();
  EXPECT_EQ(api->CreateNewLightmap(), -1);  // no Begin: no grid to read
  EXPECT_EQ(Count(), 0);
  api->BeginLightmaps();
  for (int cells : {0, 3, 5, 8, -4}) EXPECT_EQ(api->CreateNewLightmap(cells), -1) << cells;
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(api->lightmapLane, 0);
}

TEST_F(LightmapTest, RefusedTileSizes) {
  struct Row {
    int size;
    bool accepted;
  };
  const Row rows[] = {{256, false}, {48, false}, {0, false}, {-16, false}, {128, true}, {8, true}, {1, true}};
  for (const Row& row : rows) {
    api->ReleaseLightmaps();
    SetLightMapSize(row.size);
    api->BeginLightmaps();
    EXPECT_EQ(Count(), row.accepted ? 1 : 0) << row.size;
    EXPECT_EQ(api->CreateNewLightmap() >= 0, row.accepted) << row.size;
  }
  // Changing the size under a laid-out atlas is refused too.
  api->ReleaseLightmaps();
  SetLightMapSize(16);
  api->BeginLightmaps();
  SetLightMapSize(8);
  EXPECT_EQ(api->CreateNewLightmap(), -1);
  SetLightMapSize(16);
  EXPECT_EQ(api->CreateNewLightmap(), 1);
}

// ---------------------------------------------------------------------------
// Patching.

TEST_F(LightmapTest, PatchWritesTheLightMapsRectangle) {
  api->ReleaseLightmaps();
  api->BeginLightmaps();
  // A 2 x 2-cell light map at cell (2, 2) of tile (3, 1).
  api->lightmaps->Add(CLightmap{0, 3, 1, nullptr, nullptr, 2, 2, 2, 2, 0});
  std::vector<unsigned char> rgba(8 * 8 * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 10, rgba[i + 1] = 20, rgba[i + 2] = 30, rgba[i + 3] = 7;
  DuzodClearLog();
  api->PatchLightmap(1, (char*)rgba.data());
  const DuzodCall* c = DuzodFindCall("MTLUpdateTexture", 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ints[1], 56);
  EXPECT_EQ(c->ints[2], 24);
  EXPECT_EQ(c->ints[3], 8);
  EXPECT_EQ(c->ints[4], 8);
  EXPECT_EQ(Texel(0, 56, 24), (std::vector<int>{10, 20, 30, 255}));
  EXPECT_EQ(Texel(0, 63, 31), (std::vector<int>{10, 20, 30, 255}));
  EXPECT_EQ(Texel(0, 64, 31), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(Texel(0, 55, 24), (std::vector<int>{0, 0, 0, 255}));
  // Backups are on after Stating: the RGBA data as given.
  ASSERT_NE(Map(1).backupRGBA, nullptr);
  EXPECT_EQ(memcmp(Map(1).backupRGBA, rgba.data(), rgba.size()), 0);

  // A whole 4 x 4-cell light map is 16 x 16 texels; an index past the end is the last.
  DuzodClearLog();
  std::vector<unsigned char> whole(16 * 16 * 4, 200);
  api->PatchLightmap(0, (char*)whole.data());
  c = DuzodFindCall("MTLUpdateTexture", 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ints[3], 16);
  EXPECT_EQ(c->ints[4], 16);
  DuzodClearLog();
  api->PatchLightmap(99, (char*)rgba.data());
  c = DuzodFindCall("MTLUpdateTexture", 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ints[1], 56);
}

TEST_F(LightmapTest, PatchFromRgbKeepsAFourByteBackupAndBackupsSwitchOff) {
  api->ReleaseLightmaps();
  api->BeginLightmaps();
  ASSERT_EQ(api->CreateNewLightmap(1), 1);  // 4 x 4 texels at (16, 0)
  unsigned char rgb[4 * 4 * 3];
  for (int i = 0; i < 16; i++) rgb[3 * i] = 1, rgb[3 * i + 1] = 2, rgb[3 * i + 2] = (unsigned char)i;
  api->PatchLightmapRGB(1, (char*)rgb);
  EXPECT_EQ(Texel(0, 16, 0), (std::vector<int>{1, 2, 0, 255}));
  EXPECT_EQ(Texel(0, 19, 3), (std::vector<int>{1, 2, 15, 255}));
  ASSERT_NE(Map(1).backupRGBA, nullptr);
  EXPECT_EQ(Map(1).backupRGBA[4 * 15 + 2], 15);
  EXPECT_EQ(Map(1).backupRGBA[4 * 15 + 3], 0);

  api->ReleaseLightmapBackups();
  EXPECT_EQ(Map(1).backupRGBA, nullptr);
  api->SetParams(29, 87);  // backups off
  api->PatchLightmapRGB(1, (char*)rgb);
  EXPECT_EQ(Map(1).backupRGBA, nullptr);
}

TEST_F(LightmapTest, PatchWithAnEmptyListOrNoDataWritesNothing) {
  api->ReleaseLightmaps();
  unsigned char data[16 * 16 * 4] = {};
  DuzodClearLog();
  api->PatchLightmap(0, (char*)data);
  api->PatchLightmapRGB(0, (char*)data);
  api->BeginLightmaps();
  DuzodClearLog();
  api->PatchLightmap(0, nullptr);
  EXPECT_EQ(DuzodCountCalls("MTLUpdateTexture"), 0);
}

// ---------------------------------------------------------------------------
// Colour pages, drawing pages and release.

TEST_F(LightmapTest, ColourPageTruncatesEachChannel) {
  api->CreateTextureLightmapCache(5, 1.0f, 0.5f, 0.0f);
  EXPECT_EQ(api->lightmapContainer->get(5)->width, 16);
  EXPECT_EQ(Texel(5, 0, 0), (std::vector<int>{255, 127, 0, 255}));
  EXPECT_EQ(Texel(5, 15, 15), (std::vector<int>{255, 127, 0, 255}));
  api->CreateTextureLightmapCache(6, 2.0f, -1.0f, 0.999f);  // held to 0..255
  EXPECT_EQ(Texel(6, 0, 0), (std::vector<int>{255, 0, 254, 255}));
}

TEST_F(LightmapTest, SetLightmapPicksThePageOfTheLightMap) {
  unsigned char white[4] = {255, 255, 255, 255};
  ASSERT_GE(api->AddTexture(1, (char*)white, 1, 0), 0);  // back-end id 0 goes to a texture
  api->ReleaseLightmaps();
  api->SetLightmap(0);  // empty list: nothing
  EXPECT_EQ(api->quadLightmap, RENDER_UNSET);
  Lanes(2);
  api->BeginLightmaps();
  ASSERT_EQ(api->CreateNewLightmap(), 1);  // on page 1
  api->SetLightmap(1);
  EXPECT_EQ(api->quadLightmap, 1);
  EXPECT_EQ(api->currentLightmap, 1);
  api->SetLightmap2(0);
  EXPECT_EQ(api->quadLightmap2, 0);
  EXPECT_EQ(api->currentLightmap, 0);
  api->lightmapContainer->del(1);  // a page without texture is not taken
  api->SetLightmap(1);
  EXPECT_EQ(api->quadLightmap, 1);
  EXPECT_EQ(api->currentLightmap, 0);
}

// A page whose texture object holds no texture (the back end refused it, or it was
// given back: id all ones) is not taken, and the viewer binds nothing for it; a
// page with its texture binds that texture on the unit.
TEST_F(LightmapTest, PageWithoutTextureBindsNothing) {
  unsigned char white[4] = {255, 255, 255, 255};
  ASSERT_GE(api->AddTexture(1, (char*)white, 1, 0), 0);  // back-end id 0 goes to a texture
  api->ReleaseLightmaps();
  Lanes(2);
  api->BeginLightmaps();
  ASSERT_EQ(api->CreateNewLightmap(), 1);  // on page 1; light map 0 on page 0
  ASSERT_EQ(Map(0).page, 0);
  ASSERT_EQ(Map(1).page, 1);
  const CTextureAPI* kept = api->lightmapContainer->get(0);
  ASSERT_NE(kept, nullptr);
  const int id = (int)kept->apiID;
  api->lightmapContainer->get(1)->release();
  ASSERT_EQ(api->lightmapContainer->get(1)->getApiID(), -1);
  for (int flavour : {RENDER_FLAVOUR_DUZOD, RENDER_FLAVOUR_OPENGL}) {
    SCOPED_TRACE(flavour);
    RenderFlavour = flavour;
    api->quadLightmap = api->quadLightmap2 = RENDER_UNSET;
    api->currentLightmap = RENDER_UNSET;
    DuzodClearLog();
    api->SetLightmap(1);
    api->SetLightmap2(1);
    EXPECT_EQ(api->quadLightmap, RENDER_UNSET);
    EXPECT_EQ(api->quadLightmap2, RENDER_UNSET);
    EXPECT_EQ(api->currentLightmap, RENDER_UNSET);
    EXPECT_EQ(DuzodCountCalls("MTLSetTexture"), 0);
    api->SetLightmap2(0);
    EXPECT_EQ(api->quadLightmap2, 0);
    const DuzodCall* bound = DuzodFindCall("MTLSetTexture", 0);
    if (flavour == RENDER_FLAVOUR_OPENGL) {
      ASSERT_NE(bound, nullptr);
      EXPECT_EQ(bound->ints[0], 1);
      EXPECT_EQ(bound->ints[1], id);
    } else {
      EXPECT_EQ(bound, nullptr);
    }
  }
  RenderFlavour = RENDER_FLAVOUR_DUZOD;
}

TEST_F(LightmapTest, ReleaseEmptiesListPagesAndGrids) {
  api->ReleaseLightmaps();
  api->BeginLightmaps();
  ASSERT_EQ(api->CreateNewLightmap(), 1);
  unsigned char data[16 * 16 * 4] = {};
  api->PatchLightmap(1, (char*)data);
  api->ReleaseLightmaps();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(api->lightmapContainer->textures.Count(), 0);
  EXPECT_EQ(api->lightmapGrid[0], nullptr);
  EXPECT_EQ(api->lightmapCells, 0);
  api->BeginLightmaps();
  EXPECT_EQ(Count(), 1);  // light map 0 again
}

}  // namespace
