// Face picking: the scene's segment-against-face test over a 1M-face height
// field beside a plain Moller-Trumbore segment test of the same faces. Both are
// called out of line once a face, as the picking loops call them.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>

#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {

const int kSide = 708;  // 707 x 707 quads: 999,698 faces

struct Field {
  CVertex* vertices = nullptr;
  CFace* faces = nullptr;
  int nFaces = 0;
};

// A wavy height field in x-z with its faces' corner pointers and unit normals.
Field* MakeField() {
  Field* f = new Field;
  f->vertices = new CVertex[kSide * kSide]();
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j)
      f->vertices[i * kSide + j].Calc.Init(static_cast<float>(j), sinf(i * 0.37f) + cosf(j * 0.23f),
                                           static_cast<float>(i));
  f->faces = new CFace[2 * (kSide - 1) * (kSide - 1)]();
  for (int i = 0; i + 1 < kSide; ++i)
    for (int j = 0; j + 1 < kSide; ++j) {
      const int a = i * kSide + j, b = a + 1, c = a + kSide, d = c + 1;
      const int tri[2][3] = {{a, c, b}, {b, c, d}};
      for (const auto& t : tri) {
        CFace& face = f->faces[f->nFaces++];
        for (int k = 0; k < 3; ++k) face.v[k] = &f->vertices[t[k]];
        const CVector p0 = face.v[0]->Calc;
        face.NormCalc.cross(face.v[2]->Calc - p0, face.v[1]->Calc - p0);
        face.NormCalc.Normalise();
      }
    }
  return f;
}

__attribute__((noinline)) int MollerTrumbore(const CVector& a, const CVector& b, const CFace* face, CVector* hit) {
  const CVector& v0 = face->v[0]->Calc;
  const CVector e1 = face->v[1]->Calc - v0, e2 = face->v[2]->Calc - v0;
  const CVector dir = b - a;
  CVector p;
  p.cross(dir, e2);
  const float det = e1.dot(p);
  if (fabsf(det) < 1e-12f) return 0;
  const float inv = 1.0f / det;
  const CVector s = a - v0;
  const float u = s.dot(p) * inv;
  if (u < 0 || u > 1) return 0;
  CVector q;
  q.cross(s, e1);
  const float v = dir.dot(q) * inv;
  if (v < 0 || u + v > 1) return 0;
  const float t = e2.dot(q) * inv;
  if (t <= 0 || t >= 1) return 0;
  *hit = a + dir * t;
  return 1;
}

void Register() {
  Field* field = MakeField();
  QEL* scene = new QEL;
  // A vertical pick through the middle of the field, crossing every face's plane.
  static const CVector A = {353.3f, 10, 353.6f}, B = {353.3f, -10, 353.6f};
  int ours = 0, peer = 0;
  CVector hit = {0, 0, 0};
  for (int i = 0; i < field->nFaces; ++i) {
    ours += scene->IntersectFace(A, B, &field->faces[i]);
    peer += MollerTrumbore(A, B, &field->faces[i], &hit);
  }
  if (ours != 1 || peer != 1) fprintf(stderr, "pick: %d and %d faces crossed, 1 expected\n", ours, peer);
  benchmark::RegisterBenchmark("intersectface_1m_faces", [field, scene](benchmark::State& s) {
    for (auto _ : s) {
      int hits = 0;
      for (int i = 0; i < field->nFaces; ++i) hits += scene->IntersectFace(A, B, &field->faces[i]);
      benchmark::DoNotOptimize(hits);
      benchmark::DoNotOptimize(scene->IntersectionPoint);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("moller_trumbore_1m_faces", [field](benchmark::State& s) {
    for (auto _ : s) {
      int hits = 0;
      CVector hit = {0, 0, 0};
      for (int i = 0; i < field->nFaces; ++i) hits += MollerTrumbore(A, B, &field->faces[i], &hit);
      benchmark::DoNotOptimize(hits);
      benchmark::DoNotOptimize(hit);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("IntersectFace over a 1M-face pick vs Moller-Trumbore", "intersectface_1m_faces",
          "moller_trumbore_1m_faces", 1.2);
}

BenchSetup setup(Register);

}  // namespace
