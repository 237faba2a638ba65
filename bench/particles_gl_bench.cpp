// Script particle systems drawn on the editor's Duzod renderer over the OpenGL
// device (Mesa's 3.3 core profile, surfaceless EGL), each beside a plain OpenGL
// 3.3 core loop of its own that draws the same picture:
// - the moving path: 10,000 fire particles of one system (drawParticles: each
//   particle projected and queued as a screen quad, the batch flushed), against
//   a loop that projects the same particles, writes their quads into one buffer
//   and draws it (one upload, one draw), both additive;
// - the static path: 100,000 grass blades that petalsCreateFurOrGrass grows over
//   a flat 10 x 10 grid (one static buffer, drawn through the particle effect),
//   against one glDrawElements of the same quads through a program that turns
//   them to the camera the same way, depth tested and written, with the alpha
//   test of the particle path (fragments under 128/255 discarded, as a GL 3.3
//   program does it).
// Each side is timed to glFinish. Before timing, the frames of the two sides
// are compared pixel by pixel; frames that differ stop the run with status 1.
// The first frame of each side (our effects and the peer's programs and buffers
// made in it) is timed once and printed.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "elapsed.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/texture.h"  // Required for: TEXTURE_KEEP_ALPHA
#include "scene/particlebanks.h"
#include "scene/qel.h"
#include "scene_gl_pairs.h"
#include "script/program.h"  // Required for: Variable
#include "scriptapi/world/emitters.h"
#include "scriptapi/world/particledraw.h"
#include "scriptapi/world/particlelayers.h"
#include "scriptapi/world/particles.h"
#include "scriptapi/world/petals.h"
#include "scriptapi/world/worldtab.h"

namespace {

const int kSide = 512, kTexture = 16, kFire = 10000, kGrid = 10;
const int kFireSlot = 0, kGrassSlot = 1, kFireTexture = 5, kGroundTexture = 3, kGrassTexture = 6;
const float kClear = 0.25f, kZFar = 10000;
const float kGridStep = 10.12f;  // 101.2 x 101.2: 500 blades a face, 200 faces
const CVector kFireEye{0, 0, -400}, kGrassEye{50.6f, -40, -30};

SceneGLDevice Device;

// The fire texture: white, alpha falling from the centre to the border.
std::vector<char> FireTexels() {
  std::vector<char> t((size_t)kTexture * kTexture * 4);
  for (int j = 0; j < kTexture; ++j)
    for (int i = 0; i < kTexture; ++i) {
      const float dx = (float)i - 7.5f, dy = (float)j - 7.5f, d = sqrtf(dx * dx + dy * dy) / 8.0f;
      char* p = &t[((size_t)j * kTexture + i) * 4];
      p[0] = p[1] = p[2] = (char)255;
      p[3] = (char)(d >= 1 ? 0 : (int)(255 * (1 - d)));
    }
  return t;
}

// The blade texture: a green blade in the middle columns, fully opaque or fully
// clear (no texel between), so that the alpha test keeps the same texels on both sides.
std::vector<char> BladeTexels() {
  std::vector<char> t((size_t)kTexture * kTexture * 4);
  for (int j = 0; j < kTexture; ++j)
    for (int i = 0; i < kTexture; ++i) {
      const int half = 1 + j / 4;
      const bool in = i >= 8 - half && i < 8 + half;
      char* p = &t[((size_t)j * kTexture + i) * 4];
      p[0] = (char)(40 + 8 * j), p[1] = (char)(120 + 8 * j), p[2] = (char)30, p[3] = (char)(in ? 255 : 0);
    }
  return t;
}

CMatrix ViewOf(const CVector& eye, const CVector& target) {
  CMatrix view;
  view.View(eye, target - eye, 0);
  return view;
}

// One frame of ours: cleared, the view set, slot n drawn as the scene draws it.
void DrawOurs(int slot, const CVector& eye, const CVector& target) {
  Scene.Camera = eye;
  Render.BEGIN();
  Render.SetParams(9, 13);
  Render.SetViewport(0, 0, kSide, kSide);
  Render.ClearVideoAndZBuffer(kClear, kClear, kClear, 1);
  Render.SetProjection();
  Render.LoadViewMatrix(ViewOf(eye, target));
  drawParticles(slot);
  Render.END();
}

void BM_Particles_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  const bool grass = state.range(0) != 0;
  for (auto _ : state) {
    if (grass) DrawOurs(kGrassSlot, kGrassEye, CVector{50.6f, 0, 50.6f});
    else DrawOurs(kFireSlot, kFireEye, CVector{0, 0, 0});
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (grass ? pParticules[kGrassSlot]->count : kFire));
}

// ---- Peer: the same particles through plain GL ----

// The camera as a plain GL program keeps it: view, projection and screen
// matrices (row vectors, p M), the quads' size factor and aspect, the near plane;
// the blades' side vectors and their scale.
struct PeerCamera {
  float view[16], proj[16], screen[16], viewproj[16];
  float size = 0, aspect = 1, zNear = 0;
  float tangent[3], binormal[3];
};

struct PeerGL {
  GLuint fireProgram = 0, grassProgram = 0, fireVertexArray = 0, fireBuffer = 0, fireIndices = 0;
  GLuint grassVertexArray = 0, grassBuffer = 0, grassIndices = 0, fireTexture = 0, grassTexture = 0;
  GLuint fbo = 0, colour = 0, depth = 0;
  GLint grassViewProj = -1, grassTangent = -1, grassBinormal = -1, grassScale = -1, grassReference = -1;
  GLsizei grassIndexCount = 0;
  PeerCamera fire, grass;
  // The fire particles: position, radius, colour and alpha, copied from the system.
  std::vector<float> particles;
  std::vector<float> vertices;  // four vertices a quad: x y z, r g b a, u v
};
PeerGL Peer;

const char* const kFireVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec4 colour;\n"
    "layout(location = 2) in vec2 uv;\n"
    "out vec4 shade;\n"
    "out vec2 at;\n"
    "void main() {\n"
    "  gl_Position = vec4(position.x * (2.0 / 512.0) - 1.0, 1.0 - position.y * (2.0 / 512.0), position.z, 1.0);\n"
    "  shade = colour;\n"
    "  at = uv;\n"
    "}\n";
// Both programs: the texel times the vertex colour.
const char* const kModulateFragment =
    "#version 330 core\n"
    "uniform sampler2D Tex;\n"
    "in vec4 shade;\n"
    "in vec2 at;\n"
    "out vec4 result;\n"
    "void main() { result = texture(Tex, at) * shade; }\n";
// The blades' fragments: modulated, those under the particle path's alpha
// reference discarded.
const char* const kAlphaTestFragment =
    "#version 330 core\n"
    "uniform sampler2D Tex;\n"
    "uniform float reference;\n"
    "in vec4 shade;\n"
    "in vec2 at;\n"
    "out vec4 result;\n"
    "void main() {\n"
    "  result = texture(Tex, at) * shade;\n"
    "  if (result.a < reference) discard;\n"
    "}\n";
const char* const kGrassVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec4 colour;\n"
    "layout(location = 2) in vec2 corner;\n"
    "layout(location = 3) in vec2 extent;\n"
    "uniform mat4 VIEWPROJ;\n"
    "uniform vec3 tangent;\n"
    "uniform vec3 binormal;\n"
    "uniform float scale;\n"
    "out vec4 shade;\n"
    "out vec2 at;\n"
    "void main() {\n"
    "  vec2 cc = corner * extent;\n"
    "  vec3 p = position + scale * (cc.x * tangent + cc.y * binormal);\n"
    "  gl_Position = VIEWPROJ * vec4(p, 1.0);\n"
    "  shade = colour;\n"
    "  at = vec2(0.5) + vec2(0.48) * corner;\n"
    "}\n";

void Row(const float* p, const float* m, float* out, float w) {
  out[0] = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + w * m[12];
  out[1] = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + w * m[13];
  out[2] = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + w * m[14];
  out[3] = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + w * m[15];
}

// A view-space point through the projection and the screen matrix, each followed
// by its divide.
void ToScreen(const PeerCamera& c, const float* v, float* q) {
  float a[4], b[4];
  Row(v, c.proj, a, 1);
  if (a[3] != 0) a[0] /= a[3], a[1] /= a[3], a[2] /= a[3];
  Row(a, c.screen, b, 1);
  if (b[3] != 0) b[0] /= b[3], b[1] /= b[3], b[2] /= b[3];
  memcpy(q, b, sizeof b);
}

// The peer's quads of the fire particles for this frame, drawn as one buffer.
void DrawPeerFire() {
  const PeerCamera& c = Peer.fire;
  const float half = kSide * 0.5f;
  int quads = 0;
  float* out = Peer.vertices.data();
  for (size_t i = 0; i + 8 <= Peer.particles.size(); i += 8) {
    const float* p = &Peer.particles[i];
    float v[4];
    Row(p, c.view, v, 1);
    const float d = v[2];
    if (!(d > c.zNear && d < kZFar)) continue;
    float q[4], nearer[3] = {v[0], v[1], d - 0.25f}, qn[4];
    ToScreen(c, v, q);
    ToScreen(c, nearer, qn);
    const float hh = p[3] * c.size / d, hw = hh * c.aspect;
    const float x0 = (q[0] - half) * 1 + half - hw, y0 = (q[1] - half) * 1 + half - hh;
    const float w = 2 * hw, h = 2 * hh;
    if (!(fabsf(w) >= 1) || !(fabsf(h) >= 1) || x0 + w < 0 || y0 + h < 0 || x0 > kSide || y0 > kSide) continue;
    const float z = 0.5f - 0.5f * qn[2];
    const float cx[4] = {x0, x0 + w, x0 + w, x0}, cy[4] = {y0, y0, y0 + h, y0 + h};
    const float u[4] = {0, 1, 1, 0}, t[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
      const float vertex[9] = {cx[k], cy[k], z, p[4], p[5], p[6], p[7], u[k], t[k]};
      memcpy(out, vertex, sizeof vertex);
      out += 9;
    }
    ++quads;
  }
  BeginPeerFrame(Peer.fbo, kSide, kClear);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(Peer.fireProgram);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, Peer.fireTexture);
  glBindSampler(0, 0);
  glBindVertexArray(Peer.fireVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, Peer.fireBuffer);
  glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)quads * 4 * 9 * 4, Peer.vertices.data());
  glDrawElements(GL_TRIANGLES, 6 * quads, GL_UNSIGNED_INT, nullptr);
  glDepthMask(GL_TRUE);
}

// The blades: one draw of the whole buffer.
void DrawPeerGrass() {
  const PeerCamera& c = Peer.grass;
  BeginPeerFrame(Peer.fbo, kSide, kClear);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glUseProgram(Peer.grassProgram);
  glUniformMatrix4fv(Peer.grassViewProj, 1, GL_FALSE, c.viewproj);
  glUniform3fv(Peer.grassTangent, 1, c.tangent);
  glUniform3fv(Peer.grassBinormal, 1, c.binormal);
  glUniform1f(Peer.grassScale, 0.625f);
  glUniform1f(Peer.grassReference, 128.0f / 255.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, Peer.grassTexture);
  glBindSampler(0, 0);
  glBindVertexArray(Peer.grassVertexArray);
  glDrawElements(GL_TRIANGLES, Peer.grassIndexCount, GL_UNSIGNED_INT, nullptr);
}

void BM_Particles_Peer(benchmark::State& state) {
  const bool grass = state.range(0) != 0;
  {
    SavedGLState saved;
    for (auto _ : state) {
      if (grass) DrawPeerGrass();
      else DrawPeerFire();
      glFinish();
    }
  }
  duzod::gl::Dev().Invalidate();
  state.SetItemsProcessed(state.iterations() * (grass ? pParticules[kGrassSlot]->count : kFire));
}

GLuint Program(const char* vertex, const char* fragment) {
  const GLuint p = LinkGLProgram(vertex, fragment, "particles_gl_bench");
  if (!p) return 0;
  glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "Tex"), 0);
  return p;
}

// A texture as ours samples it: bilinear, repeating.
GLuint PeerTexture(const std::vector<char>& texels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexture, kTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

// The quads' index buffer of the bound vertex array: (u, u + 1, u + 2), (u, u + 2, u + 3).
GLuint QuadIndices(int quads, bool blades) {
  std::vector<GLuint> indices((size_t)quads * 6);
  for (int q = 0; q < quads; ++q) {
    const GLuint u = (GLuint)(4 * q);
    const GLuint plain[6] = {u, u + 1, u + 2, u, u + 2, u + 3}, blade[6] = {u, u + 2, u + 1, u, u + 3, u + 2};
    memcpy(&indices[(size_t)q * 6], blades ? blade : plain, sizeof plain);
  }
  GLuint b = 0;
  glGenBuffers(1, &b);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  return b;
}

bool MakePeerFire() {
  Peer.fireProgram = Program(kFireVertex, kModulateFragment);
  Peer.fireTexture = PeerTexture(FireTexels());
  glGenVertexArrays(1, &Peer.fireVertexArray);
  glBindVertexArray(Peer.fireVertexArray);
  glGenBuffers(1, &Peer.fireBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, Peer.fireBuffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)kFire * 4 * 9 * 4, nullptr, GL_STREAM_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 36, (const void*)12);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 36, (const void*)28);
  for (GLuint k = 0; k < 3; ++k) glEnableVertexAttribArray(k);
  Peer.fireIndices = QuadIndices(kFire, false);
  Peer.vertices.resize((size_t)kFire * 4 * 9);
  return Peer.fireProgram != 0 && MakePeerTarget(kSide, &Peer.colour, &Peer.depth, &Peer.fbo);
}

// The blades' vertices from the system's records, in its order: position, colour
// (alpha 1), corner and extent (0.5 R, -2 R) or (0.5 R, 0).
bool MakePeerGrass(const particules* s) {
  Peer.grassProgram = Program(kGrassVertex, kAlphaTestFragment);
  if (!Peer.grassProgram) return false;
  Peer.grassViewProj = glGetUniformLocation(Peer.grassProgram, "VIEWPROJ");
  Peer.grassTangent = glGetUniformLocation(Peer.grassProgram, "tangent");
  Peer.grassBinormal = glGetUniformLocation(Peer.grassProgram, "binormal");
  Peer.grassScale = glGetUniformLocation(Peer.grassProgram, "scale");
  Peer.grassReference = glGetUniformLocation(Peer.grassProgram, "reference");
  Peer.grassTexture = PeerTexture(BladeTexels());
  std::vector<float> v((size_t)s->count * 4 * 11);
  for (int k = 0; k < s->count; ++k) {
    const particule& p = s->particles[k];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float side = 0.5f * p.radius, up[4] = {-2 * p.radius, -2 * p.radius, 0, 0};
    for (int c = 0; c < 4; ++c) {
      const float vertex[11] = {p.pos.x, p.pos.y, p.pos.z, p.r, p.g, p.b, 1, corners[c][0], corners[c][1], side,
                                up[c]};
      memcpy(&v[((size_t)k * 4 + c) * 11], vertex, sizeof vertex);
    }
  }
  glGenVertexArrays(1, &Peer.grassVertexArray);
  glBindVertexArray(Peer.grassVertexArray);
  glGenBuffers(1, &Peer.grassBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, Peer.grassBuffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(v.size() * 4), v.data(), GL_STATIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 44, nullptr);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 44, (const void*)12);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 44, (const void*)28);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 44, (const void*)36);
  for (GLuint k = 0; k < 4; ++k) glEnableVertexAttribArray(k);
  Peer.grassIndices = QuadIndices(s->count, true);
  Peer.grassIndexCount = 6 * s->count;
  return true;
}

// The camera of a frame of ours, read once from the renderer after that frame.
PeerCamera CameraOf(const CVector& eye, const CVector& target) {
  PeerCamera c;
  const CMatrix view = ViewOf(eye, target);
  memcpy(c.view, view.m, sizeof c.view);
  memcpy(c.proj, Render.proj.m, sizeof c.proj);
  memcpy(c.screen, Render.screen.m, sizeof c.screen);
  // The blades' camera in OpenGL's forms (y up, OpenGL's depth range), as the
  // renderer keeps them after the frame.
  const CMatrix vp = Render.apiView * Render.apiProj;
  memcpy(c.viewproj, vp.m, sizeof c.viewproj);
  c.size = ParticlesSize(&Render, (float)kSide, &c.aspect);
  c.zNear = Render.zNear;
  const CMatrix inverse = view.Inverse4x4();
  CVector axis{-inverse.m[8], -inverse.m[9], -inverse.m[10]};
  axis.Normalise();
  const CVector t = CVector{0, 0, 0}.Base(axis, 1), b = CVector{0, 0, 0}.Base(axis, 0);
  c.tangent[0] = t.x, c.tangent[1] = t.y, c.tangent[2] = t.z;
  c.binormal[0] = b.x, c.binormal[1] = b.y, c.binormal[2] = b.z;
  return c;
}

// Our frame, read back from the window.
std::vector<unsigned char> OurFrame(bool grass, double* ms) {
  OurRenderer scope(Device);
  const auto start = std::chrono::steady_clock::now();
  if (grass) DrawOurs(kGrassSlot, kGrassEye, CVector{50.6f, 0, 50.6f});
  else DrawOurs(kFireSlot, kFireEye, CVector{0, 0, 0});
  glFinish();
  if (ms) *ms = MillisSince(start);
  return OurWindowFrame(kSide);
}

// The two frames alike: pixels within 1 (rows in either order), all but at most
// 1 % of the drawn ones (quad edges and depth ties: each side rounds its own
// corners and depths), and the particles drawn.
bool SameFrames(const std::vector<unsigned char>& ours, const std::vector<unsigned char>& peer, const char* what) {
  if (ours.size() != peer.size() || ours.empty()) {
    fprintf(stderr, "particles_gl_bench: %s: no frame\n", what);
    return false;
  }
  bool flip = false;
  const FrameDifference f = CloserOrientation(ours, peer, kSide, 1, &flip);
  const long drawn = PixelsOffGrey(ours, kClear);
  printf("particles_gl_bench: %s: %ld pixels drawn, %ld differ by more than 1 (worst %ld), %ld not equal, rows %s\n",
         what, drawn, f.over, f.worst, f.inexact, flip ? "turned over" : "in order");
  return f.over * 100 <= drawn && drawn >= (long)kSide * kSide / 20;
}

// The fire particles: a 100 x 100 lattice across the view at depths 0 to 20,
// coloured by place, as petalsAddFire leaves them (never stepped).
void FillFire() {
  Variable a[2];
  for (Variable& v : a) v.owns = 0;
  a[0].ival = kFireSlot, a[1].ival = kFire;
  script_init(a);
  particules* s = pParticules[kFireSlot];
  for (int i = 0; i < kFire; ++i) {
    const float x = (float)(i % 100) - 49.5f, y = (float)(i / 100) - 49.5f, z = (float)((i * 7) % 21);
    addfire(s, 2.5f * x, 2.5f * y, z, 0.1f + 0.004f * (float)(i % 100), 0.3f, 0.5f - 0.004f * (float)(i / 100),
            kFireTexture);
  }
  Peer.particles.clear();
  for (int i = 0; i < s->count; ++i) {
    const particule& p = s->particles[i];
    const float f[8] = {p.pos.x, p.pos.y, p.pos.z, p.radius, p.r, p.g, p.b, s->alpha * p.alpha};
    Peer.particles.insert(Peer.particles.end(), f, f + 8);
  }
}

// A flat grid of 10 x 10 quads (ground texture) as world object 0, and the blades
// petalsCreateFurOrGrass grows on it.
bool GrowGrass() {
  CObject3D* o = new CObject3D;
  const int n = kGrid + 1;
  o->Init(n * n, 2 * kGrid * kGrid);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      o->Vertices[z * n + x].Stok = o->Vertices[z * n + x].Calc = CVector{x * kGridStep, 0, z * kGridStep};
  int f = 0;
  for (int z = 0; z < kGrid; ++z)
    for (int x = 0; x < kGrid; ++x) {
      const int a = z * n + x, b = a + 1, c = a + n, d = c + 1;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(b, c, d);
    }
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = kGroundTexture;
  o->Impostor = -1;
  o->CalculateOptimalRadius();
  Scene.World[Scene.nbWorld++] = o;
  Scene.DayLightColor.Init(1, 1, 1);
  Variable a[4];
  for (Variable& v : a) v.owns = 0;
  a[0].ival = kGrassSlot, a[1].ival = 0, a[2].ival = kGroundTexture, a[3].ival = kGrassTexture;
  script_create_fur_or_grass(a);
  const particules* s = pParticules[kGrassSlot];
  return s && s->count == 2 * kGrid * kGrid * 500 && s->vb;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "particles_gl_bench", &Render)) return;
  {
    OurRenderer scope(Device);
    Scene.Renderer = &Render;
    ActualScene = &Scene;
    LoadWorldTab(nullptr, 0);
    setParticulesEngine();
    Scene.ZFarParticles = kZFar;
    std::vector<char> fire = FireTexels(), blades = BladeTexels();
    Render.CreateTexture(kFireTexture, kTexture, kTexture, fire.data(), kTexture, kTexture, TEXTURE_KEEP_ALPHA);
    Render.CreateTexture(kGrassTexture, kTexture, kTexture, blades.data(), kTexture, kTexture, TEXTURE_KEEP_ALPHA);
    Render.drawOn = 1;
    FillFire();
    const auto start = std::chrono::steady_clock::now();
    if (!GrowGrass()) {
      fprintf(stderr, "particles_gl_bench: petalsCreateFurOrGrass grew no 100,000 blades\n");
      exit(1);
    }
    printf("particles_gl_bench: petalsCreateFurOrGrass of 100,000 blades (static buffer included): %.1f ms\n",
           MillisSince(start));
  }
  // First frames: ours with the particle effects compiled on first use (the static
  // buffer reaches the device in it); the peer's with its programs, textures and
  // buffers made.
  double firstOurs[2] = {}, firstPeer[2] = {};
  std::vector<unsigned char> ours[2], peer[2];
  bool made = true;
  for (int k = 0; k < 2; ++k) {
    ours[k] = OurFrame(k == 1, &firstOurs[k]);
    {
      OurRenderer scope(Device);
      (k == 1 ? Peer.grass : Peer.fire) = k == 1 ? CameraOf(kGrassEye, CVector{50.6f, 0, 50.6f})
                                                 : CameraOf(kFireEye, CVector{0, 0, 0});
    }
    SavedGLState saved;
    const auto start = std::chrono::steady_clock::now();
    made = made && (k == 1 ? MakePeerGrass(pParticules[kGrassSlot]) : MakePeerFire());
    if (k == 1) DrawPeerGrass();
    else DrawPeerFire();
    glFinish();
    firstPeer[k] = MillisSince(start);
  }
  duzod::gl::Dev().Invalidate();
  if (!made || glGetError() != GL_NO_ERROR) {
    fprintf(stderr, "particles_gl_bench: the plain GL side cannot be set up\n");
    exit(1);
  }
  for (int k = 0; k < 2; ++k) {
    peer[k] = ReadPeerFrame(Peer.fbo, kSide, [k] { k == 1 ? DrawPeerGrass() : DrawPeerFire(); });
    duzod::gl::Dev().Invalidate();
  }
  // Each pair is timed only when its two frames agree.
  const bool same[2] = {SameFrames(ours[0], peer[0], "10,000 fire particles vs one buffer"),
                        SameFrames(ours[1], peer[1], "100,000 grass blades vs one glDrawElements")};
  const char* labels[2] = {"10,000 fire particles of one system (moving path) vs a plain GL loop (one buffer)",
                           "100,000 grass blades (static path) vs one glDrawElements"};
  const double goals[2] = {2.0, 1.5};
  benchmark::RegisterBenchmark("BM_Particles_Ours", BM_Particles_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Particles_Peer", BM_Particles_Peer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
  for (int k = 0; k < 2; ++k)
    if (!same[k]) {
      fprintf(stderr, "particles_gl_bench: %s: the frames differ\n", labels[k]);
      exit(1);
    }
  for (int k = 0; k < 2; ++k) {
    printf("particles_gl_bench: first frame, %s: ours %.3f ms, plain GL %.3f ms, ratio %.2f\n", labels[k],
           firstOurs[k], firstPeer[k], firstOurs[k] / firstPeer[k]);
    const std::string arg = "/" + std::to_string(k);
    AddPair(labels[k], "BM_Particles_Ours" + arg, "BM_Particles_Peer" + arg, goals[k]);
  }
}

BenchSetup setup(Setup);

}  // namespace
