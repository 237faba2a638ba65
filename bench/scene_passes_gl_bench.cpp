// The scene's light and shadow passes on the editor's Duzod renderer over the OpenGL
// device (Mesa's 3.3 core profile on a surfaceless EGL context), each side timed to
// glFinish on the main thread:
// - the day light's single shadow map (QEL::MainSingleShadowMapping, 50 added
//   casters, a 1024 x 1024 surface) beside a plain GL pass of the same casters with a
//   hand-written GLSL that writes the same packed depth into a framebuffer of the
//   same size; the two maps are read back and compared first;
// - a whole frame (QEL::Draw) of 200 world objects, 500 added objects and 16
//   shadowing point lights under each of the four shadow methods, beside a plain GL
//   replay of the same draws (the frame's GL work recorded once from the device:
//   buffers, linked programs, uniform block bytes, states and targets, then issued
//   as raw GL into copies of the targets, GLFrameReplay); the two windows and the
//   shadow maps are compared first.
// Both sides' first calls are timed once and printed; the pairs time warm calls.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene_gl_pairs.h"

namespace {

// The frame methods that have a pair: stencil volumes, shadow maps, direct and soft maps.
const int kFrameMethods[] = {0, 1, 2, 3};

const int kSide = 256;      // the view
const int kMapSide = 1024;  // shadow surfaces 8 to 12
const int kWorld = 200, kAdded = 500, kLights = 16, kCasters = 50;
constexpr int kSun = -666;

SceneGLDevice Device;
C3DAPI*& Api = Device.api;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// ---- Scenes ----

CObject3D* Cube(float side, const CVector& p) {
  CObject3D* o = new CObject3D;
  o->Cube(side, side, side);
  for (int f = 0; f < o->nFaces; ++f) {
    o->Faces[f].nT = 0;
    o->Faces[f].tag = 7;  // every part lit by all three light slots
  }
  o->Coo = p;
  o->Rot = CVector{0, 0, 0};
  o->M.Id();
  o->M.Translation(p);
  o->Radius = o->BoxRadius = side * 0.5f * sqrtf(3.0f);
  o->Lights[0].Shadow = 1;
  for (int k = 0; k < 3; ++k) o->Properties[k] = o->Properties[16 + k] = -1;
  return o;
}

void Textures() {
  static char texels[4 * 4 * 4], normal[4 * 4 * 4];
  for (int i = 0; i < 16; ++i) {
    texels[4 * i] = (char)200, texels[4 * i + 1] = (char)170, texels[4 * i + 2] = (char)140;
    texels[4 * i + 3] = (char)255;
    normal[4 * i] = normal[4 * i + 1] = (char)128;
    normal[4 * i + 2] = normal[4 * i + 3] = (char)255;
  }
  Api->CreateTexture(0, 4, 4, texels, 4, 4, 0);
  Api->CreateTexture(RENDER_NORMAL_OFFSET, 4, 4, normal, 4, 4, 0);
}

// A scene bound as the program binds its view (focal, normal maps, states),
// with the shadow surfaces at their size.
QEL* NewScene(int method) {
  QEL* q = new QEL;
  q->Renderer = Api;
  q->InitVideoWindowed(kSide, kSide, 1.0f);
  for (int n = 8; n <= 12; ++n) Api->setupRenderTexture(n, kMapSide, kMapSide);
  Textures();
  // As the program's method switch sets them: the point lights' and the dynamic
  // lights' methods follow the scene's (the direct and soft passes pick the point
  // lights' effects by the first).
  q->shadowsMethod = q->interiorShadowsMethod = q->dynamicShadowsMethod = method;
  q->shaders_init();
  q->Ambient.Init(0.3f, 0.3f, 0.3f);
  q->AmbientSecond = q->Ambient;
  return q;
}

// 200 smoothed world cubes of side 2 on a 20 x 10 floor grid, 500 added cubes
// of side 0.8 above them (25 x 20), 16 point lights (4 x 4) over them, each
// object lit by its three nearest lights; the camera above the near edge
// looking across.
const CVector kFrameCamera{0, 16, -19}, kFrameTarget{0, 0, 1};

CVector LightAt(int l) { return CVector{(float)(l % 4) * 12 - 18, 9, (float)(l / 4) * 9 - 10}; }

void NearestLights(const CVector& p, int* out) {
  int order[kLights];
  for (int l = 0; l < kLights; ++l) order[l] = l;
  std::sort(order, order + kLights, [&](int a, int b) { return (LightAt(a) - p).Norme() < (LightAt(b) - p).Norme(); });
  for (int k = 0; k < 3; ++k) out[k] = order[k];
}

void FrameScene(QEL* q) {
  for (int i = 0; i < kWorld; ++i) {
    const CVector p{(float)(i % 20) * 2.5f - 23.75f, -1, (float)(i / 20) * 2.5f - 8};
    CObject3D* o = Cube(2, p);
    o->Status = 1;
    o->Status5 = o->InView = 1;
    const float box[6] = {p.x - 1, p.x + 1, p.y - 1, p.y + 1, p.z - 1, p.z + 1};
    memcpy(o->Bounds, box, sizeof box);
    NearestLights(p, o->Properties);
    q->World[i] = o;
    q->WorldVisible[i] = 1;
    q->WorldLightingMode[i] = 1;
    q->WorldVB[i] = Api->CreateMultiGroupFrom(o, 0x20008D);
  }
  q->nbWorld = kWorld;
  for (int i = 0; i < kAdded; ++i) {
    const CVector p{(float)(i % 25) * 1.9f - 22.8f, 2.5f, (float)(i / 25) * 1.25f - 8};
    CObject3D* o = Cube(0.8f, p);
    o->Status2 = 1;
    NearestLights(p, &o->Properties[16]);
    q->Added[i] = o;
    q->AddedVisible[i] = 1;
    q->AddedGround[i] = -1;
    q->CreateVertexBufferAdded(i, 0);
    q->AddedEdgesVB[i] = new CVertexBuffer;
    q->AddedEdgesVB[i]->CreateDegeneratedEdgesDynamicMerged(o);
  }
  q->nbAdded = kAdded;
  for (int l = 0; l < kLights; ++l) {
    Api->SetLightPoint(l, LightAt(l), 0.6f, 0.55f, 0.5f, 0.1f, 14);
    Api->EnableShadowLight(l);
  }
  Api->lightCount = kLights;
  q->nbLights = kLights;
  q->activeDaylight = 0;
  q->activeLights = 1;
  q->Camera = kFrameCamera;
  q->Target = kFrameTarget;
}

// ---- Frames of the scene passes ----

struct FramePair {
  int method = 0;
  QEL* q = nullptr;
  GLFrameReplay replay;
  double firstOurs = 0, firstPeer = 0;
};
FramePair Frames[4];

void BeginFrame(QEL* q) {
  CMatrix view;
  view.View(q->Camera, q->Target - q->Camera, 0);
  Api->BEGIN();
  Api->SetParams(9, 13);
  Api->SetViewport(0, 0, kSide, kSide);
  Api->ClearVideoAndZBuffer(0, 0, 0, 1);
  Api->SetProjection();
  Api->LoadViewMatrix(view);
  q->Draw(q->Camera, q->Target, (float)kSide, (float)kSide, 0, false, false, true, false, 1, false);
}

void FrameOurs(benchmark::State& state) {
  FramePair& f = Frames[state.range(0)];
  OurRenderer scope(Device);
  for (auto _ : state) {
    BeginFrame(f.q);
    Api->END();
    glFinish();
  }
}

void FramePeer(benchmark::State& state) {
  FramePair& f = Frames[state.range(0)];
  {
    SavedGLState saved;
    for (auto _ : state) {
      f.replay.Replay();
      glFinish();
    }
  }
  f.replay.Release();
}

// Our first frame timed, one more recorded, the replay set up and its first
// frame timed, then the two windows and the maps compared; false when they differ.
bool PrepareFrame(FramePair& f) {
  OurRenderer scope(Device);
  f.q = NewScene(f.method);
  FrameScene(f.q);
  const auto start = std::chrono::steady_clock::now();
  BeginFrame(f.q);
  Api->END();
  glFinish();
  f.firstOurs = Seconds(start);

  std::vector<unsigned char> ours;
  f.replay.Record(Device.renderer, [&] { BeginFrame(f.q); });
  const GLuint window = f.replay.FirstColour();
  if (window) ours = GLFrameReplay::Read(window);
  Api->END();
  glFinish();
  if (!window || ours.size() != (size_t)kSide * kSide * 4 || !f.replay.Prepare()) {
    fprintf(stderr, "scene_passes_gl_bench: method %d: the replay cannot be set up\n", f.method);
    return false;
  }
  f.replay.Release();
  std::vector<unsigned char> peer;
  {
    SavedGLState saved;
    const auto first = std::chrono::steady_clock::now();
    f.replay.Replay();
    glFinish();
    f.firstPeer = Seconds(first);
    peer = GLFrameReplay::Read(f.replay.CopyOf(window));
  }
  // The other colour targets (the shadow maps) as the frame left them, beside the
  // replay's copies.
  int maps = 0;
  long mapBytes = 0;
  for (GLuint t : f.replay.Colours()) {
    if (t == window) continue;
    const std::vector<unsigned char> a = GLFrameReplay::Read(t), b = GLFrameReplay::Read(f.replay.CopyOf(t));
    ++maps;
    if (a.size() != b.size()) {
      mapBytes += (long)std::max(a.size(), b.size());
      continue;
    }
    for (size_t i = 0; i < a.size(); ++i) mapBytes += a[i] != b[i];
  }
  f.replay.Release();
  const FrameDifference d = CompareFrames(ours, peer, kSide, 3, 0, false);
  fprintf(stderr,
          "scene_passes_gl_bench: method %d frame: %zu draws, %zu clears, %zu programs, %zu target sets; windows "
          "compared: %ld pixels differ (worst %ld), %ld lit of %d; %d map targets compared: %ld bytes differ\n",
          f.method, f.replay.Draws(), f.replay.Clears(), f.replay.Programs(), f.replay.Framebuffers(), d.inexact,
          d.worst, d.lit, kSide * kSide, maps, mapBytes);
  if (d.inexact || d.lit < kSide * kSide / 8 || mapBytes) {
    fprintf(stderr, "scene_passes_gl_bench: method %d: the replayed frame differs from ours\n", f.method);
    return false;
  }
  return true;
}

// ---- The day light's single shadow map ----

struct MapPair {
  QEL* q = nullptr;
  QEL::wolight list;  // the light's world objects: none
  CMatrix view;
  GLFrameReplay recorded;  // our map's draws, for the peer's inputs
  GLuint mapColour = 0, mapDepth = 0;
  // The peer.
  GLuint program = 0, fbo = 0, colour = 0, depth = 0;
  GLint world = -1, viewProj = -1, lightPos = -1, multi = -1, tex = -1;
  struct Caster {
    GLuint vao = 0, texture = 0, sampler = 0;
    GLsizei count = 0;
    float world[16];
  };
  std::vector<Caster> casters;
  float viewProjMatrix[16] = {}, light[4] = {}, scale[4] = {};
  ReplayStates states;
  double firstOurs = 0, firstPeer = 0;
} Map;

// 50 exterior added cubes of side 1.5 on a 10 x 5 grid around the target.
void MapScene(QEL* q) {
  for (int i = 0; i < kCasters; ++i) {
    const CVector p{(float)(i % 10) * 3 - 13.5f, 1 + (float)(i % 3), (float)(i / 10) * 3 - 6};
    CObject3D* o = Cube(1.5f, p);
    o->Status2 = 2;
    q->Added[i] = o;
    q->AddedVisible[i] = 1;
    q->AddedGround[i] = -1;
    q->CreateVertexBufferAdded(i, 0);
  }
  q->nbAdded = kCasters;
  q->nbLights = 0;
  Api->lightCount = 0;
  q->DayLightVector = CVector{0.4f, -1, 0.3f};
  q->DayLightVector.Normalise();
  q->Camera = CVector{0, 20, -25};
  q->Target = CVector{0, 0, 0};
  Map.view.View(q->Camera, q->Target - q->Camera, 0);
}

int MapOnce() {
  QEL* q = Map.q;
  q->shadowSurfaceClear[0] = 1;
  CVector d = q->DayLightVector;
  return q->MainSingleShadowMapping(0, Map.view, &Map.list, kSun, d, RENDER_TARGET_WINDOW);
}

void MapOurs(benchmark::State& state) {
  OurRenderer scope(Device);
  Api->BEGIN();
  for (auto _ : state) {
    MapOnce();
    glFinish();
  }
  Api->END();
}

const char* const kDepthVertex =
    "#version 330 core\nlayout(location = 0) in vec4 position;\nlayout(location = 2) in vec2 mapping;\nuniform mat4 "
    "world, viewProj;\nuniform vec4 lightPos, multi;\nout vec3 coordinates;\nvoid main() {\n  vec4 p = world * "
    "position;\n  gl_Position = viewProj * p;\n  coordinates = vec3(mapping, length(p.xyz - lightPos.xyz) * "
    "multi.x);\n  gl_Position.y = -gl_Position.y;\n  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n}\n";
// The light depth in four base-256 digits, the coarsest in alpha; cut-out
// texels write nothing.
const char* const kDepthFragment =
    "#version 330 core\nin vec3 coordinates;\nuniform sampler2D tex;\nlayout(location = 0) out vec4 depthOut;\nvoid "
    "main() {\n  if (texture(tex, coordinates.xy).a < 0.1) discard;\n  vec4 d = fract(coordinates.z * vec4(256.0 * "
    "256.0 * 256.0, 256.0 * 256.0, 256.0, 1.0));\n  d.yzw -= d.xyz * vec3(1.0 / 256.0);\n  depthOut = d;\n}\n";

void MapPeerOnce() {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Map.fbo);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(~0u);
  glClearColor(1, 1, 1, 1);
  glClearDepth(1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  GLFrameReplay::Apply(Map.states);
  glUseProgram(Map.program);
  glUniformMatrix4fv(Map.viewProj, 1, GL_FALSE, Map.viewProjMatrix);
  glUniform4fv(Map.lightPos, 1, Map.light);
  glUniform4fv(Map.multi, 1, Map.scale);
  glUniform1i(Map.tex, 0);
  glActiveTexture(GL_TEXTURE0);
  GLuint texture = 0, sampler = 0;
  for (const MapPair::Caster& c : Map.casters) {
    if (c.texture != texture) glBindTexture(GL_TEXTURE_2D, texture = c.texture);
    if (c.sampler != sampler) glBindSampler(0, sampler = c.sampler);
    glUniformMatrix4fv(Map.world, 1, GL_FALSE, c.world);
    glBindVertexArray(c.vao);
    glDrawElements(GL_TRIANGLES, c.count, GL_UNSIGNED_INT, nullptr);
  }
}

void MapPeer(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      MapPeerOnce();
      glFinish();
    }
  }
  duzod::gl::Dev().Invalidate();
}

// The value of a member of a program's uniform block, from the block's bytes.
bool BlockMember(GLuint program, const std::vector<unsigned char>& bytes, const char* name, float* out, int n) {
  GLuint u = GL_INVALID_INDEX;
  glGetUniformIndices(program, 1, &name, &u);
  if (u == GL_INVALID_INDEX) return false;
  GLint offset = -1;
  glGetActiveUniformsiv(program, 1, &u, GL_UNIFORM_OFFSET, &offset);
  if (offset < 0 || (size_t)offset + 4 * n > bytes.size()) return false;
  memcpy(out, bytes.data() + offset, 4 * (size_t)n);
  return true;
}

// A vertex constant of a recorded draw: a plain uniform "<instance>.name", else
// the member of its first block.
bool StepMember(const ReplayStep& s, const char* name, float* out, int n) {
  const std::string tail = std::string(".") + name;
  for (const ReplayUniform& u : s.uniforms)
    if (u.name.size() > tail.size() && u.name.compare(u.name.size() - tail.size(), tail.size(), tail) == 0) {
      if ((int)u.value.size() != n) return false;
      memcpy(out, u.value.data(), 4 * (size_t)n);
      return true;
    }
  return !s.blocks.empty() &&
         BlockMember(s.program, s.blocks[0].second, ("constants_t" + tail).c_str(), out, n);
}

// The packed depth of a map texel, and the differences of two maps.
double Unpacked(const unsigned char* p) {
  return (p[0] / (256.0 * 256 * 256) + p[1] / (256.0 * 256) + p[2] / 256.0 + p[3]) / 255.0;
}

bool PrepareMap() {
  OurRenderer scope(Device);
  Map.q = NewScene(2);  // the direct maps: the map and its receivers' bindings, no marks
  MapScene(Map.q);
  // A frame sets what the map reads (the view's corners at the shadow distance, the
  // day light's depth scale) and the frame state the casters' visibility, lights and
  // matrices; the map is then drawn as the scene pass draws it.
  Map.q->activeDaylight = Map.q->activeLights = 0;
  Api->BEGIN();
  Api->SetViewport(0, 0, kSide, kSide);
  Api->SetProjection();
  Api->LoadViewMatrix(Map.view);
  Map.q->Draw(Map.q->Camera, Map.q->Target, (float)kSide, (float)kSide, 0, false, false, false, false, 0, false);
  Map.q->SetFrame();
  VECTOR_MULTI = Map.q->savedMultiplier;
  Map.q->MultiShaders();
  const auto start = std::chrono::steady_clock::now();
  const int drawn = MapOnce();
  glFinish();
  Map.firstOurs = Seconds(start);
  Map.recorded.Record(Device.renderer, [] { MapOnce(); });
  Api->END();
  glFinish();
  const std::vector<ReplayStep>& steps = Map.recorded.Steps();
  if (!drawn || steps.empty()) {
    fprintf(stderr, "scene_passes_gl_bench: the day light's map drew no caster\n");
    return false;
  }
  Map.mapColour = steps.back().targets.colour;
  Map.mapDepth = steps.back().targets.depth;

  // The peer's program, inputs and target.
  SavedGLState saved;
  const GLuint vs = CompileGLShader(GL_VERTEX_SHADER, kDepthVertex, "scene_passes_gl_bench");
  const GLuint fs = CompileGLShader(GL_FRAGMENT_SHADER, kDepthFragment, "scene_passes_gl_bench");
  Map.program = glCreateProgram();
  glAttachShader(Map.program, vs);
  glAttachShader(Map.program, fs);
  glLinkProgram(Map.program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  Map.world = glGetUniformLocation(Map.program, "world");
  Map.viewProj = glGetUniformLocation(Map.program, "viewProj");
  Map.lightPos = glGetUniformLocation(Map.program, "lightPos");
  Map.multi = glGetUniformLocation(Map.program, "multi");
  Map.tex = glGetUniformLocation(Map.program, "tex");
  for (const ReplayStep& s : steps) {
    if (s.clear) continue;
    if (s.textures.empty()) return false;
    MapPair::Caster c;
    c.count = s.count;
    c.texture = s.textures[0][1];
    c.sampler = s.textures[0][2];
    if (!StepMember(s, "WORLD", c.world, 16) || !StepMember(s, "VIEWPROJ", Map.viewProjMatrix, 16) ||
        !StepMember(s, "LIGHTPOS", Map.light, 4) || !StepMember(s, "MULTI", Map.scale, 4))
      return false;
    const ReplayLayout& l = Map.recorded.Layout(s.layout);
    glGenVertexArrays(1, &c.vao);
    glBindVertexArray(c.vao);
    for (GLuint k : {0u, 2u}) {
      const ReplayAttribute& a = l.attributes[k];
      if (!a.enabled) return false;
      glBindBuffer(GL_ARRAY_BUFFER, (GLuint)a.buffer);
      glVertexAttribPointer(k, a.size, (GLenum)a.type, GL_FALSE, a.stride, (const void*)a.pointer);
      glEnableVertexAttribArray(k);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, (GLuint)l.elements);
    glBindVertexArray(0);
    Map.casters.push_back(c);
    Map.states = Map.recorded.States(s.states);
  }
  if (!MakePeerTarget(kMapSide, &Map.colour, &Map.depth, &Map.fbo)) return false;
  const auto first = std::chrono::steady_clock::now();
  MapPeerOnce();
  glFinish();
  Map.firstPeer = Seconds(first);

  // The two maps: packed depth texel by texel, and the depth buffers.
  const std::vector<unsigned char> ours = GLFrameReplay::Read(Map.mapColour);
  const std::vector<unsigned char> oursDepth = GLFrameReplay::Read(Map.mapDepth, true);
  std::vector<unsigned char> peer((size_t)kMapSide * kMapSide * 4), peerDepth(peer.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, Map.fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kMapSide, kMapSide, GL_RGBA, GL_UNSIGNED_BYTE, peer.data());
  glReadPixels(0, 0, kMapSide, kMapSide, GL_DEPTH_COMPONENT, GL_FLOAT, peerDepth.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  duzod::gl::Dev().Invalidate();
  if (ours.size() != peer.size() || oursDepth.size() != peerDepth.size()) return false;
  long covered = 0, exact = 0;
  double worst = 0, worstDepth = 0;
  for (size_t i = 0; i < peer.size(); i += 4) {
    const double a = Unpacked(&ours[i]), b = Unpacked(&peer[i]);
    float za, zb;
    memcpy(&za, &oursDepth[i], 4);
    memcpy(&zb, &peerDepth[i], 4);
    covered += za < 1;
    exact += memcmp(&ours[i], &peer[i], 4) == 0;
    worst = std::max(worst, fabs(a - b));
    worstDepth = std::max(worstDepth, (double)fabs(za - zb));
  }
  fprintf(stderr,
          "scene_passes_gl_bench: day light map %d x %d, %zu casters: %ld texels covered, %ld of %d packed texels "
          "equal, largest packed depth difference %.3g (scale %.3g), largest depth difference %.3g\n",
          kMapSide, kMapSide, Map.casters.size(), covered, exact, kMapSide * kMapSide, worst, (double)Map.scale[0],
          worstDepth);
  // Two GLSL texts of the same sums: equal but for the float rounding of their
  // last digits.
  if (covered < kMapSide * kMapSide / 50 || worst > 1e-6 || worstDepth > 1e-6) {
    fprintf(stderr, "scene_passes_gl_bench: the two maps differ\n");
    return false;
  }
  return true;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "scene_passes_gl_bench")) return;
  OurRenderer scope(Device);
  if (PrepareMap()) {
    benchmark::RegisterBenchmark("BM_SunShadowMap_Ours", MapOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SunShadowMap_Peer", MapPeer)->Unit(benchmark::kMillisecond);
    // Ours: QEL::MainSingleShadowMapping of the day light over 50 casters;
    // peer: the plain GL pass writing the same map. Target 1.5x.
    AddPair("day light shadow map, 50 casters, 1024 x 1024: MainSingleShadowMapping vs a plain GL depth pass",
            "BM_SunShadowMap_Ours", "BM_SunShadowMap_Peer", 1.5);
    fprintf(stderr, "scene_passes_gl_bench: first call, day light map: ours %.3f ms, peer %.3f ms, ratio %.2f\n",
            Map.firstOurs * 1e3, Map.firstPeer * 1e3, Map.firstOurs / Map.firstPeer);
  } else {
    fprintf(stderr, "scene_passes_gl_bench: the day light map pair is not run\n");
  }
  for (int method : kFrameMethods) {
    FramePair& f = Frames[method];
    f.method = method;
    if (!PrepareFrame(f)) {
      fprintf(stderr, "scene_passes_gl_bench: the method %d frame pair is not run\n", method);
      continue;
    }
    // The names the library gives them: argument, then the measure's least time.
    const std::string ours = "BM_PassFrame_Ours/" + std::to_string(method) + "/min_time:3.000";
    const std::string peer = "BM_PassFrame_Peer/" + std::to_string(method) + "/min_time:3.000";
    // Frames of a tenth of a second and more: enough of them in each measure that the
    // first after the other side's run does not weigh.
    benchmark::RegisterBenchmark("BM_PassFrame_Ours", FrameOurs)
        ->Arg(method)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    benchmark::RegisterBenchmark("BM_PassFrame_Peer", FramePeer)
        ->Arg(method)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    // Ours: QEL::Draw under the method; peer: the plain GL replay of its draws.
    // Target 1.3x.
    AddPair("shadow method " + std::to_string(method) +
                " frame, 200 world + 500 added objects, 16 lights: QEL::Draw vs a plain GL replay",
            ours, peer, 1.3);
    fprintf(stderr, "scene_passes_gl_bench: first call, method %d frame: ours %.3f ms, peer %.3f ms, ratio %.2f\n",
            method, f.firstOurs * 1e3, f.firstPeer * 1e3, f.firstOurs / f.firstPeer);
  }
}

BenchSetup setup(Setup);

}  // namespace
