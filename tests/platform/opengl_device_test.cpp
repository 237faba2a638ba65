// The OpenGL device read back through glGet: surfaces as framebuffers with a
// depth-and-stencil buffer, repeated set-up, refused surfaces, viewports and
// scissors, clears, render targets, the extension-list test, and the reading
// back of surfaces and of the window into captures.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "image/imagedata.h"
#include "image/png.h"
#include "opengl_fixture.h"
#include "temp_dir.h"

namespace {

using DeviceTest = OpenGLTest;

TEST_F(DeviceTest, ViewerSetUpMakesTwoCompleteSurfacesWithDepthStencil) {
  ASSERT_EQ(ViewerSetUp(), 1);
  const struct {
    int surface, size;
  } rows[] = {{0, 128}, {1, 1024}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.surface);
    unsigned fbo = 0, colour = 0, depth = 0;
    ASSERT_TRUE(GLSurfaceObjects(row.surface, &fbo, &colour, &depth));
    EXPECT_TRUE(glIsFramebuffer(fbo));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    GLint name = 0;
    for (GLenum attachment : {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}) {
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
      EXPECT_EQ((unsigned)name, depth);
    }
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    EXPECT_EQ((unsigned)name, colour);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint format = 0, width = 0, height = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(format, GL_DEPTH24_STENCIL8);
    EXPECT_EQ(width, row.size);
    EXPECT_EQ(height, row.size);
  }
  EXPECT_FALSE(GLSurfaceObjects(2, nullptr, nullptr, nullptr));
  // The window stays the target.
  EXPECT_EQ(Get(GL_FRAMEBUFFER_BINDING), 0);
  EXPECT_EQ(api->GetSurfaceActive(), RENDER_TARGET_WINDOW);
  EXPECT_EQ(api->stencilOn, 1);
}

TEST_F(DeviceTest, SecondSetUpMakesNoNewObjects) {
  ASSERT_EQ(ViewerSetUp(), 1);
  unsigned before[2][3], after[2][3];
  for (int i = 0; i < 2; i++) ASSERT_TRUE(GLSurfaceObjects(i, &before[i][0], &before[i][1], &before[i][2]));
  const int white = api->whiteTexture;
  GLuint probe[2];
  glGenTextures(1, &probe[0]);
  ASSERT_EQ(api->InitVideoWindowed(kWindowWidth, kWindowHeight, 3), 1);
  glGenTextures(1, &probe[1]);
  glDeleteTextures(2, probe);
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(GLSurfaceObjects(i, &after[i][0], &after[i][1], &after[i][2]));
    for (int k = 0; k < 3; k++) EXPECT_EQ(after[i][k], before[i][k]);
  }
  EXPECT_EQ(api->whiteTexture, white);
  EXPECT_EQ(probe[1], probe[0] + 1) << "the second set-up made textures";
}

// A surface that cannot be drawn into ends the set-up with -1, before the
// built-in resources, instead of a black view later.
TEST_F(DeviceTest, SurfaceThatCannotBeMadeFailsTheSetUp) {
  api->SetParams(8, 50039);
  api->SetTileSecondary(0, 128);
  api->SetTileSecondary(1, 0);
  EXPECT_EQ(api->InitVideoWindowed(kWindowWidth, kWindowHeight, 3), -1);
  EXPECT_EQ(api->videoReady, 0);
  EXPECT_EQ(api->whiteTexture, 0);
}

// The full-screen set-up makes the built-in resources once and no surfaces.
TEST_F(DeviceTest, FullScreenSetUpMakesNoSurfaces) {
  api->SetParams(8, 50039);
  glDepthFunc(GL_ALWAYS);
  ASSERT_EQ(api->InitVideo(640, 480, 0), 1);
  EXPECT_FALSE(GLSurfaceObjects(0, nullptr, nullptr, nullptr));
  EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_EQ(api->GetWidth(), 640);
  const int white = api->whiteTexture;
  EXPECT_NE(white, 0);
  ASSERT_EQ(api->InitVideo(800, 600, 0), 1);
  EXPECT_EQ(api->whiteTexture, white);
}

TEST_F(DeviceTest, ViewportsCountRowsFromTheBottomAndSetTheScissorOnTheWindow) {
  ASSERT_EQ(ViewerSetUp(), 1);
  const struct {
    int x1, y1, x2, y2;
    GLint box[4];
  } rows[] = {
      {0, 0, 800, 600, {0, 0, 800, 600}},
      {0, 100, 800, 300, {0, 300, 800, 200}},
      {10, 50, 110, 50, {10, 550, 100, 1}},  // equal top and bottom: height 1
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.y1);
    api->SetViewport(row.x1, row.y1, row.x2, row.y2);
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(viewport[k], row.box[k]);
      EXPECT_EQ(scissor[k], row.box[k]);
    }
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  }
}

TEST_F(DeviceTest, RenderTargetsBindTheirFramebufferAndWholeViewport) {
  ASSERT_EQ(ViewerSetUp(), 1);
  unsigned fbo = 0;
  ASSERT_TRUE(GLSurfaceObjects(1, &fbo, nullptr, nullptr));
  api->SetViewport(0, 100, 800, 300);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  api->SetParams(9, 50039);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(Get(GL_FRAMEBUFFER_BINDING), (GLint)fbo);
  EXPECT_EQ(viewport[2], 1024);
  EXPECT_EQ(viewport[3], 1024);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(Get(GL_DEPTH_WRITEMASK), GL_TRUE);
  EXPECT_EQ(api->GetSurfaceActive(), 50039);
  // Surfaces are stored bottom row first: their 2D projection keeps y upwards.
  EXPECT_FLOAT_EQ(api->proj2D.m[5], 2.0f / 1024);
  api->SetParams(9, 13);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(Get(GL_FRAMEBUFFER_BINDING), 0);
  EXPECT_EQ(viewport[2], kWindowWidth);
  EXPECT_EQ(viewport[3], kWindowHeight);
  EXPECT_FLOAT_EQ(api->proj2D.m[5], -2.0f / kWindowHeight);
  EXPECT_FLOAT_EQ(api->proj2D.m[10], 2.0f);
  EXPECT_FLOAT_EQ(api->proj2D.m[14], -1.0f);
}

TEST_F(DeviceTest, ClearTakesColourDepthAndStencilInOneGo) {
  ASSERT_EQ(ViewerSetUp(), 1);
  api->SetViewport(0, 0, kWindowWidth, kWindowHeight);
  glStencilMask(0xFF);
  glClearStencil(5);
  glClear(GL_STENCIL_BUFFER_BIT);
  glStencilMask(0);
  glClearDepth(1.0);
  api->ClearVideoAndZBuffer(0.2f, 0.4f, 0.6f, 1.0f);
  unsigned char pixel[4];
  unsigned char stencil = 9;
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  EXPECT_EQ(pixel[0], 51);
  EXPECT_EQ(pixel[1], 102);
  EXPECT_EQ(pixel[2], 153);
  // The stencil mask left at 0 stops the stencil clear; the clear leaves it open.
  EXPECT_EQ(stencil, 5);
  EXPECT_EQ(Get(GL_STENCIL_WRITEMASK) & 0xFF, 0xFF);
  api->ClearVideoAndZBuffer(0.2f, 0.4f, 0.6f, 1.0f);
  glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  EXPECT_EQ(stencil, 0);
}

TEST(CheckExtensionTest, WholeNamesOfASpaceSeparatedList) {
  const struct {
    const char* name;
    const char* list;
    int found;
  } rows[] = {
      {"GL_ARB_b", "GL_ARB_a GL_ARB_b", 1},  // the last name
      {"GL_ARB_a", "GL_ARB_a GL_ARB_b", 1},
      {"GL_ARB", "GL_ARB_a GL_ARB_b", 0},     // only a prefix of listed names
      {"GL_ARB_ab", "GL_ARB_a GL_ARB_b", 0},  // longer than a listed name
      {"GL_ARB_a", "", 0},
      {"", "GL_ARB_a", 0},
      {"x", "x", 1},
  };
  for (const auto& row : rows) EXPECT_EQ(CheckExtension(row.name, row.list), row.found) << row.name << " in " << row.list;
}

// A cleared surface whose bottom half (OpenGL rows 0 to 63) was then cleared red
// reads back with the red rows last: rows come top first.
TEST_F(DeviceTest, SurfaceReadBackReversesTheRows) {
  ASSERT_EQ(ViewerSetUp(), 1);
  api->SetParams(9, 50038);
  api->ClearVideoAndZBuffer(0.0f, 0.0f, 1.0f, 1.0f);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 128, 64);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  api->SetParams(9, 13);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  api->GetDataSecondary(50038, &pixels, &w, &h);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 128);
  const unsigned char blue[4] = {0, 0, 255, 255}, red[4] = {255, 0, 0, 255};
  for (int row : {0, 63, 64, 127}) {
    const unsigned char* expected = row < 64 ? blue : red;
    for (int k = 0; k < 4; k++) EXPECT_EQ(pixels[(row * 128 + 5) * 4 + k], expected[k]) << "row " << row;
  }
  free(pixels);
  // Codes that name no surface give nothing.
  for (int code : {50037, 50040, 50062, -1}) {
    pixels = reinterpret_cast<unsigned char*>(1);
    api->GetDataSecondary(code, &pixels, &w, &h);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(w, 0);
  }
}

// Reads a PNG back with the image codecs; its pixels as RGBA.
IMAGE_DATAS ReadPng(const std::string& path) {
  IMAGE_DATAS image = {};
  READ_PNG(path.c_str(), &image, 0);
  return image;
}

TEST_F(DeviceTest, ScreenCapturesAreNumberedPngsOfTheWindowTopRowFirst) {
  const int w = 200, h = 150;  // the part of the window that is read
  ASSERT_EQ(api->InitVideoWindowed(w, h, 0), 1);
  api->SetViewport(0, 0, w, h);
  api->ClearVideoAndZBuffer(0.0f, 1.0f, 0.0f, 1.0f);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, w, 1);  // the bottom row
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  TempDir dir;
  const std::string base = dir.File("shot");
  for (int n = 0; n < 11; n++) api->SaveScreenPNG(const_cast<char*>(base.c_str()));
  for (const char* name : {"shot0000.png", "shot0001.png", "shot0009.png", "shot0010.png"})
    EXPECT_EQ(access(dir.File(name).c_str(), F_OK), 0) << name;
  EXPECT_NE(access(dir.File("shot0011.png").c_str(), F_OK), 0);
  IMAGE_DATAS image = ReadPng(dir.File("shot0010.png"));
  ASSERT_NE(image.data, nullptr);
  ASSERT_EQ(image.width, w);
  ASSERT_EQ(image.height, h);
  const unsigned char* top = image.data;
  const unsigned char* bottom = image.data + (size_t)(h - 1) * w * 4;
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(top[1], 255);
  EXPECT_EQ(top[2], 0);
  EXPECT_EQ(bottom[0], 255);
  EXPECT_EQ(bottom[1], 0);
  EXPECT_EQ(bottom[2], 255);
  free(image.data);

  // The TGA keeps OpenGL's order: bottom row first, blue, green, red.
  api->SaveScreenTGA(const_cast<char*>(base.c_str()));
  FILE* f = fopen(dir.File("shot0000.tga").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[21] = {};
  EXPECT_EQ(fread(head, 1, sizeof head, f), sizeof head);
  fseek(f, 0, SEEK_END);
  EXPECT_EQ(ftell(f), 18L + w * h * 3);
  fclose(f);
  const unsigned char expected[21] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0, 0x96, 0, 24, 0, 255, 0, 255};
  for (int k = 0; k < 21; k++) EXPECT_EQ(head[k], expected[k]) << "byte " << k;
}

// On a 1 x 1 window every thumbnail pixel is the window's one pixel, the one at
// OpenGL's (0, 0).
TEST_F(DeviceTest, ThumbnailOfAOnePixelWindowIsOneColour) {
  ASSERT_EQ(api->InitVideoWindowed(1, 1, 0), 1);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  TempDir dir;
  const std::string path = dir.File("thumb.png");
  api->SaveThumbnailPNG(const_cast<char*>(path.c_str()));
  IMAGE_DATAS image = ReadPng(path);
  ASSERT_NE(image.data, nullptr);
  ASSERT_EQ(image.width, 256);
  ASSERT_EQ(image.height, 256);
  int others = 0;
  for (int p = 0; p < 256 * 256; p++) {
    const unsigned char* px = image.data + p * 4;
    if (px[0] != 255 || px[1] != 255 || px[2] != 0) others++;
  }
  EXPECT_EQ(others, 0);
  free(image.data);
}

}  // namespace
