// The viewer's OpenGL back end on a real context (under Xvfb with Mesa's software
// renderer when there is no display), each timed to glFinish: 100,000 2D quads
// through Quad and Flush beside one glBufferSubData and one glDrawArrays of the
// same vertices; a 1024 x 1024 texture made 512 x 512 with mip-maps through
// CreateTexture beside gluScaleImage and gluBuild2DMipmaps.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "pairs.h"
#include "platform/opengl/opengl.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "render/texture.h"
#include "shader/vertexprogram.h"

namespace {

const int kWidth = 800, kHeight = 600;
const int kQuads = 100000;
const int kSource = 1024, kSide = 512;

C3DAPI* Api = nullptr;
std::vector<float> QuadXY;             // x, y of each quad (4 x 4 pixels)
std::vector<float> Interleaved;        // the peer's vertices: x, y, z, r, g, b, a, u, v
std::vector<unsigned char> Source;     // 1024 x 1024 RGBA
GLuint PeerBuffer = 0;

// The window, the OpenGL back end and an interface set up as the viewer sets it
// up; false without a display.
bool OpenViewer() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("glimpse_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                        kHeight, SDL_WINDOW_OPENGL);
  if (!window) return false;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context || SDL_GL_MakeCurrent(window, context) != 0) return false;
  GLInstall();
  ShaderInstallCompiler();
  Api = new C3DAPI;
  Api->SetParams(8, 50039);
  Api->SetTileSecondary(0, 128);
  Api->SetTileSecondary(1, 1024);
  if (Api->InitVideoWindowed(kWidth, kHeight, 3) != 1) return false;
  static char white[16 * 16 * 4];
  memset(white, 255, sizeof white);
  Api->CreateTexture(1023, 16, 16, white, 16, 16, 0);
  return true;
}

// The state both sides draw in: the window, no depth test, culling or blending.
void Plain() {
  Api->SetParams(9, 13);
  Api->SetViewport(0, 0, kWidth, kHeight);
  Api->SetParams(4, 1);
  Api->SetParams(1, 0);
  Api->SetParams(6, 0);
  Api->SetTexture(1023);
}

void BM_Quads_Ours(benchmark::State& state) {
  Plain();
  for (auto _ : state) {
    for (int i = 0; i < kQuads; ++i)
      Api->Quad(QuadXY[2 * i], QuadXY[2 * i + 1], 4, 4, 0, 0, 1, 1, 1, 0.5f, 0.25f, 1);
    Api->Flush();
    glFinish();
  }
  // The quads were drawn: the first one's pixel holds their colour.
  unsigned char rgba[4] = {};
  glReadPixels((int)QuadXY[0] + 1, kHeight - 1 - ((int)QuadXY[1] + 1), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (rgba[0] != 255 || rgba[1] < 120 || rgba[1] > 135) state.SkipWithError("the quads were not drawn");
  state.SetItemsProcessed(state.iterations() * kQuads);
}

// Peer: the same 400,000 vertices in one buffer object, one upload and one draw
// through the fixed-function path.
void BM_Quads_Peer(benchmark::State& state) {
  Plain();
  Api->Flush();
  glUseProgram(0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLsizeiptr bytes = (GLsizeiptr)(Interleaved.size() * sizeof(float));
  glBindBuffer(GL_ARRAY_BUFFER, PeerBuffer);
  const GLsizei stride = 9 * sizeof(float);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, (const void*)0);
  glColorPointer(4, GL_FLOAT, stride, (const void*)(3 * sizeof(float)));
  glTexCoordPointer(2, GL_FLOAT, stride, (const void*)(7 * sizeof(float)));
  for (auto _ : state) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, Interleaved.data());
    glDrawArrays(GL_QUADS, 0, 4 * kQuads);
    glFinish();
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_Texture_Ours(benchmark::State& state) {
  for (auto _ : state) {
    Api->CreateTexture(1, kSide, kSide, reinterpret_cast<char*>(Source.data()), kSource, kSource, 16 | 1);
    glFinish();
  }
  // A 512 x 512 texture with its chain down to 1 x 1.
  const CTextureAPI* t = Api->textureContainer->get(1);
  GLint w = 0, last = 0;
  if (t) {
    glBindTexture(GL_TEXTURE_2D, (GLuint)t->apiID);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &last);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  if (w != kSide || last != 1) state.SkipWithError("no 512 x 512 mip-mapped texture");
  Api->FreeTexture(1);
}

// Peer: GLU resamples, then builds the chain into a new texture object.
void BM_Texture_Peer(benchmark::State& state) {
  std::vector<unsigned char> scaled((size_t)kSide * kSide * 4);
  for (auto _ : state) {
    gluScaleImage(GL_RGBA, kSource, kSource, GL_UNSIGNED_BYTE, Source.data(), kSide, kSide, GL_UNSIGNED_BYTE,
                  scaled.data());
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, scaled.data());
    glFinish();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
  }
}

void Setup() {
  if (!OpenViewer()) {
    fprintf(stderr, "glimpse_bench: no OpenGL window (%s): run under xvfb-run\n", SDL_GetError());
    return;
  }
  QuadXY.resize(2 * (size_t)kQuads);
  Interleaved.reserve((size_t)kQuads * 4 * 9);
  for (int i = 0; i < kQuads; ++i) {
    const float x = (float)((i * 7) % (kWidth - 4)), y = (float)((i * 13) % (kHeight - 4));
    QuadXY[2 * i] = x;
    QuadXY[2 * i + 1] = y;
    const float corners[4][4] = {{x, y, 0, 0}, {x + 4, y, 1, 0}, {x + 4, y + 4, 1, 1}, {x, y + 4, 0, 1}};
    for (const auto& c : corners) {
      const float v[9] = {c[0], c[1], 0.5f, 1, 0.5f, 0.25f, 1, c[2], c[3]};
      Interleaved.insert(Interleaved.end(), v, v + 9);
    }
  }
  glGenBuffers(1, &PeerBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, PeerBuffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(Interleaved.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  Source.resize((size_t)kSource * kSource * 4);
  for (size_t i = 0; i < Source.size(); ++i) Source[i] = (unsigned char)((i * 2654435761u) >> 24);

  benchmark::RegisterBenchmark("BM_Quads_Ours", BM_Quads_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Quads_Peer", BM_Quads_Peer)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Texture_Ours", BM_Texture_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Texture_Peer", BM_Texture_Peer)->Unit(benchmark::kMillisecond);
  AddPair("100k Quad + Flush vs one glBufferSubData + glDrawArrays", "BM_Quads_Ours", "BM_Quads_Peer", 1.5);
  AddPair("CreateTexture 1024->512 mip-mapped vs gluScaleImage + gluBuild2DMipmaps", "BM_Texture_Ours",
          "BM_Texture_Peer", 1.0);
}

BenchSetup setup(Setup);

}  // namespace
