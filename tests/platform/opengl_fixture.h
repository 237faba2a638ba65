// A window with a legacy OpenGL context (depth 24, stencil 8, double buffer),
// made once for the whole test program and kept until it exits, and a fresh
// rendering interface over the OpenGL back end for each test.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/opengl/opengl.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/builtin_effects.h"
#include "render/shaderhooks.h"
#include "shader/vertexprogram.h"

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

// True once the window and its context exist. The window stays open (and the GL
// driver loaded) until the process ends.
inline bool OpenGLWindow() {
  static const bool ready = [] {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("opengl_tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          kWindowWidth, kWindowHeight, SDL_WINDOW_OPENGL);
    if (!window) return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    return context != nullptr && SDL_GL_MakeCurrent(window, context) == 0;
  }();
  return ready;
}

// Each test: the OpenGL back end installed, a new interface (the stand-in shader
// compiler behind its built-in effects), and everything given back at the end.
class OpenGLTest : public ::testing::Test {
 protected:
  C3DAPI* api = nullptr;

  void SetUp() override {
    ASSERT_TRUE(OpenGLWindow()) << "no OpenGL window: run under Xvfb (" << SDL_GetError() << ")";
    GLInstall();
    ShaderInstallCompiler();
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
  }
  void TearDown() override {
    if (api) {
      if (api->videoReady) api->FreeVideo();
      for (int i = 0; i < RENDER_SURFACES; i++) api->cleanRenderTexture(i);
      delete api;
      api = nullptr;
    }
    for (const BuiltinEffect* b = BUILTIN; b->effect; ++b) b->effect->Release();
    ShaderInstall(nullptr);
    GLUninstall();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    DefaultStates();
  }
  // The context outlives the test: its fixed states back at OpenGL's defaults,
  // which the next test's new interface takes for granted.
  static void DefaultStates() {
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0, 0);
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(~0u);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  // The viewer's set-up: surfaces 50038 (128) and 50039 (1024), the window.
  int ViewerSetUp() {
    api->SetParams(8, 50039);
    api->SetTileSecondary(0, 128);
    api->SetTileSecondary(1, 1024);
    return api->InitVideoWindowed(kWindowWidth, kWindowHeight, 3);
  }
  static GLint Get(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
  }
};
