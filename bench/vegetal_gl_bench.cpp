// The editor's frame of 1,000 default trees sharing one generated tree (its four
// level buffers drawn with the leaf effect, every slot alike) on the Duzod
// renderer over the OpenGL device (Mesa's 3.3 core profile on a surfaceless EGL
// context), beside a plain GL loop over the same buffers with the one program
// (the frame's GL work recorded once and issued again as raw GL,
// GLFrameReplay). Both sides are timed to glFinish; the two windows are
// compared before timing.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "default_tree.h"
#include "pairs.h"
#include "render/api.h"
#include "scene_gl_pairs.h"
#include "world/vegetal.h"

namespace {

const int kSide = 512;
const int kTrees = 1000;

SceneGLDevice Device;
C3DAPI*& Api = Device.api;
CVegetalParams Params = {};
std::vector<CVegetal*> Trees;
GLFrameReplay Replay;
const CVector kCamera = {0, -12, -60}, kLight = {0.3f, 1, 0.2f};

bool PrepareTrees() {
  OurRenderer scope(Device);
  Params = DefaultTreeParams();
  static char texels[4 * 4 * 4];
  for (int i = 0; i < 16; ++i) {
    texels[4 * i] = 60, texels[4 * i + 1] = (char)160;
    texels[4 * i + 2] = 50, texels[4 * i + 3] = (char)255;
  }
  Api->CreateTexture(0, 4, 4, texels, 4, 4, 0);
  for (int t = 0; t < kTrees; ++t) {
    CVegetal* v = new CVegetal;
    v->api = Api;
    v->useMetaballs = 0;
    if (t == 0)
      v->gen(&Params, 5, 0, 0);
    else
      v->clone(&Params, Trees[0]);
    v->setTex(0, 0, 0, 0, 0);
    v->position = CVector{(float)(t % 40 - 20) * 3.0f, 0, (float)(t / 40) * 3.0f};
    Trees.push_back(v);
  }
  return Trees[0]->buffers[0] && Trees[0]->buffers[3];
}

// The vegetation pass of one frame: each tree's translation, then its draw.
void DrawOurs() {
  Api->BEGIN();
  Api->SetParams(9, 13);
  Api->SetViewport(0, 0, kSide, kSide);
  Api->ClearVideoAndZBuffer(0.2f, 0.3f, 0.5f, 1);
  Api->SetProjection();
  CMatrix view;
  view.View(kCamera, CVector{0, 4, 60} - kCamera, 0);
  Api->LoadViewMatrix(view);
  for (CVegetal* v : Trees) {
    CMatrix world;
    world.Id();
    world.Translation(v->position);
    Api->LoadWorldMatrix(world);
    v->draw(kCamera, kLight);
  }
}

void BM_TreesFrame_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    DrawOurs();
    Api->END();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kTrees);
}

void BM_TreesFrame_Peer(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      Replay.Replay();
      glFinish();
    }
  }
  Replay.Release();
  state.SetItemsProcessed(state.iterations() * kTrees);
}

bool CompareFramesFirst() {
  OurRenderer scope(Device);
  std::vector<unsigned char> ours;
  Replay.Record(Device.renderer, [] { DrawOurs(); });
  const GLuint window = Replay.FirstColour();
  if (window) ours = GLFrameReplay::Read(window);
  Api->END();
  glFinish();
  if (!window || !Replay.Prepare()) return false;
  Replay.Release();
  const std::vector<unsigned char> peer = Replay.ReplayedFrame(window);
  const FrameDifference d = CompareFrames(ours, peer, kSide, 3, 0, false);
  fprintf(stderr, "vegetal_gl_bench: %zu draws, %zu programs; windows compared: %ld pixels differ, %ld lit\n",
          Replay.Draws(), Replay.Programs(), d.inexact, d.lit);
  return d.inexact == 0 && Replay.Programs() == 1 && Replay.Draws() == (size_t)4 * kTrees && d.lit > 0;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, kSide, "vegetal_gl_bench")) return;
  if (!PrepareTrees() || !CompareFramesFirst()) {
    fprintf(stderr, "vegetal_gl_bench: the two tree frames cannot be compared\n");
    return;
  }
  benchmark::RegisterBenchmark("BM_TreesFrame_Ours", BM_TreesFrame_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_TreesFrame_Peer", BM_TreesFrame_Peer)->Unit(benchmark::kMillisecond);
  AddPair("Frame of 1,000 default trees sharing one geometry vs a plain GL loop of the same buffers (one program)",
          "BM_TreesFrame_Ours", "BM_TreesFrame_Peer", 2.0);
}

BenchSetup setup(Setup);

}  // namespace
