// Screen quads of scene scripts on the editor's Duzod renderer over the OpenGL
// device (Mesa's 3.3 core profile, surfaceless EGL): 1,000 textured 16 x 16
// quads a frame (a 40 x 25 grid, one 16 x 16 texture drawn texel for pixel)
// through the Quad built-in, with MACHINE_STATE 0 (no states: the quads batched
// and drawn by one flush) and 1 (the alpha test and depth set around each quad
// and a flush after it); beside a plain OpenGL 3.3 core loop of its own that
// builds the same vertices every frame and draws them as one buffer (one upload,
// one draw), and as 1,000 draws (each quad uploaded and drawn, through a program
// with the same alpha test). Each side is timed to glFinish; the frames are
// compared before timing. The first frame of each side (our effects and the
// peer's programs and buffers made in it) is timed once and printed.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "elapsed.h"
#include "pairs.h"
#include "render/api.h"
#include "render/backend.h"
#include "scene_gl_pairs.h"
#include "script/program.h"  // Required for: Variable
#include "scriptapi/world/quads.h"
#include "scriptapi/world/states.h"  // Required for: MACHINE_STATE

namespace {

const int kSide = 1024, kTexture = 16, kColumns = 40, kRows = 25, kQuads = kColumns * kRows, kStep = 24;
const float kClear = 0.25f;

SceneGLDevice Device;

// Texel (i, j): red 16 i, green 16 j, blue 16 (i xor j), opaque.
std::vector<char> Texels() {
  std::vector<char> t((size_t)kTexture * kTexture * 4);
  for (int j = 0; j < kTexture; ++j)
    for (int i = 0; i < kTexture; ++i) {
      char* p = &t[((size_t)j * kTexture + i) * 4];
      p[0] = (char)(16 * i), p[1] = (char)(16 * j), p[2] = (char)(16 * (i ^ j)), p[3] = (char)255;
    }
  return t;
}

int QuadX(int q) { return 8 + (q % kColumns) * kStep; }
int QuadY(int q) { return 8 + (q / kColumns) * kStep; }

// One frame of ours: cleared, 1,000 Quad(0, x, y, 16, 16, 0, 0, 1, 1), flushed.
void DrawOurs(int machineState) {
  MACHINE_STATE = machineState;
  Render.BEGIN();
  Render.SetParams(9, 13);
  Render.SetViewport(0, 0, kSide, kSide);
  Render.ClearVideoAndZBuffer(kClear, kClear, kClear, 1);
  Variable a[9] = {};
  a[0].ival = 0, a[3].ival = kTexture, a[4].ival = kTexture;
  a[5].fval = 0, a[6].fval = 0, a[7].fval = 1, a[8].fval = 1;
  for (int q = 0; q < kQuads; ++q) {
    a[1].ival = QuadX(q), a[2].ival = QuadY(q);
    script_render_quad(a);
  }
  Render.Flush();
  Render.END();
}

void BM_ScriptQuads_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  const int machineState = (int)state.range(0);
  for (auto _ : state) {
    DrawOurs(machineState);
    glFinish();
  }
  MACHINE_STATE = 1;
  state.SetItemsProcessed(state.iterations() * kQuads);
}

// ---- Peer: the same quads through plain GL ----

struct PeerGL {
  GLuint program[2] = {}, vertexArray = 0, buffer = 0, texture = 0, fbo = 0, colour = 0, depth = 0;
  std::vector<float> vertices;  // six vertices a quad: x y z, r g b a, u v
};
PeerGL Peer;

const char* const kPeerVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec4 colour;\n"
    "layout(location = 2) in vec2 uv;\n"
    "out vec4 shade;\n"
    "out vec2 at;\n"
    "void main() {\n"
    "  gl_Position = vec4(position.x * (2.0 / 1024.0) - 1.0, 1.0 - position.y * (2.0 / 1024.0), position.z, 1.0);\n"
    "  shade = colour;\n"
    "  at = uv;\n"
    "}\n";
const char* const kPeerFragment[2] = {
    "#version 330 core\n"
    "uniform sampler2D Tex;\n"
    "in vec4 shade;\n"
    "in vec2 at;\n"
    "out vec4 result;\n"
    "void main() { result = texture(Tex, at) * shade; }\n",
    "#version 330 core\n"
    "uniform sampler2D Tex;\n"
    "uniform float ALPHA;\n"
    "in vec4 shade;\n"
    "in vec2 at;\n"
    "out vec4 result;\n"
    "void main() {\n"
    "  vec4 c = texture(Tex, at) * shade;\n"
    "  if (c.w < ALPHA) discard;\n"
    "  result = c;\n"
    "}\n"};

// The peer's vertices of quad q at v: two triangles in pixels, white, the whole texture.
void PutPeerQuad(float* v, int q) {
  const float x0 = (float)QuadX(q), y0 = (float)QuadY(q), x1 = x0 + kTexture, y1 = y0 + kTexture;
  const float corners[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1},
                               {x0, y0, 0, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
  for (const float* c : corners) {
    const float vertex[9] = {c[0], c[1], 0.5f, 1, 1, 1, 1, c[2], c[3]};
    memcpy(v, vertex, sizeof vertex);
    v += 9;
  }
}

bool MakePeer() {
  for (int k = 0; k < 2; ++k) {
    const GLuint vs = CompileGLShader(GL_VERTEX_SHADER, kPeerVertex, "quads_gl_bench");
    const GLuint fs = CompileGLShader(GL_FRAGMENT_SHADER, kPeerFragment[k], "quads_gl_bench");
    Peer.program[k] = glCreateProgram();
    glAttachShader(Peer.program[k], vs);
    glAttachShader(Peer.program[k], fs);
    glLinkProgram(Peer.program[k]);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(Peer.program[k], GL_LINK_STATUS, &linked);
    if (!linked) return false;
    glUseProgram(Peer.program[k]);
    glUniform1i(glGetUniformLocation(Peer.program[k], "Tex"), 0);
    if (k == 1) glUniform1f(glGetUniformLocation(Peer.program[k], "ALPHA"), 16.0f / 255.0f);
  }
  glGenTextures(1, &Peer.texture);
  glBindTexture(GL_TEXTURE_2D, Peer.texture);
  const std::vector<char> texels = Texels();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexture, kTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &Peer.vertexArray);
  glBindVertexArray(Peer.vertexArray);
  glGenBuffers(1, &Peer.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, Peer.buffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)kQuads * 6 * 9 * 4, nullptr, GL_STREAM_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 36, (const void*)12);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 36, (const void*)28);
  for (GLuint k = 0; k < 3; ++k) glEnableVertexAttribArray(k);
  Peer.vertices.resize((size_t)kQuads * 6 * 9);
  return MakePeerTarget(kSide, &Peer.colour, &Peer.depth, &Peer.fbo) && glGetError() == GL_NO_ERROR;
}

// One frame of the peer: as one buffer (one upload, one draw) or as 1,000 draws
// (each quad uploaded and drawn).
void DrawPeer(bool each) {
  BeginPeerFrame(Peer.fbo, kSide, kClear);
  glUseProgram(Peer.program[each ? 1 : 0]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, Peer.texture);
  glBindSampler(0, 0);
  glBindVertexArray(Peer.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, Peer.buffer);
  const GLsizeiptr quadBytes = 6 * 9 * 4;
  for (int q = 0; q < kQuads; ++q) {
    float* v = Peer.vertices.data() + (size_t)q * 6 * 9;
    PutPeerQuad(v, q);
    if (!each) continue;
    glBufferSubData(GL_ARRAY_BUFFER, quadBytes * q, quadBytes, v);
    glDrawArrays(GL_TRIANGLES, 6 * q, 6);
  }
  if (each) return;
  glBufferSubData(GL_ARRAY_BUFFER, 0, quadBytes * kQuads, Peer.vertices.data());
  glDrawArrays(GL_TRIANGLES, 0, 6 * kQuads);
}

void BM_ScriptQuads_Peer(benchmark::State& state) {
  const bool each = state.range(0) != 0;
  {
    SavedGLState saved;
    for (auto _ : state) {
      DrawPeer(each);
      glFinish();
    }
  }
  duzod::gl::Dev().Invalidate();
  state.SetItemsProcessed(state.iterations() * kQuads);
}

// Our frame, read back from the window.
std::vector<unsigned char> OurFrame(int machineState, double* ms) {
  OurRenderer scope(Device);
  const auto start = std::chrono::steady_clock::now();
  DrawOurs(machineState);
  glFinish();
  if (ms) *ms = MillisSince(start);
  MACHINE_STATE = 1;
  return OurWindowFrame(kSide);
}

// The two frames alike: every pixel within 1 (rows in either order), and the
// quads drawn (the clear's grey gone from 1,000 x 256 pixels).
bool SameFrames(const std::vector<unsigned char>& ours, const std::vector<unsigned char>& peer, const char* what) {
  if (ours.size() != peer.size() || ours.empty()) {
    fprintf(stderr, "quads_gl_bench: %s: no frame\n", what);
    return false;
  }
  bool flip = false;
  const FrameDifference f = CloserOrientation(ours, peer, kSide, 1, &flip);
  const long drawn = PixelsOffGrey(ours, kClear);
  printf("quads_gl_bench: %s: %ld pixels drawn, %ld differ by more than 1 (worst %ld, rows %s)\n", what, drawn, f.over,
         f.worst, flip ? "turned over" : "in order");
  // Texel (0, 0) is the clear's grey in no channel but blue's 0: every quad pixel counts.
  return f.over == 0 && drawn >= (long)kQuads * kTexture * kTexture * 9 / 10;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "quads_gl_bench", &Render)) return;
  {
    OurRenderer scope(Device);
    std::vector<char> texels = Texels();
    Render.CreateTexture(0, kTexture, kTexture, texels.data(), kTexture, kTexture, 0);
    Render.drawOn = 1;
  }
  // First frames: ours with its quad effects compiled on first use; the peer's
  // with its programs, texture and buffer made.
  double firstOurs[2] = {}, firstPeer[2] = {};
  std::vector<unsigned char> ours[2], peer[2];
  ours[0] = OurFrame(0, &firstOurs[0]);
  bool made = false;
  {
    SavedGLState saved;
    const auto start = std::chrono::steady_clock::now();
    made = MakePeer();
    DrawPeer(false);
    glFinish();
    firstPeer[0] = MillisSince(start);
  }
  duzod::gl::Dev().Invalidate();
  ours[1] = OurFrame(1, &firstOurs[1]);
  {
    SavedGLState saved;
    const auto start = std::chrono::steady_clock::now();
    DrawPeer(true);
    glFinish();
    firstPeer[1] = MillisSince(start);
  }
  duzod::gl::Dev().Invalidate();
  if (!made) {
    fprintf(stderr, "quads_gl_bench: the plain GL side cannot be set up\n");
    return;
  }
  for (int k = 0; k < 2; ++k) peer[k] = ReadPeerFrame(Peer.fbo, kSide, [k] { DrawPeer(k == 1); });
  duzod::gl::Dev().Invalidate();
  if (!SameFrames(ours[0], peer[0], "MACHINE_STATE 0 vs one buffer") ||
      !SameFrames(ours[1], peer[1], "MACHINE_STATE 1 vs 1,000 draws")) {
    fprintf(stderr, "quads_gl_bench: the quad frames differ\n");
    return;
  }
  printf("quads_gl_bench: first frame, MACHINE_STATE 0: ours %.3f ms, one buffer %.3f ms, ratio %.2f\n", firstOurs[0],
         firstPeer[0], firstOurs[0] / firstPeer[0]);
  printf("quads_gl_bench: first frame, MACHINE_STATE 1: ours %.3f ms, 1,000 draws %.3f ms, ratio %.2f\n",
         firstOurs[1], firstPeer[1], firstOurs[1] / firstPeer[1]);
  benchmark::RegisterBenchmark("BM_ScriptQuads_Ours", BM_ScriptQuads_Ours)
      ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScriptQuads_Peer", BM_ScriptQuads_Peer)
      ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
  AddPair("1,000 script quads, MACHINE_STATE 0 (one batch) vs a plain GL loop (one buffer)", "BM_ScriptQuads_Ours/0",
          "BM_ScriptQuads_Peer/0", 1.5);
  AddPair("1,000 script quads, MACHINE_STATE 1 (states and a flush each) vs a plain GL loop (1,000 draws)",
          "BM_ScriptQuads_Ours/1", "BM_ScriptQuads_Peer/1", 2.0);
}

BenchSetup setup(Setup);

}  // namespace
