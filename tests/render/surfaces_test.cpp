// Off-screen surfaces: sizes chosen before video set-up, target codes and texture
// slots, and the reading back of surface and window pixels.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "image/imagedata.h"
#include "interface_fixture.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/backend.h"

namespace {

using SurfaceTest = InterfaceTest;

TEST_F(SurfaceTest, OneSizeHalvesSurfaceZeroAndVideoSetUpKeepsIt) {
  api->SetTileSecondary(511);
  EXPECT_EQ(api->secondaryRequested[0], 255);
  EXPECT_EQ(api->secondaryWidth[0], 255);
  EXPECT_EQ(api->secondaryHeight[0], 255);
  for (int k = 1; k < RENDER_SURFACES; k++) {
    EXPECT_EQ(api->secondaryRequested[k], 511) << k;
    EXPECT_EQ(api->secondaryWidth[k], 511) << k;
    EXPECT_EQ(api->secondaryHeight[k], 511) << k;
  }
  EXPECT_EQ(api->secondarySize, 511);
  EXPECT_EQ(api->secondarySizesSet, 1);

  api->SetParams(8, 50040);  // surfaces 0 to 2
  ASSERT_EQ(api->InitVideoWindowed(800, 600, 0), 1);
  int w = 0, h = 0;
  ASSERT_TRUE(DuzodSurfaceSize(0, &w, &h));
  EXPECT_EQ(w, 255);
  ASSERT_TRUE(DuzodSurfaceSize(2, &w, &h));
  EXPECT_EQ(w, 511);
  EXPECT_EQ(h, 511);
}

TEST_F(SurfaceTest, OneSurfaceSizedAlone) {
  api->SetTileSecondary(3, 64);
  EXPECT_EQ(api->secondaryRequested[3], 64);
  EXPECT_EQ(api->secondaryHeight[3], 64);
  EXPECT_EQ(api->secondaryRequested[4], 256);  // the others keep theirs
  EXPECT_EQ(api->secondarySize, 256);
  api->SetTileSecondary(5, 320, 200);
  EXPECT_EQ(api->secondaryRequested[5], 320);
  EXPECT_EQ(api->secondaryWidth[5], 320);
  EXPECT_EQ(api->secondaryHeight[5], 200);
  EXPECT_EQ(api->secondarySizesSet, 1);
  // Surfaces outside 0..23 are left alone.
  api->SetTileSecondary(24, 8);
  api->SetTileSecondary(-1, 8, 8);
  EXPECT_EQ(api->secondaryWidth[23], 0);
  api->SetSecondaryAsTemporary(7);
  EXPECT_EQ(api->secondaryTemporary, 7);
}

TEST_F(SurfaceTest, ActiveTargetCode) {
  EXPECT_EQ(api->GetSurfaceActive(), 13);  // `surface` starts at 13: that is the window
  ASSERT_EQ(api->InitVideoWindowed(800, 600, 0), 1);
  EXPECT_EQ(api->GetSurfaceActive(), 13);
  api->SetParams(9, 50040);
  EXPECT_EQ(api->GetSurfaceActive(), 50040);
  api->SetParams(9, 50061);
  EXPECT_EQ(api->GetSurfaceActive(), 50061);
  api->SetParams(9, 13);
  EXPECT_EQ(api->GetSurfaceActive(), 13);
}

TEST(SurfaceCodes, TextureSlotOfACode) {
  const int rows[][2] = {{50038, -1}, {50040, -3}, {50061, -24}, {13, -1}, {50062, -1}, {50037, -1}, {0, -1}};
  for (const auto& row : rows) EXPECT_EQ(SecondaryTextureFromSurface(row[0]), row[1]) << row[0];
}

TEST_F(SurfaceTest, SurfaceReadBack) {
  api->setupRenderTexture(2, 64, 32);
  unsigned char* pixels = nullptr;
  int w = -1, h = -1;
  api->GetDataSecondary(50040, &pixels, &w, &h);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 32);
  EXPECT_EQ(pixels[64 * 32 * 4 - 1], pixels[3]);  // the whole buffer is there
  free(pixels);
  const DuzodCall* c = DuzodFindCall("MTLGetRawSecondary", 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ints[0], 2);

  // A surface without a back-end texture gives nothing either.
  api->GetDataSecondary(50041, &pixels, &w, &h);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(SurfaceTest, CodesOutsideTheSurfacesReadNothing) {
  api->setupRenderTexture(0, 16, 16);
  DuzodClearLog();
  for (int code : {13, 50037, 50062, -1, 0}) {
    unsigned char* pixels = (unsigned char*)&code;
    int w = 5, h = 5;
    api->GetDataSecondary(code, &pixels, &w, &h);
    EXPECT_EQ(pixels, nullptr) << code;
    EXPECT_EQ(w, 0) << code;
    EXPECT_EQ(h, 0) << code;
  }
  EXPECT_EQ(DuzodCountCalls("MTLGetRawSecondary"), 0);
  api->GetDataSecondary(50038, nullptr, nullptr, nullptr);  // out-pointers may be null
  EXPECT_EQ(DuzodCountCalls("MTLGetRawSecondary"), 1);
}

TEST_F(SurfaceTest, WindowReadBackKeepsTheRecordsFlags) {
  DuzodSetWindowSize(320, 200);
  MTLBegin();  // the window is read from the last frame's drawable
  MTLEnd();
  IMAGE_DATAS image = {nullptr, 0, 0, 0, 1, 0};
  api->GetScreenRAW(&image);
  ASSERT_NE(image.data, nullptr);
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  EXPECT_EQ(image.alpha, 1);
  EXPECT_EQ(image.grayscale, 0);
  free(image.data);

  DuzodSetWindowSize(0, 0);
  image = IMAGE_DATAS{nullptr, 9, 9, 0, 0, 1};
  api->GetScreenRAW(&image);
  EXPECT_EQ(image.data, nullptr);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_EQ(image.grayscale, 1);
  api->GetScreenRAW(nullptr);
}

TEST_F(SurfaceTest, ScreenFilesAreNotWrittenInTheEditor) {
  char name[] = "/tmp/velmora_surface_test_never.png";
  DuzodClearLog();
  api->SaveThumbnailPNG(name);
  api->SaveScreenPNG(name);
  api->SaveScreenTGA(name);
  EXPECT_EQ(DuzodLogCount(), 0);
  EXPECT_EQ(FichierExistant(name), 0);
}

}  // namespace
