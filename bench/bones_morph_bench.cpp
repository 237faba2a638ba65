// Morph compilation: CompileMorphing with K = 100 (101 posed copies) on a
// 224 x 224 grid (50,176 vertices) bound to 40 bones through two slots,
// beside the same work written plainly: for each key the tree reads the key
// and builds its palette, the object is duplicated, each vertex takes
// w (Stok x M[slot 0]) + (1 - w) (Stok x M[slot 1]), the winding is reversed
// and the name, status, place and layer are written. Before timing both sides
// run once and every copy's positions and place are compared; that first call
// of each is timed and printed (first figures); the pair below gives the warm
// figures. The copies are released outside the timing. One thread on both sides.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <vector>

#include "elapsed.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/morphcompile.h"
#include "pairs.h"

namespace bones_morph_bench {

const int kSide = 224;
const int kBones = 40;
const int kKey = 100;

struct Scene {
  CObject3D obj;
  CTree tree;
  CNode* bones[kBones];

  Scene() {
    unsigned state = 33137;
    auto next = [&state]() {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) * (1.0f / 16777216.0f);
    };
    for (int i = 0; i < kBones; ++i) {
      CNode* parent = i ? bones[(i - 1) / 2] : nullptr;
      bones[i] = new CNode(parent, i);
      if (parent) parent->Add(bones[i]);
      bones[i]->Pivot.Init(next() * kSide, next() * kSide, 0);
      for (int k = 0; k < NODE_KEYS; ++k) {
        bones[i]->KeyEuler[k].Init(next() * 20 - 10, next() * 20 - 10, next() * 20 - 10);
        bones[i]->KeyTranslate[k].Init(next() - 0.5f, next() - 0.5f, next() - 0.5f);
        bones[i]->KeyScale[k].Init(1, 1, 1);
        bones[i]->KeyQuaternion[k].Id();
      }
    }
    tree.Root = bones[0];
    obj.Init(kSide * kSide, 2 * (kSide - 1) * (kSide - 1));
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        CVertex& v = obj.Vertices[y * kSide + x];
        v.Stok.Init((float)x, (float)y, 0.01f * (float)((x * 7 + y * 3) % 11));
        SetBoneIndex(v, 0, (unsigned short)(next() * kBones) % kBones);
        SetBoneIndex(v, 1, (unsigned short)(next() * kBones) % kBones);
        SetBoneWeight(v, 0, next());
        SetBoneWeight(v, 1, 0);
      }
    int f = 0;
    for (int y = 0; y + 1 < kSide; ++y)
      for (int x = 0; x + 1 < kSide; ++x) {
        const int a = y * kSide + x;
        obj.Faces[f++].Init(a, a + 1, a + kSide);
        obj.Faces[f++].Init(a + 1, a + kSide + 1, a + kSide);
      }
    obj.Coo.Init(1, 2, 3);
  }
};

// The plain form: the same copies, the skinning through the matrix product.
void PlainMorphs(Scene* s, std::vector<CObject3D*>* out) {
  const float r = s->obj.CalculateRadius();
  for (int i = 0; i <= kKey; ++i) {
    s->tree.ReadKey(i);
    s->tree.MatrixPalette();
    const CMatrix* m = s->tree.Matrices;
    CObject3D* d = s->obj.Duplicate2();
    for (int v = 0; v < s->obj.nVertices; ++v) {
      const CVertex& src = s->obj.Vertices[v];
      const float w = BoneWeight(src, 0);
      d->Vertices[v].Stok = (src.Stok * m[BoneIndex(src, 0)]) * w + (src.Stok * m[BoneIndex(src, 1)]) * (1.0f - w);
    }
    d->InverseOrientation();
    d->Status = 0;
    snprintf(d->Name, sizeof(d->Name), "Morph%d", i);
    d->Coo.Init(s->obj.Coo.x + (float)i * r, s->obj.Coo.y, s->obj.Coo.z);
    d->Layer = 0;
    out->push_back(d);
  }
}

void OursMorphs(Scene* s, std::vector<CObject3D*>* out) {
  if (CompileMorphing(&s->obj, &s->tree, 1, kKey, false, 0, out) != MORPH_OK) abort();
}

void Release(std::vector<CObject3D*>* list) {
  for (CObject3D* o : *list) DeleteObject(o);
  list->clear();
}

Scene* scene = nullptr;

// The scene and the output check, once, when a benchmark of this file first runs.
void Prepare() {
  if (scene) return;
  scene = new Scene;
  Scene* s = scene;
  std::vector<CObject3D*> ours, peer;
  auto start = std::chrono::steady_clock::now();
  OursMorphs(s, &ours);
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  PlainMorphs(s, &peer);
  const double peerFirst = MillisSince(start);
  const float radius = s->obj.CalculateRadius();
  float worst = 0;
  bool same = ours.size() == peer.size();
  for (size_t i = 0; same && i < ours.size(); ++i) {
    same = ours[i]->nVertices == peer[i]->nVertices && ours[i]->Coo.x == peer[i]->Coo.x &&
           ours[i]->Faces[0].v1 == peer[i]->Faces[0].v1;
    for (int v = 0; same && v < ours[i]->nVertices; ++v) {
      const float d = (ours[i]->Vertices[v].Stok - peer[i]->Vertices[v].Stok).Norme();
      if (d > worst) worst = d;
    }
  }
  if (!same || worst > 1e-5f * radius) {
    fprintf(stderr, "bones morph: copies differ (largest position difference %g)\n", worst);
    abort();
  }
  printf("compile morphing, K %d, %d vertices, %d faces, %d bones, two slots: largest position difference %.3g; "
         "first call: CompileMorphing %.1f ms, plain copies and skinning %.1f ms\n",
         kKey, s->obj.nVertices, s->obj.nFaces, kBones, worst, oursFirst, peerFirst);
  Release(&ours);
  Release(&peer);
}

void Register() {
  benchmark::RegisterBenchmark("compilemorphing_k100_50k_vertices", [](benchmark::State& st) {
    Prepare();
    std::vector<CObject3D*> out;
    for (auto _ : st) {
      OursMorphs(scene, &out);
      benchmark::DoNotOptimize(out.back()->Vertices[0].Stok);
      st.PauseTiming();
      Release(&out);
      st.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("plain_copies_two_slot_skinning_k100_50k_vertices", [](benchmark::State& st) {
    Prepare();
    std::vector<CObject3D*> out;
    for (auto _ : st) {
      PlainMorphs(scene, &out);
      benchmark::DoNotOptimize(out.back()->Vertices[0].Stok);
      st.PauseTiming();
      Release(&out);
      st.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Compile Morphing (CompileMorphing), K 100, 50k vertices, two slots vs plain copies and skinning",
          "compilemorphing_k100_50k_vertices", "plain_copies_two_slot_skinning_k100_50k_vertices", 1.3);
}

BenchSetup setup(Register);

}  // namespace bones_morph_bench
