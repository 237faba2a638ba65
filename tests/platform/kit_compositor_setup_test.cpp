// The compositor's first use under Xvfb (its own process, so that the set-up
// runs inside the test): the vertex array, the array buffer, the texture and
// the unpack alignment bound before it are bound after it. A drawer that caches
// its bindings, as the OpenGL device does, would otherwise point its attributes
// into the compositor's vertex array and leave the kept frame undrawable.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/kit/screen.h"
#include "platform/kit/window.h"

namespace {

GLint Get(GLenum name) {
  GLint v = -1;
  glGetIntegerv(name, &v);
  return v;
}

TEST(KitCompositorSetUp, FirstUseKeepsTheCallersBindings) {
  unsetenv("VELMORA_GPU");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  char error[256];
  ASSERT_TRUE(kit::OpenMainWindow(0, 0, 320, 240, true, error, sizeof error)) << error << ": run under Xvfb";
  ASSERT_NE(kit::MainGLContext(), nullptr);

  GLuint vao = 0, buffer = 0, texture = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &buffer);
  glGenTextures(1, &texture);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);

  // No frame kept yet: nothing to capture, but the compositor is set up.
  int w = -1, h = -1;
  unsigned char* rgba = kit::CaptureWindow(&w, &h);
  EXPECT_EQ(rgba, nullptr);
  free(rgba);

  EXPECT_EQ(Get(GL_VERTEX_ARRAY_BINDING), (GLint)vao);
  EXPECT_EQ(Get(GL_ARRAY_BUFFER_BINDING), (GLint)buffer);
  EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), (GLint)texture);
  EXPECT_EQ(Get(GL_UNPACK_ALIGNMENT), 8);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(1, &buffer);
  glDeleteTextures(1, &texture);
  kit::CloseMainWindow();
}

}  // namespace
