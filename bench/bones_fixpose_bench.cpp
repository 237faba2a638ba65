// Baking a pose into a skinned mesh: FixThePoseObject on a 1,000 x 1,000 grid
// (1M vertices, 2M faces) bound to 60 bones through four slots, beside a
// plain linear-blend skinning loop (Stok x the bone matrix, weighted, summed
// over the four slots) followed by the same normal refresh and rest-pose fix.
// A second pair times the skinning alone: SkinFourSlots against the plain
// loop. Before timing both sides run once from the same state and their
// positions are compared; that first call of each is timed and printed
// (first figures); the pairs below are the warm figures.
// Every timed run starts from the same mesh, pose and keys (restored outside
// the timing). One thread on both sides.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "elapsed.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/keyedit.h"
#include "pairs.h"

namespace bones_fixpose_bench {

const int kSide = 1000;
const int kBones = 60;

struct Scene {
  CObject3D obj;
  CTree tree;
  CNode* bones[kBones];
  std::vector<CVector> stok;
  std::vector<CVector> pivot, euler, translate;
  std::vector<CQuaternion> quat;
  float radius = 0;

  Scene() {
    unsigned state = 33132;
    auto next = [&state]() {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) * (1.0f / 16777216.0f);
    };
    for (int i = 0; i < kBones; ++i) {
      CNode* parent = i ? bones[(i - 1) / 2] : nullptr;
      bones[i] = new CNode(parent, i);
      if (parent) parent->Add(bones[i]);
      pivot.push_back(CVector{next() * kSide, next() * kSide, 0});
      euler.push_back(CVector{next() * 20 - 10, next() * 20 - 10, next() * 20 - 10});
      translate.push_back(CVector{next() - 0.5f, next() - 0.5f, next() - 0.5f});
      CQuaternion q;
      q.Init(1, next() * 0.2f - 0.1f, next() * 0.2f - 0.1f, next() * 0.2f - 0.1f);
      const float n = sqrtf(q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z);
      q.Init(q.s / n, q.x / n, q.y / n, q.z / n);
      quat.push_back(q);
    }
    tree.Root = bones[0];
    obj.Init(kSide * kSide, 2 * (kSide - 1) * (kSide - 1));
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        CVertex& v = obj.Vertices[y * kSide + x];
        v.Stok.Init((float)x, (float)y, 0.01f * (float)((x * 7 + y * 3) % 11));
        float w[4], sum = 0;
        for (int j = 0; j < 4; ++j) {
          SetBoneIndex(v, j, (unsigned short)(next() * kBones) % kBones);
          w[j] = 0.05f + next();
          sum += w[j];
        }
        for (int j = 0; j < 4; ++j) SetBoneWeight(v, j, w[j] / sum);
      }
    int f = 0;
    for (int y = 0; y + 1 < kSide; ++y)
      for (int x = 0; x + 1 < kSide; ++x) {
        const int a = y * kSide + x;
        obj.Faces[f++].Init(a, a + 1, a + kSide);
        obj.Faces[f++].Init(a + 1, a + kSide + 1, a + kSide);
      }
    stok.resize((size_t)obj.nVertices);
    for (int i = 0; i < obj.nVertices; ++i) stok[(size_t)i] = obj.Vertices[i].Stok;
    radius = kSide * 1.5f;
  }

  // The same mesh, pose and keys before every run.
  void Restore() {
    for (int i = 0; i < obj.nVertices; ++i) obj.Vertices[i].Stok = stok[(size_t)i];
    for (int i = 0; i < kBones; ++i) {
      CNode* n = bones[i];
      n->Pivot = pivot[(size_t)i];
      n->Euler = euler[(size_t)i];
      n->Quaternion = quat[(size_t)i];
      n->Translate = translate[(size_t)i];
      for (int k = 0; k < NODE_KEYS; ++k) {
        n->KeyEuler[k].Init(0, 0, 0);
        n->KeyQuaternion[k].Id();
      }
    }
  }
};

// The plain loop: each slot's transformed point, weighted, summed.
void PlainSkin(CObject3D* obj, const CMatrix* m) {
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const CVector p = v.Stok;
    CVector out{0, 0, 0};
    for (int j = 0; j < 4; ++j) out += (p * m[BoneIndex(v, j)]) * BoneWeight(v, j);
    v.Stok = out;
  }
}

// Peer of FixThePoseObject: the palette, the plain loop, the same tail.
void PlainFixPose(Scene* s) {
  s->tree.MatrixPalette();
  PlainSkin(&s->obj, s->tree.Matrices);
  s->obj.CalculateNormals(-1);
  s->tree.FixThePose();
  s->obj.Modified = 1;
}

void OursFixPose(Scene* s) {
  if (FixThePoseObject(&s->obj, &s->tree) != KEYEDIT_OK) abort();
}

Scene* scene = nullptr;

// The scene and the output check, once, when a benchmark of this file first
// runs (other filters do not pay for the million vertices).
void Prepare() {
  if (scene) return;
  scene = new Scene;
  Scene* s = scene;
  s->Restore();
  auto start = std::chrono::steady_clock::now();
  OursFixPose(s);
  const double oursFirst = MillisSince(start);
  std::vector<CVector> ours((size_t)s->obj.nVertices);
  for (int i = 0; i < s->obj.nVertices; ++i) ours[(size_t)i] = s->obj.Vertices[i].Stok;
  s->Restore();
  start = std::chrono::steady_clock::now();
  PlainFixPose(s);
  const double peerFirst = MillisSince(start);
  float worst = 0;
  for (int i = 0; i < s->obj.nVertices; ++i) {
    const float d = (s->obj.Vertices[i].Stok - ours[(size_t)i]).Norme();
    if (d > worst) worst = d;
  }
  if (worst > 1e-5f * s->radius) {
    fprintf(stderr, "bones fixpose: positions differ by %g\n", worst);
    abort();
  }
  printf("fix the pose, %d vertices, %d faces, %d bones, four slots: largest position difference %.3g; "
         "first call: FixThePoseObject %.1f ms, plain skinning with the same tail %.1f ms\n",
         s->obj.nVertices, s->obj.nFaces, kBones, worst, oursFirst, peerFirst);
}

void Register() {
  benchmark::RegisterBenchmark("fixtheposeobject_1m_vertices_60_bones", [](benchmark::State& st) {
    Prepare();
    for (auto _ : st) {
      st.PauseTiming();
      scene->Restore();
      st.ResumeTiming();
      OursFixPose(scene);
      benchmark::DoNotOptimize(scene->obj.Vertices[0].Stok);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("plain_skinning_fix_pose_1m_vertices_60_bones", [](benchmark::State& st) {
    Prepare();
    for (auto _ : st) {
      st.PauseTiming();
      scene->Restore();
      st.ResumeTiming();
      PlainFixPose(scene);
      benchmark::DoNotOptimize(scene->obj.Vertices[0].Stok);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("skinfourslots_1m_vertices_60_bones", [](benchmark::State& st) {
    Prepare();
    scene->Restore();
    scene->tree.MatrixPalette();
    for (auto _ : st) {
      st.PauseTiming();
      for (int i = 0; i < scene->obj.nVertices; ++i) scene->obj.Vertices[i].Stok = scene->stok[(size_t)i];
      st.ResumeTiming();
      SkinFourSlots(&scene->obj, scene->tree.Matrices, scene->tree.MatrixCount);
      benchmark::DoNotOptimize(scene->obj.Vertices[0].Stok);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("plain_skinning_loop_1m_vertices_60_bones", [](benchmark::State& st) {
    Prepare();
    scene->Restore();
    scene->tree.MatrixPalette();
    for (auto _ : st) {
      st.PauseTiming();
      for (int i = 0; i < scene->obj.nVertices; ++i) scene->obj.Vertices[i].Stok = scene->stok[(size_t)i];
      st.ResumeTiming();
      PlainSkin(&scene->obj, scene->tree.Matrices);
      benchmark::DoNotOptimize(scene->obj.Vertices[0].Stok);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Fix the pose (FixThePoseObject) on 1M vertices, 60 bones, four slots vs plain skinning with the same tail",
          "fixtheposeobject_1m_vertices_60_bones", "plain_skinning_fix_pose_1m_vertices_60_bones", 1.2);
  AddPair("Four-slot skinning alone (SkinFourSlots) on 1M vertices, 60 bones vs a plain linear-blend loop",
          "skinfourslots_1m_vertices_60_bones", "plain_skinning_loop_1m_vertices_60_bones", 1.2);
}

BenchSetup setup(Register);

}  // namespace bones_fixpose_bench
