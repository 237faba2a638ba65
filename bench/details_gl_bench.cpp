// The detail wireframe of the editor's 3D view on the editor's Duzod renderer over
// the OpenGL device (Mesa's 3.3 core profile, surfaceless EGL): show_details over
// 200 world objects of 5,000 faces, each frame building, drawing and freeing one
// line buffer (positions and colours, six vertices a face) per object, beside a
// plain GL loop that builds the same segments from the same meshes every frame
// (white, as a new line buffer's colours start), uploads them per object with
// glBufferData into one buffer object (the same 28 bytes a vertex) and draws them
// with glDrawArrays (GL_LINES) and a colour program of its own. Each side is timed
// to glFinish on the main thread; the two windows are compared before timing (the
// two programs may round a line end apart: at most one pixel in 10,000 drawn).
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/viewport/vegetation.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene_gl_pairs.h"

namespace {

const int kSide = 1024;
const int kObjects = 200, kCells = 50;  // 50 x 50 quads: 5,000 faces
const float kClear = 0.5f;

SceneGLDevice Device;
bool Ready = false;

// A wavy square sheet of kCells x kCells quads, two faces each, side 0.9.
CObject3D* Sheet(int seed) {
  CObject3D* o = new CObject3D;
  const int n = kCells + 1;
  o->Init(n * n, 2 * kCells * kCells);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float x = 0.9f * (float)i / kCells - 0.45f, y = 0.9f * (float)j / kCells - 0.45f;
      o->Vertices[j * n + i].Stok = CVector{x, y, 0.05f * (float)((i * 7 + j * 3 + seed) % 5) / 5};
    }
  int f = 0;
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const int a = j * n + i;
      o->Faces[f++].Init(a, a + 1, a + n + 1);
      o->Faces[f++].Init(a, a + n + 1, a + n);
    }
  return o;
}

// 200 sheets on a 20 x 10 grid ahead of the camera, each turned its own way.
void MakeScene() {
  for (int i = 0; i < kObjects; ++i) {
    CObject3D* o = Sheet(i);
    o->Coo = CVector{(float)(i % 20) - 9.5f, (float)(i / 20) - 4.5f, 14.0f};
    o->Rot = CVector{(float)(i * 17 % 60) - 30, (float)(i * 29 % 70) - 35, (float)(i * 11 % 360)};
    o->Impostor = -1;
    Scene.World[i] = o;
  }
  Scene.nbWorld = kObjects;
  Scene.nbAdded = 0;
  Scene.Renderer = &Render;
  Camera = CVector{0, 0, 0};
  Target = CVector{0, 0, 1};
  MVIEW.View(Camera, Target - Camera, 0);
}

void FrameStart() {
  Render.BEGIN();
  Render.SetParams(9, 13);
  Render.SetViewport(0, 0, kSide, kSide);
  Render.ClearVideoAndZBuffer(kClear, kClear, kClear, 1);
  Render.SetProjection();
  Render.LoadViewMatrix(MVIEW);
  Render.SetParams(1, 0);
  Render.SetParams(6, 0);
  Render.SetParams(4, 0);
}

void DrawOurs() {
  FrameStart();
  show_details();
  Render.END();
}

void BM_ShowDetails_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    DrawOurs();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kObjects);
}

// ---- Peer: the same segments through plain GL ----

GLuint PeerProgram = 0, PeerVertexArray = 0, PeerBuffer = 0, PeerFbo = 0, PeerColour = 0, PeerDepth = 0;
GLint PeerModel = -1;
CMatrix PeerViewProj;
std::vector<float> PeerVertices;

const char* const kPeerVertex =
    "#version 330 core\n"
    "uniform mat4 MODEL;\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec4 colour;\n"
    "out vec4 shade;\n"
    "void main() { gl_Position = MODEL * vec4(position, 1.0); shade = colour; }\n";
const char* const kPeerFragment =
    "#version 330 core\n"
    "in vec4 shade;\n"
    "out vec4 result;\n"
    "void main() { result = shade; }\n";

void DrawPeer() {
  BeginPeerFrame(PeerFbo, kSide, kClear);
  glUseProgram(PeerProgram);
  glBindVertexArray(PeerVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, PeerBuffer);
  for (int j = 0; j < Scene.nbWorld; ++j) {
    const CObject3D* o = Scene.World[j];
    CMatrix world;
    world.Id();
    world.RotationDegre(o->Rot);
    world.Translation(o->Coo);
    const CMatrix model = world * PeerViewProj;
    glUniformMatrix4fv(PeerModel, 1, GL_FALSE, model.m);
    // Position and the colour a new line buffer starts with (white): ours never writes it.
    const int count = 6 * o->nFaces;
    PeerVertices.assign((size_t)count * 7, 1.0f);
    float* v = PeerVertices.data();
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& face = o->Faces[f];
      const int corners[6] = {face.v0, face.v1, face.v1, face.v2, face.v2, face.v0};
      for (int c : corners) {
        const CVector& p = o->Vertices[c].Stok;
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        v += 7;
      }
    }
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)PeerVertices.size() * 4, PeerVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, count);
  }
}

void BM_ShowDetails_Peer(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      DrawPeer();
      glFinish();
    }
  }
  duzod::gl::Dev().Invalidate();
  state.SetItemsProcessed(state.iterations() * (int64_t)kObjects);
}

bool PreparePeer() {
  SavedGLState saved;
  const GLuint vs = CompileGLShader(GL_VERTEX_SHADER, kPeerVertex, "details_gl_bench");
  const GLuint fs = CompileGLShader(GL_FRAGMENT_SHADER, kPeerFragment, "details_gl_bench");
  if (!vs || !fs) return false;
  PeerProgram = glCreateProgram();
  glAttachShader(PeerProgram, vs);
  glAttachShader(PeerProgram, fs);
  glLinkProgram(PeerProgram);
  GLint linked = 0;
  glGetProgramiv(PeerProgram, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  PeerModel = glGetUniformLocation(PeerProgram, "MODEL");
  glGenVertexArrays(1, &PeerVertexArray);
  glBindVertexArray(PeerVertexArray);
  glGenBuffers(1, &PeerBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, PeerBuffer);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, (const void*)12);
  glEnableVertexAttribArray(1);
  glBindVertexArray(0);
  // The view and projection ours draws with.
  {
    OurRenderer scope(Device);
    FrameStart();
    // The device's shaders take the view with y up (column 1 negated).
    CMatrix view = Render.view;
    for (int k : {1, 5, 9, 13}) view.m[k] = -view.m[k];
    PeerViewProj = view * Render.proj;
    Render.END();
  }
  return MakePeerTarget(kSide, &PeerColour, &PeerDepth, &PeerFbo) && glGetError() == GL_NO_ERROR;
}

bool CheckFrames() {
  std::vector<unsigned char> ours;
  {
    OurRenderer scope(Device);
    DrawOurs();  // warm: the effect's program linked
    glFinish();
    DrawOurs();
    unsigned char* p = MTLGetRawScreen();
    if (p && MTL_primary_x == kSide && MTL_primary_y == kSide) ours.assign(p, p + (size_t)kSide * kSide * 4);
    free(p);
  }
  if (!PreparePeer()) {
    fprintf(stderr, "details_gl_bench: the plain GL side cannot be set up\n");
    return false;
  }
  std::vector<unsigned char> peer = ReadPeerFrame(PeerFbo, kSide, [] { DrawPeer(); });
  duzod::gl::Dev().Invalidate();
  if (ours.size() != peer.size()) {
    fprintf(stderr, "details_gl_bench: no frame from show_details\n");
    return false;
  }
  const FrameDifference straight = CompareFrames(ours, peer, kSide, 3, 2, false);
  const FrameDifference flipped = CompareFrames(ours, peer, kSide, 3, 2, true);
  const bool flip = flipped.over < straight.over;
  const FrameDifference& f = flip ? flipped : straight;
  // Line pixels: those no longer the clear's grey.
  const int grey = (int)(kClear * 255 + 0.5f);
  long drawn = 0;
  for (size_t i = 0; i < ours.size(); i += 4) drawn += std::abs((int)ours[i] - grey) > 2;
  printf("details_gl_bench: frames of %d objects x %d faces: %ld of %d pixels drawn, %ld differ by more than 2 "
         "(worst %ld, rows %s)\n",
         kObjects, 2 * kCells * kCells, drawn, kSide * kSide, f.over, f.worst, flip ? "turned over" : "in order");
  if (f.over * 10000 > drawn || drawn < kSide * kSide / 16 || drawn > kSide * kSide * 15 / 16) {
    fprintf(stderr, "details_gl_bench: the frames differ\n");
    return false;
  }
  return true;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "details_gl_bench", &Render)) return;
  {
    OurRenderer scope(Device);
    MakeScene();
  }
  Ready = CheckFrames();
  if (!Ready) {
    fprintf(stderr, "details_gl_bench: the detail frames cannot be compared\n");
    return;
  }
  benchmark::RegisterBenchmark("BM_ShowDetails_Ours", BM_ShowDetails_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ShowDetails_Peer", BM_ShowDetails_Peer)->Unit(benchmark::kMillisecond);
  // Ours: show_details, a line buffer built, drawn and freed per object; peer: the
  // same segments through glBufferData and GL_LINES. Target 1.5x.
  AddPair("show_details, 200 objects x 5,000 faces, vs a plain GL loop (glBufferData and GL_LINES per object)",
          "BM_ShowDetails_Ours", "BM_ShowDetails_Peer", 1.5);
}

BenchSetup setup(Setup);

}  // namespace
