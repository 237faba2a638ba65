// Two built-ins a scene script calls per frame to pose what it draws, timed per
// call with no peer: setAddedMorph blending an added object of 100,000 vertices
// halfway between its two keys (positions, normals and the grey, written into
// its drawing buffer), and drawTreeInterpolateKeys posing a 64-bone tree between
// two keys and loading the palette into a script shader's PALETTE array, on the
// recording back end. The scene's objects are added at the first run, after every
// other benchmark of the program has made its scene. The first call's wall-clock
// time is printed beside the warm timings.
#include <benchmark/benchmark.h>
#include <stdio.h>   // Required for: printf()
#include <string.h>  // Required for: memset()

#include <chrono>

#include "elapsed.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "script/expression.h"
#include "script/program.h"
#include "scriptapi/script_anim.h"  // Required for: DA_mat
#include "scriptapi/world/animkeys.h"
#include "scriptapi/world/drawcallbacks.h"
#include "scriptapi/world/shaders.h"
#include "scriptapi/world/treeposes.h"
#include "shader/vertexprogram.h"  // Required for: ShaderInstallCompiler()

namespace {

const int kVertices = 100000;
const int kBones = 64;

const char kPalette[] =
    "[DEFINES]\nMATRIX WORLD;\nMATRIX PALETTE[64];\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";

struct Args {
  Variable v[4];
  Args() {
    for (Variable& a : v) a.owns = 0;
  }
};

int morphed = -1, posed = -1;

// An added object of 100,000 vertices on a line, key 1 twice key 0, with a
// buffer of positions, colours and normals.
void MorphObject() {
  CObject3D* o = new CObject3D;
  o->Vertices = new CVertex[kVertices];
  o->nVertices = kVertices;
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[kVertices];
    for (int i = 0; i < kVertices; ++i) {
      o->Keys[k][i].Stok.Init(0.001f * (float)i * (float)(k + 1), 1, 0);
      o->Keys[k][i].Norm.Init(k == 0 ? 0.0f : 1.0f, k == 0 ? 1.0f : 0.0f, 0);
    }
  }
  morphed = Scene.nbAdded;
  Scene.Added[Scene.nbAdded++] = o;
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = VB_POSITIONS | VB_COLOURS | VB_NORMALS;
  vb->Init(kVertices, 0);
  Scene.AddedVB[morphed] = vb;
}

// A chain of 64 bones, each turning 5 degrees more about z from key 0 to key 3.
CTree* Chain() {
  CTree* t = new CTree;
  CNode* prev = nullptr;
  for (int i = 0; i < kBones; ++i) {
    CNode* n = new CNode(prev, i);
    if (prev) prev->Add(n);
    n->Pivot.Init(0, (float)i, 0);
    n->Scale.Init(1, 1, 1);
    for (int k = 0; k < 4; ++k) {
      n->KeyScale[k].Init(1, 1, 1);
      n->KeyEuler[k].Init(0, 0, 5.0f * (float)k);
      n->KeyTranslate[k].Init(0, 0, 0);
      n->KeyQuaternion[k].Id();
    }
    if (!prev) t->Root = n;
    prev = n;
  }
  t->NbEntriesCache = -1;
  t->Applied = 1;
  return t;
}

bool PoseScene() {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  posed = Scene.nbWorld;
  Scene.World[Scene.nbWorld++] = o;
  Scene.WorldTrees[posed] = Chain();
  Args a;
  a.v[0].ival = 0;
  a.v[1].text = const_cast<char*>(kPalette);
  a.v[1].size = (int)sizeof kPalette;
  if (script_create_shaders_from_str(a.v) != 1) return false;
  a.v[0].ival = posed;
  script_draw_added_setwo_tree(a.v);
  DA_ns = 0;
  DA_mat.Id();
  return true;
}

int Morph(float t) {
  Args a;
  a.v[0].ival = morphed;
  a.v[1].ival = 0;
  a.v[2].ival = 1;
  a.v[3].fval = t;
  return script_set_added_morph(a.v);
}

int Pose(float t) {
  Args a;
  a.v[0].ival = 0;
  a.v[1].ival = 3;
  a.v[2].fval = t;
  return script_draw_treeset(a.v);
}

// The objects and the shader, once; the first calls timed and checked.
void Ready() {
  static bool done = false;
  if (done) return;
  done = true;
  // The viewport benchmark's recording back end when it made one.
  if (!Render.videoReady) {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    if (Render.InitVideoWindowed(1024, 768, 0) != 1) {
      fprintf(stderr, "poses bench: no video on the recording back end\n");
      return;
    }
  }
  Scene.Renderer = &Render;
  ActualScene = &Scene;
  Scene.SuperRendu = 0;  // the edit view's blend: the vertices move
  MorphObject();
  auto start = std::chrono::steady_clock::now();
  Morph(0.5f);
  const double morph = MillisSince(start);
  // The blend halfway: vertex 1,000 at x = 1.5, its normal (0.7071068, 0.7071068, 0).
  const CVertex& v = Scene.Added[morphed]->Vertices[1000];
  if (v.Stok.x < 1.4999f || v.Stok.x > 1.5001f || v.Norm.x < 0.70710f || v.Norm.x > 0.70711f) {
    fprintf(stderr, "poses bench: setAddedMorph did not blend halfway\n");
    morphed = -1;
  }
  if (!PoseScene()) posed = -1;
  start = std::chrono::steady_clock::now();
  if (posed >= 0 && Pose(0.5f) != 0) posed = -1;
  const double pose = MillisSince(start);
  printf("first call: setAddedMorph, 100,000 vertices, %.3f ms; drawTreeInterpolateKeys, 64 bones, %.3f ms\n",
         morph, pose);
}

void BM_SetAddedMorph(benchmark::State& st) {
  Ready();
  if (morphed < 0) {
    st.SkipWithError("no morph object");
    return;
  }
  for (auto _ : st) benchmark::DoNotOptimize(Morph(0.5f));
  if (SCRIPT_RUNTIME_ERROR) st.SkipWithError(SCRIPT_RUNTIME_ERROR);
  st.SetItemsProcessed(st.iterations() * kVertices);
}

void BM_DrawTreeInterpolateKeys(benchmark::State& st) {
  Ready();
  if (posed < 0) {
    st.SkipWithError("the palette shader did not build");
    return;
  }
  for (auto _ : st) benchmark::DoNotOptimize(Pose(0.5f));
  if (SCRIPT_RUNTIME_ERROR) st.SkipWithError(SCRIPT_RUNTIME_ERROR);
}

void Setup() {
  benchmark::RegisterBenchmark("script/poses setAddedMorph, 100,000 vertices", BM_SetAddedMorph)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("script/poses drawTreeInterpolateKeys, 64-bone palette", BM_DrawTreeInterpolateKeys)
      ->Unit(benchmark::kMicrosecond);
}

BenchSetup setup(Setup);

}  // namespace
