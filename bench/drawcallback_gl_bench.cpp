// A scene script's pre-render function drawing 1,000 added objects (each one
// selected, placed, its matrix built, script shader 0 chosen with a function
// that loads its world-view-projection matrix, and drawn), run as the scene
// drawing runs it, on the editor's Duzod renderer over the OpenGL device (Mesa's
// 3.3 core profile, surfaceless EGL); beside a plain OpenGL 3.3 core loop of its
// own drawing the same 1,000 meshes (one vertex array each) with one program and
// one matrix upload per draw, the matrix a translation times the view and
// projection, computed per draw. The script runs in each executor: native at
// most 2x the plain loop, byte code and tree walk printed.
// Each side is timed to glFinish. Before timing, the two frames are compared:
// every pixel within 1 in each channel (rows in either order), but at most
// 0.5 % of the drawn ones (cube edges: each side rounds its own matrix product),
// and the cubes drawn; frames that differ more stop the run with status 1.
// First frames, printed: ours runs the script's OPEN (the 1,000 buffers made,
// the shader compiled from its text) and its first frame, the executors in turn
// in one process (the native one first, before anything was drawn: the later
// ones meet the driver's and the device's caches warm); the plain loop makes its
// program, buffers and vertex arrays and draws its first frame.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor_script.h"
#include "elapsed.h"
#include "foundation/globals.h"  // Required for: function_before_draw
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene_gl_pairs.h"
#include "scriptapi/world/shaders.h"  // Required for: script_free_shaders
#include "scriptapi/world/worldtab.h"

namespace {

const int kSide = 512, kColumns = 40, kRows = 25, kObjects = kColumns * kRows;
const float kClear = 0.25f, kStep = 2.5f, kSize = 1.0f;
const CVector kEye{0, 0, -80};

SceneGLDevice Device;

// Object i at column i % 40, row i / 40 of a grid about the origin.
float ObjectX(int i) { return (float)(i % kColumns) * kStep - 48.75f; }
float ObjectY(int i) { return (float)(i / kColumns) * kStep - 30.0f; }

// The script: OPEN makes each object's buffer and shader 0 (the position through
// WVP, the constant (0.25, 0.5, 0.75, 1)) and registers the pre-render function.
const char kScript[] =
    "{\n"
    "float res;\n"
    "void wvp()\n{\nsetWorldViewProj(0, \"WVP\");\n}\n"
    "void pre()\n{\nint i;\nint j;\nint n;\n"
    "drawAddedSetScale(1, 1, 1);\ndrawAddedSetRotation(0, 0, 0);\n"
    "n = 0;\n"
    "for (j=0;j<25;j++)\n{\nfor (i=0;i<40;i++)\n{\n"
    "drawAddedSetWO(n);\n"
    "drawAddedSetPosition(i * 2.5 - 48.75, j * 2.5 - 30, 0);\n"
    "drawAddedCalculateMatrix();\n"
    "drawAddedSetShader(0, \"wvp\");\n"
    "drawAddedDraw();\n"
    "n = n + 1;\n}\n}\n}\n"
    "void OPEN()\n{\nint i;\n"
    "for (i=0;i<1000;i++)\n{\ncreateVertexBufferAdded(i);\n}\n"
    "createShaderFromString(0, \"[VERTEXFORMAT]\\nXYZ NORMAL TEX0\\n[DEFINES]\\nMATRIX WVP;\\n"
    "PSCONST col=0.25,0.5,0.75,1.0;\\n[TECHNIQUE]\\nModel3\\n[PASS0]\\n[POSITION]\\n"
    "oPos = iPos *4 WVP;\\n[SHADER]\\nOut = col;\\n[END]\\n\");\n"
    "setPreRenderFunction(\"pre\");\n}\n"
    "void LOOP()\n{\n}\n"
    "void CLOSE()\n{\n}\n"
    "}\n";

struct Mode {
  int mode;
  const char* label;
  double goal;
};
const Mode kModes[] = {{SCRIPT_COMPILE_NATIVE, "native", 2.0},
                       {SCRIPT_COMPILE_BYTECODE, "bytecode", 1000.0},
                       {SCRIPT_COMPILE_TREE, "tree walk", 1000.0}};
Program* Programs[3] = {};

CMatrix View() {
  CMatrix view;
  view.View(kEye, CVector{0, 0, 0} - kEye, 0);
  return view;
}

// One frame of ours: cleared, the view set, the pre-render function run as the
// scene drawing runs it.
void DrawOurs() {
  Render.BEGIN();
  Render.SetParams(9, 13);
  Render.SetViewport(0, 0, kSide, kSide);
  Render.ClearVideoAndZBuffer(kClear, kClear, kClear, 1);
  Render.SetProjection();
  Render.LoadViewMatrix(View());
  if (function_before_draw) static_cast<Fonction*>(function_before_draw)->intExecute(nullptr, nullptr);
  Render.Flush();
  Render.END();
}

// The program of mode k in place: the shader slot another mode's OPEN made freed,
// then its OPEN run (the buffers and the shader made, its pre-render function
// registered).
bool OpenMode(int k) {
  Program* p = Programs[k];
  Variable slot[1];
  slot[0].owns = 0;
  slot[0].ival = 0;
  if (Scene.ScriptShaders[0]) script_free_shaders(slot);
  SCRIPT_RUNTIME_ERROR = nullptr;
  function_in_execution = p->open;
  p->open->intExecute(nullptr, nullptr);
  function_in_execution = nullptr;
  return !SCRIPT_RUNTIME_ERROR && function_before_draw;
}

int ActiveMode = -1;

void BM_DrawCallback_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  const int k = (int)state.range(0);
  if (ActiveMode != k && !OpenMode(k)) {
    state.SkipWithError("the script's OPEN failed");
    return;
  }
  ActiveMode = k;
  for (auto _ : state) {
    DrawOurs();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// ---- Peer: the same meshes through plain GL ----

struct PeerGL {
  GLuint program = 0, fbo = 0, colour = 0, depth = 0;
  GLint wvp = -1;
  std::vector<GLuint> vertexArrays, buffers;
  std::vector<GLsizei> counts;
  CMatrix viewProj;
};
PeerGL Peer;

const char* const kPeerVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 position;\n"
    "uniform mat4 WVP;\n"
    "void main() { gl_Position = WVP * vec4(position, 1.0); }\n";
const char* const kPeerFragment =
    "#version 330 core\n"
    "out vec4 result;\n"
    "void main() { result = vec4(0.25, 0.5, 0.75, 1.0); }\n";

// The plain loop: per object its matrix (translation x view x projection, in
// OpenGL's forms as ours loads them), one upload and one draw.
void DrawPeer() {
  BeginPeerFrame(Peer.fbo, kSide, kClear);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glUseProgram(Peer.program);
  for (int i = 0; i < kObjects; ++i) {
    CMatrix world;
    world.Id();
    world.Translation(ObjectX(i), ObjectY(i), 0);
    const CMatrix m = world * Peer.viewProj;
    glUniformMatrix4fv(Peer.wvp, 1, GL_FALSE, m.m);
    glBindVertexArray(Peer.vertexArrays[(size_t)i]);
    glDrawElements(GL_TRIANGLES, Peer.counts[(size_t)i], GL_UNSIGNED_INT, nullptr);
  }
}

void BM_DrawCallback_Peer(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      DrawPeer();
      glFinish();
    }
  }
  duzod::gl::Dev().Invalidate();
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// The peer's program and one vertex array per added object: its positions and
// its faces' corners.
bool MakePeer() {
  Peer.program = LinkGLProgram(kPeerVertex, kPeerFragment, "drawcallback_gl_bench");
  if (!Peer.program) return false;
  Peer.wvp = glGetUniformLocation(Peer.program, "WVP");
  Peer.vertexArrays.resize(kObjects);
  Peer.buffers.resize(2 * kObjects);
  Peer.counts.resize(kObjects);
  glGenVertexArrays(kObjects, Peer.vertexArrays.data());
  glGenBuffers(2 * kObjects, Peer.buffers.data());
  std::vector<float> positions;
  std::vector<GLuint> corners;
  for (int i = 0; i < kObjects; ++i) {
    const CObject3D* o = Scene.Added[i];
    positions.clear();
    corners.clear();
    for (int v = 0; v < o->nVertices; ++v)
      positions.insert(positions.end(), {o->Vertices[v].Stok.x, o->Vertices[v].Stok.y, o->Vertices[v].Stok.z});
    for (int f = 0; f < o->nFaces; ++f)
      corners.insert(corners.end(), {(GLuint)o->Faces[f].v0, (GLuint)o->Faces[f].v1, (GLuint)o->Faces[f].v2});
    glBindVertexArray(Peer.vertexArrays[(size_t)i]);
    glBindBuffer(GL_ARRAY_BUFFER, Peer.buffers[2 * (size_t)i]);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(positions.size() * 4), positions.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Peer.buffers[2 * (size_t)i + 1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(corners.size() * 4), corners.data(), GL_STATIC_DRAW);
    Peer.counts[(size_t)i] = (GLsizei)corners.size();
  }
  return MakePeerTarget(kSide, &Peer.colour, &Peer.depth, &Peer.fbo) && glGetError() == GL_NO_ERROR;
}

// 1,000 cubes as added objects.
void BuildScene() {
  Scene.Renderer = &Render;
  ActualScene = &Scene;
  LoadWorldTab(nullptr, 0);
  for (int i = 0; i < kObjects; ++i) {
    CObject3D* o = new CObject3D;
    o->Cube(kSize, kSize, kSize);
    o->Impostor = -1;
    o->CalculateOptimalRadius();
    Scene.Added[Scene.nbAdded++] = o;
  }
}

// The two frames alike (see the head of the file).
bool SameFrames(const std::vector<unsigned char>& ours, const std::vector<unsigned char>& peer, const char* what) {
  if (ours.size() != peer.size() || ours.empty()) {
    fprintf(stderr, "drawcallback_gl_bench: %s: no frame\n", what);
    return false;
  }
  bool flip = false;
  const FrameDifference f = CloserOrientation(ours, peer, kSide, 1, &flip);
  const long drawn = PixelsOffGrey(ours, kClear);
  printf("drawcallback_gl_bench: %s: %ld pixels drawn, %ld differ by more than 1 (worst %ld), rows %s\n", what, drawn,
         f.over, f.worst, flip ? "turned over" : "in order");
  return f.over * 200 <= drawn && drawn >= (long)kObjects * 16;
}

void Fail(const char* why) {
  fprintf(stderr, "drawcallback_gl_bench: %s\n", why);
  exit(1);
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "drawcallback_gl_bench", &Render)) return;
  double firstOurs[3] = {}, firstPeer = 0;
  std::vector<unsigned char> ours[3];
  {
    OurRenderer scope(Device);
    BuildScene();
    Render.drawOn = 1;
    for (int k = 0; k < 3; ++k) {
      Programs[k] = PrepareEditorScript(kScript, kModes[k].mode, "drawcallback_gl_bench");
      if (!Programs[k]) Fail("the script does not prepare in every executor");
      const auto start = std::chrono::steady_clock::now();
      if (!OpenMode(k)) Fail("the script's OPEN failed");
      DrawOurs();
      glFinish();
      firstOurs[k] = MillisSince(start);
      ours[k] = OurWindowFrame(kSide);
    }
    ActiveMode = 2;
    // The view and projection the shader function loaded, in OpenGL's forms.
    Peer.viewProj = Render.apiView * Render.apiProj;
  }
  bool made = false;
  {
    SavedGLState saved;
    const auto start = std::chrono::steady_clock::now();
    made = MakePeer();
    DrawPeer();
    glFinish();
    firstPeer = MillisSince(start);
  }
  duzod::gl::Dev().Invalidate();
  if (!made) Fail("the plain GL side cannot be set up");
  const std::vector<unsigned char> peer = ReadPeerFrame(Peer.fbo, kSide, [] { DrawPeer(); });
  duzod::gl::Dev().Invalidate();
  for (int k = 0; k < 3; ++k) {
    const std::string what = std::string(kModes[k].label) + " vs the plain loop";
    if (!SameFrames(ours[k], peer, what.c_str())) Fail("the frames differ");
  }
  benchmark::RegisterBenchmark("BM_DrawCallback_Peer", BM_DrawCallback_Peer)->Unit(benchmark::kMillisecond);
  auto* ourBench = benchmark::RegisterBenchmark("BM_DrawCallback_Ours", BM_DrawCallback_Ours);
  ourBench->Unit(benchmark::kMillisecond);
  for (int k = 0; k < 3; ++k) {
    ourBench->Arg(k);
    printf("drawcallback_gl_bench: first frame, %s: ours (OPEN and the frame) %.3f ms, plain GL (setup and the "
           "frame) %.3f ms, ratio %.2f\n",
           kModes[k].label, firstOurs[k], firstPeer, firstOurs[k] / firstPeer);
    AddPair(std::string("pre-render function, 1,000 added objects drawn (") + kModes[k].label +
                ") vs a plain GL 3.3 loop",
            "BM_DrawCallback_Ours/" + std::to_string(k), "BM_DrawCallback_Peer", kModes[k].goal);
  }
}

BenchSetup setup(Setup);

}  // namespace
