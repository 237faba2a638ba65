// Lightning bolts on the editor's Duzod renderer over the OpenGL device (Mesa's 3.3
// core profile on a surfaceless EGL context), each side timed to glFinish on the
// main thread: a bank of 512 bolts drawn by AffThunderBolts (a new shape for every
// bolt by midpoint displacement, its strip copied into the bolt buffer and drawn
// with the diffuse effect) beside a plain GL loop that computes the same shapes
// from the same random table and, per bolt, writes the 28 vertices into one buffer
// object with glBufferSubData and draws the 52 triangles with glDrawElements, with
// the program, constants, texture and states our first draw ran with (read from
// the device once). Both frames start from the same table positions and are
// compared before timing; both sides' first frames are timed once and printed
// (ours builds the effect's pipeline on this device in its first frame; the peer
// runs the program that built).
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <chrono>
#include <utility>
#include <vector>

#include "foundation/globals.h"
#include "foundation/random.h"
#include "pairs.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/builtin_effects.h"
#include "scene/fogbolts.h"
#include "scene/qel.h"
#include "scene_gl_pairs.h"

namespace {

const int kSide = 256;
const int kBolts = 512;
const CVector kCamera{0, 0, -20}, kTarget{0, 0, 0};

SceneGLDevice Device;
C3DAPI*& Api = Device.api;
QEL* Q = nullptr;

// Our side's globals while it draws: the device's renderer and interface, the
// scene drawn (bound to that interface) and the camera. The built-in effects
// belong to the device of the first interface that set up video (an earlier
// pair's): the diffuse effect's program is given a slot on this device too, and
// the effect carries that slot while our side draws here.
int DiffuseSlot = -1;
struct OurBolts {
  OurRenderer renderer{Device};
  int slot = effect_hll_diffuse.effect_slot;
  QEL* scene = ActualScene;
  CVector camera = ::Camera, target = ::Target;
  OurBolts() {
    effect_hll_diffuse.effect_slot = DiffuseSlot;
    ActualScene = Q;
    ::Camera = kCamera;
    ::Target = kTarget;
  }
  ~OurBolts() {
    effect_hll_diffuse.effect_slot = slot;
    ActualScene = scene;
    ::Camera = camera;
    ::Target = target;
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// ---- Ours ----

// 512 upright bolts in 16 rows of 32 across the view, their alphas 0.25 to 1, one
// texture.
bool PrepareOurs() {
  OurRenderer scope(Device);
  DiffuseSlot = MTLSetProgramVertexBuffer(&effect_hll_diffuse);
  if (DiffuseSlot < 0) return false;
  Q = new QEL;
  Q->Renderer = Api;
  static char texels[4 * 4 * 4];
  for (int i = 0; i < 16; ++i) {
    texels[4 * i] = (char)120, texels[4 * i + 1] = (char)140, texels[4 * i + 2] = (char)250;
    texels[4 * i + 3] = (char)255;
  }
  Api->CreateTexture(0, 4, 4, texels, 4, 4, 0);
  Api->SetViewport(0, 0, kSide, kSide);
  Api->SetProjectionFov(60);
  CMatrix view;
  view.View(kCamera, kTarget - kCamera, 0);
  Api->LoadViewMatrix(view);
  GenereThunderBolt();
  ThunderBoltBank& bank = BanksOfThunderBolts[0];
  bank.ResetThunder();
  Position_random = 0;
  for (int k = 0; k < kBolts; ++k) {
    const int column = k % 32, row = k / 32;
    const float x = -10 + (float)column * 20 / 31, z = (float)row * 0.5f;
    const CVector a{x, 8, z}, b{x + 0.5f * (float)(row % 3 - 1), -8, z};
    if (bank.AddThunder(a, b, 0) != k) return false;
    bank.AlphaThunder(k, 0.25f + 0.25f * (float)(k % 4));
    // Spread the bolts' starting positions over the table.
    bank.bolts[k].random_position = (k * 37) % THUNDERBOLT_RANDOM;
  }
  return true;
}

void DrawOurs() {
  Api->BEGIN();
  Api->SetParams(9, 13);
  Api->SetViewport(0, 0, kSide, kSide);
  Api->ClearVideoAndZBuffer(0, 0, 0, 1);
  Api->SetParams(4, 5);  // as the frame leaves the facing before the bolts
  BanksOfThunderBolts[0].AffThunderBolts();
  Api->END();
}

void BM_ThunderBolts_Ours(benchmark::State& state) {
  OurBolts scope;
  for (auto _ : state) {
    DrawOurs();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kBolts);
}

// ---- Peer: the same shapes through plain GL ----

struct PeerBolt {
  CVector a, b;
  float alpha;
  int position;
};
std::vector<PeerBolt> PeerBolts;
int PeerTable[THUNDERBOLT_RANDOM];
CVector PeerPoints[THUNDERBOLT_POINTS];
int PeerPosition = 0;

GLuint PeerProgram = 0, PeerVertexArray = 0, PeerBuffers[2] = {}, PeerFbo = 0, PeerColour = 0, PeerDepth = 0;
std::vector<std::pair<GLuint, GLuint>> PeerBlocks;  // binding point, buffer
std::vector<std::array<GLuint, 3>> PeerTextures;    // unit, texture, sampler
ReplayStates PeerStates;
GLsizei Stride = 0;
unsigned PositionAt = 0, ColourAt = 0, MapAt = 0;  // floats into a vertex
std::vector<float> PeerVertices;

// Midpoint displacement over the table: two values a split, the midpoint moved by
// (value % 100 - 50) x 0.0025 of the span along the two unit vectors across it.
void PeerSplit(int i, int j, const CVector& p, const CVector& q) {
  if (i == j) return;
  const CVector pq = q - p;
  const float l2 = pq.Norme2();
  const float l = l2 < 1.17549435e-38f ? 0.0f : sqrtf(l2);
  const float c = 0.0025f * l;
  const int r1 = PeerTable[PeerPosition], r2 = PeerTable[(PeerPosition + 1) % THUNDERBOLT_RANDOM];
  PeerPosition = (PeerPosition + 2) % THUNDERBOLT_RANDOM;
  const float g1 = (float)(r1 % 100 - 50) * c, g2 = (float)(r2 % 100 - 50) * c;
  const CVector d = l > 0 ? pq / l : CVector{0, 0, 0};
  CVector s1, s2;
  s1.Base(d, 0);
  s2.Base(d, 1);
  PeerPoints[i] = p;
  PeerPoints[j] = q;
  if (j - i < 2) return;
  const int m = (i + j) / 2;
  const CVector mid = (p + q) / 2 + s1 * g1 + s2 * g2;
  PeerSplit(i, m, p, mid);
  PeerSplit(m, j, mid, q);
}

void DrawPeer() {
  glBindFramebuffer(GL_FRAMEBUFFER, PeerFbo);
  glViewport(0, 0, kSide, kSide);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  GLFrameReplay::Apply(PeerStates);
  glViewport(0, 0, kSide, kSide);
  glUseProgram(PeerProgram);
  for (const auto& b : PeerBlocks) glBindBufferBase(GL_UNIFORM_BUFFER, b.first, b.second);
  for (const auto& t : PeerTextures) {
    glActiveTexture(GL_TEXTURE0 + t[0]);
    glBindTexture(GL_TEXTURE_2D, t[1]);
    glBindSampler(t[0], t[2]);
  }
  glBindVertexArray(PeerVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, PeerBuffers[0]);
  CVector n = kCamera - kTarget;
  n.Normalise();
  CVector s;
  s.Base(n, 1);
  float* v = PeerVertices.data();
  const size_t floats = (size_t)Stride / 4;
  for (PeerBolt& bolt : PeerBolts) {
    PeerPosition = bolt.position;
    PeerSplit(0, THUNDERBOLT_POINTS - 1, bolt.a, bolt.b);
    bolt.position = PeerPosition;
    const float w = (bolt.b - bolt.a).Norme() / 70.0f;
    for (int k = 0; k < THUNDERBOLT_VERTICES; ++k) {
      const CVector p = k & 1 ? PeerPoints[k / 2] + s * w : PeerPoints[k / 2] - s * w;
      float* x = v + (size_t)k * floats;
      x[PositionAt] = p.x, x[PositionAt + 1] = p.y, x[PositionAt + 2] = p.z;
      x[ColourAt] = x[ColourAt + 1] = x[ColourAt + 2] = 1, x[ColourAt + 3] = bolt.alpha;
      x[MapAt] = (float)(k & 1), x[MapAt + 1] = 1.0f / 3;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)Stride * THUNDERBOLT_VERTICES, v);
    glDrawElements(GL_TRIANGLES, 3 * THUNDERBOLT_TRIANGLES, GL_UNSIGNED_INT, nullptr);
  }
}

void BM_ThunderBolts_Peer(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      DrawPeer();
      glFinish();
    }
  }
  duzod::gl::Dev().Invalidate();
  state.SetItemsProcessed(state.iterations() * (int64_t)kBolts);
}

// From one recorded frame of ours: the program, uniform block bytes, textures,
// states and vertex layout of the first bolt drawn; the peer's own buffers, target
// and copy of the bolts and the table.
bool PreparePeer(const GLFrameReplay& recorded) {
  const ReplayStep* first = nullptr;
  for (const ReplayStep& s : recorded.Steps())
    if (!s.clear) {
      first = &s;
      break;
    }
  if (!first || recorded.Draws() != (size_t)kBolts || first->count != 3 * THUNDERBOLT_TRIANGLES) return false;
  PeerProgram = first->program;
  PeerStates = recorded.States(first->states);
  PeerTextures = first->textures;
  const ReplayLayout& layout = recorded.Layout(first->layout);
  for (const ReplayAttribute& a : layout.attributes) {
    if (!a.enabled) continue;
    if (a.type != GL_FLOAT || a.pointer % 4) return false;
    Stride = a.stride;
    const unsigned at = (unsigned)(a.pointer / 4);
    if (a.size == 3) PositionAt = at;
    else if (a.size == 4) ColourAt = at;
    else if (a.size == 2) MapAt = at;
    else return false;
  }
  if (Stride < 36) return false;

  SavedGLState saved;
  for (const auto& b : first->blocks) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_UNIFORM_BUFFER, name);
    glBufferData(GL_UNIFORM_BUFFER, (GLsizeiptr)b.second.size(), b.second.data(), GL_STATIC_DRAW);
    PeerBlocks.push_back({b.first, name});
  }
  glGenVertexArrays(1, &PeerVertexArray);
  glBindVertexArray(PeerVertexArray);
  glGenBuffers(2, PeerBuffers);
  glBindBuffer(GL_ARRAY_BUFFER, PeerBuffers[0]);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)Stride * THUNDERBOLT_VERTICES, nullptr, GL_DYNAMIC_DRAW);
  for (GLuint k = 0; k < 16; ++k) {
    const ReplayAttribute& a = layout.attributes[k];
    if (!a.enabled) continue;
    glVertexAttribPointer(k, a.size, GL_FLOAT, (GLboolean)a.normalized, Stride, (const void*)a.pointer);
    glEnableVertexAttribArray(k);
  }
  // The strip's triangles, both windings of every segment, as the program builds them.
  std::vector<GLuint> indices;
  for (int i = 0; i < THUNDERBOLT_POINTS - 1; ++i) {
    const GLuint c = (GLuint)(2 * i);
    const GLuint quad[2][4] = {{c, c + 1, c + 3, c + 2}, {c + 1, c, c + 2, c + 3}};
    for (const auto& q : quad) indices.insert(indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, PeerBuffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  PeerVertices.assign((size_t)Stride / 4 * THUNDERBOLT_VERTICES, 0.0f);

  initrandom();
  for (int& v : PeerTable) v = staticrandom();
  return MakePeerTarget(kSide, &PeerColour, &PeerDepth, &PeerFbo) && glGetError() == GL_NO_ERROR;
}

// The bolts' state for the peer, as ours now holds it.
void CopyBolts() {
  PeerBolts.clear();
  const ThunderBoltBank& bank = BanksOfThunderBolts[0];
  for (int k = 0; k < bank.count; ++k)
    PeerBolts.push_back({bank.bolts[k].A, bank.bolts[k].B, bank.bolts[k].alpha, bank.bolts[k].random_position});
}

// Before timing: the first frame of ours, timed; one recorded frame for the peer's
// settings; then a frame of each side from the same table positions (the peer's
// first, timed), compared within 2 in every channel over a frame that the bolts
// light in part.
bool CheckFrames() {
  double oursFirst = 0, peerFirst = 0;
  {
    OurBolts scope;
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    DrawOurs();
    glFinish();
    oursFirst = Seconds(start);
  }
  GLFrameReplay recorded;
  {
    OurBolts scope;
    recorded.Record(Device.renderer, DrawOurs);
  }
  if (!PreparePeer(recorded)) {
    fprintf(stderr, "thunderbolts_gl_bench: the plain GL side cannot be set up\n");
    return false;
  }
  CopyBolts();
  std::vector<unsigned char> ours;
  {
    OurBolts scope;
    DrawOurs();
    unsigned char* p = MTLGetRawScreen();
    if (p && MTL_primary_x == kSide && MTL_primary_y == kSide) ours.assign(p, p + (size_t)kSide * kSide * 4);
    free(p);
  }
  std::vector<unsigned char> peer = ReadPeerFrame(PeerFbo, kSide, [&] {
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    DrawPeer();
    glFinish();
    peerFirst = Seconds(start);
  });
  duzod::gl::Dev().Invalidate();
  if (ours.size() != peer.size()) {
    fprintf(stderr, "thunderbolts_gl_bench: no frame from the bolts\n");
    return false;
  }
  // The window's rows and the peer's framebuffer rows may run either way.
  const FrameDifference straight = CompareFrames(ours, peer, kSide, 3, 2, false);
  const FrameDifference flipped = CompareFrames(ours, peer, kSide, 3, 2, true);
  const bool flip = flipped.over < straight.over;
  const FrameDifference& f = flip ? flipped : straight;
  if (f.over || f.lit < kSide * kSide / 16) {
    fprintf(stderr, "thunderbolts_gl_bench: the frames differ at %ld pixels (worst %ld), %ld lit\n", f.over, f.worst,
            f.lit);
    return false;
  }
  printf("thunderbolts_gl_bench: frames equal within 2 (worst %ld, %ld pixels not exact, rows %s), %ld of %d "
         "pixels lit\n",
         f.worst, f.inexact, flip ? "turned over" : "in order", f.lit, kSide * kSide);
  printf("thunderbolts_gl_bench: first frame, AffThunderBolts of 512 bolts: ours %.3f ms, plain GL %.3f ms, "
         "ratio %.2f\n",
         oursFirst * 1e3, peerFirst * 1e3, peerFirst > 0 ? oursFirst / peerFirst : 0.0);
  return true;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "thunderbolts_gl_bench")) return;
  OurRenderer scope(Device);
  // The random tables start the shared cursor over: the other pairs get it back.
  const int cursor = pos_RAND;
  const bool ready = PrepareOurs() && CheckFrames();
  pos_RAND = cursor;
  if (!ready) {
    fprintf(stderr, "thunderbolts_gl_bench: the bolt frames cannot be compared\n");
    return;
  }
  benchmark::RegisterBenchmark("BM_ThunderBolts_Ours", BM_ThunderBolts_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ThunderBolts_Peer", BM_ThunderBolts_Peer)->Unit(benchmark::kMillisecond);
  // Ours: AffThunderBolts of 512 bolts; peer: the plain GL loop of the same strips. Target 1.5x.
  AddPair("AffThunderBolts, 512 bolts, vs a plain GL loop (glBufferSubData and glDrawElements per bolt)",
          "BM_ThunderBolts_Ours", "BM_ThunderBolts_Peer", 1.5);
}

BenchSetup setup(Setup);

}  // namespace
