// The editor's Duzod back end on the OpenGL device (Mesa's 3.3 core profile on a
// surfaceless EGL context), each side timed to glFinish:
// - MTLUpdateVertexBuffer of 100,000 vertices in layout 9 (packed from the buffer's
//   arrays) beside a memcpy of the same interleaved bytes and one glBufferData;
// - a 1280 x 720 frame of 500 textured cubes through the rendering interface, on
//   the Duzod stand-in beside the same calls on the viewer's back end. Each back end
//   draws in a process of its own (this program run again with
//   VELMORA_DUZOD_FRAME_SIDE set), timing its frames and answering through pipes.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "image/imagedata.h"
#include "mesa_context.h"
#include "pairs.h"
#include "platform/duzod/mtl_family.h"
#include "platform/duzod/renderer.h"
#include "platform/kit/view.h"
#include "platform/opengl/opengl.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

namespace {

const int kVertices = 100000;
const int kLayout9 = VB_POSITIONS | VB_COLOURS | VB_NORMALS | VB_TEX0 | VB_TEX1 | VB_TEX2 | VB_TEX3;
const size_t kStride = 72;

kit::View View;
kit::Window Window;
kit::Screen Screen;
AppDUZODView* App = nullptr;
CVertexBuffer* Layout9 = nullptr;
std::vector<unsigned char> Interleaved, Staging;
GLuint PeerBuffer = 0;

bool OpenDevice() {
  char why[256] = "";
  if (!MesaCoreContextMakeCurrent(why, sizeof why)) {
    fprintf(stderr, "duzod_gl_bench: no core context (%s)\n", why);
    return false;
  }
  duzod::Device device = duzod::NewOpenGLDevice();
  if (!device) return false;
  ShaderInstallCompiler();
  View.boundsWidth = 1280;
  View.boundsHeight = 720;
  Window.screen = &Screen;
  View.window = &Window;
  App = new AppDUZODView(&View, device);
  DuzodCreateRenderer(App);
  DuzodInstallFamily();
  return true;
}

void BM_UpdateLayout9_Ours(benchmark::State& state) {
  for (auto _ : state) {
    MTLUpdateVertexBuffer(Layout9);
    glFinish();
  }
  const duzod::Buffer& b = kernelDUZODRender->MTL_Buffers[(size_t)Layout9->vertex_slot];
  if (b.length() != kVertices * kStride) state.SkipWithError("the vertices were not uploaded");
  state.SetBytesProcessed(state.iterations() * (int64_t)(kVertices * kStride));
}

// Peer: the interleaved bytes copied into a block and handed to one buffer object.
void BM_UpdateLayout9_Peer(benchmark::State& state) {
  glBindBuffer(GL_ARRAY_BUFFER, PeerBuffer);
  for (auto _ : state) {
    memcpy(Staging.data(), Interleaved.data(), Interleaved.size());
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)Staging.size(), Staging.data(), GL_STATIC_DRAW);
    glFinish();
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  state.SetBytesProcessed(state.iterations() * (int64_t)(kVertices * kStride));
}

// ---- The cube frame, drawn by a child process per back end ----

const int kFrameW = 1280, kFrameH = 720, kCubes = 500;
const char kSideVariable[] = "VELMORA_DUZOD_FRAME_SIDE";

// The viewer's window: a compatibility context on a pbuffer with depth and stencil.
bool ViewerContext() { return MesaPbufferContextMakeCurrent(kFrameW, kFrameH); }

// A cube of side 2, four vertices a face with a colour each, the texture over each face.
CVertexBuffer* MakeCube() {
  CVertexBuffer* cube = new CVertexBuffer;
  cube->format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
  cube->Init(24, 36);
  const float faces[6][4][3] = {
      {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, {{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},
      {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}, {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},
      {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 4; ++k) {
      const int v = f * 4 + k;
      for (int c = 0; c < 3; ++c) cube->positions[v * 3 + c] = faces[f][k][c];
      for (int c = 0; c < 3; ++c) cube->colours[v * 4 + c] = c == f % 3 ? 1.0f : 0.6f;
      cube->colours[v * 4 + 3] = 1;
      cube->texcoords0[v * 2] = uv[k][0], cube->texcoords0[v * 2 + 1] = uv[k][1];
    }
    cube->SetIndices(f * 2, f * 4, f * 4 + 1, f * 4 + 2);
    cube->SetIndices(f * 2 + 1, f * 4, f * 4 + 2, f * 4 + 3);
  }
  cube->UnlockVertices();
  cube->UnlockIndices();
  return cube;
}

// One frame: 25 x 20 cubes, each turned its own way, depth test and default culling.
void DrawCubeFrame(C3DAPI* api, CVertexBuffer* cube, bool viewer) {
  api->BEGIN();
  api->SetParams(9, 13);
  api->SetViewport(0, 0, kFrameW, kFrameH);
  api->ClearVideoAndZBuffer(0.3f, 0.3f, 0.35f, 1);
  api->SetParams(1, 1);
  api->SetParams(6, 0);
  api->SetParams(4, 1);
  api->SetParams(4, 4);
  api->SetProjectionFov(60.0f);
  CMatrix view;
  view.Id();
  view.Translation(0, 0, 40);
  // The viewer's view space has y downwards: the same picture takes y negated.
  if (viewer)
    for (int k : {1, 5, 9, 13}) view.m[k] = -view.m[k];
  api->LoadViewMatrix(view);
  api->SetTexture(1);
  for (int i = 0; i < kCubes; ++i) {
    CMatrix world;
    world.Id();
    world.RotationDegre((float)(i * 7 % 360), (float)(i * 13 % 360), 0);
    world.m[12] = -36.0f + 3.0f * (float)(i % 25);
    world.m[13] = -19.0f + 2.0f * (float)(i / 25);
    api->LoadWorldMatrix(world);
    api->SetVertexBuffer(cube);
    api->DrawVertexBuffer();
  }
  api->Flush();
  api->END();
}

// The child: sets up its back end, then for each count n read from in draws n frames
// and writes their seconds (a negative value: nothing was drawn, or no context).
[[noreturn]] void ServeFrames(const char* side) {
  const bool viewer = strcmp(side, "viewer") == 0;
  double failed = -1;
  C3DAPI* api = nullptr;
  CVertexBuffer* cube = nullptr;
  bool ready = false;
  if (viewer ? ViewerContext() : OpenDevice()) {
    if (viewer) GLInstall();
    ShaderInstallCompiler();
    api = new C3DAPI;
    api->SetParams(8, 50039);
    if (api->InitVideoWindowed(kFrameW, kFrameH, viewer ? 3 : 0) == 1) {
      std::vector<char> checker(64 * 64 * 4);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          char* q = &checker[((size_t)y * 64 + x) * 4];
          const bool on = ((x / 8) + (y / 8)) % 2 == 0;
          q[0] = (char)(on ? 240 : 30), q[1] = (char)(on ? 180 : 60), q[2] = (char)(on ? 40 : 200), q[3] = (char)255;
        }
      api->CreateTexture(1, 64, 64, checker.data(), 64, 64, 0);
      cube = MakeCube();
      // A first frame compiles the effect; the cubes must show in it.
      DrawCubeFrame(api, cube, viewer);
      IMAGE_DATAS image = {};
      api->GetScreenRAW(&image);
      int drawn = 0;
      if (image.data && image.width == kFrameW && image.height == kFrameH)
        for (size_t k = 0; k < (size_t)kFrameW * kFrameH; k += 97) drawn += image.data[k * 4 + 1] != 76;
      free(image.data);
      ready = drawn > 100;
    }
  }
  int n = 0;
  while (read(0, &n, sizeof n) == (ssize_t)sizeof n && n > 0) {
    double seconds = failed;
    if (ready) {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < n; ++i) {
        DrawCubeFrame(api, cube, viewer);
        glFinish();
      }
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (write(1, &seconds, sizeof seconds) != (ssize_t)sizeof seconds) break;
  }
  _exit(0);
}

struct Side {
  pid_t pid = -1;
  int to = -1, from = -1;
};
Side DuzodSide, ViewerSide;

bool Spawn(const char* side, Side* s) {
  // Close-on-exec: a side keeps only its stdin and stdout (dup2 clears the flag on
  // them), so it sees the end of its input when this process exits.
  int down[2], up[2];
  if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, down[0], 0);
  posix_spawn_file_actions_adddup2(&actions, up[1], 1);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, kSideVariable, sizeof kSideVariable - 1) != 0) env.push_back(*e);
  env.push_back(std::string(kSideVariable) + "=" + side);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, nullptr};
  const int rc = posix_spawn(&s->pid, self, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(down[0]);
  close(up[1]);
  s->to = down[1];
  s->from = up[0];
  return rc == 0;
}

void RunFrames(benchmark::State& state, Side* side) {
  for (auto _ : state) {
    const int n = 1;
    double seconds = -1;
    if (write(side->to, &n, sizeof n) != (ssize_t)sizeof n || read(side->from, &seconds, sizeof seconds) != sizeof seconds ||
        seconds < 0) {
      state.SkipWithError("the side draws no cubes");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
void BM_CubeFrame_Ours(benchmark::State& state) { RunFrames(state, &DuzodSide); }
void BM_CubeFrame_Peer(benchmark::State& state) { RunFrames(state, &ViewerSide); }

void Setup() {
  if (const char* side = getenv(kSideVariable)) ServeFrames(side);
  if (Spawn("duzod", &DuzodSide) && Spawn("viewer", &ViewerSide)) {
    benchmark::RegisterBenchmark("BM_CubeFrame_Ours", BM_CubeFrame_Ours)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CubeFrame_Peer", BM_CubeFrame_Peer)->UseManualTime()->Unit(benchmark::kMillisecond);
    // Manual timing puts "/manual_time" in the names the runs report.
    AddPair("a 1280 x 720 frame of 500 textured cubes, Duzod stand-in vs the viewer's back end",
            "BM_CubeFrame_Ours/manual_time", "BM_CubeFrame_Peer/manual_time", 1.3);
  }
  if (!OpenDevice()) return;
  Layout9 = new CVertexBuffer;
  Layout9->format = kLayout9;
  Layout9->Init(kVertices, 0);
  float* arrays[] = {Layout9->positions, Layout9->colours,    Layout9->normals,    Layout9->texcoords0,
                     Layout9->texcoords1, Layout9->texcoords2, Layout9->texcoords3};
  const int widths[] = {3, 4, 3, 2, 2, 2, 2};
  Interleaved.reserve((size_t)kVertices * kStride);
  for (int i = 0; i < kVertices; ++i)
    for (int a = 0; a < 7; ++a)
      for (int c = 0; c < widths[a]; ++c) {
        const float v = (float)((i * 7 + a * 3 + c) % 1000) * 0.001f;
        arrays[a][(size_t)i * widths[a] + c] = v;
        const unsigned char* p = (const unsigned char*)&v;
        Interleaved.insert(Interleaved.end(), p, p + 4);
      }
  Staging.resize(Interleaved.size());
  glGenBuffers(1, &PeerBuffer);

  benchmark::RegisterBenchmark("BM_UpdateLayout9_Ours", BM_UpdateLayout9_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_UpdateLayout9_Peer", BM_UpdateLayout9_Peer)->Unit(benchmark::kMillisecond);
  AddPair("MTLUpdateVertexBuffer 100k layout-9 vertices vs memcpy + glBufferData", "BM_UpdateLayout9_Ours",
          "BM_UpdateLayout9_Peer", 2.0);
}

BenchSetup setup(Setup);

}  // namespace
