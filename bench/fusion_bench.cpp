// The fusion merge of two overlapping spheres of 20,172 faces each (reported
// alone), and of which the border trimming CloseMeltObj of both parts, on the
// welded, refined and tagged copies the merge makes, with its share of the
// merge.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/booleans/boolean.h"  // Required for: tagBoolean()
#include "mesh/object/object3d.h"
#include "modelling/fusion/fusion.h"
#include "modelling/hooks.h"  // Required for: ModellingMessageText
#include "modelling/scene/fusionmerge.h"
#include "modelling/weld/weld.h"
#include "pairs.h"  // Required for: BenchSetup
#include "scene/qel.h"

namespace {

void EmptyScene() {
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
}

// A sphere of radius 1 over the six sides of a cube, n x n quads a side, two
// triangles each, welded, faces outward.
CObject3D* CubeSphere(int n, CVector at) {
  CObject3D* o = new CObject3D;
  const int side = (n + 1) * (n + 1);
  o->Init(6 * side, 12 * n * n);
  int f = 0;
  for (int s = 0; s < 6; ++s) {
    const int axis = s / 2;
    const bool positive = s % 2 == 1;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        float c[3];
        c[axis] = positive ? 1.0f : -1.0f;
        c[(axis + 1) % 3] = -1 + 2.0f * i / n;
        c[(axis + 2) % 3] = -1 + 2.0f * j / n;
        CVector p{c[0], c[1], c[2]};
        p.Normalise();
        o->Vertices[s * side + j * (n + 1) + i].Stok = p;
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = s * side + j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
        if (positive) {
          o->Faces[f++].Init(a, c, b);
          o->Faces[f++].Init(b, c, d);
        } else {
          o->Faces[f++].Init(a, b, c);
          o->Faces[f++].Init(b, d, c);
        }
      }
  }
  o->SetFaces();
  CObject3D* w = ConvertLinear(o, SMALLF, 100.0f);
  DeleteObject(o);
  w->CalculateNormals(-1);
  w->Coo = at;
  return w;
}

// 41 x 41 quads a side: 20,172 faces.
const int kSide = 41;
const CVector kA{0, 0, 0}, kB{1.2f, 0.13f, 0.07f};

// The current object A in slot 1, the previous one B in slot 0.
void Operands(CObject3D* a, CObject3D* b) {
  EmptyScene();
  Scene.World[0] = b;
  Scene.World[1] = a;
  Scene.nbWorld = 2;
  Scene.Focus = 1;
  Scene.FocusOld = 0;
}

std::vector<int> Tags(const CObject3D* o) {
  std::vector<int> t(o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) t[i] = o->Faces[i].tag;
  return t;
}

void SetTags(CObject3D* o, const std::vector<int>& t) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = t[i];
}

// The time of one merge, kept by the merge's benchmark when it ran.
double mergeSeconds = 0;

double MergeSeconds(CObject3D* a, CObject3D* b) {
  if (mergeSeconds > 0) return mergeSeconds;
  Operands(a->Duplicate2(), b->Duplicate2());
  const auto start = std::chrono::steady_clock::now();
  FusionMerge(&Scene, 0);
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  EmptyScene();
  return mergeSeconds = d.count();
}

void Register() {
  CObject3D* a = CubeSphere(kSide, kA);
  CObject3D* b = CubeSphere(kSide, kB);

  benchmark::RegisterBenchmark("FusionMerge/two_20172_face_spheres", [a, b](benchmark::State& s) {
    bool merged = false;
    for (auto _ : s) {
      s.PauseTiming();
      Operands(a->Duplicate2(), b->Duplicate2());
      s.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      merged = FusionMerge(&Scene, 0);
      const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
      mergeSeconds = d.count();
      s.PauseTiming();
      EmptyScene();
      s.ResumeTiming();
    }
    if (!merged) s.SkipWithError(ModellingMessageText);
    s.counters["faces_each"] = a->nFaces;
  })->Unit(benchmark::kMillisecond)->Iterations(1);

  benchmark::RegisterBenchmark("of_which_CloseMeltObj/two_20172_face_spheres", [a, b](benchmark::State& s) {
    CObject3D *A1, *B1;
    FusionCopies(a, b, &A1, &B1);
    CBSPVolumic bsp;
    bsp.SplitBias = 1.0f;
    tagBoolean(&bsp, B1, A1, 1.0f);
    const std::vector<int> tagsB = Tags(B1);
    tagBoolean(&bsp, A1, B1, 1.0f);
    const std::vector<int> tagsA = Tags(A1);
    double close = 0;
    for (auto _ : s) {
      s.PauseTiming();
      SetTags(B1, tagsB);
      SetTags(A1, tagsA);
      s.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      CloseMeltObj(B1, A1, -1, false);
      CloseMeltObj(A1, B1, -1, false);
      const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
      close += d.count();
    }
    const double merge = MergeSeconds(a, b);
    s.counters["share_of_merge"] = merge > 0 && s.iterations() > 0 ? close / s.iterations() / merge : 0;
    s.counters["faces_refined"] = B1->nFaces;
    DeleteObject(A1);
    DeleteObject(B1);
  })->Unit(benchmark::kMillisecond);
}

const BenchSetup setup(Register);

}  // namespace
