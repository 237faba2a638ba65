// One frame a scene script draws (renderBEGIN, setRenderTarget(SECONDARY1, 0),
// renderDrawScene(1), restoreRenderTarget, renderEND: the built-ins called in
// that order) of 1,000 light-mapped world cubes and 4 lights in the super-render
// mode, on the editor's Duzod renderer over the OpenGL device (Mesa's 3.3 core
// profile on a surfaceless EGL context), beside a plain GL loop over the same
// buffers and textures: the frame's GL work recorded once from the device and
// issued again as raw GL (GLFrameReplay) into its own framebuffer. Both sides
// are timed to glFinish on the main thread, and the surface the script drew is
// compared with the plain loop's framebuffer before timing.
// First calls: ours with the built-in effects not yet compiled (released before
// each), the plain loop compiling and linking its own programs from the same
// GLSL texts before its draws; the scene's buffers, textures and surfaces exist
// for both.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "render/builtin_effects.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene_gl_pairs.h"
#include "script/program.h"
#include "scriptapi/world/passes.h"
#include "tests/support/light_scenes.h"

namespace {

const int kSide = 512;
const int kCubes = 1000, kLights = 4;
const int kSurface = 50038;  // SECONDARY1
const int kFirstCalls = 5;

SceneGLDevice Device;
GLFrameReplay Replay;
GLuint SurfaceTexture = 0;

Variable* Ints(Variable* args, int a, int b = 0) {
  args[0].owns = args[1].owns = 0;
  args[0].ival = a;
  args[1].ival = b;
  return args;
}

// The script's frame.
void ScriptFrame() {
  Variable args[2];
  script_render_begin(nullptr);
  script_rendertarget(Ints(args, kSurface, 0));
  script_renderscene(Ints(args, 1));
  script_rendertarget_dynamic(nullptr);
  script_render_end(nullptr);
}

// 1,000 boxes of side 1 on a 40 x 25 grid ahead of the camera, 4 point lights
// above them, lit by the script's ToggleSuperRendu(1).
bool MakeScene() {
  Render.setupRenderTexture(0, kSide, kSide);
  Scene.Renderer = &Render;
  ActualScene = &Scene;
  for (int i = 0; i < kCubes; ++i) {
    const CVector at{(float)(i % 40) * 2 - 39, (float)(i / 40) * 2 - 24, 130.0f + (float)(i % 7)};
    lightscenes::Append(&Scene, lightscenes::Box("cube", 1, at, CVector{0.5f, 0.5f, 0.5f}, 1, false));
  }
  for (int l = 0; l < kLights; ++l)
    lightscenes::Light(&Scene, &Render, l, CVector{(float)(l % 2) * 40 - 20, (float)(l / 2) * 30 - 15, 122});
  Scene.CalcLinks();
  Variable args[2];
  Scene.SuperRendu = 0;
  script_toggle_superrendu(Ints(args, 1));
  // In the view: what the editor's visibility pass marks before a frame.
  for (int i = 0; i < kCubes; ++i) {
    CObject3D* o = Scene.World[i];
    const CVector p = o->Coo;
    const float box[6] = {p.x - 0.5f, p.x + 0.5f, p.y - 0.5f, p.y + 0.5f, p.z - 0.5f, p.z + 0.5f};
    memcpy(o->Bounds, box, sizeof box);
    o->Status5 = o->InView = 1;
    Scene.WorldVisible[i] = 1;
  }
  // Scripts draw while the scene plays.
  ANIM = 1;
  Scene.ZFar = Scene.ZFarShadows = 10000;
  RENDERX = RENDERY = kSide;
  Camera = CVector{0, 0, 0};
  Target = CVector{0, 0, 1};
  MVIEW.View(Camera, Target - Camera, 0);
  return Scene.SuperRendu == 1;
}

// The built-in effects compiled again at their next use.
void ReleaseBuiltins() {
  for (const BuiltinEffect* b = BUILTIN; b->effect; ++b) b->effect->FreeVertexProgram();
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The plain loop's own programs: the GLSL texts, sampler units and uniform block
// bindings of the device's, compiled and linked again.
struct ProgramText {
  std::vector<std::pair<GLenum, std::string>> shaders;
  std::vector<std::pair<std::string, GLint>> samplers, blocks;
};
std::map<GLuint, ProgramText> Texts;
std::map<GLuint, GLuint> Linked;  // the device's program -> the plain loop's

void ReadTexts() {
  for (GLuint p : Replay.UsedPrograms()) {
    ProgramText& t = Texts[p];
    GLuint shaders[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(p, 4, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
      GLint kind = 0, length = 0;
      glGetShaderiv(shaders[i], GL_SHADER_TYPE, &kind);
      glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
      std::string text((size_t)length, '\0');
      glGetShaderSource(shaders[i], length, nullptr, &text[0]);
      text.resize(strlen(text.c_str()));
      t.shaders.push_back({(GLenum)kind, text});
    }
    GLint uniforms = 0, blocks = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
      char name[256];
      GLint size = 0, unit = 0;
      GLenum type = 0;
      glGetActiveUniform(p, (GLuint)i, sizeof name, nullptr, &size, &type, name);
      if (type != GL_SAMPLER_2D && type != GL_SAMPLER_2D_SHADOW) continue;
      glGetUniformiv(p, glGetUniformLocation(p, name), &unit);
      t.samplers.push_back({name, unit});
    }
    glGetProgramiv(p, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint i = 0; i < blocks; ++i) {
      char name[256];
      GLint binding = 0;
      glGetActiveUniformBlockName(p, (GLuint)i, sizeof name, nullptr, name);
      glGetActiveUniformBlockiv(p, (GLuint)i, GL_UNIFORM_BLOCK_BINDING, &binding);
      t.blocks.push_back({name, binding});
    }
  }
}

// Compiles and links the plain loop's programs; false when one fails.
bool LinkPrograms() {
  bool ok = true;
  GLint saved = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &saved);
  for (const auto& entry : Texts) {
    const GLuint program = glCreateProgram();
    for (const auto& s : entry.second.shaders) {
      const GLuint shader = CompileGLShader(s.first, s.second.c_str(), "script_frame_gl_bench");
      glAttachShader(program, shader);
      glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ok = ok && linked;
    glUseProgram(program);
    for (const auto& u : entry.second.samplers) glUniform1i(glGetUniformLocation(program, u.first.c_str()), u.second);
    for (const auto& b : entry.second.blocks)
      glUniformBlockBinding(program, glGetUniformBlockIndex(program, b.first.c_str()), (GLuint)b.second);
    Linked[entry.first] = program;
  }
  glUseProgram((GLuint)saved);
  return ok;
}

// The plain loop's programs freed, the replay back on the device's.
void FreePrograms() {
  std::map<GLuint, GLuint> back;
  for (const auto& l : Linked) {
    back[l.second] = l.first;
    glDeleteProgram(l.second);
  }
  Replay.SwapPrograms(back);
  Linked.clear();
}

double OursFirst() {
  ReleaseBuiltins();
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  ScriptFrame();
  glFinish();
  return Seconds(start);
}

double PeerFirst() {
  FreePrograms();
  glFinish();
  double seconds = 0;
  {
    SavedGLState saved;
    const auto start = std::chrono::steady_clock::now();
    const bool linked = LinkPrograms();
    Replay.SwapPrograms(Linked);
    Replay.Replay();
    glFinish();
    seconds = linked ? Seconds(start) : -1;
  }
  Replay.Release();
  return seconds;
}

void BM_ScriptFrame_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    ScriptFrame();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kCubes);
}

void BM_ScriptFrame_Peer(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      Replay.Replay();
      glFinish();
    }
  }
  Replay.Release();
  state.SetItemsProcessed(state.iterations() * kCubes);
}

template <bool ours>
void BM_ScriptFrameFirst(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    const double s = ours ? OursFirst() : PeerFirst();
    if (s < 0) {
      state.SkipWithError("a program of the plain loop does not link");
      return;
    }
    state.SetIterationTime(s);
  }
}

bool Prepare() {
  if (!OpenSceneGLDevice(&Device, kSide, "script_frame_gl_bench", &Render)) return false;
  OurRenderer scope(Device);
  if (!MakeScene()) {
    fprintf(stderr, "script_frame_gl_bench: the scene is not in the super-render mode\n");
    return false;
  }
  ScriptFrame();  // programs linked, the surface made
  glFinish();
  Replay.Record(Device.renderer, [] { ScriptFrame(); });
  glFinish();
  SurfaceTexture = Replay.FirstColour();
  std::vector<unsigned char> ours;
  if (SurfaceTexture) ours = GLFrameReplay::Read(SurfaceTexture);
  if (ours.size() != (size_t)kSide * kSide * 4 || !Replay.Prepare()) {
    fprintf(stderr, "script_frame_gl_bench: the replay cannot be set up (%zu draws, %zu clears, surface %u)\n",
            Replay.Draws(), Replay.Clears(), SurfaceTexture);
    return false;
  }
  Replay.Release();
  ReadTexts();
  if (!LinkPrograms()) {
    fprintf(stderr, "script_frame_gl_bench: a program of the plain loop does not link\n");
    return false;
  }
  // The plain loop's frame, with its own programs.
  Replay.SwapPrograms(Linked);
  const std::vector<unsigned char> peer = Replay.ReplayedFrame(SurfaceTexture);
  const FrameDifference d = CompareFrames(ours, peer, kSide, 4, 0, false);
  fprintf(stderr,
          "script_frame_gl_bench: %d cubes: %zu draws, %zu clears, %zu programs, %zu target sets; surfaces compared "
          "(RGBA): %ld pixels differ (worst %ld), %ld lit of %d\n",
          kCubes, Replay.Draws(), Replay.Clears(), Replay.Programs(), Replay.Framebuffers(), d.inexact, d.worst,
          d.lit, kSide * kSide);
  if (d.inexact || d.lit < kSide * kSide / 20 || Replay.Draws() < (size_t)kCubes) {
    fprintf(stderr, "script_frame_gl_bench: the plain loop's frame differs from ours\n");
    return false;
  }
  return true;
}

void Setup() {
  if (!Prepare()) return;
  benchmark::RegisterBenchmark("BM_ScriptFrame_Ours", BM_ScriptFrame_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScriptFrame_Peer", BM_ScriptFrame_Peer)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScriptFrameFirst_Ours", BM_ScriptFrameFirst<true>)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(kFirstCalls);
  benchmark::RegisterBenchmark("BM_ScriptFrameFirst_Peer", BM_ScriptFrameFirst<false>)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(kFirstCalls);
  AddPair("script frame of 1,000 cubes into SECONDARY1 (renderDrawScene(1)) vs a plain GL loop of the same draws",
          "BM_ScriptFrame_Ours", "BM_ScriptFrame_Peer", 2.0);
  AddPair("script frame of 1,000 cubes, first call (effects compiled) vs the plain loop linking its programs first",
          "BM_ScriptFrameFirst_Ours/iterations:5/manual_time", "BM_ScriptFrameFirst_Peer/iterations:5/manual_time",
          2.0);
}

BenchSetup setup(Setup);

}  // namespace
