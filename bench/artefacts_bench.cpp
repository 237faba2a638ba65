// Artefact face removal at about one million faces (reported alone), and the
// depth sort of faces from the selection beside the same work done with
// std::sort, whole and for the sort alone.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/select/sorting.h"
#include "modelling/weld/artefacts.h"
#include "pairs.h"

namespace {

struct Lcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
  float Unit() { return (float)(Next() & 0xFFFF) * (1.0f / 65536.0f); }
};

// A welded rolling height field of n x n quads with a little noise in height;
// with artefacts, one grid face in a thousand is followed further on by its
// reversed copy (a fold) and one in a thousand gets a needle neighbour over a
// corner moved 5e-6. n = 707 gives 999,698 grid faces.
CObject3D* Field(int n, bool artefacts) {
  Lcg rng{70};
  std::vector<CVector> p((n + 1) * (n + 1));
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      p[z * (n + 1) + x].Init((float)x, 2.0f * sinf(x * 0.05f) * cosf(z * 0.04f) + 0.01f * rng.Unit(), (float)z);
  std::vector<int> tris;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      tris.insert(tris.end(), {a, c, b, b, c, d});
    }
  if (artefacts) {
    const int grid = (int)tris.size() / 3;
    for (int f = 0; f < grid; f += 1000) {
      const int a = tris[3 * f], b = tris[3 * f + 1], c = tris[3 * f + 2];
      tris.insert(tris.end(), {a, c, b});
      const int needle = (int)p.size();
      p.push_back(p[a] + CVector{5e-6f, 0, 0});
      tris.insert(tris.end(), {a, needle, b});
    }
  }
  CObject3D* o = new CObject3D;
  o->Init((int)p.size(), (int)tris.size() / 3);
  for (size_t i = 0; i < p.size(); ++i) o->Vertices[i].Stok = p[i];
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].Init(tris[3 * f], tris[3 * f + 1], tris[3 * f + 2]);
  o->SetFaces();
  o->CalculateNormals(-1);
  // A patch of faces near one corner is the selection.
  for (int f = 0; f < o->nFaces; ++f) {
    const CVector& q = o->Vertices[o->Faces[f].v0].Stok;
    o->Faces[f].tag2 = q.x > 100 && q.x < 110 && q.z > 200 && q.z < 210 ? 1 : 0;
  }
  return o;
}

// Puts the source's arrays back into o (same counts), outside the timing.
void Restore(benchmark::State& s, CObject3D* o, const CObject3D* source) {
  s.PauseTiming();
  if (o->nVertices != source->nVertices || o->nFaces != source->nFaces) {
    CVertex* v = new CVertex[source->nVertices];
    CFace* f = new CFace[source->nFaces];
    ReplaceArrays(o, v, source->nVertices, f, source->nFaces);
  }
  memcpy(static_cast<void*>(o->Vertices), source->Vertices, sizeof(CVertex) * source->nVertices);
  memcpy(static_cast<void*>(o->Faces), source->Faces, sizeof(CFace) * source->nFaces);
  o->SetFaces();
  s.ResumeTiming();
}

float Square(const CVector& d) { return d.x * d.x + d.y * d.y + d.z * d.z; }

// The keys of the depth sort, as it makes them: face centres, the selection's
// mean centre m and the largest squared distance e from it, key e - |c - m|^2.
std::vector<sort_value_hi> DepthKeys(CObject3D* o) {
  const int nf = o->nFaces;
  CVector m{0, 0, 0};
  int n = 0;
  for (int i = 0; i < nf; ++i) {
    CFace& f = o->Faces[i];
    const CVector &a = o->Vertices[f.v0].Stok, &b = o->Vertices[f.v1].Stok, &c = o->Vertices[f.v2].Stok;
    f.Center = (a + b + c) / 3.0f;
    if (f.tag2) m = m + f.Center, ++n;
  }
  m = m / (float)n;
  float e = 0;
  for (int i = 0; i < nf; ++i) e = std::max(e, Square(o->Faces[i].Center - m));
  std::vector<sort_value_hi> r(nf);
  for (int i = 0; i < nf; ++i) r[i] = {e - Square(o->Faces[i].Center - m), i};
  return r;
}

bool Descending(const sort_value_hi& a, const sort_value_hi& b) { return a.key > b.key; }

// The peer of the whole sort: the same keys through std::sort, the face array
// rebuilt in that order.
void DepthSortStd(CObject3D* o) {
  std::vector<sort_value_hi> r = DepthKeys(o);
  std::sort(r.begin(), r.end(), Descending);
  const int nf = o->nFaces;
  CFace* faces = new CFace[nf];
  for (int k = 0; k < nf; ++k) faces[k] = o->Faces[r[k].index];
  ReplaceArrays(o, o->Vertices, o->nVertices, faces, nf);
  o->Modified = 1;
}

// The keys of o's faces in their current order; each face carries its source
// index in tag, and bySource holds the source faces' keys.
std::vector<float> KeySequence(const CObject3D* o, const std::vector<float>& bySource) {
  std::vector<float> keys(o->nFaces);
  for (int k = 0; k < o->nFaces; ++k) keys[k] = bySource[o->Faces[k].tag];
  return keys;
}

void Register() {
  CObject3D* dirty = Field(707, true);
  benchmark::RegisterBenchmark("DeleteDegenNormals/1M_faces", [dirty](benchmark::State& s) {
    CObject3D* o = dirty->Duplicate2();
    int kept = 0;
    for (auto _ : s) {
      Restore(s, o, dirty);
      DeleteDegenNormals(o);
      kept = o->nFaces;
    }
    s.counters["faces"] = dirty->nFaces;
    s.counters["kept"] = kept;
    DeleteObject(o);
  })->Unit(benchmark::kMillisecond);

  CObject3D* field = Field(707, false);
  for (int i = 0; i < field->nFaces; ++i) field->Faces[i].tag = i;  // the source index travels with the face
  // Both orders, checked once: the same key sequence (ties may take either face).
  bool same;
  {
    CObject3D* c = field->Duplicate2();
    std::vector<float> bySource(c->nFaces);
    for (const sort_value_hi& r : DepthKeys(c)) bySource[r.index] = r.key;
    DeleteObject(c);
    CObject3D* a = field->Duplicate2();
    CObject3D* b = field->Duplicate2();
    SortByDepth(a);
    DepthSortStd(b);
    same = a->nFaces == b->nFaces && KeySequence(a, bySource) == KeySequence(b, bySource);
    DeleteObject(a);
    DeleteObject(b);
  }
  benchmark::RegisterBenchmark("SortByDepth/1M_faces", [field, same](benchmark::State& s) {
    if (!same) s.SkipWithError("the two sorts give different orders");
    CObject3D* o = field->Duplicate2();
    for (auto _ : s) {
      if (!same) break;
      Restore(s, o, field);
      SortByDepth(o);
    }
    DeleteObject(o);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("depth_sort_std_sort/1M_faces", [field](benchmark::State& s) {
    CObject3D* o = field->Duplicate2();
    for (auto _ : s) {
      Restore(s, o, field);
      DepthSortStd(o);
    }
    DeleteObject(o);
  })->Unit(benchmark::kMillisecond);
  AddPair("SortByDepth 1M faces vs the same keys through std::sort", "SortByDepth/1M_faces",
          "depth_sort_std_sort/1M_faces", 1.5);

  // The sort alone, on the same records.
  std::vector<sort_value_hi>* records;
  {
    CObject3D* c = field->Duplicate2();
    records = new std::vector<sort_value_hi>(DepthKeys(c));
    DeleteObject(c);
  }
  bool sameSort;
  {
    std::vector<sort_value_hi> a = *records, b = *records;
    QuickSort(a.data(), 0, (int)a.size() - 1);
    std::sort(b.begin(), b.end(), Descending);
    sameSort = true;
    for (size_t k = 0; k < a.size() && sameSort; ++k) sameSort = a[k].key == b[k].key;
  }
  benchmark::RegisterBenchmark("QuickSort/1M_records", [records, sameSort](benchmark::State& s) {
    if (!sameSort) s.SkipWithError("the two sorts give different orders");
    std::vector<sort_value_hi> w(records->size());
    for (auto _ : s) {
      if (!sameSort) break;
      s.PauseTiming();
      w = *records;
      s.ResumeTiming();
      QuickSort(w.data(), 0, (int)w.size() - 1);
      benchmark::DoNotOptimize(w.data());
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("std_sort/1M_records", [records](benchmark::State& s) {
    std::vector<sort_value_hi> w(records->size());
    for (auto _ : s) {
      s.PauseTiming();
      w = *records;
      s.ResumeTiming();
      std::sort(w.begin(), w.end(), Descending);
      benchmark::DoNotOptimize(w.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("QuickSort of 1M depth records vs std::sort", "QuickSort/1M_records", "std_sort/1M_records", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
